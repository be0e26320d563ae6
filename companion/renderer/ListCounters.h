#pragma once

// A list item's number as its marker writes it, in the counting system the book names
// (EPUBListMarkerStyle). Each system counts as CSS counter styles define it: by position in
// a set of digits (numeric: figures of other scripts), by letters as a spreadsheet names its
// columns (alphabetic: a…z, aa…), by adding up letters of set values (additive: Armenian,
// Georgian, Hebrew, roman), or in Chinese numerals. A number outside the range a system writes
// (0 or below for letters, roman past 3999) is written in figures instead.
//
// The marker is drawn only: the chapter's text never holds it.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <string>

namespace companion {

// What a marker shows, its suffix with it ("3.", "c.", "iv.", "三、"), in reading order (the
// canvas sets Hebrew letters right to left); empty for a shape (disc, circle, square).
std::string listMarkerText(const lectoro::EPUBListMarker&);

} // namespace companion
