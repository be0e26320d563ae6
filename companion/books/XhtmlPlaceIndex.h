#pragma once

// Rules filed by the an+b of their subject's place test (:nth-child(an+b), :nth-of-type(an+b)
// and the first-child kin), so an element at place i is offered only the rules whose test its
// place passes, not every rule of its names. A sheet of thousands of `p:nth-child(kn)` rules
// over as many paragraphs then costs each paragraph its divisors, not the whole sheet.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace companion {

class CssPlaceIndex {
public:
    // Files the rule of rank `rank` by its test an+b; `finish()` before collecting.
    void add(int64_t a, int64_t b, uint32_t rank);
    void finish();
    bool empty() const { return m_size == 0; }

    // Appends the ranks of the rules whose test place `place` (from 1) passes, in no order.
    void collect(int64_t place, std::vector<uint32_t>& out) const;

private:
    struct Filed {
        int64_t a;
        int64_t b;
        uint32_t rank;
    };
    // The rules of one a (not 0) by b's remainder modulo |a|, each run sorted by b: a place
    // with that remainder takes those at or below it (a > 0), or at or above it (a < 0).
    struct OfStep {
        int64_t a;
        std::unordered_map<int64_t, std::vector<std::pair<int64_t, uint32_t>>> byRemainder;
    };
    // The rules of one b (a not 0), by a: a place i takes those whose a divides i - b on the
    // side its sign allows, all of them at i = b.
    struct OfOffset {
        int64_t b;
        std::vector<uint32_t> all;
        std::unordered_map<int64_t, std::vector<uint32_t>> byStep;
    };

    void collectOffset(const OfOffset&, int64_t place, std::vector<uint32_t>& out) const;

    std::vector<Filed> m_pending;
    size_t m_size = 0;
    // a = 0: by b.
    std::unordered_map<int64_t, std::vector<uint32_t>> m_exact;
    // Each rule with a not 0 goes where fewer distinct keys are looked at per place: by its
    // a when more rules share its a than its b (2n+1, 2n+2…), else by its b (n, 2n, 3n…).
    std::vector<OfStep> m_bySteps;
    std::vector<OfOffset> m_byOffsets;
};

} // namespace companion
