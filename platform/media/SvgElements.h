#pragma once

// How many elements an SVG drawing holds, counted on its bytes as written, before anything
// builds a tree of it: a drawing of hundreds of thousands of shapes is refused for about what
// its bytes cost, not for the hundreds of megabytes a tree of it, or librsvg's, would take.

#include <cstddef>
#include <string_view>

namespace media {

// The most elements a drawing a book shows may hold. A book's illustrations hold a few
// thousand; librsvg keeps a few kilobytes for every element it renders (a drawing of 300,000
// small circles, 14 MB, took 600 MB and seconds).
inline constexpr size_t mostSvgElements = 25'000;

// Whether the markup holds more than `most` elements: its start tags, counted past comments,
// character data sections, processing instructions and declarations, stopping at the first
// one past `most`. Well-formed markup has no '<' in an attribute's value or in text, so the
// count is the element count a parser finds; markup that is not well formed is refused by the
// parser that reads it after this.
bool svgHoldsMoreElementsThan(std::string_view markup, size_t most = mostSvgElements);

} // namespace media
