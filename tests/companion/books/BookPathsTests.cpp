#include "companion/books/BookPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Plain paths are joined as text; the answer must be the library's normalisation of the
// same two paths, whatever their spelling.
TEST(BookPaths, AnAbsolutePathIsTheNormalisedJoin)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/books/b", "OEBPS/ch1.xhtml" },
        { "/books/b/", "OEBPS/ch1.xhtml" },
        { "books/b", "ch1.xhtml" },
        { "/books/./b", "OEBPS/ch1.xhtml" },
        { "/books/../b", "ch1.xhtml" },
        { "/books//b", "ch1.xhtml" },
        { "//books/b", "ch1.xhtml" },
        { "/", "ch1.xhtml" },
        { "", "ch1.xhtml" },
        { "/books/b", "OEBPS/./ch1.xhtml" },
        { "/books/b", "OEBPS/../ch1.xhtml" },
        { "/books/b", "OEBPS//ch1.xhtml" },
        { "/books/b", "OEBPS/" },
        { "/books/b", "/etc/passwd" },
        { "/books/b", "" },
        { "/books/b", "a..b/.c/..d" },
    };
    for (const auto& [folder, relative] : cases) {
        SCOPED_TRACE(std::string(folder) + " + " + relative);
        EXPECT_EQ(companion::absoluteBookPath(folder, relative), (fs::path(folder) / relative).lexically_normal().string());
    }
}

class BookFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lectoro-book-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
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
};

// One BookFiles checks many files of a folder; each answer is the one the whole walk gives,
// the same size or the same refusal, asked in any order and more than once.
TEST_F(BookFilesTest, EveryFileIsAnsweredAsTheWholeWalkAnswersIt)
{
    const char* names[] = {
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
    companion::BookFiles files(path("book"));
    for (int round = 0; round < 2; ++round) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            auto expected = companion::bookFileSize(path("book"), name);
            auto answered = files.fileSize(name);
            ASSERT_EQ(answered.ok(), expected.ok());
            if (expected.ok())
                EXPECT_EQ(answered.value(), expected.value());
            else
                EXPECT_EQ(answered.error().localizedDescription(), expected.error().localizedDescription());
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

} // namespace
