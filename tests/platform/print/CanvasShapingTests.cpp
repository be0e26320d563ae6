// Labels in scripts that join or read right to left: the glyphs a line is drawn with, in the
// order they stand on the screen from left to right.

#include "platform/print/CanvasFaces.h"
#include "platform/print/CanvasShaping.h"

#include "platform/base/Strings.h"
#include "platform/ui/Font.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace print::faces {
namespace {

class CanvasShapingTest : public ::testing::Test {
protected:
    void SetUp() override { selectFont(m_cr.get(), m_font); }

    // The glyph the face that draws the letter gives it set on its own (its isolated form).
    unsigned long glyphOf(const std::string& letter)
    {
        auto runs = faceRuns(m_cr.get(), letter);
        selectRunFace(m_cr.get(), runs.front(), m_font);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(m_cr.get()), 0, 0, letter.c_str(), static_cast<int>(letter.size()),
            &glyphs, &count, nullptr, nullptr, nullptr);
        unsigned long glyph = count == 1 ? glyphs[0].index : 0;
        cairo_glyph_free(glyphs);
        selectFont(m_cr.get(), m_font);
        return glyph;
    }

    // The line's glyphs as drawn, left to right.
    std::vector<unsigned long> drawnGlyphs(const std::string& line)
    {
        std::vector<unsigned long> glyphs;
        for (const auto& piece : shapedLine(m_cr.get(), faceRuns(m_cr.get(), line), m_font)) {
            for (const auto& glyph : piece.glyphs)
                glyphs.push_back(glyph.index);
        }
        return glyphs;
    }

    std::vector<unsigned long> lettersGlyphs(const std::string& letters)
    {
        std::vector<unsigned long> glyphs;
        for (size_t offset = 0; offset < letters.size();) {
            size_t at = offset;
            base::decodeUtf8(letters, offset);
            glyphs.push_back(glyphOf(letters.substr(at, offset - at)));
        }
        return glyphs;
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface { cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1),
        &cairo_surface_destroy };
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> m_cr { cairo_create(m_surface.get()), &cairo_destroy };
    ui::Font m_font = ui::Font::systemFont(20);
};

TEST_F(CanvasShapingTest, RightToLeftTextStandsInReadingOrder)
{
    struct Case {
        const char* line;
        const char* drawn; // the letters left to right on the screen
    };
    const Case cases[] = {
        // Hebrew inside a left-to-right line turns round; the Latin around it stays.
        { "abc \u05D0\u05D1\u05D2 def", "abc \u05D2\u05D1\u05D0 def" },
        // A line that starts in Hebrew reads from the right: the Latin word goes to the left.
        { "\u05D0\u05D1\u05D2 abc", "abc \u05D2\u05D1\u05D0" },
        // A number keeps its own order inside right-to-left text.
        { "\u05D0\u05D1 123", "123 \u05D1\u05D0" },
        // Punctuation between Hebrew words goes with them.
        { "\u05D0\u05D1, \u05D2\u05D3", "\u05D3\u05D2 ,\u05D1\u05D0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(lineNeedsShaping(c.line));
        EXPECT_EQ(drawnGlyphs(c.line), lettersGlyphs(c.drawn));
    }
    EXPECT_FALSE(lineNeedsShaping("Plain words, 12 and \u201Cquotes\u201D \u25BE"));
}

TEST_F(CanvasShapingTest, ArabicLettersTakeTheFormsTheirNeighboursAsk)
{
    // Beh twice: the first (on the right) in its initial form, the second in its final one,
    // neither as the letter set alone.
    const std::string beh = "\u0628";
    auto drawn = drawnGlyphs(beh + beh);
    ASSERT_EQ(drawn.size(), 2u);
    unsigned long isolated = glyphOf(beh);
    ASSERT_NE(isolated, 0u) << "no face with Arabic letters";
    EXPECT_NE(drawn[0], isolated);
    EXPECT_NE(drawn[1], isolated);
    EXPECT_NE(drawn[0], drawn[1]);
}

// A line of attributed text drawn piece by piece (a highlighted word in a search row) reads as
// one line: its pieces cut where the reading way changes and put in reading order together.
TEST(PiecesInReadingOrder, APieceKeepsItsPlaceInASentenceOfTheOtherWay)
{
    using Cuts = std::vector<std::pair<size_t, std::string>>;
    struct Case {
        std::vector<std::string> pieces;
        Cuts drawn; // left to right on the screen, with the piece each comes from
    };
    const Case cases[] = {
        // Left-to-right text is left as it is.
        { { "a long ", "pennant", " flies" }, { { 0, "a long " }, { 1, "pennant" }, { 2, " flies" } } },
        // A Hebrew piece and the Hebrew after it in the next piece turn round together.
        { { "see ", "\u05D0\u05D1", " \u05D2\u05D3 now" },
            { { 0, "see " }, { 2, " \u05D2\u05D3" }, { 1, "\u05D0\u05D1" }, { 2, " now" } } },
        // A row that starts in Hebrew reads from the right; its English hits stand inside it,
        // the spaces beside them kept, and the English after it goes to the left.
        { { "\u05D0\u05D1 ", "zebra", " \u05D2\u05D3. Second ", "zebra", "." },
            { { 4, "." }, { 2, "Second " }, { 3, "zebra" }, { 2, " \u05D2\u05D3. " }, { 1, "zebra" }, { 0, "\u05D0\u05D1 " } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.front());
        Cuts drawn;
        for (const auto& cut : piecesInReadingOrder(c.pieces)) {
            drawn.emplace_back(cut.piece, cut.text);
            // Each cut says where in its piece it starts, which the piece's colours are cut by.
            EXPECT_EQ(c.pieces[cut.piece].substr(cut.offset, cut.text.size()), cut.text);
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

} // namespace
} // namespace print::faces
