#pragma once

// What StillImage.cpp reads of an SVG drawing before it is drawn: that the bytes start as
// markup does, and the size its root element declares. The drawing itself is rendered by the
// painter (print::DecodedPicture), from the bytes alone.

#include "platform/base/Error.h"

#include <string_view>

namespace media::detail {

struct SvgSize {
    double width = 0;
    double height = 0;
    // Neither side written in absolute units, only a viewBox: the size is its box's numbers,
    // a shape rather than a size (the drawing is as large as the room it is given).
    bool shapeOnly = false;
};

// Whether the bytes start as markup (after a byte order mark and spaces): they are read as an
// SVG drawing or not at all.
bool looksLikeSvg(std::string_view bytes);

// The size, in CSS pixels, the root svg element declares: its width and height (in absolute
// units or none), a missing one from its viewBox, else 300 by 150 (shapeOnly when the
// viewBox alone gives it). Errors:
// errorFileFormatNotRecognized for a root that is not svg, errorFileFailedToParse for bytes
// that end before the root's start tag does (so a reader of the first bytes reads more), a
// damaged tag, or a width or height of 0 (the drawing shows nothing).
base::Result<SvgSize> svgSize(std::string_view bytes);

} // namespace media::detail
