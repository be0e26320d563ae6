// The audio and video sample books opened from the launcher, their player bars used with a
// finger, and closed with back: the player's state follows each control and the host hears
// the close.

#include "journeys/MediaBookJourneySupport.h"
#include "journeys/WindowPixels.h"
#include "platform/media/NowPlaying.h"
#include "platform/media/PlayerView.h"
#include "platform/testing/Settle.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "companion/testing/StorageFaults.h"
#include "platform/ui/AlertController.h"

namespace lectoro::journeys {
namespace {

TEST_F(MediaBookJourney, TheAudioBooksPlayerBarBookmarksPlaysSkipsChangesChapterAndSpeedAndCloses)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    auto bar = reader->audioPlayerVC();
    ASSERT_TRUE(bar && bar->view()->window());
    auto& model = *reader->mediaBookModel();
    for (const char* identifier : { "MediaPreviousChapterButton", "MediaRewindButton", "MediaPlayPauseButton",
             "MediaForwardButton", "MediaNextChapterButton", "MediaBookmarkButton", "MediaNarrationSpeedButton" }) {
        auto button = bar->button(identifier);
        ASSERT_TRUE(button) << identifier;
        EXPECT_TRUE(uitest::isTouchable(*button)) << identifier;
    }
    // The book's top bar lies over the player's top edge, never over the cover.
    auto cover = bar->getThumbnailContainerView();
    auto topBar = reader->playerTopBar();
    ASSERT_TRUE(cover && topBar);
    auto coverOnScreen = uitest::visibleRectInWindow(*cover);
    EXPECT_EQ(coverOnScreen.size, cover->bounds().size) << "the whole cover shows";
    EXPECT_TRUE(coverOnScreen.intersection(uitest::visibleRectInWindow(*topBar)).isEmpty())
        << "the top bar covers the cover";
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(chapterOf(*reader), "The Lighthouse");
    expectPlayKeysShow(true);
    picture("audio-book");

    // A moment in, the bookmark panel keeps the place.
    base::RunLoop::main().advanceBy(1);
    ASSERT_GT(model.currentTime, 0);
    ASSERT_TRUE(tapNow(*bar, "MediaBookmarkButton"));
    uitest::completePresentations();
    auto confirm = onScreen("MediaBookmarkConfirmButton");
    ASSERT_EQ(confirm.size(), 1u) << "the bookmark panel shows";
    picture("audio-bookmark");
    ASSERT_TRUE(uitest::tap(*confirm.front()));
    uitest::completePresentations();
    EXPECT_TRUE(onScreen("MediaBookmarkConfirmButton").empty());
    auto bookmarks = reader->chapterBookmarks();
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->size(), 1u) << "the bookmark is kept";

    // Pause, play and the chapters.
    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Paused);
    expectPlayKeysShow(false);
    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    expectPlayKeysShow(true);
    ASSERT_TRUE(tapNow(*bar, "MediaNextChapterButton"));
    EXPECT_EQ(chapterOf(*reader), "The Storm");
    ASSERT_TRUE(tapNow(*bar, "MediaPreviousChapterButton"));
    EXPECT_EQ(chapterOf(*reader), "The Lighthouse");

    // The 15-second skips on a chapter of a few seconds, its sound loaded: forward stops at
    // the chapter's end and rewind at its start; from the end the chapter plays out and the
    // next one starts from its beginning.
    uitest::runUntilSettled();
    ASSERT_EQ(model.mediaCurrentState, CurrentState::Playing);
    const auto chapterLength = model.currentChapter->avAssetTotalTime;
    ASSERT_LT(chapterLength, 15) << "the sample chapter is shorter than a skip";
    ASSERT_TRUE(tapNow(*bar, "MediaForwardButton"));
    EXPECT_EQ(chapterOf(*reader), "The Lighthouse");
    EXPECT_EQ(model.currentTime, chapterLength);
    ASSERT_TRUE(tapNow(*bar, "MediaRewindButton"));
    EXPECT_EQ(chapterOf(*reader), "The Lighthouse");
    EXPECT_EQ(model.currentTime, 0);
    ASSERT_TRUE(tapNow(*bar, "MediaForwardButton"));
    settle();
    EXPECT_EQ(chapterOf(*reader), "The Storm");
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(model.currentTime, 0);

    // The speed options: one picked plays at that speed and the options go.
    ASSERT_TRUE(tapNow(*bar, "MediaNarrationSpeedButton"));
    uitest::completePresentations();
    std::shared_ptr<ui::View> faster;
    for (const auto& option : onScreen("MediaNarrationSpeedOption")) {
        auto button = std::dynamic_pointer_cast<ui::Button>(option);
        if (button && button->currentTitle() == "1.5x")
            faster = option;
    }
    ASSERT_TRUE(faster) << "the speed options show";
    expectCurrentSpeedMarked("1x");
    picture("audio-speeds");
    ASSERT_TRUE(uitest::tap(*faster));
    uitest::completePresentations();
    EXPECT_FLOAT_EQ(model.mediaNarrationSpeedRate, 1.5f);
    EXPECT_TRUE(onScreen("MediaNarrationSpeedOption").empty());
    // Opened again, the list marks the speed now in force.
    ASSERT_TRUE(tapNow(*bar, "MediaNarrationSpeedButton"));
    uitest::completePresentations();
    expectCurrentSpeedMarked("1.5x");
    picture("audio-speeds-faster");
    auto cancels = onScreen("MediaNarrationSpeedCancel");
    ASSERT_EQ(cancels.size(), 1u);
    ASSERT_TRUE(uitest::tap(*cancels.front()));
    uitest::completePresentations();

    // Back closes the book and tells the host.
    auto back = onScreen("BackToBookShelfButton");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(tapAndSettle(*back.front()));
    ASSERT_FALSE(m_host->closes.empty());
    EXPECT_EQ(m_host->closes.back().bookID, "9101");
    EXPECT_FALSE(m_launcher->audioBookController()) << "the player is gone";
}

// What the lock screen shows while an audio book plays: its title, the chapter, the time, the
// length, the rate and the cover, published where the system reads them (the lock screen itself,
// drawn and tapped, is MediaScreens' journey). Its commands drive the player as the bar's own
// keys do, and leaving the book empties it.
TEST_F(MediaBookJourney, TheLockScreenShowsTheAudioBookPlayingAndItsKeysDriveThePlayer)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    auto bar = reader->audioPlayerVC();
    ASSERT_TRUE(bar);
    // The chapter's sound and the cover loaded, a second and a half in.
    uitest::runUntilSettled();
    base::RunLoop::main().advanceBy(1.5);
    auto& model = *reader->mediaBookModel();
    ASSERT_EQ(model.mediaCurrentState, CurrentState::Playing);
    ASSERT_GT(model.currentTime, 0);
    auto& centre = media::NowPlayingInfoCenter::defaultCenter();
    auto text = [&centre](const char* key) {
        const base::Value* value = centre.nowPlayingInfo() ? centre.nowPlayingInfo()->find(key) : nullptr;
        return value ? value->asString().value_or("") : std::string();
    };
    auto number = [&centre](const char* key) {
        const base::Value* value = centre.nowPlayingInfo() ? centre.nowPlayingInfo()->find(key) : nullptr;
        return value ? value->asDouble().value_or(-1) : -1.0;
    };
    ASSERT_TRUE(centre.nowPlayingInfo()) << "the lock screen shows the book";
    EXPECT_EQ(text(media::mediaItemPropertyTitle), "The Keeper of the Light");
    EXPECT_EQ(text(media::mediaItemPropertyAlbumTitle), "The Lighthouse");
    EXPECT_EQ(number(media::nowPlayingInfoPropertyElapsedPlaybackTime), static_cast<double>(model.currentTime));
    EXPECT_EQ(number(media::mediaItemPropertyPlaybackDuration), static_cast<double>(model.currentChapter->avAssetTotalTime));
    EXPECT_FLOAT_EQ(static_cast<float>(number(media::nowPlayingInfoPropertyPlaybackRate)), 1.0f);
    auto artwork = centre.nowPlayingInfo()->artwork;
    ASSERT_TRUE(artwork) << "the book's cover shows";
    auto cover = artwork->imageWithSize({ 100, 100 });
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->filePath().ends_with("page-104.png"));

    // Pause from the lock screen: the player pauses and its play key says so.
    auto& keys = media::RemoteCommandCenter::shared();
    EXPECT_EQ(keys.pauseCommand().fire(), media::RemoteCommandHandlerStatus::Success);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Paused);
    expectPlayKeysShow(false);
    picture("paused-from-the-lock-screen");
    // Played again, then on to the next chapter from there: the player and the lock screen
    // move on.
    EXPECT_EQ(keys.playCommand().fire(), media::RemoteCommandHandlerStatus::Success);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(keys.nextTrackCommand().fire(), media::RemoteCommandHandlerStatus::Success);
    uitest::advanceSettled(1);
    EXPECT_EQ(chapterOf(*reader), "The Storm");
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(text(media::mediaItemPropertyAlbumTitle), "The Storm");
    EXPECT_EQ(number(media::nowPlayingInfoPropertyElapsedPlaybackTime), static_cast<double>(model.currentTime));
    expectPlayKeysShow(true);
    picture("next-chapter-from-the-lock-screen");

    auto back = onScreen("BackToBookShelfButton");
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(tapAndSettle(*back.front()));
    EXPECT_TRUE(!centre.nowPlayingInfo() || centre.nowPlayingInfo()->empty()) << "nothing of the book stays on the lock screen";
}

TEST_F(MediaBookJourney, TheVideoBooksPlayerBarPausesChangesChapterAndCloses)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    auto bar = reader->videoPlayerView();
    ASSERT_TRUE(bar && bar->view()->window());
    auto& model = *reader->mediaBookModel();
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    EXPECT_EQ(chapterOf(*reader), "Colours");
    picture("video-book");

    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Paused);
    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    EXPECT_EQ(model.mediaCurrentState, CurrentState::Playing);
    ASSERT_TRUE(tapNow(*bar, "MediaNextChapterButton"));
    EXPECT_EQ(chapterOf(*reader), "Counting");

    // A video's own back button closes it (the book's top bar stays away over a video).
    auto back = bar->button("MediaVideoBackButton");
    ASSERT_TRUE(back);
    ASSERT_TRUE(tapAndSettle(*back));
    ASSERT_FALSE(m_host->closes.empty());
    EXPECT_EQ(m_host->closes.back().bookID, "9102");
    EXPECT_FALSE(m_launcher->audioBookController()) << "the player is gone";
}

TEST_F(MediaBookJourney, TheVideoBarMutesAndShowsSubtitles)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    auto bar = reader->videoPlayerView();
    ASSERT_TRUE(bar && bar->view()->window());
    for (const char* identifier : { "MediaVideoMuteButton", "MediaVideoSubtitleButton", "MediaVideoFullScreenButton" }) {
        auto button = bar->button(identifier);
        ASSERT_TRUE(button) << identifier;
        EXPECT_TRUE(uitest::isTouchable(*button)) << identifier;
    }
    ASSERT_TRUE(tapNow(*bar, "MediaVideoMuteButton"));
    EXPECT_TRUE(reader->mediaBookPlayer()->isMuted());
    ASSERT_TRUE(tapNow(*bar, "MediaVideoSubtitleButton"));
    EXPECT_TRUE(bar->subtitleViewState());
    expectPlayKeysShow(true);
    picture("video-subtitles");

    // Full screen gives the picture the whole reader, and the controls come along.
    const auto inPlace = bar->view()->frame();
    ASSERT_TRUE(tapNow(*bar, "MediaVideoFullScreenButton"));
    EXPECT_EQ(bar->view()->frame(), reader->view()->bounds());
    EXPECT_TRUE(uitest::isTouchable(*bar->button("MediaVideoMuteButton")));
    ASSERT_TRUE(tapNow(*bar, "MediaVideoFullScreenButton"));
    EXPECT_EQ(bar->view()->frame(), inPlace);
}

TEST_F(MediaBookJourney, TheVideoShowsItsPictureAndTheCueOfTheSubtitlesTurnedOn)
{
    auto reader = openDownloadedVideoBook();
    ASSERT_TRUE(reader);
    auto bar = reader->videoPlayerView();
    auto player = std::dynamic_pointer_cast<companion::MediaBookPlayer>(reader->mediaBookPlayer());
    ASSERT_TRUE(bar && player);
    // A second in, paused there.
    base::RunLoop::main().advanceBy(1.0 - player->avPlayer()->currentTime());
    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    ASSERT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Paused);
    EXPECT_NEAR(player->avPlayer()->currentTime(), 1.0, 0.05);

    // The picture on screen is the video's, not a black area: most of a grid over it shows colour.
    auto pictures = onScreen("MediaBookPlayerLayer");
    ASSERT_EQ(pictures.size(), 1u) << "the video's picture shows";
    const ui::Rect shown = uitest::visibleRectInWindow(*pictures.front());
    std::vector<ui::Point> grid;
    for (double across : { 0.2, 0.35, 0.5, 0.65, 0.8 }) {
        for (double down : { 0.3, 0.45, 0.6 })
            grid.push_back({ shown.minX() + across * shown.size.width, shown.minY() + down * shown.size.height });
    }
    int coloured = 0;
    for (const auto& colour : windowPixelsAt(grid)) {
        ASSERT_TRUE(colour) << "the window was painted";
        coloured += colour->redComponent() + colour->greenComponent() + colour->blueComponent() > 0.3;
    }
    EXPECT_GE(coloured, static_cast<int>(grid.size()) / 2) << "the picture at 1 s differs from the black frame";

    // Subtitles on: the cue of the moment shows over the picture, clear of the controls.
    auto playerView = std::dynamic_pointer_cast<media::PlayerView>(pictures.front());
    ASSERT_TRUE(playerView);
    const auto& cue = playerView->subtitleLabel();
    EXPECT_TRUE(cue->isHidden()) << "no subtitles until they are turned on";
    ASSERT_TRUE(tapNow(*bar, "MediaVideoSubtitleButton"));
    uitest::settleLayout();
    ASSERT_TRUE(cue->isInWindow() && !cue->isHidden()) << "the subtitle shows";
    EXPECT_EQ(cue->text(), "A test pattern");
    const ui::Rect cueShown = uitest::visibleRectInWindow(*cue);
    EXPECT_EQ(cueShown.size, cue->bounds().size) << "all of it";
    EXPECT_TRUE(shown.contains(cueShown)) << "over the picture";
    for (const char* control : { "MediaPlayPauseButton", "MediaVideoSubtitleButton" })
        EXPECT_TRUE(cueShown.intersection(uitest::visibleRectInWindow(*bar->button(control))).isEmpty()) << "clear of " << control;
    // The subtitles control is marked on, its glyph still drawn on the mark: white and red both
    // show across its middle, not a plain red block.
    const ui::Rect key = uitest::visibleRectInWindow(*bar->button("MediaVideoSubtitleButton"));
    std::vector<ui::Point> across;
    for (double x = 0.3; x <= 0.71; x += 0.05) {
        for (double y : { 0.4, 0.5, 0.6 })
            across.push_back({ key.minX() + x * key.size.width, key.minY() + y * key.size.height });
    }
    int white = 0, red = 0;
    for (const auto& colour : windowPixelsAt(across)) {
        ASSERT_TRUE(colour);
        white += colour->redComponent() > 0.8 && colour->greenComponent() > 0.8 && colour->blueComponent() > 0.8;
        red += colour->redComponent() > 0.8 && colour->greenComponent() < 0.2 && colour->blueComponent() < 0.2;
    }
    EXPECT_GT(white, 0) << "the glyph shows";
    EXPECT_GT(red, 0) << "the mark shows";
    expectPlayKeysShow(false);
    picture("video-frame-and-subtitle");

    // Played on into the second chapter, its own cue; turned off, none.
    ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
    base::RunLoop::main().advanceBy(2.5);
    EXPECT_EQ(chapterOf(*reader), "Counting");
    EXPECT_FALSE(cue->isHidden());
    EXPECT_EQ(cue->text(), "The second chapter");
    ASSERT_TRUE(tapNow(*bar, "MediaVideoSubtitleButton"));
    EXPECT_TRUE(cue->isHidden()) << "subtitles off hides the cue";
}

TEST_F(MediaBookJourney, AChapterSharingItsVideoHandsOverAtTheNextChaptersStartNotAtTheNextWholeSecond)
{
    // The second chapter of the stream starts half-way through its third second.
    auto reader = openDownloadedVideoBook([](const std::filesystem::path& folder) {
        auto& files = base::FileManager::defaultManager();
        for (const char* name : { "toc.json", "time-index.json" }) {
            auto text = files.readFile((folder / name).string());
            ASSERT_TRUE(text) << name;
            std::string moved = base::replaceAll(
                base::replaceAll(*text, "\"start\": 3 ", "\"start\": 2.5 "), "\"startTime\": 3,", "\"startTime\": 2.5,");
            ASSERT_NE(moved, *text) << name;
            ASSERT_TRUE(files.writeFileAtomically((folder / name).string(), moved));
        }
    });
    ASSERT_TRUE(reader);
    auto player = std::dynamic_pointer_cast<companion::MediaBookPlayer>(reader->mediaBookPlayer());
    ASSERT_TRUE(player);
    ASSERT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);
    ASSERT_EQ(chapterOf(*reader), "Colours");
    const double toHandOver = 2.5 - player->avPlayer()->currentTime();
    ASSERT_GT(toHandOver, 0.1);

    base::RunLoop::main().advanceBy(toHandOver - 0.05);
    EXPECT_EQ(chapterOf(*reader), "Colours");
    base::RunLoop::main().advanceBy(0.1);
    EXPECT_EQ(chapterOf(*reader), "Counting") << "the next chapter is on at its start";
    EXPECT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);
    // It plays on from its start: what was heard of it is not heard again.
    EXPECT_NEAR(player->avPlayer()->currentTime(), 2.55, 0.051);
    picture("handed-over");
}

// --- The players' controls by device and orientation ---

struct PlayerLayoutCase {
    const char* name;
    bool video;
    bool pad;
};

class MediaBookPlayerLayout : public MediaBookJourney, public ::testing::WithParamInterface<PlayerLayoutCase> {
protected:
    void SetUp() override
    {
        auto& environment = ui::Environment::current();
        environment.setIdiom(GetParam().pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment.setScreenSize(GetParam().pad ? ui::Size { 768, 1024 } : ui::Size { 375, 667 });
        environment.setInterfaceOrientation(ui::Orientation::Portrait);
        environment.setDeviceOrientation(ui::Orientation::Portrait);
        Journey::SetUp();
        m_previousHandler = ui::layout::setConflictHandler([this](const std::string& report) { m_conflicts.push_back(report); });
    }

    void TearDown() override
    {
        ui::layout::setConflictHandler(m_previousHandler);
        MediaBookJourney::TearDown();
    }

    static ui::Rect inWindow(const ui::View& view)
    {
        return view.convertRectTo(view.bounds(), ui::Environment::current().keyWindow().get());
    }

    // Every control shows whole inside the window, none overlaps another, and hit testing
    // gives each one the touch at its centre.
    void expectControlsApartAndTouchable(MVMediaBookPlayerViewBase& bar, const std::vector<const char*>& identifiers)
    {
        uitest::settleLayout();
        const ui::Rect window = ui::Environment::current().keyWindow()->bounds();
        std::vector<std::pair<std::string, ui::Rect>> placed;
        for (const char* identifier : identifiers) {
            auto button = bar.button(identifier);
            ASSERT_TRUE(button) << identifier;
            const ui::Rect frame = inWindow(*button);
            EXPECT_FALSE(frame.isEmpty()) << identifier;
            EXPECT_TRUE(window.contains(frame)) << identifier << " runs off the screen";
            EXPECT_EQ(uitest::visibleRectInWindow(*button), frame) << identifier << " is cut";
            EXPECT_GE(button->titleLabel()->intrinsicContentSize().width, 1.0) << identifier;
            EXPECT_LE(button->titleLabel()->intrinsicContentSize().width, frame.width()) << identifier << "'s title overflows";
            EXPECT_TRUE(uitest::isTouchable(*button)) << identifier;
            for (const auto& [other, otherFrame] : placed)
                EXPECT_TRUE(frame.intersection(otherFrame).isEmpty()) << identifier << " overlaps " << other;
            placed.emplace_back(identifier, frame);
        }
    }

    // The sheet lies against one side of its control, 8 points off, and along that side
    // it shares some of the control's extent: it opens where the finger was.
    static ::testing::AssertionResult liesBy(const ui::View& sheet, const ui::View& control)
    {
        const ui::Rect s = inWindow(sheet), c = inWindow(control);
        const ui::Rect window = ui::Environment::current().keyWindow()->bounds();
        if (!window.contains(s))
            return ::testing::AssertionFailure() << "the sheet runs off the screen";
        auto near = [](double a, double b) { return std::abs(a - b) <= 8.5; };
        auto overlap = [](double lo1, double hi1, double lo2, double hi2) { return std::min(hi1, hi2) > std::max(lo1, lo2); };
        const bool vertical = (near(s.maxY(), c.minY()) || near(s.minY(), c.maxY())) && overlap(s.minX(), s.maxX(), c.minX(), c.maxX());
        const bool horizontal = (near(s.maxX(), c.minX()) || near(s.minX(), c.maxX())) && overlap(s.minY(), s.maxY(), c.minY(), c.maxY());
        if (vertical || horizontal)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the sheet at (" << s.minX() << ", " << s.minY() << ", " << s.width() << ", "
                                             << s.height() << ") is not by its control at (" << c.minX() << ", " << c.minY()
                                             << ", " << c.width() << ", " << c.height() << ")";
    }

    // The bookmark and speed sheets open by their buttons and close with Cancel.
    void expectSheetsByTheirControls(MVMediaBookPlayerViewBase& bar, const std::shared_ptr<ui::View>& topBar, const std::string& step)
    {
        const std::pair<const char*, const char*> sheets[] = {
            { "MediaBookmarkButton", "MediaBookmarkCancelButton" },
            { "MediaNarrationSpeedButton", "MediaNarrationSpeedCancel" },
        };
        for (const auto& [control, cancel] : sheets) {
            ASSERT_TRUE(tapNow(bar, control));
            uitest::completePresentations();
            uitest::settleLayout();
            auto cancels = onScreen(cancel);
            ASSERT_EQ(cancels.size(), 1u) << control << " opens its sheet";
            auto sheet = cancels.front()->superview();
            EXPECT_TRUE(liesBy(*sheet, *bar.button(control))) << control;
            // The book's top bar is drawn over the player: the sheet lies clear of it.
            if (topBar && topBar->isInWindow() && !topBar->isHidden())
                EXPECT_TRUE(inWindow(*sheet).intersection(uitest::visibleRectInWindow(*topBar)).isEmpty())
                    << control << "'s sheet lies under the top bar";
            EXPECT_TRUE(uitest::isTouchable(*cancels.front())) << cancel;
            picture(step + "-" + control);
            ASSERT_TRUE(uitest::tap(*cancels.front()));
            uitest::completePresentations();
            EXPECT_TRUE(onScreen(cancel).empty()) << cancel << " closes the sheet";
        }
    }

    // An audio book's chapters, transcript and bookmarks are reached on every device and
    // holding: their segments and a chapter row come on screen (on a phone by scrolling the
    // player up) and take a finger.
    void expectPanelReachable(MVLectoroMediaBookReader& reader, const std::string& step)
    {
        auto toc = reader.tocController();
        auto segments = panelTabsReached(reader);
        ASSERT_TRUE(segments);
        EXPECT_TRUE(uitest::isTouchable(*segments)) << "the panel's segments are reached";
        auto rows = toc->rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_TRUE(uitest::isTouchable(*rows.front())) << "a chapter row is reached";
        picture(step + "-chapters");
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(reader.scrollView())) {
            scroll->setContentOffset({ 0, 0 });
            uitest::settleLayout();
        }
    }

    std::vector<std::string> m_conflicts;
    ui::layout::ConflictHandler m_previousHandler;
};

TEST_P(MediaBookPlayerLayout, TheControlsLieApartOnScreenAndTakeATapUprightAndTurned)
{
    auto reader = GetParam().video ? openDownloadedVideoBook() : openAudioBook();
    ASSERT_TRUE(reader);
    std::shared_ptr<MVMediaBookPlayerViewBase> bar = GetParam().video
        ? std::static_pointer_cast<MVMediaBookPlayerViewBase>(reader->videoPlayerView())
        : std::static_pointer_cast<MVMediaBookPlayerViewBase>(reader->audioPlayerVC());
    ASSERT_TRUE(bar && bar->view()->window());
    std::vector<const char*> controls { "MediaPreviousChapterButton", "MediaRewindButton", "MediaPlayPauseButton",
        "MediaForwardButton", "MediaNextChapterButton", "MediaBookmarkButton", "MediaNarrationSpeedButton" };
    if (GetParam().video) {
        for (const char* top : { "MediaVideoBackButton", "MediaVideoMuteButton", "MediaVideoSubtitleButton",
                 "MediaVideoFullScreenButton", "MediaVideoMoreOptionsButton" })
            controls.push_back(top);
    }
    auto& model = *reader->mediaBookModel();
    // A moment in, so a bookmark can be added.
    base::RunLoop::main().advanceBy(1);
    ASSERT_EQ(model.mediaCurrentState, CurrentState::Playing);

    for (auto orientation : { ui::Orientation::Portrait, ui::Orientation::LandscapeLeft }) {
        const std::string step = orientation == ui::Orientation::Portrait ? "upright" : "turned";
        SCOPED_TRACE(step);
        if (orientation != ui::Orientation::Portrait)
            turn(orientation);
        picture(step);
        expectControlsApartAndTouchable(*bar, controls);
        // A bookmark needs a moment of the chapter behind it (the sample's are short).
        if (model.currentTime <= 0)
            base::RunLoop::main().advanceBy(1);
        ASSERT_GT(model.currentTime, 0) << "state " << static_cast<int>(model.mediaCurrentState);
        expectSheetsByTheirControls(*bar, reader->playerTopBar(), step);
        if (!GetParam().video)
            expectPanelReachable(*reader, step);
        // Play / pause answers a finger where it now lies.
        const auto before = model.mediaCurrentState;
        ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
        EXPECT_NE(model.mediaCurrentState, before);
        ASSERT_TRUE(tapNow(*bar, "MediaPlayPauseButton"));
        EXPECT_EQ(model.mediaCurrentState, before);
    }
    for (const auto& report : m_conflicts)
        ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(MediaBookJourney, MediaBookPlayerLayout,
    ::testing::Values(PlayerLayoutCase { "AudioOnATablet", false, true }, PlayerLayoutCase { "AudioOnAPhone", false, false },
        PlayerLayoutCase { "VideoOnATablet", true, true }, PlayerLayoutCase { "VideoOnAPhone", true, false }),
    [](const ::testing::TestParamInfo<PlayerLayoutCase>& info) { return std::string(info.param.name); });

// The storage the player writes to cannot be written: a bookmark the user adds is met with
// the alert that their work is not kept, once for the opened book, and stays on the player
// while they listen.
class MediaBookUnwritableStoreJourney : public MediaBookJourney {
protected:
    void SetUp() override
    {
        MediaBookJourney::SetUp();
        m_companion = companion::makeFramework({ m_storage.string(), nullptr, companion::testing::readOnlyVfsName() });
        setCompanionFramework(m_companion);
    }

    static std::string alertText()
    {
        auto alert = uitest::topmostAlert();
        return alert ? alert->alertTitle().value_or("") + " / " + alert->message().value_or("") : std::string();
    }

    // A bookmark added with the bar's button and the panel's confirm button.
    ::testing::AssertionResult addBookmark(MVLectoroMediaBookReader& reader)
    {
        auto bar = reader.audioPlayerVC();
        if (!bar)
            return ::testing::AssertionFailure() << "no player bar";
        base::RunLoop::main().advanceBy(1);
        if (auto tapped = tapNow(*bar, "MediaBookmarkButton"); !tapped)
            return tapped;
        uitest::completePresentations();
        auto confirm = onScreen("MediaBookmarkConfirmButton");
        if (confirm.size() != 1)
            return ::testing::AssertionFailure() << "the bookmark panel does not show";
        auto tapped = uitest::tap(*confirm.front());
        uitest::completePresentations();
        base::RunLoop::main().runUntilIdle();
        return tapped;
    }
};

TEST_F(MediaBookUnwritableStoreJourney, ABookmarkThatCannotBeKeptIsToldOnceAndStaysOnThePlayer)
{
    auto reader = openAudioBook();
    ASSERT_TRUE(reader);
    EXPECT_FALSE(uitest::topmostAlert()) << "listening needs no store";
    ASSERT_TRUE(addBookmark(*reader));
    EXPECT_EQ(alertText(), localized("FAILED_TO_SAVE_ON_DEVICE") + " / " + localized("DEVICE_STORAGE_UNAVAILABLE_MESSAGE"));
    auto bookmarks = reader->chapterBookmarks();
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->size(), 1u) << "the refused bookmark left the player";
    picture("bookmark-not-kept");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();

    // A second one is refused the same way without another alert, and both stay.
    ASSERT_TRUE(addBookmark(*reader));
    EXPECT_FALSE(uitest::topmostAlert()) << "one alert for the opened book";
    bookmarks = reader->chapterBookmarks();
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->size(), 2u);
    picture("second-bookmark");
}

} // namespace
} // namespace lectoro::journeys
