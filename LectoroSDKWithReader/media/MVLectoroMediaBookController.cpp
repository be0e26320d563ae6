/*
 * Hosts a reader child controller for audio and video books opened from a local folder, a
 * downloaded HLS package or an online HLS stream. Each launch stores its parameters in m_launch,
 * then creates or updates one MVLectoroMediaBookReader and applies theme, bookmarks and
 * next/previous settings, registering itself as both reader and player delegate. Shown bookmarks
 * merge the database's entries with ones the store refused. Listening time is counted in spans
 * that open on "Playing" and are reported on pause, back, next/previous or each 10-second tick,
 * along with open/close events and a saved session. An expired session gets one token refresh and
 * retry through the host, or an alert that closes the player.
 */
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/FontManager.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVLanguageBundle.h"
#include "LectoroSDKWithReader/foundation/MVReaderServiceConstants.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/foundation/NSStringExpanded.h"
#include "LectoroSDKWithReader/foundation/StoreFailureAlert.h"
#include "LectoroSDKWithReader/media/player/MediaBookPosition.h"
#include "LectoroSDKWithReader/reader/MVLectoroAnalyticsHandler.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/media/MVLectoroMediaBookThemeVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/base/Bundle.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

#include <cstdio>

namespace lectoro {

namespace {

// Seconds between analytics ticks while media plays.
constexpr double mediaAnalyticsInterval = 10.0;
// Seconds before the saved position is applied. For online streams this follows
// mediaPathLoadedDelay, so the position lands about 0.8 s after the stream's address arrives.
constexpr double mediaStartPositionDelay = 0.3;
constexpr double mediaPathLoadedDelay = 0.5;

// Falls back to the key itself when the bundle has no text, so a missing "ERROR_ALERT_TITLE" shows
// as that literal key.
std::string mediaLocalized(const std::string& key)
{
    auto text = MVLanguageBundle::localizedStringForKey(key, "", "Localizable");
    return text.empty() ? key : text;
}

} // namespace

// Must be built through create: self() uses shared_from_this, which requires the object to be
// owned by a shared_ptr already.
std::shared_ptr<MVLectoroMediaBookController> MVLectoroMediaBookController::create()
{
    return std::shared_ptr<MVLectoroMediaBookController>(new MVLectoroMediaBookController());
}

std::shared_ptr<MVLectoroMediaBookController> MVLectoroMediaBookController::self()
{
    return std::static_pointer_cast<MVLectoroMediaBookController>(shared_from_this());
}

// The timer is invalidated and the player closed if a reader is still attached when the controller
// goes.
MVLectoroMediaBookController::~MVLectoroMediaBookController()
{
    if (m_analyticsTimer)
        m_analyticsTimer->invalidate();
    if (m_reader)
        m_reader->closePlayer();
}

void MVLectoroMediaBookController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // A host may open media books without ever opening the reader, which registers the icon
    // font the player's controls are drawn with: without it they show as letters.
    FontManager::vtx_registerFontWithFilenameString(
        MVLectoroFontManager::getFontName(), MVFontManagerHelper::getInstance().getFontBundle());
    // The analytics handler is made here or in storeLaunch, whichever runs first. Both keep an
    // existing one.
    if (!m_analytics)
        m_analytics = std::make_shared<MVLectoroAnalyticsHandler>();
}

std::optional<std::string> MVLectoroMediaBookController::getAudioThemeFilePath() const
{
    // An override path is used only when set and non-empty. Otherwise the main bundle's resource
    // is used, which may also be absent.
    if (m_audioThemeFilePath && !m_audioThemeFilePath->empty())
        return m_audioThemeFilePath;
    return base::Bundle::main().pathForResource("audio-video-theme", "json");
}

std::string MVLectoroMediaBookController::bookIDText() const { return std::to_string(m_launch.bookID); }

int64_t MVLectoroMediaBookController::userNumber() const
{
    if (!m_launch.user)
        return 0;
    // Gives 0 with no user or when the user id yields no integer.
    return base::Value(m_launch.user->userID).asInteger().value_or(0);
}

// MARK: - Launches

void MVLectoroMediaBookController::launchMediaReader(const std::string& bookPath, int32_t bookID,
    const std::string& isbn, const std::string& thumbnailURL, const std::string& baseURL,
    const std::string& clientID, std::shared_ptr<LectoroUser> user,
    std::shared_ptr<MVReaderSettingModel> settings, bool isAudioBook,
    std::optional<base::Value> additionalInfo, const std::string& bookVersion)
{
    Launch launch;
    launch.kind = LaunchKind::Folder;
    launch.bookPath = bookPath;
    launch.bookID = bookID;
    launch.isbn = isbn;
    launch.thumbnailURL = thumbnailURL;
    launch.baseURL = baseURL;
    launch.clientID = clientID;
    launch.user = std::move(user);
    launch.settings = std::move(settings);
    launch.isAudioBook = isAudioBook;
    launch.additionalInfo = std::move(additionalInfo);
    launch.bookVersion = bookVersion;
    // storeLaunch replaces every launch field, so nothing from a previous book carries over.
    storeLaunch(launch);
    // An existing reader is reused and pointed at the new book rather than replaced.
    if (m_reader)
        m_reader->updateWithBookPath(bookPath, bookInfo(m_launch));
    else
        m_reader = MVLectoroMediaBookReader::createWithBookPath(bookPath, bookInfo(m_launch));
    // Local books are tracked as opened at once; only online streams wait for their address.
    showLaunchedReader(true);
}

void MVLectoroMediaBookController::launchOfflineHLSMedia(const std::string& downloadedPath, int32_t bookID,
    const std::string& thumbnailURL, const std::string& baseURL, const std::string& clientID,
    std::shared_ptr<LectoroUser> user, bool isAudioBook, const std::string& isbn,
    std::shared_ptr<MVReaderSettingModel> settings, std::optional<base::Value> additionalInfo,
    const std::string& bookVersion)
{
    Launch launch;
    launch.kind = LaunchKind::OfflineHLS;
    launch.bookPath = downloadedPath;
    launch.bookID = bookID;
    launch.thumbnailURL = thumbnailURL;
    launch.baseURL = baseURL;
    launch.clientID = clientID;
    launch.user = std::move(user);
    launch.isAudioBook = isAudioBook;
    launch.isbn = isbn;
    launch.settings = std::move(settings);
    launch.additionalInfo = std::move(additionalInfo);
    launch.bookVersion = bookVersion;
    storeLaunch(launch);
    // Downloaded HLS content is loaded through its metadata path, not the folder path.
    if (m_reader)
        m_reader->updateWithMetaDataPath(downloadedPath, bookInfo(m_launch));
    else
        m_reader = MVLectoroMediaBookReader::createWithMetaDataPath(downloadedPath, bookInfo(m_launch));
    showLaunchedReader(true);
}

void MVLectoroMediaBookController::launchOnlineHLSMedia(int32_t bookID, const std::string& thumbnailURL,
    const std::string& baseURL, std::optional<std::string> microServicesURL, const std::string& clientID,
    std::shared_ptr<LectoroUser> user, const std::string& isbn, int64_t timeStamp, bool isBookAudio,
    bool enableCDNCookies, std::shared_ptr<MVReaderSettingModel> settings,
    std::optional<base::Value> additionalInfo, const std::string& bookVersion)
{
    Launch launch;
    launch.kind = LaunchKind::OnlineHLS;
    launch.bookID = bookID;
    launch.thumbnailURL = thumbnailURL;
    launch.baseURL = baseURL;
    launch.microServicesURL = std::move(microServicesURL);
    launch.clientID = clientID;
    launch.user = std::move(user);
    launch.isbn = isbn;
    // Only online launches set timeStamp; streamInfo uses 0 for the others.
    launch.timeStamp = timeStamp;
    launch.isAudioBook = isBookAudio;
    launch.enableCDNCookies = enableCDNCookies;
    launch.settings = std::move(settings);
    launch.additionalInfo = std::move(additionalInfo);
    launch.bookVersion = bookVersion;
    storeLaunch(launch);
    if (m_reader)
        m_reader->updateWithStream(streamInfo(m_launch), bookInfo(m_launch));
    else
        m_reader = MVLectoroMediaBookReader::createWithStream(streamInfo(m_launch), bookInfo(m_launch));
    // Open tracking waits for the stream's address (handleActionWhenMediaPathLoaded).
    showLaunchedReader(false);
}

void MVLectoroMediaBookController::showLaunchedReader(bool trackOpenNow)
{
    handleMediaReaderUI();
    // A span left from an earlier book is discarded without being reported, so its time is not
    // counted for the new book.
    m_spanStart.reset();
    if (trackOpenNow)
        handleBookOpenTrackingAction();
}

void MVLectoroMediaBookController::storeLaunch(const Launch& launch)
{
    m_launch = launch;
    // Resetting the flag gives every launch one token refresh of its own. A new database manager
    // is made per launch as well.
    m_tokenRefreshed = false;
    m_dbManager = companionFramework()->makeDatabaseManager();
    if (!m_analytics)
        m_analytics = std::make_shared<MVLectoroAnalyticsHandler>();
}

MVLectoroMediaBookReader::BookInfo MVLectoroMediaBookController::bookInfo(const Launch& launch) const
{
    MVLectoroMediaBookReader::BookInfo info;
    info.thumbnailURL = launch.thumbnailURL;
    info.type = launch.isAudioBook ? MediaBookType::audio : MediaBookType::video;
    info.bookId = std::to_string(launch.bookID);
    info.isbn = launch.isbn;
    // Additional info reaches the reader only when it is a dictionary.
    if (launch.additionalInfo && launch.additionalInfo->isDictionary())
        info.additionalInfo = *launch.additionalInfo;
    return info;
}

MVLectoroMediaBookReader::StreamInfo MVLectoroMediaBookController::streamInfo(const Launch& launch) const
{
    MVLectoroMediaBookReader::StreamInfo stream;
    stream.user = launch.user;
    stream.baseURL = launch.baseURL;
    stream.microServicesURL = launch.microServicesURL;
    stream.clientID = launch.clientID;
    stream.bookId = launch.bookID;
    stream.timeStamp = launch.timeStamp.value_or(0);
    stream.enableCDNCookies = launch.enableCDNCookies;
    return stream;
}

void MVLectoroMediaBookController::handleMediaReaderUI()
{
    // Bookmarks are on when there are no settings at all.
    bool bookmarksOn = !m_launch.settings || m_launch.settings->isAudioBookBookmarkEnabled();
    m_reader->enableBookmark(bookmarksOn);
    auto theme = std::make_shared<MVLectoroMediaBookThemeVO>();
    auto path = getAudioThemeFilePath();
    // The theme path falls back to the library bundle's resource. Without any path, or when the
    // JSON update fails, the theme stays as created.
    if (!path || path->empty())
        path = base::Bundle::library().pathForResource("audio-video-theme", "json");
    if (path && !path->empty())
        (void)theme->updateThemeFromJsonPath(*path);
    m_reader->setTheme(theme);
    if (bookmarksOn)
        fetchBookmarks();
    m_reader->setDelegate(std::static_pointer_cast<MVLectoroMediaBookReaderDelegate>(self()));
    // On relaunch the reader is already this controller's child, so it is not added or moved
    // again; only its frame is refreshed.
    if (m_reader->parentViewController().get() != this) {
        addChildViewController(m_reader);
        view()->addSubview(m_reader->view());
        m_reader->didMoveToParentViewController(this);
    }
    m_reader->view()->setFrame(view()->bounds());
    // Schedules the saved start position. It also sets m_isMediaLoaded, which span tracking waits
    // for.
    setStartTimeForMediaBook();
    m_reader->enableNextPreviousFeature(m_enableNextPreviousFeature);
    if (m_enableNextPreviousFeature) {
        m_reader->setNextPreviousBookIds(m_mediaBookIDs);
        m_reader->disableNextMediaButton(m_nextDisabled);
        m_reader->disablePreviousMediaButton(m_previousDisabled);
    }
    m_reader->setMediaPlayerDelegate(std::static_pointer_cast<MVMediaBookPlayerDelegate>(self()));
}

void MVLectoroMediaBookController::fetchBookmarks()
{
    // A new sync manager is made on each call. The server's answer comes back through
    // didFetchedUGCSuccessfully or didFailedToFetchUGCWithError.
    m_dataSyncManager = companionFramework()->makeDataSyncingManager(m_launch.baseURL, m_launch.clientID);
    if (m_dataSyncManager && m_launch.user)
        m_dataSyncManager->fetchUGCForBookID(m_launch.bookID, userNumber(),
            std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self()), m_launch.user->userToken,
            m_launch.bookVersion);
    if (!m_dbManager)
        return;
    // Bookmarks already in the database are shown at once, before the server answers; an empty
    // list leaves the reader's bookmarks unchanged.
    auto stored = m_dbManager->bookMarkBookID(bookIDText(), userNumber());
    if (!stored.empty())
        m_reader->setBookmarks(getSortedBookmarks(std::move(stored)));
}

std::vector<std::shared_ptr<SDKBookmarkVO>> MVLectoroMediaBookController::bookmarksToShow() const
{
    // Stored bookmarks plus the ones the store refused, sorted together. Without a database
    // manager only the refused ones show.
    auto shown = m_dbManager ? m_dbManager->bookMarkBookID(bookIDText(), userNumber())
                             : std::vector<std::shared_ptr<SDKBookmarkVO>> {};
    shown.insert(shown.end(), m_unstoredBookmarks.begin(), m_unstoredBookmarks.end());
    return getSortedBookmarks(std::move(shown));
}

void MVLectoroMediaBookController::tellBookmarkNotStored(const base::Error& error)
{
    auto messageKey = storeFailureMessageKey(error);
    // Told at most once per controller, as the flag is never cleared in the shown code. Errors
    // with no message key are not shown.
    if (m_toldStoreFailure || !messageKey || !m_reader)
        return;
    m_toldStoreFailure = true;
    // After the bookmark panel has gone, over the player the user is listening to.
    std::weak_ptr<ui::ViewController> player = m_reader;
    presentStoreFailureAlert(player, self(), *messageKey, mediaLocalized);
}

std::vector<std::shared_ptr<SDKBookmarkVO>> MVLectoroMediaBookController::getSortedBookmarks(
    std::vector<std::shared_ptr<SDKBookmarkVO>> bookmarks)
{
    return sortedMediaBookmarks(std::move(bookmarks));
}

void MVLectoroMediaBookController::setStartTimeForMediaBook()
{
    std::weak_ptr<MVLectoroMediaBookController> weak = self();
    // Runs 0.3 s later and only while the controller lives. A saved position is parsed as JSON;
    // text that fails to parse is skipped.
    base::RunLoop::main().postDelayed(mediaStartPositionDelay, [weak] {
        auto controller = weak.lock();
        if (!controller)
            return;
        if (controller->m_reader && controller->m_lastPageFolio && !controller->m_lastPageFolio->empty()) {
            if (auto position = base::parseJson(*controller->m_lastPageFolio); position.ok())
                controller->m_reader->setStartTime(position.value());
        }
        // Set even when there was no position to apply, so playback can open spans from then on.
        controller->m_isMediaLoaded = true;
    });
}

void MVLectoroMediaBookController::handleActionWhenMediaPathLoaded()
{
    std::weak_ptr<MVLectoroMediaBookController> weak = self();
    // Start-time handling is scheduled 0.5 s after the stream's address arrives;
    // setStartTimeForMediaBook adds its own 0.3 s delay.
    base::RunLoop::main().postDelayed(mediaPathLoadedDelay, [weak] {
        if (auto controller = weak.lock())
            controller->setStartTimeForMediaBook();
    });
    if ((!m_launch.settings || m_launch.settings->isAudioBookBookmarkEnabled()) && m_reader)
        fetchBookmarks();
    // Open tracking for online streams happens here because showLaunchedReader skipped it.
    handleBookOpenTrackingAction();
}

// MARK: - Reader answers

void MVLectoroMediaBookController::didHLSMediaServiceCallSuccessfullyWithMediaPath(const std::string&, int64_t)
{
    handleActionWhenMediaPathLoaded();
}

void MVLectoroMediaBookController::didHLSMediaServiceFailWithError(const base::Error& error, int64_t bookId, int64_t timeStamp)
{
    // For a stream, a 401 counts as expiry. The retry reloads the stream with the failure's book
    // id and time stamp, taking the rest, such as the refreshed user, from m_launch.
    if (isSessionExpired(error, true)) {
        std::weak_ptr<MVLectoroMediaBookController> weak = self();
        handleSessionExpiry([weak, bookId, timeStamp] {
            auto controller = weak.lock();
            if (!controller || !controller->m_reader)
                return;
            auto stream = controller->streamInfo(controller->m_launch);
            stream.bookId = bookId;
            stream.timeStamp = timeStamp;
            controller->m_reader->loadHLSMediaBookPath(stream, true);
        });
    }
    // The host hears of the failure in every case, even when a retry is scheduled.
    if (auto host = hostDelegate())
        host->didHLSMediaLoadingFailWithError(*this, error, std::to_string(bookId), timeStamp);
}

std::shared_ptr<ui::ImageView> MVLectoroMediaBookController::imageViewForThumbnail(const std::string& address)
{
    auto host = hostDelegate();
    return host ? host->imageViewForThumbnail(*this, address) : nullptr;
}

void MVLectoroMediaBookController::didBookmarkCompleteWithBookmarkVO(const std::shared_ptr<SDKBookmarkVO>& bookmark)
{
    // A null bookmark, or no database manager, does nothing and leaves the reader's list as it
    // was.
    if (!bookmark || !m_dbManager)
        return;
    const bool deleting = bookmark->isDeleted();
    auto written = deleting ? m_dbManager->deleteBookmark(bookmark, bookIDText(), userNumber())
                            : m_dbManager->saveBookmark(bookmark, bookIDText(), userNumber());
    // A bookmark the store refused stays on screen while the book is open, as the reader keeps
    // a refused highlight on its page; one deleted is gone from the screen either way.
    std::erase(m_unstoredBookmarks, bookmark);
    if (!written.ok()) {
        if (!deleting)
            m_unstoredBookmarks.push_back(bookmark);
        tellBookmarkNotStored(written.error());
    }
    if (m_reader)
        m_reader->setBookmarks(bookmarksToShow());
}

void MVLectoroMediaBookController::didFetchedUGCSuccessfully()
{
    if (!m_dbManager || !m_reader)
        return;
    // Re-reads the merged list so bookmarks fetched from the server and ones refused locally show
    // together.
    m_reader->setBookmarks(bookmarksToShow());
}

void MVLectoroMediaBookController::didFailedToFetchUGCWithError(const base::Error& error)
{
    // Only an expired session is acted on; other fetch errors are dropped silently.
    if (!isSessionExpired(error, false))
        return;
    std::weak_ptr<MVLectoroMediaBookController> weak = self();
    handleSessionExpiry([weak] {
        auto controller = weak.lock();
        if (!controller || !controller->m_dataSyncManager || !controller->m_launch.user)
            return;
        // Repeats the fetch with the token of the user in m_launch, which the refresh has replaced
        // by then.
        controller->m_dataSyncManager->fetchUGCForBookID(controller->m_launch.bookID, controller->userNumber(),
            std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(controller),
            controller->m_launch.user->userToken, controller->m_launch.bookVersion);
    });
}

void MVLectoroMediaBookController::didMediaPlaybackStateChange(const std::string& state)
{
    if (state == "Playing") {
        // A span opens only when none is open and the start position has been handled. Example:
        // "Playing" at t=0 and "Paused" at t=25 report one page event of 25 seconds.
        if (!m_spanStart && m_isMediaLoaded) {
            m_spanStart = base::Date::now();
            startAnalyticsScheduledTimer();
        }
        return;
    }
    // Any state other than "Playing" closes an open span and stops the ticks.
    if (m_spanStart) {
        stopAnalyticsScheduledTimer();
        closeListeningSpan();
    }
}

void MVLectoroMediaBookController::didTapOnBack(const base::Value& metaData, MVLectoroMediaBookReader&)
{
    // Analytics are reported before the reader is closed, and the host gets the last saved
    // position afterwards.
    handleBackButtonAction(metaData);
    stopMedia();
    if (auto host = hostDelegate())
        host->didTapOnBackWithBookID(*this, bookIDText(), m_lastPageFolio.value_or(""));
}

void MVLectoroMediaBookController::didTapOnNextMediaButton(MVLectoroMediaBookReader& reader)
{
    // Reports and closes the span like back but leaves the player running; the host decides what
    // opens next.
    handleBackButtonAction(reader.getMetaData());
    if (auto host = hostDelegate())
        host->didTapOnNextMediaWithBookID(*this, bookIDText(), m_lastPageFolio.value_or(""));
}

void MVLectoroMediaBookController::didTapOnPreviousMediaButton(MVLectoroMediaBookReader& reader)
{
    handleBackButtonAction(reader.getMetaData());
    if (auto host = hostDelegate())
        host->didTapOnPreviousMediaWithBookID(*this, bookIDText(), m_lastPageFolio.value_or(""));
}

void MVLectoroMediaBookController::playerDidFinishPlaying()
{
    // The end of playback is handled as a tap on next.
    if (m_reader)
        didTapOnNextMediaButton(*m_reader);
}

void MVLectoroMediaBookController::playerFailedToPlayWithError(const base::Error& error)
{
    if (m_reader)
        AlertView::sharedManager().presentAlertWithTitle(mediaLocalized("ERROR_ALERT_TITLE"), error.localizedDescription(),
            std::vector<std::string> { "OK" }, m_reader, [](int64_t, const std::string&) { });
}

// MARK: - Leaving the book

void MVLectoroMediaBookController::updateLastPageFolio(const base::Value& metaData)
{
    // A moment without a position (between two chapters, a book still loading) must not
    // wipe the place the listener had reached.
    bool empty = !metaData.isDictionary() || metaData.asDictionary()->empty();
    // Example: with the folio {"t":12} saved, empty or non-dictionary metadata keeps it. If no
    // real folio is stored yet, "{}" is written.
    if (empty && m_lastPageFolio && !m_lastPageFolio->empty() && *m_lastPageFolio != "{}")
        return;
    m_lastPageFolio = base::toJson(metaData.isDictionary() ? metaData : base::Value(base::Value::Dictionary {}));
}

void MVLectoroMediaBookController::handleBackButtonAction(const base::Value& metaData)
{
    // Null metadata skips the whole leaving action, so no close event or session is recorded.
    if (metaData.isNull())
        return;
    // The folio is updated first so the close event carries the new position. The timer stops
    // before the span is reported so no tick reports it as well.
    updateLastPageFolio(metaData);
    stopAnalyticsScheduledTimer();
    trackBookPageEvent();
    // The span is reported now; left open, a later tick or back would count it again.
    m_spanStart.reset();
    trackBookCloseEvent();
    saveAnalyticsSession();
}

void MVLectoroMediaBookController::stopMedia()
{
    // The span is dropped unreported here; callers report it first. m_reader becomes null, so
    // later callbacks that check it do nothing.
    stopAnalyticsScheduledTimer();
    m_spanStart.reset();
    if (!m_reader)
        return;
    m_reader->closePlayer();
    m_reader->view()->removeFromSuperview();
    m_reader->removeFromParentViewController();
    m_reader = nullptr;
}

// MARK: - Analytics

void MVLectoroMediaBookController::handleBookOpenTrackingAction()
{
    // Uses whichever sync manager fetchBookmarks last made; if bookmarks were never fetched there
    // is none and this step is skipped.
    if (m_dataSyncManager && m_launch.user)
        m_dataSyncManager->fetchUGCOperationForBookID(m_launch.bookID, userNumber(),
            std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self()), m_launch.user->userToken,
            m_launch.bookVersion);
    m_bookOpenTimeStamp = base::Date::now();
    // The class info is reset and then taken from the first database entry for this book and user,
    // so a book with no class entry reports an empty class id.
    m_bookClassInfo = nullptr;
    if (m_dbManager) {
        auto classes = m_dbManager->bookClassInfoArrayForBookID(bookIDText(), userNumber());
        if (!classes.empty())
            m_bookClassInfo = classes.front();
    }
    trackBookOpenEvent();
}

void MVLectoroMediaBookController::trackBookOpenEvent()
{
    if (!m_analytics)
        return;
    // Without a class the service expects an empty class id, not a placeholder text.
    std::string classId = m_bookClassInfo ? m_bookClassInfo->classId : "";
    // The open time falls back to now when no open was recorded.
    auto openTime = NSStringExpanded::stringFromUTCDate(m_bookOpenTimeStamp.value_or(base::Date::now()));
    m_analytics->trackEvent(MVLectoroAnalyticsHandler::MVAnalyticsEventType::BookOpen,
        MVLectoroAnalyticsMetaData::bookOpen(bookIDText(), openTime, classId, std::nullopt, bookIDText()));
}

void MVLectoroMediaBookController::trackBookCloseEvent()
{
    if (!m_analytics)
        return;
    m_analytics->trackEvent(MVLectoroAnalyticsHandler::MVAnalyticsEventType::BookClose,
        MVLectoroAnalyticsMetaData::bookClose(
            NSStringExpanded::stringFromUTCDate(base::Date::now()), m_lastPageFolio.value_or(""), bookIDText()));
}

void MVLectoroMediaBookController::trackBookPageEvent()
{
    if (!m_analytics || !m_spanStart)
        return;
    double seconds = base::Date::now() - *m_spanStart;
    // Spans of one second or less are not reported, and the negated test also drops a NaN
    // difference.
    if (!(seconds > 1.0))
        return;
    char text[64];
    // %f prints six decimals, so 25.5 seconds is sent as "25.500000". Each event carries a fresh
    // UUID.
    std::snprintf(text, sizeof text, "%f", seconds);
    m_analytics->trackEvent(MVLectoroAnalyticsHandler::MVAnalyticsEventType::PageTracking,
        MVLectoroAnalyticsMetaData::pageTracking(std::nullopt, "1", std::string(text), "1", "Media Book", base::makeUuid()));
}

void MVLectoroMediaBookController::closeListeningSpan()
{
    trackBookPageEvent();
    m_spanStart.reset();
}

void MVLectoroMediaBookController::saveAnalyticsSession()
{
    if (!m_analytics || !m_dbManager)
        return;
    auto json = m_analytics->getTrackingJSON();
    // Nothing is saved while the handler has no tracking JSON. Without a user the session is saved
    // under an empty user id, and the result is discarded.
    if (json.empty())
        return;
    (void)m_dbManager->createReaderAnalyticsSessionForUserID(
        m_launch.user ? m_launch.user->userID : "", std::to_string(m_launch.bookID), json);
}

void MVLectoroMediaBookController::startAnalyticsScheduledTimer()
{
    // Restarting stops any earlier timer first. The weak capture lets the controller go while the
    // timer is still scheduled.
    stopAnalyticsScheduledTimer();
    std::weak_ptr<MVLectoroMediaBookController> weak = self();
    m_analyticsTimer = base::Timer::scheduled(mediaAnalyticsInterval, true, [weak](base::Timer&) {
        if (auto controller = weak.lock())
            controller->analyticsScheduledTimerTriggered();
    });
}

void MVLectoroMediaBookController::stopAnalyticsScheduledTimer()
{
    if (m_analyticsTimer)
        m_analyticsTimer->invalidate();
    m_analyticsTimer = nullptr;
}

void MVLectoroMediaBookController::analyticsScheduledTimerTriggered()
{
    if (auto host = hostDelegate()) {
        // With a host, the reader's current position is stored first so the host receives the
        // newest folio, or "{}" when none was ever saved.
        updateLastPageFolio(m_reader ? m_reader->getMetaData() : base::Value(base::Value::Dictionary {}));
        host->didFetchLastAccessedForBookID(*this, bookIDText(), m_lastPageFolio.value_or("{}"));
    }
    // Each tick closes the book and the span, opens a new span at the current time, saves the
    // session and reopens the book. Every 10-second slice is therefore reported as its own
    // close/open pair.
    trackBookCloseEvent();
    trackBookPageEvent();
    m_spanStart = base::Date::now();
    saveAnalyticsSession();
    trackBookOpenEvent();
}

// MARK: - Session expiry

bool MVLectoroMediaBookController::isSessionExpired(const base::Error& error, bool streamed) const
{
    if (streamed && error.code == 401)
        return true;
    // Reads invalidFields.usertoken from the error's user info and accepts it as either text or an
    // integer before comparing it with the service's status-code constant.
    const auto& token = error.userInfo["invalidFields"]["usertoken"];
    auto text = token.isString() ? *token.stringPointer() : (token.isInteger() ? std::to_string(*token.asInteger()) : "");
    return text == MVReaderServiceConstants::responseStatusCode103();
}

void MVLectoroMediaBookController::handleSessionExpiry(std::function<void()> repeat)
{
    // Without auto-login an alert is shown instead of refreshing.
    if (m_launch.settings && m_launch.settings->isAutoLoginEnabled()) {
        // One refresh, one repeat: a service that keeps answering "expired" must not make
        // the two of us loop.
        if (m_tokenRefreshed)
            return;
        auto host = hostDelegate();
        // With no host or no user nothing happens at all: no refresh and no alert.
        if (!host || !m_launch.user)
            return;
        m_tokenRefreshed = true;
        std::weak_ptr<MVLectoroMediaBookController> weak = self();
        host->refreshUserToken(*this, m_launch.user, m_launch.user->userToken,
            [weak, repeat](std::shared_ptr<LectoroUser> refreshed) {
                auto controller = weak.lock();
                // If the refresh yields no user, the request is not repeated and the flag stays
                // set.
                if (!controller || !refreshed)
                    return;
                controller->m_launch.user = std::move(refreshed);
                repeat();
            });
        return;
    }
    showSessionExpiredAlert();
}

void MVLectoroMediaBookController::showSessionExpiredAlert()
{
    // Without a reader no alert can be presented, so nothing happens.
    if (!m_reader)
        return;
    std::weak_ptr<MVLectoroMediaBookController> weak = self();
    AlertView::sharedManager().presentAlertWithTitle(mediaLocalized("YOUR_SESSION_HAS_EXPIRED"),
        mediaLocalized("PLEASE_SIGN_IN_AGAIN"), std::vector<std::string> { "OK" }, m_reader,
        [weak](int64_t, const std::string&) {
            auto controller = weak.lock();
            if (!controller)
                return;
            // Tapping OK closes the player before the host is told the session ended.
            controller->stopMedia();
            if (auto host = controller->hostDelegate())
                host->didUserSessionExpired(*controller);
        });
}

} // namespace lectoro
