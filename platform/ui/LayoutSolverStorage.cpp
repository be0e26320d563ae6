#include "platform/ui/LayoutSolver.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <tuple>
#include <utility>

// The solver's tables, handed from one solver to the next.
//
// A screen's solver grows a dozen tables by symbol, and its constraints, rows and variables, in
// doubling steps. In a process where another screen's solver has gone, the heap holds that one's
// memory, but in pieces: the allocator keeps a few small blocks of each size for reuse, and those
// sit between the freed tables. A doubled table needs a block larger than any piece and comes
// from fresh pages past them: a second solve of the same 2,000 relations faulted 20-200 pages
// where the first had made every page it needed. So a solver leaves its tables, emptied, to the
// next one made, which fills them in place.
//
// What stays while no solver holds them is the last solver's tables: their memory, not their
// contents (about 100 bytes a symbol: 0.3 MB for 2,000 relations, 2 MB for the longest list
// measured), and none past largestKept, so a hostile book's thousands of views leave nothing
// behind. The rows' terms and the columns are freed as before: what they leave in pieces still
// costs the largest systems a few fresh pages (docs/performance.md).

namespace ui {

namespace {

constexpr size_t largestKept = size_t { 8 } << 20;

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

auto LayoutSolver::tables()
{
    return std::tie(m_kinds, m_rowOf, m_rank, m_held, m_born, m_columns, m_goneCount, m_reached, m_standIn,
        m_standInOwner, m_shift, m_deferredAt, m_metCount, m_isMarker, m_rows, m_constraints,
        m_variableSymbol, m_values, m_readValues, m_objective.coefficients, m_objective.inNegative, m_given, m_givenHead);
}

auto& LayoutSolver::keptTables()
{
    // Never destroyed: a solver that outlives the statics still has somewhere to leave its tables.
    static auto* kept = new typename Values<decltype(std::declval<LayoutSolver&>().tables())>::Type();
    return *kept;
}

LayoutSolver::LayoutSolver()
{
    std::lock_guard lock(keptLock);
    swapTables(tables(), keptTables());
}

LayoutSolver::~LayoutSolver()
{
    size_t bytes = 0;
    std::apply(
        [&](auto&... table) { ((table.clear(), bytes += table.capacity() * sizeof(*table.data())), ...); },
        tables());
    if (bytes > largestKept)
        return;
    // Freeing the tables made the C library merge the thousands of small blocks freed before them
    // (rows, columns, aliases) into larger free ones; kept, they do not, and the next solver's
    // first large request would pay for the merge. One is made here, after the rest is freed.
    m_aliases.clear();
    m_throughAlias.clear();
    m_aliasedTo.clear();
    m_definitions.clear();
    m_definedIn.clear();
    m_pending.clear();
    m_deferred.clear();
    m_edits.clear();
    m_dormantEdits.clear();
    mergeFreedBlocks();
    // What was kept before (another solver's, not made again since) goes with this one's members.
    std::lock_guard lock(keptLock);
    swapTables(tables(), keptTables());
}

} // namespace ui
