/*
 * Estimates text sizes and line breaks without glyph shaping. Each UTF-16 unit is given a width of
 * a fixed factor times the point size, widened 5% for bold, and a height from its font. unitsOf
 * turns plain or attributed text into per-unit records, breakIntoLines hands them to LineBuilder,
 * which splits paragraphs at break characters and wraps each by words or characters, and
 * sizeOfLines sums the resulting lines into a size. The public TextMetrics functions combine these
 * steps, and the converters at the top map fonts and colors to and from attribute records.
 */
#include "platform/ui/TextMetrics.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

FontWeight fontWeightFromNumber(int weight)
{
    // Rounds to the nearest hundred, clamps to 1..9 and maps to enumerator step - 1. For example,
    // 450 gives index 4, 449 gives index 3, and 0 or 1000 clamp to indices 0 and 8.
    // fontWeightNumber inverts this for in-range enumerators, so 400 round-trips.
    int step = std::clamp((weight + 50) / 100, 1, 9);
    return static_cast<FontWeight>(step - 1);
}

int fontWeightNumber(FontWeight weight)
{
    return (static_cast<int>(weight) + 1) * 100;
}

Font fontFromAttr(const base::FontAttr& attr, const Font& fallback)
{
    // A zero, negative or non-finite size falls back to the fallback font's size.
    double size = std::isfinite(attr.size) && attr.size > 0 ? attr.size : fallback.pointSize();
    if (attr.name.empty())
        return Font::systemFont(size, fontWeightFromNumber(attr.weight));
    bool italic = false;
    // The face name yields a weight and an italic flag. With weight 400 the name's weight is used,
    // any other number overrides it, and italic always comes from the name.
    FontWeight nameWeight = fontWeightFromFaceName(attr.name, &italic);
    // A face name that says its weight wins over a default (regular) number.
    FontWeight weight = attr.weight == 400 ? nameWeight : fontWeightFromNumber(attr.weight);
    return Font(attr.name, size, weight, italic);
}

base::FontAttr fontAttr(const Font& font)
{
    base::FontAttr attr;
    // The system font is stored with an empty name, which fontFromAttr maps back to the system
    // font.
    attr.name = font.name() == Font::systemFontName ? std::string() : font.name();
    attr.size = font.pointSize();
    attr.weight = fontWeightNumber(font.weight());
    return attr;
}

Color colorFromAttr(const base::ColorAttr& attr)
{
    return Color::fromRGBA(attr.red, attr.green, attr.blue, attr.alpha);
}

base::ColorAttr colorAttr(const Color& color)
{
    return { color.redComponent(), color.greenComponent(), color.blueComponent(), color.alpha() };
}

namespace {

// One UTF-16 unit's estimated advance, its font's line height and its baseline offset, where a
// positive offset raises the unit.
struct Unit {
    char16_t code = 0;
    double advance = 0;
    double lineHeight = 0;
    double baselineOffset = 0;
};

// The half-open unit range [start, end) of one laid-out line; unshiftedBottom is the distance from
// the line's top to the bottom that the unit boxes stand on.
struct LineRange {
    size_t start = 0;
    size_t end = 0;
    double width = 0;
    double height = 0;
    double unshiftedBottom = 0;
};

double unitFactor(char16_t unit)
{
    // Spaces, narrow punctuation, i and l take 0.3 of the point size, capitals and digits 0.6, and
    // everything else 0.5; at 17pt an A is 10.2 wide.
    switch (unit) {
    case u' ':
    case u'\t':
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'!':
    case u'|':
    case u'i':
    case u'l':
    case u'\'':
        return 0.3;
    default:
        break;
    }
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
        return 0.6;
    return 0.5;
}

bool isLineBreak(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool wraps(double width)
{
    // A zero, negative, infinite or NaN width means no wrapping, so each paragraph stays one line.
    return std::isfinite(width) && width > 0;
}

class LineBuilder {
public:
    LineBuilder(const std::vector<Unit>& units, double width, bool charWrap, double defaultHeight)
        : m_units(units)
        , m_width(width)
        , m_charWrap(charWrap)
        , m_defaultHeight(defaultHeight)
    {
    }

    std::vector<LineRange> run()
    {
        size_t i = 0;
        size_t n = m_units.size();
        size_t paragraphStart = 0;
        while (true) {
            // The end of the text also closes a paragraph, so empty text yields one empty line,
            // and text ending in a break ends with an empty line.
            if (i == n || isLineBreak(m_units[i].code)) {
                layoutParagraph(paragraphStart, i);
                if (i == n)
                    break;
                // "\r\n" is one break.
                if (m_units[i].code == u'\r' && i + 1 < n && m_units[i + 1].code == u'\n')
                    ++i;
                ++i;
                paragraphStart = i;
                continue;
            }
            ++i;
        }
        return std::move(m_lines);
    }

private:
    double widthOf(size_t start, size_t end) const
    {
        double w = 0;
        for (size_t i = start; i < end; ++i)
            w += m_units[i].advance;
        return w;
    }

    void emit(size_t start, size_t end, double width)
    {
        // Every unit's box stands on one bottom; a raised box reaches above the tallest
        // box, a lowered one below the common bottom.
        double above = 0;
        double below = 0;
        for (size_t i = start; i < end; ++i) {
            above = std::max(above, m_units[i].lineHeight + std::max(0.0, m_units[i].baselineOffset));
            below = std::max(below, -m_units[i].baselineOffset);
        }
        // An empty line has no units and takes the default height. Example: with units 20 high,
        // one raised 4 and one lowered 3, above is 24, below is 3, height is 27 and
        // unshiftedBottom is 24.
        if (above <= 0)
            above = m_defaultHeight;
        m_lines.push_back({ start, end, width, above + below, above });
    }

    size_t clusterEnd(size_t i, size_t end) const
    {
        // A high surrogate is joined with the next unit only when that unit lies inside the range,
        // which keeps surrogate pairs on one line.
        if (isHighSurrogate(m_units[i].code) && i + 1 < end)
            return i + 2;
        return i + 1;
    }

    // Places [from, to) on the current line breaking anywhere between clusters.
    void placeByCharacters(size_t from, size_t to)
    {
        size_t i = from;
        while (i < to) {
            size_t next = clusterEnd(i, to);
            double w = widthOf(i, next);
            // A break is made only when the line already holds something, so a cluster wider than
            // the width still gets a line of its own; the 1e-9 tolerance absorbs rounding in the
            // summed widths.
            if (m_lineEnd > m_lineStart && m_lineWidth + w > m_width + 1e-9) {
                emit(m_lineStart, m_lineEnd, m_lineWidth);
                m_lineStart = m_lineEnd = i;
                m_lineWidth = 0;
            }
            m_lineEnd = next;
            m_lineWidth += w;
            i = next;
        }
    }

    void layoutParagraph(size_t start, size_t end)
    {
        m_lineStart = m_lineEnd = start;
        m_lineWidth = 0;
        if (!wraps(m_width)) {
            emit(start, end, widthOf(start, end));
            return;
        }
        if (m_charWrap) {
            placeByCharacters(start, end);
            emit(m_lineStart, m_lineEnd, m_lineWidth);
            return;
        }
        // Words are separated only by U+0020; tabs belong to words. Example with 10pt text and
        // width 20: "ab cd" places ab (10), then 3 + 10 = 23 does not fit, so ab is emitted and cd
        // starts the next line at width 10.
        size_t cursor = start;
        while (cursor < end) {
            size_t wordStart = cursor;
            while (wordStart < end && m_units[wordStart].code == u' ')
                ++wordStart;
            size_t wordEnd = wordStart;
            while (wordEnd < end && m_units[wordEnd].code != u' ')
                ++wordEnd;
            double spaces = widthOf(cursor, wordStart);
            double word = widthOf(wordStart, wordEnd);
            if (wordStart == wordEnd) {
                // Trailing spaces count only while they fit; they never open a line.
                if (m_lineWidth + spaces <= m_width + 1e-9) {
                    // The line's range takes in the trailing spaces; spaces that do not fit are
                    // left out of every line.
                    m_lineEnd = end;
                    m_lineWidth += spaces;
                }
                break;
            }
            if (m_lineWidth + spaces + word <= m_width + 1e-9) {
                m_lineEnd = wordEnd;
                m_lineWidth += spaces + word;
            } else if (m_lineEnd > m_lineStart) {
                // The spaces at the break vanish; the word starts the next line.
                emit(m_lineStart, m_lineEnd, m_lineWidth);
                m_lineStart = m_lineEnd = wordStart;
                m_lineWidth = 0;
                // A word too wide even for a fresh line is split by characters, and its last piece
                // stays open so the following words can join it.
                if (word <= m_width + 1e-9) {
                    m_lineEnd = wordEnd;
                    m_lineWidth = word;
                } else {
                    placeByCharacters(wordStart, wordEnd);
                }
            } else {
                // Leading spaces and a word too wide for an empty line: break by characters.
                placeByCharacters(cursor, wordEnd);
            }
            cursor = wordEnd;
        }
        // Closes the paragraph's last line, which may be empty.
        emit(m_lineStart, m_lineEnd, m_lineWidth);
    }

    const std::vector<Unit>& m_units;
    double m_width;
    bool m_charWrap;
    double m_defaultHeight;
    std::vector<LineRange> m_lines;
    size_t m_lineStart = 0;
    size_t m_lineEnd = 0;
    double m_lineWidth = 0;
};

std::vector<Unit> unitsOf(const std::u16string& text, const Font& font)
{
    std::vector<Unit> units;
    units.reserve(text.size());
    double lineHeight = TextMetrics::lineHeight(font);
    for (char16_t code : text)
        units.push_back({ code, TextMetrics::advanceOfUnit(code, font), lineHeight });
    return units;
}

std::vector<Unit> unitsOf(const base::AttributedString& text, const Font& fallback)
{
    std::u16string utf16 = base::utf8ToUtf16(text.string());
    std::vector<Unit> units;
    units.reserve(utf16.size());
    auto runs = text.runs();
    size_t runIndex = 0;
    for (size_t i = 0; i < utf16.size(); ++i) {
        // Runs are walked once in step with the units, so they must be ordered by location; units
        // outside every run use the fallback font and no offset.
        while (runIndex < runs.size() && runs[runIndex].range.end() <= i)
            ++runIndex;
        Font font = fallback;
        double offset = 0;
        if (runIndex < runs.size() && runs[runIndex].range.contains(i)) {
            const auto& attributes = runs[runIndex].attributes;
            if (attributes.font)
                font = fontFromAttr(*attributes.font, fallback);
            offset = attributes.baselineOffset.value_or(0);
        }
        units.push_back(
            { utf16[i], TextMetrics::advanceOfUnit(utf16[i], font), TextMetrics::lineHeight(font), offset });
    }
    return units;
}

std::vector<LineRange> breakIntoLines(const std::vector<Unit>& units, double width, LineBreakMode mode, double defaultHeight)
{
    // Only ByCharWrapping breaks by characters; every other mode, including the truncating ones,
    // wraps by words.
    return LineBuilder(units, width, mode == LineBreakMode::ByCharWrapping, defaultHeight).run();
}

Size sizeOfLines(const std::vector<LineRange>& lines, int maxLines)
{
    Size size;
    // A maxLines of 0 or less counts all lines; the width is that of the widest line and the
    // height is the sum of the line heights.
    size_t count = maxLines > 0 ? std::min(lines.size(), static_cast<size_t>(maxLines)) : lines.size();
    for (size_t i = 0; i < count; ++i) {
        size.width = std::max(size.width, lines[i].width);
        size.height += lines[i].height;
    }
    return size;
}

} // namespace

namespace TextMetrics {

double advanceOfUnit(char16_t unit, const Font& font)
{
    // Line-break units take no width.
    if (isLineBreak(unit))
        return 0;
    double advance = unitFactor(unit) * font.pointSize();
    return font.isBold() ? advance * 1.05 : advance;
}

double widthOfLine(const std::string& utf8, const Font& font)
{
    double width = 0;
    // Measures everything as a single line, with line breaks counted at zero width and no
    // wrapping.
    for (char16_t unit : base::utf8ToUtf16(utf8))
        width += advanceOfUnit(unit, font);
    return width;
}

double lineHeight(const Font& font)
{
    return font.lineHeight();
}

Size sizeOfText(const std::string& utf8, const Font& font)
{
    auto units = unitsOf(base::utf8ToUtf16(utf8), font);
    // Width 0 means no wrapping, so lines end only at break characters.
    return sizeOfLines(breakIntoLines(units, 0, LineBreakMode::ByWordWrapping, lineHeight(font)), 0);
}

std::vector<std::string> wrapLines(const std::string& utf8, const Font& font, double width, LineBreakMode mode)
{
    std::u16string text = base::utf8ToUtf16(utf8);
    auto lines = breakIntoLines(unitsOf(text, font), width, mode, lineHeight(font));
    std::vector<std::string> out;
    out.reserve(lines.size());
    // Lines are cut from the UTF-16 text by unit range; spaces dropped at a wrap belong to no
    // line.
    for (const auto& line : lines)
        out.push_back(base::utf16ToUtf8(std::u16string_view(text).substr(line.start, line.end - line.start)));
    return out;
}

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::ByTruncatingHead || mode == LineBreakMode::ByTruncatingTail
        || mode == LineBreakMode::ByTruncatingMiddle;
}

int lineCount(const std::string& utf8, const Font& font, double width, LineBreakMode mode)
{
    // Counts every line with no line limit; empty text still counts as one line.
    auto lines = breakIntoLines(unitsOf(base::utf8ToUtf16(utf8), font), width, mode, lineHeight(font));
    return static_cast<int>(lines.size());
}

double boundingHeight(const std::string& utf8, const Font& font, double width, LineBreakMode mode)
{
    return boundingSize(utf8, font, width, mode, 0).height;
}

Size boundingSize(const std::string& utf8, const Font& font, double width, LineBreakMode mode, int maxLines)
{
    auto units = unitsOf(base::utf8ToUtf16(utf8), font);
    return sizeOfLines(breakIntoLines(units, width, mode, lineHeight(font)), maxLines);
}

Size sizeOfText(const base::AttributedString& text, const Font& fallback)
{
    return boundingSize(text, fallback, 0, LineBreakMode::ByWordWrapping, 0);
}

double boundingHeight(const base::AttributedString& text, const Font& fallback, double width, LineBreakMode mode)
{
    return boundingSize(text, fallback, width, mode, 0).height;
}

Size boundingSize(const base::AttributedString& text, const Font& fallback, double width, LineBreakMode mode,
    int maxLines)
{
    auto units = unitsOf(text, fallback);
    // Empty lines in attributed text take the fallback font's line height.
    return sizeOfLines(breakIntoLines(units, width, mode, lineHeight(fallback)), maxLines);
}

std::vector<TextLine> layoutLines(
    const base::AttributedString& text, const Font& fallback, double width, LineBreakMode mode)
{
    std::vector<TextLine> out;
    for (const auto& line : breakIntoLines(unitsOf(text, fallback), width, mode, lineHeight(fallback)))
        out.push_back({ { line.start, line.end - line.start }, line.width, line.height, line.unshiftedBottom });
    return out;
}

} // namespace TextMetrics

} // namespace ui
