// The players a page book's links open over the page, on a phone and a tablet, upright and
// turned: the hosted video (after the video service hands out its session address) plays
// over the page with its controls and goes with Done; a 3D model's link tapped without a
// network is refused with the network alert; a YouTube link opens its player, titled, whose
// picture the device's video layer cannot read from a watch page, which it says, and which
// goes with Close; a glossary entry's recording and picture open in the audio player and the
// image viewer.

#include "journeys/HeldDevices.h"
#include "journeys/InteractiveScreenJourneySupport.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "companion/service/ServiceAnswer.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"

namespace lectoro::journeys {
namespace {

// The sample page book's page of videos and the links on it.
constexpr int64_t videoPage = 107;
constexpr int64_t hostedVideoLink = 1072;
constexpr int64_t youtubeLink = 1073;
constexpr int64_t modelLink = 1074;
// The page of the glossary word, and the word.
constexpr int64_t glossaryPage = 103;
constexpr int64_t glossaryWordLink = 1031;

class PageLinkPlayerJourney : public NetworkedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The page book held as the test's device is, on the page of that id.
    std::shared_ptr<ReaderViewController> openOnPage(int64_t page)
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        turn(GetParam().orientation);
        rendererOf(*reader)->navigateToPageNumber(std::to_string(page));
        settle();
        m_page = page;
        return reader;
    }

    // A finger on the link's icon on the page opened, and what it sets going run out.
    ::testing::AssertionResult tapLink(ReaderViewController& reader, int64_t linkID)
    {
        for (const auto& view : rendererOf(reader)->overlayForPage(m_page).markupViews) {
            auto icon = std::dynamic_pointer_cast<MarkupView>(view);
            if (!icon || icon->linkID != linkID || !icon->superview())
                continue;
            auto tapped = testing::tapMarkup(*icon);
            settle();
            base::RunLoop::main().advanceBy(1);
            settle();
            return tapped;
        }
        return ::testing::AssertionFailure() << "no link " << linkID << " on page " << m_page;
    }

    // The glossary entry a tap on the page's glossary word opened, its medium of that title tapped.
    ::testing::AssertionResult tapGlossaryMedium(ReaderViewController& reader, const std::string& title)
    {
        auto tapped = tapLink(reader, glossaryWordLink);
        if (!tapped)
            return tapped;
        auto glossary = reader.interactiveContent().glossaryViewController();
        if (!glossary)
            return ::testing::AssertionFailure() << "the glossary word opened no entry";
        for (const auto& button : glossary->mediaButtons()) {
            if (button->currentTitle() != title)
                continue;
            tapped = uitest::tap(*button);
            for (int turn = 0; turn < 100 && tapped && glossary->view()->window(); ++turn)
                settle();
            base::RunLoop::main().advanceBy(1);
            settle();
            return tapped;
        }
        return ::testing::AssertionFailure() << "the entry offers no " << title;
    }

    int64_t m_page = 0;
};

TEST_P(PageLinkPlayerJourney, AHostedVideoPlaysOverThePageWithItsControlsAndGoesWithDone)
{
    auto reader = openOnPage(videoPage);
    ASSERT_TRUE(reader);
    // The video service's stream stands in as a file the test's world can play.
    const std::string stream = "file://" LECTORO_SAMPLES_DIR "/books/sample-pagebook/assets/media/river.mp4";
    base::Value::Dictionary session;
    session.set("responseMsg", stream);
    inProcessService().scriptNext(companion::op::kalturaSession, companion::ServiceAnswer::success(base::Value(std::move(session))));
    ASSERT_TRUE(tapLink(*reader, hostedVideoLink));
    auto& players = reader->interactiveContent().players();
    EXPECT_FALSE(players.activityIndicatorView() && players.activityIndicatorView()->window())
        << "the loading overlay stayed after the session address came";
    EXPECT_FALSE(uitest::topmostAlert());
    auto video = players.currentVideoPlayer();
    ASSERT_TRUE(video) << "no player for the hosted video";
    EXPECT_EQ(video->videoPath(), stream);
    auto shown = video->videoViewOnScreen();
    ASSERT_TRUE(shown && shown->window()) << "the player is not on screen";
    EXPECT_TRUE(shown->showsPicture()) << "the stream's picture is not shown";
    EXPECT_FALSE(uitest::visibleRectInWindow(*shown).isEmpty());
    auto controls = shown->controls();
    ASSERT_TRUE(controls && controls->closeButton());
    EXPECT_TRUE(uitest::landOn(*controls->closeButton())) << "Done is out of a finger's reach";
    picture("hosted-video-player");

    ASSERT_TRUE(tapAndSettle(*controls->closeButton()));
    EXPECT_FALSE(shown->window()) << "the player stayed";
    expectReading(*reader);
}

TEST_P(PageLinkPlayerJourney, AYoutubeLinkOpensItsTitledPlayerWhichSaysWhatItCannotPlayAndGoesWithClose)
{
    auto reader = openOnPage(videoPage);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapLink(*reader, youtubeLink));
    auto& players = reader->interactiveContent().players();
    auto player = players.youtubePlayer();
    ASSERT_TRUE(player) << "the tap opened no player";
    ASSERT_TRUE(player->view()->window()) << "the player is not over the page";
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeLinkAction);
    EXPECT_EQ(player->titleLabel()->text(), "River song");
    auto shown = player->videoViewOnScreen();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(uitest::visibleRectInWindow(*shown).isEmpty()) << "the picture has no room";
    // The device reads no picture from a watch page: once its loading is over, it says so.
    for (int turn = 0; turn < 50 && shown->isLoading(); ++turn) {
        base::waitForBackgroundWork();
        settle();
    }
    EXPECT_FALSE(shown->showsPicture());
    EXPECT_FALSE(shown->statusLabel()->isHidden());
    EXPECT_EQ(shown->statusLabel()->text(), localized("LOADING_FAILED"));
    const std::string painted = interactive::paintedText(player->view());
    EXPECT_NE(painted.find("River song"), std::string::npos) << painted;
    EXPECT_NE(painted.find(localized("LOADING_FAILED")), std::string::npos) << painted;
    auto landing = uitest::landOn(*player->closeButton());
    EXPECT_TRUE(landing) << "Close is out of a finger's reach: " << landing.obstacle;
    picture("youtube-player");

    ASSERT_TRUE(tapAndSettle(*player->closeButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(player->view()->window()) << "the player stayed";
    EXPECT_FALSE(players.youtubePlayer());
    expectReading(*reader);
}

TEST_P(PageLinkPlayerJourney, A3dModelsLinkTappedOfflineIsRefusedWithTheNetworkAlert)
{
    auto reader = openOnPage(videoPage);
    ASSERT_TRUE(reader);
    *m_online = false;
    ASSERT_TRUE(tapLink(*reader, modelLink));
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the tap was not answered";
    EXPECT_EQ(alert->message().value_or(""), localized("INTERNET_UNAVAILABLE_MESSAGE"));
    EXPECT_FALSE(reader->interactiveContent().players().k3dplayer());
    picture("3d-refused-offline");

    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    expectReading(*reader);
}

// The glossary entry's media: its recording plays in the audio player over the page, its
// picture shows in the image viewer; each goes with its own button.
TEST_P(PageLinkPlayerJourney, TheGlossaryEntrysAudioPlaysAndItsImageShowsEachClosingWithItsButton)
{
    auto reader = openOnPage(glossaryPage);
    ASSERT_TRUE(reader);
    auto& players = reader->interactiveContent().players();
    ASSERT_TRUE(tapGlossaryMedium(*reader, "Audio"));
    EXPECT_FALSE(reader->interactiveContent().glossaryViewController()) << "the entry stayed over its medium";
    auto audio = players.audioPlayer();
    ASSERT_TRUE(audio && audio->controls()) << "the recording has no player";
    auto controls = audio->controls();
    EXPECT_FALSE(uitest::visibleRectInWindow(*controls->playPauseButton()).isEmpty());
    EXPECT_TRUE(uitest::landOn(*controls->closeButton())) << "the player's close is out of a finger's reach";
    EXPECT_TRUE(controls->showsLength());
    picture("glossary-audio");
    ASSERT_TRUE(tapAndSettle(*controls->closeButton()));
    EXPECT_FALSE(players.audioPlayer());

    ASSERT_TRUE(tapGlossaryMedium(*reader, "Image"));
    auto viewer = players.imageController();
    ASSERT_TRUE(viewer && viewer->view()->window()) << "the picture has no viewer";
    ASSERT_TRUE(viewer->imageView() && viewer->imageView()->image()) << "the viewer shows no picture";
    EXPECT_NE(viewer->imageView()->image()->filePath().find("evaporation.jpg"), std::string::npos);
    EXPECT_FALSE(uitest::visibleRectInWindow(*viewer->imageView()).isEmpty());
    picture("glossary-image");
    ASSERT_TRUE(tapAndSettle(*viewer->closeButton()));
    EXPECT_FALSE(viewer->view()->window()) << "the viewer stayed";
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Held, PageLinkPlayerJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
