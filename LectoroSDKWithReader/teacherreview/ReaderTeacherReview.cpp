/*
 * Runs the reader's teacher review: a class picker is presented first, choosing a class closes it
 * and presents a learner panel, each learner's annotations are fetched from the service, and
 * choosing a learner's pages puts the reader into review mode until removeTeacherAnnotation slides
 * the review bars away. The reader context is the shared state: its activeMode marks review, and
 * its user, book, renderer and settings feed the fetches and page moves. Callbacks that outlive a
 * call capture this raw together with a weak copy of m_alive, and either check that copy or are
 * posted with it. actionForTeacherReview records the active pages that
 * loadPagesBeforeTeacherReview later returns to.
 */
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceInterface.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceRetry.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/RecordCoding.h"
#include "LectoroSDKWithReader/teacherreview/TeacherAnnotationViewController.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewClassListViewController.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewPanelBridge.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewReader.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewViewController.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"

namespace lectoro {

// The bridge is made with a reference to this object; the destructor detaches it.
ReaderTeacherReview::ReaderTeacherReview(ReaderContext& context, TeacherReviewReader& reader)
    : m_context(context)
    , m_reader(reader)
    , m_panelBridge(std::make_shared<TeacherReviewPanelBridge>(*this))
{
}

bool ReaderTeacherReview::isReviewRunning() const
{
    // Review counts as running only while the context's active mode is teacher review;
    // removeAnnotationController and removeTeacherAnnotation change that mode.
    return m_context.activeMode == ReaderActiveModeTeacherReview;
}

ReaderTeacherReview::~ReaderTeacherReview()
{
    m_panelBridge->detach();
    // A panel that outlives the reader (still presented, or held by a test) must not call
    // back into it.
    if (m_teacherAnnotationController) {
        m_teacherAnnotationController->RemoveAnnotataionController = nullptr;
        m_teacherAnnotationController->DidTapOnChangeClassButton = nullptr;
        m_teacherAnnotationController->FetchEachLearnerData = nullptr;
        m_teacherAnnotationController->LearnerSelectionAction = nullptr;
    }
}

std::shared_ptr<ui::View> ReaderTeacherReview::readerView() const
{
    auto presenter = m_reader.presentingController();
    // Null when the reader has no presenting controller.
    return presenter ? presenter->view() : nullptr;
}

// MARK: - Entry

void ReaderTeacherReview::actionForTeacherReview()
{
    auto picker = TeacherReviewClassListViewController::create();
    // Weak copies of m_alive let the picker's callbacks tell whether this object still exists; the
    // raw this they also capture is used only after that check.
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<TeacherReviewClassListViewController> weakPicker = picker;
    picker->RemoveAnnotataionController = [this, alive] {
        if (!alive.expired())
            removeAnnotationController();
    };
    picker->DidSelectClassName = [this, alive, weakPicker](const std::string& title, const base::Value& learners) {
        auto shown = weakPicker.lock();
        // A selection that arrives after this object or the picker is gone is ignored.
        if (alive.expired() || !shown)
            return;
        // The panel is presented from the reader once the picker has left it.
        shown->closeViewController([this, alive, title, learners] {
            if (!alive.expired())
                actionForTeacherReviewLearnerList(title, learners);
        });
    };

    // Ids are 64-bit; an id that is no number has no classes (it must not read as user 0).
    std::vector<std::shared_ptr<SDKBookClassInfoVO>> classes;
    auto userID = m_context.user ? coding::readId(base::Value(m_context.user->userID)) : std::nullopt;
    // Without a database manager or a readable id, the picker gets an empty class list.
    if (m_context.dbManager && userID)
        classes = m_context.dbManager->bookClassInfoArrayForBookID(std::to_string(m_context.bookID), *userID);
    picker->setClassesWithClassesInfoArray(classes);

    m_reader.moveTopAndBottomOffScreen();
    // The pages showing before review are kept for loadPagesBeforeTeacherReview; without a
    // renderer the list is empty and that return does nothing.
    m_activePageBeforeStudentReviewMode = m_context.renderer ? m_context.renderer->getActivePages() : std::vector<RendererPage> {};
    // The picker is held in m_classPicker as well as by its presentation.
    m_classPicker = picker;
    presentController(picker);
}

void ReaderTeacherReview::actionForTeacherReviewLearnerList(const std::string& classTitle, const base::Value& studentList)
{
    if (m_teacherAnnotationController) {
        // The previous class's panel goes; its late answers must not reach the reader.
        m_teacherAnnotationController->FetchEachLearnerData = nullptr;
        m_teacherAnnotationController->LearnerSelectionAction = nullptr;
        m_teacherAnnotationController->setDelegate({});
    }
    auto panel = TeacherReviewViewController::create();
    m_teacherAnnotationController = panel;
    panel->themeVo = m_context.theme;
    panel->setDelegate(teacherReviewDelegate());
    const auto* learners = studentList.asList();
    // A learner value that is not a list gives the panel an empty list.
    panel->setDataWithClassName(classTitle, learners ? *learners : base::Value::List {});

    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<TeacherReviewViewController> weakPanel = panel;
    panel->RemoveAnnotataionController = [this, alive] {
        if (!alive.expired())
            removeAnnotationController();
    };
    // Changing class starts again from a fresh picker, whose selection later replaces this panel.
    panel->DidTapOnChangeClassButton = [this, alive] {
        if (!alive.expired())
            actionForTeacherReview();
    };
    // Called on a background queue: nothing of the reader is touched before the hop.
    panel->FetchEachLearnerData = [this, alive, weakPanel](const std::string& name, const std::string& learnerID) {
        base::RunLoop::main().post(alive, [this, weakPanel, name, learnerID] {
            actionForTeacherReviewForLearner(name, learnerID, weakPanel, false);
        });
    };
    panel->LearnerSelectionAction = [this, alive](const base::Value& pages, const std::string& learnerID) {
        if (alive.expired())
            return;
        // Review mode is set before the learner's pages are applied, and the next/previous learner
        // buttons are updated after them.
        m_context.activeMode = ReaderActiveModeTeacherReview;
        setSelectedLearnerData(pages, learnerID);
        updateNextPrevStudentButtonStatus();
    };
    presentController(panel);
}

void ReaderTeacherReview::presentController(const std::shared_ptr<ui::ViewController>& controller)
{
    auto presenter = m_reader.presentingController();
    // Nothing is presented when the reader has no presenting controller. The controller is wrapped
    // in a navigation controller with its bar hidden and shown over the current context; on iPad
    // its popover, when there is one, has no arrow and is anchored to the reader's view.
    if (!presenter)
        return;
    auto navigation = ui::NavigationController::create(controller);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    navigation->setNavigationBarHidden(true);
    if (ui::Environment::current().isPad()) {
        if (auto* popover = navigation->popoverPresentationController()) {
            popover->setPermittedArrowDirections(ui::PopoverArrowDirection::None);
            popover->setSourceView(presenter->view());
        }
    }
    presenter->presentViewController(navigation, true, [] { });
    // Lay the presented screen out now, so its table shows (and claims) its rows at once.
    if (auto view = navigation->viewIfLoaded()) {
        view->setNeedsLayout();
        view->layoutIfNeeded();
    }
}

void ReaderTeacherReview::removeAnnotationController()
{
    // Leaving a panel keeps review mode while the pen tool bar exists and returns to no mode
    // otherwise.
    m_context.activeMode = m_context.penToolActionBarView ? ReaderActiveModeTeacherReview : ReaderActiveModeNone;
}

// MARK: - Learners

void ReaderTeacherReview::didSelectLearner(const std::string& learnerName, const std::string& learnerID)
{
    // Only a weak reference to the current panel goes into the hop, so a panel that is replaced or
    // closed meanwhile gets no result.
    std::weak_ptr<TeacherReviewViewController> panel = m_teacherAnnotationController;
    base::RunLoop::main().post(std::weak_ptr<int>(m_alive), [this, panel, learnerName, learnerID] {
        actionForTeacherReviewForLearner(learnerName, learnerID, panel, false);
    });
}

void ReaderTeacherReview::actionForTeacherReviewForLearner(const std::string& learnerName, const std::string& learnerID,
    std::weak_ptr<TeacherReviewViewController> panel, bool isRepeat)
{
    auto service = companionFramework()->makeServiceInterface(m_context.baseURL, m_context.clientID);
    // Without a service interface, the panel is told that the learner's fetch failed and nothing
    // is requested.
    if (!service) {
        if (auto shown = panel.lock())
            shown->serviceFailedWithLearnerID(learnerID);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    // A success wraps the response in a dictionary keyed by the learner's id and hands it to the
    // panel from the global queue, not the main one; a panel already gone gets nothing.
    auto succeeded = [service, panel, learnerID](const base::Value& response) {
        base::globalQueue().async([panel, learnerID, response] {
            base::Value::Dictionary result;
            result.set(learnerID, response);
            if (auto shown = panel.lock())
                shown->setSubmittedStudentUGCArray(base::Value(std::move(result)));
        });
    };
    auto failed = [this, alive, service, panel, learnerName, learnerID, isRepeat](const base::Error& error) {
        // Errors other than an expired session only mark the learner as failed.
        if (!isExpiredSessionError(error)) {
            if (auto shown = panel.lock())
                shown->serviceFailedWithLearnerID(learnerID);
            return;
        }
        // A missing or non-string expiredToken becomes an empty string.
        std::string expiredToken = error.userInfo["expiredToken"].asString().value_or(std::string());
        base::RunLoop::main().post(alive, [this, alive, panel, learnerName, learnerID, isRepeat, expiredToken] {
            // One renewal and one repeat: a renewed token that is refused again ends the
            // session instead of asking the host again.
            const bool autoLogin = m_context.settings && m_context.settings->isAutoLoginEnabled();
            if (isRepeat || !autoLogin) {
                m_reader.showSessionExpiredAlert();
                return;
            }
            // Trace: the first fetch (isRepeat false) expires, the token is renewed and the fetch
            // runs again with isRepeat true; if that one expires too, the check above shows the
            // alert.
            bool asked = m_reader.refreshUserTokenForExpiredToken(expiredToken,
                [this, alive, panel, learnerName, learnerID](bool renewed) {
                    if (alive.expired())
                        return;
                    // A refused renewal marks the learner as failed rather than ending the
                    // session.
                    if (renewed)
                        actionForTeacherReviewForLearner(learnerName, learnerID, panel, true);
                    else if (auto shown = panel.lock())
                        shown->serviceFailedWithLearnerID(learnerID);
                });
            // Nobody can renew the token: the session is over, never a silent stall.
            if (!asked)
                m_reader.showSessionExpiredAlert();
        });
    };
    // Without a user, the request goes out with an empty token.
    const std::string token = m_context.user ? m_context.user->userToken : std::string();
    auto request = service->fetchStudentAnnotations(
        token, std::to_string(m_context.bookID), learnerID, m_context.bookVersion, succeeded, failed);
    if (request)
        request->start();
}

void ReaderTeacherReview::setSelectedLearnerData(const base::Value& pages, const std::string& learnerID)
{
    // The panel is dismissed only while something presents it, and before the pages are applied.
    if (m_teacherAnnotationController && m_teacherAnnotationController->presentingViewController())
        m_teacherAnnotationController->dismissViewControllerAnimated(true);
    actionForSelectedLearnerData(pages, learnerID);
}

// MARK: - Exit

void ReaderTeacherReview::removeTeacherAnnotation()
{
    // Review mode ends first. The bar constraints then move by the bar height, the top bar up and
    // the bottom bar down on iPhone only, and the animation block keeps the pages clear, lays the
    // reader out and removes both pen bars.
    m_context.activeMode = ReaderActiveModeNone;
    if (m_teacherAnnotationController && m_teacherAnnotationController->presentingViewController())
        m_teacherAnnotationController->dismissViewControllerAnimated(true);
    const bool pad = ui::Environment::current().isPad();
    if (m_topConstOfTeacherReview)
        m_topConstOfTeacherReview->setConstant(-reviewBarHeight());
    if (!pad && m_bottomConstOfTeacherReview)
        m_bottomConstOfTeacherReview->setConstant(reviewBarHeight());
    std::weak_ptr<int> alive = m_alive;
    ui::View::animate(reviewBarSlideOutDuration, [this, alive] {
        if (alive.expired())
            return;
        keepPagesClearOfReviewBar(true, false);
        keepPagesClearOfReviewBar(false, false);
        if (auto view = readerView())
            view->layoutIfNeeded();
        // Each bar is removed from its view when set, and its pointer in the context is reset
        // either way.
        for (auto* bar : { &m_context.penToolActionBarView, &m_context.penToolActionBottomBarView }) {
            if (*bar)
                (*bar)->removeFromSuperview();
            bar->reset();
        }
    });
    // The player action bars are reset right after the animation is started, not inside its block.
    m_reader.resetAllPlayerActionBar();
}

std::shared_ptr<TeacherAnnotationViewController> ReaderTeacherReview::getTeacherAnnocationViewController() const
{
    // Makes a new controller on each call; it does not return the stored panel.
    return TeacherAnnotationViewController::create();
}

void ReaderTeacherReview::loadPagesBeforeTeacherReview()
{
    // There is nothing to go back to when no pages were recorded.
    if (m_activePageBeforeStudentReviewMode.empty())
        return;
    const RendererPage first = m_activePageBeforeStudentReviewMode.front();
    // Page-based books go back by the first page's id, others by its file index, passed as a
    // string.
    const bool pageBook = std::dynamic_pointer_cast<PXBookVO>(m_context.currentBook) != nullptr;
    auto renderer = m_context.renderer;
    // The renderer and the page are copied into the block, so it never reaches this object.
    ui::View::animate(reviewBarSlideOutDuration, [renderer, first, pageBook] {
        if (renderer)
            renderer->navigateToPageNumber(std::to_string(pageBook ? first.pageID : first.fileIndex));
    });
}

} // namespace lectoro
