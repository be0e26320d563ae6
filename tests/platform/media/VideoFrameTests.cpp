/*
 * Tests for reading still pictures and subtitle cues from the sample video book and from files
 * written to a temporary folder, and for the player view that shows them. The first three tests
 * call the media free functions directly: they load an asset from its master playlist, read a
 * frame at a moment, read cues, and ask for the cue text at a time. The third test also feeds in
 * unreadable files, tight AssetLimits and truncated segments, and checks the error codes. The last
 * test drives a Player and PlayerView through the main run loop, which it resets before and after.
 */
#include "MediaTestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/media/VideoFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using mediatest::TemporaryFolder;

// Every test that reads the samples builds its paths from this folder, which comes from a
// compile-time macro; if the folder is absent, the load assertions fail.
const std::string videoFolder = std::string(LECTORO_SAMPLES_DIR) + "/books/sample-videobook/video";

// How far the picture is from a black one: the mean of its colour channels (0 to 255).
double meanBrightness(const media::VideoFrame& frame)
{
    double sum = 0;
    // Bits 16–23, 8–15 and 0–7 hold red, green and blue, and the alpha byte is ignored. For
    // example, one pixel 0xFF808080 sums to 384, and 384 / 3 gives 128.
    for (uint32_t pixel : frame.pixels)
        sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    // An empty frame returns 0 instead of dividing by zero.
    return frame.pixels.empty() ? 0 : sum / (3.0 * static_cast<double>(frame.pixels.size()));
}

TEST(VideoFrameTest, theSampleVideoShowsAPictureAtOneSecondThatIsNotBlack)
{
    auto stream = media::Asset::load(videoFolder + "/master.m3u8");
    ASSERT_TRUE(stream.ok()) << stream.error().localizedDescription();
    auto frame = media::readAssetVideoFrame(*stream, 1.0);
    ASSERT_TRUE(frame.ok()) << frame.error().localizedDescription();
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 180);
    ASSERT_EQ(frame->pixels.size(), 320u * 180u);
    // On the 0–255 scale, a mean above 20 rules out a frame that is black or nearly black.
    EXPECT_GT(meanBrightness(*frame), 20) << "the picture at 1 s differs from the black frame";
    // The top byte is alpha, so each pixel must be fully opaque.
    EXPECT_TRUE(std::all_of(frame->pixels.begin(), frame->pixels.end(), [](uint32_t pixel) { return pixel >> 24 == 0xFF; }))
        << "a video picture is opaque";
    // The returned time is the decoded picture's own time, so it may differ from the asked moment
    // by up to a tenth of a second.
    EXPECT_NEAR(frame->time, 1.0, 0.1);

    // The lower variant's segment for a later moment: its own size, a picture from the second segment.
    auto variants = stream->masterPlaylist->variantsByBandwidth();
    auto later = media::readAssetVideoFrame(*stream, 3.5, variants.back());
    ASSERT_TRUE(later.ok()) << later.error().localizedDescription();
    EXPECT_EQ(later->width, 160);
    // The asked moment 3.5 s falls in a segment that starts at 2 s, so the time reported is 3.5 −
    // 2 = 1.5 s into that segment.
    EXPECT_NEAR(later->time, 1.5, 0.1) << "the moment into the segment that plays at 3.5 s";
}

TEST(VideoFrameTest, aSubtitleTrackGivesTheCueOnScreen)
{
    auto stream = media::Asset::load(videoFolder + "/master.m3u8");
    ASSERT_TRUE(stream.ok()) << stream.error().localizedDescription();
    ASSERT_FALSE(stream->legibleOptions.empty());
    auto cues = media::readLegibleCues(*stream, stream->legibleOptions.front());
    ASSERT_TRUE(cues.ok()) << cues.error().localizedDescription();
    EXPECT_EQ(media::cueTextAt(*cues, 1.0), "A test pattern");
    EXPECT_EQ(media::cueTextAt(*cues, 4.0), "The second chapter");
    // A moment that no cue covers gives an empty string.
    EXPECT_EQ(media::cueTextAt(*cues, 7.0), "");

    TemporaryFolder folder;
    // The first cue holds a voice tag, a bold tag, an entity and a line with padding; the second
    // overlaps it from 2.0 s to 2.5 s.
    folder.write("cues.vtt",
        "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\n<v Ann>Hello <b>there</b> &amp; welcome</v>\n  second line  \n\n"
        "00:00:02.000 --> 00:00:03.000\nOverlapping\n");
    auto own = media::readSubtitleCues(folder.path(), "cues.vtt");
    ASSERT_TRUE(own.ok()) << own.error().localizedDescription();
    ASSERT_EQ(own->size(), 2u);
    EXPECT_DOUBLE_EQ(own->front().start, 1.0);
    EXPECT_DOUBLE_EQ(own->front().end, 2.5);
    // Tags are stripped, &amp; becomes &, and each line is trimmed of surrounding spaces.
    EXPECT_EQ(media::cueTextAt(*own, 1.5), "Hello there & welcome\nsecond line");
    // At 2.2 s both cues are active, so their texts are joined with a newline in file order.
    EXPECT_EQ(media::cueTextAt(*own, 2.2), "Hello there & welcome\nsecond line\nOverlapping");
    EXPECT_EQ(media::cueTextAt(*own, 0.5), "");

    // A timestamp field of more digits than a time holds wraps: its cue is left out, never
    // placed before the video's start.
    folder.write("wrapped.vtt",
        "WEBVTT\n\n00:" + std::string(80, '8') + "00:00.000 --> 00:00:03.000\nWrapped\n\n"
        "00:00:01.000 --> 00:00:02.000\nKept\n");
    auto wrapped = media::readSubtitleCues(folder.path(), "wrapped.vtt");
    ASSERT_TRUE(wrapped.ok()) << wrapped.error().localizedDescription();
    // Whatever cues survive parsing, none may start before zero.
    for (const auto& cue : *wrapped)
        EXPECT_GE(cue.start, 0) << cue.text;
    EXPECT_EQ(media::cueTextAt(*wrapped, 1.5), "Kept");
}

TEST(VideoFrameTest, hostileFilesAreRefusedWithAClearResult)
{
    TemporaryFolder folder;
    // The reads below are rooted at "book", so outside.ts sits one level above that root.
    folder.write("book/not-video.txt", "just some words, no media at all\n");
    folder.write("book/sound.wav", mediatest::wavBytes(1.0));
    folder.write("outside.ts", "G");
    struct Case {
        const char* name;
        std::string fileName;
        int64_t code;
    };
    const Case cases[] = {
        { "text", "not-video.txt", media::errorFileFormatNotRecognized },
        { "sound without pictures", "sound.wav", media::errorFileFormatNotRecognized },
        { "outside the folder", "../outside.ts", media::errorUnsafePath },
        { "missing", "nothing.ts", media::urlErrorFileDoesNotExist },
    };
    for (const Case& c : cases) {
        auto frame = media::readVideoFrame(folder.path() + "/book", c.fileName, 0.5);
        ASSERT_FALSE(frame.ok()) << c.name;
        EXPECT_EQ(frame.error().code, c.code) << c.name << ": " << frame.error().localizedDescription();
        // Each refusal must also carry a readable description, not just a code.
        EXPECT_FALSE(frame.error().localizedDescription().empty()) << c.name;
    }

    // Limits: pictures larger than allowed, too many pictures to reach a moment, too many bytes.
    auto segment = videoFolder + "/180p";
    struct LimitCase {
        const char* limit;
        media::AssetLimits limits;
    };
    // Each set of limits changes one field and relies on defaults for the rest. A side of 200 is
    // below the 320-pixel width. 320 × 100 = 32000 pixels is below 320 × 180 = 57600. Three
    // decoded frames cannot reach 1.5 s. 4000 bytes is too few to read.
    media::AssetLimits small;
    small.maxVideoSide = 200;
    media::AssetLimits few;
    few.maxVideoPixels = 320 * 100;
    media::AssetLimits shortWalk;
    shortWalk.maxFramesDecodedPerPicture = 3;
    media::AssetLimits fewBytes;
    fewBytes.maxBytesReadPerFile = 4000;
    for (const LimitCase& c : { LimitCase { "maxVideoSide", small }, LimitCase { "maxVideoPixels", few },
             LimitCase { "maxFramesDecodedPerPicture", shortWalk }, LimitCase { "maxBytesReadPerFile", fewBytes } }) {
        auto frame = media::readVideoFrame(segment, "segment-0.ts", 1.5, c.limits);
        ASSERT_FALSE(frame.ok()) << c.limit;
        EXPECT_EQ(frame.error().code, media::errorFileFailedToParse) << c.limit;
        // The message must name the limit that stopped the read.
        EXPECT_NE(frame.error().localizedDescription().find(c.limit), std::string::npos) << frame.error().localizedDescription();
    }

    // A segment cut short still gives the pictures it holds; one cut to nothing gives none.
    std::ifstream in(segment + "/segment-0.ts", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must be large enough that half of it still holds whole pictures.
    ASSERT_GT(whole.size(), 1000u);
    folder.write("cut/half.ts", whole.substr(0, whole.size() / 2));
    // 188 bytes is one MPEG transport stream packet, so this keeps three packets, which are too
    // few to hold a picture.
    folder.write("cut/threePackets.ts", whole.substr(0, 188 * 3));
    EXPECT_TRUE(media::readVideoFrame(folder.path() + "/cut", "half.ts", 0.2).ok());
    auto threePackets = media::readVideoFrame(folder.path() + "/cut", "threePackets.ts", 0.2);
    EXPECT_FALSE(threePackets.ok());
}

} // namespace

namespace {

// The player's picture follows the player: the frame of its moment, the cue of the chosen subtitles.
TEST(PlayerViewTest, showsTheFrameOfThePlayersMomentAndTheChosenSubtitlesCue)
{
    // The test starts from a clean main run loop so that no timed work from earlier tests runs
    // here.
    base::RunLoop::main().reset();
    auto player = media::Player::create(media::PlayerItem::create(videoFolder + "/master.m3u8"));
    auto view = media::PlayerView::create(player);
    view->setFrame({ { 0, 0 }, { 400, 300 } });
    // This lets the item's asynchronous load finish before its status is checked.
    mediatest::settle();
    ASSERT_EQ(player->currentItem()->status(), media::PlayerItem::Status::ReadyToPlay);

    player->seekToTime(1.0);
    mediatest::settle();
    // Layout is what places the picture into the picture view.
    view->layoutIfNeeded();
    auto image = view->pictureView()->image();
    ASSERT_TRUE(image && image->pixels()) << (view->pictureError() ? view->pictureError()->localizedDescription() : "");
    EXPECT_EQ(image->pixels()->width, 320);
    EXPECT_EQ(image->size().width, 320);
    EXPECT_EQ(image->size().height, 180);
    EXPECT_TRUE(view->subtitleLabel()->isHidden()) << "no subtitles until some are chosen";
    EXPECT_EQ(view->subtitleLabel()->superview().get(), view.get());

    // Subtitles on: the cue of the moment, over the lower edge of the fitted picture (400 wide, 225 high, from y 37.5).
    ASSERT_TRUE(player->currentItem()->selectLegibleOption("en"));
    view->refresh();
    view->layoutIfNeeded();
    EXPECT_FALSE(view->subtitleLabel()->isHidden());
    EXPECT_EQ(view->subtitleLabel()->text(), "A test pattern");
    const ui::Rect cue = view->subtitleLabel()->frame();
    // The 320×180 picture fitted into 400×300 scales by 1.25 to 400×225, offset (300 − 225) / 2 =
    // 37.5 from the top. Its lower edge is therefore at 262.5, and its centre is at x 200.
    EXPECT_GT(cue.origin.y, 150);
    EXPECT_LE(cue.origin.y + cue.size.height, 262.5);
    EXPECT_NEAR(cue.origin.x + cue.size.width / 2, 200, 0.5);

    // Play moves both on; the second cue shows in the second chapter; subtitles off hides it.
    player->play();
    // Playing for 2.5 s from 1.0 s reaches 3.5 s, inside the second chapter's cue.
    base::RunLoop::main().advanceBy(2.5);
    mediatest::settle();
    EXPECT_EQ(view->subtitleLabel()->text(), "The second chapter");
    // The images are compared as pointers, so a new image must have been set.
    EXPECT_NE(view->pictureView()->image(), image) << "a later moment, another picture";
    ASSERT_TRUE(player->currentItem()->selectLegibleOption(std::nullopt));
    view->refresh();
    EXPECT_TRUE(view->subtitleLabel()->isHidden());

    // No item: nothing shows.
    player->replaceCurrentItem(nullptr);
    view->refresh();
    EXPECT_FALSE(view->pictureView()->image());
    // Timed work the player scheduled is cleared so that it cannot run in later tests.
    base::RunLoop::main().reset();
}

} // namespace
