// Fixed-layout books read in spreads, on every held device: a picture book of wide pages each
// placed on its side of a spread shows them in pairs on a turned screen (one at a time held
// upright); a page picked among the thumbnails brings the spread holding it, and the history's
// back button returns to where the reader was; and a book in Arabic whose spine names no
// page-progression-direction opens on the right of a spread and turns from the right, as a
// book naming it does, and its search rows mark a hit inside a word with the word still joined.

#include "journeys/HeldDevices.h"
#include "journeys/ThumbnailJourneySupport.h"

#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lectoro::journeys {
namespace {

std::string testBook(const char* name) { return std::string(LECTORO_SOURCE_DIR) + "/tests/books/" + name; }

// The colour in the middle of a PNG file.
std::optional<ui::Color> middleOfPicture(const std::string& path)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    cairo_surface_flush(picture.get());
    const int x = cairo_image_surface_get_width(picture.get()) / 2, y = cairo_image_surface_get_height(picture.get()) / 2;
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(picture.get()) + x * 4);
    auto channel = [&](int shift) { return ((pixel >> shift) & 0xFF) / 255.0; };
    return ui::Color::fromRGBA(channel(16), channel(8), channel(0), 1);
}

class SpreadBookJourney : public ThumbnailJourney, public ::testing::WithParamInterface<HeldDevice> {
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
    // Each thumbnail on screen shows its page as the reader paints it: in its middle the
    // page's picture, each page's of a colour of its own, not a blank or a sheet of text.
    const auto middles = thumbnailMiddles(*thumbnails);
    EXPECT_GE(middles.size(), 2u) << "thumbnails on screen";
    for (const auto& [page, colour] : middles) {
        const auto expected = middleOfPicture(testBook("wide-spreads") + "/OEBPS/pictures/panorama-" + std::to_string(page) + ".png");
        ASSERT_TRUE(expected) << page;
        EXPECT_TRUE(alike(colour, *expected)) << "the thumbnail of page " << page << " shows its picture: "
                                              << colour.toDebugString() << " for " << expected->toDebugString();
    }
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

// A search for the middle of a word ("صفح" inside "الصفحة", page) lists a row for each
// page, the hit coloured inside its word: the word is shaped whole, so the letters either
// side of each colour change keep joining (the rows' pictures show it).
TEST_P(SpreadBookJourney, AnArabicBooksSearchRowsKeepAHitsWordJoined)
{
    auto reader = openFolderHeld(testBook("arabic-no-direction"), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto panel = searchFromBar(*reader, "\u0635\u0641\u062D");
    ASSERT_TRUE(panel);
    picture("search-hits");
    auto table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5) << "a hit on each page";
    EXPECT_FALSE(uitest::visibleRectInWindow(*table).isEmpty()) << "the hits show";
    auto row = std::dynamic_pointer_cast<SearchResultCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    EXPECT_NE(row->contentLabel()->text().find("\u0627\u0644\u0635\u0641\u062D\u0629"), std::string::npos)
        << row->contentLabel()->text();
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, SpreadBookJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
