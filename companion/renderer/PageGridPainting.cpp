// List markers and table grids as the painter draws them (PageTextGrid.h lays them out).

#include "companion/renderer/PageBookText.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/TextFaces.h"

#include "platform/print/Canvas.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace companion {

void drawListMarkers(const PageTextLayout& layout, print::Canvas& canvas, const ui::Color& ink, bool bookColors)
{
    using Style = lectoro::EPUBListMarkerStyle;
    for (const auto& drawn : layout.listMarkers()) {
        const auto& marker = layout.style().listMarkers[drawn.marker];
        const ui::Color color = bookColors ? drawn.color.value_or(ink) : ink;
        const ui::Rect& rect = drawn.rect;
        const double lineHeight = ui::TextMetrics::lineHeight(drawn.face->font());
        const std::string text = listMarkerText(marker);
        if (!text.empty()) {
            print::TextStyle style { drawn.face->font(), color, ui::TextAlignment::Left, false };
            canvas.drawLine(text, style, { rect.minX(), rect.minY() + (rect.size.height - lineHeight) / 2 }, rect.size.width + 1);
            continue;
        }
        // A shape about a third of an em across, centred a little under the line's middle,
        // where a lower-case letter's middle stands.
        const double size = std::max(3.0, std::round(drawn.face->pointSize() * 0.34));
        const ui::Rect shape { { rect.midX() - size / 2, rect.midY() - size / 2 + drawn.face->pointSize() * 0.08 },
            { size, size } };
        if (marker.style == Style::Square)
            canvas.fillRect(shape, color);
        else if (marker.style == Style::Circle)
            canvas.strokePath(ui::BezierPath::ovalIn(shape.insetBy(0.5, 0.5)), color, 1);
        else
            canvas.fillPath(ui::BezierPath::ovalIn(shape), color);
    }
}

void drawTableGrids(const PageTextLayout& layout, print::Canvas& canvas, const ui::Color& ink, bool bookColors)
{
    for (const auto& header : layout.repeatedHeaders())
        drawTableGrids(*header, canvas, ink, bookColors);
    const auto& tables = layout.style().tables;
    const auto rows = layout.tableRows();
    auto colorOf = [&](uint32_t rgba) { return rgba && bookColors ? colorOfRgba(rgba) : ink; };
    auto lineWidth = [](double border) { return std::clamp(border, 0.5, 4.0); };
    // Cells whose borders stand apart keep a browser's two pixels between them.
    auto cellBox = [&](const lectoro::EPUBTable& table, const ui::Rect& cell) {
        return table.separate ? cell.insetBy(1, 1) : cell;
    };
    // Under everything: the table's background under its rows, its cells' (theirs, else their
    // row's or row group's) over it. The reader's own paper (sepia, night) shows none.
    if (bookColors) {
        for (const auto& row : rows) {
            const auto& table = tables[row.table];
            if (table.background)
                canvas.fillRect(row.rect, colorOfRgba(table.background));
            for (size_t cell = 0; cell < row.cells.size(); ++cell) {
                if (const uint32_t background = row.cellRecords[cell]->background)
                    canvas.fillRect(cellBox(table, row.cells[cell]), colorOfRgba(background));
            }
        }
    }
    for (const auto& row : rows) {
        const auto& table = tables[row.table];
        for (size_t cell = 0; cell < row.cells.size(); ++cell) {
            const auto& record = *row.cellRecords[cell];
            // The table's grid (its border attribute) frames every cell; a cell's own border
            // is drawn over it. Neighbouring cells and rows share their edges where the
            // borders collapse: each cell's lines lie on them, over the next one's.
            if (table.border > 0 && !(record.border > 0 && table.separate))
                canvas.strokePath(ui::BezierPath::rect(row.cells[cell]), colorOf(table.borderColor), lineWidth(table.border));
            if (record.border <= 0)
                continue;
            const double width = lineWidth(record.border);
            const ui::Rect edge = table.separate ? cellBox(table, row.cells[cell]).insetBy(width / 2, width / 2) : row.cells[cell];
            canvas.strokePath(ui::BezierPath::rect(edge), colorOf(record.borderColor), width);
        }
    }
    // The table's own border round its rows on this page, each run of them framed whole.
    for (size_t index = 0; index < rows.size();) {
        const auto& table = tables[rows[index].table];
        ui::Rect frame = rows[index].rect;
        size_t next = index + 1;
        for (; next < rows.size() && rows[next].table == rows[index].table; ++next)
            frame = frame.unionWith(rows[next].rect);
        if (table.outline > 0) {
            const double width = lineWidth(table.outline);
            canvas.strokePath(ui::BezierPath::rect(frame.insetBy(width / 2, width / 2)), colorOf(table.outlineColor), width);
        }
        index = next;
    }
}

} // namespace companion
