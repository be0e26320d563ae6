// The renderer as the reader drives it beyond turning pages: read-aloud marks, teacher review
// mode, and the touches a test or the host simulates (taps, pinches, scrolls, swipes).

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/HighlightActionView.h"
#include "companion/books/BookErrors.h"
#include "companion/books/BookLoader.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/ReflowSpread.h"
#include "companion/renderer/RendererPenCanvas.h"
#include "companion/renderer/RendererSupport.h"
#include "companion/renderer/TextUnits.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TransitionCoordinator.h"
#include <algorithm>
#include <charconv>

namespace companion {

using namespace renderer_detail;

namespace {

// Whether a chapter shows pictures and nothing else: each stands in the text as its one
// object character, and what is left is blank.
bool showsPicturesOnly(const lectoro::EPUBChapterContent& content)
{
    constexpr std::string_view picture = "\xEF\xBF\xBC";
    if (content.pictures.empty())
        return false;
    std::string_view rest = content.text;
    while (!rest.empty()) {
        if (rest.substr(0, picture.size()) == picture)
            rest.remove_prefix(picture.size());
        else if (static_cast<unsigned char>(rest.front()) <= ' ')
            rest.remove_prefix(1);
        else
            return false;
    }
    return true;
}

} // namespace

// --- Read aloud ---

// One word, and one sentence, is spoken at a time, on one page: a mark set on a page takes
// narration's marks off every other page, whichever way they were set (by frame or by word
// id). The reader clears a page's marks only while narration plays, so the page a spread's
// narration has finished (the left one, as the right is read) would otherwise keep its last
// word and sentence marked. A request that clears names one page and leaves the others.
void BookRenderer::clearNarrationMarks(std::optional<int64_t> keptPage)
{
    for (auto& [page, overlay] : m_overlays) {
        if (keptPage && page == *keptPage)
            continue;
        overlay.wordId.clear();
        overlay.wordIdColor.clear();
        overlay.wordFrame.reset();
        overlay.wordFrameColor.clear();
        overlay.sentenceFrames.clear();
        overlay.sentenceColor.clear();
    }
}

void BookRenderer::highlightTextWithFrame(const ui::Rect& frame, int64_t pageNo, const std::string& color)
{
    // A zero frame marks nothing, whatever its colour (the reader clears a word so too).
    const bool clears = frame.isEmpty() || color.empty();
    if (!clears)
        clearNarrationMarks(pageNo);
    if (!isOnScreen(pageNo))
        return;
    auto& overlay = m_overlays[pageNo];
    if (clears) {
        overlay.wordFrame.reset();
        overlay.wordFrameColor.clear();
        return;
    }
    overlay.wordFrame = frame;
    overlay.wordFrameColor = color;
}

void BookRenderer::updateBackgroundForAudioSyncFramesWithColor(const std::string& color)
{
    m_settings.audioSyncFrameColor = color;
    // What narration marks now takes the colour at once, not only from the next word on.
    for (auto& [page, overlay] : m_overlays) {
        for (auto* marked : { &overlay.wordFrameColor, &overlay.sentenceColor, &overlay.wordIdColor }) {
            if (!marked->empty())
                *marked = color;
        }
    }
}

void BookRenderer::highlightSentenceWithWordFrames(const std::optional<std::vector<ui::Rect>>& frames, int64_t pageNo,
    const std::string& color)
{
    const bool marks = frames && !frames->empty() && !color.empty();
    if (marks)
        clearNarrationMarks(pageNo);
    if (!isOnScreen(pageNo))
        return;
    auto& overlay = m_overlays[pageNo];
    overlay.sentenceFrames = marks ? *frames : std::vector<ui::Rect> {};
    overlay.sentenceColor = marks ? color : std::string();
}

void BookRenderer::highlightWordByWordId(const std::string& wordId, const std::string& pageIdentifier,
    const std::string& color)
{
    // Nothing named: narration has ended, and none of its marks stays on any page.
    if (wordId.empty() && pageIdentifier.empty() && color.empty()) {
        clearNarrationMarks(std::nullopt);
        return;
    }
    // Narration names an EPUB chapter by its href, a page by its number.
    auto index = indexForTarget(pageIdentifier);
    const bool marks = !wordId.empty() && !color.empty();
    if (!index) {
        if (marks)
            clearNarrationMarks(std::nullopt);
        return;
    }
    const int64_t page = m_pages[*index].number;
    if (marks)
        clearNarrationMarks(page);
    if (!isOnScreen(page))
        return;
    m_overlays[page].wordId = marks ? wordId : std::string();
    m_overlays[page].wordIdColor = marks ? color : std::string();
    if (!marks)
        return;
    showNarratedWord(*index, wordId);
}

void BookRenderer::showNarratedWord(size_t index, const std::string& wordId)
{
    // The reader follows the voice: a word read on another page of the chapter on screen
    // (the next one, mostly) brings that page, or that spread, on screen. A word the page
    // counts itself ("w<page>-<index>") is on the page shown by its making.
    const PageEntry& entry = m_pages[index];
    if (!entry.chapter || !isReflowable() || m_pages[m_activeStart].number != entry.number)
        return;
    const auto& anchors = entry.chapter->content()->anchors;
    auto anchor = std::find_if(anchors.begin(), anchors.end(), [&](const auto& named) { return named.first == wordId; });
    auto shown = reflowTextOnScreen();
    if (anchor == anchors.end() || !shown || (anchor->second >= shown->first && anchor->second < shown->second))
        return;
    showReflowTarget(index, ReflowTarget { ReflowTarget::Kind::Offset, anchor->second });
}

std::vector<ui::Rect> BookRenderer::rectsForTextOnPage(int64_t pageNo, int64_t start, int64_t end)
{
    // A page book's page sets its text whole; a reflowable chapter is cut into pages, and its
    // words are found by their ids instead (narratedWordRects).
    const PageEntry* entry = entryForNumber(pageNo);
    const PageTextLayout* layout = entry && entry->page ? textLayoutForPage(pageNo) : nullptr;
    if (!layout || end <= start)
        return {};
    return layout->lineRectsForRange(layout->snappedToCharacters(TextRange { start, end }));
}

std::optional<BookRenderer::ShownPageLayout> BookRenderer::shownPageLayout(int64_t pageNumber)
{
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry)
        return std::nullopt;
    ShownPageLayout shown;
    auto reflow = shownReflowPage();
    // A fixed page in a flowing book is its one page at its own size, never a spread's column.
    if (!reflow || reflow->chapter != pageNumber || isFixedChapter(*entry)) {
        // Shared, not copied: a whole chapter's column is as large as the chapter, and the
        // renderer makes a new layout, never changing this one, when the view or settings change.
        shown.layout = sharedTextLayoutForPage(pageNumber);
        if (!shown.layout)
            return std::nullopt;
        return shown;
    }
    // Only the page's stretch of its chapter is set: setting the whole chapter to show one
    // page of it would cost as much as the chapter is long.
    const std::string& text = textOf(*entry);
    const size_t end = std::min(reflow->textEnd, text.size());
    const size_t start = std::min(reflow->textStart, end);
    PageTextStyle style = textStyleOfRange(*entry, start, end, text);
    size_t columns = 1;
    // Two pages side by side: each is set in its own column, as narrow as pagination cut it,
    // a chapter's last page alone in the first. A chapter of one page (a cover) stands where
    // its spine item or its being a picture puts it; only where it is drawn moves, so its
    // pages, offsets and positions stay those of any column.
    if (m_reflow.layout.twoPages) {
        const double width = pageSize(pageNumber).width;
        style.columnWidth = m_reflow.layout.pageSize.width;
        style.columnLefts = reflowSpreadColumnLefts(width, isRightToLeft());
        if (auto second = reflowPageAsCut(reflow->chapter, reflow->index + 1); second && second->textStart < end) {
            style.secondColumnAt = second->textStart - start;
            columns = 2;
        }
        else if (reflow->count == 1)
            style.columnLefts[0] = reflowLonePageLeft(
                width, isRightToLeft(), entry->chapter->pageSpread, showsPicturesOnly(*entry->chapter->content()));
    }
    // The page's stretch lies in the part read so far, whose records there are the chapter's.
    const auto content = entry->chapter ? entry->chapter->contentSoFar() : nullptr;
    const bool floats = content && !content->floats.empty();
    if (floats) {
        if (const ChapterPages* pages = pagesThrough(*entry, reflow->index))
            keepCarriedFloats(style, content->floats, content->pictures, *pages, reflow->index, columns, start, end);
    }
    const ui::Size size = pageSize(pageNumber);
    // The stretch set last is handed out again when nothing it was set from has changed: the
    // chapter, the bytes, the page's size and the reader's layout and alignment (the look
    // textStyleOfRange starts from) and the columns. A chapter with floats (whose carried
    // pictures follow the pages cut) or laid out at its own size is set anew each time.
    const bool keeps = content && !floats && !viewportOf(*entry);
    const auto same = [&](const ShownStretch& kept) {
        return kept.content == content && kept.pageNumber == pageNumber && kept.start == start && kept.end == end
            && kept.secondColumnAt == style.secondColumnAt && kept.columnLefts == style.columnLefts
            && kept.columnWidth == style.columnWidth && kept.pageSize == size && kept.layout == m_reflow.layout
            && kept.alignment == m_settings.textAlignment;
    };
    if (keeps && m_shownStretch && same(*m_shownStretch))
        return m_shownStretch->shown;
    const size_t secondColumnAt = style.secondColumnAt;
    const auto columnLefts = style.columnLefts;
    const double columnWidth = style.columnWidth;
    shown.layout = std::make_shared<const PageTextLayout>(text.substr(start, end - start), size, std::move(style));
    shown.byteStart = start;
    shown.unitStart = static_cast<int64_t>(utf16UnitsBetween(entry->chapter, text, 0, start));
    if (keeps) {
        m_shownStretch = ShownStretch { content, pageNumber, start, end, secondColumnAt, columnLefts, columnWidth, size,
            m_reflow.layout, m_settings.textAlignment, shown };
    }
    return shown;
}

std::vector<ui::Rect> BookRenderer::narratedWordRects(int64_t pageNumber)
{
    auto shown = shownPageLayout(pageNumber);
    return shown ? narratedWordRects(pageNumber, *shown) : std::vector<ui::Rect> {};
}

std::vector<ui::Rect> BookRenderer::narratedWordRects(int64_t pageNumber, const ShownPageLayout& shown) const
{
    auto overlay = m_overlays.find(pageNumber);
    const PageEntry* entry = entryForNumber(pageNumber);
    if (overlay == m_overlays.end() || overlay->second.wordId.empty() || !entry || !shown.layout)
        return {};
    const std::string& wordId = overlay->second.wordId;
    const PageTextLayout& layout = *shown.layout;
    // The element the id names in the chapter (a media overlay's fragment): the word its
    // content begins with, as far as the page shows it.
    if (entry->chapter) {
        const auto& anchors = entry->chapter->content()->anchors;
        auto anchor = std::find_if(anchors.begin(), anchors.end(), [&](const auto& named) { return named.first == wordId; });
        if (anchor != anchors.end()) {
            const std::string& shownText = layout.text();
            if (anchor->second < shown.byteStart || anchor->second >= shown.byteStart + shownText.size())
                return {};
            const size_t begin = anchor->second - shown.byteStart;
            const size_t end = std::min(shownText.find_first_of(" \t\r\n", begin), shownText.size());
            const auto unitBegin = static_cast<int64_t>(base::utf16Length(std::string_view(shownText).substr(0, begin)));
            const auto units = static_cast<int64_t>(base::utf16Length(std::string_view(shownText).substr(begin, end - begin)));
            return layout.lineRectsForRange(TextRange { unitBegin, unitBegin + units });
        }
    }
    // The renderer's own word ids ("w<page>-<index>", getFirstVisibleWordForScreenWithCallBack):
    // the word counted on the page as it shows.
    auto dash = wordId.rfind('-');
    size_t index = 0;
    if (dash == std::string::npos
        || std::from_chars(wordId.data() + dash + 1, wordId.data() + wordId.size(), index).ec != std::errc())
        return {};
    auto range = layout.rangeOfWords(index + 1, index + 1);
    return range ? layout.lineRectsForRange(*range) : std::vector<ui::Rect> {};
}

void BookRenderer::getFirstVisibleWordForScreenWithCallBack(std::function<void(const std::optional<base::Value>&)> callback)
{
    if (!callback)
        return;
    std::optional<base::Value> word;
    if (m_activeCount) {
        const PageEntry& entry = m_pages[m_activeStart];
        const std::string& pageText = textOf(entry);
        size_t from = 0;
        size_t to = pageText.size();
        if (auto shown = reflowTextOnScreen()) {
            from = shown->first;
            to = shown->second;
        }
        size_t begin = pageText.find_first_not_of(" \t\r\n", from);
        if (begin != std::string::npos && begin < to) {
            size_t end = pageText.find_first_of(" \t\r\n", begin);
            base::Value::Dictionary dictionary;
            // The page's own count when no element is named on it ("w<page>-0"), appended
            // piece by piece: "w" + a temporary string made gcc 12 warn of an overlapping copy.
            auto wordId = firstElementIdOnPage(entry, begin, to);
            if (!wordId) {
                wordId = "w";
                *wordId += std::to_string(entry.number);
                *wordId += "-0";
            }
            dictionary.set("wordId", *wordId);
            dictionary.set("text", pageText.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
            word = base::Value(std::move(dictionary));
        }
    }
    std::weak_ptr<const void> owner = weak_from_this();
    base::RunLoop::main().post(owner, [callback = std::move(callback), word] { callback(word); });
}

std::optional<std::string> BookRenderer::firstElementIdOnPage(const PageEntry& entry, size_t from, size_t to) const
{
    if (!entry.chapter)
        return std::nullopt;
    // The first element named on the page; of elements starting at the same place the
    // innermost (listed last), so a word's own id wins over its paragraph's, and narration
    // can begin at the word.
    std::optional<std::pair<size_t, std::string>> first;
    for (const auto& [id, offset] : entry.chapter->content()->anchors) {
        if (offset < from || offset >= to || id.empty())
            continue;
        if (!first || offset <= first->first)
            first = std::pair { offset, id };
    }
    if (!first)
        return std::nullopt;
    return first->second;
}

// --- Teacher review ---

void BookRenderer::enableTeacherReviewModeWithPageArray(const std::vector<std::string>& pages)
{
    m_settings.teacherReviewMode = true;
    m_teacherReviewPages = pages;
    if (!pages.empty())
        navigateToPageNumber(pages.front());
}

void BookRenderer::disableTeacherReviewMode()
{
    m_settings.teacherReviewMode = false;
    m_settings.dragBoxMode = false;
    m_teacherReviewPages.clear();
}

// --- Simulated gestures ---

void BookRenderer::tapPoint(int64_t pageNumber, const ui::Point& point)
{
    if (!isOnScreen(pageNumber))
        return;
    auto protect = shared_from_this();
    // A tap beside an open highlight pop-up only closes it.
    if (m_highlightView && m_highlightView->superview()) {
        m_selection.reset();
        if (auto actionView = std::dynamic_pointer_cast<lectoro::HighlightActionView>(m_highlightView))
            actionView->closeHighlightView();
        else
            m_highlightView->removeFromSuperview();
        return;
    }
    auto delegate = liveDelegate();
    if (!delegate)
        return;
    // Note icons stand in their page's view, which may sit inside the renderer's.
    ui::Point onPage = point;
    if (auto frame = pageFrameInView(pageNumber))
        onPage = { point.x - frame->origin.x, point.y - frame->origin.y };
    if (auto note = noteUnderPoint(pageNumber, onPage)) {
        delegate->didTapOnNoteHighligh(note);
        return;
    }
    if (tapTextBox(pageNumber, point))
        return;
    if (tapChapterLink(point))
        return;
    delegate->didSingleTapOnPage(*this, pageNumber);
}

bool BookRenderer::tapLink(int64_t linkID)
{
    if (!m_pageBook)
        return false;
    auto found = m_pageBook->links.find(std::to_string(linkID));
    if (found == m_pageBook->links.end() || !found->second)
        return false;
    const auto& link = *found->second;
    auto page = integerFrom(link.pageID);
    if (!page || !isOnScreen(*page))
        return false;
    base::Value::Dictionary resource;
    resource.set("linkID", link.linkID);
    resource.set("linkType", static_cast<int64_t>(link.linkType));
    resource.set("pageID", link.pageID);
    resource.set("url", link.url);
    resource.set("type", link.type);
    resource.set("folioNumber", link.folioNumber);
    resource.set("title", link.toolTip);
    auto protect = shared_from_this();
    if (auto delegate = liveDelegate())
        delegate->didTapOnResource(*this, base::Value(std::move(resource)));
    return true;
}

void BookRenderer::pinch(double scale)
{
    if (!m_activeCount || scale <= 0 || scale == 1)
        return;
    auto protect = shared_from_this();
    auto delegate = liveDelegate();
    int64_t page = m_pages[m_activeStart].number;
    if (isReflowable()) {
        if (delegate)
            delegate->didPinchOnPage(*this, scale < 1);
        return;
    }
    double maximum = 4.0;
    if (delegate) {
        if (auto percent = delegate->zoomScalePercentageForBook(m_book); percent && *percent >= 100)
            maximum = *percent / 100;
    }
    const double before = m_zoomScale;
    m_zoomScale = scale > 1 ? std::min(maximum, m_zoomScale * scale) : std::max(1.0, m_zoomScale * scale);
    if (m_zoomScale != before) {
        applyZoomToPagesOnScreen();
        // Pictures held for the smaller page are decoded again for the size they show at
        // now; those held larger stay as they are.
        if (m_zoomScale > before)
            requestPicturesOnScreen();
    }
    if (delegate) {
        if (scale > 1)
            delegate->didZoomInPage(*this, page);
        else
            delegate->didZoomOutPage(*this, page);
    }
}

bool BookRenderer::beginScroll(int64_t pageNumber)
{
    uint64_t generation = m_generation;
    auto delegate = liveDelegate();
    if (!delegate)
        return true;
    delegate->didPageBeginScroll(*this);
    if (interrupted(generation))
        return false;
    delegate->didPageBeginScroll(*this, pageNumber);
    return !interrupted(generation);
}

bool BookRenderer::swipe(RendererSwipe direction)
{
    if (!m_activeCount)
        return false;
    bool forward = direction == RendererSwipe::Next || (direction == RendererSwipe::Left && !isRightToLeft())
        || (direction == RendererSwipe::Right && isRightToLeft());
    if (isReflowable() && turnReflowPage(forward))
        return true;
    size_t target;
    if (forward) {
        target = m_activeStart + m_activeCount;
        if (target >= m_pages.size())
            return false;
    } else {
        if (m_activeStart == 0)
            return false;
        // The reader turned to the spread before: its first page is the one they are on.
        target = spreadAt(m_activeStart - 1).start;
    }
    auto protect = shared_from_this();
    if (!beginScroll(m_pages[m_activeStart].number))
        return true;
    // Going back into a reflowable chapter opens its last page.
    if (isReflowable() && !forward)
        m_reflow.pending = ReflowTarget { ReflowTarget::Kind::Last, 0 };
    showPagesAt(target);
    m_reflow.pending.reset();
    if (m_cleared || !m_activeCount)
        return true;
    if (auto delegate = liveDelegate()) {
        double width = view()->bounds().size.width;
        delegate->didEndScrollingWithContentOffset(*this,
            ui::Point { width * static_cast<double>(m_activeStart), 0 }, m_pages[m_activeStart].number);
    }
    return true;
}

} // namespace companion
