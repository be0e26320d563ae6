/*
 * Lays out small book folders on disk and checks what companion::loadBook, loadEpubBook,
 * extractXhtmlText and resolveBookPath make of them. Two shapes are built: a page book described
 * by assets/xml-bin/eBook.xml, and an EPUB whose META-INF/container.xml points at OPS/book.opf,
 * filled in by the package helper. Most tests run a table of cases in a loop, each case with a
 * fresh TemporaryFolder and a SCOPED_TRACE naming its row. Refusals are checked through the
 * result's error domain, BookError code and localized description. Successes are checked through
 * the loaded value cast to PXBookVO or EPUBBookVO.
 */
#include "companion/books/BookErrors.h"
#include "companion/books/BookLoader.h"
#include "companion/books/BookPaths.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"

#include "companion/store/TemporaryFolder.h"

#include "companion/SampleBooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using companion::BookError;
using companion::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

using companiontest::writeFile;

// Names OPS/book.opf as the package, so every EPUB case that should get past the container writes
// its package at exactly that path.
const char* container = R"(<?xml version="1.0"?><container xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OPS/book.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";

// The fragments are pasted in verbatim, so passing an empty spine string yields <spine></spine>,
// which the loader must refuse.
std::string package(const std::string& manifest, const std::string& spine)
{
    return R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata/><manifest>)"
        + manifest + "</manifest><spine>" + spine + "</spine></package>";
}

// Its text is just "Hello"; it is used wherever a chapter file must exist but its text is not
// checked.
const char* chapter = R"(<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Hello</p></body></html>)";

// A book folder laid out from file name to content.
void layOut(const fs::path& root, const std::map<std::string, std::string>& files)
{
    // Each name is joined to root, so names such as "OPS/book.opf" place files in subfolders; an
    // empty map writes nothing and leaves the folder empty.
    for (const auto& [name, content] : files)
        writeFile(root / name, content);
}

// pageBook("") gives a chapter with no pages at all, which the loader must refuse as Malformed.
std::string pageBook(const std::string& pages)
{
    return R"(<ebook id="1"><chapters><chapter id="1" title="C">)" + pages + "</chapter></chapters></ebook>";
}

} // namespace

TEST(BookLoaderFailures, BrokenFoldersAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        BookError expected;
    };
    // A manifest item and spine entry that are valid on their own, so each EPUB case below differs
    // only in the one thing that is missing or wrong.
    const std::string okManifest = R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)";
    const std::string okSpine = R"(<itemref idref="c1"/>)";
    // Rows run from no book at all (NotABook), through broken page-book descriptors, to broken
    // EPUB layouts (Malformed); "chapter file missing" has a correct package but no OPS/c1.xhtml
    // on disk.
    const Case cases[] = {
        { "empty folder", {}, BookError::NotABook },
        { "unrelated files", { { "readme.txt", "hello" } }, BookError::NotABook },
        { "descriptor not XML", { { "assets/xml-bin/eBook.xml", "<ebook><chapters>" } }, BookError::Malformed },
        { "descriptor of another kind", { { "assets/xml-bin/eBook.xml", "<book/>" } }, BookError::Malformed },
        { "no pages", { { "assets/xml-bin/eBook.xml", pageBook("") } }, BookError::Malformed },
        { "page without id", { { "assets/xml-bin/eBook.xml", pageBook("<page/>") } }, BookError::Malformed },
        { "page id twice", { { "assets/xml-bin/eBook.xml", pageBook(R"(<page id="1"/><page id="1"/>)") } }, BookError::Malformed },
        { "link id twice", { { "assets/xml-bin/eBook.xml", pageBook(R"(<page id="1"><link id="5"/></page><page id="2"><link id="5"/></page>)") } }, BookError::Malformed },
        { "container not XML", { { "META-INF/container.xml", "<<<" } }, BookError::Malformed },
        { "container without package", { { "META-INF/container.xml", "<container/>" } }, BookError::Malformed },
        { "package missing", { { "META-INF/container.xml", container } }, BookError::Malformed },
        { "empty spine", { { "META-INF/container.xml", container }, { "OPS/book.opf", package(okManifest, "") } }, BookError::Malformed },
        { "spine names no item", { { "META-INF/container.xml", container }, { "OPS/book.opf", package(okManifest, R"(<itemref idref="zz"/>)") } }, BookError::Malformed },
        { "chapter file missing", { { "META-INF/container.xml", container }, { "OPS/book.opf", package(okManifest, okSpine) } }, BookError::Malformed },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh folder per case, so files from one case cannot make another one load.
        TemporaryFolder folder;
        layOut(folder.path(), entry.files);
        auto book = companion::loadBook(folder.string());
        // ASSERT returns from the whole test, so once a case loads, no later case runs; error() is
        // only read after this check.
        ASSERT_FALSE(book.ok());
        EXPECT_EQ(book.error().domain, companion::bookErrorDomain);
        // The code is compared as int64_t because the error carries a plain integer; the
        // description is printed to show the reason on mismatch.
        EXPECT_EQ(book.error().code, static_cast<int64_t>(entry.expected)) << book.error().localizedDescription();
        // Every refusal must also carry readable text, not just a code.
        EXPECT_FALSE(book.error().localizedDescription().empty());
    }
}

TEST(BookLoaderFailures, MissingFoldersAreRefused)
{
    TemporaryFolder folder;
    // A plain file gives a path that exists but is not a folder.
    writeFile(folder.path() / "file", "x");
    // Three paths: one never created, the plain file, and the empty string, which must read as
    // "does not exist"; reasons are matched as substrings of the description.
    const std::pair<std::string, const char*> cases[] = { { (folder.path() / "absent").string(), "does not exist" },
        { (folder.path() / "file").string(), "is not a folder" }, { std::string(), "does not exist" } };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        auto book = companion::loadBook(path);
        ASSERT_FALSE(book.ok());
        EXPECT_EQ(book.error().code, static_cast<int64_t>(BookError::MissingFolder));
        EXPECT_NE(book.error().localizedDescription().find(reason), std::string::npos) << book.error().localizedDescription();
        // The EPUB loader is given the same path and must give the same reason; only its text is
        // checked, not its code.
        auto epub = companion::loadEpubBook(path);
        ASSERT_FALSE(epub.ok());
        EXPECT_NE(epub.error().localizedDescription().find(reason), std::string::npos) << epub.error().localizedDescription();
    }
}

// A book whose package path names a folder says so, not that the file is missing.
TEST(BookLoaderFailures, APackageThatIsAFolderIsRefusedAsNoFile)
{
    TemporaryFolder folder;
    // Writing a file under OPS/book.opf/ makes book.opf a folder, so the package path exists but
    // cannot be read as a file.
    layOut(folder.path(), { { "META-INF/container.xml", container }, { "OPS/book.opf/chapter.xhtml", chapter } });
    auto book = companion::loadBook(folder.string());
    ASSERT_FALSE(book.ok());
    EXPECT_EQ(book.error().code, static_cast<int64_t>(BookError::Malformed));
    EXPECT_NE(book.error().localizedDescription().find("OPS/book.opf is not a file"), std::string::npos)
        << book.error().localizedDescription();
}

TEST(BookLoaderFailures, PathsLeavingTheBookFolderAreRefused)
{
    // The href becomes the only chapter and is listed in the spine, so loading must resolve it.
    auto manifestWith = [](const std::string& href) {
        return package(R"(<item id="c1" href=")" + href + R"(" media-type="application/xhtml+xml"/>)", R"(<itemref idref="c1"/>)");
    };
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
    };
    // Each row aims a required path out of the book: upward with "..", absolute, as a file URL, or
    // with percent-encoded dots that only climb once decoded. Every row must fail with UnsafePath
    // rather than Malformed.
    const Case cases[] = {
        { "container climbs out", { { "META-INF/container.xml", R"(<container><rootfiles><rootfile full-path="../../outside.opf"/></rootfiles></container>)" } } },
        { "manifest climbs out", { { "META-INF/container.xml", container }, { "OPS/book.opf", manifestWith("../../../etc/passwd") } } },
        { "manifest absolute", { { "META-INF/container.xml", container }, { "OPS/book.opf", manifestWith("/etc/passwd") } } },
        { "manifest file URL", { { "META-INF/container.xml", container }, { "OPS/book.opf", manifestWith("file:///etc/passwd") } } },
        { "manifest encoded climb", { { "META-INF/container.xml", container }, { "OPS/book.opf", manifestWith("%2E%2E/%2E%2E/x.xhtml") } } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TemporaryFolder folder;
        // The book sits one level down in the temporary folder, and that subfolder is what the
        // loader is given as its root.
        layOut(folder.path() / "book", entry.files);
        auto book = companion::loadBook((folder.path() / "book").string());
        ASSERT_FALSE(book.ok());
        EXPECT_EQ(book.error().code, static_cast<int64_t>(BookError::UnsafePath)) << book.error().localizedDescription();
    }
}

// One item that leads out of the book fails alone: the book opens without it.
TEST(BookLoaderFailures, AnItemLeavingTheBookIsLeftOutAndTheBookOpens)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
    };
    const std::string chapterFiles = R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)";
    // Here the offending path is an optional attribute or item (page src, thumbnail, link url,
    // cover image), so the loader is expected to open the book and blank that one value.
    const Case cases[] = {
        { "page image climbs out", { { "assets/xml-bin/eBook.xml", pageBook(R"(<page id="1" src="../../secret.png"/>)") } } },
        { "thumbnail absolute", { { "assets/xml-bin/eBook.xml", pageBook(R"(<page id="1" thumbnail="/etc/hosts"/>)") } } },
        { "link file climbs out", { { "assets/xml-bin/eBook.xml", pageBook(R"(<page id="1"><link id="2" type="9" url="../../../x/index.html"/></page>)") } } },
        { "manifest picture climbs out",
            { { "META-INF/container.xml", container }, { "OPS/c1.xhtml", chapter },
                { "OPS/book.opf",
                    package(chapterFiles + R"(<item id="photo" href="../../photo.jpg" media-type="image/jpeg" properties="cover-image"/>)",
                        R"(<itemref idref="c1"/>)") } } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TemporaryFolder folder;
        layOut(folder.path() / "book", entry.files);
        auto book = companion::loadBook((folder.path() / "book").string());
        ASSERT_TRUE(book.ok()) << book.error().localizedDescription();
        // Only one of the two casts matches per row, depending on which descriptor was written.
        // Page-book rows check that the first page's src and thumbnailPath are empty; the EPUB row
        // checks that no cover image name was kept.
        if (auto pages = std::dynamic_pointer_cast<lectoro::PXBookVO>(book.value())) {
            ASSERT_FALSE(pages->pageList.empty());
            EXPECT_EQ(pages->pageList.front()->src, "");
            EXPECT_EQ(pages->pageList.front()->thumbnailPath, "");
        }
        if (auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value()))
            EXPECT_EQ(epub->coverImageName, "");
    }
}

// Chapters are checked a folder at a time: a link anywhere on a chapter's way, to the file
// or to a folder, is followed, and the book opens only when it stays inside.
TEST(BookLoaderFailures, ASymbolicLinkOutOfTheBookIsRefused)
{
    struct Case {
        const char* name;
        const char* chapterHref;
        // Link to make (in the book) and its target (relative to the temporary folder).
        const char* link;
        const char* target;
        bool opens;
    };
    // Links sit either on the chapter file itself or on the folder holding it. They point either
    // at temp/outside or at OPS/kept inside the book, and only the outside targets must be
    // refused.
    const Case cases[] = {
        { "a chapter linked outside", "c1.xhtml", "book/OPS/c1.xhtml", "outside/c1.xhtml", false },
        { "a folder linked outside", "text/c1.xhtml", "book/OPS/text", "outside", false },
        { "a chapter linked inside", "c1.xhtml", "book/OPS/c1.xhtml", "book/OPS/kept/c1.xhtml", true },
        { "a folder linked inside", "text/c1.xhtml", "book/OPS/text", "book/OPS/kept", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // A real chapter exists outside, so the link resolves to a readable file and any refusal
        // comes from its location, not its absence.
        writeFile(folder.path() / "outside/c1.xhtml", chapter);
        // The layout writes only OPS/kept, so neither OPS/c1.xhtml nor OPS/text exists yet when
        // the link is made below.
        layOut(folder.path() / "book",
            { { "META-INF/container.xml", container }, { "OPS/kept/c1.xhtml", chapter },
                { "OPS/book.opf",
                    package(std::string(R"(<item id="c1" href=")") + c.chapterHref
                            + R"(" media-type="application/xhtml+xml"/>)",
                        R"(<itemref idref="c1"/>)") } });
        // Arguments are target then link; the target is an absolute path, so the link resolves
        // wherever it sits.
        fs::create_symlink(folder.path() / c.target, folder.path() / c.link);
        auto book = companion::loadBook((folder.path() / "book").string());
        // The description is only read when loading failed, since a loaded result has no error to
        // show.
        ASSERT_EQ(book.ok(), c.opens) << (book.ok() ? "" : book.error().localizedDescription());
        if (!c.opens) {
            EXPECT_EQ(book.error().code, static_cast<int64_t>(BookError::UnsafePath));
        }
    }
}

TEST(BookLoaderFailures, HtmlHabitsInChaptersAreTolerated)
{
    struct Case {
        const char* name;
        const char* document;
        const char* expected;
    };
    // Expected texts show the rules: paragraphs are joined by "\n", inline tags are dropped, br
    // becomes a newline, entities become characters, and script and style contents are skipped.
    // Unclosed or misnested markup still yields its text, and an empty document yields an empty
    // string.
    const Case cases[] = {
        { "well formed", "<html><body><p>One <b>two</b> three</p><p>four</p></body></html>", "One two three\nfour" },
        { "unclosed void elements", "<html><body><p>one<br>two&nbsp;three<img src='x'></p></body></html>",
            "one\ntwo\xC2\xA0three\xEF\xBF\xBC" /* the picture stands as one character */ },
        { "hopeless markup", "<html><body><p>left <b>open <i>wrong</b> order</p><script>var x = '<p>';</script>", "left open wrong order" },
        { "script and style skipped", "<html><head><style>p{}</style></head><body><script>x()</script><p>kept</p></body></html>", "kept" },
        { "empty", "", "" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(companion::extractXhtmlText(entry.document).text, entry.expected);
    }
    // The id on the second paragraph yields one anchor whose second member is an offset into text.
    // For "ab\ncd" that offset is 3, so substr gives "cd".
    auto anchored = companion::extractXhtmlText("<html><body><p>ab</p><p id='x'>cd</p></body></html>");
    ASSERT_EQ(anchored.anchors.size(), 1u);
    EXPECT_EQ(anchored.text.substr(anchored.anchors[0].second), "cd");

    // The same extraction must hold when the chapter is read through the loader: "Tide<br>pool"
    // becomes "Tide\npool".
    TemporaryFolder folder;
    layOut(folder.path(), { { "META-INF/container.xml", container },
                              { "OPS/book.opf", package(R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)", R"(<itemref idref="c1"/>)") },
                              { "OPS/c1.xhtml", "<html><body><p>Tide<br>pool</p></body></html>" } });
    auto book = companion::loadBook(folder.string());
    ASSERT_TRUE(book.ok()) << book.error().localizedDescription();
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value());
    ASSERT_TRUE(epub);
    EXPECT_EQ(epub->chapters[0]->content()->text, "Tide\npool");
    // The book is also checked to load with meta.layout equal to 0.
    EXPECT_EQ(epub->meta.layout, 0);
}

TEST(BookLoaderFailures, ResourcesListedOutsideTheBookOrOfNoKnownKindAreLeftOut)
{
    // The toc nav supplies the chapter title "Tides". The resources nav lists seven entries, of
    // which only the relative audio file (first) and the https link (last) should survive. The
    // others are dropped for climbing out, being absolute, being a file URL, having the unknown
    // kind "podcast", or naming chapter c9, which is not in the book.
    const std::string nav = R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
<nav epub:type="toc"><ol><li><a href="c1.xhtml">Tides</a></li></ol></nav>
<nav epub:type="lectoro:resources"><ol>
<li><a href="media/wave%20one.wav" data-type="audio" data-chapter="c1.xhtml#top">Wave</a></li>
<li><a href="../../outside.wav" data-type="audio" data-chapter="c1.xhtml">Climbs out</a></li>
<li><a href="/etc/passwd" data-type="documents" data-chapter="c1.xhtml">Absolute</a></li>
<li><a href="file:///etc/passwd" data-type="web links" data-chapter="c1.xhtml">File address</a></li>
<li><a href="media/a.wav" data-type="podcast" data-chapter="c1.xhtml">Unknown kind</a></li>
<li><a href="media/a.wav" data-type="audio" data-chapter="c9.xhtml">Unknown chapter</a></li>
<li><a href="https://tides.example/live" data-type="web links" data-chapter="c1.xhtml">Live tides</a></li>
</ol></nav></body></html>)";
    TemporaryFolder folder;
    layOut(folder.path(),
        { { "META-INF/container.xml", container },
            { "OPS/book.opf",
                package(R"(<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>)"
                        R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)",
                    R"(<itemref idref="c1"/>)") },
            { "OPS/nav.xhtml", nav }, { "OPS/c1.xhtml", chapter } });
    auto book = companion::loadBook(folder.string());
    ASSERT_TRUE(book.ok()) << book.error().localizedDescription();
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value());
    ASSERT_TRUE(epub);
    const auto* resources = epub->resources.asList();
    ASSERT_TRUE(resources);
    ASSERT_EQ(resources->size(), 2u);
    // In the kept audio entry, %20 is decoded in assetPath, but href keeps its "#top" fragment.
    // The chapter title comes from the toc entry for c1.xhtml.
    const base::Value& wave = resources->at(0);
    EXPECT_EQ(wave["resourceName"].asString(), "Wave");
    EXPECT_EQ(wave["epubLinkType"].intValue(), 1);
    EXPECT_EQ(wave["typeId"].asString(), "audio");
    EXPECT_EQ(wave["assetPath"].asString(), "media/wave one.wav");
    EXPECT_EQ(wave["href"].asString(), "c1.xhtml#top");
    EXPECT_EQ(wave["folioNumber"].asString(), "0");
    EXPECT_EQ(wave["chapter"]["title"].asString(), "Tides");
    // The web link keeps its https address as given; it is not resolved as a path inside the book,
    // and its epubLinkType differs from audio's.
    EXPECT_EQ(resources->at(1)["epubLinkType"].intValue(), 6);
    EXPECT_EQ(resources->at(1)["assetPath"].asString(), "https://tides.example/live");
}

TEST(BookPaths, ResolutionStaysInsideTheBook)
{
    struct Case {
        const char* base;
        const char* href;
        std::optional<std::string> expected;
    };
    // The base and href are joined; the fragment is cut at the first "#", escapes are decoded, "."
    // and ".." are collapsed, and repeated or edge slashes are merged. A result reaching the book
    // root is allowed ("OPS" + "../root.xhtml" gives "root.xhtml"), but one more level up gives
    // nullopt. Absolute paths, drive paths, schemes, empty or fragment-only hrefs and bad escapes
    // are also refused. Dots inside names ("a..b", ".c") and a colon after a slash ("text/c:1")
    // are kept as plain characters, while "mailto:" counts as a scheme. Of the two non-ASCII
    // names, the one containing byte FF is refused.
    const Case cases[] = {
        { "OPS", "text/c1.xhtml#frag", "OPS/text/c1.xhtml" },
        { "OPS/text", "../images/a%20b.png", "OPS/images/a b.png" },
        { "OPS", "./a/./b/../c.xhtml", "OPS/a/c.xhtml" },
        { "OPS", "../root.xhtml", "root.xhtml" },
        { "OPS", "../../escape.xhtml", std::nullopt },
        { "", "/etc/passwd", std::nullopt },
        { "", "C:\\windows\\x", std::nullopt },
        { "", "https://example.org/x", std::nullopt },
        { "", "", std::nullopt },
        { "", "#only-fragment", std::nullopt },
        { "", "bad%zzescape", std::nullopt },
        { "", "c1.xhtml", "c1.xhtml" },
        { "/OPS", "c1.xhtml", "OPS/c1.xhtml" },
        { "OPS/", "c1.xhtml", "OPS/c1.xhtml" },
        { "OPS//text", "c1.xhtml", "OPS/text/c1.xhtml" },
        { "OPS", "text//c1.xhtml", "OPS/text/c1.xhtml" },
        { "OPS", "text/", "OPS/text" },
        { "OPS", "a..b/.c", "OPS/a..b/.c" },
        // Plain names are joined as text; anything else takes the full resolution, which
        // decodes, tidies and refuses as it always has.
        { "OPS", "caf\xC3\xA9.xhtml", "OPS/caf\xC3\xA9.xhtml" },
        { "OPS", "bad\xFF.xhtml", std::nullopt },
        { "OPS", "text/c:1.xhtml", "OPS/text/c:1.xhtml" },
        { "OPS", "mailto:someone", std::nullopt },
        { "OPS", "a b.xhtml#x#y", "OPS/a b.xhtml" },
        { "OPS", "text/.", "OPS/text" },
        { "OPS", "..", std::nullopt },
        { "..", "c1.xhtml", std::nullopt },
        { "OPS/..", "c1.xhtml", "c1.xhtml" },
        { "OPS/.", "c1.xhtml", "OPS/c1.xhtml" },
        { "/", "c1.xhtml", "c1.xhtml" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.base) + " + " + entry.href);
        // expected is an optional, so a refused resolution must come back as nullopt, not as an
        // empty string.
        EXPECT_EQ(companion::resolveBookPath(entry.base, entry.href), entry.expected);
    }
}
