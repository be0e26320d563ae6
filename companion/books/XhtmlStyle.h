#pragma once

// The part of a chapter's CSS the page honours: alignment, emphasis, font sizes, direction,
// first-line indents, elements not shown, page breaks, picture sizes, text colour and a
// block's box (background colour, solid borders, padding and margins). Rules come from the chapter's style
// sheets and <style> elements; a rule applies when its selector is a chain of compounds of an
// element name, classes and an id ("p", ".note", "p.note#first", "*"), each inside the one
// before it ("div.poem p") or directly inside it ("blockquote > p"). Selectors with sibling
// combinators, attributes or pseudo-classes are left out rather than guessed at: a rule
// applied where the book did not mean it (display: none on every paragraph) would lose text.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace companion {

// A font size as the book writes it: a share of the parent's (em, %, larger, smaller), of the
// root element's (rem), or of the medium size, 16 CSS pixels (px, pt, the keywords), which
// the page sets at the reader's chosen size.
struct CssFontSize {
    enum class Of : uint8_t { Parent, Root, Medium };
    Of of = Of::Parent;
    double share = 1;
};

// The share of the body's size a heading is set in, by level (1 to 6), when its book sets none.
double headingScale(int level);

// A border side's style as a sheet names it: none (or hidden), or how it is drawn.
enum class CssBorderStyle : uint8_t { None, Solid, Dashed, Dotted };

struct CssStyle {
    std::optional<lectoro::EPUBAlignment> textAlign;
    std::optional<bool> italic;
    std::optional<bool> bold;
    std::optional<CssFontSize> fontSize;
    std::optional<lectoro::EPUBTextDirection> direction;
    // In ems of the body text.
    std::optional<double> textIndent;
    // "none", "block", "inline"…; absent when not set.
    std::optional<std::string> display;
    std::optional<bool> breakBefore;
    std::optional<bool> breakAfter;
    // A picture's size: CSS pixels, or a percentage of the column's width.
    std::optional<double> width;
    std::optional<double> height;
    // The margin all round (one value of the shorthand), in CSS pixels.
    std::optional<double> margin;
    // Colours as 0xRRGGBBAA; a background of 0 is none (transparent).
    std::optional<uint32_t> color;
    std::optional<uint32_t> backgroundColor;
    // Each side, in the order top, right, bottom, left; lengths in CSS pixels. A border is
    // drawn where its style is one that draws (none and hidden draw none); its colour is the
    // text's when the book names none.
    using Sides = std::array<std::optional<double>, 4>;
    Sides borderWidth;
    std::array<std::optional<CssBorderStyle>, 4> borderStyle;
    std::array<std::optional<uint32_t>, 4> borderColor;
    Sides padding;
    Sides margins;
    std::optional<double> widthPercent;
    // The most a picture may take (max-width), in CSS pixels or a percentage of the column.
    std::optional<double> maxWidth;
    std::optional<double> maxWidthPercent;
    // A list's markers: the list-style-type keyword ("none", "disc", "decimal"…, XhtmlLists.h)
    // and whether they stand inside the items' text (list-style-position, or the shorthand).
    std::optional<std::string> listStyleType;
    std::optional<bool> listStyleInside;

    // The declarations of `over` replace these where it sets them.
    void merge(const CssStyle& over);
};

// Calls `each(name, value)` for every "name: value" part of a list apart by any of
// `separators` ("a: 1; b: 2", or a viewport's "width=600, height=800" with '='), both trimmed.
void forEachProperty(std::string_view list, std::string_view separators, char assign,
    const std::function<void(std::string_view name, std::string_view value)>& each);

// A CSS colour (#rgb, #rrggbb and their alpha forms, rgb()/rgba(), hsl()/hsla(), a named colour,
// transparent) as 0xRRGGBBAA; nothing for what is none of these (currentcolor included).
std::optional<uint32_t> cssColor(std::string_view);

// The declarations of a rule or a style attribute ("text-align: center; font-style: italic").
CssStyle parseCssDeclarations(std::string_view);

// An element as the rules see it: its name (lower case, no prefix), class list and id.
struct CssElement {
    std::string_view localName;
    std::string_view classes;
    std::string_view id;
};

class StyleSheet {
public:
    // Ancestors looked through for one rule's chain: a book nested deeper than this matches
    // on its nearest ones, so a hostile chapter costs bounded time per element.
    static constexpr size_t maxAncestorSteps = 64;
    // Ancestors looked at for all the rules of one element together: past them, the rules
    // left that look at ancestors do not apply.
    static constexpr size_t maxAncestorStepsPerElement = 4096;

    // Rules past this many are left out, so a hostile sheet costs bounded time per element.
    static constexpr size_t maxRules = 20000;

    void add(std::string_view css);
    bool isEmpty() const { return m_rules.empty(); }
    // Whether a rule looks at an element's ancestors: without one, a reader need not keep them.
    bool looksAtAncestors() const { return m_looksAtAncestors; }
    // The style the rules give an element, the more specific (then later) rule winning.
    // `ancestors` runs from the outermost (html) to the element's parent.
    CssStyle styleOf(const CssElement& element, const std::vector<CssElement>& ancestors = {}) const;
    CssStyle styleOf(std::string_view localName, std::string_view classes, std::string_view id) const
    {
        return styleOf(CssElement { localName, classes, id });
    }

private:
    struct Compound {
        std::string tag;
        std::vector<std::string> classes;
        std::string id;
    };
    struct Rule {
        // The element the rule styles.
        Compound subject;
        // What must hold it, nearest first; `child` when directly.
        struct Ancestor {
            Compound compound;
            bool child = false;
        };
        std::vector<Ancestor> ancestors;
        int specificity = 0;
        size_t order = 0;
        CssStyle style;
    };
    // A selector read into a rule; false for one this page does not honour.
    static bool parseSelector(std::string_view selector, Rule& rule);
    static bool matchesAncestors(const Rule&, const std::vector<CssElement>& ancestors, size_t& stepsLeft);
    void addToIndex(size_t rule);

    std::vector<Rule> m_rules;
    std::unordered_map<std::string, std::vector<size_t>> m_byId;
    std::unordered_map<std::string, std::vector<size_t>> m_byClass;
    std::unordered_map<std::string, std::vector<size_t>> m_byTag;
    std::vector<size_t> m_universal;
    bool m_looksAtAncestors = false;
};

} // namespace companion
