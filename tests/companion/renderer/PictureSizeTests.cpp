// The pixels a page's pictures are held with: a flowing chapter's picture at the size of its
// box in the column (not the page's), and a fixed page's at the size the page shows it,
// decoded again when the reader zooms in: the page shows magnified at once with the picture
// it held, and sharp once the larger one is in; never larger than the picture itself.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/HeldDecodings.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/media/StillImage.h"
#include "platform/print/Canvas.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::HeldDecodings;
using companiontest::xhtmlChapter;

class QuietPictureOwner : public lectoro::RendererViewControllerDelegate {};

// Black and white lines a pixel wide: held smaller than it is, it is a flat grey.
void writeLinesPicture(const std::filesystem::path& path, int width, int height)
{
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface.get()));
        for (int x = 0; x < width; ++x)
            row[x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface.get());
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

// The renderer's view as a picture of the screen shows it (its pages' zoom included), one
// pixel a point, without waiting for the pictures being decoded.
struct Screen {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface { nullptr, &cairo_surface_destroy };
    int green(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return (reinterpret_cast<const uint32_t*>(row)[x] >> 8) & 0xFF;
    }
    // The share of the pixels of a square round the middle that differ from the one beside
    // them by more than half the range: lines seen as lines.
    double sharpness() const
    {
        const int width = cairo_image_surface_get_width(surface.get()), height = cairo_image_surface_get_height(surface.get());
        int sharp = 0, counted = 0;
        for (int y = height / 2 - 100; y < height / 2 + 100; ++y) {
            for (int x = width / 2 - 100; x < width / 2 + 100; ++x, ++counted)
                sharp += std::abs(green(x, y) - green(x + 1, y)) > 128;
        }
        return double(sharp) / counted;
    }
    // The mean of the same square: a page that shows (its lines or their grey), not a blank.
    double mean() const
    {
        const int width = cairo_image_surface_get_width(surface.get()), height = cairo_image_surface_get_height(surface.get());
        double total = 0;
        for (int y = height / 2 - 100; y < height / 2 + 100; ++y) {
            for (int x = width / 2 - 100; x < width / 2 + 100; ++x)
                total += green(x, y);
        }
        return total / (200 * 200);
    }
};

Screen paintedScreen(companion::BookRenderer& renderer)
{
    const ui::Size size = renderer.view()->bounds().size;
    Screen screen;
    screen.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    cairo_t* cr = cairo_create(screen.surface.get());
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    {
        print::Canvas canvas(cr);
        companion::PagePainter pages(renderer);
        print::ViewPainter painter;
        painter.setContentHook(pages.hook());
        painter.paint(*renderer.view(), canvas);
    }
    cairo_destroy(cr);
    cairo_surface_flush(screen.surface.get());
    return screen;
}

ui::Size heldSize(companion::BookRenderer& renderer, const lectoro::EPUBPicture& picture)
{
    auto entry = renderer.pictures()->find(picture);
    if (!entry || !entry->picture)
        return {};
    return entry->picture->pixelSize();
}

ui::Size expectedHeld(int width, int height, ui::Size shown)
{
    auto held = media::heldPictureSize(width, height, shown.width, shown.height);
    return { double(held.width), double(held.height) };
}

TEST(PictureSize, AFixedPagesPictureIsDecodedAgainAsTheReaderZoomsInAndNeverPastItsOwnSize)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    book.items.emplace_back("plate", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<div><img src="lines.png" alt="lines"/></div>)",
            R"(<meta name="viewport" content="width=1200, height=1800"/><style>body { margin: 0 }</style>)"));
    book.spine = { "plate" };
    companiontest::writeMiniEpub(folder.path(), book);
    writeLinesPicture(folder.path() / "OEBPS/lines.png", 1200, 1800);

    ui::EnvironmentScope environment;
    ui::Environment::current().setScreenScale(1);
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    auto owner = std::make_shared<QuietPictureOwner>();
    auto renderer = companion::BookRenderer::create(folder.string(), owner);
    HeldDecodings decoding;
    renderer->pictures()->setQueue(decoding);
    renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    const int64_t page = renderer->getActivePages().front().fileIndex;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->style().pictures.size(), 1u);
    const lectoro::EPUBPicture picture = layout->style().pictures.front();
    const ui::Size pageShown = renderer->pageView(page)->bounds().size;
    EXPECT_EQ(decoding.runAll(), 1u);
    EXPECT_EQ(heldSize(*renderer, picture), expectedHeld(1200, 1800, pageShown)) << "held at the size the page shows it";
    const Screen before = paintedScreen(*renderer);
    EXPECT_LT(before.sharpness(), 0.02) << "lines finer than the screen shows are grey";

    struct Step {
        double pinch;
        double zoom;
        // Whether the picture is decoded again, and then the size it is held at.
        bool decodes;
        ui::Size held;
    };
    const Step steps[] = {
        { 1.5, 1.5, true, expectedHeld(1200, 1800, { pageShown.width * 1.5, pageShown.height * 1.5 }) },
        // Shown larger than it is: held whole, and no larger as the zoom goes on.
        { 2, 3, true, { 1200, 1800 } },
        { 2, 4, false, { 1200, 1800 } },
        // Zooming out keeps what is held.
        { 0.25, 1, false, { 1200, 1800 } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("zoom " + std::to_string(step.zoom));
        const ui::Size heldBefore = heldSize(*renderer, picture);
        renderer->pinch(step.pinch);
        EXPECT_DOUBLE_EQ(renderer->zoomScale(), step.zoom);
        EXPECT_DOUBLE_EQ(renderer->pageView(page)->transform().a, step.zoom) << "the page shows magnified";
        ASSERT_EQ(decoding.waiting(), step.decodes ? 1u : 0u);
        if (step.decodes) {
            // Until the sharper picture is in, the one held shows, magnified.
            EXPECT_EQ(heldSize(*renderer, picture), heldBefore);
            const Screen waiting = paintedScreen(*renderer);
            EXPECT_NEAR(waiting.mean(), 128, 40) << "the page shows its picture while the new one decodes";
            decoding.runAll();
        }
        EXPECT_EQ(heldSize(*renderer, picture), step.held);
    }
    // Zoomed in again, the lines show as lines: the pixels are the picture's own.
    renderer->pinch(3);
    EXPECT_EQ(decoding.waiting(), 0u);
    const Screen zoomed = paintedScreen(*renderer);
    EXPECT_GT(zoomed.sharpness(), 0.3) << "the lines are seen once the page is zoomed in";
    renderer->resetZoomScaleToDefault();
    EXPECT_TRUE(renderer->pageView(page)->transform().isIdentity());
}

TEST(PictureSize, AFlowingChaptersPictureIsHeldAtTheSizeOfItsBoxNotThePages)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Before the plate.</p><p><img src="../images/plate.png" alt="the plate"/></p>)"
                     R"(<p><img src="../images/small.png" width="120" alt="a small plate"/></p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/images/plate.png", 2400, 1200, 0, 0, 1);
    companiontest::writeColourPicture(folder.path() / "OEBPS/images/small.png", 600, 600, 1, 0, 0);

    ui::EnvironmentScope environment;
    auto owner = std::make_shared<QuietPictureOwner>();
    auto renderer = companiontest::openOnScreen(folder.path(), owner);
    renderer->pictures()->waitForDecoding();
    base::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(renderer->getActivePages().empty());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    const auto boxes = layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const double scale = ui::Environment::current().screenScale();
    for (const auto& box : boxes) {
        const auto& picture = layout->style().pictures[box.picture];
        SCOPED_TRACE(picture.alt);
        const ui::Size shown { box.rect.size.width * scale, box.rect.size.height * scale };
        EXPECT_EQ(heldSize(*renderer, picture), expectedHeld(picture.pixelWidth, picture.pixelHeight, shown));
        EXPECT_LT(heldSize(*renderer, picture).width, picture.pixelWidth);
    }
    // Painted where the layout put them, in their colours.
    const ui::Rect plate = boxes[0].rect, small = boxes[1].rect;
    EXPECT_EQ(companiontest::paintedAt(*renderer, page, { plate.midX(), plate.midY() }), (std::array<int, 3> { 0, 0, 255 }));
    EXPECT_EQ(companiontest::paintedAt(*renderer, page, { small.midX(), small.midY() }), (std::array<int, 3> { 255, 0, 0 }));
}

} // namespace
