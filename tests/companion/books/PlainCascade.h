#pragma once

// What a chapter's element would be styled with if every rule were matched one by one,
// without the filing or a bound on the steps: the answer the filed cascade is checked against.

#include "companion/books/XhtmlSelectors.h"
#include "companion/books/XhtmlStyle.h"

#include <pugixml.hpp>

#include <algorithm>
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

} // namespace plaincascade
