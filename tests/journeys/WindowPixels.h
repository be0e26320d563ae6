#pragma once

// The colour at a point of the key window, in a picture of it painted as the journey pictures
// are (companion::writeWindowPicture): what a person sees there.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PagePainter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace lectoro::journeys {

// A picture of the key window as it is now, read at as many points as a check needs: painting
// the window and reading the picture back cost far more than reading a point, so a check that
// looks at many points of one screen takes one picture.
class WindowPicture {
public:
    WindowPicture()
        : m_surface(nullptr, &cairo_surface_destroy)
    {
        auto path = std::filesystem::temp_directory_path() / ("lectoro-journey-pixel-" + std::to_string(::getpid()) + ".png");
        auto window = ui::Environment::current().keyWindow();
        if (!window || !companion::writeWindowPicture(*window, path.string()))
            return;
        m_surface.reset(cairo_image_surface_create_from_png(path.c_str()));
        std::filesystem::remove(path);
        if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS)
            m_surface.reset();
    }

    // nullopt when no picture could be made or the point lies outside it.
    std::optional<ui::Color> at(ui::Point point) const
    {
        if (!m_surface)
            return std::nullopt;
        const int x = static_cast<int>(point.x * m_scale), y = static_cast<int>(point.y * m_scale);
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(m_surface.get()) || y >= cairo_image_surface_get_height(m_surface.get()))
            return std::nullopt;
        const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
        uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(m_surface.get()) + x * 4);
        auto channel = [&](int shift) { return ((pixel >> shift) & 0xFF) / 255.0; };
        return ui::Color::fromRGBA(channel(16), channel(8), channel(0), 1);
    }

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface;
    double m_scale = ui::Environment::current().screenScale();
};

// Points of the window; nullopt when no picture could be made or a point lies outside it.
inline std::vector<std::optional<ui::Color>> windowPixelsAt(const std::vector<ui::Point>& points)
{
    const WindowPicture picture;
    std::vector<std::optional<ui::Color>> colours;
    colours.reserve(points.size());
    for (const auto& point : points)
        colours.push_back(picture.at(point));
    return colours;
}

inline std::optional<ui::Color> windowPixelAt(ui::Point point)
{
    return windowPixelsAt({ point }).front();
}

// Where a point of a page (in the page's own points, its layout's) is in the window, as the
// renderer shows the page now; empty when the page is not shown.
inline std::function<ui::Point(ui::Point)> pageToWindow(companion::BookRenderer& renderer, int64_t page)
{
    const auto* layout = renderer.textLayoutForPage(page);
    auto frame = renderer.pageFrameInView(page);
    if (!layout || !frame || layout->pageSize().width <= 0)
        return {};
    const double scale = frame->size.width / layout->pageSize().width;
    auto view = renderer.view();
    return [view, scale, origin = frame->origin](ui::Point onPage) {
        const ui::Point inView { origin.x + onPage.x * scale, origin.y + onPage.y * scale };
        return view->convertRectTo({ inView, { 0, 0 } }, nullptr).origin;
    };
}

} // namespace lectoro::journeys
