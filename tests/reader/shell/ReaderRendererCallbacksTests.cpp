/*
 * Drives the reader through a renderer that records its calls, and checks how the reader answers
 * the renderer's callbacks: a book loading, pages showing, pinches, taps and layout, the choice
 * between a pending search and a jump, and the slider and printing that only reflowable books get.
 * Each test makes a fresh reader with makeReader and usually marks the help as already seen so its
 * overlay stays out of the way. It then loads a sample page book or reflowable EPUB and advances
 * the main run loop by set amounts, so delayed work can be checked against time. Results are read
 * back from the renderer's recorded calls, the delegate's events, the overlay layers caught by
 * watchOverlays and user defaults.
 */
#include "ShellTestSupport.h"

#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "companion/analytics/QueuedAnalyticsManager.h"
#include "platform/ui/Environment.h"

namespace lectoro::shelltest {
namespace {

class ReaderShellRendererCallbacks : public ShellTest {
protected:
    // Puts a RecordingOverlays in the reader and returns its shared layer list, so the test can
    // still read what was drawn after the overlays object has moved into the reader; call it
    // before loading so the load's own layers are caught.
    std::shared_ptr<std::vector<RecordingOverlays::Layer>> watchOverlays()
    {
        auto overlays = std::make_unique<RecordingOverlays>();
        // Taken before the move: once overlays is moved it is null, and this shared vector is the
        // only way left to reach the layers.
        auto layers = overlays->layers;
        m_reader->setPageOverlays(std::move(overlays));
        return layers;
    }
};

TEST_F(ReaderShellRendererCallbacks, SearchWinsOverAJumpAndKeepsTheHelpOverlayAway)
{
    makeReader();
    m_reader->setElasticSearchText("water");
    m_reader->setJumpToPageId("4");
    m_renderer->loadBook(sample("sample-pagebook"), {});
    // One second is well past the jump's delay, which the next test puts between 0.29 and 0.31 s,
    // so a single recorded navigation means the jump to "4" never went out.
    base::RunLoop::main().advanceBy(1);
    EXPECT_EQ(m_reader->search().searchTextStr(), "water");
    // The search's first hit is shown instead of the page asked for.
    ASSERT_TRUE(m_reader->search().hasSearchResult());
    auto moved = m_renderer->callsNamed("navigateToPageNumber");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].arguments.at(0).asString().value_or(""), m_reader->search().searchResult()->pageIndex());
    // Without helpAlreadySeen a load shows the help screen, as the next test shows; with a search
    // pending it stays down.
    EXPECT_FALSE(m_reader->chrome().isHelpScreenShown());
}

TEST_F(ReaderShellRendererCallbacks, AJumpAloneGoesToItsPageLaterAndTheHelpOverlayShowsOnce)
{
    makeReader();
    m_reader->setJumpToPageId("4");
    m_renderer->loadBook(sample("sample-pagebook"), {});
    // With no helpAlreadySeen the help screen is up straight after the load, and the delegate's
    // first event is bookLoaded.
    EXPECT_TRUE(m_reader->chrome().isHelpScreenShown());
    EXPECT_EQ(m_delegate->events.front(), "bookLoaded");
    // The jump is held back: nothing has gone out at 0.29 s and one call has gone out by 0.31 s,
    // so the delay lies between the two.
    base::RunLoop::main().advanceBy(0.29);
    EXPECT_EQ(m_renderer->countOf("navigateToPageNumber"), 0u);
    base::RunLoop::main().advanceBy(0.02);
    auto jump = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->arguments.at(0).asString(), "106") << "the display number's page id";
}

TEST_F(ReaderShellRendererCallbacks, InitialDisplayNumber)
{
    struct Case {
        const char* folio;
        bool bookKnown;
        std::optional<std::string> expected;
    };
    // A folio that is a JSON object gives its chapterid, here "5", even with no book set; a plain
    // label is looked up among the current book's pages when there is one.
    const Case cases[] = {
        { "{\"chapterid\":\"5\",\"page\":\"2\",\"positionIdentifier\":\"/4/2\"}", false, "5" },
        // A page book's label becomes the page id once the book is known…
        { "4", true, "106" },
        { "ii", true, "102" },
        // …a label no page carries, the first page…
        { "99", true, "101" },
        // …and before that the label goes to the renderer as it is.
        { "4", false, "4" },
    };
    makeReader();
    auto book = sample("sample-pagebook");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folio);
        // A null current book stands for the time before the renderer knows the book.
        m_renderer->setCurrentBook(c.bookKnown ? book : nullptr);
        m_reader->setLastPageFolio(std::string(c.folio));
        EXPECT_EQ(m_reader->initialDisplayNumber(*m_renderer), c.expected);
    }
    // With no last folio there is nothing to open, so the result is empty.
    m_reader->setLastPageFolio(std::nullopt);
    EXPECT_EQ(m_reader->initialDisplayNumber(*m_renderer), std::nullopt);

    // A search hit the reader holds opens its page, whatever the last page was.
    auto hit = std::make_shared<TextSearchResult>();
    hit->setPageIndex("102");
    hit->setDisplayNumber("ii");
    // A selected hit wins over the folio: its page index 102 comes back although the folio says
    // "4", and the stored folio becomes the hit's display number "ii".
    m_reader->search().didSelectSearchText(hit);
    m_renderer->setCurrentBook(book);
    m_reader->setLastPageFolio(std::string("4"));
    EXPECT_EQ(m_reader->initialDisplayNumber(*m_renderer), "102");
    EXPECT_EQ(m_reader->lastPageFolio(), "ii");
}

TEST_F(ReaderShellRendererCallbacks, BookmarkAndPrintButtonComeHalfASecondAfterTheHighlights)
{
    struct Case {
        bool bookmarks;
        std::vector<std::string> atOnce;
        std::vector<std::string> later;
    };
    // With bookmarks on, bookmark and print come half a second after the other layers; with
    // bookmarks off, print moves into the first batch right after highlights and nothing comes
    // later.
    const Case cases[] = {
        { true, { "highlights", "pen", "markups", "textBoxes", "protractor" }, { "bookmark", "print" } },
        { false, { "highlights", "print", "pen", "markups", "textBoxes", "protractor" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookmarks);
        m_settings->setIsBookmarkEnabled(c.bookmarks);
        makeReader();
        auto layers = watchOverlays();
        helpAlreadySeen();
        m_renderer->loadBook(sample("sample-pagebook"), { pageBookPage(103, "1") });
        // The late layers must carry exactly this time plus 0.5, the moment advanceBy reaches,
        // together with page 103 and display "1" from the page shown at load.
        double loadedAt = base::RunLoop::main().now();
        std::vector<std::string> atOnce;
        for (const auto& layer : *layers)
            atOnce.push_back(layer.name);
        EXPECT_EQ(atOnce, c.atOnce);
        base::RunLoop::main().advanceBy(0.5);
        // Both batches counted together, so no layer beyond the expected late ones may appear.
        ASSERT_EQ(layers->size(), c.atOnce.size() + c.later.size());
        for (size_t i = 0; i < c.later.size(); ++i) {
            const auto& layer = (*layers)[c.atOnce.size() + i];
            EXPECT_EQ(layer.name, c.later[i]);
            EXPECT_DOUBLE_EQ(layer.time, loadedAt + 0.5);
            EXPECT_EQ(layer.page, "103");
            EXPECT_EQ(layer.display, "1");
        }
    }
}

TEST_F(ReaderShellRendererCallbacks, TeacherReviewPageLoadsDrawNothingOfTheReadersOwn)
{
    makeReader();
    auto layers = watchOverlays();
    helpAlreadySeen();
    m_renderer->loadBook(sample("sample-pagebook"), {});
    // Teacher review is set before the pages show, and a full second then passes, so even the
    // delayed layers would have arrived by now.
    m_reader->setActiveMode(ReaderActiveModeTeacherReview);
    m_renderer->showPages({ pageBookPage(104, "2") });
    base::RunLoop::main().advanceBy(1);
    EXPECT_TRUE(layers->empty());
}

TEST_F(ReaderShellRendererCallbacks, PageLoadsNameTheChapterInTheTopBar)
{
    makeReader();
    helpAlreadySeen();
    auto book = std::dynamic_pointer_cast<PXBookVO>(sample("sample-pagebook"));
    ASSERT_TRUE(book);
    m_renderer->loadBook(book, { pageBookPage(106, "4") });
    // The expected name comes from the book's own chapter lookup for page id 106, so the test
    // checks that reader and book agree rather than a fixed title.
    auto chapter = book->getChapterForPageID("106");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(m_reader->context().currentChapterName, chapter->title);
}

TEST_F(ReaderShellRendererCallbacks, PinchStepsTheReflowableFontWithinOneToFive)
{
    struct Case {
        int64_t stored;
        bool pinchIn;
        std::optional<int64_t> applied;
        const char* name;
    };
    // Pinching in steps the size down by one and out steps it up, within 1 to 5: at 1 going in or
    // at 5 going out nothing is sent and the stored value stays. A stored 0 pinched out lands on
    // 1. The analytics names for 1, 2 and 4 are Small, Medium and XLarge.
    const Case cases[] = {
        { 1, true, std::nullopt, "" },
        { 5, false, std::nullopt, "" },
        { 3, true, 2, "Medium" },
        { 3, false, 4, "XLarge" },
        { 0, false, 1, "Small" },
    };
    makeReader();
    helpAlreadySeen();
    auto book = std::dynamic_pointer_cast<EPUBBookVO>(sample("sample-reflowable-epub"));
    m_renderer->loadBook(book, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + (c.pinchIn ? " in" : " out"));
        defaults().setInteger("kFontSizeKey", c.stored);
        // Cleared for each case so lastCall can only find this pinch's font change.
        m_renderer->clearCalls();
        // Analytics may be missing from the framework; the live-event count is only checked when
        // it is there.
        size_t liveBefore = framework().analytics() ? framework().analytics()->liveEvents().size() : 0;
        m_reader->didPinchOnPage(*m_renderer, c.pinchIn);
        auto changed = m_renderer->lastCall("didFontSizeChanged");
        if (!c.applied) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(defaults().integerForKey("kFontSizeKey"), c.stored);
            continue;
        }
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->arguments.at(0).integerValue(), *c.applied);
        EXPECT_EQ(book->userReaderFontSettings->fontSize, *c.applied);
        EXPECT_EQ(defaults().integerForKey("kFontSizeKey"), *c.applied)
            << "the next pinch moves on from here";
        if (auto analytics = framework().analytics()) {
            auto live = analytics->liveEvents();
            ASSERT_EQ(live.size(), liveBefore + 1);
            EXPECT_EQ(live.back().name, "font_size_data_live");
            EXPECT_EQ(live.back().info["font_size_value"].asString(), std::string(c.name));
        }
    }
}

TEST_F(ReaderShellRendererCallbacks, SingleTapByMode)
{
    struct Case {
        uint64_t mode;
        uint64_t modeAfter;
        bool barsToggle;
    };
    // Taps in none, video, reflowable settings and read-aloud toggle the bars and keep the mode;
    // fill-in-blank and contents return to none without toggling; the other modes keep both mode
    // and bars as they were.
    const Case cases[] = {
        { ReaderActiveModeNone, ReaderActiveModeNone, true },
        { ReaderActiveModeVideo, ReaderActiveModeVideo, true },
        { ReaderActiveModeReflowableSettings, ReaderActiveModeReflowableSettings, true },
        { ReaderActiveModeFillInBlank, ReaderActiveModeNone, false },
        { ReaderActiveModeContents, ReaderActiveModeNone, false },
        { ReaderActiveModeReadAloud, ReaderActiveModeReadAloud, true },
        { ReaderActiveModeNoteView, ReaderActiveModeNoteView, false },
        { ReaderActiveModeThumbnails, ReaderActiveModeThumbnails, false },
        { ReaderActiveModePenTool, ReaderActiveModePenTool, false },
        { ReaderActiveModeMyData, ReaderActiveModeMyData, false },
        { ReaderActiveModeSearch, ReaderActiveModeSearch, false },
    };
    makeReader();
    helpAlreadySeen();
    m_renderer->loadBook(sample("sample-pagebook"), {});
    base::RunLoop::main().advanceBy(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_reader->setActiveMode(c.mode);
        bool hiddenBefore = m_reader->isPlayerActionBarHidden();
        // Cleared for each case so the single notice counted below belongs to this tap alone.
        ui::Environment::current().clearAccessibilityPosts();
        m_reader->didSingleTapOnPage(*m_renderer, 101);
        EXPECT_EQ(m_reader->activeMode(), c.modeAfter);
        EXPECT_EQ(m_reader->isPlayerActionBarHidden(), c.barsToggle ? !hiddenBefore : hiddenBefore);
        base::RunLoop::main().advanceBy(0.5);
        // Every tap ends with the screen-changed notice on the top bar.
        ASSERT_EQ(ui::Environment::current().accessibilityPosts().size(), 1u);
        EXPECT_EQ(ui::Environment::current().accessibilityPosts()[0].element.lock().get(),
            static_cast<ui::View*>(m_reader->context().playerTopActionBarView.get()));
    }
}

TEST_F(ReaderShellRendererCallbacks, ReadAloudCarriesOnOnlyWhereThePageChanged)
{
    struct Case {
        const char* loaded;
        const char* current;
        const char* last;
        const char* first;
        const char* lastActive;
        bool due;
    };
    // Each row holds the loaded, current, last, first and last-active pages for a static check
    // that needs no reader state. Rows four and five differ only in the loaded page, 5 against 6,
    // and the answer flips; rows six and seven differ only in last-active, 5 against 6, and flip
    // too.
    const Case cases[] = {
        { "5", "5", "", "5", "5", false },
        { "5", "3", "5", "5", "5", false },
        { "5", "", "", "5", "5", true },
        { "5", "3", "", "5", "6", true },
        { "6", "3", "", "5", "6", false },
        { "6", "5", "", "5", "5", true },
        { "6", "5", "", "5", "6", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderViewController::isReadAloudContinuationDue(
                      c.loaded, c.current, c.last, c.first, c.lastActive),
            c.due)
            << c.loaded << " " << c.current << " " << c.last << " " << c.first << " " << c.lastActive;
    }
}

TEST_F(ReaderShellRendererCallbacks, AReflowableBookPrintsOnlyWhenAllowed)
{
    struct Case {
        bool reflowPrint;
        bool printablePages;
        bool twoPageLineOff;
        bool printing;
        bool lineRemoved;
    };
    // Printing is on when reflow print is allowed or the book lists a printable page; the two-page
    // line is removed only when printing is on and the line is asked off, so row one, line off
    // with no printing, keeps it.
    const Case cases[] = {
        { false, false, true, false, false },
        { true, false, false, true, false },
        { true, false, true, true, true },
        { false, true, true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reflowPrint) + std::to_string(c.printablePages)
            + std::to_string(c.twoPageLineOff));
        // Turned off in each case, so any true read back was set by loading the reflowable book.
        m_settings->setIsPrintEnabled(false);
        makeReader();
        helpAlreadySeen();
        m_reader->setIsReflowPrintEnable(c.reflowPrint);
        m_reader->disableTwoPageSeperationLine(c.twoPageLineOff);
        auto book = std::dynamic_pointer_cast<EPUBBookVO>(sample("sample-reflowable-epub"));
        ASSERT_TRUE(book && book->isReflowable());
        book->printEnabledPageArray
            = c.printablePages ? base::Value(base::Value::List { "1" }) : base::Value::List {};
        m_renderer->loadBook(book, {});
        EXPECT_EQ(m_settings->isPrintEnabled(), c.printing);
        EXPECT_EQ(m_renderer->countOf("disableTwoPageSeperation"), c.lineRemoved ? 1u : 0u);
        EXPECT_EQ(m_renderer->getBookOrientationMode(), 0);
    }
}

TEST_F(ReaderShellRendererCallbacks, AReflowableBookGetsItsSliderAndPageCount)
{
    makeReader();
    helpAlreadySeen();
    auto book = std::dynamic_pointer_cast<EPUBBookVO>(sample("sample-reflowable-epub"));
    book->userReaderFontSettings->scrollEnabled = true;
    m_renderer->loadBook(book, {});
    auto& reflowable = m_reader->reflowable();
    ASSERT_TRUE(reflowable.slider());
    EXPECT_TRUE(reflowable.isVerticalsliderEnable());
    EXPECT_TRUE(reflowable.pageCount());
    EXPECT_TRUE(reflowable.layoutSettings());

    // A page book has none.
    makeReader();
    m_renderer->loadBook(sample("sample-pagebook"), {});
    EXPECT_FALSE(m_reader->reflowable().slider());
}

} // namespace
} // namespace lectoro::shelltest
