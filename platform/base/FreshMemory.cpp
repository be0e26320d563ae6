#include "platform/base/FreshMemory.h"
#include "platform/base/KeepFreedMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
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

// The first piece that holds the heap below a reserve's huge pages, which shows whether the
// heap grows at its end; the rest of the way is held by one piece more.
constexpr size_t skipPiece = 120 * 1024;
// From this size a reserve of the main thread's heap is made in huge pages, one of 2 MB for a
// reserve of up to about 1.8 MB: below it, the small pages it asks for cost less than that.
constexpr size_t smallestHugeReserve = 1024 * 1024;


bool hugePagesGiven()
{
    static const bool given = [] {
        // "always" or "madvise" marked as the mode in force: advised memory gets huge pages.
        FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!file)
            return false;
        char mode[128] = {};
        size_t read = std::fread(mode, 1, sizeof mode - 1, file);
        std::fclose(file);
        std::string_view text(mode, read);
        return text.find("[always]") != std::string_view::npos || text.find("[madvise]") != std::string_view::npos;
    }();
    return given;
}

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

namespace {

void releaseSkipped(void* skipped)
{
    while (skipped) {
        void* next = *static_cast<void**>(skipped);
        std::free(skipped);
        skipped = next;
    }
}

// A reserve on the main thread's heap made in huge pages, where the system gives them: on a
// virtual machine a small page costs about 10 µs on first use even when asked for at once, a
// huge page about 0.4 ms for 2 MB. The heap's stretch up to the next huge page is held by
// pieces never written past their headers (chained through their first bytes, let go with
// the reserve), so what follows is cut from the huge pages; those are then grown as one block
// never written inside, advised, asked for, and given back to the heap for the reserve to
// lend. The allocator maps a block that large apart from its heap until it has had one of the
// kind given back, and then raises its mapping and trimming sizes to it, as for any program
// that frees a large block: a first such block is made and freed for that (its pages never
// written but its header). Answers the huge pages, empty where they could not be made there
// (another thread, another allocator, a system without them).
std::pair<char*, char*> tryHugePages(size_t bytes, void*& skipped)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!hugePagesGiven() || ::gettid() != ::getpid())
        return {};
    const size_t hugeBytes = (bytes + 2 * reservePiece + hugePage - 1) / hugePage * hugePage;
    const size_t block = hugeBytes + reservePiece;
    void* volatile firstLarge = std::malloc(block + reservePiece);
    std::free(firstLarge);
    auto hold = [&skipped](size_t size) -> char* {
        auto* piece = static_cast<char*>(std::malloc(size));
        if (piece) {
            *reinterpret_cast<void**>(piece) = skipped;
            skipped = piece;
        }
        return piece;
    };
    char* piece = hold(skipPiece);
    // Only a heap grown at its end: where it has room of its own to lend (a reader opened
    // before), that is used as it is.
    if (!piece || static_cast<char*>(::sbrk(0)) > piece + skipPiece + 2 * hugePage / 8)
        return {};
    // A page past the first piece and the header the allocator writes after it.
    auto* first = reinterpret_cast<char*>(
        (reinterpret_cast<uintptr_t>(piece) + skipPiece + 4096 + hugePage - 1) & ~(uintptr_t { hugePage - 1 }));
    // The rest of the way to the first huge page in one piece, ending where the block's header
    // lies, just below it: each piece's header and each growth of the heap faults a small page
    // in (pieces of 120 KB took about twenty such faults, some 0.2 ms on a virtual machine).
    // A piece of n bytes takes n + 8 (its size written before it), in steps of 16; the way
    // left is at least a page (`first` lies a page past the first piece).
    if (char* next = piece + ::malloc_usable_size(piece) + sizeof(size_t); next < first) {
        // Less than a huge page and a page is left to the boundary where the pieces come from
        // the heap's end; anything else (another allocator's pieces, lying anywhere) is not
        // asked for, and neither is a piece cut from anywhere but where the last one ended.
        const auto gap = static_cast<size_t>(first - next);
        if (gap > hugePage + 4096 || hold(gap - sizeof(size_t)) != next)
            return {};
    }
    auto* grown = static_cast<char*>(std::malloc(block));
    if (!grown)
        return {};
    // Its header below the huge pages, and its end (where the allocator writes the next
    // header) past them.
    if (grown > first || grown + 4096 < first || static_cast<char*>(::sbrk(0)) < grown + block) {
        std::free(grown);
        return {};
    }
    char* last = first + hugeBytes;
    ::madvise(first, hugeBytes, MADV_HUGEPAGE);
    ::madvise(first, hugeBytes, populateWrite);
    std::free(grown);
    return { first, last };
#else
    (void)bytes;
    (void)skipped;
    return {};
#endif
}

std::pair<char*, char*> growInHugePages(size_t bytes, void*& skipped)
{
    auto grown = tryHugePages(bytes, skipped);
    if (!grown.first) {
        releaseSkipped(skipped);
        skipped = nullptr;
    }
    return grown;
}

} // namespace

FreshHeapReserve::FreshHeapReserve(size_t bytes)
{
    bytes = std::min(bytes, largestReserve);
    if (bytes < 2 * reservePiece)
        return;
    std::vector<void*> pieces;
    pieces.reserve(bytes / reservePiece);
    void* skipped = nullptr;
    char* askedFrom = nullptr;
    char* asked = nullptr;
    if (bytes >= smallestHugeReserve) {
        auto [first, last] = growInHugePages(bytes, skipped);
        askedFrom = first;
        asked = last;
    }
    const bool inHugePages = askedFrom != nullptr;
    // The allocator grows its heap by more than a piece and marks the end of each piece it
    // cuts with the rest's size, on the page after it: cut one by one, every piece would
    // fault a page in before any could be asked for. Where the heap grows at the program
    // break (the main thread's), each growth is asked for as soon as it is made, and the
    // pieces that follow are cut from pages already there.
    for (size_t made = 0; made < bytes; made += reservePiece) {
        void* piece = std::malloc(reservePiece);
        if (!piece)
            break;
        pieces.push_back(piece);
        auto* start = std::max(static_cast<char*>(piece), asked);
        auto* end = static_cast<char*>(::sbrk(0));
        if (!inHugePages && end > start && static_cast<size_t>(end - start) <= bytes + reservePiece * 4) {
            prefaultPages(start, static_cast<size_t>(end - start));
            if (!askedFrom)
                askedFrom = start;
            asked = end;
        }
    }
    if (pieces.empty()) {
        releaseSkipped(skipped);
        return;
    }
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
    // The fence carries the chain of pieces that hold the heap below the huge pages.
    *static_cast<void**>(m_fence) = skipped;
}

FreshHeapReserve::~FreshHeapReserve()
{
    if (!m_fence)
        return;
    releaseSkipped(*static_cast<void**>(m_fence));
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
