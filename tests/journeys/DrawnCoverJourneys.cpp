// A flowing book whose first spine item is an SVG document (a cover: a ground, the cover's
// picture on it, the title's band and words over it, in the drawing's own shapes), opened from
// the launcher on every held device: the cover is drawn whole, the picture between its ground
// and its title, in the middle of the screen (alone in a turned tablet's spread), and a swipe
// leads on into the prose and back.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <array>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class DrawnCoverJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(DrawnCoverJourney, ACoverDrawnInSvgShowsItsPictureUnderItsTitle)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("cover", "cover.svg", "image/svg+xml",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.1")"
        R"( width="600" height="900" viewBox="0 0 600 900"><title>The Harbour at Dawn</title>)"
        R"(<rect width="600" height="900" fill="#f4ead2"/>)"
        R"(<image x="40" y="40" width="520" height="560" preserveAspectRatio="xMidYMid slice" xlink:href="harbour.png"/>)"
        R"(<rect x="0" y="500" width="600" height="130" fill="#402010" fill-opacity="0.85"/>)"
        R"(<text x="300" y="585" font-family="serif" font-size="58" text-anchor="middle" fill="#f4ead2">The Harbour</text>)"
        R"(<text x="300" y="720" font-family="serif" font-size="40" text-anchor="middle" fill="#402010">at Dawn</text></svg>)");
    std::string prose;
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        prose += "<p>The boats came in one by one as the light rose over the harbour wall, paragraph "
            + std::to_string(paragraph) + ".</p>";
    book.items.emplace_back("prose", "prose.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>Morning</h1>" + prose));
    book.spine = { "cover", "prose" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/harbour.png", 600, 900, 0.1, 0.3, 0.7);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    picture("cover");
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    ASSERT_EQ(page, 0);
    auto shownPage = renderer->shownPageLayout(page);
    ASSERT_TRUE(shownPage);
    const auto* layout = shownPage->layout.get();
    ASSERT_EQ(layout->pictureBoxes().size(), 1u) << "the cover is one drawing";
    EXPECT_EQ(layout->text().find("Harbour"), std::string::npos) << "its title is the drawing's, not prose";
    const ui::Rect box = layout->pictureBoxes().front().rect;
    EXPECT_NEAR(box.width() / box.height(), 600.0 / 900.0, 0.01);
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(box.midX(), columnLeft + columnWidth / 2, 1.5) << "in the middle of its column";
    const ui::Size pageSize = layout->pageSize();
    // Alone on the screen, a turned tablet's spread too: in its middle, not on the left half
    // beside an empty right one.
    EXPECT_NEAR(box.midX(), pageSize.width / 2, 1.5) << "in the middle of the screen";
    const ui::Size shown = renderer->pageView(page)->bounds().size;
    auto at = [&](double x, double y) {
        return companiontest::paintedAt(*renderer, page,
            { (box.minX() + x * box.width() / 600) * shown.width / pageSize.width,
                (box.minY() + y * box.height() / 900) * shown.height / pageSize.height });
    };
    auto underneath = at(300, 200);
    EXPECT_NEAR(underneath[0], 26, 3) << "the cover's picture under the drawing";
    EXPECT_NEAR(underneath[1], 77, 3);
    EXPECT_NEAR(underneath[2], 179, 3);
    auto band = at(20, 560);
    EXPECT_LT(band[2], 60) << "the title's band over the picture";
    auto ground = at(20, 20);
    EXPECT_GT(ground[0], 220) << "the cover's ground under the picture";
    EXPECT_GT(ground[1], 210);
    // What the reader sees at the middle of the screen is the cover's picture.
    const ui::Rect screen = renderer->view()->convertRectTo(renderer->view()->bounds(), nullptr);
    const ui::Rect onScreen = renderer->pageView(page)->convertRectTo(renderer->pageView(page)->bounds(), nullptr);
    auto middle = windowPixelAt(
        { screen.midX(), onScreen.minY() + (box.minY() + 200 * box.height() / 900) * shown.height / pageSize.height });
    ASSERT_TRUE(middle) << "no picture of the screen";
    EXPECT_NEAR(middle->blueComponent(), 179 / 255.0, 0.03) << "the cover's picture in the middle of the screen";

    // On into the prose, and back to the cover as it was.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("prose");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 1);
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Previous));
    settle();
    picture("cover-again");
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    auto again = at(300, 200);
    EXPECT_NEAR(again[2], 179, 3);
}

INSTANTIATE_TEST_SUITE_P(Holdings, DrawnCoverJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
