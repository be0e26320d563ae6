#pragma once

// Repairs of a chapter that is not well-formed XML (HTML habits), for the XML reader.

#include <string>
#include <string_view>

namespace companion {

// HTML's named references that XML does not know (&eacute;, &nbsp;, &mdash;: XHTML 1.0's 253
// names) written as their characters, numbers 0x80 to 0x9F as windows-1252's characters
// (&#150; is an en dash), and numbers that name no character (&#0;, &#xD800;, &#x110000;)
// as U+FFFD, as a browser reads them. Anything else stays as written.
std::string replaceHtmlEntities(std::string_view document);

// HTML void elements (<br>, <img …>) closed, and stray end tags of void elements dropped.
std::string closeVoidElements(std::string_view document);

} // namespace companion
