// Which fixed pages share the screen: spreads among the fixed pages of a book that also
// flows, each spine item's own rendition:spread, and the orientation a page is made for
// (rendition:orientation), which the reader cannot lock the device to: a page made for the
// other orientation is shown alone and whole.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using companion::RendererSwipe;
using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

struct Page {
    Page(std::string name, std::string properties = {}, double width = 600, double height = 800)
        : name(std::move(name))
        , properties(std::move(properties))
        , width(width)
        , height(height)
    {
    }
    std::string name;
    // Spine item properties ("rendition:spread-none"); a page flows when it names
    // rendition:layout-reflowable.
    std::string properties;
    double width;
    double height;
};

std::shared_ptr<TemporaryFolder> writeBook(const std::vector<Page>& pages, const std::string& metadata)
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)" + metadata;
    for (const auto& page : pages) {
        std::string body = "<p>Page " + page.name + ".</p>";
        std::string head;
        if (page.properties.find("layout-reflowable") != std::string::npos) {
            for (int paragraph = 0; paragraph < 40; ++paragraph)
                body += "<p>A flowing paragraph long enough to wrap along a few lines of the reader's page.</p>";
        } else {
            head = R"(<meta name="viewport" content="width=)" + std::to_string(static_cast<int>(page.width)) + ", height="
                + std::to_string(static_cast<int>(page.height)) + R"("/>)";
        }
        book.items.emplace_back(page.name, page.name + ".xhtml", "application/xhtml+xml", xhtmlChapter(body, head));
        book.spine.push_back(page.properties.empty() ? page.name : page.name + " properties=\"" + page.properties + "\"");
    }
    companiontest::writeMiniEpub(folder->path(), book);
    return folder;
}

class SpreadOrientation : public ::testing::Test {
protected:
    std::shared_ptr<companion::BookRenderer> open(const TemporaryFolder& folder, bool turned)
    {
        const ui::Size screen = turned ? ui::Size { 1024, 768 } : ui::Size { 768, 1024 };
        ui::Environment::current().setScreenSize(screen);
        ui::Environment::current().setInterfaceOrientation(turned ? ui::Orientation::LandscapeLeft : ui::Orientation::Portrait);
        auto renderer = companion::BookRenderer::create(folder.string(), delegate);
        renderer->view()->setFrame({ {}, screen });
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }
    // The pages on screen, each with where it stands: "L" left of the fold, "R" right of
    // it, "C" alone in the middle.
    static std::string shown(companion::BookRenderer& renderer)
    {
        std::string text;
        const double middle = renderer.view()->bounds().size.width / 2;
        for (const auto& page : renderer.getActivePages()) {
            const ui::Rect frame = renderer.pageView(page.fileIndex)->frame();
            const char* side = std::abs(frame.midX() - middle) < 1 ? "C" : frame.midX() < middle ? "L" : "R";
            text += (text.empty() ? "" : " ") + std::to_string(page.fileIndex) + side;
        }
        return text;
    }
    // Every screen from the first to the last, turning forward.
    static std::vector<std::string> screens(companion::BookRenderer& renderer)
    {
        std::vector<std::string> all { shown(renderer) };
        for (int turns = 0; turns < 200 && renderer.swipe(RendererSwipe::Next); ++turns) {
            base::RunLoop::main().runUntilIdle();
            if (all.back() != shown(renderer))
                all.push_back(shown(renderer));
        }
        return all;
    }
    uitest::UIScope scope;
    std::shared_ptr<companiontest::RecordingRendererDelegate> delegate = std::make_shared<companiontest::RecordingRendererDelegate>();
};

TEST_F(SpreadOrientation, FixedPagesOfABookThatAlsoFlowsMakeSpreads)
{
    auto folder = writeBook({ { "p0" }, { "p1" }, { "prose", "rendition:layout-reflowable" }, { "p3", "rendition:spread-none" },
                                { "p4" }, { "p5" } },
        "");
    auto book = companion::loadEpubBook(folder->string());
    ASSERT_TRUE(book.ok());
    EXPECT_TRUE(book.value()->isReflowable()) << "one chapter flows: the book is read as a flowing one";

    auto turned = open(*folder, true);
    EXPECT_EQ(screens(*turned), (std::vector<std::string> { "0L 1R", "2C", "3C", "4L 5R" }));
    // The flowing chapter fills the screen alone and turns through its own pages.
    turned->navigateToPageNumber("2");
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(turned->currentReflowPage());
    EXPECT_GT(turned->currentReflowPage()->count, 1u);
    EXPECT_EQ(turned->pageView(2)->frame().size.width, 1024);
    // Back from the flowing chapter's first page opens the spread before it, and the reading
    // position is its first page's.
    ASSERT_TRUE(turned->swipe(RendererSwipe::Previous));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(shown(*turned), "0L 1R");
    EXPECT_NE(turned->getCurrentCFI().find("[p0]"), std::string::npos) << turned->getCurrentCFI();
    // Scrolled, a page at a time; in pages again, the spread.
    turned->enablePagination(false);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(turned->getActivePages().size(), 1u);
    turned->enablePagination(true);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(shown(*turned), "0L 1R");

    // Upright, a page at a time.
    auto upright = open(*folder, false);
    EXPECT_EQ(screens(*upright), (std::vector<std::string> { "0C", "1C", "2C", "3C", "4C", "5C" }));
}

TEST_F(SpreadOrientation, EachPageMayNameItsOwnSpread)
{
    struct Case {
        const char* name;
        std::string metadata;
        std::vector<Page> pages;
        bool turned;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "pages asking for spreads upright too, in a book that asks for none",
            R"(<meta property="rendition:spread">none</meta>)",
            { { "p0", "rendition:spread-both" }, { "p1", "rendition:spread-both" }, { "p2" }, { "p3" } }, false,
            { "0L 1R", "2C", "3C" } },
        { "pages asking for none in a book of spreads", "",
            { { "p0" }, { "p1", "rendition:spread-none" }, { "p2" }, { "p3" } }, true, { "0C", "1C", "2L 3R" } },
        { "pages asking for spreads in landscape only stay alone upright",
            R"(<meta property="rendition:spread">both</meta>)",
            { { "p0", "rendition:spread-landscape" }, { "p1", "rendition:spread-landscape" }, { "p2" }, { "p3" } }, false,
            { "0C", "1C", "2L 3R" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto folder = writeBook(testCase.pages, testCase.metadata);
        auto renderer = open(*folder, testCase.turned);
        EXPECT_EQ(screens(*renderer), testCase.expected);
    }
}

// A page that could share the screen but has no partner beside it, and names no side, stands
// alone in the middle as large as the screen lets it; one the book places on a side keeps it.
TEST_F(SpreadOrientation, APageWithoutAPartnerStandsAloneInTheMiddle)
{
    struct Case {
        const char* name;
        std::string metadata;
        std::vector<Page> pages;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "a wide page asking for spreads, none beside it", R"(<meta property="rendition:spread">landscape</meta>)",
            { { "p0" }, { "p1" }, { "wide", "", 1800, 1200 }, { "p3", "rendition:spread-none" } },
            { "0L 1R", "2C", "3C" } },
        { "a fixed page between flowing chapters", "",
            { { "prose", "rendition:layout-reflowable" }, { "plate" }, { "more", "rendition:layout-reflowable" } },
            { "0C", "1C", "2C" } },
        { "a book of one page", "", { { "only" } }, { "0C" } },
        { "the last of an odd number", "", { { "p0" }, { "p1" }, { "p2" } }, { "0L 1R", "2C" } },
        { "a page placed on the right keeps its side", "",
            { { "cover", "page-spread-right" }, { "p1" }, { "p2" } }, { "0R", "1L 2R" } },
        { "a page placed on the left keeps its side", "",
            { { "p0", "page-spread-left" }, { "p1", "rendition:spread-none" } }, { "0L", "1C" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto folder = writeBook(testCase.pages, testCase.metadata);
        auto renderer = open(*folder, true);
        EXPECT_EQ(screens(*renderer), testCase.expected);
    }

    // Alone, a wide page spans the turned screen and a tall one takes its height.
    auto folder = writeBook({ { "p0" }, { "p1" }, { "wide", "", 1800, 1200 }, { "p3", "rendition:spread-none" } },
        R"(<meta property="rendition:spread">landscape</meta>)");
    auto turned = open(*folder, true);
    turned->navigateToPageNumber("2");
    base::RunLoop::main().runUntilIdle();
    const ui::Rect wide = turned->pageView(2)->frame();
    EXPECT_NEAR(wide.size.width, 1024, 1);
    EXPECT_NEAR(wide.size.height, 1024.0 * 1200 / 1800, 1);
    auto one = writeBook({ { "only" } }, "");
    auto alone = open(*one, true);
    const ui::Rect tall = alone->pageView(0)->frame();
    EXPECT_NEAR(tall.size.height, 768, 1);
    EXPECT_NEAR(tall.size.width, 576, 1);
}

TEST_F(SpreadOrientation, APageMadeForTheOtherOrientationIsShownAloneAndWhole)
{
    struct Case {
        const char* name;
        std::string metadata;
        std::vector<Page> pages;
        bool turned;
        std::vector<std::string> expected;
    };
    const Page landscapePage { "wide", "rendition:orientation-landscape", 1200, 800 };
    const std::vector<Case> cases {
        { "a portrait book on a turned tablet: no spreads", R"(<meta property="rendition:orientation">portrait</meta>)",
            { { "p0" }, { "p1" }, { "p2" } }, true, { "0C", "1C", "2C" } },
        { "a page made for portrait among others on a turned tablet", "",
            { { "p0" }, { "p1" }, { "tall", "rendition:orientation-portrait" }, { "p3" }, { "p4" } }, true,
            { "0L 1R", "2C", "3L 4R" } },
        { "a page made for landscape in a book of spreads upright",
            R"(<meta property="rendition:spread">both</meta>)", { { "p0" }, landscapePage, { "p2" }, { "p3" } }, false,
            { "0C", "1C", "2L 3R" } },
        { "a landscape book upright, a page at a time",
            R"(<meta property="rendition:orientation">landscape</meta><meta property="rendition:spread">both</meta>)",
            { { "a", "", 1200, 800 }, { "b", "", 1200, 800 } }, false, { "0C", "1C" } },
        { "a landscape book turned shows its wide pages one at a time",
            R"(<meta property="rendition:orientation">landscape</meta>)",
            { { "a", "", 1200, 800 }, { "b", "", 1200, 800 } }, true, { "0C", "1C" } },
        { "a landscape book asking for spreads turned pairs its pages",
            R"(<meta property="rendition:orientation">landscape</meta><meta property="rendition:spread">landscape</meta>)",
            { { "a", "", 1200, 800 }, { "b", "", 1200, 800 } }, true, { "0L 1R" } },
        // Paired, each would take about 40 % of the screen.
        { "wide pages turned, spreads left to the reader: one at a time", "",
            { { "a", "", 1800, 1200 }, { "b", "", 1800, 1200 } }, true, { "0C", "1C" } },
        { "wide pages turned, spreads asked for upright only: one at a time",
            R"(<meta property="rendition:spread">portrait</meta>)",
            { { "a", "", 1800, 1200 }, { "b", "", 1800, 1200 } }, true, { "0C", "1C" } },
        { "wide pages turned in a book asking for spreads", R"(<meta property="rendition:spread">both</meta>)",
            { { "a", "", 1800, 1200 }, { "b", "", 1800, 1200 } }, true, { "0L 1R" } },
        { "wide pages turned asking for spreads in landscape", "",
            { { "a", "rendition:spread-landscape", 1800, 1200 }, { "b", "rendition:spread-landscape", 1800, 1200 } }, true,
            { "0L 1R" } },
        { "a wide page among tall ones turned stands alone", "",
            { { "p0" }, { "p1" }, { "wide", "", 1800, 1200 }, { "p3" }, { "p4" } }, true, { "0L 1R", "2C", "3L 4R" } },
        // A page placed on a side of a spread pairs with its neighbour whatever their shapes.
        { "wide pages turned, each on its side", "",
            { { "a", "page-spread-left", 1800, 1200 }, { "b", "page-spread-right", 1800, 1200 },
                { "c", "rendition:page-spread-left", 1800, 1200 }, { "d", "rendition:page-spread-right", 1800, 1200 } },
            true, { "0L 1R", "2L 3R" } },
        { "a wide left page and the wide page after it", "",
            { { "a", "page-spread-left", 1800, 1200 }, { "b", "", 1800, 1200 } }, true, { "0L 1R" } },
        { "a wide page and the wide right page after it", "",
            { { "a", "", 1800, 1200 }, { "b", "page-spread-right", 1800, 1200 } }, true, { "0L 1R" } },
        { "wide sided pages upright, one at a time", "",
            { { "a", "page-spread-left", 1800, 1200 }, { "b", "page-spread-right", 1800, 1200 } }, false, { "0C", "1C" } },
        { "wide sided pages in a book asking for no spreads", R"(<meta property="rendition:spread">none</meta>)",
            { { "a", "page-spread-left", 1800, 1200 }, { "b", "page-spread-right", 1800, 1200 } }, true, { "0C", "1C" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto folder = writeBook(testCase.pages, testCase.metadata);
        auto renderer = open(*folder, testCase.turned);
        EXPECT_EQ(screens(*renderer), testCase.expected);
    }

    // Whole: a landscape page upright takes the screen's width, its height scaled with it,
    // in the middle; a portrait page turned takes the screen's height.
    auto wide = writeBook({ landscapePage }, "");
    auto upright = open(*wide, false);
    const ui::Rect page = upright->pageView(0)->frame();
    EXPECT_NEAR(page.size.width, 768, 1);
    EXPECT_NEAR(page.size.height, 512, 1);
    EXPECT_NEAR(page.midY(), 512, 1);
    auto tall = writeBook({ { "p0" }, { "tall", "rendition:orientation-portrait" } }, "");
    auto turned = open(*tall, true);
    turned->navigateToPageNumber("1");
    base::RunLoop::main().runUntilIdle();
    const ui::Rect portrait = turned->pageView(1)->frame();
    EXPECT_NEAR(portrait.size.height, 768, 1);
    EXPECT_NEAR(portrait.size.width, 576, 1);
    EXPECT_NEAR(portrait.midX(), 512, 1);
    // A wide page alone on a turned tablet fills its width: 1800 by 1200 into 1024 by 768.
    auto widePages = writeBook({ { "a", "", 1800, 1200 }, { "b", "", 1800, 1200 } }, "");
    auto wideTurned = open(*widePages, true);
    const ui::Rect filling = wideTurned->pageView(0)->frame();
    EXPECT_NEAR(filling.size.width, 1024, 1);
    EXPECT_NEAR(filling.size.height, 1024.0 * 1200 / 1800, 1);
}

// The page the reader is on survives a turn of the device: a spread the turn makes holds it,
// and when the spread gives way again it is that page that stays, not the spread's first. A
// page the reader turns to while the device is turned is the spread's first.
TEST_F(SpreadOrientation, ATurnOfTheDeviceKeepsThePageTheReaderIsOn)
{
    std::vector<Page> pages;
    for (int index = 0; index < 8; ++index)
        pages.push_back({ "p" + std::to_string(index), index % 2 ? "page-spread-right" : "page-spread-left" });
    auto folder = writeBook(pages, "");
    auto turnTo = [](companion::BookRenderer& renderer, bool turned) {
        const ui::Size screen = turned ? ui::Size { 1024, 768 } : ui::Size { 768, 1024 };
        ui::Environment::current().setScreenSize(screen);
        ui::Environment::current().setInterfaceOrientation(turned ? ui::Orientation::LandscapeLeft : ui::Orientation::Portrait);
        renderer.view()->setFrame({ {}, screen });
        renderer.relayoutPages();
        base::RunLoop::main().runUntilIdle();
    };
    auto reading = [](companion::BookRenderer& renderer) {
        auto page = renderer.getReadingPage();
        return page ? page->fileIndex : -1;
    };
    struct Case {
        const char* name;
        bool startTurned;
        int64_t openOn;
        // What the reader does on the turned screen: 0 nothing, +1 a swipe forward, -1 back.
        int swipe;
        std::string turnedScreen;
        int64_t uprightPage;
    };
    const std::vector<Case> cases {
        { "on a right-hand page", false, 5, 0, "4L 5R", 5 },
        { "on a left-hand page", false, 4, 0, "4L 5R", 4 },
        { "a swipe forward while turned", false, 5, 1, "6L 7R", 6 },
        { "a swipe back while turned", false, 5, -1, "2L 3R", 2 },
        { "a right-hand page asked for while turned", true, 5, 0, "4L 5R", 5 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto renderer = open(*folder, testCase.startTurned);
        renderer->navigateToPageNumber(std::to_string(testCase.openOn));
        base::RunLoop::main().runUntilIdle();
        turnTo(*renderer, true);
        if (testCase.swipe) {
            ASSERT_TRUE(renderer->swipe(testCase.swipe > 0 ? RendererSwipe::Next : RendererSwipe::Previous));
            base::RunLoop::main().runUntilIdle();
        }
        EXPECT_EQ(shown(*renderer), testCase.turnedScreen);
        EXPECT_EQ(reading(*renderer), testCase.uprightPage) << "the position stored while turned";
        // Back and forth again: the page does not drift to the spread's first.
        for (int round = 0; round < 2; ++round) {
            turnTo(*renderer, false);
            EXPECT_EQ(shown(*renderer), std::to_string(testCase.uprightPage) + "C");
            EXPECT_EQ(reading(*renderer), testCase.uprightPage);
            turnTo(*renderer, true);
            EXPECT_EQ(shown(*renderer), testCase.turnedScreen);
        }
        // Two-page separation turned off breaks the spread the same way.
        renderer->disableTwoPageSeperation(true);
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(shown(*renderer), std::to_string(testCase.uprightPage) + "C");
        renderer->disableTwoPageSeperation(false);
        base::RunLoop::main().runUntilIdle();
    }

    // Among the fixed pages of a book that also flows the reading position is a CFI: it
    // stays on the page read before the turn, and on the spread's first after a swipe.
    auto mixed = writeBook({ { "p0" }, { "p1" }, { "p2" }, { "p3" }, { "prose", "rendition:layout-reflowable" } }, "");
    auto renderer = open(*mixed, false);
    renderer->navigateToPageNumber("1");
    base::RunLoop::main().runUntilIdle();
    turnTo(*renderer, true);
    EXPECT_EQ(shown(*renderer), "0L 1R");
    EXPECT_NE(renderer->getCurrentCFI().find("[p1]"), std::string::npos) << renderer->getCurrentCFI();
    turnTo(*renderer, false);
    EXPECT_EQ(shown(*renderer), "1C");
    EXPECT_NE(renderer->getCurrentCFI().find("[p1]"), std::string::npos) << renderer->getCurrentCFI();
    turnTo(*renderer, true);
    ASSERT_TRUE(renderer->swipe(RendererSwipe::Next));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(shown(*renderer), "2L 3R");
    EXPECT_NE(renderer->getCurrentCFI().find("[p2]"), std::string::npos) << renderer->getCurrentCFI();
    turnTo(*renderer, false);
    EXPECT_EQ(shown(*renderer), "2C");
}

} // namespace
