// A fixed-layout page laid out by its own CSS at its viewport: text placed with
// position: absolute (in any script), the body's background colour, a picture at the size its
// CSS sets, boxes placed over a picture painted over it, and the marks on a placed word (a
// highlight, a search hit) lying on its glyphs.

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
#include <set>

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

// A fixed-layout book of one 600 by 800 page: its style, its body, and a red picture of
// `pictureSize` named `picture` when there is one.
std::shared_ptr<TemporaryFolder> writeOnePage(
    const std::string& style, const std::string& body, const std::string& picture = {}, ui::Size pictureSize = { 20, 20 })
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string head = R"(<meta name="viewport" content="width=600, height=800"/><style>)" + style + "</style>";
    book.items.emplace_back("p0", "p0.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(body, head));
    if (!picture.empty())
        book.items.emplace_back("picture", picture, "image/png");
    book.spine.push_back("p0");
    companiontest::writeMiniEpub(folder->path(), book);
    if (!picture.empty())
        companiontest::writeColourPicture(folder->path() / "OEBPS" / picture, static_cast<int>(pictureSize.width),
            static_cast<int>(pictureSize.height), 1, 0, 0);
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

// How many pixels inside a rectangle of the page (in page points) are painted in a colour
// that `counts`.
template <typename Counts>
int pixelsInside(companion::BookRenderer& renderer, const ui::Rect& onPage, Counts counts)
{
    auto surface = companiontest::paintedPage(renderer, 0);
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int found = 0;
    for (int y = static_cast<int>(onPage.minY() * shownScale); y < static_cast<int>(onPage.maxY() * shownScale); ++y) {
        for (int x = static_cast<int>(std::max(0.0, onPage.minX()) * shownScale); x < static_cast<int>(onPage.maxX() * shownScale); ++x) {
            const unsigned char* pixel = data + y * stride + x * 4;
            found += counts(Rgb { pixel[2], pixel[1], pixel[0] });
        }
    }
    return found;
}

int whiteInside(companion::BookRenderer& renderer, const ui::Rect& onPage)
{
    return pixelsInside(renderer, onPage, [](const Rgb& rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200; });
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

// A drawing with only a viewBox, whose numbers are far past any picture's pixels: the page
// shows it in its shape at the width the page gives it, the page's width when it gives none.
TEST(FixedPageCss, ADrawingWithOnlyAViewBoxTakesThePagesWidthOrItsSetSize)
{
    const std::string map = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 46296 40689">)"
                            R"(<rect width="46296" height="40689" fill="#ff0000"/></svg>)";
    constexpr double shape = 40689.0 / 46296.0;
    struct Case {
        const char* style;
        ui::Size shown;
    };
    const Case cases[] = {
        { "", { 600, 600 * shape } },
        { "img { width: 300px }", { 300, 300 * shape } },
        { "img { height: 200px }", { 200 / shape, 200 } },
    };
    for (const auto& [style, shown] : cases) {
        SCOPED_TRACE(style);
        auto folder = std::make_shared<TemporaryFolder>();
        companiontest::MiniEpub book;
        book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
        const std::string head = R"(<meta name="viewport" content="width=600, height=800"/><style>body { margin: 0 } img { display: block } )"
            + std::string(style) + "</style>";
        book.items.emplace_back("p0", "p0.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter(R"(<img src="map.svg" alt="A map of the harbour"/>)", head));
        book.items.emplace_back("map", "map.svg", "image/svg+xml", map);
        book.spine.push_back("p0");
        companiontest::writeMiniEpub(folder->path(), book);

        ui::EnvironmentScope environment;
        auto placed = openPlaced(*folder);
        const auto* layout = placed.renderer->textLayoutForPage(0);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->pictureBoxes().size(), 1u);
        const ui::Rect box = layout->pictureBoxes().front().rect;
        EXPECT_NEAR(box.size.width, shown.width, 1);
        EXPECT_NEAR(box.size.height, shown.height, 1);
        // Drawn whole in its box, the page white below it.
        EXPECT_EQ(paintedOnPage(*placed.renderer, { box.size.width - 3, box.size.height - 3 }), (Rgb { 255, 0, 0 }));
        EXPECT_EQ(paintedOnPage(*placed.renderer, { 5, box.size.height + 20 }), (Rgb { 255, 255, 255 }));
    }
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

// A page in a script the engine cannot break or order (Hebrew, Japanese) whose two blocks
// its CSS places, one in pixels, one in shares of the page with a blue ground: the engine
// places the boxes, the reader breaks and orders the lines inside them.
struct ScriptPage {
    const char* name;
    std::string first;
    std::string second;
    bool rightToLeft;
};

const ScriptPage scriptPages[] = {
    { "hebrew", "הגאות עולה על הסלעים והסרטנים מתחבאים תחת האצות",
        "כשהמים יורדים הם יוצאים שוב אל החול הרטוב ומחפשים אוכל", true },
    { "japanese", "潮が満ちると、カニは岩の陰に隠れて、潮が引くのを待っている。",
        "水が引くと、カニはまた濡れた砂の上に出て、食べ物を探しはじめる。", false },
};

// The first block's box: 60 from the left, 120 down, 240 wide; the second's: from 40% across
// and half way down, half the page wide and a quarter of it high.
const ui::Rect firstBlock { { 60, 120 }, { 240, 300 } };
const ui::Rect secondBlock { { 240, 400 }, { 300, 200 } };
constexpr Rgb blockBlue { 0x33, 0x66, 0xCC };

std::shared_ptr<TemporaryFolder> writeScriptPage(const ScriptPage& page)
{
    return writeOnePage("body { margin: 0; } p { margin: 0; font-size: 24px; }"
                        " .a { position: absolute; top: 120px; left: 60px; width: 240px; height: 300px; }"
                        " .b { position: absolute; top: 50%; left: 40%; width: 50%; height: 25%; background-color: #3366cc; }",
        "<p class=\"a\">" + page.first + "</p><p class=\"b\">" + page.second + "</p>");
}

bool within(const ui::Rect& inner, const ui::Rect& outer)
{
    return inner.minX() >= outer.minX() - 1 && inner.maxX() <= outer.maxX() + 1 && inner.minY() >= outer.minY() - 1
        && inner.maxY() <= outer.maxY() + 1;
}

TEST(FixedPageCss, PlacedBlocksInAScriptTheEngineCannotBreakKeepTheirBoxes)
{
    for (const auto& page : scriptPages) {
        SCOPED_TRACE(page.name);
        auto folder = writeScriptPage(page);
        ui::EnvironmentScope environment;
        auto shown = openPlaced(*folder);
        const auto* layout = shown.renderer->textLayoutForPage(0);
        ASSERT_TRUE(layout);
        ASSERT_TRUE(layout->style().placement);
        EXPECT_FALSE(layout->style().placement->textBlocks.empty()) << "the lines are the reader's own";
        const std::string& text = layout->text();
        for (const auto& [words, box] : { std::pair { page.first, firstBlock }, std::pair { page.second, secondBlock } }) {
            const size_t start = text.find(words);
            ASSERT_NE(start, std::string::npos);
            std::set<double> lineTops;
            double left = box.maxX();
            double right = box.minX();
            for (const auto& run : layout->runs()) {
                if (run.byteStart < start || run.byteEnd > start + words.size())
                    continue;
                EXPECT_TRUE(within(run.rect, box)) << text.substr(run.byteStart, run.byteEnd - run.byteStart) << " at "
                                                   << run.rect.minX() << "," << run.rect.minY();
                lineTops.insert(run.rect.minY());
                left = std::min(left, run.rect.minX());
                right = std::max(right, run.rect.maxX());
            }
            // Broken into lines at the box's width, the first at its top.
            ASSERT_GE(lineTops.size(), 2u);
            EXPECT_LT(*lineTops.begin(), box.minY() + 10);
            // Hebrew reads from the box's right edge, its first word there; Japanese from the left.
            if (page.rightToLeft) {
                EXPECT_NEAR(right, box.maxX(), 2);
                const size_t firstSpace = words.find(' ');
                const ui::Rect firstWord = layout->rectForRange(rangeOf(*layout, words.substr(0, firstSpace)));
                EXPECT_NEAR(firstWord.maxX(), box.maxX(), 2);
                EXPECT_EQ(firstWord.minY(), *lineTops.begin());
            } else {
                EXPECT_NEAR(left, box.minX(), 1);
                EXPECT_GT(right, box.maxX() - 30) << "the line is filled to the box's width";
            }
        }
        // The second block's ground where its CSS sets it; the page's corner, where the text
        // used to start, blank.
        EXPECT_EQ(paintedOnPage(*shown.renderer, { secondBlock.minX() + 2, secondBlock.maxY() - 2 }), blockBlue);
        EXPECT_EQ(paintedOnPage(*shown.renderer, { secondBlock.maxX() - 2, secondBlock.minY() + 2 }), blockBlue);
        EXPECT_EQ(whiteInside(*shown.renderer, { { 0, 0 }, { 60, 120 } }), static_cast<int>(60 * shownScale) * static_cast<int>(120 * shownScale));
    }
}

TEST(FixedPageCss, AHighlightAcrossAPlacedHebrewBlockLiesOnItsWords)
{
    const ScriptPage& hebrew = scriptPages[0];
    auto folder = writeScriptPage(hebrew);
    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const auto range = rangeOf(*layout, hebrew.second);
    const auto marks = layout->lineRectsForRange(range);
    ASSERT_GE(marks.size(), 2u);
    // One mark a line, each inside the block and over the words drawn on that line.
    for (const auto& mark : marks) {
        EXPECT_TRUE(within(mark, secondBlock)) << mark.minX() << "," << mark.minY() << " " << mark.size.width;
        double inked = 0;
        for (const auto& run : layout->runs()) {
            if (run.rect.minY() == mark.minY())
                inked += run.rect.intersection(mark).size.width;
        }
        EXPECT_GT(inked, mark.size.width * 0.7);
    }
    // Painted: the first and last words of the block under the highlight, the block's ground
    // below its lines untouched.
    const auto firstWord = rangeOf(*layout, hebrew.second.substr(0, hebrew.second.find(' ')));
    const auto lastWord = rangeOf(*layout, hebrew.second.substr(hebrew.second.rfind(' ') + 1));
    const ui::Rect firstBox = layout->rectForRange(firstWord);
    const ui::Rect lastBox = layout->rectForRange(lastWord);
    const ui::Point inFirst { firstBox.midX(), firstBox.minY() + 2 };
    const ui::Point inLast { lastBox.midX(), lastBox.minY() + 2 };
    const ui::Point under { secondBlock.midX(), secondBlock.maxY() - 4 };
    ASSERT_EQ(paintedOnPage(*shown.renderer, inFirst), blockBlue);
    ASSERT_EQ(paintedOnPage(*shown.renderer, inLast), blockBlue);
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = range.start;
    highlight->endIndex = range.end;
    highlight->backgroundColor = "#FFFF00";
    shown.renderer->drawHighlights({ highlight }, 0);
    EXPECT_NE(paintedOnPage(*shown.renderer, inFirst), blockBlue);
    EXPECT_NE(paintedOnPage(*shown.renderer, inLast), blockBlue);
    EXPECT_EQ(paintedOnPage(*shown.renderer, under), blockBlue);
    // And the words a touch across the block selects are the block's.
    const auto touched = layout->rangeBetweenPoints({ firstBox.midX(), firstBox.midY() }, { lastBox.midX(), lastBox.midY() });
    ASSERT_TRUE(touched);
    EXPECT_EQ(layout->substring(*touched), hebrew.second);
}

// A picture among a placed Hebrew block's words takes the box its CSS gives it, on the
// block's lines, and the words make room for it.
TEST(FixedPageCss, APictureInAPlacedHebrewBlockKeepsItsSetBoxAmongTheWords)
{
    auto folder = writeOnePage("body { margin: 0; } p { margin: 0; font-size: 24px; position: absolute; top: 100px;"
                               " left: 100px; width: 300px; } img { width: 40px; height: 30px; }",
        "<p>הגאות עולה <img src=\"dot.png\" alt=\"dot\"/> על הסלעים</p>", "dot.png");
    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout && layout->style().placement);
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);
    const ui::Rect picture = layout->pictureBoxes().front().rect;
    EXPECT_EQ(picture.size, (ui::Size { 40, 30 }));
    EXPECT_TRUE(within(picture, { { 100, 100 }, { 300, 100 } })) << picture.minX() << "," << picture.minY();
    // Read from the right: the words before it in the text stand to its right, those after
    // to its left.
    const ui::Rect before = layout->rectForRange(rangeOf(*layout, "עולה"));
    const ui::Rect after = layout->rectForRange(rangeOf(*layout, "על"));
    EXPECT_GE(before.minX(), picture.maxX() - 0.5);
    EXPECT_LE(after.maxX(), picture.minX() + 0.5);
    for (const auto& run : layout->runs())
        EXPECT_FALSE(run.rect.intersection(picture).size.width > 0.5) << run.rect.minX();
    EXPECT_EQ(paintedOnPage(*shown.renderer, { picture.midX(), picture.midY() }), (Rgb { 255, 0, 0 }));
}

// Paragraphs in the flow, not placed: each starts under the lines the reader broke the one
// before into, as many as they are, so none is drawn over another.
TEST(FixedPageCss, FlowingParagraphsInAScriptTheEngineCannotBreakStackUnderEachOther)
{
    const ScriptPage& japanese = scriptPages[1];
    auto folder = writeOnePage("body { margin: 60px; } p { margin: 0 0 10px 0; font-size: 40px; }",
        "<p>" + japanese.first + "</p><p>" + japanese.second + "</p>");
    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const size_t second = layout->text().find(japanese.second);
    ASSERT_NE(second, std::string::npos);
    double firstBottom = 0;
    double secondTop = 800;
    std::set<double> firstLines;
    for (const auto& run : layout->runs()) {
        EXPECT_LE(run.rect.maxX(), 600 - 60 + 1);
        if (run.byteStart < second) {
            firstBottom = std::max(firstBottom, run.rect.maxY());
            firstLines.insert(run.rect.minY());
        } else {
            secondTop = std::min(secondTop, run.rect.minY());
        }
    }
    EXPECT_GE(firstLines.size(), 3u);
    EXPECT_GE(secondTop, firstBottom) << "the second paragraph under the first's lines";
    EXPECT_LT(secondTop, firstBottom + 40) << "and no further than its margin";
}

// A full-page red picture with boxes placed over it: each box's colour and the caption's
// white backdrop stand where their CSS puts them, on the picture, and the caption's words on
// the backdrop; a box the page paints before the picture (earlier, at the same level) stays
// under it, one its z-index raises stays over it.
TEST(FixedPageCss, BoxesPlacedOverAPictureShowOnIt)
{
    auto folder = writeOnePage("body { margin: 0; width: 600px; height: 800px; position: relative; }"
                               " div, p { position: absolute; margin: 0; width: 100px; height: 100px; }"
                               " img { position: absolute; left: 0; top: 0; width: 600px; height: 800px; }"
                               " .under { left: 250px; top: 50px; background: #00ff00; }"
                               " .raised { left: 250px; top: 250px; background: #0000ff; z-index: 2; }"
                               " .black { left: 0; top: 0; background: #000000; }"
                               " .yellow { right: 0; bottom: 0; background: #ffff00; }"
                               " .caption { left: 50px; top: 500px; width: 400px; height: 60px; font-size: 30px;"
                               " color: #000000; background: #ffffff; }",
        R"(<div class="under"></div><div class="raised"></div><img src="full.png" alt="full"/>)"
        R"(<div class="black"></div><div class="yellow"></div><p class="caption">Caption text</p>)",
        "full.png", { 60, 80 });

    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    ASSERT_EQ(shown.renderer->getActivePages().size(), 1u);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);

    const struct {
        const char* what;
        ui::Point at;
        Rgb painted;
    } points[] = {
        { "the picture", { 300, 700 }, { 255, 0, 0 } },
        { "the black box", { 50, 50 }, { 0, 0, 0 } },
        { "the yellow box", { 550, 750 }, { 255, 255, 0 } },
        { "the box painted before the picture", { 300, 100 }, { 255, 0, 0 } },
        { "the box raised over the picture", { 300, 300 }, { 0, 0, 255 } },
        { "the caption's backdrop", { 440, 550 }, { 255, 255, 255 } },
    };
    for (const auto& point : points)
        EXPECT_EQ(paintedOnPage(*shown.renderer, point.at), point.painted) << point.what;
    // The caption's words in ink on its backdrop.
    const ui::Rect words = layout->rectForRange(rangeOf(*layout, "Caption"));
    EXPECT_GE(words.minY(), 500);
    EXPECT_LE(words.maxY(), 560);
    EXPECT_GT(pixelsInside(*shown.renderer, words, [](const Rgb& rgb) { return rgb[0] < 80 && rgb[1] < 80 && rgb[2] < 80; }), 20);
}

int darkInside(companion::BookRenderer& renderer, const ui::Rect& onPage)
{
    return pixelsInside(renderer, onPage, [](const Rgb& rgb) { return rgb[0] < 80 && rgb[1] < 80 && rgb[2] < 80; });
}

// Words take their turn among the page's boxes and pictures: a box the page lays over a word
// later hides it, a word raised over a box stays on it, and a caption's words on its
// backdrop over a full-page picture show, while a later overlay hides a second caption.
TEST(FixedPageCss, WordsArePaintedAtTheirTurnAmongBoxesAndPictures)
{
    auto folder = writeOnePage("body { margin: 0; width: 600px; height: 800px; position: relative; }"
                               " p, div { position: absolute; margin: 0; font-size: 30px; color: #000000; }"
                               " img { position: absolute; left: 0; top: 0; width: 600px; height: 800px; }"
                               " .caption { left: 40px; top: 40px; width: 300px; height: 50px; background: #ffffff; }"
                               " .covered { left: 40px; top: 200px; width: 300px; height: 50px; }"
                               " .cover { left: 20px; top: 180px; width: 400px; height: 100px; background: #00ff00; }"
                               " .raised { left: 40px; top: 350px; width: 300px; height: 50px; z-index: 2; }"
                               " .under { left: 20px; top: 330px; width: 400px; height: 100px; background: #ffff00; z-index: 1; }"
                               " .hidden { left: 40px; top: 600px; width: 300px; height: 50px; background: #ffffff; }"
                               " .overlay { left: 0; top: 550px; width: 600px; height: 250px; background: #0000ff; }",
        R"(<img src="full.png" alt="full"/><p class="caption">Caption words</p>)"
        R"(<p class="covered">Covered word</p><div class="cover"></div>)"
        R"(<p class="raised">Raised word</p><div class="under"></div>)"
        R"(<p class="hidden">Hidden caption</p><div class="overlay"></div>)",
        "full.png", { 60, 80 });

    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    const auto* layout = shown.renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const struct {
        const char* word;
        bool drawn;
    } words[] = { { "Caption", true }, { "Covered", false }, { "Raised", true }, { "Hidden", false } };
    for (const auto& word : words) {
        const ui::Rect box = layout->rectForRange(rangeOf(*layout, word.word));
        ASSERT_GT(box.size.width, 10) << word.word;
        if (word.drawn)
            EXPECT_GT(darkInside(*shown.renderer, box), 20) << word.word << " is drawn";
        else
            EXPECT_EQ(darkInside(*shown.renderer, box), 0) << word.word << " is covered";
    }
    EXPECT_EQ(paintedOnPage(*shown.renderer, { 30, 190 }), (Rgb { 0, 255, 0 })) << "the cover";
    EXPECT_EQ(paintedOnPage(*shown.renderer, { 30, 340 }), (Rgb { 255, 255, 0 })) << "the box under the raised word";
    EXPECT_EQ(paintedOnPage(*shown.renderer, { 550, 700 }), (Rgb { 0, 0, 255 })) << "the overlay";
    EXPECT_EQ(paintedOnPage(*shown.renderer, { 550, 500 }), (Rgb { 255, 0, 0 })) << "the picture";

    // The reader's marks stay over what the page paints: a highlight on a covered word
    // shows on the box over it.
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    const auto covered = rangeOf(*layout, "Covered");
    highlight->startIndex = covered.start;
    highlight->endIndex = covered.end;
    highlight->backgroundColor = "#FF00FF";
    shown.renderer->drawHighlights({ highlight }, 0);
    const ui::Rect coveredBox = layout->rectForRange(covered);
    EXPECT_NE(paintedOnPage(*shown.renderer, { coveredBox.midX(), coveredBox.midY() }), (Rgb { 0, 255, 0 }));
}

// Borders as the page's CSS draws them: each side in its own colour, the styles, the width
// of each side, a rounded corner, and a border laid over a picture at its turn.
TEST(FixedPageCss, BordersAreDrawnInTheirWidthsStylesAndColours)
{
    auto folder = writeOnePage("body { margin: 0; width: 600px; height: 800px; position: relative; background: #ffffff; }"
                               " div { position: absolute; width: 180px; height: 120px; }"
                               " img { position: absolute; left: 400px; top: 600px; width: 200px; height: 200px; }"
                               " .sides { left: 20px; top: 20px; border-style: solid; border-width: 6px 8px 10px 12px;"
                               " border-color: #0000ff #00ff00 #ff0000 #000000; }"
                               " .dashed { left: 300px; top: 20px; border: 6px dashed #ff0000; }"
                               " .dotted { left: 20px; top: 220px; border: 6px dotted #0000ff; }"
                               " .double { left: 300px; top: 220px; border: 9px double #000000; }"
                               " .round { left: 20px; top: 420px; border: 6px solid #00ff00; border-radius: 40px; background: #ffff00; }"
                               " .framed { left: 420px; top: 620px; width: 100px; height: 100px; border: 8px solid #0000ff; }",
        R"(<div class="sides"></div><div class="dashed"></div><div class="dotted"></div><div class="double"></div>)"
        R"(<div class="round"></div><img src="red.png" alt="red"/><div class="framed"></div>)",
        "red.png", { 20, 20 });

    ui::EnvironmentScope environment;
    auto shown = openPlaced(*folder);
    constexpr Rgb white { 255, 255, 255 }, black { 0, 0, 0 }, red { 255, 0, 0 }, green { 0, 255, 0 }, blue { 0, 0, 255 };
    const struct {
        const char* what;
        ui::Point at;
        Rgb painted;
    } points[] = {
        { "the top side", { 110, 23 }, blue },
        { "the right side, 8 wide", { 20 + 12 + 180 + 4, 80 }, green },
        { "the bottom side, 10 wide", { 110, 20 + 6 + 120 + 5 }, red },
        { "the left side, 12 wide", { 26, 80 }, black },
        { "inside the sides", { 110, 80 }, white },
        { "a double border's outer line", { 390, 221.5 }, black },
        { "its gap", { 390, 224.5 }, white },
        { "its inner line", { 390, 227.5 }, black },
        { "a rounded border along its side", { 110, 423 }, green },
        { "its box inside", { 110, 480 }, { 255, 255, 0 } },
        { "outside its rounded corner", { 23, 423 }, white },
        { "a border over the picture", { 470, 624 }, blue },
        { "the picture inside it", { 470, 670 }, red },
    };
    for (const auto& point : points)
        EXPECT_EQ(paintedOnPage(*shown.renderer, point.at), point.painted) << point.what;
    // Dashes and dots leave gaps along their side; both sides are drawn.
    const struct {
        const char* what;
        ui::Rect band;
        bool (*inked)(const Rgb&);
    } broken[] = {
        { "dashed", { { 320, 21 }, { 150, 4 } }, [](const Rgb& rgb) { return rgb[0] > 200 && rgb[1] < 60; } },
        { "dotted", { { 40, 222 }, { 150, 2 } }, [](const Rgb& rgb) { return rgb[2] > 200 && rgb[0] < 60; } },
    };
    for (const auto& side : broken) {
        const int inked = pixelsInside(*shown.renderer, side.band, side.inked);
        const int all = static_cast<int>(side.band.size.width * shownScale) * static_cast<int>(side.band.size.height * shownScale);
        EXPECT_GT(inked, all / 4) << side.what;
        EXPECT_LT(inked, all * 9 / 10) << side.what << " leaves gaps";
    }
}

} // namespace fixedpagecss
