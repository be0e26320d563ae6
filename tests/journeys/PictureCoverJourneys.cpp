// A fixed-layout picture book whose cover (its package's cover-image, on its first page) is an
// animated WebP, and whose other pages are a GIF, a PNG in a data: URL and a drawing, opened on
// every held device: the cover page shows the cover's first frame, and the thumbnail browser
// shows each page as the reader paints it, its picture in the middle.

#include "journeys/HeldDevices.h"
#include "journeys/ThumbnailJourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <string>

namespace lectoro::journeys {
namespace {

class PictureCoverJourney : public ThumbnailJourney, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PictureCoverJourney, TheCoverAndEachPicturePageShowOnTheirPagesAndInTheirThumbnails)
{
    auto reader = openFolderHeld(std::string(LECTORO_SOURCE_DIR) + "/tests/books/picture-covers", GetParam().idiom,
        GetParam().orientation);
    ASSERT_TRUE(reader);
    picture("cover");
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    EXPECT_EQ(epub->coverImageName, "pictures/cover.webp");

    // Each page's picture, by page: the WebP's first frame, the GIF, the data: URL's PNG, the
    // drawing's ground.
    const ui::Color colours[] = { ui::Color::fromRGB255(40, 140, 90), ui::Color::fromRGB255(30, 90, 200),
        ui::Color::fromRGB255(200, 30, 120), ui::Color::fromRGB255(0x5a, 0x28, 0x8c) };

    // The cover page, as the book opens on it.
    auto cover = renderer->pageView(0);
    ASSERT_TRUE(cover) << "the book opens on its cover";
    const auto middle = windowPixelAt(cover->convertRectTo(cover->bounds(), nullptr).center());
    ASSERT_TRUE(middle) << "no picture of the screen";
    EXPECT_TRUE(alike(*middle, colours[0])) << "the cover's picture: " << middle->toDebugString();

    auto thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails) << "the thumbnails are presented";
    picture("thumbnails");
    const auto middles = thumbnailMiddles(*thumbnails);
    EXPECT_GE(middles.size(), 2u) << "thumbnails on screen";
    bool coverSeen = false;
    for (const auto& [page, colour] : middles) {
        ASSERT_TRUE(page >= 1 && page <= 4) << page;
        coverSeen = coverSeen || page == 1;
        EXPECT_TRUE(alike(colour, colours[page - 1])) << "the thumbnail of page " << page << " shows its picture: "
                                                      << colour.toDebugString();
    }
    EXPECT_TRUE(coverSeen) << "the cover's thumbnail is on screen as the browser opens";
}

INSTANTIATE_TEST_SUITE_P(Holdings, PictureCoverJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
