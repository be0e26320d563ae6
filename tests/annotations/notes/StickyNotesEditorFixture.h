/*
 * Fixture for the sticky-note editor tests. SetUp names the context user, turns sharing on and
 * shows a presenter view controller in a window. open builds a StickyNotesViewController for a
 * record, wires every callback to append a short string to m_blocks, and presents the editor from
 * that presenter. Tests read m_blocks to see which callback fired and with what, and use isShown
 * to see whether the editor is still presented. TearDown drops the editor before resetting the
 * speech recognizer and audio session and waiting for background work.
 */
#pragma once

#include "LayoutConflictLog.h"
#include "annotations/AnnotationsTestSupport.h"
#include "reader/UserTaps.h"

#include "LectoroSDKWithReader/annotations/notes/NoteVoiceRecognizer.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesSeat.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaError.h"
#include "platform/media/SpeechRecognizer.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace lectoro::annotationstest {

// Looks up the localised string for a key, so the alert button titles that tests tap match what
// the editor shows.
inline std::string editorText(const std::string& key)
{
    return LocalizationHelper::localizedStringWithKey(key);
}

class StickyNotesEditor : public AnnotationsTest {
protected:
    void SetUp() override
    {
        AnnotationsTest::SetUp();
        m_context.user->firstName = "Ada";
        m_context.user->lastName = "Fennick";
        m_settings->setIsSharingEnabled(true);
        m_presenter = ui::ViewController::create();
        uitest::showInWindow(m_presenter);
    }

    void TearDown() override
    {
        m_editor.reset();
        media::SpeechRecognizer::resetForTesting();
        media::AudioSession::sharedInstance().reset();
        base::waitForBackgroundWork();
        AnnotationsTest::TearDown();
    }

    // Builds a fresh record with a fixed localID, the passage "the passage", the given note text
    // and a colour that defaults to "#B2". Tests change text, isReceived or noteComments
    // afterwards.
    std::shared_ptr<SDKHighlightVO> note(const std::string& text, const std::string& colour = "#B2")
    {
        auto record = std::make_shared<SDKHighlightVO>();
        record->localID = "n1";
        record->text = "the passage";
        record->noteText = text;
        record->backgroundColor = colour;
        record->createdDate = "2024-12-30 09:15:00.000";
        return record;
    }

    // Opens the editor for the record as the note road does, writing down its blocks.
    StickyNotesViewController& open(const std::shared_ptr<SDKHighlightVO>& record)
    {
        // Each call replaces m_editor, so the fixture holds only the most recently opened editor.
        m_editor = StickyNotesViewController::create();
        m_editor->setCurrentUser(m_context.user);
        m_editor->setUserSettingsModel(m_settings);
        m_editor->setIsAudioSearchNoteEnabled(true);
        m_editor->setCurrentHighlightVO(record);
        // Posting records note text and colour, e.g. "post:my note:#B2". A comment records the
        // list's size after posting, and a share records the colour and then the text.
        m_editor->setNotePostAction(
            [this](auto r) { m_blocks.push_back("post:" + r->noteText + ":" + r->backgroundColor); });
        m_editor->setNoteCancelAction([this](auto) { m_blocks.push_back("cancel"); });
        m_editor->setNoteDeleteAction([this](auto) { m_blocks.push_back("delete"); });
        m_editor->setPostCommentAction([this](auto r) {
            m_blocks.push_back("comment:" + std::to_string(r->noteComments.asList()->size()));
        });
        m_editor->setNoteShareAction([this](auto, const std::string& colour, const std::string& text) {
            m_blocks.push_back("share:" + colour + ":" + text);
        });
        m_editor->setTheme(m_theme);
        // A tablet presents over the current context and a phone over the full screen. The idiom
        // is read when open runs, so tests set it beforehand.
        const bool pad = ui::Environment::current().isPad();
        m_editor->setModalPresentationStyle(
            pad ? ui::ModalPresentationStyle::OverCurrentContext : ui::ModalPresentationStyle::OverFullScreen);
        m_presenter->presentViewController(m_editor, false);
        uitest::completePresentations();
        // Completing presentations and draining the run loop lets the editor's first layout and
        // focus settle before the editor is returned.
        base::RunLoop::main().runUntilIdle();
        return *m_editor;
    }

    // True only while the presenter's presented controller is this editor.
    bool isShown() const { return m_presenter->presentedViewController() == m_editor; }

    std::shared_ptr<ui::ViewController> m_presenter;
    std::shared_ptr<StickyNotesViewController> m_editor;
    // Callback log in firing order, empty until a callback fires.
    std::vector<std::string> m_blocks;
};

} // namespace lectoro::annotationstest
