/*
 * Answers per character or per language tag the questions that text setting asks. Each answer
 * comes from utf8proc's Unicode tables behind a cheap first check: a code-point bound for shaping,
 * an ASCII branch for reading direction, and a short length check for language tags. None of the
 * functions keep state, so any thread may call them in any order.
 */
#include "platform/base/Scripts.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

namespace base {

bool isCombiningMark(char32_t codePoint)
{
    auto category = utf8proc_category(static_cast<utf8proc_int32_t>(codePoint));
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

bool needsShaping(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    // Hebrew's points and cantillation (its letters need nothing), Arabic, Syriac, Thaana,
    // N'Ko, the Indic scripts, Sinhala, Tibetan, Myanmar, Khmer, and Arabic's presentation
    // forms and extensions.
    static constexpr Range ranges[] = {
        { 0x0591, 0x05C7 }, { 0x0600, 0x07FF }, { 0x0860, 0x08FF }, { 0x0900, 0x0DFF }, { 0x0F00, 0x0FFF },
        { 0x1000, 0x109F }, { 0x1780, 0x17FF }, { 0xFB50, 0xFDFF }, { 0xFE70, 0xFEFF },
    };
    // Everything below the first range, including all of ASCII and Latin, is rejected before the
    // table scan.
    if (c < 0x0591)
        return false;
    bool inRange = std::any_of(std::begin(ranges), std::end(ranges),
        [c](const Range& range) { return c >= range.first && c <= range.last; });
    if (!inRange)
        return false;
    auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    // Being inside a range is not enough: only letters (Lu through Lo) and combining marks are
    // shaped. An Arabic-Indic digit such as U+0660 lies in the Arabic range but is a number (Nd),
    // so it answers false.
    return (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO) || isCombiningMark(c);
}

ReadingWay readingWayOf(char32_t codePoint)
{
    if (codePoint < 0x80) {
        if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z'))
            return ReadingWay::LeftToRight;
        return codePoint >= '0' && codePoint <= '9' ? ReadingWay::Number : ReadingWay::Neutral;
    }
    // Values past the last code point are answered before utf8proc's property table is consulted
    // with them.
    if (codePoint > 0x10FFFF)
        return ReadingWay::Neutral;
    switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint))->bidi_class) {
    case UTF8PROC_BIDI_CLASS_L:
        return ReadingWay::LeftToRight;
    case UTF8PROC_BIDI_CLASS_R:
    case UTF8PROC_BIDI_CLASS_AL:
        return ReadingWay::RightToLeft;
    // European and Arabic numbers are one group here; every other class, including marks and
    // separators, is Neutral.
    case UTF8PROC_BIDI_CLASS_EN:
    case UTF8PROC_BIDI_CLASS_AN:
        return ReadingWay::Number;
    default:
        return ReadingWay::Neutral;
    }
}

bool isRightToLeftLanguage(std::string_view languageTag)
{
    std::string_view primary = languageTag.substr(0, languageTag.find_first_of("-_"));
    while (!primary.empty() && std::isspace(static_cast<unsigned char>(primary.front())))
        primary.remove_prefix(1);
    // The primary subtag is cut at the first '-' or '_' before leading spaces are dropped, and
    // anything longer than three letters cannot match. An empty tag gives an empty code, which
    // matches nothing.
    if (primary.size() > 3)
        return false;
    char lower[3] {};
    for (size_t at = 0; at < primary.size(); ++at)
        lower[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(primary[at])));
    // The lowered copy lets "CKB_IQ" match as "ckb"; only as many bytes as the subtag holds are
    // compared.
    const std::string_view code(lower, primary.size());
    // Old codes ("iw", "ji") are still met in older books.
    static constexpr std::array<std::string_view, 16> rightToLeft { "ar", "he", "iw", "fa", "ur", "yi", "ji", "ps",
        "sd", "dv", "ckb", "ug", "syr", "arc", "nqo", "ks" };
    return std::find(rightToLeft.begin(), rightToLeft.end(), code) != rightToLeft.end();
}

} // namespace base
