#include "companion/books/XmlTreeMemory.h"

#include "platform/base/FreshMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace companion {

namespace {

thread_local XmlTreeMemory* innermost = nullptr;

// The rooms detached from their threads (XmlTreeMemory::detach), few and rarely any: a free
// looks at them only while there are some.
// Never destroyed: a book kept until the process ends frees its blocks after every static
// of this file would have gone.
std::atomic<size_t> detachedCount { 0 };
std::mutex& detachedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<std::pair<const unsigned char*, size_t>>& detachedRooms()
{
    static auto* rooms = new std::vector<std::pair<const unsigned char*, size_t>>;
    return *rooms;
}

// As the allocator aligns its blocks.
constexpr size_t blockAlignment = 16;

// The functions the reader had before (its own, or a host's), which every block outside a
// room still goes to.
pugi::allocation_function outsideAllocate = nullptr;
pugi::deallocation_function outsideDeallocate = nullptr;

void* allocateTreeMemory(size_t bytes)
{
    if (void* block = XmlTreeMemory::take(bytes))
        return block;
    return outsideAllocate(bytes);
}

void freeTreeMemory(void* block)
{
    if (!XmlTreeMemory::holds(block))
        outsideDeallocate(block);
}

// Set as the library is loaded, before any of its threads reads a tree, for every thread:
// with no room open, a tree's memory is what it was.
const bool installed = [] {
    outsideAllocate = pugi::get_memory_allocation_function();
    outsideDeallocate = pugi::get_memory_deallocation_function();
    pugi::set_memory_management_functions(allocateTreeMemory, freeTreeMemory);
    return true;
}();

} // namespace

XmlTreeMemory::XmlTreeMemory(size_t bytes)
{
    m_outer = innermost;
    innermost = this;
    // Address room only: a page is backed when first written, the rest never.
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (bytes == 0 || mapping == MAP_FAILED)
        return;
    m_data = static_cast<unsigned char*>(mapping);
    m_size = bytes;
    base::adviseHugePages(m_data, m_size);
}

XmlTreeMemory::~XmlTreeMemory()
{
    if (m_detached) {
        std::lock_guard lock(detachedMutex());
        auto& rooms = detachedRooms();
        std::erase(rooms, std::pair<const unsigned char*, size_t> { m_data, m_size });
        detachedCount.store(rooms.size(), std::memory_order_release);
    } else {
        innermost = m_outer;
    }
    if (m_data)
        ::munmap(m_data, m_size);
}

void XmlTreeMemory::detach()
{
    if (m_detached || innermost != this)
        return;
    innermost = m_outer;
    m_outer = nullptr;
    m_detached = true;
    if (!m_data)
        return;
    std::lock_guard lock(detachedMutex());
    auto& rooms = detachedRooms();
    rooms.emplace_back(m_data, m_size);
    detachedCount.store(rooms.size(), std::memory_order_release);
}

void* XmlTreeMemory::take(size_t bytes)
{
    XmlTreeMemory* room = innermost;
    if (!room || !room->m_data)
        return nullptr;
    const size_t start = (room->m_used + blockAlignment - 1) & ~(blockAlignment - 1);
    if (start > room->m_size || bytes > room->m_size - start)
        return nullptr;
    room->m_used = start + bytes;
    return room->m_data + start;
}

bool XmlTreeMemory::holds(const void* block)
{
    const auto* at = static_cast<const unsigned char*>(block);
    for (const XmlTreeMemory* room = innermost; room; room = room->m_outer) {
        if (room->m_data && at >= room->m_data && at < room->m_data + room->m_size)
            return true;
    }
    if (detachedCount.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard lock(detachedMutex());
    return std::any_of(detachedRooms().begin(), detachedRooms().end(),
        [at](const auto& room) { return at >= room.first && at < room.first + room.second; });
}

} // namespace companion
