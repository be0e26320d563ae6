// Edit variables: a size a drag or a turn moves, held at the last value suggested for it below
// required, and moved with the dual simplex from an optimal tableau, so a move costs a few pivots
// and not a new solve. An edit of a variable the required equalities decide waits without a row.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>

namespace ui {

void LayoutSolver::addEditVariable(Variable variable, float priority)
{
    flushPending();
    if (m_edits.count(variable) || variable >= m_variableSymbol.size()
        || m_variableSymbol[variable] == noSymbol)
        return;
    // An edit of a variable that stands for another moves it alone.
    dissolveAlias(variable);
    settleDeferred();
    EditEntry edit;
    // A "required" edit is held above every optional constraint, yet yields to required
    // ones (an edit is a wish, which required relations may overrule).
    edit.weight = priority >= requiredPriority ? weightForPriority(999) * 100 : weightForPriority(priority);
    Symbol symbol = m_variableSymbol[variable];
    if (isPinned(symbol)) {
        // Whatever it is suggested, the variable keeps the value the required equalities give
        // it, and its row would only weigh its own errors: a layout pass makes and drops such
        // stays on every placed view.
        edit.dormant = true;
        m_dormantEdits[symbol] = variable;
        m_edits[variable] = edit;
        return;
    }
    // The edit starts at the value the variable has, so that making it moves nothing: the
    // suggestion that follows moves it with the dual simplex, from an optimal tableau.
    ensureOptimal();
    edit.constant = isBasic(symbol) ? rowFor(symbol).constant : 0.0;
    // The new row is made from rows as they are, and the pivots that follow only move the
    // optimum onto it: the external rows can wait, as they do for a suggestion.
    m_deferExternal = true;
    bool added = addEditRow(variable, edit);
    m_deferExternal = false;
    if (added)
        m_edits[variable] = edit;
}

// Decided by required equalities alone: its row holds their markers only.
bool LayoutSolver::isPinned(Symbol symbol) const
{
    return isBasic(symbol) && allDummies(m_rows[static_cast<size_t>(m_rowOf[symbol])].row);
}

bool LayoutSolver::addEditRow(Variable variable, EditEntry& edit)
{
    Expression expression;
    expression.add(variable, 1.0).constant = -edit.constant;
    auto id = addWeighted(expression, Relation::Equal, edit.weight);
    if (!id)
        return false;
    edit.constraint = *id;
    edit.tag = m_constraints[*id]->tag;
    edit.dormant = false;
    return true;
}

// The dormant edits of variables a removal freed take their rows, at their last suggestion.
void LayoutSolver::wakeEdits(const std::vector<Symbol>& freed)
{
    for (Symbol symbol : freed) {
        auto dormant = m_dormantEdits.find(symbol);
        if (dormant == m_dormantEdits.end() || isPinned(symbol))
            continue;
        Variable variable = dormant->second;
        m_dormantEdits.erase(dormant);
        auto it = m_edits.find(variable);
        if (!addEditRow(variable, it->second))
            m_edits.erase(it);
    }
}

void LayoutSolver::removeEditVariable(Variable variable)
{
    flushPending();
    auto it = m_edits.find(variable);
    if (it == m_edits.end())
        return;
    settleDeferred();
    EditEntry edit = it->second;
    m_edits.erase(it);
    if (edit.dormant)
        m_dormantEdits.erase(m_variableSymbol[variable]);
    else
        removeConstraint(edit.constraint);
}

bool LayoutSolver::hasEditVariable(Variable variable) const
{
    return m_edits.count(variable) != 0;
}

void LayoutSolver::suggestValue(Variable variable, double value)
{
    flushPending();
    auto it = m_edits.find(variable);
    if (it == m_edits.end())
        return;
    EditEntry& edit = it->second;
    double delta = value - edit.constant;
    if (delta == 0)
        return;
    if (edit.dormant) {
        edit.constant = value;
        return;
    }
    // Only the pivots run here, and the values are read from the rows as they are.
    m_deferExternal = true;
    ensureOptimal();
    m_moving = true;
    edit.constant = value;
    // The edit row is `variable − plus + minus − value = 0`; a new value shifts the
    // constant of whichever of its error symbols is basic, or of every row that uses the
    // marker.
    Symbol plus = edit.tag.marker;
    Symbol minus = edit.tag.other;
    // (minus − δ stands in for minus as plus + δ does for plus).
    if (!isBasic(plus) && isBasic(minus))
        shiftMarker(minus, -delta);
    else
        shiftMarker(plus, delta);
    dualOptimize();
    m_moving = false;
    m_deferExternal = false;
}

// While an edit moves, the rows of external variables wait unwritten (m_deferExternal): each keeps
// the symbols entered since, to be valued and written out before anything else reads the tableau.

// Whether the external row `basic`, which a pivot would merge `source` into, waits instead. While
// an edit moves or a required relation is on trial (tryDual()), every one; while a new relation's
// walk runs otherwise, one deferred already or one whose merge would be long (the two rows' terms
// together): a short merge costs about what deferring and settling the row do (a grid's views
// placed by its container's width added last, rows of a few terms each reached once, cost 3 %
// more deferred), where the aligned grid's right edges, rows of four terms, took in a long row's
// chain at each pivot, for symbols most of which left the basis again before the walk ended.
// Counting the target's terms alone missed those (a bound low enough to take them in took the
// plain grids' short rows too).
bool LayoutSolver::defers(Symbol basic, const Row& row, const Row& source) const
{
    constexpr size_t longMerge = 32;
    return !m_adding || row.terms.size() + source.terms.size() >= longMerge || m_deferredAt[basic] != notDeferred;
}

// Whether the external row `basic`, which a new relation's own substitution would merge `source`
// into, waits for the relations after it (m_carryDeferred): a short row that the merge would make
// long. A few at a time: each is read apart, or written out, by the next relation that names it.
bool LayoutSolver::carries(Symbol basic, const Row& row, const Row& source) const
{
    constexpr size_t shortRow = 8;
    constexpr size_t longMerge = 32;
    constexpr size_t most = 8;
    return kindOf(basic) == Kind::External && row.terms.size() <= shortRow
        && row.terms.size() + source.terms.size() >= longMerge && m_carried.size() < most;
}

void LayoutSolver::defer(Symbol basic, Symbol entered, const Row& row)
{
    uint32_t& at = m_deferredAt[basic];
    if (at == notDeferred) {
        at = static_cast<uint32_t>(m_deferredRows.size());
        m_deferredRows.push_back(basic);
        if (m_deferred.size() < m_deferredRows.size())
            m_deferred.emplace_back();
    }
    auto& since = m_deferred[at];
    // A symbol that enters again (an edit moved back and forth) is held with the same coefficient:
    // the row, long as a view's can be, is searched for it once.
    for (const auto& term : since) {
        if (term.first == entered)
            return;
    }
    since.push_back({ entered, row.coefficientFor(ranks(), entered) });
}

// The coefficient a deferred row holds a basic symbol with: one that entered since it was deferred.
double LayoutSolver::deferredCoefficient(Symbol basic, Symbol entered) const
{
    const uint32_t at = m_deferredAt[basic];
    if (at == notDeferred)
        return m_rows[static_cast<size_t>(m_rowOf[basic])].row.coefficientFor(ranks(), entered);
    for (const auto& term : m_deferred[at]) {
        if (term.first == entered)
            return term.second;
    }
    return 0;
}

// The value of a basic symbol: its row's constant, and for a deferred row, the values of the
// symbols that have entered since (those that left again are zero).
double LayoutSolver::basicValue(Symbol basic) const
{
    double value = m_rows[static_cast<size_t>(m_rowOf[basic])].row.constant;
    if (uint32_t at = m_deferredAt[basic]; at != notDeferred) {
        for (const auto& [symbol, coefficient] : m_deferred[at]) {
            // Most that entered are restricted, their rows written out: the constant is the value.
            if (const int32_t index = m_rowOf[symbol]; index >= 0) {
                value += coefficient
                    * (m_deferredAt[symbol] == notDeferred ? m_rows[static_cast<size_t>(index)].row.constant
                                                           : basicValue(symbol));
            }
        }
    }
    return value;
}

// Writes out the deferred rows: each merges the rows of the symbols it holds that are basic.
// Those rows hold none that are (a deferred one is written out first), and symbols that left the
// basis again are zero: the row ends in terms of the non-basic symbols alone, as if every pivot
// had rewritten it.
void LayoutSolver::settleDeferred()
{
    for (size_t i = 0; i < m_deferredRows.size(); ++i)
        settle(m_deferredRows[i]);
    for (size_t i = 0; i < m_deferredRows.size(); ++i) {
        for (const auto& term : m_deferred[i]) {
            // Emptied by the merges: drop the entries, or the next row to hold it scans them all.
            if (Column& column = m_columns[term.first]; column.live == 0) {
                column.rows.clear();
                column.gone.clear();
            }
        }
        m_deferred[i].clear();
    }
    m_deferredRows.clear();
    m_carried.clear();
}

// The deferred rows written out, but those a relation's own substitution left for the few relations
// after it (m_carried): a list's height is read by the relation three after the one that made it
// long (its top's least height, then its own wish and the next row's width). Kept for longer, in an
// order where no such relation comes, each would only wait to be written out, read at every step.
[[gnu::noinline]] void LayoutSolver::settleUncarried()
{
    constexpr uint32_t carriedFor = 3;
    std::erase_if(m_carried, [&](const Carried& carried) {
        return !isBasic(carried.basic) || m_deferredAt[carried.basic] == notDeferred
            || m_relationsAdded - carried.since > carriedFor;
    });
    if (m_carried.empty()) {
        settleDeferred();
        return;
    }
    auto carried = [&](Symbol basic) {
        return std::any_of(m_carried.begin(), m_carried.end(), [&](const Carried& c) { return c.basic == basic; });
    };
    for (size_t i = 0; i < m_deferredRows.size(); ++i) {
        const Symbol basic = m_deferredRows[i];
        if (m_deferredAt[basic] == i && !carried(basic))
            settle(basic);
    }
    // A carried row written out by another's settling (a symbol that entered it) is carried no more.
    std::erase_if(m_carried, [&](const Carried& c) { return m_deferredAt[c.basic] == notDeferred; });
    size_t kept = 0;
    for (size_t i = 0; i < m_deferredRows.size(); ++i) {
        const Symbol basic = m_deferredRows[i];
        if (m_deferredAt[basic] == i) {
            std::swap(m_deferred[kept], m_deferred[i]);
            m_deferredRows[kept] = basic;
            m_deferredAt[basic] = static_cast<uint32_t>(kept++);
        }
    }
    for (size_t i = kept; i < m_deferredRows.size(); ++i) {
        for (const auto& term : m_deferred[i]) {
            if (Column& column = m_columns[term.first]; column.live == 0) {
                column.rows.clear();
                column.gone.clear();
            }
        }
        m_deferred[i].clear();
    }
    m_deferredRows.resize(kept);
}

[[gnu::noinline]] void LayoutSolver::writeOutApart(Symbol basic)
{
    const Row& kept = rowFor(basic);
    Row& source = m_deferredSource;
    if (source.terms.get_allocator() != kept.terms.get_allocator())
        source = emptyRow();
    source.constant = kept.constant;
    source.terms.assign(kept.terms.begin(), kept.terms.end());
    // As settle() merges them, in the order they entered.
    for (const auto& entered : m_deferred[m_deferredAt[basic]]) {
        if (!isBasic(entered.first))
            continue;
        settle(entered.first);
        const double coefficient = source.coefficientFor(ranks(), entered.first);
        if (coefficient == 0)
            continue;
        source.remove(ranks(), entered.first);
        source.insert(ranks(), rowFor(entered.first), coefficient, m_mergeBuffer);
    }
    m_deferredRead = basic;
}

void LayoutSolver::settle(Symbol basic)
{
    uint32_t at = m_deferredAt[basic];
    if (at == notDeferred)
        return;
    m_deferredAt[basic] = notDeferred;
    // The rows merged hold no basic symbol: merging one brings in none of the others.
    for (const auto& entered : m_deferred[at]) {
        if (!isBasic(entered.first))
            continue;
        settle(entered.first);
        mergeInto(basic, rowFor(basic), entered.first, rowFor(entered.first));
    }
}

} // namespace ui
