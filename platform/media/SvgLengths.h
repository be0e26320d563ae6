#pragma once

// The numbers an SVG drawing's root writes for its size: lengths and the viewBox, read the
// same way by the picture reader (a drawing on its own) and by a book's chapters (an svg
// element in a page).

#include <optional>
#include <string_view>
#include <utility>

namespace media {

// White space as SVG and XML separate words and numbers with.
bool isSvgSpace(char);

// A width or height as an svg element writes it, spaces around it allowed: a number of CSS
// pixels ("120", "120px", or an absolute unit: "1in" is 96), or a percentage ("100%", of
// what holds the drawing); nothing for a negative number or what does not read as a length.
struct SvgLength {
    double value = 0;
    bool percent = false;
};
std::optional<SvgLength> svgLength(std::string_view text);

// The width and height of a viewBox ("min-x min-y width height", spaces or commas between);
// nothing unless it is four finite numbers with a width and a height above 0.
std::optional<std::pair<double, double>> svgViewBoxSize(std::string_view text);

} // namespace media
