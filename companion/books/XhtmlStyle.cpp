#include "companion/books/XhtmlStyle.h"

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

// A length in CSS pixels (an em is 16); absent for what is no length. `percent` takes a
// percentage when given.
std::optional<double> lengthOf(std::string_view value, double emSize, std::optional<double>* percent = nullptr)
{
    value = trimmed(value);
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || !std::isfinite(number))
        return std::nullopt;
    std::string unit = lowercase(trimmed(std::string_view(end, static_cast<size_t>(value.data() + value.size() - end))));
    if (unit.empty() || unit == "px")
        return number;
    if (unit == "em" || unit == "rem")
        return number * emSize;
    if (unit == "pt")
        return number * 4 / 3;
    if (unit == "%" && percent) {
        *percent = number;
        return std::nullopt;
    }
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

void CssStyle::merge(const CssStyle& over)
{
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
}

CssStyle parseCssDeclarations(std::string_view declarations)
{
    CssStyle style;
    forEachProperty(declarations, ";", ':', [&](std::string_view name, std::string_view rawValue) {
        std::string property = lowercase(name);
        std::string value = lowercase(rawValue);
        if (auto important = value.find("!important"); important != std::string::npos)
            value = std::string(trimmed(std::string_view(value).substr(0, important)));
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
            if (auto length = lengthOf(value, 16))
                style.textIndent = *length / 16;
        } else if (property == "display") {
            style.display = value;
        } else if (property == "page-break-before" || property == "break-before") {
            style.breakBefore = breaksPage(value);
        } else if (property == "page-break-after" || property == "break-after") {
            style.breakAfter = breaksPage(value);
        } else if (property == "width" || property == "max-width") {
            std::optional<double> percent;
            if (auto length = lengthOf(value, 16, &percent); length && *length > 0)
                style.width = *length;
            else if (percent && *percent > 0)
                style.widthPercent = std::min(100.0, *percent);
        } else if (property == "margin") {
            if (auto length = lengthOf(value, 16); length && *length >= 0)
                style.margin = *length;
        } else if (property == "height") {
            if (auto length = lengthOf(value, 16); length && *length > 0)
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
        size_t open = text.find('{', at);
        if (open == std::string::npos)
            break;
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
            bool simple = !selector.empty();
            size_t index = 0;
            auto name = [&]() {
                size_t from = index;
                while (index < selector.size()
                    && (std::isalnum(static_cast<unsigned char>(selector[index])) || selector[index] == '-' || selector[index] == '_'))
                    ++index;
                return std::string(selector.substr(from, index - from));
            };
            if (index < selector.size() && selector[index] == '*')
                ++index;
            else
                rule.tag = lowercase(name());
            while (simple && index < selector.size()) {
                char kind = selector[index++];
                std::string part = name();
                if (part.empty() || (kind != '.' && kind != '#'))
                    simple = false;
                else if (kind == '.')
                    rule.classes.push_back(part);
                else
                    rule.id = part;
            }
            if (!simple)
                continue;
            rule.specificity = (rule.id.empty() ? 0 : 100) + 10 * static_cast<int>(rule.classes.size()) + (rule.tag.empty() ? 0 : 1);
            rule.order = m_rules.size();
            rule.style = style;
            m_rules.push_back(std::move(rule));
            addToIndex(m_rules.size() - 1);
            if (m_rules.size() >= maxRules)
                break;
        }
    }
}

void StyleSheet::addToIndex(size_t at)
{
    const Rule& rule = m_rules[at];
    if (!rule.id.empty())
        m_byId[rule.id].push_back(at);
    else if (!rule.classes.empty())
        m_byClass[rule.classes.front()].push_back(at);
    else if (!rule.tag.empty())
        m_byTag[rule.tag].push_back(at);
    else
        m_universal.push_back(at);
}

CssStyle StyleSheet::styleOf(std::string_view localName, std::string_view classes, std::string_view id) const
{
    CssStyle style;
    if (m_rules.empty())
        return style;
    std::vector<std::string_view> classList;
    size_t at = 0;
    while (at < classes.size()) {
        while (at < classes.size() && std::isspace(static_cast<unsigned char>(classes[at])))
            ++at;
        size_t end = at;
        while (end < classes.size() && !std::isspace(static_cast<unsigned char>(classes[end])))
            ++end;
        if (end > at)
            classList.push_back(classes.substr(at, end - at));
        at = end;
    }
    std::string tag = lowercase(localName);
    auto matches = [&](const Rule& rule) {
        if (!rule.tag.empty() && rule.tag != tag)
            return false;
        if (!rule.id.empty() && rule.id != id)
            return false;
        return std::all_of(rule.classes.begin(), rule.classes.end(), [&](const std::string& wanted) {
            return std::find(classList.begin(), classList.end(), wanted) != classList.end();
        });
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
    if (!id.empty())
        collect(lookup(m_byId, id));
    std::sort(applying.begin(), applying.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    // A rule listed under two classes of the element is met twice; merging it again is harmless.
    for (const Rule* rule : applying)
        style.merge(rule->style);
    return style;
}

} // namespace companion
