// The stand-ins for the markers of required equalities: one symbol written into the rows that
// hold a new row's subject in place of its markers, each defined by them (m_definitions), written
// out again where a removal needs its markers' columns whole, or where a row holds most of them.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ui {

// The stand-ins whose definitions reach `symbol`, through others or not.
void LayoutSolver::reachingStandIns(Symbol symbol, std::vector<Symbol>& found)
{
    size_t first = found.size();
    // Definitions form a graph without cycles in which one stand-in may be reached along many
    // paths: each is taken once, or the walk grows with the number of paths, not of stand-ins.
    if (++m_reachedMark == 0) {
        std::fill(m_reached.begin(), m_reached.end(), 0);
        m_reachedMark = 1;
    }
    auto users = [&](Symbol named) {
        auto it = m_definedIn.find(named);
        if (it == m_definedIn.end())
            return;
        for (Symbol standIn : it->second) {
            if (m_reached[standIn] != m_reachedMark) {
                m_reached[standIn] = m_reachedMark;
                found.push_back(standIn);
            }
        }
    };
    users(symbol);
    for (size_t at = first; at < found.size(); ++at)
        users(found[at]);
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
        [&](Symbol a, Symbol b) { return m_born[a] < m_born[b]; });
}

// Writes out, in the rows and the objective that use them, the stand-ins that reach `symbol`,
// so that its column lists every row that depends on it: what a removal pivots over. The
// latest first: the stand-ins a definition names are written out after it.
void LayoutSolver::expandStandIns(Symbol symbol)
{
    std::vector<Symbol> found;
    reachingStandIns(symbol, found);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        Symbol standIn = *it;
        Row definition;
        auto defined = m_definitions.find(standIn);
        definition.terms = std::move(defined->second);
        m_definitions.erase(defined);
        sortByRank(definition.terms);
        for (const auto& term : definition.terms) {
            auto named = m_definedIn.find(term.first);
            auto& users = named->second;
            users.erase(std::remove(users.begin(), users.end(), standIn), users.end());
            if (users.empty())
                m_definedIn.erase(named);
        }
        if (Symbol owner = m_standInOwner[standIn]; owner != noSymbol && m_standIn[owner] == standIn)
            m_standIn[owner] = noSymbol;
        m_standInOwner[standIn] = noSymbol;
        m_held[standIn] = 0;
        Symbols users = column(standIn);
        for (Symbol basic : users) {
            Row& target = rowFor(basic);
            mergeInto(basic, target, standIn, definition);
        }
        substituteInObjective(m_objective, standIn, definition);
        if (m_artificial)
            substituteInObjective(*m_artificial, standIn, definition);
    }
}

// A stand-in's definition keeps its markers by id (a moved constant sums them in that order); a
// merge reads it by rank.
LayoutSolver::Row LayoutSolver::definitionRow(Symbol standIn) const
{
    Row definition = emptyRow();
    definition.terms = m_definitions.at(standIn);
    sortByRank(definition.terms);
    return definition;
}

// The rows of `users` that now hold `standIn` beside most of the markers it stands for take its
// definition instead, which cancels what it can: the two side by side are zero together, but
// each later pivot would carry both on. A row that holds fewer keeps the stand-in: written out,
// the markers it does not hold would join it.
void LayoutSolver::cancelStandIn(Symbol standIn, const Symbols& users)
{
    if (++m_reachedMark == 0) {
        std::fill(m_reached.begin(), m_reached.end(), 0);
        m_reachedMark = 1;
    }
    const uint32_t mark = m_reachedMark;
    for (Symbol basic : users)
        m_reached[basic] = mark;
    // Each user's count of the markers it holds, by whichever walk is shorter: the markers'
    // columns (short where stand-ins keep them so) or the users' rows (which can be long). Each
    // meeting is counted in place: a grid whose columns are aligned, added shuffled, met its
    // users hundreds of times each through hundreds of markers, and sorting every meeting to
    // count them was most of its solve; its columns there are longer than its users' rows.
    if (m_metCount.size() < m_kinds.size())
        m_metCount.resize(m_kinds.size(), 0);
    const auto& markers = m_definitions.at(standIn);
    std::vector<Symbol>& met = m_metRows;
    met.clear();
    size_t throughColumns = 0, throughRows = 0;
    for (const auto& term : markers)
        throughColumns += m_columns[term.first].rows.size();
    for (Symbol basic : users)
        throughRows += isBasic(basic) ? rowFor(basic).terms.size() : 0;
    if (throughColumns <= throughRows) {
        for (const auto& [marker, coefficient] : markers) {
            for (Symbol basic : column(marker)) {
                if (m_reached[basic] == mark && m_metCount[basic]++ == 0)
                    met.push_back(basic);
            }
        }
    } else {
        // The stand-in's markers flagged, each user's row's terms looked up there.
        if (m_isMarker.size() < m_kinds.size())
            m_isMarker.resize(m_kinds.size(), 0);
        for (const auto& term : markers)
            m_isMarker[term.first] = 1;
        for (Symbol basic : users) {
            // A user listed twice is counted once, as the columns would count it.
            if (m_reached[basic] != mark || !isBasic(basic) || m_metCount[basic] != 0)
                continue;
            uint32_t held = 0;
            for (const auto& term : rowFor(basic).terms)
                held += m_isMarker[term.first];
            if (held != 0) {
                m_metCount[basic] = held;
                met.push_back(basic);
            }
        }
        for (const auto& term : markers)
            m_isMarker[term.first] = 0;
    }
    if (met.empty())
        return;
    // In the order of their ids, as the rows are written.
    std::sort(met.begin(), met.end());
    Row definition = definitionRow(standIn);
    for (Symbol basic : met) {
        const size_t held = m_metCount[basic];
        m_metCount[basic] = 0;
        if (2 * held < definition.terms.size() || !isBasic(basic) || m_deferredAt[basic] != notDeferred)
            continue;
        Row& target = rowFor(basic);
        if (target.coefficientFor(ranks(), standIn) != 0)
            mergeInto(basic, target, standIn, definition);
    }
}

} // namespace ui
