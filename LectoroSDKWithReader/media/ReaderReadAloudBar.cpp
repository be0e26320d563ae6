// The narration bar, its colour items and the colour pop-over of read-aloud.

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/pen/PaletteContainer.h"
#include "LectoroSDKWithReader/annotations/pen/PenRoad.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/media/ReaderReadAloudDelegates.h"
#include "LectoroSDKWithReader/media/readaloud/ReadAloudOptions.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/LectoroPenToolColorPalleteViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PenColorSwatchItem.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionBottomBar.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Strings.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace lectoro {

namespace {

// The metadata key under which a colour item keeps its swatch; colorItem writes it on both kinds
// of colour item, and didSelectAudioSyncColor rewrites it on the phone's palette item after a
// choice.
constexpr const char* readAloudPenColorKey = "penColor";
// The trailing "»" that addReadAloudListMarker draws, 10 points square in the icon font, to show
// that an item opens something.
constexpr const char* readAloudListMarker = "\u00BB";

// One device's measures for the narration bar: bar height, each item's width and glyph size, the
// item height asked through preferredItemHeight, the speed label's font size, the swatch diameter,
// and the pop-over's bottom offset and per-swatch width that showPalette uses.
struct ReadAloudBarSizes {
    double barHeight, playGlyph, playWidth, speedWidth, colorWidth, closeGlyph, closeWidth, itemHeight, speedFont,
        swatchDiameter, popoverBottom, popoverSwatchWidth;
};

ReadAloudBarSizes readAloudBarSizes()
{
    // A pad gets a 58-high bar and items that ask for 64. A phone gets a 50-high bar whose items
    // ask for only 18, which is why speedItem's label and the "»" are laid out to fit a small
    // item.
    if (chrome::isPad())
        return { 58, 23, 65, 65, 50, 26, 100, 64, 18, 26.0, -65, 62 };
    return { 50, 18, 45, 45, 40, 18, 60, 18, 14, 40.4, -55, 58.4 };
}

// The room between an item's content and its "»".
constexpr double listMarkerGap = 2;

// Where an item's "»" stands: beside a content as wide as the item (the speed's label, which
// a corner mark on a phone's 18-high item would be printed into), or in the item's bottom
// right corner, clear of a content centred in the item (the colour's swatch).
enum class ListMarkerPlace { BesideTheContent, InTheCorner };

// The small "»" at an item's trailing edge: the item opens something.
std::shared_ptr<ui::Label> addReadAloudListMarker(
    PlayerActionBarItem& item, const LXMVThemeVO* theme, ListMarkerPlace place)
{
    auto marker = ui::Label::create();
    marker->setText(readAloudListMarker);
    marker->setFont(chrome::iconFont(10));
    // The marker takes the theme's top toolbar icon colour, or no colour when there is no theme.
    chrome::applyTextColor(*marker, theme ? theme->top_toolbar_icons_color() : std::nullopt);
    marker->setTranslatesAutoresizingMaskIntoConstraints(false);
    item.addSubview(marker);
    // Corner: bottom and trailing edges flush with the item. Beside: centred vertically and inset
    // 5 from the trailing edge.
    const bool corner = place == ListMarkerPlace::InTheCorner;
    ui::Constraint::activate({
        marker->widthAnchor().constraintEqualToConstant(10),
        marker->heightAnchor().constraintEqualToConstant(10),
        corner ? marker->bottomAnchor().constraintEqualTo(item.bottomAnchor())
               : marker->centerYAnchor().constraintEqualTo(item.centerYAnchor()),
        marker->trailingAnchor().constraintEqualTo(item.trailingAnchor(), corner ? 0 : -5),
    });
    // Returned so speedItem can pin its label's trailing edge against it.
    return marker;
}

// The height an item asks for; the bar that holds it sets its frame and has the last word.
ui::ConstraintPtr preferredItemHeight(PlayerActionBarItem& item, double height)
{
    // Not activated here; callers put it in their own activate list.
    auto constraint = item.heightAnchor().constraintEqualToConstant(height);
    // One below required, so when the bar gives the item a different height the bar's height wins
    // and layout does not fail on conflicting constraints.
    constraint->setPriority(ui::LayoutPriority::required - 1);
    return constraint;
}

} // namespace

// A clear item holding one centred label in the icon font at the given size, spanning the item's
// full height; used for play or pause and for close. changePlayButtonState later finds this label
// and swaps its glyph.
std::shared_ptr<PlayerActionBarItem> ReaderReadAloud::glyphItem(const std::string& glyph, int tag, double size) const
{
    auto item = PlayerActionBarItem::create();
    item->setTag(tag);
    item->setBackgroundColor(ui::Color::clear());
    auto label = chrome::makeConstrainedLabel(glyph);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(chrome::iconFont(size));
    chrome::applyTextColor(*label, m_context.theme ? m_context.theme->top_toolbar_icons_color() : std::nullopt);
    item->addSubview(label);
    ui::Constraint::activate({
        label->topAnchor().constraintEqualTo(item->topAnchor()),
        label->centerXAnchor().constraintEqualTo(item->centerXAnchor()),
        label->bottomAnchor().constraintEqualTo(item->bottomAnchor()),
    });
    PlayerActionBottomBar::setAccessibilityForPlayerActionBottomBarItem(*item);
    return item;
}

// The item's label shows the rate for m_context.audioSyncSpeedRateOption. It is added before the
// "»" marker, so it is the first ui::Label among the item's subviews, and
// getAudioSyncSpeedRateLabel relies on that order.
std::shared_ptr<PlayerActionBarItem> ReaderReadAloud::speedItem() const
{
    const auto sizes = readAloudBarSizes();
    auto item = PlayerActionBarItem::create();
    item->setTag(PlayerItemSpeedRate);
    auto label = ui::Label::create();
    label->setTag(3);
    label->setText(audioSyncSpeedRateText(m_context.audioSyncSpeedRateOption));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(chrome::customFont(sizes.speedFont));
    label->setTextColor(ui::Color::black());
    // A rate with a fraction ("1.5 x") is set smaller rather than run into the "»".
    label->setAdjustsFontSizeToFitWidth(true);
    // For example, the phone's 14-point font may shrink to 8.4 points before the text is clipped.
    label->setMinimumScaleFactor(0.6);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    item->addSubview(label);
    PlayerActionBottomBar::setAccessibilityForPlayerActionBottomBarItem(*item);
    // Must come after the label's addSubview so the label stays the item's first label; the
    // label's trailing constraint below needs this marker.
    auto marker = addReadAloudListMarker(*item, m_context.theme.get(), ListMarkerPlace::BesideTheContent);
    // 20 high, within the phone's 18-high item.
    auto labelHeight = label->heightAnchor().constraintEqualToConstant(20);
    // Below required, so the rule that the label is no taller than the item wins on a phone: an
    // 18-high item gets an 18-high label, while a pad's 64-high item keeps it at 20.
    labelHeight->setPriority(ui::LayoutPriority::defaultHigh);
    // The label spans from the item's leading edge to listMarkerGap (2) short of the "»".
    ui::Constraint::activate({
        preferredItemHeight(*item, sizes.itemHeight),
        label->leadingAnchor().constraintEqualTo(item->leadingAnchor()),
        label->trailingAnchor().constraintEqualTo(marker->leadingAnchor(), -listMarkerGap),
        label->centerYAnchor().constraintEqualTo(item->centerYAnchor()),
        label->heightAnchor().constraintLessThanOrEqualTo(item->heightAnchor()),
        labelHeight,
    });
    return item;
}

// Builds one of two kinds by tag. The pad's swatch item is selectable in place, drawn by
// makePenColorSwatchItem and marked selected when swatch equals selected. The phone's palette item
// shows a 20-point dot of the swatch with a corner "»" and opens the pop-over.
std::shared_ptr<PlayerActionBarItem> ReaderReadAloud::colorItem(
    const std::string& swatch, int tag, const std::string& selected) const
{
    const auto sizes = readAloudBarSizes();
    // The selection ring is the theme's pen-tool selected-icon background, or clear when there is
    // no theme or no such value.
    const ui::Color ring = m_context.theme ? m_context.theme->pen_tool_selected_icon_background().value_or(ui::Color::clear())
                                           : ui::Color::clear();
    if (tag == PlayerItemAudioSyncColorSwatch) {
        auto item = makePenColorSwatchItem(swatch,
            { readAloudPenColorKey, 1.2, sizes.swatchDiameter, sizes.itemHeight }, swatch == selected, ring);
        item->setTag(tag);
        return item;
    }
    auto item = PlayerActionBarItem::create();
    base::Value::Dictionary metaData;
    metaData.set(readAloudPenColorKey, base::Value(swatch));
    item->setMetaData(base::Value(std::move(metaData)));
    item->setTag(tag);
    item->setBackgroundColor(ui::Color::clear());
    // The dot is filled from the swatch's hex text, and its border is drawn clear, so only the
    // fill shows.
    auto dot = HighLightToolView::create();
    dot->iconLabel()->setClipsToBounds(true);
    dot->iconLabel()->setBackgroundColor(chrome::colorFromHex(swatch));
    dot->contentView()->setBackgroundColor(ui::Color::clear());
    dot->borderView()->layer()->setBorderWidth(1.2);
    dot->borderView()->layer()->setBorderColor(ui::Color::clear());
    dot->resetViewForColorPalletWithColorHeight(20.0);
    // Gives each dot an identifier of "penTool_" followed by its swatch text.
    dot->iconLabel()->setAccessibilityIdentifier("penTool_" + swatch);
    dot->setTranslatesAutoresizingMaskIntoConstraints(false);
    item->addSubview(dot);
    addReadAloudListMarker(*item, m_context.theme.get(), ListMarkerPlace::InTheCorner);
    ui::Constraint::activate({
        preferredItemHeight(*item, sizes.itemHeight),
        dot->centerXAnchor().constraintEqualTo(item->centerXAnchor()),
        dot->centerYAnchor().constraintEqualTo(item->centerYAnchor()),
        dot->widthAnchor().constraintEqualToConstant(20),
        dot->heightAnchor().constraintEqualToConstant(20),
    });
    return item;
}

// Does nothing without a reader view. Otherwise it replaces any earlier bar with one laid out in
// this order: play or pause, speed, the colours, then close. Finally it hands the bar to the pen
// road.
void ReaderReadAloud::addPlayerBottomBarForAudioSync()
{
    auto view = readerView();
    if (!view)
        return;
    // Removing first keeps a single bar and a single stored constraint. Repeated calls would
    // otherwise stack bars and leave the pen road pointing at a stale one.
    removeAudioSyncBottomBar();
    const auto sizes = readAloudBarSizes();
    const bool pad = chrome::isPad();
    auto bar = PlayerActionTopBar::create();
    if (m_context.controller)
        bar->setDelegate(m_context.controller->playerActionDelegate());
    if (m_context.theme)
        bar->setBackgroundColor(m_context.theme->pen_tool_toolbar_background());
    bar->setTag(AudioSyncBar);

    bar->addActionBarItem(glyphItem(ICON_MEDIA_PLAY, PlayerItemPlayPause, sizes.playGlyph), sizes.playWidth, 0, true);
    bar->addActionBarItem(speedItem(), sizes.speedWidth, 0, true);
    // The swatch that pairs with the current highlight colour is shown as selected.
    const std::string selected = audioSyncSwatchForHighlight(m_context.audioSyncSelectedColor);
    // A pad shows every swatch of audioSyncColorPairs, each announced as the localized colour word
    // plus its position counted from 1 (the third reads "… 3"). A phone shows one palette item in
    // the selected swatch.
    if (pad) {
        for (size_t i = 0; i < audioSyncColorPairs.size(); ++i) {
            auto item = colorItem(audioSyncColorPairs[i].swatch, PlayerItemAudioSyncColorSwatch, selected);
            item->setAccessibilityTraits(ui::AccessibilityTraits::Button);
            AccessibilityHelper::setAccessibilityForElementID(*item, "PenToolColorButton", "ReaderLectoroAccessibility",
                LocalizationHelper::localizedString("ACCESSIBILITY_COLOR") + " " + std::to_string(i + 1));
            bar->addActionBarItem(item, sizes.colorWidth, 0, true);
        }
    } else {
        bar->addActionBarItem(colorItem(selected, PlayerItemAudioSyncColorPalette, selected), sizes.colorWidth, 0, true);
    }
    bar->addActionBarItem(glyphItem(ICON_CLOSE, PlayerItemMarkupClose, sizes.closeGlyph), sizes.closeWidth, 1, true);

    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(bar);
    // The bar's bottom sits 0.4 above the view's bottom. It is kept in
    // m_readAloudBarTopMarginConstraint and dropped when the bar is removed.
    m_readAloudBarTopMarginConstraint = bar->bottomAnchor().constraintEqualTo(view->bottomAnchor(), -0.4);
    ui::Constraint::activate({
        bar->leadingAnchor().constraintEqualTo(view->leadingAnchor()),
        bar->trailingAnchor().constraintEqualTo(view->trailingAnchor()),
        m_readAloudBarTopMarginConstraint,
        bar->heightAnchor().constraintEqualToConstant(sizes.barHeight),
    });
    // Its items are touched as soon as it shows.
    view->layoutIfNeeded();
    bar->layer()->setBorderColor(ui::Color::black());
    bar->layer()->setBorderWidth(0.4);
    // Masking stays off so the shadow, offset up by 1 with radius 4, can draw above the bar's top
    // edge.
    bar->layer()->setMasksToBounds(false);
    bar->layer()->setShadowOffset({ 0, -1 });
    bar->layer()->setShadowRadius(4.0);
    bar->layer()->setShadowOpacity(0.6);
    view->bringSubviewToFront(bar.get());
    m_bar = bar;
    // The pen road gets the same bar; removeAudioSyncBottomBar clears it again.
    if (m_context.controller)
        m_context.controller->penRoad().setPlayerBottomActionBarViewForAudioSync(bar);
}

void ReaderReadAloud::removeAudioSyncBottomBar()
{
    // The exchange empties m_bar first, so a second call finds nothing and does nothing. The
    // constraint and the pen road's reference are cleared only when a bar existed.
    if (auto bar = std::exchange(m_bar, nullptr)) {
        bar->removeFromSuperview();
        m_readAloudBarTopMarginConstraint.reset();
        if (m_context.controller)
            m_context.controller->penRoad().setPlayerBottomActionBarViewForAudioSync(nullptr);
    }
}

// Shows the pause glyph while the synchroniser plays and the play glyph otherwise, with the
// matching accessibility id. Only the first play item is looked at, and it stops at that item's
// first label. It needs calling again after each play or pause to stay in step.
void ReaderReadAloud::changePlayButtonState()
{
    if (!m_bar)
        return;
    for (const auto& item : m_bar->getTappableItems()) {
        if (item->tag() != PlayerItemPlayPause)
            continue;
        for (const auto& subview : item->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(subview)) {
                const bool playing = isAudioSyncPlaying();
                label->setText(playing ? ICON_MEDIA_PAUSE : ICON_MEDIA_PLAY);
                AccessibilityHelper::setAccessibilityForElementID(*label,
                    playing ? "MediaBPauseButton" : "MediaBPlayButton", "ReaderLectoroAccessibility", "");
                break;
            }
        }
        return;
    }
}

// Returns the speed item's first label. That is the rate label, because speedItem adds it before
// the "»" marker, which is also a label. It returns null when there is no bar, no speed item or no
// label.
std::shared_ptr<ui::Label> ReaderReadAloud::getAudioSyncSpeedRateLabel() const
{
    if (!m_bar)
        return nullptr;
    for (const auto& item : m_bar->getTappableItems()) {
        if (item->tag() != PlayerItemSpeedRate)
            continue;
        for (const auto& subview : item->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(subview))
                return label;
        }
        return nullptr;
    }
    return nullptr;
}

void ReaderReadAloud::didSelectAudioSyncColor(const std::string& swatchColor)
{
    // Only a colour of the bar is a highlight colour; anything else is ignored.
    auto index = audioSyncSwatchIndex(swatchColor);
    if (!index)
        return;
    // The selection, the palette metadata and the highlight all use the table's swatch text at
    // that index.
    const std::string swatch = audioSyncColorPairs[*index].swatch;
    // On a pad the bar moves its own selection ring, which needs a theme. On a phone the pen
    // road's palette selection and the palette item's stored swatch are updated, and the pop-over
    // closes as an outside touch would.
    if (chrome::isPad()) {
        if (m_bar && m_context.theme)
            m_bar->updateSelectedAudioSyncColor(swatch, *m_context.theme);
    } else {
        if (m_context.controller)
            m_context.controller->penRoad().updateAudioSyncColorPalleteSelectionColor(swatch);
        if (m_bar) {
            if (auto item = m_bar->itemWithTag(PlayerItemAudioSyncColorPalette)) {
                base::Value::Dictionary metaData;
                metaData.set(readAloudPenColorKey, base::Value(swatch));
                item->setMetaData(base::Value(std::move(metaData)));
            }
        }
        closeColorPalleteAndClearSelection();
    }
    // What is stored is the pair's highlight colour, not its swatch. The renderer then repaints
    // the frames already highlighted, so the change shows without waiting for the next word.
    m_context.audioSyncSelectedColor = audioSyncColorPairs[*index].highlight;
    if (m_context.renderer)
        m_context.renderer->updateBackgroundForAudioSyncFramesWithColor(m_context.audioSyncSelectedColor);
}

// Offers every read-aloud swatch, with the one matching the current highlight selected, in the
// pop-over's read-aloud layout.
void ReaderReadAloud::actionForAudioSyncColorPalletePicker()
{
    std::vector<std::string> colors;
    for (const auto& pair : audioSyncColorPairs)
        colors.emplace_back(pair.swatch);
    showPalette(colors, audioSyncSwatchForHighlight(m_context.audioSyncSelectedColor), false);
}

// Offers the theme's two teacher-review pen colours as hex text, with an empty text for a colour
// the theme lacks and an empty list without a theme. The pen tool controller's current colour is
// selected, or empty text when there is none.
void ReaderReadAloud::actionForTeacherReviewPenColorPalletePicker()
{
    std::vector<std::string> colors;
    if (m_context.theme) {
        for (const auto& color : { m_context.theme->teacherSettings_pen1_color(), m_context.theme->teacherSettings_pen2_color() })
            colors.push_back(color ? UIColorExpanded::hexStringFromColor(*color) : std::string());
    }
    std::string selected;
    if (m_context.controller) {
        if (const auto& pen = m_context.controller->penRoad().penToolController())
            selected = pen->getPenColor();
    }
    showPalette(colors, selected, true);
}

void ReaderReadAloud::showPalette(const std::vector<std::string>& colors, const std::string& selected, bool teacherReview)
{
    auto view = readerView();
    if (!view)
        return;
    // Any open pop-over is closed first, so at most one is held in m_palette and
    // m_paletteContainer.
    closeColorPallete();
    const auto sizes = readAloudBarSizes();
    const bool pad = chrome::isPad();
    const auto* theme = m_context.theme.get();
    auto palette = LectoroPenToolColorPalleteViewController::create();
    palette->setDelegate(m_delegates);
    palette->setPenColors(colors);
    palette->setSelectedPenColor(selected);
    palette->setColorPickerBackgroundColor(theme ? theme->pen_tool_pen_popup_background() : std::nullopt);
    palette->setSelectionBorderColor(theme ? theme->pen_tool_pen_popup_border() : std::nullopt);
    palette->setContainerBorderColor(theme ? theme->pen_tool_pen_popup_border() : std::nullopt);

    // Sized for the swatches it shows (a phone's rows hold five), whatever the theme's own
    // pen colours number.
    const size_t shown = colors.size();
    const size_t perRow = LectoroPenToolColorPalleteViewController::phoneRowLength;
    PalettePlacement placement;
    placement.bottomOffset = sizes.popoverBottom;
    // A pad's pop-over is 64 high. A phone's is 62 for up to one row of swatches and 112 for more;
    // for example, one swatch past a full row wraps to a second row.
    placement.height = pad ? 64 : (shown <= perRow ? 62 : 112);
    if (teacherReview) {
        // Teacher review holds two swatches, 2 × 58.4 = 116.8 wide on a phone, and starts a fifth
        // of the way across the view.
        placement.width = 2 * sizes.popoverSwatchWidth;
        placement.leading = view->bounds().size.width / 5;
    } else if (pad) {
        placement.width = 5 * 62;
    } else {
        // A phone's width fits one row. For example, 3 swatches give 3 × 58.4 + 8 = 183.2, and
        // anything past a full row is capped at the row length.
        placement.width = double(std::min(shown, perRow)) * sizes.popoverSwatchWidth + 8;
    }
    // The pen's container: a touch outside the pop-over closes it and clears the pen bar.
    std::weak_ptr<int> alive = m_alive;
    auto container = showPaletteInContainer(view, palette->view(), placement, [this, alive] {
        if (!alive.expired())
            closeColorPalleteAndClearSelection();
    });
    // The swatches take their places at once, so they can be touched.
    palette->view()->layoutIfNeeded();
    // Kept so closeColorPallete can take both views off the screen later.
    m_palette = palette;
    m_paletteContainer = container;
}

void ReaderReadAloud::closeColorPalleteAndClearSelection()
{
    // After closing, the pen road handles the single tap on its palette container, which clears
    // the pen bars' and the colour item's selection.
    closeColorPallete();
    if (m_context.controller)
        m_context.controller->penRoad().singleTapOnPentoolPalleteContainer();
}

void ReaderReadAloud::closeColorPallete()
{
    // Exchanging the members first makes a repeat call find nothing. Only a view already loaded is
    // removed, and the container is removed on its own.
    if (auto palette = std::exchange(m_palette, nullptr)) {
        if (auto paletteView = palette->viewIfLoaded())
            paletteView->removeFromSuperview();
    }
    if (auto container = std::exchange(m_paletteContainer, nullptr))
        container->removeFromSuperview();
}

} // namespace lectoro
