// The tableau's bookkeeping: rows as sorted term vectors, the columns that say which rows
// mention a symbol, substitution and pivots, and the objective (the stand-ins for the markers of
// required equalities: LayoutSolverStandIns.cpp).

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/LayoutSolverColumn.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {

// Rows

namespace {

// The first of the terms in [first, last) whose key is not below `key`, by halving without a branch
// on the comparison: each step picks the half by a select the processor does not guess. A row
// added out of the layout's order is searched at a place that differs from row to row, and each
// guessed step of a library search was a coin toss.
template <typename It, typename KeyOf> It firstNotBelow(It first, It last, uint32_t key, KeyOf keyOf)
{
    auto length = last - first;
    if (length <= 0)
        return first;
    while (length > 1) {
        const auto half = length / 2;
        first = keyOf(first[half]) < key ? first + half : first;
        length -= half;
    }
    return first + (keyOf(*first) < key);
}

// Where `symbol` is, or would go, in terms sorted by rank; by id while no symbol has a rank of
// its own (`rank` null), as most solvers never have.
template <typename Terms> auto rankedPlace(Terms& terms, const uint32_t* rank, uint32_t symbol)
{
    if (!rank)
        return firstNotBelow(terms.begin(), terms.end(), symbol, [](const auto& term) { return term.first; });
    return firstNotBelow(terms.begin(), terms.end(), rank[symbol], [rank](const auto& term) { return rank[term.first]; });
}

} // namespace

double LayoutSolver::Row::coefficientFor(const uint32_t* rank, Symbol symbol) const
{
    auto it = rankedPlace(terms, rank, symbol);
    return it != terms.end() && it->first == symbol ? it->second : 0.0;
}

double LayoutSolver::Row::coefficientFor(const uint32_t* rank, Symbol symbol, size_t& fromEnd) const
{
    const size_t size = terms.size();
    if (fromEnd - 1 < size && terms[size - fromEnd].first == symbol)
        return terms[size - fromEnd].second;
    auto it = rankedPlace(terms, rank, symbol);
    if (it == terms.end() || it->first != symbol)
        return 0.0;
    fromEnd = static_cast<size_t>(terms.end() - it);
    return it->second;
}

void LayoutSolver::Row::insert(const uint32_t* rank, Symbol symbol, double coefficient)
{
    auto it = rankedPlace(terms, rank, symbol);
    if (it != terms.end() && it->first == symbol) {
        it->second += coefficient;
        if (nearZero(it->second))
            terms.erase(it);
        return;
    }
    if (!nearZero(coefficient))
        terms.insert(it, { symbol, coefficient });
}

void LayoutSolver::Row::insert(
    const uint32_t* rank, const Row& other, double coefficient, std::vector<Entry>& scratch)
{
    constant += other.constant * coefficient;
    if (scratch.size() < terms.size() + other.terms.size())
        scratch.resize(std::max(terms.size() + other.terms.size(), 2 * scratch.size()));
    auto* out = scratch.data();
    size_t k = 0;
    auto merge = [&](auto key) {
        size_t i = 0, j = 0;
        while (i < terms.size() || j < other.terms.size()) {
            if (j == other.terms.size()
                || (i < terms.size() && key(terms[i].first) < key(other.terms[j].first))) {
                out[k++] = terms[i++];
            } else if (i == terms.size() || key(other.terms[j].first) < key(terms[i].first)) {
                double c = other.terms[j].second * coefficient;
                if (!nearZero(c))
                    out[k++] = { other.terms[j].first, c };
                ++j;
            } else {
                double c = terms[i].second + other.terms[j].second * coefficient;
                if (!nearZero(c))
                    out[k++] = { terms[i].first, c };
                ++i;
                ++j;
            }
        }
    };
    if (rank)
        merge([rank](Symbol s) { return rank[s]; });
    else
        merge([](Symbol s) { return s; });
    // Room for the marker and error a new row takes next, which would otherwise copy it again.
    if (terms.capacity() < k) {
        terms.clear();
        terms.reserve(k + 3);
    }
    terms.assign(out, out + k);
}

void LayoutSolver::Row::remove(const uint32_t* rank, Symbol symbol)
{
    auto it = rankedPlace(terms, rank, symbol);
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
// In one pass: a stay's row in a long list is hundreds of terms, and taking the symbol out
// moved those after it before the scaling walked them all again.
void LayoutSolver::Row::solveFor(const uint32_t* rank, Symbol symbol)
{
    auto it = rankedPlace(terms, rank, symbol);
    const bool held = it != terms.end() && it->first == symbol;
    double factor = -1.0 / (held ? it->second : 0.0);
    constant *= factor;
    Entry* const begin = terms.data();
    Entry* const end = begin + terms.size();
    Entry* const at = held ? begin + (it - terms.begin()) : end;
    // A row solved for a subject held with −1 (a stay's own error) keeps its coefficients.
    if (factor != 1.0) {
        for (Entry* term = begin; term != at; ++term)
            term->second *= factor;
    }
    if (!held)
        return;
    for (Entry* term = at + 1; term != end; ++term)
        term[-1] = { term->first, term->second * factor };
    terms.pop_back();
}

// lhs = constant + a·rhs + rest  becomes  rhs = …, with lhs among the terms.
void LayoutSolver::Row::solveFor(const uint32_t* rank, Symbol lhs, Symbol rhs)
{
    insert(rank, lhs, -1.0);
    solveFor(rank, rhs);
}

// A stay's row in a long list lists its new basic symbol in hundreds of columns: the table of
// columns read once, not again after each store that might have moved it.
void LayoutSolver::addToColumns(Symbol basic, const Row& row)
{
    Column* const columns = m_columns.data();
    for (const Entry& term : row.terms) {
        Column& column = columns[term.first];
        if (column.rows.size() == column.rows.capacity()) [[unlikely]] {
            growColumn(term.first, basic);
            continue;
        }
        column.rows.push_back(basic);
        ++column.live;
    }
}

[[gnu::noinline]] void LayoutSolver::growColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    // A column half stale sheds its stale entries before it grows (which may leave room), so that
    // one nobody reads does not grow without end: a long list's errors, which the rows lose and
    // take again as its heights settle, held twice the entries they needed.
    if (column.gone.size() >= 8 && 2 * column.gone.size() >= column.rows.size())
        this->column(symbol);
    // Most columns hold a few rows: one allocation for them rather than one per doubling.
    if (column.rows.size() == column.rows.capacity())
        column.rows.reserve(std::max<size_t>(8, 2 * column.rows.capacity()));
    column.rows.push_back(basic);
    ++column.live;
}

[[gnu::always_inline]] inline void LayoutSolver::leaveColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    --column.live;
    // The column substitute() walks is rewritten when it ends: nothing to note.
    if (symbol == m_substituting)
        return;
    if (column.gone.size() == column.gone.capacity()) [[unlikely]] {
        noteGone(symbol, basic);
        return;
    }
    column.gone.push_back(basic);
}

[[gnu::noinline]] void LayoutSolver::noteGone(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    // A short column is searched at once: most are, and noting costs them a second buffer.
    if (column.gone.empty() && column.rows.size() <= 16) {
        auto it = std::find(column.rows.begin(), column.rows.end(), basic);
        assert(it != column.rows.end());
        *it = column.rows.back();
        column.rows.pop_back();
        return;
    }
    // A column a third stale sheds its stale entries rather than note more: a long list's errors,
    // which the rows lose and take again as its heights settle, held a stale entry and a note
    // for every two live ones (a tenth of a solve's memory went to them).
    if (column.gone.size() >= 8 && 3 * column.gone.size() >= column.rows.size()) {
        // `basic` is still listed and not yet noted: counted live for the shedding.
        ++column.live;
        this->column(symbol);
        --column.live;
        column.gone.push_back(basic);
        return;
    }
    column.gone.reserve(std::max<size_t>(8, 2 * column.gone.capacity()));
    column.gone.push_back(basic);
}

void LayoutSolver::dropFromColumns(Symbol basic, const Row& row)
{
    for (const auto& term : row.terms)
        leaveColumn(term.first, basic);
}

LayoutSolver::Symbols& LayoutSolver::column(Symbol symbol)
{
    Column& column = m_columns[symbol];
    if (column.gone.empty())
        return column.rows;
    // Each noted row takes out one of its entries: a row that lost the symbol and took it again
    // is listed twice and noted once.
    for (Symbol basic : column.gone)
        ++m_goneCount[basic];
    // Without a branch on whether a row is noted: the noted rows fall anywhere in the list.
    size_t kept = 0;
    for (Symbol basic : column.rows) {
        const uint32_t noted = m_goneCount[basic];
        const bool keep = noted == 0;
        m_goneCount[basic] = noted - !keep;
        column.rows[kept] = basic;
        kept += keep;
    }
    column.rows.resize(kept);
    column.gone.clear();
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
    m_basicDummies += kindOf(basic) == Kind::Dummy;
    m_standIn[basic] = noSymbol;
    addToColumns(basic, m_rows[static_cast<size_t>(index)].row);
}

LayoutSolver::Row LayoutSolver::takeRow(Symbol basic)
{
    m_standIn[basic] = noSymbol;
    m_basicDummies -= kindOf(basic) == Kind::Dummy;
    int32_t index = m_rowOf[basic];
    dropFromColumns(basic, m_rows[static_cast<size_t>(index)].row);
    Row row = std::move(m_rows[static_cast<size_t>(index)].row);
    m_rows[static_cast<size_t>(index)].basic = noSymbol;
    m_rows[static_cast<size_t>(index)].row = Row {};
    m_rowOf[basic] = -1;
    m_freeRows.push_back(index);
    return row;
}

// target := target with its `replaced` term, c·replaced, written as c × source (replaced's
// row), keeping the columns right as it goes.
// By rank, or by id while no symbol has a rank of its own (no load beside each comparison).
template <bool Ranked>
[[gnu::always_inline]] inline void LayoutSolver::mergeIntoBy(
    Symbol basic, Row& target, Symbol replaced, const Row& source)
{
    const Entry* const begin = target.terms.data();
    const Entry* const mineEnd = begin + target.terms.size();
    const uint32_t* const ranks = m_rank.data();
    auto rank = [ranks](Symbol s) { return Ranked ? ranks[s] : s; };
    auto keyOf = [&rank](const Entry& term) { return rank(term.first); };
    // A substitution merges one row into many written alike, which hold the replaced symbol, and
    // the place the merge starts, as far from their end as the row before: both are looked at
    // there before a search by rank, whose every step waited on a term and then its rank.
    const size_t length = target.terms.size();
    const Entry* skipped = mineEnd;
    if (m_replacedFromEnd - 1 < length && begin[length - m_replacedFromEnd].first == replaced) {
        skipped = mineEnd - m_replacedFromEnd;
    } else {
        skipped = firstNotBelow(begin, mineEnd, rank(replaced), keyOf);
        if (skipped == mineEnd || skipped->first != replaced)
            return;
        m_replacedFromEnd = static_cast<size_t>(mineEnd - skipped);
    }
    // The row's terms before the first the merge changes stay where they are: a row a pivot
    // rewrites most often holds its own view's symbols, made before those of the row merged in
    // or ranked below them (promote()).
    const Entry* mine = skipped;
    if (!source.terms.empty()) {
        const uint32_t firstRank = rank(source.terms.front().first);
        const bool placed = m_mergedFromEnd <= length && (mine = mineEnd - m_mergedFromEnd) <= skipped
            && (mine == begin || rank((mine - 1)->first) < firstRank)
            && (mine == skipped || rank(mine->first) >= firstRank);
        if (!placed) {
            mine = firstNotBelow(begin, skipped, firstRank, keyOf);
            m_mergedFromEnd = static_cast<size_t>(mineEnd - mine);
        }
    }
    const size_t kept = static_cast<size_t>(mine - begin);
    // The rest is merged into a buffer kept from merge to merge and copied back into the row's
    // own storage: rows keep their buffers, and only one that outgrows its own allocates (with
    // room to grow), where handing buffers from row to row had every growing row allocate.
    const size_t most = static_cast<size_t>(mineEnd - mine) + source.terms.size();
    if (m_mergeBuffer.size() < most)
        m_mergeBuffer.resize(std::max(most, 2 * m_mergeBuffer.size()));
    Entry* const first = m_mergeBuffer.data();
    Entry* out = first;
    const double coefficient = skipped->second;
    leaveColumn(replaced, basic);
    target.constant += source.constant * coefficient;
    const Kind* const kinds = m_kinds.data();
    // The row's stand-in no longer stands for its markers once they change.
    bool markersChange = kinds[replaced] == Kind::Dummy;
    // A pivot merges a short row into a thousand longer ones (a container's edit is in every
    // view's row): the runs of the row's own terms between two of the source's are copied by
    // plain loops, short as they are (a library copy per run cost more than the merge), with
    // `replaced` (which the source never holds) left out.
    for (const Entry& term : source.terms) {
        const Symbol symbol = term.first;
        const uint32_t symbolRank = rank(symbol);
        for (; mine != mineEnd && rank(mine->first) < symbolRank; ++mine) {
            *out = *mine;
            out += mine != skipped;
        }
        double c = term.second * coefficient;
        if (mine != mineEnd && mine->first == symbol) {
            c += mine->second;
            ++mine;
            if (nearZero(c)) {
                leaveColumn(symbol, basic);
            } else {
                *out++ = { symbol, c };
            }
        } else if (!nearZero(c)) {
            *out++ = { symbol, c };
            addToColumn(symbol, basic);
        } else {
            continue;
        }
        // Without a branch: a source row's markers fall anywhere among its terms, each test a guess.
        markersChange |= kinds[symbol] == Kind::Dummy;
    }
    for (; mine != mineEnd; ++mine) {
        *out = *mine;
        out += mine != skipped;
    }
    if (markersChange)
        m_standIn[basic] = noSymbol;
    const size_t size = kept + static_cast<size_t>(out - first);
    if (target.terms.capacity() < size) {
        // Room to grow by a quarter: half left a long list's rows a quarter empty at the end,
        // fresh memory every solve from scratch touched, for few copies saved.
        target.terms.reserve(size + size / 4);
    } else if (target.terms.capacity() > 4 * size + 32) [[unlikely]] {
        // A row that was long (a chain's free end, before the rows below it were placed) and is
        // short again lets its buffer go: a tableau of such rows held several times its terms.
        Terms shorter(target.terms.get_allocator());
        shorter.reserve(size + size / 2);
        shorter.assign(target.terms.begin(), target.terms.begin() + static_cast<std::ptrdiff_t>(kept));
        target.terms.swap(shorter);
    }
    target.terms.resize(size);
    std::copy(first, out, target.terms.begin() + static_cast<std::ptrdiff_t>(kept));
}

// Flattened: a build of many files in one unit left the columns' `push_back` out of line here
// (12% of a move), and a template of its own was not flattened there.
[[gnu::flatten]] void LayoutSolver::mergeInto(Symbol basic, Row& target, Symbol replaced, const Row& source)
{
    if (m_promotions != 0)
        mergeIntoBy<true>(basic, target, replaced, source);
    else
        mergeIntoBy<false>(basic, target, replaced, source);
}

// Replaces `symbol` by its row everywhere it appears (but in the external rows deferred while
// an edit moves). The symbol's column is left listing only the rows that still hold it: the
// merges leave none, and a column kept full of stale entries would be scanned when the symbol
// next enters a row.
void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    // Merging adds only the row's symbols to columns, never `symbol`, and only notes the rows
    // that lose `symbol`: the column stays put.
    Symbols& users = column(symbol);
    m_substituting = symbol;
    size_t kept = 0;
    for (size_t i = 0; i < users.size(); ++i) {
        Symbol basic = users[i];
        Row& target = rowFor(basic);
        if (basic == m_settling) [[unlikely]] {
            m_settling = noSymbol;
            replaceRow(basic, target, std::move(m_settled));
            continue;
        }
        if (m_deferExternal && kindOf(basic) == Kind::External && defers(basic, target, row)) {
            defer(basic, symbol, target);
            users[kept++] = basic;
            continue;
        }
        if (m_carryDeferred && carries(basic, target, row)) {
            defer(basic, symbol, target);
            m_carried.push_back({ basic, m_relationsAdded });
            users[kept++] = basic;
            continue;
        }
        mergeInto(basic, target, symbol, row);
        if (isRestricted(basic) && target.constant < 0)
            m_infeasible.push_back(basic);
    }
    m_substituting = noSymbol;
    users.resize(kept);
    m_columns[symbol].gone.clear();
    assert(m_columns[symbol].live == kept);
    // A symbol entering the basis leaves every row: while a relation is added, its column's
    // buffers, as long as a long list's view is tall, go back for the rows that grow next instead
    // of fresh memory. Not while an edit moves: the errors of a container's edit, in every row,
    // enter and leave again at each move.
    if (kept == 0 && m_adding) {
        Symbols(users.get_allocator()).swap(users);
        Symbols(users.get_allocator()).swap(m_columns[symbol].gone);
    }
    substituteInObjective(m_objective, symbol, row);
    if (m_artificial)
        substituteInObjective(*m_artificial, symbol, row);
}

// `target`, `basic`'s row, becomes `replacement`, its columns kept as a merge would keep them.
void LayoutSolver::replaceRow(Symbol basic, Row& target, Row&& replacement)
{
    dropFromColumns(basic, target);
    target.constant = replacement.constant;
    // A long row's buffer goes, as a merge that shortens it lets it go.
    if (target.terms.capacity() > 4 * replacement.terms.size() + 32)
        target.terms = std::move(replacement.terms);
    else
        target.terms.assign(replacement.terms.begin(), replacement.terms.end());
    addToColumns(basic, target);
    m_standIn[basic] = noSymbol;
}

double LayoutSolver::objectiveCoefficient(const Objective& objective, Symbol symbol) const
{
    return objective.at(symbol);
}

void LayoutSolver::addToObjective(Objective& objective, Symbol symbol, double coefficient)
{
    if (symbol >= objective.coefficients.size()) [[unlikely]] {
        // By doubling: the symbols of new relations come one by one.
        objective.coefficients.resize(
            std::max<size_t>({ m_kinds.size(), symbol + 1, 2 * objective.coefficients.size() }), 0.0);
        objective.inNegative.resize(objective.coefficients.size(), 0);
    }
    double& value = objective.coefficients[symbol];
    value += coefficient;
    // Markers of required equalities (and their stand-ins) stay at zero
    // and never enter; the objective still carries them, for the removal that frees one.
    bool negative = false;
    if (nearZero(value))
        value = 0;
    else
        negative = value < -epsilon && kindOf(symbol) != Kind::Dummy;
    if (negative == static_cast<bool>(objective.inNegative[symbol]))
        return;
    objective.inNegative[symbol] = negative;
    if (negative)
        objective.negative.insert(symbol);
    else
        objective.negative.erase(symbol);
}

// A stay's error entering writes a view's whole row into the objective, each folded term twice:
// the common step (the coefficient moves, its sign as it was) is done here in place, and only a
// coefficient that changes sign, or a table too short, goes the long way.
void LayoutSolver::addToObjective(Objective& objective, const Row& row, double coefficient)
{
    objective.constant += row.constant * coefficient;
    if (objective.coefficients.size() < m_kinds.size()) [[unlikely]] {
        for (const auto& [symbol, c] : row.terms) {
            addToObjective(objective, symbol, c * coefficient);
            if (const Symbol minus = m_folded[symbol]; minus != noSymbol)
                addToObjective(objective, minus, -c * coefficient);
        }
        return;
    }
    double* const values = objective.coefficients.data();
    const uint8_t* const inNegative = objective.inNegative.data();
    const Kind* const kinds = m_kinds.data();
    const Symbol* const folded = m_folded.data();
    auto add = [&](Symbol symbol, double amount) {
        double& value = values[symbol];
        const double sum = value + amount;
        // Most stay positive (an error's weight and what the rows written into it moved it by): they
        // need neither the kind nor the zero test.
        if (sum > epsilon && !inNegative[symbol]) [[likely]] {
            value = sum;
            return;
        }
        const bool negative = sum < -epsilon && kinds[symbol] != Kind::Dummy;
        if (nearZero(sum) || negative != static_cast<bool>(inNegative[symbol])) [[unlikely]] {
            addToObjective(objective, symbol, amount);
            return;
        }
        value = sum;
    };
    for (const auto& [symbol, c] : row.terms) {
        add(symbol, c * coefficient);
        // A folded wish's plus stands for its minus too, with the other sign.
        if (const Symbol minus = folded[symbol]; minus != noSymbol)
            add(minus, -c * coefficient);
    }
}

void LayoutSolver::substituteInObjective(Objective& objective, Symbol symbol, const Row& row)
{
    if (!objective.holds(symbol))
        return;
    double c = objective.coefficients[symbol];
    objective.coefficients[symbol] = 0;
    if (objective.inNegative[symbol]) {
        objective.inNegative[symbol] = 0;
        objective.negative.erase(symbol);
    }
    addToObjective(objective, row, c);
}

// A moved edit swaps what holds its container at each change of the active constraints: the
// leaving row, one grid row's slacks and errors, is merged into every view's row (a thousand in a
// grid of 500 views), and back at the next move. Sorted by id, its symbols fall wherever the order
// of adding left them among each row's own: added in any order but the layout's, every merge
// copied the row in short runs of random length, each end mispredicted (a third more time a move
// than in order). The symbols of such a row are raised above every id, in the order they have,
// and every row that holds one is sorted again, once: from then on they stay together at the end
// of each row, and the merges of later moves leave the rows' own terms in place. Only the ranks
// move, never a value: each term of a merge is what it was, and the choices that keep the first
// of equals read the rows by id (byId()).
void LayoutSolver::promote(Row& source)
{
    if (++m_reachedMark == 0) {
        std::fill(m_reached.begin(), m_reached.end(), 0);
        m_reachedMark = 1;
    }
    const uint32_t mark = m_reachedMark;
    std::vector<Symbol> raised;
    for (const auto& term : source.terms) {
        if (m_rank[term.first] >= promotedRank)
            continue;
        if (m_promotions == UINT32_MAX - promotedRank) [[unlikely]]
            break;
        m_rank[term.first] = promotedRank + m_promotions++;
        raised.push_back(term.first);
    }
    if (raised.empty())
        return;
    sortByRank(source.terms);
    for (Symbol symbol : raised) {
        for (Symbol basic : column(symbol)) {
            if (m_reached[basic] == mark)
                continue;
            m_reached[basic] = mark;
            sortByRank(rowFor(basic).terms);
        }
    }
}

void LayoutSolver::sortByRank(Terms& terms) const
{
    if (m_promotions == 0)
        return;
    const uint32_t* const rank = m_rank.data();
    std::sort(terms.begin(), terms.end(),
        [rank](const Entry& a, const Entry& b) { return rank[a.first] < rank[b.first]; });
}

const LayoutSolver::Terms& LayoutSolver::byId(const Row& row) const
{
    if (m_promotions == 0)
        return row.terms;
    m_byId = row.terms;
    std::sort(m_byId.begin(), m_byId.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return m_byId;
}

void LayoutSolver::pivot(Symbol leaving, Symbol entering)
{
    if (isFolded(entering))
        unfold(entering);
    Row row = takeRow(leaving);
    row.solveFor(ranks(), leaving, entering);
    // The leaving row brings the markers of the required equalities it was made of into every
    // row that holds the entering symbol, and the next pivot brings them on again with its own:
    // a grid whose container was held last, after its views, ended with a hundred markers in
    // every row. They are written as one stand-in instead, as a new relation writes the rows it
    // names. Only while a relation is added, which collects the stand-ins no row holds any more:
    // the pivots of a moved edit or constant would leave theirs to pile up for as long as
    // nothing is added, each one more for a moved marker to follow. Nor in the search for a
    // feasible place: its objective, made for the search at the size of the symbols there are,
    // was copied to a larger one for each symbol made during it (a tenth more time for a grid
    // added in order, which gained nothing by it).
    Symbol standIn = noSymbol;
    if (m_adding && !m_artificial && column(entering).size() >= 2)
        standIn = makeStandIn(row, entering);
    if (m_moving && column(entering).size() >= promoteAfter)
        promote(row);
    if (standIn == noSymbol) {
        substitute(entering, row);
        setBasic(entering, std::move(row));
        return;
    }
    const Symbols users = column(entering);
    Row written = emptyRow();
    writeScaled(written, row, 1.0, standIn);
    substitute(entering, written);
    setBasic(entering, std::move(row));
    m_standIn[entering] = standIn;
    cancelStandIn(standIn, users);
}

} // namespace ui
