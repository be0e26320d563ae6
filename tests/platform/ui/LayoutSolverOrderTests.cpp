// The solver's ways of taking relations in whatever order they come: a required relation that
// does not hold yet goes through the dual simplex (and is refused with its pivots taken back),
// faint preferences, and wishes that would press others aside, wait until the solution is
// read, and a required equality that ties a variable nothing names yet to another is kept as an
// alias.

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverMiss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace {

using Relation = LayoutSolver::Relation;
using Expr = LayoutSolver::Expression;

// A list whose rows wish for heights over least heights, at priorities that decide the order
// in which they give way: a required limit on its bottom that it cannot meet is refused after
// the dual simplex has already pressed rows to their least height (the pivots are taken back);
// one it can meet presses them as a fresh solver does.
TEST(LayoutSolverTest, ALimitRefusedAfterPressingRowsLeavesThemAndALaterOneHolds)
{
    constexpr size_t rows = 20;
    struct Built {
        LayoutSolver solver;
        std::vector<LayoutSolver::Variable> tops, heights;
    };
    auto build = [&](Built& b, std::optional<double> limit) {
        for (size_t row = 0; row <= rows; ++row)
            b.tops.push_back(b.solver.newVariable());
        for (size_t row = 0; row < rows; ++row)
            b.heights.push_back(b.solver.newVariable());
        ASSERT_TRUE(b.solver.addConstraint(Expr { { { b.tops[0], 1 } } }, Relation::Equal));
        for (size_t row = 0; row < rows; ++row) {
            ASSERT_TRUE(b.solver.addConstraint(
                Expr { { { b.tops[row + 1], 1 }, { b.tops[row], -1 }, { b.heights[row], -1 } } },
                Relation::Equal));
            ASSERT_TRUE(
                b.solver.addConstraint(Expr { { { b.heights[row], 1 } }, -5 }, Relation::GreaterOrEqual));
            ASSERT_TRUE(b.solver.addConstraint(
                Expr { { { b.heights[row], 1 } }, -10 }, Relation::Equal, 500 + static_cast<float>(row)));
        }
        if (limit)
            ASSERT_TRUE(
                b.solver.addConstraint(Expr { { { b.tops[rows], 1 } }, -*limit }, Relation::LessOrEqual));
        b.solver.updateValues();
    };
    Built list;
    build(list, std::nullopt);
    ASSERT_NEAR(list.solver.value(list.tops[rows]), 200, 1e-9);
    std::vector<double> before;
    for (auto v : list.heights)
        before.push_back(list.solver.value(v));

    EXPECT_FALSE(list.solver.addConstraint(Expr { { { list.tops[rows], 1 } }, -99 }, Relation::LessOrEqual))
        << "least 100";
    EXPECT_FALSE(list.solver.addConstraint(
        Expr { { { list.tops[rows], 1 }, { list.heights[0], 1 } }, -104 }, Relation::LessOrEqual));
    list.solver.updateValues();
    for (size_t row = 0; row < rows; ++row)
        EXPECT_NEAR(list.solver.value(list.heights[row]), before[row], 1e-9) << "row " << row;

    ASSERT_TRUE(list.solver.addConstraint(Expr { { { list.tops[rows], 1 } }, -137 }, Relation::LessOrEqual));
    list.solver.updateValues();
    Built fresh;
    build(fresh, 137.0);
    for (size_t row = 0; row < rows; ++row)
        EXPECT_NEAR(list.solver.value(list.heights[row]), fresh.solver.value(fresh.heights[row]), 1e-9)
            << "row " << row;
    EXPECT_NEAR(list.solver.value(list.heights[0]), 5, 1e-9) << "the weakest wish gives way first";
    EXPECT_NEAR(list.solver.value(list.heights[rows - 1]), 10, 1e-9);
}

// A long list placed in its own order: each row's least height makes the next row's height, whose
// row would take in every top above it, wait for the relations after it, and the height's own
// least height reads it without writing it. Whatever comes while a height waits (the values read,
// a relation naming it beside another variable, a moved constant, a removal, an edit, a stay, a
// required height of its own), the list ends where a fresh solver given the final relations ends.
TEST(LayoutSolverTest, ALongListsHeightsThatWaitForTheirOwnRelationEndWhereAFreshSolveDoes)
{
    constexpr size_t rows = 48;
    constexpr size_t interrupted = 40; // where the tops above are long enough to make a height wait
    struct Given {
        Expr expression;
        Relation relation;
        float priority;
        bool removed = false;
    };
    struct List {
        LayoutSolver solver;
        std::vector<LayoutSolver::Variable> tops, heights;
        std::vector<Given> given;
        std::vector<LayoutSolver::ConstraintId> ids;
        size_t add(Expr expression, Relation relation, float priority = LayoutSolver::requiredPriority)
        {
            auto id = solver.addConstraint(expression, relation, priority);
            EXPECT_TRUE(id);
            given.push_back({ std::move(expression), relation, priority });
            ids.push_back(id.value_or(0));
            return given.size() - 1;
        }
    };
    auto variables = [](List& list) {
        for (size_t row = 0; row < rows; ++row) {
            list.tops.push_back(list.solver.newVariable());
            list.heights.push_back(list.solver.newVariable());
        }
    };
    auto link = [&](const List& list, size_t row) {
        return row == 0 ? Expr { { { list.tops[0], 1 } } }
                        : Expr { { { list.tops[row], 1 }, { list.tops[row - 1], -1 }, { list.heights[row - 1], -1 } },
                              -2 };
    };
    struct Case {
        const char* name;
        std::function<void(List&)> interrupt;
    };
    const std::vector<Case> cases {
        { "nothing", [](List&) {} },
        { "the values read", [](List& list) { list.solver.updateValues(); } },
        { "a relation naming the waiting height beside another",
            [](List& list) {
                list.add(Expr { { { list.heights[interrupted + 1], 1 }, { list.heights[0], -1 } }, 100 },
                    Relation::GreaterOrEqual);
            } },
        { "its link's constant moved",
            [](List& list) {
                const size_t at = rows - 1 - (interrupted + 2); // the links come from the last row up
                ASSERT_TRUE(list.solver.changeConstant(list.ids[at], -5));
                list.given[at].expression.constant = -5;
            } },
        { "the least height that made it wait removed",
            [](List& list) {
                list.solver.removeConstraint(list.ids.back());
                list.given.back().removed = true;
            } },
        { "an edit of it moved and taken away",
            [](List& list) {
                const auto height = list.heights[interrupted + 1];
                list.solver.addEditVariable(height, 900);
                list.solver.suggestValue(height, 33);
                list.solver.updateValues();
                EXPECT_NEAR(list.solver.value(height), 33, 1e-9);
                list.solver.removeEditVariable(height);
            } },
        { "a stay on it",
            [](List& list) { list.add(Expr { { { list.heights[interrupted + 1], 1 } }, -3 }, Relation::Equal, 0); } },
        { "a required height of its own",
            [](List& list) { list.add(Expr { { { list.heights[interrupted + 1], 1 } }, -25 }, Relation::Equal); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List list;
        variables(list);
        for (size_t row = rows; row-- > 0;)
            list.add(link(list, row), Relation::Equal);
        for (size_t row = 0; row < rows; ++row) {
            list.add(Expr { { { list.heights[row], 1 } }, -12 }, Relation::GreaterOrEqual);
            if (row == interrupted)
                c.interrupt(list);
            list.add(Expr { { { list.heights[row], 1 } }, -(20.0 + static_cast<double>(row % 7)) }, Relation::Equal,
                750);
        }
        for (size_t row = rows; row-- > 0;) {
            list.add(Expr { { { list.tops[row], 1 } } }, Relation::Equal, 0);
            list.add(Expr { { { list.heights[row], 1 } } }, Relation::Equal, 0);
        }
        list.solver.updateValues();

        List fresh;
        variables(fresh);
        for (const auto& given : list.given) {
            if (given.removed)
                continue;
            Expr expression = given.expression;
            // The same variables, made in the same order.
            ASSERT_TRUE(fresh.solver.addConstraint(expression, given.relation, given.priority));
        }
        fresh.solver.updateValues();
        for (size_t row = 0; row < rows; ++row) {
            EXPECT_NEAR(list.solver.value(list.heights[row]), fresh.solver.value(fresh.heights[row]), 1e-9)
                << "row " << row;
            EXPECT_NEAR(list.solver.value(list.tops[row]), fresh.solver.value(fresh.tops[row]), 1e-9) << "row " << row;
        }
        for (const auto& given : list.given) {
            if (!given.removed && given.priority >= LayoutSolver::requiredPriority)
                EXPECT_LT(missOf(list.solver, given.expression, given.relation), 1e-9);
        }
    }
}

// Faint preferences (a layout's stays) wait until the solution is read: moved, removed and
// added again while they wait, and given before or after the relations that place what they
// name, they end where a fresh solver given the final relations in one go ends.
TEST(LayoutSolverTest, FaintPreferencesThatWaitEndWhereAFreshSolveDoes)
{
    constexpr size_t rows = 12;
    struct Row {
        LayoutSolver::Variable top, height;
    };
    auto variables = [&](LayoutSolver& solver) {
        std::vector<Row> made;
        for (size_t row = 0; row < rows; ++row)
            made.push_back({ solver.newVariable(), solver.newVariable() });
        return made;
    };
    auto place = [&](LayoutSolver& solver, const std::vector<Row>& list) {
        for (size_t row = 0; row < rows; ++row) {
            Expr link = row == 0
                ? Expr { { { list[0].top, 1 } }, -4 }
                : Expr { { { list[row].top, 1 }, { list[row - 1].top, -1 }, { list[row - 1].height, -1 } },
                      -2 };
            ASSERT_TRUE(solver.addConstraint(link, Relation::Equal));
            ASSERT_TRUE(
                solver.addConstraint(Expr { { { list[row].height, 1 } }, -12 }, Relation::GreaterOrEqual));
            if (row % 3 != 0)
                ASSERT_TRUE(solver.addConstraint(
                    Expr { { { list[row].height, 1 } }, -(20.0 + static_cast<double>(row)) }, Relation::Equal,
                    750));
        }
    };
    // The stay on a row's height: at 0 (where a new view's frame is), or where it was moved to.
    auto stayAt = [](size_t row) { return row % 4 == 1 ? 30.0 : 0.0; };

    LayoutSolver solver;
    auto list = variables(solver);
    std::vector<LayoutSolver::ConstraintId> stays;
    for (size_t row = 0; row < rows; ++row) {
        auto stay = solver.addConstraint(Expr { { { list[row].height, 1 } } }, Relation::Equal, 0);
        ASSERT_TRUE(stay);
        EXPECT_TRUE(solver.hasConstraint(*stay));
        stays.push_back(*stay);
    }
    EXPECT_EQ(solver.constraintCount(), rows);
    for (size_t row = 0; row < rows; ++row) {
        if (stayAt(row) != 0)
            EXPECT_TRUE(solver.changeConstant(stays[row], -stayAt(row)));
    }
    solver.removeConstraint(stays[6]);
    EXPECT_FALSE(solver.hasConstraint(stays[6]));
    place(solver, list);
    auto again = solver.addConstraint(Expr { { { list[6].height, 1 } } }, Relation::Equal, 0);
    ASSERT_TRUE(again);
    solver.updateValues();

    LayoutSolver fresh;
    auto freshList = variables(fresh);
    place(fresh, freshList);
    for (size_t row = 0; row < rows; ++row)
        ASSERT_TRUE(
            fresh.addConstraint(Expr { { { freshList[row].height, 1 } }, -stayAt(row) }, Relation::Equal, 0));
    fresh.updateValues();
    for (size_t row = 0; row < rows; ++row) {
        EXPECT_NEAR(solver.value(list[row].height), fresh.value(freshList[row].height), 1e-9)
            << "row " << row;
        EXPECT_NEAR(solver.value(list[row].top), fresh.value(freshList[row].top), 1e-9) << "row " << row;
    }
    EXPECT_NEAR(solver.value(list[9].height), 30, 1e-9)
        << "a row without a wish of its own stays where it was moved";
    EXPECT_NEAR(solver.value(list[1].height), 21, 1e-9) << "one with a wish takes it";
    EXPECT_NEAR(solver.value(list[3].height), 12, 1e-9) << "one at its least height";

    // Moved once in the tableau, a stay shifts its marker as any relation does.
    EXPECT_TRUE(solver.changeConstant(*again, -40));
    solver.updateValues();
    EXPECT_NEAR(solver.value(list[6].height), 40, 1e-9);
    EXPECT_TRUE(solver.changeConstant(stays[0], -16));
    solver.updateValues();
    EXPECT_NEAR(solver.value(list[0].height), 16, 1e-9);
}

// A wish that would press an earlier one aside (two widths sharing a row too narrow for both)
// waits for the solution to be read, and joins then; while it waits it is answered like any
// relation: its constant can change, it can be removed, and a required relation that comes
// after it is still refused at once when the required ones cannot all hold.
TEST(LayoutSolverTest, AWishThatWouldPressAnotherAsideWaitsAndCanChangeOrGoWhileItWaits)
{
    enum class Then { Join, Change, Remove, RefuseRequired };
    struct Case {
        const char* name;
        Then then;
        double first, second; // the two widths read
    };
    const Case cases[] = {
        { "joins", Then::Join, 20, 80 },
        { "changed while it waits", Then::Change, 70, 30 },
        { "removed while it waits", Then::Remove, 80, 0 },
        { "a required relation after it refused", Then::RefuseRequired, 20, 80 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSolver solver;
        const auto first = solver.newVariable(), second = solver.newVariable();
        ASSERT_TRUE(solver.addConstraint(Expr { { { first, 1 } } }, Relation::GreaterOrEqual));
        ASSERT_TRUE(solver.addConstraint(Expr { { { second, 1 } } }, Relation::GreaterOrEqual));
        ASSERT_TRUE(solver.addConstraint(Expr { { { first, 1 }, { second, 1 } }, -100 }, Relation::LessOrEqual));
        // The second width rests at zero unless something wishes otherwise.
        ASSERT_TRUE(solver.addConstraint(Expr { { { second, 1 } } }, Relation::Equal, 1));
        ASSERT_TRUE(solver.addConstraint(Expr { { { first, 1 } }, -80 }, Relation::Equal, 250));
        solver.updateValues();
        const size_t rows = solver.rowCount();
        const size_t constraints = solver.constraintCount();
        auto wish = solver.addConstraint(Expr { { { second, 1 } }, -80 }, Relation::Equal, 500);
        ASSERT_TRUE(wish);
        EXPECT_TRUE(solver.hasConstraint(*wish));
        EXPECT_EQ(solver.constraintCount(), constraints + 1);
        EXPECT_EQ(solver.rowCount(), rows) << "the stronger wish waits";
        if (c.then == Then::Change) {
            EXPECT_TRUE(solver.changeConstant(*wish, -30));
        } else if (c.then == Then::Remove) {
            solver.removeConstraint(*wish);
            EXPECT_FALSE(solver.hasConstraint(*wish));
            EXPECT_EQ(solver.constraintCount(), constraints);
        } else if (c.then == Then::RefuseRequired) {
            EXPECT_FALSE(solver.addConstraint(Expr { { { first, 1 } }, -120 }, Relation::GreaterOrEqual));
            EXPECT_TRUE(solver.addConstraint(Expr { { { first, 1 } }, -10 }, Relation::GreaterOrEqual));
        }
        solver.updateValues();
        EXPECT_NEAR(solver.value(first), c.first, 1e-9);
        EXPECT_NEAR(solver.value(second), c.second, 1e-9);
    }
}

// A grid whose gaps and sizes are wishes over required least values, its columns aligned (each
// view's left the one above's), `views` of them `side` to a row inside a container whose width is
// wished for just below required. Variable 0 is the container's width; then each view's left,
// width, top and height.
struct AlignedGrid {
    struct Relationship {
        Expr expression;
        Relation relation;
        float priority;
    };
    int side = 0;
    int views = 0;
    std::vector<Relationship> relations;

    AlignedGrid(int side, int views, double containerWidth)
        : side(side)
        , views(views)
    {
        auto add = [&](Expr e, Relation r, float p = LayoutSolver::requiredPriority) { relations.push_back({ e, r, p }); };
        add(Expr { { { 0, 1 } }, -containerWidth }, Relation::Equal, 999);
        for (int row = 0; row * side < views; ++row) {
            const int inRow = std::min(side, views - row * side);
            for (int column = 0; column < inRow; ++column) {
                const auto l = at(row, column, 0), w = at(row, column, 1), t = at(row, column, 2), h = at(row, column, 3);
                Expr gap = column == 0 ? Expr { { { l, 1 } } } : Expr { { { l, 1 }, { at(row, column - 1, 0), -1 }, { at(row, column - 1, 1), -1 } } };
                Expr drop = row == 0 ? Expr { { { t, 1 } } } : Expr { { { t, 1 }, { at(row - 1, column, 2), -1 }, { at(row - 1, column, 3), -1 } } };
                for (Expr* e : { &gap, &drop }) {
                    e->constant = -2;
                    add(*e, Relation::GreaterOrEqual);
                    e->constant = -8;
                    add(*e, Relation::Equal, 750);
                }
                if (row > 0)
                    add(Expr { { { l, 1 }, { at(row - 1, column, 0), -1 } } }, Relation::Equal);
                add(Expr { { { w, 1 } }, -10 }, Relation::GreaterOrEqual);
                add(Expr { { { w, 1 } }, -80 }, Relation::Equal, 250);
                add(Expr { { { h, 1 } }, -20 }, Relation::GreaterOrEqual);
                add(Expr { { { h, 1 } }, -44 }, Relation::Equal, 250);
            }
            add(Expr { { { at(row, inRow - 1, 0), 1 }, { at(row, inRow - 1, 1), 1 }, { 0, -1 } }, 8 }, Relation::LessOrEqual);
        }
    }
    LayoutSolver::Variable at(int row, int column, int which) const
    {
        return static_cast<LayoutSolver::Variable>(1 + 4 * (row * side + column) + which);
    }
    // In order, reversed and four shuffles.
    std::vector<std::pair<std::string, std::vector<size_t>>> orders() const
    {
        return relationOrders(relations.size(), 4);
    }
    void solve(LayoutSolver& solver, const std::vector<size_t>& order) const
    {
        for (int i = 0; i < 1 + 4 * views; ++i)
            solver.newVariable();
        for (size_t index : order)
            ASSERT_TRUE(solver.addConstraint(relations[index].expression, relations[index].relation, relations[index].priority));
        solver.updateValues();
    }
};

// In a container wide enough for every wish: one optimum, reached from the relations in any
// order. Added shuffled, each new row's stand-in is met by many rows at once through many markers,
// the way that counts the meetings in place.
TEST(LayoutSolverTest, AGridOfWishedGapsAndSizesEndsAlikeInAnyOrder)
{
    constexpr int side = 6;
    const AlignedGrid grid(side, side * side, 1024);
    for (const auto& [name, order] : grid.orders()) {
        SCOPED_TRACE(name);
        LayoutSolver solver;
        grid.solve(solver, order);
        EXPECT_NEAR(solver.value(0), 1024, 1e-6);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                ASSERT_NEAR(solver.value(grid.at(row, column, 0)), 8 + 88 * column, 1e-6) << row << ", " << column;
                ASSERT_NEAR(solver.value(grid.at(row, column, 1)), 80, 1e-6) << row << ", " << column;
                ASSERT_NEAR(solver.value(grid.at(row, column, 2)), 8 + 52 * row, 1e-6) << row << ", " << column;
                ASSERT_NEAR(solver.value(grid.at(row, column, 3)), 44, 1e-6) << row << ", " << column;
            }
        }
    }
}

// The same grid in a container narrower than its full rows wish (8 + 10 × 80 + 9 × 8 + 8 = 888),
// its last row of six views short of it. 40 narrower, the optimum narrows the four columns only
// the nine full rows have, 40 in all, at 9 × 10 a unit (a shared column would cost 10 × 10), and
// many points share it. 288 narrower, those four columns go down to their least widths (280) and
// the rest comes from the full rows' views of the column the short row ends in, at 9 × 10 a unit
// too (nothing in that row is right of it). Added reversed, the container's width comes
// last and presses every full row at once: its dual walk takes the rows in the order its
// constant's move meets them, each pressed view's wish missing the other way at once, and the
// primal walk after it narrows the columns where the optimum has them. Every order ends at the
// optimum's cost with every required relation holding.
TEST(LayoutSolverTest, AGridPressedByItsContainerEndsAtTheSameCostInAnyOrder)
{
    struct Case {
        double containerWidth;
        double narrowedUnits; // the views' widths given up, each weighed once
    };
    for (const Case c : { Case { 848, 40 * 9 }, Case { 600, 288 * 9 } }) {
        const AlignedGrid grid(10, 96, c.containerWidth);
        for (const auto& [name, order] : grid.orders()) {
            SCOPED_TRACE(name + " in " + std::to_string(c.containerWidth));
            LayoutSolver solver;
            grid.solve(solver, order);
            double cost = 0;
            for (const auto& relation : grid.relations) {
                const double miss = missOf(solver, relation.expression, relation.relation);
                if (relation.priority >= LayoutSolver::requiredPriority)
                    ASSERT_LT(miss, 1e-6);
                else
                    cost += miss * LayoutSolver::weightForPriority(relation.priority);
            }
            EXPECT_NEAR(solver.value(0), c.containerWidth, 1e-6);
            EXPECT_NEAR(cost, c.narrowedUnits * LayoutSolver::weightForPriority(250), 1e-6);
        }
    }
}

// x == a + 5 and z == x + 20 arrive while nothing names x or z: both are kept as aliases (no row),
// and a wish on x (x == 50, which the equality overrules) and a least value on z are written
// through them. Arriving after the wish and the least value (x and z named already), they are
// kept as aliases too, x and z taken out of the tableau: the same rows either way. Whatever undoes
// an alias (its removal, its moved constant, an edit of the variable, the release of what it
// stands for) makes the equality a row again and the relations written through it name the
// variable itself: the values are what those relations give.
TEST(LayoutSolverTest, AnEqualityKeptAsAnAliasCanBeUndoneEveryWay)
{
    struct Case {
        std::string name;
        std::function<void(LayoutSolver&, LayoutSolver::ConstraintId pin, LayoutSolver::ConstraintId alias)> change;
        double x, z;
    };
    const LayoutSolver::Variable a = 0, x = 1, z = 2;
    const std::vector<Case> cases = {
        { "nothing", [](LayoutSolver&, auto, auto) {}, 15, 35 },
        { "the alias removed", [](LayoutSolver& s, auto, auto alias) { s.removeConstraint(alias); }, 50, 70 },
        { "its constant moved", [](LayoutSolver& s, auto, auto alias) { EXPECT_TRUE(s.changeConstant(alias, -7)); }, 17,
            37 },
        { "the variable edited, then the alias removed",
            [](LayoutSolver& s, auto, auto alias) {
                s.addEditVariable(x, LayoutSolver::requiredPriority);
                s.suggestValue(x, 40);
                s.updateValues();
                EXPECT_EQ(s.value(x), 15); // the equality decides it
                s.removeConstraint(alias);
            },
            40, 60 },
        { "what it stands for let go, and its id made again",
            [](LayoutSolver& s, auto pin, auto) {
                s.removeConstraint(pin);
                s.releaseVariable(a);
                // An id made again stands for nothing.
                for (int i = 0; i < 4; ++i) {
                    auto made = s.newVariable();
                    s.addConstraint(Expr { { { made, 1 } }, -3 }, Relation::Equal);
                }
            },
            50, 70 },
    };
    std::optional<size_t> rows;
    for (bool namedFirst : { false, true }) {
        for (const auto& c : cases) {
            LayoutSolver solver;
            for (int i = 0; i < 3; ++i)
                solver.newVariable();
            auto pin = solver.addConstraint(Expr { { { a, 1 } }, -10 }, Relation::Equal);
            auto others = [&] {
                ASSERT_TRUE(solver.addConstraint(Expr { { { x, 1 } }, -50 }, Relation::Equal, 500));
                ASSERT_TRUE(solver.addConstraint(Expr { { { z, 1 } }, -30 }, Relation::GreaterOrEqual));
            };
            if (namedFirst)
                others();
            auto alias = solver.addConstraint(Expr { { { x, 1 }, { a, -1 } }, -5 }, Relation::Equal);
            ASSERT_TRUE(solver.addConstraint(Expr { { { z, 1 }, { x, -1 } }, -20 }, Relation::Equal));
            ASSERT_TRUE(pin && alias);
            if (!namedFirst)
                others();
            // A required relation the alias contradicts is refused as a row would be.
            EXPECT_FALSE(solver.addConstraint(Expr { { { x, 1 }, { a, -1 } }, -6 }, Relation::Equal));
            EXPECT_EQ(solver.constraintCount(), 5u);
            solver.updateValues();
            if (!rows)
                rows = solver.rowCount();
            EXPECT_EQ(solver.rowCount(), *rows) << c.name << (namedFirst ? ", named first" : "");
            c.change(solver, *pin, *alias);
            solver.updateValues();
            EXPECT_NEAR(solver.value(x), c.x, 1e-9) << c.name << (namedFirst ? ", named first" : "");
            EXPECT_NEAR(solver.value(z), c.z, 1e-9) << c.name << (namedFirst ? ", named first" : "");
        }
    }
}

// x == y + 5 arrives while nothing names x (an alias), then x == z + 2 once y and z are named, z
// held by an edit: y leaves the tableau and stands for z, x following it. Whatever undoes either
// equality, or edits x, y or z, leaves what those relations give: y's wish (500) over z's edit
// (250).
TEST(LayoutSolverTest, AnEqualityNamingAnAliasTakesOutWhatTheAliasStandsFor)
{
    struct Case {
        std::string name;
        std::function<void(LayoutSolver&, LayoutSolver::ConstraintId first, LayoutSolver::ConstraintId second)> change;
        double y, z, x;
    };
    const LayoutSolver::Variable y = 0, z = 1, x = 2;
    auto edit = [](LayoutSolver::Variable v, double value) {
        return [v, value](LayoutSolver& s, auto, auto) {
            s.removeEditVariable(v);
            s.addEditVariable(v, LayoutSolver::requiredPriority);
            s.suggestValue(v, value);
        };
    };
    const std::vector<Case> cases = {
        { "nothing", [](LayoutSolver&, auto, auto) {}, 40, 43, 45 },
        { "the second removed", [](LayoutSolver& s, auto, auto second) { s.removeConstraint(second); }, 40, 30, 45 },
        { "its constant moved", [](LayoutSolver& s, auto, auto second) { EXPECT_TRUE(s.changeConstant(second, -7)); },
            40, 38, 45 },
        { "the first removed", [](LayoutSolver& s, auto first, auto) { s.removeConstraint(first); }, 40, 30, 32 },
        { "the first's constant moved",
            [](LayoutSolver& s, auto first, auto) { EXPECT_TRUE(s.changeConstant(first, -9)); }, 40, 47, 49 },
        { "x edited", edit(x, 60), 55, 58, 60 },
        { "y edited", edit(y, 20), 20, 23, 25 },
        { "z edited", edit(z, 10), 7, 10, 12 },
        { "y let go", [](LayoutSolver& s, auto first, auto) {
             s.removeConstraint(first);
             s.releaseVariable(y);
         },
            0, 30, 32 },
    };
    for (const auto& c : cases) {
        LayoutSolver solver;
        for (int i = 0; i < 3; ++i)
            solver.newVariable();
        auto wish = solver.addConstraint(Expr { { { y, 1 } }, -40 }, Relation::Equal, 500);
        solver.addEditVariable(z, 250);
        solver.suggestValue(z, 30);
        auto first = solver.addConstraint(Expr { { { x, 1 }, { y, -1 } }, -5 }, Relation::Equal);
        auto second = solver.addConstraint(Expr { { { x, 1 }, { z, -1 } }, -2 }, Relation::Equal);
        ASSERT_TRUE(wish && first && second);
        solver.updateValues();
        if (c.name == "y let go")
            solver.removeConstraint(*wish);
        c.change(solver, *first, *second);
        solver.updateValues();
        EXPECT_NEAR(solver.value(z), c.z, 1e-9) << c.name;
        EXPECT_NEAR(solver.value(x), c.x, 1e-9) << c.name;
        if (c.name != "y let go")
            EXPECT_NEAR(solver.value(y), c.y, 1e-9) << c.name;
    }
}

} // namespace
} // namespace ui
