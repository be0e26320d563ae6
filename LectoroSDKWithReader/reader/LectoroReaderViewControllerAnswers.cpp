// The launcher's answers to the sync clients it starts and to the media-book controller,
// with the token refresh and the session-expired alert they lead to.

#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ServiceFailure.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceInterface.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/Thread.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace lectoro {

namespace {

// Sent as the time value of the tracking save made when a media book is closed by its back button:
// 5000 ms, five seconds.
constexpr int64_t minimumTrackedMilliseconds = 5000;

void logAsLectoroReaderViewController(const std::string& line)
{
    LectoroDebugLog::logWithType(1, "LectoroReaderViewController", line);
}

} // namespace

// An empty string when no user is set, so the service calls below still get a token argument.
std::string LectoroReaderViewController::currentToken() const
{
    return m_user ? m_user->userToken : std::string();
}

// MARK: - Token refresh and the expired session

void LectoroReaderViewController::refreshUserToken(const UserPtr& user, const std::string& expiredToken,
    std::function<void(UserPtr)> completed, std::function<void(const base::Error&)> failed)
{
    // Without a configuration or a service interface this returns at once, and neither `completed`
    // nor `failed` is ever called.
    if (!m_configuration)
        return;
    auto service
        = companionFramework()->makeServiceInterface(m_configuration->baseURL, m_configuration->clientID);
    if (!service)
        return;
    std::weak_ptr<LectoroReaderViewController> weakSelf = self();
    // Both answers capture `service`, so the interface object stays held by the callbacks it was
    // given until it answers.
    service->refreshUserTokenWithToken(
        expiredToken,
        [weakSelf, user, completed, service](const base::Value& response) {
            auto token = response["userToken"];
            // An answer without a `userToken` key ends here: no token change and no callback, as
            // the header says.
            if (token.isNull())
                return;
            // A token that is not a string falls back to the value's description.
            std::string newToken = token.asString().value_or(token.description());
            // The user is shared with the open reader: it changes on the main thread only.
            base::RunLoop::main().post([weakSelf, user, completed, newToken] {
                // When the launcher is gone by the time the post runs, the user keeps its old
                // token and `completed` is not called.
                if (!weakSelf.lock())
                    return;
                if (user)
                    user->userToken = newToken;
                if (completed)
                    completed(user);
            });
        },
        [weakSelf, failed, service](const base::Error& error) {
            // Failures are moved to the main thread as well; `failed` runs only while the launcher
            // is alive and a handler was given.
            base::RunLoop::main().post([weakSelf, failed, error] {
                if (weakSelf.lock() && failed)
                    failed(error);
            });
        });
}

void LectoroReaderViewController::showSessionExpiredAlert()
{
    std::weak_ptr<LectoroReaderViewController> weakSelf = self();
    std::vector<std::string> buttons { LocalizationHelper::localizedStringWithKey("OK") };
    AlertView::sharedManager().presentAlertWithTitle(
        LocalizationHelper::localizedStringWithKey("YOUR_SESSION_HAS_EXPIRED"),
        LocalizationHelper::localizedStringWithKey("PLEASE_SIGN_IN_AGAIN"), buttons, self(),
        [weakSelf](int64_t, const std::string&) {
            // The alert holds the launcher weakly, so dismissing it after the launcher is gone
            // does nothing.
            auto launcher = weakSelf.lock();
            if (!launcher)
                return;
            // Whatever the media child presents is dismissed first, without animation, before an
            // open page reader is closed for session expiry.
            if (auto media = launcher->m_audioBookController; media && media->presentedViewController())
                media->dismissViewControllerAnimated(false);
            if (auto reader = launcher->m_reader)
                reader->closeReaderForSessionExpiry();
        });
}

void LectoroReaderViewController::refreshUserTokenForUser(std::shared_ptr<LectoroUser>, const std::string&,
    std::function<void(std::shared_ptr<LectoroUser>)> completed)
{
    // The launcher renews its own user, which the reader shares.
    std::weak_ptr<LectoroReaderViewController> weakSelf = self();
    // The user and token passed in are not used: `m_user` is renewed with its current token, and a
    // failed refresh ends in the session-expired alert.
    refreshUserToken(m_user, currentToken(), std::move(completed), [weakSelf](const base::Error&) {
        if (auto launcher = weakSelf.lock())
            launcher->showSessionExpiredAlert();
    });
}

void LectoroReaderViewController::handleSaveFailure(const std::string& operation, const base::Error& error,
    bool expired, std::function<void(const UserPtr&)> repeat, std::function<void(const base::Error&)> reportFailure,
    bool alertInsteadOfHost)
{
    // The marker is taken out on every failure, expired or not, so a save counts as a repeat for
    // one failure only. Example: "ugcSave" fails expired with auto-login on, gets refreshed,
    // marked and repeated; if the repeat fails expired again, `wasRepeat` is true and the host is
    // told without a second refresh.
    bool wasRepeat = m_repeatedSaves.erase(operation) > 0;
    // Held weakly because it may run later as the refresh's failure handler.
    auto tellHost = [weakSelf = std::weak_ptr<LectoroReaderViewController>(self()), reportFailure,
                        alertInsteadOfHost](const base::Error& cause) {
        auto launcher = weakSelf.lock();
        if (!launcher)
            return;
        // With `alertInsteadOfHost` the user sees the alert, and neither `reportFailure` nor the
        // host's session-expired call runs.
        if (alertInsteadOfHost) {
            launcher->showSessionExpiredAlert();
            return;
        }
        // The specific failure goes to the host before the general session-expired notice.
        reportFailure(cause);
        if (auto host = launcher->m_delegate.lock())
            host->didSessionExpiredWithUser(launcher->m_user, launcher->currentToken());
    };
    if (!expired) {
        // A failure that is not an expired session is reported once and never retried; with
        // `alertInsteadOfHost` it is dropped here.
        if (!alertInsteadOfHost)
            reportFailure(error);
        return;
    }
    // A repeat refused again means the fresh token does not help: no second refresh.
    if (wasRepeat || !m_settings || !m_settings->isAutoLoginEnabled()) {
        tellHost(error);
        return;
    }
    std::weak_ptr<LectoroReaderViewController> weakSelf = self();
    refreshUserToken(
        m_user, currentToken(),
        [weakSelf, repeat, operation](UserPtr refreshed) {
            auto launcher = weakSelf.lock();
            if (!launcher)
                return;
            // `refreshed` is the same `m_user` whose token was just set, so this assignment keeps
            // the object the reader shares.
            launcher->m_user = refreshed;
            // Marked before `repeat` runs, so a failure of the repeat, even one answered at once,
            // finds the marker.
            launcher->m_repeatedSaves.insert(operation);
            repeat(refreshed);
        },
        tellHost);
}

// MARK: - The store's problems

void LectoroReaderViewController::watchStore()
{
    // The handler is set on the database manager this call receives from the companion framework.
    auto store = companionFramework()->makeDatabaseManager();
    if (!store)
        return;
    std::weak_ptr<LectoroReaderViewController> weak = self();
    store->setProblemHandler([weak](const base::Error& error) {
        // Any thread, with the store busy: never answer in place.
        base::RunLoop::main().post([weak, error] {
            auto launcher = weak.lock();
            if (!launcher)
                return;
            // The failure is logged here and then handed on to the host.
            logAsLectoroReaderViewController("The store failed: " + error.localizedDescription());
            if (auto host = launcher->m_delegate.lock())
                host->didLocalStoreFailWithError(error);
        });
    });
}

// MARK: - Save answers

void LectoroReaderViewController::didUGCSaveFailedWithError(
    const base::Error& error, int64_t userID, int64_t bookID)
{
    // Each client answer is moved to the main thread first, because `m_repeatedSaves` and the
    // retry state are touched on that thread only.
    onMain([error, userID, bookID](LectoroReaderViewController& launcher) {
        std::weak_ptr<LectoroReaderViewController> weak = launcher.self();
        launcher.handleSaveFailure(
            "ugcSave", error, isExpiredSessionError(error),
            [weak, bookID](const UserPtr& user) {
                // The repeat syncs the same book's UGC again with the refreshed user; the number
                // is turned back into the string form the sync call takes.
                if (auto self = weak.lock())
                    self->syncUGCDataWithBookId(std::to_string(bookID), user);
            },
            [weak, userID, bookID](const base::Error& cause) {
                if (auto self = weak.lock(); self)
                    if (auto host = self->m_delegate.lock())
                        host->didUGCSaveFailedWithError(cause, userID, bookID);
            },
            false);
    });
}

void LectoroReaderViewController::didSaveTrackingDataFailedWithError(
    const base::Error& error, int64_t bookID, int64_t userId)
{
    // Same retry rule as the UGC save, under its own operation key, so the two saves are counted
    // apart.
    onMain([error, userId, bookID](LectoroReaderViewController& launcher) {
        std::weak_ptr<LectoroReaderViewController> weak = launcher.self();
        launcher.handleSaveFailure(
            "trackingSave", error, isExpiredSessionError(error),
            [weak, bookID](const UserPtr& user) {
                if (auto self = weak.lock())
                    self->saveLectoroAnalyticsDataWithBookId(std::to_string(bookID), user);
            },
            [weak, userId, bookID](const base::Error& cause) {
                if (auto self = weak.lock(); self)
                    if (auto host = self->m_delegate.lock())
                        host->didSaveAnalyticsDataFailedWithError(
                            cause, std::to_string(userId), std::to_string(bookID));
            },
            false);
    });
}

void LectoroReaderViewController::didFailedToSaveUGCWithError(const base::Error& error)
{
    onMain([error](LectoroReaderViewController& launcher) {
        std::weak_ptr<LectoroReaderViewController> weak = launcher.self();
        // This failure carries no ids, so the repeat saves UGC for the refreshed user's numeric id
        // only, through a new syncing client.
        launcher.handleSaveFailure(
            "mediaUgcSave", error, isExpiredSessionError(error),
            [weak](const UserPtr& user) {
                auto self = weak.lock();
                if (!self || !self->m_configuration || !user)
                    return;
                // The launcher passes itself as the delegate, so the repeat's answer comes back
                // through these same callbacks.
                if (auto client = companionFramework()->makeDataSyncingManager(
                        self->m_configuration->baseURL, self->m_configuration->clientID))
                    client->saveUGCForUserID(user->numericUserID(),
                        std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self), user->userToken);
            },
            [weak](const base::Error& cause) {
                if (auto self = weak.lock(); self)
                    if (auto host = self->m_delegate.lock())
                        host->didUGCSaveFailedWithError(cause);
            },
            false);
    });
}

void LectoroReaderViewController::didSaveFurthestPageDataSuccessfully(int64_t bookID)
{
    logAsLectoroReaderViewController(
        "didSaveFurthestPageDataSuccessfully for book id = " + std::to_string(bookID));
    // A successful save clears the furthest-page marker, so a later failure of that save may
    // refresh the token again.
    onMain([](LectoroReaderViewController& launcher) { launcher.m_repeatedSaves.erase("furthestPageSave"); });
}

void LectoroReaderViewController::didSessionExpiredForReader(ReaderViewController&)
{
    // With automatic log-in off the reader finds an expired session and says so; the
    // launcher has no screen of its own, so the host is told, as after the launcher's own
    // failed saves.
    onMain([](LectoroReaderViewController& launcher) {
        // Read on the main thread, so the user and token given to the host are the current ones.
        if (auto host = launcher.m_delegate.lock())
            host->didSessionExpiredWithUser(launcher.m_user, launcher.currentToken());
    });
}

void LectoroReaderViewController::didBookLoadingFailForReader(
    ReaderViewController& reader, const base::Error& error)
{
    // Only the id string goes into the posted call; the reader reference is used before posting.
    const std::string bookID = std::to_string(reader.bookID());
    onMain([error, bookID](LectoroReaderViewController& launcher) {
        if (auto host = launcher.m_delegate.lock())
            host->didBookLoadingFailWithError(error, bookID);
    });
}

void LectoroReaderViewController::didFailedToSaveFurthestPageDataWithError(
    const base::Error& error, int64_t bookID)
{
    logAsLectoroReaderViewController("didFailedToSaveFurthestPageDataWithError = "
        + error.localizedDescription() + " for book id = " + std::to_string(bookID));
    // The furthest-page save is checked with `isUnauthorizedError`, reports nothing to the host,
    // and ends in the session-expired alert when no refresh is possible.
    onMain([error](LectoroReaderViewController& launcher) {
        std::weak_ptr<LectoroReaderViewController> weak = launcher.self();
        launcher.handleSaveFailure(
            "furthestPageSave", error, isUnauthorizedError(error),
            [weak](const UserPtr& user) {
                auto self = weak.lock();
                if (!self || !self->m_configuration || !user)
                    return;
                auto client = companionFramework()->makeDataSyncingManager(
                    self->m_configuration->baseURL, self->m_configuration->clientID);
                if (!client)
                    return;
                // The furthest-page save also needs the micro-services base address, which the
                // other repeats do not set.
                client->setMicroServicesBaseURLString(self->m_configuration->microServicesBaseURL);
                client->saveFurthestPageDataForUserID(user->numericUserID(),
                    std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self), user->userToken);
            },
            [](const base::Error&) {}, true);
    });
}

// MARK: - Media book

void LectoroReaderViewController::didLoginSessionExpired()
{
    // Takes down the media child, then this launcher's own view, and detaches it from the host's
    // parent controller.
    removeMediaChild();
    if (auto ownView = viewIfLoaded())
        ownView->removeFromSuperview();
    if (parentViewController())
        removeFromParentViewController();
}

void LectoroReaderViewController::didTapOnBackWithBookID(
    MVLectoroMediaBookController&, const std::string& bookID, const std::string& lastPageFolio)
{
    // Holds this controller alive for the rest of the method, after it has left its parent.
    auto keepAlive = self();
    didLoginSessionExpired();
    // The media controller gives the book id as a string, while the store and the syncing client
    // take a number.
    int64_t numericBookID = base::integerValue(bookID);
    // Without a user the saves go out with user id 0.
    int64_t userID = m_user ? m_user->numericUserID() : 0;
    if (auto store = companionFramework()->makeDatabaseManager()) {
        base::Value::Dictionary metadata;
        // The last page is stored locally in every case, before any network work.
        metadata.set("LastPageFolio", lastPageFolio);
        store->saveBookMetadata(base::Value(std::move(metadata)), std::to_string(numericBookID), userID);
    }
    // The network saves run only with audio-book bookmarks enabled in the settings and a
    // configuration present; otherwise only the local store is written.
    if (m_settings && m_settings->isAudioBookBookmarkEnabled() && m_configuration) {
        if (auto client = companionFramework()->makeDataSyncingManager(
                m_configuration->baseURL, m_configuration->clientID)) {
            std::weak_ptr<LectoroDataSyncingManagerDelegate> delegate
                = std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(keepAlive);
            client->saveUGCForUserID(userID, delegate, currentToken());
            client->fetchUGCOperationForBookID(
                numericBookID, userID, delegate, currentToken(), m_bookVersion);
            client->saveTrackingDataForBookID(
                numericBookID, currentToken(), userID, minimumTrackedMilliseconds);
        }
    }
    // The host hears last, with the string id as the media controller gave it.
    if (auto host = m_delegate.lock())
        host->didClosedReaderWithReader(*this, bookID, m_user, lastPageFolio);
}

void LectoroReaderViewController::didUserSessionExpired(MVLectoroMediaBookController&)
{
    auto keepAlive = self();
    // Closes like the back button but stores nothing and syncs nothing before telling the host.
    didLoginSessionExpired();
    if (auto host = m_delegate.lock())
        host->didSessionExpiredWithUser(m_user, currentToken());
}

void LectoroReaderViewController::refreshUserToken(MVLectoroMediaBookController&,
    std::shared_ptr<LectoroUser>, const std::string&,
    std::function<void(std::shared_ptr<LectoroUser>)> completed)
{
    // Unlike the page reader's request, a failed refresh here shows nothing and `completed` is
    // never called.
    refreshUserToken(m_user, currentToken(), std::move(completed), [](const base::Error&) {});
}

void LectoroReaderViewController::didHLSMediaLoadingFailWithError(
    MVLectoroMediaBookController&, const base::Error& error, const std::string& bookId, int64_t timeStamp)
{
    // Passed straight to the host on the calling thread, with no move to the main thread.
    if (auto host = m_delegate.lock())
        host->didHLSMediaLoadingFailWithError(error, bookId, timeStamp);
}

std::shared_ptr<ui::ImageView> LectoroReaderViewController::imageViewForThumbnail(
    MVLectoroMediaBookController&, const std::string& address)
{
    // The image view is created with an empty frame and returned even when no image could be
    // loaded.
    auto imageView = ui::ImageView::create(ui::Rect {});
    // Only local files can be read here; an address that cannot be read leaves no image.
    std::string path = base::hasPrefix(address, "file://") ? address.substr(7) : address;
    // The directory flag is not asked for, so only the path's existence is checked before loading.
    if (base::FileManager::defaultManager().fileExists(path, nullptr))
        imageView->setImage(ui::Image::fromFile(path));
    return imageView;
}

} // namespace lectoro
