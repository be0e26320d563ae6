#include "platform/base/Dispatch.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/base/YieldingHold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace base;

class DispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset();
        setSynchronousForTesting(false);
    }
    void TearDown() override
    {
        waitForBackgroundWork();
        setSynchronousForTesting(false);
        RunLoop::main().reset();
    }
};

TEST_F(DispatchTest, GlobalQueueRunsEveryTaskOffTheMainThread)
{
    std::atomic<int> ran { 0 };
    std::atomic<int> onMain { 0 };
    for (int i = 0; i < 1000; ++i) {
        globalQueue().async([&] {
            ++ran;
            if (isMainThread())
                ++onMain;
        });
    }
    waitForBackgroundWork();
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(onMain, 0);
}

// Work no screen waits for runs below the threads that paint (here the main thread), and is
// waited for like any other background work.
TEST_F(DispatchTest, TheYieldingQueueRunsBelowTheMainThread)
{
    if (::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())) >= 19)
        GTEST_SKIP() << "run at the lowest priority already: nothing below it";
    std::atomic<int> ran { 0 };
    std::atomic<int> onMain { 0 };
    std::atomic<int> lowest { -100 };
    for (int i = 0; i < 100; ++i) {
        yieldingQueue().async([&] {
            ++ran;
            if (isMainThread())
                ++onMain;
            // Read once per task: whichever worker ran it.
            int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
            int seen = lowest.load();
            while (niceness > seen && !lowest.compare_exchange_weak(seen, niceness)) { }
        });
    }
    waitForBackgroundWork();
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(onMain, 0);
    EXPECT_GT(lowest.load(), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
}

// A hold keeps the yielding queue's work waiting (the ordinary queue's runs meanwhile) and lets
// it run when it goes; a waiter for the background runs through a hold, and a hold kept past
// its limit holds nothing, so a first page that never comes loses no work.
TEST_F(DispatchTest, AHoldKeepsYieldingWorkWaitingUntilItGoes)
{
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        int ran = 0;
        void note()
        {
            std::lock_guard lock(mutex);
            ++ran;
            changed.notify_all();
        }
        bool waitFor(int count)
        {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(30), [&] { return ran >= count; });
        }
        int count()
        {
            std::lock_guard lock(mutex);
            return ran;
        }
    };
    {
        Seen yielding, global;
        auto hold = std::make_unique<YieldingHold>(60.0);
        yieldingQueue().async([&] { yielding.note(); });
        for (int i = 0; i < 8; ++i)
            globalQueue().async([&] { global.note(); });
        ASSERT_TRUE(global.waitFor(8));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(yielding.count(), 0);
        hold.reset();
        EXPECT_TRUE(yielding.waitFor(1));
    }
    {
        Seen yielding;
        YieldingHold hold(60.0);
        for (int i = 0; i < 3; ++i)
            yieldingQueue().async([&] { yielding.note(); });
        waitForBackgroundWork();
        EXPECT_EQ(yielding.count(), 3);
    }
    {
        Seen yielding;
        YieldingHold hold(0.01);
        YieldingHold longer(0.02); // a second hold's limit counts from its own start
        yieldingQueue().async([&] { yielding.note(); });
        EXPECT_TRUE(yielding.waitFor(1));
    }
}

// A worker started by a yielding task (a thread starts with its maker's niceness) gives way
// by as much as the others, not twice as much.
TEST_F(DispatchTest, WorkersAYieldingTaskStartsGiveWayAsMuchAsTheOthers)
{
    const int process = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (process >= 10)
        GTEST_SKIP() << "run at a low priority already: the two cases meet at the lowest";
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::vector<int> seen;
    yieldingQueue().async([&] {
        // Three tasks that wait for one another: each needs a worker of its own, started here.
        for (int i = 0; i < 3; ++i) {
            yieldingQueue().async([&] {
                std::unique_lock lock(mutex);
                ++started;
                seen.push_back(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
                changed.notify_all();
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return started >= 3; });
            });
        }
    });
    waitForBackgroundWork();
    ASSERT_EQ(seen.size(), 3u);
    for (int niceness : seen)
        EXPECT_EQ(niceness, process + 10);
}

// Workers start as work arrives; tasks that each wait for the others still all run at once,
// up to four, whether the pool had workers waiting or none yet.
TEST_F(DispatchTest, FourTasksThatWaitForEachOtherAllRun)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        std::atomic<int> sawAll { 0 };
        for (int i = 0; i < 4; ++i) {
            globalQueue().async([&] {
                std::unique_lock lock(mutex);
                ++started;
                changed.notify_all();
                if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == 4; }))
                    ++sawAll;
            });
        }
        waitForBackgroundWork();
        EXPECT_EQ(sawAll, 4);
    }
}

TEST_F(DispatchTest, ResultsHopBackToTheMainRunLoop)
{
    std::vector<int> results;
    bool deliveredOnMain = true;
    for (int i = 0; i < 10; ++i) {
        globalQueue().async([&, i] {
            int computed = i * i;
            RunLoop::main().post([&, computed] {
                deliveredOnMain = deliveredOnMain && isMainThread();
                results.push_back(computed);
            });
        });
    }
    waitForBackgroundWork();
    EXPECT_TRUE(results.empty()) << "nothing lands before the main loop runs";
    RunLoop::main().runUntilIdle();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int> { 0, 1, 4, 9, 16, 25, 36, 49, 64, 81 }));
    EXPECT_TRUE(deliveredOnMain);
}

TEST_F(DispatchTest, WaitForBackgroundWorkIncludesWorkSubmittedByWork)
{
    std::atomic<int> depth { 0 };
    SerialQueue serial("nested");
    std::function<void(int)> spawn = [&](int level) {
        ++depth;
        if (level < 5)
            globalQueue().async([&, level] { serial.async([&, level] { spawn(level + 1); }); });
    };
    globalQueue().async([&] { spawn(1); });
    waitForBackgroundWork();
    EXPECT_EQ(depth, 5);
}

TEST_F(DispatchTest, SerialQueueRunsOneAtATimeInOrder)
{
    SerialQueue queue("serial");
    std::vector<int> order; // no lock: the queue itself must serialise the tasks
    std::atomic<int> running { 0 };
    std::atomic<int> overlaps { 0 };
    for (int i = 0; i < 2000; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                ++overlaps;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    waitForBackgroundWork();
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(order.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_EQ(queue.label(), "serial");
}

TEST_F(DispatchTest, SerialQueueTasksOutliveTheQueueObject)
{
    std::atomic<int> ran { 0 };
    {
        SerialQueue queue("short-lived");
        for (int i = 0; i < 100; ++i)
            queue.async([&] { ++ran; });
    }
    waitForBackgroundWork();
    EXPECT_EQ(ran, 100);
}

// A side queue keeps a serial queue's order, and each task runs on a processor other than the
// one its submitter was on, where the submitter has another: a task woken on the submitter's
// processor would take turns with it while the other sat idle.
TEST_F(DispatchTest, SideQueueRunsInOrderBesideItsSubmitter)
{
    SideQueue queue("side");
    std::vector<int> order; // no lock: the queue itself must serialise the tasks
    std::atomic<int> running { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> onSubmitter { 0 };
    const auto submitter = std::this_thread::get_id();
    for (int i = 0; i < 2000; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                ++overlaps;
            if (std::this_thread::get_id() == submitter)
                ++onSubmitter;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    waitForBackgroundWork();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(onSubmitter, 0);
    ASSERT_EQ(order.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(order[i], i);

    // Where a fresh queue's first task ran, against where the submitter was around the
    // submission, the submitter busy until the task has run, as a thread that hands work
    // ahead is. A submitter that moved meanwhile tells nothing.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        SideQueue fresh("side-fresh");
        std::atomic<int> ranOn { -1 };
        const int before = ::sched_getcpu();
        fresh.async([&] { ranOn = ::sched_getcpu(); });
        const int after = ::sched_getcpu();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ranOn.load() < 0 && std::chrono::steady_clock::now() < giveUp) {
        }
        ASSERT_GE(ranOn.load(), 0) << "the task never ran";
        ASSERT_TRUE(CPU_ISSET(ranOn.load(), &allowed)) << ranOn.load();
        if (before != after || before != ::sched_getcpu() || CPU_COUNT(&allowed) < 2)
            continue;
        ++compared;
        EXPECT_NE(ranOn.load(), before) << "round " << round;
    }
    if (CPU_COUNT(&allowed) >= 2)
        EXPECT_GT(compared, 0);
}

// Tasks submitted before the queue goes still run; then its thread ends, so a queue made and
// dropped leaves no thread behind.
TEST_F(DispatchTest, SideQueueTasksOutliveTheQueueAndItsThreadEnds)
{
    std::atomic<int> ran { 0 };
    std::atomic<pid_t> thread { 0 };
    {
        SideQueue queue("short-lived");
        for (int i = 0; i < 100; ++i)
            queue.async([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                thread = ::gettid();
                ++ran;
            });
    }
    waitForBackgroundWork();
    EXPECT_EQ(ran, 100);
    // The thread ends just after its last task counts as done.
    const std::string entry = "/proc/self/task/" + std::to_string(thread.load());
    for (int waited = 0; std::filesystem::exists(entry) && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

// The queue's thread is placed beside its submitter only to wake there: its tasks run with the
// submitter's processors, and so do the threads they start (a pool worker started by a task
// would otherwise keep a narrowed set for life), and a task that hands its next step to its own
// queue does not narrow it step by step.
TEST_F(DispatchTest, SideQueueTasksRunWithTheSubmittersProcessors)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    auto processors = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ::sched_getaffinity(0, sizeof set, &set);
        return set;
    };
    SideQueue queue("side-masks");
    std::mutex mutex;
    std::vector<std::pair<std::string, cpu_set_t>> seen;
    auto note = [&](std::string what, const cpu_set_t& set) {
        std::lock_guard lock(mutex);
        seen.emplace_back(std::move(what), set);
    };
    std::function<void(int)> step = [&](int left) {
        note("step " + std::to_string(left), processors());
        if (left > 0)
            queue.async([&, left] { step(left - 1); });
    };
    queue.async([&] {
        note("task", processors());
        std::thread started([&] { note("a thread the task started", processors()); });
        started.join();
        step(4);
    });
    waitForBackgroundWork();
    // A submission while a task runs leaves the running thread as it is.
    std::promise<void> running;
    std::promise<void> submitted;
    queue.async([&] {
        running.set_value();
        submitted.get_future().wait();
        std::thread started([&] { note("a thread started after a submission", processors()); });
        started.join();
    });
    running.get_future().wait();
    queue.async([&] { note("the task submitted meanwhile", processors()); });
    submitted.set_value();
    waitForBackgroundWork();
    ASSERT_EQ(seen.size(), 9u);
    for (const auto& [what, set] : seen)
        EXPECT_TRUE(CPU_EQUAL(&set, &allowed)) << what << ": " << CPU_COUNT(&set) << " of " << CPU_COUNT(&allowed);
}

TEST_F(DispatchTest, AThrowingTaskDoesNotStopTheQueue)
{
    SerialQueue queue("throws");
    std::atomic<int> ran { 0 };
    queue.async([] { throw std::runtime_error("boom"); });
    queue.async([&] { ++ran; });
    globalQueue().async([] { throw 42; });
    globalQueue().async([&] { ++ran; });
    waitForBackgroundWork();
    EXPECT_EQ(ran, 2);
}

TEST_F(DispatchTest, GroupNotifiesOnTheMainLoopOnceAllWorkLeft)
{
    DispatchGroup group;
    ConcurrentQueue queue("lectoro.concurrent.queue");
    std::atomic<int> done { 0 };
    for (int i = 0; i < 50; ++i)
        group.async(queue, [&] { ++done; });
    int notified = 0;
    int doneWhenNotified = -1;
    group.notify([&] {
        ++notified;
        doneWhenNotified = done;
        EXPECT_TRUE(isMainThread());
    });
    group.wait();
    waitForBackgroundWork();
    EXPECT_EQ(notified, 0) << "delivered through the main loop, not on the worker";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(doneWhenNotified, 50);
    EXPECT_EQ(group.count(), 0u);
}

TEST_F(DispatchTest, GroupEnterLeaveByHand)
{
    DispatchGroup group;
    std::vector<std::string> log;
    group.enter();
    group.enter();
    group.notify([&] { log.push_back("notified"); });
    group.leave();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(group.wait(0.01));
    group.leave();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, std::vector<std::string> { "notified" });
    EXPECT_TRUE(group.wait(0));

    group.notify([&] { log.push_back("already empty"); });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.back(), "already empty");
}

TEST_F(DispatchTest, UnmatchedLeaveIsIgnored)
{
    DispatchGroup group;
    group.leave();
    EXPECT_EQ(group.count(), 0u);
    int notified = 0;
    group.enter();
    group.notify([&] { ++notified; });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(notified, 0) << "the stray leave must not have been banked against this enter";
    group.leave();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(notified, 1);
}

TEST_F(DispatchTest, GroupMayBeDestroyedWhileItsWorkRuns)
{
    std::atomic<bool> release { false };
    std::atomic<int> ran { 0 };
    {
        DispatchGroup group;
        group.async(globalQueue(), [&] {
            while (!release)
                std::this_thread::yield();
            ++ran;
        });
        group.notify([&] { ++ran; });
    }
    release = true;
    waitForBackgroundWork();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, 2);
}

TEST_F(DispatchTest, SynchronousModeRunsBackgroundWorkInline)
{
    setSynchronousForTesting(true);
    std::vector<std::string> log;
    SerialQueue serial("inline");
    SideQueue side("inline-side");
    DispatchGroup group;
    globalQueue().async([&] { log.push_back("global"); });
    serial.async([&] { log.push_back("serial"); });
    side.async([&] { log.push_back("side"); });
    group.async(globalQueue(), [&] { log.push_back("group"); });
    group.notify([&] { log.push_back("notify"); });
    mainQueue().async([&] { log.push_back("main"); });
    EXPECT_EQ(log, (std::vector<std::string> { "global", "serial", "side", "group" }));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string> { "global", "serial", "side", "group", "notify", "main" }));
}

TEST(Thread, MainThreadIsTheOneDrivingTheLoop)
{
    RunLoop::main();
    EXPECT_TRUE(isMainThread());
    bool onOther = true;
    std::thread([&] { onOther = isMainThread(); }).join();
    EXPECT_FALSE(onOther);
}

TEST(Thread, MarkMainThreadMovesIt)
{
    bool otherWasMain = false;
    std::thread([&] {
        markMainThread();
        otherWasMain = isMainThread();
    }).join();
    bool testThreadWasMain = isMainThread();
    markMainThread();
    EXPECT_TRUE(otherWasMain);
    EXPECT_FALSE(testThreadWasMain);
    EXPECT_TRUE(isMainThread());
}

#ifndef NDEBUG
TEST(ThreadDeathTest, AssertAbortsOffTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto offMain = [] { std::thread([] { BASE_ASSERT_MAIN_THREAD(); }).join(); };
    EXPECT_DEATH(offMain(), "must be called on the main thread");
    BASE_ASSERT_MAIN_THREAD(); // and passes on it
}
#endif

} // namespace
