// A relation changed or taken out of a solved tableau: its constant moved along its marker's
// column, or its marker made to leave the basis and its row dropped, the errors it weighed
// taken out of the objective. Neither solves anew.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

// The tableau is the same system with the marker m replaced by m + shift: each row that
// holds it moves its constant by coefficient × shift (its own row the other way), and each
// row that holds a stand-in reaching it by the stand-in's share of the shift.
void LayoutSolver::shiftMarker(Symbol marker, double shift)
{
    if (isBasic(marker)) {
        Row& row = rowFor(marker);
        row.constant -= shift;
        if (row.constant < 0 && isRestricted(marker))
            m_infeasible.push_back(marker);
        // No row holds a basic symbol but the external ones deferred while an edit moves, which
        // noted its coefficient when it entered.
        for (Symbol basic : column(marker))
            rowFor(basic).constant += deferredCoefficient(basic, marker) * shift;
        return;
    }
    std::vector<Symbol> moved;
    reachingStandIns(marker, moved);
    // Ascending: a stand-in's definition names only symbols made before it.
    std::sort(moved.begin(), moved.end(), [&](Symbol a, Symbol b) { return m_born[a] < m_born[b]; });
    m_shift[marker] = shift;
    for (Symbol standIn : moved) {
        double amount = 0;
        for (const auto& [s, c] : m_definitions.at(standIn))
            amount += c * m_shift[s];
        m_shift[standIn] = amount;
    }
    moved.push_back(marker);
    for (Symbol symbol : moved) {
        double amount = m_shift[symbol];
        m_shift[symbol] = 0;
        if (amount == 0)
            continue;
        // The rows a pivot wrote alike hold the symbol at the same place from their end (a moved
        // edit's marker, in a thousand rows, most often second from the end): tried before a
        // search by rank, whose every step waited on a term and then its rank (a sixth of a move
        // to a narrower container, the moves whose edit marker is not basic).
        size_t fromEnd = 0;
        for (Symbol basic : column(symbol)) {
            Row& row = rowFor(basic);
            row.constant += row.coefficientFor(ranks(), symbol, fromEnd) * amount;
            if (row.constant < 0 && isRestricted(basic))
                m_infeasible.push_back(basic);
        }
    }
}

bool LayoutSolver::changeConstant(ConstraintId id, double expressionConstant)
{
    if (!hasConstraint(id))
        return false;
    if (Variable source = m_constraints[id]->aliasOf; source != ConstraintEntry::notAlias) {
        dissolveAlias(source);
        if (!hasConstraint(id))
            return false;
    }
    if (uint32_t at = m_constraints[id]->pending; at != ConstraintEntry::inTableau) {
        // Waiting to join: it joins with the new constant.
        m_pending[at].expression.constant = expressionConstant;
        m_constraints[id]->constant = expressionConstant;
        return true;
    }
    flushPending();
    settleDeferred();
    ConstraintEntry& entry = *m_constraints[id];
    double delta = expressionConstant - entry.constant;
    if (delta == 0)
        return true;
    // The dual simplex starts from an optimal tableau.
    ensureOptimal();
    // expression + δ + a·m = expression + a·(m + δ/a).
    shiftMarker(entry.tag.marker, delta / entry.markerCoefficient);
    entry.constant = expressionConstant;
    dualOptimize();
    // A required relation the others cannot follow leaves a restricted row negative, or a
    // dummy row off zero: take the change back.
    bool feasible = true;
    for (const auto& slot : m_rows) {
        if (slot.basic == noSymbol)
            continue;
        // A basic marker of a required equality (one the others already implied) is zero
        // or the equalities disagree.
        bool dummyOff = kindOf(slot.basic) == Kind::Dummy && std::fabs(slot.row.constant) > 1e-6;
        if ((isRestricted(slot.basic) && slot.row.constant < -epsilon) || dummyOff) {
            feasible = false;
            break;
        }
    }
    if (!feasible) {
        shiftMarker(entry.tag.marker, -delta / entry.markerCoefficient);
        entry.constant -= delta;
        dualOptimize();
        return false;
    }
    if (auto written = m_throughAlias.find(id); written != m_throughAlias.end())
        written->second.expression.constant = expressionConstant;
    return true;
}

bool LayoutSolver::hasConstraint(ConstraintId id) const
{
    return id < m_constraints.size() && m_constraints[id].has_value();
}

void LayoutSolver::removeErrorEffects(Symbol error, double weight)
{
    if (isBasic(error))
        addToObjective(m_objective, rowFor(error), -weight);
    else
        addToObjective(m_objective, error, -weight);
}

// The row to pivot a non-basic marker into: the marker of a required equality the others
// implied, if one holds it (that equality takes the removed one's place, and its row, at
// zero, moves no constant); else the most restrictive restricted row where it has a
// negative coefficient, else one where it is positive, else any.
LayoutSolver::Symbol LayoutSolver::markerLeavingRow(Symbol marker)
{
    double r1 = std::numeric_limits<double>::max();
    double r2 = std::numeric_limits<double>::max();
    Symbol implied = noSymbol, first = noSymbol, second = noSymbol, third = noSymbol;
    for (Symbol basic : column(marker)) {
        const Row& row = m_rows[static_cast<size_t>(m_rowOf[basic])].row;
        double c = row.coefficientFor(ranks(), marker);
        if (c == 0)
            continue;
        if (kindOf(basic) == Kind::Dummy) {
            if (implied == noSymbol || basic < implied)
                implied = basic;
        } else if (!isRestricted(basic)) {
            third = basic;
        } else if (c < 0) {
            double ratio = -row.constant / c;
            if (ratio < r1 || (ratio == r1 && basic < first)) {
                r1 = ratio;
                first = basic;
            }
        } else {
            double ratio = row.constant / c;
            if (ratio < r2 || (ratio == r2 && basic < second)) {
                r2 = ratio;
                second = basic;
            }
        }
    }
    if (implied != noSymbol)
        return implied;
    if (first != noSymbol)
        return first;
    if (second != noSymbol)
        return second;
    return third;
}

void LayoutSolver::removeConstraint(ConstraintId id)
{
    if (!hasConstraint(id))
        return;
    if (Variable source = m_constraints[id]->aliasOf; source != ConstraintEntry::notAlias) {
        dissolveAlias(source);
        if (!hasConstraint(id))
            return;
    }
    if (!m_throughAlias.empty())
        m_throughAlias.erase(id);
    if (uint32_t at = m_constraints[id]->pending; at != ConstraintEntry::inTableau) {
        m_pending[at].id = 0;
        m_constraints[id].reset();
        m_freeConstraints.push_back(id);
        --m_constraintCount;
        return;
    }
    flushPending();
    settleDeferred();
    forgetGiven(*m_constraints[id]);
    ConstraintEntry entry = *m_constraints[id];
    m_constraints[id].reset();
    if (isFolded(entry.tag.marker))
        unfold(entry.tag.marker);
    // A relation an alias's dissolving makes again keeps its id: a dormant edit the removal wakes
    // must not take it.
    if (id != m_keptId) {
        m_freeConstraints.push_back(id);
        --m_constraintCount;
    }
    // Free once the tableau has let them go (collectSymbols()).
    m_held[entry.tag.marker] = 0;
    if (entry.tag.other != noSymbol)
        m_held[entry.tag.other] = 0;
    if (entry.weight > 0) {
        if (kindOf(entry.tag.marker) == Kind::Error)
            removeErrorEffects(entry.tag.marker, entry.weight);
        if (entry.tag.other != noSymbol && kindOf(entry.tag.other) == Kind::Error)
            removeErrorEffects(entry.tag.other, entry.weight);
    }
    Symbol marker = entry.tag.marker;
    // Only a required equality's marker decides pinned variables: the rows that hold it are
    // the ones the removal may free.
    std::vector<Symbol> freed;
    if (!isBasic(marker) && kindOf(marker) == Kind::Dummy) {
        expandStandIns(marker);
        if (!m_dormantEdits.empty()) {
            const Symbols& users = column(marker);
            freed.assign(users.begin(), users.end());
        }
    }
    if (isBasic(marker)) {
        takeRow(marker);
    } else {
        Symbol leaving = markerLeavingRow(marker);
        if (leaving != noSymbol) {
            Row row = takeRow(leaving);
            row.solveFor(ranks(), leaving, marker);
            substitute(marker, row);
        }
    }
    if (!freed.empty())
        wakeEdits(freed);
    // The error symbols of an optional constraint may still sit in rows; they are free
    // now and are left at zero by the next optimisation. That waits until something needs
    // the optimum: a relation replaced by another in the same pass would otherwise have the
    // simplex walk to where the removal leaves things, and back.
    m_optimal = false;
}

} // namespace ui
