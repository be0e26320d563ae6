#include "LectoroSDKWithReader/reader/reflowable/ReflowableChapterMetrics.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace lectoro {
namespace {

// The pages before each of the first `chapters` chapters, as the metrics answer them.
std::vector<std::optional<int64_t>> pagesBefore(const ReflowableChapterMetrics& metrics, int64_t chapters)
{
    std::vector<std::optional<int64_t>> totals;
    for (int64_t index = 0; index < chapters; ++index)
        totals.push_back(metrics.metricForChapter(index).totalNumOfPagesTillChapter);
    return totals;
}

using Totals = std::vector<std::optional<int64_t>>;

TEST(ReflowableChapterMetricsTest, TheRenderersCountsPlaceChaptersNotVisitedYet)
{
    ReflowableChapterMetrics metrics;
    EXPECT_EQ(pagesBefore(metrics, 3), (Totals { 0, std::nullopt, std::nullopt }))
        << "nothing comes before the first chapter, nothing else is known";

    // Pages seen in chapters 0 and 2 only: chapter 2's place depends on chapter 1's count,
    // which no page has told.
    metrics.recordChapterPageCount(0, 3);
    metrics.recordChapterPageCount(2, 7);
    EXPECT_EQ(pagesBefore(metrics, 4), (Totals { 0, 3, std::nullopt, std::nullopt }));

    // The whole book laid out: every chapter has its place, visited or not.
    metrics.replaceChapterPageCounts({ 3, 5, 7, 2 });
    EXPECT_EQ(pagesBefore(metrics, 4), (Totals { 0, 3, 8, 15 }));
}

TEST(ReflowableChapterMetricsTest, ANewLayoutReplacesTheCountsOfTheOldOne)
{
    ReflowableChapterMetrics metrics;
    metrics.replaceChapterPageCounts({ 30, 50, 70, 20 });
    ASSERT_EQ(metrics.metricForChapter(3).totalNumOfPagesTillChapter, 150);

    // Turned: the renderer lays the book out again and says the counts no longer hold. The
    // page on screen tells its chapter's new count at once, the others are unknown until
    // the book is laid out: never a total of the old layout.
    metrics.replaceChapterPageCounts({});
    EXPECT_EQ(pagesBefore(metrics, 4), (Totals { 0, std::nullopt, std::nullopt, std::nullopt }));
    metrics.recordChapterPageCount(0, 20);
    EXPECT_EQ(pagesBefore(metrics, 4), (Totals { 0, 20, std::nullopt, std::nullopt }));

    metrics.replaceChapterPageCounts({ 20, 34, 47, 13 });
    EXPECT_EQ(pagesBefore(metrics, 5), (Totals { 0, 20, 54, 101, 114 }));

    // A shorter list (another book's, or chapters dropped) keeps nothing of the longer one.
    metrics.replaceChapterPageCounts({ 4 });
    EXPECT_EQ(pagesBefore(metrics, 3), (Totals { 0, 4, std::nullopt }));
}

TEST(ReflowableChapterMetricsTest, ContentSizesRunFromTheFirstChapter)
{
    ReflowableChapterMetrics metrics;
    metrics.recordMeasuredChapter(0, 1000);
    metrics.recordMeasuredChapter(1, 1200);
    metrics.recordMeasuredChapter(2, 800);
    EXPECT_EQ(metrics.metricForChapter(2).bookContentSizeTillChapter, 2200);
    EXPECT_EQ(metrics.metricForChapter(2).contentSize, 800);
    // Page counts change nothing of the sizes.
    metrics.replaceChapterPageCounts({});
    EXPECT_EQ(metrics.metricForChapter(2).bookContentSizeTillChapter, 2200);
}

TEST(ReflowableChapterMetricsTest, SizesToldInAnyOrderGiveTheSameTotals)
{
    using Told = std::vector<std::pair<int64_t, int64_t>>;
    const Told orders[] = {
        { { 0, 1000 }, { 1, 1200 }, { 2, 800 }, { 3, 500 } },
        { { 2, 800 }, { 0, 1000 }, { 3, 500 }, { 1, 1200 } },
        { { 3, 500 }, { 2, 800 }, { 1, 1200 }, { 0, 1000 } },
        // A size told again, changed, and then as it was.
        { { 0, 1000 }, { 1, 999 }, { 2, 800 }, { 1, 1200 }, { 3, 500 } },
    };
    for (const auto& order : orders) {
        ReflowableChapterMetrics metrics;
        metrics.replaceChapterPageCounts({ 4, 6 });
        std::vector<int64_t> till;
        for (const auto& [chapter, size] : order)
            metrics.recordMeasuredChapter(chapter, size);
        for (int64_t chapter = 0; chapter < 5; ++chapter)
            till.push_back(metrics.metricForChapter(chapter).bookContentSizeTillChapter);
        EXPECT_EQ(till, (std::vector<int64_t> { 0, 1000, 2200, 3000, 0 }));
        EXPECT_EQ(metrics.metricForChapter(3).contentSize, 500);
        EXPECT_EQ(pagesBefore(metrics, 4), (Totals { 0, 4, 10, std::nullopt })) << "the page totals stay";
    }
}

} // namespace
} // namespace lectoro
