#pragma once

// What a chapter's element would be styled with if every rule were matched one by one,
// without the filing or a bound on the steps: the answer the filed cascade is checked against.

#include "companion/books/XhtmlSelectors.h"
#include "companion/books/XhtmlStyle.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace plaincascade {

struct WrittenRule {
    std::string selector;
    std::string declarations;
};

inline std::string sheetOf(const std::vector<WrittenRule>& rules)
{
    std::string css;
    for (const auto& rule : rules)
        css += rule.selector + " { " + rule.declarations + " }\n";
    return css;
}

// The matching rules merged by specificity, then order.
inline companion::CssStyle plainStyleOf(const std::vector<WrittenRule>& rules, const pugi::xml_node& element)
{
    struct Matching {
        uint32_t specificity;
        size_t order;
    };
    std::vector<Matching> matching;
    for (size_t order = 0; order < rules.size(); ++order) {
        const auto selector = companion::CssSelector::parse(rules[order].selector);
        if (!selector)
            continue;
        size_t plenty = size_t(1) << 30;
        companion::CssSelector::Steps steps { plenty, plenty, nullptr };
        if (selector->matches(element, steps))
            matching.push_back({ selector->specificity(), order });
    }
    std::stable_sort(matching.begin(), matching.end(),
        [](const Matching& a, const Matching& b) { return a.specificity < b.specificity; });
    companion::CssStyle style;
    for (const auto& rule : matching)
        style.merge(companion::parseCssDeclarations(rules[rule.order].declarations));
    return style;
}

// Styles every element of `document` in order, as a chapter is read, and checks each against
// the plain match (what the rules set: colour, indent, weight); none is cut short.
inline void expectPlainStyles(const std::vector<WrittenRule>& rules, const pugi::xml_document& document)
{
    SCOPED_TRACE(rules.size() == 1 ? rules.front().selector : std::to_string(rules.size()) + " rules");
    companion::StyleSheet sheet;
    sheet.add(sheetOf(rules));
    std::function<void(const pugi::xml_node&, const std::string&)> walk = [&](const pugi::xml_node& node,
                                                                               const std::string& path) {
        for (auto child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string at = path + "/" + child.name() + "[" + child.text().get() + "]";
            const auto style = sheet.styleOf(child);
            const auto plain = plainStyleOf(rules, child);
            EXPECT_EQ(style.color, plain.color) << at;
            EXPECT_EQ(style.textIndent, plain.textIndent) << at;
            EXPECT_EQ(style.bold, plain.bold) << at;
            walk(child, at);
        }
    };
    walk(document, "");
    EXPECT_EQ(sheet.elementsCutShort(), 0u);
}

} // namespace plaincascade
