#include "companion/books/XhtmlElements.h"

#include <cctype>

namespace companion {

bool isBlockElement(std::string_view name)
{
    static constexpr const char* blocks[] = { "p", "div", "section", "article", "aside", "header", "footer", "nav",
        "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd", "blockquote", "pre", "table", "tr",
        "td", "th", "figure", "figcaption", "br", "hr" };
    for (const char* block : blocks) {
        if (name == block)
            return true;
    }
    return false;
}

int headingLevel(std::string_view name)
{
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return name[1] - '0';
    return 0;
}

bool isSkippedElement(std::string_view name)
{
    return name == "script" || name == "style" || name == "head" || name == "title";
}

std::string_view lowercaseLocalName(const char* name, char (&buffer)[longestKnownName])
{
    std::string_view view(name);
    auto colon = view.find(':');
    if (colon != std::string_view::npos)
        view = view.substr(colon + 1);
    if (view.size() > longestKnownName)
        return {};
    for (size_t index = 0; index < view.size(); ++index)
        buffer[index] = static_cast<char>(std::tolower(static_cast<unsigned char>(view[index])));
    return { buffer, view.size() };
}

ElementKind classify(const char* name)
{
    char buffer[longestKnownName];
    std::string_view local = lowercaseLocalName(name, buffer);
    return { isBlockElement(local), isSkippedElement(local), headingLevel(local) };
}

} // namespace companion
