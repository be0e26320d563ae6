// Places deep inside a chapter of a reflowable book, reached as a reader reaches them: a
// section's row in the contents, a bookmark's row kept a few screens into a chapter, a search
// hit, and a page link of the resources naming a section. Each lands on the screen showing its place,
// from another chapter and from its own, paged and scrolled, on a phone and a tablet held
// upright and turned; the book closed there opens there again.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/ScreenWordsSupport.h"

#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkController.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

struct PlaceReading {
    HeldDevice device;
    bool scroll;
    const char* name;
};

// Whether the screen paints each of these words, wherever it paints them.
::testing::AssertionResult screenPaints(const std::vector<std::string>& wanted)
{
    const auto words = wordsOnScreen();
    for (const auto& word : wanted) {
        if (std::find(words.begin(), words.end(), word) == words.end())
            return ::testing::AssertionFailure() << "\"" << word << "\" is not on screen; it shows "
                                                 << ::testing::PrintToString(words);
    }
    return ::testing::AssertionSuccess();
}

class ChapterPlaceJourney : public ContentsWalkJourney<Journey>, public ::testing::WithParamInterface<PlaceReading> {
protected:
    std::shared_ptr<ReaderViewController> openHeld()
    {
        auto reader = openFolder(sectionsBook, GetParam().device.idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().device.orientation);
        return reader;
    }

    // The row titled so in the contents tab, its chapter opened first when it is closed.
    void takeContentsRow(ReaderViewController& reader, int chapter, const std::string& title)
    {
        goToSection(reader, chapter, title, "contents-" + title);
    }

    // The first row of the Bookmarks tab.
    void takeBookmarkRow(ReaderViewController& reader)
    {
        auto toc = openContents(reader);
        ASSERT_TRUE(toc);
        ASSERT_TRUE(tapAndSettle(*toc->bookmarkButton()));
        auto table = toc->tableView();
        table->layoutIfNeeded();
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        picture("contents-bookmarks");
        leaveBy(*table, { 0, 0 });
    }

    // The page link of the Resources tab, under the chapter it leads into.
    void takeResourceLink(ReaderViewController& reader)
    {
        auto toc = openContents(reader);
        ASSERT_TRUE(toc);
        ASSERT_TRUE(toc->resourcesButton() && !toc->resourcesButton()->isHidden());
        ASSERT_TRUE(tapAndSettle(*toc->resourcesButton()));
        auto table = toc->tableView();
        table->layoutIfNeeded();
        ASSERT_GE(table->numberOfSections(), 1);
        openSection(*table, 0);
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        picture("contents-resources");
        leaveBy(*table, { 0, 0 });
    }

    // The screen's bookmark kept under a name, from its ribbon.
    void keepBookmark(ReaderViewController& reader, const std::string& name)
    {
        // The bars away first: the top bar lies over the page's ribbon.
        if (!reader.isPlayerActionBarHidden()) {
            ASSERT_TRUE(testing::tapPage(reader));
            base::RunLoop::main().advanceBy(1);
            settle();
            ASSERT_TRUE(reader.isPlayerActionBarHidden());
        }
        const auto page = rendererOf(reader)->getActivePages().front().pageID;
        auto ribbon = reader.bookmarkRoad().bookMarkViewForPage(page);
        ASSERT_TRUE(ribbon);
        ASSERT_TRUE(tapAndSettle(*ribbon));
        auto popover = reader.bookmarkRoad().bookMarkController();
        ASSERT_TRUE(popover && popover->view()->isInWindow());
        ASSERT_TRUE(uitest::type(*popover->textField(), name));
        popover->textField()->simulateReturn();
        if (reader.presentedViewController()) {
            ASSERT_TRUE(uitest::tapOutsidePopover(popover));
        } else if (popover->view()->isInWindow()) {
            const ui::Rect screen = reader.view()->bounds();
            ASSERT_TRUE(uitest::tap(*reader.view(), ui::Point { screen.midX(), screen.height() * 0.75 }));
        }
        settle();
        ASSERT_FALSE(popover->view()->isInWindow());
        const auto kept = reader.context().dbManager->bookMarkBookID("1001", std::stoll(m_userID));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front()->title, name);
    }
};

TEST_P(ChapterPlaceJourney, SectionsBookmarksAndLinksOpenOnTheScreenHoldingTheirPlace)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(screenPaints({ "Harbour", "Wall" })) << "the book opens at its first chapter's start";
    ASSERT_FALSE(screenPaints({ "Weighbridge" })) << "the first section lies screens into the chapter";

    // A bookmark kept on the first chapter's third page (its ribbon stands on the page; a
    // scrolled column has it at the column's top), then the reading mode of the journey.
    for (int turn = 0; turn < 2; ++turn) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
        settle();
    }
    const auto keptScreen = firstWordsOnScreen(12);
    ASSERT_FALSE(keptScreen.empty());
    ASSERT_FALSE(screenPaints({ "Harbour", "Wall" })) << "the third screen is not the chapter's first";
    keepBookmark(*reader, "Third screen");
    picture("bookmark-kept");
    if (GetParam().scroll)
        chooseScrolling(*reader);

    // A section of the chapter read, then a section of another chapter.
    takeContentsRow(*reader, 0, "Foghorn Evening");
    picture("section-same-chapter");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_TRUE(screenPaints({ "Foghorn", "Evening" }));
    takeContentsRow(*reader, 1, "Ropewalk Lessons");
    picture("section-other-chapter");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    EXPECT_TRUE(screenPaints({ "Ropewalk", "Lessons" }));
    takeContentsRow(*reader, 0, "Weighbridge Morning");
    EXPECT_TRUE(screenPaints({ "Weighbridge", "Morning" }));

    // The bookmark's row, from another chapter and from elsewhere in its own.
    takeContentsRow(*reader, 2, "Saltpans Summer");
    EXPECT_TRUE(screenPaints({ "Saltpans", "Summer" }));
    takeBookmarkRow(*reader);
    picture("bookmark-from-other-chapter");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_TRUE(screenPaintsRun(keptScreen));
    takeContentsRow(*reader, 0, "Foghorn Evening");
    ASSERT_FALSE(screenPaintsRun(keptScreen));
    takeBookmarkRow(*reader);
    picture("bookmark-from-same-chapter");
    EXPECT_TRUE(screenPaintsRun(keptScreen));

    // A search hit deep in the last chapter: the hit's screen stays once the search closes.
    auto search = searchFromBar(*reader, "Signalbox");
    ASSERT_TRUE(search);
    ASSERT_EQ(search->tableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(uitest::tapRow(*search->tableView(), { 0, 0 }));
    settle();
    ASSERT_TRUE(tapAndSettle(*search->cancelBtn()));
    picture("search-hit-shown");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 2);
    EXPECT_TRUE(screenPaints({ "Signalbox", "Winter" }));

    // The resources' page link into the second chapter's second section.
    takeResourceLink(*reader);
    picture("link-followed");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    EXPECT_TRUE(screenPaints({ "Breakwater", "Storm" }));
    takeResourceLink(*reader);
    EXPECT_TRUE(screenPaints({ "Breakwater", "Storm" })) << "again from its own chapter";
    expectReading(*reader);

    // Closed there, the book opens there again.
    const auto closedOn = firstWordsOnScreen(12);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
    settle();
    ASSERT_FALSE(m_host->closes.empty());
    reader.reset();
    renderer.reset();
    m_launcher = LectoroReaderViewController::create();
    m_launcher->setDelegate(m_host);
    uitest::showInWindow(m_launcher);
    reader = openHeld();
    ASSERT_TRUE(reader);
    settle();
    picture("reopened");
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex, 1);
    EXPECT_TRUE(screenPaints({ "Breakwater", "Storm" }));
    EXPECT_TRUE(screenPaintsRun(closedOn));
}

INSTANTIATE_TEST_SUITE_P(Holdings, ChapterPlaceJourney,
    ::testing::Values(PlaceReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, false, "PhoneUprightPaged" },
        PlaceReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait, "TabletUpright" }, false, "TabletUprightPaged" },
        PlaceReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, false, "TabletTurnedPaged" },
        PlaceReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft, "PhoneTurned" }, false, "PhoneTurnedPaged" },
        PlaceReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, true, "PhoneUprightScrolled" },
        PlaceReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait, "TabletUpright" }, true, "TabletUprightScrolled" },
        PlaceReading { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, true, "TabletTurnedScrolled" },
        PlaceReading { { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft, "PhoneTurned" }, true, "PhoneTurnedScrolled" }),
    [](const ::testing::TestParamInfo<PlaceReading>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lectoro::journeys
