#pragma once

// Systems of layout relations for the solver's benchmarks and for the side-by-side comparison
// (bench/compare_kiwisolver.py): the same relations, in a chosen order, written once here.
//
// - A chain: x0 = 0 and x(i+1) = x(i) + 10, every link required. In order, the anchor comes
//   first and each link names a variable already decided; in reverse, the links arrive from the
//   far end and the anchor last, so nothing is decided until the end.
// - A grid of views, ten to a row, inside a container whose width is preferred (or edited):
//   each view's left follows its neighbour's right, its width is at least 10 (required), equal
//   to the row's first (strong) and 200 if it can (weak, as a label's hugging); each row's last
//   right stays inside the container (required); rows stack with heights at least 20 and
//   preferably 44. The container's width is held at 1,024 just below required (a window's size),
//   so the views' wishes, however many, cannot widen it.
// - A mixed list, as the layout engine hands it over (bench_layout's ListFromScratchMixed): rows
//   stacked under each other in a container pinned at 768 × 1,024, each the container's width
//   less 8 a side, its top 2 below the row above (the first at the container's top), its height
//   a wish (750) over a least height of 12 and its width a faint wish (250) for 900. The engine
//   adds the required equalities first, rows from the last up, then the wishes and least heights
//   from the first row down, then a faint stay (priority 0) on each row's top and height at 0,
//   where a new view's frame is (its left and width are decided by required relations alone).
//   The same relations reversed or shuffled show what another order costs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace solverbench {

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

struct Relationship {
    std::vector<std::pair<uint32_t, double>> terms; // variable index, coefficient
    double constant = 0;
    Relation relation = Relation::Equal;
    float priority = 1000; // 1000: required
};

struct System {
    std::string name;
    uint32_t variables = 0;
    std::vector<Relationship> relations;
    // The variable an edit moves (the container's width), or none.
    int64_t edited = -1;
};

enum class Order { AsMade, Reversed, Shuffled };

inline const char* orderName(Order order)
{
    switch (order) {
    case Order::AsMade:
        return "in-order";
    case Order::Reversed:
        return "reversed";
    case Order::Shuffled:
        return "shuffled";
    }
    return "";
}

// The shuffle the benchmarks have always used; other seeds show how much one shuffle's luck
// weighs.
constexpr uint32_t defaultSeed = 12345;

inline void reorder(System& system, Order order, uint32_t seed = defaultSeed)
{
    if (order == Order::Reversed)
        std::reverse(system.relations.begin(), system.relations.end());
    else if (order == Order::Shuffled)
        std::shuffle(system.relations.begin(), system.relations.end(), std::mt19937(seed));
}

// `links` links and the anchor: links + 1 relations.
inline System chain(int links, bool reversed)
{
    System system;
    system.name = std::string("chain-") + std::to_string(links + 1) + (reversed ? "-reversed" : "-in-order");
    system.variables = static_cast<uint32_t>(links + 1);
    system.relations.push_back({ { { 0, 1.0 } }, 0, Relation::Equal, 1000 });
    for (uint32_t i = 0; i < static_cast<uint32_t>(links); ++i)
        system.relations.push_back({ { { i + 1, 1.0 }, { i, -1.0 } }, -10, Relation::Equal, 1000 });
    // Reversed: the last link first, the anchor last.
    if (reversed)
        std::reverse(system.relations.begin(), system.relations.end());
    return system;
}

inline System grid(int views, Order order, uint32_t seed = defaultSeed)
{
    constexpr int columns = 10;
    System system;
    system.name = "grid-" + std::to_string(views) + "-" + orderName(order);
    uint32_t next = 0;
    auto variable = [&] { return next++; };
    const uint32_t containerWidth = variable();
    system.edited = containerWidth;
    auto& r = system.relations;
    r.push_back({ { { containerWidth, 1.0 } }, -1024, Relation::Equal, 999 });
    const int rows = (views + columns - 1) / columns;
    uint32_t previousTop = 0, previousHeight = 0;
    for (int row = 0; row < rows; ++row) {
        uint32_t firstLeft = 0, firstWidth = 0, firstTop = 0, firstHeight = 0;
        uint32_t left = 0, width = 0;
        const int inRow = std::min(columns, views - row * columns);
        for (int column = 0; column < inRow; ++column) {
            uint32_t l = variable(), w = variable(), t = variable(), h = variable();
            if (column == 0) {
                r.push_back({ { { l, 1.0 } }, -8, Relation::Equal, 1000 });
                if (row == 0)
                    r.push_back({ { { t, 1.0 } }, -8, Relation::Equal, 1000 });
                else
                    r.push_back({ { { t, 1.0 }, { previousTop, -1.0 }, { previousHeight, -1.0 } }, -4, Relation::Equal,
                        1000 });
                firstLeft = l, firstWidth = w, firstTop = t, firstHeight = h;
            } else {
                r.push_back({ { { l, 1.0 }, { left, -1.0 }, { width, -1.0 } }, -8, Relation::Equal, 1000 });
                r.push_back({ { { t, 1.0 }, { firstTop, -1.0 } }, 0, Relation::Equal, 1000 });
                r.push_back({ { { w, 1.0 }, { firstWidth, -1.0 } }, 0, Relation::Equal, 750 });
                r.push_back({ { { h, 1.0 }, { firstHeight, -1.0 } }, 0, Relation::Equal, 750 });
            }
            r.push_back({ { { w, 1.0 } }, -10, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { w, 1.0 } }, -200, Relation::Equal, 100 });
            r.push_back({ { { h, 1.0 } }, -20, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { h, 1.0 } }, -44, Relation::Equal, 500 });
            left = l, width = w;
        }
        // The row's last right edge stays inside the container.
        r.push_back({ { { left, 1.0 }, { width, 1.0 }, { containerWidth, -1.0 } }, 8, Relation::LessOrEqual, 1000 });
        previousTop = firstTop, previousHeight = firstHeight;
        (void)firstLeft;
    }
    system.variables = next;
    reorder(system, order, seed);
    return system;
}

// A grid whose gaps and sizes are wishes, as a screen's are: each view's left is at least 2 past
// its neighbour's right (the first at least 8 from the container's edge) and prefers 8 (medium);
// each row's top is at least 2 below the row above and prefers 8; the views of a row share its
// top (required); widths are at least 10 and prefer 80, heights at least 20 and prefer 44
// (weak). Each row's last right stays inside the container, held at 1,024 just below required
// as grid()'s. Its optimum leaves most gaps and sizes free to move, where grid() decides them by
// required equalities: each new view's row is written into rows that hold every error before it
// unless the solver keeps them apart.
inline System gappedGrid(int views, Order order, uint32_t seed = defaultSeed)
{
    constexpr int columns = 10;
    System system;
    system.name = "gapped-grid-" + std::to_string(views) + "-" + orderName(order);
    uint32_t next = 0;
    auto variable = [&] { return next++; };
    const uint32_t containerWidth = variable();
    system.edited = containerWidth;
    auto& r = system.relations;
    r.push_back({ { { containerWidth, 1.0 } }, -1024, Relation::Equal, 999 });
    const int rows = (views + columns - 1) / columns;
    uint32_t previousTop = 0, previousHeight = 0;
    for (int row = 0; row < rows; ++row) {
        uint32_t firstTop = 0, left = 0, width = 0;
        const int inRow = std::min(columns, views - row * columns);
        uint32_t firstHeight = 0;
        for (int column = 0; column < inRow; ++column) {
            uint32_t l = variable(), w = variable(), t = variable(), h = variable();
            if (column == 0) {
                r.push_back({ { { l, 1.0 } }, -8, Relation::GreaterOrEqual, 1000 });
                r.push_back({ { { l, 1.0 } }, -8, Relation::Equal, 500 });
                if (row == 0) {
                    r.push_back({ { { t, 1.0 } }, -8, Relation::GreaterOrEqual, 1000 });
                    r.push_back({ { { t, 1.0 } }, -8, Relation::Equal, 500 });
                } else {
                    r.push_back({ { { t, 1.0 }, { previousTop, -1.0 }, { previousHeight, -1.0 } }, -2,
                        Relation::GreaterOrEqual, 1000 });
                    r.push_back({ { { t, 1.0 }, { previousTop, -1.0 }, { previousHeight, -1.0 } }, -8, Relation::Equal,
                        500 });
                }
                firstTop = t, firstHeight = h;
            } else {
                r.push_back({ { { l, 1.0 }, { left, -1.0 }, { width, -1.0 } }, -2, Relation::GreaterOrEqual, 1000 });
                r.push_back({ { { l, 1.0 }, { left, -1.0 }, { width, -1.0 } }, -8, Relation::Equal, 500 });
                r.push_back({ { { t, 1.0 }, { firstTop, -1.0 } }, 0, Relation::Equal, 1000 });
            }
            r.push_back({ { { w, 1.0 } }, -10, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { w, 1.0 } }, -80, Relation::Equal, 250 });
            r.push_back({ { { h, 1.0 } }, -20, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { h, 1.0 } }, -44, Relation::Equal, 250 });
            left = l, width = w;
        }
        r.push_back({ { { left, 1.0 }, { width, 1.0 }, { containerWidth, -1.0 } }, 8, Relation::LessOrEqual, 1000 });
        previousTop = firstTop, previousHeight = firstHeight;
    }
    system.variables = next;
    reorder(system, order, seed);
    return system;
}

// A square grid of views whose gaps and sizes are wishes as gappedGrid()'s, its columns aligned:
// each view's left is the left of the view above (required), each view's top at least 2 below
// the bottom of the view above and preferably 8, so every view is tied to two neighbours and
// the rows to each other through every column. Added shuffled, its rows hold many markers of
// required equalities each, which the pivots carry.
inline System alignedGrid(int views, Order order, uint32_t seed = defaultSeed)
{
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(views)))));
    System system;
    system.name = "aligned-grid-" + std::to_string(views) + "-" + orderName(order);
    uint32_t next = 0;
    auto variable = [&] { return next++; };
    const uint32_t containerWidth = variable();
    system.edited = containerWidth;
    auto& r = system.relations;
    r.push_back({ { { containerWidth, 1.0 } }, -1024, Relation::Equal, 999 });
    const int rows = (views + columns - 1) / columns;
    // By view: its left, width, top and height.
    std::vector<std::array<uint32_t, 4>> made;
    auto at = [&](int row, int column) -> const std::array<uint32_t, 4>& { return made[static_cast<size_t>(row * columns + column)]; };
    for (int row = 0; row < rows; ++row) {
        const int inRow = std::min(columns, views - row * columns);
        for (int column = 0; column < inRow; ++column) {
            const uint32_t l = variable(), w = variable(), t = variable(), h = variable();
            made.push_back({ l, w, t, h });
            auto wish = [&](std::vector<std::pair<uint32_t, double>> terms) {
                r.push_back({ terms, -2, Relation::GreaterOrEqual, 1000 });
                r.push_back({ terms, -8, Relation::Equal, 500 });
            };
            if (column == 0)
                wish({ { l, 1.0 } });
            else
                wish({ { l, 1.0 }, { at(row, column - 1)[0], -1.0 }, { at(row, column - 1)[1], -1.0 } });
            if (row == 0) {
                wish({ { t, 1.0 } });
            } else {
                wish({ { t, 1.0 }, { at(row - 1, column)[2], -1.0 }, { at(row - 1, column)[3], -1.0 } });
                r.push_back({ { { l, 1.0 }, { at(row - 1, column)[0], -1.0 } }, 0, Relation::Equal, 1000 });
            }
            r.push_back({ { { w, 1.0 } }, -10, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { w, 1.0 } }, -80, Relation::Equal, 250 });
            r.push_back({ { { h, 1.0 } }, -20, Relation::GreaterOrEqual, 1000 });
            r.push_back({ { { h, 1.0 } }, -44, Relation::Equal, 250 });
        }
        const auto& last = at(row, inRow - 1);
        r.push_back({ { { last[0], 1.0 }, { last[1], 1.0 }, { containerWidth, -1.0 } }, 8, Relation::LessOrEqual, 1000 });
    }
    system.variables = next;
    reorder(system, order, seed);
    return system;
}

inline System listMixed(int rows, Order order = Order::AsMade, uint32_t seed = defaultSeed)
{
    System system;
    system.name = "list-mixed-" + std::to_string(rows) + (order == Order::AsMade ? "" : std::string("-") + orderName(order));
    // The container's x, y, width and height, then each row's.
    const uint32_t containerWidth = 2;
    auto x = [](int row) { return static_cast<uint32_t>(4 + 4 * row); };
    auto y = [&](int row) { return x(row) + 1; };
    auto w = [&](int row) { return x(row) + 2; };
    auto h = [&](int row) { return x(row) + 3; };
    system.variables = static_cast<uint32_t>(4 + 4 * rows);
    auto& r = system.relations;
    r.push_back({ { { 0, 1.0 } }, 0, Relation::Equal, 1000 });
    r.push_back({ { { 1, 1.0 } }, 0, Relation::Equal, 1000 });
    r.push_back({ { { containerWidth, 1.0 } }, -768, Relation::Equal, 1000 });
    r.push_back({ { { 3, 1.0 } }, -1024, Relation::Equal, 1000 });
    for (int row = rows - 1; row >= 0; --row) {
        if (row > 0)
            r.push_back({ { { y(row), 1.0 }, { y(row - 1), -1.0 }, { h(row - 1), -1.0 } }, -2, Relation::Equal, 1000 });
        else
            r.push_back({ { { y(row), 1.0 } }, 0, Relation::Equal, 1000 });
        r.push_back({ { { containerWidth, -1.0 }, { x(row), 1.0 }, { w(row), 1.0 } }, 8, Relation::Equal, 1000 });
        r.push_back({ { { x(row), 1.0 } }, -8, Relation::Equal, 1000 });
    }
    for (int row = 0; row < rows; ++row) {
        r.push_back({ { { w(row), 1.0 } }, -900, Relation::Equal, 250 });
        r.push_back({ { { h(row), 1.0 } }, -12, Relation::GreaterOrEqual, 1000 });
        r.push_back({ { { h(row), 1.0 } }, -(20.0 + row % 7), Relation::Equal, 750 });
    }
    for (int row = rows - 1; row >= 0; --row) {
        r.push_back({ { { y(row), 1.0 } }, 0, Relation::Equal, 0 });
        r.push_back({ { { h(row), 1.0 } }, 0, Relation::Equal, 0 });
    }
    reorder(system, order, seed);
    return system;
}

// The widths an edit moves the container through, 1,000 of them: wide, narrow (where the
// rows' views are pressed to their least width and the container yields), and between.
inline std::vector<double> editMoves()
{
    std::vector<double> widths;
    const double cycle[] = { 1024, 150, 768, 320, 2048, 100 };
    for (int i = 0; i < 1000; ++i)
        widths.push_back(cycle[i % 6]);
    return widths;
}

} // namespace solverbench
