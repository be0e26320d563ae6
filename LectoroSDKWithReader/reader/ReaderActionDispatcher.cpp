/*
 * Turns taps on the reader's action bars into reader actions. didTapOnPlayerActionBar first closes
 * the teacher-review vertical bar and the speed picker. It then maps the bar's tag to a group and
 * passes the item to that group's dispatcher. Each dispatcher switches on the item's tag and calls
 * ReaderToolbarActions, the renderer held in ReaderContext, or the host's delegate. The shared
 * state is ReaderContext (bars, renderer, current book, modes), and some handlers write to it:
 * readAloudMode, activeMode and isDragBoxModeEnabled. The selection helpers restyle bar items from
 * the theme that themeOf returns for the context.
 */
#include "LectoroSDKWithReader/reader/ReaderActionDispatcher.h"

#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationColors.h"
#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderToolbarActions.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/ChromeMetrics.h"
#include "LectoroSDKWithReader/reader/chrome/PenColorSwatchItem.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace lectoro {

namespace {

// "#RRGGBB", or "" when the theme has no such colour.
std::string hexText(const ThemeValueColor& color)
{
    // An unset theme colour gives "", so callers that need to know whether a colour exists test
    // the optional, not the text.
    if (!color)
        return {};
    // Appended: gcc 12 warns falsely of overlap on `"#" + std::string`.
    std::string text("#");
    return text.append(UIColorExpanded::hexStringFromColor(*color));
}

// Only a PlayerActionTopBar can refresh its selected item; a null bar or a bar of any other type
// is left as it is.
void updateSelectedItem(const std::shared_ptr<PlayerActionBar>& bar, const LXMVThemeVO& theme)
{
    if (auto topBar = std::dynamic_pointer_cast<PlayerActionTopBar>(bar))
        topBar->updatePlayerSelectedItem(theme);
}

// Walks pageList in order, starting after the page whose pageID matches, and returns the first
// page with audio-sync links. The matching page is skipped even if it has links. Example: pages 3,
// 4, 5 with links only on 5, pageID 3 → page 5. Returns null when pageID is not in the list or no
// later page has links.
std::shared_ptr<PXPageVO> nextAudioLinkPage(const PXBookVO& book, int64_t pageID)
{
    const auto& pages = book.pageList;
    auto current = std::find_if(pages.begin(), pages.end(), [&](const auto& page) { return page->pageID == pageID; });
    if (current == pages.end())
        return nullptr;
    for (++current; current != pages.end(); ++current) {
        if (!(*current)->getAudioSyncTypeLinks().empty())
            return *current;
    }
    return nullptr;
}

} // namespace

// Both are held by reference, so the context and the actions must outlive the dispatcher.
ReaderActionDispatcher::ReaderActionDispatcher(ReaderContext& context, ReaderToolbarActions& actions)
    : m_context(context)
    , m_actions(actions)
{
}

const LXMVThemeVO& ReaderActionDispatcher::theme() const
{
    return themeOf(m_context);
}

void ReaderActionDispatcher::notifyEvent(const char* eventName)
{
    // With no analytics handler set, the event is dropped without notice.
    if (m_context.analyticsHandler)
        m_context.analyticsHandler->notifyEvent(std::string(eventName));
}

void ReaderActionDispatcher::didTapOnPlayerActionBar(PlayerActionBar& bar, PlayerActionBarItem& item)
{
    // These two pop-ups close on every tap, even on a bar whose tag maps to no group and returns
    // just below.
    m_actions.removeVerticalBarViewForTeacherReview();
    m_actions.removeSpeedSelectionView();
    auto group = playerActionBarGroupForTag(bar.tag());
    if (!group)
        return;
    // The main, alternate, top and bottom groups share one table of items.
    switch (*group) {
    case MainBarGroup:
    case MainBarGroupAlternate:
    case TopBar:
    case BottomBar:
        dispatchMainBar(item);
        break;
    case PenToolBar:
        dispatchPenToolBar(item);
        break;
    case TextAnnotationBar:
        dispatchTextAnnotationBar(item);
        break;
    case TextAlignmentBar:
        dispatchTextAlignmentBar(item);
        break;
    case TextColorBar:
        dispatchTextColorBar(item);
        break;
    case ReadAloudBar:
        dispatchReadAloudBar(item);
        break;
    case AudioSyncBar:
        dispatchAudioSyncBar(item);
        break;
    case TeacherBar:
        dispatchTeacherBar(item);
        break;
    }
}

// MARK: - Main bars

void ReaderActionDispatcher::dispatchMainBar(PlayerActionBarItem& item)
{
    // The book may be null or of any type; the dynamic casts below then fail and their else
    // branches run.
    const auto& book = m_context.currentBook;
    // Evaluated only for TOC and My Data; it gives null when there is no bottom bar.
    auto selectedBottomItem = [&] {
        auto& bottom = m_context.playerBottomActionBarView;
        return bottom ? bottom->getSelectedItem() : nullptr;
    };
    switch (item.tag()) {
    case PlayerItemTOC:
        m_actions.didTapOnTOCButton(selectedBottomItem());
        break;
    case PlayerItemMyData:
        m_actions.showMyData(selectedBottomItem());
        break;
    case PlayerItemPenTool:
        m_actions.actionForPentool();
        break;
    case PlayerItemStickyNote:
        m_actions.showStickyNote();
        break;
    // A fixed-layout EPUB opens the general thumbnails if isLectoroEpubThumbnailSupported is set,
    // otherwise the fixed-EPUB ones. A reflowable EPUB opens the reflow thumbnails. An EPUB that
    // is neither does nothing. Any other book, or no book, closes the teacher vertical bar and
    // opens the general thumbnails.
    case PlayerItemThumbnail:
        if (auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book)) {
            if (epub->isFixedLayout()) {
                if (epub->isLectoroEpubThumbnailSupported)
                    m_actions.actionForThumbnail();
                else
                    m_actions.actionForFixedEpubThumbnail();
            } else if (epub->isReflowable()) {
                m_actions.actionForReflowThumbnail();
            }
        } else {
            m_actions.removeVerticalBarViewForTeacherReview();
            m_actions.actionForThumbnail();
        }
        break;
    case PlayerItemSearch:
        m_actions.addSearchForText(m_actions.searchTextStr(), false);
        break;
    case PlayerItemMore:
        m_actions.addPlayerVerticalBarForTeacherView();
        break;
    case PlayerItemTeacherReview:
        // The analytics event is sent before the review view opens.
        notifyEvent(LectoroReaderEventConstant::teacherReviewEventName());
        m_actions.removeVerticalBarViewForTeacherReview();
        m_actions.actionForTeacherReview();
        break;
    case PlayerItemSubmitAnnotation:
        m_actions.actionForSubmitAnotation();
        break;
    case PlayerItemReadAloud:
        // Page books and EPUB books open the read-aloud controller and log its event; any other
        // book type, or no book, goes to audio sync instead.
        if (std::dynamic_pointer_cast<PXBookVO>(book) || std::dynamic_pointer_cast<EPUBBookVO>(book)) {
            notifyEvent(LectoroReaderEventConstant::readAloudEventName());
            m_actions.showReadAloudController();
        } else {
            m_actions.didTapOnAudioSyncIcon();
        }
        break;
    case PlayerItemProfile:
        // Optional for the host: a delegate that does not take it does nothing.
        if (m_context.controller) {
            if (auto delegate = m_context.controller->delegate())
                delegate->didTapOnProfilePic(item);
        }
        break;
    case PlayerItemFontSetting:
        m_actions.showReflowableLayoutSettingControllerView(item);
        break;
    case PlayerItemAddText:
        m_actions.actionForTextAnnotation();
        break;
    case PlayerItemProtractor:
        m_actions.didTapOnProtractor();
        break;
    case PlayerItemBackToBookshelf:
        m_actions.didTapOnBackButton();
        break;
    case PlayerItemClearAllFIBs:
        m_actions.didTapOnClearAllFIBs();
        break;
    case PlayerItemPrint:
        m_actions.didTapOnPrintPageWithWatermark();
        break;
    case PlayerItemFurthestPage:
        m_actions.actionForFurtherPage();
        break;
    default:
        break;
    }
    // The back item shows as selected while the reader closes.
    if (item.tag() == PlayerItemBackToBookshelf) {
        auto subviews = item.subviews();
        for (const auto& subview : subviews) {
            if (std::dynamic_pointer_cast<ui::Label>(subview))
                makeSelectionBorderForPlayerActionBarItem(*subview);
        }
    }
}

// MARK: - Pen-tool bar

void ReaderActionDispatcher::dispatchPenToolBar(PlayerActionBarItem& item)
{
    // The pen button status and the top pen bar's selection are refreshed before any item acts,
    // including tags that match no case.
    m_actions.updatePentoolButtonStatus();
    updateSelectedItem(m_context.penToolActionBarView, theme());
    switch (item.tag()) {
    case PlayerItemPenColor:
        if (chrome::isPad()) {
            // The tablet bar shows its swatches itself: the draw item only deselects.
            item.setSelected(false);
            updateSelectedItem(m_context.penToolActionBarView, theme());
        } else {
            m_actions.actionForPentoolDrawingMode();
        }
        break;
    case PlayerItemPenThickness:
        // Thickness and delete-selection reset the pen mode to 0 before acting; eraser and undo
        // leave it as it is.
        m_actions.setPenMode(0);
        m_actions.actionForPenToolThicknessSelected();
        break;
    case PlayerItemPenEraser:
        m_actions.actionForPentoolErase();
        break;
    case PlayerItemPenDeleteSelection:
        m_actions.setPenMode(0);
        m_actions.actionForPentoolDeleteSelection();
        break;
    case PlayerItemPenUndo:
        m_actions.actionForPentoolUndoDrawing();
        break;
    case PlayerItemPenClose:
        m_actions.actionForPentool();
        break;
    case PlayerItemPenColorSwatch:
        // swatchColor gives an optional; a swatch with no colour does nothing.
        if (auto color = swatchColor(item))
            m_actions.didSelectPenColor(*color);
        break;
    default:
        break;
    }
}

// MARK: - Text-annotation bars

void ReaderActionDispatcher::dispatchTextAnnotationBar(PlayerActionBarItem& item)
{
    // The renderer may be null; the annotation views are still removed, so the chrome closes
    // either way.
    const auto& renderer = m_context.renderer;
    switch (item.tag()) {
    case PlayerItemTextCancel:
        // Cancel leaves the mode through removeTextAnnotationModeWithoutSave, while Done and Exit
        // call exitTextAnnotationMode. Done then goes back to actionForTextAnnotation and closes
        // both pop-ups; Exit removes the whole annotation view.
        if (renderer)
            renderer->removeTextAnnotationModeWithoutSave();
        m_actions.removeTextAnnotationView();
        break;
    case PlayerItemTextAlignment:
        // Opening alignment closes the colour pop-up, and colour closes alignment, so at most one
        // is open.
        m_actions.addTextAnnotationAlignmentView();
        m_actions.removeTextAnnotationColorView();
        break;
    case PlayerItemTextColor:
        m_actions.addTextAnnotationTextColorView();
        m_actions.removeTextAnnotationAlignmentView();
        break;
    case PlayerItemTextDone:
        if (renderer)
            renderer->exitTextAnnotationMode();
        m_actions.actionForTextAnnotation();
        m_actions.removeTextAnnotationColorView();
        m_actions.removeTextAnnotationAlignmentView();
        break;
    case PlayerItemTextExit:
        if (renderer)
            renderer->exitTextAnnotationMode();
        m_actions.removeTextAnnotationView();
        break;
    case PlayerItemTextDelete:
        m_actions.actionForDeleteTextAnnotation();
        break;
    case PlayerItemTextKeyboard:
        m_actions.actionForTextAnnotationKeyBoard();
        break;
    default:
        break;
    }
}

void ReaderActionDispatcher::dispatchTextAlignmentBar(PlayerActionBarItem& item)
{
    const int tag = item.tag();
    // Tags 1–3 map to renderer alignments 0–2 (tag 2 → 1). Any other tag returns early and leaves
    // the pop-up open.
    if (tag < 1 || tag > 3)
        return;
    if (m_context.renderer)
        m_context.renderer->updateTextAnnotationAlignment(tag - 1);
    m_actions.removeTextAnnotationAlignmentView();
}

void ReaderActionDispatcher::dispatchTextColorBar(PlayerActionBarItem& item)
{
    const int tag = item.tag();
    // Colour tags index the theme's pairs from 1 to textAnnotationColorPairCount; a tag outside
    // that range returns early and leaves the pop-up open.
    if (tag < 1 || tag > textboxes::textAnnotationColorPairCount)
        return;
    const auto choice = textboxes::textAnnotationColorPair(theme(), tag);
    // Either side can be "" when the theme lacks it. The renderer gets both strings as they are,
    // once at least one colour exists.
    const std::string background = hexText(choice.background);
    const std::string text = hexText(choice.text);
    // A theme without the pair gives the box no colour rather than an empty one.
    if (m_context.renderer && (choice.background || choice.text))
        m_context.renderer->updateTextAnnotationWithBackground(background, text);
    // Every colour is marked on the pop-up while it is still open, then the pop-up closes.
    m_actions.setTextAnnotationSelectedColor(background);
    m_actions.removeTextAnnotationColorView();
}

// MARK: - Read-aloud and audio-sync bars

void ReaderActionDispatcher::stepReadAloudPage(bool forward)
{
    // Forward searches from the last active page and backward from the first. Page IDs are
    // strings, read with base::integerValue and compared back through std::to_string. With no page
    // book or no active pages, no navigation happens.
    const auto activePages = m_actions.getActivePageIDs();
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    if (book && !activePages.empty()) {
        std::shared_ptr<PXPageVO> page = forward
            ? nextAudioLinkPage(*book, base::integerValue(activePages.back()))
            : book->getPrevAudioLinkPagefromCurrentPageNumber(base::integerValue(activePages.front()));
        if (page) {
            const std::string target = std::to_string(page->pageID);
            // A target already among the active pages (say "5" while ["4","5"] are showing) causes
            // no navigation.
            const bool visible = std::find(activePages.begin(), activePages.end(), target) != activePages.end();
            if (!visible && m_context.renderer)
                m_context.renderer->navigateToPageNumber(target);
        }
    }
    // Runs in every case, so the next and previous buttons follow the pages now on screen.
    m_actions.enableNextPrevButtonForReadAloud();
}

void ReaderActionDispatcher::dispatchReadAloudBar(PlayerActionBarItem& item)
{
    switch (item.tag()) {
    case PlayerItemPlayPause:
        m_actions.playPauseAudioSyncIfAny();
        break;
    case PlayerItemReadAloudPreviousPage:
        stepReadAloudPage(false);
        break;
    case PlayerItemReadAloudNextPage:
        stepReadAloudPage(true);
        break;
    case PlayerItemMarkupClose:
        // Read aloud is switched off before the audio stops. Unlike the audio-sync close, this one
        // does not bring the main bars back on screen.
        m_context.readAloudMode = ReadAloudModeOff;
        m_actions.stopAudioSyncIfAny();
        m_actions.removeReadAloudTopBar();
        m_context.activeMode = ReaderActiveModeNone;
        break;
    default:
        break;
    }
}

void ReaderActionDispatcher::dispatchAudioSyncBar(PlayerActionBarItem& item)
{
    switch (item.tag()) {
    case PlayerItemPlayPause:
        m_actions.playPauseAudioSyncIfAny();
        break;
    case PlayerItemMarkupClose:
        // Closing audio sync resets both modes and slides the top and bottom bars back with
        // animation.
        m_actions.closeAudioSync();
        m_context.activeMode = ReaderActiveModeNone;
        m_context.readAloudMode = ReadAloudModeOff;
        m_actions.moveTopAndBottomOnScreen(true);
        break;
    case PlayerItemSpeedRate:
        m_actions.addSpeedSelectionView();
        break;
    case PlayerItemAudioSyncColorSwatch:
        if (auto color = swatchColor(item))
            m_actions.didSelectAudioSyncColor(*color);
        break;
    case PlayerItemAudioSyncColorPalette:
        m_actions.selectAudioSyncColorPalleteSelectionButton(true);
        m_actions.actionForAudioSyncColorPalletePicker();
        break;
    default:
        break;
    }
}

// MARK: - Teacher bars

void ReaderActionDispatcher::dispatchTeacherBar(PlayerActionBarItem& item)
{
    const auto& renderer = m_context.renderer;
    // Any text editing in the loaded renderer view ends before a teacher tool acts.
    if (renderer && renderer->isViewLoaded())
        renderer->view()->endEditing(true);
    m_actions.updatePentoolButtonStatus();
    // Both pen bars refresh their selection, since the teacher tools can sit on either one.
    updateSelectedItem(m_context.penToolActionBarView, theme());
    updateSelectedItem(m_context.penToolActionBottomBarView, theme());
    // Any item other than drag box turns drag-box mode off in the context and the renderer. The
    // drag-box item leaves the flag for didSelectDragBoxForTeacherReview.
    if (item.tag() != PlayerItemDragBox && m_context.isDragBoxModeEnabled) {
        m_context.isDragBoxModeEnabled = false;
        if (renderer)
            renderer->setTeacherReviewDragBoxModeEnabled(false);
    }

    switch (item.tag()) {
    case PlayerItemTeacherPenColor:
        m_actions.actionForTeacherReviewPenColorPalletePicker();
        break;
    case PlayerItemTeacherEraser:
        m_actions.didSelectEraserForTeacherReview();
        break;
    case PlayerItemTeacherDelete:
        // Delete needs the network. When offline, a localized alert is shown from the controller
        // and the top pen bar's selection is cleared, so delete does not stay highlighted.
        if (LectoroNetworkManager::getInstance().isInternetAvailable()) {
            m_actions.removeVerticalBarViewForTeacherReview();
            m_actions.didSelectDeleteForTeacherReview();
        } else {
            if (m_context.controller) {
                // shared_from_this requires the controller to be owned by a shared_ptr; it is cast
                // to presenter type for the alert.
                auto presenter = std::static_pointer_cast<ui::ViewController>(m_context.controller->shared_from_this());
                AlertView::sharedManager().presentAlertWithTitle({},
                    LocalizationHelper::localizedStringWithKey("INTERNET_UNAVAILABLE_MESSAGE"),
                    std::vector<std::string> { LocalizationHelper::localizedStringWithKey("OK") }, presenter, {});
            }
            if (auto& top = m_context.penToolActionBarView)
                top->resetPlayerActionBarSelection();
        }
        break;
    case PlayerItemStudentName:
        m_actions.saveTeacherReviewedDataWhenUseTapOnStudentname();
        break;
    case PlayerItemTeacherUndo:
        m_actions.actionForPentoolUndoDrawing();
        break;
    case PlayerItemTeacherThumbnail:
        m_actions.actionForThumbnail();
        break;
    case PlayerItemTeacherMore:
        m_actions.addPlayerVerticalBarForTeacherView();
        break;
    case PlayerItemNextPage:
    case PlayerItemPreviousPage:
        // Both page buttons pass their own tag, which tells didClickOnPageButton the direction.
        m_actions.didClickOnPageButton(item.tag());
        break;
    case PlayerItemDone:
        m_actions.removeVerticalBarViewForTeacherReview();
        m_actions.didSelectDoneForTeacherReview();
        break;
    case PlayerItemBackToStudentList:
        m_actions.backToStudentList();
        break;
    case PlayerItemPenColorSwatch:
        if (auto color = swatchColor(item)) {
            // On a tablet the swatch marks the top pen bar, on a phone the bottom one; the review
            // pen colour is set in both cases.
            auto& colorBar = chrome::isPad() ? m_context.penToolActionBarView : m_context.penToolActionBottomBarView;
            if (auto topBar = std::dynamic_pointer_cast<PlayerActionTopBar>(colorBar))
                topBar->updateSelectedPenColor(*color, theme());
            m_actions.didSelectPenColorForTeacherReview(*color);
        }
        break;
    case PlayerItemDragBox:
        m_actions.didSelectDragBoxForTeacherReview();
        break;
    case PlayerItemGenerateReport:
        m_actions.didTapOnGenerateReportButton();
        break;
    case PlayerItemNextStudent:
        m_actions.jumpToNextStudent();
        break;
    case PlayerItemPreviousStudent:
        m_actions.jumpToPreviousStudent();
        break;
    default:
        break;
    }
}

// MARK: - Selection

void ReaderActionDispatcher::willResetPlayerActionBar(PlayerActionBar& bar)
{
    // Only pen-tool and teacher bars are restyled. Items with no subviews keep their background,
    // and label subviews take the icon colour.
    if (bar.tag() != PenToolBar && bar.tag() != TeacherBar)
        return;
    const auto& background = theme().pen_tool_toolbar_background();
    const auto& iconColor = theme().pen_tool_toolbar_icons_color();
    for (const auto& item : bar.getTappableItems()) {
        if (!item->subviews().empty())
            item->setBackgroundColor(background);
        for (const auto& subview : item->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(subview))
                chrome::applyTextColor(*label, iconColor);
        }
    }
}

void ReaderActionDispatcher::resetAllPlayerActionBar()
{
    // Covers the four bars held in the context and skips those that are null.
    for (const auto* bar : { &m_context.playerTopActionBarView, &m_context.playerBottomActionBarView,
             &m_context.penToolActionBarView, &m_context.penToolActionBottomBarView }) {
        if (*bar)
            (*bar)->resetPlayerActionBarSelection();
    }
}

void ReaderActionDispatcher::makeSelectionBorderForPlayerActionBarItem(ui::View& view)
{
    // Views that are not labels are left untouched.
    auto* label = dynamic_cast<ui::Label*>(&view);
    if (!label)
        return;
    chrome::applyTextColor(*label, theme().side_bottom_selected_icon_color());
    label->setBackgroundColor(theme().side_bottom_selected_icon_bg());
    label->setClipsToBounds(true);
    // Half the height gives fully rounded ends: a 40-point label gets a radius of 20.
    label->layer()->setCornerRadius(label->frame().height() / 2);
}

} // namespace lectoro
