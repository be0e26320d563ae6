#include "companion/books/XhtmlStyle.h"

#include "companion/books/XmlTree.h"

#include <algorithm>
#include <iterator>
#include <optional>

// The cascade of a sheet's rules over a document's elements: the rules filed by what their
// subject must be or carry, and each element offered only those it may match (XhtmlStyle.cpp
// reads the sheet; XhtmlCascadeMatching.cpp matches the rules filed by what they exclude or by
// another element's attribute test).

namespace companion {

namespace {

std::string asciiLowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// "class" in any case (the bits of case alone set apart).
bool isClassAttribute(std::string_view name)
{
    return name.size() == 5 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'l' && (name[2] | 0x20) == 'a'
        && (name[3] | 0x20) == 's' && (name[4] | 0x20) == 's';
}

// Calls `each(word)` for the words of a class attribute (or any value a word test reads),
// apart as a class test splits them.
template <class Each> void forEachClassWord(std::string_view value, Each&& each)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    for (size_t at = 0; at < value.size();) {
        while (at < value.size() && space(value[at]))
            ++at;
        size_t end = at;
        while (end < value.size() && !space(value[end]))
            ++end;
        if (end > at)
            each(value.substr(at, end - at));
        at = end;
    }
}

// The rules of `filed` under a name one of the `held` carries, walking whichever side is
// smaller: a sheet of thousands of names asked, or a chapter whose ancestors (siblings) carry
// thousands.
template <class Rules, class Held>
void askHeld(const std::unordered_map<uint64_t, Rules>& filed, const std::unordered_map<uint64_t, Held>& held,
    std::vector<const Rules*>& asked)
{
    if (filed.size() <= held.size()) {
        for (const auto& [key, rules] : filed) {
            if (held.contains(key))
                asked.push_back(&rules);
        }
    } else {
        for (const auto& [key, holders] : held) {
            if (auto rules = filed.find(key); rules != filed.end())
                asked.push_back(&rules->second);
        }
    }
}

// Whether a selector's subject asks no name beyond the one its bucket is found by (StyleSheet::
// buildIndex picks an id, else a class, else an element name): every element offered the
// bucket carries its names.
bool asksOnlyItsBucket(const CssSelector& selector)
{
    if (!selector.subjectIds().empty())
        return selector.subjectIds().size() == 1 && selector.subjectClasses().empty() && selector.subjectTag().empty();
    if (!selector.subjectClasses().empty())
        return selector.subjectClasses().size() == 1 && selector.subjectTag().empty();
    return true;
}

// The key a test is filed by in the sieve of ancestors' tests: what the sieve reads of it (the
// name lowered without its prefix, the kind, the value lowered), so tests alike share one.
std::string ancestorTestKey(const CssSelector::AttributeTest& test)
{
    std::string key = asciiLowered(xmlLocalName(std::string(test.name).c_str()));
    key += '\0';
    key += test.test;
    key += asciiLowered(test.value);
    return key;
}

} // namespace

void StyleSheet::buildIndex() const
{
    m_byId.clear();
    m_byClass.clear();
    m_byTag.clear();
    m_universal = {};
    m_subjectsOnly = true;
    // The cascade's order, decided once: each element merges the rules it matches by rank,
    // rather than sorting them.
    m_byRank.resize(m_rules.size());
    for (size_t at = 0; at < m_rules.size(); ++at)
        m_byRank[at] = static_cast<uint32_t>(at);
    std::stable_sort(m_byRank.begin(), m_byRank.end(), [this](uint32_t a, uint32_t b) {
        return m_rules[a].selector.specificity() < m_rules[b].selector.specificity();
    });
    m_filedByExcluded.assign(m_byRank.size(), false);
    m_aboveKeysAt.assign(1, 0);
    m_aboveKeyList.clear();
    for (uint32_t rule : m_byRank) {
        const size_t from = m_aboveKeyList.size();
        m_rules[rule].selector.addAncestorKeys(m_aboveKeyList);
        std::sort(m_aboveKeyList.begin() + static_cast<std::ptrdiff_t>(from), m_aboveKeyList.end());
        m_aboveKeyList.erase(std::unique(m_aboveKeyList.begin() + static_cast<std::ptrdiff_t>(from), m_aboveKeyList.end()),
            m_aboveKeyList.end());
        m_aboveKeysAt.push_back(static_cast<uint32_t>(m_aboveKeyList.size()));
    }
    m_excludedMarks.assign(m_byRank.size(), 0);
    m_excludedRound = 0;
    m_besideRead = 0;
    m_namedKeys.clear();
    m_ancestorTests = {};
    m_aboveTests.assign(m_byRank.size(), {});
    std::unordered_map<std::string, uint32_t> ancestorTestEntries;
    auto ancestorEntry = [&](const CssSelector::AttributeTest& test) {
        const auto [at, added] = ancestorTestEntries.try_emplace(
            ancestorTestKey(test), static_cast<uint32_t>(ancestorTestEntries.size()));
        if (added)
            m_ancestorTests.add(test.name, test.test, test.value, at->second);
        return at->second;
    };
    m_excludedAbove.clear();
    m_anyExcludedAbove = false;
    m_skeletons.clear();
    std::unordered_map<std::string, uint32_t> skeletonIds;
    // By bucket, its runs of rules excluding ancestors' tests, by declarations and skeleton.
    std::unordered_map<const Bucket*, std::unordered_map<uint64_t, size_t>> aboveRuns;
    std::vector<CssSelector::AttributeTest> excludedAbove;
    m_siblingTests = {};
    m_besideTests.assign(m_byRank.size(), {});
    std::unordered_map<std::string, uint32_t> siblingTestEntries;
    bool siblingTestsOfAncestors = false;
    m_besideExcluded.assign(m_byRank.size(), {});
    std::string besideName;
    std::vector<CssSelector::AttributeTest> excludedBeside;
    // By bucket, its free rules' runs by declarations.
    std::unordered_map<const Bucket*, std::unordered_map<uint32_t, size_t>> freeRuns;
    std::vector<CssSelector::Excluded> excluded;
    std::vector<std::string> tested;
    foldRules(ancestorEntry, [&](const CssSelector::AttributeTest& test) {
        const auto [at, added]
            = siblingTestEntries.try_emplace(ancestorTestKey(test), static_cast<uint32_t>(siblingTestEntries.size()));
        if (added)
            m_siblingTests.add(test.name, test.test, test.value, at->second);
        return at->second;
    }, skeletonIds, siblingTestsOfAncestors);
    for (size_t rank = 0; rank < m_byRank.size(); ++rank) {
        const CssSelector& selector = m_rules[m_byRank[rank]].selector;
        Bucket& bucket = !selector.subjectId().empty() ? m_byId[selector.subjectId()]
            : !selector.subjectClass().empty()         ? m_byClass[selector.subjectClass()]
            : !selector.subjectTag().empty()           ? m_byTag[selector.subjectTag()]
                                                       : m_universal;
        selector.addNameKeys(m_namedKeys);
        selector.addAttributeNames(tested);
        const bool subjectOnly = selector.readsOnlyItsSubject();
        bucket.subjectsOnly = bucket.subjectsOnly && subjectOnly;
        m_subjectsOnly = m_subjectsOnly && subjectOnly;
        excludedBeside.clear();
        if (selector.siblingExclusions(besideName, excludedBeside)) {
            // Whether an earlier sibling matches its sibling compound is read off what the
            // siblings may pass, kept per parent as they are read: 1,000
            // `p:not([title*=xN]) ~ p` are not each walked back over every paragraph.
            BesideExcluded& filed = m_besideExcluded[rank];
            filed.nameKey = cssNameKey(CssNameKind::Tag, asciiLowered(besideName));
            filed.adjacent = selector.siblingAdjacent();
            for (const auto& test : excludedBeside) {
                const auto [at, added]
                    = siblingTestEntries.try_emplace(ancestorTestKey(test), static_cast<uint32_t>(siblingTestEntries.size()));
                if (added)
                    m_siblingTests.add(test.name, test.test, test.value, at->second);
                filed.entries.push_back(at->second);
            }
            std::sort(filed.entries.begin(), filed.entries.end());
            filed.entries.erase(std::unique(filed.entries.begin(), filed.entries.end()), filed.entries.end());
        }
        if (const uint32_t fold = m_foldOf[rank]; fold != UINT32_MAX) {
            // Offered whole, by its skeleton, where its first rule is filed.
            if (m_folds[fold].ranks.front() == rank)
                bucket.folds.push_back(fold);
            continue;
        }
        excludedAbove.clear();
        if (!selector.firstLine() && !selector.firstLetter() && asksOnlyItsBucket(selector)
            && selector.ancestorExclusions(excludedAbove)) {
            // Its ancestors' :not()s of attribute tests filed by what they exclude: below
            // ancestors none of which may pass them, the rule matches as its skeleton does, and
            // 2,000 `div:not([title*=xN]) > p` are answered by one match of `div > p`.
            for (const auto& test : excludedAbove) {
                const uint32_t entry = ancestorEntry(test);
                if (m_excludedAbove.size() <= entry)
                    m_excludedAbove.resize(entry + 1);
                if (m_excludedAbove[entry].empty() || m_excludedAbove[entry].back() != rank)
                    m_excludedAbove[entry].push_back(static_cast<uint32_t>(rank));
            }
            CssSelector skeleton = selector.withoutAncestorExclusions();
            const auto [known, newSkeleton]
                = skeletonIds.try_emplace(skeleton.structureKey(), static_cast<uint32_t>(m_skeletons.size()));
            if (newSkeleton)
                m_skeletons.push_back(std::move(skeleton));
            const Rule& rule = m_rules[m_byRank[rank]];
            const auto [run, newRun] = aboveRuns[&bucket].try_emplace(
                uint64_t(rule.declarations) << 32 | known->second, bucket.aboveFree.size());
            if (newRun)
                bucket.aboveFree.push_back({ known->second, selector.ancestorKey(), {} });
            bucket.aboveFree[run->second].ranks.push_back(static_cast<uint32_t>(rank));
            bucket.aboveFreeReadSiblings = bucket.aboveFreeReadSiblings || rule.readsSiblings;
            m_anyExcludedAbove = true;
        } else if (auto test = selector.subjectPlaceTest()) {
            // Matched in full once its place passes, ancestors and all; a rule asking a name
            // of an ancestor is offered only below an element carrying it, or every first
            // child would try every `.kN p > span:first-child`.
            const auto key = selector.ancestorKey();
            Places& filed = key ? bucket.placedByAncestor[*key] : bucket.placed;
            CssPlaceIndex& places = test->fromEnd ? (test->ofType ? filed.typeFromEnd : filed.childFromEnd)
                                                  : (test->ofType ? filed.type : filed.child);
            places.add(test->a, test->b, static_cast<uint32_t>(rank));
            auto sameNames = [&](uint32_t other) {
                const CssSelector& kept = m_rules[m_byRank[other]].selector;
                return kept.subjectTag() == selector.subjectTag() && kept.subjectIds() == selector.subjectIds()
                    && kept.subjectClasses() == selector.subjectClasses();
            };
            if (!bucket.manyPlaceNames && std::none_of(bucket.placeNames.begin(), bucket.placeNames.end(), sameNames)) {
                bucket.placeNames.push_back(static_cast<uint32_t>(rank));
                bucket.manyPlaceNames = bucket.placeNames.size() > maxPlaceNames;
            }
        } else if (auto attribute = selector.subjectAttributeTest()) {
            bucket.byAttribute.add(attribute->name, attribute->test, attribute->value, static_cast<uint32_t>(rank));
        } else if (auto key = selector.ancestorKey(); key && selector.ancestorKeyNamesIdOrClass()) {
            bucket.byAncestor[*key].push_back(static_cast<uint32_t>(rank));
        } else if (auto above = selector.ancestorAttributeTest()) {
            // Offered only below an ancestor that may pass the test: thousands of `[title*=xN] p`
            // are not each walked up a deep chapter for every paragraph.
            const uint32_t entry = ancestorEntry(above->test);
            bucket.byAncestorTest[entry].push_back(static_cast<uint32_t>(rank));
            m_aboveTests[rank] = { entry, above->compound, above->nearest, above->child };
        } else if (auto beside = selector.siblingAttributeTest()) {
            // Offered only after a sibling that may pass the test (before an ancestor, for a
            // compound left of the ancestors'): thousands of `[data-aN] ~ [title*=bN] ~ p`
            // are not each walked back over thousands of paragraphs.
            const auto [at, added] = siblingTestEntries.try_emplace(
                ancestorTestKey(beside->test), static_cast<uint32_t>(siblingTestEntries.size()));
            if (added)
                m_siblingTests.add(beside->test.name, beside->test.test, beside->test.value, at->second);
            auto& filed = !beside->ofSubject ? bucket.byAncestorSiblingTest
                : beside->adjacent           ? bucket.byAdjacentTest
                                             : bucket.bySiblingTest;
            filed[at->second].push_back(static_cast<uint32_t>(rank));
            siblingTestsOfAncestors = siblingTestsOfAncestors || !beside->ofSubject;
            m_besideTests[rank] = { at->second, beside->compound, beside->nearest && beside->ofSubject, beside->adjacent };
        } else if (key) {
            bucket.byAncestor[*key].push_back(static_cast<uint32_t>(rank));
        } else if (auto key = selector.siblingKey()) {
            bucket.bySibling[*key].push_back(static_cast<uint32_t>(rank));
        } else {
            bucket.open.push_back(static_cast<uint32_t>(rank));
        }
        // However it is offered (to all of its names, or by an attribute test of its own), a
        // rule of :not()s is also filed by what they exclude.
        excluded.clear();
        if (selector.negatedNames(excluded)) {
            m_filedByExcluded[rank] = true;
            for (const auto& entry : excluded) {
                const ExcludedBy by { static_cast<uint32_t>(rank), entry.compound, entry.alone, entry.name };
                if (entry.placed) {
                    Places& places = bucket.byExcludedPlace;
                    CssPlaceIndex& index = entry.fromEnd ? (entry.ofType ? places.typeFromEnd : places.childFromEnd)
                                                         : (entry.ofType ? places.type : places.child);
                    index.add(entry.a, entry.b, static_cast<uint32_t>(bucket.excludedTests.size()));
                    bucket.excludedPlaces.push_back(static_cast<uint32_t>(bucket.excludedTests.size()));
                    bucket.excludedTests.push_back(by);
                    continue;
                }
                if (!entry.attribute) {
                    bucket.byExcluded[entry.key].push_back(by);
                    continue;
                }
                bucket.byExcludedTest.add(entry.attribute->name, entry.attribute->test, entry.attribute->value,
                    static_cast<uint32_t>(bucket.excludedTests.size()));
                bucket.excludedTests.push_back(by);
            }
            // Open to every element of the bucket's name and asking no more of it: whether it
            // applies is only whether a compound it excludes matches.
            if (!bucket.open.empty() && bucket.open.back() == rank && asksOnlyItsBucket(selector)
                && !selector.firstLine() && !selector.firstLetter()) {
                bucket.open.pop_back();
                const Rule& rule = m_rules[m_byRank[rank]];
                auto& runs = freeRuns[&bucket];
                const auto [run, added] = runs.try_emplace(rule.declarations, bucket.free.size());
                if (added)
                    bucket.free.emplace_back();
                bucket.free[run->second].push_back(static_cast<uint32_t>(rank));
                bucket.freeReadSiblings = bucket.freeReadSiblings || rule.readsSiblings;
            }
        }
    }
    std::sort(m_namedKeys.begin(), m_namedKeys.end());
    m_namedKeys.erase(std::unique(m_namedKeys.begin(), m_namedKeys.end()), m_namedKeys.end());
    m_classValueRead = std::find(tested.begin(), tested.end(), "class") != tested.end();
    m_idValueRead = std::find(tested.begin(), tested.end(), "id") != tested.end();
    auto finishPlaces = [](Places& places) {
        for (CssPlaceIndex* index : { &places.child, &places.type, &places.childFromEnd, &places.typeFromEnd })
            index->finish();
    };
    auto finish = [&](Bucket& bucket) {
        bucket.byAttribute.finish();
        bucket.byExcludedTest.finish();
        finishPlaces(bucket.byExcludedPlace);
        finishPlaces(bucket.placed);
        for (auto& [key, places] : bucket.placedByAncestor)
            finishPlaces(places);
    };
    for (auto* buckets : { &m_byId, &m_byClass, &m_byTag }) {
        for (auto& [name, bucket] : *buckets)
            finish(bucket);
    }
    finish(m_universal);
    m_foldSubjectTests.finish();
    m_foldMarks.assign(m_folds.size(), 0);
    m_foldsMarked = 0;
    m_foldsByAncestorTest.resize(ancestorTestEntries.size());
    m_foldsBySiblingTest.resize(siblingTestEntries.size());
    m_foldsByPreviousTest.resize(siblingTestEntries.size());
    m_foldsByAncestorSiblingTest.resize(siblingTestEntries.size());
    m_foldsByCountedTest.resize(siblingTestEntries.size());
    m_foldComposed.assign(m_folds.size(), {});
    m_foldComposedRound.assign(m_folds.size(), 0);
    m_ancestorTests.finish();
    m_ancestors.followTests(ancestorTestEntries.empty() ? nullptr : &m_ancestorTests);
    m_excludedAbove.resize(ancestorTestEntries.size());
    m_skeletonRounds.assign(m_skeletons.size(), 0);
    m_skeletonAnswers.assign(m_skeletons.size(), 0);
    m_siblingTests.finish();
    m_ancestors.followSiblingTests(siblingTestEntries.empty() ? nullptr : &m_siblingTests, siblingTestsOfAncestors);
    std::sort(m_readAttributes.begin(), m_readAttributes.end());
    m_readAttributes.erase(std::unique(m_readAttributes.begin(), m_readAttributes.end()), m_readAttributes.end());
    m_indexBuilt = true;
}

const std::vector<uint32_t>& StyleSheet::candidates(const Bucket& bucket, const pugi::xml_node& element) const
{
    if (bucket.byAncestor.empty() && bucket.byAncestorTest.empty() && bucket.bySibling.empty()
        && bucket.byAttribute.empty() && bucket.bySiblingTest.empty() && bucket.byAdjacentTest.empty()
        && bucket.byAncestorSiblingTest.empty())
        return bucket.open;
    m_asked.clear();
    if (!bucket.byAncestor.empty())
        askHeld(bucket.byAncestor, m_ancestors.names(), m_asked);
    if (!bucket.byAncestorTest.empty())
        askHeld(bucket.byAncestorTest, m_ancestors.testHolders(), m_asked);
    if (!bucket.bySibling.empty())
        askHeld(bucket.bySibling, m_ancestors.siblingNames(element), m_asked);
    if (!bucket.bySiblingTest.empty() || !bucket.byAdjacentTest.empty()) {
        const auto& held = m_ancestors.siblingTestHolders(element);
        if (!bucket.bySiblingTest.empty())
            askHeld(bucket.bySiblingTest, held, m_asked);
        for (uint32_t entry : m_ancestors.previousSiblingTests()) {
            if (auto rules = bucket.byAdjacentTest.find(entry); rules != bucket.byAdjacentTest.end())
                m_asked.push_back(&rules->second);
        }
    }
    if (!bucket.byAncestorSiblingTest.empty())
        askHeld(bucket.byAncestorSiblingTest, m_ancestors.ancestorSiblingTests(), m_asked);
    m_byAttribute.clear();
    if (!bucket.byAttribute.empty())
        bucket.byAttribute.collect(element, m_byAttribute);
    if (m_asked.empty() && m_byAttribute.empty())
        return bucket.open;
    m_candidates = bucket.open;
    for (const auto* rules : m_asked)
        m_candidates.insert(m_candidates.end(), rules->begin(), rules->end());
    m_candidates.insert(m_candidates.end(), m_byAttribute.begin(), m_byAttribute.end());
    // In rank order, as the element's steps are spent and its rules merged (one sort of
    // runs that may be many, not a merge for each); a rule an element's attributes offer
    // twice is tried once.
    std::sort(m_candidates.begin(), m_candidates.end());
    if (!m_byAttribute.empty())
        m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end()), m_candidates.end());
    return m_candidates;
}

const std::vector<uint32_t>& StyleSheet::withPlaced(const Bucket& bucket, const pugi::xml_node& element,
    const ElementNames& names, size_t& stepsLeft, bool& shareable, const std::vector<uint32_t>& ranks) const
{
    m_placesAsked.clear();
    if (!bucket.placed.empty())
        m_placesAsked.push_back(&bucket.placed);
    if (!bucket.placedByAncestor.empty())
        askHeld(bucket.placedByAncestor, m_ancestors.names(), m_placesAsked);
    // An element below no ancestor these rules ask for, or that none of them names, neither
    // reads its place nor is told apart by it (its siblings stand below the same ancestors).
    if (m_placesAsked.empty())
        return ranks;
    if (!bucket.manyPlaceNames
        && std::none_of(bucket.placeNames.begin(), bucket.placeNames.end(),
            [&](uint32_t rank) { return carriesNames(m_rules[m_byRank[rank]].selector, names); }))
        return ranks;
    shareable = false;
    m_placed.clear();
    // The place costs the steps the first rule's test would have; each rule offered then
    // reads it again for one (CssMatchMemo).
    // Each kind of place is read once, however many of the ancestors' names file rules by it.
    CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
    std::optional<int64_t> child, type, childFromEnd, typeFromEnd;
    auto collect = [&](const CssPlaceIndex& index, std::optional<int64_t>& place, bool fromEnd, bool ofType) {
        if (index.empty())
            return;
        if (!place)
            place = fromEnd ? CssSelector::placeFromEnd(element, ofType, steps)
                            : CssSelector::placeAmongSiblings(element, ofType, steps);
        index.collect(*place, m_placed);
    };
    for (const Places* places : m_placesAsked) {
        collect(places->child, child, false, false);
        collect(places->type, type, false, true);
        collect(places->childFromEnd, childFromEnd, true, false);
        collect(places->typeFromEnd, typeFromEnd, true, true);
    }
    if (m_placed.empty())
        return ranks;
    std::sort(m_placed.begin(), m_placed.end());
    m_merged.clear();
    std::merge(ranks.begin(), ranks.end(), m_placed.begin(), m_placed.end(), std::back_inserter(m_merged));
    return m_merged;
}

bool StyleSheet::carriesNames(const CssSelector& selector, const ElementNames& names)
{
    if (!selector.subjectTag().empty() && selector.subjectTag() != names.tag)
        return false;
    for (const std::string& id : selector.subjectIds()) {
        if (id != names.id)
            return false;
    }
    for (const std::string& name : selector.subjectClasses()) {
        if (std::find(names.classes.begin(), names.classes.end(), name) == names.classes.end())
            return false;
    }
    return true;
}

StyleSheet::Matched StyleSheet::match(
    const pugi::xml_node& element, const ElementNames& names, bool firstLines, bool firstLetters, bool& shareable) const
{
    shareable = true;
    size_t stepsLeft = maxStepsPerElement;
    // The ranks of the rules that apply, a sorted run for each bucket, merged into one.
    std::vector<uint32_t> applying;
    bool cutShort = false;
    bool spent = false;
    if (++m_excludedRound == 0) {
        std::fill(m_excludedMarks.begin(), m_excludedMarks.end(), 0);
        std::fill(m_skeletonRounds.begin(), m_skeletonRounds.end(), 0);
        std::fill(m_foldMarks.begin(), m_foldMarks.end(), 0);
        std::fill(m_foldApplied.begin(), m_foldApplied.end(), 0);
        std::fill(m_foldComposedRound.begin(), m_foldComposedRound.end(), 0);
        m_foldsMarked = 0;
        m_besideRead = 0;
        m_excludedRound = 1;
    }
    m_elementKeysRead = false;
    if (m_anyExcludedAbove)
        markExcludedAbove();
    auto collect = [&](const Bucket* bucket) {
        if (!bucket || spent)
            return;
        // Its rules filed by a sibling's name are offered to one sibling and not to the next.
        if (!bucket->bySibling.empty() || !bucket->bySiblingTest.empty() || !bucket->byAdjacentTest.empty())
            shareable = false;
        if (!bucket->byExcluded.empty() || !bucket->byExcludedTest.empty() || !bucket->excludedPlaces.empty())
            markExcluded(*bucket, element, stepsLeft);
        const size_t runStart = applying.size();
        // Of each run of free rules alike, the latest the element is not excluded from: the
        // earlier ones would set nothing it does not set again.
        if (!bucket->free.empty())
            shareable = shareable && !bucket->freeReadSiblings;
        for (const auto& run : bucket->free) {
            for (auto rank = run.rbegin(); rank != run.rend() && !spent; ++rank) {
                if (stepsLeft == 0) {
                    spent = true;
                    break;
                }
                --stepsLeft;
                bool ranOut = false;
                if (m_excludedMarks[*rank] != m_excludedRound
                    || noneExcludedMatches(m_rules[m_byRank[*rank]], *rank, element, names, stepsLeft, ranOut)) {
                    applying.push_back(*rank);
                    break;
                }
                cutShort = cutShort || ranOut;
            }
        }
        if (!bucket->aboveFree.empty() && !spent) {
            shareable = shareable && !bucket->aboveFreeReadSiblings;
            applyAboveFree(*bucket, element, stepsLeft, applying, cutShort, spent);
        }
        if (!bucket->folds.empty() && !spent)
            applyFolds(*bucket, element, names, stepsLeft, applying, shareable, cutShort, spent);
        std::sort(applying.begin() + static_cast<std::ptrdiff_t>(runStart), applying.end());
        const size_t freeEnd = applying.size();
        for (uint32_t rank : withPlaced(*bucket, element, names, stepsLeft, shareable, candidates(*bucket, element))) {
            const Rule& rule = m_rules[m_byRank[rank]];
            if ((rule.selector.firstLine() && !firstLines) || (rule.selector.firstLetter() && !firstLetters))
                continue;
            // Each rule offered costs a step, applied untried or matched: once the element's
            // steps are spent, the rules left are not applied, however many, and the element
            // is counted.
            if (stepsLeft == 0) {
                spent = true;
                break;
            }
            --stepsLeft;
            // Its subject's names first: a rule for names the element lacks costs a compare,
            // as does one asking an id or class none of its ancestors carries.
            if (!carriesNames(rule.selector, names))
                continue;
            if (m_aboveKeysAt[rank] != m_aboveKeysAt[rank + 1]) {
                const auto& held = m_ancestors.names();
                if (!std::all_of(m_aboveKeyList.begin() + m_aboveKeysAt[rank], m_aboveKeyList.begin() + m_aboveKeysAt[rank + 1],
                        [&](uint64_t key) { return held.contains(key); }))
                    continue;
            }
            // A sibling of the same names (and attributes) may be told apart by this one.
            shareable = shareable && !rule.readsSiblings;
            // Filed by what it excludes: passing its own attribute tests, it applies unless a
            // compound of a name the element carries (or a test its values may pass) matches
            // (none carried, it applies untried).
            if (m_filedByExcluded[rank]) {
                CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
                if (!rule.selector.matchesOwnAttributes(element, steps)) {
                    cutShort = cutShort || steps.ranOut();
                    continue;
                }
                bool ranOut = false;
                if (m_excludedMarks[rank] != m_excludedRound
                    || noneExcludedMatches(rule, rank, element, names, stepsLeft, ranOut))
                    applying.push_back(rank);
                cutShort = cutShort || ranOut;
                continue;
            }
            CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
            const bool matched = m_aboveTests[rank].nearest ? matchesBelowTested(rule, rank, element, steps)
                : m_besideTests[rank].nearest               ? matchesAfterTested(rule, rank, element, steps)
                : !m_besideExcluded[rank].entries.empty()   ? matchesAfterExcluded(rule, rank, element, steps)
                                                            : rule.selector.matchesNamedSubject(element, steps);
            if (matched)
                applying.push_back(rank);
            else
                cutShort = cutShort || steps.ranOut();
        }
        std::inplace_merge(applying.begin() + static_cast<std::ptrdiff_t>(runStart),
            applying.begin() + static_cast<std::ptrdiff_t>(freeEnd), applying.end());
        std::inplace_merge(applying.begin(), applying.begin() + static_cast<std::ptrdiff_t>(runStart), applying.end());
    };
    auto lookup = [](const auto& map, std::string_view key) -> const Bucket* {
        auto found = map.find(std::string(key));
        return found == map.end() ? nullptr : &found->second;
    };
    collect(&m_universal);
    collect(lookup(m_byTag, names.tag));
    for (std::string_view name : names.classes)
        collect(lookup(m_byClass, name));
    if (!names.id.empty())
        collect(lookup(m_byId, names.id));
    Matched matched;
    // Cut short or not, what applied is the same for a sibling of the same key (the steps of
    // rules reading no sibling are spent alike on it): shared, it is counted for each.
    matched.cutShort = cutShort || spent;
    for (uint32_t rank : applying) {
        const Rule& rule = m_rules[m_byRank[rank]];
        matched.setsFirstLine = matched.setsFirstLine || rule.selector.firstLine();
        matched.setsFirstLetter = matched.setsFirstLetter || rule.selector.firstLetter();
        // A fold matched gives its rules' styles, merged when the sheet was filed (or again for
        // this element, without those it is excluded from).
        const uint32_t fold = m_foldApplied[rank] == m_excludedRound ? m_foldOf[rank] : UINT32_MAX;
        const CssStyle& style = fold == UINT32_MAX ? rule.style
            : m_foldComposedRound[fold] == m_excludedRound ? m_foldComposed[fold]
                                                           : m_folds[fold].style;
        (rule.selector.firstLine() ? matched.firstLine : rule.selector.firstLetter() ? matched.firstLetter : matched.style)
            .merge(style);
    }
    return matched;
}

void StyleSheet::shareKey(const pugi::xml_node& element, bool firstLines, bool firstLetters, std::string& key) const
{
    key.clear();
    // Each part after its length, so no two lists of parts read the same; names lowered in
    // place (ASCII, as markup names are), with no string made for each.
    auto add = [&key](std::string_view part, bool lowered) {
        const auto size = static_cast<uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        const size_t from = key.size();
        key.append(part);
        for (size_t at = from; lowered && at < key.size(); ++at) {
            if (key[at] >= 'A' && key[at] <= 'Z')
                key[at] = static_cast<char>(key[at] - 'A' + 'a');
        }
    };
    key += static_cast<char>((firstLines ? 1 : 0) | (firstLetters ? 2 : 0));
    add(xmlLocalName(element.name()), true);
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view local = xmlLocalName(attribute.name());
        auto sameLowered = [&](const std::string& name) {
            if (name.size() != local.size())
                return false;
            for (size_t at = 0; at < local.size(); ++at) {
                const char letter = local[at] >= 'A' && local[at] <= 'Z' ? static_cast<char>(local[at] - 'A' + 'a') : local[at];
                if (letter != name[at])
                    return false;
            }
            return true;
        };
        // The names the rules read are few (class and id, a lang or two): each compared in
        // place; a sheet of many is searched (they are sorted).
        constexpr size_t fewNames = 8;
        const bool read = m_readAttributes.size() <= fewNames
            ? std::any_of(m_readAttributes.begin(), m_readAttributes.end(), sameLowered)
            : std::binary_search(m_readAttributes.begin(), m_readAttributes.end(), asciiLowered(local));
        if (!read)
            continue;
        add(attribute.name(), false);
        // Of a class (id) only the words the rules name, where no attribute test reads it
        // whole: ten thousand paragraphs each of its own class no rule names share a style.
        const std::string_view name = attribute.name();
        if (!m_classValueRead && isClassAttribute(name)) {
            m_words.clear();
            forEachClassWord(attribute.value(), [&](std::string_view word) {
                if (std::binary_search(m_namedKeys.begin(), m_namedKeys.end(), cssNameKey(CssNameKind::Class, word)))
                    m_words.append(word).push_back(' ');
            });
            add(m_words, false);
        } else if (!m_idValueRead && name == "id") {
            const std::string_view id = attribute.value();
            add(std::binary_search(m_namedKeys.begin(), m_namedKeys.end(), cssNameKey(CssNameKind::Id, id)) ? id
                                                                                                          : std::string_view(),
                false);
        } else {
            add(attribute.value(), false);
        }
    }
}

bool StyleSheet::subjectsOnly(const ElementNames& names) const
{
    if (m_subjectsOnly)
        return true;
    auto only = [](const auto& map, std::string_view key) {
        auto found = map.find(std::string(key));
        return found == map.end() || found->second.subjectsOnly;
    };
    if (!m_universal.subjectsOnly || !only(m_byTag, names.tag) || (!names.id.empty() && !only(m_byId, names.id)))
        return false;
    return std::all_of(names.classes.begin(), names.classes.end(), [&](std::string_view name) { return only(m_byClass, name); });
}

CssStyle StyleSheet::styleOf(const pugi::xml_node& element, CssStyle* firstLine, CssStyle* firstLetter) const
{
    if (m_rules.empty())
        return {};
    if (!m_indexBuilt)
        buildIndex();
    const bool firstLines = firstLine != nullptr;
    const bool firstLetters = firstLetter != nullptr;
    auto give = [&](const Matched& matched) {
        m_elementsCutShort += matched.cutShort ? 1 : 0;
        if (firstLine && matched.setsFirstLine)
            firstLine->merge(matched.firstLine);
        if (firstLetter && matched.setsFirstLetter)
            firstLetter->merge(matched.firstLetter);
        return matched.style;
    };
    // A sheet whose rules all read only their subject: the element's key is all its style
    // depends on, and its names are read only when the key is new.
    if (m_subjectsOnly) {
        shareKey(element, firstLines, firstLetters, m_key);
        if (auto found = m_bySubject.find(m_key); found != m_bySubject.end())
            return give(found->second);
    }
    ElementNames names;
    names.tag = asciiLowered(xmlLocalName(element.name()));
    names.id = element.attribute("id").value();
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (isClassAttribute(attribute.name())) {
            forEachClassWord(attribute.value(), [&](std::string_view word) { names.classes.push_back(word); });
            break;
        }
    }
    // A class written twice is one: its rules are tried once.
    std::sort(names.classes.begin(), names.classes.end());
    names.classes.erase(std::unique(names.classes.begin(), names.classes.end()), names.classes.end());
    // Rules that read only their subject give any element of the same names and attributes
    // the same style, wherever it stands: matched once for all of them.
    if (subjectsOnly(names)) {
        if (!m_subjectsOnly)
            shareKey(element, firstLines, firstLetters, m_key);
        // The rules of other names may still ask this element's, as an ancestor's.
        if (!m_subjectsOnly)
            m_ancestors.moveTo(element);
        auto found = m_bySubject.find(m_key);
        std::optional<Matched> fresh;
        if (found == m_bySubject.end()) {
            bool shareable = false;
            fresh = match(element, names, firstLines, firstLetters, shareable);
            if (m_bySubject.size() < maxShared) {
                found = m_bySubject.emplace(m_key, *fresh).first;
                fresh.reset();
            }
        }
        if (!m_subjectsOnly)
            m_ancestors.push(element);
        return give(fresh ? *fresh : found->second);
    }
    m_ancestors.moveTo(element);
    // Siblings alike share their style (matched once), as long as no rule they might match
    // reads a sibling: a chapter of ten thousand paragraphs under ten thousand rules is
    // matched once, not ten thousand times.
    SharedLevel* level = nullptr;
    if (const size_t depth = m_ancestors.depth(); depth < maxSharedDepth) {
        if (m_shared.size() <= depth)
            m_shared.resize(depth + 1);
        level = &m_shared[depth];
        if (const void* parent = element.parent().internal_object(); level->parent != parent) {
            m_sharedCount -= level->styles.size();
            level->styles.clear();
            level->parent = parent;
        }
    }
    if (level)
        shareKey(element, firstLines, firstLetters, m_key);
    const Matched* kept = nullptr;
    if (level) {
        if (auto found = level->styles.find(m_key); found != level->styles.end())
            kept = &found->second;
    }
    Matched fresh;
    if (!kept) {
        bool shareable = false;
        fresh = match(element, names, firstLines, firstLetters, shareable);
        if (level && shareable && m_sharedCount < maxShared) {
            kept = &level->styles.emplace(m_key, fresh).first->second;
            ++m_sharedCount;
        }
    }
    m_ancestors.push(element);
    return give(kept ? *kept : fresh);
}

std::string stylesLeftOutOf(const StyleSheet& sheet)
{
    std::string said;
    if (sheet.rulesLeftOut())
        said = "rules past the first " + std::to_string(StyleSheet::maxRules) + " of its style sheets left out";
    if (const size_t elements = sheet.elementsCutShort(); elements > 0)
        said += (said.empty() ? "" : "; ") + std::to_string(elements) + " of its elements without the rules past their "
            + std::to_string(StyleSheet::maxStepsPerElement) + " steps of matching";
    return said.empty() ? said : "styled in part: " + said;
}

} // namespace companion
