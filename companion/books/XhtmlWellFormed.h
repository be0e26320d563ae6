#pragma once

// Whether a chapter's markup reads as XML the way the chapter reader reads it (XhtmlText.h):
// after HTML's void elements are closed (<br>, <img …>), which the reader mends quietly,
// its tags must nest and its attributes be quoted. One pass over the bytes, building nothing:
// the loader looks through every chapter with it before any is parsed, so that a book says
// at once which of its chapters will be read as HTML.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace companion {

struct XmlTagReading;

// The first fault, as "line N: what is wrong"; nothing for markup that reads as XML. The
// look stops at the start tag past `maxElements` (`pastElements` then set, and nothing
// answered): such a chapter is refused for its elements however it is written.
std::optional<std::string> xhtmlWellFormednessProblem(
    std::string_view markup, size_t maxElements = SIZE_MAX, bool* pastElements = nullptr);

// For markup the pass above finds at fault: the XML parser's own complaint, as the chapter
// reader makes it when it reads the chapter (its entities written out, its void elements
// closed), or nothing when the markup reads as XML after all. It builds the parser's tree:
// for the few chapters at fault, not for every chapter.
std::optional<std::string> xhtmlReadingProblem(std::string_view markup);

// The XML reader's answer for markup whose tags certainly do not pair (xmlTagMismatch), given
// without it: it would build a node for every element before it found them. Nothing when the
// tags may pair: the reader is asked then.
std::optional<pugi::xml_parse_result> tagsThatCannotPair(std::string_view markup);
std::optional<pugi::xml_parse_result> tagsThatCannotPair(const XmlTagReading&);

// "line N: description", N the line of `offset` in `text`.
std::string faultAtLine(std::string_view text, size_t offset, std::string_view description);

} // namespace companion
