#pragma once

// The faces the canvas sets text in (CanvasFaces.cpp): a line is cut into runs, each in the
// selected font or in a fallback face that draws the letters the font lacks.

#include "platform/ui/Font.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace print::faces {

// Selects the real face closest to the font, at its size.
void selectFont(cairo_t*, const ui::Font&);

// A stretch of a line set in one face: the line's own font (no face) or a fallback face.
struct FaceRun {
    std::string text;
    cairo_font_face_t* face = nullptr;
};

// The line cut where its characters change between the selected font and the faces that
// draw what that font lacks; one run in the selected font when it has every character. For
// that one run, `advance` (when given) is set to what runsAdvance() would answer, measured
// from the glyphs the cut looked up: the font already selected, none is selected again.
std::vector<FaceRun> faceRuns(cairo_t*, const std::string& utf8, std::optional<double>* advance = nullptr);
// Sets the run's face (or the line's font) at the font's size.
void selectRunFace(cairo_t*, const FaceRun&, const ui::Font&);
// The advance of a line's runs, each in its face; the font is selected again afterwards.
double runsAdvance(cairo_t*, const std::vector<FaceRun>&, const ui::Font&);
// Letters that take no glyph of their own: spaces, controls, joiners and variation selectors.
bool drawsNoGlyph(char32_t codePoint);
// Whether the face selected in the context draws the letter as its missing-glyph box (glyph 0).
bool lacksGlyph(cairo_t*, const std::string& letter);

} // namespace print::faces
