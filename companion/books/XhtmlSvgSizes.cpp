#include "companion/books/XhtmlSvgSizes.h"

#include "companion/books/XhtmlStyle.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <system_error>

namespace companion {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

} // namespace

std::optional<SvgLength> svgLength(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value) || value <= 0 || value > 100000)
        return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    if (unit.empty() || unit == "px")
        return SvgLength { value, false };
    if (unit == "%")
        return SvgLength { value, true };
    return std::nullopt;
}

std::optional<std::pair<double, double>> viewBoxSize(std::string_view box)
{
    double values[4] = {};
    const char* at = box.data();
    const char* end = box.data() + box.size();
    for (double& value : values) {
        while (at < end && (isSpace(*at) || *at == ','))
            ++at;
        auto parsed = std::from_chars(at, end, value);
        if (parsed.ec != std::errc())
            return std::nullopt;
        at = parsed.ptr;
    }
    if (values[2] > 0 && values[3] > 0 && values[2] <= 100000 && values[3] <= 100000)
        return std::pair { values[2], values[3] };
    return std::nullopt;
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
    }
    return box;
}

double sizeNumber(std::string_view text)
{
    auto length = svgLength(text);
    return length && !length->percent ? length->value : 0;
}

} // namespace companion
