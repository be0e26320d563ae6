// The pen and the bookmark icon on the sample page book through the companion framework
// itself: a stroke drawn on the renderer's canvas is stored and drawn, delete-all removes
// it after "YES"; a bookmark named in its pop-up is stored and shown again on reopening.

#include "reader/CompanionEndToEndSupport.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/annotations/pen/PenRoad.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "companion/Framework.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/ui/TextField.h"

namespace lectoro {
namespace {

// End-to-end fixture. It launches the sample page book through the launcher, closes it through the
// back button, and reads strokes straight from the reader's store.
class PenBookmarkEndToEndTests : public testing::CompanionEndToEndTest {
protected:
    std::shared_ptr<ReaderViewController> open()
    {
        auto settings = std::make_shared<MVReaderSettingModel>();
        // Both features are switched on in the settings the book is launched with.
        settings->setIsBookmarkEnabled(true);
        settings->setIsPenToolEnabled(true);
        m_launcher->launchBook(samplePageBook("1001"), makeUser("6000000001"), serviceConfiguration(), settings, false);
        // The loop is turned once, background work is awaited, and the loop is turned again. This
        // lets replies posted back to the main loop run before the UI is settled.
        base::RunLoop::main().advanceBy(1);
        base::waitForBackgroundWork();
        base::RunLoop::main().advanceBy(1);
        uitest::runUntilSettled();
        return m_launcher->reader();
    }

    void close(ReaderViewController& reader)
    {
        // Closing follows the same order of loop turn and background wait, so anything stored on
        // close is finished before the next open.
        reader.didTapOnBackButton();
        base::RunLoop::main().advanceBy(1);
        base::waitForBackgroundWork();
    }

    std::vector<std::shared_ptr<SDKPentoolVO>> strokesOn(ReaderViewController& reader, const RendererPage& page)
    {
        // The store is queried with the page ID and book ID as strings, plus the folio and the
        // user's numeric ID.
        return reader.context().dbManager->pentoolDrawingForPageID(std::to_string(page.pageID), page.displayNum,
            std::to_string(reader.bookID()), reader.user()->numericUserID());
    }
};

// The delete item stays dimmed until a stroke exists. A stroke through the controller is stored
// and drawn, a YES to delete-all empties the store, and a second pen action closes the tool.
TEST_F(PenBookmarkEndToEndTests, AStrokeOnTheCanvasIsStoredDrawnAndDeletedAfterYes)
{
    auto reader = open();
    ASSERT_TRUE(reader);
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    // The first active page and the first canvas page are taken to be the same page, which the
    // stroke and the checks rely on.
    auto page = renderer->getActivePages().at(0);

    reader->annotations().actionForPentool();
    base::RunLoop::main().advanceBy(1);
    auto controller = reader->penRoad().penToolController();
    ASSERT_TRUE(controller);
    auto remove = reader->penRoad().getPenToolItemWithTag(PlayerItemPenDeleteSelection);
    ASSERT_TRUE(remove);
    EXPECT_DOUBLE_EQ(remove->alpha(), 0.5);

    auto canvas = std::dynamic_pointer_cast<PenDrawingCanvas>(renderer->getPenDrawingCanvas());
    ASSERT_TRUE(canvas);
    auto pages = canvas->canvasPages();
    ASSERT_FALSE(pages.empty());
    auto frame = pages.front().frame;
    // Three points form a shallow V around the page centre: 20 to the left, 10 below, and 20 to
    // the right.
    controller->drawStroke({ { frame.midX() - 20, frame.midY() }, { frame.midX(), frame.midY() + 10 },
        { frame.midX() + 20, frame.midY() } });

    auto stored = strokesOn(*reader, page);
    ASSERT_EQ(stored.size(), 1u);
    // The stored stroke carries the reader's book version and the default black pen.
    EXPECT_EQ(stored[0]->bookVersion, reader->context().bookVersion);
    EXPECT_EQ(stored[0]->penColor, "#000000");
    EXPECT_EQ(renderer->overlayForPage(page.pageID).penDrawings.size(), 1u);
    EXPECT_DOUBLE_EQ(remove->alpha(), 1.0);

    reader->annotations().actionForPentoolDeleteSelection();
    ASSERT_TRUE(uitest::tapAction("YES"));
    uitest::completePresentations();
    // Deleting after YES empties that page in the store and dims the delete item again.
    EXPECT_TRUE(strokesOn(*reader, page).empty());
    EXPECT_DOUBLE_EQ(remove->alpha(), 0.5);

    // A second pen action toggles the tool off, dropping both the controller and the pen bar.
    reader->annotations().actionForPentool();
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(reader->penRoad().penToolController());
    EXPECT_FALSE(reader->context().penToolActionBarView);
    close(*reader);
}

// A bookmark named in its pop-up is stored under the book and user. After a close and a fresh
// open, the page's icon comes back selected with that title.
TEST_F(PenBookmarkEndToEndTests, ABookmarkNamedInItsPopupIsStoredAndShownOnReopening)
{
    auto reader = open();
    ASSERT_TRUE(reader);
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    int64_t page = renderer->getActivePages().at(0).pageID;
    auto icon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->isSelected());
    // The overlay for the page holds the very view the bookmark road returns.
    EXPECT_EQ(renderer->overlayForPage(page).bookmarkView, icon);

    // Tapping the icon opens the pop-up and switches the reader into bookmark mode.
    icon->tap();
    auto popup = reader->bookmarkRoad().bookMarkController();
    ASSERT_TRUE(popup);
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeBookmark);
    popup->textField()->setText("Start here");
    // Completing stores the bookmark with the typed title, tagged with the reader's book version.
    popup->completeBookmark();

    auto stored = reader->context().dbManager->bookMarkBookID(std::to_string(reader->bookID()),
        reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->title, "Start here");
    EXPECT_EQ(stored[0]->bookVersion, reader->context().bookVersion);
    EXPECT_TRUE(icon->isSelected());
    close(*reader);

    // A new reader for the same book and user reads the bookmark back from the store.
    reader = open();
    ASSERT_TRUE(reader);
    auto again = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isSelected());
    EXPECT_EQ(again->bookmarkVO()->title, "Start here");
}

} // namespace
} // namespace lectoro
