/*
 * Files attribute-selector tests under their attribute's lowered local name and, for an element,
 * appends the ranks of every filed test its attribute values pass. Tests are compared through
 * lowered FNV-1a hashes of their values rather than the strings themselves, except for '*' tests,
 * whose needles go into a per-name CssNeedleSet trie with fail links. All add calls must come
 * before finish, which links every trie and sizes the shared seen-stamps, and finish must come
 * before collect. Collect reuses mutable buffers and a round counter, so one index serves one
 * caller at a time.
 */
#include "companion/books/XhtmlAttributeIndex.h"

#include "companion/books/XmlTree.h"

#include <algorithm>
#include <deque>

namespace companion {

namespace {

constexpr uint64_t valueHashStart = 14695981039346656037ull;

// Only ASCII letters are lowered; other bytes, including UTF-8 ones, pass through unchanged.
char loweredByte(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a, one byte lowered at a time: a value's hash grows with it, so each of its prefixes
// (or suffixes, fed from the end) is looked up as it is reached.
uint64_t hashedByte(uint64_t hash, char c)
{
    return (hash ^ static_cast<unsigned char>(loweredByte(c))) * 1099511628211ull;
}

uint64_t valueHash(std::string_view text)
{
    uint64_t hash = valueHashStart;
    for (char c : text)
        hash = hashedByte(hash, c);
    return hash;
}

uint64_t valueHashBackwards(std::string_view text)
{
    uint64_t hash = valueHashStart;
    for (auto c = text.rbegin(); c != text.rend(); ++c)
        hash = hashedByte(hash, *c);
    return hash;
}

bool isValueSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends every rank filed under the hash, or nothing when none is.
void takeFiled(const std::unordered_map<uint64_t, std::vector<uint32_t>>& filed, uint64_t key,
    std::vector<uint32_t>& out)
{
    if (auto found = filed.find(key); found != filed.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// Grows the flags so the longest filed length fits; a value of length 3 leaves at least four
// flags.
void markValueLength(std::vector<bool>& lengths, size_t length)
{
    if (lengths.size() <= length)
        lengths.resize(length + 1);
    lengths[length] = true;
}

} // namespace

uint32_t CssNeedleSet::add(std::string_view needle)
{
    uint32_t node = 0;
    for (char c : needle) {
        // A new edge is first made with target 0, then pointed at the node appended next, whose
        // index is the old node count.
        auto [edge, added] = m_edges.try_emplace(edgeKey(node, static_cast<unsigned char>(c)), 0);
        if (added) {
            edge->second = static_cast<uint32_t>(m_nodes.size());
            m_nodes.emplace_back();
        }
        node = edge->second;
    }
    // A needle added twice reaches the same node and returns the same id, so its ranks gather
    // under one id.
    if (m_nodes[node].needle == none)
        m_nodes[node].needle = m_count++;
    return m_nodes[node].needle;
}

uint32_t CssNeedleSet::next(uint32_t node, unsigned char byte) const
{
    // Follows fail links until some node has an edge on the byte; at the root with no edge the
    // walk restarts at the root.
    while (true) {
        if (auto edge = m_edges.find(edgeKey(node, byte)); edge != m_edges.end())
            return edge->second;
        if (node == 0)
            return 0;
        node = m_nodes[node].fail;
    }
}

void CssNeedleSet::finish()
{
    // Breadth first, so a node's fail link (a shorter string) is linked before it is followed.
    std::vector<std::vector<std::pair<unsigned char, uint32_t>>> children(m_nodes.size());
    // The edge key holds the parent node above its low eight bits and the byte in them.
    for (const auto& [key, child] : m_edges)
        children[key >> 8].emplace_back(static_cast<unsigned char>(key & 0xFF), child);
    std::deque<uint32_t> waiting;
    for (const auto& [byte, child] : children[0])
        waiting.push_back(child);
    while (!waiting.empty()) {
        const uint32_t node = waiting.front();
        waiting.pop_front();
        for (const auto& [byte, child] : children[node]) {
            // The fail link is the longest proper suffix that is also in the trie, found from the
            // parent's own fail link by the same byte.
            uint32_t fail = m_nodes[node].fail;
            while (true) {
                if (auto edge = m_edges.find(edgeKey(fail, byte));
                    edge != m_edges.end() && edge->second != child) {
                    fail = edge->second;
                    break;
                }
                if (fail == 0) {
                    break;
                }
                fail = m_nodes[fail].fail;
            }
            m_nodes[child].fail = fail;
            // Output points at the nearest node down the fail chain that ends a needle, so every
            // needle ending at a position can be reported.
            m_nodes[child].output = m_nodes[fail].needle != none ? fail : m_nodes[fail].output;
            waiting.push_back(child);
        }
    }
}

void CssAttributeIndex::add(std::string_view name, char test, std::string_view value, uint32_t rank)
{
    std::string key(xmlLocalName(std::string(name).c_str()));
    std::transform(key.begin(), key.end(), key.begin(), loweredByte);
    OfName& filed = m_byName[key];
    // Each test character is the one between the name and '=' in the selector; any other, such as
    // the bare presence test, falls to the default.
    switch (test) {
    case '=':
        filed.exact[valueHash(value)].push_back(rank);
        break;
    case '~':
        // A word with a space in it, or none, is in no value's words: the rule never applies.
        if (!value.empty() && std::none_of(value.begin(), value.end(), isValueSpace))
            filed.words[valueHash(value)].push_back(rank);
        break;
    case '|':
        filed.dashed[valueHash(value)].push_back(rank);
        // An empty '|' value still marks length 0, so it matches an empty value or one starting
        // with '-'.
        markValueLength(filed.dashedLengths, value.size());
        break;
    case '^':
    case '$':
    case '*':
        // An empty value starts, ends and is held in no value, as the test reads it.
        if (value.empty())
            break;
        if (test == '^') {
            filed.prefixes[valueHash(value)].push_back(rank);
            markValueLength(filed.prefixLengths, value.size());
        } else if (test == '$') {
            filed.suffixes[valueHashBackwards(value)].push_back(rank);
            markValueLength(filed.suffixLengths, value.size());
        } else {
            std::string needle(value);
            std::transform(needle.begin(), needle.end(), needle.begin(), loweredByte);
            const uint32_t id = filed.needles.add(needle);
            if (filed.byNeedle.size() <= id)
                filed.byNeedle.resize(id + 1);
            filed.byNeedle[id].push_back(rank);
        }
        break;
    default:
        filed.present.push_back(rank);
        break;
    }
}

void CssAttributeIndex::finish()
{
    size_t needles = 0;
    for (auto& [name, filed] : m_byName) {
        filed.needles.finish();
        needles = std::max<size_t>(needles, filed.needles.size());
    }
    // One stamp per needle id of the largest trie, shared by every name's trie.
    m_seen.assign(needles, 0);
}

void CssAttributeIndex::collect(const pugi::xml_node& element, std::vector<uint32_t>& out) const
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const std::string_view local = xmlLocalName(attribute.name());
        // The lowered name is built in a reused buffer to match the keys add filed.
        m_name.assign(local);
        std::transform(m_name.begin(), m_name.end(), m_name.begin(), loweredByte);
        if (auto filed = m_byName.find(m_name); filed != m_byName.end())
            collectValue(filed->second, attribute.value(), out);
    }
}

void CssAttributeIndex::collectValue(
    const OfName& filed, std::string_view value, std::vector<uint32_t>& out) const
{
    // A presence test passes for any value, including an empty one.
    out.insert(out.end(), filed.present.begin(), filed.present.end());
    if (!filed.exact.empty())
        takeFiled(filed.exact, valueHash(value), out);
    if (!filed.words.empty()) {
        // Each space-separated word is looked up once per occurrence, so a word repeated in the
        // value yields its ranks again.
        for (size_t at = 0; at < value.size();) {
            while (at < value.size() && isValueSpace(value[at]))
                ++at;
            size_t end = at;
            while (end < value.size() && !isValueSpace(value[end]))
                ++end;
            if (end > at)
                takeFiled(filed.words, valueHash(value.substr(at, end - at)), out);
            at = end;
        }
    }
    // Each prefix (suffix) at a length some value of these tests has: the value's bytes are
    // read once, however many tests there are.
    if (!filed.dashed.empty() || !filed.prefixes.empty()) {
        // Neither length list is empty here, since a filed test always marks a length. For value
        // "en-US" with only a '|' test of "en", the lengths run to 2, and at length 2 the next
        // byte is '-', so "en" matches.
        const size_t longest
            = std::min(value.size(), std::max(filed.dashedLengths.size(), filed.prefixLengths.size()) - 1);
        uint64_t hash = valueHashStart;
        for (size_t length = 0; length <= longest; ++length) {
            if (length > 0)
                hash = hashedByte(hash, value[length - 1]);
            const bool dashEnds = length == value.size() || value[length] == '-';
            if (dashEnds && length < filed.dashedLengths.size() && filed.dashedLengths[length])
                takeFiled(filed.dashed, hash, out);
            if (length < filed.prefixLengths.size() && filed.prefixLengths[length])
                takeFiled(filed.prefixes, hash, out);
        }
    }
    if (!filed.suffixes.empty()) {
        // Suffixes are hashed from the value's end inward, the same order valueHashBackwards used
        // in add.
        const size_t longest = std::min(value.size(), filed.suffixLengths.size() - 1);
        uint64_t hash = valueHashStart;
        for (size_t length = 1; length <= longest; ++length) {
            hash = hashedByte(hash, value[value.size() - length]);
            if (filed.suffixLengths[length])
                takeFiled(filed.suffixes, hash, out);
        }
    }
    if (!filed.needles.empty()) {
        // When the round counter wraps to 0, the stamps are cleared and counting restarts at 1, so
        // no stamp left from before the wrap equals the new round.
        if (++m_round == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_round = 1;
        }
        filed.needles.find(value, m_seen, m_round, [&](uint32_t needle) {
            out.insert(out.end(), filed.byNeedle[needle].begin(), filed.byNeedle[needle].end());
        });
    }
}

} // namespace companion
