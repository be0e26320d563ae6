#pragma once

// What an element of a chapter is to its text, from its name without a namespace prefix, in
// any case: a block (which starts a line), skipped (never text), a heading's level.

#include <cstddef>
#include <string_view>

namespace companion {

struct ElementKind {
    bool block = false;
    bool skipped = false;
    int headingLevel = 0;
};

// The longest name that is a block or skipped element ("blockquote", "figcaption").
inline constexpr size_t longestKnownName = 10;

// Whether `name` is one of `names`, letter for letter. For the sets of names looked up at
// every element of a chapter: lengths first, then the letters compared here, inline, where
// the library's comparison is a call for each name of the same length.
template <size_t Count>
constexpr bool isOneOfNames(std::string_view name, const std::string_view (&names)[Count])
{
    for (std::string_view known : names) {
        if (known.size() != name.size())
            continue;
        size_t index = 0;
        while (index < name.size() && known[index] == name[index])
            ++index;
        if (index == name.size())
            return true;
    }
    return false;
}

// Whether `name` is `known`, letter for letter, compared inline (as isOneOfNames): for the
// names an element is asked about as it is read.
constexpr bool isName(std::string_view name, std::string_view known)
{
    if (name.size() != known.size())
        return false;
    for (size_t index = 0; index < name.size(); ++index) {
        if (name[index] != known[index])
            return false;
    }
    return true;
}

bool isBlockElement(std::string_view name);
// 1 to 6 for h1 to h6, else 0.
int headingLevel(std::string_view name);
bool isSkippedElement(std::string_view name);
// Lower-cases the local name of `name` into `buffer`; empty when it is longer than any name
// known here, as such an element is neither a block nor skipped.
std::string_view lowercaseLocalName(const char* name, char (&buffer)[longestKnownName]);
ElementKind classify(const char* name);

} // namespace companion
