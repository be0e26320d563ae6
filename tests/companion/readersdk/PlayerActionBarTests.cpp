/*
 * Tests for the player action bar. Items added with a width, an alignment group and a tappable
 * flag are laid out group by group; taps select an item and reach the delegate; a reset tells the
 * delegate before clearing; and an item can move to another bar. The fixture makes a 375 by 44 bar
 * and a delegate that logs each call by tag and notes which item the bar held as selected at that
 * moment. Each test adds items through add and calls layoutIfNeeded before reading frames.
 */
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"

#include "platform/testing/Interaction.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

namespace {

using lectoro::PlayerActionBar;
using lectoro::PlayerActionBarItem;

// Implements only the dispatcher, as the reader does; the bar reaches it through the
// default of didSelectedPlayerActionBar.
class RecordingBarDelegate : public lectoro::PlayerActionDelegate {
public:
    // Noting the selection here lets a test check that the bar selects the item before it tells
    // the delegate.
    void didTapOnPlayerActionBar(PlayerActionBar& bar, PlayerActionBarItem& item) override
    {
        log.push_back("tap:" + std::to_string(bar.tag()) + ":" + std::to_string(item.tag()));
        selectedDuringTap = bar.getSelectedItem().get();
    }
    // The selection seen here shows whether the delegate hears of a reset before the bar clears
    // it.
    void willResetPlayerActionBar(PlayerActionBar& bar) override
    {
        log.push_back("reset:" + std::to_string(bar.tag()));
        selectedDuringReset = bar.getSelectedItem().get();
    }

    // Entries read "tap:" or "reset:" then the bar's tag, then for a tap the item's tag; "tap:3:1"
    // is bar 3, item 1.
    std::vector<std::string> log;
    PlayerActionBarItem* selectedDuringTap = nullptr;
    PlayerActionBarItem* selectedDuringReset = nullptr;
};

class PlayerActionBarTest : public ::testing::Test {
protected:
    // Every item gets a label reading "x", which firstLabel is later expected to find; the
    // alignment goes to the bar as a plain int.
    std::shared_ptr<PlayerActionBarItem> add(int tag, double width, int alignment, bool tappable = true)
    {
        auto item = PlayerActionBarItem::createWithLabel(tag, "x");
        bar->addActionBarItem(item, width, alignment, tappable);
        return item;
    }

    uitest::UIScope scope;
    // The expected x positions in the layout tests are worked from this 375 point width.
    std::shared_ptr<PlayerActionBar> bar = PlayerActionBar::create({ { 0, 0 }, { 375, 44 } });
    std::shared_ptr<RecordingBarDelegate> delegate = std::make_shared<RecordingBarDelegate>();
};

// Group 0 leads from 8, so back is at 8 and chapter at 8 + 60 = 68. Group 1 ends at 375 - 8 = 367,
// so audio is at 367 - 30 = 337 and profile at 337 - 40 = 297. Group 2 is centred at (375 - 20) /
// 2 = 177.5.
TEST_F(PlayerActionBarTest, GroupsLayOutInCallOrder)
{
    auto back = add(22, 60, 0);
    auto chapter = add(0, 50, 0, false);
    auto profile = add(16, 40, 1);
    auto audio = add(14, 30, 1);
    auto middle = add(7, 20, 2);
    bar->layoutIfNeeded();

    struct Expected {
        std::shared_ptr<PlayerActionBarItem> item;
        double x;
        double width;
    };
    // The end groups stand 8 points in from the bar's edges.
    for (const auto& [item, x, width] : { Expected { back, 8, 60 }, Expected { chapter, 68, 50 },
             Expected { profile, 297, 40 }, Expected { audio, 337, 30 }, Expected { middle, 177.5, 20 } }) {
        SCOPED_TRACE(item->tag());
        EXPECT_DOUBLE_EQ(item->frame().origin.x, x);
        EXPECT_DOUBLE_EQ(item->frame().size.width, width);
        EXPECT_DOUBLE_EQ(item->frame().size.height, 44);
    }

    // A hidden item leaves its place to the next of its group.
    bar->hideItemWithTag(16, true);
    bar->layoutIfNeeded();
    EXPECT_TRUE(profile->isHidden());
    EXPECT_DOUBLE_EQ(audio->frame().origin.x, 337);
    // With back (tag 22) hidden, chapter takes its place at the leading margin.
    bar->hideItemWithTag(22, true);
    bar->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(chapter->frame().origin.x, 8);
}

// 200 + 175 = 375 is the whole bar width, so no 8 point margin is left and the groups meet at 200.
TEST_F(PlayerActionBarTest, GroupsSizedToFillTheBarGiveUpTheMargins)
{
    auto first = add(1, 200, 0);
    auto second = add(2, 175, 1);
    bar->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(first->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(second->frame().origin.x, 200);
    EXPECT_DOUBLE_EQ(second->frame().maxX(), 375);
}

// The bar is 300 long: after the fixed 60, the two alignment-3 items with width 0 share 240,
// taking 120 each. That stacks them at 0, 120 and 180, each as wide as the bar's 50.
TEST_F(PlayerActionBarTest, VerticalModeStacksItemsAndFillItemsShareTheLength)
{
    bar->setFrame({ { 0, 0 }, { 50, 300 } });
    bar->setPlayerActionBarAlignmentMode(lectoro::PlayerActionBarAlignmentVertical);
    auto first = add(1, 0, 3);
    auto fixed = add(2, 60, 0);
    auto last = add(3, 0, 3);
    bar->layoutIfNeeded();
    EXPECT_EQ(first->frame(), (ui::Rect { { 0, 0 }, { 50, 120 } }));
    EXPECT_EQ(fixed->frame(), (ui::Rect { { 0, 120 }, { 50, 60 } }));
    EXPECT_EQ(last->frame(), (ui::Rect { { 0, 180 }, { 50, 120 } }));
}

TEST_F(PlayerActionBarTest, TapsSelectTheItemAndReachTheDelegate)
{
    bar->setTag(3);
    bar->setDelegate(delegate);
    auto toc = add(1, 60, 0);
    auto label = add(0, 100, 0, false);
    auto search = add(7, 60, 1);
    // The bar goes into a controller's view shown in a window before any uitest::tap is tried.
    uitest::showInWindow([&] {
        auto controller = ui::ViewController::create();
        controller->view()->addSubview(bar);
        return controller;
    }());
    bar->layoutIfNeeded();

    // The label item, added as not tappable, is left out; the list keeps the order of adding.
    EXPECT_EQ(bar->getTappableItems(), (std::vector<std::shared_ptr<PlayerActionBarItem>> { toc, search }));
    EXPECT_TRUE(uitest::tap(*toc));
    EXPECT_EQ(delegate->selectedDuringTap, toc.get()) << "the item is selected before the delegate hears of it";
    EXPECT_TRUE(toc->isSelected());
    EXPECT_FALSE(uitest::tap(*label)) << "display-only items take no taps";

    // Selecting search clears toc, so one item is selected at a time.
    EXPECT_TRUE(bar->tapItemWithTag(7));
    EXPECT_FALSE(toc->isSelected());
    EXPECT_EQ(bar->getSelectedItem(), search);
    EXPECT_TRUE(hasFlags(search->accessibilityTraits(), ui::AccessibilityTraits::Selected));

    // Once disabled, an item is refused both by a simulated tap and by tapItemWithTag.
    bar->enableItemWithTag(7, false);
    EXPECT_FALSE(uitest::tap(*search));
    EXPECT_FALSE(bar->tapItemWithTag(7));
    EXPECT_TRUE(hasFlags(search->accessibilityTraits(), ui::AccessibilityTraits::NotEnabled));
    bar->hideItemWithTag(1, true);
    EXPECT_FALSE(bar->tapItem(*toc));

    // Only the two accepted taps are logged; refused taps never reach the delegate.
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "tap:3:1", "tap:3:7" }));
}

TEST_F(PlayerActionBarTest, ResetTellsTheDelegateFirstThenClears)
{
    bar->setTag(4);
    bar->setDelegate(delegate);
    auto pen = add(0, 60, 0);
    add(2, 60, 0);
    bar->tapItem(*pen);
    bar->resetPlayerActionBarSelection();
    EXPECT_EQ(delegate->selectedDuringReset, pen.get());
    EXPECT_FALSE(bar->getSelectedItem());
    for (const auto& item : bar->items())
        EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(delegate->log.back(), "reset:4");
}

TEST_F(PlayerActionBarTest, ItemsCarryMetadataAndFindTheirLabel)
{
    auto swatch = add(18, 30, 2);
    swatch->setMetaData(base::Value::Dictionary { { "penColor", "#000000" } });
    EXPECT_EQ(*swatch->metaData()["penColor"].asString(), "#000000");
    // A value that is not a dictionary still leaves the metadata a dictionary.
    swatch->setMetaData(base::Value("not a dictionary"));
    EXPECT_TRUE(swatch->metaData().isDictionary());
    ASSERT_TRUE(swatch->firstLabel());
    EXPECT_EQ(swatch->firstLabel()->text(), "x");
    EXPECT_FALSE(PlayerActionBarItem::create()->firstLabel());
    EXPECT_EQ(bar->itemWithTag(18), swatch);
    EXPECT_FALSE(bar->itemWithTag(99));
}

TEST_F(PlayerActionBarTest, AnItemMovesBetweenBarsAndNeitherKeepsTheOtherAlive)
{
    auto item = add(5, 40, 0);
    bar->tapItem(*item);
    auto other = PlayerActionBar::create();
    // Moving the item to another bar removes it from the first one and clears that bar's
    // selection; alignment 7 is no known group.
    other->addActionBarItem(item, 40, 7, true);
    EXPECT_TRUE(bar->items().empty());
    EXPECT_FALSE(bar->getSelectedItem());
    EXPECT_EQ(item->itemAlignment(), lectoro::PlayerActionBarItemAlignmentLeading) << "unknown alignments lead";
    EXPECT_EQ(item->bar(), other);

    // The item does not keep its new bar alive: once the bar is gone, item->bar() is empty and
    // taps fail.
    std::weak_ptr<PlayerActionBar> weakOther = other;
    other.reset();
    EXPECT_TRUE(weakOther.expired());
    EXPECT_FALSE(item->bar());
    EXPECT_FALSE(uitest::tap(*item));
}

} // namespace
