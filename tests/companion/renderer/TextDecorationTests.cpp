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
#include "platform/print/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using companiontest::xhtmlChapter;
using Decoration = lectoro::EPUBTextDecoration;

// The lines drawn with the first letter of `word` in the chapter.
uint8_t linesAt(const companion::XhtmlText& extracted, std::string_view word)
{
    const size_t at = extracted.text.find(word);
    for (const auto& run : extracted.emphasis) {
        if (run.start <= at && at < run.end)
            return run.decoration;
    }
    return 0;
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

} // namespace
