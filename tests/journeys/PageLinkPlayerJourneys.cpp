// The players a page book's links open over the page, on a phone and a tablet, upright and
// turned: the hosted video (after the video service hands out its session address) plays
// over the page with its controls and goes with Done; a 3D model's link tapped without a
// network is refused with the network alert.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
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
constexpr int64_t modelLink = 1074;

class PageLinkPlayerJourney : public NetworkedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The page book held as the test's device is, on its page of videos.
    std::shared_ptr<ReaderViewController> openOnVideoPage()
    {
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        turn(GetParam().orientation);
        rendererOf(*reader)->navigateToPageNumber(std::to_string(videoPage));
        settle();
        return reader;
    }

    // A finger on the link's icon on the page of videos, and what it sets going run out.
    ::testing::AssertionResult tapLink(ReaderViewController& reader, int64_t linkID)
    {
        for (const auto& view : rendererOf(reader)->overlayForPage(videoPage).markupViews) {
            auto icon = std::dynamic_pointer_cast<MarkupView>(view);
            if (!icon || icon->linkID != linkID || !icon->superview())
                continue;
            auto tapped = testing::tapMarkup(*icon);
            settle();
            base::RunLoop::main().advanceBy(1);
            settle();
            return tapped;
        }
        return ::testing::AssertionFailure() << "no link " << linkID << " on page " << videoPage;
    }
};

TEST_P(PageLinkPlayerJourney, AHostedVideoPlaysOverThePageWithItsControlsAndGoesWithDone)
{
    auto reader = openOnVideoPage();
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

TEST_P(PageLinkPlayerJourney, A3dModelsLinkTappedOfflineIsRefusedWithTheNetworkAlert)
{
    auto reader = openOnVideoPage();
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

INSTANTIATE_TEST_SUITE_P(Held, PageLinkPlayerJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
