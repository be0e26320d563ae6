/*
 * Drives the reader's text-box annotation mode. It asks the renderer to add a box, follows the
 * renderer's editing callbacks, stores or deletes the finished record through the database
 * manager, and draws stored boxes onto pages. While a box is edited it owns a bottom bar, optional
 * colour and alignment pop-ups and a delete confirmation, and it moves the page so the box stays
 * clear of the keyboard. The context's active mode gates most steps: editing sets it to the
 * text-annotation mode, and removeTextAnnotationView resets it to none, tears down every view and
 * restores any shifted page frame. Alert callbacks reach the object only through a weak handle
 * that the destructor clears.
 */
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationRoad.h"

#include "LectoroSDKWithReader/annotations/AnnotationsHost.h"
#include "LectoroSDKWithReader/annotations/PageAnnotationsDrawer.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationAlignmentActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationPalleteActionView.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationRules.h"
#include "LectoroSDKWithReader/annotations/textboxes/TextAnnotationViewSupport.h"
#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Strings.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace lectoro {

namespace {

// Name under which storage failures are logged.
constexpr const char* textBoxLogName = "ReaderViewController";
// Seconds for each page-frame animation when the keyboard moves the page.
constexpr double textBoxPageAnimation = 0.3;

// Text boxes are drawn for page-based books and for fixed-layout EPUBs only; a reflowable EPUB or
// a null book gets none.
bool drawsTextBoxes(const std::shared_ptr<LectoroBookVO>& book)
{
    if (std::dynamic_pointer_cast<PXBookVO>(book))
        return true;
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    return epub && epub->isFixedLayout();
}

} // namespace

// m_alive holds a pointer back to this object; callbacks keep it weakly so they can tell whether
// the object still exists.
TextAnnotationRoad::TextAnnotationRoad(
    ReaderContext& context, AnnotationsHost& host, PageAnnotationsDrawer& pages)
    : m_context(context)
    , m_host(host)
    , m_pages(pages)
    , m_alive(std::make_shared<TextAnnotationRoad*>(this))
{
}

// Clearing the handle first makes any alert action that fires later see a null pointer and do
// nothing.
TextAnnotationRoad::~TextAnnotationRoad()
{
    *m_alive = nullptr;
    if (m_bar)
        m_bar->removeFromSuperview();
    if (m_colorPopup)
        m_colorPopup->removeFromSuperview();
    if (m_alignmentPopup)
        m_alignmentPopup->removeFromSuperview();
}

// Records are keyed by the book id written as decimal text.
std::string TextAnnotationRoad::storeBookID() const
{
    return std::to_string(m_context.bookID);
}

int64_t TextAnnotationRoad::storeUserID() const
{
    // The whole 64-bit id: a narrower read would merge users whose ids differ above it.
    return m_context.user ? m_context.user->numericUserID() : 0;
}

// MARK: - Starting and the renderer's callbacks

void TextAnnotationRoad::actionForTextAnnotation()
{
    // Zoom is reset before a box is created at the renderer's default position; with no renderer
    // no box is added, but the save item is still refreshed.
    const auto renderer = m_context.renderer;
    if (renderer)
        renderer->resetZoomScaleToDefault();
    m_host.moveTopAndBottomOffScreen(false);
    if (renderer) {
        if (auto record = renderer->getTextAnnotationVOWithDefaultPosition())
            renderer->addTextAnnotation(record);
    }
    updateSaveItem();
    // The identifier is set only if an editing callback has already reported a text view.
    if (m_textAnnotationView)
        m_textAnnotationView->setAccessibilityIdentifier("textAnnotationTextView");
}

bool TextAnnotationRoad::textAnnotationShouldBeginEditing() const
{
    // Whether editing may start depends only on the reader's current mode, as the rules helper
    // decides.
    return textboxes::textBoxMayBeginEditingInMode(m_context.activeMode);
}

void TextAnnotationRoad::didTextAnnotationBeginEditing(const std::shared_ptr<ui::TextView>& textView)
{
    // The kept view is what updateSaveItem, the pop-ups and the page shift read for text,
    // alignment, colour and position.
    m_textAnnotationView = textView;
    m_context.activeMode = ReaderActiveModeTextAnnotation;
    m_host.moveTopAndBottomOffScreen(false);
    updateSaveItem();
}

void TextAnnotationRoad::didTextAnnotationValueChanged(const std::shared_ptr<ui::TextView>& textView)
{
    m_textAnnotationView = textView;
    updateSaveItem();
}

void TextAnnotationRoad::didTextAnnotationCompleteWithTextAnnotation(
    const std::shared_ptr<SDKTextAnnotationVO>& textAnnotation, const std::shared_ptr<SDKTextAnnotationVO>&)
{
    // The record that is stored is the one that carries the book version; the renderer's
    // own copy is left as it came.
    if (textAnnotation && m_context.dbManager) {
        // Deleted records are removed, and any other record is saved with the current book version
        // stamped onto it first. A failure is logged with type 1, and the result, failed or not,
        // goes to tellIfUserContentNotStored.
        base::Result<void> written = base::Result<void>::success();
        if (textAnnotation->isDeleted()) {
            written = m_context.dbManager->deleteTextAnnotation(textAnnotation, storeBookID(), storeUserID());
        } else {
            textAnnotation->bookVersion = m_context.bookVersion;
            written = m_context.dbManager->saveTextAnnotation(textAnnotation, storeBookID(), storeUserID());
        }
        if (!written.ok())
            LectoroDebugLog::logWithType(
                1, textBoxLogName, "Text box not stored", written.error().description());
        tellIfUserContentNotStored(m_context, written);
    }
    // The editing views are torn down even when no record came back or no database manager is set.
    removeTextAnnotationView();
}

// MARK: - Pages

void TextAnnotationRoad::drawTextAnnotationsOnPageNumber(
    const std::string& pageNumber, const std::string& displayNumber)
{
    // Nothing is drawn when the setting is off, when the book kind draws no boxes, or when the
    // database manager or renderer is missing.
    if (!m_context.settings || !m_context.settings->isTextAnnotationEnabled())
        return;
    if (!drawsTextBoxes(m_context.currentBook) || !m_context.dbManager || !m_context.renderer)
        return;
    auto records = m_context.dbManager->textAnnotationVOForPageID(
        pageNumber, displayNumber, storeBookID(), storeUserID());
    // The renderer takes the page as an integer parsed from the page-number string.
    m_context.renderer->drawTextAnnotation(records, base::integerValue(pageNumber));
}

// MARK: - The bar and the keyboard

bool TextAnnotationRoad::visiblePagesHoldStoredBoxes() const
{
    const auto pages = m_pages.getActivePageIDs();
    // Only one or two visible pages are checked; zero or more than two give false, so the bar then
    // reports no stored boxes.
    if (pages.empty() || pages.size() > 2 || !m_context.dbManager)
        return false;
    for (const auto& page : pages) {
        // A page the host has no display number for is looked up with an empty one.
        const std::string display = m_host.displayNumberForPageID(page).value_or(std::string());
        if (!m_context.dbManager->textAnnotationVOForPageID(page, display, storeBookID(), storeUserID())
                 .empty())
            return true;
    }
    return false;
}

void TextAnnotationRoad::addPlayerBottomBarForTextAnnotation()
{
    auto bar = TextAnnotationActionView::create();
    m_bar = bar;
    bar->setDelegate(m_host.playerActionDelegate());
    // The bar's availability flag reflects whether any visible page already has stored boxes.
    bar->setIsTextAnnotationAvailable(visiblePagesHoldStoredBoxes());
    bar->addPlayerBottomBarForTextAnnotationWithParentView(
        readerView(), themeOf(m_context), m_context.currentBook, m_context.renderer);
    updateSaveItem();
}

void TextAnnotationRoad::updateSaveItem()
{
    if (!m_bar)
        return;
    // Save is offered only while a text view exists and holds non-empty text.
    const bool hasText = m_textAnnotationView && !m_textAnnotationView->text().empty();
    m_bar->updateTextAnnotationSaveItemWithIsTextAvailable(hasText, themeOf(m_context));
}

void TextAnnotationRoad::updatePlayerBottomBarPositionWithKeyboardSize(const ui::Rect& keyboardFrame)
{
    // Keyboard changes are ignored outside the text-annotation mode; inside it the bar is created
    // the first time it is needed.
    if (m_context.activeMode != ReaderActiveModeTextAnnotation)
        return;
    if (!m_bar)
        addPlayerBottomBarForTextAnnotation();
    auto bar = m_bar;
    const auto& bottom = bar->textAnnotationBottomMarginConstraint();
    // An all-zero keyboard rect means the keyboard is going down, and the bar's bottom margin
    // returns to 0; otherwise the margin is computed from the keyboard height for the current
    // device.
    const bool keyboardGoingDown = keyboardFrame == ui::Rect {};
    if (keyboardGoingDown) {
        if (bottom && bottom->constant() != 0)
            bottom->setConstant(0);
    } else if (bottom) {
        bottom->setConstant(textboxes::barBottomConstantForKeyboard(
            keyboardFrame.size.height, textboxes::TextBoxDevice::current()));
    }
    bar->placeByConstraints();
    // The pop-ups are placed again after the bar has moved.
    if (m_colorPopup)
        m_colorPopup->placeByConstraints();
    if (m_alignmentPopup)
        m_alignmentPopup->placeByConstraints();
    updateReaderViewPositionWithTextAnnotation(keyboardGoingDown ? ui::Rect {} : keyboardFrame);
    // The flag is set to the keyboard's state just before actionForTextAnnotationKeyBoard toggles
    // it and updates the keyboard item from the toggled value.
    bar->setIsTextAnnotationKeyboardAvailable(!keyboardGoingDown);
    actionForTextAnnotationKeyBoard();
}

void TextAnnotationRoad::updateReaderViewPositionWithTextAnnotation(const ui::Rect& keyboardFrame)
{
    auto page = m_context.renderer ? m_context.renderer->viewIfLoaded() : nullptr;
    if (!page)
        return;
    if (keyboardFrame == ui::Rect {}) {
        // The page goes back to the place its own constraints give it: where it stood
        // before the keyboard moved it.
        const ui::Rect frame = m_pageFrameBeforeShift.value_or(page->frame());
        // With no saved frame the page keeps its current one; clearing the saved frame lets the
        // next keyboard rise record a fresh one.
        m_pageFrameBeforeShift.reset();
        ui::View::animate(textBoxPageAnimation, [page, frame] { page->setFrame(frame); });
        // Once the frame is restored, layout goes back to the page's constraints.
        page->setTranslatesAutoresizingMaskIntoConstraints(false);
        return;
    }
    if (m_context.activeMode != ReaderActiveModeTextAnnotation || !m_textAnnotationView)
        return;
    // The text view's superview is the box, and the box's parent holds the coordinates its frame
    // is given in; both must exist to locate the box.
    auto box = m_textAnnotationView->superview();
    auto boxParent = box ? box->superview() : nullptr;
    if (!box || !boxParent)
        return;
    const ui::Rect boxFrame = boxParent->convertRectTo(box->frame(), page.get());
    const double keyboardHeight = page->convertRectTo(keyboardFrame, nullptr).size.height;

    ui::Rect frame = page->frame();
    // The frame is saved only before the first shift, so a run of keyboard frame changes still
    // returns the page to where it first stood.
    if (!m_pageFrameBeforeShift)
        m_pageFrameBeforeShift = frame;
    // The page is put at y 0 before measuring, so the keyboard area is the bottom strip of the
    // page: for a page 1000 high and a keyboard 300 high, it spans y 700 to 1000 across the page's
    // width.
    frame.origin.y = 0;
    page->setFrame(frame);
    const ui::Rect keyboardArea { { 0, frame.size.height - keyboardHeight },
        { frame.size.width, keyboardHeight } };
    const auto shift
        = textboxes::pageShiftForTextBox(boxFrame, keyboardArea, textboxes::TextBoxDevice::current());
    // When no shift is needed, the page stays at y 0 without animation.
    if (!shift)
        return;
    // From here the frame places the page rather than its constraints, and the page moves up by
    // the amount the rules give.
    page->setTranslatesAutoresizingMaskIntoConstraints(true);
    frame.origin.y -= *shift;
    ui::View::animate(textBoxPageAnimation, [page, frame] { page->setFrame(frame); });
}

void TextAnnotationRoad::actionForTextAnnotationKeyBoard()
{
    if (!m_bar)
        return;
    // Toggles the bar's keyboard flag. The new value picks the icon and decides whether the text
    // view resigns (true) or becomes first responder (false), once for each label found in the
    // item.
    const bool keyboardDown = !m_bar->isTextAnnotationKeyboardAvailable();
    m_bar->setIsTextAnnotationKeyboardAvailable(keyboardDown);
    auto item = m_bar->getTextAnnotationViewItemWithTag(PlayerItemTextKeyboard);
    if (!item)
        return;
    auto textView = m_textAnnotationView;
    textboxes::forEachLabel(*item, [&](ui::Label& label) {
        label.setText(keyboardDown ? ICON_KEYBOARD_UP : ICON_KEYBOARD_DOWN);
        // Without a text view, only the icon changes.
        if (!textView)
            return;
        if (keyboardDown)
            textView->resignFirstResponder();
        else
            textView->becomeFirstResponder();
    });
}

// MARK: - The pop-ups

void TextAnnotationRoad::markBarItem(int tag, bool marked)
{
    if (!m_bar)
        return;
    // A marked item gets the selected-icon background and an unmarked one the plain text-box
    // background; the bar's label state follows either way.
    const auto& theme = themeOf(m_context);
    if (auto item = m_bar->getTextAnnotationViewItemWithTag(tag))
        item->setBackgroundColor(
            marked ? theme.textAnnotation_selected_icon_bg() : theme.textAnnotation_background());
    m_bar->updateSelectedLabelItemWithIsSelected(marked, theme, tag);
}

void TextAnnotationRoad::preparePopup(const std::shared_ptr<PlayerActionBar>& popup, int barItemTag)
{
    // Each pop-up is announced to accessibility, made modal for it, shares the host's action
    // delegate with the bar, and marks its bar item as selected.
    ui::Environment::current().postAccessibilityScreenChanged(popup);
    popup->setAccessibilityViewIsModal(true);
    popup->setDelegate(m_host.playerActionDelegate());
    markBarItem(barItemTag, true);
}

std::shared_ptr<ui::View> TextAnnotationRoad::readerView() const
{
    // The reader's view is the view of the host's presenting controller; it is null when there is
    // no presenter.
    auto presenter = m_host.presentingController();
    return presenter ? presenter->view() : nullptr;
}

void TextAnnotationRoad::addTextAnnotationAlignmentView()
{
    // A second call while the pop-up is shown does nothing.
    if (m_alignmentPopup)
        return;
    auto popup = TextAnnotationAlignmentActionView::create();
    m_alignmentPopup = popup;
    // The pop-up takes the bar's item count, or 0 without a bar, and the text view's alignment as
    // an integer, or 0 without a text view.
    popup->setNumberOfItems(m_bar ? m_bar->numberOfItems() : 0);
    popup->setSelectedAlignment(
        m_textAnnotationView ? static_cast<int64_t>(m_textAnnotationView->textAlignment()) : 0);
    preparePopup(popup, PlayerItemTextAlignment);
    popup->addTextAnnotationAlignmentViewWithMvThemeVO(
        themeOf(m_context), m_context.currentBook, readerView(), m_bar);
}

void TextAnnotationRoad::addTextAnnotationTextColorView()
{
    if (m_colorPopup)
        return;
    auto popup = TextAnnotationPalleteActionView::create();
    m_colorPopup = popup;
    // Without a text view no colour is preselected; a text view with no background colour
    // preselects clear.
    if (m_textAnnotationView)
        popup->setSelectedColor(m_textAnnotationView->backgroundColor().value_or(ui::Color::clear()));
    preparePopup(popup, PlayerItemTextColor);
    popup->addTextAnnotationTextColorViewWithMvThemeVO(
        themeOf(m_context), m_context.currentBook, readerView(), m_bar);
}

void TextAnnotationRoad::removeTextAnnotationAlignmentView()
{
    if (!m_alignmentPopup)
        return;
    // Unmarking goes through m_bar, so these removals work only while the bar is still set; with
    // no pop-up shown they do nothing.
    markBarItem(PlayerItemTextAlignment, false);
    m_alignmentPopup->removeFromSuperview();
    m_alignmentPopup.reset();
}

void TextAnnotationRoad::removeTextAnnotationColorView()
{
    if (!m_colorPopup)
        return;
    markBarItem(PlayerItemTextColor, false);
    m_colorPopup->removeFromSuperview();
    m_colorPopup.reset();
}

void TextAnnotationRoad::setTextAnnotationSelectedColor(const std::string& hexColor)
{
    // An unparseable hex string selects clear; with no colour pop-up shown the call is ignored.
    if (m_colorPopup)
        m_colorPopup->setSelectedColor(
            UIColorExpanded::colorWithHexString(hexColor).value_or(ui::Color::clear()));
}

// MARK: - Leaving

void TextAnnotationRoad::dismissConfirmation(bool animated)
{
    // Only the confirmation itself: once it has gone, dismissing from the reader would
    // take the reader's own presenter down with it.
    auto presenter = m_host.presentingController();
    if (presenter && m_actionSheet && presenter->presentedViewController() == m_actionSheet)
        presenter->dismissViewControllerAnimated(animated);
}

void TextAnnotationRoad::actionForDeleteTextAnnotation()
{
    // On a pad the confirmation is an alert with default-style buttons; elsewhere it is an action
    // sheet with cancel and destructive styles.
    const bool pad = textboxes::TextBoxDevice::current().pad;
    auto sheet = ui::AlertController::create(std::string(),
        LocalizationHelper::localizedStringWithKey("DELETE_TEXT_ANNOTATION_MESSAGE"),
        pad ? ui::AlertControllerStyle::Alert : ui::AlertControllerStyle::ActionSheet);
    // Each action holds only the weak handle, so an action that fires after the destructor has run
    // does nothing.
    std::weak_ptr<TextAnnotationRoad*> alive = m_alive;
    sheet->addAction(ui::AlertAction::create(LocalizationHelper::localizedStringWithKey("CANCEL"),
        pad ? ui::AlertActionStyle::Default : ui::AlertActionStyle::Cancel, [alive](ui::AlertAction&) {
            auto road = alive.lock();
            if (road && *road)
                (*road)->dismissConfirmation(true);
        }));
    sheet->addAction(ui::AlertAction::create(LocalizationHelper::localizedStringWithKey("DELETE"),
        pad ? ui::AlertActionStyle::Default : ui::AlertActionStyle::Destructive,
        [alive, pad](ui::AlertAction&) {
            auto road = alive.lock();
            if (!road || !*road)
                return;
            TextAnnotationRoad& self = **road;
            if (auto renderer = self.m_context.renderer)
                renderer->deleteTextAnnotation();
            // removeTextAnnotationView also calls dismissConfirmation, without animation, before
            // the non-pad branch asks again with animation.
            self.removeTextAnnotationView();
            if (!pad)
                self.dismissConfirmation(true);
        }));
    m_actionSheet = sheet;
    if (auto presenter = m_host.presentingController())
        presenter->presentViewController(sheet, true);
    // The pop-ups are closed after the confirmation has been presented.
    removeTextAnnotationColorView();
    removeTextAnnotationAlignmentView();
}

void TextAnnotationRoad::removeTextAnnotationView()
{
    m_context.activeMode = ReaderActiveModeNone;
    if (m_bar)
        m_bar->removeFromSuperview();
    // The pop-ups are removed while m_bar is still set, so markBarItem can unmark their bar items;
    // the bar is released only afterwards.
    removeTextAnnotationAlignmentView();
    removeTextAnnotationColorView();
    m_bar.reset();
    m_textAnnotationView.reset();
    // The confirmation goes without animation, and only if it is the controller currently
    // presented.
    dismissConfirmation(false);
    // Once the mode is left the keyboard's going down is no longer followed, so a page
    // the keyboard moved up goes back now.
    if (m_pageFrameBeforeShift)
        updateReaderViewPositionWithTextAnnotation(ui::Rect {});
}

} // namespace lectoro
