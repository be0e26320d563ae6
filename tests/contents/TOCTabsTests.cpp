// The contents panel's tab bars, tab switching, empty-list notices, the iPad sheet's
// drag and overlay tap, and the background resource load.

#include "ContentsTestSupport.h"
#include "LayoutConflictLog.h"
#include "reader/ReaderTestSupport.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/base/Dispatch.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Landing.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace lectoro::contentstest {
namespace {

// Records delegate callbacks in order; didSelectInternalResources also records and answers
// whatever internalAnswer holds, which stays empty unless a test fills it.
class TOCTabsDelegate : public TOCViewControllerDelegate {
public:
    std::vector<std::string> events;
    std::vector<TOCResourceGroup> internalAnswer;
    void didSelectActionToCloseTOC() override { events.push_back("close"); }
    void navigateToPageWithPageId(const std::string& page) override { events.push_back("page:" + page); }
    void actionForLinkWithLinkVO(const std::shared_ptr<PXLinkVO>&) override { }
    void actionForResource(const base::Value&) override { }
    void didSelectTEKSStandard() override { events.push_back("teks"); }
    void didSelectELPSStandard() override { events.push_back("elps"); }
    void didLoadWebLinkForStandardsWithWebLink(const std::string&) override { }
    std::vector<TOCResourceGroup> didSelectInternalResources() override
    {
        events.push_back("internal");
        return internalAnswer;
    }
    void didSelectExternalResources() override { events.push_back("external"); }
    void didLoadWebLinkForExternalResourcesWithWebLink(const std::string&) override { }
    void didSelectActionToJumpToBookWithBookID(const std::string&) override { }
    void sessionExpiredOnTOC() override { }
};

// The optional parts a test panel gets: the bookmark setting, a standards list, one internal
// resource group, external resource availability, and whether the contents have rows. Cases below
// give the fields by position, so their order matters.
struct TOCTabsData {
    bool bookmarksOn = true;
    bool standards = false;
    bool internal = false;
    bool external = false;
    bool contentsRows = true;
};

class TOCTabsTest : public testing::ReaderTest {
protected:
    // Red for selected text and blue for tab text let tests tell the selected tab by its title
    // colour.
    void SetUp() override
    {
        ReaderTest::SetUp();
        m_theme->setToc_selected_text_color(ui::Color::red());
        m_theme->setToc_tab_text_color(ui::Color::blue());
    }

    // Active page 3; resources are always supplied, empty unless internal is set, and standards
    // hold a single Reading node when asked for. The settings, external availability and delegate
    // are given after creation but before the panel is shown and settled.
    std::shared_ptr<TOCViewController> makePanel(
        const TOCTabsData& data, ui::UserInterfaceIdiom idiom, ui::Size size = { 768, 1024 })
    {
        ui::Environment::current().setIdiom(idiom);
        ui::Environment::current().setScreenSize(size);
        TOCViewController::Inputs inputs;
        inputs.theme = m_theme;
        inputs.book = twoChapterPageBook();
        inputs.activePages = { pageBookPage(3) };
        inputs.tocData = data.contentsRows ? threeChapterContents() : base::Value(base::Value::List {});
        std::vector<TOCResourceGroup> groups;
        if (data.internal) {
            TOCResourceGroup group;
            group.chapterName = "Clouds";
            group.resourceArray.push_back(TOCResourceEntry {});
            groups.push_back(group);
        }
        inputs.resources = groups;
        if (data.standards)
            inputs.standards = base::Value::List { node("Reading", 3) };
        auto panel = TOCViewController::create(std::move(inputs));
        auto settings = std::make_shared<MVReaderSettingModel>();
        settings->setIsBookmarkEnabled(data.bookmarksOn);
        panel->setUserSettingsModel(settings);
        panel->setIsExternalResourceAvailable(data.external);
        panel->setDelegate(m_delegate);
        uitest::showInWindow(panel);
        settle(*panel);
        return panel;
    }

    // Unlike the panel tests' settle, this does not force a layout of the table itself.
    static void settle(TOCViewController& panel)
    {
        base::RunLoop::main().runUntilIdle();
        panel.view()->setNeedsLayout();
        panel.view()->layoutIfNeeded();
    }

    // Held by pointer, so the colours set in SetUp reach every panel built from it.
    std::shared_ptr<LXMVThemeVO> m_theme = std::make_shared<LXMVThemeVO>();
    std::shared_ptr<TOCTabsDelegate> m_delegate = std::make_shared<TOCTabsDelegate>();
};

// Each case lists the tabs that exist by tag in bar order; every tab gets an equal share of the
// bar at its own index, and the selection line is one tab wide.
TEST_F(TOCTabsTest, TheTabsThatExistShareTheBarInEqualParts)
{
    struct Case {
        const char* name;
        TOCTabsData data;
        std::vector<int> tags;
        bool standardsBar;
        bool resourcesBar;
    };
    // With all four, the tags run 0, 3, 2, 1 and each tab is a quarter of the bar, so the third
    // starts at half the bar's width.
    const Case cases[] = {
        { "nothing but contents", { false, false, false, false }, { 0 }, false, false },
        { "bookmarks only", { true, false, false, false }, { 0, 2 }, false, false },
        { "all four", { true, true, true, false }, { 0, 3, 2, 1 }, true, false },
        { "external resources only", { false, false, false, true }, { 0, 1 }, false, true },
    };
    for (const auto& c : cases) {
        auto panel = makePanel(c.data, ui::UserInterfaceIdiom::Phone);
        const auto& tabs = panel->visibleTabs();
        std::vector<int> tags;
        for (const auto& tab : tabs)
            tags.push_back(tab->tag());
        EXPECT_EQ(tags, c.tags) << c.name;
        const double barWidth = panel->segmentView()->frame().size.width;
        for (size_t index = 0; index < tabs.size(); ++index) {
            EXPECT_DOUBLE_EQ(tabs[index]->frame().size.width, barWidth / static_cast<double>(tabs.size())) << c.name;
            EXPECT_DOUBLE_EQ(tabs[index]->frame().origin.x, barWidth / static_cast<double>(tabs.size()) * index)
                << c.name;
        }
        EXPECT_DOUBLE_EQ(panel->lineView2()->frame().size.width, tabs.front()->frame().size.width) << c.name;
        // The sub-tab bars and their lines exist only when standards or external resources do;
        // otherwise their accessors return null.
        EXPECT_EQ(panel->standardResourceView() != nullptr, c.standardsBar) << c.name;
        EXPECT_EQ(panel->lineView3() != nullptr, c.standardsBar) << c.name;
        EXPECT_EQ(panel->externalResourceView() != nullptr, c.resourcesBar) << c.name;
        EXPECT_EQ(panel->lineView4() != nullptr, c.resourcesBar) << c.name;
        // Sub-tab bars stay hidden until their tab is chosen; the first tab is selected.
        if (panel->standardResourceView()) {
            EXPECT_TRUE(panel->standardResourceView()->isHidden()) << c.name;
        }
        // The contents tab shows the red selected colour at start.
        EXPECT_EQ(panel->contentButton()->titleColorForState(ui::ControlState::Normal), ui::Color::red());
    }
}

// The standards and external sub-bars share one frame: on iPad straight under the main bar, on
// iPhone 50 above its top.
TEST_F(TOCTabsTest, SubTabBarsSitBesideTheMainBarByIdiom)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad }) {
        auto panel = makePanel({ true, true, false, true }, idiom);
        const ui::Rect bar = panel->segmentView()->frame();
        const ui::Rect standards = panel->standardResourceView()->frame();
        const bool pad = idiom == ui::UserInterfaceIdiom::Pad;
        EXPECT_EQ(standards.origin.y, pad ? bar.maxY() : bar.minY() - 50);
        EXPECT_EQ(panel->externalResourceView()->frame(), standards);
        // The 5.0 asked for on iPhone reads back as the layer's full opacity.
        EXPECT_EQ(panel->lineView3()->layer()->shadowOpacity(), pad ? 0.0 : 1.0);
        // The selection line: along the tab's top on iPhone, its bottom on iPad.
        EXPECT_EQ(panel->lineView2()->frame().origin.y, pad ? bar.maxY() - 2 : bar.minY() + 2);
    }
}

// Lays out four screen shapes with no table rows and checks the panel's frames against each other
// while a log catches any constraint conflict.
TEST_F(TOCTabsTest, ThePanelStandsWhereItsConstraintsPutItWithoutConflicts)
{
    struct Case {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
    };
    const Case cases[] = {
        { "phone upright", ui::UserInterfaceIdiom::Phone, { 375, 812 } },
        { "phone turned", ui::UserInterfaceIdiom::Phone, { 812, 375 } },
        { "tablet upright", ui::UserInterfaceIdiom::Pad, { 768, 1024 } },
        { "tablet turned", ui::UserInterfaceIdiom::Pad, { 1024, 768 } },
    };
    for (const auto& c : cases) {
        // Made per case, so each case is judged only by the conflicts of its own layout.
        testing::LayoutConflictLog conflicts;
        // No rows: the rows' cells place their own subviews, apart from the panel's tree.
        auto panel = makePanel({ true, true, true, true, false }, c.idiom, c.screen);
        panel->viewDidAppear(false);
        base::RunLoop::main().advanceBy(0.5);
        settle(*panel);
        const bool pad = c.idiom == ui::UserInterfaceIdiom::Pad;
        const ui::Rect container = panel->containerView()->frame();
        const ui::Rect header = panel->headerView()->frame();
        const ui::Rect bar = panel->segmentView()->frame();
        const ui::Rect table = panel->tableView()->frame();
        EXPECT_EQ(header.size.width, container.size.width) << c.name;
        EXPECT_EQ(bar.size, (ui::Size { container.size.width, 50 })) << c.name;
        // iPad: the bar 15 under the header, the list under it down to the screen's bottom;
        // iPhone: the bar along the panel's bottom, the list 60 under the header's top.
        if (pad) {
            EXPECT_EQ(bar.minY(), header.maxY() + 15) << c.name;
            EXPECT_EQ(table.minY(), bar.maxY() + panel->tableViewTop()) << c.name;
            // Converted to the panel's coordinates, the table's bottom meets the panel's bottom.
            EXPECT_EQ(panel->tableView()->convertRectTo(panel->tableView()->bounds(), panel->view().get()).maxY(),
                panel->view()->bounds().maxY())
                << c.name;
            // The 46-high handle is centred in the drag area, and the container starts right under
            // it.
            const ui::Rect handle = panel->upDirectionIconLbl()->frame();
            EXPECT_EQ(handle.size.height, 46) << c.name;
            EXPECT_DOUBLE_EQ(handle.midX(), panel->pangestureContainer()->bounds().midX()) << c.name;
            EXPECT_EQ(container.minY(), handle.maxY()) << c.name;
        } else {
            EXPECT_EQ(bar.maxY(), container.size.height) << c.name;
            EXPECT_EQ(table.minY(), header.minY() + panel->tableViewTop()) << c.name;
            EXPECT_EQ(table.maxY(), bar.minY()) << c.name;
        }
        EXPECT_EQ(table.size.width, container.size.width) << c.name;
        // The back button and title have the same fixed frames in every case.
        EXPECT_EQ(panel->backButton()->frame(), (ui::Rect { 5, 10, 40, 40 })) << c.name;
        EXPECT_EQ(panel->headerTitle()->frame(), (ui::Rect { 60, 10, 250, 40 })) << c.name;
        for (const auto& tab : panel->visibleTabs())
            EXPECT_EQ(tab->frame().size.height, 50) << c.name;
        // A tab tapped moves the selection line under it.
        ASSERT_TRUE(uitest::tap(*panel->bookmarkButton())) << c.name;
        // A second for the line's move before layout is settled.
        base::RunLoop::main().advanceBy(1);
        uitest::settleLayout();
        EXPECT_EQ(panel->lineView2()->frame().minX(), panel->bookmarkButton()->frame().minX()) << c.name;
        // Checked last, so conflicts raised by the tap and the line's move count too.
        EXPECT_TRUE(conflicts.empty()) << c.name << "\n" << conflicts.text();
    }
}

// On a tab with a sub-bar the table's top moves down 55 on both idioms; on iPhone the bottom also
// moves up 55 for the sub-bar, while on iPad it stays at 0.
TEST_F(TOCTabsTest, SwitchingTabsMovesTheTableAndShowsTheSubTabBar)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double subBarBottom;
    };
    for (auto c : { Case { ui::UserInterfaceIdiom::Phone, -55 }, Case { ui::UserInterfaceIdiom::Pad, 0 } }) {
        m_delegate->events.clear();
        auto panel = makePanel({ true, true, true, true }, c.idiom);
        const double tableTop = panel->tableViewTop();

        ASSERT_TRUE(uitest::tap(*panel->resourcesButton()));
        EXPECT_EQ(panel->selectedButton(), TOCFilterResources);
        EXPECT_EQ(panel->topConstraintOfTableView()->constant(), 55);
        EXPECT_EQ(panel->bottomConstraintOfTableView()->constant(), c.subBarBottom);
        EXPECT_FALSE(panel->externalResourceView()->isHidden());
        EXPECT_FALSE(panel->lineView4()->isHidden());
        EXPECT_EQ(panel->headerTitle()->text(), TOCConstants::localized("Table_of_Resources"));
        EXPECT_EQ(panel->resourcesButton()->titleColorForState(ui::ControlState::Normal), ui::Color::red());
        EXPECT_EQ(panel->contentButton()->titleColorForState(ui::ControlState::Normal), ui::Color::blue());

        // Every switch to the standards tab asks for the TEKS list again.
        ASSERT_TRUE(uitest::tap(*panel->standardsButton()));
        ASSERT_TRUE(uitest::tap(*panel->standardsButton()));
        EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "teks", "teks" }));
        EXPECT_TRUE(panel->externalResourceView()->isHidden());
        EXPECT_FALSE(panel->standardResourceView()->isHidden());
        EXPECT_EQ(panel->topConstraintOfTableView()->constant(), 55);
        EXPECT_EQ(panel->bottomConstraintOfTableView()->constant(), c.subBarBottom);

        // Back on contents the table returns to its first top and a zero bottom, the sub-bar hides
        // and the title changes back.
        ASSERT_TRUE(uitest::tap(*panel->contentButton()));
        EXPECT_EQ(panel->topConstraintOfTableView()->constant(), tableTop);
        EXPECT_EQ(panel->bottomConstraintOfTableView()->constant(), 0);
        EXPECT_TRUE(panel->standardResourceView()->isHidden());
        EXPECT_EQ(panel->headerTitle()->text(), TOCConstants::localized("Table_of_Content"));
        settle(*panel);
        // Once settled, the selection line's left offset is back at 0.
        EXPECT_EQ(panel->lineViewLeftAnchor()->constant(), 0) << "under the contents tab";
    }
}

// Estimated header heights come from headers already shown; any tab switch, even to the tab on
// screen, drops them back to the 65 default.
TEST_F(TOCTabsTest, EverySwitchForgetsTheHeightsOfTheTabLeft)
{
    auto panel = makePanel({ true, false, false, false }, ui::UserInterfaceIdiom::Phone);
    panel->tableView()->layoutIfNeeded();
    auto shown = panel->estimatedHeaderHeight(0);
    ASSERT_TRUE(shown);
    ASSERT_NE(*shown, 65.0) << "a shown header remembers its height";
    panel->showTab(TOCFilterContents);
    EXPECT_EQ(panel->estimatedHeaderHeight(0), std::optional<double>(65.0))
        << "a switch to the tab already shown empties the caches too";
}

// Per idiom the empty bookmark notice has a glyph size, a block height and a message size; the
// block is 200 wide and centred in the table header.
TEST_F(TOCTabsTest, AnEmptyBookmarkListShowsItsNoticePerIdiom)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double glyphSize;
        double blockHeight;
        double textSize;
    };
    for (auto c : { Case { ui::UserInterfaceIdiom::Pad, 84, 164, 18 }, Case { ui::UserInterfaceIdiom::Phone, 80, 160, 16 } }) {
        auto panel = makePanel({ true, false, false, false }, c.idiom);
        ASSERT_TRUE(uitest::tap(*panel->bookmarkButton()));
        settle(*panel);
        const auto& header = panel->tableviewHeaderView();
        EXPECT_FALSE(header->isHidden());
        EXPECT_EQ(header->frame().size, panel->tableView()->frame().size);
        const auto& block = panel->emptyBookMarkContainer();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->superview(), header);
        // The block is 80 higher than the glyph's point size on both idioms: 84 + 80 = 164 and 80
        // + 80 = 160.
        EXPECT_EQ(block->frame().size, (ui::Size { 200, c.blockHeight }));
        EXPECT_DOUBLE_EQ(block->frame().midX(), header->bounds().midX());
        EXPECT_DOUBLE_EQ(block->frame().midY(), header->bounds().midY());
        // The glyph label comes first and the message second; the message may wrap to any number
        // of lines.
        ASSERT_EQ(block->subviews().size(), 2u);
        auto glyph = std::dynamic_pointer_cast<ui::Label>(block->subviews()[0]);
        auto message = std::dynamic_pointer_cast<ui::Label>(block->subviews()[1]);
        ASSERT_TRUE(glyph && message);
        EXPECT_EQ(glyph->text(), "q");
        EXPECT_EQ(glyph->font().pointSize(), c.glyphSize);
        EXPECT_EQ(glyph->textColor(), ui::Color::fromRGB255(0xCD, 0xCD, 0xCD));
        EXPECT_EQ(message->text(), TOCConstants::localized("Your_added_bookmarks_will_be_listed_here"));
        EXPECT_EQ(message->textColor(), ui::Color::fromRGB255(0x6E, 0x6E, 0x6E));
        EXPECT_EQ(message->font().pointSize(), c.textSize);
        EXPECT_EQ(message->numberOfLines(), 0);

        // Back on the contents tab the header shrinks and hides with its notice.
        ASSERT_TRUE(uitest::tap(*panel->contentButton()));
        // The same header object is kept, only hidden and sized to zero.
        EXPECT_TRUE(header->isHidden());
        EXPECT_EQ(header->frame().size, (ui::Size {}));
    }
}

// External resources are available but there are no internal groups, so the resources tab opens on
// the internal list with its empty notice.
TEST_F(TOCTabsTest, NoInternalResourcesNoticeComesAndGoesWithTheSubTabs)
{
    auto panel = makePanel({ true, false, false, true }, ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(uitest::tap(*panel->resourcesButton()));
    settle(*panel);
    const auto& header = panel->tableviewHeaderView();
    ASSERT_TRUE(panel->emptyBookMarkContainer());
    auto glyph = std::dynamic_pointer_cast<ui::Label>(panel->emptyBookMarkContainer()->subviews()[0]);
    EXPECT_EQ(glyph->text(), "!");
    EXPECT_FALSE(header->isHidden());

    // Going back and forth between two empty lists leaves one notice on screen.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(uitest::tap(*panel->bookmarkButton()));
        ASSERT_TRUE(uitest::tap(*panel->resourcesButton()));
    }
    // Each rebuild must replace the notice rather than add another: one subview after three round
    // trips.
    EXPECT_EQ(header->subviews().size(), 1u);

    // Choosing the external list hides the header, detaches the notice and records the external
    // callback.
    ASSERT_TRUE(uitest::tap(*panel->externalResourceButton()));
    EXPECT_TRUE(header->isHidden());
    EXPECT_FALSE(panel->emptyBookMarkContainer()->superview());
    EXPECT_TRUE(panel->isExternalResourcesSelected());
    // Returning to the tab keeps the external list: no notice is built.
    ASSERT_TRUE(uitest::tap(*panel->contentButton()));
    ASSERT_TRUE(uitest::tap(*panel->resourcesButton()));
    EXPECT_TRUE(header->isHidden());
    EXPECT_EQ(header->frame().size, (ui::Size {}));

    // The internal sub-tab asks the reader; an empty answer brings the notice back.
    ASSERT_TRUE(uitest::tap(*panel->internalResourceButton()));
    EXPECT_FALSE(header->isHidden());
    EXPECT_TRUE(panel->emptyBookMarkContainer()->superview());
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "external", "internal" }));
}

// The standards tab asks for TEKS once and the TEKS tap on the list already shown asks nothing;
// ELPS asks once, its repeat tap asks nothing, and returning to TEKS asks again. The active
// sub-tab takes the selected colour.
TEST_F(TOCTabsTest, ASubTabTapAsksOnlyWhenItChangesTheList)
{
    auto panel = makePanel({ true, true, false, false }, ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(uitest::tap(*panel->standardsButton()));
    ASSERT_TRUE(uitest::tap(*panel->teksButton()));
    ASSERT_TRUE(uitest::tap(*panel->elpsButton()));
    ASSERT_TRUE(uitest::tap(*panel->elpsButton()));
    ASSERT_TRUE(uitest::tap(*panel->teksButton()));
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "teks", "elps", "teks" }));
    EXPECT_EQ(panel->teksButton()->titleColorForState(ui::ControlState::Normal), ui::Color::red());
    EXPECT_EQ(panel->elpsButton()->titleColorForState(ui::ControlState::Normal), ui::Color::blue());
}

// The iPad sheet: H 1000, drag handle 46. Each drag starts from the half position the
// sheet rises to when shown (top 454), moves by the translation to `top`, and ends with
// the vertical velocity.
TEST_F(TOCTabsTest, SheetDragOutcomes)
{
    // Full is the top at −46 with full width and full header; Half is back at 454 as a card with
    // 15 margins and no header; Close tells the delegate and parks the sheet at 1000; Stays leaves
    // the top where the drag left it.
    enum Outcome { Full, Half, Close, Stays };
    struct Case {
        const char* name;
        double top;
        double velocity;
        Outcome outcome;
    };
    // Upward velocity from 300, above the 454 half position, goes full, but from 500 it stays.
    // Downward velocity closes from half or below and returns to half from above. With no velocity
    // the sheet stays where it was released, even at −20.
    const Case cases[] = {
        { "upward flick above the middle", 300, -800, Full },
        { "upward flick from the lower half", 500, -800, Stays },
        { "downward flick above half", 100, 800, Half },
        { "downward flick at half", 454, 800, Close },
        { "downward flick below half", 700, 800, Close },
        { "release without velocity", 300, 0, Stays },
        { "release without velocity at the top", -20, 0, Stays },
    };
    for (const auto& c : cases) {
        m_delegate->events.clear();
        auto panel = makePanel({ true, false, false, false }, ui::UserInterfaceIdiom::Pad, { 768, 1000 });
        ASSERT_EQ(panel->upDirectionIconLbl()->frame().size.height, 46);
        auto& pan = *panel->panGesture();
        const auto& top = *panel->topConstraintOfContainerView();
        // Shown, the sheet rises from where it was parked.
        base::RunLoop::main().advanceBy(0.5);
        // Half is half the 1000 height less the 46 handle: 500 − 46 = 454.
        ASSERT_EQ(top.constant(), 454) << "risen to half";
        ASSERT_TRUE(pan.simulatePan(ui::GestureState::Began, { 10, 10 }, { 0, 0 }));
        // The translation counts from the drag's start, so c.top − 454 puts the top at c.top; for
        // 300 that is −154.
        ASSERT_TRUE(pan.simulatePan(ui::GestureState::Changed, { 10, 10 }, { 0, c.top - 454 }));
        ASSERT_TRUE(pan.simulatePan(ui::GestureState::Ended, { 10, 10 }, { 0, c.top - 454 }, { 0, c.velocity }));
        base::RunLoop::main().advanceBy(0.5);
        switch (c.outcome) {
        case Full:
            EXPECT_EQ(top.constant(), -46) << c.name;
            EXPECT_EQ(panel->leftConstraintOfContainerView()->constant(), 0) << c.name;
            EXPECT_EQ(panel->headerHeightConstraint()->constant(), panel->headerDefaultHeight()) << c.name;
            break;
        case Half:
            EXPECT_EQ(top.constant(), 454) << c.name;
            EXPECT_EQ(panel->leftConstraintOfContainerView()->constant(), 15) << c.name;
            EXPECT_EQ(panel->rightConstraintOfContainerView()->constant(), -15) << c.name;
            EXPECT_EQ(panel->headerHeightConstraint()->constant(), 0) << c.name;
            break;
        case Close:
            EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "close" })) << c.name;
            EXPECT_EQ(top.constant(), 1000) << c.name;
            break;
        case Stays:
            EXPECT_EQ(top.constant(), c.top) << c.name;
            EXPECT_TRUE(m_delegate->events.empty()) << c.name;
            break;
        }
    }
}

// Dragged but still below the screen top, the sheet keeps the card look; dragged far up, the top
// stops at −46 and the full look takes over with the handle hidden.
TEST_F(TOCTabsTest, DraggingTakesTheFullLookAboveTheTopAndStopsAtTheHandle)
{
    auto panel = makePanel({ true, false, false, false }, ui::UserInterfaceIdiom::Pad, { 768, 1000 });
    panel->viewDidAppear(false);
    base::RunLoop::main().advanceBy(0.5);
    auto& pan = *panel->panGesture();
    ASSERT_TRUE(pan.simulatePan(ui::GestureState::Began, { 10, 10 }, { 0, 0 }));
    // −449 puts the top at 454 − 449 = 5, still below the screen's top.
    ASSERT_TRUE(pan.simulatePan(ui::GestureState::Changed, { 10, 10 }, { 0, -449 }));
    EXPECT_EQ(panel->leftConstraintOfContainerView()->constant(), 15) << "still below the top: the card look";
    EXPECT_EQ(panel->headerHeightConstraint()->constant(), 0);
    EXPECT_FALSE(panel->upDirectionIconLbl()->isHidden());
    ASSERT_TRUE(pan.simulatePan(ui::GestureState::Changed, { 10, 10 }, { 0, -3000 }));
    EXPECT_EQ(panel->topConstraintOfContainerView()->constant(), -46) << "never past the full position";
    EXPECT_EQ(panel->leftConstraintOfContainerView()->constant(), 0);
    EXPECT_EQ(panel->headerHeightConstraint()->constant(), panel->headerDefaultHeight());
    EXPECT_TRUE(panel->upDirectionIconLbl()->isHidden());
    // Cancelling leaves the sheet where it is instead of snapping it anywhere.
    ASSERT_TRUE(pan.simulatePan(ui::GestureState::Cancelled, { 10, 10 }, { 0, -3000 }));
    EXPECT_EQ(panel->topConstraintOfContainerView()->constant(), -46) << "a cancelled drag stays";
}

// The dismiss tap takes touches on the overlay and the panel's root view, not on the table or a
// tab, and does not run together with the pan; the pan takes touches on the table.
TEST_F(TOCTabsTest, OnlyATapOnTheOverlayClosesThePanel)
{
    auto panel = makePanel({ true, false, false, false }, ui::UserInterfaceIdiom::Pad, { 768, 1000 });
    auto& tap = *panel->dismissTapGesture();
    EXPECT_TRUE(panel->shouldReceiveTouch(tap, panel->dismissBackgroundView().get()));
    EXPECT_TRUE(panel->shouldReceiveTouch(tap, panel->view().get()));
    EXPECT_FALSE(panel->shouldReceiveTouch(tap, panel->tableView().get()));
    EXPECT_FALSE(panel->shouldReceiveTouch(tap, panel->contentButton().get()));
    EXPECT_TRUE(panel->shouldReceiveTouch(*panel->panGesture(), panel->tableView().get()));
    EXPECT_FALSE(panel->shouldRecognizeSimultaneously(tap, *panel->panGesture()));
    EXPECT_TRUE(panel->shouldBegin(tap));
    // An ended tap closes the panel through the delegate.
    ASSERT_TRUE(tap.simulate(ui::GestureState::Ended, { 5, 5 }));
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "close" }));
}

// A phone panel with no resources in Inputs, so it must scan the book itself; it is laid out in a
// 768 by 1024 frame without a window or settle, leaving the load pending.
class TOCLoadTest : public TOCTabsTest {
protected:
    std::shared_ptr<TOCViewController> makeLoadingPanel(std::shared_ptr<LectoroBookVO> book)
    {
        ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Phone);
        TOCViewController::Inputs inputs;
        inputs.theme = m_theme;
        inputs.book = std::move(book);
        inputs.tocData = threeChapterContents();
        auto panel = TOCViewController::create(std::move(inputs));
        auto settings = std::make_shared<MVReaderSettingModel>();
        settings->setIsBookmarkEnabled(true);
        panel->setUserSettingsModel(settings);
        panel->view()->setFrame({ 0, 0, 768, 1024 });
        panel->view()->layoutIfNeeded();
        return panel;
    }
};

// Links on folios 12 and 40 give two resource groups, the first named Clouds.
TEST_F(TOCLoadTest, APageBooksResourcesArriveBehindTheLoaderAndAddTheirTab)
{
    auto book = twoChapterPageBook();
    addLink(*book, 12, 5, 9, "Site");
    addLink(*book, 40, 6, 9, "Video");
    auto panel = makeLoadingPanel(book);
    ASSERT_TRUE(panel->loaderView());
    EXPECT_TRUE(panel->isLoadingResources());
    EXPECT_EQ(panel->loaderView()->superview(), panel->view()) << "over the whole panel";
    EXPECT_EQ(panel->visibleTabs().size(), 2u) << "contents and bookmarks while loading";

    // Draining the loop alone does not finish the load, because the scans are scheduled 0.1 s
    // ahead.
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(panel->isLoadingResources()) << "the scans start 0.1 s later";
    base::RunLoop::main().advanceBy(0.1);
    uitest::runUntilSettled();
    EXPECT_FALSE(panel->isLoadingResources());
    ASSERT_EQ(panel->resourceArray().size(), 2u);
    EXPECT_EQ(panel->resourceArray()[0].chapterName, "Clouds");
    // Once groups arrive, the resources tab joins the end of the bar.
    ASSERT_EQ(panel->visibleTabs().size(), 3u);
    EXPECT_EQ(panel->visibleTabs().back(), panel->resourcesButton());
}

// A reflowable book, a book with no pages and pages without links all end the load with no
// resources tab and an empty resource list.
TEST_F(TOCLoadTest, NothingToScanHidesTheLoaderWithoutANewTab)
{
    struct Case {
        const char* name;
        std::shared_ptr<LectoroBookVO> book;
    };
    auto noPages = std::make_shared<PXBookVO>();
    auto noLinks = twoChapterPageBook();
    for (const auto& c : { Case { "not a page book", reflowableEpub() }, Case { "no pages", noPages },
             Case { "pages without resources", noLinks } }) {
        auto panel = makeLoadingPanel(c.book);
        base::RunLoop::main().advanceBy(0.1);
        uitest::runUntilSettled();
        EXPECT_FALSE(panel->isLoadingResources()) << c.name;
        EXPECT_FALSE(panel->resourcesButton()) << c.name;
        EXPECT_TRUE(panel->resourceArray().empty()) << c.name;
    }
}

} // namespace
} // namespace lectoro::contentstest
