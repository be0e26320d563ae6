#pragma once

// What the solver's tests share: relations written as a·x + b·y + c, and how far a solver's
// values leave a relation unmet.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

} // namespace ui
