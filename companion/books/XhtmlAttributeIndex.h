#pragma once

// Rules filed by an attribute test of their subject ([lang], [title="a"], [class~=a],
// [lang|=en], [src^=a], [src$=a], [title*=a]), so an element is offered only the rules whose
// test one of its attributes can pass, not every rule of its names. A sheet of thousands of
// `[title*=…]` rules over as many paragraphs then costs each paragraph a look at its own
// attributes' values, not a test of every rule.
//
// The filing is a sieve, not the test: names and values are compared without case (and a
// name by its part after any prefix), and keys are hashes, so a rule offered may still fail
// its own test; a rule whose test some attribute passes is always offered.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace companion {

// The needles of `*=` tests of one attribute name, found in a value by one pass over it
// (each byte read once, whatever the number of needles: an Aho–Corasick automaton).
class CssNeedleSet {
public:
    // Adds `needle` (lowered, not empty) and answers its id, what find() reports for it: the
    // same needle added twice has one id, ids counted from 0.
    uint32_t add(std::string_view needle);
    uint32_t size() const { return m_count; }
    // Links the needles; add() no more after it.
    void finish();
    bool empty() const { return m_nodes.size() <= 1; }
    // Calls `found(id)` once for each needle `value` (compared lowered) holds. `seen` holds a
    // mark for each id, `round` this call's (a mark not left in `seen` before).
    template <class Found>
    void find(std::string_view value, std::vector<uint32_t>& seen, uint32_t round, Found&& found) const;

private:
    struct Node {
        uint32_t fail = 0;
        // The nearest node on the fail chain (itself aside) that ends a needle; 0 for none.
        uint32_t output = 0;
        // The needle it ends, or none.
        uint32_t needle = none;
    };
    static constexpr uint32_t none = UINT32_MAX;
    static uint64_t edgeKey(uint32_t node, unsigned char byte) { return uint64_t(node) << 8 | byte; }
    uint32_t next(uint32_t node, unsigned char byte) const;

    std::vector<Node> m_nodes { Node {} };
    uint32_t m_count = 0;
    std::unordered_map<uint64_t, uint32_t> m_edges;
};

class CssAttributeIndex {
public:
    // Files the rule of rank `rank` by its test of the attribute `name` (as a selector writes
    // it, "epub:type" or "type"): `test` 0 for presence, else '=', '~', '|', '^', '$' or '*'.
    // A rank is any number its user files by (a sheet files a :not()'s test by its place in a
    // list of them).
    void add(std::string_view name, char test, std::string_view value, uint32_t rank);
    // Before collecting; add() no more after it.
    void finish();
    bool empty() const { return m_byName.empty(); }

    // Appends the ranks of the rules an attribute of `element` may pass, in no order, some
    // more than once. Not to be called from two threads at once (it keeps marks).
    void collect(const pugi::xml_node& element, std::vector<uint32_t>& out) const;

private:
    using Filed = std::unordered_map<uint64_t, std::vector<uint32_t>>;
    // The tests of one attribute name, lowered, without its prefix.
    struct OfName {
        std::vector<uint32_t> present;
        Filed exact;
        Filed words;
        // '|', '^' and '$' by the hash of their value (of its bytes from the end, for '$');
        // a value is looked up at each length some test's value has.
        Filed dashed;
        Filed prefixes;
        Filed suffixes;
        std::vector<bool> dashedLengths;
        std::vector<bool> prefixLengths;
        std::vector<bool> suffixLengths;
        CssNeedleSet needles;
        std::vector<std::vector<uint32_t>> byNeedle;
    };
    void collectValue(const OfName&, std::string_view value, std::vector<uint32_t>& out) const;

    std::unordered_map<std::string, OfName> m_byName;
    mutable std::vector<uint32_t> m_seen;
    mutable uint32_t m_round = 0;
    mutable std::string m_name;
};

template <class Found>
void CssNeedleSet::find(
    std::string_view value, std::vector<uint32_t>& seen, uint32_t round, Found&& found) const
{
    uint32_t node = 0;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        node = next(node, byte);
        // The needles ending here: this node's and those down its output chain. A needle met
        // before in this value was met with all those below it, so the walk stops there.
        for (uint32_t at = m_nodes[node].needle != none ? node : m_nodes[node].output; at != 0;
             at = m_nodes[at].output) {
            const uint32_t needle = m_nodes[at].needle;
            if (seen[needle] == round)
                break;
            seen[needle] = round;
            found(needle);
        }
    }
}

} // namespace companion
