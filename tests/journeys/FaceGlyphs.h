#pragma once

// Whether a text shown on screen can be drawn in the face it is set in: a character the face
// lacks shows as an empty box.

#include "platform/ui/Font.h"

#include <string>

namespace lectoro::journeys {

// The characters of `text` that the face `font` is drawn from lacks, "" when it has them all.
// Only a face read from a registered font file is known; a text left to the system's closest
// face is reported whole, as nothing says that face has its characters.
std::string charactersMissingFromFace(const std::string& text, const ui::Font& font);

} // namespace lectoro::journeys
