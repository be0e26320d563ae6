#pragma once

// The sizes an SVG drawing in a chapter names: its root's width and height, its viewBox's
// shape, and the box an svg element takes in a page, as a picture is sized; and the size a
// picture of a chapter (img, or an svg's image) is given.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/media/SvgLengths.h"

#include <optional>
#include <string_view>
#include <utility>

namespace pugi {
class xml_node;
}

namespace companion {

struct CssStyle;

// A length an SVG's width or height attribute gives (media::svgLength: CSS pixels or a
// percentage), above 0 and of a size of reason; nothing for anything else.
using media::SvgLength;
std::optional<SvgLength> svgLength(std::string_view text);

// The width and height of an SVG's viewBox ("0 0 1200 1800"); nothing for one that is not
// four numbers with a size of reason.
std::optional<std::pair<double, double>> viewBoxSize(std::string_view box);

// A number in a viewport's or an SVG's size ("1200", "1200px"); 0 for anything else.
double sizeNumber(std::string_view text);

// The box an svg element in a page takes, as EPUBPicture sizes a picture: its CSS, else its
// width and height attributes, a missing side from the viewBox's shape. A height in percent
// is of a page whose height is the text's own, so it counts as none. All 0 when the svg
// gives no size.
struct SvgBox {
    double width = 0;
    double height = 0;
    double widthPercent = 0;
    // With a width in percent, the viewBox's height over its width; 0 otherwise.
    double heightPerWidth = 0;
    bool given() const { return width > 0 || height > 0 || widthPercent > 0; }
};
SvgBox svgBoxOf(const pugi::xml_node& svg, const CssStyle& css);

// A picture's size (EPUBPicture's width, height, widthPercent…): its CSS, else its width and
// height attributes, kept within its max-width; an svg's image (`svgBox`, the svg around it)
// takes the svg's box whatever size it names in the drawing's own units.
void sizePicture(lectoro::EPUBPicture& picture, const pugi::xml_node& element, const CssStyle& css, const SvgBox* svgBox);

} // namespace companion
