#pragma once

// Memory a process has not touched yet costs a page fault per 4 KB on its first write, and on
// a virtual machine a fault costs more than much of the work that fills the page. Asking the
// system for a block's pages in one call makes them several times cheaper.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace base {

// Makes the whole pages inside [start, start + bytes) present and writable, in one call.
// Contents are left as they are. Only a hint: where the system cannot, the pages are
// faulted in one by one as they are first written, as without it.
void prefaultPages(void* start, size_t bytes);

// Advice that the whole huge pages inside [start, start + bytes) be backed by huge pages as
// they are first written: for a large block filled bit by bit (a chapter's text, its records
// growing), one fault for each 2 MB instead of one for each 4 KB. Only advice: where the
// system has no huge pages to give, the pages fault in as without it; a block of less than
// two huge pages is left as it is.
void adviseHugePages(void* start, size_t bytes);

// `items` given room for `capacity` in a block advised as above before anything is written
// to it, its elements then moved in: growing a vector of large records, where the copy into
// the new block would otherwise fault its pages in one by one. No smaller than it holds.
template <class T, class Allocator>
void reserveInHugePages(std::vector<T, Allocator>& items, size_t capacity)
{
    if (capacity <= items.capacity())
        return;
    std::vector<T, Allocator> bigger(items.get_allocator());
    bigger.reserve(capacity);
    adviseHugePages(bigger.data(), capacity * sizeof(T));
    bigger.insert(bigger.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.swap(bigger);
}

// Room for one more in `items`, doubling as push_back would but in huge pages once it is large.
template <class T, class Allocator>
void makeRoomForOneMore(std::vector<T, Allocator>& items)
{
    if (items.size() < items.capacity())
        return;
    reserveInHugePages(items, std::max<size_t>(16, 2 * items.capacity()));
}

// The whole pages of [start, start + bytes) past its first `used` bytes given back to the
// system: their contents are gone (they read as zeros if ever read again, and cost memory
// again only once written). Only advice: where the system cannot, they stay as they were.
void releasePagesPast(void* start, size_t used, size_t bytes);

// A list (or text) done growing made to hold no more memory than it needs. A small one is
// shrunk as shrink_to_fit does; a large one keeps its block and its place, the pages of its
// spare room given back, rather than being copied whole into fresh memory (a fault for every
// page of the copy) to give back at most the room past it. Its capacity stays as it was.
template <class Container>
void giveBackSpareRoom(Container& items)
{
    using T = typename Container::value_type;
    // A text's block holds its terminating zero past its size.
    constexpr size_t terminator = std::is_same_v<T, char> ? 1 : 0;
    const size_t used = (items.size() + terminator) * sizeof(T);
    const size_t held = (items.capacity() + terminator) * sizeof(T);
    constexpr size_t copiedBelow = size_t { 1 } << 20;
    if (held < copiedBelow)
        items.shrink_to_fit();
    else
        releasePagesPast(items.data(), used, held);
}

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

// While it lives, the calling thread's next small allocations, up to about `bytes` of them,
// are carved from pages asked for in one call: for a step that makes thousands of small
// records and texts at once (a page book's pages). The allocator is lent that much memory
// (at most 16 MB), present, in pieces below its own large-block size; the highest piece is
// held while the reserve lives, so the others, freed, are not handed back to the system with
// the heap's end but stay one free block the allocations that follow are cut from. What is
// left unused goes back when the reserve ends. Only an arrangement of memory: an allocator
// that places blocks elsewhere pays the faults as without it.
class FreshHeapReserve {
public:
    explicit FreshHeapReserve(size_t bytes);
    ~FreshHeapReserve();
    FreshHeapReserve(const FreshHeapReserve&) = delete;
    FreshHeapReserve& operator=(const FreshHeapReserve&) = delete;

private:
    void* m_fence = nullptr;
};

// A large block of its own for memory written whole at once (a painted picture, megabytes
// of which every pixel is filled first), asked for in huge pages where the system has them:
// a few faults instead of one for every 4 KB. It comes zeroed, as fresh memory does. The
// last block given back is kept (as the allocator keeps a large block freed) and cleared
// for the next that fits in it: a picture after pictures pays for no new memory.
class FreshBlock {
public:
    // Null data() when the memory cannot be had.
    explicit FreshBlock(size_t bytes);
    ~FreshBlock();
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;

    unsigned char* data() const { return m_data; }

private:
    void* m_mapping = nullptr;
    size_t m_mapped = 0;
    size_t m_usable = 0;
    unsigned char* m_data = nullptr;
};

} // namespace base
