// The tableau's bookkeeping: rows as sorted term vectors, the columns that say which rows
// mention a symbol, substitution and pivots, the objective, and the stand-ins for the markers
// of required equalities.

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

// Rows

double LayoutSolver::Row::coefficientFor(Symbol symbol) const
{
    auto it = std::lower_bound(terms.begin(), terms.end(), symbol,
        [](const std::pair<Symbol, double>& term, Symbol s) { return term.first < s; });
    return it != terms.end() && it->first == symbol ? it->second : 0.0;
}

void LayoutSolver::Row::insert(Symbol symbol, double coefficient)
{
    auto it = std::lower_bound(terms.begin(), terms.end(), symbol,
        [](const std::pair<Symbol, double>& term, Symbol s) { return term.first < s; });
    if (it != terms.end() && it->first == symbol) {
        it->second += coefficient;
        if (nearZero(it->second))
            terms.erase(it);
        return;
    }
    if (!nearZero(coefficient))
        terms.insert(it, { symbol, coefficient });
}

void LayoutSolver::Row::insert(const Row& other, double coefficient)
{
    constant += other.constant * coefficient;
    std::vector<std::pair<Symbol, double>> merged;
    merged.reserve(terms.size() + other.terms.size());
    size_t i = 0, j = 0;
    while (i < terms.size() || j < other.terms.size()) {
        if (j == other.terms.size() || (i < terms.size() && terms[i].first < other.terms[j].first)) {
            merged.push_back(terms[i++]);
        } else if (i == terms.size() || other.terms[j].first < terms[i].first) {
            double c = other.terms[j].second * coefficient;
            if (!nearZero(c))
                merged.push_back({ other.terms[j].first, c });
            ++j;
        } else {
            double c = terms[i].second + other.terms[j].second * coefficient;
            if (!nearZero(c))
                merged.push_back({ terms[i].first, c });
            ++i;
            ++j;
        }
    }
    terms.swap(merged);
}

void LayoutSolver::Row::remove(Symbol symbol)
{
    auto it = std::lower_bound(terms.begin(), terms.end(), symbol,
        [](const std::pair<Symbol, double>& term, Symbol s) { return term.first < s; });
    if (it != terms.end() && it->first == symbol)
        terms.erase(it);
}

void LayoutSolver::Row::negate()
{
    constant = -constant;
    for (auto& term : terms)
        term.second = -term.second;
}

// 0 = constant + a·symbol + rest  becomes  symbol = -(constant + rest) / a.
void LayoutSolver::Row::solveFor(Symbol symbol)
{
    double a = coefficientFor(symbol);
    remove(symbol);
    double factor = -1.0 / a;
    constant *= factor;
    for (auto& term : terms)
        term.second *= factor;
}

// lhs = constant + a·rhs + rest  becomes  rhs = …, with lhs among the terms.
void LayoutSolver::Row::solveFor(Symbol lhs, Symbol rhs)
{
    insert(lhs, -1.0);
    solveFor(rhs);
}

void LayoutSolver::addToColumns(Symbol basic, const Row& row)
{
    for (const auto& [symbol, coefficient] : row.terms)
        addToColumn(symbol, basic);
}

void LayoutSolver::addToColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    column.rows.push_back(basic);
    ++column.live;
    // Past twice what it holds, the column sheds its stale entries, so that one nobody reads
    // does not grow without end (a column that grows with its rows is not scanned for it).
    if (column.rows.size() >= 64 && column.rows.size() > 2 * column.live)
        this->column(symbol);
}

void LayoutSolver::dropFromColumns(const Row& row)
{
    for (const auto& term : row.terms)
        --m_columns[term.first].live;
}

const std::vector<LayoutSolver::Symbol>& LayoutSolver::column(Symbol symbol)
{
    Column& column = m_columns[symbol];
    // As many entries as rows holding the symbol: none is stale or listed twice.
    if (column.rows.size() == column.live)
        return column.rows;
    if (++m_seenMark == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_seenMark = 1;
    }
    size_t kept = 0;
    for (Symbol basic : column.rows) {
        if (m_rowOf[basic] < 0 || m_seen[basic] == m_seenMark || rowFor(basic).coefficientFor(symbol) == 0)
            continue;
        m_seen[basic] = m_seenMark;
        column.rows[kept++] = basic;
    }
    column.rows.resize(kept);
    assert(kept == column.live);
    return column.rows;
}

void LayoutSolver::setBasic(Symbol basic, Row&& row)
{
    int32_t index;
    if (!m_freeRows.empty()) {
        index = m_freeRows.back();
        m_freeRows.pop_back();
    } else {
        index = static_cast<int32_t>(m_rows.size());
        m_rows.emplace_back();
    }
    m_rows[static_cast<size_t>(index)].basic = basic;
    m_rows[static_cast<size_t>(index)].row = std::move(row);
    m_rowOf[basic] = index;
    m_standIn[basic] = noSymbol;
    addToColumns(basic, m_rows[static_cast<size_t>(index)].row);
}

LayoutSolver::Row LayoutSolver::takeRow(Symbol basic)
{
    m_standIn[basic] = noSymbol;
    int32_t index = m_rowOf[basic];
    dropFromColumns(m_rows[static_cast<size_t>(index)].row);
    Row row = std::move(m_rows[static_cast<size_t>(index)].row);
    m_rows[static_cast<size_t>(index)].basic = noSymbol;
    m_rows[static_cast<size_t>(index)].row = Row {};
    m_rowOf[basic] = -1;
    m_freeRows.push_back(index);
    return row;
}

// target := target − (its `replaced` term) + coefficient × source, keeping the columns
// right as it goes (no copy of the row before).
void LayoutSolver::mergeInto(Symbol basic, Row& target, Symbol replaced, const Row& source, double coefficient)
{
    target.constant += source.constant * coefficient;
    // The merged terms go into the buffer the previous merge left behind, and the row's old
    // buffer is kept for the next: no allocation per merge once they are large enough. It is
    // written by index (its size only grows, never cleared), which keeps the loop free of the
    // checks of push_back: a container's pivot merges into thousands of rows.
    std::vector<std::pair<Symbol, double>> merged = std::move(m_mergeBuffer);
    const auto& mine = target.terms;
    const auto& theirs = source.terms;
    if (merged.size() < mine.size() + theirs.size())
        merged.resize(mine.size() + theirs.size());
    auto* out = merged.data();
    size_t k = 0;
    // The row's stand-in no longer stands for its markers once they change.
    bool markersChange = kindOf(replaced) == Kind::Dummy;
    auto takeMine = [&](size_t i) {
        if (mine[i].first != replaced)
            out[k++] = mine[i];
        else
            --m_columns[replaced].live;
    };
    auto takeTheirs = [&](size_t j) {
        double c = theirs[j].second * coefficient;
        if (!nearZero(c)) {
            out[k++] = { theirs[j].first, c };
            m_entered.push_back(theirs[j].first);
            markersChange = markersChange || kindOf(theirs[j].first) == Kind::Dummy;
        }
    };
    size_t i = 0, j = 0;
    while (i < mine.size() && j < theirs.size()) {
        Symbol a = mine[i].first, b = theirs[j].first;
        if (a < b) {
            takeMine(i++);
        } else if (b < a) {
            takeTheirs(j++);
        } else {
            double c = mine[i].second + theirs[j].second * coefficient;
            if (!nearZero(c))
                out[k++] = { a, c };
            else
                --m_columns[a].live;
            markersChange = markersChange || kindOf(a) == Kind::Dummy;
            ++i;
            ++j;
        }
    }
    while (i < mine.size())
        takeMine(i++);
    while (j < theirs.size())
        takeTheirs(j++);
    merged.resize(k);
    if (markersChange)
        m_standIn[basic] = noSymbol;
    target.terms.swap(merged);
    m_mergeBuffer = std::move(merged);
    // Listed once the row holds them: a column tidied on the way reads the rows.
    for (Symbol symbol : m_entered)
        addToColumn(symbol, basic);
    m_entered.clear();
}

// Replaces `symbol` by its row everywhere it appears.
void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    std::vector<Symbol> users = column(symbol);
    for (Symbol basic : users) {
        Row& target = rowFor(basic);
        double coefficient = target.coefficientFor(symbol);
        if (coefficient == 0)
            continue;
        mergeInto(basic, target, symbol, row, coefficient);
        if (isRestricted(basic) && target.constant < 0)
            m_infeasible.push_back(basic);
    }
    substituteInObjective(m_objective, symbol, row);
    if (m_artificial)
        substituteInObjective(*m_artificial, symbol, row);
}

double LayoutSolver::objectiveCoefficient(const Objective& objective, Symbol symbol) const
{
    auto it = objective.coefficients.find(symbol);
    return it == objective.coefficients.end() ? 0.0 : it->second;
}

void LayoutSolver::addToObjective(Objective& objective, Symbol symbol, double coefficient)
{
    auto it = objective.coefficients.try_emplace(symbol, 0.0).first;
    it->second += coefficient;
    // Markers of required equalities (and their stand-ins) stay at zero
    // and never enter; the objective still carries them, for the removal that frees one.
    if (nearZero(it->second)) {
        objective.coefficients.erase(it);
        objective.negative.erase(symbol);
    } else if (it->second < -epsilon && kindOf(symbol) != Kind::Dummy) {
        objective.negative.insert(symbol);
    } else {
        objective.negative.erase(symbol);
    }
}

void LayoutSolver::addToObjective(Objective& objective, const Row& row, double coefficient)
{
    objective.constant += row.constant * coefficient;
    for (const auto& [symbol, c] : row.terms)
        addToObjective(objective, symbol, c * coefficient);
}

void LayoutSolver::substituteInObjective(Objective& objective, Symbol symbol, const Row& row)
{
    auto it = objective.coefficients.find(symbol);
    if (it == objective.coefficients.end())
        return;
    double c = it->second;
    objective.coefficients.erase(it);
    objective.negative.erase(symbol);
    addToObjective(objective, row, c);
}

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
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end());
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
        std::vector<Symbol> users = column(standIn);
        for (Symbol basic : users) {
            Row& target = rowFor(basic);
            mergeInto(basic, target, standIn, definition, target.coefficientFor(standIn));
        }
        substituteInObjective(m_objective, standIn, definition);
        if (m_artificial)
            substituteInObjective(*m_artificial, standIn, definition);
    }
}

void LayoutSolver::pivot(Symbol leaving, Symbol entering)
{
    Row row = takeRow(leaving);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    setBasic(entering, std::move(row));
}

} // namespace ui
