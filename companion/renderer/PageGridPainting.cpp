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
    for (const auto& row : layout.tableRows()) {
        const auto& table = tables[row.table];
        if (table.border <= 0)
            continue;
        const double width = std::clamp(table.border, 0.5, 4.0);
        const ui::Color color = table.borderColor && bookColors ? colorOfRgba(table.borderColor) : ink;
        // Neighbouring cells and rows share their edges: each cell's lines lie on them, over
        // the next one's.
        for (const auto& cell : row.cells)
            canvas.strokePath(ui::BezierPath::rect(cell), color, width);
    }
}

} // namespace companion
