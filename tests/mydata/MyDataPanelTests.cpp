// The My Data panel on phone and tablet: rows, answers to received notes, the sheet's
// drag, the header and the buttons each setting shows, and the filter pop-over it opens.

#include "LayoutConflictLog.h"
#include "mydata/MyDataTestSupport.h"
#include "reader/ReaderTestSupport.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/NSStringExpanded.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/mydata/FilterCollectionCell.h"
#include "LectoroSDKWithReader/mydata/FilterViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <gmock/gmock.h>

namespace lectoro::mydatatest {
namespace {

// A stored UTC stamp as a row shows it: the local date and time.
std::string shownDate(const char* stored)
{
    // The parse result is dereferenced without a check, so only stamps that parse may be passed
    // here.
    return NSStringExpanded::getLocalizedStringForDateString(
        NSStringExpanded::formattedLocalStringFromDate(*NSStringExpanded::utcDateFromString(stored)));
}


using ::testing::ElementsAre;

// Expectations go through localization, so they follow the active strings rather than fixed
// English.
std::string text(const std::string& key)
{
    return LocalizationHelper::localizedStringWithKey(key);
}

class MyDataPanelTest : public testing::ReaderTest {
protected:
    // Each test starts from settings with the My Data features on and a theme of seven highlight
    // colours. The first two match the yellow and green the records use, and the filter test below
    // expects nine highlight rows from this theme.
    void SetUp() override
    {
        ReaderTest::SetUp();
        m_settings = std::make_shared<MVReaderSettingModel>();
        enableMyDataSettings(*m_settings);
        m_theme = std::make_shared<LXMVThemeVO>();
        m_theme->setHighlight_Color_Array(
            base::Value::List { "#FFFF00", "#00FF00", "c3", "c4", "c5", "c6", "c7" });
    }

    // The panel is released and the window emptied before the base class tears down.
    void TearDown() override
    {
        m_panel.reset();
        uitest::showInWindow(nullptr);
        ReaderTest::TearDown();
    }

    // Each call sets the idiom and screen size (768x1024 for a tablet, 375x667 for a phone unless
    // a size is given), shows a fresh root and builds a new panel that replaces m_panel. The panel
    // is wrapped in a navigation controller with its bar hidden and presented without animation,
    // then settled.
    std::shared_ptr<LXMyDataViewController> open(MyDataRecords records,
        ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone,
        std::shared_ptr<LectoroBookVO> book = std::make_shared<PXBookVO>(), std::optional<ui::Size> screen = {})
    {
        auto& environment = ui::Environment::current();
        environment.setIdiom(idiom);
        environment.setScreenSize(screen.value_or(
            idiom == ui::UserInterfaceIdiom::Pad ? ui::Size { 768, 1024 } : ui::Size { 375, 667 }));
        m_root = ui::ViewController::create();
        uitest::showInWindow(m_root);
        m_panel = LXMyDataViewController::create();
        m_panel->setBook(std::move(book));
        m_panel->setDelegate(m_delegate);
        m_panel->setUserSettingsModel(m_settings);
        // The no-data text colour is set before the records and theme;
        // EmptyListsShowTheirTextAndDimPrint checks that the colour survives loading.
        m_panel->setNoDataLabelTextColor(ui::Color::red());
        m_panel->disableShareSettings(false);
        m_panel->disableShareWithMeTab(false);
        m_panel->setData(std::move(records));
        m_panel->setThemeVO(m_theme);
        auto navigation = ui::NavigationController::create(m_panel);
        navigation->setNavigationBarHidden(true);
        m_root->presentViewController(navigation, false);
        settle();
        return m_panel;
    }

    // The main loop advances one step so queued work runs. Layout is then forced on the panel and
    // its table so that rows exist when row() asks for them.
    void settle()
    {
        base::RunLoop::main().advanceBy(1);
        if (!m_panel)
            return;
        m_panel->view()->setNeedsLayout();
        m_panel->view()->layoutIfNeeded();
        m_panel->tableView()->layoutIfNeeded();
    }

    // Row index in section 0, cast to the expected cell class. The result is null for a row with
    // no cell or a cell of another class.
    template <class Cell> std::shared_ptr<Cell> row(int index)
    {
        return std::dynamic_pointer_cast<Cell>(m_panel->tableView()->cellForRowAtIndexPath({ 0, index }));
    }

    void showNotes()
    {
        EXPECT_TRUE(uitest::tap(*m_panel->notesButton()));
        settle();
    }

    std::shared_ptr<MVReaderSettingModel> m_settings;
    std::shared_ptr<LXMVThemeVO> m_theme;
    // Records each delegate callback as a short string such as "page:12", "close" or "accept:ur1",
    // in call order.
    std::shared_ptr<RecordingMyDataDelegate> m_delegate = std::make_shared<RecordingMyDataDelegate>();
    std::shared_ptr<ui::ViewController> m_root;
    std::shared_ptr<LXMyDataViewController> m_panel;
    MyDataNetworkScope m_network;
};

// Both idioms go through the same checks, each with a fresh conflict log. A segment button is 160
// wide or a quarter of the bar, whichever is smaller: a 375-wide bar gives 93.75, a 768-wide bar
// gives 160.
TEST_F(MyDataPanelTest, TheScreenStandsByItsConstraintsWithoutConflicts)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        testing::LayoutConflictLog conflicts;
        // No records: the rows' cells place their own subviews, apart from the screen's tree.
        auto panel = open({}, idiom);
        const ui::Rect bar = panel->segmentView()->frame();
        const ui::Rect body = panel->myDataContainerView()->frame();
        EXPECT_EQ(bar.size.width, body.size.width);
        EXPECT_EQ(panel->highlightButton()->frame().size.width, std::min(160.0, bar.size.width / 4));
        EXPECT_EQ(panel->notesButton()->frame().minX(), panel->highlightButton()->frame().maxX());
        EXPECT_EQ(panel->filterButton()->frame().minX(), panel->notesButton()->frame().maxX());
        EXPECT_EQ(panel->tableView()->frame().maxY(), body.size.height);
        // The underline lies under the segment on screen, and moves with a tap on the other.
        const ui::Rect underline = panel->selectedButonBorderView()->frame();
        EXPECT_EQ(underline.minX(), panel->highlightButton()->frame().minX());
        EXPECT_EQ(underline.maxY(), bar.size.height);
        showNotes();
        EXPECT_EQ(panel->selectedButonBorderView()->frame().minX(), panel->notesButton()->frame().minX());
        EXPECT_TRUE(uitest::tap(*panel->highlightButton()));
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();
        // The panel and window are cleared by hand so the next idiom's open starts from an empty
        // window.
        m_panel.reset();
        uitest::showInWindow(nullptr);
    }
}

// Two records without note text count as highlights and one as a note. The highlight row's chapter
// line joins the localized chapter word with the helper's chapter name.
TEST_F(MyDataPanelTest, OpensOnHighlightsWithCountsAndSwitchesToNotes)
{
    auto panel = open({ record({ .localID = "h1" }), record({ .localID = "h2" }),
        record({ .localID = "n1", .noteText = "note" }) });
    EXPECT_EQ(panel->selectedSegment(), MyDataSegmentHighlights);
    EXPECT_EQ(panel->highlightCountLbl()->text(), "2");
    EXPECT_EQ(panel->noteCountLbl()->text(), "1");
    EXPECT_EQ(
        panel->backButtonTextTitle(), text("HELP_MY_DATA_BUTTON_TITLE") + ": " + text("HIGHLIGHTS_KEY"));
    // The back button shows the full title on a phone, whose header is full height.
    EXPECT_EQ(panel->backButtonText()->currentTitle(), panel->backButtonTextTitle())
        << "a phone header is full height";
    auto highlight = row<LXMyDataHighlightCell>(0);
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->chapterTitleLabel()->text(), text("CHAPTER_KEY") + " : Rain");
    EXPECT_EQ(highlight->accessibilityIdentifier(), "highlightCell0");
    showNotes();
    EXPECT_EQ(panel->selectedSegment(), MyDataSegmentNotes);
    EXPECT_THAT(localIDs(panel->dataArray()), ElementsAre("n1"));
    EXPECT_TRUE(row<LXMyDataNoteCell>(0));
}

TEST_F(MyDataPanelTest, NoteRowsShowFolioDateAndTheirColours)
{
    // A teacher review note gets its own colour and icon below, whatever colour it is given.
    auto teacher = record({ .localID = "teacher", .noteText = "see me", .color = "#00FF00" });
    teacher->isTeacherReviewNote = true;
    auto panel = open({ record({ .localID = "own", .noteText = "mine", .text = "", .color = "#" }),
        record({ .localID = "received", .noteText = "theirs", .color = "#00FF00", .received = true }),
        teacher });
    showNotes();
    struct Case {
        const char* colour;
        std::string icon;
        bool share;
        bool comment;
    };
    // Cases follow the rows in input order. The own note with empty text is sticky and its bad
    // colour "#" falls back to yellow. The received note takes the received colour and no share
    // button. The teacher note shows "#ffc000" and neither button.
    const Case cases[] = {
        { "#FFFF00", ICON_TAPPABLE_STICKY_NOTE, true, true },
        { "#8fd5e1", NOTE_TEXT_ICON, false, true },
        { "#ffc000", ICON_TEACHER_COMMENT, false, false },
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = row<LXMyDataNoteCell>(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->iconLabel()->textColor(), *UIColorExpanded::colorWithHexString(cases[i].colour));
        EXPECT_EQ(cell->iconLabel()->text(), cases[i].icon);
        EXPECT_EQ(!cell->shareButton()->isHidden(), cases[i].share);
        EXPECT_EQ(!cell->commentButton()->isHidden(), cases[i].comment);
        EXPECT_EQ(cell->dateLabel()->text(),
            text("PAGE") + ": 12  "
                + shownDate("2024-03-05 14:07:00.000"));
    }
    // A sticky note closes the gap of the highlighted text.
    EXPECT_EQ(row<LXMyDataNoteCell>(0)->highlightLabelHeightConstraint()->constant(), 0);
    // A contextual note keeps 34 for its highlighted text line.
    EXPECT_EQ(row<LXMyDataNoteCell>(1)->highlightLabelHeightConstraint()->constant(), 34);
}

// Without page folios, an EPUB book's date line has no "PAGE: 12" prefix.
TEST_F(MyDataPanelTest, AnEpubRowShowsTheDateAlone)
{
    auto panel
        = open({ record({ .localID = "h" }) }, ui::UserInterfaceIdiom::Phone, std::make_shared<EPUBBookVO>());
    auto cell = row<LXMyDataHighlightCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dateLabel()->text(),
        shownDate("2024-03-05 14:07:00.000"));
}

// A tap on a row with a folio reports the page and then closes, in that order, and the panel is
// dismissed. A folio of "null" gives no page, only the close.
TEST_F(MyDataPanelTest, ARowTapJumpsToItsPageAndCloses)
{
    auto noFolio = record({ .localID = "nofolio" });
    noFolio->displayNum = "null";
    auto panel = open({ record({ .localID = "h" }), noFolio });
    ASSERT_TRUE(uitest::tapRow(*panel->tableView(), { 0, 0 }));
    settle();
    EXPECT_THAT(m_delegate->events, ElementsAre("page:12", "close"));
    EXPECT_FALSE(m_root->presentedViewController());

    m_delegate->events.clear();
    panel = open({ noFolio });
    ASSERT_TRUE(uitest::tapRow(*panel->tableView(), { 0, 0 }));
    settle();
    EXPECT_THAT(m_delegate->events, ElementsAre("close"));
}

// A call counts only when the index is in range and the row there holds the given record. Index 5
// is out of range, row 0 holds "a" not "b", and -1 is negative, so the first three calls report
// nothing.
TEST_F(MyDataPanelTest, ARowIndexFromBeforeAReloadIsIgnored)
{
    auto panel
        = open({ record({ .localID = "a", .noteText = "x" }), record({ .localID = "b", .noteText = "y" }) });
    showNotes();
    panel->showCommentsViewForIndex(5, "a");
    panel->showCommentsViewForIndex(0, "b");
    panel->showShareViewForIndex(-1, "a");
    EXPECT_TRUE(m_delegate->events.empty());
    panel->showCommentsViewForIndex(1, "b");
    panel->showShareViewForIndex(0, "a");
    EXPECT_THAT(m_delegate->events, ElementsAre("comments:b", "noteShare:a"));
}

// On a tablet the received notes open in the same panel. Only the own note counts at first,
// because the two unanswered received notes are pending.
TEST_F(MyDataPanelTest, AnsweringAReceivedNoteOnceWhileOnline)
{
    auto panel = open({ record({ .localID = "own", .noteText = "mine" }),
                          record({ .localID = "r1", .noteText = "a", .received = true, .answered = false }),
                          record({ .localID = "r2", .noteText = "b", .received = true, .answered = false }) },
        ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(panel->noteCountLbl()->text(), "1");
    EXPECT_TRUE(uitest::tap(*panel->notificationButton()));
    settle();
    ASSERT_EQ(panel->selectedSegment(), MyDataSegmentReceived);
    auto first = row<LXMyDataNoteAnswerCell>(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->creatorNameLabel()->text(), " " + text("MY_DATA_STARTED_SHARING_DATA_WITH_YOU"));

    // Offline, the answer stops at an alert and no delegate event is sent. After OK the alert is
    // gone.
    m_network.setOnline(false);
    EXPECT_TRUE(uitest::tap(*first->acceptButton()));
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message().value_or(""), text("INTERNET_UNAVAILABLE_MESSAGE"));
    ASSERT_TRUE(uitest::tapAction(text("OK")));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    EXPECT_TRUE(m_delegate->events.empty()) << "nothing is sent offline";

    m_network.setOnline(true);
    EXPECT_TRUE(uitest::tap(*first->acceptButton()));
    settle();
    EXPECT_THAT(m_delegate->events, ElementsAre("accept:ur1"));
    // The accepted note now counts among the notes, so the count goes from 1 to 2.
    EXPECT_EQ(panel->noteCountLbl()->text(), "2");
    // The note waits for the refreshed records; its row takes no second answer.
    auto answered = row<LXMyDataNoteAnswerCell>(0);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answered->acceptButton()->isEnabled());
    EXPECT_FALSE(uitest::tap(*answered->rejectButton()));
    // A later didHighlight callback for the same note sends nothing again and does not count it
    // twice.
    panel->didHighlight("ur1", true);
    settle();
    EXPECT_THAT(m_delegate->events, ElementsAre("accept:ur1"));
    EXPECT_EQ(panel->noteCountLbl()->text(), "2");

    // The last one: back to the notes.
    panel->didTapOnRejectButton("ur2");
    settle();
    EXPECT_THAT(m_delegate->events, ElementsAre("accept:ur1", "decline:ur2"));
    EXPECT_EQ(panel->selectedSegment(), MyDataSegmentNotes);
    EXPECT_TRUE(panel->notificationIcon()->isHidden());
    EXPECT_FALSE(panel->notificationButton()->isEnabled());
}

// On a phone the received notes go on a second panel pushed onto the same navigation stack. That
// panel hides highlights and print and leaves no room for share settings.
TEST_F(MyDataPanelTest, APhoneListsReceivedNotesOnAPushedPanel)
{
    auto panel = open({ record({ .localID = "r1", .noteText = "a", .received = true, .answered = false }) });
    EXPECT_TRUE(uitest::tap(*panel->notificationButton()));
    settle();
    auto navigation = panel->navigationController();
    ASSERT_TRUE(navigation);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto received = std::dynamic_pointer_cast<LXMyDataViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(received);
    received->view()->layoutIfNeeded();
    EXPECT_TRUE(received->isMyDataNotificationController());
    EXPECT_EQ(received->selectedSegment(), MyDataSegmentReceived);
    EXPECT_THAT(localIDs(received->dataArray()), ElementsAre("r1"));
    EXPECT_TRUE(received->highlightButton()->isHidden());
    EXPECT_TRUE(received->printButton()->isHidden());
    EXPECT_EQ(received->shareSettingWidthConstraint()->constant(), 0);
    EXPECT_FALSE(received->acceptButton()->isHidden());
    received->didTapOnAcceptButton("ur1");
    settle();
    // Answering the only waiting note pops the pushed panel, leaving one controller.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the last answer pops the received notes";
}

// The header's answers are for every waiting note; a row's for its own note only.
TEST_F(MyDataPanelTest, TheHeaderAnswersEveryWaitingNoteAtOnce)
{
    // The same flow is run for accept all and decline all, each on a freshly opened tablet panel.
    for (bool accepted : { true, false }) {
        SCOPED_TRACE(accepted ? "accept all" : "decline all");
        m_delegate->events.clear();
        auto panel
            = open({ record({ .localID = "own", .noteText = "mine" }),
                       record({ .localID = "r1", .noteText = "a", .received = true, .answered = false }),
                       record({ .localID = "r2", .noteText = "b", .received = true, .answered = false }),
                       record({ .localID = "r3", .noteText = "c", .received = true, .answered = false }) },
                ui::UserInterfaceIdiom::Pad);
        EXPECT_TRUE(uitest::tap(*panel->notificationButton()));
        settle();
        ASSERT_EQ(panel->selectedSegment(), MyDataSegmentReceived);
        EXPECT_EQ(panel->acceptButton()->currentTitle(), text("MY_DATA_ACCEPT_ALL"));
        EXPECT_EQ(panel->declineButton()->currentTitle(), text("MY_DATA_DECLINE_ALL"));
        // One note answered on its own row first: the header answers only the rest.
        auto first = row<LXMyDataNoteAnswerCell>(0);
        ASSERT_TRUE(first);
        // The first waiting note is declined on its own row, so the header answer must cover only
        // ur2 and ur3.
        EXPECT_TRUE(uitest::tap(*first->rejectButton()));
        settle();

        m_network.setOnline(false);
        // Offline, the header answer only raises the alert, so the sole event stays the row's
        // earlier decline.
        EXPECT_TRUE(uitest::tap(*(accepted ? panel->acceptButton() : panel->declineButton())));
        settle();
        ASSERT_TRUE(uitest::topmostAlert()) << "offline: one question, nothing sent";
        ASSERT_TRUE(uitest::tapAction(text("OK")));
        settle();
        EXPECT_THAT(m_delegate->events, ElementsAre("decline:ur1"));

        m_network.setOnline(true);
        EXPECT_TRUE(uitest::tap(*(accepted ? panel->acceptButton() : panel->declineButton())));
        settle();
        // Online, the header answers the remaining notes in list order and then returns to notes.
        if (accepted)
            EXPECT_THAT(m_delegate->events, ElementsAre("decline:ur1", "accept:ur2", "accept:ur3"));
        else
            EXPECT_THAT(m_delegate->events, ElementsAre("decline:ur1", "decline:ur2", "decline:ur3"));
        EXPECT_EQ(panel->selectedSegment(), MyDataSegmentNotes) << "nothing waits any more";
    }
}

TEST_F(MyDataPanelTest, TheTabletSheetFollowsTheDragAndItsRelease)
{
    // H 1024, handle 30: half-open at 482, full height at -30, the middle at 512.
    struct Case {
        const char* name;
        double translation;
        double velocity;
        double top;
        double header;
        bool closed;
    };
    // Traced from half-open 482: -300 lands at 182, above the middle 512, and an upward release
    // goes full height. -200 with a downward release snaps back to 482. +100 to 582 with a
    // downward release closes at 1024. A still release or an upward one below the middle stays
    // where it was dropped. -2000 stops at -30.
    const Case cases[] = {
        { "up above the middle", -300, -500, -30, 50, false },
        { "down above half-open", -200, 100, 482, 0, false },
        { "down at or below half-open", 100, 100, 1024, 0, true },
        { "still", 50, 0, 532, 0, false },
        { "up below the middle", 100, -100, 582, 0, false },
        { "far up", -2000, 0, -30, 50, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate->events.clear();
        auto panel = open({ record({ .localID = "h" }) }, ui::UserInterfaceIdiom::Pad);
        // The sheet starts half-open, at half the screen height (512) less the 30 handle.
        ASSERT_EQ(panel->topConstraintOfViewContainingPanGesture()->constant(), 482);
        EXPECT_EQ(panel->tocLeftConstraint()->constant(), 15);
        auto pan = panel->panGesture();
        ASSERT_TRUE(pan);
        // Began, Changed and Ended are sent in that order. Ended carries both the translation and
        // the release velocity.
        pan->simulatePan(ui::GestureState::Began, {}, {});
        pan->simulatePan(ui::GestureState::Changed, {}, { 0, c.translation });
        pan->simulatePan(ui::GestureState::Ended, {}, { 0, c.translation }, { 0, c.velocity });
        EXPECT_EQ(panel->topConstraintOfViewContainingPanGesture()->constant(), c.top);
        EXPECT_EQ(panel->headerHeightConstraint()->constant(), c.header);
        // The up icon and the 50 header are mutually exclusive: the icon shows only while the
        // sheet is not full height.
        EXPECT_EQ(panel->upIcon()->isHidden(), c.header == 50);
        // Only the full-height header carries the title and the down arrow.
        EXPECT_EQ(panel->backButtonIcon()->currentTitle().empty(), c.header != 50);
        EXPECT_EQ(panel->backButtonText()->currentTitle().empty(), c.header != 50);
        // The close event and the dismissal arrive only after the run loop advances.
        settle();
        EXPECT_EQ(!m_delegate->events.empty() && m_delegate->events.front() == "close", c.closed);
        EXPECT_EQ(!m_root->presentedViewController(), c.closed);
    }
}

// Cases: sharing off removes the 44 share slot and the notification button. Print off moves print
// to -50 and hides it. Highlights off opens on notes. Both note kinds off hides the notification
// button.
TEST_F(MyDataPanelTest, ButtonsFollowTheSettings)
{
    struct Case {
        const char* name;
        std::function<void(MVReaderSettingModel&)> change;
        double shareWidth;
        bool notificationShown;
        double printTrailing;
        int32_t segment;
    };
    const Case cases[] = {
        { "everything on", [](MVReaderSettingModel&) {}, 44, true, 10, MyDataSegmentHighlights },
        { "no sharing", [](MVReaderSettingModel& s) { s.setIsSharingEnabled(false); }, 0, false, 10,
            MyDataSegmentHighlights },
        { "no print", [](MVReaderSettingModel& s) { s.setIsMyDataPrintEnabled(false); }, 44, true, -50,
            MyDataSegmentHighlights },
        { "no highlights", [](MVReaderSettingModel& s) { s.setIsHighLightEnabled(false); }, 44, true, 10,
            MyDataSegmentNotes },
        { "no notes",
            [](MVReaderSettingModel& s) {
                s.setIsStickyNotesEnabled(false);
                s.setIsContextualNoteEnabled(false);
            },
            44, false, 10, MyDataSegmentHighlights },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh settings model per case, because open hands m_settings to the panel.
        m_settings = std::make_shared<MVReaderSettingModel>();
        enableMyDataSettings(*m_settings);
        c.change(*m_settings);
        auto panel = open({ record({ .localID = "h" }) });
        EXPECT_EQ(panel->shareSettingWidthConstraint()->constant(), c.shareWidth);
        EXPECT_EQ(!panel->notificationButton()->isHidden(), c.notificationShown);
        EXPECT_EQ(panel->printBtnTrailingConstraint()->constant(), c.printTrailing);
        EXPECT_EQ(panel->printButton()->isHidden(), c.printTrailing < 0);
        EXPECT_EQ(panel->selectedSegment(), c.segment);
    }
}

// Empty lists show the no-data view with the highlight text and icon. Print is dimmed to 0.5 and
// does not respond, filter is disabled, and the count and notification are hidden.
TEST_F(MyDataPanelTest, EmptyListsShowTheirTextAndDimPrint)
{
    auto panel = open({});
    EXPECT_TRUE(panel->tableView()->isHidden());
    EXPECT_FALSE(panel->noDataContainerView()->isHidden());
    EXPECT_EQ(panel->noDataLabel()->text(), text("Highlight_text_to_add_a_note_or_mark them_as_important"));
    EXPECT_EQ(panel->noDataIconLbl()->text(), ICON_HighlightNew);
    EXPECT_EQ(panel->noDataLabel()->textColor(), ui::Color::red()) << "the colour given before loading";
    EXPECT_EQ(panel->printButton()->alpha(), 0.5);
    EXPECT_FALSE(panel->printButton()->isUserInteractionEnabled());
    EXPECT_FALSE(panel->filterButton()->isEnabled());
    EXPECT_TRUE(panel->highlightCountLbl()->isHidden());
    EXPECT_TRUE(panel->notificationIcon()->isHidden());
    EXPECT_FALSE(panel->notificationButton()->isEnabled());
}

// Right to left, the underline uses its own leading constraint. It starts at 0 on highlights and
// moves by the highlight button's width for notes. The count label sits 5 from its leading edge
// instead of centred.
TEST_F(MyDataPanelTest, RightToLeftPlacesTheUnderlineFromTheLeadingEdge)
{
    ui::Environment::current().setLayoutDirection(ui::LayoutDirection::RightToLeft);
    auto panel = open({ record({ .localID = "h" }) });
    ASSERT_TRUE(panel->selectedBtnLeadingConstraintForRTL());
    EXPECT_FALSE(panel->selectedBtnLeadingConstraint()->isActive());
    EXPECT_EQ(panel->selectedBtnLeadingConstraintForRTL()->constant(), 0);
    EXPECT_EQ(panel->highlightCountLeadingConstraint()->constant(), 5);
    EXPECT_FALSE(panel->highlightCountLabelCenterXConstraint()->isActive());
    showNotes();
    EXPECT_EQ(
        panel->selectedBtnLeadingConstraintForRTL()->constant(), panel->highlightButton()->frame().width());
}

TEST_F(MyDataPanelTest, OrientationFollowsTheBook)
{
    struct Case {
        int32_t mode;
        ui::InterfaceOrientationMask mask;
    };
    auto panel = LXMyDataViewController::create();
    // Traced mapping: 0 allows all orientations, 1 and 2 landscape, 3 portrait. 7, which matches
    // none of these, also allows all.
    for (auto c :
        { Case { 0, ui::InterfaceOrientationMask::All }, Case { 1, ui::InterfaceOrientationMask::Landscape },
            Case { 2, ui::InterfaceOrientationMask::Landscape },
            Case { 3, ui::InterfaceOrientationMask::Portrait },
            Case { 7, ui::InterfaceOrientationMask::All } }) {
        panel->setBookOrientationMode(c.mode);
        EXPECT_EQ(panel->supportedInterfaceOrientations(), c.mask) << c.mode;
    }
}

TEST_F(MyDataPanelTest, TheFilterPopoverAppliesAndCancels)
{
    auto panel = open({ record({ .localID = "yellow" }), record({ .localID = "green", .color = "#00FF00" }),
        record({ .localID = "shared", .color = "#00FF00", .received = true }) });
    // The filter controller exists before its first presentation, so the test keeps a handle to
    // it.
    auto filter = panel->filterViewController();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(uitest::tap(*panel->filterButton()));
    settle();
    ASSERT_EQ(panel->navigationController()->presentedViewController(), filter);
    auto rows = filter->rules().highlightDataArray();
    // Nine highlight rows give a card height of 319. Row 0 is All, row 1 yellow and row 2 green,
    // as the ticks below use them.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(filter->heightConstraintOfView()->constant(), 319);
    EXPECT_EQ(filter->filterByLabel()->text(), text("Highlights_filter_by"));
    EXPECT_FALSE(filter->applyButton()->isEnabled()) << "Apply waits for a change";

    // Cancel after a change: the ticks come back and no filter runs.
    rows[0]->isSelected = false;
    filter->checkBoxTapped(rows[0]);
    EXPECT_FALSE(rows[3]->isSelected);
    // Cancel restores every tick and leaves the panel's filter off.
    filter->singleTapOnFilter();
    settle();
    EXPECT_FALSE(panel->filterState().highlightWithFilter);
    EXPECT_TRUE(filter->rules().highlightDataArray()[3]->isSelected);

    EXPECT_TRUE(uitest::tap(*panel->filterButton()));
    settle();
    rows = filter->rules().highlightDataArray();
    // Untick all, then tick green alone; the shared row stays unticked.
    for (const auto& r : { rows[0], rows[2] }) {
        r->isSelected = !r->isSelected;
        filter->checkBoxTapped(r);
    }
    ASSERT_TRUE(filter->applyButton()->isEnabled());
    filter->applyButtonAction();
    settle();
    EXPECT_TRUE(panel->filterState().highlightWithFilter);
    EXPECT_FALSE(panel->filterState().isSharedHighlightSelected);
    EXPECT_EQ(panel->filterState().highlightFilterColorsArray, std::vector<std::string> { "#00ff00" });
    // The received green record is listed by its colour even though the shared row stays unticked.
    EXPECT_THAT(localIDs(panel->dataArray()), ElementsAre("green", "shared"));
    EXPECT_FALSE(panel->filterIcon()->isHidden());
}

TEST_F(MyDataPanelTest, TheFilterCardStandsByItsConstraintsOnEveryScreen)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        double cardWidth;
        // Notes with both kinds on and every section closed.
        double notesHeight;
    };
    // The card is 50 narrower than a phone screen (375 gives 325, 667 gives 617) and 540 on a
    // tablet. The notes height is shorter in phone landscape.
    const Case cases[] = {
        { ui::UserInterfaceIdiom::Phone, { 375, 667 }, 325, 313 },
        { ui::UserInterfaceIdiom::Phone, { 667, 375 }, 617, 274 },
        { ui::UserInterfaceIdiom::Pad, { 768, 1024 }, 540, 343 },
        { ui::UserInterfaceIdiom::Pad, { 1024, 768 }, 540, 343 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        testing::LayoutConflictLog conflicts;
        auto panel = open({ record({ .localID = "yellow" }) }, c.idiom, std::make_shared<PXBookVO>(), c.screen);
        ASSERT_TRUE(uitest::tap(*panel->filterButton()));
        settle();
        auto filter = panel->filterViewController();
        ASSERT_EQ(panel->navigationController()->presentedViewController(), filter);
        // Layout expected on every screen: the card is centred, the see-through area fills the
        // screen, the heading is at 10 with 15 side margins, Apply is 60 above the bottom, and the
        // rows fill from 70 to 77 above the bottom. At 319 the rows are 172 tall.
        auto expectCard = [&](double height) {
            filter->view()->layoutIfNeeded();
            const ui::Rect screen = filter->view()->bounds();
            const ui::Rect card = filter->viewContainer()->convertRectTo(filter->viewContainer()->bounds(), filter->view().get());
            EXPECT_EQ(card.size, (ui::Size { c.cardWidth, height }));
            EXPECT_EQ(card.midX(), screen.midX());
            EXPECT_EQ(card.midY(), screen.midY());
            EXPECT_EQ(filter->transaparentBackgroundView()->frame(), screen) << "the area around the card cancels";
            // The heading on top, Apply at the bottom, the rows between them.
            EXPECT_EQ(filter->filterByLabel()->frame(), (ui::Rect { 15, 10, c.cardWidth - 30, 50 }));
            EXPECT_EQ(filter->applyButton()->frame(), (ui::Rect { 15, height - 60, c.cardWidth - 30, 44 }));
            const ui::Rect rows = filter->collectionContainerView()->frame();
            EXPECT_EQ(rows, (ui::Rect { 0, 70, c.cardWidth, height - 147 }));
            EXPECT_EQ(filter->collectionView()->frame(), (ui::Rect { { 0, 0 }, rows.size }));
        };
        // Nine highlight rows: three lines of 52.
        EXPECT_EQ(filter->heightConstraintOfView()->constant(), 319);
        expectCard(319);
        // The notes list writes another height; the card follows it.
        filter->setIsHighlightFilter(false);
        settle();
        EXPECT_EQ(filter->heightConstraintOfView()->constant(), c.notesHeight);
        expectCard(c.notesHeight);
        // A section opened and closed again: each height moves the card, also after the
        // rows inside it were laid out at another size.
        const auto rows = filter->rules().shownRows();
        for (const auto& row : rows) {
            if (row->filterType != FilterTypeContextualNotes)
                continue;
            // Opening then closing the first contextual notes section sets the height from
            // popoverHeight each time. After closing, the height must return to the all-closed
            // notes height.
            for (bool open : { true, false }) {
                row->isExpanded = open;
                filter->drowpDownBtnAction(row);
                settle();
                EXPECT_EQ(filter->heightConstraintOfView()->constant(), filter->popoverHeight());
                expectCard(filter->heightConstraintOfView()->constant());
            }
            EXPECT_EQ(filter->heightConstraintOfView()->constant(), c.notesHeight);
            break;
        }
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();
        // Cancels the pop-over and clears the panel so the next screen size starts clean.
        filter->singleTapOnFilter();
        settle();
        m_panel.reset();
        uitest::showInWindow(nullptr);
    }
}

// Traced for a 300x50 cell: left to right, a 200 title starts at 15. Right to left it starts at
// 300 - 15 - 200 = 85. The 60 drop-down sits at the trailing edge, at 240 or 0. With a 100 title,
// right to left gives 185.
TEST(MyDataFilterRowTest, ARowPlacesItsPartsByItsConstraintsFromItsLeadingEdge)
{
    for (auto direction : { ui::LayoutDirection::LeftToRight, ui::LayoutDirection::RightToLeft }) {
        const bool rtl = direction == ui::LayoutDirection::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ui::EnvironmentScope environment;
        ui::Environment::current().setLayoutDirection(direction);
        testing::LayoutConflictLog conflicts;
        auto cell = FilterCollectionCell::create();
        cell->setFrame({ 0, 0, 300, 50 });
        cell->widthConstraintOfTitleBtn()->setConstant(200);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->titleButton()->frame(), (ui::Rect { rtl ? 85.0 : 15.0, 0, 200, 50 }));
        EXPECT_EQ(cell->dropDownButton()->frame(), (ui::Rect { rtl ? 0.0 : 240.0, 0, 60, 50 }));
        EXPECT_EQ(cell->seperatorView()->frame(), (ui::Rect { 0, 0, 300, 1 }));
        // A new width from the pop-over moves the title's far edge, not its leading one.
        cell->widthConstraintOfTitleBtn()->setConstant(100);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->titleButton()->frame(), (ui::Rect { rtl ? 185.0 : 15.0, 0, 100, 50 }));
        EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    }
}

TEST(MyDataFilterRowTest, TitleTextOrderFollowsTheLayoutDirection)
{
    ui::EnvironmentScope environment;
    auto cell = FilterCollectionCell::create();
    auto font = ui::Font::systemFont(15);
    // Left to right, the cell puts three spaces between icon and text, and myDataTitleWithIcon
    // puts none.
    EXPECT_EQ(
        cell->getAttributtedTextWithIcon(ICON_CHECKEDBOX, "Notes", font, ui::Color::black(), false).string(),
        std::string(ICON_CHECKEDBOX) + "   Notes");
    EXPECT_EQ(myDataTitleWithIcon(ICON_SHARE, "Share 2", ui::Color::black()).string(),
        std::string(ICON_SHARE) + "Share 2");
    ui::Environment::current().setLayoutDirection(ui::LayoutDirection::RightToLeft);
    // Right to left, both put the text first behind a left-to-right mark (U+200E), then two spaces
    // and the icon.
    EXPECT_EQ(
        cell->getAttributtedTextWithIcon(ICON_CHECKEDBOX, "Notes", font, ui::Color::black(), false).string(),
        "\u200ENotes  " + std::string(ICON_CHECKEDBOX));
    EXPECT_EQ(myDataTitleWithIcon(ICON_SHARE, "Share 2", ui::Color::black()).string(),
        "\u200EShare 2  " + std::string(ICON_SHARE));
}

TEST(MyDataFilterRowTest, RowsDrawTheirKindAndFlipTheirRecord)
{
    ui::EnvironmentScope environment;
    struct Case {
        int32_t kind;
        bool arrowShown;
    };
    // Only the notes kinds show a drop-down arrow. All and colour rows hide it.
    for (auto c : { Case { FilterTypeAll, false }, Case { FilterTypeColor, false },
             Case { FilterTypeNotes, true }, Case { FilterTypeContextualNotes, true } }) {
        SCOPED_TRACE(c.kind);
        auto cell = FilterCollectionCell::create();
        auto record
            = FilterDataObject::getFilterTypeObjectWithTitle("t", c.kind, false, true, "#112233", false);
        cell->setDataForCell(record);
        EXPECT_EQ(!cell->dropDownButton()->isHidden(), c.arrowShown);
        std::vector<std::string> reported;
        cell->checkBoxAction = [&](const std::shared_ptr<FilterDataObject>&) { reported.push_back("check"); };
        cell->dropDownAction = [&](const std::shared_ptr<FilterDataObject>&) { reported.push_back("arrow"); };
        // A title tap flips the record's isSelected and reports check. The button itself stays
        // unselected until the owner refills the row.
        uitest::fire(*cell->titleButton(), ui::ControlEvent::TouchUpInside);
        EXPECT_TRUE(record->isSelected);
        EXPECT_FALSE(cell->titleButton()->isSelected()) << "the owner fills the row again";
        uitest::fire(*cell->dropDownButton(), ui::ControlEvent::TouchUpInside);
        // uitest::fire also reaches a hidden arrow, so the All row's arrow still flips isExpanded
        // and reports. Only the colour row's arrow is unwired.
        bool arrowWired = c.kind != FilterTypeColor;
        EXPECT_EQ(record->isExpanded, !arrowWired) << "a colour row's arrow does nothing";
        EXPECT_EQ(reported.size(), arrowWired ? 2u : 1u);
    }
}

} // namespace
} // namespace lectoro::mydatatest
