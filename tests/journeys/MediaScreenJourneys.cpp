// The media screens a person reaches beyond the player bars, on a phone and a tablet, upright
// and turned: the lock screen's keys over a playing audio book, the sleep timer and its countdown, the bookmarks tab, the video's settings with
// a subtitle and a quality picked from them, the video in full screen, a streamed book played
// while its download is under way and then opened offline, and read-aloud's reading modes,
// narration bar and speed list.

#include "journeys/MediaBookJourneySupport.h"

#include "LayoutConflictLog.h"
#include "LectoroSDKWithReader/media/MVLectoroHLSDownloaderManager.h"
#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/media/readaloud/MVSpeedSelectionOptionsView.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPanel.h"
#include "platform/media/NowPlaying.h"
#include "platform/media/NowPlayingPanel.h"
#include "platform/testing/Settle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <cmath>

namespace lectoro::journeys {
namespace {

struct ScreenCase {
    const char* name;
    bool pad;
    bool turned;
};

class MediaScreens : public MediaBookJourney, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override
    {
        auto& environment = ui::Environment::current();
        environment.setIdiom(GetParam().pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment.setScreenSize(GetParam().pad ? ui::Size { 768, 1024 } : ui::Size { 375, 667 });
        environment.setInterfaceOrientation(ui::Orientation::Portrait);
        environment.setDeviceOrientation(ui::Orientation::Portrait);
        Journey::SetUp();
        m_conflicts.emplace();
    }

    void TearDown() override
    {
        m_conflicts.reset();
        MediaBookJourney::TearDown();
    }

    ui::UserInterfaceIdiom idiom() const { return GetParam().pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone; }

    // The device as the case holds it, turned once the screen is up.
    void holdTheDevice()
    {
        if (GetParam().turned)
            turn(ui::Orientation::LandscapeLeft);
    }

    // The one view on screen with the identifier whose title is `title` (any title when empty).
    static std::shared_ptr<ui::Button> buttonOnScreen(const std::string& identifier, const std::string& title = {})
    {
        for (const auto& view : onScreen(identifier)) {
            auto button = std::dynamic_pointer_cast<ui::Button>(view);
            if (button && (title.empty() || button->currentTitle() == title))
                return button;
        }
        return nullptr;
    }

    void expectNoConflicts() { EXPECT_TRUE(m_conflicts->empty()) << m_conflicts->text(); }

    std::optional<testing::LayoutConflictLog> m_conflicts;
};

// The lock screen over a playing audio book shows what the reader publishes, with the system's
// keys as the reader's commands allow them; its keys reach the reader's own handlers, the
// player and the lock screen both follow, and once the book is closed nothing plays there.
TEST_P(MediaScreens, TheLockScreenShowsTheAudioBookAndItsKeysDriveThePlayer)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    // The chapter's sound and the cover loaded, a moment in.
    uitest::runUntilSettled();
    base::RunLoop::main().advanceBy(1.5);
    auto& model = *reader->mediaBookModel();
    ASSERT_EQ(model.mediaCurrentState, CurrentState::Playing);
    ASSERT_EQ(chapterOf(*reader), "The Lighthouse");

    auto panel = media::NowPlayingPanel::present();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "The Keeper of the Light");
    EXPECT_EQ(panel->albumTitleLabel()->text(), "The Lighthouse");
    EXPECT_FALSE(panel->artworkView()->isHidden()) << "the book's cover shows";
    EXPECT_FALSE(panel->scrubber()->isHidden());
    EXPECT_TRUE(panel->scrubber()->isEnabled() && uitest::isTouchable(*panel->scrubber())) << "the book takes a new position";
    EXPECT_EQ(panel->rateLabel()->text(), "1\u00D7");
    EXPECT_TRUE(panel->showsPause()) << "the book plays";
    EXPECT_FALSE(panel->previousButton()->isEnabled()) << "the first chapter has none before it";
    for (const auto& key : { panel->playPauseButton(), panel->nextButton() })
        EXPECT_TRUE(key->isEnabled() && uitest::isTouchable(*key)) << key->accessibilityIdentifier();
    picture("lock-screen");

    // Pause from the lock screen: the player pauses, and both show play.
    ASSERT_TRUE(uitest::tap(*panel->playPauseButton()));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Paused);
    EXPECT_FALSE(panel->showsPause());
    EXPECT_EQ(panel->playPauseButton()->accessibilityLabel(), "Play");
    picture("lock-screen-paused");

    // A drag along the lock screen's bar: the player goes to the time the finger lifted at,
    // and its own bar and time show it, as the lock screen does.
    const double length = panel->scrubber()->maximumValue();
    ASSERT_EQ(length, static_cast<double>(model.currentChapter->avAssetTotalTime));
    ASSERT_GT(length, 4);
    // Away from where the sound has got to (it played on in real time until the pause).
    const double lifted = std::floor(length * (model.currentTime < length / 2 ? 0.7 : 0.2)) + 0.4;
    const auto chosen = static_cast<int64_t>(lifted);
    ASSERT_NE(model.currentTime, chosen);
    ASSERT_TRUE(uitest::setSliderValue(*panel->scrubber(), lifted));
    uitest::runUntilSettled();
    EXPECT_EQ(model.currentTime, chosen);
    EXPECT_EQ(chapterOf(*reader), "The Lighthouse");
    auto player = reader->audioPlayerVC();
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->seekBar()->value(), static_cast<double>(chosen));
    EXPECT_EQ(player->elapsedLabel()->text(), mediaTimeText(chosen));
    EXPECT_DOUBLE_EQ(panel->scrubber()->value(), static_cast<double>(chosen)) << "the lock screen follows the player";
    picture("lock-screen-scrubbed");
    panel->dismiss();
    picture("player-after-scrub");
    panel = media::NowPlayingPanel::present();
    ASSERT_TRUE(panel);

    // On to the next chapter: the player moves there, the lock screen names it and offers
    // the chapter before.
    ASSERT_TRUE(uitest::tap(*panel->nextButton()));
    uitest::advanceSettled(1);
    EXPECT_EQ(chapterOf(*reader), "The Storm");
    EXPECT_EQ(panel->albumTitleLabel()->text(), "The Storm");
    EXPECT_TRUE(panel->previousButton()->isEnabled());
    const bool last = model.indexOfChapter(model.currentChapter) == model.mediaBookAllChaptersArray.size() - 1;
    EXPECT_EQ(panel->nextButton()->isEnabled(), !last);
    EXPECT_EQ(panel->showsPause(), model.mediaCurrentState == CurrentState::Playing);
    picture("lock-screen-next-chapter");
    panel->dismiss();
    expectPlayKeysShow(model.mediaCurrentState == CurrentState::Playing);

    // Closed: the lock screen has nothing playing and no key to press.
    auto back = onScreen("BackToBookShelfButton");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(tapAndSettle(*back.front()));
    EXPECT_FALSE(m_launcher->audioBookController());
    panel = media::NowPlayingPanel::present();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "Not Playing");
    for (const auto& key : { panel->previousButton(), panel->playPauseButton(), panel->nextButton() })
        EXPECT_FALSE(key->isEnabled()) << key->accessibilityIdentifier();
    picture("lock-screen-nothing-playing");
    panel->dismiss();
    expectNoConflicts();
}

TEST_P(MediaScreens, TheSleepTimerIsSetFromTheTopBarAndCountsDownOnThePlayer)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    auto player = reader->audioPlayerVC();
    ASSERT_TRUE(player);
    // The book's cover shows where the player keeps it.
    auto cover = std::dynamic_pointer_cast<ui::ImageView>(player->getThumbnailContainerView()->subviews().front());
    ASSERT_TRUE(cover && cover->image());
    EXPECT_TRUE(cover->image()->filePath().ends_with("page-104.png"));

    ASSERT_TRUE(reader->sleepButton());
    ASSERT_TRUE(tapAndSettle(*reader->sleepButton()));
    ASSERT_EQ(onScreen("MediaSleepOption").size(), 6u) << "the sleep choices show";
    picture("sleep-timer");
    auto fiveMinutes = buttonOnScreen("MediaSleepOption", "5 minutes");
    ASSERT_TRUE(fiveMinutes);
    ASSERT_TRUE(uitest::tap(*fiveMinutes));
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(onScreen("MediaSleepOption").empty()) << "a choice closes the sleep choices";

    // The time left shows on the player, in hours, minutes and seconds, and runs down.
    base::RunLoop::main().advanceBy(1);
    auto left = player->sleepTimeLabel();
    ASSERT_TRUE(left && left->window()) << "the time left shows";
    EXPECT_EQ(left->text(), "00:04:59");
    EXPECT_LE(left->intrinsicContentSize().width, left->bounds().size.width) << "the time left fits its label";
    picture("sleep-counting");

    // "End of chapter" sets the time left to what the chapter playing has still to play. The
    // chapter's sound is a few seconds long and plays on with the run loop's clock: paused
    // first (from the lock screen), so some of it is left when the choice is made. Its length
    // comes with the player's time ticks, on that clock too, once its sound has loaded in the
    // background; before the first there is nothing to count down (the choice is not taken).
    // A listener sees the player's time run first.
    if (auto lockScreen = media::NowPlayingPanel::present()) {
        ASSERT_TRUE(uitest::tap(*lockScreen->playPauseButton()));
        base::RunLoop::main().runUntilIdle();
        lockScreen->dismiss();
    }
    uitest::runUntilSettled();
    const auto& model = *reader->mediaBookModel();
    ASSERT_TRUE(model.currentChapter && model.currentChapter->avAssetTotalTime > model.currentTime) << "the player told the chapter's length";
    ASSERT_TRUE(tapAndSettle(*reader->sleepButton()));
    auto endOfChapter = buttonOnScreen("MediaSleepOption", "End of chapter");
    ASSERT_TRUE(endOfChapter);
    ASSERT_TRUE(uitest::tap(*endOfChapter));
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(onScreen("MediaSleepOption").empty()) << "a choice closes the sleep choices";
    left = player->sleepTimeLabel();
    ASSERT_TRUE(left && left->window()) << "the time left shows";
    EXPECT_EQ(left->text().size(), 8u) << left->text();
    EXPECT_LT(left->text(), "00:04:58") << "the time left is still the five minutes'";
    EXPECT_GT(left->text(), "00:00:00");
    picture("sleep-end-of-chapter");
    expectNoConflicts();
}

TEST_P(MediaScreens, TheVideosSettingsOfferASubtitleThatTurnsOnWithANotice)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    auto video = reader->videoPlayerView();
    ASSERT_TRUE(video);
    ASSERT_TRUE(tapNow(*video, "MediaVideoMoreOptionsButton"));
    settle();
    const std::string subtitlesTitle = LocalizationHelper::localizedString("SUBTITLES_CC");
    std::shared_ptr<ui::Button> subtitles;
    for (const auto& view : onScreen("MediaPopOverItem")) {
        auto row = std::dynamic_pointer_cast<ui::Button>(view);
        if (row && row->currentTitle().find(subtitlesTitle) != std::string::npos)
            subtitles = row;
    }
    ASSERT_TRUE(subtitles) << "the settings offer the subtitles";
    picture("video-settings");
    ASSERT_TRUE(tapAndSettle(*subtitles));
    auto values = onScreen("MediaPopOverItem");
    ASSERT_FALSE(values.empty()) << "the subtitles on offer show";
    picture("video-subtitle-list");
    auto first = std::dynamic_pointer_cast<ui::Button>(values.front());
    ASSERT_TRUE(first);
    const std::string picked = first->currentTitle();
    ASSERT_TRUE(uitest::tap(*first));
    base::RunLoop::main().runUntilIdle();

    // The player shows that subtitle, the subtitles control is marked and a notice says so.
    EXPECT_EQ(reader->mediaBookPlayer()->currentSelectedSubtitle(), picked);
    EXPECT_TRUE(video->subtitleViewState());
    auto notice = onScreen("MediaSubtitleNotice");
    ASSERT_EQ(notice.size(), 1u) << "the subtitle notice shows";
    EXPECT_NE(std::dynamic_pointer_cast<ui::Label>(notice.front())->text().find(picked), std::string::npos);
    picture("video-subtitle-shown");
    base::RunLoop::main().advanceBy(4);
    EXPECT_TRUE(onScreen("MediaSubtitleNotice").empty()) << "the notice goes by itself";
    expectNoConflicts();
}

TEST_P(MediaScreens, AStreamedBookPlaysWhileItDownloadsAndOpensOfflineOnceDownloaded)
{
    struct Downloads : MVLectoroHLSDownloaderManagerDelegate {
        void didDownloadHLSStateUpdate(const std::string& state, double progress, const std::string&) override
        {
            lastState = state;
            lastProgress = progress;
        }
        void didDownloadHLSRequestFailWithError(const base::Error&, const std::string& state, const std::string&) override
        {
            lastState = state;
        }
        std::string lastState;
        double lastProgress = 0;
    };
    inProcessService().setMediaBook(9102, std::string(LECTORO_SAMPLES_DIR) + "/books/sample-videobook");
    auto downloads = std::make_shared<Downloads>();
    auto manager = MVLectoroHLSDownloaderManager::create(
        serviceConfiguration()->baseURL, serviceConfiguration()->microServicesBaseURL, serviceConfiguration()->clientID, false);
    manager->setDelegate(downloads);
    // The book streams from the service's address while its download starts.
    auto package = std::make_shared<LectoroBookPackage>("", "9102", "978-0");
    m_launcher->launchHLSMediaBook(package, false, false, makeUser(m_userID), serviceConfiguration());
    settle();
    auto controller = m_launcher->audioBookController();
    auto streamed = controller ? controller->mediaReader() : nullptr;
    ASSERT_TRUE(streamed && streamed->videoPlayerView());
    // The address, then the stream's playlists, arrive a moment later.
    for (int step = 0; step < 50 && streamed->mediaBookModel()->mediaCurrentState != CurrentState::Playing; ++step) {
        uitest::advanceSettled(0.1);
    }
    ASSERT_TRUE(streamed->mediaBookModel()->chapters) << "the stream loads";
    ASSERT_EQ(streamed->mediaBookModel()->mediaCurrentState, CurrentState::Playing) << "and plays";
    holdTheDevice();
    manager->downloadHLSBookWithUserToken("token", "9102", false, "");
    uitest::runUntilSettled();
    ASSERT_TRUE(downloads->lastState == "Started" || downloads->lastState == "Downloading") << downloads->lastState;
    EXPECT_FALSE(MVLectoroHLSDownloaderManager::shared().isHLSBookDownloaded("9102"));
    EXPECT_EQ(streamed->mediaBookModel()->mediaCurrentState, CurrentState::Playing) << "the stream plays on";
    expectPlayKeysShow(true);
    picture("streamed-while-downloading");
    auto back = streamed->videoPlayerView()->button("MediaVideoBackButton");
    ASSERT_TRUE(back && tapAndSettle(*back));

    for (int step = 0; step < 600 && downloads->lastState != "Finished"; ++step) {
        uitest::advanceSettled(0.1);
    }
    ASSERT_EQ(downloads->lastState, "Finished");
    EXPECT_DOUBLE_EQ(downloads->lastProgress, 1.0);

    // Offline, the downloaded copy opens from its folder and plays.
    inProcessService().setOffline(true);
    m_launcher->launchHLSMediaBook(package, true, false, makeUser(m_userID), serviceConfiguration());
    settle();
    controller = m_launcher->audioBookController();
    auto offline = controller ? controller->mediaReader() : nullptr;
    ASSERT_TRUE(offline && offline->videoPlayerView());
    EXPECT_EQ(offline->mediaBookModel()->mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(chapterOf(*offline), "Colours");
    picture("offline-downloaded");
    expectNoConflicts();
}

// Bookmarks added in two chapters are listed on the panel's Bookmarks tab, each with its
// chapter and the moment it keeps (in the order of those moments, the first added first
// where they are alike).
TEST_P(MediaScreens, TheBookmarksTabListsTheBookmarksAdded)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    auto player = reader->audioPlayerVC();
    ASSERT_TRUE(player);
    for (const char* chapter : { "The Lighthouse", "The Storm" }) {
        SCOPED_TRACE(chapter);
        if (chapterOf(*reader) != chapter)
            ASSERT_TRUE(tapNow(*player, "MediaNextChapterButton"));
        ASSERT_EQ(chapterOf(*reader), chapter);
        // A second into the chapter, from its start.
        uitest::runUntilSettled();
        ASSERT_TRUE(tapNow(*player, "MediaRewindButton"));
        base::RunLoop::main().advanceBy(1);
        ASSERT_GT(reader->mediaBookModel()->currentTime, 0) << "state " << static_cast<int>(reader->mediaBookModel()->mediaCurrentState);
        ASSERT_TRUE(tapNow(*player, "MediaBookmarkButton"));
        uitest::completePresentations();
        auto confirm = onScreen("MediaBookmarkConfirmButton");
        ASSERT_EQ(confirm.size(), 1u) << "the bookmark panel shows";
        ASSERT_TRUE(uitest::tap(*confirm.front()));
        uitest::completePresentations();
    }

    // The tab is under a finger (on a phone once the player is scrolled up) and lists both.
    auto toc = reader->tocController();
    auto segments = panelTabsReached(*reader);
    ASSERT_TRUE(segments);
    ASSERT_TRUE(uitest::isTouchable(*segments)) << "the panel's tabs are reached";
    const auto bookmarksTab = static_cast<size_t>(MediaBookTOCFilter::Bookmarks);
    EXPECT_EQ(segments->titleForSegment(bookmarksTab), "Bookmarks");
    ASSERT_TRUE(segments->simulateSelectSegment(bookmarksTab));
    uitest::settleLayout();
    EXPECT_EQ(toc->selectedMode(), MediaBookTOCFilter::Bookmarks);
    std::vector<std::string> listed;
    for (const auto& row : toc->rows()) {
        EXPECT_TRUE(row->isInWindow() && !uitest::visibleRectInWindow(*row).isEmpty()) << row->currentTitle();
        EXPECT_LE(row->titleLabel()->intrinsicContentSize().width, row->bounds().width()) << row->currentTitle() << " is cut";
        listed.push_back(row->currentTitle());
    }
    EXPECT_EQ(listed, (std::vector<std::string> { "The Lighthouse  00:01", "The Storm  00:01" }));
    picture("audio-bookmarks-tab");
    expectNoConflicts();
}

// The video's quality list, reached from its settings: the stream's resolutions, none marked
// while the stream chooses for itself; the one picked plays, and is marked when the list
// shows again.
TEST_P(MediaScreens, TheVideosQualityListOffersTheStreamsResolutionsAndMarksThePickedOne)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    auto video = reader->videoPlayerView();
    ASSERT_TRUE(video);
    const std::string qualityTitle = LocalizationHelper::localizedString("QUALITY");
    // The rows of the quality list, opened from the settings.
    auto openQualities = [&]() -> std::vector<std::shared_ptr<ui::Button>> {
        EXPECT_TRUE(tapNow(*video, "MediaVideoMoreOptionsButton"));
        settle();
        auto quality = buttonOnScreen("MediaPopOverItem", qualityTitle);
        if (!quality) {
            ADD_FAILURE() << "the settings offer the quality";
            return {};
        }
        EXPECT_TRUE(tapAndSettle(*quality));
        std::vector<std::shared_ptr<ui::Button>> rows;
        for (const auto& view : onScreen("MediaPopOverItem")) {
            auto row = std::dynamic_pointer_cast<ui::Button>(view);
            EXPECT_TRUE(row && uitest::isTouchable(*row));
            rows.push_back(row);
        }
        return rows;
    };
    auto titles = [](const std::vector<std::shared_ptr<ui::Button>>& rows) {
        std::vector<std::string> shown;
        for (const auto& row : rows)
            shown.push_back(row ? row->currentTitle() : std::string());
        return shown;
    };
    auto player = reader->mediaBookPlayer();
    ASSERT_FALSE(player->currentSelectedQuality()) << "the stream chooses its quality until one is picked";

    auto rows = openQualities();
    ASSERT_EQ(titles(rows), (std::vector<std::string> { "180p", "90p" })) << "the stream's resolutions";
    for (const auto& row : rows)
        EXPECT_FALSE(row->isSelected()) << row->currentTitle();
    picture("video-quality-list");
    ASSERT_TRUE(uitest::tap(*rows.back()));
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(onScreen("MediaPopOverItem").empty()) << "a pick closes the list";
    EXPECT_EQ(player->currentSelectedQuality(), "90p");
    EXPECT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);

    rows = openQualities();
    ASSERT_EQ(titles(rows), (std::vector<std::string> { "180p", "90p" }));
    EXPECT_FALSE(rows.front()->isSelected());
    EXPECT_TRUE(rows.back()->isSelected()) << "the quality playing is marked";
    EXPECT_NE(rows.back()->currentTitleColor(), rows.front()->currentTitleColor()) << "in a colour of its own";
    picture("video-quality-list-picked");
    auto cancel = onScreen("MediaPopOverCancel");
    ASSERT_EQ(cancel.size(), 1u);
    ASSERT_TRUE(tapAndSettle(*cancel.front()));
    EXPECT_TRUE(onScreen("MediaPopOverItem").empty());
    expectNoConflicts();
}

// Full screen gives the video the whole screen, its controls over it; tapped again, the
// player is back in its place.
TEST_P(MediaScreens, TheVideoInFullScreenTakesTheScreenWithItsControls)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    holdTheDevice();
    auto video = reader->videoPlayerView();
    ASSERT_TRUE(video);
    const auto inPlace = uitest::visibleRectInWindow(*video->view());
    ASSERT_TRUE(tapNow(*video, "MediaVideoFullScreenButton"));
    uitest::settleLayout();
    const auto window = ui::Environment::current().keyWindow()->bounds();
    EXPECT_EQ(uitest::visibleRectInWindow(*video->view()), window) << "the player takes the screen";
    auto pictures = onScreen("MediaBookPlayerLayer");
    ASSERT_EQ(pictures.size(), 1u) << "the video's picture shows";
    EXPECT_GT(uitest::visibleRectInWindow(*pictures.front()).width(), inPlace.width() - 1) << "no smaller than in place";
    for (const char* control : { "MediaPlayPauseButton", "MediaVideoFullScreenButton", "MediaVideoMuteButton",
             "MediaVideoSubtitleButton", "MediaVideoBackButton" })
        EXPECT_TRUE(uitest::isTouchable(*video->button(control))) << control;
    EXPECT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);
    picture("video-full-screen");
    ASSERT_TRUE(tapNow(*video, "MediaVideoFullScreenButton"));
    uitest::settleLayout();
    EXPECT_EQ(uitest::visibleRectInWindow(*video->view()), inPlace) << "back in its place";
    expectNoConflicts();
}

// Read-aloud in the page book: the reading modes, then read to me with its bar and speeds.
TEST_P(MediaScreens, TheReadingModesTheNarrationBarAndItsSpeedsReadWell)
{
    auto reader = open(SampleBook::PageBook, idiom());
    ASSERT_TRUE(reader);
    rendererOf(*reader)->navigateToPageNumber("104");
    settle();
    if (GetParam().turned) {
        auto& environment = ui::Environment::current();
        environment.rotateTo(ui::Orientation::LandscapeLeft);
        uitest::transitionToSize(m_launcher, environment.screenSize());
        settle();
    }
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser) << "the reading modes are offered";
    for (const auto& button : { chooser->letMeReadButton(), chooser->autoPlayButton(), chooser->readToMeButton(),
             chooser->closeReadToMeViewButton() })
        EXPECT_TRUE(uitest::isTouchable(*button));
    picture("reading-modes");
    ASSERT_TRUE(tapAndSettle(*chooser->readToMeButton()));
    ASSERT_EQ(reader->activeMode(), ReaderActiveModeReadAloud);

    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window());
    for (const auto& item : bar->items())
        EXPECT_TRUE(uitest::isTouchable(*item)) << "narration bar item " << item->tag();
    picture("narration-bar");

    ASSERT_TRUE(uitest::tap(*bar->itemWithTag(PlayerItemSpeedRate)));
    base::RunLoop::main().runUntilIdle();
    auto speeds = reader->readAloud().viewForSpeedSelection();
    ASSERT_TRUE(speeds && speeds->window()) << "the speed options show";
    picture("narration-speeds");
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync && speeds->optionsArray().size() == 4u);
    // The four options always look alike: none is shown as the current one.
    auto marked = [&speeds] {
        std::vector<int64_t> tags;
        for (const auto& option : speeds->optionsArray()) {
            if (option->isSelected())
                tags.push_back(option->tag());
        }
        return tags;
    };
    EXPECT_EQ(marked(), std::vector<int64_t> {});
    // Each option is announced as the speed it sets.
    EXPECT_EQ(speeds->optionsArray().front()->accessibilityLabel(), "Reading speed 0.5 x");
    EXPECT_EQ(speeds->optionsArray().back()->accessibilityLabel(), "Reading speed 2 x");
    ASSERT_TRUE(uitest::tap(*speeds->optionsArray().back()));
    base::RunLoop::main().runUntilIdle();
    EXPECT_FLOAT_EQ(sync->rate(), 2.0f) << "the last option plays twice as fast";
    EXPECT_FALSE(speeds->window());
    ASSERT_TRUE(uitest::tap(*bar->itemWithTag(PlayerItemSpeedRate)));
    base::RunLoop::main().runUntilIdle();
    speeds = reader->readAloud().viewForSpeedSelection();
    ASSERT_TRUE(speeds && speeds->window());
    EXPECT_EQ(marked(), std::vector<int64_t> {}) << "the speed picked is not marked when the list shows again";
    picture("narration-speeds-shown-again");
    ASSERT_TRUE(uitest::tap(*bar->itemWithTag(PlayerItemSpeedRate)));
    base::RunLoop::main().runUntilIdle();

    ASSERT_TRUE(uitest::tap(*bar->itemWithTag(PlayerItemMarkupClose)));
    settle();
    EXPECT_FALSE(reader->readAloud().isAudioSyncPlaying());
    expectReading(*reader);
    expectNoConflicts();
}

INSTANTIATE_TEST_SUITE_P(MediaScreenJourney, MediaScreens,
    ::testing::Values(ScreenCase { "TabletUpright", true, false }, ScreenCase { "TabletTurned", true, true },
        ScreenCase { "PhoneUpright", false, false }, ScreenCase { "PhoneTurned", false, true }),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lectoro::journeys
