#include "companion/renderer/PageBookText.h"

#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TextShaping.h"

#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "platform/print/Canvas.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace companion {

PageTextStyle pageBookTextStyle(const lectoro::PXPageVO& page)
{
    PageTextStyle style;
    if (!page.textLayer)
        return style;
    const auto& layer = *page.textLayer;
    style.fontSize = layer.fontSize;
    style.lineHeight = layer.lineHeight;
    style.insets = layer.margins;
    style.headings = layer.headings;
    return style;
}

bool pageImageShowsText(const lectoro::PXPageVO& page)
{
    return page.textLayer.has_value() && !page.src.empty();
}

void drawLayoutText(const PageTextLayout& layout, print::Canvas& canvas, const ui::Color& ink, bool bookColors)
{
    // Tables' header rows drawn again where the page goes on with their rows.
    for (const auto& header : layout.repeatedHeaders())
        drawLayoutText(*header, canvas, ink, bookColors);
    const std::string& text = layout.text();
    const auto runs = layout.runs();
    // The tallest face of each line (by its column and top): text set smaller beside it
    // stands on the same baseline rather than in the middle of the line. A heading in one
    // column leaves the line level with it in the other column alone; a float standing at a
    // line's top (a drop capital, as high as its own line) is a line of its own.
    const size_t secondColumnAt = layout.style().secondColumnAt;
    auto lineAt = [secondColumnAt](size_t byteStart, const ui::Rect& rect) {
        return std::tuple { byteStart >= secondColumnAt, rect.origin.y, rect.size.height };
    };
    auto lineOf = [&](const PageTextLayout::Run& run) { return lineAt(run.byteStart, run.rect); };
    std::map<std::tuple<bool, double, double>, double> tallest;
    for (const auto& run : runs) {
        double& height = tallest[lineOf(run)];
        height = std::max(height, ui::TextMetrics::lineHeight(run.face->font()));
    }
    // The lines a book draws with its text: under- and overlines beneath the letters, a
    // line-through over them; each where the face's file places it from the baseline its
    // first letter is drawn on, across the stretch, at least a point thick.
    const auto decorations = layout.decorationLines();
    auto drawDecorations = [&](bool through) {
        using Lines = lectoro::EPUBTextDecoration;
        for (const auto& decoration : decorations) {
            const ui::Font& font = decoration.face->font();
            const double lineBox = tallest[lineAt(decoration.byteStart, decoration.rect)];
            const double top = decoration.rect.origin.y + (decoration.rect.size.height - lineBox) / 2
                + (lineBox - ui::TextMetrics::lineHeight(font)) * 0.75;
            const double baseline = canvas.baselineOf(font, top);
            const auto metrics = decoration.face->decorationLines();
            const ui::Color color = bookColors ? decoration.color.value_or(ink) : ink;
            auto band = [&](double middle, double thickness) {
                thickness = std::max(1.0, thickness);
                canvas.fillRect({ { decoration.rect.minX(), middle - thickness / 2 }, { decoration.rect.size.width, thickness } }, color);
            };
            if (through && (decoration.lines & Lines::LineThrough))
                band(baseline - metrics.strikeOffset + metrics.strikeThickness / 2, metrics.strikeThickness);
            if (!through && (decoration.lines & Lines::Underline))
                band(baseline - metrics.underlineOffset, metrics.underlineThickness);
            if (!through && (decoration.lines & Lines::Overline))
                band(baseline - metrics.ascent + metrics.underlineThickness / 2, metrics.underlineThickness);
        }
    };
    drawDecorations(false);
    for (const auto& run : runs) {
        print::TextStyle style { run.face->font(), bookColors ? run.color.value_or(ink) : ink, ui::TextAlignment::Left, false };
        // The tallest face's line box centred in the layout's line, as the canvas sets one
        // line; a smaller face lowered by its ascent's share of the difference (about three
        // quarters of a line box lie above the baseline).
        double lineHeight = ui::TextMetrics::lineHeight(style.font);
        double lineBox = tallest[lineOf(run)];
        ui::Point origin { run.rect.origin.x,
            run.rect.origin.y + (run.rect.size.height - lineBox) / 2 + (lineBox - lineHeight) * 0.75 };
        const std::string piece = run.drawn.empty() ? text.substr(run.byteStart, run.byteEnd - run.byteStart) : run.drawn;
        if (run.shaped) {
            if (auto shaped = shapeStretch(*run.face, piece)) {
                std::vector<print::Canvas::PlacedGlyph> glyphs;
                glyphs.reserve(shaped->glyphs.size());
                for (const auto& glyph : shaped->glyphs)
                    glyphs.push_back({ glyph.glyph, glyph.advance, glyph.xOffset, glyph.yOffset });
                canvas.drawGlyphs(glyphs, style, origin, run.rect.size.width);
                continue;
            }
        }
        canvas.drawLine(piece, style, origin, run.rect.size.width);
    }
    drawDecorations(true);
}

} // namespace companion
