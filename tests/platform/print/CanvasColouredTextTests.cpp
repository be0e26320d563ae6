// A line of attributed text whose runs differ only in colour (a search hit inside its excerpt)
// is shaped as one line: its letters join, kern and ligate across the colour changes as they
// do in one colour, and each glyph is drawn in the colour of the letters it draws.

#include "platform/print/Canvas.h"

#include "platform/base/AttributedString.h"
#include "platform/base/Strings.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace print {
namespace {

constexpr int pictureWidth = 320;
constexpr int pictureHeight = 60;

// A line drawn on a clear picture: what a pixel's ink covers (its alpha) and its colour.
class DrawnLine {
public:
    // The text in black, the UTF-16 range `coloured` of it in red.
    DrawnLine(const std::string& utf8, base::Range coloured, const ui::Font& font)
    {
        base::AttributedString text(utf8);
        text.addForegroundColor({ 0, base::utf16Length(utf8) }, ui::colorAttr(ui::Color::black()));
        if (coloured.length > 0)
            text.addForegroundColor(coloured, ui::colorAttr(ui::Color::red()));
        const ui::Rect rect { { 10, 10 }, { pictureWidth - 20, pictureHeight - 20 } };
        auto lines = ui::TextMetrics::layoutLines(text, font, rect.size.width);
        cairo_t* cr = cairo_create(m_surface.get());
        Canvas(cr).drawAttributedLines(text, lines, { font, ui::Color::black(), ui::TextAlignment::Left, false }, rect);
        cairo_destroy(cr);
        cairo_surface_flush(m_surface.get());
    }

    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // Whether the pixel's ink is red rather than black (premultiplied: red above the alpha's
    // half where black has none).
    bool isRed(int x, int y) const
    {
        uint32_t value = pixel(x, y);
        return alpha(x, y) > 64 && ((value >> 16) & 0xFF) * 2 > (value >> 24);
    }
    bool isBlack(int x, int y) const { return alpha(x, y) > 64 && !isRed(x, y); }

    // The columns holding ink that passes the test, left to right.
    template <typename Test> std::vector<int> columns(Test test) const
    {
        std::vector<int> found;
        for (int x = 0; x < pictureWidth; ++x) {
            for (int y = 0; y < pictureHeight; ++y) {
                if (test(x, y)) {
                    found.push_back(x);
                    break;
                }
            }
        }
        return found;
    }

private:
    uint32_t pixel(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
        const int stride = cairo_image_surface_get_stride(m_surface.get());
        return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface {
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pictureWidth, pictureHeight), &cairo_surface_destroy
    };
};

TEST(CanvasColouredText, ALineShapedAcrossItsColoursKeepsTheShapesOfOneColour)
{
    struct Case {
        const char* name;
        std::string text;
        base::Range coloured;
        bool redInkShows; // false: the coloured letters are drawn inside a glyph of the one before
    };
    const Case cases[] = {
        // An Arabic word with its two middle letters coloured: the letters either side of each
        // change keep their joining forms.
        { "joined letters", "\u0645\u0633\u062A\u0642\u0628\u0644", { 2, 2 }, true },
        // Lam and alef make one glyph: the alef coloured takes the lam's colour.
        { "lam-alef", "\u0633\u0644\u0627\u0645", { 2, 1 }, false },
        // A kerned Latin pair in a line that is shaped (it holds Devanagari), the V coloured.
        { "kerned pair", "AVA\u0915", { 1, 1 }, true },
    };
    const ui::Font font = ui::Font::systemFont(28);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnLine oneColour(c.text, { 0, 0 }, font);
        const DrawnLine coloured(c.text, c.coloured, font);
        // The same glyphs at the same places cover the same pixels, whatever their colours.
        int inked = 0;
        int differing = 0;
        for (int y = 0; y < pictureHeight; ++y) {
            for (int x = 0; x < pictureWidth; ++x) {
                inked += oneColour.alpha(x, y) > 0 ? 1 : 0;
                differing += oneColour.alpha(x, y) != coloured.alpha(x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 100);
        EXPECT_EQ(differing, 0) << "pixels covered otherwise";
        auto black = coloured.columns([&](int x, int y) { return coloured.isBlack(x, y); });
        auto red = coloured.columns([&](int x, int y) { return coloured.isRed(x, y); });
        ASSERT_FALSE(black.empty());
        if (!c.redInkShows) {
            EXPECT_TRUE(red.empty());
            continue;
        }
        // The coloured letters stand inside the word: black ink on either side of the red.
        ASSERT_GE(red.size(), 5u);
        EXPECT_LT(black.front(), red.front());
        EXPECT_GT(black.back(), red.back());
    }
}

} // namespace
} // namespace print
