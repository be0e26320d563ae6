// Search as the reader runs it: opening from the toolbar, the field's rules, the blur,
// picking and marking hits, stepping over pages, the decryption repeat, closing, and the
// reader's side of voice search.

#include "reader/shell/ShellTestSupport.h"

#include "LectoroSDKWithReader/reader/ReaderChrome.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "companion/analytics/QueuedAnalyticsManager.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/VisualEffectView.h"

namespace lectoro::shelltest {
namespace {

// An engine whose hits and readiness a test sets.
class ScriptedSearchEngine : public TextSearchController {
public:
    // Every hit the engine knows. The book-wide query slices it by offset and size, and the page
    // query filters it by each hit's page index.
    std::vector<std::shared_ptr<TextSearchResult>> all;
    // This is the engine's answer to isSearchResultAvailable. Setting it to false makes the reader
    // show its waiting text instead of a list.
    bool available = true;
    // Records each page handed to the page query, in call order, so a test can check which page
    // was asked for last.
    std::vector<std::string> pageQueries;
    // Page queries answer every hit (as a query over the book would) instead of the page's.
    bool pageQueryAnswersAll = false;
    // What the page-to-page queries answer.
    std::vector<std::shared_ptr<TextSearchResult>> nextPage;

    const std::string& searchText() const override { return m_text; }
    int searchType() const override { return 0; }
    // The delegate is held weakly, so delegate() returns null once the reader's delegate object is
    // gone. Tests reach the reader through it, as in the close-from-engine test.
    void setDelegate(std::weak_ptr<TextSearchControllerDelegate> delegate) override
    {
        m_delegate = std::move(delegate);
    }
    std::shared_ptr<TextSearchControllerDelegate> delegate() const override { return m_delegate.lock(); }
    bool isSearchResultAvailable() const override { return available; }
    // Returns the part of all from offset up to offset plus size, clipped at the end. For example,
    // with three hits, offset 2 and size 50 give one hit, and offset 3 gives an empty batch.
    std::vector<std::shared_ptr<TextSearchResult>> getSearchResultForText(
        const std::string&, int64_t offset, int64_t size) override
    {
        std::vector<std::shared_ptr<TextSearchResult>> batch;
        // Both bounds are checked each step, so a batch size running past the end never reads
        // beyond all.
        for (int64_t index = offset; index < offset + size && index < static_cast<int64_t>(all.size());
             ++index)
            batch.push_back(all[static_cast<size_t>(index)]);
        return batch;
    }
    // The page's text and font are ignored. Only the page string decides the answer, unless
    // pageQueryAnswersAll is set.
    std::vector<std::shared_ptr<TextSearchResult>> getSearchResultForTextWithPageNo(
        const std::string&, const std::string& page, const std::optional<ui::Font>&) override
    {
        pageQueries.push_back(page);
        // With this set, any page query hands back all hits from every page, so the reader sees
        // them all in one answer.
        if (pageQueryAnswersAll)
            return all;
        std::vector<std::shared_ptr<TextSearchResult>> onPage;
        for (const auto& hit : all) {
            // The match is an exact string comparison, so "105" and "0105" are different pages.
            if (hit->pageIndex() == page)
                onPage.push_back(hit);
        }
        return onPage;
    }
    // Ignores its arguments and answers whatever the test put in nextPage. Clearing nextPage makes
    // it report that no later page has hits.
    std::vector<std::shared_ptr<TextSearchResult>> getNextSearchResultForText(
        const std::string&, const std::string&, const std::optional<ui::Font>&) override
    {
        return nextPage;
    }
    // Always answers empty, so stepping back never finds a hit on an earlier page through the
    // engine.
    std::vector<std::shared_ptr<TextSearchResult>> getPreviousSearchResultForText(
        const std::string&, const std::string&, const std::optional<ui::Font>&) override
    {
        return {};
    }

private:
    std::string m_text;
    std::weak_ptr<TextSearchControllerDelegate> m_delegate;
};

// Builds a hit whose page index and href are both the given page, with the excerpt "The <word>
// runs.". For example, searchHit("103") gives the word "water" on page and href "103".
std::shared_ptr<TextSearchResult> searchHit(const std::string& page, const std::string& word = "water")
{
    auto hit = std::make_shared<TextSearchResult>();
    hit->setSearchedWord(word);
    hit->setPageIndex(page);
    hit->setHref(page);
    hit->setSearchResultAttributedString(base::AttributedString("The " + word + " runs."));
    return hit;
}

// Stands in for the reader's audio. It records each start and stop with the main run loop's clock
// reading, so a test can check their order and the delay between them.
class RecordingAudio : public SearchAudioPlayer {
public:
    std::vector<std::pair<std::string, double>> calls;
    void start() override { calls.emplace_back("start", base::RunLoop::main().now()); }
    void stop() override { calls.emplace_back("stop", base::RunLoop::main().now()); }
};

class ReaderSearchTest : public ShellTest {
protected:
    // Builds the reader and marks its help as seen before the book loads. It then advances the
    // clock one second so the load's scheduled work runs, closes the read-aloud chooser offered
    // after the load, and puts the reader in a window.
    void openBook(const std::shared_ptr<LectoroBookVO>& book, std::vector<RendererPage> pages = {})
    {
        makeReader();
        helpAlreadySeen();
        m_renderer->loadBook(book, std::move(pages));
        base::RunLoop::main().advanceBy(1);
        closeOfferedReadAloudChooser();
        uitest::showInWindow(m_reader);
    }

    ReaderSearch& search() { return m_reader->search(); }
    std::shared_ptr<TextSearchView> panel() { return search().searchTextView(); }

    // Installs the engine on the reader's search and hands it back. This lets a test change its
    // hits, readiness and next-page answers after the search has begun.
    std::shared_ptr<ScriptedSearchEngine> scriptedEngine(std::vector<std::shared_ptr<TextSearchResult>> hits)
    {
        auto engine = std::make_shared<ScriptedSearchEngine>();
        engine->all = std::move(hits);
        search().setSearchController(engine);
        return engine;
    }

    // Looks through the top bar, then the bottom bar, skipping either one if absent. It taps the
    // first item tagged PlayerItemSearch through the reader's own bar callback, just as a real tap
    // would arrive.
    void tapSearchItem()
    {
        for (const auto& bar :
            { m_reader->context().playerTopActionBarView, m_reader->context().playerBottomActionBarView }) {
            if (!bar)
                continue;
            for (const auto& item : bar->getTappableItems()) {
                if (item->tag() == PlayerItemSearch) {
                    m_reader->didTapOnPlayerActionBar(*bar, *item);
                    return;
                }
            }
        }
        // FAIL returns from this helper, so a missing item stops the test here rather than later
        // on a null panel.
        FAIL() << "no search item";
    }

    // Two seconds of simulated time let the search's delayed work, such as fetching and listing
    // hits, finish before the test checks the results.
    static void settle() { base::RunLoop::main().advanceBy(2); }
};

TEST_F(ReaderSearchTest, TheToolbarOpensAnEmptyPanelOverABlurredPage)
{
    // Search is switched on in the settings before the reader is made, so the bars can carry the
    // search item that tapSearchItem looks for.
    m_settings->setIsSearchEnabled(true);
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    tapSearchItem();
    auto shown = panel();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->superview(), m_reader->view());
    EXPECT_EQ(m_reader->activeMode(), ReaderActiveModeSearch);
    EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
    EXPECT_EQ(shown->searchBar()->text(), "");
    EXPECT_TRUE(shown->searchBar()->isFirstResponder()) << "the keyboard comes up";
    EXPECT_FALSE(shown->isElasticSearch());
    // The panel's first subview must be the blur view. It is drawn at 0.1 alpha over the page.
    auto blur = std::dynamic_pointer_cast<ui::VisualEffectView>(shown->subviews().front());
    ASSERT_TRUE(blur) << "the blur lies lowest in the panel";
    EXPECT_DOUBLE_EQ(blur->alpha(), 0.1);
    settle();
    // An empty text lists nothing, so the list also takes no height.
    EXPECT_TRUE(shown->searchResultArray().empty());
    EXPECT_DOUBLE_EQ(shown->listHeight(), 0);

    // While the search is open a tap on the blur does nothing.
    auto recognizer = shown->gestureRecognizers().front();
    // In search mode the panel's gesture delegate turns down touches on the blur, so a stray tap
    // cannot close an open search.
    EXPECT_FALSE(recognizer->delegate()->shouldReceiveTouch(*recognizer, blur.get()));

    // The cancel button closes it.
    uitest::tap(*shown->cancelBtn());
    // After cancel, the reader lets go of the panel, the panel leaves the view, the mode falls
    // back to the background mode and the search text is reset.
    EXPECT_FALSE(panel());
    EXPECT_FALSE(shown->superview());
    EXPECT_EQ(m_reader->activeMode(), m_reader->backgroundActiveMode());
    EXPECT_EQ(search().searchTextStr(), "");
}

TEST_F(ReaderSearchTest, WithReducedTransparencyThePageDimsInsteadOfBlurring)
{
    // With reduced transparency set, the renderer's view drops to half alpha and the panel holds
    // no blur view. Closing restores full alpha.
    ui::Environment::current().setReduceTransparencyEnabled(true);
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    // addSearchForText opens the panel directly, without the toolbar. Passing false asks for the
    // ordinary, non-elastic kind.
    search().addSearchForText("", false);
    EXPECT_DOUBLE_EQ(m_renderer->view()->alpha(), 0.5);
    for (const auto& subview : panel()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<ui::VisualEffectView>(subview));
    search().closeSearchView();
    EXPECT_DOUBLE_EQ(m_renderer->view()->alpha(), 1.0);
}

TEST_F(ReaderSearchTest, ReturnSearchesOnlyThreeCharactersOrMore)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    search().addSearchForText("", false);
    auto field = panel()->searchBar();
    auto delegate = field->delegate();
    ASSERT_TRUE(delegate);

    // Two characters fall short of the three needed. Return is still accepted, but the keyboard
    // stays up, no hits are listed and the search text stays empty.
    field->setText("wa");
    EXPECT_TRUE(delegate->shouldReturn(*field));
    settle();
    EXPECT_TRUE(field->isFirstResponder()) << "the keyboard stays";
    EXPECT_TRUE(panel()->searchResultArray().empty());
    EXPECT_EQ(search().searchTextStr(), "");

    // Five characters are enough. Return dismisses the keyboard, and the reader's own engine
    // searches the sample book, because no scripted engine was installed.
    field->setText("water");
    EXPECT_TRUE(delegate->shouldReturn(*field));
    EXPECT_FALSE(field->isFirstResponder());
    settle();
    EXPECT_EQ(search().searchTextStr(), "water");
    EXPECT_FALSE(panel()->searchResultArray().empty()) << "the sample page book speaks of water";
    for (const auto& hit : panel()->searchResultArray())
        EXPECT_EQ(hit->searchedWord().value_or(""), "water");
}

TEST_F(ReaderSearchTest, EveryKeystrokeReportsTheTrimmedText)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    search().addSearchForText("", false);
    // The framework's analytics must exist for the live event to be counted against the number
    // taken before typing.
    auto analytics = framework().analytics();
    ASSERT_TRUE(analytics);
    size_t before = analytics->liveEvents().size();
    auto field = panel()->searchBar();
    // Surrounding spaces and the newline are trimmed from the reported text: "  plant \n" is
    // reported as "plant". Exactly one event is added per EditingChanged.
    field->setText("  plant \n");
    uitest::fire(*field, ui::ControlEvent::EditingChanged);
    auto events = analytics->liveEvents();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().name.value_or(""), "search_performed_live");
    EXPECT_EQ(events.back().info, base::Value(base::Value::Dictionary { { "search_text", "plant" } }));
}

TEST_F(ReaderSearchTest, ALongTextIsCutToThreeHundredUnitsAndTheFieldRefusesEditsPastThem)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    // An emoji straddles the cut: it goes whole.
    std::string text = std::string(299, 'w') + "\xF0\x9F\x98\x80" + "tail";
    search().addSearchForText(text, false);
    auto field = panel()->searchBar();
    EXPECT_EQ(field->text(), std::string(299, 'w'));
    EXPECT_EQ(search().searchTextStr(), std::string(299, 'w'));

    // The limit is on where typing happens, not on the total length. An insertion at position 300
    // is refused, while one at position 10 is taken and makes the text 301 units long.
    field->setText(std::string(300, 'a'));
    EXPECT_FALSE(field->replaceRange({ 300, 0 }, "b")) << "typing at position 300 is refused";
    EXPECT_TRUE(field->replaceRange({ 10, 0 }, "b")) << "earlier edits are allowed";
    EXPECT_EQ(base::utf16Length(field->text()), 301u);
}

TEST_F(ReaderSearchTest, PickingAHitInAPageBookShowsItsPageAndMarksItWhenThePageLoads)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    // Two hits lie on page 103 and one on 105, so row 2 is the only hit on page 105.
    auto engine = scriptedEngine({ searchHit("103"), searchHit("103"), searchHit("105") });
    search().addSearchForText("water", false);
    settle();
    ASSERT_EQ(panel()->searchResultArray().size(), 3u);
    m_renderer->clearCalls();
    // The index path is section 0, row 2, which is the third listed hit.
    ASSERT_TRUE(uitest::tapRow(*panel()->tableView(), { 0, 2 }));
    EXPECT_EQ(search().searchResult(), engine->all[2]);
    auto moved = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->arguments.at(0).asString().value_or(""), "105");
    // Picking only moves to the page. The hits are marked once the page has loaded.
    EXPECT_EQ(m_renderer->countOf("highlightTextWithSearchArray"), 0u)
        << "nothing is marked before the page loads";
    EXPECT_TRUE(panel()->searchResultArray().empty()) << "the list closes";
    // Next is left fully opaque, because picking closes the list and hands the stepping buttons
    // over.
    EXPECT_DOUBLE_EQ(panel()->nextBtn()->alpha(), 1.0);

    // Showing page 105 is what triggers the marking. The engine is asked for page "105" to get
    // that page's hits.
    m_renderer->showPages({ pageBookPage(105, "5") });
    auto marked = m_renderer->lastCall("highlightTextWithSearchArray");
    ASSERT_TRUE(marked);
    // The marking carries the word, the page number as an integer, then two colours and two more
    // numbers.
    EXPECT_EQ(marked->arguments, base::Value(base::Value::List { "water", 105, "#BBA3D0", "#757575", 1, 0 }));
    EXPECT_EQ(engine->pageQueries.back(), "105");
}

TEST_F(ReaderSearchTest, OutsideSearchModeOnlyTheHitsOwnPageIsMarked)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    auto engine = scriptedEngine({ searchHit("103") });
    search().addSearchForText("water", false);
    settle();
    // The hit is picked and then the engine is removed, so the search is no longer running when
    // later pages load.
    search().didSelectSearchText(engine->all[0]);
    search().removeSearchController();
    m_renderer->clearCalls();
    // Of the two pages shown, only the picked hit's page 103 is marked, with a single colour. Page
    // 102 gets no mark, and no marking from a hit list is made.
    m_renderer->showPages({ pageBookPage(102, "2"), pageBookPage(103, "3") });
    auto marks = m_renderer->callsNamed("highlightText");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].arguments, base::Value(base::Value::List { "water", 103, "#BBA3D0" }));
    EXPECT_EQ(m_renderer->countOf("highlightTextWithSearchArray"), 0u);
}

TEST_F(ReaderSearchTest, NextStepsWithinAPageThenToTheNextPageAndGreysAtTheEnd)
{
    openBook(sample("sample-pagebook"), { pageBookPage(105, "5") });
    auto engine = scriptedEngine({ searchHit("105"), searchHit("105"), searchHit("107") });
    search().addSearchForText("water", false);
    settle();
    search().didSelectSearchText(engine->all[0]);
    m_renderer->clearCalls();

    // With these answers the renderer moves to another hit on the same page. The current hit
    // becomes the next one in the list without changing page.
    m_renderer->setSearchAnswers(true, false, false, false);
    search().didClickOnNextButtonForReaderSearch();
    EXPECT_EQ(m_renderer->countOf("moveToNextSelectedSearchForSearchResult"), 1u);
    EXPECT_EQ(search().searchResult(), engine->all[1]) << "the next hit on the same page becomes current";
    EXPECT_EQ(m_renderer->countOf("navigateToPageNumber"), 0u);

    // With these answers the renderer has nothing further on the page, so the reader moves to the
    // next listed hit, on page 107, and navigates there.
    m_renderer->setSearchAnswers(false, true, false, false);
    search().didClickOnNextButtonForReaderSearch();
    EXPECT_EQ(search().searchResult(), engine->all[2]);
    auto moved = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->arguments.at(0).asString().value_or(""), "107");

    // Next is pressed at the last hit. The current hit stays put, and next is dimmed to half alpha
    // and stops taking touches.
    search().didClickOnNextButtonForReaderSearch();
    EXPECT_EQ(search().searchResult(), engine->all[2]) << "the last hit stays";
    EXPECT_DOUBLE_EQ(panel()->nextBtn()->alpha(), 0.5);
    EXPECT_FALSE(panel()->nextBtn()->isUserInteractionEnabled());

    m_renderer->setSearchAnswers(false, false, false, false);
    // Going back re-enables next. From all[2], one press reaches all[1]; of the two presses that
    // follow, the first reaches all[0] and the second goes no further and disables previous.
    search().didClickOnPreviousButtonForReaderSearch();
    EXPECT_DOUBLE_EQ(panel()->nextBtn()->alpha(), 1.0);
    EXPECT_EQ(search().searchResult(), engine->all[1]);
    search().didClickOnPreviousButtonForReaderSearch();
    search().didClickOnPreviousButtonForReaderSearch();
    EXPECT_EQ(search().searchResult(), engine->all[0]);
    EXPECT_FALSE(panel()->PrevBtn()->isUserInteractionEnabled()) << "the first hit greys previous";
}

TEST_F(ReaderSearchTest, TheNearestHitOnALaterOrAnEarlierPage)
{
    openBook(sample("sample-pagebook"), { pageBookPage(105, "5") });
    auto engine = scriptedEngine(
        { searchHit("103"), searchHit("105"), searchHit("105"), searchHit("107"), searchHit("109") });
    // Each page query hands back all five hits, so the reader picks its neighbours from the whole
    // book rather than from one page.
    engine->pageQueryAnswersAll = true;
    search().addSearchForText("water", false);
    settle();
    struct Case {
        size_t current;
        std::optional<size_t> next;
        std::optional<size_t> previous;
    };
    // Each case lists the current index and the expected nearest later and earlier hits. For
    // example, current 1 is on page 105: its next is index 3 on page 107, skipping index 2 on the
    // same page, and its previous is index 0 on page 103. Index 4 has no later hit and index 0 has
    // no earlier one.
    const Case cases[] = {
        { 1, 3, 0 },
        { 2, 3, 0 },
        { 4, std::nullopt, 3 },
        { 0, 1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        search().didSelectSearchText(engine->all[c.current]);
        // Only one hit comes back from the nearest other page, even where that page holds more.
        auto next = search().getAllNextSearchedResults();
        auto previous = search().getAllPreviousSearchedResults();
        ASSERT_EQ(next.size(), c.next ? 1u : 0u);
        ASSERT_EQ(previous.size(), c.previous ? 1u : 0u);
        if (c.next) {
            EXPECT_EQ(next.front(), engine->all[*c.next]) << "only the first later page's hit";
        }
        if (c.previous) {
            EXPECT_EQ(previous.front(), engine->all[*c.previous]);
        }
    }
}

TEST_F(ReaderSearchTest, ThePageToPageStepsStopAtTheLastHitOrGreyOut)
{
    openBook(sample("sample-pagebook"), { pageBookPage(105, "5") });
    auto engine = scriptedEngine({ searchHit("105"), searchHit("107") });
    search().addSearchForText("water", false);
    settle();
    search().didSelectSearchText(engine->all[0]);
    m_renderer->clearCalls();

    // The renderer still has a hit on the page, and it was the last one: nothing else.
    m_renderer->setSearchAnswers(true, false, true, false);
    // The page-to-page step first asks the renderer to move within the page. When the renderer
    // does so, no navigation happens and next stays enabled.
    search().didClickOnNextButtonForElasticSearch();
    EXPECT_EQ(m_renderer->countOf("moveToNextSelectedSearch"), 1u);
    EXPECT_EQ(m_renderer->countOf("navigateToPageNumber"), 0u);
    EXPECT_DOUBLE_EQ(panel()->nextBtn()->alpha(), 1.0);

    // No more on the page: the engine's next page is shown.
    m_renderer->setSearchAnswers(false, false, false, false);
    // The engine's next-page answer now names the page-107 hit, which becomes current and is
    // navigated to.
    engine->nextPage = { engine->all[1] };
    search().didClickOnNextButtonForElasticSearch();
    EXPECT_EQ(search().searchResult(), engine->all[1]);
    auto moved = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->arguments.at(0).asString().value_or(""), "107");

    engine->nextPage.clear();
    // With no later page, next stops taking touches while previous stays usable.
    search().didClickOnNextButtonForElasticSearch();
    EXPECT_FALSE(panel()->nextBtn()->isUserInteractionEnabled()) << "no later page greys next";
    EXPECT_TRUE(panel()->PrevBtn()->isUserInteractionEnabled());
}

TEST_F(ReaderSearchTest, TheOpenButtonTogglesTheListAndATapOutsideSearchModeCloses)
{
    openBook(sample("sample-pagebook"), { pageBookPage(105, "5") });
    auto engine = scriptedEngine({ searchHit("105"), searchHit("107") });
    // Passing true starts an elastic search. It fills the step list but lists nothing until the
    // open button is tapped.
    search().addSearchForText("water", true);
    EXPECT_TRUE(panel()->searchResultArray().empty()) << "an elastic search lists nothing at first";
    uitest::tap(*panel()->openBtn());
    EXPECT_TRUE(search().isSearchResultOpened());
    EXPECT_EQ(panel()->searchResultArray().size(), 2u);
    // Closing the list empties the visible rows but keeps both hits in the global list used for
    // stepping.
    uitest::tap(*panel()->openBtn());
    EXPECT_FALSE(search().isSearchResultOpened());
    EXPECT_TRUE(panel()->searchResultArray().empty());
    EXPECT_EQ(panel()->globalsearchResultArray().size(), 2u);

    // Outside search mode the blur takes a tap, which takes the panel down.
    m_reader->setActiveMode(ReaderActiveModeNone);
    auto shown = panel();
    auto blur = shown->subviews().front();
    auto recognizer = shown->gestureRecognizers().front();
    EXPECT_TRUE(recognizer->delegate()->shouldReceiveTouch(*recognizer, blur.get()));
    EXPECT_FALSE(recognizer->delegate()->shouldReceiveTouch(*recognizer, shown->searchBar().get()));
    search().searchTapGestureAction();
    EXPECT_FALSE(panel());
    EXPECT_EQ(search().searchResult(), engine->all[0]) << "the current hit stays for the pages";
}

TEST_F(ReaderSearchTest, ASearchWaitingForTheTextRunsAgainAsItsOwnKind)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    auto engine = scriptedEngine({ searchHit("103"), searchHit("104") });
    // With the engine not ready, the panel shows its waiting text and fetches nothing.
    engine->available = false;
    search().addSearchForText("water", true);
    EXPECT_EQ(panel()->noResultText()->text(), TextSearchConstants::localized("GENERATING_SEARCH_RESULT"));
    EXPECT_TRUE(panel()->globalsearchResultArray().empty());

    engine->available = true;
    // The renderer's decryption-done callback runs the search again. Because this search began as
    // elastic, the global list is filled at once, nothing is listed and the first hit becomes
    // current.
    m_renderer->fire([](RendererViewControllerDelegate& delegate, RendererViewController& renderer) {
        delegate.didCompleteSearchDecryptionForBookPath(renderer, "/books/42");
    });
    EXPECT_EQ(panel()->globalsearchResultArray().size(), 2u) << "an elastic search fills its steps at once";
    EXPECT_TRUE(panel()->searchResultArray().empty());
    EXPECT_EQ(search().searchResult(), engine->all[0]);
}

TEST_F(ReaderSearchTest, CancellingAnElasticStartForgetsItAndShowsTheHelpHeldBack)
{
    // The help is not marked as seen here, and the elastic text is set before the book loads. The
    // help is held back while that search is pending.
    makeReader();
    m_reader->setElasticSearchText("water");
    m_renderer->loadBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    EXPECT_FALSE(m_reader->chrome().isHelpScreenShown());
    ASSERT_TRUE(search().hasSearchResult());
    m_renderer->clearCalls();
    // Navigation to the first hit's page comes 0.3 seconds after the load: nothing at 0.29
    // seconds, a move by 0.31 seconds.
    base::RunLoop::main().advanceBy(0.29);
    EXPECT_EQ(m_renderer->countOf("navigateToPageNumber"), 0u);
    base::RunLoop::main().advanceBy(0.02);
    auto moved = m_renderer->lastCall("navigateToPageNumber");
    ASSERT_TRUE(moved) << "the first hit's page shows shortly after the book";
    EXPECT_EQ(moved->arguments.at(0).asString().value_or(""), search().searchResult()->pageIndex());
    // The first hit is current, so previous starts disabled.
    EXPECT_FALSE(panel()->PrevBtn()->isUserInteractionEnabled());

    uitest::showInWindow(m_reader);
    // Closing forgets the elastic text, the hit and the engine, and only then shows the help that
    // was held back.
    search().closeSearchView();
    EXPECT_EQ(m_reader->elasticSearchText(), "");
    EXPECT_FALSE(search().hasSearchResult());
    EXPECT_FALSE(search().searchController());
    EXPECT_TRUE(m_reader->chrome().isHelpScreenShown());
}

TEST_F(ReaderSearchTest, TheEnginesCloseReloadsThePagesOnlyOnAPhone)
{
    // Each idiom gets a fresh reader and book, so the two rounds share no panel or renderer calls.
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        ui::Environment::current().setIdiom(idiom);
        openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
        search().addSearchForText("water", false);
        m_renderer->clearCalls();
        // This is the reader's own engine, not a scripted one. Its delegate is the reader side
        // that handles the close action.
        auto engine = search().searchController();
        ASSERT_TRUE(engine && engine->delegate());
        engine->delegate()->didSelectActionForCloseSearch(*engine);
        EXPECT_FALSE(panel());
        // Closing from the engine always takes the panel down, but reloads the pages once on a
        // phone and never on a pad.
        EXPECT_EQ(m_renderer->countOf("reloadPages"), idiom == ui::UserInterfaceIdiom::Phone ? 1u : 0u);
        // The window and reader are released so the next round's openBook builds a new one.
        uitest::showInWindow(nullptr);
        m_reader.reset();
    }
}

TEST_F(ReaderSearchTest, TheClearButtonEmptiesTheListUnmarksThePagesAndForgetsTheHit)
{
    openBook(sample("sample-pagebook"), { pageBookPage(103, "3") });
    auto engine = scriptedEngine({ searchHit("103") });
    search().addSearchForText("water", false);
    settle();
    search().didSelectSearchText(engine->all[0]);
    m_renderer->clearCalls();
    auto field = panel()->searchBar();
    // Clearing is allowed. After settling, the hit is forgotten, the list is emptied and page 103
    // is marked with an empty word, which takes its marks away.
    EXPECT_TRUE(field->delegate()->shouldClear(*field));
    settle();
    EXPECT_FALSE(search().hasSearchResult());
    EXPECT_TRUE(panel()->searchResultArray().empty());
    auto unmark = m_renderer->lastCall("highlightText");
    ASSERT_TRUE(unmark);
    EXPECT_EQ(unmark->arguments.at(0).asString().value_or("?"), "");
    EXPECT_EQ(unmark->arguments.at(1).asInteger().value_or(0), 103);
}

TEST_F(ReaderSearchTest, AReflowableBookMarksThePickedHitsPageAtOnce)
{
    auto book = sample("sample-reflowable-epub");
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    // The book must be a reflowable EPUB with chapters, because the page shown is built from the
    // first chapter's file index and href.
    ASSERT_TRUE(epub && epub->isReflowable() && !epub->chapters.empty());
    auto chapter = epub->chapters.front();
    RendererPage page;
    page.fileIndex = chapter->fileIndex;
    page.href = chapter->href;
    openBook(book, { page });
    auto hit = searchHit(chapter->href, "sun");
    // The excerpt "...The Sun rose." reaches the paragraph marking as "the sun rose": lower-cased,
    // with the leading dots gone.
    hit->setSearchResultAttributedString(base::AttributedString("...The Sun rose."));
    auto engine = scriptedEngine({ hit });
    search().addSearchForText("sun", false);
    settle();
    m_renderer->clearCalls();
    search().didSelectSearchText(hit);
    // The hit's chapter is on screen: its marking brings the hit up, and naming the chapter
    // would first show the chapter's start.
    EXPECT_FALSE(m_renderer->lastCall("navigateToPageNumber"));
    auto paragraph = m_renderer->lastCall("highlightTextWithParagraph");
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->arguments,
        base::Value(base::Value::List { "sun", chapter->fileIndex, "#BBA3D0", "the sun rose" }));
    // Besides the paragraph marking, every hit in the chapter is marked, keyed by the chapter's
    // file index.
    auto all = m_renderer->lastCall("highlightTextWithSearchArray");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->arguments,
        base::Value(base::Value::List { "sun", chapter->fileIndex, "#BBA3D0", "#757575", 1, 0 }));
}

TEST_F(ReaderSearchTest, TheHrefLookupsAnswerOnlyForEpubChapters)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    // For a page book, both lookups find nothing: an empty string and zero.
    EXPECT_EQ(search().getFileIndexForHREF("anything.xhtml"), "");
    EXPECT_EQ(search().getHrefFromFileIndex("anything.xhtml"), 0);
    // Releasing the reader lets the next openBook make a new one for the EPUB.
    m_reader.reset();

    auto book = sample("sample-reflowable-epub");
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(book);
    ASSERT_TRUE(epub && epub->chapters.size() >= 2);
    openBook(book);
    auto second = epub->chapters[1];
    // An exact href of a chapter gives back its file index, both as a string and as an integer.
    EXPECT_EQ(search().getFileIndexForHREF(second->href), std::to_string(second->fileIndex));
    EXPECT_EQ(search().getHrefFromFileIndex(second->href), second->fileIndex);
    EXPECT_EQ(search().getFileIndexForHREF(second->href + "#x"), "") << "only an exact href matches";
}

TEST_F(ReaderSearchTest, VoiceSearchPausesTheAudioAndSearchesWhatWasHeard)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    auto audio = std::make_shared<RecordingAudio>();
    search().setAudioPlayer(audio);
    search().addSearchForText("", false);
    double start = base::RunLoop::main().now();
    search().startVoiceRecognition();
    search().stopVoiceRecognition();
    // The heard text of 310 single-unit characters is cut to 300, just as typed text is.
    search().voiceSearchText(std::string(310, 'w'), false);
    EXPECT_EQ(search().searchTextStr(), std::string(300, 'w'));
    // By 0.29 seconds the audio has only been stopped.
    base::RunLoop::main().advanceBy(0.29);
    ASSERT_EQ(audio->calls.size(), 1u);
    EXPECT_EQ(audio->calls[0].first, "stop");
    base::RunLoop::main().advanceBy(0.02);
    ASSERT_EQ(audio->calls.size(), 2u);
    EXPECT_EQ(audio->calls[1].first, "start");
    // Start comes 0.3 seconds after the clock reading taken before recognition began. The clock is
    // simulated, so the match is exact within rounding.
    EXPECT_NEAR(audio->calls[1].second - start, 0.3, 1e-9);
}

TEST_F(ReaderSearchTest, ThePermissionAlertOffersTheSettingsFirst)
{
    openBook(sample("sample-pagebook"), { pageBookPage(101, "1") });
    search().showPermissionAlert();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(
        alert->message().value_or(""), LocalizationHelper::localizedString("VOCIE_RECOGNITION_PERMISSIONS"));
    // There are two actions, with the settings action first and the cancel-style action second.
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), LocalizationHelper::localizedString("SETTINGS"));
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    // Lets the alert's dismissal finish before the opened URLs are read.
    uitest::completePresentations();
    ASSERT_FALSE(ui::Environment::current().openedURLs().empty());
    EXPECT_EQ(ui::Environment::current().openedURLs().back(), "app-settings:");
}

} // namespace
} // namespace lectoro::shelltest
