// The colours and box sides of a chapter's CSS: text and background colours, borders, padding
// and margins, each side read from its own property or a shorthand of one to four values.

#include "companion/books/XhtmlBoxStyle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace companion {

namespace {

// Packs the channels as 0xRRGGBBAA, with alpha given as 0...1 and scaled to 255. For example,
// rgba(255, 128, 0, 0.5) gives 0xFF800080, because 0.5 × 255 = 127.5 rounds to 128.
uint32_t rgba(double red, double green, double blue, double alpha = 1)
{
    // Clamping before the cast makes out-of-range or negative channels saturate at 0 or 255;
    // without it they would wrap in the unsigned result.
    auto channel = [](double value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 255.0))); };
    return channel(red) << 24 | channel(green) << 16 | channel(blue) << 8 | channel(alpha * 255);
}

// Reads the digits after '#' as 0xRRGGBBAA. Only lengths 3, 4, 6 and 8 are accepted, and a missing
// alpha is opaque. For example, "f80" gives 0xFF8800FF.
std::optional<uint32_t> hexColor(std::string_view digits)
{
    uint32_t value = 0;
    // Any byte that is not a hex digit is refused here, before parsing, so a sign or an "0x" never
    // reaches from_chars. An empty string passes this loop and then fails in from_chars.
    for (char digit : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(digit)))
            return std::nullopt;
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Doubles a short-form digit into a full byte: 0xA becomes 0xAA.
    auto twice = [](uint32_t nibble) { return nibble << 4 | nibble; };
    switch (digits.size()) {
    case 3:
        return twice(value >> 8 & 0xF) << 24 | twice(value >> 4 & 0xF) << 16 | twice(value & 0xF) << 8 | 0xFF;
    case 4:
        return twice(value >> 12 & 0xF) << 24 | twice(value >> 8 & 0xF) << 16 | twice(value >> 4 & 0xF) << 8
            | twice(value & 0xF);
    case 6:
        return value << 8 | 0xFF;
    case 8:
        return value;
    default:
        return std::nullopt;
    }
}

// The red, green and blue (0...255) of a hue (degrees), saturation and lightness (0...1).
std::array<double, 3> rgbOfHsl(double hue, double saturation, double lightness)
{
    // fmod keeps the sign of its input, so a negative hue is turned forward one turn: -30 becomes
    // 330.
    hue = std::fmod(hue, 360);
    if (hue < 0)
        hue += 360;
    saturation = std::clamp(saturation, 0.0, 1.0);
    lightness = std::clamp(lightness, 0.0, 1.0);
    // Each channel comes from the closed form of HSL. For hsl(120, 100%, 50%), hue/30 is 4. Red
    // has k=4 and gives 0. Green has k=0, so min(k-3, 9-k, 1) is -3, which max raises to -1, and
    // the result is 0.5 + 0.5 = 1, or 255. Blue has k=8 and gives 0.
    auto channel = [&](double shift) {
        const double k = std::fmod(shift + hue / 30, 12);
        const double a = saturation * std::min(lightness, 1 - lightness);
        return 255 * (lightness - a * std::max(-1.0, std::min({ k - 3, 9 - k, 1.0 })));
    };
    // The shifts 0, 8 and 4 give red, green and blue, in that order.
    return { channel(0), channel(8), channel(4) };
}

// A hue's angle in degrees: a bare number is one, as are deg; grad, rad and turn are turned
// into them.
std::optional<double> hueDegrees(double number, std::string_view unit)
{
    // A grad is 0.9°, a radian 180/π degrees and a turn 360°; for example, 0.5turn is 180. Any
    // other unit refuses the colour.
    if (unit.empty() || unit == "deg")
        return number;
    if (unit == "grad")
        return number * 0.9;
    if (unit == "rad")
        return number * 180 / 3.14159265358979323846;
    if (unit == "turn")
        return number * 360;
    return std::nullopt;
}

// rgb(1, 2, 3), rgba(1 2 3 / 50%), with numbers or percentages; hsl(120, 100%, 50%),
// hsla(120deg 100% 25% / 0.5), the hue in degrees (or another angle), saturation and
// lightness as percentages.
std::optional<uint32_t> functionalColor(std::string_view value)
{
    // The function name must be exactly lowercase rgb, rgba, hsl or hsla, with nothing before the
    // '('. The value is not empty here because cssColor found a '(' in it.
    size_t open = value.find('(');
    if (open == std::string_view::npos || value.back() != ')')
        return std::nullopt;
    std::string_view name = value.substr(0, open);
    const bool hsl = name == "hsl" || name == "hsla";
    if (!hsl && name != "rgb" && name != "rgba")
        return std::nullopt;
    // Keeps only what lies between the parentheses.
    std::string_view inside = value.substr(open + 1, value.size() - open - 2);
    struct Part {
        double number = 0;
        std::string_view unit;
    };
    Part parts[4];
    size_t count = 0;
    size_t at = 0;
    // Commas, slashes and white space are skipped alike, so the comma form, the space-and-slash
    // form and any mix of the two all parse to the same parts.
    while (at < inside.size()) {
        while (at < inside.size() && (std::isspace(static_cast<unsigned char>(inside[at])) || inside[at] == ',' || inside[at] == '/'))
            ++at;
        if (at >= inside.size())
            break;
        // A fifth value refuses the whole colour.
        if (count == 4)
            return std::nullopt;
        double number = 0;
        // A leading "+" is allowed by CSS, not by from_chars.
        if (inside[at] == '+')
            ++at;
        // from_chars also reads "inf" and "nan"; the isfinite test refuses those.
        auto [end, error] = std::from_chars(inside.data() + at, inside.data() + inside.size(), number);
        if (error != std::errc() || !std::isfinite(number))
            return std::nullopt;
        at = static_cast<size_t>(end - inside.data());
        size_t unitEnd = at;
        // The unit is the run of letters or '%' right after the number, such as "%" in "50%" or
        // "deg" in "120deg".
        while (unitEnd < inside.size() && (std::isalpha(static_cast<unsigned char>(inside[unitEnd])) || inside[unitEnd] == '%'))
            ++unitEnd;
        parts[count++] = { number, inside.substr(at, unitEnd - at) };
        at = unitEnd;
    }
    // Three values are required, and alpha is optional.
    if (count < 3)
        return std::nullopt;
    double alpha = 1;
    // Alpha is either a percentage (/100) or a bare number. Any other unit refuses the colour, and
    // the result is then clamped to 0...1.
    if (count == 4) {
        if (parts[3].unit == "%")
            alpha = parts[3].number / 100;
        else if (parts[3].unit.empty())
            alpha = parts[3].number;
        else
            return std::nullopt;
    }
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (hsl) {
        // An unknown hue unit leaves `hue` empty, and the test below then refuses the colour.
        auto hue = hueDegrees(parts[0].number, parts[0].unit);
        // Saturation and lightness are percentages; a bare number counts as one.
        auto share = [](const Part& part) -> std::optional<double> {
            if (part.unit == "%" || part.unit.empty())
                return part.number / 100;
            return std::nullopt;
        };
        auto saturation = share(parts[1]), lightness = share(parts[2]);
        if (!hue || !saturation || !lightness)
            return std::nullopt;
        auto [red, green, blue] = rgbOfHsl(*hue, *saturation, *lightness);
        return rgba(red, green, blue, alpha);
    }
    // For rgb, a percentage scales by 2.55, so 100% gives 255 and rgb(50%, 0, 0) gives 127.5,
    // which rgba rounds to 128.
    double channels[3];
    for (size_t index = 0; index < 3; ++index) {
        if (parts[index].unit == "%")
            channels[index] = parts[index].number * 2.55;
        else if (parts[index].unit.empty())
            channels[index] = parts[index].number;
        else
            return std::nullopt;
    }
    return rgba(channels[0], channels[1], channels[2], alpha);
}

// Reads a non-negative length in pixels, or in em/rem when `unit` is given. Percentages are not
// read, because cssLength gets no place to put them. Without `unit`, ems are already turned into
// pixels (×16) and capped at 400. With it, "30em" comes back as 25 em.
std::optional<double> boxLength(std::string_view value, bool borderWidth, CssUnit* unit = nullptr)
{
    // `unit` is reset first, so the keyword widths below report pixels.
    if (unit)
        *unit = CssUnit::Pixels;
    // The keywords are only border widths: thin, medium and thick are 1, 3 and 5 pixels.
    if (borderWidth) {
        if (value == "thin")
            return 1;
        if (value == "medium")
            return 3;
        if (value == "thick")
            return 5;
    }
    // At most 400 pixels, or 25 ems (400 pixels at the medium size).
    if (auto length = cssLength(value, nullptr, unit); length && *length >= 0)
        return std::min(*length, unit && *unit != CssUnit::Pixels ? 25.0 : 400.0);
    return std::nullopt;
}

// none and hidden both draw nothing, and the six line styles listed here are all drawn as solid.
std::optional<CssBorderStyle> borderStyleOf(std::string_view value)
{
    if (value == "none" || value == "hidden")
        return CssBorderStyle::None;
    if (value == "dashed")
        return CssBorderStyle::Dashed;
    if (value == "dotted")
        return CssBorderStyle::Dotted;
    static constexpr std::string_view lines[] = { "solid", "double", "groove", "ridge", "inset", "outset" };
    if (std::find(std::begin(lines), std::end(lines), value) != std::end(lines))
        return CssBorderStyle::Solid;
    return std::nullopt;
}

// The values of a shorthand, apart by white space (not inside parentheses).
std::vector<std::string_view> valuesOf(std::string_view list)
{
    // At most eight values are taken, and any after the eighth are dropped. Parentheses raise
    // `depth`, so "rgb(1, 2, 3)" stays one value.
    std::vector<std::string_view> values;
    size_t at = 0;
    while (at < list.size() && values.size() < 8) {
        while (at < list.size() && std::isspace(static_cast<unsigned char>(list[at])))
            ++at;
        size_t end = at;
        int depth = 0;
        while (end < list.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(list[end])))) {
            depth += list[end] == '(' ? 1 : list[end] == ')' ? -1 : 0;
            ++end;
        }
        // Trailing white space leaves `end == at`, so no empty value is pushed.
        if (end > at)
            values.push_back(list.substr(at, end - at));
        at = end;
    }
    return values;
}

// The sides one to four values give, as CSS spreads them: all; top and bottom, left and
// right; top, left and right, bottom; each (and, given `autoSides`, which of them are auto).
template <class T, class Read>
void setSides(std::array<std::optional<T>, 4>& sides, std::string_view list, Read&& read,
    std::array<bool, 4>* autoSides = nullptr)
{
    // If there are more than four values, or any value fails `read`, the function returns before
    // writing, so `sides` is left exactly as it was.
    auto values = valuesOf(list);
    if (values.empty() || values.size() > 4)
        return;
    std::array<std::optional<T>, 4> read4;
    for (size_t index = 0; index < values.size(); ++index) {
        read4[index] = read(values[index]);
        if (!read4[index])
            return;
    }
    // The row is the value count minus 1, and each column gives the value index for top, right,
    // bottom and left. For example, "1px 2px 3px" uses row 2, giving top 1px, right 2px, bottom
    // 3px and left 2px.
    static constexpr size_t from[4][4] = { { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, { 0, 1, 2, 1 }, { 0, 1, 2, 3 } };
    for (size_t side = 0; side < 4; ++side) {
        sides[side] = read4[from[values.size() - 1][side]];
        if (autoSides)
            (*autoSides)[side] = values[from[values.size() - 1][side]] == "auto";
    }
}

// A side's index from a property's suffix ("-top", "-right"…); 4 for none.
size_t sideOf(std::string_view suffix)
{
    // The order top, right, bottom, left matches the CSS shorthands and the four-element side
    // arrays that are indexed by it.
    static constexpr std::string_view names[] = { "-top", "-right", "-bottom", "-left" };
    for (size_t side = 0; side < 4; ++side) {
        if (suffix == names[side])
            return side;
    }
    return 4;
}

// A border shorthand's width, style and colour, in any order, on the sides given.
void setBorder(CssStyle& style, std::string_view value, size_t firstSide, size_t lastSide)
{
    // Each part is tried as a style, then as a width, then as a colour. "currentcolor" is accepted
    // but leaves the colour unset. Any other part returns before a side is written.
    std::optional<double> width;
    CssUnit widthUnit = CssUnit::Pixels;
    std::optional<CssBorderStyle> drawn;
    std::optional<uint32_t> color;
    for (auto part : valuesOf(value)) {
        CssUnit unit = CssUnit::Pixels;
        if (auto lineStyle = borderStyleOf(part))
            drawn = lineStyle;
        else if (auto length = boxLength(part, true, &unit))
            std::tie(width, widthUnit) = std::pair { length, unit };
        else if (auto read = cssColor(part))
            color = read;
        else if (part != "currentcolor")
            return;
    }
    // A shorthand resets what it leaves out: a medium width, no style, the text's colour.
    for (size_t side = firstSide; side <= lastSide; ++side) {
        // An omitted width becomes 3 pixels (medium); an omitted style becomes None; an omitted
        // colour stays empty, which means the text colour.
        style.borderWidth[side] = width.value_or(3);
        style.borderWidthUnit[side] = width ? widthUnit : CssUnit::Pixels;
        style.borderStyle[side] = drawn.value_or(CssBorderStyle::None);
        style.borderColor[side] = color;
    }
}

} // namespace

// The number must start the value, since from_chars takes no leading space or '+'. The rest,
// trimmed at its end and lowered, is the unit. Points become pixels ×4/3, so 12pt gives 16.
// Without `unitRead`, ems become pixels ×16. A "%" is stored in `percent` when given, and nullopt
// is still returned. Any other unit gives nullopt.
std::optional<double> cssLength(std::string_view value, std::optional<double>* percent, CssUnit* unitRead)
{
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;
    // The unit is every byte after the number; for example, "1.5EM" leaves "EM", which the loop
    // below lowers to "em".
    std::string unit(end, static_cast<size_t>(value.data() + value.size() - end));
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back())))
        unit.pop_back();
    for (char& c : unit)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unitRead)
        *unitRead = CssUnit::Pixels;
    if (unit.empty() || unit == "px")
        return number;
    if (unit == "em" || unit == "rem") {
        if (!unitRead)
            return number * 16;
        *unitRead = unit == "em" ? CssUnit::Em : CssUnit::Rem;
        return number;
    }
    if (unit == "pt")
        return number * 4 / 3;
    if (unit == "%" && percent) {
        *percent = number;
        return std::nullopt;
    }
    return std::nullopt;
}

// Turns em and rem lengths into the Font unit, scaling by fontScale for em or rootScale for rem,
// times `perEm`. For example, margin 2em with fontScale 1.25 gives 2 × 1.25 × 16 = 40. blockBoxOf
// later divides that by 16, giving 2.5 ems. The unit turns into Font even when no length is set,
// and a second call leaves Font lengths as they are.
void resolveFontLengths(CssStyle& css, double fontScale, double rootScale)
{
    // Pixels at the medium size per em (rem); what is read in pixels is left as it is.
    auto resolve = [&](std::optional<double>& length, CssUnit& unit, double perEm) {
        if (unit != CssUnit::Em && unit != CssUnit::Rem)
            return;
        if (length)
            *length *= (unit == CssUnit::Em ? fontScale : rootScale) * perEm;
        unit = CssUnit::Font;
    };
    for (size_t side = 0; side < 4; ++side) {
        resolve(css.borderWidth[side], css.borderWidthUnit[side], 16);
        // A share of the width is no length.
        if (!css.paddingPercent[side])
            resolve(css.padding[side], css.paddingUnit[side], 16);
        if (!css.marginPercent[side])
            resolve(css.margins[side], css.marginsUnit[side], 16);
    }
    resolve(css.width, css.widthUnit, 16);
    resolve(css.maxWidth, css.maxWidthUnit, 16);
    resolve(css.height, css.heightUnit, 16);
    resolve(css.margin, css.marginUnit, 16);
    // text-indent is kept in ems of the body text already.
    resolve(css.textIndent, css.textIndentUnit, 1);
}

// Names are matched case-sensitively, as they stand, and a named colour is opaque. "transparent"
// is all zero, alpha included. Any value containing '(' goes to the functional reader.
std::optional<uint32_t> cssColor(std::string_view value)
{
    if (value.empty())
        return std::nullopt;
    if (value.front() == '#')
        return hexColor(value.substr(1));
    if (value == "transparent")
        return 0u;
    if (value.find('(') != std::string_view::npos)
        return functionalColor(value);
    static constexpr std::pair<std::string_view, uint32_t> named[] = { { "black", 0x000000 }, { "silver", 0xC0C0C0 },
        { "gray", 0x808080 }, { "grey", 0x808080 }, { "white", 0xFFFFFF }, { "maroon", 0x800000 }, { "red", 0xFF0000 },
        { "purple", 0x800080 }, { "fuchsia", 0xFF00FF }, { "magenta", 0xFF00FF }, { "green", 0x008000 },
        { "lime", 0x00FF00 }, { "olive", 0x808000 }, { "yellow", 0xFFFF00 }, { "navy", 0x000080 }, { "blue", 0x0000FF },
        { "teal", 0x008080 }, { "aqua", 0x00FFFF }, { "cyan", 0x00FFFF }, { "orange", 0xFFA500 },
        { "brown", 0xA52A2A }, { "darkred", 0x8B0000 }, { "darkblue", 0x00008B }, { "darkgreen", 0x006400 },
        { "darkgray", 0xA9A9A9 }, { "darkgrey", 0xA9A9A9 }, { "lightgray", 0xD3D3D3 }, { "lightgrey", 0xD3D3D3 },
        { "dimgray", 0x696969 }, { "dimgrey", 0x696969 }, { "gainsboro", 0xDCDCDC }, { "whitesmoke", 0xF5F5F5 },
        { "ivory", 0xFFFFF0 }, { "beige", 0xF5F5DC }, { "linen", 0xFAF0E6 }, { "wheat", 0xF5DEB3 },
        { "lightyellow", 0xFFFFE0 }, { "lightblue", 0xADD8E6 }, { "steelblue", 0x4682B4 }, { "indigo", 0x4B0082 },
        { "crimson", 0xDC143C }, { "gold", 0xFFD700 }, { "pink", 0xFFC0CB }, { "tan", 0xD2B48C } };
    // The table holds 0xRRGGBB, which is shifted up and given an opaque alpha byte.
    for (auto [name, rgb] : named) {
        if (value == name)
            return rgb << 8 | 0xFF;
    }
    return std::nullopt;
}

// Answers true for any property it handles, even when the value cannot be read (the old value is
// then kept), and false otherwise, so the caller can try the property elsewhere.
bool readBoxDeclaration(CssStyle& style, std::string_view property, std::string_view value)
{
    if (property == "color") {
        if (auto color = cssColor(value))
            style.color = color;
        return true;
    }
    if (property == "background-color") {
        if (auto color = cssColor(value))
            style.backgroundColor = color;
        return true;
    }
    // The background is reset to transparent (0), and then the last part that reads as a colour
    // wins. A shorthand with only an image or gradient therefore clears the colour.
    if (property == "background") {
        // The shorthand's colour, where it names one; a picture or gradient alone sets none.
        style.backgroundColor = 0u;
        for (auto part : valuesOf(value)) {
            if (auto color = cssColor(part))
                style.backgroundColor = color;
        }
        return true;
    }
    // A property that starts with "padding" or "margin" but has a suffix other than one of the
    // four sides returns false below.
    for (auto [prefix, sides] : { std::pair { std::string_view("padding"), &style.padding },
             std::pair { std::string_view("margin"), &style.margins } }) {
        if (property.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view suffix = property.substr(prefix.size());
        // cssLength stores a percentage in `percent` and returns nothing for it. The share is
        // capped at 100, and negatives are refused.
        auto percentOf = [](std::string_view part) -> std::optional<double> {
            std::optional<double> percent;
            cssLength(part, &percent);
            if (percent && std::isfinite(*percent) && *percent >= 0)
                return std::min(*percent, 100.0);
            return std::nullopt;
        };
        // "auto" reads as 0. A length in pixels or em/rem comes next; the border keywords are not
        // allowed here. A percentage comes last.
        auto read = [&](std::string_view part) -> std::optional<double> {
            if (part == "auto")
                return 0.0;
            CssUnit unit;
            if (auto length = boxLength(part, false, &unit))
                return length;
            return percentOf(part);
        };
        // What each side read is written in, read alike.
        auto readUnit = [&](std::string_view part) -> std::optional<CssUnit> {
            if (!read(part))
                return std::nullopt;
            CssUnit unit = CssUnit::Pixels;
            if (part != "auto")
                boxLength(part, false, &unit);
            return unit;
        };
        // Which of the sides read are shares: read as the lengths are, so both take or leave
        // a declaration alike.
        auto readPercent = [&](std::string_view part) -> std::optional<bool> {
            if (!read(part))
                return std::nullopt;
            return part != "auto" && !boxLength(part, false) && percentOf(part);
        };
        // Only margins keep note of which sides are auto; padding has no such array.
        std::array<bool, 4>* autoSides = sides == &style.margins ? &style.marginAuto : nullptr;
        std::array<bool, 4>& percentSides = sides == &style.margins ? style.marginPercent : style.paddingPercent;
        CssStyle::Units& unitSides = sides == &style.margins ? style.marginsUnit : style.paddingUnit;
        if (suffix.empty()) {
            std::array<std::optional<bool>, 4> percent;
            setSides(percent, value, readPercent);
            std::array<std::optional<CssUnit>, 4> units;
            setSides(units, value, readUnit);
            for (size_t side = 0; side < 4; ++side) {
                percentSides[side] = percent[side] ? *percent[side] : percentSides[side];
                unitSides[side] = units[side].value_or(unitSides[side]);
            }
            setSides(*sides, value, read, autoSides);
        } else if (size_t side = sideOf(suffix); side < 4) {
            if (auto read1 = read(value)) {
                (*sides)[side] = read1;
                // read(value) has just succeeded, so readPercent and readUnit both return a value,
                // and dereferencing them is sound.
                percentSides[side] = *readPercent(value);
                unitSides[side] = *readUnit(value);
                if (autoSides)
                    (*autoSides)[side] = value == "auto";
            }
        } else {
            return false;
        }
        return true;
    }
    // left is 1, right is 2, both is 3, and anything else is 0. A float takes only 0 to 2, so
    // "float: both" is ignored, while clear takes all four values.
    if (property == "float" || property == "clear") {
        const uint8_t sides = value == "left" ? 1 : value == "right" ? 2 : value == "both" ? 3 : 0;
        if (property == "float" && sides < 3)
            style.floatSide = sides;
        else if (property == "clear")
            style.clear = sides;
        return true;
    }
    if (property.substr(0, 6) != "border")
        return false;
    std::string_view rest = property.substr(6);
    if (rest.empty()) {
        setBorder(style, value, 0, 3);
        return true;
    }
    // border-top, border-right, border-bottom and border-left are full shorthands for their one
    // side.
    if (size_t side = sideOf(rest); side < 4) {
        setBorder(style, value, side, side);
        return true;
    }
    // border-width, border-top-width, border-style, border-left-color…
    size_t side = 4;
    // Strips a side from the front of `rest`; for example, "-top-width" leaves side 0 and
    // "-width". Without a side, `side` stays 4.
    for (size_t candidate = 0; candidate < 4; ++candidate) {
        static constexpr std::string_view names[] = { "-top", "-right", "-bottom", "-left" };
        if (rest.substr(0, names[candidate].size()) == names[candidate]) {
            side = candidate;
            rest = rest.substr(names[candidate].size());
        }
    }
    // With a side, one value sets that side. Without one, one to four values spread over the sides
    // as in setSides.
    auto apply = [&](auto& sides, auto&& read) {
        if (side < 4) {
            if (auto parsed = read(value))
                sides[side] = parsed;
        } else {
            setSides(sides, value, read);
        }
    };
    // Widths and their units are read with the same `apply` and the same boxLength test, so a unit
    // changes exactly where its width was read.
    if (rest == "-width") {
        apply(style.borderWidth, [](std::string_view part) {
            CssUnit unit;
            return boxLength(part, true, &unit);
        });
        std::array<std::optional<CssUnit>, 4> units;
        apply(units, [](std::string_view part) -> std::optional<CssUnit> {
            CssUnit unit;
            return boxLength(part, true, &unit) ? std::optional(unit) : std::nullopt;
        });
        for (size_t at = 0; at < 4; ++at)
            style.borderWidthUnit[at] = units[at].value_or(style.borderWidthUnit[at]);
    } else if (rest == "-style") {
        apply(style.borderStyle, [](std::string_view part) { return borderStyleOf(part); });
    } else if (rest == "-color") {
        apply(style.borderColor, [](std::string_view part) { return cssColor(part); });
    } else {
        return false;
    }
    return true;
}

// Only fields that `over` sets are copied, and each length takes its unit and its percent or auto
// flags with it. A floatSide or clear of 0 in `over` never overrides, while a transparent
// background (0u) does, because it is a set optional.
void mergeBoxStyle(CssStyle& into, const CssStyle& over)
{
    if (over.color)
        into.color = over.color;
    if (over.backgroundColor)
        into.backgroundColor = over.backgroundColor;
    if (over.floatSide)
        into.floatSide = over.floatSide;
    if (over.clear)
        into.clear = over.clear;
    for (size_t side = 0; side < 4; ++side) {
        if (over.borderWidth[side]) {
            into.borderWidth[side] = over.borderWidth[side];
            into.borderWidthUnit[side] = over.borderWidthUnit[side];
        }
        if (over.borderStyle[side])
            into.borderStyle[side] = over.borderStyle[side];
        if (over.borderColor[side])
            into.borderColor[side] = over.borderColor[side];
        if (over.padding[side]) {
            into.padding[side] = over.padding[side];
            into.paddingPercent[side] = over.paddingPercent[side];
            into.paddingUnit[side] = over.paddingUnit[side];
        }
        if (over.margins[side]) {
            into.margins[side] = over.margins[side];
            into.marginAuto[side] = over.marginAuto[side];
            into.marginPercent[side] = over.marginPercent[side];
            into.marginsUnit[side] = over.marginsUnit[side];
        }
    }
}

// Turns a computed style into a drawn box. A side's border counts only when its style is not None,
// with a default width of 3. Each length is clamped to 0...400 in its own unit. Em and Font
// lengths are divided by 16 into ems. For example, a resolved margin of 40 (Font) gives marginEms
// of 2.5.
lectoro::EPUBBlockBox blockBoxOf(const CssStyle& css, std::optional<uint32_t> textColor)
{
    lectoro::EPUBBlockBox box;
    auto side = [](const std::optional<double>& length) { return std::clamp(length.value_or(0.0), 0.0, 400.0); };
    // A length that follows the text size goes to its multiples of it (`ems`), the others to
    // pixels (`pixels`).
    auto put = [&](double length, CssUnit unit, double& pixels, double& ems) {
        (unit == CssUnit::Pixels ? pixels : ems) = unit == CssUnit::Pixels ? length : length / 16;
    };
    for (size_t at = 0; at < 4; ++at) {
        const auto lineStyle = css.borderStyle[at].value_or(CssBorderStyle::None);
        if (lineStyle != CssBorderStyle::None) {
            put(side(css.borderWidth[at] ? css.borderWidth[at] : 3.0), css.borderWidthUnit[at], box.border[at],
                box.borderEms[at]);
            box.borderStyle[at] = lineStyle == CssBorderStyle::Dashed ? lectoro::EPUBBorderStyle::Dashed
                : lineStyle == CssBorderStyle::Dotted                 ? lectoro::EPUBBorderStyle::Dotted
                                                                      : lectoro::EPUBBorderStyle::Solid;
            // 0 stands for the text's ink: a border the book makes transparent keeps its room.
            uint32_t color = css.borderColor[at].value_or(textColor.value_or(0));
            // A border colour of 0 that the book itself set is stored as 0xFFFFFF00, which is
            // transparent but not 0, so it is not taken for the ink.
            box.borderColor[at] = css.borderColor[at] && color == 0 ? 0xFFFFFF00 : color;
        }
        if (!css.paddingPercent[at])
            put(side(css.padding[at]), css.paddingUnit[at], box.padding[at], box.paddingEms[at]);
        if (!css.marginPercent[at])
            put(side(css.margins[at]), css.marginsUnit[at], box.margin[at], box.marginEms[at]);
        // A percentage side gives a share of 0...1 instead of a length; for example, 150% becomes
        // 1.
        box.paddingShare[at] = css.paddingPercent[at] ? std::clamp(css.padding[at].value_or(0.0) / 100, 0.0, 1.0) : 0;
        box.marginShare[at] = css.marginPercent[at] ? std::clamp(css.margins[at].value_or(0.0) / 100, 0.0, 1.0) : 0;
    }
    box.background = css.backgroundColor.value_or(0);
    // A background whose alpha byte is zero counts as none.
    if ((box.background & 0xFF) == 0)
        box.background = 0;
    return box;
}

// A width in pixels is stored as is, and any other unit is divided by 16 into ems. Percentages are
// stored as shares of 0...1. autoMargin takes the left (index 3) and right (index 1) auto flags.
void takeOwnWidth(lectoro::EPUBBlockBox& box, const CssStyle& css)
{
    // A length past any page's width reads as the whole room, which the page gives it anyway.
    auto length = [](const std::optional<double>& value) { return value ? std::clamp(*value, 0.0, 1.0e5) : 0.0; };
    auto share = [](const std::optional<double>& percent) { return percent ? std::clamp(*percent / 100, 0.0, 1.0) : 0.0; };
    (css.widthUnit == CssUnit::Pixels ? box.width : box.widthEms)
        = length(css.width) / (css.widthUnit == CssUnit::Pixels ? 1 : 16);
    box.widthShare = share(css.widthPercent);
    (css.maxWidthUnit == CssUnit::Pixels ? box.maxWidth : box.maxWidthEms)
        = length(css.maxWidth) / (css.maxWidthUnit == CssUnit::Pixels ? 1 : 16);
    box.maxWidthShare = share(css.maxWidthPercent);
    box.autoMargin = { css.marginAuto[3], css.marginAuto[1] };
}

// True when any field of the box is above zero; a box with every field zero has nothing to draw or
// make room for.
bool drawsBlockBox(const lectoro::EPUBBlockBox& box)
{
    auto any = [](const std::array<double, 4>& sides) {
        return std::any_of(sides.begin(), sides.end(), [](double length) { return length > 0; });
    };
    return box.background != 0 || any(box.border) || any(box.padding) || any(box.margin) || any(box.paddingShare)
        || any(box.marginShare) || box.width > 0 || box.widthShare > 0 || box.maxWidth > 0 || box.maxWidthShare > 0
        || any(box.borderEms) || any(box.paddingEms) || any(box.marginEms) || box.widthEms > 0 || box.maxWidthEms > 0;
}

} // namespace companion
