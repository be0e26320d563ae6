// The small players a markup opens over its page, as a reader sees and uses them: the audio
// player's row says it is playing and how far, and puts the player away; an inline video
// shows a loading sign, then its picture, and goes with Done.

#include "mydata/MyDataTestSupport.h"
#include "reader/CompanionEndToEndSupport.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/media/PlayerView.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace lectoro {
namespace {

class MarkupPlayerViews : public testing::TabletEndToEndTest {
protected:
    // The sample page book opened, turned to the page and the markup's icon tapped.
    std::shared_ptr<ReaderViewController> openAndTap(int64_t page, int64_t linkID)
    {
        auto reader = openSample("sample-pagebook", "1001");
        if (!reader || !m_renderer)
            return nullptr;
        m_renderer->navigateToPageNumber(std::to_string(page));
        settle();
        for (const auto& view : m_renderer->overlayForPage(page).markupViews) {
            auto icon = std::dynamic_pointer_cast<MarkupView>(view);
            if (icon && icon->linkID == linkID && icon->superview() && testing::tapMarkup(*icon))
                return reader;
        }
        return nullptr;
    }

    // The audio player a tap started, looked at as soon as it has started: the recording
    // plays in real time and lasts 1.25 s.
    static std::shared_ptr<LectoroAudioPlayer> startedAudio(InteractiveMarkupPlayers& players)
    {
        uitest::runUntilSettled();
        return players.audioPlayer();
    }

    mydatatest::MyDataNetworkScope m_network;
};

TEST_F(MarkupPlayerViews, TheAudioPlayerShowsItPlaysHowFarAndClosesOnItsButton)
{
    auto reader = openAndTap(110, 1102);
    ASSERT_TRUE(reader);
    auto& players = reader->interactiveContent().players();
    auto audio = startedAudio(players);
    ASSERT_TRUE(audio && audio->isPlaying());
    auto view = audio->getPlayerView();
    auto controls = audio->controls();
    ASSERT_TRUE(controls);
    EXPECT_EQ(view->superview(), reader->view());
    EXPECT_TRUE(controls->isDescendantOf(view.get()));
    // Playing: the button offers to pause. Paused at once, as the recording is short.
    EXPECT_EQ(controls->playPauseButton()->currentTitle(), ICON_MEDIA_PAUSE);
    ASSERT_TRUE(uitest::tap(*controls->playPauseButton()));
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(controls->playPauseButton()->currentTitle(), ICON_MEDIA_PLAY);
    // The row gives the recording's length once its file has been read.
    uitest::runUntilSettled();
    EXPECT_TRUE(controls->showsLength());
    EXPECT_EQ(controls->timeLabel()->text(), "0:00 / 0:01");
    EXPECT_FALSE(controls->timeLabel()->isHidden());

    // Closed before its end: the view goes and the page takes touches again.
    ASSERT_TRUE(uitest::tap(*controls->closeButton()));
    EXPECT_FALSE(players.audioPlayer());
    EXPECT_FALSE(view->superview());
    EXPECT_TRUE(m_renderer->view()->isUserInteractionEnabled());
}

TEST_F(MarkupPlayerViews, AnInlineVideoShowsALoadingSignThenItsPictureAndGoesWithDone)
{
    auto reader = openAndTap(107, 1071);
    ASSERT_TRUE(reader);
    base::RunLoop::main().runUntilIdle();
    auto& players = reader->interactiveContent().players();
    auto player = players.currentVideoPlayer();
    ASSERT_TRUE(player);
    auto shown = std::dynamic_pointer_cast<MarkupVideoView>(player->getInlineVideoPlayer());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->window()) << "the video is placed on its page";
    EXPECT_FALSE(shown->frame().isEmpty());
    if (!shown->showsPicture()) {
        EXPECT_TRUE(shown->isLoading());
        EXPECT_FALSE(shown->loadingView()->isHidden());
        EXPECT_FALSE(shown->statusLabel()->isHidden());
    }
    EXPECT_EQ(player->videoViewOnScreen(), shown);

    settle();
    EXPECT_TRUE(shown->showsPicture()) << (shown->playerView()->pictureError() ? shown->playerView()->pictureError()->localizedDescription() : "");
    EXPECT_FALSE(shown->isLoading());
    EXPECT_TRUE(shown->statusLabel()->isHidden());
    EXPECT_EQ(shown->controls()->playPauseButton()->currentTitle(), ICON_MEDIA_PAUSE);

    ASSERT_TRUE(uitest::tap(*shown->controls()->closeButton()));
    EXPECT_FALSE(shown->superview());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->videoViewOnScreen());
}

// The YouTube player hands its link's address to the device's video layer: an address the
// layer can read shows the video's picture, over the reader and inline on the page alike.
TEST_F(MarkupPlayerViews, AYoutubeLinkWhoseAddressGivesAVideoShowsItsPictureOverThePageAndOnIt)
{
    auto reader = openSample("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    m_renderer->navigateToPageNumber("107");
    settle();
    auto& players = reader->interactiveContent().players();
    for (bool inLine : { false, true }) {
        SCOPED_TRACE(inLine ? "inline" : "over the page");
        auto link = std::make_shared<PXLinkVO>();
        link->linkID = 1073;
        link->pageID = "107";
        link->toolTip = "River song";
        link->url = "file://" LECTORO_SAMPLES_DIR "/books/sample-pagebook/assets/media/river.mp4";
        link->isInLine = inLine;
        link->boxTansformedRect = { 100, 500, 320, 180 };
        players.loadYoutubeMarkup(link);
        auto player = players.youtubePlayer();
        ASSERT_TRUE(player);
        if (!inLine)
            EXPECT_EQ(player->titleLabel()->text(), "River song");
        auto shown = player->videoViewOnScreen();
        ASSERT_TRUE(shown) << "the player shows nothing";
        for (int turn = 0; turn < 100 && !shown->showsPicture() && shown->isLoading(); ++turn) {
            base::waitForBackgroundWork();
            settle();
        }
        EXPECT_TRUE(shown->showsPicture()) << shown->statusLabel()->text();
        EXPECT_TRUE(shown->statusLabel()->isHidden());
        ASSERT_TRUE(uitest::tap(*shown->controls()->closeButton()));
        EXPECT_FALSE(shown->window()) << "the player stayed";
        EXPECT_FALSE(players.youtubePlayer());
    }
}

} // namespace
} // namespace lectoro
