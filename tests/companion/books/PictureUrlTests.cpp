// The pictures a chapter names: URLs resolved as URL parsing resolves them inside the book
// (".." stops at its root, "/" is that root, both still opened by the one path rule), data:
// URLs read as pictures of their own, and manifest items of a type no reader draws shown as
// the first item along their fallback chain that is drawn.

#include "companion/books/BookPaths.h"
#include "companion/books/EpubBookLoader.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::MiniEpub;
using companiontest::xhtmlChapter;

// Each case pairs a chapter's folder (base) with an src as written, and the book-relative path
// resolveBookUrl gives for it, or nullopt where it refuses. Traced: "OEBPS/text" with
// "../../../photo.jpg" climbs to OEBPS, then to the root, then stays there, giving "photo.jpg".
// "/../photo.jpg" starts at the root and its ".." cannot leave it. The query and fragment are cut
// before escapes are decoded, so "%20" becomes a space and "%3F" a literal "?" in the name.
TEST(PictureUrls, AUrlIsResolvedInsideTheBookAsUrlParsingDoes)
{
    struct Case {
        const char* base;
        const char* href;
        std::optional<std::string> expected;
    } cases[] = {
        { "OEBPS/text", "../images/a.png", "OEBPS/images/a.png" },
        { "OEBPS/text", "../../../photo.jpg", "photo.jpg" },
        { "OEBPS/text", "../../../../../OEBPS/images/a.png", "OEBPS/images/a.png" },
        { "OEBPS/text", "/OEBPS/images/a.png", "OEBPS/images/a.png" },
        { "OEBPS/text", "/../photo.jpg", "photo.jpg" },
        { "OEBPS/text", "./a%20b.png?v=2#part", "OEBPS/text/a b.png" },
        { "OEBPS/text", "a%3Fb.png", "OEBPS/text/a?b.png" },
        { "", "..", std::nullopt },
        { "OEBPS", "/", std::nullopt },
        { "OEBPS", "", std::nullopt },
        { "OEBPS", "//host/a.png", std::nullopt },
        { "OEBPS", "file:///etc/passwd", std::nullopt },
        { "OEBPS", "https://example.org/a.png", std::nullopt },
        { "OEBPS", "data:image/png;base64,AAAA", std::nullopt },
        { "OEBPS", "..\\..\\a.png", std::nullopt },
        { "OEBPS", "a%00.png", std::nullopt },
        { "OEBPS", "bad%zz.png", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.href);
        // The refused cases include "%00", a bad escape, backslashes, an authority, any scheme
        // (data: too), and an href naming the root or nothing.
        EXPECT_EQ(companion::resolveBookUrl(c.base, c.href), c.expected);
    }
}

// The pictures of the first chapter of a book holding `chapter` (in OEBPS/text) and the
// extra manifest items, its files written as the test asks.
std::vector<lectoro::EPUBPicture> picturesOf(const TemporaryFolder& folder, const std::string& body,
    const std::vector<companiontest::MiniEpubItem>& extra = {})
{
    // The chapter sits at text/one.xhtml under OEBPS, so its hrefs resolve from OEBPS/text. The
    // extra items are appended after it so their fallback attributes can name one another by id.
    MiniEpub book;
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml", xhtmlChapter(body) } };
    book.items.insert(book.items.end(), extra.begin(), extra.end());
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    // A failed load, a book with no chapters, or a first chapter without content all give an empty
    // list. The callers' size assertion then reports it instead of reading through a null.
    if (!loaded.ok() || loaded.value()->chapters.empty() || !loaded.value()->chapters.front()->content())
        return {};
    return loaded.value()->chapters.front()->content()->pictures;
}

// Five img elements give five pictures in document order, the unread and broken ones included, so
// index i is always the i-th img. From OEBPS/text, "../../../photo.png" stops at the root and
// names photo.png at the folder's top, written 30 pixels wide. "/OEBPS/images/boat.png" starts at
// the root and names the 40-pixel picture.
TEST(PictureUrls, AChaptersPictureFoundByAClimbingOrRootUrlOrADataUrlIsShown)
{
    TemporaryFolder folder;
    companiontest::writeColourPicture(folder.path() / "photo.png", 30, 20, 1, 0, 0);
    companiontest::writeColourPicture(folder.path() / "OEBPS/images/boat.png", 40, 20, 0, 1, 0);
    // A link out of the book reached by climbing: the one path rule still refuses it.
    std::filesystem::create_directories(folder.path() / "OEBPS/images");
    // The link lies inside the book's images folder but points outside it. Its src resolves to
    // OEBPS/images/out.png, a path inside the book, so only opening the file can refuse it.
    std::filesystem::create_symlink("/etc/passwd", folder.path() / "OEBPS/images/out.png");
    const auto pictures = picturesOf(folder,
        R"(<p><img src="../../../photo.png" alt="climbing"/><img src="/OEBPS/images/boat.png" alt="rooted"/>)"
        R"(<img src="data:image/png;base64,)" + companiontest::pngBase64(6, 4, 0, 0, 1) + R"(" alt="inline"/>)"
        R"(<img src="../../../../OEBPS/images/out.png" alt="outside"/><img src="data:image/png;base64,@@" alt="broken"/></p>)");
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[0].name, "photo.png");
    EXPECT_EQ(pictures[0].pixelWidth, 30);
    EXPECT_EQ(pictures[1].name, "OEBPS/images/boat.png");
    EXPECT_EQ(pictures[1].pixelWidth, 40);
    // A data: picture carries its decoded bytes and has no name, since no file backs it. The 6 by
    // 4 size is the one pngBase64 was asked for.
    ASSERT_TRUE(pictures[2].data);
    EXPECT_TRUE(pictures[2].name.empty());
    EXPECT_EQ(pictures[2].pixelWidth, 6);
    EXPECT_EQ(pictures[2].pixelHeight, 4);
    // A picture that was not read keeps width 0 and an empty name but still holds its place.
    EXPECT_EQ(pictures[3].pixelWidth, 0) << "a link leading out is never read";
    EXPECT_TRUE(pictures[3].name.empty());
    EXPECT_FALSE(pictures[4].data) << "a data: URL that does not decode shows its alt";
    EXPECT_EQ(pictures[4].pixelWidth, 0);
}

TEST(PictureUrls, APictureOfATypeNotDrawnShowsItsFallbackChain)
{
    // These bytes are of a type the reader does not draw, so a picture using them is shown only
    // through its fallback. They are given to the first two items of each chain.
    const std::string notDrawn = "\0\0\0\x18" "ftypheic" + std::string(40, '\0');
    struct Case {
        const char* what;
        std::vector<companiontest::MiniEpubItem> items;
        std::string shown;
    } cases[] = {
        { "a fallback of a type drawn",
            { { "heic", "images/plate.heic", "image/heic", notDrawn, R"(fallback="png")" }, { "png", "images/plate.png", "image/png" } },
            "OEBPS/images/plate.png" },
        { "a chain through another type not drawn",
            { { "heic", "images/plate.heic", "image/heic", notDrawn, R"(fallback="jxl")" },
                { "jxl", "images/plate.jxl", "image/jxl", notDrawn, R"(fallback="png")" }, { "png", "images/plate.png", "image/png" } },
            "OEBPS/images/plate.png" },
        { "a chain that comes back on itself leaves the picture as it is",
            { { "heic", "images/plate.heic", "image/heic", notDrawn, R"(fallback="jxl")" },
                { "jxl", "images/plate.jxl", "image/jxl", notDrawn, R"(fallback="heic")" } },
            "OEBPS/images/plate.heic" },
        { "a fallback the manifest lacks leaves it as it is",
            { { "heic", "images/plate.heic", "image/heic", notDrawn, R"(fallback="gone")" } }, "OEBPS/images/plate.heic" },
    };
    // Each case gets a new folder, because the manifest differs while the chapter and the png file
    // are the same.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        // The png item is listed with no bytes of its own. The expected 12-pixel width shows it is
        // drawn from this file.
        companiontest::writeColourPicture(folder.path() / "OEBPS/images/plate.png", 12, 8, 0, 0, 1);
        const auto pictures = picturesOf(folder, R"(<p><img src="../images/plate.heic" alt="plate"/></p>)", c.items);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].name, c.shown);
        // Only a chain that reaches the png gives a width, 12. A picture left on its heic href is
        // not drawn, so it stays at 0.
        EXPECT_EQ(pictures[0].pixelWidth, c.shown.ends_with(".png") ? 12 : 0);
    }
}

} // namespace
