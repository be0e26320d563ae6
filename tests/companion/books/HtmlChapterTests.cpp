// Chapters that are no well-formed XML, read as a browser reads HTML: what a reader sees of
// them (headings and their style, emphasis, pictures, lists, the book's sheet) is kept as it
// is from the same chapter written well.

#include "companion/books/BookLoader.h"
#include "companion/books/XhtmlHtmlTree.h"
#include "companion/books/XhtmlText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/HeldWorkers.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;

const std::string brokenChapterSheet = R"(
    h1 { text-align: center; font-style: italic }
    .lead { text-align: right }
    li { font-weight: bold })";

companion::XhtmlResources brokenChapterResources()
{
    companion::XhtmlResources resources;
    resources.styleSheet = [](std::string_view href) -> std::optional<std::string> {
        return href == "book.css" ? std::optional(brokenChapterSheet) : std::nullopt;
    };
    resources.picture = [](std::string_view href) {
        return companion::XhtmlPictureFile { "OEBPS", std::string(href), 40, 20, nullptr, false };
    };
    return resources;
}

// The paragraph style in force at the first letter of `word`.
std::optional<lectoro::EPUBParagraphStyle> paragraphAt(const companion::XhtmlText& read, std::string_view word)
{
    const size_t at = read.text.find(word);
    std::optional<lectoro::EPUBParagraphStyle> found;
    for (const auto& paragraph : read.paragraphs) {
        if (paragraph.start <= at)
            found = paragraph;
    }
    return found;
}

lectoro::EPUBEmphasis emphasisOver(const companion::XhtmlText& read, std::string_view word)
{
    const size_t at = read.text.find(word);
    for (const auto& run : read.emphasis) {
        if (run.start <= at && at < run.end)
            return run;
    }
    return {};
}

TEST(HtmlChapters, ABrokenChapterKeepsWhatItsMarkupAndSheetSet)
{
    // One chapter, broken a different way each time: what a reader sees stays.
    const std::string head = R"(<html><head><title>t</title><link rel="stylesheet" href="book.css"></head><body>)";
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases = {
        { "unclosed paragraphs",
            R"(<h1>Harbour</h1><p class="lead">Gulls <i>wheeled</i> over<p>the <img src="quay.png" alt="quay"> quay<ul><li>nets<li>ropes</ul>)" },
        { "inline tags crossing",
            R"(<h1>Harbour</h1><p class="lead">Gulls <i>wheeled <b>over</i> the</b></p><p><img src="quay.png" alt="quay"/> quay</p><ul><li>nets</li><li>ropes</li></ul>)" },
        { "a bare ampersand",
            R"(<h1>Harbour</h1><p class="lead">Gulls & <i>wheeled</i> over</p><p>Salt & <img src="quay.png" alt="quay"/> quay</p><ul><li>nets</li><li>ropes</li></ul>)" },
        { "attributes without quotes",
            R"(<h1>Harbour</h1><p class=lead>Gulls <i>wheeled</i> over</p><p><img src=quay.png alt=quay> quay</p><ul><li>nets</li><li>ropes</li></ul>)" },
        { "names in capitals",
            R"(<H1>Harbour</H1><P CLASS="lead">Gulls <I>wheeled</I> over</P><P><IMG SRC="quay.png" ALT="quay"> quay</P><UL><LI>nets</LI><LI>ropes</LI></UL>)" },
        { "a stray end tag",
            R"(<h1>Harbour</h1></div><p class="lead">Gulls <i>wheeled</i> over</p></span><p><img src="quay.png" alt="quay"/> quay</p></tbody><ul><li>nets</li><li>ropes</li></ul>)" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto read = companion::extractXhtmlText(head + testCase.body, brokenChapterResources());
        EXPECT_TRUE(read.readAsHtml);
        EXPECT_EQ(read.text.find('<'), std::string::npos) << read.text;
        // The heading, centred and italic as the sheet says.
        ASSERT_EQ(read.headings.size(), 1u);
        EXPECT_EQ(read.text.substr(read.headings[0].start, read.headings[0].end - read.headings[0].start), "Harbour");
        auto heading = paragraphAt(read, "Harbour");
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->alignment, lectoro::EPUBAlignment::Center);
        EXPECT_TRUE(emphasisOver(read, "Harbour").italic);
        // The class the sheet styles, and the italic run inside it (and not past it).
        auto lead = paragraphAt(read, "Gulls");
        ASSERT_TRUE(lead);
        EXPECT_EQ(lead->alignment, lectoro::EPUBAlignment::End);
        EXPECT_TRUE(emphasisOver(read, "wheeled").italic);
        EXPECT_FALSE(emphasisOver(read, "Gulls").italic);
        // The picture, with its file.
        ASSERT_EQ(read.pictures.size(), 1u);
        EXPECT_EQ(read.pictures[0].name, "quay.png");
        EXPECT_EQ(read.text.substr(read.pictures[0].offset, companion::pictureCharacter.size()),
            companion::pictureCharacter);
        // The list's items, each with its marker and the sheet's weight.
        EXPECT_EQ(read.listMarkers.size(), 2u);
        EXPECT_TRUE(emphasisOver(read, "ropes").bold);
        EXPECT_NE(read.text.find("nets\nropes"), std::string::npos) << read.text;
    }
}

TEST(HtmlChapters, TheSameBytesGiveTheSameTextEveryTime)
{
    // Stored positions are offsets into this text: a second reading must not move them.
    const std::string broken = R"(<html><body><h2>Tide<p>One & two <b>three<i>four</b> five<p>six &eacute; &#150; &bogus;)"
                               R"(<table><tr><td>cell<td>next</table><div id=end>end)";
    const auto first = companion::extractXhtmlText(broken);
    ASSERT_TRUE(first.readAsHtml);
    for (int again = 0; again < 3; ++again) {
        const auto read = companion::extractXhtmlText(broken);
        EXPECT_EQ(read.text, first.text);
        EXPECT_EQ(read.emphasis, first.emphasis);
        EXPECT_EQ(read.paragraphs, first.paragraphs);
        EXPECT_EQ(read.anchors, first.anchors);
        EXPECT_EQ(read.blockStarts, first.blockStarts);
    }
    // HTML's names and windows-1252's numbers as elsewhere; a name that is none stays as written.
    EXPECT_NE(first.text.find("six \xC3\xA9 \xE2\x80\x93 &bogus;"), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("One & two three"), std::string::npos) << first.text;
    ASSERT_EQ(first.anchors.size(), 1u);
    EXPECT_EQ(first.text.substr(first.anchors[0].second), "end");
}

TEST(HtmlChapters, TheTreeKeepsNamesAsTheReaderAndTheDrawingsNeedThem)
{
    pugi::xml_document tree;
    ASSERT_TRUE(companion::readHtmlTree(
        R"(<HTML><body><section epub:type=chapter Data-Kind='x'><p>a & b<svg viewbox="0 0 2 1" preserveaspectratio=none>)"
        R"(<lineargradient id=g></lineargradient><image xlink:href="p.png" width=2 height=1/></svg>)"
        R"(<lineargradient id=after viewbox=v>)",
        tree));
    const auto section = tree.select_node("//section").node();
    ASSERT_TRUE(section);
    EXPECT_STREQ(section.attribute("epub:type").value(), "chapter");
    EXPECT_STREQ(section.attribute("data-kind").value(), "x");
    EXPECT_STREQ(tree.select_node("//p").node().first_child().value(), "a & b");
    // An SVG's own capitals come back inside it, as its drawing is read and drawn by them.
    const auto svg = tree.select_node("//svg").node();
    ASSERT_TRUE(svg);
    EXPECT_STREQ(svg.attribute("viewBox").value(), "0 0 2 1");
    EXPECT_STREQ(svg.attribute("preserveAspectRatio").value(), "none");
    EXPECT_TRUE(svg.child("linearGradient"));
    EXPECT_STREQ(svg.child("image").attribute("xlink:href").value(), "p.png");
    // Past the drawing, HTML's names again.
    const auto after = tree.select_node("//*[@id='after']").node();
    ASSERT_TRUE(after);
    EXPECT_STREQ(after.name(), "lineargradient");
    EXPECT_TRUE(after.attribute("viewbox"));
    // What names no element at all is no tree.
    pugi::xml_document none;
    EXPECT_FALSE(companion::readHtmlTree("", none));
    EXPECT_FALSE(none.document_element());
}

TEST(HtmlChapters, HostileBrokenMarkupIsReadWithinBounds)
{
    struct Case {
        const char* name;
        std::string document;
        std::string_view kept;
    };
    std::string nested = "<html><body><p>";
    for (int depth = 0; depth < 50000; ++depth)
        nested += "<div><b>";
    nested += "bottom & end";
    const std::vector<Case> cases = {
        // A hundred thousand elements one in another, never closed: read without recursion.
        { "nested past any stack", nested, "bottom & end" },
        { "deeper than the parser's own bound, then closed", std::string("<html><body>") + [] {
              std::string divs;
              for (int depth = 0; depth < 300; ++depth)
                  divs += "<div>";
              for (int depth = 0; depth < 300; ++depth)
                  divs += "</div>";
              return divs;
          }() + "<p>after & all",
            "after & all" },
        { "bytes that are no UTF-8", "<html><body><p>caf\xE9 <b>bar</p>", "caf\xEF\xBF\xBD bar" },
        { "a NUL in the text", std::string("<html><body><p>left\0right<b>x</p>", 33), "left\xEF\xBF\xBDright" },
        { "an encoding the page claims is not taken", "<html><head><meta charset=iso-8859-1></head><body><p>\xC3\xA9t\xC3\xA9<b>", "\xC3\xA9t\xC3\xA9" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto read = companion::extractXhtmlText(testCase.document);
        EXPECT_NE(read.text.find(testCase.kept), std::string::npos) << read.text.substr(0, 200);
    }
}

// The chapters the book shows otherwise than written, one "href: problem" a line.
std::string problemsOf(const lectoro::EPUBBookVO& book)
{
    std::string lines;
    for (const auto& problem : book.chapterProblems())
        lines += (lines.empty() ? "" : "\n") + problem.href + ": " + problem.problem;
    return lines;
}

TEST(HtmlChapters, ABookWithABrokenChapterSaysOnceItWasReadAsHtml)
{
    TemporaryFolder folder;
    companiontest::MiniEpub mini;
    mini.items = { { "c1", "c1.xhtml", "application/xhtml+xml",
                       R"(<html><head><link rel=stylesheet href=book.css></head><body><h1>Harbour<p class=lead>Gulls <i>wheeled</i>)" },
        { "c2", "c2.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Well formed</p>") },
        { "css", "book.css", "text/css", brokenChapterSheet } };
    mini.spine = { "c1", "c2", "c1" };
    companiontest::writeMiniEpub(folder.path(), mini);
    testing::internal::CaptureStderr();
    auto book = companion::loadBook(folder.string());
    std::shared_ptr<lectoro::EPUBBookVO> epub;
    if (book.ok())
        epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value());
    std::string heading;
    if (epub) {
        for (const auto& chapter : epub->chapters)
            (void)chapter->content();
        auto content = epub->chapters[0]->content();
        if (content && !content->headings.empty())
            heading = content->text.substr(content->headings[0].start, content->headings[0].end - content->headings[0].start);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(epub);
    EXPECT_EQ(heading, "Harbour");
    // The log and the book say which chapter, and what the XML parser found first.
    const std::string why = "not well-formed XML (line 1: Error parsing element attribute); read as HTML";
    const std::string line = "c1.xhtml is " + why;
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "once, though the spine names it twice:\n" << log;
    EXPECT_EQ(log.find("c2.xhtml is not"), std::string::npos) << log;
    EXPECT_EQ(problemsOf(*epub), "c1.xhtml: " + why);
}

// The parser's complaint names the line it stopped at, counted in the chapter's own lines.
TEST(HtmlChapters, TheComplaintNamesTheLineWhereTheXmlBreaks)
{
    TemporaryFolder folder;
    companiontest::MiniEpub mini;
    mini.items = { { "c1", "c1.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Fine</p>\n<p>Still fine</p>\n<p>Then <b>crossed</i></p>") } };
    mini.spine = { "c1" };
    companiontest::writeMiniEpub(folder.path(), mini);
    auto book = companion::loadBook(folder.string());
    ASSERT_TRUE(book.ok());
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value());
    ASSERT_TRUE(epub);
    EXPECT_EQ(problemsOf(*epub), "c1.xhtml: not well-formed XML (line 4: Start-end tags mismatch); read as HTML")
        << "said when the book is loaded: the first chapter is read then";
    auto content = epub->chapters[0]->content();
    ASSERT_TRUE(content);
    EXPECT_NE(content->text.find("crossed"), std::string::npos) << "shown all the same";
}

} // namespace

namespace {

// Loads the book at `folder` and asks for its chapter problems as a host does, what it
// printed to the log meanwhile with it (the look through the chapters ends after the load).
std::shared_ptr<lectoro::EPUBBookVO> loadEpubLogging(const std::string& folder, std::string& log)
{
    testing::internal::CaptureStderr();
    auto book = companion::loadBook(folder);
    auto epub = book.ok() ? std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value()) : nullptr;
    if (epub)
        (void)epub->chapterProblems();
    log = testing::internal::GetCapturedStderr();
    return epub;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

// Every chapter that is no XML is said when the book loads, before any of them is read: the
// host hears of them all, not only of those it happened to show.
TEST(HtmlChapters, TheLoadSaysEveryMalformedChapterWithoutReadingIt)
{
    std::string log;
    auto epub = loadEpubLogging(std::string(LECTORO_SOURCE_DIR) + "/tests/books/malformed-chapters", log);
    ASSERT_TRUE(epub) << log;
    ASSERT_EQ(epub->chapters.size(), 3u);
    EXPECT_FALSE(epub->chapters[1]->isContentLoaded());
    EXPECT_FALSE(epub->chapters[2]->isContentLoaded()) << "the last chapter is not read to say it";
    const std::string first = "not well-formed XML (line 8: Start-end tags mismatch); read as HTML";
    const std::string third = "not well-formed XML (line 7: Error parsing element attribute); read as HTML";
    EXPECT_EQ(problemsOf(*epub), "text/chapter-1.xhtml: " + first + "\ntext/chapter-3.xhtml: " + third);
    EXPECT_EQ(occurrences(log, "chapter-1.xhtml is " + first), 1u) << log;
    EXPECT_EQ(occurrences(log, "chapter-3.xhtml is " + third), 1u) << log;
    EXPECT_EQ(log.find("chapter-2.xhtml is"), std::string::npos) << log;

    // Reading them later says nothing new, and says it once.
    testing::internal::CaptureStderr();
    for (const auto& chapter : epub->chapters)
        (void)chapter->content();
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(later.find("is not well-formed"), std::string::npos) << later;
    EXPECT_EQ(problemsOf(*epub), "text/chapter-1.xhtml: " + first + "\ntext/chapter-3.xhtml: " + third);
    EXPECT_NE(epub->chapters[2]->content()->text.find("The nets were mended & hung to dry."), std::string::npos)
        << "shown all the same";
}

// What the load says of a chapter it has not read is what reading it finds: the faults the
// reader mends quietly, or takes as XML, are none, and those it reads as HTML are said in the
// same words.
TEST(HtmlChapters, TheLoadsVerdictIsTheReadersOwn)
{
    struct Case {
        const char* name;
        std::string body;
        bool said;
    };
    const Case cases[] = {
        { "void elements left open", R"(<p>One<br>two <img src="none.png" alt="x"><hr></p>)", false },
        { "a stray end tag of a void element", "<p>One<br></br>two</p>", false },
        { "a bare ampersand and named entities", "<p>Salt &amp; pepper & more&nbsp;&eacute;</p>", false },
        { "tags inside a comment and a CDATA section", "<!-- <b> --><p><![CDATA[ a < b ]]></p>", false },
        { "a processing instruction and single quotes", "<?page 3?><p class='x' id = \"y\">Fine</p>", false },
        { "crossed end tags", "<p>Gulls <b>over <i>the</b> wall</i></p>", true },
        { "an element never closed", "<div><p>Open</p>", true },
        { "an unquoted attribute", "<p class=lead>Lead</p>", true },
        { "an attribute without a value", "<p><input disabled></p>", true },
        { "a less-than sign in the text", "<p>a < b</p>", true },
        { "an end tag that closes nothing", "<p>x</p></span>", true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        companiontest::MiniEpub mini;
        mini.items = { { "c1", "c1.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Opening</p>") },
            { "c2", "c2.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(testCase.body) } };
        mini.spine = { "c1", "c2" };
        companiontest::writeMiniEpub(folder.path(), mini);
        std::string log;
        auto epub = loadEpubLogging(folder.string(), log);
        ASSERT_TRUE(epub) << log;
        const std::string atLoad = problemsOf(*epub);
        EXPECT_EQ(!atLoad.empty(), testCase.said) << atLoad;
        testing::internal::CaptureStderr();
        (void)epub->chapters[1]->content();
        (void)testing::internal::GetCapturedStderr();
        EXPECT_EQ(problemsOf(*epub), atLoad) << "reading the chapter finds what the load said";
        const auto content = epub->chapters[1]->content();
        ASSERT_TRUE(content);
        EXPECT_EQ(atLoad.empty(), content->notWellFormed.empty()) << content->notWellFormed;
    }
}

// A book of many chapters is looked through several files at a time: what it says, and the
// log, still go chapter by chapter in the reading order.
TEST(HtmlChapters, ManyChaptersAreSaidInTheReadingOrder)
{
    const std::vector<size_t> broken = { 0, 3, 50, 51, 77, 119 };
    TemporaryFolder folder;
    companiontest::MiniEpub mini;
    for (size_t index = 0; index < 120; ++index) {
        const std::string id = "c" + std::to_string(index);
        const bool isBroken = std::find(broken.begin(), broken.end(), index) != broken.end();
        const std::string body = isBroken ? "<p>Gulls <b>over <i>the</b> wall</i></p>" : "<p>Chapter " + id + "</p>";
        mini.items.push_back({ id, id + ".xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(body) });
        mini.spine.push_back(id);
    }
    companiontest::writeMiniEpub(folder.path(), mini);
    std::string log;
    auto epub = loadEpubLogging(folder.string(), log);
    ASSERT_TRUE(epub) << log;
    std::vector<std::string> said;
    const std::string problems = problemsOf(*epub);
    for (size_t start = 0; start < problems.size();) {
        const size_t end = std::min(problems.find('\n', start), problems.size());
        const std::string line = problems.substr(start, end - start);
        EXPECT_NE(line.find(": not well-formed XML (line "), std::string::npos) << line;
        said.push_back(line.substr(0, line.find(':')));
        start = end + 1;
    }
    std::vector<std::string> expected;
    size_t lastLogged = 0;
    for (size_t index : broken) {
        const std::string name = "c" + std::to_string(index) + ".xhtml";
        expected.push_back(name);
        const size_t logged = log.find("/" + name + " is not well-formed");
        ASSERT_NE(logged, std::string::npos) << log;
        EXPECT_GE(logged, lastLogged) << name << " is told in its place";
        lastLogged = logged;
    }
    EXPECT_EQ(said, expected);
}

// What the load finds itself (a chapter file missing) is told while the book opens; what the
// look through the chapters' markup finds follows in the reading order, told by the time a
// host hears of it. The workers are held, so nothing the look tells can fall between the two
// captures of the log: the asking thread looks through the chapters itself.
TEST(HtmlChapters, TheLoadTellsItsOwnFindingsAtOnceAndTheLooksInTheReadingOrder)
{
    TemporaryFolder folder;
    companiontest::MiniEpub mini;
    mini.items = {
        { "c1", "c1.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Gulls <b>over <i>the</b> wall</i></p>") },
        { "c2", "c2.xhtml", "application/xhtml+xml" }, // not written: missing from the folder
        { "c3", "c3.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Fine</p>") },
        { "c4", "c4.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Then <b>crossed</i></p>") },
    };
    mini.spine = { "c1", "c2", "c3", "c4" };
    companiontest::writeMiniEpub(folder.path(), mini);
    companiontest::HeldWorkers held;
    testing::internal::CaptureStderr();
    auto book = companion::loadBook(folder.string());
    const std::string atLoad = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(book.ok()) << atLoad;
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value());
    ASSERT_TRUE(epub);
    testing::internal::CaptureStderr();
    EXPECT_EQ(problemsOf(*epub),
        "c1.xhtml: not well-formed XML (line 2: Start-end tags mismatch); read as HTML\n"
        "c4.xhtml: not well-formed XML (line 2: Start-end tags mismatch); read as HTML");
    const std::string log = atLoad + testing::internal::GetCapturedStderr();
    EXPECT_NE(atLoad.find("c2.xhtml) cannot be read"), std::string::npos) << atLoad;
    const size_t first = log.find("c1.xhtml is not well-formed");
    const size_t fourth = log.find("c4.xhtml is not well-formed");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(fourth, std::string::npos) << log;
    EXPECT_LT(first, fourth) << log;
}
