// A chapter's links as its loader keeps them: each a element's words and where its href leads,
// resolved against the chapter's own place in the package; an href leading out of the package,
// by another scheme or nowhere at all is not kept.

#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlLinks.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::MiniEpub;
using companiontest::xhtmlChapter;

// Each case resolves an href from the chapter OEBPS/text/one.xhtml in the package folder OEBPS. A
// kept target is a path from the book's root with any query dropped and its fragment
// percent-decoded: "./two.xhtml?v=1#deep" gives "text/two.xhtml#deep", and "#a%20b" gives
// "text/one.xhtml#a b".
TEST(ChapterLinks, AnHrefIsResolvedFromItsChapterWithinThePackageOrRefused)
{
    struct Case {
        const char* href;
        // No value means the href is refused and no link is kept at all.
        std::optional<std::string> target;
        // Only the web and mail cases set this, and their target is the href unchanged.
        bool external = false;
    } cases[] = {
        { "two.xhtml", "text/two.xhtml" },
        { "two.xhtml#deep", "text/two.xhtml#deep" },
        { "./two.xhtml?v=1#deep", "text/two.xhtml#deep" },
        { "#later", "text/one.xhtml#later" },
        { "#", "text/one.xhtml" },
        { "#a%20b", "text/one.xhtml#a b" },
        { "../notes/n.xhtml#n1", "notes/n.xhtml#n1" },
        { "sub/../../notes/n.xhtml", "notes/n.xhtml" },
        { "  two.xhtml\n", "text/two.xhtml" },
        { "https://example.org/a?b#c", "https://example.org/a?b#c", true },
        { "HTTP://example.org", "HTTP://example.org", true },
        { "mailto:ann@example.org", "mailto:ann@example.org", true },
        // Out of the package folder, though still in the book's.
        { "../../META-INF/container.xml", std::nullopt },
        { "../../../../etc/passwd", std::nullopt },
        { "/OEBPS/text/two.xhtml", std::nullopt },
        { "//example.org/two.xhtml", std::nullopt },
        { "..\\two.xhtml", std::nullopt },
        { "javascript:alert(1)", std::nullopt },
        { "java\nscript:alert(1)", std::nullopt },
        { " JavaScript:alert(1)", std::nullopt },
        { "data:text/html,<b>x</b>", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "ftp://example.org/a", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        // The arguments are the chapter's path in the book, the package folder and the raw href.
        auto link = companion::resolveChapterLink("OEBPS/text/one.xhtml", "OEBPS", c.href);
        // An ASSERT ends the test on a mismatch, so *c.target below is read only when a target is
        // expected.
        ASSERT_EQ(link.has_value(), c.target.has_value());
        if (!link)
            continue;
        EXPECT_EQ(link->target, *c.target);
        EXPECT_EQ(link->external, c.external);
    }
    // A package at the book's root: every folder of the book is the package's.
    auto rooted = companion::resolveChapterLink("text/one.xhtml", "", "../notes/n.xhtml");
    // With an empty package folder, "../" from text/ climbs to the book's root, which is still
    // inside the package.
    ASSERT_TRUE(rooted);
    EXPECT_EQ(rooted->target, "notes/n.xhtml");
}

// Refused hrefs (out of the package, script, empty) and an a with no words leave no entry. A
// nested a keeps both links, the outer one first, and its words include the inner link's.
TEST(ChapterLinks, AChaptersLinksKeepTheirWordsAndTargets)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = {
        { "one", "text/one.xhtml", "application/xhtml+xml",
            xhtmlChapter(
                R"(<p>Go <a href="two.xhtml#deep">to the deep end</a> now.</p>)"
                R"(<p><a href="#later"> <em>Later</em> on</a>, <a href="../notes/n.xhtml">notes</a>,)"
                R"x( <a href="../../META-INF/container.xml">outside</a>, <a href="javascript:alert(1)">script</a>,)x"
                R"( <a href="https://example.org/">the web</a>, <a href="">nothing</a>, <a href="x.xhtml"></a>)"
                R"( <a href="#n"><span>one <a href="#inner">in</a> two</span></a>.</p>)"
                R"(<p id="later">Here.</p>)") },
        { "two", "text/two.xhtml", "application/xhtml+xml", xhtmlChapter(R"(<p id="deep">Deep.</p>)") },
        { "notes", "notes/n.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Notes.</p>") },
    };
    // The spine order makes chapters[0] the chapter holding the links and chapters[1] the one
    // called two.
    book.spine = { "one", "two", "notes" };
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok());
    const auto& chapters = loaded.value()->chapters;
    ASSERT_EQ(chapters.size(), 3u);
    // A chapter's href is relative to the package folder, as the link targets are.
    ASSERT_EQ(chapters[1]->href, "text/two.xhtml");
    const auto content = chapters[0]->content();
    ASSERT_TRUE(content);
    struct Kept {
        std::string words;
        std::string target;
        bool external;
    };
    std::vector<Kept> kept;
    // start and end are offsets into the chapter's text, so the words are cut from that text. "
    // <em>Later</em> on" comes out as "Later on", so the leading space and the inline tags lie
    // outside the range.
    for (const auto& link : content->links)
        kept.push_back(
            { content->text.substr(link.start, link.end - link.start), link.target, link.external });
    const std::vector<std::pair<std::string, std::string>> expected {
        { "to the deep end", "text/two.xhtml#deep" },
        { "Later on", "text/one.xhtml#later" },
        { "notes", "notes/n.xhtml" },
        { "the web", "https://example.org/" },
        { "one in two", "text/one.xhtml#n" },
        { "in", "text/one.xhtml#inner" },
    };
    ASSERT_EQ(kept.size(), expected.size()) << content->text;
    for (size_t index = 0; index < kept.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(kept[index].words, expected[index].first);
        EXPECT_EQ(kept[index].target, expected[index].second);
        // Only the fourth kept link, the https one, is external.
        EXPECT_EQ(kept[index].external, index == 3);
    }
    // The linked words are the chapter's text as ever: a link adds no mark or line to them.
    EXPECT_NE(content->text.find("Go to the deep end now."), std::string::npos);
    // The em inside a link still gets a decoration of 0, so the link itself adds no underline.
    for (const auto& emphasis : content->emphasis)
        EXPECT_EQ(emphasis.decoration, 0) << "a link draws no line the book does not ask for";
}

} // namespace
