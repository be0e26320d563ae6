#pragma once

// The colour and box declarations of a chapter's CSS (XhtmlStyle.h reads the rest).

#include "companion/books/XhtmlStyle.h"

#include <optional>
#include <string_view>

namespace companion {

// A length in CSS pixels (an em is 16); nothing for what is no length. `percent` takes a
// percentage when given.
std::optional<double> cssLength(std::string_view value, std::optional<double>* percent = nullptr);

// Reads one declaration (property and value in lower case) when it is a colour, a
// background, a border, padding or a margin: true when it was one of these.
bool readBoxDeclaration(CssStyle&, std::string_view property, std::string_view value);

// The colour and box declarations of `over` replace those of `into` where it sets them.
void mergeBoxStyle(CssStyle& into, const CssStyle& over);

// The box an element's CSS draws round its block (a border without a colour in the text's,
// `textColor`); all zero for none.
lectoro::EPUBBlockBox blockBoxOf(const CssStyle&, std::optional<uint32_t> textColor);
// A block's own width and max-width, and its auto margins, which place it when it is narrower
// than its room (not a picture's, a list's or a table's: those size their own content).
void takeOwnWidth(lectoro::EPUBBlockBox&, const CssStyle&);
// Whether the box draws anything or takes any room.
bool drawsBlockBox(const lectoro::EPUBBlockBox&);

} // namespace companion
