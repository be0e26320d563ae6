// A note shared with the class, as the classmate meets it: one learner writes a note on a
// passage and shares it with a classmate through the editor's share panel; the book closes
// (which uploads it). The classmate opens the same book through the launcher, with the same
// in-process service, and finds the note on its page, its icon in the received notes'
// colour; the note opens read only with the sharer's text, My Data names the sharer, and
// accepting it reaches the service. On a phone and a tablet, upright and turned.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsCell.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"
#include "LectoroSDKWithReader/mydata/MyDataCells.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "platform/base/Bundle.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace lectoro::journeys {
namespace {

constexpr const char* sharerID = "6000000001";
constexpr int64_t receiverID = 6000000002;
constexpr int64_t classTeacherID = 9000000001;
constexpr const char* sharedText = "Ask about the keeper";

using SharedNoteHolding = HeldDevice;

class SharedNoteJourney : public HostThemedJourney, public ::testing::WithParamInterface<SharedNoteHolding> {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        // One class of the book: the sharer and the classmate learn in it, sharing allowed.
        inProcessService().setClassInfo(1001, testing::sharingClass(classTeacherID, std::stoll(sharerID), receiverID));
    }

    // The page book opened by `userID` (in `role`), held as the test says, sharing turned on
    // by the host.
    std::shared_ptr<ReaderViewController> openAs(const std::string& userID, const std::string& role = {})
    {
        m_userID = userID;
        m_role = role;
        auto reader = open(SampleBook::PageBook, GetParam().idiom);
        if (!reader)
            return nullptr;
        if (reader->context().settings)
            reader->context().settings->setIsSharingEnabled(true);
        holdAs(GetParam().orientation);
        picture("held");
        return reader;
    }

    // The selection pop-up's Note item: the tool view tagged Note holds the button.
    static std::shared_ptr<ui::Button> noteItem(HighlightView& popup)
    {
        for (const auto& item : popup.horizontalStackForHighLightTools()->arrangedSubviews()) {
            auto tool = std::dynamic_pointer_cast<HighLightToolView>(item);
            if (tool && tool->tag() == static_cast<int>(HighlightItemType::Note) && tool->subviews().size() >= 2)
                return std::dynamic_pointer_cast<ui::Button>(tool->subviews().at(1));
        }
        return nullptr;
    }

    // The share panel's row of a member, ticked with a finger.
    static ::testing::AssertionResult tickMemberIn(LXShareSettingsController& panel, int64_t member)
    {
        auto& table = *panel.shareUserListTable();
        uitest::settleLayout();
        // A section a class, a row a member.
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
                auto cell = std::dynamic_pointer_cast<LXShareSettingsCell>(
                    table.cellForRowAtIndexPath(ui::IndexPath { section, row }));
                if (cell && cell->shareUserId == member)
                    return uitest::tap(*cell->shareButton());
            }
        }
        return ::testing::AssertionFailure() << member << " is not in the share panel's list";
    }

    // The "All teachers" header's check: a teacher's own row has none.
    static ::testing::AssertionResult tickAllTeachersIn(LXShareSettingsController& panel)
    {
        constexpr int allTeachersTag = 1002;
        auto& table = *panel.shareUserListTable();
        uitest::settleLayout();
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto header = std::dynamic_pointer_cast<LXShareSettingsCell>(table.headerViewForSection(section));
            if (header && header->shareButton()->tag() == allTeachersTag)
                return uitest::tap(*header->shareButton());
        }
        return ::testing::AssertionFailure() << "no \"All teachers\" in the share panel";
    }

    // The sharer's part: words on the first page selected, a note written on them, shared
    // with a member of the class (the classmate unless told) and saved; then the book
    // closed with its back item.
    void writeAndShareANote(int64_t with = receiverID)
    {
        auto reader = openAs(sharerID, "LEARNER");
        ASSERT_TRUE(reader);
        auto renderer = rendererOf(*reader);
        ASSERT_TRUE(renderer->selectWords(renderer->getActivePages().front().pageID, 1, 3));
        settle();
        auto popup = reader->highlightRoad().highlightView();
        ASSERT_TRUE(popup && popup->window()) << "the pop-up shows over the selection";
        auto note = noteItem(*popup);
        ASSERT_TRUE(note && tapAndSettle(*note));
        auto editor = presentedScreen<StickyNotesViewController>(*reader);
        ASSERT_TRUE(editor) << "the note editor opens";
        // A finger in the note's text, then the words typed.
        ASSERT_TRUE(uitest::landOn(*editor->noteTextView()));
        ASSERT_TRUE(editor->noteTextView()->insertText(sharedText));
        settle();
        picture("note-written");

        ASSERT_TRUE(editor->shareButton() && tapAndSettle(*editor->shareButton()));
        auto panel = reader->noteRoad().shareSettingsController();
        ASSERT_TRUE(panel && panel->view()->window()) << "the share panel opens";
        base::RunLoop::main().advanceBy(1);
        settle();
        ASSERT_TRUE(with == classTeacherID ? tickAllTeachersIn(*panel) : tickMemberIn(*panel, with));
        settle();
        picture("share-ticked");
        ASSERT_TRUE(tapAndSettle(*panel->doneButton()));
        base::RunLoop::main().advanceBy(1);
        settle();
        picture("shared");
        EXPECT_FALSE(editor->view()->window()) << "saving the share closes the editor";
        expectReading(*reader);

        ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        ASSERT_FALSE(m_launcher->reader()) << "the book closed";
        EXPECT_NE(sharersNote().find(sharedText), std::string::npos) << "the close uploaded the note";
        ui::Environment::current().rotateTo(ui::Orientation::Portrait);
    }

    // The note icons the renderer shows on the page on screen.
    static std::vector<std::shared_ptr<UGCLabel>> noteIconsOnScreen(ReaderViewController& reader)
    {
        std::vector<std::shared_ptr<UGCLabel>> icons;
        for (const auto& label : uitest::findDescendants<UGCLabel>(reader.rendererView()->view())) {
            if (label->highlightVO() && label->window())
                icons.push_back(label);
        }
        return icons;
    }

    // The one note icon on the page tapped, as the page's tap there; the editor it opens.
    std::shared_ptr<StickyNotesViewController> openTheNoteFromItsIcon(ReaderViewController& reader)
    {
        auto icons = noteIconsOnScreen(reader);
        EXPECT_EQ(icons.size(), 1u) << "the shared note shows on its page";
        if (icons.empty())
            return nullptr;
        const ui::Rect iconFrame = icons.front()->frame();
        EXPECT_TRUE(testing::tapPage(reader,
            icons.front()->superview()->convertPointTo(
                { iconFrame.midX(), iconFrame.midY() }, rendererOf(reader)->view().get())));
        settle();
        auto editor = presentedScreen<StickyNotesViewController>(reader);
        EXPECT_TRUE(editor) << "a tap on the icon opens the note";
        base::RunLoop::main().advanceBy(0.5);
        settle();
        return editor;
    }

    // A note the learner wrote and shared with the class's teacher, opened by the teacher
    // from its icon: the teacher's reader and the note's editor (none where the test failed
    // on the way).
    std::pair<std::shared_ptr<ReaderViewController>, std::shared_ptr<StickyNotesViewController>> teacherOpensTheSharedNote()
    {
        writeAndShareANote(classTeacherID);
        if (HasFatalFailure())
            return {};
        auto reader = openAs(std::to_string(classTeacherID), "INSTRUCTOR");
        EXPECT_TRUE(reader);
        if (!reader)
            return {};
        auto editor = openTheNoteFromItsIcon(*reader);
        return { reader, editor };
    }

    // The sharer's notes as the service holds them, as text.
    std::string sharersNote() { return inProcessService().ugcFor(std::stoll(sharerID), 1001).description(); }

    // Who accepted the sharer's note, as the service lists them.
    // The arrow under the comment box sends what is typed; the thread shows it a moment later.
    void sendComment(StickyNotesViewController& editor)
    {
        ASSERT_TRUE(tapAndSettle(*editor.commentPostButtonView()));
        base::RunLoop::main().advanceBy(0.5);
        settle();
    }

    // The one note in the reader's store and the comments of its thread; fails the test
    // when the store holds another count of notes or the note no thread.
    static std::pair<std::shared_ptr<SDKHighlightVO>, base::Value::List> storedNoteAndThread(ReaderViewController& reader)
    {
        auto notes = reader.context().dbManager->highlightBookID("1001", reader.user()->numericUserID());
        EXPECT_EQ(notes.size(), 1u);
        if (notes.size() != 1u)
            return {};
        const auto* thread = notes[0]->noteComments.asList();
        EXPECT_TRUE(thread) << notes[0]->noteComments.description();
        return { notes[0], thread ? *thread : base::Value::List {} };
    }

    std::string acceptedBy()
    {
        std::string accepted;
        auto notes = inProcessService().ugcFor(std::stoll(sharerID), 1001);
        if (const auto* list = notes.asList()) {
            for (const auto& note : *list)
                accepted += note["acceptedUsers"].description();
        }
        return accepted;
    }

};

TEST_P(SharedNoteJourney, TheClassmateFindsTheNoteOnThePageAndReadsItAndWhoSharedIt)
{
    writeAndShareANote();
    if (HasFatalFailure())
        return;

    auto reader = openAs(std::to_string(receiverID));
    ASSERT_TRUE(reader);
    picture("classmate-opened");
    auto icons = noteIconsOnScreen(*reader);
    ASSERT_EQ(icons.size(), 1u) << "the received note shows on its page";
    auto icon = icons.front();
    EXPECT_TRUE(icon->highlightVO()->isReceived);
    const ui::Color received = ui::Color::fromRGB255(0x8f, 0xd5, 0xe1);
    EXPECT_EQ(icon->textColor().withAlpha(1), received) << "in the received notes' colour";

    // The icon is drawn on the page; a finger on it is the page's tap there.
    const ui::Rect iconFrame = icon->frame();
    const ui::Point onIcon = icon->superview()->convertPointTo(
        { iconFrame.midX(), iconFrame.midY() }, rendererOf(*reader)->view().get());
    ASSERT_TRUE(testing::tapPage(*reader, onIcon));
    settle();
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "a tap on the icon opens the note";
    picture("received-note");
    EXPECT_EQ(editor->noteTextView()->text(), sharedText);
    EXPECT_FALSE(editor->noteTextView()->isEditable()) << "a received note is read, not edited";
    EXPECT_FALSE(editor->shareButton()->isEnabled());
    if (GetParam().idiom == ui::UserInterfaceIdiom::Pad) {
        // A tablet's card has no back glyph: a tap beside the card leaves the note.
        const ui::Rect card = editor->stickyNoteContainerView()->convertRectTo(
            editor->stickyNoteContainerView()->bounds(), editor->view().get());
        ASSERT_TRUE(tapAndSettle(*editor->view(), ui::Point { card.minX() / 2, card.midY() }));
    } else {
        ASSERT_TRUE(tapAndSettle(*editor->backButton()));
    }
    EXPECT_FALSE(editor->view()->window()) << "the note is left";
    base::RunLoop::main().advanceBy(1);
    settle();
    expectReading(*reader);

    // My Data's received notes name who shared the note.
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemMyData));
    auto myData = presentedScreen<LXMyDataViewController>(*reader);
    ASSERT_TRUE(myData);
    ASSERT_TRUE(tapAndSettle(*myData->notificationButton()));
    picture("my-data-received");
    // A phone shows the received notes on a screen of their own.
    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);
    auto sharer = uitest::findFirst<LXMyDataNoteAnswerCell>(window);
    ASSERT_TRUE(sharer) << "the received note waits for an answer in My Data";
    {
        // The header answers every waiting note, in the order the row offers its own answers.
        auto shown = myData;
        if (auto stack = myData->navigationController())
            if (auto top = std::dynamic_pointer_cast<LXMyDataViewController>(stack->topViewController()))
                shown = top;
        auto x = [&](const ui::Button& button) { return button.convertRectTo(button.bounds(), window.get()).minX(); };
        EXPECT_LT(x(*sharer->acceptButton()), x(*sharer->rejectButton()));
        ASSERT_TRUE(shown->acceptButton()->window() && !shown->acceptButton()->isHidden());
        EXPECT_LT(x(*shown->acceptButton()), x(*shown->declineButton()));
        EXPECT_EQ(shown->acceptButton()->currentTitle(),
            LocalizationHelper::localizedStringWithKey("MY_DATA_ACCEPT_ALL"));
        EXPECT_EQ(shown->declineButton()->currentTitle(),
            LocalizationHelper::localizedStringWithKey("MY_DATA_DECLINE_ALL"));
    }
    EXPECT_NE(sharer->creatorNameLabel()->text().find("Ada Fennick"), std::string::npos)
        << sharer->creatorNameLabel()->text();
    // Accepting tells the sharer's note who took it.
    ASSERT_EQ(acceptedBy().find(std::to_string(receiverID)), std::string::npos);
    ASSERT_TRUE(tapAndSettle(*sharer->acceptButton()));
    picture("accepted");
    EXPECT_NE(acceptedBy().find(std::to_string(receiverID)), std::string::npos) << sharersNote();

    // The accepted note is the reader's now: My Data's Notes tab lists it.
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("accepted-back-in-my-data");
    ASSERT_TRUE(myData->view()->window()) << "My Data stays open after the answer";
    if (myData->notesButton()->isSelected()) {
        EXPECT_EQ(myData->tableView()->numberOfRowsInSection(0), 1) << "the Notes tab on screen lists it at once";
    }
    EXPECT_FALSE(myData->noteCountLbl()->isHidden()) << "the Notes tab counts it";
    EXPECT_EQ(myData->noteCountLbl()->text(), "1");
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    picture("accepted-note-listed");
    ASSERT_EQ(myData->tableView()->numberOfRowsInSection(0), 1) << "the accepted note is listed";
    auto row = myData->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(row && row->window());
    EXPECT_EQ(uitest::findFirst<LXMyDataNoteAnswerCell>(window), nullptr) << "no answer is asked again";
}

// Shared with the teacher, the note opens for the teacher read only with a comment box under
// it; the teacher's comment, sent with the arrow, shows in the note's thread and is stored
// with the note at once.
TEST_P(SharedNoteJourney, TheTeacherAnswersTheSharedNoteInItsThread)
{
    auto [reader, editor] = teacherOpensTheSharedNote();
    ASSERT_TRUE(reader && editor);
    picture("teacher-opens-note");
    EXPECT_EQ(editor->noteTextView()->text(), sharedText);
    EXPECT_FALSE(editor->noteTextView()->isEditable());
    auto& field = *editor->enterYourCommentTextField();
    auto landing = uitest::landOn(field);
    ASSERT_TRUE(landing) << "the comment box takes a finger: " << landing.obstacle;
    ASSERT_TRUE(uitest::tap(field));
    ASSERT_TRUE(field.insertText("Good question"));
    settle();
    picture("teacher-comment-typed");
    sendComment(*editor);
    if (HasFatalFailure())
        return;
    picture("teacher-commented");
    EXPECT_TRUE(editor->view()->window()) << "the editor stays open on its thread";
    ASSERT_EQ(editor->tableview()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(editor->tableview()->isHidden());
    EXPECT_EQ(field.text(), "");

    auto [note, thread] = storedNoteAndThread(*reader);
    ASSERT_TRUE(note);
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0]["Text"].asString(), "Good question");
    EXPECT_FALSE(note->isSynced);
}

// The teacher turns the device while a comment is half written: the editor closes, as a
// turn closes it, but the comment is not sent to the note's readers, and not lost: the
// note opened again has it in its box, to finish and send.
TEST_P(SharedNoteJourney, ATurnKeepsTheTeachersUnsentCommentForTheNotesNextOpening)
{
    auto [reader, editor] = teacherOpensTheSharedNote();
    ASSERT_TRUE(reader && editor);
    ASSERT_TRUE(uitest::tap(*editor->enterYourCommentTextField()));
    ASSERT_TRUE(editor->enterYourCommentTextField()->insertText("Good qu"));
    settle();
    picture("comment-half-typed");
    turn(turnedFrom(GetParam().orientation));
    picture("comment-turned");
    EXPECT_FALSE(editor->view()->window()) << "a turn closes the editor";
    expectReading(*reader);
    {
        auto [kept, unsent] = storedNoteAndThread(*reader);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(unsent.empty()) << "the comment is not sent";
    }

    editor = openTheNoteFromItsIcon(*reader);
    ASSERT_TRUE(editor);
    auto& field = *editor->enterYourCommentTextField();
    EXPECT_EQ(field.text(), "Good qu") << "the comment waits in its box";
    picture("comment-given-back");
    ASSERT_TRUE(uitest::tap(field));
    ASSERT_TRUE(field.insertText("estion"));
    sendComment(*editor);
    if (HasFatalFailure())
        return;
    picture("comment-sent");
    auto [note, thread] = storedNoteAndThread(*reader);
    ASSERT_TRUE(note);
    ASSERT_EQ(thread.size(), 1u);
    EXPECT_EQ(thread[0]["Text"].asString(), "Good question");
}

INSTANTIATE_TEST_SUITE_P(Holdings, SharedNoteJourney,
    everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
