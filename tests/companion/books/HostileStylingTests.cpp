// Chapters shaped to make styling slow (many rules over many alike siblings, place rules,
// drawings under many rules, elements of many attributes) styled as the cascade says, small
// enough here to check every element; and the sharing of one style between alike siblings,
// which must never reach past what the rules read.

#include "companion/CapturedLog.h"
#include "companion/books/XhtmlRepair.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlText.h"
#include "platform/media/SvgElements.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Named: the tests are compiled in batches with others, whose helpers share these names.
namespace hostilestyling {

std::string chapterOf(const std::string& body, const std::string& css = "")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><style>)" + css
        + "</style></head><body>" + body + "</body></html>";
}

uint32_t rgba(int index)
{
    return (static_cast<uint32_t>(index + 1) << 8) | 0xFF;
}

std::string hex(int index)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(index + 1));
    return text;
}

// The colour each top-level block's first character is drawn in (0 for the text's own).
std::vector<uint32_t> blockColours(const companion::XhtmlText& text)
{
    std::vector<uint32_t> colours;
    for (size_t start : text.blockStarts) {
        uint32_t found = 0;
        for (const auto& run : text.colors) {
            if (run.start <= start && start < run.end)
                found = run.rgba;
        }
        colours.push_back(found);
    }
    return colours;
}

TEST(HostileStyling, ManyRulesOverManyParagraphsGiveEachTheCascadesWinner)
{
    constexpr int count = 60;
    std::string css, body;
    for (int rule = 0; rule < count; ++rule) {
        css += "p { color: #" + hex(rule) + " }\n";
        body += "<p>Word</p>";
    }
    // One more specific rule early in the sheet, for the third paragraph only.
    css = "p.third { color: #" + hex(count) + " }\n" + css;
    body.replace(body.find("<p>", 2 * 11), 3, "<p class=\"third\">");
    const auto text = companion::extractXhtmlText(chapterOf(body, css));
    std::vector<uint32_t> expected(count, rgba(count - 1));
    expected[2] = rgba(count);
    EXPECT_EQ(blockColours(text), expected);
}

// The cascade as a chapter's text shows it, whatever way its rules are found: each block's
// colour, by specificity then order, an inline style over every rule, and a colour inherited
// where the block sets none.
TEST(HostileStyling, TheCascadeColoursEachBlockAsTheRulesSay)
{
    const std::string a = "#" + hex(0), b = "#" + hex(1), c = "#" + hex(2);
    struct Case {
        const char* name;
        std::string css;
        std::string body;
        std::vector<uint32_t> colours;
    };
    const Case cases[] = {
        { "equal specificity: the later", "p { color: " + a + " } p { color: " + b + " }", "<p>x</p>", { rgba(1) } },
        { "id over class over name, whatever the order",
            "#i { color: " + a + " } .k { color: " + b + " } p { color: " + c + " }",
            "<p id=\"i\" class=\"k\">x</p><p class=\"k\">y</p><p>z</p>", { rgba(0), rgba(1), rgba(2) } },
        { "an inline style over an id's rule", "#i { color: " + a + " }", "<p id=\"i\" style=\"color: " + b + "\">x</p>",
            { rgba(1) } },
        { "inherited from an ancestor that sets it", "div { color: " + a + " } p.own { color: " + b + " }",
            "<div><p>x</p></div><div><p class=\"own\">y</p></div><p>z</p>", { rgba(0), rgba(1), 0 } },
        { "child and descendant", "div > p { color: " + a + " } section p { color: " + b + " }",
            "<div><p>x</p></div><section><div><p>y</p></div></section>", { rgba(0), rgba(1) } },
        { "adjacent and general siblings", "h2 ~ p { color: " + b + " } h2 + p { color: " + a + " }",
            "<h2>t</h2><p>x</p><p>y</p>", { 0, rgba(0), rgba(1) } },
        { "attribute tests", "p[lang|=en] { color: " + a + " } p[data-k$=\"-end\"] { color: " + b + " }",
            "<p lang=\"en-GB\">x</p><p data-k=\"at-end\">y</p><p lang=\"fr\">z</p>", { rgba(0), rgba(1), 0 } },
        { ":nth-child over a name, :nth-child(odd)", "p:nth-child(odd) { color: " + a + " } p { color: " + b + " }",
            "<p>x</p><p>y</p><p>z</p>", { rgba(0), rgba(1), rgba(0) } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(blockColours(companion::extractXhtmlText(chapterOf(testCase.body, testCase.css))), testCase.colours);
    }
}

TEST(HostileStyling, PlaceRulesOverManyAlikeParagraphsFollowEachOnesPlace)
{
    // Rule k (from 1) colours every k-th child; the later of those an element matches wins,
    // so each paragraph takes the colour of its place's largest divisor among the rules.
    constexpr int count = 48;
    std::string css, body;
    for (int rule = 0; rule < count; ++rule) {
        css += "p.a:nth-child(" + std::to_string(rule + 1) + "n) { color: #" + hex(rule) + " }\n";
        body += "<p class=\"a\">Word</p>";
    }
    const auto text = companion::extractXhtmlText(chapterOf(body, css));
    std::vector<uint32_t> expected;
    for (int place = 1; place <= count; ++place)
        expected.push_back(rgba(place - 1));
    EXPECT_EQ(blockColours(text), expected);
}

// Siblings alike in name and attributes share one style only where no rule could tell them
// apart: by their place, their neighbours, what they hold, or an attribute a rule reads.
// Styled in document order with one sheet, each must be styled as a sheet of its own styles
// it alone, and as the table says.
TEST(HostileStyling, AlikeSiblingsShareAStyleOnlyWhereNoRuleTellsThemApart)
{
    struct Case {
        const char* name;
        const char* css;
        const char* body;
        // Italic, per element of the body in document order.
        std::vector<bool> italic;
    };
    const Case cases[] = {
        { "plain rules", "p { font-style: italic } .n { font-style: normal }",
            "<p>a</p><p>b</p><p class=\"n\">c</p><p>d</p>", { true, true, false, true } },
        { ":nth-child", "p:nth-child(2n) { font-style: italic }", "<p>a</p><p>b</p><p>c</p><p>d</p>",
            { false, true, false, true } },
        { ":first-child and :last-child", "p:first-child, p:last-child { font-style: italic }", "<p>a</p><p>b</p><p>c</p>",
            { true, false, true } },
        { "adjacent sibling", "h2 + p { font-style: italic }", "<h2>t</h2><p>a</p><p>b</p><h2>u</h2><p>c</p>",
            { false, true, false, false, true } },
        { "general sibling", "hr ~ p { font-style: italic }", "<p>a</p><p>b</p><hr/><p>c</p><p>d</p>",
            { false, false, false, true, true } },
        { ":empty", "p:empty { font-style: italic }", "<p>a</p><p></p><p>b</p><p></p>", { false, true, false, true } },
        { ":not() of a place", "p:not(:first-child) { font-style: italic }", "<p>a</p><p>b</p><p>c</p>",
            { false, true, true } },
        { "an attribute a rule reads", "p[lang|=en] { font-style: italic }",
            "<p lang=\"en\">a</p><p lang=\"fr\">b</p><p lang=\"en-GB\">c</p><p>d</p>", { true, false, true, false } },
        { "an attribute no rule reads", "p { font-style: italic } p[title] { font-style: normal }",
            "<p data-x=\"1\">a</p><p data-x=\"2\">b</p><p title=\"t\">c</p>", { true, true, false } },
        { "descendant and child of an ancestor", "div > p, section p { font-style: italic }",
            "<p>a</p><div><p>b</p><p>c</p></div><section><div><p>d</p></div></section>",
            { false, false, true, true, false, false, true } },
        // Rules that read only their element share its style with alike elements anywhere:
        // in other parents, at other depths, as long as every rule of their names does.
        { "alike cells of many tables", "td.x { font-style: italic } td { font-style: normal }",
            "<table><tr><td class=\"x\">1</td><td>a</td></tr></table><div><table><tr><td>b</td><td class=\"x\">2</td></tr></table></div>",
            { false, false, true, false, false, false, false, false, true } },
        { "a rule of the same name reading an ancestor", "em { font-style: italic } div em { font-style: normal }",
            "<p><em>a</em></p><div><em>b</em></div><p><em>c</em></p><div><p><em>d</em></p></div>",
            { false, true, false, false, false, true, false, false, false } },
        { "another name's rule reading an ancestor", "em { font-style: italic } div p { font-style: italic }",
            "<p><em>a</em></p><div><p>b</p><p><em>c</em></p></div><p>d</p>", { false, true, false, true, true, true, false } },
        { ":not() of an attribute, :not() of a place", "p:not([lang]) em, b:not([title]) { font-style: italic } i:not(:first-child) { font-style: italic }",
            "<p><b>a</b><b title=\"t\">b</b></p><div><b>c</b><i>d</i><i>e</i></div><p><i>f</i></p>",
            { false, true, false, false, true, true, true, false, false } },
        { "names and attributes in other cases", "b[lang=en] { font-style: italic } .k { font-style: italic }",
            "<p><b LANG=\"en\">a</b><b lang=\"EN\">b</b></p><div><B lang=\"en\">c</B><b CLASS=\"k\">d</b><b class=\"K\">e</b></div>",
            { false, true, false, false, true, true, false } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(("<body>" + std::string(testCase.body) + "</body>").c_str()));
        std::vector<pugi::xml_node> elements;
        for (const auto& node : document.select_nodes("/body//*"))
            elements.push_back(node.node());
        companion::StyleSheet shared;
        shared.add(testCase.css);
        std::vector<bool> italic;
        for (const auto& element : elements) {
            const bool styled = shared.styleOf(element).italic.value_or(false);
            companion::StyleSheet alone;
            alone.add(testCase.css);
            EXPECT_EQ(styled, alone.styleOf(element).italic.value_or(false)) << element.name() << " " << italic.size();
            italic.push_back(styled);
        }
        EXPECT_EQ(italic, testCase.italic);
    }
}

TEST(HostileStyling, RulesAddedAfterElementsWereStyledApplyToTheirSiblings)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<body><p>a</p><p>b</p></body>"));
    companion::StyleSheet sheet;
    sheet.add("p { font-style: italic }");
    const auto first = document.child("body").first_child();
    EXPECT_TRUE(sheet.styleOf(first).italic.value_or(false));
    sheet.add("p { font-style: normal }");
    EXPECT_FALSE(sheet.styleOf(first.next_sibling()).italic.value_or(true));
}

TEST(HostileStyling, ADrawingUnderManyRulesTakesTheLastOnesFill)
{
    std::string css, shapes;
    for (int rule = 0; rule < 40; ++rule) {
        css += "rect { fill: #" + hex(rule) + " }\n";
        shapes += R"(<rect x="1" y="1" width="2" height="2"/>)";
    }
    const auto text = companion::extractXhtmlText(chapterOf(
        R"(<p><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)" + shapes + "</svg></p>",
        css));
    ASSERT_EQ(text.pictures.size(), 1u);
    ASSERT_TRUE(text.pictures.front().drawing);
    const std::string& drawing = text.pictures.front().drawing->markup;
    EXPECT_NE(drawing.find("fill=\"#" + hex(39) + "\""), std::string::npos) << drawing.substr(0, 400);
    EXPECT_EQ(drawing.find("fill=\"#" + hex(38) + "\""), std::string::npos);
}

// Thousands of shapes each under a rule of its own are all filled as their rules say, while
// long values on every shape add no more than a bounded share to the drawing.
TEST(HostileStyling, ADrawingOfThousandsOfShapesIsStyledWholeAndLongValuesStayBounded)
{
    constexpr int shapes = 7'000;
    std::string css, body;
    for (int shape = 0; shape < shapes; ++shape) {
        css += ".r" + std::to_string(shape) + "{fill:#" + hex(shape) + "}";
        body += "<rect class=\"r" + std::to_string(shape) + R"(" x="1" y="1" width="2" height="2"/>)";
    }
    const std::string svg = R"(<p><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)";
    const auto text = companion::extractXhtmlText(chapterOf(svg + body + "</svg></p>", css));
    ASSERT_EQ(text.pictures.size(), 1u);
    ASSERT_TRUE(text.pictures.front().drawing);
    const std::string& drawing = text.pictures.front().drawing->markup;
    for (int shape : { 0, 6'000, shapes - 1 })
        EXPECT_NE(drawing.find("fill=\"#" + hex(shape) + "\""), std::string::npos) << shape;

    // Every shape under the longest values a drawing property takes.
    const std::string dashes = [] {
        std::string list = "1";
        while (list.size() < 250)
            list += ",1";
        return list;
    }();
    std::string hostile;
    for (const char* property : { "stroke-dasharray", "stroke-dashoffset", "stroke", "fill", "stop-color" })
        hostile += std::string(property) + ":" + dashes + ";";
    const std::string plain = "<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>";
    std::string many;
    for (int shape = 0; shape < 2'000; ++shape)
        many += plain;
    const auto bounded = companion::extractXhtmlText(chapterOf(svg + many + "</svg></p>", "rect{" + hostile + "}"));
    ASSERT_EQ(bounded.pictures.size(), 1u);
    ASSERT_TRUE(bounded.pictures.front().drawing);
    const size_t own = svg.size() + many.size();
    EXPECT_LT(bounded.pictures.front().drawing->markup.size(), own + 2'001 * 64 + 64 * 1024 + 2'000);
    EXPECT_NE(bounded.pictures.front().drawing->markup.find(dashes), std::string::npos);
}

// An element of more attributes than the HTML reader keeps: its first ones stand (its class,
// and the style the class gives), those past them are left out (an id among them anchors
// nothing), and the chapter is read as HTML.
// A drawing of more shapes than any illustration holds is left out of its page, the text
// round it kept, and the host is told why.
TEST(HostileStyling, ADrawingPastTheMostElementsIsLeftOutAndSaidInTheLog)
{
    companiontest::CapturedLog log;
    std::string body = R"(<p>before</p><p><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)";
    for (size_t shape = 0; shape < media::mostSvgElements; ++shape)
        body += R"(<rect x="1" y="1" width="2" height="2"/>)";
    body += "</svg></p><p>after</p>";
    const auto text = companion::extractXhtmlText(chapterOf(body, ""));
    EXPECT_TRUE(text.pictures.empty());
    EXPECT_NE(text.text.find("after"), std::string::npos);
    EXPECT_TRUE(log.holds("leaves out an inline drawing of more than " + std::to_string(media::mostSvgElements) + " elements"));
}

TEST(HostileStyling, AnElementOfManyAttributesReadAsHtmlKeepsItsFirstOnes)
{
    std::string attributes;
    for (int at = 0; at < 100; ++at) {
        if (at == 10)
            attributes += " class=c";
        else if (at == 63)
            attributes += " id=kept";
        else if (at == 64)
            attributes += " id2=x title=gone id=gone";
        else
            attributes += " a" + std::to_string(at) + "=v";
    }
    const std::string chapter
        = "<html><head><style>.c { color: #" + hex(7) + " }</style></head><body><p" + attributes + ">Word<br></p><p id=next>More</p></body></html>";
    const auto text = companion::extractXhtmlText(chapter);
    EXPECT_TRUE(text.readAsHtml);
    EXPECT_EQ(text.attributesLeftOut, 100u - 64u + 2u);
    EXPECT_EQ(blockColours(text), (std::vector<uint32_t> { rgba(7), 0 }));
    std::vector<std::string> anchors;
    for (const auto& [id, offset] : text.anchors)
        anchors.push_back(id);
    EXPECT_EQ(anchors, (std::vector<std::string> { "kept", "next" }));
}

// A chapter read as HTML of far more paragraphs than its budget, never closed, is refused
// while it is read: the count it gives is the first part's, not the whole chapter's.
TEST(HostileStyling, ALargeChapterReadAsHtmlIsRefusedAtItsBlocksWhileRead)
{
    std::string chapter = "<html><body>";
    constexpr size_t paragraphs = 400'000;
    for (size_t at = 0; at < paragraphs; ++at)
        chapter += "<p>A gull.";
    chapter += "</body></html>";
    companion::XhtmlResources resources;
    resources.maxBlocks = 1000;
    const auto text = companion::extractXhtmlText(chapter, resources);
    ASSERT_TRUE(text.overBudget);
    EXPECT_STREQ(text.overBudget->limitName, "maxBlocksPerChapter");
    EXPECT_GT(text.overBudget->amount, 1000u);
    EXPECT_LT(text.overBudget->amount, paragraphs / 3) << "stopped after its first part";
    EXPECT_TRUE(text.text.empty());
}

// The pass that bounds markup for the HTML reader counts start tags only (not end tags,
// comments, declarations, a '<' that opens nothing, nor what a script or a style holds), and
// cuts an element's attributes after its first ones whatever their quoting, passing all else
// through as written.
TEST(HostileStyling, MarkupIsBoundedForTheHtmlReaderTagByTag)
{
    std::string many = "<p";
    std::string kept = "<p";
    for (int at = 0; at < 70; ++at) {
        const std::string attribute = at % 3 == 0 ? " a" + std::to_string(at) + "='x>y'"
            : at % 3 == 1                        ? " a" + std::to_string(at) + " = \"v\""
                                                 : " a" + std::to_string(at);
        many += attribute;
        if (at < 64)
            kept += attribute;
    }
    struct Case {
        const char* name;
        std::string markup;
        std::string bounded;
        size_t elements;
        size_t leftOut;
    };
    const Case cases[] = {
        { "tags, text and a stray '<'", "<html><body><p class=a>1 < 2</p><br></body></html>",
            "<html><body><p class=a>1 < 2</p><br></body></html>", 4, 0 },
        { "comments, declarations and raw text", "<!DOCTYPE html><!-- <p> --><script>if (a<b) x('<p>')</script><STYLE>p>b{}</STYLE><p>",
            "<!DOCTYPE html><!-- <p> --><script>if (a<b) x('<p>')</script><STYLE>p>b{}</STYLE><p>", 3, 0 },
        { "an element of 70 attributes", many + ">x</p><i b=1>", kept + ">x</p><i b=1>", 2, 6 },
        { "a tag cut by the end", "<p a=1 b", "<p a=1 b", 1, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto bounded = companion::boundHtmlMarkup(testCase.markup, 100);
        EXPECT_EQ(bounded.markup, testCase.bounded);
        EXPECT_EQ(bounded.elements, testCase.elements);
        EXPECT_EQ(bounded.attributesLeftOut, testCase.leftOut);
        EXPECT_FALSE(bounded.tooManyElements);
    }
    // Past the elements allowed, reading stops at the first start tag too many.
    const auto stopped = companion::boundHtmlMarkup("<p>1<p>2</p><p>3", 2);
    EXPECT_TRUE(stopped.tooManyElements);
    EXPECT_EQ(stopped.elements, 3u);
}

// Tags that certainly do not pair are found in one pass, at the end tag that breaks them or
// at the end; whatever the pass cannot read as plain XML is left to the XML reader, which a
// chapter of tags that pair always reaches.
TEST(HostileStyling, TagsThatCannotPairAreFoundWithoutTheXmlReader)
{
    const std::string crossed = "<p>Then <b>crossed</i></p>";
    struct Case {
        const char* name;
        std::string markup;
        std::optional<size_t> mismatch;
    };
    const Case cases[] = {
        { "tags that pair", R"(<?xml version="1.0"?><!DOCTYPE html [<!ENTITY e "x">]><html a="1" b='2'><br/><p >x</p ></html>)", std::nullopt },
        { "tags hidden in comments, data and quotes",
            R"(<html><!-- <p> --><![CDATA[<p></i>]]><?pi <p>?><a title="</b>/>" href='x>y'>z</a></html>)", std::nullopt },
        { "an end tag naming another element", crossed, crossed.find("</i>") },
        { "an end tag with none open", "<p>x</p></p>", 8 },
        { "paragraphs never closed", "<html><body><p>a<p>b</body></html>", 20 },
        { "an element open at the end", "<html><body><p>a</p></body>", 27 },
        // Left to the XML reader: it may say something else first.
        { "a '<' in text", "<p>1 < 2</i>", std::nullopt },
        { "an attribute not quoted", "<p class=a>x</i>", std::nullopt },
        { "a name that is no XML name", "<p><1></p>", std::nullopt },
        { "a comment never ended", "<p><!-- x</i>", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(companion::xmlTagMismatch(testCase.markup), testCase.mismatch);
        if (!testCase.mismatch)
            continue;
        pugi::xml_document parsed;
        EXPECT_FALSE(parsed.load_string(testCase.markup.c_str())) << "the XML reader refuses it too";
    }
}

} // namespace hostilestyling
