#pragma once

// Small records made by the hundred thousand and let go together (a long table's cells, a
// list of a few for each of its rows): cut one after the other from blocks of their own,
// not one allocation each. The allocator would grow its heap for them a page at a time, a
// fault for every 4 KB on first use (on a virtual machine dearer than the reading that fills
// them); the blocks grow fourfold, and from a few megabytes on lie on huge pages' bounds and
// are advised them (FreshMemory.h), one fault for every 2 MB. A small table's few cells take
// a small block.
//
// Nothing is given back before the arena goes, with the last list holding memory of it: a
// list made once and kept (a row's cells, reserved at their count) wastes nothing; one grown
// or rewritten many times would.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

namespace base {

class RecordArena {
public:
    RecordArena() = default;
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `bytes` aligned to `alignment` (at most that of std::max_align_t); throws
    // std::bad_alloc where no block can be had. Any thread.
    void* allocate(size_t bytes, size_t alignment);
    // The bytes the blocks hold, used or not.
    size_t reserved() const;

private:
    struct FreeBlock {
        void operator()(std::byte* block) const noexcept;
    };
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<std::byte, FreeBlock>> m_blocks;
    size_t m_lastBlock = 0;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
    size_t m_reserved = 0;
};

// A list's allocator that cuts its memory from an arena it shares, or, made without one,
// is the standard allocator. A list copied is made with the standard allocator: a copy (a
// part of a chapter read so far, a page's rows) lives apart from the records it was copied
// from. A list moved, or swapped, takes its arena along.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    ArenaAllocator() noexcept = default;
    explicit ArenaAllocator(std::shared_ptr<RecordArena> arena) noexcept
        : m_arena(std::move(arena))
    {
    }
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept
        : m_arena(other.arena())
    {
    }

    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (!m_arena)
            return std::allocator<T>().allocate(count);
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* block, size_t count) noexcept
    {
        if (!m_arena)
            std::allocator<T>().deallocate(block, count);
    }

    ArenaAllocator select_on_container_copy_construction() const noexcept { return {}; }
    const std::shared_ptr<RecordArena>& arena() const noexcept { return m_arena; }

    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept
    {
        return m_arena == other.arena();
    }

private:
    std::shared_ptr<RecordArena> m_arena;
};

} // namespace base
