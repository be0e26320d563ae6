/*
 * Builds a pop-over of colour swatches in two PlayerActionBar rows whose delegate is the palette
 * itself. It must come from create, which makes both rows and lets shared_from_this work.
 * viewDidLoad lays the rows out and fills them from m_penColors, then after a short delay rings
 * the selected swatch and adds the shadow. A tap reaches didSelectedPlayerActionBar, which clears
 * the selection on every row, reports the colour to the delegate, rings the tapped swatch and
 * renumbers the spoken labels. viewWillDisappear drops the first row, so later loops see only the
 * second.
 */
#include "LectoroSDKWithReader/reader/chrome/LectoroPenToolColorPalleteViewController.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionAccessibility.h"
#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/reader/chrome/PenColorSwatchItem.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Label.h"

namespace lectoro {

namespace {

// Marking a swatch selected while building sets the item's own flag; the row learns of a
// selection only from taps, so both are consulted.
std::shared_ptr<PlayerActionBarItem> selectedSwatch(const PlayerActionBar& row)
{
    // The row's own record wins. The scan finds a swatch that was marked selected while it was
    // built, before any tap. When neither finds one, the result is null.
    if (auto selected = row.getSelectedItem())
        return selected;
    for (const auto& item : row.items()) {
        if (item->isSelected())
            return item;
    }
    return nullptr;
}

// Only subviews that are HighLightToolView get the colour, on their border view's layer. Other
// subviews are left alone, so an item with no such subview is unchanged.
void setRingColor(PlayerActionBarItem& item, const ui::Color& color)
{
    for (const auto& subview : item.subviews()) {
        if (auto swatch = std::dynamic_pointer_cast<HighLightToolView>(subview))
            swatch->borderView()->layer()->setBorderColor(color);
    }
}

} // namespace

// The constructor is protected, so the palette is owned by a shared_ptr from the start. Both rows
// get tag 0 and this palette as their PlayerActionDelegate.
std::shared_ptr<LectoroPenToolColorPalleteViewController> LectoroPenToolColorPalleteViewController::create()
{
    auto palette = std::shared_ptr<LectoroPenToolColorPalleteViewController>(
        new LectoroPenToolColorPalleteViewController);
    std::shared_ptr<PlayerActionDelegate> asDelegate = palette;
    for (auto* row : { &palette->m_penItemsBar, &palette->m_secondLinePenItemBar }) {
        *row = PlayerActionBar::create();
        (*row)->setTag(0);
        (*row)->setDelegate(asDelegate);
    }
    return palette;
}

// Null rows are skipped. Once viewWillDisappear has released the first row, loops over rows()
// touch the second alone.
std::vector<std::shared_ptr<PlayerActionBar>> LectoroPenToolColorPalleteViewController::rows() const
{
    std::vector<std::shared_ptr<PlayerActionBar>> rows;
    for (const auto& row : { m_penItemsBar, m_secondLinePenItemBar }) {
        if (row)
            rows.push_back(row);
    }
    return rows;
}

void LectoroPenToolColorPalleteViewController::setColorPickerBackgroundColor(
    const std::optional<ui::Color>& color)
{
    for (const auto& row : rows())
        row->setBackgroundColor(color);
    if (auto palette = view())
        palette->setBackgroundColor(color);
}

void LectoroPenToolColorPalleteViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto palette = view();
    const bool pad = chrome::isPad();
    const auto& first = m_penItemsBar;
    const auto& second = m_secondLinePenItemBar;

    palette->addSubview(first);
    first->setTranslatesAutoresizingMaskIntoConstraints(false);
    first->setClipsToBounds(true);
    ui::Constraint::activate({
        first->heightAnchor().constraintEqualToConstant(pad ? 64.0 : 50.0),
        first->topAnchor().constraintEqualTo(palette->topAnchor(), pad ? 0.0 : 6.0),
        first->leadingAnchor().constraintEqualTo(palette->leadingAnchor(), pad ? 0.0 : 4.0),
        first->trailingAnchor().constraintEqualTo(palette->trailingAnchor(), pad ? -0.0 : -4.0),
    });

    palette->addSubview(second);
    second->setTranslatesAutoresizingMaskIntoConstraints(false);
    second->setClipsToBounds(true);
    // A phone with seven colours gives a 50-point second row holding the sixth and seventh. With
    // five or fewer colours, or on a tablet, the second row stays at zero height under the first.
    const bool twoRows = !pad && m_penColors.size() > phoneRowLength;
    ui::Constraint::activate({
        second->leadingAnchor().constraintEqualTo(first->leadingAnchor()),
        second->trailingAnchor().constraintEqualTo(first->trailingAnchor()),
        second->topAnchor().constraintEqualTo(first->bottomAnchor()),
        second->heightAnchor().constraintEqualToConstant(twoRows ? 50.0 : 0.0),
    });

    const double itemWidth = pad ? 62.0 : 58.4;
    for (size_t index = 0; index < m_penColors.size(); ++index) {
        // On a tablet every colour goes in the first row. On a phone, indices 0 to 4 go in the
        // first row and the rest in the second.
        auto& row = pad || index < phoneRowLength ? first : second;
        row->addActionBarItem(getPenToolColorPalleteItemForColor(m_penColors[index]), itemWidth,
            PlayerActionBarItemAlignmentLeading, true);
    }

    // The owner sets the border colours right after the view is built; ring and shade
    // once they are there.
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    // The task is tied to weakSelf. When it runs, it rings the selected swatch that selectedSwatch
    // finds in each row, then shapes the shadow.
    base::RunLoop::main().postDelayed(0.1, weakSelf, [this] {
        for (const auto& row : rows()) {
            if (auto selected = selectedSwatch(*row))
                updateSelectItemUI(selected.get());
        }
        addShadow();
    });
    updateAccessibilityForPentoolColors();
}

// Only the first row is taken off and released; the second stays in the view. The delegate is told
// after the base class has run.
void LectoroPenToolColorPalleteViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (m_penItemsBar) {
        m_penItemsBar->removeFromSuperview();
        m_penItemsBar.reset();
    }
    if (auto owner = delegate())
        owner->willDismissPenToolColorPalleteView();
}

// Every row is reset before the tapped item is marked, so at most one swatch across both rows ends
// selected. The colour comes from the item's metadata, or is an empty string when that entry is
// absent or not text. The labels are redone last so the selected word follows the tap.
void LectoroPenToolColorPalleteViewController::didSelectedPlayerActionBar(
    PlayerActionBar&, PlayerActionBarItem& item)
{
    // The delegate may let the palette go while it is told.
    auto protect = shared_from_this();
    for (const auto& row : rows())
        row->resetPlayerActionBarSelection();
    if (auto owner = delegate())
        owner->didSelectPenColor(item.metaData()[penColorMetaDataKey].asString().value_or(std::string()));
    item.setSelected(true);
    updateSelectItemUI(&item);
    updateAccessibilityForPentoolColors();
}

// Clears the ring on each tappable swatch of the row being reset.
void LectoroPenToolColorPalleteViewController::willResetPlayerActionBar(PlayerActionBar& row)
{
    for (const auto& item : row.getTappableItems())
        setRingColor(*item, ui::Color::clear());
}

// The swatch is marked selected at build time only when its text equals m_selectedPenColor. Its
// last size value matches the first row's height: 64 on a tablet and 50 on a phone.
std::shared_ptr<PlayerActionBarItem>
LectoroPenToolColorPalleteViewController::getPenToolColorPalleteItemForColor(const std::string& color)
{
    const bool pad = chrome::isPad();
    // Exact text comparison: "#ff0000" is not "#FF0000", and a selection no swatch has
    // marks none.
    return makePenColorSwatchItem(color, { penColorMetaDataKey, 1.0, pad ? 26.0 : 27.0, pad ? 64.0 : 50.0 },
        color == m_selectedPenColor, m_selectionBorderColor.value_or(ui::Color::clear()));
}

void LectoroPenToolColorPalleteViewController::updateSelectItemUI(PlayerActionBarItem* item)
{
    if (!item)
        return;
    setRingColor(*item, m_selectionBorderColor.value_or(ui::Color::clear()));
}

// Does nothing until the view is loaded. The shadow takes the selection border colour, and masking
// is turned off so the shadow can show outside the bounds. The palette and its first row both get
// 8-point corners.
void LectoroPenToolColorPalleteViewController::addShadow()
{
    auto palette = viewIfLoaded();
    if (!palette)
        return;
    auto& layer = *palette->layer();
    layer.setMasksToBounds(false);
    layer.setShadowColor(m_selectionBorderColor.value_or(ui::Color::clear()));
    layer.setShadowOffset(ui::Size(0, -2));
    layer.setShadowOpacity(0.4);
    layer.setBorderWidth(0.6);
    layer.setBorderColor(m_containerBorderColor.value_or(ui::Color::clear()));
    palette->setClipsToBounds(false);
    layer.setCornerRadius(8.0);
    if (m_penItemsBar) {
        // A phone's ring may reach past the row's edge; a tablet row keeps to its corners.
        m_penItemsBar->setClipsToBounds(chrome::isPad());
        m_penItemsBar->layer()->setCornerRadius(8.0);
    }
}

// Numbers run on across rows: with seven colours on a phone, the first row is 1 to 5 and the
// second is 6 and 7. A selected swatch's argument starts with the localized selected word, any
// other with an empty string. Every swatch is marked a button.
void LectoroPenToolColorPalleteViewController::updateAccessibilityForPentoolColors()
{
    const std::string selectedWord = LocalizationHelper::localizedStringWithKey(accessibilitySelectedKey);
    const std::string colorWord = LocalizationHelper::localizedStringWithKey(accessibilityColorKey);
    int64_t number = 1;
    for (const auto& row : rows()) {
        for (const auto& item : row->items()) {
            std::string argument = base::format(
                "%@ %@ %ld", item->isSelected() ? selectedWord : std::string(), colorWord, number++);
            AccessibilityHelper::setAccessibilityForElementID(
                *item, penToolColorButtonElementID, readerAccessibilityTable, argument);
            item->setAccessibilityTraits(ui::AccessibilityTraits::Button);
        }
    }
}

} // namespace lectoro
