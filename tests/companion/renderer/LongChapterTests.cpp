// A long chapter (a table of many rows, pages of prose) shown before it is cut to its end: its
// first pages are cut as far as the page shown needs, they are the pages a whole cut gives,
// and the rest follows without moving a page or a position.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/renderer/TestPictures.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::RecordingRendererDelegate;
using companiontest::xhtmlChapter;

// A table of `rows` rows under a header, every fifth row's note wrapping in its cell, every
// ninth row's first cell spanning the row under it, and one row taller than a page.
std::string longTableBody(int rows)
{
    std::string body = "<h1>Ledger</h1><p>Row by row.</p><table border=\"1\"><thead><tr><th>Row</th><th>Amount</th>"
                       "<th>Note</th></tr></thead><tbody>";
    for (int row = 0; row < rows; ++row) {
        if (row % 9 == 1)
            continue; // under the span of the row before
        body += "<tr><td" + std::string(row % 9 == 0 ? " rowspan=\"2\"" : "") + ">Row " + std::to_string(row) + "</td><td>"
            + std::to_string(row * 37 % 1000) + ".25</td><td>"
            + (row % 5 == 0 ? "A longer note for the row, whose words wrap over two or three lines of its cell" : "Short")
            + "</td></tr>";
        if (row % 9 == 0)
            body += "<tr><td>" + std::to_string(row) + "</td><td>Under the span</td></tr>";
        if (row == rows / 2) {
            body += "<tr><td>Tall</td><td>";
            for (int word = 0; word < 500; ++word)
                body += "word" + std::to_string(word) + " ";
            body += "</td><td>x</td></tr>";
        }
    }
    return body + "</tbody></table><p>After the ledger.</p>";
}

std::string longProseBody(int paragraphs)
{
    std::string body = "<h1>Prose</h1>";
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        body += "<p" + std::string(paragraph % 40 == 39 ? " style=\"page-break-before: always\"" : "") + ">Paragraph "
            + std::to_string(paragraph) + " of the long chapter, whose words run on over a few lines of the page and then some"
            + " more, <em>some of them leaning</em>, until it ends.</p>";
    return body;
}

TEST(LongChapterPages, TheFirstPagesCutAreTheWholeCutsFirstPages)
{
    struct Chapter {
        const char* name;
        std::string body;
    };
    const Chapter chapters[] = {
        { "a table of 600 rows", longTableBody(600) },
        { "prose", longProseBody(400) },
    };
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    for (const auto& chapter : chapters) {
        SCOPED_TRACE(chapter.name);
        const auto extracted = companion::extractXhtmlText(xhtmlChapter(chapter.body));
        const auto content = companiontest::chapterContentOf(extracted);
        const auto whole = companion::paginateText(extracted.text, layout, content);
        ASSERT_GT(whole.count(), 30u);
        const size_t size = extracted.text.size();
        struct Wanted {
            const char* name;
            companion::PagesWanted wanted;
            // Whether the chapter must be left cut in part.
            bool partial;
        };
        // A look ahead of a few hundred bytes measures the rows a little at a time, so the
        // cut stops and goes on again many times, at rows, spans and the tall row alike.
        const Wanted cases[] = {
            { "the first page", { 0 }, true },
            { "the first page, measured a little at a time", { 0, 1, 2, 300 }, true },
            { "a page deep in the chapter", { size * 2 / 3, 1, 2, 1000 }, true },
            { "deep, measured a little at a time", { size * 2 / 3, 1, 2, 200 }, true },
            { "the middle, where the tall row is", { size / 2, 1, 2, 500 }, true },
            { "twenty pages", { 0, 20, 2, 100 }, true },
            { "the last byte", { size - 1 }, false },
            { "past the text", { size + 10 }, false },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            const auto cut = companion::paginateTextAsFarAs(extracted.text, layout, content, testCase.wanted);
            EXPECT_EQ(cut.complete(), !testCase.partial);
            ASSERT_LE(cut.count(), whole.count());
            for (size_t page = 0; page < cut.count(); ++page)
                ASSERT_EQ(cut.range(page), whole.range(page)) << "page " << page;
            EXPECT_GE(cut.count(), testCase.wanted.pages);
            const size_t holding = whole.pageHolding(testCase.wanted.offset);
            EXPECT_GE(cut.count(), std::min(holding + 3, whole.count())) << "the page and the two after it";
            EXPECT_TRUE(cut.covers(testCase.wanted.offset, 2));
            if (testCase.partial)
                EXPECT_LT(cut.count(), whole.count() / 2 + holding + 2) << "not cut much past what was asked";
        }
    }
}

class LongChapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(longTableBody(1500)) },
            { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The second chapter.</p>") } };
        book.spine = { "one", "two" };
        companiontest::writeMiniEpub(folder.path(), book);
    }

    std::shared_ptr<companion::BookRenderer> open(std::shared_ptr<RecordingRendererDelegate> recorder)
    {
        auto renderer = companion::BookRenderer::create(folder.path().string(), recorder);
        renderer->view();
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }

    static void settle()
    {
        uitest::runUntilSettled();
    }

    uitest::UIScope scope;
    TemporaryFolder folder;
};

TEST_F(LongChapterTest, TheFirstPageShowsBeforeTheChapterIsCutAndTheRestFollowsUnmoved)
{
    auto recorder = std::make_shared<RecordingRendererDelegate>();
    auto renderer = open(recorder);
    auto chapter = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook())->chapters.at(0);
    const auto content = chapter->content();
    const auto whole = companion::paginateText(content->text, renderer->reflowLayout(), *content);
    ASSERT_GT(whole.count(), 20u);

    // The first page is up, its chapter's count not known yet: the chapter is not cut whole.
    ASSERT_FALSE(recorder->reflowPages.empty());
    EXPECT_EQ(recorder->reflowPages.front(), "0:1/0/0");
    ASSERT_FALSE(renderer->getActivePages().empty());

    // Turns past the pages cut so far cut on to them, and land where a whole cut puts them.
    for (size_t turn = 1; turn <= 6; ++turn) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
        base::RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(recorder->bookCFIs.back(), companion::positionOfOffset(*chapter, whole.range(6).first));

    // A search hit deep in the chapter shows the page a whole cut puts it on.
    auto hit = std::make_shared<lectoro::TextSearchResult>();
    hit->pageNumber = 0;
    hit->textOffset = content->text.find("Row 1400");
    hit->textLength = 8;
    ASSERT_NE(hit->textOffset, std::string::npos);
    renderer->highlightText("Row 1400", 0, std::string("#BBA3D0"), "#757575", { hit }, hit);
    base::RunLoop::main().runUntilIdle();
    const size_t hitPage = whole.pageHolding(hit->textOffset);
    EXPECT_EQ(recorder->reflowPages.back().rfind("0:" + std::to_string(hitPage + 1) + "/", 0), 0u) << recorder->reflowPages.back();
    EXPECT_EQ(recorder->bookCFIs.back(), companion::positionOfOffset(*chapter, hit->textOffset)) << "the position is the hit's";

    // Once cut on a worker, the page is reported again with its chapter's count, and every page
    // is the whole cut's.
    settle();
    EXPECT_EQ(recorder->reflowPages.back().rfind("0:" + std::to_string(hitPage + 1) + "/" + std::to_string(whole.count()) + "/", 0), 0u)
        << recorder->reflowPages.back();
    for (size_t page = 0; page < whole.count(); ++page) {
        auto cut = renderer->reflowPage(0, page);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->textStart, whole.range(page).first);
        EXPECT_EQ(cut->count, whole.count());
    }
}

TEST_F(LongChapterTest, AStoredPositionDeepInTheChapterOpensOnTheSameWords)
{
    auto probe = open(std::make_shared<RecordingRendererDelegate>());
    settle();
    auto deep = probe->reflowPage(0, 0);
    ASSERT_TRUE(deep);
    const size_t target = deep->count * 3 / 4;
    deep = probe->reflowPage(0, target);
    ASSERT_TRUE(deep);
    probe->clearObjects();

    auto recorder = std::make_shared<RecordingRendererDelegate>();
    int loads = 0;
    recorder->onDidLoadPage = [&](lectoro::RendererViewController& renderer, int64_t) {
        if (++loads == 1)
            renderer.jumpToCFIString(deep->cfi);
    };
    auto renderer = open(recorder);
    // The page holding the position is shown at once, cut to as far as it.
    ASSERT_FALSE(recorder->reflowPages.empty());
    EXPECT_EQ(recorder->reflowPages.back().rfind("0:" + std::to_string(target + 1) + "/", 0), 0u) << recorder->reflowPages.back();
    EXPECT_EQ(renderer->getCurrentCFI(), deep->cfi);
    settle();
    auto shown = renderer->currentReflowPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->index, target);
    EXPECT_EQ(shown->textStart, deep->textStart);
    EXPECT_EQ(renderer->getCurrentCFI(), deep->cfi);
}

// A hit the page's end cuts in two is marked on both pages, each the part it shows: the
// selected one in the selected colour, another in the hit colour.
TEST(LongChapterSearch, AHitThePageEndCutsIsMarkedOnBothPages)
{
    uitest::UIScope scope;
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(longProseBody(30)) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    auto recorder = std::make_shared<RecordingRendererDelegate>();
    auto renderer = companiontest::openOnScreen(folder.path(), recorder);
    const std::string& text = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook())->chapters.at(0)->content()->text;
    auto first = renderer->reflowPage(0, 0);
    auto second = renderer->reflowPage(0, 1);
    ASSERT_TRUE(first && second);
    // The page's last four letters and the next page's first four, as the search would match them.
    size_t end = first->textEnd;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    size_t start = second->textStart;
    while (start < text.size() && text[start] == ' ')
        ++start;
    ASSERT_GE(end, 4u);
    const std::string word = text.substr(end - 4, start + 4 - (end - 4));
    ASSERT_EQ(word.find('\n'), std::string::npos) << word;

    // The page's part of the word stands on paper before it is marked.
    ASSERT_EQ(companiontest::paintedAtBytes(*renderer, 0, end - 4, end), (std::array<int, 3> { 255, 255, 255 }));

    // #757575 and #BBA3D0 at a third over white paper.
    const std::array<int, 3> chosen { 207, 207, 207 }, hitColour { 215, 202, 229 };
    auto hit = std::make_shared<lectoro::TextSearchResult>();
    hit->pageNumber = 0;
    hit->textOffset = end - 4;
    hit->textLength = word.size();
    auto other = std::make_shared<lectoro::TextSearchResult>();
    other->pageNumber = 0;
    other->textOffset = 0;
    other->textLength = word.size();
    struct Case {
        const char* name;
        std::shared_ptr<lectoro::TextSearchResult> selected;
        std::array<int, 3> colour;
    };
    for (const Case& check : { Case { "selected", hit, chosen }, Case { "another hit selected", other, hitColour } }) {
        SCOPED_TRACE(check.name);
        renderer->highlightText(word, 0, std::string("#BBA3D0"), "#757575", { other, hit }, check.selected);
        base::RunLoop::main().runUntilIdle();
        ASSERT_EQ(renderer->currentReflowPage()->index, 0u);
        EXPECT_EQ(companiontest::paintedAtBytes(*renderer, 0, end - 4, end), check.colour);
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
        base::RunLoop::main().runUntilIdle();
        ASSERT_EQ(renderer->currentReflowPage()->index, 1u);
        EXPECT_EQ(companiontest::paintedAtBytes(*renderer, 0, start, start + 4), check.colour);
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Previous));
        base::RunLoop::main().runUntilIdle();
    }
}

} // namespace
