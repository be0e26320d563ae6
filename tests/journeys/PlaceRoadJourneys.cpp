// Every road of the reader that names a place in a flowing book, walked to the screen holding
// that place: My Data's rows of the reader's own highlights and notes and of a classmate's
// note taken in, a search hit and the steps between hits, the contents' page links with and
// without a place in their chapter, and the book opened again. Each
// target lies screens into a chapter of several screens and is taken once from another
// chapter and once from elsewhere in its own, paged and scrolled, on a phone upright and a
// tablet turned.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/MyDataJourneySupport.h"
#include "journeys/ScreenWordsSupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/MyDataCells.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {
// Named apart: the journeys are compiled together, and other files keep names like these.
namespace placeroads {

constexpr int64_t sharerID = 6000000001;
constexpr int64_t classmateID = 6000000002;
constexpr int64_t classTeacherID = 9000000001;

struct PlaceHolding {
    HeldDevice device;
    bool scroll;
    const char* name;
};

class PlaceRoadJourney : public ContentsWalkJourney<HostThemedJourney>,
                         public ::testing::WithParamInterface<PlaceHolding> {
protected:
    void SetUp() override
    {
        HostThemedJourney::SetUp();
        inProcessService().setClassInfo(1001, testing::sharingClass(classTeacherID, sharerID, classmateID));
    }

    bool scrolled() const { return GetParam().scroll; }

    // The book opened held as the journey says, with highlights, notes, My Data and sharing
    // on, and read as the journey says (pages or a scrolled column).
    std::shared_ptr<ReaderViewController> openHeld(const std::string& folder = sectionsBook)
    {
        m_settings = std::make_shared<MVReaderSettingModel>();
        m_settings->setIsHighLightEnabled(true);
        m_settings->setIsContextualNoteEnabled(true);
        m_settings->setIsMydataEnabled(true);
        auto reader = openFolder(folder, GetParam().device.idiom);
        if (!reader)
            return nullptr;
        m_settings->setIsSharingEnabled(true);
        holdAs(GetParam().device.orientation);
        if (scrolled())
            chooseScrolling(*reader);
        return reader;
    }

    // The book closed with its back item.
    void closeBook(std::shared_ptr<ReaderViewController>& reader)
    {
        ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        ASSERT_FALSE(m_launcher->reader()) << "the book closes";
        reader.reset();
    }

    // Where a record was kept: its chapter, the screen's first words, the record's own words
    // and the strip's page.
    struct Place {
        int64_t chapter = -1;
        std::vector<std::string> screenStart;
        std::vector<std::string> words;
        std::string page;
    };

    // The screen holds the place: its chapter, the record's words, and, read in pages, the
    // same screen as the record was kept on, numbered as it was.
    void expectOnPlace(ReaderViewController& reader, const Place& place, const std::string& road)
    {
        SCOPED_TRACE(road);
        auto renderer = rendererOf(reader);
        ASSERT_FALSE(renderer->getActivePages().empty());
        EXPECT_EQ(renderer->getActivePages().front().fileIndex, place.chapter);
        EXPECT_TRUE(screenPaintsRun(place.words));
        if (!scrolled()) {
            EXPECT_TRUE(screenPaintsRun(place.screenStart));
            EXPECT_EQ(pageOfBook(reader), place.page);
        }
    }

    // Somewhere else first: the screen shows none of the place's words.
    void expectAwayFrom(const Place& place)
    {
        EXPECT_FALSE(screenPaintsRun(place.words)) << "the walk starts away from the place";
    }

    // A finger drawn over a run of the screen's words, from the twentieth painted word on:
    // the selection, and the place it is on.
    Place selectRunOnScreen(ReaderViewController& reader, size_t length = 14)
    {
        Place place;
        auto renderer = rendererOf(reader);
        // In the renderer's view, where a finger draws the selection.
        auto shown = wordsOnScreenWithPlaces();
        for (auto& word : shown)
            word.first = renderer->view()->convertRectFrom(word.first, nullptr);
        EXPECT_GT(shown.size(), 20 + length) << "the screen paints words enough";
        if (shown.size() <= 20 + length)
            return place;
        const auto& first = shown[20].first;
        const auto& last = shown[20 + length - 1].first;
        EXPECT_TRUE(renderer->selectBetweenPoints(
            { first.minX() + 1, first.midY() }, { last.maxX() - 1, last.midY() }));
        settle();
        for (size_t word = 20; word < 20 + length; ++word)
            place.words.push_back(shown[word].second);
        place.chapter = renderer->getActivePages().front().fileIndex;
        place.screenStart = firstWordsOnScreen(12);
        place.page = pageOfBook(reader);
        return place;
    }

    // The screen's words highlighted with the pop-up's first colour, as a finger does.
    Place highlightOnScreen(ReaderViewController& reader)
    {
        Place place = selectRunOnScreen(reader);
        auto popup = reader.highlightRoad().highlightView();
        EXPECT_TRUE(popup && popup->window()) << "the pop-up shows over the selection";
        if (!popup || !popup->window())
            return place;
        auto swatch = popup->horizontalStackForHighLightTools()->arrangedSubviews().front();
        EXPECT_TRUE(tapAndSettle(*swatch->subviews().at(1)));
        return place;
    }

    // A note on the screen's words, kept as the note editor keeps it (shared with the
    // classmate when asked).
    Place noteOnScreen(ReaderViewController& reader, const std::string& text, bool shared = false)
    {
        Place place = selectRunOnScreen(reader);
        auto renderer = rendererOf(reader);
        auto note = renderer->getHighlightForSelectedTextWithTextColor("#FFE082", "#FFE082");
        renderer->clearSelection();
        if (auto popup = reader.highlightRoad().highlightView(); popup && popup->window())
            reader.highlightRoad().removeHighlightPopup();
        settle();
        EXPECT_TRUE(note);
        if (!note)
            return place;
        note->noteText = text;
        if (shared) {
            note->isShare = true;
            note->sharedUsers = base::Value::List { classmateID };
        }
        EXPECT_TRUE(reader.context().dbManager->saveHighlight(note, "1001", std::stoll(m_userID)).ok());
        return place;
    }

    std::shared_ptr<LXMyDataViewController> openMyData(ReaderViewController& reader)
    {
        if (!tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemMyData))
            return nullptr;
        return presentedScreen<LXMyDataViewController>(reader);
    }

    // My Data's first row of the tab (highlights or notes) taken.
    void takeMyDataRow(ReaderViewController& reader, bool notes, const std::string& step)
    {
        auto myData = openMyData(reader);
        ASSERT_TRUE(myData);
        ASSERT_TRUE(tapAndSettle(notes ? *myData->notesButton() : *myData->highlightButton()));
        auto table = myData->tableView();
        table->layoutIfNeeded();
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        picture(step + "-row");
        leaveBy(*table, { 0, 0 });
        EXPECT_FALSE(reader.presentedViewController()) << "My Data goes";
    }

    // The resources' page link into the chapter at `fileIndex`, found by the page its row
    // names (a flowing book's rows show no title).
    void takeResourceLink(ReaderViewController& reader, int64_t fileIndex)
    {
        auto toc = openContents(reader);
        ASSERT_TRUE(toc);
        ASSERT_TRUE(toc->resourcesButton() && !toc->resourcesButton()->isHidden());
        ASSERT_TRUE(tapAndSettle(*toc->resourcesButton()));
        auto table = toc->tableView();
        table->layoutIfNeeded();
        const std::string page = " " + std::to_string(fileIndex);
        std::vector<std::string> seen;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            openSection(*table, section);
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                auto cell = std::dynamic_pointer_cast<TOCTableViewCell>(
                    table->cellForRowAtIndexPath({ section, row }));
                const std::string caption = cell ? cell->pageLabel()->text() : std::string();
                if (caption.ends_with(page)) {
                    leaveBy(*table, { section, row });
                    return;
                }
                seen.push_back(caption);
            }
        }
        FAIL() << "no resource into chapter " << fileIndex << " among " << ::testing::PrintToString(seen);
    }

    // The book opened again through the launcher.
    std::shared_ptr<ReaderViewController> reopen(
        std::shared_ptr<ReaderViewController>& reader, const std::string& folder = sectionsBook)
    {
        closeBook(reader);
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        auto again = openFolder(folder, GetParam().device.idiom);
        if (again)
            holdAs(GetParam().device.orientation);
        return again;
    }
};

// My Data's rows of the reader's own highlight and note, each taken from another chapter and
// from elsewhere in the record's own; closed on the note's screen, the book opens there again.
TEST_P(PlaceRoadJourney, MyDataRowsOpenTheScreenOfTheirRecord)
{
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    goToSection(*reader, 0, "Foghorn Evening");
    const Place highlight = highlightOnScreen(*reader);
    ASSERT_FALSE(highlight.words.empty());
    picture("highlight-kept");
    goToSection(*reader, 1, "Breakwater Storm");
    const Place note = noteOnScreen(*reader, "the storm's mark");
    ASSERT_FALSE(note.words.empty());
    picture("note-kept");

    struct Walk {
        bool notes;
        const Place* place;
        int fromChapter;
        const char* fromSection;
        const char* step;
    };
    const Walk walks[] = {
        { false, &highlight, 2, "Saltpans Summer", "highlight-from-other-chapter" },
        { false, &highlight, 0, "Weighbridge Morning", "highlight-from-own-chapter" },
        { true, &note, 0, "Weighbridge Morning", "note-from-other-chapter" },
        { true, &note, 1, "Ropewalk Lessons", "note-from-own-chapter" },
    };
    for (const auto& walk : walks) {
        goToSection(*reader, walk.fromChapter, walk.fromSection);
        expectAwayFrom(*walk.place);
        takeMyDataRow(*reader, walk.notes, walk.step);
        picture(walk.step);
        expectOnPlace(*reader, *walk.place, walk.step);
    }
    expectReading(*reader);

    reader = reopen(reader);
    ASSERT_TRUE(reader);
    settle();
    picture("reopened");
    // A scrolled column opens again in pages: the place, not the same screen, is what stays.
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex, note.chapter);
    EXPECT_TRUE(screenPaintsRun(note.words));
}

// A classmate's note, taken in from My Data's received notes, opens on its screen from its
// Notes row, from another chapter and from its own.
TEST_P(PlaceRoadJourney, AReceivedNotesRowOpensItsScreen)
{
    m_userID = std::to_string(sharerID);
    auto reader = openHeld();
    ASSERT_TRUE(reader);
    goToSection(*reader, 1, "Ropewalk Lessons");
    const Place shared = noteOnScreen(*reader, "Count the coils", true);
    ASSERT_FALSE(shared.words.empty());
    closeBook(reader);
    ui::Environment::current().rotateTo(ui::Orientation::Portrait);

    m_userID = std::to_string(classmateID);
    m_launcher = LectoroReaderViewController::create();
    m_launcher->setDelegate(m_host);
    uitest::showInWindow(m_launcher);
    reader = openHeld();
    ASSERT_TRUE(reader);
    auto myData = openMyData(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notificationButton()));
    auto waiting = uitest::findFirst<LXMyDataNoteAnswerCell>(ui::Environment::current().keyWindow());
    ASSERT_TRUE(waiting) << "the classmate's note waits for an answer";
    ASSERT_TRUE(tapAndSettle(*waiting->acceptButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("accepted");
    // A phone shows the received notes on a screen of their own, left with its back button.
    ASSERT_TRUE(leaveReceivedNotesScreen(*myData, settle));
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    ASSERT_EQ(myData->tableView()->numberOfRowsInSection(0), 1) << "the note taken in is listed";
    leaveBy(*myData->tableView(), { 0, 0 });
    picture("received-from-other-chapter");
    expectOnPlace(*reader, shared, "received note from another chapter");

    goToSection(*reader, 1, "Breakwater Storm");
    expectAwayFrom(shared);
    takeMyDataRow(*reader, true, "received-from-own-chapter");
    picture("received-from-own-chapter");
    expectOnPlace(*reader, shared, "received note from its own chapter");
    expectReading(*reader);
}

// Search: a hit's row deep in the chapter on screen and in another, and the steps from hit to
// hit, within a chapter and across into the next, each shows the hit's screen.
TEST_P(PlaceRoadJourney, SearchHitsAndStepsShowTheirScreen)
{
    // A word of its own deep in the first two chapters.
    companion::testing::TemporaryFolder folder;
    copySectionsBook(folder);
    const auto text = folder.path() / "OEBPS" / "text";
    addToThirdParagraphAfter(text / "chapter-01.xhtml", "id=\"foghorn\"", "A quillon lay under the nets. ");
    addToThirdParagraphAfter(
        text / "chapter-02.xhtml", "id=\"breakwater\"", "A quillon lay under the ropes. ");

    auto reader = openHeld(folder.string());
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    auto close = [&](TextSearchView& search) {
        ASSERT_TRUE(tapAndSettle(*search.cancelBtn()));
        base::RunLoop::main().advanceBy(1);
        settle();
    };

    // A hit's row: from the start of its own chapter, then from another chapter.
    for (int from : { 0, 2 }) {
        if (from == 2)
            goToSection(*reader, 2, "Saltpans Summer");
        ASSERT_FALSE(screenPaintsRun({ "Foghorn", "Evening" }));
        auto search = searchFromBar(*reader, "Foghorn");
        ASSERT_TRUE(search);
        ASSERT_EQ(search->tableView()->numberOfRowsInSection(0), 1);
        ASSERT_TRUE(uitest::tapRow(*search->tableView(), { 0, 0 }));
        settle();
        close(*search);
        picture(from == 0 ? "hit-from-own-chapter" : "hit-from-other-chapter");
        EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
        EXPECT_TRUE(screenPaintsRun({ "Foghorn", "Evening" })) << "from chapter " << from;
    }

    // Stepping: the first hit picked, the next one lies in the next chapter, and back.
    auto search = searchFromBar(*reader, "quillon");
    ASSERT_TRUE(search);
    ASSERT_EQ(search->tableView()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(uitest::tapRow(*search->tableView(), { 0, 0 }));
    settle();
    picture("quillon-first");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_TRUE(screenPaintsRun({ "A", "quillon", "lay", "under", "the", "nets." }));
    ASSERT_TRUE(search->nextBtn() && search->nextBtn()->isEnabled());
    ASSERT_TRUE(tapAndSettle(*search->nextBtn()));
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("quillon-next");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    EXPECT_TRUE(screenPaintsRun({ "A", "quillon", "lay", "under", "the", "ropes." }))
        << "the next hit's screen";
    ASSERT_TRUE(search->PrevBtn() && search->PrevBtn()->isEnabled());
    ASSERT_TRUE(tapAndSettle(*search->PrevBtn()));
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("quillon-previous");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_TRUE(screenPaintsRun({ "A", "quillon", "lay", "under", "the", "nets." }))
        << "the previous hit's screen";
    close(*search);
    EXPECT_TRUE(screenPaintsRun({ "A", "quillon", "lay", "under", "the", "nets." }))
        << "the hit's screen stays";
}

// The contents' page links (the reader's interactive host going to a page), to a section and
// to a chapter's start, from another chapter and from inside the chapter they name; and the
// book closed deep in a chapter opens there again.
TEST_P(PlaceRoadJourney, PageLinksAndAReopeningOpenTheirScreen)
{
    companion::testing::TemporaryFolder folder;
    copySectionsBook(folder);
    {
        const auto nav = folder.path() / "OEBPS" / "nav.xhtml";
        std::string text = readBookFile(nav);
        const auto at = text.find("lectoro:resources");
        ASSERT_NE(at, std::string::npos);
        text.insert(text.find("</ol>", at),
            "  <li><a href=\"text/chapter-03.xhtml\" data-type=\"toc\" "
            "data-chapter=\"text/chapter-03.xhtml\">To the long summer</a></li>\n    ");
        std::ofstream(nav) << text;
    }
    auto reader = openHeld(folder.string());
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);

    struct Walk {
        int64_t toChapter;
        int fromChapter;
        const char* fromSection;
        std::vector<std::string> shows;
        const char* step;
    };
    const Walk walks[] = {
        { 1, 0, "Foghorn Evening", { "Breakwater", "Storm" }, "section-link-from-other-chapter" },
        { 1, 1, "Ropewalk Lessons", { "Breakwater", "Storm" }, "section-link-from-own-chapter" },
        { 2, 1, "Breakwater Storm", { "The", "Long", "Summer" }, "chapter-link-from-other-chapter" },
        { 2, 2, "Signalbox Winter", { "The", "Long", "Summer" }, "chapter-link-from-own-chapter" },
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.step);
        goToSection(*reader, walk.fromChapter, walk.fromSection);
        ASSERT_FALSE(screenPaintsRun(walk.shows));
        takeResourceLink(*reader, walk.toChapter);
        picture(walk.step);
        EXPECT_EQ(renderer->getActivePages().front().fileIndex, walk.toChapter);
        EXPECT_TRUE(screenPaintsRun(walk.shows));
    }
    expectReading(*reader);

    // Closed deep in the chapter, the book opens on that screen again.
    goToSection(*reader, 0, "Foghorn Evening");
    const auto closedOn = wordsOnScreen();
    ASSERT_GT(closedOn.size(), 12u);
    const std::vector<std::string> closedStart(closedOn.begin(), closedOn.begin() + 12);
    const std::string closedPage = pageOfBook(*reader);
    renderer.reset();
    reader = reopen(reader, folder.string());
    ASSERT_TRUE(reader);
    settle();
    picture("reopened");
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex, 0);
    EXPECT_TRUE(screenPaintsRun({ "Foghorn", "Evening" }));
    if (!scrolled()) {
        EXPECT_TRUE(screenPaintsRun(closedStart));
        EXPECT_EQ(pageOfBook(*reader), closedPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Holdings, PlaceRoadJourney,
    ::testing::Values(
        PlaceHolding { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, false,
            "PhoneUprightPaged" },
        PlaceHolding { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, false,
            "TabletTurnedPaged" },
        PlaceHolding { { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait, "PhoneUpright" }, true,
            "PhoneUprightScrolled" },
        PlaceHolding { { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft, "TabletTurned" }, true,
            "TabletTurnedScrolled" }),
    [](const ::testing::TestParamInfo<PlaceHolding>& info) { return std::string(info.param.name); });

} // namespace placeroads
} // namespace
} // namespace lectoro::journeys
