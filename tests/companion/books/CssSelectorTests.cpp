// Which elements of a chapter a rule reaches by its selector: sibling combinators, attribute
// tests and the pseudo-classes of an element's place, in specificity order; a selector the
// page cannot read reaches none.

#include "companion/books/XhtmlStyle.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char* const selectorChapter = R"(<html id="root" lang="en-GB" xmlns:epub="http://www.idpf.org/2007/ops"><body>
<section id="s" epub:type="chapter bodymatter">
  <h1 id="h">Title</h1>
  <p id="p1" class="first opening">One</p>
  <p id="p2" lang="en-US">Two</p>
  <div id="d"><p id="p3">Three</p></div>
  <!-- a comment between siblings -->
  <p id="p4" title="Note: see below">Four <a id="a1" href="notes.xhtml#n1">note</a> <a id="a2">anchor</a></p>
  <p id="p5" data-kind="aside-left">Five</p>
</section>
<aside id="z" epub:type="footnote"></aside>
</body></html>)";

class CssSelectors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_document.load_string(selectorChapter)); }

    // The ids of the elements the sheet sets in italic.
    std::set<std::string> italicIn(const std::string& css) const
    {
        companion::StyleSheet sheet;
        sheet.add(css);
        std::set<std::string> found;
        for (const auto& node : m_document.select_nodes("//*[@id]")) {
            if (sheet.styleOf(node.node()).italic.value_or(false))
                found.insert(node.node().attribute("id").value());
        }
        return found;
    }

    pugi::xml_node element(const char* id) const { return m_document.find_node([&](const pugi::xml_node& node) {
        return std::string_view(node.attribute("id").value()) == id;
    }); }

    pugi::xml_document m_document;
};

TEST_F(CssSelectors, EachSelectorReachesTheElementsItNames)
{
    struct Case {
        const char* selector;
        std::set<std::string> ids;
    };
    const Case cases[] = {
        // Combinators.
        { "p + p", { "p2", "p5" } },
        { "h1 + p", { "p1" } },
        { "h1 ~ p", { "p1", "p2", "p4", "p5" } },
        { "h1 ~ div > p", { "p3" } },
        { "section > p + div p", { "p3" } },
        { "p ~ h1", {} },
        { "#p4 a + a", { "a2" } },
        // Attribute tests, quoted and not.
        { "[class~=opening]", { "p1" } },
        { "[class~=open]", {} },
        { "[lang|=en]", { "root", "p2" } },
        { "[lang|=en-US]", { "p2" } },
        { "[lang=en]", {} },
        { R"([epub|type~="chapter"])", { "s" } },
        { R"([epub|type="chapter"])", {} },
        { "[epub|type=footnote]", { "z" } },
        { "[*|type=footnote]", { "z" } },
        { "[type]", {} },
        { "a[href]", { "a1" } },
        { R"(a[href^="notes."])", { "a1" } },
        { "a[href$='#n1']", { "a1" } },
        { R"([title*=" see "])", { "p4" } },
        { "[title*='']", {} },
        { "[data-kind^=aside]", { "p5" } },
        { "[data-kind$=LEFT i]", { "p5" } },
        { "[data-kind$=LEFT]", {} },
        { "p[data-kind=aside-left]", { "p5" } },
        // Where an element stands among its siblings.
        { "p:first-child", { "p3" } },
        { "p:last-child", { "p3", "p5" } },
        { "section > p:last-child", { "p5" } },
        { "p:only-child", { "p3" } },
        { "p:first-of-type", { "p1", "p3" } },
        { "p:last-of-type", { "p3", "p5" } },
        { "a:only-of-type", {} },
        { "section > :nth-child(odd)", { "h", "p2", "p4" } },
        { "section > :nth-child(even)", { "p1", "d", "p5" } },
        { "section > :nth-child(3n+1)", { "h", "d" } },
        { "section > :nth-child( -n + 2 )", { "h", "p1" } },
        { "section > :nth-last-child(1)", { "p5" } },
        { "p:nth-of-type(2)", { "p2" } },
        { "p:nth-last-of-type(2)", { "p4" } },
        { ":root", { "root" } },
        { "aside:empty", { "z" } },
        { "p:empty", {} },
        // Negations.
        { "section > p:not(.first)", { "p2", "p4", "p5" } },
        { "section > :not(p)", { "h", "d" } },
        { "a:not([href])", { "a2" } },
        { "section > :not(p, h1)", { "d" } },
        // A list: each selector on its own; one the page cannot read takes nothing with it.
        { "p:hover, #p2", { "p2" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.selector);
        EXPECT_EQ(italicIn(std::string(testCase.selector) + " { font-style: italic }"), testCase.ids);
    }
}

TEST_F(CssSelectors, ASelectorThePageCannotReadReachesNothing)
{
    // Each would reach some paragraph if half of it were read.
    const char* const unreadable[] = { "p::first-letter span", "p::first-line span", "p::first-line:hover", "p::before", "a:hover", "a:link", "p:lang(en)",
        "svg|p", "*|p", "p:nth-child(2n of .first)", "p:nth-child(x)", "p.\\31 st", "p:not(:not(.first))",
        "p:not(section p)", "p +", "p > > p", "p:first-child(", "[lang", "[lang=]", "[lang=\"en]", "[lang==en]",
        "p:nth-child()", "#", ".", "p..first", "p:", "section p:unknown-class", "p:first-of-kind" };
    for (const char* selector : unreadable) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(italicIn(std::string(selector) + " { font-style: italic }"), std::set<std::string> {});
    }
}

TEST_F(CssSelectors, AFirstLineRuleStylesTheFirstLineOfWhatItNamesNotTheElement)
{
    struct Case {
        const char* css;
        std::set<std::string> firstLines;
    };
    const Case cases[] = {
        { "p::first-line { font-style: italic }", { "p1", "p2", "p3", "p4", "p5" } },
        { "#p2:first-line { font-style: italic }", { "p2" } },
        { "section > p:first-of-type::first-line { font-style: italic }", { "p1" } },
        { "div ::first-line { font-style: italic }", { "p3" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.css);
        companion::StyleSheet sheet;
        sheet.add(testCase.css);
        std::set<std::string> found;
        for (const auto& node : m_document.select_nodes("//*[@id]")) {
            companion::CssStyle firstLine;
            EXPECT_FALSE(sheet.styleOf(node.node(), &firstLine).italic);
            if (firstLine.italic.value_or(false))
                found.insert(node.node().attribute("id").value());
        }
        EXPECT_EQ(found, testCase.firstLines);
        EXPECT_EQ(italicIn(testCase.css), std::set<std::string> {});
    }
}

TEST_F(CssSelectors, TheMoreSpecificRuleWinsThenTheLater)
{
    using lectoro::EPUBAlignment;
    struct Case {
        const char* css;
        const char* id;
        EPUBAlignment alignment;
    };
    const Case cases[] = {
        { "#p2 { text-align: right } p + p { text-align: center }", "p2", EPUBAlignment::End },
        { "p + p { text-align: center } p { text-align: right }", "p2", EPUBAlignment::Center },
        // An attribute test and a pseudo-class count as a class.
        { "[lang] { text-align: center } p { text-align: right }", "p2", EPUBAlignment::Center },
        { "p:nth-child(3) { text-align: center } section p { text-align: right }", "p2", EPUBAlignment::Center },
        { ".opening { text-align: center } p:first-of-type { text-align: right }", "p1", EPUBAlignment::End },
        { "p.first { text-align: center } .first[class] { text-align: right }", "p1", EPUBAlignment::End },
        // :not() counts as what it holds.
        { "p:not(#p2) { text-align: center } p.first { text-align: right }", "p1", EPUBAlignment::Center },
        // Each :not() counts, a list within one as its most specific: two classes beat one.
        { "p:not(.x):not(.y) { text-align: center } p:not(.z) { text-align: right }", "p1", EPUBAlignment::Center },
        { "p:not(.x, #y) { text-align: center } p:not(.z):not(.w) { text-align: right }", "p1", EPUBAlignment::Center },
        { "p:not(.x, .y) { text-align: center } p:not(.z):not(.w) { text-align: right }", "p1", EPUBAlignment::End },
        // Equal: the later rule.
        { "p:first-of-type { text-align: right } p.first { text-align: center }", "p1", EPUBAlignment::Center },
        { "p.first { text-align: center } p:first-of-type { text-align: right }", "p1", EPUBAlignment::End },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.css);
        companion::StyleSheet sheet;
        sheet.add(testCase.css);
        EXPECT_EQ(sheet.styleOf(element(testCase.id)).textAlign, testCase.alignment);
    }
}

TEST(CssSelectorAncestors, ARuleAskingANameOfAnAncestorAppliesWhereOneCarriesItInAnyOrderOfStyling)
{
    // Names as matching reads them: a class attribute written in capitals, words apart by a
    // tab, an element name in capitals, a prefixed one.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<html xmlns:x="urn:x"><body>
<div id="outer" class="frame  wide">
  <section CLASS="Part	upper">
    <h2 id="t">T</h2>
    <p id="q1" class="lead">One</p>
    <p id="q2">Two <em id="e1">x</em></p>
  </section>
  <DIV id="odd"><p id="q3">Three</p></DIV>
  <x:aside id="n"><p id="q5">Five</p></x:aside>
</div>
<p id="q4">Four</p>
</body></html>)"));
    struct Case {
        const char* selector;
        std::set<std::string> ids;
    };
    const Case cases[] = {
        { ".frame p", { "q1", "q2", "q3", "q5" } },
        { ".absent p", {} },
        { ".wide .frame p", {} },
        { "#outer > section > p", { "q1", "q2" } },
        { "#outer > p", {} },
        { "#outer #odd p", { "q3" } },
        { ".upper p", { "q1", "q2" } },
        { ".Part em", { "e1" } },
        { ".part em", {} },
        { "div p", { "q1", "q2", "q3", "q5" } },
        { "div > p", { "q3" } },
        { "aside p", { "q5" } },
        { "html em", { "e1" } },
        // The name asked of an ancestor, with a sibling combinator before or after it.
        { "section h2 + p", { "q1" } },
        { ".absent h2 + p", {} },
        { ".frame h2 ~ p", { "q1", "q2" } },
        { "section + div p", { "q3" } },
        { "section ~ aside > p", { "q5" } },
        { "h2 ~ div p", {} },
        // Negations: what :not() holds is asked of no ancestor.
        { "div p:not(.lead)", { "q2", "q3", "q5" } },
        { ":not(section) > p", { "q3", "q4", "q5" } },
        { ":not(.frame) p", { "q1", "q2", "q3", "q4", "q5" } },
        // Nothing asked of an ancestor.
        { "p.lead", { "q1" } },
        { "p + p", { "q2" } },
        { "#odd + *", { "n" } },
    };
    std::vector<pugi::xml_node> inOrder;
    for (const auto& node : document.select_nodes("//*[@id]"))
        inOrder.push_back(node.node());
    // As a chapter is read; backwards, each element's ancestors then found afresh; and all
    // the children of an element before their own (as a list's items are counted first).
    std::vector<pugi::xml_node> byLevel;
    for (const auto& node : document.select_nodes("//*")) {
        if (node.node().attribute("id") && node.node().parent().attribute("id"))
            continue;
        std::vector<pugi::xml_node> level { node.node() };
        while (!level.empty()) {
            std::vector<pugi::xml_node> next;
            for (const auto& element : level) {
                if (element.attribute("id"))
                    byLevel.push_back(element);
                for (auto child = element.first_child(); child; child = child.next_sibling())
                    next.push_back(child);
            }
            level = std::move(next);
        }
        break;
    }
    const std::pair<const char*, std::vector<pugi::xml_node>> orders[] = {
        { "in order", inOrder },
        { "backwards", { inOrder.rbegin(), inOrder.rend() } },
        { "by level", byLevel },
    };
    for (const auto& [orderName, order] : orders) {
        ASSERT_EQ(order.size(), inOrder.size()) << orderName;
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(orderName) + ": " + testCase.selector);
            companion::StyleSheet sheet;
            sheet.add(std::string(testCase.selector) + " { font-style: italic } p { text-indent: 1em }");
            std::set<std::string> found;
            for (const auto& element : order) {
                if (sheet.styleOf(element).italic.value_or(false))
                    found.insert(element.attribute("id").value());
            }
            EXPECT_EQ(found, testCase.ids);
        }
    }
}

TEST(CssSelectorSteps, AWideChapterIsMatchedInFullAndAnElementAloneWithinItsSteps)
{
    // Three times as many paragraphs side by side as one rule may step over: styled in
    // document order, as a chapter is read, every one takes the sibling and place rules.
    std::string body = "<body><h1>T</h1>";
    const size_t count = 3 * companion::StyleSheet::maxSelectorSteps;
    for (size_t index = 0; index < count; ++index)
        body += "<p>x</p>";
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    const std::string css = "h1 ~ p { font-style: italic } p:nth-child(even) { font-weight: bold }"
                            " p:nth-of-type(3n) { text-align: center }";
    companion::StyleSheet sheet;
    sheet.add(css);
    size_t index = 0;
    for (auto paragraph = document.child("body").child("p"); paragraph; paragraph = paragraph.next_sibling("p"), ++index) {
        SCOPED_TRACE(index);
        auto style = sheet.styleOf(paragraph);
        EXPECT_TRUE(style.italic.value_or(false));
        EXPECT_EQ(style.bold.value_or(false), index % 2 == 0) << "the h1 is the first child";
        EXPECT_EQ(style.textAlign == lectoro::EPUBAlignment::Center, (index + 1) % 3 == 0);
    }
    // The last paragraph asked about first walks back further than its steps allow: the
    // rules that need the walk do not apply, the others do.
    companion::StyleSheet fresh;
    fresh.add(css + " p { text-indent: 2em }");
    auto last = fresh.styleOf(document.child("body").last_child());
    EXPECT_FALSE(last.italic);
    EXPECT_FALSE(last.bold);
    EXPECT_FALSE(last.textAlign);
    EXPECT_TRUE(last.textIndent);
}

TEST(CssSelectorPlaces, RulesFiledByPlaceApplyWhereTheirSelectorsMatchOneByOne)
{
    // Three hundred siblings: paragraphs of class a, with divisions of that class and
    // headings between some, so a place among all siblings and among the paragraphs differ.
    std::string body = "<body>";
    for (int index = 0; index < 300; ++index)
        body += index % 7 == 3 ? "<div class=\"a\">d</div>" : index % 11 == 5 ? "<h2>h</h2>" : "<p class=\"a\">x</p>";
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    std::vector<std::string> multiples;
    for (int k = 1; k <= 60; ++k)
        multiples.push_back("p.a:nth-child(" + std::to_string(k) + "n)");
    struct Case {
        const char* forms;
        std::vector<std::string> selectors;
    };
    const Case cases[] = {
        { "kn", multiples },
        { "kn+b, several sharing a k",
            { "p.a:nth-child(4n+1)", "p.a:nth-child(4n+2)", "p.a:nth-child(4n+3)", "p.a:nth-child(4n+5)",
                "p.a:nth-child(4n-1)", "p.a:nth-child(3n+1)", "p.a:nth-child(5n-2)", "p.a:nth-child(7n+40)",
                "p.a:nth-child(n+250)", "p.a:nth-child(2n+0)", "p.a:nth-child(1000000n+7)" } },
        { "odd and even", { "p.a:nth-child(odd)", ".a:nth-child(even)", "p:nth-child(2n+1)", "p.a:nth-child(EVEN)" } },
        { "a single place", { "p.a:nth-child(17)", "p.a:first-child", ".a:nth-child(1)", "p.a:nth-child(0n+0)", "p.a:nth-child(-4)" } },
        { "negative a",
            { "p.a:nth-child(-n+3)", "p.a:nth-child(-2n+9)", "p.a:nth-child(-3n+100)", "p.a:nth-child(-n)",
                "p.a:nth-child(-n+1000)", "p.a:nth-child(-7n+200)", "p.a:nth-child(-7n+201)" } },
        { "of-type",
            { "p.a:nth-of-type(3n)", "div.a:nth-of-type(2n+1)", "p:first-of-type", "p.a:nth-of-type(-n+4)",
                ".a:nth-of-type(5n+2)", "h2:nth-of-type(odd)", "p.a:nth-child(3n):nth-of-type(2n)" } },
        { "beside rules on the plain path",
            { "p.a", "p.a:nth-last-child(4n)", "p.a:nth-child(2n):nth-last-child(odd)", "body > p.a:nth-child(5n)",
                "p.a:nth-child(3n):not(:nth-child(6n))", ":first-child", "p.a:only-child", "h2 + p.a:nth-child(3n+1)",
                "p.a:nth-child(6n)", "div ~ .a:nth-child(4n+2)" } },
    };
    std::vector<std::string> everything;
    for (const auto& testCase : cases)
        everything.insert(everything.end(), testCase.selectors.begin(), testCase.selectors.end());
    auto check = [&](const std::vector<std::string>& selectors) {
        // Rule j sets an indent of j + 1 ems: the one applying is the most specific, then
        // the later, of those whose selector matches the element alone.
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
        size_t index = 0;
        for (auto child = document.child("body").first_child(); child; child = child.next_sibling(), ++index) {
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
            ASSERT_EQ(sheet.styleOf(child).textIndent, expected) << "sibling " << index + 1 << " <" << child.name() << ">";
        }
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.forms);
        check(testCase.selectors);
    }
    SCOPED_TRACE("all in one sheet");
    check(everything);
}

TEST(CssSelectorPlaces, AnElementIsOfferedOnlyTheRulesItsPlaceCanPassSoALongSheetReachesItsLastRule)
{
    // More rules of one class than an element has steps for: tried one by one, a paragraph
    // far down ran out of steps before the rule naming its place.
    const size_t count = companion::StyleSheet::maxStepsPerElement + 904;
    std::string css;
    std::string body = "<body>";
    for (size_t k = 1; k <= count; ++k) {
        css += "p.a:nth-child(" + std::to_string(k) + "n) { text-indent: " + std::to_string(k) + "em }\n";
        body += "<p class=\"a\">x</p>";
    }
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    size_t place = 1;
    for (auto paragraph = document.child("body").first_child(); paragraph; paragraph = paragraph.next_sibling(), ++place)
        ASSERT_EQ(sheet.styleOf(paragraph).textIndent, static_cast<double>(place)) << place;
}
} // namespace
