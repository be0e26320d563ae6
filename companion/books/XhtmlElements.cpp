#include "companion/books/XhtmlElements.h"

namespace companion {

bool isBlockElement(std::string_view name)
{
    // By the first letter, then among the few names it starts: a chapter's every element is
    // looked up here, entering and leaving.
    static constexpr std::string_view a[] = { "article", "aside" };
    static constexpr std::string_view b[] = { "blockquote", "br" };
    static constexpr std::string_view d[] = { "div", "dl", "dt", "dd" };
    static constexpr std::string_view f[] = { "footer", "figure", "figcaption" };
    static constexpr std::string_view h[] = { "header", "h1", "h2", "h3", "h4", "h5", "h6", "hr" };
    static constexpr std::string_view p[] = { "p", "pre" };
    static constexpr std::string_view t[] = { "table", "tr", "td", "th" };
    if (name.empty())
        return false;
    switch (name[0]) {
    case 'a':
        return isOneOfNames(name, a);
    case 'b':
        return isOneOfNames(name, b);
    case 'd':
        return isOneOfNames(name, d);
    case 'f':
        return isOneOfNames(name, f);
    case 'h':
        return isOneOfNames(name, h);
    case 'l':
        return name == "li";
    case 'n':
        return name == "nav";
    case 'o':
        return name == "ol";
    case 'p':
        return isOneOfNames(name, p);
    case 's':
        return name == "section";
    case 't':
        return isOneOfNames(name, t);
    case 'u':
        return name == "ul";
    default:
        return false;
    }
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
    // None of them is shorter than four letters (p, em, td… are not looked through).
    return name.size() >= 4 && isOneOfNames(name, skipped);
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
