// Bytes a chapter's markup does not show as written: NULs read as U+FFFD (a long run as one),
// and binary bytes after readable markup, which end the chapter's text there. The chapter's
// first part shows what is readable, and the host hears of each such chapter once, whichever
// reading meets it first; a file that is binary from its first bytes is still left out.

#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/CapturedLog.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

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

} // namespace chapterbytes
} // namespace
