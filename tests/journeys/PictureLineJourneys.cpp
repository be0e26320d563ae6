// A flowing chapter with a picture in a line of words and one set between auto margins, opened
// from the launcher on every held device: the set-apart picture stands in the middle of the
// column, and a highlight the reader makes across the words round the small one keeps the
// words as they read, the picture by its alt text (the host's theme offers colours).

#include "journeys/HeldDevices.h"
#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class PictureLineJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PictureLineJourney, ACentredPictureAndAHighlightThatReadsTheSmallOnesAltText)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Harbour <img src="gull.png" width="20" height="20" alt="a gull"/> pictures before the quay.</p>)"
                     R"(<img src="flag.png" style="display: block; width: 50%; margin: 0.5em auto" alt="a flag"/>)"
                     R"(<p>After the flag the boats came in.</p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/gull.png", 20, 20, 0.3, 0.3, 0.3);
    companiontest::writeColourPicture(folder.path() / "OEBPS/flag.png", 120, 60, 0.8, 0.1, 0.1);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    auto shownPage = renderer->shownPageLayout(page);
    ASSERT_TRUE(shownPage);
    const auto* layout = shownPage->layout.get();
    const auto boxes = layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const ui::Rect flag = boxes.back().rect;
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(flag.midX(), columnLeft + columnWidth / 2, 1.5) << "in the middle of its column";
    EXPECT_NEAR(flag.width(), columnWidth / 2, 1.5);

    // On the screen: the flag's red where the column's middle is, the page's ground where
    // its left edge would be if it stood at the margin.
    const ui::Size pageSize = layout->pageSize();
    const ui::Rect onScreen = renderer->pageView(page)->convertRectTo(renderer->pageView(page)->bounds(), nullptr);
    auto screenPoint = [&](double x, double y) {
        return ui::Point { onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + y * onScreen.height() / pageSize.height };
    };
    auto middle = windowPixelAt(screenPoint(flag.midX(), flag.midY()));
    ASSERT_TRUE(middle) << "no picture of the screen";
    EXPECT_NEAR(middle->redComponent(), 0.8, 0.03) << "the flag in the middle of the column";
    auto margin = windowPixelAt(screenPoint(columnLeft + 3, flag.midY()));
    ASSERT_TRUE(margin);
    EXPECT_GT(margin->greenComponent(), 0.5) << "no flag at the column's left edge";

    // The reader picks the words round the gull and a colour: the highlight kept in the
    // store reads the gull by its alt text.
    ASSERT_TRUE(renderer->selectWords(page, 1, 2));
    settle();
    auto popup = reader->highlightRoad().highlightView();
    ASSERT_TRUE(popup && popup->window());
    picture("selected");
    auto colour = highlightPopupButton(*reader, std::nullopt);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));
    picture("highlighted");
    auto stored = reader->context().dbManager->highlightBookID("1001", reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->text, "Harbour a gull pictures");
}

INSTANTIATE_TEST_SUITE_P(Holdings, PictureLineJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
