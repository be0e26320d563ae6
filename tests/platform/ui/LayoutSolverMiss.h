#pragma once

// What the solver's tests share: relations written as a·x + b·y + c, and how far a solver's
// values leave a relation unmet.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// a·x + b·y + c, the way the tests write their relations.
inline LayoutSolver::Expression expr(std::initializer_list<LayoutSolver::Term> terms, double constant = 0)
{
    LayoutSolver::Expression e;
    e.terms = terms;
    e.constant = constant;
    return e;
}

// 0 where the relation holds.
inline double missOf(const LayoutSolver& solver, const LayoutSolver::Expression& expression, LayoutSolver::Relation relation)
{
    double value = expression.constant;
    for (const auto& term : expression.terms)
        value += term.coefficient * solver.value(term.variable);
    switch (relation) {
    case LayoutSolver::Relation::Equal:
        return std::fabs(value);
    case LayoutSolver::Relation::LessOrEqual:
        return std::max(0.0, value);
    case LayoutSolver::Relation::GreaterOrEqual:
        break;
    }
    return std::max(0.0, -value);
}

// Orders to add `count` relations in: as listed, reversed, and `shuffles` seeded shuffles, each
// named for a failure's message.
inline std::vector<std::pair<std::string, std::vector<size_t>>> relationOrders(size_t count, unsigned shuffles)
{
    std::vector<size_t> inOrder(count);
    for (size_t i = 0; i < count; ++i)
        inOrder[i] = i;
    std::vector<std::pair<std::string, std::vector<size_t>>> all { { "in order", inOrder },
        { "reversed", { inOrder.rbegin(), inOrder.rend() } } };
    for (unsigned seed = 1; seed <= shuffles; ++seed) {
        auto shuffled = inOrder;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        all.push_back({ "shuffled " + std::to_string(seed), shuffled });
    }
    return all;
}

} // namespace ui
