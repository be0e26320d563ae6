/*
 * Builds the reader's companion components and hands them out. The store is opened on first
 * request inside a shared StoreOpening that has its own mutex. The sync manager holds that
 * StoreOpening rather than the store, so the store opens only when sync first needs it. The
 * translation manager and the asset downloader are each made once under m_mutex and then returned
 * on every later call. When no transport is given, the constructor makes an in-process service and
 * uses it as the transport.
 */
#include "companion/Framework.h"

#include "LectoroSDKWithReader/foundation/SystemInformation.h"

#include "companion/analytics/BookReadingTimeManager.h"
#include "companion/analytics/QueuedAnalyticsManager.h"
#include "companion/controllers/BookPrintPageViewController.h"
#include "companion/controllers/MyDataPDFCreator.h"
#include "companion/controllers/PenToolDrawingController.h"
#include "companion/media/AVAssetDownloaderManager.h"
#include "companion/media/HLSServiceInterface.h"
#include "companion/media/MediaBookParser.h"
#include "companion/media/MediaBookPlayer.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/search/BookTextSearchController.h"
#include "companion/service/InProcessService.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "companion/sync/DataSyncingManager.h"
#include "companion/sync/ServiceInterface.h"
#include "companion/sync/StoreSyncAdapter.h"
#include "companion/sync/TranslationManager.h"

#include <cstdio>
#include <filesystem>

namespace companion {

// Held through a shared_ptr so the sync adapter's lambda keeps it alive. The store can then still
// be opened after the Framework itself is gone.
struct Framework::StoreOpening {
    StoreOpening(std::string storageRoot, std::string vfs)
        : storageRoot(std::move(storageRoot))
        , vfs(std::move(vfs))
    {
    }

    const std::string storageRoot;
    const std::string vfs;

    std::mutex mutex;
    bool opened = false;
    std::shared_ptr<SqliteDatabaseManager> store;
    std::optional<base::Error> error;

    std::shared_ptr<SqliteDatabaseManager> get()
    {
        std::lock_guard lock(mutex);
        // opened is set before the attempt, so a failed open is never retried. Every later call
        // gets the same store and the same error.
        if (!opened) {
            opened = true;
            // An empty storage root gives an in-memory store, and the VFS is used only for a file
            // store.
            auto made = storageRoot.empty() ? SqliteDatabaseManager::openInMemory()
                                            : SqliteDatabaseManager::open(storageRoot, { .vfs = vfs });
            if (made.ok()) {
                store = made.value();
            } else {
                error = made.error();
                std::fprintf(stderr, "companion: the store cannot be opened: %s\n", made.error().localizedDescription().c_str());
                // Callers receive the store openUnusable builds from the error, not the failed
                // result; the error stays readable through storeError().
                store = SqliteDatabaseManager::openUnusable(made.error());
            }
        }
        return store;
    }
};

Framework::Framework(FrameworkOptions options)
    : m_storageRoot(std::move(options.storageRoot))
    , m_transport(std::move(options.transport))
    , m_storeOpening(std::make_shared<StoreOpening>(m_storageRoot, std::move(options.storeVfs)))
{
    // m_service stays null when a transport was given; inProcessService() reports exactly that.
    if (!m_transport) {
        m_service = InProcessService::create();
        m_transport = m_service;
    }
}

std::shared_ptr<SqliteDatabaseManager> Framework::store()
{
    return m_storeOpening->get();
}

std::optional<base::Error> Framework::storeError() const
{
    // Takes the same mutex as StoreOpening::get, so the error is never read while an open is
    // writing it.
    std::lock_guard lock(m_storeOpening->mutex);
    return m_storeOpening->error;
}

std::shared_ptr<lectoro::YSDBManager> Framework::makeDatabaseManager()
{
    return store();
}

std::shared_ptr<lectoro::RendererViewController> Framework::makeRendererViewController(const std::string& bookPath,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> delegate, const std::optional<std::string>& isbn,
    const base::Value& additionalInfo)
{
    // Beside the store: what is learned of a book's files is the reader's own, as its data is.
    return BookRenderer::create(bookPath, std::move(delegate), isbn, additionalInfo,
        m_storageRoot.empty() ? std::string() : (std::filesystem::path(m_storageRoot) / "BookFacts").string());
}

std::shared_ptr<lectoro::LectoroDataSyncingManager> Framework::makeDataSyncingManager(const std::string& baseURLString,
    const std::string& clientID)
{
    // The lambda holds the StoreOpening, not a store, so creating the sync manager does not open
    // the database.
    auto syncStore = std::make_shared<StoreSyncAdapter>([opening = m_storeOpening] { return opening->get(); });
    return DataSyncingManager::create(baseURLString, clientID, m_transport, std::move(syncStore));
}

std::shared_ptr<lectoro::LectoroServiceInterface> Framework::makeServiceInterface(const std::string& baseURLString,
    const std::string& clientID)
{
    return ServiceInterface::create(baseURLString, clientID, m_transport);
}

std::shared_ptr<lectoro::AnalyticsManager> Framework::makeAnalyticsManager()
{
    return std::make_shared<QueuedAnalyticsManager>();
}

std::shared_ptr<lectoro::ReadingTimeManager> Framework::makeReadingTimeManager(const std::string& bookPath)
{
    return std::make_shared<BookReadingTimeManager>(bookPath);
}

std::shared_ptr<lectoro::TextSearchController> Framework::makeTextSearchController(
    std::shared_ptr<lectoro::LectoroBookVO> book, const std::string& searchText, int searchType)
{
    // A null book gives no controller rather than one without a book. makeMediaBookPlayer treats a
    // null model the same way.
    if (!book)
        return nullptr;
    return std::make_shared<BookTextSearchController>(std::move(book), searchText, searchType);
}

std::shared_ptr<lectoro::MVGoogleTranslationManager> Framework::translationManager()
{
    std::lock_guard lock(m_mutex);
    // The manager is made on the first call and reused afterwards, all over the transport chosen
    // at construction.
    if (!m_translation)
        m_translation = TranslationManager::create(m_transport);
    return m_translation;
}

std::shared_ptr<lectoro::PenToolController> Framework::makePenToolController()
{
    return std::make_shared<PenToolDrawingController>();
}

std::shared_ptr<lectoro::MVMediaBookParser> Framework::makeMediaBookParser()
{
    return std::make_shared<MediaBookParser>();
}

std::shared_ptr<lectoro::MVMediaBookPlayer> Framework::makeMediaBookPlayer(std::shared_ptr<lectoro::MVMediaBookModel> model)
{
    if (!model)
        return nullptr;
    return MediaBookPlayer::create(std::move(model));
}

std::shared_ptr<lectoro::MVLectoroHLSServiceInterface> Framework::makeHLSServiceInterface(
    const lectoro::MVLectoroHLSServiceInterface::Configuration& configuration)
{
    return std::make_shared<HLSServiceInterface>(configuration, m_transport);
}

std::shared_ptr<lectoro::PrintPageViewController> Framework::makePrintPageViewController(
    std::shared_ptr<lectoro::RendererPrintPage> printPage)
{
    return BookPrintPageViewController::create(std::move(printPage));
}

std::shared_ptr<lectoro::MVPDFCreator> Framework::makePDFCreator(
    std::vector<std::shared_ptr<lectoro::SDKHighlightVO>> highlights)
{
    // Without a storage root the prints go to "<temp>/MyDataPrints"; with "/data" they go to
    // "/data/MyDataPrints".
    std::string root = m_storageRoot.empty() ? std::filesystem::temp_directory_path().string() : m_storageRoot;
    return std::make_shared<MyDataPDFCreator>(std::move(highlights), root + "/MyDataPrints");
}

std::shared_ptr<lectoro::MVAVAssetDownloaderManager> Framework::assetDownloaderManager()
{
    std::lock_guard lock(m_mutex);
    if (!m_downloader) {
        AVAssetDownloaderManager::Options options;
        // Without a storage root, stateFolder keeps the default from
        // AVAssetDownloaderManager::Options.
        if (!m_storageRoot.empty())
            options.stateFolder = m_storageRoot + "/HLSDownloads";
        // Where the reader looks for a downloaded book (its base folder), and so the only
        // place the downloader puts one.
        options.downloadRoot = lectoro::SystemInformation::getInstance().bookRoot();
        // The options are read only here: a book root changed after the first call does not move
        // the downloader.
        m_downloader = AVAssetDownloaderManager::create(std::move(options));
    }
    return m_downloader;
}

// Returns a shared_ptr, ready to be passed to lectoro::setCompanionFramework.
std::shared_ptr<Framework> makeFramework(FrameworkOptions options)
{
    return std::make_shared<Framework>(std::move(options));
}

} // namespace companion
