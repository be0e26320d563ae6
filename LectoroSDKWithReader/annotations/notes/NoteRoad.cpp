/*
 * Carries a note through the reader. It builds and presents the note editor for a highlight
 * record, and it turns the editor's post, cancel, delete, comment, share and leave callbacks into
 * reader-mode changes, renderer calls and store writes. It also answers the sticky-note overlay
 * and pop-over dismissals. The nested Seat is the delegate object, handed out only as weak
 * pointers, and the editor's callbacks hold only a weak token, so both go quiet once the road is
 * destroyed. The shared context's active mode becomes the note view on opening and goes back to
 * its background mode by each way out.
 */
#include "LectoroSDKWithReader/annotations/notes/NoteRoad.h"

#include "LectoroSDKWithReader/annotations/AnnotationsHost.h"
#include "LectoroSDKWithReader/annotations/notes/StickyNotesViewController.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/ui/Environment.h"
#include "platform/ui/NavigationController.h"

namespace lectoro {

namespace {

// Tag passed as the class name to every debug log call in this file.
constexpr const char* noteRoadClassName = "ReaderViewController";

} // namespace

// The overlay's, the share panel's and the reader's pop-overs' delegate: it reaches the
// road while the road lives.
class NoteRoad::Seat final : public StickyNoteControllerDelegate,
                             public LXShareSettingsControllerDelegate,
                             public ui::PopoverPresentationControllerDelegate {
public:
    // Holds the road as a raw, unowned pointer that each forwarding method checks before use.
    explicit Seat(NoteRoad& road)
        : m_road(&road)
    {
    }
    // Called from the road's destructor, so any delegate call that still reaches the seat
    // afterwards is dropped.
    void detach() { m_road = nullptr; }

    void didTapOnStickNoteController(StickyNoteController& overlay, const ui::Point& point) override
    {
        // Skipped once detach() has run, so a late tap, share answer or pop-over dismissal does
        // nothing.
        if (m_road)
            m_road->didTapOnStickNoteController(overlay, point);
    }
    void didClickOnShareSettingsCancelButton() override
    {
        if (m_road)
            m_road->didClickOnShareSettingsCancelButton();
    }
    void didClickOnShareSettingsSaveButton(std::shared_ptr<SDKBookClassInfoVO> chosen) override
    {
        if (m_road)
            m_road->didClickOnShareSettingsSaveButton(chosen);
    }
    void didClickOnNoteShareSettingsSaveButton(std::shared_ptr<SDKHighlightVO> note) override
    {
        if (m_road)
            m_road->didClickOnNoteShareSettingsSaveButton(note);
    }
    // The reader's pop-overs stay pop-overs whatever the size class.
    std::optional<ui::ModalPresentationStyle> adaptivePresentationStyleForPresentationController(
        ui::PopoverPresentationController&) override
    {
        // Depends on nothing of the road, so it answers the same way even after detach().
        return ui::ModalPresentationStyle::None;
    }
    void popoverPresentationControllerDidDismissPopover(ui::PopoverPresentationController&) override
    {
        if (m_road)
            m_road->popoverPresentationControllerDidDismissPopover();
    }

private:
    // Null after detach(); the seat never owns the road.
    NoteRoad* m_road;
};

NoteRoad::NoteRoad(ReaderContext& context, AnnotationsHost& host)
    : m_context(context)
    , m_host(host)
    , m_seat(std::make_shared<Seat>(*this))
    , m_alive(std::make_shared<NoteRoad*>(this))
{
}

NoteRoad::~NoteRoad()
{
    // Cuts the seat's back pointer so a delegate call on a seat someone still holds cannot reach a
    // destroyed road.
    m_seat->detach();
}

std::weak_ptr<StickyNoteControllerDelegate> NoteRoad::stickyNoteControllerDelegate() const
{
    // All three getters hand out the same seat, each viewed through a different delegate base.
    return m_seat;
}

std::weak_ptr<ui::PopoverPresentationControllerDelegate> NoteRoad::popoverPresentationDelegate() const
{
    return m_seat;
}

std::weak_ptr<LXShareSettingsControllerDelegate> NoteRoad::shareSettingsDelegate() const
{
    return m_seat;
}

std::string NoteRoad::storeBookID() const
{
    // Book id as decimal text, the form the store's book key takes here: id 42 becomes "42".
    return std::to_string(m_context.bookID);
}

// Falls back to 0 when the context has no user.
int64_t NoteRoad::storeUserID() const
{
    // The whole 64-bit id, as every store key of the reader.
    return m_context.user ? m_context.user->numericUserID() : 0;
}

std::vector<std::shared_ptr<SDKBookClassInfoVO>> NoteRoad::userClasses() const
{
    // Without a store there are no classes, which hides the share button in showNotesForHighlight
    // and gives the share panel an empty list.
    if (!m_context.dbManager)
        return {};
    return m_context.dbManager->bookClassInfoArrayForBookID(storeBookID(), storeUserID());
}

// MARK: - The editor

std::shared_ptr<StickyNotesViewController> NoteRoad::instantiateStickyNoteSViewController() const
{
    // A new editor is made on each call, so each opening starts fresh.
    return StickyNotesViewController::create();
}

void NoteRoad::showNotesForHighlight(const std::shared_ptr<SDKHighlightVO>& record, bool forMyData)
{
    // A null record opens nothing and leaves the mode unchanged.
    if (!record)
        return;
    // An open glossary is closed first, since the reader keeps one active mode and it becomes the
    // note view below.
    if (m_context.activeMode == ReaderActiveModeGlossary)
        m_host.removeGlossaryController();
    // Drops the hold on any earlier editor; its leave callback is then ignored by
    // didLeaveNoteEditor because it is no longer m_noteController.
    m_noteController.reset();
    m_context.activeMode = ReaderActiveModeNoteView;

    auto editor = instantiateStickyNoteSViewController();
    editor->setCurrentUser(m_context.user);
    editor->setUserSettingsModel(m_context.settings);
    editor->setIsAudioSearchNoteEnabled(m_context.isAudioSearchNoteEnabled);
    editor->setCurrentHighlightVO(record);
    // Callbacks capture only this weak token, never this, so an editor that outlives the road
    // calls nothing.
    std::weak_ptr<NoteRoad*> alive = m_alive;
    editor->setNotePostAction([alive](std::shared_ptr<SDKHighlightVO> note) {
        if (auto road = alive.lock())
            (*road)->didTapOnPostNote(note);
    });
    editor->setNoteCancelAction([alive](std::shared_ptr<SDKHighlightVO> note) {
        if (auto road = alive.lock())
            (*road)->didTapOnCancelNote(note);
    });
    editor->setNoteDeleteAction([alive](std::shared_ptr<SDKHighlightVO> note) {
        if (auto road = alive.lock())
            (*road)->didTapOnDeleteNote(note);
    });
    editor->setPostCommentAction([alive](std::shared_ptr<SDKHighlightVO> note) {
        auto road = alive.lock();
        if (!road || !note)
            return;
        // Marked unsynced and updated before storing, so the stored record carries a pending state
        // for the reader's later sync.
        note->setIsSynced(false);
        note->status = UGCStatusUpdated;
        (*road)->didTapOnPostNoteComment(note);
    });
    editor->setNoteShareAction(
        [alive](std::shared_ptr<SDKHighlightVO> note, const std::string& color, const std::string& text) {
            if (auto road = alive.lock())
                (*road)->didTapOnShareNote(note, color, text);
        });
    // Back leaves without a block: the reader must not stay in the note's mode, where the
    // page's taps no longer bring the bars.
    std::weak_ptr<ui::ViewController> weakEditor = editor;
    editor->setLeaveAction([alive, weakEditor] {
        auto road = alive.lock();
        if (road)
            (*road)->didLeaveNoteEditor(weakEditor.lock());
    });
    editor->setTheme(m_context.theme);
    m_noteController = editor;

    // On a pad the editor covers the current context and cross-dissolves; elsewhere it covers the
    // full screen with the default transition.
    const bool pad = ui::Environment::current().isPad();
    editor->setModalPresentationStyle(
        pad ? ui::ModalPresentationStyle::OverCurrentContext : ui::ModalPresentationStyle::OverFullScreen);
    if (pad)
        editor->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    std::shared_ptr<ui::ViewController> presenter;
    // From My Data the panel's navigation controller presents, or the panel itself when it has
    // none; a missing panel falls through to the reader.
    if (forMyData) {
        if (auto myData = m_host.myDataPanel())
            presenter = myData->navigationController()
                ? std::static_pointer_cast<ui::ViewController>(myData->navigationController())
                : myData;
    }
    if (!presenter) {
        auto reader = m_host.presentingController();
        if (reader && reader->navigationController())
            presenter = reader->navigationController();
        else
            presenter = reader;
    }
    // With no presenter the editor is still kept as m_noteController but is never shown.
    if (presenter)
        presenter->presentViewController(editor, true);
    // A draft saved when a page turn closed this note's editor is put back and then erased, so it
    // returns only on this next opening.
    if (auto draft = m_commentDrafts.find(record->localID); draft != m_commentDrafts.end()) {
        editor->setCommentDraft(draft->second);
        m_commentDrafts.erase(draft);
    }

    auto classes = userClasses();
    // Share appears only when the user has at least one class for this book and the settings
    // enable sharing; missing settings count as disabled.
    editor->showShareButton(!classes.empty() && m_context.settings && m_context.settings->isSharingEnabled());
}

void NoteRoad::didTapOnPostNote(const std::shared_ptr<SDKHighlightVO>& record)
{
    if (!record)
        return;
    // The event name and colour parameter key depend on whether the record is a sticky note or a
    // contextual one; the value sent is its background colour.
    if (m_context.analyticsHandler) {
        base::Value::Dictionary info;
        if (record->isStickyNote) {
            info.set(
                LectoroReaderEventConstant::stickyNoteEventParameterNoteColor(), record->backgroundColor);
            m_context.analyticsHandler->notifyEvent(
                LectoroReaderEventConstant::stickyNoteEventName(), base::Value(std::move(info)));
        } else {
            info.set(
                LectoroReaderEventConstant::contextualNoteEventParameterNoteColor(), record->backgroundColor);
            m_context.analyticsHandler->notifyEvent(
                LectoroReaderEventConstant::contextualNoteEventName(), base::Value(std::move(info)));
        }
    }
    // Once the mode has left the note view, the later leave callback finds it changed and does
    // nothing.
    m_context.activeMode = m_context.backgroundActiveMode;
    // The renderer draws the note and hands the record back to the highlight road, which
    // stores it.
    if (m_context.renderer)
        m_context.renderer->postNoteWithHighlightVO(record);
}

void NoteRoad::didLeaveNoteEditor(const std::shared_ptr<ui::ViewController>& editor)
{
    // Ignored for an editor other than the current one, such as one replaced by a newer opening,
    // or when post, cancel or delete already moved the mode off the note view.
    if (!editor || editor != m_noteController || m_context.activeMode != ReaderActiveModeNoteView)
        return;
    m_context.activeMode = m_context.backgroundActiveMode;
    m_host.resetAllPlayerActionBar();
}

void NoteRoad::didTapOnCancelNote(const std::shared_ptr<SDKHighlightVO>&)
{
    m_context.activeMode = m_context.backgroundActiveMode;
    m_host.resetAllPlayerActionBar();
    // Pages are redrawn only when not on a pad.
    if (!ui::Environment::current().isPad() && m_context.renderer)
        m_context.renderer->reloadPages();
}

void NoteRoad::didTapOnDeleteNote(const std::shared_ptr<SDKHighlightVO>& record)
{
    if (!record)
        return;
    // Marked deleted and unsynced before the renderer gets it, so the record it passes on carries
    // the deletion.
    record->status = UGCStatusDeleted;
    record->setIsSynced(false);
    m_context.activeMode = m_context.backgroundActiveMode;
    if (m_context.renderer)
        m_context.renderer->deleteNoteWithHighlightVO(record);
    // Action bars are reset between the renderer's delete and the page reload.
    m_host.resetAllPlayerActionBar();
    if (m_context.renderer)
        m_context.renderer->reloadPages();
}

void NoteRoad::didTapOnPostNoteComment(const std::shared_ptr<SDKHighlightVO>& record)
{
    // Without a record or a store the comment is not written and nothing is reported.
    if (!record || !m_context.dbManager)
        return;
    auto written = m_context.dbManager->saveHighlight(record, storeBookID(), storeUserID());
    // The store tells the host through its problem handler; the thread stays on screen.
    if (!written.ok())
        LectoroDebugLog::logWithType(
            1, noteRoadClassName, "Comment not stored", written.error().description());
    // Called with the write's result whether it succeeded or failed.
    tellIfUserContentNotStored(m_context, written);
}

void NoteRoad::didTapOnShareNote(const std::shared_ptr<SDKHighlightVO>& record,
    const std::string& selectedColor, const std::string& noteText)
{
    // Local copy keeps the editor alive for the rest of the method.
    auto editor = m_noteController;
    if (!editor || !record)
        return;
    // Any earlier share panel is dropped before the new one is built.
    m_shareSettingsController.reset();
    auto panel = LXShareSettingsController::create();
    panel->setDelegate(shareSettingsDelegate());
    panel->setSettingsType(LXShareSettingsController::noteSettings);
    panel->setHighlightVO(record);
    panel->setNoteText(noteText);
    panel->setSelectedColor(selectedColor);
    panel->setUser(m_context.user);
    panel->setThemeVO(m_context.theme);
    panel->setData(userClasses());
    m_shareSettingsController = panel;

    // Screen bounds are used when no reader is presenting.
    ui::Rect readerBounds = ui::Environment::current().screenBounds();
    if (auto reader = m_host.presentingController())
        readerBounds = reader->view()->bounds();
    auto card = editor->stickyNoteContainerView();
    // Starts just past the reader's right edge at the reader's size: for a reader 1024 points wide
    // the panel's origin is (1024, 0).
    panel->view()->setFrame(ui::Rect { { readerBounds.maxX(), 0 }, readerBounds.size });
    if (card)
        card->addSubview(panel->view());
    editor->addChildViewController(panel);
    ui::Size editorSize = editor->view()->bounds().size;
    std::weak_ptr<ui::View> panelView = panel->view();
    // Slides the panel in over 0.5 seconds to the editor's bounds at origin zero; the block holds
    // the view weakly so it does not keep the panel alive.
    ui::View::animate(0.5, [panelView, editorSize] {
        if (auto view = panelView.lock())
            view->setFrame(ui::Rect { {}, editorSize });
    });
    // Pinned to the card's four edges only when the card exists; without a card the panel's view
    // is added to no view, only the panel as the editor's child.
    if (card) {
        panel->view()->setTranslatesAutoresizingMaskIntoConstraints(false);
        ui::Constraint::activate({
            panel->view()->topAnchor().constraintEqualTo(card->topAnchor()),
            panel->view()->bottomAnchor().constraintEqualTo(card->bottomAnchor()),
            panel->view()->leftAnchor().constraintEqualTo(card->leftAnchor()),
            panel->view()->rightAnchor().constraintEqualTo(card->rightAnchor()),
        });
    }
}

void NoteRoad::dismissNoteEditor(std::function<void()> completion)
{
    // Local copy keeps the editor alive across the dismissal.
    auto editor = m_noteController;
    auto presenter = editor ? editor->presentingViewController() : nullptr;
    // With no editor, no presenter or a dismissal already under way, the completion still runs
    // once, at once.
    if (!presenter || editor->isBeingDismissed()) {
        if (completion)
            completion();
        return;
    }
    // Dismissed from its presenter: asked of the editor itself, a dismissal would take away
    // only a question the editor shows (delete, save changes) and leave the editor open.
    presenter->dismissViewControllerAnimated(false, std::move(completion));
}

void NoteRoad::saveOpenNoteBeforeClosing()
{
    auto editor = m_noteController;
    // Nothing is kept when no editor is shown or it is already leaving.
    if (!editor || !editor->presentingViewController() || editor->isBeingDismissed())
        return;
    // An unconfirmed share is not sent: the share panel goes with the editor, the note
    // stays the user's own.
    editor->saveChangesBeforeClosing();
    // A comment goes to the note's other readers: a turn is no word to send it.
    const auto& record = editor->currentHighlightVO();
    auto draft = editor->commentDraft();
    // Kept only for notes with a local id and a non-empty comment; a later turn on the same note
    // replaces the earlier draft.
    if (record && !record->localID.empty() && !draft.empty())
        m_commentDrafts[record->localID] = std::move(draft);
}

// MARK: - The overlay and pop-overs

void NoteRoad::didTapOnStickNoteController(StickyNoteController& overlay, const ui::Point& point)
{
    // The record is looked up from the touch point before the overlay goes, and the overlay is
    // removed whether or not a note was hit.
    std::shared_ptr<SDKHighlightVO> record;
    if (m_context.renderer)
        record = m_context.renderer->getHighlightVOForStickyNoteTouchPoint(point);
    removeStickNoteController(overlay);
    if (record)
        showNotesForHighlight(record, false);
    else
        LectoroDebugLog::logWithType(1, noteRoadClassName, "Invalid Points", "");
}

void NoteRoad::removeStickNoteController(ui::View& view)
{
    // Only detaches the view from its superview; no mode or controller is reset.
    view.removeFromSuperview();
}

void NoteRoad::popoverPresentationControllerDidDismissPopover()
{
    // The search panel's own mode (the search results are 16).
    constexpr uint64_t searchPanelMode = 7;
    // The listed modes return to none, the bookmark mode ends its input first, the search panel is
    // closed without setting the mode here, and any other mode stays.
    switch (m_context.activeMode) {
    case ReaderActiveModeNoteView:
    case ReaderActiveModeMyData:
    case ReaderActiveModeContents:
    case ReaderActiveModeReflowableSettings:
    case ReaderActiveModeFillInBlank:
    case ReaderActiveModeGlossary:
        m_context.activeMode = ReaderActiveModeNone;
        break;
    case ReaderActiveModeBookmark:
        m_host.resignBookmarkInput();
        m_context.activeMode = ReaderActiveModeNone;
        break;
    case searchPanelMode:
        m_host.closeSearchPanel();
        break;
    default:
        break;
    }
    // Action bars are reset after every dismissal, whatever the mode.
    m_host.resetAllPlayerActionBar();
}

} // namespace lectoro
