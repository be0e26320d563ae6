// A reader who zooms into a fixed page's picture on every held device: the page shows
// magnified about the middle of the screen, its picture decoded again for that size (as
// sharp as a decode at that size, never larger than the picture), and back at its size when
// the zoom is reset.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/media/StillImage.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

// A page of 1200 by 1800 covered by a picture of black and white lines five pixels wide,
// 2000 by 3000 (more than a tablet's page shows), with a line of words near its foot.
void writeLinesBook(const std::filesystem::path& root)
{
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string box = "width:1200px;height:1800px";
    book.items.emplace_back("lines", "lines.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<img src="lines.png" alt="lines" style="position:absolute;left:0;top:0;)" + box
                + R"("/><p style="position:absolute;left:100px;top:1500px;font-size:60px;color:#000;background:#fff;margin:0">)"
                  "Lines across the quay</p>",
            R"(<meta name="viewport" content="width=1200, height=1800"/><style>body{margin:0;)" + box + "}</style>"));
    book.items.emplace_back("lines-plate", "lines.png", "image/png");
    book.spine = { "lines" };
    companiontest::writeMiniEpub(root, book);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 3000), &cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    for (int y = 0; y < 3000; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get()));
        for (int x = 0; x < 2000; ++x)
            row[x] = (x / 5) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface.get());
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), (root / "OEBPS/lines.png").c_str()), CAIRO_STATUS_SUCCESS);
}

class PictureZoomJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PictureZoomJourney, AZoomedPictureIsDecodedAgainForTheSizeItShowsAt)
{
    companion::testing::TemporaryFolder folder;
    writeLinesBook(folder.path());
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    const int64_t page = renderer->getActivePages().front().fileIndex;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout && layout->style().pictures.size() == 1);
    const lectoro::EPUBPicture lines = layout->style().pictures.front();
    const double scale = ui::Environment::current().screenScale();
    auto held = [&] {
        renderer->pictures()->waitForDecoding();
        base::RunLoop::main().runUntilIdle();
        auto entry = renderer->pictures()->find(lines);
        return entry && entry->picture ? entry->picture->pixelSize() : ui::Size {};
    };
    auto expected = [&](double zoom) {
        const ui::Size shown = renderer->pageView(page)->bounds().size;
        auto size = media::heldPictureSize(2000, 3000, shown.width * scale * zoom, shown.height * scale * zoom);
        return ui::Size { double(size.width), double(size.height) };
    };
    // Held at least as large as the page shows it (a page opened upright and then turned
    // smaller keeps what it was decoded at), never larger than the picture.
    auto expectCovers = [&](ui::Size got, ui::Size needed, const char* when) {
        EXPECT_GE(got.width, needed.width) << when;
        EXPECT_GE(got.height, needed.height) << when;
        EXPECT_LE(got.width, 2000) << when;
        EXPECT_LE(got.height, 3000) << when;
    };
    settle();
    picture("page");
    const ui::Size before = held();
    expectCovers(before, expected(1), "on the page");
    EXPECT_LT(before.width, 2000) << "smaller than the picture where the page shows it smaller";

    // Zoomed in as far as the reader lets (400 %): the page magnified about the middle of the
    // screen, the picture held for that size (at most its own), its lines seen as lines.
    renderer->pinch(2);
    renderer->pinch(2);
    settle();
    picture("zoomed");
    EXPECT_DOUBLE_EQ(renderer->zoomScale(), 4);
    expectCovers(held(), expected(4), "zoomed in");
    EXPECT_GT(held().width, before.width) << "decoded again, larger";
    const ui::Rect area = renderer->view()->convertRectTo(renderer->view()->bounds(), nullptr);
    std::vector<ui::Point> across;
    for (double x = area.midX() - 30; x < area.midX() + 30; x += 0.5)
        across.push_back({ x, area.midY() });
    int dark = 0, light = 0, turns = 0;
    bool wasDark = false;
    for (const auto& colour : windowPixelsAt(across)) {
        ASSERT_TRUE(colour) << "no picture of the screen";
        const double green = colour->greenComponent();
        if (green < 0.2 || green > 0.8) {
            const bool isDark = green < 0.2;
            turns += (dark + light) && isDark != wasDark;
            wasDark = isDark;
            (isDark ? dark : light) += 1;
        }
    }
    EXPECT_GT(dark, 20) << "black lines across the middle of the screen";
    EXPECT_GT(light, 20) << "white lines across the middle of the screen";
    EXPECT_GE(turns, 4) << "lines, not one flat patch";
    // The page stays inside the reader's page area.
    EXPECT_TRUE(renderer->view()->clipsToBounds());

    renderer->resetZoomScaleToDefault();
    settle();
    picture("reset");
    EXPECT_TRUE(renderer->pageView(page)->transform().isIdentity());
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, PictureZoomJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
