// Declarations marked !important: no plain declaration replaces them, whatever its rule's
// specificity or place in the sheet, nor the element's style attribute; among themselves the
// more specific and then the later win, as plain ones do.

#include "companion/books/XhtmlText.h"
#include "companion/books/XhtmlStyle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr uint32_t red = 0xFF0000FF;
constexpr uint32_t blue = 0x0000FFFF;
constexpr uint32_t green = 0x008000FF;

// The colour the chapter's text shows at `word` (the innermost colour run over it).
std::optional<uint32_t> colourOf(const std::string& css, const std::string& body, const std::string& word)
{
    const std::string chapter = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>" + css
        + "</style></head><body>" + body + "</body></html>";
    const companion::XhtmlText text = companion::extractXhtmlText(chapter);
    const size_t at = text.text.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    std::optional<uint32_t> colour;
    size_t narrowest = SIZE_MAX;
    for (const auto& run : text.colors) {
        if (run.start <= at && at < run.end && run.end - run.start < narrowest) {
            narrowest = run.end - run.start;
            colour = run.rgba;
        }
    }
    return colour;
}

TEST(CssImportant, NoPlainDeclarationReplacesAnImportantOne)
{
    const std::string two = R"(<p id="x">First</p><p id="y" class="k">Second</p>)";
    struct Case {
        const char* css;
        std::string body;
        const char* word;
        std::optional<uint32_t> colour;
    };
    const Case cases[] = {
        { "p { color: blue } p { color: red }", two, "First", red },
        { "p { color: blue !important } p { color: red }", two, "First", blue },
        { "p ~ p { color: blue !important } p ~ p { color: red }", two, "Second", blue },
        { "p + p.k { color: blue !important } p:not([data-q]) + p:not([data-r]) { color: red }", two, "Second", blue },
        // More specific, yet plain.
        { "#y.k { color: red } p { color: blue !important }", two, "Second", blue },
        // Among important ones the more specific, then the later.
        { "#y { color: red !important } p { color: blue !important }", two, "Second", red },
        { "p { color: red !important } p { color: blue !important }", two, "First", blue },
        // Written in any case, blanks around the mark; one block's later plain one loses too.
        { "p { color: blue!IMPORTANT } p { color: red }", two, "First", blue },
        { "p { color: blue ! important ; } p { color: red }", two, "First", blue },
        { "p { color: blue !important; color: red }", two, "First", blue },
        // Not the mark: the declaration is not read as a colour.
        { "p { color: red } p { color: blue !importantly }", two, "First", red },
        // Only what it marks: the rule's other declarations stay plain.
        { "p { color: blue !important; background-color: red } p { color: red }", two, "First", blue },
        // The element's style attribute gives way to an important rule, unless important too.
        { "p { color: blue !important }", R"(<p style="color: red">First</p>)", "First", blue },
        { "p { color: blue !important }", R"(<p style="color: red !important">First</p>)", "First", red },
        { "p { color: blue }", R"(<p style="color: red">First</p>)", "First", red },
        // A child's own declaration beats what it would inherit, important or not.
        { "p { color: blue !important } em { color: green }", R"(<p>First <em>inner</em></p>)", "inner", green },
        { "p { color: blue !important } em { color: green }", R"(<p>First <em>inner</em></p>)", "First", blue },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.css + (" on " + testCase.body));
        EXPECT_EQ(colourOf(testCase.css, testCase.body, testCase.word), testCase.colour);
    }
}

TEST(CssImportant, AnImportantDeclarationHoldsInsideRulesFoldedAsAlike)
{
    // A thousand rules alike but for their :not()s, folded into one style when the sheet is
    // filed; the important colour of an early one must outlast the plain colours after it.
    std::string css;
    for (int rule = 0; rule < 1000; ++rule) {
        css += "p:not([title*=\"x" + std::to_string(rule) + "z\"]) ~ p:not([data-x" + std::to_string(rule)
            + "]) { margin-left: " + std::to_string(rule % 40) + "px;"
            + (rule == 10 ? " color: blue !important" : " color: red") + " }\n";
    }
    std::string body;
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        body += "<p title=\"t" + std::to_string(paragraph) + "\">w" + std::to_string(paragraph) + "w</p>";
    for (const char* word : { "w1w", "w30w", "w59w" }) {
        SCOPED_TRACE(word);
        EXPECT_EQ(colourOf(css, body, word), blue);
    }
    // A paragraph the important rule excludes takes the latest plain colour.
    body = "<p>w0w</p><p data-x10=\"\">w1w</p>";
    EXPECT_EQ(colourOf(css, body, "w1w"), red);
}

TEST(CssImportant, TheDeclarationsKeepTheirImportanceApart)
{
    const companion::CssStyle style = companion::parseCssDeclarations("color: red !important; font-style: italic");
    ASSERT_TRUE(style.important);
    EXPECT_EQ(style.important->color, companion::cssColor("red"));
    EXPECT_FALSE(style.color);
    EXPECT_EQ(style.italic, true);
    EXPECT_FALSE(style.important->italic);
    companion::CssStyle merged = style;
    merged.merge(companion::parseCssDeclarations("color: blue; font-style: normal"));
    merged.settleImportant();
    EXPECT_EQ(merged.color, companion::cssColor("red"));
    EXPECT_EQ(merged.italic, false);
    EXPECT_FALSE(merged.important);
}

} // namespace
