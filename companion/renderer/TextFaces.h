#pragma once

// The faces the renderer sets a book's text in, and their glyph advances. The page is
// drawn (print::Canvas, through Cairo and FreeType) from the same font files whose
// horizontal metrics lay it out here, so a line measured to fit its column is drawn
// inside it. The body is the bundle's regular text face, headings its bold face.
//
// A face's advances are read once from its file (cmap and hmtx); the advances of one
// face at one size are kept for the process, the ASCII ones in a table. When no face
// file can be read the platform's deterministic metric stands in, and pages are drawn
// in the system face. Letters the book's family lacks (Hebrew, Arabic, CJK…) are measured
// and drawn in the installed system face that has them (drawnBy), so a line holds runs of
// several faces, each measured in the face that draws it.

#include "platform/ui/Font.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace companion {

// The body's regular face, the bold face (headings, strong text), and their italics; then the
// same four of the system's monospace face (code) and of its serif face, which a book names
// by its CSS (EPUBFontFamily).
enum class TextFace : uint8_t {
    Body,
    Heading,
    Italic,
    BoldItalic,
    Mono,
    MonoBold,
    MonoItalic,
    MonoBoldItalic,
    Serif,
    SerifBold,
    SerifItalic,
    SerifBoldItalic,
};

// `family` as EPUBFontFamily counts them: 0 the reader's own, 1 monospace, 2 serif.
inline TextFace textFace(bool bold, bool italic, uint8_t family = 0)
{
    const int weightAndSlant = (italic ? 2 : 0) + (bold ? 1 : 0);
    return static_cast<TextFace>((family <= 2 ? family : 0) * 4 + weightAndSlant);
}

class FaceFile;

// One face at one size. Immutable once made, so layouts on any thread share it.
class GlyphAdvances {
public:
    // A face of the book's family, or (with its name) a system face it falls back to.
    GlyphAdvances(const FaceFile*, TextFace, double pointSize, std::string fallbackName = {});
    ~GlyphAdvances();
    GlyphAdvances(const GlyphAdvances&) = delete;
    GlyphAdvances& operator=(const GlyphAdvances&) = delete;

    double pointSize() const { return m_pointSize; }
    TextFace face() const { return m_face; }
    // The advance of a code point in the face that draws it (drawnBy).
    double advance(char32_t codePoint) const
    {
        return codePoint < m_ascii.size() ? m_ascii[codePoint] : advanceOutsideAscii(codePoint);
    }
    // The advance of the UTF-8 text, read as one run.
    double widthOf(std::string_view utf8) const;
    // The font the painter draws this face and size with.
    const ui::Font& font() const { return m_font; }

    // The face that draws a letter: this one when its file has the letter, else the first
    // system face of the fallback chain that has it (a wide-coverage face in the same weight
    // and slant, then the face of the letter's script), at the same size; this one (its
    // missing glyph) when none has it.
    const GlyphAdvances& drawnBy(char32_t codePoint) const;
    // Whether this face's own file has the letter.
    bool covers(char32_t codePoint) const;
    bool isFallback() const { return m_isFallback; }
    // The lines drawn with the text (CSS text-decoration) as the face's file places them, in
    // points: an underline's and a strike-through's offset up from the baseline (an underline's
    // is below 0) and thickness, the ascent an overline stands on, and the height of its
    // capitals (where a drop capital's top lines up with its paragraph's letters).
    struct DecorationLines {
        double underlineOffset = 0;
        double underlineThickness = 0;
        double strikeOffset = 0;
        double strikeThickness = 0;
        double ascent = 0;
        double capHeight = 0;
    };
    DecorationLines decorationLines() const;
    // The file the face is read from (what a shaper reads too); null for the metric.
    const std::string* filePath() const;

private:
    double advanceOutsideAscii(char32_t) const;
    double ownAdvance(char32_t) const;

    const FaceFile* m_file;
    TextFace m_face;
    double m_pointSize;
    ui::Font m_font;
    bool m_isFallback = false;
    std::array<double, 128> m_ascii {};
    // The fallback face found last: a paragraph in one script asks the chain once.
    mutable std::atomic<const GlyphAdvances*> m_lastFallback { nullptr };
    // Letters of the Basic Multilingual Plane no face of the chain has, a bit each: found
    // once, so text of such letters (a letter under thousands of marks no face draws) does
    // not search the chain again for each. Made at the first such letter: most faces never
    // meet one, and a cold open would touch its pages for nothing.
    using LetterBits = std::array<std::atomic<uint64_t>, 1024>;
    mutable std::atomic<LetterBits*> m_drawnByNone { nullptr };
};

// The advances of a face at a size, made on first use and kept.
const GlyphAdvances& glyphAdvances(TextFace, double pointSize);

// The file a face is read from; absent when none could be read.
std::optional<std::string> textFaceFile(TextFace);

// The size and face of a heading level (1 to 6) over a body size: h1 twice the body, then
// 1.5, 1.17, 1, 0.83 and 0.67 times, all in the heading face.
double headingSize(int level, double bodySize);

} // namespace companion
