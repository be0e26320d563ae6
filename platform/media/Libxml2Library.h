#pragma once

// libxml2, loaded when the first page or chapter needs its HTML parser.
//
// Linked, it would bring ICU and its data and the compression libraries into every process's
// start; a process that never reads a web page nor a chapter that is no well-formed XML never
// maps it. The headers give the types, so the table always matches the library loaded.

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace media {

struct Libxml2Library {
    decltype(&::htmlReadMemory) htmlReadMemory = nullptr;
    // Reading in parts, for a caller that looks at the tree between them.
    decltype(&::htmlCreatePushParserCtxt) htmlCreatePushParserCtxt = nullptr;
    decltype(&::htmlCtxtUseOptions) htmlCtxtUseOptions = nullptr;
    decltype(&::htmlParseChunk) htmlParseChunk = nullptr;
    decltype(&::htmlFreeParserCtxt) htmlFreeParserCtxt = nullptr;
    // Reading whole into a context the caller made, for one that takes the parser's events
    // itself rather than its tree.
    decltype(&::htmlNewParserCtxt) htmlNewParserCtxt = nullptr;
    decltype(&::htmlCtxtReadMemory) htmlCtxtReadMemory = nullptr;
    decltype(&::xmlDocGetRootElement) xmlDocGetRootElement = nullptr;
    decltype(&::xmlFreeDoc) xmlFreeDoc = nullptr;
    decltype(&::xmlGetProp) xmlGetProp = nullptr;
    // The library's deallocator is a variable of its own: its address is looked up.
    decltype(&::xmlFree) xmlFree = nullptr;
};

// The parser's options every caller reads with: a broken document is read as far as it goes,
// quietly, and nothing it names is fetched.
inline constexpr int htmlReadingOptions
    = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// Loaded (and its parser set up for use from any thread) by the first caller on any thread,
// and kept for the life of the process; null when it cannot be, the reason in `error`.
const Libxml2Library* libxml2Library(std::string& error);

} // namespace media
