// What the look at a book's chapter files found is kept for the next opening, beside the
// reader's store: a later opening reads the same reading order whatever became of the files
// in between (written over in place, replaced, made into a picture), and whatever became of
// the kept file itself.

#include "companion/books/ChapterVerdicts.h"
#include "companion/books/EpubBookLoader.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace chapterverdicts {

namespace fs = std::filesystem;
using companion::ChapterVerdicts;
using companion::FileStamp;
using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

// A picture's bytes, as long as `size`: no markup.
std::string pictureOfSize(size_t size)
{
    std::string bytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    bytes.resize(size, '\x01');
    return bytes;
}

// A chapter of exactly `size` bytes.
std::string chapterOfSize(size_t size, char letter)
{
    std::string chapter = xhtmlChapter("<p>" + std::string(40, letter) + "</p>");
    EXPECT_LE(chapter.size(), size);
    chapter.insert(chapter.size() - std::string("</body></html>").size(), std::string(size - chapter.size(), ' '));
    return chapter;
}

constexpr size_t chapterBytes = 400;

class ChapterVerdictsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companiontest::MiniEpub book;
        for (int index = 1; index <= 4; ++index) {
            const std::string id = "c" + std::to_string(index);
            book.items.push_back({ id, id + ".xhtml", "application/xhtml+xml",
                index == 2 ? pictureOfSize(chapterBytes) : chapterOfSize(chapterBytes, static_cast<char>('a' + index)) });
            book.spine.push_back(id);
        }
        companiontest::writeMiniEpub(bookFolder(), book);
        // A verdict is kept only on a file that has not changed in the file system's last
        // clock steps: the book is let settle as an unpacked book has.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    fs::path bookFolder() const { return m_root.path() / "book"; }
    std::string factsFolder() const { return (m_root.path() / "facts").string(); }
    std::string verdictsFile() const { return ChapterVerdicts::fileFor(factsFolder(), bookFolder().string()); }
    fs::path chapterFile(int index) const { return bookFolder() / "OEBPS" / ("c" + std::to_string(index) + ".xhtml"); }

    std::vector<std::string> readingOrder()
    {
        auto loaded = companion::loadEpubBook(bookFolder().string(), {}, factsFolder());
        EXPECT_TRUE(loaded.ok());
        std::vector<std::string> hrefs;
        if (!loaded.ok())
            return hrefs;
        for (const auto& chapter : loaded.value()->chapters)
            hrefs.push_back(chapter->href);
        return hrefs;
    }

    // The verdicts are written by a worker after the opening; waited for, never given up on
    // before a generous while.
    ChapterVerdicts keptVerdicts(size_t atLeast)
    {
        for (int tries = 0; tries < 500; ++tries) {
            auto kept = ChapterVerdicts::read(verdictsFile(), bookFolder().string());
            if (countOf(kept) >= atLeast)
                return kept;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no verdicts were kept in " << verdictsFile();
        return ChapterVerdicts();
    }

    static size_t countOf(const ChapterVerdicts& verdicts)
    {
        const std::string text = verdicts.serialized();
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 2;
    }

    static FileStamp stampOf(const fs::path& file)
    {
        struct stat status {};
        EXPECT_EQ(::stat(file.c_str(), &status), 0);
        return FileStamp::of(status);
    }

    // A kept line giving the picture the spine names (c2) the verdict `markup`, with the
    // picture's own stamp.
    std::string pictureLine(int markup) const
    {
        const FileStamp picture = stampOf(chapterFile(2));
        char line[160];
        std::snprintf(line, sizeof line, "%llu %llu %llu %lld %lld %d OEBPS/c2.xhtml\n",
            static_cast<unsigned long long>(picture.device), static_cast<unsigned long long>(picture.inode),
            static_cast<unsigned long long>(picture.size), static_cast<long long>(picture.modifiedNs),
            static_cast<long long>(picture.changedNs), markup);
        return line;
    }

    // The kept file once the opening's write has taken `part` out of it, waited for as
    // keptVerdicts() waits; as it is then when it never does.
    std::string keptFileWithout(const std::string& part) const
    {
        std::string text;
        for (int tries = 0; tries < 500; ++tries) {
            std::ifstream in(verdictsFile(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            if (text.find(part) == std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    // Written over where it lies, as an editor that keeps the file does: the same file, the
    // same size, other bytes.
    static void writeInPlace(const fs::path& file, const std::string& bytes)
    {
        int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    TemporaryFolder m_root;
};

const std::vector<std::string> firstOrder = { "c1.xhtml", "c3.xhtml", "c4.xhtml" };

// The picture the spine names is read again at every opening: only chapters are kept.
TEST_F(ChapterVerdictsTest, AnOpeningKeepsEachChaptersVerdictForTheFileAsItWas)
{
    EXPECT_EQ(readingOrder(), firstOrder);
    auto kept = keptVerdicts(3);
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const std::string path = "OEBPS/c" + std::to_string(index) + ".xhtml";
        const auto verdict = kept.verdictOf(path, stampOf(chapterFile(index)));
        if (index == 2)
            EXPECT_FALSE(verdict.has_value());
        else
            EXPECT_EQ(verdict, true);
    }
    // Opened again from the kept verdicts: the same reading order, the same text.
    EXPECT_EQ(readingOrder(), firstOrder);
    auto again = companion::loadEpubBook(bookFolder().string(), {}, factsFolder());
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again.value()->chapters[0]->content());
    EXPECT_NE(again.value()->chapters[0]->content()->text.find(std::string(40, 'b')), std::string::npos);
}

// Every way a file can change between two openings is seen by the next one: written over in
// place with the same size, replaced by another file, grown, a picture put where a chapter was
// and a chapter where a picture was.
TEST_F(ChapterVerdictsTest, AFileChangedSinceItsVerdictIsLookedAtAgain)
{
    EXPECT_EQ(readingOrder(), firstOrder);
    keptVerdicts(3);
    writeInPlace(chapterFile(2), chapterOfSize(chapterBytes, 'x'));
    writeInPlace(chapterFile(3), pictureOfSize(chapterBytes));
    {
        const fs::path replacement = chapterFile(4).string() + ".new";
        std::ofstream(replacement, std::ios::binary) << pictureOfSize(chapterBytes);
        fs::rename(replacement, chapterFile(4));
    }
    EXPECT_EQ(readingOrder(), (std::vector<std::string> { "c1.xhtml", "c2.xhtml" }));
    // And back, each file grown by a byte, after the changed files have settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(readingOrder(), (std::vector<std::string> { "c1.xhtml", "c2.xhtml" }));
    std::ofstream(chapterFile(2), std::ios::binary) << pictureOfSize(chapterBytes + 1);
    std::ofstream(chapterFile(3), std::ios::binary) << chapterOfSize(chapterBytes + 1, 'y');
    EXPECT_EQ(readingOrder(), (std::vector<std::string> { "c1.xhtml", "c3.xhtml" }));
}

// The kept file is read as any file is: one broken, cut short, of another book or of another
// make is taken for none, and the book reads as it does without it.
TEST_F(ChapterVerdictsTest, ABrokenOrForeignVerdictsFileIsTakenForNone)
{
    EXPECT_EQ(readingOrder(), firstOrder);
    const std::string good = keptVerdicts(3).serialized();
    // Each case, were it believed, would say the picture is a chapter: a line with the picture's
    // own stamp among the good ones.
    const std::string swapped = good + pictureLine(1);
    {
        // Believed, as the file's own make and book, it is: the picture is read as a chapter,
        // its binary bytes left out. No kept line can do worse than that.
        std::ofstream(verdictsFile(), std::ios::binary | std::ios::trunc) << swapped;
        EXPECT_EQ(readingOrder(), (std::vector<std::string> { "c1.xhtml", "c2.xhtml", "c3.xhtml", "c4.xhtml" }));
    }
    const auto header = swapped.find('\n', swapped.find('\n') + 1) + 1;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "garbage", "\x89PNG\r\n\x1a\n not ours" },
        { "another make", "lectoro chapter verdicts 9\n" + swapped.substr(swapped.find('\n') + 1) },
        { "another book", "lectoro chapter verdicts 1\n/elsewhere/book\n" + swapped.substr(header) },
        { "a line cut short", swapped.substr(0, swapped.size() - 5) },
        { "a broken line among good ones", swapped + "12 x 3 4 5 1 OEBPS/c9.xhtml\n" },
        { "a verdict neither yes nor no", swapped + "1 2 3 4 5 7 OEBPS/c9.xhtml\n" },
        { "a line with no path", swapped + "1 2 3 4 5 1 \n" },
        { "empty", "" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::ofstream(verdictsFile(), std::ios::binary | std::ios::trunc) << testCase.bytes;
        EXPECT_EQ(readingOrder(), firstOrder);
        // The opening writes the verdicts it found afresh; waited for, so that it does not
        // land over the next case's file.
        keptVerdicts(3);
    }
    // A link to a file of the right make elsewhere: not read through, and written over by the
    // opening's own file (the link replaced, never followed). Waited for as above, so that no
    // opening's write is on its way when the folder takes the file's place.
    fs::remove(verdictsFile());
    const fs::path elsewhere = m_root.path() / "elsewhere";
    std::ofstream(elsewhere, std::ios::binary) << swapped;
    fs::create_symlink(elsewhere, verdictsFile());
    EXPECT_EQ(readingOrder(), firstOrder);
    keptVerdicts(3);
    EXPECT_FALSE(fs::is_symlink(verdictsFile()));
    {
        std::ifstream in(elsewhere, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), swapped);
    }
    // A folder in its place: neither read nor written over.
    fs::remove(verdictsFile());
    fs::create_directory(verdictsFile());
    EXPECT_EQ(readingOrder(), firstOrder);
}

// What is kept, and when: a file changed within the file system's clock's last steps is not
// kept (its stamp could stay as it is through another change), nor a name a line break would cut.
TEST(ChapterVerdicts, OnlyAFileThatHasSettledIsKept)
{
    constexpr int64_t second = 1'000'000'000;
    const FileStamp fine { 1, 2, 300, 40 * second + 5, 50 * second + 7 };
    FileStamp wholeSeconds = fine;
    wholeSeconds.changedNs = 50 * second;
    struct Case {
        const char* name;
        std::string path;
        FileStamp stamp;
        int64_t lookedAt;
        bool kept;
    };
    const Case cases[] = {
        { "settled", "a.xhtml", fine, fine.changedNs + second / 10, true },
        { "changed just before the look", "a.xhtml", fine, fine.changedNs + second / 10 - 1, false },
        { "changed after the look began", "a.xhtml", fine, fine.changedNs - second, false },
        { "whole seconds, settled", "a.xhtml", wholeSeconds, wholeSeconds.changedNs + 2 * second, true },
        { "whole seconds, within their step", "a.xhtml", wholeSeconds, wholeSeconds.changedNs + second, false },
        { "a line break in the name", "a\n1 2 3 4 5 1 b.xhtml", fine, fine.changedNs + second, false },
        { "no name", "", fine, fine.changedNs + second, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ChapterVerdicts verdicts("/books/b");
        verdicts.remember(testCase.path, testCase.stamp, true, testCase.lookedAt);
        EXPECT_EQ(verdicts.changed(), testCase.kept);
        EXPECT_EQ(verdicts.verdictOf(testCase.path, testCase.stamp).has_value(), testCase.kept);
    }
    // A verdict kept before is dropped when its file is seen changing again.
    ChapterVerdicts verdicts("/books/b");
    verdicts.remember("a.xhtml", fine, true, fine.changedNs + second);
    FileStamp changed = fine;
    changed.changedNs += 5 * second;
    verdicts.remember("a.xhtml", changed, false, changed.changedNs);
    EXPECT_FALSE(verdicts.verdictOf("a.xhtml", fine));
    EXPECT_FALSE(verdicts.verdictOf("a.xhtml", changed));
}

// Written and read back: every field of every stamp, and a stamp differing in any one field
// is another file's.
TEST(ChapterVerdicts, AWrittenFileReadsBackExactly)
{
    TemporaryFolder root;
    const std::string book = (root.path() / "book").string();
    const std::string file = ChapterVerdicts::fileFor((root.path() / "facts" / "deeper").string(), book);
    constexpr int64_t second = 1'000'000'000;
    const FileStamp stamp { 18446744073709551615ull, 9, 123456789012ull, -5 * second + 3, 1700000000 * second + 999 };
    ChapterVerdicts verdicts(book);
    verdicts.remember("OEBPS/text/a b.xhtml", stamp, true, stamp.changedNs + second);
    verdicts.remember("OEBPS/pic.xhtml", FileStamp { 1, 2, 3, 4, 5 }, false, 10 * second);
    ASSERT_TRUE(verdicts.write(file));
    const auto back = ChapterVerdicts::read(file, book);
    EXPECT_EQ(back.verdictOf("OEBPS/text/a b.xhtml", stamp), true);
    // A file that is no chapter is not kept: it is read again at each opening.
    EXPECT_FALSE(back.verdictOf("OEBPS/pic.xhtml", FileStamp { 1, 2, 3, 4, 5 }).has_value());
    EXPECT_FALSE(back.changed());
    const auto differing = [&](int field) {
        FileStamp other = stamp;
        uint64_t* unsignedFields[] = { &other.device, &other.inode, &other.size };
        if (field < 3)
            *unsignedFields[field] += 1;
        else if (field == 3)
            other.modifiedNs += 1;
        else
            other.changedNs += 1;
        return other;
    };
    for (int field = 0; field < 5; ++field)
        EXPECT_FALSE(back.verdictOf("OEBPS/text/a b.xhtml", differing(field))) << field;
    // Another book's name for the same file is another file.
    EXPECT_TRUE(ChapterVerdicts::read(file, (root.path() / "other").string()).empty());
    EXPECT_NE(ChapterVerdicts::fileFor("/f", "/books/a"), ChapterVerdicts::fileFor("/f", "/books/b"));
    EXPECT_EQ(ChapterVerdicts::fileFor("/f", "/books/a"), ChapterVerdicts::fileFor("/f", "/books/./a/"));
}

// Verdicts of files the book no longer names are not carried on: the kept file holds what the
// last opening asked for, however long the book has been opened.
TEST_F(ChapterVerdictsTest, VerdictsOfFilesNoLongerNamedAreLetGo)
{
    EXPECT_EQ(readingOrder(), firstOrder);
    std::string kept = keptVerdicts(3).serialized();
    for (int index = 0; index < 2000; ++index)
        kept += "1 " + std::to_string(index) + " 400 5 6 1 OEBPS/gone-" + std::to_string(index) + ".xhtml\n";
    std::ofstream(verdictsFile(), std::ios::binary | std::ios::trunc) << kept;
    EXPECT_EQ(readingOrder(), firstOrder);
    std::string after = keptFileWithout("gone-");
    EXPECT_EQ(after.find("gone-"), std::string::npos);
    EXPECT_EQ(countOf(ChapterVerdicts::read(verdictsFile(), bookFolder().string())), 3u);

    // No opening writes that a file is no chapter; such a line, the picture's own stamp on it,
    // is passed over and gone from the file the next opening writes.
    std::ofstream(verdictsFile(), std::ios::binary | std::ios::app) << pictureLine(0);
    EXPECT_EQ(readingOrder(), firstOrder);
    after = keptFileWithout("c2.xhtml");
    EXPECT_EQ(after.find("c2.xhtml"), std::string::npos) << after;
    EXPECT_EQ(countOf(ChapterVerdicts::read(verdictsFile(), bookFolder().string())), 3u);
}

// The folder of the kept files is the storage's own: a link in its place is neither read nor
// written through, so nothing is written outside the storage.
TEST(ChapterVerdicts, ALinkInPlaceOfTheFolderIsNeitherReadNorWritten)
{
    TemporaryFolder root;
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside);
    const fs::path facts = root.path() / "storage" / "BookFacts";
    fs::create_directories(facts.parent_path());
    fs::create_directory_symlink(outside, facts);
    const std::string book = (root.path() / "book").string();
    const std::string file = ChapterVerdicts::fileFor(facts.string(), book);

    ChapterVerdicts verdicts(book);
    constexpr int64_t second = 1'000'000'000;
    verdicts.remember("OEBPS/a.xhtml", FileStamp { 1, 2, 3, 4, 5 }, true, 10 * second);
    EXPECT_FALSE(verdicts.write(file));
    EXPECT_TRUE(fs::is_empty(outside));

    // Written where the folder is real, then read through a link to it: none.
    const fs::path real = root.path() / "real";
    ASSERT_TRUE(verdicts.write(ChapterVerdicts::fileFor(real.string(), book)));
    EXPECT_FALSE(ChapterVerdicts::read(ChapterVerdicts::fileFor(real.string(), book), book).empty());
    fs::remove(facts);
    fs::create_directory_symlink(real, facts);
    EXPECT_TRUE(ChapterVerdicts::read(file, book).empty());
}

} // namespace chapterverdicts
} // namespace
