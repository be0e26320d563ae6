// Bytes a chapter's markup does not show as written: NULs read as U+FFFD (a long run as one),
// and binary bytes among readable markup, which are left out, the markup going on after them
// where it does and the chapter's text ending there where it does not. The chapter's first part
// shows what is readable, and the host hears of each such chapter once, whichever reading meets
// it first, told as it is noted when that is after the book's look; a file that is binary from
// its first bytes is still left out.

#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/CapturedLog.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"

#include <gtest/gtest.h>

#include <thread>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace chapterbytes {

using companion::testing::TemporaryFolder;
using lectoro::EPUBChapterProblem;

const std::string nul(1, '\0');

// Bytes of a picture's kind: control bytes throughout, a '<' and '>' among them.
std::string binaryBytes()
{
    std::string bytes;
    for (unsigned at = 0; at < 512; ++at)
        bytes += static_cast<char>((at * 37 + 11) & 0xFF);
    return bytes;
}

// Past the 4 KB a book's opening looks at.
std::string filler()
{
    std::string text;
    while (text.size() < 6000)
        text += "<p>The tide came in over the stones.</p>\n";
    return text;
}

size_t firstControlByte(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return at;
    }
    return std::string::npos;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Chapters {
    std::string sparse = companiontest::xhtmlChapter("<p>Gu" + nul + "lls over the wall.</p>" + filler()
        + "<p>Late" + nul + "r and later" + nul + ".</p>");
    std::string run = companiontest::xhtmlChapter(
        filler() + "<p>Before the gap" + std::string(64, '\0') + "after the gap.</p>");
    std::string binaryLate = companiontest::xhtmlChapter("<h1>Before the picture</h1>" + filler()
        + "<div><p>Cut <b>he" + binaryBytes() + "re</b></p><p>Never shown.</p></div>");
    std::string binaryFromStart = binaryBytes() + companiontest::xhtmlChapter("<p>Never shown.</p>");
};

TEST(ChapterBytes, ReadableMarkupIsShownAndTheHostToldOnceAChapter)
{
    const Chapters chapters;
    TemporaryFolder folder;
    companiontest::MiniEpub mini;
    mini.items = {
        { "c0", "c0.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Opening</p>") },
        { "c1", "c1.xhtml", "application/xhtml+xml", chapters.sparse },
        { "c2", "c2.xhtml", "application/xhtml+xml", chapters.run },
        { "c3", "c3.xhtml", "application/xhtml+xml", chapters.binaryLate },
        { "c4", "c4.xhtml", "application/xhtml+xml", chapters.binaryFromStart },
    };
    mini.spine = { "c0", "c1", "c2", "c3", "c4" };
    companiontest::writeMiniEpub(folder.path(), mini);
    companiontest::CapturedLog log;
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto& book = *loaded.value();
    ASSERT_EQ(book.chapters.size(), 4u) << "a file binary from its first bytes is left out";

    // As the first page of each is read: its first part.
    const auto firstPart = [&](size_t index) {
        auto part = book.chapters[index]->contentAsFarAs(1024);
        EXPECT_FALSE(book.chapters[index]->contentError()) << index;
        return part ? part->text : std::string();
    };
    EXPECT_EQ(firstPart(1).substr(0, 24), "Gu\uFFFDlls over the wall.\n");
    EXPECT_EQ(firstPart(2).substr(0, 35), "The tide came in over the stones.\nT");
    EXPECT_EQ(firstPart(3).substr(0, 19), "Before the picture\n");

    // Read whole, and measured: what is readable, a long run of NULs one U+FFFD, nothing after
    // the binary bytes.
    ASSERT_TRUE(book.measure().ok());
    const std::string sparseText = book.chapters[1]->content()->text;
    EXPECT_EQ(occurrences(sparseText, "\uFFFD"), 3u);
    EXPECT_NE(sparseText.find("Late\uFFFDr and later\uFFFD."), std::string::npos)
        << sparseText.substr(sparseText.size() - 40);
    const std::string runText = book.chapters[2]->content()->text;
    EXPECT_NE(runText.find("Before the gap\uFFFDafter the gap."), std::string::npos);
    EXPECT_EQ(occurrences(runText, "\uFFFD"), 1u);
    const auto cut = book.chapters[3]->content();
    EXPECT_TRUE(cut->notWellFormed.empty())
        << "the elements open where the binary begins are closed: " << cut->notWellFormed;
    EXPECT_EQ(cut->text.substr(cut->text.size() - 6), "Cut he");
    EXPECT_EQ(cut->text.find("Never shown"), std::string::npos);

    const size_t binaryAt = firstControlByte(chapters.binaryLate);
    const std::vector<EPUBChapterProblem> expected = {
        { "c4.xhtml",
            "its bytes are no markup (another kind of file, or control bytes such as NUL throughout); left "
            "out of the "
            "reading order" },
        { "c1.xhtml", "holds 3 NUL bytes; shown as U+FFFD" },
        { "c2.xhtml", "holds 64 NUL bytes; shown as U+FFFD, a long run as one" },
        { "c3.xhtml",
            "binary bytes from byte " + std::to_string(binaryAt)
                + " (control bytes together, as a picture's); shown as far as there, its last "
                + std::to_string(chapters.binaryLate.size() - binaryAt) + " bytes left out" },
    };
    EXPECT_EQ(book.chapterProblems(), expected);
    std::string logged;
    for (const auto& line : log.lines)
        logged += line + "\n";
    for (const char* told : { "c1.xhtml: holds", "c2.xhtml: holds", "c3.xhtml: binary bytes" })
        EXPECT_EQ(occurrences(logged, told), 1u) << told << "\n" << logged;
}

// What of a chapter's bytes is read: where binary bytes begin inside a tag the tag goes too and
// the elements open are closed; a long run of NULs is one U+FFFD, a pair two as ever; a file
// binary from its start is no markup.
TEST(ChapterBytes, TheReadableMarkupEndsBeforeTheBinaryBytes)
{
    const std::string head = "<html><body>" + std::string(300, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        std::string document;
        bool opensAsMarkup;
        std::optional<size_t> textEnds;
        size_t nuls;
    };
    const Case cases[] = {
        { "binary inside a tag", head + "<p>Cut</p><img src=\"a" + binaryBytes() + "\"/>",
            head + "<p>Cut</p></body></html>", true, head.size() + 10, 0 },
        { "binary inside text", head + "<p>Cut <b>he" + binaryBytes(),
            head + "<p>Cut <b>he</b></p></body></html>", true, head.size() + 12, 0 },
        { "a run of NULs", head + "<p>A" + std::string(500, '\0') + "B" + nul + "C</p></body></html>",
            head + "<p>A\uFFFDB\uFFFDC</p></body></html>", true, std::nullopt, 501 },
        { "a pair of NULs", head + "<p>A" + std::string(2, '\0') + "B</p></body></html>",
            head + "<p>A\uFFFD\uFFFDB</p></body></html>", true, std::nullopt, 2 },
        { "binary from the start", binaryBytes() + head, "", false, std::size_t { 0 }, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::optional<std::string> decoded;
        const auto readable = companion::readableChapterText(testCase.bytes, decoded);
        EXPECT_EQ(readable.opensAsMarkup, testCase.opensAsMarkup);
        EXPECT_EQ(readable.textEnds, testCase.textEnds);
        EXPECT_EQ(readable.nuls, testCase.nuls);
        if (testCase.opensAsMarkup)
            EXPECT_EQ(std::string(readable.document), testCase.document);
    }
}

// A picture's bytes of the shape pasted into a chapter: control bytes every few, a "<a" among
// them that is no tag.
std::string pictureBytes()
{
    return binaryBytes().substr(0, 64);
}

std::string paragraphs(const std::string& word)
{
    std::string text;
    for (int line = 0; line < 12; ++line)
        text += "<p>" + word + " the tide, line " + std::to_string(line) + ".</p>\n";
    return text;
}

// Binary bytes in the middle of a chapter: left out, and the markup after them read on from the
// first tag of a run free of control bytes (with the words before that tag no picture holds),
// its elements balanced with those before; where no
// such run follows, the chapter ends at them as it always did.
TEST(ChapterBytes, TheMarkupGoesOnAfterBinaryBytesInItsMiddle)
{
    using LeftOut = companion::ReadableChapter::LeftOut;
    const std::string head = "<html><body>" + std::string(300, ' ');
    const std::string tail = "</body></html>";
    const std::string before = paragraphs("Before");
    const std::string after = paragraphs("After");
    std::string controls;
    for (char byte = 1; byte <= 16; ++byte)
        controls += byte;
    // Text with a control byte every 200 bytes, never the run that says markup goes on.
    std::string sprinkled;
    for (int line = 0; line < 6; ++line)
        sprinkled += "<p>Sprinkled line " + std::to_string(line) + std::string(170, '.') + "\x01</p>";
    const size_t at = head.size() + before.size();
    struct Case {
        const char* name;
        std::string bytes;
        std::string document;
        std::vector<LeftOut> leftOut;
        std::optional<size_t> textEnds;
    };
    const Case cases[] = {
        { "16 control bytes between paragraphs", head + before + controls + after + tail, head + before + after + tail,
            { { at, at + 16 } }, std::nullopt },
        { "a picture's bytes between paragraphs", head + before + pictureBytes() + after + tail,
            head + before + after + tail, { { at, at + 64 } }, std::nullopt },
        { "control bytes inside a paragraph: its words after them are kept",
            head + before + "<p>Kept words" + controls + " kept too</p>" + after + tail,
            head + before + "<p>Kept words kept too</p>" + after + tail, { { at + 13, at + 13 + 16 } }, std::nullopt },
        { "a picture's bytes inside a paragraph: its last bytes go, the words either side stay apart",
            head + before + "<p>Kept" + pictureBytes() + "\xFF\xD9quokka swims</p>" + after + tail,
            head + before + "<p>Kept quokka swims</p>" + after + tail, { { at + 7, at + 7 + 64 + 2 } }, std::nullopt },
        { "a picture's bytes inside a tag: the tag goes with them",
            head + before + "<img src=\"a" + pictureBytes() + "\"/>" + after + tail, head + before + after + tail,
            { { at, at + 11 + 64 + 3 } }, std::nullopt },
        { "an element cut short that the markup after closes no more is closed",
            head + "<div><p>Cut" + controls + "</div>" + after + tail, head + "<div><p>Cut</p></div>" + after + tail,
            { { head.size() + 11, head.size() + 11 + 16 } }, std::nullopt },
        { "tags read as the XML reader reads them: a '>' in a quoted value, a blank before an end tag's '>'",
            head + "<div><p>Cut" + controls + "<a title=\"x>y\">link</a ></div>" + after + tail,
            head + "<div><p>Cut</p><a title=\"x>y\">link</a ></div>" + after + tail,
            { { head.size() + 11, head.size() + 11 + 16 } }, std::nullopt },
        { "a tag the XML reader refuses (a value without quotes) leaves the balance to it",
            head + "<div><p>Cut" + controls + "<a href=x>link</a></div>" + after + tail,
            head + "<div><p>Cut<a href=x>link</a></div>" + after + tail,
            { { head.size() + 11, head.size() + 11 + 16 } }, std::nullopt },
        { "an element the markup after closes, never opened, is opened bare",
            head + "<p>Cut</p>" + controls + after + "</div>" + tail,
            head + "<p>Cut</p><div>" + after + "</div>" + tail, { { head.size() + 10, head.size() + 26 } },
            std::nullopt },
        { "two stretches", head + before + controls + after + pictureBytes() + before + tail,
            head + before + after + before + tail,
            { { at, at + 16 }, { at + 16 + after.size(), at + 16 + after.size() + 64 } }, std::nullopt },
        { "a stretch, then binary for good", head + before + controls + after + "<p>Cut" + pictureBytes() + "</p>" + tail,
            head + before + after + "<p>Cut</p>" + tail, { { at, at + 16 } }, at + 16 + after.size() + 6 },
        { "too little text after the binary to go on", head + before + pictureBytes() + "<p>Short.</p>" + tail,
            head + before + tail, {}, at },
        { "text whose runs free of control bytes are all short", head + before + controls + sprinkled + tail,
            head + before + tail, {}, at },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::optional<std::string> decoded;
        const auto readable = companion::readableChapterText(testCase.bytes, decoded);
        EXPECT_TRUE(readable.opensAsMarkup);
        EXPECT_EQ(std::string(readable.document), testCase.document);
        EXPECT_EQ(readable.binaryLeftOut, testCase.leftOut);
        EXPECT_EQ(readable.textEnds, testCase.textEnds);
    }
}

// The heads and tails of pictures as books hold them, with control bytes between: a PNG's,
// whose first control byte comes after 0x89 "PNG"; a JPEG's after FF D8 FF E0; a GIF's after its
// signature of letters alone and, where its width is 32, a blank.
const std::string pngHead = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string pngEnd = std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
const std::string jpegHead = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
const std::string jpegEnd = "\xFF\xD9";
const std::string gifHead = std::string("GIF89a \0\x10\0", 10);
const std::string gifEnd = std::string("\0;", 2);

// A picture's bytes in a chapter's middle are left out from its first byte, not its first
// control byte, and the host told from there; the words after it are kept from a boundary its
// bytes cannot make: where it ends whole (its end marker, a tag's '>'), or else from the next
// blank, its cut-short tail's letters left out. Words either side never join into one.
TEST(ChapterBytes, APicturesBytesAreLeftOutFromItsFirstByteToItsLast)
{
    const std::string head = "<html><body>" + paragraphs("Before");
    const std::string after = paragraphs("After") + "</body></html>";
    const std::string data = pictureBytes();
    struct Case {
        const char* name;
        std::string before;
        std::string picture;
        std::string words;
        std::string shown;
    };
    const Case cases[] = {
        { "a PNG after a blank", "<p>text ", pngHead + data + pngEnd, " quokka after</p>", "<p>text  quokka after</p>" },
        { "a PNG glued to the words either side", "<p>text", pngHead + data + pngEnd, "quokka after</p>",
            "<p>text quokka after</p>" },
        { "a JPEG after a tag", "<p>", jpegHead + data + jpegEnd, "quokka after</p>", "<p>quokka after</p>" },
        { "a GIF whose head holds a blank", "<p>text ", gifHead + data + gifEnd, "quokka after</p>",
            "<p>text quokka after</p>" },
        { "a picture cut short: its last letters are no word", "<p>text ", pngHead + data + "\x90" "Aw",
            "quokka after</p>", "<p>text  after</p>" },
        { "a picture cut short before a blank", "<p>text ", jpegHead + data + "\x90" "Aw", " quokka after</p>",
            "<p>text  quokka after</p>" },
        { "a word glued to a picture's first bytes stays", "<p>caf\xC3\xA9", jpegHead + data + jpegEnd, " after</p>",
            "<p>caf\xC3\xA9 after</p>" },
        { "a picture's bytes inside a tag that ends after them", "<p>text <img src=\"", jpegHead + data + "\"/>",
            "quokka after</p>", "<p>text quokka after</p>" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string bytes = head + testCase.before + testCase.picture + testCase.words + after;
        std::optional<std::string> decoded;
        const auto readable = companion::readableChapterText(bytes, decoded);
        EXPECT_TRUE(readable.opensAsMarkup);
        EXPECT_EQ(std::string(readable.document), head + testCase.shown + after);
        const size_t pictureAt = head.size() + testCase.before.size();
        const size_t from = testCase.before.ends_with("src=\"") ? head.size() + 8 : pictureAt;
        ASSERT_EQ(readable.binaryLeftOut.size(), 1u);
        EXPECT_EQ(readable.binaryLeftOut[0].from, from) << "from the picture's first byte (or its tag's)";
        EXPECT_GE(readable.binaryLeftOut[0].to, pictureAt + testCase.picture.size() - 2);
        EXPECT_FALSE(readable.textEnds);
    }
}

// What the book's opening takes for a chapter from a file's first 4 KB: markup, and markup a
// whole tag opens before a picture's bytes (read with them left out); never a file binary from
// its start, text in two bytes a letter without its byte order mark, or markup whose control
// bytes together are a run of NULs (as ever).
TEST(ChapterBytes, AChapterOpeningWithMarkupBeforeAPictureIsOne)
{
    const std::string opening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><body><p>Before ";
    const std::string data = binaryBytes();
    std::string twoBytesALetter = opening;
    for (char c : std::string("the reader turned a page of long evening light and found rain"))
        twoBytesALetter += std::string { c, '\0' };
    std::string utf16WithoutMark;
    for (char c : companiontest::xhtmlChapter("<p>Words.</p>"))
        utf16WithoutMark += std::string { c, '\0' };
    const std::pair<std::string, bool> cases[] = {
        { opening + pngHead + data + pngEnd + " after</p>" + filler(), true },
        { opening + jpegHead + data + jpegEnd + " after</p>" + filler(), true },
        { opening + gifHead + data + gifEnd + " after</p>" + filler(), true },
        { "\xEF\xBB\xBF\n<!DOCTYPE html>" + jpegHead + data, true },
        { "<p>" + pngHead + data, true },
        // A run of NULs the look counts byte by byte, which the reading shows as one U+FFFD,
        // before the picture's bytes: those are where the reading's binary bytes begin.
        { opening + std::string(8, '\0') + "</p><p>" + jpegHead + data, true },
        { opening + std::string(8, '\0') + "</p>" + std::string(300, ' ') + "<p>" + pngHead + data, true },
        { opening + std::string(8, '\0') + "</p>" + filler(), false },
        { pngHead + data + "<p>Words.</p>", false },
        { jpegHead + data + "<p>Words.</p>", false },
        { "   " + gifHead + data, false },
        { "<" + pngHead + data, false },
        { utf16WithoutMark, false },
        { std::string("\0", 1) + utf16WithoutMark, false },
        { twoBytesALetter + filler(), false },
        { companiontest::xhtmlChapter(std::string("<p>PNG\0\0\0</p>", 13)), false },
        { "{\"PNG\": \"" + data + "\"}", false },
    };
    for (const auto& [bytes, chapter] : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
        const std::string head = bytes.substr(0, 4096);
        EXPECT_EQ(companion::isChapterMarkup(head), chapter);
        EXPECT_FALSE(companion::isMarkupText(head)) << "the strict look still sees binary bytes";
    }
}

// A chapter with a picture's bytes within its first 4 KB keeps its place in the reading order,
// its words after the picture on its first page, and the host is told where the picture lay.
TEST(ChapterBytes, AChapterWithAPictureInItsFirstBytesIsRead)
{
    TemporaryFolder folder;
    const std::string before = "<p>Before the picture.</p>";
    const std::string chapter = companiontest::xhtmlChapter(
        before + "<p>" + jpegHead + binaryBytes() + jpegEnd + "</p><p>After the picture, the tide.</p>" + filler());
    companiontest::MiniEpub mini;
    mini.items = {
        { "c0", "c0.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Opening</p>") },
        { "c1", "c1.xhtml", "application/xhtml+xml", chapter },
        { "c2", "c2.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Closing</p>") },
    };
    mini.spine = { "c0", "c1", "c2" };
    companiontest::writeMiniEpub(folder.path(), mini);
    companiontest::CapturedLog log;
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto& book = *loaded.value();
    ASSERT_EQ(book.chapters.size(), 3u);
    EXPECT_EQ(book.chapters[1]->href, "c1.xhtml");
    EXPECT_TRUE(book.skippedSpineItems().empty());

    const auto part = book.chapters[1]->contentAsFarAs(1024);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->text.substr(0, 50), "Before the picture.\nAfter the picture, the tide.\nT");
    const size_t pictureAt = chapter.find(jpegHead);
    const size_t goesOnAt = chapter.find("</p><p>After the picture");
    const std::vector<EPUBChapterProblem> expected = {
        { "c1.xhtml",
            "binary bytes from byte " + std::to_string(pictureAt) + " to " + std::to_string(goesOnAt)
                + " (control bytes together, as a picture's) left out; the markup after them shown" },
    };
    EXPECT_EQ(book.chapterProblems(), expected);
}

// A chapter whose bytes turn binary in its middle, past what the book's opening looks at: its
// words after the binary stretch are shown, it stays XML, and a host listening hears of it once,
// on the main run loop, when it is first read, after the look through the book said it was
// complete.
TEST(ChapterBytes, AHostListeningHearsOfBinaryBytesWhenTheChapterIsFirstRead)
{
    TemporaryFolder folder;
    const std::string middle = filler() + "<p>Before the picture.</p>";
    const std::string chapter
        = companiontest::xhtmlChapter(middle + pictureBytes() + "<p>After the picture, the tide.</p>" + filler());
    companiontest::MiniEpub mini;
    mini.items = {
        { "c0", "c0.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Opening</p>") },
        { "c1", "c1.xhtml", "application/xhtml+xml", chapter },
    };
    mini.spine = { "c0", "c1" };
    companiontest::writeMiniEpub(folder.path(), mini);
    companiontest::CapturedLog log;
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto book = loaded.value();

    struct Heard {
        EPUBChapterProblem problem;
        bool onMainThread = false;
    };
    std::vector<Heard> heard;
    book->onChapterProblem([&](const EPUBChapterProblem& problem) { heard.push_back({ problem, base::isMainThread() }); });
    bool complete = false;
    book->whenChapterProblemsComplete([&] { complete = true; });
    base::waitForBackgroundWork();
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(complete);
    EXPECT_TRUE(heard.empty()) << heard.front().problem.problem;

    // Read where a page is, off the main thread: heard only once the main run loop turns.
    std::thread reading([&] { (void)book->chapters[1]->content(); });
    reading.join();
    EXPECT_TRUE(heard.empty()) << "not on the reading thread";
    base::RunLoop::main().runUntilIdle();
    const size_t binaryAt = chapter.find(pictureBytes());
    const size_t goesOnAt = chapter.find("<p>After the picture");
    const EPUBChapterProblem expected { "c1.xhtml",
        "binary bytes from byte " + std::to_string(binaryAt) + " to " + std::to_string(goesOnAt)
            + " (control bytes together, as a picture's) left out; the markup after them shown" };
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].problem, expected);
    EXPECT_TRUE(heard[0].onMainThread);
    EXPECT_EQ(book->chapterProblems(), std::vector<EPUBChapterProblem> { expected });

    // Read again, and measured: nothing more to hear.
    ASSERT_TRUE(book->measure().ok());
    base::waitForBackgroundWork();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard.size(), 1u);

    const auto content = book->chapters[1]->content();
    EXPECT_TRUE(content->notWellFormed.empty()) << content->notWellFormed;
    const size_t said = content->text.find("Before the picture.\nAfter the picture, the tide.\n");
    EXPECT_NE(said, std::string::npos);
    EXPECT_EQ(occurrences(content->text, "The tide came in over the stones."), 2 * occurrences(filler(), "<p>"))
        << "the whole chapter's paragraphs, those after the picture too";
}

// What a listener hears as it registers, and as the book changes its mind: what is known already
// at the next turn, a chapter's problem once, again only where a later one outweighs it; none
// once it stops.
TEST(ChapterBytes, AListenerHearsWhatIsKnownThenEachChangeOnce)
{
    lectoro::EPUBBookVO book;
    book.noteChapterProblem({ "a.xhtml", "not well-formed XML (line 1); read as HTML" });
    std::vector<EPUBChapterProblem> first, second;
    const uint64_t listening = book.onChapterProblem([&](const EPUBChapterProblem& problem) { first.push_back(problem); });
    EXPECT_TRUE(first.empty()) << "heard at the next turn, not in the call";
    book.noteChapterProblem({ "b.xhtml", "holds 2 NUL bytes; shown as U+FFFD" });
    book.noteChapterProblem({ "b.xhtml", "styled in part: 3 rules past the most a sheet reads left out" });
    base::RunLoop::main().runUntilIdle();
    const std::vector<EPUBChapterProblem> known = {
        { "a.xhtml", "not well-formed XML (line 1); read as HTML" },
        { "b.xhtml", "holds 2 NUL bytes; shown as U+FFFD" },
    };
    EXPECT_EQ(first, known) << "each once, however many snapshots were posted";

    book.onChapterProblem([&](const EPUBChapterProblem& problem) { second.push_back(problem); });
    book.noteChapterProblem({ "a.xhtml", "The chapter a.xhtml is past its limit" }, true);
    base::RunLoop::main().runUntilIdle();
    const EPUBChapterProblem refused { "a.xhtml", "The chapter a.xhtml is past its limit" };
    EXPECT_EQ(first, (std::vector<EPUBChapterProblem> { known[0], known[1], refused })) << "heard again as it changed";
    EXPECT_EQ(second, first) << "what is known as it registers, then the change";

    book.stopHearingChapterProblems(listening);
    book.noteChapterProblem({ "c.xhtml", "holds 1 NUL byte; shown as U+FFFD" });
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first.size(), 3u) << "nothing after it stopped";
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second.back().href, "c.xhtml");
}

} // namespace chapterbytes
} // namespace
