/*
 * Cuts an element name after its first colon; a name without one comes back whole.
 */
#include "companion/books/XmlTree.h"

namespace companion {

std::string_view xmlLocalName(const char* name)
{
    std::string_view view(name);
    auto colon = view.find(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

} // namespace companion
