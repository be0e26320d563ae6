// A hostile chapter's parts, and the words the shapes fill it with (HostileChapters.h).
// Header-only and standard C++ alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostilechapters {

// A chapter's document in parts: what goes into its <head> (a style sheet) and its <body>.
// `wellFormed` is false for the tag soup shapes, whose body no XML reader accepts as it is.
struct Chapter {
    std::string head;
    std::string body;
    bool wellFormed = true;

    std::string document() const
    {
        std::string out;
        out.reserve(head.size() + body.size() + 256);
        out += R"(<?xml version="1.0" encoding="UTF-8"?>)"
               R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title>)";
        out += head;
        out += "</head><body>";
        out += body;
        out += "</body></html>";
        return out;
    }
};

enum class Script { Latin, Arabic, Devanagari };

namespace detail {

// A fixed sequence of words, the same on every run.
inline std::string_view wordAt(uint32_t& seed)
{
    static constexpr std::string_view words[] = { "the", "reader", "turned", "a", "page", "of", "long", "evening",
        "light", "and", "found", "nothing", "but", "rain", "over", "quiet", "harbour", "where", "ships", "waited" };
    seed = seed * 1103515245u + 12345u;
    return words[(seed >> 16) % std::size(words)];
}

inline void appendSentence(std::string& out, uint32_t& seed, size_t words)
{
    for (size_t word = 0; word < words; ++word) {
        out += wordAt(seed);
        out += word + 1 == words ? ". " : " ";
    }
}

} // namespace detail

} // namespace hostilechapters
