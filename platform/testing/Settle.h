#pragma once

// Lets work that hops between the main run loop and the background queues come to rest: a
// sync answer applied to the store on a queue, its report posted back to the main loop,
// the next request that report sends, and so on.
//
// runUntilSettled() leaves the virtual clock where it is, so delayed work stays where it is.
// advanceSettled() moves the clock as advanceBy() does, but lets the background work each
// task starts finish before the clock moves on, so its answer lands at the same point of the
// run loop's clock however busy the machine is. Under a plain advanceBy() an answer lands
// wherever the worker happens to finish: within the same moment on a quiet machine, a
// second of play later on a busy one.

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"

namespace uitest {

inline void runUntilSettled()
{
    // Once the background queues are empty and the main loop finds nothing to run, nothing
    // is left that could post more. Bounded, as runUntilIdle() is, against work that keeps
    // posting itself.
    for (int round = 0; round < 1000; ++round) {
        base::waitForBackgroundWork();
        if (base::RunLoop::main().runUntilIdle() == 0)
            return;
    }
}

inline void advanceSettled(double seconds)
{
    runUntilSettled();
    // runUntil() asks after every task whether to stop: the background work that task
    // started is waited for there, and its answer, posted for now, runs before any task
    // due later. The answer is never "stop": the clock goes on to the end of the span.
    base::RunLoop::main().runUntil(
        [] {
            base::waitForBackgroundWork();
            return false;
        },
        seconds);
    runUntilSettled();
}

} // namespace uitest
