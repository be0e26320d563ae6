// Preformatted text in a flowing chapter (pre, white-space: pre, pre-wrap, pre-line): its line
// breaks and spaces are the text's own, and each of its lines is laid out where the source's
// starts, its indent kept, on the page it falls on as in one long column.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using companiontest::xhtmlChapter;

TEST(PreformattedText, KeepsItsBreaksAndSpacesInTheText)
{
    struct Case {
        const char* markup;
        const char* text;
    };
    const Case cases[] = {
        // The break right after <pre> is the markup's; the next one is a blank line.
        { "<pre>\n\nblank above</pre>", "\nblank above" },
        { "<pre><code>\nkept</code></pre>", "\nkept" },
        // The break ending the block's last line is the block's own; one more is a blank line.
        { "<p>a</p><pre>b\n</pre><p>c</p>", "a\nb\nc" },
        { "<p>a</p><pre>b\n\n</pre><p>c</p>", "a\nb\n\nc" },
        { "<p>a</p><pre>\n\nb</pre>", "a\n\nb" },
        // Spaces opening a line, runs of them, and tabs to the next of every eight columns.
        { "<p>a</p><pre>\n  x  y\n\tz\nab\tc</pre>", "a\n  x  y\n        z\nab      c" },
        { "<div style=\"white-space: pre-wrap\">\nx <b>y\n  z</b></div>", "\nx y\n  z" },
        { "<p style=\"white-space: break-spaces\">x  y</p>", "x  y" },
        // pre-line keeps the breaks, but a run of spaces is one, and none stands by a break.
        { "<p style=\"white-space: pre-line\">  one   two \n  three</p>", "one two\nthree" },
        // The rest collapse as ever.
        { "<pre style=\"white-space: normal\">x\n   y</pre>", "x y" },
        { "<p style=\"white-space: nowrap\">x\n   y</p>", "x y" },
        { "<pre>x</pre><p>  y\n z</p>", "x\ny z" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.markup);
        EXPECT_EQ(companion::extractXhtmlText(xhtmlChapter(testCase.markup)).text, testCase.text);
    }
}

TEST(PreformattedText, AnchorsAndIndentsCountTheKeptBreaks)
{
    auto extracted
        = companion::extractXhtmlText(xhtmlChapter("<p>a</p><pre>\n\n<span id=\"in\">b</span>\nc</pre>"));
    ASSERT_EQ(extracted.text, "a\n\nb\nc");
    ASSERT_EQ(extracted.anchors.size(), 1u);
    EXPECT_EQ(extracted.anchors[0].second, extracted.text.find('b'));
    // Kept breaks no letter follows are never written: an anchor after them is at the text's end.
    extracted = companion::extractXhtmlText(xhtmlChapter("<pre>b\n\n\n\n<span id=\"after\"></span></pre>"));
    ASSERT_EQ(extracted.text, "b");
    ASSERT_EQ(extracted.anchors.size(), 1u);
    EXPECT_EQ(extracted.anchors[0].second, extracted.text.size());
    // The block's first line is indented; its other lines go on in it, as a browser sets them.
    extracted = companion::extractXhtmlText(
        xhtmlChapter("<p>a</p><pre style=\"text-indent: 2em\">b\nc\n</pre><p>d</p>"));
    ASSERT_EQ(extracted.text, "a\nb\nc\nd");
    ASSERT_EQ(extracted.paragraphs.size(), 2u);
    EXPECT_EQ(extracted.paragraphs[0].start, 2u);
    EXPECT_EQ(extracted.paragraphs[0].indent, 2);
    EXPECT_FALSE(extracted.paragraphs[0].keptLine);
    EXPECT_EQ(extracted.paragraphs[1].start, 4u);
    EXPECT_EQ(extracted.paragraphs[1].indent, 0);
    EXPECT_TRUE(extracted.paragraphs[1].keptLine);
}

int64_t unitsOf(const std::string& text, size_t byte)
{
    return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte)));
}

TEST(PreformattedText, EachLineStartsWhereTheSourcesDoesWithItsIndent)
{
    auto extracted = companion::extractXhtmlText(
        xhtmlChapter("<pre>\ndef f(x):\n    if x:\n\treturn 1\n  return 0\n</pre>"
                     "<p style=\"white-space: pre-line\">  Roses  are\n   red,\n violets blue</p>"));
    const std::string expected
        = "def f(x):\n    if x:\n        return 1\n  return 0\nRoses are\nred,\nviolets blue";
    ASSERT_EQ(extracted.text, expected);

    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.paragraphs = extracted.paragraphs;
    companion::PageTextLayout page(extracted.text, layout.pageSize, style);
    auto rectOf = [&](const std::string& word) {
        const size_t at = expected.find(word);
        return page.rectForRange({ unitsOf(expected, at), unitsOf(expected, at + word.size()) });
    };
    const double left = rectOf("def").minX();
    const double space = rectOf("  return 0").size.width - rectOf("return 0").size.width;
    ASSERT_GT(space, 0);
    struct Line {
        const char* word;
        int indent;
    };
    const Line lines[] = { { "def", 0 }, { "if x", 4 }, { "return 1", 8 }, { "return 0", 2 }, { "Roses", 0 },
        { "red,", 0 }, { "violets", 0 } };
    double above = -1;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.word);
        const ui::Rect rect = rectOf(line.word);
        EXPECT_NEAR(rect.minX(), left + line.indent * space / 2, 0.5);
        EXPECT_GT(rect.minY(), above) << "a line of its own";
        above = rect.minY();
    }
}

TEST(PreformattedText, ItsLinesStandAsCloseAsTheLinesOfAParagraph)
{
    // Paragraphs are set apart by the page's paragraph spacing; a listing's lines, its empty
    // ones included, follow one another at the line's height, on the page and in its cut.
    const std::string expected = "one\ntwo\nalpha\nbeta\n\ngamma\nthree";
    for (const char* markup :
        { "<p>one</p><p>two</p><pre>alpha\nbeta\n\ngamma</pre><p>three</p>",
            "<p>one</p><p>two</p><pre>\nalpha\nbeta\n\ngamma\n</pre><p>three</p>",
            "<p>one</p><p>two</p><p style=\"white-space: pre-wrap\">alpha\nbeta\n\ngamma</p><p>three</p>" }) {
        SCOPED_TRACE(markup);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(markup));
        ASSERT_EQ(extracted.text, expected);
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
        companion::PageTextStyle style = layout.textStyle(extracted.headings);
        style.paragraphs = extracted.paragraphs;
        ASSERT_GT(style.paragraphSpacing(), 0);
        companion::PageTextLayout page(extracted.text, layout.pageSize, style);
        auto topOf = [&](const std::string& word) {
            const size_t at = expected.find(word);
            return page.rectForRange({ unitsOf(expected, at), unitsOf(expected, at + word.size()) }).minY();
        };
        const double line = style.lineHeight;
        const double apart = line + style.paragraphSpacing();
        EXPECT_NEAR(topOf("two") - topOf("one"), apart, 0.5);
        EXPECT_NEAR(topOf("alpha") - topOf("two"), apart, 0.5);
        EXPECT_NEAR(topOf("beta") - topOf("alpha"), line, 0.5);
        EXPECT_NEAR(topOf("gamma") - topOf("beta"), 2 * line, 0.5);
        EXPECT_NEAR(topOf("three") - topOf("gamma"), apart, 0.5);
    }
}

TEST(PreformattedText, PagesCutAsTheLayoutSetsTheIndentedLines)
{
    // A long listing whose lines are indented to different depths: each page starts at a
    // line's own start, its spaces included, and sets each word where one long column does.
    std::string listing = "<pre>\n";
    for (int line = 0; line < 200; ++line)
        listing
            += std::string(static_cast<size_t>(line % 5) * 2, ' ') + "step " + std::to_string(line) + "();\n";
    listing += "</pre>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(listing));
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 300, 400 });
    lectoro::EPUBChapterContent content;
    content.paragraphs = extracted.paragraphs;
    auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_GT(pages.count(), 2u);
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.paragraphs = extracted.paragraphs;
    companion::PageTextLayout column(extracted.text, { layout.pageSize.width, 1e6 }, style);
    const double foot = layout.pageSize.height - layout.insets.bottom;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(index);
        auto [start, end] = pages.range(index);
        EXPECT_TRUE(start == 0 || extracted.text[start - 1] == '\n') << "starts inside a line";
        companion::PageTextLayout page(extracted.text.substr(start, end - start), layout.pageSize,
            style.forRange(start, end, extracted.text));
        double lowest = 0;
        for (const auto& run : page.runs()) {
            EXPECT_LE(run.rect.maxY(), foot + 0.5);
            lowest = std::max(lowest, run.rect.maxY());
            const size_t at = start + run.byteStart;
            const ui::Rect inColumn
                = column.rectForRange({ unitsOf(extracted.text, at), unitsOf(extracted.text, at + 1) });
            EXPECT_NEAR(run.rect.minX(), inColumn.minX(), 0.5)
                << extracted.text.substr(at, run.byteEnd - run.byteStart);
        }
        // A page the cut ends early would leave room for the listing's next line.
        if (index + 1 < pages.count())
            EXPECT_GT(lowest + style.lineHeight, foot - 0.5) << "room left for another line";
    }
}

} // namespace
