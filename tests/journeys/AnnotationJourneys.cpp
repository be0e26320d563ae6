// The highlight pop-up over a selection on the sample page book, with the host's highlight
// colours: a colour highlights, the pop-up opened again on the highlight deletes it, Note
// writes a note on the selection and Search looks the selection up. (Translation and the
// immersive reader have journeys of their own beside the reading aids.)

#include "journeys/HeldDevices.h"
#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/annotations/HighlightView.h"
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/mydata/LXShareSettingsController.h"
#include "LectoroSDKWithReader/mydata/MyDataCells.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/base/Bundle.h"
#include "platform/media/SpeechRecognizer.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace lectoro::journeys {
namespace {

class AnnotationJourney : public HostThemedJourney {
protected:
    // The page book open with words 1 to 3 of its first page selected, the pop-up over them.
    std::shared_ptr<ReaderViewController> openAndSelect()
    {
        auto reader = open(SampleBook::PageBook);
        if (!reader || !select(*reader))
            return nullptr;
        return reader;
    }

    bool select(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        if (!renderer->selectWords(renderer->getActivePages().front().pageID, 1, 3) || !renderer->selection())
            return false;
        settle();
        m_selected = renderer->selection()->text;
        auto popup = reader.highlightRoad().highlightView();
        EXPECT_TRUE(popup && popup->window()) << "the pop-up shows over the selection";
        if (popup) {
            EXPECT_FALSE(uitest::visibleRectInWindow(*popup).isEmpty());
        }
        return popup != nullptr;
    }

    static std::shared_ptr<ui::Button> itemButton(ReaderViewController& reader, std::optional<HighlightItemType> tool,
        size_t swatch = 0)
    {
        return highlightPopupButton(reader, tool, swatch);
    }

    std::vector<std::shared_ptr<SDKHighlightVO>> stored(ReaderViewController& reader)
    {
        return reader.context().dbManager->highlightBookID("1001", reader.user()->numericUserID());
    }

    std::string m_selected;
};

TEST_F(AnnotationJourney, AColourHighlightsTheSelectionAndClosesThePopup)
{
    auto reader = openAndSelect();
    ASSERT_TRUE(reader);
    picture("popup");
    auto colour = itemButton(*reader, std::nullopt);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));
    ASSERT_EQ(stored(*reader).size(), 1u);
    const auto page = rendererOf(*reader)->getActivePages().front().pageID;
    EXPECT_EQ(rendererOf(*reader)->overlayForPage(page).highlights.size(), 1u);
    EXPECT_FALSE(reader->highlightRoad().highlightView()->window()) << "the pop-up is gone";
    picture("highlighted");
    expectReading(*reader);
}

// The share of the rectangle's pixels (window points) that are the colour, in a picture of the
// window painted as the journey pictures are. With `paperAt`, the colour as a highlighter lays
// it on the paper at that point (multiplied by it): a page picture's printed words stay dark
// under a mark.
double shareOfColourIn(const ui::Rect& rect, const ui::Color& colour, std::optional<ui::Point> paperAt = std::nullopt)
{
    auto path = std::filesystem::temp_directory_path() / ("lectoro-journey-" + std::to_string(::getpid()) + ".png");
    auto window = ui::Environment::current().keyWindow();
    if (!window || !companion::writeWindowPicture(*window, path.string()))
        return 0;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    std::filesystem::remove(path);
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return 0;
    const double scale = ui::Environment::current().screenScale();
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    auto byte = [](double component) { return static_cast<uint32_t>(std::lround(component * 255)); };
    uint32_t wanted = byte(colour.redComponent()) << 16 | byte(colour.greenComponent()) << 8 | byte(colour.blueComponent());
    if (paperAt) {
        int x = static_cast<int>(paperAt->x * scale), y = static_cast<int>(paperAt->y * scale);
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(picture.get()) || y >= cairo_image_surface_get_height(picture.get()))
            return 0;
        uint32_t paper = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        uint32_t mixed = 0;
        for (int shift : { 0, 8, 16 }) {
            uint32_t channel = (((wanted >> shift) & 0xFF) * ((paper >> shift) & 0xFF) + 127) / 255;
            mixed |= channel << shift;
        }
        wanted = mixed;
    }
    int matching = 0, counted = 0;
    for (int y = static_cast<int>(rect.origin.y * scale) + 1; y < static_cast<int>((rect.origin.y + rect.size.height) * scale) - 1; ++y) {
        for (int x = static_cast<int>(rect.origin.x * scale) + 1; x < static_cast<int>((rect.origin.x + rect.size.width) * scale) - 1; ++x) {
            if (x >= cairo_image_surface_get_width(picture.get()) || y >= cairo_image_surface_get_height(picture.get()))
                continue;
            uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
            ++counted;
            // Within one step of 8 bits in each channel.
            bool near = true;
            for (int shift : { 0, 8, 16 })
                near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) <= 1;
            matching += near ? 1 : 0;
        }
    }
    return counted ? static_cast<double>(matching) / counted : 0;
}

TEST_F(AnnotationJourney, AHighlightShowsInThePictureInItsColourUnderTheSelectedWords)
{
    auto reader = openAndSelect();
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    const auto page = renderer->getActivePages().front().pageID;
    const auto range = renderer->selection()->range;
    auto lines = renderer->textLayoutForPage(page)->lineRectsForRange(range);
    ASSERT_EQ(lines.size(), 1u) << "three words on the first line";
    auto pageView = renderer->pageView(page);
    ASSERT_TRUE(pageView);
    // Where the words lie in the window: the page is shown scaled into its view.
    ui::Size pageSize = renderer->pageSize(page);
    ui::Rect onView { { lines[0].origin.x * pageView->bounds().size.width / pageSize.width,
                          lines[0].origin.y * pageView->bounds().size.height / pageSize.height },
        { lines[0].size.width * pageView->bounds().size.width / pageSize.width,
            lines[0].size.height * pageView->bounds().size.height / pageSize.height } };
    ui::Rect inWindow = pageView->convertRectTo(onView, ui::Environment::current().keyWindow().get());

    ASSERT_TRUE(tapAndSettle(*itemButton(*reader, std::nullopt)));
    auto highlights = renderer->overlayForPage(page).highlights;
    ASSERT_EQ(highlights.size(), 1u);
    auto colour = UIColorExpanded::colorWithHexString(highlights.front()->backgroundColor.str());
    ASSERT_TRUE(colour);
    EXPECT_EQ(highlights.front()->text.str(), m_selected);
    picture("highlight-in-picture");
    // Most of the words' box is the highlight's colour on the page's paper (the margin beside
    // the line); the rest is their letters.
    ui::Point margin { inWindow.origin.x - 4, inWindow.origin.y + inWindow.size.height / 2 };
    EXPECT_GT(shareOfColourIn(inWindow, *colour, margin), 0.5) << "at " << inWindow.origin.x << "," << inWindow.origin.y;
    // And nowhere else: the line below the words keeps the page's own colour.
    ui::Rect below = inWindow;
    below.origin.y += inWindow.size.height * 2;
    EXPECT_LT(shareOfColourIn(below, *colour, margin), 0.05);
}

TEST_F(AnnotationJourney, ThePopupOpenedOnAHighlightDeletesItAfterAsking)
{
    auto reader = openAndSelect();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapAndSettle(*itemButton(*reader, std::nullopt)));
    ASSERT_EQ(stored(*reader).size(), 1u);
    const auto page = rendererOf(*reader)->getActivePages().front().pageID;

    // The same words again open the pop-up on the highlight, where delete asks first.
    ASSERT_TRUE(select(*reader));
    auto remove = itemButton(*reader, HighlightItemType::Delete);
    ASSERT_TRUE(remove);
    EXPECT_TRUE(uitest::isTouchable(*remove)) << "delete is offered on a highlight";
    picture("popup-on-highlight");
    ASSERT_TRUE(tapAndSettle(*remove));
    ASSERT_TRUE(uitest::topmostAlert());
    picture("delete-highlight");
    ASSERT_TRUE(uitest::tapAction("Yes"));
    settle();
    EXPECT_TRUE(stored(*reader).empty());
    EXPECT_TRUE(rendererOf(*reader)->overlayForPage(page).highlights.empty());
    expectReading(*reader);
}

TEST_F(AnnotationJourney, NoteWritesANoteOnTheSelectionThatIsStored)
{
    auto reader = openAndSelect();
    ASSERT_TRUE(reader);
    auto note = itemButton(*reader, HighlightItemType::Note);
    ASSERT_TRUE(note);
    ASSERT_TRUE(tapAndSettle(*note));
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "the note editor is presented";
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNoteView);
    EXPECT_EQ(editor->selectedTextTextView()->text(), m_selected);
    picture("note-editor");
    auto landing = uitest::landOn(*editor->noteTextView());
    ASSERT_TRUE(landing) << landing.obstacle;
    ASSERT_TRUE(editor->noteTextView()->insertText("Ask about the keeper"));
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    expectReading(*reader);
}

// The note editor on a phone and a tablet held either way: the card lies on screen with its
// save/share pop-up unfolded at the comment bar's foot, the share panel opened from the
// pop-up fills the card, and the note is saved from the pop-up in a colour of its own. The
// reader closes an open editor when the device turns; the note, reopened from its icon, is
// still there and its editor goes away with the turn, leaving the page.
class NoteEditorJourney : public AnnotationJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    static ui::Rect inWindow(const ui::View& view) { return view.convertRectTo(view.bounds(), nullptr); }

    static bool within(const ui::Rect& inner, const ui::Rect& outer)
    {
        return inner.minX() >= outer.minX() - 0.5 && inner.minY() >= outer.minY() - 0.5
            && inner.maxX() <= outer.maxX() + 0.5 && inner.maxY() <= outer.maxY() + 0.5;
    }

    // The card on screen, its pop-up (when unfolded) standing at the comment bar's foot.
    static void expectCardOnScreen(StickyNotesViewController& editor)
    {
        uitest::settleLayout();
        const ui::Rect screen = ui::Environment::current().screenBounds();
        const ui::Rect card = inWindow(*editor.stickyNoteContainerView());
        EXPECT_TRUE(within(card, screen)) << card << " on " << screen;
        auto landing = uitest::landOn(*editor.noteTextView());
        EXPECT_TRUE(landing) << landing.obstacle;
        if (editor.popupView()->isHidden())
            return;
        const ui::Rect popup = inWindow(*editor.popupView());
        EXPECT_TRUE(within(popup, card)) << popup << " in " << card;
        EXPECT_EQ(popup.maxY(), inWindow(*editor.commentTextFieldContainingView()).maxY() + 2.0);
        EXPECT_EQ(popup.maxX(), inWindow(*editor.headerView()).maxX() - 12.0);
        for (const auto& button : { editor.popupCloseButton(), editor.popupShareButton() }) {
            auto onButton = uitest::landOn(*button);
            EXPECT_TRUE(onButton) << onButton.obstacle;
        }
    }

    // The Note item of the pop-up over the words selected, tapped: its editor, or null when
    // none is presented.
    std::shared_ptr<StickyNotesViewController> openEditorOnSelection(ReaderViewController& reader)
    {
        auto note = itemButton(reader, HighlightItemType::Note);
        EXPECT_TRUE(note && tapAndSettle(*note));
        auto editor = note ? presentedScreen<StickyNotesViewController>(reader) : nullptr;
        EXPECT_TRUE(editor) << "the note editor is presented";
        return editor;
    }

    // With dictation offered by the host (the note's microphone beside its text), the device
    // held as the journey says, a note begun on words of the page: its editor, or null.
    std::shared_ptr<StickyNotesViewController> writeNoteWithDictationOffered(ReaderViewController& reader)
    {
        reader.setIsAudioSearchNoteEnabled(true);
        holdAs(GetParam().orientation);
        if (!select(reader))
            return nullptr;
        auto editor = openEditorOnSelection(reader);
        if (!editor || !uitest::landOn(*editor->noteTextView())
            || !editor->noteTextView()->insertText("Ask about the keeper"))
            return nullptr;
        settle();
        return editor;
    }

    // The note's icon on the page on screen, tapped as the page's tap there.
    ::testing::AssertionResult tapNoteIcon(ReaderViewController& reader)
    {
        for (const auto& label : uitest::findDescendants<UGCLabel>(reader.rendererView()->view())) {
            if (!label->highlightVO() || !label->window())
                continue;
            const ui::Rect frame = label->frame();
            const ui::Point center = label->superview()->convertPointTo(
                { frame.midX(), frame.midY() }, rendererOf(reader)->view().get());
            auto tapped = testing::tapPage(reader, center);
            settle();
            return tapped;
        }
        return ::testing::AssertionFailure() << "no note icon on the page";
    }
};

TEST_P(NoteEditorJourney, ThePopUpSharesAndSavesAndATurnClosesTheEditorKeepingTheNote)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    if (reader->context().settings)
        reader->context().settings->setIsSharingEnabled(true);
    auto editor = writeNoteWithDictationOffered(*reader);
    ASSERT_TRUE(editor);
    auto mic = uitest::landOn(*editor->micButton());
    EXPECT_TRUE(mic) << mic.obstacle;
    EXPECT_FALSE(editor->micButton()->currentTitle().empty()) << "the microphone shows its glyph";

    ASSERT_TRUE(tapAndSettle(*editor->moreButton()));
    ASSERT_FALSE(editor->popupView()->isHidden()) << "the more button unfolds the pop-up";
    picture("pop-up");
    expectCardOnScreen(*editor);

    // Its share opens the share panel inside the card; Cancel leaves the editor.
    ASSERT_TRUE(tapAndSettle(*editor->popupShareButton()));
    auto panel = reader->noteRoad().shareSettingsController();
    ASSERT_TRUE(panel && panel->view()->window()) << "the share panel opens";
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("share-panel");
    EXPECT_EQ(inWindow(*panel->view()), inWindow(*editor->stickyNoteContainerView()));
    ASSERT_TRUE(tapAndSettle(*panel->cancelButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(panel->view()->window()) << "the panel is gone, the editor stays";
    expectCardOnScreen(*editor);

    // Another colour lets the pop-up's save keep the note.
    ASSERT_TRUE(editor->swatchAtIndex(1) && tapAndSettle(*editor->swatchAtIndex(1)));
    ASSERT_TRUE(tapAndSettle(*editor->moreButton()));
    picture("pop-up-colour-changed");
    ASSERT_TRUE(editor->popupSaveButton()->isEnabled());
    ASSERT_TRUE(tapAndSettle(*editor->popupSaveButton()));
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    EXPECT_EQ(notes[0]->backgroundColor, editor->colorsArray().at(1));
    expectReading(*reader);

    ASSERT_TRUE(tapNoteIcon(*reader));
    editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "the note's icon opens it again";
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper");
    picture("note-reopened");
    expectCardOnScreen(*editor);
    turn(turnedFrom(GetParam().orientation));
    picture("turned");
    EXPECT_FALSE(editor->view()->window()) << "a turn closes the editor";
    expectReading(*reader);
    EXPECT_EQ(stored(*reader).size(), 1u);
}

// A note typed on a passage with the keyboard up: the card ends at the keyboard, and the
// note's text and Cancel/Post stay above it, whichever way the device is held; with the
// keyboard down the card has its height again. Any layout conflict on the way fails the
// journey (Journey's own check).
TEST_P(NoteEditorJourney, TypingANoteOnAPassageKeepsTheCardAboveTheKeyboard)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    ASSERT_TRUE(select(*reader));
    auto editor = openEditorOnSelection(*reader);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->noteTextView()->isFirstResponder()) << "a new note takes the keyboard";
    const ui::Rect atRest = inWindow(*editor->stickyNoteContainerView());

    // The keyboard a device of that size shows, held that way.
    const ui::Size screen = ui::Environment::current().screenSize();
    const bool pad = GetParam().idiom == ui::UserInterfaceIdiom::Pad;
    const bool turned = ui::isLandscape(GetParam().orientation);
    const double keyboardHeight = pad ? (turned ? 352 : 264) : (turned ? 162 : 216);
    const ui::Rect keyboard { { 0, screen.height - keyboardHeight }, { screen.width, keyboardHeight } };
    ui::Environment::current().showKeyboard(keyboard);
    settle();
    base::RunLoop::main().advanceBy(1);
    settle();
    ASSERT_TRUE(uitest::landOn(*editor->noteTextView()));
    ASSERT_TRUE(editor->noteTextView()->insertText("Ask about the keeper"));
    settle();
    picture("typing-over-keyboard");

    const ui::Rect card = inWindow(*editor->stickyNoteContainerView());
    EXPECT_LE(card.maxY(), keyboard.minY() + 0.5) << card << " over the keyboard at " << keyboard.minY();
    if (!pad) {
        EXPECT_NEAR(card.maxY(), keyboard.minY(), 0.5) << "a phone's card reaches down to the keyboard";
    }
    const ui::Rect text = inWindow(*editor->noteTextView());
    EXPECT_TRUE(within(text, card)) << text << " in " << card;
    EXPECT_GE(text.height(), 20.0) << "a line of the note shows";
    EXPECT_LE(text.maxY(), keyboard.minY() + 0.5) << "the note's text under the keyboard";
    for (const auto& button : { editor->noteCancelButton(), editor->postButton() }) {
        const ui::Rect frame = inWindow(*button);
        EXPECT_TRUE(within(frame, card)) << frame << " in " << card;
        EXPECT_LE(frame.maxY(), keyboard.minY() + 0.5) << button->currentTitle() << " under the keyboard";
        auto landing = uitest::landOn(*button);
        EXPECT_TRUE(landing) << landing.obstacle;
    }

    ui::Environment::current().hideKeyboard();
    settle();
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("keyboard-down");
    EXPECT_EQ(inWindow(*editor->stickyNoteContainerView()), atRest) << "the card has its height again";
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    expectReading(*reader);
}

// The microphone of a note the user has not let dictate asks for the permission in the
// settings, and stops; a tablet's note changed and then left asks whether to save it, and
// OK keeps it.
TEST_P(NoteEditorJourney, AMicrophoneWithoutPermissionAndAChangedNoteLeftAskFirst)
{
    // Dictation's permission as on a fresh install, before and after: asked, no one grants it.
    struct FreshPermission {
        FreshPermission() { media::SpeechRecognizer::resetForTesting(); }
        ~FreshPermission() { media::SpeechRecognizer::resetForTesting(); }
    } fresh;
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    auto editor = writeNoteWithDictationOffered(*reader);
    ASSERT_TRUE(editor);

    ASSERT_TRUE(tapAndSettle(*editor->micButton()));
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the microphone asks for the permission it lacks";
    EXPECT_EQ(alert->message().value_or(""), localized("VOCIE_RECOGNITION_PERMISSIONS"));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), localized("SETTINGS"));
    picture("dictation-permission");
    ASSERT_TRUE(uitest::tapAction(localized("CANCEL")));
    settle();
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper") << "the note is as it was";
    EXPECT_TRUE(editor->micAnimateButton()->isHidden()) << "nothing listens: the microphone does not glow";
    // The microphone's next tap asks again.
    ASSERT_TRUE(tapAndSettle(*editor->micButton()));
    ASSERT_TRUE(uitest::topmostAlert()) << "asked again";
    ASSERT_TRUE(uitest::tapAction(localized("CANCEL")));
    settle();

    // A phone's card fills the screen: only a tablet's card has a page beside it to tap.
    if (GetParam().idiom != ui::UserInterfaceIdiom::Pad)
        return;
    // A tap beside the card leaves the note: changed, it asks first.
    const ui::Rect card = editor->stickyNoteContainerView()->convertRectTo(
        editor->stickyNoteContainerView()->bounds(), editor->view().get());
    ASSERT_GT(card.minY(), 4.0) << "room above the card for a finger";
    ASSERT_TRUE(tapAndSettle(*editor->view(), ui::Point { card.midX(), card.minY() / 2 }));
    alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "leaving a changed note asks whether to save it";
    EXPECT_EQ(alert->alertTitle().value_or(""), localized("Save_Changes"));
    EXPECT_EQ(alert->message().value_or(""), localized("Do_you_wish_to_save_changes"));
    picture("save-changes");
    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, NoteEditorJourney, everyHeldDevice(), heldDeviceName);

// A turn closes an open note editor; what the user typed there is kept first, as Save
// keeps it: a new note and a changed note are in the store and open again from their icon
// with their text. A blank new note and a note left as it was write nothing.
class NoteTurnJourney : public NoteEditorJourney {
protected:
    // The note item of the pop-up over the words selected, and the text typed into its
    // editor; the editor, or null when a step is not reached.
    std::shared_ptr<StickyNotesViewController> typeNewNote(ReaderViewController& reader, const std::string& text)
    {
        auto editor = openEditorOnSelection(reader);
        if (!editor || !uitest::landOn(*editor->noteTextView()) || !editor->noteTextView()->insertText(text))
            return nullptr;
        return editor;
    }

    // More typed at the end of the open note's text.
    static ::testing::AssertionResult appendToNote(StickyNotesViewController& editor, const std::string& more)
    {
        auto text = editor.noteTextView();
        if (auto landing = uitest::landOn(*text); !landing)
            return ::testing::AssertionFailure() << landing.obstacle;
        text->setSelectedRange({ base::utf16Length(text->text()), 0 });
        if (!text->insertText(more))
            return ::testing::AssertionFailure() << "the note took no text";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<StickyNotesViewController> openFromIcon(ReaderViewController& reader)
    {
        if (!tapNoteIcon(reader))
            return nullptr;
        return presentedScreen<StickyNotesViewController>(reader);
    }

    // The store as an upload leaves it: nothing left to send. A note written to it later
    // is to send again.
    void markUploaded(ReaderViewController& reader)
    {
        auto store = std::dynamic_pointer_cast<companion::SqliteDatabaseManager>(reader.context().dbManager.store());
        ASSERT_TRUE(store);
        const int64_t user = reader.user()->numericUserID();
        std::vector<companion::UploadedUGC> uploads;
        for (const auto& pending : store->unsyncedUGCForBookID("1001", user))
            uploads.push_back({ pending.record, pending.revision, "srv-" + pending.record->localID });
        ASSERT_TRUE(store->markUGCUploaded("1001", user, uploads).ok());
    }
};

TEST_P(NoteTurnJourney, ATurnKeepsWhatWasTypedInANewAndAChangedNoteAndWritesNothingElse)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    const ui::Orientation held = GetParam().orientation;
    const ui::Orientation turned = turnedFrom(held);

    // A new note on the selection, typed in and turned away before Save.
    ASSERT_TRUE(select(*reader));
    auto editor = typeNewNote(*reader, "Ask about the keeper");
    ASSERT_TRUE(editor);
    picture("new-note-typed");
    turn(turned);
    picture("new-note-turned");
    EXPECT_FALSE(editor->view()->window()) << "a turn closes the editor";
    expectReading(*reader);
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u) << "the typed note is kept";
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper");
    EXPECT_EQ(notes[0]->text.str(), m_selected);

    // Its icon opens it with that text; more is typed at its end and the device turned back.
    editor = openFromIcon(*reader);
    ASSERT_TRUE(editor) << "the note's icon is on the page";
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper");
    ASSERT_TRUE(appendToNote(*editor, " and the lamp"));
    picture("changed-note-typed");
    turn(held);
    picture("changed-note-turned");
    expectReading(*reader);
    notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper and the lamp");
    EXPECT_FALSE(notes[0]->isSynced);

    // Opened and turned with nothing changed: the synced note stays as the sync left it.
    markUploaded(*reader);
    ASSERT_TRUE(stored(*reader).at(0)->isSynced);
    editor = openFromIcon(*reader);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper and the lamp");
    picture("unchanged-note-open");
    turn(turned);
    expectReading(*reader);
    notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0]->isSynced) << "a turn over an unchanged note writes nothing";
    EXPECT_EQ(notes[0]->noteText, "Ask about the keeper and the lamp");

    // A new note on other words, left blank, makes no note.
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer->selectWords(renderer->getActivePages().front().pageID, 6, 8));
    settle();
    editor = typeNewNote(*reader, "  \n ");
    ASSERT_TRUE(editor);
    turn(held);
    picture("blank-note-turned");
    expectReading(*reader);
    notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u) << "a blank note is not kept";
    EXPECT_TRUE(notes[0]->isSynced);

    // The kept note reads as it was typed when opened once more.
    editor = openFromIcon(*reader);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->noteTextView()->text(), "Ask about the keeper and the lamp");
    picture("kept-note-reopened");
    ASSERT_TRUE(tapAndSettle(*editor->noteCancelButton()));
    expectReading(*reader);
}

// A sticky note written from the bar and turned away before Save is kept on its page the
// same way, and its icon opens it with its text.
TEST_P(NoteTurnJourney, ATurnKeepsAStickyNoteWrittenFromTheBar)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    auto item = mainBarItem(*reader, PlayerItemStickyNote);
    ASSERT_TRUE(item) << "a bar carries the sticky note";
    ASSERT_TRUE(tapAndSettle(*item));
    auto editor = presentedScreen<StickyNotesViewController>(*reader);
    ASSERT_TRUE(editor) << "the sticky note's editor is presented";
    ASSERT_TRUE(uitest::landOn(*editor->noteTextView()));
    ASSERT_TRUE(editor->noteTextView()->insertText("Bring the tide table"));
    picture("sticky-note-typed");
    turn(turnedFrom(GetParam().orientation));
    picture("sticky-note-turned");
    expectReading(*reader);
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u) << "the typed sticky note is kept";
    EXPECT_TRUE(notes[0]->isStickyNote);
    EXPECT_EQ(notes[0]->noteText, "Bring the tide table");

    editor = openFromIcon(*reader);
    ASSERT_TRUE(editor) << "the sticky note's icon is on the page";
    EXPECT_EQ(editor->noteTextView()->text(), "Bring the tide table");
    picture("sticky-note-reopened");
}

// Opened from My Data's list (its comments button), a note with a thread closes on a turn
// without sending the reply being written; My Data stays open under it, and the note opened
// again from its row has the reply in its box.
TEST_P(NoteTurnJourney, AReplyStartedFromMyDataWaitsInTheNoteAfterATurn)
{
    m_settings = std::make_shared<MVReaderSettingModel>();
    m_settings->setIsHighLightEnabled(true);
    m_settings->setIsContextualNoteEnabled(true);
    m_settings->setIsMydataEnabled(true);
    // A class of the book with a teacher, so My Data offers a note's thread.
    inProcessService().setClassInfo(1001, testing::sharingClass(9000000001, std::stoll(m_userID), 6000000002));
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    // The launch keeps sharing off; the host turns it on, and with it My Data's buttons.
    m_settings->setIsSharingEnabled(true);
    holdAs(GetParam().orientation);
    ASSERT_TRUE(select(*reader));
    auto editor = typeNewNote(*reader, "Ask about the keeper");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(tapAndSettle(*editor->postButton()));
    expectReading(*reader);
    // The teacher's answer, as a sync brings it.
    auto written = stored(*reader).at(0);
    written->noteComments = base::Value::List { base::Value::Dictionary { { "Text", "Ask in class" },
        { "UserID", "9000000001" }, { "DisplayName", "Tess Teach" }, { "Date", "2024-12-30 09:15:00.000" } } };
    ASSERT_TRUE(reader->context().dbManager->saveHighlight(written, "1001", reader->user()->numericUserID()).ok());

    auto openFromMyData = [&]() -> std::shared_ptr<StickyNotesViewController> {
        auto myData = presentedScreen<LXMyDataViewController>(*reader);
        if (!myData && tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemMyData))
            myData = presentedScreen<LXMyDataViewController>(*reader);
        EXPECT_TRUE(myData) << "My Data is open";
        if (!myData)
            return nullptr;
        auto notesTab = tapAndSettle(*myData->notesButton());
        EXPECT_TRUE(notesTab);
        if (!notesTab)
            return nullptr;
        auto row = std::dynamic_pointer_cast<LXMyDataNoteCell>(myData->tableView()->cellForRowAtIndexPath({ 0, 0 }));
        EXPECT_TRUE(row) << "the note is listed";
        if (!row)
            return nullptr;
        auto comments = tapAndSettle(*row->commentButton());
        EXPECT_TRUE(comments);
        if (!comments)
            return nullptr;
        base::RunLoop::main().advanceBy(0.5);
        settle();
        auto opened = reader->noteRoad().noteController();
        return opened && opened->view()->isInWindow() ? opened : nullptr;
    };
    editor = openFromMyData();
    ASSERT_TRUE(editor) << "the note opens from its row";
    auto& field = *editor->enterYourCommentTextField();
    ASSERT_TRUE(uitest::tap(field));
    ASSERT_TRUE(field.insertText("Thank y"));
    picture("my-data-reply-typed");
    turn(turnedFrom(GetParam().orientation));
    picture("my-data-reply-turned");
    EXPECT_FALSE(editor->view()->isInWindow()) << "a turn closes the editor";
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    const auto* thread = notes[0]->noteComments.asList();
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->size(), 1u) << "the reply is not sent";

    editor = openFromMyData();
    ASSERT_TRUE(editor) << "the note opens again from its row";
    EXPECT_EQ(editor->enterYourCommentTextField()->text(), "Thank y");
    picture("my-data-reply-given-back");
}

// A turn while the editor shows its share panel or asks a question closes all of it. The
// typed note is kept as the user's own: a share is not sent before its panel's save, and a
// delete not done before its Yes.
TEST_P(NoteTurnJourney, ATurnOverTheSharePanelOrTheDeleteQuestionKeepsTheNoteUnsharedAndUndeleted)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader);
    if (reader->context().settings)
        reader->context().settings->setIsSharingEnabled(true);
    holdAs(GetParam().orientation);
    const ui::Orientation held = GetParam().orientation;
    const ui::Orientation turned = turnedFrom(held);

    ASSERT_TRUE(select(*reader));
    auto editor = typeNewNote(*reader, "For the class");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(tapAndSettle(*editor->moreButton()));
    ASSERT_TRUE(tapAndSettle(*editor->popupShareButton()));
    auto panel = reader->noteRoad().shareSettingsController();
    ASSERT_TRUE(panel && panel->view()->window()) << "the share panel opens";
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("share-panel-open");
    // The reader is in no class: the panel says why there is no one to pick.
    const auto& notice = panel->noDataLabel();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), "Sharing annotations is not allowed for this class.");
    EXPECT_GT(notice->bounds().size.height, 0);
    turn(turned);
    picture("share-panel-turned");
    EXPECT_FALSE(panel->view()->window());
    EXPECT_FALSE(editor->view()->window());
    expectReading(*reader);
    auto notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->noteText, "For the class");
    EXPECT_FALSE(notes[0]->isShare) << "not shared without the panel's save";
    EXPECT_TRUE(notes[0]->sharedUsers.asList() && notes[0]->sharedUsers.asList()->empty());

    editor = openFromIcon(*reader);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(appendToNote(*editor, ", by Friday"));
    ASSERT_TRUE(tapAndSettle(*editor->deleteButton()));
    ASSERT_TRUE(uitest::topmostAlert()) << "delete asks first";
    picture("delete-question");
    turn(held);
    picture("delete-question-turned");
    EXPECT_FALSE(uitest::topmostAlert()) << "the question goes with the editor";
    EXPECT_FALSE(editor->view()->window()) << "a turn closes the editor over its question";
    expectReading(*reader);
    notes = stored(*reader);
    ASSERT_EQ(notes.size(), 1u) << "not deleted without Yes";
    EXPECT_EQ(notes[0]->noteText, "For the class, by Friday");
    ASSERT_TRUE(openFromIcon(*reader));
    picture("kept-note-reopened");
}

INSTANTIATE_TEST_SUITE_P(Holdings, NoteTurnJourney, everyHeldDevice(), heldDeviceName);

TEST_F(AnnotationJourney, SearchLooksTheSelectionUpInTheBook)
{
    auto reader = openAndSelect();
    ASSERT_TRUE(reader);
    auto search = itemButton(*reader, HighlightItemType::Search);
    ASSERT_TRUE(search);
    ASSERT_TRUE(tapAndSettle(*search));
    auto panel = reader->search().searchTextView();
    ASSERT_TRUE(panel && panel->window()) << "the search comes up";
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeSearch);
    EXPECT_EQ(panel->searchBar()->text(), m_selected);
    EXPECT_GE(panel->tableView()->numberOfRowsInSection(0), 1) << "the selection is found where it was selected";
    picture("popup-search");
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

} // namespace
} // namespace lectoro::journeys
