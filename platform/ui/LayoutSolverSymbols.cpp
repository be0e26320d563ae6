// Symbols' and variables' lifetimes: made, held while something names them, and taken back
// onto a free list once nothing does, so a screen whose views come and go (a table's cells
// as it scrolls) keeps the solver's tables at the size of what is on screen.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <functional>

namespace ui {

LayoutSolver::Symbol LayoutSolver::newSymbol(Kind kind)
{
    ++m_madeSinceCollect;
    if (!m_freeSymbols.empty()) {
        // Every per-symbol entry of a free symbol is as a new one's: isFree() saw to that.
        Symbol symbol = m_freeSymbols.back();
        m_freeSymbols.pop_back();
        m_kinds[symbol] = kind;
        m_rank[symbol] = symbol;
        m_held[symbol] = 1;
        m_born[symbol] = m_births++;
        m_folded[symbol] = noSymbol;
        if (symbol < m_partner.size())
            m_partner[symbol] = noSymbol;
        return symbol;
    }
    Symbol symbol = static_cast<Symbol>(m_kinds.size());
    m_kinds.push_back(kind);
    m_rank.push_back(symbol);
    m_rowOf.push_back(-1);
    m_columns.push_back(emptyColumn());
    m_goneCount.push_back(0);
    m_reached.push_back(0);
    m_standIn.push_back(noSymbol);
    m_standInOwner.push_back(noSymbol);
    m_folded.push_back(noSymbol);
    m_shift.push_back(0);
    m_deferredAt.push_back(notDeferred);
    m_held.push_back(1);
    m_born.push_back(m_births++);
    return symbol;
}

LayoutSolver::Variable LayoutSolver::newVariable()
{
    collectSymbols();
    if (!m_freeVariables.empty()) {
        Variable variable = m_freeVariables.back();
        m_freeVariables.pop_back();
        m_variableSymbol[variable] = newSymbol(Kind::External);
        m_values[variable] = 0;
        // The relations the id's last variable had are gone, but their terms may still be listed.
        if (variable < m_givenHead.size())
            m_givenHead[variable] = ConstraintEntry::noGiven;
        return variable;
    }
    Variable variable = static_cast<Variable>(m_variableSymbol.size());
    m_variableSymbol.push_back(newSymbol(Kind::External));
    m_values.push_back(0);
    return variable;
}

void LayoutSolver::releaseVariable(Variable variable)
{
    // A waiting relation names variables by id, and a released id is made again.
    flushPending();
    if (variable >= m_variableSymbol.size() || m_variableSymbol[variable] == noSymbol)
        return;
    Symbol symbol = m_variableSymbol[variable];
    if (!m_held[symbol])
        return;
    dissolveAliasesOf(variable);
    removeEditVariable(variable);
    m_held[symbol] = 0;
    m_releasedVariables.push_back(variable);
}

double LayoutSolver::value(Variable variable) const
{
    return variable < m_values.size() ? m_values[variable] : 0.0;
}

bool LayoutSolver::isFree(Symbol symbol) const
{
    const Column& column = m_columns[symbol];
    return !m_held[symbol] && m_rowOf[symbol] < 0 && column.live == 0 && m_deferredAt[symbol] == notDeferred
        && m_standIn[symbol] == noSymbol && m_standInOwner[symbol] == noSymbol
        && !m_objective.holds(symbol) && !m_definitions.count(symbol) && !m_definedIn.count(symbol);
}

// A stand-in no row holds, none names and whose row has let it go stands for nothing: its
// definition goes, and the stand-ins it named may follow on a later collection.
bool LayoutSolver::dropStandIn(Symbol standIn)
{
    auto defined = m_definitions.find(standIn);
    if (defined == m_definitions.end() || m_columns[standIn].live != 0 || m_definedIn.count(standIn)
        || m_objective.holds(standIn))
        return false;
    if (Symbol owner = m_standInOwner[standIn]; owner != noSymbol && m_standIn[owner] == standIn)
        return false;
    for (const auto& term : defined->second) {
        auto named = m_definedIn.find(term.first);
        auto& users = named->second;
        users.erase(std::remove(users.begin(), users.end(), standIn), users.end());
        if (users.empty())
            m_definedIn.erase(named);
    }
    m_definitions.erase(defined);
    m_standInOwner[standIn] = noSymbol;
    m_held[standIn] = 0;
    return true;
}

// Runs between calls, when no row is being made: a walk over every symbol, once as many
// have been made since the last one as were in use after it, so it costs each symbol made a
// constant.
void LayoutSolver::collectSymbols()
{
    if (m_madeSinceCollect < m_collectAfter)
        return;
    m_madeSinceCollect = 0;
    settleDeferred();
    std::vector<Symbol> standIns;
    standIns.reserve(m_definitions.size());
    for (const auto& [standIn, definition] : m_definitions)
        standIns.push_back(standIn);
    // The latest first: dropping one may leave the ones it named unnamed.
    std::sort(standIns.begin(), standIns.end(), [&](Symbol a, Symbol b) { return m_born[a] > m_born[b]; });
    for (Symbol standIn : standIns)
        dropStandIn(standIn);
    std::vector<uint8_t> wasFree(m_kinds.size(), 0);
    for (Symbol symbol : m_freeSymbols)
        wasFree[symbol] = 1;
    bool freedAny = false;
    for (Symbol symbol = 0; symbol < m_kinds.size(); ++symbol) {
        if (wasFree[symbol] || !isFree(symbol))
            continue;
        Column& column = m_columns[symbol];
        column.rows.clear();
        column.rows.shrink_to_fit();
        column.gone.clear();
        column.gone.shrink_to_fit();
        m_reached[symbol] = 0;
        m_shift[symbol] = 0;
        m_freeSymbols.push_back(symbol);
        wasFree[symbol] = 1;
        freedAny = true;
    }
    m_collectAfter = std::max<size_t>(64, m_kinds.size() - m_freeSymbols.size());
    if (!freedAny)
        return;
    std::erase_if(m_infeasible, [&](Symbol s) { return wasFree[s] != 0; });
    std::erase_if(m_releasedVariables, [&](Variable variable) {
        if (!wasFree[m_variableSymbol[variable]])
            return false;
        m_variableSymbol[variable] = noSymbol;
        m_values[variable] = 0;
        m_freeVariables.push_back(variable);
        return true;
    });
    // Lowest ids first: the tables' tails go unused when the panel shrinks again.
    std::sort(m_freeSymbols.begin(), m_freeSymbols.end(), std::greater<>());
}

} // namespace ui
