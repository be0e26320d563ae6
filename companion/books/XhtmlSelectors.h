#pragma once

// The selectors of a chapter's CSS the page reads (XhtmlStyle.h applies their rules): compounds
// of an element name or "*", classes, ids, attribute tests ([lang], [class~=x], [lang|=en],
// [epub|type="chapter"], [x^=a], [x$=a], [x*=a], [x=a], with "i" to ignore case) and the
// pseudo-classes that look at where an element stands (:first-child, :last-child,
// :only-child, the -of-type ones, :nth-child(an+b | odd | even) and its -last- and -of-type
// kin, :root, :empty, :not(a compound)), joined by descendant (" "), child (">"), adjacent
// ("+") and general sibling ("~") combinators. A selector holding anything else (a pseudo-
// element, :hover, :lang(), an escape, a namespaced element name) is not read at all, so its
// rule is left out whole rather than applied where the book did not mean it.

#include "companion/books/XhtmlNameFilters.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace companion {

// What matching has learnt about the elements of one document while they are styled in
// document order: each element's place among its siblings, and whether a sibling before it
// fits a general sibling combinator's left side. The next sibling's answer then costs a step
// instead of a walk back over all the siblings before it, so a chapter of thousands of
// paragraphs side by side is matched in full within the steps.
class CssMatchMemo {
public:
    // Answers kept at most, each kind: a hostile sheet of thousands of sibling rules over a
    // long chapter keeps a bounded memory, its answers past these walked out every time.
    static constexpr size_t maxKept = 1 << 18;

    void clear()
    {
        m_places.clear();
        m_before.clear();
        m_counts.clear();
        m_lastElement = nullptr;
        m_lastPlace = {};
    }

private:
    friend class CssSelector;
    // Counted from 1; 0 while not known.
    struct Place {
        int64_t child = 0;
        int64_t ofType = 0;
    };
    std::unordered_map<const void*, Place> m_places;
    // The element asked about last, and its place: the rules tried on one element ask it
    // again and again.
    const void* m_lastElement = nullptr;
    Place m_lastPlace;
    struct Key {
        const void* selector;
        size_t compound;
        const void* element;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.element) ^ (std::hash<const void*>()(key.selector) << 1) ^ key.compound;
        }
    };
    std::unordered_map<Key, bool, KeyHash> m_before;
    // How many element children each parent has, all and of each name (lowered): an element's
    // place from the end is then its place from the start taken from these, not a walk to
    // the last sibling.
    struct Counts {
        int64_t all = 0;
        std::unordered_map<std::string, int64_t> ofName;
    };
    std::unordered_map<const void*, Counts> m_counts;
};

class CssSelector {
public:
    // Compounds past this many make a selector no book writes: it is not read.
    static constexpr size_t maxCompounds = 32;

    static std::optional<CssSelector> parse(std::string_view);

    // Ids, then classes, attribute tests and pseudo-classes, then element names, each count
    // kept to 1023: a larger number is the more specific selector.
    uint32_t specificity() const { return m_specificity; }
    // Whether it styles its element's first line (::first-line, or :first-line), or its first
    // letter (::first-letter), rather than the element.
    bool firstLine() const { return !m_compounds.empty() && m_compounds.back().part == Part::FirstLine; }
    bool firstLetter() const { return !m_compounds.empty() && m_compounds.back().part == Part::FirstLetter; }

    // What the element matched must carry, for indexing rules: its first id, its first class,
    // its element name; empty where the selector names none.
    const std::string& subjectId() const;
    const std::string& subjectClass() const;
    const std::string& subjectTag() const;
    // Every class (id) the subject must carry.
    const std::vector<std::string>& subjectClasses() const { return m_compounds.back().classes; }
    const std::vector<std::string>& subjectIds() const { return m_compounds.back().ids; }
    // Whether a match can depend on more than the element's name, its attributes and its
    // ancestors: on its place among its siblings, on a sibling, or on what it holds
    // (:empty). Siblings alike in those share the answer of a selector that cannot.
    bool readsSiblingsOrContent() const;
    // Whether a match can depend on siblings after the element (a place counted from the end,
    // :last-child and its kin, in its :not() too): an element's style may then change with
    // markup that comes after it.
    bool readsLaterSiblings() const;
    // Whether a match reads nothing but the element's own name and attributes: one compound
    // with no place, :root or :empty test (nor one in its :not()). Its answer is the same
    // for any element of the same name and attributes, wherever it stands.
    bool readsOnlyItsSubject() const;
    // The names of the attributes it tests, lowered, their prefix left off, into `names`.
    void addAttributeNames(std::vector<std::string>& names) const;
    // The keys (cssNameKey) of every class and id it names, its :not()s' included, into `keys`:
    // a class or id no rule names tells no two elements apart.
    void addNameKeys(std::vector<uint64_t>& keys) const;
    // One of the subject's attribute tests, the one fewest elements pass by its kind (a
    // value compared whole, a word, a start…, presence last), for indexing rules
    // (CssAttributeIndex); none where the subject tests no attribute. `name` as written.
    struct AttributeTest {
        std::string_view name;
        char test = 0;
        std::string_view value;
    };
    std::optional<AttributeTest> subjectAttributeTest() const;
    // For a selector of one compound testing nothing of its element but names, attributes
    // (matchesOwnAttributes) and :not()s of compounds each naming something (an id, a class,
    // an attribute, an element name): each of those compounds (`compound`, counted across the
    // :not()s) with one name it asks, into `excluded`, and true: a key (cssNameKey) of its id,
    // else its class, else, where it tests an attribute, the test fewest values pass
    // (`attribute`, no key), else its element name. An element carrying its subject's names
    // and passing its attribute tests matches it unless one of those compounds whose name (or
    // whose attribute test, as CssAttributeIndex sieves values) it carries matches it, so a
    // sheet may file it by what it excludes (a `p:not(.a):not([title*=b])` is looked at only
    // for a paragraph of class a or of a title holding b). A compound of that one name alone
    // (a class, an id, an element name) is `alone`: carrying it is matching it. False, and
    // `excluded` as it was, for any other selector.
    // A compound naming nothing and testing no attribute but its element's place (a
    // `:not(:nth-last-child(3))`) is given by its first place test (`placed`, no key): an
    // element whose place fails it cannot match it.
    struct Excluded {
        uint64_t key = 0;
        uint32_t compound = 0;
        std::optional<CssNameKind> alone;
        std::string_view name;
        std::optional<AttributeTest> attribute;
        // Set where the compound is filed by its place (a, b, of type, from the end).
        bool placed = false;
        int64_t a = 0;
        int64_t b = 1;
        bool ofType = false;
        bool fromEnd = false;
    };
    bool negatedNames(std::vector<Excluded>& excluded) const;

    // A name (cssNameKey) one of the subject's ancestors must carry for the selector to match
    // it: an id, else a class, else an element name, of a compound left of a descendant or
    // child combinator; none where it asks none of an ancestor.
    std::optional<uint64_t> ancestorKey() const;
    // Whether that name is an id or a class, not an element name alone: it then narrows
    // better than an attribute test of an ancestor would.
    bool ancestorKeyNamesIdOrClass() const;
    // Every id and class (cssNameKey) of the compounds that match an ancestor of the subject,
    // into `keys`: where the ancestors carry not all of them, the selector cannot match, so a
    // rule filed by its nearest ancestor's class is passed over without a walk up when the
    // ancestor further out lacks its own (`.a7 > .b3 span`).
    void addAncestorKeys(std::vector<uint64_t>& keys) const;
    // One attribute test an ancestor of the subject must pass: of the compound nearest the
    // subject that tests one among those left of a descendant or child combinator, the test
    // fewest values pass (as subjectAttributeTest picks it). `compound` is that compound's
    // index, `nearest` whether it is joined to the subject's own compound (by `child`, else
    // as a descendant): the ancestors it may match are then all a match needs to try. None
    // where no such compound tests an attribute.
    struct AncestorTest {
        AttributeTest test;
        uint32_t compound = 0;
        bool nearest = false;
        bool child = false;
    };
    std::optional<AncestorTest> ancestorAttributeTest() const;
    // The same, of an element sibling before the subject: a compound joined to the subject
    // by sibling combinators alone.
    std::optional<uint64_t> siblingKey() const;
    // One attribute test a sibling before the subject, or before one of its ancestors, must
    // pass: of the compound nearest the subject that tests one among those left of a sibling
    // combinator, the test fewest values pass. `ofSubject` where the compound is joined to the
    // subject by sibling combinators alone (it matches a sibling before the subject), else it
    // matches a sibling before an ancestor. `nearest` where it is joined to the subject's own
    // compound (by `+` where `adjacent`): the siblings that may pass the test are then all a
    // match needs to try. None where no such compound tests an attribute.
    struct SiblingTest {
        AttributeTest test;
        uint32_t compound = 0;
        bool ofSubject = true;
        bool nearest = false;
        bool adjacent = false;
    };
    std::optional<SiblingTest> siblingAttributeTest() const;
    // For a selector of ancestors' compounds alone (descendant and child combinators) whose
    // subject asks nothing but names, and where some ancestor's compound holds :not()s of
    // compounds testing an attribute: the test fewest values pass of each such excluded
    // compound into `tests`, and true. An element none of whose ancestors may pass any of those
    // tests matches the selector exactly where it matches withoutAncestorExclusions(), so a
    // sheet may answer every rule of the same rest at once. False, and `tests` as it was, for
    // any other selector.
    bool ancestorExclusions(std::vector<AttributeTest>& tests) const;
    // For a selector of two compounds joined by `~` or `+` whose left one is an element name
    // and :not()s of compounds testing attributes alone (`p:not([title*=x]) ~ p`): that name
    // and the test fewest values pass of each excluded compound into `tests`, and true. A
    // sibling of that name passing none of the tests matches the left compound, so a sheet
    // following which siblings may pass them answers the rule without a walk back. False, and
    // `tests` as it was, for any other selector.
    bool siblingExclusions(std::string& name, std::vector<AttributeTest>& tests) const;
    // The :not()s of compounds testing an attribute, wherever they stand: of each, the test
    // fewest values pass and the element it is asked of (the subject, the sibling just before
    // it for a `+` joined to it, a sibling before it, an ancestor, or a sibling before an
    // ancestor), into `tests`, and true; false, and `tests` as it was, where there are none.
    // An element none of whose ancestors, siblings before it and before them may pass one of
    // those tests, and which passes none of the subject's, matches the selector exactly where
    // it matches withoutAttributeExclusions(): rules alike but for those :not()s answer alike.
    struct ExcludedTest {
        enum class Of : uint8_t { Subject, Previous, Sibling, Ancestor, AncestorSibling };
        AttributeTest test;
        Of of = Of::Subject;
    };
    bool attributeExclusions(std::vector<ExcludedTest>& tests) const;
    // The selector with every :not() of a compound testing an attribute left out.
    CssSelector withoutAttributeExclusions() const;
    // Whether its last combinator is `+`.
    bool siblingAdjacent() const { return !m_combinators.empty() && m_combinators.back() == Combinator::Adjacent; }
    // The selector with those :not()s of its ancestors' compounds left out.
    CssSelector withoutAncestorExclusions() const;
    // The selector as read, written out whole (every name, test and combinator), so two
    // selectors alike have the same key.
    std::string structureKey() const;

    // The steps a match may take: its moves to other elements (a parent, a sibling, a sibling
    // counted for a position) and its tests (a name, an attribute for each attribute read, a
    // place, :root, :empty for each child read, each compound of a :not()). A match that runs
    // out of them fails: the rule is not applied.
    struct Steps {
        size_t forSelector;
        size_t& forElement;
        // Kept across the elements of one document (none: every answer is walked out).
        CssMatchMemo* memo = nullptr;
        bool ranOut() const { return forSelector == 0 || forElement == 0; }
        bool take()
        {
            if (forSelector == 0 || forElement == 0)
                return false;
            --forSelector;
            --forElement;
            return true;
        }
    };
    bool matches(const pugi::xml_node& element, Steps&) const;

    // The subject's first an+b test counted from the start (:nth-child, :nth-of-type, and
    // :first-child, :first-of-type, :only-child's first half as 0n+1), else its first counted
    // from the end (the -last- kin, :last-child…, `fromEnd`): an element whose place it
    // fails is not matched, so a sheet may file the rule by it (CssPlaceIndex). None where
    // the subject has no such test.
    struct PlaceTest {
        int64_t a = 0;
        int64_t b = 1;
        bool ofType = false;
        bool fromEnd = false;
    };
    std::optional<PlaceTest> subjectPlaceTest() const;
    // The element's place among its element siblings (of its name only, `ofType`), counted
    // from 1, as a place test reads it; 0 when the steps run out first.
    static int64_t placeAmongSiblings(const pugi::xml_node& element, bool ofType, Steps& steps)
    {
        return placeOf(element, ofType, steps);
    }
    // The same counted from the end: the last is 1. With a memo, the parent's children are
    // counted once for all of them, a walk that spends no steps.
    static int64_t placeFromEnd(const pugi::xml_node& element, bool ofType, Steps& steps);
    // The same, for an element already known to carry the subject's name, id and classes.
    bool matchesNamedSubject(const pugi::xml_node& element, Steps&) const;
    // Whether `element` matches the `compound`th compound negatedNames gave.
    bool matchesExcluded(uint32_t compound, const pugi::xml_node& element, Steps&) const;
    // Whether `element` passes the subject's own attribute tests (true where it has none).
    bool matchesOwnAttributes(const pugi::xml_node& element, Steps&) const;
    // Whether `element`, known to carry the subject's names, matches the subject's own
    // compound, the compounds left of it not tried.
    bool matchesSubjectCompound(const pugi::xml_node& element, Steps&) const;
    // Whether `ancestor` matches compound `compound` and the compounds left of it match from
    // there (as a match reaching `ancestor` by the combinator right of `compound` tries it).
    bool matchesFromCompound(uint32_t compound, const pugi::xml_node& ancestor, Steps&) const;

private:
    struct Attribute {
        // The name as a book writes it in the markup ("epub:type"); `anyPrefix` for "*|type".
        std::string name;
        bool anyPrefix = false;
        // 0 for presence; else '=', '~', '|', '^', '$' or '*'.
        char test = 0;
        std::string value;
        bool ignoreCase = false;
    };
    // The an+b of an nth- pseudo-class (:first-child is 0n+1), counted from the start or the
    // end, among all element siblings or those of the same name.
    struct Position {
        int64_t a = 0;
        int64_t b = 1;
        bool fromEnd = false;
        bool ofType = false;
    };
    // The part of its element a selector styles.
    enum class Part : uint8_t { Whole, FirstLine, FirstLetter };
    struct Compound {
        std::string tag;
        std::vector<std::string> ids;
        std::vector<std::string> classes;
        std::vector<Attribute> attributes;
        std::vector<Position> positions;
        bool root = false;
        bool empty = false;
        // Ends in ::first-line or ::first-letter: the last thing a selector may hold.
        Part part = Part::Whole;
        // How many pseudo-classes it names, :not() aside (:only-child is one, kept as two
        // positions).
        uint32_t pseudoClasses = 0;
        // :not(): the element matches none of these.
        std::vector<Compound> none;
        // What its :not()s add to its specificity: each the most specific of its own list,
        // so :not(.a):not(.b) counts two classes where :not(.a, .b) counts one.
        uint32_t noneSpecificity = 0;
    };
    enum class Combinator : uint8_t { Descendant, Child, Adjacent, Sibling };
    struct NameKeys;
    // The names the nearest ancestor compound asking any asks (ancestorKey's choice among them).
    NameKeys ancestorNameKeys() const;

    static bool parseCompound(std::string_view text, size_t& at, Compound&, bool insideNot);
    static uint32_t specificityOf(const Compound&);
    static bool matchesCompound(const Compound&, const pugi::xml_node&, Steps&, bool namesKnown = false);
    static bool matchesNames(const Compound&, const pugi::xml_node&, Steps&);
    static bool matchesAttribute(const Attribute&, const pugi::xml_node&, Steps&);
    static bool matchesPosition(const Position&, const pugi::xml_node&, Steps&);
    bool matchesFrom(size_t compound, const pugi::xml_node&, Steps&, bool namesKnown = false) const;
    // Whether a sibling before `element` matches compound `compound` - 1 (with what is left
    // of it).
    bool siblingBeforeMatches(size_t compound, const pugi::xml_node& element, Steps&) const;
    // The element's place among its siblings from the start (of its name only, `ofType`),
    // counted from 1; 0 when the steps run out first.
    static int64_t placeOf(const pugi::xml_node& element, bool ofType, Steps&);

    // Left to right; m_combinators[i] joins compounds i and i + 1.
    std::vector<Compound> m_compounds;
    std::vector<Combinator> m_combinators;
    uint32_t m_specificity = 0;
};

} // namespace companion
