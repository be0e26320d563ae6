#pragma once

// Pictures and drop capitals a book floats to one side of its lines (EPUBFloat): where each
// stands and the room it leaves the lines beside it. The layout and the pagination both ask
// the same rules, so a page cut holds the lines its layout sets beside its floats.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace companion {

// A floated picture that did not fit under its line's page foot (with lines of the page above
// it): the page's text goes on at full width under its line, and the picture stands at the top
// of the next page (`page`), at its side, the lines there beside it. `start` is its first byte.
struct CarriedFloat {
    size_t page = 0;
    size_t start = 0;
    bool operator==(const CarriedFloat&) const = default;
};

class FloatRoom {
public:
    FloatRoom(const std::vector<lectoro::EPUBFloat>& floats, const std::vector<lectoro::EPUBClear>& clears)
        : m_floats(floats)
        , m_clears(clears)
    {
    }
    // The float whose bytes start at `offset`, if one does.
    const lectoro::EPUBFloat* startingAt(size_t offset) const;
    // The sides (EPUBClear::sides) whose floats the block starting at `offset` starts under.
    uint8_t clearsAt(size_t offset) const;

    // A float `width` wide (its margin in it) stands beside lines `lineWidth` wide when it
    // leaves them 40 % at least, so no column of one word runs beside it; a wider one is
    // laid out in the lines as if it were not floated.
    static bool stands(double width, double lineWidth) { return width > 0 && width <= lineWidth * 0.6; }

    struct Beside {
        double left = 0;
        double right = 0;
    };
    // What the floats standing beside a line take from its left and its right, the line's
    // top being `top` (from the column's top) and its room running `lineWidth` from
    // `lineLeft` (from the column's left): a line whose top is above a float's foot runs
    // beside it.
    Beside beside(double top, double lineLeft, double lineWidth) const;
    // The lines' room beside the floats, never below nothing.
    static double widthBeside(double lineWidth, const Beside& beside)
    {
        return std::max(0.0, lineWidth - beside.left - beside.right);
    }
    // Stands a float of `size` (its margin in it) at its side of the line whose top is `top`,
    // next to those already there; answers where it stands (column coordinates).
    ui::Rect place(bool right, ui::Size size, double top, double lineLeft, double lineWidth);
    // Where a block that clears `sides` starts: under the feet of their floats, or at `top`.
    double clearedTop(double top, uint8_t sides) const;
    // A new page or column: none stands there yet.
    void leaveAll() { m_placed.clear(); }
    // Whether any float is met or stands (one carried to the top of a page without its own).
    bool any() const { return !m_floats.empty() || !m_placed.empty(); }

private:
    const std::vector<lectoro::EPUBFloat>& m_floats;
    const std::vector<lectoro::EPUBClear>& m_clears;
    struct Placed {
        ui::Rect rect;
        bool right = false;
    };
    std::vector<Placed> m_placed;
};

} // namespace companion
