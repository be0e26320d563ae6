/*
 * Tests that drive a BookRenderer over sample books and check the callbacks it makes, which a
 * recording delegate logs as one string per callback (for example "didLoad:101:i", a page id and
 * then its printed label). Each test opens a renderer in one order: create it, ask for its view,
 * then turn the main run loop until idle, because loading only happens once the loop turns. The
 * checks then compare the log, the active pages, overlays and navigation against fixed sample
 * books. The fixture sets a portrait tablet screen before each test, and tests that need landscape
 * set it before opening.
 */
#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/books/BookErrors.h"
#include "platform/base/Dispatch.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"
#include "companion/renderer/RecordingRendererDelegate.h"

#include "companion/SampleBooks.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using companiontest::samplePath;

using companiontest::RecordingRendererDelegate;
using Lines = std::vector<std::string>;

// Each test gets a fresh fixture, and so a fresh screen setup and an empty recording delegate.
class BookRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen is set before any renderer exists, so the first layout already sees 768 by
        // 1024.
        ui::Environment::current().setScreenSize({ 768, 1024 });
        ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    }

    // Makes a renderer for the book, loads its view and lets it load the book.
    std::shared_ptr<companion::BookRenderer> open(const std::string& book)
    {
        // The current delegate is passed in, so tests that swap `delegate` before calling open get
        // a renderer that reports to the new one.
        auto renderer = companion::BookRenderer::create(samplePath(book), delegate);
        renderer->view();
        // Only view() has run so far, so the log must still be empty; any report made
        // synchronously here would fail the test.
        EXPECT_TRUE(delegate->log.empty()) << "the book loads only once the run loop turns";
        base::RunLoop::main().runUntilIdle();
        return renderer;
    }

    // Page ids of the active pages in the order the renderer holds them: {101} for a single page,
    // {101, 102} for a spread.
    static std::vector<int64_t> activeNumbers(const lectoro::RendererViewController& renderer)
    {
        std::vector<int64_t> numbers;
        for (const auto& page : renderer.getActivePages())
            numbers.push_back(page.pageID);
        return numbers;
    }

    // Declared before `delegate`, so it is constructed first and destroyed last.
    uitest::UIScope scope;
    // Tests replace this with a new recorder before opening a second book, so the second log
    // starts empty.
    std::shared_ptr<RecordingRendererDelegate> delegate = std::make_shared<RecordingRendererDelegate>();
};

TEST_F(BookRendererTest, PageBookReportsOpeningInOrder)
{
    auto renderer = open("sample-pagebook");
    // Book-level reports come before any page report; page 101 carries the label "i" and ends
    // available ("available:1:101").
    EXPECT_EQ(delegate->log,
        (Lines { "initialDisplayNumber", "loaded", "decrypted", "willLoad:101:i", "didLoad:101:i", "available:1:101" }));
    ASSERT_TRUE(delegate->loadedBook);
    EXPECT_EQ(renderer->currentBook(), delegate->loadedBook);
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 101 }));
    EXPECT_EQ(renderer->getActivePages().front().displayNum, "i");
}

// The renderer starts reading at create(), before its view is asked for; the copy is deleted
// before view() runs, so a page that shows afterwards must have been read already.
TEST_F(BookRendererTest, BookIsReadWhileTheOwnerWaitsToEmbedTheView)
{
    namespace fs = std::filesystem;
    // A copy whose descriptor is taken away once the renderer has waited: the page it then
    // shows was read during the wait.
    fs::path copy = fs::temp_directory_path() / ("lectoro-read-ahead-" + std::to_string(::getpid()));
    // The name holds the process id, so clearing it first removes only leftovers of a run with the
    // same id.
    fs::remove_all(copy);
    fs::copy(samplePath("sample-pagebook"), copy, fs::copy_options::recursive);
    auto renderer = companion::BookRenderer::create(copy.string(), delegate);
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->log.empty()) << "nothing is reported before the view loads";
    fs::remove_all(copy);

    renderer->view();
    base::RunLoop::main().runUntilIdle();
    // The streamed message is only built when the expectation fails, which is when loadError is
    // set, so the dereference always has an object.
    EXPECT_FALSE(delegate->loadError) << delegate->loadError->localizedDescription();
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 101 }));
    renderer->clearObjects();
}

TEST_F(BookRendererTest, ReflowableEpubReportsPositionsAroundItsFirstChapter)
{
    auto renderer = open("sample-reflowable-epub");
    // As above, loadError is only dereferenced when it is set.
    ASSERT_FALSE(delegate->loadError) << delegate->loadError->localizedDescription();
    // The whole book is measured, then laid out, in the background once the first page is up;
    // a measured book counts in content points and is sent no CFI count.
    uitest::runUntilSettled();
    // Unlike a page book, a reflowable chapter logs willLoadCFI between its willLoad and didLoad.
    EXPECT_EQ(delegate->log,
        (Lines { "initialDisplayNumber", "loaded", "decrypted", "willLoad:0:0", "willLoadCFI:0", "didLoad:0:0",
            "available:1:0", "bookCFI:0", "contentSize", "bookCFI:0" }));
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(delegate->loadedBook);
    ASSERT_TRUE(epub);
    EXPECT_TRUE(epub->isBookContentLoaded);
    // Once the content is loaded, the book holds one CFI entry per chapter.
    EXPECT_EQ(epub->bookCFIs.size(), epub->chapters.size());
    auto pages = renderer->getActivePages();
    ASSERT_EQ(pages.size(), 1u);
    // Reflowable pages are named by file index and href; page-book pages leave href empty, which
    // the case table below relies on.
    EXPECT_EQ(pages[0].fileIndex, 0);
    EXPECT_FALSE(pages[0].href.empty());
    EXPECT_FALSE(renderer->getCurrentCFI().empty());

    // Moving on unloads the positions before the page, then loads the next chapter.
    delegate->log.clear();
    // swipe returns true only when a page actually turned.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    EXPECT_EQ(delegate->linesStartingWith("willUnload"), (Lines { "willUnloadCFI:0", "willUnload:0" }));
    // The second chapter has index 1 and label 1.
    EXPECT_EQ(delegate->linesStartingWith("didLoad"), (Lines { "didLoad:1:1" }));
}

TEST_F(BookRendererTest, InitialDisplayNumberChoosesTheFirstPage)
{
    struct Case {
        const char* book;
        std::optional<std::string> answer;
        int64_t expectedFirst;
    };
    // Labels come before ids: in the page book, 103 to 106 carry the labels 1 to 4, so "4" picks
    // 106 and "ii" picks 102, while "105" is no label and falls to page id 105. "9999" and a
    // non-number match nothing, so the book opens at its first page, 101.
    const Case cases[] = {
        { "sample-pagebook", "105", 105 },
        // A page book's owner names the printed label: it is found before any page id.
        { "sample-pagebook", "4", 106 },
        { "sample-pagebook", "ii", 102 },
        { "sample-pagebook", "9999", 101 },
        { "sample-pagebook", "not a page", 101 },
        { "sample-fixed-epub", "2", 2 },
    };
    // Each case opens its own renderer with its own delegate; the previous one is released when
    // the loop iteration ends.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.book) + " " + testCase.answer.value_or("none"));
        delegate = std::make_shared<RecordingRendererDelegate>();
        delegate->initialAnswer = testCase.answer;
        auto renderer = open(testCase.book);
        ASSERT_FALSE(renderer->getActivePages().empty());
        auto first = renderer->getActivePages().front();
        // An empty href marks a page-book page, whose id is compared; otherwise the epub file
        // index is compared.
        EXPECT_EQ(first.href.empty() ? first.pageID : first.fileIndex, testCase.expectedFirst);
    }
}

TEST_F(BookRendererTest, LandscapeShowsSpreadsOfFixedLayoutBooks)
{
    // Set before open, so the first layout already forms a spread.
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    auto renderer = open("sample-pagebook");
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 101, 102 }));
    EXPECT_EQ(delegate->linesStartingWith("didLoad"), (Lines { "didLoad:101:i", "didLoad:102:ii" }));

    delegate->log.clear();
    // "104" is no label, so it resolves as page id 104, and its spread is 103 and 104.
    renderer->navigateToPageNumber("104");
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103, 104 }));
    // The old spread is taken down one page at a time, each made unavailable before it is
    // unloaded, and only then is the new spread loaded.
    EXPECT_EQ(delegate->log,
        (Lines { "available:0:101", "willUnload:101", "available:0:102", "willUnload:102", "willLoad:103:1",
            "didLoad:103:1", "available:1:103", "willLoad:104:2", "didLoad:104:2", "available:1:104" }));

    // Asking for a page of the spread on screen changes nothing.
    delegate->log.clear();
    // 103 is already part of the visible spread, so the renderer makes no report at all.
    renderer->navigateToPageNumber("103");
    EXPECT_TRUE(delegate->log.empty());
}

// Turned, a page book pairs its pages from the first wherever the reader goes in it; the
// last page of an odd count stands alone.
TEST_F(BookRendererTest, ATurnedPageBookPairsItsPagesFromTheFirst)
{
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    // Even and odd page counts both run, so the lone last page of an odd count is checked.
    for (int pageCount : { 4, 5 }) {
        SCOPED_TRACE(std::to_string(pageCount) + " pages");
        companion::testing::TemporaryFolder folder;
        std::string pages;
        for (int page = 1; page <= pageCount; ++page)
            pages += "<page id=\"" + std::to_string(page) + "\"/>";
        // One chapter whose page ids run from 1 to pageCount.
        companiontest::writeFile(folder.path() / "assets/xml-bin/eBook.xml",
            R"(<ebook id="1"><chapters><chapter id="1" title="C">)" + pages + "</chapter></chapters></ebook>");
        auto renderer = companion::BookRenderer::create(folder.string(), delegate);
        renderer->view();
        base::RunLoop::main().runUntilIdle();
        // Visited from the last page back, so no spread is reached from the one before it.
        for (int page = pageCount; page >= 1; --page) {
            renderer->navigateToPageNumber(std::to_string(page));
            // For example, page 4 gives first 3 and the spread {3, 4}; page 5 of 5 gives first 5,
            // which is not below pageCount, so it shows {5} alone.
            int first = page % 2 ? page : page - 1;
            auto expected = first < pageCount ? std::vector<int64_t> { first, first + 1 } : std::vector<int64_t> { first };
            EXPECT_EQ(activeNumbers(*renderer), expected) << "page " << page;
        }
        // The same delegate serves both rounds, so the first renderer is cleared before the second
        // opens.
        renderer->clearObjects();
    }
}

TEST_F(BookRendererTest, OrientationModesAndRotationDecideTheSpread)
{
    auto renderer = open("sample-pagebook");
    renderer->navigateToPageNumber("103");
    // Portrait shows page 103 alone.
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103 }));

    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeRight);
    delegate->log.clear();
    // The rotation takes effect only on relayoutPages; 103 stays loaded and only 104 is added.
    renderer->relayoutPages();
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103, 104 }));
    EXPECT_EQ(delegate->linesStartingWith("didLoad"), (Lines { "didLoad:104:2" })) << "103 stays on screen";

    // A portrait book mode keeps a single page even though the interface is landscape.
    renderer->setBookOrientationMode(lectoro::RendererBookOrientationPortrait);
    EXPECT_EQ(renderer->getBookOrientationMode(), lectoro::RendererBookOrientationPortrait);
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103 }));

    renderer->setBookOrientationMode(lectoro::RendererBookOrientationFree);
    // With spreads disabled, free mode in landscape still shows one page.
    renderer->disableTwoPageSeperation(true);
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103 }));

    // The right-hand page read when the spread formed is the one left when it gives way.
    renderer->navigateToPageNumber("104");
    renderer->disableTwoPageSeperation(false);
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 103, 104 }));
    // 104 was navigated to while it showed alone, so it remains the reading page inside the
    // spread, and is the page kept after the return to portrait.
    EXPECT_EQ(renderer->getReadingPage()->pageID, 104);
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::Portrait);
    renderer->relayoutPages();
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 104 }));
}

TEST_F(BookRendererTest, ReflowableBooksNeverShowSpreads)
{
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    auto reflowable = open("sample-reflowable-epub");
    // Landscape still gives a reflowable book one page, while the fixed-layout epub below gets
    // two.
    EXPECT_EQ(reflowable->getActivePages().size(), 1u);

    delegate = std::make_shared<RecordingRendererDelegate>();
    auto fixed = open("sample-fixed-epub");
    EXPECT_EQ(fixed->getActivePages().size(), 2u);
}

TEST_F(BookRendererTest, BrokenFoldersFailCleanly)
{
    const std::string missing = samplePath("no-such-book");
    // Two failing folders: one that does not exist, and the samples root, which exists but holds
    // no book.
    for (const auto& path : { missing, std::string(LECTORO_SAMPLES_DIR) }) {
        SCOPED_TRACE(path);
        delegate = std::make_shared<RecordingRendererDelegate>();
        auto renderer = companion::BookRenderer::create(path, delegate);
        renderer->view();
        base::RunLoop::main().runUntilIdle();
        // A failed load logs only these two lines.
        EXPECT_EQ(delegate->log, (Lines { "initialDisplayNumber", "failed" }));
        ASSERT_TRUE(delegate->loadError);
        EXPECT_EQ(delegate->loadError->domain, companion::bookErrorDomain);
        EXPECT_TRUE(renderer->getActivePages().empty());
        // After a failure, navigation, reload and swipe are no-ops: swipe returns false and the
        // log stays at two lines.
        renderer->navigateToPageNumber("1");
        renderer->reloadPages();
        EXPECT_FALSE(renderer->swipe(companion::RendererSwipe::Next));
        EXPECT_EQ(delegate->log.size(), 2u);
    }
}

TEST_F(BookRendererTest, NavigationFromACallbackWinsOverTheLoadInProgress)
{
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    bool jumped = false;
    // The callback jumps during the first page's load; `jumped` limits it to one jump.
    delegate->onDidLoadPage = [&](lectoro::RendererViewController& renderer, int64_t page) {
        if (page == 101 && !jumped) {
            jumped = true;
            renderer.navigateToPageNumber("105");
        }
    };
    auto renderer = open("sample-pagebook");
    EXPECT_EQ(activeNumbers(*renderer), (std::vector<int64_t> { 105, 106 }));
    // 102 was never reported loaded: the jump replaced the spread before its turn.
    EXPECT_EQ(delegate->linesStartingWith("didLoad"), (Lines { "didLoad:101:i", "didLoad:105:3", "didLoad:106:4" }));
    // 101 loaded but was never reported available, since the jump replaced it first.
    auto available = delegate->linesStartingWith("available:1");
    EXPECT_EQ(available, (Lines { "available:1:105", "available:1:106" }));
}

TEST_F(BookRendererTest, ClearingFromACallbackStopsEveryReport)
{
    // Clearing on the "loaded" report stops "decrypted" and every page report that would follow.
    delegate->onBookLoaded = [](lectoro::RendererViewController& renderer) { renderer.clearObjects(); };
    auto renderer = open("sample-pagebook");
    EXPECT_EQ(delegate->log, (Lines { "initialDisplayNumber", "loaded" }));
    EXPECT_FALSE(renderer->currentBook());
    EXPECT_TRUE(renderer->getActivePages().empty());
}

TEST_F(BookRendererTest, OverlaysAreKeptPerPageWhileThePageIsOnScreen)
{
    auto renderer = open("sample-pagebook");
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "101";
    renderer->drawHighlights({ highlight }, 101);
    // Page 107 is not on screen, so this call leaves no overlay.
    renderer->drawHighlights({ highlight }, 107);
    auto bookmarkView = ui::View::create();
    renderer->addBookmarkView(bookmarkView, 101);
    // "water" occurs once on page 101, which gives one search mark with one hit.
    renderer->highlightText("water", 101, std::string("#BBA3D0"));

    auto overlay = renderer->overlayForPage(101);
    ASSERT_EQ(overlay.highlights.size(), 1u);
    EXPECT_EQ(overlay.bookmarkView, bookmarkView);
    EXPECT_EQ(bookmarkView->superview(), renderer->pageView(101));
    ASSERT_EQ(overlay.searchMarks.size(), 1u);
    EXPECT_EQ(overlay.searchMarks[0].hitCount, 1u);
    EXPECT_TRUE(renderer->overlayForPage(107).isEmpty()) << "page 107 is not on screen";

    // "" removes the page's search marks and nothing else.
    renderer->highlightText("", 101, std::nullopt);
    EXPECT_TRUE(renderer->overlayForPage(101).searchMarks.empty());
    // Highlights survive the clearing of search marks.
    EXPECT_EQ(renderer->overlayForPage(101).highlights.size(), 1u);

    // Leaving the page drops its overlay and removes the bookmark view from the page view.
    renderer->navigateToPageNumber("102");
    EXPECT_TRUE(renderer->overlayForPage(101).isEmpty());
    EXPECT_FALSE(bookmarkView->superview());
}

TEST_F(BookRendererTest, SelectionBecomesAHighlightAndCanBeDeleted)
{
    auto renderer = open("sample-pagebook");
    renderer->navigateToPageNumber("103");
    // selectText fails for a page that is not on screen and for text not on the page.
    EXPECT_FALSE(renderer->selectText(104, "rain")) << "page 104 is not on screen";
    EXPECT_FALSE(renderer->selectText(103, "snowfall"));
    ASSERT_TRUE(renderer->selectText(103, "tiny drops"));
    EXPECT_EQ(delegate->linesStartingWith("selection"), (Lines { "selection:103" }));

    auto popup = ui::View::create({ { 0, 0 }, { 200, 44 } });
    EXPECT_FALSE(renderer->openHighlightView(popup, 101, { 10, 10 }));
    // The popup opens only over a page that is on screen.
    EXPECT_TRUE(renderer->openHighlightView(popup, 103, { 10, 10 }));
    renderer->highlight(popup, "#000000", "#FFFF00", false);
    ASSERT_EQ(delegate->completedHighlights.size(), 1u);
    auto record = delegate->completedHighlights[0];
    EXPECT_EQ(record->text, "tiny drops");
    EXPECT_EQ(record->pageIdentifier, "103");
    EXPECT_EQ(record->displayNum, "1");
    EXPECT_EQ(record->backgroundColor, "#FFFF00");
    // "tiny drops" is 10 characters, hence the index span of 10; "1" is the printed label of page
    // 103.
    EXPECT_EQ(record->endIndex - record->startIndex, 10);
    EXPECT_EQ(record->status, lectoro::UGCStatusNew);
    // Completing the highlight takes the popup off screen.
    EXPECT_FALSE(popup->superview());
    EXPECT_EQ(renderer->overlayForPage(103).highlights.size(), 1u);

    // Selecting inside the highlight answers the same record, which can then be deleted.
    ASSERT_TRUE(renderer->selectText(103, "drops"));
    auto again = renderer->getHighlightForSelectedTextWithTextColor("#FFFF00", "#FFFF00");
    EXPECT_EQ(again, record);
    renderer->deleteSelectedHighlight(again);
    EXPECT_EQ(delegate->linesStartingWith("highlight"), (Lines { "highlight:1", "highlight:3" }));
    EXPECT_TRUE(renderer->overlayForPage(103).highlights.empty());
}

TEST_F(BookRendererTest, TapsPinchesAndLinks)
{
    auto renderer = open("sample-pagebook");
    auto note = renderer->getHighlightVOForStickyNoteWithDefaultPosition();
    ASSERT_TRUE(note);
    note->noteText = "Remember this";
    renderer->postNoteWithHighlightVO(note);
    // A tap on the note's origin reports noteTap, and a tap elsewhere on the page reports tap:101.
    renderer->tapPoint(101, note->noteRect.origin);
    renderer->tapPoint(101, { 500, 500 });
    EXPECT_EQ(delegate->linesStartingWith("noteTap"), (Lines { "noteTap" }));
    EXPECT_EQ(delegate->linesStartingWith("tap:"), (Lines { "tap:101" }));
    EXPECT_EQ(renderer->getHighlightVOForStickyNoteTouchPoint(note->noteRect.origin), note);

    delegate->zoomPercent = 200;
    // With zoomPercent 200 the largest scale is 2.0, so a pinch by 5 is capped there, and a pinch
    // by 0.1 stops at 1.0.
    renderer->pinch(5);
    EXPECT_DOUBLE_EQ(renderer->zoomScale(), 2.0) << "bounded by the delegate's largest zoom";
    renderer->pinch(0.1);
    EXPECT_DOUBLE_EQ(renderer->zoomScale(), 1.0);
    EXPECT_EQ(delegate->linesStartingWith("zoom"), (Lines { "zoomIn", "zoomOut" }));

    // Link 1032 belongs to page 103, so it works only once 103 is shown; an unknown id returns
    // false.
    EXPECT_FALSE(renderer->tapLink(1032)) << "its page is not on screen";
    renderer->navigateToPageNumber("103");
    ASSERT_TRUE(renderer->tapLink(1032));
    ASSERT_EQ(delegate->resources.size(), 1u);
    EXPECT_EQ(*delegate->resources[0]["url"].asString(), "https://example.org/clouds");
    EXPECT_FALSE(renderer->tapLink(424242));
}

TEST_F(BookRendererTest, ReflowablePinchAsksForAFontStep)
{
    auto renderer = open("sample-reflowable-epub");
    // A reflowable book turns pinches into font-step requests, "in" below 1 and "out" above 1, and
    // never zooms.
    renderer->pinch(0.5);
    renderer->pinch(2);
    EXPECT_EQ(delegate->linesStartingWith("pinch"), (Lines { "pinch:in", "pinch:out" }));
    EXPECT_DOUBLE_EQ(renderer->zoomScale(), 1.0);
}

TEST_F(BookRendererTest, SwipesTurnPagesUntilTheEnds)
{
    auto renderer = open("sample-fixed-epub");
    auto count = renderer->pageNumbers().size();
    ASSERT_GE(count, 2u);
    // At the first page there is no previous page, so the swipe fails.
    EXPECT_FALSE(renderer->swipe(companion::RendererSwipe::Previous));
    size_t turns = 0;
    while (renderer->swipe(companion::RendererSwipe::Next))
        ++turns;
    // From the first page, count - 1 turns reach the last; each turn logs one beginScroll, and the
    // final endScroll names the last page number.
    EXPECT_EQ(turns, count - 1);
    EXPECT_EQ(delegate->linesStartingWith("beginScroll").size(), turns);
    EXPECT_EQ(delegate->linesStartingWith("endScroll").back(), "endScroll:" + std::to_string(renderer->pageNumbers().back()));
}

TEST_F(BookRendererTest, FurthestPageFollowsTheReaderForward)
{
    auto renderer = open("sample-pagebook");
    // Tracking is turned on before moving, so the move to 104 is recorded.
    renderer->enableFurthestPage(true);
    ASSERT_TRUE(renderer->isFurthestPageEnabled());
    renderer->navigateToPageNumber("104");
    renderer->navigateToPageNumber("102");
    auto reports = delegate->linesStartingWith("furthest");
    // Only forward moves report, so 104 is reported and 102 is not.
    ASSERT_EQ(reports.size(), 1u) << "going back reports nothing";
    auto data = base::parseJson(*renderer->furthestPageData());
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value()["pageNumber"].integerValue(), 104);

    bool succeeded = false;
    std::optional<base::Error> failure;
    renderer->navigateToFurthestPageWithSuccessHandler([&] { succeeded = true; }, [&](const base::Error& error) { failure = error; });
    // The success handler has run by the time the navigation call returns.
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(renderer->getActivePages().front().pageID, 104);
    renderer->navigateToFurthestPageWithSuccessHandler([&] { succeeded = false; }, [&](const base::Error& error) { failure = error; });
    EXPECT_TRUE(failure) << "already there";

    // A stored value from elsewhere counts too; a value naming no page gives a failure.
    renderer->setFurthestPageData("{\"pageNumber\": 110}");
    // Cleared because the "already there" call above set it.
    failure.reset();
    renderer->navigateToFurthestPageWithSuccessHandler({}, [&](const base::Error& error) { failure = error; });
    EXPECT_FALSE(failure);
    EXPECT_EQ(renderer->getActivePages().front().pageID, 110);
    // Data that parses to no page makes the next navigation fail.
    renderer->setFurthestPageData("garbage");
    renderer->navigateToFurthestPageWithSuccessHandler({}, [&](const base::Error& error) { failure = error; });
    EXPECT_TRUE(failure);
}

TEST_F(BookRendererTest, SelectedSearchHitSteps)
{
    auto renderer = open("sample-pagebook");
    std::vector<std::shared_ptr<lectoro::TextSearchResult>> hits;
    for (int i = 0; i < 3; ++i)
        hits.push_back(std::make_shared<lectoro::TextSearchResult>());
    // Three results with the second selected, so the index starts at 1.
    renderer->highlightText("water", 101, std::string("#BBA3D0"), "#757575", hits, hits[1]);
    EXPECT_EQ(renderer->selectedSearchHitIndex(), 1u);
    EXPECT_TRUE(renderer->isNextSearchResultAvailableForSearchResult(hits[1]));
    EXPECT_FALSE(renderer->isNextSearchResultAvailableForSearchResult(hits[2]));
    EXPECT_TRUE(renderer->isPreviousSearchResultAvailableForSearchResult(hits[1]));
    // Moving from 1 to 2 reaches the last result, so there is no next one.
    renderer->moveToNextSelectedSearch();
    EXPECT_TRUE(renderer->isLastNextSearchResult());
    EXPECT_FALSE(renderer->isNextSearchResultAvailable());
    renderer->moveToPreviousSelectedSearchForSearchResult(hits[2]);
    // Stepping back from hits[2] gives 1, and stepping back again gives 0, the first result.
    renderer->moveToPreviousSelectedSearch();
    EXPECT_TRUE(renderer->isLastPreviousSearchResult());
    EXPECT_EQ(renderer->selectedSearchHitIndex(), 0u);
}

TEST_F(BookRendererTest, PrintingHandsBackOnlyRealPages)
{
    auto renderer = open("sample-pagebook");
    std::shared_ptr<lectoro::RendererPrintPage> printed;
    int calls = 0;
    // Page 9999 does not exist and is dropped, so only 103 is printed.
    renderer->printPagesWithWatermark("Mark", "#668A96", { 103, 9999 }, [&](auto page) {
        ++calls;
        printed = page;
    });
    EXPECT_EQ(calls, 0) << "the answer comes on the run loop";
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->pageNumbers, (std::vector<int64_t> { 103 }));
    EXPECT_EQ(printed->watermark, "Mark");

    // A request naming only missing pages still calls back once, with a null page.
    renderer->printPagesWithWatermark("Mark", "#668A96", { 9999 }, [&](auto page) {
        ++calls;
        printed = page;
    });
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(printed);
}

TEST_F(BookRendererTest, RendererGoneBeforeItsLoadTurnLoadsNothing)
{
    auto renderer = companion::BookRenderer::create(samplePath("sample-pagebook"), delegate);
    renderer->view();
    // The renderer is released before its load turn comes, so the loop turn reports nothing.
    renderer.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->log.empty());
}

} // namespace
