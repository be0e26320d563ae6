// Fill-in-the-blank fields: storing answers, the page above the keyboard, the
// correct-answer pop-up and rebuilding the fields of the pages on screen.

#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswers.h"
#include "LectoroSDKWithReader/interactive/answers/InteractiveAnswersDelegates.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/interactive/InteractiveReader.h"
#include "LectoroSDKWithReader/interactive/MarkupGeometry.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerReview.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerRules.h"
#include "LectoroSDKWithReader/reader/LectoroReaderEventConstant.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/EquationEditorKeyboardViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LinkDropDownViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "platform/base/Strings.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace lectoro {

// Delegates is built around this object, and the widgets given m_delegates call back into it.
InteractiveAnswers::InteractiveAnswers(
    ReaderContext& context, InteractiveReader& reader, ReaderInteractiveContent& content)
    : m_context(context)
    , m_reader(reader)
    , m_content(content)
    , m_delegates(std::make_shared<Delegates>(*this))
{
}

InteractiveAnswers::~InteractiveAnswers()
{
    // A launch still held in m_pendingEquationLaunch is cancelled on the main run loop, so it
    // cannot run after this helper is gone.
    if (m_pendingEquationLaunch)
        base::RunLoop::main().cancel(*m_pendingEquationLaunch);
}

// --- Shared helpers ---

std::shared_ptr<PXBookVO> InteractiveAnswers::pageBook() const
{
    return std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
}

std::shared_ptr<PXLinkVO> InteractiveAnswers::storedLink(int64_t pageID, int64_t linkID) const
{
    // Pages and links are keyed by the decimal text of their ids: page 12 and link 7 look up pages
    // "12", then links "7" on that page. Any missing step returns null.
    auto book = pageBook();
    if (!book)
        return nullptr;
    auto page = book->pages.find(std::to_string(pageID));
    if (page == book->pages.end() || !page->second)
        return nullptr;
    auto link = page->second->links.find(std::to_string(linkID));
    return link == page->second->links.end() ? nullptr : link->second;
}

bool InteractiveAnswers::inTeacherReview() const
{
    return m_context.activeMode == ReaderActiveModeTeacherReview;
}

int64_t InteractiveAnswers::userID() const
{
    // 0 when the context has no user.
    return m_context.user ? m_context.user->numericUserID() : 0;
}

std::string InteractiveAnswers::bookID() const
{
    return std::to_string(m_context.bookID);
}

std::shared_ptr<ui::View> InteractiveAnswers::rendererView() const
{
    return m_context.renderer ? m_context.renderer->view() : nullptr;
}

void InteractiveAnswers::endRendererEditing()
{
    // Ends editing anywhere in the renderer's view; without a renderer nothing happens.
    if (auto view = rendererView())
        view->endEditing(true);
}

void InteractiveAnswers::resetRendererZoom()
{
    if (m_context.renderer)
        m_context.renderer->resetZoomScaleToDefault();
}

void InteractiveAnswers::notifyEvent(const std::string& name, const std::string& markupType)
{
    // Without an analytics handler nothing is sent; an empty markupType sends the event name
    // alone, any other with a one-entry parameter dictionary.
    if (!m_context.analyticsHandler)
        return;
    if (markupType.empty())
        m_context.analyticsHandler->notifyEvent(name);
    else
        m_context.analyticsHandler->notifyEvent(name,
            base::Value::Dictionary {
                { LectoroReaderEventConstant::markupEventParameterKey(), markupType } });
}

// --- Saving ---

void InteractiveAnswers::didUpdateSDKFIBVO(std::shared_ptr<SDKFIBVO> fib)
{
    // In teacher review the record goes only to a panel that has a learner panel and is never
    // stored; otherwise Deleted records are removed from the store and the fields rebuilt, Updated
    // ones are updated, and any other status is saved as new, stamped with the book version.
    if (!fib)
        return;
    if (inTeacherReview()) {
        if (auto panel = review(); panel && panel->hasLearnerPanel())
            panel->updateFIBData(fib);
    } else if (auto db = m_context.dbManager) {
        base::Result<void> stored;
        if (fib->status == UGCStatusDeleted) {
            stored = db->deleteFIB(fib, bookID(), userID());
            // Rebuilding redraws the fields from the store, so the page shows what the store now
            // holds.
            reloadFIB();
        } else {
            fib->bookVersion = m_context.bookVersion;
            stored = fib->status == UGCStatusUpdated ? db->updateFIB(fib, bookID(), userID())
                                                     : db->saveFIB(fib, bookID(), userID());
        }
        // A failed write is reported by the store to its problem handler; the field keeps
        // the learner's text so nothing typed is lost from the screen.
        tellIfUserContentNotStored(m_context, stored);
    }
    // Runs for every non-null record, also in review and with no store, so the reader's clear-all
    // button follows each change.
    m_reader.updateClearAllFIBsButtonStatus();
}

// --- Entry and the keyboard ---

void InteractiveAnswers::adoptField(MVFIB& field)
{
    // Whether the default keyboard is disabled is fixed when the field is adopted, by the rules in
    // isDefaultKeyboardDisabled.
    field.setDelegate(m_delegates);
    field.isDefaultKeyboardDisabled = isDefaultKeyboardDisabled(field);
}

void InteractiveAnswers::adoptEquationView(FIBMathEquationView& view, const MVFIB& field)
{
    // Colours are set only when the view has a record.
    if (view.fibVO())
        setColorToMathKeyboard(view, *view.fibVO(), field);
    view.setDelegate(m_delegates);
}

void InteractiveAnswers::fibDidBeginEditing(MVFIB& field)
{
    notifyEvent(LectoroReaderEventConstant::markupEventName(),
        LectoroReaderEventConstant::markupEventFIBParameterValue());
    // Starting an entry closes an open bookmark pop-up.
    if (m_context.activeMode == ReaderActiveModeBookmark)
        m_reader.removeBookmarkVC();
    // Outside teacher review the page returns to its default zoom, the bars slide away and the
    // mode becomes FillInBlank; in review the mode stays.
    if (!inTeacherReview()) {
        resetRendererZoom();
        m_reader.moveTopAndBottomOffScreenAnimated();
        m_context.activeMode = ReaderActiveModeFillInBlank;
    }
    showMathKeyboardForFIB(field);
}

void InteractiveAnswers::keyboardDidShowForFIB(MVFIB& field, const ui::Rect& keyboardFrame)
{
    // Only the first notification of a keyboard session lifts the page; fibDidEndEditing clears
    // the flag.
    if (m_fibKeyBoardPresent)
        return;
    m_fibKeyBoardPresent = true;
    auto view = rendererView();
    if (view && (m_context.activeMode == ReaderActiveModeFillInBlank || inTeacherReview())) {
        // Moving the keyboard's rectangle into the window changes its origin, not its height.
        double keyboardHeight = keyboardFrame.size.height;
        ui::Rect frame = view->frame();
        // The view is first put back at y 0, so the lift is measured from the unshifted page.
        // Example: if keyboardLift returns 120, the view animates from y 0 to y -120 over 0.3
        // seconds.
        frame.origin.y = 0;
        view->setFrame(frame);
        // keyboardLift gets the page size, the keyboard height and the field's frame; with no lift
        // the page stays put.
        if (auto lift = answers::keyboardLift(frame.size, keyboardHeight, field.frame())) {
            std::weak_ptr<ui::View> weakView = view;
            ui::View::animate(0.3, [weakView, lift] {
                if (auto strong = weakView.lock()) {
                    ui::Rect moved = strong->frame();
                    moved.origin.y -= *lift;
                    strong->setFrame(moved);
                }
            });
        }
    }
    // The field is remembered in every case; shared_from_this needs the field to be owned by a
    // shared_ptr, and the cast holds because the field is an MVFIB.
    m_mvFIB = std::static_pointer_cast<MVFIB>(field.shared_from_this());
}

void InteractiveAnswers::keyboardDidHideForFIB(MVFIB&, const ui::Rect&)
{
    removeEquationEditorButton();
}

void InteractiveAnswers::fibDidEndEditing(MVFIB&)
{
    // Only the FillInBlank mode is cleared, so a review mode stays.
    if (m_context.activeMode == ReaderActiveModeFillInBlank)
        m_context.activeMode = ReaderActiveModeNone;
    if (auto view = rendererView()) {
        std::weak_ptr<ui::View> weakView = view;
        // The page slides back to y 0 and editing ends once the slide finishes; both steps skip a
        // view freed in the meantime.
        ui::View::animate(
            0.3,
            [weakView] {
                if (auto strong = weakView.lock()) {
                    ui::Rect frame = strong->frame();
                    frame.origin.y = 0;
                    strong->setFrame(frame);
                }
            },
            [weakView](bool) {
                if (auto strong = weakView.lock())
                    strong->endEditing(true);
            });
    }
    removeEquationEditorButton();
    m_fibKeyBoardPresent = false;
}

// Editing is allowed for any link outside teacher review and for none in it.
bool InteractiveAnswers::shouldAllowEditingForLinkVO(const std::shared_ptr<PXLinkVO>&) const
{
    return !inTeacherReview();
}

// --- Submitted answers and the correct-answer pop-up ---

void InteractiveAnswers::didSelectSubmittedFIB(
    std::shared_ptr<SDKFIBVO> fib, std::shared_ptr<PXLinkVO> link, std::shared_ptr<ui::View> source)
{
    if (!link)
        return;
    // Outside teacher review, a link with neither instant feedback nor the math keyboard ignores
    // the tap.
    bool mathKeyboard = isMathKeyboardEnabled(*link);
    if (!link->isInstantFeedback && !mathKeyboard && !inTeacherReview())
        return;
    // While a field is being edited, the tap only closes its keyboard, as with drop-downs.
    if (m_context.activeMode == ReaderActiveModeFillInBlank) {
        endRendererEditing();
        m_context.activeMode = ReaderActiveModeNone;
        return;
    }
    if (inTeacherReview()) {
        if (fib && m_context.renderer)
            m_context.renderer->addReviewViewOnFib(fib);
        return;
    }
    // The mode and the hidden bars mark the pop-up as open; removeFIBPopOver resets the mode.
    m_context.activeMode = ReaderActiveModeFillInBlank;
    m_reader.moveTopAndBottomOffScreenAnimated();
    // Without the math keyboard the learner gets the correct-answer pop-up; with it, the equation
    // editor for the link and its record.
    if (!mathKeyboard)
        showCorrectAnswerPopup(link->answer, std::move(source));
    else
        showFeedback(link, fib);
}

void InteractiveAnswers::showFeedback(std::shared_ptr<PXLinkVO> link, std::shared_ptr<SDKFIBVO> fib)
{
    showEquationEditorKeyboardForLink(std::move(link), std::move(fib));
}

void InteractiveAnswers::showCorrectAnswerPopup(
    const std::optional<std::string>& answer, std::shared_ptr<ui::View> source)
{
    auto presenter = m_reader.presentingController();
    if (!presenter)
        return;
    auto label = ui::Label::create();
    // answers::correctAnswerText builds the text from the localized INCORRECT_ANSWER_TEXT and the
    // link's answer, which may be missing.
    label->setText(answers::correctAnswerText(
        LocalizationHelper::localizedStringWithKey("INCORRECT_ANSWER_TEXT"), answer));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    label->setTextAlignment(ui::TextAlignment::Center);
    // The platform's system font size.
    label->setFont(ui::Font::italicSystemFont(17.0));
    // The pop-up controller kept in the member is released and a new one takes its place.
    m_fibAnswerViewController.reset();
    auto popup = ui::ViewController::create();
    m_fibAnswerViewController = popup;
    if (MarkupDevice::current().isPad) {
        const ui::Size size { 250, 90 };
        // As tall as its lines, centred 5 points above the middle, so it stays on the pop-over.
        double height = std::min(size.height, label->sizeThatFits(size).height);
        // Example: a label needing 40 points gets height 40 at y max(0, (90 - 40) / 2 - 5) = 20;
        // one needing 120 is capped at 90, at y max(0, -5) = 0.
        label->setFrame(ui::Rect { { 0, std::max(0.0, (size.height - height) / 2 - 5) }, { size.width, height } });
        popup->view()->setBackgroundColor(ui::Color::white());
        popup->view()->addSubview(label);
        popup->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
        popup->setPreferredContentSize(size);
        if (auto* popover = popup->popoverPresentationController()) {
            // Tapped away, the pop-over must end its mode, or the next page tap is lost.
            popover->setDelegate(m_reader.readerPopoverDelegate());
            if (source) {
                popover->setSourceView(source);
                popover->setSourceRect(source->bounds());
            }
        }
        presenter->presentViewController(popup, false);
        return;
    }
    // Phone layout: a half-transparent black layer covers the presenter's view, and a tap anywhere
    // on it closes the pop-up.
    ui::Rect bounds = presenter->view()->bounds();
    popup->view()->setFrame(bounds);
    popup->view()->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    std::weak_ptr<Delegates> weak = m_delegates;
    popup->view()->addGestureRecognizer(
        ui::TapGestureRecognizer::create([this, weak](ui::GestureRecognizer&) {
            if (weak.lock())
                removeFIBPopOver();
        }));
    label->setBackgroundColor(ui::Color::white());
    // The 250 by 90 label is centred: in 375 by 667 bounds its origin is (375 / 2 - 125, 667 / 2 -
    // 45) = (62.5, 288.5).
    label->setFrame(ui::Rect { { bounds.size.width / 2 - 125, bounds.size.height / 2 - 45 }, { 250, 90 } });
    popup->view()->addSubview(label);
    presenter->addChildViewController(popup);
    presenter->view()->addSubview(popup->view());
}

void InteractiveAnswers::removeFIBPopOver()
{
    // The mode is reset outside review even when no pop-up is open.
    if (!inTeacherReview())
        m_context.activeMode = ReaderActiveModeNone;
    auto popup = std::move(m_fibAnswerViewController);
    m_fibAnswerViewController = nullptr;
    if (!popup)
        return;
    // A presented pad pop-over is dismissed; a phone overlay is detached from its parent and taken
    // off the screen.
    if (popup->presentingViewController()) {
        popup->dismissViewControllerAnimated(false);
    } else {
        popup->removeFromParentViewController();
        if (popup->isViewLoaded())
            popup->view()->removeFromSuperview();
    }
}

void InteractiveAnswers::didTapOnInstantFeedBack(const std::shared_ptr<ui::View>& view)
{
    // A field shows the equation editor or the correct-answer pop-up as isMathKeyboardEnabled
    // decides; a MarkupView icon shows the pop-up for its stored link; any other view is ignored.
    if (auto field = std::dynamic_pointer_cast<MVFIB>(view)) {
        auto link = field->linkVo();
        if (!link)
            return;
        if (isMathKeyboardEnabled(*link))
            showFeedback(link, field->sdkFIBVO());
        else
            showCorrectAnswerPopup(link->answer, field);
        return;
    }
    if (auto icon = std::dynamic_pointer_cast<MarkupView>(view)) {
        if (auto link = storedLink(icon->pageID, icon->linkID))
            showCorrectAnswerPopup(link->answer, icon);
    }
}

// --- Rebuilding the fields ---

void InteractiveAnswers::reloadFIB()
{
    auto book = pageBook();
    // Nothing is rebuilt without a book and a renderer.
    if (!book || !m_context.renderer)
        return;
    // Fields are built in the teacher form when there is no user or the user is not a learner.
    bool isTeacher = !(m_context.user && m_context.user->isLearner());
    for (const auto& page : m_context.renderer->getActivePages()) {
        std::vector<std::shared_ptr<ui::View>> views;
        // On each active page only links with linkType 5 get a field, filled from this user's
        // stored record when one exists.
        for (const auto& link : book->getLinksForForPagenumber(page.pageID)) {
            if (!link || link->linkType != 5)
                continue;
            auto saved = m_context.dbManager
                ? m_context.dbManager->getFIBObjectWithLinkId(link->linkID, userID())
                : nullptr;
            auto field = MVFIB::create(link, saved, isTeacher);
            adoptField(*field);
            views.push_back(field);
            // A stored equation answer with the math keyboard enabled also gets an equation view
            // over the field's frame, and the field's own text is hidden.
            if (saved && saved->isEquation && isMathKeyboardEnabled(*link)) {
                auto equation = FIBMathEquationView::create(
                    link, saved, field->frame(), m_context.isUsingDefaultMathIcon);
                adoptEquationView(*equation, *field);
                field->hideTextForSubmitedMath();
                views.push_back(equation);
            }
        }
        // Pages without such links are not redrawn; each redrawn page's views are passed for
        // accessibility one page at a time.
        if (!views.empty()) {
            m_context.renderer->drawFIB(views, page.pageID);
            m_content.setFibArrayForAccessibility(views);
        }
    }
}

// --- Teacher review ---

void InteractiveAnswers::didUpdateFibArray(const std::vector<std::shared_ptr<SDKFIBVO>>& fibs)
{
    // Needs a non-empty list with a non-null first record; that record's pageIdentifier, read as
    // an integer, picks the review page to refresh.
    if (fibs.empty() || !fibs.front())
        return;
    auto panel = review();
    if (panel && panel->hasLearnerPanel()) {
        for (const auto& fib : fibs)
            panel->updateFIBData(fib);
    }
    if (panel)
        panel->refreshTeacherReviewPage(base::integerValue(fibs.front()->pageIdentifier));
}

void InteractiveAnswers::didTapOnTeacherComment(const std::vector<std::shared_ptr<SDKFIBVO>>& fibs)
{
    if (fibs.empty())
        return;
    auto panel = review();
    if (!panel)
        return;
    // The whole list is selected only when there is a learner panel; the note always shows the
    // first record.
    if (panel->hasLearnerPanel())
        panel->setSelectedFibArray(fibs);
    panel->showNoteForTeacherCommentWithFib(fibs.front());
}

// --- Keyboard rules ---

bool InteractiveAnswers::isDefaultKeyboardDisabled(const MVFIB& field) const
{
    bool mathEditor = m_context.settings && m_context.settings->isMathEditorEnabled();
    // True only when the FIB-level keyboard switch, the math editor setting and the link's own
    // math flag are all on; a field without a link gives false.
    return m_context.isFIBLevelKeyboardEnabled && mathEditor && field.linkVo()
        && field.linkVo()->isMathKeyboardEnabled;
}

bool InteractiveAnswers::isMathKeyboardEnabled(const PXLinkVO& link) const
{
    bool mathEditor = m_context.settings && m_context.settings->isMathEditorEnabled();
    // Without the FIB-level switch the math editor setting alone decides; with it, the link must
    // also enable the math keyboard. Example: setting on, switch on and link flag off gives false;
    // the same with the switch off gives true.
    if (!m_context.isFIBLevelKeyboardEnabled)
        return mathEditor;
    return mathEditor && link.isMathKeyboardEnabled;
}

void InteractiveAnswers::setColorToMathKeyboard(
    FIBMathEquationView& view, const SDKFIBVO& fib, const MVFIB& field) const
{
    // Gray is the base colour unless the theme names a share icon colour.
    ui::Color themed = ui::Color::gray();
    if (m_context.theme) {
        if (auto color = m_context.theme->share_icon_color())
            themed = *color;
    }
    // The field's link is preferred, then the view's; with neither, the colour is left unchanged.
    const auto& link = field.linkVo() ? field.linkVo() : view.link();
    if (!link)
        return;
    view.setThemeColor(answers::equationColour(*link, fib, themed));
}

void InteractiveAnswers::showMathKeyboardForFIB(MVFIB& field)
{
    auto link = field.linkVo();
    // Only a field whose default keyboard was disabled at adoption and whose link enables the math
    // keyboard opens the equation editor, with the link's equation record.
    if (!field.isDefaultKeyboardDisabled || !link || !isMathKeyboardEnabled(*link))
        return;
    showEquationEditorKeyboardForLink(link, equationRecordForLink(*link));
}

} // namespace lectoro
