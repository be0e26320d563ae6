#pragma once

// A decoding queue for tests: decodings held back until the test lets them run, to see a page
// before they are in; once run, the main queue's answers are let in too.

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"

#include <string>
#include <utility>
#include <vector>

namespace companiontest {

class HeldDecodings final : public base::DispatchQueue {
public:
    void async(Task task) override { m_tasks.push_back(std::move(task)); }
    const std::string& label() const override { return m_label; }
    size_t runAll()
    {
        auto tasks = std::move(m_tasks);
        m_tasks.clear();
        for (auto& task : tasks)
            task();
        base::RunLoop::main().runUntilIdle();
        return tasks.size();
    }
    size_t waiting() const { return m_tasks.size(); }

private:
    std::vector<Task> m_tasks;
    std::string m_label = "held decodings";
};

} // namespace companiontest
