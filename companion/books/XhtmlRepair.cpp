// Repairs of a chapter that is not well-formed XML, for the XML reader to take it.

#include "companion/books/XhtmlRepair.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace companion {

namespace {

bool isVoidElement(std::string_view name)
{
    static constexpr const char* voids[] = { "br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr", "source" };
    for (const char* candidate : voids) {
        if (name == candidate)
            return true;
    }
    return false;
}

std::string tagName(std::string_view tag, size_t from)
{
    std::string name;
    for (size_t at = from; at < tag.size() && std::isalnum(static_cast<unsigned char>(tag[at])); ++at)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[at])));
    return name;
}

// The length of a numeric character reference at the start of `text` ("&#65;", "&#x41;") that
// names no character a text may hold (NUL, half a surrogate pair, past U+10FFFF, or a number
// too long to read); 0 for any other text.
size_t badNumericReference(std::string_view text)
{
    if (text.size() < 4 || text[0] != '&' || text[1] != '#')
        return 0;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    size_t at = hex ? 3 : 2;
    const size_t first = at;
    uint64_t value = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char digit = text[at];
        if (!hex && !std::isdigit(static_cast<unsigned char>(digit)))
            return 0;
        const uint64_t number = std::isdigit(static_cast<unsigned char>(digit))
            ? static_cast<uint64_t>(digit - '0')
            : static_cast<uint64_t>(std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10);
        value = std::min<uint64_t>(value * (hex ? 16 : 10) + number, 0x110000);
    }
    if (at == first || at >= text.size() || text[at] != ';')
        return 0;
    const bool names = value != 0 && (value < 0xD800 || value > 0xDFFF) && value <= 0x10FFFF;
    return names ? 0 : at + 1;
}

} // namespace

// HTML's named entities that XML does not know; XML would keep them as literal text.
std::string replaceHtmlEntities(std::string_view document)
{
    static constexpr std::pair<std::string_view, std::string_view> entities[] = { { "&nbsp;", "\xC2\xA0" },
        { "&mdash;", "\xE2\x80\x94" }, { "&ndash;", "\xE2\x80\x93" }, { "&hellip;", "\xE2\x80\xA6" },
        { "&copy;", "\xC2\xA9" }, { "&rsquo;", "\xE2\x80\x99" }, { "&lsquo;", "\xE2\x80\x98" },
        { "&ldquo;", "\xE2\x80\x9C" }, { "&rdquo;", "\xE2\x80\x9D" } };
    std::string result;
    result.reserve(document.size());
    size_t index = 0;
    while (index < document.size()) {
        size_t ampersand = document.find('&', index);
        if (ampersand == std::string_view::npos) {
            result.append(document.substr(index));
            break;
        }
        result.append(document.substr(index, ampersand - index));
        index = ampersand;
        bool replaced = false;
        for (auto [entity, utf8] : entities) {
            if (document.substr(index, entity.size()) == entity) {
                result += utf8;
                index += entity.size();
                replaced = true;
                break;
            }
        }
        // A number naming no character reads as U+FFFD, as in a browser; the XML reader would
        // end the text at a NUL, or write bytes no UTF-8 reader takes.
        if (size_t length = replaced ? 0 : badNumericReference(document.substr(index)); length > 0) {
            result += "\xEF\xBF\xBD";
            index += length;
            replaced = true;
        }
        if (!replaced)
            result += document[index++];
    }
    return result;
}

// HTML void elements written without a closing slash are the common reason a chapter fails
// to parse: close them, and drop stray end tags of void elements.
std::string closeVoidElements(std::string_view document)
{
    std::string repaired;
    repaired.reserve(document.size() + 64);
    size_t index = 0;
    while (index < document.size()) {
        auto open = document.find('<', index);
        repaired += document.substr(index, open == std::string_view::npos ? std::string_view::npos : open - index);
        if (open == std::string_view::npos)
            break;
        auto end = document.find('>', open);
        if (end == std::string_view::npos) {
            repaired += document.substr(open);
            break;
        }
        std::string_view tag = document.substr(open, end - open + 1);
        index = end + 1;
        if (tag.size() > 2 && tag[1] == '/') {
            if (!isVoidElement(tagName(tag, 2)))
                repaired += tag;
            continue;
        }
        if (isVoidElement(tagName(tag, 1)) && tag[tag.size() - 2] != '/') {
            repaired += tag.substr(0, tag.size() - 1);
            repaired += "/>";
            continue;
        }
        repaired += tag;
    }
    return repaired;
}

} // namespace companion
