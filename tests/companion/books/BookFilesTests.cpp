#include "companion/books/BookFiles.h"

#include "companion/books/BookPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BookFilesTest : public testing::Test {
protected:
    // The same value, or the same refusal with the same reason.
    template<class T>
    static void expectSameAnswer(const base::Result<T>& answered, const base::Result<T>& expected)
    {
        ASSERT_EQ(answered.ok(), expected.ok());
        if (expected.ok())
            EXPECT_EQ(answered.value(), expected.value());
        else
            EXPECT_EQ(answered.error().localizedDescription(), expected.error().localizedDescription());
    }
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lectoro-book-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        makeBook();
    }
    void makeBook() const
    {
        write("book/OEBPS/ch1.xhtml", "chapter one");
        write("book/OEBPS/text/ch2.xhtml", "two");
        write("book/top.xhtml", "top");
        write("outside/secret.xhtml", "secret!");
        fs::create_symlink("ch1.xhtml", path("book/OEBPS/alias.xhtml"));
        fs::create_symlink(path("outside/secret.xhtml"), path("book/OEBPS/out.xhtml"));
        fs::create_directory_symlink(path("outside"), path("book/OEBPS/out"));
        fs::create_directory_symlink("text", path("book/OEBPS/linked"));
        fs::create_directory(path("book/OEBPS/folder.xhtml"));
        ASSERT_EQ(::mkfifo(path("book/OEBPS/pipe.xhtml").c_str(), 0600), 0);
    }
    // Each name (everyKind by default) read, sized, stamped and judged by `files` as the whole
    // walk answers it.
    void expectAnsweredAsTheWalk(companion::BookFiles& files,
        const std::vector<std::string>& names = std::vector<std::string>(everyKind.begin(), everyKind.end())) const
    {
        const auto stamps = files.stampsOf(names);
        const auto judged = files.judgeHeads(names, 64, [](std::string_view) { return true; });
        for (size_t index = 0; index < names.size(); ++index) {
            const std::string& name = names[index];
            SCOPED_TRACE(name);
            auto expected = companion::readBookFile(path("book"), name);
            auto answered = files.read(name);
            expectSameAnswer(answered, expected);
            auto size = files.fileSize(name);
            ASSERT_EQ(size.ok(), expected.ok());
            if (expected.ok())
                EXPECT_EQ(size.value(), expected.value().size());
            auto head = files.head(name, 64);
            ASSERT_EQ(head.ok(), expected.ok());
            if (expected.ok())
                EXPECT_EQ(head.value(), expected.value());
            // A stamp or a judged head is given of no file the walk refuses, and is the file's own.
            struct stat status {};
            const bool regular = ::lstat(path("book/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
            if (stamps[index]) {
                EXPECT_TRUE(expected.ok() && regular);
                EXPECT_EQ(*stamps[index], companion::FileStamp::of(status));
            }
            if (judged[index]) {
                EXPECT_TRUE(expected.ok() && regular);
                EXPECT_EQ(judged[index]->stamp, companion::FileStamp::of(status));
            }
        }
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    std::string path(const std::string& relative) const { return (fs::path(m_root) / relative).string(); }
    void write(const std::string& relative, const std::string& content) const
    {
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << content;
    }

    std::string m_root;
    // A file of each kind the fixture makes, and names of every kind of refusal.
    static constexpr std::array<const char*, 13> everyKind {
        "OEBPS/ch1.xhtml",
        "OEBPS/text/ch2.xhtml",
        "top.xhtml",
        "OEBPS/alias.xhtml",
        "OEBPS/out.xhtml",
        "OEBPS/out/secret.xhtml",
        "OEBPS/linked/ch2.xhtml",
        "OEBPS/missing.xhtml",
        "missing/ch1.xhtml",
        "OEBPS/folder.xhtml",
        "OEBPS/pipe.xhtml",
        "OEBPS/ch1.xhtml/x",
        "OEBPS",
    };
};

// One BookFiles checks many files of a folder; each answer is the one the whole walk gives,
// the same size or the same refusal, asked in any order and more than once.
TEST_F(BookFilesTest, EveryFileIsAnsweredAsTheWholeWalkAnswersIt)
{
    companion::BookFiles files(path("book"));
    for (int round = 0; round < 2; ++round) {
        for (const char* name : everyKind) {
            SCOPED_TRACE(name);
            auto expected = companion::bookFileSize(path("book"), name);
            auto answered = files.fileSize(name);
            expectSameAnswer(answered, expected);
        }
    }
    EXPECT_EQ(files.fileSize("OEBPS/ch1.xhtml").value(), 11u);
    EXPECT_EQ(files.fileSize("OEBPS/linked/ch2.xhtml").value(), 3u);
    EXPECT_FALSE(files.fileSize("OEBPS/out/secret.xhtml").ok());

    // A file that appears after its folder was walked is found; one removed is missing.
    write("book/OEBPS/late.xhtml", "late");
    EXPECT_EQ(files.fileSize("OEBPS/late.xhtml").value(), 4u);
    fs::remove(path("book/OEBPS/ch1.xhtml"));
    EXPECT_FALSE(files.fileSize("OEBPS/ch1.xhtml").ok());
}

// A file read through the folders kept open is what the whole walk reads, and a refusal is
// the walk's own, its reason told: links out of the book, pipes (read without waiting for a
// writer), folders, missing files and files past the limit. Several threads read at once.
TEST_F(BookFilesTest, FilesReadAreWhatTheWholeWalkReads)
{
    std::vector<std::string> names(everyKind.begin(), everyKind.end());
    names.insert(names.end(), { "OEBPS/../top.xhtml", "../outside/secret.xhtml", "" });
    companion::BookFiles files(path("book"));
    auto readAll = [&](size_t maxBytes) {
        for (const auto& name : names) {
            SCOPED_TRACE(name + " within " + std::to_string(maxBytes));
            auto expected = companion::readBookFile(path("book"), name, maxBytes);
            auto answered = files.read(name, maxBytes);
            expectSameAnswer(answered, expected);
        }
    };
    std::vector<std::thread> readers;
    for (size_t maxBytes : { size_t(1024), size_t(4), size_t(3) })
        readers.emplace_back([&readAll, maxBytes] { readAll(maxBytes); });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(files.read("OEBPS/ch1.xhtml").value(), "chapter one");
    EXPECT_FALSE(files.read("OEBPS/out.xhtml").ok());
    EXPECT_FALSE(files.read("OEBPS/ch1.xhtml", 10).ok());

    // A file written over after its folder was walked is read as it is now.
    write("book/OEBPS/ch1.xhtml", "chapter one, again");
    EXPECT_EQ(files.read("OEBPS/ch1.xhtml").value(), "chapter one, again");
}

// A folder the book's files lie in, or the book folder itself, moved away while the book is
// open, with something else (or nothing) put at its path: the files are what the whole walk
// finds there now, never the moved folder's.
TEST_F(BookFilesTest, AFolderMovedAwayIsNotReadOn)
{
    const struct {
        const char* what;
        std::function<void()> move;
    } cases[] = {
        { "a folder moved, another in its place",
            [&] {
                fs::rename(path("book/OEBPS"), path("OEBPS-old"));
                write("book/OEBPS/ch1.xhtml", "the new chapter one");
                write("book/OEBPS/text/ch2.xhtml", "new two");
            } },
        { "a folder moved, a link out in its place",
            [&] {
                fs::rename(path("book/OEBPS"), path("OEBPS-old"));
                write("outside/ch1.xhtml", "not the book's");
                fs::create_directory_symlink(path("outside"), path("book/OEBPS"));
            } },
        { "a folder moved, a file in its place",
            [&] {
                fs::rename(path("book/OEBPS/text"), path("text-old"));
                write("book/OEBPS/text", "a file");
            } },
        { "the book folder moved, another in its place",
            [&] {
                fs::rename(path("book"), path("book-old"));
                write("book/OEBPS/ch1.xhtml", "another book");
                write("book/top.xhtml", "another top");
            } },
        { "the book folder moved, nothing in its place", [&] { fs::rename(path("book"), path("book-old")); } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        for (const char* made : { "book", "outside", "OEBPS-old", "text-old", "book-old" })
            fs::remove_all(path(made));
        makeBook();
        companion::BookFiles files(path("book"));
        // Every folder walked and kept before the move.
        expectAnsweredAsTheWalk(files);
        entry.move();
        expectAnsweredAsTheWalk(files);
        // And again, from the folders walked anew.
        expectAnsweredAsTheWalk(files);
    }
}

// Names of every shape, asked of folders kept and of none, answered as the whole walk answers
// them; among them a missing folder of a hundred thousand steps (a long href in a hostile
// package), answered without a step kept for each.
TEST_F(BookFilesTest, OddNamesAreAnsweredAsTheWholeWalkAnswersThem)
{
    std::string manySteps;
    for (int step = 0; step < 100'000; ++step)
        manySteps += "a/";
    const std::vector<std::string> names {
        "/top.xhtml",
        "/OEBPS/ch1.xhtml",
        "//top.xhtml",
        "OEBPS//ch1.xhtml",
        "./top.xhtml",
        "OEBPS/./ch1.xhtml",
        "OEBPS/text/../ch1.xhtml",
        "OEBPS/",
        std::string("top.xhtml\0x", 11),
        std::string("OEBPS\0/ch1.xhtml", 16),
        "OEBPS/" + std::string(256, 'n'),
        manySteps + "ch1.xhtml",
    };
    for (bool warmed : { false, true }) {
        SCOPED_TRACE(warmed ? "folders kept" : "nothing kept");
        companion::BookFiles files(path("book"));
        if (warmed)
            expectAnsweredAsTheWalk(files);
        expectAnsweredAsTheWalk(files, names);
    }
}

// A folder swapped with another over and over while the book stays open (a folder synced into
// place again and again): each read is the folder's now, and the folders left behind are closed.
TEST_F(BookFilesTest, AFolderReplacedOverAndOverIsNotHeldOpen)
{
    write("book/spare/text/ch2.xhtml", "spare two");
    auto openDescriptors = [] {
        return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
    };
    companion::BookFiles files(path("book"));
    ASSERT_EQ(files.read("OEBPS/text/ch2.xhtml").value(), "two");
    const size_t before = openDescriptors();
    for (int round = 0; round < 300; ++round) {
        ASSERT_EQ(::renameat2(AT_FDCWD, path("book/OEBPS").c_str(), AT_FDCWD, path("book/spare").c_str(), RENAME_EXCHANGE), 0);
        ASSERT_EQ(files.read("OEBPS/text/ch2.xhtml").value(), round % 2 == 0 ? "spare two" : "two");
    }
    EXPECT_LE(openDescriptors(), before + 4);
}

// Readers on several threads while folders (and the book folder) are swapped under them: every
// answer is one of the two files' (a swap leaves no moment with nothing at the path), and no
// folder is closed while a reader reads through it.
TEST_F(BookFilesTest, FoldersSwappedUnderReadersAreReadWhole)
{
    write("book/OEBPS/spare/ch2.xhtml", "spare");
    write("book2/OEBPS/text/ch2.xhtml", "two");
    write("book2/OEBPS/spare/ch2.xhtml", "spare");
    companion::BookFiles files(path("book"));
    const std::vector<std::string> names(100, "OEBPS/text/ch2.xhtml");
    auto isEither = [](std::string_view bytes) { return bytes == "two" || bytes == "spare"; };
    std::atomic<bool> done { false };
    auto reader = [&] {
        while (!done.load()) {
            auto read = files.read(names[0]);
            ASSERT_TRUE(read.ok() && isEither(read.value())) << (read.ok() ? read.value() : read.error().localizedDescription());
            auto head = files.head(names[0], 64);
            ASSERT_TRUE(head.ok() && isEither(head.value()));
            auto size = files.fileSize(names[0]);
            ASSERT_TRUE(size.ok() && (size.value() == 3 || size.value() == 5));
            // None where the folder moved while it was checked: the whole walk answers then.
            for (const auto& stamp : files.stampsOf(names))
                ASSERT_TRUE(!stamp || stamp->size == 3 || stamp->size == 5);
            files.judgeHeads(names, 64, [&](std::string_view bytes) {
                EXPECT_TRUE(isEither(bytes));
                return true;
            });
        }
    };
    std::vector<std::thread> readers;
    for (int count = 0; count < 3; ++count)
        readers.emplace_back(reader);
    for (int round = 0; round < 1000; ++round) {
        ::renameat2(AT_FDCWD, path("book/OEBPS/text").c_str(), AT_FDCWD, path("book/OEBPS/spare").c_str(), RENAME_EXCHANGE);
        if (round % 100 == 0)
            ::renameat2(AT_FDCWD, path("book").c_str(), AT_FDCWD, path("book2").c_str(), RENAME_EXCHANGE);
    }
    done = true;
    for (auto& thread : readers)
        thread.join();
}

// A look that throws (memory run out, say) reaches the caller, on whichever thread it was
// thrown, once every batch taken is done: the caller neither waits for ever nor leaves a helper
// reading through its lists.
TEST_F(BookFilesTest, ALookThatThrowsReachesTheCaller)
{
    const std::vector<std::string> paths(400, "OEBPS/ch1.xhtml");
    const struct {
        const char* what;
        std::function<bool(size_t)> throwsAt;
    } cases[] = {
        { "every look", [](size_t) { return true; } },
        { "the first batch's", [](size_t index) { return index == 0; } },
        { "the last batch's", [](size_t index) { return index == 399; } },
    };
    companion::BookFiles files(path("book"));
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::atomic<size_t> looked { 0 };
        EXPECT_THROW(files.lookAtEach(paths, 16,
                         [&](size_t index, std::string_view bytes, const companion::FileStamp&) {
                             ++looked;
                             if (entry.throwsAt(index))
                                 throw std::runtime_error("no room");
                             // Slow enough that helpers are still in their batches when the
                             // first throws.
                             std::this_thread::sleep_for(std::chrono::microseconds(20));
                             EXPECT_EQ(bytes, "chapter one");
                         }),
            std::runtime_error);
        // No helper goes on looking once the throw has reached here.
        const size_t lookedWhenThrown = looked.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(looked.load(), lookedWhenThrown);
    }
}

// Many files judged at once (on the worker pool as well): every answer given is head()'s,
// the same size and what the judge says of the same first bytes; a file head() refuses, or
// reaches only by the whole walk (a link, a pipe, a folder, a file outside), gets none.
TEST_F(BookFilesTest, FilesJudgedTogetherAreAnsweredAsOneByOne)
{
    write("book/OEBPS/long.xhtml", std::string(100, 'x') + "<tail>");
    const std::pair<const char*, bool> names[] = {
        { "OEBPS/ch1.xhtml", true },
        { "OEBPS/text/ch2.xhtml", true },
        { "top.xhtml", true },
        { "OEBPS/long.xhtml", true },
        { "OEBPS/alias.xhtml", false },
        { "OEBPS/out.xhtml", false },
        { "OEBPS/out/secret.xhtml", false },
        { "OEBPS/missing.xhtml", false },
        { "missing/ch1.xhtml", false },
        { "OEBPS/folder.xhtml", false },
        { "OEBPS/pipe.xhtml", false },
        { "OEBPS/ch1.xhtml/x", false },
        { "OEBPS", false },
    };
    // Enough files that helpers take some of them.
    std::vector<std::string> paths;
    for (int round = 0; round < 20; ++round) {
        for (const auto& [name, answered] : names)
            paths.push_back(name);
    }
    constexpr size_t maxBytes = 8;
    auto judge = [](std::string_view head) { return head.size() <= maxBytes && head.find('a') != std::string_view::npos; };
    companion::BookFiles files(path("book"));
    auto judged = files.judgeHeads(paths, maxBytes, judge);
    ASSERT_EQ(judged.size(), paths.size());
    for (size_t index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(paths[index]);
        bool answered = names[index % std::size(names)].second;
        ASSERT_EQ(judged[index].has_value(), answered);
        if (!answered)
            continue;
        size_t size = 0;
        auto head = files.head(paths[index], maxBytes, &size);
        ASSERT_TRUE(head.ok());
        EXPECT_EQ(judged[index]->stamp.size, size);
        EXPECT_EQ(judged[index]->verdict, judge(head.value()));
    }
    EXPECT_TRUE(judged[0]->verdict); // "chapter " holds an a
    EXPECT_FALSE(judged[1]->verdict);
    EXPECT_FALSE(judged[3]->verdict); // only its first 8 bytes are looked at, not "<tail>"
    EXPECT_EQ(judged[3]->stamp.size, 106u);
}

// Files whose first bytes the page cache no longer holds (a book not read lately) are read
// by the second pass, after the disk was asked for them all: the answers are the same.
TEST_F(BookFilesTest, FilesOutOfThePageCacheAreJudgedAsTheRest)
{
    std::vector<std::string> paths;
    for (int index = 0; index < 100; ++index) {
        const std::string name = "OEBPS/cold" + std::to_string(index) + ".xhtml";
        write("book/" + name, std::string(static_cast<size_t>(index % 7) * 3000, 'x') + "cold");
        int fd = ::open(path("book/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Written out first: only clean pages are dropped.
        ::fsync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        paths.push_back(name);
    }
    paths.push_back("OEBPS/pipe.xhtml");
    constexpr size_t maxBytes = 4096;
    auto judge = [](std::string_view head) { return head.ends_with("cold"); };
    companion::BookFiles files(path("book"));
    auto judged = files.judgeHeads(paths, maxBytes, judge);
    ASSERT_EQ(judged.size(), paths.size());
    EXPECT_FALSE(judged.back().has_value());
    for (size_t index = 0; index + 1 < paths.size(); ++index) {
        SCOPED_TRACE(paths[index]);
        ASSERT_TRUE(judged[index].has_value());
        EXPECT_EQ(judged[index]->stamp.size, (index % 7) * 3000 + 4);
        // Only the short files end within the bytes looked at.
        EXPECT_EQ(judged[index]->verdict, (index % 7) * 3000 + 4 <= maxBytes);
    }
}

} // namespace
