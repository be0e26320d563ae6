// A target naming a place inside a reflowable chapter ("<href>#<fragment>"): an element id,
// a position with or without the bookmark marker, a bookmark's local id, or a name the chapter
// does not hold. The renderer shows the page (or spread, or scrolled screen) holding the place,
// whether the chapter is on screen already or not, and also when asked inside a page's load.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "companion/SampleBooks.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using companiontest::RecordingRendererDelegate;

// The sample's first chapter holds two sections whose headings lie a few screens in.
constexpr const char* firstChapter = "text/chapter-01.xhtml";
constexpr const char* secondChapter = "text/chapter-02.xhtml";

struct Reading {
    const char* name;
    ui::Size screen;
    ui::Orientation orientation;
    bool scroll;
};

class ChapterPlaceTest : public ::testing::TestWithParam<Reading> {
protected:
    void SetUp() override
    {
        auto& environment = ui::Environment::current();
        environment.setIdiom(ui::UserInterfaceIdiom::Pad);
        environment.setScreenSize(GetParam().screen);
        environment.setInterfaceOrientation(GetParam().orientation);
        renderer = companion::BookRenderer::create(companiontest::samplePath("sample-sections-epub"), delegate);
        renderer->view()->setFrame({ {}, GetParam().screen });
        base::RunLoop::main().runUntilIdle();
        settle();
        if (GetParam().scroll) {
            renderer->enablePagination(false);
            settle();
        }
    }

    static void settle()
    {
        uitest::runUntilSettled();
    }

    std::shared_ptr<lectoro::EPUBChapterVO> chapter(int64_t index) const
    {
        return std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook())->chapters.at(static_cast<size_t>(index));
    }

    size_t anchorOf(int64_t index, const std::string& id) const
    {
        const auto& anchors = chapter(index)->content()->anchors;
        auto found = std::find_if(anchors.begin(), anchors.end(), [&](const auto& named) { return named.first == id; });
        EXPECT_NE(found, anchors.end()) << id;
        return found == anchors.end() ? 0 : found->second;
    }

    // Whether the chapter's byte lies in what the screen shows now (both pages of a spread).
    ::testing::AssertionResult shows(int64_t index, size_t byte)
    {
        auto page = renderer->currentReflowPage();
        auto shown = renderer->reflowTextOnScreen();
        if (!page || !shown)
            return ::testing::AssertionFailure() << "nothing on screen";
        if (renderer->reflowLayout().twoPages && !renderer->isScrollMode()) {
            if (auto right = renderer->reflowPage(page->chapter, page->index + 1))
                shown->second = right->textEnd;
        }
        if (page->chapter != index || byte < shown->first || byte >= shown->second)
            return ::testing::AssertionFailure() << "chapter " << page->chapter << " bytes " << shown->first << "-"
                                                 << shown->second << " shown, not byte " << byte << " of chapter " << index;
        return ::testing::AssertionSuccess();
    }

    void go(const std::string& target)
    {
        renderer->navigateToPageNumber(target);
        settle();
    }

    uitest::UIScope scope;
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
    std::shared_ptr<companion::BookRenderer> renderer;
};

TEST_P(ChapterPlaceTest, EachKindOfFragmentReachesTheScreenHoldingItsPlace)
{
    const size_t foghorn = anchorOf(0, "foghorn");
    const size_t weighbridge = anchorOf(0, "weighbridge");
    ASSERT_FALSE(shows(0, weighbridge)) << "the section lies screens past the chapter's start";
    // A word well inside the second section, as a bookmark's position names it.
    const std::string position = companion::positionOfOffset(*chapter(0), foghorn + 600);
    const size_t positionByte = *companion::offsetOfPosition(*chapter(0), position);
    ASSERT_GT(positionByte, foghorn);

    struct Case {
        const char* what;
        std::string fragment;
        size_t byte;
    };
    const Case cases[] = {
        { "an element id", "weighbridge", weighbridge },
        { "another element id", "foghorn", foghorn },
        { "a position", position, positionByte },
        { "a bookmark's position", position + "BOOKMARK", positionByte },
        { "a record's words by their UTF-16 index",
            "textIndex"
                + std::to_string(base::utf16Length(
                    std::string_view(chapter(0)->content()->text).substr(0, foghorn + 600))),
            foghorn + 600 },
        { "a name the chapter lacks", "nowhere", 0 },
        { "an index past the chapter's text", "textIndex99999999", 0 },
        { "an index that is no number", "textIndex-4", 0 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // From another chapter, then from elsewhere in the same chapter.
        go(secondChapter);
        ASSERT_TRUE(shows(1, 0));
        go(std::string(firstChapter) + "#" + item.fragment);
        EXPECT_TRUE(shows(0, item.byte));
        go(std::string(firstChapter) + "#" + (item.byte ? "nowhere" : "foghorn"));
        go(std::string(firstChapter) + "#" + item.fragment);
        EXPECT_TRUE(shows(0, item.byte));
    }
}

TEST_P(ChapterPlaceTest, ABookmarkNamedByItsLocalIdOpensWhereTheRendererKeptIt)
{
    const size_t foghorn = anchorOf(0, "foghorn");
    go(std::string(firstChapter) + "#foghorn");
    auto bookmark = renderer->getBookmarkVOForPageNo(0);
    ASSERT_TRUE(bookmark);
    ASSERT_FALSE(bookmark->positionIdentifier.empty());
    bookmark->localID = "local-7";
    renderer->setBookmarkVO(bookmark);
    go(secondChapter);
    go(std::string(firstChapter) + "#local-7BOOKMARK");
    EXPECT_TRUE(shows(0, foghorn));
    // A local id the renderer holds no bookmark of: the chapter's start.
    go(secondChapter);
    go(std::string(firstChapter) + "#local-8BOOKMARK");
    EXPECT_TRUE(shows(0, 0));
}

TEST_P(ChapterPlaceTest, APlaceAskedForWhileAPageLoadsIsShownOnceItHasSettled)
{
    const size_t weighbridge = anchorOf(0, "weighbridge");
    go(secondChapter);
    bool asked = false;
    delegate->onDidLoadPage = [&](lectoro::RendererViewController& owner, int64_t page) {
        if (page != 0 || asked)
            return;
        asked = true;
        owner.navigateToPageNumber(std::string(firstChapter) + "#weighbridge");
    };
    go(firstChapter);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(shows(0, weighbridge));
}

// A target naming a chapter without a place (its href, or its file index) while the reader
// is deep inside that very chapter: the chapter's first screen, as from any other chapter,
// and the owner hears of it. Asked while a page of the chapter loads, it is shown once the
// page has settled, over the place that load was for.
TEST_P(ChapterPlaceTest, AChapterNamedAloneOpensAtItsFirstScreenFromInsideIt)
{
    const size_t weighbridge = anchorOf(0, "weighbridge");
    for (const std::string& target : { std::string(firstChapter), std::string("0") }) {
        SCOPED_TRACE(target);
        go(std::string(firstChapter) + "#weighbridge");
        ASSERT_TRUE(shows(0, weighbridge));
        ASSERT_FALSE(shows(0, 0)) << "the section lies screens past the chapter's start";
        delegate->reflowPages.clear();
        go(target);
        EXPECT_TRUE(shows(0, 0));
        ASSERT_TRUE(renderer->currentReflowPage());
        EXPECT_EQ(renderer->currentReflowPage()->index, 0u);
        ASSERT_FALSE(delegate->reflowPages.empty()) << "the owner hears of the move";
        EXPECT_EQ(delegate->reflowPages.back().rfind("0:1", 0), 0u) << delegate->reflowPages.back();
    }

    go(secondChapter);
    bool asked = false;
    delegate->onDidLoadPage = [&](lectoro::RendererViewController& owner, int64_t page) {
        if (page != 0 || asked)
            return;
        asked = true;
        owner.navigateToPageNumber(firstChapter);
    };
    go(std::string(firstChapter) + "#weighbridge");
    ASSERT_TRUE(asked);
    EXPECT_TRUE(shows(0, 0)) << "the last move asked for wins";
}

INSTANTIATE_TEST_SUITE_P(Readings, ChapterPlaceTest,
    ::testing::Values(Reading { "Page", { 768, 1024 }, ui::Orientation::Portrait, false },
        Reading { "Spread", { 1024, 768 }, ui::Orientation::LandscapeLeft, false },
        Reading { "Scroll", { 768, 1024 }, ui::Orientation::Portrait, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
