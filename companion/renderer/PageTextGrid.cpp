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

std::vector<TableColumn> tableColumns(const lectoro::EPUBTable& table, double width, const PageTextStyle& style)
{
    const size_t count = table.columnWidths.size();
    std::vector<TableColumn> columns(count);
    if (count == 0)
        return columns;
    width = std::max(1.0, width);
    // What the book's CSS pixels (at the medium size, 16) are at the reader's size, and the
    // room a cell keeps round its text. A longest word is measured bold, as a heading cell
    // sets it.
    const double scale = style.fontSize / 16, gap = tableCellGap(style.fontSize);
    const GlyphAdvances& body = style.faceOf(0);
    const GlyphAdvances& bold = style.faceOf(0, true);
    auto textOf = [](const std::vector<std::string>& texts, size_t column) -> std::string_view {
        return column < texts.size() ? std::string_view(texts[column]) : std::string_view();
    };
    std::vector<double> least(count), most(count);
    double fixed = 0;
    for (size_t column = 0; column < count; ++column) {
        const double percent = column < table.columnPercents.size() ? table.columnPercents[column] : 0;
        if (percent > 0) {
            least[column] = most[column] = width * std::min(percent, 100.0) / 100;
            fixed += most[column];
            continue;
        }
        const double word = bold.widthOf(textOf(table.columnWords, column));
        const double asked = table.columnWidths[column] * scale;
        least[column] = std::max(word, asked) + gap;
        most[column] = (asked > 0 ? std::max(word, asked) : std::max(word, body.widthOf(textOf(table.columnLines, column)))) + gap;
    }
    const double sumMost = std::accumulate(most.begin(), most.end(), 0.0);
    const double sumLeast = std::accumulate(least.begin(), least.end(), 0.0);
    std::vector<double> widths(count);
    // A table the book makes a share of the column wide grows to it, its columns alike.
    const double asked = width * std::min(table.widthPercent, 100.0) / 100;
    if (sumMost < asked) {
        for (size_t column = 0; column < count; ++column)
            widths[column] = most[column] * asked / std::max(sumMost, 1.0);
    } else if (sumMost <= width) {
        widths = most;
    } else if (sumLeast >= width || fixed >= width) {
        for (size_t column = 0; column < count; ++column)
            widths[column] = width * least[column] / std::max(sumLeast, 1.0);
    } else {
        // Each column its least, and what is left shared by how much more each asks for.
        const double share = (width - sumLeast) / std::max(sumMost - sumLeast, 1e-9);
        for (size_t column = 0; column < count; ++column)
            widths[column] = least[column] + (most[column] - least[column]) * share;
    }
    double left = 0;
    for (size_t column = 0; column < count; ++column) {
        columns[column] = { left, widths[column] };
        left += widths[column];
    }
    return columns;
}

TableRowRoom::TableRowRoom(const std::vector<lectoro::EPUBTable>& tables, const PageTextStyle& style)
    : m_tables(&tables)
    , m_style(&style)
{
    for (size_t table = 0; table < tables.size(); ++table) {
        for (const auto& row : tables[table].rows) {
            if (!row.cells.empty())
                m_rows.push_back({ &row, table });
        }
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.row->start < b.row->start; });
}

void TableRowRoom::endRow(double& y)
{
    if (!m_row)
        return;
    y = std::max(y, m_bottom) + (m_row->last ? m_style->paragraphSpacing() / 2 : 0);
    m_row = nullptr;
}

void TableRowRoom::moveRow(double dx, double dy)
{
    m_rowLeft += dx;
    m_rowTop += dy;
    m_cellTop += dy;
    m_bottom += dy;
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
        m_columns.clear();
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
            m_bottom = std::max(m_bottom, y);
            y = m_cellTop;
        }
        m_cell = cell;
    }
    // A row's columns are laid out for the width its first paragraph has; the rows of one
    // table in one width share them.
    if (place.rowStarts && !(m_columnsTable == m_table && m_columnsWidth == width && !m_columns.empty())) {
        m_columns = tableColumns((*m_tables)[m_table], width, *m_style);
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

void keepListsAndTablesIn(PageTextStyle& style, size_t start, size_t end)
{
    std::erase_if(style.listMarkers, [&](const auto& marker) { return marker.start < start || marker.start >= end; });
    for (auto& marker : style.listMarkers)
        marker.start -= start;
    for (auto& table : style.tables) {
        std::erase_if(table.rows, [&](const auto& row) { return row.start < start || row.end > end; });
        for (auto& row : table.rows) {
            row.start -= start;
            row.end -= start;
            for (auto& cell : row.cells) {
                cell.start -= start;
                cell.end -= start;
            }
        }
    }
}

void stackRowsAcross(std::vector<lectoro::EPUBTable>& tables, size_t offset)
{
    for (auto& table : tables)
        std::erase_if(table.rows, [&](const auto& row) { return row.start < offset && offset < row.end; });
}

void stackRowsTallerThanPage(std::vector<lectoro::EPUBTable>& tables, std::string_view text, const PageTextStyle& style,
    const ui::Size& pageSize)
{
    const double pageHeight = std::max(style.lineHeight, pageSize.height - style.insets.top - style.insets.bottom);
    for (auto& table : tables) {
        if (table.rows.empty())
            continue;
        const size_t start = table.rows.front().start, end = std::min(table.rows.back().end, text.size());
        if (start >= end)
            continue;
        // The table alone, on a page too tall to cut it, its rows as the page would set them.
        PageTextStyle alone = style.forRange(start, end, text);
        PageTextLayout laid(std::string(text.substr(start, end - start)), { pageSize.width, 1e9 }, std::move(alone));
        // Its rows are the copy's, in order.
        const auto rows = laid.tableRows();
        std::vector<bool> stacked(table.rows.size(), false);
        for (size_t index = 0; index < rows.size() && index < table.rows.size(); ++index)
            stacked[index] = rows[index].contentBottom - rows[index].startY > pageHeight + 0.001;
        size_t index = 0;
        std::erase_if(table.rows, [&](const auto&) { return stacked[index++]; });
    }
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
        const auto box = listMarkerBox(m_style, marker);
        const ui::Rect& first = m_clusters[place.cluster].rect;
        // Outside: in the indent before the line's edge; inside: just before its first letter.
        double x = 0;
        if (place.rightToLeft)
            x = marker.inside ? first.maxX() + box.gap : place.left + place.width + box.gap;
        else
            x = marker.inside ? first.minX() - box.gap - box.width : place.left - box.gap - box.width;
        // A marker wider than the indent (a long number in Chinese numerals) comes closer to
        // its item rather than past the page's edge.
        x = std::clamp(x, 0.0, std::max(0.0, m_pageSize.width - box.width));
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
    for (const auto& place : m_rowPlaces) {
        const auto& row = *place.row;
        auto cluster = std::lower_bound(m_clusters.begin(), m_clusters.end(), row.start,
            [](const Cluster& candidate, size_t offset) { return candidate.byteStart < offset; });
        double top = std::numeric_limits<double>::infinity(), bottom = -top;
        for (; cluster != m_clusters.end() && cluster->byteStart < row.end; ++cluster) {
            if (cluster->isNewline || cluster->isSpace)
                continue;
            top = std::min(top, cluster->rect.minY());
            bottom = std::max(bottom, cluster->rect.maxY());
        }
        if (!(bottom >= top))
            continue;
        const auto& table = m_style.tables[place.table];
        const auto columns = tableColumns(table, place.width, m_style);
        TableRowBox box;
        box.table = place.table;
        box.startY = place.top;
        box.contentBottom = bottom;
        const double width = columns.empty() ? place.width : columns.back().left + columns.back().width;
        box.rect = { { place.left, top - half }, { width, bottom - top + 2 * half } };
        for (const auto& cell : row.cells) {
            if (cell.column >= columns.size())
                continue;
            const size_t last = std::min<size_t>(cell.column + cell.span, columns.size()) - 1;
            const double left = place.left + columns[cell.column].left;
            box.cells.push_back({ { left, box.rect.minY() },
                { place.left + columns[last].left + columns[last].width - left, box.rect.size.height } });
        }
        drawn.push_back(std::move(box));
    }
    return drawn;
}

} // namespace companion

namespace companion {

std::vector<lectoro::EPUBTable> tablesAsPaginated(std::string_view text, const PageTextStyle& style,
    const lectoro::EPUBChapterContent& styles, const ui::Size& pageSize)
{
    if (styles.tables.empty())
        return {};
    PageTextStyle whole = style;
    whole.headings = styles.headings;
    whole.emphasis = styles.emphasis;
    whole.paragraphs = styles.paragraphs;
    whole.pictures = styles.pictures;
    whole.boxes = styles.boxes;
    whole.listMarkers = styles.listMarkers;
    whole.tables = styles.tables;
    whole.firstLines = styles.firstLines;
    std::vector<lectoro::EPUBTable> tables = styles.tables;
    stackRowsTallerThanPage(tables, text, whole, pageSize);
    return tables;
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
