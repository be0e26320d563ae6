/*
 * Drives the highlight pop-up and the records it produces. The constructor sets up a pop-up
 * delegate and a liveness token. initializeHighlight builds one HighlightView from toolSwitches
 * and highlightPopupGeometry, fills it with the theme's colour swatches and the switched-on tools,
 * and hands it to the renderer. Renderer reports then flow through
 * didHighlightTextWithHighlightSelectionRect (open the pop-up, enter popup mode),
 * didHighlighCompleteWithHighlight (analytics, store write, page reread, mode reset) and
 * didHighlightClosed. Closures given to queues, the renderer or the host capture a weak_ptr to
 * m_alive and do nothing once the road is destroyed, while shared state (activeMode, renderer,
 * dbManager, theme) lives in ReaderContext.
 */
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"

#include "LectoroSDKWithReader/annotations/AnnotationsHost.h"
#include "LectoroSDKWithReader/annotations/HighLightToolView.h"
#include "LectoroSDKWithReader/annotations/HighlightRules.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderPageOverlays.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/StickyNoteController.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"

namespace lectoro {

namespace {

// Tag passed as the class argument of every LectoroDebugLog call in this file.
constexpr const char* className = "ReaderViewController";

// One tool of the pop-up: the name becomes the accessibility identifier, the glyph is set as the
// icon label's text, and the type ends up as the view's integer tag.
struct ToolRow {
    const char* name;
    const char* glyph;
    HighlightItemType type;
};

// True only when the screen width is exactly 320; phone glyphs (19 instead of 21) and swatches (20
// instead of 22) step down a size there.
bool isNarrowScreen()
{
    return ui::Environment::current().screenSize().width == 320;
}

} // namespace

// The pop-up's delegate: it holds the road weakly through the pop-up (the road owns it).
class HighlightRoad::PopupDelegate final : public HighlightActionViewDelegate {
public:
    // Holds a plain reference to the road; the road's destructor clears the view's delegate so the
    // view no longer calls into it.
    explicit PopupDelegate(HighlightRoad& road)
        : m_road(road)
    {
    }
    // Forwards the close to the road, which sets activeMode back to none.
    void didHighlightClosed() override { m_road.didHighlightClosed(); }

private:
    HighlightRoad& m_road;
};

// m_alive is a shared pointer to this road; callbacks keep only weak copies, so after destruction
// lock() fails and they return. The pop-up itself is not built here but in initializeHighlight.
HighlightRoad::HighlightRoad(ReaderContext& context, AnnotationsHost& host)
    : m_context(context)
    , m_host(host)
    , m_popupDelegate(std::make_shared<PopupDelegate>(*this))
    , m_alive(std::make_shared<HighlightRoad*>(this))
{
}

// The view was handed to the renderer and may stay alive after the road, so its delegate and both
// action closures are emptied here.
HighlightRoad::~HighlightRoad()
{
    if (m_highlightView) {
        m_highlightView->setDelegate({});
        m_highlightView->setHighlightTextAction({});
        m_highlightView->setHighLightToolActions({});
    }
}

// A book is a page book when the current book is a PXBookVO; such books answer sticky-note queries
// at once and skip the page reread after a write, while other books answer through callbacks.
bool HighlightRoad::isPageBook() const
{
    return std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook) != nullptr;
}

// The store keys books by the decimal text of the numeric id, e.g. bookID 42 gives "42".
std::string HighlightRoad::storeBookID() const
{
    return std::to_string(m_context.bookID);
}

// With no user in the context the store is addressed as user 0.
int64_t HighlightRoad::storeUserID() const
{
    // The whole 64-bit id: a narrower read would merge users whose ids differ above it.
    return m_context.user ? m_context.user->numericUserID() : 0;
}

// The posted closure holds only the weak token, so work runs with the road only if it still exists
// when the main loop serves the post.
void HighlightRoad::onMain(std::function<void(HighlightRoad&)> work)
{
    std::weak_ptr<HighlightRoad*> alive = m_alive;
    base::RunLoop::main().post([alive, work = std::move(work)] {
        if (auto road = alive.lock())
            work(**road);
    });
}

// MARK: - The pop-up

HighlightToolSwitches HighlightRoad::toolSwitches() const
{
    // Each switch is off when its source is missing: no settings object turns off both contextual
    // note and search; translation and immersive reader come straight from context flags.
    HighlightToolSwitches switches;
    switches.contextualNote = m_context.settings && m_context.settings->isContextualNoteEnabled();
    switches.search = m_context.settings && m_context.settings->isSearchEnabled();
    switches.translation = m_context.isGoogleTranslateEnabled;
    switches.immersiveReader = m_context.isImmeresiveReaderEnabled;
    return switches;
}

// Counted with the same geometry that sizes the pop-up, so it changes with the switches.
int HighlightRoad::getHighlightViewItemCount() const
{
    return highlightPopupGeometry(toolSwitches()).itemCount;
}

void HighlightRoad::initializeHighlight()
{
    // A second call builds nothing; it only hands the existing pop-up to the renderer again.
    if (m_highlightView) {
        if (m_context.renderer)
            m_context.renderer->setHighlightView(m_highlightView);
        return;
    }
    auto switches = toolSwitches();
    auto geometry = highlightPopupGeometry(switches);

    // Border colour given to the pop-up at creation: black unless the theme has
    // note_selected_icon_border.
    ui::Color border = ui::Color::black();
    if (m_context.theme && m_context.theme->note_selected_icon_border())
        border = *m_context.theme->note_selected_icon_border();
    m_highlightView = HighlightView::create(geometry.frame, "", border);
    // A theme without a pop-up colour (a host with no theme file) still gives the pop-up its
    // panel: without one its glyphs would stand straight over the page's text and buttons.
    std::optional<ui::Color> panel;
    if (m_context.theme)
        panel = m_context.theme->highlight_popup_background();
    m_highlightView->contentView()->setBackgroundColor(panel.value_or(ui::Color::white()));
    // The outer view stays clear; only the content view carries the panel colour.
    m_highlightView->setBackgroundColor(ui::Color::clear());
    m_highlightView->setDelegate(m_popupDelegate);

    addHighlightColorsOnHighlightView();
    addHighlightToolsOnHighlightView();
    // With neither note nor search shown, the pop-up takes the geometry's frameAfterTools in place
    // of the frame it was created with.
    if (!switches.contextualNote && !switches.search)
        m_highlightView->setFrame(geometry.frameAfterTools);

    // Both actions capture only the weak token, so a tap after the road is gone finds the lock
    // empty and does nothing; a null tool item is also ignored.
    std::weak_ptr<HighlightRoad*> alive = m_alive;
    m_highlightView->setHighLightToolActions(
        [alive](const std::shared_ptr<HighLightToolView>& item, const std::string& color) {
            if (auto road = alive.lock(); road && item)
                (*road)->dispatchTool(*item, color);
        });
    // A colour tap: the chosen colour goes to the renderer as both the text and the background
    // colour, with false last; the tapped item is not used.
    m_highlightView->setHighlightTextAction([alive](const std::shared_ptr<HighLightToolView>&, const std::string& color) {
        auto road = alive.lock();
        if (!road)
            return;
        HighlightRoad& self = **road;
        if (self.m_context.renderer)
            self.m_context.renderer->highlight(self.m_highlightView, color, color, false);
    });
    if (m_context.renderer)
        m_context.renderer->setHighlightView(m_highlightView);
}

// One swatch per entry of highlightColorsOf's list, in its order, each added together with its hex
// string.
void HighlightRoad::addHighlightColorsOnHighlightView()
{
    // A theme without colours gives a pop-up with tools only.
    auto colors = highlightColorsOf(m_context.theme ? m_context.theme->highlight_Color_Array() : std::nullopt);
    for (const auto& color : colors)
        m_highlightView->addColorViewWithHightlighColorView(addHighlightColor(color), color);
}

void HighlightRoad::addHighlightToolsOnHighlightView()
{
    auto switches = toolSwitches();
    // rows and shown are read in parallel by index. Delete is always added; e.g. with only
    // translation switched on, the pop-up gets Translation then Delete.
    const ToolRow rows[] = {
        { "Note", NOTE_TEXT_ICON, HighlightItemType::Note },
        { "Search", ICON_SEARCH, HighlightItemType::Search },
        { "Translation", ICON_TRANSLATION, HighlightItemType::Translation },
        { "Delete", ICON_DELETE_OUTLINE, HighlightItemType::Delete },
        { "Immersive_Reader", ICON_IMMERSIVE_READER, HighlightItemType::ImmersiveReader },
    };
    const bool shown[] = { switches.contextualNote, switches.search, switches.translation, true, switches.immersiveReader };
    for (size_t index = 0; index < std::size(rows); ++index) {
        if (!shown[index])
            continue;
        // The item type is narrowed to int and kept as the view's tag.
        auto tool = addHighlightTool(rows[index].name, rows[index].glyph, static_cast<uint64_t>(rows[index].type));
        m_highlightView->addHighLightToolbuttonWithHighLightTool(tool);
    }
}

std::shared_ptr<HighLightToolView> HighlightRoad::initializeHighlightToolView() const
{
    // Width is 56 on a pad and the geometry's itemWidth on a phone; height is 54 on a pad and 44
    // on a phone.
    const bool pad = ui::Environment::current().isPad();
    double width = 56.0;
    if (!pad) {
        width = highlightPopupGeometry(toolSwitches()).itemWidth;
    }
    return HighLightToolView::create(ui::Rect { { 0, 0 }, { width, pad ? 54.0 : 44.0 } });
}

std::shared_ptr<HighLightToolView> HighlightRoad::addHighlightTool(
    const std::string& name, const std::string& icon, uint64_t type) const
{
    auto item = initializeHighlightToolView();
    const bool pad = ui::Environment::current().isPad();
    item->setTag(static_cast<int>(type));
    item->iconLabel()->setText(icon);
    // Glyph size 24 on a pad, 19 on a 320-wide screen, 21 on other phones; the icon box is 32 by
    // 32 in every case.
    item->iconLabel()->setFont(ui::Font(MVLectoroFontManager::getFontName(), pad ? 24.0 : (isNarrowScreen() ? 19.0 : 21.0)));
    if (m_context.theme && m_context.theme->highlight_popup_icon_color())
        item->iconLabel()->setTextColor(*m_context.theme->highlight_popup_icon_color());
    item->contentView()->setBackgroundColor(ui::Color::clear());
    item->widthConstraintOfIcon()->setConstant(32.0);
    item->heightConstraintOfIcon()->setConstant(32.0);
    item->setAccessibilityIdentifier(name);
    return item;
}

std::shared_ptr<HighLightToolView> HighlightRoad::addHighlightColor(const std::string& hexColor) const
{
    auto item = initializeHighlightToolView();
    const bool pad = ui::Environment::current().isPad();
    item->contentView()->setBackgroundColor(ui::Color::clear());
    // A hex string that colorWithHexString cannot parse leaves the label uncoloured, but the
    // swatch is still built and returned.
    if (auto color = UIColorExpanded::colorWithHexString(hexColor))
        item->iconLabel()->setBackgroundColor(*color);
    item->resetViewForColorPalletWithColorHeight(pad ? 25.0 : (isNarrowScreen() ? 20.0 : 22.0));
    // On a phone the swatch is an 18-wide dot inside a 26-wide ring; corner radii of half each
    // side (13 and 9) make both round, and clipping keeps the colour inside them.
    if (!pad) {
        item->widthConstraintOfBorderView()->setConstant(26.0);
        item->heightConstraintOfBorderView()->setConstant(26.0);
        item->widthConstraintOfIcon()->setConstant(18.0);
        item->heightConstraintOfIcon()->setConstant(18.0);
        item->borderView()->layer()->setCornerRadius(26.0 / 2);
        item->iconLabel()->layer()->setCornerRadius(9.0);
        item->borderView()->setClipsToBounds(true);
        item->iconLabel()->setClipsToBounds(true);
    }
    // The ring has a 1-wide border that starts clear, so no swatch opens marked.
    item->borderView()->layer()->setBorderWidth(1.0);
    item->borderView()->layer()->setBorderColor(ui::Color::clear());
    item->setNeedsLayout();
    return item;
}

// MARK: - The renderer's reports

void HighlightRoad::didHighlightTextWithHighlightSelectionRect(const ui::Rect& selection, int64_t pageNo)
{
    // Inline video and audio sync stop and the bars leave the screen before the pop-up opens over
    // the selection.
    m_host.stopInlineVideo();
    m_host.closeAudioSync();
    m_host.moveTopAndBottomOffScreen(true);
    // The pop-up is built when the reader first appears; a selection made before that
    // builds it here.
    if (!m_highlightView)
        initializeHighlight();
    // If there is no renderer or it does not open the pop-up at this page and origin, the road
    // stops here and activeMode keeps its old value.
    if (!m_context.renderer || !m_context.renderer->openHighlightView(m_highlightView, pageNo, selection.origin))
        return;
    m_highlightView->resetHighlightView();
    // Laid out as it opens, so every swatch and tool stands in its own place under a finger.
    m_highlightView->setNeedsLayout();
    m_highlightView->layoutIfNeeded();

    // The slider's constant is compared with its hidden position, -(inset + offset + 15); e.g.
    // left-to-right on a phone with inset 0, offset is 10, so a constant of -25 becomes 30. Any
    // other constant is left as is.
    if (auto slider = m_host.verticalSliderRightConstraint()) {
        const bool pad = ui::Environment::current().isPad();
        const bool rightToLeft = ui::Environment::current().layoutDirection() == ui::LayoutDirection::RightToLeft;
        double offset = rightToLeft ? (pad ? 10 : 6) : (pad ? 15 : 10);
        double inset = m_host.readerRightSafeAreaInset();
        // The slider hidden by the bars comes back beside the pop-up.
        if (slider->constant() == -(inset + offset + 15.0))
            slider->setConstant(inset + 3 * offset);
    }
    // The popup mode is entered only after the pop-up actually opened.
    m_context.activeMode = ReaderActiveModeHighlightPopup;
}

void HighlightRoad::didHighlightClosed()
{
    m_context.activeMode = ReaderActiveModeNone;
}

void HighlightRoad::didHighlighCompleteWithHighlight(const std::shared_ptr<SDKHighlightVO>& record)
{
    if (!record)
        return;
    // Analytics first, while the store still holds the record's previous state.
    trackEventForHighlight(*record);
    // The record is stamped with the reader's book version before it is written; deleted records
    // go to deleteHighlight and the rest to saveHighlight, both under the store's book and user
    // ids.
    record->bookVersion = m_context.bookVersion;
    if (m_context.dbManager) {
        auto written = record->isDeleted() ? m_context.dbManager->deleteHighlight(record, storeBookID(), storeUserID())
                                           : m_context.dbManager->saveHighlight(record, storeBookID(), storeUserID());
        // The store tells the host through its problem handler; the road carries on.
        if (!written.ok())
            LectoroDebugLog::logWithType(1, className, "Highlight not stored", written.error().description());
        // Every write result goes to tellIfUserContentNotStored, success or not; only a success
        // leads to the page reread.
        tellIfUserContentNotStored(m_context, written);
        if (written.ok())
            rereadHighlightsOfPage(*record);
    }
    // An open note editor is dismissed; otherwise popup mode drops to none only when the pop-up
    // view is in no window.
    if (m_context.activeMode == ReaderActiveModeNoteView)
        removeNoteView();
    // A colour or a delete ends with the renderer taking its pop-up away; the reader leaves
    // the pop-up's mode with it, so the next tap on the page is a page tap again.
    else if (m_context.activeMode == ReaderActiveModeHighlightPopup && m_highlightView && !m_highlightView->window())
        m_context.activeMode = ReaderActiveModeNone;
}

void HighlightRoad::rereadHighlightsOfPage(const SDKHighlightVO& record)
{
    // A chapter's highlights are read on a worker and drawn when the answer reaches the main
    // queue. A read begun before this write (the page settling as the user tapped) answers
    // with the page as it was, and would take the new mark off the page or bring a deleted
    // one back. Reading again after the write makes that answer stale, and it is dropped.
    if (isPageBook())
        return;
    // The record's pageIdentifier is passed as both arguments.
    m_host.pageOverlays().drawHighlightsOnPageNumber(record.pageIdentifier, record.pageIdentifier);
}

void HighlightRoad::didTapOnNoteHighligh(const std::shared_ptr<SDKHighlightVO>& record)
{
    // The inline video stops even for a null record; audio sync closes and the notes open only
    // when a record is present.
    m_host.stopInlineVideo();
    if (!record)
        return;
    m_host.closeAudioSync();
    m_host.showNotesForHighlight(record, false);
}

void HighlightRoad::removeHighlightPopup()
{
    if (m_context.renderer)
        m_context.renderer->removeHighlightView();
    // The mode drops to none even when there is no renderer to remove the pop-up.
    m_context.activeMode = ReaderActiveModeNone;
}

void HighlightRoad::removeNoteView()
{
    std::weak_ptr<HighlightRoad*> alive = m_alive;
    // Mode, bars and, on phones, a page reload follow only in the dismissal completion, and only
    // if the road still exists by then.
    m_host.dismissNoteEditor([alive] {
        auto road = alive.lock();
        if (!road)
            return;
        HighlightRoad& self = **road;
        self.m_context.activeMode = ReaderActiveModeNone;
        self.m_host.resetAllPlayerActionBar();
        if (!ui::Environment::current().isPad() && self.m_context.renderer)
            self.m_context.renderer->reloadPages();
    });
}

// MARK: - Records

void HighlightRoad::trackEventForHighlight(const SDKHighlightVO& record)
{
    // Reads the page's stored highlights and the book's first class info, then tracks each event
    // highlightEventsFor returns with the same UGC metadata; with no store both stay empty or null
    // and events are still computed.
    std::vector<std::shared_ptr<SDKHighlightVO>> stored;
    std::shared_ptr<SDKBookClassInfoVO> firstClass;
    if (m_context.dbManager) {
        stored = m_context.dbManager->highlightForPageID(
            record.pageIdentifier, record.displayNum, storeBookID(), storeUserID());
        auto classes = m_context.dbManager->bookClassInfoArrayForBookID(storeBookID(), storeUserID());
        if (!classes.empty())
            firstClass = classes.front();
    }
    auto metadata = MVLectoroAnalyticsMetaData::ugcTracking(record.displayNum, record.localID);
    for (auto event : highlightEventsFor(record, stored, firstClass.get())) {
        if (m_context.analyticsHandler)
            m_context.analyticsHandler->trackEvent(event, metadata);
    }
    // The analytics session is saved even when there is no handler or no event.
    m_host.saveReaderAnalyticsSession();
}

void HighlightRoad::migrateHighlightAndNoteColors()
{
    if (!m_context.dbManager)
        return;
    // offered is the theme's colour list, or highlightColorsOf's answer for no theme;
    // migrateHighlightColors returns only the records that must be saved.
    auto offered = highlightColorsOf(m_context.theme ? m_context.theme->highlight_Color_Array() : std::nullopt);
    auto& store = *m_context.dbManager;
    // Reading every highlight of a big book costs more than the rest of its opening: the
    // store remembers a migration that left nothing to change until a highlight of another
    // colour (one fetched from the service) is stored.
    if (store.highlightColorsWereMigrated(storeBookID(), storeUserID(), offered))
        return;
    // The migration is marked done before the work, and the mark is removed again if any save
    // fails, so a later opening tries again.
    store.rememberHighlightColorMigration(storeBookID(), storeUserID(), offered);
    // Read, not changed: the store's shared list, and copies of the few records that move.
    auto records = store.sharedHighlightsOfBook(storeBookID(), storeUserID());
    if (!records)
        return;
    // One failed save is enough to remove the mark; the remaining records are still saved.
    bool allStored = true;
    for (const auto& record : migrateHighlightColors(*records, offered)) {
        auto written = store.saveHighlight(record, storeBookID(), storeUserID());
        if (!written.ok()) {
            allStored = false;
            LectoroDebugLog::logWithType(1, className, "Migrated highlight not stored", written.error().description());
        }
    }
    if (!allStored)
        store.forgetHighlightColorMigration(storeBookID(), storeUserID());
}

// MARK: - Sticky notes

void HighlightRoad::showStickyNote()
{
    m_host.moveTopAndBottomOffScreen(true);
    if (!m_context.renderer)
        return;
    // A page book gives the record at once; other books hand it to a callback that does nothing
    // once the road is gone.
    if (isPageBook()) {
        showStickyNoteFor(m_context.renderer->getHighlightVOForStickyNoteWithDefaultPosition());
        return;
    }
    std::weak_ptr<HighlightRoad*> alive = m_alive;
    m_context.renderer->getHighlightVOForStickyNoteWithDefaultPositionWithCallBack(
        [alive](std::shared_ptr<SDKHighlightVO> record) {
            if (auto road = alive.lock())
                (*road)->showStickyNoteFor(record);
        });
}

void HighlightRoad::showStickyNoteFor(const std::shared_ptr<SDKHighlightVO>& record)
{
    // A null record only writes a log line; no note opens.
    if (record)
        m_host.showNotesForHighlight(record, false);
    else
        LectoroDebugLog::logWithType(1, className, "Invalid Points", "");
}

void HighlightRoad::actionForStickNote()
{
    auto controller = m_host.presentingController();
    // Needs both a renderer and a presenting controller, or nothing changes at all, not even zoom
    // or bars.
    if (!m_context.renderer || !controller)
        return;
    m_context.renderer->resetZoomScaleToDefault();
    m_host.moveTopAndBottomOffScreen(true);
    auto readerView = controller->view();
    // Only one overlay at a time: a previous one leaves the view before the new one is created.
    if (m_stickyNoteController)
        m_stickyNoteController->removeFromSuperview();
    // Its taps are the note road's to answer.
    m_stickyNoteController = StickyNoteController::create(readerView->bounds(), m_host.stickyNoteOverlayDelegate());
    m_stickyNoteController->setTranslatesAutoresizingMaskIntoConstraints(false);
    readerView->addSubview(m_stickyNoteController);
    // Pinned to all four edges of the reader view, so it follows that view's size.
    ui::Constraint::activate({
        m_stickyNoteController->leadingAnchor().constraintEqualTo(readerView->leadingAnchor()),
        m_stickyNoteController->trailingAnchor().constraintEqualTo(readerView->trailingAnchor()),
        m_stickyNoteController->topAnchor().constraintEqualTo(readerView->topAnchor()),
        m_stickyNoteController->bottomAnchor().constraintEqualTo(readerView->bottomAnchor()),
    });
}

} // namespace lectoro
