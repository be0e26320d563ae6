// The share-settings dialog on screen: its rows and headers, the boxes a user taps, the
// class picker, Done and Cancel, and what reaches the delegate.

#include "mydata/MyDataTestSupport.h"
#include "reader/ReaderTestSupport.h"

#include "LectoroSDKWithReader/mydata/LXShareSettingsCell.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Landing.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lectoro {
namespace {

using ::testing::ElementsAre;

// Builds one class member as the nested dictionary a class record holds: a "user" entry with the
// id and the names, and "X" as every last name, so a teacher made with "Tea" shows as "Tea X".
base::Value shareDialogMember(int64_t id, const char* first)
{
    return base::Value::Dictionary { { "user",
        base::Value::Dictionary { { "id", id }, { "firstName", first }, { "lastName", "X" } } } };
}

// Teacher 1; learners 2 and 3; the signed-in user is 100.
std::shared_ptr<SDKBookClassInfoVO> shareDialogClass(
    const char* title, base::Value::List shareList, base::Value::List receiveList, std::vector<int64_t> learners = { 2, 3 })
{
    auto c = std::make_shared<SDKBookClassInfoVO>();
    c->classTitle = title;
    c->userId = 100;
    c->shareList = std::move(shareList);
    c->receiveList = std::move(receiveList);
    // All three configuration flags start on; the tests that want the no-sharing notice set the
    // first flag to false.
    c->shareHighlightConfiguration = { true, true, true };
    c->teachers = base::Value::List { shareDialogMember(1, "Tea") };
    base::Value::List members;
    // Each learner gets the first name "Stu"; an empty vector leaves the learner list empty, which
    // the class-without-members case uses.
    for (int64_t id : learners)
        members.push_back(shareDialogMember(id, "Stu"));
    c->learners = std::move(members);
    return c;
}

// Reads a list of integer IDs back in stored order so the saved lists can be compared with
// ElementsAre; a value that is not a list gives an empty vector.
std::vector<int64_t> shareDialogIDs(const base::Value& list)
{
    std::vector<int64_t> result;
    if (const auto* entries = list.asList())
        for (const auto& v : *entries)
            result.push_back(v.integerValue());
    return result;
}

// Records each dialog delegate call by name in arrival order and keeps the last saved class or
// note, so a test can check both that a save happened and what it carried.
class ShareDialogRecorder : public LXShareSettingsControllerDelegate {
public:
    void didClickOnShareSettingsCancelButton() override { events.push_back("cancel"); }
    void didClickOnShareSettingsSaveButton(std::shared_ptr<SDKBookClassInfoVO> c) override
    {
        events.push_back("saveClass");
        savedClass = c;
    }
    void didClickOnNoteShareSettingsSaveButton(std::shared_ptr<SDKHighlightVO> n) override
    {
        events.push_back("saveNote");
        savedNote = n;
    }
    std::vector<std::string> events;
    std::shared_ptr<SDKBookClassInfoVO> savedClass;
    std::shared_ptr<SDKHighlightVO> savedNote;
};

// Turns each cell delegate call into a string of kind, new state as 0 or 1, and user ID, such as
// "share:1:42"; the all-students and all-teachers calls read the box's selected state at the
// moment of the call.
class ShareCellRecorder : public LXShareSettingsCellDelegate {
public:
    void didShareSettingEnabled(bool enabled, int64_t id) override
    {
        events.push_back("share:" + std::to_string(enabled) + ":" + std::to_string(id));
    }
    void didReceiveSettingEnabled(bool enabled, int64_t id) override
    {
        events.push_back("receive:" + std::to_string(enabled) + ":" + std::to_string(id));
    }
    void didShareNoteWillAllStudents(ui::Button& box) override
    {
        events.push_back("allStudents:" + std::to_string(box.isSelected()));
    }
    void didShareNoteWillAllTeachers(ui::Button& box) override
    {
        events.push_back("allTeachers:" + std::to_string(box.isSelected()));
    }
    std::vector<std::string> events;
};

// Each case starts from a fresh cell for user 42, sets the box's tag and prior tick, and taps
// once. The tag picks the callback, the reported state is the state after the toggle, and the box
// ends flipped: an untagged, unticked box reports "share:1:42" and ends ticked.
TEST(ShareSettingsCellTest, TheShareBoxTagDecidesWhatATapReports)
{
    struct Case {
        int tag;
        bool wasTicked;
        const char* reported;
    };
    const Case cases[] = {
        { LXShareSettingsCell::allStudentsTag, false, "allStudents:1" },
        { LXShareSettingsCell::allTeachersTag, true, "allTeachers:0" },
        { LXShareSettingsCell::userShareTag, true, "share:0:42" },
        { 0, false, "share:1:42" }, // a box the dialog never tagged is a user row
    };
    for (const auto& c : cases) {
        auto cell = LXShareSettingsCell::create(ui::TableViewCellStyle::Default, LXShareSettingsCell::reuseIdentifier);
        auto recorder = std::make_shared<ShareCellRecorder>();
        cell->setDelegate(recorder);
        cell->shareUserId = 42;
        cell->shareButton()->setTag(c.tag);
        cell->shareButton()->setSelected(c.wasTicked);
        cell->shareButtonTapped();
        // The tag is streamed so that a failing case names itself.
        EXPECT_THAT(recorder->events, ElementsAre(c.reported)) << "tag " << c.tag;
        EXPECT_EQ(cell->shareButton()->isSelected(), !c.wasTicked);
    }
}

TEST(ShareSettingsCellTest, TwoReceiveTapsReportBothStatesAndLeaveTheBoxAsItWas)
{
    // The receive box starts unticked, so the first tap reports 1 and the second reports 0, both
    // for user 7, and the box ends unticked again.
    auto cell = LXShareSettingsCell::create(ui::TableViewCellStyle::Default, LXShareSettingsCell::reuseIdentifier);
    auto recorder = std::make_shared<ShareCellRecorder>();
    cell->setDelegate(recorder);
    cell->shareUserId = 7;
    cell->receiveButtonTapped();
    cell->receiveButtonTapped();
    EXPECT_THAT(recorder->events, ElementsAre("receive:1:7", "receive:0:7"));
    EXPECT_FALSE(cell->receiveButton()->isSelected());
}

// The receive box at the row's trailing end, the share box its leading space before it;
// a row without a receive box (a negative space) keeps its share box in the receive box's
// place rather than past the edge; the name runs up to the share box.
TEST(ShareSettingsCellTest, TheBoxesStandFromTheTrailingEndAndStayInTheRow)
{
    struct Case {
        double shareLeading;
        double shareX;
    };
    // The row is 320 wide with a 16-point trailing margin and 30-point boxes, so the receive box
    // sits at x 274. A leading space of 78 puts the share box at 196, while -24 is held at 274,
    // the receive box's own place.
    const Case cases[] = { { 78, 320 - 16 - 30 - 78 }, { -24, 320 - 16 - 30 } };
    for (const auto& c : cases) {
        auto cell = LXShareSettingsCell::create(ui::TableViewCellStyle::Default, LXShareSettingsCell::reuseIdentifier);
        cell->setUsernameLblLeadingConstant(14);
        cell->setSharingButtonLeadingConstant(c.shareLeading);
        cell->setFrame({ 0, 0, 320, 44 });
        cell->layoutIfNeeded();
        SCOPED_TRACE(c.shareLeading);
        const ui::Rect share = cell->shareButton()->frame();
        // The boxes are centred in the 44-point row: (44 - 30) / 2 gives y 7.
        EXPECT_EQ(cell->receiveButton()->frame(), (ui::Rect { 320 - 16 - 30, 7, 30, 30 }));
        EXPECT_EQ(share, (ui::Rect { c.shareX, 7, 30, 30 }));
        // The name starts at its 14-point leading constant and stops 8 points short of the share
        // box: 196 - 8 - 14 gives a width of 174 in the first case and 252 in the second.
        EXPECT_EQ(cell->shareUserNameLabel()->frame(), (ui::Rect { 14, 0, c.shareX - 8 - 14, 44 }));
    }
}

// Presents the dialog over a fresh root in a window and records what reaches its delegate; the
// network scope lets a test switch the connection off and on.
class ShareSettingsDialogTest : public testing::ReaderTest {
protected:
    std::shared_ptr<LXShareSettingsController> show(int64_t type,
        std::vector<std::shared_ptr<SDKBookClassInfoVO>> classes, std::shared_ptr<SDKHighlightVO> note = nullptr,
        ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone)
    {
        // The idiom is set before anything is created so that the root and the dialog are built
        // for a phone or for a tablet.
        ui::Environment::current().setIdiom(idiom);
        m_root = ui::ViewController::create();
        uitest::showInWindow(m_root);
        auto dialog = LXShareSettingsController::create();
        dialog->setDelegate(m_recorder);
        dialog->setSettingsType(type);
        dialog->setHighlightVO(std::move(note));
        dialog->setIsFromMydataController(true);
        dialog->setData(std::move(classes));
        m_root->presentViewController(dialog, true);
        // One run-loop step lets the animated presentation finish. The table is then laid out so
        // its rows and headers exist before the caller looks at them.
        base::RunLoop::main().advanceBy(1);
        dialog->shareUserListTable()->layoutIfNeeded();
        return dialog;
    }

    // Lays the table out first so the cell for a visible row exists. Returns null when there is no
    // cell or it is not a share-settings cell, which is why callers assert the result.
    static std::shared_ptr<LXShareSettingsCell> row(LXShareSettingsController& dialog, int section, int index)
    {
        dialog.shareUserListTable()->layoutIfNeeded();
        return std::dynamic_pointer_cast<LXShareSettingsCell>(
            dialog.shareUserListTable()->cellForRowAtIndexPath(ui::IndexPath { section, index }));
    }

    // Works like row: it lays the table out, then returns the section header as a share-settings
    // cell, or null.
    static std::shared_ptr<LXShareSettingsCell> header(LXShareSettingsController& dialog, int section)
    {
        dialog.shareUserListTable()->layoutIfNeeded();
        return std::dynamic_pointer_cast<LXShareSettingsCell>(dialog.shareUserListTable()->headerViewForSection(section));
    }

    // Takes the root out of the window before the base teardown so no dialog stays on screen into
    // the next test.
    void TearDown() override
    {
        uitest::showInWindow(nullptr);
        testing::ReaderTest::TearDown();
    }

    mydatatest::MyDataNetworkScope m_network;
    // Shared by every dialog shown in a test; a test that shows several dialogs clears its events
    // between them.
    std::shared_ptr<ShareDialogRecorder> m_recorder = std::make_shared<ShareDialogRecorder>();
    std::shared_ptr<ui::ViewController> m_root;
};

TEST_F(ShareSettingsDialogTest, ClassSettingsListTeachersWithoutBoxesAndStudentsAsTheListsSay)
{
    // Class A shares with 2 and receives from 3; class B shares with 3. Both have learners 2 and
    // 3, so section 0 holds teacher 1 and section 1 holds the two learners.
    auto dialog = show(LXShareSettingsController::classSettings,
        { shareDialogClass("A", { 2 }, { 3 }), shareDialogClass("B", { 3 }, {}) });
    auto& table = *dialog->shareUserListTable();
    ASSERT_EQ(table.numberOfSections(), 2);
    auto teacher = row(*dialog, 0, 0);
    ASSERT_TRUE(teacher);
    EXPECT_EQ(teacher->shareUserNameLabel()->text(), "Tea X");
    // A teacher row has neither box, while its section header shows both boxes ticked and takes no
    // taps.
    EXPECT_TRUE(teacher->shareButton()->isHidden() && teacher->receiveButton()->isHidden());
    auto teachersHeader = header(*dialog, 0);
    ASSERT_TRUE(teachersHeader);
    EXPECT_TRUE(teachersHeader->shareButton()->isSelected() && teachersHeader->receiveButton()->isSelected());
    EXPECT_FALSE(teachersHeader->shareButton()->isUserInteractionEnabled());

    // Lists of both classes together: 2 and 3 shared, 3 received.
    auto second = row(*dialog, 1, 0);
    auto third = row(*dialog, 1, 1);
    ASSERT_TRUE(second && third);
    EXPECT_TRUE(second->shareButton()->isSelected());
    EXPECT_FALSE(second->receiveButton()->isSelected());
    EXPECT_TRUE(third->shareButton()->isSelected() && third->receiveButton()->isSelected());
    // Every learner shares, so share-all is ticked; learner 2 does not receive, so receive-all is
    // not. Nothing has changed yet, so Done takes no taps.
    EXPECT_TRUE(dialog->shareAllButton()->isSelected());
    EXPECT_FALSE(dialog->receiveAllButton()->isSelected());
    EXPECT_FALSE(dialog->doneButton()->isUserInteractionEnabled());

    // Ticking receive for learner 2 completes the receive column. That ticks receive-all and,
    // being a change, enables Done at full alpha.
    ASSERT_TRUE(uitest::tap(*second->receiveButton()));
    EXPECT_TRUE(dialog->receiveAllButton()->isSelected());
    EXPECT_TRUE(dialog->doneButton()->isUserInteractionEnabled());
    EXPECT_EQ(dialog->doneButton()->alpha(), 1.0);

    // Without the network Done keeps the choice in the dialog.
    m_network.setOnline(false);
    // Done while offline reports nothing to the delegate, so the later online tap is the only one
    // that saves.
    dialog->doneButtonTapped();
    EXPECT_TRUE(m_recorder->events.empty());
    m_network.setOnline(true);
    dialog->doneButtonTapped();
    ASSERT_THAT(m_recorder->events, ElementsAre("saveClass"));
    // The saved class is A, the first one given. Expected order: the IDs from the merged lists
    // come first, then teacher 1, and learner 2, ticked in the dialog, comes last in the receive
    // list.
    EXPECT_EQ(m_recorder->savedClass->classTitle, "A");
    EXPECT_THAT(shareDialogIDs(m_recorder->savedClass->shareList), ElementsAre(2, 3, 1));
    EXPECT_THAT(shareDialogIDs(m_recorder->savedClass->receiveList), ElementsAre(3, 1, 2));
}

TEST_F(ShareSettingsDialogTest, TheClassRowAndTheAllRowReadAndTakeTapsWhereTheySeem)
{
    // Both idioms are checked in one test; each pass shows a new dialog and takes it out of the
    // window at the end.
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        SCOPED_TRACE(idiom == ui::UserInterfaceIdiom::Pad ? "tablet" : "phone");
        auto dialog = show(LXShareSettingsController::classSettings,
            { shareDialogClass("A", { 2 }, { 3 }), shareDialogClass("B", { 3 }, {}) }, nullptr, idiom);
        // "Receive" stands whole between the two boxes it sits between.
        const auto& receive = *dialog->receiveLabel();
        ASSERT_FALSE(receive.text().empty());
        const ui::Rect label = receive.frame();
        EXPECT_GE(label.minX(), dialog->shareAllButton()->frame().maxX());
        EXPECT_LE(label.maxX(), dialog->receiveAllButton()->frame().minX());
        // When the label may shrink its font, the smallest scale is allowed: the text's natural
        // width times that factor must still fit within the label's width.
        const double scale = receive.adjustsFontSizeToFitWidth() ? receive.minimumScaleFactor() : 1.0;
        EXPECT_LE(ui::TextMetrics::sizeOfText(receive.text(), receive.font()).width * scale, label.width());
        // The outline around the class row draws only a border: a finger on the row lands on
        // the class name, which opens the picker.
        auto landing = uitest::landOn(*dialog->classNameButton());
        ASSERT_TRUE(landing) << landing.obstacle;
        EXPECT_EQ(landing.view.get(), dialog->classNameButton().get());
        uitest::showInWindow(nullptr);
    }
}

TEST_F(ShareSettingsDialogTest, NoteShareKeepsAlreadySharedStudentsAndEnablesDoneOnlyForAChange)
{
    // The note is shared with learner 2 of class A and with 77, who belongs to no class shown. The
    // text and colour are checked at the end to stay as they were.
    auto note = std::make_shared<SDKHighlightVO>();
    note->sharedUsers = base::Value::List { int64_t(2), int64_t(77) };
    note->noteText = "kept";
    note->backgroundColor = "#FFEE00";
    auto dialog = show(LXShareSettingsController::noteSettings, { shareDialogClass("A", {}, {}) }, note);
    ASSERT_EQ(dialog->shareUserListTable()->numberOfSections(), 2);
    auto already = row(*dialog, 1, 0);
    auto other = row(*dialog, 1, 1);
    ASSERT_TRUE(already && other);
    // A learner the note is already shared with is ticked, half transparent, takes no taps and has
    // no receive box; in this kind of dialog only sharing is offered.
    EXPECT_TRUE(already->shareButton()->isSelected());
    EXPECT_FALSE(already->isUserInteractionEnabled());
    EXPECT_EQ(already->shareButton()->alpha(), 0.5);
    EXPECT_TRUE(already->receiveButton()->isHidden());
    auto studentsHeader = header(*dialog, 1);
    ASSERT_TRUE(studentsHeader);
    EXPECT_EQ(studentsHeader->shareButton()->tag(), LXShareSettingsCell::allStudentsTag);
    EXPECT_FALSE(studentsHeader->shareButton()->isSelected());

    // One tap on learner 3 is a change and enables Done; a second tap returns to the note's own
    // set and disables Done again.
    ASSERT_TRUE(uitest::tap(*other->shareButton()));
    EXPECT_TRUE(dialog->doneButton()->isUserInteractionEnabled());
    // The row is fetched again so the second tap goes to the cell that now shows that row.
    other = row(*dialog, 1, 1);
    ASSERT_TRUE(uitest::tap(*other->shareButton()));
    EXPECT_FALSE(dialog->doneButton()->isUserInteractionEnabled()) << "back to the note's own set";

    // All students on, then off: the student it was already shared with stays.
    ASSERT_TRUE(uitest::tap(*header(*dialog, 1)->shareButton()));
    EXPECT_THAT(dialog->model()->noteSharedArray(), ElementsAre(2, 3));
    ASSERT_TRUE(uitest::tap(*header(*dialog, 1)->shareButton()));
    EXPECT_THAT(dialog->model()->noteSharedArray(), ElementsAre(2));
    // The teachers header adds teacher 1, which enables Done.
    ASSERT_TRUE(uitest::tap(*header(*dialog, 0)->shareButton()));
    EXPECT_TRUE(dialog->doneButton()->isUserInteractionEnabled());
    dialog->doneButtonTapped();
    ASSERT_THAT(m_recorder->events, ElementsAre("saveNote"));
    // 77 is in no class shown here: the dialog could not take it off, so it stays.
    EXPECT_THAT(shareDialogIDs(note->sharedUsers), ElementsAre(2, 1, 77));
    EXPECT_TRUE(note->isShare);
    EXPECT_EQ(note->noteText, "kept");
    EXPECT_EQ(note->backgroundColor, "#FFEE00");
}

TEST_F(ShareSettingsDialogTest, ThePickerTellsClassesWithEqualTitlesApart)
{
    // Both classes are titled "Same"; only the second's learner list, which holds 5 alone, tells
    // them apart.
    auto first = shareDialogClass("Same", {}, {});
    auto second = shareDialogClass("Same", {}, {}, { 5 });
    auto dialog = show(LXShareSettingsController::classSettings, { first, second });
    // The drop-down shows a border, checked before it is opened.
    EXPECT_GT(dialog->dropDownButton()->layer()->borderWidth(), 0);
    ASSERT_TRUE(uitest::tap(*dialog->dropDownButton()));
    ASSERT_TRUE(dialog->isPickerOpen());
    auto entries = dialog->pickerEntries();
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(uitest::tap(*entries[1]));
    EXPECT_FALSE(dialog->isPickerOpen());
    // Compared by pointer, since the titles match; the students section then lists the second
    // class's only learner.
    EXPECT_EQ(dialog->currentClass(), second);
    ASSERT_TRUE(row(*dialog, 1, 0));
    EXPECT_EQ(row(*dialog, 1, 0)->shareUserId, 5);
}

// The open class list hangs under its class row; a turn that moves and widens the row takes
// the list along, its entries as wide as the list.
TEST_F(ShareSettingsDialogTest, AnOpenClassListFollowsItsClassRowThroughATurn)
{
    // A tablet dialog with two classes, so the picker is offered; it is opened before the size
    // changes.
    auto dialog = show(LXShareSettingsController::classSettings,
        { shareDialogClass("A", {}, {}), shareDialogClass("B", {}, {}) }, nullptr, ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(uitest::tap(*dialog->dropDownButton()));
    ASSERT_TRUE(dialog->isPickerOpen());
    // Swapping width and height turns the view; a width of 500 then makes it narrower than the
    // card.
    ui::Size turned = dialog->view()->bounds().size;
    std::swap(turned.width, turned.height);
    turned.width = 500; // narrower than the card: the card and its class row shrink
    uitest::transitionToSize(dialog, turned);
    base::RunLoop::main().advanceBy(1);
    dialog->view()->layoutIfNeeded();
    const auto& row = dialog->classContainerView();
    // The class row's own bounds in the dialog view's coordinates. The list of entries must start
    // at its left edge, sit right under it and be exactly as wide.
    const ui::Rect under = row->convertRectTo(row->bounds(), dialog->view().get());
    auto entries = dialog->pickerEntries();
    ASSERT_FALSE(entries.empty());
    // The entries' common parent is taken as the list itself.
    const ui::Rect list = entries.front()->superview()->frame();
    EXPECT_DOUBLE_EQ(list.minX(), under.minX());
    EXPECT_DOUBLE_EQ(list.minY(), under.maxY());
    EXPECT_DOUBLE_EQ(list.width(), under.width());
    for (const auto& entry : entries)
        EXPECT_DOUBLE_EQ(entry->frame().width(), list.width());
    // Taps still land after the turn: the second entry selects class B.
    ASSERT_TRUE(uitest::tap(*entries[1]));
    EXPECT_EQ(dialog->currentClass()->classTitle, "B");
}

TEST_F(ShareSettingsDialogTest, ASingleClassHidesThePickerAndNoSharingShowsTheNotice)
{
    auto closed = shareDialogClass("Closed", {}, {});
    // With the first configuration flag off, the dialog shows its notice in place of the list.
    closed->shareHighlightConfiguration = { false, true, true };
    auto dialog = show(LXShareSettingsController::classSettings, { closed });
    // With one class the drop-down is hidden and the class name takes no taps, so no picker can
    // open.
    EXPECT_TRUE(dialog->dropDownButton()->isHidden());
    EXPECT_FALSE(dialog->classNameButton()->isUserInteractionEnabled());
    EXPECT_FALSE(dialog->noDataLabel()->isHidden());
    EXPECT_TRUE(dialog->shareUserListTable()->isHidden());
    EXPECT_FALSE(dialog->shareAllButton()->isUserInteractionEnabled());
}

// A class the user cannot share in: the notice stands whole, wrapped within its place, on a
// phone and in a tablet's card.
TEST_F(ShareSettingsDialogTest, TheNoSharingNoticeReadsWholeInTheListsPlace)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        SCOPED_TRACE(idiom == ui::UserInterfaceIdiom::Pad ? "tablet" : "phone");
        auto closed = shareDialogClass("Closed", {}, {});
        closed->shareHighlightConfiguration = { false, true, true };
        auto dialog = show(LXShareSettingsController::classSettings, { closed }, nullptr, idiom);
        // Layout is settled before measuring so the notice has its final frame.
        uitest::settleLayout();
        const auto& notice = *dialog->noDataLabel();
        ASSERT_FALSE(notice.isHidden());
        // The text's height when wrapped at the label's width must fit within the label's height,
        // so no line is cut off.
        EXPECT_LE(ui::TextMetrics::boundingHeight(notice.text(), notice.font(), notice.frame().width()),
            notice.frame().height());
        // The notice must lie wholly inside the card.
        EXPECT_TRUE(dialog->containerView()->bounds().contains(
            notice.convertRectTo(notice.bounds(), dialog->containerView().get())));
        uitest::showInWindow(nullptr);
    }
}

TEST_F(ShareSettingsDialogTest, ClosingTellsCancelAndATabletDialogClosesItselfOnlyWhenItIsItsOwn)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        int64_t type;
        bool closesItself;
    };
    // Both cases use class settings; only the idiom differs.
    const Case cases[] = {
        { ui::UserInterfaceIdiom::Pad, LXShareSettingsController::classSettings, true },
        { ui::UserInterfaceIdiom::Phone, LXShareSettingsController::classSettings, false },
    };
    for (const auto& c : cases) {
        // Events are cleared so each case sees only its own cancel.
        m_recorder->events.clear();
        auto dialog = show(c.type, { shareDialogClass("A", {}, {}) }, nullptr, c.idiom);
        dialog->cancelButtonTapped();
        base::RunLoop::main().advanceBy(1);
        EXPECT_THAT(m_recorder->events, ElementsAre("cancel"));
        // presentingViewController is null once the dialog has dismissed itself; on a phone the
        // dialog stays presented after cancel.
        EXPECT_EQ(dialog->presentingViewController() == nullptr, c.closesItself);
    }
}

// Where a part stands in the dialog's card.
ui::Rect inCard(LXShareSettingsController& dialog, const std::shared_ptr<ui::View>& part)
{
    // Converts a part's bounds into the card's coordinates, so parts in different holders can be
    // compared edge to edge.
    return part->convertRectTo(part->bounds(), dialog.containerView().get());
}

TEST_F(ShareSettingsDialogTest, TheListStartsUnderTheLastRowTheKindShows)
{
    auto note = std::make_shared<SDKHighlightVO>();
    note->text = "Rain";
    note->noteText = "kept";
    // A class with no learners and, after the next line, no teachers either.
    auto nobody = shareDialogClass("Nobody", {}, {}, {});
    nobody->teachers = base::Value::List {};
    struct Case {
        const char* name;
        int64_t type;
        std::vector<std::shared_ptr<SDKBookClassInfoVO>> classes;
        double classRow;
        bool allRow;
        bool arrow;
    };
    // Expected sizes: the class row is 40 for class settings and 0 for a note; the all row is 44
    // only when the class has members; the picker arrow appears only with more than one class.
    const Case cases[] = {
        { "two classes", LXShareSettingsController::classSettings,
            { shareDialogClass("A", {}, {}), shareDialogClass("B", {}, {}) }, 40, true, true },
        { "one class", LXShareSettingsController::classSettings, { shareDialogClass("A", {}, {}) }, 40, true,
            false },
        { "a class without members", LXShareSettingsController::classSettings, { nobody }, 40, false, false },
        { "a note", LXShareSettingsController::noteSettings, { shareDialogClass("A", {}, {}) }, 0, false,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog
            = show(c.type, c.classes, c.type == LXShareSettingsController::noteSettings ? note : nullptr);
        const ui::Rect card = dialog->containerView()->bounds();
        const ui::Rect classRow = inCard(*dialog, dialog->classListHolderView());
        const ui::Rect allRow = inCard(*dialog, dialog->allSelectionHolderView());
        const ui::Rect list = inCard(*dialog, dialog->shareUserListTable());
        // The parts stack top to bottom with no gaps: note text, class row, all row, list, bottom
        // bar, then the card's bottom. A 1e-6 tolerance absorbs rounding in the conversions.
        EXPECT_NEAR(classRow.minY(), inCard(*dialog, dialog->noteTextView()).maxY(), 1e-6);
        EXPECT_NEAR(classRow.height(), c.classRow, 1e-6);
        EXPECT_NEAR(allRow.minY(), classRow.maxY(), 1e-6);
        EXPECT_NEAR(allRow.height(), c.allRow ? 44 : 0, 1e-6);
        EXPECT_EQ(dialog->allSelectionHolderView()->isHidden(), !c.allRow);
        EXPECT_NEAR(list.minY(), allRow.maxY(), 1e-6);
        EXPECT_NEAR(inCard(*dialog, dialog->noDataLabel()).minY(), list.minY(), 1e-6)
            << "the notice stands in the list's place";
        EXPECT_NEAR(list.maxY(), inCard(*dialog, dialog->bottomBarView()).minY(), 1e-6);
        EXPECT_NEAR(inCard(*dialog, dialog->bottomBarView()).maxY(), card.maxY(), 1e-6);
        if (c.classRow > 0) {
            // Without the picker's arrow the class's name spans its row.
            const ui::Rect name = inCard(*dialog, dialog->classNameButton());
            const ui::Rect row = inCard(*dialog, dialog->classContainerView());
            // The arrow is 40 wide with a picker and 0 without; the name ends at the arrow, or at
            // the row's end when there is no arrow.
            EXPECT_NEAR(dialog->dropDownButton()->frame().width(), c.arrow ? 40 : 0, 1e-6);
            EXPECT_NEAR(
                name.maxX(), c.arrow ? inCard(*dialog, dialog->dropDownButton()).minX() : row.maxX(), 1e-6);
        }
        uitest::showInWindow(nullptr);
    }
}

TEST_F(ShareSettingsDialogTest, TheNoteAndThePassageTakeTheirTextsHeightWithinBoundsAndWrapAnewWhenNarrower)
{
    // Twelve repeats of the sentence make a text long enough to reach both height caps.
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "the river runs down to the sea ";
    struct Case {
        const char* passage;
        const char* note;
        double passageMin, passageMax;
        double noteMin, noteMax;
    };
    // Expected ranges per case: empty texts give a height of 0; "Rain" gives a 45-point passage
    // and a note between 1 and 49; the long text is capped at 68 for the passage and 50 for the
    // note.
    const Case cases[] = {
        { "", "", 0, 0, 0, 0 },
        { "Rain", "kept", 45, 45, 1, 49 },
        { longText.c_str(), longText.c_str(), 68, 68, 50, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        auto note = std::make_shared<SDKHighlightVO>();
        note->text = c.passage;
        note->noteText = c.note;
        auto dialog = show(LXShareSettingsController::noteSettings, { shareDialogClass("A", {}, {}) }, note);
        const double passage = dialog->selectedTextTextView()->frame().height();
        const double written = dialog->noteTextView()->frame().height();
        EXPECT_TRUE(passage >= c.passageMin && passage <= c.passageMax) << passage;
        EXPECT_TRUE(written >= c.noteMin && written <= c.noteMax) << written;
        uitest::showInWindow(nullptr);
    }

    // A note on one line wraps onto more when the dialog is made narrower, and the list
    // moves down under it.
    auto note = std::make_shared<SDKHighlightVO>();
    note->noteText = "water keeps time on its way";
    auto dialog = show(LXShareSettingsController::noteSettings, { shareDialogClass("A", {}, {}) }, note);
    const double oneLine = dialog->noteTextView()->frame().height();
    ui::Rect frame = dialog->view()->frame();
    // A width of 150 forces the one-line note to wrap; the dialog's view is resized directly and
    // laid out again.
    frame.size.width = 150;
    dialog->view()->setFrame(frame);
    dialog->view()->layoutIfNeeded();
    EXPECT_GT(dialog->noteTextView()->frame().height(), oneLine);
    // The list still starts right under the now taller note.
    EXPECT_NEAR(inCard(*dialog, dialog->shareUserListTable()).minY(),
        inCard(*dialog, dialog->noteTextView()).maxY(), 1e-6);
}

} // namespace
} // namespace lectoro
