#pragma once

// Repairs of a chapter that is not well-formed XML (HTML habits), for the XML reader.

#include <string>
#include <string_view>

namespace companion {

// HTML's named entities that XML does not know (&nbsp;, &mdash;…) written as their characters,
// and numeric references that name no character (&#0;, &#xD800;, &#x110000;) as U+FFFD.
std::string replaceHtmlEntities(std::string_view document);

// HTML void elements (<br>, <img …>) closed, and stray end tags of void elements dropped.
std::string closeVoidElements(std::string_view document);

} // namespace companion
