// A paragraph's first line as ::first-line sets it: read beside the text (which keeps its
// letters and offsets), applied by the layout as it breaks the paragraph, so the words it
// reaches depend on the column's width; the cut of pages measures the line as the layout does.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PagesAsLaidOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using companiontest::xhtmlChapter;

// The first paragraph carries the class the sheet's rule names; the second has no rule, so every
// run past the lead's first line should show the body's face and no colour.
const std::string lead = "<p class=\"lead\">It was late in the autumn when the carter came down the hill with his last load "
                         "of the year, and the village turned out to watch him pass.</p><p>Nobody spoke of the bridge.</p>";
// One rule sets five properties at once, so each can be checked on the single entry it yields:
// size as a ratio of 1.5, bold, colour, case and underline.
const std::string leadSheet = "<style>.lead::first-line { font-size: 1.5em; font-weight: bold; color: #c00000;"
                              " text-transform: uppercase; text-decoration: underline }</style>";

// Copies the extracted side tables, firstLines among them, onto the style the layout is given, so
// the page is set with the first-line look the tests then check.
companion::PageTextStyle styleOf(const companion::XhtmlText& extracted, const companion::ReflowLayout& layout)
{
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.emphasis = extracted.emphasis;
    style.paragraphs = extracted.paragraphs;
    style.colors = extracted.colors;
    style.firstLines = extracted.firstLines;
    return style;
}

TEST(FirstLine, IsReadBesideTheTextForTheFirstParagraphOfWhatItNames)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(lead, leadSheet));
    // The rule leaves the text itself alone: it matches the text extracted without the sheet, so
    // the offsets in firstLines point into the same string.
    EXPECT_EQ(extracted.text, companion::extractXhtmlText(xhtmlChapter(lead)).text);
    ASSERT_EQ(extracted.firstLines.size(), 1u);
    const auto& line = extracted.firstLines[0];
    // The lead is the chapter's first paragraph, so its first line begins at the text's first
    // byte.
    EXPECT_EQ(line.start, 0u);
    EXPECT_EQ(line.bold, true);
    EXPECT_FALSE(line.italic);
    EXPECT_DOUBLE_EQ(line.size, 1.5);
    EXPECT_EQ(line.textCase, lectoro::EPUBTextCase::Uppercase);
    // #c00000 is packed with its alpha as the lowest byte, full, giving 0xC00000FF.
    EXPECT_EQ(line.color, 0xC00000FFu);
    EXPECT_EQ(line.decoration, lectoro::EPUBTextDecoration::Underline);

    // A block opening with another shares its first line, the inner block's rules over the
    // outer's; a block without text has none; a rule for another element reaches nothing.
    auto nested = companion::extractXhtmlText(xhtmlChapter(
        R"(<div class="a"></div><p>Between</p><div class="a"><p class="b">Inner text</p></div><p>After</p>)",
        "<style>.a::first-line { font-style: italic; color: blue } .b::first-line { color: green } h2::first-line { color: red }</style>"));
    // The empty div.a has no text, "Between" and "After" have no rule, and no h2 is present, so
    // the second div.a, opening with p.b, gives the one entry.
    ASSERT_EQ(nested.firstLines.size(), 1u);
    EXPECT_EQ(nested.firstLines[0].start, nested.text.find("Inner"));
    // Italic comes from .a, which .b does not set; the colour is .b's green (0x008000FF) over .a's
    // blue.
    EXPECT_EQ(nested.firstLines[0].italic, true);
    EXPECT_EQ(nested.firstLines[0].color, 0x008000FFu);
}

TEST(FirstLine, TheFirstLineTakesItsLookAsFarAsTheColumnLetsItReach)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(lead, leadSheet));
    const std::string& text = extracted.text;
    std::set<size_t> firstLineEnds;
    for (const double width : { 360.0, 900.0 }) {
        SCOPED_TRACE(width);
        // Only the page's width changes between the two passes, so any shift of the first line's
        // end comes from the column.
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { width, 800 });
        companion::PageTextLayout page(text, layout.pageSize, styleOf(extracted, layout));
        const auto runs = page.runs();
        ASSERT_FALSE(runs.empty());
        // The first run's top marks the first line; runs are taken as part of it when their minY
        // equals that top exactly.
        const double top = runs.front().rect.minY();
        // Later runs are compared with this face by address, so they must share this very body
        // face at the layout's size.
        const auto& body = glyphAdvances(companion::TextFace::Body, layout.fontSize);
        size_t firstLineEnd = 0, later = 0;
        for (const auto& run : runs) {
            const std::string written = text.substr(run.byteStart, run.byteEnd - run.byteStart);
            if (run.rect.minY() == top) {
                // Bold capitals at one and a half times the size, in the line's colour.
                EXPECT_EQ(run.drawn.size(), written.size());
                // The drawn string replaces the written one for the capitals: same byte length,
                // with no lower-case ASCII letter left in it.
                EXPECT_TRUE(std::none_of(run.drawn.begin(), run.drawn.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << run.drawn;
                EXPECT_EQ(run.face->face(), companion::TextFace::Heading);
                EXPECT_NEAR(run.face->pointSize(), body.pointSize() * 1.5, 0.25);
                ASSERT_TRUE(run.color);
                // Runs come in the text's order here, so the last run on the top line leaves its
                // byteEnd as the first line's end.
                firstLineEnd = run.byteEnd;
            } else {
                // Past the first line, runs draw the written text as it is (drawn stays empty),
                // with no colour of their own.
                EXPECT_TRUE(run.drawn.empty()) << written;
                EXPECT_FALSE(run.color);
                EXPECT_EQ(run.face, &body);
                ++later;
            }
        }
        // More than three runs below the first line show the lead reaches past it at both widths.
        EXPECT_GT(later, 3u);
        // The set keeps distinct ends only; two of them show the break moved with the column.
        firstLineEnds.insert(firstLineEnd);
        // The underline reaches the first line's end and no further.
        const auto lines = page.decorationLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].byteStart, 0u);
        EXPECT_EQ(lines[0].byteEnd, firstLineEnd);
        // Ranges count in the text as written.
        auto word = page.rangeOfWords(2, 2);
        ASSERT_TRUE(word);
        EXPECT_EQ(page.substring(*word), "was");
    }
    EXPECT_EQ(firstLineEnds.size(), 2u) << "a wider column's first line reaches further";
}

TEST(FirstLine, PagesCutHoldTheLinesTheirLayoutSets)
{
    std::string body;
    // Thirty paragraphs, numbered so no two are alike, each opening its own first line.
    for (int paragraph = 0; paragraph < 30; ++paragraph)
        body += "<p>Each paragraph opens on a larger first line: the quick brown fox jumps over the lazy dog and the "
                "carter comes down the hill " + std::to_string(paragraph) + "</p>";
    // The rule reaches every p, so each paragraph's first line is set at 1.6 times the size.
    const std::string css = "<style>p::first-line { font-size: 1.6em; font-variant: small-caps }</style>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body, css));
    auto plain = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.text, plain.text);
    ASSERT_EQ(extracted.firstLines.size(), 30u);
    // A small 420 by 640 page at text step 3 makes the larger first lines cost whole pages.
    auto layout = companion::reflowLayoutFor(3, 0, 0, 0, { 420, 640 });
    lectoro::EPUBChapterContent content;
    // Only firstLines is set on the content, so the page counts below differ by the first lines
    // alone.
    content.firstLines = extracted.firstLines;
    auto pages = companion::paginateText(extracted.text, layout, content);
    auto plainPages = companion::paginateText(plain.text, layout, lectoro::EPUBChapterContent {});
    // The taller first lines take more room, so the same text needs more pages than the plain cut.
    EXPECT_GT(pages.count(), plainPages.count());

    // The cut pages are checked against layouts built with the same style styleOf gives, first
    // lines included.
    companiontest::expectPagesHoldTheirLayoutsLines(extracted.text, pages, layout, styleOf(extracted, layout));
}

} // namespace
