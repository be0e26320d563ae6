#include "companion/books/XhtmlStyle.h"

#include "companion/books/XhtmlAtRules.h"
#include "companion/books/XhtmlBoxStyle.h"
#include "companion/books/XmlTree.h"
#include "companion/books/XhtmlLists.h"
#include "companion/books/XhtmlTextLook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>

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

std::optional<lectoro::EPUBFirstLine> firstLineOf(const CssStyle& css, size_t start, double size)
{
    lectoro::EPUBFirstLine line;
    line.start = start;
    line.bold = css.bold;
    line.italic = css.italic;
    line.size = size;
    line.textCase = css.textCase;
    line.smallCaps = css.smallCaps;
    // A colour no one could see would hide the line: its words keep theirs.
    if (css.color && (*css.color & 0xFF) != 0)
        line.color = *css.color;
    line.decoration = css.textDecoration.value_or(0);
    lectoro::EPUBFirstLine unchanged;
    unchanged.start = start;
    if (line == unchanged)
        return std::nullopt;
    return line;
}

bool addFirstLine(std::vector<lectoro::EPUBFirstLine>& lines, const lectoro::EPUBFirstLine& line)
{
    if (lines.empty() || lines.back().start != line.start) {
        lines.push_back(line);
        return true;
    }
    auto& shared = lines.back();
    shared.bold = line.bold ? line.bold : shared.bold;
    shared.italic = line.italic ? line.italic : shared.italic;
    shared.size = line.size > 0 ? line.size : shared.size;
    shared.textCase = line.textCase ? line.textCase : shared.textCase;
    shared.smallCaps = line.smallCaps ? line.smallCaps : shared.smallCaps;
    shared.color = line.color ? line.color : shared.color;
    shared.decoration |= line.decoration;
    return false;
}

void CssStyle::settleImportant()
{
    if (!important)
        return;
    const std::shared_ptr<const CssStyle> layer = std::move(important);
    important.reset();
    merge(*layer);
}

void CssStyle::merge(const CssStyle& over)
{
    // Important declarations gather apart, in the order they come, for settleImportant to
    // put over the plain ones; a layer is shared until a second one is merged into it.
    if (over.important) {
        if (!important) {
            important = over.important;
        } else {
            auto both = std::make_shared<CssStyle>(*important);
            both->merge(*over.important);
            important = std::move(both);
        }
    }
    if (over.fontSize)
        fontSize = over.fontSize;
    if (over.direction)
        direction = over.direction;
    if (over.textCase)
        textCase = over.textCase;
    if (over.smallCaps)
        smallCaps = over.smallCaps;
    if (over.whiteSpace)
        whiteSpace = over.whiteSpace;
    if (over.maxWidth || over.maxWidthPercent) {
        maxWidth = over.maxWidth;
        maxWidthPercent = over.maxWidthPercent;
        maxWidthUnit = over.maxWidthUnit;
    }
    if (over.textAlign)
        textAlign = over.textAlign;
    if (over.italic)
        italic = over.italic;
    if (over.bold)
        bold = over.bold;
    if (over.textIndent || over.textIndentPercent) {
        textIndent = over.textIndent;
        textIndentPercent = over.textIndentPercent;
        textIndentUnit = over.textIndentUnit;
    }
    if (over.display)
        display = over.display;
    if (over.hidden)
        hidden = over.hidden;
    if (over.breakBefore)
        breakBefore = over.breakBefore;
    if (over.breakAfter)
        breakAfter = over.breakAfter;
    if (over.width || over.widthPercent) {
        width = over.width;
        widthPercent = over.widthPercent;
        widthUnit = over.widthUnit;
    }
    if (over.height) {
        height = over.height;
        heightUnit = over.heightUnit;
    }
    if (over.margin) {
        margin = over.margin;
        marginUnit = over.marginUnit;
    }
    mergeBoxStyle(*this, over);
    mergeListStyle(*this, over);
    mergeTextLook(*this, over);
    for (const auto& property : over.drawing) {
        auto held = std::find_if(drawing.begin(), drawing.end(), [&](const auto& own) { return own.first == property.first; });
        if (held != drawing.end())
            held->second = property.second;
        else
            drawing.push_back(property);
    }
}

namespace {

// The properties of a drawing's shapes a chapter's sheet may set (those of HTML as well, such
// as colour and fonts, are left to the drawing: they would ride on every paragraph's style).
bool isDrawingProperty(std::string_view property)
{
    static constexpr std::string_view names[] = { "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width",
        "stroke-opacity", "stroke-dasharray", "stroke-dashoffset", "stroke-linecap", "stroke-linejoin",
        "stroke-miterlimit", "stop-color", "stop-opacity", "text-anchor", "paint-order" };
    return std::find(std::begin(names), std::end(names), property) != std::end(names);
}

// A value longer than any drawing property needs is not passed on.
constexpr size_t longestDrawingValue = 256;

// A declaration's value without its `!important` (a "!" and the word, any case, blanks allowed
// between), and whether it had one.
std::pair<std::string_view, bool> withoutImportant(std::string_view value)
{
    const size_t bang = value.rfind('!');
    if (bang == std::string_view::npos)
        return { value, false };
    const std::string_view word = trimmed(value.substr(bang + 1));
    constexpr std::string_view important = "important";
    if (word.size() != important.size())
        return { value, false };
    for (size_t at = 0; at < word.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(word[at])) != important[at])
            return { value, false };
    }
    return { trimmed(value.substr(0, bang)), true };
}

} // namespace

CssStyle parseCssDeclarations(std::string_view declarations)
{
    CssStyle normal;
    CssStyle important;
    bool anyImportant = false;
    forEachProperty(declarations, ";", ':', [&](std::string_view name, std::string_view rawValue) {
        std::string property = lowercase(name);
        const auto [written, isImportant] = withoutImportant(rawValue);
        anyImportant = anyImportant || isImportant;
        CssStyle& style = isImportant ? important : normal;
        if (isDrawingProperty(property)) {
            // As written: a gradient's or a pattern's id keeps its case.
            if (!written.empty() && written.size() <= longestDrawingValue) {
                CssStyle one;
                one.drawing.emplace_back(property, std::string(written));
                style.merge(one);
            }
            return;
        }
        const std::string value = lowercase(written);
        if (property != "margin" && readBoxDeclaration(style, property, value))
            return;
        if (readListDeclaration(style, property, value) || readTextLookDeclaration(style, property, value))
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
        } else if (property == "text-transform") {
            if (value == "uppercase")
                style.textCase = lectoro::EPUBTextCase::Uppercase;
            else if (value == "lowercase")
                style.textCase = lectoro::EPUBTextCase::Lowercase;
            else if (value == "capitalize")
                style.textCase = lectoro::EPUBTextCase::Capitalize;
            else if (value == "none")
                style.textCase = lectoro::EPUBTextCase::None;
        } else if (property == "white-space") {
            // break-spaces keeps what pre-wrap keeps; the page draws no difference.
            static constexpr std::pair<std::string_view, CssWhiteSpace> keywords[] = { { "normal", CssWhiteSpace::Normal },
                { "nowrap", CssWhiteSpace::NoWrap }, { "pre", CssWhiteSpace::Pre }, { "pre-wrap", CssWhiteSpace::PreWrap },
                { "break-spaces", CssWhiteSpace::PreWrap }, { "pre-line", CssWhiteSpace::PreLine } };
            for (const auto& [keyword, kind] : keywords) {
                if (value == keyword)
                    style.whiteSpace = kind;
            }
        } else if (property == "font-variant" || property == "font-variant-caps") {
            // Small capitals of every kind are drawn alike; the other variants change no letter.
            bool small = false;
            forEachValueWord(value, [&](std::string_view word) {
                small = small || word == "small-caps" || word == "all-small-caps" || word == "petite-caps"
                    || word == "all-petite-caps" || word == "unicase";
            });
            if (small || value == "normal" || value == "none")
                style.smallCaps = small;
        } else if (property == "font-style") {
            style.italic = value == "italic" || value == "oblique";
        } else if (property == "font-weight") {
            int weight = 400;
            std::from_chars(value.data(), value.data() + value.size(), weight);
            style.bold = value == "bold" || value == "bolder" || weight >= 600;
        } else if (property == "text-indent") {
            // A length or a share, whichever the last declaration names.
            std::optional<double> percent;
            CssUnit unit;
            if (auto length = cssLength(value, &percent, &unit)) {
                // Ems stay ems of the element's size until its size is known.
                style.textIndent = unit == CssUnit::Pixels ? *length / 16 : *length;
                style.textIndentUnit = unit;
                style.textIndentPercent.reset();
            } else if (percent && std::isfinite(*percent)) {
                style.textIndentPercent = std::clamp(*percent, -100.0, 100.0);
                style.textIndent.reset();
            }
        } else if (property == "visibility") {
            if (value == "hidden" || value == "collapse")
                style.hidden = true;
            else if (value == "visible")
                style.hidden = false;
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
            CssUnit unit;
            if (auto read = cssLength(value, &percent, &unit); read && *read > 0) {
                length = *read;
                (property == "width" ? style.widthUnit : style.maxWidthUnit) = unit;
            } else if (percent && *percent > 0)
                share = std::min(100.0, *percent);
        } else if (property == "margin") {
            CssUnit unit;
            if (auto length = cssLength(value, nullptr, &unit); length && *length >= 0)
                std::tie(style.margin, style.marginUnit) = std::pair { *length, unit };
            readBoxDeclaration(style, property, value);
        } else if (property == "height") {
            CssUnit unit;
            if (auto length = cssLength(value, nullptr, &unit); length && *length > 0)
                std::tie(style.height, style.heightUnit) = std::pair { *length, unit };
        }
    });
    if (anyImportant)
        normal.important = std::make_shared<const CssStyle>(std::move(important));
    return normal;
}

namespace {

// Whether a selector list may hold a :not() (in any case): a list that cannot is never filed
// by what it excludes.
bool mayNegate(std::string_view selectors)
{
    for (size_t colon = selectors.find(':'); colon != std::string_view::npos; colon = selectors.find(':', colon + 1)) {
        const std::string_view after = selectors.substr(colon + 1, 4);
        if (after.size() == 4 && (after[0] | 0x20) == 'n' && (after[1] | 0x20) == 'o' && (after[2] | 0x20) == 't'
            && after[3] == '(')
            return true;
    }
    return false;
}

} // namespace

void StyleSheet::add(std::string_view css)
{
    // What was learnt names the rules by where they lie, which more rules may move, and the
    // styles kept were given by the rules before these.
    m_memo.clear();
    m_indexBuilt = false;
    m_shared.clear();
    m_sharedCount = 0;
    m_bySubject.clear();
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
    // The conditional blocks (XhtmlAtRules.h) being read: their rules are read in place, in the
    // sheet's order with those around them, and the brace closing one is passed. A count, not
    // a recursion: blocks nested however deep, or never closed, cost one reading of the sheet.
    size_t openBlocks = 0;
    while (at < text.size() && m_rules.size() < maxRules) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // Within a block, a brace before the next rule closes it (and whatever stood before it,
        // no rule, is dropped); at the top a stray brace belongs to the selector it starts.
        size_t open = text.find_first_of(openBlocks > 0 ? "{}" : "{", at);
        if (open == std::string::npos)
            break;
        if (text[open] == '}') {
            --openBlocks;
            at = open + 1;
            continue;
        }
        // A statement at-rule (@charset, @namespace, @import) ends at its semicolon; read as
        // the start of a selector, it would take the first real rule with it.
        if (text[at] == '@') {
            size_t semicolon = std::string_view(text).substr(at, open - at).find(';');
            if (semicolon != std::string_view::npos) {
                at += semicolon + 1;
                continue;
            }
        }
        std::string_view selectors = trimmed(std::string_view(text).substr(at, open - at));
        if (!selectors.empty() && selectors.front() == '@' && cssAtRuleBlock(selectors) == CssAtRuleBlock::Read) {
            ++openBlocks;
            at = open + 1;
            continue;
        }
        // Any other at-rule's block (a medium not a reading screen's, font faces, pages,
        // keyframes) is passed over whole, nested blocks and all.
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
        // Only rules of :not()s are ever taken as one by their declarations (buildIndex's runs);
        // any other keeps an id of its own, so a sheet of a million rules each of its own
        // declarations keeps no table of them.
        uint32_t declarations = m_declarationCount;
        if (mayNegate(selectors))
            declarations = m_declarationIds.try_emplace(std::string(trimmed(body)), m_declarationCount).first->second;
        m_declarationCount = std::max<uint32_t>(m_declarationCount, declarations + 1);
        // The selectors of the list, apart by the commas outside brackets, parentheses and quotes.
        size_t start = 0;
        while (start <= selectors.size() && m_rules.size() < maxRules) {
            size_t comma = start;
            int nesting = 0;
            char quote = 0;
            for (; comma < selectors.size(); ++comma) {
                char c = selectors[comma];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '(' || c == '[')
                    ++nesting;
                else if ((c == ')' || c == ']') && nesting > 0)
                    --nesting;
                else if (c == ',' && nesting == 0)
                    break;
            }
            std::string_view selector = trimmed(selectors.substr(start, comma - start));
            start = comma + 1;
            if (selector == m_lastSelector) {
                // Merged, its declarations are no other rule's.
                if (m_lastRead) {
                    m_rules.back().style.merge(style);
                    m_rules.back().declarations = m_declarationCount++;
                }
                continue;
            }
            m_lastSelector = selector;
            auto read = CssSelector::parse(selector);
            m_lastRead = read.has_value();
            if (!read)
                continue;
            Rule rule;
            rule.selector = std::move(*read);
            rule.order = m_rules.size();
            rule.style = style;
            rule.declarations = declarations;
            rule.readsSiblings = rule.selector.readsSiblingsOrContent();
            m_readsLaterSiblings = m_readsLaterSiblings || rule.selector.readsLaterSiblings();
            m_stylesFirstLines = m_stylesFirstLines || rule.selector.firstLine();
            m_stylesFirstLetters = m_stylesFirstLetters || rule.selector.firstLetter();
            rule.selector.addAttributeNames(m_readAttributes);
            m_rules.push_back(std::move(rule));
        }
        m_rulesLeftOut = m_rulesLeftOut || start <= selectors.size();
    }
    // Stopped at the bound with more than white space left: some of it was a rule.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    m_rulesLeftOut = m_rulesLeftOut || (m_rules.size() >= maxRules && at < text.size());
}

} // namespace companion
