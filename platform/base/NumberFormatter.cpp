// Numbers written and read as a locale writes them: fraction digits, grouping, the shortest
// digits that read back as the same double.

#include "platform/base/Date.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace base {

namespace {

bool isNumberDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr int maxFractionDigitsLimit = 100;

// Shortest decimal digits of |value| and the position of the decimal point: value is
// 0.d1d2d3... x 10^pointPosition.
void shortestDigits(double value, std::string& digits, int& pointPosition)
{
    char buffer[64];
    // With a format but no precision, std::to_chars writes the shortest digits that read back as
    // the same double, in the form "d.ddde±XX". The sign is dropped here, and string() adds it
    // back.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    digits.clear();
    for (const char c : text.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    // The exponent is for d.ddd, and one more puts the point before the first digit: 123.45 gives
    // "1.2345e+02", so digits are "12345" and the point is 3.
    pointPosition = std::stoi(std::string(text.substr(e + 1))) + 1;
}

std::string groupedInteger(const std::string& digits, bool grouping, const std::string& separator)
{
    // Groups run by three from the right, and the first group takes the remainder: "1234567" has
    // remainder 1 and becomes "1,234,567" with ",". Three digits or fewer never get a separator.
    if (!grouping || digits.size() <= 3)
        return digits;
    std::string out;
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i += 3)
        out += separator + digits.substr(i, 3);
    return out;
}

} // namespace

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    // Raising the minimum above the maximum pulls the maximum up with it, so the minimum never
    // exceeds the maximum whichever setter ran last.
    m_minimumFractionDigits = std::clamp(digits, 0, maxFractionDigitsLimit);
    m_maximumFractionDigits = std::max(m_maximumFractionDigits, m_minimumFractionDigits);
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    m_maximumFractionDigits = std::clamp(digits, 0, maxFractionDigitsLimit);
    // Lowering the maximum below the minimum pulls the minimum down with it.
    m_minimumFractionDigits = std::min(m_minimumFractionDigits, m_maximumFractionDigits);
}

std::string NumberFormatter::string(double value) const
{
    // NaN and infinity skip the digit, grouping and fraction rules; infinity keeps its sign.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-\u221E" : "\u221E";
    std::string digits;
    int point = 0;
    shortestDigits(value, digits, point);
    if (value == 0) {
        digits.assign(1, '0');
        point = 1;
    }

    // Round half to even, on the decimal digits, to the maximum fraction digits.
    const int keep = point + m_maximumFractionDigits;
    // keep is how many leading digits survive. Below zero, the first digit lies past the rounding
    // place by more than one, so it can never round up: 0.0004 with two fraction digits has point
    // -3, keep -1, and prints 0.
    if (keep < 0) {
        digits.assign(1, '0');
        point = 1;
    } else if (static_cast<size_t>(keep) < digits.size()) {
        const char dropped = digits[static_cast<size_t>(keep)];
        const bool restNonZero = digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
        const char lastKept = keep > 0 ? digits[static_cast<size_t>(keep) - 1] : '0';
        // A 5 rounds to even only when no nonzero digit follows it. Rounding works on the shortest
        // decimal digits, not on the binary value: with no fraction digits 2.5 keeps "2" and 3.5
        // gives "4". With keep 0 the last kept digit counts as 0, so 0.5 gives 0.
        const bool roundUp = dropped > '5' || (dropped == '5' && (restNonZero || (lastKept - '0') % 2 == 1));
        digits.resize(static_cast<size_t>(keep));
        if (roundUp) {
            int k = keep - 1;
            // A carry turns trailing 9s to 0. Running off the front adds a leading 1 and moves the
            // point: 0.96 with one fraction digit ("96", point 0) becomes "10" with point 1,
            // printed as "1".
            while (k >= 0 && digits[static_cast<size_t>(k)] == '9')
                digits[static_cast<size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<size_t>(k)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        // Rounding down with keep 0 leaves no digits, so the result becomes a lone 0.
        if (digits.empty()) {
            digits.assign(1, '0');
            point = 1;
        }
    }

    std::string integer;
    std::string fraction;
    // Point at or below zero puts zeros after "0."; a point past the digits pads the integer part
    // (1.5e20 is "15" with point 21); otherwise the digits are split at the point.
    if (point <= 0) {
        integer = "0";
        fraction = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        integer = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        integer = digits.substr(0, static_cast<size_t>(point));
        fraction = digits.substr(static_cast<size_t>(point));
    }
    // Trailing zeros are trimmed down to the minimum, then the fraction is padded up to the
    // minimum and cut to the maximum: with minimum 2, 1.5 prints as "1.50".
    while (static_cast<int>(fraction.size()) > m_minimumFractionDigits && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (static_cast<int>(fraction.size()) < m_minimumFractionDigits)
        fraction.append(static_cast<size_t>(m_minimumFractionDigits) - fraction.size(), '0');
    if (static_cast<int>(fraction.size()) > m_maximumFractionDigits)
        fraction.resize(static_cast<size_t>(m_maximumFractionDigits));

    // The minus sign is kept only when a nonzero digit is shown, so -0.001 with two fraction
    // digits prints "0", not "-0".
    const bool isZero = integer.find_first_not_of('0') == std::string::npos
        && fraction.find_first_not_of('0') == std::string::npos;
    // Capping the erase at size - 1 keeps a single 0 when the integer part is all zeros.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
    std::string out = (value < 0 && !isZero) ? "-" : "";
    out += groupedInteger(integer, m_usesGrouping, m_groupingSeparator);
    if (!fraction.empty())
        out += m_decimalSeparator + fraction;
    return out;
}

std::string NumberFormatter::string(int64_t value) const
{
    std::string digits = std::to_string(value);
    const bool negative = value < 0;
    // The sign is taken off before grouping and put back after, so a separator never follows the
    // minus.
    if (negative)
        digits.erase(0, 1);
    std::string out = negative ? "-" : "";
    out += groupedInteger(digits, m_usesGrouping, m_groupingSeparator);
    // An integer has no fraction, so only the minimum's zeros are appended and the maximum has no
    // effect.
    if (m_minimumFractionDigits > 0)
        out += m_decimalSeparator + std::string(static_cast<size_t>(m_minimumFractionDigits), '0');
    return out;
}

std::optional<double> NumberFormatter::number(std::string_view text) const
{
    const std::string trimmed = trimWhitespaceAndNewlines(text);
    std::string clean;
    // The locale's text is rebuilt as C-locale text for from_chars: the decimal separator becomes
    // '.', grouping separators are dropped, and a leading '+' is dropped because from_chars does
    // not accept one.
    size_t i = 0;
    if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
        if (trimmed[i] == '-')
            clean.push_back('-');
        ++i;
    }
    bool sawDigit = false;
    bool sawPoint = false;
    bool sawExponent = false;
    while (i < trimmed.size()) {
        const char c = trimmed[i];
        if (isNumberDigit(c)) {
            clean.push_back(c);
            sawDigit = true;
            ++i;
        } else if (!sawPoint && !sawExponent && !m_decimalSeparator.empty()
            && std::string_view(trimmed).substr(i).starts_with(m_decimalSeparator)) {
            // Only one decimal separator is taken, and none in the exponent. It is tried before
            // the grouping separator, so if the two are equal it reads as the point.
            clean.push_back('.');
            sawPoint = true;
            i += m_decimalSeparator.size();
        } else if (!sawPoint && !sawExponent && sawDigit && !m_groupingSeparator.empty()
            && std::string_view(trimmed).substr(i).starts_with(m_groupingSeparator)) {
            // Grouping separators are skipped only after a digit and before any point, with their
            // spacing unchecked: "1,2,34" reads as 1234 with ",".
            i += m_groupingSeparator.size();
        } else if (sawDigit && !sawExponent && (c == 'e' || c == 'E')) {
            clean.push_back('e');
            sawExponent = true;
            ++i;
            // An exponent needs a digit before it, at most one sign after it, and then a digit:
            // "1e" and "1e+" fail.
            if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+'))
                clean.push_back(trimmed[i++]);
            if (i >= trimmed.size() || !isNumberDigit(trimmed[i]))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A sign or separators alone, such as "-" or ",", hold no digit and give nothing.
    if (!sawDigit)
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (result.ptr != clean.data() + clean.size())
        return std::nullopt;
    // Values too large or too small for a double give nothing, rather than infinity or zero.
    if (result.ec == std::errc::result_out_of_range)
        return std::nullopt;
    return value;
}

} // namespace base
