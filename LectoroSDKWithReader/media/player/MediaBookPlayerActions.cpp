// What the player screen does with each tap of its player view, side panel, bookmark panel
// and narration-speed panel: it drives the player, keeps the views, the chapter controls and
// the bookmark button in step, and passes every tap on to the panel's second listener.

#include "LectoroSDKWithReader/media/player/MVLectoroMediaBookReader.h"

#include "LectoroSDKWithReader/media/player/MediaBookPosition.h"
#include "LectoroSDKWithReader/media/player/MediaBookPlayerRules.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/base/RunLoop.h"
#include "platform/media/NowPlaying.h"

namespace lectoro {

namespace {

// The side panel refreshes its bookmark list after the store has answered the add or delete.
constexpr double mediaActionsBookmarkListDelay = 0.5;
// A deleted bookmark's mark leaves the player view once the new list is in.
constexpr double mediaActionsDeletedMarkDelay = 0.8;

} // namespace

// Forwards a state label ("Playing" or "Paused") to the screen's delegate; the delegate is held
// weakly, so once it is gone the report is simply dropped.
void MVLectoroMediaBookReader::reportPlaybackState(const std::string& state)
{
    if (auto delegate = m_delegate.lock())
        delegate->didMediaPlaybackStateChange(state);
}

// MARK: - Chapters

void MVLectoroMediaBookReader::setRemoteTrackCommandsEnabled(std::optional<bool> previous, std::optional<bool> next)
{
    // Only audio books drive the system remote-control commands. An empty optional leaves that
    // command as it was, so callers can change one direction without touching the other.
    if (m_type != MediaBookType::audio)
        return;
    auto& center = media::RemoteCommandCenter::shared();
    if (previous)
        center.previousTrackCommand().setEnabled(*previous);
    if (next)
        center.nextTrackCommand().setEnabled(*next);
}

// Moves to the chapter after the current one, looked up by its index in the book's chapter list.
// If there is none, it disables the next-chapter controls instead.
void MVLectoroMediaBookReader::playNextChapter()
{
    // With no model or no current chapter there is no position to move from, so the tap does
    // nothing.
    if (!m_model || !m_model->currentChapter)
        return;
    auto index = m_model->indexOfChapter(m_model->currentChapter);
    if (!index)
        return;
    const auto& all = m_model->mediaBookAllChaptersArray;
    // Example with 5 chapters: index 3 plays chapter 4, since 4 < 5; index 4 fails 5 < 5 and falls
    // through to disable the next-chapter controls.
    if (*index + 1 < all.size()) {
        navigateToStartPosition(all[*index + 1], 0);
        // Having moved forward, a previous chapter now exists, so only the previous-chapter
        // control is re-enabled here. The next-chapter control is settled on the following time
        // tick by updateChapterControls.
        if (m_type == MediaBookType::video && m_videoPlayer)
            m_videoPlayer->disablePreviousChapter(false);
        else if (m_audioPlayer)
            m_audioPlayer->disablePreviousChapter(false);
        // Leaves the remote next-track command alone, because whether another chapter follows is
        // not decided here.
        setRemoteTrackCommandsEnabled(true, std::nullopt);
        return;
    }
    if (m_type == MediaBookType::video && m_videoPlayer)
        m_videoPlayer->disableNextChapter(true);
    else if (m_audioPlayer)
        m_audioPlayer->disableNextChapter(true);
    setRemoteTrackCommandsEnabled(std::nullopt, false);
}

// Mirrors playNextChapter: it steps back one chapter, or at index 0 disables the previous-chapter
// controls.
void MVLectoroMediaBookReader::playPreviousChapter()
{
    if (!m_model || !m_model->currentChapter)
        return;
    auto index = m_model->indexOfChapter(m_model->currentChapter);
    if (!index)
        return;
    const auto& all = m_model->mediaBookAllChaptersArray;
    // Index 0 has no predecessor, so only indices of 1 and above navigate.
    if (*index >= 1) {
        navigateToStartPosition(all[*index - 1], 0);
        if (m_type == MediaBookType::video && m_videoPlayer)
            m_videoPlayer->disableNextChapter(false);
        else if (m_audioPlayer)
            m_audioPlayer->disableNextChapter(false);
        setRemoteTrackCommandsEnabled(std::nullopt, true);
        return;
    }
    if (m_type == MediaBookType::video && m_videoPlayer)
        m_videoPlayer->disablePreviousChapter(true);
    else if (m_audioPlayer)
        m_audioPlayer->disablePreviousChapter(true);
    setRemoteTrackCommandsEnabled(false, std::nullopt);
}

// Brings the player view, the remote commands, the table of contents and the lock-screen album
// title into line with the model's current chapter. It is called on each time tick with true and
// after the book finishes with false.
void MVLectoroMediaBookReader::updateChapterControls(bool hasChapter)
{
    // Picks the one player view that matches the book type. It may be null, so every use below is
    // checked.
    MVMediaBookPlayerViewBase* view = m_type == MediaBookType::video
        ? static_cast<MVMediaBookPlayerViewBase*>(m_videoPlayer.get())
        : static_cast<MVMediaBookPlayerViewBase*>(m_audioPlayer.get());
    auto chapter = m_model ? m_model->currentChapter : nullptr;
    auto index = m_model && chapter ? m_model->indexOfChapter(chapter) : std::nullopt;
    // With no chapter, or one missing from the list, the controls fall back to a start-of-book
    // state: previous off, next on and no chapter shown.
    if (!hasChapter || !index) {
        if (view) {
            view->disablePreviousChapter(true);
            view->disableNextChapter(false);
            view->setCurrentChapter(nullptr);
        }
        setRemoteTrackCommandsEnabled(false, true);
        if (m_toc)
            m_toc->updateTOCForCurrentChapter(nullptr);
        return;
    }
    // The album title goes out with the next time tick.
    if (chapter->chapterTitle)
        m_nowPlayingInfo.set(media::mediaItemPropertyAlbumTitle, *chapter->chapterTitle);
    else
        m_nowPlayingInfo.remove(media::mediaItemPropertyAlbumTitle);
    if (m_toc)
        m_toc->updateTOCForCurrentChapter(chapter);
    // Example with 5 chapters: index 0 gives first=true, last=false; index 4 gives first=false,
    // last=true. A single-chapter book sets both, so both directions are disabled.
    bool first = *index < 1;
    bool last = *index + 1 == m_model->mediaBookAllChaptersArray.size();
    if (view) {
        view->disablePreviousChapter(first);
        view->disableNextChapter(last);
    }
    setRemoteTrackCommandsEnabled(!first, !last);
    if (view)
        view->setCurrentChapter(chapter);
}

// True only when the current chapter is found in the list and sits at its last index; an empty
// model or unknown chapter gives false.
bool MVLectoroMediaBookReader::isLastChapterCurrent() const
{
    if (!m_model || !m_model->currentChapter)
        return false;
    auto index = m_model->indexOfChapter(m_model->currentChapter);
    return index && *index + 1 == m_model->mediaBookAllChaptersArray.size();
}

// MARK: - Bookmark button and panel

void MVLectoroMediaBookReader::updateBookmarkButtonState()
{
    MVMediaBookPlayerViewBase* view = m_type == MediaBookType::video
        ? static_cast<MVMediaBookPlayerViewBase*>(m_videoPlayer.get())
        : static_cast<MVMediaBookPlayerViewBase*>(m_audioPlayer.get());
    if (!view)
        return;
    // The button is enabled first and only then disabled if a bookmark is close by. With no model
    // it stays enabled.
    view->disableBookmark(false);
    if (!m_model)
        return;
    // The button is disabled when the current time lies within m_bookmarkDisabledTimeFrame of a
    // bookmark in the current chapter, so the same spot cannot be marked twice.
    if (auto marks = chapterBookmarks(); marks && isNearMediaBookmark(*marks, m_model->currentTime, m_bookmarkDisabledTimeFrame))
        view->disableBookmark(true);
}

// Opens the bookmark panel: a null bookmark means add at the current time, a non-null one means
// confirm its deletion. Any open panel is removed first, so at most one exists.
void MVLectoroMediaBookReader::showBookmarkPanel(std::shared_ptr<SDKBookmarkVO> bookmarkToDelete)
{
    removeBookmarkController();
    m_bookmarkController = MVMediaBookBookmarkController::create(m_model, std::move(bookmarkToDelete));
    // The screen is the panel's delegate, so the add, delete and cancel callbacks below come back
    // here.
    m_bookmarkController->setDelegate(std::static_pointer_cast<MVMediaBookBookmarkControllerDelegate>(self()));
    m_bookmarkController->setTheme(m_theme);
    // A new bookmark opens from the player's bookmark button and sits by it; a delete from
    // the side panel has no control of its own to sit by.
    if (!m_bookmarkController->bookmarkToDelete()) {
        std::shared_ptr<MVMediaBookPlayerViewBase> player = m_type == MediaBookType::video
            ? std::static_pointer_cast<MVMediaBookPlayerViewBase>(m_videoPlayer)
            : std::static_pointer_cast<MVMediaBookPlayerViewBase>(m_audioPlayer);
        if (player)
            m_bookmarkController->setSourceViewForBookmarkController(player->button("MediaBookmarkButton"));
    }
    // The panel's view is added before the panel becomes a child controller, and detachPanel
    // undoes both steps in reverse.
    m_bookmarkController->setBarAbove(m_topBar);
    view()->addSubview(m_bookmarkController->view());
    addChildViewController(m_bookmarkController);
}

void MVLectoroMediaBookReader::showBookmarkController()
{
    // No bookmark can be added at time 0 or before, so the button does nothing until playback has
    // moved on.
    if (!m_model || m_model->currentTime <= 0)
        return;
    showBookmarkPanel(nullptr);
}

void MVLectoroMediaBookReader::removeBookmarkController()
{
    if (!m_bookmarkController)
        return;
    detachPanel(*m_bookmarkController);
    m_bookmarkController = nullptr;
}

// Tears a panel down in three steps: it dismisses anything the panel presented, without animation,
// then removes the panel's view, then removes the panel from its parent. viewIfLoaded avoids
// loading a view only to remove it.
void MVLectoroMediaBookReader::detachPanel(ui::ViewController& panel)
{
    if (panel.presentedViewController())
        panel.dismissViewControllerAnimated(false, [] { });
    if (auto shown = panel.viewIfLoaded())
        shown->removeFromSuperview();
    panel.removeFromParentViewController();
}

void MVLectoroMediaBookReader::refreshBookmarkSegment()
{
    // The bookmark list is rebuilt only while the side panel shows its bookmarks tab; other tabs
    // are left as they are.
    if (!m_toc || m_toc->selectedMode() != MediaBookTOCFilter::Bookmarks)
        return;
    // An empty bookmark list is passed as no data rather than as an empty vector.
    if (m_bookmarks.empty()) {
        m_toc->setData(std::nullopt);
        return;
    }
    std::vector<MediaBookTOCEntry> entries(m_bookmarks.begin(), m_bookmarks.end());
    m_toc->setData(std::move(entries));
}

// Runs after a bookmark is added or deleted. It tells the delegate at once, then uses delayed
// main-loop tasks to refresh the bookmark list after 0.5 s and, for a delete, the player view's
// marks after 0.8 s.
void MVLectoroMediaBookReader::bookmarkActionCompleted(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    if (auto delegate = m_delegate.lock())
        delegate->didBookmarkCompleteWithBookmarkVO(bookmark);
    // The delayed tasks capture only a weak reference, so a screen closed in the meantime is
    // neither kept alive nor touched.
    std::weak_ptr<MVLectoroMediaBookReader> weak = self();
    if (bookmark && bookmark->isDeleted()) {
        // The deleted bookmark is captured by value so it can still be handed to the player view
        // when the task runs. The button state is recomputed at the same moment.
        base::RunLoop::main().postDelayed(mediaActionsDeletedMarkDelay, [weak, bookmark] {
            auto reader = weak.lock();
            if (!reader)
                return;
            reader->updateBookmarkButtonState();
            if (reader->m_type == MediaBookType::video && reader->m_videoPlayer)
                reader->m_videoPlayer->deleteBookmark(bookmark);
            else if (reader->m_type == MediaBookType::audio && reader->m_audioPlayer)
                reader->m_audioPlayer->deleteBookmark(bookmark);
        });
    }
    base::RunLoop::main().postDelayed(mediaActionsBookmarkListDelay, [weak] {
        if (auto reader = weak.lock())
            reader->refreshBookmarkSegment();
    });
}

// MARK: - Narration speed

void MVLectoroMediaBookReader::showNarrationSpeedController(const std::shared_ptr<ui::View>& sourceView)
{
    removeNarrationSpeedController();
    m_narrationSpeedController = MVMediaBookNarrationSpeedController::create(m_model);
    m_narrationSpeedController->setTheme(m_theme);
    m_narrationSpeedController->setDelegate(std::static_pointer_cast<MVMediaBookNarrationSpeedControllerDelegate>(self()));
    m_narrationSpeedController->setSourceViewForNarrationSpeedController(sourceView);
    m_narrationSpeedController->setBarAbove(m_topBar);
    view()->addSubview(m_narrationSpeedController->view());
    addChildViewController(m_narrationSpeedController);
}

void MVLectoroMediaBookReader::removeNarrationSpeedController()
{
    if (!m_narrationSpeedController)
        return;
    detachPanel(*m_narrationSpeedController);
    m_narrationSpeedController = nullptr;
}

void MVLectoroMediaBookReader::enableSleepButton(bool enabled)
{
    if (m_sleepButton)
        m_sleepButton->setEnabled(enabled);
}

// MARK: - MVAudioBookPlayerViewControllerDelegate

void MVLectoroMediaBookReader::didTapOnBookmark()
{
    showBookmarkController();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnBookmark();
}

// Flips playback based on the model's state, not the player's: Playing pauses, and any other
// state, Loading included, plays.
void MVLectoroMediaBookReader::togglePlayPause()
{
    if (m_model && m_model->mediaCurrentState == CurrentState::Playing) {
        if (m_player)
            m_player->pause();
        reportPlaybackState("Paused");
    } else {
        if (m_player)
            m_player->play();
        reportPlaybackState("Playing");
    }
}

void MVLectoroMediaBookReader::didTapOnPlayPause(const std::shared_ptr<MVMediaBookModel>& reported)
{
    // The view may hand over its own member.
    auto model = reported;
    togglePlayPause();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnPlayPause(model);
}

void MVLectoroMediaBookReader::didTapOnNarrationSpeed(ui::Button& button)
{
    // The panel needs a shared pointer to anchor to. weak_from_this().lock() gives one, or null if
    // the button is not owned by a shared pointer.
    showNarrationSpeedController(button.weak_from_this().lock());
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnNarrationSpeed(button);
}

void MVLectoroMediaBookReader::didTapOnForward()
{
    // Each jump is followed by a bookmark-button update, since the new position may be near a
    // bookmark or no longer near one.
    if (m_player)
        m_player->playForwardWithTime(forwardBackwardTimeConstant);
    updateBookmarkButtonState();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnForward();
}

void MVLectoroMediaBookReader::didTapOnRewind()
{
    if (m_player)
        m_player->playBackwardWithTime(forwardBackwardTimeConstant);
    updateBookmarkButtonState();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnRewind();
}

// The chapter step and the bookmark-button update run before the listener is told.
void MVLectoroMediaBookReader::didTapOnNextChapter()
{
    playNextChapter();
    updateBookmarkButtonState();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnNextChapter();
}

void MVLectoroMediaBookReader::didTapOnPreviousChapter()
{
    playPreviousChapter();
    updateBookmarkButtonState();
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didTapOnPreviousChapter();
}

// Seeks the player to the time held in the model.
void MVLectoroMediaBookReader::didSeekBarValueChanged()
{
    if (m_player && m_model)
        m_player->playToSeekTime(m_model->currentTime);
    updateBookmarkButtonState();
    // At the very end of the book there is nothing left for a sleep timer to stop.
    if (m_sleepButton && m_model && isLastChapterCurrent()) {
        if (m_model->currentTime == m_model->currentChapter->avAssetTotalTime)
            enableSleepButton(false);
        else if (!m_sleepButton->isEnabled())
            enableSleepButton(true);
    }
    if (auto listener = m_audioPlayerDelegate.lock())
        listener->didSeekBarValueChanged();
}

std::shared_ptr<ui::ImageView> MVLectoroMediaBookReader::imageViewForThumbnail(const std::string& address)
{
    auto delegate = m_delegate.lock();
    // Gives null when there is no delegate to supply the thumbnail.
    return delegate ? delegate->imageViewForThumbnail(address) : nullptr;
}

// MARK: - MVMediaBookTOCControllerDelegate

void MVLectoroMediaBookReader::didTapOnChapterSegment()
{
    // The chapters tab reloads its contents before the listener is told.
    updateContentsList();
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnChapterSegment();
}

void MVLectoroMediaBookReader::didTapOnTranscriptSegment()
{
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnTranscriptSegment();
}

void MVLectoroMediaBookReader::didTapOnBookmarkSegment()
{
    refreshBookmarkSegment();
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnBookmarkSegment();
}

void MVLectoroMediaBookReader::didTapOnChapter(const std::shared_ptr<MVMediaBookChapterVO>& chapter)
{
    navigateToStartPosition(chapter, 0);
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnChapter(chapter);
}

void MVLectoroMediaBookReader::didTapOnTranscript(const std::shared_ptr<MVMediaBookChapterVO>& chapter)
{
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnTranscript(chapter);
}

void MVLectoroMediaBookReader::didTapOnBookmark(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    if (bookmark && m_model) {
        // Converts the bookmark's metadata into a chapter and an offset. When no position is
        // found, playback stays where it is, but the bookmark section still reloads and the
        // listener is still told.
        if (auto start = findMediaBookStartPosition(*m_model, bookmark->metaData))
            navigateToStartPosition(start->first, start->second);
    }
    if (m_toc)
        m_toc->reloadBookmarkSection();
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnBookmark(bookmark);
}

void MVLectoroMediaBookReader::didTapOnChapterPlayPause(const std::shared_ptr<MVMediaBookModel>& model)
{
    // The panel's button brings the player into line with the model's state at the tap
    // (the reverse of the player view's toggle).
    if (m_model && m_model->mediaCurrentState == CurrentState::Playing) {
        if (m_player)
            m_player->play();
        reportPlaybackState("Playing");
    } else if (m_model && m_model->mediaCurrentState == CurrentState::Paused) {
        if (m_player)
            m_player->pause();
        reportPlaybackState("Paused");
    }
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnChapterPlayPause(model);
}

void MVLectoroMediaBookReader::didTapOnBookmarkDelete(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    // Opens the bookmark panel in delete mode for this bookmark; it has no source view to anchor
    // to.
    showBookmarkPanel(bookmark);
    if (auto listener = m_tocDelegate.lock())
        listener->didTapOnBookmarkDelete(bookmark);
}

// MARK: - MVMediaBookNarrationSpeedControllerDelegate

void MVLectoroMediaBookReader::didNarrationSpeedValueChanges(const std::shared_ptr<MVMediaBookModel>& reported)
{
    // The panel may hand over its own member; it goes with the panel below.
    auto model = reported;
    // Keeps the panel alive for the rest of the method, because removeNarrationSpeedController
    // clears the member.
    auto panel = m_narrationSpeedController;
    // The panel is closed before the new speed is applied to the player and the player view.
    removeNarrationSpeedController();
    if (m_player)
        m_player->setReadingSpeed(model);
    // The video view takes no HLS flag, while the audio view also gets m_isHLSPlaying.
    if (m_type == MediaBookType::video && m_videoPlayer)
        m_videoPlayer->updatePlayerView(MediaPlayerViewUpdate::SpeedChange, model);
    else if (m_type == MediaBookType::audio && m_audioPlayer)
        m_audioPlayer->updatePlayerView(MediaPlayerViewUpdate::SpeedChange, model, m_isHLSPlaying);
    if (auto listener = m_speedDelegate.lock())
        listener->didNarrationSpeedValueChanges(model);
}

void MVLectoroMediaBookReader::didTapOnCancel()
{
    // Holds the panel for the same reason as in didNarrationSpeedValueChanges.
    auto panel = m_narrationSpeedController;
    removeNarrationSpeedController();
    if (auto listener = m_speedDelegate.lock())
        listener->didTapOnCancel();
}

// MARK: - MVMediaBookBookmarkControllerDelegate

void MVLectoroMediaBookReader::didTapOnAddBookmark(const std::shared_ptr<SDKBookmarkVO>& reported)
{
    // The panel may hand over its own member; it goes with the panel below.
    auto bookmark = reported;
    auto panel = m_bookmarkController;
    // Completion runs first: it tells the delegate and schedules the list refresh while the panel
    // is still attached. The panel is removed afterwards.
    bookmarkActionCompleted(bookmark);
    if (m_audioPlayer)
        m_audioPlayer->addBookmark(bookmark);
    removeBookmarkController();
    if (auto listener = m_bookmarkDelegate.lock())
        listener->didTapOnAddBookmark(bookmark);
}

void MVLectoroMediaBookReader::didTapOnDeleteBookmark(const std::shared_ptr<SDKBookmarkVO>& reported)
{
    auto bookmark = reported;
    auto panel = m_bookmarkController;
    // The deleted mark leaves the player view only once the delayed task in
    // bookmarkActionCompleted runs.
    bookmarkActionCompleted(bookmark);
    removeBookmarkController();
    if (auto listener = m_bookmarkDelegate.lock())
        listener->didTapOnDeleteBookmark(bookmark);
}

void MVLectoroMediaBookReader::didTapOnCancelBookmark(const std::shared_ptr<SDKBookmarkVO>& reported)
{
    auto bookmark = reported;
    auto panel = m_bookmarkController;
    removeBookmarkController();
    // Without a bookmark the panel still closes, but the listener is not told of the cancel.
    if (!bookmark)
        return;
    if (auto listener = m_bookmarkDelegate.lock())
        listener->didTapOnCancelBookmark(bookmark);
}

} // namespace lectoro
