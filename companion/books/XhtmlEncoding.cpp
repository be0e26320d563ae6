// How a chapter's bytes become the UTF-8 text the reader parses: UTF-16 (told by its byte
// order mark) and the Latin-1 encodings an XML declaration names are decoded; anything else
// is read as UTF-8, a stray byte becoming U+FFFD where the text is taken (XhtmlText.cpp).

#include "companion/books/XhtmlText.h"

#include "companion/books/HtmlCharacters.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace companion {

namespace {

bool isMarkupSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A document written in UTF-16 (it says so with its byte order mark) in UTF-8, without the
// mark; nothing for any other document.
std::optional<std::string> utf16DocumentAsUtf8(std::string_view bytes)
{
    const bool little = startsWith(bytes, "\xFF\xFE");
    if (!little && !startsWith(bytes, "\xFE\xFF"))
        return std::nullopt;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        auto first = static_cast<unsigned char>(bytes[at]),
             second = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
    }
    return base::utf16ToUtf8(units);
}

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// The most control bytes (NULs among them) that text holds within two neighbouring blocks of
// 128 bytes: a stray one or two; the first bytes of any picture's or sound's data hold more.
constexpr unsigned maxControlsTogether = 2;

// Where the encoding an XML declaration names lies in the document; empty without one.
std::string_view declaredEncoding(std::string_view bytes)
{
    if (!startsWith(bytes, "<?xml"))
        return {};
    size_t close = bytes.substr(0, 256).find("?>");
    if (close == std::string_view::npos)
        return {};
    std::string_view declaration = bytes.substr(0, close);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    while (at < declaration.size() && (isMarkupSpace(static_cast<unsigned char>(declaration[at])) || declaration[at] == '='))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return {};
    return declaration.substr(at + 1, end - at - 1);
}

} // namespace

std::optional<std::string> declaredLatin1AsUtf8(std::string_view bytes)
{
    std::string_view encoding = declaredEncoding(bytes);
    std::string label;
    for (char c : encoding)
        label += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (label != "iso-8859-1" && label != "latin1" && label != "windows-1252" && label != "cp1252")
        return std::nullopt;
    // The declaration says UTF-8 once the bytes are, so the text is never decoded twice.
    const size_t labelStart = static_cast<size_t>(encoding.data() - bytes.data());
    std::string decoded;
    decoded.reserve(bytes.size() + bytes.size() / 8);
    decoded.append(bytes.substr(0, labelStart));
    decoded += "UTF-8";
    for (char c : bytes.substr(labelStart + encoding.size())) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            decoded += c;
        else
            // Books labelled ISO-8859-1 are read as windows-1252 too, as browsers read them:
            // their makers wrote curly quotes and dashes at 0x80 to 0x9F, not control characters.
            base::appendUtf8(decoded, windows1252Character(byte));
    }
    return decoded;
}

bool isMarkupText(std::string_view bytes)
{
    auto decoded = utf16DocumentAsUtf8(bytes);
    std::string_view text = decoded ? std::string_view(*decoded) : bytes;
    if (startsWith(text, utf8ByteOrderMark))
        text.remove_prefix(utf8ByteOrderMark.size());
    // Counted without a branch a byte, in blocks small enough for a byte's count (a book's
    // every chapter is looked at as it opens), so that the loop runs over many bytes at once.
    // A NUL counts as any other control byte: a stray one in a chapter is read as U+FFFD
    // (xhtmlDocumentText); binary bytes hold them close together.
    size_t controls = 0;
    unsigned previousBlockControls = 0;
    bool clustered = false;
    constexpr size_t block = 128;
    for (size_t start = 0; start < text.size(); start += block) {
        const size_t end = std::min(text.size(), start + block);
        unsigned char blockControls = 0;
        for (size_t at = start; at < end; ++at) {
            auto byte = static_cast<unsigned char>(text[at]);
            blockControls += (byte < 0x20) & (byte != '\t') & (byte != '\n') & (byte != '\r') & (byte != '\f');
        }
        clustered |= previousBlockControls + blockControls > maxControlsTogether;
        previousBlockControls = blockControls;
        controls += blockControls;
    }
    // Text may hold a stray control character here and there; a binary file is full of them,
    // and binary bytes in a text (a picture's pasted into a chapter) hold several together.
    if (clustered || controls * 100 > text.size())
        return false;
    size_t first = 0;
    while (first < text.size() && isMarkupSpace(static_cast<unsigned char>(text[first])))
        ++first;
    return first < text.size() && text[first] == '<';
}

std::string_view xhtmlDocumentText(std::string_view bytes, std::optional<std::string>& decoded)
{
    decoded = utf16DocumentAsUtf8(bytes);
    if (!decoded)
        decoded = declaredLatin1AsUtf8(bytes);
    std::string_view document = decoded ? std::string_view(*decoded) : bytes;
    if (startsWith(document, utf8ByteOrderMark))
        document.remove_prefix(utf8ByteOrderMark.size());
    // A NUL is no character of any text, and each reader of the markup (the XML reader, the
    // HTML parser, the fixed page's engine) would end the document at it, losing the rest:
    // it reads as U+FFFD, as a browser shows it.
    if (document.find('\0') == std::string_view::npos)
        return document;
    std::string replaced;
    replaced.reserve(document.size() + 8);
    for (size_t from = 0;;) {
        const size_t nul = document.find('\0', from);
        replaced.append(document.substr(from, nul - from));
        if (nul == std::string_view::npos)
            break;
        replaced += "\xEF\xBF\xBD";
        from = nul + 1;
    }
    decoded = std::move(replaced);
    return *decoded;
}

} // namespace companion
