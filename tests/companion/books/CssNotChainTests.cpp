// Rules made of long :not() chains: filed by the names they exclude, each paragraph is given
// those whose names it does not carry untried, so more of them than a paragraph's steps could
// test one by one still style it in full; where a sheet's tests do pass an element's steps,
// the rules left are not applied and the element is counted.

#include "companion/books/XhtmlStyle.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

// Named: the tests are compiled in batches with others, whose helpers share these names.
namespace cssnotchain {

TEST(CssNotChains, MoreExcludedNamesThanAParagraphsStepsStyleEachParagraphInFull)
{
    // Rule r excludes classes c(20r) to c(20r + 19); tried one by one, the rules would cost a
    // paragraph more steps than it has. Paragraphs carry classes no rule names, an excluded
    // class of one rule, or those of the last rules, so the latest rule left differs.
    constexpr int rules = 300, tests = 20, paragraphs = 600;
    static_assert(rules * (tests + 1) > static_cast<int>(companion::StyleSheet::maxStepsPerElement));
    std::string css;
    for (int rule = 0; rule < rules; ++rule) {
        css += "p";
        for (int test = 0; test < tests; ++test)
            css += ":not(.c" + std::to_string(rule * tests + test) + ")";
        css += " { text-indent: " + std::to_string(rule + 1) + "em }\n";
    }
    std::vector<std::vector<int>> carried(paragraphs);
    std::string body = "<body>";
    for (int index = 0; index < paragraphs; ++index) {
        std::string classes = "p" + std::to_string(index);
        if (index % 3 == 1)
            carried[index] = { (index * 7) % (rules * tests) };
        else if (index % 3 == 2)
            carried[index] = { (rules - 1) * tests + index % tests, (rules - 2) * tests + 3 };
        if (index % 9 == 8)
            carried[index].push_back((rules - 3) * tests + 19);
        for (int excluded : carried[index])
            classes += " c" + std::to_string(excluded);
        body += "<p class=\"" + classes + "\">x</p>";
    }
    body += "</body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    companion::StyleSheet sheet;
    sheet.add(css);
    int index = 0;
    for (auto paragraph = document.child("body").child("p"); paragraph;
         paragraph = paragraph.next_sibling("p"), ++index) {
        std::set<int> excludedBy;
        for (int excluded : carried[index])
            excludedBy.insert(excluded / tests);
        std::optional<double> expected;
        for (int rule = rules - 1; rule >= 0 && !expected; --rule) {
            if (!excludedBy.contains(rule))
                expected = rule + 1;
        }
        ASSERT_EQ(sheet.styleOf(paragraph).textIndent, expected) << "paragraph " << index;
    }
    EXPECT_EQ(index, paragraphs);
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

TEST(CssNotChains, TestsPastAnElementsStepsLeaveTheLaterRulesUnappliedAndCountTheElement)
{
    // Every rule's excluded tests read the paragraph's title (a start of it: filed by the name
    // alone), so each is tried, test by test: those past the paragraph's steps do not apply.
    // Its sibling of another name is offered none of them.
    constexpr int rules = 400;
    std::string css;
    for (int rule = 0; rule < rules; ++rule) {
        css += "p";
        for (int test = 0; test < 20; ++test)
            css += ":not([title^=a" + std::to_string(rule * 20 + test) + "])";
        css += " { text-indent: " + std::to_string(rule + 1) + "em }\n";
    }
    css += "h2 { font-weight: bold }";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<body><p title="z">x</p><h2 title="z">y</h2></body>)"));
    companion::StyleSheet sheet;
    sheet.add(css);
    const auto style = sheet.styleOf(document.child("body").child("p"));
    ASSERT_TRUE(style.textIndent);
    EXPECT_GE(*style.textIndent, 1.0);
    EXPECT_LT(*style.textIndent, static_cast<double>(rules)) << "the latest rules were tried past the steps";
    EXPECT_EQ(sheet.elementsCutShort(), 1u);
    EXPECT_EQ(sheet.styleOf(document.child("body").child("h2")).bold, true);
    EXPECT_EQ(sheet.elementsCutShort(), 1u);
}

} // namespace cssnotchain
