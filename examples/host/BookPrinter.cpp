/*
 * Writes a text account of a loaded book to a stream. printBookStructure picks the page-book or
 * EPUB printer by the book's dynamic type, and each of those prints chapters, an indented contents
 * tree and a page list. printEpubReading reports which way pages turn and the sizes of up to six
 * fixed-layout chapters. LoadChapterProblems listens for a book's chapter problems from
 * construction until destruction, when it first prints whatever the book has found. Both the
 * listener and that final sweep print through one shared Printed set, so each (href, problem) pair
 * appears once. printSearch prints one batch of up to 20 search hits.
 */
#include "BookPrinter.h"

#include "DemoWait.h"

#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace host {

namespace {

// Walks a base::Value tree and indents 2 + 2 × depth spaces, so top nodes get 2 and their children
// 4. A value that is not a list prints nothing, and this is also what ends the recursion through
// "subnodes".
void printContents(std::ostream& out, const base::Value& nodes, int depth)
{
    const base::Value::List* list = nodes.asList();
    if (!list)
        return;
    for (const auto& node : *list) {
        out << std::string(static_cast<size_t>(2 + depth * 2), ' ') << node["title"].description();
        // A node naming both a page and a src shows only the page.
        if (!node["pageID"].isNull())
            out << " -> page " << node["pageID"].description();
        else if (!node["src"].isNull())
            out << " -> " << node["src"].description();
        out << '\n';
        printContents(out, node["subnodes"], depth + 1);
    }
}

// Same indentation as printContents, but over the EPUB's parsed TOC entries; recursion stops at
// entries with no subEntries.
void printTOC(std::ostream& out, const std::vector<lectoro::EPUBTOCEntryVO>& entries, int depth)
{
    for (const auto& entry : entries) {
        out << std::string(static_cast<size_t>(2 + depth * 2), ' ') << entry.tocLabel << " -> " << entry.src << '\n';
        printTOC(out, entry.subEntries, depth + 1);
    }
}

void printPageBook(std::ostream& out, const lectoro::PXBookVO& book)
{
    out << "Kind: page book\n";
    out << "Chapters (" << book.chapters.size() << "):\n";
    for (const auto& chapter : book.chapters) {
        out << "  " << chapter->chapterID << " " << chapter->title << " - pages";
        for (int64_t page : chapter->pageIDs)
            out << ' ' << page;
        out << '\n';
    }
    out << "Contents:\n";
    printContents(out, book.contents, 0);
    out << "Pages (" << book.pageList.size() << "):\n";
    // Counts links across every page, so the total printed after the loop is for the whole book,
    // not one page.
    size_t links = 0;
    for (const auto& page : book.pageList) {
        // An empty folio is shown as "-" so the column never collapses.
        out << "  page " << page->pageID << " folio " << (page->displayNum.empty() ? "-" : page->displayNum) << '\n';
        for (const auto& link : page->linkOrder) {
            ++links;
            out << "    link " << link->linkID << " type " << link->linkType;
            if (!link->url.empty())
                out << " url " << link->url;
            out << '\n';
        }
    }
    out << "Links: " << links << '\n';
}

void printEpubBook(std::ostream& out, const lectoro::EPUBBookVO& book)
{
    // A book mixing fixed pages into flowing chapters is read as a flowing book: say which pages
    // keep their own size, or a pre-paginated package reads as if it were ignored.
    const auto fixedPages = std::count_if(book.chapters.begin(), book.chapters.end(),
        [](const auto& chapter) { return chapter && chapter->isFixedLayout(); });
    out << "Kind: EPUB, " << (book.isFixedLayout() ? "fixed layout" : "reflowable") << " (layout " << book.meta.layout
        << ")";
    // The mixed note appears only for a book that is not fixed-layout as a whole, e.g. ", 2 of 10
    // chapters fixed-layout pages".
    if (!book.isFixedLayout() && fixedPages > 0)
        out << ", " << fixedPages << " of " << book.chapters.size() << " chapters fixed-layout pages";
    out << '\n';
    out << "Chapters (" << book.chapters.size() << "):\n";
    for (const auto& chapter : book.chapters) {
        out << "  " << chapter->fileIndex << " " << chapter->idref << " " << chapter->href;
        if (!chapter->title.empty())
            out << " \"" << chapter->title << '"';
        out << '\n';
    }
    out << "Contents:\n";
    printTOC(out, book.toc, 0);
    out << "Pages (" << book.tocPageList.size() << "):\n";
    for (const auto& page : book.tocPageList)
        out << "  folio " << page.label << " -> chapter " << page.fileIndex << " " << page.href << '\n';
}

} // namespace

void printBookStructure(std::ostream& out, const lectoro::LectoroBookVO& book)
{
    out << "Title: " << book.title << '\n';
    // PXBookVO is tried first; a book that casts to neither type still gets its title, followed by
    // "Kind: unknown".
    if (auto pageBook = dynamic_cast<const lectoro::PXBookVO*>(&book))
        printPageBook(out, *pageBook);
    else if (auto epub = dynamic_cast<const lectoro::EPUBBookVO*>(&book))
        printEpubBook(out, *epub);
    else
        out << "Kind: unknown\n";
}

void printEpubReading(std::ostream& out, const lectoro::EPUBBookVO& book, bool rightToLeft)
{
    out << "Pages turn " << (rightToLeft ? "from the right (right to left)" : "from the left (left to right)");
    if (!book.meta.language.empty())
        out << ", language " << book.meta.language;
    out << '\n';
    // The sizes the first few fixed pages name (reading each page's file once).
    constexpr size_t sizesShown = 6;
    // Counts only printed chapters. Null or reflowable chapters are skipped without counting, and
    // once six are shown the rest are skipped, though the loop still runs to the end.
    size_t shown = 0;
    for (const auto& chapter : book.chapters) {
        if (!chapter || !chapter->isFixedLayout() || shown == sizesShown)
            continue;
        ++shown;
        // Turns one viewport side into text: the sizeOfTheDisplay marker reads "the display's",
        // and any other value uses default stream formatting, e.g. 1200 gives "1200".
        auto side = [](double named) {
            std::ostringstream number;
            number << named;
            return named == lectoro::EPUBChapterContent::sizeOfTheDisplay ? std::string("the display's") : number.str();
        };
        auto content = chapter->content();
        out << "  page " << chapter->fileIndex << " " << chapter->href << ": ";
        // Missing content, or a zero width or height, means the page takes the view's size.
        if (!content || content->viewportWidth == 0 || content->viewportHeight == 0)
            out << "no size of its own (fills the view)";
        else
            out << side(content->viewportWidth) << " x " << side(content->viewportHeight);
        if (chapter->pageSpread == lectoro::EPUBPageSpread::Left)
            out << ", on the left of a spread";
        else if (chapter->pageSpread == lectoro::EPUBPageSpread::Right)
            out << ", on the right of a spread";
        out << '\n';
    }
}

// Holds the stream and the (href, problem) pairs already printed. emplace(...).second is true only
// on first insertion, so a pair told twice prints once.
struct LoadChapterProblems::Printed {
    std::ostream& out;
    std::set<std::pair<std::string, std::string>> printed;

    void print(const lectoro::EPUBChapterProblem& problem)
    {
        if (printed.emplace(problem.href, problem.problem).second)
            out << "Chapter " << problem.href << " shown otherwise than written: " << problem.problem << '\n';
    }
};

LoadChapterProblems::LoadChapterProblems(std::ostream& out, std::shared_ptr<const lectoro::EPUBBookVO> book)
    : m_out(out)
    , m_book(std::move(book))
    , m_printed(std::make_shared<Printed>(Printed { out, {} }))
{
    // The lambda holds its own shared_ptr to Printed, so it stays usable for as long as the book
    // keeps the listener. m_listener is the token the destructor hands back to stop hearing.
    m_listener = m_book->onChapterProblem(
        [printed = m_printed](const lectoro::EPUBChapterProblem& problem) { printed->print(problem); });
}

LoadChapterProblems::~LoadChapterProblems()
{
    // Prints before unsubscribing, so problems told while printKnown waits still arrive through
    // the listener.
    printKnown();
    m_book->stopHearingChapterProblems(m_listener);
}

void LoadChapterProblems::printKnown()
{
    // Asked without waiting: the host's thread never looks through the book's chapter files
    // itself (chapterProblems() would, for a book still being looked through); it goes on
    // running its run loop until the book says the look is through.
    auto soFar = m_book->chapterProblemsSoFar();
    if (!soFar.complete) {
        // The flag lives in a shared_ptr so the completion callback stays valid even if it fires
        // after this method returns. If waitFor answers false, the partial list read earlier is
        // what gets printed.
        auto heard = std::make_shared<bool>(false);
        m_book->whenChapterProblemsComplete([heard] { *heard = true; });
        if (waitFor(m_out, "the book's chapters to be looked through", [heard] { return *heard; }))
            soFar = m_book->chapterProblemsSoFar();
    }
    // Goes through m_printed, so problems the listener has already printed are not repeated.
    for (const auto& problem : soFar.problems)
        m_printed->print(problem);
}

size_t printSearch(std::ostream& out, lectoro::TextSearchController& search, const std::string& word)
{
    constexpr int64_t batchSize = 20;
    // Asks for results from offset 0 with a count of 20.
    auto hits = search.getSearchResultForText(word, 0, batchSize);
    // A full batch prints "20+", because more hits may lie beyond it.
    out << "Search \"" << word << "\": " << hits.size() << (hits.size() == batchSize ? "+" : "") << " hit(s)\n";
    for (const auto& hit : hits) {
        out << "  page " << hit->pageIndex() << " folio " << (hit->displayNumber().empty() ? "-" : hit->displayNumber()) << ": "
            << hit->searchResultAttributedString().string() << '\n';
    }
    return hits.size();
}

} // namespace host
