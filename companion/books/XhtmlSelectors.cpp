/*
 * Parses CSS selector text into compounds joined by combinators, and answers what a style sheet
 * can learn from a parsed selector to narrow the rules an element must try. parse() reads
 * compounds left to right through parseCompound(), which reads an element name, ids, classes,
 * attribute tests and pseudo-classes, and goes one level into :not(). m_compounds holds the
 * compounds and m_combinators the combinator after each but the last, so combinator i joins
 * compound i to compound i + 1 and the last compound is the subject. The subject queries read the
 * last compound. The ancestor and sibling queries walk the combinators from the subject leftwards.
 * structureKey() writes the whole structure as bytes, and the reads* predicates tell which parts
 * of the tree a match looks at.
 */
#include "companion/books/XhtmlSelectors.h"

#include "companion/books/CssSelectorText.h"
#include "companion/books/XmlTree.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace companion {

namespace {

using csstext::isSpace;
using csstext::lowerAscii;

// Letters, digits, '-', '_' and anything outside ASCII; an escape is no name character, so a
// name written with one is not read.
bool isNameByte(char c)
{
    // Bytes of 0x80 and above count, so a UTF-8 name is read whole. A backslash is not a name
    // byte, so an escaped name stops at it and the compound is refused further on.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// A name starting at `at` (empty when none starts there, or when it starts as a number).
std::string_view readName(std::string_view text, size_t& at)
{
    // `at` moves past every name byte even when the name is refused. "2n" or "-3x" is consumed and
    // answered empty, so callers must treat an empty name as a failure. "-x" is a name.
    size_t from = at;
    while (at < text.size() && isNameByte(text[at]))
        ++at;
    std::string_view name = text.substr(from, at - from);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))
        || (name.size() > 1 && name[0] == '-' && std::isdigit(static_cast<unsigned char>(name[1]))))
        return {};
    return name;
}

void skipSpaces(std::string_view text, size_t& at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
}

// The ')' closing the '(' before `at`, past quoted text and nested parentheses; npos when
// the selector ends first.
size_t closingParenthesis(std::string_view text, size_t at)
{
    // Depth starts at one because the caller has already passed the '('. A quote opens text that
    // runs to the next byte of the same quote, and parentheses inside it are not counted: in
    // `:not([title=")"])` the ')' inside the quotes is passed over and the last one is answered.
    int depth = 1;
    char quote = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return at;
        }
    }
    return std::string_view::npos;
}

// std::from_chars takes a '-' but not a '+', so one leading '+' is dropped first. Trailing bytes,
// overflow or a value beyond plus or minus a million give nullopt: "+3" is 3, "3x" and "2000000"
// are refused.
std::optional<int64_t> readInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < -1000000 || value > 1000000)
        return std::nullopt;
    return value;
}

// "odd", "even", "3", "2n+1", "-n + 3", "n".
std::optional<std::pair<int64_t, int64_t>> readNth(std::string_view argument)
{
    // Spaces are removed and the text lowered first, so "-N + 3" is read as "-n+3". The text is
    // then split at its first 'n': "-n+3" gives a = -1 and b = 3, "2n" gives (2, 0), and "3",
    // which has no 'n', gives (0, 3).
    std::string text;
    for (char c : argument) {
        if (!isSpace(c))
            text += lowerAscii(c);
    }
    // The keywords are tested before the split because "even" holds an 'n' and would otherwise be
    // read as a = "eve".
    if (text == "odd")
        return std::pair<int64_t, int64_t> { 2, 1 };
    if (text == "even")
        return std::pair<int64_t, int64_t> { 2, 0 };
    size_t n = text.find('n');
    if (n == std::string::npos) {
        auto b = readInteger(text);
        return b ? std::optional(std::pair<int64_t, int64_t> { 0, *b }) : std::nullopt;
    }
    std::string_view aText = std::string_view(text).substr(0, n), bText = std::string_view(text).substr(n + 1);
    // An empty or "+" coefficient is 1 and "-" is -1, so "n" and "+n" give a = 1.
    std::optional<int64_t> a = aText.empty() || aText == "+" ? 1 : aText == "-" ? -1 : readInteger(aText);
    // After the 'n', b must start with a sign: "2n3" is refused and "2n-1" gives b = -1.
    std::optional<int64_t> b = bText.empty() ? 0 : (bText[0] == '+' || bText[0] == '-') ? readInteger(bText) : std::nullopt;
    if (!a || !b)
        return std::nullopt;
    return std::pair<int64_t, int64_t> { *a, *b };
}


} // namespace

// The loop reads one compound, then spaces, then either the end, a combinator or, when only spaces
// were passed, a descendant combinator. Any other byte right after a compound refuses the whole
// selector, so "p,div" fails at the ','. A selector that parses always holds at least one
// compound.
std::optional<CssSelector> CssSelector::parse(std::string_view text)
{
    CssSelector selector;
    size_t at = 0;
    skipSpaces(text, at);
    while (true) {
        Compound compound;
        if (!parseCompound(text, at, compound, false))
            return std::nullopt;
        // Specificity is the sum over the compounds, each packed by specificityOf().
        selector.m_specificity += specificityOf(compound);
        // A compound ending in ::first-line or ::first-letter must be the selector's last:
        // "p::first-line span" is refused.
        const bool endsInFirstLine = compound.part != Part::Whole;
        selector.m_compounds.push_back(std::move(compound));
        const size_t end = at;
        skipSpaces(text, at);
        if (at == text.size())
            break;
        if (endsInFirstLine)
            return std::nullopt;
        Combinator combinator = Combinator::Descendant;
        if (text[at] == '>' || text[at] == '+' || text[at] == '~') {
            combinator = text[at] == '>' ? Combinator::Child : text[at] == '+' ? Combinator::Adjacent : Combinator::Sibling;
            ++at;
            skipSpaces(text, at);
        } else if (at == end) {
            return std::nullopt; // something the page does not read follows the compound
        }
        // A combinator with nothing after it ("p >") is refused. So is a selector that would need
        // more than maxCompounds compounds: the combinator is refused once that many have been
        // read.
        if (at == text.size() || selector.m_compounds.size() >= maxCompounds)
            return std::nullopt;
        selector.m_combinators.push_back(combinator);
    }
    return selector;
}

// Reads an optional element name or '*', then any run of ".class", "#id", "[attribute]" and
// ":pseudo" items, and stops at the first other byte. It is true only when at least one byte was
// read. Inside :not() (`insideNot`), pseudo-elements and a nested :not are refused.
bool CssSelector::parseCompound(std::string_view text, size_t& at, Compound& compound, bool insideNot)
{
    const size_t start = at;
    // '*' leaves the tag empty, the same as a compound with no element name, and subjectTag()
    // answers empty for both.
    if (at < text.size() && text[at] == '*') {
        ++at;
    } else if (at < text.size() && isNameByte(text[at])) {
        std::string_view name = readName(text, at);
        if (name.empty())
            return false;
        // The element name is kept in lower case.
        compound.tag = lowerAscii(name);
    }
    // A namespaced element name ("svg|rect", "*|p"): not read.
    if (at < text.size() && text[at] == '|')
        return false;
    while (at < text.size()) {
        const char kind = text[at];
        if (kind == '.' || kind == '#') {
            ++at;
            std::string_view name = readName(text, at);
            // A '.' or '#' with no readable name after it, such as ".1a", refuses the compound.
            if (name.empty())
                return false;
            (kind == '.' ? compound.classes : compound.ids).emplace_back(name);
        } else if (kind == '[') {
            ++at;
            skipSpaces(text, at);
            Attribute attribute;
            std::string_view prefix;
            bool prefixed = false;
            // Three name forms are read: "*|name" matches the name under any prefix, "|name" drops
            // the bar, and "ns|name" is kept as "ns:name". The byte after a '|' must not be '=',
            // so in "[lang|=en]" the bar starts the "|=" test and is not a prefix.
            if (at < text.size() && text[at] == '*' && at + 1 < text.size() && text[at + 1] == '|') {
                attribute.anyPrefix = true;
                at += 2;
            } else if (at < text.size() && text[at] == '|' && at + 1 < text.size() && text[at + 1] != '=') {
                ++at; // "|name": an attribute without a prefix
            }
            std::string_view name = readName(text, at);
            if (!attribute.anyPrefix && at + 1 < text.size() && text[at] == '|' && text[at + 1] != '=') {
                ++at;
                prefix = name;
                prefixed = true;
                name = readName(text, at);
            }
            if (name.empty() || (prefixed && prefix.empty()))
                return false;
            // A prefixed name is joined with a colon, the way the attribute is written in the
            // document: "xml|lang" becomes "xml:lang".
            attribute.name = prefixed ? std::string(prefix) + ":" + std::string(name) : std::string(name);
            skipSpaces(text, at);
            // Anything before ']' must be a test: '=' alone, or one of ~ | ^ $ * followed by '='.
            if (at < text.size() && text[at] != ']') {
                if (text[at] == '=') {
                    attribute.test = '=';
                    ++at;
                } else if (at + 1 < text.size() && text[at + 1] == '=' && std::string_view("~|^$*").find(text[at]) != std::string_view::npos) {
                    attribute.test = text[at];
                    at += 2;
                } else {
                    return false;
                }
                skipSpaces(text, at);
                // A quoted value runs to the next quote of the same kind, and a value holding a
                // backslash is refused because escapes are not read. An unquoted value is a run of
                // name bytes and, unlike a name, may start with a digit, so "[data-n=3]" is
                // accepted.
                if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                    const char quote = text[at++];
                    size_t close = text.find(quote, at);
                    if (close == std::string_view::npos)
                        return false;
                    attribute.value = std::string(text.substr(at, close - at));
                    if (attribute.value.find('\\') != std::string::npos)
                        return false;
                    at = close + 1;
                } else {
                    size_t from = at;
                    while (at < text.size() && isNameByte(text[at]))
                        ++at;
                    if (at == from)
                        return false;
                    attribute.value = std::string(text.substr(from, at - from));
                }
                skipSpaces(text, at);
                // A trailing 'i' makes the value compare ignoring case. An 's' is read and leaves
                // the case kept.
                if (at < text.size() && (text[at] == 'i' || text[at] == 'I' || text[at] == 's' || text[at] == 'S')) {
                    attribute.ignoreCase = lowerAscii(text[at]) == 'i';
                    ++at;
                    skipSpaces(text, at);
                }
            }
            if (at >= text.size() || text[at] != ']')
                return false;
            ++at;
            compound.attributes.push_back(std::move(attribute));
        } else if (kind == ':') {
            ++at;
            // A second colon marks a pseudo-element.
            const bool pseudoElement = at < text.size() && text[at] == ':';
            if (pseudoElement)
                ++at;
            // Of the pseudo-elements (styling part of an element) only ::first-line and
            // ::first-letter are read, at the selector's end; a compound after one is not read.
            std::string pseudo = lowerAscii(readName(text, at));
            // Any pseudo after ::first-line or ::first-letter refuses the compound, so
            // "p::first-line:hover" fails.
            if (compound.part != Part::Whole)
                return false;
            // The single-colon forms ":first-line" and ":first-letter" are also read, but not
            // inside :not() and not with an argument.
            if ((pseudo == "first-line" || pseudo == "first-letter") && !insideNot
                && (at == text.size() || text[at] != '(')) {
                compound.part = pseudo == "first-line" ? Part::FirstLine : Part::FirstLetter;
                continue;
            }
            // Every other pseudo-element is refused, as are ":before" and ":after" written with a
            // single colon.
            if (pseudoElement || pseudo == "before" || pseudo == "after")
                return false;
            std::string_view argument;
            // The argument is the text between the parentheses, and `at` moves past the ')'.
            bool hasArgument = at < text.size() && text[at] == '(';
            if (hasArgument) {
                size_t close = closingParenthesis(text, at + 1);
                if (close == std::string_view::npos)
                    return false;
                argument = text.substr(at + 1, close - at - 1);
                at = close + 1;
            }
            const bool nth = pseudo.starts_with("nth-");
            // An argument is required for nth-* and :not and forbidden for every other pseudo:
            // ":first-child()" and a bare ":not" both fail.
            if (hasArgument != (nth || pseudo == "not"))
                return false;
            static constexpr std::string_view nthKinds[] = { "nth-child", "nth-last-child", "nth-of-type", "nth-last-of-type" };
            // A Position is {a, b, fromEnd, ofType}. ":first-child" is place 1 from the start.
            // ":only-child" pushes two tests, place 1 from the start and place 1 from the end.
            if (pseudo == "first-child" || pseudo == "only-child" || pseudo == "first-of-type" || pseudo == "only-of-type")
                compound.positions.push_back({ 0, 1, false, pseudo.ends_with("of-type") });
            if (pseudo == "last-child" || pseudo == "only-child" || pseudo == "last-of-type" || pseudo == "only-of-type")
                compound.positions.push_back({ 0, 1, true, pseudo.ends_with("of-type") });
            // The first-, last- and only- names are checked after their tests were pushed. An
            // unknown one such as ":first-foo", or ":first-letter" inside :not(), refuses the
            // compound, which is then thrown away.
            if (pseudo.starts_with("first-") || pseudo.starts_with("last-") || pseudo.starts_with("only-")) {
                if (pseudo != "first-child" && pseudo != "last-child" && pseudo != "only-child" && !pseudo.ends_with("-of-type"))
                    return false;
                if (pseudo.ends_with("-of-type") && pseudo != "first-of-type" && pseudo != "last-of-type" && pseudo != "only-of-type")
                    return false;
            } else if (nth) {
                // In nthKinds an odd index is a kind counted from the end and an index of 2 or
                // more is an of-type kind: "nth-last-of-type(2n)" is index 3 and gives {2, 0,
                // true, true}.
                auto kindAt = std::find(std::begin(nthKinds), std::end(nthKinds), pseudo);
                auto ab = readNth(argument);
                if (kindAt == std::end(nthKinds) || !ab)
                    return false;
                const auto index = kindAt - std::begin(nthKinds);
                compound.positions.push_back({ ab->first, ab->second, index % 2 == 1, index >= 2 });
            } else if (pseudo == "root") {
                compound.root = true;
            } else if (pseudo == "empty") {
                compound.empty = true;
            } else if (pseudo == "not" && !insideNot) {
                // A list of compounds, none of which the element may match.
                size_t inside = 0;
                // Each compound in the list is read with `insideNot` set, separated by commas.
                // Only the most specific one is added to the outer compound's specificity:
                // ":not(.a, #b)" adds the weight of "#b".
                skipSpaces(argument, inside);
                uint32_t mostSpecific = 0;
                while (true) {
                    Compound excluded;
                    if (!parseCompound(argument, inside, excluded, true))
                        return false;
                    mostSpecific = std::max(mostSpecific, specificityOf(excluded));
                    compound.none.push_back(std::move(excluded));
                    skipSpaces(argument, inside);
                    if (inside == argument.size())
                        break;
                    if (argument[inside] != ',')
                        return false;
                    ++inside;
                    skipSpaces(argument, inside);
                }
                compound.noneSpecificity += mostSpecific;
            } else {
                return false;
            }
            // :not itself adds no pseudo-class, since its weight comes from noneSpecificity.
            if (pseudo != "not")
                ++compound.pseudoClasses;
        } else {
            break;
        }
    }
    // Nothing read is a failure, for example text that starts with '>'.
    return at > start;
}

// Packs ids into bits 20 and up, classes, attribute tests and pseudo-classes into bits 10 to 19,
// and names into the low bits, each count capped at 1023. "p.a#b:first-child" has 1 id, 2 classes
// and 1 name: (1 << 20) | (2 << 10) | 1 = 1050625. The :not weight is then added as a whole
// number.
uint32_t CssSelector::specificityOf(const Compound& compound)
{
    uint32_t ids = static_cast<uint32_t>(compound.ids.size());
    uint32_t classes = static_cast<uint32_t>(compound.classes.size() + compound.attributes.size()) + compound.pseudoClasses;
    // A pseudo-element counts as an element's name.
    uint32_t names = (compound.tag.empty() ? 0 : 1) + (compound.part != Part::Whole ? 1 : 0);
    uint32_t packed = std::min(ids, 1023u) << 20 | std::min(classes, 1023u) << 10 | names;
    return packed + compound.noneSpecificity;
}

// Answers the subject's first id, or a reference to an empty string that lives as long as the
// program. It reads back(), so the selector must have a compound, which parse() always gives.
const std::string& CssSelector::subjectId() const
{
    static const std::string none;
    return m_compounds.back().ids.empty() ? none : m_compounds.back().ids.front();
}

const std::string& CssSelector::subjectClass() const
{
    static const std::string none;
    return m_compounds.back().classes.empty() ? none : m_compounds.back().classes.front();
}

// A test from the start is preferred to one from the end, and within one direction the first
// written is answered: ":only-child" gives its from-start test {0, 1}.
std::optional<CssSelector::PlaceTest> CssSelector::subjectPlaceTest() const
{
    for (const bool fromEnd : { false, true }) {
        for (const Position& position : m_compounds.back().positions) {
            if (position.fromEnd == fromEnd)
                return PlaceTest { position.a, position.b, position.ofType, fromEnd };
        }
    }
    return std::nullopt;
}

namespace {

// Of a compound's attribute tests, the one fewest elements pass by its kind: a whole value, a
// word, a language's start, a start, an end, a part, the attribute being there.
template <class Attribute> const Attribute* narrowestTest(const std::vector<Attribute>& attributes)
{
    // An attribute test's rank is its operator's index in `order`. A test of the attribute's
    // presence alone ranks last. Only a strictly better rank replaces the best so far, so ties
    // keep the first written, and null is answered when there are no tests.
    static constexpr std::string_view order = "=~|^$*";
    const Attribute* best = nullptr;
    size_t bestAt = order.size();
    for (const Attribute& attribute : attributes) {
        const size_t at = attribute.test == 0 ? order.size() : order.find(attribute.test);
        if (!best || at < bestAt) {
            best = &attribute;
            bestAt = at;
        }
    }
    return best;
}

} // namespace

std::optional<CssSelector::AttributeTest> CssSelector::subjectAttributeTest() const
{
    const Attribute* best = narrowestTest(m_compounds.back().attributes);
    if (!best)
        return std::nullopt;
    return AttributeTest { best->name, best->test, best->value };
}

// Empty when the subject names no element or names '*'.
const std::string& CssSelector::subjectTag() const
{
    return m_compounds.back().tag;
}

// The name a selector asks of other elements that narrows it most, gathered over its
// compounds nearest the subject first: an id settles it; else the first class met, else the
// first element name.
struct CssSelector::NameKeys {
    // Filled as callers walk the compounds from the subject leftwards. classKey and tag keep the
    // first found, which is the one nearest the subject.
    std::optional<uint64_t> id, classKey, tag;
    // Whether the compound named an id, so no later one can do better.
    bool take(const Compound& compound)
    {
        if (!compound.ids.empty()) {
            id = cssNameKey(CssNameKind::Id, compound.ids.front());
            return true;
        }
        if (!classKey && !compound.classes.empty())
            classKey = cssNameKey(CssNameKind::Class, compound.classes.front());
        if (!tag && !compound.tag.empty())
            tag = cssNameKey(CssNameKind::Tag, compound.tag);
        return false;
    }
    // An id wins over a class, and a class over an element name.
    std::optional<uint64_t> best() const { return id ? id : classKey ? classKey : tag; }
};

CssSelector::NameKeys CssSelector::ancestorNameKeys() const
{
    // The compound left of a descendant or child combinator matches an ancestor of the one
    // right of it, which is the subject, one of its ancestors or a sibling before one of
    // them: an ancestor of the subject in every case.
    NameKeys keys;
    // Counting down with `index-- > 0` visits size - 1 down to 0, and nothing when there are no
    // combinators. Sibling combinators are passed over rather than stopping the walk. In "div.x >
    // p + span" the '+' is passed and "div.x", left of the '>', gives the class key x.
    for (size_t index = m_combinators.size(); index-- > 0;) {
        if (m_combinators[index] != Combinator::Child && m_combinators[index] != Combinator::Descendant)
            continue;
        if (keys.take(m_compounds[index]))
            break;
    }
    return keys;
}

std::optional<uint64_t> CssSelector::ancestorKey() const
{
    return ancestorNameKeys().best();
}

// Unlike ancestorKey(), every id and every class of every such compound is added, not just the
// best one, and tags are not added. Keys go onto the end of the caller's vector.
void CssSelector::addAncestorKeys(std::vector<uint64_t>& keys) const
{
    // As ancestorNameKeys: the compounds left of a descendant or child combinator.
    for (size_t index = 0; index < m_combinators.size(); ++index) {
        if (m_combinators[index] != Combinator::Child && m_combinators[index] != Combinator::Descendant)
            continue;
        for (const std::string& id : m_compounds[index].ids)
            keys.push_back(cssNameKey(CssNameKind::Id, id));
        for (const std::string& name : m_compounds[index].classes)
            keys.push_back(cssNameKey(CssNameKind::Class, name));
    }
}

// True when the ancestor key found is an id or a class, not just an element name.
bool CssSelector::ancestorKeyNamesIdOrClass() const
{
    const NameKeys keys = ancestorNameKeys();
    return keys.id || keys.classKey;
}

std::optional<CssSelector::AncestorTest> CssSelector::ancestorAttributeTest() const
{
    // As for ancestorKey: a compound left of a descendant or child combinator matches an
    // ancestor of the subject, whatever joins the compounds right of it.
    for (size_t index = m_combinators.size(); index-- > 0;) {
        // Walking from the subject, the first compound left of '>' or a space that has attribute
        // tests is answered. `nearest` holds when it is the compound just before the subject,
        // since index + 2 equals the count only then, and `child` when the combinator joining it
        // is '>'.
        if (m_combinators[index] != Combinator::Child && m_combinators[index] != Combinator::Descendant)
            continue;
        const Attribute* best = narrowestTest(m_compounds[index].attributes);
        if (!best)
            continue;
        AncestorTest found;
        found.test = AttributeTest { best->name, best->test, best->value };
        found.compound = static_cast<uint32_t>(index);
        found.nearest = index + 2 == m_compounds.size();
        found.child = m_combinators[index] == Combinator::Child;
        return found;
    }
    return std::nullopt;
}

// The walk stops at the first '>' or space, so only compounds chained to the subject by '+' and
// '~' count. In "h1 ~ p.x + span", "p.x" gives class x and tag p, "h1" adds nothing, and the class
// wins.
std::optional<uint64_t> CssSelector::siblingKey() const
{
    // A compound joined to the subject by sibling combinators alone matches an element
    // sibling before the subject.
    NameKeys keys;
    for (size_t index = m_combinators.size(); index-- > 0;) {
        if (m_combinators[index] != Combinator::Adjacent && m_combinators[index] != Combinator::Sibling)
            break;
        if (keys.take(m_compounds[index]))
            break;
    }
    return keys.best();
}

std::optional<CssSelector::SiblingTest> CssSelector::siblingAttributeTest() const
{
    // Right of a descendant or child combinator stand the subject and its ancestors (and their
    // siblings): a compound left of a sibling combinator there matches a sibling before one
    // of the ancestors.
    bool ofSubject = true;
    // `ofSubject` stays true only until a '>' or space is passed. After that, a sibling compound
    // stands before one of the subject's ancestors, not before the subject. `adjacent` needs both
    // the nearest compound and '+'.
    for (size_t index = m_combinators.size(); index-- > 0;) {
        const Combinator combinator = m_combinators[index];
        if (combinator == Combinator::Child || combinator == Combinator::Descendant) {
            ofSubject = false;
            continue;
        }
        const Attribute* best = narrowestTest(m_compounds[index].attributes);
        if (!best)
            continue;
        SiblingTest found;
        found.test = AttributeTest { best->name, best->test, best->value };
        found.compound = static_cast<uint32_t>(index);
        found.ofSubject = ofSubject;
        found.nearest = index + 2 == m_compounds.size();
        found.adjacent = found.nearest && combinator == Combinator::Adjacent;
        return found;
    }
    return std::nullopt;
}

bool CssSelector::ancestorExclusions(std::vector<AttributeTest>& tests) const
{
    // Only selectors joined by '>' and spaces alone qualify, and only when their subject tests
    // nothing beyond names. The narrowest attribute test of each :not() compound left of the
    // subject is appended, and the answer is whether any was added, so a caller's earlier entries
    // stay.
    if (m_compounds.size() < 2)
        return false;
    if (std::any_of(m_combinators.begin(), m_combinators.end(),
            [](Combinator combinator) { return combinator != Combinator::Descendant && combinator != Combinator::Child; }))
        return false;
    const Compound& subject = m_compounds.back();
    if (!subject.attributes.empty() || !subject.positions.empty() || subject.root || subject.empty
        || !subject.none.empty() || subject.part != Part::Whole)
        return false;
    const size_t before = tests.size();
    for (size_t index = 0; index + 1 < m_compounds.size(); ++index) {
        for (const Compound& excluded : m_compounds[index].none) {
            if (const Attribute* test = narrowestTest(excluded.attributes))
                tests.push_back(AttributeTest { test->name, test->test, test->value });
        }
    }
    return tests.size() > before;
}

bool CssSelector::siblingExclusions(std::string& name, std::vector<AttributeTest>& tests) const
{
    // Only "name:not(...) + subject" or "name:not(...) ~ subject" qualifies, where the left
    // compound is a bare element name whose :not() compounds test attributes alone.
    // "p:not([title]) + span" gives `name` p and the presence test of title.
    if (m_compounds.size() != 2 || m_combinators.front() == Combinator::Descendant
        || m_combinators.front() == Combinator::Child)
        return false;
    const Compound& left = m_compounds.front();
    if (left.tag.empty() || left.tag == "*" || left.tag.find('|') != std::string::npos || !left.ids.empty()
        || !left.classes.empty() || !left.attributes.empty() || !left.positions.empty() || left.root || left.empty
        || left.part != Part::Whole || left.none.empty())
        return false;
    auto attributesAlone = [](const Compound& excluded) {
        return excluded.tag.empty() && excluded.ids.empty() && excluded.classes.empty() && !excluded.attributes.empty()
            && excluded.positions.empty() && !excluded.root && !excluded.empty && excluded.part == Part::Whole
            && excluded.none.empty();
    };
    if (!std::all_of(left.none.begin(), left.none.end(), attributesAlone))
        return false;
    name = left.tag;
    for (const Compound& excluded : left.none) {
        // Never null: attributesAlone required each compound to have attribute tests.
        const Attribute* test = narrowestTest(excluded.attributes);
        tests.push_back(AttributeTest { test->name, test->test, test->value });
    }
    return true;
}

bool CssSelector::attributeExclusions(std::vector<ExcludedTest>& tests) const
{
    // Every :not() compound with attribute tests, in any compound, gives its narrowest test,
    // tagged by where its element stands relative to the subject. The subject is index
    // m_compounds.size() - 1, so at least one compound is needed.
    const size_t before = tests.size();
    const size_t subject = m_compounds.size() - 1;
    // Whether the compounds from `index` to the subject are joined by sibling combinators
    // alone (the compound then matches a sibling before the subject).
    size_t siblingsFrom = subject;
    // `siblingsFrom` ends at the leftmost compound joined to the subject by '+' and '~' alone. For
    // "div > h1 ~ p + span", with combinators [>, ~, +], it ends at 1.
    while (siblingsFrom > 0
        && (m_combinators[siblingsFrom - 1] == Combinator::Adjacent
            || m_combinators[siblingsFrom - 1] == Combinator::Sibling))
        --siblingsFrom;
    for (size_t index = 0; index <= subject; ++index) {
        ExcludedTest::Of of = ExcludedTest::Of::Subject;
        // In that example "div" is Ancestor, "h1" is Sibling and "p" is Previous, being the
        // compound just before the subject and joined by '+'. In "h1 + div > p", "h1" lies left of
        // siblingsFrom (2) and is AncestorSibling.
        if (index < subject) {
            const Combinator right = m_combinators[index];
            if (right == Combinator::Descendant || right == Combinator::Child)
                of = ExcludedTest::Of::Ancestor;
            else if (index < siblingsFrom)
                of = ExcludedTest::Of::AncestorSibling;
            else
                of = index + 1 == subject && right == Combinator::Adjacent ? ExcludedTest::Of::Previous
                                                                             : ExcludedTest::Of::Sibling;
        }
        for (const Compound& excluded : m_compounds[index].none) {
            if (const Attribute* test = narrowestTest(excluded.attributes))
                tests.push_back(ExcludedTest { AttributeTest { test->name, test->test, test->value }, of });
        }
    }
    return tests.size() > before;
}

CssSelector CssSelector::withoutAttributeExclusions() const
{
    // The copy drops every :not() compound that has attribute tests, in every compound including
    // the subject, which are the same compounds attributeExclusions() answers a test for.
    CssSelector rest = *this;
    for (Compound& compound : rest.m_compounds) {
        compound.none.erase(std::remove_if(compound.none.begin(), compound.none.end(),
                                [](const Compound& excluded) { return !excluded.attributes.empty(); }),
            compound.none.end());
    }
    return rest;
}

CssSelector CssSelector::withoutAncestorExclusions() const
{
    // As withoutAttributeExclusions(), but the subject's own :not() compounds are kept: these are
    // the compounds ancestorExclusions() reads.
    CssSelector rest = *this;
    for (size_t index = 0; index + 1 < rest.m_compounds.size(); ++index) {
        auto& none = rest.m_compounds[index].none;
        none.erase(std::remove_if(none.begin(), none.end(), [](const Compound& excluded) { return !excluded.attributes.empty(); }),
            none.end());
    }
    return rest;
}

std::string CssSelector::structureKey() const
{
    // Each string is written after its 4-byte length and each count as 8 bytes, both in the host's
    // byte order, so one class "ab" and two classes "a" and "b" give different keys. Specificity
    // is not written.
    std::string key;
    auto add = [&key](std::string_view part) {
        const auto size = static_cast<uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(part);
    };
    auto number = [&key](int64_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    // The lambda is handed itself so that it can recurse into :not() compounds, since a lambda
    // cannot name itself.
    auto compound = [&](const Compound& written, auto& self) -> void {
        add(written.tag);
        number(static_cast<int64_t>(written.ids.size()));
        for (const std::string& id : written.ids)
            add(id);
        number(static_cast<int64_t>(written.classes.size()));
        for (const std::string& name : written.classes)
            add(name);
        number(static_cast<int64_t>(written.attributes.size()));
        for (const Attribute& attribute : written.attributes) {
            add(attribute.name);
            add(attribute.value);
            key += static_cast<char>(attribute.test);
            key += static_cast<char>((attribute.anyPrefix ? 1 : 0) | (attribute.ignoreCase ? 2 : 0));
        }
        number(static_cast<int64_t>(written.positions.size()));
        for (const Position& position : written.positions) {
            number(position.a);
            number(position.b);
            key += static_cast<char>((position.fromEnd ? 1 : 0) | (position.ofType ? 2 : 0));
        }
        key += static_cast<char>((written.root ? 1 : 0) | (written.empty ? 2 : 0));
        key += static_cast<char>(written.part);
        number(static_cast<int64_t>(written.none.size()));
        for (const Compound& excluded : written.none)
            self(excluded, self);
    };
    number(static_cast<int64_t>(m_compounds.size()));
    for (size_t index = 0; index < m_compounds.size(); ++index) {
        compound(m_compounds[index], compound);
        // A combinator byte follows each compound but the last.
        if (index < m_combinators.size())
            key += static_cast<char>(m_combinators[index]);
    }
    return key;
}

namespace {

// Positions and :empty, at any depth of :not(), read beyond the element's own name and attributes.
// :root is not counted here.
template <class Compound> bool readsContent(const Compound& compound)
{
    return !compound.positions.empty() || compound.empty
        || std::any_of(compound.none.begin(), compound.none.end(), [](const Compound& excluded) { return readsContent(excluded); });
}

template <class Compound> bool countsFromEnd(const Compound& compound)
{
    return std::any_of(compound.positions.begin(), compound.positions.end(), [](const auto& position) { return position.fromEnd; })
        || std::any_of(compound.none.begin(), compound.none.end(), [](const Compound& excluded) { return countsFromEnd(excluded); });
}

} // namespace

// True when any test counts places from the end, at any depth of :not(), so matching must look at
// the siblings after the element.
bool CssSelector::readsLaterSiblings() const
{
    return std::any_of(m_compounds.begin(), m_compounds.end(), [](const Compound& compound) { return countsFromEnd(compound); });
}

bool CssSelector::readsSiblingsOrContent() const
{
    // Place tests, :empty, or a '+' or '~' combinator anywhere.
    return std::any_of(m_compounds.begin(), m_compounds.end(), [](const Compound& compound) { return readsContent(compound); })
        || std::any_of(m_combinators.begin(), m_combinators.end(),
            [](Combinator combinator) { return combinator == Combinator::Adjacent || combinator == Combinator::Sibling; });
}

bool CssSelector::readsOnlyItsSubject() const
{
    // One compound, and no place, :root or :empty test at any depth of :not(). Names and attribute
    // tests are allowed.
    auto ownOnly = [](const Compound& compound, auto& self) -> bool {
        return compound.positions.empty() && !compound.root && !compound.empty
            && std::all_of(compound.none.begin(), compound.none.end(),
                [&](const Compound& excluded) { return self(excluded, self); });
    };
    return m_compounds.size() == 1 && ownOnly(m_compounds.front(), ownOnly);
}

void CssSelector::addAttributeNames(std::vector<std::string>& names) const
{
    // Each attribute test's name goes through xmlLocalName and is lowered, including those inside
    // :not() compounds. Duplicates are appended as found.
    auto add = [&names](const Compound& compound, auto& self) -> void {
        for (const Attribute& attribute : compound.attributes)
            names.push_back(lowerAscii(xmlLocalName(attribute.name.c_str())));
        for (const Compound& excluded : compound.none)
            self(excluded, self);
    };
    for (const Compound& compound : m_compounds)
        add(compound, add);
}

void CssSelector::addNameKeys(std::vector<uint64_t>& keys) const
{
    // The ids and classes of every compound and of every :not() compound, in written order.
    // Element names are not added.
    auto add = [&keys](const Compound& compound, auto& self) -> void {
        for (const std::string& id : compound.ids)
            keys.push_back(cssNameKey(CssNameKind::Id, id));
        for (const std::string& name : compound.classes)
            keys.push_back(cssNameKey(CssNameKind::Class, name));
        for (const Compound& excluded : compound.none)
            self(excluded, self);
    };
    for (const Compound& compound : m_compounds)
        add(compound, add);
}

bool CssSelector::negatedNames(std::vector<Excluded>& out) const
{
    // Only single-compound selectors whose :not() list is not empty and that test no place, :root
    // or :empty qualify. Each :not() compound gives one entry with its index, filed by its first
    // id, else its first class, else its narrowest attribute test, else its element name, else its
    // first place test.
    if (m_compounds.size() != 1)
        return false;
    const Compound& subject = m_compounds.front();
    if (subject.none.empty() || !subject.positions.empty() || subject.root || subject.empty)
        return false;
    const size_t before = out.size();
    for (uint32_t index = 0; index < subject.none.size(); ++index) {
        const Compound& excluded = subject.none[index];
        // `alone` holds only when the compound tests exactly one name and nothing else:
        // "p:not(.a)" gives the class key a, alone as Class, name "a".
        const size_t names = excluded.ids.size() + excluded.classes.size() + (excluded.tag.empty() ? 0 : 1);
        const bool alone = names == 1 && excluded.attributes.empty() && excluded.positions.empty() && !excluded.root
            && !excluded.empty && excluded.none.empty();
        Excluded& entry = out.emplace_back();
        entry.compound = index;
        // Whatever else it tests, an element lacking this name cannot match it.
        if (!excluded.ids.empty()) {
            entry.key = cssNameKey(CssNameKind::Id, excluded.ids.front());
            entry.alone = alone ? std::optional(CssNameKind::Id) : std::nullopt;
            entry.name = excluded.ids.front();
        } else if (!excluded.classes.empty()) {
            entry.key = cssNameKey(CssNameKind::Class, excluded.classes.front());
            entry.alone = alone ? std::optional(CssNameKind::Class) : std::nullopt;
            entry.name = excluded.classes.front();
        } else if (!excluded.attributes.empty()) {
            // Filed by the value it tests, not by the attribute's name alone: paragraphs that
            // all carry a title are offered a `:not([title*=x])` rule untried unless the title
            // holds x.
            const Attribute* test = narrowestTest(excluded.attributes);
            entry.attribute = AttributeTest { test->name, test->test, test->value };
        } else if (!excluded.tag.empty()) {
            entry.key = cssNameKey(CssNameKind::Tag, excluded.tag);
            entry.alone = alone ? std::optional(CssNameKind::Tag) : std::nullopt;
            entry.name = excluded.tag;
        } else if (!excluded.positions.empty()) {
            // Filed by its place: thousands of `p:not(:nth-last-child(k))` rules leave the
            // paragraph k from the end to the one rule of that k, the others applying untried.
            const Position& position = excluded.positions.front();
            entry.placed = true;
            entry.a = position.a;
            entry.b = position.b;
            entry.ofType = position.ofType;
            entry.fromEnd = position.fromEnd;
        } else {
            // A :not() compound that none of the above can file, such as ":not(:root)", drops the
            // entries this call added and answers false, leaving the caller's earlier entries as
            // they were.
            out.resize(before);
            return false;
        }
    }
    return true;
}

} // namespace companion
