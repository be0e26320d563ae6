// The search panel's lists: first batches in reader and elastic search, heights, the
// empty-result header, paging in EPUB books, next and previous over the loaded hits, and
// picking a row.

#include "SearchTestSupport.h"

#include "platform/ui/TableViewCell.h"

namespace lectoro::searchtest {
namespace {

class SearchPanelModel : public SearchPanelTest { };

// A reader panel hands its first batch to the main queue, so both lists stay empty until the run
// loop drains. searchoffset then reads 50 although only 3 hits came back: it moves by the batch
// size, not by the number of hits.
TEST_F(SearchPanelModel, AReaderSearchShowsItsFirstBatchOnlyOnceTheMainQueueRuns)
{
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    panel->searchBar()->setText("plant");
    panel->renderSearchResultWithSearchResult(hits(3));
    EXPECT_TRUE(panel->searchResultArray().empty()) << "nothing changes before the main queue runs";
    EXPECT_TRUE(panel->globalsearchResultArray().empty());

    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(panel->searchResultArray().size(), 3u);
    // Once rendered, the shown list and the stepping list hold the same hit objects in the same
    // order.
    EXPECT_EQ(panel->globalsearchResultArray(), panel->searchResultArray());
    EXPECT_EQ(panel->searchoffset(), 50);

    // The list height is read only after settle(), because the rows are measured once the deferred
    // rendering and its animations have run.
    settle();
    double content = panel->tableView()->contentSize().height;
    EXPECT_GT(content, 0);
    // The panel is 400 high, and on a phone the bar strip takes 50 and the margin 8. That leaves
    // 342 for the list, so three short rows keep their measured content height.
    EXPECT_DOUBLE_EQ(panel->listHeight(), std::min(content, 342.0))
        << "the measured rows, within 400 - (50 + 8)";

    // Two lists: closing the list keeps what next and previous step through.
    panel->removeSearchResultView();
    // removeSearchResultView empties only the shown rows and collapses the list to 0.
    // globalsearchResultArray keeps all 3 hits, so next and previous still work with the list
    // closed.
    EXPECT_TRUE(panel->searchResultArray().empty());
    EXPECT_EQ(panel->globalsearchResultArray().size(), 3u);
    EXPECT_DOUBLE_EQ(panel->listHeight(), 0);
}

// Ten rows measure taller than the 342 left above the bar, so the list height and the table frame
// are both capped at 342 and the rest scrolls.
TEST_F(SearchPanelModel, AListLongerThanThePanelScrollsInsideTheRoomAboveTheBar)
{
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    panel->renderSearchResultWithSearchResult(hits(10));
    settle();
    EXPECT_GT(panel->tableView()->contentSize().height, 342);
    EXPECT_DOUBLE_EQ(panel->listHeight(), 342);
    EXPECT_DOUBLE_EQ(panel->tableView()->frame().size.height, 342);
}

// An elastic panel fills globalsearchResultArray at once, with no main-queue hop, and leaves the
// shown list empty at height 0 until showSearchResultView copies the 5 hits in.
TEST_F(SearchPanelModel, AnElasticFirstBatchFillsOnlyTheStepsAndAnEmptyOneClearsThem)
{
    auto panel = elasticPanel(std::make_shared<PXBookVO>());
    panel->renderSearchResultWithSearchResult(hits(5));
    EXPECT_TRUE(panel->searchResultArray().empty());
    EXPECT_EQ(panel->globalsearchResultArray().size(), 5u) << "at once, without the main queue";
    EXPECT_EQ(panel->searchoffset(), 50);
    EXPECT_DOUBLE_EQ(panel->listHeight(), 0);

    panel->showSearchResultView();
    EXPECT_EQ(panel->searchResultArray().size(), 5u);

    // A new search that finds nothing must not leave the old hits to step through.
    panel->renderSearchResultWithSearchResult({});
    // An empty batch clears both lists and sets searchoffset back to 0, so stepping cannot reach
    // hits from the earlier query.
    EXPECT_TRUE(panel->globalsearchResultArray().empty());
    EXPECT_TRUE(panel->searchResultArray().empty());
    EXPECT_EQ(panel->searchoffset(), 0);
}

// Each case builds a fresh panel after setting the idiom. With two characters typed, an empty
// result shows no header and a 0 height list. With three, the not-found header appears at 160 on a
// phone and 196 on a tablet.
TEST_F(SearchPanelModel, NothingFoundShowsTheHeaderOnlyForThreeCharactersOrMore)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        std::string text;
        bool header;
        double height;
    };
    const Case cases[] = {
        { ui::UserInterfaceIdiom::Phone, "ab", false, 0 },
        { ui::UserInterfaceIdiom::Phone, "abc", true, 160 },
        { ui::UserInterfaceIdiom::Pad, "ab", false, 0 },
        { ui::UserInterfaceIdiom::Pad, "abc", true, 196 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.idiom == ui::UserInterfaceIdiom::Pad ? " pad" : " phone"));
        ui::Environment::current().setIdiom(c.idiom);
        auto panel = readerPanel(std::make_shared<PXBookVO>());
        // The book's text was being prepared first.
        panel->showGeneratingSearchResultView();
        EXPECT_EQ(panel->noResultText()->text(), TextSearchConstants::localized("GENERATING_SEARCH_RESULT"));
        panel->searchBar()->setText(c.text);
        panel->renderSearchResultWithSearchResult({});
        // The empty result is rendered on the main queue too, so the header and height are checked
        // only after the queue drains.
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(panel->tableView()->tableHeaderView() != nullptr, c.header);
        EXPECT_DOUBLE_EQ(panel->listHeight(), c.height);
        if (c.header) {
            EXPECT_EQ(
                panel->noResultText()->text(), TextSearchConstants::localized("search_result_not_found"))
                << "the generating message does not outlive the search";
        }
    }
}

// In an EPUB, showing row 48 (the second-to-last of 50) asks the owner for the next batch and row
// 47 does not. The request uses setCurrentSearchText's "plant", not the bar's newer "planet", at
// offset 50 with size 50.
TEST_F(SearchPanelModel, TheSecondToLastRowOfAnEpubListFetchesTheNextBatchForTheSearchShown)
{
    auto panel = readerPanel(epubBook());
    panel->setCurrentSearchText("plant");
    panel->searchBar()->setText("plant");
    panel->renderSearchResultWithSearchResult(hits(50));
    settle();
    // The user has typed on since; the list belongs to the search it shows.
    panel->searchBar()->setText("planet");
    // The owner's next fetch answers with 20 hits whose pages run from 51 to 70.
    m_owner->batches = { hits(20, 51) };
    auto cell = ui::TableViewCell::create();
    // Index paths are { section, row }; row 47 is one row too early to page.
    panel->willDisplayCell(*panel->tableView(), *cell, { 0, 47 });
    EXPECT_TRUE(m_owner->fetches.empty());
    panel->willDisplayCell(*panel->tableView(), *cell, { 0, 48 });
    ASSERT_EQ(m_owner->fetches.size(), 1u);
    EXPECT_EQ(m_owner->fetches[0].text, "plant");
    EXPECT_EQ(m_owner->fetches[0].offset, 50);
    EXPECT_EQ(m_owner->fetches[0].size, 50);
    base::RunLoop::main().runUntilIdle();
    // The 20 fetched hits are appended on the main queue: 50 + 20 = 70 rows in both lists, and
    // searchoffset moves another 50, to 100.
    EXPECT_EQ(panel->searchResultArray().size(), 70u);
    EXPECT_EQ(panel->globalsearchResultArray(), panel->searchResultArray());
    EXPECT_EQ(panel->searchoffset(), 100);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 70);
}

// A page book pages its list as an EPUB does: one page can hold more hits than a batch.
TEST_F(SearchPanelModel, APageBookAsksForTheHitsPastItsFirstBatch)
{
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    panel->setCurrentSearchText("plant");
    panel->renderSearchResultWithSearchResult(hits(50));
    settle();
    auto batch = hits(10, 51);
    m_owner->batches = { batch };
    auto cell = ui::TableViewCell::create();
    panel->willDisplayCell(*panel->tableView(), *cell, { 0, 48 });
    ASSERT_EQ(m_owner->fetches.size(), 1u);
    EXPECT_EQ(m_owner->fetches[0].offset, 50);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 60);
    // Hit 49 is the last of the first batch, so its next is the first hit the owner returned.
    EXPECT_EQ(panel->getNextSearchResult(panel->globalsearchResultArray()[49]), batch.front());
    // Past the last hit the walk asks once more, from the count loaded, and ends.
    EXPECT_EQ(panel->getNextSearchResult(batch.back()), nullptr);
    ASSERT_EQ(m_owner->fetches.size(), 2u);
    // The second request starts at 60, the number of hits loaded (50 + 10). It does not start from
    // searchoffset.
    EXPECT_EQ(m_owner->fetches[1].offset, 60);
}

// Next and previous find their argument by pointer identity in globalsearchResultArray. They
// return nullptr at either end, for a record that is not loaded, and for nullptr.
TEST_F(SearchPanelModel, NextAndPreviousFollowTheLoadedHits)
{
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    panel->renderSearchResultWithSearchResult(hits(3));
    base::RunLoop::main().runUntilIdle();
    const auto& loaded = panel->globalsearchResultArray();
    EXPECT_EQ(panel->getNextSearchResult(loaded[0]), loaded[1]);
    EXPECT_EQ(panel->getNextSearchResult(loaded[2]), nullptr);
    EXPECT_EQ(panel->getPreviousSearchResult(loaded[1]), loaded[0]);
    EXPECT_EQ(panel->getPreviousSearchResult(loaded[0]), nullptr);
    // Equal-looking records are not the loaded ones.
    EXPECT_EQ(panel->getNextSearchResult(hit("1")), nullptr);
    EXPECT_EQ(panel->getPreviousSearchResult(hit("2")), nullptr);
    EXPECT_EQ(panel->getNextSearchResult(nullptr), nullptr);
}

// Stepping with getNextSearchResult past the last loaded hit fetches synchronously. The new hits
// are appended to globalsearchResultArray only, so the table keeps its 50 rows.
TEST_F(SearchPanelModel, SteppingPastTheLoadedHitsOfAnEpubFetchesEachBatchOnce)
{
    auto panel = readerPanel(epubBook());
    panel->setCurrentSearchText("plant");
    panel->renderSearchResultWithSearchResult(hits(50));
    base::RunLoop::main().runUntilIdle();
    auto batch = hits(20, 51);
    m_owner->batches = { batch };
    // Hit 49 is the 50th and last loaded one; its next comes from the fetched batch of 20.
    auto next = panel->getNextSearchResult(panel->globalsearchResultArray()[49]);
    EXPECT_EQ(next, batch.front());
    ASSERT_EQ(m_owner->fetches.size(), 1u);
    EXPECT_EQ(m_owner->fetches[0].offset, 50);
    EXPECT_EQ(panel->globalsearchResultArray().size(), 70u);
    EXPECT_EQ(panel->searchResultArray().size(), 50u) << "the rows shown stay as they were";

    // At the end of those, the next request starts after them instead of repeating them.
    EXPECT_EQ(panel->getNextSearchResult(batch.back()), nullptr);
    ASSERT_EQ(m_owner->fetches.size(), 2u);
    // 50 + 20 = 70 hits are loaded, so the next request starts at 70 and does not repeat the batch
    // just fetched.
    EXPECT_EQ(m_owner->fetches[1].offset, 70);
    // Previous crosses back over the batch boundary, from hit 51's record to hit 49.
    EXPECT_EQ(panel->getPreviousSearchResult(batch.front()), panel->globalsearchResultArray()[49]);
}

TEST_F(SearchPanelModel, PickingARowHidesTheKeyboardBeforeTellingTheOwner)
{
    // The panel is put in a key window so its search bar can become first responder.
    auto window = ui::Environment::current().makeKeyWindow();
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    window->addSubview(panel);
    panel->renderSearchResultWithSearchResult(hits(3));
    settle();
    ASSERT_TRUE(panel->searchBar()->becomeFirstResponder());

    // With no click block set, selecting a row does nothing, not even dropping the keyboard.
    panel->didSelectRowAtIndexPath(*panel->tableView(), { 0, 1 });
    EXPECT_TRUE(panel->searchBar()->isFirstResponder()) << "no block: nothing happens";

    std::shared_ptr<TextSearchResult> picked;
    // Starts true, so the expectation below fails unless the block ran and saw the keyboard
    // already down.
    bool keyboardUpWhenTold = true;
    panel->setDidClickOnSearchResult([&](std::shared_ptr<TextSearchResult> result) {
        picked = result;
        keyboardUpWhenTold = panel->searchBar()->isFirstResponder();
    });
    panel->didSelectRowAtIndexPath(*panel->tableView(), { 0, 1 });
    EXPECT_EQ(picked, panel->searchResultArray()[1]);
    EXPECT_FALSE(keyboardUpWhenTold);
    // Row 7 is past the 3 rows shown, so the block is not called and picked keeps the row-1 hit.
    panel->didSelectRowAtIndexPath(*panel->tableView(), { 0, 7 });
    EXPECT_EQ(picked, panel->searchResultArray()[1]) << "a row out of range picks nothing";
}

// The panel keeps its delegate only weakly. Once the test drops its one strong reference,
// delegate() reads empty.
TEST_F(SearchPanelModel, ThePanelHoldsItsOwnerWeakly)
{
    auto panel = readerPanel(epubBook());
    EXPECT_TRUE(panel->delegate());
    m_owner.reset();
    EXPECT_FALSE(panel->delegate());
    panel->setCurrentSearchText("plant");
    panel->renderSearchResultWithSearchResult(hits(2));
    base::RunLoop::main().runUntilIdle();
    // An EPUB panel at its last hit would normally ask the owner for more; with no owner it just
    // returns nullptr.
    EXPECT_EQ(panel->getNextSearchResult(panel->globalsearchResultArray()[1]), nullptr)
        << "without an owner there are no further hits";
}

TEST_F(SearchPanelModel, TheOpenButtonSaysWhetherItOpensOrClosesTheList)
{
    auto panel = readerPanel(std::make_shared<PXBookVO>());
    panel->renderSearchResultWithSearchResult(hits(2));
    settle();
    // The open button's accessibility identifier follows the list's state: the close id while rows
    // show, the open id after removal.
    EXPECT_EQ(panel->openBtn()->accessibilityIdentifier(), "CloseSearchResultButton");
    panel->removeSearchResultView();
    EXPECT_EQ(panel->openBtn()->accessibilityIdentifier(), "OpenSearchResultButton");
}

} // namespace
} // namespace lectoro::searchtest
