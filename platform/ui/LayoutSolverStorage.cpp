#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

// The solver's tables and its pool, handed from one solver to the next.
//
// A screen's solver grows a dozen tables by symbol, and its constraints, rows and variables, in
// doubling steps. In a process where another screen's solver has gone, the heap holds that one's
// memory, but in pieces: the allocator keeps a few small blocks of each size for reuse, and those
// sit between the freed tables. A doubled table needs a block larger than any piece and comes
// from fresh pages past them: a second solve of the same 2,000 relations faulted 20-200 pages
// where the first had made every page it needed. So a solver leaves its tables, emptied, to the
// next one made, which fills them in place; and its rows' terms and its columns come from a pool
// it owns (LayoutSolverPool.h), left to the next solver as the tables are, which cuts its blocks
// from the same slabs in the same order.
//
// What stays while no solver holds them is the last solver's: the tables' memory, not their
// contents (about 100 bytes a symbol: 0.3 MB for 2,000 relations, 2 MB for the longest list
// measured), none past largestKept; and the pool's slabs up to largestKeptPool (the slabs past it
// are freed), so a hostile book's thousands of views leave no more than that behind.

namespace ui {

namespace {

constexpr size_t largestKept = size_t { 8 } << 20;
constexpr size_t largestKeptPool = size_t { 32 } << 20;

// The pool's slabs: a small solver's fits in the first, a long list's in a few dozen.
constexpr size_t firstSlab = size_t { 64 } << 10;
constexpr size_t largestSlab = size_t { 1 } << 20;

template <typename Tied> struct Values;
template <typename... Tables> struct Values<std::tuple<Tables&...>> {
    using Type = std::tuple<Tables...>;
};

template <typename Mine, typename Kept> void swapTables(Mine mine, Kept& kept)
{
    std::apply(
        [&](auto&... table) { std::apply([&](auto&... spare) { (table.swap(spare), ...); }, kept); }, mine);
}

std::mutex keptLock;

// A request above the C library's small sizes merges the small blocks it holds freed.
void mergeFreedBlocks()
{
    constexpr size_t large = size_t { 64 } << 10;
    void* volatile block = std::malloc(large);
    std::free(block);
}

} // namespace

SolverPool::~SolverPool()
{
    for (const Slab& slab : m_slabs) {
        solverPoolUnpoison(slab.begin, slab.bytes);
        ::operator delete(slab.begin);
    }
}

void* SolverPool::cut(size_t bytes)
{
    while (m_end - m_cursor < static_cast<std::ptrdiff_t>(bytes)) {
        if (m_nextSlab == m_slabs.size()) {
            const size_t planned = std::min(largestSlab, firstSlab << std::min<size_t>(m_slabs.size(), 8));
            const size_t slabBytes = std::max(planned, bytes);
            m_slabs.push_back({ static_cast<char*>(::operator new(slabBytes)), slabBytes });
            solverPoolPoison(m_slabs.back().begin, slabBytes);
        }
        const Slab& slab = m_slabs[m_nextSlab++];
        m_cursor = slab.begin;
        m_end = slab.begin + slab.bytes;
    }
    void* block = m_cursor;
    m_cursor += bytes;
    return block;
}

void SolverPool::rewind(size_t keptBytes)
{
    assert(m_live == 0);
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    size_t kept = 0;
    size_t count = 0;
    while (count < m_slabs.size() && kept + m_slabs[count].bytes <= keptBytes)
        kept += m_slabs[count++].bytes;
    for (size_t i = count; i < m_slabs.size(); ++i) {
        solverPoolUnpoison(m_slabs[i].begin, m_slabs[i].bytes);
        ::operator delete(m_slabs[i].begin);
    }
    m_slabs.resize(count);
    m_nextSlab = 0;
    m_cursor = m_end = nullptr;
}

size_t SolverPool::slabBytes() const
{
    size_t bytes = 0;
    for (const Slab& slab : m_slabs)
        bytes += slab.bytes;
    return bytes;
}

std::unique_ptr<SolverPool>& LayoutSolver::keptPool()
{
    // Never destroyed, as the tables below.
    static auto* kept = new std::unique_ptr<SolverPool>();
    return *kept;
}

LayoutSolver::Row LayoutSolver::emptyRow() const
{
    return Row { 0, Terms(PooledAllocator<Entry>(m_pool.get())) };
}

LayoutSolver::Column LayoutSolver::emptyColumn() const
{
    const PooledAllocator<Symbol> pooled(m_pool.get());
    return Column { Symbols(pooled), Symbols(pooled), 0 };
}

auto LayoutSolver::tables()
{
    return std::tie(m_kinds, m_rowOf, m_rank, m_held, m_born, m_columns, m_goneCount, m_reached, m_standIn,
        m_folded, m_partner, m_standInOwner, m_shift, m_deferredAt, m_metCount, m_isMarker, m_rows, m_constraints,
        m_variableSymbol, m_values, m_readValues, m_objective.coefficients, m_objective.inNegative, m_given,
        m_givenHead);
}

auto& LayoutSolver::keptTables()
{
    // Never destroyed: a solver that outlives the statics still has somewhere to leave its tables.
    static auto* kept = new typename Values<decltype(std::declval<LayoutSolver&>().tables())>::Type();
    return *kept;
}

LayoutSolver::LayoutSolver()
{
    {
        std::lock_guard lock(keptLock);
        swapTables(tables(), keptTables());
        m_pool.swap(keptPool());
    }
    if (!m_pool)
        m_pool = std::make_unique<SolverPool>();
}

LayoutSolver::~LayoutSolver()
{
    size_t bytes = 0;
    std::apply(
        [&](auto&... table) { ((table.clear(), bytes += table.capacity() * sizeof(*table.data())), ...); },
        tables());
    m_aliases.clear();
    m_throughAlias.clear();
    m_aliasedTo.clear();
    m_definitions.clear();
    m_definedIn.clear();
    m_pending.clear();
    m_deferred.clear();
    m_edits.clear();
    m_dormantEdits.clear();
    m_settled = Row {};
    m_deferredSource = Row {};
    // Every row and column went with the tables: the pool has every block back.
    m_pool->rewind(largestKeptPool);
    const bool keepTables = bytes <= largestKept;
    // Freeing the tables made the C library merge the thousands of small blocks freed before them
    // (aliases, definitions) into larger free ones; kept, they do not, and the next solver's
    // first large request would pay for the merge. One is made here, after the rest is freed.
    if (keepTables)
        mergeFreedBlocks();
    // What was kept before (another solver's, not made again since) goes with this one's members.
    std::lock_guard lock(keptLock);
    if (keepTables)
        swapTables(tables(), keptTables());
    m_pool.swap(keptPool());
}

} // namespace ui
