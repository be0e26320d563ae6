#pragma once

// What the slider and the page count need to know of each chapter of a reflowable book
// beyond its record: its laid-out content size, the content of all chapters before it,
// and the pages of all chapters before it. The renderer reports them as it measures and
// pages the book; the reader (or a test) may also set them directly.
//
// Page counts belong to one layout: the renderer tells every chapter's count once the whole
// book is laid out, and tells that they no longer hold when it lays the book out again (a
// turn, another size or sheet choice). Until then a chapter's pages before it are unknown
// unless every earlier chapter's count is known, and nothing is shown rather than a wrong
// number.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace lectoro {

struct ReflowableChapterMetric {
    int64_t contentSize = 0;
    int64_t bookContentSizeTillChapter = 0;
    // None while a chapter before it has not been counted in the current layout.
    std::optional<int64_t> totalNumOfPagesTillChapter;
};

class ReflowableChapterMetrics {
public:
    // Zero sizes and no page total for a chapter nothing is known of. Keyed by the chapter's
    // file index.
    ReflowableChapterMetric metricForChapter(int64_t fileIndex) const;
    void setMetric(int64_t fileIndex, const ReflowableChapterMetric&);

    // The renderer measures chapters in order; `chapterIndex` is the chapter just measured.
    // Its size is kept, and the running content total of every chapter after it follows.
    void recordMeasuredChapter(int64_t chapterIndex, int64_t contentSize);
    // A page report tells a chapter's page count; the page totals of later chapters follow
    // where every earlier chapter's count is known.
    void recordChapterPageCount(int64_t chapterIndex, int64_t pagesInChapter);
    // Every chapter's page count, in spine order (index = file index), replacing all counts
    // known before; an empty list forgets them (the book is being laid out again).
    void replaceChapterPageCounts(const std::vector<int64_t>& pagesInChapters);

    void clear();

private:
    void recomputeTotals();
    // The content totals carried on from the first chapter not yet summed.
    void extendContentTotals();

    std::map<int64_t, ReflowableChapterMetric> m_metrics;
    std::map<int64_t, int64_t> m_measuredSizes;
    std::map<int64_t, int64_t> m_pageCounts;
    // The totals in m_metrics follow from the two maps above (no metric set by hand since).
    bool m_totalsCurrent = false;
    // The content totals run as far as this chapter (the first not measured), where they reach
    // m_contentTill.
    int64_t m_contentKnownTo = 0;
    int64_t m_contentTill = 0;
};

} // namespace lectoro
