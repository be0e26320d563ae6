// How a chapter's bytes become the UTF-8 text the reader parses: UTF-16 (told by its byte
// order mark) and the Latin-1 encodings an XML declaration names are decoded; anything else
// is read as UTF-8, a stray byte becoming U+FFFD where the text is taken (XhtmlText.cpp).

#include "companion/books/XhtmlText.h"

#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/HtmlCharacters.h"
#include "companion/books/XhtmlRepair.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first control byte of the cluster found in the block at `start` with the block before
// it (which held `previousBlockControls`): found again, by the byte, only once; where the
// earlier of the two blocks holds one, the binary begins there.
template <bool NulRunAsOne>
size_t firstControlOfCluster(std::string_view text, size_t start, unsigned previousBlockControls)
{
    constexpr size_t block = 128;
    size_t from = previousBlockControls > 0 ? start - block : start;
    auto before = from == 0 ? static_cast<unsigned char>(1) : static_cast<unsigned char>(text[from - 1]);
    while (!countsAsControl<NulRunAsOne>(static_cast<unsigned char>(text[from]), before))
        before = static_cast<unsigned char>(text[from++]);
    return from;
}

// How often the scan asks whether its reading was given up: a power of two.
constexpr size_t givenUpAsked = 1024 * 1024;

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
        // A look given up (its book closed) stops within a megabyte rather than read the rest.
        if ((start & (givenUpAsked - 1)) == 0 && start > 0 && chapterReadingGivenUp())
            throw ChapterReadingGivenUp();
        const size_t end = std::min(text.size(), start + block);
        unsigned char blockControls = 0;
        size_t at = start;
        if (at == 0)
            blockControls += countsAsControl<NulRunAsOne>(byteAt(at++), 1);
        // The byte before read again rather than carried, so the loop runs many bytes at once.
        for (; at < end; ++at)
            blockControls += countsAsControl<NulRunAsOne>(byteAt(at), byteAt(at - 1));
        if (previousBlockControls + blockControls > maxControlsTogether) {
            found.clusterStart = firstControlOfCluster<NulRunAsOne>(text, start, previousBlockControls);
            found.count += blockControls;
            return found;
        }
        previousBlockControls = blockControls;
        found.count += blockControls;
    }
    return found;
}

// A chapter file's first bytes as the load's look reads them, in one walk: each control byte
// counted (is the file markup at all?) and, once they stand too close together, a run of NULs
// counted as one, as the reading does (where do binary bytes begin, which it would leave out?).
// A run counted as one never counts for more than its bytes, so the reading's binary bytes
// begin no earlier than the look's cluster, and the walk stops where they begin. Asked of a
// head (a few KB), it never asks whether the look was given up.
struct HeadControls {
    ControlBytes each;
    // Where the reading finds binary bytes; npos where it finds none (or `each` has no cluster).
    size_t binaryStart = std::string_view::npos;
};

HeadControls headControlsOf(std::string_view text)
{
    HeadControls found;
    unsigned previousEach = 0;
    unsigned previousBinary = 0;
    constexpr size_t block = 128;
    const auto byteAt = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    for (size_t start = 0; start < text.size(); start += block) {
        const size_t end = std::min(text.size(), start + block);
        const bool eachFound = found.each.clusterStart != std::string_view::npos;
        unsigned char eachControls = 0;
        unsigned char binaryControls = 0;
        size_t at = start;
        if (at == 0) {
            eachControls += countsAsControl<false>(byteAt(at), 1);
            binaryControls += countsAsControl<true>(byteAt(at), 1);
            ++at;
        }
        for (; at < end; ++at) {
            eachControls += countsAsControl<false>(byteAt(at), byteAt(at - 1));
            binaryControls += countsAsControl<true>(byteAt(at), byteAt(at - 1));
        }
        if (!eachFound) {
            found.each.count += eachControls;
            if (previousEach + eachControls > maxControlsTogether)
                found.each.clusterStart = firstControlOfCluster<false>(text, start, previousEach);
            previousEach = eachControls;
        }
        if (previousBinary + binaryControls > maxControlsTogether) {
            found.binaryStart = firstControlOfCluster<true>(text, start, previousBinary);
            return found;
        }
        previousBinary = binaryControls;
    }
    return found;
}

// Whether text holds any control byte at all (countsAsControl's, each byte alone). Most
// chapters' first bytes hold none, and then the walk through them (headControlsOf) has nothing
// to find; asked of every chapter as the book opens, so on x86-64 it looks at 128 bytes a step.
bool holdsControlByte(std::string_view text)
{
    const char* const bytes = text.data();
    size_t at = 0;
#if defined(__SSE2__)
    // A control byte is one below 9, 11, or one from 14 to 31. The first two leave lanes
    // nonzero where they stand; bytes from 14 to 31, moved down by 14, are the only ones below
    // 18, so the least of the moved bytes tells whether any stood among them. A step looks at
    // 128 bytes before it asks, in eight vectors.
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i verticalTab = _mm_set1_epi8(11);
    const __m128i fourteen = _mm_set1_epi8(14);
    const __m128i eighteen = _mm_set1_epi8(18);
    const auto lookAt = [&](size_t from, __m128i& lowOrTab, __m128i& leastMoved) {
        const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        lowOrTab = _mm_or_si128(lowOrTab, _mm_or_si128(_mm_subs_epu8(nine, lanes), _mm_cmpeq_epi8(lanes, verticalTab)));
        leastMoved = _mm_min_epu8(leastMoved, _mm_sub_epi8(lanes, fourteen));
    };
    const auto anyFound = [&](__m128i lowOrTab, __m128i leastMoved) {
        const __m128i found = _mm_or_si128(lowOrTab, _mm_subs_epu8(eighteen, leastMoved));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128())) != 0xFFFF;
    };
    constexpr size_t step = 128;
    for (; at + step <= text.size(); at += step) {
        __m128i lowOrTab = _mm_setzero_si128();
        __m128i leastMoved = _mm_set1_epi8(-1);
        for (size_t vector = 0; vector < step; vector += 16)
            lookAt(at + vector, lowOrTab, leastMoved);
        if (anyFound(lowOrTab, leastMoved))
            return true;
    }
    for (; at + 16 <= text.size(); at += 16) {
        __m128i lowOrTab = _mm_setzero_si128();
        __m128i leastMoved = _mm_set1_epi8(-1);
        lookAt(at, lowOrTab, leastMoved);
        if (anyFound(lowOrTab, leastMoved))
            return true;
    }
#endif
    for (; at < text.size(); ++at) {
        if (countsAsControl<false>(static_cast<unsigned char>(bytes[at]), 1))
            return true;
    }
    return false;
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

std::string_view xhtmlDocumentText(std::string_view bytes, std::optional<std::string>& decoded)
{
    const std::string_view document = decodedDocument(bytes, decoded);
    return withoutNuls(document, decoded, nullptr, nullptr);
}

namespace {

bool isControlByte(unsigned char byte)
{
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
}

// The length of the UTF-8 character beginning at `at` and ending by `end`; 0 where none does
// (a byte of no character, a sequence broken or cut short).
size_t characterLength(std::string_view text, size_t at, size_t end)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = byte < 0x80 ? 1
        : (byte >= 0xC2 && byte <= 0xDF) ? 2
        : (byte & 0xF0) == 0xE0          ? 3
        : (byte >= 0xF0 && byte <= 0xF4) ? 4
                                         : 0;
    if (length == 0 || at + length > end)
        return 0;
    for (size_t next = 1; next < length; ++next) {
        if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The picture formats whose first bytes before any control byte are letters alone.
constexpr std::string_view letterPictureHeads[] = { "GIF87a", "GIF89a", "RIFF" };

// The most of a picture's first bytes taken as its before its first control byte: a
// signature and a few more. Text further back is never walked over.
constexpr size_t pictureHeadBytes = 32;

// Where binary bytes whose first control byte is at `firstControl` begin, no earlier than
// `lowest`. A picture's first bytes come before its first control byte (a PNG's 0x89 "PNG", a
// JPEG's FF D8 FF E0): its bytes begin at the first byte no text holds (of no UTF-8 character,
// a DEL) among those glued to that control byte back to the last space or '>', or at a
// signature of letters alone (a GIF's). A word glued to the picture's first bytes stays.
size_t binaryStart(std::string_view document, size_t lowest, size_t firstControl)
{
    const size_t reach = std::max(lowest, firstControl >= pictureHeadBytes ? firstControl - pictureHeadBytes : 0);
    const std::string_view window = document.substr(reach, firstControl - reach);
    size_t start = firstControl;
    for (std::string_view head : letterPictureHeads) {
        if (const size_t found = window.find(head); found != std::string_view::npos)
            start = std::min(start, reach + found);
    }
    size_t glued = firstControl;
    // A line break does not stop it: a PNG's first bytes hold one.
    while (glued > reach && document[glued - 1] != ' ' && document[glued - 1] != '>')
        --glued;
    // No blank within reach: the first bytes may end a character begun before it.
    if (glued == reach && reach > lowest) {
        while (glued < firstControl && (static_cast<unsigned char>(document[glued]) & 0xC0) == 0x80)
            ++glued;
    }
    for (size_t at = glued; at < start;) {
        const size_t length = characterLength(document, at, firstControl);
        if (length == 0 || document[at] == '\x7F')
            return at;
        at += length;
    }
    return start;
}

// Whether markup opens the text with a whole tag (an XML declaration, a doctype, a comment, an
// element's), after white space.
bool opensWithTag(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && isMarkupSpace(static_cast<unsigned char>(text[first])))
        ++first;
    if (first + 1 >= text.size() || text[first] != '<')
        return false;
    const char next = text[first + 1];
    const bool tag = next == '?' || next == '!' || std::isalpha(static_cast<unsigned char>(next));
    return tag && text.find('>', first + 2) != std::string_view::npos;
}

// Text in a two-byte encoding read a byte at a time (UTF-16 without its byte order mark, a
// NUL after every letter): nearly all its control bytes are NULs alone between letters, which
// a picture's bytes hardly ever hold.
bool readsAsTwoByteText(std::string_view text)
{
    const auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    size_t controls = 0;
    size_t loneNuls = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!isControlByte(static_cast<unsigned char>(text[at])))
            continue;
        ++controls;
        loneNuls += text[at] == '\0' && at > 0 && printable(text[at - 1])
            && (at + 1 == text.size() || printable(text[at + 1]));
    }
    return loneNuls * 4 >= controls * 3;
}

// The bytes as the sniff reads them: UTF-16 (told by its byte order mark) decoded, without a
// byte order mark.
std::string_view sniffedText(std::string_view bytes, std::optional<std::string>& decoded)
{
    decoded = utf16DocumentAsUtf8(bytes);
    std::string_view text = decoded ? std::string_view(*decoded) : bytes;
    if (startsWith(text, utf8ByteOrderMark))
        text.remove_prefix(utf8ByteOrderMark.size());
    return text;
}

} // namespace

bool isMarkupText(std::string_view bytes)
{
    std::optional<std::string> decoded;
    const std::string_view text = sniffedText(bytes, decoded);
    // Text may hold a stray control character here and there (a stray NUL is read as U+FFFD,
    // xhtmlDocumentText); a binary file is full of them, and binary bytes in a text (a
    // picture's pasted into a chapter) hold several together.
    const ControlBytes controls = controlBytesOf<false>(text);
    if (controls.clusterStart != std::string_view::npos || controls.count * 100 > text.size())
        return false;
    return opensWithMarkup(text);
}

namespace {

// isChapterMarkup's answer for the text it sniffed, from the walk through all its first bytes.
bool chapterMarkupWalked(std::string_view text)
{
    const HeadControls controls = headControlsOf(text);
    if (controls.each.clusterStart == std::string_view::npos)
        return controls.each.count * 100 <= text.size() && opensWithMarkup(text);
    // Binary bytes among the first: a picture's pasted in near the start of a chapter, read
    // with them left out as one further on is, where a whole tag opens the file before them.
    // A file binary from its start (a picture, a sound, UTF-16 without its byte order mark)
    // has none; text of two bytes a letter is no picture's bytes; and control bytes that are
    // together only as a run of NULs are none the reading leaves out (it shows the run as one
    // U+FFFD), so such a file stays out as ever.
    if (controls.binaryStart == std::string_view::npos)
        return false;
    const size_t start = binaryStart(text, 0, controls.binaryStart);
    return opensWithTag(text.substr(0, start)) && !readsAsTwoByteText(text.substr(start));
}

} // namespace

bool isChapterMarkup(std::string_view bytes)
{
    std::optional<std::string> decoded;
    const std::string_view text = sniffedText(bytes, decoded);
    // Without a control byte the walk would count none, find no cluster and leave the answer
    // to how the text opens.
    if (!holdsControlByte(text))
        return opensWithMarkup(text);
    return chapterMarkupWalked(text);
}

namespace detail {

bool textHoldsControlByte(std::string_view text)
{
    return holdsControlByte(text);
}

bool isChapterMarkupWalked(std::string_view bytes)
{
    std::optional<std::string> decoded;
    return chapterMarkupWalked(sniffedText(bytes, decoded));
}

} // namespace detail

namespace {

// Text as long as this with no control byte at all (two of controlBytesOf's blocks), after a
// stretch of binary bytes, is the chapter's markup going on: a picture's compressed bytes hold a
// control byte every ten or so.
constexpr size_t cleanBeforeMarkup = 256;

// Whether a tag (an element's start or end, a comment) starts at `at`, which holds a '<'.
bool startsTag(std::string_view text, size_t at)
{
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::string_view rest = text.substr(at + 1);
    if (rest.empty())
        return false;
    if (rest[0] == '/')
        return rest.size() > 1 && isLetter(rest[1]);
    return isLetter(rest[0]) || rest.starts_with("!--");
}

// How a complete picture's bytes end: a JPEG's end marker, a PNG's last chunk with its check.
constexpr std::string_view pictureEnds[] = { "\xFF\xD9", "IEND\xAE\x42\x60\x82" };

// A byte of a word: one that runs on into the bytes beside it unless a blank stands between.
bool isWordByte(char c)
{
    return !isMarkupSpace(static_cast<unsigned char>(c)) && c != '<' && c != '>';
}

// Where the markup goes on after a stretch of binary bytes (npos where it never does), and
// whether a blank goes before it.
struct MarkupResumes {
    size_t at = std::string_view::npos;
    bool blankBefore = false;
};

// Where the text before `tag` begins, after the binary's last control byte at `runStart` - 1:
// past the last byte no text holds there (a '<' or '>', which may end a tag the picture's
// bytes began, a DEL, or a byte of no UTF-8 character), and only where a letter or digit
// follows. Letters glued to a byte no text holds are a picture's last bytes, cut short, unless
// a picture ends there whole (its end marker) or a tag does (a '>'): the words are kept from
// the next blank. A picture's last bytes are then left out with it, and the words the markup
// goes on with before its next tag are kept. Words kept there and those before the stretch
// (ending in `lastKept`) are no one word: a blank goes between, as the picture they stood apart
// by did.
MarkupResumes textAfterBinary(std::string_view document, size_t runStart, size_t tag, char lastKept)
{
    size_t kept = runStart;
    for (size_t at = runStart; at < tag;) {
        const auto byte = static_cast<unsigned char>(document[at]);
        const size_t length = characterLength(document, at, tag);
        if (length == 0 || byte == '<' || byte == '>' || byte == 0x7F) {
            kept = ++at;
            continue;
        }
        at += length;
    }
    const std::string_view before = document.substr(0, kept);
    bool endsWhole = before.ends_with('>')
        || std::any_of(std::begin(pictureEnds), std::end(pictureEnds), [&](std::string_view end) { return before.ends_with(end); });
    // A GIF ends with a ';' after its last block's NUL.
    if (!endsWhole && kept < tag && document[kept] == ';' && before.ends_with('\0')) {
        ++kept;
        endsWhole = true;
    }
    if (!endsWhole) {
        while (kept < tag && !isMarkupSpace(static_cast<unsigned char>(document[kept])))
            ++kept;
    }
    // Signs alone (a picture's last '&' or ';') are no words: nothing is kept of them.
    const std::string_view words = document.substr(kept, tag - kept);
    const bool anyWord = std::any_of(words.begin(), words.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte);
    });
    if (!anyWord)
        return { tag, false };
    return { kept, isWordByte(lastKept) && isWordByte(document[kept]) };
}

// Where the markup goes on after binary bytes that begin at `from`: the first tag in a run of
// cleanBeforeMarkup bytes holding no control byte, with the text before that tag which can be
// no picture's (textAfterBinary), after markup kept as far as `lastKept`.
MarkupResumes markupAfterBinary(std::string_view document, size_t from, char lastKept)
{
    size_t runStart = from;
    size_t firstTag = std::string_view::npos;
    for (size_t at = from; at < document.size(); ++at) {
        const auto byte = static_cast<unsigned char>(document[at]);
        if (isControlByte(byte)) {
            runStart = at + 1;
            firstTag = std::string_view::npos;
            continue;
        }
        if (byte == '<' && firstTag == std::string_view::npos && startsTag(document, at))
            firstTag = at;
        if (firstTag != std::string_view::npos && at + 1 - runStart >= cleanBeforeMarkup)
            return textAfterBinary(document, runStart, firstTag, lastKept);
    }
    return {};
}

// The chapter's markup with its stretches of binary bytes left out, its elements kept in
// balance: where a stretch cut elements short that the markup after it does not close, they are
// closed before it; where the markup after it closes elements not open, they are opened (bare)
// after it; and where the bytes turn binary for good, what is open there is closed.
class SplicedMarkup {
public:
    explicit SplicedMarkup(std::string_view document) : m_document(document) { }

    // The markup [from, to) of the document, after a stretch left out when `from` > 0, a blank
    // before it where markupAfterBinary said one goes there.
    void append(size_t from, size_t to, bool blankBefore = false)
    {
        const std::string_view stretch = m_document.substr(from, to - from);
        if (blankBefore && !stretch.empty())
            m_markup += ' ';
        XmlStretchTags tags = m_balanced ? readXmlStretchTags(stretch) : XmlStretchTags {};
        if (m_balanced && tags.readable && !tags.closedBefore.empty()) {
            // The elements the stretch closes, outermost first, met with those open before it
            // from the innermost open of the outermost's name.
            const auto& closes = tags.closedBefore;
            size_t meets = m_open.size();
            for (size_t at = m_open.size(); at-- > 0;) {
                if (m_open[at] == closes.back()) {
                    meets = at;
                    break;
                }
            }
            if (meets == m_open.size()) {
                tags.readable = false;
            } else {
                size_t same = 0;
                while (meets + same < m_open.size() && same < closes.size()
                    && m_open[meets + same] == closes[closes.size() - 1 - same])
                    ++same;
                closeDownTo(meets + same);
                for (size_t at = closes.size() - same; at-- > 0;)
                    m_markup.append("<").append(closes[at]).append(">");
                m_open.resize(meets);
            }
        }
        m_markup.append(stretch);
        if (!tags.readable) {
            // Tags this reading cannot follow: the XML reader judges them, and the chapter is read
            // as HTML where they do not pair.
            m_balanced = false;
            m_open.clear();
            return;
        }
        m_open.insert(m_open.end(), tags.open.begin(), tags.open.end());
    }

    // The markup ends here: what is open is closed.
    void closeAll() { closeDownTo(0); }

    // The last byte kept so far; a blank before any, as nothing runs on from there.
    char lastKept() const { return m_markup.empty() ? ' ' : m_markup.back(); }

    std::string take() { return std::move(m_markup); }

private:
    void closeDownTo(size_t depth)
    {
        if (!m_balanced)
            return;
        for (size_t at = m_open.size(); at-- > depth;)
            m_markup.append("</").append(m_open[at]).append(">");
    }

    std::string_view m_document;
    std::string m_markup;
    std::vector<std::string_view> m_open;
    bool m_balanced = true;
};

// Where the markup before binary bytes beginning at `binary` ends: a tag they cut short is left
// out whole.
size_t markupEndBefore(std::string_view document, size_t from, size_t binary)
{
    if (binary == from)
        return binary;
    const size_t open = document.rfind('<', binary - 1);
    if (open != std::string_view::npos && open >= from && document.find('>', open) >= binary)
        return open;
    return binary;
}

} // namespace

ReadableChapter readableChapterText(std::string_view bytes, std::optional<std::string>& decoded)
{
    ReadableChapter readable;
    std::string_view document = decodedDocument(bytes, decoded);
    readable.textBytes = document.size();
    ControlBytes controls = controlBytesOf<true>(document);
    const bool binaryFound = controls.clusterStart != std::string_view::npos;
    if (binaryFound) {
        // The markup before binary bytes is shown; where it goes on after them (a picture's bytes
        // pasted into the middle of a chapter) that is shown too. The bytes between are not
        // judged: a picture's bytes may hold anything that looks like a tag.
        SplicedMarkup spliced(document);
        size_t from = 0;
        bool blankBefore = false;
        while (controls.clusterStart != std::string_view::npos) {
            const size_t binary = binaryStart(document, from, from + controls.clusterStart);
            const size_t end = markupEndBefore(document, from, binary);
            spliced.append(from, end, blankBefore);
            // Bytes binary from the start (past a byte order mark and white space) are no
            // markup, whatever follows them; past a stretch the markup went on after, there was.
            const bool markupBefore = from > 0 || opensWithMarkup(document.substr(0, end));
            const MarkupResumes resumes = markupBefore ? markupAfterBinary(document, binary, spliced.lastKept()) : MarkupResumes {};
            if (resumes.at == std::string_view::npos) {
                readable.textEnds = end;
                spliced.closeAll();
                from = document.size();
                break;
            }
            readable.binaryLeftOut.push_back({ end, resumes.at });
            from = resumes.at;
            blankBefore = resumes.blankBefore;
            controls = controlBytesOf<true>(document.substr(from));
        }
        if (from < document.size())
            spliced.append(from, document.size(), blankBefore);
        decoded = spliced.take();
        document = *decoded;
    }
    readable.opensAsMarkup = opensWithMarkup(document) && (binaryFound || controls.count * 100 <= document.size());
    readable.document = withoutNuls(document, decoded, &readable.nuls, &readable.nulsShown);
    return readable;
}

} // namespace companion
