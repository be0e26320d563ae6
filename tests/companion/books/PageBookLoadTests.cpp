// A page book read from its folder: every page of a book of thousands whole (folio, text,
// the markups of a page far from the first), its records still whole however long they are
// held, whichever thread lets them go, and a refused read leaving the next book unharmed.

#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "companion/SampleBooks.h"
#include "companion/books/BookBudget.h"
#include "companion/books/BookErrors.h"
#include "companion/books/PageBookLoader.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using companion::testing::TemporaryFolder;

namespace {

// The large book has 2000 pages in chapters of 100, so 20 chapters; only page 1937, deep in
// chapter 20, is given markups.
constexpr int largeBookPages = 2000;
constexpr int largeBookChapterPages = 100;
constexpr int largeBookFarPage = 1937;

// The front pages carry roman folios; the rest their numbers.
std::string largeBookFolio(int page)
{
    // Pages are counted from 1: page 1 gives "i", page 5 gives "v", and from page 6 the folio
    // restarts at 1, so page 1937 shows "1932".
    static const char* const roman[] = { "i", "ii", "iii", "iv", "v" };
    return page <= 5 ? roman[page - 1] : std::to_string(page - 5);
}

std::string largeBookText(int page)
{
    // This is the text the loader must give back once the descriptor's &amp; is read as a single
    // ampersand.
    return "Page " + std::to_string(page) + " of the harbour & its keeper";
}

std::string largeBookDescriptor(const std::string& bookID)
{
    std::string xml = "<ebook id=\"" + bookID + "\" title=\"Harbour\"><chapters>";
    for (int page = 1; page <= largeBookPages; ++page) {
        // A chapter opens before pages 1, 101, ..., 1901 and closes after pages 100, 200, ...,
        // 2000; page 101 opens chapter 100 / 100 + 1 = 2.
        if ((page - 1) % largeBookChapterPages == 0)
            xml += "<chapter id=\"" + std::to_string((page - 1) / largeBookChapterPages + 1) + "\">";
        xml += "<page id=\"" + std::to_string(page) + "\" display=\"" + largeBookFolio(page)
            + "\"><text>Page " + std::to_string(page) + " of the harbour &amp; its keeper</text>";
        // The protractor gives a place and a rotation but no size.
        if (page == largeBookFarPage) {
            xml += R"(<link id="77" type="3" x="10" y="20" width="30" height="40" url="media/gull.mp3" tooltip="Gulls"/>)"
                   R"(<protractor x="5" y="6" rotation="45"/>)";
        }
        xml += "</page>";
        if (page % largeBookChapterPages == 0)
            xml += "</chapter>";
    }
    return xml + "</chapters></ebook>";
}

struct LargePageBookFolder {
    // The folder member is built before this body runs, so its path exists when the descriptor is
    // written into it.
    explicit LargePageBookFolder(const std::string& bookID)
    {
        companiontest::writeFile(
            folder.path() / companion::pageBookDescriptorPath, largeBookDescriptor(bookID));
    }
    std::shared_ptr<lectoro::PXBookVO> load() const
    {
        // This reads with the loader's default budget; the error is only described if the check
        // fails, and nullptr comes back so callers stop at their own ASSERT_TRUE.
        auto loaded = companion::loadPageBook(folder.path().string());
        EXPECT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        return loaded.ok() ? loaded.value() : nullptr;
    }
    TemporaryFolder folder;
};

void expectLargeBookPage(const lectoro::PXPageVO& page, int number)
{
    SCOPED_TRACE(number);
    EXPECT_EQ(page.pageID, number);
    EXPECT_EQ(page.pageNum, number);
    EXPECT_EQ(page.displayNum, largeBookFolio(number));
    EXPECT_EQ(page.chapterID, (number - 1) / largeBookChapterPages + 1);
    EXPECT_EQ(page.text, largeBookText(number));
}

} // namespace

TEST(PageBookLoading, EveryPageOfALargeBookIsWhole)
{
    LargePageBookFolder folder("1");
    auto book = folder.load();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookID, "1");
    ASSERT_EQ(book->pageList.size(), static_cast<size_t>(largeBookPages));
    ASSERT_EQ(book->pages.size(), static_cast<size_t>(largeBookPages));
    ASSERT_EQ(book->chapters.size(), static_cast<size_t>(largeBookPages / largeBookChapterPages));
    for (int number = 1; number <= largeBookPages; ++number) {
        // pageList is in book order, so page n sits at index n - 1.
        const auto& page = book->pageList[static_cast<size_t>(number - 1)];
        ASSERT_TRUE(page);
        expectLargeBookPage(*page, number);
        // The map keyed by the decimal page id must hold the very same shared record as the list.
        EXPECT_EQ(book->pages.at(std::to_string(number)), page);
    }
    EXPECT_EQ(book->chapters.back()->pageIDs.back(), largeBookPages);

    // The markups of a page far from the first are read with it.
    const auto& far = *book->pageForPagenumber(largeBookFarPage);
    ASSERT_EQ(far.linkOrder.size(), 1u);
    const auto& link = *far.linkOrder.front();
    EXPECT_EQ(link.linkID, 77);
    EXPECT_EQ(link.linkType, 3);
    // The link carries its page's id as text and that page's folio, here "1932".
    EXPECT_EQ(link.pageID, std::to_string(largeBookFarPage));
    EXPECT_EQ(link.folioNumber, largeBookFolio(largeBookFarPage));
    EXPECT_EQ(link.url, "media/gull.mp3");
    EXPECT_EQ(link.toolTip, "Gulls");
    EXPECT_EQ(link.transformedRect, ui::Rect(10, 20, 30, 40));
    EXPECT_EQ(book->links.at("77").get(), &link);
    ASSERT_EQ(far.protractors.size(), 1u);
    // Only x, y and rotation were given, so the test expects the frame to take the size 300 by
    // 150.
    EXPECT_EQ(far.protractors.front().frame, ui::Rect(5, 6, 300, 150));
    EXPECT_EQ(far.protractors.front().rotation, 45);
    // Page 1936 has no links, so markups stay with the page whose element holds them.
    EXPECT_TRUE(book->pageForPagenumber(largeBookFarPage - 1)->linkOrder.empty());

    // The same descriptor handed over as text gives the same pages.
    auto parsed = companion::parsePageBook(folder.folder.path().string(), largeBookDescriptor("1"));
    ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
    // Pages 5 and 6 straddle the change from roman folios to numbers; 1 and 2000 are the ends.
    for (int number : { 1, 5, 6, largeBookFarPage, largeBookPages })
        expectLargeBookPage(*parsed.value()->pageForPagenumber(number), number);
}

TEST(PageBookLoading, RecordsStayWholeWhoeverLetsThemGoAndInAnyOrder)
{
    LargePageBookFolder first("1");
    LargePageBookFolder second("2");
    auto one = first.load();
    auto two = second.load();
    ASSERT_TRUE(one && two);
    // Index 1936 is page 1937 of the first book; these copies of the shared records outlive their
    // books below.
    auto keptFromOne = one->pageList[largeBookFarPage - 1];
    auto keptFromTwo = two->pageList[0];

    // The first book goes before the second, its last holder on another thread.
    one.reset();
    // With book one gone, the pointer moved into the thread is the last holder of page 1937, so
    // the record is released there; mutable lets the lambda reset its own capture.
    std::thread([page = std::move(keptFromOne)]() mutable {
        expectLargeBookPage(*page, largeBookFarPage);
        page.reset();
    }).join();
    // Letting book one go on another thread must leave the still-held second book untouched.
    expectLargeBookPage(*keptFromTwo, 1);
    expectLargeBookPage(*two->pageList[largeBookPages - 1], largeBookPages);

    // Books read after still read whole, with the second one still held.
    auto three = first.load();
    ASSERT_TRUE(three);
    expectLargeBookPage(*three->pageList[largeBookFarPage - 1], largeBookFarPage);
    // Book two goes while its first page is still held, then everything is released before a last
    // read of the second folder.
    two.reset();
    expectLargeBookPage(*keptFromTwo, 1);
    three.reset();
    keptFromTwo.reset();
    auto four = second.load();
    ASSERT_TRUE(four);
    expectLargeBookPage(*four->pageList[largeBookPages - 1], largeBookPages);
}

TEST(PageBookLoading, ARefusedReadLeavesTheNextBookWhole)
{
    LargePageBookFolder good("1");
    TemporaryFolder malformed;
    companiontest::writeFile(malformed.path() / companion::pageBookDescriptorPath,
        R"(<ebook><chapters><chapter id="1"><page id="1"><text>unclosed</page></chapter></chapters></ebook>)");
    TemporaryFolder empty;
    companiontest::writeFile(empty.path() / companion::pageBookDescriptorPath, "");
    TemporaryFolder missing;

    struct Case {
        const char* what;
        std::string folder;
        companion::BookBudget budget;
        companion::BookError error;
    };
    // A 1024-byte cap is far below the large descriptor, which spends dozens of bytes on each of
    // its 2000 pages, so that folder is refused as too large.
    companion::BookBudget small;
    small.maxFileBytes = 1024;
    // A missing descriptor is expected to be Malformed, like an empty one.
    const Case cases[] = {
        { "malformed", malformed.path().string(), {}, companion::BookError::Malformed },
        { "empty", empty.path().string(), {}, companion::BookError::Malformed },
        { "missing", missing.path().string(), {}, companion::BookError::Malformed },
        { "over the budget", good.folder.path().string(), small, companion::BookError::TooLarge },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = companion::loadPageBook(c.folder, c.budget);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, static_cast<int64_t>(c.error));
        // After each refusal the good book must still load whole, so a failed read may leave
        // nothing behind that spoils the next.
        auto book = good.load();
        ASSERT_TRUE(book);
        expectLargeBookPage(*book->pageList[largeBookFarPage - 1], largeBookFarPage);
    }
}
