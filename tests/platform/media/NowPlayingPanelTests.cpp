/*
 * Tests for the now-playing panel, which draws whatever NowPlayingInfoCenter::defaultCenter()
 * publishes and whose keys and scrubber talk back through RemoteCommandCenter::shared(). Each test
 * builds a panel, publishes NowPlayingInfo, registers or turns off command handlers, then reads
 * the panel's labels, views and buttons or presses them with sendActions. The panel follows each
 * publication and command change at once, without settling, except where a real Player first has
 * to load its item. Both centres and the main run loop are process-wide, so the fixture resets all
 * three around every test.
 */
#include "MediaTestSupport.h"

#include "platform/media/NowPlaying.h"
#include "platform/media/NowPlayingPanel.h"
#include "platform/media/Player.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

namespace {

using media::NowPlayingInfoCenter;
using media::NowPlayingPanel;
using media::RemoteCommandCenter;
using Status = media::RemoteCommandHandlerStatus;

// Every test here uses this fixture, so each starts without the handlers and publications an
// earlier test left in the shared centres.
class NowPlayingPanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The main run loop is reset as well, so no answer posted by an earlier test's background
        // work reaches this one.
        base::RunLoop::main().reset();
        RemoteCommandCenter::shared().reset();
        NowPlayingInfoCenter::defaultCenter().reset();
    }
    void TearDown() override
    {
        // The handlers registered in a test capture its locals by reference, so they are cleared
        // here before those locals are gone.
        RemoteCommandCenter::shared().reset();
        NowPlayingInfoCenter::defaultCenter().reset();
        base::RunLoop::main().reset();
    }

    // A chapter 65 s long, 62 s in, at one and a half times.
    static media::NowPlayingInfo chapterInfo()
    {
        // Elapsed and duration go in as int64_t and the rate as float; the first test publishes
        // doubles later on, so the panel must read a time stored in either type.
        media::NowPlayingInfo info;
        info.set(media::mediaItemPropertyTitle, "The Keeper of the Light");
        info.set(media::mediaItemPropertyAlbumTitle, "The Storm");
        info.set(media::nowPlayingInfoPropertyElapsedPlaybackTime, int64_t { 62 });
        info.set(media::mediaItemPropertyPlaybackDuration, int64_t { 65 });
        info.set(media::nowPlayingInfoPropertyPlaybackRate, 1.5f);
        return info;
    }

    // Puts one handler on each of the four key commands, recording the command's name and
    // answering Success. With a handler in place a command counts as answered, and that is what
    // the tests check when they look at a key's enabled state.
    static void answerEveryKey(std::vector<std::string>& heard)
    {
        auto& commands = RemoteCommandCenter::shared();
        for (auto [command, name] : { std::pair<media::RemoteCommand*, const char*> { &commands.playCommand(), "play" },
                 { &commands.pauseCommand(), "pause" }, { &commands.nextTrackCommand(), "next" },
                 { &commands.previousTrackCommand(), "previous" } }) {
            // The name is copied into the closure because the pointers in the initializer list
            // live only for the loop. The heard vector is captured by reference and has to outlive
            // the handlers.
            command->addTarget([&heard, name = std::string(name)](const media::RemoteCommandEvent&) {
                heard.push_back(name);
                return Status::Success;
            });
        }
    }
};

TEST_F(NowPlayingPanelTest, showsWhatIsPublishedAndFollowsEachPublication)
{
    // The panel exists before anything is published, so these checks show that it follows
    // publications made after it was created.
    auto panel = NowPlayingPanel::create({ 0, 0, 375, 667 });
    std::vector<std::string> heard;
    answerEveryKey(heard);
    auto info = chapterInfo();
    auto cover = ui::Image::make("cover", { 300, 400 });
    // The artwork provider ignores the size it is asked for and hands back the same image. The
    // panel is expected to show exactly that object.
    info.artwork = std::make_shared<media::MediaItemArtwork>(cover->size(), [cover](const ui::Size&) { return cover; });
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);

    EXPECT_TRUE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "The Keeper of the Light");
    EXPECT_EQ(panel->albumTitleLabel()->text(), "The Storm");
    // 62 s reads as "1:02", and the 65 − 62 = 3 s left reads as "-0:03".
    EXPECT_EQ(panel->elapsedLabel()->text(), "1:02");
    EXPECT_EQ(panel->remainingLabel()->text(), "-0:03");
    EXPECT_DOUBLE_EQ(panel->scrubber()->value(), 62);
    EXPECT_DOUBLE_EQ(panel->scrubber()->maximumValue(), 65);
    // The rate is written with the multiplication sign U+00D7, not the letter x.
    EXPECT_EQ(panel->rateLabel()->text(), "1.5\u00D7");
    EXPECT_EQ(panel->artworkView()->image(), cover);
    EXPECT_FALSE(panel->artworkView()->isHidden());

    // A later publication without the cover, over an hour in, past its stated length.
    info = chapterInfo();
    // Doubles this time: 3725 s is 1:02:05 in, past a 3600 s length.
    info.set(media::nowPlayingInfoPropertyElapsedPlaybackTime, 3725.0);
    info.set(media::mediaItemPropertyPlaybackDuration, 3600.0);
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_TRUE(panel->artworkView()->isHidden());
    // The elapsed time is clamped to the duration, so 3725 becomes 3600 ("1:00:00"). Nothing is
    // left, and bar value and maximum are both 3600.
    EXPECT_EQ(panel->elapsedLabel()->text(), "1:00:00") << "the bar stops at the end";
    EXPECT_EQ(panel->remainingLabel()->text(), "-0:00");
    EXPECT_DOUBLE_EQ(panel->scrubber()->value(), 3600);
    EXPECT_DOUBLE_EQ(panel->scrubber()->maximumValue(), 3600);

    // No length: no bar and nothing remaining; no rate: none shown.
    info = chapterInfo();
    // Removing a key hides what depends on it: no duration means no scrubber and no remaining
    // time, while elapsed still shows.
    info.remove(media::mediaItemPropertyPlaybackDuration);
    info.remove(media::nowPlayingInfoPropertyPlaybackRate);
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_TRUE(panel->scrubber()->isHidden());
    EXPECT_TRUE(panel->remainingLabel()->isHidden());
    EXPECT_FALSE(panel->elapsedLabel()->isHidden());
    EXPECT_TRUE(panel->rateLabel()->isHidden());

    // Emptied (the app closed its player): nothing plays, and no key answers.
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(media::NowPlayingInfo {});
    EXPECT_FALSE(panel->showsNowPlaying());
    EXPECT_EQ(panel->titleLabel()->text(), "Not Playing");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> { panel->albumTitleLabel(),
             panel->scrubber(), panel->remainingLabel(), panel->rateLabel(), panel->artworkView() })
        EXPECT_TRUE(view->isHidden()) << view->accessibilityIdentifier();
    // Handlers are still registered here, yet the keys are disabled, so an empty publication
    // switches them off whatever the commands say.
    for (const auto& key : { panel->previousButton(), panel->playPauseButton(), panel->nextButton() })
        EXPECT_FALSE(key->isEnabled()) << key->accessibilityIdentifier();
    // No key was pressed in this test, so no handler may have been called.
    EXPECT_TRUE(heard.empty());
}

TEST_F(NowPlayingPanelTest, keysAreEnabledByTheirCommandsAndSendThemToTheHandlers)
{
    mediatest::TemporaryFolder folder;
    // A real player on a 60 s silent WAV. Settling lets its item finish loading before the panel
    // reads the player's state.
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
    // Play and pause now have two handlers each: the recorder from answerEveryKey and this one,
    // which drives the player.
    commands.playCommand().addTarget([&](const media::RemoteCommandEvent&) { player->play(); return Status::Success; });
    commands.pauseCommand().addTarget([&](const media::RemoteCommandEvent&) { player->pause(); return Status::Success; });
    // The first chapter: the app turns previous off.
    commands.previousTrackCommand().setEnabled(false);
    EXPECT_FALSE(panel->previousButton()->isEnabled());
    EXPECT_TRUE(panel->nextButton()->isEnabled());
    EXPECT_FALSE(panel->showsPause()) << "the app's audio is still";
    EXPECT_EQ(panel->playPauseButton()->accessibilityLabel(), "Play");

    // The play/pause key sends play while showsPause() is false and pause while it is true. Here
    // it sends play, so the rate goes above zero.
    panel->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_GT(player->rate(), 0);
    // showsPause() follows the player's actual rate, not the last key pressed.
    EXPECT_TRUE(panel->showsPause()) << "the key follows the app's audio";
    EXPECT_EQ(panel->playPauseButton()->accessibilityLabel(), "Pause");
    panel->nextButton()->sendActions(ui::ControlEvent::TouchUpInside);
    panel->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_FALSE(panel->showsPause());
    // Each press reaches the recording handler once, in order: play, then next, then pause on the
    // second play/pause press.
    EXPECT_EQ(heard, (std::vector<std::string> { "play", "next", "pause" }));

    // The last chapter: next off, previous back on.
    commands.nextTrackCommand().setEnabled(false);
    // Each command's setEnabled moves its own key, without waiting for a new publication.
    commands.previousTrackCommand().setEnabled(true);
    EXPECT_FALSE(panel->nextButton()->isEnabled());
    EXPECT_TRUE(panel->previousButton()->isEnabled());
    panel->previousButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(heard.back(), "previous");

    // A player let go while playing no longer counts as the app's audio.
    player->play();
    EXPECT_TRUE(panel->showsPause());
    // Destroying the player drops showsPause() at once. The panel must not keep following a player
    // that no longer exists.
    player.reset();
    EXPECT_FALSE(panel->showsPause());
}

// The bar can be dragged only when the change-of-position command would be heard.
TEST_F(NowPlayingPanelTest, theScrubberIsEnabledByTheChangePositionCommand)
{
    // The scrubber is enabled only when the change-position command has a target, is enabled, and
    // the published info has a duration. The steps below take away each of the three in turn.
    auto panel = NowPlayingPanel::create({ 0, 0, 375, 667 });
    auto& command = RemoteCommandCenter::shared().changePlaybackPositionCommand();
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    EXPECT_FALSE(panel->scrubber()->isEnabled()) << "no handler";
    // The returned token is kept so that removeTarget can take exactly this handler away at the
    // end.
    auto target = command.addTarget([](const media::RemoteCommandEvent&) { return Status::Success; });
    EXPECT_TRUE(panel->scrubber()->isEnabled());
    command.setEnabled(false);
    EXPECT_FALSE(panel->scrubber()->isEnabled()) << "turned off by the app";
    command.setEnabled(true);
    EXPECT_TRUE(panel->scrubber()->isEnabled());
    auto info = chapterInfo();
    info.remove(media::mediaItemPropertyPlaybackDuration);
    // With no duration the bar has no range, so it is disabled even though the command is ready.
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_FALSE(panel->scrubber()->isEnabled()) << "nothing to scrub along without a length";
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    command.removeTarget(target);
    EXPECT_FALSE(panel->scrubber()->isEnabled()) << "its handler gone";
}

// A drag shows the time under the finger, holds against publications meanwhile, and on
// release sends the position to every handler; a cancelled drag sends nothing.
TEST_F(NowPlayingPanelTest, aDragOnTheScrubberSendsThePositionWhereTheFingerLifts)
{
    auto panel = NowPlayingPanel::create({ 0, 0, 375, 667 });
    std::vector<double> heard;
    auto& command = RemoteCommandCenter::shared().changePlaybackPositionCommand();
    // Two handlers, so every position sent appears twice in heard. That shows the position goes to
    // every target, not only the first.
    for (int handler = 0; handler < 2; ++handler) {
        command.addTarget([&heard](const media::RemoteCommandEvent& event) {
            // A change-position command is expected to deliver a
            // ChangePlaybackPositionCommandEvent. Any other event type is recorded as −1 so that
            // it shows up in the comparison.
            auto change = dynamic_cast<const media::ChangePlaybackPositionCommandEvent*>(&event);
            heard.push_back(change ? change->positionTime() : -1);
            return Status::Success;
        });
    }
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    auto& bar = *panel->scrubber();
    ASSERT_TRUE(bar.isEnabled());

    // Mid-drag: a publication of the playing time does not pull the bar from the finger.
    bar.sendActions(ui::ControlEvent::TouchDown);
    bar.setValue(20.5);
    bar.sendActions(ui::ControlEvent::ValueChanged);
    EXPECT_TRUE(panel->isScrubbing());
    // 20.5 s is cut to "0:20". The remaining 65 − 20.5 = 44.5 s is cut the same way to "-0:44",
    // not rounded up.
    EXPECT_EQ(panel->elapsedLabel()->text(), "0:20");
    EXPECT_EQ(panel->remainingLabel()->text(), "-0:44");
    EXPECT_EQ(bar.accessibilityValue(), "0:20 of 1:05");
    auto info = chapterInfo();
    info.set(media::nowPlayingInfoPropertyElapsedPlaybackTime, int64_t { 63 });
    // A publication during the drag (63 s) must leave the bar and the elapsed label at the
    // finger's 20.5.
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(info);
    EXPECT_DOUBLE_EQ(bar.value(), 20.5);
    EXPECT_EQ(panel->elapsedLabel()->text(), "0:20");
    EXPECT_TRUE(heard.empty()) << "nothing is sent before the finger lifts";
    // Lifting outside the bar still counts as a release, so both handlers receive 20.5.
    bar.sendActions(ui::ControlEvent::TouchUpOutside);
    EXPECT_EQ(heard, (std::vector<double> { 20.5, 20.5 }));
    EXPECT_FALSE(panel->isScrubbing());
    // The handlers here publish nothing: the bar shows what stands published.
    EXPECT_DOUBLE_EQ(bar.value(), 63);

    // Cancelled: nothing is sent and the published time shows again.
    heard.clear();
    // A cancelled slide returns true because the bar took the drag, yet nothing reaches the
    // handlers. Bar and label go back to the published 63 s ("1:03").
    ASSERT_TRUE(bar.simulateSlideCancelled({ 10 }));
    EXPECT_TRUE(heard.empty());
    EXPECT_DOUBLE_EQ(bar.value(), 63);
    EXPECT_EQ(panel->elapsedLabel()->text(), "1:03");

    // A whole drag, as a finger makes it.
    ASSERT_TRUE(bar.simulateSlide({ 30, 40 }));
    EXPECT_EQ(heard, (std::vector<double> { 40, 40 }));

    // Disabled, the bar takes no drag at all.
    command.setEnabled(false);
    heard.clear();
    // With the command off the bar is disabled and refuses the slide, so simulateSlide returns
    // false.
    EXPECT_FALSE(bar.simulateSlide({ 5 }));
    EXPECT_TRUE(heard.empty());
}

// Publishes once and then builds a fresh panel for a phone and a tablet, each upright and on its
// side. After layout, the card must fit the panel, and every visible view must fit the card.
TEST_F(NowPlayingPanelTest, theCardStaysWithinTheScreenOnEveryDeviceHolding)
{
    NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(chapterInfo());
    for (ui::Size screen : { ui::Size { 375, 667 }, ui::Size { 667, 375 }, ui::Size { 768, 1024 }, ui::Size { 1024, 768 } }) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        auto panel = NowPlayingPanel::create({ { 0, 0 }, screen });
        // Frames are read only after layoutIfNeeded; before it they need not reflect this screen
        // size.
        panel->layoutIfNeeded();
        const ui::Rect card = panel->card()->frame();
        EXPECT_TRUE(panel->bounds().contains(card));
        for (const auto& view : panel->card()->subviews()) {
            if (!view->isHidden()) {
                EXPECT_TRUE(panel->card()->bounds().contains(view->frame())) << view->accessibilityIdentifier();
            }
        }
        // The play/pause key must stay at least 44 points wide, the usual smallest touch target,
        // on every screen.
        EXPECT_GE(panel->playPauseButton()->frame().width(), 44);
    }
}

} // namespace
