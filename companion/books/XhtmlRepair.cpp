// Repairs of a chapter that is not well-formed XML, for the XML reader to take it.

#include "companion/books/XhtmlRepair.h"

#include <cctype>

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
