// Repairs of a chapter that is not well-formed XML, for the XML reader to take it.

#include "companion/books/XhtmlRepair.h"

#include "platform/base/FreshMemory.h"

#include "companion/books/HtmlCharacters.h"
#include "companion/books/XhtmlElements.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace companion {

bool isVoidElement(std::string_view name)
{
    static constexpr std::string_view voids[] = { "br", "hr", "img", "meta", "link", "input", "col", "area", "base",
        "wbr", "source" };
    return isOneOfNames(name, voids);
}

namespace {

std::string tagName(std::string_view tag, size_t from)
{
    std::string name;
    for (size_t at = from; at < tag.size() && std::isalnum(static_cast<unsigned char>(tag[at])); ++at)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[at])));
    return name;
}

// A numeric character reference at the start of `text` ("&#65;", "&#x41;"): its length and
// the number it holds (0x110000 for any number past Unicode); nothing for any other text.
struct NumericReference {
    size_t length = 0;
    uint64_t value = 0;
};
std::optional<NumericReference> numericReference(std::string_view text)
{
    if (text.size() < 4 || text[1] != '#')
        return std::nullopt;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    size_t at = hex ? 3 : 2;
    const size_t first = at;
    uint64_t value = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char digit = text[at];
        if (!hex && !std::isdigit(static_cast<unsigned char>(digit)))
            return std::nullopt;
        const uint64_t number = std::isdigit(static_cast<unsigned char>(digit))
            ? static_cast<uint64_t>(digit - '0')
            : static_cast<uint64_t>(std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10);
        value = std::min<uint64_t>(value * (hex ? 16 : 10) + number, 0x110000);
    }
    if (at == first || at >= text.size() || text[at] != ';')
        return std::nullopt;
    return NumericReference { at + 1, value };
}

// The character a reference at the start of `text` stands for where a browser reads it
// otherwise than the XML reader would, and the reference's length; nothing where the XML
// reader's reading stands (XML's own five names, most numbers) or the text is no reference.
std::optional<std::pair<char32_t, size_t>> browserReading(std::string_view text)
{
    if (auto number = numericReference(text)) {
        // A number naming no character is U+FFFD: the XML reader would end the text at a
        // NUL, or write bytes no UTF-8 reader takes.
        if (number->value == 0 || (number->value >= 0xD800 && number->value <= 0xDFFF) || number->value > 0x10FFFF)
            return std::pair { base::replacementCharacter, number->length };
        // 0x80 to 0x9F are read as windows-1252 ("&#150;" is an en dash), as pages written
        // in that encoding meant them.
        const auto code = static_cast<char32_t>(number->value);
        if (char32_t shown = windows1252Character(code); shown != code)
            return std::pair { shown, number->length };
        return std::nullopt;
    }
    // The longest name is eight letters ("thetasym").
    const size_t semicolon = text.substr(0, 10).find(';');
    if (semicolon == std::string_view::npos || semicolon < 2)
        return std::nullopt;
    const std::string_view name = text.substr(1, semicolon - 1);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
        return std::nullopt;
    if (auto character = namedCharacter(name))
        return std::pair { *character, semicolon + 1 };
    return std::nullopt;
}

} // namespace

// HTML's named references that XML does not know, and numbers a browser reads otherwise: as
// the characters a browser shows. XML would keep a name it does not know as its letters.
std::string replaceHtmlEntities(std::string_view document)
{
    std::string result;
    result.reserve(document.size());
    base::adviseHugePages(result.data(), result.capacity());
    size_t index = 0;
    while (index < document.size()) {
        size_t ampersand = document.find('&', index);
        if (ampersand == std::string_view::npos) {
            result.append(document.substr(index));
            break;
        }
        result.append(document.substr(index, ampersand - index));
        index = ampersand;
        if (auto reading = browserReading(document.substr(index))) {
            base::appendUtf8(result, reading->first);
            index += reading->second;
        } else {
            result += document[index++];
        }
    }
    return result;
}

std::optional<size_t> xmlTagMismatch(std::string_view document)
{
    return readXmlTags(document).mismatch;
}

namespace {

// The one pass over a document's tags. Given `stretch`, the document is a stretch cut from a
// chapter: an end tag with none of its own elements open closes one opened before it, and where
// the pass cannot follow a tag the stretch is not `readable`.
XmlTagReading readTags(std::string_view document, size_t maxStartTags, size_t stopAt, XmlStretchTags* stretch)
{
    XmlTagReading read;
    // A tag this pass does not read as plain XML: the reader judges the rest.
    auto notRead = [&] {
        if (stretch)
            stretch->readable = false;
        return read;
    };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // A name runs to a space, '/', '>' or '='; empty where none starts at `from`.
    auto nameEnd = [&](size_t from) {
        size_t end = from;
        while (end < document.size() && !isSpace(document[end]) && document[end] != '/' && document[end] != '>'
            && document[end] != '=' && document[end] != '<')
            ++end;
        return end;
    };
    auto skipSpaces = [&](size_t at) {
        while (at < document.size() && isSpace(document[at]))
            ++at;
        return at;
    };
    if (document.size() > UINT32_MAX)
        return notRead();
    // Where each open element's name starts, outermost first: four bytes a level, as a
    // chapter of a million elements never closed opens a million. Room for as many as there
    // are tags is reserved once: never copied as it grows, the room no element takes never
    // touched.
    std::vector<uint32_t> open;
    // Counted by looking for each '<' in turn, not byte by byte: most of a chapter is text.
    size_t tags = 0;
    for (size_t at = document.find('<'); at != std::string_view::npos; at = document.find('<', at + 1))
        ++tags;
    open.reserve(tags);
    auto openName = [&] { return document.substr(open.back(), nameEnd(open.back()) - open.back()); };
    for (size_t at = document.find('<'); at != std::string_view::npos; at = document.find('<', at)) {
        if (at >= stopAt) {
            read.stoppedAt = at;
            read.openAtStop.reserve(open.size());
            for (uint32_t start : open)
                read.openAtStop.push_back(document.substr(start, nameEnd(start) - start));
            return read;
        }
        const std::string_view rest = document.substr(at);
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            // Comments, character data and instructions hold no tags; a doctype holds its
            // internal subset in brackets.
            const std::pair<std::string_view, std::string_view> passed[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } };
            size_t end = std::string_view::npos;
            bool declaration = true;
            for (const auto& [opening, closing] : passed) {
                if (rest.starts_with(opening)) {
                    declaration = false;
                    const size_t found = document.find(closing, at + opening.size());
                    end = found == std::string_view::npos ? found : found + closing.size();
                    break;
                }
            }
            if (declaration) {
                int brackets = 0;
                for (end = at + 2; end < document.size() && (document[end] != '>' || brackets > 0); ++end)
                    brackets += document[end] == '[' ? 1 : document[end] == ']' ? -1 : 0;
                end = end < document.size() ? end + 1 : std::string_view::npos;
            }
            if (end == std::string_view::npos)
                return notRead();
            at = end;
            continue;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        const size_t end = nameEnd(nameStart);
        // A name starts with a letter, '_', ':' or a character past ASCII, as XML's do.
        const unsigned char first = nameStart < document.size() ? static_cast<unsigned char>(document[nameStart]) : 0;
        if (end == nameStart || !(std::isalpha(first) || first == '_' || first == ':' || first >= 0x80))
            return notRead();
        const std::string_view name = document.substr(nameStart, end - nameStart);
        size_t next = skipSpaces(end);
        if (closing) {
            if (next >= document.size() || document[next] != '>')
                return notRead();
            if (stretch && open.empty()) {
                stretch->closedBefore.push_back(name);
                at = next + 1;
                continue;
            }
            if (open.empty() || openName() != name) {
                if (stretch)
                    return notRead();
                read.mismatch = at;
                return read;
            }
            open.pop_back();
            at = next + 1;
            continue;
        }
        if (++read.startTags > maxStartTags) {
            read.pastLimit = true;
            return read;
        }
        // Attributes, each a name, '=' and a quoted value, to the tag's end.
        while (true) {
            if (next >= document.size())
                return notRead();
            if (document[next] == '>') {
                open.push_back(static_cast<uint32_t>(nameStart));
                break;
            }
            if (document[next] == '/') {
                if (next + 1 >= document.size() || document[next + 1] != '>')
                    return notRead();
                ++next;
                break;
            }
            const size_t attributeEnd = nameEnd(next);
            const size_t equals = skipSpaces(attributeEnd);
            if (attributeEnd == next || equals >= document.size() || document[equals] != '=')
                return notRead();
            const size_t quote = skipSpaces(equals + 1);
            if (quote >= document.size() || (document[quote] != '"' && document[quote] != '\''))
                return notRead();
            const size_t valueEnd = document.find(document[quote], quote + 1);
            if (valueEnd == std::string_view::npos)
                return notRead();
            next = valueEnd + 1;
            if (next < document.size() && !isSpace(document[next]) && document[next] != '>' && document[next] != '/')
                return notRead();
            next = skipSpaces(next);
        }
        at = next + 1;
    }
    if (stretch) {
        stretch->open.reserve(open.size());
        for (uint32_t start : open)
            stretch->open.push_back(document.substr(start, nameEnd(start) - start));
        return read;
    }
    if (!open.empty())
        read.mismatch = document.size();
    return read;
}

} // namespace

XmlTagReading readXmlTags(std::string_view document, size_t maxStartTags, size_t stopAt)
{
    return readTags(document, maxStartTags, stopAt, nullptr);
}

XmlStretchTags readXmlStretchTags(std::string_view stretch)
{
    XmlStretchTags tags;
    readTags(stretch, SIZE_MAX, SIZE_MAX, &tags);
    return tags;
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

namespace {

bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where the text of a raw-text element (script, style, and the like, whose '<' starts no tag)
// ends: at its end tag, any case, or at the end of the markup.
size_t rawTextEnd(std::string_view markup, size_t from, std::string_view name)
{
    for (size_t at = markup.find("</", from); at != std::string_view::npos; at = markup.find("</", at + 2)) {
        std::string_view after = markup.substr(at + 2);
        if (after.size() >= name.size()
            && std::equal(name.begin(), name.end(), after.begin(),
                [](char wanted, char read) { return wanted == std::tolower(static_cast<unsigned char>(read)); }))
            return at;
    }
    return markup.size();
}

// The one reading of an HTML chapter's tags, writing the bounded markup or only counting.
template <bool Writes>
BoundedHtml readHtmlTags(std::string_view markup, size_t maxElements)
{
    BoundedHtml bounded;
    std::string& out = bounded.markup;
    auto put = [&out](auto&& piece) {
        if constexpr (Writes)
            out += piece;
        else
            (void)out;
    };
    if constexpr (Writes)
        out.reserve(markup.size());
    size_t at = 0;
    while (at < markup.size()) {
        const size_t open = markup.find('<', at);
        put(markup.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos)
            break;
        at = open;
        // Comments, declarations and instructions are passed whole; a '<' starting no tag is text.
        if (markup.compare(at, 4, "<!--") == 0 || (at + 1 < markup.size() && (markup[at + 1] == '!' || markup[at + 1] == '?'))) {
            const bool comment = markup.compare(at, 4, "<!--") == 0;
            const size_t end = comment ? markup.find("-->", at + 4) : markup.find('>', at);
            const size_t next = end == std::string_view::npos ? markup.size() : end + (comment ? 3 : 1);
            put(markup.substr(at, next - at));
            at = next;
            continue;
        }
        if (at + 1 >= markup.size() || !isAsciiLetter(markup[at + 1])) {
            put('<');
            ++at;
            continue;
        }
        if (++bounded.elements > maxElements) {
            bounded.tooManyElements = true;
            return bounded;
        }
        // The start tag: its name, then its attributes, each name, '=' and a value quoted or not.
        size_t nameEnd = at + 1;
        while (nameEnd < markup.size() && !isHtmlSpace(markup[nameEnd]) && markup[nameEnd] != '>' && markup[nameEnd] != '/')
            ++nameEnd;
        std::string name = tagName(markup, at + 1);
        put(markup.substr(at, nameEnd - at));
        at = nameEnd;
        size_t attributes = 0;
        while (at < markup.size() && markup[at] != '>') {
            const size_t from = at;
            while (at < markup.size() && (isHtmlSpace(markup[at]) || markup[at] == '/'))
                ++at;
            if (at >= markup.size() || markup[at] == '>') {
                put(markup.substr(from, at - from));
                break;
            }
            // An attribute's name runs to a space, '=', '>' or '/' (its first character may be '=').
            size_t end = at + 1;
            while (end < markup.size() && !isHtmlSpace(markup[end]) && markup[end] != '=' && markup[end] != '>' && markup[end] != '/')
                ++end;
            size_t afterName = end;
            while (afterName < markup.size() && isHtmlSpace(markup[afterName]))
                ++afterName;
            if (afterName < markup.size() && markup[afterName] == '=') {
                end = afterName + 1;
                while (end < markup.size() && isHtmlSpace(markup[end]))
                    ++end;
                if (end < markup.size() && (markup[end] == '"' || markup[end] == '\'')) {
                    const size_t close = markup.find(markup[end], end + 1);
                    end = close == std::string_view::npos ? markup.size() : close + 1;
                } else {
                    while (end < markup.size() && !isHtmlSpace(markup[end]) && markup[end] != '>')
                        ++end;
                }
            }
            if (++attributes <= maxHtmlAttributes)
                put(markup.substr(from, end - from));
            else
                ++bounded.attributesLeftOut;
            at = end;
        }
        if (at < markup.size()) {
            put('>');
            ++at;
        }
        // What a raw-text element holds is no markup: its '<' open no element.
        static constexpr std::string_view rawText[] = { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes" };
        if (std::find(std::begin(rawText), std::end(rawText), name) != std::end(rawText) && markup[at - 1] == '>'
            && markup[at - 2] != '/') {
            const size_t end = rawTextEnd(markup, at, name);
            put(markup.substr(at, end - at));
            at = end;
        }
    }
    return bounded;
}

} // namespace

BoundedHtml boundHtmlMarkup(std::string_view markup, size_t maxElements)
{
    return readHtmlTags<true>(markup, maxElements);
}

size_t htmlStartTags(std::string_view markup, size_t limit)
{
    return readHtmlTags<false>(markup, limit).elements;
}

} // namespace companion
