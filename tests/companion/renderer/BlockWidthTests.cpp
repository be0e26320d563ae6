// A block's own width (CSS width and max-width): the room it takes in the column it is set in,
// placed by its auto margins or its direction, and the same lines in the layout and in the
// pages cut.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using companiontest::xhtmlChapter;

// The outermost box of `body`, fitted into a column `column` wide.
lectoro::EPUBBlockBox fittedBox(const std::string& body, double column)
{
    // Extraction turns the chapter into text plus a list of block boxes, and those boxes still
    // hold the width the style gave them until they are fitted.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    EXPECT_FALSE(extracted.boxes.empty()) << body;
    // With no boxes a default box comes back, so nothing indexes an empty vector; the EXPECT above
    // has already recorded the failure.
    if (extracted.boxes.empty())
        return {};
    // The margins the callers read are the ones this call leaves in the boxes, so it has to run
    // before back() is taken.
    companion::fitBlockBoxes(extracted.boxes, column, 800);
    return extracted.boxes.back();
}

TEST(BlockWidths, ABlockTakesItsOwnWidthWhereItsMarginsPutIt)
{
    // Each case gives a style for a div around one paragraph, the column it is fitted into, and
    // the left and right margins expected after fitting.
    struct Case {
        const char* name;
        std::string style;
        double column;
        double left; // the margins the block ends with
        double right;
    };
    // Worked numbers: 10em in 400 leaving 240 means a block 160 wide, so an em is 16 here. A
    // centred 60% of 400 is 240, which leaves 160 split as 80 and 80. With padding 10 and border 5
    // on each side, the 200 wide block takes 230, and (400 - 230) / 2 gives 85. A 5px width is
    // raised to a quarter of 400, which is 100, leaving 300. A right margin of 20 beside a left
    // auto one gives 400 - 100 - 20 = 280 on the left.
    const std::vector<Case> cases = {
        { "pixels, at the start", "width: 200px", 400, 0, 200 },
        { "a share of the column", "width: 50%", 400, 0, 200 },
        { "the same share of a wider column", "width: 50%", 900, 0, 450 },
        { "ems", "width: 10em", 400, 0, 240 },
        { "centred by auto margins", "width: 60%; margin: 0 auto", 400, 80, 80 },
        { "centred in a turned tablet's column", "width: 60%; margin: 0 auto", 900, 180, 180 },
        { "a left auto margin puts it at the end", "width: 100px; margin-left: auto", 400, 300, 0 },
        { "right to left, at the right", "width: 100px; direction: rtl", 400, 300, 0 },
        { "right to left, centred all the same", "width: 100px; direction: rtl; margin: 0 auto", 400, 150, 150 },
        { "its padding and border outside its width", "width: 200px; padding: 0 10px; border: 5px solid; margin: 0 auto",
            400, 85, 85 },
        { "a set margin kept beside an auto one", "width: 100px; margin: 0 20px 0 auto", 400, 280, 20 },
        { "never wider than its room", "width: 800px; margin: 0 auto", 400, 0, 0 },
        { "a share over 100 is the whole room", "width: 150%", 400, 0, 0 },
        { "max-width alone", "max-width: 50%", 400, 0, 200 },
        { "max-width bounds a wider width", "width: 300px; max-width: 50%", 400, 0, 200 },
        { "max-width over the width leaves it", "width: 100px; max-width: 300px", 400, 0, 300 },
        { "never narrower than a quarter of the column", "width: 5px", 400, 0, 300 },
        { "nothing but the width is auto", "width: auto; margin: 0 auto; background: #eee", 400, 0, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto box = fittedBox(R"(<div style=")" + testCase.style + R"("><p>Words</p></div>)", testCase.column);
        // Margins are indexed top, right, bottom, left, so [3] is the left margin and [1] the
        // right.
        EXPECT_NEAR(box.margin[3], testCase.left, 0.01);
        EXPECT_NEAR(box.margin[1], testCase.right, 0.01);
    }
}

TEST(BlockWidths, AShareIsOfTheWidthInsideTheBlocksRoundIt)
{
    // Two nested divs give two boxes, the outer at index 0 and the inner at index 1.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        R"(<div style="width: 50%; padding: 0 20px"><div style="width: 50%; margin: 0 auto"><p>Words</p></div></div>)"));
    ASSERT_EQ(extracted.boxes.size(), 2u);
    // Worked numbers for a column of 440: the outer block's 50% is 220, plus 20 of padding on each
    // side makes 260, so its right margin is 440 - 260 = 180. The inner block's 50% is taken of
    // those 220, not of 440, giving 110 wide and (220 - 110) / 2 = 55 on each side.
    companion::fitBlockBoxes(extracted.boxes, 440, 800);
    // The outer block: 220 wide inside its padding, 220 over to its right.
    EXPECT_NEAR(extracted.boxes[0].margin[1], 180, 0.01);
    // The inner one: half of those 220, centred in them.
    EXPECT_NEAR(extracted.boxes[1].margin[3], 55, 0.01);
    EXPECT_NEAR(extracted.boxes[1].margin[1], 55, 0.01);
}

TEST(BlockWidths, APictureAListAndATableKeepTheirOwnSizing)
{
    // A list and a table given width: 50% come out of extraction with width and widthShare both 0
    // on every box, so no block width is carried for them.
    for (const char* body : { R"(<ul style="width: 50%; background: #eee"><li>An item</li></ul>)",
             R"(<table style="width: 50%; background: #eee"><tr><td>A cell</td></tr></table>)" }) {
        SCOPED_TRACE(body);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
        for (const auto& box : extracted.boxes) {
            EXPECT_EQ(box.width, 0);
            EXPECT_EQ(box.widthShare, 0);
        }
    }
}

// The centred block's lines and background take 60 % of the column on a phone and on a
// turned tablet's page, and the pages cut hold the lines their layout sets: the same pages
// as a block given the margins the width leaves.
TEST(BlockWidths, LinesAndPagesKeepTheBlocksWidth)
{
    // Four hundred words, every ninth the longer "paragraphs", make the block run over more than
    // one page at both sizes, which the page count check below needs.
    std::string words;
    for (int word = 0; word < 400; ++word)
        words += word % 9 == 0 ? "paragraphs " : "words ";
    const std::string body = "<p>Before the block.</p>" + std::string(R"(<div class="narrow"><p>)") + words
        + "</p></div><p>After the block.</p>";
    // A phone-shaped page and a wider tablet-shaped one, so the 60% is checked against two column
    // widths.
    for (ui::Size pageSize : { ui::Size { 390, 844 }, ui::Size { 590, 820 } }) {
        SCOPED_TRACE(pageSize.width);
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, pageSize);
        const double column = layout.lineWidth();
        auto extracted = companion::extractXhtmlText(
            xhtmlChapter(body, "<style>.narrow { width: 60%; margin: 0 auto; background: #fd8 }</style>"));
        // A centred 60% leaves 40% of the column, 20% on each side. For a column of 300, that is a
        // block 180 wide between margins of 60px, the same placement written as plain margins.
        const std::string margins = std::to_string(column * 0.2) + "px";
        auto asMargins = companion::extractXhtmlText(xhtmlChapter(
            body, "<style>.narrow { margin: 0 " + margins + "; background: #fd8 }</style>"));
        // The two texts must match byte for byte, because page starts are byte offsets into them
        // and are compared below.
        ASSERT_EQ(extracted.text, asMargins.text);
        lectoro::EPUBChapterContent content, marginContent;
        content.boxes = extracted.boxes;
        marginContent.boxes = asMargins.boxes;
        auto pages = companion::paginateText(extracted.text, layout, content);
        // Equal starts mean the width moves no page break compared with the block given plain
        // margins.
        EXPECT_EQ(pages.starts(), companion::paginateText(asMargins.text, layout, marginContent).starts());
        ASSERT_GT(pages.count(), 1u);
        companion::PageTextStyle style = layout.textStyle();
        style.boxes = extracted.boxes;
        const double left = layout.insets.left;
        const double bottom = layout.pageSize.height - layout.insets.bottom;
        // Each page is laid out from its own slice of the text, with the style cut to that byte
        // range.
        for (size_t index = 0; index < pages.count(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index));
            auto [start, end] = pages.range(index);
            companion::PageTextLayout page(
                extracted.text.substr(start, end - start), layout.pageSize, style.forRange(start, end, extracted.text));
            for (const auto& run : page.runs())
                EXPECT_LE(run.rect.maxY(), bottom + 0.5);
            auto drawn = page.blockBoxes();
            // Each page is expected to draw exactly one block box, the narrow div's, including the
            // first and last pages where the block only starts or ends.
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_NEAR(drawn[0].rect.minX(), left + column * 0.2, 0.01);
            EXPECT_NEAR(drawn[0].rect.size.width, column * 0.6, 0.01);
            const auto& box = page.style().boxes[drawn[0].box];
            for (const auto& run : page.runs()) {
                // Runs outside the box's byte range, the paragraphs before and after it, are
                // skipped; only the block's own lines must lie within its drawn rectangle.
                if (run.byteStart < box.start || run.byteStart >= box.end)
                    continue;
                EXPECT_GE(run.rect.minX(), drawn[0].rect.minX() - 0.01);
                EXPECT_LE(run.rect.maxX(), drawn[0].rect.maxX() + 0.01);
            }
        }
    }
}

} // namespace
