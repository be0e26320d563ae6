#pragma once

// Where the help overlay's call-out texts may stand: inside the screen, beside their line,
// clear of the button, the page indicator, the items explained and the call-outs already
// drawn.

#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace lectoro {

// Room the call-out texts keep from the screen's edges, from each other and from the lines.
constexpr double screenMargin = 6;
constexpr double textGap = 4;
constexpr double heightStep = 6;
// A side narrower than this would wrap a description a word a line.
constexpr double narrowestText = 60;

// What a call-out's texts must keep clear of: the screen's edges, the button, the page
// indicator, the items explained, and the texts and lines already drawn.
class CallOutSpace {
public:
    CallOutSpace(double width, double height)
        : m_width(width)
        , m_height(height)
    {
    }

    double width() const { return m_width; }
    double height() const { return m_height; }
    void occupy(const ui::Rect& rect) { m_taken.push_back(rect); }
    void occupyText(const ui::Rect& rect)
    {
        m_taken.push_back(rect);
        m_texts.push_back(rect);
    }

    bool holds(const ui::Rect& text) const
    {
        if (text.minX() < screenMargin || text.maxX() > m_width - screenMargin || text.minY() < 0
            || text.maxY() > m_height)
            return false;
        const ui::Rect padded = text.insetBy(-textGap, -textGap);
        return std::none_of(m_taken.begin(), m_taken.end(), [&](const ui::Rect& r) { return padded.intersects(r); });
    }

    // A new line must not run through a text already drawn.
    bool lineIsClear(const ui::Rect& line) const
    {
        return std::none_of(m_texts.begin(), m_texts.end(), [&](const ui::Rect& r) { return line.intersects(r); });
    }

    // Where the lines of the call-outs still to draw may run: a text laid across one of them
    // now would have that line run through it later.
    void setLinesToCome(std::vector<ui::Rect> columns) { m_linesToCome = std::move(columns); }
    bool clearOfLinesToCome(const ui::Rect& text) const
    {
        const ui::Rect padded = text.insetBy(-textGap, -textGap);
        return std::none_of(
            m_linesToCome.begin(), m_linesToCome.end(), [&](const ui::Rect& r) { return padded.intersects(r); });
    }

private:
    double m_width;
    double m_height;
    std::vector<ui::Rect> m_taken;
    std::vector<ui::Rect> m_texts;
    std::vector<ui::Rect> m_linesToCome;
};

inline ui::Rect verticalLine(double x, double fromY, double toY)
{
    return ui::Rect { x - 3, std::min(fromY, toY) - 3, 6, std::fabs(toY - fromY) + 6 };
}

// A title over its description on one side of a line, each wrapped to the room that side has.
struct TextSide {
    bool left = false;
    ui::Size title;
    ui::Size description;

    ui::Rect titleFrame(double lineX, double top) const
    {
        return { left ? lineX - title.width - 10 : lineX + 10, top, title.width, title.height };
    }
    ui::Rect descriptionFrame(double lineX, double top) const
    {
        return { left ? lineX - description.width - 10 : lineX + 10, top + title.height, description.width,
            description.height };
    }
    ui::Rect bounds(double lineX, double top) const
    {
        return titleFrame(lineX, top).unionWith(descriptionFrame(lineX, top));
    }
};

inline std::optional<TextSide> fitSide(
    ui::Label& title, ui::Label& description, double lineX, bool left, double screenWidth, double wrapWidth)
{
    const double room = left ? lineX - 10 - screenMargin : screenWidth - screenMargin - lineX - 10;
    if (room < narrowestText)
        return std::nullopt;
    TextSide side { left, {}, {} };
    title.setFrame({ 0, 0, room, 0 });
    title.sizeToFit();
    side.title = title.frame().size;
    description.setFrame({ 0, 0, std::min(wrapWidth, room), 0 });
    description.sizeToFit();
    side.description = description.frame().size;
    if (side.title.width > room || side.description.width > room)
        return std::nullopt;
    return side;
}


// Moves the texts' height along the line from the wanted one, nearest first, and takes the
// first height and side where the texts fit; where none does, the wanted height on the side
// with more room. The lowest and highest heights keep the line off its own item. Lays the
// two labels out and returns the height chosen.
inline double placeCallOutTexts(CallOutSpace& space, ui::Label& title, ui::Label& description, double lineX,
    double wanted, double lineEnd, double rise, bool preferLeft, double wrapWidth, std::optional<double> lowest,
    std::optional<double> highest)
{
    std::vector<TextSide> sides;
    for (bool left : { preferLeft, !preferLeft }) {
        if (auto side = fitSide(title, description, lineX, left, space.width(), wrapWidth))
            sides.push_back(*side);
    }
    auto lay = [&](const TextSide& side, double height) {
        title.setFrame(side.titleFrame(lineX, height + rise));
        description.setFrame(side.descriptionFrame(lineX, height + rise));
        description.setTextAlignment(side.left ? ui::TextAlignment::Right : ui::TextAlignment::Left);
        space.occupyText(side.bounds(lineX, height + rise));
        return height;
    };
    const int steps = static_cast<int>(space.height() / heightStep);
    // First a place where no line crosses a text, neither this call-out's line nor the lines
    // still to come; then one where at least this line crosses none; on a crowded bar, one
    // where at least the texts stay clear of each other.
    enum class Care { AllLines, ThisLine, TextsOnly };
    for (Care care : { Care::AllLines, Care::ThisLine, Care::TextsOnly }) {
        for (int step = 0; step <= steps; ++step) {
            for (int sign : { 1, -1 }) {
                if (step == 0 && sign < 0)
                    continue;
                const double height = wanted + sign * step * heightStep;
                if ((lowest && height < *lowest) || (highest && height > *highest))
                    continue;
                for (const auto& side : sides) {
                    const ui::Rect texts = side.bounds(lineX, height + rise);
                    if (space.holds(texts)
                        && (care == Care::TextsOnly || space.lineIsClear(verticalLine(lineX, height, lineEnd)))
                        && (care != Care::AllLines || space.clearOfLinesToCome(texts)))
                        return lay(side, height);
                }
            }
        }
    }
    if (!sides.empty())
        return lay(sides.front(), wanted);
    // Neither side has room for a readable text: the wider side, wrapped to it.
    const bool left = lineX > space.width() / 2;
    const double room = std::max(1.0, left ? lineX - 10 - screenMargin : space.width() - screenMargin - lineX - 10);
    TextSide side { left, {}, {} };
    title.setFrame({ 0, 0, room, 0 });
    title.sizeToFit();
    side.title = { std::min(room, title.frame().size.width), title.frame().size.height };
    description.setFrame({ 0, 0, room, 0 });
    description.sizeToFit();
    side.description = { std::min(room, description.frame().size.width), description.frame().size.height };
    return lay(side, wanted);
}

} // namespace lectoro
