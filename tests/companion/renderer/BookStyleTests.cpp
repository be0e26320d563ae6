// A chapter set as its book's CSS and markup ask: alignment, emphasis, indents, elements not
// shown, page breaks, and pictures (inline and block) painted where the layout put them; bytes
// of another encoding as replacement characters. SVG pictures: BookDrawingTests.cpp.

#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/base/Strings.h"
#include "companion/CapturedLog.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/BookPagePainting.h"
#include "companion/renderer/HeldDecodings.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/PagesAsLaidOut.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>

namespace {

using bookpainting::openOnTablet;
using bookpainting::QuietStyleOwner;
using bookpainting::Painted;
using bookpainting::paintPage;
using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

const std::string pictureCharacter(companion::pictureCharacter);

// Builds resources whose style-sheet lookup answers an href only from the given map, matched as
// the exact string written in the chapter's link, so "../styles/book.css" must be the key as it
// stands; any other href gets nullopt, the same as a sheet the book lacks.
companion::XhtmlResources sheets(std::map<std::string, std::string> files)
{
    companion::XhtmlResources resources;
    // The map is captured by value because the returned resources outlive the parameter; capturing
    // by reference would leave the lookup reading a destroyed map.
    resources.styleSheet = [files](std::string_view href) -> std::optional<std::string> {
        auto found = files.find(std::string(href));
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    return resources;
}

// One chapter gets its styles from three places: a linked sheet, a <style> block in the head, and
// inline style attributes. The test checks the text that survives, the paragraphs listed as set
// apart, and the emphasis runs, all as byte offsets into that text.
TEST(BookStyle, TheChaptersCssIsKeptBesideItsText)
{
    // Each rule here probes one part of the reading. The braces inside the comment must not open a
    // rule. The selector list hides ".secret" through its first selector. The h2 rule marks a page
    // break. The print-only @media block must not hide every paragraph: the expected text still
    // holds "Plain soft end". The "span.loud" rule matches nothing in this chapter.
    const std::string css = R"(
        /* a comment { with braces } */
        p.centred { text-align: center }
        .aside { font-style: italic; text-indent: 2em }
        .secret, div > p.never { display: none }
        h2 { page-break-before: always }
        @media print { p { display: none } }
        p span.loud { font-weight: bold } )";
    // The head's <style> comes after the link, and its ".aside" alignment wins: the expected style
    // for "Told" is Justify. The sheet's 2em indent on the same element is still kept. The element
    // with an empty hidden attribute leaves no text behind.
    auto extracted = companion::extractXhtmlText(
        xhtmlChapter(R"(<p class="centred">Middle line</p><p class="aside">Told <b>aside</b></p>)"
                     R"(<p class="secret">Hidden words</p><p hidden="">Also hidden</p><h2>Part two</h2>)"
                     R"(<p style="text-align: right; font-weight: 700">Signed</p><p>Plain <em>soft</em> end</p>)",
            R"(<link rel="stylesheet" href="../styles/book.css"/><style>.aside { text-align: justify }</style>)"),
        sheets({ { "../styles/book.css", css } }));
    const std::string& text = extracted.text;
    // Shown blocks are joined by single newlines. The hidden paragraphs leave no empty line where
    // they stood.
    EXPECT_EQ(text, "Middle line\nTold aside\nPart two\nSigned\nPlain soft end");
    // Returns the byte offset of the first occurrence of the word. Every word looked up here
    // occurs once before any repeat, so the first match is the one meant.
    auto at = [&](std::string_view word) { return text.find(word); };

    using lectoro::EPUBAlignment;
    // Fields in order are start, alignment, indent in ems (2 for the sheet's 2em) and a page break
    // before. The "Part" entry is the h2 with its page-break-before rule. "Plain soft end" has no
    // entry because it asks for nothing, and unlisted paragraphs read as Start.
    const std::vector<lectoro::EPUBParagraphStyle> paragraphs {
        { at("Middle"), EPUBAlignment::Center, 0, false },
        { at("Told"), EPUBAlignment::Justify, 2, false },
        { at("Part"), EPUBAlignment::Start, 0, true },
        { at("Signed"), EPUBAlignment::End, 0, false },
    };
    EXPECT_EQ(extracted.paragraphs, paragraphs);
    // Fields in order are start, end (exclusive), bold and italic. "Told" ends at at("aside") - 1,
    // the space before "aside", so the space is not in the run. "aside" is bold from <b> and
    // italic from the enclosing ".aside" block. "Signed" is bold through font-weight 700.
    const std::vector<lectoro::EPUBEmphasis> emphasis {
        { at("Told"), at("aside") - 1, false, true },
        { at("aside"), at("aside") + 5, true, true },
        { at("Signed"), at("Signed") + 6, true, false },
        { at("soft"), at("soft") + 4, false, true },
    };
    EXPECT_EQ(extracted.emphasis, emphasis);
}

// Each case puts its CSS in a <style> block, sets class "tale" on the body, and reads how one word
// comes out. That shows which elements a selector reaches and which it leaves alone.
TEST(BookStyle, RulesReachTheElementsTheirSelectorsName)
{
    // One row of the table. The name is passed to SCOPED_TRACE so a failure says which selector
    // went wrong.
    struct Case {
        const char* name;
        std::string css;
        std::string body;
        // The word looked at, and how it should come out.
        std::string word;
        lectoro::EPUBAlignment alignment;
        bool italic;
        // Whether the word is shown at all, and a word that must stay whatever it is.
        bool shown = true;
        std::string kept = {};
    };
    using lectoro::EPUBAlignment;
    // Two paragraphs, one inside div.poem and one outside it. Descendant and child rules must
    // style "Verse" and leave "Prose" as it was.
    const std::string poem = R"(<div class="poem"><p>Verse line</p></div><p>Prose line</p>)";
    // Worked readings of the rows. The @-statements each end at their semicolon, so the p rule
    // after them still applies. ".poem p" (one class and one type) outranks the later bare "p", so
    // "Verse" stays Center. "p + p[lang|=en]" reaches the second p, because "en-GB" starts with
    // "en-". A selector list holding ::first-line, :hover or :lang is dropped whole, so even the
    // plain "p" in it hides nothing.
    const std::vector<Case> cases {
        { "statements before the first rule leave it whole",
            R"(@charset "utf-8"; @namespace epub "http://www.idpf.org/2007/ops"; @import url(more.css); p { text-align: center })",
            "<p>Only</p>", "Only", EPUBAlignment::Center, false },
        { "the body passes its style on", "body { text-align: justify } body.tale { font-style: italic }",
            "<p>Told</p>", "Told", EPUBAlignment::Justify, true },
        { "a descendant rule styles what is inside", ".poem p { text-align: center; font-style: italic }", poem, "Verse",
            EPUBAlignment::Center, true },
        { "a descendant rule leaves the rest alone", ".poem p { text-align: center; font-style: italic }", poem, "Prose",
            EPUBAlignment::Start, false },
        { "a child rule styles what is directly inside", "div.poem > p { text-align: right }", poem, "Verse",
            EPUBAlignment::End, false },
        { "a child rule skips what is deeper", "div.poem > p { text-align: right }",
            R"(<div class="poem"><blockquote><p>Deep</p></blockquote></div>)", "Deep", EPUBAlignment::Start, false },
        { "a chain of three through the body", "body.tale section p.first { text-align: center }",
            R"(<section><div><p class="first">Opening</p></div></section>)", "Opening", EPUBAlignment::Center, false },
        { "a more specific descendant rule wins", ".poem p { text-align: center } p { text-align: right }", poem, "Verse",
            EPUBAlignment::Center, false },
        { "display: none through a descendant rule", "aside .answer { display: none }",
            R"(<aside><p class="answer">Secret</p></aside><p class="answer">Open</p>)", "Secret", EPUBAlignment::Start,
            false, false, "Open" },
        { "sibling and attribute rules reach the elements they name",
            R"(p + p[lang|=en] { text-align: center } p:first-child:not([lang]) { font-style: italic })",
            "<p>One</p><p lang=\"en-GB\">Two</p>", "Two", EPUBAlignment::Center, false, true, "One" },
        { "a selector the page cannot read is left out whole", R"(p::first-line, p:hover, p:lang(en) { display: none })",
            "<p>One</p><p lang=\"en\">Two</p>", "Two", EPUBAlignment::Start, false, true, "One" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The case's CSS goes into the head, so it is read as the chapter's own style block.
        std::string document = xhtmlChapter(testCase.body, "<style>" + testCase.css + "</style>");
        const std::string openBody = "<body>";
        // Relies on the chapter helper writing a bare "<body>" tag. It is swapped for one with
        // class "tale" so that the "body.tale" selectors have an element to match.
        document.replace(document.find(openBody), openBody.size(), R"(<body class="tale">)");
        auto extracted = companion::extractXhtmlText(document);
        size_t at = extracted.text.find(testCase.word);
        // Whether the word appears must match the case's "shown" flag. On a mismatch the printed
        // text shows what was extracted.
        ASSERT_EQ(at != std::string::npos, testCase.shown) << extracted.text;
        // The kept word must survive whatever the rule does. For example, "Open" carries the same
        // class as the hidden "Secret" but sits outside the aside.
        EXPECT_NE(extracted.text.find(testCase.kept), std::string::npos) << extracted.text;
        if (!testCase.shown)
            continue;
        // Only paragraphs set apart are listed: the word's is the one starting its line.
        const size_t lineStart = at == 0 || extracted.text.rfind('\n', at) == std::string::npos ? 0 : extracted.text.rfind('\n', at) + 1;
        // Paragraphs with no entry in the list are set at the start edge. Start is therefore the
        // answer unless an entry begins exactly at the word's line.
        auto alignment = EPUBAlignment::Start;
        for (const auto& paragraph : extracted.paragraphs) {
            if (paragraph.start == lineStart)
                alignment = paragraph.alignment;
        }
        bool italic = false;
        // The word counts as italic when any italic run covers its first byte; a bold-only run
        // over it does not count.
        for (const auto& run : extracted.emphasis)
            italic = italic || (run.start <= at && at < run.end && run.italic);
        EXPECT_EQ(alignment, testCase.alignment) << extracted.text;
        EXPECT_EQ(italic, testCase.italic);
    }
}

// Lays out a chapter on a 600 by 800 page and measures where the runs land. This checks centring,
// right alignment, a 3em first-line indent, justification and the italic face against the column
// edges.
TEST(BookStyle, AlignmentEmphasisAndIndentsAreSetOnThePage)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        R"(<p style="text-align:center">Middle</p><p style="text-align:right">Right</p>)"
        R"(<p style="text-indent:3em">Indented first line of a paragraph</p>)"
        R"(<p style="text-align:justify">Even lines of words stretched from one margin to the other, as a justified )"
        R"(paragraph is set by the book that asks for it, over several lines of the page and then a short one.</p>)"
        R"(<p><i>Slanted</i> upright</p>)"));
    // Only paragraphs and emphasis are taken from the extraction. Insets and font size keep the
    // style's defaults, and the expectations below read them back from the style.
    companion::PageTextStyle style;
    style.paragraphs = extracted.paragraphs;
    style.emphasis = extracted.emphasis;
    companion::PageTextLayout page(extracted.text, { 600, 800 }, style);
    // The column's two edges: the left inset, and the page width less the right inset.
    const double left = style.insets.left, right = 600 - style.insets.right;
    // Keyed by each run's text. emplace keeps the first run of a repeated word, so only words that
    // occur once in the chapter are looked up.
    std::map<std::string, companion::PageTextLayout::Run> runs;
    for (const auto& run : page.runs())
        runs.emplace(extracted.text.substr(run.byteStart, run.byteEnd - run.byteStart), run);
    const auto& middle = runs.at("Middle").rect;
    EXPECT_NEAR(middle.midX(), (left + right) / 2, 1);
    EXPECT_NEAR(runs.at("Right").rect.maxX(), right, 1);
    // The indent is three times the body font size. At a font size of 16 that puts the first word
    // 48 past the left inset.
    EXPECT_NEAR(runs.at("Indented").rect.minX(), left + 3 * style.fontSize, 0.01);
    // A justified paragraph's lines end at the right margin, all but its last.
    std::map<double, ui::Rect> justifiedLines;
    for (const auto& run : page.runs()) {
        // Only runs from "Even" up to "Slanted" belong to the justified paragraph.
        if (run.byteStart < extracted.text.find("Even") || run.byteStart >= extracted.text.find("Slanted"))
            continue;
        auto& line = justifiedLines[run.rect.minY()];
        // A line's rectangle is the union of its runs' rectangles. It starts from the first run
        // because a freshly inserted rect is empty.
        line = line.isEmpty() ? run.rect : line.unionWith(run.rect);
    }
    ASSERT_GE(justifiedLines.size(), 3u);
    // The loop stops one short of the last line, which is set as it falls and is checked on its
    // own below.
    for (auto line = justifiedLines.begin(); std::next(line) != justifiedLines.end(); ++line) {
        EXPECT_NEAR(line->second.minX(), left, 0.01);
        EXPECT_NEAR(line->second.maxX(), right, 0.01);
    }
    EXPECT_LT(justifiedLines.rbegin()->second.maxX(), right - 50) << "the last line is set as it falls";
    EXPECT_TRUE(runs.at("Slanted").face->font().isItalic());
    EXPECT_FALSE(runs.at("upright").face->font().isItalic());
    // The italic face is measured as drawn: narrower than the upright one for the same word.
    EXPECT_NE(runs.at("Slanted").rect.size.width,
        companion::glyphAdvances(companion::TextFace::Body, style.fontSize).widthOf("Slanted"));
}

// Where a paragraph's first and second lines start from the column's left edge, set in a
// 600-wide page as the block's CSS asks.
// A chapter of indented paragraphs cut into pages, each holding the lines its layout sets.
void expectPagesHoldIndentedLines(const std::string& body)
{
    // Extracts the chapter, builds a reflow layout for a 420 by 640 page, and cuts the text into
    // pages, the way the reader would paginate it.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    auto layout = companion::reflowLayoutFor(3, 0, 0, 0, { 420, 640 });
    auto pages = companion::paginateText(extracted.text, layout, companiontest::chapterContentOf(extracted));
    // More than two pages, so some page starts fall within hanging and share-indented paragraphs
    // rather than only at the chapter's start.
    ASSERT_GT(pages.count(), 2u);
    // The style each page is drawn with. Paragraphs and boxes are added so that the indents and
    // margins the cut had to allow for are applied when the lines are compared.
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.paragraphs = extracted.paragraphs;
    style.boxes = extracted.boxes;
    companiontest::expectPagesHoldTheirLayoutsLines(extracted.text, pages, layout, style);
}

// A page's style for a chapter of indented paragraphs: a box's em is the sheet's 16 pixels,
// the body's the same, so indents and boxes read in ems.
companion::PageTextStyle indentedStyle(const companion::XhtmlText& extracted)
{
    companion::PageTextStyle style;
    style.fontSize = 16;
    style.paragraphs = extracted.paragraphs;
    style.boxes = extracted.boxes;
    return style;
}

// Each line of the chapter laid out on a page 600 wide: its top, and its ink's left and right.
std::map<double, std::pair<double, double>> linesOf(const std::string& body)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    companion::PageTextLayout page(extracted.text, { 600, 800 }, indentedStyle(extracted));
    // Collects the ink of each line, keyed by the line's top.
    std::map<double, std::pair<double, double>> lines;
    for (const auto& run : page.runs()) {
        // The first run at a given top inserts its own edges. Later runs at that top find the
        // existing entry and only widen it.
        auto [line, added] = lines.emplace(run.rect.minY(), std::pair { run.rect.minX(), run.rect.maxX() });
        line->second = { std::min(line->second.first, run.rect.minX()), std::max(line->second.second, run.rect.maxX()) };
    }
    return lines;
}

// Expected left edges of a paragraph's first line and of its later lines. The ems part is in body
// ems, and the share part is a fraction of the width left after the later lines' ems.
struct IndentCase {
    const char* css;
    // In ems of the body text, then as shares of the column's width.
    double firstEms, restEms;
    // Defaults to no percentage part, for cases given wholly in ems.
    double firstShare = 0, restShare = 0;
};

TEST(BookStyle, FirstLinesHangIntoTheirBlocksRoomAndIndentByShares)
{
    // Worked rows. "padding-left: 2em; text-indent: -2em" hangs the first line back to the edge,
    // with the rest at 2em. "margin-left: 3em; text-indent: -1em" gives 2em and 3em.
    // "padding-left: 1em; text-indent: -4em" would reach -3em, so it stops at the column's edge,
    // 0. Repeated declarations resolve to the last one: "text-indent: 2em; text-indent: 20%" reads
    // as 20%. "margin-left: 2em" overrides the left part of the margin shorthand before it.
    const IndentCase cases[] = {
        { "padding-left: 2em; text-indent: -2em", 0, 2 },
        { "margin-left: 3em; text-indent: -1em", 2, 3 },
        // No further out than the column's edge, whatever the indent asks.
        { "padding-left: 1em; text-indent: -4em", 0, 1 },
        { "text-indent: -2em", 0, 0 },
        { "text-indent: 10%", 0, 0, 0.1, 0 },
        { "padding-left: 2em; text-indent: -5%", 2, 2, -0.05, 0 },
        { "text-indent: 2em; text-indent: 20%", 0, 0, 0.2, 0 },
        { "text-indent: 20%; text-indent: 1em", 1, 0 },
        { "margin-left: 25%", 0, 0, 0.25, 0.25 },
        { "padding: 0 0 0 10%", 0, 0, 0.1, 0.1 },
        { "margin: 0 10%; margin-left: 2em; text-indent: -1em", 1, 2 },
    };
    const std::string words = "Hanging first lines of a paragraph set out from the rest, which the book's sheet "
                              "asks for in lists of terms and in bibliographies, over several lines of the page.";
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.css);
        // The paragraph is long enough to wrap, so there is both a first line and later lines to
        // measure.
        const auto lines = linesOf(std::string("<p style=\"") + testCase.css + "\">" + words + "</p>");
        ASSERT_GE(lines.size(), 2u);
        std::map<double, double> lineLefts;
        for (const auto& [top, edges] : lines)
            lineLefts[top] = edges.first;
        // Built from an empty extraction only to read the insets and the 16-pixel font size the
        // lines were laid out with.
        const companion::PageTextStyle style = indentedStyle({});
        const double left = style.insets.left, width = 600 - style.insets.left - style.insets.right;
        // Shares of the width the lines are set in past the ems, which the cases keep apart.
        const double restWidth = width - testCase.restEms * style.fontSize;
        // For example, with "padding-left: 2em; text-indent: -5%", the first line is expected at
        // left + 32 - 0.05 * (width - 32).
        EXPECT_NEAR(lineLefts.begin()->second, left + testCase.firstEms * style.fontSize + testCase.firstShare * restWidth, 0.01);
        EXPECT_NEAR(std::next(lineLefts.begin())->second, left + testCase.restEms * style.fontSize + testCase.restShare * restWidth, 0.01);
    }
}

TEST(BookStyle, PagesCutHoldTheLinesHangingAndShareIndentsSet)
{
    std::string body;
    // Forty paragraphs cycling three indent styles: a 3em hanging indent, a 30% first-line indent,
    // and a 10% margin hung back by 8%. Each ends with its number, so no two have the same text.
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        const char* css = paragraph % 3 == 0 ? "padding-left: 3em; text-indent: -3em"
            : paragraph % 3 == 1              ? "text-indent: 30%"
                                              : "margin-left: 10%; text-indent: -8%";
        body += std::string("<p style=\"") + css + "\">Each paragraph sets its first line apart from the rest: the "
            "quick brown fox jumps over the lazy dog and the carter comes down the hill " + std::to_string(paragraph) + "</p>";
    }
    expectPagesHoldIndentedLines(body);
}

// The right-to-left counterpart of the hanging test. Here the edge that hangs is the right one,
// and each expectation is the distance of a line's right end from the column's right edge.
TEST(BookStyle, AParagraphReadRightToLeftHangsItsFirstLineOutOnTheRight)
{
    struct Case {
        const char* css;
        // Each line's right end in from the column's right edge, in ems.
        double firstEms, restEms;
    };
    // Padding or margin on the right pushes lines in from the right. "padding-left: 3em;
    // text-indent: -2em" leaves both right ends at the edge. A positive "text-indent: 2em" pulls
    // only the first line's right end in by 2em.
    const Case cases[] = {
        { "padding-right: 2em; text-indent: -2em", 0, 2 },
        { "margin-right: 3em; text-indent: -1em", 2, 3 },
        // No further out than the column's edge on that side...
        { "padding-right: 1em; text-indent: -4em", 0, 1 },
        // ... whatever room the other side leaves.
        { "padding-left: 3em; text-indent: -2em", 0, 0 },
        { "text-indent: 2em", 2, 0 },
    };
    // Two words written as escapes, repeated 24 times below so that the paragraph wraps over
    // several lines of a 600-wide page.
    const std::string words = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
    std::string paragraph;
    for (int word = 0; word < 24; ++word)
        paragraph += words;
    // Every case is run once with dir="rtl" and once without any dir attribute. The same right
    // ends are expected either way.
    for (const char* direction : { " dir=\"rtl\"", "" }) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(testCase.css) + direction);
            const auto lines = linesOf(std::string("<p") + direction + " style=\"" + testCase.css + "\">" + paragraph + "</p>");
            ASSERT_GE(lines.size(), 2u);
            std::map<double, double> lineRights;
            for (const auto& [top, edges] : lines)
                lineRights[top] = edges.second;
            const companion::PageTextStyle style = indentedStyle({});
            const double right = 600 - style.insets.right;
            EXPECT_NEAR(lineRights.begin()->second, right - testCase.firstEms * style.fontSize, 0.01);
            EXPECT_NEAR(std::next(lineRights.begin())->second, right - testCase.restEms * style.fontSize, 0.01);
        }
    }
    // The pages cut hold the lines so hung, on either side.
    std::string body;
    // Forty paragraphs alternate a right and a left 3em padding with the same hanging indent, so
    // the pages cut hold paragraphs hung on both sides.
    for (int index = 0; index < 40; ++index) {
        body += std::string("<p style=\"") + (index % 2 ? "padding-right: 3em" : "padding-left: 3em")
            + "; text-indent: -3em\">" + paragraph + std::to_string(index) + "</p>";
    }
    expectPagesHoldIndentedLines(body);
}

TEST(BookStyle, HiddenTextKeepsItsRoomAndIsNotDrawn)
{
    // ".gone" hides its contents but still sets a background, while ".back" makes its own element
    // visible again inside a hidden one. Extraction is expected to keep the hidden words and drop
    // only the drawing.
    const std::string css = "<style>.gone { visibility: hidden; background: #ffcc00 }"
                            " .back { visibility: visible }</style>";
    auto hidden = companion::extractXhtmlText(xhtmlChapter(
        R"(<p>Seen <span class="gone">unseen <b class="back">shown</b> gone</span> after</p>)"
        R"(<div class="gone" style="border: 2px solid red; text-decoration: underline">Boxed <img src="a.png" alt="pic"/></div>)",
        css));
    // The same chapter with nothing hidden. Its layout gives the rectangles the hidden page's
    // shown words must keep.
    auto shown = companion::extractXhtmlText(xhtmlChapter(
        R"(<p>Seen <span>unseen <b>shown</b> gone</span> after</p>)"
        R"(<div style="border: 2px solid red">Boxed <img src="a.png" alt="pic"/></div>)"));
    // The text keeps the words: search, selection and positions count them.
    ASSERT_EQ(hidden.text, shown.text);
    // A hidden box keeps no background colour (0) and no border widths on any of its four sides.
    for (const auto& box : hidden.boxes) {
        EXPECT_EQ(box.background, 0u);
        EXPECT_EQ(box.border, (std::array<double, 4> {}));
    }
    // Lays out a chapter with its emphasis, boxes and pictures on a 600 by 800 page, so hidden and
    // shown can be compared on equal terms.
    auto laidOut = [](const companion::XhtmlText& extracted) {
        companion::PageTextStyle style;
        style.emphasis = extracted.emphasis;
        style.boxes = extracted.boxes;
        style.pictures = extracted.pictures;
        return companion::PageTextLayout(extracted.text, { 600, 800 }, style);
    };
    // Maps each run's text to its rectangle. Only words that occur once are looked up afterwards.
    auto wordsOf = [](const companion::XhtmlText& extracted, const companion::PageTextLayout& page) {
        std::map<std::string, ui::Rect> words;
        for (const auto& run : page.runs())
            words.emplace(extracted.text.substr(run.byteStart, run.byteEnd - run.byteStart), run.rect);
        return words;
    };
    auto hiddenPage = laidOut(hidden), shownPage = laidOut(shown);
    auto drawn = wordsOf(hidden, hiddenPage), all = wordsOf(shown, shownPage);
    // The hidden words have no runs at all, including "Boxed" inside the hidden div.
    for (const char* word : { "unseen", "gone", "Boxed" })
        EXPECT_FALSE(drawn.contains(word)) << word;
    // Each visible word sits exactly where it sits when nothing is hidden. That can only hold if
    // the hidden text still takes up its room.
    for (const char* word : { "Seen", "shown", "after" }) {
        ASSERT_TRUE(drawn.contains(word)) << word;
        EXPECT_EQ(drawn.at(word), all.at(word)) << word;
    }
    // The hidden div's underline and its picture leave nothing on the page, while the shown page
    // has a box for every extracted picture.
    EXPECT_TRUE(hiddenPage.decorationLines().empty());
    EXPECT_TRUE(hiddenPage.pictureBoxes().empty());
    EXPECT_EQ(shownPage.pictureBoxes().size(), shown.pictures.size());
}

// Checks that page breaks the book asks for, both before an element and after one, start new pages
// even when the text would fit on one.
TEST(BookStyle, APageBreakTheBookAsksForStartsAPage)
{
    auto extracted = companion::extractXhtmlText(
        xhtmlChapter(R"(<p>First part.</p><h2 style="page-break-before: always">Second</h2><p>More.</p>)"
                     R"(<p style="break-after: page">Closing.</p><p>Next page.</p>)"));
    // A 600 by 800 page holds this short chapter with room to spare, so any page after the first
    // can only come from the two breaks asked for.
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    auto pages = companion::paginateText(extracted.text, layout, companiontest::chapterContentOf(extracted));
    // Three pages: one before the h2 with page-break-before, and one after the paragraph with
    // break-after.
    ASSERT_EQ(pages.count(), 3u);
    // Page starts are byte offsets into the chapter text. The second page must begin at the h2's
    // own text.
    EXPECT_EQ(pages.starts()[1], extracted.text.find("Second"));
    EXPECT_EQ(pages.starts()[2], extracted.text.find("Next page"));
}

TEST(BookStyle, InlineAndBlockPicturesArePaintedWhereTheLayoutPutThem)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    // Three pictures in one chapter: an inline mark between words, a plate shown as a block in a
    // centred paragraph, and a reference to a file the book does not hold.
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Before the mark <img src="../images/mark.png" alt="a red mark"/> after the mark.</p>)"
                     R"(<p style="text-align:center"><img src="../images/plate.png" alt="the plate" style="display:block"/></p>)"
                     R"(<p>Below the plate <img src="../images/missing.png" alt="lost picture"/> ends.</p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    // The colour arguments give the picture its single colour. The mark is later read back as pure
    // red and the plate as pure blue.
    companiontest::writeColourPicture(folder.path() / "OEBPS/images/mark.png", 24, 16, 1, 0, 0);
    // The plate is 2000 by 1000, wider than the column, so it must be scaled down while keeping
    // its 2:1 shape.
    companiontest::writeColourPicture(folder.path() / "OEBPS/images/plate.png", 2000, 1000, 0, 0, 1);

    // Captures what the renderer logs while opening, so the missing picture's message can be
    // checked below.
    companiontest::CapturedLog log;
    ui::EnvironmentScope environment;
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    auto owner = std::make_shared<QuietStyleOwner>();
    auto renderer = companion::BookRenderer::create(folder.string(), owner);
    companiontest::HeldDecodings decoding;
    // Decoding goes to a queue the test holds. Nothing decodes until runAll, which lets the test
    // see the page before its pictures arrive.
    renderer->pictures()->setQueue(decoding);
    renderer->view()->setFrame({ {}, screen });
    // Lets the renderer open the book and lay out its first pages before anything is measured.
    base::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(renderer->getActivePages().empty());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    const auto boxes = layout->pictureBoxes();
    // The missing picture still gets a box, where its alternative text is drawn.
    ASSERT_EQ(boxes.size(), 3u);
    const auto& style = layout->style();
    // The width the text is set in: the page less its left and right insets.
    const double column = layout->pageSize().width - style.insets.left - style.insets.right;

    // The inline mark at its own size between the words; the plate scaled down whole to the
    // column, on a line of its own below.
    const ui::Rect mark = boxes[0].rect, plate = boxes[1].rect, lost = boxes[2].rect;
    EXPECT_EQ(mark.size, (ui::Size { 24, 16 }));
    EXPECT_NEAR(plate.size.width, column, 1);
    // Half the width, as the plate's 2000 by 1000 pixels require once it is scaled down to the
    // column.
    EXPECT_NEAR(plate.size.height, plate.size.width / 2, 1);
    EXPECT_GT(plate.minY(), mark.maxY());
    EXPECT_GT(lost.minY(), plate.maxY());

    // The page is up before a pixel of its pictures is decoded: their boxes stand blank.
    Painted before = paintPage(*renderer, page);
    ASSERT_GT(before.width, 0);
    // Before decoding, the centre of each picture box is still the page's white.
    EXPECT_EQ(before.at(mark.center()), (std::array<int, 3> { 255, 255, 255 }));
    EXPECT_EQ(before.at(plate.center()), (std::array<int, 3> { 255, 255, 255 }));
    // Decoded (off the main thread, but for this test's queue), the page is asked to display
    // again and shows them.
    auto view = renderer->pageView(page);
    // Counts display requests from before decoding, to show that finishing a decode asks the page
    // to draw again.
    const int requests = view->displayRequestCount();
    // The queue ran two decodes, one per file the book holds. The missing file never reaches the
    // queue.
    EXPECT_EQ(decoding.runAll(), 2u) << "the two pictures the book holds, each once";
    base::RunLoop::main().runUntilIdle();
    EXPECT_GT(view->displayRequestCount(), requests);

    Painted painted = paintPage(*renderer, page);
    ASSERT_GT(painted.width, 0);
    // The painting is at the layout's own scale, so layout coordinates can be read directly as
    // pixel positions.
    ASSERT_EQ(painted.width, static_cast<int>(layout->pageSize().width)) << "the page is shown at its size";
    EXPECT_EQ(painted.at(mark.center()), (std::array<int, 3> { 255, 0, 0 }));
    EXPECT_EQ(painted.at(plate.center()), (std::array<int, 3> { 0, 0, 255 }));
    // A point two pixels inside the plate's corner is blue too, so the scaled picture fills its
    // whole box and not just the middle.
    EXPECT_EQ(painted.at({ plate.minX() + 2, plate.minY() + 2 }), (std::array<int, 3> { 0, 0, 255 }));
    // The missing picture leaves its alternative text: ink inside its box.
    size_t ink = 0;
    // Dark pixels in the red channel, two pixels in from each side, count the alternative text's
    // ink.
    for (double x = lost.minX() + 2; x < lost.maxX() - 2; x += 1)
        for (double y = lost.minY() + 2; y < lost.maxY() - 2; y += 1)
            ink += painted.at({ x, y })[0] < 128 ? 1 : 0;
    EXPECT_GT(ink, 20u);
    // And the log tells which picture is missing, as it tells the other pieces a book lacks.
    EXPECT_TRUE(log.holds("the picture \"lost picture\": the book holds no such file")) << ::testing::PrintToString(log.lines);
    // A picture that decoded normally leaves nothing in the log.
    EXPECT_FALSE(log.holds("plate.png"));

    // A highlight from the word before the mark to the word after it covers both words and
    // the mark, on their line.
    const std::string& text = layout->text();
    // Converts a byte offset to the UTF-16 length of the text before it, because line ranges are
    // given in those units. For an ASCII prefix the two numbers are equal.
    const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    // The range runs from the first "mark", in "Before the mark", to the end of "after".
    size_t from = text.find("mark"), to = text.find("after") + 5;
    auto lines = layout->lineRectsForRange({ units(from), units(to) });
    ASSERT_FALSE(lines.empty());
    // The union of every line rectangle in the range covers the marked words and the picture
    // between them.
    ui::Rect covered = lines.front();
    for (const auto& line : lines)
        covered = covered.unionWith(line);
    // Words inside the range must be covered. "Before", and the "the" that precedes "mark", fall
    // outside it and must not be.
    for (const auto& run : layout->runs()) {
        std::string word = text.substr(run.byteStart, run.byteEnd - run.byteStart);
        if (run.byteStart >= from && run.byteEnd <= to)
            EXPECT_TRUE(covered.contains(run.rect.center())) << word;
        if (word == "Before" || (word == "the" && run.byteStart < from))
            EXPECT_FALSE(covered.contains(run.rect.center())) << word;
    }
    EXPECT_TRUE(covered.contains(mark.center()));
    // The plate sits on its own line below, and the range must not reach it.
    EXPECT_FALSE(covered.intersects(plate));
}

// Pictures written one against the other, with no space between them, wrap as the letters of a
// long word do, and the pages are cut where they wrap: every picture and the words after them
// are on a page a reader can turn to, none under the page's foot.
TEST(BookStyle, PicturesWithoutSpacesBetweenThemWrapOntoPagesAReaderReaches)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    std::string pictures;
    // Four 300 by 400 images with no space between them, which leaves no place to break except
    // between the pictures themselves.
    for (int index = 0; index < 4; ++index)
        pictures += R"(<img src="tall.png" alt="tall )" + std::to_string(index) + R"(" width="300" height="400"/>)";
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter("<p>Before.</p><p>" + pictures + "</p><p>AFTER the pictures.</p>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    // Written beside the chapter file, where the chapter's relative src finds it.
    companiontest::writeColourPicture(folder.path() / "OEBPS/tall.png", 300, 400, 0, 0, 1);

    // A phone, and a turned tablet's two columns side by side.
    for (const ui::Size screen : { ui::Size { 375, 667 }, ui::Size { 1024, 768 } }) {
        SCOPED_TRACE(screen.width);
        ui::EnvironmentScope environment;
        ui::Environment::current().setScreenSize(screen);
        if (screen.width > screen.height)
            ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
        auto owner = std::make_shared<QuietStyleOwner>();
        auto renderer = companion::BookRenderer::create(folder.string(), owner);
        renderer->view()->setFrame({ {}, screen });
        base::RunLoop::main().runUntilIdle();
        // The first reflow page carries the count of pages in the chapter, which bounds the walk
        // below.
        auto first = renderer->currentReflowPage();
        ASSERT_TRUE(first);
        EXPECT_GE(first->count, 4u) << "a picture a page (a column) at most on these screens";
        size_t seenPictures = 0;
        bool seenAfter = false;
        // Walks forward one page at a time and reads the layout shown at each step.
        for (size_t page = 0; page < first->count; ++page) {
            SCOPED_TRACE(page);
            auto shown = renderer->shownPageLayout(0);
            ASSERT_TRUE(shown);
            const auto* layout = shown->layout.get();
            const double foot = layout->pageSize().height - layout->style().insets.bottom;
            for (const auto& box : layout->pictureBoxes()) {
                // The page's foot is its height less the bottom inset. A box ending past it, even
                // by more than half a pixel, would be cut off from the reader.
                EXPECT_LE(box.rect.maxY(), foot + 0.5) << box.rect;
                ++seenPictures;
            }
            seenAfter = seenAfter || layout->text().find("AFTER") != std::string::npos;
            // Stops when the reader cannot swipe further, which is at the last page.
            if (!renderer->swipe(companion::RendererSwipe::Next))
                break;
            base::RunLoop::main().runUntilIdle();
        }
        // Exactly four, so every picture was reached and none was shown on two pages.
        EXPECT_EQ(seenPictures, 4u);
        EXPECT_TRUE(seenAfter);
    }
}

TEST(BookStyle, APictureThatCannotBeDrawnLeavesItsAltText)
{
    struct Case {
        const char* name;
        // Writes whatever stands in the book at the picture's path, given also a path in a folder
        // outside the book.
        std::function<void(const std::filesystem::path& picture, const std::filesystem::path& outside)> write;
    };
    const Case cases[] = {
        { "a link out of the book",
            [](const auto& picture, const auto& outside) {
                companiontest::writeColourPicture(outside, 200, 100, 0, 0, 1);
                std::filesystem::create_directories(picture.parent_path());
                std::filesystem::create_symlink(outside, picture);
            } },
        { "pixels cut short after a whole header",
            [](const auto& picture, const auto&) {
                companiontest::writeColourPicture(picture, 200, 100, 0, 0, 1);
                // A valid picture cut to its first 60 bytes, which per the case name keeps its
                // header but loses the pixels.
                std::filesystem::resize_file(picture, 60);
            } },
        { "no picture at all", [](const auto& picture, const auto&) { companiontest::writeFile(picture, "not a picture"); } },
        { "a drawing larger than any picture may be",
            [](const auto& picture, const auto&) {
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="50000">)"
                    R"(<rect width="100000" height="50000" fill="#0000ff"/></svg>)");
            } },
        { "a drawing whose markup is broken",
            [](const auto& picture, const auto&) {
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                    R"(<rect width="200" height="100" fill="#0000ff"></svg>)");
            } },
        { "a drawing of more elements than any illustration holds",
            [](const auto& picture, const auto&) {
                std::string circles;
                // Thirty thousand identical circles, each of which would paint blue.
                for (int index = 0; index < 30'000; ++index)
                    circles += R"(<circle cx="100" cy="50" r="40" fill="#0000ff"/>)";
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)" + circles + "</svg>");
            } },
        // librsvg would decode these itself, past the limits every picture is held to.
        { "a drawing holding a picture in a data: address, its letters written as references",
            [](const auto& picture, const auto&) {
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100">)"
                    R"(<rect width="200" height="100" fill="#0000ff"/>)"
                    R"(<image width="10" height="10" xlink:href=" &#68;ata:image/png;base64,iVBORw0KGgo="/></svg>)");
            } },
        { "a drawing declaring an entity",
            [](const auto& picture, const auto&) {
                companiontest::writeFile(picture,
                    R"(<!DOCTYPE svg [<!ENTITY d "data">]>)"
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                    R"(<rect width="200" height="100" fill="#0000ff"/></svg>)");
            } },
        // Drawings whose only content is what they may not reach draw nothing at all.
        { "a drawing holding only a picture in a data: address",
            [](const auto& picture, const auto&) {
                // The drawing's only content is an embedded data address, so if that is refused
                // nothing at all is drawn.
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100">)"
                    R"(<image width="200" height="100" xlink:href="data:image/png;base64,iVBORw0KGgo="/></svg>)");
            } },
        { "a drawing holding only a picture outside the book",
            [](const auto& picture, const auto& outside) {
                // Reaches the outside picture twice, by a bare path and by a file: address.
                companiontest::writeColourPicture(outside, 200, 100, 0, 0, 1);
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100">)"
                    R"(<image width="200" height="100" xlink:href=")"
                        + outside.string() + R"("/><image width="200" height="100" href="file://)" + outside.string()
                        + R"("/></svg>)");
            } },
        { "a drawing using only another file and itself",
            [](const auto& picture, const auto& outside) {
                // Uses a rectangle from a separate file, and a group that uses itself.
                companiontest::writeFile(outside.parent_path() / "other.svg",
                    R"(<svg xmlns="http://www.w3.org/2000/svg"><rect id="r" width="200" height="100" fill="#0000ff"/></svg>)");
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100">)"
                    R"(<use xlink:href="file://)" + (outside.parent_path() / "other.svg").string()
                        + R"(#r"/><g id="a"><use xlink:href="#a"/></g></svg>)");
            } },
        { "a drawing of no height",
            [](const auto& picture, const auto&) {
                // A negative width and a zero height, around a rectangle that would paint blue.
                companiontest::writeFile(picture,
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="-50" height="0">)"
                    R"(<rect width="200" height="100" fill="#0000ff"/></svg>)");
            } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Fresh folders for every case. "elsewhere" is outside the book, for the cases that point
        // out of it.
        TemporaryFolder folder, elsewhere;
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<p>Above.</p><p><img src="plate.png" width="200" height="100" alt="the lost plate"/></p>)") } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(folder.path(), book);
        // The picture is always named plate.png in the book, whatever the case puts there.
        testCase.write(folder.path() / "OEBPS/plate.png", elsewhere.path() / "plate.png");

        ui::EnvironmentScope environment;
        auto [owner, renderer] = openOnTablet(folder);
        ASSERT_EQ(renderer->getActivePages().size(), 1u);
        const auto* layout = renderer->textLayoutForPage(0);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->pictureBoxes().size(), 1u);
        const ui::Rect box = layout->pictureBoxes().front().rect;
        // Waits for decoding to finish, so that any picture that could be decoded would already
        // appear in the painting.
        renderer->pictures()->waitForDecoding();
        Painted painted = paintPage(*renderer, 0);
        size_t ink = 0, blue = 0;
        for (double x = box.minX() + 2; x < box.maxX() - 2; x += 1) {
            for (double y = box.minY() + 2; y < box.maxY() - 2; y += 1) {
                auto colour = painted.at({ x, y });
                // Dark pixels, with red and blue both low, count the alternative text. The pure
                // blue of any drawn picture has a high blue channel and is not counted.
                ink += colour[0] < 128 && colour[2] < 128 ? 1 : 0;
                // Every case draws only in pure blue, so a single exact-blue pixel means some of
                // the picture was drawn.
                blue += colour == std::array<int, 3> { 0, 0, 255 } ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 20u) << "its alternative text";
        EXPECT_EQ(blue, 0u) << "nothing of the picture";
    }
}

// A byte of another encoding in a chapter (a Latin-1 "é", a stray 0xFF, a sequence cut
// short, a reference to half a surrogate pair) is read as U+FFFD where the text is taken from
// the chapter, so everything after sees one valid text: the page paints, and its layout holds
// the same text the book's search and positions count in.
TEST(BookStyle, BytesOfAnotherEncodingAreReadAsReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // Each case starts with "Caf" followed by a piece that is not valid UTF-8 or names no
    // character, then plain words.
    const std::pair<const char*, std::string> cases[] = {
        { "Latin-1", "Caf\xE9 au lait" },
        { "a stray byte", "Caf\xFF au lait" },
        { "a sequence cut short", "Caf\xE2\x82 au lait" },
        { "half a surrogate pair", "Caf&#xD800; au lait" },
    };
    for (const auto& [name, words] : cases) {
        SCOPED_TRACE(name);
        // The same bad piece also goes into an image's alt, where words.substr(3) drops the "Caf"
        // that the literal already writes.
        auto extracted = companion::extractXhtmlText(xhtmlChapter("<p>" + words + R"(</p><p><img src="x.png" alt="Caf)"
            + words.substr(3) + R"("/></p>)"));
        EXPECT_TRUE(base::isValidUtf8(extracted.text)) << extracted.text;
        // The bad piece becomes exactly one replacement character right after "Caf". That holds
        // for the two-byte cut sequence and the surrogate reference alike.
        EXPECT_EQ(extracted.text.substr(0, 3 + replacement.size()), "Caf" + replacement);
        ASSERT_EQ(extracted.pictures.size(), 1u);
        EXPECT_TRUE(base::isValidUtf8(extracted.pictures.front().alt));
    }

    // Through the whole book: the chapter's stored text and the page's layout must agree on the
    // replaced text.
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter("<p>A caf\xE9 by the sea, where the \xFF wind blows.</p>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    ui::EnvironmentScope environment;
    auto [owner, renderer] = openOnTablet(folder);
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    // Null if the opened book is not an EPUBBookVO, which the assertion then reports.
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    auto content = epub->chapters.front()->content();
    ASSERT_TRUE(content);
    const std::string& chapterText = content->text;
    EXPECT_EQ(chapterText, "A caf" + replacement + " by the sea, where the " + replacement + " wind blows.");
    ASSERT_TRUE(renderer->textLayoutForPage(0));
    // The layout holds exactly the chapter's text, so offsets counted by search and positions
    // match those on the page.
    EXPECT_EQ(renderer->textLayoutForPage(0)->text(), chapterText);

    Painted painted = paintPage(*renderer, 0);
    ASSERT_GT(painted.width, 0);
    // A failed cairo status would mean the page's drawing broke on the text; the message prints
    // the status.
    EXPECT_EQ(painted.status, CAIRO_STATUS_SUCCESS) << cairo_status_to_string(painted.status);
}

// Character references read as a browser reads them, in a chapter without a document type:
// HTML's names, numbers 0x80 to 0x9F as windows-1252 (the five it leaves undefined stay
// themselves). One that names no character keeps the text after it: one that is no reference
// at all stays as it was written, a number naming no character is read as U+FFFD.
TEST(BookStyle, CharacterReferencesReadAsInABrowserAndKeepTheTextAfterThem)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // Named references, a name in the wrong case ("&EACUTE;") or without its semicolon, numeric
    // ones in the 0x80 to 0x9F range, and numbers out of range, zero or a lone surrogate. The
    // twenty-digit number is larger than any 64-bit integer and must still come out as one
    // replacement. "&#;" and "&#xZZZ;" are not references and stay as written.
    const std::pair<const char*, std::string> cases[] = {
        { "&eacute;", "\xC3\xA9" },
        { "&Eacute;", "\xC3\x89" },
        { "&nbsp;", "\xC2\xA0" },
        { "&yuml;", "\xC3\xBF" },
        { "&mdash;", "\xE2\x80\x94" },
        { "&hellip;", "\xE2\x80\xA6" },
        { "&OElig;", "\xC5\x92" },
        { "&euro;", "\xE2\x82\xAC" },
        { "&thetasym;", "\xCF\x91" },
        { "&Omega;", "\xCE\xA9" },
        { "&rArr;", "\xE2\x87\x92" },
        { "&diams;", "\xE2\x99\xA6" },
        { "&lang;", "\xE2\x9F\xA8" },
        { "&apos;", "'" },
        { "&amp;eacute;", "&eacute;" },
        { "&eacute", "&eacute" },
        { "&EACUTE;", "&EACUTE;" },
        { "&#150;", "\xE2\x80\x93" },
        { "&#146;", "\xE2\x80\x99" },
        { "&#x80;", "\xE2\x82\xAC" },
        { "&#x9f;", "\xC5\xB8" },
        { "&#x81;", "\xC2\x81" },
        { "&#141;", "\xC2\x8D" },
        { "&#x8F;", "\xC2\x8F" },
        { "&#144;", "\xC2\x90" },
        { "&#x9D;", "\xC2\x9D" },
        { "&#160;", "\xC2\xA0" },
        { "&#xZZZ;", "&#xZZZ;" },
        { "&#99999999;", replacement },
        { "&#99999999999999999999;", replacement },
        { "&#x110000;", replacement },
        { "&#0;", replacement },
        { "&#x0;", replacement },
        { "&#xDFFF;", replacement },
        { "&bogus;", "&bogus;" },
        { "&#;", "&#;" },
        { "&#65;", "A" },
    };
    for (const auto& [reference, shown] : cases) {
        SCOPED_TRACE(reference);
        // The reference goes in three places: the text, followed by an <em>; a title attribute,
        // which adds nothing to the text; and an image's alt.
        auto extracted = companion::extractXhtmlText(xhtmlChapter(
            std::string("<p>before ") + reference + R"( after <em>and more</em></p><p title="x)" + reference
            + R"(">Next</p><p><img src="a.png" alt="x)" + reference + R"(y"/></p>)"));
        // Compares the text up to its last newline, which leaves out the picture's line at the
        // end.
        EXPECT_EQ(extracted.text.substr(0, extracted.text.rfind('\n')), "before " + shown + " after and more\nNext");
        EXPECT_TRUE(base::isValidUtf8(extracted.text));
        // Exactly one emphasis run, the <em> after the reference. That run exists only if the
        // markup after the reference is still read as markup.
        EXPECT_EQ(extracted.emphasis.size(), 1u) << "the markup after it is read as markup";
        ASSERT_EQ(extracted.pictures.size(), 1u);
        EXPECT_EQ(extracted.pictures.front().alt, "x" + shown + "y") << "in an attribute as in the text";
    }
}

// A chapter that declares itself ISO-8859-1 or windows-1252 is read in that encoding: its
// accented letters and typographic quotes come through as themselves. A chapter declaring
// any other encoding is read as UTF-8, each stray byte a U+FFFD.
TEST(BookStyle, AChapterDeclaredLatin1IsReadInItsEncoding)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // A line of single-byte characters as a Latin-1 or windows-1252 chapter would hold them. Read
    // as UTF-8, each non-ASCII byte would be invalid.
    const std::string words = "Caf\xE9 na\xEFve \xC5ngstr\xF6m \x93quoted\x94";
    // Builds a whole chapter starting with an XML declaration of the given encoding, in the given
    // quote style, with the same bytes in both the text and an alt attribute.
    auto declared = [&](const std::string& encoding, const std::string& quote) {
        return "<?xml version=\"1.0\" encoding=" + quote + encoding + quote
            + "?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>" + words
            + "</p><p><img src=\"x.png\" alt=\"\xE9t\xE9\"/></p></body></html>";
    };
    // The same words as UTF-8, expected from both the ISO-8859-1 and the windows-1252
    // declarations.
    const std::string read = "Caf\xC3\xA9 na\xC3\xAFve \xC3\x85ngstr\xC3\xB6m \xE2\x80\x9Cquoted\xE2\x80\x9D";
    const std::tuple<const char*, std::string, std::string> cases[] = {
        { "ISO-8859-1", declared("ISO-8859-1", "\""), read },
        { "windows-1252, single quotes, lower case", declared("windows-1252", "'"), read },
        { "another encoding", declared("Shift_JIS", "\""),
            "Caf" + replacement + " na" + replacement + "ve " + replacement + "ngstr" + replacement + "m " + replacement
                + "quoted" + replacement },
    };
    for (const auto& [name, chapter, expected] : cases) {
        SCOPED_TRACE(name);
        auto extracted = companion::extractXhtmlText(chapter);
        // Only the first line is compared; the line after it is the picture's.
        EXPECT_EQ(extracted.text.substr(0, extracted.text.find('\n')), expected);
        ASSERT_EQ(extracted.pictures.size(), 1u);
        EXPECT_TRUE(base::isValidUtf8(extracted.pictures.front().alt));
    }

    // Through the book: the chapter's text as search and positions see it.
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The encoding name in lower case still selects Latin-1, as the expectation below shows.
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", declared("iso-8859-1", "\"") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    // Loads the book directly, without a renderer. The result carries either the book or an error
    // whose description is printed on failure.
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto content = loaded.value()->chapters.front()->content();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text.substr(0, content->text.find('\n')), read);
}

} // namespace
