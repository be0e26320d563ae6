#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverMiss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ui {
namespace {

using Relation = LayoutSolver::Relation;
using Expr = LayoutSolver::Expression;

struct SolverCase {
    std::string name;
    // Adds the case's relations over variables x, y, z; answers false if the solver refused
    // one it should have taken.
    std::function<bool(LayoutSolver&, LayoutSolver::Variable x, LayoutSolver::Variable y, LayoutSolver::Variable z)> build;
    double x, y, z;
};

TEST(LayoutSolverTest, CasesSolveToTheirValues)
{
    const std::vector<SolverCase> cases = {
        { "a chain of equalities: x = 10, y = x + 20, z = y * 2",
            [](LayoutSolver& s, auto x, auto y, auto z) {
                return s.addConstraint(expr({ { x, 1 } }, -10), Relation::Equal)
                    && s.addConstraint(expr({ { y, 1 }, { x, -1 } }, -20), Relation::Equal)
                    && s.addConstraint(expr({ { z, 1 }, { y, -2 } }), Relation::Equal);
            },
            10, 30, 60 },
        { "an inequality that binds: x ≥ 50 against a weak wish for 0",
            [](LayoutSolver& s, auto x, auto, auto) {
                return s.addConstraint(expr({ { x, 1 } }, -50), Relation::GreaterOrEqual)
                    && s.addConstraint(expr({ { x, 1 } }), Relation::Equal, 250);
            },
            50, 0, 0 },
        { "an inequality that does not bind: x ≤ 500 with x wished at 120",
            [](LayoutSolver& s, auto x, auto, auto) {
                return s.addConstraint(expr({ { x, 1 } }, -500), Relation::LessOrEqual)
                    && s.addConstraint(expr({ { x, 1 } }, -120), Relation::Equal, 250);
            },
            120, 0, 0 },
        { "required beats optional: x = 10 required, x = 90 at 999",
            [](LayoutSolver& s, auto x, auto, auto) {
                return s.addConstraint(expr({ { x, 1 } }, -90), Relation::Equal, 999)
                    && s.addConstraint(expr({ { x, 1 } }, -10), Relation::Equal);
            },
            10, 0, 0 },
        { "two optional ones by weight: x = 40 at 750 beats x = 70 at 250",
            [](LayoutSolver& s, auto x, auto, auto) {
                return s.addConstraint(expr({ { x, 1 } }, -70), Relation::Equal, 250)
                    && s.addConstraint(expr({ { x, 1 } }, -40), Relation::Equal, 750);
            },
            40, 0, 0 },
        { "hugging against compression: two labels of 80 in 120, the one that resists more keeps its width",
            [](LayoutSolver& s, auto x, auto y, auto) {
                // x and y are the widths; x + y = 120.
                return s.addConstraint(expr({ { x, 1 }, { y, 1 } }, -120), Relation::Equal)
                    && s.addConstraint(expr({ { x, 1 } }, -80), Relation::GreaterOrEqual, 750)
                    && s.addConstraint(expr({ { x, 1 } }, -80), Relation::LessOrEqual, 250)
                    && s.addConstraint(expr({ { y, 1 } }, -80), Relation::GreaterOrEqual, 749)
                    && s.addConstraint(expr({ { y, 1 } }, -80), Relation::LessOrEqual, 250);
            },
            80, 40, 0 },
        { "hugging decides the slack: two labels of 30 in 200, the one that hugs less stretches",
            [](LayoutSolver& s, auto x, auto y, auto) {
                return s.addConstraint(expr({ { x, 1 }, { y, 1 } }, -200), Relation::Equal)
                    && s.addConstraint(expr({ { x, 1 } }, -30), Relation::GreaterOrEqual, 750)
                    && s.addConstraint(expr({ { x, 1 } }, -30), Relation::LessOrEqual, 251)
                    && s.addConstraint(expr({ { y, 1 } }, -30), Relation::GreaterOrEqual, 750)
                    && s.addConstraint(expr({ { y, 1 } }, -30), Relation::LessOrEqual, 250);
            },
            30, 170, 0 },
        { "a multiplier: width = 0.25 × 400 + 8",
            [](LayoutSolver& s, auto x, auto y, auto) {
                return s.addConstraint(expr({ { y, 1 } }, -400), Relation::Equal)
                    && s.addConstraint(expr({ { x, 1 }, { y, -0.25 } }, -8), Relation::Equal);
            },
            108, 400, 0 },
        { "centred between bounds: x = (y + z) / 2, y = 10, z = 50",
            [](LayoutSolver& s, auto x, auto y, auto z) {
                return s.addConstraint(expr({ { y, 1 } }, -10), Relation::Equal)
                    && s.addConstraint(expr({ { z, 1 } }, -50), Relation::Equal)
                    && s.addConstraint(expr({ { x, 2 }, { y, -1 }, { z, -1 } }), Relation::Equal);
            },
            30, 10, 50 },
    };
    for (const auto& c : cases) {
        LayoutSolver solver;
        auto x = solver.newVariable();
        auto y = solver.newVariable();
        auto z = solver.newVariable();
        ASSERT_TRUE(c.build(solver, x, y, z)) << c.name;
        solver.updateValues();
        EXPECT_NEAR(solver.value(x), c.x, 1e-6) << c.name;
        EXPECT_NEAR(solver.value(y), c.y, 1e-6) << c.name;
        EXPECT_NEAR(solver.value(z), c.z, 1e-6) << c.name;
    }
}

// A size a drag or a turn keeps changing: ten suggestions, each followed at once by what
// depends on it, with a limit that clips the last ones.
TEST(LayoutSolverTest, AnEditVariableMovedTenTimesCarriesItsDependants)
{
    LayoutSolver solver;
    auto width = solver.newVariable();
    auto half = solver.newVariable();
    ASSERT_TRUE(solver.addConstraint(expr({ { half, 2 }, { width, -1 } }), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { half, 1 } }, -400), Relation::LessOrEqual));
    solver.addEditVariable(width, 999);
    for (int step = 1; step <= 10; ++step) {
        double wanted = 100.0 * step;
        solver.suggestValue(width, wanted);
        solver.updateValues();
        double expected = std::min(wanted, 800.0);
        EXPECT_NEAR(solver.value(width), expected, 1e-6) << "step " << step;
        EXPECT_NEAR(solver.value(half), expected / 2, 1e-6) << "step " << step;
    }
}

// A required relation that contradicts the others is refused, and the others still hold:
// the tableau is left as it was.
TEST(LayoutSolverTest, AnUnsatisfiableRequiredRelationIsRefusedAndTheRestHold)
{
    LayoutSolver solver;
    auto x = solver.newVariable();
    auto y = solver.newVariable();
    ASSERT_TRUE(solver.addConstraint(expr({ { x, 1 } }, -10), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { y, 1 }, { x, -1 } }, -5), Relation::Equal));
    EXPECT_FALSE(solver.addConstraint(expr({ { y, 1 } }, -40), Relation::Equal));
    EXPECT_FALSE(solver.addConstraint(expr({ { x, 1 } }, -20), Relation::GreaterOrEqual));
    EXPECT_TRUE(solver.addConstraint(expr({ { x, 1 } }, -20), Relation::GreaterOrEqual, 500)) << "optional: taken, violated";
    solver.updateValues();
    EXPECT_NEAR(solver.value(x), 10, 1e-6);
    EXPECT_NEAR(solver.value(y), 15, 1e-6);
}

// Removing a relation frees what it held; adding it again holds it again.
TEST(LayoutSolverTest, RemovedRelationsLetGoAndComeBack)
{
    LayoutSolver solver;
    auto x = solver.newVariable();
    auto weak = solver.addConstraint(expr({ { x, 1 } }, -5), Relation::Equal, 10);
    auto strong = solver.addConstraint(expr({ { x, 1 } }, -50), Relation::Equal, 900);
    ASSERT_TRUE(weak && strong);
    solver.updateValues();
    EXPECT_NEAR(solver.value(x), 50, 1e-6);
    solver.removeConstraint(*strong);
    solver.updateValues();
    EXPECT_NEAR(solver.value(x), 5, 1e-6);
    auto again = solver.addConstraint(expr({ { x, 1 } }, -70), Relation::GreaterOrEqual);
    ASSERT_TRUE(again);
    solver.updateValues();
    EXPECT_NEAR(solver.value(x), 70, 1e-6);
    EXPECT_EQ(solver.constraintCount(), 2u);
}


// A list's rows as the engine writes them: each row's height required, each row's top tied
// to the bottom of the row above it (the first to 0), and a faint preference for 0 on every
// top and height, as the engine's stays on placed views.
struct ChainSpec {
    std::vector<std::optional<double>> heights; // nullopt: no height relation
    std::vector<bool> links;                    // links[i]: row i hangs under row i − 1 (or at 0)
};

struct Chain {
    LayoutSolver solver;
    std::vector<LayoutSolver::Variable> tops, heights;
    std::vector<std::optional<LayoutSolver::ConstraintId>> heightIds, linkIds;

    std::optional<LayoutSolver::ConstraintId> addLink(size_t row)
    {
        Expr e = row == 0 ? expr({ { tops[0], 1 } }) : expr({ { tops[row], 1 }, { tops[row - 1], -1 }, { heights[row - 1], -1 } }, -2);
        return solver.addConstraint(e, Relation::Equal);
    }
    std::optional<LayoutSolver::ConstraintId> addHeight(size_t row, double value)
    {
        return solver.addConstraint(expr({ { heights[row], 1 } }, -value), Relation::Equal);
    }
};

// linksFirst: every link before any height, the order in which a list's constraints reach
// the engine (the list holds the links, each row its own height).
void build(Chain& chain, const ChainSpec& spec, bool linksFirst = false)
{
    const size_t rows = spec.heights.size();
    for (size_t row = 0; row < rows; ++row) {
        chain.tops.push_back(chain.solver.newVariable());
        chain.heights.push_back(chain.solver.newVariable());
    }
    chain.heightIds.resize(rows);
    chain.linkIds.resize(rows);
    auto addHeight = [&](size_t row) {
        if (spec.heights[row])
            chain.heightIds[row] = chain.addHeight(row, *spec.heights[row]);
    };
    auto addLink = [&](size_t row) {
        if (spec.links[row])
            chain.linkIds[row] = chain.addLink(row);
    };
    for (size_t row = 0; row < rows; ++row) {
        if (!linksFirst)
            addHeight(row);
        addLink(row);
    }
    for (size_t row = 0; linksFirst && row < rows; ++row)
        addHeight(row);
    for (size_t row = 0; row < rows; ++row) {
        for (auto v : { chain.tops[row], chain.heights[row] }) {
            chain.solver.addEditVariable(v, 0);
            chain.solver.suggestValue(v, 0);
        }
    }
    chain.solver.updateValues();
}

struct ChainStep {
    enum class Kind { RemoveLink, RemoveHeight, MoveHeight, AddLink } kind;
    size_t row;
    double value = 0;
};

// Each case changes a laid-out chain step by step; after every step the solution must be
// the one a fresh solver finds for the same relations.
TEST(LayoutSolverTest, ALongChainFollowsRemovalsAndMovedConstantsAsAFreshSolveDoes)
{
    const size_t rows = 80;
    struct ChainCase {
        std::string name;
        std::vector<ChainStep> steps;
        bool linksFirst = false;
    };
    using K = ChainStep::Kind;
    const std::vector<ChainCase> cases = {
        { "solved as built", {} },
        { "one constant moved in the middle", { { K::MoveHeight, 40, 31 } } },
        { "the first and the last constant moved, then moved back",
            { { K::MoveHeight, 0, 5 }, { K::MoveHeight, rows - 1, 90 }, { K::MoveHeight, 0, 20 } } },
        { "one link removed: the rows below fall to where the faint wish holds them",
            { { K::RemoveLink, 50 } } },
        { "one link removed, then a constant above it moved", { { K::RemoveLink, 50 }, { K::MoveHeight, 30, 44 } } },
        { "one height removed, then a constant below it moved", { { K::RemoveHeight, 10 }, { K::MoveHeight, 70, 7 } } },
        { "a link removed and added back, then a constant above it moved",
            { { K::RemoveLink, 40 }, { K::AddLink, 40 }, { K::MoveHeight, 3, 60 } } },
        { "the first link removed", { { K::RemoveLink, 0 }, { K::MoveHeight, 1, 33 } } },
        { "links added before heights, then a constant moved", { { K::MoveHeight, 20, 50 } }, true },
        { "links added before heights, then a height removed and a constant below it moved",
            { { K::RemoveHeight, 30 }, { K::MoveHeight, 60, 9 } }, true },
    };
    for (const auto& c : cases) {
        ChainSpec spec;
        for (size_t row = 0; row < rows; ++row) {
            spec.heights.push_back(20.0 + static_cast<double>(row % 7));
            spec.links.push_back(true);
        }
        Chain incremental;
        build(incremental, spec, c.linksFirst);
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case K::RemoveLink:
                incremental.solver.removeConstraint(*incremental.linkIds[step.row]);
                incremental.linkIds[step.row].reset();
                spec.links[step.row] = false;
                break;
            case K::AddLink:
                incremental.linkIds[step.row] = incremental.addLink(step.row);
                ASSERT_TRUE(incremental.linkIds[step.row]) << c.name;
                spec.links[step.row] = true;
                break;
            case K::RemoveHeight:
                incremental.solver.removeConstraint(*incremental.heightIds[step.row]);
                incremental.heightIds[step.row].reset();
                spec.heights[step.row].reset();
                break;
            case K::MoveHeight:
                ASSERT_TRUE(incremental.solver.changeConstant(*incremental.heightIds[step.row], -step.value)) << c.name;
                spec.heights[step.row] = step.value;
                break;
            }
        }
        incremental.solver.updateValues();
        Chain fresh;
        build(fresh, spec);
        for (size_t row = 0; row < rows; ++row) {
            ASSERT_NEAR(incremental.solver.value(incremental.tops[row]), fresh.solver.value(fresh.tops[row]), 1e-6)
                << c.name << ": top of row " << row;
            ASSERT_NEAR(incremental.solver.value(incremental.heights[row]), fresh.solver.value(fresh.heights[row]), 1e-6)
                << c.name << ": height of row " << row;
        }
    }
}

// A chain refuses what contradicts it anywhere along it, stays as it was, and still follows
// a moved constant; the moved constant that a required relation below cannot follow is
// taken back.
TEST(LayoutSolverTest, AChainRefusesAContradictionAndKeepsFollowingItsConstants)
{
    ChainSpec spec;
    for (size_t row = 0; row < 50; ++row) {
        spec.heights.push_back(10.0);
        spec.links.push_back(true);
    }
    Chain chain;
    build(chain, spec);
    const double last = chain.solver.value(chain.tops.back());
    EXPECT_NEAR(last, 49 * 12.0, 1e-6);
    EXPECT_FALSE(chain.solver.addConstraint(expr({ { chain.tops.back(), 1 } }, -5), Relation::Equal));
    EXPECT_FALSE(chain.solver.addConstraint(expr({ { chain.tops.back(), 1 } }, -1000), Relation::GreaterOrEqual));
    chain.solver.updateValues();
    EXPECT_NEAR(chain.solver.value(chain.tops.back()), last, 1e-6);

    auto limit = chain.solver.addConstraint(expr({ { chain.tops.back(), 1 } }, -600), Relation::LessOrEqual);
    ASSERT_TRUE(limit);
    EXPECT_TRUE(chain.solver.changeConstant(*chain.heightIds[20], -20)) << "588 + 10 still fits under 600";
    EXPECT_FALSE(chain.solver.changeConstant(*chain.heightIds[21], -20)) << "598 + 10 does not";
    chain.solver.updateValues();
    EXPECT_NEAR(chain.solver.value(chain.heights[21]), 10, 1e-6);
    EXPECT_NEAR(chain.solver.value(chain.tops.back()), 598, 1e-6);
}

// A required relation refused after the search for a feasible place pivoted the tableau:
// the system is the same, and so must be its solution.
TEST(LayoutSolverTest, ARefusedRelationLeavesTheSolutionWhereItWas)
{
    LayoutSolver solver;
    auto a = solver.newVariable(), b = solver.newVariable(), c = solver.newVariable(), d = solver.newVariable();
    ASSERT_TRUE(solver.addConstraint(expr({ { a, 1 } }, 28), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { a, 1 } }, -3), Relation::LessOrEqual, 618));
    ASSERT_TRUE(solver.addConstraint(expr({ { d, 1 }, { b, -1 } }, -8), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { b, 1 }, { a, -1 } }, -3), Relation::Equal, 718));
    ASSERT_TRUE(solver.addConstraint(expr({ { c, 1 }, { b, -1 } }, -37), Relation::GreaterOrEqual));
    ASSERT_TRUE(solver.addConstraint(expr({ { d, 1 }, { c, -0.5 } }, 32), Relation::Equal));
    solver.updateValues();
    const double before[4] = { solver.value(a), solver.value(b), solver.value(c), solver.value(d) };
    EXPECT_EQ(before[1], -25) << "b = a + 3 at 718 holds";
    EXPECT_FALSE(solver.addConstraint(expr({ { b, 1 }, { a, -1 } }, 33), Relation::Equal));
    solver.updateValues();
    const double after[4] = { solver.value(a), solver.value(b), solver.value(c), solver.value(d) };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], before[i], 1e-9) << "variable " << i;
}

// The same required equality twice: the second takes over when the first goes, and a
// constant moved on one cannot make them disagree.
TEST(LayoutSolverTest, ARepeatedEqualityHoldsWhenTheFirstGoesAndCannotBeMovedApart)
{
    LayoutSolver solver;
    auto x = solver.newVariable(), y = solver.newVariable();
    ASSERT_TRUE(solver.addConstraint(expr({ { y, 1 }, { x, -0.5 } }, 21), Relation::Equal));
    ASSERT_TRUE(solver.addConstraint(expr({ { x, 1 } }, -6), Relation::GreaterOrEqual));
    auto first = solver.addConstraint(expr({ { y, 1 } }, -16), Relation::Equal);
    auto second = solver.addConstraint(expr({ { y, 1 } }, -16), Relation::Equal);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(solver.changeConstant(*second, -43));
    solver.updateValues();
    EXPECT_NEAR(solver.value(y), 16, 1e-9);
    solver.removeConstraint(*first);
    solver.updateValues();
    EXPECT_NEAR(solver.value(y), 16, 1e-9);
    EXPECT_NEAR(solver.value(x), 74, 1e-9);
    EXPECT_TRUE(solver.changeConstant(*second, -43)) << "alone now, it may move";
    solver.updateValues();
    EXPECT_NEAR(solver.value(y), 43, 1e-9);
}

// Rows of views inside a container, as a grid's cells are written: each view's left follows
// its neighbour's right, its width at least 10, equal to the row's first (strong) and 200 if
// it can (weak); each row's last right inside the container; rows stacked with heights at least
// 20 and preferably 44; the container held at 1,024 just below required. The optimum is unique.
struct Grid {
    struct Relationship {
        Expr expression;
        Relation relation;
        float priority;
    };
    std::vector<Relationship> relations;
    LayoutSolver::Variable container = 0;
    size_t variables = 1;

    // Every relation's index, in the order the grid lists them.
    std::vector<size_t> inOrder() const
    {
        std::vector<size_t> order(relations.size());
        std::iota(order.begin(), order.end(), size_t { 0 });
        return order;
    }

    Grid(int rows, int columns)
    {
        auto add = [&](Expr e, Relation r, float p = LayoutSolver::requiredPriority) { relations.push_back({ e, r, p }); };
        add(expr({ { container, 1 } }, -1024), Relation::Equal, 999);
        LayoutSolver::Variable aboveTop = 0, aboveHeight = 0;
        for (int row = 0; row < rows; ++row) {
            LayoutSolver::Variable first = 0, firstTop = 0, firstHeight = 0, left = 0, width = 0;
            for (int column = 0; column < columns; ++column) {
                auto l = next(), w = next(), t = next(), h = next();
                if (column == 0) {
                    add(expr({ { l, 1 } }, -8), Relation::Equal);
                    add(row == 0 ? expr({ { t, 1 } }, -8) : expr({ { t, 1 }, { aboveTop, -1 }, { aboveHeight, -1 } }, -4),
                        Relation::Equal);
                    first = w, firstTop = t, firstHeight = h;
                } else {
                    add(expr({ { l, 1 }, { left, -1 }, { width, -1 } }, -8), Relation::Equal);
                    add(expr({ { t, 1 }, { firstTop, -1 } }), Relation::Equal);
                    add(expr({ { w, 1 }, { first, -1 } }), Relation::Equal, 750);
                    add(expr({ { h, 1 }, { firstHeight, -1 } }), Relation::Equal, 750);
                }
                add(expr({ { w, 1 } }, -10), Relation::GreaterOrEqual);
                add(expr({ { w, 1 } }, -200), Relation::Equal, 100);
                add(expr({ { h, 1 } }, -20), Relation::GreaterOrEqual);
                add(expr({ { h, 1 } }, -44), Relation::Equal, 500);
                left = l, width = w;
            }
            add(expr({ { left, 1 }, { width, 1 }, { container, -1 } }, 8), Relation::LessOrEqual);
            aboveTop = firstTop, aboveHeight = firstHeight;
        }
    }
    LayoutSolver::Variable next() { return static_cast<LayoutSolver::Variable>(variables++); }

    std::vector<double> solve(const std::vector<size_t>& order, const std::vector<double>& widths) const
    {
        LayoutSolver solver;
        for (size_t i = 0; i < variables; ++i)
            solver.newVariable();
        for (size_t index : order)
            EXPECT_TRUE(solver.addConstraint(relations[index].expression, relations[index].relation, relations[index].priority));
        solver.updateValues();
        if (!widths.empty()) {
            solver.addEditVariable(container, LayoutSolver::requiredPriority);
            for (double width : widths) {
                solver.suggestValue(container, width);
                solver.updateValues();
            }
        }
        std::vector<double> values;
        for (size_t i = 0; i < variables; ++i)
            values.push_back(solver.value(static_cast<LayoutSolver::Variable>(i)));
        return values;
    }

    // The grid's views and relations added to `solver` in `order`, the container an edit:
    // the relations' ids, by relation.
    std::vector<LayoutSolver::ConstraintId> addInOrder(LayoutSolver& solver, const std::vector<size_t>& order) const
    {
        for (size_t i = 0; i < variables; ++i)
            solver.newVariable();
        std::vector<LayoutSolver::ConstraintId> ids(relations.size());
        for (size_t index : order)
            ids[index] = *solver.addConstraint(relations[index].expression, relations[index].relation, relations[index].priority);
        solver.addEditVariable(container, LayoutSolver::requiredPriority);
        return ids;
    }
};

// Whatever order the relations arrive in, and whatever widths an edit has moved the container
// through on the way, the grid ends where a fresh solve of its last width puts it: a narrow
// width presses the views to their least width and the container yields to them.
TEST(LayoutSolverTest, AGridEndsInTheSamePlaceWhateverTheOrderAndTheEditsOnTheWay)
{
    const Grid grid(4, 5);
    const auto orders = relationOrders(grid.inOrder().size(), 6);
    const std::vector<std::vector<double>> journeys { {}, { 320 }, { 100 }, { 1024, 100, 2048, 60, 500 },
        { 100, 768, 40, 90 }, { 2048, 100, 1024 } };
    const auto expected = [&](const std::vector<double>& widths) {
        return grid.solve(grid.inOrder(), widths.empty() ? widths : std::vector<double> { widths.back() });
    };
    for (const auto& widths : journeys) {
        const auto want = expected(widths);
        // The container's width is what the rows leave it: the narrowest holds each view at 10.
        if (!widths.empty())
            EXPECT_NEAR(want[grid.container], std::max(widths.back(), 5 * 10.0 + 6 * 8), 1e-6);
        for (const auto& [name, order] : orders) {
            const auto got = grid.solve(order, widths);
            for (size_t v = 0; v < got.size(); ++v)
                ASSERT_NEAR(got[v], want[v], 1e-6) << name << ", " << widths.size() << " widths, variable " << v;
        }
    }
}

// A solver takes the tables the last one left (emptied, their memory kept): what it solves owes
// nothing to them, whether the one before was larger, or another is still alive when it is made.
TEST(LayoutSolverTest, ASolverMadeAfterAnotherSolvesAsAFreshOneDoes)
{
    const Grid small(2, 3), large(8, 8);
    const auto want = small.solve(small.inOrder(), { 320 });
    const auto wantLarge = large.solve(large.inOrder(), { 700 });
    EXPECT_EQ(small.solve(small.inOrder(), { 320 }), want) << "after a larger solver";
    {
        LayoutSolver held;
        EXPECT_EQ(held.symbolCount(), 0u);
        EXPECT_EQ(held.variableCount(), 0u);
        large.addInOrder(held, large.inOrder());
        EXPECT_EQ(small.solve(small.inOrder(), { 320 }), want) << "while another lives";
        held.suggestValue(large.container, 700);
        held.updateValues();
        for (size_t v = 0; v < wantLarge.size(); ++v)
            ASSERT_NEAR(held.value(static_cast<LayoutSolver::Variable>(v)), wantLarge[v], 1e-6) << "variable " << v;
    }
    EXPECT_EQ(large.solve(large.inOrder(), { 700 }), wantLarge) << "after the one that lived";
}

// Solvers made and dropped on several threads at once take and leave the tables and the pool of
// rows each other left: every one solves as a fresh one does.
TEST(LayoutSolverTest, SolversOnSeveralThreadsAtOnceSolveAsFreshOnesDo)
{
    const Grid small(2, 3), large(6, 6);
    const auto want = small.solve(small.inOrder(), { 320 });
    const auto wantLarge = large.solve(large.inOrder(), { 700 });
    std::vector<int> wrong(3, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                const bool isLarge = (i + static_cast<int>(t)) % 2 == 0;
                const auto got = isLarge ? large.solve(large.inOrder(), { 700 }) : small.solve(small.inOrder(), { 320 });
                wrong[t] += got != (isLarge ? wantLarge : want);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

// A long journey of the container, read after every move: between moves, one suggestion may
// be overtaken by another before anything is read, and relations are taken away and put back
// (which writes out the rows that moves leave for later). After each step the grid is where a
// fresh solve of that width puts it. The larger grid's moves rewrite a couple of hundred rows a
// pivot, enough for the rows to keep the symbols that come and go with a move at their ends:
// what is added and removed after that reads rows in that order.
TEST(LayoutSolverTest, AGridFollowsEveryMoveWhileRelationsAreReplacedOnTheWay)
{
    for (const auto& [rows, columns] : { std::pair { 4, 5 }, std::pair { 10, 10 } }) {
        const Grid grid(rows, columns);
        std::vector<size_t> order(grid.relations.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(3));
        LayoutSolver solver;
        auto ids = grid.addInOrder(solver, order);
        std::mt19937 random(11);
        const double widths[] = { 40, 100, 150, 320, 768, 1024, 2048 };
        auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
        for (int step = 0; step < 60; ++step) {
            if (step % 4 == 1)
                solver.suggestValue(grid.container, widths[pick(std::size(widths))]);
            const double width = widths[pick(std::size(widths))];
            solver.suggestValue(grid.container, width);
            if (step % 3 == 2) {
                // Any but the container's own preference.
                size_t index = 1 + pick(grid.relations.size() - 1);
                solver.removeConstraint(ids[index]);
                ids[index] = *solver.addConstraint(grid.relations[index].expression,
                    grid.relations[index].relation, grid.relations[index].priority);
            }
            if (step == 40) {
                // The edit made again, after its moves have ordered the rows their way.
                solver.removeEditVariable(grid.container);
                solver.addEditVariable(grid.container, LayoutSolver::requiredPriority);
                solver.suggestValue(grid.container, width);
            }
            solver.updateValues();
            const auto want = grid.solve(order, { width });
            for (size_t v = 0; v < grid.variables; ++v)
                ASSERT_NEAR(solver.value(static_cast<LayoutSolver::Variable>(v)), want[v], 1e-6)
                    << rows << " x " << columns << ", step " << step << ", width " << width << ", variable "
                    << v;
        }
    }
}

// Relations taken away after the container has moved (the tableau then holds the pivots of
// the dual simplex, and a narrow width has the container's edit error basic) leave a solution as
// good as a fresh solve of the rest at the same width, in any order of adding; and the
// container then still follows its edit. What is taken away: a row's end, a view's least
// width, a view's tie to its row's first width, a row's first left.
TEST(LayoutSolverTest, RelationsRemovedAfterTheContainerMovedLeaveWhatAFreshSolveWould)
{
    const Grid grid(4, 5);
    const std::vector<size_t> inOrder = grid.inOrder();
    auto shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    const std::vector<std::pair<std::string, std::vector<size_t>>> orders { { "in order", inOrder },
        { "reversed", { inOrder.rbegin(), inOrder.rend() } }, { "shuffled", shuffled } };
    // Every fifth relation of the second row's share, and the first left of the third row.
    std::vector<size_t> removed;
    for (size_t i = grid.relations.size() / 4; i < grid.relations.size() / 2; i += 5)
        removed.push_back(i);
    removed.push_back(grid.relations.size() / 2 + 1);
    auto cost = [&](const LayoutSolver& solver, double width) {
        double errors = 0, off = 0;
        for (size_t i = 0; i < grid.relations.size(); ++i) {
            if (std::find(removed.begin(), removed.end(), i) != removed.end())
                continue;
            const auto& r = grid.relations[i];
            const double miss = missOf(solver, r.expression, r.relation);
            if (r.priority >= LayoutSolver::requiredPriority)
                off += miss;
            else
                errors += miss * LayoutSolver::weightForPriority(r.priority);
        }
        errors += LayoutSolver::weightForPriority(999) * 100 * std::fabs(solver.value(grid.container) - width);
        return std::pair { errors, off };
    };
    for (double width : { 100.0, 2048.0 }) {
        LayoutSolver fresh;
        for (size_t i = 0; i < grid.variables; ++i)
            fresh.newVariable();
        for (size_t i = 0; i < grid.relations.size(); ++i) {
            if (std::find(removed.begin(), removed.end(), i) == removed.end())
                fresh.addConstraint(grid.relations[i].expression, grid.relations[i].relation, grid.relations[i].priority);
        }
        fresh.addEditVariable(grid.container, LayoutSolver::requiredPriority);
        fresh.suggestValue(grid.container, width);
        fresh.updateValues();
        const auto want = cost(fresh, width);
        ASSERT_LT(want.second, 1e-6);
        for (const auto& [name, order] : orders) {
            LayoutSolver solver;
            const auto ids = grid.addInOrder(solver, order);
            for (double on : { 150.0, 1024.0, width == 100 ? 60.0 : 320.0 }) {
                solver.suggestValue(grid.container, on);
                solver.updateValues();
            }
            for (size_t index : removed)
                solver.removeConstraint(ids[index]);
            solver.suggestValue(grid.container, width);
            solver.updateValues();
            const auto got = cost(solver, width);
            EXPECT_LT(got.second, 1e-6) << name << ", width " << width << ": a required relation is off";
            EXPECT_NEAR(got.first, want.first, 1e-6 * (1 + want.first)) << name << ", width " << width;
        }
    }
}

// A grid added with its container last (so the adding pivots carry many rows' markers), then
// turned for long: a row's end moved in and out and the container's edit moved. Nothing is
// added, so the tableau makes no symbol on the way, and the grid ends where a fresh solve of
// the last row end and width puts it (the larger grid's moves also reorder its rows' terms, which
// a moved constant then reads).
TEST(LayoutSolverTest, AGridTurnedForLongWithoutNewRelationsKeepsItsSymbolsAndItsPlace)
{
    for (const auto& [rows, columns] : { std::pair { 4, 5 }, std::pair { 10, 10 } }) {
        Grid grid(rows, columns);
        std::vector<size_t> reversed(grid.relations.size());
        for (size_t i = 0; i < reversed.size(); ++i)
            reversed[i] = reversed.size() - 1 - i;
        const auto rowEnd
            = static_cast<size_t>(std::find_if(grid.relations.begin(), grid.relations.end(),
                                      [](const auto& r) { return r.relation == Relation::LessOrEqual; })
                - grid.relations.begin());
        LayoutSolver solver;
        const auto ids = grid.addInOrder(solver, reversed);
        solver.updateValues();
        const size_t symbols = solver.symbolCount();
        const double insets[] = { 8, 300, 40, 700, 120 };
        const double widths[] = { 1024, 320, 2048, 150 };
        double inset = 8, width = 1024;
        for (int step = 0; step < 200; ++step) {
            inset = insets[step % std::size(insets)];
            width = widths[step % std::size(widths)];
            ASSERT_TRUE(solver.changeConstant(ids[rowEnd], inset));
            solver.suggestValue(grid.container, width);
            solver.updateValues();
            ASSERT_EQ(solver.symbolCount(), symbols) << rows << " x " << columns << ", step " << step;
        }
        grid.relations[rowEnd].expression.constant = inset;
        const auto want = grid.solve(reversed, { width });
        for (size_t v = 0; v < grid.variables; ++v)
            EXPECT_NEAR(solver.value(static_cast<LayoutSolver::Variable>(v)), want[v], 1e-6)
                << rows << " x " << columns << ", variable " << v;
    }
}

// A panel scrolled for long drops and makes the same relations over and over, and the
// variables of its views with them: the tableau stays the size of what is alive, and right.
TEST(LayoutSolverTest, RelationsAndVariablesMadeAgainTenThousandTimesKeepTheTableauTheirSize)
{
    LayoutSolver solver;
    auto container = solver.newVariable();
    solver.addEditVariable(container, 1000);
    solver.suggestValue(container, 300);
    size_t symbolsAfterFirst = 0, variablesAfterFirst = 0;
    for (int round = 0; round < 10000; ++round) {
        // A row: its left edge inset from the container's, its width at most the container's,
        // a wish for a width that moves, and a label inside that prefers its own size.
        auto left = solver.newVariable();
        auto width = solver.newVariable();
        auto label = solver.newVariable();
        std::vector<LayoutSolver::ConstraintId> ids;
        for (auto made : { solver.addConstraint(expr({ { left, 1 }, { container, -0.05 } }, -8), Relation::Equal),
                 solver.addConstraint(expr({ { width, 1 }, { container, -1 } }), Relation::LessOrEqual),
                 solver.addConstraint(expr({ { width, 1 } }, -(200 + round % 500)), Relation::Equal, 500),
                 solver.addConstraint(expr({ { label, 1 }, { width, -1 } }, 16), Relation::LessOrEqual),
                 solver.addConstraint(expr({ { label, 1 } }, -120), Relation::GreaterOrEqual, 750),
                 solver.addConstraint(expr({ { label, 1 }, { width, -1 } }, 16), Relation::Equal, 250) }) {
            ASSERT_TRUE(made);
            ids.push_back(*made);
        }
        solver.addEditVariable(left, 0);
        solver.suggestValue(left, round % 7);
        solver.updateValues();
        const double wished = 200 + round % 500;
        ASSERT_NEAR(solver.value(left), 23, 1e-6) << round;
        ASSERT_NEAR(solver.value(width), std::min(300.0, wished), 1e-6) << round;
        ASSERT_NEAR(solver.value(label), std::min(300.0, wished) - 16, 1e-6) << round;
        if (round % 2)
            std::reverse(ids.begin(), ids.end());
        for (auto id : ids)
            solver.removeConstraint(id);
        for (auto v : { left, width, label })
            solver.releaseVariable(v);
        if (round == 0) {
            symbolsAfterFirst = solver.symbolCount();
            variablesAfterFirst = solver.variableCount();
        }
    }
    solver.updateValues();
    EXPECT_NEAR(solver.value(container), 300, 1e-6);
    EXPECT_EQ(solver.constraintCount(), 1u); // the container's edit
    // A collection runs once as many symbols were made as were in use: a few dozen more at most.
    EXPECT_LT(solver.symbolCount(), symbolsAfterFirst + 200);
    EXPECT_LT(solver.variableCount(), variablesAfterFirst + 100);
}

} // namespace
} // namespace ui
