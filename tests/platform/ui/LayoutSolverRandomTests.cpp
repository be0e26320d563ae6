// The solver under long random sequences of changes: after each, as good as a fresh solve.

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverMiss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ui {
namespace {

using Relation = LayoutSolver::Relation;
using Expr = LayoutSolver::Expression;

// Random sequences of additions, removals, moved constants and suggestions over a few
// variables (often chained), with edits made and dropped on the way (an equality between two
// variables the tableau holds may have taken one of them out by then): after every step the
// solution satisfies every relation taken as required and is as good, by the weighted errors, as
// a fresh solve of the same relations.
TEST(LayoutSolverTest, RandomChangesStayAsGoodAsAFreshSolve)
{
    struct Taken {
        Expr expression;
        Relation relation;
        float priority;
        LayoutSolver::ConstraintId id;
        bool alive = true;
    };
    // The last seeds run long enough for the ids of removed relations to be made again.
    for (unsigned seed = 0; seed < 90; ++seed) {
        const int steps = seed < 80 ? 30 : 400;
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int count = pick(3, 12);
        const bool stays = pick(0, 1) == 1;
        std::vector<double> wished(static_cast<size_t>(count), 0);
        std::vector<char> edited(static_cast<size_t>(count), 0);
        std::vector<Taken> taken;
        LayoutSolver solver;
        for (int i = 0; i < count; ++i)
            solver.newVariable();
        auto build = [&](LayoutSolver& fresh) {
            for (int i = 0; i < count; ++i)
                fresh.newVariable();
            for (const auto& t : taken) {
                if (t.alive)
                    fresh.addConstraint(t.expression, t.relation, t.priority);
            }
            for (int i = 0; i < count; ++i) {
                if (!edited[static_cast<size_t>(i)])
                    continue;
                fresh.addEditVariable(static_cast<LayoutSolver::Variable>(i), 0);
                fresh.suggestValue(static_cast<LayoutSolver::Variable>(i), wished[static_cast<size_t>(i)]);
            }
            fresh.updateValues();
        };
        // The weighted errors, and how far the required relations are off.
        auto cost = [&](const LayoutSolver& s) {
            double errors = 0, off = 0;
            for (const auto& t : taken) {
                if (!t.alive)
                    continue;
                const double miss = missOf(s, t.expression, t.relation);
                (t.priority >= LayoutSolver::requiredPriority ? off : errors)
                    += miss * (t.priority >= LayoutSolver::requiredPriority ? 1 : LayoutSolver::weightForPriority(t.priority));
            }
            for (int i = 0; i < count; ++i)
                errors += !edited[static_cast<size_t>(i)] ? 0 : LayoutSolver::weightForPriority(0) * std::fabs(s.value(static_cast<LayoutSolver::Variable>(i)) - wished[static_cast<size_t>(i)]);
            return std::pair { errors, off };
        };
        auto add = [&] {
            int a = pick(0, count - 1);
            int b = pick(0, 1) ? std::max(0, a - 1) : pick(0, count - 1);
            Expr e;
            e.terms = { { static_cast<LayoutSolver::Variable>(a), 1 } };
            e.constant = pick(-50, 50);
            if (b != a && pick(0, 3))
                e.add(static_cast<LayoutSolver::Variable>(b), pick(0, 4) ? -1.0 : -0.5);
            Relation relation = pick(0, 3) ? Relation::Equal : pick(0, 1) ? Relation::LessOrEqual : Relation::GreaterOrEqual;
            float priority = pick(0, 2) ? LayoutSolver::requiredPriority : static_cast<float>(pick(1, 999));
            if (auto id = solver.addConstraint(e, relation, priority))
                taken.push_back({ e, relation, priority, *id });
        };
        for (int i = pick(1, 2 * count); i > 0; --i)
            add();
        auto edit = [&](int i) {
            edited[static_cast<size_t>(i)] = 1;
            wished[static_cast<size_t>(i)] = pick(-20, 20);
            solver.addEditVariable(static_cast<LayoutSolver::Variable>(i), 0);
            solver.suggestValue(static_cast<LayoutSolver::Variable>(i), wished[static_cast<size_t>(i)]);
        };
        // Half the variables edited from the start, the rest (or none) later.
        for (int i = 0; stays && i < count; ++i) {
            if (pick(0, 1))
                edit(i);
        }
        for (int step = 0; step < steps; ++step) {
            int op = pick(0, 5);
            Taken* some = taken.empty() ? nullptr : &taken[static_cast<size_t>(pick(0, static_cast<int>(taken.size()) - 1))];
            if (op == 0) {
                add();
            } else if (op == 1 && some && some->alive) {
                solver.removeConstraint(some->id);
                some->alive = false;
            } else if (op == 2 && some && some->alive) {
                double constant = pick(-50, 50);
                if (solver.changeConstant(some->id, constant))
                    some->expression.constant = constant;
            } else if (op == 3 && stays) {
                int v = pick(0, count - 1);
                wished[static_cast<size_t>(v)] = pick(-40, 40);
                solver.suggestValue(static_cast<LayoutSolver::Variable>(v), wished[static_cast<size_t>(v)]);
            } else if (op == 4 && stays) {
                if (int v = pick(0, count - 1); !edited[static_cast<size_t>(v)])
                    edit(v);
            } else if (op == 5 && stays && pick(0, 2) == 0) {
                int v = pick(0, count - 1);
                edited[static_cast<size_t>(v)] = 0;
                solver.removeEditVariable(static_cast<LayoutSolver::Variable>(v));
            }
            solver.updateValues();
            LayoutSolver fresh;
            build(fresh);
            auto [errors, off] = cost(solver);
            auto [freshErrors, freshOff] = cost(fresh);
            ASSERT_LT(off, 1e-6) << "seed " << seed << " step " << step << ": a required relation is off";
            if (freshOff < 1e-6) {
                ASSERT_NEAR(errors, freshErrors, 1e-6 * (1 + freshErrors)) << "seed " << seed << " step " << step;
            }
        }
    }
}

} // namespace
} // namespace ui
