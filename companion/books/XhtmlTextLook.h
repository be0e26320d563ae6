#pragma once

// The look of a chapter's text past its weight, slant and size: how the lines drawn with it
// look (text-decoration's style, colour and thickness, its shorthand's words and its
// longhands) and the face family it is set in (font-family, and the elements that set code).
// Both are drawn only or measured only: the text keeps its letters.

#include "companion/books/XhtmlStyle.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace companion {

// Reads one declaration (property and value in lower case) when it is text-decoration, one of
// its longhands or font-family: true when it was.
bool readTextLookDeclaration(CssStyle&, std::string_view property, std::string_view value);

// The declarations of `over` replace those of `into` where it sets them.
void mergeTextLook(CssStyle& into, const CssStyle& over);

// The family a font-family list asks for: its first name the system has a face for (a
// generic family, or a face it takes for one: Courier is monospace), else the reader's own.
lectoro::EPUBFontFamily fontFamilyOf(std::string_view list);

// Whether an element sets its text in a monospace face unless its CSS names another family.
bool setsCode(std::string_view localName);

// What an element passes on of its text's look: the looks of the lines drawn with it (those
// of the lines it draws itself are its own, those round it are kept) and their index in the
// chapter's table, and its family.
struct InheritedTextLook {
    lectoro::EPUBDecorationLooks looks {};
    uint16_t index = 0;
    lectoro::EPUBFontFamily family = lectoro::EPUBFontFamily::Default;
    // The line height the book sets, as it is inherited: a number (of each element's own
    // size), or a length in shares of the body's size; absent where the book sets none.
    struct LineHeight {
        bool number = true;
        double value = 1.2;
        // As tall as it is on text at `fontScale` (a share of the body's size).
        double at(double fontScale) const { return number ? value * fontScale : value; }
    };
    std::optional<LineHeight> lineHeight;
};

// The lines of its paragraph a floated first letter (a drop capital) takes, as a browser
// counts them: the letter's line height (its own `letter` CSS, else what it inherits from
// the paragraph, `paragraph`) at its size over the paragraph's at the paragraph's, rounded up;
// 0 where the book sets no line height (it is then as high as a line of its size).
uint8_t dropCapitalLines(const std::optional<InheritedTextLook::LineHeight>& paragraph, double paragraphScale,
    const std::optional<CssLineHeight>& letter, double letterScale);

// The look an element gives its text: `ownLines` are the lines it draws itself
// (EPUBTextDecoration), in the style, colour and thickness its CSS gives them (its text's
// colour, `textColor`, where it names none; thickness against `fontScale`, its size). A new
// look is added to `table` (a chapter holds few); past `maxDecorationLooks` they are drawn
// solid in the text's colour.
void inheritTextLook(InheritedTextLook&, const CssStyle&, std::string_view localName, uint8_t ownLines,
    std::optional<uint32_t> textColor, double fontScale, std::vector<lectoro::EPUBDecorationLooks>& table);

inline constexpr size_t maxDecorationLooks = 4096;

} // namespace companion
