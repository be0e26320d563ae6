#pragma once

// Where a block's ::first-letter ends in the text it opens with: the punctuation before the
// letter, the letter (or figure) with the marks on it, and the punctuation straight after, as
// a browser takes them (a quotation's opening mark and its first letter are styled together).

#include <cstddef>
#include <string_view>

namespace companion {

// The byte offset just past the first letter of valid UTF-8 `text`, counted from its start
// (spaces before it included); 0 where the text holds no letter or figure.
size_t firstLetterEnd(std::string_view text);

} // namespace companion
