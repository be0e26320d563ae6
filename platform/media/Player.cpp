/*
 * Drives a PlaybackTimeline from the asked rate: every rate change goes through applyRate, which
 * updates the process-wide playing count, lets the timeline move only for a ready item, reposts
 * the run-loop tasks for the item's end and the time observers, and reports the time control
 * status. Those tasks are posted for clock times from clockTimeAt, so any change to the timeline's
 * anchor or rate must be followed by reschedule. A seek generation counter lets later seeks and
 * item changes turn earlier seek completions to false. PlayerItem reports its status and failures
 * through the private item methods.
 */
#include "platform/media/Player.h"

#include "platform/media/AudioSession.h"
#include "platform/media/NowPlaying.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace media {

namespace {

// Time positions computed from the clock can miss a boundary by a rounding step.
constexpr double epsilon = 1e-9;

base::Value errorInfo(const base::Error& error)
{
    base::Value::Dictionary info;
    base::Value::Dictionary described;
    described.set("domain", error.domain);
    described.set("code", error.code);
    described.set("description", error.localizedDescription());
    info.set(playerItemFailedToPlayToEndTimeErrorKey, std::move(described));
    return info;
}

// Shared by all players in the process; each player adds at most one, tracked by
// m_countedAsPlaying.
std::atomic<int> playersPlaying { 0 };

} // namespace

Player::Player() = default;

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item)
{
    std::shared_ptr<Player> player(new Player());
    player->observeAudioSession();
    if (item)
        player->replaceCurrentItem(std::move(item));
    return player;
}

int Player::playingCount()
{
    return playersPlaying.load();
}

void Player::countAsPlaying(bool playing)
{
    if (playing == m_countedAsPlaying)
        return;
    m_countedAsPlaying = playing;
    playersPlaying += playing ? 1 : -1;
    announceNowPlayingStateChange();
}

Player::~Player()
{
    // Without this a destroyed playing player would stay in playingCount forever.
    countAsPlaying(false);
    auto& loop = base::RunLoop::main();
    loop.cancel(m_endTask);
    for (auto& [id, observer] : m_observers)
        loop.cancel(observer.pending);
    if (m_item)
        m_item->m_player.reset();
}

void Player::observeAudioSession()
{
    // weak_from_this is empty inside the constructor, which is why create calls this only after
    // the shared_ptr exists.
    std::weak_ptr<Player> weakSelf = weak_from_this();
    auto& center = base::NotificationCenter::defaultCenter();
    const void* session = &AudioSession::sharedInstance();
    m_interruptionToken = center.addObserver(audioSessionInterruptionNotification, session, [weakSelf](const base::Notification& note) {
        auto self = weakSelf.lock();
        if (self && note.userInfo[audioSessionInterruptionTypeKey].intValue() == static_cast<int>(AudioSessionInterruptionType::Began))
            self->pause();
    });
    m_routeToken = center.addObserver(audioSessionRouteChangeNotification, session, [weakSelf](const base::Notification& note) {
        auto self = weakSelf.lock();
        if (self && note.userInfo[audioSessionRouteChangeReasonKey].intValue() == static_cast<int>(AudioSessionRouteChangeReason::OldDeviceUnavailable))
            self->pause();
    });
}

void Player::replaceCurrentItem(std::shared_ptr<PlayerItem> item)
{
    if (item == m_item)
        return;
    if (item) {
        // The other player drops its hold on the item, so one item is never the current item of
        // two players.
        if (auto other = item->m_player.lock(); other && other.get() != this)
            other->replaceCurrentItem(nullptr);
    }
    if (m_item)
        m_item->m_player.reset();
    m_item = std::move(item);
    if (m_item)
        m_item->m_player = weak_from_this();
    // Pending seek completions now report false.
    ++m_seekGeneration;
    m_timeline.setRate(0);
    // An item that is not ready has no known length yet; itemStatusDidChange sets it later.
    m_timeline.setDuration(m_item && m_item->status() == PlayerItem::Status::ReadyToPlay ? m_item->duration() : 0);
    m_timeline.seek(0);
    m_timeline.clearPlayedSpans();
    // Keeps the asked rate, so a playing player starts the new item at once when it is ready, or
    // waits.
    applyRate(m_rate);
}

void Player::play()
{
    setRate(m_defaultRate);
}

void Player::pause()
{
    setRate(0);
}

void Player::setRate(double rate)
{
    // NaN, infinite and negative rates all mean paused.
    rate = rate > 0 && std::isfinite(rate) ? rate : 0;
    if (rate == m_rate)
        return;
    applyRate(rate);
    if (auto delegate = m_delegate.lock())
        delegate->playerRateDidChange(*this);
    postTicks();
}

void Player::applyRate(double rate)
{
    m_rate = rate;
    countAsPlaying(rate > 0);
    bool ready = m_item && m_item->status() == PlayerItem::Status::ReadyToPlay;
    // For an item that is not ready, m_rate still records the wish to play while the position
    // stands still.
    m_timeline.setRate(ready ? rate : 0);
    reschedule();
    updateTimeControlStatus();
}

void Player::updateTimeControlStatus()
{
    TimeControlStatus status = TimeControlStatus::Paused;
    if (m_rate > 0)
        status = m_item && m_item->status() == PlayerItem::Status::ReadyToPlay ? TimeControlStatus::Playing : TimeControlStatus::WaitingToPlayAtSpecifiedRate;
    if (status == m_timeControlStatus)
        return;
    m_timeControlStatus = status;
    if (auto delegate = m_delegate.lock())
        delegate->playerTimeControlStatusDidChange(*this);
}

void Player::seekToTime(double seconds, std::function<void(bool)> completion)
{
    bool ready = m_item && m_item->status() == PlayerItem::Status::ReadyToPlay;
    // Any later seek or item replacement increments the counter, so this completion then sees a
    // different value.
    uint64_t generation = ++m_seekGeneration;
    if (ready && std::isfinite(seconds)) {
        m_timeline.seek(seconds);
        reschedule();
        postTicks();
    }
    if (!completion)
        return;
    std::weak_ptr<Player> weakSelf = weak_from_this();
    // The completion is always posted, never called before seekToTime returns.
    base::RunLoop::main().post([weakSelf, generation, ready, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        completion(ready && self && self->m_seekGeneration == generation);
    });
}

void Player::setVolume(double volume)
{
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1;
}

Player::TimeObserverId Player::addPeriodicTimeObserver(double interval, std::function<void(double)> block)
{
    TimeObserverId id = m_nextObserverId++;
    // A zero or negative interval would tick without end; it ticks on starts, pauses and seeks only.
    m_observers[id] = TimeObserver { std::isfinite(interval) && interval > 0 ? interval : 0, {}, std::move(block), 0 };
    scheduleTick(id);
    return id;
}

Player::TimeObserverId Player::addBoundaryTimeObserver(std::vector<double> times, std::function<void(double)> block)
{
    TimeObserverId id = m_nextObserverId++;
    // For example, {3, -1, 3, 1} becomes {1, 3}.
    std::erase_if(times, [](double time) { return !std::isfinite(time) || time < 0; });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    // Without a time it would never be called; it is kept so its id stays valid.
    m_observers[id] = TimeObserver { 0, std::move(times), std::move(block), 0 };
    scheduleTick(id);
    return id;
}

void Player::removeTimeObserver(TimeObserverId id)
{
    auto found = m_observers.find(id);
    if (found == m_observers.end())
        return;
    base::RunLoop::main().cancel(found->second.pending);
    m_observers.erase(found);
}

void Player::reschedule()
{
    auto& loop = base::RunLoop::main();
    // Tasks already posted were timed from the old anchor and rate, so they are all dropped before
    // new ones are posted.
    loop.cancel(std::exchange(m_endTask, 0));
    for (auto& [id, observer] : m_observers)
        loop.cancel(std::exchange(observer.pending, 0));
    if (m_timeline.rate() <= 0)
        return;
    // Playing while standing at the end gets a clock time of now, so the end is reported again.
    if (auto endTime = m_timeline.clockTimeAt(m_timeline.duration())) {
        m_endTask = loop.postAt(*endTime, weak_from_this(), [this] {
            m_endTask = 0;
            reachEnd();
        });
    }
    for (auto& [id, observer] : m_observers)
        scheduleTick(id);
}

void Player::scheduleTick(TimeObserverId id)
{
    auto found = m_observers.find(id);
    if (found == m_observers.end() || m_timeline.rate() <= 0)
        return;
    const auto& boundaries = found->second.boundaries;
    double next = 0;
    if (!boundaries.empty()) {
        // The first time still ahead; one play is standing on was reached already.
        auto ahead = std::upper_bound(boundaries.begin(), boundaries.end(), m_timeline.position() + epsilon);
        // Boundaries beyond the item's length never fire.
        if (ahead == boundaries.end() || *ahead > m_timeline.duration())
            return;
        next = *ahead;
    } else {
        double interval = found->second.interval;
        if (interval <= 0)
            return;
        // With interval 0.5 at position 1.2, floor(2.4) + 1 = 3, so the next tick is at 1.5; at
        // exactly 1.5 it is 2.0.
        next = (std::floor(m_timeline.position() / interval + epsilon) + 1) * interval;
        if (next >= m_timeline.duration() - epsilon)
            return; // the end reports the last position
    }
    auto when = m_timeline.clockTimeAt(next);
    if (!when)
        return;
    found->second.pending = base::RunLoop::main().postAt(*when, weak_from_this(), [this, id, next] {
        auto observer = m_observers.find(id);
        if (observer == m_observers.end())
            return;
        observer->second.pending = 0;
        // A copy, because the block may remove its own observer and destroy the stored function
        // while it runs.
        auto block = observer->second.block;
        if (block)
            block(next);
        // The block may have removed the observer or moved the player (which rescheduled it).
        observer = m_observers.find(id);
        // A non-zero pending means reschedule has already posted the next tick.
        if (observer != m_observers.end() && observer->second.pending == 0)
            scheduleTick(id);
    });
}

void Player::postTicks()
{
    if (m_observers.empty())
        return;
    base::RunLoop::main().post(weak_from_this(), [this] {
        // Only periodic observers, including those with interval 0, get these ticks. The blocks
        // are collected first so that a block can add or remove observers safely.
        std::vector<std::function<void(double)>> blocks;
        for (auto& [id, observer] : m_observers) {
            if (observer.boundaries.empty())
                blocks.push_back(observer.block);
        }
        double time = currentTime();
        for (const auto& block : blocks) {
            if (block)
                block(time);
        }
    });
}

void Player::reachEnd()
{
    if (!m_item)
        return;
    // Snaps to the exact length, since the clock task can land a rounding step short.
    m_timeline.seek(m_timeline.duration());
    // Keeps the item alive in case the delegate replaces it during the call.
    std::shared_ptr<PlayerItem> item = m_item;
    setRate(0);
    if (auto delegate = m_delegate.lock())
        delegate->playerItemDidPlayToEndTime(*this, *item);
    base::NotificationCenter::defaultCenter().post(playerItemDidPlayToEndTimeNotification, item.get());
}

void Player::itemStatusDidChange(PlayerItem& item)
{
    if (&item != m_item.get())
        return;
    if (item.status() == PlayerItem::Status::ReadyToPlay) {
        // The length is known only now, and applyRate starts the timeline if play was asked for
        // while waiting.
        m_timeline.setDuration(item.duration());
        applyRate(m_rate);
    } else if (item.status() == PlayerItem::Status::Failed) {
        setRate(0);
    }
    if (auto delegate = m_delegate.lock())
        delegate->playerItemStatusDidChange(*this, item);
}

void Player::itemFailedToPlay(PlayerItem& item, const base::Error& error)
{
    if (&item != m_item.get())
        return;
    // Keeps the item alive while the delegate may replace it, since item is only a reference.
    std::shared_ptr<PlayerItem> keep = m_item;
    setRate(0);
    if (auto delegate = m_delegate.lock())
        delegate->playerItemFailedToPlayToEndTime(*this, item, error);
    base::NotificationCenter::defaultCenter().post(playerItemFailedToPlayToEndTimeNotification, &item, errorInfo(error));
}

} // namespace media
