// Autoplay chosen among the reading modes of the page book, on a phone and a tablet: the page
// is read to the user with the word and its sentence marked, once it is read the reader
// turns to the next page by itself, and a page with nothing to read ends read-aloud with a
// word to the user.

#include "journeys/ReadAloudJourneySupport.h"

#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"

namespace lectoro::journeys {
namespace {

class MediaAutoplay : public ReadAloudJourney, public ::testing::WithParamInterface<ui::UserInterfaceIdiom> { };

TEST_P(MediaAutoplay, ReadsThePageWithItsMarksAndTurnsToTheNextOnceItIsRead)
{
    // Page 104's narration lasts a second.
    auto [reader, chooser] = readingModesOnPage104(GetParam());
    ASSERT_TRUE(chooser);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(tapAndSettle(*chooser->autoPlayButton()));
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(reader->context().readAloudMode, ReadAloudModeAutoPlay);
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync && sync->isPlaying());
    EXPECT_EQ(sync->audioPlayingForPageIdentifier(), "104");

    // Its sentence is marked and, darker within it, the word heard.
    const auto& overlay = renderer->overlayForPage(104);
    ASSERT_TRUE(overlay.wordFrame) << "the word read is marked";
    ASSERT_EQ(overlay.sentenceFrames.size(), 3u) << "its sentence of three words is marked";
    EXPECT_NE(std::find(overlay.sentenceFrames.begin(), overlay.sentenceFrames.end(), *overlay.wordFrame),
        overlay.sentenceFrames.end());
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window()) << "the narration bar shows";
    for (const auto& item : bar->items())
        EXPECT_TRUE(uitest::isTouchable(*item)) << "narration bar item " << item->tag();
    picture("autoplay-reading");

    // The page read, the next one comes on screen without a finger.
    for (int step = 0; step < 60 && pageOnScreen(*reader).rfind("105/", 0) != 0; ++step) {
        uitest::advanceSettled(0.1);
    }
    ASSERT_EQ(pageOnScreen(*reader).substr(0, 4), "105/") << "autoplay turns to the next page";
    EXPECT_TRUE(renderer->overlayForPage(104).sentenceFrames.empty()) << "nothing of the page read stays marked";
    picture("autoplay-turned-the-page");

    // That page has no narration: once it has loaded the reader says so and read-aloud ends.
    for (int step = 0; step < 30 && !uitest::topmostAlert(); ++step) {
        uitest::advanceSettled(0.1);
    }
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the reader tells there is nothing to read aloud";
    EXPECT_EQ(alert->alertTitle().value_or(""), LocalizationHelper::localizedString("AUDIO_UNAVAILABLE_ALERT_TITLE"));
    EXPECT_EQ(alert->message().value_or(""), LocalizationHelper::localizedString("AUDIO_UNAVAILABLE_ALERT_MESSAGE"));
    picture("autoplay-next-page-unnarrated");
    ASSERT_TRUE(uitest::tapAction(base::uppercase(LocalizationHelper::localizedString("OK"))));
    settle();
    EXPECT_FALSE(reader->readAloud().audioSyncController()) << "read-aloud has ended";
    EXPECT_EQ(pageOnScreen(*reader).substr(0, 4), "105/");
    // The reader's bars come back with a tap on the page, and read-aloud can be chosen again.
    ASSERT_TRUE(testing::showBars(*reader));
    settle();
    EXPECT_FALSE(reader->isPlayerActionBarHidden());
    picture("autoplay-ended");
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser) << "the reading modes are offered again";
    ASSERT_TRUE(tapAndSettle(*chooser->closeReadToMeViewButton()));
    EXPECT_FALSE(reader->presentedViewController());
}

INSTANTIATE_TEST_SUITE_P(MediaJourney, MediaAutoplay, ::testing::Values(ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad),
    [](const ::testing::TestParamInfo<ui::UserInterfaceIdiom>& info) {
        return std::string(info.param == ui::UserInterfaceIdiom::Pad ? "Tablet" : "Phone");
    });

} // namespace
} // namespace lectoro::journeys
