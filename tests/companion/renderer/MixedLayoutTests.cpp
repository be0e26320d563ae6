// A book mixing fixed pages and flowing chapters (a spine item's own rendition:layout): each
// chapter is laid out as its item says, while positions, search and turning run through both.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "companion/MiniEpub.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/renderer/TestPictures.h"
#include "companion/search/BookTextSearchController.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using companion::RendererSwipe;
using companion::testing::TemporaryFolder;
using companiontest::RecordingRendererDelegate;
using companiontest::xhtmlChapter;

// A plate (a fixed page 1200 by 800 showing a green picture and a caption), a long flowing
// chapter, and a closing fixed page: the package says how most items are laid out, the odd
// ones say so themselves.
std::shared_ptr<TemporaryFolder> writeMixedBook(bool packageFixed)
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    if (packageFixed)
        book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string viewport = R"(<meta name="viewport" content="width=1200, height=800"/><style>body { margin: 0 }</style>)";
    book.items.emplace_back("plate", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<div><img src="green.png" width="1200" height="700" alt="a field"/></div><p>Plate caption marigold.</p>)", viewport));
    std::string prose;
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        prose += "<p>Paragraph " + std::to_string(paragraph)
            + " of the flowing chapter, long enough to take a few lines of the page as it wraps along.</p>";
    prose += "<p>The last flowing word is marigold.</p>";
    book.items.emplace_back("prose", "prose.xhtml", "application/xhtml+xml", xhtmlChapter(prose));
    book.items.emplace_back("end", "end.xhtml", "application/xhtml+xml",
        xhtmlChapter("<p>The end plate.</p><p>Second block of the plate.</p>", viewport));
    const std::string fixed = R"( properties="rendition:layout-pre-paginated")";
    const std::string flowing = R"( properties="rendition:layout-reflowable")";
    if (packageFixed)
        book.spine = { "plate", "prose" + flowing, "end" };
    else
        book.spine = { "plate" + fixed, "prose", "end" + fixed };
    companiontest::writeMiniEpub(folder->path(), book);
    companiontest::writeColourPicture(folder->path() / "OEBPS/green.png", 120, 70, 0, 0.5, 0);
    return folder;
}

class MixedLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }
    std::shared_ptr<companion::BookRenderer> open(const TemporaryFolder& folder)
    {
        auto renderer = companion::BookRenderer::create(folder.string(), delegate);
        renderer->view()->setFrame({ {}, { 768, 1024 } });
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }
    static int64_t shownChapter(companion::BookRenderer& renderer)
    {
        auto active = renderer.getActivePages();
        return active.size() == 1 ? active.front().fileIndex : -1;
    }
    uitest::UIScope scope;
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
};

TEST_F(MixedLayoutTest, EachSpineItemKeepsItsOwnLayoutAndTheBookFlows)
{
    for (bool packageFixed : { false, true }) {
        SCOPED_TRACE(packageFixed ? "a fixed package with a flowing item" : "a flowing package with fixed items");
        auto folder = writeMixedBook(packageFixed);
        auto book = companion::loadEpubBook(folder->string());
        ASSERT_TRUE(book.ok()) << book.error().localizedDescription();
        const auto& chapters = book.value()->chapters;
        ASSERT_EQ(chapters.size(), 3u);
        EXPECT_EQ((std::array<int, 3> { chapters[0]->layout, chapters[1]->layout, chapters[2]->layout }),
            (std::array<int, 3> { 1, 0, 1 }));
        // One chapter flows, so the reader reads the book as a flowing one.
        EXPECT_TRUE(book.value()->isReflowable());
    }
}

TEST_F(MixedLayoutTest, APackageWhoseItemsAreAllFixedIsAFixedLayoutBook)
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub mini;
    mini.items.emplace_back("a", "a.xhtml", "application/xhtml+xml", xhtmlChapter("<p>A</p>"));
    mini.items.emplace_back("b", "b.xhtml", "application/xhtml+xml", xhtmlChapter("<p>B</p>"));
    mini.spine = { R"(a properties="rendition:layout-pre-paginated")", R"(b properties="rendition:layout-pre-paginated page-spread-left")" };
    companiontest::writeMiniEpub(folder->path(), mini);
    auto book = companion::loadEpubBook(folder->string());
    ASSERT_TRUE(book.ok());
    EXPECT_TRUE(book.value()->isFixedLayout());
    EXPECT_EQ(book.value()->chapters[1]->pageSpread, lectoro::EPUBPageSpread::Left);
}

TEST_F(MixedLayoutTest, AFixedPageShowsAtItsViewportAndAFlowingChapterFlows)
{
    auto folder = writeMixedBook(false);
    auto renderer = open(*folder);
    ASSERT_EQ(shownChapter(*renderer), 0);

    // The plate: its viewport scaled whole into the view (1200 x 800 into 768 wide), one page.
    EXPECT_EQ(renderer->pageSize(0), (ui::Size { 1200, 800 }));
    const ui::Rect plate = renderer->pageView(0)->frame();
    EXPECT_NEAR(plate.size.width, 768, 1);
    EXPECT_NEAR(plate.size.height, 512, 1);
    EXPECT_NEAR(plate.midY(), 512, 1);
    auto platePage = renderer->reflowPage(0, 0);
    ASSERT_TRUE(platePage);
    EXPECT_EQ(platePage->count, 1u);
    const auto* plateLayout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(plateLayout);
    ASSERT_EQ(plateLayout->pictureBoxes().size(), 1u);
    EXPECT_EQ(plateLayout->pictureBoxes().front().rect.size, (ui::Size { 1200, 700 }));
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, { 384, 100 }), (std::array<int, 3> { 0, 128, 0 }));

    // The flowing chapter: the view's size, the reader's type, several pages.
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    ASSERT_EQ(shownChapter(*renderer), 1);
    EXPECT_EQ(renderer->pageSize(1), (ui::Size { 768, 1024 }));
    EXPECT_EQ(renderer->pageView(1)->frame().size, (ui::Size { 768, 1024 }));
    auto first = renderer->reflowPage(1, 0);
    ASSERT_TRUE(first);
    EXPECT_GT(first->count, 2u);
    EXPECT_EQ(renderer->textLayoutForPage(1)->style().fontSize, renderer->reflowLayout().fontSize);

    // Turning runs through the chapter's pages into the closing plate, and back.
    size_t turns = 0;
    while (shownChapter(*renderer) == 1 && turns < 100) {
        ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
        ++turns;
    }
    EXPECT_EQ(turns, first->count);
    EXPECT_EQ(shownChapter(*renderer), 2);
    EXPECT_EQ(renderer->pageSize(2), (ui::Size { 1200, 800 }));
    EXPECT_FALSE(renderer->swipe(RendererSwipe::Next));
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Previous));
    EXPECT_EQ(shownChapter(*renderer), 1);
    EXPECT_EQ(renderer->currentReflowPage()->index, first->count - 1);

    // A larger type cuts the flowing chapter into more pages and leaves the plates alone.
    renderer->didFontSizeChanged(5);
    EXPECT_GT(renderer->reflowPage(1, 0)->count, first->count);
    EXPECT_EQ(renderer->reflowPage(0, 0)->count, 1u);
    EXPECT_EQ(renderer->pageSize(0), (ui::Size { 1200, 800 }));
}

TEST_F(MixedLayoutTest, PositionsAndSearchRunThroughBothKinds)
{
    auto folder = writeMixedBook(false);
    auto renderer = open(*folder);
    uitest::runUntilSettled();
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub && epub->isBookContentLoaded);
    // Every chapter's positions, the plates' blocks too; the book's pages count a plate as one.
    ASSERT_EQ(epub->bookCFIs.size(), 3u);
    EXPECT_EQ(epub->bookCFIs[2].chapterCFIArray.size(), 2u);
    ASSERT_TRUE(renderer->reflowBookPageCount());
    EXPECT_EQ(*renderer->reflowBookPageCount(), static_cast<int64_t>(2 + renderer->reflowPage(1, 0)->count));

    // A position on the closing plate's second block opens the plate, and it is the CFI reported.
    const std::string second = epub->bookCFIs[2].chapterCFIArray[1];
    renderer->jumpToCFIString(second);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(shownChapter(*renderer), 2);
    EXPECT_EQ(companion::offsetOfPosition(*epub->chapters[2], renderer->getCurrentCFI()),
        companion::offsetOfPosition(*epub->chapters[2], second));
    // A word deep in the flowing chapter opens the page holding it.
    const auto& prose = *epub->chapters[1];
    const size_t last = prose.content()->text.rfind("marigold");
    renderer->jumpToCFIString(companion::positionOfOffset(prose, last));
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(shownChapter(*renderer), 1);
    auto page = renderer->currentReflowPage();
    ASSERT_TRUE(page);
    EXPECT_GT(page->index, 0u);
    EXPECT_LE(page->textStart, last);
    EXPECT_GT(page->textEnd, last);

    // Search finds the word on the plate and in the flowing chapter, and the word on the
    // plate is selected where the plate's own layout sets it.
    companion::BookTextSearchController search(epub, "");
    auto hits = search.getSearchResultForText("marigold", 0, 10);
    std::vector<std::string> pages;
    for (const auto& hit : hits)
        pages.push_back(hit->pageIndex());
    EXPECT_EQ(pages, (std::vector<std::string> { "plate.xhtml", "prose.xhtml" }));
    renderer->navigateToPageNumber("0");
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(shownChapter(*renderer), 0);
    ASSERT_TRUE(renderer->selectText(0, "marigold"));
    const ui::Rect word = renderer->selection()->rectOnPage;
    EXPECT_GT(word.origin.y, 700) << "under the plate's picture, in the plate's own points";
    EXPECT_LT(word.maxY(), 800);
}

TEST_F(MixedLayoutTest, AScrolledBookShowsAFixedPageWholeOnOneScreen)
{
    auto folder = writeMixedBook(false);
    auto renderer = open(*folder);
    renderer->enablePagination(false);
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(renderer->scrollView());
    EXPECT_EQ(renderer->scrollView()->contentSize().height, 1024);
    const ui::Rect plate = renderer->pageView(0)->frame();
    EXPECT_NEAR(plate.size.width, 768, 1);
    EXPECT_NEAR(plate.size.height, 512, 1);
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    EXPECT_EQ(renderer->getCurrentCFI(), companion::positionOfOffset(*epub->chapters[0], 0));
    // The flowing chapter is a column taller than the view.
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    EXPECT_EQ(shownChapter(*renderer), 1);
    EXPECT_GT(renderer->scrollView()->contentSize().height, 2 * 1024);
}

// A tall plate (600 by 900) scaled to the view's height stands above the strip the reader
// keeps over the view's foot, as large as the rest of the view lets it; the flowing chapter
// keeps its pages. Without a strip it takes the whole height again.
TEST_F(MixedLayoutTest, AFixedPageStandsAboveTheReadersStrip)
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    book.items.emplace_back("plate", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<div><img src="green.png" width="600" height="900" alt="a field"/></div>)",
            R"(<meta name="viewport" content="width=600, height=900"/><style>body { margin: 0 }</style>)"));
    book.items.emplace_back("prose", "prose.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The prose after it.</p>"));
    book.spine = { R"(plate properties="rendition:layout-pre-paginated")", "prose" };
    companiontest::writeMiniEpub(folder->path(), book);
    companiontest::writeColourPicture(folder->path() / "OEBPS/green.png", 60, 90, 0, 0.5, 0);
    auto renderer = open(*folder);
    ASSERT_EQ(shownChapter(*renderer), 0);
    const auto proseStarts = renderer->reflowPage(1, 0);
    ASSERT_TRUE(proseStarts);
    struct Case {
        double strip;
        double height;
    };
    for (const Case& testCase : { Case { 40, 984 }, Case { 0, 1024 }, Case { 30, 994 } }) {
        SCOPED_TRACE(testCase.strip);
        renderer->setPageStripHeight(testCase.strip);
        const ui::Rect plate = renderer->pageView(0)->frame();
        EXPECT_NEAR(plate.minY(), 0, 0.5);
        EXPECT_NEAR(plate.maxY(), 1024 - testCase.strip, 0.5) << "the page's foot just above the strip";
        EXPECT_NEAR(plate.size.height, testCase.height, 0.5);
        EXPECT_NEAR(plate.size.width, testCase.height * 600 / 900, 0.5);
        EXPECT_NEAR(plate.midX(), 384, 0.5);
    }
    // Turning away and back keeps it there; the prose is cut as before.
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    EXPECT_EQ(renderer->reflowPage(1, 0)->textEnd, proseStarts->textEnd);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Previous));
    EXPECT_NEAR(renderer->pageView(0)->frame().maxY(), 994, 0.5);
}

} // namespace
