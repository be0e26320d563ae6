// Pictures and drop capitals floated to a side of the lines (CSS float and clear): what the
// chapter reader records, the lines beside and under a float, where a page is cut, and that
// the layout and the pagination agree on every line.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextFloats.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using companiontest::unitsBefore;
using companiontest::xhtmlChapter;

// Builds `count` words, each followed by a space, so any nonzero count ends in a space and zero
// gives an empty string. Every index whose remainder by 7 is 3 adds "longer words" instead, so
// words(8) reads "word word word longer words word word word word " and the first "longer" is
// always the fourth word.
std::string words(int count)
{
    std::string text;
    for (int word = 0; word < count; ++word)
        text += word % 7 == 3 ? "longer words " : "word ";
    return text;
}

// The chapter's text and the content record the pagination and layout read, filled from one
// extraction of the same markup.
struct Chapter {
    std::string text;
    lectoro::EPUBChapterContent content;
};

// A chapter whose pictures are `pictureWidth` by `pictureHeight` pixels (no file is read).
Chapter chapterOf(
    const std::string& body, const std::string& head = {}, int pictureWidth = 100, int pictureHeight = 100)
{
    // Wraps the body and head into a whole chapter document and reads it once; every field below
    // is copied from this single result, so offsets in the content match `text`.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body, head));
    Chapter chapter { extracted.text, {} };
    auto& content = chapter.content;
    content.headings = extracted.headings;
    content.emphasis = extracted.emphasis;
    content.paragraphs = extracted.paragraphs;
    content.pictures = extracted.pictures;
    // Each picture gets the same pixel size here, overwriting whatever the extraction recorded.
    for (auto& picture : content.pictures) {
        picture.pixelWidth = pictureWidth;
        picture.pixelHeight = pictureHeight;
    }
    content.boxes = extracted.boxes;
    content.firstLines = extracted.firstLines;
    content.floats = extracted.floats;
    content.clears = extracted.clears;
    return chapter;
}

// One cut page: its first byte in the chapter text, and its layout. The layout is optional so the
// entry can be pushed first and the layout built in place afterwards.
struct FloatPage {
    size_t start = 0;
    std::optional<companion::PageTextLayout> layout;
};

// The chapter's pages as cut, each laid out; and, as it checks, the pages hold the lines their
// layout sets: each page's lines end over its foot, and the first line of the next page laid
// out after them would not.
std::vector<FloatPage> pagesOf(const Chapter& chapter, const companion::ReflowLayout& layout)
{
    // The cut is taken from the pagination; each page is then laid out again on its own, so the
    // two must agree for the checks below to hold.
    auto pages = companion::paginateText(chapter.text, layout, chapter.content);
    companion::PageTextStyle style = layout.textStyle();
    // Gives the style the chapter's pictures, floats and clears, so that forRange can hand each
    // page its share of them.
    style.takePlacementOf(chapter.content);
    // The foot of the column: no run or picture may end below it, give or take half a point.
    const double bottom = layout.pageSize.height - layout.insets.bottom;
    std::vector<FloatPage> laidOut;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        auto [start, end] = pages.range(index);
        auto& page = laidOut.emplace_back(FloatPage { start, std::nullopt });
        // Restricts the chapter style to this page's bytes; the layout below is built from the
        // substring, so every run's byte offsets count from `start`.
        auto pageStyle = style.forRange(start, end, chapter.text);
        // Adds to the page's style the floats the cut carried onto this page, using the pagination
        // and the page index, so a float moved down from the previous page stands here.
        companion::keepCarriedFloats(pageStyle, style.floats, style.pictures, pages, index, 1, start, end);
        page.layout.emplace(chapter.text.substr(start, end - start), layout.pageSize, std::move(pageStyle));
        for (const auto& run : page.layout->runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.5)
                << chapter.text.substr(start + run.byteStart, run.byteEnd - run.byteStart);
        for (const auto& picture : page.layout->pictureBoxes())
            EXPECT_LE(picture.rect.maxY(), bottom + 0.5) << "a float is never cut";
        // The last page has no next line to try, so only the pages before it are checked for being
        // cut too early.
        if (index + 1 < pages.count()) {
            // The test range runs through the end of the next page. When the next page is the last
            // one, it runs to the chapter's end instead.
            const size_t further
                = index + 2 < pages.count() ? pages.range(index + 1).second : chapter.text.size();
            // This page and the next are laid out as one tall page. The first line after the cut
            // then shows where it would have stood had the cut come later.
            auto longerStyle = style.forRange(start, further, chapter.text);
            companion::keepCarriedFloats(longerStyle, style.floats, style.pictures, pages, index, 1, start, further);
            companion::PageTextLayout longer(chapter.text.substr(start, further - start), layout.pageSize, std::move(longerStyle));
            // The foot of the next page's first line: its words, and the floats standing at it.
            std::optional<double> lineTop, firstBelow;
            for (const auto& run : longer.runs()) {
                // The first run at or past the cut, with its offset measured from this page's
                // start, gives that line's top.
                if (run.byteStart >= end - start && !lineTop)
                    lineTop = run.rect.minY();
                // Runs whose tops lie within 10 points of that top are taken as the same line. The
                // lowest foot among them is the line's foot.
                if (lineTop && run.byteStart >= end - start && std::abs(run.rect.minY() - *lineTop) < 10)
                    firstBelow = std::max(firstBelow.value_or(0), run.rect.maxY());
            }
            for (const auto& picture : longer.pictureBoxes()) {
                // A float anchored at or past the cut that starts level with that line also
                // counts. Its foot can lie below the words' foot and so push the line off the
                // page.
                if (lineTop && longer.style().pictures[picture.picture].offset >= end - start
                    && std::abs(picture.rect.minY() - *lineTop) < 10)
                    firstBelow = std::max(firstBelow.value_or(0), picture.rect.maxY());
            }
            // The check is skipped when the page's last byte is a newline, that is, when the cut
            // falls just after a paragraph's end. Otherwise the line after the cut must reach past
            // the foot, or the cut left room unused.
            if (firstBelow && chapter.text[end - 1] != '\n')
                EXPECT_GT(*firstBelow, bottom - 0.5) << "the next page's first line would have fitted here";
        }
    }
    return laidOut;
}

TEST(Floats, TheReaderRecordsFloatsAndClears)
{
    // One markup case: the floats the reader should record, as start and end byte offsets, side
    // and margins, plus the number of clears it should record.
    struct Case {
        const char* name;
        std::string body;
        std::string head;
        std::vector<lectoro::EPUBFloat> floats; // offsets into the text
        size_t clears = 0;
    };
    // The three bytes the reader puts into the text for each picture.
    const std::string picture = "\xEF\xBF\xBC";
    // A float starting at the picture sits after the text before it. "Some " is 5 bytes, so that
    // picture spans 5 to 8. "Before" plus its one-byte paragraph break is 7, so the figure's
    // picture spans 7 to 10. A drop capital after a three-byte opening quote spans 0 to 4. Margins
    // are listed in the order CSS writes them: top, right, bottom, left.
    const std::vector<Case> cases = {
        { "a picture floated left, its margin kept",
            R"(<p><img src="a.png" style="float: left; margin: 0 8px 4px 0"/>Words</p>)", "",
            { { 0, 3, false, { 0, 8, 4, 0 } } } },
        { "a picture floated right by the sheet", R"(<p>Some <img class="f" src="a.png"/>words</p>)",
            "<style>.f { float: right }</style>", { { 5, 8, true, {} } } },
        { "a figure holding one picture",
            R"(<p>Before</p><figure style="float: right; width: 40%"><img src="a.png" style="width: 100%"/></figure><p>After</p>)",
            "", { { 7, 10, true, {} } } },
        { "a figure with a caption is a block",
            R"(<figure style="float: right; width: 40%"><img src="a.png"/><figcaption>A caption</figcaption></figure>)",
            "", {} },
        { "a drop capital", "<p>Once upon a time</p>",
            "<style>p::first-letter { float: left; font-size: 3em }</style>", { { 0, 1, false, {} } } },
        { "a drop capital with its opening quote", "<p>\xE2\x80\x9CYes,\xE2\x80\x9D she said</p>",
            "<style>p::first-letter { float: left; font-size: 3em }</style>", { { 0, 4, false, {} } } },
        { "float: none floats nothing", R"(<p><img src="a.png" style="float: none"/>Words</p>)", "", {} },
        { "a paragraph clearing both sides",
            R"(<p><img src="a.png" style="float: left"/>Words</p><p style="clear: both">Under</p>)", "",
            { { 0, 3, false, {} } }, 1 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.body, testCase.head));
        // The text is streamed on failure, so a wrong offset can be read against it.
        EXPECT_EQ(extracted.floats, testCase.floats) << extracted.text;
        EXPECT_EQ(extracted.clears.size(), testCase.clears);
        // The text is the one read without floats: positions and search keep their offsets.
        auto plain = companion::extractXhtmlText(xhtmlChapter(testCase.body));
        if (testCase.head.empty())
            EXPECT_EQ(extracted.text.find(picture), plain.text.find(picture));
    }
    auto figure = companion::extractXhtmlText(xhtmlChapter(
        R"(<figure style="float: right; width: 40%"><img src="a.png" style="width: 50%"/></figure>)"));
    ASSERT_EQ(figure.pictures.size(), 1u);
    // The picture's 50 % applies to a figure that is itself 40 % of the column: 0.5 × 40 = 20.
    EXPECT_DOUBLE_EQ(figure.pictures[0].widthPercent, 20) << "a share of the figure's share of the column";
    // A figure with its caption is a block of its width, at the right of its room.
    auto captioned = companion::extractXhtmlText(xhtmlChapter(
        R"(<figure style="float: right; width: 40%"><img src="a.png"/><figcaption>A caption</figcaption></figure>)"));
    // The captioned figure is recorded as a block box rather than a float (its case above expects
    // no floats).
    ASSERT_FALSE(captioned.boxes.empty());
    auto box = captioned.boxes.front();
    EXPECT_DOUBLE_EQ(box.widthShare, 0.4);
    std::vector<lectoro::EPUBBlockBox> fitted { box };
    // Fitting the 40 % box into a width of 500 leaves a content width of 0.4 × 500 = 200 once both
    // horizontal margins, borders and paddings are taken off.
    companion::fitBlockBoxes(fitted, 500, 800);
    const auto& sides = fitted[0];
    EXPECT_NEAR(500 - sides.margin[1] - sides.margin[3] - sides.border[1] - sides.border[3] - sides.padding[1]
            - sides.padding[3],
        200, 0.01);
    // Margins are in CSS order, so index 1 is the right margin and index 3 the left. The right one
    // stays as read, so the 300 points left over go to the left margin and push the box to the
    // column's right.
    EXPECT_EQ(sides.margin[1], box.margin[1]) << "what is left goes to the left";
    auto clear = companion::extractXhtmlText(xhtmlChapter(
        R"(<p><img src="a.png" style="float: left"/>Words</p><p style="clear: left">Under</p>)"));
    ASSERT_EQ(clear.clears.size(), 1u);
    // The clear starts at the cleared paragraph's first byte; `sides` is 1 for left here (the room
    // test below also uses 2 for right and 3 for both).
    EXPECT_EQ(clear.clears[0].start, clear.text.find("Under"));
    EXPECT_EQ(clear.clears[0].sides, 1);
}

// The room rules the layout and the pagination share.
TEST(Floats, TheRoomBesideFloats)
{
    std::vector<lectoro::EPUBFloat> none;
    std::vector<lectoro::EPUBClear> noClears;
    // A room starting with no recorded floats; the floats come from the place calls below.
    companion::FloatRoom room(none, noClears);
    EXPECT_TRUE(companion::FloatRoom::stands(60, 100));
    EXPECT_FALSE(companion::FloatRoom::stands(61, 100)) << "40 % of the line is left beside it at least";
    EXPECT_FALSE(companion::FloatRoom::stands(0, 100));
    // The arguments are the side (true for right), the size, the top, the column's left edge and
    // the column's width. The left float sits at x 20; the right one at 20 + 300 − 40 = 280.
    auto left = room.place(false, { 50, 100 }, 10, 20, 300);
    EXPECT_EQ(left, (ui::Rect { { 20, 10 }, { 50, 100 } }));
    auto right = room.place(true, { 40, 30 }, 10, 20, 300);
    EXPECT_EQ(right, (ui::Rect { { 280, 10 }, { 40, 30 } }));
    // A second left float stands beside the first.
    EXPECT_EQ(room.place(false, { 30, 20 }, 10, 20, 300).minX(), 70);
    // A line's top and left edge, and how much of the line the floats on each side should cover
    // there.
    struct Case {
        double top;
        double lineLeft;
        double left;
        double right;
    };
    // Floats now in the room: left ones cover y 10–110 (50 wide) and y 10–30 (30 wide), the right
    // one y 10–40 (40 wide). At 10 the left side is covered by 50 + 30 = 80. At 50 the first left
    // float reaches x 70; a line starting at 40 loses 30.
    for (auto [top, lineLeft, besideLeft, besideRight] : std::vector<Case> {
             { 0, 20, 0, 0 }, // above them all
             { 10, 20, 80, 40 }, // at their top
             { 40, 20, 50, 0 }, // at the right one's foot, beside the left ones
             { 50, 40, 30, 0 }, // lines set further in are shortened by what is left
             { 110, 20, 0, 0 }, // at the left one's foot
         }) {
        SCOPED_TRACE(top);
        // The width passed shrinks as the line starts further in, so the line's right end stays at
        // the column's right edge.
        auto beside = room.beside(top, lineLeft, 300 - (lineLeft - 20));
        EXPECT_NEAR(beside.left, besideLeft, 0.01);
        EXPECT_NEAR(beside.right, besideRight, 0.01);
    }
    // The sides are bits: 1 clears the left float's foot at 110, 2 the right float's foot at 40. A
    // top already below the floats, 200, is kept as it is.
    EXPECT_EQ(room.clearedTop(0, 1), 110);
    EXPECT_EQ(room.clearedTop(0, 2), 40);
    EXPECT_EQ(room.clearedTop(200, 3), 200);
    // Once the floats are left, nothing narrows a line any more.
    room.leaveAll();
    EXPECT_EQ(room.beside(10, 20, 300).left, 0);
}

TEST(Floats, LinesRunBesideAFloatAndUnderItTheWholeWidthAgain)
{
    for (bool right : { false, true }) {
        SCOPED_TRACE(right ? "right" : "left");
        const std::string side = right ? "right" : "left";
        auto chapter = chapterOf(R"(<p><img src="a.png" style="float: )" + side
            + R"(; width: 120px; height: 90px; margin: 0 10px"/>)" + words(120) + "</p>");
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 844 });
        auto pages = pagesOf(chapter, layout);
        ASSERT_FALSE(pages.empty());
        const auto& page = *pages[0].layout;
        const double columnLeft = layout.insets.left,
                     columnRight = layout.pageSize.width - layout.insets.right;
        auto pictures = page.pictureBoxes();
        ASSERT_EQ(pictures.size(), 1u);
        const ui::Rect picture = pictures[0].rect;
        EXPECT_NEAR(picture.size.width, 120, 0.5);
        EXPECT_NEAR(picture.minY(), layout.insets.top, 0.5);
        EXPECT_NEAR(right ? picture.maxX() : picture.minX(), right ? columnRight - 10 : columnLeft + 10, 0.5);
        size_t beside = 0, below = 0;
        for (const auto& run : page.runs()) {
            // A run whose top is above the picture's foot is taken as beside it. It must clear the
            // picture and its 10-point margin.
            if (run.rect.minY() < picture.maxY()) {
                ++beside;
                if (right)
                    EXPECT_LE(run.rect.maxX(), picture.minX() - 10 + 0.5);
                else
                    EXPECT_GE(run.rect.minX(), picture.maxX() + 10 - 0.5);
                EXPECT_FALSE(run.rect.intersects(picture));
            } else if (run.rect.minX() < columnLeft + 30) {
                ++below;
            }
        }
        EXPECT_GE(beside, 3u) << "the lines beside it";
        EXPECT_GE(below, 3u) << "the lines under it start at the column's edge";
    }
}

TEST(Floats, ALinesMarkRunsAcrossAPictureInItButAFloatIsMarkedApart)
{
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 844 });
    // A picture lower than the line, centred in it: the mark over the words round it is one
    // band of the line's height from the first word to the last, the picture inside.
    {
        // The last two arguments make the picture's pixel size 16 by 16, the same as its styled
        // size.
        auto chapter = chapterOf(
            R"(<p>Harbour <img src="a.png" style="width: 16px; height: 16px"/> pictures before the quay.</p>)",
            {}, 16, 16);
        auto pages = pagesOf(chapter, layout);
        ASSERT_FALSE(pages.empty());
        const auto& page = *pages[0].layout;
        const std::string& text = page.text();
        const size_t first = text.find("Harbour"), last = text.find("pictures");
        ASSERT_NE(last, std::string::npos);
        std::optional<ui::Rect> harbour, pictures;
        for (const auto& run : page.runs()) {
            if (run.byteStart == first)
                harbour = run.rect;
            // The run holding all 8 bytes of "pictures", even if it holds more.
            if (run.byteStart <= last && run.byteEnd >= last + 8)
                pictures = run.rect;
        }
        ASSERT_TRUE(harbour && pictures);
        const auto boxes = page.pictureBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_LT(boxes[0].rect.height(), harbour->height()) << "the picture is lower than the line";
        // Byte offsets are turned into the units the range is counted in. The range covers
        // "Harbour" through the end of "pictures", the inline picture included.
        const auto marks = page.lineRectsForRange({ unitsBefore(text, first), unitsBefore(text, last + 8) });
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NEAR(marks[0].minX(), harbour->minX(), 0.01);
        EXPECT_NEAR(marks[0].maxX(), pictures->maxX(), 0.5);
        EXPECT_NEAR(marks[0].minY(), harbour->minY(), 0.01);
        EXPECT_NEAR(marks[0].maxY(), harbour->maxY(), 0.01);
        EXPECT_TRUE(marks[0].contains(boxes[0].rect));
    }
    // A float met on a line is not in it: the marks over its neighbours lie on their lines,
    // the float's (if any) where it stands.
    {
        // Here the picture floats, so it leaves the line it appears in.
        auto chapter = chapterOf(
            R"(<p>Harbour <img src="a.png" style="float: left; width: 120px; height: 90px; margin: 0 10px"/>)"
            + words(60) + "</p>");
        auto pages = pagesOf(chapter, layout);
        ASSERT_FALSE(pages.empty());
        const auto& page = *pages[0].layout;
        const auto boxes = page.pictureBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& text = page.text();
        // Ends the range after the first "longer", which words() always puts fourth, so the range
        // runs beside the float.
        const size_t end = text.find("longer") + 6;
        const auto marks
            = page.lineRectsForRange({ unitsBefore(text, text.find("Harbour")), unitsBefore(text, end) });
        ASSERT_GE(marks.size(), 2u);
        for (const auto& mark : marks) {
            // A mark may be the float's own box; every other mark must be at most about one line
            // high and clear of the float.
            if (mark == boxes[0].rect)
                continue;
            EXPECT_LE(mark.height(), page.style().lineHeight * 1.5) << mark;
            EXPECT_FALSE(mark.intersects(boxes[0].rect)) << mark;
        }
    }
}

TEST(Floats, ADropCapitalTakesItsLinesAndTheTextWrapsBesideIt)
{
    // The first letter is 3 em high with a 4-point right margin, so about three lines wrap beside
    // it.
    auto chapter = chapterOf("<p>" + words(150) + "</p>",
        "<style>p::first-letter { float: left; font-size: 3em; margin-right: 4px }</style>");
    ASSERT_EQ(chapter.content.floats.size(), 1u);
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 844 });
    auto pages = pagesOf(chapter, layout);
    const auto runs = pages[0].layout->runs();
    ASSERT_FALSE(runs.empty());
    const auto& letter = runs[0];
    ASSERT_EQ(letter.byteStart, 0u);
    ASSERT_EQ(letter.byteEnd, 1u);
    EXPECT_NEAR(letter.rect.minX(), layout.insets.left, 0.5);
    EXPECT_GT(letter.rect.size.height, layout.lineHeight * 2.5) << "about three lines high";
    std::vector<double> lineTops;
    // The first run is the letter itself. Each later run more than half a point below the last
    // recorded top starts a new line, and that line's first run is the one checked.
    for (size_t index = 1; index < runs.size(); ++index) {
        if (lineTops.empty() || runs[index].rect.minY() > lineTops.back() + 0.5) {
            lineTops.push_back(runs[index].rect.minY());
            const bool besideLetter = runs[index].rect.minY() < letter.rect.maxY() - 0.01;
            if (besideLetter)
                EXPECT_GE(runs[index].rect.minX(), letter.rect.maxX() + 4 - 0.5);
            else
                EXPECT_NEAR(runs[index].rect.minX(), layout.insets.left, 0.5);
        }
    }
    // The word the letter opens goes on at the letter's side, on its first line.
    EXPECT_EQ(runs[1].byteStart, 1u);
    EXPECT_NEAR(runs[1].rect.minY(), letter.rect.minY(), 0.5);
    ASSERT_GE(lineTops.size(), 5u);
    // lineTops[0] is the first line, level with the letter's top, so lineTops[3] is the first line
    // under a three-line letter.
    EXPECT_NEAR(lineTops[3], letter.rect.minY() + 3 * layout.lineHeight, 1);
}

// A drop capital takes the lines the book's line heights give it, counted as a browser counts
// them (the letter's line box over the paragraph's lines, rounded up), in the reader's own
// lines; where the book sets no line height it is as high as a line of its size.
TEST(Floats, ADropCapitalTakesTheLinesTheBooksLineHeightsGiveIt)
{
    // A rule for the first letter, and the number of lines the reader should record for it; 0
    // means no line count, the letter being as high as a line of its size.
    struct Case {
        const char* name;
        const char* css;
        unsigned lines;
    };
    // Each letter's line box is divided by the paragraph's line and rounded up. 3 em × 1.5 over
    // 1.5 gives 3. 3.2 em × 1 over 1.6 gives 2. 24 px over 24 px gives 1. 58 px over 20 px is 2.9,
    // rounded up to 3. 2 em × 1.1 over 1.25 em is 1.76, giving 2. A line height of 900 is expected
    // to come out as 10.
    const Case cases[] = {
        { "none set: a line of its size", "p::first-letter { float: left; font-size: 3em }", 0 },
        { "its own number", "p::first-letter { float: left; font-size: 3.2em; line-height: 1 }", 3 },
        { "the paragraph's number, inherited", "p { line-height: 1.5 } p::first-letter { float: left; font-size: 3em }", 3 },
        { "its own under the paragraph's", "p { line-height: 1.6 } p::first-letter { float: left; font-size: 3.2em; line-height: 1 }", 2 },
        { "a percentage", "p { line-height: 150% } p::first-letter { float: left; font-size: 4em; line-height: 100% }", 3 },
        { "pixels, inherited as a length", "p { line-height: 24px } p::first-letter { float: left; font-size: 4em }", 1 },
        { "pixels of its own", "p { line-height: 20px } p::first-letter { float: left; font-size: 3em; line-height: 58px }", 3 },
        { "ems of its own size", "p { line-height: 1.25em } p::first-letter { float: left; font-size: 2em; line-height: 1.1em }", 2 },
        { "normal", "p { line-height: normal } p::first-letter { float: left; font-size: 3em; line-height: normal }", 3 },
        { "a huge one is brought within reach", "p::first-letter { float: left; font-size: 3em; line-height: 900 }", 10 },
    };
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 844 });
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto chapter = chapterOf("<p>" + words(150) + "</p>", std::string("<style>") + testCase.css + "</style>");
        ASSERT_EQ(chapter.content.floats.size(), 1u);
        EXPECT_EQ(chapter.content.floats[0].lines, testCase.lines);
        if (testCase.lines == 0)
            continue;
        // The lines beside it are those it takes, the next one has the whole width again; the
        // pages cut hold the lines their layout sets (pagesOf).
        auto pages = pagesOf(chapter, layout);
        const auto runs = pages[0].layout->runs();
        ASSERT_GE(runs.size(), 2u);
        const auto& letter = runs[0];
        ASSERT_EQ(letter.byteEnd, 1u);
        // Whatever the book's line heights, the letter is as high as that many of the reader's own
        // lines.
        EXPECT_NEAR(letter.rect.height(), testCase.lines * layout.lineHeight, 0.5);
        std::vector<double> lineTops;
        size_t beside = 0;
        for (size_t index = 1; index < runs.size(); ++index) {
            if (!lineTops.empty() && runs[index].rect.minY() <= lineTops.back() + 0.5)
                continue;
            lineTops.push_back(runs[index].rect.minY());
            // A line whose first run starts more than a point in from the column's left edge
            // stands beside the letter. There must be exactly as many as the letter takes.
            beside += runs[index].rect.minX() > layout.insets.left + 1 ? 1 : 0;
        }
        EXPECT_EQ(beside, testCase.lines);
    }
}

TEST(Floats, AClearedParagraphStartsUnderTheFloats)
{
    for (auto [clear, under] :
        { std::pair { "left", true }, std::pair { "both", true }, std::pair { "right", false } }) {
        SCOPED_TRACE(clear);
        // The 200-point picture is far taller than "A few words". Only a clear moves the next
        // paragraph below its foot.
        auto chapter = chapterOf(
            R"(<p><img src="a.png" style="float: left; width: 100px; height: 200px"/>A few words</p>)"
            + std::string(R"(<p style="clear: )") + clear + R"(">Cleared words</p>)");
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 844 });
        auto pages = pagesOf(chapter, layout);
        const auto& page = *pages[0].layout;
        const ui::Rect picture = page.pictureBoxes().at(0).rect;
        const size_t cleared = chapter.text.find("Cleared");
        for (const auto& run : page.runs()) {
            if (run.byteStart == cleared) {
                // Clearing the left or both sides moves the paragraph under the left float.
                // Clearing the right side does not, and the paragraph stays beside it.
                if (under)
                    EXPECT_GE(run.rect.minY(), picture.maxY() - 0.5);
                else
                    EXPECT_LT(run.rect.minY(), picture.maxY());
            }
        }
    }
}

// A picture floated where it runs past the page's foot stands whole at the top of the next
// page, the text after it filling this one at its whole width and the next page's top lines
// running beside it; a drop capital goes on with its line. One too wide to leave the lines
// room is a line of its own, as a block.
TEST(Floats, AFloatIsNeverCutAndOneTooWideIsABlock)
{
    // A 600-point page. With the 14 one-line paragraphs above, the 300-point picture anchored
    // after "Anchor" cannot fit under them.
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 390, 600 });
    const double bottom = layout.pageSize.height - layout.insets.bottom;
    std::string before;
    for (int paragraph = 0; paragraph < 14; ++paragraph)
        before += "<p>A line of words.</p>";
    for (bool right : { false, true }) {
        SCOPED_TRACE(right ? "right" : "left");
        auto chapter = chapterOf(before + R"(<p>Anchor <img src="a.png" style="float: )" + (right ? "right" : "left")
            + R"(; width: 150px; height: 300px; margin: 6px"/>)" + words(160) + "</p>");
        const size_t picture = chapter.content.pictures.at(0).offset;
        const auto cut = companion::paginateText(chapter.text, layout, chapter.content);
        // The cut records the picture as carried to page 1, the second page, starting at the
        // picture's own byte.
        ASSERT_EQ(cut.carried().size(), 1u);
        EXPECT_EQ(cut.carried()[0].page, 1u);
        EXPECT_EQ(cut.carried()[0].start, picture);
        auto pages = pagesOf(chapter, layout);
        ASSERT_GE(pages.size(), 2u);
        // More than 40 bytes past the picture are still on the first page. The words after it are
        // not moved with it.
        EXPECT_GT(pages[1].start, picture + 40) << "the text after the picture stays on its page";
        EXPECT_TRUE(pages[0].layout->pictureBoxes().empty());
        double lowest = 0, widest = 0;
        for (const auto& run : pages[0].layout->runs()) {
            lowest = std::max(lowest, run.rect.maxY());
            // Runs after the picture reach within 60 points of the column's right edge, which only
            // a full-width line does.
            if (run.byteStart > picture)
                widest = std::max(widest, run.rect.maxX());
        }
        EXPECT_GT(lowest, bottom - 2 * layout.lineHeight) << "the words reach the page's foot";
        EXPECT_GT(widest, layout.pageSize.width - layout.insets.right - 60) << "at the column's whole width";
        // A highlight across the picture's neighbours marks their words on their lines.
        const std::string& text = pages[0].layout->text();
        const size_t anchor = text.find("Anchor");
        ASSERT_NE(anchor, std::string::npos);
        // 20 bytes from "Anchor" cover the picture's three-byte character and the words around it.
        const auto marks = pages[0].layout->lineRectsForRange({ unitsBefore(text, anchor), unitsBefore(text, anchor + 20) });
        ASSERT_FALSE(marks.empty());
        for (const auto& mark : marks) {
            EXPECT_LE(mark.height(), layout.lineHeight * 1.5) << mark;
            EXPECT_LE(mark.maxY(), bottom + 0.5) << mark;
        }
        const auto& next = *pages[1].layout;
        auto moved = next.pictureBoxes();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_NEAR(moved[0].rect.size.height, 300, 0.5);
        // The carried picture stands at the next page's top inset plus its 6-point margin.
        EXPECT_NEAR(moved[0].rect.minY(), layout.insets.top + 6, 0.5) << "at the next page's top, whole";
        EXPECT_EQ(next.style().pictures[moved[0].picture].offset, SIZE_MAX) << "no character of this page stands for it";
        size_t beside = 0, under = 0;
        for (const auto& run : next.runs()) {
            // Runs above the picture's foot plus its margin are beside it. They must keep off its
            // side by its 6-point margin.
            if (run.rect.minY() < moved[0].rect.maxY() + 6) {
                ++beside;
                EXPECT_TRUE(right ? run.rect.maxX() <= moved[0].rect.minX() - 6 + 0.5 : run.rect.minX() >= moved[0].rect.maxX() + 6 - 0.5)
                    << next.text().substr(run.byteStart, run.byteEnd - run.byteStart);
            } else if (right ? run.rect.maxX() > moved[0].rect.minX() : run.rect.minX() < moved[0].rect.minX() + 1) {
                ++under;
            }
        }
        EXPECT_GT(beside, 5u);
        EXPECT_GT(under, 0u) << "under it the lines have their whole width again";
    }

    // A drop capital that does not fit goes on to the next page with its line.
    std::string full;
    // One paragraph more than above, so the drop capital's paragraph reaches the page's foot.
    for (int paragraph = 0; paragraph < 15; ++paragraph)
        full += "<p>A line of words.</p>";
    auto dropped = chapterOf(full + R"(<p class="drop">)" + words(40) + "</p>",
        "<style>.drop::first-letter { float: left; font-size: 3em }</style>");
    const auto droppedCut = companion::paginateText(dropped.text, layout, dropped.content);
    // A drop capital is never carried as a float; the page is cut before its line instead.
    EXPECT_TRUE(droppedCut.carried().empty());
    ASSERT_GE(droppedCut.count(), 2u);
    EXPECT_EQ(droppedCut.starts()[1], dropped.content.floats.at(0).start) << "its line starts the next page";
    // Called only for the checks pagesOf makes on each page.
    pagesOf(dropped, layout);

    // Too wide, in the middle of a line: a line of its own between the words before and after.
    auto wide = chapterOf(
        R"(<p>Words before <img src="a.png" style="float: left; width: 260px; height: 60px"/>after it )"
        + words(60) + "</p>");
    auto widePages = pagesOf(wide, layout);
    const auto& page = *widePages[0].layout;
    const ui::Rect shown = page.pictureBoxes().at(0).rect;
    EXPECT_NEAR(shown.size.width, 260, 0.5);
    const size_t after = wide.text.find("after");
    for (const auto& run : page.runs()) {
        // Runs before "after" must end above the picture, and the later runs must start below it.
        if (run.byteStart < after)
            EXPECT_LE(run.rect.maxY(), shown.minY() + 0.5) << "the words before it on the line over it";
        else
            EXPECT_GE(run.rect.minY(), shown.maxY() - 0.5) << "the words after it under it";
    }
}

// Pages of a long chapter with floats at every height of the page, on a phone and a turned
// tablet's page: the pagination cuts the lines the layout sets (pagesOf checks each page).
TEST(Floats, PagesCutHoldTheLinesTheirLayoutSetsBesideFloats)
{
    std::string body;
    // Paragraphs cycle three ways and their sides alternate. The first kind holds a floated
    // picture 40 + (paragraph × 7 mod 160) points high, 61 for paragraph 3. The second is a drop
    // capital. The third clears its side and floats a picture mid-paragraph, 90 % wide (too wide,
    // a block) when paragraph mod 4 is 1, else 60 points.
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        const char* side = paragraph % 2 ? "right" : "left";
        if (paragraph % 3 == 0)
            body += std::string(R"(<p><img src="a.png" style="float: )") + side + R"(; width: 90px; height: )"
                + std::to_string(40 + paragraph * 7 % 160) + R"(px; margin: 4px"/>)"
                + words(20 + paragraph % 5 * 9) + "</p>";
        else if (paragraph % 3 == 1)
            body += R"(<p class="drop">)" + words(25 + paragraph % 4 * 6) + "</p>";
        else
            body += std::string(R"(<p style="clear: )") + side + R"(">)" + words(12)
                + R"(<img src="a.png" style="float: )" + side
                + (paragraph % 4 == 1 ? "; width: 90%" : "; width: 60px") + R"("/>)" + words(14) + "</p>";
    }
    // Pictures without a styled height take 60 by 80 pixels.
    auto chapter
        = chapterOf(body, "<style>.drop::first-letter { float: left; font-size: 2.6em }</style>", 60, 80);
    // Three page sizes, so floats fall at different heights on the page and meet different cuts.
    for (ui::Size pageSize : { ui::Size { 390, 844 }, ui::Size { 590, 820 }, ui::Size { 300, 420 } }) {
        SCOPED_TRACE(pageSize.width);
        auto pages = pagesOf(chapter, companion::reflowLayoutFor(0, 0, 0, 0, pageSize));
        std::string shown;
        for (const auto& page : pages) {
            for (const auto& run : page.layout->runs())
                shown += chapter.text.substr(page.start + run.byteStart, run.byteEnd - run.byteStart);
        }
        std::string letters;
        for (char c : chapter.text) {
            if (c != ' ' && c != '\n')
                letters += c;
        }
        std::string shownLetters;
        for (char c : shown) {
            if (c != ' ')
                shownLetters += c;
        }
        // The runs hold no picture characters, so the three bytes each picture has in the text are
        // taken off. Equal counts mean no word was dropped or shown twice across the cut.
        EXPECT_EQ(shownLetters.size(), letters.size() - chapter.content.pictures.size() * 3)
            << "every word is on a page";
    }
}

} // namespace
