#pragma once

// Memory a process has not touched yet costs a page fault per 4 KB on its first write, and on
// a virtual machine a fault costs more than much of the work that fills the page. Asking the
// system for a block's pages in one call makes them several times cheaper.

#include <cstddef>
#include <memory>

namespace base {

// Makes the whole pages inside [start, start + bytes) present and writable, in one call.
// Contents are left as they are. Only a hint: where the system cannot, the pages are
// faulted in one by one as they are first written, as without it.
void prefaultPages(void* start, size_t bytes);

// An allocator whose blocks come with their pages present: for a large block that is filled
// at once (a book's records), made by std::allocate_shared or a container.
template <class T>
struct PrefaultingAllocator {
    using value_type = T;

    PrefaultingAllocator() = default;
    template <class U>
    PrefaultingAllocator(const PrefaultingAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        T* block = std::allocator<T>().allocate(count);
        prefaultPages(block, count * sizeof(T));
        return block;
    }
    void deallocate(T* block, size_t count) noexcept { std::allocator<T>().deallocate(block, count); }

    template <class U>
    bool operator==(const PrefaultingAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace base
