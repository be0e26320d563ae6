#include "companion/renderer/PageTextGrid.h"

#include "companion/renderer/ListCounters.h"
#include "companion/renderer/TextFaces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace companion {

ListMarkerBox listMarkerBox(const PageTextStyle& style, const lectoro::EPUBListMarker& marker)
{
    ListMarkerBox box;
    box.face = &style.faceOf(0, false, false, marker.size);
    const std::string text = listMarkerText(marker);
    // A shape is about a third of an em across, in a box of half an em.
    box.width = text.empty() ? std::round(box.face->pointSize() * 0.5) : box.face->widthOf(text);
    box.gap = std::round(box.face->pointSize() * 0.5);
    return box;
}

const lectoro::EPUBListMarker* ListMarkerLookup::at(size_t offset)
{
    while (m_next < m_markers.size() && m_markers[m_next].start < offset)
        ++m_next;
    return m_next < m_markers.size() && m_markers[m_next].start == offset ? &m_markers[m_next] : nullptr;
}

double ListMarkerLookup::insideRoom(const PageTextStyle& style, size_t offset)
{
    const auto* marker = at(offset);
    if (!marker || !marker->inside)
        return 0;
    const auto box = listMarkerBox(style, *marker);
    return box.width + box.gap;
}

double tableCellGap(double fontSize)
{
    return std::round(fontSize * 0.8);
}

namespace {

// The widest of words side by side, apart by spaces.
double widestWord(const GlyphAdvances& face, std::string_view words)
{
    double widest = 0;
    while (!words.empty()) {
        const size_t space = std::min(words.find(' '), words.size());
        widest = std::max(widest, face.widthOf(words.substr(0, space)));
        words.remove_prefix(std::min(space + 1, words.size()));
    }
    return widest;
}

} // namespace

std::vector<TableColumn> tableColumns(const lectoro::EPUBTable& table, double width, const PageTextStyle& style)
{
    const size_t count = table.columnWidths.size();
    std::vector<TableColumn> columns(count);
    if (count == 0)
        return columns;
    width = std::max(1.0, width);
    // What the book's CSS pixels (at the medium size, 16) are at the reader's size, and the
    // room a cell keeps round its text. A longest word is measured bold, as a heading cell
    // sets it, and as the body sets it: a face may draw its bold figures narrower than its
    // regular ones.
    const double scale = style.fontSize / 16, gap = tableCellGap(style.fontSize);
    const GlyphAdvances& body = style.faceOf(0);
    const GlyphAdvances& bold = style.faceOf(0, true);
    auto textOf = [](const std::vector<std::string>& texts, size_t column) -> std::string_view {
        return column < texts.size() ? std::string_view(texts[column]) : std::string_view();
    };
    // Each column's least (its longest word: a word is never broken while the table can give
    // it room) and what it would take: the share or the width the book gives it, else its
    // longest cell on one line. A share or width never takes a column under its least.
    enum class Asks { Share, Width, Text };
    std::vector<double> least(count), most(count);
    std::vector<Asks> asks(count, Asks::Text);
    for (size_t column = 0; column < count; ++column) {
        const std::string_view words = textOf(table.columnWords, column);
        least[column] = std::max(widestWord(bold, words), widestWord(body, words)) + gap;
        const double percent = column < table.columnPercents.size() ? std::min(table.columnPercents[column], 100.0) : 0;
        const double asked = table.columnWidths[column] * scale;
        if (percent > 0) {
            asks[column] = Asks::Share;
            most[column] = std::max(least[column], width * percent / 100);
        } else if (asked > 0) {
            asks[column] = Asks::Width;
            most[column] = std::max(least[column], asked + gap);
        } else {
            most[column] = std::max(least[column], body.widthOf(textOf(table.columnLines, column)) + gap);
        }
    }
    std::vector<double> widths = least;
    double room = width - std::accumulate(least.begin(), least.end(), 0.0);
    if (room < 0) {
        // Not every longest word fits: the columns with the shortest keep theirs whole and
        // the widest share what is left alike, so only the words too long for it break.
        std::vector<size_t> order(count);
        std::iota(order.begin(), order.end(), size_t { 0 });
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return least[a] < least[b]; });
        double left = width;
        for (size_t at = 0; at < count; ++at) {
            const double even = left / static_cast<double>(count - at);
            widths[order[at]] = std::min(least[order[at]], even);
            left -= widths[order[at]];
        }
        room = 0;
    }
    // What is left goes first to the columns the book gives a share, then a width, then to
    // the rest as their text asks (as a browser lays a table out).
    for (Asks kind : { Asks::Share, Asks::Width, Asks::Text }) {
        double wanted = 0;
        for (size_t column = 0; column < count; ++column)
            wanted += asks[column] == kind ? most[column] - widths[column] : 0;
        if (wanted <= 0 || room <= 0)
            continue;
        const double given = std::min(1.0, room / wanted);
        for (size_t column = 0; column < count; ++column) {
            if (asks[column] == kind)
                widths[column] += (most[column] - widths[column]) * given;
        }
        room -= std::min(room, wanted);
    }
    // A table the book makes a share of the column wide grows to it: its columns sized by
    // their text take the room, or all alike where none is.
    const double asked = std::min(width, width * std::min(table.widthPercent, 100.0) / 100);
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (sum < asked) {
        double grows = 0;
        for (size_t column = 0; column < count; ++column)
            grows += asks[column] == Asks::Text ? widths[column] : 0;
        const bool anyText = grows > 0;
        if (!anyText)
            grows = sum;
        for (size_t column = 0; column < count; ++column) {
            if (!anyText || asks[column] == Asks::Text)
                widths[column] += (asked - sum) * widths[column] / std::max(grows, 1e-9);
        }
    }
    double left = 0;
    for (size_t column = 0; column < count; ++column) {
        columns[column] = { left, widths[column] };
        left += widths[column];
    }
    return columns;
}

TableRowRoom::TableRowRoom(const std::vector<lectoro::EPUBTable>& tables, const PageTextStyle& style)
    : m_style(&style)
{
    m_tables.reserve(tables.size());
    for (size_t table = 0; table < tables.size(); ++table) {
        m_tables.push_back(&tables[table]);
        addRows(table, tables[table].rows);
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.row->start < b.row->start; });
}

TableRowRoom::TableRowRoom(const std::vector<CutTable>& tables, const PageTextStyle& style)
    : m_style(&style)
{
    m_tables.reserve(tables.size());
    for (size_t table = 0; table < tables.size(); ++table) {
        m_tables.push_back(tables[table].table);
        addRows(table, tables[table].rows);
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.row->start < b.row->start; });
}

void TableRowRoom::addRows(size_t table, std::span<const lectoro::EPUBTableRow> rows)
{
    for (const auto& row : rows) {
        if (!row.cells.empty())
            m_rows.push_back({ &row, table });
    }
}

void TableRowRoom::cellEnded(double bottom)
{
    if (m_cell >= m_row->cells.size())
        return;
    const auto& cell = m_row->cells[m_cell];
    // A cell spanning rows ends under the last of them.
    if (cell.rows > 1)
        m_spans.push_back({ m_row->index + cell.rows - 1u, bottom });
    else
        m_bottom = std::max(m_bottom, bottom);
}

void TableRowRoom::endRow(double& y)
{
    if (!m_row)
        return;
    cellEnded(y);
    double bottom = m_bottom;
    // The cells spanning down to this row end with it, and those spanning past it with the
    // last row they reach that the text holds.
    const bool goesOn = m_next < m_rows.size() && m_rows[m_next].table == m_table;
    const uint32_t next = goesOn ? m_rows[m_next].row->index : std::numeric_limits<uint32_t>::max();
    std::erase_if(m_spans, [&](const Span& span) {
        if (goesOn && span.lastRow >= next)
            return false;
        bottom = std::max(bottom, span.bottom);
        return true;
    });
    y = bottom + (m_row->last ? m_style->paragraphSpacing() / 2 : 0);
    m_row = nullptr;
}

void TableRowRoom::moveRow(double dx, double dy)
{
    m_rowLeft += dx;
    m_rowTop += dy;
    m_cellTop += dy;
    m_bottom += dy;
    for (auto& span : m_spans)
        span.bottom += dy;
}

TableRowRoom::Place TableRowRoom::paragraphAt(size_t offset, double left, double width, double& y)
{
    if (m_row && offset >= m_row->end)
        endRow(y);
    Place place;
    if (!m_row) {
        while (m_next < m_rows.size() && m_rows[m_next].row->end <= offset)
            ++m_next;
        if (m_next >= m_rows.size() || m_rows[m_next].row->start > offset)
            return place;
        m_row = m_rows[m_next].row;
        m_table = m_rows[m_next].table;
        ++m_next;
        m_rowLeft = left;
        m_rowTop = y;
        // A table's first row keeps clear of the line over it, as its last of the one under.
        if (m_row->first)
            y += m_style->paragraphSpacing() / 2;
        m_cellTop = m_bottom = y;
        m_cell = std::numeric_limits<size_t>::max();
        place.rowStarts = true;
        place.underSpan = !m_spans.empty();
    }
    place.row = m_row;
    place.table = m_table;
    const auto& cells = m_row->cells;
    size_t cell = m_cell == std::numeric_limits<size_t>::max() ? 0 : m_cell;
    while (cell + 1 < cells.size() && cells[cell + 1].start <= offset)
        ++cell;
    if (cell != m_cell) {
        place.cellStarts = true;
        if (!place.rowStarts) {
            cellEnded(y);
            y = m_cellTop;
        }
        m_cell = cell;
    }
    // A row's columns are laid out for the width its first paragraph has; the rows of one
    // table in one width share them.
    if (place.rowStarts && !(m_columnsTable == m_table && m_columnsWidth == width && !m_columns.empty())) {
        m_columns = tableColumns(*m_tables[m_table], width, *m_style);
        m_columnsTable = m_table;
        m_columnsWidth = width;
    }
    const auto& shown = cells[cell];
    double cellLeft = 0, cellWidth = 0;
    for (size_t column = shown.column; column < std::min<size_t>(shown.column + shown.span, m_columns.size()); ++column) {
        if (column == shown.column)
            cellLeft = m_columns[column].left;
        cellWidth += m_columns[column].width;
    }
    const double gap = tableCellGap(m_style->fontSize);
    place.left = m_rowLeft + cellLeft + gap / 2;
    place.width = std::max(cellWidth - gap, std::max(1.0, cellWidth / 2));
    return place;
}

} // namespace companion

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

// The rows of `tables` (byte offsets into `text`) that, set side by side in the style's
// column on a page `pageSize` large, would be taller than the page's height between its
// margins (a body's rows: than what the room of its repeated header leaves them) are taken
// out of them: their cells are set one under another (the rest kept in `keptRows`, which the
// table then views). False when `abandoned` said to give up first (the tables then half
// measured).
bool stackRowsTallerThanPage(std::vector<CutTable>& tables, std::deque<std::vector<lectoro::EPUBTableRow>>& keptRows,
    const std::vector<double>& headerRooms, std::string_view text, const PageTextStyle& style,
    const PageTextRanges& ranges, const ui::Size& pageSize, size_t measuredBefore, const std::function<bool()>* abandoned)
{
    const double pageHeight = std::max(style.lineHeight, pageSize.height - style.insets.top - style.insets.bottom);
    for (size_t which = 0; which < tables.size(); ++which) {
        const std::span<const lectoro::EPUBTableRow> rowsOf = tables[which].rows;
        // The groups of rows starting before `measuredBefore`; set alone they are set as in
        // the whole table (its columns are the table's, whatever rows are laid out).
        size_t measured = rowsOf.size();
        if (measuredBefore != SIZE_MAX) {
            measured = 0;
            while (measured < rowsOf.size() && rowsOf[measured].start < measuredBefore)
                measured = endOfRowGroup(rowsOf, measured, rowsOf.size());
        }
        // A row and the rows its cells span down into are kept together: all of them are
        // stacked when together they are taller than a page. Each group's height is measured
        // from its first row's top, so a batch of whole groups, set on its own, measures
        // them as the whole table does.
        std::vector<bool> stacked(rowsOf.size(), false);
        for (size_t batch = 0; batch < measured;) {
            if (abandoned && (*abandoned)())
                return false;
            // A group longer than a batch is a batch of its own, known taller than a page
            // by its head where it is.
            size_t batchEnd = batch;
            do {
                const size_t groupEnd = endOfRowGroup(rowsOf, batchEnd, measured);
                if (batchEnd > batch && rowGroupBytes(rowsOf, batchEnd, groupEnd, text.size()) > measuredBatchBytes)
                    break;
                batchEnd = groupEnd;
            } while (batchEnd < measured && rowsOf[batchEnd].start - rowsOf[batch].start < measuredBatchBytes);
            const size_t first = batch;
            batch = batchEnd;
            const double height = pageHeight - (rowsOf[first].header ? 0 : headerRooms[which]);
            if (rowGroupBytes(rowsOf, first, batchEnd, text.size()) > measuredBatchBytes
                && endOfRowGroup(rowsOf, first, measured) == batchEnd
                && headTallerThan(rowsOf, first, batchEnd, text, ranges, pageSize, height)) {
                std::fill(stacked.begin() + static_cast<std::ptrdiff_t>(first),
                    stacked.begin() + static_cast<std::ptrdiff_t>(batchEnd), true);
                continue;
            }
            const size_t start = rowsOf[first].start, end = std::min(rowsOf[batchEnd - 1].end, text.size());
            if (start >= end)
                continue;
            // The rows alone, on a page too tall to cut them, as the page would set them; the
            // header a batch in the body would draw over them moves them all alike.
            PageTextStyle alone = ranges.forRange(start, end, text);
            alone.repeatedHeaders.clear();
            PageTextLayout laid(std::string(text.substr(start, end - start)), { pageSize.width, 1e9 }, std::move(alone));
            // Its rows are the batch's, in order.
            const auto rows = laid.tableRows();
            const size_t count = std::min(rows.size(), batchEnd - first);
            for (size_t group = 0, groupEnd = 0; group < count; group = groupEnd) {
                groupEnd = endOfRowGroup(rowsOf, first + group, first + count) - first;
                double bottom = rows[group].contentBottom;
                for (size_t row = group; row < groupEnd; ++row)
                    bottom = std::max(bottom, rows[row].contentBottom);
                const double room = rowsOf[first + group].header ? 0 : headerRooms[which];
                const bool tooTall = bottom - rows[group].startY > pageHeight - room + 0.001;
                std::fill(stacked.begin() + static_cast<std::ptrdiff_t>(first + group),
                    stacked.begin() + static_cast<std::ptrdiff_t>(first + groupEnd), tooTall);
            }
        }
        if (std::find(stacked.begin(), stacked.end(), true) == stacked.end())
            continue;
        auto& kept = keptRows.emplace_back();
        kept.reserve(rowsOf.size());
        for (size_t index = 0; index < rowsOf.size(); ++index) {
            if (!stacked[index])
                kept.push_back(rowsOf[index]);
        }
        tables[which].rows = kept;
    }
    return true;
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

std::vector<PageTextLayout::MarkerBox> PageTextLayout::listMarkers() const
{
    std::vector<MarkerBox> drawn;
    for (const auto& place : m_markerPlaces) {
        if (place.cluster >= m_clusters.size() || place.marker >= m_style.listMarkers.size())
            continue;
        const auto& marker = m_style.listMarkers[place.marker];
        auto box = listMarkerBox(m_style, marker);
        const ui::Rect& first = m_clusters[place.cluster].rect;
        // A marker wider than the indent (a long number in Chinese numerals) comes closer to
        // its item rather than past the page's edge, and keeps some of the margin (half an
        // em at most) between it and the screen's edge.
        double leftRoom = std::clamp(m_style.insets.left, 0.0, m_style.fontSize / 2);
        double rightRoom = std::clamp(m_style.insets.right, 0.0, m_style.fontSize / 2);
        // An outside one wider than the room left it there is drawn smaller, down to 0.4 of
        // its size, to stand apart from its item's words; still wider, it takes the margin
        // to the screen's edge as well.
        if (!marker.inside) {
            const double room = place.rightToLeft ? m_pageSize.width - rightRoom - (place.left + place.width + box.gap)
                                                  : place.left - box.gap - leftRoom;
            const std::string text = listMarkerText(marker);
            if (!text.empty() && box.width > room && room > 0) {
                const double own = marker.size > 0 ? marker.size : 1;
                const double scale = std::clamp(room / box.width, 0.4, 1.0);
                box.face = &m_style.faceOf(0, false, false, own * scale);
                box.width = box.face->widthOf(text);
            }
            if (box.width > room) {
                leftRoom = 0;
                rightRoom = 0;
            }
        }
        // Outside: in the indent before the line's edge; inside: just before its first letter.
        double x = 0;
        if (place.rightToLeft)
            x = marker.inside ? first.maxX() + box.gap : place.left + place.width + box.gap;
        else
            x = marker.inside ? first.minX() - box.gap - box.width : place.left - box.gap - box.width;
        x = std::clamp(x, leftRoom, std::max(leftRoom, m_pageSize.width - rightRoom - box.width));
        const uint32_t rgba = m_clusters[place.cluster].color;
        drawn.push_back({ place.marker, { { x, first.origin.y }, { box.width, first.size.height } }, box.face,
            rgba ? std::optional(colorOfRgba(rgba)) : std::nullopt });
    }
    return drawn;
}

std::vector<PageTextLayout::TableRowBox> PageTextLayout::tableRows() const
{
    std::vector<TableRowBox> drawn;
    const double half = m_style.paragraphSpacing() / 2;
    // The clusters' top and bottom in bytes [start, end).
    auto extent = [&](size_t start, size_t end) {
        auto cluster = std::lower_bound(m_clusters.begin(), m_clusters.end(), start,
            [](const Cluster& candidate, size_t offset) { return candidate.byteStart < offset; });
        double top = std::numeric_limits<double>::infinity(), bottom = -top;
        for (; cluster != m_clusters.end() && cluster->byteStart < end; ++cluster) {
            if (cluster->isNewline || cluster->isSpace)
                continue;
            top = std::min(top, cluster->rect.minY());
            bottom = std::max(bottom, cluster->rect.maxY());
        }
        return std::pair { top, bottom };
    };
    // The rows drawn, each with its place, and its cells spanning rows: the cell's box among
    // the row's, the last row it reaches and the bottom of its text.
    struct Spanning {
        size_t cell = 0;
        uint32_t lastRow = 0;
        double bottom = 0;
    };
    std::vector<const RowPlace*> places;
    std::vector<std::vector<Spanning>> spanning;
    std::vector<TableColumn> columns;
    size_t columnsTable = 0;
    double columnsWidth = 0;
    for (const auto& place : m_rowPlaces) {
        const auto& row = *place.row;
        const auto [top, bottom] = extent(row.start, row.end);
        if (!(bottom >= top))
            continue;
        // A table's rows in one width share their columns.
        if (!(columnsTable == place.table && columnsWidth == place.width && !columns.empty())) {
            columns = tableColumns(m_style.tables[place.table], place.width, m_style);
            columnsTable = place.table;
            columnsWidth = place.width;
        }
        TableRowBox box;
        box.table = place.table;
        box.startY = place.top;
        box.contentBottom = bottom;
        // The row ends under its cells of its own (a cell spanning rows under the last).
        const bool anySpans = std::any_of(row.cells.begin(), row.cells.end(), [](const auto& cell) { return cell.rows > 1; });
        double ownBottom = anySpans ? -std::numeric_limits<double>::infinity() : bottom;
        std::vector<Spanning> spans;
        for (const auto& cell : row.cells) {
            if (cell.column >= columns.size())
                continue;
            const double cellBottom = anySpans ? extent(cell.start, cell.end).second : bottom;
            if (cell.rows > 1)
                spans.push_back({ box.cells.size(), row.index + cell.rows - 1u, cellBottom });
            else
                ownBottom = std::max(ownBottom, cellBottom);
            const size_t last = std::min<size_t>(cell.column + cell.span, columns.size()) - 1;
            const double left = place.left + columns[cell.column].left;
            box.cells.push_back({ { left, 0 }, { place.left + columns[last].left + columns[last].width - left, 0 } });
            box.cellRecords.push_back(&cell);
        }
        if (!(ownBottom >= top))
            ownBottom = spans.empty() ? bottom : top;
        const double width = columns.empty() ? place.width : columns.back().left + columns.back().width;
        box.rect = { { place.left, top - half }, { width, ownBottom - top + 2 * half } };
        drawn.push_back(std::move(box));
        places.push_back(&place);
        spanning.push_back(std::move(spans));
    }
    // Rows of a table that follow each other in a column meet, the next under the tallest
    // cell; a cell spanning rows reaches down to the last of them drawn here, which is as
    // tall as it needs.
    auto follows = [&](size_t index) {
        return index + 1 < drawn.size() && drawn[index + 1].table == drawn[index].table
            && places[index + 1]->row->index > places[index]->row->index && drawn[index + 1].rect.minY() >= drawn[index].rect.minY();
    };
    std::vector<Spanning> open;
    std::vector<size_t> openRow;
    for (size_t index = 0; index < drawn.size(); ++index) {
        for (size_t span = 0; span < spanning[index].size(); ++span) {
            open.push_back(spanning[index][span]);
            openRow.push_back(index);
        }
        const bool next = follows(index);
        const uint32_t nextRow = next ? places[index + 1]->row->index : 0;
        auto& rect = drawn[index].rect;
        // The spans ending here: with the last row drawn that they reach.
        for (size_t at = open.size(); at-- > 0;) {
            if (next && open[at].lastRow >= nextRow)
                continue;
            rect.size.height = std::max(rect.size.height, open[at].bottom + half - rect.minY());
        }
        if (next)
            rect.size.height = drawn[index + 1].rect.minY() - rect.minY();
        for (size_t at = open.size(); at-- > 0;) {
            if (next && open[at].lastRow >= nextRow)
                continue;
            auto& cell = drawn[openRow[at]].cells[open[at].cell];
            cell.origin.y = drawn[openRow[at]].rect.minY();
            cell.size.height = rect.maxY() - cell.origin.y;
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
            openRow.erase(openRow.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (size_t cell = 0; cell < drawn[index].cells.size(); ++cell) {
            auto& drawnCell = drawn[index].cells[cell];
            const bool spans = std::any_of(spanning[index].begin(), spanning[index].end(),
                [&](const Spanning& span) { return span.cell == cell; });
            if (!spans) {
                drawnCell.origin.y = rect.minY();
                drawnCell.size.height = rect.size.height;
            }
        }
    }
    return drawn;
}

} // namespace companion

namespace companion {

PaginatedTables tablesAsPaginated(std::string_view text, const PageTextStyle& style,
    const lectoro::EPUBChapterContent& styles, const ui::Size& pageSize, size_t measuredBefore,
    const std::function<bool()>* abandoned)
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
    std::vector<double> rooms(styles.tables.size(), 0);
    for (size_t which = 0; which < styles.tables.size(); ++which) {
        // A chapter of thousands of tables lays out thousands of headers: a cut given up
        // stops among them too.
        if (abandoned && (*abandoned)()) {
            paginated.givenUp = true;
            return paginated;
        }
        const auto header = tableHeaderRange(styles.tables[which]);
        if (!header || header->end > text.size() || header->start >= measuredBefore)
            continue;
        PageTextStyle headerStyle = ranges.forRange(header->start, header->end, text);
        headerStyle.repeatedHeaders.clear();
        auto laid = layOutRepeatedHeader(std::string(text.substr(header->start, header->end - header->start)), pageSize,
            std::move(headerStyle));
        if (!laid)
            continue;
        rooms[which] = laid->room;
        paginated.headers.push_back({ header->end, header->bodyEnd, laid->room });
    }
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
    rooms.resize(paginated.tables.size());
    paginated.givenUp = !stackRowsTallerThanPage(
        paginated.tables, paginated.keptRows, rooms, text, style, ranges, pageSize, measuredBefore, abandoned);
    return paginated;
}

} // namespace companion

namespace companion {

void PageTextLayout::markCells()
{
    uint16_t ordinal = 0;
    for (const auto& place : m_rowPlaces) {
        for (const auto& cell : place.row->cells) {
            ordinal = static_cast<uint16_t>(ordinal == UINT16_MAX ? 1 : ordinal + 1);
            auto cluster = std::lower_bound(m_clusters.begin(), m_clusters.end(), cell.start,
                [](const Cluster& candidate, size_t offset) { return candidate.byteStart < offset; });
            for (; cluster != m_clusters.end() && cluster->byteStart < cell.end; ++cluster)
                cluster->cell = ordinal;
        }
    }
}

} // namespace companion
