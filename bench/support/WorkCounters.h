// What a benchmark's timed work cost besides its time: the instructions it ran and the page
// faults it took. On a shared machine a time moves with the load and with fresh memory (a page
// fault in a busy virtual machine costs 10-60 µs); the instructions do not, and the faults say
// how much of a time was fresh memory.
//
// Instructions come from the processor's counter (perf_event_open) where the machine gives it;
// where it does not (many virtual machines), the `instructions` counter is left out and the
// figure comes from Callgrind: a WorkCounters turns Callgrind's collection on for the timed work
// only, so `valgrind --tool=callgrind --collect-atstart=no <benchmark>` counts exactly that work
// (bench/count_instructions.py runs it and divides by the iterations). Page faults come from
// getrusage for the calling thread.
//
// Work spread over threads (a book cut into pages on the worker pool) is counted with
// WorkCounters::Scope::Process: the faults of the whole process, and the instructions of the
// calling thread and of every thread it starts after the counters are made (the counter is
// inherited; threads started before are not counted, so make the counters first). Such work
// leaves Callgrind's collection alone: Callgrind's collection state is each thread's own, so a
// toggle on the calling thread would leave the workers out; count the whole process instead.
//
//     benchwork::WorkCounters work;
//     for (auto _ : state) {
//         work.start();
//         … the work …
//         work.stop();
//     }
//     work.report(state);   // counters: instructions (if counted), faults; per iteration

#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LECTORO_BENCH_CALLGRIND 1
#endif

namespace benchwork {

inline long pageFaults(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

inline long threadPageFaults()
{
    return pageFaults(RUSAGE_THREAD);
}

class WorkCounters {
public:
    enum class Scope { Thread, Process };

    explicit WorkCounters(Scope scope = Scope::Thread)
        : m_faultsOf(scope == Scope::Process ? RUSAGE_SELF : RUSAGE_THREAD)
        , m_togglesCallgrind(scope == Scope::Thread)
    {
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        attr.inherit = scope == Scope::Process ? 1 : 0;
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~WorkCounters()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    WorkCounters(const WorkCounters&) = delete;
    WorkCounters& operator=(const WorkCounters&) = delete;

    // Whether the processor's instruction counter is read (false: Callgrind's is the one).
    bool countsInstructions() const { return m_fd >= 0; }

    void start()
    {
        m_faultsAtStart = pageFaults(m_faultsOf);
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_RESET, 0);
            ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
        }
#ifdef LECTORO_BENCH_CALLGRIND
        if (m_togglesCallgrind)
            CALLGRIND_TOGGLE_COLLECT;
#endif
    }

    void stop()
    {
#ifdef LECTORO_BENCH_CALLGRIND
        if (m_togglesCallgrind)
            CALLGRIND_TOGGLE_COLLECT;
#endif
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
            uint64_t count = 0;
            if (read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count))
                m_instructions += count;
        }
        m_faults += pageFaults(m_faultsOf) - m_faultsAtStart;
        ++m_runs;
    }

    uint64_t instructions() const { return m_instructions; }
    long faults() const { return m_faults; }
    long runs() const { return m_runs; }

    // Per iteration of the benchmark's loop (a loop that times several pieces still reports
    // each iteration's total).
    // (A template so that the tools that share this header without Google Benchmark need not link it.)
    template <typename State> void report(State& state, const std::string& prefix = "") const
    {
        using Counter = typename decltype(state.counters)::mapped_type;
        if (m_fd >= 0)
            state.counters[prefix + "instructions"] = Counter(static_cast<double>(m_instructions), Counter::kAvgIterations);
        state.counters[prefix + "faults"] = Counter(static_cast<double>(m_faults), Counter::kAvgIterations);
    }

private:
    int m_faultsOf;
    [[maybe_unused]] bool m_togglesCallgrind; // read only where Callgrind's header is found
    int m_fd = -1;
    uint64_t m_instructions = 0;
    long m_faults = 0;
    long m_faultsAtStart = 0;
    long m_runs = 0;
};

} // namespace benchwork
