// The bookmark road: icons per page with their colours, the pop-up by device, storing and
// deleting what it hands back, and which icon the help overlay explains.

#include "annotations/pen/PenTestSupport.h"

#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Presentation.h"

namespace lectoro::pentest {
namespace {

// Fixture over PenRoadTest, whose m_store, m_renderer, m_penHost, m_context and bookmarks() these
// tests drive; every helper passes the store the same "42" and 5000000000 arguments, so records
// saved by one are the ones read back by another.
class BookmarkRoadTests : public PenRoadTest {
protected:
    // Builds a record for one page, saves it and returns it; the title is derived from the local
    // id, so "b10" becomes "mark b10". The save is checked with EXPECT_TRUE, not ASSERT, so a
    // failed save is reported and the test carries on.
    std::shared_ptr<SDKBookmarkVO> savedBookmark(const std::string& localID, const std::string& pageID,
        const std::string& display)
    {
        auto record = std::make_shared<SDKBookmarkVO>();
        record->localID = localID;
        record->title = "mark " + localID;
        record->pageIdentifier = pageID;
        record->displayNum = display;
        EXPECT_TRUE(m_store->saveBookmark(record, "42", 5000000000).ok());
        return record;
    }

    // Adds icons for page "10" (display "iv") and page "11" (display "v"), then runs the UI until
    // settled so queued work has run before anything is checked.
    void drawBoth()
    {
        bookmarks().addBookmarkOnPageNumber("10", "iv");
        bookmarks().addBookmarkOnPageNumber("11", "v");
        uitest::runUntilSettled();
    }

    // Uses the same trailing arguments as savedBookmark, so both helpers refer to the same set of
    // records.
    std::vector<std::shared_ptr<SDKBookmarkVO>> storedBookmarks(const std::string& pageID, const std::string& display)
    {
        return m_store->bookmarkForPageID(pageID, display, "42", 5000000000);
    }
};

TEST_F(BookmarkRoadTests, BothPagesOfASpreadGetTheirColoursAndTheirOwnRecords)
{
    savedBookmark("b10", "10", "iv");
    savedBookmark("b11", "11", "v");
    drawBoth();

    // Pages 10 and 11 are checked alike; the page is streamed into each failure message to tell
    // them apart.
    for (int64_t page : { 10, 11 }) {
        auto icon = bookmarks().bookMarkViewForPage(page);
        ASSERT_TRUE(icon) << page;
        EXPECT_EQ(icon->tag(), BookmarkRoad::bookmarkViewTag);
        EXPECT_EQ(icon->pageNumber(), page);
        // Setting the record shows whichever colour its state calls for: both are the theme's.
        icon->setBookmarkVO(std::make_shared<SDKBookmarkVO>());
        EXPECT_EQ(icon->iconLabel()->textColor(), ui::Color::blue()) << page;
        // Clearing the record with null turns the label red again, so the colour follows the
        // record currently set and not the first one.
        icon->setBookmarkVO(nullptr);
        EXPECT_EQ(icon->iconLabel()->textColor(), ui::Color::red()) << page;
    }
    // Each saved page is handed to the renderer once through addBookmark with its page number as
    // argument 1, so a sum of 10 + 11 = 21 shows both pages went without fixing their order.
    auto handed = m_renderer->callsNamed("addBookmark");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].arguments.at(1).integerValue() + handed[1].arguments.at(1).integerValue(), 21);
    EXPECT_EQ(m_renderer->countOf("addBookmarkView"), 2u);
}

TEST_F(BookmarkRoadTests, APageWithoutABookmarkHandsNoListButItsIconIsColoured)
{
    // With no saved record nothing is handed through addBookmark even after settling, yet the icon
    // is drawn red, the colour a null record gives above.
    bookmarks().addBookmarkOnPageNumber("10", "iv");
    uitest::runUntilSettled();
    EXPECT_EQ(m_renderer->countOf("addBookmark"), 0u);
    EXPECT_EQ(bookmarks().bookMarkView()->iconLabel()->textColor(), ui::Color::red());
}

TEST_F(BookmarkRoadTests, ThePortraitOrAnOddPageGivesTheHelpOverlayItsIcon)
{
    struct Case {
        ui::Orientation orientation;
        const char* page;
        bool becomesHelpIcon;
    };
    // Portrait in either direction makes the new icon the help overlay's icon even on page "10";
    // landscape does so only for page "11".
    const Case cases[] = {
        { ui::Orientation::Portrait, "10", true },
        { ui::Orientation::PortraitUpsideDown, "10", true },
        { ui::Orientation::LandscapeLeft, "10", false },
        { ui::Orientation::LandscapeLeft, "11", true },
    };
    for (const auto& c : cases) {
        // Clearing the help icon first keeps a previous case's icon from making the identity check
        // pass.
        m_penHost.helpBookmarkView.reset();
        ui::Environment::current().setInterfaceOrientation(c.orientation);
        bookmarks().addBookmarkOnPageNumber(c.page, c.page);
        EXPECT_EQ(m_penHost.helpBookmarkView == bookmarks().bookMarkView(), c.becomesHelpIcon) << c.page;
    }
    // A shown overlay lays itself out again a moment later.
    m_penHost.helpShown = true;
    bookmarks().addBookmarkOnPageNumber("11", "v");
    EXPECT_EQ(m_penHost.helpRefreshes, 0);
    base::RunLoop::main().advanceBy(0.3);
    EXPECT_EQ(m_penHost.helpRefreshes, 1);
    // Lets background work finish before the fixture tears down.
    base::waitForBackgroundWork();
}

TEST_F(BookmarkRoadTests, OnAPhoneThePopupIsACardOverABackdropThatClosesIt)
{
    // Search is the background mode the reader must return to when the popup closes.
    m_context.backgroundActiveMode = ReaderActiveModeSearch;
    // Every popup asks the renderer for the page's record and gets this empty one.
    m_renderer->setBookmarkAnswer(std::make_shared<SDKBookmarkVO>());
    drawBoth();
    auto icon = bookmarks().bookMarkViewForPage(10);
    icon->tap();
    auto popup = bookmarks().bookMarkController();
    ASSERT_TRUE(popup);
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeBookmark);
    EXPECT_EQ(popup->parentViewController().get(), m_penHost.controller.get());
    // Worked example of the phone card: for a reader 390 points wide, maxX is 390 − 16 = 374, so
    // the 260-wide card starts at x = 114 and sits 48 points from the top.
    auto frame = popup->view()->frame();
    auto reader = m_penHost.controller->view()->bounds();
    EXPECT_DOUBLE_EQ(frame.size.width, 260);
    EXPECT_DOUBLE_EQ(frame.size.height, 43);
    EXPECT_DOUBLE_EQ(frame.maxX(), reader.maxX() - 16);
    EXPECT_DOUBLE_EQ(frame.origin.y, 48);
    EXPECT_DOUBLE_EQ(popup->panel()->layer()->cornerRadius(), 11.0);
    EXPECT_TRUE(popup->textField()->attributedPlaceholder());
    // Opening the popup also makes the host close audio sync.
    EXPECT_NE(std::find(m_penHost.calls.begin(), m_penHost.calls.end(), "closeAudioSync"), m_penHost.calls.end());

    auto backdrop = bookmarks().backdrop();
    ASSERT_TRUE(backdrop);
    // Tapping the backdrop clears the controller, removes both the backdrop and the card from
    // their superviews and restores Search from the background mode.
    ASSERT_TRUE(uitest::tap(*backdrop));
    EXPECT_FALSE(bookmarks().bookMarkController());
    EXPECT_FALSE(backdrop->superview());
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeSearch);
}

TEST_F(BookmarkRoadTests, OnATabletThePopupIsAPopoverFromTheIcon)
{
    // The Pad idiom turns the popup into a popover presented by the reader's controller, 256 by
    // 46, anchored to the tapped icon with no arrow.
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    drawBoth();
    auto icon = bookmarks().bookMarkViewForPage(11);
    icon->tap();
    auto popup = bookmarks().bookMarkController();
    ASSERT_TRUE(popup);
    EXPECT_EQ(m_penHost.controller->presentedViewController(), popup);
    EXPECT_EQ(popup->preferredContentSize(), ui::Size(256, 46));
    EXPECT_EQ(popup->popoverPresentationController()->sourceView(), icon);
    EXPECT_EQ(popup->popoverPresentationController()->permittedArrowDirections(), ui::PopoverArrowDirection::None);
    // The presentation is completed before removal so the dismissal starts from a finished
    // presentation.
    uitest::completePresentations();

    bookmarks().removeBookmarkVC();
    uitest::completePresentations();
    EXPECT_FALSE(m_penHost.controller->presentedViewController());
}

TEST_F(BookmarkRoadTests, TappingTheSameIconWhileItsPopupIsOpenDoesNothing)
{
    auto record = savedBookmark("b10", "10", "iv");
    m_renderer->setBookmarkAnswer(record);
    drawBoth();
    auto icon = bookmarks().bookMarkViewForPage(10);
    icon->setBookmarkVO(record);
    // A second tap while the popup is open keeps the same controller and does not ask the renderer
    // again: getBookmarkVOForPageNo is counted once.
    icon->tap();
    auto first = bookmarks().bookMarkController();
    icon->tap();
    EXPECT_EQ(bookmarks().bookMarkController(), first);
    EXPECT_EQ(m_renderer->countOf("getBookmarkVOForPageNo"), 1u);
}

TEST_F(BookmarkRoadTests, ASavedBookmarkLeavesThePopupOpenAndADeletedOneClosesIt)
{
    drawBoth();
    bookmarks().bookMarkViewForPage(10)->tap();
    auto record = std::make_shared<SDKBookmarkVO>();
    record->localID = "new";
    record->title = "Chapter start";
    record->pageIdentifier = "10";
    record->displayNum = "iv";
    // A completed record is stored and handed back to the renderer once through setBookmarkVO, and
    // the popup stays open.
    bookmarks().didBookmarkCompleteWithBookmarkVO(record);
    auto stored = storedBookmarks("10", "iv");
    ASSERT_EQ(stored.size(), 1u);
    // The stored copy carries bookVersion "3.1", a value the test never gave the record.
    EXPECT_EQ(stored[0]->bookVersion, "3.1");
    EXPECT_TRUE(bookmarks().bookMarkController());
    EXPECT_EQ(m_renderer->countOf("setBookmarkVO"), 1u);

    // Handing back the same record marked deleted removes it from the store and closes the popup.
    record->status = UGCStatusDeleted;
    bookmarks().didBookmarkCompleteWithBookmarkVO(record);
    EXPECT_TRUE(storedBookmarks("10", "iv").empty());
    EXPECT_FALSE(bookmarks().bookMarkController());
    // Each completion sends one live event, two in all, and the first is named bookmark_data_live.
    ASSERT_EQ(m_analytics->live.size(), 2u);
    EXPECT_EQ(m_analytics->live[0].name, std::optional<std::string>("bookmark_data_live"));
}

TEST_F(BookmarkRoadTests, APopupThatHandsBackNothingStillCountsButStoresNothing)
{
    // A null record still sends the live event but gives the renderer nothing through
    // setBookmarkVO.
    bookmarks().didBookmarkCompleteWithBookmarkVO(nullptr);
    ASSERT_EQ(m_analytics->live.size(), 1u);
    EXPECT_EQ(m_analytics->live[0].name, std::optional<std::string>("bookmark_data_live"));
    EXPECT_EQ(m_renderer->countOf("setBookmarkVO"), 0u);
}

TEST_F(BookmarkRoadTests, TheCurrentIconIsNamedByWhetherItIsBookmarked)
{
    // Called once before any icon exists; the test only requires that it returns.
    bookmarks().addAccessibilityOnBookmark();
    drawBoth();
    bookmarks().addAccessibilityOnBookmark();
    // The identifier is set only when addAccessibilityOnBookmark runs: without a record it is the
    // add button's, and after a record is set and the call repeated it is the update button's.
    EXPECT_EQ(bookmarks().bookMarkView()->accessibilityIdentifier(), "ReaderAddBookmarkButton");
    bookmarks().bookMarkView()->setBookmarkVO(std::make_shared<SDKBookmarkVO>());
    bookmarks().addAccessibilityOnBookmark();
    EXPECT_EQ(bookmarks().bookMarkView()->accessibilityIdentifier(), "ReaderUpdateBookmarkButton");
}

} // namespace
} // namespace lectoro::pentest
