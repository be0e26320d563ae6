#include "companion/books/XhtmlLinks.h"

#include "companion/books/BookPaths.h"
#include "companion/books/XhtmlTextBuilder.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace companion {

namespace {

// The href as a browser reads it: tabs and line breaks anywhere dropped ("java&#10;script:"
// is a script's scheme to it), spaces and controls round it trimmed.
std::string cleanedHref(std::string_view href)
{
    std::string cleaned;
    cleaned.reserve(href.size());
    for (char c : href) {
        if (c != '\t' && c != '\n' && c != '\r')
            cleaned += c;
    }
    auto kept = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto first = std::find_if(cleaned.begin(), cleaned.end(), kept);
    const auto last = std::find_if(cleaned.rbegin(), cleaned.rend(), kept).base();
    return first < last ? std::string(first, last) : std::string();
}

// The href's scheme in lower case ("http", "javascript"); empty when it names none.
std::string schemeOfLink(std::string_view href)
{
    const size_t colon = href.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string scheme;
    for (size_t index = 0; index < colon; ++index) {
        const auto c = static_cast<unsigned char>(href[index]);
        const bool letter = std::isalpha(c) != 0;
        if (!letter && (index == 0 || !(std::isdigit(c) != 0 || c == '+' || c == '-' || c == '.')))
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

} // namespace

std::optional<lectoro::EPUBLink> resolveChapterLink(
    std::string_view chapterPath, std::string_view packageDirectory, std::string_view written)
{
    const std::string href = cleanedHref(written);
    if (href.empty())
        return std::nullopt;
    const std::string scheme = schemeOfLink(href);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https" && scheme != "mailto")
            return std::nullopt;
        lectoro::EPUBLink link;
        link.target = href;
        link.external = true;
        return link;
    }
    HrefParts parts = splitHref(href);
    // A query names nothing in a book's file.
    parts.path.resize(std::min(parts.path.size(), parts.path.find('?')));
    std::string path;
    if (parts.path.empty())
        path = std::string(chapterPath);
    else if (auto resolved = resolveBookPath(directoryOf(chapterPath), parts.path))
        path = std::move(*resolved);
    else
        return std::nullopt;
    if (!packageDirectory.empty() && !path.starts_with(std::string(packageDirectory) + "/"))
        return std::nullopt;
    lectoro::EPUBLink link;
    link.target = relativeTo(packageDirectory, path);
    // An element's id as the chapter writes it, which the URL may escape.
    if (!parts.fragment.empty()) {
        link.target += '#';
        link.target += base::percentDecode(parts.fragment).value_or(std::string(parts.fragment));
    }
    return link;
}

void XhtmlTextBuilder::openLink(const pugi::xml_node& element)
{
    if (!m_resources || !m_resources->link)
        return;
    std::string_view href = element.attribute("href").value();
    if (href.empty())
        href = element.attribute("xlink:href").value();
    if (href.empty())
        return;
    auto link = m_resources->link(href);
    if (!link)
        return;
    link->start = nextOffset();
    makeRoomForOneMore(m_result.links);
    m_openLinks.push_back({ element, m_result.links.size() });
    m_result.links.push_back(std::move(*link));
}

void XhtmlTextBuilder::closeLink()
{
    lectoro::EPUBLink& link = m_result.links[m_openLinks.back().record];
    m_openLinks.pop_back();
    const std::string& text = m_result.text;
    // Its words, not the space or break before them.
    while (link.start < text.size() && (text[link.start] == ' ' || text[link.start] == '\n'))
        ++link.start;
    link.end = text.size();
}

} // namespace companion
