#include "companion/books/XhtmlStyle.h"

#include "companion/books/XhtmlBoxStyle.h"
#include "companion/books/XhtmlLists.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace companion {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string lowercase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::optional<CssFontSize> fontSizeOf(std::string_view value)
{
    using Of = CssFontSize::Of;
    static constexpr std::pair<std::string_view, double> keywords[] = { { "xx-small", 0.5625 }, { "x-small", 0.625 },
        { "small", 0.8125 }, { "medium", 1 }, { "large", 1.125 }, { "x-large", 1.5 }, { "xx-large", 2 },
        { "xxx-large", 3 } };
    for (auto [keyword, share] : keywords) {
        if (value == keyword)
            return CssFontSize { Of::Medium, share };
    }
    if (value == "larger")
        return CssFontSize { Of::Parent, 1.2 };
    if (value == "smaller")
        return CssFontSize { Of::Parent, 1 / 1.2 };
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || !std::isfinite(number) || number <= 0)
        return std::nullopt;
    std::string_view unit = trimmed(std::string_view(end, static_cast<size_t>(value.data() + value.size() - end)));
    if (unit == "em")
        return CssFontSize { Of::Parent, number };
    if (unit == "%")
        return CssFontSize { Of::Parent, number / 100 };
    if (unit == "rem")
        return CssFontSize { Of::Root, number };
    if (unit == "px")
        return CssFontSize { Of::Medium, number / 16 };
    if (unit == "pt")
        return CssFontSize { Of::Medium, number / 12 };
    return std::nullopt;
}

bool breaksPage(std::string_view value)
{
    return value == "always" || value == "page" || value == "left" || value == "right" || value == "recto"
        || value == "verso";
}

} // namespace

void forEachProperty(std::string_view list, std::string_view separators, char assign,
    const std::function<void(std::string_view, std::string_view)>& each)
{
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find_first_of(separators, at);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view part = list.substr(at, end - at);
        at = end + 1;
        size_t split = part.find(assign);
        if (split != std::string_view::npos)
            each(trimmed(part.substr(0, split)), trimmed(part.substr(split + 1)));
    }
}

double headingScale(int level)
{
    static constexpr double shares[] = { 2.0, 1.5, 1.17, 1.0, 0.83, 0.67 };
    return shares[std::clamp(level, 1, 6) - 1];
}

void CssStyle::merge(const CssStyle& over)
{
    if (over.fontSize)
        fontSize = over.fontSize;
    if (over.direction)
        direction = over.direction;
    if (over.maxWidth || over.maxWidthPercent) {
        maxWidth = over.maxWidth;
        maxWidthPercent = over.maxWidthPercent;
    }
    if (over.textAlign)
        textAlign = over.textAlign;
    if (over.italic)
        italic = over.italic;
    if (over.bold)
        bold = over.bold;
    if (over.textIndent)
        textIndent = over.textIndent;
    if (over.display)
        display = over.display;
    if (over.breakBefore)
        breakBefore = over.breakBefore;
    if (over.breakAfter)
        breakAfter = over.breakAfter;
    if (over.width || over.widthPercent) {
        width = over.width;
        widthPercent = over.widthPercent;
    }
    if (over.height)
        height = over.height;
    if (over.margin)
        margin = over.margin;
    mergeBoxStyle(*this, over);
    mergeListStyle(*this, over);
}

CssStyle parseCssDeclarations(std::string_view declarations)
{
    CssStyle style;
    forEachProperty(declarations, ";", ':', [&](std::string_view name, std::string_view rawValue) {
        std::string property = lowercase(name);
        std::string value = lowercase(rawValue);
        if (auto important = value.find("!important"); important != std::string::npos)
            value = std::string(trimmed(std::string_view(value).substr(0, important)));
        if (property != "margin" && readBoxDeclaration(style, property, value))
            return;
        if (readListDeclaration(style, property, value))
            return;
        if (property == "text-align") {
            if (value == "center")
                style.textAlign = lectoro::EPUBAlignment::Center;
            else if (value == "right" || value == "end")
                style.textAlign = lectoro::EPUBAlignment::End;
            else if (value == "justify")
                style.textAlign = lectoro::EPUBAlignment::Justify;
            else if (value == "left" || value == "start")
                style.textAlign = lectoro::EPUBAlignment::Start;
        } else if (property == "font-style") {
            style.italic = value == "italic" || value == "oblique";
        } else if (property == "font-weight") {
            int weight = 400;
            std::from_chars(value.data(), value.data() + value.size(), weight);
            style.bold = value == "bold" || value == "bolder" || weight >= 600;
        } else if (property == "text-indent") {
            if (auto length = cssLength(value))
                style.textIndent = *length / 16;
        } else if (property == "display") {
            style.display = value;
        } else if (property == "page-break-before" || property == "break-before") {
            style.breakBefore = breaksPage(value);
        } else if (property == "page-break-after" || property == "break-after") {
            style.breakAfter = breaksPage(value);
        } else if (property == "font-size") {
            style.fontSize = fontSizeOf(value);
        } else if (property == "direction") {
            if (value == "rtl")
                style.direction = lectoro::EPUBTextDirection::RightToLeft;
            else if (value == "ltr")
                style.direction = lectoro::EPUBTextDirection::LeftToRight;
        } else if (property == "width" || property == "max-width") {
            std::optional<double> percent;
            auto& length = property == "width" ? style.width : style.maxWidth;
            auto& share = property == "width" ? style.widthPercent : style.maxWidthPercent;
            if (auto read = cssLength(value, &percent); read && *read > 0)
                length = *read;
            else if (percent && *percent > 0)
                share = std::min(100.0, *percent);
        } else if (property == "margin") {
            if (auto length = cssLength(value); length && *length >= 0)
                style.margin = *length;
            readBoxDeclaration(style, property, value);
        } else if (property == "height") {
            if (auto length = cssLength(value); length && *length > 0)
                style.height = *length;
        }
    });
    return style;
}

void StyleSheet::add(std::string_view css)
{
    // Comments first: they may hold braces.
    std::string text;
    text.reserve(css.size());
    for (size_t at = 0; at < css.size();) {
        if (css.compare(at, 2, "/*") == 0) {
            size_t end = css.find("*/", at + 2);
            at = end == std::string_view::npos ? css.size() : end + 2;
            continue;
        }
        text += css[at++];
    }
    size_t at = 0;
    while (at < text.size() && m_rules.size() < maxRules) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        size_t open = text.find('{', at);
        if (open == std::string::npos)
            break;
        // A statement at-rule (@charset, @namespace, @import) ends at its semicolon; read as
        // the start of a selector, it would take the first real rule with it.
        if (text[at] == '@') {
            size_t semicolon = text.find(';', at);
            if (semicolon < open) {
                at = semicolon + 1;
                continue;
            }
        }
        std::string_view selectors = trimmed(std::string_view(text).substr(at, open - at));
        // An at-rule's block (media queries, font faces) is passed over whole, nested blocks
        // and all: what it holds applies only in conditions this page does not judge.
        size_t depth = 1, close = open + 1;
        bool nested = false;
        for (; close < text.size() && depth > 0; ++close) {
            if (text[close] == '{') {
                ++depth;
                nested = true;
            } else if (text[close] == '}') {
                --depth;
            }
        }
        size_t bodyEnd = depth == 0 ? close - 1 : close;
        std::string_view body = std::string_view(text).substr(open + 1, bodyEnd - open - 1);
        at = close;
        if (selectors.empty() || selectors.front() == '@' || nested)
            continue;
        CssStyle style = parseCssDeclarations(body);
        size_t start = 0;
        while (start <= selectors.size()) {
            size_t comma = selectors.find(',', start);
            if (comma == std::string_view::npos)
                comma = selectors.size();
            std::string_view selector = trimmed(selectors.substr(start, comma - start));
            start = comma + 1;
            Rule rule;
            if (!parseSelector(selector, rule))
                continue;
            rule.order = m_rules.size();
            rule.style = style;
            m_looksAtAncestors = m_looksAtAncestors || !rule.ancestors.empty();
            m_rules.push_back(std::move(rule));
            addToIndex(m_rules.size() - 1);
            if (m_rules.size() >= maxRules)
                break;
        }
    }
}

bool StyleSheet::parseSelector(std::string_view selector, Rule& rule)
{
    if (selector.empty())
        return false;
    auto isNameCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    std::vector<Compound> compounds;
    std::vector<bool> directly; // before each compound after the first: held directly by the one before
    size_t index = 0;
    bool child = false;
    while (index < selector.size()) {
        Compound compound;
        auto name = [&]() {
            size_t from = index;
            while (index < selector.size() && isNameCharacter(selector[index]))
                ++index;
            return std::string(selector.substr(from, index - from));
        };
        if (selector[index] == '*')
            ++index;
        else
            compound.tag = lowercase(name());
        while (index < selector.size() && (selector[index] == '.' || selector[index] == '#')) {
            char kind = selector[index++];
            std::string part = name();
            if (part.empty())
                return false;
            if (kind == '.')
                compound.classes.push_back(std::move(part));
            else
                compound.id = std::move(part);
        }
        if (index == 0 || (index < selector.size() && !std::isspace(static_cast<unsigned char>(selector[index])) && selector[index] != '>'))
            return false; // an attribute, a pseudo-class, a sibling combinator, or nothing read
        if (compound.tag.empty() && compound.classes.empty() && compound.id.empty() && selector[index - 1] != '*')
            return false;
        if (!compounds.empty())
            directly.push_back(child);
        compounds.push_back(std::move(compound));
        // The combinator after it: white space, a '>' or both.
        child = false;
        while (index < selector.size() && (std::isspace(static_cast<unsigned char>(selector[index])) || selector[index] == '>')) {
            if (selector[index] == '>') {
                if (child)
                    return false;
                child = true;
            }
            ++index;
        }
        if (child && index == selector.size())
            return false;
        // The next compound starts here: the checks above need it to start fresh.
        selector = selector.substr(index);
        index = 0;
    }
    if (compounds.empty())
        return false;
    int specificity = 0;
    for (const auto& compound : compounds)
        specificity += (compound.id.empty() ? 0 : 100) + 10 * static_cast<int>(compound.classes.size()) + (compound.tag.empty() ? 0 : 1);
    rule.specificity = specificity;
    rule.subject = std::move(compounds.back());
    for (size_t at = compounds.size() - 1; at-- > 0;)
        rule.ancestors.push_back({ std::move(compounds[at]), directly[at] });
    return true;
}

void StyleSheet::addToIndex(size_t at)
{
    const Compound& subject = m_rules[at].subject;
    if (!subject.id.empty())
        m_byId[subject.id].push_back(at);
    else if (!subject.classes.empty())
        m_byClass[subject.classes.front()].push_back(at);
    else if (!subject.tag.empty())
        m_byTag[subject.tag].push_back(at);
    else
        m_universal.push_back(at);
}

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Calls `found` with each name of a class attribute, as the white space between them parts
// them, until it answers true; answers whether one did.
template <class Found>
bool anyClassName(std::string_view classes, Found&& found)
{
    size_t at = 0;
    while (at < classes.size()) {
        while (at < classes.size() && std::isspace(static_cast<unsigned char>(classes[at])))
            ++at;
        size_t end = at;
        while (end < classes.size() && !std::isspace(static_cast<unsigned char>(classes[end])))
            ++end;
        if (end > at && found(classes.substr(at, end - at)))
            return true;
        at = end;
    }
    return false;
}

bool hasClass(std::string_view classes, std::string_view wanted)
{
    return anyClassName(classes, [&](std::string_view name) { return name == wanted; });
}

} // namespace

bool StyleSheet::matchesAncestors(const Rule& rule, const std::vector<CssElement>& ancestors, size_t& stepsLeft)
{
    auto matches = [](const Compound& compound, const CssElement& element) {
        if (!compound.tag.empty() && !sameNameIgnoringCase(compound.tag, element.localName))
            return false;
        if (!compound.id.empty() && compound.id != element.id)
            return false;
        return std::all_of(compound.classes.begin(), compound.classes.end(),
            [&](const std::string& wanted) { return hasClass(element.classes, wanted); });
    };
    // Each compound is matched to the nearest ancestor that fits: a chain that mixes '>' and
    // white space may then be missed where a later choice would fit, never applied wrongly.
    size_t next = ancestors.size();
    size_t steps = 0;
    for (const auto& ancestor : rule.ancestors) {
        bool found = false;
        while (next > 0 && steps++ < maxAncestorSteps && stepsLeft > 0) {
            --next;
            --stepsLeft;
            if (matches(ancestor.compound, ancestors[next])) {
                found = true;
                break;
            }
            if (ancestor.child)
                return false;
        }
        if (!found)
            return false;
    }
    return true;
}

CssStyle StyleSheet::styleOf(const CssElement& element, const std::vector<CssElement>& ancestors) const
{
    CssStyle style;
    if (m_rules.empty())
        return style;
    std::vector<std::string_view> classList;
    anyClassName(element.classes, [&](std::string_view name) {
        classList.push_back(name);
        return false;
    });
    std::string tag = lowercase(element.localName);
    size_t stepsLeft = maxAncestorStepsPerElement;
    auto matches = [&](const Rule& rule) {
        const Compound& subject = rule.subject;
        if (!subject.tag.empty() && subject.tag != tag)
            return false;
        if (!subject.id.empty() && subject.id != element.id)
            return false;
        if (!std::all_of(subject.classes.begin(), subject.classes.end(), [&](const std::string& wanted) {
                return std::find(classList.begin(), classList.end(), wanted) != classList.end();
            }))
            return false;
        return rule.ancestors.empty() || matchesAncestors(rule, ancestors, stepsLeft);
    };
    std::vector<const Rule*> applying;
    auto collect = [&](const std::vector<size_t>* candidates) {
        if (!candidates)
            return;
        for (size_t index : *candidates) {
            if (matches(m_rules[index]))
                applying.push_back(&m_rules[index]);
        }
    };
    auto lookup = [](const auto& map, std::string_view key) -> const std::vector<size_t>* {
        auto found = map.find(std::string(key));
        return found == map.end() ? nullptr : &found->second;
    };
    collect(&m_universal);
    collect(lookup(m_byTag, tag));
    for (auto name : classList)
        collect(lookup(m_byClass, name));
    if (!element.id.empty())
        collect(lookup(m_byId, element.id));
    std::sort(applying.begin(), applying.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    // A rule listed under two classes of the element is met twice; merging it again is harmless.
    for (const Rule* rule : applying)
        style.merge(rule->style);
    return style;
}

} // namespace companion
