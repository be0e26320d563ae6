// A reflowable book on a turned tablet: two pages of a chapter side by side, turned together,
// counted in single pages, each column drawn as it is laid out.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageBookText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowSpread.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/SampleBooks.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using companion::RendererSwipe;
using companiontest::RecordingRendererDelegate;

TEST(ReflowSpread, TwoPagesOnlyOnATabletWiderThanTallInPages)
{
    using lectoro::RendererBookOrientationLandscape;
    using lectoro::RendererBookOrientationPortrait;
    const ui::Size turned { 1024, 768 };
    const ui::Size upright { 768, 1024 };
    struct Case {
        const char* name;
        companion::ReflowSpreadRule rule;
        ui::Size view;
        bool two;
    };
    const Case cases[] = {
        { "tablet turned", { true, true, false, 0 }, turned, true },
        { "tablet upright", { true, true, false, 0 }, upright, false },
        { "phone turned", { false, true, false, 0 }, { 844, 390 }, false },
        { "scrolling", { true, false, false, 0 }, turned, false },
        { "separation disabled", { true, true, true, 0 }, turned, false },
        { "held upright by the book", { true, true, false, RendererBookOrientationPortrait }, turned, false },
        { "held turned by the book", { true, true, false, RendererBookOrientationLandscape }, upright, true },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(companion::showsTwoReflowPages(testCase.rule, testCase.view), testCase.two) << testCase.name;
}

TEST(ReflowSpread, PagesPairFromTheChaptersFirstAndTheLastMayStandAlone)
{
    struct Case {
        size_t page;
        size_t count;
        size_t first;
        std::string label;
    };
    const Case cases[] = {
        { 0, 4, 0, "1,2" }, { 1, 4, 0, "1,2" }, { 3, 4, 2, "3,4" },
        { 4, 5, 4, "5" }, { 3, 5, 2, "3,4" }, { 0, 1, 0, "1" },
    };
    for (const auto& testCase : cases) {
        size_t first = companion::reflowSpreadFirst(testCase.page, true);
        EXPECT_EQ(first, testCase.first) << testCase.page << " of " << testCase.count;
        EXPECT_EQ(companion::reflowSpreadLabel(first, companion::reflowSpreadShown(first, testCase.count, true)),
            testCase.label);
    }
    EXPECT_EQ(companion::reflowSpreadFirst(3, false), 3u);
    EXPECT_EQ(companion::reflowSpreadShown(2, 4, false), 1u);
}

// A heading at the top of the left-hand page leaves the right-hand page's first line where
// the layout put it: each column's lines are sized by their own text, so the right-hand
// page is drawn exactly as it is beside a left-hand page set in the body's size.
TEST(ReflowSpread, AHeadingInTheLeftColumnLeavesTheRightColumnsLinesWhereTheyAreLaidOut)
{
    const ui::Size page { 1024, 768 };
    const std::string left = "Chapter One\n";
    const std::string text = left + "The right-hand page opens with this line and runs on below it.\nAnother line.";
    auto layoutWith = [&](std::vector<lectoro::EPUBHeading> headings) {
        companion::PageTextStyle style;
        style.headings = std::move(headings);
        style.columnWidth = companion::reflowSpreadPageWidth(page.width);
        style.columnLefts = companion::reflowSpreadColumnLefts(page.width, false);
        style.secondColumnAt = left.size();
        return companion::PageTextLayout(text, page, style);
    };
    const auto headed = layoutWith({ { 0, left.size() - 1, 1 } });
    const auto plain = layoutWith({});
    // The right-hand page's text, drawn at one pixel a point, as alpha bytes row by row.
    const double rightLeft = companion::reflowSpreadColumnLefts(page.width, false)[1];
    auto rightColumn = [&](const companion::PageTextLayout& layout) {
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(page.width), static_cast<int>(page.height)),
            &cairo_surface_destroy);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
        {
            print::Canvas canvas(context.get());
            companion::drawLayoutText(layout, canvas, ui::Color::black());
        }
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        std::vector<unsigned char> alpha;
        size_t ink = 0;
        for (int y = 0; y < static_cast<int>(page.height); ++y) {
            for (int x = static_cast<int>(rightLeft); x < static_cast<int>(page.width); ++x) {
                alpha.push_back(data[y * stride + x * 4 + 3]);
                ink += alpha.back() > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 100u) << "the right-hand page has text";
        return alpha;
    };
    // The layouts agree on the right-hand page; the painter must too.
    auto firstRight = [&](const companion::PageTextLayout& layout) {
        for (const auto& run : layout.runs()) {
            if (run.byteStart >= left.size())
                return run.rect;
        }
        return ui::Rect {};
    };
    ASSERT_EQ(firstRight(headed), firstRight(plain));
    ASSERT_EQ(firstRight(headed).minY(), headed.runs().front().rect.minY()) << "the heading stands level with it";
    EXPECT_TRUE(rightColumn(headed) == rightColumn(plain)) << "the right-hand page is drawn the same beside a heading";
}

class ReflowSpreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
        hold({ 1024, 768 }, ui::Orientation::LandscapeLeft);
    }

    void hold(const ui::Size& screen, ui::Orientation orientation)
    {
        ui::Environment::current().setScreenSize(screen);
        ui::Environment::current().setInterfaceOrientation(orientation);
        if (renderer) {
            renderer->view()->setFrame({ {}, screen });
            renderer->relayoutPages();
            settle();
        }
    }

    void open(const std::string& book = companiontest::samplePath("sample-long-epub"))
    {
        renderer = companion::BookRenderer::create(book, delegate);
        renderer->view()->setFrame({ {}, ui::Environment::current().screenBounds().size });
        base::RunLoop::main().runUntilIdle();
        settle();
    }

    static void settle()
    {
        uitest::runUntilSettled();
    }

    // Every word on screen stands in the column of its page, inside the page's margins:
    // the first page's in the left half, the second's in the right.
    void expectWordsInTheirColumns()
    {
        auto page = renderer->currentReflowPage();
        ASSERT_TRUE(page);
        auto shown = renderer->shownPageLayout(page->chapter);
        ASSERT_TRUE(shown);
        const auto& layout = renderer->reflowLayout();
        auto second = renderer->reflowPage(page->chapter, page->index + 1);
        const size_t secondStart = second ? second->textStart : page->textEnd;
        const double secondLeft = companion::reflowSpreadColumnLefts(1024, false)[1];
        for (const auto& run : shown->layout->runs()) {
            const bool right = shown->byteStart + run.byteStart >= secondStart;
            const double left = right ? secondLeft : 0;
            EXPECT_GE(run.rect.minX(), left + layout.insets.left - 0.5) << "page " << page->index << (right ? " right" : " left");
            EXPECT_LE(run.rect.maxX(), left + layout.pageSize.width - layout.insets.right + 0.5);
            EXPECT_LE(run.rect.maxY(), layout.pageSize.height - layout.insets.bottom + 0.5);
        }
    }

    // The page the owner last heard of: "chapter:pages/chapter's count/book's count".
    std::string heard() const { return delegate->reflowPages.empty() ? std::string() : delegate->reflowPages.back(); }

    uitest::UIScope scope;
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
    std::shared_ptr<companion::BookRenderer> renderer;
};

TEST_F(ReflowSpreadTest, TwoPagesTurnTogetherAndAreCountedOneByOne)
{
    open();
    ASSERT_TRUE(renderer->reflowLayout().twoPages);
    EXPECT_DOUBLE_EQ(renderer->reflowLayout().pageSize.width, companion::reflowSpreadPageWidth(1024));
    ASSERT_TRUE(renderer->reflowBookPageCount());
    const std::string total = std::to_string(*renderer->reflowBookPageCount());
    // The counts the owner hears are single pages.
    ASSERT_FALSE(delegate->chapterPageCounts.empty());
    int64_t sum = 0;
    for (int64_t number : renderer->pageNumbers()) {
        auto page = renderer->reflowPage(number, 0);
        ASSERT_TRUE(page);
        EXPECT_EQ(delegate->chapterPageCounts.back().at(static_cast<size_t>(number)), static_cast<int64_t>(page->count));
        sum += static_cast<int64_t>(page->count);
    }
    EXPECT_EQ(sum, *renderer->reflowBookPageCount());

    const size_t count = renderer->reflowPage(0, 0)->count;
    ASSERT_GT(count, 3u);
    EXPECT_EQ(heard(), "0:1,2/" + std::to_string(count) + "/" + total);
    // The text on screen runs over both pages.
    EXPECT_EQ(renderer->currentReflowPage()->textEnd, renderer->reflowPage(0, 1)->textEnd);
    expectWordsInTheirColumns();

    // Swipes through the chapter: two pages each, the last one alone when the count is odd.
    std::vector<std::string> labels;
    for (size_t first = 2; first < count; first += 2) {
        ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
        EXPECT_EQ(renderer->currentReflowPage()->index, first);
        std::string pages = std::to_string(first + 1);
        if (first + 1 < count)
            pages += "," + std::to_string(first + 2);
        EXPECT_EQ(heard(), "0:" + pages + "/" + std::to_string(count) + "/" + total);
        expectWordsInTheirColumns();
    }
    // The next swipe leaves the chapter; back comes its last pair (or last page).
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    EXPECT_EQ(renderer->currentReflowPage()->chapter, 1);
    EXPECT_EQ(renderer->currentReflowPage()->index, 0u);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Previous));
    EXPECT_EQ(renderer->currentReflowPage()->chapter, 0);
    EXPECT_EQ(renderer->currentReflowPage()->index, (count - 1) - (count - 1) % 2);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Previous));
    EXPECT_EQ(renderer->currentReflowPage()->index, (count - 1) - (count - 1) % 2 - 2);
}

TEST_F(ReflowSpreadTest, APlaceOnTheRightHandPageIsSelectableAndFoundAgainAfterATurn)
{
    open();
    auto right = renderer->reflowPage(0, 3);
    ASSERT_TRUE(right);
    const std::string& text = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook())
                                  ->chapters.front()->content()->text;
    // A word in the middle of the right-hand page.
    size_t byte = text.find(' ', (right->textStart + right->textEnd) / 2) + 1;
    ASSERT_LT(byte, right->textEnd);
    const auto unit = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte)));

    renderer->navigateToPageNumber("0");
    renderer->jumpToCFIString(renderer->reflowPage(0, 2)->cfi);
    ASSERT_EQ(renderer->currentReflowPage()->index, 2u);
    ASSERT_TRUE(renderer->selectRange(0, unit, unit + 3));
    const auto& selection = renderer->selection();
    ASSERT_TRUE(selection);
    EXPECT_GT(selection->rectInView.minX(), 1024.0 / 2) << "the selection stands on the right-hand page";
    EXPECT_GT(selection->rectInView.minY(), 0);
    EXPECT_LT(selection->rectInView.maxY(), 768);
    // A finger on the same place selects the same word.
    ui::Point middle { selection->rectInView.midX(), selection->rectInView.midY() };
    const auto range = selection->range;
    renderer->clearSelection();
    ASSERT_TRUE(renderer->selectBetweenPoints(middle, middle));
    EXPECT_LE(renderer->selection()->range.start, range.start);
    EXPECT_GE(renderer->selection()->range.end, range.start + 1);

    // Reading from the right-hand page's place, upright shows the page holding it.
    renderer->clearSelection();
    const std::string cfi = renderer->reflowPage(0, 3)->cfi;
    renderer->jumpToCFIString(cfi);
    ASSERT_EQ(renderer->currentReflowPage()->index, 2u) << "the pair holding the place";
    EXPECT_EQ(heard().substr(0, 6), "0:3,4/");
    hold({ 768, 1024 }, ui::Orientation::Portrait);
    EXPECT_FALSE(renderer->reflowLayout().twoPages);
    auto shown = renderer->currentReflowPage();
    ASSERT_TRUE(shown);
    EXPECT_LE(shown->textStart, right->textStart);
    EXPECT_GT(shown->textEnd, right->textStart);
    EXPECT_EQ(renderer->getCurrentCFI(), cfi);
    EXPECT_EQ(heard().find(','), std::string::npos) << "one page upright: " << heard();
}

// A reader on any page of a chapter who turns the tablet sees the two pages holding it, and
// turned back the page they were on: the position is where the page starts, not the pair's
// first. A pair turned to while turned is read from its first page.
TEST_F(ReflowSpreadTest, ATurnOfTheTabletAndBackKeepsThePage)
{
    hold({ 768, 1024 }, ui::Orientation::Portrait);
    open();
    ASSERT_FALSE(renderer->reflowLayout().twoPages);
    const size_t count = renderer->reflowPage(0, 0)->count;
    ASSERT_GT(count, 4u);
    for (size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        renderer->jumpToCFIString(renderer->reflowPage(0, index)->cfi);
        ASSERT_EQ(renderer->currentReflowPage()->index, index);
        const std::string cfi = renderer->getCurrentCFI();
        const size_t at = renderer->currentReflowPage()->textStart;
        for (int round = 0; round < 2; ++round) {
            hold({ 1024, 768 }, ui::Orientation::LandscapeLeft);
            ASSERT_TRUE(renderer->reflowLayout().twoPages);
            auto pair = renderer->currentReflowPage();
            ASSERT_TRUE(pair);
            EXPECT_LE(pair->textStart, at) << "turned, the pair holds the page's first words";
            EXPECT_GT(pair->textEnd, at);
            EXPECT_EQ(renderer->getCurrentCFI(), cfi) << "turned";
            hold({ 768, 1024 }, ui::Orientation::Portrait);
            EXPECT_EQ(renderer->currentReflowPage()->index, index);
            EXPECT_EQ(renderer->getCurrentCFI(), cfi);
        }
    }
    // Turned, a swipe: upright, the page holding the new pair's first words.
    hold({ 1024, 768 }, ui::Orientation::LandscapeLeft);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    auto pair = renderer->currentReflowPage();
    ASSERT_TRUE(pair);
    const size_t pairStart = pair->textStart;
    hold({ 768, 1024 }, ui::Orientation::Portrait);
    auto upright = renderer->currentReflowPage();
    ASSERT_TRUE(upright);
    EXPECT_LE(upright->textStart, pairStart);
    EXPECT_GT(upright->textEnd, pairStart);
}

// Every picture on screen is painted, the right-hand page's as well as the left's.
TEST_F(ReflowSpreadTest, APictureOnTheRightHandPageIsPainted)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        companiontest::xhtmlChapter("<h1>Left</h1><p>Words on the left-hand page.</p>"
                                    "<p style=\"page-break-before: always\">The right-hand page.</p>"
                                    "<p><img src=\"red.png\" width=\"200\" height=\"100\" alt=\"red\"/></p>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/red.png", 40, 20, 1, 0, 0);
    open(folder.string());
    ASSERT_TRUE(renderer->reflowLayout().twoPages);
    ASSERT_EQ(renderer->reflowPage(0, 0)->count, 2u) << "the picture's page beside the heading's";
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const auto boxes = shown->layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const ui::Rect box = boxes.front().rect;
    EXPECT_GT(box.minX(), companion::reflowSpreadColumnLefts(1024, false)[1]) << "on the right-hand page";
    const std::array<int, 3> red { 255, 0, 0 };
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, box.center()), red);
    renderer.reset();
}

// A chapter of one page shown alone in a spread stands where its spine item names, or in the
// middle when it is only a picture (a cover), not on one half beside an empty one; a short
// chapter of words naming no side keeps the first page's place. The chapter after it pairs
// its pages as before.
TEST_F(ReflowSpreadTest, AChapterOfOnePageStandsWhereItsSpineItemOrItsPicturePutsIt)
{
    const double column = companion::reflowSpreadPageWidth(1024);
    const double secondLeft = companion::reflowSpreadColumnLefts(1024, false)[1];
    // The spine item's properties, whether the chapter is a picture alone, where it starts.
    struct Case {
        std::string properties;
        bool picture;
        double left;
    };
    const Case cases[] = {
        { "", true, (1024 - column) / 2 },
        { "page-spread-right", true, secondLeft },
        { "page-spread-left", true, 0 },
        { "page-spread-center", false, (1024 - column) / 2 },
        { "", false, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE((testCase.picture ? "a cover " : "words ") + testCase.properties);
        companion::testing::TemporaryFolder folder;
        companiontest::MiniEpub book;
        book.items = { { "first", "first.xhtml", "application/xhtml+xml",
                           companiontest::xhtmlChapter(testCase.picture
                                   ? "<div><img src=\"cover.png\" alt=\"cover\"/></div>"
                                   : "<p>A short foreword.</p>") },
            { "next", "next.xhtml", "application/xhtml+xml",
                companiontest::xhtmlChapter("<p>Left page.</p><p style=\"page-break-before: always\">Right page.</p>") } };
        book.spine = { testCase.properties.empty() ? "first" : "first properties=\"" + testCase.properties + "\"",
            "next" };
        companiontest::writeMiniEpub(folder.path(), book);
        companiontest::writeColourPicture(folder.path() / "OEBPS/cover.png", 60, 90, 0, 0, 1);
        open(folder.string());
        ASSERT_TRUE(renderer->reflowLayout().twoPages);
        ASSERT_EQ(renderer->reflowPage(0, 0)->count, 1u);
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown);
        const auto& layout = *shown->layout;
        const auto& insets = renderer->reflowLayout().insets;
        ASSERT_EQ(layout.runs().empty(), testCase.picture);
        for (const auto& run : layout.runs()) {
            EXPECT_GE(run.rect.minX(), testCase.left + insets.left - 0.5);
            EXPECT_LE(run.rect.maxX(), testCase.left + column - insets.right + 0.5);
        }
        if (testCase.picture) {
            ASSERT_EQ(layout.pictureBoxes().size(), 1u);
            const ui::Rect box = layout.pictureBoxes().front().rect;
            EXPECT_NEAR(box.minX(), testCase.left + insets.left, 1) << "at the start of where it stands";
            const std::array<int, 3> blue { 0, 0, 255 };
            EXPECT_EQ(companiontest::paintedAt(*renderer, 0, box.center()), blue);
        }
        EXPECT_EQ(heard().substr(0, 4), "0:1/");
        // On into the next chapter: its two pages side by side, from the left.
        ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
        EXPECT_EQ(heard().substr(0, 6), "1:1,2/");
        expectWordsInTheirColumns();
        renderer.reset();
    }
}

} // namespace
