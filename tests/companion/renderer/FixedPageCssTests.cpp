// A fixed-layout page laid out by its own CSS at its viewport: text placed with
// position: absolute, the body's background colour, a picture at the size its CSS sets, and
// the marks on a placed word (a highlight, a search hit) lying on its glyphs.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/renderer/PlacedPageBook.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace fixedpagecss {

using companion::testing::TemporaryFolder;
using Rgb = std::array<int, 3>;

class QuietPlacedOwner : public lectoro::RendererViewControllerDelegate {};

constexpr Rgb pageBlue { 0x33, 0x66, 0xCC };

std::shared_ptr<TemporaryFolder> writePlacedPage()
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::writePlacedPageBook(folder->path());
    return folder;
}

struct ShownPlaced {
    std::shared_ptr<companion::BookRenderer> renderer;
    std::shared_ptr<QuietPlacedOwner> owner;
};

// On a 768 by 1024 screen the page is shown 1.28 times its size, filling it.
ShownPlaced openPlaced(const TemporaryFolder& folder)
{
    ui::Environment::current().setScreenSize({ 768, 1024 });
    ShownPlaced shown;
    shown.owner = std::make_shared<QuietPlacedOwner>();
    shown.renderer = companion::BookRenderer::create(folder.string(), shown.owner);
    shown.renderer->view()->setFrame({ {}, { 768, 1024 } });
    base::RunLoop::main().runUntilIdle();
    return shown;
}

constexpr double shownScale = 1024.0 / 800.0;

Rgb paintedOnPage(companion::BookRenderer& renderer, ui::Point onPage)
{
    return companiontest::paintedAt(renderer, 0, { onPage.x * shownScale, onPage.y * shownScale });
}

// How many pixels inside a rectangle of the page (in page points) are painted near white.
int whiteInside(companion::BookRenderer& renderer, const ui::Rect& onPage)
{
    auto surface = companiontest::paintedPage(renderer, 0);
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int white = 0;
    for (int y = static_cast<int>(onPage.minY() * shownScale); y < static_cast<int>(onPage.maxY() * shownScale); ++y) {
        for (int x = static_cast<int>(std::max(0.0, onPage.minX()) * shownScale); x < static_cast<int>(onPage.maxX() * shownScale); ++x) {
            const unsigned char* pixel = data + y * stride + x * 4;
            white += pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
        }
    }
    return white;
}

companion::TextRange rangeOf(const companion::PageTextLayout& layout, const std::string& word)
{
    const std::string& text = layout.text();
    size_t at = text.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    int64_t start = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
    return { start, start + static_cast<int64_t>(base::utf16Length(word)) };
}

TEST(FixedPageCss, PositionedTextBackgroundAndPictureSizeAreAsAuthored)
{
    auto folder = writePlacedPage();
    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    ASSERT_EQ(shown.renderer->getActivePages().size(), 1u);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);

    // The title stands where its CSS puts it, in its size, not after the flow's lines.
    const ui::Rect title = layout->rectForRange(rangeOf(*layout, "Harbour"));
    EXPECT_NEAR(title.minX(), 300, 1);
    EXPECT_GE(title.minY(), 500);
    EXPECT_LT(title.minY(), 520);
    EXPECT_GT(title.size.height, 40);
    const ui::Rect first = layout->rectForRange(rangeOf(*layout, "Opening"));
    EXPECT_NEAR(first.minX(), 10, 1);
    EXPECT_LT(first.maxY(), 60);
    // Both words of the title on one line, the second after the first.
    const ui::Rect lights = layout->rectForRange(rangeOf(*layout, "lights"));
    EXPECT_EQ(lights.minY(), title.minY());
    EXPECT_GT(lights.minX(), title.maxX());

    // The title in the colour its CSS sets; a word without one in the reading mode's ink.
    for (const auto& run : layout->runs()) {
        const std::string word = layout->text().substr(run.byteStart, run.byteEnd - run.byteStart);
        if (word == "Harbour")
            EXPECT_EQ(run.color, ui::Color::white());
        if (word == "Opening")
            EXPECT_FALSE(run.color);
    }

    // The picture takes the box its CSS gives it, not its file's 20 by 20.
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);
    EXPECT_EQ(layout->pictureBoxes().front().rect, (ui::Rect { { 50, 100 }, { 200, 100 } }));

    // Painted: the body's blue everywhere it shows, the picture red over its whole box, and
    // the title's white glyphs inside its words' boxes.
    for (ui::Point point : { ui::Point { 5, 790 }, ui::Point { 590, 5 }, ui::Point { 40, 150 }, ui::Point { 290, 520 } })
        EXPECT_EQ(paintedOnPage(*shown.renderer, point), pageBlue) << point.x << "," << point.y;
    for (ui::Point point : { ui::Point { 52, 102 }, ui::Point { 150, 150 }, ui::Point { 247, 197 } })
        EXPECT_EQ(paintedOnPage(*shown.renderer, point), (Rgb { 255, 0, 0 })) << point.x << "," << point.y;
    EXPECT_GT(whiteInside(*shown.renderer, title), 10) << "the title's glyphs are drawn in its box";
    EXPECT_EQ(whiteInside(*shown.renderer, title.offsetBy(-title.size.width - 4, 0)), 0) << "and nowhere beside it";
}

TEST(FixedPageCss, AHighlightAndASearchHitOnAPlacedWordLieOnItsGlyphs)
{
    auto folder = writePlacedPage();
    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const auto harbour = rangeOf(*layout, "Harbour");
    const auto lights = rangeOf(*layout, "lights");
    // Each word's mark is one line, the box its glyphs are drawn in.
    for (const auto& range : { harbour, lights }) {
        auto marks = layout->lineRectsForRange(range);
        ASSERT_EQ(marks.size(), 1u);
        bool drawnThere = false;
        for (const auto& run : layout->runs()) {
            if (run.rect.intersects(marks.front()))
                drawnThere = drawnThere || layout->text().substr(run.byteStart, run.byteEnd - run.byteStart)
                    == layout->substring(range);
        }
        EXPECT_TRUE(drawnThere) << layout->substring(range);
    }

    const ui::Rect harbourBox = layout->rectForRange(harbour);
    const ui::Rect lightsBox = layout->rectForRange(lights);
    // A point of each word's box above its letters, and one beside the title.
    const ui::Point inHarbour { harbourBox.minX() + 3, harbourBox.minY() + 2 };
    const ui::Point inLights { lightsBox.minX() + 3, lightsBox.minY() + 2 };
    const ui::Point beside { harbourBox.minX() - 6, harbourBox.minY() + 2 };
    ASSERT_EQ(paintedOnPage(*shown.renderer, inHarbour), pageBlue);
    ASSERT_EQ(paintedOnPage(*shown.renderer, inLights), pageBlue);

    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = harbour.start;
    highlight->endIndex = harbour.end;
    highlight->backgroundColor = "#FFFF00";
    shown.renderer->drawHighlights({ highlight }, 0);
    shown.renderer->highlightText("lights", 0, std::string("#00FF00"));
    ASSERT_EQ(shown.renderer->overlayForPage(0).searchMarks.size(), 1u);

    EXPECT_NE(paintedOnPage(*shown.renderer, inHarbour), pageBlue) << "the highlight covers the word";
    EXPECT_NE(paintedOnPage(*shown.renderer, inLights), pageBlue) << "the search hit covers the word";
    EXPECT_EQ(paintedOnPage(*shown.renderer, beside), pageBlue) << "nothing is marked beside the title";
}

TEST(FixedPageCss, APageTheEngineCannotTakeKeepsTheRenderersOwnLayout)
{
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    std::string nested;
    for (int level = 0; level < 5000; ++level)
        nested += "<div>";
    nested += "deep";
    for (int level = 0; level < 5000; ++level)
        nested += "</div>";
    const std::vector<Case> cases {
        { "nested thousands of levels deep", nested, "deep" },
        { "a drawing the engine does not read",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="800"><image width="600" height="800" href="p.png"/></svg>)",
            "\xEF\xBF\xBC" },
        // The engine breaks lines only at spaces and has no right-to-left order: such text
        // keeps the layout that reads it rightly.
        { "Hebrew placed text", R"(<p style="position:absolute;top:40px;left:40px">שלום עולם</p>)",
            "שלום עולם" },
        { "Japanese placed text", R"(<p style="position:absolute;top:40px;left:40px">潮だまりの生き物</p>)",
            "潮だまりの生き物" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        lectoro::EPUBFixedPageSource source;
        source.document = companiontest::xhtmlChapter(testCase.body);
        lectoro::EPUBChapterContent content;
        content.text = testCase.text;
        if (testCase.text == "\xEF\xBF\xBC")
            content.pictures.push_back({});
        EXPECT_FALSE(companion::layOutFixedPage(source, content, { 600, 800 }));
    }
}

} // namespace fixedpagecss
