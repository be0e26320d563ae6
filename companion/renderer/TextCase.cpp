/*
 * Turns each character of a UTF-8 span into the letters drawn for it under a text-transform and
 * small capitals, and measures them. decodeAt reads one code point at a time. appendDrawnLetters
 * applies the case mapping: longerCases for results of several letters, utf8proc's simple mappings
 * otherwise. In small capitals it then draws every letter that has a distinct capital as that
 * capital and flags it small. DrawnCase::drawn and width walk [from, to) one character at a time,
 * so a character's letters stay tied to its own place in the text, and smallFace keeps one smaller
 * face for the face asked for last.
 */
#include "companion/renderer/TextCase.h"

#include "companion/renderer/TextFaces.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

namespace companion {

namespace {

// The characters whose upper case (and title case) is longer than one character; the rest
// map one to one (utf8proc's simple mappings).
struct LongerCase {
    char32_t letter;
    std::u32string_view upper;
    std::u32string_view title;
};
constexpr LongerCase longerCases[] = {
    { 0x00DF, U"SS", U"Ss" },
    { 0x0149, U"\u02BCN", U"\u02BCN" },
    { 0x01F0, U"J\u030C", U"J\u030C" },
    { 0x0390, U"\u0399\u0308\u0301", U"\u0399\u0308\u0301" },
    { 0x03B0, U"\u03A5\u0308\u0301", U"\u03A5\u0308\u0301" },
    { 0x0587, U"\u0535\u0552", U"\u0535\u0582" },
    { 0xFB00, U"FF", U"Ff" },
    { 0xFB01, U"FI", U"Fi" },
    { 0xFB02, U"FL", U"Fl" },
    { 0xFB03, U"FFI", U"Ffi" },
    { 0xFB04, U"FFL", U"Ffl" },
    { 0xFB05, U"ST", U"St" },
    { 0xFB06, U"ST", U"St" },
};

const LongerCase* longerCaseOf(char32_t letter)
{
    // Every letter in the table is 0xDF or above, so anything lower skips the linear search.
    if (letter < 0xDF)
        return nullptr;
    for (const auto& entry : longerCases) {
        if (entry.letter == letter)
            return &entry;
    }
    return nullptr;
}

void appendCodePoint(std::string& out, char32_t codePoint)
{
    utf8proc_uint8_t bytes[4];
    auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

char32_t decodeAt(std::string_view text, size_t offset, size_t& length)
{
    auto lead = static_cast<unsigned char>(text[offset]);
    // ASCII is decoded here without calling utf8proc.
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    utf8proc_int32_t codePoint = 0;
    auto read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
        static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
    // A malformed or cut-off sequence reads as U+FFFD one byte long, so loops stepping by `length`
    // always move forward.
    if (read <= 0) {
        length = 1;
        return 0xFFFD;
    }
    length = static_cast<size_t>(read);
    return static_cast<char32_t>(codePoint);
}

// The character ending just before `offset`, 0 for none.
char32_t characterBefore(std::string_view text, size_t offset)
{
    if (offset == 0 || offset > text.size())
        return 0;
    size_t start = offset - 1;
    // Backs over at most three continuation bytes to a lead byte. For "a€" with offset 4, it steps
    // back from byte 3 to byte 1, where € starts.
    while (start > 0 && offset - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    size_t length = 0;
    return decodeAt(text, start, length);
}

bool isWordCharacter(char32_t c)
{
    // Letters and digits only in ASCII. Above it, utf8proc's categories from Lu through Me
    // (letters and marks) and from Nd through No (numbers) count.
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_ME)
        || (category >= UTF8PROC_CATEGORY_ND && category <= UTF8PROC_CATEGORY_NO);
}

// The upper case of a letter, whole (ß as SS); false when it has none other than itself.
bool appendUpper(char32_t letter, std::string& out)
{
    if (const auto* longer = longerCaseOf(letter)) {
        for (char32_t c : longer->upper)
            appendCodePoint(out, c);
        return true;
    }
    auto upper = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(letter)));
    // The caller then appends the letter itself, unchanged and at full size.
    if (upper == letter)
        return false;
    appendCodePoint(out, upper);
    return true;
}

} // namespace

bool startsWordForCase(std::string_view text, size_t offset)
{
    char32_t before = characterBefore(text, offset);
    if (isWordCharacter(before))
        return false;
    // An apostrophe after a word character keeps the word going. ' is one byte back and U+2019
    // three, so in "don't" the t starts no word.
    if (before == U'\'' || before == 0x2019)
        return !isWordCharacter(characterBefore(text, offset - (before == U'\'' ? 1 : 3)));
    return true;
}

bool appendDrawnLetters(char32_t codePoint, lectoro::EPUBTextCase textCase, bool smallCaps, bool startsWord, std::string& drawn)
{
    using Case = lectoro::EPUBTextCase;
    // The letter after the text's transform; then, in small capitals, a lower-case one is
    // drawn as its capital in the smaller size.
    std::u32string letters(1, codePoint);
    // Upper case uses the full mapping; lower case and title case without a table entry map one to
    // one.
    if (textCase == Case::Uppercase) {
        if (const auto* longer = longerCaseOf(codePoint))
            letters = longer->upper;
        else
            letters[0] = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(codePoint)));
    } else if (textCase == Case::Lowercase) {
        letters[0] = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codePoint)));
    } else if (textCase == Case::Capitalize && startsWord) {
        if (const auto* longer = longerCaseOf(codePoint))
            letters = longer->title;
        else
            letters[0] = static_cast<char32_t>(utf8proc_totitle(static_cast<utf8proc_int32_t>(codePoint)));
    }
    bool small = false;
    for (char32_t letter : letters) {
        // A letter with no capital other than itself (a capital, a digit, punctuation) is drawn as
        // it is, at full size.
        if (smallCaps && appendUpper(letter, drawn)) {
            small = true;
            continue;
        }
        appendCodePoint(drawn, letter);
    }
    // True when any of the character's letters was drawn as a small capital.
    return small;
}

std::string DrawnCase::drawn(std::string_view text, size_t from, size_t to, lectoro::EPUBTextCase textCase, bool smallCaps, bool* small)
{
    std::string drawn;
    bool first = true;
    for (size_t at = from, length = 0; at < to; at += length) {
        char32_t codePoint = decodeAt(text, at, length);
        // startsWordForCase is looked at only under Capitalize, where a word's start decides title
        // case.
        const bool isSmall = appendDrawnLetters(codePoint, textCase, smallCaps,
            textCase == lectoro::EPUBTextCase::Capitalize && startsWordForCase(text, at), drawn);
        // Only the first character's flag reaches `small`; later characters may be drawn
        // otherwise.
        if (first && small)
            *small = isSmall;
        first = false;
    }
    return drawn;
}

double DrawnCase::width(std::string_view text, size_t from, size_t to, const GlyphAdvances& face,
    lectoro::EPUBTextCase textCase, bool smallCaps)
{
    // Each character in the face it is drawn in, as the painter draws it.
    double width = 0;
    std::string letters;
    for (size_t at = from, length = 0; at < to; at += length) {
        char32_t codePoint = decodeAt(text, at, length);
        letters.clear();
        const bool small = appendDrawnLetters(codePoint, textCase, smallCaps,
            textCase == lectoro::EPUBTextCase::Capitalize && startsWordForCase(text, at), letters);
        // Each character is measured in the face its own flag picks, so a span mixing capitals and
        // small capitals is summed correctly.
        width += (small ? smallFace(face) : face).widthOf(letters);
    }
    return width;
}

const GlyphAdvances& DrawnCase::face(std::string_view text, size_t from, size_t to, lectoro::EPUBTextCase textCase,
    bool smallCaps, const GlyphAdvances& levelFace, std::string& letters)
{
    bool small = false;
    letters = drawn(text, from, to, textCase, smallCaps, &small);
    const GlyphAdvances& face = small ? smallFace(levelFace) : levelFace;
    size_t length = 0;
    // The face is picked by the first drawn letter alone; drawnBy may hand back a fallback face
    // that covers it.
    return letters.empty() ? face : face.drawnBy(decodeAt(letters, 0, length));
}

const GlyphAdvances& DrawnCase::smallFace(const GlyphAdvances& face)
{
    // Keyed by the face's address, so alternating between two faces fetches the small face again
    // each time.
    if (m_face != &face) {
        m_face = &face;
        // Three quarters of the size, rounded to a quarter point, never under 1: at 12.1 pt that
        // is 9.075, times 4 is 36.3, rounded to 36, giving 9 pt.
        m_small = &glyphAdvances(face.face(), std::max(1.0, std::round(face.pointSize() * 0.75 * 4) / 4));
    }
    return *m_small;
}

} // namespace companion
