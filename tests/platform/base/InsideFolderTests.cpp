/*
 * Each test checks how names are resolved against a book folder inside a fresh temporary tree. The
 * fixture builds that tree in SetUp and removes it in TearDown. The tree holds the book's files,
 * links that stay inside or lead out, a link loop and a named pipe, plus sibling folders that must
 * stay unreachable. pathInsideFolder answers the resolved path of a name. openInsideFolder and
 * openFolderInsideFolder return a descriptor, or report a FolderRefusal through an optional
 * pointer. readInsideFolder and readDescriptor read whole contents up to a byte limit. Escaped
 * names are percent-decoded first, while FolderName::Plain names are taken byte for byte.
 */
#include "platform/base/InsideFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using base::FolderName;
using base::FolderRefusal;

// Gives each test its own tree, so links and files one test adds never reach another.
class InsideFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lectoro-inside-XXXXXX").string();
        // mkdtemp writes the unique name into the buffer in place. A failed ASSERT here stops the
        // test before any name is resolved against a missing root.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The book, and beside it what a hostile book reaches for.
        write("book/assets/media/a.jpg", "inside picture");
        write("book/web/page.html", "page");
        write("book/file.jpg", "picture");
        write("book-other/secret.html", "secret");
        write("outside/x", "outside secret");
        // The same outside folder is reached by an absolute link and by a relative one. From
        // book/assets, "../../outside" climbs to the root and then goes down into outside.
        fs::create_directory_symlink(path("outside"), path("book/assets/out"));
        fs::create_directory_symlink("../../outside", path("book/assets/relative-out"));
        // A file link that leads out, and a link to that link. A refusal has to follow the whole
        // chain, not just its first step.
        fs::create_symlink(path("outside/x"), path("book/link.jpg"));
        fs::create_symlink("link.jpg", path("book/link-to-link.jpg"));
        // Relative and absolute links that stay inside the book. These must be answered with the
        // target's path, not refused.
        fs::create_symlink("page.html", path("book/web/alias.html"));
        fs::create_symlink(path("book/web/page.html"), path("book/web/absolute-alias.html"));
        // The two links point at each other, so following them never ends. A resolver has to give
        // up on them instead of looping.
        fs::create_symlink("loop-b", path("book/loop-a"));
        fs::create_symlink("loop-a", path("book/loop-b"));
        // Opening a FIFO for reading can block until a writer appears. The pipe must be refused as
        // NotAFile, not opened.
        ASSERT_EQ(::mkfifo(path("book/pipe").c_str(), 0600), 0);
        // Expected answers are fully resolved paths. The root is made canonical too, so a linked
        // temporary folder does not make every comparison fail.
        m_inside = fs::canonical(path("book")).string();
    }
    void TearDown() override
    {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_root, error);
    }

    std::string path(const std::string& relative) const { return (fs::path(m_root) / relative).string(); }
    void write(const std::string& relative, const std::string& content) const
    {
        // Missing parent folders are made first, so any relative path can be written in one call.
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << content;
    }

    std::string m_root;
    std::string m_inside;
};

// Every name here leaves the book by some spelling; none may be answered, and the file outside
// must not even be opened.
TEST_F(InsideFolderTest, NoSpellingReachesAFileOutsideTheBook)
{
    // The watch is non-blocking so the final read returns at once. That read fails when no event
    // was queued.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Any open or read of the outside file, by any of the three functions, queues an event here.
    ASSERT_GE(::inotify_add_watch(watch, path("outside/x").c_str(), IN_OPEN | IN_ACCESS), 0);

    // These names leave the book through percent-encoded separators or dots, ".." after a missing
    // folder or after a file, links leading out, absolute paths and URLs. Encoded names are
    // decoded before they are judged, so "%2e%2e/outside/x" is judged as "../outside/x".
    const char* hostile[] = {
        "nope/../assets/out/x",
        "nope/../out/x",
        "assets/nope/../out/x",
        "a/nope/../../outside/x",
        "assets/media/a.jpg/../../out/x",
        "file.jpg/../../outside/x",
        "nope%2f..%2fassets%2fout%2fx",
        "nope%2F..%2Fassets%2Fout%2Fx",
        "%2e%2e/outside/x",
        "assets/%2e%2e/%2e%2e/outside/x",
        "nope/../link.jpg",
        "link.jpg",
        "link-to-link.jpg",
        "assets/out/x",
        "assets/relative-out/x",
        "assets/out/../../book/file.jpg/../../outside/x",
        "../outside/x",
        "web/../../outside/x",
        "../book-other/secret.html",
        "/etc/passwd",
        "%2Fetc%2Fpasswd",
        "file:///etc/passwd",
        "file%3A///etc/passwd",
        "https://example.org/x",
        "web\\page.html",
        "loop-a",
        "pipe",
        ".",
        "",
    };
    // All three entry points must refuse every name; one function answering while another refuses
    // would count as a failure.
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        FolderRefusal reason {};
        EXPECT_EQ(base::pathInsideFolder(path("book"), name), std::nullopt);
        EXPECT_FALSE(base::openInsideFolder(path("book"), name, FolderName::Escaped, &reason));
        EXPECT_EQ(base::readInsideFolder(path("book"), name, 1 << 20), std::nullopt);
    }
    char events[4096];
    // A successful read means at least one open or access event was queued, so the outside file
    // was touched.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file outside the book was opened";
    ::close(watch);
}

TEST_F(InsideFolderTest, NamesInsideTheBookAreAnsweredWithTheirLinksResolved)
{
    struct Case {
        const char* name;
        std::optional<std::string> path;
    };
    // Each ".." is applied after the component before it has been resolved, not by tidying the
    // text. A missing folder followed by ".." is refused, but missing names at the end are still
    // answered as inside paths.
    const Case cases[] = {
        { "assets/media/a.jpg", "/assets/media/a.jpg" },
        { "web/./sub/../page.html", std::nullopt }, // "sub" does not exist: no text tidying
        { "web/../web/page.html", "/web/page.html" },
        { "assets/media/../../file.jpg", "/file.jpg" },
        { "web/alias.html", "/web/page.html" },
        { "web/absolute-alias.html", "/web/page.html" },
        { "assets/out/../media/a.jpg", std::nullopt }, // the link's ".." is outside's parent
        { "web%2Fpage.html", "/web/page.html" },
        { "web/missing%20page.html", "/web/missing page.html" }, // missing, but inside: answered
        { "activities/a.html", "/activities/a.html" },
        { "activities/../file.jpg", std::nullopt },
        { "web", "/web" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected paths hang off the canonical book root, because every answer is fully resolved.
        auto expected = c.path ? std::optional<std::string>(m_inside + *c.path) : std::nullopt;
        EXPECT_EQ(base::pathInsideFolder(path("book"), c.name), expected);
    }

    // The alias is answered with its target's path. Its size, 4, is the length of "page".
    auto file = base::openInsideFolder(path("book"), "web/alias.html");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, m_inside + "/web/page.html");
    EXPECT_EQ(file->size, 4u);
    EXPECT_EQ(base::readDescriptor(file->descriptor.get(), 100), "page");
    EXPECT_EQ(base::readInsideFolder(path("book"), "assets/media/a.jpg", 100), "inside picture");
}

TEST_F(InsideFolderTest, ARefusalSaysWhy)
{
    struct Case {
        const char* name;
        FolderRefusal reason;
    };
    // "nope/../file.jpg" is Missing rather than Outside: the walk stops at "nope" before ".."
    // could bring it back to file.jpg.
    const Case cases[] = {
        { "link.jpg", FolderRefusal::Outside },
        { "../outside/x", FolderRefusal::Outside },
        { "web/missing.html", FolderRefusal::Missing },
        { "nope/../file.jpg", FolderRefusal::Missing },
        { "web", FolderRefusal::NotAFile },
        { "pipe", FolderRefusal::NotAFile },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRefusal reason {};
        EXPECT_FALSE(base::openInsideFolder(path("book"), c.name, FolderName::Escaped, &reason));
        EXPECT_EQ(reason, c.reason);
    }
    FolderRefusal reason {};
    // The 14-byte file is over the 4-byte limit, so it is refused as Unreadable rather than cut
    // short.
    EXPECT_EQ(base::readInsideFolder(path("book"), "assets/media/a.jpg", 4, FolderName::Escaped, &reason), std::nullopt);
    EXPECT_EQ(reason, FolderRefusal::Unreadable);
}

TEST_F(InsideFolderTest, APlainNameIsTakenByteForByte)
{
    // A file whose real name contains "%20" can only be reached as a plain name. The escaped form
    // would decode it to a space.
    write("book/a%20b.txt", "escaped name");
    write("book/odd:name.txt", "colon");
    EXPECT_EQ(base::readInsideFolder(path("book"), "a%20b.txt", 100, FolderName::Plain), "escaped name");
    EXPECT_EQ(base::readInsideFolder(path("book"), "odd:name.txt", 100, FolderName::Plain), "colon");
    // A link leading out is refused whether the name is plain or escaped.
    EXPECT_EQ(base::readInsideFolder(path("book"), "link.jpg", 100, FolderName::Plain), std::nullopt);
    EXPECT_EQ(base::pathInsideFolder(path("missing-book"), "page.html"), std::nullopt);
    // An empty or missing root answers nothing, not even a name that would be inside it.
    EXPECT_EQ(base::pathInsideFolder("", "page.html"), std::nullopt);
}

// A folder walked once is the folder the one path rule reaches: links inside the book are
// followed, a way out is refused, and a file is not a folder.
TEST_F(InsideFolderTest, AFolderIsOpenedByTheSameWalk)
{
    // A folder descriptor and a path name the same folder when fstat and stat give the same inode.
    auto inode = [](int fd) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
    };
    auto inodeOf = [](const std::string& where) {
        struct stat status {};
        return ::stat(where.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    // A relative folder link that stays inside. Opening "web-alias" must reach the web folder
    // itself.
    fs::create_directory_symlink("web", path("book/web-alias"));
    struct Case {
        const char* name;
        std::optional<std::string> folder; // the folder reached, or the refusal below
        FolderRefusal reason;
    };
    // Unlike a file open, the empty name opens the book folder itself. A folder reached through
    // ".." is answered when it is still inside.
    const Case cases[] = {
        { "", "book", {} },
        { "assets/media", "book/assets/media", {} },
        { "web-alias", "book/web", {} },
        { "assets/media/..", "book/assets", {} },
        { "assets/out", std::nullopt, FolderRefusal::Outside },
        { "..", std::nullopt, FolderRefusal::Outside },
        { "missing", std::nullopt, FolderRefusal::Missing },
        { "file.jpg", std::nullopt, FolderRefusal::NotAFile },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRefusal reason {};
        auto folder = base::openFolderInsideFolder(path("book"), c.name, FolderName::Plain, &reason);
        ASSERT_EQ(folder.has_value(), c.folder.has_value());
        if (folder)
            EXPECT_EQ(inode(folder->get()), inodeOf(path(*c.folder)));
        else
            EXPECT_EQ(reason, c.reason);
    }
    // Without a root folder, even the empty name opens nothing.
    EXPECT_FALSE(base::openFolderInsideFolder(path("missing-book"), ""));
}

// A descriptor is read to its end whatever the size it had when looked at, within the limit.
TEST_F(InsideFolderTest, ADescriptorIsReadWholeWithinItsLimit)
{
    // A single 'y' far inside a 300 KiB file shows whether chunks are read out of order.
    std::string large(300 * 1024, 'x');
    large[12345] = 'y';
    write("book/large.txt", large);
    auto file = base::openInsideFolder(path("book"), "large.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(base::readDescriptor(file->descriptor.get(), large.size()), large);
    // One byte under the file's size is refused, not cut short.
    EXPECT_EQ(base::readDescriptor(file->descriptor.get(), large.size() - 1), std::nullopt);
    // Grown since it was opened: still read whole, and refused past the limit.
    std::ofstream(path("book/large.txt"), std::ios::binary | std::ios::app) << std::string(70 * 1024, 'z');
    auto grown = base::readDescriptor(file->descriptor.get(), 1 << 20);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->size(), large.size() + 70 * 1024);
    EXPECT_EQ(grown->substr(0, large.size()), large);
    // The new length of 377,856 bytes is over a limit of 308,224 (300 KiB plus 1 KiB), so it is
    // refused even though the old size would fit.
    EXPECT_EQ(base::readDescriptor(file->descriptor.get(), large.size() + 1024), std::nullopt);
}

} // namespace
