/*
 * Logs each view animation, transition or spring in one process-wide AnimationLog instead of
 * interpolating anything. Every entry point fills an AnimationRecord and hands it to
 * AnimationScheduling::run, which must run on the main thread. run applies the changes at once and
 * posts the completion to the main run loop. The completion is due after delay plus duration, or
 * at once when animations are disabled. performWithoutAnimation raises a nesting counter that
 * areAnimationsEnabled reads. The log also counts completions still waiting to run.
 */
#include "platform/ui/Animation.h"

#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Nesting depth: each active performWithoutAnimation adds one, so animations come back only when
// the outermost call returns.
int& animationsDisabledDepth()
{
    static int depth = 0;
    return depth;
}

// Non-finite or non-positive values become 0: NaN gives 0, -1 gives 0, and 0.25 stays 0.25.
double sanitizedSeconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace

struct AnimationScheduling {
    // Records the animation, applies the changes and schedules the completion.
    static void run(AnimationRecord record, const std::function<void()>& changes,
        std::function<void(bool)> completion)
    {
        BASE_ASSERT_MAIN_THREAD();
        auto& loop = base::RunLoop::main();
        record.duration = sanitizedSeconds(record.duration);
        record.delay = sanitizedSeconds(record.delay);
        // Read at call time, so inside performWithoutAnimation the record says not animated and
        // the completion is due at once.
        record.animated = View::areAnimationsEnabled();
        record.startTime = loop.now();
        // For example, delay 0.1 and duration 0.3 post the completion 0.4 s later; when not
        // animated it is posted with no delay.
        double due = record.animated ? record.delay + record.duration : 0;
        // Logged before the changes run, so an animation started inside the changes lands after
        // this one.
        AnimationLog::shared().record(std::move(record));
        if (changes)
            changes();
        if (!completion)
            return;
        // Counted while the task exists, so a dropped task (a reset run loop) uncounts too.
        struct Pending {
            Pending() { ++AnimationLog::shared().m_pendingCompletions; }
            ~Pending() { --AnimationLog::shared().m_pendingCompletions; }
        };
        // The task's copy keeps the count up until the task runs or is destroyed unrun.
        auto pending = std::make_shared<Pending>();
        loop.postDelayed(due, [completion = std::move(completion), pending]() mutable {
            // Uncounted before the completion runs, so a completion that checks the count or
            // starts another animation sees an accurate number.
            pending.reset();
            // The completion always reports finished.
            completion(true);
        });
    }
};

AnimationLog& AnimationLog::shared()
{
    // Lives for the whole process: views torn down while the process exits still log here.
    static AnimationLog& log = *new AnimationLog;
    return log;
}

const AnimationRecord* AnimationLog::last() const
{
    // Null when nothing has been logged.
    return m_records.empty() ? nullptr : &m_records.back();
}

void AnimationLog::record(AnimationRecord record)
{
    m_records.push_back(std::move(record));
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
    std::function<void(bool finished)> completion)
{
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::View;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    AnimationScheduling::run(std::move(record), changes, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    animate(duration, 0, AnimationOptions::None, changes, std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
    const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::Transition;
    // Transitions take no delay; the record's delay is left unset.
    record.duration = duration;
    record.options = options;
    record.view = view;
    AnimationScheduling::run(std::move(record), changes, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    ++animationsDisabledDepth();
    struct Restore {
        // Restores the depth by destruction, so it still drops if the changes throw.
        ~Restore() { --animationsDisabledDepth(); }
    } restore;
    if (changes)
        changes();
}

bool View::areAnimationsEnabled()
{
    return animationsDisabledDepth() == 0;
}

void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
    AnimationOptions options, const std::function<void()>& changes, std::function<void(bool finished)> completion)
{
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::Spring;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    record.dampingRatio = dampingRatio;
    record.initialVelocity = initialVelocity;
    AnimationScheduling::run(std::move(record), changes, std::move(completion));
}

} // namespace ui
