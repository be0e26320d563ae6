#include "companion/renderer/FixedPagePainting.h"

#include "companion/renderer/PageBookText.h"
#include "companion/renderer/PagePictures.h"

#include "platform/print/Canvas.h"
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <limits>

namespace companion {

namespace {

using Corners = FixedPagePlacement::Corners;
using Border = FixedPagePlacement::Border;

bool isRounded(const Corners& corners)
{
    return std::any_of(corners.begin(), corners.end(), [](const ui::Size& corner) { return corner.width > 0 && corner.height > 0; });
}

// Radii too large for their box are all taken down by one factor, until the two on each side
// fit it, as CSS has it.
Corners fittedCorners(const ui::Rect& rect, Corners corners)
{
    double factor = 1;
    auto fit = [&](double side, double first, double second) {
        if (first + second > side && first + second > 0)
            factor = std::min(factor, side / (first + second));
    };
    fit(rect.size.width, corners[0].width, corners[1].width);
    fit(rect.size.height, corners[1].height, corners[2].height);
    fit(rect.size.width, corners[2].width, corners[3].width);
    fit(rect.size.height, corners[3].height, corners[0].height);
    for (auto& corner : corners) {
        corner.width = std::max(0.0, corner.width * factor);
        corner.height = std::max(0.0, corner.height * factor);
        if (corner.width == 0 || corner.height == 0)
            corner = {};
    }
    return corners;
}

// The box's outline with its corners rounded (each a quarter of an ellipse), clockwise, or
// the other way round for the inside of a ring.
void addOutline(ui::BezierPath& path, const ui::Rect& rect, const Corners& given, bool clockwise)
{
    const Corners corners = fittedCorners(rect, given);
    struct Turn {
        ui::Point corner, before, after;
    };
    const double left = rect.minX(), right = rect.maxX(), top = rect.minY(), bottom = rect.maxY();
    // The corners clockwise from the top left: where the outline comes to each, and leaves it.
    const Turn turns[4] = {
        { { left, top }, { left, top + corners[0].height }, { left + corners[0].width, top } },
        { { right, top }, { right - corners[1].width, top }, { right, top + corners[1].height } },
        { { right, bottom }, { right, bottom - corners[2].height }, { right - corners[2].width, bottom } },
        { { left, bottom }, { left + corners[3].width, bottom }, { left, bottom - corners[3].height } },
    };
    // A quarter ellipse as one cubic: its controls 0.55 of the way to the corner.
    constexpr double k = 0.5523;
    auto towards = [](ui::Point from, ui::Point to, double share) {
        return ui::Point { from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share };
    };
    auto curve = [&](ui::Point from, ui::Point to, ui::Point corner) {
        if (from.x != to.x || from.y != to.y)
            path.addCurve(to, towards(from, corner, k), towards(to, corner, k));
    };
    if (clockwise) {
        path.moveTo(turns[0].after);
        for (size_t at : { 1, 2, 3, 0 }) {
            path.lineTo(turns[at].before);
            curve(turns[at].before, turns[at].after, turns[at].corner);
        }
    } else {
        path.moveTo(turns[0].before);
        for (size_t at : { 3, 2, 1, 0 }) {
            path.lineTo(turns[at].after);
            curve(turns[at].after, turns[at].before, turns[at].corner);
        }
    }
    path.closePath();
}

ui::Color shaded(const ui::Color& color, double keep)
{
    return ui::Color::fromRGBA(color.redComponent() * keep, color.greenComponent() * keep, color.blueComponent() * keep, color.alpha());
}

void drawSide(print::Canvas& canvas, const ui::Rect& rect, size_t side, const Border::Side& drawn)
{
    using Style = Border::Style;
    const double width = drawn.width;
    const bool across = side == 0 || side == 2;
    // The side's band along the box's whole edge; the corners' diagonals cut it.
    const ui::Rect band = side == 0 ? ui::Rect { rect.origin, { rect.size.width, width } }
        : side == 1                 ? ui::Rect { { rect.maxX() - width, rect.minY() }, { width, rect.size.height } }
        : side == 2                 ? ui::Rect { { rect.minX(), rect.maxY() - width }, { rect.size.width, width } }
                                    : ui::Rect { rect.origin, { width, rect.size.height } };
    // The inner half of a band, for the two-toned styles.
    ui::Rect inner = band;
    if (across) {
        inner.size.height /= 2;
        if (side == 0)
            inner.origin.y += width / 2;
    } else {
        inner.size.width /= 2;
        if (side == 3)
            inner.origin.x += width / 2;
    }
    // Top and left lie in the light's shadow for inset and groove, bottom and right for
    // outset and ridge.
    const bool topLeft = side == 0 || side == 3;
    const ui::Color dark = shaded(drawn.color, 0.55);
    switch (drawn.style) {
    case Style::Solid:
        canvas.fillRect(band, drawn.color);
        return;
    case Style::Inset:
    case Style::Outset:
        canvas.fillRect(band, (drawn.style == Style::Inset) == topLeft ? dark : drawn.color);
        return;
    case Style::Groove:
    case Style::Ridge: {
        const bool outerDark = (drawn.style == Style::Groove) == topLeft;
        canvas.fillRect(band, outerDark ? dark : drawn.color);
        canvas.fillRect(inner, outerDark ? drawn.color : dark);
        return;
    }
    case Style::Double:
    case Style::Dashed:
    case Style::Dotted:
        break;
    }
    // Drawn as a line along the side: a side going down is drawn across with the axes swapped.
    canvas.save();
    DecorationSpan span { band.minX(), band.size.width };
    double middle = band.midY();
    if (!across) {
        canvas.concat({ 0, 1, 1, 0, 0, 0 });
        span = { band.minY(), band.size.height };
        middle = band.midX();
    }
    const auto style = drawn.style == Style::Double ? lectoro::EPUBDecorationStyle::Double
        : drawn.style == Style::Dashed              ? lectoro::EPUBDecorationStyle::Dashed
                                                    : lectoro::EPUBDecorationStyle::Dotted;
    // A double border's two lines and the gap between them each take a third of its width.
    drawDecorationLine(canvas, span, middle, drawn.style == Style::Double ? width / 3 : width, style, 0, drawn.color);
    canvas.restore();
}

// The corners of a box inside another by the widths (top, right, bottom, left): each radius
// less the widths of the sides it meets.
Corners cornersWithin(const Corners& corners, const std::array<double, 4>& widths)
{
    const size_t across[4] = { 3, 1, 1, 3 }, down[4] = { 0, 0, 2, 2 };
    Corners within {};
    for (size_t corner = 0; corner < 4; ++corner)
        within[corner] = { std::max(0.0, corners[corner].width - widths[across[corner]]),
            std::max(0.0, corners[corner].height - widths[down[corner]]) };
    return within;
}

ui::Rect insetBySides(const ui::Rect& rect, const std::array<double, 4>& widths)
{
    return { { rect.minX() + widths[3], rect.minY() + widths[0] },
        { std::max(0.0, rect.size.width - widths[1] - widths[3]), std::max(0.0, rect.size.height - widths[0] - widths[2]) } };
}

// The ring between the box's edge and the edge `from` to `to` of the widths inside it.
ui::BezierPath ringOf(const ui::Rect& rect, const Corners& corners, const std::array<double, 4>& widths, double from, double to)
{
    auto share = [&](double part) {
        std::array<double, 4> inset {};
        for (size_t side = 0; side < 4; ++side)
            inset[side] = widths[side] * part;
        return inset;
    };
    ui::BezierPath ring;
    addOutline(ring, insetBySides(rect, share(from)), cornersWithin(corners, share(from)), true);
    addOutline(ring, insetBySides(rect, share(to)), cornersWithin(corners, share(to)), false);
    return ring;
}

} // namespace

void drawFixedPageBorder(print::Canvas& canvas, const Border& border)
{
    const ui::Rect& rect = border.rect;
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    // Widths past the box's size are taken down to fit it, across and down.
    std::array<double, 4> widths {};
    for (size_t side = 0; side < 4; ++side)
        widths[side] = std::max(0.0, border.sides[side].width);
    const double across = widths[1] + widths[3], down = widths[0] + widths[2];
    const double fit = std::min({ 1.0, across > 0 ? rect.size.width / across : 1.0, down > 0 ? rect.size.height / down : 1.0 });
    for (auto& width : widths)
        width *= fit;
    const ui::Rect inside = insetBySides(rect, widths);
    const Corners corners = fittedCorners(rect, border.corners);
    // A border alike on every side is drawn whole, as rings (no seam where two sides meet,
    // and a double border's inner line rounded as its outer one).
    const auto& first = border.sides[0];
    const bool alike = std::all_of(border.sides.begin(), border.sides.end(), [&](const Border::Side& side) {
        return side.width == first.width && side.style == first.style && side.color == first.color;
    });
    if (alike && first.style == Border::Style::Solid) {
        canvas.fillPath(ringOf(rect, corners, widths, 0, 1), first.color);
        return;
    }
    if (alike && first.style == Border::Style::Double) {
        canvas.fillPath(ringOf(rect, corners, widths, 0, 1.0 / 3), first.color);
        canvas.fillPath(ringOf(rect, corners, widths, 2.0 / 3, 1), first.color);
        return;
    }
    const ui::Point outer[4] = { { rect.minX(), rect.minY() }, { rect.maxX(), rect.minY() }, { rect.maxX(), rect.maxY() },
        { rect.minX(), rect.maxY() } };
    const ui::Point inner[4] = { { inside.minX(), inside.minY() }, { inside.maxX(), inside.minY() },
        { inside.maxX(), inside.maxY() }, { inside.minX(), inside.maxY() } };
    canvas.save();
    if (isRounded(border.corners)) {
        // Inside the rounded edge and outside the padding's edge, whose corners are the
        // border's less the sides' widths.
        canvas.clipToPath(ringOf(rect, corners, widths, 0, 1));
    }
    for (size_t side = 0; side < 4; ++side) {
        if (widths[side] <= 0 || border.sides[side].color.isClear())
            continue;
        // The side's own part of the edge: from the box's corners to the padding's, so two
        // sides meet on the diagonal between them.
        ui::BezierPath part;
        part.moveTo(outer[side]);
        part.lineTo(outer[(side + 1) % 4]);
        part.lineTo(inner[(side + 1) % 4]);
        part.lineTo(inner[side]);
        part.closePath();
        canvas.save();
        canvas.clipToPath(part);
        Border::Side drawn = border.sides[side];
        drawn.width = widths[side];
        drawSide(canvas, rect, side, drawn);
        canvas.restore();
    }
    canvas.restore();
}

void drawFixedPageLayers(print::Canvas& canvas, const FixedPageLayers& layers)
{
    const FixedPagePlacement& placed = layers.placed;
    constexpr size_t last = std::numeric_limits<size_t>::max();
    // Every fill, border and picture at its turn.
    enum class Kind { Fill, Border, Picture };
    struct Layer {
        size_t painted;
        Kind kind;
        size_t index;
    };
    std::vector<Layer> inTurn;
    inTurn.reserve(placed.fills.size() + placed.borders.size() + layers.pictureBoxes.size());
    for (size_t index = 0; index < placed.fills.size(); ++index)
        inTurn.push_back({ placed.fills[index].painted, Kind::Fill, index });
    for (size_t index = 0; index < placed.borders.size(); ++index)
        inTurn.push_back({ placed.borders[index].painted, Kind::Border, index });
    for (size_t index = 0; index < layers.pictureBoxes.size(); ++index) {
        auto found = std::find_if(placed.pictures.begin(), placed.pictures.end(),
            [&](const FixedPagePlacement::Picture& picture) { return picture.index == layers.pictureBoxes[index].picture; });
        inTurn.push_back({ found != placed.pictures.end() ? found->painted : last, Kind::Picture, index });
    }
    std::stable_sort(inTurn.begin(), inTurn.end(), [](const Layer& a, const Layer& b) { return a.painted < b.painted; });

    // Text at the turn of the word it starts in; text in no word the engine painted, over
    // everything.
    const auto& words = placed.words;
    auto turnOf = [&](size_t byte) {
        auto word = std::upper_bound(words.begin(), words.end(), byte,
            [](size_t at, const FixedPagePlacement::Word& placedWord) { return at < placedWord.byteStart; });
        return word != words.begin() && byte < std::prev(word)->byteEnd ? std::prev(word)->painted : last;
    };
    std::vector<size_t> turns;
    if (layers.text) {
        turns.reserve(layers.text->runs().size());
        for (const auto& run : layers.text->runs())
            turns.push_back(turnOf(run.byteStart));
        std::sort(turns.begin(), turns.end());
    }
    // The words whose turns lie from where the last drawing stopped to `before`.
    size_t from = 0;
    bool allDrawn = false;
    auto drawTextBefore = [&](size_t before) {
        if (allDrawn)
            return;
        allDrawn = before == last;
        auto first = std::lower_bound(turns.begin(), turns.end(), from);
        if (first != turns.end() && (*first < before || before == last))
            layers.text->draw(canvas, layers.ink, true, [&](size_t byte) {
                const size_t turn = turnOf(byte);
                return turn >= from && (turn < before || before == last);
            });
        from = std::max(from, before);
    };

    for (const Layer& layer : inTurn) {
        if (layers.text)
            drawTextBefore(layer.painted);
        switch (layer.kind) {
        case Kind::Fill: {
            const auto& fill = placed.fills[layer.index];
            const bool rounded = isRounded(fill.corners);
            ui::BezierPath outline;
            if (rounded)
                addOutline(outline, fill.rect, fill.corners, true);
            if (fill.color) {
                if (rounded)
                    canvas.fillPath(outline, *fill.color);
                else
                    canvas.fillRect(fill.rect, *fill.color);
            }
            auto decoded = fill.picture && layers.pictures ? layers.pictures->find(*fill.picture) : std::nullopt;
            if (decoded && decoded->picture) {
                canvas.save();
                if (rounded)
                    canvas.clipToPath(outline);
                else
                    canvas.clipToRect(fill.rect);
                canvas.drawPicture(*decoded->picture, fill.pictureRect, ui::ContentMode::ScaleToFill);
                canvas.restore();
            }
            break;
        }
        case Kind::Border:
            drawFixedPageBorder(canvas, placed.borders[layer.index]);
            break;
        case Kind::Picture:
            layers.drawPicture(layers.pictureBoxes[layer.index]);
            break;
        }
    }
    if (layers.text)
        drawTextBefore(last);
}

} // namespace companion
