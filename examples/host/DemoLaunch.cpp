#include "DemoLaunch.h"

#include "DemoWait.h"

#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/help/HelpScreen.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/ui/Button.h"

#include <filesystem>
#include <fstream>
#include <ostream>

namespace host {

namespace {
bool readerLogWanted = false;
} // namespace

void setReaderLogWanted(bool wanted)
{
    readerLogWanted = wanted;
}

void showReaderLogIfWanted(lectoro::LectoroReaderViewController& launcher)
{
    if (auto reader = launcher.reader(); reader && readerLogWanted)
        reader->setLogsEnabled(true);
}

std::shared_ptr<lectoro::LectoroReaderViewController> launchDemoBook(std::ostream& out, const std::string& bookPath,
    const std::shared_ptr<lectoro::LectoroReaderViewControllerDelegate>& listener, bool* offeredChooser)
{
    auto launcher = lectoro::LectoroReaderViewController::create();
    launcher->setDelegate(listener);
    launcher->view();
    setDemoScreen(launcher);
    auto package = std::make_shared<lectoro::LectoroBookPackage>(
        bookPath, std::to_string(demoBookID), "978-0-00-000000-1");
    launcher->launchBook(
        package, demoUser(), demoServiceConfiguration(), std::make_shared<lectoro::MVReaderSettingModel>(), false);
    showReaderLogIfWanted(*launcher);
    auto reader = launcher->reader();
    if (!reader
        || !waitFor(out, "the book to load", [&] { return reader->currentBook() || reader->bookLoadingError(); })
        || !reader->currentBook())
        return launcher;
    (void)waitForFirstPage(out, *reader, offeredChooser);
    return launcher;
}

bool waitForFirstPage(std::ostream& out, lectoro::ReaderViewController& reader, bool* offeredChooser)
{
    // A narrated book's chooser comes over the first page by itself; the reader answers it
    // before the page is read, so the page is pictured without it. Whether it comes is known
    // once the book has loaded.
    auto& loop = base::RunLoop::main();
    loop.runUntil([&] { return reader.currentBook() || reader.bookLoadingError(); }, demoStepTimeout);
    loop.runUntilIdle();
    // On a first launch the help screen comes first, and holds the chooser back until the
    // reader has closed it with its button.
    if (auto help = reader.chrome().help().helpScreen()) {
        if (waitFor(out, "the help screen", screenIsStill) && help->button())
            help->button()->sendActions(ui::ControlEvent::TouchUpInside);
        loop.runUntilIdle();
    }
    bool offered = closeOfferedReadAloudChooser(out, reader);
    if (offeredChooser)
        *offeredChooser = offered;
    return waitFor(out, "the first page", [&] { return !reader.presentedViewController() && demoPageSettled(reader); });
}

std::shared_ptr<lectoro::LectoroUser> demoUser()
{
    auto user = lectoro::LectoroUser::create();
    user->userID = "reader@example.org";
    user->userToken = "host-token";
    return user;
}

std::shared_ptr<lectoro::LectoroServiceConfiguration> demoServiceConfiguration()
{
    return std::make_shared<lectoro::LectoroServiceConfiguration>(
        "https://service.example.org", "lectoro-host", std::string("https://micro.example.org"));
}

std::optional<std::string> writeDemoHostBundle(const std::string& storageRoot, const std::string& name,
    std::string_view theme)
{
    std::error_code error;
    for (const auto& root : { std::filesystem::path(storageRoot), std::filesystem::temp_directory_path(error) }) {
        if (root.empty())
            continue;
        const auto folder = root / name;
        std::filesystem::create_directories(folder, error);
        if (error)
            continue;
        std::ofstream file(folder / "ReaderTheme.json");
        file << theme;
        if (file.flush())
            return folder.string();
    }
    return std::nullopt;
}

base::Value demoClassMember(int64_t id, const char* first, const char* last)
{
    return base::Value::Dictionary { { "user",
        base::Value::Dictionary { { "id", id }, { "firstName", first }, { "lastName", last } } } };
}

bool closeOfferedReadAloudChooser(std::ostream& out, lectoro::ReaderViewController& reader)
{
    auto book = reader.currentBook();
    const auto* pageBook = dynamic_cast<const lectoro::PXBookVO*>(book.get());
    const auto* epub = dynamic_cast<const lectoro::EPUBBookVO*>(book.get());
    if (!(pageBook && pageBook->isReadAloudEnabled) && !(epub && epub->isAudioSyncSupported))
        return false;
    auto& readAloud = reader.readAloud();
    // Offered once, half a second after the book's help step, which ran when the book loaded;
    // a help screen that is up holds the offer back until it is closed.
    if (!readAloud.readToMeViewController()) {
        bool due = readAloud.offersChooserOnOpening() && !reader.context().readAloudPopupShown
            && !reader.chrome().isHelpScreenShown();
        if (!due)
            return false;
    }
    if (!waitFor(out, "the reading-mode chooser offered on opening",
            [&] { return isPresentedAndShown(readAloud.readToMeViewController()) && screenIsStill(); }))
        return false;
    // "Let me read" is the mode in force, so the chooser offers it disabled: a reader who
    // wants to read on her own answers with the close button, which keeps that mode.
    auto chooser = readAloud.readToMeViewController();
    chooser->closeReadToMeViewButton()->sendActions(ui::ControlEvent::TouchUpInside);
    base::RunLoop::main().runUntilIdle();
    return true;
}

namespace {

// The page named (or, with none, the first) among those on screen: a spread shows two, and
// the one a step turned to may be its right.
std::optional<lectoro::RendererPage> pageShown(lectoro::ReaderViewController& reader, std::optional<int64_t> page)
{
    auto renderer = reader.rendererView();
    auto pages = renderer ? renderer->getActivePages() : std::vector<lectoro::RendererPage> {};
    for (const auto& shown : pages) {
        if (!page || shown.pageID == *page || shown.fileIndex == *page)
            return shown;
    }
    return std::nullopt;
}

} // namespace

bool demoPageShown(lectoro::ReaderViewController& reader, std::optional<int64_t> page)
{
    return pageShown(reader, page) && presentationsSettled();
}

bool demoPageSettled(lectoro::ReaderViewController& reader, std::optional<int64_t> page)
{
    auto shown = pageShown(reader, page);
    if (!shown)
        return false;
    if (auto settings = reader.userSettingsModel(); settings && settings->isBookmarkEnabled()) {
        // The icon on the page, not only made: a page whose marks are drawn anew (a note
        // deleted) keeps its old icon listed until the new one comes, a moment later.
        auto& bookmarks = reader.bookmarkRoad();
        auto icon = bookmarks.bookMarkViewForPage(shown->pageID);
        if (!icon)
            icon = bookmarks.bookMarkViewForPage(shown->fileIndex);
        if (!icon || !icon->superview())
            return false;
    }
    return screenIsStill();
}

std::string demoReaderPlace(const lectoro::ReaderViewController& reader, bool withFolio)
{
    auto renderer = reader.rendererView();
    auto pages = renderer ? renderer->getActivePages() : std::vector<lectoro::RendererPage> {};
    if (pages.empty())
        return "(no page)";
    const auto& page = pages.front();
    if (!page.href.empty())
        return page.href;
    std::string place = "page " + std::to_string(page.pageID);
    return withFolio ? place + " (folio " + page.displayNum + ")" : place;
}

bool DemoChecks::operator()(bool ok, const std::string& what)
{
    m_out << (ok ? "" : "FAILED: ") << what << '\n';
    if (!ok)
        ++m_failures;
    return ok;
}

} // namespace host
