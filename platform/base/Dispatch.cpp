#include "platform/base/Dispatch.h"

#include "platform/base/RunLoop.h"
#include "platform/base/YieldingHold.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace base {

void noteBackgroundWorkerThread(); // Thread.cpp

namespace {

std::atomic<bool> synchronousForTesting { false };
thread_local bool onWorkerThread = false;
// How much a worker of the yielding pool gave way (0 elsewhere): a thread inherits its
// maker's niceness and can never take it back, so such a worker must not start another
// pool's workers.
thread_local int gaveWayBy = 0;

// Everything submitted to a background queue and not finished yet, so tests can wait
// for the background to drain.
class Outstanding {
public:
    static Outstanding& shared()
    {
        static Outstanding* outstanding = new Outstanding;
        return *outstanding;
    }
    void begin()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    void end()
    {
        std::lock_guard lock(m_mutex);
        if (--m_count == 0)
            m_idle.notify_all();
    }
    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_count == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    size_t m_count = 0;
};

void runGuarded(const DispatchQueue::Task& task, const char* label)
{
    // A throwing task must not take the worker (and with it the process) down.
    try {
        if (task)
            task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "base: task on queue '%s' threw: %s\n", label, error.what());
    } catch (...) {
        std::fprintf(stderr, "base: task on queue '%s' threw\n", label);
    }
}

class WorkerPool {
public:
    static WorkerPool& shared()
    {
        // Never destroyed: workers may be busy while the process exits.
        static WorkerPool* pool = new WorkerPool(0);
        return *pool;
    }
    // Workers that give way: a thread of theirs gets the processor when the process's other
    // threads leave it, so a whole book measured after its first page does not slow the
    // painting of that page on a device with few cores. Ten is the niceness a phone's system
    // gives its own background work.
    static WorkerPool& yielding()
    {
        static WorkerPool* pool = new WorkerPool(10);
        return *pool;
    }

    explicit WorkerPool(int niceness)
        : m_niceness(niceness)
    {
    }

    void hold(double limitSeconds)
    {
        std::lock_guard lock(m_mutex);
        const auto until = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::max(0.0, limitSeconds)));
        m_heldUntil = m_holds == 0 ? until : std::max(m_heldUntil, until);
        ++m_holds;
    }
    bool held()
    {
        std::lock_guard lock(m_mutex);
        return heldLocked();
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        if (m_holds > 0 && --m_holds == 0)
            m_wakeUp.notify_all();
    }
    // While someone waits for the background to drain, holds hold nothing.
    void drain(bool draining)
    {
        std::lock_guard lock(m_mutex);
        m_draining += draining ? 1 : -1;
        if (draining)
            m_wakeUp.notify_all();
    }

    // The caller has already counted the work in Outstanding; the worker ends it.
    void submit(DispatchQueue::Task task, std::string label)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({ std::move(task), std::move(label) });
        if (heldLocked()) {
            // One worker waits the hold out (or its limit); the rest start as it takes jobs.
            // A worker idle since before the hold sleeps without a limit, and a hold that
            // ends by its limit (not released) wakes no one: the first job held wakes one
            // to wait out the limit instead. Later jobs neither start nor wake a worker,
            // which would cost the holder's thread.
            if (m_started == 0)
                startWorkerIfAllBusyLocked();
            else if (m_queue.size() == 1 && m_waiting > 0)
                m_wakeUp.notify_one();
            return;
        }
        startWorkerIfAllBusyLocked();
        m_wakeUp.notify_one();
    }

private:
    bool heldLocked() const
    {
        return m_holds > 0 && m_draining == 0 && std::chrono::steady_clock::now() < m_heldUntil;
    }

    struct Job {
        DispatchQueue::Task task;
        std::string label;
    };

    // Workers are started as work arrives, not all on the first task: starting one costs its
    // stack and thread set-up on the submitting thread, often the main thread opening a book.
    // A new job finds a worker waiting or starts one, up to the pool's size, so a task that
    // waits on a group fed by other tasks still has workers left to run them (at least four).
    void startWorkerIfAllBusyLocked()
    {
        static const unsigned limit = std::clamp(std::thread::hardware_concurrency(), 4u, 8u);
        if (m_queue.size() <= m_waiting || m_started >= limit)
            return;
        // A worker started here would keep this thread's niceness for the life of the
        // process; today no yielding task hands work to a pool that gives way less.
        assert(gaveWayBy <= m_niceness && "a yielding task started a worker of a pool that does not give way");
        ++m_started;
        std::thread([this] { workerLoop(); }).detach();
    }

    void workerLoop()
    {
        onWorkerThread = true;
        noteBackgroundWorkerThread();
        // On Linux a thread's niceness is its own (the process's other threads keep theirs),
        // and a new thread starts with its maker's. Set from the process's (its main
        // thread's), so a process already running nice still has its workers give way, and a
        // worker started by a yielding task gives way by as much as any other, not twice; a
        // refusal leaves the worker where it started: slower to give way, no less correct.
        if (m_niceness != 0) {
            const auto self = static_cast<id_t>(::gettid());
            errno = 0;
            const int process = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
            const int own = ::getpriority(PRIO_PROCESS, self);
            const int wanted = std::min(process + m_niceness, 19);
            if (errno == 0 && (own == wanted || ::setpriority(PRIO_PROCESS, self, wanted) == 0))
                gaveWayBy = wanted - process;
        }
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                ++m_waiting;
                for (;;) {
                    if (m_queue.empty()) {
                        m_wakeUp.wait(lock);
                    } else if (heldLocked()) {
                        m_wakeUp.wait_until(lock, m_heldUntil);
                    } else {
                        break;
                    }
                }
                --m_waiting;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                // Jobs queued while the pool was held found no worker of their own: each one
                // taken starts the next worker, as their submissions would have.
                startWorkerIfAllBusyLocked();
            }
            runGuarded(job.task, job.label.c_str());
            job.task = nullptr; // captures die before the work counts as done
            Outstanding::shared().end();
        }
    }

    const int m_niceness;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::deque<Job> m_queue;
    unsigned m_started = 0;
    // Workers blocked in the wait for a job (woken ones count until they take theirs).
    size_t m_waiting = 0;
    // YieldingHolds alive, and until when they hold at most.
    size_t m_holds = 0;
    std::chrono::steady_clock::time_point m_heldUntil;
    // Callers of waitForBackgroundWork() waiting now.
    int m_draining = 0;
};

void submitBackground(DispatchQueue::Task task, const std::string& label, WorkerPool& pool = WorkerPool::shared())
{
    if (synchronousForTesting.load()) {
        runGuarded(task, label.c_str());
        return;
    }
    Outstanding::shared().begin();
    pool.submit(std::move(task), label);
}

class GlobalQueue final : public DispatchQueue {
public:
    void async(Task task) override { submitBackground(std::move(task), m_label); }
    const std::string& label() const override { return m_label; }

private:
    std::string m_label { "global" };
};

class YieldingQueue final : public DispatchQueue {
public:
    void async(Task task) override { submitBackground(std::move(task), m_label, WorkerPool::yielding()); }
    const std::string& label() const override { return m_label; }

private:
    std::string m_label { "yielding" };
};

class MainQueue final : public DispatchQueue {
public:
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    const std::string& label() const override { return m_label; }

private:
    std::string m_label { "main" };
};

} // namespace

DispatchQueue& globalQueue()
{
    static GlobalQueue* queue = new GlobalQueue;
    return *queue;
}

DispatchQueue& yieldingQueue()
{
    static YieldingQueue* queue = new YieldingQueue;
    return *queue;
}

DispatchQueue& mainQueue()
{
    static MainQueue* queue = new MainQueue;
    return *queue;
}

size_t processorsForThisProcess()
{
    static const size_t processors = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
            return static_cast<size_t>(CPU_COUNT(&allowed));
        return static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return processors;
}

ConcurrentQueue::ConcurrentQueue(std::string label)
    : m_label(std::move(label))
{
}

void ConcurrentQueue::async(Task task)
{
    submitBackground(std::move(task), m_label);
}

struct SerialQueue::State : std::enable_shared_from_this<SerialQueue::State> {
    explicit State(std::string label)
        : label(std::move(label))
    {
    }

    void drain()
    {
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) {
                    draining = false;
                    return;
                }
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            runGuarded(task, label.c_str());
            task = nullptr;
            Outstanding::shared().end();
        }
    }

    const std::string label;
    std::mutex mutex;
    std::deque<Task> tasks;
    bool draining = false;
};

SerialQueue::SerialQueue(std::string label)
    : m_label(label)
    , m_state(std::make_shared<State>(std::move(label)))
{
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::async(Task task)
{
    if (synchronousForTesting.load()) {
        runGuarded(task, m_label.c_str());
        return;
    }
    Outstanding::shared().begin();
    bool startDrain = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
        if (!m_state->draining) {
            m_state->draining = true;
            startDrain = true;
        }
    }
    // One drain at a time per queue is what keeps the tasks in order and never
    // overlapping; the drain holds the state, so the queue object may go first.
    if (startDrain) {
        Outstanding::shared().begin();
        WorkerPool::shared().submit([state = m_state] { state->drain(); }, m_label);
    }
}

namespace {

// The processors the calling thread may use, and of them where work for it should run beside
// it: those other than the one it is on now, or all of them where that leaves none; nothing
// where the system does not tell.
struct Processors {
    cpu_set_t allowed;
    cpu_set_t beside;
};
std::optional<Processors> processorsOfThisThread()
{
    Processors processors;
    CPU_ZERO(&processors.allowed);
    const int current = ::sched_getcpu();
    if (::sched_getaffinity(0, sizeof processors.allowed, &processors.allowed) != 0 || CPU_COUNT(&processors.allowed) == 0)
        return std::nullopt;
    processors.beside = processors.allowed;
    if (current >= 0 && current < CPU_SETSIZE && CPU_ISSET(current, &processors.beside) && CPU_COUNT(&processors.beside) > 1)
        CPU_CLR(current, &processors.beside);
    return processors;
}

} // namespace

struct SideQueue::State {
    explicit State(std::string label)
        : label(std::move(label))
    {
    }

    static void* run(void* owned)
    {
        std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(owned));
        (*state)->loop();
        return nullptr;
    }

    void loop()
    {
        onWorkerThread = true;
        noteBackgroundWorkerThread();
        // Named for a scheduler trace; the system keeps 15 characters.
        ::pthread_setname_np(::pthread_self(), label.substr(0, 15).c_str());
        std::unique_lock lock(mutex);
        for (;;) {
            busy = false;
            wakeUp.wait(lock, [this] { return !tasks.empty() || closing; });
            if (tasks.empty())
                return;
            busy = true;
            Task task = std::move(tasks.front());
            tasks.pop_front();
            const auto widen = std::exchange(placedFrom, std::nullopt);
            lock.unlock();
            // Placed beside its submitter to wake there, it runs with the submitter's own
            // processors: a thread its task starts keeps them for life, and a task that hands
            // its next step to this queue is not narrowed again and again.
            if (widen)
                ::sched_setaffinity(0, sizeof *widen, &*widen);
            runGuarded(task, label.c_str());
            task = nullptr;
            Outstanding::shared().end();
            lock.lock();
        }
    }

    const std::string label;
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<Task> tasks;
    // The queue's own thread, once started.
    std::optional<pthread_t> thread;
    // The processors of the submitter that last placed the thread beside itself, for the
    // thread to take back before its next task.
    std::optional<cpu_set_t> placedFrom;
    // Running a task: not to be placed, so what the task starts keeps the whole set.
    bool busy = false;
    bool closing = false;
    // Where no thread of its own could be started.
    std::unique_ptr<SerialQueue> onThePool;
};

SideQueue::SideQueue(std::string label)
    : m_label(label)
    , m_state(std::make_shared<State>(std::move(label)))
{
}

SideQueue::~SideQueue()
{
    std::lock_guard lock(m_state->mutex);
    m_state->closing = true;
    m_state->wakeUp.notify_one();
}

void SideQueue::async(Task task)
{
    if (synchronousForTesting.load()) {
        runGuarded(task, m_label.c_str());
        return;
    }
    std::unique_lock lock(m_state->mutex);
    if (m_state->onThePool) {
        lock.unlock();
        m_state->onThePool->async(std::move(task));
        return;
    }
    Outstanding::shared().begin();
    m_state->tasks.push_back(std::move(task));
    if (m_state->thread) {
        // A task handing its next step to its own queue: the thread is already where it runs.
        if (::pthread_equal(*m_state->thread, ::pthread_self()))
            return;
        // Moved before it is woken, so it wakes where it is to run (this thread may have moved
        // since the last task); one running a task is already away from its processor, and is
        // left with the whole set its task may start threads with. A refusal leaves it where it
        // was: slower, no less correct. Asked only then: a submission to a busy thread (the
        // store's, at a reader's open) costs its submitter no system call.
        if (!m_state->busy) {
            if (const auto processors = processorsOfThisThread();
                processors && ::pthread_setaffinity_np(*m_state->thread, sizeof processors->beside, &processors->beside) == 0)
                m_state->placedFrom = processors->allowed;
        }
        m_state->wakeUp.notify_one();
        return;
    }
    // Started where it is to run: a thread started anywhere first would be placed by the
    // system (beside its maker, on some) and run there before it could move.
    pthread_attr_t attributes;
    bool started = ::pthread_attr_init(&attributes) == 0;
    if (started) {
        const auto processors = processorsOfThisThread();
        const bool placed = processors
            && ::pthread_attr_setaffinity_np(&attributes, sizeof processors->beside, &processors->beside) == 0;
        auto* owned = new std::shared_ptr<State>(m_state);
        pthread_t thread;
        started = ::pthread_create(&thread, &attributes, &State::run, owned) == 0;
        ::pthread_attr_destroy(&attributes);
        // The placement refused (a processor the system no longer lets it have): started
        // where the system puts it.
        bool unplaced = false;
        if (!started && placed)
            started = unplaced = ::pthread_create(&thread, nullptr, &State::run, owned) == 0;
        if (started) {
            ::pthread_detach(thread);
            m_state->thread = thread;
            if (placed && !unplaced)
                m_state->placedFrom = processors->allowed;
        } else {
            delete owned;
        }
    }
    if (started)
        return;
    // No thread to be had: this task (the first, so the only one queued) and every later one
    // run in order on the pool, which may have a thread to spare.
    Task first = std::move(m_state->tasks.front());
    m_state->tasks.clear();
    m_state->onThePool = std::make_unique<SerialQueue>(m_label);
    lock.unlock();
    try {
        m_state->onThePool->async(std::move(first));
    } catch (...) {
        Outstanding::shared().end();
        throw;
    }
    Outstanding::shared().end();
}

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable empty;
    size_t count = 0;
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<State>())
{
}

void DispatchGroup::enter()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave()
{
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> due;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count == 0) {
            std::fprintf(stderr, "base::DispatchGroup: leave() without a matching enter() ignored\n");
            return;
        }
        if (--m_state->count > 0)
            return;
        due.swap(m_state->notifications);
        m_state->empty.notify_all();
    }
    for (auto& [queue, callback] : due)
        queue->async(std::move(callback));
}

void DispatchGroup::async(DispatchQueue& queue, DispatchQueue::Task task)
{
    enter();
    queue.async([state = m_state, task = std::move(task)]() mutable {
        DispatchGroup group(std::move(state));
        runGuarded(task, "group");
        task = nullptr;
        group.leave();
    });
}

DispatchGroup::DispatchGroup(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

void DispatchGroup::notify(std::function<void()> callback)
{
    notify(mainQueue(), std::move(callback));
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> callback)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count > 0) {
            m_state->notifications.emplace_back(&queue, std::move(callback));
            return;
        }
    }
    queue.async(std::move(callback));
}

void DispatchGroup::wait()
{
    std::unique_lock lock(m_state->mutex);
    m_state->empty.wait(lock, [this] { return m_state->count == 0; });
}

bool DispatchGroup::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_state->mutex);
    auto timeout = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    return m_state->empty.wait_for(lock, timeout, [this] { return m_state->count == 0; });
}

size_t DispatchGroup::count() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->count;
}

void waitForBackgroundWork()
{
    if (onWorkerThread) {
        std::fprintf(stderr, "base::waitForBackgroundWork() called from a queue task; not waiting\n");
        return;
    }
    WorkerPool::yielding().drain(true);
    Outstanding::shared().waitIdle();
    WorkerPool::yielding().drain(false);
}

YieldingHold::YieldingHold(double limitSeconds)
{
    WorkerPool::yielding().hold(limitSeconds);
}

YieldingHold::~YieldingHold()
{
    WorkerPool::yielding().release();
}

bool YieldingHold::holding()
{
    return WorkerPool::yielding().held();
}

void setSynchronousForTesting(bool synchronous)
{
    synchronousForTesting.store(synchronous);
}

bool isSynchronousForTesting()
{
    return synchronousForTesting.load();
}

} // namespace base
