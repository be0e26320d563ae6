// Lengths a book sets in ems: an em is the element's own font size (a rem the root element's),
// and it follows the reader's text size as the text does, where the page lays it out.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the first letter of `word` is set, laid out on a page at text size step `step`, and the
// body's text size there.
struct WordPlace {
    double x = -1;
    double fontSize = 0;
    double columnLeft = 0;
};
WordPlace placeOf(const std::string& chapter, const std::string& word, int64_t step)
{
    const auto extracted = companion::extractXhtmlText(chapter);
    const auto layout = companion::reflowLayoutFor(step, 0, 0, 0, { 900, 1200 });
    companion::PageTextStyle style = layout.textStyle();
    style.takePlacementOf(companiontest::chapterContentOf(extracted));
    const companion::PageTextLayout page(extracted.text, layout.pageSize, style);
    const size_t at = extracted.text.find(word);
    WordPlace place { -1, layout.fontSize, layout.insets.left };
    for (const auto& run : page.runs()) {
        if (run.byteStart <= at && at < run.byteEnd)
            place.x = run.rect.minX();
    }
    return place;
}

std::string chapterWith(const std::string& body, const std::string& htmlStyle = {})
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml")"
        + (htmlStyle.empty() ? std::string() : R"( style=")" + htmlStyle + R"(")") + "><body style=\"margin: 0\">"
        + body + "</body></html>";
}

TEST(EmLengths, AnEmIsTheElementsOwnSizeAtTheReadersTextSize)
{
    struct Case {
        const char* name;
        std::string chapter;
        // Where "Word" starts past the column's left: a number of the body text's size, and
        // pixels that stay.
        double ems;
        double pixels = 0;
    };
    const std::vector<Case> cases = {
        { "a margin of 1em at font-size 150%", chapterWith(R"(<div style="font-size: 150%; margin-left: 1em"><p>Word</p></div>)"), 1.5 },
        { "padding and border in ems",
            chapterWith(R"(<div style="padding-left: 0.5em; border-left: 0.25em solid"><p>Word</p></div>)"), 0.75 },
        { "an indent of 2em", chapterWith(R"(<p style="text-indent: 2em">Word and more</p>)"), 2 },
        { "an indent at its own size", chapterWith(R"(<p style="font-size: 50%; text-indent: 2em">Word and more</p>)"), 1 },
        { "rem, the root's size", chapterWith(R"(<div style="font-size: 300%; margin-left: 2rem"><p>Word</p></div>)", "font-size: 125%"), 2.5 },
        { "em font sizes nested", chapterWith(R"(<div style="font-size: 2em"><div style="font-size: 0.75em; margin-left: 2em"><p>Word</p></div></div>)"), 3 },
        { "a heading's own size", chapterWith(R"(<h1 style="font-size: 2em; padding-left: 1em">Word</h1>)"), 2 },
        { "an indent inherited keeps its parent's size", chapterWith(R"(<div style="text-indent: 1em"><p style="font-size: 200%">Word and more</p></div>)"), 1 },
        { "pixels stay pixels", chapterWith(R"(<div style="font-size: 150%; margin-left: 30px"><p>Word</p></div>)"), 0, 30 },
        { "pixels and ems together", chapterWith(R"(<div style="margin-left: 10px; padding-left: 1em"><p>Word</p></div>)"), 1, 10 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (int64_t step : { 0, 5 }) {
            SCOPED_TRACE("text size step " + std::to_string(step));
            const auto place = placeOf(testCase.chapter, "Word", step);
            ASSERT_GE(place.x, 0);
            EXPECT_NEAR(place.x - place.columnLeft, testCase.ems * place.fontSize + testCase.pixels, 0.6);
        }
    }
}

TEST(EmLengths, ALargerTextSizeWidensAnEmIndentInProportion)
{
    const std::string chapter = chapterWith(R"(<p style="text-indent: 2em">Word and more</p><p>Next line</p>)");
    const auto small = placeOf(chapter, "Word", 0);
    const auto large = placeOf(chapter, "Word", 5);
    ASSERT_GT(large.fontSize, small.fontSize);
    EXPECT_NEAR((large.x - large.columnLeft) / (small.x - small.columnLeft), large.fontSize / small.fontSize, 0.02);
    // The line after it starts at the column's edge at both sizes.
    EXPECT_NEAR(placeOf(chapter, "Next", 5).x, large.columnLeft, 0.01);
}

TEST(EmLengths, AWidthInEmsFollowsTheTextSize)
{
    // A block 10em wide (its max-width further), centred: what it leaves of the column goes
    // to its two margins.
    const auto extracted = companion::extractXhtmlText(
        chapterWith(R"(<div style="width: 10em; max-width: 20em; margin: 0 auto; background: #eee"><p>Word</p></div>)"));
    ASSERT_EQ(extracted.boxes.size(), 1u);
    for (double fontSize : { 18.0, 30.0 }) {
        SCOPED_TRACE(fontSize);
        auto boxes = extracted.boxes;
        companion::fitBlockBoxes(boxes, 600, 800, fontSize);
        EXPECT_NEAR(boxes[0].margin[3], (600 - 10 * fontSize) / 2, 0.01);
        EXPECT_NEAR(boxes[0].margin[1], (600 - 10 * fontSize) / 2, 0.01);
    }
}

} // namespace
