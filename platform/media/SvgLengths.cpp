/*
 * Reads the numbers an svg root writes. trimmed and leadingNumber feed both svgLength, which turns
 * a number and unit into CSS pixels, and svgViewBoxSize, which reads four numbers and keeps the
 * last two.
 */
#include "platform/media/SvgLengths.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace media {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSvgSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSvgSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number at the start of `text` (a sign allowed, as SVG writes them), and where it ends.
std::optional<std::pair<double, const char*>> leadingNumber(std::string_view text)
{
    // from_chars accepts a leading '-' but not '+', so '+' is stripped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan"; those are refused as not finite.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return std::pair { value, end };
}

} // namespace

bool isSvgSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::optional<SvgLength> svgLength(std::string_view text)
{
    text = trimmed(text);
    auto number = leadingNumber(text);
    if (!number || number->first < 0)
        return std::nullopt;
    // Whatever follows the number is its unit, spaces already trimmed. Units are matched exactly,
    // so "PX" reads as nothing.
    const std::string_view unit(number->second, static_cast<size_t>(text.data() + text.size() - number->second));
    if (unit == "%")
        return SvgLength { number->first, true };
    // em and ex at a browser's default font.
    static constexpr std::pair<std::string_view, double> units[] = { { "", 1 }, { "px", 1 }, { "pt", 96.0 / 72 },
        { "pc", 16 }, { "in", 96 }, { "cm", 96 / 2.54 }, { "mm", 96 / 25.4 }, { "em", 16 }, { "ex", 8 } };
    // "12pt" gives 12 * 96 / 72 = 16; "2.54cm" gives 96.
    for (const auto& [name, pixels] : units) {
        if (unit == name)
            return SvgLength { number->first * pixels, false };
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> svgViewBoxSize(std::string_view text)
{
    double values[4] = {};
    for (double& value : values) {
        // Any run of spaces and commas separates numbers. Text after the fourth number is not
        // looked at.
        while (!text.empty() && (isSvgSpace(text.front()) || text.front() == ','))
            text.remove_prefix(1);
        auto number = leadingNumber(text);
        if (!number)
            return std::nullopt;
        value = number->first;
        text.remove_prefix(static_cast<size_t>(number->second - text.data()));
    }
    // min-x and min-y may be any finite number; only width and height must be above 0.
    if (values[2] > 0 && values[3] > 0)
        return std::pair { values[2], values[3] };
    return std::nullopt;
}

} // namespace media
