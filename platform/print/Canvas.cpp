// The canvas's shapes and pictures: paths, fills, strokes, gradients, and pictures decoded
// from their files (PictureSurfaces.h) drawn into their place. Its text is in CanvasText.cpp;
// pictures decoded ahead of their painting in DecodedPicture.cpp.

#include "platform/print/Canvas.h"

#include "platform/media/StillImage.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/PictureSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace print {

namespace {

constexpr double pi = 3.14159265358979323846;

void setColor(cairo_t* cr, const ui::Color& color)
{
    cairo.cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), color.alpha());
}

void addRectPath(cairo_t* cr, const ui::Rect& rect, double radius)
{
    double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (radius <= 0) {
        cairo.cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo.cairo_new_sub_path(cr);
    cairo.cairo_arc(cr, x + w - radius, y + radius, radius, -pi / 2, 0);
    cairo.cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, pi / 2);
    cairo.cairo_arc(cr, x + radius, y + h - radius, radius, pi / 2, pi);
    cairo.cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo.cairo_close_path(cr);
}

void addBezierPath(cairo_t* cr, const ui::BezierPath& path)
{
    using Kind = ui::PathSegment::Kind;
    cairo.cairo_new_path(cr);
    for (const auto& segment : path.segments()) {
        switch (segment.kind) {
        case Kind::MoveTo:
            cairo.cairo_move_to(cr, segment.point.x, segment.point.y);
            break;
        case Kind::LineTo:
            cairo.cairo_line_to(cr, segment.point.x, segment.point.y);
            break;
        case Kind::Arc:
            // The view tree's y axis points down, so a clockwise arc runs with growing angles.
            if (segment.clockwise)
                cairo.cairo_arc(cr, segment.center.x, segment.center.y, segment.radius, segment.startAngle, segment.endAngle);
            else
                cairo.cairo_arc_negative(cr, segment.center.x, segment.center.y, segment.radius, segment.startAngle,
                    segment.endAngle);
            break;
        case Kind::CurveTo:
            cairo.cairo_curve_to(cr, segment.control1.x, segment.control1.y, segment.control2.x, segment.control2.y,
                segment.point.x, segment.point.y);
            break;
        case Kind::QuadCurveTo: {
            double x0 = 0, y0 = 0;
            if (cairo.cairo_has_current_point(cr))
                cairo.cairo_get_current_point(cr, &x0, &y0);
            const ui::Point& q = segment.control1;
            const ui::Point& p = segment.point;
            cairo.cairo_curve_to(cr, x0 + 2.0 / 3.0 * (q.x - x0), y0 + 2.0 / 3.0 * (q.y - y0), p.x + 2.0 / 3.0 * (q.x - p.x),
                p.y + 2.0 / 3.0 * (q.y - p.y), p.x, p.y);
            break;
        }
        case Kind::Close:
            cairo.cairo_close_path(cr);
            break;
        }
    }
}

using SurfacePtr = detail::PictureSurface;

// Pixels decoded elsewhere, copied into a surface of their own (a PDF keeps the surface it was
// drawn from until its page is written, and the image may go before).
SurfacePtr surfaceOf(const ui::ImagePixels& pixels)
{
    SurfacePtr surface = detail::ownedSurface(cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height));
    if (!surface)
        return surface;
    cairo.cairo_surface_flush(surface.get());
    const size_t stride = static_cast<size_t>(cairo.cairo_image_surface_get_stride(surface.get()));
    unsigned char* rows = cairo.cairo_image_surface_get_data(surface.get());
    const size_t rowBytes = static_cast<size_t>(pixels.width) * sizeof(uint32_t);
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(rows + stride * static_cast<size_t>(y), pixels.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width), rowBytes);
    cairo.cairo_surface_mark_dirty(surface.get());
    return surface;
}

// How many output pixels a size in user space covers; empty when the output is not pixels
// (a PDF, where a picture keeps all its pixels for the printer). A recording is a picture's,
// played back into pixels a band at a time, at the scale it was recorded at.
ui::Size outputPixelsOf(cairo_t* cr, const ui::Size& size)
{
    const auto target = cairo.cairo_surface_get_type(cairo.cairo_get_target(cr));
    if (target != CAIRO_SURFACE_TYPE_IMAGE && target != CAIRO_SURFACE_TYPE_RECORDING)
        return {};
    double widthX = size.width, widthY = 0, heightX = 0, heightY = size.height;
    cairo.cairo_user_to_device_distance(cr, &widthX, &widthY);
    cairo.cairo_user_to_device_distance(cr, &heightX, &heightY);
    return { std::hypot(widthX, widthY), std::hypot(heightX, heightY) };
}

// Where content of `size` goes in `rect` under the content mode.
ui::Rect placeContent(const ui::Size& size, const ui::Rect& rect, ui::ContentMode mode)
{
    using Mode = ui::ContentMode;
    double w = size.width, h = size.height;
    const double rw = rect.size.width, rh = rect.size.height;
    if (mode == Mode::ScaleToFill || mode == Mode::Redraw || w <= 0 || h <= 0)
        return rect;
    if (mode == Mode::ScaleAspectFit || mode == Mode::ScaleAspectFill) {
        double factor = mode == Mode::ScaleAspectFit ? std::min(rw / w, rh / h) : std::max(rw / w, rh / h);
        w *= factor;
        h *= factor;
    }
    double x = rect.origin.x + (rw - w) / 2;
    double y = rect.origin.y + (rh - h) / 2;
    if (mode == Mode::Left || mode == Mode::TopLeft || mode == Mode::BottomLeft)
        x = rect.origin.x;
    if (mode == Mode::Right || mode == Mode::TopRight || mode == Mode::BottomRight)
        x = rect.origin.x + rw - w;
    if (mode == Mode::Top || mode == Mode::TopLeft || mode == Mode::TopRight)
        y = rect.origin.y;
    if (mode == Mode::Bottom || mode == Mode::BottomLeft || mode == Mode::BottomRight)
        y = rect.origin.y + rh - h;
    return { { x, y }, { w, h } };
}

} // namespace

Canvas::Canvas(_cairo* context)
    : m_cr(context)
{
}

void Canvas::save()
{
    cairo.cairo_save(m_cr);
}

void Canvas::restore()
{
    cairo.cairo_restore(m_cr);
}

void Canvas::translate(double x, double y)
{
    cairo.cairo_translate(m_cr, x, y);
}

void Canvas::scale(double sx, double sy)
{
    if (sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy))
        cairo.cairo_scale(m_cr, sx, sy);
}

void Canvas::concat(const ui::AffineTransform& t)
{
    cairo_matrix_t matrix;
    cairo.cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // A transform that cannot be inverted (scaled to nothing) would put Cairo in an
    // error state; such a view shows nothing, which a zero-size clip gives as well.
    if (cairo.cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) {
        cairo.cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo.cairo_clip(m_cr);
        return;
    }
    cairo.cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo.cairo_transform(m_cr, &matrix);
}

void Canvas::clipToRect(const ui::Rect& rect, double cornerRadius)
{
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, rect, cornerRadius);
    cairo.cairo_clip(m_cr);
}

void Canvas::clipToPath(const ui::BezierPath& path)
{
    addBezierPath(m_cr, path);
    cairo.cairo_clip(m_cr);
}

void Canvas::beginGroup()
{
    cairo.cairo_push_group(m_cr);
}

void Canvas::endGroup(double opacity)
{
    cairo.cairo_pop_group_to_source(m_cr);
    cairo.cairo_paint_with_alpha(m_cr, std::clamp(opacity, 0.0, 1.0));
}

void Canvas::fillRect(const ui::Rect& rect, const ui::Color& color, double cornerRadius)
{
    if (color.isClear() || rect.isEmpty())
        return;
    cairo.cairo_save(m_cr);
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, rect, cornerRadius);
    setColor(m_cr, color);
    cairo.cairo_fill(m_cr);
    cairo.cairo_restore(m_cr);
}

void Canvas::markRect(const ui::Rect& rect, const ui::Color& color)
{
    if (color.isClear() || rect.isEmpty())
        return;
    cairo.cairo_save(m_cr);
    cairo.cairo_set_operator(m_cr, CAIRO_OPERATOR_MULTIPLY);
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, rect, 0);
    setColor(m_cr, color);
    cairo.cairo_fill(m_cr);
    cairo.cairo_restore(m_cr);
}

void Canvas::strokeRectInside(const ui::Rect& rect, const ui::Color& color, double lineWidth, double cornerRadius)
{
    if (color.isClear() || lineWidth <= 0 || rect.isEmpty())
        return;
    double half = lineWidth / 2;
    ui::Rect inset { { rect.origin.x + half, rect.origin.y + half },
        { std::max(0.0, rect.size.width - lineWidth), std::max(0.0, rect.size.height - lineWidth) } };
    cairo.cairo_save(m_cr);
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, inset, std::max(0.0, cornerRadius - half));
    setColor(m_cr, color);
    cairo.cairo_set_line_width(m_cr, lineWidth);
    cairo.cairo_stroke(m_cr);
    cairo.cairo_restore(m_cr);
}

void Canvas::fillPath(const ui::BezierPath& path, const ui::Color& color)
{
    if (color.isClear() || path.isEmpty())
        return;
    cairo.cairo_save(m_cr);
    addBezierPath(m_cr, path);
    setColor(m_cr, color);
    cairo.cairo_fill(m_cr);
    cairo.cairo_restore(m_cr);
}

void Canvas::strokePath(const ui::BezierPath& path, const ui::Color& color, double lineWidth,
    const std::vector<double>& dashes)
{
    if (color.isClear() || path.isEmpty() || lineWidth <= 0)
        return;
    cairo.cairo_save(m_cr);
    addBezierPath(m_cr, path);
    setColor(m_cr, color);
    cairo.cairo_set_line_width(m_cr, lineWidth);
    bool dashable = !dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double d) { return d >= 0; })
        && std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; });
    if (dashable)
        cairo.cairo_set_dash(m_cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    cairo.cairo_stroke(m_cr);
    cairo.cairo_restore(m_cr);
}

void Canvas::fillGradient(const ui::Rect& rect, const std::vector<ui::Color>& colors,
    const std::vector<double>& locations, ui::Point startPoint, ui::Point endPoint)
{
    if (colors.empty() || rect.isEmpty())
        return;
    auto at = [&](ui::Point unit) {
        return ui::Point { rect.origin.x + unit.x * rect.size.width, rect.origin.y + unit.y * rect.size.height };
    };
    ui::Point start = at(startPoint), end = at(endPoint);
    cairo_pattern_t* pattern = cairo.cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < colors.size(); ++i) {
        double offset = locations.size() == colors.size()
            ? locations[i]
            : (colors.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1));
        const ui::Color& c = colors[i];
        cairo.cairo_pattern_add_color_stop_rgba(pattern, offset, c.redComponent(), c.greenComponent(), c.blueComponent(),
            c.alpha());
    }
    cairo.cairo_save(m_cr);
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, rect, 0);
    cairo.cairo_set_source(m_cr, pattern);
    cairo.cairo_fill(m_cr);
    m_sampled = true;
    cairo.cairo_restore(m_cr);
    cairo.cairo_pattern_destroy(pattern);
}

bool Canvas::drawImage(const ui::Image& image, const ui::Rect& rect, ui::ContentMode mode, std::optional<ui::Color> tint)
{
    if (rect.isEmpty())
        return false;
    if (!tint && image.renderingMode() == ui::ImageRenderingMode::AlwaysTemplate)
        tint = image.tintColor();
    if (image.isDrawn()) {
        ui::Rect placed = placeContent(image.size(), rect, mode);
        cairo.cairo_save(m_cr);
        cairo.cairo_translate(m_cr, placed.origin.x, placed.origin.y);
        if (image.size().width > 0 && image.size().height > 0)
            cairo.cairo_scale(m_cr, placed.size.width / image.size().width, placed.size.height / image.size().height);
        for (const auto& fill : image.fills())
            fillPath(fill.path, tint.value_or(fill.color));
        cairo.cairo_restore(m_cr);
        return true;
    }
    if (image.pixels()) {
        ui::Size pointSize = image.size().width > 0 ? image.size()
                                                    : ui::Size { double(image.pixels()->width), double(image.pixels()->height) };
        ui::Rect placed = placeContent(pointSize, rect, mode);
        SurfacePtr picture = surfaceOf(*image.pixels());
        return picture && drawSurface(picture.get(), rect, placed, tint);
    }
    if (image.filePath().empty())
        return false;
    // Books name the pictures, so each file is read as the media layer reads a hostile one:
    // only a regular file within the byte limit whose header declares a size within the
    // pixel limits, before a pixel is allocated.
    auto file = image.folder().empty() ? media::readStillImage(image.filePath())
                                       : media::readStillImageInFolder(image.folder(), image.nameInFolder());
    if (!file.ok())
        return false;
    ui::Size pointSize = image.size().width > 0 ? image.size() : ui::Size { double(file->width), double(file->height) };
    ui::Rect placed = placeContent(pointSize, rect, mode);
    const ui::Size shown = outputPixelsOf(m_cr, placed.size);
    SurfacePtr picture = detail::loadPictureSurface(*file, shown);
    return picture && drawSurface(picture.get(), rect, placed, tint);
}

bool Canvas::drawPicture(const DecodedPicture& picture, const ui::Rect& rect, ui::ContentMode mode)
{
    if (rect.isEmpty() || !picture.m_surface)
        return false;
    return drawSurface(picture.m_surface, rect, placeContent(picture.m_size, rect, mode), std::nullopt);
}

bool Canvas::drawSurface(cairo_surface_t* surface, const ui::Rect& rect, const ui::Rect& placed, std::optional<ui::Color> tint)
{
    double pixelsWide = cairo.cairo_image_surface_get_width(surface);
    double pixelsHigh = cairo.cairo_image_surface_get_height(surface);
    if (pixelsWide <= 0 || pixelsHigh <= 0)
        return false;
    const ui::Size shown = outputPixelsOf(m_cr, placed.size);
    cairo.cairo_save(m_cr);
    // Inside the view and inside the picture's own place: the padded edge below would
    // otherwise smear the edge pixels over the bands a fitted picture leaves clear.
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, rect, 0);
    cairo.cairo_clip(m_cr);
    cairo.cairo_new_path(m_cr);
    addRectPath(m_cr, placed, 0);
    cairo.cairo_clip(m_cr);
    cairo.cairo_translate(m_cr, placed.origin.x, placed.origin.y);
    cairo.cairo_scale(m_cr, placed.size.width / pixelsWide, placed.size.height / pixelsHigh);
    m_sampled = true;
    if (tint) {
        setColor(m_cr, *tint);
        cairo.cairo_mask_surface(m_cr, surface, 0, 0);
    } else {
        cairo.cairo_set_source_surface(m_cr, surface, 0, 0);
        // Small pictures scaled up stay smooth rather than blocky. A picture shown smaller
        // than its pixels is less than twice too large here (a decoded picture comes reduced),
        // where sampling between neighbours is as smooth as the full filter, which costs
        // tens of milliseconds on a photograph.
        const bool reduced = shown.width > 0 && shown.width < pixelsWide && shown.height < pixelsHigh
            && shown.width * 2 >= pixelsWide && shown.height * 2 >= pixelsHigh;
        cairo.cairo_pattern_set_filter(cairo.cairo_get_source(m_cr), reduced ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
        // Edge pixels carry on to the edge rather than fading into what lies under.
        cairo.cairo_pattern_set_extend(cairo.cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
        cairo.cairo_paint(m_cr);
    }
    cairo.cairo_restore(m_cr);
    return true;
}

} // namespace print
