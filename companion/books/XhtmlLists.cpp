#include "companion/books/XhtmlLists.h"

#include "companion/books/XhtmlBoxStyle.h"
#include "companion/books/XmlTree.h"
#include "platform/base/FreshMemory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>

namespace companion {

namespace {

using MarkerStyle = lectoro::EPUBListMarkerStyle;

bool isPosition(std::string_view word)
{
    return word == "inside" || word == "outside";
}

// A whole number an attribute gives (start, value, colspan); nothing for what is none.
std::optional<int64_t> attributeNumber(const pugi::xml_node& element, const char* name)
{
    std::string_view text = element.attribute(name).value();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || text.empty())
        return std::nullopt;
    // A book's number is kept within what any list or table could hold.
    return std::clamp<int64_t>(value, -1'000'000'000, 1'000'000'000);
}

// An ol's or li's `type` attribute ("1", "a", "A", "i", "I"), or a ul's (disc, circle, square).
std::optional<MarkerStyle> markerOfTypeAttribute(std::string_view type)
{
    if (type == "1")
        return MarkerStyle::Decimal;
    if (type == "a")
        return MarkerStyle::LowerAlpha;
    if (type == "A")
        return MarkerStyle::UpperAlpha;
    if (type == "i")
        return MarkerStyle::LowerRoman;
    if (type == "I")
        return MarkerStyle::UpperRoman;
    std::string lowered(type);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    if (auto known = listMarkerStyleOf(lowered); known && *known)
        return **known;
    return std::nullopt;
}

// CJK ideographs, kana and their full-width forms, which a line may break between.
bool writtenWithoutSpaces(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0x20000 && c <= 0x3FFFD);
}

// About how wide a letter is, in ems, in a book's usual faces: the column's widest words
// are picked by it and measured by the page in its faces.
constexpr std::array<double, 0x80> asciiWidths = [] {
    std::array<double, 0x80> widths {};
    for (char32_t c = 0; c < 0x80; ++c) {
        if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
            widths[c] = 0.9;
        else if (std::string_view("iljtfr.,;:'!|I()[]").find(static_cast<char>(c)) != std::string_view::npos)
            widths[c] = 0.3;
        else
            widths[c] = c >= 'A' && c <= 'Z' ? 0.7 : 0.55;
    }
    return widths;
}();

double estimatedWidth(char32_t c)
{
    if (writtenWithoutSpaces(c))
        return 1;
    // Every letter of every cell comes here: an ASCII letter's width is looked up, not
    // searched for.
    return c >= 0x80 ? 0.6 : asciiWidths[c];
}

// A column's widest words as far as letters tell: the page measures each and takes the
// widest (several, for a letter's guessed width is a guess: figures all guess alike, and a
// face draws a 0 wider than a 1).
struct WidestWords {
    static constexpr size_t kept = 8;
    // Pieces of the chapter's text, which outlives the table's reading: a table's columns
    // ask for no memory of their own until their words are joined.
    std::array<std::pair<double, std::string_view>, kept> words {};
    size_t count = 0;

    void add(std::string_view word, double width)
    {
        if (count == kept && width <= words[count - 1].first)
            return;
        for (size_t index = 0; index < count; ++index) {
            if (words[index].second == word)
                return;
        }
        size_t at = 0;
        while (at < count && words[at].first >= width)
            ++at;
        const size_t last = std::min(count, kept - 1);
        for (size_t index = last; index > at; --index)
            words[index] = words[index - 1];
        words[at] = { width, word };
        count = std::min(count + 1, kept);
    }
    // The words side by side, as the record keeps them.
    std::string joined() const
    {
        size_t length = 0;
        for (size_t index = 0; index < count; ++index)
            length += words[index].second.size() + (index > 0 ? 1 : 0);
        std::string text;
        text.reserve(length);
        for (size_t index = 0; index < count; ++index) {
            if (index > 0)
                text += ' ';
            text += words[index].second;
        }
        return text;
    }
};

// A cell's words into its column's widest (a word being the widest piece a line never
// breaks: text written without spaces breaks between its letters), and the length of its
// text on one line, cut at a long line's length (lineOf writes it).
size_t wordsAndLineEnd(std::string_view text, WidestWords& widest)
{
    constexpr size_t longLine = 80;
    // The line is the text up to its 80th character, each line break a space: taken whole
    // once its end is known, not a character at a time.
    size_t lineEnd = 0;
    size_t characters = 0, wordStart = 0;
    double wordWidth = 0;
    // Whether the character before is written without spaces (CJK), as each is read once.
    bool previousWithoutSpaces = false;
    auto endWord = [&](size_t at) {
        if (at > wordStart)
            widest.add(text.substr(wordStart, at - wordStart), wordWidth);
        wordWidth = 0;
    };
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        length = std::min(length, text.size() - at);
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t more = 1; more < length; ++more)
            codePoint = codePoint << 6 | (static_cast<unsigned char>(text[at + more]) & 0x3F);
        const bool space = lead == ' ' || lead == '\n';
        const bool withoutSpaces = codePoint >= 0x80 && writtenWithoutSpaces(codePoint);
        if (space || (at > wordStart && (previousWithoutSpaces || withoutSpaces))) {
            endWord(at);
            wordStart = at + (space ? length : 0);
        }
        if (!space)
            wordWidth += estimatedWidth(codePoint);
        if (++characters <= longLine)
            lineEnd = at + length;
        previousWithoutSpaces = withoutSpaces;
        at += length;
    }
    endWord(text.size());
    return lineEnd;
}

// A cell's text up to `lineEnd` on one line (white space as single spaces).
std::string lineOf(std::string_view text, size_t lineEnd)
{
    std::string line(text.substr(0, lineEnd));
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// The widest border side a table or cell's CSS draws (in CSS pixels, within reason) and the
// first colour it names.
std::pair<double, uint32_t> borderOf(const CssStyle& css)
{
    double width = 0;
    uint32_t color = 0;
    for (size_t side = 0; side < 4; ++side) {
        if (css.borderStyle[side].value_or(CssBorderStyle::None) == CssBorderStyle::None)
            continue;
        width = std::max(width, std::clamp(css.borderWidth[side].value_or(3.0), 0.0, 8.0));
        if (css.borderColor[side] && !color)
            color = *css.borderColor[side];
    }
    return { width, color };
}

// The width an element asks for, by its CSS or else its `width` attribute: CSS pixels or a
// share of the table's width (percent).
std::pair<double, double> widthAsked(const pugi::xml_node& element, const CssStyle& css)
{
    double width = css.width.value_or(0), share = css.widthPercent.value_or(0);
    // An element without a width attribute (most cells) asks none there.
    if (width <= 0 && share <= 0 && *element.attribute("width").value()) {
        std::optional<double> percent;
        if (auto length = cssLength(element.attribute("width").value(), &percent); length && *length > 0)
            width = *length;
        else if (percent)
            share = std::clamp(*percent, 0.0, 100.0);
        else if (double number = std::atof(element.attribute("width").value()); number > 0)
            width = number;
    }
    return { std::clamp(width, 0.0, 2000.0), std::clamp(share, 0.0, 100.0) };
}

// Columns past these are not laid out as a grid: the row's cells stay one under another.
constexpr uint16_t maxColumns = 32;
constexpr int64_t maxColspan = 32;
constexpr int64_t maxRowspan = 65534;

// A row read into the table's record: its cells within the table's columns, each spanning
// no row past `sectionEnd` (its section's end, or none while the section is read on).
void keepRow(lectoro::EPUBTable& into, const std::vector<TableCellBeingRead>& row, size_t index, bool header,
    size_t sectionEnd, uint16_t columns, const CellAllocator& cells)
{
    lectoro::EPUBTableRow kept { .cells = decltype(kept.cells)(cells) };
    kept.header = header;
    kept.start = row.front().cell.start;
    kept.index = static_cast<uint32_t>(index);
    kept.cells.reserve(row.size());
    for (const auto& read : row) {
        auto cell = read.cell;
        if (cell.column >= columns)
            break;
        cell.span = static_cast<uint16_t>(std::min<size_t>(cell.span, columns - cell.column));
        cell.rows = static_cast<uint16_t>(std::min<size_t>(cell.rows, sectionEnd - index));
        kept.cells.push_back(cell);
    }
    // A row past the first ones may start beyond the columns they settled.
    if (kept.cells.empty())
        return;
    kept.end = kept.cells.back().end;
    kept.first = into.rows.empty();
    base::makeRoomForOneMore(into.rows);
    into.rows.push_back(std::move(kept));
}

// The rows kept from `from` on, of a section ending before row `end`: their cells span no
// row past it.
void endSection(lectoro::EPUBTable& table, size_t from, size_t end)
{
    for (auto row = table.rows.rbegin(); row != table.rows.rend() && row->index >= from; ++row) {
        for (auto& cell : row->cells)
            cell.rows = static_cast<uint16_t>(std::min<size_t>(cell.rows, end - row->index));
    }
}

} // namespace

std::optional<std::optional<MarkerStyle>> listMarkerStyleOf(std::string_view keyword)
{
    if (keyword == "none")
        return std::optional<MarkerStyle> {};
    if (keyword == "disc")
        return MarkerStyle::Disc;
    if (keyword == "circle")
        return MarkerStyle::Circle;
    if (keyword == "square")
        return MarkerStyle::Square;
    static constexpr std::pair<std::string_view, MarkerStyle> counted[] = { { "decimal", MarkerStyle::Decimal },
        { "lower-alpha", MarkerStyle::LowerAlpha }, { "lower-latin", MarkerStyle::LowerAlpha },
        { "upper-alpha", MarkerStyle::UpperAlpha }, { "upper-latin", MarkerStyle::UpperAlpha },
        { "lower-roman", MarkerStyle::LowerRoman }, { "upper-roman", MarkerStyle::UpperRoman },
        { "decimal-leading-zero", MarkerStyle::DecimalLeadingZero }, { "lower-greek", MarkerStyle::LowerGreek },
        { "armenian", MarkerStyle::UpperArmenian }, { "upper-armenian", MarkerStyle::UpperArmenian },
        { "lower-armenian", MarkerStyle::LowerArmenian }, { "georgian", MarkerStyle::Georgian },
        { "hebrew", MarkerStyle::Hebrew }, { "cjk-decimal", MarkerStyle::CjkDecimal },
        { "cjk-ideographic", MarkerStyle::CjkIdeographic }, { "hiragana", MarkerStyle::Hiragana },
        { "katakana", MarkerStyle::Katakana }, { "hiragana-iroha", MarkerStyle::HiraganaIroha },
        { "katakana-iroha", MarkerStyle::KatakanaIroha }, { "arabic-indic", MarkerStyle::ArabicIndic },
        { "devanagari", MarkerStyle::Devanagari }, { "persian", MarkerStyle::Persian }, { "thai", MarkerStyle::Thai } };
    for (const auto& [name, style] : counted) {
        if (keyword == name)
            return style;
    }
    return std::nullopt;
}

bool readListDeclaration(CssStyle& style, std::string_view property, std::string_view value)
{
    if (property == "list-style-type") {
        if (listMarkerStyleOf(value))
            style.listStyleType = std::string(value);
        return true;
    }
    if (property == "list-style-position") {
        if (isPosition(value))
            style.listStyleInside = value == "inside";
        return true;
    }
    if (property == "border-collapse") {
        if (value == "collapse" || value == "separate")
            style.borderCollapse = value == "collapse";
        return true;
    }
    if (property != "list-style")
        return false;
    // The shorthand: a type, a position and a picture in any order; "none" is the type when
    // no other names one (a picture is not drawn: its item takes the type's marker).
    std::optional<std::string> type;
    std::optional<bool> inside;
    bool none = false;
    forEachValueWord(value, [&](std::string_view word) {
        if (word == "none")
            none = true;
        else if (isPosition(word))
            inside = word == "inside";
        else if (listMarkerStyleOf(word))
            type = std::string(word);
    });
    style.listStyleType = type ? *type : std::string(none ? "none" : "disc");
    style.listStyleInside = inside.value_or(false);
    return true;
}

void mergeListStyle(CssStyle& into, const CssStyle& over)
{
    if (over.listStyleType)
        into.listStyleType = over.listStyleType;
    if (over.listStyleInside)
        into.listStyleInside = over.listStyleInside;
    if (over.borderCollapse)
        into.borderCollapse = over.borderCollapse;
}

void XhtmlListsAndTables::inheritStyle(std::string_view local, const pugi::xml_node& element, CssStyle& css,
    ListStyle& style, bool parentRightToLeft) const
{
    const bool ordered = isName(local, "ol");
    if (ordered || isName(local, "ul")) {
        // The browser's own sheet: a list's markers by its kind and depth, its indent, and
        // a list outside any other set apart by an em over and under it.
        static constexpr MarkerStyle nested[] = { MarkerStyle::Disc, MarkerStyle::Circle, MarkerStyle::Square };
        style.type = ordered ? MarkerStyle::Decimal : nested[std::min<size_t>(m_lists.size(), 2)];
        style.inside = false;
        std::string_view dir = element.attribute("dir").value();
        const bool rightToLeft = css.direction ? *css.direction == lectoro::EPUBTextDirection::RightToLeft
            : dir == "rtl" || dir == "RTL"     ? true
            : dir == "ltr" || dir == "LTR"     ? false
                                               : parentRightToLeft;
        const size_t start = rightToLeft ? 1 : 3;
        if (!css.padding[start])
            css.padding[start] = 40;
        for (size_t side : { 0, 2 }) {
            if (!css.margins[side] && m_lists.empty())
                css.margins[side] = 16;
        }
    }
    if (ordered || isName(local, "ul") || isName(local, "li")) {
        if (auto type = markerOfTypeAttribute(element.attribute("type").value()))
            style.type = type;
    }
    if (css.listStyleType) {
        if (auto type = listMarkerStyleOf(*css.listStyleType))
            style.type = *type;
    }
    if (css.listStyleInside)
        style.inside = *css.listStyleInside;
}

void XhtmlListsAndTables::enter(std::string_view local, const pugi::xml_node& element, const CssStyle& css, size_t offset,
    const ListStyle& style, double size, bool hidden, const std::function<bool(const pugi::xml_node&)>& shown)
{
    if (isName(local, "ul") || isName(local, "ol")) {
        List list;
        if (element.attribute("reversed")) {
            list.step = -1;
            list.next = 0;
            for (auto child = element.first_child(); child; child = child.next_sibling()) {
                if (child.type() == pugi::node_element && xmlLocalName(child.name()) == "li" && (!shown || shown(child)))
                    ++list.next;
            }
        }
        if (auto start = attributeNumber(element, "start"); start && isName(local, "ol"))
            list.next = *start;
        m_lists.push_back(list);
        return;
    }
    if (isName(local, "li")) {
        // An item shown as something else than an item (display: block) is none.
        if (css.display && *css.display != "list-item") {
            m_items.push_back(-1);
            return;
        }
        List outside;
        List& list = m_lists.empty() ? outside : m_lists.back();
        if (auto value = attributeNumber(element, "value"))
            list.next = *value;
        const int64_t value = list.next;
        list.next += list.step;
        if (!style.type || hidden) {
            m_items.push_back(-1);
            return;
        }
        m_markers.push_back({ offset, *style.type, value, style.inside, size });
        m_items.push_back(static_cast<std::ptrdiff_t>(m_markers.size()) - 1);
        return;
    }
    const bool cell = isName(local, "td") || isName(local, "th");
    const bool group = isName(local, "thead") || isName(local, "tbody") || isName(local, "tfoot");
    if (!isName(local, "table") && !isName(local, "tr") && !cell && !group && !isName(local, "col") && !isName(local, "colgroup"))
        return;
    if (isName(local, "table") && !m_table) {
        m_table.emplace();
        auto& table = m_table->table;
        if (auto border = attributeNumber(element, "border"); border && *border > 0)
            table.border = 1;
        // The table's own border and background are drawn round and under its rows instead
        // of a box across the column.
        std::tie(table.outline, table.outlineColor) = borderOf(css);
        table.background = css.backgroundColor.value_or(0);
        table.separate = !css.borderCollapse.value_or(false);
        table.widthPercent = std::clamp(css.widthPercent.value_or(0), 0.0, 100.0);
        return;
    }
    if (!m_table)
        return;
    TableBeingRead& table = *m_table;
    if (isName(local, "table") || table.innerTables > 0) {
        table.innerTables += isName(local, "table") ? 1 : 0;
        return;
    }
    if ((isName(local, "col") || isName(local, "colgroup")) && !table.cell && !table.rowOpen) {
        // The columns a col or a column group without cols stands for (as a browser caps a
        // span), asking the width it gives, or its group's.
        const auto asked = widthAsked(element, css);
        const auto span = static_cast<uint16_t>(std::clamp<int64_t>(attributeNumber(element, "span").value_or(1), 1, 1000));
        if (isName(local, "colgroup")) {
            table.group = { asked, span, false };
            return;
        }
        if (table.group)
            table.group->hasCols = true;
        askColumns(table, span, asked.first > 0 || asked.second > 0 || !table.group ? asked : table.group->asked);
        return;
    }
    if (group && !table.cell && !table.rowOpen) {
        table.groupBackground = css.backgroundColor.value_or(0);
        return;
    }
    if (isName(local, "tr") && !table.cell) {
        table.rowBackground = css.backgroundColor.value_or(0);
        table.rowOpen = true;
        table.column = 0;
        // Cells spanning rows reach to their section's end at most (thead, tbody, tfoot).
        const size_t row = table.rowsKept + table.rows.size();
        const bool sectionStarts = row == 0 || element.parent() != table.section;
        if (sectionStarts) {
            if (table.settled)
                endSection(table.table, table.sectionStart, row);
            table.section = element.parent();
            table.sectionStart = row;
            table.occupied.assign(4 * maxColumns + 1, 0);
        }
        // A row's cells are as many as the rows before took, most often: room for them at once.
        table.rows.emplace_back().reserve(table.columns > 0 ? table.columns : 4);
        if (!table.settled) {
            table.rowSections.push_back(table.rowSections.empty() ? 0 : table.rowSections.back() + (sectionStarts ? 1 : 0));
            table.headRows.push_back(xmlLocalName(element.parent().name()) == "thead");
        }
        return;
    }
    if (!cell || table.cell || !table.rowOpen)
        return;
    // A cell takes the first column no cell over it spans into.
    const size_t row = table.rowsKept + table.rows.size() - 1;
    while (table.column < table.occupied.size() && table.occupied[table.column] > row)
        ++table.column;
    TableCellBeingRead read;
    read.cell.start = offset;
    read.cell.column = table.column;
    const int64_t span = std::clamp<int64_t>(attributeNumber(element, "colspan").value_or(1), 1, maxColspan);
    read.cell.span = static_cast<uint16_t>(span);
    // As a browser reads rowspan: 0 spans to the section's end, any number to 65534 rows.
    const int64_t rows = attributeNumber(element, "rowspan").value_or(1);
    read.cell.rows = static_cast<uint16_t>(rows == 0 ? maxRowspan : std::clamp<int64_t>(rows, 1, maxRowspan));
    for (size_t column = table.column; column < std::min<size_t>(table.column + span, table.occupied.size()); ++column)
        table.occupied[column] = std::max<size_t>(table.occupied[column], row + read.cell.rows);
    table.column = static_cast<uint16_t>(std::min<int64_t>(table.column + span, 4 * maxColumns));
    std::tie(read.width, read.percent) = widthAsked(element, css);
    std::tie(read.cell.border, read.cell.borderColor) = borderOf(css);
    read.cell.background = css.backgroundColor.value_or(table.rowBackground ? table.rowBackground : table.groupBackground);
    read.heading = isName(local, "th");
    table.cell = read;
}

void XhtmlListsAndTables::leave(std::string_view local, std::string_view text)
{
    if (isName(local, "ul") || isName(local, "ol")) {
        if (!m_lists.empty())
            m_lists.pop_back();
        return;
    }
    if (isName(local, "li")) {
        if (m_items.empty())
            return;
        const std::ptrdiff_t index = m_items.back();
        m_items.pop_back();
        // An item without text shows no marker: there is no line to stand by.
        if (index >= 0 && text.size() <= m_markers[static_cast<size_t>(index)].start)
            m_markers.erase(m_markers.begin() + index);
        return;
    }
    if (!m_table)
        return;
    TableBeingRead& table = *m_table;
    if (isName(local, "table")) {
        if (table.innerTables > 0)
            --table.innerTables;
        else
            closeTable(text);
        return;
    }
    if (table.innerTables > 0)
        return;
    if (isName(local, "colgroup") && table.group) {
        if (!table.group->hasCols)
            askColumns(table, table.group->span, table.group->asked);
        table.group.reset();
        return;
    }
    if ((isName(local, "td") || isName(local, "th")) && table.cell) {
        TableCellBeingRead read = *table.cell;
        table.cell.reset();
        read.cell.end = text.size();
        if (read.cell.end > read.cell.start && !table.rows.empty())
            table.rows.back().push_back(read);
        return;
    }
    if ((isName(local, "thead") || isName(local, "tbody") || isName(local, "tfoot")) && !table.cell && !table.rowOpen) {
        table.groupBackground = 0;
        return;
    }
    if (isName(local, "tr") && !table.cell && table.rowOpen) {
        table.rowBackground = 0;
        table.rowOpen = false;
        if (!table.settled && table.rows.size() > settledTableRows)
            settleColumns(table, text);
        if (!table.settled) {
            table.columns = std::max(table.columns, table.column);
            return;
        }
        // Past the rows that settled the columns, each row is kept as it ends.
        for (const auto& row : table.rows) {
            if (table.grid && !row.empty())
                keepRow(table.table, row, table.rowsKept, false, SIZE_MAX, table.settledColumns, cellAllocator());
            ++table.rowsKept;
        }
        table.rows.clear();
    }
}

bool XhtmlListsAndTables::leavesOutBoxes(std::string_view local) const
{
    return m_table
        && (m_table->rowOpen || m_table->cell || isName(local, "table") || isName(local, "tr") || isName(local, "td") || isName(local, "th")
            || isName(local, "thead") || isName(local, "tbody") || isName(local, "tfoot"));
}

void XhtmlListsAndTables::askColumns(TableBeingRead& table, uint16_t span, std::pair<double, double> asked)
{
    // Columns past those a grid is laid out in are not kept (the table is then not a grid).
    const size_t first = table.columnsAsked.size();
    const size_t count = std::min<size_t>(span, 4 * maxColumns + 1 - std::min<size_t>(first, 4 * maxColumns + 1));
    table.columnsAsked.insert(table.columnsAsked.end(), count, asked);
}

void XhtmlListsAndTables::measureColumns(TableBeingRead& table, std::string_view text, size_t rows, uint16_t columns) const
{
    auto& widths = table.table.columnWidths;
    auto& percents = table.table.columnPercents;
    auto& words = table.table.columnWords;
    auto& lines = table.table.columnLines;
    widths.assign(columns, 0);
    percents.assign(columns, 0);
    words.assign(columns, {});
    lines.assign(columns, {});
    std::vector<WidestWords> widest(columns);
    // What a column asks comes from its cells of their own; one spanning several leaves
    // their sharing to the cells under and over it. A column's line is its first longest
    // cell's, written once it is known.
    std::vector<std::string_view>& longest = m_longestCells;
    longest.assign(columns, {});
    for (size_t index = 0; index < rows; ++index) {
        for (const auto& read : table.rows[index]) {
            const size_t column = read.cell.column;
            if (read.cell.span != 1 || column >= columns)
                continue;
            const auto cellText = text.substr(read.cell.start, read.cell.end - read.cell.start);
            const size_t lineEnd = wordsAndLineEnd(cellText, widest[column]);
            if (lineEnd > longest[column].size())
                longest[column] = cellText.substr(0, lineEnd);
            widths[column] = std::max(widths[column], std::min(read.width, 2000.0));
            percents[column] = std::max(percents[column], read.percent);
        }
    }
    for (size_t column = 0; column < columns; ++column) {
        words[column] = widest[column].joined();
        lines[column] = lineOf(longest[column], longest[column].size());
        // A col's width where its cells ask for less.
        if (column < table.columnsAsked.size()) {
            widths[column] = std::max(widths[column], table.columnsAsked[column].first);
            percents[column] = std::max(percents[column], table.columnsAsked[column].second);
        }
    }
}

CellAllocator XhtmlListsAndTables::cellAllocator()
{
    if (!m_cellArena)
        m_cellArena = std::make_shared<base::RecordArena>();
    return CellAllocator(m_cellArena);
}

void XhtmlListsAndTables::keepRowsRead(TableBeingRead& table, size_t count, size_t headingRows, uint16_t columns,
    size_t lastSectionEnd, const CellAllocator& cells) const
{
    // Where each row's section ends: a cell spans no row past it.
    std::vector<size_t>& sectionEnds = m_sectionEnds;
    sectionEnds.assign(count, lastSectionEnd);
    for (size_t index = count; index-- > 1;) {
        const bool sameSection = table.rowSections[index - 1] == table.rowSections[index];
        sectionEnds[index - 1] = sameSection ? sectionEnds[index] : index;
    }
    // The rows heading the table: those of its thead, or of th cells only, before any other
    // (and some other after them, among those that may head it).
    bool heading = true;
    table.table.rows.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        const auto& row = table.rows[index];
        if (row.empty())
            continue;
        const bool inHead = index < table.headRows.size() && table.headRows[index];
        heading = heading && index < headingRows
            && (inHead || std::all_of(row.begin(), row.end(), [](const auto& read) { return read.heading; }));
        keepRow(table.table, row, index, heading, sectionEnds[index], columns, cells);
    }
    // Rows that all head the table have nothing to head.
    const bool allHeading = std::all_of(table.table.rows.begin(), table.table.rows.end(),
        [&](const auto& row) { return row.header || row.index >= headingRows; });
    if (allHeading) {
        for (auto& row : table.table.rows)
            row.header = false;
    }
}

void XhtmlListsAndTables::settleColumns(TableBeingRead& table, std::string_view text)
{
    table.settled = true;
    table.settledColumns = table.columns;
    table.grid = table.columns > 0 && table.columns <= maxColumns;
    if (table.grid) {
        measureColumns(table, text, settledTableRows, table.columns);
        keepRowsRead(table, table.rows.size(), settledTableRows, table.columns, SIZE_MAX, cellAllocator());
        // The numbers counting a long table's rows grow past its first rows' (999, 1000, ...):
        // a column of such numbers takes room for two digits more than its first rows ask, so
        // that a later row's number is not broken over two lines of its cell.
        for (auto& words : table.table.columnWords) {
            std::string_view number;
            forEachValueWord(words, [&](std::string_view word) {
                const bool digits = std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (digits && word.size() > number.size())
                    number = word;
            });
            if (!number.empty())
                words += " 00" + std::string(number);
        }
    }
    // The section the rows go on in started at its first row read so far.
    table.sectionStart = table.rows.size();
    while (table.sectionStart > 0 && table.rowSections[table.sectionStart - 1] == table.rowSections.back())
        --table.sectionStart;
    table.rowsKept = table.rows.size();
    table.rows.clear();
    table.rowSections.clear();
    table.headRows.clear();
}

void XhtmlListsAndTables::closeTable(std::string_view text)
{
    TableBeingRead table = std::move(*m_table);
    m_table.reset();
    if (table.settled) {
        if (!table.grid)
            return;
        for (size_t index = 0; index < table.rows.size(); ++index) {
            if (!table.rows[index].empty())
                keepRow(table.table, table.rows[index], table.rowsKept + index, false, SIZE_MAX, table.settledColumns, cellAllocator());
        }
        endSection(table.table, table.sectionStart, table.rowsKept + table.rows.size());
    } else {
        const uint16_t columns = std::max(table.columns, table.column);
        if (columns == 0 || columns > maxColumns)
            return;
        measureColumns(table, text, table.rows.size(), columns);
        keepRowsRead(table, table.rows.size(), table.rows.size(), columns, table.rows.size(), cellAllocator());
    }
    if (!table.table.rows.empty()) {
        table.table.rows.back().last = true;
        base::makeRoomForOneMore(m_tables);
        m_tables.push_back(std::move(table.table));
    }
}

bool XhtmlListsAndTables::inLongFirstCell(std::string_view text) const
{
    return m_table && m_table->innerTables == 0 && m_table->rowOpen && m_table->rows.size() == 1 && m_table->cell
        && text.size() >= m_table->cell->cell.start + pausedCellBytes;
}

bool XhtmlListsAndTables::mayPause(std::string_view text) const
{
    return !m_table || (m_table->settled && !m_table->rowOpen && !m_table->cell && m_table->innerTables == 0)
        || inLongFirstCell(text);
}

std::vector<lectoro::EPUBTable> XhtmlListsAndTables::tables(std::string_view text) const
{
    std::vector<lectoro::EPUBTable> tables = m_tables;
    if (!m_table)
        return tables;
    if (!inLongFirstCell(text)) {
        if (m_table->grid && !m_table->table.rows.empty())
            tables.push_back(m_table->table);
        return tables;
    }
    // The row read so far, its open cell ending with the text: its columns, where none are
    // settled, are those its cells ask for so far, which the page does not lay it out in (its
    // long cell makes it taller than a page, set one cell under another). A row the whole
    // table does not keep (past its columns, or of a table of too many) is set so too, as
    // text: the part's row stands for it alike.
    TableBeingRead table = *m_table;
    auto open = *table.cell;
    open.cell.end = text.size();
    table.rows.back().push_back(open);
    if (table.settled) {
        if (table.grid) {
            keepRow(table.table, table.rows.back(), table.rowsKept, false, SIZE_MAX, table.settledColumns, {});
            tables.push_back(std::move(table.table));
        }
        return tables;
    }
    const uint16_t columns = std::max(table.columns, table.column);
    if (columns == 0 || columns > maxColumns)
        return tables;
    measureColumns(table, text, 1, columns);
    keepRowsRead(table, 1, 1, columns, 1, {});
    if (!table.table.rows.empty())
        tables.push_back(std::move(table.table));
    return tables;
}

std::vector<lectoro::EPUBListMarker> XhtmlListsAndTables::takeMarkers()
{
    std::vector<lectoro::EPUBListMarker> kept = markers();
    m_markers.clear();
    return kept;
}

std::vector<lectoro::EPUBListMarker> XhtmlListsAndTables::markers() const
{
    // An item opening with a list of its own shares its first line with that list's first
    // item: the innermost marker stands there.
    std::vector<lectoro::EPUBListMarker> kept;
    for (const auto& marker : m_markers) {
        if (!kept.empty() && kept.back().start == marker.start)
            kept.back() = marker;
        else
            kept.push_back(marker);
    }
    return kept;
}

std::vector<lectoro::EPUBTable> XhtmlListsAndTables::takeTables()
{
    return std::move(m_tables);
}

} // namespace companion
