// A position's spine step names its item's place in the package's spine, every itemref
// counted (those left out of the reading order too), so positions exchanged with other
// reading systems keep their meaning; positions stored when the step counted only the
// chapters kept still open where they were, by the id they carry.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

// Spine: one, a picture with no fallback (left out), two, an item leading out of the book
// (left out), three.
std::shared_ptr<TemporaryFolder> writeBookWithGaps()
{
    auto folder = std::make_shared<TemporaryFolder>();
    companiontest::MiniEpub book;
    const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\x01');
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>One first.</p><p>One second.</p>") },
        { "plate", "plate.png", "image/png", picture },
        { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Two first.</p><p>Two second.</p>") },
        { "away", "../../away.xhtml" },
        { "three", "three.xhtml", "application/xhtml+xml",
            xhtmlChapter("<p>Three first.</p><p>Three second, with the word heron.</p>") } };
    book.spine = { "one", "plate", "two", "away", "three" };
    companiontest::writeMiniEpub(folder->path(), book);
    return folder;
}

TEST(SpinePositions, TheSpineStepCountsEveryItemref)
{
    auto folder = writeBookWithGaps();
    auto loaded = companion::loadEpubBook(folder->string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    const auto& chapters = loaded.value()->chapters;
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(companion::chapterPositions(*chapters[0]).front(), "epubcfi(/6/2[one]!/4/2)");
    EXPECT_EQ(companion::chapterPositions(*chapters[1]).front(), "epubcfi(/6/6[two]!/4/2)");
    EXPECT_EQ(companion::chapterPositions(*chapters[2]).back(), "epubcfi(/6/10[three]!/4/4)");
    EXPECT_EQ(companion::positionOfOffset(*chapters[2], chapters[2]->content()->text.find("heron")),
        "epubcfi(/6/10[three]!/4/4/1:28)");
    // The page numbers stay the chapters' own.
    EXPECT_EQ(chapters[2]->fileIndex, 2);
}

class SpinePositionJumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
        renderer = companion::BookRenderer::create(folder->string(), delegate);
        renderer->view()->setFrame({ {}, { 768, 1024 } });
        base::RunLoop::main().runUntilIdle();
        epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    }
    uitest::UIScope scope;
    std::shared_ptr<TemporaryFolder> folder = writeBookWithGaps();
    std::shared_ptr<companiontest::RecordingRendererDelegate> delegate = std::make_shared<companiontest::RecordingRendererDelegate>();
    std::shared_ptr<companion::BookRenderer> renderer;
    std::shared_ptr<lectoro::EPUBBookVO> epub;
};

TEST_F(SpinePositionJumps, APositionOpensItsChapterWhicheverWayItsStepWasCounted)
{
    ASSERT_TRUE(epub);
    const auto& three = *epub->chapters[2];
    const size_t heron = three.content()->text.find("heron");
    struct Case {
        const char* name;
        std::string position;
        int64_t chapter;
        // The character the reading position lands on, in the chapter shown.
        size_t offset;
    };
    const std::vector<Case> cases {
        { "a position made now", "epubcfi(/6/10[three]!/4/4/1:28)", 2, heron },
        { "another reading system's, without the id", "epubcfi(/6/10!/4/4/1:28)", 2, heron },
        // Stored when the step counted the chapters kept: the third was step 6, the place of
        // the second chapter now; its id still names the third.
        { "a stored position with the old step", "epubcfi(/6/6[three]!/4/4/1:28)", 2, heron },
        { "a stored block position with the old step", "epubcfi(/6/4[two]!/4/4)", 1,
            epub->chapters[1]->content()->text.find("Two second") },
        // A step naming an item left out opens the chapter after it.
        { "a step naming the picture left out", "epubcfi(/6/4!/4/2)", 1, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        renderer->navigateToPageNumber("0");
        base::RunLoop::main().runUntilIdle();
        renderer->jumpToCFIString(testCase.position);
        base::RunLoop::main().runUntilIdle();
        auto active = renderer->getActivePages();
        ASSERT_EQ(active.size(), 1u);
        EXPECT_EQ(active.front().fileIndex, testCase.chapter);
        const auto& shown = *epub->chapters[static_cast<size_t>(testCase.chapter)];
        EXPECT_EQ(companion::offsetOfPosition(shown, renderer->getCurrentCFI()), testCase.offset) << renderer->getCurrentCFI();
    }
}

} // namespace
