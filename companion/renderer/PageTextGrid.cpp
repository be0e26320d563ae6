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
