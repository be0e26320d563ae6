#include "companion/renderer/PageBookText.h"

#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TextShaping.h"

#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "platform/base/Scripts.h"
#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

std::string withMarksCapped(std::string_view text)
{
    // Copied only where a mark is left out: most runs are drawn as they are.
    std::string drawn;
    size_t copiedTo = 0;
    size_t marks = 0;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            marks = 0;
            ++at;
            continue;
        }
        size_t next = at;
        const char32_t codePoint = base::decodeUtf8(text, next);
        if (!base::isCombiningMark(codePoint)) {
            marks = 0;
        } else if (++marks > drawnMarksPerLetter) {
            drawn.append(text.substr(copiedTo, at - copiedTo));
            copiedTo = next;
        }
        at = next;
    }
    if (copiedTo == 0)
        return std::string(text);
    drawn.append(text.substr(copiedTo));
    return drawn;
}

void drawDecorationLine(print::Canvas& canvas, DecorationSpan span, double middle, double thickness,
    lectoro::EPUBDecorationStyle style, int side, const ui::Color& color)
{
    using Style = lectoro::EPUBDecorationStyle;
    const double t = std::max(1.0, thickness);
    const double left = span.left, width = span.width;
    if (width <= 0 || color.isClear())
        return;
    auto band = [&](double at) { canvas.fillRect({ { left, at - t / 2 }, { width, t } }, color); };
    switch (style) {
    case Style::Solid:
        band(middle);
        return;
    case Style::Double: {
        // Two lines a thickness apart: the second further from the letters (an underline's
        // below, an overline's above), a line-through's two about its middle.
        if (side == 0) {
            band(middle - t);
            band(middle + t);
        } else {
            band(middle);
            band(middle + side * 2 * t);
        }
        return;
    }
    case Style::Dotted: {
        // Round dots as wide as the line, a dot apart, the stretch starting and ending in one.
        const size_t count = std::max<size_t>(1, static_cast<size_t>(std::floor((width + t) / (2 * t))));
        const double step = count > 1 ? (width - t) / static_cast<double>(count - 1) : 0;
        for (size_t dot = 0; dot < count; ++dot)
            canvas.fillPath(ui::BezierPath::ovalIn({ { left + step * static_cast<double>(dot), middle - t / 2 }, { t, t } }), color);
        return;
    }
    case Style::Dashed: {
        // Dashes three thicknesses long, two apart, stretched a little so the stretch starts
        // and ends in a whole dash.
        const double gap = 2 * t;
        const size_t count = std::max<size_t>(1, static_cast<size_t>(std::round((width + gap) / (5 * t))));
        const double step = (width + gap) / static_cast<double>(count);
        for (size_t dash = 0; dash < count; ++dash)
            canvas.fillRect({ { left + step * static_cast<double>(dash), middle - t / 2 }, { step - gap, t } }, color);
        return;
    }
    case Style::Wavy: {
        // A wave as thick as the line, rising and falling by about its thickness over a span of
        // three. An underline's wave hangs from the line's place, its crests where a solid line
        // would lie and its troughs further down, clear of the letters' foot; an overline's
        // rises from it; a line-through's crosses it about its middle.
        const double amplitude = std::max(1.0, t);
        const double half = std::max(3.0, 3 * t);
        const double axis = middle + side * amplitude;
        // Whole waves, cut at the stretch's ends.
        ui::BezierPath wave;
        wave.moveTo({ left, axis });
        double sign = side < 0 ? 1 : -1;
        for (double x = left; x < left + width; x += half, sign = -sign)
            wave.addQuadCurve({ x + half, axis }, { x + half / 2, axis + sign * 2 * amplitude });
        canvas.save();
        canvas.clipToRect({ { left, axis - amplitude - t / 2 }, { width, 2 * amplitude + t } });
        canvas.strokePath(wave, color, t);
        canvas.restore();
        return;
    }
    }
}

// The tallest face of each line (by its column and top): text set smaller beside it stands
// on the same baseline rather than in the middle of the line. A heading in one column leaves
// the line level with it in the other column alone; a float standing at a line's top (a
// drop capital, as high as its own line) is a line of its own.
LayoutText::LayoutText(const PageTextLayout& layout)
    : m_layout(layout)
    , m_runs(layout.runs())
    , m_decorations(layout.decorationLines())
{
    for (const auto& run : m_runs) {
        double& height = m_tallest[lineAt(run.byteStart, run.rect)];
        height = std::max(height, ui::TextMetrics::lineHeight(run.face->font()));
    }
}

LayoutText::Line LayoutText::lineAt(size_t byteStart, const ui::Rect& rect) const
{
    return { byteStart >= m_layout.style().secondColumnAt, rect.origin.y, rect.size.height };
}

double LayoutText::tallestOf(size_t byteStart, const ui::Rect& rect) const
{
    auto found = m_tallest.find(lineAt(byteStart, rect));
    return found != m_tallest.end() ? found->second : 0;
}

void LayoutText::draw(print::Canvas& canvas, const ui::Color& ink, bool bookColors, const std::function<bool(size_t)>& which) const
{
    const std::string& text = m_layout.text();
    // The lines a book draws with its text: under- and overlines beneath the letters, a
    // line-through over them; each where the face's file places it from the baseline its
    // first letter is drawn on, across the stretch, at least a point thick, in its own style
    // and colour (the text's where it names none; the reading mode's ink where the book's
    // colours are not shown).
    auto drawDecorations = [&](bool through) {
        using Lines = lectoro::EPUBTextDecoration;
        for (const auto& decoration : m_decorations) {
            if (which && !which(decoration.byteStart))
                continue;
            const ui::Font& font = decoration.face->font();
            const double lineBox = tallestOf(decoration.byteStart, decoration.rect);
            const double top = decoration.rect.origin.y + (decoration.rect.size.height - lineBox) / 2
                + (lineBox - ui::TextMetrics::lineHeight(font)) * 0.75;
            const double baseline = canvas.baselineOf(font, top, true);
            const auto metrics = decoration.face->decorationLines();
            // Each kind where the face places it: an underline's top and an overline's foot stay
            // where the face's own would be, whatever its thickness; a line-through keeps its middle.
            auto draw = [&](size_t kind, double faceThickness, double faceMiddle, int side) {
                const auto& look = decoration.looks[kind];
                const ui::Color color = !bookColors ? ink
                    : look.color                    ? colorOfRgba(*look.color)
                                                    : decoration.color.value_or(ink);
                const double thickness
                    = std::max(1.0, look.thickness > 0 ? look.thickness * m_layout.style().fontSize : faceThickness);
                const double middle = faceMiddle + side * (thickness - std::max(1.0, faceThickness)) / 2;
                drawDecorationLine(canvas, { decoration.rect.minX(), decoration.rect.size.width }, middle, thickness, look.style, side, color);
            };
            if (through && (decoration.lines & Lines::LineThrough))
                draw(2, metrics.strikeThickness, baseline - metrics.strikeOffset + metrics.strikeThickness / 2, 0);
            if (!through && (decoration.lines & Lines::Underline))
                draw(0, metrics.underlineThickness, baseline - metrics.underlineOffset, 1);
            if (!through && (decoration.lines & Lines::Overline))
                draw(1, metrics.underlineThickness, baseline - metrics.ascent + std::max(1.0, metrics.underlineThickness) / 2, -1);
        }
    };
    drawDecorations(false);
    // The tallest face's line box centred in the layout's line, as the canvas sets one line; a
    // smaller face lowered by its ascent's share of the difference (about three quarters of a
    // line box lie above the baseline).
    auto topOf = [&](const PageTextLayout::Run& run) {
        const double lineHeight = ui::TextMetrics::lineHeight(run.face->font());
        const double lineBox = tallestOf(run.byteStart, run.rect);
        return run.rect.origin.y + (run.rect.size.height - lineBox) / 2 + (lineBox - lineHeight) * 0.75;
    };
    // A drop capital (a floated letter) stands with its capitals' top level with those of the
    // first line beside it, whatever lines it takes.
    const auto& floats = m_layout.style().floats;
    auto letterFloatOf = [&](size_t byte) -> const lectoro::EPUBFloat* {
        auto found = std::upper_bound(floats.begin(), floats.end(), byte,
            [](size_t at, const lectoro::EPUBFloat& floated) { return at < floated.start; });
        if (found == floats.begin() || std::prev(found)->end <= byte)
            return nullptr;
        return std::string_view(text).substr(std::prev(found)->start, 3) == "\xEF\xBF\xBC" ? nullptr : &*std::prev(found);
    };
    auto dropCapitalTop = [&](size_t at) -> std::optional<double> {
        const auto& letter = m_runs[at];
        const auto* floated = letterFloatOf(letter.byteStart);
        if (!floated)
            return std::nullopt;
        for (size_t next = at + 1; next < m_runs.size(); ++next) {
            const auto& beside = m_runs[next];
            if (beside.byteStart < floated->end || letterFloatOf(beside.byteStart))
                continue;
            if (std::abs(beside.rect.minY() - (letter.rect.minY() - floated->margin[0])) > 0.5)
                return std::nullopt;
            const double lettersTop
                = canvas.baselineOf(beside.face->font(), topOf(beside), true) - beside.face->decorationLines().capHeight;
            const double ownBaseline = canvas.baselineOf(letter.face->font(), 0, true);
            return lettersTop + letter.face->decorationLines().capHeight - ownBaseline;
        }
        return std::nullopt;
    };
    for (size_t at = 0; at < m_runs.size(); ++at) {
        const auto& run = m_runs[at];
        if (which && !which(run.byteStart))
            continue;
        print::TextStyle style { run.face->font(), bookColors ? run.color.value_or(ink) : ink, ui::TextAlignment::Left, false, true };
        ui::Point origin { run.rect.origin.x, floats.empty() ? topOf(run) : dropCapitalTop(at).value_or(topOf(run)) };
        const std::string piece = run.drawn.empty()
            ? withMarksCapped(std::string_view(text).substr(run.byteStart, run.byteEnd - run.byteStart))
            : run.drawn;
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

void drawLayoutText(const PageTextLayout& layout, print::Canvas& canvas, const ui::Color& ink, bool bookColors)
{
    // Tables' header rows drawn again where the page goes on with their rows.
    for (const auto& header : layout.repeatedHeaders())
        drawLayoutText(*header, canvas, ink, bookColors);
    LayoutText(layout).draw(canvas, ink, bookColors);
}

} // namespace companion
