#pragma once

// How far a solver's values leave a relation unmet, shared by the tests that weigh a solution.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>

namespace ui {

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

} // namespace ui
