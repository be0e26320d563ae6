// Rules made of long :not() chains: filed by the names (and attribute values) they exclude,
// each paragraph is given those whose names it does not carry untried, so more of them than a
// paragraph's steps could test one by one still style it in full; where a sheet's tests do
// pass an element's steps, the rules left are not applied and the element is counted.

#include "companion/books/XhtmlStyle.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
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

TEST(CssNotChains, ExcludedAttributeTestsOfEachKindStyleEachParagraphInFull)
{
    // As above, with attribute tests: paragraphs all carry the attribute the tests read, so
    // only its value tells which rules a paragraph is excluded from. Each paragraph carries
    // none, one test of some rule, or one of the last rule's.
    constexpr int rules = 300, tests = 20, paragraphs = 240;
    static_assert(rules * (tests + 1) > static_cast<int>(companion::StyleSheet::maxStepsPerElement));
    struct Kind {
        const char* name;
        std::function<std::string(int excluded)> test;
        // The attributes of paragraph `index` carrying `excluded`'s test, or none.
        std::function<std::string(std::optional<int> excluded, int index)> attributes;
        // What the rules' subject asks of a paragraph besides.
        std::string subject = "p";
    };
    auto n = [](int value) { return std::to_string(value); };
    const Kind kinds[] = {
        { "*=", [&](int e) { return "[title*=\"x" + n(e) + "y\"]"; },
            [&](std::optional<int> e, int i) {
                return " title=\"t" + n(i) + (e ? " x" + n(*e) + "y" : "") + "z\"";
            } },
        // Offered by its own test of the title, which every paragraph passes.
        { "*= of a subject testing the title too", [&](int e) { return "[title*=\"x" + n(e) + "y\"]"; },
            [&](std::optional<int> e, int i) {
                return " title=\"t" + n(i) + (e ? " x" + n(*e) + "y" : "") + "z\"";
            },
            "p[title^=t]" },
        { "^= in any case", [&](int e) { return "[title^=\"S" + n(e) + "-\" i]"; },
            [&](std::optional<int> e, int i) {
                return " title=\"" + (e ? "s" + n(*e) + "-" : "") + "t" + n(i) + "\"";
            } },
        { "$=", [&](int e) { return "[title$=\"-e" + n(e) + "\"]"; },
            [&](std::optional<int> e, int i) {
                return " title=\"t" + n(i) + (e ? "-e" + n(*e) : "") + "\"";
            } },
        { "|=", [&](int e) { return "[lang|=l" + n(e) + "]"; },
            [&](std::optional<int> e, int i) {
                return " lang=\"" + (e ? "l" + n(*e) + "-x" : "l-" + n(i)) + "\"";
            } },
        { "~=", [&](int e) { return "[data-k~=w" + n(e) + "]"; },
            [&](std::optional<int> e, int i) {
                return " data-k=\"a" + n(i) + (e ? " w" + n(*e) : "") + " b\"";
            } },
        { "=", [&](int e) { return "[title=v" + n(e) + "]"; },
            [&](std::optional<int> e, int i) {
                return " title=\"" + (e ? "v" + n(*e) : "v" + n(i) + "-") + "\"";
            } },
        { "presence", [&](int e) { return "[data-n" + n(e) + "]"; },
            [&](std::optional<int> e, int i) {
                return " data-i" + n(i) + "=\"\"" + (e ? " data-n" + n(*e) + "=\"\"" : "");
            } },
        // Classes and parts of titles in turn, and tests of two attributes in one :not().
        { "classes and parts",
            [&](int e) { return e % 2 ? "[title*=\"x" + n(e) + "y\"][lang]" : ".c" + n(e); },
            [&](std::optional<int> e, int i) {
                return " lang=\"en\" class=\"p" + n(i) + (e && *e % 2 == 0 ? " c" + n(*e) : "")
                    + "\" title=\"t" + (e && *e % 2 ? "x" + n(*e) + "y" : "") + "\"";
            } },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string css;
        for (int rule = 0; rule < rules; ++rule) {
            css += kind.subject;
            for (int test = 0; test < tests; ++test)
                css += ":not(" + kind.test(rule * tests + test) + ")";
            css += " { text-indent: " + n(rule + 1) + "em }\n";
        }
        std::vector<std::optional<int>> carried(paragraphs);
        std::string body = "<body>";
        for (int index = 0; index < paragraphs; ++index) {
            if (index % 3 == 1)
                carried[index] = (index * 7) % (rules * tests);
            else if (index % 3 == 2)
                carried[index] = (rules - 1) * tests + index % tests;
            body += "<p" + kind.attributes(carried[index], index) + ">x</p>";
        }
        body += "</body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        int index = 0;
        for (auto paragraph = document.child("body").child("p"); paragraph;
             paragraph = paragraph.next_sibling("p"), ++index) {
            const int latest = carried[index] && *carried[index] / tests == rules - 1 ? rules - 1 : rules;
            ASSERT_EQ(sheet.styleOf(paragraph).textIndent, std::optional<double>(latest))
                << "paragraph " << index;
        }
        EXPECT_EQ(index, paragraphs);
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

TEST(CssNotChains, TestsPastAnElementsStepsLeaveTheLaterRulesUnappliedAndCountTheElement)
{
    // Every rule's excluded tests look for parts the paragraph's title holds in another case:
    // offered by their values, they are tried test by test and fail, so those past the
    // paragraph's steps do not apply. Its sibling of another name is offered none of them.
    constexpr int rules = 400;
    std::string css;
    for (int rule = 0; rule < rules; ++rule) {
        css += "p";
        for (int test = 0; test < 20; ++test)
            css += ":not([title*=A" + std::to_string(test) + "])";
        css += ":not(.q" + std::to_string(rule) + ") { text-indent: " + std::to_string(rule + 1) + "em }\n";
    }
    css += "h2 { font-weight: bold }";
    std::string title;
    for (int test = 0; test < 20; ++test)
        title += "a" + std::to_string(test) + " ";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        ("<body><p title=\"" + title + "\">x</p><h2 title=\"" + title + "\">y</h2></body>").c_str()));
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
