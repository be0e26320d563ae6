// Fixed-layout books read in spreads, on every held device: a picture book of wide pages each
// placed on its side of a spread shows them in pairs on a turned screen (one at a time held
// upright); a page picked among the thumbnails brings the spread holding it, and the history's
// back button returns to where the reader was; and a book in Arabic whose spine names no
// page-progression-direction opens on the right of a spread and turns from the right, as a
// book naming it does.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/reader/chrome/ReaderVerticalBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"

#include <cmath>
#include <string>

namespace lectoro::journeys {
namespace {

std::string testBook(const char* name) { return std::string(LECTORO_SOURCE_DIR) + "/tests/books/" + name; }

class SpreadBookJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    bool turned() const { return ui::isLandscape(GetParam().orientation); }

    // The pages on screen from the first in reading order, each with where it stands: "L" left
    // of the fold, "R" right of it, "C" alone in the middle ("1L 2R").
    std::string shown(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        std::string text;
        if (!renderer)
            return text;
        const double middle = renderer->view()->bounds().size.width / 2;
        for (const auto& page : renderer->getActivePages()) {
            auto view = renderer->pageView(page.fileIndex);
            if (!view)
                continue;
            const ui::Rect frame = view->frame();
            const char* side = std::abs(frame.midX() - middle) < 1 ? "C" : frame.midX() < middle ? "L" : "R";
            text += (text.empty() ? "" : " ") + std::to_string(page.fileIndex) + side;
        }
        return text;
    }

    // The thumbnails, from the bottom bar (or, on a phone held upright, its "more" bar).
    std::shared_ptr<LXThumbnailViewController> openThumbnails(ReaderViewController& reader)
    {
        auto bottom = reader.context().playerBottomActionBarView;
        if (barItem(reader, bottom, PlayerItemThumbnail)) {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemThumbnail));
        } else {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemMore));
            auto vertical = reader.verticalBar().playerActionVerticalBar();
            auto item = vertical ? vertical->itemWithTag(PlayerItemThumbnail) : nullptr;
            EXPECT_TRUE(item) << "no thumbnail item on the bottom bar or the more bar";
            if (!item)
                return nullptr;
            EXPECT_TRUE(tapAndSettle(*item));
        }
        uitest::completePresentations();
        settle();
        return presentedScreen<LXThumbnailViewController>(reader);
    }

    // A tap on the thumbnail of the book's `page`-th page (from 1), scrolled to first.
    ::testing::AssertionResult tapThumbnail(LXThumbnailViewController& thumbnails, int page)
    {
        auto collection = thumbnails.collectionView();
        if (!collection)
            return ::testing::AssertionFailure() << "no thumbnails";
        int passed = 0;
        for (int section = 0; section < collection->numberOfSections(); ++section) {
            const int items = collection->numberOfItemsInSection(section);
            if (page - 1 < passed + items) {
                const ui::IndexPath path { section, page - 1 - passed };
                collection->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPosition::CenteredVertically);
                auto tapped = uitest::tapItem(*collection, path);
                settle();
                return tapped ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the thumbnail takes no tap";
            }
            passed += items;
        }
        return ::testing::AssertionFailure() << "the book has no page " << page;
    }
};

TEST_P(SpreadBookJourney, WidePagesPairOnTheirSidesAndTheThumbnailsTakeTheReaderThereAndBack)
{
    auto reader = openFolderHeld(testBook("wide-spreads"), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    // Turned, the pages pair as they ask: odd pages on the left, even ones on the right.
    EXPECT_EQ(shown(*reader), turned() ? "0L 1R" : "0C");
    for (int swipes = 0; swipes < 2; ++swipes) {
        ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Left));
        settle();
    }
    picture("two-turns-on");
    ASSERT_EQ(shown(*reader), turned() ? "4L 5R" : "2C");
    if (turned()) {
        // Two wide pages side by side, each its half of the screen across, at its own shape,
        // meeting at the fold.
        auto renderer = rendererOf(*reader);
        const double half = renderer->view()->bounds().size.width / 2;
        for (int64_t page : { 4, 5 }) {
            const ui::Rect frame = renderer->pageView(page)->frame();
            EXPECT_NEAR(frame.size.width, half, 1) << page;
            EXPECT_NEAR(frame.size.height, half * 800 / 1200, 1) << page;
            EXPECT_NEAR(page == 4 ? frame.maxX() : frame.minX(), half, 1) << page;
        }
    }

    // Page 4 picked among the thumbnails: the spread holding it, page 4 on its right.
    auto thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails) << "the thumbnails are presented";
    picture("thumbnails");
    ASSERT_TRUE(tapThumbnail(*thumbnails, 4));
    thumbnails.reset();
    EXPECT_FALSE(reader->presentedViewController()) << "a picked page closes the thumbnails";
    picture("page-4");
    EXPECT_EQ(shown(*reader), turned() ? "2L 3R" : "3C");

    // The history's back button returns to where the reader was, and forward to page 4 again.
    thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails);
    picture("thumbnails-with-history");
    ASSERT_TRUE(thumbnails->prevButton() && thumbnails->prevButton()->isEnabled()) << "a step to go back to";
    ASSERT_TRUE(tapAndSettle(*thumbnails->prevButton()));
    thumbnails.reset();
    picture("back");
    EXPECT_EQ(shown(*reader), turned() ? "4L 5R" : "2C") << "back where the reader was";
    thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails);
    ASSERT_TRUE(thumbnails->nextButton() && thumbnails->nextButton()->isEnabled()) << "a step to go forward to";
    ASSERT_TRUE(tapAndSettle(*thumbnails->nextButton()));
    thumbnails.reset();
    EXPECT_EQ(shown(*reader), turned() ? "2L 3R" : "3C") << "forward to page 4 again";
    expectReading(*reader);
}

TEST_P(SpreadBookJourney, AnArabicBookWithoutADirectionTurnsFromTheRight)
{
    auto reader = openFolderHeld(testBook("arabic-no-direction"), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    // Its first page on the right of the spread, the second on its left, as a book read from
    // the right opens.
    EXPECT_EQ(shown(*reader), turned() ? "0R 1L" : "0C");
    // A finger moving to the right turns forward; the next pair reads from the right.
    ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Right));
    settle();
    picture("turned-forward");
    EXPECT_EQ(shown(*reader), turned() ? "2R 3L" : "1C");
    // One moving to the left turns back.
    ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Left));
    settle();
    EXPECT_EQ(shown(*reader), turned() ? "0R 1L" : "0C");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, SpreadBookJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
