// The reading screen itself as a reader sees it: each sample book on a phone and a tablet,
// upright and turned; a reflowable book read in night and sepia; and a page book's two-page
// spread on a turned tablet.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/Label.h"

#include <functional>
#include <vector>

namespace lectoro::journeys {
namespace {

class ReadingScreenJourney : public Journey {
protected:
    // Turns the device and lets the reader rebuild its bars and reload its pages.
    void turnTo(ui::Orientation orientation)
    {
        auto& environment = ui::Environment::current();
        environment.rotateTo(orientation);
        uitest::transitionToSize(m_launcher, environment.screenSize());
        base::waitForBackgroundWork();
        base::RunLoop::main().advanceBy(0.5);
        base::waitForBackgroundWork();
        settle();
    }

    // The bars, brought in, lie inside the screen and each of their items takes a finger.
    void expectBarsInReach(ReaderViewController& reader)
    {
        ASSERT_TRUE(testing::showBars(reader));
        uitest::settleLayout();
        const ui::Size screen = ui::Environment::current().screenSize();
        for (const auto& bar : { std::static_pointer_cast<PlayerActionBar>(reader.context().playerTopActionBarView),
                 std::static_pointer_cast<PlayerActionBar>(reader.context().playerBottomActionBarView) }) {
            ASSERT_TRUE(bar && bar->window());
            const ui::Rect placed = uitest::visibleRectInWindow(*bar);
            EXPECT_NEAR(placed.size.width, screen.width, 1.0) << "a bar spans the turned screen";
            for (const auto& item : bar->getTappableItems()) {
                if (!item->isHidden() && item->isEnabled())
                    EXPECT_TRUE(uitest::isTouchable(*item)) << "item " << item->tag();
            }
        }
    }

    // The page's own buttons (its links, round icons on the page) lie clear of the bars
    // brought in, so a finger reaches them without putting the bars away first.
    void expectPageLinksInReach(ReaderViewController& reader)
    {
        ASSERT_TRUE(testing::showBars(reader));
        uitest::settleLayout();
        std::vector<ui::View*> links;
        std::function<void(ui::View&)> collect = [&](ui::View& view) {
            if (view.isHidden() || view.alpha() <= 0)
                return;
            if (view.accessibilityIdentifier() == "ReaderMarkupButton")
                links.push_back(&view);
            for (const auto& subview : view.subviews())
                collect(*subview);
        };
        collect(*rendererOf(reader)->view());
        for (ui::View* link : links) {
            const ui::Rect shown = uitest::visibleRectInWindow(*link);
            if (shown.isEmpty())
                continue;
            for (const auto& bar : { std::static_pointer_cast<ui::View>(reader.context().playerTopActionBarView),
                     std::static_pointer_cast<ui::View>(reader.context().playerBottomActionBarView) }) {
                ASSERT_TRUE(bar);
                EXPECT_FALSE(shown.intersects(uitest::visibleRectInWindow(*bar)))
                    << link->accessibilityLabel() << " at " << shown.origin.x << "," << shown.origin.y << " lies under "
                    << bar->className();
            }
        }
    }

    static std::shared_ptr<ReflowablePageCountView> strip(ReaderViewController& reader)
    {
        auto* count = reader.reflowable().pageCount();
        return count ? count->reflowableSliderPageCountView() : nullptr;
    }
};

struct BookScreenCase {
    SampleBook book;
    ui::UserInterfaceIdiom idiom;
    const char* name;
};

class EveryBookUprightAndTurned : public ReadingScreenJourney, public ::testing::WithParamInterface<BookScreenCase> { };

TEST_P(EveryBookUprightAndTurned, ShowsItsPageWithTheBarsInReach)
{
    auto reader = open(GetParam().book, GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    ASSERT_FALSE(rendererOf(*reader)->getActivePages().empty());
    expectBarsInReach(*reader);
    expectPageLinksInReach(*reader);
    picture("upright");

    turnTo(ui::Orientation::LandscapeLeft);
    ASSERT_FALSE(rendererOf(*reader)->getActivePages().empty()) << "a page is shown after the turn";
    expectBarsInReach(*reader);
    expectPageLinksInReach(*reader);
    picture("turned");

    turnTo(ui::Orientation::Portrait);
    expectBarsInReach(*reader);
    expectPageLinksInReach(*reader);
    picture("turned-back");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(SampleBooks, EveryBookUprightAndTurned,
    ::testing::Values(BookScreenCase { SampleBook::PageBook, ui::UserInterfaceIdiom::Pad, "PageBookTablet" },
        BookScreenCase { SampleBook::PageBook, ui::UserInterfaceIdiom::Phone, "PageBookPhone" },
        BookScreenCase { SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Pad, "ReflowableTablet" },
        BookScreenCase { SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Phone, "ReflowablePhone" },
        BookScreenCase { SampleBook::FixedEpub, ui::UserInterfaceIdiom::Pad, "FixedTablet" },
        BookScreenCase { SampleBook::FixedEpub, ui::UserInterfaceIdiom::Phone, "FixedPhone" },
        BookScreenCase { SampleBook::RightToLeftEpub, ui::UserInterfaceIdiom::Pad, "RightToLeftTablet" },
        BookScreenCase { SampleBook::RightToLeftEpub, ui::UserInterfaceIdiom::Phone, "RightToLeftPhone" },
        BookScreenCase { SampleBook::LongEpub, ui::UserInterfaceIdiom::Pad, "LongTablet" },
        BookScreenCase { SampleBook::LongEpub, ui::UserInterfaceIdiom::Phone, "LongPhone" }),
    [](const ::testing::TestParamInfo<BookScreenCase>& info) { return std::string(info.param.name); });

// Night and sepia chosen on the layout sheet colour the page and the page strip under it;
// the strip's page line and time left stand apart.
TEST_F(ReadingScreenJourney, NightAndSepiaColourThePageAndItsStrip)
{
    auto reader = open(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    struct Mode {
        int64_t readerMode;
        const char* name;
        ui::Color strip;
    };
    const Mode modes[] = {
        { 2, "night", ui::Color::fromRGB255(0x1A, 0x1A, 0x1A) },
        { 1, "sepia", ui::Color::fromRGB255(0xFA, 0xF3, 0xE8) },
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemFontSetting));
        auto sheet = presentedScreen<ReflowableLayoutSettingSheet>(*reader);
        ASSERT_TRUE(sheet);
        const auto& options = sheet->readerModeOptions;
        auto at = std::find(options.begin(), options.end(), mode.readerMode);
        ASSERT_NE(at, options.end());
        ASSERT_TRUE(tapAndSettle(*sheet->buttons("mode").at(static_cast<size_t>(at - options.begin()))));
        EXPECT_EQ(renderer->settings().readerMode, mode.readerMode);
        ASSERT_TRUE(tapAndSettle(*sheet->view(), ui::Point { 384, 100 }));
        ASSERT_FALSE(reader->presentedViewController()) << "the sheet closed";

        // A page further on, so the strip has a page line and a time left to show.
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
        settle();
        picture(mode.name);
        auto pageStrip = strip(*reader);
        ASSERT_TRUE(pageStrip && pageStrip->window());
        EXPECT_FALSE(pageStrip->isHidden());
        EXPECT_EQ(pageStrip->backgroundColor(), std::optional<ui::Color>(mode.strip));
        const ui::Rect page = uitest::visibleRectInWindow(*pageStrip->pageLabel());
        EXPECT_FALSE(pageStrip->pageLabel()->text().empty());
        if (!pageStrip->readingTimeLeftLabel()->text().empty()) {
            const ui::Rect time = uitest::visibleRectInWindow(*pageStrip->readingTimeLeftLabel());
            EXPECT_LE(page.maxX(), time.origin.x) << "the page line stands clear of the time left";
            EXPECT_NE(pageStrip->readingTimeLeftLabel()->text().rfind("0 ", 0), 0u) << "no estimate of nothing";
        }
    }
    expectReading(*reader);
}

// A turned tablet shows a page book two pages at a time, each with its own page overlays.
TEST_F(ReadingScreenJourney, ATurnedTabletShowsAPageBookAsATwoPageSpread)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    turnTo(ui::Orientation::LandscapeLeft);
    rendererOf(*reader)->navigateToPageNumber("103");
    settle();
    auto pages = rendererOf(*reader)->getActivePages();
    ASSERT_EQ(pages.size(), 2u) << "two pages side by side";
    EXPECT_NE(pages[0].pageID, pages[1].pageID);
    picture("spread");
    expectBarsInReach(*reader);
    picture("spread-bars");
    expectReading(*reader);
}

} // namespace
} // namespace lectoro::journeys
