// What the owner asks the renderer to draw on its pages, and the records it makes for them:
// highlights and notes, bookmarks, pen drawings, text boxes, markups and answer fields.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "companion/renderer/RendererPenCanvas.h"
#include "companion/renderer/RendererSupport.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Presentation.h"

#include <algorithm>

namespace companion {

using namespace renderer_detail;

// --- Highlights and notes ---

void BookRenderer::setHighlightView(std::shared_ptr<ui::View> highlightView)
{
    // Only a different view is taken off screen; setting the same view again leaves it where it
    // is.
    if (m_highlightView && m_highlightView != highlightView)
        m_highlightView->removeFromSuperview();
    m_highlightView = std::move(highlightView);
}

// Takes the selection view off screen but keeps the pointer, so a later setHighlightView with the
// same view does not detach it again.
void BookRenderer::removeHighlightView()
{
    if (m_highlightView)
        m_highlightView->removeFromSuperview();
    // Dropping the selection makes getHighlightForSelectedTextWithTextColor answer null until a
    // new selection is made.
    m_selection.reset();
}

// Returns null when no page is active; otherwise builds a yellow sticky-note record on the first
// active page, at the default note place or moved clear of that page's print button.
std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::makeStickyNote() const
{
    if (!m_activeCount)
        return nullptr;
    // With a spread shown, the first active entry is the leftmost page, so a default note always
    // lands there.
    const PageEntry& entry = m_pages[m_activeStart];
    auto record = newRecordOn<lectoro::SDKHighlightVO>(entry);
    // Only an entry that has a chapter takes the current position identifier; other pages are
    // placed by their page identifier alone.
    if (entry.chapter)
        record->positionIdentifier = m_currentCFI;
    record->isStickyNote = true;
    record->noteRect = defaultNoteRect;
    // Clear of the page's print button, in the margin under it.
    if (auto found = m_overlays.find(entry.number); found != m_overlays.end() && found->second.printView) {
        ui::Rect button = found->second.printView->frame();
        // The note keeps the button's x and sits 8 below the button's bottom, unless the default y
        // is lower already. For example, with a default y of 20 and a button at y 10 with height
        // 30, the note goes to y 48.
        record->noteRect.origin = { button.origin.x, std::max(defaultNoteRect.origin.y, button.origin.y + button.size.height + 8) };
    }
    record->backgroundColor = "#FFFF00";
    return record;
}

int64_t BookRenderer::pageNumberOfRecord(const lectoro::SDKUGCVO& record) const
{
    // A record whose page identifier does not read as an integer counts as page 0.
    return integerFrom(record.pageIdentifier).value_or(0);
}

void BookRenderer::placeHighlight(const std::shared_ptr<lectoro::SDKHighlightVO>& record)
{
    // The record's own page identifier chooses the overlay, not the current selection.
    int64_t page = pageNumberOfRecord(*record);
    // Records for pages that are not on screen are not kept; drawHighlights supplies them again
    // when their page is shown.
    if (!isOnScreen(page))
        return;
    // operator[] creates the page's overlay if this is its first record.
    auto& highlights = m_overlays[page].highlights;
    for (auto& existing : highlights) {
        // A record matching one already drawn replaces it in place, so an edited highlight never
        // shows twice and keeps its place in the list.
        if (sameRecord(*existing, *record)) {
            existing = record;
            drawNoteIcons(page);
            return;
        }
    }
    highlights.push_back(record);
    drawNoteIcons(page);
}

void BookRenderer::removeHighlightRecord(const std::shared_ptr<lectoro::SDKHighlightVO>& record)
{
    auto found = m_overlays.find(pageNumberOfRecord(*record));
    if (found == m_overlays.end())
        return;
    auto& highlights = found->second.highlights;
    // Every matching entry is removed, not just the first.
    highlights.erase(std::remove_if(highlights.begin(), highlights.end(),
                         [&](const auto& existing) { return sameRecord(*existing, *record); }),
        highlights.end());
    // The icons are redrawn even when nothing matched, so the page's icons always follow its list.
    drawNoteIcons(found->first);
}

void BookRenderer::reportHighlight(const std::shared_ptr<lectoro::SDKHighlightVO>& record)
{
    // Holds a strong reference while the delegate runs, so the renderer stays alive if the
    // delegate lets go of it during the call.
    auto protect = shared_from_this();
    if (auto delegate = liveDelegate())
        delegate->didHighlighCompleteWithHighlight(record);
}

void BookRenderer::highlight(std::shared_ptr<ui::View>, const std::string& textColor,
    const std::string& backgroundColor, bool isImportant)
{
    // Either an existing highlight that overlaps the selection or a new record built from it, so
    // recolouring a highlighted passage edits that record instead of stacking a second one.
    auto record = getHighlightForSelectedTextWithTextColor(textColor, backgroundColor);
    if (!record)
        return;
    record->textColor = textColor;
    record->backgroundColor = backgroundColor;
    record->isImportant = isImportant;
    record->isSynced = false;
    // A record that was uploaded before is marked updated; a new one keeps the status it was made
    // with.
    if (record->isUploaded())
        record->status = lectoro::UGCStatusUpdated;
    record->modifiedDate = lectoro::currentUGCDateString();
    // The order matters: the record is drawn first, then the selection is cleared, and the
    // delegate is told last, when the page already shows the result.
    placeHighlight(record);
    removeHighlightView();
    reportHighlight(record);
}

std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::getHighlightForSelectedTextWithTextColor(
    const std::string& textColor, const std::string& backgroundColor)
{
    if (!m_selection)
        return nullptr;
    // A selection over a highlight already drawn answers that highlight.
    auto found = m_overlays.find(m_selection->pageNumber);
    if (found != m_overlays.end()) {
        for (const auto& existing : found->second.highlights) {
            // Sticky notes never answer a selection, even when their indices fall inside it.
            if (existing->isStickyNote)
                continue;
            // Both comparisons are strict, so ranges that only touch do not overlap. For example,
            // an existing highlight over 10 to 20 and a selection over 20 to 25 give 10 < 25 but
            // not 20 < 20, so a new highlight is made.
            if (existing->startIndex < m_selection->range.end
                && m_selection->range.start < existing->endIndex)
                return existing;
        }
    }
    return makeHighlightFromSelection(textColor, backgroundColor);
}

void BookRenderer::getHighlightForSelectedTextEpubWithTextColor(
    const std::string& textColor, const std::string& backgroundColor, HighlightCallback callback)
{
    if (!callback)
        return;
    // The record is looked up now, against the current selection; only the reply to the callback
    // is posted to the main run loop.
    auto record = getHighlightForSelectedTextWithTextColor(textColor, backgroundColor);
    std::weak_ptr<const void> owner = weak_from_this();
    // The post is tied to a weak reference to the renderer rather than a strong one, so the queued
    // task does not keep the renderer alive.
    base::RunLoop::main().post(owner, [callback = std::move(callback), record] { callback(record); });
}

void BookRenderer::deleteSelectedHighlight(std::shared_ptr<lectoro::SDKHighlightVO> record)
{
    if (!record)
        return;
    // The record is marked deleted and unsynced before it is reported, so the delegate receives it
    // in its final state.
    record->status = lectoro::UGCStatusDeleted;
    record->isSynced = false;
    removeHighlightRecord(record);
    removeHighlightView();
    reportHighlight(record);
}

std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::getHighlightVOForStickyNoteWithDefaultPosition()
{
    return makeStickyNote();
}

void BookRenderer::getHighlightVOForStickyNoteWithDefaultPositionWithCallBack(HighlightCallback callback)
{
    if (!callback)
        return;
    auto record = makeStickyNote();
    std::weak_ptr<const void> owner = weak_from_this();
    base::RunLoop::main().post(owner, [callback = std::move(callback), record] { callback(record); });
}

std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::getHighlightVOForStickyNoteTouchPoint(
    const ui::Point& point)
{
    // The search runs first over every active page: a note already under the point is returned as
    // it is, and no new record is made.
    if (!m_activeCount)
        return nullptr;
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount; ++index) {
        ui::Point onPage = point;
        // The point is moved into the page's own coordinates; a page without a frame in the view
        // takes the point unchanged.
        if (auto frame = pageFrameInView(m_pages[index].number))
            onPage = { point.x - frame->origin.x, point.y - frame->origin.y };
        if (auto existing = noteUnderPoint(m_pages[index].number, onPage))
            return existing;
    }
    // Elsewhere: a new note there, on the page under the point.
    size_t slot = 0;
    // On a two-page spread, a point in the right half of the view picks the second page. For
    // example, in a view 1000 wide, x 600 gives slot 1.
    if (m_activeCount > 1 && point.x > view()->bounds().size.width / 2)
        slot = 1;
    const PageEntry& entry = m_pages[m_activeStart + slot];
    // The note is built on the first active page and then moved to the chosen page. It keeps the
    // position identifier from makeStickyNote, and its print-button placement is replaced below.
    auto record = makeStickyNote();
    record->pageIdentifier = std::to_string(entry.number);
    record->displayNum = entry.displayNum;
    ui::Point onPage = point;
    if (auto frame = pageFrameInView(entry.number))
        onPage = { point.x - frame->origin.x, point.y - frame->origin.y };
    // The note's corner sits at the touch point in page coordinates, with the default size.
    record->noteRect = ui::Rect { onPage, defaultNoteRect.size };
    return record;
}

void BookRenderer::postNoteWithHighlightVO(std::shared_ptr<lectoro::SDKHighlightVO> record)
{
    if (!record)
        return;
    // The record is drawn and reported with the status the caller gave it; it is not changed here.
    placeHighlight(record);
    reportHighlight(record);
}

void BookRenderer::deleteNoteWithHighlightVO(std::shared_ptr<lectoro::SDKHighlightVO> record)
{
    if (!record)
        return;
    // The record is marked deleted before it leaves the page and before it is reported, so the
    // delegate sees that status.
    record->status = lectoro::UGCStatusDeleted;
    removeHighlightRecord(record);
    reportHighlight(record);
}

void BookRenderer::drawHighlights(
    const std::vector<std::shared_ptr<lectoro::SDKHighlightVO>>& records, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    auto& highlights = m_overlays[pageNo].highlights;
    // The page's whole list is replaced, not merged; null and deleted records are left out.
    highlights.clear();
    for (const auto& record : records) {
        if (record && !record->isDeleted())
            highlights.push_back(record);
    }
    drawNoteIcons(pageNo);
}

void BookRenderer::updateUGC(const std::vector<std::shared_ptr<lectoro::SDKUGCVO>>& records, int64_t pageNo)
{
    // The records are only stored in the page's overlay; nothing is drawn from them here.
    if (isOnScreen(pageNo))
        m_overlays[pageNo].reviewUGC = records;
}

// --- Bookmarks ---

void BookRenderer::addBookmarkView(std::shared_ptr<ui::View> bookmarkView, int64_t pageNo)
{
    if (!isOnScreen(pageNo) || !bookmarkView)
        return;
    auto& overlay = m_overlays[pageNo];
    // A different view replacing the page's icon takes the old one off screen first.
    if (overlay.bookmarkView && overlay.bookmarkView != bookmarkView)
        overlay.bookmarkView->removeFromSuperview();
    overlay.bookmarkView = bookmarkView;
    // The icon stands in the page's top right corner and shows whether the page is marked.
    if (auto icon = std::dynamic_pointer_cast<lectoro::BookMarkView>(bookmarkView)) {
        icon->setPageNumber(pageNo);
        icon->setBookmarkVO(overlay.bookmark);
    }
    // Placing first puts the view on the page; moving it to the corner afterwards overrides the
    // origin that place gave it.
    place(bookmarkView, pageNo);
    placeBookmarkIconInCorner(pageNo);
}

void BookRenderer::placeBookmarkIconInCorner(int64_t pageNumber)
{
    auto found = m_overlays.find(pageNumber);
    auto container = pageView(pageNumber);
    if (found == m_overlays.end() || !found->second.bookmarkView || !container)
        return;
    // Unlike markups, the icon keeps its size when the page is resized (a turn that
    // brings a spread halves the page's width): it moves with the page's right edge.
    auto& icon = found->second.bookmarkView;
    ui::Rect frame = icon->frame();
    // The icon sits 8 from the top and 8 from the right edge. For example, a container 600 wide
    // and an icon 40 wide give x 552. On a page narrower than the icon plus 8, the icon is held at
    // x 0.
    frame.origin = ui::Point { std::max(0.0, container->bounds().size.width - frame.size.width - 8), 8 };
    icon->setFrame(frame);
    if (auto ribbon = std::dynamic_pointer_cast<lectoro::BookMarkView>(icon)) {
        // The plate's frame is converted to the page container's coordinates so it can be checked
        // against the page's words; the plate is hidden when words lie under it.
        const ui::Rect plate = ribbon->convertRectTo(ribbon->plate()->frame(), container.get());
        ribbon->setShowsPlate(!pageWordsUnder(pageNumber, plate));
    }
}

bool BookRenderer::pageWordsUnder(int64_t pageNumber, const ui::Rect& onPageView)
{
    // A one-place call of the batch check below, which always returns one entry per place given.
    return pageWordsUnderEach(pageNumber, { onPageView }).front();
}

std::vector<bool> BookRenderer::pageWordsUnderEach(int64_t pageNumber, const std::vector<ui::Rect>& onPageView)
{
    // Every place starts as having no words under it; that is the answer whenever the page has no
    // container, no entry or an empty size.
    std::vector<bool> under(onPageView.size(), false);
    auto container = pageView(pageNumber);
    const ui::Size view = container ? container->bounds().size : ui::Size {};
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry || view.width <= 0 || view.height <= 0)
        return under;
    const ui::Size page = pageSize(pageNumber);
    // The scales take page-view points to page units. For example, a page 1200 wide shown 600 wide
    // gives a scale of 2, so a place at x 10 becomes x 20.
    const double scaleX = page.width / view.width, scaleY = page.height / view.height;
    std::vector<ui::Rect> onPage;
    for (const ui::Rect& place : onPageView)
        onPage.push_back({ place.minX() * scaleX, place.minY() * scaleY, place.width() * scaleX, place.height() * scaleY });
    // A flowing chapter's page sets its first line at its top margin: a place wholly above it
    // has no words under it, and the page need not be laid out again to say so (that took
    // most of a chapter entry's time on the main thread, the ribbon being placed on every page).
    const auto reflow = shownReflowPage();
    // Only the reflowing chapter page now on screen, which is neither fixed-layout nor given a
    // viewport, gets the above-the-text shortcut.
    const bool flowing = reflow && reflow->chapter == pageNumber && !isFixedChapter(*entry) && !viewportOf(*entry);
    auto aboveTheText = [&](const ui::Rect& place) { return flowing && place.maxY() <= m_reflow.layout.insets.top; };
    // When every place lies above the text, the page layout is never fetched.
    if (std::all_of(onPage.begin(), onPage.end(), aboveTheText))
        return under;
    auto shown = shownPageLayout(pageNumber);
    // Without a shown layout, every place reads as having no words under it.
    if (!shown || !shown->layout)
        return under;
    // The words as the page sets them (a picture among them is no word).
    const auto runs = shown->layout->runs();
    for (size_t index = 0; index < onPage.size(); ++index) {
        const ui::Rect& place = onPage[index];
        // A place counts as having words under it when any run's rectangle meets it, in page
        // units.
        under[index] = !aboveTheText(place)
            && std::any_of(runs.begin(), runs.end(), [&](const auto& run) { return run.rect.intersects(place); });
    }
    return under;
}

void BookRenderer::addBookmark(std::shared_ptr<lectoro::SDKBookmarkVO> bookmark, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    auto& overlay = m_overlays[pageNo];
    // A deleted or null bookmark leaves the page unmarked.
    overlay.bookmark = bookmark && !bookmark->isDeleted() ? bookmark : nullptr;
    if (auto icon = std::dynamic_pointer_cast<lectoro::BookMarkView>(overlay.bookmarkView))
        icon->setBookmarkVO(overlay.bookmark);
}

std::shared_ptr<lectoro::SDKBookmarkVO> BookRenderer::getBookmarkVOForPageNo(int64_t pageNo)
{
    auto found = m_overlays.find(pageNo);
    // The stored bookmark is returned when there is one. Otherwise a fresh record is returned
    // without being stored, so repeated calls give different objects until addBookmark or
    // setBookmarkVO keeps one.
    if (found != m_overlays.end() && found->second.bookmark)
        return found->second.bookmark;
    const PageEntry* entry = entryForNumber(pageNo);
    if (!entry)
        return nullptr;
    auto bookmark = newRecordOn<lectoro::SDKBookmarkVO>(*entry);
    if (entry->chapter)
        bookmark->positionIdentifier = m_currentCFI;
    return bookmark;
}

void BookRenderer::setBookmarkVO(std::shared_ptr<lectoro::SDKBookmarkVO> bookmark)
{
    // The old record is kept so the delegate is told both the old and the new one.
    auto previous = m_bookmarkVO;
    m_bookmarkVO = bookmark;
    if (bookmark) {
        int64_t page = pageNumberOfRecord(*bookmark);
        if (isOnScreen(page)) {
            auto& overlay = m_overlays[page];
            // The overlay is only updated when the bookmark's page is on screen, but the
            // renderer's own record and the delegate call happen for any page.
            overlay.bookmark = bookmark->isDeleted() ? nullptr : bookmark;
            if (auto icon = std::dynamic_pointer_cast<lectoro::BookMarkView>(overlay.bookmarkView))
                icon->setBookmarkVO(overlay.bookmark);
        }
    }
    auto protect = shared_from_this();
    if (auto delegate = liveDelegate())
        delegate->didUpdateBookmarkVOFrom(*this, previous, bookmark);
}

// --- Pen ---

void BookRenderer::setPenDrawingModeEnabled(bool enabled)
{
    // Only the drawing switch changes; the current review setting is passed on as it is.
    setPenDrawingModeEnabled(enabled, m_settings.penReviewModeEnabled);
}

void BookRenderer::setPenDrawingModeEnabled(bool enabled, bool withReviewModeEnable)
{
    m_settings.penDrawingEnabled = enabled;
    m_settings.penReviewModeEnabled = withReviewModeEnable;
    // Fetching the canvas creates it the first time, so enabling or disabling the pen always makes
    // sure the canvas exists.
    getPenDrawingCanvas()->setUserInteractionEnabled(enabled);
}

std::shared_ptr<ui::View> BookRenderer::getPenDrawingCanvas()
{
    // The canvas is created once, sized to the view's bounds at that moment, and added as the
    // view's newest subview.
    if (!m_penCanvas) {
        m_penCanvas = RendererPenCanvas::create(
            std::static_pointer_cast<BookRenderer>(shared_from_this()), view()->bounds());
        m_penCanvas->setAccessibilityIdentifier("rendererPenCanvas");
        // The setting is stored before the canvas is fetched, so a canvas created at this point
        // already has the requested interaction state.
        m_penCanvas->setUserInteractionEnabled(m_settings.penDrawingEnabled);
        view()->addSubview(m_penCanvas);
    }
    return m_penCanvas;
}

void BookRenderer::drawPenDrawings(
    const std::vector<std::shared_ptr<lectoro::SDKPentoolVO>>& drawings, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    auto& list = m_overlays[pageNo].penDrawings;
    // The page's drawings are replaced, not merged; null and deleted drawings are left out.
    list.clear();
    for (const auto& drawing : drawings) {
        if (drawing && !drawing->isDeleted())
            list.push_back(drawing);
    }
}

std::vector<lectoro::PenCanvasPage> BookRenderer::penCanvasPages() const
{
    std::vector<lectoro::PenCanvasPage> pages;
    // Also bounded by the page list's size, so an active range reaching past it stops at the last
    // page.
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size();
         ++index) {
        const PageEntry& entry = m_pages[index];
        auto frame = pageFrameInView(entry.number);
        // Active pages that have no frame in the view are left out of what the canvas gets.
        if (!frame)
            continue;
        lectoro::PenCanvasPage page;
        page.pageNumber = entry.number;
        page.pageIdentifier = std::to_string(entry.number);
        page.displayNum = entry.displayNum;
        // The canvas covers the renderer's view, so view and canvas coordinates agree.
        page.frame = *frame;
        page.pageSize = pageSize(entry.number);
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::shared_ptr<lectoro::SDKPentoolVO>> BookRenderer::penDrawingsOnPage(int64_t pageNumber) const
{
    auto found = m_overlays.find(pageNumber);
    return found == m_overlays.end() ? std::vector<std::shared_ptr<lectoro::SDKPentoolVO>> {}
                                     : found->second.penDrawings;
}

void BookRenderer::showPenDrawing(const std::shared_ptr<lectoro::SDKPentoolVO>& drawing)
{
    // A deleted drawing is ignored here rather than removed; hidePenDrawing is what takes a
    // drawing off its page.
    if (!drawing || drawing->isDeleted())
        return;
    int64_t page = pageNumberOfRecord(*drawing);
    if (!isOnScreen(page))
        return;
    auto& list = m_overlays[page].penDrawings;
    for (auto& existing : list) {
        // A drawing matching one already kept replaces it, so a redrawn stroke set is never listed
        // twice.
        if (sameRecord(*existing, *drawing)) {
            existing = drawing;
            return;
        }
    }
    list.push_back(drawing);
}

void BookRenderer::hidePenDrawing(const std::shared_ptr<lectoro::SDKPentoolVO>& drawing)
{
    if (!drawing)
        return;
    // The drawing's own page identifier chooses the overlay, so the drawing is only looked for on
    // the page it names.
    auto found = m_overlays.find(pageNumberOfRecord(*drawing));
    if (found == m_overlays.end())
        return;
    auto& list = found->second.penDrawings;
    list.erase(std::remove_if(list.begin(), list.end(),
                   [&](const auto& existing) { return sameRecord(*existing, *drawing); }),
        list.end());
}

// --- Text boxes ---

std::shared_ptr<lectoro::SDKTextAnnotationVO> BookRenderer::getTextAnnotationVOWithDefaultPosition()
{
    // Returns null when no page is active; the new box is built on the first active page.
    if (!m_activeCount)
        return nullptr;
    const PageEntry& entry = m_pages[m_activeStart];
    auto record = newRecordOn<lectoro::SDKTextAnnotationVO>(entry);
    // A new box goes below the kept boxes it would cover (one after another: "add text" keeps
    // a box and opens the next), as long as it still fits on the page; typing over a kept
    // box would set two texts on one another.
    ui::Rect rect = defaultTextBoxRect;
    const double pageHeight = pageSize(entry.number).height;
    auto found = m_overlays.find(entry.number);
    // Clear of the page's print button too: it keeps its size on a page shown small, where
    // the default place lies under it. Beside it in the top margin when the page is wide
    // enough, else under it.
    if (auto container = pageView(entry.number);
        container && found != m_overlays.end() && found->second.printView) {
        // The default place is converted to view coordinates and then made relative to the page
        // container, so it can be compared with the button's frame.
        ui::Rect onView = pageRectToView(entry.number, rect);
        onView.origin = { onView.origin.x - container->frame().origin.x,
            onView.origin.y - container->frame().origin.y };
        const ui::Rect button = found->second.printView->frame();
        // The scale is view points per page unit; a zero-sized default rectangle gives 0, which
        // skips the adjustment.
        const double scaleX = rect.size.width > 0 ? onView.size.width / rect.size.width : 0;
        const double scaleY = rect.size.height > 0 ? onView.size.height / rect.size.height : 0;
        if (onView.intersects(button) && scaleX > 0 && scaleY > 0) {
            // For example, with a button whose right edge is at 100, a gap of 8 and a scale of
            // 0.5, the box would start at page x 216.
            const double beside = (button.maxX() + textBoxGap) / scaleX;
            const double below = (button.maxY() + textBoxGap) / scaleY;
            // The box goes beside the button only if it still fits the page's width; otherwise it
            // goes below, and only if it still fits the page's height.
            if (beside + rect.size.width <= pageSize(entry.number).width)
                rect.origin.x = beside;
            else if (below + rect.size.height <= pageHeight)
                rect.origin.y = below;
        }
    }
    // Passes repeat until one moves nothing, because a move below one box can land on a box
    // checked earlier. Each move goes down, since the box it meets ends below its top, so the loop
    // ends. Without an overlay for the page, no pass runs.
    for (bool moved = found != m_overlays.end(); moved;) {
        moved = false;
        for (const auto& kept : found->second.textAnnotations) {
            if (!kept || !kept->rect.intersects(rect))
                continue;
            // For example, a default box at y 40 with height 100, a kept box spanning 50 to 150
            // and a gap of 10 move the new box to y 160.
            const double below = kept->rect.maxY() + textBoxGap;
            // When the box would run off the bottom, this pass stops, and the box stays where it
            // is, over the kept box.
            if (below + rect.size.height > pageHeight)
                break;
            rect.origin.y = below;
            moved = true;
        }
    }
    record->rect = rect;
    record->textColor = "#000000";
    return record;
}

void BookRenderer::addTextAnnotation(std::shared_ptr<lectoro::SDKTextAnnotationVO> record)
{
    // Only one box is edited at a time; a new one is ignored while another is open.
    if (!record || m_editingTextAnnotation)
        return;
    beginTextBoxEditing(record, false);
}

void BookRenderer::drawTextAnnotation(
    const std::vector<std::shared_ptr<lectoro::SDKTextAnnotationVO>>& records, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    auto& list = m_overlays[pageNo].textAnnotations;
    list.clear();
    for (const auto& record : records) {
        if (record && !record->isDeleted())
            list.push_back(record);
    }
    // The page's print button is placed again once the page has its new set of boxes.
    placePrintButtonClear(pageNo);
}

void BookRenderer::deleteTextAnnotation()
{
    // The record is taken before editing ends, because it is acted on only after the editor is
    // closed.
    auto record = m_editingTextAnnotation;
    endTextBoxEditing();
    if (!record)
        return;
    record->status = lectoro::UGCStatusDeleted;
    record->isSynced = false;
    dropTextBoxFromPage(record);
    reportTextBoxFinished(record);
}

void BookRenderer::exitTextAnnotationMode()
{
    auto record = m_editingTextAnnotation;
    // The record and whether it was stored are both read before editing ends, because the rest of
    // the method depends on them.
    const bool wasStored = m_textBoxWasStored;
    endTextBoxEditing();
    if (!record)
        return;
    if (record->text.empty()) {
        // An emptied box goes; a new one that was never typed in leaves nothing behind.
        if (!wasStored)
            return;
        record->status = lectoro::UGCStatusDeleted;
        dropTextBoxFromPage(record);
    } else {
        // A stored box becomes updated and gets a new modified date; a box never stored before is
        // reported as new.
        record->status = wasStored ? lectoro::UGCStatusUpdated : lectoro::UGCStatusNew;
        if (wasStored)
            record->modifiedDate = lectoro::currentUGCDateString();
        keepTextBoxOnPage(record);
    }
    // Every finished box that has not returned early is marked unsynced before it is reported,
    // whether it was kept or dropped.
    record->isSynced = false;
    reportTextBoxFinished(record);
}

void BookRenderer::removeTextAnnotationModeWithoutSave()
{
    // Ends editing without changing the status, the page or the delegate, so any typing is not
    // reported.
    endTextBoxEditing();
}

void BookRenderer::updateTextAnnotationAlignment(int64_t alignment)
{
    // Only 0, 1 and 2 are accepted; any other value leaves the box as it is.
    if (!m_editingTextAnnotation || alignment < 0 || alignment > 2)
        return;
    m_editingTextAnnotation->textAlignment = static_cast<int>(alignment);
    applyTextBoxLook();
}

void BookRenderer::updateTextAnnotationWithBackground(
    const std::string& backgroundColor, const std::string& textColor)
{
    if (!m_editingTextAnnotation)
        return;
    // A colour that is not given keeps the box's own.
    if (!textColor.empty())
        m_editingTextAnnotation->textColor = textColor;
    if (!backgroundColor.empty()) {
        // Any metadata that is not a dictionary is replaced by an empty one, losing its old value,
        // before the colour is set.
        if (!m_editingTextAnnotation->metaData.isDictionary())
            m_editingTextAnnotation->metaData = base::Value::Dictionary {};
        m_editingTextAnnotation->metaData.asDictionary()->set("backgroundColor", backgroundColor);
    }
    applyTextBoxLook();
}

// --- Markups, answers and players ---

void BookRenderer::drawMarkups(const std::vector<std::shared_ptr<lectoro::PXLinkVO>>& links, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    PageOverlay& overlay = m_overlays[pageNo];
    // The views the old markups placed are taken off screen before the lists are rebuilt, so a
    // redraw never leaves stale icons behind.
    for (const auto& old : overlay.markupViews)
        old->removeFromSuperview();
    overlay.markupViews.clear();
    overlay.markups.clear();
    // Each link brings the views its owner made for it; they keep the frames they were given.
    for (const auto& link : links) {
        if (!link)
            continue;
        overlay.markups.push_back(link);
        // Both views are held weakly by the link; any that no longer exist are skipped, and only
        // the living ones are placed and tracked.
        for (const auto& weakView : { link->iconView, link->iconHitAreaLabel }) {
            if (auto placed = weakView.lock()) {
                place(placed, pageNo);
                overlay.markupViews.push_back(placed);
            }
        }
    }
}

void BookRenderer::drawFIBs(const std::vector<std::shared_ptr<ui::View>>& views, int64_t pageNo)
{
    if (!isOnScreen(pageNo))
        return;
    auto& list = m_overlays[pageNo].fibViews;
    // Every old field view is taken off screen before the new list replaces it.
    for (const auto& old : list) {
        if (old)
            old->removeFromSuperview();
    }
    list = views;
    for (const auto& fib : list)
        place(fib, pageNo);
}

void BookRenderer::drawFIB(const std::vector<std::shared_ptr<ui::View>>& views, int64_t pageNumber)
{
    // Forwards unchanged to drawFIBs.
    drawFIBs(views, pageNumber);
}

std::shared_ptr<ui::View> BookRenderer::getFIBViewForLinkId(int64_t linkID)
{
    // Answer fields carry their link id as their tag.
    for (const auto& [page, overlay] : m_overlays) {
        for (const auto& fib : overlay.fibViews) {
            if (fib && fib->tag() == linkID)
                return fib;
        }
    }
    return nullptr;
}

void BookRenderer::addReviewViewOnFib(std::shared_ptr<lectoro::SDKFIBVO> fib)
{
    if (!fib)
        return;
    int64_t page = pageNumberOfRecord(*fib);
    // Each call appends; records for pages not on screen are dropped.
    if (isOnScreen(page))
        m_overlays[page].reviewFIBs.push_back(std::move(fib));
}

void BookRenderer::addMultiLinkController(
    std::shared_ptr<ui::ViewController> controller, std::shared_ptr<ui::View> sourceView, int64_t pageNo)
{
    if (!isOnScreen(pageNo) || !controller)
        return;
    // On a tablet the controller is presented and not stored in the page's overlay.
    if (ui::Environment::current().isPad()) {
        // On a tablet the list is a pop-over at the group's icon, which a tap beside it closes.
        controller->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        // The pop-over's size is taken from the controller view's current frame.
        controller->setPreferredContentSize(controller->view()->frame().size);
        if (auto* popover = controller->popoverPresentationController(); popover && sourceView) {
            popover->setSourceView(sourceView);
            popover->setSourceRect(sourceView->bounds());
        }
        presentViewController(std::move(controller), false);
        return;
    }
    // On a phone the list stands on the page where its owner framed it, beside the group's icon.
    place(controller->view(), pageNo);
    m_overlays[pageNo].multiLinkControllers.push_back({ std::move(controller), std::move(sourceView) });
}

void BookRenderer::addInLineVideo(std::shared_ptr<ui::View> videoView, const ui::Rect& rect, int64_t pageNo)
{
    if (!isOnScreen(pageNo) || !videoView)
        return;
    // The requested rectangle is stored with the view, which is placed on the page at that
    // rectangle.
    m_overlays[pageNo].inlineVideos.push_back({ videoView, rect });
    place(videoView, pageNo, rect);
}

void BookRenderer::addInstructionPopup(
    std::shared_ptr<ui::ViewController> controller, std::shared_ptr<ui::View> sourceView, int64_t pageNo)
{
    if (!isOnScreen(pageNo) || !controller)
        return;
    // Below its markup's icon when the owner gave no place of its own.
    auto popup = controller->view();
    ui::Rect frame = popup->frame();
    // An origin at exactly (0, 0) counts as no place given, so the popup goes just under the
    // source view's frame. For example, a source at y 100 with height 30 puts the popup at y 130.
    if (frame.origin == ui::Point {} && sourceView) {
        ui::Rect source = sourceView->frame();
        frame.origin = ui::Point { source.origin.x, source.origin.y + source.size.height };
    }
    place(popup, pageNo, frame);
    m_overlays[pageNo].instructionPopups.push_back({ std::move(controller), std::move(sourceView) });
}

} // namespace companion
