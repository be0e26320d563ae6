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
    // A chapter told after those before it, as the renderer tells a book's chapters, only
    // extends the running totals: no size before it changed, and page totals follow from
    // page counts alone. Worked out again from the first chapter, a book of many chapters
    // took time of the square of their number.
    if (added && m_totalsCurrent && chapterIndex >= m_contentKnownTo) {
        extendContentTotals();
        return;
    }
    recomputeTotals();
}

void ReflowableChapterMetrics::extendContentTotals()
{
    for (auto size = m_measuredSizes.find(m_contentKnownTo); size != m_measuredSizes.end();
        size = m_measuredSizes.find(++m_contentKnownTo)) {
        auto& metric = m_metrics[m_contentKnownTo];
        metric.contentSize = size->second;
        metric.bookContentSizeTillChapter = m_contentTill;
        m_contentTill += size->second;
    }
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
    m_contentKnownTo = 0;
    m_contentTill = 0;
    extendContentTotals();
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
    m_contentKnownTo = 0;
    m_contentTill = 0;
}

} // namespace lectoro
