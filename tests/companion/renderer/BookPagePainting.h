#pragma once

// A chapter's page opened on a tablet's screen and painted as it is now, for tests that look
// at where the layout put pictures and what the painter drew there.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"
#include "companion/store/TemporaryFolder.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace bookpainting {

class QuietStyleOwner : public lectoro::RendererViewControllerDelegate {};

struct Painted {
    std::vector<unsigned char> pixels;
    int width = 0, height = 0, stride = 0;
    double scale = 1;
    // What the painting left the drawing in: any failure of a drawing call stays there.
    cairo_status_t status = CAIRO_STATUS_SUCCESS;

    // The colour at a page point (the page shown at its own size).
    std::array<int, 3> at(ui::Point point) const
    {
        int x = std::clamp(static_cast<int>(point.x * scale), 0, width - 1);
        int y = std::clamp(static_cast<int>(point.y * scale), 0, height - 1);
        const unsigned char* pixel = pixels.data() + y * stride + x * 4;
        return { pixel[2], pixel[1], pixel[0] };
    }
};

// A renderer over the book in `folder` on a tablet's screen, its first page up; the owner
// it reports to is held here.
struct Opened {
    std::shared_ptr<QuietStyleOwner> owner;
    std::shared_ptr<companion::BookRenderer> renderer;
};
inline Opened openOnTablet(const companion::testing::TemporaryFolder& folder)
{
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    Opened opened { std::make_shared<QuietStyleOwner>(), nullptr };
    opened.renderer = companion::BookRenderer::create(folder.string(), opened.owner);
    opened.renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    return opened;
}

// The page painted now, as it is: a picture still decoding is not in it yet.
inline Painted paintPage(companion::BookRenderer& renderer, int64_t page)
{
    Painted painted;
    auto view = renderer.pageView(page);
    if (!view)
        return painted;
    const ui::Size shown = view->bounds().size;
    painted.scale = 1;
    painted.width = static_cast<int>(shown.width);
    painted.height = static_cast<int>(shown.height);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, painted.width, painted.height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        companion::PagePainter painter(renderer);
        EXPECT_TRUE(painter.paint(*view, canvas));
    }
    painted.status = cairo_status(context.get());
    cairo_surface_flush(surface.get());
    painted.stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    painted.pixels.assign(data, data + painted.stride * painted.height);
    return painted;
}

} // namespace bookpainting
