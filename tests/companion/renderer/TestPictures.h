#pragma once

// Pictures a test book shows: PNG files of one colour, written with Cairo; and the colour a
// renderer's page is painted in at a point of its view.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/PageTextLayout.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace companiontest {

inline void writeColourPicture(const std::filesystem::path& path, int width, int height, double red, double green, double blue)
{
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_t* context = cairo_create(surface.get());
    cairo_set_source_rgb(context, red, green, blue);
    cairo_paint(context);
    cairo_destroy(context);
    ASSERT_EQ(cairo_surface_write_to_png(surface.get(), path.c_str()), CAIRO_STATUS_SUCCESS);
}

// The bytes of such a PNG, in base64: a data: URL's picture.
inline std::string pngBase64(int width, int height, double red, double green, double blue)
{
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    cairo_t* context = cairo_create(surface.get());
    cairo_set_source_rgb(context, red, green, blue);
    cairo_paint(context);
    cairo_destroy(context);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return base::base64Encode(bytes);
}

// A renderer opened on the book at `folder`, its view filling a screen of `screen` (set as the
// environment's screen first, so the book is laid out for it), once its first pages are laid out.
inline std::shared_ptr<companion::BookRenderer> openOnScreen(const std::filesystem::path& folder,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> owner, ui::Size screen = { 768, 1024 })
{
    ui::Environment::current().setScreenSize(screen);
    auto renderer = companion::BookRenderer::create(folder.string(), std::move(owner));
    renderer->view()->setFrame({ {}, screen });
    base::RunLoop::main().runUntilIdle();
    return renderer;
}

using PaintedSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The page's view as the page painter paints it, one pixel a point and one more pixel each
// way (so a point on the far edge is still read).
inline PaintedSurface paintedPage(companion::BookRenderer& renderer, int64_t page)
{
    auto view = renderer.pageView(page);
    const ui::Size size = view->bounds().size;
    PaintedSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width) + 1, static_cast<int>(size.height) + 1),
        &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    {
        print::Canvas canvas(context.get());
        companion::PagePainter painter(renderer);
        EXPECT_TRUE(painter.paint(*view, canvas));
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// The red, green and blue (0-255) the page painter gives a point of the page's view: once
// the page's pictures are decoded, as a picture of the screen shows it, or (`settled` false)
// as it is painted now.
inline std::array<int, 3> paintedAt(companion::BookRenderer& renderer, int64_t page, ui::Point point, bool settled = true)
{
    if (settled)
        renderer.pictures()->waitForDecoding();
    auto surface = paintedPage(renderer, page);
    const unsigned char* pixel = cairo_image_surface_get_data(surface.get())
        + static_cast<int>(point.y) * cairo_image_surface_get_stride(surface.get()) + static_cast<int>(point.x) * 4;
    return { pixel[2], pixel[1], pixel[0] };
}

// The colour the page on screen is painted in just inside the top left corner of the first line
// of its text's bytes [from, to) (counted in its chapter's text), above the letters: what a mark
// laid there shows alone. None when the page does not show those bytes on one line or more.
inline std::optional<std::array<int, 3>> paintedAtBytes(companion::BookRenderer& renderer, int64_t page, size_t from, size_t to)
{
    auto shown = renderer.shownPageLayout(page);
    if (!shown || !shown->layout)
        return std::nullopt;
    const std::string_view text(shown->layout->text());
    if (from < shown->byteStart || to > shown->byteStart + text.size() || from >= to)
        return std::nullopt;
    auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(text.substr(0, byte - shown->byteStart))); };
    auto lines = shown->layout->lineRectsForRange({ units(from), units(to) });
    if (lines.empty())
        return std::nullopt;
    const ui::Size pageSize = shown->layout->pageSize();
    const ui::Size onView = renderer.pageView(page)->bounds().size;
    return paintedAt(renderer, page,
        { (lines.front().minX() + 1) * onView.width / pageSize.width, (lines.front().minY() + 2) * onView.height / pageSize.height });
}

// Whether a colour read there is the reader's selected search hit: its grey laid over the hits'
// lilac. The lilac alone (a hit not selected, 215,202,229) and the paper are lighter.
inline ::testing::AssertionResult markedAsSelectedHit(const std::optional<std::array<int, 3>>& colour)
{
    if (!colour)
        return ::testing::AssertionFailure() << "not on the page on screen";
    const auto& [red, green, blue] = *colour;
    if (red < 205 && blue < 212)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << red << "," << green << "," << blue;
}

} // namespace companiontest
