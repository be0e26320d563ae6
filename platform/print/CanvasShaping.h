#pragma once

// Lines the canvas cannot set letter by letter: letters of a joining or stacking script
// (Arabic takes the form its neighbours ask for) and text that reads right to left. Such a
// line is cut where its reading way or its face changes, each piece shaped by HarfBuzz in
// its face, and the pieces put in the order a reader's eye meets them, left to right on
// the screen (the part of the bidirectional algorithm a label needs: no explicit embeddings
// or mirrored brackets).

#include "platform/print/CanvasFaces.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace print::faces {

// Whether the line holds a letter that must be shaped or that reads right to left.
bool lineNeedsShaping(const std::string& utf8);

// A piece of a line as it is drawn: its face (null for the line's own font, as a FaceRun's),
// its glyphs placed from the piece's start on the baseline, and its advance. `clusters` gives
// for each glyph where in the line (its bytes) the letters it draws begin: a glyph that
// draws several letters (a ligature, a letter with its marks) names the first of them.
struct ShapedPiece {
    cairo_font_face_t* face = nullptr;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<size_t> clusters;
    double advance = 0;
};

// The line's runs shaped and in reading order; empty when HarfBuzz or a run's face cannot
// be had (the line is then set letter by letter, as before).
std::vector<ShapedPiece> shapedLine(cairo_t*, const std::vector<FaceRun>&, const ui::Font&);

// The level of each letter of a line (its bytes), as the line's shaping gives it: even reads
// left to right, odd right to left.
struct LetterLevel {
    size_t offset = 0;
    size_t length = 0;
    int level = 0;
};
std::vector<LetterLevel> lineLevels(const std::string& utf8);

// The order stretches at these levels, in the text's order, stand in on the screen from left
// to right: the indices of the stretches.
std::vector<size_t> visualOrder(const std::vector<int>& levels);

// A line drawn in pieces of different styles (`pieces`, in the text's order), ordered as one
// line: each piece cut where the reading way changes inside it, and the cuts as they stand on
// the screen from left to right, each with the index of the piece it comes from, where in
// that piece's text it starts, and its level (odd reads right to left). A run of one colour
// inside a sentence of the other way keeps its place in the sentence.
struct ReadingCut {
    size_t piece = 0;
    size_t offset = 0;
    std::string text;
    int level = 0;
};
std::vector<ReadingCut> piecesInReadingOrder(const std::vector<std::string>& pieces);

double piecesAdvance(const std::vector<ShapedPiece>&);

} // namespace print::faces
