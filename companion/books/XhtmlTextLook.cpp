/*
 * Reads the text-decoration declarations (shorthand and longhands), font-family and line-height
 * into a CssStyle, lays one style's declarations over another's, and turns an element's settled
 * style into what it passes on to its children. readTextLookDeclaration fills optional fields, and
 * mergeTextLook keeps a later style's engaged fields. inheritTextLook then updates the parent's
 * InheritedTextLook in place. It stores each distinct set of decoration looks once in the
 * chapter's table and records its 1-based index, with 0 meaning no looks or a full table.
 * dropCapitalLines uses the same line-height resolution to count the lines a floated first letter
 * spans.
 */
#include "companion/books/XhtmlTextLook.h"

#include "companion/books/XhtmlBoxStyle.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace companion {

namespace {

using lectoro::EPUBDecorationStyle;
using lectoro::EPUBFontFamily;
using Lines = lectoro::EPUBTextDecoration;

// Gives the bit for one line word and 0 for any other word, "none" included, so a caller can OR
// the results of every word together.
uint8_t linesOf(std::string_view word)
{
    return word == "underline" ? Lines::Underline
        : word == "overline"   ? Lines::Overline
        : word == "line-through" ? Lines::LineThrough
                                 : 0;
}

std::optional<EPUBDecorationStyle> decorationStyleOf(std::string_view word)
{
    // An unknown word gives nullopt, so the shorthand can go on to read it as a thickness or a
    // colour.
    static constexpr std::pair<std::string_view, EPUBDecorationStyle> styles[] = { { "solid", EPUBDecorationStyle::Solid },
        { "double", EPUBDecorationStyle::Double }, { "dotted", EPUBDecorationStyle::Dotted },
        { "dashed", EPUBDecorationStyle::Dashed }, { "wavy", EPUBDecorationStyle::Wavy } };
    for (const auto& [name, style] : styles) {
        if (word == name)
            return style;
    }
    return std::nullopt;
}

// A line's thickness: auto and from-font leave it to the face.
std::optional<CssStyle::DecorationThickness> thicknessOf(std::string_view word)
{
    if (word == "auto" || word == "from-font")
        return CssStyle::DecorationThickness {};
    // from_chars reads only the leading number; what follows it is taken as the unit, so "0.1em"
    // gives 0.1 of the font and "50%" gives 0.5 of it. A word with no leading number, such as
    // "red", fails here.
    double number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || !std::isfinite(number) || number < 0)
        return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(word.data() + word.size() - end));
    if (unit == "em")
        return CssStyle::DecorationThickness { number, true };
    if (unit == "%")
        return CssStyle::DecorationThickness { number / 100, true };
    // A bare number is no length: only 0 goes on to cssLength, and "3" is refused.
    if (unit.empty() && number != 0)
        return std::nullopt;
    if (auto length = cssLength(word))
        return CssStyle::DecorationThickness { *length, false };
    return std::nullopt;
}

// line-height as a book writes it: normal, a number, em, %, or a length (rem, px, pt…).
std::optional<CssLineHeight> lineHeightOf(std::string_view value)
{
    using Of = CssLineHeight::Of;
    if (value == "normal")
        return CssLineHeight {};
    // As in thicknessOf, the digits are split from their unit; "150%" becomes 1.5 of the element's
    // own size, and negative or non-finite numbers are refused.
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || !std::isfinite(number) || number < 0)
        return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(value.data() + value.size() - end));
    // Within what any page could show: a line of at most ten times its letters (or 1,000px).
    if (unit.empty())
        return CssLineHeight { Of::Number, std::min(number, 10.0) };
    if (unit == "em")
        return CssLineHeight { Of::OwnSize, std::min(number, 10.0) };
    if (unit == "%")
        return CssLineHeight { Of::OwnSize, std::min(number / 100, 10.0) };
    // Any other unit is read by cssLength and kept as pixels; resolvedLineHeight later divides
    // them by 16.
    if (auto length = cssLength(value))
        return CssLineHeight { Of::Pixels, std::clamp(*length, 0.0, 1000.0) };
    return std::nullopt;
}

// A line height as an element passes it on: a number stays one; a share of its size or a
// length, the length it comes to on the element (in shares of the body's size).
InheritedTextLook::LineHeight resolvedLineHeight(const CssLineHeight& height, double fontScale)
{
    using Of = CssLineHeight::Of;
    // A number is kept as a factor so that each descendant applies it at its own size through
    // LineHeight::at. As an example, 1.5em on text at scale 2 becomes the fixed 3.0, and 24px
    // becomes 24 / 16 = 1.5.
    if (height.of == Of::Number)
        return { true, height.value };
    return { false, height.of == Of::OwnSize ? height.value * fontScale : height.value / 16 };
}

// Matches only the whole value, already in lower case; such values leave the property as it was.
bool isWideKeyword(std::string_view value)
{
    return value == "inherit" || value == "initial" || value == "unset" || value == "revert";
}

// The families of faces a book names that the system sets in one of its own: the generic
// ones, and the common faces of each.
std::optional<EPUBFontFamily> familyOfName(std::string_view name)
{
    // Names must arrive lowercased and stripped of quotes, since the lookup compares them exactly.
    static constexpr std::pair<std::string_view, EPUBFontFamily> names[] = {
        { "monospace", EPUBFontFamily::Monospace }, { "ui-monospace", EPUBFontFamily::Monospace },
        { "courier", EPUBFontFamily::Monospace }, { "courier new", EPUBFontFamily::Monospace },
        { "dejavu sans mono", EPUBFontFamily::Monospace }, { "menlo", EPUBFontFamily::Monospace },
        { "consolas", EPUBFontFamily::Monospace }, { "monaco", EPUBFontFamily::Monospace },
        { "lucida console", EPUBFontFamily::Monospace }, { "lucida sans typewriter", EPUBFontFamily::Monospace },
        { "liberation mono", EPUBFontFamily::Monospace }, { "noto mono", EPUBFontFamily::Monospace },
        { "noto sans mono", EPUBFontFamily::Monospace }, { "source code pro", EPUBFontFamily::Monospace },
        { "andale mono", EPUBFontFamily::Monospace }, { "ubuntu mono", EPUBFontFamily::Monospace },
        { "inconsolata", EPUBFontFamily::Monospace }, { "fira mono", EPUBFontFamily::Monospace },
        { "fira code", EPUBFontFamily::Monospace }, { "sf mono", EPUBFontFamily::Monospace },
        { "serif", EPUBFontFamily::Serif }, { "ui-serif", EPUBFontFamily::Serif },
        { "times", EPUBFontFamily::Serif }, { "times new roman", EPUBFontFamily::Serif },
        { "georgia", EPUBFontFamily::Serif }, { "dejavu serif", EPUBFontFamily::Serif },
        { "liberation serif", EPUBFontFamily::Serif }, { "noto serif", EPUBFontFamily::Serif },
        { "palatino", EPUBFontFamily::Serif }, { "palatino linotype", EPUBFontFamily::Serif },
        { "book antiqua", EPUBFontFamily::Serif }, { "cambria", EPUBFontFamily::Serif },
        { "garamond", EPUBFontFamily::Serif }, { "baskerville", EPUBFontFamily::Serif },
        { "sans-serif", EPUBFontFamily::Default }, { "ui-sans-serif", EPUBFontFamily::Default },
        { "system-ui", EPUBFontFamily::Default }, { "cursive", EPUBFontFamily::Default },
        { "fantasy", EPUBFontFamily::Default }, { "arial", EPUBFontFamily::Default },
        { "helvetica", EPUBFontFamily::Default }, { "verdana", EPUBFontFamily::Default },
        { "open sans", EPUBFontFamily::Default }, { "dejavu sans", EPUBFontFamily::Default },
    };
    for (const auto& [known, family] : names) {
        if (name == known)
            return family;
    }
    return std::nullopt;
}

} // namespace

lectoro::EPUBFontFamily fontFamilyOf(std::string_view list)
{
    size_t at = 0;
    // The `<=` lets the last segment, even an empty one, be read; after it `at` passes the size
    // and the loop ends. An empty list therefore gives Default. "'Courier New', serif" stops at
    // its first name, giving Monospace.
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string_view::npos)
            comma = list.size();
        std::string_view name = list.substr(at, comma - at);
        at = comma + 1;
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == '"' || name.front() == '\''))
            name.remove_prefix(1);
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.back())) || name.back() == '"' || name.back() == '\''))
            name.remove_suffix(1);
        if (auto family = familyOfName(name))
            return *family;
    }
    return EPUBFontFamily::Default;
}

bool setsCode(std::string_view local)
{
    return local == "pre" || local == "code" || local == "kbd" || local == "samp" || local == "tt";
}

// Returns true for every property it handles, even when the value cannot be read, so the caller
// knows the declaration was taken here.
bool readTextLookDeclaration(CssStyle& style, std::string_view property, std::string_view value)
{
    if (property == "text-decoration" || property == "text-decoration-line") {
        // The shorthand sets every longhand, those it leaves out to their first values; naming
        // no line it draws none.
        uint8_t lines = 0;
        bool named = false;
        std::optional<EPUBDecorationStyle> lineStyle;
        std::optional<uint32_t> color;
        std::optional<CssStyle::DecorationThickness> thickness;
        // The text-decoration-line longhand reads only line words; the shorthand also tries each
        // word as a style, then a thickness, then a colour, and the last word read of each kind
        // wins.
        forEachValueWord(value, [&](std::string_view word) {
            lines |= linesOf(word);
            named = named || word == "none" || linesOf(word);
            if (property != "text-decoration")
                return;
            if (auto read = decorationStyleOf(word))
                lineStyle = read;
            else if (auto readThickness = thicknessOf(word))
                thickness = readThickness;
            else if (auto readColor = cssColor(word))
                color = readColor;
        });
        // The loop has already run, but a wide keyword leaves every field untouched.
        if (isWideKeyword(value))
            return true;
        // The longhand with no line or "none" (say "blink") leaves the lines unset. The shorthand
        // always sets them, so "text-decoration: red" clears the lines.
        if (named || property == "text-decoration")
            style.textDecoration = lines;
        // The shorthand resets the longhands it omits: solid, currentcolor (an engaged but empty
        // colour) and the face's thickness.
        if (property == "text-decoration") {
            style.decorationStyle = lineStyle.value_or(EPUBDecorationStyle::Solid);
            style.decorationColor = color;
            style.decorationThickness = thickness.value_or(CssStyle::DecorationThickness {});
        }
        return true;
    }
    if (property == "text-decoration-style") {
        if (auto read = decorationStyleOf(value))
            style.decorationStyle = read;
        return true;
    }
    if (property == "text-decoration-color") {
        // currentcolor is stored as set-but-empty, so it still overrides an earlier colour in
        // mergeTextLook.
        if (value == "currentcolor")
            style.decorationColor = std::optional<uint32_t> {};
        else if (auto read = cssColor(value))
            style.decorationColor = read;
        return true;
    }
    if (property == "text-decoration-thickness") {
        if (auto read = thicknessOf(value))
            style.decorationThickness = read;
        return true;
    }
    if (property == "font-family") {
        if (!isWideKeyword(value))
            style.fontFamily = fontFamilyOf(value);
        return true;
    }
    if (property == "line-height") {
        if (auto read = lineHeightOf(value))
            style.lineHeight = read;
        return true;
    }
    // Any other property is left for the caller to read elsewhere.
    return false;
}

// A field counts as set when its outer optional is engaged, so an empty currentcolor colour
// replaces the colour in `into`.
void mergeTextLook(CssStyle& into, const CssStyle& over)
{
    if (over.textDecoration)
        into.textDecoration = over.textDecoration;
    if (over.decorationStyle)
        into.decorationStyle = over.decorationStyle;
    if (over.decorationColor)
        into.decorationColor = over.decorationColor;
    if (over.decorationThickness)
        into.decorationThickness = over.decorationThickness;
    if (over.fontFamily)
        into.fontFamily = over.fontFamily;
    if (over.lineHeight)
        into.lineHeight = over.lineHeight;
}

void inheritTextLook(InheritedTextLook& look, const CssStyle& css, std::string_view local, uint8_t ownLines,
    std::optional<uint32_t> textColor, double fontScale, std::vector<lectoro::EPUBDecorationLooks>& table)
{
    // The code element's monospace comes first so that a font-family in its CSS can still replace
    // it.
    if (setsCode(local))
        look.family = EPUBFontFamily::Monospace;
    look.family = css.fontFamily.value_or(look.family);
    if (css.lineHeight)
        look.lineHeight = resolvedLineHeight(*css.lineHeight, fontScale);
    // An element that draws no line of its own keeps its parent's looks and index unchanged.
    if (!ownLines)
        return;
    lectoro::EPUBDecorationLook own;
    own.style = css.decorationStyle.value_or(EPUBDecorationStyle::Solid);
    // currentcolor is the element's own: text inside it in another colour keeps the line's.
    own.color = css.decorationColor.value_or(std::nullopt);
    // With neither a colour of its own nor a text colour, the colour stays empty.
    if (!own.color)
        own.color = textColor;
    if (css.decorationThickness) {
        // An em or % thickness is a share of the element's size; a length is pixels, taken as
        // shares of a 16px body. So 2px gives 0.125, and at scale 1 the cap is 0.25.
        const double thickness = css.decorationThickness->value * (css.decorationThickness->ofFont ? fontScale : 1.0 / 16);
        // A line thicker than a quarter of its letters would hide them.
        own.thickness = std::clamp(thickness, 0.0, fontScale / 4);
    }
    lectoro::EPUBDecorationLooks looks = look.looks;
    // Bit n of ownLines chooses entry n of looks; the lines the element does not draw keep the
    // looks they had from around it.
    for (size_t kind = 0; kind < looks.size(); ++kind) {
        if (ownLines & (1u << kind))
            looks[kind] = own;
    }
    // Nothing changes when the looks are unchanged and already indexed, or when they are all
    // default. An unchanged set still at index 0 is looked up again.
    if (looks == look.looks && (look.index > 0 || looks == lectoro::EPUBDecorationLooks {}))
        return;
    look.looks = looks;
    if (looks == lectoro::EPUBDecorationLooks {}) {
        look.index = 0;
        return;
    }
    // The search keeps each set once in the table; the index is its 1-based position.
    auto found = std::find(table.begin(), table.end(), looks);
    if (found != table.end()) {
        look.index = static_cast<uint16_t>(found - table.begin() + 1);
    } else if (table.size() < maxDecorationLooks) {
        table.push_back(looks);
        look.index = static_cast<uint16_t>(table.size());
    } else {
        look.index = 0;
    }
}

uint8_t dropCapitalLines(const std::optional<InheritedTextLook::LineHeight>& paragraph, double paragraphScale,
    const std::optional<CssLineHeight>& letter, double letterScale)
{
    if (!paragraph && !letter)
        return 0;
    // The default LineHeight is the number 1.2, used where only one side is set.
    const InheritedTextLook::LineHeight normal;
    const double lines = paragraph.value_or(normal).at(paragraphScale);
    // With no line-height of its own, the letter uses the paragraph's value at its own size: a
    // number grows with the letter, while a length stays fixed.
    const double own = letter ? resolvedLineHeight(*letter, letterScale).at(letterScale) : paragraph.value_or(normal).at(letterScale);
    // Written as !(x > 0) so that zero, negative and NaN heights all give 0.
    if (!(lines > 0) || !(own > 0))
        return 0;
    // A browser shortens each line whose top is above the letter's foot.
    return static_cast<uint8_t>(std::clamp(std::ceil(own / lines - 0.01), 1.0, 10.0));
}

} // namespace companion
