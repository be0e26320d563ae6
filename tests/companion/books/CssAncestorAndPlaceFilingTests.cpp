// Rules asking an attribute of an ancestor (`[title*=x] p`) are offered only below an ancestor
// that may pass that test, those asking one of a sibling before (`[title*=x] ~ p`, `[x] + p`,
// `[x] ~ div p`) only after a sibling that may, ancestors' `:not()`s of attribute tests
// (`div:not([title*=x]) > p`) are answered at once below ancestors passing none, a sibling
// compound's (`p:not([title*=x]) ~ p`) by counting the siblings that may pass, and `:not()`
// of a place (`p:not(:nth-last-child(3))`) is filed by the place it excludes: a sheet of
// thousands of any of these styles each paragraph in full, and gives every element the style a
// plain match of every rule in cascade order gives it.

#include "companion/books/XhtmlSelectors.h"
#include "companion/books/XhtmlStyle.h"

#include "PlainCascade.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches with others, whose helpers share these names.
namespace cssancestorfiling {

using plaincascade::plainStyleOf;
using plaincascade::sheetOf;
using plaincascade::WrittenRule;
using plaincascade::expectPlainStyles;

// Each selector alone, so that no rule outranking it hides what it reaches, then `rules`
// together.
void expectEachAndAllPlain(
    const std::vector<std::string>& selectors, const std::vector<WrittenRule>& rules, const pugi::xml_document& document)
{
    for (const auto& selector : selectors)
        expectPlainStyles({ { selector, "color: #a00" } }, document);
    expectPlainStyles(rules, document);
}

// A rule of each selector setting an indent of its own, then every third again later in
// another colour: the cascade's order decides between them.
std::vector<WrittenRule> indentedThenRecoloured(const std::vector<std::string>& selectors)
{
    std::vector<WrittenRule> rules;
    for (size_t at = 0; at < selectors.size(); ++at)
        rules.push_back({ selectors[at], "text-indent: " + std::to_string(at + 1) + "px" });
    for (size_t at = 0; at < selectors.size(); at += 3)
        rules.push_back({ selectors[at], at % 2 ? "color: #a00" : "color: #00a; text-indent: 99px" });
    return rules;
}

TEST(CssAncestorFiling, IdsAndClassesAskedOfEveryAncestorStyleAsAPlainMatchDoes)
{
    // A rule is passed over where the ancestors lack an id or class one of its ancestor
    // compounds asks; a compound matching a sibling before an ancestor, or one inside :not(),
    // asks nothing of the ancestors.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body><div class="x" id="top">
        <span class="a1"><span class="b1"><span class="c">1</span></span></span>
        <span class="a2"><span class="b1"><span class="c">2</span></span></span>
        <span class="a1 a2"><span class="b2"><span class="c">3</span></span></span>
        <span class="a1"/><span class="b1"><span class="c">4</span><span><span class="c">5</span></span></span>
        </div><div><span class="b1"><span class="c">6</span></span></div></body>)"));
    const std::vector<std::string> selectors = { ".a1 > .b1 span.c", ".a2 > .b1 span.c", ".a1.a2 span.c",
        "#top .b1 span.c", "#top > .b1 > span.c", ".a1 ~ .b1 span.c", ".x > .a1 + .b1 span.c",
        ":not(.a1) > .b1 span.c", "div:not(#top) .b1 > .c", ".x .a1 .b2 > .c", "#top.x .a2 > .b2 > .c" };
    expectEachAndAllPlain(selectors, indentedThenRecoloured(selectors), document);
    // Many rules of one subject class filed by their nearest ancestor's, each triple matched
    // by one of them only.
    std::string body = "<body><p>";
    std::vector<WrittenRule> rules;
    for (int at = 0; at < 60; ++at) {
        const std::string n = std::to_string(at);
        body += "<span class=\"a" + n + "\"><span class=\"b" + std::to_string(at % 7) + "\"><span class=\"c"
            + std::to_string(at % 3) + "\">" + n + "</span></span></span>";
        rules.push_back({ ".a" + std::to_string(at * 5 % 60) + " > .b" + std::to_string(at % 7) + " span.c"
                + std::to_string(at % 3),
            "text-indent: " + std::to_string(at + 1) + "px" });
    }
    body += "</p></body>";
    pugi::xml_document triples;
    ASSERT_TRUE(triples.load_string(body.c_str()));
    expectPlainStyles(rules, triples);
}

TEST(CssAncestorFiling, TheMatchingRuleAfterThousandsAskingAnAncestorsAttributeIsApplied)
{
    // Rules asking a part of an ancestor's title or an attribute it carries, none of which the
    // nest's divisions pass but the last rule, whose part the outermost division's title holds:
    // each paragraph is red, however deep and however many rules come before.
    struct Case {
        int depth;
        int rules;
    };
    for (const Case shape : { Case { 100, 2000 }, Case { 100, 30 }, Case { 1, 1000 }, Case { 100, 5000 } }) {
        SCOPED_TRACE(std::to_string(shape.rules) + " rules over " + std::to_string(shape.depth) + " deep");
        std::string css;
        for (int rule = 0; rule + 1 < shape.rules; ++rule) {
            const std::string n = std::to_string(rule);
            css += (rule % 2 ? "[data-x" + n + "] p" : "[title*=\"x" + n + "z\"] p") + " { color: #00a }\n";
        }
        const std::string last = "x" + std::to_string(shape.rules - 1) + "z";
        css += "[title*=\"" + last + "\"] p { color: red }\n";
        std::string body = "<body>";
        for (int level = 0; level < shape.depth; ++level)
            body += "<div title=\"" + (level == 0 ? last + " " : std::string()) + "t" + std::to_string(level)
                + "\" data-y" + std::to_string(level) + "=\"\"><p>w</p>";
        for (int level = 0; level < shape.depth; ++level)
            body += "</div>";
        body += "<p>outside</p></body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        int paragraphs = 0;
        std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& node) {
            for (auto child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element)
                    continue;
                const auto style = sheet.styleOf(child);
                if (std::string_view(child.name()) == "p") {
                    const bool inside = std::string_view(child.text().get()) == "w";
                    EXPECT_EQ(style.color, inside ? companion::cssColor("red") : std::nullopt)
                        << "paragraph " << paragraphs;
                    ++paragraphs;
                }
                walk(child);
            }
        };
        walk(document);
        EXPECT_EQ(paragraphs, shape.depth + 1);
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

TEST(CssAncestorFiling, AncestorAttributeTestsOfEveryKindStyleAsAPlainMatchDoes)
{
    // Each kind of test, in either case, by a prefixed name or any prefix, as a descendant
    // and as a child, with compounds between, on a sibling of an ancestor, two tests on one
    // ancestor, two ancestors tested, and tests no value passes.
    const std::vector<std::string> selectors = {
        "[data-k] p",
        "[data-k] > p",
        "[title=Alpha] p",
        "[title=alpha i] > p",
        "[class~=note] p",
        "[rel~=b] > p",
        "[rel~=\"a b\"] p",
        "[lang|=en] p",
        "[lang|=EN i] > p",
        "[title^=Al] p",
        "[title^=al i] > p",
        "[title$=ha] p",
        "[title$=HA i] p",
        "[title*=lph] p",
        "[title*=LPH i] > p",
        "[epub|type~=aside] p",
        "[*|type=aside] p",
        "[epub|type] > p",
        "[title*=x] div > p",
        "section[title] p",
        ".box[data-k] p",
        "[data-k] + div p",
        "[data-k][title$=z] p",
        "[data-k] [title*=b] p",
        "[title^=\"\"] p",
        "[title~=\"\"] p",
        "[title*=lph] p span",
        "[lang] > p > span",
        "p",
    };
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body xmlns:epub="http://www.idpf.org/2007/ops">
        <section title="Alpha" data-k="1">
          <p>a</p>
          <div class="note box" lang="en-GB" rel="a b" data-k="">
            <p>b <span>s</span></p>
            <div epub:type="aside" title="beta z">
              <p>c</p>
              <div><div TITLE="ALPHA"><p>d</p></div></div>
            </div>
          </div>
        </section>
        <div title="xyz" data-k=""><div><p>e</p></div></div>
        <div data-k="2"/><div lang="EN"><p>f <span>t</span></p></div>
        <p title="Alpha">g</p>
        </body>)"));
    expectEachAndAllPlain(selectors, indentedThenRecoloured(selectors), document);
}

TEST(CssPlaceFiling, ThousandsOfNotNthLastChildRulesStyleEachParagraphInFull)
{
    // Rule r excludes the paragraph n - r from the end, so the latest rule excludes the last
    // paragraph alone: it takes the rule before, every other paragraph the latest. Tried one
    // by one, the rules would cost a paragraph more steps than it has.
    constexpr int rules = 5000, paragraphs = 300;
    static_assert(rules > static_cast<int>(companion::StyleSheet::maxStepsPerElement));
    std::string css;
    for (int rule = 0; rule < rules; ++rule)
        css += "p:not(:nth-last-child(" + std::to_string(rules - rule) + ")) { color: "
            + (rule % 2 ? "#a00" : "#00a") + " }\n";
    std::string body = "<body>";
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        body += "<p>x</p>";
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    int index = 0;
    for (auto paragraph = document.child("body").child("p"); paragraph;
         paragraph = paragraph.next_sibling("p"), ++index) {
        const int latest = index + 1 == paragraphs ? rules - 2 : rules - 1;
        ASSERT_EQ(sheet.styleOf(paragraph).color, companion::cssColor(latest % 2 ? "#a00" : "#00a"))
            << "paragraph " << index;
    }
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

TEST(CssPlaceFiling, PlacesUnderNotStyleAsAPlainMatchDoes)
{
    // Places counted from either end, among all children or those of a name, with declarations
    // alike and apart, beside rules of names, classes and other :not()s.
    std::vector<WrittenRule> rules;
    const std::string colours[] = { "color: #a00", "color: #00a", "text-indent: 2px", "color: #0a0; text-indent: 3px" };
    const std::vector<std::string> excluded = { ":nth-last-child(1)", ":nth-last-child(2)", ":nth-last-child(4)",
        ":nth-child(2n+1)", ":nth-of-type(2)", ":nth-last-of-type(-n+2)", ":first-child", ":last-of-type",
        ":only-child", ":nth-last-child(3):first-child", ":nth-child(odd):empty", ":nth-last-child(2)" };
    for (size_t at = 0; at < excluded.size(); ++at) {
        rules.push_back({ "p:not(" + excluded[at] + ")", colours[at % 4] });
        rules.push_back({ ".a:not(" + excluded[at] + ")", colours[(at + 1) % 4] });
        rules.push_back({ "*:not(" + excluded[at] + ")", colours[(at + 2) % 4] });
    }
    rules.push_back({ "p:not(.a):not(:nth-last-child(2))", "color: #123" });
    rules.push_back({ "p", "text-indent: 9px" });
    rules.push_back({ "p:not(:nth-last-child(5))", "color: #a00" });
    const std::vector<WrittenRule> all = rules;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body>
        <div><p>1</p><h2>h</h2><p class="a">2</p><p>3</p><p class="a"/><h2>i</h2><p>6</p></div>
        <div><p class="a">only</p></div>
        <div><h2>j</h2><p>1</p><p>2</p></div>
        </body>)"));
    for (const auto& rule : all)
        expectPlainStyles({ { rule.selector, "color: #a00" } }, document);
    expectPlainStyles(all, document);
}

// Styles every element of the document in order and gives the colour of each element named
// `name`, in order.
std::vector<std::optional<uint32_t>> coloursOf(
    companion::StyleSheet& sheet, const pugi::xml_document& document, std::string_view name)
{
    std::vector<std::optional<uint32_t>> colours;
    std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& node) {
        for (auto child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const auto style = sheet.styleOf(child);
            if (child.name() == name)
                colours.push_back(style.color);
            walk(child);
        }
    };
    walk(document);
    return colours;
}

TEST(CssSiblingFiling, TheMatchingRuleAfterThousandsAskingASiblingsAttributeIsApplied)
{
    // A thousand rules of two sibling compounds testing attributes, none of which the
    // paragraphs pass but the last rule's: the first paragraph carries its first test (and, for
    // `everyFirst`, every rule's first test), the second its second. Past them every paragraph
    // (`+`: the third alone) is red, however many rules and paragraphs come before.
    struct Case {
        std::string_view combinator;
        bool everyFirst;
    };
    constexpr int rules = 1000, paragraphs = 600;
    for (const Case shape : { Case { "~", false }, Case { "~", true }, Case { "+", false }, Case { "+", true } }) {
        SCOPED_TRACE(std::string(shape.combinator) + (shape.everyFirst ? " every first test passed" : ""));
        const std::string c(shape.combinator);
        std::string css;
        for (int rule = 0; rule < rules; ++rule) {
            const std::string n = std::to_string(rule);
            css += "[data-a" + n + "] " + c + " [title*=\"b" + n + "z\"] " + c + " p { color: "
                + (rule + 1 == rules ? "red" : "#00a") + " }\n";
        }
        const std::string last = std::to_string(rules - 1);
        std::string body = "<body><p title=\"t0\" data-a" + last + "=\"\"";
        for (int rule = 0; shape.everyFirst && rule + 1 < rules; ++rule)
            body += " data-a" + std::to_string(rule) + "=\"\"";
        body += ">w</p><p title=\"t1 b" + last + "z\">w</p>";
        for (int paragraph = 2; paragraph < paragraphs; ++paragraph)
            body += "<p title=\"t" + std::to_string(paragraph) + "\">w</p>";
        body += "</body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        const auto colours = coloursOf(sheet, document, "p");
        ASSERT_EQ(colours.size(), size_t(paragraphs));
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            const bool red = c == "~" ? paragraph >= 2 : paragraph == 2;
            ASSERT_EQ(colours[paragraph], red ? companion::cssColor("red") : std::nullopt) << "paragraph " << paragraph;
        }
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

TEST(CssSiblingFiling, TheMatchingRuleAfterThousandsAskingAnAncestorsSiblingIsApplied)
{
    // `[title*=qNz] ~ div p`, the last rule's part in the first division's title: the
    // paragraphs of every division after it are red, the first division's not.
    constexpr int rules = 1000, divisions = 20, perDivision = 30;
    std::string css;
    for (int rule = 0; rule < rules; ++rule)
        css += "[title*=\"q" + std::to_string(rule) + "z\"] ~ div p { color: " + (rule + 1 == rules ? "red" : "#00a")
            + " }\n";
    std::string body = "<body>";
    for (int division = 0; division < divisions; ++division) {
        body += "<div title=\"d" + std::to_string(division) + (division == 0 ? " q" + std::to_string(rules - 1) + "z" : "")
            + "\">";
        for (int paragraph = 0; paragraph < perDivision; ++paragraph)
            body += "<p>w</p>";
        body += "</div>";
    }
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    const auto colours = coloursOf(sheet, document, "p");
    ASSERT_EQ(colours.size(), size_t(divisions * perDivision));
    for (size_t paragraph = 0; paragraph < colours.size(); ++paragraph)
        ASSERT_EQ(colours[paragraph], paragraph >= perDivision ? companion::cssColor("red") : std::nullopt)
            << "paragraph " << paragraph;
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

TEST(CssSiblingFiling, SiblingAttributeTestsOfEveryKindStyleAsAPlainMatchDoes)
{
    // Each kind of test on a sibling before the subject (`~`, `+`), in chains of siblings and
    // ancestors, on an ancestor's sibling, with names beside the tests, and tests no value
    // passes.
    const std::vector<std::string> selectors = {
        "[data-k] ~ p",
        "[data-k] + p",
        "[title=Alpha] ~ p",
        "[title=alpha i] + p",
        "[class~=note] ~ p",
        "[rel~=b] + *",
        "[lang|=en] ~ p",
        "[lang|=EN i] + p",
        "[title^=Al] ~ p",
        "[title$=ha] + p",
        "[title$=HA i] ~ p",
        "[title*=lph] ~ p",
        "[title*=LPH i] + p",
        "[epub|type~=aside] ~ p",
        "[*|type=aside] + p",
        "[data-k] ~ [title*=et] ~ p",
        "[data-k] ~ [title] + p",
        "[data-k] + [title] ~ p",
        "[title] + [data-k] + p",
        "[data-k] ~ div > p",
        "[data-k] ~ h2 ~ p",
        "[title*=lph] ~ div p",
        "[title*=lph] + div > p",
        "[data-k] ~ section p span",
        "[data-k] ~ [title*=et] div p",
        "p[title] ~ p.c",
        "[data-k].c ~ p:first-of-type",
        "[title^=\"\"] ~ p",
        "[title*=nothing] ~ p",
        "p",
    };
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body xmlns:epub="http://www.idpf.org/2007/ops">
        <p>a</p>
        <p title="Alpha" data-k="1" class="c">b</p>
        <p class="c">c</p>
        <h2 rel="a b" lang="en-GB">h</h2>
        <p title="beta" epub:type="aside">d</p>
        <div class="note" TITLE="ALPHA"><p>e</p><p class="c" data-k="">f</p><p>g</p></div>
        <p lang="EN" title="xAlpha">h</p>
        <div><p>i <span>s</span></p></div>
        <section title="beta"><div><p>j <span>t</span></p></div><p data-k="" title="Beta">k</p><p>l</p></section>
        <p>m</p>
        </body>)"));
    expectEachAndAllPlain(selectors, indentedThenRecoloured(selectors), document);
}

TEST(CssAncestorFiling, ThousandsOfAncestorsNotAttributeRulesStyleEachParagraphInFull)
{
    // Every rule matches every paragraph two divisions down but where a division its :not()s
    // exclude stands above: the latest rule is excluded from the paragraphs of the division
    // carrying its data-x, the one before it from those below the title holding its part.
    // Tried one by one, the rules would cost a paragraph more steps than it has.
    constexpr int rules = 3000, depth = 30;
    std::string css;
    for (int rule = 0; rule < rules; ++rule) {
        const std::string n = std::to_string(rule);
        css += "div:not([title*=\"x" + n + "z\"]) div:not([data-x" + n + "]) > p { color: "
            + (rule % 2 ? "#a00" : "#00a") + " }\n";
    }
    const std::string latest = std::to_string(rules - 1);
    const std::string before = std::to_string(rules - 2);
    std::string body = "<body>";
    for (int level = 0; level < depth; ++level) {
        body += "<div title=\"t" + std::to_string(level) + (level == 10 ? " x" + before + "z" : "") + "\""
            + (level == 5 ? " data-x" + latest + "=\"\"" : "") + "><p>w</p>";
    }
    for (int level = 0; level < depth; ++level)
        body += "</div>";
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    const auto colours = coloursOf(sheet, document, "p");
    ASSERT_EQ(colours.size(), size_t(depth));
    const auto latestColour = companion::cssColor((rules - 1) % 2 ? "#a00" : "#00a");
    const auto beforeColour = companion::cssColor((rules - 2) % 2 ? "#a00" : "#00a");
    for (int level = 0; level < depth; ++level) {
        // Level 5's paragraph has its excluded division as parent: the rule before applies.
        // Below level 10 only the rule before is excluded (its title holds x…z); rule
        // `latest` still applies there, as everywhere but level 5.
        const auto expected = level == 0 ? std::nullopt : level == 5 ? beforeColour : latestColour;
        EXPECT_EQ(colours[level], expected) << "level " << level;
    }
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

TEST(CssAncestorFiling, AncestorsNotAttributeTestsOfEveryKindStyleAsAPlainMatchDoes)
{
    // :not()s of each kind of test on an ancestor's compound, with names beside them, on
    // several ancestors, as descendant and child, with declarations alike across rules (of
    // each run the latest a paragraph matches applies), beside rules filed otherwise.
    const std::vector<std::string> selectors = {
        "div:not([title*=lph]) p",
        "div:not([data-k]) > p",
        ":not([lang|=en]) > p",
        "section:not([title^=Al]) div p",
        "div:not([class~=note]) p",
        "div:not([title=alpha i]) > p",
        "*:not([epub|type]) > p",
        "div:not([title$=z]):not(.box) p",
        "div:not([title*=lph][data-k]) p",
        ".box:not([rel~=b]) p",
        "div:not([title*=x]) div:not([data-k]) > p",
        "div:not([title*=nothing]) > p",
        "div:not([data-k]) > p.c",
        "body > div:not([data-k]) p",
        "div:not([title]) span",
        "div:nth-child(2):not([title]) p",
        "p",
    };
    std::vector<WrittenRule> rules;
    for (size_t at = 0; at < selectors.size(); ++at)
        rules.push_back({ selectors[at], at % 3 == 0 ? "color: #a00" : at % 3 == 1 ? "color: #00a" : "color: #a00; text-indent: 2px" });
    for (size_t at = 0; at < selectors.size(); at += 4)
        rules.push_back({ selectors[at], "text-indent: " + std::to_string(at + 1) + "px" });
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body xmlns:epub="http://www.idpf.org/2007/ops">
        <section title="Alpha" data-k="1">
          <p>a</p>
          <div class="note box" lang="en-GB" rel="a b" data-k="">
            <p class="c">b <span>s</span></p>
            <div epub:type="aside" title="beta z">
              <p>c</p>
              <div><div TITLE="ALPHA"><p>d</p></div></div>
            </div>
          </div>
        </section>
        <div title="xyz" data-k=""><div><p class="c">e</p></div></div>
        <div class="box"/><div lang="EN"><p>f <span>t</span></p><div><p>g</p></div></div>
        <section><div title="lph"><div><p>h</p></div></div></section>
        <p title="Alpha">i</p>
        </body>)"));
    expectEachAndAllPlain(selectors, rules, document);
}

TEST(CssSiblingFiling, SiblingsNotAttributeTestsOfEveryKindStyleAsAPlainMatchDoes)
{
    // A sibling compound of a name and :not()s of attribute tests, by `~` and `+`: tests of
    // each kind, several to a compound and several to one :not(), siblings of other names
    // between, the first sibling excluded, every sibling excluded, and a sibling whose case
    // differs from the rule's name.
    const std::vector<std::string> selectors = {
        "p:not([title*=lph]) ~ p",
        "p:not([title*=lph]) + p",
        "p:not([data-k]):not([class~=c]) ~ p",
        "p:not([data-k]):not([class~=c]) + p",
        "p:not([lang|=en]) ~ p.c",
        "p:not([title^=Al]) + p:not([data-k])",
        "p:not([title$=ta]) ~ p",
        "p:not([title=alpha i]) + p",
        "p:not([epub|type]) ~ p",
        "p:not([title*=lph][data-k]) ~ p",
        "p:not([title]) ~ p",
        "p:not([title]) + p",
        "h2:not([rel~=b]) ~ p",
        "h2:not([lang]) + p",
        "P:not([title*=nothing]) + p",
        "div:not([class]) ~ div > p",
        "p",
    };
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body xmlns:epub="http://www.idpf.org/2007/ops">
        <p title="Alpha" data-k="1">a</p>
        <p title="xAlpha" class="c">b</p>
        <h2 rel="a b" lang="en-GB">h</h2>
        <p title="beta" epub:type="aside" lang="en">c</p>
        <P TITLE="ALPHA" class="c">d</P>
        <p>e</p>
        <div class="note"><p title="lph">f</p><p title="lph" data-k="">g</p><p class="c">h</p></div>
        <div><p data-k="" class="c">i</p><h2/><p>j</p></div>
        <section><p title="Alpha">k</p><p title="alpha">l</p><p title="ALPHA">m</p></section>
        <p lang="EN" title="zeta">n</p>
        </body>)"));
    expectEachAndAllPlain(selectors, indentedThenRecoloured(selectors), document);
}

TEST(CssSiblingFiling, ThousandsOfSiblingsNotAttributeRulesStyleEachParagraphInFull)
{
    // Every rule matches every paragraph but the first, but the latest: paragraph 7's title
    // and every paragraph before it excluded for it, so up to 7 the rule before applies, and
    // the `+` rule after it excluded only right after paragraph 3. Tried one by one with
    // their siblings, the rules would cost a paragraph more steps than it has.
    constexpr int rules = 1200, paragraphs = 40;
    for (const std::string combinator : { "~", "+" }) {
        SCOPED_TRACE(combinator);
        std::string css;
        for (int rule = 0; rule < rules; ++rule) {
            const std::string n = std::to_string(rule);
            css += "p:not([title*=\"x" + n + "z\"]) " + combinator + " p:not([data-x" + n + "]) { color: "
                + (rule % 2 ? "#a00" : "#00a") + " }\n";
        }
        const std::string latest = std::to_string(rules - 1);
        std::string body = "<body>";
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            const bool excluded = combinator == "~" ? paragraph < 7 : paragraph == 3;
            body += "<p title=\"t" + std::to_string(paragraph) + (excluded ? " x" + latest + "z" : "") + "\">w</p>";
        }
        body += "</body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        const auto colours = coloursOf(sheet, document, "p");
        ASSERT_EQ(colours.size(), size_t(paragraphs));
        const auto latestColour = companion::cssColor((rules - 1) % 2 ? "#a00" : "#00a");
        const auto beforeColour = companion::cssColor((rules - 2) % 2 ? "#a00" : "#00a");
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            const bool excluded = combinator == "~" ? paragraph <= 7 : paragraph == 4;
            const auto expected = paragraph == 0 ? std::nullopt : excluded ? beforeColour : latestColour;
            EXPECT_EQ(colours[paragraph], expected) << "paragraph " << paragraph;
        }
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

} // namespace cssancestorfiling
