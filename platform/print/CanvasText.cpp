// The canvas's text: lines measured and drawn in the faces their letters need (CanvasFaces.h),
// shaped where their script asks (CanvasShaping.h), aligned, and cut to a width.

#include "platform/print/Canvas.h"

#include "platform/base/Strings.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/CanvasFaces.h"
#include "platform/print/CanvasShaping.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace print {

using namespace faces;

double Canvas::faceWidth(const std::string& utf8, const ui::Font& font)
{
    if (utf8.empty())
        return 0;
    cairo.cairo_save(m_cr);
    std::string shown = utf8;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    // The runs are cut where the measured font lacks a letter, so it is the one selected (not
    // whatever the context last drew with, nor, before any, the system's default face).
    selectFont(m_cr, font);
    auto runs = faceRuns(m_cr, shown);
    std::vector<faces::ShapedPiece> pieces;
    if (faces::lineNeedsShaping(shown))
        pieces = faces::shapedLine(m_cr, runs, font);
    double advance = pieces.empty() ? runsAdvance(m_cr, runs, font) : faces::piecesAdvance(pieces);
    cairo.cairo_restore(m_cr);
    return advance;
}

// Selects the style's font and colour for a line whose top is `top`, and answers its
// baseline: the face's ascent and descent centred in the metric's line.
static double beginLine(cairo_t* cr, const TextStyle& style, double top)
{
    if (style.linearAdvances) {
        cairo_font_options_t* options = cairo.cairo_font_options_create();
        cairo.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo.cairo_set_font_options(cr, options);
        cairo.cairo_font_options_destroy(options);
    }
    selectFont(cr, style.font);
    cairo.cairo_set_source_rgba(
        cr, style.color.redComponent(), style.color.greenComponent(), style.color.blueComponent(), style.color.alpha());
    cairo_font_extents_t extents;
    cairo.cairo_font_extents(cr, &extents);
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    return top + (lineHeight - (extents.ascent + extents.descent)) / 2 + extents.ascent;
}

double Canvas::baselineOf(const ui::Font& font, double top, bool linearAdvances)
{
    cairo.cairo_save(m_cr);
    const double baseline
        = beginLine(m_cr, TextStyle { font, ui::Color::black(), ui::TextAlignment::Left, false, linearAdvances }, top);
    cairo.cairo_restore(m_cr);
    return baseline;
}

// Moves the line's start to `left`, and answers the width it is drawn at: a face wider than
// the metric would run the line past its view, so the line keeps its height and is narrowed
// instead, as a condensed cut of the face.
// The narrowest room a line is drawn in.
constexpr double minimumLineRoom = 1.0 / 64;

static double placeLine(cairo_t* cr, double left, double drawn, double maxWidth)
{
    cairo.cairo_translate(cr, left, 0);
    if (maxWidth >= 0 && drawn > maxWidth && drawn > 0) {
        cairo.cairo_scale(cr, maxWidth / drawn, 1);
        return maxWidth;
    }
    return drawn;
}

namespace {

// The colours of a line drawn in several: each span runs from where the one before ended to
// the line's byte `end`.
struct ColourSpan {
    size_t end = 0;
    ui::Color color;
};

// The span the line's byte `at` falls in.
size_t spanAt(const std::vector<ColourSpan>& colours, size_t at)
{
    size_t span = 0;
    while (span + 1 < colours.size() && at >= colours[span].end)
        ++span;
    return span;
}

void setColour(cairo_t* cr, const ui::Color& color)
{
    cairo.cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), color.alpha());
}

// The shaped pieces' glyphs, each piece in its face, the glyphs in stretches of one colour.
void showShapedPieces(cairo_t* cr, std::vector<faces::ShapedPiece>& pieces, const TextStyle& style,
    const std::vector<ColourSpan>& colours, double baseline)
{
    double pen = 0;
    for (auto& piece : pieces) {
        selectRunFace(cr, { {}, piece.face }, style.font);
        for (auto& glyph : piece.glyphs) {
            glyph.x += pen;
            glyph.y += baseline;
        }
        pen += piece.advance;
        if (colours.empty()) {
            cairo.cairo_show_glyphs(cr, piece.glyphs.data(), static_cast<int>(piece.glyphs.size()));
            continue;
        }
        // A glyph takes the colour of the first letter it draws: a ligature, or a letter with
        // its marks, that spans a colour change is drawn whole in the colour its text starts in
        // (one glyph has one colour). The stretches' coverage is added up in a group, as one
        // call adds up its glyphs' coverage where they overlap (joined letters do), so the
        // piece covers the same pixels as drawn in one colour.
        cairo.cairo_push_group(cr);
        cairo.cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (size_t first = 0; first < piece.glyphs.size();) {
            size_t span = spanAt(colours, piece.clusters[first]);
            size_t end = first + 1;
            while (end < piece.glyphs.size() && spanAt(colours, piece.clusters[end]) == span)
                ++end;
            if (!colours[span].color.isClear()) {
                setColour(cr, colours[span].color);
                cairo.cairo_show_glyphs(cr, piece.glyphs.data() + first, static_cast<int>(end - first));
            }
            first = end;
        }
        cairo.cairo_pop_group_to_source(cr);
        cairo.cairo_paint(cr);
    }
}

// The runs set letter by letter from the current point, each in its face, cut where the
// colour changes.
void showRuns(cairo_t* cr, const std::vector<FaceRun>& runs, const TextStyle& style, const std::vector<ColourSpan>& colours,
    bool selectFaces)
{
    size_t runStart = 0;
    for (const auto& run : runs) {
        // Each run goes on from where the one before left the current point.
        if (selectFaces)
            selectRunFace(cr, run, style.font);
        if (colours.empty()) {
            cairo.cairo_show_text(cr, run.text.c_str());
        } else {
            for (size_t at = 0; at < run.text.size();) {
                const ColourSpan& span = colours[spanAt(colours, runStart + at)];
                size_t end = std::min(run.text.size(), std::max(span.end, runStart + at + 1) - runStart);
                // A clear stretch still moves the current point on.
                setColour(cr, span.color);
                cairo.cairo_show_text(cr, run.text.substr(at, end - at).c_str());
                at = end;
            }
        }
        runStart += run.text.size();
    }
}

// A line as Canvas::drawLine draws it, in the colours `colours` gives its bytes (the style's
// colour throughout when none are given). The line is shaped whole, so a letter joins its
// neighbour, and a pair kerns, across a change of colour.
double drawColouredLine(cairo_t* cr, const std::string& utf8, const TextStyle& style, const std::vector<ColourSpan>& colours,
    ui::Point origin, double maxWidth)
{
    // A line given no room draws nothing: narrowed to no width, its scale could not be
    // undone, and Cairo would refuse every drawing after it.
    if (utf8.empty() || (maxWidth >= 0 && maxWidth < minimumLineRoom))
        return 0;
    cairo.cairo_save(cr);
    double baseline = beginLine(cr, style, origin.y);

    // The line is set in the face's own advances from the metric's origin (a word keeps its
    // face's shape and spacing instead of being fitted to the metric's word widths); the
    // letters the face lacks in the fallback face, as a system's font cascade sets them.
    std::string shown = utf8;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    // A line in the font beginLine() selected, all of it, is measured from the glyphs its cut
    // looked up and drawn without selecting the font again.
    std::optional<double> plainAdvance;
    auto runs = faceRuns(cr, shown, &plainAdvance);
    // A line in a joining script, or one that reads right to left, is shaped and put in
    // reading order; any other is set letter by letter in its faces.
    std::vector<faces::ShapedPiece> pieces;
    if (faces::lineNeedsShaping(shown))
        pieces = faces::shapedLine(cr, runs, style.font);
    double drawn = !pieces.empty() ? faces::piecesAdvance(pieces)
        : plainAdvance             ? *plainAdvance
                                   : runsAdvance(cr, runs, style.font);
    drawn = placeLine(cr, origin.x, drawn, maxWidth);
    const bool drawsAny = !colours.empty() || !style.color.isClear();
    if (drawsAny && !pieces.empty()) {
        showShapedPieces(cr, pieces, style, colours, baseline);
    } else if (drawsAny) {
        cairo.cairo_move_to(cr, 0, baseline);
        showRuns(cr, runs, style, colours, !plainAdvance);
    }
    cairo.cairo_restore(cr);
    return drawn;
}

} // namespace

double Canvas::drawLine(const std::string& utf8, const TextStyle& style, ui::Point origin, double maxWidth)
{
    return drawColouredLine(m_cr, utf8, style, {}, origin, maxWidth);
}

double Canvas::drawGlyphs(const std::vector<PlacedGlyph>& glyphs, const TextStyle& style, ui::Point origin, double maxWidth)
{
    if (glyphs.empty() || (maxWidth >= 0 && maxWidth < minimumLineRoom))
        return 0;
    cairo.cairo_save(m_cr);
    double baseline = beginLine(m_cr, style, origin.y);
    std::vector<cairo_glyph_t> placed;
    placed.reserve(glyphs.size());
    double pen = 0;
    for (const auto& glyph : glyphs) {
        placed.push_back({ glyph.glyph, pen + glyph.xOffset, baseline - glyph.yOffset });
        pen += glyph.advance;
    }
    double drawn = placeLine(m_cr, origin.x, pen, maxWidth);
    if (!style.color.isClear())
        cairo.cairo_show_glyphs(m_cr, placed.data(), static_cast<int>(placed.size()));
    cairo.cairo_restore(m_cr);
    return drawn;
}

std::vector<char32_t> codePointsWithoutGlyph(const std::string& utf8, const ui::Font& font)
{
    std::vector<char32_t> missing;
    if (!detail::loadCairo())
        return missing;
    std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)> surface(
        cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), detail::cairoLibrary().cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> cr(cairo.cairo_create(surface.get()), detail::cairoLibrary().cairo_destroy);
    selectFont(cr.get(), font);
    // Asked of the faces drawLine sets each run in, so a letter counts as missing only when
    // neither the font's face nor the fallback found for it draws it.
    for (const auto& run : faceRuns(cr.get(), utf8)) {
        selectRunFace(cr.get(), run, font);
        for (size_t offset = 0; offset < run.text.size();) {
            size_t start = offset;
            char32_t codePoint = base::decodeUtf8(run.text, offset);
            if (offset <= start)
                break;
            if (drawsNoGlyph(codePoint) || std::find(missing.begin(), missing.end(), codePoint) != missing.end())
                continue;
            if (lacksGlyph(cr.get(), run.text.substr(start, offset - start)))
                missing.push_back(codePoint);
        }
    }
    return missing;
}

namespace {

ui::TextAlignment resolved(const TextStyle& style)
{
    if (style.alignment == ui::TextAlignment::Natural || style.alignment == ui::TextAlignment::Justified)
        return style.rightToLeft ? ui::TextAlignment::Right : ui::TextAlignment::Left;
    return style.alignment;
}

// Where a line of the width starts in the rectangle.
double alignedX(ui::TextAlignment alignment, const ui::Rect& rect, double width)
{
    if (alignment == ui::TextAlignment::Center)
        return rect.origin.x + (rect.size.width - width) / 2;
    if (alignment == ui::TextAlignment::Right)
        return rect.origin.x + rect.size.width - width;
    return rect.origin.x;
}

// The room a line has in the rectangle: its width, or no limit for a rectangle without one.
double roomIn(const ui::Rect& rect)
{
    return rect.size.width > 0 ? rect.size.width : std::numeric_limits<double>::infinity();
}

} // namespace

double alignedLineStart(const TextStyle& style, const ui::Rect& rect, double lineWidth)
{
    return alignedX(resolved(style), rect, lineWidth);
}

void Canvas::drawLines(const std::vector<std::string>& lines, const TextStyle& style, const ui::Rect& rect)
{
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    double y = rect.origin.y;
    ui::TextAlignment alignment = resolved(style);
    double room = roomIn(rect);
    for (const auto& line : lines) {
        // Aligned by the width the face draws, so a centred line sits in the middle.
        double width = std::min(faceWidth(line, style.font), room);
        drawLine(line, style, { alignedX(alignment, rect, width), y }, room);
        y += lineHeight;
    }
}

namespace {

// A stretch of a line of attributed text drawn in one call: its text, the style of its runs,
// the top of its box, and where its runs' colours end when it is drawn in several (none: in
// the style's colour).
struct StyledPiece {
    std::string text;
    TextStyle style;
    double y;
    std::vector<ColourSpan> colours;
    double width = 0;
};

// The line's pieces with those next to each other that differ only in colour joined into
// one, so a word whose letters change colour (a search hit inside its excerpt) is still
// shaped as one word. Pieces of other fonts or baselines are shaped apart.
std::vector<StyledPiece> joinedByColour(std::vector<StyledPiece> pieces)
{
    std::vector<StyledPiece> joined;
    for (auto& piece : pieces) {
        if (!joined.empty() && joined.back().style.font == piece.style.font && joined.back().y == piece.y) {
            joined.back().text += piece.text;
            joined.back().colours.push_back({ joined.back().text.size(), piece.style.color });
            continue;
        }
        piece.colours = { { piece.text.size(), piece.style.color } };
        joined.push_back(std::move(piece));
    }
    return joined;
}

// The colours of the bytes [start, start + length) of a joined piece, counted from `start`.
std::vector<ColourSpan> coloursOf(const std::vector<ColourSpan>& colours, size_t start, size_t length)
{
    std::vector<ColourSpan> cut;
    size_t begin = 0;
    for (const auto& span : colours) {
        size_t from = std::max(begin, start);
        size_t to = std::min(span.end, start + length);
        if (from < to)
            cut.push_back({ to - start, span.color });
        begin = span.end;
    }
    return cut;
}

// The line's joined pieces as they stand on the screen from left to right, each cut where the
// reading way changes inside it. A cut that is shaped is drawn whole in its colours; one set
// letter by letter is drawn a colour at a time (as the runs were before they were joined),
// right to left where it reads so.
std::vector<StyledPiece> inReadingOrder(const std::vector<StyledPiece>& pieces)
{
    std::vector<std::string> texts;
    for (const auto& piece : pieces)
        texts.push_back(piece.text);
    std::vector<StyledPiece> ordered;
    for (auto& cut : faces::piecesInReadingOrder(texts)) {
        const StyledPiece& from = pieces[cut.piece];
        auto colours = coloursOf(from.colours, cut.offset, cut.text.size());
        if (colours.size() > 1 && faces::lineNeedsShaping(cut.text)) {
            ordered.push_back({ std::move(cut.text), from.style, from.y, std::move(colours) });
            continue;
        }
        std::vector<StyledPiece> stretches;
        size_t begin = 0;
        for (const auto& span : colours) {
            stretches.push_back({ cut.text.substr(begin, span.end - begin), from.style, from.y, {} });
            stretches.back().style.color = span.color;
            begin = span.end;
        }
        if (cut.level % 2 == 1)
            std::reverse(stretches.begin(), stretches.end());
        for (auto& stretch : stretches)
            ordered.push_back(std::move(stretch));
    }
    return ordered;
}

} // namespace

void Canvas::drawAttributedLines(const base::AttributedString& text, const std::vector<ui::TextMetrics::TextLine>& lines,
    const TextStyle& style, const ui::Rect& rect)
{
    ui::TextAlignment alignment = resolved(style);
    double room = roomIn(rect);
    auto runs = text.runs();
    double top = rect.origin.y;
    for (const auto& line : lines) {
        std::vector<StyledPiece> pieces;
        double width = 0;
        for (const auto& run : runs) {
            size_t start = std::max(run.range.location, line.range.location);
            size_t end = std::min(run.range.end(), line.range.end());
            if (start >= end)
                continue;
            StyledPiece piece { text.substring({ start, end - start }).string(), style, 0, {} };
            piece.style.alignment = ui::TextAlignment::Left;
            if (run.attributes.font)
                piece.style.font = ui::fontFromAttr(*run.attributes.font, style.font);
            if (run.attributes.foregroundColor)
                piece.style.color = ui::colorFromAttr(*run.attributes.foregroundColor);
            // Each piece sits in a box of its own line height standing on the line's
            // common bottom, lifted by its baseline offset.
            double offset = run.attributes.baselineOffset.value_or(0);
            piece.y = top + line.unshiftedBottom - offset - ui::TextMetrics::lineHeight(piece.style.font);
            pieces.push_back(std::move(piece));
        }
        pieces = inReadingOrder(joinedByColour(std::move(pieces)));
        for (auto& piece : pieces) {
            piece.width = faceWidth(piece.text, piece.style.font);
            width += piece.width;
        }
        // The runs share one narrowing when the face sets the line wider than its room.
        double narrowing = width > room && width > 0 ? room / width : 1;
        double x = alignedX(alignment, rect, width * narrowing);
        cairo.cairo_save(m_cr);
        cairo.cairo_translate(m_cr, x, 0);
        cairo.cairo_scale(m_cr, narrowing, 1);
        if (narrowing < 1) {
            // Narrowed, the face's advances fit other pixels: the line is narrowed once more
            // by what it measures at its own scale, so it stays in its room.
            double narrowed = 0;
            for (const auto& piece : pieces)
                narrowed += faceWidth(piece.text, piece.style.font);
            if (narrowed * narrowing > room && narrowed > 0)
                cairo.cairo_scale(m_cr, room / (narrowed * narrowing), 1);
        }
        double at = 0;
        for (const auto& piece : pieces) {
            // A run goes on where the one before it was drawn to: the face's advances are
            // fitted to the pixels at the scale the line is drawn at, which the narrowing
            // changes, so a width measured before it would let a run eat the space before it.
            at += drawColouredLine(m_cr, piece.text, piece.style, piece.colours, { at, piece.y },
                std::numeric_limits<double>::infinity());
        }
        cairo.cairo_restore(m_cr);
        top += line.height;
    }
}

void Canvas::drawText(const std::string& utf8, const TextStyle& style, const ui::Rect& rect)
{
    auto lines = ui::TextMetrics::wrapLines(utf8, style.font, rect.size.width);
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    if (lineHeight > 0) {
        size_t fitting = static_cast<size_t>(std::max(0.0, std::floor(rect.size.height / lineHeight)));
        if (lines.size() > fitting)
            lines.resize(fitting);
    }
    drawLines(lines, style, rect);
}

void Canvas::drawRotatedText(const std::string& utf8, const TextStyle& style, ui::Point center, double radians)
{
    double width = faceWidth(utf8, style.font);
    double height = ui::TextMetrics::lineHeight(style.font);
    cairo.cairo_save(m_cr);
    cairo.cairo_translate(m_cr, center.x, center.y);
    cairo.cairo_rotate(m_cr, radians);
    drawLine(utf8, style, { -width / 2, -height / 2 });
    cairo.cairo_restore(m_cr);
}

std::optional<std::string> fontFileFor(const ui::Font& font)
{
    auto file = ui::FontRegistry::shared().fileOfFace(font.name());
    if (!file)
        return std::nullopt;
    // A weight or slant the face does not have is left to the system's closest face, which
    // can give it.
    bool italic = false;
    ui::FontWeight weight = ui::fontWeightFromFaceName(font.name(), &italic);
    if (weight != font.weight() || italic != font.isItalic())
        return std::nullopt;
    return file;
}

namespace {

const std::string ellipsis = "\xE2\x80\xA6";

// The longest start of the text that leaves room for "…" in the width, with the "…".
std::string cutWithEllipsis(const std::string& utf8, const ui::Font& font, double width)
{
    std::u16string units = base::utf8ToUtf16(utf8);
    double budget = width - ui::TextMetrics::widthOfLine(ellipsis, font);
    double used = 0;
    size_t kept = 0;
    while (kept < units.size()) {
        double advance = ui::TextMetrics::advanceOfUnit(units[kept], font);
        if (used + advance > budget)
            break;
        used += advance;
        ++kept;
    }
    // Never end on half of a surrogate pair.
    if (kept > 0 && units[kept - 1] >= 0xD800 && units[kept - 1] <= 0xDBFF)
        --kept;
    // The "…" follows the last word, not the space after it.
    while (kept > 0 && units[kept - 1] == u' ')
        --kept;
    return base::utf16ToUtf8(units.substr(0, kept)) + ellipsis;
}

} // namespace

std::string truncateToWidth(const std::string& utf8, const ui::Font& font, double width)
{
    if (ui::TextMetrics::widthOfLine(utf8, font) <= width)
        return utf8;
    return cutWithEllipsis(utf8, font, width);
}

std::string endWithEllipsis(const std::string& utf8, const ui::Font& font, double width)
{
    std::string ended = utf8;
    while (!ended.empty() && ended.back() == ' ')
        ended.pop_back();
    ended += ellipsis;
    if (ui::TextMetrics::widthOfLine(ended, font) <= width)
        return ended;
    return cutWithEllipsis(utf8, font, width);
}

} // namespace print
