#pragma once

// Whether a text shown on screen can be drawn in the face it is set in: a character the face
// lacks shows as an empty box; and the width the face sets a text at.

#include "platform/ui/Font.h"

#include <string>

namespace lectoro::journeys {

// The characters of `text` that the face `font` is drawn from lacks, "" when it has them all.
// Only a face read from a registered font file is known; a text left to the system's closest
// face is reported whole, as nothing says that face has its characters.
std::string charactersMissingFromFace(const std::string& text, const ui::Font& font);

// The width the face sets `text` at in `font`, as the screen draws it: a label narrower than
// this has its line narrowed to fit, so its letters show in a condensed cut of the face.
double faceWidthOf(const std::string& text, const ui::Font& font);

} // namespace lectoro::journeys
