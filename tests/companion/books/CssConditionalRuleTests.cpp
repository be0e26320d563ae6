// Which rules inside a chapter sheet's @media and @supports blocks reach the chapter: those
// a reading screen's medium matches and those testing properties the reader honours, in the
// sheet's order with the rules around them; the rest, and font faces, pages and keyframes,
// are passed over whole.

#include "companion/books/XhtmlAtRules.h"
#include "companion/books/XhtmlText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr uint32_t conditionalRed = 0xFF0000FF;
constexpr uint32_t conditionalBlue = 0x0000FFFF;

// The colour a chapter's heading (its first text) gets from the sheet, if any.
std::optional<uint32_t> headingColourUnder(const std::string& css)
{
    std::string chapter = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>" + css
        + "</style></head><body><h1>Title</h1><p>Body text.</p></body></html>";
    companion::XhtmlText text = companion::extractXhtmlText(chapter);
    for (const auto& colour : text.colors) {
        if (colour.start == 0 && colour.end > 0)
            return colour.rgba;
    }
    return std::nullopt;
}

struct ConditionalSheet {
    const char* css;
    std::optional<uint32_t> heading;
};

TEST(CssConditionalRules, TheChapterGetsTheRulesOfTheBlocksAReadingScreenMatches)
{
    const std::optional<uint32_t> none;
    const ConditionalSheet cases[] = {
        // Media a reading screen is.
        { "@media screen { h1 { color: red } }", conditionalRed },
        { "@media all { h1 { color: red } }", conditionalRed },
        { "@media { h1 { color: red } }", conditionalRed },
        { "@MEDIA Only Screen { h1 { color: red } }", conditionalRed },
        { "@media print, screen { h1 { color: red } }", conditionalRed },
        { "@media only screen and (prefers-color-scheme: light) { h1 { color: red } }", conditionalRed },
        { "@media screen and (color) { h1 { color: red } }", conditionalRed },
        { "@media not print { h1 { color: red } }", conditionalRed },
        { "@media not (prefers-color-scheme: dark) { h1 { color: red } }", conditionalRed },
        // Media it is not, or cannot tell.
        { "@media print { h1 { color: red } }", none },
        { "@media speech { h1 { color: red } }", none },
        { "@media reader-of-its-own { h1 { color: red } }", none },
        { "@media not screen { h1 { color: red } }", none },
        { "@media not all and (color) { h1 { color: red } }", none },
        { "@media (prefers-color-scheme: dark) { h1 { color: red } }", none },
        { "@media screen and (monochrome) { h1 { color: red } }", none },
        { "@media screen and { h1 { color: red } }", none },
        { "@media only (color) { h1 { color: red } }", none },
        // The page's size is not known when the chapter is read: neither a size nor its negation.
        { "@media screen and (min-width: 600px) { h1 { color: red } }", none },
        { "@media (orientation: portrait) { h1 { color: red } }", none },
        { "@media not screen and (max-width: 600px) { h1 { color: red } }", none },
        { "@media (min-width: 1px) or (color) { h1 { color: red } }", conditionalRed },
        // Feature tests.
        { "@supports (text-align: center) { h1 { color: red } }", conditionalRed },
        { "@supports (COLOR: red) and (text-indent: 1em) { h1 { color: red } }", conditionalRed },
        { "@supports (hyphens: auto) { h1 { color: red } }", none },
        { "@supports (color: red) and (hyphens: auto) { h1 { color: red } }", none },
        { "@supports not (hyphens: auto) { h1 { color: red } }", conditionalRed },
        { "@supports (hyphens: auto) or (color: red) { h1 { color: red } }", conditionalRed },
        { "@supports ((color: red) and (margin-top: 1em)) or (hyphens: auto) { h1 { color: red } }", conditionalRed },
        { "@supports (color: red) and (margin: 0) or (hyphens: auto) { h1 { color: red } }", none },
        { "@supports selector(h1 > b) { h1 { color: red } }", none },
        { "@supports (color: red) or { h1 { color: red } }", none },
        { "@supports (color) { h1 { color: red } }", none },
        // Nested blocks: every condition on the way in holds.
        { "@supports (color: red) { @media screen { h1 { color: red } } }", conditionalRed },
        { "@media screen { @supports (color: red) { @media all { h1 { color: red } } } }", conditionalRed },
        { "@supports (color: red) { @media print { h1 { color: red } } }", none },
        { "@media print { @media screen { h1 { color: red } } }", none },
        // In the sheet's order with the rules around them; what closes a block ends it.
        { "@media screen { h1 { color: blue } } h1 { color: red }", conditionalRed },
        { "h1 { color: red } @media screen { h1 { color: blue } }", conditionalBlue },
        { "@media screen { } h1 { color: red }", conditionalRed },
        { "@media screen { stray words } h1 { color: red }", conditionalRed },
        { "@media screen { p { color: blue } } h1 { color: red }", conditionalRed },
        { "h1 { color: red } @media print { h1 { color: blue } } p { color: blue }", conditionalRed },
        { "h1 { color: blue } @media print { h1 { color: blue } } h1 { color: red }", conditionalRed },
        // A block never closed runs to the sheet's end.
        { "@media screen { h1 { color: red }", conditionalRed },
        { "@media screen { @supports (color: red) { h1 { color: red ", conditionalRed },
        { "@media print { h1 { color: blue } h1 { color: red }", none },
        // The other at-rules are passed over as before.
        { "@font-face { font-family: x; src: url(x.otf) } h1 { color: red }", conditionalRed },
        { "@page { margin: 0 } h1 { color: red }", conditionalRed },
        { "@keyframes k { from { color: blue } to { color: blue } } h1 { color: red }", conditionalRed },
        { "@import url(more.css); h1 { color: red }", conditionalRed },
        { "@media screen { @import url(more.css); h1 { color: red } }", conditionalRed },
        { "@media screen { @font-face { src: url(x.otf) } h1 { color: red } }", conditionalRed },
    };
    for (const auto& sheet : cases)
        EXPECT_EQ(headingColourUnder(sheet.css), sheet.heading) << sheet.css;
}

TEST(CssConditionalRules, AlignmentAndIndentInsideABlockReachTheParagraphs)
{
    const std::string chapter = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>"
                                "@media only screen { h1 { text-align: center } @supports (text-indent: 2em) { p { text-indent: 2em } } }"
                                "</style></head><body><h1>Title</h1><p>Body text.</p></body></html>";
    companion::XhtmlText text = companion::extractXhtmlText(chapter);
    size_t body = text.text.find("Body");
    ASSERT_NE(body, std::string::npos);
    bool centredHeading = false, indentedBody = false;
    for (const auto& paragraph : text.paragraphs) {
        centredHeading = centredHeading || (paragraph.start == 0 && paragraph.alignment == lectoro::EPUBAlignment::Center);
        indentedBody = indentedBody || (paragraph.start == body && paragraph.indent == 2);
    }
    EXPECT_TRUE(centredHeading);
    EXPECT_TRUE(indentedBody);
}

TEST(CssConditionalRules, AHostileSheetOfDeepOrUnclosedBlocksIsReadOnce)
{
    // Blocks nested far past any depth read, and never closed: the rule at their heart still
    // reaches the chapter, without a call per level.
    std::string deep;
    for (int level = 0; level < 200000; ++level)
        deep += level % 2 ? "@media screen{" : "@supports (color:red){";
    EXPECT_EQ(headingColourUnder(deep + "h1{color:red}"), conditionalRed);
    // A condition of parentheses nested deep is not read, and neither is its block.
    std::string parentheses = "@supports " + std::string(200000, '(') + "color:red" + std::string(200000, ')');
    EXPECT_EQ(headingColourUnder(parentheses + "{h1{color:blue}} h1{color:red}"), conditionalRed);
    EXPECT_FALSE(companion::cssMediaMatches(std::string(200000, '(') + "color"));
    EXPECT_FALSE(companion::cssSupports("not " + std::string(100000, '(')));
}

} // namespace
