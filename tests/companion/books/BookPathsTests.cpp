/*
 * Tests two path helpers. absoluteBookPath must give the same string as std::filesystem's
 * lexically_normal on the folder joined with the relative path, across trailing and doubled
 * slashes, dot segments, empty parts and an absolute relative part. relativeTo must strip a
 * directory only when the path lies inside it.
 */
#include "companion/books/BookPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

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
        // Under operator/ an absolute right side replaces the folder, so "/books/b" with
        // "/etc/passwd" expects "/etc/passwd".
        EXPECT_EQ(companion::absoluteBookPath(folder, relative), (fs::path(folder) / relative).lexically_normal().string());
    }
}

TEST(BookPaths, APathIsMadeRelativeOnlyToTheFolderItLiesIn)
{
    struct Case {
        const char* directory;
        const char* path;
        const char* expected;
    };
    // The directory must be followed by a separator. "OEBPSX/c1.xhtml", "images/OEBPS/a.png" and a
    // bare "OEBPS" stay as given, while "OEBPS/" becomes empty.
    const Case cases[] = {
        { "OEBPS", "OEBPS/text/c1.xhtml", "text/c1.xhtml" },
        { "OEBPS", "OEBPSX/c1.xhtml", "OEBPSX/c1.xhtml" },
        { "OEBPS", "OEBPS", "OEBPS" },
        { "OEBPS", "OEBPS/", "" },
        { "OEBPS/text", "OEBPS/c1.xhtml", "OEBPS/c1.xhtml" },
        { "", "c1.xhtml", "c1.xhtml" },
        { "OEBPS", "images/OEBPS/a.png", "images/OEBPS/a.png" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.directory) + " : " + entry.path);
        EXPECT_EQ(companion::relativeTo(entry.directory, entry.path), entry.expected);
    }
}

} // namespace
