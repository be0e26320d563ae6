// The simplex: the primal walk to the optimum of an objective, and the dual simplex that restores
// the rows a moved constant, a suggested value or a new relation left negative, from an optimal
// tableau.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

void LayoutSolver::ensureOptimal()
{
    if (m_optimal)
        return;
    optimize(m_objective);
    m_optimal = true;
}

bool LayoutSolver::optimize(Objective& objective)
{
    // The entering symbol is the one that improves the objective most per unit (far fewer
    // pivots than the lowest-numbered one); after a run of pivots that leave the objective where
    // it was, Bland's rule (lowest symbol first) takes over until it moves, which keeps the
    // simplex from cycling.
    constexpr int stallLimit = 32;
    int stalled = 0;
    double last = objective.constant;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (objective.negative.empty())
            return true;
        Symbol entering = *objective.negative.begin();
        if (stalled < stallLimit) {
            double steepest = 0;
            for (Symbol candidate : objective.negative) {
                double c = objectiveCoefficient(objective, candidate);
                if (c < steepest) {
                    steepest = c;
                    entering = candidate;
                }
            }
        }
        double best = std::numeric_limits<double>::max();
        Symbol leaving = noSymbol;
        for (Symbol basic : column(entering)) {
            if (!isRestricted(basic))
                continue;
            const Row& row = m_rows[static_cast<size_t>(m_rowOf[basic])].row;
            double c = row.coefficientFor(ranks(), entering);
            if (c >= 0)
                continue;
            double ratio = -row.constant / c;
            if (ratio < best || (ratio == best && basic < leaving)) {
                best = ratio;
                leaving = basic;
            }
        }
        if (leaving == noSymbol)
            return false; // Unbounded: cannot happen with non-negative weights.
        pivot(leaving, entering);
        if (objective.constant < last - epsilon * (1 + std::fabs(last))) {
            last = objective.constant;
            stalled = 0;
        } else {
            ++stalled;
        }
    }
    return false;
}

// Of the symbols that tie for the least ratio, the one fewest rows hold: a pivot rewrites
// every row that holds its entering symbol, and the errors of a grid's container are in all
// of them where a view's own are in its row's few.
LayoutSolver::Symbol LayoutSolver::dualEntering(const Row& row) const
{
    Symbol entering = noSymbol;
    double best = std::numeric_limits<double>::max();
    for (const auto& [symbol, coefficient] : byId(row)) {
        if (coefficient > 0 && kindOf(symbol) != Kind::Dummy) {
            double ratio = objectiveCoefficient(m_objective, symbol) / coefficient;
            double tolerance = 1e-12 * (1 + std::fabs(ratio));
            bool tie = entering != noSymbol && std::fabs(ratio - best) <= tolerance;
            if ((!tie && ratio < best) || (tie && m_columns[symbol].live < m_columns[entering].live)) {
                best = std::min(best, ratio);
                entering = symbol;
            }
        }
    }
    return entering;
}

// A required relation that does not hold yet, solved for the symbol the dual ratio test picked
// (`subject`), has left rows negative: the dual simplex restores them. A row it cannot restore
// (negative, and nothing that may enter it) proves the relation contradicts the required ones:
// the pivots are taken back, latest first, and the relation's row, solved for its marker,
// writes the subject back into every row it was written into and leaves. Its pivots make no
// stand-ins, which a refusal would leave behind.
bool LayoutSolver::tryDual(Symbol subject, Symbol marker)
{
    const bool adding = m_adding;
    m_adding = false;
    std::vector<std::pair<Symbol, Symbol>> pivots;
    bool feasible = dualOptimize(&pivots);
    // The marker of a required equality the others imply is basic at zero, and the relation
    // may have moved it either way.
    if (feasible && m_basicDummies > 0) {
        for (const auto& slot : m_rows) {
            if (slot.basic != noSymbol && kindOf(slot.basic) == Kind::Dummy
                && std::fabs(slot.row.constant) > 1e-6) {
                feasible = false;
                break;
            }
        }
    }
    if (!feasible) {
        m_infeasible.clear();
        for (auto it = pivots.rbegin(); it != pivots.rend(); ++it)
            pivot(it->second, it->first);
        // The rows the relation's row was written into may hold its markers through a stand-in.
        expandStandIns(marker);
        pivot(subject, marker);
        takeRow(marker);
        m_infeasible.clear();
    }
    m_adding = adding;
    return feasible;
}

// `taken`, when given, records the pivots, and the first row nothing can restore ends the walk.
bool LayoutSolver::dualOptimize(std::vector<std::pair<Symbol, Symbol>>* taken)
{
    while (!m_infeasible.empty()) {
        Symbol leaving = m_infeasible.back();
        m_infeasible.pop_back();
        if (!isBasic(leaving))
            continue;
        Row& row = rowFor(leaving);
        if (row.constant > -epsilon) {
            // Rounding left it a hair below zero: a pivot for it would move nothing but
            // could pick a symbol every row holds (a container's edit).
            row.constant = std::max(row.constant, 0.0);
            continue;
        }
        Symbol entering = dualEntering(row);
        if (entering == noSymbol) {
            if (taken)
                return false;
            continue; // Cannot be made feasible by this row; the next suggestion may.
        }
        pivot(leaving, entering);
        if (taken)
            taken->push_back({ leaving, entering });
    }
    return true;
}

} // namespace ui
