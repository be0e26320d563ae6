// A page book's page painted at the size a turned phone shows it (two pages side by side, each
// squeezed to under half its size): every word stays in the room the layout gave it, so the
// spaces between words stay blank and no two words run together.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuietOwner : public lectoro::RendererViewControllerDelegate {};

TEST(PagePainting, WordsOnAPageShownSmallKeepTheSpacesBetweenThem)
{
    ui::EnvironmentScope environment;
    const ui::Size screen { 667, 375 };
    ui::Environment::current().setScreenSize(screen);
    ui::Environment::current().setInterfaceOrientation(ui::Orientation::LandscapeLeft);
    auto owner = std::make_shared<QuietOwner>();
    auto renderer
        = companion::BookRenderer::create(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", owner);
    renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(renderer->getActivePages().empty());

    const int64_t page = renderer->getActivePages().front().pageID;
    auto view = renderer->pageView(page);
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(view && layout);
    const ui::Size shown = view->bounds().size;
    ASSERT_LT(shown.width, layout->pageSize().width / 2) << "the page is shown squeezed";

    // Painted as the journeys' pictures are, at two pixels a point.
    constexpr double scale = 2;
    const int width = static_cast<int>(shown.width * scale), height = static_cast<int>(shown.height * scale);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        canvas.scale(scale, scale);
        companion::PagePainter painter(*renderer);
        ASSERT_TRUE(painter.paint(*view, canvas));
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    auto inkInColumns = [&](double fromX, double toX, double fromY, double toY) {
        size_t ink = 0;
        for (int y = std::max(0, static_cast<int>(fromY)); y < std::min(height, static_cast<int>(toY)); ++y) {
            for (int x = std::max(0, static_cast<int>(fromX)); x < std::min(width, static_cast<int>(toX)); ++x) {
                const unsigned char* pixel = data + y * stride + x * 4;
                if (pixel[0] < 110 && pixel[1] < 110 && pixel[2] < 110)
                    ++ink;
            }
        }
        return ink;
    };

    // Page points to pixels.
    const double sx = shown.width / layout->pageSize().width * scale;
    const double sy = shown.height / layout->pageSize().height * scale;
    const auto runs = layout->runs();
    size_t gaps = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        const auto& before = runs[i - 1].rect;
        const auto& after = runs[i].rect;
        if (before.origin.y != after.origin.y)
            continue;
        // The inner pixels of the space between two words on one line.
        const double from = std::ceil(before.maxX() * sx) + 1, to = std::floor(after.minX() * sx) - 1;
        if (to <= from)
            continue;
        ++gaps;
        const std::string word = layout->text().substr(runs[i - 1].byteStart, runs[i - 1].byteEnd - runs[i - 1].byteStart);
        EXPECT_EQ(inkInColumns(from, to, before.minY() * sy, before.maxY() * sy), 0u) << "after \"" << word << "\"";
    }
    EXPECT_GT(gaps, 5u) << "the page has words to keep apart";
}

} // namespace
