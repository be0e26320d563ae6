// A reflowable book read as a scroll instead of pages, the layout the reader stored taken
// at opening, and the alignment of the page's lines.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/SampleBooks.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/renderer/ReflowScroll.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <string>
#include <utility>

namespace {

using companion::RendererSwipe;
using companiontest::RecordingRendererDelegate;
using companiontest::samplePath;

class ReflowScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }

    std::shared_ptr<companion::BookRenderer> open(const std::string& book)
    {
        auto renderer = companion::BookRenderer::create(samplePath(book), delegate);
        renderer->view();
        // Queued work on the main run loop is drained first, and then the UI is left to settle, so
        // the test sees finished layout and delegate calls.
        base::RunLoop::main().runUntilIdle();
        settle();
        return renderer;
    }

    static void settle()
    {
        uitest::runUntilSettled();
    }

    // Declared before the delegate, so it is destroyed after it and after anything the test body
    // held.
    uitest::UIScope scope;
    // Each test gets a fresh delegate, and its recorded sizes, page counts, positions and page
    // strings are what the assertions read.
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
};

TEST_F(ReflowScrollTest, AChapterBecomesOneColumnInAScrollViewAndReportsAsItScrolls)
{
    auto renderer = open("sample-long-epub");
    ASSERT_FALSE(renderer->isScrollMode());
    // Chapter 0's page count in paged mode is kept to bound the scroll column's height. More than
    // two pages are needed so that a second page exists to start from.
    const auto pagesBefore = renderer->reflowPage(0, 0)->count;
    ASSERT_GT(pagesBefore, 2u);
    // Moving to the second page gives a reading position that is not the chapter's top. The
    // recorded sizes are cleared so that anything arriving afterwards can only come from the
    // scroll layout.
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    const std::string position = renderer->getCurrentCFI();
    delegate->chapterContentSizes.clear();
    delegate->bookContentSize.reset();

    // Pagination is switched off in place, with no reopening, so the page view must end up inside
    // the scroll view.
    renderer->enablePagination(false);
    ASSERT_TRUE(renderer->isScrollMode());
    auto scroll = renderer->scrollView();
    ASSERT_TRUE(scroll);
    auto page = renderer->pageView(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->superview(), scroll);
    const double view = renderer->view()->bounds().height();
    const double column = page->frame().height();
    // The chapter's lines, once each, in one column: about as tall as its pages.
    EXPECT_GT(column, view * static_cast<double>(pagesBefore - 1));
    // For example, with 5 pages and a 1024-point view, the column must fall strictly between 4096
    // and 6144 points.
    EXPECT_LT(column, view * static_cast<double>(pagesBefore + 1));
    EXPECT_EQ(scroll->contentSize().height, column);
    // In scroll mode the whole chapter counts as a single reflow page.
    EXPECT_EQ(renderer->reflowPage(0, 0)->count, 1u);
    // The reading position stays: the second page's first line is at the top.
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    // A nonzero offset shows the scroll view was moved to the saved position rather than left at
    // the column's top.
    EXPECT_GT(scroll->contentOffset().y, 0);

    // The book's sizes come again, in the column's points, for the slider to wait on.
    settle();
    ASSERT_TRUE(delegate->bookContentSize);
    ASSERT_EQ(delegate->chapterContentSizes.size(), renderer->pageNumbers().size());
    // Sizes arrive as integers, so the first chapter's size is the column height truncated.
    EXPECT_EQ(delegate->chapterContentSizes.front(), static_cast<int64_t>(column));
    // Its pages are the screens of its column.
    ASSERT_FALSE(delegate->chapterPageCounts.empty());
    ASSERT_EQ(delegate->chapterPageCounts.back().size(), renderer->pageNumbers().size());
    EXPECT_EQ(delegate->chapterPageCounts.back().front(),
        static_cast<int64_t>(companion::screensOfColumn(column, renderer->reflowLayout())));

    // A finger's drag scrolls; the position, the screen and the first word follow.
    ASSERT_TRUE(scroll->simulateDrag({ 0, -500 }));
    auto [offset, size] = delegate->contentPositions.back();
    EXPECT_EQ(offset, scroll->contentOffset().y);
    EXPECT_EQ(size, column);
    EXPECT_NE(renderer->getCurrentCFI(), position);
    // The last reported page string still starts with chapter 0.
    EXPECT_EQ(delegate->reflowPages.back().substr(0, 2), "0:");

    // A turn scrolls by a screen, and past the column's end into the next chapter's top.
    const double before = scroll->contentOffset().y;
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    // A turn adds one view height but stops at the last full screen. For example, offset 4800 in a
    // 5000-point column with a 1024 view gives 3976, not 5824.
    EXPECT_EQ(scroll->contentOffset().y, std::min(before + view, column - view));
    // Swipes repeat until the first active page leaves chapter 0, and a failed swipe ends the test
    // instead of looping.
    while (renderer->getActivePages().front().fileIndex == 0)
        ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    // Entering the next chapter starts at its top.
    EXPECT_EQ(renderer->scrollView()->contentOffset().y, 0);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Previous));
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_EQ(renderer->scrollView()->contentOffset().y, column - view) << "back into a chapter at its end";

    // A content position names a place in the column.
    renderer->navigateToPageNumber(renderer->getActivePages().front().href + "#contentPosition1234");
    EXPECT_EQ(renderer->scrollView()->contentOffset().y, 1234);
    EXPECT_EQ(delegate->contentPositions.back().first, 1234);

    // Back to pages: the page holding the reading position, no scroll view left.
    const std::string scrolledTo = renderer->getCurrentCFI();
    renderer->enablePagination(true);
    EXPECT_FALSE(renderer->scrollView());
    EXPECT_EQ(renderer->pageView(0)->superview(), renderer->view());
    EXPECT_EQ(renderer->getCurrentCFI(), scrolledTo);
    // The index is above 0 because the scrolled-to position lies past the chapter's first page.
    EXPECT_GT(renderer->currentReflowPage()->index, 0u);
}

TEST_F(ReflowScrollTest, TheStoredLayoutIsTakenBeforeTheFirstPage)
{
    // The stored layout is put on the delegate before the renderer exists, so it can only have
    // been read while the book was opening.
    delegate->storedLayout = std::make_shared<lectoro::ReaderFontSettingsVO>();
    delegate->storedLayout->fontSize = 3;
    delegate->storedLayout->scrollEnabled = true;
    delegate->storedLayout->readerMode = 1;
    delegate->storedLayout->textAlignment = 1;
    delegate->storedLayout->lineSpacing = 2;
    delegate->storedLayout->margin = 1;
    auto renderer = open("sample-reflowable-epub");
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    ASSERT_TRUE(epub->userReaderFontSettings);
    EXPECT_TRUE(epub->userReaderFontSettings->scrollEnabled);
    EXPECT_EQ(epub->userReaderFontSettings->readerMode, 1);
    const auto& settings = renderer->settings();
    EXPECT_EQ(settings.fontSizeStep, 3);
    // A stored scrollEnabled of true must come out as pagination turned off.
    EXPECT_FALSE(settings.paginationEnabled);
    EXPECT_EQ(settings.readerMode, 1);
    EXPECT_EQ(settings.textAlignment, 1);
    EXPECT_EQ(settings.lineSpacing, 2);
    EXPECT_EQ(settings.margin, 1);
    EXPECT_TRUE(renderer->isScrollMode());
    // Step 3 yields a 22-point layout font, showing the step was applied before the first page was
    // laid out.
    EXPECT_EQ(renderer->reflowLayout().fontSize, 22);
    ASSERT_TRUE(renderer->scrollView());
}

// Lines of a laid-out text: their left and right ends, by line.
std::map<double, std::pair<double, double>> lineEnds(const companion::PageTextLayout& layout)
{
    // Runs are keyed by their top y, so runs sharing a line merge into one entry, and the map
    // keeps lines in top-to-bottom order.
    std::map<double, std::pair<double, double>> lines;
    for (const auto& run : layout.runs()) {
        // try_emplace stores the run's ends only for a new line. For an existing line, the pair is
        // widened to cover the run.
        auto [found, added] = lines.try_emplace(run.rect.origin.y, run.rect.minX(), run.rect.maxX());
        if (!added) {
            found->second.first = std::min(found->second.first, run.rect.minX());
            found->second.second = std::max(found->second.second, run.rect.maxX());
        }
    }
    return lines;
}

TEST(PageTextAlignment, LinesSitBetweenTheMarginsAsChosen)
{
    uitest::UIScope scope;
    const std::string text = "The tide came in over the flats before anyone on the shore had seen it turn, "
                             "and by noon the causeway lay under a metre of grey water.\nShort line.";
    const ui::Size page { 400, 600 };
    companion::PageTextStyle style;
    style.insets = { 40, 30, 40, 50 };
    // left and right are the text area's edges, and every line must stay between them.
    const double left = style.insets.left;
    const double right = page.width - style.insets.right;
    auto laidOut = [&](int64_t alignment) {
        companion::PageTextStyle aligned = style;
        aligned.textAlignment = alignment;
        return companion::PageTextLayout(text, page, aligned);
    };
    auto leftLines = lineEnds(laidOut(0));
    // Left alignment gives the reference line count. More than two lines are needed so that some
    // line is neither the first paragraph's last line nor the short second paragraph.
    ASSERT_GT(leftLines.size(), 2u);
    for (auto [alignment, name] : { std::pair { 1, "centre" }, std::pair { 2, "right" }, std::pair { 3, "justify" } }) {
        SCOPED_TRACE(name);
        auto layout = laidOut(alignment);
        auto lines = lineEnds(layout);
        ASSERT_EQ(lines.size(), leftLines.size()) << "alignment moves lines, never breaks them elsewhere";
        size_t index = 0;
        for (const auto& [y, ends] : lines) {
            // The pre-increment makes index 1-based, so the final line is the one where index
            // equals the size.
            const bool last = ++index == lines.size();
            // The two final lines are treated as paragraph ends: the first paragraph's last line
            // and the one-line "Short line." paragraph.
            const bool paragraphEnd = last || index == lines.size() - 1;
            auto [minX, maxX] = ends;
            // Half a point of tolerance covers rounding in run rectangles.
            EXPECT_LE(maxX, right + 0.5);
            EXPECT_GE(minX, left - 0.5);
            if (alignment == 1)
                EXPECT_NEAR(minX - left, right - maxX, 1.0) << "line at " << y;
            else if (alignment == 2)
                EXPECT_NEAR(maxX, right, 0.5) << "line at " << y;
            else if (!paragraphEnd)
                EXPECT_NEAR(maxX, right, 0.5) << "line at " << y;
            else
                EXPECT_NEAR(minX, left, 0.5) << "a paragraph's last line stays left";
        }
        // Selections follow the words where they now stand.
        auto word = layout.rangeOfWords(1, 1);
        ASSERT_TRUE(word);
        // The word's rectangle must start where the first line's runs now start, so hit testing
        // moves along with the alignment.
        EXPECT_EQ(layout.rectForRange(*word).minX(), lines.begin()->second.first);
    }
}

} // namespace
