// A flowing chapter holding svg drawings among its paragraphs (a chart set apart in the middle
// of its column, a small mark inside a sentence), opened from the launcher on every held
// device: each is drawn whole where it stands, its shapes in their colours (or the patterns
// that fill them) and its own words in the drawing, never in the chapter's text.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class InlineDrawingJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The book in the folder opened as held, a picture of its first page taken.
    struct Shown {
        std::shared_ptr<ReaderViewController> reader;
        std::shared_ptr<companion::BookRenderer> renderer;
        int64_t page = 0;
        std::shared_ptr<const companion::PageTextLayout> layout;
    };
    Shown openChapter(const std::string& folder, const std::string& step)
    {
        Shown shown;
        shown.reader = openFolder(folder, GetParam().idiom);
        if (!shown.reader)
            return shown;
        holdAs(GetParam().orientation);
        settle();
        picture(step);
        shown.renderer = std::dynamic_pointer_cast<companion::BookRenderer>(shown.reader->rendererView());
        if (!shown.renderer || !shown.renderer->isBookLoaded())
            return shown;
        shown.page = shown.renderer->getActivePages().front().fileIndex;
        if (auto layout = shown.renderer->shownPageLayout(shown.page))
            shown.layout = layout->layout;
        return shown;
    }

    // The colour painted at a point of a drawing (in its viewBox's units) whose box is `box`.
    static std::array<int, 3> paintedInDrawing(const Shown& shown, const ui::Rect& box, ui::Size viewBox, ui::Point at)
    {
        const ui::Size pageSize = shown.layout->pageSize();
        const ui::Size onScreen = shown.renderer->pageView(shown.page)->bounds().size;
        return companiontest::paintedAt(*shown.renderer, shown.page,
            { (box.minX() + at.x * box.width() / viewBox.width) * onScreen.width / pageSize.width,
                (box.minY() + at.y * box.height() / viewBox.height) * onScreen.height / pageSize.height });
    }
};

bool nearColour(std::array<int, 3> got, std::array<int, 3> want)
{
    for (size_t index = 0; index < 3; ++index)
        if (std::abs(got[index] - want[index]) > 4)
            return false;
    return true;
}

TEST_P(InlineDrawingJourney, AnSvgInAChapterIsDrawnWholeWhereItStands)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>The water rose along the harbour wall, as the chart shows.</p>)"
                     R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                     R"( style="display: block; margin: 1em auto" width="240" height="160" viewBox="0 0 240 160">)"
                     R"(<title>The tide chart</title><rect width="240" height="160" fill="#e8d8a0"/>)"
                     R"(<rect x="20" y="60" width="80" height="100" fill="#c02020"/>)"
                     R"(<circle cx="170" cy="60" r="40" fill="#2060c0"/>)"
                     R"(<text x="120" y="150" font-size="20" text-anchor="middle" fill="#000">HIGHWATER</text>)"
                     R"(<image x="130" y="110" width="80" height="20" preserveAspectRatio="none" xlink:href="band.png"/></svg>)"
                     R"(<p>At the mark <svg xmlns="http://www.w3.org/2000/svg" width="30" height="16">)"
                     R"(<rect width="30" height="16" fill="#20a040"/></svg> the boats could come in.</p>)"));
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/band.png", 80, 20, 0.5, 0.1, 0.6);

    const Shown opened = openChapter(folder.string(), "chapter");
    ASSERT_TRUE(opened.layout);
    const auto* layout = opened.layout.get();
    EXPECT_EQ(layout->text().find("HIGHWATER"), std::string::npos) << "the drawing's words are not prose";
    EXPECT_EQ(layout->text().find("tide chart"), std::string::npos);
    ASSERT_EQ(layout->pictureBoxes().size(), 2u) << "each svg one picture";
    const ui::Rect chart = layout->pictureBoxes()[0].rect, mark = layout->pictureBoxes()[1].rect;
    EXPECT_NEAR(chart.width() / chart.height(), 240.0 / 160.0, 0.01);
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(chart.midX(), columnLeft + columnWidth / 2, 1.5) << "in the middle of its column";
    EXPECT_GT(mark.minY(), chart.maxY()) << "the mark in the sentence after the chart";

    auto inChart = [&](double x, double y) { return paintedInDrawing(opened, chart, { 240, 160 }, { x, y }); };
    EXPECT_TRUE(nearColour(inChart(60, 110), { 0xc0, 0x20, 0x20 })) << "the red bar";
    EXPECT_TRUE(nearColour(inChart(170, 50), { 0x20, 0x60, 0xc0 })) << "the blue circle";
    EXPECT_TRUE(nearColour(inChart(10, 10), { 0xe8, 0xd8, 0xa0 })) << "the chart's ground";
    EXPECT_TRUE(nearColour(inChart(170, 120), { 128, 26, 153 })) << "the picture the chart names, at its place";
    EXPECT_TRUE(nearColour(paintedInDrawing(opened, mark, mark.size, { mark.width() / 2, mark.height() / 2 }), { 0x20, 0xa0, 0x40 }))
        << "the mark in its line";
}

// The chapter's own sheets colour its drawings' shapes, as a page's do: a class styled in
// the chapter's <style> and one in its linked sheet.
TEST_P(InlineDrawingJourney, AnSvgsShapesTakeTheChaptersRules)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>The buoys marked the channel, red to port and green to starboard.</p>)"
                     R"(<svg xmlns="http://www.w3.org/2000/svg" style="display: block; margin: 1em auto" width="240")"
                     R"( height="120" viewBox="0 0 240 120"><rect width="240" height="120" fill="#f4f0e0"/>)"
                     R"(<circle class="mark" cx="60" cy="60" r="40"/><circle class="buoy" cx="180" cy="60" r="40"/></svg>)"
                     R"(<p>Between them the water was deep enough.</p>)",
            R"(<link rel="stylesheet" href="chart.css"/><style>.mark { fill: #c00; }</style>)"));
    book.items.emplace_back("css", "chart.css", "text/css", "svg .buoy { fill: #008040; stroke: #003020; stroke-width: 6; }");
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    const Shown opened = openChapter(folder.string(), "styled-drawing");
    ASSERT_TRUE(opened.layout);
    ASSERT_EQ(opened.layout->pictureBoxes().size(), 1u);
    const ui::Rect chart = opened.layout->pictureBoxes()[0].rect;
    auto inChart = [&](double x, double y) { return paintedInDrawing(opened, chart, { 240, 120 }, { x, y }); };
    EXPECT_TRUE(nearColour(inChart(60, 60), { 0xcc, 0, 0 })) << "the circle the chapter's <style> fills";
    EXPECT_TRUE(nearColour(inChart(180, 60), { 0, 0x80, 0x40 })) << "the circle the linked sheet fills";
    EXPECT_TRUE(nearColour(inChart(180, 21), { 0, 0x30, 0x20 })) << "and strokes";
    EXPECT_TRUE(nearColour(inChart(120, 10), { 0xf4, 0xf0, 0xe0 })) << "the chart's own ground";
}

// A heart filled with a pattern of red stars on gold: the pattern's attributes and content,
// more definitions, and what is drawn over the heart.
struct PatternedHeart {
    const char* name;
    std::string pattern;
    std::string content;
    std::string definitions;
    std::string over;
};

// The heart as a 100 by 100 drawing (200 units a side) whose title is `title`.
std::string heartDrawing(const PatternedHeart& heart, const std::string& title)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 200 200"><title>)"
        + title + R"(</title><defs><pattern id="stars" )" + heart.pattern + ">" + heart.content + "</pattern>"
        + heart.definitions
        + R"(</defs><path d="M100 180 C40 130 10 90 30 50 C50 15 90 25 100 60 C110 25 150 15 170 50)"
          R"~( C190 90 160 130 100 180 Z" fill="url(#stars)" stroke="#333" stroke-width="1"/>)~"
        + heart.over + "</svg>";
}

// A tile of 28 by 30 drawing units: gold with a red star in it.
const std::string starTile
    = R"(<rect width="28" height="30" fill="#ffd700"/><path d="M14 2 L17.4 10.6 L26.5 10.6)"
      R"( L19.2 16.2 L21.9 25 L14 19.8 L6.1 25 L8.8 16.2 L1.5 10.6 L10.6 10.6 Z" fill="#c00000"/>)";

// How much of the middle of the heart (in its viewBox of 200, well inside its outline) is
// painted in the pattern's colours, not the page's ground.
double patternShare(
    const companiontest::PaintedSurface& surface, const ui::Rect& box, ui::Size pageSize, ui::Size onScreen)
{
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int inPattern = 0, all = 0;
    for (double y = 70; y <= 130; y += 3) {
        for (double x = 70; x <= 130; x += 3) {
            const int px
                = static_cast<int>((box.minX() + x * box.width() / 200) * onScreen.width / pageSize.width);
            const int py
                = static_cast<int>((box.minY() + y * box.height() / 200) * onScreen.height / pageSize.height);
            const unsigned char* pixel = data + static_cast<ptrdiff_t>(py) * stride + px * 4;
            // Gold, red, or the two blended at a star's edge: strong red, little blue.
            inPattern += pixel[2] > 150 && pixel[0] < 90;
            ++all;
        }
    }
    return static_cast<double>(inPattern) / all;
}

// A pattern sized to each shape it fills (in the shape's box, the way a pattern is sized when it
// says nothing else) fills the shape as the same tiles in the drawing's own units do, not as an
// outline with nothing in it: drawn in a chapter, in a chapter read as HTML (whose parser lowers
// the capitals of patternUnits and its kind), and as a picture a chapter names; with its content
// in the box's units or under a viewBox, turned, taken from a pattern it names, and with a
// picture drawn over the shape.
TEST_P(InlineDrawingJourney, APatternInTheShapesBoxFillsTheShape)
{
    const std::string tileInBox
        = R"~(<rect width=".14" height=".15" fill="#ffd700"/><path transform="scale(.005)")~"
          R"( d="M14 2 L17.4 10.6 L26.5 10.6 L19.2 16.2 L21.9 25 L14 19.8 L6.1 25 L8.8 16.2)"
          R"( L1.5 10.6 L10.6 10.6 Z" fill="#c00000"/>)";
    const PatternedHeart hearts[] = {
        { "in the drawing's units", R"(patternUnits="userSpaceOnUse" width="28" height="30")", starTile, "",
            "" },
        { "in the shape's box", R"(width="0.14" height="0.15")", starTile, "", "" },
        { "in the shape's box by percentages", R"(x="2%" width="14%" height="15%")", starTile, "", "" },
        { "its content in the box's units",
            R"(width=".14" height=".15" patternContentUnits="objectBoundingBox")", tileInBox, "", "" },
        { "under a viewBox", R"(width=".14" height=".15" viewBox="0 0 56 60")",
            R"~(<g transform="scale(2)">)~" + starTile + "</g>", "", "" },
        { "turned", R"~(width=".14" height=".15" patternTransform="rotate(30 100 100)")~", starTile, "", "" },
        { "taken from the pattern it names", R"(href="#tile")", "",
            R"(<pattern id="tile" width=".14" height=".15">)" + starTile + "</pattern>", "" },
        { "under a picture", R"(width=".14" height=".15")", starTile, "",
            R"(<image x="150" y="150" width="40" height="40" href="dot.png"/>)" },
    };
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The same hearts in a well-formed chapter (each also as a file it names) and in one that is
    // not (a bare "&").
    std::string wellFormed = "<p>The hearts were sewn on the quilt.</p><p>";
    std::string asHtml = "<p>And on the cushions & the curtains.</p><p>";
    for (size_t index = 0; index < std::size(hearts); ++index) {
        const std::string number = std::to_string(index);
        wellFormed += heartDrawing(hearts[index], "inline " + number)
            + R"( <img width="100" height="100" alt="file )" + number + R"(" src="heart)" + number
            + R"(.svg"/> )";
        asHtml += heartDrawing(hearts[index], "html " + number) + " ";
        book.items.emplace_back(
            "heart" + number, "heart" + number + ".svg", "image/svg+xml", heartDrawing(hearts[index], ""));
    }
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(wellFormed + "</p>"));
    book.items.emplace_back("two", "two.xhtml", "application/xhtml+xml", xhtmlChapter(asHtml + "</p>"));
    book.spine = { "one", "two" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/dot.png", 8, 8, 0.1, 0.3, 0.8);

    Shown opened = openChapter(folder.string(), "patterned-hearts");
    ASSERT_TRUE(opened.layout);
    // Each heart's share of pattern by its picture's alt, read page by page.
    std::map<std::string, double> shares;
    for (int turn = 0; turn < 30 && shares.size() < 3 * std::size(hearts); ++turn) {
        for (const auto& page : opened.renderer->getActivePages()) {
            auto shown = opened.renderer->shownPageLayout(page.fileIndex);
            if (!shown || !shown->layout)
                continue;
            const auto& layout = *shown->layout;
            opened.renderer->pictures()->waitForDecoding();
            const auto surface = companiontest::paintedPage(*opened.renderer, page.fileIndex);
            const ui::Size onScreen = opened.renderer->pageView(page.fileIndex)->bounds().size;
            for (const auto& box : layout.pictureBoxes()) {
                const std::string& alt = layout.style().pictures[box.picture].alt;
                if (box.rect.minY() >= 0 && box.rect.maxY() <= layout.pageSize().height && !shares.count(alt))
                    shares[alt] = patternShare(surface, box.rect, layout.pageSize(), onScreen);
            }
        }
        picture("patterned-hearts-" + std::to_string(turn));
        if (!opened.renderer->swipe(companion::RendererSwipe::Next))
            break;
        settle();
    }
    for (size_t index = 0; index < std::size(hearts); ++index) {
        for (const char* road : { "inline ", "file ", "html " }) {
            const std::string alt = road + std::to_string(index);
            ASSERT_TRUE(shares.count(alt)) << hearts[index].name << ": " << alt << " was not met";
            EXPECT_GT(shares[alt], 0.97) << hearts[index].name << " (" << alt << ")";
        }
    }
}

// A heart filled with a pattern the drawing does not hold: another svg of the chapter (one of
// no size, before the hearts or after them) defines it, as a page finds any id in it. Each heart
// is filled as one holding its pattern is, in the shape's box or the drawing's units alike.
TEST_P(InlineDrawingJourney, APatternInAnotherSvgsDefinitionsFillsTheShape)
{
    auto stash = [](const std::string& definitions) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"><defs>)" + definitions
            + "</defs></svg>";
    };
    auto heart = [](const std::string& title, const std::string& fill) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 200 200"><title>)"
            + title
            + R"(</title><path d="M100 180 C40 130 10 90 30 50 C50 15 90 25 100 60 C110 25 150 15 170 50)"
              R"~( C190 90 160 130 100 180 Z" fill="url(#)~"
            + fill + R"~()" stroke="#333" stroke-width="1"/></svg> )~";
    };
    const std::string chapter = "<p>The hearts were sewn on the quilt.</p><p>"
        + stash(R"(<pattern id="otherstars" width="0.14" height="0.15">)" + starTile + "</pattern>"
            + R"(<pattern id="userstars" patternUnits="userSpaceOnUse" width="28" height="30">)" + starTile
            + "</pattern>")
        + heart("in the shape's box", "otherstars") + heart("in the drawing's units", "userstars")
        + heart("defined after it", "laterstars") + heart("through the pattern it names", "namedstars")
        + stash(R"(<pattern id="laterstars" width="0.14" height="0.15">)" + starTile
            + R"(</pattern><pattern id="namedstars" href="#otherstars"/>)")
        + "</p>";
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(chapter));
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    Shown opened = openChapter(folder.string(), "hearts-of-other-patterns");
    ASSERT_TRUE(opened.layout);
    opened.renderer->pictures()->waitForDecoding();
    const auto surface = companiontest::paintedPage(*opened.renderer, opened.page);
    const ui::Size onScreen = opened.renderer->pageView(opened.page)->bounds().size;
    std::map<std::string, double> shares;
    for (const auto& box : opened.layout->pictureBoxes())
        shares[opened.layout->style().pictures[box.picture].alt]
            = patternShare(surface, box.rect, opened.layout->pageSize(), onScreen);
    for (const char* name :
        { "in the shape's box", "in the drawing's units", "defined after it", "through the pattern it names" }) {
        ASSERT_TRUE(shares.count(name)) << name << " was not met";
        EXPECT_GT(shares[name], 0.97) << name;
    }
    EXPECT_EQ(shares.size(), 4u) << "the svgs of definitions alone are no pictures";
}

INSTANTIATE_TEST_SUITE_P(Holdings, InlineDrawingJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
