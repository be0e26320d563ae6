// Text in scripts the book's face lacks: each letter measured and drawn in the installed face
// that has it, so a Hebrew or Japanese paragraph draws its letters, not empty boxes.

#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The test's texts are well-formed UTF-8 of one to three bytes a letter.
std::vector<char32_t> codePoints(std::string_view utf8)
{
    std::vector<char32_t> result;
    for (size_t at = 0; at < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[at]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t codePoint = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (size_t index = 1; index < length && at + index < utf8.size(); ++index)
            codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[at + index]) & 0x3F);
        result.push_back(codePoint);
        at += length;
    }
    return result;
}

// Dark pixels a run leaves when drawn alone, at two pixels a point.
size_t inkOf(const std::string& text, const ui::Font& font, double width)
{
    constexpr double scale = 2;
    const int pixelsWide = static_cast<int>(std::ceil(width * scale)) + 4,
              pixelsHigh = static_cast<int>(font.pointSize() * 3 * scale);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.scale(scale, scale);
        canvas.drawLine(text, { font, ui::Color::black(), ui::TextAlignment::Left, false }, { 0, 0 });
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    size_t ink = 0;
    for (int y = 0; y < pixelsHigh; ++y) {
        for (int x = 0; x < pixelsWide; ++x) {
            if (data[y * stride + x * 4 + 3] > 128)
                ++ink;
        }
    }
    return ink;
}

TEST(ScriptFaces, HebrewAndJapaneseParagraphsAreDrawnInFacesThatHaveTheirLetters)
{
    ASSERT_TRUE(companion::textFaceFile(companion::TextFace::Body)) << "the bundle's text face";
    struct Case {
        const char* script;
        std::string paragraph;
    };
    const std::vector<Case> cases {
        { "Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D" },
        { "Japanese",
            "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE4\xB8\x96\xE7\x95\x8C" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.script);
        const std::string text = "Shore " + testCase.paragraph + " end";
        companion::PageTextLayout page(text, { 600, 400 });
        const auto runs = page.runs();
        bool sawScript = false;
        for (const auto& run : runs) {
            const std::string word = text.substr(run.byteStart, run.byteEnd - run.byteStart);
            SCOPED_TRACE(word);
            const auto& font = run.face->font();
            // The painter draws the run from the face's own file, which has every letter of it.
            auto file = print::fontFileFor(font);
            ASSERT_TRUE(file) << font.name();
            for (char32_t letter : codePoints(word))
                EXPECT_TRUE(run.face->covers(letter))
                    << font.name() << " lacks U+" << std::hex << uint32_t(letter);
            EXPECT_GT(inkOf(word, font, run.rect.size.width), 20u);
            if (static_cast<unsigned char>(word[0]) >= 0x80) {
                sawScript = true;
                EXPECT_TRUE(run.face->isFallback()) << font.name();
            } else {
                EXPECT_FALSE(run.face->isFallback()) << "Latin stays in the book's face";
            }
        }
        EXPECT_TRUE(sawScript);
    }
}

TEST(ScriptFaces, TextWrittenWithoutSpacesBreaksBetweenItsLetters)
{
    // Japanese after a Latin word: its letters go on on the word's line and wrap between
    // letters, never starting a line with a closing mark nor ending one with an opening mark.
    std::string japanese;
    for (int sentence = 0; sentence < 12; ++sentence)
        japanese
            += "\xE6\xBD\xAE\xE3\x81\xA0\xE3\x81\xBE\xE3\x82\x8A\xE3\x81\xAE\xE3\x80\x8C\xE7\x94\x9F\xE3\x81"
               "\x8D\xE7\x89\xA9\xE3\x80\x8D\xE3\x81\xAF\xE5\xB0\x8F\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82";
    const std::string text = "Shore " + japanese + " end";
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 200 });
    auto pages = companion::paginateText(text, layout);
    ASSERT_GT(pages.count(), 2u);
    const std::string closing = "\xE3\x80\x82", closingQuote = "\xE3\x80\x8D", openingQuote = "\xE3\x80\x8C";
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        auto [start, end] = pages.range(index);
        EXPECT_NE(text.compare(start, 3, closing), 0);
        EXPECT_NE(text.compare(start, 3, closingQuote), 0);
        companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, layout.textStyle());
        const auto& insets = page.style().insets;
        const double left = insets.left, right = layout.pageSize.width - insets.right;
        const double bottom = layout.pageSize.height - insets.bottom;
        std::map<double, std::pair<size_t, size_t>> lines; // first and last run of each line, by its top
        const auto runs = page.runs();
        for (size_t at = 0; at < runs.size(); ++at) {
            const auto& run = runs[at];
            EXPECT_LE(run.rect.maxX(), right + 0.5) << "within the column";
            EXPECT_LE(run.rect.maxY(), bottom + 0.5) << "the page holds the lines it was cut for";
            auto [line, added] = lines.try_emplace(run.rect.minY(), at, at);
            line->second.second = at;
        }
        ASSERT_FALSE(lines.empty());
        for (const auto& [top, line] : lines) {
            const auto& first = runs[line.first];
            const auto& last = runs[line.second];
            EXPECT_NE(page.text().compare(first.byteStart, 3, closing), 0)
                << "a line starts with a closing mark";
            EXPECT_NE(page.text().compare(first.byteStart, 3, closingQuote), 0);
            EXPECT_NE(page.text().compare(last.byteEnd - 3, 3, openingQuote), 0)
                << "a line ends with an opening mark";
            if (std::next(lines.find(top)) != lines.end())
                EXPECT_GT(last.rect.maxX(), right - 2 * page.style().fontSize)
                    << "a line filled before it wraps";
            EXPECT_NEAR(first.rect.minX(), left, 0.01);
        }
        // Justified, each line but the last fills the column, the slack shared between the
        // letters rather than poured into the one space.
        auto justified = page.style();
        justified.paragraphs = { { 0, lectoro::EPUBAlignment::Justify, 0, false } };
        companion::PageTextLayout even(page.text(), layout.pageSize, justified);
        const auto evenRuns = even.runs();
        std::map<double, double> lineEnds;
        for (const auto& run : evenRuns)
            lineEnds[run.rect.minY()] = std::max(lineEnds[run.rect.minY()], run.rect.maxX());
        for (auto line = lineEnds.begin(); line != lineEnds.end() && std::next(line) != lineEnds.end();
             ++line)
            EXPECT_NEAR(line->second, right, 0.5);
        // A run is drawn as one piece at its letters' own widths: none spans the room put
        // between letters, or the letters would be drawn bunched at its start.
        for (const auto& run : evenRuns) {
            const std::string_view piece = std::string_view(even.text()).substr(run.byteStart, run.byteEnd - run.byteStart);
            EXPECT_LE(run.rect.size.width, run.face->widthOf(piece) + 0.5) << piece;
        }
        if (index == 0)
            EXPECT_LT(evenRuns[1].rect.minX() - evenRuns[0].rect.maxX(), page.style().fontSize)
                << "the space after Shore";
        if (index == 0) {
            // The first Japanese letter stands on the Latin word's line, after it.
            EXPECT_EQ(page.text().substr(runs[0].byteStart, runs[0].byteEnd - runs[0].byteStart), "Shore");
            EXPECT_DOUBLE_EQ(runs[1].rect.minY(), runs[0].rect.minY());
        }
    }
}

TEST(ScriptFaces, HebrewReadsRightToLeftAndNumbersAndLatinAsWritten)
{
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string year = "\xD7\xA9\xD7\xA0\xD7\xAA";
    // Paragraphs: one in Hebrew with a number and a Latin word, one in English with Hebrew.
    const std::string text
        = shalom + " " + olam + " " + year + " 2024 Tide\nShore " + shalom + " " + olam + " end";
    for (auto alignment : { lectoro::EPUBAlignment::Start, lectoro::EPUBAlignment::Justify }) {
        SCOPED_TRACE(alignment == lectoro::EPUBAlignment::Start ? "the book's start" : "justified");
        companion::PageTextStyle style;
        style.paragraphs = { { 0, alignment, 0, false } };
        companion::PageTextLayout page(text, { 600, 400 }, style);
        const auto runs = page.runs();
        // Where each character of the text was put, by its byte offset.
        std::map<size_t, ui::Rect> placed;
        for (const auto& run : runs) {
            for (size_t at = run.byteStart; at < run.byteEnd;) {
                size_t length = static_cast<unsigned char>(text[at]) >= 0xC0 ? 2 : 1;
                placed[at] = run.rect;
                if (run.byteEnd - run.byteStart > length) // a run of several: Latin or digits, left to right
                    placed[at]
                        = { { run.rect.minX() + (at - run.byteStart) * 0.01, run.rect.minY() }, { 0, 0 } };
                at += length;
            }
        }
        auto x = [&](const std::string& word, size_t from = 0) {
            return placed.at(text.find(word, from)).minX();
        };
        const size_t secondParagraph = text.find("Shore");
        const double right = 600 - page.style().insets.right, left = page.style().insets.left;

        // The Hebrew paragraph starts at the right: its first word rightmost, its letters
        // right to left, the number and the Latin word further left, each read as written.
        EXPECT_NEAR(placed.at(0).maxX(), right, 0.5);
        for (size_t letter = 2; letter < shalom.size(); letter += 2)
            EXPECT_LT(placed.at(letter).minX(), placed.at(letter - 2).minX()) << "letter " << letter / 2;
        EXPECT_LT(x(olam), x(shalom));
        EXPECT_LT(x(year), x(olam));
        EXPECT_LT(x("2024"), x(year));
        EXPECT_LT(x("Tide"), x("2024"));
        EXPECT_LT(x("20"), x("24", text.find("2024")));

        // The English paragraph keeps its order, the Hebrew inside it read right to left.
        EXPECT_NEAR(x("Shore"), left, 0.5);
        const double shalomThere = x(shalom, secondParagraph), olamThere = x(olam, secondParagraph);
        EXPECT_GT(shalomThere, olamThere);
        EXPECT_GT(olamThere, x("Shore") + 40);
        EXPECT_GT(x("end"), shalomThere);
    }
}

TEST(ScriptFaces, ANumberReadsAsWrittenWithItsSeparatorsInHebrew)
{
    // A separator between two digits keeps the number whole: the time reads 13:20, not 20:13.
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", olam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    for (const std::string number : { "13:20", "3.14", "1,000", "2026-12-13", "1/2" }) {
        SCOPED_TRACE(number);
        const std::string text = shalom + " " + number + " " + olam;
        companion::PageTextStyle style;
        companion::PageTextLayout page(text, { 600, 400 }, style);
        auto rectAt = [&](size_t byte) {
            const auto units
                = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte)));
            return page.rectForRange({ units, units + 1 });
        };
        const size_t first = shalom.size() + 1;
        for (size_t at = first + 1; at < first + number.size(); ++at)
            EXPECT_GT(rectAt(at).minX(), rectAt(at - 1).minX()) << "character " << at - first;
        EXPECT_LT(rectAt(first + number.size() - 1).maxX(), rectAt(0).minX())
            << "after the first word, to its left";
        EXPECT_GT(rectAt(first).minX(), rectAt(text.size() - 2).maxX())
            << "before the last word, to its right";
    }
}

// A paragraph begun in Hebrew reads right to left on every page cut from it, a page that
// begins with its Latin words too: those lines stand at the right margin, each word read as
// written and the line's words from the right. One begun in Latin reads left to right on a
// page that begins with Hebrew.
TEST(ScriptFaces, AParagraphReadsTheWayItsFirstLetterDoesOnEveryPage)
{
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    std::string latin;
    for (int words = 0; words < 1000; ++words)
        latin += "tide ";
    std::string hebrew;
    for (int words = 0; words < 1000; ++words)
        hebrew += shalom + " ";
    const std::string text = shalom + " " + latin + "\nShore " + hebrew;
    const companion::ReflowLayout layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    lectoro::EPUBChapterContent content;
    content.paragraphs = { { 0, lectoro::EPUBAlignment::Start, 0, false }, { text.find("Shore"), lectoro::EPUBAlignment::Start, 0, false } };
    const auto pages = companion::paginateText(text, layout, content);
    auto chapterStyle = layout.textStyle();
    chapterStyle.takePlacementOf(content);
    struct Case {
        const char* name;
        size_t page;
        bool fromTheRight;
    };
    const size_t hebrewPage = pages.pageHolding(text.find("Shore") + hebrew.size() / 2);
    ASSERT_GT(pages.pageHolding(text.find("Shore")), 1u);
    ASSERT_GT(hebrewPage, pages.pageHolding(text.find("Shore")));
    const Case cases[] = { { "the Hebrew paragraph's second page, of Latin words", 1, true },
        { "the Latin paragraph's page of Hebrew words", hebrewPage, false } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto [start, end] = pages.range(testCase.page);
        companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, chapterStyle.forRange(start, end, text));
        const auto runs = page.runs();
        ASSERT_GT(runs.size(), 3u);
        const double right = layout.pageSize.width - page.style().insets.right, left = page.style().insets.left;
        // The page's first line: where it stands, and the way its first two words read.
        double lineLeft = runs[0].rect.minX(), lineRight = runs[0].rect.maxX();
        for (const auto& run : runs) {
            if (run.rect.minY() != runs[0].rect.minY())
                break;
            lineLeft = std::min(lineLeft, run.rect.minX());
            lineRight = std::max(lineRight, run.rect.maxX());
        }
        ASSERT_EQ(runs[0].rect.minY(), runs[1].rect.minY());
        ASSERT_GT(lineRight - lineLeft, 100);
        if (testCase.fromTheRight) {
            EXPECT_NEAR(lineRight, right, 1.0) << "the line stands at the right margin";
            EXPECT_GT(lineLeft, left + 1.0);
            EXPECT_GT(runs[1].rect.minX(), runs[0].rect.minX()) << "Latin words read as written";
        } else {
            EXPECT_NEAR(lineLeft, left, 1.0) << "the line stands at the left margin";
            EXPECT_LT(runs[1].rect.minX(), runs[0].rect.minX()) << "Hebrew words read from the right";
        }
    }
}

TEST(ScriptFaces, ALetterIsMeasuredInTheFaceThatDrawsIt)
{
    const auto& body = companion::glyphAdvances(companion::TextFace::Body, 20);
    // A CJK ideograph is a full em wide in its face; the book's face's missing glyph is not.
    const char32_t ideograph = U'\u4E16';
    const auto& drawing = body.drawnBy(ideograph);
    ASSERT_NE(&drawing, &body);
    EXPECT_NEAR(body.advance(ideograph), 20, 0.5);
    EXPECT_DOUBLE_EQ(body.advance(ideograph), drawing.advance(ideograph));
    // Letters the face has, and white space, stay with it.
    EXPECT_EQ(&body.drawnBy(U'a'), &body);
    EXPECT_EQ(&body.drawnBy(U'\u00E9'), &body);
    EXPECT_EQ(&body.drawnBy(U'\n'), &body);
    // Bold text falls back to bold faces.
    const auto& bold = companion::glyphAdvances(companion::TextFace::Heading, 20);
    EXPECT_NE(bold.drawnBy(U'\u05E9').font().name().find("Bold"), std::string::npos)
        << bold.drawnBy(U'\u05E9').font().name();
}

} // namespace
