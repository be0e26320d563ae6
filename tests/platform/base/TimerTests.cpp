/*
 * Exercises Timer against the main RunLoop's simulated clock. Each test schedules timers with
 * Timer::scheduled, moves time with advanceBy or runs the loop, then checks tick counts, due
 * times, validity and what the loop still holds. The fixture resets the main loop before and after
 * every test, so no timer, limit or clock time carries from one test into the next. A
 * parameterized table covers tick counting; the other tests cover invalidation, reference
 * lifetime, manual firing, interval clamping and real-time catch-up.
 */
#include "platform/base/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using base::RunLoop;
using base::Timer;

class TimerTest : public testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }
};

// One row of the parameterized table: the interval in seconds, whether the timer repeats, the
// clock advances applied in order, and the total ticks they must cause.
struct TickCase {
    const char* name;
    double interval;
    bool repeats;
    std::vector<double> advances;
    int expectedTicks;
};

// gtest finds this overload by argument lookup to print a failing row, e.g. "oneShotOnlyOnce:
// every 10 s once, advance by 30 -> 1 ticks".
void PrintTo(const TickCase& c, std::ostream* out)
{
    *out << c.name << ": every " << c.interval << " s" << (c.repeats ? " repeating" : " once") << ", advance by";
    for (double step : c.advances)
        *out << ' ' << step;
    *out << " -> " << c.expectedTicks << " ticks";
}

class TimerTicks : public TimerTest, public testing::WithParamInterface<TickCase> { };

TEST_P(TimerTicks, TicksOncePerInterval)
{
    int ticks = 0;
    // The callback count and fireCount are checked against each other, so a tick the timer counts
    // but never delivers, or the reverse, fails the test.
    auto timer = Timer::scheduled(GetParam().interval, GetParam().repeats, [&](Timer&) { ++ticks; });
    for (double step : GetParam().advances)
        RunLoop::main().advanceBy(step);
    EXPECT_EQ(ticks, GetParam().expectedTicks);
    EXPECT_EQ(timer->fireCount(), uint64_t(GetParam().expectedTicks));
}

// Twelve steps of 2.5 s reach 30 s and cross 10, 20 and 30 for 3 ticks, the same as one 30 s jump.
// 9.999 s gives none, and exactly 10 s gives one, so a tick due at the new time runs. 1000 ticks
// in 100 s at 0.1 s allows no drift from repeated decimal additions. The row with no advances
// checks that scheduling alone fires nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TimerTicks,
    testing::Values(TickCase { "repeatingOneLongAdvance", 10, true, { 30 }, 3 },
        TickCase { "repeatingSmallSteps", 10, true, std::vector<double>(12, 2.5), 3 },
        TickCase { "repeatingJustShort", 10, true, { 9.999 }, 0 },
        TickCase { "repeatingExactlyOne", 10, true, { 10 }, 1 },
        TickCase { "repeatingStepsLandingOnTicks", 10, true, { 10, 10, 10, 10 }, 4 },
        TickCase { "decimalInterval", 0.1, true, { 0.3 }, 3 },
        TickCase { "decimalIntervalSteps", 0.1, true, std::vector<double>(10, 0.1), 10 },
        TickCase { "decimalIntervalManyTicks", 0.1, true, { 100 }, 1000 },
        TickCase { "oneShotOnlyOnce", 10, false, { 30 }, 1 },
        TickCase { "oneShotNotYet", 10, false, { 5 }, 0 },
        TickCase { "runUntilIdleDoesNotTick", 10, true, {}, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerTest, TicksAtMultiplesOfTheIntervalFromItsStart)
{
    // Starting at 3 shows the schedule is anchored at creation, not at zero: ticks fall at 13, 23,
    // 33, and advancing 35 more, to 38, leaves 43 as the next.
    RunLoop::main().advanceBy(3);
    std::vector<double> at;
    auto timer = Timer::scheduled(10, true, [&](Timer&) { at.push_back(RunLoop::main().now()); });
    EXPECT_EQ(timer->nextFireTime(), 13);
    RunLoop::main().advanceBy(35);
    EXPECT_EQ(at, (std::vector<double> { 13, 23, 33 }));
    EXPECT_EQ(timer->nextFireTime(), 43);
}

TEST_F(TimerTest, InvalidateStopsIt)
{
    int ticks = 0;
    auto fromOutside = Timer::scheduled(1, true, [&](Timer&) { ++ticks; });
    // This timer invalidates itself on its first tick, adding 100 once. The other is invalidated
    // from outside after its tick at 1 s, giving 1 + 100 = 101.
    auto fromInside = Timer::scheduled(1, true, [&](Timer& self) {
        ticks += 100;
        self.invalidate();
    });
    // 1.5 s lets both timers fire at 1 s but not at 2 s.
    RunLoop::main().advanceBy(1.5);
    fromOutside->invalidate();
    RunLoop::main().advanceBy(5);
    EXPECT_EQ(ticks, 101);
    EXPECT_FALSE(fromOutside->isValid());
    EXPECT_FALSE(fromInside->isValid());
    // Zero pending tasks shows that invalidation takes the timer off the loop, not just silences
    // its callback.
    EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
}

TEST_F(TimerTest, DroppingTheLastReferenceInvalidates)
{
    int ticks = 0;
    auto timer = Timer::scheduled(1, true, [&](Timer&) { ++ticks; });
    RunLoop::main().advanceBy(1);
    // Releasing the only returned shared_ptr is expected to take the timer off the loop, so ticks
    // stays at the one from the first second.
    timer.reset();
    EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
    RunLoop::main().advanceBy(10);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, CallbackMayDropTheLastReference)
{
    int ticks = 0;
    std::shared_ptr<Timer> timer;
    // The callback clears the last outside reference mid-tick. self must stay usable until the
    // callback returns, and no later tick arrives, so 5 s yields 1.
    timer = Timer::scheduled(1, true, [&](Timer& self) {
        ++ticks;
        timer.reset();
        EXPECT_TRUE(self.isValid()) << "alive until the callback returns";
    });
    RunLoop::main().advanceBy(5);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, FireRunsNowWithoutMovingTheSchedule)
{
    std::vector<std::string> log;
    auto repeating = Timer::scheduled(
        10, true, [&](Timer&) { log.push_back("r@" + std::to_string(int(RunLoop::main().now()))); });
    auto oneShot = Timer::scheduled(
        10, false, [&](Timer&) { log.push_back("o@" + std::to_string(int(RunLoop::main().now()))); });
    RunLoop::main().advanceBy(4);
    // fire() runs the callback at once without moving the schedule: the repeating timer still
    // ticks at 10 and 20, not 14. The used-up one-shot ignores its second fire() and its due time
    // at 10.
    repeating->fire();
    oneShot->fire();
    EXPECT_FALSE(oneShot->isValid()) << "firing a one-shot timer uses it up";
    oneShot->fire();
    RunLoop::main().advanceBy(16);
    EXPECT_EQ(log, (std::vector<std::string> { "r@4", "o@4", "r@10", "r@20" }));
}

TEST_F(TimerTest, InvalidateLetsGoOfTheCallbacksCaptures)
{
    // A callback capturing its owner must not keep it alive once the timer is done.
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    // After the local is reset, only the two callbacks keep the int alive. The one-shot lets go
    // when it fires at 1 s, and the repeating one when invalidated, so watch expires only then.
    auto repeating = Timer::scheduled(1, true, [captured](Timer&) { ++*captured; });
    auto oneShot = Timer::scheduled(1, false, [captured](Timer&) { ++*captured; });
    captured.reset();
    RunLoop::main().advanceBy(1);
    EXPECT_FALSE(watch.expired());
    repeating->invalidate();
    EXPECT_TRUE(watch.expired()) << "the one-shot let go when it fired, the repeating one when invalidated";
}

TEST_F(TimerTest, NonPositiveIntervalsAreRaisedSoTheLoopStaysBounded)
{
    // Zero, negative and NaN intervals each become Timer::minimumInterval. The 1000-task limit
    // caps one advanceBy, so an hour of ticks stops at exactly 1000 and lastRunHitLimit reports
    // the cap.
    for (double interval : { 0.0, -5.0, std::nan("") }) {
        RunLoop::main().reset();
        RunLoop::main().setTaskLimit(1000);
        int ticks = 0;
        auto timer = Timer::scheduled(interval, true, [&](Timer&) { ++ticks; });
        EXPECT_EQ(timer->interval(), Timer::minimumInterval);
        RunLoop::main().advanceBy(3600);
        EXPECT_TRUE(RunLoop::main().lastRunHitLimit());
        EXPECT_EQ(ticks, 1000);
    }
}

TEST_F(TimerTest, RealTimeLoopSkipsMissedTicksInsteadOfBursting)
{
    // In real-time mode now() follows the wall clock, so the sleep below leaves the timer overdue
    // when the loop runs.
    RunLoop::main().setRealTime(true);
    // Each tick: the time it was due and the time it ran.
    std::vector<std::pair<double, double>> ticks;
    // nextFireTime() read inside the callback is recorded as the time this tick was due.
    auto timer = Timer::scheduled(0.05, true, [&](Timer& fired) { ticks.emplace_back(fired.nextFireTime(), RunLoop::main().now()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // about six intervals late
    RunLoop::main().runUntilIdle();
    // One late tick, then the next is placed ahead of the time it ran, not at the missed
    // ones (which would all be due at once). A busy machine may hold the loop past that next
    // tick before it returns, and then it runs too: late itself, but never bunched.
    ASSERT_FALSE(ticks.empty());
    // The first tick is due at 0.05 and runs after at least 0.3, so it is at least 0.25 late; 0.2
    // leaves margin for sleep jitter.
    EXPECT_GE(ticks.front().second - ticks.front().first, 0.2) << "the first tick ran late";
    for (size_t tick = 0; tick < ticks.size(); ++tick) {
        // After the last tick, the timer's current nextFireTime stands in as the next due time.
        // Each due time must fall after the previous tick ran, with 1 ms slack, which rules out
        // missed ticks running back to back.
        const double nextDue = tick + 1 < ticks.size() ? ticks[tick + 1].first : timer->nextFireTime();
        EXPECT_GT(nextDue, ticks[tick].second - 0.001) << "tick " << tick << " left the next one overdue";
    }
}

} // namespace
