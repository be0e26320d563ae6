/*
 * Collects every line the debug log emits while an instance lives. Construction turns logging on
 * and sends each line into lines. Destruction unhooks the sink and turns logging off. holds looks
 * for a substring in any collected line.
 */
#pragma once

// The host's log, read while a test runs: every line the reader logs, in order.

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"

#include <string>
#include <vector>

namespace companiontest {

class CapturedLog {
public:
    CapturedLog()
    {
        lectoro::LectoroDebugLog::enableLogsWithIsenabled(true);
        lectoro::LectoroDebugLog::setSinkForTesting([this](const std::string& line) { lines.push_back(line); });
    }
    ~CapturedLog()
    {
        lectoro::LectoroDebugLog::setSinkForTesting(nullptr);
        lectoro::LectoroDebugLog::enableLogsWithIsenabled(false);
    }
    // Not copyable: the installed sink captures this object's address.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    bool holds(const std::string& words) const
    {
        for (const auto& line : lines) {
            if (line.find(words) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;
};

} // namespace companiontest
