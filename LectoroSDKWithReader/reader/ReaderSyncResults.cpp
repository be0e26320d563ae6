// The answers of the reader's own sync client, the alerts they lead to, and the
// expired-session rule: a failure meaning the user's token expired renews the token
// through the delegate (with automatic log-in) and sends the same request once more.
//
// Answers come on whatever thread the sync client's transport answers on. Each one hops
// to the main queue before it looks at the reader, and is dropped once the reader is
// cleared. A request is repeated at most once: when the repeat fails as expired again,
// the reader takes the path of an expired session instead of renewing once more (a
// service that keeps refusing fresh tokens would otherwise loop for ever).

#include "LectoroSDKWithReader/reader/ReaderViewController.h"

#include "LectoroSDKWithReader/annotations/ReaderAnnotations.h"
#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/LectoroNetworkManager.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/StoreFailureAlert.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/reader/ReaderPageOverlays.h"
#include "LectoroSDKWithReader/reader/ServiceFailure.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Strings.h"
#include "platform/base/Thread.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Environment.h"

#include <algorithm>

namespace lectoro {

namespace {

namespace op {
// Each name keys m_repeatedRequests: the failure answer of an operation marks and clears its mark
// under this name, and its success answer clears the same name, so the two must match exactly for
// the one-repeat limit to hold.
constexpr const char* highlightSave = "highlightSave";
constexpr const char* acceptOrReject = "acceptOrReject";
constexpr const char* scormSave = "scormSave";
constexpr const char* scormFetch = "scormFetch";
constexpr const char* ugcFetch = "ugcFetch";
constexpr const char* ugcSynch = "ugcSynch";
constexpr const char* furthestPageFetch = "furthestPageFetch";
} // namespace op

// Writes to the debug log under the reader's tag, so lines from these sync answers show up as the
// reader's own.
void logAsReaderViewController(const std::string& line)
{
    LectoroDebugLog::logWithType(1, "ReaderViewController", line);
}

// The key window's root view controller is showing an alert.
bool rootPresentsAnAlert()
{
    // With no root it answers false. Only the root's direct presentation is checked, so an alert
    // presented above some other presented controller does not count.
    auto root = std::static_pointer_cast<ui::ViewController>(ui::Environment::current().rootViewController());
    if (!root)
        return false;
    return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController()) != nullptr;
}

// Null when there is no root or the root presents nothing; callers then show no alert at all.
std::shared_ptr<ui::ViewController> controllerPresentedByRoot()
{
    auto root = std::static_pointer_cast<ui::ViewController>(ui::Environment::current().rootViewController());
    return root ? root->presentedViewController() : nullptr;
}

} // namespace

// Strings come back unchanged; any other value falls back to its description, so an expired token
// that arrives as a non-string still reaches the renewal call as text.
std::string ReaderViewController::getStringValue(const base::Value& value)
{
    if (auto text = value.asString())
        return *text;
    return value.description();
}

// Runs the work at once when already on the main thread, otherwise posts it there. Holding only a
// weak pointer means a queued answer does not keep a closed reader alive.
void ReaderViewController::answerOnMainQueue(std::function<void(ReaderViewController&)> work)
{
    // Only the reader's identity is read on the answering thread.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The reader is locked and m_cleared is checked when the work runs, not when it is posted, so
    // an answer that arrives just before the reader is cleared is still dropped.
    auto run = [weak, work = std::move(work)] {
        auto locked = weak.lock();
        // The weak pointer came from this object, so casting back to the reader is valid whenever
        // the lock succeeds.
        auto* self = static_cast<ReaderViewController*>(locked.get());
        if (self && !self->m_cleared)
            work(*self);
    };
    if (base::isMainThread())
        run();
    else
        base::RunLoop::main().post(std::move(run));
}

// MARK: - Alerts

void ReaderViewController::showAlertWithTitle(const std::string& title, const std::string& message)
{
    // A panel over the reader (My Data, its share settings) would refuse a second
    // presentation from the reader: the alert goes over whatever stays on top.
    std::shared_ptr<ui::ViewController> presenter = shared_from_this();
    // Walks down the chain of presentations and stops before one that is being dismissed. For
    // example, reader → My Data → share settings presents over share settings, but if share
    // settings is on its way out, it presents over My Data.
    for (auto presented = presenter->presentedViewController(); presented && !presented->isBeingDismissed();
         presented = presented->presentedViewController())
        presenter = presented;
    // A single OK button whose handler does nothing; the alert only informs.
    AlertView::sharedManager().presentAlertWithTitle(title, message,
        std::vector<std::string> { localized("OK") }, presenter, [](int64_t, const std::string&) {});
}

// The expired-session path needs both a non-empty invalidFields dictionary and an expired-session
// error; anything else shows the given title with the error's description, looked up as a
// localization key.
void ReaderViewController::showAlertForError(const base::Error& error, const std::string& title)
{
    const auto* fields = error.userInfo["invalidFields"].asDictionary();
    if (fields && !fields->empty() && isExpiredSessionError(error)) {
        showSessionExpiredAlert();
        return;
    }
    showAlertWithTitle(title, localized(error.localizedDescription()));
}

// The alert shows at most once per reader. An error with no message key sets no flag and returns,
// so a later failure that does have a key can still be told.
void ReaderViewController::didFailToStoreUserContent(const base::Error& error)
{
    auto messageKey = storeFailureMessageKey(error);
    if (m_cleared || m_toldStoreFailure || !messageKey)
        return;
    m_toldStoreFailure = true;
    presentStoreFailureAlert(weak_from_this(), lifetimeToken(), *messageKey, localized);
}

// Skipped while the root already shows an alert, so repeated expiries do not stack notices;
// otherwise the delegate decides how to handle the expiry.
void ReaderViewController::showSessionExpiredAlert()
{
    if (rootPresentsAnAlert())
        return;
    if (auto delegate = m_delegate.lock())
        delegate->didSessionExpiredForReader(*this);
}

// MARK: - The expired-session rule

void ReaderViewController::applyExpiredSessionRule(const SessionFailure& failure)
{
    // The mark is removed whatever the outcome, so it lasts for one answer only. A repeat that
    // fails for some other reason clears it, and a later expiry of the same operation may renew
    // again.
    bool wasRepeat = m_repeatedRequests.erase(failure.operation) > 0;
    // Non-expiry failures go to the operation's own handler; operations that set none, such as the
    // SCORM ones, fail silently here.
    if (!failure.expired) {
        if (failure.otherErrors)
            failure.otherErrors(*this);
        return;
    }
    // An operation may supply its own expiry handling; without one, the shared session-expired
    // alert is used.
    auto expiredWithoutRenewal = [&] {
        if (failure.expiredWithoutRenewal)
            failure.expiredWithoutRenewal(*this);
        else
            showSessionExpiredAlert();
    };
    // Trace: the highlight save fails expired, the token is renewed, the mark is set and the save
    // is sent again; if that also fails expired, the erase above returns true and this branch ends
    // the loop.
    if (wasRepeat) {
        // The renewed token was refused as well: no second renewal.
        expiredWithoutRenewal();
        return;
    }
    // Without settings, or with automatic log-in turned off, there is no renewal at all.
    if (!m_context.settings || !m_context.settings->isAutoLoginEnabled()) {
        expiredWithoutRenewal();
        return;
    }
    auto delegate = m_delegate.lock();
    // With no delegate able to refresh, only failures that ask for it (the furthest-page fetch)
    // raise an alert; every other operation stays silent.
    if (!delegate || !delegate->respondsToRefreshUserToken()) {
        if (failure.alertWithoutRenewalDelegate)
            showSessionExpiredAlert();
        return;
    }
    auto weak = weakSelf();
    // Copied out, because the failure passed in is a local of the answer that will be gone when
    // the renewal callback runs.
    std::string operation = failure.operation;
    auto repeat = failure.repeat;
    // The renewal may answer on any thread, so the result hops to the main thread before it
    // touches the reader, just as sync answers do.
    delegate->refreshUserTokenForUser(m_context.user, failure.expiredToken,
        [weak, operation, repeat](std::shared_ptr<LectoroUser> renewed) {
            auto apply = [weak, operation, repeat, renewed] {
                auto self = weak.lock();
                if (!self || self->m_cleared)
                    return;
                // A null result keeps the old user; the request is still repeated with the old
                // token, and a second expiry then ends at the repeat check above.
                if (renewed)
                    self->m_context.user = renewed;
                // Operations with no repeat, such as the collaboration save, stop here with only
                // the user updated.
                if (!repeat || !self->m_context.user)
                    return;
                // The mark is set before sending, so that the repeat's own failure answer finds it
                // and does not renew a second time.
                self->m_repeatedRequests.insert(operation);
                repeat(*self);
            };
            if (base::isMainThread())
                apply();
            else
                base::RunLoop::main().post(std::move(apply));
        });
}

// Repeated calls name the reader as their delegate, so their answers come back through these same
// methods.
std::weak_ptr<LectoroDataSyncingManagerDelegate> ReaderViewController::syncDelegate()
{
    return std::static_pointer_cast<ReaderViewController>(shared_from_this());
}

// Empty when no user is set; repeats read the token at the time they are sent, so they carry the
// renewed one.
std::string ReaderViewController::currentUserToken() const
{
    return m_context.user ? m_context.user->userToken : std::string();
}

// Zero when no user is set.
int64_t ReaderViewController::currentNumericUserID() const
{
    return m_context.user ? m_context.user->numericUserID() : 0;
}

// MARK: - Failure answers

void ReaderViewController::didSaveHighlightDataFailedWithError(
    const base::Error& error, const base::Value& shareAndRecieveDict, int64_t bookID)
{
    // Everything the answer needs is captured by value, because the work may run later on the main
    // thread.
    answerOnMainQueue([error, shareAndRecieveDict, bookID](ReaderViewController& self) {
        SessionFailure failure;
        failure.operation = op::highlightSave;
        failure.expired = isExpiredSessionError(error);
        // The token the service reported as expired is what the delegate is asked to renew.
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        failure.repeat = [shareAndRecieveDict, bookID](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->saveHighlightData(
                    shareAndRecieveDict, bookID, reader.currentUserToken());
        };
        // When offline, a generic no-internet message replaces the service's error text.
        failure.otherErrors = [error](ReaderViewController& reader) {
            if (LectoroNetworkManager::getInstance().isInternetAvailable())
                reader.showAlertForError(error, localized("FAILED_TO_SAVE_HIGHLIGHT_DATA"));
            else
                reader.showAlertWithTitle(
                    localized("ERROR_ALERT_TITLE"), localized("INTERNET_UNAVAILABLE_MESSAGE"));
        };
        self.applyExpiredSessionRule(failure);
    });
}

void ReaderViewController::didAcceptOrRejectDataFailedWithError(
    const base::Error& error, const std::string& ugcID, bool isAccepted)
{
    answerOnMainQueue([error, ugcID, isAccepted](ReaderViewController& self) {
        // Read once per answer; the iPad shows the shared alerts, the iPhone presents over the
        // root's presented controller.
        const bool pad = ui::Environment::current().isPad();
        SessionFailure failure;
        failure.operation = op::acceptOrReject;
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        failure.repeat = [ugcID, isAccepted](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->acceptOrRejectCollab(
                    ugcID, isAccepted, reader.currentUserToken());
        };
        // On the iPhone nothing is shown when the root already shows an alert or presents nothing;
        // tapping the button closes the reader if it still exists.
        failure.expiredWithoutRenewal = [pad](ReaderViewController& reader) {
            if (pad) {
                reader.showSessionExpiredAlert();
                return;
            }
            if (rootPresentsAnAlert())
                return;
            auto presenter = controllerPresentedByRoot();
            if (!presenter)
                return;
            auto weak = reader.weakSelf();
            AlertView::sharedManager().presentAlertWithTitle(localized("YOUR_SESSION_HAS_EXPIRED"),
                localized("PLEASE_SIGN_IN_AGAIN"), std::vector<std::string> { "Ok" }, presenter,
                [weak](int64_t, const std::string&) {
                    if (auto reader = weak.lock(); reader && !reader->m_cleared)
                        reader->closeReaderForSessionExpiry();
                });
        };
        // On the iPhone this alert appears only if the root presents some controller.
        failure.otherErrors = [error, pad](ReaderViewController& reader) {
            if (pad) {
                reader.showAlertForError(error, localized("FAILED_TO_ACCEPT_OR_REJECT_DATA"));
                return;
            }
            if (auto presenter = controllerPresentedByRoot())
                AlertView::sharedManager().presentAlertWithTitle(localized("FAILED_TO_ACCEPT_OR_REJECT_DATA"),
                    localized(error.localizedDescription()), std::vector<std::string> { localized("OK") },
                    presenter, [](int64_t, const std::string&) {});
        };
        self.applyExpiredSessionRule(failure);
        // My Data is refreshed after every failure, whichever branch the rule took.
        self.refreshMyData();
    });
}

void ReaderViewController::didSaveCollabDataFailedWithError(const base::Error& error)
{
    answerOnMainQueue([error](ReaderViewController& self) {
        SessionFailure failure;
        failure.operation = "collabSave";
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        // The renewed user is kept; the collaboration data goes with the next sync.
        failure.otherErrors = [error](ReaderViewController& reader) {
            reader.showAlertForError(error, localized("FAILED_TO_SAVE_COLLAB_DATA"));
        };
        // There is no repeat, so a renewal only brings the new user.
        self.applyExpiredSessionRule(failure);
    });
}

// The failed call's own arguments are ignored; the repeat saves with the reader's current book,
// class and user.
void ReaderViewController::didFailedToSaveScormWithError(
    const base::Error& error, int64_t, const std::string&, const std::string&)
{
    answerOnMainQueue([error](ReaderViewController& self) {
        SessionFailure failure;
        failure.operation = op::scormSave;
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        failure.repeat = [](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->saveSormDataForUserID(reader.currentNumericUserID(),
                    reader.m_context.bookID, reader.m_context.classID, reader.syncDelegate(),
                    reader.currentUserToken());
        };
        self.applyExpiredSessionRule(failure);
    });
}

void ReaderViewController::didFailedToFetchScormWithError(const base::Error& error)
{
    answerOnMainQueue([error](ReaderViewController& self) {
        SessionFailure failure;
        failure.operation = op::scormFetch;
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        failure.repeat = [](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->fetchAndSaveSormDataForUserID(reader.currentNumericUserID(),
                    reader.m_context.bookID, reader.m_context.classID, reader.syncDelegate(),
                    reader.currentUserToken());
        };
        self.applyExpiredSessionRule(failure);
    });
}

void ReaderViewController::didUGCFetchFailedWithError(
    const base::Error& error, int64_t userID, int64_t bookID)
{
    answerOnMainQueue([error, userID, bookID](ReaderViewController& self) {
        // The indicator is stopped first, so it does not keep spinning through a renewal that may
        // take a while.
        self.stopActivityIndicator();
        SessionFailure failure;
        failure.operation = op::ugcFetch;
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        // The repeat sends the reader's current book version along with the captured book and
        // user.
        failure.repeat = [userID, bookID](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->fetchUGCOperationForBookID(bookID, userID,
                    reader.syncDelegate(), reader.currentUserToken(), reader.m_context.bookVersion);
        };
        self.applyExpiredSessionRule(failure);
        // Whatever went wrong, the pages show what the store holds.
        self.m_annotations->relaodPageUGCForActivePages();
    });
}

void ReaderViewController::didUGCSynchFailedWithError(
    const base::Error& error, int64_t userID, int64_t bookID)
{
    answerOnMainQueue([error, userID, bookID](ReaderViewController& self) {
        self.stopActivityIndicator();
        SessionFailure failure;
        failure.operation = op::ugcSynch;
        failure.expired = isExpiredSessionError(error);
        failure.expiredToken = getStringValue(error.userInfo["expiredToken"]);
        failure.repeat = [userID, bookID](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->synchUGCForBookID(bookID, userID, reader.syncDelegate(),
                    reader.currentUserToken(), reader.m_context.bookVersion);
        };
        self.applyExpiredSessionRule(failure);
    });
}

void ReaderViewController::didFailedToFetchFurthestPageDataWithError(const base::Error& error, int64_t bookID)
{
    // Logged on the answering thread before the hop, so the line is written even when the reader
    // is already cleared.
    logAsReaderViewController("didFailedToFetchFurthestPageDataWithError = " + error.localizedDescription()
        + " and book id = " + std::to_string(bookID));
    answerOnMainQueue([error](ReaderViewController& self) {
        SessionFailure failure;
        failure.operation = op::furthestPageFetch;
        // This call reports an expired session as 401, and names no expired token: the
        // user's current one is renewed.
        failure.expired = isUnauthorizedError(error);
        failure.expiredToken = self.currentUserToken();
        // This is the only failure that raises the alert when no delegate can renew the token.
        failure.alertWithoutRenewalDelegate = true;
        failure.repeat = [](ReaderViewController& reader) {
            if (reader.m_context.dataSyncManager)
                reader.m_context.dataSyncManager->fetchFurthestPageDataForBookID(reader.m_context.bookID,
                    reader.currentNumericUserID(), reader.syncDelegate(), reader.currentUserToken());
        };
        self.applyExpiredSessionRule(failure);
    });
}

// MARK: - Success answers

void ReaderViewController::didSaveHighlightDataSuccessfully()
{
    // The mark set for a repeat is cleared, so a later expiry of the same save may renew once
    // more.
    answerOnMainQueue([](ReaderViewController& self) { self.m_repeatedRequests.erase(op::highlightSave); });
}

void ReaderViewController::didSavedScormDataSuccessfully()
{
    answerOnMainQueue([](ReaderViewController& self) { self.m_repeatedRequests.erase(op::scormSave); });
}

void ReaderViewController::didFetchScormDataSuccessfully()
{
    answerOnMainQueue([](ReaderViewController& self) { self.m_repeatedRequests.erase(op::scormFetch); });
}

// Reloads the page content and the clear-all button; no repeat mark is touched here.
void ReaderViewController::didFetchedUGCSuccessfully()
{
    answerOnMainQueue([](ReaderViewController& self) {
        self.m_annotations->relaodPageUGCForActivePages();
        self.m_annotations->updateClearAllFIBsButtonStatus();
    });
}

void ReaderViewController::didFailedToFetchUGCWithError(const base::Error&)
{
    // Only the indicator is stopped; no alert follows this failure.
    answerOnMainQueue([](ReaderViewController& self) { self.stopActivityIndicator(); });
}

void ReaderViewController::didUGCFetchCompletedSuccessfullyWithUserID(int64_t, int64_t)
{
    answerOnMainQueue([](ReaderViewController& self) {
        // Colors are migrated even in teacher review, which then keeps its pages as they are
        // instead of reloading them.
        self.m_repeatedRequests.erase(op::ugcFetch);
        self.m_annotations->migrateHighlightAndNoteColors();
        if (self.m_context.activeMode == ReaderActiveModeTeacherReview)
            return;
        self.m_annotations->relaodPageUGCForActivePages();
        self.m_annotations->updateClearAllFIBsButtonStatus();
        // (An open instruction pop-up reloads its markup here once interactive content
        // can show one.)
    });
}

void ReaderViewController::didUGCSynchCompletedSuccessfully()
{
    answerOnMainQueue([](ReaderViewController& self) {
        self.m_repeatedRequests.erase(op::ugcSynch);
        // Reflowable EPUBs skip the page reload; every other book reloads the active pages.
        auto epub = std::dynamic_pointer_cast<EPUBBookVO>(self.m_context.currentBook);
        if (epub && epub->isReflowable())
            return;
        self.m_annotations->relaodPageUGCForActivePages();
    });
}

void ReaderViewController::didAcceptOrRejectDataSuccessfullywithUGCId(
    const std::string& ugcID, bool isAccepted)
{
    answerOnMainQueue([ugcID, isAccepted](ReaderViewController& self) {
        self.m_repeatedRequests.erase(op::acceptOrReject);
        auto& context = self.m_context;
        // Needs a store, a user and a non-empty ID; otherwise only My Data is refreshed.
        if (context.dbManager && context.user && !ugcID.empty()) {
            // Only looked up: the store's shared list, not a copy of every highlight.
            auto highlights = context.dbManager->sharedHighlightsOfBook(
                std::to_string(context.bookID), self.currentNumericUserID());
            // Null entries in the list are skipped; the store is only updated when the answered ID
            // is one of the book's shared highlights.
            bool answered = highlights && std::any_of(highlights->begin(), highlights->end(),
                [&](const auto& highlight) { return highlight && highlight->ugcID == ugcID; });
            if (answered) {
                context.dbManager->updateAnsweredUGC(ugcID, isAccepted, context.user->userID);
                if (context.renderer) {
                    // Page books name a page by its ID and display number; other books pass the
                    // file index for both, so index 7 draws on "7","7".
                    bool pageBook = std::dynamic_pointer_cast<PXBookVO>(context.currentBook) != nullptr;
                    for (const auto& page : context.renderer->getActivePages()) {
                        if (pageBook)
                            self.m_pageOverlays->drawHighlightsOnPageNumber(
                                base::format("%ld", static_cast<long>(page.pageID)), page.displayNum);
                        else {
                            std::string index = base::format("%ld", static_cast<long>(page.fileIndex));
                            self.m_pageOverlays->drawHighlightsOnPageNumber(index, index);
                        }
                    }
                }
            }
        }
        // Refreshed whether or not a highlight matched.
        self.refreshMyData();
    });
}

// Forwards to My Data, which rebuilds its own lists.
void ReaderViewController::refreshMyData()
{
    m_myData->refreshMyData();
}

void ReaderViewController::didFetchFurthestPageDataSuccessfullyForBookID(
    int64_t bookID, const std::optional<std::string>& data)
{
    // "(null)" is logged when the service sent no data.
    logAsReaderViewController("didFetchFurthestPageDataSuccessfully with book id = " + std::to_string(bookID)
        + " and furthest page data = " + data.value_or("(null)"));
    answerOnMainQueue([data](ReaderViewController& self) {
        self.m_repeatedRequests.erase(op::furthestPageFetch);
        // Without data, the furthest page the reader already knows is left as it is.
        if (data)
            self.setFurthestPageData(*data);
    });
}

} // namespace lectoro
