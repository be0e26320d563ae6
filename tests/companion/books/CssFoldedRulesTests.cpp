// Rules alike but for their `:not()`s of attribute tests (on the subject, a sibling before it,
// an ancestor), of one specificity and with nothing that could match between them, are folded
// into one style when the sheet is filed and applied whole where none of them can be excluded:
// every element still gets the style a plain match of every rule in cascade order gives it, and
// a fold of thousands fits one element's steps.

#include "companion/books/XhtmlSelectors.h"
#include "companion/books/XhtmlStyle.h"

#include "PlainCascade.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches with others, whose helpers share these names.
namespace cssfoldedrules {

using plaincascade::plainStyleOf;
using plaincascade::sheetOf;
using plaincascade::WrittenRule;
using plaincascade::expectPlainStyles;

// Paragraphs side by side (titles and data- attributes some rules exclude), inside divisions
// that carry them too, with a division's earlier sibling carrying one.
constexpr const char* chapter = R"(<body>
    <p title="ta">a</p><p title="tb" data-b="">b</p><p title="xbz">c</p><p>d</p>
    <p data-a="" title="xaz">e</p><p>f</p><h1 title="xaz">g</h1><p>h</p>
    <div title="xaz"><p>i</p><p data-c="">j</p></div>
    <div data-b=""><p>k</p><div><p>l</p></div></div>
    <section data-q=""/><div><p>m</p><p>n</p></div>
    <section/><div title="xcz"><p>o</p></div>
    </body>)";

struct Case {
    const char* name;
    std::vector<WrittenRule> rules;
};

TEST(CssFoldedRules, FoldsStyleAsAPlainMatchDoes)
{
    const std::vector<Case> cases = {
        { "siblings before and the subject's own attributes, each of its own declarations",
            { { "p:not([title*=\"xaz\"]) ~ p:not([data-a])", "text-indent: 1px" },
                { "p:not([title*=\"xbz\"]) ~ p:not([data-b])", "color: #a00" },
                { "p:not([title*=\"xcz\"]) ~ p:not([data-c])", "text-indent: 3px; font-weight: bold" },
                { "p:not([title*=\"xdz\"]) ~ p:not([data-d])", "color: #00a" } } },
        { "the sibling just before",
            { { "p:not([title*=\"xaz\"]) + p:not([data-a])", "text-indent: 1px" },
                { "p:not([title*=\"xbz\"]) + p:not([data-b])", "color: #a00" },
                { "p:not([title*=\"xcz\"]) + p:not([data-c])", "text-indent: 3px; font-weight: bold" },
                { "p:not([title*=\"xdz\"]) + p:not([data-d])", "color: #00a" } } },
        { "a rule between that could match splits the fold",
            { { "p:not([title*=\"xaz\"]) ~ p:not([data-a])", "text-indent: 1px; color: #a00" },
                { "p[title] ~ p[title]", "text-indent: 5px" },
                { "p:not([title*=\"xbz\"]) ~ p:not([data-b])", "color: #00a" } } },
        { "a rule between for another element leaves it whole",
            { { "p:not([data-a])", "text-indent: 1px; color: #a00" }, { "h1[title]", "text-indent: 5px" },
                { "p:not([data-b])", "color: #00a" }, { "h1[lang]", "text-indent: 6px" },
                { "p:not([data-c])", "font-weight: bold" } } },
        { "another specificity splits the fold",
            { { "p:not([data-a]) ~ p", "text-indent: 1px; color: #a00" },
                { "p:not([data-b][title]) ~ p", "text-indent: 2px" }, { "p.k ~ p", "color: #0a0" },
                { "p:not([data-c]) ~ p", "color: #00a" } } },
        { "!important read as the cascade reads it",
            { { "p:not([data-a])", "text-indent: 3px !important" }, { "p:not([data-b])", "text-indent: 4px" },
                { "p:not([data-c])", "color: #a00 !important" }, { "p:not([data-d])", "color: #00a" } } },
        { "ancestors' exclusions of other declarations",
            { { "div:not([title*=\"xaz\"]) > p", "color: #a00" }, { "div:not([data-b]) > p", "text-indent: 2px" },
                { "div:not([title*=\"xcz\"]) > p", "font-weight: bold" },
                { "div:not([data-q]) > p", "color: #00a" } } },
        { "ancestors' and the subject's at once",
            { { "div:not([title*=\"xaz\"]) p:not([data-c])", "color: #a00" },
                { "div:not([data-b]) p:not([data-a])", "text-indent: 2px" },
                { "div:not([title*=\"xcz\"]) p:not([data-c])", "color: #00a" } } },
        { "a sibling before an ancestor",
            { { "section:not([data-q]) + div > p", "color: #a00" }, { "section:not([data-r]) + div > p", "text-indent: 2px" },
                { "section:not([title]) ~ div p", "color: #00a" }, { "section:not([data-q]) ~ div p", "text-indent: 4px" } } },
        { "folds of two skeletons in turn",
            { { "p:not([data-a])", "color: #a00" }, { "p:not([title*=\"xbz\"]) ~ p", "text-indent: 1px" },
                { "p:not([data-b])", "color: #00a" }, { "p:not([title*=\"xaz\"]) ~ p", "text-indent: 2px" },
                { "p:not([data-c])", "font-weight: bold" }, { "p:not([title*=\"xcz\"]) ~ p", "color: #0a0" } } },
    };
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(chapter));
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        expectPlainStyles(shape.rules, document);
    }
}

// Rules alike but for the numbers they exclude, a sibling compound's (`~` or `+`) and the
// subject's, each its own indent, some a colour or weight too, the last one red.
std::vector<WrittenRule> numberedRules(int count, const std::string& combinator, bool languageToo)
{
    std::vector<WrittenRule> rules;
    for (int rule = 0; rule < count; ++rule) {
        const std::string n = std::to_string(rule);
        std::string declarations = "text-indent: " + std::to_string(rule + 1) + "px";
        if (rule % 5 == 0)
            declarations += "; color: #" + std::string(rule % 10 ? "a00" : "00a");
        if (rule % 7 == 3)
            declarations += "; font-weight: bold";
        rules.push_back({ "p:not([title*=\"x" + n + "z\"])" + (languageToo ? ":not([lang|=\"v" + n + "\"])" : "")
                + " " + combinator + " p:not([data-x" + n + "])",
            declarations });
    }
    rules.push_back({ "p:not([title*=\"xlastz\"])" + std::string(languageToo ? ":not([lang|=\"vlast\"])" : "") + " "
            + combinator + " p:not([data-xlast])",
        "color: red" });
    return rules;
}

TEST(CssFoldedRules, ParagraphsExcludedFromSomeRulesOfAFoldGetThePlainStyle)
{
    // A third of the paragraphs carry a title holding another rule's number and the data-
    // attribute of their own, every fourth the last rule's: late in the division every number
    // was in some earlier title, and each paragraph is excluded by its own attribute from a
    // rule in the middle of the fold (those on either side still apply). In the second division
    // every paragraph carries, in its title or its language, what rule 3's sibling compound
    // excludes: no earlier sibling matches it, though no one test is passed by all of them.
    constexpr int count = 40;
    std::string body = "<body><div><p title=\"t0 xlastz\">0</p>";
    for (int paragraph = 1; paragraph < 90; ++paragraph) {
        std::string attributes;
        if (paragraph % 3 == 0)
            attributes += " title=\"t" + std::to_string(paragraph) + " x" + std::to_string(paragraph * 7 % count)
                + "z\" data-x" + std::to_string(paragraph % count) + "=\"\"";
        if (paragraph % 4 == 1)
            attributes += " data-xlast=\"\"";
        body += "<p" + attributes + ">" + std::to_string(paragraph) + "</p>";
    }
    body += "</div><div>";
    for (int paragraph = 0; paragraph < 12; ++paragraph) {
        const std::string n = std::to_string(paragraph);
        body += paragraph % 2 ? "<p lang=\"v3\" data-x" + std::to_string(paragraph % 6) + "=\"\">d" + n + "</p>"
                              : "<p title=\"x3z x" + std::to_string(paragraph) + "z\">d" + n + "</p>";
    }
    body += "</div></body>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(body.c_str()));
    const std::vector<Case> cases = {
        { "any sibling before", numberedRules(count, "~", false) },
        { "the sibling just before", numberedRules(count, "+", false) },
        { "any sibling before, each excluding two tests", numberedRules(count, "~", true) },
        { "the sibling just before, each excluding two tests", numberedRules(count, "+", true) },
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.name);
        expectPlainStyles(shape.rules, document);
    }
}

TEST(CssFoldedRules, ThousandsOfSiblingRulesEachOfItsOwnIndentFitTheSteps)
{
    // Every rule matches every paragraph but the first, each setting an indent of its own: the
    // latest wins, but where the paragraph just before holds the latest rule's part in its
    // title (for `+`; for `~` an earlier one without it is still there) or its own data-
    // attribute excludes it, where the one before it wins. One by one, the rules would cost
    // a paragraph more steps than it has.
    constexpr int rules = 5000, paragraphs = 40, titled = 10, marked = 20;
    static_assert(rules > static_cast<int>(companion::StyleSheet::maxStepsPerElement));
    for (const char* combinator : { "~", "+" }) {
        SCOPED_TRACE(combinator);
        const bool adjacent = combinator == std::string("+");
        std::string css;
        for (int rule = 0; rule < rules; ++rule) {
            const std::string n = std::to_string(rule);
            css += "p:not([title*=\"x" + n + "z\"]) " + combinator + " p:not([data-x" + n + "]) { text-indent: "
                + std::to_string(rule + 1) + "px }\n";
        }
        const std::string latest = std::to_string(rules - 1);
        std::string body = "<body>";
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            body += "<p title=\"t" + std::to_string(paragraph) + (paragraph == titled ? " x" + latest + "z" : "") + "\""
                + (paragraph == marked ? " data-x" + latest + "=\"\"" : "") + ">x</p>";
        }
        body += "</body>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(body.c_str()));
        companion::StyleSheet sheet;
        sheet.add(css);
        auto indentOf = [](int rule) {
            return companion::parseCssDeclarations("text-indent: " + std::to_string(rule + 1) + "px").textIndent;
        };
        int index = 0;
        for (auto paragraph = document.child("body").child("p"); paragraph;
             paragraph = paragraph.next_sibling("p"), ++index) {
            const auto style = sheet.styleOf(paragraph);
            if (index == 0) {
                EXPECT_FALSE(style.textIndent) << "paragraph 0";
                continue;
            }
            const bool excluded = (adjacent && index == titled + 1) || index == marked;
            ASSERT_EQ(style.textIndent, indentOf(excluded ? rules - 2 : rules - 1)) << "paragraph " << index;
        }
        EXPECT_EQ(sheet.elementsCutShort(), 0u);
    }
}

} // namespace cssfoldedrules
