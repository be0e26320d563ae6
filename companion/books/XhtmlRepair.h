#pragma once

// Repairs of a chapter that is not well-formed XML (HTML habits), for the XML reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

// HTML's named references that XML does not know (&eacute;, &nbsp;, &mdash;: XHTML 1.0's 253
// names) written as their characters, numbers 0x80 to 0x9F as windows-1252's characters
// (&#150; is an en dash), and numbers that name no character (&#0;, &#xD800;, &#x110000;)
// as U+FFFD, as a browser reads them. Anything else stays as written.
std::string replaceHtmlEntities(std::string_view document);

// Whether an element (its name as written) is one of HTML's void elements, which
// closeVoidElements() closes.
bool isVoidElement(std::string_view name);

// HTML void elements (<br>, <img …>) closed, and stray end tags of void elements dropped.
std::string closeVoidElements(std::string_view document);

// Where a document's tags certainly fail to pair as XML has them (an end tag naming another
// element than the one open, or none open: its offset; an element still open at the end:
// the document's size), found in one pass over its tags without building a tree. The XML
// reader finds the same only once it has built a node for every element before, which in a
// chapter of a million paragraphs never closed is most of opening it. Nullopt when the tags
// pair, or when a tag before is not one this pass reads as plain XML (the reader judges it).
std::optional<size_t> xmlTagMismatch(std::string_view document);

// The same pass, which also stops at the start tag past `maxStartTags` (`pastLimit`, and no
// mismatch answered): a chapter of more elements than it may hold is refused on that count
// within the work of its first elements, whichever reader would have read it.
// Asked to stop at the first tag starting at or past `stopAt`, it answers where that tag starts
// (`stoppedAt`) and the names of the elements open there, outermost first: the markup before it
// is a prefix of the document whose tags pair once those are closed.
struct XmlTagReading {
    std::optional<size_t> mismatch;
    size_t startTags = 0;
    bool pastLimit = false;
    std::optional<size_t> stoppedAt;
    std::vector<std::string_view> openAtStop;
};
XmlTagReading readXmlTags(std::string_view document, size_t maxStartTags = SIZE_MAX, size_t stopAt = SIZE_MAX);

// The tags of a stretch cut from a chapter (markup between binary bytes left out), read by the
// same pass: the elements it leaves open (outermost first) and the end tags it meets with none
// of its own open, which close elements opened before it (in the order met, so innermost
// first). `readable` false where a tag does not pair with its own or is not one the pass reads
// as plain XML; then the stretch's elements cannot be balanced.
struct XmlStretchTags {
    std::vector<std::string_view> open;
    std::vector<std::string_view> closedBefore;
    bool readable = true;
};
XmlStretchTags readXmlStretchTags(std::string_view stretch);

// A chapter's markup made safe for the HTML parser, in one pass over its bytes, before the
// parser starts: an element keeps its first `maxHtmlAttributes` attributes and the rest are
// left out (the parser compares each attribute with all those before it, so an element of
// tens of thousands would cost minutes), and reading stops at the start tag past
// `maxElements`, which refuses the chapter before the parser builds a tree of it.
inline constexpr size_t maxHtmlAttributes = 64;
struct BoundedHtml {
    std::string markup;
    // Start tags read (one past `maxElements` when reading stopped there), and attributes
    // left out.
    size_t elements = 0;
    size_t attributesLeftOut = 0;
    bool tooManyElements = false;
};
BoundedHtml boundHtmlMarkup(std::string_view markup, size_t maxElements);

// The start tags boundHtmlMarkup() would read, counted as far as one past `limit`: a chapter
// of more than its elements' budget is refused on that count, before any pass over the
// rest of it, whichever reader would have read it.
size_t htmlStartTags(std::string_view markup, size_t limit);

} // namespace companion
