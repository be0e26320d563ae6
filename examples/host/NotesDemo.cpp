/*
 * Walks one note through its whole life in the reader: it selects words on the first page on
 * screen, writes and posts a note, reopens it to post a comment, then deletes it by answering the
 * delete question. After each step it polls with waitFor until both the highlight store (reread
 * through storedNotes) and the screen show the result, and only then moves on. The demo returns 3
 * if the book does not open, 4 if any later step fails, and 0 when it finishes. The demo is
 * registered as --demo-notes when the program's statics are set up.
 */
#include "NotesDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <sstream>

namespace host {

namespace {

// Every step after the book has opened fails through here, so those failures share code 4 and code
// 3 is left for a book that did not open.
int notesFail(std::ostream& out, const std::string& why)
{
    out << "Notes demo failed: " << why << '\n';
    return 4;
}

// Each call asks the database manager again for the current book's highlights, with the book ID as
// a string and the user's numeric ID, so a waiting predicate always sees the store's latest state.
std::vector<std::shared_ptr<lectoro::SDKHighlightVO>> storedNotes(lectoro::ReaderViewController& reader)
{
    return reader.context().dbManager->highlightBookID(
        std::to_string(reader.bookID()), reader.user()->numericUserID());
}

} // namespace

int runNotesDemo(std::ostream& out, const std::string& bookPath)
{
    std::ostringstream callbacks;
    // The listener writes into its own buffer, so its callback output stays out of the demo's
    // report.
    auto launcher = launchDemoBook(out, bookPath, std::make_shared<HostListener>(callbacks));
    auto reader = launcher->reader();
    if (!reader || !reader->currentBook()) {
        out << "Notes demo: the book did not open\n";
        return 3;
    }
    // The note editor on screen, as the reader presents it.
    auto editorShown = [&] {
        // The controller is looked up on every poll because reopening the note can present a
        // different editor object.
        auto editor = reader->noteRoad().noteController();
        return editor && isPresentedAndShown(editor) && presentationsSettled();
    };
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    if (!renderer || renderer->getActivePages().empty())
        return notesFail(out, "no page on screen");
    // Page books are addressed by pageID and other books by fileIndex, and this same number is
    // later passed to overlayForPage.
    int64_t page = renderer->getActivePages().front().pageID;
    if (!std::dynamic_pointer_cast<lectoro::PXBookVO>(reader->context().currentBook))
        page = renderer->getActivePages().front().fileIndex;
    // If the renderer cannot select words there, the demo stops before any note exists.
    if (!renderer->selectWords(page, 1, 3))
        return notesFail(out, "nothing to select on the first page");

    // The note is started from the current selection with this colour string, and the editor is
    // then presented asynchronously.
    reader->highlightRoad().addContextualNoteWithTextColor("#FFE082");
    if (!waitFor(out, "the note editor", editorShown))
        return notesFail(out, "the note editor did not open");
    auto editor = reader->noteRoad().noteController();
    out << "Editor open on \"" << editor->selectedTextTextView()->text() << "\"\n";
    editor->noteTextView()->insertText("Worth reading twice.");
    // Posting does not finish at once, so the wait needs exactly one stored note with non-empty
    // text, and the editor gone, before it goes on.
    editor->postButtonAction();
    auto noteStored = [&] {
        auto notes = storedNotes(*reader);
        return notes.size() == 1 && !notes.front()->noteText.empty();
    };
    if (!waitFor(out, "the note in the store and the editor gone",
            [&] { return noteStored() && !editor->presentingViewController() && presentationsSettled(); }))
        return notesFail(out, "expected one stored note");
    auto stored = storedNotes(*reader);
    out << "Stored note: \"" << stored.front()->noteText << "\" in " << stored.front()->backgroundColor
        << " on page " << stored.front()->pageIdentifier << " (" << stored.front()->displayNum << ")\n";

    // The user's own note opened again, then a comment stored with it.
    auto note = stored.front();
    // The stored record is marked shared, and the user is given a role and a name, before the note
    // is reopened from that record.
    note->isShare = true;
    reader->user()->role = "INSTRUCTOR";
    reader->user()->firstName = "Demo";
    reader->user()->lastName = "Reader";
    reader->noteRoad().showNotesForHighlight(note, false);
    if (!waitFor(out, "the note editor opened again", editorShown))
        return notesFail(out, "the comment box did not open");
    // The editor is fetched again because the one captured earlier may be a different controller.
    editor = reader->noteRoad().noteController();
    // A text field that refuses first responder is treated the same as a comment box that did not
    // open.
    if (!editor->enterYourCommentTextField()->becomeFirstResponder())
        return notesFail(out, "the comment box did not open");
    editor->enterYourCommentTextField()->insertText("Agreed!");
    editor->commentPostButton();
    auto commentStored = [&] {
        auto notes = storedNotes(*reader);
        // When noteComments holds no list, asList yields null and the poll just returns false.
        const auto* list = notes.empty() ? nullptr : notes.front()->noteComments.asList();
        return list && !list->empty();
    };
    if (!waitFor(out, "the comment in the store", commentStored))
        return notesFail(out, "the comment was not stored");
    stored = storedNotes(*reader);
    // The list is read without a null check because the wait above has just seen a non-empty list
    // in the store.
    const auto* comments = stored.front()->noteComments.asList();
    out << "Comment stored: \"" << (*comments)[0]["Text"].description() << "\" by "
        << (*comments)[0]["DisplayName"].description() << " at " << (*comments)[0]["Date"].description()
        << '\n';

    // Only a page book's pages, and a fixed-layout book's listed ones, carry a print button: a
    // page that showed one before the deletion shows it again once its marks are drawn anew.
    const bool pageCarriesPrint = renderer->overlayForPage(page).printView != nullptr;
    // Deleting first presents a question over the editor, and the note stays in the store until it
    // is answered.
    editor->deleteButtonAction();
    auto question = [&] { return std::dynamic_pointer_cast<ui::AlertController>(editor->presentedViewController()); };
    (void)waitFor(out, "the delete question", [&] { return isPresentedAndShown(question()); });
    auto alert = question();
    // The button is found by its localized title, so the tap fails if the localization key does
    // not match any action.
    if (!alert
        || !alert->tapActionWithTitle(
            lectoro::LocalizationHelper::localizedStringWithKey("YES_ALERT_BUTTON")))
        return notesFail(out, "the delete question did not show");
    // The answer deletes the note once the question has gone; the editor goes with it, and the
    // page is pictured once the note's highlight and marker have left it.
    (void)waitFor(out, "the note deleted from the store", [&] {
        // The overlay is read again on every poll, because marks and the print view are redrawn
        // after the deletion.
        const auto overlay = renderer->overlayForPage(page);
        const bool printShown = overlay.printView && overlay.printView->superview();
        // Success needs all of these: an empty store, both controllers dismissed, no highlights or
        // note icons on the page, the print button back exactly as it was before, and the page
        // settled.
        return storedNotes(*reader).empty() && !alert->presentingViewController() && !editor->presentingViewController()
            && overlay.highlights.empty() && overlay.noteIcons.empty() && printShown == pageCarriesPrint
            && demoPageSettled(*reader, page);
    });
    // This prints whatever remains in the store, because the deletion wait's result is ignored.
    out << "Deleted; notes left: " << storedNotes(*reader).size() << '\n';
    launcher->uninitializeReader();
    return 0;
}

namespace {

const bool notesDemoRegistered = registerDemo({ "--demo-notes", "",
    "[--book PATH]   (write, comment on and delete a note)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runNotesDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
