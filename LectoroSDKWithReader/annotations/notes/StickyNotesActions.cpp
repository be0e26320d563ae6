// The note editor's answers to the user: colours, text edits, and the save, share, delete
// and cancel buttons with their confirmations.

#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/annotations/notes/NoteVoiceRecognizer.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesSeat.h"
#include "LectoroSDKWithReader/foundation/AccessibilityIdentifiers.h"
#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/foundation/UITextViewPlaceholder.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/AccessibilityHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVIconFontConstants.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace lectoro {

// MARK: - Colours

void StickyNotesViewController::didSelectColorButton(int tag)
{
    // Tags are 1-based: tag 3 selects m_colorsArray[2]; tag 0, a tag past the array's size, or no
    // record is ignored.
    if (tag < 1 || static_cast<size_t>(tag) > m_colorsArray.size() || !m_record)
        return;
    m_selectedrow = tag - 1;
    const bool changedColor = colorChanged();
    const bool changedText = textChanged();
    const bool hasText = !m_noteTextView->text().empty();
    // Post needs non-empty text and either a colour change or a text change made while the text
    // was editable.
    setEnabled(*m_postButton, ((changedText && m_noteTextView->isEditable()) || changedColor) && hasText);
    // The pop-up's save button, when present, follows the colour change alone.
    if (auto save = std::dynamic_pointer_cast<ui::Button>(view()->viewWithTag(popupSaveButtonTag)))
        setEnabled(*save, changedColor);
    applyHeaderColor(m_colorsArray[static_cast<size_t>(m_selectedrow)]);
    reloadStrip();
}

// MARK: - Note text

bool StickyNotesViewController::shouldChangeNoteText(base::Range range, const std::string& replacement)
{
    const std::string& current = m_noteTextView->text();
    std::string proposed = StickyNoteRules::applyEdit(current, range, replacement);
    // The proposed text is recorded before the length check decides whether the edit is accepted.
    m_noteTextViewText = proposed;
    size_t length = StickyNoteRules::proposedNoteLength(current, range, replacement);
    shouldChangeTextForTextView(proposed, length);
    // Buttons have already been updated from the proposed text even when this returns false.
    return StickyNoteRules::acceptsNoteLength(length);
}

void StickyNotesViewController::shouldChangeTextForTextView(const std::string& proposed, size_t length)
{
    // Delete and share follow the proposed length; post follows whether the proposed text differs
    // from the stored note or the colour changed, and needs non-empty text.
    setEnabled(*m_deleteButton, length != 0);
    setEnabled(*m_shareButton, length != 0);
    const bool differs = m_record && proposed != m_record->noteText;
    setEnabled(*m_postButton, (differs || colorChanged()) && !proposed.empty());
}

// MARK: - Actions

void StickyNotesViewController::dismissAnimated(bool animated, std::function<void()> completion)
{
    // When the editor is not presented, the completion runs at once, so a caller's completion
    // always runs.
    if (presentingViewController())
        dismissViewControllerAnimated(animated, std::move(completion));
    else if (completion)
        completion();
}

void StickyNotesViewController::backbuttonAciton()
{
    // Leaves without posting or cancelling.
    dismissAnimated(true);
}

void StickyNotesViewController::didTapOnShareNote()
{
    dismissAnimated(true);
}

void StickyNotesViewController::postButtonAction()
{
    saveButtonAction();
}

void StickyNotesViewController::saveButtonAction()
{
    if (!m_record)
        return;
    hideSharePopUp();
    // Text that trims to empty keeps the editor open, but the chosen colour is still put on the
    // record.
    if (postTypedNote())
        dismissAnimated(true);
    else
        m_record->backgroundColor = chosenColor();
}

void StickyNotesViewController::saveChangesBeforeClosing()
{
    // Received notes are never saved, and with no loaded view there is no edited text to read.
    if (!m_record || !isViewLoaded() || m_record->isReceived)
        return;
    // Only what the user could change counts: the text while it was editable, the colour.
    if ((textChanged() && m_noteTextView->isEditable()) || colorChanged())
        postTypedNote();
}

bool StickyNotesViewController::postTypedNote()
{
    // Trimmed of whitespace and newlines: "  hi\n" is posted as "hi"; text that trims to empty
    // posts nothing and returns false.
    const std::string trimmed = base::trimWhitespaceAndNewlines(m_noteTextView->text());
    if (trimmed.empty())
        return false;
    m_record->backgroundColor = chosenColor();
    m_record->noteText = trimmed;
    // The record's colour and text are set before the post callback, which receives that same
    // record.
    if (m_notePostAction)
        m_notePostAction(m_record);
    return true;
}

void StickyNotesViewController::shareButtonAction()
{
    // Ends editing first so the text view's last edit is in its text before it is read.
    view()->endEditing(true);
    shareAction();
}

void StickyNotesViewController::shareAction()
{
    if (!m_record)
        return;
    hideSharePopUp();
    std::string trimmed = base::trimWhitespaceAndNewlines(m_noteTextView->text());
    if (trimmed.empty())
        return;
    if (m_noteShareAction)
        m_noteShareAction(m_record, chosenColor(), trimmed);
}

void StickyNotesViewController::deleteButtonAction()
{
    // The alert's callback holds the editor weakly, so an editor already gone ignores the answer.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    std::string yes = localized("YES_ALERT_BUTTON");
    AlertView::sharedManager().presentAlertWithTitle(localized("Delete_note"),
        localized("DO_YOU_WISH_TO_DELETE_THIS_NOTE_ALERT"),
        std::vector<std::string> { localized("NO_ALERT_BUTTON"), yes }, shared_from_this(),
        [weak, yes](int64_t, const std::string& title) {
            auto self = weak.lock();
            // Only the button whose title equals the localized yes deletes; the answer is matched
            // by title, not by index.
            if (!self || title != yes)
                return;
            auto& editor = static_cast<StickyNotesViewController&>(*self);
            if (editor.m_noteDeleteAction && editor.m_record)
                editor.m_noteDeleteAction(editor.m_record);
            // Dismisses only after the delete callback has run.
            editor.dismissAnimated(true);
        });
}

void StickyNotesViewController::noteCancelButtonAction()
{
    // The cancel callback runs before the dismissal starts.
    if (m_noteCancelAction && m_record)
        m_noteCancelAction(m_record);
    dismissAnimated(true);
}

void StickyNotesViewController::dismissController()
{
    if (!m_record)
        return;
    const bool hasText = !m_noteTextView->text().empty();
    // Counts as changed when the text changed while editable or the colour changed, provided the
    // text is non-empty and the note was not received; otherwise the editor closes as a cancel
    // without asking.
    const bool changed = ((textChanged() && m_noteTextView->isEditable() && hasText) || colorChanged())
        && hasText && !m_record->isReceived;
    if (!changed) {
        noteCancelButtonAction();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    std::string ok = localized("OK");
    AlertView::sharedManager().presentAlertWithTitle(localized("Save_Changes"),
        localized("Do_you_wish_to_save_changes"), std::vector<std::string> { localized("CANCEL"), ok },
        shared_from_this(), [weak, ok](int64_t, const std::string& title) {
            auto self = weak.lock();
            if (!self)
                return;
            auto& editor = static_cast<StickyNotesViewController&>(*self);
            // OK saves as the save button does, which keeps the editor open when the text trims to
            // empty.
            if (title == ok) {
                editor.saveButtonAction();
                return;
            }
            auto record = editor.m_record;
            auto cancel = editor.m_noteCancelAction;
            // Any other answer closes without animation and runs the cancel callback only once the
            // editor is gone; record and callback are captured first so they do not depend on the
            // editor afterwards.
            editor.dismissAnimated(false, [cancel, record] {
                if (cancel && record)
                    cancel(record);
            });
        });
}

bool StickyNotesViewController::shouldReceiveTouch(ui::View* touched)
{
    // Buttons, text fields and the note text view keep the keyboard up; a touch on anything else
    // ends editing.
    const bool keepsEditing = dynamic_cast<ui::Button*>(touched) || dynamic_cast<ui::TextField*>(touched)
        || touched == m_noteTextView.get();
    if (!keepsEditing)
        view()->endEditing(true);
    // The gesture takes the touch only when it lands on the root view and only on a pad.
    return touched == view().get() && isPad();
}

} // namespace lectoro
