#pragma once

// Holding back the yielding queue while a screen's first view is made.
//
// A worker of base::yieldingQueue() runs below the main thread, but once the system gives it
// the processor it keeps it until the next scheduler tick (milliseconds), so on a device with
// few cores work no screen waits for still delays the first page it was queued beside. While a
// hold is alive that queue's workers start no new task; what was queued runs as soon as the
// last hold goes. A hold kept past its limit (a first page that never comes) holds nothing,
// and base::waitForBackgroundWork() runs the queue whatever holds it.

namespace base {

class YieldingHold {
public:
    explicit YieldingHold(double limitSeconds = 1.0);
    ~YieldingHold();
    YieldingHold(const YieldingHold&) = delete;
    YieldingHold& operator=(const YieldingHold&) = delete;

    // Whether a hold keeps the queue's work waiting now (within its limit).
    static bool holding();
};

} // namespace base
