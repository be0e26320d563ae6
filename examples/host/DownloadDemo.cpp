/*
 * Downloads, opens and deletes the sample streamed book, all against an in-process service. It
 * first builds a temporary sandbox and store folder, registers the sample video book with the
 * service under the demo's id, installs the companion framework and runs the main loop in real
 * time. The downloader manager reports to a listener that records the last state and whether a
 * delete came; the demo's waits poll those fields. The downloaded book is opened through the
 * public launcher, left by the player's back button, then deleted. Teardown finishes background
 * work before the framework and sandbox root are cleared, then removes the folder.
 */
#include "DownloadDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"

#include "LectoroSDKWithReader/media/MVLectoroHLSDownloaderManager.h"
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"
#include "LectoroSDKWithReader/media/player/MVLectoroMediaBookReader.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPlayerViews.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/media/MVMediaBookModel.h"
#include "companion/Framework.h"
#include "companion/service/InProcessService.h"
#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace host {

namespace {

// The same book as the service's media book registered as 9102 in runDownloadDemo; the manager and
// the package take it as a string.
constexpr const char* downloadDemoBookID = "9102";

// Prints what the manager reports; the reports of this host arrive on the main thread.
struct DownloadDemoListener : lectoro::MVLectoroHLSDownloaderManagerDelegate {
    explicit DownloadDemoListener(std::ostream& out)
        : out(out)
    {
    }
    void didDownloadHLSStateUpdate(
        const std::string& state, double progress, const std::string& bookID) override
    {
        // The progress is floored to a whole percent: 0.996 prints "99%", so "100%" shows only at
        // a progress of exactly 1.
        out << "book " << bookID << ": " << state << " " << static_cast<int>(std::floor(progress * 100))
            << "%\n";
        // The download wait polls this field; "Finished" ends it.
        lastState = state;
    }
    void didDownloadHLSRequestFailWithError(
        const base::Error& error, const std::string& state, const std::string& bookID) override
    {
        out << "book " << bookID << ": " << state << " (" << error.description() << ")\n";
        // A failure report also ends the download wait, which matches any state containing
        // "Failed".
        lastState = state;
    }
    void didDeleteHLSBookWithBookID(const std::string& bookID) override
    {
        out << "book " << bookID << ": deleted\n";
        // The deletion wait polls this flag, and the final report prints it.
        deleted = true;
    }
    std::ostream& out;
    std::string lastState;
    bool deleted = false;
};

// Opens the downloaded book the way a host does: the public launcher, told it is downloaded.
bool openDownloadedBook(std::ostream& out)
{
    auto launcher = lectoro::LectoroReaderViewController::create();
    launcher->view();
    setDemoScreen(launcher);
    // An empty book path, as the book is reached by its id; the `true` passed to
    // launchHLSMediaBook is what marks it as downloaded.
    auto package = std::make_shared<lectoro::LectoroBookPackage>("", downloadDemoBookID, "978-0-00-000000-2");
    launcher->launchHLSMediaBook(package, true, false, demoUser(), demoServiceConfiguration());
    auto controller = launcher->audioBookController();
    // The book is read, and its player shows it as a reader sees it: the video a second into
    // its first chapter (its opening frame is black), the bar under it and the chapter list
    // beside it.
    auto loaded = [&] {
        // Every link is null-checked because this check is polled while the player is still being
        // built, before its reader, video view and model exist.
        auto reader = controller ? controller->mediaReader() : nullptr;
        auto video = reader ? reader->videoPlayerView() : nullptr;
        auto model = reader ? reader->mediaBookModel() : nullptr;
        return model && model->chapters.has_value() && video && video->viewIfLoaded()
            && video->viewIfLoaded()->window() && model->mediaCurrentState == lectoro::CurrentState::Playing
            && model->currentChapter && model->currentTime >= 1 && screenIsStill();
    };
    if (!waitFor(out, "the downloaded book to open", loaded)) {
        out << "Opened from its folder: no\n";
        return false;
    }
    // Only reached once the wait saw the model and the video view, so these are dereferenced
    // without checks.
    auto model = controller->mediaReader()->mediaBookModel();
    out << "Opened from its folder: \"" << model->mediaBookTitle << "\", " << model->chapters->size()
        << " chapters, from " << model->mediaBookPath << '\n';
    // The reader leaves the book before deleting it, as from any player: its back button.
    auto back = controller->mediaReader()->videoPlayerView()->button("MediaVideoBackButton");
    if (!back)
        return false;
    back->sendActions(ui::ControlEvent::TouchUpInside);
    // The launcher takes its view away with the player; the host shows its shelf again.
    setDemoScreen(ui::ViewController::create(), "Bookshelf\n\nThe downloaded book is closed.");
    // Closed once the launcher no longer holds a player controller and the closing animations have
    // run.
    return waitFor(out, "the player to close", [&] { return !launcher->audioBookController() && screenIsStill(); });
}

} // namespace

int runDownloadDemo(std::ostream& out)
{
    // The process id keeps two runs at once from sharing one storage folder.
    auto storage
        = std::filesystem::temp_directory_path() / ("lectoro-download-" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    // Reset to empty near the end, after the background work has finished.
    base::FileManager::defaultManager().setSandboxRoot((storage / "sandbox").string());
    auto service = companion::InProcessService::create();
    service->setMediaBook(9102, std::string(LECTORO_SAMPLES_DIR) + "/books/sample-videobook");
    // Installed before any manager or launcher is made, and cleared only after
    // finishBackgroundWork.
    lectoro::setCompanionFramework(companion::makeFramework({ (storage / "store").string(), service }));
    auto& loop = base::RunLoop::main();
    // Real time, so the waits' timeouts are counted in seconds of wall-clock time.
    loop.setRealTime(true);

    bool succeeded = false;
    {
        // This block releases the listener, the manager and the launcher before background work is
        // finished and the framework is cleared.
        auto listener = std::make_shared<DownloadDemoListener>(out);
        auto manager = lectoro::MVLectoroHLSDownloaderManager::create(
            "https://service.example.org", std::string("https://micro.example.org"), "lectoro-host", false);
        manager->setDelegate(listener);
        out << "Downloading book " << downloadDemoBookID << " (the sample streamed book)\n";
        // The wait's result is ignored: whether the download worked is judged by
        // isHLSBookDownloaded below.
        manager->downloadHLSBookWithUserToken("host-token", downloadDemoBookID, false, "");
        (void)waitFor(out, "the download to finish", [&] {
            return listener->lastState == "Finished" || listener->lastState.find("Failed") != std::string::npos;
        });

        auto& shared = lectoro::MVLectoroHLSDownloaderManager::shared();
        bool downloaded = shared.isHLSBookDownloaded(downloadDemoBookID);
        std::string folder = shared.getBookDownloadedPath(base::Value(downloadDemoBookID));
        out << "Downloaded: " << (downloaded ? "yes" : "no") << "; folder: " << folder << '\n';
        // Short-circuits: the book is only opened when it was downloaded.
        bool opened = downloaded && openDownloadedBook(out);

        // The delete runs even when opening failed, so the run does not leave a download in the
        // sandbox.
        manager->deleteDownloadedHLSBook(downloadDemoBookID);
        (void)waitFor(out, "the book to be deleted", [&] { return listener->deleted; });
        bool gone = !shared.isHLSBookDownloaded(downloadDemoBookID);
        out << "Deleted: " << (listener->deleted ? "yes" : "no")
            << "; downloaded now: " << (gone ? "no" : "yes") << '\n';
        // Success needs all three steps; any one missing makes the exit status 4.
        succeeded = downloaded && opened && gone;
    }
    finishBackgroundWork();
    lectoro::setCompanionFramework(nullptr);
    base::FileManager::defaultManager().setSandboxRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
    out << "Download demo: " << (succeeded ? "done" : "failed") << '\n';
    return succeeded ? 0 : 4;
}

namespace {

// Registered during static initialisation; Setup::Own because the demo installs and clears its own
// framework.
const bool downloadDemoRegistered = registerDemo({ "--demo-download", "",
    "  (downloads the sample streamed book, opens it offline, deletes it)", Demo::Setup::Own,
    [](const DemoRequest& request) { return runDownloadDemo(request.out); } });

} // namespace

} // namespace host
