#include "platform/base/FreshMemory.h"
#include "platform/base/KeepFreedMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>
#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace base {

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int populateWrite = MADV_POPULATE_WRITE;
#else
constexpr int populateWrite = 23; // the value every Linux since 5.14 knows
#endif

// Below this a call costs about what the faults it saves do.
constexpr size_t fewestPages = 4;

// Pieces of a reserve stay below the size from which the allocator maps a block of its own
// (128 KB unless a larger block was freed before), so they come from its ordinary heap.
constexpr size_t reservePiece = 64 * 1024;
// Past this a reserve is not worth its memory: a hostile book's sizes are not trusted.
constexpr size_t largestReserve = 16 * 1024 * 1024;

constexpr size_t hugePage = size_t { 2 } << 20;

// The last block given back, kept for the next that fits in it.
struct SpareBlock {
    void* mapping = nullptr;
    size_t mapped = 0;
    size_t usable = 0;
    unsigned char* data = nullptr;
};
std::mutex spareLock;
SpareBlock spare;

} // namespace

void prefaultPages(void* start, size_t bytes)
{
    static const auto pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto first = (reinterpret_cast<uintptr_t>(start) + pageSize - 1) & ~(pageSize - 1);
    auto end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(pageSize - 1);
    if (end <= first || (end - first) / pageSize < fewestPages)
        return;
    // A system older than the call answers EINVAL and the pages fault in as they are written.
    ::madvise(reinterpret_cast<void*>(first), end - first, populateWrite);
}

void releasePagesPast(void* start, size_t used, size_t bytes)
{
    static const auto pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<uintptr_t>(start);
    const auto first = (base + used + pageSize - 1) & ~(pageSize - 1);
    const auto end = (base + bytes) & ~(pageSize - 1);
    if (used >= bytes || end <= first)
        return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void adviseHugePages(void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto first = (reinterpret_cast<uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(hugePage - 1);
    if (end <= first || end - first < 2 * hugePage)
        return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

FreshHeapReserve::FreshHeapReserve(size_t bytes)
{
    bytes = std::min(bytes, largestReserve);
    if (bytes < 2 * reservePiece)
        return;
    std::vector<void*> pieces;
    pieces.reserve(bytes / reservePiece);
    // The allocator grows its heap by more than a piece and marks the end of each piece it
    // cuts with the rest's size, on the page after it: cut one by one, every piece would
    // fault a page in before any could be asked for. Where the heap grows at the program
    // break (the main thread's), each growth is asked for as soon as it is made, and the
    // pieces that follow are cut from pages already there.
    char* askedFrom = nullptr;
    char* asked = nullptr;
    for (size_t made = 0; made < bytes; made += reservePiece) {
        void* piece = std::malloc(reservePiece);
        if (!piece)
            break;
        pieces.push_back(piece);
        auto* start = std::max(static_cast<char*>(piece), asked);
        auto* end = static_cast<char*>(::sbrk(0));
        if (end > start && static_cast<size_t>(end - start) <= bytes + reservePiece * 4) {
            prefaultPages(start, static_cast<size_t>(end - start));
            if (!askedFrom)
                askedFrom = start;
            asked = end;
        }
    }
    if (pieces.empty())
        return;
    // Pieces cut one after the other lie side by side: their pages are asked for in runs.
    auto byAddress = pieces;
    std::sort(byAddress.begin(), byAddress.end());
    for (size_t first = 0; first < byAddress.size();) {
        size_t last = first;
        while (last + 1 < byAddress.size()
            && static_cast<char*>(byAddress[last + 1]) - static_cast<char*>(byAddress[last]) <= static_cast<ptrdiff_t>(reservePiece + 64))
            ++last;
        auto* runStart = static_cast<char*>(byAddress[first]);
        auto* runEnd = static_cast<char*>(byAddress[last]) + reservePiece;
        if (!(askedFrom && runStart >= askedFrom && runEnd <= asked))
            prefaultPages(runStart, static_cast<size_t>(runEnd - runStart));
        first = last + 1;
    }
    // The highest piece is kept: it keeps the others, once freed, from joining the heap's
    // end, which the allocator gives back to the system past a size.
    m_fence = byAddress.back();
    for (void* piece : pieces) {
        if (piece != m_fence)
            std::free(piece);
    }
}

FreshHeapReserve::~FreshHeapReserve()
{
    std::free(m_fence);
}

FreshBlock::FreshBlock(size_t bytes)
{
    if (bytes == 0)
        return;
    {
        std::lock_guard lock(spareLock);
        if (spare.mapping && spare.usable >= bytes) {
            m_mapping = std::exchange(spare.mapping, nullptr);
            m_mapped = spare.mapped;
            m_usable = spare.usable;
            m_data = spare.data;
        }
    }
    if (m_mapping) {
        // Its pages are present already: clearing them is a fraction of what new ones cost.
        std::memset(m_data, 0, bytes);
        return;
    }
    // Rounded up to whole huge pages, and one more, so the block can start on a huge page's
    // boundary: the system backs only whole, aligned huge pages with one.
    const bool huge = bytes >= hugePage;
    const size_t rounded = huge ? (bytes + hugePage - 1) & ~(hugePage - 1) : bytes;
    const size_t mapped = huge ? rounded + hugePage : bytes;
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    m_mapping = mapping;
    m_mapped = mapped;
    m_usable = rounded;
    auto address = reinterpret_cast<uintptr_t>(mapping);
    if (huge) {
        address = (address + hugePage - 1) & ~(hugePage - 1);
#ifdef MADV_HUGEPAGE
        // Advice only: without huge pages the memory is the same, faulted in smaller pages.
        ::madvise(reinterpret_cast<void*>(address), rounded, MADV_HUGEPAGE);
#endif
    }
    m_data = reinterpret_cast<unsigned char*>(address);
}

FreshBlock::~FreshBlock()
{
    if (!m_mapping)
        return;
    {
        // The larger of this block and the one kept already is kept.
        std::lock_guard lock(spareLock);
        if (!spare.mapping || spare.usable < m_usable) {
            std::swap(spare.mapping, m_mapping);
            std::swap(spare.mapped, m_mapped);
            std::swap(spare.usable, m_usable);
            std::swap(spare.data, m_data);
        }
    }
    if (m_mapping)
        ::munmap(m_mapping, m_mapped);
}

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixed thresholds also end the library's own adjustment of them, which raised them only
    // after a large block had been freed once, and lowered them never.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace base
