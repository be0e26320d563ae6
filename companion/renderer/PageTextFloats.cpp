// Where floated pictures and drop capitals stand beside the lines, and the room they leave.

#include "companion/renderer/PageTextFloats.h"

#include <algorithm>

namespace companion {

// Binary search, so m_floats must be sorted by start; a float is found only when it starts exactly
// at `offset` and holds at least one byte.
const lectoro::EPUBFloat* FloatRoom::startingAt(size_t offset) const
{
    auto found = std::lower_bound(m_floats.begin(), m_floats.end(), offset,
        [](const lectoro::EPUBFloat& floated, size_t at) { return floated.start < at; });
    return found != m_floats.end() && found->start == offset && found->end > offset ? &*found : nullptr;
}

uint8_t FloatRoom::clearsAt(size_t offset) const
{
    // The clears must be sorted by start too; no clear starting at `offset` gives 0, clearing no
    // side.
    auto found = std::lower_bound(m_clears.begin(), m_clears.end(), offset,
        [](const lectoro::EPUBClear& clear, size_t at) { return clear.start < at; });
    return found != m_clears.end() && found->start == offset ? found->sides : 0;
}

FloatRoom::Beside FloatRoom::beside(double top, double lineLeft, double lineWidth) const
{
    Beside room;
    for (const auto& placed : m_placed) {
        // The 0.001 slack absorbs rounding: a line whose top lies at a float's foot runs at full
        // width.
        if (top < placed.rect.minY() - 0.001 || top >= placed.rect.maxY() - 0.001)
            continue;
        // A right float takes from its left edge to the line's right end: with lineLeft 0,
        // lineWidth 300 and minX 220, it takes 80.
        if (placed.right)
            room.right = std::max(room.right, lineLeft + lineWidth - placed.rect.minX());
        else
            room.left = std::max(room.left, placed.rect.maxX() - lineLeft);
    }
    room.left = std::clamp(room.left, 0.0, lineWidth);
    room.right = std::clamp(room.right, 0.0, lineWidth);
    return room;
}

ui::Rect FloatRoom::place(bool right, ui::Size size, double top, double lineLeft, double lineWidth)
{
    const Beside room = beside(top, lineLeft, lineWidth);
    // The float stands beyond those already on its side at this top.
    const double x = right ? lineLeft + lineWidth - room.right - size.width : lineLeft + room.left;
    ui::Rect rect { { x, top }, size };
    m_placed.push_back({ rect, right });
    return rect;
}

double FloatRoom::clearedTop(double top, uint8_t sides) const
{
    for (const auto& placed : m_placed) {
        // Bit 1 clears left floats, bit 2 right ones.
        if ((placed.right ? 2 : 1) & sides)
            top = std::max(top, placed.rect.maxY());
    }
    return top;
}

} // namespace companion
