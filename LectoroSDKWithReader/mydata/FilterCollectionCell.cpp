/*
 * Builds and fills one row of the filter list: a title button whose attributed title starts or
 * ends with a check-box glyph, a drop-down arrow on the trailing side, and a one-point separator
 * along the top. create() builds the subviews after construction, since wiring the taps needs an
 * owning shared pointer. setDataForCell keeps the record, draws an unticked title for the Normal
 * state and a ticked one for Selected, and attaches or detaches the arrow's tap handler by row
 * kind. A tap flips isSelected or isExpanded on that same record before passing it to
 * checkBoxAction or dropDownAction.
 */
#include "LectoroSDKWithReader/mydata/FilterCollectionCell.h"

#include "LectoroSDKWithReader/foundation/DeviceHelpers.h"
#include "LectoroSDKWithReader/foundation/IconFontConstants.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/ui/Button.h"

namespace lectoro {

std::shared_ptr<FilterCollectionCell> FilterCollectionCell::create(std::string id)
{
    // build() cannot run inside the constructor: it calls shared_from_this(), which needs the
    // shared pointer made here to own the cell first.
    std::shared_ptr<FilterCollectionCell> cell(new FilterCollectionCell(std::move(id)));
    cell->build();
    return cell;
}

void FilterCollectionCell::build()
{
    const auto& content = contentView();
    m_titleButton = ui::Button::create();
    m_titleButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    m_titleButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // A long title may shrink to a fifth of its font size before it is cut.
    m_titleButton->titleLabel()->setMinimumScaleFactor(0.2);
    content->addSubview(m_titleButton);
    m_seperatorView = ui::View::create();
    m_seperatorView->setBackgroundColor(ui::Color::gray());
    content->addSubview(m_seperatorView);
    m_dropDownButton = ui::Button::create();
    m_dropDownButton->setFont(ui::Font(MVLectoroFontManager::getFontName(), 14));
    m_dropDownButton->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    m_dropDownButton->setTitleColor(ui::Color::black(), ui::ControlState::Selected);
    m_dropDownButton->setTitle(ICON_DROPDOWN, ui::ControlState::Normal);
    m_dropDownButton->setTitle(ICON_UPARROW, ui::ControlState::Selected);
    content->addSubview(m_dropDownButton);
    // The arrow is drawn above the title button wherever their frames overlap.
    content->bringSubviewToFront(m_dropDownButton.get());
    for (const std::shared_ptr<ui::View>& view :
        std::vector<std::shared_ptr<ui::View>> { m_titleButton, m_seperatorView, m_dropDownButton })
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The width of 50 is replaced for each row once the cell is configured: a third of the
    // collection's width less 30, or the whole width less 50 for a text row in the notes list.
    m_widthConstraintOfTitleBtn = m_titleButton->widthAnchor().constraintEqualToConstant(50);
    // The title sits 15 points in from the leading edge at the row's full height, the arrow is 60
    // wide and spans the height at the trailing edge, and the separator runs the whole width, 1
    // high, along the top.
    content->addConstraints({ m_widthConstraintOfTitleBtn,
        m_titleButton->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 15),
        m_titleButton->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        m_titleButton->topAnchor().constraintEqualTo(content->topAnchor()),
        content->trailingAnchor().constraintEqualTo(m_dropDownButton->trailingAnchor()),
        m_dropDownButton->topAnchor().constraintEqualTo(content->topAnchor()),
        content->bottomAnchor().constraintEqualTo(m_dropDownButton->bottomAnchor()),
        m_dropDownButton->widthAnchor().constraintEqualToConstant(60),
        m_seperatorView->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(m_seperatorView->trailingAnchor()),
        m_seperatorView->topAnchor().constraintEqualTo(content->topAnchor()),
        m_seperatorView->heightAnchor().constraintEqualToConstant(1) });
    // The handler holds only a weak pointer: the button belongs to the cell, so a strong capture
    // would keep the cell alive through its own subview.
    std::weak_ptr<FilterCollectionCell> weak
        = std::static_pointer_cast<FilterCollectionCell>(shared_from_this());
    m_titleButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto cell = weak.lock())
            cell->checkBoxTapped();
    });
}

base::AttributedString FilterCollectionCell::getAttributtedTextWithIcon(const std::string& glyph,
    const std::string& text, const ui::Font& textFont, const ui::Color& textColor, bool isIconOnly) const
{
    ui::Font glyphFont(MVLectoroFontManager::getFontName(), isIpad() ? 22 : 18);
    base::TextAttributes glyphAttributes;
    // checkBoxIconColor is read when the title is built, so it has to be set before setDataForCell
    // for the glyph to take that colour.
    glyphAttributes.foregroundColor
        = IconFontConstants::colorAttr(checkBoxIconColor.value_or(ui::Color::black()));
    glyphAttributes.font = IconFontConstants::fontAttr(glyphFont);
    // The box sits a little above the line of a colour glyph, a little below a title's.
    glyphAttributes.baselineOffset = isIconOnly ? 2.2 : -1.5;
    base::TextAttributes textAttributes;
    textAttributes.foregroundColor = IconFontConstants::colorAttr(textColor);
    textAttributes.font = IconFontConstants::fontAttr(textFont);
    base::AttributedString title;
    // In a right-to-left interface the spaces keep the glyph's attributes, icon font included; in
    // a left-to-right one their font is cleared, so the three-space gap takes the attributed
    // string's default font, not the icon font.
    if (isRTL()) {
        title.append("\u200E" + text, textAttributes);
        title.append("  " + glyph, glyphAttributes);
        return title;
    }
    base::TextAttributes spaces = glyphAttributes;
    spaces.font.reset();
    title.append(glyph, glyphAttributes);
    title.append("   ", spaces);
    title.append(text, textAttributes);
    return title;
}

void FilterCollectionCell::setDataForCell(const std::shared_ptr<FilterDataObject>& record)
{
    // The record is stored before the null check, so a null record drops the old one; the titles
    // drawn for it stay, but taps then do nothing.
    m_filterDataObj = record;
    if (!record)
        return;
    bool pad = isIpad();
    ui::Color titleColour
        = UIColorExpanded::colorWithHexString(record->titleColor).value_or(ui::Color::black());
    if (record->filterType != FilterTypeColor) {
        ui::Font font = getCustomFont(pad ? 21 : 15).value_or(ui::Font::systemFont(pad ? 21 : 15));
        m_titleButton->setAttributedTitle(
            getAttributtedTextWithIcon(ICON_UNCHECKEDBOX, record->titleTextStr, font, titleColour, false),
            ui::ControlState::Normal);
        m_titleButton->setAttributedTitle(
            getAttributtedTextWithIcon(ICON_CHECKEDBOX, record->titleTextStr, font, titleColour, false),
            ui::ControlState::Selected);
        // A reused cell keeps its handler between rows; m_dropDownTarget is zero only while no
        // handler is attached, so a row never gets a second one.
        if (!m_dropDownTarget) {
            std::weak_ptr<FilterCollectionCell> weak
                = std::static_pointer_cast<FilterCollectionCell>(shared_from_this());
            m_dropDownTarget
                = m_dropDownButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
                      if (auto cell = weak.lock())
                          cell->dropDownButtonTapped();
                  });
        }
    } else {
        // A colour row's title is set in the icon font at 20 points (23 on a tablet), with the
        // box's baseline raised.
        ui::Font font(MVLectoroFontManager::getFontName(), pad ? 23 : 20);
        m_titleButton->setAttributedTitle(
            getAttributtedTextWithIcon(ICON_UNCHECKEDBOX, record->titleTextStr, font, titleColour, true),
            ui::ControlState::Normal);
        m_titleButton->setAttributedTitle(
            getAttributtedTextWithIcon(ICON_CHECKEDBOX, record->titleTextStr, font, titleColour, true),
            ui::ControlState::Selected);
        // Detached so that the hidden arrow of a colour row cannot open a section.
        if (m_dropDownTarget) {
            m_dropDownButton->removeTarget(m_dropDownTarget);
            m_dropDownTarget = 0;
        }
    }
    m_titleButton->setSelected(record->isSelected);
    m_dropDownButton->setSelected(record->isExpanded);
    // The arrow appears only on rows that are neither the All row nor a colour row.
    m_dropDownButton->setHidden(record->filterType == FilterTypeAll || record->filterType == FilterTypeColor);
    // This runs after setSelected, because the identifier chosen depends on the arrow's selected
    // state.
    addAccessibilityForDropDownButton();
}

std::shared_ptr<ui::Label> FilterCollectionCell::checkBoxLbl() const
{
    return m_titleButton->titleLabel();
}

void FilterCollectionCell::checkBoxTapped()
{
    if (!m_filterDataObj)
        return;
    // The flag is flipped before the callback, so the owner sees the new value and the row is
    // drawn from it on the next fill.
    m_filterDataObj->isSelected = !m_filterDataObj->isSelected;
    if (checkBoxAction)
        checkBoxAction(m_filterDataObj);
}

void FilterCollectionCell::dropDownButtonTapped()
{
    if (!m_filterDataObj)
        return;
    m_filterDataObj->isExpanded = !m_filterDataObj->isExpanded;
    if (dropDownAction)
        dropDownAction(m_filterDataObj);
}

void FilterCollectionCell::addAccessibilityForDropDownButton()
{
    AccessibilityHelper::setAccessibilityForElementID(*m_dropDownButton,
        m_dropDownButton->isSelected() ? "MyDataSelectedFilterDropDownButton" : "MyDataFilterDropDownButton",
        "ReaderLectoroAccessibility", "");
}

} // namespace lectoro
