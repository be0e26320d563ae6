// The chapter's tables as a cut of its pages measures them: the rows taller than a page,
// found by laying out batches of rows alone, and the room each table's repeated header takes.

#include "companion/renderer/PageTextGrid.h"

#include "companion/renderer/TableRowBound.h"

#include <algorithm>
#include <array>
#include <atomic>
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

using tablerows::TextRowBound;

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

// Marks the groups of rows [from, to) laid out a batch at a time, as markRowsTallerThanPage
// says; `laidOut` counts the rows laid out. The header's room is asked for a body's rows only.
template <typename Mark, typename HeaderRoom>
bool measureRowsTallerThanPage(std::span<const lectoro::EPUBTableRow> rowsOf, size_t from, size_t to,
    const HeaderRoom& headerRoom,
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
        const double height = pageHeight - (rowsOf[first].header ? 0 : headerRoom());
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
            const double room = rowsOf[first + group].header ? 0 : headerRoom();
            mark(first + group, first + groupEnd, bottom - rows[group].startY > pageHeight - room + 0.001);
        }
    }
    return true;
}

// The groups of rows [from, to) of a table (byte offsets into `text`; `from` and `to` at
// groups' edges) that, set side by side in the style's column on a page `pageSize` large,
// would be taller than the page's height between its margins (a body's rows: than what the
// room of its repeated header, `headerRoom()`, leaves them) are marked in `stacked`. Each
// group's height is measured from its first row's top and a long group is a batch of its
// own, so the marks do not depend on where the batches start: two stretches of a table are
// marked apart as they are together. A row of its own group that `bound` knows no taller than
// the page is not laid out (`laidOut` counts those that are), nor the header laid out to learn
// its room where the row is known shorter than the page less a third. False when `abandoned` said to
// give up first.
template <typename HeaderRoom>
bool markRowsTallerThanPage(std::span<const lectoro::EPUBTableRow> rowsOf, size_t from, size_t to,
    const HeaderRoom& headerRoom, std::vector<char>& stacked, std::string_view text, const PageTextStyle& style,
    const PageTextRanges& ranges, const ui::Size& pageSize, const std::function<bool()>* abandoned,
    const lectoro::EPUBTable& table, const TextRowBound* bound, size_t tableIndex, size_t& laidOut)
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
    const std::vector<TableColumn> columns = tableColumns(table, bound->widthOf(tableIndex), style);
    size_t known = 0;
    for (size_t group = from; group < to;) {
        size_t stretchEnd = group;
        bool knownShort = false;
        while (stretchEnd < to) {
            if (++known % 4096 == 0 && abandoned && (*abandoned)())
                return false;
            const size_t groupEnd = endOfRowGroup(rowsOf, stretchEnd, to);
            if (groupEnd == stretchEnd + 1) {
                const auto most = bound->heightOf(rowsOf[stretchEnd], tableIndex, columns, text);
                // A header drawn again takes a third of the page at most: a body's row known
                // short under that is, without the header laid out to learn its room.
                const bool header = rowsOf[stretchEnd].header;
                if (most
                    && (*most <= pageHeight - (header ? 0 : pageHeight / 3)
                        || (!header && *most <= pageHeight - headerRoom()))) {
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

// What a cut's headers are laid out from, kept with them: the chapter's text and records
// outlive the cut's tables.
struct PaginatedTables::HeaderMeasure {
    HeaderMeasure(std::string_view text, const lectoro::EPUBChapterContent& chapter, size_t tables, PageTextStyle look,
        const ui::Size& pageSize)
        : text(text)
        , look(std::move(look))
        , ranges(chapter, tables, this->look)
        , pageSize(pageSize)
    {
    }
    std::string_view text;
    // The ranges read the look's colours where it keeps them.
    const PageTextStyle look;
    const PageTextRanges ranges;
    const ui::Size pageSize;
    // Each header's room once laid out: `known` set, `rooms` none where it is not drawn again.
    std::vector<std::optional<double>> rooms;
    std::vector<char> known;
    std::atomic<size_t> laidOut { 0 };
};

std::optional<double> PaginatedTables::headerRoom(size_t index) const
{
    if (!headerMeasure || index >= headers.size())
        return std::nullopt;
    auto& measure = *headerMeasure;
    if (measure.known[index])
        return measure.rooms[index];
    const auto& header = headers[index];
    PageTextStyle headerStyle = measure.ranges.forRange(header.start, header.bodyStart, measure.text);
    headerStyle.repeatedHeaders.clear();
    auto laid = layOutRepeatedHeader(
        std::string(measure.text.substr(header.start, header.bodyStart - header.start)), measure.pageSize,
        std::move(headerStyle));
    ++measure.laidOut;
    if (laid)
        measure.rooms[index] = laid->room;
    measure.known[index] = 1;
    return measure.rooms[index];
}

double PaginatedTables::headerRoomAt(size_t offset) const
{
    for (size_t index = 0; index < headers.size(); ++index) {
        if (headers[index].bodyStart <= offset && offset < headers[index].bodyEnd) {
            if (const auto room = headerRoom(index))
                return *room;
        }
    }
    return 0;
}

size_t PaginatedTables::headersLaidOut() const
{
    return headerMeasure ? headerMeasure->laidOut.load() : 0;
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
    paginated.headerMeasure = std::make_shared<PaginatedTables::HeaderMeasure>(
        text, styles, static_cast<size_t>(unmet - styles.tables.begin()), std::move(look), pageSize);
    const PageTextRanges& ranges = paginated.headerMeasure->ranges;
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
    // Each table's repeated header, its room over the pages its body goes on to laid out only
    // when asked (PaginatedTables::headerRoom).
    std::vector<size_t> headerOf(count, SIZE_MAX);
    for (size_t which = 0; which < count; ++which) {
        const auto header = tableHeaderRange(styles.tables[which]);
        if (!header || header->end > text.size() || header->start >= measuredBefore)
            continue;
        headerOf[which] = paginated.headers.size();
        paginated.headers.push_back({ header->end, header->bodyEnd, header->start });
    }
    paginated.headerMeasure->rooms.resize(paginated.headers.size());
    paginated.headerMeasure->known.resize(paginated.headers.size());
    const auto roomOf = [&](size_t which) {
        return headerOf[which] == SIZE_MAX ? 0.0 : paginated.headerRoom(headerOf[which]).value_or(0.0);
    };
    // Where every row is laid out, so is every header, the tables split as their rows are (the
    // one split counted with the earlier); else only the split table's is laid out here, as
    // both stretches may ask for it.
    if (measuredRows == RowsMeasured::Every) {
        const auto layOutHeaders = [&](size_t first, size_t end) {
            for (size_t which = first; which < end; ++which) {
                // A chapter of thousands of tables lays out thousands of headers: a cut given
                // up stops among them too.
                if (abandoned && (*abandoned)())
                    return false;
                roomOf(which);
            }
            return true;
        };
        const size_t laterTables = std::min(count, splitTable + 1);
        if (!measureApart(
                apart, [&] { return layOutHeaders(0, laterTables); }, [&] { return layOutHeaders(laterTables, count); })) {
            paginated.givenUp = true;
            return paginated;
        }
    } else if (splitTable < count) {
        roomOf(splitTable);
    }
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
            if (from < to && !markRowsTallerThanPage(paginated.tables[which].rows, from, to,
                    [&roomOf, which] { return roomOf(which); }, stacked[which], text, style, ranges, pageSize, abandoned,
                    *paginated.tables[which].table, boundOf, which, laidOut))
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
