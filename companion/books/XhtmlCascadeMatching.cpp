#include "companion/books/XhtmlStyle.h"

#include "companion/books/XmlTree.h"

#include <algorithm>
#include <string>

// Matching the rules a sheet filed by what they exclude or by an attribute test of another
// element than their subject (an ancestor, a sibling before it), once an element is offered
// them (XhtmlCascade.cpp files the rules and offers them).

namespace companion {

void StyleSheet::markExcluded(const Bucket& bucket, const pugi::xml_node& element, size_t& stepsLeft) const
{
    m_excludedHits.clear();
    auto hit = [&](const ExcludedBy& by) {
        m_excludedMarks[by.rank] = m_excludedRound;
        m_excludedHits.push_back(by);
    };
    if (!bucket.byExcluded.empty()) {
        if (!m_elementKeysRead) {
            m_elementKeys.clear();
            cssNameKeysOf(element, m_elementKeys);
            std::sort(m_elementKeys.begin(), m_elementKeys.end());
            m_elementKeys.erase(std::unique(m_elementKeys.begin(), m_elementKeys.end()), m_elementKeys.end());
            m_elementKeysRead = true;
        }
        for (uint64_t key : m_elementKeys) {
            if (auto filed = bucket.byExcluded.find(key); filed != bucket.byExcluded.end())
                std::for_each(filed->second.begin(), filed->second.end(), hit);
        }
    }
    // The attribute tests the element's values may pass, each value read once however many
    // rules test it: a rule whose tests none passes is not marked, and applies untried.
    if (!bucket.byExcludedTest.empty()) {
        m_excludedTestsHit.clear();
        bucket.byExcludedTest.collect(element, m_excludedTestsHit);
        for (uint32_t at : m_excludedTestsHit)
            hit(bucket.excludedTests[at]);
    }
    // The element's places, each kind read once: only the compounds excluding its place are
    // marked. A place the steps leave unknown marks them all, to be judged (and found
    // unknown) one by one.
    if (!bucket.excludedPlaces.empty()) {
        m_excludedTestsHit.clear();
        CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
        bool unknown = false;
        auto collect = [&](const CssPlaceIndex& index, bool fromEnd, bool ofType) {
            if (index.empty() || unknown)
                return;
            const int64_t place = fromEnd ? CssSelector::placeFromEnd(element, ofType, steps)
                                          : CssSelector::placeAmongSiblings(element, ofType, steps);
            unknown = place == 0;
            index.collect(place, m_excludedTestsHit);
        };
        const Places& places = bucket.byExcludedPlace;
        collect(places.child, false, false);
        collect(places.type, false, true);
        collect(places.childFromEnd, true, false);
        collect(places.typeFromEnd, true, true);
        for (uint32_t at : unknown ? bucket.excludedPlaces : m_excludedTestsHit)
            hit(bucket.excludedTests[at]);
    }
    // By rank, each compound once (the index may offer one twice).
    std::sort(m_excludedHits.begin(), m_excludedHits.end(), [](const ExcludedBy& a, const ExcludedBy& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.compound < b.compound;
    });
    m_excludedHits.erase(std::unique(m_excludedHits.begin(), m_excludedHits.end(),
                             [](const ExcludedBy& a, const ExcludedBy& b) {
                                 return a.rank == b.rank && a.compound == b.compound;
                             }),
        m_excludedHits.end());
}

bool StyleSheet::matchesBelowTested(
    const Rule& rule, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps& steps) const
{
    const AboveTest& above = m_aboveTests[rank];
    if (!rule.selector.matchesSubjectCompound(element, steps))
        return false;
    const auto holders = m_ancestors.testHolders().find(above.entry);
    if (holders == m_ancestors.testHolders().end() || m_ancestors.depth() == 0)
        return false;
    // The ancestors the sieve lets by, nearest first, each a move as a walk up would be: an
    // ancestor it does not let by cannot match the compound.
    const auto parent = static_cast<uint32_t>(m_ancestors.depth() - 1);
    const std::vector<uint32_t>& depths = holders->second;
    for (auto depth = depths.rbegin(); depth != depths.rend(); ++depth) {
        if (above.child && *depth != parent)
            return false;
        if (!steps.take())
            return false;
        if (rule.selector.matchesFromCompound(above.compound, m_ancestors.heldAt(*depth), steps))
            return true;
        if (above.child)
            return false;
    }
    return false;
}

bool StyleSheet::noneExcludedMatches(const Rule& rule, uint32_t rank, const pugi::xml_node& element,
    const ElementNames& names, size_t& stepsLeft, bool& ranOut) const
{
    // Only the compounds whose names the element carries can match it: each costs a step, and
    // one of a name alone is answered by the names already read.
    auto from = std::lower_bound(m_excludedHits.begin(), m_excludedHits.end(), rank,
        [](const ExcludedBy& hit, uint32_t wanted) { return hit.rank < wanted; });
    CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
    for (; from != m_excludedHits.end() && from->rank == rank; ++from) {
        if (!steps.take()) {
            ranOut = true;
            return false;
        }
        bool matched = false;
        if (!from->alone)
            matched = rule.selector.matchesExcluded(from->compound, element, steps);
        else if (*from->alone == CssNameKind::Class)
            matched = std::binary_search(names.classes.begin(), names.classes.end(), from->name);
        else
            matched = from->name == (*from->alone == CssNameKind::Id ? names.id : std::string_view(names.tag));
        // Steps run out while judging it leave it unknown: the rule is not taken as applying.
        if (matched || steps.ranOut()) {
            ranOut = !matched;
            return false;
        }
    }
    return true;
}


bool StyleSheet::matchesAfterTested(
    const Rule& rule, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps& steps) const
{
    const BesideTest& beside = m_besideTests[rank];
    if (!rule.selector.matchesSubjectCompound(element, steps))
        return false;
    const auto& held = m_ancestors.siblingTestHolders(element);
    const auto holders = held.find(beside.entry);
    if (holders == held.end())
        return false;
    // Not every sibling that may pass is kept: the siblings are walked back as any match does.
    if (m_ancestors.siblingTestsCut())
        return rule.selector.matchesNamedSubject(element, steps);
    const std::vector<pugi::xml_node>& siblings = holders->second;
    if (beside.adjacent) {
        // The sibling just before must be the nearest that may pass the test.
        pugi::xml_node before = element.previous_sibling();
        while (before && before.type() != pugi::node_element)
            before = before.previous_sibling();
        return before == siblings.back() && steps.take()
            && rule.selector.matchesFromCompound(beside.compound, before, steps);
    }
    // The siblings the sieve lets by, nearest first, each a move as a walk back would be: a
    // sibling it does not let by cannot match the compound.
    for (auto sibling = siblings.rbegin(); sibling != siblings.rend(); ++sibling) {
        if (!steps.take())
            return false;
        if (rule.selector.matchesFromCompound(beside.compound, *sibling, steps))
            return true;
    }
    return false;
}

bool StyleSheet::matchesAfterExcluded(
    const Rule& rule, uint32_t rank, const pugi::xml_node& element, CssSelector::Steps& steps) const
{
    const BesideExcluded& beside = m_besideExcluded[rank];
    if (!rule.selector.matchesSubjectCompound(element, steps))
        return false;
    // What the siblings before may pass (and their names) read once for the element, not
    // once a rule.
    if (m_besideRead != m_excludedRound) {
        m_besideHeld = &m_ancestors.siblingTestHolders(element);
        m_besideCut = m_ancestors.siblingTestsCut();
        m_besidePrevious = m_ancestors.previousSiblingTests();
        m_besideNames = &m_ancestors.siblingNames(element);
        m_besideRead = m_excludedRound;
    }
    const auto& held = *m_besideHeld;
    // Not every sibling that may pass is kept: the siblings are walked back as any match does.
    if (m_besideCut)
        return rule.selector.matchesNamedSubject(element, steps);
    auto carriesName = [&](const pugi::xml_node& sibling) {
        m_loweredName.assign(xmlLocalName(sibling.name()));
        for (char& c : m_loweredName)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return cssNameKey(CssNameKind::Tag, m_loweredName) == beside.nameKey;
    };
    if (beside.adjacent) {
        pugi::xml_node before = element.previous_sibling();
        while (before && before.type() != pugi::node_element)
            before = before.previous_sibling();
        if (!before || !carriesName(before))
            return false;
        // The sibling just before passes none of the tests (by what the sieve let by): it
        // matches; one it may pass, it is tried.
        const std::vector<uint32_t>& previous = m_besidePrevious;
        const bool mayBeExcluded = std::any_of(beside.entries.begin(), beside.entries.end(),
            [&](uint32_t entry) { return std::binary_search(previous.begin(), previous.end(), entry); });
        return !mayBeExcluded || (steps.take() && rule.selector.matchesFromCompound(0, before, steps));
    }
    const auto& names = *m_besideNames;
    const auto named = names.find(beside.nameKey);
    const uint32_t ofName = named == names.end() ? 0 : named->second;
    if (ofName == 0)
        return false;
    // More siblings of the name than may pass any excluded test: one passes none, and matches.
    size_t mayPass = 0;
    for (uint32_t entry : beside.entries) {
        if (auto holders = held.find(entry); holders != held.end())
            mayPass += holders->second.size();
    }
    if (ofName > mayPass)
        return true;
    // Else each sibling of the name that may pass one is a move, as a walk back would be:
    // outnumbered by them, or all of them tried and none matching, no sibling matches.
    m_excludedSiblings.clear();
    for (uint32_t entry : beside.entries) {
        auto holders = held.find(entry);
        if (holders == held.end())
            continue;
        for (const pugi::xml_node& sibling : holders->second) {
            if (!steps.take())
                return false;
            if (carriesName(sibling))
                m_excludedSiblings.push_back(sibling);
        }
    }
    std::sort(m_excludedSiblings.begin(), m_excludedSiblings.end());
    m_excludedSiblings.erase(std::unique(m_excludedSiblings.begin(), m_excludedSiblings.end()), m_excludedSiblings.end());
    if (ofName > m_excludedSiblings.size())
        return true;
    for (const pugi::xml_node& sibling : m_excludedSiblings) {
        if (!steps.take())
            return false;
        if (rule.selector.matchesFromCompound(0, sibling, steps))
            return true;
    }
    return false;
}

void StyleSheet::markExcludedAbove() const
{
    for (const auto& [entry, depths] : m_ancestors.testHolders()) {
        if (entry >= m_excludedAbove.size())
            continue;
        for (uint32_t rank : m_excludedAbove[entry])
            m_excludedMarks[rank] = m_excludedRound;
    }
}

void StyleSheet::applyAboveFree(const Bucket& bucket, const pugi::xml_node& element, size_t& stepsLeft,
    std::vector<uint32_t>& applying, bool& cutShort, bool& spent) const
{
    for (const AboveFreeRun& run : bucket.aboveFree) {
        // Below no ancestor of the name the run's skeleton asks, none of its rules can match.
        if (run.ancestorKey && !m_ancestors.names().contains(*run.ancestorKey))
            continue;
        for (auto rank = run.ranks.rbegin(); rank != run.ranks.rend(); ++rank) {
            if (stepsLeft == 0) {
                spent = true;
                return;
            }
            --stepsLeft;
            if (m_excludedMarks[*rank] == m_excludedRound) {
                // An ancestor may match a compound it excludes: matched in full.
                CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
                if (m_rules[m_byRank[*rank]].selector.matchesNamedSubject(element, steps)) {
                    applying.push_back(*rank);
                    break;
                }
                cutShort = cutShort || steps.ranOut();
                continue;
            }
            // No ancestor may match what it excludes: it matches where its skeleton does, the
            // same answer for every rule of the run (a rule before it included).
            if (m_skeletonRounds[run.skeleton] != m_excludedRound) {
                CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
                const bool matched = m_skeletons[run.skeleton].matchesNamedSubject(element, steps);
                m_skeletonRounds[run.skeleton] = m_excludedRound;
                m_skeletonAnswers[run.skeleton] = matched ? 1 : steps.ranOut() ? 2 : 0;
            }
            if (m_skeletonAnswers[run.skeleton] == 1)
                applying.push_back(*rank);
            cutShort = cutShort || m_skeletonAnswers[run.skeleton] == 2;
            break;
        }
        if (spent)
            return;
    }
}

} // namespace companion
