#include "companion/books/XhtmlElements.h"

namespace companion {

bool isBlockElement(std::string_view name)
{
    static constexpr std::string_view blocks[] = { "p", "div", "section", "article", "aside", "header", "footer", "nav",
        "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd", "blockquote", "pre", "table", "tr",
        "td", "th", "figure", "figcaption", "br", "hr" };
    return isOneOfNames(name, blocks);
}

int headingLevel(std::string_view name)
{
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return name[1] - '0';
    return 0;
}

bool isSkippedElement(std::string_view name)
{
    static constexpr std::string_view skipped[] = { "script", "style", "head", "title" };
    return isOneOfNames(name, skipped);
}

std::string_view lowercaseLocalName(const char* name, char (&buffer)[longestKnownName])
{
    std::string_view view(name);
    auto colon = view.find(':');
    if (colon != std::string_view::npos)
        view = view.substr(colon + 1);
    if (view.size() > longestKnownName)
        return {};
    // Lower-cased in ASCII, as markup names are: the locale's tolower is a call a letter, for
    // every element of a chapter.
    for (size_t index = 0; index < view.size(); ++index) {
        const char letter = view[index];
        buffer[index] = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    return { buffer, view.size() };
}

ElementKind classify(const char* name)
{
    char buffer[longestKnownName];
    std::string_view local = lowercaseLocalName(name, buffer);
    return { isBlockElement(local), isSkippedElement(local), headingLevel(local) };
}

} // namespace companion
