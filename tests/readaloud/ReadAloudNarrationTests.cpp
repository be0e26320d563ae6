// The synchroniser on its own: words and sentences reported as the book's audio plays
// through the media player (silent WAV files on the run loop's virtual clock), text spoken
// by the synthesiser where the audio is missing, timings alone where there is no text, and
// which audio paths a link may name.

#include "platform/media/MediaTestSupport.h"

#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace lectoro {
namespace {

// Keeps every report from the synchroniser as one string, in the order it arrived, so a test can
// compare the whole sequence at once; word marks are also kept by their x alone, and ends and
// pauses are counted.
class ReadAloudSyncRecorder : public AudioSyncControllerDelegate {
public:
    // The entries read "word <page> <x>", "sentence <count>", "id <wordId> <page>" or "done
    // <page>", and the tests compare these strings exactly, so a change of format breaks their
    // expected lists.
    std::vector<std::string> events;
    // The x of each word mark, in order.
    std::vector<int> words;
    int ends = 0;
    int pauses = 0;
    void audioSyncDidPaused() override { ++pauses; }
    void didJumpToTextWithFrame(const ui::Rect& frame, const std::string& page) override
    {
        // The x is cut to an int, so a word whose box starts at a fraction, such as 100 + 90 * 4 /
        // 11, is compared in the tests as int(frame.origin.x).
        words.push_back(int(frame.origin.x));
        events.push_back("word " + page + " " + std::to_string(int(frame.origin.x)));
    }
    void didJumpToSentenceWithWordFrames(const std::optional<std::vector<ui::Rect>>& frames, const std::string&) override
    {
        // A frame list that is absent is recorded as "sentence 0".
        events.push_back("sentence " + std::to_string(frames ? frames->size() : 0));
    }
    void didJumpToTextWithWordId(const std::string& wordId, const std::string& page) override
    {
        events.push_back("id " + wordId + " " + page);
    }
    void audioSyncdidCompleteForPageIdentifier(const std::string& page) override
    {
        ++ends;
        events.push_back("done " + page);
    }
};

// Builds one entry of a link's audioSync list: the word's text, and its start and end in seconds
// of that link's audio file.
base::Value readAloudEntry(const char* text, double start, double end)
{
    return base::Value::Dictionary { { "text", text }, { "start", start }, { "end", end } };
}

// Gives each test an empty temporary folder as its book and a fresh recorder; m_start is taken
// from the run loop's virtual clock, so elapsed() counts only the seconds the test itself
// advanced.
class ReadAloudSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links name their audio relative to the book, so files written by audio() are found only
        // because the book's path is this folder.
        m_book->absolutePath = m_folder.path();
        m_start = base::RunLoop::main().now();
    }
    // Lets pending media work finish before the folder and the test's objects are destroyed.
    void TearDown() override { mediatest::settle(); }

    // A link of page 12 whose box starts at x = 100, narrated by `url`.
    std::shared_ptr<PXLinkVO> link(const std::string& url, base::Value::List words, double x = 100)
    {
        auto link = std::make_shared<PXLinkVO>();
        link->pageID = "12";
        link->url = url;
        // The box is 90 wide from x, and the link's words share that width.
        link->boxTansformedRect = ui::Rect { { x, 50 }, { 90, 10 } };
        link->audioSync = base::Value(std::move(words));
        return link;
    }
    // A silent narration file of the book.
    std::string audio(const std::string& name, double seconds)
    {
        // wavBytes gives a silent file of the requested length; the player's duration, and so the
        // moment the page ends, comes from it.
        m_folder.write(name, mediatest::wavBytes(seconds));
        return name;
    }
    double elapsed() const { return base::RunLoop::main().now() - m_start; }
    // Advances by the difference from the present time; e.g. with m_start 10 and now 10.2,
    // advanceTo(0.6) advances 0.4.
    void advanceTo(double seconds) { base::RunLoop::main().advanceBy(m_start + seconds - base::RunLoop::main().now()); }

    mediatest::TemporaryFolder m_folder;
    std::shared_ptr<PXBookVO> m_book = std::make_shared<PXBookVO>();
    std::shared_ptr<ReadAloudSyncRecorder> m_recorder = std::make_shared<ReadAloudSyncRecorder>();
    double m_start = 0;
};

TEST_F(ReadAloudSync, WordsFollowThePlayerOfTheBooksAudioAtTheChosenRate)
{
    // The fourth entry has text but no start, so the size check below expects it to be dropped.
    auto sync = AudioSyncController::create({ link(audio("page12.wav", 2.5),
                                                { readAloudEntry("Hi.", 0, 0.5), readAloudEntry("Go", 1.0, 1.4),
                                                    readAloudEntry("now", 1.4, 2.0), base::Value::Dictionary { { "text", "bad" } } }) },
        m_recorder, m_book, false);
    ASSERT_EQ(sync->words().size(), 3u) << "an entry without a start is skipped";
    // The box is shared by length + 1: "Hi." 4, "Go" 3, "now" 4 of 11 units.
    EXPECT_DOUBLE_EQ(sync->words()[1].frame.origin.x, 100 + 90.0 * 4 / 11);
    // The speed is chosen before start, and the assertion below shows the player is created at
    // that rate.
    sync->changeAudioPlayingSpeed(2.0f);
    sync->start();
    ASSERT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Audio);
    auto player = sync->audioPlayer();
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->rate(), 2.0) << "the chosen speed is the player's rate";
    // At time zero the first sentence (only "Hi.") is reported with its one frame, then its word
    // at x 100.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(m_recorder->events, (std::vector<std::string> { "sentence 1", "word 12 100" }));

    // At rate 2, 0.6 s of clock is 1.2 s of file, past "Go" at 1.0, so the second sentence ("Go
    // now", two frames) and the word "Go" are added.
    advanceTo(0.6); // 1.2 s of the file at twice the speed
    EXPECT_DOUBLE_EQ(sync->position(), 1.2);
    ASSERT_EQ(m_recorder->events.size(), 4u);
    EXPECT_EQ(m_recorder->events[2], "sentence 2");

    // The player paused by an interruption pauses the narration: no words, not playing,
    // and playing again goes on from there.
    media::AudioSession::sharedInstance().postInterruption(media::AudioSessionInterruptionType::Began);
    // A second of clock passes while the interruption holds, and nothing is reported.
    base::RunLoop::main().advanceBy(1);
    EXPECT_EQ(m_recorder->events.size(), 4u);
    EXPECT_FALSE(sync->isPlaying());
    EXPECT_EQ(m_recorder->pauses, 1);
    media::AudioSession::sharedInstance().postInterruption(media::AudioSessionInterruptionType::Ended);
    // After the interruption ends, a play/pause action resumes at the rate chosen before, 2.
    sync->playPauseAction();
    EXPECT_TRUE(sync->isPlaying());
    EXPECT_DOUBLE_EQ(player->rate(), 2.0);

    sync->pause();
    // Pausing is seen at the player as a rate of zero.
    EXPECT_DOUBLE_EQ(player->rate(), 0.0);
    base::RunLoop::main().advanceBy(5);
    EXPECT_EQ(m_recorder->events.size(), 4u) << "paused narration reports nothing";
    EXPECT_FALSE(sync->isPlaying());
    // The file is still at 1.2 s, because the resume and pause above let no clock run; the new
    // speed 1 takes effect on resume.
    sync->changeAudioPlayingSpeed(1.0f);
    sync->resume();
    // 1.2 + 0.25 = 1.45 s of file, past "now" at 1.4.
    base::RunLoop::main().advanceBy(0.25);
    ASSERT_EQ(m_recorder->events.size(), 5u) << "\"now\" at 1.4 s of the file";
    // "now" ends at 2.0, but the file runs to 2.5.
    EXPECT_EQ(m_recorder->ends, 0) << "the page ends with its audio, not with its last word";
    // 1.45 + 1.2 would be 2.65, yet the position stops at the file's length, 2.5.
    base::RunLoop::main().advanceBy(1.2);
    EXPECT_EQ(m_recorder->events.back(), "done 12");
    EXPECT_DOUBLE_EQ(sync->position(), 2.5);
    EXPECT_FALSE(sync->isPlaying());
}

// Worked: a.wav fills clock 0–1, so "two" comes at 0.5; b.wav starts at 1.0, so "three" comes at
// 1.2, and the page ends at 2.0.
TEST_F(ReadAloudSync, LinksWithTheirOwnFilesAreNarratedOneAfterTheOther)
{
    // Each file's timings count from its own beginning: "b" at 0.2 s of b.wav comes after
    // a.wav has played, not between the words of a.
    auto sync = AudioSyncController::create(
        { link(audio("a.wav", 1.0), { readAloudEntry("one", 0, 0.3), readAloudEntry("two", 0.5, 0.8) }, 100),
            link(audio("b.wav", 1.0), { readAloudEntry("three", 0.2, 0.6) }, 300) },
        m_recorder, m_book, false);
    sync->start();
    std::vector<std::pair<int, double>> marks;
    // Steps of 0.05 s, with a 5 s cap so that a page that never ends cannot hang the test.
    while (m_recorder->ends == 0 && elapsed() < 5) {
        const size_t before = m_recorder->words.size();
        base::RunLoop::main().advanceBy(0.05);
        // Each new mark is stamped with the elapsed time rounded to the 0.05 step, which is why
        // the tolerances below are 0.051.
        for (size_t i = before; i < m_recorder->words.size(); ++i)
            marks.emplace_back(m_recorder->words[i], std::round(elapsed() * 20) / 20);
    }
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].first, 100);
    EXPECT_EQ(marks[2].first, 300);
    EXPECT_NEAR(marks[1].second, 0.5, 0.051);
    EXPECT_NEAR(marks[2].second, 1.2, 0.051);
    EXPECT_NEAR(elapsed(), 2.0, 0.051) << "the page ends with the second file";
}

TEST_F(ReadAloudSync, NarrationWithoutItsAudioIsSpokenWordByWord)
{
    // The link names a file that is not in the book folder, so there is no audio to play.
    auto sync = AudioSyncController::create(
        { link("media/missing.mp3",
            { readAloudEntry("Rain", 0, 0.3), readAloudEntry("falls.", 0.3, 0.6), readAloudEntry("Then", 0.6, 0.8),
                readAloudEntry("snow.", 0.8, 1.0) }) },
        m_recorder, m_book, false);
    sync->start();
    EXPECT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Speech);
    EXPECT_FALSE(sync->audioPlayer());
    // Lets queued media work run before the clock is advanced far enough for the voice to finish.
    mediatest::settle();
    base::RunLoop::main().advanceBy(10);
    std::vector<int> expected;
    for (const auto& word : sync->words())
        expected.push_back(int(word.frame.origin.x));
    EXPECT_EQ(m_recorder->words, expected) << "every word, in order, from the voice's word callbacks";
    // Two sentences of two words each, "Rain falls." and "Then snow.", give two reports of
    // "sentence 2".
    EXPECT_EQ(std::count(m_recorder->events.begin(), m_recorder->events.end(), "sentence 2"), 2);
    EXPECT_EQ(m_recorder->events.back(), "done 12");
    EXPECT_EQ(m_recorder->ends, 1);

    // A word tap speaks again from that word.
    m_recorder->words.clear();
    sync->start();
    mediatest::settle();
    // The tap is on the third word, "Then", by its frame and text.
    sync->playAudioFromWordRect(sync->words()[2].frame, "Then");
    mediatest::settle();
    base::RunLoop::main().advanceBy(10);
    ASSERT_FALSE(m_recorder->words.empty());
    EXPECT_EQ(m_recorder->words.back(), expected.back());
    // At most three marks: perhaps "Rain" from the restart before the tap, then "Then" and
    // "snow.".
    EXPECT_LE(m_recorder->words.size(), 3u) << "the first word, perhaps, then only from \"Then\" on";
}

TEST_F(ReadAloudSync, AFileThatIsNoSoundIsSpokenInstead)
{
    // A real image, so the file exists and has content, but that content is not sound.
    std::filesystem::copy_file(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook/assets/pages/page-101.png",
        m_folder.path() + "/picture.png");
    m_folder.write("notes.mp3", "not a sound at all");
    // An image, a text file with an .mp3 name, and a folder path: each is expected to fall back to
    // speech.
    for (const char* url : { "picture.png", "notes.mp3", "media/" }) {
        auto sync = AudioSyncController::create({ link(url, { readAloudEntry("Rain", 0, 0.3) }) }, m_recorder, m_book, false);
        sync->start();
        EXPECT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Speech) << url;
        sync->stop();
    }
}

TEST_F(ReadAloudSync, WordIdsWithoutTextFollowTheirTimingsAndStopCancels)
{
    // Entries carry a wordId and timings but no text or audio, so the mode is Timings, and reports
    // go by id with the chapter's href as the page.
    base::Value::List chapter;
    chapter.push_back(base::Value::Dictionary { { "wordId", "w1" }, { "start", 0.0 }, { "end", 1.0 } });
    chapter.push_back(base::Value::Dictionary { { "wordId", "w2" }, { "start", 5.0 }, { "end", 6.0 } });
    auto sync = AudioSyncController::create(base::Value(chapter), m_recorder, nullptr, "ch.xhtml", false);
    sync->start();
    EXPECT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Timings);
    base::RunLoop::main().runUntilIdle();
    // "w2" is reported at once rather than at its 5 s start, and "missing" adds no report.
    sync->playAudioFromWordId("w2");
    sync->playAudioFromWordId("missing");
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(m_recorder->events, (std::vector<std::string> { "id w1 ch.xhtml", "id w2 ch.xhtml" }));
    sync->stop();
    // After stop, ten more seconds of clock bring no report.
    base::RunLoop::main().advanceBy(10);
    EXPECT_EQ(m_recorder->events.size(), 2u);
    // A speed of zero is refused, and the rate stays 1.
    sync->changeAudioPlayingSpeed(0.0f);
    EXPECT_FLOAT_EQ(sync->rate(), 1.0f) << "a rate of zero keeps the rate";
}

// A chapter is heard from its first clip's start to its last clip's end, and nothing else
// of its recording: seen at the media player, as the positions play went through.
TEST_F(ReadAloudSync, AChapterIsHeardFromItsFirstClipsStartToItsLastClipsEndAndNoFurther)
{
    using Span = media::PlaybackTimeline::Span;
    // One 40 s silent recording serves every case below.
    audio("book.wav", 40.0);
    struct Clip {
        const char* wordId;
        double begin;
        std::optional<double> end;
    };
    // A chapter's entries as its media overlay gives them: a clip without clipBegin starts at
    // 0, one without clipEnd has no "end".
    auto narrate = [&](const std::vector<Clip>& clips, const std::string& href) {
        base::Value::List chapter;
        for (const auto& clip : clips) {
            base::Value::Dictionary entry { { "wordId", clip.wordId }, { "start", clip.begin }, { "audio", "book.wav" } };
            if (clip.end)
                entry.set("end", *clip.end);
            chapter.push_back(std::move(entry));
        }
        // The fixture's recorder is shared by every run, so it is cleared before each one.
        m_recorder->events.clear();
        m_recorder->ends = 0;
        auto sync = AudioSyncController::create(base::Value(chapter), m_recorder, m_book, href, false);
        sync->start();
        auto player = sync->audioPlayer();
        EXPECT_TRUE(player) << "heard from the recording";
        const double started = base::RunLoop::main().now();
        // The 60 s cap is longer than the 40 s recording.
        while (m_recorder->ends == 0 && base::RunLoop::main().now() - started < 60)
            base::RunLoop::main().advanceBy(0.05);
        // Nothing more is heard once the chapter is done.
        base::RunLoop::main().advanceBy(5);
        EXPECT_EQ(m_recorder->ends, 1);
        std::vector<std::string> expected;
        for (const auto& clip : clips)
            expected.push_back(std::string("id ") + clip.wordId + " " + href);
        expected.push_back("done " + href);
        EXPECT_EQ(m_recorder->events, expected) << "each clip marked in turn, then the end";
        // With no player the spans are empty, so the size check in expectHeard fails instead of
        // the test crashing.
        return player ? player->playedSpans() : std::vector<Span> {};
    };
    // Spans are compared to 1e-6 s, each end separately.
    auto expectHeard = [](const std::vector<Span>& heard, const std::vector<Span>& expected) {
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_NEAR(heard[i].from, expected[i].from, 1e-6) << "span " << i;
            EXPECT_NEAR(heard[i].to, expected[i].to, 1e-6) << "span " << i;
        }
    };

    // Clips whose end equals the next one's start play as one span: in the second case, w1 0–1.0
    // and w2 1.0–1.4 join into 0–1.4, while the 0.1 s gap before w3 splits the span.
    const struct {
        const char* name;
        std::vector<Clip> clips;
        std::vector<Span> heard;
    } cases[] = {
        { "the first clip 29 s into the recording", { { "w1", 29.268, 29.8 }, { "w2", 29.9, 30.5 } },
            { { 29.268, 29.8 }, { 29.9, 30.5 } } },
        { "no clipBegin: from the recording's start", { { "w1", 0, 1.0 }, { "w2", 1.0, 1.4 }, { "w3", 1.5, 3.15 } },
            { { 0, 1.4 }, { 1.5, 3.15 } } },
        { "no clipEnd: to the recording's end", { { "w1", 37.5, 38.0 }, { "w2", 38.5, std::nullopt } },
            { { 37.5, 38.0 }, { 38.5, 40.0 } } },
        { "a clipEnd past the recording: to its end", { { "w1", 39.0, 45.0 } }, { { 39.0, 40.0 } } },
        { "a clip wholly past the recording: marked, not heard", { { "w1", 39.5, 39.8 }, { "w2", 41.0, 42.0 } },
            { { 39.5, 39.8 } } },
    };
    // In the last case, w2 starts at 41 s, past the 40 s recording, so it is still marked but adds
    // no span.
    for (const auto& chapter : cases) {
        SCOPED_TRACE(chapter.name);
        expectHeard(narrate(chapter.clips, "ch.xhtml"), chapter.heard);
    }

    // Two chapters on one recording: each hears its own clips and none of the other's.
    SCOPED_TRACE("two chapters on one recording");
    // The second chapter starts exactly where the first ended, at 3.15, and neither plays into the
    // other.
    expectHeard(narrate({ { "a1", 0, 1.5 }, { "a2", 1.6, 3.15 } }, "one.xhtml"), { { 0, 1.5 }, { 1.6, 3.15 } });
    expectHeard(narrate({ { "b1", 3.15, 5.0 }, { "b2", 5.1, 6.0 } }, "two.xhtml"), { { 3.15, 5.0 }, { 5.1, 6.0 } });
}

TEST_F(ReadAloudSync, AChaptersClipsPlayFromTheFilesTheyNameInTurn)
{
    // As a media overlay gives them: clip times are positions in the clip's file, the file a
    // percent-encoded book-relative address.
    audio("a.wav", 1.0);
    // The space in this name is written %20 in the clip below.
    audio("b part.wav", 1.0);
    base::Value::List chapter;
    chapter.push_back(base::Value::Dictionary { { "wordId", "w1" }, { "start", 0.0 }, { "end", 0.3 }, { "audio", "a.wav" } });
    chapter.push_back(base::Value::Dictionary { { "wordId", "w2" }, { "start", 0.5 }, { "end", 0.8 }, { "audio", "a.wav" } });
    chapter.push_back(
        base::Value::Dictionary { { "wordId", "w3" }, { "start", 0.2 }, { "end", 0.6 }, { "audio", "b%20part.wav" } });
    auto sync = AudioSyncController::create(base::Value(chapter), m_recorder, m_book, "ch.xhtml", false);
    sync->start();
    EXPECT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Audio);
    std::vector<std::pair<std::string, double>> marks;
    // Worked: w1 plays at clock 0–0.3; the gap 0.3–0.5 is skipped, so w2 starts at clock 0.3 and
    // ends at 0.6; b.wav then plays from 0.2 to 0.6, so the end comes at 1.0.
    while (m_recorder->ends == 0 && elapsed() < 5) {
        const size_t before = m_recorder->events.size();
        base::RunLoop::main().advanceBy(0.05);
        for (size_t i = before; i < m_recorder->events.size(); ++i)
            marks.emplace_back(m_recorder->events[i], std::round(elapsed() * 20) / 20);
    }
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].first, "id w1 ch.xhtml");
    EXPECT_EQ(marks[1].first, "id w2 ch.xhtml");
    EXPECT_NEAR(marks[1].second, 0.3, 0.051) << "the gap between two clips is not heard";
    EXPECT_EQ(marks[2].first, "id w3 ch.xhtml");
    EXPECT_NEAR(marks[2].second, 0.6, 0.051) << "the second file starts when the first's last clip has played";
    EXPECT_EQ(marks[3].first, "done ch.xhtml");
    EXPECT_NEAR(marks[3].second, 1.0, 0.051);

    // A clip naming a file outside the book is not played from it.
    chapter[0] = base::Value::Dictionary { { "wordId", "w1" }, { "start", 0.0 }, { "end", 0.3 }, { "audio", "../a.wav" } };
    auto outside = AudioSyncController::create(base::Value(chapter), m_recorder, m_book, "ch.xhtml", false);
    outside->start();
    // Only the Audio mode is ruled out; whether speech or timings takes over is not checked.
    EXPECT_NE(outside->narrationKind(), NarrationPlayback::Kind::Audio);
    outside->stop();
}

TEST_F(ReadAloudSync, AStartBeginsAtTheWordChosenBeforeIt)
{
    // The reader picks the first word on screen, then starts: narration must begin there.
    base::Value::List chapter;
    // Word i is w<i>, with its start at i - 1 s and its end at i s.
    for (int i = 1; i <= 5; ++i)
        chapter.push_back(base::Value::Dictionary {
            { "wordId", "w" + std::to_string(i) }, { "start", double(i - 1) }, { "end", double(i) } });
    struct Case {
        const char* name;
        std::function<void(AudioSyncController&)> before;
        const char* firstWord;
    };
    const Case cases[] = {
        { "a known word", [](AudioSyncController& sync) { sync.playAudioFromWordId("w3"); }, "id w3 ch" },
        { "an unknown word", [](AudioSyncController& sync) { sync.playAudioFromWordId("w9"); }, "id w1 ch" },
        { "a word chosen, then a stop",
            [](AudioSyncController& sync) {
                sync.playAudioFromWordId("w4");
                sync.stop();
            },
            "id w1 ch" },
        { "nothing chosen", [](AudioSyncController&) {}, "id w1 ch" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder->events.clear();
        // No book and no audio, so these run on timings alone, and the first report is the word
        // narration begins from.
        auto sync = AudioSyncController::create(base::Value(chapter), m_recorder, nullptr, "ch", false);
        // The choice is made before start; a stop clears it, and an unknown id leaves the start at
        // w1.
        c.before(*sync);
        sync->start();
        base::RunLoop::main().runUntilIdle();
        ASSERT_FALSE(m_recorder->events.empty());
        EXPECT_EQ(m_recorder->events.front(), c.firstWord);
        sync->stop();
    }

    // On a page whose links have their own files, the chosen word's file is the one played.
    auto sync = AudioSyncController::create(
        { link(audio("a.wav", 1.0), { readAloudEntry("one", 0, 0.3) }, 100),
            link(audio("b.wav", 1.0), { readAloudEntry("two", 0, 0.3), readAloudEntry("three", 0.5, 0.8) },
                300) },
        m_recorder, m_book, false);
    m_recorder->words.clear();
    // Across both links the words are one, two, three, so words()[2] is "three", in b.wav at 0.5
    // s.
    sync->playAudioFromWordRect(sync->words()[2].frame, "three");
    sync->start();
    base::RunLoop::main().advanceBy(0.3);
    ASSERT_FALSE(m_recorder->words.empty());
    EXPECT_EQ(m_recorder->words.front(), int(sync->words()[2].frame.origin.x));
    // b.wav from 0.5 plus 0.3 s of clock gives 0.8.
    EXPECT_NEAR(sync->position(), 0.8, 1e-9) << "b.wav from the chosen word's start";
}

TEST_F(ReadAloudSync, ReleasingTheControllerFromItsEndReportIsSafe)
{
    // Drops the only reference to the controller from inside its own end report.
    class Releaser : public AudioSyncControllerDelegate {
    public:
        std::shared_ptr<AudioSyncController> held;
        int ends = 0;
        void audioSyncdidCompleteForPageIdentifier(const std::string&) override
        {
            ++ends;
            held.reset();
        }
    };
    // One real 0.2 s file and an empty url; the test expects exactly one end report and the
    // controller released in both cases.
    for (const std::string& url : { audio("short.wav", 0.2), std::string() }) {
        auto releaser = std::make_shared<Releaser>();
        releaser->held = AudioSyncController::create({ link(url, { readAloudEntry("", 0, 0.1) }) }, releaser, m_book, false);
        releaser->held->start();
        base::RunLoop::main().advanceBy(1);
        EXPECT_EQ(releaser->ends, 1) << url;
        EXPECT_FALSE(releaser->held) << url;
    }
}

// audioPathForLink gives an absolute path under the book folder, or an empty string when the url
// may not be used.
TEST(ReadAloudAudioPath, OnlyFilesInsideTheBookFolderOnceLinksAreFollowed)
{
    namespace fs = std::filesystem;
    // mkdtemp fills in the X's to make a new, unique directory.
    std::string pattern = (fs::temp_directory_path() / "lectoro-narration-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // canonical resolves any links in the temp directory's own path, so the book folder's path
    // already has none.
    const fs::path scratch = fs::canonical(pattern);
    fs::create_directories(scratch / "b1/assets/media");
    fs::create_directories(scratch / "elsewhere");
    std::ofstream(scratch / "elsewhere/secret.mp3") << "secret";
    // A link inside the book that leads out of it.
    fs::create_symlink(scratch / "elsewhere/secret.mp3", scratch / "b1/assets/media/linked.mp3");
    PXBookVO book;
    book.absolutePath = (scratch / "b1").string();
    const std::string folder = book.absolutePath;
    struct Case {
        const char* url;
        std::string path;
    };
    // Surrounding spaces are trimmed and %20 is decoded; absolute paths, "..", encoded dots,
    // backslashes, URL schemes and a link that leads outside all give an empty string.
    const Case cases[] = {
        { "assets/media/rain.mp3", folder + "/assets/media/rain.mp3" },
        { " audio/a%20b.mp3 ", folder + "/audio/a b.mp3" },
        { "", "" },
        { "/etc/passwd", "" },
        { "../other/rain.mp3", "" },
        { "media/%2E%2E/%2E%2E/x.mp3", "" },
        { "media\\rain.mp3", "" },
        { "https://example.org/rain.mp3", "" },
        { "file:///etc/passwd", "" },
        { "assets/media/linked.mp3", "" },
    };
    for (const auto& c : cases) {
        PXLinkVO link;
        link.url = c.url;
        EXPECT_EQ(AudioSyncController::audioPathForLink(link, &book), c.path) << c.url;
    }
    PXLinkVO link;
    link.url = "rain.mp3";
    EXPECT_EQ(AudioSyncController::audioPathForLink(link, nullptr), "") << "no book, no folder";
    fs::remove_all(scratch);
}

TEST(ReadAloudSpeechRate, TheSpeedScalesTheVoicesNaturalPace)
{
    // Speed s maps to s / 4, capped at 1, so 4 gives 1; a speed of 0 gets the rate for speed 1,
    // 0.5.
    const std::pair<float, float> rates[] = { { 0.5f, 0.25f }, { 1.0f, 0.5f }, { 1.5f, 0.75f }, { 2.0f, 1.0f },
        { 4.0f, 1.0f }, { 0.0f, 0.5f } };
    for (const auto& [speed, rate] : rates)
        EXPECT_FLOAT_EQ(narrationSpeechRate(speed), rate) << speed;
}

} // namespace
} // namespace lectoro
