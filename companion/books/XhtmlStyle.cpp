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

void CssStyle::merge(const CssStyle& over)
{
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

} // namespace

CssStyle parseCssDeclarations(std::string_view declarations)
{
    CssStyle style;
    forEachProperty(declarations, ";", ':', [&](std::string_view name, std::string_view rawValue) {
        std::string property = lowercase(name);
        if (isDrawingProperty(property)) {
            // As written: a gradient's or a pattern's id keeps its case.
            std::string_view written = rawValue;
            const std::string folded = lowercase(rawValue);
            if (auto important = folded.find("!important"); important != std::string::npos)
                written = trimmed(written.substr(0, important));
            if (!written.empty() && written.size() <= longestDrawingValue) {
                CssStyle one;
                one.drawing.emplace_back(property, std::string(written));
                style.merge(one);
            }
            return;
        }
        std::string value = lowercase(rawValue);
        if (auto important = value.find("!important"); important != std::string::npos)
            value = std::string(trimmed(std::string_view(value).substr(0, important)));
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
    return style;
}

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
            auto read = CssSelector::parse(selector);
            if (!read)
                continue;
            Rule rule;
            rule.selector = std::move(*read);
            rule.order = m_rules.size();
            rule.style = style;
            rule.readsSiblings = rule.selector.readsSiblingsOrContent();
            rule.takesSteps = rule.selector.takesSteps();
            rule.selector.addAttributeNames(m_readAttributes);
            m_rules.push_back(std::move(rule));
        }
    }
}

void StyleSheet::buildIndex() const
{
    m_byId.clear();
    m_byClass.clear();
    m_byTag.clear();
    m_universal = {};
    m_subjectsOnly = true;
    // The cascade's order, decided once: each element merges the rules it matches by rank,
    // rather than sorting them.
    m_byRank.resize(m_rules.size());
    for (size_t at = 0; at < m_rules.size(); ++at)
        m_byRank[at] = static_cast<uint32_t>(at);
    std::stable_sort(m_byRank.begin(), m_byRank.end(), [this](uint32_t a, uint32_t b) {
        return m_rules[a].selector.specificity() < m_rules[b].selector.specificity();
    });
    for (size_t rank = 0; rank < m_byRank.size(); ++rank) {
        const CssSelector& selector = m_rules[m_byRank[rank]].selector;
        Bucket& bucket = !selector.subjectId().empty() ? m_byId[selector.subjectId()]
            : !selector.subjectClass().empty()         ? m_byClass[selector.subjectClass()]
            : !selector.subjectTag().empty()           ? m_byTag[selector.subjectTag()]
                                                       : m_universal;
        const bool subjectOnly = selector.readsOnlyItsSubject();
        bucket.subjectsOnly = bucket.subjectsOnly && subjectOnly;
        m_subjectsOnly = m_subjectsOnly && subjectOnly;
        if (auto test = selector.subjectPlaceTest()) {
            // Matched in full once its place passes, ancestors and all.
            (test->ofType ? bucket.byTypePlace : bucket.byChildPlace).add(test->a, test->b, static_cast<uint32_t>(rank));
            auto sameNames = [&](uint32_t other) {
                const CssSelector& kept = m_rules[m_byRank[other]].selector;
                return kept.subjectTag() == selector.subjectTag() && kept.subjectIds() == selector.subjectIds()
                    && kept.subjectClasses() == selector.subjectClasses();
            };
            if (!bucket.manyPlaceNames && std::none_of(bucket.placeNames.begin(), bucket.placeNames.end(), sameNames)) {
                bucket.placeNames.push_back(static_cast<uint32_t>(rank));
                bucket.manyPlaceNames = bucket.placeNames.size() > maxPlaceNames;
            }
        } else if (auto key = selector.ancestorKey())
            bucket.byAncestor[*key].push_back(static_cast<uint32_t>(rank));
        else
            bucket.open.push_back(static_cast<uint32_t>(rank));
    }
    for (auto* buckets : { &m_byId, &m_byClass, &m_byTag }) {
        for (auto& [name, bucket] : *buckets) {
            bucket.byChildPlace.finish();
            bucket.byTypePlace.finish();
        }
    }
    m_universal.byChildPlace.finish();
    m_universal.byTypePlace.finish();
    std::sort(m_readAttributes.begin(), m_readAttributes.end());
    m_readAttributes.erase(std::unique(m_readAttributes.begin(), m_readAttributes.end()), m_readAttributes.end());
    m_indexBuilt = true;
}

const std::vector<uint32_t>& StyleSheet::candidates(const Bucket& bucket) const
{
    if (bucket.byAncestor.empty())
        return bucket.open;
    m_asked.clear();
    const auto& held = m_ancestors.names();
    // Whichever side is smaller is walked: a sheet of thousands of ancestor names, or a
    // chapter whose ancestors carry thousands.
    if (bucket.byAncestor.size() <= held.size()) {
        for (const auto& [key, rules] : bucket.byAncestor) {
            if (held.contains(key))
                m_asked.push_back(&rules);
        }
    } else {
        for (const auto& [key, count] : held) {
            if (auto rules = bucket.byAncestor.find(key); rules != bucket.byAncestor.end())
                m_asked.push_back(&rules->second);
        }
    }
    if (m_asked.empty())
        return bucket.open;
    m_candidates = bucket.open;
    for (const auto* rules : m_asked)
        m_candidates.insert(m_candidates.end(), rules->begin(), rules->end());
    // In rank order, as the element's steps are spent and its rules merged (one sort of
    // runs that may be many, not a merge for each).
    std::sort(m_candidates.begin(), m_candidates.end());
    return m_candidates;
}

const std::vector<uint32_t>& StyleSheet::withPlaced(const Bucket& bucket, const pugi::xml_node& element,
    const ElementNames& names, size_t& stepsLeft, bool& shareable, const std::vector<uint32_t>& ranks) const
{
    if (bucket.byChildPlace.empty() && bucket.byTypePlace.empty())
        return ranks;
    // An element none of these rules names neither reads its place nor is told apart by it.
    if (!bucket.manyPlaceNames
        && std::none_of(bucket.placeNames.begin(), bucket.placeNames.end(),
            [&](uint32_t rank) { return carriesNames(m_rules[m_byRank[rank]].selector, names); }))
        return ranks;
    shareable = false;
    m_placed.clear();
    // The place costs the steps the first rule's test would have; each rule offered then
    // reads it again for one (CssMatchMemo).
    CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
    if (!bucket.byChildPlace.empty())
        bucket.byChildPlace.collect(CssSelector::placeAmongSiblings(element, false, steps), m_placed);
    if (!bucket.byTypePlace.empty())
        bucket.byTypePlace.collect(CssSelector::placeAmongSiblings(element, true, steps), m_placed);
    if (m_placed.empty())
        return ranks;
    std::sort(m_placed.begin(), m_placed.end());
    m_merged.clear();
    std::merge(ranks.begin(), ranks.end(), m_placed.begin(), m_placed.end(), std::back_inserter(m_merged));
    return m_merged;
}

bool StyleSheet::carriesNames(const CssSelector& selector, const ElementNames& names)
{
    if (!selector.subjectTag().empty() && selector.subjectTag() != names.tag)
        return false;
    for (const std::string& id : selector.subjectIds()) {
        if (id != names.id)
            return false;
    }
    for (const std::string& name : selector.subjectClasses()) {
        if (std::find(names.classes.begin(), names.classes.end(), name) == names.classes.end())
            return false;
    }
    return true;
}

StyleSheet::Matched StyleSheet::match(
    const pugi::xml_node& element, const ElementNames& names, bool firstLines, bool firstLetters, bool& shareable) const
{
    shareable = true;
    size_t stepsLeft = maxStepsPerElement;
    // The ranks of the rules that apply, a sorted run for each bucket, merged into one.
    std::vector<uint32_t> applying;
    auto collect = [&](const Bucket* bucket) {
        if (!bucket)
            return;
        const size_t runStart = applying.size();
        for (uint32_t rank : withPlaced(*bucket, element, names, stepsLeft, shareable, candidates(*bucket))) {
            const Rule& rule = m_rules[m_byRank[rank]];
            if ((rule.selector.firstLine() && !firstLines) || (rule.selector.firstLetter() && !firstLetters))
                continue;
            // Once the element's steps are spent, a rule that needs them costs a test (and
            // what is left applying is this element's alone).
            if (stepsLeft == 0) {
                shareable = false;
                if (rule.takesSteps)
                    continue;
            }
            // Its subject's names first: a rule for names the element lacks costs a compare.
            if (!carriesNames(rule.selector, names))
                continue;
            // A sibling of the same names (and attributes) may be told apart by this one.
            shareable = shareable && !rule.readsSiblings;
            CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
            if (rule.selector.matchesNamedSubject(element, steps))
                applying.push_back(rank);
        }
        std::inplace_merge(applying.begin(), applying.begin() + static_cast<std::ptrdiff_t>(runStart), applying.end());
    };
    auto lookup = [](const auto& map, std::string_view key) -> const Bucket* {
        auto found = map.find(std::string(key));
        return found == map.end() ? nullptr : &found->second;
    };
    collect(&m_universal);
    collect(lookup(m_byTag, names.tag));
    for (std::string_view name : names.classes)
        collect(lookup(m_byClass, name));
    if (!names.id.empty())
        collect(lookup(m_byId, names.id));
    Matched matched;
    for (uint32_t rank : applying) {
        const Rule& rule = m_rules[m_byRank[rank]];
        matched.setsFirstLine = matched.setsFirstLine || rule.selector.firstLine();
        matched.setsFirstLetter = matched.setsFirstLetter || rule.selector.firstLetter();
        (rule.selector.firstLine() ? matched.firstLine : rule.selector.firstLetter() ? matched.firstLetter : matched.style)
            .merge(rule.style);
    }
    return matched;
}

void StyleSheet::shareKey(const pugi::xml_node& element, bool firstLines, bool firstLetters, std::string& key) const
{
    key.clear();
    // Each part after its length, so no two lists of parts read the same; names lowered in
    // place (ASCII, as markup names are), with no string made for each.
    auto add = [&key](std::string_view part, bool lowered) {
        const auto size = static_cast<uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        const size_t from = key.size();
        key.append(part);
        for (size_t at = from; lowered && at < key.size(); ++at) {
            if (key[at] >= 'A' && key[at] <= 'Z')
                key[at] = static_cast<char>(key[at] - 'A' + 'a');
        }
    };
    key += static_cast<char>((firstLines ? 1 : 0) | (firstLetters ? 2 : 0));
    add(xmlLocalName(element.name()), true);
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view local = xmlLocalName(attribute.name());
        auto sameLowered = [&](const std::string& name) {
            if (name.size() != local.size())
                return false;
            for (size_t at = 0; at < local.size(); ++at) {
                const char letter = local[at] >= 'A' && local[at] <= 'Z' ? static_cast<char>(local[at] - 'A' + 'a') : local[at];
                if (letter != name[at])
                    return false;
            }
            return true;
        };
        // The names the rules read are few (class and id, a lang or two): each compared in
        // place; a sheet of many is searched (they are sorted).
        constexpr size_t fewNames = 8;
        const bool read = m_readAttributes.size() <= fewNames
            ? std::any_of(m_readAttributes.begin(), m_readAttributes.end(), sameLowered)
            : std::binary_search(m_readAttributes.begin(), m_readAttributes.end(), lowercase(local));
        if (!read)
            continue;
        add(attribute.name(), false);
        add(attribute.value(), false);
    }
}

bool StyleSheet::subjectsOnly(const ElementNames& names) const
{
    if (m_subjectsOnly)
        return true;
    auto only = [](const auto& map, std::string_view key) {
        auto found = map.find(std::string(key));
        return found == map.end() || found->second.subjectsOnly;
    };
    if (!m_universal.subjectsOnly || !only(m_byTag, names.tag) || (!names.id.empty() && !only(m_byId, names.id)))
        return false;
    return std::all_of(names.classes.begin(), names.classes.end(), [&](std::string_view name) { return only(m_byClass, name); });
}

CssStyle StyleSheet::styleOf(const pugi::xml_node& element, CssStyle* firstLine, CssStyle* firstLetter) const
{
    if (m_rules.empty())
        return {};
    if (!m_indexBuilt)
        buildIndex();
    const bool firstLines = firstLine != nullptr;
    const bool firstLetters = firstLetter != nullptr;
    auto give = [&](const Matched& matched) {
        if (firstLine && matched.setsFirstLine)
            firstLine->merge(matched.firstLine);
        if (firstLetter && matched.setsFirstLetter)
            firstLetter->merge(matched.firstLetter);
        return matched.style;
    };
    // A sheet whose rules all read only their subject: the element's key is all its style
    // depends on, and its names are read only when the key is new.
    if (m_subjectsOnly) {
        shareKey(element, firstLines, firstLetters, m_key);
        if (auto found = m_bySubject.find(m_key); found != m_bySubject.end())
            return give(found->second);
    }
    ElementNames names;
    names.tag = lowercase(xmlLocalName(element.name()));
    names.id = element.attribute("id").value();
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        // "class" in any case (the bits of case alone set apart).
        const std::string_view name = attribute.name();
        if (name.size() == 5 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'l' && (name[2] | 0x20) == 'a'
            && (name[3] | 0x20) == 's' && (name[4] | 0x20) == 's') {
            // Its words apart as a class test splits them.
            std::string_view value = attribute.value();
            auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
            for (size_t at = 0; at < value.size();) {
                while (at < value.size() && space(value[at]))
                    ++at;
                size_t end = at;
                while (end < value.size() && !space(value[end]))
                    ++end;
                if (end > at)
                    names.classes.push_back(value.substr(at, end - at));
                at = end;
            }
            break;
        }
    }
    // A class written twice is one: its rules are tried once.
    std::sort(names.classes.begin(), names.classes.end());
    names.classes.erase(std::unique(names.classes.begin(), names.classes.end()), names.classes.end());
    // Rules that read only their subject give any element of the same names and attributes
    // the same style, wherever it stands: matched once for all of them.
    if (subjectsOnly(names)) {
        if (!m_subjectsOnly)
            shareKey(element, firstLines, firstLetters, m_key);
        // The rules of other names may still ask this element's, as an ancestor's.
        if (!m_subjectsOnly)
            m_ancestors.moveTo(element);
        auto found = m_bySubject.find(m_key);
        std::optional<Matched> fresh;
        if (found == m_bySubject.end()) {
            bool shareable = false;
            fresh = match(element, names, firstLines, firstLetters, shareable);
            if (m_bySubject.size() < maxShared) {
                found = m_bySubject.emplace(m_key, *fresh).first;
                fresh.reset();
            }
        }
        if (!m_subjectsOnly)
            m_ancestors.push(element);
        return give(fresh ? *fresh : found->second);
    }
    m_ancestors.moveTo(element);
    // Siblings alike share their style (matched once), as long as no rule they might match
    // reads a sibling: a chapter of ten thousand paragraphs under ten thousand rules is
    // matched once, not ten thousand times.
    SharedLevel* level = nullptr;
    if (const size_t depth = m_ancestors.depth(); depth < maxSharedDepth) {
        if (m_shared.size() <= depth)
            m_shared.resize(depth + 1);
        level = &m_shared[depth];
        if (const void* parent = element.parent().internal_object(); level->parent != parent) {
            m_sharedCount -= level->styles.size();
            level->styles.clear();
            level->parent = parent;
        }
    }
    if (level)
        shareKey(element, firstLines, firstLetters, m_key);
    const Matched* kept = nullptr;
    if (level) {
        if (auto found = level->styles.find(m_key); found != level->styles.end())
            kept = &found->second;
    }
    Matched fresh;
    if (!kept) {
        bool shareable = false;
        fresh = match(element, names, firstLines, firstLetters, shareable);
        if (level && shareable && m_sharedCount < maxShared) {
            kept = &level->styles.emplace(m_key, fresh).first->second;
            ++m_sharedCount;
        }
    }
    m_ancestors.push(element);
    return give(kept ? *kept : fresh);
}

} // namespace companion
