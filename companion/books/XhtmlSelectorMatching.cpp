#include "companion/books/XhtmlSelectors.h"

#include "companion/books/CssSelectorText.h"
#include "companion/books/XmlTree.h"

#include <algorithm>

// Matching a read selector against an element, right to left, within the steps it is given
// (XhtmlSelectors.cpp reads the selector).

namespace companion {

namespace {

pugi::xml_node parentElement(const pugi::xml_node& node)
{
    pugi::xml_node parent = node.parent();
    return parent.type() == pugi::node_element ? parent : pugi::xml_node();
}

// The element before (or after) `node` among its siblings, each node passed costing a step;
// none when there is none or the steps run out.
pugi::xml_node siblingElement(pugi::xml_node node, bool after, CssSelector::Steps& steps)
{
    while (steps.take()) {
        node = after ? node.next_sibling() : node.previous_sibling();
        if (!node || node.type() == pugi::node_element)
            return node;
    }
    return {};
}

} // namespace

bool CssSelector::matches(const pugi::xml_node& element, Steps& steps) const
{
    return !m_compounds.empty() && matchesFrom(m_compounds.size() - 1, element, steps);
}

bool CssSelector::matchesExcluded(uint32_t compound, const pugi::xml_node& element, Steps& steps) const
{
    const auto& excluded = m_compounds.back().none;
    return compound < excluded.size() && matchesCompound(excluded[compound], element, steps);
}

bool CssSelector::matchesOwnAttributes(const pugi::xml_node& element, Steps& steps) const
{
    const auto& attributes = m_compounds.back().attributes;
    return std::all_of(attributes.begin(), attributes.end(),
        [&](const Attribute& attribute) { return matchesAttribute(attribute, element, steps); });
}

bool CssSelector::matchesSubjectCompound(const pugi::xml_node& element, Steps& steps) const
{
    return !m_compounds.empty() && matchesCompound(m_compounds.back(), element, steps, true);
}

bool CssSelector::matchesFromCompound(uint32_t compound, const pugi::xml_node& ancestor, Steps& steps) const
{
    return compound < m_compounds.size() && matchesFrom(compound, ancestor, steps);
}

bool CssSelector::matchesNamedSubject(const pugi::xml_node& element, Steps& steps) const
{
    return !m_compounds.empty() && matchesFrom(m_compounds.size() - 1, element, steps, true);
}

bool CssSelector::matchesFrom(
    size_t index, const pugi::xml_node& element, Steps& steps, bool namesKnown) const
{
    if (!matchesCompound(m_compounds[index], element, steps, namesKnown))
        return false;
    if (index == 0)
        return true;
    // Every element the combinator allows is tried, nearest first, within the steps left.
    switch (m_combinators[index - 1]) {
    case Combinator::Child: {
        pugi::xml_node parent = parentElement(element);
        return parent && steps.take() && matchesFrom(index - 1, parent, steps);
    }
    case Combinator::Descendant:
        for (pugi::xml_node parent = parentElement(element); parent && steps.take();
             parent = parentElement(parent)) {
            if (matchesFrom(index - 1, parent, steps))
                return true;
        }
        return false;
    case Combinator::Adjacent: {
        pugi::xml_node before = siblingElement(element, false, steps);
        return before && matchesFrom(index - 1, before, steps);
    }
    case Combinator::Sibling:
        return siblingBeforeMatches(index, element, steps);
    }
    return false;
}

bool CssSelector::siblingBeforeMatches(size_t index, const pugi::xml_node& element, Steps& steps) const
{
    // Back from the element to the first sibling that matches, or to one whose own answer is
    // known: the siblings between matched none, so the element's answer is that one's.
    bool found = false;
    for (pugi::xml_node before = siblingElement(element, false, steps); before;
         before = siblingElement(before, false, steps)) {
        if (matchesFrom(index - 1, before, steps)) {
            found = true;
            break;
        }
        if (steps.memo) {
            auto known = steps.memo->m_before.find({ this, index, before.internal_object() });
            if (known != steps.memo->m_before.end()) {
                found = known->second;
                break;
            }
        }
    }
    if (steps.ranOut())
        return false;
    if (steps.memo && steps.memo->m_before.size() < CssMatchMemo::maxKept)
        steps.memo->m_before[{ this, index, element.internal_object() }] = found;
    return found;
}

bool CssSelector::matchesCompound(
    const Compound& compound, const pugi::xml_node& element, Steps& steps, bool namesKnown)
{
    // A subject's name, ids and classes may have been checked already (StyleSheet's filter).
    // Each test costs a step as a move does (an attribute's for each attribute it reads), so a
    // selector of a thousand tests is bounded as one of a thousand moves is.
    if (!namesKnown && !matchesNames(compound, element, steps))
        return false;
    for (const auto& attribute : compound.attributes) {
        if (!matchesAttribute(attribute, element, steps))
            return false;
    }
    if (compound.root && (!steps.take() || element.parent().type() != pugi::node_document))
        return false;
    if (compound.empty) {
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (!steps.take())
                return false;
            auto type = child.type();
            if (type == pugi::node_element
                || ((type == pugi::node_pcdata || type == pugi::node_cdata) && *child.value()))
                return false;
        }
    }
    for (const auto& position : compound.positions) {
        if (!steps.take() || !matchesPosition(position, element, steps))
            return false;
    }
    for (const auto& excluded : compound.none) {
        // Steps run out while judging it leave it unknown: the element is not taken as
        // matching none.
        if (matchesCompound(excluded, element, steps) || steps.ranOut())
            return false;
    }
    return true;
}

bool CssSelector::matchesNames(const Compound& compound, const pugi::xml_node& element, Steps& steps)
{
    if (!compound.tag.empty()
        && (!steps.take() || !csstext::sameIgnoringCase(compound.tag, xmlLocalName(element.name()))))
        return false;
    if (!compound.ids.empty()) {
        std::string_view id = element.attribute("id").value();
        if (!std::all_of(compound.ids.begin(), compound.ids.end(),
                [&](const std::string& wanted) { return steps.take() && wanted == id; }))
            return false;
    }
    Attribute hasClass { "class", false, '~', {}, false };
    for (const auto& wanted : compound.classes) {
        hasClass.value = wanted;
        if (!matchesAttribute(hasClass, element, steps))
            return false;
    }
    return true;
}

bool CssSelector::matchesAttribute(const Attribute& wanted, const pugi::xml_node& element, Steps& steps)
{
    // A step for the test, and one for each attribute passed over on the way to its own: an
    // element of thousands of attributes costs each test what thousands of moves would.
    if (!steps.take())
        return false;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        std::string_view name = attribute.name();
        if (wanted.anyPrefix)
            name = xmlLocalName(attribute.name());
        if (!csstext::sameIgnoringCase(name, wanted.name)) {
            if (!steps.take())
                return false;
            continue;
        }
        if (wanted.test == 0)
            return true;
        std::string_view value = attribute.value();
        std::string_view asked = wanted.value;
        auto same = [&](std::string_view a, std::string_view b) {
            return wanted.ignoreCase ? csstext::sameIgnoringCase(a, b) : a == b;
        };
        switch (wanted.test) {
        case '=':
            return same(value, asked);
        case '|':
            return same(value, asked)
                || (value.size() > asked.size() && value[asked.size()] == '-'
                    && same(value.substr(0, asked.size()), asked));
        case '^':
            return !asked.empty() && value.size() >= asked.size()
                && same(value.substr(0, asked.size()), asked);
        case '$':
            return !asked.empty() && value.size() >= asked.size()
                && same(value.substr(value.size() - asked.size()), asked);
        case '*':
            if (asked.empty() || value.size() < asked.size())
                return false;
            // A step for each stretch of the value searched, as long as a class word.
            for (size_t at = 0; at + asked.size() <= value.size(); ++at) {
                if (at % 64 == 63 && !steps.take())
                    return false;
                if (same(value.substr(at, asked.size()), asked))
                    return true;
            }
            return false;
        case '~': {
            if (asked.empty() || std::any_of(asked.begin(), asked.end(), csstext::isSpace))
                return false;
            size_t at = 0;
            while (at < value.size()) {
                while (at < value.size() && csstext::isSpace(value[at]))
                    ++at;
                size_t end = at;
                while (end < value.size() && !csstext::isSpace(value[end]))
                    ++end;
                if (end > at && same(value.substr(at, end - at), asked))
                    return true;
                // A step for each word passed: a class of thousands of words is no one test.
                if (end > at && !steps.take())
                    return false;
                at = end;
            }
            return false;
        }
        default:
            return false;
        }
    }
    return false;
}

int64_t CssSelector::placeOf(const pugi::xml_node& element, bool ofType, Steps& steps)
{
    if (steps.memo && steps.memo->m_lastElement == element.internal_object()) {
        // Known: it costs the one step a look at the sibling before would, so the rules an
        // element tries stay bounded by its steps.
        const int64_t known = ofType ? steps.memo->m_lastPlace.ofType : steps.memo->m_lastPlace.child;
        if (known > 0)
            return steps.take() ? known : 0;
    }
    if (steps.memo) {
        auto own = steps.memo->m_places.find(element.internal_object());
        const int64_t known = own == steps.memo->m_places.end() ? 0
            : ofType                                            ? own->second.ofType
                                                                : own->second.child;
        if (known > 0)
            return steps.take() ? known : 0;
    }
    const std::string_view name = xmlLocalName(element.name());
    int64_t before = 0;
    int64_t place = 0;
    for (pugi::xml_node sibling = siblingElement(element, false, steps); sibling;
         sibling = siblingElement(sibling, false, steps)) {
        if (ofType && !csstext::sameIgnoringCase(xmlLocalName(sibling.name()), name))
            continue;
        if (steps.memo) {
            auto known = steps.memo->m_places.find(sibling.internal_object());
            const int64_t siblingPlace = known == steps.memo->m_places.end() ? 0
                : ofType                                                     ? known->second.ofType
                                                                             : known->second.child;
            if (siblingPlace > 0) {
                place = siblingPlace + before + 1;
                break;
            }
        }
        ++before;
    }
    if (steps.ranOut())
        return 0;
    if (place == 0)
        place = before + 1;
    if (steps.memo && steps.memo->m_places.size() < CssMatchMemo::maxKept)
        (ofType ? steps.memo->m_places[element.internal_object()].ofType
                : steps.memo->m_places[element.internal_object()].child)
            = place;
    if (steps.memo) {
        if (steps.memo->m_lastElement != element.internal_object())
            steps.memo->m_lastPlace = {};
        steps.memo->m_lastElement = element.internal_object();
        (ofType ? steps.memo->m_lastPlace.ofType : steps.memo->m_lastPlace.child) = place;
    }
    return place;
}

int64_t CssSelector::placeFromEnd(const pugi::xml_node& element, bool ofType, Steps& steps)
{
    const pugi::xml_node parent = element.parent();
    if (steps.memo) {
        auto& counts = steps.memo->m_counts;
        auto known = counts.find(parent.internal_object());
        if (known == counts.end() && counts.size() < CssMatchMemo::maxKept) {
            // Each child's place from the start is known on the way, for placeOf.
            CssMatchMemo::Counts counted;
            auto& places = steps.memo->m_places;
            for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element)
                    continue;
                const int64_t among = ++counted.all;
                const int64_t amongNamed = ++counted.ofName[csstext::lowerAscii(xmlLocalName(child.name()))];
                if (places.size() < CssMatchMemo::maxKept)
                    places[child.internal_object()] = { among, amongNamed };
            }
            known = counts.emplace(parent.internal_object(), std::move(counted)).first;
        }
        if (known != counts.end()) {
            if (const int64_t place = placeOf(element, ofType, steps); place > 0) {
                const auto& ofName = known->second.ofName;
                const auto named
                    = ofType ? ofName.find(csstext::lowerAscii(xmlLocalName(element.name()))) : ofName.end();
                const int64_t all = !ofType ? known->second.all
                    : named == ofName.end() ? place
                                            : named->second;
                return all - place + 1;
            }
        }
    }
    const std::string_view name = xmlLocalName(element.name());
    int64_t place = 1;
    for (pugi::xml_node sibling = siblingElement(element, true, steps); sibling;
         sibling = siblingElement(sibling, true, steps)) {
        if (!ofType || csstext::sameIgnoringCase(xmlLocalName(sibling.name()), name))
            ++place;
    }
    return steps.ranOut() ? 0 : place;
}

bool CssSelector::matchesPosition(const Position& position, const pugi::xml_node& element, Steps& steps)
{
    int64_t index = 1;
    if (!position.fromEnd || steps.memo) {
        index = position.fromEnd ? placeFromEnd(element, position.ofType, steps)
                                 : placeOf(element, position.ofType, steps);
        if (index == 0)
            return false; // the steps ran out: the place is not known
    } else {
        // Counted from the end, as few siblings as decide it: where no later sibling can make
        // it match (a <= 0 and the count past b), counting stops there.
        const std::string_view name = xmlLocalName(element.name());
        for (pugi::xml_node sibling = siblingElement(element, true, steps); sibling;
             sibling = siblingElement(sibling, true, steps)) {
            if (!position.ofType || csstext::sameIgnoringCase(xmlLocalName(sibling.name()), name))
                ++index;
            if (position.a <= 0 && index > position.b)
                return false;
        }
        if (steps.ranOut())
            return false;
    }
    if (position.a == 0)
        return index == position.b;
    const int64_t difference = index - position.b;
    return difference % position.a == 0 && difference / position.a >= 0;
}

} // namespace companion
