/*
 * Tests NoteRoad, which opens the note editor, hands notes to the renderer to post, delete or
 * redraw, runs the share-settings panel for a note or a class, answers received notes and keeps
 * what the user changed when a page turn closes the editor. The fixture builds an in-memory SQLite
 * store and a data syncing manager, enables sharing and shows the host controller in a window
 * before it creates the road over the shared m_context and m_host. Tests then drive the road's
 * methods and the editor's controls. They check m_context.activeMode, what is presented or
 * embedded, the renderer's call names, analytics events, service requests and the stored rows.
 */
#include "annotations/AnnotationsTestSupport.h"

#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "companion/service/Transport.h"
#include "platform/base/Json.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace lectoro::annotationstest {
namespace {

// Class owned by user 5000000000; withClasses saves one under book "42" so the editor and the
// panels find a class.
std::shared_ptr<SDKBookClassInfoVO> noteRoadClass(const std::string& id)
{
    auto info = std::make_shared<SDKBookClassInfoVO>();
    info->classId = id;
    info->classTitle = "Class " + id;
    info->userId = 5000000000;
    return info;
}

class NoteRoadTest : public AnnotationsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because the lines below fill in its m_context and m_settings.
        AnnotationsTest::SetUp();
        // An in-memory store gives each test an empty database; the ASSERT stops SetUp if it
        // cannot be opened.
        auto store = companion::SqliteDatabaseManager::openInMemory();
        ASSERT_TRUE(store.ok());
        m_sqlite = store.value();
        m_context.dbManager = m_sqlite;
        m_context.dataSyncManager = framework().makeDataSyncingManager("https://api", "client");
        m_settings->setIsSharingEnabled(true);
        // The host is shown in a window before the road is built so that presentations from its
        // controller can complete.
        uitest::showInWindow(m_host.controller);
        m_noteRoad = std::make_unique<NoteRoad>(m_context, m_host);
    }

    void TearDown() override
    {
        // The road is destroyed before the base teardown because it was built over m_context and
        // m_host.
        m_noteRoad.reset();
        AnnotationsTest::TearDown();
    }

    // Every call gives the same localID "n7" and ugcID "u7" unless a test changes them, and the
    // colour "#B2" is the one expected in posted strings below.
    std::shared_ptr<SDKHighlightVO> note(const std::string& text)
    {
        auto record = std::make_shared<SDKHighlightVO>();
        record->localID = "n7";
        record->ugcID = "u7";
        record->displayNum = "12";
        record->pageIdentifier = "10";
        record->text = "passage";
        record->noteText = text;
        record->backgroundColor = "#B2";
        return record;
    }

    void withClasses()
    {
        ASSERT_TRUE(m_sqlite->saveBookClassInfo("42", 5000000000, { noteRoadClass("c1") }).ok());
    }

    // Only the names, in call order, so tests can compare whole sequences.
    std::vector<std::string> rendererCalls() const
    {
        std::vector<std::string> names;
        for (const auto& call : m_renderer->calls())
            names.push_back(call.name);
        return names;
    }

    std::shared_ptr<companion::SqliteDatabaseManager> m_sqlite;
    std::unique_ptr<NoteRoad> m_noteRoad;
};

TEST_F(NoteRoadTest, OpeningPresentsANewEditorInNoteModeAndClosesTheGlossaryFirst)
{
    // The glossary mode is replaced by the note mode once the editor opens.
    m_context.activeMode = ReaderActiveModeGlossary;
    auto record = note("words");
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    auto first = m_noteRoad->noteController();
    ASSERT_TRUE(first);
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNoteView);
    EXPECT_EQ(m_host.controller->presentedViewController(), first);
    EXPECT_EQ(first->currentHighlightVO(), record);
    // No class for the book: no header share button.
    EXPECT_EQ(first->sharedButtonWidthConstraint()->constant(), 0.0);

    // The first editor is dismissed so the second opening presents a fresh controller, which now
    // has a class and a 50-point share button.
    first->dismissViewControllerAnimated(false);
    uitest::completePresentations();
    withClasses();
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    EXPECT_NE(m_noteRoad->noteController(), first);
    EXPECT_EQ(m_noteRoad->noteController()->sharedButtonWidthConstraint()->constant(), 50.0);
}

TEST_F(NoteRoadTest, PostSendsTheLiveEventAndHandsTheNoteToTheRenderer)
{
    m_context.backgroundActiveMode = ReaderActiveModeNone;
    auto sticky = note("words");
    sticky->isStickyNote = true;
    // A sticky note and a contextual note each send one live event named by kind, and the sticky
    // note's event carries its background colour "#B2".
    m_noteRoad->didTapOnPostNote(sticky);
    m_noteRoad->didTapOnPostNote(note("more"));
    ASSERT_EQ(m_analytics->live.size(), 2u);
    EXPECT_EQ(m_analytics->live[0].name, "sticky_note_data_live");
    EXPECT_EQ(m_analytics->live[0].info["note_color"].asString(), "#B2");
    EXPECT_EQ(m_analytics->live[1].name, "contextual_note_data_live");
    EXPECT_EQ(
        rendererCalls(), (std::vector<std::string> { "postNoteWithHighlightVO", "postNoteWithHighlightVO" }));
}

TEST_F(NoteRoadTest, CancelRedrawsOnAPhoneOnlyAndDeleteRedrawsEverywhere)
{
    // Cancel redraws with reloadPages on a phone and calls nothing on a tablet; delete marks the
    // note deleted and unsynced, then calls deleteNoteWithHighlightVO and reloadPages in that
    // order on both.
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        ui::Environment::current().setIdiom(idiom);
        // Calls are cleared before each step so only that step's calls are compared.
        m_renderer->clearCalls();
        m_noteRoad->didTapOnCancelNote(note("a"));
        const bool phone = idiom == ui::UserInterfaceIdiom::Phone;
        EXPECT_EQ(rendererCalls(),
            phone ? std::vector<std::string> { "reloadPages" } : std::vector<std::string> {});

        m_renderer->clearCalls();
        auto record = note("b");
        m_noteRoad->didTapOnDeleteNote(record);
        EXPECT_EQ(record->status, UGCStatusDeleted);
        EXPECT_FALSE(record->isSynced);
        EXPECT_EQ(rendererCalls(), (std::vector<std::string> { "deleteNoteWithHighlightVO", "reloadPages" }));
    }
}

// Back calls none of the editor's blocks; the reader must still leave the note's mode, or
// its page taps stop bringing the bars. A note opened over a note being left keeps its mode.
TEST_F(NoteRoadTest, LeavingWithBackEndsTheNoteModeButNotThatOfTheNextNote)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        ui::Environment::current().setIdiom(idiom);
        // My Data is the mode the reader must be back in after Back.
        m_context.backgroundActiveMode = ReaderActiveModeMyData;
        auto received = note("shared with me");
        received->isReceived = true;
        m_noteRoad->showNotesForHighlight(received, false);
        uitest::completePresentations();
        auto editor = m_noteRoad->noteController();
        ASSERT_TRUE(editor);
        ASSERT_EQ(m_context.activeMode, ReaderActiveModeNoteView);
        // Host calls are cleared so the check below sees only what Back causes: exactly one
        // resetBars.
        m_host.calls.clear();
        ASSERT_TRUE(uitest::tap(*editor->backButton()));
        uitest::completePresentations();
        EXPECT_FALSE(editor->presentingViewController());
        EXPECT_EQ(m_context.activeMode, ReaderActiveModeMyData);
        EXPECT_EQ(m_host.calls, std::vector<std::string> { "resetBars" });
    }

    // The second note opens before the first is dismissed; the first's dismissal must leave the
    // note mode the second one set.
    m_noteRoad->showNotesForHighlight(note("first"), false);
    uitest::completePresentations();
    auto first = m_noteRoad->noteController();
    m_noteRoad->showNotesForHighlight(note("second"), false);
    first->dismissViewControllerAnimated(false);
    uitest::completePresentations();
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNoteView);
}

TEST_F(NoteRoadTest, ACommentMarksTheNoteChangedAndStoresItAtOnceWhileTheEditorStaysOpen)
{
    // A shared note, status New and synced, opened by a user with role INSTRUCTOR.
    auto record = note("shared words");
    record->isShare = true;
    record->status = UGCStatusNew;
    record->isSynced = true;
    m_context.user->role = "INSTRUCTOR";
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    auto editor = m_noteRoad->noteController();
    ASSERT_TRUE(editor->enterYourCommentTextField()->becomeFirstResponder());
    editor->enterYourCommentTextField()->insertText("well said");
    editor->commentPostButton();
    // Running the main loop until idle lets the comment's store work finish before the row is
    // read.
    base::RunLoop::main().runUntilIdle();

    // Posting the comment marks the note Updated, stores it unsynced with the comment's Text in
    // noteComments, and leaves the editor presented in note mode.
    EXPECT_EQ(record->status, UGCStatusUpdated);
    auto stored = m_sqlite->highlightBookID("42", 5000000000);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0]->isSynced);
    ASSERT_TRUE(stored[0]->noteComments.asList());
    EXPECT_EQ((*stored[0]->noteComments.asList())[0]["Text"].asString(), "well said");
    EXPECT_EQ(m_host.controller->presentedViewController(), editor);
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNoteView);
}

TEST_F(NoteRoadTest, ShareFromTheEditorSlidesThePanelIntoTheCardAndItsSaveClosesTheEditor)
{
    withClasses();
    auto record = note("");
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    auto editor = m_noteRoad->noteController();
    // The panel receives the note text trimmed: " share me " becomes "share me". It is embedded in
    // the editor's sticky-note container as the editor's child, with type 1 and the one saved
    // class.
    editor->noteTextView()->insertText(" share me ");
    editor->shareButtonAction();
    auto panel = m_noteRoad->shareSettingsController();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->settingsType(), 1);
    EXPECT_EQ(panel->noteText(), "share me");
    EXPECT_EQ(panel->view()->superview(), editor->stickyNoteContainerView());
    EXPECT_EQ(panel->parentViewController(), editor);
    EXPECT_EQ(panel->classes().size(), 1u);

    // Saving with ids 8 and 9 marks the note shared and unsynced, keeps the trimmed text, tracks
    // NoteShared, posts it and dismisses the editor.
    panel->saveNoteSharing({ base::Value(int64_t(8)), base::Value(int64_t(9)) });
    uitest::completePresentations();
    EXPECT_TRUE(record->isShare);
    EXPECT_FALSE(record->isSynced);
    EXPECT_EQ(record->noteText, "share me");
    ASSERT_EQ(m_analytics->tracked.size(), 1u);
    EXPECT_EQ(m_analytics->tracked[0].name, "NoteShared");
    EXPECT_EQ(rendererCalls().back(), "postNoteWithHighlightVO");
    EXPECT_EQ(m_host.controller->presentedViewController(), nullptr);
}

// The reader closes the editor on a turn; what the user changed is posted first, as Save
// would post it, and nothing else is: not an untouched or blank note, not a note the user
// may only read, not a half-typed comment, not an unconfirmed share.
TEST_F(NoteRoadTest, BeforeATurnClosesTheEditorOnlyWhatTheUserChangedIsPosted)
{
    withClasses();
    // Worked example: typing "  Ask the keeper \n" into an empty note posts the trimmed "Ask the
    // keeper" with its colour kept, giving "Ask the keeper:#B2". A blank note posts nothing even
    // with a new swatch.
    struct Case {
        const char* name;
        std::string noteText;
        bool received;
        bool withThread;
        std::string typed;
        int swatch; // -1: the colour is left as it is
        bool openShare;
        std::string posted; // "text:colour"; empty: nothing posted
    };
    const Case cases[] = {
        { "a new note typed in", "", false, false, "  Ask the keeper \n", -1, false, "Ask the keeper:#B2" },
        { "a new note left blank", "", false, false, " \n ", 2, false, "" },
        { "a new note untouched", "", false, false, "", -1, false, "" },
        { "an unchanged note", "words", false, false, "", -1, false, "" },
        { "a note added to", "words", false, false, " more", -1, false, "words more:#B2" },
        { "a note in another colour", "words", false, false, "", 2, false, "words:#C3" },
        { "a note being shared", "", false, false, "share me", -1, true, "share me:#B2" },
        { "a received note", "from a friend", true, false, "", -1, false, "" },
        { "a comment typed on a thread", "words", false, true, "half a reply", -1, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls, live events and the background mode are reset so each case is judged alone.
        m_renderer->clearCalls();
        m_analytics->live.clear();
        m_context.backgroundActiveMode = ReaderActiveModeNone;
        auto record = note(c.noteText);
        record->isReceived = c.received;
        if (c.withThread)
            record->noteComments = base::Value::List { base::Value::Dictionary {
                { "Text", "first" }, { "UserID", "9" }, { "DisplayName", "Tess" }, { "Date", "2024-12-30" } } };
        m_noteRoad->showNotesForHighlight(record, false);
        uitest::completePresentations();
        // The main loop runs until idle after opening so queued work has run before anything is
        // typed.
        base::RunLoop::main().runUntilIdle();
        auto editor = m_noteRoad->noteController();
        ASSERT_TRUE(editor);
        // In the thread case the text goes into the comment field, not the note text.
        if (c.withThread) {
            ASSERT_TRUE(editor->enterYourCommentTextField()->becomeFirstResponder());
            editor->enterYourCommentTextField()->insertText(c.typed);
        } else if (!c.typed.empty()) {
            editor->noteTextView()->insertText(c.typed);
        }
        if (c.swatch >= 0)
            ASSERT_TRUE(uitest::tap(*editor->swatchAtIndex(static_cast<size_t>(c.swatch))));
        if (c.openShare) {
            editor->shareButtonAction();
            ASSERT_TRUE(m_noteRoad->shareSettingsController());
        }
        // The comments are snapshotted as JSON to show that closing appends nothing.
        const auto commentsBefore = base::toJson(record->noteComments);

        m_noteRoad->saveOpenNoteBeforeClosing();
        if (c.posted.empty()) {
            EXPECT_TRUE(rendererCalls().empty());
            EXPECT_TRUE(m_analytics->live.empty());
            EXPECT_EQ(record->noteText, c.noteText);
        } else {
            EXPECT_EQ(rendererCalls(), std::vector<std::string> { "postNoteWithHighlightVO" });
            EXPECT_EQ(record->noteText + ":" + record->backgroundColor, c.posted);
            // A post leaves the reader in the mode set as background at the start of the case.
            EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
        }
        EXPECT_FALSE(record->isShare) << "nothing is shared without the panel's save";
        EXPECT_EQ(base::toJson(record->noteComments), commentsBefore);
        EXPECT_TRUE(m_sqlite->highlightBookID("42", 5000000000).empty()) << "no comment stored";
        // Each editor is dismissed so the next case opens a fresh one.
        editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
    }
    // With no editor on screen there is nothing to keep.
    m_renderer->clearCalls();
    m_noteRoad->saveOpenNoteBeforeClosing();
    EXPECT_TRUE(rendererCalls().empty());
}

// A comment half written when a turn closes the editor is not sent, and not lost: the
// note's next opening has it in its field, ready to send; another note's does not.
TEST_F(NoteRoadTest, ACommentCutShortByATurnWaitsInTheFieldOfTheNotesNextOpening)
{
    auto record = note("shared words");
    record->isShare = true;
    m_context.user->role = "INSTRUCTOR";
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    auto editor = m_noteRoad->noteController();
    ASSERT_TRUE(editor->enterYourCommentTextField()->becomeFirstResponder());
    editor->enterYourCommentTextField()->insertText("Good qu");
    // Saving and then dismissing reproduces what a turn does to the open editor.
    m_noteRoad->saveOpenNoteBeforeClosing();
    editor->dismissViewControllerAnimated(false);
    uitest::completePresentations();
    EXPECT_TRUE(m_sqlite->highlightBookID("42", 5000000000).empty()) << "nothing sent or stored";

    // This note differs from the first in localID "n8", and its comment field opens empty.
    auto other = note("other words");
    other->localID = "n8";
    other->isShare = true;
    m_noteRoad->showNotesForHighlight(other, false);
    uitest::completePresentations();
    EXPECT_EQ(m_noteRoad->noteController()->enterYourCommentTextField()->text(), "");
    m_noteRoad->noteController()->dismissViewControllerAnimated(false);
    uitest::completePresentations();

    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    // The main loop is run until idle before reading the field, after the note has been reopened.
    base::RunLoop::main().runUntilIdle();
    editor = m_noteRoad->noteController();
    EXPECT_EQ(editor->enterYourCommentTextField()->text(), "Good qu");
    // The kept text enables the post button, and posting stores it as the note's first comment.
    EXPECT_TRUE(editor->commentPostButtonView()->isEnabled());
    editor->commentPostButton();
    base::RunLoop::main().runUntilIdle();
    auto stored = m_sqlite->highlightBookID("42", 5000000000);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ((*stored[0]->noteComments.asList())[0]["Text"].asString(), "Good qu");
    editor->dismissViewControllerAnimated(false);
    uitest::completePresentations();

    // Given back once.
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    EXPECT_EQ(m_noteRoad->noteController()->enterYourCommentTextField()->text(), "");
}

TEST_F(NoteRoadTest, SavingAClassSendsExactlyTheTwoListsAndStoresThemBeforeAnyAnswer)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        ui::Environment::current().setIdiom(idiom);
        withClasses();
        // Class settings open the panel with type 2: presented by the host controller on a tablet,
        // embedded as its child on a phone.
        m_noteRoad->didTapOnShareSettings();
        uitest::completePresentations();
        auto panel = m_noteRoad->shareSettingsController();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->settingsType(), 2);
        const bool pad = idiom == ui::UserInterfaceIdiom::Pad;
        if (pad)
            EXPECT_EQ(m_host.controller->presentedViewController(), panel);
        else
            EXPECT_EQ(panel->parentViewController(), m_host.controller);

        // The count is taken before the save so the check can require exactly one new request.
        size_t sent = service().requestCount();
        panel->saveClassSettings(
            { base::Value(int64_t(11)) }, { base::Value(int64_t(12)), base::Value(int64_t(13)) });
        ASSERT_EQ(service().requestCount(), sent + 1);
        auto request = service().lastRequest(companion::op::highlightShare);
        ASSERT_TRUE(request);
        // The body's share field must be exactly this JSON, with 11 in shareList and 12 and 13 in
        // recieveList.
        EXPECT_EQ(base::toJson(request->body["share"]), R"({"shareList":[11],"recieveList":[12,13]})");
        EXPECT_EQ(request->userToken, "token-1");
        // The request is still pending while the stored class already holds [12,13], so the store
        // is written before any answer.
        EXPECT_EQ(service().pendingCount(), 1u);
        auto stored = m_sqlite->bookClassInfoArrayForBookID("42", 5000000000);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(base::toJson(stored[0]->receiveList), "[12,13]");
        // After a success answer, advancing 0.6 seconds gives the phone's slide-out time to
        // finish.
        service().answerAll(companion::ServiceAnswer::success());
        base::RunLoop::main().runUntilIdle();

        base::RunLoop::main().advanceBy(0.6);
        // A phone slides the panel out; a tablet leaves closing to the panel.
        if (!pad) {
            EXPECT_EQ(panel->parentViewController(), nullptr);
        } else {
            EXPECT_EQ(m_host.controller->presentedViewController(), panel);
            panel->dismissViewControllerAnimated(false);
            uitest::completePresentations();
        }
    }
}

TEST_F(NoteRoadTest, CancellingFromTheEditorOnATabletSlidesOutButFromMyDataDoesNothing)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto record = note("words");
    m_noteRoad->showNotesForHighlight(record, false);
    uitest::completePresentations();
    // On a tablet, share from the editor opens the panel; cancelling it slides it out within 0.6
    // seconds.
    m_noteRoad->didTapOnShareNote(record, "#B2", "words");
    auto panel = m_noteRoad->shareSettingsController();
    m_noteRoad->didClickOnShareSettingsCancelButton();
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_EQ(panel->parentViewController(), nullptr);

    m_noteRoad->noteController()->dismissViewControllerAnimated(false);
    uitest::completePresentations();
    // Opened after the editor is gone, the panel counts as coming from My Data, and cancelling
    // leaves it presented.
    m_noteRoad->didTapOnNoteShareSettings(record);
    uitest::completePresentations();
    auto fromMyData = m_noteRoad->shareSettingsController();
    EXPECT_TRUE(fromMyData->isFromMydataController());
    m_noteRoad->didClickOnShareSettingsCancelButton();
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_EQ(m_host.controller->presentedViewController(), fromMyData);
}

TEST_F(NoteRoadTest, AcceptTracksNoteReceivedAndDeclineTracksNothingBothSendTheAnswer)
{
    struct Case {
        bool accepted;
        std::vector<std::string> events;
    };
    // Decline comes first, then accept; lastRequest takes the newest collabAnswer, so each case
    // reads its own request.
    const Case cases[] = { { false, {} }, { true, { "NoteReceived" } } };
    for (const auto& c : cases) {
        m_analytics->tracked.clear();
        // Each answer sends the note's ugcID "u7" and the choice; only acceptance tracks
        // NoteReceived.
        m_noteRoad->didAnsweredHighlight(note("received"), c.accepted);
        EXPECT_EQ(trackedNames(), c.events);
        auto request = service().lastRequest(companion::op::collabAnswer);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->body["ugcID"].asString(), "u7");
        EXPECT_EQ(request->body["isAccepted"].asBool(), c.accepted);
    }
}

TEST_F(NoteRoadTest, AStickyNoteTapOpensTheNoteUnderItOrLogsAndTheOverlayGoesEitherWay)
{
    auto readerView = m_host.controller->view();
    for (bool found : { false, true }) {
        // A fresh overlay for each case; the tap at (20, 30) asks the renderer for a note, and the
        // overlay is removed either way.
        auto overlay
            = StickyNoteController::create(readerView->bounds(), m_noteRoad->stickyNoteControllerDelegate());
        readerView->addSubview(overlay);
        m_renderer->setStickyNoteAnswer(found ? note("under the finger") : nullptr);
        overlay->tapAtPoint({ 20, 30 });
        EXPECT_EQ(overlay->superview(), nullptr);
        // The editor opens only when the renderer answers with a note.
        EXPECT_EQ(m_noteRoad->noteController() != nullptr, found);
    }
}

// Host that supplies a My Data panel and counts how often its list is reloaded.
class NoteRoadMyDataHost : public RecordingHost {
public:
    std::shared_ptr<ui::ViewController> myData;
    int reloads = 0;
    std::shared_ptr<ui::ViewController> myDataPanel() override { return myData; }
    void reloadMyDataList() override { ++reloads; }
};

TEST_F(NoteRoadTest, FromMyDataTheEditorAndTheSharePanelGoOverThePanelAndASaveReloadsIt)
{
    // A local host and road, apart from the fixture's, with the panel inside a shown navigation
    // controller, which presents the editor.
    NoteRoadMyDataHost host;
    host.myData = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(host.myData);
    uitest::showInWindow(navigation);
    NoteRoad road(m_context, host);

    auto record = note("words");
    road.didTapOnNotesComment(record);
    uitest::completePresentations();
    ASSERT_TRUE(road.noteController());
    EXPECT_EQ(navigation->presentedViewController(), road.noteController());
    road.noteController()->dismissViewControllerAnimated(false);
    uitest::completePresentations();

    // A phone slides the note's panel in over My Data; its save posts, reloads and slides out.
    road.didTapOnNoteShareSettings(record);
    auto panel = road.shareSettingsController();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentViewController(), host.myData);
    EXPECT_TRUE(panel->isFromMydataController());
    panel->saveNoteSharing({ base::Value(int64_t(8)) });
    // The reload happens during the save itself, before the slide-out time passes.
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(trackedNames(), std::vector<std::string> { "NoteShared" });
    EXPECT_EQ(rendererCalls().back(), "postNoteWithHighlightVO");
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_EQ(panel->parentViewController(), nullptr);
}

TEST_F(NoteRoadTest, PopoverDismissalResetsTheModesItKnows)
{
    // Modes 2, 8, 20 and 3 are reset to 0, while 5 and 7 are left as they are; every dismissal
    // also calls resetBars once.
    const std::pair<uint64_t, uint64_t> cases[]
        = { { 2, 0 }, { 8, 0 }, { 20, 0 }, { 3, 0 }, { 5, 5 }, { 7, 7 } };
    for (auto [mode, after] : cases) {
        m_context.activeMode = mode;
        m_host.calls.clear();
        m_noteRoad->popoverPresentationControllerDidDismissPopover();
        EXPECT_EQ(m_context.activeMode, after) << mode;
        EXPECT_EQ(m_host.calls, std::vector<std::string> { "resetBars" });
    }
}

} // namespace
} // namespace lectoro::annotationstest
