/*
 * Implements the text helpers over UTF-8 strings: decoding and encoding code points, validating
 * and repairing bytes, lenient number parsing, mapping between byte offsets and UTF-16 indices,
 * trimming, case mapping, case-insensitive search and comparison, file-name ordering, and
 * splitting and replacing. decodeUtf8 is the shared step. Nearly every loop calls it with a byte
 * offset that it always advances, so bad bytes become U+FFFD and never stall or stop a walk. The
 * case-insensitive helpers fold text through utf8proc into code-point arrays. Each folded point is
 * tagged with the source code point it came from, so a match found in folded form maps back to a
 * UTF-16 range of the original.
 */
#include "platform/base/Strings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utf8proc.h>

namespace base {

namespace {

// Used for leading-space skipping before numbers, for trimWhitespaceAndNewlines, and as collation
// class zero.
bool isSpaceOrNewline(char32_t c)
{
    return isWhitespaceCodePoint(c) || isNewlineCodePoint(c);
}

// The offset of the first code point that is not white space or a newline.
size_t skipLeadingSpace(std::string_view text)
{
    size_t offset = 0;
    while (offset < text.size()) {
        // Decodes into a copy, so offset stays at the start of the first kept code point rather
        // than past it.
        size_t next = offset;
        if (!isSpaceOrNewline(decodeUtf8(text, next)))
            break;
        offset = next;
    }
    return offset;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Eight bytes read from memory with the first of them lowest.
uint64_t littleEndianWord(uint64_t word)
{
    // Swapping on big-endian hosts puts the byte that comes first in memory in the lowest bits.
    // This lets countr_zero in firstInvalidUtf8Byte find the first non-ASCII byte.
    if constexpr (std::endian::native == std::endian::big)
        return __builtin_bswap64(word);
    return word;
}

} // namespace

// --- UTF-8 -------------------------------------------------------------------------

char32_t decodeUtf8(std::string_view text, size_t& offset)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    // The caller must keep offset below text.size(); the lead byte is read without a bounds check.
    const uint8_t first = byte(offset);
    if (first < 0x80) {
        ++offset;
        return first;
    }
    size_t extra;
    char32_t value;
    char32_t minimum;
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx keep 5, 4 and 3 payload bits. minimum is the
    // smallest value that needs that length, so overlong encodings are rejected later.
    if ((first & 0xE0) == 0xC0) {
        extra = 1;
        value = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        value = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        value = first & 0x07;
        minimum = 0x10000;
    } else {
        ++offset;
        return replacementCharacter;
    }
    // The remaining count includes the lead byte, so "<= extra" means the sequence is cut short.
    // For example, "\xE2\x82" at offset 0 has 2 bytes left and needs 2 more, so it gives U+FFFD
    // and moves one byte.
    if (text.size() - offset <= extra) {
        ++offset;
        return replacementCharacter;
    }
    for (size_t i = 1; i <= extra; ++i) {
        const uint8_t b = byte(offset + i);
        if ((b & 0xC0) != 0x80) {
            ++offset;
            return replacementCharacter;
        }
        // Each continuation adds six bits. For E2 82 AC: 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and surrogates
    // (ED A0 80 is 0xD800). Each failure moves only one byte, so the next byte is tried again as a
    // lead.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++offset;
        return replacementCharacter;
    }
    offset += extra + 1;
    return value;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Replaced before the length is chosen, so an invalid value is always written as the three
    // bytes EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacementCharacter;
    // Example: U+00E9 takes the two-byte branch, giving 0xC0|3 = C3, then 0x80|0x29 = A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<size_t> firstInvalidUtf8Byte(std::string_view text)
{
    size_t offset = 0;
    while (offset < text.size()) {
        // Plain ASCII, most of a Latin book's text, passed eight bytes at a time up to the
        // first byte that starts a longer sequence.
        constexpr uint64_t highBits = 0x8080808080808080u;
        // Four words ORed together test 32 bytes at once. If any high bit is set, the single-word
        // step below finds where it is.
        if (text.size() - offset >= 4 * sizeof(uint64_t)) {
            uint64_t words[4];
            std::memcpy(words, text.data() + offset, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & highBits) == 0) {
                offset += sizeof words;
                continue;
            }
        }
        if (text.size() - offset >= sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, text.data() + offset, sizeof word);
            word = littleEndianWord(word) & highBits;
            if (word == 0) {
                offset += sizeof word;
                continue;
            }
            // Skips straight to the first byte with its high bit set. For example, "ab\xC3…" masks
            // to bit 23, and 23 / 8 = 2 bytes skipped.
            offset += static_cast<size_t>(std::countr_zero(word)) / 8;
        } else if (static_cast<uint8_t>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        // start is kept so the answer is the offset of the lead byte that failed, not of a later
        // byte in its sequence.
        const size_t start = offset;
        if (decodeUtf8(text, offset) == replacementCharacter) {
            // A literal U+FFFD is three bytes; a decoding error moves one.
            if (offset - start != 3)
                return start;
        }
    }
    // Also answers nothing for empty text.
    return std::nullopt;
}

bool isValidUtf8(std::string_view text)
{
    return !firstInvalidUtf8Byte(text);
}

std::string validUtf8(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    // A replaced byte grows from one byte to three; the extra room covers a few of them.
    out.reserve(text.size() + 8);
    size_t offset = 0;
    // Each bad byte becomes its own U+FFFD, so "\xE2\x82" becomes two replacement characters.
    while (offset < text.size())
        appendUtf8(out, decodeUtf8(text, offset));
    return out;
}

std::string validUtf8BySequence(std::string_view text)
{
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    size_t offset = 0;
    while (offset < text.size()) {
        const size_t start = offset;
        const char32_t decoded = decodeUtf8(text, offset);
        // Valid sequences, including a literal U+FFFD, are copied as their original bytes rather
        // than re-encoded.
        if (decoded != replacementCharacter || offset - start == 3) {
            out.append(text.substr(start, offset - start));
            continue;
        }
        // The bytes that could still have followed this lead byte: the second byte's range
        // is narrower after E0, ED, F0 and F4 (no overlong forms, surrogates or values past
        // U+10FFFF), the later ones any continuation byte.
        const auto lead = static_cast<uint8_t>(text[start]);
        size_t continuations = 0;
        uint8_t low = 0x80, high = 0xBF;
        // C0, C1, F5–FF and stray continuation bytes leave continuations at zero, so each is
        // replaced alone.
        if (lead >= 0xC2 && lead <= 0xDF)
            continuations = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            continuations = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            continuations = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        else if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
        size_t end = start + 1;
        // Takes continuation bytes only while they fit. The first byte that does not fit is left
        // for the next iteration. Example: for "\xE2\x82 ", 82 fits and the space stops the loop,
        // so end is 2. ED A0 stops at once because A0 is above 9F.
        for (size_t taken = 0; taken < continuations && end < text.size(); ++taken, ++end) {
            const auto next = static_cast<uint8_t>(text[end]);
            if (next < (taken == 0 ? low : 0x80) || next > (taken == 0 ? high : 0xBF))
                break;
        }
        appendUtf8(out, replacementCharacter);
        offset = end;
    }
    return out;
}

// --- Numbers from text -------------------------------------------------------------

int64_t integerValue(std::string_view text)
{
    // Empty text, or text holding only space or a sign, reaches no digit and returns 0.
    size_t i = skipLeadingSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate negatively so INT64_MIN is reachable without overflow.
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Digits after saturation are still consumed but no longer change value.
        if (saturated)
            continue;
        // value is never positive. value*10 - digit stays at or above INT64_MIN exactly when value
        // >= (INT64_MIN + digit) / 10, and that division rounds toward zero, which here is upward.
        // "-9223372036854775808" therefore reaches INT64_MIN without tripping the test.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    // Saturates toward the sign: "-99999999999999999999" gives INT64_MIN and the unsigned form
    // gives INT64_MAX.
    if (saturated)
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    // The accumulated value is negated. Only 9223372036854775808 without a minus sign can reach
    // INT64_MIN here, and it becomes INT64_MAX.
    if (!negative)
        return value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -value;
    return value;
}

int32_t intValue(std::string_view text)
{
    const int64_t value = integerValue(text);
    // Example: "3000000000" parses to 3000000000 in 64 bits and clamps to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double doubleValue(std::string_view text)
{
    size_t i = skipLeadingSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars refuses a sign of its own after ours, and hex floats are not numbers here.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return 0;
    double value = 0;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    // The general format accepts fixed and scientific notation and also "inf", "infinity" and
    // "nan".
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // Nothing parsable, such as "abc" or ".", gives 0.
    if (ptr == begin)
        return 0;
    // On this error from_chars leaves value as it was, so it is set here. "1e400" gives infinity
    // and "1e-400" gives 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small: tell which from the exponent's sign.
        const std::string_view number(begin, static_cast<size_t>(ptr - begin));
        const size_t e = number.find_first_of("eE");
        // Only a minus sign directly after the e or E counts as too small.
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // The sign is applied last, so "-1e400" gives negative infinity and "-0" gives -0.0.
    return negative ? -value : value;
}

bool boolValue(std::string_view text)
{
    size_t i = skipLeadingSpace(text);
    if (i >= text.size())
        return false;
    const char c = text[i];
    // The letter test comes before sign handling, so "+yes" is false.
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
        return true;
    if (c == '+' || c == '-')
        ++i;
    // Leading zeros are skipped so that "+007" reaches 7, while "0.9" and "-0" stop on a non-digit
    // and give false.
    while (i < text.size() && text[i] == '0')
        ++i;
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

// --- UTF-16 counting ---------------------------------------------------------------

size_t utf16Length(std::string_view text)
{
    size_t length = 0;
    size_t offset = 0;
    while (offset < text.size()) {
        // ASCII fast path: one unit per byte.
        if (static_cast<uint8_t>(text[offset]) < 0x80) {
            ++offset;
            ++length;
            continue;
        }
        // Code points at or above U+10000 take a surrogate pair. Each bad byte counts as one unit,
        // because U+FFFD lies in the basic plane.
        length += decodeUtf8(text, offset) >= 0x10000 ? 2 : 1;
    }
    return length;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Units never outnumber bytes: one byte gives one unit and four bytes give two.
    out.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size()) {
        const char32_t c = decodeUtf8(text, offset);
        if (c >= 0x10000) {
            // Example: U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low
            // unit of 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A pair is joined only when a high surrogate is directly followed by a low one. A lone
        // surrogate goes to appendUtf8, which writes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low unit already consumed.
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

size_t utf8OffsetOfUtf16Index(std::string_view text, size_t utf16Index)
{
    size_t units = 0;
    size_t offset = 0;
    // The loop also ends at the end of the text, so an index past the length clamps to
    // text.size(). Example: in "a😀b", index 2 falls between the surrogates; 1 + 2 > 2 breaks,
    // giving byte offset 1.
    while (offset < text.size() && units < utf16Index) {
        size_t next = offset;
        const size_t width = decodeUtf8(text, next) >= 0x10000 ? 2 : 1;
        if (units + width > utf16Index)
            break; // the index falls inside this pair: cut before it
        units += width;
        offset = next;
    }
    return offset;
}

std::string utf16Substring(std::string_view text, size_t location, size_t length)
{
    // Caps location + length at SIZE_MAX instead of wrapping, so a huge length still means "to the
    // end".
    const size_t end = length > std::numeric_limits<size_t>::max() - location ? std::numeric_limits<size_t>::max()
                                                                                : location + length;
    const size_t startByte = utf8OffsetOfUtf16Index(text, location);
    const size_t endByte = utf8OffsetOfUtf16Index(text, end);
    // Empty when location is at or past the end, or when both cuts move before the same pair.
    if (endByte <= startByte)
        return {};
    return std::string(text.substr(startByte, endByte - startByte));
}

std::optional<size_t> utf16IndexOf(std::string_view haystack, std::string_view needle, size_t from)
{
    if (needle.empty())
        return std::nullopt;
    // from is in UTF-16 units; it is turned into a byte offset so the search runs over bytes.
    const size_t start = utf8OffsetOfUtf16Index(haystack, from);
    const size_t found = haystack.find(needle, start);
    if (found == std::string_view::npos)
        return std::nullopt;
    // The byte offset of the match is turned back into units by counting the prefix.
    return utf16Length(haystack.substr(0, found));
}

int decimalDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    auto isDigit = [](char32_t point) {
        return point <= 0x10FFFF
            && utf8proc_category(static_cast<utf8proc_int32_t>(point)) == UTF8PROC_CATEGORY_ND;
    };
    // ASCII non-digits are rejected before asking utf8proc.
    if (c < 0x80 || !isDigit(c))
        return -1;
    // Decimal digits come in runs of whole sets from zero to nine, some sets back to back:
    // a digit's value is its distance from the run's start, modulo ten.
    char32_t start = c;
    // Walks back to the first Nd code point of the run. For a run starting at U+0660, U+0663 gives
    // 3. A second set placed directly after the first starts ten points later and gives 0 again.
    while (start > 0 && isDigit(start - 1))
        --start;
    return static_cast<int>((c - start) % 10);
}

// --- Trimming and case -------------------------------------------------------------

bool isWhitespaceCodePoint(char32_t c)
{
    if (c == '\t' || c == ' ')
        return true;
    // Rejects other ASCII and out-of-range values before asking utf8proc, which takes only valid
    // code points.
    if (c < 0x80 || c > 0x10FFFF)
        return false;
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

bool isNewlineCodePoint(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {

template<class Predicate>
std::string trimmed(std::string_view text, Predicate isTrimmed)
{
    // Most texts begin and end with an ASCII letter kept: nothing to decode.
    auto keptAscii = [&isTrimmed](char c) { return static_cast<unsigned char>(c) < 0x80 && !isTrimmed(static_cast<char32_t>(c)); };
    if (text.empty() || (keptAscii(text.front()) && keptAscii(text.back())))
        return std::string(text);
    size_t begin = text.size();
    size_t end = 0;
    size_t offset = 0;
    // One forward pass records where the first kept code point starts and where the last one ends.
    while (offset < text.size()) {
        const size_t start = offset;
        if (!isTrimmed(decodeUtf8(text, offset))) {
            begin = std::min(begin, start);
            end = offset;
        }
    }
    // When every code point is trimmed, begin stays at size and end at 0.
    if (begin >= end)
        return {};
    return std::string(text.substr(begin, end - begin));
}

template<class Map>
std::string mapCodePoints(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size())
        map(out, decodeUtf8(text, offset));
    return out;
}

// Case-folded (and canonically decomposed) code points, each tagged with the index of the
// source code point it came from, so a match can be mapped back to the source.
struct FoldedText {
    std::vector<char32_t> points;
    std::vector<size_t> source; // index of the source code point
    // A match's end is looked up at source index + 1; the final extra entry keeps that lookup in
    // range for the last code point.
    std::vector<size_t> sourceUtf16Start; // per source code point, plus one past the end
};

FoldedText fold(std::string_view text)
{
    FoldedText folded;
    folded.points.reserve(text.size());
    folded.source.reserve(text.size());
    size_t offset = 0;
    size_t units = 0;
    size_t index = 0;
    utf8proc_int32_t buffer[32];
    while (offset < text.size()) {
        const char32_t c = decodeUtf8(text, offset);
        // Recorded before units advances, so each entry is the UTF-16 start of its own code point.
        folded.sourceUtf16Start.push_back(units);
        units += c >= 0x10000 ? 2 : 1;
        // ASCII is folded inline by adding 32 to 'A'–'Z'.
        if (c < 0x80) {
            folded.points.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
            folded.source.push_back(index);
        } else {
            int last = 0;
            // Canonical decomposition together with folding makes a precomposed letter and its
            // base-plus-combining-mark form fold alike. Every point produced keeps the same source
            // index; a sharp s gives two points tagged alike.
            const utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buffer, 32,
                static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE), &last);
            // An error, or a result that does not fit the buffer, keeps the code point unchanged.
            if (n <= 0 || n > 32) {
                folded.points.push_back(c);
                folded.source.push_back(index);
            } else {
                for (utf8proc_ssize_t k = 0; k < n; ++k) {
                    folded.points.push_back(static_cast<char32_t>(buffer[k]));
                    folded.source.push_back(index);
                }
            }
        }
        ++index;
    }
    folded.sourceUtf16Start.push_back(units);
    return folded;
}

std::vector<char32_t> foldedPoints(std::string_view text)
{
    return fold(text).points;
}

int sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

std::string trimWhitespace(std::string_view text)
{
    return trimmed(text, isWhitespaceCodePoint);
}

std::string trimWhitespaceAndNewlines(std::string_view text)
{
    return trimmed(text, isSpaceOrNewline);
}

std::string lowercase(std::string_view text)
{
    return mapCodePoints(text, [](std::string& out, char32_t c) {
        // Maps one code point to one code point; bad bytes come out as U+FFFD.
        appendUtf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    });
}

std::string uppercase(std::string_view text)
{
    return mapCodePoints(text, [](std::string& out, char32_t c) {
        if (c == 0xDF) { // sharp s has no single upper-case letter
            out += "SS";
            return;
        }
        appendUtf8(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    });
}

std::optional<Range> rangeOfCaseInsensitive(std::string_view haystack, std::string_view needle)
{
    if (needle.empty() || haystack.empty())
        return std::nullopt;
    const FoldedText hay = fold(haystack);
    const std::vector<char32_t> pattern = foldedPoints(needle);
    if (pattern.empty())
        return std::nullopt;
    auto from = hay.points.begin();
    while (true) {
        // Example: "Straße" folds to s t r a s s e. Needle "SS" matches points 4–5, both tagged
        // with source index 4. Both ends are aligned, so the range is {4, 1}.
        const auto match = std::search(from, hay.points.end(), pattern.begin(), pattern.end());
        if (match == hay.points.end())
            return std::nullopt;
        const size_t first = static_cast<size_t>(match - hay.points.begin());
        const size_t last = first + pattern.size(); // one past
        // Both ends must fall on boundaries of source characters: "s" does not match half
        // of the "ss" that a sharp s folds to.
        const bool startAligned = first == 0 || hay.source[first - 1] != hay.source[first];
        const bool endAligned = last == hay.points.size() || hay.source[last - 1] != hay.source[last];
        if (startAligned && endAligned) {
            const size_t begin = hay.sourceUtf16Start[hay.source[first]];
            const size_t end = hay.sourceUtf16Start[hay.source[last - 1] + 1];
            return Range { begin, end - begin };
        }
        // Retries one point past the previous start, so overlapping candidates are also tried.
        from = match + 1;
    }
}

bool containsCaseInsensitive(std::string_view haystack, std::string_view needle)
{
    return rangeOfCaseInsensitive(haystack, needle).has_value();
}

int compareCaseInsensitive(std::string_view a, std::string_view b)
{
    const std::vector<char32_t> left = foldedPoints(a);
    const std::vector<char32_t> right = foldedPoints(b);
    // Orders by folded code-point values, not by locale; a sequence that is a prefix of the other
    // sorts first.
    const auto order = std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b)
{
    return compareCaseInsensitive(a, b) == 0;
}

namespace {

// Collation classes: spaces and punctuation sort before digits, digits before letters.
int collationClass(char32_t c)
{
    if (isSpaceOrNewline(c))
        return 0;
    if (c >= '0' && c <= '9')
        return 2;
    // ASCII that is not space, digit or letter, control characters included, counts as
    // punctuation.
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? 3 : 1;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    // Relies on utf8proc's category order, in which the punctuation and symbol categories run
    // contiguously from Pc through So. Other non-ASCII points, including letters, marks and
    // non-ASCII digits, fall to class 3.
    if (category >= UTF8PROC_CATEGORY_PC && category <= UTF8PROC_CATEGORY_SO)
        return 1;
    return 3;
}

int compareDigitRuns(std::string_view a, std::string_view b, int& zeroTieBreak)
{
    // find_first_not_of gives npos for a run of zeros only. The min clamps it to the size, so
    // "000" has no significant digits and equals zero.
    const size_t aZeros = std::min(a.find_first_not_of('0'), a.size());
    const size_t bZeros = std::min(b.find_first_not_of('0'), b.size());
    const std::string_view aDigits = a.substr(aZeros);
    const std::string_view bDigits = b.substr(bZeros);
    // Once leading zeros are gone, the longer run is the larger number. Example: "2" against "10"
    // has length 1 against 2, giving -1.
    if (aDigits.size() != bDigits.size())
        return aDigits.size() < bDigits.size() ? -1 : 1;
    if (const int c = aDigits.compare(bDigits))
        return sign(c);
    // Only the first difference in zeros is kept. Example: "7" against "07" records 1 for the "07"
    // side, so "7" sorts first if nothing else differs.
    if (zeroTieBreak == 0 && aZeros != bZeros)
        zeroTieBreak = aZeros < bZeros ? -1 : 1;
    return 0;
}

} // namespace

int localizedStandardCompare(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    int tieBreak = 0; // leading zeros, then case: only used when all else is equal
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            size_t iEnd = i;
            size_t jEnd = j;
            while (iEnd < a.size() && isAsciiDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isAsciiDigit(b[jEnd]))
                ++jEnd;
            // A difference in value decides at once; equal values continue after both runs.
            if (const int c = compareDigitRuns(a.substr(i, iEnd - i), b.substr(j, jEnd - j), tieBreak))
                return c;
            i = iEnd;
            j = jEnd;
            continue;
        }
        size_t iNext = i;
        size_t jNext = j;
        const char32_t ca = decodeUtf8(a, iNext);
        const char32_t cb = decodeUtf8(b, jNext);
        // Each code point is folded on its own, so only the current pair of characters is
        // compared.
        const std::vector<char32_t> fa = foldedPoints(a.substr(i, iNext - i));
        const std::vector<char32_t> fb = foldedPoints(b.substr(j, jNext - j));
        if (fa != fb) {
            // The class comes from the first folded point. Within one class the folded code-point
            // values decide.
            const int classA = collationClass(fa.empty() ? ca : fa.front());
            const int classB = collationClass(fb.empty() ? cb : fb.front());
            if (classA != classB)
                return classA < classB ? -1 : 1;
            return std::lexicographical_compare(fa.begin(), fa.end(), fb.begin(), fb.end()) ? -1 : 1;
        }
        // Leading zeros and case share one tie-break, and whichever difference appears first in
        // the text wins.
        if (tieBreak == 0 && ca != cb) {
            // Same letter in another case: lower case first.
            const bool aLower = utf8proc_tolower(static_cast<utf8proc_int32_t>(ca)) == static_cast<utf8proc_int32_t>(ca);
            tieBreak = aLower ? -1 : 1;
        }
        i = iNext;
        j = jNext;
    }
    // Equal up to the end of one text means the longer text sorts after, as in "file" before
    // "file1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return tieBreak;
}

// --- Splitting, replacing, prefixes --------------------------------------------------

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    while (true) {
        const size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        // The search resumes after the separator, so matches never overlap: split("aaa", "aa")
        // gives {"", "a"}.
        start = found + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes only between parts; no parts give an empty string.
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t found = text.find(from, start);
        if (found == std::string_view::npos) {
            out += text.substr(start);
            return out;
        }
        out += text.substr(start, found - start);
        out += to;
        // Matches are taken left to right without overlap, and inserted text is not searched
        // again: replaceAll("aaa", "aa", "b") gives "ba".
        start = found + from.size();
    }
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return !prefix.empty() && text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix)
{
    return !suffix.empty() && text.ends_with(suffix);
}

} // namespace base
