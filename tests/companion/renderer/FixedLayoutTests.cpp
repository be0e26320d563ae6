// Fixed-layout pages at their own size (their viewport), scaled whole into the reader's view,
// and paired in a turned tablet's spreads on the sides they ask for.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

// A delegate that overrides nothing; Shown holds it beside the renderer so it lives as long as the
// renderer's test does.
class QuietFixedOwner : public lectoro::RendererViewControllerDelegate {};


// A picture book of full-page pictures, 1200 by 1800, each page naming its side.
std::shared_ptr<TemporaryFolder> writePictureBook(const std::vector<std::string>& sides)
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    // pre-paginated makes each spine item a fixed page, and a landscape spread lets pages pair
    // only on a turned screen.
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta><meta property="rendition:spread">landscape</meta>)";
    // Four colours in turn, so neighbouring pages paint differently and none of them paints white.
    const double colours[][3] = { { 1, 0, 0 }, { 0, 0, 1 }, { 0, 0.5, 0 }, { 1, 0.5, 0 } };
    for (size_t index = 0; index < sides.size(); ++index) {
        std::string name = "p" + std::to_string(index);
        // Odd pages draw their picture through an SVG image, even pages through an img in a div,
        // both at 1200 by 1800, so each way of drawing is fitted alike.
        std::string body = index % 2
            ? R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1200" height="1800">)"
              R"(<image width="1200" height="1800" xlink:href=")" + name + R"(.png"/></svg>)"
            : R"(<div><img src=")" + name + R"(.png" alt="page )" + std::to_string(index) + R"("/></div>)";
        book.items.emplace_back(name, name + ".xhtml", "application/xhtml+xml",
            xhtmlChapter(body, R"(<meta name="viewport" content="width=1200, height=1800"/><style>body { margin: 0 }</style>)"));
        // An empty side leaves the spine entry bare; any other becomes page-spread-left, -right or
        // -center.
        book.spine.push_back(sides[index].empty() ? name : name + " properties=\"page-spread-" + sides[index] + "\"");
        // The picture is written under OEBPS with the name the chapter's src or href refers to, in
        // the page's colour from the table.
        companiontest::writeColourPicture(folder->path() / "OEBPS" / (name + ".png"), 1200, 1800, colours[index % 4][0], colours[index % 4][1],
            colours[index % 4][2]);
    }
    companiontest::writeMiniEpub(folder->path(), book);
    return folder;
}

struct Shown {
    std::shared_ptr<companion::BookRenderer> renderer;
    std::shared_ptr<QuietFixedOwner> owner;
};

// Screen size and orientation are set first, so the renderer is created into them; its view is
// then given the whole screen.
Shown open(const TemporaryFolder& folder, ui::Size screen, bool turned)
{
    ui::Environment::current().setScreenSize(screen);
    ui::Environment::current().setInterfaceOrientation(turned ? ui::Orientation::LandscapeLeft : ui::Orientation::Portrait);
    Shown shown;
    shown.owner = std::make_shared<QuietFixedOwner>();
    shown.renderer = companion::BookRenderer::create(folder.string(), shown.owner);
    shown.renderer->view()->setFrame({ {}, screen });
    // Lets queued work on the main loop finish before the test reads pages or paints.
    base::RunLoop::main().runUntilIdle();
    return shown;
}

// A 1200 by 1800 page on an upright 768 by 1024 screen: 1800 points high into 1024, two
// thirds of 1200 wide, centred.
void expectFittedUpright(companion::BookRenderer& renderer, int64_t page)
{
    EXPECT_EQ(renderer.pageSize(page), (ui::Size { 1200, 1800 }));
    const ui::Rect frame = renderer.pageView(page)->frame();
    // Scale is min(768 / 1200, 1024 / 1800) = min(0.64, 0.569) = 0.569: the height fills 1024 and
    // the width is about 682.7.
    EXPECT_NEAR(frame.size.height, 1024, 1);
    EXPECT_NEAR(frame.size.width, 1200 * 1024.0 / 1800, 1);
    // Centred: the frame's middle at 768 / 2 = 384.
    EXPECT_NEAR(frame.midX(), 384, 1);
}

TEST(FixedLayout, APageIsItsViewportScaledWholeIntoTheView)
{
    auto folder = writePictureBook({ "left", "right" });
    ui::EnvironmentScope environment;
    auto shown = open(*folder, { 768, 1024 }, false);
    // An upright screen shows one page; spreads pair pages only when turned.
    ASSERT_EQ(shown.renderer->getActivePages().size(), 1u);
    const int64_t page = shown.renderer->getActivePages().front().fileIndex;
    expectFittedUpright(*shown.renderer, page);
    const ui::Rect frame = shown.renderer->pageView(page)->frame();
    // The picture fills the page, corners included.
    const auto* layout = shown.renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);
    // The picture box is in page points, the whole viewport, not in the view's points.
    EXPECT_EQ(layout->pictureBoxes().front().rect, (ui::Rect { { 0, 0 }, { 1200, 1800 } }));
    const ui::Size size = frame.size;
    // Points in the frame: one 2 in from the top left, one 3 in from the bottom right, and the
    // centre, all page 0's red.
    for (ui::Point point : { ui::Point { 2, 2 }, ui::Point { size.width - 3, size.height - 3 }, ui::Point { size.width / 2, size.height / 2 } })
        EXPECT_EQ(companiontest::paintedAt(*shown.renderer, page, point), (std::array<int, 3> { 255, 0, 0 })) << point.x << "," << point.y;
}

// The size a page's viewport meta gives it, on an upright 768 by 1024 screen: the page's first
// viewport meta only, its first width and first height, numbers whatever unit follows them,
// the display's side for device-width and device-height; a viewport too small to draw is no
// viewport, and the package's default (rendition:viewport) or the view's size stands instead.
// Each page is painted, blue from edge to edge.
TEST(FixedLayout, AViewportMetaGivesThePageItsSize)
{
    struct Case {
        const char* name;
        std::string head;
        std::string packageMetadata;
        ui::Size expected;
    };
    // Wraps a content string in a viewport meta tag for the page's head.
    auto meta = [](const std::string& content) { return R"(<meta name="viewport" content=")" + content + R"("/>)"; };
    const std::vector<Case> cases {
        { "one viewport", meta("width=600, height=800"), "", { 600, 800 } },
        { "two viewport metas: the first counts", meta("width=600, height=800") + meta("width=1000, height=500"), "", { 600, 800 } },
        { "a first meta without a height: the page names none", meta("width=600") + meta("width=1000, height=500"), "",
            { 768, 1024 } },
        { "a width repeated: the first wins", meta("width=600, height=800, width=900"), "", { 600, 800 } },
        { "units are CSS pixels", meta("width=600px, height=800pt"), "", { 600, 800 } },
        { "semicolons between, spaces around", meta(" height = 800 ; width = 600 "), "", { 600, 800 } },
        { "the display's width", meta("width=device-width, height=800"), "", { 768, 800 } },
        { "the display's width and height", meta("width=device-width, height=device-height"), "", { 768, 1024 } },
        { "a viewport too small to draw", meta("width=0.0001, height=0.0001"), "", { 768, 1024 } },
        { "a viewport too small to draw in a package naming one", meta("width=0.0001, height=0.0001"),
            R"(<meta property="rendition:viewport">width=1000, height=1500</meta>)", { 1000, 1500 } },
        { "no viewport in a package naming one", "", R"(<meta property="rendition:viewport">width=1000, height=1500</meta>)",
            { 1000, 1500 } },
        { "the page's own over the package's", meta("width=600, height=800"),
            R"(<meta property="rendition:viewport">width=1000, height=1500</meta>)", { 600, 800 } },
        { "a viewport of no numbers", meta("width=wide, height=tall"), "", { 768, 1024 } },
    };
    // Each case writes its own one-page book and opens it inside a fresh environment scope.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto folder = std::make_shared<TemporaryFolder>();
        companiontest::MiniEpub book;
        book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)" + testCase.packageMetadata;
        book.items = { { "p0", "p0.xhtml", "application/xhtml+xml",
            xhtmlChapter("<p>Blue</p>", testCase.head + "<style>html, body { margin: 0; background: #0000ff }</style>") } };
        book.spine = { "p0" };
        companiontest::writeMiniEpub(folder->path(), book);
        ui::EnvironmentScope environment;
        auto shown = open(*folder, { 768, 1024 }, false);
        ASSERT_EQ(shown.renderer->getActivePages().size(), 1u);
        EXPECT_EQ(shown.renderer->pageSize(0), testCase.expected);
        const ui::Rect frame = shown.renderer->pageView(0)->frame();
        // For example 600 by 800 gives min(1.28, 1.28), a frame of 768 by 1024; 1000 by 1500 gives
        // min(0.768, 0.683), about 683 by 1024.
        const double scale = std::min(768 / testCase.expected.width, 1024 / testCase.expected.height);
        EXPECT_NEAR(frame.size.width, testCase.expected.width * scale, 1);
        EXPECT_NEAR(frame.size.height, testCase.expected.height * scale, 1);
        // One point near the bottom-left corner and one at the middle of the right edge, both just
        // inside the frame.
        for (ui::Point point : { ui::Point { 2, frame.size.height - 3 }, ui::Point { frame.size.width - 3, frame.size.height / 2 } })
            EXPECT_EQ(companiontest::paintedAt(*shown.renderer, 0, point), (std::array<int, 3> { 0, 0, 255 })) << point.x << "," << point.y;
    }
}

// A page whose script the engine cannot break or order is set at its viewport, inside its
// body's margin, and fitted whole like one the engine sets: the engine places its paragraph,
// the reader's own layout breaks the paragraph's lines.
TEST(FixedLayout, APageInAScriptTheEngineCannotBreakKeepsItsViewportAndMargin)
{
    // Latin, Hebrew and Japanese pages of one size and margin, the last two written as escapes.
    const std::pair<const char*, const char*> pages[] = {
        { "latin", "The tide comes in over the rocks and the crabs hide under the weed until it turns." },
        { "hebrew",
            "\u05D4\u05D2\u05D0\u05D5\u05EA \u05E2\u05D5\u05DC\u05D5\u05EA \u05E2\u05DC "
            "\u05D4\u05E1\u05DC\u05E2\u05D9\u05DD \u05D5\u05D4\u05E1\u05E8\u05D8\u05E0\u05D9\u05DD "
            "\u05DE\u05EA\u05D7\u05D1\u05D0\u05D9\u05DD \u05EA\u05D7\u05EA \u05D4\u05D0\u05E6\u05D5\u05EA." },
        { "japanese",
            "\u6F6E\u304C\u6E80\u3061\u308B\u3068\u3001\u30AB\u30CB\u306F\u5CA9\u306E\u9670\u306B"
            "\u96A0\u308C\u3066\u3001\u6F6E\u304C\u5F15\u304F\u306E\u3092\u5F85\u3063\u3066\u3044\u308B"
            "\u3002" },
    };
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    for (const auto& [name, words] : pages) {
        book.items.emplace_back(name, std::string(name) + ".xhtml", "application/xhtml+xml",
            xhtmlChapter(std::string("<p style=\"font-size: 64px\">") + words + "</p>",
                R"(<meta name="viewport" content="width=1200, height=1800"/><style>body { margin: 90px }</style>)"));
        book.spine.push_back(name);
    }
    companiontest::writeMiniEpub(folder->path(), book);
    ui::EnvironmentScope environment;
    auto shown = open(*folder, { 768, 1024 }, false);
    for (int64_t page = 0; page < static_cast<int64_t>(std::size(pages)); ++page) {
        SCOPED_TRACE(pages[page].first);
        // Each page after the first is reached by a swipe, and the loop is run until idle before
        // it is read.
        if (page > 0) {
            ASSERT_TRUE(shown.renderer->swipe(companion::RendererSwipe::Next));
            base::RunLoop::main().runUntilIdle();
        }
        // The swipe must land on the next spine item, in the spine's order.
        ASSERT_EQ(shown.renderer->getActivePages().front().fileIndex, page);
        expectFittedUpright(*shown.renderer, page);
        const auto* layout = shown.renderer->textLayoutForPage(page);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->pageSize(), (ui::Size { 1200, 1800 }));
        // Every page gets a placement; its textBlocks are empty only for the Latin page, whose
        // lines the engine broke.
        ASSERT_TRUE(layout->style().placement);
        EXPECT_EQ(layout->style().placement->textBlocks.empty(), page == 0) << "only the Latin page's lines are the engine's";
        const auto runs = layout->runs();
        ASSERT_FALSE(runs.empty());
        double right = 0;
        for (const auto& run : runs) {
            // Each run stays inside the 90px margin on the left, top and right, with one point of
            // slack.
            EXPECT_GE(run.rect.minX(), 90 - 1);
            EXPECT_GE(run.rect.minY(), 90 - 1);
            EXPECT_LE(run.rect.maxX(), 1200 - 90 + 1);
            right = std::max(right, run.rect.maxX());
        }
        // At the page's width, the type at its CSS size: the lines fill the body's measure.
        EXPECT_GT(right, 1200 - 90 - 120);
    }
}

TEST(FixedLayout, ATurnedTabletPairsPagesOnTheSidesTheyName)
{
    struct Case {
        const char* name;
        std::vector<std::string> sides;
        // The page navigated to before checking; 0 leaves the book on its opening page.
        size_t shownFrom;
        // The pages shown, each with the side of the fold it stands on (-1 left, +1 right, 0 alone).
        std::vector<std::pair<int64_t, int>> expected;
    };
    const std::vector<Case> cases {
        { "a left and a right page", { "left", "right" }, 0, { { 0, -1 }, { 1, +1 } } },
        { "a first page on the right stands alone there", { "right", "left", "right" }, 0, { { 0, +1 } } },
        { "then the next two make a spread", { "right", "left", "right" }, 1, { { 1, -1 }, { 2, +1 } } },
        { "a centred page stands alone in the middle", { "left", "center", "" }, 1, { { 1, 0 } } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto folder = writePictureBook(testCase.sides);
        ui::EnvironmentScope environment;
        // A 1024 by 768 screen, turned, so the landscape spread setting pairs pages.
        auto shown = open(*folder, { 1024, 768 }, true);
        // The page number goes in as text; no navigation is done for the opening page.
        if (testCase.shownFrom)
            shown.renderer->navigateToPageNumber(std::to_string(testCase.shownFrom));
        base::RunLoop::main().runUntilIdle();
        auto active = shown.renderer->getActivePages();
        ASSERT_EQ(active.size(), testCase.expected.size());
        for (size_t index = 0; index < active.size(); ++index) {
            const auto [number, side] = testCase.expected[index];
            EXPECT_EQ(active[index].fileIndex, number);
            const ui::Rect frame = shown.renderer->pageView(number)->frame();
            // A 1200 by 1800 page in half of 1024 by 768: min(512 / 1200, 768 / 1800) = 0.4267,
            // giving exactly 512 by 768.
            EXPECT_NEAR(frame.size.height, 768, 1);
            EXPECT_NEAR(frame.size.width, 512, 1);
            // A left page ends at the fold, x = 512; a right page starts there; a page alone is
            // centred on it.
            if (side < 0)
                EXPECT_NEAR(frame.maxX(), 512, 1);
            else if (side > 0)
                EXPECT_NEAR(frame.minX(), 512, 1);
            else
                EXPECT_NEAR(frame.midX(), 512, 1);
            // Each painted whole with its own picture.
            ui::Point corner { frame.size.width - 3, frame.size.height - 3 };
            auto colour = companiontest::paintedAt(*shown.renderer, number, corner);
            // Not white at the corner: the page's own picture reached the edge of its frame.
            EXPECT_NE(colour, (std::array<int, 3> { 255, 255, 255 })) << "page " << number;
        }
    }
}

} // namespace
