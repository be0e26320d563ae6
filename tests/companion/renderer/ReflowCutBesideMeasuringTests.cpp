#include "companion/renderer/BookRenderer.h"

#include "companion/MiniEpub.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/SampleBooks.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using companiontest::RecordingRendererDelegate;
using companiontest::samplePath;

// The whole book is cut while it is still being measured; whatever changes the layout in
// that window, the count the reader and the host end with must be the one a book opened in
// the final layout gets, told once.
class ReflowCutBesideMeasuringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }

    static std::shared_ptr<companion::BookRenderer> open(const std::shared_ptr<RecordingRendererDelegate>& recorder)
    {
        auto renderer = companion::BookRenderer::create(samplePath("sample-long-epub"), recorder);
        renderer->view();
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }

    static int64_t sumOfChapterPages(companion::BookRenderer& renderer)
    {
        int64_t total = 0;
        for (int64_t number : renderer.pageNumbers()) {
            auto first = renderer.reflowPage(number, 0);
            total += first ? static_cast<int64_t>(first->count) : 0;
        }
        return total;
    }

    uitest::UIScope scope;
};

TEST_F(ReflowCutBesideMeasuringTest, ALayoutChangedWhileMeasuringEndsAsAFreshOpenInThatLayout)
{
    struct Case {
        const char* name;
        std::function<void(companion::BookRenderer&)> change;
    };
    const std::vector<Case> cases {
        { "font size", [](auto& r) { r.didFontSizeChanged(3); } },
        { "font size twice", [](auto& r) { r.didFontSizeChanged(1); r.didFontSizeChanged(3); } },
        { "scrolled", [](auto& r) { r.enablePagination(false); } },
        { "turned", [](auto& r) {
             ui::Environment::current().setScreenSize({ 1024, 768 });
             ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
             r.view()->setFrame({ {}, { 1024, 768 } });
             r.relayoutPages();
         } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        SetUp();
        auto recorder = std::make_shared<RecordingRendererDelegate>();
        auto renderer = open(recorder);
        // Not settled: the measuring and the cut beside it are under way.
        auto book = std::dynamic_pointer_cast<companion::EpubBook>(renderer->currentBook());
        ASSERT_TRUE(book);
        EXPECT_TRUE(book->isMeasuring()) << "changed while the book is measured";
        each.change(*renderer);
        uitest::runUntilSettled();
        ASSERT_TRUE(renderer->reflowBookPageCount());
        const int64_t changed = *renderer->reflowBookPageCount();
        // Scrolling counts screens of each chapter's column, not its pages.
        if (!renderer->isScrollMode())
            EXPECT_EQ(changed, sumOfChapterPages(*renderer));
        const auto told = std::count(recorder->log.begin(), recorder->log.end(), std::string("contentSize"));
        EXPECT_EQ(told, 1) << "the host hears the book's size once for the layout it ends in";

        // The same layout from the start, the book measured first.
        auto freshRecorder = std::make_shared<RecordingRendererDelegate>();
        auto fresh = open(freshRecorder);
        uitest::runUntilSettled();
        each.change(*fresh);
        uitest::runUntilSettled();
        ASSERT_TRUE(fresh->reflowBookPageCount());
        EXPECT_EQ(changed, *fresh->reflowBookPageCount());
        EXPECT_EQ(recorder->bookContentSize, freshRecorder->bookContentSize);
        ASSERT_FALSE(recorder->chapterPageCounts.empty());
        EXPECT_EQ(recorder->chapterPageCounts.back(), freshRecorder->chapterPageCounts.back());
        // Each chapter's size as last told, in the same units.
        const size_t chapters = renderer->pageNumbers().size();
        ASSERT_GE(recorder->chapterContentSizes.size(), chapters);
        ASSERT_GE(freshRecorder->chapterContentSizes.size(), chapters);
        EXPECT_EQ(std::vector<int64_t>(recorder->chapterContentSizes.end() - static_cast<std::ptrdiff_t>(chapters), recorder->chapterContentSizes.end()),
            std::vector<int64_t>(freshRecorder->chapterContentSizes.end() - static_cast<std::ptrdiff_t>(chapters), freshRecorder->chapterContentSizes.end()));
    }
}

// Closed while it is measured and cut, the book opens again to the same count, told once;
// a place jumped to while it is measured stays through a new font size.
TEST_F(ReflowCutBesideMeasuringTest, ClosedAndReopenedWhileMeasuringTheCountAndPlaceHold)
{
    auto baseRecorder = std::make_shared<RecordingRendererDelegate>();
    auto base = open(baseRecorder);
    uitest::runUntilSettled();
    ASSERT_TRUE(base->reflowBookPageCount());
    const int64_t pages = *base->reflowBookPageCount();
    ASSERT_GE(base->pageNumbers().size(), 3u);
    auto third = base->reflowPage(base->pageNumbers()[2], 1);
    ASSERT_TRUE(third);
    base->clearObjects();
    base.reset();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto closing = open(std::make_shared<RecordingRendererDelegate>());
        closing->jumpToCFIString(third->cfi);
        closing->clearObjects();
        closing.reset();

        auto recorder = std::make_shared<RecordingRendererDelegate>();
        auto renderer = open(recorder);
        renderer->jumpToCFIString(third->cfi);
        ASSERT_EQ(renderer->getCurrentCFI(), third->cfi);
        renderer->didFontSizeChanged(3);
        renderer->didFontSizeChanged(0);
        uitest::runUntilSettled();
        EXPECT_EQ(renderer->getCurrentCFI(), third->cfi);
        ASSERT_TRUE(renderer->reflowBookPageCount());
        EXPECT_EQ(*renderer->reflowBookPageCount(), pages);
        EXPECT_EQ(recorder->bookContentSize, baseRecorder->bookContentSize);
        EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), std::string("contentSize")), 1);
    }
}

// A book another reader has measured already is cut at once; a host that sets its own font size
// as the book arrives changes the layout before the open's own cut starts, and still hears the
// book's sizes once, for the layout it set.
TEST_F(ReflowCutBesideMeasuringTest, AFontSizeSetAsAMeasuredBookArrivesIsToldOnce)
{
    auto firstRecorder = std::make_shared<RecordingRendererDelegate>();
    auto first = open(firstRecorder);
    uitest::runUntilSettled();
    ASSERT_TRUE(first->reflowBookPageCount());

    auto recorder = std::make_shared<RecordingRendererDelegate>();
    recorder->onBookLoaded = [](lectoro::RendererViewController& renderer) {
        renderer.didFontSizeChanged(3);
    };
    auto renderer = open(recorder);
    ASSERT_EQ(renderer->currentBook(), first->currentBook()) << "the measured book is shared";
    uitest::runUntilSettled();
    ASSERT_TRUE(renderer->reflowBookPageCount());
    EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), std::string("contentSize")), 1);
    EXPECT_EQ(*renderer->reflowBookPageCount(), sumOfChapterPages(*renderer));
    EXPECT_EQ(recorder->chapterContentSizes.size(), renderer->pageNumbers().size());

    first->didFontSizeChanged(3);
    uitest::runUntilSettled();
    ASSERT_TRUE(first->reflowBookPageCount());
    EXPECT_EQ(*renderer->reflowBookPageCount(), *first->reflowBookPageCount());
    EXPECT_EQ(recorder->bookContentSize, firstRecorder->bookContentSize);
}

// A book past its positions' limit is readable chapter by chapter, but its measuring stops
// part-way: the whole cut begun beside it must not end in a page count the book never
// gets the positions for, whether or not the layout changes meanwhile.
TEST_F(ReflowCutBesideMeasuringTest, AMeasuringThatFailsLeavesNoPageCount)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub mini;
    std::string body;
    for (int paragraph = 0; paragraph < 5000; ++paragraph)
        body += "<p>w</p>";
    mini.items = { { "c", "c.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(body) } };
    // The one file listed again and again: its positions, every time, pass the book's limit.
    mini.spine.assign(210, "c");
    companiontest::writeMiniEpub(folder.path(), mini);
    for (bool changed : { false, true }) {
        SCOPED_TRACE(changed ? "font size changed while measuring" : "left alone");
        auto recorder = std::make_shared<RecordingRendererDelegate>();
        auto renderer = companion::BookRenderer::create(folder.string(), recorder);
        renderer->view();
        base::RunLoop::main().runUntilIdle();
        ASSERT_FALSE(recorder->loadError) << recorder->loadError->localizedDescription();
        auto book = std::dynamic_pointer_cast<companion::EpubBook>(renderer->currentBook());
        ASSERT_TRUE(book);
        EXPECT_TRUE(book->isMeasuring());
        if (changed)
            renderer->didFontSizeChanged(2);
        uitest::runUntilSettled();
        EXPECT_FALSE(renderer->reflowBookPageCount()) << *renderer->reflowBookPageCount();
        EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), std::string("contentSize")), 0);
        EXPECT_TRUE(renderer->currentReflowPage()) << "the page shown stays";
        EXPECT_TRUE(book->measureError()) << "the book is past its positions' limit";
    }
}

} // namespace
