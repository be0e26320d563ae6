#include "MediaTestSupport.h"

#include "platform/media/NowPlaying.h"
#include "platform/media/NowPlayingPanel.h"
#include "platform/media/Player.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

#include <gtest/gtest.h>

namespace {

using media::NowPlayingInfoCenter;
using media::NowPlayingPanel;
using media::RemoteCommandCenter;
using Status = media::RemoteCommandHandlerStatus;

class NowPlayingPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        base::RunLoop::main().reset();
        RemoteCommandCenter::shared().reset();
        NowPlayingInfoCenter::defaultCenter().reset();
    }
    void TearDown() override
    {
        RemoteCommandCenter::shared().reset();
        NowPlayingInfoCenter::defaultCenter().reset();
        base::RunLoop::main().reset();
    }

    // A chapter 65 s long, 62 s in, at one and a half times.
    static media::NowPlayingInfo chapterInfo()
    {
        media::NowPlayingInfo info;
        info.set(media::mediaItemPropertyTitle, "The Keeper of the Light");
        info.set(media::mediaItemPropertyAlbumTitle, "The Storm");
        info.set(media::nowPlayingInfoPropertyElapsedPlaybackTime, int64_t { 62 });
        info.set(media::mediaItemPropertyPlaybackDuration, int64_t { 65 });
        info.set(media::nowPlayingInfoPropertyPlaybackRate, 1.5f);
        return info;
    }

    static void answerEveryKey(std::vector<std::string>& heard)
    {
        auto& commands = RemoteCommandCenter::shared();
        for (auto [command, name] : { std::pair<media::RemoteCommand*, const char*> { &commands.playCommand(), "play" },
                 { &commands.pauseCommand(), "pause" }, { &commands.nextTrackCommand(), "next" },
                 { &commands.previousTrackCommand(), "previous" } }) {
            command->addTarget([&heard, name = std::string(name)](const media::RemoteCommandEvent&) {
                heard.push_back(name);
                return Status::Success;
            });
        }
    }
};

TEST_F(NowPlayingPanelTest, showsWhatIsPublishedAndFollowsEachPublication)
{
    auto panel = NowPlayingPanel::create({ 0, 0, 375, 667 });
    std::vector<std::string> heard;
    answerEveryKey(heard);
    auto info = chapterInfo();
    auto cover = ui::Image::make("cover", { 300, 400 });
    info.artwork = std::make_shared<media::MediaItemArtwork>(cover->size(), [cover](const ui::Size&) { return cover; });
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);

    EXPECT_TRUE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "The Keeper of the Light");
    EXPECT_EQ(panel->albumTitleLabel()->text(), "The Storm");
    EXPECT_EQ(panel->elapsedLabel()->text(), "1:02");
    EXPECT_EQ(panel->remainingLabel()->text(), "-0:03");
    EXPECT_NEAR(panel->progressView()->progress(), 62.0 / 65.0, 1e-9);
    EXPECT_EQ(panel->rateLabel()->text(), "1.5\u00D7");
    EXPECT_EQ(panel->artworkView()->image(), cover);
    EXPECT_FALSE(panel->artworkView()->isHidden());

    // A later publication without the cover, over an hour in, past its stated length.
    info = chapterInfo();
    info.set(media::nowPlayingInfoPropertyElapsedPlaybackTime, 3725.0);
    info.set(media::mediaItemPropertyPlaybackDuration, 3600.0);
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_TRUE(panel->artworkView()->isHidden());
    EXPECT_EQ(panel->elapsedLabel()->text(), "1:00:00") << "the bar stops at the end";
    EXPECT_EQ(panel->remainingLabel()->text(), "-0:00");
    EXPECT_DOUBLE_EQ(panel->progressView()->progress(), 1.0);

    // No length: no bar and nothing remaining; no rate: none shown.
    info = chapterInfo();
    info.remove(media::mediaItemPropertyPlaybackDuration);
    info.remove(media::nowPlayingInfoPropertyPlaybackRate);
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_TRUE(panel->progressView()->isHidden());
    EXPECT_TRUE(panel->remainingLabel()->isHidden());
    EXPECT_FALSE(panel->elapsedLabel()->isHidden());
    EXPECT_TRUE(panel->rateLabel()->isHidden());

    // Emptied (the app closed its player): nothing plays, and no key answers.
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(media::NowPlayingInfo {});
    EXPECT_FALSE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "Not Playing");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> { panel->albumTitleLabel(),
             panel->progressView(), panel->remainingLabel(), panel->rateLabel(), panel->artworkView() })
        EXPECT_TRUE(view->isHidden()) << view->accessibilityIdentifier();
    for (const auto& key : { panel->previousButton(), panel->playPauseButton(), panel->nextButton() })
        EXPECT_FALSE(key->isEnabled()) << key->accessibilityIdentifier();
    EXPECT_TRUE(heard.empty());
}

TEST_F(NowPlayingPanelTest, keysAreEnabledByTheirCommandsAndSendThemToTheHandlers)
{
    mediatest::TemporaryFolder folder;
    auto player = media::Player::create(media::PlayerItem::create(folder.write("book.wav", mediatest::wavBytes(60.0))));
    mediatest::settle();
    auto panel = NowPlayingPanel::create({ 0, 0, 768, 1024 });
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    auto& commands = RemoteCommandCenter::shared();
    // Without handlers nothing would answer a key: all are greyed.
    for (const auto& key : { panel->previousButton(), panel->playPauseButton(), panel->nextButton() })
        EXPECT_FALSE(key->isEnabled()) << key->accessibilityIdentifier();

    std::vector<std::string> heard;
    answerEveryKey(heard);
    commands.playCommand().addTarget([&](const media::RemoteCommandEvent&) { player->play(); return Status::Success; });
    commands.pauseCommand().addTarget([&](const media::RemoteCommandEvent&) { player->pause(); return Status::Success; });
    // The first chapter: the app turns previous off.
    commands.previousTrackCommand().setEnabled(false);
    EXPECT_FALSE(panel->previousButton()->isEnabled());
    EXPECT_TRUE(panel->nextButton()->isEnabled());
    EXPECT_FALSE(panel->showsPause()) << "the app's audio is still";
    EXPECT_EQ(panel->playPauseButton()->accessibilityLabel(), "Play");

    panel->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_GT(player->rate(), 0);
    EXPECT_TRUE(panel->showsPause()) << "the key follows the app's audio";
    EXPECT_EQ(panel->playPauseButton()->accessibilityLabel(), "Pause");
    panel->nextButton()->sendActions(ui::ControlEvent::TouchUpInside);
    panel->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(panel->showsPause());
    EXPECT_EQ(heard, (std::vector<std::string> { "play", "next", "pause" }));

    // The last chapter: next off, previous back on.
    commands.nextTrackCommand().setEnabled(false);
    commands.previousTrackCommand().setEnabled(true);
    EXPECT_FALSE(panel->nextButton()->isEnabled());
    EXPECT_TRUE(panel->previousButton()->isEnabled());
    panel->previousButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(heard.back(), "previous");

    // A player let go while playing no longer counts as the app's audio.
    player->play();
    EXPECT_TRUE(panel->showsPause());
    player.reset();
    EXPECT_FALSE(panel->showsPause());
}

TEST_F(NowPlayingPanelTest, theCardStaysWithinTheScreenOnEveryDeviceHolding)
{
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    for (ui::Size screen : { ui::Size { 375, 667 }, ui::Size { 667, 375 }, ui::Size { 768, 1024 }, ui::Size { 1024, 768 } }) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        auto panel = NowPlayingPanel::create({ { 0, 0 }, screen });
        panel->layoutIfNeeded();
        const ui::Rect card = panel->card()->frame();
        EXPECT_TRUE(panel->bounds().contains(card));
        for (const auto& view : panel->card()->subviews()) {
            if (!view->isHidden()) {
                EXPECT_TRUE(panel->card()->bounds().contains(view->frame())) << view->accessibilityIdentifier();
            }
        }
        EXPECT_GE(panel->playPauseButton()->frame().width(), 44);
    }
}

} // namespace
