/*
 * Drives the sticky-note editor's behaviour through the fixture. It covers the note and comment
 * length limits and which buttons enable for new, received, recoloured, blank and commented notes.
 * It also covers the delete and leave prompts, the more pop-up, and dictation. Each test opens an
 * editor for a record built by note and acts through the text views, user taps or the editor's
 * action methods. It then checks the record, the controls and the callback log m_blocks.
 * StickyNotesDictation swaps in a scripted speech recognizer and grants both permissions, so
 * dictated words arrive at a set time that settle runs past.
 */
#include "annotations/notes/StickyNotesEditorFixture.h"

#include "platform/testing/Settle.h"

namespace lectoro::annotationstest {
namespace {

TEST_F(StickyNotesEditor, ANoteHoldsAtMost820Utf16UnitsAndAPastePastThemIsRefusedWhole)
{
    auto& editor = open(note(""));
    auto& view = *editor.noteTextView();
    EXPECT_TRUE(view.isFirstResponder());
    // 818 plain letters leave two units of the 820-unit limit.
    ASSERT_TRUE(view.insertText(std::string(818, 'a')));
    // An emoji is two units: it fits exactly, after which nothing more does.
    ASSERT_TRUE(view.insertText("\xF0\x9F\x98\x80"));
    EXPECT_EQ(base::utf16Length(view.text()), 820u);
    // At the limit a one-letter insert fails. Replacing one unit with two would make 821, so that
    // fails as well.
    EXPECT_FALSE(view.insertText("b"));
    EXPECT_FALSE(view.replaceRange({ 0, 1 }, "xy"));
    EXPECT_EQ(base::utf16Length(view.text()), 820u);
    // Replacing one unit with one keeps the length at 820 and is accepted.
    EXPECT_TRUE(view.replaceRange({ 0, 1 }, "x"));

    view.setText(std::string(800, 'a'));
    // From 800 units, a paste of 10 + 2 + 10 = 22 units would reach 822. It is refused whole
    // rather than cut to the 20 that would fit, so the text stays 800 letters.
    EXPECT_FALSE(
        view.replaceRange({ 800, 0 }, std::string(10, 'p') + "\xF0\x9F\x98\x80" + std::string(10, 'q')));
    EXPECT_EQ(view.text(), std::string(800, 'a'));
}

TEST_F(StickyNotesEditor, ANewNoteStartsWithPostAndShareOffAndTypingTurnsThemOn)
{
    auto& editor = open(note(""));
    // A new empty note has post and share off until text is typed, while delete is on.
    EXPECT_FALSE(editor.postButton()->isEnabled());
    EXPECT_FALSE(editor.shareButton()->isEnabled());
    editor.noteTextView()->insertText("hello");
    EXPECT_TRUE(editor.postButton()->isEnabled());
    EXPECT_TRUE(editor.shareButton()->isEnabled());
    EXPECT_TRUE(editor.deleteButton()->isEnabled());
}

TEST_F(StickyNotesEditor, AReceivedNoteIsReadOnlyInItsOwnColourAndNeverPrompts)
{
    // "#FF0000" is not among the swatches, yet a received note keeps it in its record and its
    // header. An own note with an unoffered colour falls back instead, as the next test shows.
    auto record = note("from a friend", "#FF0000");
    record->isReceived = true;
    auto& editor = open(record);
    EXPECT_FALSE(editor.postButton()->isEnabled());
    EXPECT_FALSE(editor.shareButton()->isEnabled());
    EXPECT_FALSE(editor.deleteButton()->isEnabled());
    EXPECT_FALSE(editor.noteTextView()->isEditable());
    EXPECT_TRUE(editor.highlightColorsCollectionView()->isHidden());
    EXPECT_TRUE(editor.moreButton()->isHidden());
    EXPECT_TRUE(editor.cancelPostButtonContainingView()->isHidden());
    // The hidden post row collapses through a zero-height constraint, and the more button narrows
    // to 2 points.
    EXPECT_EQ(editor.heightConstraintOfSaveBtnContainerView()->constant(), 0.0);
    EXPECT_EQ(editor.moreButtonWidthConstraint()->constant(), 2.0);
    EXPECT_EQ(record->backgroundColor, "#FF0000");
    EXPECT_EQ(editor.headerView()->backgroundColor(), ui::Color::red());

    // Leaving a received note shows no prompt and reports only a cancel.
    editor.dismissController();
    EXPECT_EQ(uitest::topmostAlert(), nullptr);
    EXPECT_EQ(m_blocks, std::vector<std::string> { "cancel" });
}

TEST_F(StickyNotesEditor, ColourNotOfferedGivesWayToTheFirstAndAColourChangeAloneEnablesPost)
{
    // "#ZZ" is not offered, so the editor selects row 0 and writes that colour, "#A1", into the
    // record. This fallback does not count as a change, so post stays off.
    auto record = note("words", "#ZZ");
    auto& editor = open(record);
    EXPECT_EQ(editor.selectedrow(), 0);
    EXPECT_EQ(record->backgroundColor, "#A1");
    EXPECT_FALSE(editor.postButton()->isEnabled());

    ASSERT_TRUE(testing::tapAsUser(*editor.swatchAtIndex(2)));
    EXPECT_TRUE(editor.postButton()->isEnabled());
    // The pop-up's save button is found by its tag within the editor's view.
    auto save = std::dynamic_pointer_cast<ui::Button>(
        editor.view()->viewWithTag(StickyNotesViewController::popupSaveButtonTag));
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isEnabled());
    // Going back to swatch 0, the colour the note opened with, turns both post and save off again.
    // A change is judged against the opening colour.
    ASSERT_TRUE(testing::tapAsUser(*editor.swatchAtIndex(0)));
    EXPECT_FALSE(editor.postButton()->isEnabled());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(StickyNotesEditor, SavingPostsTheTrimmedTextInTheChosenColourAndABlankNoteStaysOpen)
{
    auto& editor = open(note(""));
    editor.noteTextView()->insertText("   \n ");
    // Swatch 1 is "#B2", the note's own colour, so this tap is no change.
    ASSERT_TRUE(testing::tapAsUser(*editor.swatchAtIndex(1)));
    // A blank note in its own colour offers nothing to post.
    EXPECT_FALSE(editor.postButton()->isEnabled());
    EXPECT_FALSE(editor.popupSaveButton()->isEnabled());
    EXPECT_TRUE(isShown());

    // Share from the pop-up with a blank note fires no callback.
    ASSERT_TRUE(testing::tapAsUser(*editor.moreButton()));
    ASSERT_TRUE(testing::tapAsUser(*editor.popupShareButton()));
    EXPECT_TRUE(m_blocks.empty());

    editor.noteTextView()->setText("");
    editor.noteTextView()->insertText("  my note \n");
    // Share sends the trimmed text, "  my note \n" becoming "my note", and leaves the editor open.
    // Post then sends the same text and closes it.
    ASSERT_TRUE(testing::tapAsUser(*editor.shareButton()));
    EXPECT_EQ(m_blocks, std::vector<std::string> { "share:#B2:my note" });
    EXPECT_TRUE(isShown());
    ASSERT_TRUE(testing::tapAsUser(*editor.postButton()));
    uitest::completePresentations();
    EXPECT_EQ(m_blocks.back(), "post:my note:#B2");
    EXPECT_FALSE(isShown());
}

TEST_F(StickyNotesEditor, DeleteAsksFirstAndOnlyYesDeletes)
{
    auto& editor = open(note("words"));
    // Delete first shows an alert. NO fires nothing and leaves the editor open.
    ASSERT_TRUE(testing::tapAsUser(*editor.deleteButton()));
    uitest::completePresentations();
    ASSERT_TRUE(uitest::tapAction(editorText("NO_ALERT_BUTTON")));
    uitest::completePresentations();
    EXPECT_TRUE(m_blocks.empty());
    EXPECT_TRUE(isShown());

    ASSERT_TRUE(testing::tapAsUser(*editor.deleteButton()));
    uitest::completePresentations();
    // YES fires the delete callback once and dismisses the editor.
    ASSERT_TRUE(uitest::tapAction(editorText("YES_ALERT_BUTTON")));
    uitest::completePresentations();
    EXPECT_EQ(m_blocks, std::vector<std::string> { "delete" });
    EXPECT_FALSE(isShown());
}

TEST_F(StickyNotesEditor, LeavingWithChangesAsksAndCancelLeavesWithoutSaving)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto& editor = open(note(""));
    editor.noteTextView()->insertText("draft");
    // On an iPad only a touch outside the card reaches the recogniser.
    EXPECT_TRUE(editor.shouldReceiveTouch(editor.view().get()));
    EXPECT_FALSE(editor.shouldReceiveTouch(editor.containerView().get()));

    // With unsaved text, dismissController shows a prompt instead of leaving. CANCEL records
    // "cancel" and closes without posting.
    editor.dismissController();
    uitest::completePresentations();
    ASSERT_TRUE(uitest::topmostAlert());
    ASSERT_TRUE(uitest::tapAction(editorText("CANCEL")));
    uitest::completePresentations();
    EXPECT_EQ(m_blocks, std::vector<std::string> { "cancel" });
    EXPECT_FALSE(isShown());
}

TEST_F(StickyNotesEditor, OkOnTheSavePromptWithABlankNoteKeepsTheColourAndStaysOpen)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Environment::current().setScreenSize({ 1024, 768 });
    auto record = note("");
    auto& editor = open(record);
    editor.noteTextView()->insertText("   ");
    // The text is blank, but choosing swatch 2 is a colour change, so leaving prompts.
    ASSERT_TRUE(testing::tapAsUser(*editor.swatchAtIndex(2)));
    editor.dismissController();
    uitest::completePresentations();
    // OK with a blank note posts nothing and keeps the editor open. The record already holds
    // swatch 2's colour "#C3", and its note text stays empty.
    ASSERT_TRUE(uitest::tapAction(editorText("OK")));
    uitest::completePresentations();
    EXPECT_TRUE(m_blocks.empty());
    EXPECT_TRUE(isShown());
    EXPECT_EQ(record->backgroundColor, "#C3");
    EXPECT_EQ(record->noteText, "");
}

TEST_F(StickyNotesEditor, ANoteWithCommentsOpensOnItsThreadWithoutThePostRow)
{
    auto record = note("a long enough note");
    base::Value::List thread;
    // The first comment carries the same UserID that the user's own comment gets in the comment
    // test below, and the second carries "77". So row 1 is someone else's comment.
    for (const char* who : { "5000000000", "77" }) {
        base::Value::Dictionary comment;
        comment.set("Text", std::string("from ") + who);
        comment.set("UserID", who);
        comment.set("DisplayName", "Somebody Else");
        comment.set("Date", "2024-12-30 09:15:00.000");
        thread.push_back(base::Value(std::move(comment)));
    }
    record->noteComments = base::Value(thread);
    // With comments present the editor opens on the thread: the note is read-only, the post row is
    // hidden and collapsed, and the table shows one row per comment.
    auto& editor = open(record);
    base::RunLoop::main().advanceBy(0.3);
    EXPECT_FALSE(editor.noteTextView()->isEditable());
    EXPECT_TRUE(editor.cancelPostButtonContainingView()->isHidden());
    EXPECT_EQ(editor.heightConstraintOfSaveBtnContainerView()->constant(), 0.0);
    EXPECT_FALSE(editor.tableview()->isHidden());
    EXPECT_EQ(editor.tableview()->numberOfRowsInSection(0), 2);
    auto other = std::dynamic_pointer_cast<StickyNoteCommentCell>(
        editor.tableview()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->containerViewForMyComment()->isHidden());
    EXPECT_EQ(other->stickyCommentCreatedBy()->text(), "Somebody Else");
    EXPECT_FALSE(other->stickyCommentDateTimeLbl()->text().empty());
}

TEST_F(StickyNotesEditor, TheMoreButtonUnfoldsTheSharePopUpLaidOutAndItsCloseFoldsItAway)
{
    struct Case {
        bool sharing;
        // The unfolded pop-up's height. With sharing it is 3 × 56 − 2 × 6 = 156, and without
        // sharing 2 × 55 − 6 = 104.
        double height;
        // Close, save and share, bottom to top: each 6 points into the one below.
        std::vector<ui::Rect> buttons;
    };
    const Case cases[] = {
        { true, 156.0, { { { 0, 100 }, { 45, 56 } }, { { 0, 50 }, { 45, 56 } }, { { 0, 0 }, { 45, 56 } } } },
        { false, 104.0, { { { 0, 49 }, { 45, 55 } }, { { 0, 0 }, { 45, 55 } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sharing);
        // The setting is changed before open. With sharing off the pop-up has no share button at
        // all.
        m_settings->setIsSharingEnabled(c.sharing);
        auto& editor = open(note("words"));
        ASSERT_TRUE(editor.popupView());
        EXPECT_TRUE(editor.popupView()->isHidden());
        ASSERT_TRUE(testing::tapAsUser(*editor.moreButton()));
        EXPECT_FALSE(editor.popupView()->isHidden());
        // The more button hides while the pop-up shows and returns when close folds it away.
        EXPECT_TRUE(editor.moreButton()->isHidden());
        EXPECT_EQ(editor.heightConstaraintShareSavePopUp()->constant(), c.height);
        EXPECT_EQ(editor.popupView()->frame().size, (ui::Size { 45, c.height }));
        std::vector<std::shared_ptr<ui::Button>> buttons { editor.popupCloseButton(),
            editor.popupSaveButton() };
        if (c.sharing) {
            buttons.push_back(editor.popupShareButton());
        } else {
            EXPECT_FALSE(editor.popupShareButton());
        }
        ASSERT_EQ(buttons.size(), c.buttons.size());
        for (size_t index = 0; index < buttons.size(); ++index) {
            ASSERT_TRUE(buttons[index]);
            EXPECT_EQ(buttons[index]->frame(), c.buttons[index]) << index;
            // Save starts disabled; the others take a finger.
            if (buttons[index] != editor.popupSaveButton()) {
                EXPECT_TRUE(testing::isTappableAsUser(*buttons[index])) << index;
            }
        }

        ASSERT_TRUE(testing::tapAsUser(*editor.popupCloseButton()));
        base::RunLoop::main().advanceBy(0.5);
        EXPECT_TRUE(editor.popupView()->isHidden());
        EXPECT_FALSE(editor.moreButton()->isHidden());
        // Folded away, the pop-up's height constraint goes back to 60.
        EXPECT_EQ(editor.heightConstaraintShareSavePopUp()->constant(), 60.0);
        m_editor->dismissViewControllerAnimated(false);
        uitest::completePresentations();
    }
}

TEST_F(StickyNotesEditor, AOutsideTapOnAPhoneNeverLeaves)
{
    auto& editor = open(note("words"));
    // On a phone, touches on the editor's own view do not reach the recogniser, so tapping outside
    // the card never dismisses.
    EXPECT_FALSE(editor.shouldReceiveTouch(editor.view().get()));
}

TEST_F(StickyNotesEditor, ACommentIsAppendedHandedOverAndShownAsTheUsersOwn)
{
    auto record = note("shared words");
    // A shared record and an instructor role give the note a comment bar of height
    // commentBoxHeight.
    record->isShare = true;
    m_context.user->role = "INSTRUCTOR";
    auto& editor = open(record);
    EXPECT_EQ(editor.commentViewHtConstraint()->constant(), StickyNoteRules::commentBoxHeight);
    auto& field = *editor.enterYourCommentTextField();
    ASSERT_TRUE(field.becomeFirstResponder());
    ASSERT_TRUE(field.insertText(" "));
    EXPECT_TRUE(editor.commentPostButtonView()->isEnabled());
    // A space alone enables the send button, but sending it fires no callback.
    editor.commentPostButton();
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(m_blocks.empty());

    field.setText("");
    ASSERT_TRUE(field.insertText(" nice point "));
    // The comment is stored untrimmed with the user's ID. The field then clears, send turns off,
    // and the editor stays open.
    editor.commentPostButton();
    base::RunLoop::main().runUntilIdle();
    base::RunLoop::main().advanceBy(0.3);
    EXPECT_EQ(m_blocks, std::vector<std::string> { "comment:1" });
    const auto& comment = (*record->noteComments.asList())[0];
    EXPECT_EQ(comment["Text"].asString(), " nice point ");
    EXPECT_EQ(comment["UserID"].asString(), "5000000000");
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(editor.commentPostButtonView()->isEnabled());
    EXPECT_EQ(editor.commentsArray().size(), 1u);
    EXPECT_TRUE(isShown());

    // Laying out the table makes it load its rows, so cellForRowAtIndexPath returns the new cell.
    editor.tableview()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<StickyNoteCommentCell>(
        editor.tableview()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    // An own comment shows the own-comment container, hides the other layout, and is labelled with
    // the localised "Me".
    EXPECT_FALSE(cell->containerViewForMyComment()->isHidden());
    EXPECT_TRUE(cell->containerView()->isHidden());
    EXPECT_EQ(cell->nameLablForMyComment()->text(), editorText("Me"));
}

TEST_F(StickyNotesEditor, ACommentFieldHoldsAtMost250CountedUnits)
{
    auto record = note("shared words");
    record->isShare = true;
    m_context.user->role = "INSTRUCTOR";
    auto& editor = open(record);
    auto& field = *editor.enterYourCommentTextField();
    ASSERT_TRUE(field.becomeFirstResponder());
    // 250 letters fill the field, and one more is refused. These are ASCII letters, so the byte
    // size equals the count.
    ASSERT_TRUE(field.insertText(std::string(250, 'c')));
    EXPECT_FALSE(field.insertText("d"));
    EXPECT_EQ(field.text().size(), 250u);
}

class StickyNotesDictation : public StickyNotesEditor {
protected:
    void SetUp() override
    {
        StickyNotesEditor::SetUp();
        m_recognizer = media::ScriptedSpeechRecognizer::create();
        // Every recognizer the editor asks for, whatever the argument, is the one scripted
        // recognizer.
        media::SpeechRecognizer::setFactory([this](const std::string&) { return m_recognizer; });
        media::SpeechRecognizer::setAuthorizationResponder(
            [](auto answer) { answer(media::SpeechRecognizerAuthorizationStatus::Authorized); });
        media::AudioSession::sharedInstance().setRecordPermissionResponder(
            [](auto answer) { answer(media::RecordPermission::Granted); });
    }

    // Scripts one final result of the given words at 0.5 seconds, with no error.
    void hear(const std::string& words) { m_recognizer->setScript({ { 0.5, words, true, std::nullopt } }); }

    // Runs pending UI work, advances one second past the scripted 0.5, then drains the run loop so
    // the result is applied.
    void settle()
    {
        uitest::runUntilSettled();
        base::RunLoop::main().advanceBy(1.0);
        base::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<media::ScriptedSpeechRecognizer> m_recognizer;
};

TEST_F(StickyNotesDictation, DictationAddsToTheNoteButNeverPastItsLimit)
{
    auto& editor = open(note(""));
    editor.noteTextView()->insertText("plant");
    hear("cell");
    // The glow behind the microphone shows while it listens, and only then.
    EXPECT_TRUE(editor.micAnimateButton()->isHidden());
    editor.micButtonAciton();
    EXPECT_FALSE(editor.micAnimateButton()->isHidden());
    settle();
    // Dictation appends after a space: "plant" + " " + "cell".
    EXPECT_EQ(editor.noteTextView()->text(), "plant cell");
    EXPECT_FALSE(editor.isVoiceManagerActive());
    EXPECT_TRUE(editor.micAnimateButton()->isHidden());
    EXPECT_TRUE(editor.postButton()->isEnabled());

    editor.noteTextView()->setText(std::string(815, 'a'));
    hear("hello world");
    editor.micButtonAciton();
    settle();
    // 815 + 5 = 820, so only " hell" of " hello world" fits. Dictated text is cut at the limit,
    // whereas a paste is refused whole.
    EXPECT_EQ(editor.noteTextView()->text(), std::string(815, 'a') + " hell");
}

TEST_F(StickyNotesDictation, DictatedCommentsStopAt250)
{
    auto record = note("shared words");
    record->isShare = true;
    m_context.user->role = "INSTRUCTOR";
    auto& editor = open(record);
    editor.enterYourCommentTextField()->setText(std::string(245, 'c'));
    hear("and more words");
    editor.commentMicButtonAciton();
    settle();
    // 245 + 5 = 250, so " and " fits and the rest of the words is dropped.
    EXPECT_EQ(editor.enterYourCommentTextField()->text(), std::string(245, 'c') + " and ");
    EXPECT_TRUE(editor.commentPostButtonView()->isEnabled());
}

TEST_F(StickyNotesDictation, HearingNothingSaysSoAndLeavesTheText)
{
    auto& editor = open(note(""));
    editor.noteTextView()->insertText("kept");
    // A script entry with no words, not final, that carries a no-speech error.
    m_recognizer->setScript(
        { { 0.5, "", false, media::speechError(media::speechErrorNoSpeech, "No speech was detected.") } });
    editor.micButtonAciton();
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), std::string("No speech was detected."));
    // The failure leaves the note's text exactly as typed.
    EXPECT_EQ(editor.noteTextView()->text(), "kept");
}

TEST_F(StickyNotesDictation, ADeniedPermissionShowsTheAlertAndHearsNothing)
{
    // Replaces the granting responder from SetUp before the editor opens.
    media::SpeechRecognizer::setAuthorizationResponder(
        [](auto answer) { answer(media::SpeechRecognizerAuthorizationStatus::Denied); });
    auto& editor = open(note(""));
    hear("cell");
    editor.micButtonAciton();
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    // With permission denied, the alert shows the localised permissions text and the scripted
    // "cell" never reaches the note.
    EXPECT_EQ(alert->message(), editorText("VOCIE_RECOGNITION_PERMISSIONS"));
    EXPECT_EQ(editor.noteTextView()->text(), "");
}

} // namespace
} // namespace lectoro::annotationstest
