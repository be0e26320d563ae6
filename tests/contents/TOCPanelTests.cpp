/*
 * Drives the table-of-contents panel and its cells through the reader test harness, checking
 * indents, cell reuse, row colours, per-tab sections and heights, delegate events and how the
 * panel copes with a very large contents tree. Each panel test builds a TOCViewController from
 * Inputs, hands it a RecordingTOCDelegate, shows it in a window and settles the run loop and
 * layout before reading frames and constraints. The delegate turns each callback into a short
 * string in events, so one comparison checks every callback and its order. Cell tests skip the
 * panel and call a TOCContentCell's configure methods directly, reusing one cell across different
 * rows.
 */
#include "ContentsTestSupport.h"
#include "reader/ReaderTestSupport.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/base/Dispatch.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace lectoro::contentstest {
namespace {

// Records delegate callbacks as prefixed strings in call order; the callbacks with empty bodies
// leave events untouched, and didSelectInternalResources always answers an empty list.
class RecordingTOCDelegate : public TOCViewControllerDelegate {
public:
    std::vector<std::string> events;
    void didSelectActionToCloseTOC() override { events.push_back("close"); }
    void navigateToPageWithPageId(const std::string& page) override { events.push_back("page:" + page); }
    void actionForLinkWithLinkVO(const std::shared_ptr<PXLinkVO>& link) override
    {
        // A null link records as link:0, so in events a missing link and a link whose ID is zero
        // look the same.
        events.push_back("link:" + std::to_string(link ? link->linkID : 0));
    }
    void actionForResource(const base::Value&) override { events.push_back("resource"); }
    void didSelectTEKSStandard() override { events.push_back("teks"); }
    void didSelectELPSStandard() override { events.push_back("elps"); }
    void didLoadWebLinkForStandardsWithWebLink(const std::string& link) override
    {
        events.push_back("standard:" + link);
    }
    std::vector<TOCResourceGroup> didSelectInternalResources() override { return {}; }
    void didSelectExternalResources() override { events.push_back("external"); }
    void didLoadWebLinkForExternalResourcesWithWebLink(const std::string& link) override
    {
        events.push_back("externalLink:" + link);
    }
    void didSelectActionToJumpToBookWithBookID(const std::string&) override { }
    void sessionExpiredOnTOC() override { }
};

class TOCPanelTest : public testing::ReaderTest {
protected:
    // Sets the idiom and a 768 by 1024 screen before creating the panel, so the panel is built
    // under them. It then attaches the shared delegate, shows the panel in a window and settles
    // it, so the returned panel already has laid-out frames.
    std::shared_ptr<TOCViewController> makePanel(
        TOCViewController::Inputs inputs, ui::UserInterfaceIdiom idiom)
    {
        ui::Environment::current().setIdiom(idiom);
        ui::Environment::current().setScreenSize({ 768, 1024 });
        auto panel = TOCViewController::create(std::move(inputs));
        panel->setDelegate(m_delegate);
        uitest::showInWindow(panel);
        settle(*panel);
        return panel;
    }

    // Drains queued main-loop work first so deferred updates land, then forces layout on the
    // panel's view and then on the table, so cell and header frames are current.
    static void settle(TOCViewController& panel)
    {
        base::RunLoop::main().runUntilIdle();
        panel.view()->setNeedsLayout();
        panel.view()->layoutIfNeeded();
        panel.tableView()->layoutIfNeeded();
    }

    // A page book with page 22 active and three chapters of contents. Resources are supplied as an
    // empty list; the resource test below resets this field to get the background scan instead.
    static TOCViewController::Inputs pageBookInputs()
    {
        TOCViewController::Inputs inputs;
        inputs.book = twoChapterPageBook();
        inputs.activePages = { pageBookPage(22) };
        inputs.tocData = threeChapterContents();
        inputs.resources = std::vector<TOCResourceGroup> {};
        return inputs;
    }

    // One delegate serves every panel a test makes, so events accumulate over the whole test
    // unless cleared.
    std::shared_ptr<RecordingTOCDelegate> m_delegate = std::make_shared<RecordingTOCDelegate>();
    // Default theme handed to cells; tests set colours on it before configuring.
    LXMVThemeVO m_theme;
};

TEST_F(TOCPanelTest, LevelIndentsAndDividersDifferByIdiom)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        const char* level;
        double content;
        double divider;
    };
    // The expected offsets grow with the number of dotted parts in the level: one part gives 20
    // for the text and 21 for the divider on iPhone and 26 for both on iPad, and three parts give
    // three times each, 60, 63 and 78.
    for (auto c : { Case { ui::UserInterfaceIdiom::Phone, "3", 20, 21 },
             Case { ui::UserInterfaceIdiom::Pad, "3", 26, 26 },
             Case { ui::UserInterfaceIdiom::Phone, "1.2.3", 60, 63 },
             Case { ui::UserInterfaceIdiom::Pad, "1.2.3", 78, 78 } }) {
        ui::Environment::current().setIdiom(c.idiom);
        auto cell = TOCContentCell::create(ui::TableViewCellStyle::Default, TOCContentCell::reuseIdentifier);
        TOCTreeRow row;
        row.title = "Row";
        row.level = c.level;
        cell->configureViewForTocWithDataDictionary(row, m_theme);
        EXPECT_EQ(cell->cellLeadConstraint()->constant(), c.content) << c.level;
        EXPECT_EQ(cell->seperatorSuperviewLeadingConstraint()->constant(), c.divider) << c.level;
        // A frame and a layout pass turn the constraint constants into real x origins, which must
        // equal them.
        cell->setFrame({ 0, 0, 400, 60 });
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->dataLabel()->frame().origin.x, c.content);
        EXPECT_EQ(cell->seperatorView()->frame().origin.x, c.divider);
    }
}

// One cell is configured in turn as a standards row, a contents row, an empty standards row and a
// standards row with another child, checking that text, attributed text, link and arrow never
// carry over from the row before.
TEST_F(TOCPanelTest, AReusedCellKeepsNothingOfItsPreviousRow)
{
    auto cell = TOCContentCell::create(ui::TableViewCellStyle::Default, TOCContentCell::reuseIdentifier);
    auto leafChild = std::make_shared<TOCTreeRow>();
    leafChild->title = "web links";
    leafChild->resourceURL = "https://example.org/activity";
    TOCTreeRow standard;
    standard.title = "Fractions";
    standard.level = "1.1";
    standard.subnodes = { leafChild };
    // A standards row reads its first child: one titled web links gives the Activity prefix, its
    // resourceURL becomes the cell's link, and the arrow stays hidden.
    cell->configureViewForStandardsWithDataDictionary(standard, m_theme);
    ASSERT_TRUE(cell->dataLabel()->attributedText());
    EXPECT_EQ(cell->dataLabel()->attributedText()->string(), "Activity: Fractions");
    EXPECT_EQ(cell->updatedURL(), std::optional<std::string>("https://example.org/activity"));
    EXPECT_TRUE(cell->downArrowButton()->isHidden());

    // The next row, of any kind, shows its own plain title and carries no link.
    TOCTreeRow chapter;
    chapter.title = "Chapter";
    chapter.level = "2.1";
    cell->configureViewForTocWithDataDictionary(chapter, m_theme);
    // The title is now plain text; the attributed text left by the standards row must be cleared.
    EXPECT_FALSE(cell->dataLabel()->attributedText());
    EXPECT_EQ(cell->dataLabel()->text(), "Chapter");
    EXPECT_FALSE(cell->updatedURL());
    EXPECT_TRUE(cell->downArrowButton()->isHidden()) << "no children, no arrow";

    // A standards row with an empty list of children has no first child to read.
    TOCTreeRow empty;
    empty.title = "Empty";
    empty.level = "1.2";
    cell->configureViewForStandardsWithDataDictionary(empty, m_theme);
    EXPECT_EQ(cell->dataLabel()->text(), "Empty");
    EXPECT_FALSE(cell->updatedURL());

    // A first child titled toc gives the Narrative prefix instead, and its resourceURL, here a
    // bare number, becomes the link as it stands.
    auto narrative = std::make_shared<TOCTreeRow>();
    narrative->title = "toc";
    narrative->resourceURL = "12";
    standard.subnodes = { narrative };
    cell->configureViewForStandardsWithDataDictionary(standard, m_theme);
    EXPECT_EQ(cell->dataLabel()->text(), "Narrative: Fractions");
    EXPECT_EQ(cell->updatedURL(), std::optional<std::string>("12"));
}

// The theme's selected-section colour marks the current page; configuring the same cell again with
// the flag cleared must return the content view to the popup background and leave the bar clear.
TEST_F(TOCPanelTest, CurrentRowColoursComeAndGo)
{
    m_theme.setToc_selected_toc_section_background(ui::Color::red());
    m_theme.setToc_popup_background(ui::Color::white());
    auto cell = TOCContentCell::create(ui::TableViewCellStyle::Default, TOCContentCell::reuseIdentifier);
    TOCTreeRow row;
    row.title = "Row";
    row.level = "1.1";
    row.isCurrentPage = true;
    cell->configureViewForTocWithDataDictionary(row, m_theme);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::red());
    row.isCurrentPage = false;
    cell->configureViewForTocWithDataDictionary(row, m_theme);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(cell->barView()->backgroundColor(), ui::Color::clear());
}

// After viewDidAppear and half a second of animation, the phone container sits at the very top
// with a 44-high header, and the table starts at y 60 and ends exactly where the tab bar begins.
TEST_F(TOCPanelTest, ThePhonePanelFillsTheSafeAreaWithItsHeader)
{
    auto panel = makePanel(pageBookInputs(), ui::UserInterfaceIdiom::Phone);
    panel->viewDidAppear(false);
    base::RunLoop::main().advanceBy(0.5);
    settle(*panel);
    EXPECT_EQ(panel->topConstraintOfContainerView()->constant(), 0);
    EXPECT_EQ(panel->headerView()->frame().size.height, 44);
    EXPECT_FALSE(panel->headerView()->isHidden());
    EXPECT_EQ(panel->backButton()->currentTitle(), "G");
    EXPECT_EQ(panel->tableView()->frame().origin.y, 60);
    EXPECT_EQ(panel->tableView()->frame().origin.y + panel->tableView()->frame().size.height,
        panel->segmentView()->frame().origin.y);

    // On iPad the header starts collapsed and hidden, the drag handle shows and the container gets
    // a 0.6 border.
    auto pad = makePanel(pageBookInputs(), ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(pad->headerView()->frame().size.height, 0);
    EXPECT_TRUE(pad->headerView()->isHidden());
    EXPECT_FALSE(pad->upDirectionIconLbl()->isHidden());
    EXPECT_EQ(pad->containerView()->layer()->borderWidth(), 0.6);
    pad->viewDidAppear(false);
    base::RunLoop::main().advanceBy(0.5);
    settle(*pad);
    // Once risen, the drag area's top plus the 46-point handle lands at half of the 1024 screen
    // height, so its origin is at 512 − 46 = 466.
    EXPECT_EQ(pad->pangestureContainer()->frame().origin.y + 46, 1024 * 0.5);
    // Giving the header a height shows it and hides the handle.
    pad->updateHeaderHeight(60);
    EXPECT_FALSE(pad->headerView()->isHidden());
    EXPECT_TRUE(pad->upDirectionIconLbl()->isHidden());
}

// With an empty contents list the table has no sections, while the bookmarks tab has one section
// even when it has no rows.
TEST_F(TOCPanelTest, SectionsRowsAndHeightsPerTab)
{
    auto inputs = pageBookInputs();
    inputs.tocData = base::Value::List {};
    auto panel = makePanel(std::move(inputs), ui::UserInterfaceIdiom::Phone);
    auto& table = *panel->tableView();
    EXPECT_EQ(table.numberOfSections(), 0) << "empty contents";

    panel->showTab(TOCFilterBookmarks);
    settle(*panel);
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    // The table header takes the table's whole size to hold the empty notice, the section header
    // gets height 0 and rows get no height.
    EXPECT_EQ(panel->tableviewHeaderView()->frame().size, table.frame().size) << "room for the empty notice";
    EXPECT_EQ(panel->heightForHeaderInSection(table, 0), std::optional<double>(0));
    EXPECT_FALSE(panel->heightForRowAtIndexPath(table, { 0, 0 }));

    // On the resources tab rows are fixed at 55.4, section headers get no height, a row not yet
    // shown estimates 65, and footers are 0.00001 high rather than 0.
    panel->showTab(TOCFilterResources);
    EXPECT_EQ(panel->heightForRowAtIndexPath(table, { 0, 0 }), std::optional<double>(55.4));
    EXPECT_FALSE(panel->heightForHeaderInSection(table, 0));
    EXPECT_EQ(panel->estimatedHeightForRowAtIndexPath(table, { 0, 3 }), std::optional<double>(65.0));
    EXPECT_EQ(panel->heightForFooterInSection(table, 0), std::optional<double>(0.00001));
}

// Two bookmarks, one on the active page 22 and one on 30; only the first should get the theme's
// selected title colour on its bar label.
TEST_F(TOCPanelTest, BookmarkRowsShowTheirPageAndMarkTheCurrentOne)
{
    m_theme.setToc_selected_toc_title_color(ui::Color::green());
    auto inputs = pageBookInputs();
    inputs.theme = std::make_shared<LXMVThemeVO>(m_theme);
    for (const char* page : { "22", "30" }) {
        auto bookmark = std::make_shared<SDKBookmarkVO>();
        bookmark->title = std::string("At ") + page;
        bookmark->pageIdentifier = page;
        bookmark->displayNum = page;
        inputs.bookmarks.push_back(bookmark);
    }
    auto panel = makePanel(std::move(inputs), ui::UserInterfaceIdiom::Phone);
    panel->showTab(TOCFilterBookmarks);
    settle(*panel);
    auto& table = *panel->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    auto first = std::dynamic_pointer_cast<TOCTableViewCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    auto second = std::dynamic_pointer_cast<TOCTableViewCell>(table.cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->dataLabel()->text(), "At 22");
    EXPECT_EQ(first->pageLabel()->text(), "Page 22");
    EXPECT_EQ(first->barLabel()->backgroundColor(), ui::Color::green());
    EXPECT_EQ(second->barLabel()->backgroundColor(), ui::Color::clear());
    // The estimate of a shown row is its height when it was shown.
    EXPECT_EQ(panel->estimatedHeightForRowAtIndexPath(table, { 0, 0 }),
        std::optional<double>(static_cast<int>(first->frame().size.height)));

    // Under right-to-left layout, after a reload the page label puts the number before the word.
    ui::Environment::current().setLayoutDirection(ui::LayoutDirection::RightToLeft);
    table.reloadData();
    table.layoutIfNeeded();
    first = std::dynamic_pointer_cast<TOCTableViewCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    EXPECT_EQ(first->pageLabel()->text(), "22 Page");
}

// In the second chapter of the three-chapter contents, the third row's arrow, the header's arrow
// and the header button carry the tags checked below, and the header arrow is selected while the
// chapter's rows are shown.
TEST_F(TOCPanelTest, ArrowAndHeaderTagsAndWhatTheyDo)
{
    auto panel = makePanel(pageBookInputs(), ui::UserInterfaceIdiom::Phone);
    auto& table = *panel->tableView();
    ASSERT_EQ(table.numberOfSections(), 3);
    ASSERT_EQ(table.numberOfRowsInSection(1), 4);
    auto cell = std::dynamic_pointer_cast<TOCContentCell>(table.cellForRowAtIndexPath({ 1, 2 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->downArrowButton()->tag(), 102);
    EXPECT_EQ(cell->dataLabel()->text(), "Deep B");
    auto header = std::dynamic_pointer_cast<TOCContentCell>(table.headerViewForSection(1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->downArrowButton()->tag(), 101);
    EXPECT_EQ(header->sectionHeaderButton()->tag(), 2001);
    EXPECT_EQ(header->dataLabel()->text(), "Two");
    EXPECT_TRUE(header->downArrowButton()->isSelected());

    // The row arrow of 2.1 closes it; the header arrow closes the chapter.
    auto twoOne = std::dynamic_pointer_cast<TOCContentCell>(table.cellForRowAtIndexPath({ 1, 0 }));
    // Tapping the first row's arrow takes the section from 4 rows to 2; tapping the header arrow
    // then leaves it with none.
    ASSERT_TRUE(uitest::tap(*twoOne->downArrowButton()));
    settle(*panel);
    EXPECT_EQ(table.numberOfRowsInSection(1), 2);
    header = std::dynamic_pointer_cast<TOCContentCell>(table.headerViewForSection(1));
    ASSERT_TRUE(uitest::tap(*header->downArrowButton()));
    settle(*panel);
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);

    // A leaf's arrow goes to its page without leaving the panel. The reload put a new
    // header on screen.
    header = std::dynamic_pointer_cast<TOCContentCell>(table.headerViewForSection(1));
    ASSERT_TRUE(header);
    // Tapping the new header's arrow shows the chapter's rows again; row 1 is then a leaf, with
    // its arrow hidden.
    ASSERT_TRUE(uitest::tap(*header->downArrowButton()));
    settle(*panel);
    auto leaf = std::dynamic_pointer_cast<TOCContentCell>(table.cellForRowAtIndexPath({ 1, 1 }));
    ASSERT_TRUE(leaf);
    EXPECT_TRUE(leaf->downArrowButton()->isHidden());
    // The handler is called directly because a hidden button is not tapped; for a leaf it only
    // sends the page, 24, with no close event.
    panel->didSelectCellDropDownButtonWithSender(*leaf->downArrowButton());
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "page:24" }));
}

// A page book given one link on folio 12 with ID 5, with resources reset so the panel collects
// them itself.
TEST_F(TOCPanelTest, AResourceRowGoesToItsFolioThenRunsItsLink)
{
    auto book = twoChapterPageBook();
    addLink(*book, 12, 5, 9, "Site");
    auto inputs = pageBookInputs();
    inputs.book = book;
    inputs.resources.reset();
    auto panel = makePanel(std::move(inputs), ui::UserInterfaceIdiom::Phone);
    // The scan starts a tenth of a second after the panel is made; advancing past that and
    // settling lets it finish.
    base::RunLoop::main().advanceBy(0.1);
    uitest::runUntilSettled();
    ASSERT_EQ(panel->resourceArray().size(), 1u) << "collected in the background once the panel exists";
    panel->showTab(TOCFilterResources);
    // Expanding the only group through the model puts its single row on screen.
    panel->model().resourceGroups()[0].isExpanded = true;
    settle(*panel);
    auto& table = *panel->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<TOCTableViewCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    EXPECT_EQ(cell->pageLabel()->text(), "Page f12");
    // Not presented: the dismissal has nothing to do and the page is not sent; the link
    // still runs a second later.
    panel->didSelectRowAtIndexPath(table, { 0, 0 });
    // At 0.9 seconds the delegate has heard nothing; by 1.1 it has the link with ID 5, with no
    // page or close event before it.
    base::RunLoop::main().advanceBy(0.9);
    EXPECT_TRUE(m_delegate->events.empty());
    base::RunLoop::main().advanceBy(0.2);
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "link:5" }));
}

// A book of 40,000 entries, lent by the book as the reader lends it: 39,900 entries of one
// page, then a chapter holding the current page and 99 entries under it. The panel opens
// with its first entries on screen and shows the last after a scroll to the end, having built
// only about a screen's worth of views (rows and headers come from one pool).
TEST_F(TOCPanelTest, FortyThousandEntriesOpenWithOnlyTheViewsNearTheScreenBuilt)
{
    constexpr int entries = 40000;
    constexpr int leaves = 39900;
    auto book = std::make_shared<PXBookVO>();
    auto chapter = std::make_shared<PXChapterVO>();
    chapter->chapterID = 1;
    book->chapters.push_back(chapter);
    // Each entry gets its own page in one chapter, stored under its ID as a string and appended in
    // page order.
    for (int64_t pageID = 1; pageID <= entries; ++pageID) {
        auto page = std::make_shared<PXPageVO>();
        page->pageID = pageID;
        page->displayNum = std::to_string(pageID);
        page->chapterID = 1;
        chapter->pageIDs.push_back(pageID);
        book->pages[std::to_string(pageID)] = page;
        book->pageList.push_back(page);
    }
    // Entries 1 to 39,900 become top-level nodes with no children; entry 39,901 holds entries
    // 39,902 to 40,000 as its children.
    base::Value::List nodes;
    for (int index = 1; index <= leaves; ++index)
        nodes.push_back(node("Entry " + std::to_string(index), index));
    base::Value::List nested;
    for (int index = leaves + 2; index <= entries; ++index)
        nested.push_back(node("Entry " + std::to_string(index), index));
    nodes.push_back(node("Entry " + std::to_string(leaves + 1), leaves + 1, std::move(nested)));
    book->contents = std::move(nodes);

    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Environment::current().setScreenSize({ 768, 1024 });
    TOCViewController::Inputs inputs;
    inputs.book = book;
    inputs.activePages = { pageBookPage(entries) };
    // The contents reach the panel through lentTocData, taken from the book's in-place TOC view,
    // instead of through tocData.
    inputs.lentTocData = book->bookContentForTOCInPlace();
    inputs.resources = std::vector<TOCResourceGroup> {};
    auto panel = TOCViewController::create(std::move(inputs));
    panel->setDelegate(m_delegate);
    ASSERT_TRUE(panel->view());
    auto& table = *panel->tableView();
    int built = 0;
    // Registering after the view loads and before the window shows counts each cell and header
    // view the table builds through this factory from here on.
    table.registerCellClass(TOCContentCell::reuseIdentifier, [&built](const std::string& identifier) {
        ++built;
        return TOCContentCell::create(ui::TableViewCellStyle::Default, identifier);
    });
    uitest::showInWindow(panel);
    settle(*panel);
    // 39,900 leaf sections plus the chapter make 39,901 sections, and the last holds 40,000 −
    // 39,900 − 1 = 99 rows.
    ASSERT_EQ(table.numberOfSections(), leaves + 1);
    ASSERT_EQ(table.numberOfRowsInSection(leaves), entries - leaves - 1);

    // The titles of the entries on screen, top to bottom, headers and rows alike.
    auto shownTitles = [&] {
        // Keeps only content cells that are visible and overlap the table's bounds, sorted by top
        // edge so the titles read in screen order.
        std::vector<std::pair<double, std::string>> shown;
        for (const auto& view : table.subviews()) {
            if (auto entry = std::dynamic_pointer_cast<TOCContentCell>(view);
                entry && !entry->isHidden() && entry->frame().intersects(table.bounds()))
                shown.emplace_back(entry->frame().minY(), entry->dataLabel()->text());
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> titles;
        for (auto& [top, title] : shown)
            titles.push_back(title);
        return titles;
    };
    auto titles = shownTitles();
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Entry 1");
    EXPECT_EQ(titles[1], "Entry 2");
    // A screenful is the count on screen plus one for a partly shown view; at most three
    // screenfuls may have been built at open.
    const int screenful = static_cast<int>(titles.size()) + 1;
    EXPECT_LE(built, 3 * screenful) << "views were built far from the screen";

    // Down to the end, as a finger would, a few screens at a time; the estimate of the entries
    // not yet seen grows exact as they come near.
    for (int step = 0; step < 3; ++step) {
        // Each pass jumps to the current bottom; as estimates become exact the content size
        // changes, so three passes are made to reach the real end.
        table.setContentOffset({ 0, std::max(0.0, table.contentSize().height - table.bounds().height()) });
        table.layoutIfNeeded();
    }
    titles = shownTitles();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Entry " + std::to_string(entries));
    // The last entry is row 98 of section 39,900.
    auto last = std::dynamic_pointer_cast<TOCContentCell>(
        table.cellForRowAtIndexPath({ leaves, entries - leaves - 2 }));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->dataLabel()->text(), "Entry " + std::to_string(entries));
    // The last entry ends where the content does.
    EXPECT_NEAR(table.rectForRowAtIndexPath({ leaves, entries - leaves - 2 }).maxY(),
        table.contentSize().height, 1.0);
    // After the scroll, builds may reach four screenfuls and the table keeps fewer than four
    // screenfuls of subviews, so views scrolled away must have been reused.
    EXPECT_LE(built, 4 * screenful) << "views left behind were not reused";
    EXPECT_LT(table.subviews().size(), static_cast<size_t>(4 * screenful));
}

// pageDigitsOfHref returns the whole page number of the href, with or without a folder, and a type
// with no icon gives an empty string.
TEST(TOCTexts, EpubResourcePagesKeepEveryDigit)
{
    EXPECT_EQ(pageDigitsOfHref("pages/page-10.xhtml"), "10");
    EXPECT_EQ(pageDigitsOfHref("page-205.xhtml"), "205");
    EXPECT_EQ(iconForResourceType("video"), "j");
    EXPECT_EQ(iconForResourceType("quiz"), "");
}

} // namespace
} // namespace lectoro::contentstest
