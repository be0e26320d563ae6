/*
 * Keeps the now-playing information and the remote commands as process-wide singletons that tests
 * and the panel read. Each change that could alter what is shown goes through
 * announceNowPlayingStateChange, which delivers the notification on the main thread.
 */
#include "platform/media/NowPlaying.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"

namespace media {

void announceNowPlayingStateChange()
{
    auto post = [] { base::NotificationCenter::defaultCenter().post(nowPlayingStateDidChangeNotification); };
    // What shows the state draws on the main thread.
    if (base::isMainThread())
        post();
    else
        base::RunLoop::main().post(post);
}

void NowPlayingInfo::remove(const std::string& key)
{
    // The artwork lives outside the properties, so removing its key has to clear it separately.
    if (key == mediaItemPropertyArtwork)
        artwork.reset();
    properties.remove(key);
}

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter()
{
    static NowPlayingInfoCenter center;
    return center;
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info)
{
    m_info = std::move(info);
    // Every call counts, even one that publishes the same information again or clears it.
    ++m_publishCount;
    announceNowPlayingStateChange();
}

void NowPlayingInfoCenter::reset()
{
    m_info.reset();
    m_publishCount = 0;
    announceNowPlayingStateChange();
}

void RemoteCommand::setEnabled(bool enabled)
{
    // Only a real change is announced, so enabling an enabled command posts nothing.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    announceNowPlayingStateChange();
}

RemoteCommand::TargetId RemoteCommand::addTarget(Handler handler)
{
    // Ids count up from 1 and are not reused. Because the map is ordered by id, handlers run in
    // the order they were added.
    TargetId id = m_nextId++;
    m_targets.emplace(id, std::move(handler));
    announceNowPlayingStateChange();
    return id;
}

void RemoteCommand::removeTarget(TargetId id)
{
    if (m_targets.erase(id))
        announceNowPlayingStateChange();
}

void RemoteCommand::removeAllTargets()
{
    if (m_targets.empty())
        return;
    m_targets.clear();
    announceNowPlayingStateChange();
}

RemoteCommandHandlerStatus RemoteCommand::fire(const RemoteCommandEvent& event) const
{
    if (!m_enabled)
        return RemoteCommandHandlerStatus::CommandFailed;
    if (m_targets.empty())
        return RemoteCommandHandlerStatus::NoActionableNowPlayingItem;
    // A handler may add or remove targets; the ones present when the press came all run.
    std::vector<Handler> handlers;
    for (const auto& [id, handler] : m_targets)
        handlers.push_back(handler);
    RemoteCommandHandlerStatus status = RemoteCommandHandlerStatus::Success;
    // An empty handler counts as CommandFailed, but later handlers still run, and the last status
    // wins.
    for (const Handler& handler : handlers)
        status = handler ? handler(event) : RemoteCommandHandlerStatus::CommandFailed;
    return status;
}

RemoteCommandCenter& RemoteCommandCenter::shared()
{
    static RemoteCommandCenter center;
    return center;
}

void RemoteCommandCenter::reset()
{
    // The casts give the braced list one element type; without them RemoteCommand* and
    // SkipIntervalCommand* cannot be deduced together.
    for (RemoteCommand* command : { &m_play, &m_pause, &m_toggle, &m_stop, &m_next, &m_previous,
             static_cast<RemoteCommand*>(&m_skipForward), static_cast<RemoteCommand*>(&m_skipBackward),
             static_cast<RemoteCommand*>(&m_changePosition) }) {
        command->setEnabled(true);
        command->removeAllTargets();
    }
    m_skipForward.setPreferredIntervals({ 15 });
    m_skipBackward.setPreferredIntervals({ 15 });
}

} // namespace media
