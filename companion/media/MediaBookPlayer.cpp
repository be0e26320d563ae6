/*
 * Drives one platform Player for a media book. create makes the player, and start then hooks the
 * delegate and a one-second time observer, both holding it weakly. load makes a chapter current:
 * another file means a new item, whose position is placed in playerItemStatusDidChange once it is
 * ready, while the same file needs only a seek. Chapters sharing a file are ended at the next
 * one's start by a boundary observer from watchChapterEnd, with tick as a fallback, and at the
 * file's end through playerItemDidPlayToEndTime; each goes through finishChapter. State changes go
 * to the model, then to the delegate, through setState.
 */
#include "companion/media/MediaBookPlayer.h"

#include "companion/media/MediaSelectionNames.h"

#include "LectoroSDKWithReader/readersdk/media/MVMediaBookModel.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace companion {

using lectoro::CurrentState;
using lectoro::MVMediaBookChapterVO;
using lectoro::MVMediaBookModel;

// start needs weak_from_this, which is empty until a shared_ptr owns the player, so it cannot run
// in the constructor.
std::shared_ptr<MediaBookPlayer> MediaBookPlayer::create(std::shared_ptr<MVMediaBookModel> model)
{
    auto player = std::shared_ptr<MediaBookPlayer>(new MediaBookPlayer(std::move(model)));
    player->start();
    return player;
}

// m_layerView is built from m_player, which works because m_player is declared first and so is
// initialised first.
MediaBookPlayer::MediaBookPlayer(std::shared_ptr<MVMediaBookModel> model)
    : m_model(std::move(model))
    , m_player(media::Player::create())
    , m_view(ui::View::create())
    , m_layerView(media::PlayerView::create(m_player))
{
    m_view->setAccessibilityIdentifier("MediaBookPlayer");
    m_layerView->setAccessibilityIdentifier("MediaBookPlayerLayer");
}

MediaBookPlayer::~MediaBookPlayer()
{
    m_player->removeTimeObserver(m_observer);
    m_player->removeTimeObserver(m_chapterEndObserver);
    m_player->pause();
    m_player->replaceCurrentItem(nullptr);
}

void MediaBookPlayer::start()
{
    // Neither the delegate link nor the tick keeps the player alive; a tick arriving after it is
    // gone does nothing.
    m_player->setDelegate(weak_from_this());
    std::weak_ptr<MediaBookPlayer> weakSelf = weak_from_this();
    m_observer = m_player->addPeriodicTimeObserver(1.0, [weakSelf](double time) {
        if (auto self = weakSelf.lock())
            self->tick(time);
    });
}

void MediaBookPlayer::setMediaBookModel(std::shared_ptr<MVMediaBookModel> model)
{
    // Otherwise stop runs on the old model, so that model is set Stopped and its delegate told
    // before the swap.
    if (model == m_model)
        return;
    stop();
    m_model = std::move(model);
}

const media::Asset* MediaBookPlayer::asset() const
{
    const auto& item = m_player->currentItem();
    return item ? item->asset() : nullptr;
}

bool MediaBookPlayer::isReady() const
{
    const auto& item = m_player->currentItem();
    return item && item->status() == media::PlayerItem::Status::ReadyToPlay;
}

int64_t MediaBookPlayer::chapterLength() const
{
    return m_chapter ? m_chapter->avAssetTotalTime : 0;
}

void MediaBookPlayer::setState(CurrentState state)
{
    if (!m_model)
        return;
    m_model->mediaCurrentState = state;
    if (auto delegate = m_delegate.lock())
        delegate->playerDidChangeStateWithMediaBookModel(m_model);
}

void MediaBookPlayer::load(const std::shared_ptr<MVMediaBookChapterVO>& chapter, int64_t seconds)
{
    if (!m_model || !chapter)
        return;
    m_model->currentChapter = chapter;
    m_chapter = chapter;
    m_finished = false;
    // With a length of 300, a request for 500 becomes 300 and -5 becomes 0; a negative length
    // counts as 0.
    int64_t limit = chapter->avAssetTotalTime;
    m_model->currentTime = std::clamp<int64_t>(seconds, 0, std::max<int64_t>(limit, 0));
    // A new file, or none loaded since stop, needs a new item; otherwise only a seek within the
    // loaded file is needed.
    if (chapter->chapterURL != m_loadedFile || !m_player->currentItem()) {
        m_loadedFile = chapter->chapterURL;
        // The book's folder bounds what the chapter's media may name, as when it was parsed.
        media::AssetLoadOptions options;
        options.root = m_model->mediaBookPath;
        m_player->replaceCurrentItem(media::PlayerItem::create(chapter->chapterURL, options));
        // The position is placed once the item is ready.
        setState(CurrentState::Loading);
        return;
    }
    // A chapter starting at 120.5 in its file, at position 30, seeks to 150.5.
    m_player->seekToTime(chapter->startTimeInFile + static_cast<double>(m_model->currentTime));
    watchChapterEnd();
}

void MediaBookPlayer::watchChapterEnd()
{
    // exchange leaves the id at 0, so an early return leaves no boundary observer from an earlier
    // chapter.
    m_player->removeTimeObserver(std::exchange(m_chapterEndObserver, 0));
    if (!m_chapter || !isReady())
        return;
    double fileDuration = m_player->currentItem()->duration();
    double end = chapterEndInFile(fileDuration);
    if (end >= fileDuration)
        return; // the file's own end finishes the chapter
    // On the player's clock, not the once-a-second tick: the tick would let up to a second
    // of the next chapter (two at double speed) be heard before the next chapter starts over.
    std::weak_ptr<MediaBookPlayer> weakSelf = weak_from_this();
    m_chapterEndObserver = m_player->addBoundaryTimeObserver({ end }, [weakSelf](double) {
        auto self = weakSelf.lock();
        // A boundary crossed while paused, or after the chapter has already finished, is ignored.
        if (!self || self->m_finished || self->m_player->rate() <= 0)
            return;
        self->m_player->pause();
        self->finishChapter();
    });
}

void MediaBookPlayer::play(const std::shared_ptr<MVMediaBookChapterVO>& chapter)
{
    if (!m_model)
        return;
    // The chapter asked for, else the model's current one, else the book's first.
    auto target = chapter ? chapter : m_model->currentChapter;
    if (!target && !m_model->mediaBookAllChaptersArray.empty())
        target = m_model->mediaBookAllChaptersArray.front();
    if (!target)
        return;
    // An explicit chapter starts at 0, otherwise the saved position resumes; the same chapter
    // starts over only once it has finished.
    if (target != m_chapter || !m_player->currentItem())
        load(target, chapter ? 0 : m_model->currentTime);
    else if (m_finished)
        load(target, 0);
    // Set before the readiness check, so playerItemStatusDidChange starts play once a loading item
    // is ready.
    m_wantsToPlay = true;
    if (!isReady())
        return;
    m_player->play();
    setState(CurrentState::Playing);
}

void MediaBookPlayer::pause()
{
    m_wantsToPlay = false;
    m_player->pause();
    if (m_model && m_model->mediaCurrentState != CurrentState::Stopped)
        setState(CurrentState::Paused);
}

void MediaBookPlayer::stop()
{
    m_wantsToPlay = false;
    m_player->pause();
    m_player->replaceCurrentItem(nullptr);
    m_layerView->refresh();
    // So the next load builds a new item even for the same file.
    m_loadedFile.clear();
    m_chapter.reset();
    if (m_model && m_model->mediaCurrentState != CurrentState::Stopped)
        setState(CurrentState::Stopped);
}

void MediaBookPlayer::playForwardWithTime(float seconds)
{
    // The cast truncates toward zero (2.9 gives 2); playToSeekTime clamps the result.
    if (m_model)
        playToSeekTime(m_model->currentTime + static_cast<int64_t>(seconds));
}

void MediaBookPlayer::playBackwardWithTime(float seconds)
{
    if (m_model)
        playToSeekTime(m_model->currentTime - static_cast<int64_t>(seconds));
}

void MediaBookPlayer::playToSeekTime(int64_t seconds)
{
    if (!m_model || !m_chapter)
        return;
    // Before the item is ready only the position changes, and the ready callback seeks there;
    // clearing m_finished lets the chapter end again.
    m_model->currentTime = std::clamp<int64_t>(seconds, 0, std::max<int64_t>(chapterLength(), 0));
    m_finished = false;
    if (isReady())
        m_player->seekToTime(m_chapter->startTimeInFile + static_cast<double>(m_model->currentTime));
}

void MediaBookPlayer::navigateToChapter(const std::shared_ptr<MVMediaBookChapterVO>& chapter, int64_t seekTime)
{
    if (!chapter)
        return;
    // Unlike play, this always loads, so even the current chapter is sought to seekTime.
    load(chapter, seekTime);
    m_wantsToPlay = true;
    if (isReady()) {
        m_player->play();
        setState(CurrentState::Playing);
    }
}

void MediaBookPlayer::setReadingSpeed(const std::shared_ptr<MVMediaBookModel>& model)
{
    float rate = model ? model->mediaNarrationSpeedRate : 1.0f;
    // NaN, zero, negative and infinite rates become 1; !(rate > 0) is what catches NaN.
    if (!(rate > 0) || !std::isfinite(rate))
        rate = 1.0f;
    if (m_model)
        m_model->mediaNarrationSpeedRate = rate;
    m_player->setDefaultRate(rate);
    // Only while playing, so a speed change does not start a paused player.
    if (m_player->rate() > 0)
        m_player->setRate(rate);
}

void MediaBookPlayer::mute(bool muted)
{
    m_player->setMuted(muted);
}

bool MediaBookPlayer::isMuted() const
{
    return m_player->isMuted();
}

void MediaBookPlayer::changeMediaLanguage(const std::string& audio)
{
    const auto* loaded = asset();
    if (!loaded)
        return;
    for (const auto& option : loaded->audibleOptions) {
        // Matched by display name or language code and selected by code; m_selectedAudio keeps the
        // string as given, and stays unchanged if the selection fails.
        if (option.displayName == audio || option.languageCode == audio) {
            if (m_player->currentItem()->selectAudibleOption(option.languageCode))
                m_selectedAudio = audio;
            return;
        }
    }
}

void MediaBookPlayer::changeVideoQuality(const std::string& resolution)
{
    const auto* loaded = asset();
    if (!loaded || !loaded->masterPlaylist)
        return;
    for (const auto& variant : loaded->masterPlaylist->variantsByBandwidth()) {
        // For "720p", the first variant of height 720 in bandwidth order sets the peak bit rate.
        if (std::to_string(variant.height) + "p" == resolution) {
            m_player->currentItem()->setPreferredPeakBitRate(static_cast<double>(variant.bandwidth));
            m_selectedQuality = resolution;
            m_layerView->refresh();
            return;
        }
    }
}

void MediaBookPlayer::changeMediaSubtitle(const std::optional<std::string>& subtitle)
{
    const auto& item = m_player->currentItem();
    // nullopt turns subtitles off even with no item; a named subtitle needs a loaded asset, and so
    // an item.
    if (!subtitle) {
        if (item)
            item->selectLegibleOption(std::nullopt);
        m_selectedSubtitle.reset();
        m_layerView->refresh();
        return;
    }
    const auto* loaded = asset();
    if (!loaded)
        return;
    for (const auto& option : loaded->legibleOptions) {
        if (option.displayName == *subtitle || option.languageCode == *subtitle) {
            if (item->selectLegibleOption(option.languageCode))
                m_selectedSubtitle = *subtitle;
            m_layerView->refresh();
            return;
        }
    }
}

void MediaBookPlayer::tick(double fileTime)
{
    if (!m_model || !m_chapter || !isReady() || m_finished)
        return;
    double intoChapter = fileTime - m_chapter->startTimeInFile;
    int64_t total = chapterLength();
    // A chapter that shares its file ends where the next one starts.
    double fileDuration = m_player->currentItem()->duration();
    double chapterEnd = chapterEndInFile(fileDuration);
    // A fallback to the boundary observer, only while playing and only for a chapter ending before
    // its file does.
    if (m_player->rate() > 0 && chapterEnd < fileDuration && fileTime >= chapterEnd) {
        m_player->pause();
        finishChapter();
        return;
    }
    // A chapter starting at 120 with the file at 185.7 reports 65, never below 0 or past its
    // length.
    m_model->currentTime = std::clamp<int64_t>(static_cast<int64_t>(std::floor(intoChapter)), 0, std::max<int64_t>(total, 0));
    if (auto delegate = m_delegate.lock())
        delegate->playerPlayingWithCurrentTime(m_model->currentTime, total);
}

// The start of a later chapter of the same file, else the file's end. Not the chapter's
// length: that is whole seconds and would cut up to a second off its last words.
double MediaBookPlayer::chapterEndInFile(double fileDuration) const
{
    double end = fileDuration;
    const auto& all = m_model->mediaBookAllChaptersArray;
    auto current = std::find(all.begin(), all.end(), m_chapter);
    if (current == all.end())
        return end;
    // Only later entries count and the nearest start wins: for one file's chapters at 0, 300 and
    // 650, the first ends at 300; a chapter not in the list ends with the file.
    for (auto later = std::next(current); later != all.end(); ++later) {
        const auto& chapter = *later;
        if (chapter && chapter->chapterURL == m_chapter->chapterURL && chapter->startTimeInFile > m_chapter->startTimeInFile)
            end = std::min(end, chapter->startTimeInFile);
    }
    return end;
}

void MediaBookPlayer::finishChapter()
{
    // Set first, so tick, the boundary observer and the end-of-item callback do not finish the
    // chapter again.
    m_finished = true;
    m_wantsToPlay = false;
    if (!m_model)
        return;
    m_model->currentTime = chapterLength();
    // Holds the player alive through the delegate calls.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->playerPlayingWithCurrentTime(m_model->currentTime, chapterLength());
    setState(CurrentState::Paused);
    if (auto delegate = m_delegate.lock())
        delegate->playerDidFinishPlaying();
}

void MediaBookPlayer::playerItemStatusDidChange(media::Player&, media::PlayerItem& item)
{
    // A status from an item no longer current, such as one a later load replaced, is ignored.
    if (!m_model || item.shared_from_this() != m_player->currentItem())
        return;
    if (item.status() == media::PlayerItem::Status::Failed) {
        m_wantsToPlay = false;
        setState(CurrentState::Failed);
        if (auto delegate = m_delegate.lock())
            delegate->playerFailedToPlayWithError(item.error().value_or(base::Error::make("AVFoundationErrorDomain", -11800)));
        return;
    }
    if (item.status() != media::PlayerItem::Status::ReadyToPlay || !m_chapter)
        return;
    // Only a stream's lists are read, and an empty one leaves the model's names as they were.
    if (const auto* loaded = item.asset(); loaded && loaded->kind == media::Asset::Kind::Stream) {
        if (!loaded->audibleOptions.empty())
            m_model->mediaSupportedAudios = selectionOptionNames(loaded->audibleOptions);
        if (!loaded->legibleOptions.empty())
            m_model->mediaSupportedSubtitles = selectionOptionNames(loaded->legibleOptions);
        if (item.selectedAudibleOption())
            m_selectedAudio = item.selectedAudibleOption()->displayName;
    }
    // The position load left in the model is placed, and the chapter's end watched, now that the
    // item is ready.
    m_player->seekToTime(m_chapter->startTimeInFile + static_cast<double>(m_model->currentTime));
    watchChapterEnd();
    setState(CurrentState::ReadyToPlay);
    if (m_wantsToPlay) {
        m_player->play();
        setState(CurrentState::Playing);
    }
}

void MediaBookPlayer::playerItemDidPlayToEndTime(media::Player&, media::PlayerItem&)
{
    // Skipped when the boundary observer or tick already finished the chapter.
    if (!m_finished)
        finishChapter();
}

void MediaBookPlayer::playerItemFailedToPlayToEndTime(media::Player&, media::PlayerItem&, const base::Error& error)
{
    // Cleared so a later ready item does not start play by itself.
    m_wantsToPlay = false;
    setState(CurrentState::Failed);
    if (auto delegate = m_delegate.lock())
        delegate->playerFailedToPlayWithError(error);
}

} // namespace companion
