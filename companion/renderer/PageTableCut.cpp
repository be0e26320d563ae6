// The chapter's tables as a cut of its pages measures them: the rows taller than a page,
// found by laying out batches of rows alone, and the room each table's repeated header takes.

#include "companion/renderer/PageTextGrid.h"

#include "companion/renderer/TextFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <tuple>

namespace companion {

void stackRowsAcross(std::vector<lectoro::EPUBTable>& tables, size_t offset)
{
    for (auto& table : tables)
        std::erase_if(table.rows, [&](const auto& row) { return row.start < offset && offset < row.end; });
}

size_t endOfRowGroup(std::span<const lectoro::EPUBTableRow> rows, size_t first, size_t count)
{
    uint32_t reach = rows[first].index;
    size_t end = first;
    for (; end < count && (end == first || rows[end].index <= reach); ++end) {
        for (const auto& cell : rows[end].cells)
            reach = std::max<uint32_t>(reach, rows[end].index + cell.rows - 1u);
    }
    return end;
}

namespace {

// The text a table's rows are laid out in at once to be measured: a long table's rows are
// measured a batch at a time (a layout holds each character's place, many times the text), so
// the memory its cut takes is that of a batch whatever the table's length, and a cut given up
// stops at the next batch.
constexpr size_t measuredBatchBytes = 64 * 1024;

// The bytes of the rows [first, end), as far as the text goes.
size_t rowGroupBytes(std::span<const lectoro::EPUBTableRow> rows, size_t first, size_t end, size_t textSize)
{
    const size_t start = rows[first].start, stop = std::min(rows[end - 1].end, textSize);
    return stop > start ? stop - start : 0;
}

// Whether the group of rows [first, end) of a table, longer than a batch, is taller than
// `height` by the head of its longest cell alone: its first bytes, set in a row of one column
// as wide as the table may be, end lower than that. A cell is never wider, and what follows
// the head only adds lines under it, so the group is taller whatever its columns: those of a
// table read whole, or of its first part (a long cell's head is the same in both). So a row
// of megabytes of prose is known taller than a page by its first screens, in the time and
// memory they take, not the row's. Heads twice as long each time; a group not yet known
// taller when its head would be half of its longest cell is measured whole.
bool headTallerThan(std::span<const lectoro::EPUBTableRow> tableRows, size_t first, size_t end, std::string_view text,
    const PageTextRanges& ranges, const ui::Size& pageSize, double height)
{
    const lectoro::EPUBTableRow* longestRow = nullptr;
    const lectoro::EPUBTableCell* longest = nullptr;
    size_t longestBytes = 0;
    for (size_t index = first; index < end; ++index) {
        for (const auto& cell : tableRows[index].cells) {
            const size_t stop = std::min(cell.end, text.size());
            if (stop > cell.start && stop - cell.start > longestBytes) {
                longestRow = &tableRows[index];
                longest = &cell;
                longestBytes = stop - cell.start;
            }
        }
    }
    if (!longest)
        return false;
    const size_t start = longest->start;
    for (size_t head = measuredBatchBytes / 4; head <= longestBytes / 2; head *= 2) {
        // The head ends at a space or a paragraph's end, so no word (nor character) is cut
        // narrower than the whole sets it.
        const size_t cut = text.find_last_of(" \n", start + head);
        if (cut == std::string_view::npos || cut <= start)
            continue;
        PageTextStyle alone = ranges.forRange(start, cut, text);
        alone.repeatedHeaders.clear();
        alone.tables.clear();
        lectoro::EPUBTable wide;
        wide.columnWidths = { 0 };
        wide.columnPercents = { 100 };
        wide.columnWords = { {} };
        wide.columnLines = { {} };
        auto& row = wide.rows.emplace_back();
        row.end = cut - start;
        row.index = longestRow->index;
        row.first = longestRow->first;
        row.cells.push_back({ 0, cut - start });
        alone.tables.push_back(std::move(wide));
        PageTextLayout laid(std::string(text.substr(start, cut - start)), { pageSize.width, 1e9 }, std::move(alone));
        const auto rows = laid.tableRows();
        if (!rows.empty() && rows.front().contentBottom - rows.front().startY > height + 0.001)
            return true;
    }
    return false;
}

// Byte ranges of a chapter's records found by where they lie: whether any of them overlaps a
// range, in a binary search however they nest (each kept with the furthest end of those
// starting before it).
class RangesMet {
public:
    void add(size_t start, size_t end) { m_ranges.emplace_back(start, std::max(end, start + 1)); }
    void index()
    {
        std::sort(m_ranges.begin(), m_ranges.end());
        size_t reach = 0;
        for (auto& range : m_ranges)
            range.second = reach = std::max(reach, range.second);
    }
    bool meets(size_t start, size_t end) const
    {
        const auto after = std::lower_bound(m_ranges.begin(), m_ranges.end(), end,
            [](const std::pair<size_t, size_t>& range, size_t offset) { return range.first < offset; });
        return after != m_ranges.begin() && std::prev(after)->second > start;
    }

private:
    std::vector<std::pair<size_t, size_t>> m_ranges;
};

// The most a row of plain text can be tall as a layout sets it, known from its text alone: a
// long table's rows are mostly a few words a cell, and laying each out (shaping, clusters of
// about 140 bytes a character) only to learn that was most of a long table's cut. It speaks
// only for a row whose layout is that of its words: a row none of whose bytes is a picture, a
// heading, a list item's, a floated or cleared block's, a first line set apart, in a block box
// (one ending just before it moves it down by its margin at most) or in letters drawn in another
// case; a table inside another's cell, or holding one, is laid out as ever. Such a row's cells
// start at its top (the first row of its table half the paragraph spacing lower), each line as
// tall as the tallest face its words may be set in, each paragraph the spacing under the last.
class TextRowBound {
public:
    // Only the records meeting `measured` (byte ranges of the rows to be measured, in order,
    // apart) are looked at: a chapter's prose round a few tables is not indexed for them.
    TextRowBound(const lectoro::EPUBChapterContent& chapter, const PageTextStyle& style, const ui::Size& pageSize,
        std::span<const std::pair<size_t, size_t>> measured)
        : m_spacing(style.paragraphSpacing())
        , m_gap(tableCellGap(style.fontSize))
    {
        // Where the page sets a second column, or places its words itself, rows are measured.
        m_usable = style.secondColumnAt == std::string::npos && !style.placement && style.carriedIn.empty();
        const double columnWidth = style.columnWidth > 0 ? style.columnWidth : pageSize.width;
        m_fullWidth = std::max(1.0, columnWidth - style.insets.left - style.insets.right);
        // Whether [start, end) meets the rows measured or the two bytes before them.
        const auto near = [&](size_t start, size_t end) {
            const auto after = std::lower_bound(measured.begin(), measured.end(), end,
                [](const std::pair<size_t, size_t>& rows, size_t offset) { return rows.first < offset + 2; });
            return after != measured.begin() && std::prev(after)->second > start;
        };
        const auto unbounded = [&](size_t start, size_t end) {
            end = std::max(end, start + 1);
            if (near(start, end))
                m_unbounded.add(start, end);
        };
        for (const auto& heading : chapter.headings)
            unbounded(heading.start, heading.end);
        for (const auto& picture : chapter.pictures)
            unbounded(picture.offset, picture.offset + 1);
        for (const auto& marker : chapter.listMarkers)
            unbounded(marker.start, marker.start + 1);
        for (const auto& line : chapter.firstLines)
            unbounded(line.start, line.start + 1);
        for (const auto& floated : chapter.floats)
            unbounded(floated.start, floated.end);
        for (const auto& clear : chapter.clears)
            unbounded(clear.start, clear.start + 1);
        // A box ending at the line break just before a row lets its margin under it (past the
        // paragraph spacing) push the row's lines down: at most its length, in ems and as a
        // share of the width, as the boxes are fitted.
        for (const auto& box : chapter.boxes) {
            if (!near(box.start, box.end + 1))
                continue;
            m_unbounded.add(box.start, box.end + 1);
            const double margin = std::max(0.0, box.margin[2]) + std::max(0.0, box.marginEms[2] * style.fontSize)
                + std::max(0.0, box.marginShare[2] * m_fullWidth);
            if (margin > m_spacing)
                m_marginsBelow.emplace_back(box.end, margin - m_spacing);
        }
        std::sort(m_marginsBelow.begin(), m_marginsBelow.end());
        // The faces any emphasis sets words in, each taken once: a row with emphasis is bounded
        // in the widest and tallest of them all.
        const GlyphAdvances& body = style.faceOf(0);
        for (unsigned byte = 0x20; byte < 0x7F; ++byte)
            m_plain[byte] = m_emphasised[byte] = body.advance(byte);
        m_plainLine = m_emphasisedLine = std::max(style.lineHeight, style.lineHeightOf(body));
        std::vector<std::tuple<bool, bool, double, lectoro::EPUBFontFamily>> looks;
        for (const auto& run : chapter.emphasis) {
            if (!near(run.start, std::max(run.end, run.start + 1)))
                continue;
            if (run.textCase != lectoro::EPUBTextCase::None || run.smallCaps) {
                unbounded(run.start, run.end);
                continue;
            }
            m_emphasis.add(run.start, run.end);
            const auto look = std::tuple(run.bold, run.italic, run.size, run.family);
            if (std::find(looks.begin(), looks.end(), look) != looks.end())
                continue;
            looks.push_back(look);
            const GlyphAdvances& face = style.faceOf(0, run.bold, run.italic, run.size, run.family);
            for (unsigned byte = 0x20; byte < 0x7F; ++byte)
                m_emphasised[byte] = std::max(m_emphasised[byte], face.advance(byte));
            m_emphasisedLine = std::max(m_emphasisedLine, style.lineHeightOf(face));
        }
        for (const auto& paragraph : chapter.paragraphs) {
            if ((paragraph.indent != 0 || paragraph.indentShare != 0) && near(paragraph.start, paragraph.start + 1))
                m_indented.add(paragraph.start, paragraph.start + 1);
        }
        m_unbounded.index();
        m_emphasis.index();
        m_indented.index();
        // Tables whose rows meet another table's (one in another's cell).
        std::vector<std::pair<size_t, size_t>> extents;
        for (size_t table = 0; table < chapter.tables.size(); ++table) {
            const auto& rows = chapter.tables[table].rows;
            if (!rows.empty())
                extents.emplace_back(rows.front().start, table);
        }
        std::sort(extents.begin(), extents.end());
        m_alone.assign(chapter.tables.size(), 1);
        size_t reach = 0, reachOf = SIZE_MAX;
        for (const auto& [start, table] : extents) {
            const size_t end = chapter.tables[table].rows.back().end;
            if (reachOf != SIZE_MAX && reach > start) {
                m_alone[table] = 0;
                m_alone[reachOf] = 0;
            }
            if (end >= reach) {
                reach = end;
                reachOf = table;
            }
        }
    }

    bool boundsRowsOf(size_t table) const { return m_usable && table < m_alone.size() && m_alone[table]; }
    double fullWidth() const { return m_fullWidth; }

    // The most the row, a group of its own, can be tall from its top to its lowest line, its
    // table's columns `columns` (as laid out in the page's full width); none where its text
    // does not tell.
    std::optional<double> heightOf(const lectoro::EPUBTableRow& row, std::span<const TableColumn> columns, std::string_view text) const
    {
        const auto& cells = row.cells;
        if (cells.empty() || row.start >= row.end || row.end > text.size() || m_unbounded.meets(row.start, row.end))
            return std::nullopt;
        const bool emphasised = m_emphasis.meets(row.start, row.end);
        const auto& advances = emphasised ? m_emphasised : m_plain;
        const double lineHeight = emphasised ? m_emphasisedLine : m_plainLine;
        const bool indented = m_indented.meets(row.start, row.end);
        double tallest = 0;
        for (size_t cell = 0; cell < cells.size(); ++cell) {
            if (cells[cell].rows != 1 || (cell + 1 < cells.size() && cells[cell + 1].start < cells[cell].start))
                return std::nullopt;
            // A paragraph is set in the last cell starting at or before it.
            const size_t from = cell == 0 ? row.start : std::max(row.start, cells[cell].start);
            const size_t to = cell + 1 < cells.size() ? std::min(row.end, cells[cell + 1].start) : row.end;
            double cellWidth = 0;
            const size_t last = std::min<size_t>(size_t { cells[cell].column } + cells[cell].span, columns.size());
            for (size_t column = cells[cell].column; column < last; ++column)
                cellWidth += columns[column].width;
            const double width = std::max(cellWidth - m_gap, std::max(1.0, cellWidth / 2));
            const std::string_view own = text.substr(from, to > from ? to - from : 0);
            double lines = 0;
            size_t paragraphs = 0;
            for (size_t at = 0;;) {
                const size_t stop = std::min(own.find('\n', at), own.size());
                // The line break ending the cell starts no paragraph of it.
                if (!(at == own.size() && paragraphs > 0)) {
                    lines += linesOf(own.substr(at, stop - at), width, advances, indented);
                    ++paragraphs;
                }
                if (stop == own.size())
                    break;
                at = stop + 1;
            }
            tallest = std::max(tallest, lines * lineHeight + static_cast<double>(paragraphs - 1) * m_spacing);
        }
        return tallest + (row.first ? m_spacing / 2 : 0) + marginOver(row.start);
    }

private:
    // The most a margin of a box ending just before `start` pushes the row down.
    double marginOver(size_t start) const
    {
        double most = 0;
        auto box = std::lower_bound(m_marginsBelow.begin(), m_marginsBelow.end(), std::pair { start < 2 ? 0 : start - 2, 0.0 });
        for (; box != m_marginsBelow.end() && box->first < start; ++box)
            most = std::max(most, box->second);
        return most;
    }

    // The most lines a paragraph of a cell takes, its lines `width` wide. Each line holds a
    // character at least. Of text of printable ASCII, measured a character at a time: every
    // line but the last ended where its next word, or the next letter of a word wider than a
    // line, did not fit, so it holds more than the width less the widest of those (the lines
    // a word wider than a line starts excepted), and all of them no more than the paragraph's
    // advance (and the first line's indent, half the line at most).
    static double linesOf(std::string_view paragraph, double width, const std::array<double, 128>& advances, bool indented)
    {
        const double most = static_cast<double>(paragraph.size()) + 1;
        double total = indented ? width / 2 : 0, widest = 0, word = 0, wide = 0;
        auto endWord = [&] {
            if (word > width)
                ++wide;
            else
                widest = std::max(widest, word);
            word = 0;
        };
        for (const char character : paragraph) {
            const auto byte = static_cast<unsigned char>(character);
            if (byte < 0x20 || byte > 0x7E)
                return most;
            const double advance = advances[byte];
            total += advance;
            widest = std::max(widest, advance);
            if (byte == ' ')
                endWord();
            else
                word += advance;
        }
        endWord();
        const double room = width - widest - 0.01;
        if (room <= 0)
            return most;
        return std::min(most, 1 + wide + std::ceil(total / room));
    }

    double m_spacing = 0;
    double m_gap = 0;
    double m_fullWidth = 1;
    bool m_usable = false;
    RangesMet m_unbounded, m_emphasis, m_indented;
    std::array<double, 128> m_plain {}, m_emphasised {};
    double m_plainLine = 0, m_emphasisedLine = 0;
    std::vector<char> m_alone;
    // The boxes' ends, and the most their margin under them pushes the next paragraph down.
    std::vector<std::pair<size_t, double>> m_marginsBelow;
};

// Marks the groups of rows [from, to) laid out a batch at a time, as markRowsTallerThanPage
// says; `laidOut` counts the rows laid out.
template <typename Mark>
bool measureRowsTallerThanPage(std::span<const lectoro::EPUBTableRow> rowsOf, size_t from, size_t to, double headerRoom,
    double pageHeight, const Mark& mark, std::string_view text, const PageTextRanges& ranges, const ui::Size& pageSize,
    const std::function<bool()>* abandoned, size_t& laidOut)
{
    for (size_t batch = from; batch < to;) {
        if (abandoned && (*abandoned)())
            return false;
        // A group longer than a batch is a batch of its own, known taller than a page
        // by its head where it is.
        size_t batchEnd = batch;
        do {
            const size_t groupEnd = endOfRowGroup(rowsOf, batchEnd, to);
            if (batchEnd > batch && rowGroupBytes(rowsOf, batchEnd, groupEnd, text.size()) > measuredBatchBytes)
                break;
            batchEnd = groupEnd;
        } while (batchEnd < to && rowsOf[batchEnd].start - rowsOf[batch].start < measuredBatchBytes);
        const size_t first = batch;
        batch = batchEnd;
        const double height = pageHeight - (rowsOf[first].header ? 0 : headerRoom);
        if (rowGroupBytes(rowsOf, first, batchEnd, text.size()) > measuredBatchBytes
            && endOfRowGroup(rowsOf, first, to) == batchEnd
            && headTallerThan(rowsOf, first, batchEnd, text, ranges, pageSize, height)) {
            mark(first, batchEnd, true);
            continue;
        }
        const size_t start = rowsOf[first].start, end = std::min(rowsOf[batchEnd - 1].end, text.size());
        if (start >= end)
            continue;
        // The rows alone, on a page too tall to cut them, as the page would set them; the
        // header a batch in the body would draw over them moves them all alike.
        PageTextStyle alone = ranges.forRange(start, end, text);
        alone.repeatedHeaders.clear();
        laidOut += batchEnd - first;
        PageTextLayout laid(std::string(text.substr(start, end - start)), { pageSize.width, 1e9 }, std::move(alone));
        // Its rows are the batch's, in order.
        const auto rows = laid.tableRows();
        const size_t count = std::min(rows.size(), batchEnd - first);
        for (size_t group = 0, groupEnd = 0; group < count; group = groupEnd) {
            groupEnd = endOfRowGroup(rowsOf, first + group, first + count) - first;
            double bottom = rows[group].contentBottom;
            for (size_t row = group; row < groupEnd; ++row)
                bottom = std::max(bottom, rows[row].contentBottom);
            const double room = rowsOf[first + group].header ? 0 : headerRoom;
            mark(first + group, first + groupEnd, bottom - rows[group].startY > pageHeight - room + 0.001);
        }
    }
    return true;
}

// The groups of rows [from, to) of a table (byte offsets into `text`; `from` and `to` at
// groups' edges) that, set side by side in the style's column on a page `pageSize` large,
// would be taller than the page's height between its margins (a body's rows: than what the
// room of its repeated header, `headerRoom`, leaves them) are marked in `stacked`. Each
// group's height is measured from its first row's top and a long group is a batch of its
// own, so the marks do not depend on where the batches start: two stretches of a table are
// marked apart as they are together. A row of its own group that `bound` knows no taller than
// the page is not laid out (`laidOut` counts those that are). False when `abandoned` said to
// give up first.
bool markRowsTallerThanPage(std::span<const lectoro::EPUBTableRow> rowsOf, size_t from, size_t to, double headerRoom,
    std::vector<char>& stacked, std::string_view text, const PageTextStyle& style, const PageTextRanges& ranges,
    const ui::Size& pageSize, const std::function<bool()>* abandoned, const lectoro::EPUBTable& table,
    const TextRowBound* bound, size_t& laidOut)
{
    const double pageHeight = std::max(style.lineHeight, pageSize.height - style.insets.top - style.insets.bottom);
    const auto mark = [&](size_t first, size_t end, bool tooTall) {
        std::fill(stacked.begin() + static_cast<std::ptrdiff_t>(first), stacked.begin() + static_cast<std::ptrdiff_t>(end),
            static_cast<char>(tooTall));
    };
    const auto measure = [&](size_t first, size_t end) {
        return measureRowsTallerThanPage(
            rowsOf, first, end, headerRoom, pageHeight, mark, text, ranges, pageSize, abandoned, laidOut);
    };
    if (!bound)
        return measure(from, to);
    // The rows are laid out in stretches of the groups between those known short.
    const std::vector<TableColumn> columns = tableColumns(table, bound->fullWidth(), style);
    size_t known = 0;
    for (size_t group = from; group < to;) {
        size_t stretchEnd = group;
        bool knownShort = false;
        while (stretchEnd < to) {
            if (++known % 4096 == 0 && abandoned && (*abandoned)())
                return false;
            const size_t groupEnd = endOfRowGroup(rowsOf, stretchEnd, to);
            if (groupEnd == stretchEnd + 1) {
                const auto most = bound->heightOf(rowsOf[stretchEnd], columns, text);
                if (most && *most <= pageHeight - (rowsOf[stretchEnd].header ? 0 : headerRoom)) {
                    knownShort = true;
                    break;
                }
            }
            stretchEnd = groupEnd;
        }
        if (stretchEnd > group && !measure(group, stretchEnd))
            return false;
        group = stretchEnd;
        if (knownShort) {
            mark(group, group + 1, false);
            ++group;
        }
    }
    return true;
}

// A chapter's tables measured on two threads once their rows hold this much text: a thread's
// start is nothing beside what they take to lay out (a second and more for 16 MB of tables),
// and a chapter of a few short tables is measured where it was asked.
constexpr size_t splitTablesBytes = 1 << 20;

// Runs `earlier` here and `later` on a thread of its own, when `apart`; else one after the
// other. Both done, what either threw is thrown; true when both answered true.
template <typename Earlier, typename Later> bool measureApart(bool apart, Earlier earlier, Later later)
{
    if (!apart)
        return earlier() && later();
    bool laterDone = false;
    std::exception_ptr laterFailed;
    std::thread thread([&] {
        try {
            laterDone = later();
        } catch (...) {
            laterFailed = std::current_exception();
        }
    });
    bool earlierDone = false;
    try {
        earlierDone = earlier();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (laterFailed)
        std::rethrow_exception(laterFailed);
    return earlierDone && laterDone;
}

} // namespace

lectoro::EPUBTable tableWithoutRows(const lectoro::EPUBTable& table)
{
    // Each of the record's members but its rows is copied here: one added there is added here.
    static_assert(sizeof(lectoro::EPUBTable) == 5 * sizeof(std::vector<double>) + 6 * sizeof(double));
    lectoro::EPUBTable kept;
    kept.columnWidths = table.columnWidths;
    kept.columnPercents = table.columnPercents;
    kept.columnWords = table.columnWords;
    kept.columnLines = table.columnLines;
    kept.border = table.border;
    kept.borderColor = table.borderColor;
    kept.widthPercent = table.widthPercent;
    kept.background = table.background;
    kept.outline = table.outline;
    kept.outlineColor = table.outlineColor;
    kept.separate = table.separate;
    return kept;
}

std::optional<TableHeaderRange> tableHeaderRange(const lectoro::EPUBTable& table)
{
    if (table.rows.empty() || !table.rows.front().header)
        return std::nullopt;
    TableHeaderRange range { table.rows.front().start, table.rows.front().end, table.rows.back().end };
    for (const auto& row : table.rows) {
        if (!row.header)
            break;
        range.end = row.end;
    }
    // A header of more text than a batch of rows measured at once is never drawn again: no
    // text that long fits the third of a page a repeated header may take (but one too small or
    // unseen to read), and asking would lay it out whole for the cut and again on every page
    // of the body (a header cell of megabytes of prose). Its rows are read once, where they
    // are, and cut as any row taller than a page.
    if (range.end >= range.bodyEnd || range.end - range.start > measuredBatchBytes)
        return std::nullopt;
    return range;
}

std::optional<RepeatedHeaderLayout> layOutRepeatedHeader(std::string text, const ui::Size& pageSize, PageTextStyle style)
{
    const double pageHeight = std::max(style.lineHeight, pageSize.height - style.insets.top - style.insets.bottom);
    const double top = style.insets.top, spacing = style.paragraphSpacing();
    style.secondColumnAt = std::string::npos;
    // One whose longest cell's head alone is taller than that is not laid out whole to learn
    // so: a header cell of screens of prose, over every page of the body.
    if (text.size() >= measuredBatchBytes / 2 && !style.tables.empty()) {
        const auto& table = style.tables.front();
        if (headTallerThan(table.rows, 0, table.rows.size(), text, PageTextRanges(style), pageSize, pageHeight / 3))
            return std::nullopt;
    }
    auto layout = std::make_shared<const PageTextLayout>(std::move(text), pageSize, std::move(style));
    const auto rows = layout->tableRows();
    if (rows.empty())
        return std::nullopt;
    // The rows under it start where the next row after it would.
    const double room = rows.back().contentBottom + spacing - top;
    if (room > pageHeight / 3)
        return std::nullopt;
    return RepeatedHeaderLayout { std::move(layout), room };
}

double PaginatedTables::headerRoomAt(size_t offset) const
{
    for (const auto& header : headers) {
        if (header.bodyStart <= offset && offset < header.bodyEnd)
            return header.room;
    }
    return 0;
}

} // namespace companion

namespace companion {

PaginatedTables tablesAsPaginated(std::string_view text, const PageTextStyle& style,
    const lectoro::EPUBChapterContent& styles, const ui::Size& pageSize, size_t measuredBefore,
    const std::function<bool()>* abandoned, RowsMeasured measuredRows)
{
    PaginatedTables paginated;
    if (styles.tables.empty())
        return paginated;
    // A cut stopping at the paragraph from `measuredBefore` meets no table starting there
    // or after: where the tables follow one another (none inside another's cell, listed
    // before it), those past it are left uncopied, here and in the whole's records (no
    // range asked before `measuredBefore` reaches them).
    auto unmet = styles.tables.end();
    if (measuredBefore != SIZE_MAX) {
        const auto startOf = [](const lectoro::EPUBTable& table) { return table.rows.empty() ? 0 : table.rows.front().start; };
        const auto first = std::find_if(styles.tables.begin(), styles.tables.end(),
            [&](const lectoro::EPUBTable& table) { return !table.rows.empty() && startOf(table) >= measuredBefore; });
        const bool inOrder = std::is_sorted(styles.tables.begin(), styles.tables.end(),
            [&](const lectoro::EPUBTable& a, const lectoro::EPUBTable& b) { return startOf(a) < startOf(b); });
        if (inOrder)
            unmet = first;
    }
    // Each table's style taken from the chapter's records indexed once where the chapter
    // keeps them, not copied whole per table nor once per cut (a copy of a long chapter's
    // boxes, paragraphs and emphasis was a third of the memory its first page touched); the
    // look the ranges share is the page's and the chapter's decorations.
    PageTextStyle look = style;
    look.decorationLooks = styles.decorationLooks;
    const PageTextRanges ranges(styles, static_cast<size_t>(unmet - styles.tables.begin()), look);
    // The tables are viewed where the chapter keeps them; a long table's rows past the cut's
    // are left out of the view.
    paginated.tables.reserve(static_cast<size_t>(unmet - styles.tables.begin()));
    for (auto table = styles.tables.begin(); table != unmet; ++table) {
        const auto& rows = table->rows;
        size_t kept = rows.size();
        if (measuredBefore != SIZE_MAX) {
            kept = 0;
            while (kept < rows.size() && rows[kept].start < measuredBefore)
                kept = endOfRowGroup(rows, kept, rows.size());
            if (kept < rows.size())
                kept = endOfRowGroup(rows, kept, rows.size());
        }
        paginated.tables.push_back({ &*table, std::span(rows).first(kept) });
    }
    // The tables past those viewed start after `measuredBefore`, and so do their headers.
    const size_t count = paginated.tables.size();
    // Each table's groups of rows starting before `measuredBefore`; set alone they are set
    // as in the whole table (its columns are the table's, whatever rows are laid out).
    std::vector<size_t> measured(count, 0);
    std::vector<size_t> bytes(count, 0);
    size_t total = 0;
    for (size_t which = 0; which < count; ++which) {
        const auto rows = paginated.tables[which].rows;
        size_t& reach = measured[which];
        reach = rows.size();
        if (measuredBefore != SIZE_MAX) {
            reach = 0;
            while (reach < rows.size() && rows[reach].start < measuredBefore)
                reach = endOfRowGroup(rows, reach, rows.size());
        }
        bytes[which] = reach ? rowGroupBytes(rows, 0, reach, text.size()) : 0;
        total += bytes[which];
    }
    // The rows are measured in two stretches of about as much text each, the later on a
    // thread of its own: from the table and group of rows where half the text is passed.
    const bool apart = total >= splitTablesBytes;
    size_t splitTable = count, splitRow = 0;
    if (apart) {
        size_t passed = 0;
        for (size_t which = 0; which < count && splitTable == count; ++which) {
            const auto rows = paginated.tables[which].rows;
            for (size_t group = 0; group < measured[which]; group = endOfRowGroup(rows, group, measured[which])) {
                if (2 * (passed + (rows[group].start - rows.front().start)) >= total) {
                    splitTable = which;
                    splitRow = group;
                    break;
                }
            }
            passed += bytes[which];
        }
    }
    // The room each table's repeated header takes over the pages its body goes on to; the
    // tables split as their rows are, the one split counted with the earlier.
    std::vector<double> rooms(count, 0);
    using Headers = std::vector<PaginatedTables::Header>;
    const auto layOutHeaders = [&](size_t first, size_t end, Headers& headers) {
        for (size_t which = first; which < end; ++which) {
            // A chapter of thousands of tables lays out thousands of headers: a cut given up
            // stops among them too.
            if (abandoned && (*abandoned)())
                return false;
            const auto header = tableHeaderRange(styles.tables[which]);
            if (!header || header->end > text.size() || header->start >= measuredBefore)
                continue;
            PageTextStyle headerStyle = ranges.forRange(header->start, header->end, text);
            headerStyle.repeatedHeaders.clear();
            auto laid = layOutRepeatedHeader(std::string(text.substr(header->start, header->end - header->start)),
                pageSize, std::move(headerStyle));
            if (!laid)
                continue;
            rooms[which] = laid->room;
            headers.push_back({ header->end, header->bodyEnd, laid->room });
        }
        return true;
    };
    const size_t laterTables = std::min(count, splitTable + 1);
    Headers laterHeaders;
    if (!measureApart(
            apart, [&] { return layOutHeaders(0, laterTables, paginated.headers); },
            [&] { return layOutHeaders(laterTables, count, laterHeaders); })) {
        paginated.givenUp = true;
        return paginated;
    }
    paginated.headers.insert(paginated.headers.end(), laterHeaders.begin(), laterHeaders.end());
    // Each thread marks its own tables' rows (and its own rows of the table split).
    std::vector<std::vector<char>> stacked(count);
    for (size_t which = 0; which < count; ++which)
        stacked[which].assign(paginated.tables[which].rows.size(), 0);
    std::optional<TextRowBound> bound;
    if (measuredRows == RowsMeasured::UnlessBoundedByText) {
        // The bytes of the rows measured, in order, those that meet taken as one.
        std::vector<std::pair<size_t, size_t>> spans;
        for (size_t which = 0; which < count; ++which) {
            const auto rows = paginated.tables[which].rows;
            if (measured[which] > 0)
                spans.emplace_back(rows.front().start, rows[measured[which] - 1].end);
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<size_t, size_t>> measuredSpans;
        for (const auto& span : spans) {
            if (!measuredSpans.empty() && span.first <= measuredSpans.back().second)
                measuredSpans.back().second = std::max(measuredSpans.back().second, span.second);
            else
                measuredSpans.push_back(span);
        }
        bound.emplace(styles, style, pageSize, measuredSpans);
    }
    const auto markRows = [&](size_t firstTable, size_t firstRow, size_t endTable, size_t endRow, size_t& laidOut) {
        for (size_t which = firstTable; which < count && which <= endTable; ++which) {
            const size_t from = which == firstTable ? firstRow : 0;
            const size_t to = which == endTable ? endRow : measured[which];
            const TextRowBound* boundOf = bound && bound->boundsRowsOf(which) ? &*bound : nullptr;
            if (from < to && !markRowsTallerThanPage(paginated.tables[which].rows, from, to, rooms[which],
                    stacked[which], text, style, ranges, pageSize, abandoned, *paginated.tables[which].table, boundOf,
                    laidOut))
                return false;
        }
        return true;
    };
    size_t earlierLaidOut = 0, laterLaidOut = 0;
    const bool marked = measureApart(
        apart, [&] { return markRows(0, 0, splitTable, splitRow, earlierLaidOut); },
        [&] { return splitTable >= count || markRows(splitTable, splitRow, count, 0, laterLaidOut); });
    paginated.rowsLaidOut = earlierLaidOut + laterLaidOut;
    if (!marked) {
        paginated.givenUp = true;
        return paginated;
    }
    // A table some of whose rows are set one cell under another views the rest, kept here.
    for (size_t which = 0; which < count; ++which) {
        if (std::find(stacked[which].begin(), stacked[which].end(), 1) == stacked[which].end())
            continue;
        const auto rows = paginated.tables[which].rows;
        auto& kept = paginated.keptRows.emplace_back();
        kept.reserve(rows.size());
        for (size_t index = 0; index < rows.size(); ++index) {
            if (!stacked[which][index])
                kept.push_back(rows[index]);
        }
        paginated.tables[which].rows = kept;
    }
    return paginated;
}

} // namespace companion
