// The page records a page book's descriptor gives: each page its own record, in book order
// across chapters, reachable by id and by position, for as long as anyone holds one.

#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "companion/books/BookErrors.h"
#include "companion/books/PageBookLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace lectoro;

TEST(PageBookRecords, PagesKeepTheirOwnRecordsInBookOrderAcrossChapters)
{
    auto parsed = companion::parsePageBook("/books/b",
        R"(<ebook id="1"><chapters>)"
        R"(<chapter id="1" title="One"><page id="3" display="iii"><text>first</text></page><!-- a note -->)"
        R"(<pages id="9"/><page id=" 4 "/></chapter>)" // only <page> elements are pages
        R"(<chapter id="2" title="Two"><page id="10" width="500" height="700"><text>tenth</text></page></chapter>)"
        R"(</chapters></ebook>)");
    ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
    auto book = parsed.value();

    struct Expected {
        int64_t pageID;
        int64_t chapterID;
        std::string displayNum;
        std::string text;
        double width;
    };
    const Expected expected[] = {
        { 3, 1, "iii", "first", 768 },
        { 4, 1, "4", "", 768 }, // an id padded with spaces is still its number
        { 10, 2, "10", "tenth", 500 },
    };
    ASSERT_EQ(book->pageList.size(), std::size(expected));
    for (size_t index = 0; index < std::size(expected); ++index) {
        const auto& want = expected[index];
        SCOPED_TRACE(want.pageID);
        const auto& page = book->pageList[index];
        EXPECT_EQ(page->pageID, want.pageID);
        EXPECT_EQ(page->chapterID, want.chapterID);
        EXPECT_EQ(page->displayNum, want.displayNum);
        EXPECT_EQ(page->text, want.text);
        EXPECT_EQ(page->size.width, want.width);
        EXPECT_EQ(book->pages.at(std::to_string(want.pageID)), page);
    }

    // A page held after its book is let go is still whole: changing one page changes no other.
    auto kept = book->pageList[2];
    book->pageList[0]->text = "changed";
    book.reset();
    EXPECT_EQ(kept->text, "tenth");
    EXPECT_EQ(kept->pageID, 10);
}

TEST(PageBookRecords, IdsThatAreNotPlainNumbersAreRefused)
{
    for (const char* id : { "", " ", "1a", "-1", "+1", "0x10", "1 2", "1234567890123456789" }) {
        SCOPED_TRACE(id);
        auto parsed = companion::parsePageBook("/books/b",
            std::string(R"(<ebook><chapters><chapter id="1"><page id=")") + id + R"("/></chapter></chapters></ebook>)");
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().code, static_cast<int64_t>(companion::BookError::Malformed));
    }
}

TEST(PageBookRecords, ATextLayerKeepsItsTextInOrderWithItsHeadings)
{
    struct Case {
        const char* inner;
        std::string text;
        std::vector<std::pair<size_t, size_t>> headings; // start, end
    };
    const Case cases[] = {
        { "plain words", "plain words", {} },
        { "Intro<h1>Title</h1>Body<br/>More", "IntroTitleBody\nMore", { { 5, 10 } } },
        { "<h2>Top</h2>after", "Topafter", { { 0, 3 } } },
        { "<br/>late start", "\nlate start", {} },
        { "<![CDATA[a<b]]> and &amp; c", "a<b and & c", {} },
        { "", "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        auto parsed = companion::parsePageBook("/books/b",
            std::string(R"(<ebook><chapters><chapter id="1"><page id="1"><text>)") + c.inner
                + "</text></page></chapter></chapters></ebook>");
        ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
        const auto& page = *parsed.value()->pageList.front();
        EXPECT_EQ(page.text, c.text);
        std::vector<std::pair<size_t, size_t>> headings;
        if (page.textLayer) {
            for (const auto& heading : page.textLayer->headings)
                headings.emplace_back(heading.start, heading.end);
        }
        EXPECT_EQ(headings, c.headings);
    }

    // Any one of the placing attributes places the text on the page image; others do not.
    const std::pair<const char*, bool> placings[] = {
        { R"( size="20")", true },
        { R"( lang="en" left="10")", true },
        { R"( top="5")", true },
        { R"( lang="en" sizes="20")", false },
    };
    for (const auto& [attributes, placed] : placings) {
        SCOPED_TRACE(attributes);
        auto parsed = companion::parsePageBook("/books/b",
            std::string(R"(<ebook><chapters><chapter id="1"><page id="1"><text)") + attributes
                + ">words</text></page></chapter></chapters></ebook>");
        ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
        EXPECT_EQ(parsed.value()->pageList.front()->textLayer.has_value(), placed);
    }
}

// Each chapter lists its own pages, an empty chapter none; a page's children are told apart by
// their whole names (a <texts>, <tex>, <links> or <protractors> is none of text, link or
// protractor), and only its first <text> is its text.
TEST(PageBookRecords, ChaptersListTheirOwnPagesAndChildrenAreKnownByWholeNames)
{
    auto parsed = companion::parsePageBook("/books/b",
        R"(<ebook><chapters>)"
        R"(<chapter id="1"><page id="1"><texts>no</texts><tex>no</tex><text>one</text><text>again</text></page>)"
        R"(<pag id="50"/><page id="2"><links id="9"/><protractors/><link id="7" x="1" y="2"/><protractor/></page></chapter>)"
        R"(<chapter id="2"/>)"
        R"(<chapter id="3"><pagex id="60"/><page id="3"><text>three</text></page></chapter>)"
        R"(</chapters></ebook>)");
    ASSERT_TRUE(parsed.ok()) << parsed.error().localizedDescription();
    const auto& book = *parsed.value();
    ASSERT_EQ(book.chapters.size(), 3u);
    EXPECT_EQ(book.chapters[0]->pageIDs, (std::vector<int64_t> { 1, 2 }));
    EXPECT_TRUE(book.chapters[1]->pageIDs.empty());
    EXPECT_EQ(book.chapters[2]->pageIDs, (std::vector<int64_t> { 3 }));
    ASSERT_EQ(book.pageList.size(), 3u);
    EXPECT_EQ(book.pageList[0]->text, "one");
    EXPECT_EQ(book.pageList[1]->text, "");
    EXPECT_EQ(book.pageList[2]->text, "three");
    ASSERT_EQ(book.pageList[1]->linkOrder.size(), 1u);
    EXPECT_EQ(book.pageList[1]->linkOrder.front()->linkID, 7);
    EXPECT_EQ(book.pageList[1]->protractors.size(), 1u);
    EXPECT_TRUE(book.pageList[0]->linkOrder.empty());
    EXPECT_TRUE(book.pageList[0]->protractors.empty());
    for (const auto& page : book.pageList)
        EXPECT_EQ(book.pages.at(std::to_string(page->pageID)), page);
}
