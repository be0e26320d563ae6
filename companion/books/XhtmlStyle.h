#pragma once

// The part of a chapter's CSS the page honours: alignment, emphasis, font sizes, direction,
// first-line indents, elements not shown, page breaks, picture sizes, text colour, the case
// letters are drawn in (text-transform, small capitals) and a block's box (background colour,
// solid borders, padding and margins). Rules come from the chapter's style sheets and <style>
// elements; a rule applies when the page reads its selector (XhtmlSelectors.h: compounds of
// names, classes, ids, attribute tests and the pseudo-classes of an element's place, joined by
// descendant, child and sibling combinators). A selector holding anything else is left out
// whole rather than guessed at: a rule applied where the book did not mean it (display: none
// on every paragraph) would lose text.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/XhtmlAttributeIndex.h"
#include "companion/books/XhtmlPlaceIndex.h"
#include "companion/books/XhtmlSelectors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace companion {

// A font size as the book writes it: a share of the parent's (em, %, larger, smaller), of the
// root element's (rem), or of the medium size, 16 CSS pixels (px, pt, the keywords), which
// the page sets at the reader's chosen size.
// line-height: a number of the element's own size (`Number`; normal reads 1.2), a share of
// its own size (`OwnSize`: em and percent, 1 for 100 %), or a length in CSS pixels.
struct CssLineHeight {
    enum class Of : uint8_t { Number, OwnSize, Pixels };
    Of of = Of::Number;
    double value = 1.2;
};

struct CssFontSize {
    enum class Of : uint8_t { Parent, Root, Medium };
    Of of = Of::Parent;
    double share = 1;
};

// The share of the body's size a heading is set in, by level (1 to 6), when its book sets none.
double headingScale(int level);

// How a block's white space is laid out (white-space): Normal and NoWrap collapse runs of it
// into one space, Pre and PreWrap keep every space and line break, PreLine keeps the breaks and
// collapses the spaces. Lines wrap at the page's edge whatever it says, as the page cannot scroll
// sideways.
enum class CssWhiteSpace : uint8_t { Normal, NoWrap, Pre, PreWrap, PreLine };

// What a length is written in: CSS pixels (px, pt, a bare number), or ems of the element's own
// font size (em) or of the root element's (rem). A length in ems is brought into CSS pixels at
// the medium size once its element's size is known (resolveFontLengths) and is then marked
// `Font`: a block's box keeps it as a multiple of the reader's text size, which the page sets.
enum class CssUnit : uint8_t { Pixels, Em, Rem, Font };

// A border side's style as a sheet names it: none (or hidden), or how it is drawn.
enum class CssBorderStyle : uint8_t { None, Solid, Dashed, Dotted };

struct CssStyle {
    std::optional<lectoro::EPUBAlignment> textAlign;
    std::optional<bool> italic;
    std::optional<bool> bold;
    std::optional<CssFontSize> fontSize;
    std::optional<lectoro::EPUBTextDirection> direction;
    // text-transform, and font-variant(-caps): small-caps.
    std::optional<lectoro::EPUBTextCase> textCase;
    std::optional<bool> smallCaps;
    std::optional<CssWhiteSpace> whiteSpace;
    // The lines text-decoration (or text-decoration-line) draws, EPUBTextDecoration's bits;
    // 0 for none.
    std::optional<uint8_t> textDecoration;
    // How the lines the element draws itself look (XhtmlTextLook.h): text-decoration-style,
    // -color (an empty colour: currentcolor, the element's) and -thickness (in ems of the
    // element's own size when `ofFont`, else CSS pixels; 0 as the face sets it); and the
    // family font-family names.
    struct DecorationThickness {
        double value = 0;
        bool ofFont = false;
    };
    std::optional<lectoro::EPUBDecorationStyle> decorationStyle;
    std::optional<std::optional<uint32_t>> decorationColor;
    std::optional<DecorationThickness> decorationThickness;
    std::optional<lectoro::EPUBFontFamily> fontFamily;
    std::optional<CssLineHeight> lineHeight;
    // In ems of the body text, or a percentage of the width the block's lines are set in;
    // below zero the first line hangs. Written in ems (`textIndentUnit`), it holds ems of the
    // element's (root's) size until resolveFontLengths makes them the body text's.
    std::optional<double> textIndent;
    std::optional<double> textIndentPercent;
    CssUnit textIndentUnit = CssUnit::Pixels;
    // visibility: hidden (or collapse), or visible again inside a hidden element.
    std::optional<bool> hidden;
    // "none", "block", "inline"…; absent when not set.
    std::optional<std::string> display;
    std::optional<bool> breakBefore;
    std::optional<bool> breakAfter;
    // A picture's size: CSS pixels, or a percentage of the column's width.
    std::optional<double> width;
    std::optional<double> height;
    // The margin all round (one value of the shorthand), in CSS pixels.
    std::optional<double> margin;
    // What width, height, max-width and that margin are written in (CssUnit).
    CssUnit widthUnit = CssUnit::Pixels;
    CssUnit heightUnit = CssUnit::Pixels;
    CssUnit maxWidthUnit = CssUnit::Pixels;
    CssUnit marginUnit = CssUnit::Pixels;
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
    // What each side's length is written in (CssUnit).
    using Units = std::array<CssUnit, 4>;
    Units borderWidthUnit {};
    Units paddingUnit {};
    Units marginsUnit {};
    // The sides of those set as a percentage (the number held) of the width of the column
    // the block is set in, which only the page knows.
    std::array<bool, 4> paddingPercent {};
    std::array<bool, 4> marginPercent {};
    // The sides whose margin is `auto` (read as 0 in `margins`): a block picture with both
    // its left and right ones is centred, as a browser sets it.
    std::array<bool, 4> marginAuto {};
    std::optional<double> widthPercent;
    // The most a picture may take (max-width), in CSS pixels or a percentage of the column.
    std::optional<double> maxWidth;
    std::optional<double> maxWidthPercent;
    // float (0 none, 1 left, 2 right) and clear (EPUBClear's sides; 0 for none).
    std::optional<uint8_t> floatSide;
    std::optional<uint8_t> clear;
    // A list's markers: the list-style-type keyword ("none", "disc", "decimal"…, XhtmlLists.h)
    // and whether they stand inside the items' text (list-style-position, or the shorthand).
    std::optional<std::string> listStyleType;
    std::optional<bool> listStyleInside;
    // What the rules set of an inline drawing's own properties (fill, stroke…), each name with
    // its value as written, for the drawing's shapes (XhtmlSvgDrawing.h).
    std::vector<std::pair<std::string, std::string>> drawing;
    // A table's border-collapse: whether its cells' borders meet on the edges they share.
    std::optional<bool> borderCollapse;

    // The declarations marked `!important`, kept apart until the element's own style
    // attribute is merged: none of the plain ones, however late or specific, replaces them.
    std::shared_ptr<const CssStyle> important;

    // The declarations of `over` replace these where it sets them (its important ones, those
    // of this one's important layer).
    void merge(const CssStyle& over);
    // Puts the important layer over the plain declarations, once every rule and the style
    // attribute are merged.
    void settleImportant();
};

// What a block's ::first-line rules set (`css`) as its first line, starting at `start`, keeps
// it (`size`: the size they set as a share of the body's, 0 for none); nothing where they set
// nothing the page draws.
std::optional<lectoro::EPUBFirstLine> firstLineOf(const CssStyle& css, size_t start, double size);
// Adds a block's first line to those of a chapter. A block opening another at the same place
// shares its first line, the inner block's rules over the outer's: answers whether the line
// is a record of its own.
bool addFirstLine(std::vector<lectoro::EPUBFirstLine>& lines, const lectoro::EPUBFirstLine& line);

// Calls `each(name, value)` for every "name: value" part of a list apart by any of
// `separators` ("a: 1; b: 2", or a viewport's "width=600, height=800" with '='), both trimmed.
void forEachProperty(std::string_view list, std::string_view separators, char assign,
    const std::function<void(std::string_view name, std::string_view value)>& each);

// Calls `each(word)` for every word of a value, apart by white space, a function's
// parentheses kept whole ("underline rgb(0, 0, 255)": two words).
template <class Each> void forEachValueWord(std::string_view text, Each&& each)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
            ++at;
        size_t end = at;
        int depth = 0;
        while (end < text.size() && (depth > 0 || !(text[end] == ' ' || (text[end] >= '\t' && text[end] <= '\r')))) {
            depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
            ++end;
        }
        if (end > at)
            each(text.substr(at, end - at));
        at = end;
    }
}

// A CSS colour (#rgb, #rrggbb and their alpha forms, rgb()/rgba(), hsl()/hsla(), a named colour,
// transparent) as 0xRRGGBBAA; nothing for what is none of these (currentcolor included).
std::optional<uint32_t> cssColor(std::string_view);

// The declarations of a rule or a style attribute ("text-align: center; font-style: italic").
CssStyle parseCssDeclarations(std::string_view);

class StyleSheet {
public:
    // The steps one rule's selector may take for an element (its moves to other elements and
    // its tests: CssSelector::Steps), and all its rules together, each rule offered costing one
    // more: past them, the rules left do not apply, so a hostile sheet and a deep or wide
    // chapter cost bounded time per element.
    static constexpr size_t maxSelectorSteps = 1024;
    static constexpr size_t maxStepsPerElement = 4096;
    // The elements around the body styled for what they pass on.
    static constexpr size_t maxAncestorSteps = 64;

    // Rules past this many are left out, so a hostile sheet costs bounded time per element.
    static constexpr size_t maxRules = 20000;

    void add(std::string_view css);
    bool isEmpty() const { return m_rules.empty(); }
    // The style the rules give an element, the more specific (then later) rule winning. A
    // sheet styles the elements of one document, best in document order: what it learns of
    // their places is kept while it lives (CssMatchMemo), as are the names the element's
    // ancestors carry (CssAncestorNames), so a sheet is not shared between threads.
    // Into `firstLine` (`firstLetter`), when asked, what its ::first-line (::first-letter)
    // rules give its first line (letter).
    CssStyle styleOf(const pugi::xml_node& element, CssStyle* firstLine = nullptr, CssStyle* firstLetter = nullptr) const;

    // What the bounds above left out, for the host to be told: whether rules past maxRules
    // were not read, and how many elements were styled with rules left untried as their
    // steps ran out (those rules not applied to them).
    bool rulesLeftOut() const { return m_rulesLeftOut; }
    // Whether any rule read reads siblings after its subject (CssSelector::readsLaterSiblings).
    bool readsLaterSiblings() const { return m_readsLaterSiblings; }
    // Whether any rule read styles a ::first-line (::first-letter): where none does, what
    // styleOf gives an element's first line (letter) is nothing, and need not be asked.
    bool stylesFirstLines() const { return m_stylesFirstLines; }
    bool stylesFirstLetters() const { return m_stylesFirstLetters; }
    size_t elementsCutShort() const { return m_elementsCutShort; }

private:
    struct Rule {
        CssSelector selector;
        size_t order = 0;
        CssStyle style;
        // Whether its match may read more than the element's names, attributes and
        // ancestors (CssSelector::readsSiblingsOrContent).
        bool readsSiblings = false;
        // Rules of the same declarations (as written, or merged into none other) share this:
        // of those applying to an element, the latest in the cascade sets all they set.
        uint32_t declarations = 0;
    };
    // Rules filed by the an+b of their subject's place test (CssPlaceIndex), from the start
    // or the end, among all the element's siblings or those of its name.
    struct Places {
        CssPlaceIndex child;
        CssPlaceIndex type;
        CssPlaceIndex childFromEnd;
        CssPlaceIndex typeFromEnd;
        bool empty() const
        {
            return child.empty() && type.empty() && childFromEnd.empty() && typeFromEnd.empty();
        }
    };
    // The rules of one name their subject carries, by their place in the cascade (rank: by
    // specificity, then the sheet's order), each filed by the first of these it has:
    // - a test of its subject's place (Places), and within those by a name it asks of an
    //   ancestor (CssSelector::ancestorKey) where it asks one, so an element is offered only
    //   the rules its place passes whose ancestor's name it stands below; with one rule for
    //   each set of subject names among them (none past maxPlaceNames: any element may then
    //   read its place);
    // - a test of one of its subject's attributes (CssAttributeIndex);
    // - an id or class it asks of an ancestor (CssSelector::ancestorKey);
    // - an attribute test it asks of an ancestor (CssSelector::ancestorAttributeTest), by the
    //   entry of that test in the sheet's sieve (`m_ancestorTests`), offered only below an
    //   ancestor that may pass it (CssAncestorNames::testHolders);
    // - an attribute test it asks of a sibling before its subject, or before an ancestor
    //   (CssSelector::siblingAttributeTest), by the entry of that test in the sheet's sieve of
    //   siblings' tests (`m_siblingTests`): offered only after a sibling that may pass it
    //   (`bySiblingTest`; the sibling just before, for a `+` joined to the subject:
    //   `byAdjacentTest`), or below an ancestor after such a sibling (`byAncestorSiblingTest`);
    // - an element name it asks of an ancestor, or a name it asks of a sibling before the
    //   subject (CssSelector::siblingKey);
    // and the rest, open to every element of the name. Of those, a rule testing nothing but
    // names and :not()s of names (CssSelector::negatedNames) is also filed by each name it
    // excludes (`byExcluded`), attribute test (`byExcludedTest`) or place (`byExcludedPlace`):
    // an element carrying none of those names and passing none of those tests takes it
    // untried. Those whose subject asks no more than the bucket's own name are kept apart,
    // by their declarations (`free`): of each run, only the latest rule an element is not
    // excluded from is applied, as the earlier ones set nothing it does not set again.
    // A rule whose ancestors' compounds exclude attribute tests and whose subject asks only
    // the bucket's name (CssSelector::ancestorExclusions) is kept in a run of its own kind
    // (`aboveFree`), by its declarations and the rest of its selector without those :not()s
    // (its skeleton): below ancestors none of which may pass an excluded test, the latest rule
    // of a run applies where the skeleton, matched once for the element, matches.
    // Rules alike but for their :not()s of attribute tests (CssSelector::attributeExclusions,
    // wherever those stand), of one specificity, with no rule between them in the cascade's
    // order that could match the same element, are folded: their styles merged once, in
    // order, when the sheet is filed. An element that passes none of the subject's excluded
    // tests, below ancestors and after siblings none of which may pass one of the others (by
    // the sieves kept), is matched once by the skeleton and given the whole fold's style in
    // one merge; one that may be excluded from one of them has those rules matched one by one
    // and the style of the rest merged from `spans`.
    struct Fold {
        uint32_t skeleton = 0;
        std::vector<uint32_t> ranks;
        CssStyle style;
        // The styles of its ranks merged by runs (foldLeaf ranks each), and those of pairs of
        // runs up a tree (1 the whole, 2i and 2i+1 the halves of i): a fold some rules of which
        // are excluded is merged again from the runs either side of them, a few merges each.
        std::vector<CssStyle> spans;
        size_t leaves = 0;
        // Names some ancestor (sibling before) must carry for the skeleton to match, if any.
        std::optional<uint64_t> ancestorKey;
        std::optional<uint64_t> siblingKey;
        bool readsSiblings = false;
    };
    struct AboveFreeRun {
        uint32_t skeleton = 0;
        // A name some ancestor must carry (CssSelector::ancestorKey), if any.
        std::optional<uint64_t> ancestorKey;
        std::vector<uint32_t> ranks;
    };
    // A rule filed by a name it excludes, and the excluded compound asking it.
    struct ExcludedBy {
        uint32_t rank = 0;
        uint32_t compound = 0;
        std::optional<CssNameKind> alone;
        std::string_view name;
    };
    struct Bucket {
        std::vector<uint32_t> open;
        std::unordered_map<uint64_t, std::vector<ExcludedBy>> byExcluded;
        // Excluded compounds testing an attribute, filed by that test: the index gives the
        // place of each in `excludedTests`.
        CssAttributeIndex byExcludedTest;
        std::vector<ExcludedBy> excludedTests;
        // Excluded compounds of a place test alone, filed by it (the place in
        // `excludedTests`), and all of them, for an element whose place is not known.
        Places byExcludedPlace;
        std::vector<uint32_t> excludedPlaces;
        // Ranks by declarations, each run in rank order; whether any of them reads siblings.
        std::vector<std::vector<uint32_t>> free;
        bool freeReadSiblings = false;
        std::vector<AboveFreeRun> aboveFree;
        bool aboveFreeReadSiblings = false;
        // The folds (m_folds) whose skeleton's subject asks this bucket's names, by rank.
        std::vector<uint32_t> folds;
        std::unordered_map<uint64_t, std::vector<uint32_t>> bySiblingTest;
        std::unordered_map<uint64_t, std::vector<uint32_t>> byAdjacentTest;
        std::unordered_map<uint64_t, std::vector<uint32_t>> byAncestorSiblingTest;
        std::unordered_map<uint64_t, std::vector<uint32_t>> byAncestorTest;
        std::unordered_map<uint64_t, std::vector<uint32_t>> byAncestor;
        std::unordered_map<uint64_t, std::vector<uint32_t>> bySibling;
        CssAttributeIndex byAttribute;
        Places placed;
        std::unordered_map<uint64_t, Places> placedByAncestor;
        std::vector<uint32_t> placeNames;
        bool manyPlaceNames = false;
        // Whether every rule filed here reads only its subject (CssSelector::readsOnlyItsSubject).
        bool subjectsOnly = true;
    };
    static constexpr size_t maxPlaceNames = 8;
    // What the rules give one element.
    struct Matched {
        CssStyle style;
        CssStyle firstLine;
        CssStyle firstLetter;
        // Whether any rule set the first line's (letter's): merging none changes nothing.
        bool setsFirstLine = false;
        bool setsFirstLetter = false;
        // Whether the element's steps ran out with rules untried: each element given this
        // style is counted (elementsCutShort).
        bool cutShort = false;
    };
    // The names of the element being styled as matching reads them: its local name lowered,
    // its id, the words of its (first) class attribute. A rule whose subject asks for others
    // is passed over before its selector is matched.
    struct ElementNames {
        std::string tag;
        std::string_view id;
        std::vector<std::string_view> classes;
    };
    static bool carriesNames(const CssSelector&, const ElementNames&);
    // Files the rules by their subject's names and ranks them; done when first asked after
    // rules were added, so a chapter of many small sheets files its rules once.
    void buildIndex() const;
    // Folds the rules alike but for their :not()s of attribute tests (Fold) before they are
    // filed, their excluded tests entered in the sheet's sieves through `ancestorEntry` and
    // `siblingEntry` (each giving a test's entry), their skeletons among `skeletonIds`.
    void foldRules(const std::function<uint32_t(const CssSelector::AttributeTest&)>& ancestorEntry,
        const std::function<uint32_t(const CssSelector::AttributeTest&)>& siblingEntry,
        std::unordered_map<std::string, uint32_t>& skeletonIds, bool& siblingTestsOfAncestors) const;
    // The ranks of `bucket`'s rules that can match `element` (below the ancestors held, after
    // the siblings held, with its attributes), in order.
    const std::vector<uint32_t>& candidates(const Bucket&, const pugi::xml_node& element) const;
    // Marks the rules of `bucket` filed by a name `element` carries and they exclude (in
    // m_excludedMarks, this element's round), with the compounds asking it (m_excludedHits, by
    // rank): a rule marked applies unless one of those matches, the others filed so apply.
    // Reading the element's place costs from `stepsLeft`.
    void markExcluded(const Bucket&, const pugi::xml_node& element, size_t& stepsLeft) const;
    // Whether a rule filed by an attribute test of the ancestor its subject's compound is
    // joined to matches `element` (known to carry its subject's names): only the ancestors
    // that may pass that test are tried, nearest first.
    bool matchesBelowTested(const Rule&, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps&) const;
    // The same for a rule filed by an attribute test of the sibling before its subject
    // (`+`) or of any sibling before it (`~`): only the siblings that may pass it are tried.
    bool matchesAfterTested(const Rule&, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps&) const;
    // The same for a rule whose sibling compound is a name and :not()s of attribute tests: a
    // sibling before (the one just before, for `+`) of that name passing none of them exists
    // where the siblings of the name outnumber those that may pass one, the few that may
    // tried one by one; a step a rule otherwise.
    bool matchesAfterExcluded(const Rule&, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps&) const;
    // Marks (as markExcluded does) the rules whose ancestors' compounds exclude a test some
    // ancestor held may pass: those are matched in full, the others by their skeleton.
    void markExcludedAbove() const;
    // Marks the folds some rule of which `element` may be excluded from (m_foldMarks, this
    // element's round), each sieve read once for the element.
    void markFolds(const pugi::xml_node& element) const;
    // Merges into fold.spans[node] the styles of the leaves [lo, hi) (runs of foldLeaf ranks).
    void mergeSpans(Fold&, size_t node, size_t lo, size_t hi) const;
    // Merges into `into`, in order, the styles of the ranks at the places of the leaves
    // [lo, hi) of `fold` but those at the places [excluded, excludedEnd) (sorted).
    void mergeFoldWithout(const Fold&, size_t node, size_t lo, size_t hi, const uint32_t* excluded,
        const uint32_t* excludedEnd, CssStyle& into) const;
    static constexpr size_t foldLeaf = 8;
    // Applies the bucket's folds to `element` (into `applying`: a fold matched by its last
    // rank, m_foldApplied set, whole or, m_foldComposedRound set, without the rules excluded),
    // each fold tried costing a step, each rule of a fold that may be excluded a step more.
    void applyFolds(const Bucket&, const pugi::xml_node& element, const ElementNames&, size_t& stepsLeft,
        std::vector<uint32_t>& applying, bool& shareable, bool& cutShort, bool& spent) const;
    // Applies of each of the bucket's `aboveFree` runs the latest rule that matches `element`
    // (into `applying`), each rule tried costing a step.
    void applyAboveFree(const Bucket&, const pugi::xml_node& element, size_t& stepsLeft, std::vector<uint32_t>& applying,
        bool& cutShort, bool& spent) const;
    // Whether a rule filed by the names it excludes, marked for `element`, applies to it.
    bool noneExcludedMatches(const Rule&, uint32_t rank, const pugi::xml_node& element, const ElementNames&,
        size_t& stepsLeft, bool& ranOut) const;
    // `ranks` with the bucket's rules filed by place the element's place can pass, in order;
    // `shareable` false where the element carries the names of one of those rules.
    const std::vector<uint32_t>& withPlaced(const Bucket&, const pugi::xml_node& element, const ElementNames&,
        size_t& stepsLeft, bool& shareable, const std::vector<uint32_t>& ranks) const;
    // The rules' styles for an element, and whether the answer holds for any sibling with
    // the same names and the attributes the rules read (`shareable`).
    Matched match(const pugi::xml_node& element, const ElementNames&, bool firstLines, bool firstLetters,
        bool& shareable) const;
    // The element's name and the attributes any rule reads, with what it asks for, into
    // `key`: siblings with the same key have the same style when their rules read no
    // sibling, and any two elements do when their rules read only their subject.
    void shareKey(const pugi::xml_node& element, bool firstLines, bool firstLetters, std::string& key) const;
    // Whether every rule an element of these names could match reads only its subject.
    bool subjectsOnly(const ElementNames&) const;

    // The styles kept for the children of each element being read (by depth, the outer
    // ones only), by key: a paragraph's spans styled between two paragraphs leave the
    // paragraphs' styles kept. Past this many in all, more are matched each time.
    struct SharedLevel {
        const void* parent = nullptr;
        std::unordered_map<std::string, Matched> styles;
    };
    static constexpr size_t maxShared = 1024;
    static constexpr size_t maxSharedDepth = 64;

    std::vector<Rule> m_rules;
    // The selector read last, as written, and whether it was read: the same selector again
    // right after it adds its declarations to that rule (a sheet of a million `p` rules is
    // one rule), as nothing can stand between them in the cascade.
    std::string m_lastSelector;
    bool m_lastRead = false;
    bool m_rulesLeftOut = false;
    bool m_readsLaterSiblings = false;
    bool m_stylesFirstLines = false;
    bool m_stylesFirstLetters = false;
    mutable size_t m_elementsCutShort = 0;
    mutable bool m_indexBuilt = false;
    // The rules' indices by rank.
    mutable std::vector<uint32_t> m_byRank;
    mutable std::unordered_map<std::string, Bucket> m_byId;
    mutable std::unordered_map<std::string, Bucket> m_byClass;
    mutable std::unordered_map<std::string, Bucket> m_byTag;
    mutable Bucket m_universal;
    // The attributes any rule tests, lowered and without their prefix, class and id among them.
    mutable std::vector<std::string> m_readAttributes { "class", "id" };
    mutable CssMatchMemo m_memo;
    mutable CssAncestorNames m_ancestors;
    // The attribute tests the rules ask of an ancestor, each test once (by its name lowered
    // and prefix left off, kind and value lowered, as the sieve reads them), and by rank the
    // entry a rule is filed by, with where its compound stands.
    struct AboveTest {
        uint32_t entry = UINT32_MAX;
        uint32_t compound = 0;
        bool nearest = false;
        bool child = false;
    };
    mutable CssAttributeIndex m_ancestorTests;
    mutable std::vector<AboveTest> m_aboveTests;
    // By entry of m_ancestorTests, the ranks of the rules excluding that test of an ancestor;
    // the skeletons of those rules, each alike once, and this element's answer of each
    // (m_skeletonRounds the round it was found in, m_skeletonAnswers 1 matched, 2 out of steps).
    mutable std::vector<std::vector<uint32_t>> m_excludedAbove;
    mutable bool m_anyExcludedAbove = false;
    mutable std::vector<CssSelector> m_skeletons;
    mutable std::vector<uint32_t> m_skeletonRounds;
    mutable std::vector<uint8_t> m_skeletonAnswers;
    // The folds; by rank, the fold a rule is in (UINT32_MAX: none) and the round it was
    // applied whole in (by the fold's last rank); by entry of each sieve (the ancestors', the
    // siblings' for a sibling before, the one just before, one before an ancestor, the
    // subject's own in m_foldSubjectTests), the folds excluding that test; by fold, the round
    // in which one of its rules may be excluded, and the round the sieves were read in.
    mutable std::vector<Fold> m_folds;
    mutable std::vector<uint32_t> m_foldOf;
    mutable std::vector<uint32_t> m_foldApplied;
    mutable std::vector<std::vector<uint32_t>> m_foldsByAncestorTest;
    mutable std::vector<std::vector<uint32_t>> m_foldsBySiblingTest;
    mutable std::vector<std::vector<uint32_t>> m_foldsByPreviousTest;
    mutable std::vector<std::vector<uint32_t>> m_foldsByAncestorSiblingTest;
    mutable CssAttributeIndex m_foldSubjectTests;
    mutable bool m_foldsReadAncestors = false;
    mutable bool m_foldsReadSiblings = false;
    mutable bool m_foldsReadAncestorSiblings = false;
    mutable std::vector<uint32_t> m_foldMarks;
    mutable uint32_t m_foldsMarked = 0;
    // By rank, where its ancestors' ids and classes (CssSelector::addAncestorKeys) start in
    // m_aboveKeyList (m_aboveKeysAt[rank + 1] ends them): a rule offered to an element one of
    // whose ancestors' keys none of the element's ancestors carries is passed over untried.
    mutable std::vector<uint32_t> m_aboveKeysAt;
    mutable std::vector<uint64_t> m_aboveKeyList;
    // The ranks marked for this element (each once), and by fold the style merged without the
    // rules excluded, with the round it was merged in.
    mutable std::vector<uint32_t> m_foldMarkedRanks;
    mutable std::vector<uint32_t> m_foldExcludedAt;
    mutable std::vector<CssStyle> m_foldComposed;
    mutable std::vector<uint32_t> m_foldComposedRound;
    // The siblings' tests of folded `~` rules whose sibling compound is a name and :not()s of
    // attribute tests (answered by counting, matchesAfterExcluded), by entry apart from the
    // others: such a rule is excluded only where every sibling of its name may pass one of its
    // tests, so an entry fewer siblings hold than that, over the most tests such a rule has,
    // marks none. Those names' keys, and that most.
    mutable std::vector<std::vector<uint32_t>> m_foldsByCountedTest;
    mutable std::vector<uint64_t> m_foldsCountedNames;
    mutable size_t m_foldsMostCountedTests = 0;
    mutable bool m_foldsReadUncountedSiblings = false;
    // The attribute tests the rules ask of a sibling before their subject or an ancestor,
    // each test once, and by rank the entry a rule is filed by, with where its compound stands.
    struct BesideTest {
        uint32_t entry = UINT32_MAX;
        uint32_t compound = 0;
        bool nearest = false;
        bool adjacent = false;
    };
    mutable CssAttributeIndex m_siblingTests;
    mutable std::vector<BesideTest> m_besideTests;
    // By rank, for a rule whose sibling compound is a name and :not()s of attribute tests
    // (CssSelector::siblingExclusions): that name's key and the entries in m_siblingTests of
    // the tests it excludes (none: not such a rule).
    struct BesideExcluded {
        uint64_t nameKey = 0;
        bool adjacent = false;
        std::vector<uint32_t> entries;
    };
    mutable std::vector<BesideExcluded> m_besideExcluded;
    mutable std::vector<pugi::xml_node> m_excludedSiblings;
    mutable std::string m_loweredName;
    mutable uint32_t m_besideRead = 0;
    mutable const std::unordered_map<uint64_t, std::vector<pugi::xml_node>>* m_besideHeld = nullptr;
    mutable const std::unordered_map<uint64_t, uint32_t>* m_besideNames = nullptr;
    mutable std::vector<uint32_t> m_besidePrevious;
    mutable bool m_besideCut = false;
    // The declarations of each rule read, as written, by their id (Rule::declarations).
    std::unordered_map<std::string, uint32_t> m_declarationIds;
    uint32_t m_declarationCount = 0;
    mutable std::vector<uint32_t> m_candidates;
    mutable std::vector<uint32_t> m_byAttribute;
    mutable std::vector<const std::vector<uint32_t>*> m_asked;
    mutable std::vector<const Places*> m_placesAsked;
    mutable std::vector<uint32_t> m_placed;
    mutable std::vector<uint32_t> m_merged;
    mutable std::vector<SharedLevel> m_shared;
    mutable size_t m_sharedCount = 0;
    // The styles of elements whose rules read only their subject, by key, wherever the
    // elements stand (a table's cells in every table share theirs): at most maxShared, as
    // a browser shares the style of elements alike. Where every rule of the sheet reads
    // only its subject (`m_subjectsOnly`), no ancestor's names are followed at all.
    mutable std::unordered_map<std::string, Matched> m_bySubject;
    mutable bool m_subjectsOnly = false;
    mutable std::string m_key;
    // By rank: whether a rule is filed by the names it excludes, and the round of the last
    // element carrying one of them (markExcluded); the element's names as keys.
    mutable std::vector<bool> m_filedByExcluded;
    mutable std::vector<uint32_t> m_excludedMarks;
    mutable std::vector<ExcludedBy> m_excludedHits;
    mutable std::vector<uint32_t> m_excludedTestsHit;
    mutable uint32_t m_excludedRound = 0;
    mutable bool m_elementKeysRead = false;
    mutable std::vector<uint64_t> m_elementKeys;
    // The classes and ids the rules name (cssNameKey), and whether an attribute test reads
    // the class (id) attribute's value whole: where none does, a class or id no rule names
    // is left out of the key siblings and alike elements share their style by.
    mutable std::vector<uint64_t> m_namedKeys;
    mutable bool m_classValueRead = false;
    mutable bool m_idValueRead = false;
    mutable std::string m_words;
};

// What the bounds of `sheet` left unapplied to the elements it styled so far, as the host is
// told it ("styled in part: …"); empty when nothing was.
std::string stylesLeftOutOf(const StyleSheet& sheet);

} // namespace companion
