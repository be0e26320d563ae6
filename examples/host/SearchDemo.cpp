/*
 * Runs a scripted search in an opened book and prints what the reader shows at each step. It
 * searches for a word, waits for the first batch of results, and prints up to three rows. It then
 * scrolls to the end of the list to ask for more, and picks the 60th hit, or the last one when
 * there are fewer. It checks that the reader turns to the hit and marks it, presses the next
 * button, closes the search, and closes the book. Returns 0 only when the picked hit was shown and
 * marked and the book closed, 1 when the book did not open, and 3 otherwise.
 */
#include "SearchDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <sstream>

namespace host {

namespace {

// Zero-based row of the hit to pick: 59 is the 60th row, as the registration's help text says.
constexpr size_t searchPickedRow = 59;

// Describes where the reader is from its first active page: that page's href, or "page N" for a
// page without one, or "(no page)" when there is no renderer or no active page.
std::string searchWhere(const lectoro::ReaderViewController& reader)
{
    auto renderer = reader.rendererView();
    auto pages = renderer ? renderer->getActivePages() : std::vector<lectoro::RendererPage> {};
    if (pages.empty())
        return "(no page)";
    const auto& page = pages.front();
    return page.href.empty() ? "page " + std::to_string(page.pageID) : page.href;
}

// For an EPUB the search turns the hit's href into a number through getHrefFromFileIndex; for a
// page book the hit's page index string is converted to an integer. The result is the page key
// used to read the renderer's overlay.
int64_t searchPageNumber(lectoro::ReaderSearch& search, const lectoro::TextSearchResult& hit, bool epub)
{
    return epub ? search.getHrefFromFileIndex(hit.href()) : base::integerValue(hit.pageIndex());
}

} // namespace

int runSearchDemo(std::ostream& out, const std::string& bookPath, const std::string& word)
{
    // The listener writes its callbacks into a separate buffer, so they stay out of the demo's own
    // output.
    std::ostringstream callbacks;
    auto listener = std::make_shared<HostListener>(callbacks);
    auto launcher = launchDemoBook(out, bookPath, listener);
    auto reader = launcher->reader();
    // The launcher's reader is used even when no book opened, so the reader is uninitialized here
    // before returning 1.
    if (!reader->currentBook()) {
        out << "Could not open the book\n";
        launcher->uninitializeReader();
        return 1;
    }
    out << "Opened \"" << reader->currentBook()->title << "\" at " << searchWhere(*reader) << '\n';

    auto& search = reader->search();
    search.addSearchForText(word, false);
    // The panel says it is generating the results while the book's text is still being
    // indexed; then it lists the first batch of hits (and grows to its height, which nothing
    // here waits for) or says that nothing was found.
    (void)waitFor(out, "the search's answer", [&] {
        auto shown = search.searchTextView();
        // The panel counts as still generating while its table has a header view and its no-result
        // text equals the localized generating message.
        bool generating = shown && shown->tableView()->tableHeaderView()
            && shown->noResultText()->text() == lectoro::TextSearchConstants::localized("GENERATING_SEARCH_RESULT");
        return shown && !generating && presentationsSettled();
    });
    auto panel = search.searchTextView();
    int status = 3;
    if (!panel) {
        out << "The search panel did not open\n";
    } else {
        auto table = panel->tableView();
        out << "Searched \"" << word << "\": " << panel->searchResultArray().size()
            << " hits in the first batch\n";
        // Prints at most three rows, fewer when section 0 has fewer. Cells that are not
        // SearchResultCell are skipped.
        for (int row = 0; row < std::min(3, table->numberOfRowsInSection(0)); ++row) {
            if (auto cell = std::dynamic_pointer_cast<lectoro::SearchResultCell>(
                    panel->cellForRowAtIndexPath(*table, { 0, row })))
                out << "  " << row + 1 << ". [" << cell->chapterNameLabel()->text() << " | "
                    << cell->pageNumberLabel()->text() << "] " << cell->contentLabel()->text() << '\n';
        }
        size_t rows = panel->searchResultArray().size();
        // With one row or none there is nothing below to scroll to. The wait ends as soon as the
        // array grows, or when the screen goes still if no more hits come.
        if (rows > 1) {
            // Showing the last rows asks for the next batch, when the search has more.
            table->scrollToRowAtIndexPath(
                { 0, static_cast<int>(rows - 1) }, ui::TableViewScrollPosition::Bottom);
            (void)waitFor(out, "the list scrolled to its end",
                [&] { return panel->searchResultArray().size() > rows || screenIsStill(); });
            out << "Scrolled to the end: " << panel->searchResultArray().size() << " hits listed\n";
        }
        rows = panel->searchResultArray().size();
        if (rows > 0) {
            // With 12 rows the pick is min(59, 11) = 11, the 12th hit; with 80 rows it is 59.
            size_t picked = std::min(searchPickedRow, rows - 1);
            auto hit = panel->searchResultArray()[picked];
            table->scrollToRowAtIndexPath(
                { 0, static_cast<int>(picked) }, ui::TableViewScrollPosition::Middle);
            table->simulateTapOnRow({ 0, static_cast<int>(picked) });
            // The book type decides how a hit is located: by href for an EPUB, and by "page " plus
            // the page index otherwise.
            bool epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(reader->currentBook()) != nullptr;
            int64_t page = searchPageNumber(search, *hit, epub);
            auto isMarked = [&] {
                bool marked = false;
                if (auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView())) {
                    // Any mark for the searched word that has a selected-word colour and at least
                    // one hit counts. For an EPUB the selected byte range must also equal the
                    // hit's, e.g. offset 120 and length 5 give {120, 125}.
                    for (const auto& mark : renderer->overlayForPage(page).searchMarks)
                        marked = marked || (mark.word == word && mark.selectedWordColor && mark.hitCount > 0);
                    // In a chapter, the picked hit itself is the one marked as selected.
                    if (epub)
                        marked = marked
                            && renderer->selectedSearchHitBytes(page)
                                == std::pair { hit->textOffset, hit->textOffset + hit->textLength };
                }
                return marked;
            };
            // The hit's chapter on screen, and in a flowing chapter the page of it that holds
            // the hit, not only its first.
            auto showsHit = [&](const lectoro::TextSearchResult& result) {
                // A page book, with no reflow range, needs only the right page. For a range {200,
                // 900}, offset 450 is shown but offset 900 is not, because the end is exclusive.
                if (searchWhere(*reader) != (epub ? result.href() : "page " + result.pageIndex()))
                    return false;
                auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
                auto shown = renderer ? renderer->reflowTextOnScreen() : std::nullopt;
                return !shown || (result.textOffset >= shown->first && result.textOffset < shown->second);
            };
            auto pageOfHit = [&] {
                auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
                auto shown = renderer ? renderer->currentReflowPage() : std::nullopt;
                // The index is zero-based: index 2 of count 7 prints "; page 3 of 7 of the
                // chapter". Nothing is printed outside a flowing chapter.
                return shown ? "; page " + std::to_string(shown->index + 1) + " of "
                        + std::to_string(shown->count) + " of the chapter"
                             : std::string();
            };
            // The reader turns to the hit's page and marks the word there.
            (void)waitFor(out, "the picked hit marked on its page",
                [&] { return showsHit(*hit) && isMarked() && screenIsStill(); });
            // Checked again after the wait, because the wait can end on its timeout without the
            // condition holding.
            bool marked = isMarked();
            std::string now = searchWhere(*reader);
            out << "Picked hit " << picked + 1 << " (" << (epub ? hit->href() : "page " + hit->pageIndex())
                << "); now at " << now << pageOfHit() << "; on screen: " << (showsHit(*hit) ? "yes" : "no")
                << "; marked: " << (marked ? "yes" : "no") << '\n';
            // Only this check can set success.
            if (showsHit(*hit) && marked)
                status = 0;
            // The current result is captured before the press, so that a move is seen as a
            // different result.
            auto before = search.searchResult();
            search.didClickOnNextButtonForReaderSearch();
            // Past the last hit there is none to show: the reader turns its next button off.
            auto atTheEnd = [&] { return !panel->nextBtn()->isUserInteractionEnabled(); };
            (void)waitFor(out, "the next hit on screen, or the next button off after the last", [&] {
                auto current = search.searchResult();
                // A move counts only once the new result is actually on screen.
                bool moved = current && current != before && showsHit(*current);
                return (moved || atTheEnd()) && screenIsStill();
            });
            auto current = search.searchResult();
            if (current && current != before)
                out << "Next hit: " << (epub ? current->href() : "page " + current->pageIndex()) << "; now at "
                    << searchWhere(*reader) << '\n';
            else if (atTheEnd())
                out << "Next hit: none, hit " << picked + 1 << " was the last\n";
        }
        // The printed "yes" means the search view is gone after the close call.
        search.closeSearchView();
        out << "Search closed: " << (search.searchTextView() ? "no" : "yes") << '\n';
    }
    // A book that does not close turns only a success into 3; an earlier failure keeps its status.
    if (!closeReaderAndWait(*reader, *listener, out) && status == 0)
        status = 3;
    launcher->uninitializeReader();
    return status;
}

namespace {

// Registered during static initialization. The word comes from the option's value, and the book
// path from --book.
const bool searchDemoRegistered = registerDemo({ "--demo-search", "WORD",
    "[--book PATH]   (searches, pages the list, picks the 60th hit, steps on)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runSearchDemo(request.out, request.bookPath, request.value); } });

} // namespace

} // namespace host
