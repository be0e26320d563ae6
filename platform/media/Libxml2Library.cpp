/*
 * Loads libxml2 on first use into a Libxml2Library table and keeps it, or the reason it failed,
 * for the life of the process.
 */
#include "platform/media/Libxml2Library.h"

#include "platform/base/SharedLibrary.h"

#include <optional>
#include <utility>
#include <vector>

namespace media {

const Libxml2Library* libxml2Library(std::string& error)
{
    // The lambda runs once. xmlInitParser is looked up with the rest but kept out of the table,
    // since it is called only here.
    static const auto loaded = [] {
        std::pair<std::optional<Libxml2Library>, std::string> result;
        Libxml2Library functions;
        decltype(&::xmlInitParser) initParser = nullptr;
        std::vector<base::LibrarySymbol> symbols { { "htmlReadMemory", &functions.htmlReadMemory },
            { "xmlDocGetRootElement", &functions.xmlDocGetRootElement }, { "xmlFreeDoc", &functions.xmlFreeDoc },
            { "xmlGetProp", &functions.xmlGetProp }, { "xmlFree", &functions.xmlFree },
            { "xmlInitParser", &initParser }, { "htmlCreatePushParserCtxt", &functions.htmlCreatePushParserCtxt },
            { "htmlCtxtUseOptions", &functions.htmlCtxtUseOptions }, { "htmlParseChunk", &functions.htmlParseChunk },
            { "htmlFreeParserCtxt", &functions.htmlFreeParserCtxt },
            { "htmlNewParserCtxt", &functions.htmlNewParserCtxt },
            { "htmlCtxtReadMemory", &functions.htmlCtxtReadMemory } };
        if (base::openSharedLibrary("libxml2.so.2", symbols, result.second)) {
            // The parser's global tables are built once, before two threads can read at once.
            initParser();
            // The table is published only when every symbol resolved and the parser was
            // initialised; otherwise first stays empty.
            result.first = functions;
        }
        return result;
    }();
    // Every call copies the stored reason into error, so a caller sees a load failure each time,
    // not only the first.
    error = loaded.second;
    return loaded.first ? &*loaded.first : nullptr;
}

} // namespace media
