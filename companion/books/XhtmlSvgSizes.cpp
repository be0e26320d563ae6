#include "companion/books/XhtmlSvgSizes.h"

#include "companion/books/XhtmlStyle.h"

#include <pugixml.hpp>

namespace companion {

namespace {

// The largest side an svg in a page may name, in CSS pixels or viewBox units.
constexpr double largestSide = 100000;

} // namespace

std::optional<SvgLength> svgLength(std::string_view text)
{
    auto length = media::svgLength(text);
    if (!length || length->value <= 0 || length->value > largestSide)
        return std::nullopt;
    return length;
}

std::optional<std::pair<double, double>> viewBoxSize(std::string_view box)
{
    auto size = media::svgViewBoxSize(box);
    if (!size || size->first > largestSide || size->second > largestSide)
        return std::nullopt;
    return size;
}

SvgBox svgBoxOf(const pugi::xml_node& svg, const CssStyle& css)
{
    SvgBox box;
    if (css.width)
        box.width = *css.width;
    else if (css.widthPercent)
        box.widthPercent = *css.widthPercent;
    else if (auto width = svgLength(svg.attribute("width").value()))
        (width->percent ? box.widthPercent : box.width) = width->value;
    if (css.height)
        box.height = *css.height;
    else if (auto height = svgLength(svg.attribute("height").value()); height && !height->percent)
        box.height = height->value;
    if (auto shape = viewBoxSize(svg.attribute("viewBox").value())) {
        if (box.width > 0 && box.height <= 0)
            box.height = box.width * shape->second / shape->first;
        else if (box.height > 0 && box.width <= 0 && box.widthPercent <= 0)
            box.width = box.height * shape->first / shape->second;
        else if (box.widthPercent > 0 && box.height <= 0)
            box.heightPerWidth = shape->second / shape->first;
    }
    return box;
}

double sizeNumber(std::string_view text)
{
    auto length = svgLength(text);
    return length && !length->percent ? length->value : 0;
}

} // namespace companion
