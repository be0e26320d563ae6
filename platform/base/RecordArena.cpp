#include "platform/base/RecordArena.h"

#include "platform/base/FreshMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace base {

namespace {

// The first block is a few pages: most tables are short.
constexpr size_t firstBlockBytes = 16 * 1024;
// Past this the blocks stop growing: a long table's next block is never more than this
// beyond what it needs.
constexpr size_t largestBlockBytes = 8 * 1024 * 1024;
// From this size a block starts and ends on huge pages' bounds, so that all of it can be
// given them.
constexpr size_t hugePageBytes = 2 * 1024 * 1024;
constexpr size_t smallestHugeBlock = 2 * hugePageBytes;

} // namespace

RecordArena::~RecordArena() = default;

void RecordArena::FreeBlock::operator()(std::byte* block) const noexcept
{
    std::free(block);
}

void* RecordArena::allocate(size_t bytes, size_t alignment)
{
    std::lock_guard lock(m_mutex);
    const auto alignedFrom = [alignment](std::byte* at) {
        const auto address = reinterpret_cast<uintptr_t>(at);
        return reinterpret_cast<std::byte*>((address + alignment - 1) & ~(uintptr_t { alignment } - 1));
    };
    if (std::byte* start = m_next ? alignedFrom(m_next) : nullptr;
        start && start <= m_end && static_cast<size_t>(m_end - start) >= bytes) {
        m_next = start + bytes;
        return start;
    }
    // A list larger than the blocks grown so far gets a block of its own size at least.
    const size_t grown = m_blocks.empty() ? firstBlockBytes : std::min(largestBlockBytes, 4 * m_lastBlock);
    size_t size = std::max(grown, bytes + alignof(std::max_align_t));
    const bool huge = size >= smallestHugeBlock;
    if (huge)
        size = (size + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    if (size < bytes)
        throw std::bad_alloc();
    void* memory = std::aligned_alloc(huge ? hugePageBytes : alignof(std::max_align_t), size);
    if (!memory)
        throw std::bad_alloc();
    std::unique_ptr<std::byte, FreeBlock> block(static_cast<std::byte*>(memory));
    if (huge)
        adviseHugePages(block.get(), size);
    std::byte* start = alignedFrom(block.get());
    std::byte* end = block.get() + size;
    m_blocks.push_back(std::move(block));
    m_next = start + bytes;
    m_end = end;
    m_reserved += size;
    m_lastBlock = size;
    return start;
}

size_t RecordArena::reserved() const
{
    std::lock_guard lock(m_mutex);
    return m_reserved;
}

} // namespace base
