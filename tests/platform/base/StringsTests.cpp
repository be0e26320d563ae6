/*
 * Table-driven tests for the base string helpers, which hold text as UTF-8 but report positions
 * and lengths in UTF-16 units. They cover reading numbers and booleans out of text, UTF-16
 * lengths, substrings, indices and conversions, and decimal digits of many scripts. Also covered
 * are trimming, case mapping, case-insensitive search and compare, ordering with numbers by value,
 * and split, join and replace. The rest check prefix and suffix checks, percent encoding, UUIDs,
 * base64, and UTF-8 validation and repair. Each case table holds an input and its expected result,
 * and every entry runs under SCOPED_TRACE so a failure names its input.
 */
#include "platform/base/Strings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <regex>
#include <set>

using base::Range;

namespace {

TEST(StringsTest, IntegerValueOfText)
{
    struct Case {
        const char* text;
        int64_t integer;
        int32_t int32;
    };
    // Leading white space and one optional sign are skipped, then digits are read until the first
    // non-digit; with no digit the result is 0. integerValue saturates at the int64 bounds, and
    // intValue clamps to int32: "2147483648" gives 2147483648 and 2147483647. "-2147483647 - 1"
    // spells the int32 minimum without a literal that overflows int.
    const Case cases[] = {
        { "12abc", 12, 12 },
        { "  -3x", -3, -3 },
        { "\t\n +8", 8, 8 },
        { "abc", 0, 0 },
        { "", 0, 0 },
        { "3.9", 3, 3 },
        { "-", 0, 0 },
        { "+-1", 0, 0 },
        { "- 1", 0, 0 },
        { "0x1A", 0, 0 },
        { "007", 7, 7 },
        { "2147483648", 2147483648, 2147483647 },
        { "-2147483649", -2147483649, -2147483647 - 1 },
        { "9223372036854775807", 9223372036854775807, 2147483647 },
        { "9223372036854775808", 9223372036854775807, 2147483647 },
        { "-9223372036854775808", std::numeric_limits<int64_t>::min(), -2147483647 - 1 },
        { "-99999999999999999999999", std::numeric_limits<int64_t>::min(), -2147483647 - 1 },
        { "\xC2\xA0" "5", 5, 5 }, // no-break space is white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::integerValue(c.text), c.integer);
        EXPECT_EQ(base::intValue(c.text), c.int32);
    }
}

TEST(StringsTest, DoubleValueOfText)
{
    struct Case {
        const char* text;
        double value;
    };
    // A dangling exponent is dropped, so "1e" reads as 1. Overflow gives infinity and underflow
    // gives 0. A comma ends the number, so "12,5" reads as 12.
    const Case cases[] = {
        { "2.5", 2.5 },
        { "  -2.5e3xyz", -2500 },
        { ".5", 0.5 },
        { "+.5", 0.5 },
        { "5.", 5 },
        { "1e", 1 },
        { "abc", 0 },
        { "", 0 },
        { "--1", 0 },
        { "1e999", std::numeric_limits<double>::infinity() },
        { "-1e999", -std::numeric_limits<double>::infinity() },
        { "1e-999", 0 },
        { "12,5", 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::doubleValue(c.text), c.value);
    }
    // floatValue is compared within float precision, since 0.1 has no exact binary value.
    EXPECT_FLOAT_EQ(base::floatValue("0.1"), 0.1f);
}

TEST(StringsTest, BoolValueOfText)
{
    struct Case {
        const char* text;
        bool value;
    };
    // True when the first non-blank character is y or t in either case, or when the integer read
    // from the text is not zero. "0.9" is false because its integer part is 0, and "+y" is false
    // because a sign is not a letter.
    const Case cases[] = {
        { "YES", true },
        { "yes", true },
        { "true", true },
        { "T", true },
        { "  y", true },
        { "1", true },
        { "+007", true },
        { "-5", true },
        { "9", true },
        { "NO", false },
        { "no", false },
        { "false", false },
        { "0", false },
        { "000", false },
        { "0.9", false },
        { "-0", false },
        { "", false },
        { "  ", false },
        { "on", false },
        { "+y", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::boolValue(c.text), c.value);
    }
}

TEST(StringsTest, Utf16Length)
{
    // Characters of up to three UTF-8 bytes count as one unit and four-byte ones as two, a
    // surrogate pair. Each byte of an overlong form or encoded surrogate is refused and counts as
    // one replacement.
    EXPECT_EQ(base::utf16Length(""), 0u);
    EXPECT_EQ(base::utf16Length("abc"), 3u);
    EXPECT_EQ(base::utf16Length("\xC3\xA9"), 1u); // é
    EXPECT_EQ(base::utf16Length("\xE2\x82\xAC"), 1u); // €
    EXPECT_EQ(base::utf16Length("a\xF0\x9F\x98\x80" "b"), 4u); // a😀b
    EXPECT_EQ(base::utf16Length("\xFF\xFE"), 2u); // each bad byte counts as one U+FFFD
    EXPECT_EQ(base::utf16Length("\xC0\xAF"), 2u); // overlong "/" is refused
    EXPECT_EQ(base::utf16Length("\xED\xA0\x80"), 3u); // encoded surrogate is refused
}

TEST(StringsTest, Utf16SubstringNeverSplitsASurrogatePair)
{
    const std::string text = "a\xF0\x9F\x98\x80" "b"; // a😀b: units a, hi, lo, b
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        size_t location;
        size_t length;
        std::string expected;
    };
    // The text's units are a=0, high=1, low=2, b=3. For {0,2} the end at 2 splits the pair and
    // moves back to 1, giving "a". For {2,2} the start moves back to 1 and the end is 4, giving
    // the emoji and "b". A start past the end gives empty text, and an overlong length is clamped.
    const Case cases[] = {
        { 0, 1, "a" },
        { 0, 2, "a" }, // end inside the pair moves before it
        { 0, 3, "a" + emoji },
        { 1, 2, emoji },
        { 2, 2, emoji + "b" }, // start inside the pair moves before it
        { 2, 0, "" },
        { 3, 1, "b" },
        { 3, 100, "b" },
        { 4, 1, "" },
        { 100, 5, "" },
        { 1, std::numeric_limits<size_t>::max(), emoji + "b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "," + std::to_string(c.length));
        EXPECT_EQ(base::utf16Substring(text, c.location, c.length), c.expected);
    }
    // The Range overload takes location 1 and length 3 in units: é, l, l.
    EXPECT_EQ(base::utf16Substring("h\xC3\xA9llo", Range { 1, 3 }), "\xC3\xA9ll");
}

TEST(StringsTest, Utf16ConversionsRoundTrip)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string units = base::utf8ToUtf16(text);
    EXPECT_EQ(units, (std::u16string { u'a', u'\u00E9', u'\u20AC', 0xD83D, 0xDE00 }));
    EXPECT_EQ(base::utf16ToUtf8(units), text);
    // An unpaired surrogate cannot be written as UTF-8.
    EXPECT_EQ(base::utf16ToUtf8(std::u16string { u'x', 0xD83D }), "x\xEF\xBF\xBD");
    EXPECT_EQ(base::utf16ToUtf8(std::u16string { 0xDE00, u'y' }), "\xEF\xBF\xBDy");
}

TEST(StringsTest, Utf16IndexOf)
{
    const std::string text = "a\xF0\x9F\x98\x80" "bab";
    // Answers are in UTF-16 units, so the first "b" is at 3 because the emoji takes units 1 and 2.
    // The start index is where the search begins. An empty needle, or a start past the last "b" at
    // 5, finds nothing.
    EXPECT_EQ(base::utf16IndexOf(text, "b"), 3u);
    EXPECT_EQ(base::utf16IndexOf(text, "b", 4), 5u);
    EXPECT_EQ(base::utf16IndexOf(text, "a", 1), 4u);
    EXPECT_EQ(base::utf16IndexOf(text, "\xF0\x9F\x98\x80"), 1u);
    EXPECT_FALSE(base::utf16IndexOf(text, "z"));
    EXPECT_FALSE(base::utf16IndexOf(text, ""));
    EXPECT_FALSE(base::utf16IndexOf(text, "b", 6));
}

TEST(StringsTest, DecimalDigitsOfEveryScript)
{
    struct Case {
        char32_t character;
        int value;
    };
    const Case cases[] = {
        { U'0', 0 },
        { U'7', 7 },
        // Arabic-Indic, extended Arabic-Indic, Devanagari, Bengali.
        { U'\u0660', 0 },
        { U'\u0663', 3 },
        { U'\u06F9', 9 },
        { U'\u0966', 0 },
        { U'\u096B', 5 },
        { U'\u09EF', 9 },
        // Full-width digits, and sets of digits that follow each other without a gap.
        { U'\uFF18', 8 },
        { U'\U0001D7CE', 0 },
        { U'\U0001D7D8', 0 },
        { U'\U0001D7E1', 9 },
        { U'\U0001D7FF', 9 },
        // Numbers that are not decimal digits, letters, and what is no character.
        { U'\u00B2', -1 },
        { U'\u2167', -1 },
        { U'\u0967' + 10, -1 },
        { U'a', -1 },
        { U'/', -1 },
        { 0x110000, -1 },
    };
    // The code point is printed in hex on failure, since many of these characters do not show in a
    // terminal.
    for (const auto& c : cases)
        EXPECT_EQ(base::decimalDigitValue(c.character), c.value) << std::hex << uint32_t(c.character);
}

TEST(StringsTest, Trimming)
{
    struct Case {
        const char* text;
        const char* whitespace;
        const char* whitespaceAndNewlines;
    };
    // trimWhitespace strips spaces and tabs, including no-break and ideographic spaces, but stops
    // at newlines. That is why "\t x \n" keeps "x \n": the newline ends trimming at that side.
    const Case cases[] = {
        { "\t x \n", "x \n", "x" },
        { "  ", "", "" },
        { "", "", "" },
        { "\n\r", "\n\r", "" },
        { "\xC2\xA0" "a b" "\xE3\x80\x80", "a b", "a b" }, // no-break and ideographic spaces
        { "\xE2\x80\xA8x", "\xE2\x80\xA8x", "x" }, // line separator is a newline, not white space
        { "x", "x", "x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::trimWhitespace(c.text), c.whitespace);
        EXPECT_EQ(base::trimWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines);
    }
}

TEST(StringsTest, CaseMapping)
{
    EXPECT_EQ(base::lowercase("ABC \xC3\x80\xC3\x89\xC3\x8E"), "abc \xC3\xA0\xC3\xA9\xC3\xAE");
    // Full case mapping can lengthen text: ß uppercases to "SS", so six bytes become seven.
    EXPECT_EQ(base::uppercase("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(base::uppercase("\xCE\xB1\xCE\xB2"), "\xCE\x91\xCE\x92"); // Greek
}

TEST(StringsTest, CaseInsensitiveSearch)
{
    struct Case {
        const char* haystack;
        const char* needle;
        std::optional<Range> range;
    };
    // Ranges are UTF-16 units of the haystack, and matching uses case folding. "STRASSE" covers
    // all 6 units of "Straße", and "ss" matches only the single ß unit at 4. A lone "s" matching
    // half of ß is refused. In "xAxAB" the "A" at 1 is followed by x, so the match is at 3.
    const Case cases[] = {
        { "Bookmark", "MARK", Range { 4, 4 } },
        { "Bookmark", "", std::nullopt },
        { "", "a", std::nullopt },
        { "\xC3\x89" "COLE", "\xC3\xA9" "cole", Range { 0, 5 } }, // ÉCOLE / école
        { "a\xF0\x9F\x98\x80" "Bc", "bC", Range { 3, 2 } }, // after a pair: UTF-16 location
        { "Stra\xC3\x9F" "e", "STRASSE", Range { 0, 6 } }, // sharp s folds to ss
        { "Stra\xC3\x9F" "e", "ss", Range { 4, 1 } },
        { "\xC3\x9F", "s", std::nullopt }, // half of a folded character is no match
        { "abc", "abcd", std::nullopt },
        { "xAxAB", "ab", Range { 3, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
        EXPECT_EQ(base::rangeOfCaseInsensitive(c.haystack, c.needle), c.range);
        EXPECT_EQ(base::containsCaseInsensitive(c.haystack, c.needle), c.range.has_value());
    }
}

TEST(StringsTest, CaseInsensitiveCompare)
{
    // Results are exactly -1, 0 or 1, and a proper prefix sorts before the longer text.
    EXPECT_EQ(base::compareCaseInsensitive("abc", "ABC"), 0);
    EXPECT_EQ(base::compareCaseInsensitive("abc", "ABD"), -1);
    EXPECT_EQ(base::compareCaseInsensitive("b", "A"), 1);
    EXPECT_EQ(base::compareCaseInsensitive("ab", "abc"), -1);
    EXPECT_TRUE(base::equalsCaseInsensitive("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
    EXPECT_FALSE(base::equalsCaseInsensitive("a", "a "));
}

TEST(StringsTest, LocalizedStandardCompareOrdersNumbersByValue)
{
    // Digit runs compare by value, so "9" comes before "10" and "page10" comes last. Letters
    // compare without case first, and lower case wins only a tie. "page 3" sorts before "page1"
    // here.
    std::vector<std::string> names = { "page10", "Page2", "page1", "page 3", "Chapter", "apple", "page2a", "10", "9" };
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return base::localizedStandardCompare(a, b) < 0; });
    EXPECT_EQ(names,
        (std::vector<std::string> { "9", "10", "apple", "Chapter", "page 3", "page1", "Page2", "page2a", "page10" }));
    EXPECT_EQ(base::localizedStandardCompare("file9.txt", "file10.txt"), -1);
    EXPECT_EQ(base::localizedStandardCompare("x", "x"), 0);
    EXPECT_EQ(base::localizedStandardCompare("a", "A"), -1); // same letter: lower case first
    EXPECT_NE(base::localizedStandardCompare("1", "01"), 0);
}

TEST(StringsTest, SplitJoinReplace)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> parts;
    };
    // Empty fields are kept, so n separators give n+1 parts, and an empty separator leaves the
    // text whole. The loop also joins each case back to its text, checking that join undoes split.
    const Case cases[] = {
        { "a,,b", ",", { "a", "", "b" } },
        { "", ",", { "" } },
        { ",", ",", { "", "" } },
        { "abc", "", { "abc" } },
        { "a::b::", "::", { "a", "b", "" } },
        { "abc", "x", { "abc" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::split(c.text, c.separator), c.parts);
        EXPECT_EQ(base::join(c.parts, c.separator), c.text);
    }
    // Replacements are not searched again, so each of the three "a" becomes "aa" once, giving six.
    // An empty pattern changes nothing.
    EXPECT_EQ(base::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(base::replaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(base::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(base::replaceAll("_preview12_preview", "_preview", ""), "12");
}

TEST(StringsTest, PrefixAndSuffixFollowThePlatformOnEmptyArguments)
{
    // An empty prefix or suffix is false, not true as a plain string match would give.
    EXPECT_TRUE(base::hasPrefix("LastPageFolio_1", "LastPage"));
    EXPECT_FALSE(base::hasPrefix("abc", ""));
    EXPECT_FALSE(base::hasPrefix("ab", "abc"));
    EXPECT_TRUE(base::hasSuffix("book.pdf", ".pdf"));
    EXPECT_FALSE(base::hasSuffix("abc", ""));
}

TEST(StringsTest, PercentEncoding)
{
    struct Case {
        const char* text;
        base::PercentEncodeSet set;
        const char* encoded;
    };
    using Set = base::PercentEncodeSet;
    // Each set keeps its own safe characters and escapes the rest. The query set keeps & = / ? but
    // escapes # and space, and "%" is always written as %25. Every encoded form must decode back
    // to its text.
    const Case cases[] = {
        { "a b&c=d/\xC3\xA9~", Set::Unreserved, "a%20b%26c%3Dd%2F%C3%A9~" },
        { "a b&c=d/?#", Set::UrlQueryAllowed, "a%20b&c=d/?%23" },
        { "/a b/c?d", Set::UrlPathAllowed, "/a%20b/c%3Fd" },
        { "us:er@", Set::UrlUserAllowed, "us%3Aer%40" },
        { "[::1]:80", Set::UrlHostAllowed, "[::1]:80" },
        { "100%", Set::UrlQueryAllowed, "100%25" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::percentEncode(c.text, c.set), c.encoded);
        EXPECT_EQ(base::percentDecode(c.encoded), c.text);
    }
}

TEST(StringsTest, PercentDecodingRefusesBadEscapes)
{
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    // An escape needs two hex digits in either case, and the decoded bytes must form valid UTF-8.
    // "+" stays a plus, and %00 gives a real zero byte.
    const Case cases[] = {
        { "a%20b", "a b" },
        { "%C3%A9", "\xC3\xA9" },
        { "%c3%a9", "\xC3\xA9" },
        { "a+b", "a+b" },
        { "", "" },
        { "%", std::nullopt },
        { "%4", std::nullopt },
        { "abc%", std::nullopt },
        { "%zz", std::nullopt },
        { "%G1", std::nullopt },
        { "%FF", std::nullopt }, // not UTF-8
        { "%C3", std::nullopt }, // truncated sequence
        { "%00", std::string(1, '\0') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::percentDecode(c.text), c.decoded);
    }
}

TEST(StringsTest, UuidsAreVersion4UpperCase)
{
    // The third group must start with 4, the version, and the fourth with 8, 9, A or B, the
    // variant, all in upper case. A hundred calls giving a hundred distinct values shows the UUIDs
    // are not repeated.
    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string uuid = base::makeUuid();
        EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(StringsTest, Base64)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // Padding makes every output a multiple of four. 0xFB 0xFF uses both "+" and "/", the two
    // non-alphanumeric letters.
    const Case cases[] = {
        { {}, "" },
        { { 'f' }, "Zg==" },
        { { 'f', 'o' }, "Zm8=" },
        { { 'f', 'o', 'o' }, "Zm9v" },
        { { 0xFB, 0xFF }, "+/8=" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::base64Encode(c.bytes), c.text);
        EXPECT_EQ(base::base64Decode(c.text), c.bytes);
    }
    // White space between groups is skipped when decoding.
    EXPECT_EQ(base::base64Decode(" Zm9v\n Zg==\n"), (std::vector<uint8_t> { 'f', 'o', 'o', 'f' }));
    // Refused inputs include a length that is not whole, a letter outside the alphabet, data after
    // padding, too much padding, and padding at the start.
    for (const char* bad : { "Z", "Zm9v!", "Zg=a", "Zg===", "=Zg", "Zm9vZ" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base::base64Decode(bad));
    }
}

TEST(StringsTest, Utf8Validation)
{
    EXPECT_TRUE(base::isValidUtf8("a\xC3\xA9\xEF\xBF\xBD"));
    EXPECT_FALSE(base::isValidUtf8("\xC3"));
    EXPECT_FALSE(base::isValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    // Plain letters are passed several at a time: a character, good or broken, is found
    // wherever it falls among them, its sequence cut by the text's end included.
    for (size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        const std::string before(at, 'a');
        const std::string after(at % 11, 'b');
        EXPECT_TRUE(base::isValidUtf8(before + "\xE2\x82\xAC" + after));
        EXPECT_EQ(base::firstInvalidUtf8Byte(before + "\xE2\x82" + after), at);
        EXPECT_EQ(base::firstInvalidUtf8Byte(before + "\xE2\x82"), at);
        EXPECT_EQ(base::firstInvalidUtf8Byte(before + "\x80" + after), at);
        // The fault's offset counts every byte before it: at plain bytes, é's two, then at % 11
        // more. For at = 5 that is 5 + 2 + 5 = 12.
        EXPECT_EQ(base::firstInvalidUtf8Byte(before + "\xC3\xA9" + after + "\xFF"), at + 2 + at % 11);
    }
    std::string out;
    // A surrogate code point has no UTF-8 form, so EF BF BD, the encoding of U+FFFD, is appended
    // in its place.
    base::appendUtf8(out, 0xD800);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

// Long plain runs are passed 32 and 8 bytes at a time: a sequence, good or broken, is judged
// the same wherever it falls against those blocks, a second one after it included.
TEST(StringsTest, Utf8ValidationAcrossTheWideBlocks)
{
    const struct {
        const char* bytes;
        bool valid;
    } sequences[] = {
        { "\xC3\xA9", true },
        { "\xE2\x82\xAC", true },
        { "\xF0\x9F\x98\x80", true },
        { "\xEF\xBF\xBD", true }, // U+FFFD written as such
        { "\xE2\x82", false },
        { "\x80", false },
        { "\xC0\x80", false }, // overlong
        { "\xED\xA0\x80", false }, // a surrogate
        { "\xF4\x90\x80\x80", false },
        { "\xFF", false },
    };
    for (const auto& sequence : sequences) {
        for (size_t at = 0; at < 80; ++at) {
            SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(std::string(sequence.bytes)) << " at " << at);
            // The sequence starts at every offset from 0 to 79, with enough plain text after it
            // that its total length is always 90 plus the sequence.
            const std::string text = std::string(at, 'a') + sequence.bytes + std::string(90 - at, 'b');
            EXPECT_EQ(base::firstInvalidUtf8Byte(text), sequence.valid ? std::nullopt : std::optional<size_t>(at));
            // A fault far after a good sequence is still found where it is.
            const std::string later = text + std::string(at % 37, 'c') + "\x80" + std::string(40, 'd');
            // When the first sequence is valid, the fault is the lone 0x80 after the text and the
            // 'c' run. For é at 3 the text is 3 + 2 + 87 = 92 bytes, plus 3 'c', so the fault is
            // at 95.
            const size_t fault = sequence.valid ? text.size() + at % 37 : at;
            EXPECT_EQ(base::firstInvalidUtf8Byte(later), fault);
        }
    }
}

// One U+FFFD per ill-formed sequence: a lead byte and the continuation bytes that could still
// have completed it count once, any other stray byte alone.
TEST(StringsTest, Utf8BySequenceReplacesEachBrokenCharacterOnce)
{
    const std::string bad = "\xEF\xBF\xBD";
    // A lead byte only absorbs continuation bytes allowed after it. E0 refuses 80, so "E0 80 80"
    // gives three replacements. In "C3 C3 A9" the first C3 is replaced alone and the following é
    // is kept.
    const std::pair<std::string, std::string> cases[] = {
        { "caf\xC3\xA9 \xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBF\xBD" }, // valid, a literal U+FFFD included
        { "caf\xE9 au", "caf" + bad + " au" }, // Latin-1
        { "\xFF\xFE.", bad + bad + "." }, // two stray bytes
        { "\xE2\x82 x", bad + " x" }, // three bytes cut short after two
        { "\xF0\x9F\x98", bad }, // four cut short at the end
        { "\xE0\x80\x80", bad + bad + bad }, // overlong: E0 takes no 80
        { "\xED\xA0\x80", bad + bad + bad }, // a surrogate
        { "\xF4\x90\x80\x80", bad + bad + bad + bad }, // past U+10FFFF
        { "\x80\xBF", bad + bad }, // lone continuation bytes
        { "\xC3\xC3\xA9", bad + "\xC3\xA9" }, // a lead byte then a whole character
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base::validUtf8BySequence(text), expected);
    }
}

} // namespace
