// Saving the review (Done, the learner-name item, and before moving to another learner),
// leaving review without saving, and the learner's own submission.
//
// A save whose session expired renews the token once and repeats once; a second expiry,
// or nobody able to renew, ends the session with the overlay removed.

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceRetry.h"
#include "LectoroSDKWithReader/readersdk/PenToolController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKUGCVO.h"
#include "LectoroSDKWithReader/teacherreview/ReaderTeacherReview.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewLearner.h"
#include "LectoroSDKWithReader/teacherreview/TeacherReviewReader.h"
#include "platform/base/Strings.h"
#include "platform/ui/AlertController.h"

namespace lectoro {

namespace {

// Returns a copy of the text with each byte upper-cased. The cast to unsigned char keeps
// std::toupper defined for bytes above 127.
std::string upperCased(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// MARK: - Sending the review

void ReaderTeacherReview::didSelectDoneForTeacherReview()
{
    // Without a panel, or without a chosen learner, there is neither work nor a learner to save it
    // for, so Done does nothing.
    if (!m_teacherAnnotationController || !m_teacherAnnotationController->selectedLearnerID)
        return;
    didSelectDoneForTeacherReviewWithUpdatedAnotations(
        m_teacherAnnotationController->getAnotationToSave(), *m_teacherAnnotationController->selectedLearnerID);
}

void ReaderTeacherReview::didSelectDoneForTeacherReviewWithUpdatedAnotations(
    const TeacherReviewRecordList& records, const std::string& learnerID)
{
    // The Done flag decides what a success does: when set, the review ends and the submitted alert
    // appears; when clear, the review stays open. A pending move and a spent renewal are cleared
    // so this save never inherits them from an earlier one.
    m_doneButtonSelectedForTeacherReview = true;
    m_moveAfterSave.reset();
    m_saveIsRepeat = false;
    sendTeacherReview(records, learnerID);
}

void ReaderTeacherReview::saveTeacherReviewedDataWhenUseTapOnStudentname()
{
    if (!m_teacherAnnotationController || !m_teacherAnnotationController->selectedLearnerID)
        return;
    // A tap on the learner name drops any pending next or previous move. Success then runs the
    // review action instead of jumping to another learner.
    m_moveAfterSave.reset();
    saveTeacherReviewedDataWhenUseTapOnStudentnameForAnnotations(
        m_teacherAnnotationController->getAnotationToSave(), *m_teacherAnnotationController->selectedLearnerID);
}

void ReaderTeacherReview::saveTeacherReviewedDataWhenUseTapOnStudentnameForAnnotations(
    const TeacherReviewRecordList& records, const std::string& learnerID)
{
    // Unlike Done, this leaves m_moveAfterSave as the caller set it. saveBeforeMovingToLearner
    // sets it just before calling here, and the success handler reads it.
    m_doneButtonSelectedForTeacherReview = false;
    m_saveIsRepeat = false;
    sendTeacherReview(records, learnerID);
}

void ReaderTeacherReview::sendTeacherReview(const TeacherReviewRecordList& records, const std::string& learnerID)
{
    // The sent records are kept so that a success can tell the panel exactly which ones the
    // service now holds.
    m_recordsBeingSaved = records;
    // The overlay goes up before the sync check, so the failure path, which removes it, always
    // finds one to remove.
    addIndicatorViewForTeacherReview();
    if (!m_context.dataSyncManager) {
        // Nothing can carry the save: report it as the failure it is.
        didFailedToSaveStudentAnotationWithError(base::Error::make("TeacherReview", 0, "No sync client"));
        return;
    }
    base::Value::List annotation;
    // Null records are skipped. Each remaining record becomes one dictionary entry in the list
    // sent to the service.
    for (const auto& record : records) {
        if (record)
            annotation.push_back(record->toUGCDictionary());
    }
    // The answer comes back later through the reader's sync delegate, to
    // didSavedStudentAnotationSuccessfully or didFailedToSaveStudentAnotationWithError. With no
    // user, an empty token is sent.
    m_context.dataSyncManager->saveTeacherAnnotationsForAnnotation(base::Value(std::move(annotation)), learnerID,
        m_context.bookID, m_reader.dataSyncDelegate(), m_context.user ? m_context.user->userToken : std::string());
}

// MARK: - The save's answer

void ReaderTeacherReview::didSavedStudentAnotationSuccessfully()
{
    // What the service now holds is not sent again.
    if (m_teacherAnnotationController)
        m_teacherAnnotationController->didSaveAnotations(m_recordsBeingSaved);
    m_recordsBeingSaved.clear();
    m_saveIsRepeat = false;
    auto renderer = m_context.renderer;
    if (renderer)
        renderer->disableTeacherReviewMode();

    // A save from the learner name or before a move: the overlay goes, the mode resets and touches
    // come back. The review itself is not torn down.
    if (!m_doneButtonSelectedForTeacherReview) {
        removeIndicatorViewForTeacherReview();
        m_context.activeMode = ReaderActiveModeNone;
        if (renderer && renderer->isViewLoaded())
            renderer->view()->setUserInteractionEnabled(true);
        // m_moveAfterSave holds true for next and false for previous. For example, after
        // saveBeforeMovingToLearner(true) succeeds, the panel jumps to the next learner and
        // actionForTeacherReview is skipped.
        if (auto next = m_moveAfterSave) {
            m_moveAfterSave.reset();
            if (m_teacherAnnotationController) {
                if (*next)
                    m_teacherAnnotationController->jumpToNextStudent();
                else
                    m_teacherAnnotationController->jumpToPreviousStudent();
            }
            return;
        }
        actionForTeacherReview();
        return;
    }

    // A Done save ends the review: the pen is switched off, the pen tool is dropped, and the
    // teacher's annotations and the overlay are removed before the confirmation.
    m_doneButtonSelectedForTeacherReview = false;
    m_context.activeMode = ReaderActiveModeNone;
    if (renderer)
        renderer->setPenDrawingModeEnabled(false);
    m_penToolController.reset();
    if (renderer && renderer->isViewLoaded())
        renderer->view()->setUserInteractionEnabled(true);
    removeTeacherAnnotation();
    removeIndicatorViewForTeacherReview();
    // The alert can be answered after this object is gone. The weak copy of m_alive has expired by
    // then, and the page reload is skipped.
    std::weak_ptr<int> alive = m_alive;
    AlertView::sharedManager().presentAlertWithTitle({}, teacherReviewLocalizedString("DATA_SUBMITTED_SUCCESSFULLY"),
        std::vector<std::string> { "Ok" }, m_reader.presentingController(), [this, alive](int64_t, const std::string&) {
            if (!alive.expired())
                loadPagesBeforeTeacherReview();
        });
}

// Returns false only when the error is not an expired session, so the caller handles it in its
// usual way. In every other case it returns true, having either ended the session or asked for a
// renewal.
bool ReaderTeacherReview::handleExpiredSession(const base::Error& error, std::function<void()> repeat, bool isRepeat)
{
    if (!isExpiredSessionError(error))
        return false;
    const bool autoLogin = m_context.settings && m_context.settings->isAutoLoginEnabled();
    auto endSession = [this] {
        removeIndicatorViewForTeacherReview();
        m_reader.showSessionExpiredAlert();
    };
    // One renewal and one repeat: a renewed token refused again ends the session.
    if (isRepeat || !autoLogin) {
        endSession();
        return true;
    }
    std::weak_ptr<int> alive = m_alive;
    // The token to renew comes from the error's expiredToken entry. It falls back to the current
    // user's token, or to an empty string when there is no user.
    const std::string expiredToken = error.userInfo["expiredToken"].asString().value_or(
        m_context.user ? m_context.user->userToken : std::string());
    bool asked = m_reader.refreshUserTokenForExpiredToken(
        expiredToken, [alive, repeat = std::move(repeat), endSession](bool renewed) {
            if (alive.expired())
                return;
            if (renewed)
                repeat();
            else
                endSession();
        });
    // Nobody can renew the token: never a permanent overlay.
    if (!asked)
        endSession();
    return true;
}

void ReaderTeacherReview::didFailedToSaveStudentAnotationWithError(const base::Error& error)
{
    // The repeat builds the records again from the panel rather than reusing m_recordsBeingSaved,
    // so edits made while the renewal ran are sent too. It marks itself as the repeat first, so a
    // second expiry ends the session.
    const bool handled = handleExpiredSession(
        error,
        [this] {
            m_saveIsRepeat = true;
            auto& panel = m_teacherAnnotationController;
            if (!panel || !panel->selectedLearnerID) {
                removeIndicatorViewForTeacherReview();
                return;
            }
            m_recordsBeingSaved = panel->getAnotationToSave();
            base::Value::List annotation;
            for (const auto& record : m_recordsBeingSaved)
                annotation.push_back(record->toUGCDictionary());
            if (!m_context.dataSyncManager)
                return;
            m_context.dataSyncManager->saveTeacherAnnotationsForAnnotation(base::Value(std::move(annotation)),
                *panel->selectedLearnerID, m_context.bookID, m_reader.dataSyncDelegate(),
                m_context.user ? m_context.user->userToken : std::string());
        },
        m_saveIsRepeat);
    if (handled)
        return;
    // Any other error clears the repeat flag and removes the overlay. The user then chooses
    // between cancel and retry.
    m_saveIsRepeat = false;
    removeIndicatorViewForTeacherReview();
    showSaveFailureDialog();
}

void ReaderTeacherReview::showSaveFailureDialog()
{
    auto presenter = m_reader.presentingController();
    if (!presenter)
        return;
    // The kind of save that failed is captured now, so each button acts for that kind even after
    // the flag changes.
    const bool fromDone = m_doneButtonSelectedForTeacherReview;
    auto alert = ui::AlertController::create(teacherReviewLocalizedString("ALERT_BUTTON"),
        teacherReviewLocalizedString("FAILED_TO_SAVE_STUDENT_ANOTATION"), ui::AlertControllerStyle::Alert);
    std::weak_ptr<int> alive = m_alive;
    auto cancel = ui::AlertAction::create(upperCased(teacherReviewLocalizedString("CANCEL")),
        ui::AlertActionStyle::Default, [this, alive, fromDone](ui::AlertAction&) {
            if (alive.expired())
                return;
            // Cancel drops any pending move, so the same learner stays. After a failed Done the
            // review ends without saving; otherwise the review action runs.
            m_moveAfterSave.reset();
            if (fromDone) {
                endReviewWithoutSaving();
            } else {
                actionForTeacherReview();
            }
        });
    // Retry reads the panel's current records and starts a fresh save of the same kind, which
    // allows one renewal again. A non-Done retry keeps m_moveAfterSave, so a pending move still
    // follows success.
    auto retry = ui::AlertAction::create(teacherReviewLocalizedString("RETRY"), ui::AlertActionStyle::Default,
        [this, alive, fromDone](ui::AlertAction&) {
            auto& panel = m_teacherAnnotationController;
            if (alive.expired() || !panel || !panel->selectedLearnerID)
                return;
            if (fromDone) {
                didSelectDoneForTeacherReviewWithUpdatedAnotations(
                    panel->getAnotationToSave(), *panel->selectedLearnerID);
            } else {
                saveTeacherReviewedDataWhenUseTapOnStudentnameForAnnotations(
                    panel->getAnotationToSave(), *panel->selectedLearnerID);
            }
        });
    // Cancel is added before retry, and both get black titles.
    for (const auto& action : { cancel, retry }) {
        action->setTitleTextColor(ui::Color::black());
        alert->addAction(action);
    }
    presenter->presentViewController(alert, true, {});
}

// MARK: - Leaving without saving

void ReaderTeacherReview::endReviewWithoutSaving()
{
    // The same teardown as a successful Done, but with no alert, and the pages from before the
    // review load at once.
    auto renderer = m_context.renderer;
    m_context.activeMode = ReaderActiveModeNone;
    if (renderer)
        renderer->setPenDrawingModeEnabled(false);
    m_penToolController.reset();
    if (renderer && renderer->isViewLoaded())
        renderer->view()->setUserInteractionEnabled(true);
    removeTeacherAnnotation();
    removeIndicatorViewForTeacherReview();
    loadPagesBeforeTeacherReview();
}

void ReaderTeacherReview::backToStudentList()
{
    // Review mode is switched off in the renderer before the teardown. The panel is then shown
    // again.
    if (m_context.renderer)
        m_context.renderer->disableTeacherReviewMode();
    endReviewWithoutSaving();
    // The panel keeps the unsaved review of its learner.
    if (m_teacherAnnotationController)
        presentController(m_teacherAnnotationController);
}

// MARK: - Next and previous learner

void ReaderTeacherReview::jumpToNextStudent()
{
    saveBeforeMovingToLearner(true);
}

void ReaderTeacherReview::jumpToPreviousStudent()
{
    saveBeforeMovingToLearner(false);
}

void ReaderTeacherReview::saveBeforeMovingToLearner(bool next)
{
    auto& panel = m_teacherAnnotationController;
    // Nothing happens without a panel, or when there is no learner in the chosen direction.
    if (!panel || !(next ? panel->isAvailableNextStudent() : panel->isAvailablePreviousStudent()))
        return;
    auto records = panel->getAnotationToSave();
    // With nothing to save, or no learner selected, the move happens at once and no request is
    // sent.
    if (records.empty() || !panel->selectedLearnerID) {
        if (next)
            panel->jumpToNextStudent();
        else
            panel->jumpToPreviousStudent();
        return;
    }
    // The review of the learner on screen is saved first; the move follows its success.
    m_moveAfterSave = next;
    saveTeacherReviewedDataWhenUseTapOnStudentnameForAnnotations(records, *panel->selectedLearnerID);
}

// MARK: - The learner's submission

void ReaderTeacherReview::showAlert(const std::string& titleKey, const std::string& messageKey)
{
    // An empty key gives empty text instead of a lookup, so a title-only or message-only alert can
    // be shown.
    AlertView::sharedManager().presentAlertWithTitle(titleKey.empty() ? std::string() : teacherReviewLocalizedString(titleKey),
        messageKey.empty() ? std::string() : teacherReviewLocalizedString(messageKey),
        std::vector<std::string> { teacherReviewLocalizedString("OK") }, m_reader.presentingController(), {});
}

void ReaderTeacherReview::actionForSubmitAnotation()
{
    const std::string bookID = std::to_string(m_context.bookID);
    bool allowed = false;
    if (m_context.dbManager && m_context.user) {
        const int64_t userID = m_context.user->numericUserID();
        // The class association picks which local check applies: the class check, or the
        // fill-in-blank check for the book and user.
        allowed = m_context.hasClassAssociation ? m_context.dbManager->isSubmitAnotationAllowedForBookID(bookID, userID)
                                                : m_context.dbManager->isSubmitAnotationAllowedForFibForBookID(bookID, userID);
    }
    if (!allowed) {
        showAlert("NO_DATA", "NO_DATA_TO_SUBMIT");
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    const std::string yes = teacherReviewLocalizedString("YES_ALERT_BUTTON");
    AlertView::sharedManager().presentAlertWithTitle(teacherReviewLocalizedString("SUBMIT_DATA"),
        teacherReviewLocalizedString("ANSWER_WILL_BE_SUBMITTED_AND_CANNOT_BE_CHANGED"),
        std::vector<std::string> { yes, teacherReviewLocalizedString("NO_ALERT_BUTTON") },
        m_reader.presentingController(), [this, alive, yes](int64_t, const std::string& title) {
            // Only the button whose title equals the captured localized Yes submits.
            if (alive.expired() || title != yes)
                return;
            m_submitIsRepeat = false;
            submitToService(false);
            // The top and bottom bars leave the screen as soon as the request is sent, not when it
            // is answered.
            m_reader.moveTopAndBottomOffScreen();
        });
}

void ReaderTeacherReview::submitToService(bool isRepeat)
{
    // The flag is read by the failure handler: true means this is the single repeat after a
    // renewal.
    m_submitIsRepeat = isRepeat;
    // A missing client or user is reported as a failure. It is not an expired session, so it ends
    // in the failure alert.
    if (!m_context.dataSyncManager || !m_context.user) {
        didFailedToSubmitAnotationWithError(base::Error::make("TeacherReview", 0, "No sync client"));
        return;
    }
    m_context.dataSyncManager->submitAnotationForBookID(m_context.bookID, m_context.user->numericUserID(),
        m_reader.dataSyncDelegate(), m_context.user->userToken);
}

void ReaderTeacherReview::didSubmitedAnotationSuccessfully()
{
    m_submitIsRepeat = false;
    // The local record is marked with the same class-association choice that
    // actionForSubmitAnotation used for its check.
    if (m_context.dbManager && m_context.user) {
        const std::string bookID = std::to_string(m_context.bookID);
        const int64_t userID = m_context.user->numericUserID();
        if (m_context.hasClassAssociation)
            m_context.dbManager->submitAnotationForBookID(bookID, userID);
        else
            m_context.dbManager->submitAnotationForFibForBookID(bookID, userID);
    }
    showAlert("YOUR_DATA_HAS_BEEN_SUCCESSFULLY_SAVED", {});
    m_reader.relaodPageUGCForActivePages();
    m_reader.updateClearAllFIBsButtonStatus();
}

void ReaderTeacherReview::didFailedToSubmitAnotationWithError(const base::Error& error)
{
    // The repeat submits with isRepeat true, so a second expiry ends the session instead of
    // renewing again.
    if (handleExpiredSession(error, [this] { submitToService(true); }, m_submitIsRepeat))
        return;
    m_submitIsRepeat = false;
    // With a connection, the service's error description is shown, passed through localization.
    // Without one, the fixed no-internet message is shown.
    if (LectoroNetworkManager::getInstance().isInternetAvailable()) {
        AlertView::sharedManager().presentAlertWithTitle(teacherReviewLocalizedString("FAILED_TO_SUBMIT_ANOTATIONS"),
            teacherReviewLocalizedString(error.localizedDescription()),
            std::vector<std::string> { teacherReviewLocalizedString("OK") }, m_reader.presentingController(), {});
        return;
    }
    showAlert("FAILED_TO_SUBMIT_ANOTATIONS", "INTERNET_UNAVAILABLE_MESSAGE");
}

} // namespace lectoro
