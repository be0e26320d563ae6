/*
 * Builds a table row whose content view, labels and image view are created on first access and
 * placed by layoutSubviews according to the cell style, with an accessory area taken off the right
 * edge. The accessory and background setters swap subviews and only mark layout as needed, so
 * frames are computed in the next layoutSubviews pass. Selection and highlight follow one rule:
 * the labels highlight, and the selected background is attached, while either flag is set.
 * sizeThatFits and fittingHeight derive row height from the same padding constants, or from the
 * layout engine when the content view carries constraints.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Points; horizontal padding separates the left edge, the image, the labels and the right edge,
// and vertical padding is added above and below the labels' height in sizeThatFits.
constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 11;
// Width reserved for a standard accessory, and the smallest area a custom accessory view gets.
constexpr double accessoryAreaWidth = 40;
constexpr double minimumCellHeight = 44;

// True only for a label that exists, is visible and has non-empty text, so empty labels add no
// height.
bool hasText(const std::shared_ptr<Label>& label)
{
    return label && !label->isHidden() && !label->text().empty();
}

} // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier)
{
    // The constructor is protected, so make_shared cannot reach it; the cell is built with new and
    // wrapped.
    return std::shared_ptr<TableViewCell>(new TableViewCell(style, std::move(reuseIdentifier)));
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, minimumCellHeight))
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
}

const std::shared_ptr<View>& TableViewCell::contentView()
{
    if (!m_contentView) {
        m_contentView = View::create(bounds());
        m_contentView->setAutoresizingMask(
            AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        // Kept above the background view when that view is already a child of the cell; otherwise
        // it goes to index 0, and a background view set later at 0 lands beneath it.
        insertSubview(m_contentView, m_backgroundView && m_backgroundView->superview().get() == this ? 1 : 0);
    }
    return m_contentView;
}

std::shared_ptr<Label> TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = Label::create();
        // contentView() creates the content view too if the label is asked for first;
        // setNeedsLayout gives the label a frame on the next pass.
        contentView()->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    // The Default style gets null on every call, so callers must check.
    if (m_style == TableViewCellStyle::Default)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = Label::create();
        // Subtitle takes a 12-point detail font; Value1 and Value2 take 17, and Value1 also turns
        // it gray.
        m_detailTextLabel->setFont(Font::systemFont(m_style == TableViewCellStyle::Subtitle ? 12 : 17));
        if (m_style == TableViewCellStyle::Value1)
            m_detailTextLabel->setTextColor(Color::gray());
        contentView()->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = ImageView::create();
        // Index 0 of the content view, so labels draw over the image whichever was created first.
        contentView()->insertSubview(m_imageView, 0);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // Passing null just removes the old view, and accessoryWidth falls back to the accessory type.
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // The old view is detached first; the new one is attached only if the cell is selected or
    // highlighted right now.
    updateSelectedBackground();
    setNeedsLayout();
}

void TableViewCell::updateSelectedBackground()
{
    if (!m_selectedBackgroundView)
        return;
    // Example: selected with style Gray shows it; highlighted with style None does not.
    bool show = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (show && !m_selectedBackgroundView->superview()) {
        // Just above an attached background view, otherwise at 0; either way the content view is
        // pushed above it.
        size_t index = m_backgroundView && m_backgroundView->superview().get() == this ? 1 : 0;
        insertSubview(m_selectedBackgroundView, index);
        // Framed at once because insertion can happen outside a layout pass.
        m_selectedBackgroundView->setFrame(bounds());
    } else if (!show && m_selectedBackgroundView->superview().get() == this) {
        m_selectedBackgroundView->removeFromSuperview();
    }
}

void TableViewCell::setSelected(bool selected, bool)
{
    // The animated flag is ignored; labels stay highlighted while the other flag is still set.
    m_selected = selected;
    if (m_textLabel)
        m_textLabel->setHighlighted(selected || m_highlighted);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(selected || m_highlighted);
    updateSelectedBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    if (m_textLabel)
        m_textLabel->setHighlighted(highlighted || m_selected);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(highlighted || m_selected);
    updateSelectedBackground();
}

void TableViewCell::prepareForReuse()
{
    // Only the states are cleared; label text, image and accessory stay as they were.
    ++m_reuseCount;
    setSelected(false);
    setHighlighted(false);
}

double TableViewCell::accessoryWidth() const
{
    // Example: a 30-wide accessory view needs 30 + 16 = 46, more than 40; a 20-wide one gets 40.
    if (m_accessoryView)
        return std::max(accessoryAreaWidth, m_accessoryView->frame().width() + horizontalPadding);
    return m_accessoryType == TableViewCellAccessoryType::None ? 0 : accessoryAreaWidth;
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    Rect cellBounds = bounds();
    double accessory = accessoryWidth();
    double contentWidth = std::max(0.0, cellBounds.width() - accessory);
    double height = cellBounds.height();
    // On the first layout this call also creates the content view.
    contentView()->setFrame({ 0, 0, contentWidth, height });
    if (m_backgroundView)
        m_backgroundView->setFrame(cellBounds);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(cellBounds);
    if (m_accessoryView) {
        Rect frame = m_accessoryView->frame();
        // Keeps its own size, centred in the accessory area right of the content view and centred
        // vertically in the row.
        m_accessoryView->setFrame({ contentWidth + (accessory - frame.width()) / 2,
            (height - frame.height()) / 2, frame.width(), frame.height() });
    }

    double textX = horizontalPadding;
    // An image view without an image takes no room and keeps its old frame.
    if (m_imageView && m_imageView->image()) {
        Size imageSize = m_imageView->image()->size();
        m_imageView->setFrame(
            { horizontalPadding, (height - imageSize.height) / 2, imageSize.width, imageSize.height });
        // Example: a 29-wide image starts the labels at 16 + 29 + 16 = 61.
        textX = horizontalPadding + imageSize.width + horizontalPadding;
    }
    // Example: a 320-wide content view without image leaves 320 - 16 - 16 = 288.
    double textWidth = std::max(0.0, contentWidth - textX - horizontalPadding);
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (m_textLabel)
            m_textLabel->setFrame({ textX, 0, textWidth, height });
        break;
    case TableViewCellStyle::Subtitle: {
        // As the toolkit does: the two lines stand together in the middle of the row, and a row
        // without a subtitle centres its title instead of keeping it in the upper half.
        const bool detail = hasText(m_detailTextLabel) && !m_detailTextLabel->isHidden();
        if (!detail) {
            if (m_textLabel)
                m_textLabel->setFrame({ textX, 0, textWidth, height });
            if (m_detailTextLabel)
                m_detailTextLabel->setFrame({ textX, height / 2, textWidth, 0 });
            break;
        }
        const double textHeight = hasText(m_textLabel) ? m_textLabel->sizeThatFits({ textWidth, 0 }).height : 0;
        const double detailHeight = m_detailTextLabel->sizeThatFits({ textWidth, 0 }).height;
        // Example: height 60, title 20 and detail 15 give top 12.5, so the detail starts at 32.5;
        // a block taller than the row starts at 0.
        const double top = std::max(0.0, (height - textHeight - detailHeight) / 2);
        if (m_textLabel)
            m_textLabel->setFrame({ textX, top, textWidth, textHeight });
        m_detailTextLabel->setFrame({ textX, top + textHeight, textWidth, detailHeight });
        break;
    }
    case TableViewCellStyle::Value1:
        // Value1 halves the label width and Value2 splits it one third to two thirds; alignment is
        // reapplied on each layout.
        if (m_textLabel)
            m_textLabel->setFrame({ textX, 0, textWidth / 2, height });
        if (m_detailTextLabel) {
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            m_detailTextLabel->setFrame({ textX + textWidth / 2, 0, textWidth / 2, height });
        }
        break;
    case TableViewCellStyle::Value2:
        if (m_textLabel) {
            m_textLabel->setTextAlignment(TextAlignment::Right);
            m_textLabel->setFrame({ textX, 0, textWidth / 3, height });
        }
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ textX + textWidth / 3, 0, textWidth * 2 / 3, height });
        break;
    }
}

Size TableViewCell::sizeThatFits(const Size& size) const
{
    bool text = hasText(m_textLabel);
    bool detail = hasText(m_detailTextLabel);
    if (!text && !detail)
        return { size.width, 0 };
    double textX = horizontalPadding;
    if (m_imageView && m_imageView->image())
        textX += m_imageView->image()->size().width + horizontalPadding;
    double width = std::max(0.0, size.width - accessoryWidth() - textX - horizontalPadding);
    // Mirrors the layout's width arithmetic from the passed width, not the current bounds; only
    // Value1 measures at half width.
    if (m_style == TableViewCellStyle::Value1)
        width /= 2;
    double textHeight = text ? m_textLabel->sizeThatFits({ width, 0 }).height : 0;
    double detailHeight = detail ? m_detailTextLabel->sizeThatFits({ width, 0 }).height : 0;
    // Example: title 20 and detail 15 give 35 + 22 = 57 in Subtitle, but max(20, 15) + 22 = 42,
    // raised to 44, in the other styles.
    double contentHeight = m_style == TableViewCellStyle::Subtitle ? textHeight + detailHeight
                                                                   : std::max(textHeight, detailHeight);
    return { size.width, std::max(minimumCellHeight, std::ceil(contentHeight + 2 * verticalPadding)) };
}

bool placedByConstraints(const View& view)
{
    // Depth-first over the whole subtree, stopping at the first view with any constraint.
    if (!view.constraints().empty())
        return true;
    for (const auto& subview : view.subviews()) {
        if (placedByConstraints(*subview))
            return true;
    }
    return false;
}

double TableViewCell::fittingHeight(double width)
{
    BASE_ASSERT_MAIN_THREAD();
    const auto& content = contentView();
    if (!placedByConstraints(*content))
        return sizeThatFits({ width, 0 }).height;
    // The engine sizes only the content view, so the accessory area comes off the width first; the
    // result is rounded up to a whole point.
    double contentWidth = std::max(0.0, width - accessoryWidth());
    return std::ceil(content
            ->systemLayoutSizeFittingSize(
                { contentWidth, 0 }, LayoutPriority::required, LayoutPriority::fittingSizeLevel)
            .height);
}

AccessibilityTraits TableViewCell::accessibilityTraits() const
{
    AccessibilityTraits traits = View::accessibilityTraits();
    // Highlight alone does not add the Selected trait.
    if (m_selected)
        traits |= AccessibilityTraits::Selected;
    return traits;
}

} // namespace ui
