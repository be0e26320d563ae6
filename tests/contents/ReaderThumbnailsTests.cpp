// The thumbnail panels as the reader opens them from its toolbar, over the real companion
// framework and the sample books, and the reflowable navigator over the fake renderer.

#include "reader/shell/ShellTestSupport.h"

#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "platform/ui/Presentation.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailImages.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderNavigation.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "companion/Framework.h"
#include "companion/MiniEpub.h"
#include "platform/base/FileManager.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "reader/LauncherTestSupport.h"

#include <filesystem>

namespace lectoro::shelltest {
namespace {

// Fixture over the real companion framework. The FileManager's sandbox root and ThumbnailImages'
// snapshot maker are shared by the whole process. SetUp saves the sandbox root before pointing it
// into the test's storage, and TearDown restores it and clears the maker, so neither carries over
// to other tests.
class ThumbnailsEndToEnd : public testing::ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // Page snapshots go to the app's sandbox: here the test's own folder.
        m_sandbox = base::FileManager::defaultManager().sandboxRoot();
        base::FileManager::defaultManager().setSandboxRoot((m_storage / "sandbox").string());
        setCompanionFramework(
            companion::makeFramework(companion::FrameworkOptions { m_storage.string(), nullptr }));
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
    }
    void TearDown() override
    {
        m_launcher.reset();
        ThumbnailImages::shared().setSnapshotMaker(nullptr);
        base::FileManager::defaultManager().setSandboxRoot(m_sandbox);
        ReaderTest::TearDown();
    }

    // Resolves a sample name under the samples folder and launches it.
    std::shared_ptr<ReaderViewController> launch(const std::string& sample)
    {
        return launchFolder(std::string(LECTORO_SAMPLES_DIR) + "/books/" + sample);
    }
    // Every launch uses the same ids, user and service configuration. After two ticks it returns
    // the launcher's reader, which is null if no reader came up; callers assert on it.
    std::shared_ptr<ReaderViewController> launchFolder(const std::string& folder)
    {
        auto package = std::make_shared<LectoroBookPackage>(folder, "1001", "978-0");
        m_launcher->launchBook(package, makeUser("reader@example"),
            std::make_shared<LectoroServiceConfiguration>("https://service", "client", std::string("https://micro")));
        base::RunLoop::main().advanceBy(2);
        return m_launcher->reader();
    }

    // Taps the toolbar's thumbnail item, wherever the book's bars carry it.
    static bool tapThumbnailItem(ReaderViewController& reader)
    {
        // The bottom bar is tried before the top one, and a missing bar is skipped. The first bar
        // carrying the thumbnail item has it tapped, followed by a tick for the presentation. The
        // helper returns false only when neither bar carries the item.
        for (const auto& bar : { reader.context().playerBottomActionBarView, reader.context().playerTopActionBarView }) {
            if (!bar)
                continue;
            if (auto item = bar->itemWithTag(PlayerItemThumbnail)) {
                bar->tapItem(*item);
                base::RunLoop::main().advanceBy(1);
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<testing::RecordingHost> m_host = std::make_shared<testing::RecordingHost>();
    std::shared_ptr<LectoroReaderViewController> m_launcher;
    std::string m_sandbox;
};

// Which panel opens depends on the book. A page book, and a fixed EPUB offering thumbnails, get
// LXThumbnailViewController. A fixed EPUB without them gets LXFixedEpubThumbnailViewController. In
// every case the toolbar is hidden and the mode is thumbnails.
TEST_F(ThumbnailsEndToEnd, TheToolbarOpensThePanelOfEachKindOfBook)
{
    struct Case {
        const char* sample;
        bool thumbnailsOffered;
        const char* panel;
    };
    for (auto c : { Case { "sample-pagebook", true, "LXThumbnailViewController" },
             Case { "sample-fixed-epub", true, "LXThumbnailViewController" },
             Case { "sample-fixed-epub", false, "LXFixedEpubThumbnailViewController" } }) {
        ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
        auto reader = launch(c.sample);
        ASSERT_TRUE(reader) << c.sample;
        // Only EPUB books carry the flag. For the page book the cast gives null and the flag is
        // left alone. The flag is set after launch and before the tap, so the tap is what reads
        // it.
        if (auto epub = std::dynamic_pointer_cast<EPUBBookVO>(reader->currentBook()))
            epub->isLectoroEpubThumbnailSupported = c.thumbnailsOffered;
        ASSERT_TRUE(tapThumbnailItem(*reader)) << c.sample;
        auto presented = reader->presentedViewController();
        ASSERT_TRUE(presented) << c.sample;
        EXPECT_EQ(presented->className(), c.panel) << c.sample;
        EXPECT_EQ(reader->activeMode(), ReaderActiveModeThumbnails) << c.sample;
        EXPECT_TRUE(reader->isPlayerActionBarHidden()) << c.sample;
        // Uninitializing the reader lets the next case launch a fresh one.
        m_launcher->uninitializeReader();
        base::RunLoop::main().advanceBy(1);
    }
}

TEST_F(ThumbnailsEndToEnd, ChoosingAPageThumbnailTakesThePageBookThere)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto reader = launch("sample-pagebook");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapThumbnailItem(*reader));
    auto browser = reader->contents().thumbnailViewController();
    ASSERT_TRUE(browser);
    browser->view()->layoutIfNeeded();
    auto& grid = *browser->collectionView();
    grid.layoutIfNeeded();
    // At least two sections are needed. Cell (0, 0) must show the book's own file for page 101.
    ASSERT_GE(grid.numberOfSections(), 2);
    // The page on screen is marked; every page shows the book's own thumbnail file.
    ASSERT_FALSE(browser->pageIndexArray().empty());
    auto first = std::dynamic_pointer_cast<LectoroThumbnailCollectionViewCell>(grid.cellForItemAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(first && first->pageImageview()->image());
    EXPECT_NE(first->pageImageview()->image()->filePath().find("thumbnails/page-101.png"), std::string::npos);

    // Page 105 ("3") through the go-to field.
    auto& field = *browser->searchTextField();
    // The go-to field takes the display number "3", which this book maps to page ID 105. Returning
    // from the field closes the browser, moves the renderer there and appends "105" to the
    // navigation history.
    field.setText("3");
    browser->shouldReturn(field);
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(reader->presentedViewController()) << "the reader closes the browser";
    EXPECT_EQ(reader->activeMode(), reader->backgroundActiveMode());
    auto pages = reader->rendererView()->getActivePages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().pageID, 105);
    EXPECT_EQ(reader->navigation().history().back(), "105");

    // Opened again, the browser can step back through the history.
    ASSERT_TRUE(tapThumbnailItem(*reader));
    // The browser is a new instance, so its layout is forced again before the buttons are read.
    browser = reader->contents().thumbnailViewController();
    ASSERT_TRUE(browser);
    browser->view()->layoutIfNeeded();
    // With the newest entry at the end of the history, back is fully opaque (1.0) and forward is
    // dimmed to 0.5.
    EXPECT_EQ(browser->prevButton()->alpha(), 1.0);
    EXPECT_EQ(browser->nextButton()->alpha(), 0.5);
}

// With thumbnails turned off, the fixed EPUB opens the navigator, whose page count is the number
// of chapters. Its single history entry leaves both history directions off.
TEST_F(ThumbnailsEndToEnd, TheNavigatorsSliderTakesTheFixedEpubToItsLastPage)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto reader = launch("sample-fixed-epub");
    ASSERT_TRUE(reader);
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(reader->currentBook());
    ASSERT_TRUE(epub);
    epub->isLectoroEpubThumbnailSupported = false;
    ASSERT_TRUE(tapThumbnailItem(*reader));
    auto navigator = reader->contents().fixedEpubThumbnailVC();
    ASSERT_TRUE(navigator);
    navigator->view()->layoutIfNeeded();
    EXPECT_EQ(navigator->totalNumberOfPages(), static_cast<int64_t>(epub->chapters.size()));
    EXPECT_FALSE(navigator->previousPageHistoryEnabled()) << "one history entry: both off";
    EXPECT_FALSE(navigator->nextPageHistoryEnabled());

    // The value change and then the release are both sent. The release is what navigates and
    // closes the navigator, and the test expects 1.0 to land on the last chapter.
    navigator->slider()->setValue(1.0);
    navigator->sliderValueChanged();
    navigator->sliderReleased();
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(reader->contents().fixedEpubThumbnailVC());
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNone);
    auto pages = reader->rendererView()->getActivePages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().href, epub->chapters.back()->href);
    // The history holds the chapter's file index, and the way back is open.
    EXPECT_EQ(reader->navigation().history().back(), epub->chapters.back()->href);
    // After the jump there are two history entries, so previous is enabled. Taking it closes the
    // navigator and moves off the last chapter.
    ASSERT_TRUE(tapThumbnailItem(*reader));
    navigator = reader->contents().fixedEpubThumbnailVC();
    ASSERT_TRUE(navigator);
    EXPECT_TRUE(navigator->previousPageHistoryEnabled());
    reader->contents().didClickHistoryPreviousForFixedEpub();
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(reader->contents().fixedEpubThumbnailVC());
    pages = reader->rendererView()->getActivePages();
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.front().href, epub->chapters.back()->href);
}

// Cell (1, 0) of this fixed EPUB has no thumbnail file, so a snapshot of the page itself is made.
TEST_F(ThumbnailsEndToEnd, EpubPagesWithoutThumbnailFilesGetSnapshotsOfTheirOwnFolder)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto reader = launch("sample-fixed-epub");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapThumbnailItem(*reader));
    auto browser = reader->contents().thumbnailViewController();
    ASSERT_TRUE(browser);
    browser->view()->layoutIfNeeded();
    browser->collectionView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<LectoroThumbnailCollectionViewCell>(
        browser->collectionView()->cellForItemAtIndexPath({ 1, 0 }));
    ASSERT_TRUE(cell);
    auto image = cell->pageImageview()->image();
    ASSERT_TRUE(image) << "a snapshot of the page";
    // The page (600 by 800) at its own shape, as large as the cell's picture takes.
    EXPECT_EQ(image->size(), (ui::Size { 125, 167 }));
    // rfind with position 0 is a starts-with test: the path begins with the storage folder.
    EXPECT_EQ(image->filePath().rfind(m_storage.string(), 0), 0u) << "written under the reader's storage";

    // Written once: the browser opened again takes the file made the first time.
    const std::string file = image->filePath();
    // The write time is kept so that reopening can be shown not to repaint. The browser is removed
    // and opened again, and the same page is asked for through the new browser's data.
    const auto written = std::filesystem::last_write_time(file);
    reader->contents().removeThumbnail();
    uitest::completePresentations();
    base::RunLoop::main().advanceBy(1);
    reader->contents().actionForThumbnail();
    uitest::completePresentations();
    base::RunLoop::main().advanceBy(1);
    auto reopened = reader->contents().thumbnailViewController();
    ASSERT_TRUE(reopened && reopened != browser);
    // The first page of chapter 1 in the data array is the page shown at cell (1, 0).
    const auto& chapters = thumbnails::chapters(reopened->dataArray());
    ASSERT_GT(chapters.size(), 1u);
    const auto& pages = thumbnails::pagesOf(chapters[1]);
    ASSERT_FALSE(pages.empty());
    auto again = ThumbnailImages::shared().imageForPage(pages[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->filePath(), file);
    EXPECT_EQ(std::filesystem::last_write_time(file), written) << "not painted again";

    // Addresses that leave the book's folder are never read.
    for (const char* src : { "../../../etc/passwd", "/etc/passwd", "%2E%2E/secret.xhtml", "missing.xhtml" })
        EXPECT_FALSE(ThumbnailImages::shared().imageForPage(base::Value::Dictionary { { "SRC", src } })) << src;

    // After a rotation the browser marks the pages then on screen, once each.
    reopened->pageIndexArray().push_back({ 9, 9 });
    // A stale {9, 9} is pushed first, so matching the active page count proves the list is rebuilt
    // rather than appended to.
    reader->contents().reselectThumbnailPages();
    EXPECT_EQ(reopened->pageIndexArray().size(), reader->rendererView()->getActivePages().size());
}

// A kept snapshot is shown again only beside the record of the page file it was made from:
// one kept before sources were recorded, or recorded for another page file, is made again in
// its place, with its own record.
TEST_F(ThumbnailsEndToEnd, AKeptSnapshotWithoutTheRecordOfItsPageFileIsMadeAgain)
{
    // Every snapshot case uses the sample fixed EPUB on the pad.
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto reader = launch("sample-fixed-epub");
    ASSERT_TRUE(reader);
    auto& contents = reader->contents();
    // Each call removes and reopens the browser, so the lookup that follows runs on fresh data. It
    // gives an empty Value when there is no browser, no second chapter, or no page in it.
    auto secondPage = [&]() -> base::Value {
        contents.removeThumbnail();
        uitest::completePresentations();
        base::RunLoop::main().advanceBy(1);
        contents.actionForThumbnail();
        uitest::completePresentations();
        base::RunLoop::main().advanceBy(1);
        auto browser = contents.thumbnailViewController();
        if (!browser || thumbnails::chapters(browser->dataArray()).size() < 2)
            return {};
        const auto& pages = thumbnails::pagesOf(thumbnails::chapters(browser->dataArray())[1]);
        return pages.empty() ? base::Value() : pages[0];
    };
    const base::Value page = secondPage();
    auto made = ThumbnailImages::shared().imageForPage(page);
    ASSERT_TRUE(made);
    const std::string file = made->filePath();
    // The record sits beside the thumbnail, named as its path plus ".source", and its text starts
    // with "page ".
    const std::string record = file + ".source";
    const auto source = base::FileManager::defaultManager().readFile(record);
    ASSERT_TRUE(source && source->starts_with("page ")) << "the source is recorded beside the thumbnail";

    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    // Four records that do not vouch for the picture: none at all, one naming another page file,
    // the right text with more after it, and a folder in the record's place.
    const Case cases[] = {
        { "no record", [&] { std::filesystem::remove(record); } },
        { "the record of another page file",
            [&] { companiontest::writeFile(record, "page 9:/elsewhere size 1 modified 0.000000000 digest 0\n"); } },
        { "a record that only starts as its own", [&] { companiontest::writeFile(record, *source + "more"); } },
        { "a folder for a record",
            [&] {
                std::filesystem::remove(record);
                std::filesystem::create_directory(record);
            } },
    };
    for (const auto& c : cases) {
        // The picture is first overwritten with bytes that are not an image. Only a fresh snapshot
        // then passes the PNG signature check, under the same file name.
        companiontest::writeFile(file, "not this page's picture");
        c.leave();
        auto shown = ThumbnailImages::shared().imageForPage(secondPage());
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(shown->filePath(), file) << c.what << ": made again under the same name";
        EXPECT_TRUE(base::FileManager::defaultManager().readFile(file).value_or("").starts_with("\x89PNG")) << c.what;
        // In every case, including the folder one, the record ends up as a file holding exactly
        // its original text.
        EXPECT_EQ(base::FileManager::defaultManager().readFile(record), source) << c.what;
    }
}

// A book of many pages: opening the browser paints the thumbnails of the cells on screen, not
// one for every page of the book.
TEST_F(ThumbnailsEndToEnd, OpeningTheBrowserPaintsOnlyTheCellsOnScreen)
{
    // Builds an 80-page pre-paginated EPUB in the test's storage, each page with a 600 by 800
    // viewport, so most pages lie outside the first screen of cells.
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    const auto folder = m_storage / "many-pages";
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    for (int page = 1; page <= 80; ++page) {
        const std::string id = "p" + std::to_string(page);
        book.items.emplace_back(id, id + ".xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("<p>Page " + std::to_string(page) + "</p>",
                R"(<meta name="viewport" content="width=600, height=800"/>)"));
        book.spine.push_back(id);
    }
    companiontest::writeMiniEpub(folder, book);
    auto reader = launchFolder(folder.string());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapThumbnailItem(*reader));
    auto browser = reader->contents().thumbnailViewController();
    ASSERT_TRUE(browser);
    browser->view()->layoutIfNeeded();
    browser->collectionView()->layoutIfNeeded();
    const size_t shown = browser->collectionView()->visibleCells().size();
    ASSERT_GT(shown, 0u);
    size_t painted = 0;
    // Counts PNG files anywhere under storage whose grandparent folder is named THUMBNAILS. There
    // must be at least one, and no more than there are visible cells.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_storage)) {
        if (entry.path().parent_path().parent_path().filename() == "THUMBNAILS" && entry.path().extension() == ".png")
            ++painted;
    }
    EXPECT_GT(painted, 0u);
    EXPECT_LE(painted, shown) << "of 80 pages";
}

// Fixture for the reflowable navigator over the test renderer. The visible thumbnail number is
// given to the renderer before the book loads. The sample reflowable EPUB opens on its second
// chapter and must have at least two chapters and a page list.
class ReflowThumbnailTest : public ShellTest {
protected:
    void openReflowable(std::string visibleNumber)
    {
        makeReader();
        helpAlreadySeen();
        m_renderer->setVisibleThumbnailNumber(std::move(visibleNumber));
        m_book = std::dynamic_pointer_cast<EPUBBookVO>(sample("sample-reflowable-epub"));
        ASSERT_TRUE(m_book && m_book->chapters.size() >= 2 && !m_book->tocPageList.empty());
        RendererPage page;
        page.fileIndex = m_book->chapters[1]->fileIndex;
        page.href = m_book->chapters[1]->href;
        m_renderer->loadBook(m_book, { page });
        base::RunLoop::main().advanceBy(1);
        // The sample has a narrated chapter, so it offers its reading modes.
        closeOfferedReadAloudChooser();
        uitest::showInWindow(m_reader);
    }

    std::shared_ptr<EPUBBookVO> m_book;
};

// The navigator echoes the renderer's visible number as is, whether it is "2" or empty. Its active
// page is the file index of the first page-list entry for the chapter on screen, and its total is
// the size of the page list. Closing it returns the reader to no mode, and each pass resets the
// reader.
TEST_F(ReflowThumbnailTest, TheVisiblePagesNumberFillsTheGoToField)
{
    for (std::string number : { "2", "" }) {
        openReflowable(number);
        m_reader->contents().actionForReflowThumbnail();
        base::RunLoop::main().advanceBy(1);
        auto navigator = m_reader->contents().fixedEpubThumbnailVC();
        ASSERT_TRUE(navigator) << number;
        EXPECT_EQ(m_reader->presentedViewController(), navigator);
        EXPECT_EQ(m_reader->activeMode(), ReaderActiveModeThumbnails);
        EXPECT_EQ(navigator->activeDisplayNumber(), number);
        // The slider starts at the first page-list entry of the chapter on screen.
        auto entry = m_reader->contents().getEpubTOCPageFromHrefForReflow(m_book->chapters[1]->href);
        ASSERT_TRUE(entry);
        EXPECT_EQ(navigator->activePageNumber(), m_reader->contents().getFileIndexFromSRCForReflow(entry->href));
        EXPECT_EQ(navigator->totalNumberOfPages(), static_cast<int64_t>(m_book->tocPageList.size()));
        m_reader->contents().didPerformActionToCloseThumbnail();
        base::RunLoop::main().advanceBy(1);
        EXPECT_FALSE(m_reader->presentedViewController());
        EXPECT_EQ(m_reader->activeMode(), ReaderActiveModeNone);
        uitest::showInWindow(nullptr);
        m_reader.reset();
    }
}

// A space follows every character of the last label, so "12" becomes "1 2 ", and the lookup must
// still find that entry's href. An unknown number gives an empty anchor, and an unknown href gives
// no entry and file index 0.
TEST_F(ReflowThumbnailTest, PageAnchorsMatchDisplayNumbersWrittenWithSpaces)
{
    openReflowable("1");
    const auto& last = m_book->tocPageList.back();
    std::string spaced;
    for (char c : last.label) {
        spaced.push_back(c);
        spaced.push_back(' ');
    }
    EXPECT_EQ(m_reader->contents().getPageAnchorForThumbnailNumber(spaced), last.href);
    EXPECT_EQ(m_reader->contents().getPageAnchorForThumbnailNumber("no such page"), "");
    EXPECT_FALSE(m_reader->contents().getEpubTOCPageFromHrefForReflow("missing.xhtml"));
    EXPECT_EQ(m_reader->contents().getFileIndexFromSRCForReflow("missing.xhtml"), 0);
    uitest::showInWindow(nullptr);
}

// Both requests come before the run loop ticks. Exactly one navigator must be presented, with no
// presenter warnings.
TEST_F(ReflowThumbnailTest, OpeningTwiceWhileOnItsWayPresentsOnce)
{
    openReflowable("1");
    m_reader->contents().actionForReflowThumbnail();
    m_reader->contents().actionForReflowThumbnail();
    base::RunLoop::main().advanceBy(1);
    EXPECT_EQ(m_reader->presentedViewController(), m_reader->contents().fixedEpubThumbnailVC());
    EXPECT_TRUE(ui::Presenter::shared().warnings().empty());
    uitest::showInWindow(nullptr);
}

// historyButtonStates turns back on when the index is past the first entry and forward on when it
// is before the last. For example, 3 entries at index 1 give both, while 0 or 1 entries give
// neither.
TEST(ReaderThumbnailHistory, ButtonStatesFollowTheHistory)
{
    struct Case {
        size_t count;
        int32_t index;
        bool back;
        bool forward;
    };
    for (auto c : { Case { 0, 0, false, false }, Case { 1, 0, false, false }, Case { 2, 1, true, false },
             Case { 3, 0, false, true }, Case { 3, 1, true, true } }) {
        auto [back, forward] = ReaderContents::historyButtonStates(c.count, c.index);
        EXPECT_EQ(back, c.back) << c.count << "/" << c.index;
        EXPECT_EQ(forward, c.forward) << c.count << "/" << c.index;
    }
}

} // namespace
} // namespace lectoro::shelltest
