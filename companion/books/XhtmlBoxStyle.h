#pragma once

// The colour and box declarations of a chapter's CSS (XhtmlStyle.h reads the rest).

#include "companion/books/XhtmlStyle.h"

#include <optional>
#include <string_view>

namespace companion {

// A length in CSS pixels; nothing for what is no length. `percent` takes a percentage when
// given. Given `unit`, a length in ems (rem) is answered as its number of them and `unit` says
// which; without it an em is 16 pixels, the medium size's.
std::optional<double> cssLength(
    std::string_view value, std::optional<double>* percent = nullptr, CssUnit* unit = nullptr);

// The lengths of `css` written in ems of the element's own size (`fontScale`, a share of the
// medium size) or of the root element's (`rootScale`) brought into CSS pixels at the medium
// size, and text-indent into ems of the body text; each stays marked as following the text
// size (CssUnit::Font). Once for an element's style: lengths already resolved stay.
void resolveFontLengths(CssStyle& css, double fontScale, double rootScale);

// Reads one declaration (property and value in lower case) when it is a colour, a
// background, a border, padding or a margin: true when it was one of these.
bool readBoxDeclaration(CssStyle&, std::string_view property, std::string_view value);

// The colour and box declarations of `over` replace those of `into` where it sets them.
void mergeBoxStyle(CssStyle& into, const CssStyle& over);

// The box an element's CSS draws round its block (a border without a colour in the text's,
// `textColor`); all zero for none. Lengths that follow the text size are kept apart, in
// multiples of it (EPUBBlockBox::marginEms…).
lectoro::EPUBBlockBox blockBoxOf(const CssStyle&, std::optional<uint32_t> textColor);
// A block's own width and max-width, and its auto margins, which place it when it is narrower
// than its room (not a picture's, a list's or a table's: those size their own content).
void takeOwnWidth(lectoro::EPUBBlockBox&, const CssStyle&);
// Whether the box draws anything or takes any room.
bool drawsBlockBox(const lectoro::EPUBBlockBox&);

} // namespace companion
