#pragma once

// Every worker that gives way kept busy until the end of the scope: whatever a book sets going
// in the background waits behind them, so a test sees the asking thread do that work itself.

#include "platform/base/Dispatch.h"

#include <condition_variable>
#include <mutex>

namespace companiontest {

class HeldWorkers {
public:
    HeldWorkers()
    {
        // The pool never has more than eight workers; tasks past its workers wait in line.
        for (int worker = 0; worker < 8; ++worker) {
            base::yieldingQueue().async([this] {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_released; });
            });
        }
    }
    ~HeldWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        base::waitForBackgroundWork();
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

} // namespace companiontest
