#pragma once

// End tags of a chapter read as HTML that name no element the parser can have open, left out
// before the parser meets them.
//
// libxml2's HTML parser looks for an end tag's name through its whole stack of open elements,
// and finds nothing for one naming no open element: a chapter that opens elements without
// closing them and scatters such end tags among them (`<b>w </x>` over and over) costs it the
// square of its length, seconds for a few hundred kilobytes. Left out, they change nothing of
// the tree it builds: the same elements, attributes and text, node for node.
//
// Only what is certain is left out. An end tag is kept when its name was written in any start
// tag before it (read or not, wherever it stood), or names an element the parser opens on its
// own or treats apart (html, head, body, p, br), or when leaving it out would join blanks
// before it to text after it (which decides whether the parser opens a paragraph at the top).
// From the first markup whose extent the parser may read otherwise than this pass (a comment,
// declaration or instruction of an unusual form, a start tag whose quote is never closed, a
// name past the parser's hundred characters), the rest is left as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace companion {

struct StrayEndTags {
    std::string markup;
    size_t dropped = 0;
};
StrayEndTags dropStrayEndTags(std::string_view markup);

} // namespace companion
