#include "platform/base/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace base {
namespace {

struct Cell {
    size_t start = 0;
    size_t end = 0;
    double border = 0;
    bool operator==(const Cell&) const = default;
};
using Cells = std::vector<Cell, ArenaAllocator<Cell>>;

// Lists of every length, from a few cells to one larger than any block grown so far, each
// aligned, none overlapping another, and every one still holding what was written into it
// after all are made.
TEST(RecordArena, ListsAreAlignedApartAndKeepTheirCells)
{
    auto arena = std::make_shared<RecordArena>();
    std::vector<Cells> lists;
    const std::vector<size_t> lengths = { 1, 4, 4, 3, 1000, 7, 600'000, 2, 4 };
    for (size_t length : lengths) {
        Cells& cells = lists.emplace_back(ArenaAllocator<Cell>(arena));
        cells.reserve(length);
        for (size_t index = 0; index < length; ++index)
            cells.push_back({ index, length, static_cast<double>(lists.size()) });
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cells.data()) % alignof(Cell), 0u);
    }
    for (size_t list = 0; list < lists.size(); ++list) {
        ASSERT_EQ(lists[list].size(), lengths[list]);
        for (size_t index = 0; index < lengths[list]; ++index)
            ASSERT_EQ(lists[list][index], (Cell { index, lengths[list], static_cast<double>(list + 1) }));
        for (size_t other = list + 1; other < lists.size(); ++other) {
            const auto* a = lists[list].data();
            const auto* b = lists[other].data();
            EXPECT_TRUE(a + lists[list].size() <= b || b + lists[other].size() <= a) << list << " and " << other;
        }
    }
    // The 600,000 cells (14 MB) took a block of their own; the rest share small ones.
    EXPECT_GE(arena->reserved(), 600'000 * sizeof(Cell));
    EXPECT_LT(arena->reserved(), 2 * 600'000 * sizeof(Cell) + (8u << 20));
}

// A copy is made with the standard allocator (a part read so far outlives the arena's
// records or not, as it likes); a move takes the arena along; the lists keep the arena alive
// after its last other owner lets it go.
TEST(RecordArena, CopiesAreTheirOwnAndMovesAndListsKeepTheArena)
{
    std::weak_ptr<RecordArena> watched;
    Cells kept;
    {
        auto arena = std::make_shared<RecordArena>();
        watched = arena;
        Cells cells { ArenaAllocator<Cell>(arena) };
        cells.assign({ { 1, 2, 0 }, { 2, 3, 1 } });
        Cells copy = cells;
        EXPECT_EQ(copy, cells);
        EXPECT_EQ(copy.get_allocator().arena(), nullptr);
        Cells assigned;
        assigned = cells;
        EXPECT_EQ(assigned.get_allocator().arena(), nullptr);
        kept = std::move(cells);
        EXPECT_EQ(kept.get_allocator().arena(), arena);
    }
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(kept, (Cells { { 1, 2, 0 }, { 2, 3, 1 } }));
    kept = Cells {};
    EXPECT_TRUE(watched.expired());
}

// Rows copied on the threads that cut a chapter's pages may write into the arena while its
// reading keeps more: every list stays whole.
TEST(RecordArena, ListsMadeOnSeveralThreadsAtOnceStayWhole)
{
    auto arena = std::make_shared<RecordArena>();
    constexpr size_t perThread = 20'000;
    std::vector<std::vector<Cells>> made(4);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < made.size(); ++thread) {
        threads.emplace_back([&, thread] {
            for (size_t list = 0; list < perThread; ++list) {
                Cells& cells = made[thread].emplace_back(ArenaAllocator<Cell>(arena));
                cells.resize(1 + list % 5, Cell { thread, list, 0 });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (size_t thread = 0; thread < made.size(); ++thread) {
        for (size_t list = 0; list < perThread; ++list) {
            const Cells& cells = made[thread][list];
            ASSERT_EQ(cells.size(), 1 + list % 5);
            ASSERT_TRUE(std::all_of(cells.begin(), cells.end(), [&](const Cell& cell) { return cell == Cell { thread, list, 0 }; }));
        }
    }
}

TEST(RecordArena, ASizeNoBlockCanHoldIsRefused)
{
    auto arena = std::make_shared<RecordArena>();
    ArenaAllocator<Cell> allocator(arena);
    EXPECT_THROW(allocator.allocate(static_cast<size_t>(-1) / sizeof(Cell) + 1), std::bad_array_new_length);
    EXPECT_THROW(arena->allocate(static_cast<size_t>(-1) - 8, 8), std::bad_alloc);
}

} // namespace
} // namespace base
