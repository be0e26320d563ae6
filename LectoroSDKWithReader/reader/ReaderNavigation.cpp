/*
 * Translates between a page book's page IDs and printed display numbers, lists pages in book
 * order, moves the renderer and slider to a page, and keeps the back and forward history of
 * visited pages. Apart from the slider map and the info label, all state lives in the shared
 * ReaderContext: the book, renderer, controller, history array, current history index,
 * isPageNavigateByScroll and jumpPagesShown. Jumps record their target or move the index
 * themselves and clear isPageNavigateByScroll. The renderer's later page reports, fed to
 * setpagesIntoHistoryArray, are then absorbed until every page on screen has reported, and after
 * that each report counts as a scroll step. Delayed work is posted to the main run loop, bound to
 * the controller's lifetime token and holding only a weak controller pointer.
 */
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "platform/base/Json.h"
#include "platform/base/Strings.h"

namespace lectoro {

namespace {

// Delay passed to postDelayed by addTwoPages, so the spread's first page is read from the renderer
// after it, not when the report arrived.
constexpr double spreadRecordingDelay = 0.5;
// Delay passed to postDelayed before navigateToPageNumber parses and applies a stored EPUB
// position.
constexpr double positionRestoreDelay = 0.1;

// Null when there is no book or the book is not a PXBookVO; most methods use this to choose
// between the page-book branch and the EPUB branch.
std::shared_ptr<PXBookVO> pageBookOf(const ReaderContext& context)
{
    return std::dynamic_pointer_cast<PXBookVO>(context.currentBook);
}

std::shared_ptr<EPUBBookVO> epubOf(const ReaderContext& context)
{
    return std::dynamic_pointer_cast<EPUBBookVO>(context.currentBook);
}

// False without an EPUB, so page books and reflowable EPUBs share the non-fixed-layout paths.
bool isFixedLayoutEPUB(const ReaderContext& context)
{
    auto epub = epubOf(context);
    return epub && epub->isFixedLayout();
}

// "A number": non-zero when read, or exactly "0".
std::optional<int64_t> numberIn(const std::string& text)
{
    // A 0 result is trusted only for the literal text "0", so text that integerValue reads as 0,
    // such as "00", gives no number.
    int64_t value = base::integerValue(text);
    if (value != 0 || text == "0")
        return value;
    return std::nullopt;
}

// For example "ch1.xhtml#p3" gives "ch1.xhtml", text without '#' comes back whole, and "#x" gives
// "".
std::string beforeFragment(const std::string& text)
{
    auto hash = text.find('#');
    return hash == std::string::npos ? text : text.substr(0, hash);
}

// Walks a page book's pages in book order (chapters in order, their pages in order), as
// the thumbnail data lists them, without building that data. Stops when `visit` answers
// false.
template <typename Visit> void forEachPageInBookOrder(const PXBookVO& book, Visit visit)
{
    // Null chapters are skipped, and a page ID with no page behind it is passed over without
    // calling visit.
    for (const auto& chapter : book.chapters) {
        if (!chapter)
            continue;
        for (int64_t pageID : chapter->pageIDs) {
            auto page = book.pageForPagenumber(pageID);
            if (page && !visit(*chapter, *page))
                return;
        }
    }
}

} // namespace

// Only a reference is kept, so the context must outlive this object.
ReaderNavigation::ReaderNavigation(ReaderContext& context)
    : m_context(context)
{
}

// An empty weak pointer when no controller is set; posted tasks receive this as their lifetime
// token.
std::weak_ptr<const void> ReaderNavigation::lifetime() const
{
    return m_context.controller ? m_context.controller->lifetimeToken() : std::weak_ptr<const void>();
}

// MARK: - Page numbers

std::string ReaderNavigation::getDisplayNumber(const base::Value& value)
{
    // A string value comes back as it is; any other value, for example a number, gives its
    // description().
    if (auto text = value.asString())
        return *text;
    return value.description();
}

std::vector<std::string> ReaderNavigation::getFolioPagesForIphoneSlider()
{
    std::vector<std::string> folios;
    auto book = pageBookOf(m_context);
    if (!book)
        return folios;
    // A display number that repeats keeps the title of the last chapter holding it, while folios
    // lists it every time.
    std::map<std::string, std::string> chapterOfFolio;
    forEachPageInBookOrder(*book, [&](const PXChapterVO& chapter, const PXPageVO& page) {
        folios.push_back(page.displayNum);
        chapterOfFolio[page.displayNum] = chapter.title;
        return true;
    });
    // Replaced only for page books; for other books the early return leaves the previous map in
    // place.
    m_pageDataForSlider = std::move(chapterOfFolio);
    return folios;
}

std::vector<std::string> ReaderNavigation::getTotalPagesArray() const
{
    std::vector<std::string> pages;
    if (auto book = pageBookOf(m_context)) {
        forEachPageInBookOrder(*book, [&](const PXChapterVO&, const PXPageVO& page) {
            pages.push_back(std::to_string(page.pageID));
            return true;
        });
    } else if (auto epub = epubOf(m_context)) {
        // A meta.layout of 1 lists chapter hrefs and 0 lists page-list hrefs; any other value
        // leaves the list empty.
        if (epub->meta.layout == 1) {
            for (const auto& chapter : epub->chapters) {
                if (chapter)
                    pages.push_back(chapter->href);
            }
        } else if (epub->meta.layout == 0) {
            for (const auto& entry : epub->tocPageList)
                pages.push_back(entry.href);
        }
    }
    return pages;
}

std::string ReaderNavigation::getTotalNoOfFolioPages() const
{
    auto book = pageBookOf(m_context);
    if (!book)
        return {};
    // The search walks backwards over chapters and their page IDs, skipping null chapters and
    // missing pages, so the first page found is the last one in book order.
    for (auto chapter = book->chapters.rbegin(); chapter != book->chapters.rend(); ++chapter) {
        if (!*chapter)
            continue;
        for (auto pageID = (*chapter)->pageIDs.rbegin(); pageID != (*chapter)->pageIDs.rend(); ++pageID) {
            if (auto page = book->pageForPagenumber(*pageID))
                return page->displayNum;
        }
    }
    return {};
}

// The match is on the page's pageNum field, and the first matching entry wins.
std::shared_ptr<PXPageVO> ReaderNavigation::getPageByPageID(
    const std::vector<std::shared_ptr<PXPageVO>>& pages, int32_t pageNum)
{
    for (const auto& page : pages) {
        if (page && page->pageNum == pageNum)
            return page;
    }
    return nullptr;
}

std::shared_ptr<PXPageVO> ReaderNavigation::getPageByDisplayNum(
    const std::vector<std::shared_ptr<PXPageVO>>& pages, const std::string& displayNum)
{
    for (const auto& page : pages) {
        if (page && page->displayNum == displayNum)
            return page;
    }
    return nullptr;
}

// Without a page book the input is echoed back; with one, the text is read by intValue and looked
// up through getPageByPageID.
std::optional<std::string> ReaderNavigation::getDisplayNumberForPageID(const std::string& pageID) const
{
    auto book = pageBookOf(m_context);
    if (!book)
        return pageID;
    if (auto page = getPageByPageID(book->pageList, base::intValue(pageID)))
        return page->displayNum;
    return std::nullopt;
}

int64_t ReaderNavigation::getPageIDForDisplayNumber(const std::string& displayNumber) const
{
    auto book = pageBookOf(m_context);
    if (!book)
        return 0;
    if (auto page = getPageByDisplayNum(book->pageList, displayNumber))
        return page->pageID;
    // No such folio: the book's first page, in book order (never whichever page a hash
    // table happens to list first).
    for (const auto& page : book->pageList) {
        if (page)
            return page->pageID;
    }
    return 0;
}

std::optional<std::string> ReaderNavigation::activePagesInfoText() const
{
    if (!pageBookOf(m_context) || !m_context.renderer)
        return std::nullopt;
    std::string pages;
    bool first = true;
    // Display numbers of the pages on screen joined by "-": pages "12" and "13" of a book whose
    // last folio is "240" give "Page 12-13 of 240".
    for (const auto& page : m_context.renderer->getActivePages()) {
        pages = first ? page.displayNum : pages + "-" + page.displayNum;
        first = false;
    }
    return "Page " + pages + " of " + getTotalNoOfFolioPages();
}

// When no text is available the previous label is kept, not cleared.
void ReaderNavigation::updateActivePagesInfoLabel()
{
    if (auto text = activePagesInfoText())
        m_activePagesInfo = *text;
}

// MARK: - Going to a page

std::string ReaderNavigation::getPageNumberForDisplayNumber(const std::string& displayNumber) const
{
    // Returns the page ID, as text, of the first page in book order whose display number matches;
    // otherwise the input unchanged, so a page ID or an EPUB href passes through to
    // isNavigatedPageValid as it is.
    auto book = pageBookOf(m_context);
    if (!book)
        return displayNumber;
    std::optional<std::string> found;
    forEachPageInBookOrder(*book, [&](const PXChapterVO&, const PXPageVO& page) {
        if (page.displayNum != displayNumber)
            return true;
        found = std::to_string(page.pageID);
        return false;
    });
    return found.value_or(displayNumber);
}

// For a page book the text must equal a page's ID in decimal. For an EPUB, the fragment is dropped
// and the rest must equal a chapter href, so "ch2.xhtml#n4" is valid when a chapter "ch2.xhtml"
// exists.
bool ReaderNavigation::isNavigatedPageValid(const std::string& page) const
{
    if (auto book = pageBookOf(m_context)) {
        bool found = false;
        forEachPageInBookOrder(*book, [&](const PXChapterVO&, const PXPageVO& candidate) {
            found = std::to_string(candidate.pageID) == page;
            return !found;
        });
        return found;
    }
    if (auto epub = epubOf(m_context)) {
        std::string href = beforeFragment(page);
        for (const auto& chapter : epub->chapters) {
            if (chapter && chapter->href == href)
                return true;
        }
    }
    return false;
}

// Resolves the display number to a page, drops it unless it is valid, moves the slider, records
// the history entry, marks a jump and moves the renderer only from the My Data or Contents modes;
// afterwards the mode is cleared and the action bar reset.
void ReaderNavigation::navigateTopage(const std::string& displayNumber)
{
    std::string page = getPageNumberForDisplayNumber(displayNumber);
    if (!isNavigatedPageValid(page))
        return;
    navigateSliderToPage(beforeFragment(page));

    std::string entry = page;
    // For a fixed-layout EPUB the entry becomes the file index that search finds for the href;
    // addPageIntoPageHistoryArray turns a numeric index back into that chapter's href. An empty
    // search result keeps the page text.
    if (isFixedLayoutEPUB(m_context) && m_context.controller) {
        std::string fileIndex
            = m_context.controller->search().getFileIndexForHREF(beforeFragment(displayNumber));
        if (!fileIndex.empty())
            entry = fileIndex;
    }
    addPageIntoPageHistoryArray(entry);
    // Clearing the flag makes the page reports caused by this jump be absorbed instead of recorded
    // as scroll steps.
    m_context.isPageNavigateByScroll = false;
    if (m_context.activeMode == ReaderActiveModeMyData || m_context.activeMode == ReaderActiveModeContents)
        navigateRendererTo(page);
    m_context.activeMode = ReaderActiveModeNone;
    if (m_context.controller)
        m_context.controller->chrome().resetAllPlayerActionBar();
}

void ReaderNavigation::navigateToPageWithPageId(const std::string& pageID)
{
    // The literal text "null" is ignored.
    if (pageID == "null")
        return;
    navigateTopage(pageID);
}

void ReaderNavigation::navigateSliderToPage(const std::string& href)
{
    if (!epubOf(m_context) || !m_context.controller)
        return;
    auto* slider = m_context.controller->reflowable().slider();
    // Moved only when the vertical slider is enabled and its bar view exists and is visible.
    if (slider && slider->isVerticalsliderEnable() && slider->viewForSliderBar()
        && !slider->viewForSliderBar()->isHidden())
        slider->navigateSliderToPage(href);
}

void ReaderNavigation::navigateToPageNumber(const std::string& page)
{
    // Page books navigate at once to the page ID of the display number, which falls back to the
    // first page. EPUBs treat the text as JSON carrying "chapterid" and an optional
    // "positionIdentifier", applied after positionRestoreDelay.
    if (pageBookOf(m_context)) {
        navigateRendererTo(std::to_string(getPageIDForDisplayNumber(page)));
        return;
    }
    auto* controller = m_context.controller;
    if (!controller)
        return;
    std::weak_ptr<ReaderViewController> weak
        = std::static_pointer_cast<ReaderViewController>(controller->shared_from_this());
    // The task does nothing if the reader is gone, the JSON fails to parse or "chapterid" is null.
    base::RunLoop::main().postDelayed(positionRestoreDelay, lifetime(), [weak, page] {
        auto reader = weak.lock();
        if (!reader)
            return;
        auto parsed = base::parseJson(page);
        if (!parsed.ok())
            return;
        auto& navigation = reader->navigation();
        auto& context = reader->context();
        const auto& chapterIndex = parsed.value()["chapterid"];
        if (chapterIndex.isNull())
            return;
        auto position = parsed.value()["positionIdentifier"].asString();
        // A stored index that names no chapter goes nowhere. The chapter is opened for the
        // position to be found in; when it is on screen already, the position alone moves
        // there (naming the chapter would first show its start).
        if (auto chapter = navigation.getEpubChapterForIndex(chapterIndex.integerValue());
            chapter && !(position && navigation.isChapterOnScreen(*chapter)))
            navigation.navigateRendererTo(chapter->href);
        // With {"chapterid":3,"positionIdentifier":p}, chapter 3 not on screen gets opened first
        // and then jumped to p; already on screen, only the jump to p happens. The stored folio is
        // dropped whenever a position is given.
        if (position) {
            if (context.renderer)
                context.renderer->jumpToCFIString(*position);
            context.lastPageFolio.reset();
        }
    });
}

std::shared_ptr<EPUBChapterVO> ReaderNavigation::getEpubChapterForIndex(int64_t fileIndex) const
{
    auto epub = epubOf(m_context);
    // Negative or too-large indexes give null, and a null element in the list comes back as null
    // too.
    if (!epub || fileIndex < 0 || static_cast<size_t>(fileIndex) >= epub->chapters.size())
        return nullptr;
    return epub->chapters[static_cast<size_t>(fileIndex)];
}

bool ReaderNavigation::isChapterOnScreen(const EPUBChapterVO& chapter) const
{
    if (!m_context.renderer)
        return false;
    const auto pages = m_context.renderer->getActivePages();
    // Compares the fileIndex of each page on screen with the chapter's; false without a renderer.
    return std::any_of(pages.begin(), pages.end(), [&](const RendererPage& page) { return page.fileIndex == chapter.fileIndex; });
}

std::vector<std::string> ReaderNavigation::getActivePageIDs() const
{
    // The IDs come from the annotations subsystem; the list is empty without a controller.
    return m_context.controller ? m_context.controller->annotations().getActivePageIDs()
                                : std::vector<std::string>();
}

void ReaderNavigation::navigateRendererTo(const std::string& target)
{
    // No renderer means no navigation, without any error.
    if (m_context.renderer)
        m_context.renderer->navigateToPageNumber(target);
}

// MARK: - History

const std::vector<std::string>& ReaderNavigation::history() const
{
    return m_context.navigationHistoryPagesArray;
}

int32_t ReaderNavigation::currentHistoryPageIndex() const
{
    return m_context.currentHistoryPageIndex;
}

// Starts in scroll mode with index 0, so the first page the renderer reports is recorded.
void ReaderNavigation::initializePageHistory()
{
    m_context.navigationHistoryPagesArray.clear();
    m_context.isPageNavigateByScroll = true;
    m_context.jumpPagesShown.clear();
    m_context.currentHistoryPageIndex = 0;
}

void ReaderNavigation::markJump()
{
    m_context.isPageNavigateByScroll = false;
}

// Reports are ignored while no page is on screen. After a jump, for example to spread 14-15,
// report "14" is only noted, and report "15" completes the set, restores scroll mode and clears
// the notes; the next turn is then recorded.
void ReaderNavigation::setpagesIntoHistoryArray(const std::string& page)
{
    auto active = getActivePageIDs();
    if (active.empty())
        return;
    if (!m_context.isPageNavigateByScroll) {
        // The pages a jump brings on screen are not recorded; the jump recorded its target.
        // Each page counts once, however many of the renderer's callbacks report it: counted
        // per report, a spread's second page was taken for a turn after the jump and its
        // first page recorded as a step of its own, so back went first to the spread on screen.
        auto& shown = m_context.jumpPagesShown;
        if (std::find(shown.begin(), shown.end(), page) == shown.end())
            shown.push_back(page);
        const bool allShown = std::all_of(active.begin(), active.end(),
            [&](const std::string& id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); });
        if (allShown) {
            m_context.isPageNavigateByScroll = true;
            shown.clear();
        }
        return;
    }
    insertPageIntoArray(page);
}

void ReaderNavigation::insertPageIntoArray(const std::string& page)
{
    auto active = getActivePageIDs();
    // The step the reader is on still on screen: a page of its spread reporting late, or a
    // jump's target that is a spread's second page, is no new step (recorded, back would
    // first go to the screen the reader is on).
    const auto& history = m_context.navigationHistoryPagesArray;
    const int32_t index = m_context.currentHistoryPageIndex;
    // An index outside the history skips this check, so the page is handled as a new step.
    if (index >= 0 && static_cast<size_t>(index) < history.size()) {
        const std::string& step = history[static_cast<size_t>(index)];
        if (std::any_of(active.begin(), active.end(),
                [&](const std::string& id) { return getConvertedPageNumberForHistory(id) == step; }))
            return;
    }
    // One page on screen is recorded now and a two-page spread after a delay; zero or more than
    // two pages record nothing.
    if (active.size() == 1)
        addSinglePage(page);
    else if (active.size() == 2)
        addTwoPages();
}

void ReaderNavigation::addSinglePage(const std::string& page)
{
    const auto& history = m_context.navigationHistoryPagesArray;
    // Skips only an entry equal to the last one; addPageIntoPageHistoryArray checks the last and
    // the current entry again.
    if (!history.empty() && history.back() == page)
        return;
    addPageIntoPageHistoryArray(page);
}

void ReaderNavigation::addTwoPages()
{
    auto* controller = m_context.controller;
    if (!controller)
        return;
    std::weak_ptr<ReaderViewController> weak
        = std::static_pointer_cast<ReaderViewController>(controller->shared_from_this());
    // Records the first page on screen when the task runs, not the page that was reported.
    base::RunLoop::main().postDelayed(spreadRecordingDelay, lifetime(), [weak] {
        auto reader = weak.lock();
        if (!reader)
            return;
        auto active = reader->navigation().getActivePageIDs();
        if (!active.empty())
            reader->navigation().addPageIntoPageHistoryArray(active.front());
    });
}

void ReaderNavigation::addPageIntoPageHistoryArray(const std::string& page)
{
    std::string entry = page;
    // In a fixed-layout EPUB a numeric page becomes its chapter's href, so history entries are
    // hrefs there.
    if (isFixedLayoutEPUB(m_context)) {
        if (auto number = numberIn(page)) {
            if (auto chapter = getEpubChapterForIndex(*number))
                entry = chapter->href;
        }
    }
    auto& history = m_context.navigationHistoryPagesArray;
    // An entry equal to the last or the current one is not added. Otherwise it is appended without
    // removing later entries, and the index moves to the end: with [A,B,C] at index 0, adding D
    // gives [A,B,C,D] at index 3.
    if (!history.empty()) {
        int32_t index = m_context.currentHistoryPageIndex;
        bool isCurrent = index >= 0 && static_cast<size_t>(index) < history.size()
            && history[static_cast<size_t>(index)] == entry;
        if (history.back() == entry || isCurrent)
            return;
    }
    history.push_back(entry);
    m_context.currentHistoryPageIndex = static_cast<int32_t>(history.size()) - 1;
    enableHistoryButtons();
}

void ReaderNavigation::enableHistoryButtons()
{
    const auto count = m_context.navigationHistoryPagesArray.size();
    const int32_t index = m_context.currentHistoryPageIndex;
    bool previous = false;
    bool next = false;
    // With three entries and index 1 both buttons are enabled; under two entries both are
    // disabled.
    if (count >= 2) {
        previous = index > 0;
        next = index < static_cast<int32_t>(count) - 1;
    }
    if (m_context.controller) {
        m_context.controller->contents().enablePreviousPageHistory(previous);
        m_context.controller->contents().enableNextPageHistory(next);
    }
}

std::string ReaderNavigation::getConvertedPageNumberForHistory(const std::string& page) const
{
    // The page text is read by integerValue as a chapter index so that on-screen IDs can be
    // compared with the href entries of fixed-layout history; other books compare the text as it
    // is.
    if (isFixedLayoutEPUB(m_context)) {
        if (auto chapter = getEpubChapterForIndex(base::integerValue(page)))
            return chapter->href;
    }
    return page;
}

int32_t ReaderNavigation::getPrevPageNavigateIndex()
{
    auto active = getActivePageIDs();
    const auto& history = m_context.navigationHistoryPagesArray;
    int32_t index = m_context.currentHistoryPageIndex;
    int32_t result = index - 1;
    // Normally one step back. When a spread is on screen and its first page is the previous entry,
    // it goes two steps back, to 0 when index is below 3: index 2 gives 0, index 4 gives 2. The
    // context index is overwritten.
    if (active.size() == 2) {
        bool spreadRecordedBefore = index >= 1 && static_cast<size_t>(index - 1) < history.size()
            && getConvertedPageNumberForHistory(active.front()) == history[static_cast<size_t>(index - 1)];
        if (spreadRecordedBefore)
            result = index < 3 ? 0 : index - 2;
    }
    m_context.currentHistoryPageIndex = result;
    return result;
}

int32_t ReaderNavigation::getNextPageNavigateIndex()
{
    auto active = getActivePageIDs();
    const auto& history = m_context.navigationHistoryPagesArray;
    int32_t index = m_context.currentHistoryPageIndex;
    int32_t result = index + 1;
    // Normally one step forward. When the spread's second page is the next entry, it goes two
    // steps, capped at the last entry: five entries at index 3 give 4.
    if (active.size() == 2) {
        bool spreadRecordedAfter = index + 1 >= 0 && static_cast<size_t>(index + 1) < history.size()
            && getConvertedPageNumberForHistory(active[1]) == history[static_cast<size_t>(index + 1)];
        if (spreadRecordedAfter)
            result = std::min(index + 2, static_cast<int32_t>(history.size()) - 1);
    }
    m_context.currentHistoryPageIndex = result;
    return result;
}

void ReaderNavigation::resetHistoryPageIndex()
{
    auto active = getActivePageIDs();
    const auto& history = m_context.navigationHistoryPagesArray;
    // At index 1 with a spread whose first page is entry 0, the index moves back to 0.
    if (m_context.currentHistoryPageIndex == 1 && active.size() == 2 && !history.empty()
        && getConvertedPageNumberForHistory(active.front()) == history.front())
        m_context.currentHistoryPageIndex = 0;
}

void ReaderNavigation::resetPageHistoryIndexOnTransition()
{
    const auto& history = m_context.navigationHistoryPagesArray;
    if (history.empty())
        return;
    // Empty history returns before the jump mark; otherwise the jump is marked even when the index
    // is left as it is.
    markJump();
    auto active = getActivePageIDs();
    if (active.size() != 1)
        return;
    int32_t index = m_context.currentHistoryPageIndex;
    if (index <= 0 || static_cast<size_t>(index) >= history.size())
        return;
    std::string entry = getConvertedPageNumberForHistory(active.front());
    // With [A,B] at index 1 and page A alone on screen, the index moves back to 0.
    if (entry != history[static_cast<size_t>(index)] && entry == history[static_cast<size_t>(index - 1)])
        m_context.currentHistoryPageIndex = index - 1;
}

void ReaderNavigation::didClickPreviousHistoryButtonWithCurrentPageNumber()
{
    // Ignored at index 0, so the index never becomes negative here.
    if (m_context.currentHistoryPageIndex < 1)
        return;
    // Marked before navigating, so the pages the renderer reports for the target are not recorded
    // again.
    markJump();
    int32_t index = getPrevPageNavigateIndex();
    const auto& history = m_context.navigationHistoryPagesArray;
    if (index >= 0 && static_cast<size_t>(index) < history.size())
        navigateRendererTo(history[static_cast<size_t>(index)]);
    resetHistoryPageIndex();
    if (m_context.controller)
        m_context.controller->contents().removeThumbnail();
}

void ReaderNavigation::didClickNextHistoryButtonWithCurrentPageNumber()
{
    const auto& history = m_context.navigationHistoryPagesArray;
    // Ignored when history is empty or the index is already on the last entry.
    if (history.empty() || m_context.currentHistoryPageIndex >= static_cast<int32_t>(history.size()) - 1)
        return;
    int32_t index = getNextPageNavigateIndex();
    markJump();
    if (index >= 0 && static_cast<size_t>(index) < history.size())
        navigateRendererTo(history[static_cast<size_t>(index)]);
    if (m_context.controller)
        m_context.controller->contents().removeThumbnail();
}

} // namespace lectoro
