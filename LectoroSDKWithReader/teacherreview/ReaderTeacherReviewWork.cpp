// A learner's work in the reader: loading the chosen learner into the panel and the
// renderer, drawing that work on each page shown, the page label and the page buttons.

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/interactive/answers/AnswerRules.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKProtractorVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/MVFIB.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewLearner.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewPages.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewReader.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <set>

namespace lectoro {

namespace {

// Link types that the drawers below pick out of a page's links: fill-in-blank fields and
// drop-downs.
constexpr int fillInBlankLinkType = 5;
constexpr int dropDownLinkType = 13;

} // namespace

bool ReaderTeacherReview::isAnnotationEnabled() const
{
    // False without a panel.
    return m_teacherAnnotationController && m_teacherAnnotationController->isAnnotationEnabled;
}

bool ReaderTeacherReview::doesCurrentPageHaveActiveUGC() const
{
    return m_teacherAnnotationController && m_teacherAnnotationController->doesCurrentPageHaveActiveUGC();
}

// Page books (PXBookVO) name pages by pageID, and other books by fileIndex. For example, a book
// that is not a page book and shows file 3 gives "3".
std::vector<std::string> ReaderTeacherReview::activePageIDs() const
{
    std::vector<std::string> ids;
    if (!m_context.renderer)
        return ids;
    const bool pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook) != nullptr;
    for (const auto& page : m_context.renderer->getActivePages())
        ids.push_back(std::to_string(pageBook ? page.pageID : page.fileIndex));
    return ids;
}

// MARK: - Loading a learner

void ReaderTeacherReview::actionForSelectedLearnerData(const base::Value& pages, const std::string& learnerID)
{
    // The previous learner's folio map is emptied before anything else is built.
    m_studentFolioPagesUGCData.clear();

    // The bars of the previous learner slide out and go; the new learner's are built below.
    const bool pad = ui::Environment::current().isPad();
    // The top bar moves up by its own height. The bottom bar moves down only on a phone, since on
    // a pad it stays in place.
    if (m_topConstOfTeacherReview)
        m_topConstOfTeacherReview->setConstant(-reviewBarHeight());
    if (!pad && m_bottomConstOfTeacherReview)
        m_bottomConstOfTeacherReview->setConstant(reviewBarHeight());
    std::weak_ptr<int> alive = m_alive;
    ui::View::animate(reviewBarSlideOutDuration, [this, alive] {
        if (alive.expired())
            return;
        if (auto view = readerView())
            view->layoutIfNeeded();
        // The loop runs over the addresses of both fields, so each bar is taken out of its
        // superview and its pointer is reset.
        for (auto* bar : { &m_context.penToolActionBarView, &m_context.penToolActionBottomBarView }) {
            if (*bar)
                (*bar)->removeFromSuperview();
            bar->reset();
        }
    });
    m_penToolController.reset();
    m_context.isDragBoxModeEnabled = false;
    m_reader.resetAllPlayerActionBar();

    // The printed folio numbers of the learner's pages are turned into page numbers through the
    // reader.
    auto work = buildTeacherReviewLearnerWork(pages, m_context.dbManager.get(),
        [this](const std::string& folio) { return m_reader.getPageNumberForDisplayNumber(folio); });
    m_studentFolioPagesUGCData = std::move(work.folioPages);
    m_selectedLearnerID = learnerID;
    m_selectedLearnerData = pages;
    // The page dictionary is moved into the panel. The page array is copied, because it is still
    // needed for the renderer below.
    if (auto& panel = m_teacherAnnotationController) {
        panel->studentPageUGCDictionary = std::move(work.pages);
        panel->selectedLearnerID = learnerID;
        panel->studentSubmittedPageArray = work.pageArray;
    }
    auto renderer = m_context.renderer;
    const auto pageArray = work.pageArray;
    // The renderer enters review mode only when the learner has pages.
    ui::View::animate(reviewBarSlideOutDuration, [renderer, pageArray] {
        if (renderer && !pageArray.empty())
            renderer->enableTeacherReviewModeWithPageArray(pageArray);
    });
    actionForTeacherReviewPageChanged();
    // A page the renderer showed before the review pen existed (it was on screen already, or
    // it loaded at once) was drawn without the learner's work: it gets it now.
    if (renderer && std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook)) {
        for (const auto& page : renderer->getActivePages())
            refreshTeacherReviewPage(page.pageID);
        updateTeacherReviewUI();
    }
    // Touches are enabled again once the learner is loaded.
    if (renderer && renderer->isViewLoaded())
        renderer->view()->setUserInteractionEnabled(true);
}

// MARK: - Drawing a page

void ReaderTeacherReview::refreshTeacherReviewPage(int64_t pageNumber)
{
    // Pen drawings are drawn only while annotation is enabled. Fill-in-blank fields and drop-downs
    // are drawn in every case.
    const std::string page = std::to_string(pageNumber);
    if (isAnnotationEnabled())
        drawTeacherReviewPenDrawingsOnPageNumber(page);
    drawTeacherReviewFIBOnPageNumber(page);
    drawTeacherReviewDropDownOnPageNumber(page);
}

void ReaderTeacherReview::drawTeacherReviewPenDrawingsOnPageNumber(const std::string& pageNumber)
{
    auto& panel = m_teacherAnnotationController;
    if (!panel || !std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook))
        return;
    // The page is remembered as the current review page before drawing. The pen button status is
    // refreshed even when the page has no drawings.
    m_pageIdentifierForTeacherReview = pageNumber;
    auto drawings = panel->getPenToolUGCForPageIdentifier(pageNumber);
    if (!drawings.empty() && m_context.renderer)
        m_context.renderer->drawPenDrawings(drawings, base::integerValue(pageNumber));
    updatePentoolButtonStatus();
}

void ReaderTeacherReview::drawTeacherReviewFIBOnPageNumber(const std::string& pageNumber)
{
    auto& panel = m_teacherAnnotationController;
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    if (!panel || !book || !m_context.renderer)
        return;
    auto answers = panel->getFIBUGCForPageIdentifier(pageNumber);
    const int64_t page = base::integerValue(pageNumber);
    // No user, or a user who is not a learner, counts as a teacher when the fields are built.
    const bool isTeacher = !(m_context.user && m_context.user->isLearner());
    std::vector<std::shared_ptr<ui::View>> fields;
    // Each fill-in-blank link gets a field built with the learner's reviewed answer, which may be
    // null.
    for (const auto& link : book->getLinksForForPagenumber(page)) {
        if (!link || link->linkType != fillInBlankLinkType)
            continue;
        auto answer = answers::reviewedAnswerForLink(answers, link->linkID);
        auto field = MVFIB::create(link, answer, isTeacher);
        // The field answers to the reader's answer entry, with the book's keyboard rule.
        m_reader.adoptAnswerField(*field);
        fields.push_back(field);
        // An equation view is added only for an equation answer that is not deleted, on a link
        // whose math keyboard is enabled. It sits at the field's frame and comes after its field
        // in the list.
        if (answer && answer->isEquation && answer->status != UGCStatusDeleted && m_reader.isMathKeyboardEnabled(*link)) {
            auto equation = FIBMathEquationView::create(link, answer, field->frame(), m_context.isUsingDefaultMathIcon);
            m_reader.adoptEquationView(*equation, *field);
            fields.push_back(equation);
        }
    }
    if (!fields.empty())
        m_context.renderer->drawFIB(fields, page);
}

void ReaderTeacherReview::drawTeacherReviewDropDownOnPageNumber(const std::string& pageNumber)
{
    auto& panel = m_teacherAnnotationController;
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook);
    if (!panel || !book || !m_context.renderer)
        return;
    // Drop-down answers are looked up in the same fill-in-blank records as the fields.
    auto answers = panel->getFIBUGCForPageIdentifier(pageNumber);
    const int64_t page = base::integerValue(pageNumber);
    const auto& links = book->getLinksForForPagenumber(page);
    // The views are held in m_reviewPageViews so they outlive this call. The page's earlier set is
    // cleared here.
    auto& held = holdReviewViewsOfPage(page);
    std::weak_ptr<int> alive = m_alive;
    for (const auto& link : links) {
        if (!link || link->linkType != dropDownLinkType)
            continue;
        auto view = MarkupView::create(link->boxTansformedRect);
        view->pageID = page;
        view->linkID = link->linkID;
        // Its text follows a page drawn smaller than its size, as the reader's own drop-down does.
        view->boxPageRect = link->boxPageRect;
        view->setTag(static_cast<int>(link->linkID));
        auto answer = answers::reviewedAnswerForLink(answers, link->linkID);
        view->sdkFIBVO = answer;
        view->updateForDropDownWithInputText(
            answer && !answer->text.empty() ? answer->text : teacherReviewLocalizedString("SELECT_KEY"),
            link->properties);
        // The view is stored on the link itself, because the renderer is given the page's links,
        // not these views.
        link->iconView = view;
        held.push_back(view);
        // Only a drop-down that holds the learner's answer reacts to a tap.
        view->removeTargets(ui::ControlEvent::AllEvents);
        view->setUserInteractionEnabled(answer != nullptr);
        if (!answer)
            continue;
        // The handler recovers the tapped view through shared_from_this and passes it to the
        // reader, unless this object is gone.
        view->addTarget(ui::ControlEvent::TouchUpInside, [this, alive](ui::Control& control) {
            if (!alive.expired())
                m_reader.didTapOnSubmittedDropDown(std::static_pointer_cast<MarkupView>(control.shared_from_this()));
        });
        // Instant feedback is shown for each answered drop-down.
        m_reader.compareAndShowInstantFeedbackForDropDownLink(*link, *answer);
    }
    // The markups are drawn only when the page has at least one drop-down.
    if (!held.empty())
        m_context.renderer->drawMarkups(links, page);
}

std::vector<std::shared_ptr<ui::View>>& ReaderTeacherReview::holdReviewViewsOfPage(int64_t page)
{
    // Views of pages that left the screen go; a page drawn again gets fresh ones.
    std::set<int64_t> onScreen { page };
    if (m_context.renderer) {
        for (const auto& shown : m_context.renderer->getActivePages())
            onScreen.insert(shown.pageID);
    }
    std::erase_if(m_reviewPageViews, [&](const auto& entry) { return !onScreen.count(entry.first); });
    auto& held = m_reviewPageViews[page];
    held.clear();
    return held;
}

// MARK: - Renderer answers in review

void ReaderTeacherReview::didUpdateFibArray(const std::vector<std::shared_ptr<SDKFIBVO>>& answers)
{
    // Each answer is edited on its page in the panel. Only the page of the first answer is drawn
    // again.
    if (answers.empty())
        return;
    if (auto& panel = m_teacherAnnotationController) {
        for (const auto& answer : answers)
            editAnswerOnItsPage(*panel, answer);
    }
    refreshTeacherReviewPage(base::integerValue(answers.front()->pageIdentifier));
}

void ReaderTeacherReview::didTapOnTeacherComment(const std::vector<std::shared_ptr<SDKFIBVO>>& answers)
{
    if (answers.empty())
        return;
    // The panel holds all of the tapped answers, while the note opens for the first one.
    if (auto& panel = m_teacherAnnotationController)
        panel->selectedFibArray = answers;
    showNoteForTeacherCommentWithFib(answers.front());
}

// MARK: - Page label and page buttons

std::vector<std::string> ReaderTeacherReview::getSortedPageArrayOfStudentSubmitedUgc() const
{
    std::vector<std::string> keys;
    // The keys come from the panel's page dictionary, and sortedTeacherReviewPageKeys orders them.
    if (m_teacherAnnotationController && m_teacherAnnotationController->studentPageUGCDictionary) {
        for (const auto& [key, records] : *m_teacherAnnotationController->studentPageUGCDictionary)
            keys.push_back(key);
    }
    return sortedTeacherReviewPageKeys(std::move(keys));
}

std::vector<std::string> ReaderTeacherReview::getSortedFolioPagesArrayOfStudentSubmitedUgc() const
{
    std::vector<std::string> keys;
    for (const auto& [folio, page] : m_studentFolioPagesUGCData)
        keys.push_back(folio);
    return sortedTeacherReviewFolioKeys(std::move(keys));
}

std::shared_ptr<ui::Label> ReaderTeacherReview::getTeacherViewPlayerActionBarItemLabelWithTag(int tag) const
{
    // A label is looked for only when the top bar is the teacher bar.
    const auto& bar = m_context.penToolActionBarView;
    if (!bar || bar->tag() != TeacherBar)
        return nullptr;
    for (const auto& item : bar->getTappableItems()) {
        if (item->tag() != tag)
            continue;
        // The last label among the item's direct subviews is returned. For example, with two
        // labels the second one wins.
        std::shared_ptr<ui::Label> last;
        for (const auto& subview : item->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(subview))
                last = label;
        }
        return last;
    }
    return nullptr;
}

void ReaderTeacherReview::updateTeacherReviewUI()
{
    // The label lists the display numbers of every page on screen.
    if (auto label = getTeacherViewPlayerActionBarItemLabelWithTag(PlayerItemPageNumber)) {
        std::vector<std::string> displayNumbers;
        if (m_context.renderer) {
            for (const auto& page : m_context.renderer->getActivePages())
                displayNumbers.push_back(page.displayNum);
        }
        label->setText(teacherReviewPageLabelText(teacherReviewLocalizedString("PAGE"), displayNumbers));
    }
    // The page buttons are updated even when there is no label.
    enableDisableTeacherReviewControls();
}

void ReaderTeacherReview::enableDisableTeacherReviewControls()
{
    // Without a label the text stays empty. The buttons are then judged from the sorted folios and
    // the count of pages on screen.
    std::optional<std::string> labelText;
    if (auto label = getTeacherViewPlayerActionBarItemLabelWithTag(PlayerItemPageNumber))
        labelText = label->text();
    const size_t shownPages = m_context.renderer ? m_context.renderer->getActivePages().size() : 0;
    auto buttons = teacherReviewPageButtons(labelText, teacherReviewLocalizedString("PAGE"),
        getSortedFolioPagesArrayOfStudentSubmitedUgc(), shownPages);
    setItemEnabled(m_reader.getPenToolItemWithTag(PlayerItemPreviousPage), buttons.previousEnabled);
    setItemEnabled(m_reader.getPenToolItemWithTag(PlayerItemNextPage), buttons.nextEnabled);
}

void ReaderTeacherReview::didClickOnPageButton(int tag)
{
    // The target comes from the pages with work and the page ids on screen. When there is no
    // target, nothing happens.
    if (auto target = teacherReviewPageButtonTarget(tag, getSortedPageArrayOfStudentSubmitedUgc(), activePageIDs()))
        didSelectNavigatePageButtonForTeacherReview(*target);
}

void ReaderTeacherReview::didSelectNavigatePageButtonForTeacherReview(const std::string& pageNumber)
{
    if (m_context.renderer)
        m_context.renderer->navigateToPageNumber(pageNumber);
}

void ReaderTeacherReview::didStudentPopUpOpen(bool open)
{
    // While the learner pop-up is open, the renderer takes no touches.
    if (m_context.renderer && m_context.renderer->isViewLoaded())
        m_context.renderer->view()->setUserInteractionEnabled(!open);
}

bool ReaderTeacherReview::isLoadedPageContainsUGC() const
{
    const auto shown = activePageIDs();
    // Anything but exactly one page on screen, whether a spread or none, counts as holding work.
    if (shown.size() != 1)
        return true;
    // The page on screen is looked up among the pages with work: its id is a page number,
    // which the printed folios need not equal.
    const auto pages = getSortedPageArrayOfStudentSubmitedUgc();
    return std::find(pages.begin(), pages.end(), shown.front()) != pages.end();
}

std::optional<std::string> ReaderTeacherReview::getNextPageNumberToNavigateWithUGC() const
{
    auto label = getTeacherViewPlayerActionBarItemLabelWithTag(PlayerItemPageNumber);
    if (!label)
        return std::nullopt;
    const auto folios = getSortedFolioPagesArrayOfStudentSubmitedUgc();
    // The folios on screen are read back from the label text.
    const auto shown = teacherReviewShownFolios(label->text(), teacherReviewLocalizedString("PAGE"), folios);
    if (shown.empty())
        return std::nullopt;
    // The position of the first folio shown in the folio list is used as an index into the page
    // list. For example, with folios {"ii","3","7"}, pages {"2","5","9"} and "3" shown, the
    // position is 1 and "5" is returned. A position past the end of the page list gives nothing.
    const auto position = static_cast<size_t>(std::find(folios.begin(), folios.end(), shown.front()) - folios.begin());
    const auto pages = getSortedPageArrayOfStudentSubmitedUgc();
    if (position >= pages.size())
        return std::nullopt;
    return pages[position];
}

// MARK: - The reader's own records, drawn again

void ReaderTeacherReview::updateUGCForBook(int64_t bookID)
{
    // Only the open book is redrawn, and only when there is a renderer.
    if (!m_context.renderer || !m_context.currentBook || bookID != m_context.bookID)
        return;
    const bool pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook) != nullptr;
    for (const auto& page : m_context.renderer->getActivePages()) {
        if (pageBook)
            updateUGCsOnPageNumber(std::to_string(page.pageID), page.displayNum);
        else
            updateUGCsOnPageNumber(std::to_string(page.fileIndex), std::to_string(page.fileIndex));
    }
}

void ReaderTeacherReview::updateUGCsOnPageNumber(const std::string& pageID, const std::string& displayNumber)
{
    auto store = m_context.dbManager;
    if (!store || !m_context.renderer)
        return;
    const std::string bookID = std::to_string(m_context.bookID);
    // With no user, user id 0 is used for every lookup.
    const int64_t userID = m_context.user ? m_context.user->numericUserID() : 0;
    std::vector<std::shared_ptr<SDKUGCVO>> records;
    auto append = [&records](const auto& list) { records.insert(records.end(), list.begin(), list.end()); };
    // Page books get protractors, pen drawings and text annotations. An EPUB with a nonzero layout
    // gets pen drawings only. Highlights and bookmarks are added for every book.
    if (std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook)) {
        append(store->protractorForPageID(pageID, displayNumber, bookID, userID));
        append(store->pentoolDrawingForPageID(pageID, displayNumber, bookID, userID));
        append(store->textAnnotationVOForPageID(pageID, displayNumber, bookID, userID));
    } else if (auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_context.currentBook); epub && epub->meta.layout != 0) {
        append(store->pentoolDrawingForPageID(pageID, displayNumber, bookID, userID));
    }
    append(store->highlightForPageID(pageID, displayNumber, bookID, userID));
    append(store->bookmarkForPageID(pageID, displayNumber, bookID, userID));
    // The combined list for the page is handed to the renderer in one call.
    m_context.renderer->updateUGC(records, base::integerValue(pageID));
}

} // namespace lectoro
