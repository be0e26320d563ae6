// A sheet offers an element only the rules it may match, filed by what their subject must
// carry (an attribute's value, a place from the end, a name of a sibling before it): each kind
// styles every element as its rules matched one by one would, and a sheet of thousands of one
// kind gives each of thousands of paragraphs its own rule. Where a bound still stops the
// cascade, the sheet says so.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/books/BookLoader.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches with others, whose helpers share these names.
namespace cssrulefiling {

// Sixty siblings of a few names, classes and attributes (their names and values in either
// case), so that each kind of test passes some and fails others.
std::string variedBody()
{
    static const char* const tags[] = { "p", "p", "div", "h2", "p", "li", "p" };
    static const char* const classes[] = { "", "a", "b", "a b", "n3", "A" };
    static const char* const titles[] = { "", "Note: see below", "note", "see", "x ab y", "NOTE-2" };
    static const char* const langs[] = { "", "en", "en-US", "EN-gb", "fr", "english", "-en" };
    static const char* const kinds[] = { "", "chapter bodymatter", "footnote", "Footnote", "chapter" };
    static const char* const extras[] = { "", "aside-left", "LEFT", "", "left-right", "-" };
    std::string body = "<body><section id=\"s\">";
    for (int index = 0; index < 60; ++index) {
        const char* tag = tags[index % 7];
        body += std::string("<") + tag + " id=\"k" + std::to_string(index) + "\"";
        auto attribute = [&](const char* name, const char* const* values, int count, int step) {
            if (const char* value = values[(index * step / 3) % count]; *value || index % 11 == 0)
                body += std::string(" ") + name + "=\"" + value + "\"";
        };
        attribute("class", classes, 6, 4);
        attribute(index % 13 == 4 ? "TITLE" : "title", titles, 6, 5);
        attribute("lang", langs, 7, 7);
        attribute("epub:type", kinds, 5, 2);
        attribute("data-x", extras, 6, 8);
        body += std::string(">x</") + tag + ">";
    }
    return body + "</section></body>";
}

const char* const xhtmlHead
    = R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">)";

// Rule j of `selectors` sets an indent of j + 1 ems: each element of `document` (styled in
// document order, as a chapter is read) takes that of the most specific, then the latest,
// of those whose selector matches it alone.
void expectEachElementStyledAsItsRulesAloneSay(
    const pugi::xml_document& document, const std::vector<std::string>& selectors)
{
    std::string css;
    std::vector<companion::CssSelector> plain;
    for (size_t j = 0; j < selectors.size(); ++j) {
        css += selectors[j] + " { text-indent: " + std::to_string(j + 1) + "em }\n";
        auto parsed = companion::CssSelector::parse(selectors[j]);
        ASSERT_TRUE(parsed) << selectors[j];
        plain.push_back(*parsed);
    }
    companion::StyleSheet sheet;
    sheet.add(css);
    std::function<void(const pugi::xml_node&)> visit = [&](const pugi::xml_node& parent) {
        for (auto child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            std::optional<double> expected;
            uint32_t winning = 0;
            for (size_t j = 0; j < plain.size(); ++j) {
                size_t stepsLeft = 1 << 20;
                companion::CssSelector::Steps steps { 1 << 20, stepsLeft };
                if (plain[j].matches(child, steps) && (!expected || plain[j].specificity() >= winning)) {
                    expected = static_cast<double>(j + 1);
                    winning = plain[j].specificity();
                }
            }
            ASSERT_EQ(sheet.styleOf(child).textIndent, expected)
                << "<" << child.name() << " id=" << child.attribute("id").value() << ">";
            visit(child);
        }
    };
    visit(document);
}

TEST(CssRuleFiling, EachSelectorKindStylesTheElementsItsRulesAloneWould)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string((std::string(xhtmlHead) + variedBody() + "</html>").c_str()));
    struct Case {
        const char* kind;
        std::vector<std::string> selectors;
    };
    const Case cases[] = {
        { "presence", { "[title]", "p[lang]", "[epub|type]", "[*|type]", "[TITLE]", "li[data-x]" } },
        { "a whole value",
            { "[lang=fr]", "[lang=\"FR\" i]", "p[title=note]", "[epub|type=footnote]",
                "[epub|type=FOOTNOTE i]", "[data-x=\"\"]", "[title=\"NOTE-2\" s]" } },
        { "a word",
            { "[class~=b]", "[epub|type~=chapter]", "[title~=\"SEE\" i]", "[class~=\"a b\"]", "[class~=\"\"]",
                "div[class~=a]" } },
        { "a language", { "[lang|=en]", "[lang|=EN i]", "[lang|=en-US]", "[lang|=\"\"]", "p[lang|=en]" } },
        { "a start, an end, a part",
            { "[title^=Note]", "[title^=note i]", "[title^=\"\"]", "[data-x$=left]", "[data-x$=LEFT i]",
                "[data-x$=\"\"]", "[title*=\" see \"]", "[title*=ee]", "[title*=E i]", "[title*=\"\"]",
                "[data-x*=-]", "p[title*=ab][lang]" } },
        { "negated",
            { "p:not([title*=see])", ":not([lang|=en])", "p:not([class~=a]):not([data-x$=t])",
                "li:not([epub|type])" } },
        { "combinators",
            { "h2 ~ p", ".n3 ~ p", ".n3 + p", "#k7 ~ .a", "section > p[lang] + p", "div ~ p[title*=e]",
                ".a ~ p[lang|=en]", "section p[title*=o]", "h2 + div ~ li", "[title] ~ [lang|=en]" } },
        { "places from the end",
            { "p:nth-last-child(2n)", ":nth-last-child(-n+3)", "p:nth-last-of-type(3n+1)", "p:last-child",
                "p:last-of-type", "li:only-of-type", "p.a:nth-last-child(odd):nth-child(even)",
                ":nth-last-child(1)", "div:nth-last-of-type(-2n+5)" } },
        { "places below a named ancestor",
            { "section > p:nth-child(3n)", "#s :nth-last-child(-n+3)", ".none p:first-child",
                "body .a > p:nth-of-type(2)", "section p:last-of-type", "#k3 ~ p:nth-child(odd)",
                "#s > .a:nth-last-of-type(2n+1)", "html section li:only-of-type", ".a .b:first-child" } },
        // Filed by the names they exclude: an element carrying none is given the rule untried.
        { "negated names",
            { "p:not(.a)", ":not(.b):not(.n3)", "p.a:not(.b)", "*:not(.a, .b, #k9)", ":not(.a.b)", "p:not(.A)",
                "div:not(#k7):not(.a)", ":not(li):not(h2):not(section)", "#k5:not(.b)", "p:not(P)" } },
        { "negated attributes",
            { ":not([title])", "p:not([lang|=en])", ":not([epub|type~=chapter])", "p:not([TITLE])",
                ":not([*|type=\"FOOTNOTE\" i])", ":not([data-x=\"\"])", "p:not([title=note])",
                "li:not([title~=\"x ab\"])", ":not([class~=a]):not([lang=fr])" } },
        // Filed by the test of a value they exclude: a paragraph whose values pass none of
        // those tests is given the rule untried.
        { "negated parts of values",
            { "p:not([title*=see]):not([title*=ab])", ":not([title^=Note]):not([data-x$=left])",
                ":not([title^=note i]):not([lang|=en])", "p:not([title*=E i]):not(.a)",
                ":not([title*=\"\"]):not([data-x^=\"\"])", ":not([lang|=\"\"])", "p:not([data-x*=-][title])",
                ":not([title*=o][lang|=en])", ":not([epub|type*=foot]):not([*|type$=TER i])",
                "li:not([title$=e]):not([title$=w])", ":not(.b):not([data-x*=ft]):not(#k4)", "p.a:not([title*=note])",
                ":not([title~=see]):not([class~=\"a b\"])", ":not([TITLE*=no])",
                ":not([title=note i]):not([title*=\" \"])", "div:not([lang$=US]):not([data-x^=LEFT])",
                "p[title]:not([title*=see])", "[lang|=en]:not([title^=note i]):not(.a)",
                "p[data-x$=left]:not([data-x^=aside])", "[title*=e]:not([title*=see]):not([lang])" } },
        { "negated names with more than names",
            { "p:not(.a:first-child)", ":not(.b:empty)", "p:not(.a:nth-child(odd))", "p:not(:first-child)",
                ":not(*)", "p:not(:root)", "section :not(.a)", "h2 ~ p:not(.b)" } },
        // Where a rule reads the class (id) whole, a word no rule names still sets elements apart.
        { "values read whole", { "[class^=n]", "p:not([class$=b])", "[id$=\"7\"]", "p:not(.a)" } },
        { "the same selector again",
            { "p[lang]", "p[lang]", "[title*=e]", "p[lang]", "p[lang]", ".a", ".a", "p:last-of-type" } },
    };
    std::vector<std::string> everything;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.kind);
        expectEachElementStyledAsItsRulesAloneSay(document, testCase.selectors);
        everything.insert(everything.end(), testCase.selectors.begin(), testCase.selectors.end());
    }
    SCOPED_TRACE("all in one sheet");
    expectEachElementStyledAsItsRulesAloneSay(document, everything);
}

TEST(CssRuleFiling, ThousandsOfRulesOfOneKindGiveEachOfAsManyParagraphsItsOwn)
{
    // Paragraph i (from 1) matches rule i alone, or, counted from the end across more
    // siblings than one rule may step over, the rule of its place from the end.
    struct Case {
        const char* kind;
        size_t count;
        std::function<std::string(size_t)> rule;
        std::function<std::string(size_t)> paragraph;
        // Among all children, the division after the paragraphs is the last.
        size_t fromEndPast = 0;
    };
    const size_t wide = companion::StyleSheet::maxStepsPerElement + 500;
    const Case cases[] = {
        { "*=", 600, [](size_t i) { return "p[title*=\"k" + std::to_string(i) + "-\"]"; },
            [](size_t i) { return "<p title=\"x k" + std::to_string(i) + "- y\">"; } },
        { "^= in any case", 600, [](size_t i) { return "p[title^=\"S" + std::to_string(i) + "-\" i]"; },
            [](size_t i) { return "<p title=\"s" + std::to_string(i) + "-para\">"; } },
        { "$=", 600, [](size_t i) { return "[title$=\"-e" + std::to_string(i) + "\"]"; },
            [](size_t i) { return "<p title=\"para -e" + std::to_string(i) + "\">"; } },
        { "~=", 600, [](size_t i) { return "[class~=c" + std::to_string(i) + "]"; },
            [](size_t i) { return "<p class=\"x c" + std::to_string(i) + "\">"; } },
        { "|=", 600, [](size_t i) { return "[lang|=l" + std::to_string(i) + "]"; },
            [](size_t i) { return "<p lang=\"l" + std::to_string(i) + "-x\">"; } },
        { "nth-last-child", wide, [](size_t i) { return "p.a:nth-last-child(" + std::to_string(i) + ")"; },
            [](size_t) { return std::string("<p class=\"a\">"); }, 2 },
        // Of those dividing its place, the largest k is the latest rule.
        { "nth-last-of-type", wide, [](size_t i) { return "p:nth-last-of-type(" + std::to_string(i) + "n)"; },
            [](size_t) { return std::string("<p>"); }, 1 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.kind);
        std::string css, body = "<body>";
        for (size_t i = 1; i <= testCase.count; ++i) {
            css += testCase.rule(i) + " { text-indent: " + std::to_string(i) + "em }\n";
            body += testCase.paragraph(i) + "x</p>";
        }
        body += "<div>end</div></body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        size_t place = 1;
        for (auto paragraph = document.child("body").child("p"); paragraph;
             paragraph = paragraph.next_sibling("p"), ++place) {
            const size_t expected
                = testCase.fromEndPast == 0 ? place : testCase.count - place + testCase.fromEndPast;
            ASSERT_EQ(sheet.styleOf(paragraph).textIndent,
                expected <= testCase.count ? std::optional<double>(expected) : std::nullopt)
                << "paragraph " << place;
        }
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

TEST(CssRuleFiling, PlaceRulesBelowAnAncestorNoneCarriesLeaveEachSpanOfADeepNestItsSteps)
{
    // Twice as many first-child rules as an element has steps, each asking an ancestor's class
    // no element carries: tried on every span, they would spend its steps before the rule
    // that applies (the most specific, so tried last) is reached.
    std::string css;
    for (size_t rule = 0; rule < 2 * companion::StyleSheet::maxStepsPerElement; ++rule) {
        const std::string n = std::to_string(rule);
        css += ".k" + n + " p.q" + n + " > span:first-child { text-indent: 1em }\n";
    }
    css += "#t span:first-child { color: #0000ff }\n";
    const int depth = 40;
    std::string body = "<html><body><p id=\"t\">";
    for (int level = 0; level < depth; ++level)
        body += "<span>";
    body += "x";
    for (int level = 0; level < depth; ++level)
        body += "</span>";
    body += "</p></body></html>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    int level = 0;
    for (auto span = document.child("html").child("body").child("p").child("span"); span;
         span = span.child("span"), ++level) {
        const auto style = sheet.styleOf(span);
        ASSERT_EQ(style.color, std::optional<uint32_t>(0x0000ffffu)) << "span " << level;
        ASSERT_EQ(style.textIndent, std::nullopt) << "span " << level;
    }
    EXPECT_EQ(level, depth);
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

TEST(CssRuleFiling, ARuleAskingForAnEarlierSiblingAppliesFromTheFirstSiblingThatCarriesItsName)
{
    // Hundreds of rules over thousands of alike paragraphs, two of which carry a class one
    // rule asks: the paragraphs before them share a style, those after each take its rule.
    std::string css, body = "<body>";
    for (int rule = 0; rule < 300; ++rule)
        css += ".n" + std::to_string(rule) + " ~ p { text-indent: " + std::to_string(rule + 1) + "em }\n";
    css += "#first + p { font-style: italic }";
    for (int index = 0; index < 3000; ++index)
        body += index == 1000 ? "<p class=\"n7\">x</p>"
            : index == 2000   ? "<p class=\"z n250\">x</p>"
            : index == 0      ? "<p id=\"first\">x</p>"
                              : "<p>x</p>";
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    int index = 0;
    for (auto paragraph = document.child("body").first_child(); paragraph;
         paragraph = paragraph.next_sibling(), ++index) {
        const auto style = sheet.styleOf(paragraph);
        const std::optional<double> expected = index > 2000 ? std::optional(251.0)
            : index > 1000                                  ? std::optional(8.0)
                                                            : std::nullopt;
        ASSERT_EQ(style.textIndent, expected) << index;
        ASSERT_EQ(style.italic.value_or(false), index == 1) << index;
    }
}

TEST(CssRuleFiling, TheSameSelectorRepeatedIsOneRuleAndTheBoundsLeavingRulesOutAreSaid)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body><p class="x y">x</p></body>)"));
    const pugi::xml_node paragraph = document.child("body").child("p");
    struct Case {
        const char* sheet;
        std::optional<double> indent;
        bool bold;
    };
    // Repeated, the selector keeps the cascade's order with the rules between.
    const Case cases[] = {
        { ".x { text-indent: 1em } .y { text-indent: 2em } .x { font-weight: bold }", 2, true },
        { ".x { text-indent: 1em } .x { font-weight: bold } .y { text-indent: 2em }", 2, true },
        { ".y { text-indent: 2em } .x { text-indent: 1em } .x, .x { font-weight: bold }", 1, true },
        { "p { font-weight: bold } p:hover { font-weight: normal } p:hover { text-indent: 3em }",
            std::nullopt, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.sheet);
        companion::StyleSheet sheet;
        sheet.add(testCase.sheet);
        const auto style = sheet.styleOf(paragraph);
        EXPECT_EQ(style.textIndent, testCase.indent);
        EXPECT_EQ(style.bold.value_or(false), testCase.bold);
    }
    // More of one selector than a sheet reads rules: every one applies, the last winning.
    std::string repeated;
    for (size_t rule = 0; rule <= companion::StyleSheet::maxRules + 10; ++rule)
        repeated += "p { text-indent: " + std::to_string(rule) + "em }\n";
    companion::StyleSheet same;
    same.add(repeated);
    EXPECT_EQ(same.styleOf(paragraph).textIndent, static_cast<double>(companion::StyleSheet::maxRules + 10));
    EXPECT_FALSE(same.rulesLeftOut());
    // As many different ones: those past the bound are left out, and the sheet says so.
    std::string different;
    for (size_t rule = 0; rule <= companion::StyleSheet::maxRules; ++rule)
        different += ".x.c" + std::to_string(rule) + ", .x { text-indent: " + std::to_string(rule) + "em }\n";
    companion::StyleSheet many;
    many.add(
        different.substr(0, different.find(".x.c" + std::to_string(companion::StyleSheet::maxRules / 2))));
    EXPECT_FALSE(many.rulesLeftOut());
    many.add(different.substr(different.find(".x.c" + std::to_string(companion::StyleSheet::maxRules / 2))));
    EXPECT_TRUE(many.rulesLeftOut());
    // An element whose rules need more steps than it has is styled by those its steps
    // reached, and counted.
    std::string deep;
    for (size_t rule = 0; rule < companion::StyleSheet::maxStepsPerElement; ++rule)
        deep += "html body p:not(.q" + std::to_string(rule) + ") { text-indent: 1em }\n";
    pugi::xml_document nested;
    ASSERT_TRUE(nested.load_string("<html><body><p>x</p></body></html>"));
    companion::StyleSheet stepped;
    stepped.add(deep);
    EXPECT_EQ(stepped.styleOf(nested.child("html").child("body").child("p")).textIndent, 1.0);
    EXPECT_EQ(stepped.elementsCutShort(), 1u);
    EXPECT_EQ(same.elementsCutShort(), 0u);
}

TEST(CssRuleFiling, ABookSaysWhichChapterItsStylesBoundsLeftStyledInPart)
{
    // c1: more rules reaching its paragraph than the paragraph has steps for; c2: more
    // different rules than a sheet reads; c3: more of one selector than that, which is one rule;
    // c4: rules of more tests of the paragraph alone than its steps (no move at all), each of
    // its own declarations, so that no later one sets all an earlier one would.
    std::string stepped, many, same, tested;
    for (size_t rule = 0; rule < companion::StyleSheet::maxStepsPerElement; ++rule)
        stepped += "html body p:not(.q" + std::to_string(rule) + ") { text-indent: 1em }\n";
    for (size_t rule = 0; rule <= companion::StyleSheet::maxRules; ++rule)
        many += ".c" + std::to_string(rule) + " { text-indent: 1em }\n";
    for (size_t rule = 0; rule < 2 * companion::StyleSheet::maxRules; ++rule)
        same += "p{color:#a00}";
    // Their tests sieved by value pass the title in any case; compared, they fail in this one.
    for (size_t rule = 0; rule < companion::StyleSheet::maxStepsPerElement / 2; ++rule)
        tested += "p:not([title^=z]):not([title$=z]):not([title*=z]):not(.q" + std::to_string(rule)
            + ") { text-indent: " + std::to_string(rule + 1) + "px }\n";
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub mini;
    mini.items = { { "c1", "c1.xhtml", "application/xhtml+xml",
                       companiontest::xhtmlChapter("<p>One</p>", "<style>" + stepped + "</style>") },
        { "c2", "c2.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("<p>Two</p>", "<style>" + many + "</style>") },
        { "c3", "c3.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("<p>Three</p>", "<style>" + same + "</style>") },
        { "c4", "c4.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("<p title=\"Z\">Four</p><p title=\"Z\">Five</p>",
                "<style>" + tested + "</style>") } };
    mini.spine = { "c1", "c2", "c3", "c4" };
    companiontest::writeMiniEpub(folder.path(), mini);
    auto loaded = companion::loadBook(folder.string());
    ASSERT_TRUE(loaded.ok());
    auto book = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(loaded.value());
    ASSERT_TRUE(book);
    for (const auto& chapter : book->chapters)
        ASSERT_TRUE(chapter->content());
    const auto problems = book->chapterProblems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].href, "c1.xhtml");
    EXPECT_NE(
        problems[0].problem.find("styled in part: 1 of its elements without the rules past their 4096 steps"),
        std::string::npos)
        << problems[0].problem;
    EXPECT_EQ(problems[1].href, "c2.xhtml");
    EXPECT_NE(problems[1].problem.find("rules past the first 20000"), std::string::npos)
        << problems[1].problem;
    EXPECT_EQ(problems[2].href, "c4.xhtml");
    EXPECT_NE(problems[2].problem.find("styled in part: 2 of its elements without the rules past their"),
        std::string::npos)
        << problems[2].problem;
}

} // namespace cssrulefiling
