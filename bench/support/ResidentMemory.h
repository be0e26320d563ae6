// The process's resident size now and at its peak, for benchmarks that report what a run kept
// in memory.
#pragma once

#include <cstddef>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace benchbooks {

inline double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

inline double residentMegabytes()
{
    return residentBytes() / (1024.0 * 1024.0);
}

// The most the process has held resident since it started, for a run's peak.
inline double peakResidentMB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace benchbooks
