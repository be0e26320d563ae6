#pragma once

// A benchmark program's main, run in a process set up as the host sets up its own: memory freed
// stays for what follows (base::keepFreedMemory()), so the faults a warm case reports are its
// own fresh memory, not the C library handing the heap back between iterations.
//
//     int main(int argc, char** argv) { return benchwork::runAsHost(argc, argv); }

#include "platform/base/KeepFreedMemory.h"

#include <benchmark/benchmark.h>

namespace benchwork {

inline int runAsHost(int argc, char** argv)
{
    base::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchwork
