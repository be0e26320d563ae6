/*
 * Checks SVG lengths and viewBox sizes from the media readers against a largest side, then derives
 * the box an svg element takes in a page and the size a picture is given. svgBoxOf takes CSS
 * first, then the svg's attributes, and fills a missing side from the viewBox's shape. sizePicture
 * sizes an img or an svg's image the same way, and the svg's box, when it gives one, replaces the
 * picture's own size.
 */
#include "companion/books/XhtmlSvgSizes.h"

#include "companion/books/XhtmlStyle.h"

#include "platform/base/Strings.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <string_view>

namespace companion {

namespace {

// The largest side an svg in a page may name, in CSS pixels or viewBox units.
constexpr double largestSide = 100000;

} // namespace

std::optional<SvgLength> svgLength(std::string_view text)
{
    auto length = media::svgLength(text);
    // Refuses zero, negative and oversized values, so callers may divide by any length returned.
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
        // With width 600, no height and a viewBox of 1200 by 1800, the height becomes 600 × 1800 /
        // 1200 = 900; with width 50% the box keeps heightPerWidth 1.5 instead.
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
    // Percentages give 0 as well as unreadable text.
    return length && !length->percent ? length->value : 0;
}

void sizePicture(lectoro::EPUBPicture& picture, const pugi::xml_node& element, const CssStyle& css, const SvgBox* svgBox)
{
    auto attributeLength = [&](const char* name) {
        double value = 0;
        std::string_view text = element.attribute(name).value();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first non-number, so "50%" is refused while "12px" reads as 12.
        bool percent = error == std::errc() && end != text.data() + text.size() && *end == '%';
        return error == std::errc() && value > 0 && !percent && std::isfinite(value) ? value : 0.0;
    };
    picture.width = css.width.value_or(attributeLength("width"));
    picture.height = css.height.value_or(attributeLength("height"));
    picture.widthPercent = css.widthPercent.value_or(0);
    // A largest width alone sizes the picture as a width would; beside a size the book
    // gives, it only keeps the picture inside it.
    if (picture.width <= 0 && picture.widthPercent <= 0 && picture.height <= 0) {
        picture.width = css.maxWidth.value_or(0);
        picture.widthPercent = css.maxWidthPercent.value_or(0);
    } else if (css.maxWidth && picture.width > *css.maxWidth) {
        // Scales the height by the same ratio: 800 by 600 under a max-width of 400 becomes 400 by
        // 300.
        if (picture.height > 0)
            picture.height *= *css.maxWidth / picture.width;
        picture.width = *css.maxWidth;
    }
    // An svg's image is drawn in the svg's box, whatever size it names in the drawing's
    // own units.
    if (svgBox && svgBox->given()) {
        picture.width = svgBox->width;
        picture.height = svgBox->height;
        picture.widthPercent = svgBox->widthPercent;
        picture.heightPerWidth = svgBox->heightPerWidth;
        std::string_view aspect = element.attribute("preserveAspectRatio").value();
        // keepsShape is false only when the trimmed attribute begins with "none".
        picture.keepsShape = base::trimWhitespace(aspect).rfind("none", 0) != 0;
    }
}

} // namespace companion
