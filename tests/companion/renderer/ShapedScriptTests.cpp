// Scripts whose letters change with their neighbours: Arabic letters join, Devanagari
// vowel signs move and consonants stack. A word is drawn in its shaped glyphs, measured at
// the width those glyphs take, and what a reader selects or highlights covers what is drawn.

#include "companion/renderer/PageBookText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TextShaping.h"

#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// "Salam" (its lam and alef make one ligature) and "Hindi" (its i sign drawn before the
// consonant it follows, and a conjunct).
const std::string arabicWord = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
const std::string devanagariWord = "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80";

constexpr double pixelsPerPoint = 2;

// What the drawing leaves on a page-sized surface, as alpha bytes row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> alpha;

    bool inked(int x, int y) const { return alpha[static_cast<size_t>(y * width + x)] > 128; }
};

Picture draw(const ui::Size& page, const std::function<void(print::Canvas&)>& drawing)
{
    Picture picture;
    picture.width = static_cast<int>(page.width * pixelsPerPoint);
    picture.height = static_cast<int>(page.height * pixelsPerPoint);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.scale(pixelsPerPoint, pixelsPerPoint);
        drawing(canvas);
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.alpha.push_back(data[y * stride + x * 4 + 3]);
    }
    return picture;
}

size_t differingPixels(const Picture& a, const Picture& b)
{
    size_t differing = 0;
    for (size_t index = 0; index < a.alpha.size(); ++index)
        differing += a.alpha[index] != b.alpha[index] ? 1 : 0;
    return differing;
}

// The glyphs of the word's letters each shaped alone (their isolated forms), in the order
// the word is drawn.
std::vector<companion::ShapedGlyph> isolatedGlyphs(const companion::GlyphAdvances& face, const std::string& word, bool rightToLeft)
{
    std::vector<companion::ShapedGlyph> glyphs;
    for (size_t at = 0; at < word.size();) {
        size_t start = at;
        base::decodeUtf8(word, at);
        auto alone = companion::shapeStretch(face, word.substr(start, at - start));
        if (alone) {
            glyphs.insert(glyphs.end(), alone->glyphs.begin(), alone->glyphs.end());
        }
    }
    if (rightToLeft)
        std::reverse(glyphs.begin(), glyphs.end());
    return glyphs;
}

TEST(ShapedScripts, AWordIsDrawnInItsShapedGlyphsAndMeasuredAtTheirWidth)
{
    struct Case {
        const char* script;
        std::string word;
        bool rightToLeft;
    };
    const std::vector<Case> cases {
        { "Arabic", arabicWord, true },
        { "Devanagari", devanagariWord, false },
    };
    const ui::Size pageSize { 300, 120 };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.script);
        companion::PageTextLayout page(testCase.word, pageSize);
        const auto runs = page.runs();
        // The word is one run, drawn whole.
        ASSERT_EQ(runs.size(), 1u);
        const auto& run = runs.front();
        EXPECT_TRUE(run.shaped);
        EXPECT_EQ(run.byteStart, 0u);
        EXPECT_EQ(run.byteEnd, testCase.word.size());

        auto shaped = companion::shapeStretch(*run.face, testCase.word);
        ASSERT_TRUE(shaped) << "HarfBuzz and the face's file";
        EXPECT_EQ(shaped->rightToLeft, testCase.rightToLeft);
        std::vector<uint32_t> glyphs;
        for (const auto& glyph : shaped->glyphs)
            glyphs.push_back(glyph.glyph);
        const auto isolated = isolatedGlyphs(*run.face, testCase.word, testCase.rightToLeft);
        std::vector<uint32_t> isolatedIds;
        for (const auto& glyph : isolated)
            isolatedIds.push_back(glyph.glyph);
        EXPECT_NE(glyphs, isolatedIds) << "the letters take their joined, reordered or stacked forms";

        // The room the layout gives the word is the shaped glyphs' width, not the letters'
        // own advances added up.
        EXPECT_NEAR(run.rect.size.width, shaped->width(), 0.01);
        const auto& body = companion::glyphAdvances(companion::TextFace::Body, page.style().fontSize);
        EXPECT_GT(std::abs(body.widthOf(testCase.word) - shaped->width()), 0.5);

        // The page shows exactly the shaped glyphs, where the layout put the word, and not
        // the letters set one by one.
        const double lineHeight = ui::TextMetrics::lineHeight(run.face->font());
        const ui::Point origin { run.rect.origin.x, run.rect.origin.y + (run.rect.size.height - lineHeight) / 2 };
        // In the style the page draws its words in.
        const print::TextStyle style { run.face->font(), ui::Color::black(), ui::TextAlignment::Left, false, true };
        Picture shown = draw(pageSize, [&](print::Canvas& canvas) { companion::drawLayoutText(page, canvas, ui::Color::black()); });
        auto drawGlyphs = [&](const std::vector<companion::ShapedGlyph>& glyphs) {
            return draw(pageSize, [&](print::Canvas& canvas) {
                std::vector<print::Canvas::PlacedGlyph> placed;
                for (const auto& glyph : glyphs)
                    placed.push_back({ glyph.glyph, glyph.advance, glyph.xOffset, glyph.yOffset });
                canvas.drawGlyphs(placed, style, origin);
            });
        };
        Picture glyphsAlone = drawGlyphs(shaped->glyphs);
        Picture letters = drawGlyphs(isolated);
        EXPECT_EQ(differingPixels(shown, glyphsAlone), 0u);
        EXPECT_GT(differingPixels(shown, letters), 50u);

        // A highlight over the word spans all of its ink, from its first glyph to its last
        // (a Devanagari sign may rise above the line's band; across, nothing is left out).
        const auto marks = page.lineRectsForRange({ 0, page.utf16Length() });
        ASSERT_EQ(marks.size(), 1u);
        const ui::Rect mark = marks.front().insetBy(-1, -page.style().lineHeight);
        size_t ink = 0, outside = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                if (!shown.inked(x, y))
                    continue;
                ++ink;
                if (!mark.contains({ (x + 0.5) / pixelsPerPoint, (y + 0.5) / pixelsPerPoint }))
                    ++outside;
            }
        }
        EXPECT_GT(ink, 100u);
        EXPECT_EQ(outside, 0u) << "ink beside the highlight";
    }
}

TEST(ShapedScripts, SelectionAndSearchLandOnTheShapedWords)
{
    const std::string second = "\xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85"; // "alaykum"
    for (const std::string& text : { "Shore " + arabicWord + " " + second + " end", arabicWord + " " + second + " Tide 2024" }) {
        SCOPED_TRACE(text);
        companion::PageTextLayout page(text, { 600, 200 });
        const auto runs = page.runs();
        for (const std::string& word : { arabicWord, second }) {
            SCOPED_TRACE(word);
            const size_t at = text.find(word);
            const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
            const companion::TextRange range { start, start + static_cast<int64_t>(base::utf16Length(word)) };
            // The word is drawn as one run, and the rectangle around its characters is the run's.
            const companion::PageTextLayout::Run* drawn = nullptr;
            for (const auto& run : runs) {
                if (run.byteStart == at)
                    drawn = &run;
            }
            ASSERT_NE(drawn, nullptr);
            EXPECT_TRUE(drawn->shaped);
            EXPECT_EQ(drawn->byteEnd, at + word.size());
            const ui::Rect around = page.rectForRange(range);
            EXPECT_NEAR(around.minX(), drawn->rect.minX(), 0.01);
            EXPECT_NEAR(around.maxX(), drawn->rect.maxX(), 0.01);
            // A touch on the drawn word selects that word, as a search hit on it marks it.
            const ui::Point middle { drawn->rect.midX(), drawn->rect.midY() };
            auto touched = page.rangeBetweenPoints(middle, middle);
            ASSERT_TRUE(touched);
            EXPECT_EQ(page.substring(*touched), word);
            EXPECT_EQ(*touched, range);
        }
        // The words read right to left: the first one further right.
        auto x = [&](const std::string& word) { return page.rectForRange({ static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, text.find(word)))), static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, text.find(word) + word.size()))) }).minX(); };
        EXPECT_GT(x(arabicWord), x(second));
    }
}

TEST(ShapedScripts, PagesHoldTheLinesTheyWereCutFor)
{
    // Pages are cut by the shaped widths, as the layout sets them: no page's lines run past
    // its column or below its margin, whatever the alignment. Arabic is shaped word by word;
    // pointed Hebrew letter by letter, each with its points (its letters do not join).
    const std::string pointedHebrew = "\xD7\x91\xD6\xB0\xD6\xBC\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD6\xB4\xD7\x81\xD7\x99\xD7\xAA"; // "bereshit"
    struct Case {
        const char* script;
        std::string sentence;
    };
    const std::vector<Case> cases {
        { "Arabic", arabicWord + " \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 \xD9\x88\xD8\xB1\xD8\xAD\xD9\x85\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87 " },
        { "pointed Hebrew", pointedHebrew + " " + pointedHebrew + " \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D " },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.script);
        std::string text;
        for (int sentence = 0; sentence < 40; ++sentence)
            text += testCase.sentence + (sentence % 5 == 4 ? "\n" : "");
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 260 });
        auto pages = companion::paginateText(text, layout);
        ASSERT_GT(pages.count(), 2u);
        for (int64_t alignment : { 0, 3 }) {
            for (size_t index = 0; index < pages.count(); ++index) {
                SCOPED_TRACE("page " + std::to_string(index + 1) + ", alignment " + std::to_string(alignment));
                auto [start, end] = pages.range(index);
                auto style = layout.textStyle();
                style.textAlignment = alignment;
                companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, style);
                const double left = style.insets.left, right = layout.pageSize.width - style.insets.right;
                const double bottom = layout.pageSize.height - style.insets.bottom;
                size_t shaped = 0;
                for (const auto& run : page.runs()) {
                    shaped += run.shaped ? 1 : 0;
                    EXPECT_GE(run.rect.minX(), left - 0.5);
                    EXPECT_LE(run.rect.maxX(), right + 0.5);
                    EXPECT_LE(run.rect.maxY(), bottom + 0.5);
                }
                EXPECT_GT(shaped, 0u);
            }
        }
    }
}

// A letter under thousands of combining marks (one cluster that long) is drawn as the letter
// with its first marks: the rest would stack far past the line, and drawing them all made the
// page cost in step with the cluster.
TEST(CombiningMarks, ALetterIsDrawnWithItsFirstMarksOnly)
{
    auto marks = [](size_t count, char32_t first = 0x300) {
        std::string text;
        for (size_t mark = 0; mark < count; ++mark)
            base::appendUtf8(text, first + static_cast<char32_t>(mark % 0x70));
        return text;
    };
    const size_t kept = companion::drawnMarksPerLetter;
    struct Case {
        const char* what;
        std::string text;
        std::string drawn;
    };
    const Case cases[] = {
        { "plain text", "the harbour", "the harbour" },
        { "marks up to the limit", "a" + marks(kept), "a" + marks(kept) },
        { "marks past it", "a" + marks(kept + 500) + " b", "a" + marks(kept) + " b" },
        { "each letter its own", "a" + marks(kept + 1) + "e" + marks(kept + 1), "a" + marks(kept) + "e" + marks(kept) },
        { "a non-ASCII letter", "\u00E9" + marks(kept + 3), "\u00E9" + marks(kept) },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(companion::withMarksCapped(testCase.text), testCase.drawn);
    }

    // On a page: the letter and the word after it are drawn where the layout sets them.
    const ui::Size pageSize { 400, 300 };
    companion::PageTextStyle style;
    style.insets = { 20, 20, 20, 20 };
    const std::string text = "a" + marks(50'000) + " harbour";
    companion::PageTextLayout page(text, pageSize, style);
    const auto runs = page.runs();
    ASSERT_FALSE(runs.empty());
    Picture shown = draw(pageSize, [&](print::Canvas& canvas) { companion::drawLayoutText(page, canvas, ui::Color::black()); });
    auto inkedIn = [&](const ui::Rect& rect) {
        for (int y = static_cast<int>(rect.minY() * pixelsPerPoint); y < static_cast<int>(rect.maxY() * pixelsPerPoint); ++y) {
            for (int x = static_cast<int>(rect.minX() * pixelsPerPoint); x < static_cast<int>(rect.maxX() * pixelsPerPoint); ++x) {
                if (x >= 0 && y >= 0 && x < shown.width && y < shown.height && shown.inked(x, y))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inkedIn(page.rectForRange({ 0, 1 }))) << "the letter under the marks";
    const auto word = static_cast<int64_t>(base::utf16Length(text)) - 7;
    EXPECT_TRUE(inkedIn(page.rectForRange({ word, word + 7 }))) << "the word after it";
}

} // namespace
