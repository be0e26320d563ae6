#include "platform/base/FreshMemory.h"

#include <cstdint>
#include <sys/mman.h>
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

} // namespace base
