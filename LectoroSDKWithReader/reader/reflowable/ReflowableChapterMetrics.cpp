#include "LectoroSDKWithReader/reader/reflowable/ReflowableChapterMetrics.h"

#include <algorithm>

namespace lectoro {

ReflowableChapterMetric ReflowableChapterMetrics::metricForChapter(int64_t fileIndex) const
{
    auto found = m_metrics.find(fileIndex);
    if (found != m_metrics.end())
        return found->second;
    ReflowableChapterMetric unknown;
    // No page comes before the first chapter, whatever is known.
    if (fileIndex == 0)
        unknown.totalNumOfPagesTillChapter = 0;
    return unknown;
}

void ReflowableChapterMetrics::setMetric(int64_t fileIndex, const ReflowableChapterMetric& metric)
{
    m_metrics[fileIndex] = metric;
    m_totalsCurrent = false;
}

void ReflowableChapterMetrics::recordMeasuredChapter(int64_t chapterIndex, int64_t contentSize)
{
    if (chapterIndex < 0)
        return;
    // Every page of a chapter reports its size again: the totals change only when it does.
    auto [known, added] = m_measuredSizes.try_emplace(chapterIndex, contentSize);
    if (!added && known->second == contentSize && m_totalsCurrent)
        return;
    known->second = contentSize;
    recomputeTotals();
}

void ReflowableChapterMetrics::recordChapterPageCount(int64_t chapterIndex, int64_t pagesInChapter)
{
    if (chapterIndex < 0 || pagesInChapter < 0)
        return;
    auto [known, added] = m_pageCounts.try_emplace(chapterIndex, pagesInChapter);
    if (!added && known->second == pagesInChapter && m_totalsCurrent)
        return;
    known->second = pagesInChapter;
    recomputeTotals();
}

void ReflowableChapterMetrics::replaceChapterPageCounts(const std::vector<int64_t>& pagesInChapters)
{
    m_pageCounts.clear();
    for (size_t index = 0; index < pagesInChapters.size(); ++index)
        m_pageCounts[static_cast<int64_t>(index)] = std::max<int64_t>(pagesInChapters[index], 0);
    recomputeTotals();
}

void ReflowableChapterMetrics::recomputeTotals()
{
    // Totals run from chapter 0 and stop at the first chapter not yet known.
    int64_t contentTill = 0;
    for (int64_t index = 0;; ++index) {
        auto size = m_measuredSizes.find(index);
        if (size == m_measuredSizes.end())
            break;
        auto& metric = m_metrics[index];
        metric.contentSize = size->second;
        metric.bookContentSizeTillChapter = contentTill;
        contentTill += size->second;
    }
    int64_t pagesTill = 0;
    int64_t firstUncounted = 0;
    for (;; ++firstUncounted) {
        m_metrics[firstUncounted].totalNumOfPagesTillChapter = pagesTill;
        auto pages = m_pageCounts.find(firstUncounted);
        if (pages == m_pageCounts.end())
            break;
        pagesTill += pages->second;
    }
    // Past an uncounted chapter no total is known: one kept from an earlier layout or from
    // counts since forgotten would put the page in the wrong place of the book.
    for (auto later = m_metrics.upper_bound(firstUncounted); later != m_metrics.end(); ++later)
        later->second.totalNumOfPagesTillChapter.reset();
    m_totalsCurrent = true;
}

void ReflowableChapterMetrics::clear()
{
    m_metrics.clear();
    m_measuredSizes.clear();
    m_pageCounts.clear();
    m_totalsCurrent = false;
}

} // namespace lectoro
