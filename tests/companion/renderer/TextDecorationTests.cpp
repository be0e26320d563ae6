// Lines the book draws with its text (text-decoration, and the u, s, strike, del and ins
// elements): read beside the text, which keeps its letters and offsets; laid out over the
// stretches of each line they cover, spaces between words included, a line's trailing spaces
// not; painted where the face places them.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageBookText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "platform/print/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using companiontest::xhtmlChapter;
using Decoration = lectoro::EPUBTextDecoration;

// The lines drawn with the first letter of `word` in the chapter.
uint8_t linesAt(const companion::XhtmlText& extracted, std::string_view word)
{
    return companiontest::emphasisAt(extracted, word).decoration;
}

TEST(TextDecoration, LinesAreReadFromElementsAndCssAndAddUpInward)
{
    struct Case {
        const char* name;
        std::string markup;
        std::string head;
        uint8_t lines;
    };
    const uint8_t under = Decoration::Underline, over = Decoration::Overline, through = Decoration::LineThrough;
    const Case cases[] = {
        { "u", "<p>a <u>word</u> b</p>", {}, under },
        { "ins", "<p>a <ins>word</ins> b</p>", {}, under },
        { "s", "<p>a <s>word</s> b</p>", {}, through },
        { "strike", "<p>a <strike>word</strike> b</p>", {}, through },
        { "del", "<p>a <del>word</del> b</p>", {}, through },
        { "the shorthand with a style and colour", R"(<p>a <span style="text-decoration: underline overline dotted red">word</span></p>)",
            {}, static_cast<uint8_t>(under | over) },
        { "the longhand", R"(<p>a <span style="text-decoration-line: line-through">word</span></p>)", {}, through },
        { "from the sheet", R"(<p class="x">word</p>)", "<style>.x { text-decoration: overline }</style>", over },
        { "none inside does not take the line round it away",
            R"(<p><u>a <span style="text-decoration: none">word</span></u></p>)", {}, under },
        { "an element's own lines are added to those round it",
            R"(<p style="text-decoration: underline">a <s>word</s></p>)", {}, static_cast<uint8_t>(under | through) },
        { "none on the element itself takes its own default away", R"(<p><u class="plain">word</u></p>)",
            "<style>u.plain { text-decoration: none }</style>", 0 },
        { "a link draws no line of its own", R"(<p><a href="#x">word</a></p>)", {}, 0 },
        { "a colour alone in the shorthand draws none", R"(<p><u style="text-decoration: blue">word</u></p>)", {}, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        EXPECT_EQ(linesAt(extracted, "word"), testCase.lines);
        // Drawn only: the text is the same without the lines.
        std::string plain = testCase.markup;
        for (const char* tag : { "u", "ins", "s", "strike", "del" }) {
            for (const auto& [from, to] : { std::pair { std::string("<") + tag + ">", std::string("<span>") },
                     std::pair { std::string("</") + tag + ">", std::string("</span>") } }) {
                for (size_t at; (at = plain.find(from)) != std::string::npos;)
                    plain.replace(at, from.size(), to);
            }
        }
        EXPECT_EQ(extracted.text, companion::extractXhtmlText(xhtmlChapter(plain)).text);
    }
}

struct DecoratedPage {
    companion::XhtmlText extracted;
    std::unique_ptr<companion::PageTextLayout> page;
};

DecoratedPage layOut(const std::string& markup, ui::Size pageSize = { 360, 600 })
{
    DecoratedPage laid;
    laid.extracted = companion::extractXhtmlText(xhtmlChapter(markup));
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, pageSize);
    companion::PageTextStyle style = layout.textStyle(laid.extracted.headings);
    style.emphasis = laid.extracted.emphasis;
    style.colors = laid.extracted.colors;
    style.decorationLooks = laid.extracted.decorationLooks;
    laid.page = std::make_unique<companion::PageTextLayout>(laid.extracted.text, layout.pageSize, style);
    return laid;
}

TEST(TextDecoration, ALineRunsUnderEveryWordAndTheSpacesBetweenButNotPastALinesEnd)
{
    // An underlined stretch long enough to wrap: one line on each line of text it is on.
    auto laid = layOut("<p>Before <u>the underlined words run on across the line and wrap onto the next one</u> after.</p>");
    const std::string& text = laid.extracted.text;
    const auto lines = laid.page->decorationLines();
    ASSERT_GE(lines.size(), 2u);
    const auto runs = laid.page->runs();
    const size_t first = text.find("the underlined"), last = text.find(" after");
    for (const auto& line : lines) {
        EXPECT_EQ(line.lines, Decoration::Underline);
        EXPECT_GE(line.byteStart, first);
        EXPECT_LE(line.byteEnd, last);
        // From the first letter to the last of its line of text: no trailing space under it.
        double left = 1e9, right = 0;
        for (const auto& run : runs) {
            if (run.rect.minY() == line.rect.minY() && run.byteStart >= line.byteStart && run.byteEnd <= line.byteEnd) {
                left = std::min(left, run.rect.minX());
                right = std::max(right, run.rect.maxX());
            }
        }
        EXPECT_NEAR(line.rect.minX(), left, 0.01);
        EXPECT_NEAR(line.rect.maxX(), right, 0.01);
        EXPECT_NE(text[line.byteEnd - 1], ' ');
    }
    EXPECT_EQ(lines.front().byteStart, first);
    EXPECT_EQ(lines.back().byteEnd, text.find("one") + 3);
    EXPECT_GT(lines.back().rect.minY(), lines.front().rect.minY());
}

// Paints the page white with its text in black; answers the pixel's darkness (0 white, 255 black).
struct PaintedPage {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface { nullptr, &cairo_surface_destroy };
    int darkness(double x, double y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const unsigned char* pixel = data + static_cast<int>(y) * cairo_image_surface_get_stride(surface.get()) + static_cast<int>(x) * 4;
        return 255 - (pixel[0] + pixel[1] + pixel[2]) / 3;
    }
    // The darkest pixel of the column at `x` between two heights.
    int darkestIn(double x, double top, double bottom) const
    {
        int darkest = 0;
        for (double y = top; y < bottom; ++y)
            darkest = std::max(darkest, darkness(x, y));
        return darkest;
    }
};

PaintedPage paint(const companion::PageTextLayout& page)
{
    PaintedPage painted;
    const int width = static_cast<int>(page.pageSize().width), height = static_cast<int>(page.pageSize().height);
    painted.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(painted.surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.fillRect({ {}, page.pageSize() }, ui::Color::white());
        companion::drawLayoutText(page, canvas, ui::Color::black(), true);
    }
    cairo_surface_flush(painted.surface.get());
    return painted;
}

TEST(TextDecoration, EachLineIsPaintedWhereTheFacePlacesIt)
{
    auto laid = layOut("<p>plain <u>under line</u> plain</p><p>plain <s>struck out</s> plain</p>"
                       "<p>plain <span style=\"text-decoration: overline\">over line</span> plain</p>");
    const auto& page = *laid.page;
    const std::string& text = laid.extracted.text;
    const auto painted = paint(page);
    const auto lines = page.decorationLines();
    ASSERT_EQ(lines.size(), 3u);
    const auto& face = *lines[0].face;
    const auto metrics = face.decorationLines();
    EXPECT_LT(metrics.underlineOffset, 0);
    EXPECT_GT(metrics.strikeOffset, 0);
    EXPECT_GT(metrics.ascent, metrics.strikeOffset);
    // Each decorated stretch's ink reaches a band its plain neighbour's does not, across its
    // whole width, the space between its two words too.
    auto spaceIn = [&](const std::string& words) {
        const size_t at = text.find(words) + words.find(' ');
        for (const auto& run : page.runs()) {
            if (run.byteEnd == at)
                return run.rect.maxX() + 1;
        }
        return 0.0;
    };
    for (size_t index = 0; index < lines.size(); ++index) {
        const auto& line = lines[index];
        SCOPED_TRACE(index);
        const double middle = line.rect.minY() + line.rect.size.height / 2;
        const double x = spaceIn(text.substr(line.byteStart, line.byteEnd - line.byteStart));
        ASSERT_GT(x, line.rect.minX());
        // Between the words nothing but the line is painted: it is dark where the line lies,
        // the same space's column in a plain paragraph is white.
        EXPECT_GT(painted.darkestIn(x, line.rect.minY(), line.rect.maxY()), 100);
        const double plainX = line.rect.minX() - 3;
        EXPECT_GT(painted.darkestIn(line.rect.minX() + 1, line.rect.minY(), line.rect.maxY()), 100);
        EXPECT_LT(painted.darkestIn(plainX, line.rect.minY(), line.rect.maxY()), 60);
        // Under, through or over the letters' middle, as the line is.
        int darkestRow = 0;
        double darkestY = 0;
        for (double y = line.rect.minY(); y < line.rect.maxY(); ++y) {
            if (painted.darkness(x, y) > darkestRow) {
                darkestRow = painted.darkness(x, y);
                darkestY = y;
            }
        }
        if (index == 0)
            EXPECT_GT(darkestY, middle);
        if (index == 2)
            EXPECT_LT(darkestY, middle - 2);
    }
    // Past the line's end (its trailing space and the plain word after it), no line.
    const double after = lines[0].rect.maxX() + 2;
    EXPECT_LT(painted.darkestIn(after, lines[0].rect.minY() + lines[0].rect.size.height * 0.75, lines[0].rect.maxY()), 60);
}

// The look of the line of `kind` (0 under, 1 over, 2 through) drawn with `word`.
lectoro::EPUBDecorationLook lookAt(const companion::XhtmlText& extracted, std::string_view word, size_t kind)
{
    const auto run = companiontest::emphasisAt(extracted, word);
    return run.decorationLook > 0 ? extracted.decorationLooks.at(run.decorationLook - 1)[kind] : lectoro::EPUBDecorationLook {};
}

TEST(TextDecoration, EachLineKeepsTheStyleColourAndThicknessOfTheElementThatDrawsIt)
{
    using Style = lectoro::EPUBDecorationStyle;
    struct Case {
        const char* name;
        std::string markup;
        std::string head;
        size_t kind;
        lectoro::EPUBDecorationLook look;
    };
    const uint32_t red = 0xFF0000FF, blue = 0x0000FFFF, green = 0x008000FF;
    const Case cases[] = {
        { "the shorthand's style and colour", R"(<p><span style="text-decoration: underline wavy red">word</span></p>)", {}, 0,
            { Style::Wavy, red, 0 } },
        { "a colour written as a function, with its alpha",
            R"(<p><span style="text-decoration: overline rgba(0, 0, 255, 0.5) dashed">word</span></p>)", {}, 1,
            { Style::Dashed, 0x0000FF80, 0 } },
        { "the longhands", R"(<p><span class="x">word</span></p>)",
            "<style>.x { text-decoration-line: line-through; text-decoration-style: double; text-decoration-color: #00f;"
            " text-decoration-thickness: 4px }</style>",
            2, { Style::Double, blue, 0.25 } },
        { "a thickness in ems is the element's own",
            R"(<p><span style="font-size: 2em; text-decoration: underline dotted 0.1em">word</span></p>)", {}, 0,
            { Style::Dotted, std::nullopt, 0.2 } },
        { "a thickness no letter would show under is a quarter of the letters'",
            R"(<p><u style="text-decoration-thickness: 100px">word</u></p>)", {}, 0, { Style::Solid, std::nullopt, 0.25 } },
        { "currentcolor is the colour of the element drawing the line, not of the text inside",
            R"(<p><u style="color: green">a <span style="color: blue">word</span></u></p>)", {}, 0, { Style::Solid, green, 0 } },
        { "an inner element's lines leave the outer's look alone",
            R"(<p><span style="text-decoration: underline dotted red"><s style="text-decoration-color: blue">word</s></span></p>)",
            {}, 0, { Style::Dotted, red, 0 } },
        { "... and keep their own",
            R"(<p><span style="text-decoration: underline dotted red"><s style="text-decoration-color: blue">word</s></span></p>)",
            {}, 2, { Style::Solid, blue, 0 } },
        { "a longhand on an element drawing no line changes none round it",
            R"(<p><u style="text-decoration-style: wavy">a <span style="text-decoration-style: double">word</span></u></p>)", {}, 0,
            { Style::Wavy, std::nullopt, 0 } },
        { "the shorthand sets the longhands it leaves out back", R"(<p><span class="x" style="text-decoration: underline">word</span></p>)",
            "<style>.x { text-decoration-style: wavy; text-decoration-color: red }</style>", 0, {} },
        { "a plain underline needs no look of its own", "<p><u>word</u></p>", {}, 0, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        const auto look = lookAt(extracted, "word", testCase.kind);
        EXPECT_EQ(look.style, testCase.look.style);
        EXPECT_EQ(look.color, testCase.look.color);
        EXPECT_NEAR(look.thickness, testCase.look.thickness, 0.001);
    }
    // A chapter of a thousand spans alike holds their look once.
    std::string spans;
    for (int index = 0; index < 1000; ++index)
        spans += R"(<span style="text-decoration: underline wavy red">w</span> )";
    EXPECT_EQ(companion::extractXhtmlText(xhtmlChapter("<p>" + spans + "</p>")).decorationLooks.size(), 1u);
}

// A white surface with one line drawn on it, read pixel by pixel.
struct DrawnLine {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface { nullptr, &cairo_surface_destroy };
    const unsigned char* pixel(int x, int y) const
    {
        return cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get()) + x * 4;
    }
    bool inked(int x, int y) const { return pixel(x, y)[1] < 200; }
    // The rows inked in a column, as runs [first, last].
    std::vector<std::pair<int, int>> inkedRuns(int x) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < 60; ++y) {
            if (!inked(x, y))
                continue;
            if (!runs.empty() && runs.back().second == y - 1)
                runs.back().second = y;
            else
                runs.push_back({ y, y });
        }
        return runs;
    }
};

DrawnLine drawLine(lectoro::EPUBDecorationStyle style, int side, double thickness = 3, ui::Color color = ui::Color::black())
{
    DrawnLine drawn;
    drawn.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60));
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(drawn.surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.fillRect({ { 0, 0 }, { 200, 60 } }, ui::Color::white());
        companion::drawDecorationLine(canvas, { 20, 160 }, 30.5, thickness, style, side, color);
    }
    cairo_surface_flush(drawn.surface.get());
    return drawn;
}

TEST(TextDecoration, EachStyleIsDrawnAsItsName)
{
    using Style = lectoro::EPUBDecorationStyle;
    // Solid: one band as thick as the line, across the span and no further.
    {
        const auto solid = drawLine(Style::Solid, 1);
        for (int x : { 21, 100, 178 })
            EXPECT_EQ(solid.inkedRuns(x), (std::vector<std::pair<int, int>> { { 29, 31 } })) << x;
        EXPECT_TRUE(solid.inkedRuns(18).empty());
        EXPECT_TRUE(solid.inkedRuns(182).empty());
    }
    // Double: two bands, a thickness apart; an underline's second under its first, an
    // overline's over it, a line-through's two about its middle.
    for (const auto& [side, firstTop, secondTop] : { std::tuple { 1, 29, 35 }, std::tuple { -1, 23, 29 }, std::tuple { 0, 26, 32 } }) {
        SCOPED_TRACE(side);
        const auto twice = drawLine(Style::Double, side);
        EXPECT_EQ(twice.inkedRuns(100), (std::vector<std::pair<int, int>> { { firstTop, firstTop + 2 }, { secondTop, secondTop + 2 } }));
    }
    // Dotted and dashed: along the line's middle, ink and gaps in the thickness's rhythm,
    // starting and ending in ink.
    auto alongMiddle = [](const DrawnLine& drawn) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < 200; ++x) {
            if (!drawn.inked(x, 30))
                continue;
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.push_back({ x, x });
        }
        return runs;
    };
    for (const auto& [style, count, inkLength, gapLength] :
        { std::tuple { Style::Dotted, 27, 3, 3 }, std::tuple { Style::Dashed, 11, 9, 6 } }) {
        SCOPED_TRACE(static_cast<int>(style));
        const auto runs = alongMiddle(drawLine(style, 1));
        ASSERT_EQ(runs.size(), static_cast<size_t>(count));
        EXPECT_LE(std::abs(runs.front().first - 20), 1);
        EXPECT_LE(std::abs(runs.back().second - 179), 1);
        for (size_t index = 0; index < runs.size(); ++index) {
            EXPECT_NEAR(runs[index].second - runs[index].first + 1, inkLength, 1.5) << index;
            if (index > 0)
                EXPECT_NEAR(runs[index].first - runs[index - 1].second - 1, gapLength, 1.5) << index;
        }
    }
    // Wavy: unbroken across the span. An underline's wave hangs below the line's place, no
    // higher than a solid underline's top (rows 29 to 31), so it keeps off the letters' foot;
    // an overline's rises above it, no lower than a solid overline's foot; a line-through's
    // crosses it.
    struct WaveCase {
        int side;
        int highestAtMost, highestAtLeast, lowestAtLeast, lowestAtMost;
    };
    for (const auto& wave : { WaveCase { 1, 29, 29, 34, 37 }, WaveCase { -1, 26, 23, 31, 31 }, WaveCase { 0, 27, 24, 33, 36 } }) {
        SCOPED_TRACE(wave.side);
        const auto wavy = drawLine(Style::Wavy, wave.side);
        int highest = 60, lowest = 0;
        for (int x = 21; x < 179; ++x) {
            const auto runs = wavy.inkedRuns(x);
            ASSERT_FALSE(runs.empty()) << x;
            highest = std::min(highest, runs.front().first);
            lowest = std::max(lowest, runs.back().second);
        }
        EXPECT_LE(highest, wave.highestAtMost);
        EXPECT_GE(highest, wave.highestAtLeast);
        EXPECT_GE(lowest, wave.lowestAtLeast);
        EXPECT_LE(lowest, wave.lowestAtMost);
        EXPECT_TRUE(wavy.inkedRuns(15).empty());
        EXPECT_TRUE(wavy.inkedRuns(185).empty());
    }
    // The colour as named, its alpha kept: half-clear red over white is pink.
    {
        const auto pink = drawLine(Style::Solid, 1, 3, ui::Color::fromRGB255(255, 0, 0, 0.5));
        const unsigned char* pixel = pink.pixel(100, 30);
        EXPECT_EQ(pixel[2], 255); // red
        EXPECT_NEAR(pixel[1], 128, 2); // green
        EXPECT_NEAR(pixel[0], 128, 2); // blue
    }
}

TEST(TextDecoration, APageDrawsALineInItsOwnColourAndThicknessUnderTextOfAnother)
{
    // The underline is the paragraph's red at 3 pixels, under words the book sets in blue.
    auto laid = layOut(R"(<p style="color: red; text-decoration: underline 3px">plain <span style="color: blue">blue words</span></p>)");
    const auto lines = laid.page->decorationLines();
    ASSERT_FALSE(lines.empty());
    const auto painted = paint(*laid.page);
    const std::string& text = laid.extracted.text;
    // The space between the two blue words: nothing drawn there but the line.
    double spaceX = 0;
    for (const auto& run : laid.page->runs()) {
        if (run.byteEnd == text.find(" words"))
            spaceX = run.rect.maxX() + 1;
    }
    ASSERT_GT(spaceX, 0);
    const auto& line = lines.back();
    int redRows = 0, blueRows = 0;
    for (double y = line.rect.minY(); y < line.rect.maxY(); ++y) {
        const unsigned char* data = cairo_image_surface_get_data(painted.surface.get());
        const unsigned char* pixel = data + static_cast<int>(y) * cairo_image_surface_get_stride(painted.surface.get()) + static_cast<int>(spaceX) * 4;
        redRows += pixel[2] > 200 && pixel[1] < 80 && pixel[0] < 80;
        blueRows += pixel[0] > 200 && pixel[2] < 80;
    }
    EXPECT_EQ(blueRows, 0);
    // Three CSS pixels at the page's size, whole rows of them.
    const double thickness = 3.0 / 16 * laid.page->style().fontSize;
    EXPECT_GE(redRows, static_cast<int>(std::floor(thickness)));
    EXPECT_LE(redRows, static_cast<int>(std::ceil(thickness)) + 1);
}

} // namespace
