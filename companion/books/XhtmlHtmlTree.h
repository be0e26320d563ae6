#pragma once

// A chapter that is no well-formed XML (an unclosed <p>, tags that cross, a bare "&",
// attributes without quotes, names in capitals, a stray end tag) read as a browser reads HTML,
// with libxml2's HTML parser, into the tree the rest of the chapter's reader takes: its
// headings, emphasis, pictures, lists and CSS come through as they would from well-formed
// markup. Nothing the markup names is fetched. The same bytes always give the same tree.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace companion {

// Reads `markup` (UTF-8) into `into`: elements with their names (in lower case, prefixes such
// as epub: kept, an SVG element's and attribute's own capitals given back: viewBox,
// linearGradient), attributes and text. False, `into` left empty, when libxml2 cannot be had
// or finds no element in it.
// Blocks directly under the body past `maxBlocks` stop the reading of a large document while
// it is read (in parts of `partBytes`, the tree looked at between them): false, `into` left
// empty, with `overBlocks` set and the blocks counted by then in `blocksRead`.
struct HtmlReadingLimit {
    size_t maxBlocks = SIZE_MAX;
    static constexpr size_t partBytes = 1 << 20;
    bool overBlocks = false;
    size_t blocksRead = 0;
};
bool readHtmlTree(std::string_view markup, pugi::xml_document& into, HtmlReadingLimit* limit = nullptr);

} // namespace companion
