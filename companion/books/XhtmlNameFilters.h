#pragma once

// The names (element name, id, classes) of the elements around the one being styled, followed
// down a chapter as its elements are styled in document order: a rule asking a name none of
// them carries is passed over for a lookup instead of a walk up a deep chapter, or back over
// thousands of siblings.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace companion {

class CssAttributeIndex;

// The names of an element a selector can ask of the elements above or before its subject: the
// element's name, its id and each of its classes, as keys. Two names sharing a key only let a
// rule be matched that could have been passed over.
// An attribute's key is that of its name lowered, its prefix left off.
enum class CssNameKind : uint8_t { Tag, Id, Class, Attribute, AttributeValue, AttributeWord };
uint64_t cssNameKey(CssNameKind, std::string_view name);
// The key of an attribute's whole value, or of one word of it (`word`), by its name as
// cssNameKey has it and the value lowered: an attribute compared to a value (in any case)
// carries that value's key.
uint64_t cssAttributeValueKey(bool word, std::string_view loweredName, std::string_view value);
// The keys of `element`'s names as matching reads them: its local name lowered, its id whole,
// the words of every attribute called class in any case.
void cssNameKeysOf(const pugi::xml_node& element, std::vector<uint64_t>& keys);

class CssAncestorNames {
public:
    // Holds the names of `element`'s ancestors. From the last element held (or one inside
    // it) this costs the elements left behind; anywhere else, a walk up from the element.
    void moveTo(const pugi::xml_node& element);
    // Adds `element`'s own names, as its children's ancestor.
    void push(const pugi::xml_node& element);
    // Each name held, by key, with how many of the ancestors carry it.
    const std::unordered_map<uint64_t, uint32_t>& names() const { return m_counts; }
    // How many ancestors are held.
    size_t depth() const { return m_chain.size(); }

    // Follows, besides the names, the entries of `tests` (a sieve of attribute tests some
    // rule asks of an ancestor) each ancestor may pass, found as it is pushed; none: not
    // followed. What was held is let go: the next moveTo() reads the ancestors afresh.
    void followTests(const CssAttributeIndex* tests);
    // Each entry some ancestor held may pass, with the depths (outermost 0) of those that
    // may, nearest last.
    const std::unordered_map<uint64_t, std::vector<uint32_t>>& testHolders() const { return m_holders; }
    // The ancestor held at `depth` (outermost 0).
    pugi::xml_node heldAt(size_t depth) const { return m_chain[depth].node; }

    // The names the element siblings before `element` carry, by key, with how many carry
    // each; moveTo(element) first. Asked for each child of a parent in document order, each
    // sibling's names are read once.
    const std::unordered_map<uint64_t, uint32_t>& siblingNames(const pugi::xml_node& element);

    // Follows the entries of `tests` (a sieve of attribute tests some rule asks of a sibling
    // before its subject, or before an ancestor: `ofAncestors`) the siblings before each
    // element may pass; none: not followed. What was held is let go, as by followTests().
    void followSiblingTests(const CssAttributeIndex* tests, bool ofAncestors);
    // Each entry an element sibling before `element` may pass, with those siblings, nearest
    // last; moveTo(element) first. As siblingNames(), each sibling is read once.
    const std::unordered_map<uint64_t, std::vector<pugi::xml_node>>& siblingTestHolders(const pugi::xml_node& element);
    // The entries the element sibling just before it may pass, sorted (after
    // siblingTestHolders(element)).
    const std::vector<uint32_t>& previousSiblingTests() const { return m_previousTests; }
    // Siblings kept for one parent's entries at most: past them each entry is still held, by
    // the first sibling that may pass it, but the lists are not whole (siblingTestsCut(), after
    // siblingTestHolders()), so a chapter of thousands of siblings each passing thousands of
    // tests keeps a bounded memory.
    static constexpr size_t maxSiblingsHeld = 1 << 18;
    bool siblingTestsCut() const { return m_testsCut; }
    // The most siblings before the element any one entry holds (after siblingTestHolders()):
    // a rule needing every sibling of a name to pass one of a few tests is excluded only where
    // so many pass, which needs no look at each entry where fewer do.
    size_t siblingTestsMostHeld() const { return m_mostHeld; }
    // Each entry a sibling before one of the ancestors held may pass, with how many of the
    // ancestors have such a sibling (followed `ofAncestors` only).
    const std::unordered_map<uint64_t, uint32_t>& ancestorSiblingTests() const { return m_beforeCounts; }

private:
    void pop();

    // The names of one parent's children up to `last`, the latest of them read.
    struct Siblings {
        const void* last = nullptr;
        std::unordered_map<uint64_t, uint32_t> counts;
    };
    // The sibling tests one parent's children up to `last` may pass, each with those children,
    // and those the latest of them may pass.
    struct SiblingTests {
        const void* last = nullptr;
        std::unordered_map<uint64_t, std::vector<pugi::xml_node>> holders;
        std::vector<uint32_t> previous;
        size_t held = 0;
        size_t most = 0;
        bool cut = false;
    };
    SiblingTests& readSiblingTests(const pugi::xml_node& element);

    // Outermost first, with where each one's keys start in m_keys, and its children's names
    // when asked.
    struct Held {
        const void* element;
        pugi::xml_node node;
        size_t keys;
        size_t tests;
        // Where its entries in m_beforeIds start.
        size_t before;
        Siblings children;
        SiblingTests childTests;
    };
    std::vector<Held> m_chain;
    const CssAttributeIndex* m_tests = nullptr;
    // The entries each held ancestor may pass, one run each (from Held::tests), and by entry
    // the depths passing it.
    std::vector<uint32_t> m_testIds;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_holders;
    std::vector<uint64_t> m_keys;
    std::unordered_map<uint64_t, uint32_t> m_counts;
    // The siblings of the document's root element (it has none, but a fragment's may).
    Siblings m_topSiblings;
    const void* m_topParent = nullptr;
    const CssAttributeIndex* m_siblingTests = nullptr;
    bool m_siblingTestsOfAncestors = false;
    SiblingTests m_topTests;
    const void* m_topTestsParent = nullptr;
    std::vector<uint32_t> m_previousTests;
    bool m_testsCut = false;
    size_t m_mostHeld = 0;
    // The entries a sibling before each held ancestor may pass, one run each (from
    // Held::before), and how many ancestors have each.
    std::vector<uint32_t> m_beforeIds;
    std::unordered_map<uint64_t, uint32_t> m_beforeCounts;
    std::vector<uint32_t> m_scratchIds;
    std::vector<pugi::xml_node> m_walked;
    std::vector<uint64_t> m_scratch;
};

} // namespace companion
