// The states the panels pass through once a reader uses them: a chapter of the contents
// opened on its sub-chapters, a resource opened from the contents, a bookmark named,
// renamed and taken away, a search that finds nothing and one stepped through hit by hit,
// a search the host asks for before the book loads,
// the thumbnails of a fixed-layout book on a phone, and autoplay chosen among the
// reading modes.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/reader/chrome/ReaderVerticalBar.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkController.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace lectoro::journeys {
namespace {

// Base fixture for the contents-panel journeys. Its one helper reaches the contents screen the way
// a reader does, through the bottom bar, and BookmarkJourney builds on it.
class PanelStateJourney : public Journey {
protected:
    // The contents panel, opened from the bottom bar.
    std::shared_ptr<TOCViewController> openContents(ReaderViewController& reader)
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void. A failed tap is recorded here, and the caller's check on the returned screen stops
        // the test.
        EXPECT_TRUE(tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemTOC));
        return presentedScreen<TOCViewController>(reader);
    }
};

// The visible rows of the contents' table, by their titles.
std::vector<std::string> rowTitles(ui::TableView& table)
{
    // Only cells that cast to TOCContentCell add a title, so cells of other types are skipped. The
    // list follows visibleCells, so a row scrolled out of view is missing from it.
    std::vector<std::string> titles;
    for (const auto& shown : table.visibleCells())
        if (auto row = std::dynamic_pointer_cast<TOCContentCell>(shown))
            titles.push_back(row->dataLabel()->text());
    return titles;
}

// Works whether the current chapter starts open or closed: it first brings the chapter to the
// closed state, then checks that one chevron tap opens exactly one sub-chapter row, and that
// tapping that row navigates to it.
TEST_F(PanelStateJourney, AChaptersChevronOpensItsSubChaptersInTheContents)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto toc = openContents(*reader);
    ASSERT_TRUE(toc);
    auto table = toc->tableView();
    table->layoutIfNeeded();
    // The chapter is the header of section 0 and its sub-chapters are that section's rows. The
    // header is fetched again after each chevron tap below rather than kept from before the tap.
    auto header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    // The chapter read is shown open: its chevron closes it first, then opens it again.
    if (table->numberOfRowsInSection(0) > 0) {
        ASSERT_TRUE(tapAndSettle(*header->downArrowButton()));
        ASSERT_EQ(table->numberOfRowsInSection(0), 0) << "the chevron closes the chapter";
        header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(0));
        ASSERT_TRUE(header);
    }
    // Reached only with section 0 closed, whichever way the branch above went, so the chevron must
    // be unselected.
    EXPECT_FALSE(header->downArrowButton()->isSelected());
    ASSERT_TRUE(tapAndSettle(*header->downArrowButton()));
    table->layoutIfNeeded();
    // Exactly one row: the chapter opened holds a single sub-chapter.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->downArrowButton()->isSelected()) << "the chevron points up on an open chapter";
    // rowTitles reads only visible cells, so the sub-chapter must be on screen after the layout
    // pass for the search below to find it.
    const auto titles = rowTitles(*table);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Morning Rounds"), titles.end()) << "the sub-chapter is listed";
    picture("contents-chapter-expanded");
    // The sub-chapter's row takes the reader to its chapter.
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    // Moving the main run loop's clock on by 1.5 seconds gives the row's action time to run before
    // settle drains the work that follows.
    base::RunLoop::main().advanceBy(1.5);
    settle();
    // The active page's fileIndex is compared with the value getHrefFromFileIndex returns for the
    // sub-chapter's path.
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex,
        reader->search().getHrefFromFileIndex("text/chapter-1.xhtml"));
}

// Runs the resource journey once per idiom. GetParam is passed to open, so the same flow is
// checked in the tablet layout and the phone layout.
class HeldResourceJourney : public PanelStateJourney, public ::testing::WithParamInterface<ui::UserInterfaceIdiom> { };

TEST_P(HeldResourceJourney, AResourcePickedInTheContentsResourcesTabPlaysOverThePage)
{
    auto reader = open(SampleBook::FixedEpub, GetParam(), "3003");
    ASSERT_TRUE(reader);
    auto toc = openContents(*reader);
    ASSERT_TRUE(toc);
    // The resources tab reuses the panel's same tableView, so the table is laid out again after
    // the switch.
    ASSERT_TRUE(tapAndSettle(*toc->resourcesButton()));
    auto table = toc->tableView();
    table->layoutIfNeeded();
    // If the first group comes up closed, its chevron is tapped to show its resource. Either way,
    // section 0 must then hold exactly one row.
    if (table->numberOfRowsInSection(0) == 0) {
        auto header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(0));
        ASSERT_TRUE(header);
        ASSERT_TRUE(tapAndSettle(*header->downArrowButton()));
    }
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    picture("contents-resources");
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    // The row's action runs a second after the tap, once the panel has gone.
    base::RunLoop::main().advanceBy(1.2);
    uitest::runUntilSettled();
    // The player is looked up through the reader's interactive content after the tap. A null here
    // means the row's action opened no recording.
    auto audio = reader->interactiveContent().players().audioPlayer();
    ASSERT_TRUE(audio) << "the chapter's recording is opened";
    EXPECT_TRUE(audio->isPlaying());
    ASSERT_TRUE(audio->getPlayerView());
    // A player view can exist without being shown; requiring a window separates being built from
    // being on screen.
    EXPECT_TRUE(audio->getPlayerView()->window()) << "its player shows over the page";
    EXPECT_FALSE(uitest::topmostAlert());
    picture("contents-resource-opened");
}

// Each instance is named from its idiom. Pad becomes Tablet, and any other value becomes Phone,
// which here only the Phone idiom reaches.
INSTANTIATE_TEST_SUITE_P(Held, HeldResourceJourney, ::testing::Values(ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone),
    [](const ::testing::TestParamInfo<ui::UserInterfaceIdiom>& info) {
        return std::string(info.param == ui::UserInterfaceIdiom::Pad ? "Tablet" : "Phone");
    });

// The ELPS sub-tab must be touchable and, once tapped, selected while TEKS is not. The first
// standard listed must read "Listening".
TEST_F(PanelStateJourney, TheStandardsTabsELPSSubTabListsTheBooksELPSStandards)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    auto toc = openContents(*reader);
    ASSERT_TRUE(toc);
    // The button pointer is checked before it is dereferenced; the message ties a null pointer to
    // a book without standards.
    ASSERT_TRUE(toc->standardsButton()) << "the book has standards";
    ASSERT_TRUE(tapAndSettle(*toc->standardsButton()));
    ASSERT_TRUE(toc->elpsButton());
    EXPECT_TRUE(uitest::isTouchable(*toc->elpsButton()));
    ASSERT_TRUE(tapAndSettle(*toc->elpsButton()));
    EXPECT_TRUE(toc->elpsButton()->isSelected());
    EXPECT_FALSE(toc->teksButton()->isSelected());
    auto table = toc->tableView();
    table->layoutIfNeeded();
    ASSERT_GT(table->numberOfSections(), 0) << "the ELPS standards are listed";
    auto first = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dataLabel()->text(), "Listening");
    picture("contents-standards-elps");
    // A tap at the fixed point (384, 150) in the panel's view is expected to close it, since
    // expectReading then checks that the reader is back on the page.
    ASSERT_TRUE(tapAndSettle(*toc->view(), ui::Point { 384, 150 }));
    expectReading(*reader);
}

// The page's ribbon, its pop-over with a name typed in, the ribbon filled once the page is
// kept, the name changed, and the bookmark taken away by clearing its name.
class BookmarkJourney : public PanelStateJourney {
protected:
    // Taps the ribbon and returns the bookmark pop-over only if its view is in a window. Otherwise
    // the failure is recorded and null comes back, so the caller's ASSERT ends the test.
    std::shared_ptr<BookMarkController> openPopover(ReaderViewController& reader, BookMarkView& ribbon)
    {
        EXPECT_TRUE(tapAndSettle(ribbon));
        auto popover = reader.bookmarkRoad().bookMarkController();
        EXPECT_TRUE(popover && popover->view()->isInWindow()) << "the pop-over shows";
        // A controller may exist while its view is off screen; returning null then keeps callers
        // from typing into a hidden field.
        return popover && popover->view()->isInWindow() ? popover : nullptr;
    }

    // Commits `name` with the return key, dismisses whichever form the pop-over took, then checks
    // that nothing is left presented and that the reader has no active mode. An empty name commits
    // a blank field.
    void keep(ReaderViewController& reader, BookMarkController& popover, const std::string& name)
    {
        auto field = popover.textField();
        // Any name already in the field is cleared first, so typing replaces it. For example,
        // typing "Lighthouse map" into a field holding "Harbour map" would otherwise leave both.
        if (!field->text().empty()) {
            ASSERT_TRUE(uitest::tap(*field));
            field->setText({});
        }
        // Nothing is typed for an empty name, so return commits an empty field.
        if (!name.empty())
            ASSERT_TRUE(uitest::type(*field, name));
        field->simulateReturn();
        // A tablet's pop-over closes at a tap outside it, a phone's card at a tap on the
        // page around it.
        // A name cleared takes the bookmark away and closes the pop-over itself.
        if (reader.presentedViewController()) {
            // Taken while something is presented over the reader. When neither condition holds,
            // the pop-over has already closed and no tap is sent.
            ASSERT_TRUE(uitest::tapOutsidePopover(popover.shared_from_this()));
        } else if (popover.view()->isInWindow()) {
            // The tap is centred across the view and three quarters of the way down it: on 768 by
            // 1024 bounds, at (384, 768).
            const ui::Rect page = reader.view()->bounds();
            ASSERT_TRUE(uitest::tap(*reader.view(), ui::Point { page.midX(), page.height() * 0.75 }));
        }
        // settle lets the dismissal finish before the checks. They are EXPECTs, so every state
        // that failed to clear is reported, not just the first.
        settle();
        EXPECT_FALSE(reader.presentedViewController());
        EXPECT_FALSE(popover.view()->isInWindow()) << "the pop-over is gone";
        EXPECT_EQ(reader.activeMode(), ReaderActiveModeNone);
    }

    // Queries the store afresh on every call, for book id "1001" and the fixture's user id parsed
    // with std::stoll. Each check therefore sees the store as the latest keep left it.
    std::vector<std::shared_ptr<SDKBookmarkVO>> stored(ReaderViewController& reader)
    {
        return reader.context().dbManager->bookMarkBookID("1001", std::stoll(m_userID));
    }
};

// One page is bookmarked, renamed and cleared. After each change the ribbon is looked up again
// from bookmarkRoad rather than reusing the earlier pointer.
TEST_F(BookmarkJourney, APageIsBookmarkedRenamedAndUnbookmarkedFromItsRibbon)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    // The first active page's pageID picks the ribbon and stays the same for the whole test.
    const auto page = rendererOf(*reader)->getActivePages().front().pageID;
    auto ribbon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(ribbon);
    EXPECT_FALSE(ribbon->isSelected());

    auto popover = openPopover(*reader, *ribbon);
    ASSERT_TRUE(popover);
    // The name is typed once to check that the field shows it and to take the picture. It is then
    // cleared, so keep types it again into an empty field.
    ASSERT_TRUE(uitest::type(*popover->textField(), "Harbour map"));
    EXPECT_EQ(popover->textField()->text(), "Harbour map");
    picture("bookmark-name-typed");
    popover->textField()->setText({});
    keep(*reader, *popover, "Harbour map");
    // Exactly one record after the first keep, which gives the rename below a baseline to compare
    // against.
    ASSERT_EQ(stored(*reader).size(), 1u);
    EXPECT_EQ(stored(*reader).front()->title, "Harbour map");
    ribbon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(ribbon);
    EXPECT_TRUE(ribbon->isSelected()) << "the ribbon is filled on a kept page";
    picture("bookmarked-page");

    // Tapped again, the pop-over shows the name kept; a new name replaces it.
    popover = openPopover(*reader, *ribbon);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->textField()->text(), "Harbour map");
    picture("bookmarked-page-popover");
    keep(*reader, *popover, "Lighthouse map");
    // Still one record after the rename: the new title replaced the old one rather than adding a
    // second bookmark.
    ASSERT_EQ(stored(*reader).size(), 1u);
    EXPECT_EQ(stored(*reader).front()->title, "Lighthouse map");
    picture("bookmark-renamed");

    // The name cleared takes the bookmark away: the ribbon is hollow again.
    ribbon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(ribbon);
    popover = openPopover(*reader, *ribbon);
    ASSERT_TRUE(popover);
    keep(*reader, *popover, "");
    EXPECT_TRUE(stored(*reader).empty()) << "the bookmark is gone from the store";
    ribbon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(ribbon);
    EXPECT_FALSE(ribbon->isSelected());
    picture("bookmark-removed");
}

// On a phone, the page kept from its ribbon shows as the single row of the contents' bookmarks tab
// and is visible in the window. The back button then returns to reading.
TEST_F(BookmarkJourney, OnAPhoneTheContentsBookmarksTabListsTheKeptPage)
{
    auto reader = open(SampleBook::PageBook, ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    const auto page = rendererOf(*reader)->getActivePages().front().pageID;
    auto ribbon = reader->bookmarkRoad().bookMarkViewForPage(page);
    ASSERT_TRUE(ribbon);
    auto popover = openPopover(*reader, *ribbon);
    ASSERT_TRUE(popover);
    keep(*reader, *popover, "Harbour map");

    auto toc = openContents(*reader);
    ASSERT_TRUE(toc);
    ASSERT_TRUE(tapAndSettle(*toc->bookmarkButton()));
    auto table = toc->tableView();
    // One row for the one bookmark kept above.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto row = std::dynamic_pointer_cast<TOCTableViewCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    // The row must lie at least partly inside the window, not merely exist in the table.
    EXPECT_FALSE(uitest::visibleRectInWindow(*row).isEmpty());
    picture("phone-contents-bookmark-row");
    ASSERT_TRUE(tapAndSettle(*toc->backButton()));
    expectReading(*reader);
}

// The search's states between typing and reading a hit.
class SearchStateJourney : public Journey { };

// A word absent from the sample book leaves the hit table empty and brings up the no-results line
// with its localized text. Cancel then returns to reading.
TEST_F(SearchStateJourney, AWordTheBookLacksIsSaidToBeNotFound)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto panel = searchFromBar(*reader, "zeppelin");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
    auto said = panel->noResultText();
    // The line must be in a window and have a non-empty visible area; a label that exists but is
    // hidden or clipped fails here.
    ASSERT_TRUE(said && said->window());
    EXPECT_FALSE(uitest::visibleRectInWindow(*said).isEmpty()) << "the no-hits line shows";
    // Compared with the localization lookup rather than a literal, so the check does not depend on
    // the language the helper returns.
    EXPECT_EQ(said->text(), LocalizationHelper::localizedStringWithKey("search_result_not_found"));
    picture("search-no-hits");
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

// Needs at least two hits, so next has a hit to step to from the first. Stepping back with
// previous must return to the first hit.
TEST_F(SearchStateJourney, TheArrowsStepFromHitToHit)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto panel = searchFromBar(*reader, "storm");
    ASSERT_TRUE(panel);
    ASSERT_GE(panel->tableView()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(uitest::tapRow(*panel->tableView(), { 0, 0 }));
    settle();
    auto first = reader->search().searchResult();
    ASSERT_TRUE(first);
    EXPECT_TRUE(uitest::isTouchable(*panel->nextBtn()));
    EXPECT_TRUE(uitest::isTouchable(*panel->PrevBtn()));
    ASSERT_TRUE(tapAndSettle(*panel->nextBtn()));
    auto second = reader->search().searchResult();
    ASSERT_TRUE(second);
    // The hit after next differs from the first, and the page shown is in the second hit's file,
    // found by passing its href to getHrefFromFileIndex.
    EXPECT_NE(second, first);
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex, reader->search().getHrefFromFileIndex(second->href()));
    picture("search-next-hit");
    ASSERT_TRUE(tapAndSettle(*panel->PrevBtn()));
    EXPECT_EQ(reader->search().searchResult(), first);
    picture("search-previous-hit");
    // The ⌄ beside the arrows brings the list of hits back over the page.
    ASSERT_TRUE(tapAndSettle(*panel->openBtn()));
    EXPECT_GE(panel->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(uitest::visibleRectInWindow(*panel->tableView()).isEmpty()) << "the hits show again";
    picture("search-hits-reopened");
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

// Runs the phone search once per sample book listed below, each with a word of its own.
class PhoneSearchJourney : public SearchStateJourney, public ::testing::WithParamInterface<SampleBook> {
};

TEST_P(PhoneSearchJourney, ListsTheHitsOfAPageBookOrAFixedLayoutBook)
{
    auto reader = open(GetParam(), ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    // "water" for the page book and "shells" for the fixed-layout book. Each must yield at least
    // one row.
    auto panel = searchFromBar(*reader, GetParam() == SampleBook::PageBook ? "water" : "shells");
    ASSERT_TRUE(panel);
    auto table = panel->tableView();
    ASSERT_GE(table->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(uitest::visibleRectInWindow(*table).isEmpty()) << "the hits show above the bar";
    // The first row must be a SearchResultCell whose content label holds some text.
    auto row = std::dynamic_pointer_cast<SearchResultCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->contentLabel()->text().empty());
    picture("phone-search-hits");
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    settle();
    picture("phone-search-hit-shown");
    ASSERT_TRUE(reader->search().searchResult());
    // The picked hit is marked on the page shown, even when that page was on screen already.
    auto renderer = rendererOf(*reader);
    // The overlay is keyed by pageID for the page book and by fileIndex for the fixed-layout book.
    // A mark on any one of the active pages passes.
    bool marked = false;
    for (const auto& page : renderer->getActivePages())
        marked = marked || !renderer->overlayForPage(GetParam() == SampleBook::PageBook ? page.pageID : page.fileIndex).searchMarks.empty();
    EXPECT_TRUE(marked) << "the hit is marked";
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

// Instances are named PageBook, or FixedLayout for any other value; only FixedEpub reaches that
// second name here.
INSTANTIATE_TEST_SUITE_P(Books, PhoneSearchJourney, ::testing::Values(SampleBook::PageBook, SampleBook::FixedEpub),
    [](const ::testing::TestParamInfo<SampleBook>& info) {
        return std::string(info.param == SampleBook::PageBook ? "PageBook" : "FixedLayout");
    });

// A search the host sets before the book loads opens the book on its first hit with the
// search bar up and no help over it: previous is dimmed and takes no finger, as there is no
// hit before the first, and comes back once next has stepped on.
class HostSearchJourney : public SearchStateJourney, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(HostSearchJourney, AHostsSearchOpensOnItsFirstHitWithPreviousDimmed)
{
    // Set before open, so the after-launch hook can give the reader the search text. If there is
    // no reader yet, the hook does nothing.
    m_afterLaunch = [this] {
        if (auto reader = m_launcher->reader())
            reader->setElasticSearchText("water");
    };
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    // The clock is moved on a second and settled after the turn, so the search has opened before
    // anything is checked.
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("first-hit");
    // closeHelpIfShown reports whether it closed a help screen. It is false here, while the search
    // is up, and expected true once the search closes.
    EXPECT_FALSE(testing::closeHelpIfShown(*reader)) << "no help over the search";
    auto panel = reader->search().searchTextView();
    ASSERT_TRUE(panel && panel->window()) << "the search bar shows";
    auto first = reader->search().searchResult();
    ASSERT_TRUE(first) << "the book opens on a hit";
    EXPECT_EQ(first->searchedWord().value_or(""), "water");
    // pageIndex is a string, so the numeric pageID is turned into text first: pageID 12 is
    // compared with "12".
    EXPECT_EQ(std::to_string(rendererOf(*reader)->getActivePages().front().pageID), first->pageIndex())
        << "the hit's page shows";
    // Dimming is checked three ways: alpha exactly 0.5, no touch, and the reader's
    // "search-previous-dimmed" fact. After next, all three are reversed, with alpha at 1.0.
    EXPECT_DOUBLE_EQ(panel->PrevBtn()->alpha(), 0.5);
    EXPECT_FALSE(uitest::isTouchable(*panel->PrevBtn())) << "nothing lies before the first hit";
    EXPECT_TRUE(readerStateFacts(*reader).contains("search-previous-dimmed"));
    ASSERT_TRUE(tapAndSettle(*panel->nextBtn()));
    picture("next-hit");
    EXPECT_NE(reader->search().searchResult(), first);
    EXPECT_DOUBLE_EQ(panel->PrevBtn()->alpha(), 1.0);
    EXPECT_TRUE(uitest::isTouchable(*panel->PrevBtn()));
    EXPECT_FALSE(readerStateFacts(*reader).contains("search-previous-dimmed"));
    // The help a first opening offers waits for the search to close, and the reading modes
    // of a narrated book follow it.
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    EXPECT_TRUE(testing::closeHelpIfShown(*reader)) << "the help shows once the search closes";
    // For a narrated book, the reading-mode offer that follows the help is closed too, so
    // expectReading sees the plain page.
    testing::closeOfferedReadAloud(*reader);
    settle();
    picture("search-closed");
    expectReading(*reader);
}

// One instance per entry of everyHeldDevice, each named by heldDeviceName.
INSTANTIATE_TEST_SUITE_P(Holdings, HostSearchJourney, everyHeldDevice(), heldDeviceName);

TEST_F(PanelStateJourney, OnAPhoneAFixedLayoutBooksThumbnailsTakeTheReaderToAPage)
{
    auto reader = open(SampleBook::FixedEpub, ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    // The page shown before the thumbnails open, compared at the end to prove the tap moved the
    // reader.
    const auto before = pageOnScreen(*reader);
    auto bottom = reader->context().playerBottomActionBarView;
    // If the thumbnail item is on the bottom bar it is tapped there; otherwise it is reached
    // through the more bar.
    if (barItem(*reader, bottom, PlayerItemThumbnail)) {
        ASSERT_TRUE(tapBarItem(*reader, bottom, PlayerItemThumbnail));
    } else {
        // A phone held upright keeps the item on the "more" bar.
        ASSERT_TRUE(tapBarItem(*reader, bottom, PlayerItemMore));
        auto vertical = reader->verticalBar().playerActionVerticalBar();
        // With no vertical bar the item stays null, so the single ASSERT reports that it is
        // missing from both bars.
        auto item = vertical ? vertical->itemWithTag(PlayerItemThumbnail) : nullptr;
        ASSERT_TRUE(item) << "no thumbnail item on the bottom bar or the more bar";
        ASSERT_TRUE(tapAndSettle(*item));
    }
    auto thumbnails = presentedScreen<LXThumbnailViewController>(*reader);
    ASSERT_TRUE(thumbnails) << "the thumbnails are presented";
    auto collection = thumbnails->collectionView();
    ASSERT_TRUE(collection && collection->numberOfSections() > 0);
    EXPECT_FALSE(collection->visibleCells().empty()) << "the pages' thumbnails show";
    // The thumbnails' search field is expected to start out reading "Cover".
    EXPECT_EQ(thumbnails->searchTextField()->text(), "Cover");
    picture("phone-fixed-thumbnails");
    // The last item of the last section is picked. For example, three sections with five items in
    // the last give the index path {2, 4}.
    const int section = collection->numberOfSections() - 1;
    const int item = collection->numberOfItemsInSection(section) - 1;
    // An empty last section gives item -1, and this stops the test before that index path is used.
    ASSERT_GE(item, 0);
    // The item is scrolled to the centre first, so its cell exists on screen to take the tap.
    collection->scrollToItemAtIndexPath({ section, item }, ui::CollectionViewScrollPosition::CenteredVertically);
    ASSERT_TRUE(uitest::tapItem(*collection, { section, item }));
    settle();
    EXPECT_NE(pageOnScreen(*reader), before) << "the renderer shows the picked page";
    expectReading(*reader);
}

TEST_F(PanelStateJourney, AutoplayChosenAmongTheReadingModesNarratesThePage)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    // Page 104 is narrated from the book's audio.
    rendererOf(*reader)->navigateToPageNumber("104");
    settle();
    // Read-aloud lives on the top bar, unlike the contents and thumbnail items, which are on the
    // bottom bar.
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser) << "the reading modes are offered";
    ASSERT_TRUE(tapAndSettle(*chooser->autoPlayButton()));
    EXPECT_FALSE(uitest::topmostAlert()) << "the page's narration is found";
    EXPECT_FALSE(reader->presentedViewController());
    // Choosing autoplay closes the chooser and puts the reader in read-aloud mode.
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeReadAloud);
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isPlaying());
    // The narration must be playing for the same page identifier, "104", that the renderer was
    // sent to.
    EXPECT_EQ(sync->audioPlayingForPageIdentifier(), "104");
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window()) << "the narration bar shows";
    // Every item on the narration bar must take a touch. The failure message carries the item's
    // tag, so the item at fault can be found.
    for (const auto& shown : bar->items())
        EXPECT_TRUE(uitest::isTouchable(*shown)) << "narration bar item " << shown->tag();
    picture("autoplay");
}

} // namespace
} // namespace lectoro::journeys
