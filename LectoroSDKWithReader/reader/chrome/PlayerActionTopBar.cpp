/*
 * Fills the reader's top bar: a back-to-bookshelf item at the leading edge, the chapter title next
 * to it, and trailing profile, read-aloud and print items. Each trailing item appears only when
 * settings and book type allow it. Every item except the title is a glyph label inside a
 * PlayerActionBarItem, made by makeGlyphItem. Each item gets its spoken label and identifier from
 * topBarAccessibility by its tag. Widths come from a count of slots across the screen, and the
 * title takes what the other items leave; changeIcon later swaps a glyph by tag.
 */
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"

#include "LectoroSDKWithReader/foundation/AccessibilityManager.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionAccessibility.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace lectoro {

namespace {

// Ties an item tag to the identifier set on the item and to the key of its spoken label.
struct TopBarAccessibility {
    int tag;
    const char* identifier;
    const char* labelKey;
};

// The read-aloud item shares the thumbnail identifier: UI tests already look it up so.
constexpr TopBarAccessibility topBarAccessibility[] = {
    { PlayerItemThumbnail, PLAYER_THUMBNAIL, "ThumbnailButton" },
    { PlayerItemReadAloud, PLAYER_THUMBNAIL, "ReadAloudButton" },
    { PlayerItemProfile, PLAYER_PROFILE, "UserProfileButton" },
    { PlayerItemBackToBookshelf, PLAYER_BOOKSHELF, "BackToBookShelfButton" },
    { PlayerItemDragBox, PLAYER_DRAG_BOX, "DragSelectionButton" },
    { PlayerItemGenerateReport, PLAYER_GENERATE_REPORT, "GenerateReportButton" },
    { PlayerItemNextStudent, PLAYER_NEXT_STUDENT, "NextStudentButton" },
    { PlayerItemPreviousStudent, PLAYER_PREVIOUS_STUDENT, "PreviousStudentButton" },
};

} // namespace

std::shared_ptr<PlayerActionTopBar> PlayerActionTopBar::create(const ui::Rect& frame)
{
    return std::shared_ptr<PlayerActionTopBar>(new PlayerActionTopBar(frame));
}

PlayerActionTopBar::PlayerActionTopBar(const ui::Rect& frame)
    : PlayerActionBar(frame)
{
}

void PlayerActionTopBar::addPlayerTopBarForIPhoneWithTheme(const LXMVThemeVO& theme, int isEpub)
{
    // isEpub 1 gives three slots, 2 gives five, and any other value gives six. On a 390-point
    // phone with three slots, each slot is 130 points; a tablet always uses 98.
    const int slots = isEpub == 1 ? 3 : isEpub == 2 ? 5 : 6;
    const bool pad = chrome::isPad();
    const double width = chrome::screenWidth();
    const double glyphSize = chrome::topBarGlyphSize();
    const double slot = pad ? 98.0 : width / slots;

    // The items after the chapter title, made first so that the title knows what room they take.
    struct TrailingItem {
        std::shared_ptr<PlayerActionBarItem> item;
        double width;
    };
    std::vector<TrailingItem> trailing;
    // On a phone the profile item is one slot plus 8 points wide.
    if (!m_hideProfileSettingsButton)
        trailing.push_back({ getTopBarPlayerButtonForProfilewithThemeVO(theme), pad ? 98.0 : width / slots + 8.0 });
    // Which audio item appears depends on the book type: a page book needs read-aloud enabled, an
    // EPUB needs audio sync. Only an EPUB with a settings model, print enabled and layout 0 gets
    // the print item.
    if (auto* pageBook = dynamic_cast<PXBookVO*>(m_bookVO.get())) {
        if (pageBook->isReadAloudEnabled) {
            trailing.push_back({ getPlayerItemWithIcon(ICON_AUDIO, PlayerItemReadAloud, theme, pad ? 23.0 : 18.0, slots),
                pad ? 80.0 : 23.0 });
        }
    } else if (auto* epub = dynamic_cast<EPUBBookVO*>(m_bookVO.get())) {
        if (epub->isAudioSyncSupported) {
            trailing.push_back(
                { getPlayerItemWithIcon(ICON_AUDIO, PlayerItemReadAloud, theme, 18.0, slots), pad ? 80.0 : 23.0 });
        }
        if (m_userSettingsModel && m_userSettingsModel->isPrintEnabled() && epub->meta.layout == 0) {
            trailing.push_back(
                { getPlayerItemWithIcon(ICON_PRINT, PlayerItemPrint, theme, glyphSize, slots), pad ? 80.0 : 30.0 });
        }
    }
    // Total width of the trailing items, used only to cap the title.
    double trailingWidth = 0;
    for (const auto& entry : trailing)
        trailingWidth += entry.width;

    addActionBarItem(
        getPlayerItemWithIcon(ICON_BOOKSHELF, PlayerItemBackToBookshelf, theme, glyphSize, slots), slot,
        PlayerActionBarItemAlignmentLeading, true);
    // The title's share is worked out for a bar of the back and profile items alone; with the
    // read-aloud and print items as well it gives up what they would otherwise cover, so a
    // long title ends before them instead of running under their glyphs.
    const double chapterWidth
        = std::max(0.0, std::min(width - 2 * slot - (pad ? 0.0 : 40.0), width - slot - trailingWidth));
    addActionBarItem(initialiseChapterNameItemwithThemeVO(theme), chapterWidth, PlayerActionBarItemAlignmentLeading,
        false);
    // Trailing items are added in the order they were collected.
    for (const auto& entry : trailing)
        addActionBarItem(entry.item, entry.width, PlayerActionBarItemAlignmentTrailing, true);

    // Sets the accessibility elements to the bar's subviews, in their current order.
    setAccessibilityElements(subviews());
}

// A package bar holds only a 70-point back item and a title that is the screen width minus 60
// points wide.
void PlayerActionTopBar::addPlayerTopBarForScormPackage(const LXMVThemeVO& theme)
{
    addActionBarItem(
        getPlayerItemWithIcon(ICON_BOOKSHELF, PlayerItemBackToBookshelf, theme, chrome::topBarGlyphSize()),
        70.0, PlayerActionBarItemAlignmentLeading, true);
    addActionBarItem(initialiseChapterNameItemwithThemeVO(theme), chrome::screenWidth() - 60.0,
        PlayerActionBarItemAlignmentLeading, false);
}

// The item is made once: later calls return it as it is, without applying the theme passed in. Its
// font is 16 on a narrow phone, 21 on a tablet and 20 otherwise, shown in one centred line.
std::shared_ptr<PlayerActionBarItem> PlayerActionTopBar::initialiseChapterNameItemwithThemeVO(
    const LXMVThemeVO& theme)
{
    if (m_chapterNameItem)
        return m_chapterNameItem;

    const bool pad = chrome::isPad();
    m_chapterNameItem = PlayerActionBarItem::create();
    auto label = chrome::makeConstrainedLabel({});
    label->setFont(chrome::customFont(chrome::isNarrowPhone() ? 16.0 : pad ? 21.0 : 20.0));
    chrome::applyTextColor(*label, theme.top_toolbar_icons_color());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(1);
    m_chapterNameItem->addSubview(label);
    ui::Constraint::activate({
        label->leadingAnchor().constraintEqualTo(m_chapterNameItem->leadingAnchor(), pad ? -6.0 : 2.0),
        label->trailingAnchor().constraintEqualTo(m_chapterNameItem->trailingAnchor()),
        label->centerYAnchor().constraintEqualTo(m_chapterNameItem->centerYAnchor(), 1.0),
    });
    label->setAccessibilityIdentifier(PLAYER_CHAPTER_NAME_LABEL);
    return m_chapterNameItem;
}

// The label's colour depends on this bar's tag: TopBar takes the top-toolbar icon colour, any
// other tag the pen-tool one. The label is handed back through labelOut, unpositioned, for the
// caller to constrain.
std::shared_ptr<PlayerActionBarItem> PlayerActionTopBar::makeGlyphItem(const std::string& icon, int actionTag,
    const LXMVThemeVO& theme, double itemSize, std::shared_ptr<ui::Label>* labelOut)
{
    auto item = PlayerActionBarItem::create();
    item->setTag(actionTag);
    item->setBackgroundColor(ui::Color::clear());

    auto label = chrome::makeConstrainedLabel(icon);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(chrome::iconFont(itemSize));
    chrome::applyTextColor(
        *label, tag() == TopBar ? theme.top_toolbar_icons_color() : theme.pen_tool_toolbar_icons_color());
    item->addSubview(label);
    *labelOut = label;
    return item;
}

// The label spans the item's height and is centred across it; the text-annotation glyph is pushed
// 5 points down. Both the top-bar and the pen-tool accessibility setters are applied.
std::shared_ptr<PlayerActionBarItem> PlayerActionTopBar::getPlayerItemWithIcon(
    const std::string& icon, int actionTag, const LXMVThemeVO& theme, double itemSize, int)
{
    std::shared_ptr<ui::Label> label;
    auto item = makeGlyphItem(icon, actionTag, theme, itemSize, &label);
    // The text-annotation glyph sits high in its em box.
    const double topOffset = icon == ICON_TEXTANNOTATION ? 5.0 : 0.0;
    ui::Constraint::activate({
        label->topAnchor().constraintEqualTo(item->topAnchor(), topOffset),
        label->centerXAnchor().constraintEqualTo(item->centerXAnchor()),
        label->bottomAnchor().constraintEqualTo(item->bottomAnchor()),
    });
    setAccessibilityForPlayerActionTopBarItem(*item);
    setAccessibilityForPenToolItem(*item);
    return item;
}

// Changes only the first tappable item with a matching tag and stops there, even if that item has
// no label. When no item matches, nothing changes.
void PlayerActionTopBar::changeIcon(const std::string& icon, int forItemType)
{
    for (const auto& item : getTappableItems()) {
        if (item->tag() != forItemType)
            continue;
        if (auto label = item->firstLabel())
            label->setText(icon);
        return;
    }
}

// The first table entry with the item's tag sets the label and the identifier. An item with no
// entry keeps its own, yet every item is marked a button.
void PlayerActionTopBar::setAccessibilityForPlayerActionTopBarItem(PlayerActionBarItem& item)
{
    for (const auto& entry : topBarAccessibility) {
        if (entry.tag != item.tag())
            continue;
        AccessibilityHelper::setAccessibilityForElementID(item, entry.labelKey, readerAccessibilityTable, "");
        item.setAccessibilityIdentifier(entry.identifier);
        break;
    }
    item.setAccessibilityTraits(ui::AccessibilityTraits::Button);
}

} // namespace lectoro
