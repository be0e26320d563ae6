#include "companion/books/XhtmlStyle.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Rules alike but for their :not()s of attribute tests folded into one style when the sheet is
// filed, and applied whole where no element they read may be excluded (XhtmlCascade.cpp files
// the other rules and offers them).

namespace companion {

namespace {

// Whether no element can match both selectors by the names their subjects ask: another
// element name, another id.
bool subjectsApart(const CssSelector& one, const CssSelector& other)
{
    auto plain = [](const std::string& tag) {
        return !tag.empty() && tag != "*" && tag.find('|') == std::string::npos;
    };
    if (plain(one.subjectTag()) && plain(other.subjectTag()) && one.subjectTag() != other.subjectTag())
        return true;
    return !one.subjectIds().empty() && !other.subjectIds().empty()
        && one.subjectIds().front() != other.subjectIds().front();
}

} // namespace

void StyleSheet::foldRules(const std::function<uint32_t(const CssSelector::AttributeTest&)>& ancestorEntry,
    const std::function<uint32_t(const CssSelector::AttributeTest&)>& siblingEntry,
    std::unordered_map<std::string, uint32_t>& skeletonIds, bool& siblingTestsOfAncestors) const
{
    m_folds.clear();
    m_foldOf.assign(m_byRank.size(), UINT32_MAX);
    m_foldApplied.assign(m_byRank.size(), 0);
    m_foldsByAncestorTest.clear();
    m_foldsBySiblingTest.clear();
    m_foldsByPreviousTest.clear();
    m_foldsByAncestorSiblingTest.clear();
    m_foldsByCountedTest.clear();
    m_foldsCountedNames.clear();
    m_foldsMostCountedTests = 0;
    m_foldsReadUncountedSiblings = false;
    m_foldSubjectTests = {};
    m_foldsReadAncestors = false;
    m_foldsReadSiblings = false;
    m_foldsReadAncestorSiblings = false;
    // The run being gathered: its skeleton's key and its ranks so far. A rule of another
    // specificity ends it (the ranks are in the cascade's order), as does any rule that could
    // match an element it matches: its style would fall between the fold's.
    std::string runKey;
    std::vector<uint32_t> run;
    std::vector<CssSelector::ExcludedTest> tests;
    std::string besideName;
    std::vector<CssSelector::AttributeTest> besideTests;
    auto close = [&]() {
        if (run.size() >= 2) {
            const auto fold = static_cast<uint32_t>(m_folds.size());
            Fold& made = m_folds.emplace_back();
            CssSelector skeleton = m_rules[m_byRank[run.front()]].selector.withoutAttributeExclusions();
            const auto [known, added]
                = skeletonIds.try_emplace(runKey, static_cast<uint32_t>(m_skeletons.size()));
            made.skeleton = known->second;
            made.ancestorKey = skeleton.ancestorKey();
            made.siblingKey = skeleton.siblingKey();
            if (added)
                m_skeletons.push_back(std::move(skeleton));
            made.ranks = run;
            for (uint32_t rank : run) {
                const Rule& rule = m_rules[m_byRank[rank]];
                m_foldOf[rank] = fold;
                made.style.merge(rule.style);
                made.readsSiblings = made.readsSiblings || rule.readsSiblings;
                tests.clear();
                rule.selector.attributeExclusions(tests);
                // A `~` rule whose sibling compound is a name and :not()s of attribute tests:
                // its siblings' tests are counted rather than each sibling tried.
                besideTests.clear();
                const bool counted = rule.selector.siblingExclusions(besideName, besideTests)
                    && !rule.selector.siblingAdjacent();
                if (counted) {
                    for (char& c : besideName)
                        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                    const uint64_t key = cssNameKey(CssNameKind::Tag, besideName);
                    if (std::find(m_foldsCountedNames.begin(), m_foldsCountedNames.end(), key)
                        == m_foldsCountedNames.end())
                        m_foldsCountedNames.push_back(key);
                    m_foldsMostCountedTests = std::max(m_foldsMostCountedTests, besideTests.size());
                }
                for (const auto& excluded : tests) {
                    using Of = CssSelector::ExcludedTest::Of;
                    if (excluded.of == Of::Subject) {
                        m_foldSubjectTests.add(
                            excluded.test.name, excluded.test.test, excluded.test.value, rank);
                        continue;
                    }
                    const uint32_t entry = excluded.of == Of::Ancestor ? ancestorEntry(excluded.test)
                                                                       : siblingEntry(excluded.test);
                    auto& byEntry = excluded.of == Of::Ancestor ? m_foldsByAncestorTest
                        : excluded.of == Of::Previous           ? m_foldsByPreviousTest
                        : excluded.of == Of::Sibling            ? (counted ? m_foldsByCountedTest : m_foldsBySiblingTest)
                                                                : m_foldsByAncestorSiblingTest;
                    m_foldsReadUncountedSiblings
                        = m_foldsReadUncountedSiblings || (excluded.of == Of::Sibling && !counted);
                    if (byEntry.size() <= entry)
                        byEntry.resize(entry + 1);
                    if (byEntry[entry].empty() || byEntry[entry].back() != rank)
                        byEntry[entry].push_back(rank);
                    m_foldsReadAncestors = m_foldsReadAncestors || excluded.of == Of::Ancestor;
                    m_foldsReadSiblings
                        = m_foldsReadSiblings || excluded.of == Of::Previous || excluded.of == Of::Sibling;
                    m_foldsReadAncestorSiblings
                        = m_foldsReadAncestorSiblings || excluded.of == Of::AncestorSibling;
                    siblingTestsOfAncestors = siblingTestsOfAncestors || excluded.of == Of::AncestorSibling;
                }
            }
            made.leaves = (run.size() + foldLeaf - 1) / foldLeaf;
            size_t nodes = 1;
            while (nodes < made.leaves)
                nodes *= 2;
            made.spans.resize(2 * nodes);
            mergeSpans(made, 1, 0, made.leaves);
        }
        run.clear();
        runKey.clear();
    };
    for (size_t rank = 0; rank < m_byRank.size(); ++rank) {
        const CssSelector& selector = m_rules[m_byRank[rank]].selector;
        tests.clear();
        const bool foldable
            = !selector.firstLine() && !selector.firstLetter() && selector.attributeExclusions(tests);
        std::string key = foldable ? selector.withoutAttributeExclusions().structureKey() : std::string();
        if (!run.empty()) {
            const CssSelector& first = m_rules[m_byRank[run.front()]].selector;
            if (foldable && key == runKey && selector.specificity() == first.specificity()) {
                run.push_back(static_cast<uint32_t>(rank));
                continue;
            }
            // A rule that cannot match what the run matches leaves it gathering, unless it
            // would start a run of its own.
            if (foldable || selector.specificity() != first.specificity() || !subjectsApart(selector, first))
                close();
        }
        if (foldable && run.empty()) {
            run.push_back(static_cast<uint32_t>(rank));
            runKey = std::move(key);
        }
    }
    close();
}

void StyleSheet::markFolds(const pugi::xml_node& element) const
{
    m_foldsMarked = m_excludedRound;
    m_foldMarkedRanks.clear();
    auto markRank = [&](uint32_t rank) {
        if (m_excludedMarks[rank] == m_excludedRound)
            return;
        m_excludedMarks[rank] = m_excludedRound;
        m_foldMarks[m_foldOf[rank]] = m_excludedRound;
        m_foldMarkedRanks.push_back(rank);
    };
    auto mark = [&](const std::vector<std::vector<uint32_t>>& byEntry, uint64_t entry) {
        if (entry < byEntry.size())
            std::for_each(byEntry[entry].begin(), byEntry[entry].end(), markRank);
    };
    if (m_foldsReadAncestors) {
        for (const auto& [entry, depths] : m_ancestors.testHolders())
            mark(m_foldsByAncestorTest, entry);
    }
    if (m_foldsReadSiblings) {
        const auto& held = m_ancestors.siblingTestHolders(element);
        if (m_foldsReadUncountedSiblings) {
            for (const auto& [entry, siblings] : held)
                mark(m_foldsBySiblingTest, entry);
        }
        if (!m_foldsCountedNames.empty()) {
            // A counted rule is excluded by its siblings only where as many siblings as there
            // are of its name may pass one of its tests: with fewer of the fewest name (one with
            // none before leaves its rules unmatched by their skeleton), over its most tests,
            // on any entry, none is; else only the entries holding that many mark theirs. Where
            // the lists are cut, every entry marks.
            const auto& names = m_ancestors.siblingNames(element);
            size_t fewest = SIZE_MAX;
            for (uint64_t key : m_foldsCountedNames) {
                if (auto named = names.find(key); named != names.end())
                    fewest = std::min<size_t>(fewest, named->second);
            }
            const bool cut = m_ancestors.siblingTestsCut();
            const size_t most = m_foldsMostCountedTests;
            if (fewest != SIZE_MAX && (cut || m_ancestors.siblingTestsMostHeld() * most >= fewest)) {
                for (const auto& [entry, siblings] : held) {
                    if (cut || siblings.size() * most >= fewest)
                        mark(m_foldsByCountedTest, entry);
                }
            }
        }
        for (uint32_t entry : m_ancestors.previousSiblingTests())
            mark(m_foldsByPreviousTest, entry);
    }
    if (m_foldsReadAncestorSiblings) {
        for (const auto& [entry, count] : m_ancestors.ancestorSiblingTests())
            mark(m_foldsByAncestorSiblingTest, entry);
    }
    if (!m_foldSubjectTests.empty()) {
        m_excludedTestsHit.clear();
        m_foldSubjectTests.collect(element, m_excludedTestsHit);
        std::for_each(m_excludedTestsHit.begin(), m_excludedTestsHit.end(), markRank);
    }
    std::sort(m_foldMarkedRanks.begin(), m_foldMarkedRanks.end());
}

void StyleSheet::mergeSpans(Fold& fold, size_t node, size_t lo, size_t hi) const
{
    CssStyle& span = fold.spans[node];
    if (hi - lo == 1) {
        for (size_t at = lo * foldLeaf; at < std::min(fold.ranks.size(), hi * foldLeaf); ++at)
            span.merge(m_rules[m_byRank[fold.ranks[at]]].style);
        return;
    }
    const size_t middle = lo + (hi - lo + 1) / 2;
    mergeSpans(fold, 2 * node, lo, middle);
    mergeSpans(fold, 2 * node + 1, middle, hi);
    span = fold.spans[2 * node];
    span.merge(fold.spans[2 * node + 1]);
}

void StyleSheet::mergeFoldWithout(const Fold& fold, size_t node, size_t lo, size_t hi, const uint32_t* excluded,
    const uint32_t* excludedEnd, CssStyle& into) const
{
    if (excluded == excludedEnd) {
        into.merge(fold.spans[node]);
        return;
    }
    if (hi - lo == 1) {
        for (size_t at = lo * foldLeaf; at < std::min(fold.ranks.size(), hi * foldLeaf); ++at) {
            if (excluded != excludedEnd && *excluded == at) {
                ++excluded;
                continue;
            }
            into.merge(m_rules[m_byRank[fold.ranks[at]]].style);
        }
        return;
    }
    const size_t middle = lo + (hi - lo + 1) / 2;
    const uint32_t* split = std::lower_bound(excluded, excludedEnd, static_cast<uint32_t>(middle * foldLeaf));
    mergeFoldWithout(fold, 2 * node, lo, middle, excluded, split, into);
    mergeFoldWithout(fold, 2 * node + 1, middle, hi, split, excludedEnd, into);
}

void StyleSheet::applyFolds(const Bucket& bucket, const pugi::xml_node& element, const ElementNames& names,
    size_t& stepsLeft, std::vector<uint32_t>& applying, bool& shareable, bool& cutShort, bool& spent) const
{
    for (uint32_t at : bucket.folds) {
        const Fold& fold = m_folds[at];
        shareable = shareable && !fold.readsSiblings;
        // Below no ancestor (after no sibling) of the name the skeleton asks, none of its rules
        // can match.
        if (fold.ancestorKey && !m_ancestors.names().contains(*fold.ancestorKey))
            continue;
        if (fold.siblingKey && !m_ancestors.siblingNames(element).contains(*fold.siblingKey))
            continue;
        if (stepsLeft == 0) {
            spent = true;
            return;
        }
        --stepsLeft;
        const CssSelector& skeleton = m_skeletons[fold.skeleton];
        if (!carriesNames(skeleton, names))
            continue;
        if (m_foldsMarked != m_excludedRound)
            markFolds(element);
        // A rule matches only where its skeleton does, the skeleton matched once for the
        // element (a fold, or a rule of ancestors' exclusions, of the same skeleton before).
        if (m_skeletonRounds[fold.skeleton] != m_excludedRound) {
            CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
            const bool matched = skeleton.matchesNamedSubject(element, steps);
            m_skeletonRounds[fold.skeleton] = m_excludedRound;
            m_skeletonAnswers[fold.skeleton] = matched ? 1 : steps.ranOut() ? 2 : 0;
        }
        cutShort = cutShort || m_skeletonAnswers[fold.skeleton] == 2;
        if (m_skeletonAnswers[fold.skeleton] != 1)
            continue;
        // None of its rules can be excluded: the whole fold applies, in one merge.
        if (m_foldMarks[at] != m_excludedRound) {
            applying.push_back(fold.ranks.back());
            m_foldApplied[fold.ranks.back()] = m_excludedRound;
            continue;
        }
        // Those that may be excluded matched on their own, a step each as any rule; the others
        // apply as the skeleton does, their styles merged again from the fold's runs either
        // side of those excluded (a few merges each, not one a rule).
        m_foldExcludedAt.clear();
        const auto marked = std::lower_bound(m_foldMarkedRanks.begin(), m_foldMarkedRanks.end(), fold.ranks.front());
        for (auto next = marked; next != m_foldMarkedRanks.end() && *next <= fold.ranks.back(); ++next) {
            const uint32_t rank = *next;
            if (m_foldOf[rank] != at)
                continue;
            if (stepsLeft == 0) {
                spent = true;
                return;
            }
            --stepsLeft;
            const Rule& rule = m_rules[m_byRank[rank]];
            CssSelector::Steps steps { maxSelectorSteps, stepsLeft, &m_memo };
            const bool matched = !m_besideExcluded[rank].entries.empty()
                ? matchesAfterExcluded(rule, rank, element, steps)
                : rule.selector.matchesNamedSubject(element, steps);
            if (matched)
                continue;
            cutShort = cutShort || steps.ranOut();
            const auto place = std::lower_bound(fold.ranks.begin(), fold.ranks.end(), rank) - fold.ranks.begin();
            m_foldExcludedAt.push_back(static_cast<uint32_t>(place));
        }
        if (m_foldExcludedAt.size() == fold.ranks.size())
            continue;
        applying.push_back(fold.ranks.back());
        m_foldApplied[fold.ranks.back()] = m_excludedRound;
        if (m_foldExcludedAt.empty())
            continue;
        CssStyle& composed = m_foldComposed[at];
        composed = {};
        mergeFoldWithout(fold, 1, 0, fold.leaves, m_foldExcludedAt.data(),
            m_foldExcludedAt.data() + m_foldExcludedAt.size(), composed);
        m_foldComposedRound[at] = m_excludedRound;
    }
}

} // namespace companion
