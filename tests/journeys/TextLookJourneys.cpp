// A flowing chapter's text in the look its CSS gives it past weight and size: lines drawn with
// the words in each style and colour, a listing in a monospace face whose columns line up, a
// paragraph read right to left whose first line hangs out on the right, and a list whose
// hidden item shows no marker; then a fixed page's small caption, scaled down whole to the
// screen, whose words keep their spaces. Each is checked by the pixels the page paints.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/ListCounters.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/renderer/TextFaces.h"
#include "companion/store/TemporaryFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

// The page as painted, read at points of the page's layout.
struct PagePixels {
    companiontest::PaintedSurface surface { nullptr, &cairo_surface_destroy };
    double scaleX = 1;
    double scaleY = 1;
    std::array<int, 3> rgb(double x, double y) const
    {
        const int px = static_cast<int>(x * scaleX), py = static_cast<int>(y * scaleY);
        if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(surface.get()) || py >= cairo_image_surface_get_height(surface.get()))
            return { 255, 255, 255 };
        const unsigned char* pixel = cairo_image_surface_get_data(surface.get()) + py * cairo_image_surface_get_stride(surface.get()) + px * 4;
        return { pixel[2], pixel[1], pixel[0] };
    }
    int darkness(double x, double y) const
    {
        const auto [r, g, b] = rgb(x, y);
        return 255 - (r + g + b) / 3;
    }
    // Whether the pixel is about the colour (within `tolerance` on each channel).
    bool near(double x, double y, std::array<int, 3> color, int tolerance = 70) const
    {
        const auto drawn = rgb(x, y);
        for (size_t channel = 0; channel < 3; ++channel) {
            if (std::abs(drawn[channel] - color[channel]) > tolerance)
                return false;
        }
        return true;
    }
};

class TextLookJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // A book of one chapter opened as the device is held; its first page's layout and pixels.
    struct Opened {
        std::shared_ptr<ReaderViewController> reader;
        std::shared_ptr<companion::BookRenderer> renderer;
        std::shared_ptr<const companion::PageTextLayout> layout;
        PagePixels pixels;
    };
    Opened openChapter(const std::string& body, const std::string& head)
    {
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(body, head) } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(m_folder.path(), book);
        Opened opened;
        opened.reader = openFolderHeld(m_folder.string(), GetParam().idiom, GetParam().orientation);
        if (!opened.reader)
            return opened;
        opened.renderer = rendererOf(*opened.reader);
        auto shown = opened.renderer ? opened.renderer->shownPageLayout(0) : std::nullopt;
        if (!shown)
            return opened;
        opened.layout = shown->layout;
        opened.pixels.surface = companiontest::paintedPage(*opened.renderer, 0);
        const ui::Size onView = opened.renderer->pageView(0)->bounds().size;
        opened.pixels.scaleX = onView.width / opened.layout->pageSize().width;
        opened.pixels.scaleY = onView.height / opened.layout->pageSize().height;
        return opened;
    }

    companion::testing::TemporaryFolder m_folder;
};

// The x of the middle of the space after `word` on the page (0 where it is not there).
double spaceAfter(const companion::PageTextLayout& layout, std::string_view word)
{
    const size_t at = layout.text().find(word);
    for (const auto& run : layout.runs()) {
        if (at != std::string::npos && run.byteEnd == at + word.size())
            return run.rect.maxX() + layout.style().fontSize * 0.12;
    }
    return 0;
}

TEST_P(TextLookJourney, LinesDrawnWithTheWordsTakeTheirStyleAndColour)
{
    struct Line {
        const char* style;
        const char* firstWord;
        std::array<int, 3> color;
    };
    const Line lines[] = {
        { "solid", "Solid", { 208, 0, 0 } },
        { "double", "Double", { 0, 64, 255 } },
        { "dotted", "Dotted", { 0, 128, 0 } },
        { "dashed", "Dashed", { 128, 0, 128 } },
        { "wavy", "Wavy", { 255, 128, 0 } },
    };
    std::string body, sheet = "<style>";
    for (const auto& line : lines) {
        body += std::string("<p class=\"") + line.style + "\">" + line.firstWord + " lines under words</p>";
        char color[8];
        std::snprintf(color, sizeof color, "#%02x%02x%02x", line.color[0], line.color[1], line.color[2]);
        sheet += std::string(".") + line.style + " { text-decoration: underline " + line.style + " " + color + " 3px } ";
    }
    // A line-through of half-clear red over the words: pink where it crosses the paper.
    body += "<p class=\"through\">Struck lines over words</p>";
    sheet += ".through { text-decoration: line-through rgba(255, 0, 0, 0.5) 4px }</style>";
    auto opened = openChapter(body, sheet);
    ASSERT_TRUE(opened.layout);
    const auto& layout = *opened.layout;
    const auto& pixels = opened.pixels;
    const auto decorations = layout.decorationLines();
    ASSERT_EQ(decorations.size(), std::size(lines) + 1);
    for (size_t index = 0; index < std::size(lines); ++index) {
        const auto& line = lines[index];
        const auto& drawn = decorations[index];
        SCOPED_TRACE(line.style);
        // Under the letters' middle: rows and columns where the line's colour is.
        std::map<int, std::vector<double>> inkByRow;
        std::vector<double> xs;
        for (double x = drawn.rect.minX(); x < drawn.rect.maxX(); x += 0.5 / pixels.scaleX)
            xs.push_back(x);
        std::vector<std::vector<int>> rowsAtX;
        for (double x : xs) {
            std::vector<int> rows;
            for (double y = drawn.rect.midY(); y < drawn.rect.maxY() + 12; y += 0.5 / pixels.scaleY) {
                if (pixels.near(x, y, line.color))
                    rows.push_back(static_cast<int>(y * pixels.scaleY));
            }
            rowsAtX.push_back(rows);
        }
        size_t inked = 0;
        for (const auto& rows : rowsAtX)
            inked += !rows.empty();
        const double share = static_cast<double>(inked) / static_cast<double>(xs.size());
        // At the space after the first word nothing but the line is drawn.
        const double space = spaceAfter(layout, line.firstWord);
        ASSERT_GT(space, 0);
        std::vector<int> atSpace;
        for (double y = drawn.rect.midY(); y < drawn.rect.maxY() + 12; y += 0.5 / pixels.scaleY) {
            if (pixels.near(space, y, line.color))
                atSpace.push_back(static_cast<int>(y * pixels.scaleY));
        }
        std::set<int> bands;
        for (size_t at = 0; at < atSpace.size(); ++at) {
            if (at == 0 || atSpace[at] > atSpace[at - 1] + 1)
                bands.insert(atSpace[at]);
        }
        const std::string style = line.style;
        if (style == "solid" || style == "wavy") {
            EXPECT_GT(share, 0.95) << "an unbroken line";
        } else if (style == "dotted" || style == "dashed") {
            EXPECT_GT(share, 0.3);
            EXPECT_LT(share, style == "dotted" ? 0.75 : 0.85) << "gaps between the marks";
        }
        if (style == "double")
            EXPECT_EQ(bands.size(), 2u) << "two lines, apart";
        else if (style != "dotted" && style != "dashed")
            EXPECT_EQ(bands.size(), 1u);
        if (style == "wavy") {
            // Its middle rises and falls along the words.
            int highest = 1 << 20, lowest = 0;
            for (const auto& rows : rowsAtX) {
                if (rows.empty())
                    continue;
                const int middle = (rows.front() + rows.back()) / 2;
                highest = std::min(highest, middle);
                lowest = std::max(lowest, middle);
            }
            EXPECT_GE(lowest - highest, 2);
        }
    }
    // Half-clear red through the words: pink at the space, the paper showing through.
    const auto& through = decorations.back();
    const double space = spaceAfter(layout, "Struck");
    bool pink = false;
    for (double y = through.rect.minY(); y < through.rect.maxY(); y += 0.5 / pixels.scaleY)
        pink = pink || pixels.near(space, y, { 255, 128, 128 }, 30);
    EXPECT_TRUE(pink);
}

TEST_P(TextLookJourney, AListingInAMonospaceFaceKeepsItsColumns)
{
    auto opened = openChapter("<p>The harbour's tide table, as the office prints it:</p>"
                              "<pre>quay   | 06:10 | high\nnorth  | 06:42 | high\nmole   | 12:55 | low\n"
                              "pier   | 13:20 | \xD7\x9E\xD7\xA2\xD7\x92\xD7\x9F</pre>",
        "");
    ASSERT_TRUE(opened.layout);
    const auto& layout = *opened.layout;
    const std::string& text = layout.text();
    // Every bar of the table at one x, painted there, on each of its lines.
    std::set<long> bars, secondBars;
    int barsPainted = 0;
    size_t line = 0;
    for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 1), ++line) {
        const auto unit = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
        const ui::Rect bar = layout.rectForRange({ unit, unit + 1 });
        (line % 2 == 0 ? bars : secondBars).insert(std::lround(bar.midX() * 10));
        int darkest = 0;
        for (double x = bar.minX(); x < bar.maxX(); x += 0.5)
            for (double y = bar.minY(); y < bar.maxY(); y += 0.5)
                darkest = std::max(darkest, opened.pixels.darkness(x, y));
        barsPainted += darkest > 100;
    }
    EXPECT_EQ(line, 8u);
    EXPECT_EQ(bars.size(), 1u) << "the first column's bars line up";
    EXPECT_EQ(secondBars.size(), 1u) << "and the second's";
    EXPECT_EQ(barsPainted, 8);
    // In the system's monospace face, the Hebrew word in it drawn by a face that has it.
    bool mono = false;
    for (const auto& run : layout.runs()) {
        if (run.byteStart > text.find("quay") && run.face->filePath())
            mono = mono || run.face->filePath()->find("Mono") != std::string::npos;
    }
    EXPECT_TRUE(mono);
    const size_t hebrew = text.find("\xD7\x9E");
    for (const auto& run : layout.runs()) {
        if (run.byteStart != hebrew)
            continue;
        int darkest = 0;
        for (double x = run.rect.minX(); x < run.rect.maxX(); x += 0.5)
            for (double y = run.rect.minY(); y < run.rect.maxY(); y += 0.5)
                darkest = std::max(darkest, opened.pixels.darkness(x, y));
        EXPECT_GT(darkest, 100) << "the Hebrew letters are drawn";
    }
}

TEST_P(TextLookJourney, AHangingParagraphReadRightToLeftHangsOnTheRight)
{
    std::string words;
    for (int word = 0; word < 30; ++word)
        words += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";
    auto opened = openChapter("<p dir=\"rtl\" class=\"entry\">" + words + "</p>",
        "<style>.entry { padding-right: 40px; text-indent: -2em }</style>");
    ASSERT_TRUE(opened.layout);
    const auto& layout = *opened.layout;
    std::map<double, std::pair<double, double>> lines;
    for (const auto& run : layout.runs()) {
        auto [line, added] = lines.emplace(run.rect.minY(), std::pair { run.rect.minX(), run.rect.maxX() });
        line->second = { std::min(line->second.first, run.rect.minX()), std::max(line->second.second, run.rect.maxX()) };
    }
    ASSERT_GE(lines.size(), 3u);
    const auto& first = *lines.begin();
    const auto& second = *std::next(lines.begin());
    // Out on the right by its two ems, no further than the padding leaves it.
    EXPECT_NEAR(first.second.second - second.second.second, std::min(2 * layout.style().fontSize, 40.0), 1);
    EXPECT_LE(first.second.second, layout.pageSize().width - layout.style().insets.right + 0.5);
    // Ink in the hanging part of the first line, none beside the second there.
    auto inkIn = [&](double top, double bottom) {
        int darkest = 0;
        for (double x = second.second.second + 2; x < first.second.second; x += 0.5)
            for (double y = top; y < bottom; y += 0.5)
                darkest = std::max(darkest, opened.pixels.darkness(x, y));
        return darkest;
    };
    const double lineHeight = second.first - first.first;
    EXPECT_GT(inkIn(first.first, first.first + lineHeight), 100);
    EXPECT_LT(inkIn(second.first, second.first + lineHeight), 40);
}

TEST_P(TextLookJourney, AHiddenItemShowsNoMarkerAndItsRoomStays)
{
    auto opened = openChapter("<ol><li>Open the gate</li><li class=\"gone\">Hidden step</li><li>Ring the bell</li></ol>",
        "<style>.gone { visibility: hidden }</style>");
    ASSERT_TRUE(opened.layout);
    const auto& layout = *opened.layout;
    std::vector<std::string> markers;
    for (const auto& drawn : layout.listMarkers())
        markers.push_back(companion::listMarkerText(layout.style().listMarkers[drawn.marker]));
    EXPECT_EQ(markers, (std::vector<std::string> { "1.", "3." })) << "the hidden item counts, unmarked";
    // Nothing painted on the hidden item's line, its marker's place included.
    const std::string& text = layout.text();
    const size_t hidden = text.find("Hidden");
    ASSERT_NE(hidden, std::string::npos);
    ui::Rect line;
    ui::Rect shown;
    for (const auto& run : layout.runs()) {
        if (run.byteStart == text.find("Open"))
            shown = run.rect;
    }
    const auto unit = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, hidden)));
    line = layout.rectForRange({ unit, unit + 6 });
    ASSERT_GT(line.minY(), shown.minY());
    int darkest = 0, markerInk = 0;
    for (double x = 1; x < line.maxX(); x += 0.5) {
        for (double y = line.minY() + 1; y < line.maxY() - 1; y += 0.5)
            darkest = std::max(darkest, opened.pixels.darkness(x, y));
    }
    for (double x = 1; x < shown.minX(); x += 0.5) {
        for (double y = shown.minY() + 1; y < shown.maxY() - 1; y += 0.5)
            markerInk = std::max(markerInk, opened.pixels.darkness(x, y));
    }
    EXPECT_LT(darkest, 30);
    EXPECT_GT(markerInk, 100) << "the first item's marker is painted";
}

TEST_P(TextLookJourney, AFixedPagesSmallCaptionKeepsTheSpacesBetweenItsWords)
{
    // A plate over the whole page and under it a caption in small type, which the screen
    // shows at a third of its size or less.
    const std::string caption = "Plate 4. Lanterns over the quay at dusk, from the north pier, in an engraving of 1871.";
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    book.items.emplace_back("plate", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<img src="plate.png" alt="plate" style="position:absolute;left:0;top:0;width:1200px;height:1500px"/>)"
                     R"(<p style="position:absolute;left:60px;top:1560px;width:1080px;font-size:22px;color:#000;margin:0">)"
                + caption + "</p>",
            R"(<meta name="viewport" content="width=1200, height=1800"/><style>body{margin:0;width:1200px;height:1800px}</style>)"));
    book.items.emplace_back("plate-picture", "plate.png", "image/png");
    book.spine = { "plate" };
    companiontest::writeMiniEpub(m_folder.path(), book);
    companiontest::writeColourPicture(m_folder.path() / "OEBPS" / "plate.png", 120, 150, 0.6, 0.2, 0.4);
    auto reader = openFolderHeld(m_folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().pageID;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    renderer->pictures()->waitForDecoding();
    PagePixels pixels { companiontest::paintedPage(*renderer, page) };
    const ui::Size onView = renderer->pageView(page)->bounds().size;
    pixels.scaleX = onView.width / layout->pageSize().width;
    pixels.scaleY = onView.height / layout->pageSize().height;
    ASSERT_LT(pixels.scaleX, 0.8) << "the page is scaled down";
    // Between each two words of a line, a column of paper on screen: no word runs into the next.
    const std::string& text = layout->text();
    const size_t start = text.find("Plate 4.");
    ASSERT_NE(start, std::string::npos);
    std::vector<companion::PageTextLayout::Run> words;
    for (const auto& run : layout->runs()) {
        if (run.byteStart >= start && run.byteEnd <= start + caption.size())
            words.push_back(run);
    }
    ASSERT_GE(words.size(), 12u);
    size_t gaps = 0;
    for (size_t index = 0; index + 1 < words.size(); ++index) {
        const auto& left = words[index];
        const auto& right = words[index + 1];
        if (std::abs(left.rect.minY() - right.rect.minY()) > 0.5)
            continue;
        // A space under a pixel and a half, at a pixel a point, is too narrow to tell from
        // the letters' edges (a turned phone shows the caption under four points).
        if ((right.rect.minX() - left.rect.maxX()) * pixels.scaleX < 1.5)
            continue;
        ++gaps;
        SCOPED_TRACE(text.substr(left.byteStart, right.byteEnd - left.byteStart));
        // Paper round the middle of the space the page set between the two, at least as wide
        // as a pixel and two fifths of that space: no word's letters run into it.
        const int top = static_cast<int>(left.rect.minY() * pixels.scaleY), bottom = static_cast<int>(left.rect.maxY() * pixels.scaleY);
        auto paper = [&](int column) {
            int darkest = 0;
            for (int row = top; row <= bottom; ++row)
                darkest = std::max(darkest, pixels.darkness((column + 0.5) / pixels.scaleX, (row + 0.5) / pixels.scaleY));
            return darkest < 90;
        };
        const double space = (right.rect.minX() - left.rect.maxX()) * pixels.scaleX;
        const int middle = static_cast<int>((left.rect.maxX() + right.rect.minX()) / 2 * pixels.scaleX);
        int paperColumns = 0;
        if (paper(middle)) {
            paperColumns = 1;
            for (int column = middle - 1; column > middle - 40 && paper(column); --column)
                ++paperColumns;
            for (int column = middle + 1; column < middle + 40 && paper(column); ++column)
                ++paperColumns;
        }
        EXPECT_GE(paperColumns, std::max(1.0, 0.4 * space)) << "the space on screen, " << space << " pixels set";
    }
    if (22 * pixels.scaleX >= 5)
        EXPECT_GE(gaps, 10u);
}

INSTANTIATE_TEST_SUITE_P(Holdings, TextLookJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
