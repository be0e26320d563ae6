/*
 * Gives CSS tag, id and class names, and attribute values, 64-bit FNV-1a keys, and keeps counted
 * sets of the keys carried by the ancestors and earlier siblings of the element being read.
 * CssAncestorNames holds a chain of ancestors, root first. moveTo trims the chain back to the
 * element's parent, or rebuilds it. push appends an ancestor's keys and test entries and marks
 * where they begin; pop truncates back to those marks. Sibling keys and sibling test holders are
 * cached per parent and grown as elements are read in document order, restarting when an element
 * stands before the last one read.
 */
#include "companion/books/XhtmlNameFilters.h"

#include "companion/books/XhtmlAttributeIndex.h"
#include "companion/books/XmlTree.h"

#include <algorithm>
#include <cctype>

namespace companion {

namespace {

// The whitespace class words are split on; a vertical tab is not among it, so it stays inside a
// word.
bool isNameSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Matches "class" in any ASCII case: OR-ing 0x20 lowers an upper-case letter, and only a letter's
// two cases give each lower-case result.
bool isClass(std::string_view name)
{
    return name.size() == 5 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'l' && (name[2] | 0x20) == 'a'
        && (name[3] | 0x20) == 's' && (name[4] | 0x20) == 's';
}

// The document node counts as no parent, so upward walks stop at the topmost element.
pugi::xml_node parentElementOf(const pugi::xml_node& node)
{
    pugi::xml_node parent = node.parent();
    return parent.type() == pugi::node_element ? parent : pugi::xml_node();
}

} // namespace

// The kind is mixed in before the name, so a tag "p" and a class "p" start from different states
// and get different keys, barring chance collisions.
uint64_t cssNameKey(CssNameKind kind, std::string_view name)
{
    // FNV-1a over the kind and the name.
    uint64_t hash = 14695981039346656037ull ^ static_cast<uint8_t>(kind);
    hash *= 1099511628211ull;
    for (char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The name is taken as already lowered. The value is lowered here in ASCII only: bytes outside
// A-Z, UTF-8 included, are hashed as they stand.
uint64_t cssAttributeValueKey(bool word, std::string_view loweredName, std::string_view value)
{
    uint64_t hash = cssNameKey(word ? CssNameKind::AttributeWord : CssNameKind::AttributeValue, loweredName);
    // Apart from the name, so no name and value run together as another's.
    hash ^= 0xff;
    hash *= 1099511628211ull;
    for (char c : value) {
        hash ^= static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Appends and never clears: the tag key, the id key when it is non-empty, then one key per class
// word, repeats kept. For example, class="a  b a" adds keys for a, b and a again.
void cssNameKeysOf(const pugi::xml_node& element, std::vector<uint64_t>& keys)
{
    // Only the tag is lowered, so P and p share a key; id and class words keep their case.
    std::string tag(xmlLocalName(element.name()));
    std::transform(tag.begin(), tag.end(), tag.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    keys.push_back(cssNameKey(CssNameKind::Tag, tag));
    if (std::string_view id = element.attribute("id").value(); !id.empty())
        keys.push_back(cssNameKey(CssNameKind::Id, id));
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (!isClass(attribute.name()))
            continue;
        std::string_view value = attribute.value();
        for (size_t at = 0; at < value.size();) {
            while (at < value.size() && isNameSpace(value[at]))
                ++at;
            size_t end = at;
            while (end < value.size() && !isNameSpace(value[end]))
                ++end;
            if (end > at)
                keys.push_back(cssNameKey(CssNameKind::Class, value.substr(at, end - at)));
            at = end;
        }
    }
}

// Stepping from one child of body to the next pops the first child's entry and stops at body. If
// the chain empties without meeting the parent, the chain is rebuilt from the topmost element down
// to the parent. An element with no element parent leaves the chain empty.
void CssAncestorNames::moveTo(const pugi::xml_node& element)
{
    const pugi::xml_node parent = parentElementOf(element);
    while (!m_chain.empty() && m_chain.back().element != parent.internal_object())
        pop();
    if (!m_chain.empty() || !parent)
        return;
    std::vector<pugi::xml_node> above;
    for (pugi::xml_node node = parent; node; node = parentElementOf(node))
        above.push_back(node);
    for (auto node = above.rbegin(); node != above.rend(); ++node)
        push(*node);
}

// The chain is cleared because its test ids and holders were collected with the old index.
void CssAncestorNames::followTests(const CssAttributeIndex* tests)
{
    m_tests = tests;
    while (!m_chain.empty())
        pop();
}

// Entries before an ancestor are gathered only when an index is given and ofAncestors is set.
void CssAncestorNames::followSiblingTests(const CssAttributeIndex* tests, bool ofAncestors)
{
    m_siblingTests = tests;
    m_siblingTestsOfAncestors = tests && ofAncestors;
    while (!m_chain.empty())
        pop();
    m_topTests = {};
    m_topTestsParent = nullptr;
}

// The depth is the element's place in the chain, 0 for the topmost ancestor.
void CssAncestorNames::push(const pugi::xml_node& element)
{
    const auto depth = static_cast<uint32_t>(m_chain.size());
    // The entries its siblings before it may pass, read while its parent's children are the
    // ones held: a rule asking one of an ancestor's sibling is offered below it.
    const size_t before = m_beforeIds.size();
    // Read before the element is appended: while the chain ends at its parent, readSiblingTests
    // uses that parent's childTests cache.
    if (m_siblingTestsOfAncestors) {
        for (const auto& [entry, holders] : readSiblingTests(element).holders) {
            m_beforeIds.push_back(static_cast<uint32_t>(entry));
            ++m_beforeCounts[entry];
        }
    }
    // The entry records the sizes of m_keys, m_testIds and m_beforeIds before this element's
    // additions; pop truncates back to them.
    m_chain.push_back({ element.internal_object(), element, m_keys.size(), m_testIds.size(), before, {}, {} });
    cssNameKeysOf(element, m_keys);
    for (size_t at = m_chain.back().keys; at < m_keys.size(); ++at)
        ++m_counts[m_keys[at]];
    if (!m_tests)
        return;
    // Each entry once for the element, however many of its attributes may pass it.
    const size_t from = m_testIds.size();
    m_tests->collect(element, m_testIds);
    std::sort(m_testIds.begin() + static_cast<std::ptrdiff_t>(from), m_testIds.end());
    m_testIds.erase(std::unique(m_testIds.begin() + static_cast<std::ptrdiff_t>(from), m_testIds.end()), m_testIds.end());
    // Each entry's holders are a stack of depths, innermost last, which pop removes from the back.
    for (size_t at = from; at < m_testIds.size(); ++at)
        m_holders[m_testIds[at]].push_back(depth);
}

// The chain must not be empty. Counts are erased when they reach zero, so the maps hold only keys
// still carried.
void CssAncestorNames::pop()
{
    for (size_t at = m_chain.back().keys; at < m_keys.size(); ++at) {
        auto held = m_counts.find(m_keys[at]);
        if (--held->second == 0)
            m_counts.erase(held);
    }
    m_keys.resize(m_chain.back().keys);
    for (size_t at = m_chain.back().tests; at < m_testIds.size(); ++at) {
        auto holders = m_holders.find(m_testIds[at]);
        holders->second.pop_back();
        if (holders->second.empty())
            m_holders.erase(holders);
    }
    m_testIds.resize(m_chain.back().tests);
    for (size_t at = m_chain.back().before; at < m_beforeIds.size(); ++at) {
        auto held = m_beforeCounts.find(m_beforeIds[at]);
        if (--held->second == 0)
            m_beforeCounts.erase(held);
    }
    m_beforeIds.resize(m_chain.back().before);
    m_chain.pop_back();
}

CssAncestorNames::SiblingTests& CssAncestorNames::readSiblingTests(const pugi::xml_node& element)
{
    SiblingTests* siblings = nullptr;
    if (!m_chain.empty() && m_chain.back().element == element.parent().internal_object()) {
        siblings = &m_chain.back().childTests;
    } else {
        if (m_topTestsParent != element.parent().internal_object())
            m_topTests = {};
        m_topTestsParent = element.parent().internal_object();
        siblings = &m_topTests;
    }
    // As siblingNames(): back to the latest sibling read, the ones between added in document
    // order (nearest last); not met, all of them read afresh.
    m_walked.clear();
    pugi::xml_node before = element.previous_sibling();
    for (; before && before.internal_object() != siblings->last; before = before.previous_sibling()) {
        if (before.type() == pugi::node_element)
            m_walked.push_back(before);
    }
    // The walk ran off the start without meeting the last sibling read: the element stands before
    // it, so the whole cache restarts.
    if (!before && siblings->last) {
        siblings->holders.clear();
        siblings->previous.clear();
        siblings->held = 0;
        siblings->most = 0;
        siblings->cut = false;
    }
    // Nothing precedes the element, so no nearest sibling's entries apply.
    if (!element.previous_sibling())
        siblings->previous.clear();
    for (auto walked = m_walked.rbegin(); walked != m_walked.rend() && m_siblingTests; ++walked) {
        m_scratchIds.clear();
        m_siblingTests->collect(*walked, m_scratchIds);
        std::sort(m_scratchIds.begin(), m_scratchIds.end());
        m_scratchIds.erase(std::unique(m_scratchIds.begin(), m_scratchIds.end()), m_scratchIds.end());
        for (uint32_t entry : m_scratchIds) {
            auto& holders = siblings->holders[entry];
            // Once the cap is reached, an entry that already has a holder gets no more, and cut
            // records this. A new entry still gets its first holder, so every entry met keeps at
            // least one.
            if (siblings->held >= maxSiblingsHeld && !holders.empty()) {
                siblings->cut = true;
                continue;
            }
            holders.push_back(*walked);
            ++siblings->held;
            siblings->most = std::max(siblings->most, holders.size());
        }
        // Ends as the entries of the nearest earlier element sibling. When nothing was walked, it
        // keeps what the earlier reading left.
        siblings->previous = m_scratchIds;
    }
    // The node may be a text node; the next walk stops when it reaches it.
    if (pugi::xml_node nearest = element.previous_sibling(); nearest)
        siblings->last = nearest.internal_object();
    return *siblings;
}

// previous, cut and most are copied into members, where they describe this element until the next
// call.
const std::unordered_map<uint64_t, std::vector<pugi::xml_node>>& CssAncestorNames::siblingTestHolders(
    const pugi::xml_node& element)
{
    SiblingTests& siblings = readSiblingTests(element);
    m_previousTests = siblings.previous;
    m_testsCut = siblings.cut;
    m_mostHeld = siblings.most;
    return siblings.holders;
}

// Siblings a, b, c, d: reading c after b adds b to a's count and stops at a. Reading b again after
// d walks back past the start without meeting c, so the counts are cleared and a is counted
// afresh.
const std::unordered_map<uint64_t, uint32_t>& CssAncestorNames::siblingNames(const pugi::xml_node& element)
{
    Siblings* siblings = nullptr;
    if (!m_chain.empty() && m_chain.back().element == element.parent().internal_object()) {
        siblings = &m_chain.back().children;
    } else {
        if (m_topParent != element.parent().internal_object())
            m_topSiblings = {};
        m_topParent = element.parent().internal_object();
        siblings = &m_topSiblings;
    }
    // Back from the element to the latest sibling read: those between are added. Not met (the
    // element stands before it, or the parent's children were not read), every sibling before
    // the element is read afresh.
    m_walked.clear();
    pugi::xml_node before = element.previous_sibling();
    for (; before && before.internal_object() != siblings->last; before = before.previous_sibling()) {
        if (before.type() == pugi::node_element)
            m_walked.push_back(before);
    }
    if (!before && siblings->last)
        siblings->counts.clear();
    for (const pugi::xml_node& walked : m_walked) {
        m_scratch.clear();
        cssNameKeysOf(walked, m_scratch);
        for (uint64_t key : m_scratch)
            ++siblings->counts[key];
    }
    if (pugi::xml_node nearest = element.previous_sibling(); nearest)
        siblings->last = nearest.internal_object();
    return siblings->counts;
}

} // namespace companion
