#pragma once

// The memory of the solver's rows and columns: a pool the solver owns and hands to the next solver
// with its tables (LayoutSolverStorage.cpp).
//
// A solve makes and frees thousands of small term vectors as rows grow and merge. Through the C
// library, a second solve in the process met the first one's memory in pieces and faulted fresh
// pages for its growing rows. Here a block freed goes on a list by its size for the next of that
// size, and a new one is cut from the pool's slabs in order; when the solver goes, every block is
// back and the next solver cuts its blocks from the first slab again, so its rows lie on the pages
// the last solve touched. (std::pmr::unsynchronized_pool_resource over an upstream that kept its
// chunks met the fresh-page budget too, but cost most solves 2-7% more instructions, where this
// costs them 2-14% less: docs/performance.md.)

#include <cassert>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LECTORO_SOLVER_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LECTORO_SOLVER_POOL_ASAN 1
#endif
#endif
#if LECTORO_SOLVER_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace ui {

// Under the address sanitizer the pool marks what no row owns (a freed block, a slab's uncut
// rest, a block's bytes past what was asked) as out of bounds, so a row read after it was
// freed or past its end is caught as it would be in the C library's memory.
inline void solverPoolPoison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes)
{
#if LECTORO_SOLVER_POOL_ASAN
    __asan_poison_memory_region(block, bytes);
#endif
}
inline void solverPoolUnpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes)
{
#if LECTORO_SOLVER_POOL_ASAN
    __asan_unpoison_memory_region(block, bytes);
#endif
}

class SolverPool {
public:
    SolverPool() = default;
    SolverPool(const SolverPool&) = delete;
    SolverPool& operator=(const SolverPool&) = delete;
    ~SolverPool();

    void* allocate(size_t bytes)
    {
        if (bytes > largestBlock) [[unlikely]]
            return ::operator new(bytes);
        ++m_live;
        const size_t size = sizeClass(bytes);
        if (FreeBlock* block = m_free[size]) {
            solverPoolUnpoison(block, sizeof(FreeBlock));
            m_free[size] = block->next;
            solverPoolPoison(block, blockBytes(size));
            solverPoolUnpoison(block, bytes);
            return block;
        }
        void* block = cut(blockBytes(size));
        solverPoolUnpoison(block, bytes);
        return block;
    }
    void deallocate(void* block, size_t bytes) noexcept
    {
        if (bytes > largestBlock) [[unlikely]] {
            ::operator delete(block);
            return;
        }
        assert(m_live > 0);
        --m_live;
        const size_t size = sizeClass(bytes);
        solverPoolUnpoison(block, sizeof(FreeBlock));
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = m_free[size];
        m_free[size] = freed;
        solverPoolPoison(block, blockBytes(size));
    }

    // With every block given back: the next blocks are cut from the first slab again, and the
    // slabs past `keptBytes` go back to the C library.
    void rewind(size_t keptBytes);
    size_t slabBytes() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        char* begin;
        size_t bytes;
    };
    // Sizes by sixteen bytes up to 128, then four to each doubling (at most a fifth of a block
    // unused); larger blocks come from the C library.
    static constexpr size_t largestBlock = size_t { 256 } << 10;
    static constexpr size_t sizeCount = 8 + 4 * 11 + 1;
    static size_t sizeClass(size_t bytes)
    {
        if (bytes <= 128)
            return (bytes + 15) >> 4;
        const int doubling = 63 - __builtin_clzll(bytes - 1); // 2^doubling < bytes <= 2^(doubling + 1)
        const size_t step = size_t { 1 } << (doubling - 2);
        const size_t quarter = (bytes - (size_t { 1 } << doubling) + step - 1) >> (doubling - 2);
        return 8 + 4 * static_cast<size_t>(doubling - 7) + quarter;
    }
    static size_t blockBytes(size_t size)
    {
        if (size <= 8)
            return size << 4;
        const size_t doubling = 7 + (size - 9) / 4;
        const size_t quarter = (size - 9) % 4 + 1;
        return (size_t { 1 } << doubling) + (quarter << (doubling - 2));
    }
    void* cut(size_t bytes);

    FreeBlock* m_free[sizeCount] = {};
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    std::vector<Slab> m_slabs;
    size_t m_nextSlab = 0;
    size_t m_live = 0;
};

// An allocator over a SolverPool, or the C library's where none was named (an empty row made in
// passing). Unlike std::pmr::polymorphic_allocator it travels with the memory it made: a move or a
// swap takes the pool along, so terms swapped between a pooled row and another always go back to
// the pool that made them. A copy assigned into a vector keeps that vector's pool.
template <typename T> class PooledAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    PooledAllocator() noexcept = default;
    explicit PooledAllocator(SolverPool* pool) noexcept
        : m_pool(pool)
    {
    }
    template <typename U>
    PooledAllocator(const PooledAllocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
        : m_pool(other.pool())
    {
    }

    T* allocate(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        return static_cast<T*>(m_pool ? m_pool->allocate(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, size_t count) noexcept
    {
        if (m_pool)
            m_pool->deallocate(block, count * sizeof(T));
        else
            ::operator delete(block);
    }

    // A row grown by resize() is written at once (a merge, a copy): its new terms are left as they
    // are rather than zeroed first, a pass over a long list's row each time it grows.
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    SolverPool* pool() const noexcept { return m_pool; }
    template <typename U> bool operator==(const PooledAllocator<U>& other) const noexcept
    {
        return m_pool == other.pool();
    }

private:
    SolverPool* m_pool = nullptr;
};

} // namespace ui
