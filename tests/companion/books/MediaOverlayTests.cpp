// Media overlays: SMIL clock values, and a narrated chapter's overlay read into its
// narration list, or refused as a whole when it cannot be trusted.

#include "companion/books/EpubBookLoader.h"
#include "companion/books/MediaOverlay.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include "companion/CapturedLog.h"
#include "companion/SampleBooks.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using companion::testing::TemporaryFolder;
using companiontest::writeFile;

// Each text is paired with the seconds it must read as, or with nullopt where it must be refused.
// The accepted forms are a full clock (h:mm:ss with an optional fraction), a two-part clock
// (mm:ss), a number with an h, min, s or ms unit, and a bare number taken as seconds. For example,
// "1:02:03" is 3600 + 120 + 3 = 3723 and "0.5h" is 1800. Refused forms include signs, a dot with
// no digit on one side, exponents, hex, a 60 in a minutes or seconds field, single-digit fields,
// four fields, and a blank between number and unit. Blanks around the whole text are accepted.
TEST(MediaOverlayClock, ReadsEverySmilFormAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        { "1.5s", 1.5 },
        { "1.5", 1.5 },
        { "120ms", 0.12 },
        { "2min", 120 },
        { "0.5h", 1800 },
        { "7", 7 },
        { "00:02.5", 2.5 },
        { "01:00", 60 },
        { "0:00:07.334", 7.334 },
        { "1:02:03", 3723 },
        { "124:00:00", 446400 },
        { " 3s ", 3 },
        { "", std::nullopt },
        { "s", std::nullopt },
        { "-1s", std::nullopt },
        { "+1s", std::nullopt },
        { "1.s", std::nullopt },
        { ".5s", std::nullopt },
        { "1e3", std::nullopt },
        { "1.5sec", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "1:2:03", std::nullopt },
        { "00:60", std::nullopt },
        { "00:05:60", std::nullopt },
        { "00:5", std::nullopt },
        { "1:00:00:00", std::nullopt },
        { "00:05.", std::nullopt },
        { "0x10", std::nullopt },
        { "1 s", std::nullopt },
    };
    // The trace names the failing text. The ASSERT ends the test when presence differs, so
    // `*testCase.seconds` is only read when both sides hold a value. DOUBLE_EQ tolerates rounding,
    // as in "120ms" becoming 0.12.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        auto seconds = companion::parseClockValue(testCase.text);
        ASSERT_EQ(seconds.has_value(), testCase.seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *testCase.seconds);
        }
    }
}

// A one-chapter book whose chapter names the overlay "text/one.smil"; the audio file
// "audio/one.m4a" exists. `overlay` is the SMIL document, empty for none at all.
class OverlayBook : public ::testing::Test {
protected:
    // Writes a two-chapter book under root(). The container points to OPS/package.opf, whose first
    // spine chapter names `overlayItem` as its media overlay. one.xhtml holds the ids p1, w1, w2
    // and w3; two.xhtml holds none. Passing an id other than "one-overlay" makes the chapter name
    // an item the manifest lacks.
    void write(const std::string& overlay, const std::string& overlayItem = "one-overlay")
    {
        writeFile(root() / "META-INF/container.xml", R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OPS/package.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>)");
        writeFile(root() / "OPS/package.opf", R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="uid">overlay-book</dc:identifier><dc:title>Overlay</dc:title><dc:language>en</dc:language>
  </metadata>
  <manifest>
    <item id="one" href="text/one.xhtml" media-type="application/xhtml+xml" media-overlay=")"
                + overlayItem + R"("/>
    <item id="two" href="text/two.xhtml" media-type="application/xhtml+xml"/>
    <item id="one-overlay" href="text/one.smil" media-type="application/smil+xml"/>
  </manifest>
  <spine><itemref idref="one"/><itemref idref="two"/></spine>
</package>)");
        writeFile(root() / "OPS/text/one.xhtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>One</title></head>
<body><p id="p1"><span id="w1">Low</span> <span id="w2">tide</span> <span id="w3">now.</span></p></body></html>)");
        writeFile(root() / "OPS/text/two.xhtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Two</title></head><body><p>Unread.</p></body></html>)");
        // A real recording: an overlay's audio must be one.
        fs::create_directories(root() / "OPS/audio");
        // overwrite_existing makes copy_file replace a file already at the target instead of
        // failing.
        fs::copy_file(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-reflowable-epub/OEBPS/audio/night-watch.m4a",
            root() / "OPS/audio/one.m4a", fs::copy_options::overwrite_existing);
        // These are text bytes under an audio name, for the case where an overlay's audio is no
        // recording.
        writeFile(root() / "OPS/audio/words.m4a", "not a recording");
        if (!overlay.empty())
            writeFile(root() / "OPS/text/one.smil", overlay);
    }

    // Wraps the given pars in the SMIL namespace's smil, body and seq. A nested seq may be passed
    // inside `pars`.
    static std::string smil(const std::string& pars)
    {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<smil xmlns="http://www.w3.org/ns/SMIL" version="3.0"><body><seq>)"
            + pars + "</seq></body></smil>";
    }

    // `clip` is pasted in as raw attributes. With none, par("one.xhtml#w1", "a.m4a") gives an
    // audio element with no clipBegin or clipEnd.
    static std::string par(const std::string& text, const std::string& audio, const std::string& clip = "")
    {
        return R"(<par><text src=")" + text + R"("/><audio src=")" + audio + "\" " + clip + "/></par>";
    }

    // An EXPECT is used because an ASSERT cannot return a value. On failure this returns nullptr,
    // so each caller follows with ASSERT_TRUE(book).
    std::shared_ptr<companion::EpubBook> load(const companion::BookBudget& budget = {})
    {
        auto book = companion::loadEpubBook(root().string(), budget);
        EXPECT_TRUE(book.ok()) << (book.ok() ? "" : book.error().localizedDescription());
        return book.ok() ? book.value() : nullptr;
    }

    // The book sits in a "book" subfolder, so a sibling "outside" folder is in the temporary
    // folder but out of the book.
    fs::path root() const { return m_folder.path() / "book"; }

    TemporaryFolder m_folder;
};

// Five pars go in and three come out. The pair for two.xhtml and the pair with no audio are
// dropped, and the nested seq keeps document order: w1, w2, w3.
TEST_F(OverlayBook, ReadsThePairsOfTheChapterInReadingOrder)
{
    // Nested sequences, a pair for another chapter, a pair without audio, every clock form.
    write(smil(par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="0s" clipEnd="0.4s")")
        + "<seq>" + par("one.xhtml#w2", "../audio/one.m4a", R"(clipBegin="00:00.400" clipEnd="0:00:00.9")")
        + par("two.xhtml#x", "../audio/one.m4a", R"(clipBegin="5s" clipEnd="6s")") + "</seq>"
        + R"(<par><text src="one.xhtml#p1"/></par>)"
        + par("one.xhtml#w3", "../audio/one.m4a", R"(clipBegin="900ms")")));
    // Audio src is resolved from the SMIL's folder, text/, so "../audio/one.m4a" becomes
    // OPS/audio/one.m4a relative to the book root.
    auto book = load();
    ASSERT_TRUE(book);
    const auto& chapter = *book->chapters[0];
    ASSERT_TRUE(chapter.isAudioSyncSupported);
    EXPECT_TRUE(book->isAudioSyncSupported);
    EXPECT_TRUE(book->overlayProblems().empty());
    // The second chapter names no overlay, so it stays unnarrated even though a pair names
    // two.xhtml.
    EXPECT_FALSE(book->chapters[1]->isAudioSyncSupported);
    const auto& clips = chapter.audioSyncArray;
    ASSERT_EQ(clips.count(), 3u);
    EXPECT_EQ(clips.at(0)["wordId"].asString(), "w1");
    EXPECT_EQ(clips.at(1)["wordId"].asString(), "w2");
    EXPECT_EQ(clips.at(2)["wordId"].asString(), "w3");
    // "00:00.400" reads as 0.4 and "0:00:00.9" as 0.9. "900ms" gives the third clip's start of
    // 0.9.
    EXPECT_DOUBLE_EQ(clips.at(1)["start"].doubleValue(), 0.4);
    EXPECT_DOUBLE_EQ(clips.at(1)["end"].doubleValue(), 0.9);
    EXPECT_DOUBLE_EQ(clips.at(2)["start"].doubleValue(), 0.9);
    EXPECT_TRUE(clips.at(2)["end"].isNull()) << "a clip without an end plays to the end of its file";
    EXPECT_EQ(clips.at(0)["audio"].asString(), "OPS/audio/one.m4a");
}

// Words the chapter does not hold are on no page: narrating them would mark nothing, so their
// pars are skipped (and told in the log) while the rest of the chapter is narrated.
TEST_F(OverlayBook, ParsNamingFragmentsTheChapterLacksAreSkipped)
{
    // Every par shares one clip, so only the fragments decide which pars are kept. The chapter
    // holds neither #gone nor #w9.
    const std::string clip = R"(clipBegin="0s" clipEnd="0.4s")";
    write(smil(par("one.xhtml#w1", "../audio/one.m4a", clip) + par("one.xhtml#gone", "../audio/one.m4a", clip)
        + par("one.xhtml#w3", "../audio/one.m4a", clip) + par("one.xhtml#w9", "../audio/one.m4a", clip)));
    companiontest::CapturedLog log;
    auto book = load();
    ASSERT_TRUE(book);
    const auto& chapter = *book->chapters[0];
    ASSERT_TRUE(chapter.isAudioSyncSupported);
    const auto& clips = chapter.audioSyncArray;
    ASSERT_EQ(clips.count(), 2u);
    EXPECT_EQ(clips.at(0)["wordId"].asString(), "w1");
    EXPECT_EQ(clips.at(1)["wordId"].asString(), "w3");
    // The log gives the count and the missing fragments joined by ", " in document order.
    EXPECT_TRUE(log.holds("names 2 fragments")) << ::testing::PrintToString(log.lines);
    EXPECT_TRUE(log.holds("#gone, #w9"));

    // Only missing ones: nothing of the chapter is narrated, and the chapter is told so.
    fs::remove_all(root());
    // The book is rewritten from scratch so that no file of the first book remains.
    write(smil(par("one.xhtml#gone", "../audio/one.m4a", clip)));
    book = load();
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->chapters[0]->isAudioSyncSupported);
    ASSERT_EQ(book->overlayProblems().size(), 1u);
    EXPECT_NE(book->overlayProblems()[0].find("narrates nothing"), std::string::npos);
}

// Only id and xml:id count, quoted or not and with blanks around '='. Capital ID, class="id",
// data-id and ids inside a comment are not counted. A quote left open at the end still gives
// "unclosed".
TEST(OverlayDocument, FindsTheIdsOfAnyMarkup)
{
    const auto ids = companion::fragmentIdsOf(R"(<p id="a"><span xml:id='b' class="id">x</span><!-- <i id="c"> -->)"
                                              R"(<b data-id="d" id = e><i ID="f" id=g /><br id="h"/><u id="unclosed)");
    EXPECT_EQ(ids, (std::unordered_set<std::string> { "a", "b", "e", "g", "h", "unclosed" }));
}

// Each case must still open the book but leave the chapter without clips, leave the book without
// read-aloud, and give exactly one problem that starts with the chapter's path.
TEST_F(OverlayBook, AnOverlayThatCannotBeTrustedLeavesTheChapterUnnarrated)
{
    // This file lies beside the book folder and is the target of each case that climbs out.
    fs::create_directories(m_folder.path() / "outside");
    writeFile(m_folder.path() / "outside/secret.m4a", "sound");
    const std::string good = R"(clipBegin="0s" clipEnd="1s")";
    struct Case {
        const char* name;
        std::string overlay;
        std::string overlayItem = "one-overlay";
        // `prepare` runs after write() to add what write() cannot, such as a link.
        std::function<void(const fs::path&)> prepare = {};
    };
    const Case cases[] = {
        { "no overlay document", "" },
        { "an overlay the manifest lacks", smil(par("one.xhtml#w1", "../audio/one.m4a", good)), "nowhere" },
        { "not XML", "<smil><body><par>" },
        { "not SMIL", R"(<?xml version="1.0"?><html><body/></html>)" },
        { "a malformed clip begin", smil(par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="soon" clipEnd="1s")")) },
        { "a malformed clip end", smil(par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="0s" clipEnd="1:2:3")")) },
        { "a clip ending before it begins", smil(par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="2s" clipEnd="1s")")) },
        { "audio climbing out of the book", smil(par("one.xhtml#w1", "../../../outside/secret.m4a", good)) },
        { "audio climbing out, percent-encoded", smil(par("one.xhtml#w1", "%2E%2E/%2E%2E/%2E%2E/outside/secret.m4a", good)) },
        { "audio at an absolute path", smil(par("one.xhtml#w1", (m_folder.path() / "outside/secret.m4a").string(), good)) },
        { "audio at a file address", smil(par("one.xhtml#w1", "file:///etc/passwd", good)) },
        { "audio on the web", smil(par("one.xhtml#w1", "https://example.com/one.m4a", good)) },
        { "missing audio", smil(par("one.xhtml#w1", "../audio/gone.m4a", good)) },
        { "audio through a link leading out", smil(par("one.xhtml#w1", "../audio/linked.m4a", good)),
            "one-overlay",
            [this](const fs::path& root) {
                // The link itself lies inside the book's audio folder, but the file it points to
                // does not.
                fs::create_symlink(m_folder.path() / "outside/secret.m4a", root / "OPS/audio/linked.m4a");
            } },
        { "a good clip, then a bad one",
            smil(par("one.xhtml#w1", "../audio/one.m4a", good) + par("one.xhtml#w2", "../audio/one.m4a", R"(clipBegin="x")")) },
        { "nothing of the chapter narrated", smil(par("two.xhtml#x", "../audio/one.m4a", good)) },
        { "audio that is the chapter's own XHTML", smil(par("one.xhtml#w1", "one.xhtml", good)) },
        { "audio that is no recording", smil(par("one.xhtml#w1", "../audio/words.m4a", good)) },
        { "a clip beginning past the recording's end", smil(par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="360000000000000s")")) },
        { "a clip beginning at 1e300 s",
            smil(par("one.xhtml#w1", "../audio/one.m4a", "clipBegin=\"1" + std::string(300, '0') + "s\"")) },
    };
    // remove_all clears anything an earlier case left, such as one.smil or the link.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(root());
        write(testCase.overlay, testCase.overlayItem);
        if (testCase.prepare)
            testCase.prepare(root());
        auto book = load();
        ASSERT_TRUE(book) << "the book still opens";
        const auto& chapter = *book->chapters[0];
        EXPECT_FALSE(chapter.isAudioSyncSupported);
        EXPECT_EQ(chapter.audioSyncArray.count(), 0u);
        EXPECT_FALSE(book->isAudioSyncSupported) << "no read-aloud for a book with nothing to narrate";
        ASSERT_EQ(book->overlayProblems().size(), 1u);
        // rfind at position 0 returns 0 only when the problem starts with "text/one.xhtml: ".
        EXPECT_EQ(book->overlayProblems()[0].rfind("text/one.xhtml: ", 0), 0u) << book->overlayProblems()[0];
    }
}

// Every par names w1, so each duplicate counts toward the budget. Five clips against a limit of 4
// are refused, and a limit of 5 accepts them, so the limit is inclusive.
TEST_F(OverlayBook, AnOverlayPastTheBudgetIsRefused)
{
    std::string pars;
    for (int index = 0; index < 5; ++index)
        pars += par("one.xhtml#w1", "../audio/one.m4a", R"(clipBegin="0s")");
    write(smil(pars));
    companion::BookBudget budget;
    budget.maxOverlayClips = 4;
    auto book = load(budget);
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->chapters[0]->isAudioSyncSupported);
    ASSERT_EQ(book->overlayProblems().size(), 1u);
    EXPECT_NE(book->overlayProblems()[0].find("maxOverlayClips"), std::string::npos);
    budget.maxOverlayClips = 5;
    book = load(budget);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->chapters[0]->isAudioSyncSupported);
}

// Many chapters naming one overlay: it is read once for the book, and each chapter is narrated
// from its own pars.
TEST(OverlayDocument, IsReadOnceHoweverManyChaptersNameIt)
{
    // The files come from callbacks, with no book on disk. `read` counts its calls, every size is
    // 10 bytes, and every recording lasts 150 seconds.
    int reads = 0;
    companion::MediaOverlayFiles files;
    files.read = [&](const std::string&) -> base::Result<std::string> {
        ++reads;
        std::string pars;
        // Chapter n gets one par with a clip beginning at n seconds, for n from 0 to 199.
        for (int chapter = 0; chapter < 200; ++chapter)
            pars += "<par><text src=\"c" + std::to_string(chapter) + ".xhtml#w\"/><audio src=\"a.m4a\" clipBegin=\""
                + std::to_string(chapter) + "s\"/></par>";
        return std::string("<smil><body><seq>") + pars + "</seq></body></smil>";
    };
    files.size = [](const std::string&) -> base::Result<size_t> { return size_t { 10 }; };
    files.recording = [](const std::string&) -> base::Result<double> { return 150.0; };
    // The document is read once, and narrationFor then picks out each chapter's own pars from it.
    auto overlay = companion::MediaOverlayDocument::read("n.smil", files);
    ASSERT_TRUE(overlay.ok());
    for (int chapter = 0; chapter < 200; ++chapter) {
        auto narration = overlay.value()->narrationFor("c" + std::to_string(chapter) + ".xhtml", files);
        // Chapters 0 to 149 begin within the 150-second recording. From 150 on, a clip beginning
        // at or past the end is refused, so chapter 150 itself fails.
        ASSERT_EQ(narration.ok(), chapter < 150) << chapter;
        if (narration.ok()) {
            EXPECT_EQ(narration.value().asList()->front()["start"].asDouble(), std::optional<double>(chapter));
        } else {
            EXPECT_NE(narration.error().localizedDescription().find("past the end"), std::string::npos);
        }
    }
    // A single read proves narrationFor works from the parsed document and never reads the file
    // again.
    EXPECT_EQ(reads, 1);
}

} // namespace
