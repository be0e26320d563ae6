// Marking search hits on the pages on screen, stepping the selected hit, and printing.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/BookPrintPage.h"
#include "companion/renderer/ChapterPositions.h"

#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "platform/base/InsideFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace companion {

namespace {

// Byte offset of the first occurrence, ignoring ASCII case.
std::optional<size_t> findIgnoringCase(
    const std::string& haystack, const std::string& needle, size_t from = 0)
{
    // An empty needle would match at every offset, so it is reported as no match instead.
    if (needle.empty())
        return std::nullopt;
    // Both strings are lowercased in full before searching, so a match offset in the lowered copy
    // is used as an offset into the original haystack, and the needle's own length is used as the
    // match length.
    std::string lowerHaystack = base::lowercase(haystack);
    std::string lowerNeedle = base::lowercase(needle);
    size_t found = lowerHaystack.find(lowerNeedle, from);
    if (found == std::string::npos)
        return std::nullopt;
    return found;
}

// The same hit, made anew for another font or list: the same place in the same page.
bool sameHit(const lectoro::TextSearchResult& one, const lectoro::TextSearchResult& other)
{
    // Results are compared by value, not by pointer, so a result rebuilt for the same place still
    // counts as the same hit.
    return one.pageNumber == other.pageNumber && one.textOffset == other.textOffset
        && one.textLength == other.textLength && one.pageIndex() == other.pageIndex();
}

size_t countIgnoringCase(const std::string& haystack, const std::string& needle)
{
    // An empty needle counts zero hits rather than looping without moving forward.
    if (needle.empty())
        return 0;
    std::string lowerHaystack = base::lowercase(haystack);
    std::string lowerNeedle = base::lowercase(needle);
    size_t count = 0;
    // Each search resumes after the end of the previous match, so matches never overlap: "aaaa"
    // searched for "aa" counts 2, not 3.
    for (size_t at = lowerHaystack.find(lowerNeedle); at != std::string::npos;
         at = lowerHaystack.find(lowerNeedle, at + lowerNeedle.size()))
        ++count;
    return count;
}

} // namespace

// --- Search marks ---

void BookRenderer::addSearchMark(int64_t pageNo, SearchMark mark)
{
    // Marks are kept only for pages on screen; a call for any other page is dropped without
    // effect.
    if (!isOnScreen(pageNo))
        return;
    auto& marks = m_overlays[pageNo].searchMarks;
    // An empty word means "clear": every mark on the page goes, and the hit stepping goes too if
    // it was for this page.
    if (mark.word.empty()) {
        marks.clear();
        if (m_searchStepping && m_searchStepping->pageNumber == pageNo)
            m_searchStepping.reset();
        return;
    }
    // Marks accumulate, so each call with a word adds another mark beside the existing ones.
    marks.push_back(std::move(mark));
}

void BookRenderer::highlightText(
    const std::string& word, int64_t pageNo, const std::optional<std::string>& color)
{
    // Same as the paragraph form with no paragraph, so hits are counted over the whole page text.
    highlightText(word, pageNo, color, std::optional<std::string>());
}

void BookRenderer::highlightText(const std::string& word, int64_t pageNo,
    const std::optional<std::string>& color, const std::optional<std::string>& paragraph)
{
    // Reflowable books mark page 0 for "the chapter on screen".
    if (pageNo == 0 && isReflowable() && m_activeCount)
        pageNo = m_pages[m_activeStart].number;
    SearchMark mark;
    mark.word = word;
    mark.color = color;
    mark.paragraph = paragraph;
    // If the page number is unknown, the mark keeps its default hit count and is still handed on
    // to be stored.
    if (const PageEntry* entry = entryForNumber(pageNo)) {
        const std::string& pageText = textOf(*entry);
        std::string scope = pageText;
        // With a paragraph that is found in the page, only that stretch is counted: in "One two.
        // Three two." with paragraph "three two.", found at byte 9, the scope is "Three two." and
        // "two" counts 1, not 2. A paragraph not found leaves the whole page as scope.
        if (paragraph && !paragraph->empty()) {
            if (auto at = findIgnoringCase(pageText, *paragraph))
                scope = pageText.substr(*at, paragraph->size());
        }
        mark.hitCount = countIgnoringCase(scope, word);
    }
    addSearchMark(pageNo, std::move(mark));
}

void BookRenderer::highlightText(const std::string& word, int64_t pageNo,
    const std::optional<std::string>& color, const std::string& selectedWordHighlightColor,
    const std::vector<std::shared_ptr<lectoro::TextSearchResult>>& searchArray,
    std::shared_ptr<lectoro::TextSearchResult> selectedResult)
{
    SearchMark mark;
    mark.word = word;
    mark.color = color;
    mark.selectedWordColor = selectedWordHighlightColor;
    // Here the count comes from the caller's result list, not from the page text.
    mark.hitCount = searchArray.size();
    addSearchMark(pageNo, std::move(mark));
    // addSearchMark above has already cleared the page for an empty word; stepping is only set up
    // for a word on a page that is on screen.
    if (word.empty() || !isOnScreen(pageNo))
        return;
    SearchStepping stepping;
    stepping.pageNumber = pageNo;
    stepping.hits = searchArray;
    // The selected result is found by pointer identity in the list; one not in the list selects
    // the first hit.
    auto selected = std::find(searchArray.begin(), searchArray.end(), selectedResult);
    stepping.selected
        = selected == searchArray.end() ? 0 : static_cast<size_t>(selected - searchArray.begin());
    m_searchStepping = std::move(stepping);
    // The hit is brought on screen when the reader has just picked it or stepped to another;
    // marking the same hit again as its chapter comes back leaves the reader's page alone.
    const bool picked = m_pickedSearchHit && selectedResult && sameHit(*m_pickedSearchHit, *selectedResult);
    if (picked)
        m_pickedSearchHit.reset();
    // With an empty list nothing is chosen, so nothing is shown.
    const auto& chosen
        = m_searchStepping->hits.empty() ? nullptr : m_searchStepping->hits[m_searchStepping->selected];
    // The chosen hit is shown when it was just picked, when no hit has been shown yet, or when it
    // differs from the last one shown.
    if (chosen && (picked || !m_shownSearchHit || !sameHit(*m_shownSearchHit, *chosen)))
        showSelectedSearchHit();
}

void BookRenderer::showSelectedSearchHit()
{
    // Only reflowable books are moved to a hit, and a selection past the end of the list does
    // nothing.
    if (!m_searchStepping || !isReflowable() || m_searchStepping->selected >= m_searchStepping->hits.size())
        return;
    const auto& hit = m_searchStepping->hits[m_searchStepping->selected];
    // The hit is recorded as shown before the checks below, even if one of them stops it from
    // being brought on screen now.
    m_shownSearchHit = hit;
    auto index = indexOfPageNumber(m_searchStepping->pageNumber);
    // The hit must lie on the stepping's page and that page must be known and on screen.
    if (!hit || !index || hit->pageNumber != m_searchStepping->pageNumber
        || !isOnScreen(m_searchStepping->pageNumber))
        return;
    // A chapter coming on screen settles on its first page once its callbacks return: the
    // hit's page is shown after that.
    if (m_pageLoadDepth > 0) {
        // While page-load callbacks are still running, the move is stored as a chapter position
        // computed from the hit's byte offset, to be taken later.
        m_deferredJump = DeferredMove { false, positionOfOffset(*m_pages[*index].chapter, hit->textOffset) };
        return;
    }
    // A hit already inside the visible byte range is left where it is: with (100, 900) on screen,
    // a hit at 450 moves nothing, while one at 900 falls outside the half-open range and moves.
    if (auto shown = reflowTextOnScreen();
        shown && hit->textOffset >= shown->first && hit->textOffset < shown->second)
        return;
    // The column or page is moved by the hit's byte offset in its chapter text.
    showReflowTarget(*index, ReflowTarget { ReflowTarget::Kind::Offset, hit->textOffset });
}

std::optional<std::pair<size_t, size_t>> BookRenderer::selectedSearchHitBytes(int64_t pageNumber) const
{
    // Only EPUB books report a selected hit, and only for the page the stepping belongs to.
    if (!m_epubBook || !m_searchStepping || m_searchStepping->pageNumber != pageNumber
        || m_searchStepping->selected >= m_searchStepping->hits.size())
        return std::nullopt;
    const auto& hit = m_searchStepping->hits[m_searchStepping->selected];
    if (!hit || hit->pageNumber != pageNumber)
        return std::nullopt;
    // A half-open byte range: offset 120 with length 5 gives (120, 125).
    return std::pair { hit->textOffset, hit->textOffset + hit->textLength };
}

std::pair<std::string, std::string> BookRenderer::textAround(
    int64_t pageNumber, size_t from, size_t to, size_t reach) const
{
    const PageEntry* entry = entryForNumber(pageNumber);
    // An unknown page or a zero reach gives two empty strings.
    if (!entry || reach == 0)
        return {};
    const std::string& text = textOf(*entry);
    // Out-of-range bounds are clamped to the text, and from is kept no later than to.
    to = std::min(to, text.size());
    from = std::min(from, to);
    auto isContinuation = [&](size_t at) { return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // Start steps back by reach bytes without going below zero; with from 10 and reach 4 it lands
    // on 6.
    size_t start = from - std::min(from, reach);
    // A UTF-8 continuation byte (10xxxxxx) at the start would cut a character, so start moves
    // forward to the next character boundary, giving up at most reach bytes.
    while (start < from && isContinuation(start))
        ++start;
    // The end is found the same way after to, moving back off continuation bytes, so the trailing
    // context ends on a character boundary.
    size_t end = to + std::min(text.size() - to, reach);
    while (end > to && isContinuation(end))
        --end;
    // The result is the context before and after the span, without the span itself.
    return { text.substr(start, from - start), text.substr(to, end - to) };
}

std::optional<size_t> BookRenderer::selectedSearchHitIndex() const
{
    if (!m_searchStepping || m_searchStepping->hits.empty())
        return std::nullopt;
    return m_searchStepping->selected;
}

bool BookRenderer::isNextSearchResultAvailableForSearchResult(
    std::shared_ptr<lectoro::TextSearchResult> result)
{
    // The reader asks this of the hit it has just picked, or of the one it steps on from.
    m_pickedSearchHit = result;
    if (!m_searchStepping)
        return false;
    auto& hits = m_searchStepping->hits;
    // A result not in the list falls back to the current selection.
    auto found = std::find(hits.begin(), hits.end(), result);
    size_t index
        = found == hits.end() ? m_searchStepping->selected : static_cast<size_t>(found - hits.begin());
    return index + 1 < hits.size();
}

bool BookRenderer::isPreviousSearchResultAvailableForSearchResult(
    std::shared_ptr<lectoro::TextSearchResult> result)
{
    if (!m_searchStepping)
        return false;
    auto& hits = m_searchStepping->hits;
    auto found = std::find(hits.begin(), hits.end(), result);
    size_t index
        = found == hits.end() ? m_searchStepping->selected : static_cast<size_t>(found - hits.begin());
    // The upper bound keeps a stale selection past the end of the list from reporting a previous
    // hit.
    return index > 0 && index < hits.size();
}

void BookRenderer::moveToNextSelectedSearchForSearchResult(std::shared_ptr<lectoro::TextSearchResult> result)
{
    if (!m_searchStepping)
        return;
    auto& hits = m_searchStepping->hits;
    auto found = std::find(hits.begin(), hits.end(), result);
    size_t index
        = found == hits.end() ? m_searchStepping->selected : static_cast<size_t>(found - hits.begin());
    // Stepping starts from the given result's place, not the stored selection, so the caller's hit
    // decides where "next" is.
    if (index + 1 < hits.size()) {
        m_searchStepping->selected = index + 1;
        showSelectedSearchHit();
    }
}

void BookRenderer::moveToPreviousSelectedSearchForSearchResult(
    std::shared_ptr<lectoro::TextSearchResult> result)
{
    if (!m_searchStepping)
        return;
    auto& hits = m_searchStepping->hits;
    auto found = std::find(hits.begin(), hits.end(), result);
    size_t index
        = found == hits.end() ? m_searchStepping->selected : static_cast<size_t>(found - hits.begin());
    // Same rule as the availability check above: no step from the first hit or from an index past
    // the list.
    if (index > 0 && index < hits.size()) {
        m_searchStepping->selected = index - 1;
        showSelectedSearchHit();
    }
}

bool BookRenderer::isNextSearchResultAvailable()
{
    // With no stepping there is never a next hit.
    return m_searchStepping && m_searchStepping->selected + 1 < m_searchStepping->hits.size();
}

void BookRenderer::moveToNextSelectedSearch()
{
    if (!isNextSearchResultAvailable())
        return;
    // The check above guarantees stepping exists and a next hit is in range.
    ++m_searchStepping->selected;
    showSelectedSearchHit();
}

bool BookRenderer::isPreviousSearchResultAvailable()
{
    return m_searchStepping && m_searchStepping->selected > 0;
}

void BookRenderer::moveToPreviousSelectedSearch()
{
    if (!isPreviousSearchResultAvailable())
        return;
    --m_searchStepping->selected;
    showSelectedSearchHit();
}

bool BookRenderer::isLastNextSearchResult()
{
    // No stepping reads as being at the last hit, so both ends report true when there is no list.
    return !m_searchStepping || m_searchStepping->selected + 1 >= m_searchStepping->hits.size();
}

bool BookRenderer::isLastPreviousSearchResult()
{
    return !m_searchStepping || m_searchStepping->selected == 0;
}

// --- Printing ---

void BookRenderer::addPrintPageView(std::shared_ptr<ui::View> printView, int64_t pageNo)
{
    // A print button is placed only on a page that is on screen.
    if (!isOnScreen(pageNo) || !printView)
        return;
    auto& overlay = m_overlays[pageNo];
    // A different button already on the page is taken off its superview before the new one
    // replaces it.
    if (overlay.printView && overlay.printView != printView)
        overlay.printView->removeFromSuperview();
    overlay.printView = printView;
    place(printView, pageNo);
    // After placing, the button is moved to a corner clear of marks and page content.
    placePrintButtonClear(pageNo);
}

std::vector<ui::Rect> BookRenderer::readerMarksOnPageView(int64_t pageNumber) const
{
    std::vector<ui::Rect> marks;
    auto container = pageView(pageNumber);
    auto found = m_overlays.find(pageNumber);
    // An empty list when the page has no view or no overlays.
    if (!container || found == m_overlays.end())
        return marks;
    // Only note icons inside this page's container count; their frames are already in its
    // coordinates.
    for (const auto& icon : found->second.noteIcons) {
        if (icon.view && icon.view->superview() == container)
            marks.push_back(icon.view->frame());
    }
    const ui::Point origin = container->frame().origin;
    for (const auto& box : found->second.textAnnotations) {
        if (!box || box->rect.isEmpty())
            continue;
        // Annotation rects are in page coordinates; after mapping they are shifted by the
        // container's origin to match the icon frames.
        ui::Rect onView = pageRectToView(pageNumber, box->rect);
        onView.origin = { onView.origin.x - origin.x, onView.origin.y - origin.y };
        marks.push_back(onView);
    }
    // The text box counts only while it sits in this page's container.
    if (m_textBoxView && m_textBoxView->superview() == container)
        marks.push_back(m_textBoxView->frame());
    return marks;
}

void BookRenderer::placePrintButtonClear(int64_t pageNumber)
{
    auto found = m_overlays.find(pageNumber);
    auto container = pageView(pageNumber);
    // Nothing to place without overlays, a print button or a page view.
    if (found == m_overlays.end() || !found->second.printView || !container)
        return;
    const PageOverlay& overlay = found->second;
    const ui::Size page = container->bounds().size;
    const ui::Size size = overlay.printView->frame().size;
    // The button keeps its size on a page shown small (a spread), so it takes room from the
    // page: it stands in the top left corner, across from the bookmark, unless the reader's
    // own notes or boxes lie there; then in the first bottom corner that covers neither
    // them nor what the page offers itself (its links and answer fields, the bookmark).
    auto cornersAt = [&](double inset) {
        // Three corners, top-right left out: a 400×600 page, a 40×40 button and inset 8 give
        // (8,8), (8,552) and (352,552).
        return std::array<ui::Rect, 3> { ui::Rect { { inset, inset }, size },
            ui::Rect { { inset, page.height - size.height - inset }, size },
            ui::Rect { { page.width - size.width - inset, page.height - size.height - inset }, size } };
    };
    const auto corners = cornersAt(printButtonInset);
    const std::vector<ui::Rect> marks = readerMarksOnPageView(pageNumber);
    // Taken starts from the reader's marks, then gains the markup and fill-in views inside the
    // container and the bookmark.
    std::vector<ui::Rect> taken = marks;
    for (const auto& views : { &overlay.markupViews, &overlay.fibViews }) {
        for (const auto& view : *views) {
            if (view && view->superview() == container)
                taken.push_back(view->frame());
        }
    }
    if (overlay.bookmarkView)
        taken.push_back(overlay.bookmarkView->frame());
    auto clearOf = [](const ui::Rect& spot, const std::vector<ui::Rect>& rects) {
        return std::none_of(
            rects.begin(), rects.end(), [&](const ui::Rect& rect) { return rect.intersects(spot); });
    };
    // Best a corner with nothing under it: neither the reader's marks, nor what the page
    // offers, nor its words. On a page shown small (a spread on a phone) the button, keeping
    // its size, is taller than the page's top margin and would lie over its first line: it
    // steps closer to its corner, or goes down to a bottom corner, where the margin leaves
    // it room.
    const auto closer = cornersAt(printButtonCloseInset);
    // The order of trial: top-left, top-left closer, then the two bottom corners, then those two
    // closer.
    const std::vector<ui::Rect> spots { corners[0], closer[0], corners[1], corners[2], closer[1], closer[2] };
    // One flag per spot, true where page words lie under it.
    const std::vector<bool> worded = pageWordsUnderEach(pageNumber, spots);
    for (size_t index = 0; index < spots.size(); ++index) {
        // The first spot with no words and nothing taken wins, and the search ends there.
        if (!worded[index] && clearOf(spots[index], taken)) {
            overlay.printView->setFrame(spots[index]);
            return;
        }
    }
    // Words lie under every corner: at least clear of what the reader and the page put there.
    ui::Rect chosen = corners[0];
    // On a page shown small (a spread on a phone) the full inset can bring the button onto
    // what the page offers near its corner; closer in to the corner it may stay clear.
    if (!clearOf(chosen, taken) && clearOf(closer[0], taken))
        chosen = closer[0];
    // If the fallback still covers the reader's marks, the first full-inset corner clear of
    // everything taken is used; if none is clear, the fallback stays.
    if (!clearOf(chosen, marks)) {
        for (const auto& corner : corners) {
            if (clearOf(corner, taken)) {
                chosen = corner;
                break;
            }
        }
    }
    overlay.printView->setFrame(chosen);
}

void BookRenderer::placePrintButtonsClear()
{
    // Only the pages on screen, bounded by the page list in case the active range reaches past it.
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size();
         ++index)
        placePrintButtonClear(m_pages[index].number);
}

void BookRenderer::printPagesWithWatermark(const std::string& watermark, const std::string& textColor,
    const std::vector<int64_t>& pageNumbers,
    std::function<void(std::shared_ptr<lectoro::RendererPrintPage>)> callback)
{
    // Without a callback no work is done.
    if (!callback)
        return;
    std::shared_ptr<BookPrintPage> printPage;
    for (int64_t number : pageNumbers) {
        const PageEntry* entry = entryForNumber(number);
        if (!entry)
            continue;
        // The print page is made only once a known page number is met; with none, the callback
        // gets null.
        if (!printPage) {
            printPage = std::make_shared<BookPrintPage>();
            printPage->watermark = watermark;
            printPage->textColor = textColor;
            printPage->jobName = m_book ? m_book->title : std::string();
        }
        printPage->pageNumbers.push_back(number);
        std::string image;
        if (entry->page && !entry->page->src.empty())
            // The picture where the one path rule finds it; a page whose picture leads out of
            // the book prints its text instead.
            image = base::pathInsideFolder(bookPath(), entry->page->src, base::FolderName::Plain).value_or(std::string());
        else if (entry->chapter)
            image = entry->chapter->absolutePath;
        // A path is pushed even when empty, so the paths stay index-aligned with the page numbers,
        // which printItemsFor relies on.
        printPage->pageImagePaths.push_back(std::move(image));
    }
    if (printPage)
        printPage->items = printItemsFor(*printPage);
    std::weak_ptr<const void> owner = weak_from_this();
    std::shared_ptr<lectoro::RendererPrintPage> handed = printPage;
    // The callback is posted to the main run loop with the renderer as weak owner rather than
    // called directly.
    base::RunLoop::main().post(owner, [callback = std::move(callback), handed] { callback(handed); });
}

std::vector<print::PrintItem> BookRenderer::printItemsFor(const lectoro::RendererPrintPage& printPage)
{
    std::vector<print::PrintItem> items;
    for (size_t index = 0; index < printPage.pageNumbers.size(); ++index) {
        const PageEntry* entry = entryForNumber(printPage.pageNumbers[index]);
        if (!entry)
            continue;
        // A fixed page prints its picture file when it has one the controller can print, otherwise
        // its own text, or nothing.
        if (entry->page) {
            std::string path
                = index < printPage.pageImagePaths.size() ? printPage.pageImagePaths[index] : std::string();
            if (!path.empty() && print::PrintInteractionController::canPrintPath(path))
                items.push_back(print::PrintItem::file(path));
            else if (!entry->page->text.empty())
                items.push_back(print::PrintItem::fromText(entry->page->text));
            continue;
        }
        const std::string& text = textOf(*entry);
        // A paginated chapter prints one text item per page range, skipping empty ranges;
        // otherwise the whole text as one item.
        if (const ChapterPages* pages = pagesOf(*entry)) {
            for (size_t page = 0; page < pages->count(); ++page) {
                auto [start, end] = pages->range(page);
                if (end > start)
                    items.push_back(print::PrintItem::fromText(text.substr(start, end - start)));
            }
        } else if (!text.empty()) {
            items.push_back(print::PrintItem::fromText(text));
        }
    }
    return items;
}

bool BookRenderer::printPages(const lectoro::RendererPrintPage& printPage, const std::string& jobName,
    print::PrintInteractionController::Completion completion)
{
    std::vector<print::PrintItem> items = printItemsFor(printPage);
    // False with nothing to print, and the controller is not touched.
    if (items.empty())
        return false;
    // The controller is shared, so each call replaces its info, items and watermarks.
    auto& controller = print::PrintInteractionController::shared();
    print::PrintInfo info;
    info.jobName = jobName;
    controller.setPrintInfo(std::move(info));
    controller.setPrintingItems(std::move(items));
    controller.setWatermarks(printWatermarksFor(printPage));
    return controller.present(true, std::move(completion));
}

std::vector<print::PrintWatermark> printWatermarksFor(const lectoro::RendererPrintPage& printPage)
{
    // An empty watermark gives no watermark; otherwise exactly one, coloured from the hex text
    // colour.
    if (printPage.watermark.empty())
        return {};
    print::PrintWatermark mark;
    mark.text = printPage.watermark;
    mark.color = colorFromHex(printPage.textColor);
    return { mark };
}

} // namespace companion
