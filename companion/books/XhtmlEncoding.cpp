// How a chapter's bytes become the UTF-8 text the reader parses: UTF-16 (told by its byte
// order mark) and the Latin-1 encodings an XML declaration names are decoded; anything else
// is read as UTF-8, a stray byte becoming U+FFFD where the text is taken (XhtmlText.cpp).

#include "companion/books/XhtmlText.h"

#include "companion/books/HtmlCharacters.h"
#include "companion/books/XhtmlRepair.h"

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

// The most control bytes (a NUL, or a run of them, among them) that text holds within two
// neighbouring blocks of 128 bytes: a stray one or two; the first bytes of any picture's or
// sound's data hold more.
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

namespace {

// The control bytes of `text` within two neighbouring blocks of 128 bytes: where they first
// stand more than maxControlsTogether together, and how many there are. Past a file's first
// bytes (which said it is markup) a run of NULs may count as one: a gap filled with zeros is
// no picture's bytes, and the markup after it is the chapter's own.
struct ControlBytes {
    size_t count = 0;
    // The first control byte of the first blocks that hold too many; npos where none do.
    size_t clusterStart = std::string_view::npos;
};

template <bool NulRunAsOne>
unsigned char countsAsControl(unsigned char byte, unsigned char before)
{
    const unsigned char control = (byte < 0x20) & (byte != '\t') & (byte != '\n') & (byte != '\r') & (byte != '\f');
    if constexpr (NulRunAsOne)
        return control & !((byte == 0) & (before == 0));
    else
        return control;
}

template <bool NulRunAsOne>
ControlBytes controlBytesOf(std::string_view text)
{
    // Counted without a branch a byte, in blocks small enough for a byte's count (a book's
    // every chapter is looked at as it opens), so that the loop runs over many bytes at once.
    // The load's look (NulRunAsOne false) reads each byte alone, which keeps that loop wide.
    ControlBytes found;
    unsigned previousBlockControls = 0;
    constexpr size_t block = 128;
    const auto byteAt = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    for (size_t start = 0; start < text.size(); start += block) {
        const size_t end = std::min(text.size(), start + block);
        unsigned char blockControls = 0;
        size_t at = start;
        if (at == 0)
            blockControls += countsAsControl<NulRunAsOne>(byteAt(at++), 1);
        // The byte before read again rather than carried, so the loop runs many bytes at once.
        for (; at < end; ++at)
            blockControls += countsAsControl<NulRunAsOne>(byteAt(at), byteAt(at - 1));
        if (previousBlockControls + blockControls > maxControlsTogether) {
            // Found again, by the byte, only once: where the earlier of the two blocks holds
            // one, the binary begins there.
            size_t from = previousBlockControls > 0 ? start - block : start;
            unsigned char before = from == 0 ? 1 : byteAt(from - 1);
            while (!countsAsControl<NulRunAsOne>(byteAt(from), before))
                before = byteAt(from++);
            found.clusterStart = from;
            found.count += blockControls;
            return found;
        }
        previousBlockControls = blockControls;
        found.count += blockControls;
    }
    return found;
}

bool opensWithMarkup(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && isMarkupSpace(static_cast<unsigned char>(text[first])))
        ++first;
    return first < text.size() && text[first] == '<';
}

// A NUL as U+FFFD: a NUL is no character of any text, and each reader of the markup (the XML
// reader, the HTML parser, the fixed page's engine) would end the document at it, losing the
// rest; a browser shows it so. A run longer than text was ever shown holding (a gap filled with
// zeros) is one U+FFFD: thousands would be pages of them and say no more than one does. Shorter
// runs keep one a byte, so the places kept in chapters shown with them before stay put.
std::string_view withoutNuls(
    std::string_view document, std::optional<std::string>& decoded, size_t* nuls, size_t* shown)
{
    size_t nul = document.find('\0');
    if (nul == std::string_view::npos)
        return document;
    std::string replaced;
    replaced.reserve(document.size() + 8);
    for (size_t from = 0;;) {
        replaced.append(document.substr(from, nul - from));
        if (nul == std::string_view::npos)
            break;
        from = document.find_first_not_of('\0', nul);
        const size_t run = (from == std::string_view::npos ? document.size() : from) - nul;
        const size_t replacements = run <= maxControlsTogether ? run : 1;
        for (size_t each = 0; each < replacements; ++each)
            replaced += "\xEF\xBF\xBD";
        if (nuls) {
            *nuls += run;
            *shown += replacements;
        }
        if (from == std::string_view::npos)
            break;
        nul = document.find('\0', from);
    }
    decoded = std::move(replaced);
    return *decoded;
}

// The document decoded to UTF-8, its byte order mark left out; NULs still in it.
std::string_view decodedDocument(std::string_view bytes, std::optional<std::string>& decoded)
{
    decoded = utf16DocumentAsUtf8(bytes);
    if (!decoded)
        decoded = declaredLatin1AsUtf8(bytes);
    std::string_view document = decoded ? std::string_view(*decoded) : bytes;
    if (startsWith(document, utf8ByteOrderMark))
        document.remove_prefix(utf8ByteOrderMark.size());
    return document;
}

} // namespace

bool isMarkupText(std::string_view bytes)
{
    auto decoded = utf16DocumentAsUtf8(bytes);
    std::string_view text = decoded ? std::string_view(*decoded) : bytes;
    if (startsWith(text, utf8ByteOrderMark))
        text.remove_prefix(utf8ByteOrderMark.size());
    // Text may hold a stray control character here and there (a stray NUL is read as U+FFFD,
    // xhtmlDocumentText); a binary file is full of them, and binary bytes in a text (a
    // picture's pasted into a chapter) hold several together.
    const ControlBytes controls = controlBytesOf<false>(text);
    if (controls.clusterStart != std::string_view::npos || controls.count * 100 > text.size())
        return false;
    return opensWithMarkup(text);
}

std::string_view xhtmlDocumentText(std::string_view bytes, std::optional<std::string>& decoded)
{
    const std::string_view document = decodedDocument(bytes, decoded);
    return withoutNuls(document, decoded, nullptr, nullptr);
}

ReadableChapter readableChapterText(std::string_view bytes, std::optional<std::string>& decoded)
{
    ReadableChapter readable;
    std::string_view document = decodedDocument(bytes, decoded);
    readable.textBytes = document.size();
    const ControlBytes controls = controlBytesOf<true>(document);
    if (controls.clusterStart != std::string_view::npos) {
        // Binary bytes from here on: the markup before them is shown, what follows is not
        // judged (a picture's bytes may hold anything that looks like a tag, and the text
        // after them may begin inside one). A tag the binary cuts short is left out whole,
        // and the elements still open are closed, so markup that was XML stays XML.
        size_t end = controls.clusterStart;
        if (size_t open = document.rfind('<', end == 0 ? 0 : end - 1);
            open != std::string_view::npos && end > 0 && document.find('>', open) >= end)
            end = open;
        readable.textEnds = end;
        std::string cut(document.substr(0, end));
        cut += "<x/>";
        const XmlTagReading tags = readXmlTags(cut, SIZE_MAX, end);
        std::string closed = cut.substr(0, end);
        if (tags.stoppedAt == end && !tags.mismatch) {
            for (auto element = tags.openAtStop.rbegin(); element != tags.openAtStop.rend(); ++element)
                closed.append("</").append(*element).append(">");
        }
        decoded = std::move(closed);
        document = *decoded;
    }
    readable.opensAsMarkup = opensWithMarkup(document)
        && (controls.clusterStart != std::string_view::npos || controls.count * 100 <= document.size());
    readable.document = withoutNuls(document, decoded, &readable.nuls, &readable.nulsShown);
    return readable;
}

} // namespace companion
