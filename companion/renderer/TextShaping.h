#pragma once

// Text in scripts whose letters change with their neighbours (Arabic and its kin join;
// Indic letters reorder and stack; Hebrew points sit on their letter) is set as HarfBuzz
// shapes it from the face file that draws it, so the glyphs drawn and the room measured for
// them are the shaped ones. Everything else keeps its plain advances (TextFaces.h).
//
// The unit shaped is a stretch: letters of such a script next to each other in one word,
// drawn by one face, with the marks and joiners among them. Pages are cut
// (ReflowPagination.h) and laid out (PageTextLayout.h) from the same stretches, and the
// painter shapes each stretch again to draw it, so a line holds what its measure says.
//
// HarfBuzz is opened on the first stretch met (base::openSharedLibrary): a book without
// such text never maps it. Without it, or without a face file, stretches keep the plain
// advances and are drawn as before.

#include "platform/base/Scripts.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace companion {

class GlyphAdvances;

using base::isCombiningMark;
using base::needsShaping;

// One glyph of a shaped stretch, in points, in the order it is drawn (left to right on the
// page): its glyph in the face's file, its advance, its offset from the pen, and the byte
// offset, in the stretch's text, of the first character it stands for.
struct ShapedGlyph {
    uint32_t glyph = 0;
    double advance = 0;
    double xOffset = 0;
    double yOffset = 0;
    uint32_t byteOffset = 0;
};

struct ShapedStretch {
    std::vector<ShapedGlyph> glyphs;
    bool rightToLeft = false;
    double width() const;
    // The advance each character of the text gets, by its first byte (0 for the other
    // bytes): a glyph's advance goes to the characters it stands for, shared evenly where
    // it stands for several (a ligature), so a selection inside it still has a width.
    std::vector<double> advancesByByte(std::string_view text) const;
};

// Whether a shaped stretch starts with the character at text[at]: a letter needsShaping
// answers for, or one whose marks it answers for (Hebrew's points on their letter).
bool startsShapedStretch(std::string_view text, size_t at);

// The stretch shaped in the face (the face that draws it: GlyphAdvances::drawnBy); absent
// when HarfBuzz or the face's file cannot be had.
std::optional<ShapedStretch> shapeStretch(const GlyphAdvances& face, std::string_view text);

// Where the stretch that starts at `from` (a letter needsShaping answers for) ends within
// text[from, limit), and the face that draws it: the letters of shaped scripts drawn by the
// same face, and the marks and joiners among them. A stretch longer than any word (a
// hostile chapter's one endless word) is cut into pieces of some kilobytes, before a letter
// at a multiple of shapedPieceBytes in the chapter (`textOffset`: where `text` starts in
// it), so the pagination, which reads the whole chapter, and a page's layout, which reads
// its own bytes, cut it in the same places and each piece costs what it holds.
constexpr size_t shapedPieceBytes = 4096;
size_t shapedStretchEnd(const GlyphAdvances& face, std::string_view text, size_t from, size_t limit,
    const GlyphAdvances** drawing = nullptr, size_t textOffset = 0);
// The first byte, from `from` on in `text` (starting `textOffset` into its chapter), at which
// a word longer than any is cut into its next piece: at least shapedPieceBytes on, at the
// second multiple of shapedPieceBytes in the chapter after `from`, moved on past any
// continuation byte or mark (which stays with its letter). text.size() when the text ends
// first.
size_t nextPieceCut(std::string_view text, size_t from, size_t textOffset);

} // namespace companion
