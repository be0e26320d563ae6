/*
 * Hosts one book at a time as a child screen: either a page reader or a media player for audio and
 * HLS books. Each launch checks its inputs, closes whatever child is open, stores the user,
 * service configuration and settings model, then builds the child, restores its reading position
 * and embeds it pinned to the safe area. Positions come first from a host-set value, else from the
 * local store (after moving any value kept under the old user-defaults key), and then from the
 * remote service. Closing saves the last folio, tears the reader down, syncs user content unless
 * the close was forced, and tells the host. Sync answers may arrive on any thread and are moved to
 * the main thread before shared state is touched.
 */
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"

#include "LectoroSDKWithReader/foundation/AlertView.h"
#include "LectoroSDKWithReader/foundation/MVFontManager.h"
#include "LectoroSDKWithReader/foundation/MVFontManagerHelper.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/media/MVLectoroHLSDownloaderManager.h"
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/NumericUserId.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManager.h"
#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceInterface.h"
#include "LectoroSDKWithReader/readersdk/LectoroServiceMetaData.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/base/Bundle.h"
#include "platform/base/Date.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/Thread.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

#include <cmath>

namespace lectoro {

namespace {

// Book-metadata key for the last-read page folio, used both in the local store and in the
// service's reply.
constexpr const char* lastPageFolioKey = "LastPageFolio";
// Book-metadata key for the furthest-page data, written on every update from the reader and read
// back at launch.
constexpr const char* furthestPageDataKey = "FurthestPageData";
// A package whose encryption type equals this tag is opened through the reader factory that takes
// no ISBN.
constexpr const char* encryptionTypeWithoutISBN = "V1";

// Old user-defaults key for the last folio, one per user and book; user "u7" and book "42" give
// "LastPageFolio_u7_42".
std::string legacyLastPageKey(const std::string& userID, const std::string& bookID)
{
    return "LastPageFolio_" + userID + "_" + bookID;
}

// Example: "12%20a" becomes "12 a".
std::string withoutPercentEscapes(const std::string& text)
{
    // Text that is not valid percent-coding is handed on as it came.
    return base::percentDecode(text).value_or(text);
}

void logLauncher(const std::string& message)
{
    LectoroDebugLog::logWithType(1, "LectoroReaderViewController", message);
}

// Only audio packages carry a thumbnail URL; every other package gives an empty string to the
// media launches.
std::string thumbnailURLOf(const std::shared_ptr<LectoroBookPackage>& package)
{
    auto audioPackage = std::dynamic_pointer_cast<LectoroAudioBookPackage>(package);
    return audioPackage ? audioPackage->thumbnailURL : std::string();
}

} // namespace

std::shared_ptr<LectoroReaderViewController> LectoroReaderViewController::create()
{
    // Made inside a shared_ptr because self() calls shared_from_this, which needs an owning
    // shared_ptr to exist already.
    return std::shared_ptr<LectoroReaderViewController>(new LectoroReaderViewController());
}

LectoroReaderViewController::~LectoroReaderViewController()
{
    // Tears down a reader still held when the launcher goes, even if it was never closed through
    // its back button.
    if (m_reader)
        m_reader->uninitializeReader();
}

std::shared_ptr<LectoroReaderViewController> LectoroReaderViewController::self()
{
    // Used for weak captures and delegate registration; must not be called before the object is
    // owned by a shared_ptr, such as from the constructor.
    return std::static_pointer_cast<LectoroReaderViewController>(shared_from_this());
}

void LectoroReaderViewController::onMain(std::function<void(LectoroReaderViewController&)> work)
{
    // On the main thread the work runs at once; elsewhere it is posted to the main run loop.
    if (base::isMainThread()) {
        work(*this);
        return;
    }
    // Only a weak pointer is posted, so work queued for a launcher destroyed in the meantime is
    // dropped instead of run.
    std::weak_ptr<LectoroReaderViewController> weak = self();
    base::RunLoop::main().post([weak, work = std::move(work)] {
        if (auto launcher = weak.lock())
            work(*launcher);
    });
}

void LectoroReaderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The shared font helper gets its bundle and manager here, before any launch can build a child
    // that uses it.
    MVFontManagerHelper::getInstance().setFontBundle(libraryBundleRef());
    MVFontManagerHelper::getInstance().setFontManager(std::make_shared<MVFontManager>());
    // The reader's alerts read in the reader's own face, as its screens do, not the system's.
    ui::AlertController::setAppearanceFont(
        [](double size, ui::FontWeight weight) { return getCustomFontForWeight(size, weight); });
    // A clear background lets the host's content show wherever no child view covers the launcher.
    view()->setBackgroundColor(ui::Color::clear());
}

// MARK: - Set-up

void LectoroReaderViewController::enableAutologin(bool enabled)
{
    // Affects only the model now held; every launch replaces m_settings, so a value set before a
    // launch is lost unless the host passes its own model.
    if (m_settings)
        m_settings->setIsAutoLoginEnabled(enabled);
}

void LectoroReaderViewController::enableFurthestPage(bool enabled)
{
    // Ignored when no reader is open.
    if (m_reader)
        m_reader->enableFurthestPage(enabled);
}

std::optional<std::string> LectoroReaderViewController::getAudioThemePath() const
{
    // Nullopt when the library bundle lacks the theme file; embedMediaChild hands the result to
    // the media child.
    return base::Bundle::library().pathForResource("audio-video-theme", "json");
}

void LectoroReaderViewController::showAlertControllerWithMsg(
    const std::string& message, const std::string& title)
{
    // One localized OK button; the handler ignores which button was tapped.
    std::vector<std::string> buttons { LocalizationHelper::localizedStringWithKey("OK") };
    AlertView::sharedManager().presentAlertWithTitle(
        title, message, buttons, self(), [](int64_t, const std::string&) {});
}

// MARK: - Start-up routines

void LectoroReaderViewController::updateUserIDWithNumericValueForLectoroUser(LectoroUser& user)
{
    // Launches call this before keeping the user, so later numericUserID() calls read the updated
    // record.
    lectoro::updateUserIDWithNumericValueForLectoroUser(user);
}

std::shared_ptr<ReaderViewController> LectoroReaderViewController::initiateReader(
    const LectoroBookPackage& package, const UserPtr& user, const LectoroServiceConfiguration& configuration,
    const SettingsPtr& settings)
{
    // The package's book ID is converted once to a 64-bit number for either factory.
    int64_t bookID = package.bookIDAsInt64();
    if (package.encryptionType && *package.encryptionType == encryptionTypeWithoutISBN)
        return ReaderViewController::create(package.bookPath, bookID, user, configuration.baseURL,
            configuration.clientID, settings, m_bookVersion);
    // Every package not tagged as ISBN-less passes its own isbn, which may be empty.
    return ReaderViewController::create(package.bookPath, bookID, user, package.isbn, configuration.baseURL,
        configuration.clientID, settings, m_bookVersion);
}

void LectoroReaderViewController::setLastPageFolioToPlayer(
    const std::shared_ptr<ReaderViewController>& reader, const std::string& bookID,
    std::function<void(const std::string&)> success, std::function<void(const base::Error&)> failure)
{
    auto framework = companionFramework();
    auto store = framework->makeDatabaseManager();
    // With no user yet, the legacy key and the store lookups use an empty ID and numeric user 0.
    std::string userID = m_user ? m_user->userID : std::string();
    int64_t numericUserID = m_user ? m_user->numericUserID() : 0;
    // Book ids reach the store as their decimal value, whatever the host's spelling.
    std::string storeBookID = std::to_string(base::integerValue(bookID));

    // One-time move: a folio left under the old key is copied into the store and the key removed,
    // so later launches skip this step.
    auto& defaults = base::UserDefaults::standard();
    auto legacyKey = legacyLastPageKey(userID, bookID);
    if (auto legacy = defaults.objectForKey(legacyKey)) {
        if (store) {
            base::Value::Dictionary metadata;
            metadata.set(lastPageFolioKey, *legacy);
            store->saveBookMetadata(base::Value(std::move(metadata)), storeBookID, numericUserID);
        }
        defaults.removeObjectForKey(legacyKey);
        defaults.synchronize();
    }

    // The stored folio is applied at once, so the child opens at its last place before any network
    // reply; a non-string value falls back to its description.
    if (store) {
        auto metadata = store->getBookMetadataForbookID(storeBookID, numericUserID);
        const auto& stored = metadata[lastPageFolioKey];
        if (!stored.isNull()) {
            std::string folio = stored.asString().value_or(stored.description());
            if (reader)
                reader->setLastPageFolio(folio);
            // The reader gets the folio as stored, the media player a percent-decoded copy.
            if (m_audioBookController)
                m_audioBookController->setLastPageFolio(withoutPercentEscapes(folio));
        }
    }

    // The remote lookup needs the launcher's service configuration; without it only the local
    // value applies.
    if (!m_configuration)
        return;
    auto service = framework->makeServiceInterface(m_configuration->baseURL, m_configuration->clientID);
    if (!service)
        return;
    std::weak_ptr<MVLectoroMediaBookController> weakMedia = m_audioBookController;
    std::weak_ptr<LectoroReaderViewController> weakSelf = self();
    // The success handler keeps a copy of service, holding the interface alive for as long as the
    // handler lives.
    auto request = service->fetchLastPageAccessed(
        m_user ? m_user->userToken : std::string(), bookID,
        [weakSelf, weakMedia, success, service](const base::Value& response) {
            const auto& value = response[lastPageFolioKey];
            // A reply without a folio calls neither success nor failure, leaving the local value
            // in place.
            if (value.isNull())
                return;
            std::string folio = value.asString().value_or(value.description());
            // The answer may come on the service's thread; state is touched on the main one.
            base::RunLoop::main().post([weakSelf, weakMedia, success, folio] {
                if (!weakSelf.lock())
                    return;
                // success receives the decoded folio, while the media player receives it raw.
                if (success)
                    success(withoutPercentEscapes(folio));
                if (auto media = weakMedia.lock())
                    media->setLastPageFolio(folio);
            });
        },
        [weakSelf, failure](const base::Error& error) {
            base::RunLoop::main().post([weakSelf, failure, error] {
                if (weakSelf.lock() && failure)
                    failure(error);
            });
        });
    // The request only runs once started; an interface that gives no request does nothing.
    if (request)
        request->start();
}

void LectoroReaderViewController::setFurthestPageDataToPlayer(
    ReaderViewController& reader, const std::string& bookID)
{
    // Furthest-page data comes only from the local store; there is no remote lookup for it.
    auto store = companionFramework()->makeDatabaseManager();
    if (!store)
        return;
    int64_t numericUserID = m_user ? m_user->numericUserID() : 0;
    auto metadata
        = store->getBookMetadataForbookID(std::to_string(base::integerValue(bookID)), numericUserID);
    const auto& stored = metadata[furthestPageDataKey];
    if (!stored.isNull())
        reader.setFurthestPageData(stored.asString().value_or(stored.description()));
}

void LectoroReaderViewController::restoreLastPage(
    const std::shared_ptr<ReaderViewController>& reader, const LectoroBookPackage& package)
{
    // A folio the host has set wins over both the store and the service.
    if (m_lastPageFolio) {
        reader->setLastPageFolio(m_lastPageFolio);
        return;
    }
    std::weak_ptr<ReaderViewController> weakReader = reader;
    setLastPageFolioToPlayer(
        reader, package.bookID,
        [weakReader](const std::string& folio) {
            // The reply may arrive after the reader was closed or replaced, so a gone or cleared
            // reader is left alone.
            if (auto reader = weakReader.lock(); reader && !reader->isCleared())
                reader->setLastPageFolio(folio);
        },
        [](const base::Error&) {});
}

void LectoroReaderViewController::restoreFurthestPage(
    const std::shared_ptr<ReaderViewController>& reader, const LectoroBookPackage& package)
{
    // Same priority as the folio: the host's data first, otherwise the local store.
    if (m_furthestPageData)
        reader->setFurthestPageData(*m_furthestPageData);
    else
        setFurthestPageDataToPlayer(*reader, package.bookID);
}

// MARK: - Launches

bool LectoroReaderViewController::acceptLaunch(
    const PackagePtr& package, const UserPtr& user, const ConfigurationPtr& configuration) const
{
    // All three pointers must be non-null; a refused launch returns before closing anything, so an
    // open child stays as it was.
    if (package && user && configuration)
        return true;
    logLauncher("launch refused: a book package, a user and a service configuration are needed");
    return false;
}

void LectoroReaderViewController::closeOpenChildBeforeLaunch()
{
    if (auto reader = m_reader) {
        // The earlier book closes as its back button would close it: its position and
        // content are saved and synced before the next book starts.
        reader->didTapOnBackButton();
        // If the back-button path already released or replaced m_reader, nothing more is done;
        // otherwise the reader is torn down here.
        if (m_reader == reader)
            uninitializeReader();
    }
    // The media child is closed too, so each launch path starts with no child of either kind.
    if (m_audioBookController)
        removeMediaChild();
}

void LectoroReaderViewController::pinToSafeArea(
    const std::shared_ptr<ui::View>& childView, bool horizontalToSafeArea)
{
    // Top and bottom always follow the safe area; the sides follow either the safe area (media
    // child) or the container's edges (reader).
    auto container = view();
    childView->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto guide = container->safeAreaLayoutGuide();
    ui::Constraint::activate({
        childView->leadingAnchor().constraintEqualTo(
            horizontalToSafeArea ? guide->leadingAnchor() : container->leadingAnchor(), 0),
        childView->trailingAnchor().constraintEqualTo(
            horizontalToSafeArea ? guide->trailingAnchor() : container->trailingAnchor(), 0),
        childView->topAnchor().constraintEqualTo(guide->topAnchor(), 0),
        childView->bottomAnchor().constraintEqualTo(guide->bottomAnchor(), 0),
    });
}

void LectoroReaderViewController::embedReader(const std::shared_ptr<ReaderViewController>& reader)
{
    // Child containment order: register the child, add its view, then announce the move.
    addChildViewController(reader);
    view()->addSubview(reader->view());
    reader->didMoveToParentViewController(this);
}

void LectoroReaderViewController::launchBook(
    const PackagePtr& package, const UserPtr& user, const ConfigurationPtr& configuration)
{
    // Short launch: a fresh default settings model, sharing off, no class association, and
    // positions restored before the view is embedded.
    if (!acceptLaunch(package, user, configuration))
        return;
    closeOpenChildBeforeLaunch();
    watchStore();
    updateUserIDWithNumericValueForLectoroUser(*user);
    m_user = user;
    m_configuration = configuration;
    m_settings = std::make_shared<MVReaderSettingModel>();
    m_settings->setIsSharingEnabled(false);

    // m_user is used here rather than user because the numeric ID update has already been applied
    // to it.
    auto reader = initiateReader(*package, m_user, *m_configuration, m_settings);
    m_reader = reader;
    reader->setDelegate(std::static_pointer_cast<ReaderViewControllerDelegate>(self()));
    reader->setMicroServicesBaseURLString(m_configuration->microServicesBaseURL);
    reader->setHasClassAssociation(false);
    reader->hideProfileSettings(true);
    restoreLastPage(reader, *package);
    restoreFurthestPage(reader, *package);
    embedReader(reader);
    pinToSafeArea(reader->view(), false);
}

void LectoroReaderViewController::launchBook(const PackagePtr& package, const UserPtr& user,
    const ConfigurationPtr& configuration, const SettingsPtr& settings, bool withClassAssociation)
{
    if (!acceptLaunch(package, user, configuration))
        return;
    closeOpenChildBeforeLaunch();
    watchStore();
    updateUserIDWithNumericValueForLectoroUser(*user);
    m_configuration = configuration;
    m_user = user;
    // A host that hands no model gets the defaults, as the short launch would.
    SettingsPtr model = settings ? settings : std::make_shared<MVReaderSettingModel>();

    // The reader is built with the chosen model before m_settings is replaced, so the two always
    // match once the launch ends.
    auto reader = initiateReader(*package, m_user, *m_configuration, model);
    m_reader = reader;
    reader->setDelegate(std::static_pointer_cast<ReaderViewControllerDelegate>(self()));
    reader->setMicroServicesBaseURLString(m_configuration->microServicesBaseURL);
    m_settings = model;
    // Sharing is turned off on the model in use, including one the host passed in.
    m_settings->setIsSharingEnabled(false);
    reader->setHasClassAssociation(withClassAssociation);
    reader->hideProfileSettings(true);
    embedReader(reader);
    restoreLastPage(reader, *package);
    restoreFurthestPage(reader, *package);
    pinToSafeArea(reader->view(), false);
}

void LectoroReaderViewController::launchMediaChild(const PackagePtr& package, const UserPtr& user,
    const ConfigurationPtr& configuration, const SettingsPtr& settings, bool numericUserId)
{
    // Shared body of the audio launches; its callers have already checked the inputs and closed
    // the open child.
    m_user = user;
    // Only the short audio launch asks for the numeric ID update here.
    if (numericUserId)
        updateUserIDWithNumericValueForLectoroUser(*m_user);
    std::string thumbnailURL = thumbnailURLOf(package);
    m_configuration = configuration;
    // embedMediaChild sets m_settings, which the launch call below reads, so it must run first.
    auto controller = embedMediaChild(settings);
    controller->launchMediaReader(package->bookPath, package->bookIDAsInt32(), package->isbn, thumbnailURL,
        m_configuration->baseURL, m_configuration->clientID, m_user, m_settings, true, std::nullopt,
        m_bookVersion);
}

void LectoroReaderViewController::launchAudioBook(
    const PackagePtr& package, const UserPtr& user, const ConfigurationPtr& configuration)
{
    if (!acceptLaunch(package, user, configuration))
        return;
    closeOpenChildBeforeLaunch();
    launchMediaChild(package, user, configuration, nullptr, true);
}

void LectoroReaderViewController::launchAudioBook(const PackagePtr& package, const UserPtr& user,
    const ConfigurationPtr& configuration, const SettingsPtr& settings)
{
    if (!acceptLaunch(package, user, configuration))
        return;
    closeOpenChildBeforeLaunch();
    launchMediaChild(package, user, configuration, settings, false);
}

void LectoroReaderViewController::launchHLSMediaBook(const PackagePtr& package, bool isDownloaded,
    bool isAudioBook, const UserPtr& user, const ConfigurationPtr& configuration)
{
    // The overloads below fill in a fresh settings model and CDN cookies off, then all end in the
    // full version.
    launchHLSMediaBook(package, isDownloaded, isAudioBook, user, configuration,
        std::make_shared<MVReaderSettingModel>(), false);
}

void LectoroReaderViewController::launchHLSMediaBook(const PackagePtr& package, bool isDownloaded,
    bool isAudioBook, const UserPtr& user, const ConfigurationPtr& configuration, bool enableCDNCookies)
{
    launchHLSMediaBook(package, isDownloaded, isAudioBook, user, configuration,
        std::make_shared<MVReaderSettingModel>(), enableCDNCookies);
}

void LectoroReaderViewController::launchHLSMediaBook(const PackagePtr& package, bool isDownloaded,
    bool isAudioBook, const UserPtr& user, const ConfigurationPtr& configuration, const SettingsPtr& settings)
{
    launchHLSMediaBook(package, isDownloaded, isAudioBook, user, configuration, settings, false);
}

void LectoroReaderViewController::launchHLSMediaBook(const PackagePtr& package, bool isDownloaded,
    bool isAudioBook, const UserPtr& user, const ConfigurationPtr& configuration, const SettingsPtr& settings,
    bool enableCDNCookies)
{
    if (!acceptLaunch(package, user, configuration))
        return;
    closeOpenChildBeforeLaunch();
    m_user = user;
    std::string thumbnailURL = thumbnailURLOf(package);
    m_configuration = configuration;
    // The hook runs inside embedMediaChild, so the captured references stay valid;
    // m_audioBookController is already the new child, while m_reader is null after the close
    // above, so only the media player receives a fetched folio.
    auto controller = embedMediaChild(settings, [&](MVLectoroMediaBookController& child) {
        if (m_lastPageFolio)
            child.setLastPageFolio(m_lastPageFolio);
        else
            setLastPageFolioToPlayer(m_reader, package->bookID, nullptr, nullptr);
    });

    // The downloaded path is looked up on both branches but used only for offline media.
    auto downloadedPath
        = MVLectoroHLSDownloaderManager::shared().getBookDownloadedPath(base::Value(package->bookID));
    if (isDownloaded) {
        controller->launchOfflineHLSMedia(downloadedPath, package->bookIDAsInt32(), thumbnailURL,
            m_configuration->baseURL, m_configuration->clientID, m_user, isAudioBook, package->isbn,
            m_settings, std::nullopt, m_bookVersion);
    } else {
        // Whole seconds since the epoch, rounded down: 12.9 s gives 12.
        auto timeStamp = static_cast<int64_t>(std::floor(base::Clock::now().timeIntervalSince1970));
        controller->launchOnlineHLSMedia(package->bookIDAsInt32(), thumbnailURL, m_configuration->baseURL,
            m_configuration->microServicesBaseURL, m_configuration->clientID, m_user, package->isbn,
            timeStamp, isAudioBook, enableCDNCookies, m_settings, std::nullopt, m_bookVersion);
    }
}

std::shared_ptr<MVLectoroMediaBookController> LectoroReaderViewController::embedMediaChild(
    const SettingsPtr& settings, const std::function<void(MVLectoroMediaBookController&)>& beforeEmbedding)
{
    // A null model from the host becomes a fresh default one.
    m_settings = settings ? settings : std::make_shared<MVReaderSettingModel>();

    auto controller = MVLectoroMediaBookController::create();
    // Kept before the hook runs, so position restores made from the hook can reach this child.
    m_audioBookController = controller;
    controller->setDelegate(std::static_pointer_cast<MVLectoroMediaBookControllerDelegate>(self()));
    if (beforeEmbedding)
        beforeEmbedding(*controller);
    view()->addSubview(controller->view());
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    // The media child keeps its sides inside the safe area as well as its top and bottom.
    pinToSafeArea(controller->view(), true);
    controller->setAudioThemeFilePath(getAudioThemePath());
    return controller;
}

void LectoroReaderViewController::removeMediaChild()
{
    // Moving the pointer out clears the member even when the view was never loaded; viewIfLoaded
    // avoids forcing a load just to remove it.
    auto controller = std::move(m_audioBookController);
    if (!controller)
        return;
    if (auto childView = controller->viewIfLoaded())
        childView->removeFromSuperview();
    controller->removeFromParentViewController();
}

// MARK: - Closing and sync

void LectoroReaderViewController::uninitializeReader()
{
    // Same pattern as removeMediaChild: the member is cleared first, then the reader releases its
    // resources and leaves the hierarchy.
    auto reader = std::move(m_reader);
    if (!reader)
        return;
    reader->uninitializeReader();
    if (auto readerView = reader->viewIfLoaded())
        readerView->removeFromSuperview();
    reader->removeFromParentViewController();
}

void LectoroReaderViewController::didClosedReader(ReaderViewController& reader, int64_t bookID,
    const std::optional<std::string>& lastPageFolio, int64_t, bool isReaderForceClosed)
{
    // The reader may be the one this launcher holds; keep it alive through its own removal.
    auto keepAlive = std::static_pointer_cast<ReaderViewController>(reader.shared_from_this());
    // With no folio the saved metadata dictionary is empty; the book ID is stored as its decimal
    // string.
    if (auto store = companionFramework()->makeDatabaseManager()) {
        base::Value::Dictionary metadata;
        if (lastPageFolio)
            metadata.set(lastPageFolioKey, *lastPageFolio);
        store->saveBookMetadata(
            base::Value(std::move(metadata)), std::to_string(bookID), m_user ? m_user->numericUserID() : 0);
    }
    // Only the reader this launcher holds is torn down; a reader already released is left to its
    // owner.
    if (m_reader.get() == &reader)
        uninitializeReader();
    // A forced close skips the sync but still saves the folio and tells the host.
    if (!isReaderForceClosed)
        syncLectoroDataWithBookId(bookID);
    // The host receives the book ID as a decimal string and the last folio as the reader gave it.
    if (auto host = m_delegate.lock())
        host->didClosedReaderWithReader(*this, std::to_string(bookID), m_user, lastPageFolio);
}

void LectoroReaderViewController::syncLectoroDataWithBookId(int64_t bookID)
{
    if (!m_configuration)
        return;
    // Each sync makes its own client from the service configuration and gives up without one.
    auto client
        = companionFramework()->makeDataSyncingManager(m_configuration->baseURL, m_configuration->clientID);
    if (!client)
        return;
    client->setMicroServicesBaseURLString(m_configuration->microServicesBaseURL);
    // The launcher is passed weakly, so a pending answer never keeps it alive.
    std::weak_ptr<LectoroDataSyncingManagerDelegate> delegate
        = std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self());
    int64_t userID = m_user ? m_user->numericUserID() : 0;
    std::string token = m_user ? m_user->userToken : std::string();
    // Calls go out in this order through one client: sync user content, save the operation record,
    // fetch operations, save tracking data, save furthest-page data.
    client->synchUGCForBookID(bookID, userID, delegate, token, m_bookVersion);
    LectoroServiceMetaData metadata;
    metadata.setInitialisedValue("B");
    client->saveUGCOperationForBookID(bookID, userID, delegate, token, metadata);
    client->fetchUGCOperationForBookID(bookID, userID, delegate, token, m_bookVersion);
    client->saveTrackingDataForBookID(bookID, token, userID);
    client->saveFurthestPageDataForUserID(userID, delegate, token);
}

void LectoroReaderViewController::syncUGCDataWithBookId(const std::string& bookID, const UserPtr& user)
{
    if (!m_configuration || !user)
        return;
    auto client
        = companionFramework()->makeDataSyncingManager(m_configuration->baseURL, m_configuration->clientID);
    if (!client)
        return;
    LectoroServiceMetaData metadata;
    metadata.setInitialisedValue("B");
    // The string book ID is parsed to an integer for the client; only the user-content save
    // operation is sent.
    client->saveUGCOperationForBookID(base::integerValue(bookID), user->numericUserID(),
        std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self()), user->userToken, metadata);
}

void LectoroReaderViewController::saveLectoroAnalyticsDataWithBookId(
    const std::string& bookID, const UserPtr& user)
{
    if (!m_configuration || !user)
        return;
    auto client
        = companionFramework()->makeDataSyncingManager(m_configuration->baseURL, m_configuration->clientID);
    if (!client)
        return;
    // The tracking save takes no delegate argument, so the launcher is set as the client's
    // delegate instead.
    client->setDelegate(std::static_pointer_cast<LectoroDataSyncingManagerDelegate>(self()));
    client->saveTrackingDataForBookID(base::integerValue(bookID), user->userToken, user->numericUserID());
}

// MARK: - Reader answers

void LectoroReaderViewController::didUpdatedReadPercentageTo(int64_t percentage, int64_t bookID)
{
    if (auto host = m_delegate.lock())
        host->didUpdatedReadPercentageTo(percentage, bookID);
}

void LectoroReaderViewController::didUpdateFurthestPageData(
    const std::string& data, int64_t bookID, int64_t userID)
{
    // The store is written before the host is told, so a launch that follows reads the new data.
    if (auto store = companionFramework()->makeDatabaseManager()) {
        base::Value::Dictionary metadata;
        metadata.set(furthestPageDataKey, data);
        store->saveBookMetadata(base::Value(std::move(metadata)), std::to_string(bookID), userID);
    }
    if (auto host = m_delegate.lock())
        host->didUpdateFurthestPageDataWithReader(*this, data, bookID, m_user);
}

// MARK: - Sync answers

void LectoroReaderViewController::didUGCSaveCompletedSuccessfullyWithUserID(int64_t userID, int64_t bookID)
{
    // Each answer clears its own entry in m_repeatedSaves on the main thread, then forwards to the
    // host if it still exists.
    onMain([userID, bookID](LectoroReaderViewController& launcher) {
        launcher.m_repeatedSaves.erase("ugcSave");
        if (auto host = launcher.m_delegate.lock())
            host->didUGCSaveCompletedSuccessfullyWithUserID(userID, bookID);
    });
}

void LectoroReaderViewController::didSaveTrackingDataSuccessfully()
{
    onMain([](LectoroReaderViewController& launcher) {
        // Tracking saves clear the "trackingSave" entry and are reported to the host as analytics
        // saves.
        launcher.m_repeatedSaves.erase("trackingSave");
        if (auto host = launcher.m_delegate.lock())
            host->didSaveAnalyticsDataSuccessfully();
    });
}

void LectoroReaderViewController::didSavedUGCSuccessfully()
{
    onMain([](LectoroReaderViewController& launcher) {
        // Media user-content saves clear their own entry, separate from the reader's "ugcSave".
        launcher.m_repeatedSaves.erase("mediaUgcSave");
        if (auto host = launcher.m_delegate.lock())
            host->didUGCSaveCompletedSuccessfully();
    });
}

} // namespace lectoro
