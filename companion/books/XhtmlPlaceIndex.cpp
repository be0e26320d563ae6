/*
 * Files each rule's place test an+b under its rank and answers which ranks a place (from 1)
 * passes. add() only queues a rule; finish() files the queue, and collect() reads only what
 * finish() filed, so it must run between them. A rule with a = 0 goes by its exact b. Any other
 * goes either by its a, in runs keyed by b's remainder modulo |a|, or by its b, keyed by a,
 * whichever key more queued rules share. collect() reads all three stores in turn.
 */
#include "companion/books/XhtmlPlaceIndex.h"

#include <algorithm>
#include <cstdlib>

namespace companion {

namespace {

// C++'s % keeps the dividend's sign (-1 % 3 is -1), so a negative result is moved into [0,
// modulus): -1 becomes 2.
int64_t remainder(int64_t value, int64_t modulus)
{
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

} // namespace

void CssPlaceIndex::add(int64_t a, int64_t b, uint32_t rank)
{
    m_pending.push_back({ a, b, rank });
    ++m_size;
}

void CssPlaceIndex::finish()
{
    std::unordered_map<int64_t, size_t> sharingStep;
    std::unordered_map<int64_t, size_t> sharingOffset;
    for (const Filed& filed : m_pending) {
        if (filed.a != 0) {
            ++sharingStep[filed.a];
            ++sharingOffset[filed.b];
        }
    }
    std::unordered_map<int64_t, size_t> stepAt;
    std::unordered_map<int64_t, size_t> offsetAt;
    for (const Filed& filed : m_pending) {
        if (filed.a == 0) {
            m_exact[filed.b].push_back(filed.rank);
        } else if (sharingOffset[filed.b] > sharingStep[filed.a]) {
            auto [at, added] = offsetAt.try_emplace(filed.b, m_byOffsets.size());
            if (added)
                m_byOffsets.push_back({ filed.b, {}, {} });
            OfOffset& offset = m_byOffsets[at->second];
            offset.all.push_back(filed.rank);
            offset.byStep[filed.a].push_back(filed.rank);
        } else {
            auto [at, added] = stepAt.try_emplace(filed.a, m_bySteps.size());
            if (added)
                m_bySteps.push_back({ filed.a, {} });
            // For 3n+5 the run key is 5 mod 3 = 2, so place 8 (also 2 mod 3) finds it, and 5 <= 8
            // passes it with n = 1.
            m_bySteps[at->second].byRemainder[remainder(filed.b, std::abs(filed.a))].emplace_back(filed.b, filed.rank);
        }
    }
    for (OfStep& step : m_bySteps) {
        for (auto& [key, run] : step.byRemainder)
            std::sort(run.begin(), run.end());
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
}

void CssPlaceIndex::collect(int64_t place, std::vector<uint32_t>& out) const
{
    // Places count from 1, so zero or a negative place collects nothing.
    if (place <= 0)
        return;
    if (auto exact = m_exact.find(place); exact != m_exact.end())
        out.insert(out.end(), exact->second.begin(), exact->second.end());
    for (const OfStep& step : m_bySteps) {
        auto run = step.byRemainder.find(remainder(place, std::abs(step.a)));
        if (run == step.byRemainder.end())
            continue;
        const auto& filed = run->second;
        // Place i = an + b for some n >= 0: b <= i when a > 0, b >= i when a < 0.
        if (step.a > 0) {
            for (auto at = filed.begin(); at != filed.end() && at->first <= place; ++at)
                out.push_back(at->second);
        } else {
            auto from = std::lower_bound(filed.begin(), filed.end(), std::pair<int64_t, uint32_t>(place, 0));
            for (; from != filed.end(); ++from)
                out.push_back(from->second);
        }
    }
    for (const OfOffset& offset : m_byOffsets)
        collectOffset(offset, place, out);
}

void CssPlaceIndex::collectOffset(const OfOffset& offset, int64_t place, std::vector<uint32_t>& out) const
{
    const int64_t difference = place - offset.b;
    if (difference == 0) {
        out.insert(out.end(), offset.all.begin(), offset.all.end());
        return;
    }
    // Only an a of the difference's sign, dividing it, reaches this place (n = difference / a).
    const int64_t sign = difference > 0 ? 1 : -1;
    const int64_t size = difference * sign;
    auto take = [&](int64_t step) {
        if (auto found = offset.byStep.find(step); found != offset.byStep.end())
            out.insert(out.end(), found->second.begin(), found->second.end());
    };
    // Whichever is fewer: the a's filed here, or the divisors of the difference.
    if (offset.byStep.size() * offset.byStep.size() < static_cast<size_t>(size)) {
        for (const auto& [step, ranks] : offset.byStep) {
            if (step * sign > 0 && size % (step * sign) == 0)
                out.insert(out.end(), ranks.begin(), ranks.end());
        }
        return;
    }
    // For a difference of 12 the divisor pairs are 1 and 12, 2 and 6, 3 and 4, each looked up with
    // the difference's sign.
    for (int64_t divisor = 1; divisor * divisor <= size; ++divisor) {
        if (size % divisor != 0)
            continue;
        take(divisor * sign);
        if (divisor * divisor != size)
            take(size / divisor * sign);
    }
}

} // namespace companion
