#pragma once

// The characters a chapter written for browsers names in ways an XML reader does not know:
// HTML's named character references, and the windows-1252 characters browsers read for the
// bytes and numbers 0x80 to 0x9F.

#include <optional>
#include <string_view>

namespace companion {

// The character an HTML named reference names ("eacute" is U+00E9), for the 253 names of
// XHTML 1.0's Latin-1, symbol and special sets; nothing for any other name. Names are
// case-sensitive, as in HTML ("Eacute" is U+00C9).
std::optional<char32_t> namedCharacter(std::string_view name);

// The character windows-1252 gives `code` (0x80 to 0x9F: 0x96 is U+2013); `code` itself for
// anything else, and for the five numbers windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D).
char32_t windows1252Character(char32_t code);

} // namespace companion
