// A chapter asked for by several readers at once (the page shown, the whole book's count, a
// page past those cut) is cut and shaped by the first only; the others share its pages.

#include "companion/renderer/ChapterPagesOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

companion::ReflowLayout layoutOf(double fontSize)
{
    companion::ReflowLayout layout;
    layout.fontSize = fontSize;
    layout.pageSize = { 320, 480 };
    return layout;
}

} // namespace

TEST(ChapterPagesOnce, ReadersAskingAtOnceShareOneCut)
{
    companion::ChapterPagesOnce once;
    const int chapter = 0;
    constexpr int readers = 6;
    std::atomic<int> asking = 0;
    std::atomic<int> cuts = 0;
    // The cut holds on until every reader has asked, so each of the others asks while it runs.
    auto cut = [&] {
        ++cuts;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (asking.load() < readers && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return companion::ChapterPages({ 0, 100, 200 }, 300);
    };
    std::vector<std::shared_ptr<const companion::ChapterPages>> got(readers);
    std::vector<std::thread> threads;
    for (int reader = 0; reader < readers; ++reader) {
        threads.emplace_back([&, reader] {
            ++asking;
            got[reader] = once.get(&chapter, layoutOf(18), cut);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(cuts.load(), 1);
    for (const auto& pages : got) {
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages, got.front());
        EXPECT_EQ(pages->count(), 3u);
    }
    // Asked again later, the same pages; another layout (a new font size) cuts anew.
    EXPECT_EQ(once.get(&chapter, layoutOf(18), cut), got.front());
    EXPECT_EQ(cuts.load(), 1);
    EXPECT_NE(once.get(&chapter, layoutOf(24), cut), got.front());
    EXPECT_EQ(cuts.load(), 2);
}

TEST(ChapterPagesOnce, ACutThatFailsIsMadeAgainByTheNextReader)
{
    companion::ChapterPagesOnce once;
    const int chapter = 0;
    int cuts = 0;
    EXPECT_THROW(once.get(&chapter, layoutOf(18),
                     [&]() -> companion::ChapterPages {
                         ++cuts;
                         throw std::runtime_error("no room");
                     }),
        std::runtime_error);
    auto pages = once.get(&chapter, layoutOf(18), [&] {
        ++cuts;
        return companion::ChapterPages({ 0 }, 10);
    });
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->count(), 1u);
    EXPECT_EQ(cuts, 2);
}

// A cut given up half way (its reader closed) keeps its pages to itself: a reader that was
// waiting for it, and one asking later, cut the chapter whole.
TEST(ChapterPagesOnce, ACutGivenUpIsNotSharedAndIsMadeAgain)
{
    companion::ChapterPagesOnce once;
    const int chapter = 0;
    std::atomic<bool> waiting = false;
    std::atomic<int> cuts = 0;
    std::shared_ptr<const companion::ChapterPages> waited;
    std::thread other;
    auto givenUp = once.get(&chapter, layoutOf(18), [&] {
        ++cuts;
        // A second reader asks while this cut runs, and waits for it.
        other = std::thread([&] {
            waiting = true;
            waited = once.get(&chapter, layoutOf(18), [&] {
                ++cuts;
                return companion::ChapterPages({ 0, 100, 200 }, 300);
            });
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!waiting.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return companion::ChapterPages::firstPages({ 0 }, 100);
    });
    other.join();
    ASSERT_TRUE(givenUp);
    EXPECT_FALSE(givenUp->complete());
    ASSERT_TRUE(waited);
    EXPECT_TRUE(waited->complete());
    EXPECT_EQ(waited->count(), 3u);
    EXPECT_EQ(cuts.load(), 2);
    // The whole cut is the one kept.
    auto another = [&] {
        ++cuts;
        return companion::ChapterPages({ 0 }, 300);
    };
    EXPECT_EQ(once.get(&chapter, layoutOf(18), another), waited);
    EXPECT_EQ(cuts.load(), 2);
}
