#pragma once

// Closing a reading screen a benchmark opened, as a host closes it: its background work
// finished, its session's timer stopped, the reader let go and the run loop emptied, so the
// next open starts from nothing of it.

#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"

#include <memory>

namespace benchbooks {

inline void closeReader(std::shared_ptr<lectoro::ReaderViewController>& reader)
{
    base::waitForBackgroundWork();
    base::RunLoop::main().runUntilIdle();
    reader->readingSession().stopAnalyticsScheduledTimer();
    reader->uninitializeReader();
    reader.reset();
    base::waitForBackgroundWork();
    base::RunLoop::main().reset();
}

} // namespace benchbooks
