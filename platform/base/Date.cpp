/*
 * Converts between Date values, which are double seconds since 1970 in UTC, and civil calendar
 * fields. It also formats and parses dates with letter patterns. Process-wide clock state sits
 * behind one mutex: an optional pinned "now", the local zone offset and a locale identifier.
 * TimeZone::local and a DateFormatter without its own settings read that state at each call. Both
 * string() and date() re-tokenize the pattern into literal runs and letter fields. string()
 * renders the fields of civilTime, while date() fills ParsedFields from the text and turns them
 * back into a Date through dateFromCivilTime.
 */
#include "platform/base/Date.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>

namespace base {

// --- Clock -------------------------------------------------------------------------

namespace {

// The default locale en_US_POSIX gives the US week rules in weekRulesForLocale.
struct ClockState {
    std::mutex mutex;
    std::optional<Date> pinnedNow;
    int localOffset = 0;
    std::string locale = "en_US_POSIX";
};

ClockState& clockState()
{
    static ClockState state;
    return state;
}

} // namespace

Date Date::now()
{
    return Clock::now();
}

Date Clock::now()
{
    {
        auto& state = clockState();
        std::lock_guard lock(state.mutex);
        // The pinned value is copied out under the lock; the system clock is read only when
        // nothing is pinned.
        if (state.pinnedNow)
            return *state.pinnedNow;
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return Date { std::chrono::duration<double>(since).count() };
}

void Clock::setNowForTesting(std::optional<Date> date)
{
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    // Passing nullopt unpins the clock, so it returns to the system clock.
    state.pinnedNow = date;
}

int Clock::localTimeZoneOffset()
{
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    return state.localOffset;
}

// The offset is stored as given, with no range check.
void Clock::setLocalTimeZoneOffset(int secondsEastOfUTC)
{
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    state.localOffset = secondsEastOfUTC;
}

std::string Clock::localeIdentifier()
{
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    return state.locale;
}

void Clock::setLocaleIdentifier(std::string id)
{
    auto& state = clockState();
    std::lock_guard lock(state.mutex);
    state.locale = std::move(id);
}

// --- Time zones --------------------------------------------------------------------

TimeZone TimeZone::local()
{
    // Read on every call, so a later setLocalTimeZoneOffset changes every formatter that has no
    // zone of its own.
    return TimeZone { Clock::localTimeZoneOffset() };
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads "+hh", "+hhmm", "+hh:mm", "+h", "+h:mm" at `i`; answers seconds.
std::optional<int> readSignedOffset(std::string_view text, size_t& i)
{
    if (i >= text.size() || (text[i] != '+' && text[i] != '-'))
        return std::nullopt;
    const int sign = text[i] == '-' ? -1 : 1;
    size_t j = i + 1;
    size_t digits = 0;
    // At most four digits are read. Three digits fail below. "+12345" reads "+1234" and leaves the
    // "5" for the caller.
    while (j + digits < text.size() && isDigit(text[j + digits]) && digits < 4)
        ++digits;
    int hours = 0;
    int minutes = 0;
    if (digits == 0)
        return std::nullopt;
    // One or two digits are hours, with optional ":mm": "+5:30" gives 19800 and "+05" gives 18000.
    if (digits <= 2) {
        for (size_t k = 0; k < digits; ++k)
            hours = hours * 10 + (text[j + k] - '0');
        j += digits;
        if (j < text.size() && text[j] == ':') {
            // A colon must be followed by two digits, so "+05:3" fails.
            if (text.size() - j < 3 || !isDigit(text[j + 1]) || !isDigit(text[j + 2]))
                return std::nullopt;
            minutes = (text[j + 1] - '0') * 10 + (text[j + 2] - '0');
            j += 3;
        }
    } else if (digits == 4) {
        hours = (text[j] - '0') * 10 + (text[j + 1] - '0');
        minutes = (text[j + 2] - '0') * 10 + (text[j + 3] - '0');
        j += 4;
    } else {
        return std::nullopt;
    }
    // Values such as "+24" or "+0560" are rejected. The index moves only on success.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    i = j;
    return sign * (hours * 3600 + minutes * 60);
}

// "Z", "GMT", "UTC", optionally followed by an offset, or a bare offset.
std::optional<int> readZone(std::string_view text, size_t& i)
{
    // Only an uppercase "Z" is accepted.
    if (i < text.size() && text[i] == 'Z') {
        ++i;
        return 0;
    }
    for (const std::string_view prefix : { "GMT", "UTC" }) {
        // "GMT" alone gives 0 and "GMT+5" gives 18000. "GMT+" with no digits fails as a whole. Any
        // other text after the prefix is left for the caller.
        if (text.substr(i).starts_with(prefix)) {
            size_t j = i + prefix.size();
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
                const auto offset = readSignedOffset(text, j);
                if (!offset)
                    return std::nullopt;
                i = j;
                return offset;
            }
            i = j;
            return 0;
        }
    }
    return readSignedOffset(text, i);
}

} // namespace

std::optional<TimeZone> TimeZone::named(std::string_view name)
{
    size_t i = 0;
    // The whole name must be read: "UTC+01:00" parses, while "UTC " is rejected.
    const auto offset = readZone(name, i);
    if (!offset || i != name.size())
        return std::nullopt;
    return TimeZone { *offset };
}

// --- Civil time --------------------------------------------------------------------

namespace {

// About 285,000 years: microseconds still fit in 64 bits.
constexpr double maxSeconds = 9e12;

// Counts days from 1970-01-01 in the proleptic Gregorian calendar, with years starting in March so
// the leap day falls last. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
// 584388+135080-719468=0.
int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    // Floors the era for negative years, so year -1 falls in era -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: day 0 gives 1970, 1, 1.
void civilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next year, since the internal year starts in March.
    y += m <= 2;
}

bool isLeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Needs m in 1...12. dateFromCivilTime checks the month before calling this.
int daysInMonth(int64_t y, int m)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Rounds toward negative infinity: floorDiv(-1, 1000000) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// 1 = Sunday ... 7 = Saturday; day 0 (1970-01-01) was a Thursday.
int weekdayOfDay(int64_t days)
{
    // Day 0 gives (0+11)%7+1 = 5 (Thursday). Day -1 gives 10%7+1 = 4 (Wednesday).
    return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

// Microseconds since 1970 in the zone, rounded so that 0.123 s reads as 123 ms and not
// 122.99999 ms.
int64_t localMicroseconds(Date date, int offset)
{
    double seconds = date.timeIntervalSince1970;
    // NaN and infinities read as the epoch.
    if (!std::isfinite(seconds))
        seconds = 0;
    // At ±9e12 seconds, the value times 1e6 is 9e18, which is still below the int64 limit of about
    // 9.22e18.
    seconds = std::clamp(seconds, -maxSeconds, maxSeconds);
    // Rounding to the nearest value turns 0.123*1e6, stored as 122999.99..., into 123000.
    return std::llround(seconds * 1e6) + static_cast<int64_t>(offset) * 1000000;
}

} // namespace

CivilTime civilTime(Date date, int secondsFromGMT)
{
    // For example, -0.5 s at offset 0 gives micros -500000, seconds -1 and days -1. That is
    // 1969-12-31 23:59:59 with fraction 0.5.
    const int64_t micros = localMicroseconds(date, secondsFromGMT);
    const int64_t seconds = floorDiv(micros, 1000000);
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - days * 86400;
    CivilTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(secondOfDay / 3600);
    t.minute = static_cast<int>(secondOfDay / 60 % 60);
    t.second = static_cast<int>(secondOfDay % 60);
    t.fraction = static_cast<double>(micros - seconds * 1000000) / 1e6;
    t.weekday = weekdayOfDay(days);
    return t;
}

std::optional<Date> dateFromCivilTime(const CivilTime& t, int secondsFromGMT)
{
    // Each field is range-checked, including February 29 in leap years only. A NaN fraction fails,
    // because NaN >= 0 is false.
    if (t.year < -200000 || t.year > 200000 || t.month < 1 || t.month > 12 || t.day < 1
        || t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59
        || t.second < 0 || t.second > 59 || !(t.fraction >= 0 && t.fraction < 1))
        return std::nullopt;
    const int64_t days = daysFromCivil(t.year, t.month, t.day);
    // Subtracting the offset turns local wall time into UTC: 12:00 at +3600 becomes 11:00 UTC.
    const int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second - secondsFromGMT;
    return Date { static_cast<double>(seconds) + t.fraction };
}

// --- Week-based year ---------------------------------------------------------------

namespace {

struct WeekRules {
    int firstWeekday; // 1 = Sunday
    int minimalDaysInFirstWeek;
};

WeekRules weekRulesForLocale(std::string_view locale)
{
    // Language and region: "en_US_POSIX" -> en, US; "de-DE" -> de, DE.
    const std::string normalized = replaceAll(locale, "-", "_");
    const auto parts = split(normalized, "_");
    const std::string language = parts.empty() ? std::string() : lowercase(parts[0]);
    const std::string region = parts.size() > 1 ? uppercase(parts[1]) : std::string();
    // "en_US_POSIX" and "en-US" give language en and region US. "en", or an empty identifier, also
    // gets US rules, while "en_GB" or "de" does not.
    const bool american = region == "US" || (region.empty() && (language == "en" || language.empty()));
    if (american)
        return WeekRules { 1, 1 };
    // Monday first, and the first week needs at least four days in the new year.
    return WeekRules { 2, 4 };
}

int64_t firstDayOfWeekYear(int64_t year, WeekRules rules)
{
    const int64_t january1 = daysFromCivil(year, 1, 1);
    // The offset is the number of days from the week's start back to January 1. In 2021, January 1
    // is a Friday (6), so Monday rules give offset 4. Only 3 days remain, fewer than 4, so the
    // week year starts on January 4.
    const int offset = (weekdayOfDay(january1) - rules.firstWeekday + 7) % 7;
    const int64_t weekStart = january1 - offset;
    return 7 - offset >= rules.minimalDaysInFirstWeek ? weekStart : weekStart + 7;
}

int64_t weekYear(const CivilTime& t, WeekRules rules)
{
    const int64_t day = daysFromCivil(t.year, t.month, t.day);
    // A day on or after next year's first week belongs to the next week year; a day before this
    // year's first week belongs to the previous one.
    if (day >= firstDayOfWeekYear(t.year + 1, rules))
        return t.year + 1;
    if (day < firstDayOfWeekYear(t.year, rules))
        return t.year - 1;
    return t.year;
}

// --- Patterns ----------------------------------------------------------------------

constexpr std::array<const char*, 12> monthNames = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };
constexpr std::array<const char*, 12> shortMonthNames = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
    "Oct", "Nov", "Dec" };
constexpr std::array<const char*, 7> weekdayNames = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
    "Saturday" };
// The names are English whatever the locale, which affects only week rules.
constexpr std::array<const char*, 7> shortWeekdayNames = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

// Letter 0 marks a literal run kept in `literal`. Otherwise the token stands for `letter` repeated
// `count` times.
struct Token {
    char letter = 0; // 0: literal text
    int count = 0;
    std::string literal;
};

// Fields read as digits by date(). M and L count only up to two letters; from three letters on,
// they are names.
bool isNumericField(const Token& token)
{
    switch (token.letter) {
    case 'y':
    case 'Y':
    case 'd':
    case 'H':
    case 'h':
    case 'K':
    case 'k':
    case 'm':
    case 's':
    case 'S':
        return true;
    case 'M':
    case 'L':
        return token.count <= 2;
    default:
        return false;
    }
}

std::optional<std::vector<Token>> tokenize(std::string_view pattern)
{
    // Any other ASCII letter rejects the whole pattern. Every non-letter is a literal.
    static constexpr std::string_view supported = "yYMLdHhKkmsSaEzZ";
    std::vector<Token> tokens;
    // Adjacent literal pieces merge into one token, so date() compares them as a single run.
    const auto addLiteral = [&](std::string_view text) {
        if (tokens.empty() || tokens.back().letter)
            tokens.push_back(Token {});
        tokens.back().literal += text;
    };
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // A doubled apostrophe is a literal apostrophe, inside quotes or out: "h 'o''clock'"
            // gives an h field and the literal " o'clock".
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                addLiteral("'");
                i += 2;
                continue;
            }
            ++i;
            std::string quoted;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        quoted.push_back('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                quoted.push_back(pattern[i++]);
            }
            if (i >= pattern.size())
                return std::nullopt; // unterminated quote
            ++i;
            addLiteral(quoted);
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            if (supported.find(c) == std::string_view::npos)
                return std::nullopt;
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            // A run of one letter becomes one field: "yyyy" gives y with count 4.
            tokens.push_back(Token { c, static_cast<int>(j - i), {} });
            i = j;
            continue;
        }
        addLiteral(std::string_view(&pattern[i], 1));
        ++i;
    }
    return tokens;
}

// Pads with zeros after the sign: -5 with three digits gives "-005".
void appendNumber(std::string& out, int64_t value, int minimumDigits)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out.push_back('-');
    if (static_cast<int>(digits.size()) < minimumDigits)
        out.append(static_cast<size_t>(minimumDigits) - digits.size(), '0');
    out += digits;
}

// "+0530", "+05:30", "GMT+05:30" or "GMT+5:30".
std::string offsetText(int offset, bool colon, bool padHours)
{
    // 19800 gives "+0530" with no colon and padded hours, or "+5:30" with a colon and unpadded
    // hours. 3600 with a colon and unpadded hours gives "+1", because the colon is removed.
    // Seconds below a minute are dropped.
    std::string out;
    out.push_back(offset < 0 ? '-' : '+');
    const int absolute = std::abs(offset);
    const int hours = absolute / 3600;
    const int minutes = absolute / 60 % 60;
    appendNumber(out, hours, padHours ? 2 : 1);
    if (colon)
        out.push_back(':');
    if (padHours || minutes) {
        appendNumber(out, minutes, 2);
    } else if (colon) {
        out.pop_back();
    }
    return out;
}

// "z" gives "GMT" for zero, otherwise "GMT+5:30", or "GMT+05:30" from four letters. "Z"…"ZZZ" give
// "+0530", "ZZZZ" gives "GMT+05:30" or "GMT", and five letters give "+05:30" or "Z".
void appendZone(std::string& out, const Token& token, int offset)
{
    if (token.letter == 'z') {
        // Short form "GMT+5:30"; long form "GMT+05:30".
        out += "GMT";
        if (offset)
            out += offsetText(offset, true, token.count >= 4);
        return;
    }
    if (token.count <= 3) {
        out += offsetText(offset, false, true);
    } else if (token.count == 4) {
        out += "GMT";
        if (offset)
            out += offsetText(offset, true, true);
    } else {
        out += offset ? offsetText(offset, true, true) : "Z";
    }
}

// Case is folded for ASCII letters only. `at` must not exceed the text's size, which date() keeps
// true by advancing only over matched text.
bool matchesIgnoringCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        char a = text[at + k];
        char b = word[k];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// Index (0-based) of the longest matching name, full names tried first.
template<size_t N>
std::optional<int> readName(std::string_view text, size_t& i, const std::array<const char*, N>& full,
    const std::array<const char*, N>& abbreviated)
{
    // Returns the first match, trying full names before abbreviations, so "June" is taken whole
    // before "Jun" could match it.
    for (const auto* names : { &full, &abbreviated }) {
        for (size_t k = 0; k < N; ++k) {
            const std::string_view name = (*names)[k];
            if (matchesIgnoringCase(text, i, name)) {
                i += name.size();
                return static_cast<int>(k);
            }
        }
    }
    return std::nullopt;
}

// Fields that the text does not give keep these defaults, and date() makes the year 1970 if
// neither year field is read.
struct ParsedFields {
    std::optional<int64_t> year;
    std::optional<int64_t> weekYear;
    bool twoDigitYear = false;
    int month = 1;
    int day = 1;
    std::optional<int> hour24;
    std::optional<int> hour12; // 1...12 (h) or 0...11 (K)
    std::optional<bool> pm;
    int minute = 0;
    int second = 0;
    double fraction = 0;
    std::optional<int> zone;
};

// A two-digit year lands within the 80 years before and 20 after now.
int64_t expandTwoDigitYear(int64_t yy)
{
    // Depends on Clock::now, which may be pinned. In 2024: start 1944, so yy=30 gives 1930, which
    // is below the start and becomes 2030; yy=50 gives 1950.
    const int64_t current = civilTime(Clock::now()).year;
    const int64_t start = current - 80;
    int64_t year = start - start % 100 + yy;
    if (year < start)
        year += 100;
    return year;
}

} // namespace

// --- DateFormatter -----------------------------------------------------------------

TimeZone DateFormatter::timeZone() const
{
    // Falls back to the clock's local offset as read at this call.
    return m_timeZone ? *m_timeZone : TimeZone::local();
}

std::string DateFormatter::localeIdentifier() const
{
    // Here the locale only chooses the week rules for "Y".
    return m_locale ? *m_locale : Clock::localeIdentifier();
}

std::string DateFormatter::string(Date date) const
{
    // An invalid pattern gives an empty string.
    const auto tokens = tokenize(m_format);
    if (!tokens)
        return {};
    const int offset = timeZone().secondsFromGMT;
    const CivilTime t = civilTime(date, offset);
    // Computed at most once, and only if a "Y" field appears.
    std::optional<int64_t> cachedWeekYear;
    std::string out;
    for (const Token& token : *tokens) {
        const int n = token.count;
        switch (token.letter) {
        case 0:
            out += token.literal;
            break;
        case 'y':
        case 'Y': {
            int64_t year = t.year;
            if (token.letter == 'Y') {
                if (!cachedWeekYear)
                    cachedWeekYear = weekYear(t, weekRulesForLocale(localeIdentifier()));
                year = *cachedWeekYear;
            }
            // "yy" keeps the last two digits, and they are never negative: year -5 prints "95".
            if (n == 2)
                appendNumber(out, ((year % 100) + 100) % 100, 2);
            else
                appendNumber(out, year, n);
            break;
        }
        case 'M':
        case 'L':
            // One or two letters print the number, three the short name, four the full name, and
            // five or more the first letter.
            if (n <= 2)
                appendNumber(out, t.month, n);
            else if (n == 3)
                out += shortMonthNames[static_cast<size_t>(t.month - 1)];
            else if (n == 4)
                out += monthNames[static_cast<size_t>(t.month - 1)];
            else
                out += monthNames[static_cast<size_t>(t.month - 1)][0];
            break;
        case 'd':
            appendNumber(out, t.day, n);
            break;
        case 'H':
            appendNumber(out, t.hour, n);
            break;
        case 'h':
            // Hour 0 prints 12 and hour 13 prints 1. "K" gives 0…11, and "k" gives 1…24, with
            // midnight as 24.
            appendNumber(out, t.hour % 12 == 0 ? 12 : t.hour % 12, n);
            break;
        case 'K':
            appendNumber(out, t.hour % 12, n);
            break;
        case 'k':
            appendNumber(out, t.hour == 0 ? 24 : t.hour, n);
            break;
        case 'm':
            appendNumber(out, t.minute, n);
            break;
        case 's':
            appendNumber(out, t.second, n);
            break;
        case 'S': {
            // Truncated, as the platform does: 0.9999 s with "SSS" is 999.
            const auto micros = static_cast<int64_t>(std::llround(t.fraction * 1e6));
            // Capped so that a fraction rounding up to 1000000 still prints 999999. Then 0.0425
            // becomes "042500", and "SSS" keeps "042".
            std::string digits = std::to_string(std::min<int64_t>(micros, 999999));
            digits.insert(0, 6 - digits.size(), '0');
            if (n <= 6)
                digits.resize(static_cast<size_t>(n));
            else
                digits.append(static_cast<size_t>(n - 6), '0');
            out += digits;
            break;
        }
        case 'a':
            // Always English "AM" or "PM", whatever the locale.
            out += t.hour < 12 ? "AM" : "PM";
            break;
        case 'E':
            if (n <= 3)
                out += shortWeekdayNames[static_cast<size_t>(t.weekday - 1)];
            else if (n == 4)
                out += weekdayNames[static_cast<size_t>(t.weekday - 1)];
            else
                out += weekdayNames[static_cast<size_t>(t.weekday - 1)][0];
            break;
        case 'z':
        case 'Z':
            appendZone(out, token, offset);
            break;
        default:
            return {};
        }
    }
    return out;
}

// The whole text must match the pattern: fields, literals and nothing left over.
std::optional<Date> DateFormatter::date(std::string_view text) const
{
    const auto tokens = tokenize(m_format);
    if (!tokens)
        return std::nullopt;
    ParsedFields fields;
    size_t i = 0;
    for (size_t index = 0; index < tokens->size(); ++index) {
        const Token& token = (*tokens)[index];
        const int n = token.count;
        if (!token.letter) {
            // Literals compare byte for byte, case included.
            if (text.substr(i, token.literal.size()) != token.literal)
                return std::nullopt;
            i += token.literal.size();
            continue;
        }
        if (isNumericField(token)) {
            // Abutting numeric fields ("yyyyMMdd") take exactly their width; otherwise a
            // field takes the digits that are there, up to a sane maximum.
            const bool abutting = index + 1 < tokens->size() && isNumericField((*tokens)[index + 1]);
            // A field followed by text may take up to 2 digits, or up to 9 for years and
            // fractions. A field followed by another numeric field takes exactly its letter count:
            // "yyyyMMdd" reads "20240131" as 2024, 01, 31.
            size_t maxDigits = 2;
            if (token.letter == 'y' || token.letter == 'Y')
                maxDigits = 9;
            else if (token.letter == 'S')
                maxDigits = 9;
            if (abutting)
                maxDigits = static_cast<size_t>(std::max(n, 1));
            size_t digits = 0;
            int64_t value = 0;
            while (i + digits < text.size() && digits < maxDigits && isDigit(text[i + digits])) {
                value = value * 10 + (text[i + digits] - '0');
                ++digits;
            }
            // A field followed by another numeric field must fill its width. Any field must read
            // at least one digit.
            if (!digits || (abutting && digits != maxDigits))
                return std::nullopt;
            const std::string_view raw = text.substr(i, digits);
            i += digits;
            switch (token.letter) {
            case 'y':
            case 'Y':
                // Only a two-letter year written with exactly two digits is expanded: "yy" reading
                // "5" keeps year 5. "Y" stores a week year, which is later taken as the calendar
                // year.
                if (n == 2 && digits == 2)
                    value = expandTwoDigitYear(value);
                (token.letter == 'y' ? fields.year : fields.weekYear) = value;
                break;
            case 'M':
            case 'L':
                // Month, day, minute and second are not checked here; dateFromCivilTime rejects
                // values out of range.
                fields.month = static_cast<int>(value);
                break;
            case 'd':
                fields.day = static_cast<int>(value);
                break;
            case 'H':
                if (value > 23)
                    return std::nullopt;
                fields.hour24 = static_cast<int>(value);
                break;
            case 'k':
                if (value < 1 || value > 24)
                    return std::nullopt;
                // "24" with "k" means hour 0.
                fields.hour24 = static_cast<int>(value % 24);
                break;
            case 'h':
                if (value < 1 || value > 12)
                    return std::nullopt;
                // "12" with "h" is stored as 0, so "12 AM" gives 0 and "12 PM" gives 12.
                fields.hour12 = static_cast<int>(value % 12);
                break;
            case 'K':
                if (value > 11)
                    return std::nullopt;
                fields.hour12 = static_cast<int>(value);
                break;
            case 'm':
                fields.minute = static_cast<int>(value);
                break;
            case 's':
                fields.second = static_cast<int>(value);
                break;
            case 'S': {
                double fraction = 0;
                double scale = 0.1;
                // The digits as read set the scale, not the letter count: "5" gives 0.5 and "050"
                // gives 0.05.
                for (const char c : raw) {
                    fraction += (c - '0') * scale;
                    scale /= 10;
                }
                fields.fraction = fraction;
                break;
            }
            default:
                break;
            }
            continue;
        }
        switch (token.letter) {
        case 'M':
        case 'L': {
            // A name field accepts the full or the short name, whatever its letter count.
            const auto month = readName(text, i, monthNames, shortMonthNames);
            if (!month)
                return std::nullopt;
            fields.month = *month + 1;
            break;
        }
        case 'E':
            // The weekday must be a valid name but is not checked against the date.
            if (!readName(text, i, weekdayNames, shortWeekdayNames))
                return std::nullopt;
            break;
        case 'a':
            if (matchesIgnoringCase(text, i, "AM")) {
                fields.pm = false;
            } else if (matchesIgnoringCase(text, i, "PM")) {
                fields.pm = true;
            } else {
                return std::nullopt;
            }
            i += 2;
            break;
        case 'z':
        case 'Z': {
            // Every form readZone knows is accepted, whatever letter or count the pattern uses.
            const auto zone = readZone(text, i);
            if (!zone)
                return std::nullopt;
            fields.zone = zone;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (i != text.size())
        return std::nullopt;

    CivilTime t;
    t.year = fields.year ? *fields.year : (fields.weekYear ? *fields.weekYear : 1970);
    t.month = fields.month;
    t.day = fields.day;
    // A 24-hour field wins over a 12-hour one. A PM marker with no hour field gives noon.
    if (fields.hour24)
        t.hour = *fields.hour24;
    else if (fields.hour12)
        t.hour = *fields.hour12 + (fields.pm.value_or(false) ? 12 : 0);
    else if (fields.pm.value_or(false))
        t.hour = 12;
    t.minute = fields.minute;
    t.second = fields.second;
    t.fraction = fields.fraction;
    // A zone read from the text overrides the formatter's zone.
    return dateFromCivilTime(t, fields.zone ? *fields.zone : timeZone().secondsFromGMT);
}

} // namespace base
