/*
 * Writes a list marker's number as text in the counting system its style names. Four helpers do
 * the counting: numeric places digits by position, alphabetic counts with letters in a base that
 * has no zero, additive takes the largest weighted symbols first, and chinese writes informal
 * Chinese numerals. counted picks the helper and symbol table for each style and answers nothing
 * where a style does not write the value. listMarkerText then adds the suffix, or falls back to
 * decimal figures and a full stop.
 */
#include "companion/renderer/ListCounters.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

namespace {

using Style = lectoro::EPUBListMarkerStyle;
using Symbols = std::span<const std::string_view>;
using Weighted = std::span<const std::pair<int64_t, std::string_view>>;

// Digits by their place: 0 is the first symbol, and a number below 0 takes a sign.
std::string numeric(int64_t value, Symbols digits)
{
    // The base is the size of the symbol set. The magnitude is taken in unsigned arithmetic, so
    // even the most negative int64_t negates without overflow.
    const auto base = static_cast<uint64_t>(digits.size());
    uint64_t left = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::vector<std::string_view> written;
    // A do-while writes at least one digit, so 0 becomes the set's first symbol. Example: -12 in
    // decimal collects "2" then "1", which are reversed and signed to "-12".
    do {
        written.push_back(digits[left % base]);
        left /= base;
    } while (left > 0);
    std::string text = value < 0 ? "-" : "";
    for (auto digit = written.rbegin(); digit != written.rend(); ++digit)
        text += *digit;
    return text;
}

// a…z, aa…az, ba…: from 1 only.
std::optional<std::string> alphabetic(int64_t value, Symbols letters)
{
    // Letters have no zero and no sign, so 0 and negative values are refused and fall back to
    // figures.
    if (value < 1)
        return std::nullopt;
    const auto base = static_cast<uint64_t>(letters.size());
    auto left = static_cast<uint64_t>(value);
    std::vector<std::string_view> written;
    while (left > 0) {
        // Stepping down by one before taking each letter makes the count run without a zero.
        // Example with 26 letters: 27 gives left 26, letter "a", left 1, then left 0, letter "a",
        // so "aa"; 26 gives "z".
        --left;
        written.push_back(letters[left % base]);
        left /= base;
    }
    std::string text;
    for (auto letter = written.rbegin(); letter != written.rend(); ++letter)
        text += *letter;
    return text;
}

// The largest values first, each as often as it goes in; within [first, last] only, and
// nothing where the symbols cannot add up to the number.
std::optional<std::string> additive(int64_t value, Weighted symbols, int64_t first, int64_t last)
{
    // The range is checked first, so a value past what the system writes answers nothing rather
    // than a long run of its largest symbol.
    if (value < first || value > last)
        return std::nullopt;
    std::string text;
    // The weights must be listed from largest to smallest for this greedy pass. Example: 1994 in
    // roman takes m, cm, xc and iv, giving "mcmxciv".
    for (const auto& [weight, symbol] : symbols) {
        for (; value >= weight; value -= weight)
            text += symbol;
    }
    // A remainder means no symbol fits the last part. An empty text could only come from a value
    // of 0 or less. Either way nothing is answered.
    if (value != 0 || text.empty())
        return std::nullopt;
    return text;
}

// Chinese numerals as written informally: a digit and its place's mark (十, 百, 千), a
// run of zeros read as one 零 and none at the end, and 10 to 19 without the leading 一.
std::optional<std::string> chinese(int64_t value)
{
    static constexpr std::string_view digits[] = { "零", "一", "二", "三", "四", "五", "六", "七", "八", "九" };
    static constexpr std::string_view places[] = { "", "十", "百", "千" };
    // Only up to the thousands place is written. The bound also makes the negation below safe.
    if (value < -9999 || value > 9999)
        return std::nullopt;
    if (value == 0)
        return std::string(digits[0]);
    std::string text = value < 0 ? "負" : "";
    const int64_t number = value < 0 ? -value : value;
    // The digits from units up to thousands, indexed by place.
    int place[4] = { static_cast<int>(number % 10), static_cast<int>(number / 10 % 10),
        static_cast<int>(number / 100 % 10), static_cast<int>(number / 1000 % 10) };
    // The highest place that is not zero. The number is non-zero here, so both scans stop.
    int highest = 3;
    while (place[highest] == 0)
        --highest;
    // Places below the lowest non-zero digit are never visited, so no 零 ends the number.
    int lowest = 0;
    while (place[lowest] == 0)
        ++lowest;
    // One 零 stands for a run of zeros. Example: 1005 has places {5,0,0,1} and gives 一千, 零 (the
    // second zero is skipped), then 五, so 一千零五.
    bool zeroWritten = false;
    for (int at = highest; at >= lowest; --at) {
        if (place[at] == 0) {
            if (!zeroWritten)
                text += digits[0];
            zeroWritten = true;
            continue;
        }
        zeroWritten = false;
        // The leading 一 is dropped only when the tens place is the highest: 15 gives 十五, but 115
        // keeps it as 一百一十五.
        if (!(at == 1 && highest == 1 && place[1] == 1))
            text += digits[place[at]];
        text += places[at];
    }
    return text;
}

// Letter sets for the alphabetic styles. A set's size is the base its count runs in.
constexpr std::string_view latinLower[] = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z" };
constexpr std::string_view latinUpper[] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z" };
constexpr std::string_view greek[] = { "α", "β", "γ", "δ", "ε", "ζ", "η", "θ", "ι", "κ", "λ", "μ", "ν", "ξ", "ο", "π",
    "ρ", "σ", "τ", "υ", "φ", "χ", "ψ", "ω" };
constexpr std::string_view hiragana[] = { "あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す",
    "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む",
    "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "ゐ", "ゑ", "を", "ん" };
constexpr std::string_view katakana[] = { "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス",
    "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ", "ム",
    "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ヰ", "ヱ", "ヲ", "ン" };
constexpr std::string_view hiraganaIroha[] = { "い", "ろ", "は", "に", "ほ", "へ", "と", "ち", "り", "ぬ", "る", "を",
    "わ", "か", "よ", "た", "れ", "そ", "つ", "ね", "な", "ら", "む", "う", "ゐ", "の", "お", "く", "や", "ま", "け", "ふ",
    "こ", "え", "て", "あ", "さ", "き", "ゆ", "め", "み", "し", "ゑ", "ひ", "も", "せ", "す" };
constexpr std::string_view katakanaIroha[] = { "イ", "ロ", "ハ", "ニ", "ホ", "ヘ", "ト", "チ", "リ", "ヌ", "ル", "ヲ",
    "ワ", "カ", "ヨ", "タ", "レ", "ソ", "ツ", "ネ", "ナ", "ラ", "ム", "ウ", "ヰ", "ノ", "オ", "ク", "ヤ", "マ", "ケ", "フ",
    "コ", "エ", "テ", "ア", "サ", "キ", "ユ", "メ", "ミ", "シ", "ヱ", "ヒ", "モ", "セ", "ス" };

// Digit sets of ten for numeric, each digit at the index of its value.
constexpr std::string_view decimalDigits[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
constexpr std::string_view cjkDigits[] = { "〇", "一", "二", "三", "四", "五", "六", "七", "八", "九" };
constexpr std::string_view arabicIndicDigits[] = { "٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩" };
constexpr std::string_view devanagariDigits[] = { "०", "१", "२", "३", "४", "५", "६", "७", "८", "९" };
constexpr std::string_view persianDigits[] = { "۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹" };
constexpr std::string_view thaiDigits[] = { "๐", "๑", "๒", "๓", "๔", "๕", "๖", "๗", "๘", "๙" };

// Weighted sets for additive, listed from largest to smallest weight as its greedy pass needs.
constexpr std::pair<int64_t, std::string_view> romanLower[] = { { 1000, "m" }, { 900, "cm" }, { 500, "d" },
    { 400, "cd" }, { 100, "c" }, { 90, "xc" }, { 50, "l" }, { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" },
    { 4, "iv" }, { 1, "i" } };
constexpr std::pair<int64_t, std::string_view> romanUpper[] = { { 1000, "M" }, { 900, "CM" }, { 500, "D" },
    { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" }, { 40, "XL" }, { 10, "X" }, { 9, "IX" }, { 5, "V" },
    { 4, "IV" }, { 1, "I" } };
constexpr std::pair<int64_t, std::string_view> armenianUpper[] = { { 9000, "Ք" }, { 8000, "Փ" }, { 7000, "Ւ" },
    { 6000, "Ց" }, { 5000, "Ր" }, { 4000, "Տ" }, { 3000, "Վ" }, { 2000, "Ս" }, { 1000, "Ռ" }, { 900, "Ջ" },
    { 800, "Պ" }, { 700, "Չ" }, { 600, "Ո" }, { 500, "Շ" }, { 400, "Ն" }, { 300, "Յ" }, { 200, "Մ" }, { 100, "Ճ" },
    { 90, "Ղ" }, { 80, "Ձ" }, { 70, "Հ" }, { 60, "Կ" }, { 50, "Ծ" }, { 40, "Խ" }, { 30, "Լ" }, { 20, "Ի" },
    { 10, "Ժ" }, { 9, "Թ" }, { 8, "Ը" }, { 7, "Է" }, { 6, "Զ" }, { 5, "Ե" }, { 4, "Դ" }, { 3, "Գ" }, { 2, "Բ" },
    { 1, "Ա" } };
constexpr std::pair<int64_t, std::string_view> armenianLower[] = { { 9000, "ք" }, { 8000, "փ" }, { 7000, "ւ" },
    { 6000, "ց" }, { 5000, "ր" }, { 4000, "տ" }, { 3000, "վ" }, { 2000, "ս" }, { 1000, "ռ" }, { 900, "ջ" },
    { 800, "պ" }, { 700, "չ" }, { 600, "ո" }, { 500, "շ" }, { 400, "ն" }, { 300, "յ" }, { 200, "մ" }, { 100, "ճ" },
    { 90, "ղ" }, { 80, "ձ" }, { 70, "հ" }, { 60, "կ" }, { 50, "ծ" }, { 40, "խ" }, { 30, "լ" }, { 20, "ի" },
    { 10, "ժ" }, { 9, "թ" }, { 8, "ը" }, { 7, "է" }, { 6, "զ" }, { 5, "ե" }, { 4, "դ" }, { 3, "գ" }, { 2, "բ" },
    { 1, "ա" } };
constexpr std::pair<int64_t, std::string_view> georgian[] = { { 10000, "ჵ" }, { 9000, "ჰ" }, { 8000, "ჯ" },
    { 7000, "ჴ" }, { 6000, "ხ" }, { 5000, "ჭ" }, { 4000, "წ" }, { 3000, "ძ" }, { 2000, "ც" }, { 1000, "ჩ" },
    { 900, "შ" }, { 800, "ყ" }, { 700, "ღ" }, { 600, "ქ" }, { 500, "ფ" }, { 400, "ჳ" }, { 300, "ტ" }, { 200, "ს" },
    { 100, "რ" }, { 90, "ჟ" }, { 80, "პ" }, { 70, "ო" }, { 60, "ჲ" }, { 50, "ნ" }, { 40, "მ" }, { 30, "ლ" },
    { 20, "კ" }, { 10, "ი" }, { 9, "თ" }, { 8, "ჱ" }, { 7, "ზ" }, { 6, "ვ" }, { 5, "ე" }, { 4, "დ" }, { 3, "გ" },
    { 2, "ბ" }, { 1, "ა" } };
// Thousands with a geresh; 15 and 16 as 9+6 and 9+7, so they spell no name of God.
constexpr std::pair<int64_t, std::string_view> hebrew[] = { { 10000, "י׳" }, { 9000, "ט׳" }, { 8000, "ח׳" },
    { 7000, "ז׳" }, { 6000, "ו׳" }, { 5000, "ה׳" }, { 4000, "ד׳" }, { 3000, "ג׳" }, { 2000, "ב׳" }, { 1000, "א׳" },
    { 400, "ת" }, { 300, "ש" }, { 200, "ר" }, { 100, "ק" }, { 90, "צ" }, { 80, "פ" }, { 70, "ע" }, { 60, "ס" },
    { 50, "נ" }, { 40, "מ" }, { 30, "ל" }, { 20, "כ" }, { 19, "יט" }, { 18, "יח" }, { 17, "יז" }, { 16, "טז" },
    { 15, "טו" }, { 10, "י" }, { 9, "ט" }, { 8, "ח" }, { 7, "ז" }, { 6, "ו" }, { 5, "ה" }, { 4, "ד" }, { 3, "ג" },
    { 2, "ב" }, { 1, "א" } };

// The number in its system, without its suffix; nothing where the system does not write it.
std::optional<std::string> counted(Style style, int64_t value)
{
    // Shapes and plain decimal answer nothing here. listMarkerText treats shapes itself and writes
    // decimal with std::to_string.
    switch (style) {
    case Style::Disc:
    case Style::Circle:
    case Style::Square:
    case Style::Decimal:
        return std::nullopt;
    case Style::DecimalLeadingZero: {
        // Two figures at least, the sign counted in them.
        std::string figures = numeric(value, decimalDigits);
        // The sign counts as a figure: 7 gives "07", but -5 stays "-5".
        return figures.size() < 2 ? "0" + figures : figures;
    }
    case Style::LowerAlpha:
        return alphabetic(value, latinLower);
    case Style::UpperAlpha:
        return alphabetic(value, latinUpper);
    case Style::LowerGreek:
        return alphabetic(value, greek);
    case Style::Hiragana:
        return alphabetic(value, hiragana);
    case Style::Katakana:
        return alphabetic(value, katakana);
    case Style::HiraganaIroha:
        return alphabetic(value, hiraganaIroha);
    case Style::KatakanaIroha:
        return alphabetic(value, katakanaIroha);
    case Style::LowerRoman:
        // Values outside 1 to 3999 answer nothing and are written in figures.
        return additive(value, romanLower, 1, 3999);
    case Style::UpperRoman:
        return additive(value, romanUpper, 1, 3999);
    case Style::UpperArmenian:
        return additive(value, armenianUpper, 1, 9999);
    case Style::LowerArmenian:
        return additive(value, armenianLower, 1, 9999);
    case Style::Georgian:
        return additive(value, georgian, 1, 19999);
    case Style::Hebrew:
        return additive(value, hebrew, 1, 10999);
    case Style::CjkDecimal:
        // Unlike the other digit systems, negatives are refused here and fall back to figures, so
        // -3 is marked "-3.".
        return value < 0 ? std::nullopt : std::optional(numeric(value, cjkDigits));
    case Style::CjkIdeographic:
        return chinese(value);
    case Style::ArabicIndic:
        // These digit systems write a negative value with a leading "-".
        return numeric(value, arabicIndicDigits);
    case Style::Devanagari:
        return numeric(value, devanagariDigits);
    case Style::Persian:
        return numeric(value, persianDigits);
    case Style::Thai:
        return numeric(value, thaiDigits);
    }
    // Reached only for a style value that no case names.
    return std::nullopt;
}

bool isShape(Style style)
{
    // Shapes carry no number, so their marker text is empty.
    return style == Style::Disc || style == Style::Circle || style == Style::Square;
}

// The Japanese and Chinese systems end in an ideographic comma, the others in a full stop.
bool endsInComma(Style style)
{
    return style == Style::CjkDecimal || style == Style::CjkIdeographic || style == Style::Hiragana
        || style == Style::Katakana || style == Style::HiraganaIroha || style == Style::KatakanaIroha;
}

} // namespace

std::string listMarkerText(const lectoro::EPUBListMarker& marker)
{
    // A shape's marker has no suffix either.
    if (isShape(marker.style))
        return {};
    if (auto text = counted(marker.style, marker.value))
        return *text + (endsInComma(marker.style) ? "、" : ".");
    // Plain decimal, and any value a system refused, is written in figures: lower-alpha 0 gives
    // "0.", upper-roman 4000 gives "4000.".
    return std::to_string(marker.value) + ".";
}

} // namespace companion
