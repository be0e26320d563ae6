#include "platform/print/Canvas.h"

#include "platform/base/Strings.h"

#include "platform/media/StillImage.h"
#include "platform/print/SvgPicture.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/CanvasFaces.h"
#include "platform/print/CanvasShaping.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace print {

using namespace faces;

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

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;

SurfacePtr checked(cairo_surface_t* surface)
{
    SurfacePtr owned(surface, detail::cairoLibrary().cairo_surface_destroy);
    if (owned && cairo.cairo_surface_status(owned.get()) != CAIRO_STATUS_SUCCESS)
        owned.reset();
    return owned;
}

// A picture file's pixels as a surface, shown at `shownPixels` (output pixels; empty to keep
// it whole). PNGs go through Cairo's reader; JPEGs through the media layer's decoder, reduced
// by halves while they stay at least as large as shown. No surface for a file cut short or
// damaged.
SurfacePtr loadPicture(const media::StillImageFile& file, const ui::Size& shownPixels)
{
    if (file.format == media::StillImageFormat::Svg) {
        // A drawing has no pixels of its own: it is rendered as large as it is shown (as
        // declared when that is not known), in its own shape (the surface is drawn into the
        // picture's box, which stretches it only where the book does), within the pixels any
        // picture may hold.
        const media::AssetLimits limits;
        double width = file.width, height = file.height;
        if (shownPixels.width > 0 && shownPixels.height > 0 && width > 0 && height > 0) {
            const double scale = std::min(shownPixels.width / width, shownPixels.height / height);
            width = std::ceil(width * scale);
            height = std::ceil(height * scale);
        } else if (shownPixels.width > 0 && shownPixels.height > 0) {
            width = std::ceil(shownPixels.width);
            height = std::ceil(shownPixels.height);
        }
        const double side = limits.maxImageSide;
        double fit = std::min({ 1.0, side / width, side / height,
            std::sqrt(static_cast<double>(limits.maxImagePixels) / (width * height)) });
        width = std::max(1.0, std::floor(width * fit));
        height = std::max(1.0, std::floor(height * fit));
        return checked(detail::renderSvg(file.bytes, static_cast<int>(width), static_cast<int>(height)));
    }
    if (file.format == media::StillImageFormat::Png) {
        detail::PngBytes bytes { file.bytes };
        return checked(cairo.cairo_image_surface_create_from_png_stream(&detail::readPngBytes, &bytes));
    }
    const int halvings = media::jpegHalvingsFor(file.width, file.height, shownPixels.width, shownPixels.height);
    // Decoded straight into a surface that owns its pixels (a PDF keeps the surface it was
    // drawn from until its page is written). A JPEG is opaque, and as such Cairo copies its
    // pixels instead of blending them.
    SurfacePtr surface { nullptr, nullptr };
    auto decoded = media::decodeJpegInto(
        file.bytes,
        [&](int width, int height, size_t& rowPixels) -> uint32_t* {
            surface = checked(cairo.cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
            if (!surface)
                return nullptr;
            cairo.cairo_surface_flush(surface.get());
            rowPixels = static_cast<size_t>(cairo.cairo_image_surface_get_stride(surface.get())) / sizeof(uint32_t);
            return reinterpret_cast<uint32_t*>(cairo.cairo_image_surface_get_data(surface.get()));
        },
        {}, halvings);
    if (!decoded.ok())
        return { nullptr, nullptr };
    cairo.cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Pixels decoded elsewhere, copied into a surface of their own (a PDF keeps the surface it was
// drawn from until its page is written, and the image may go before).
SurfacePtr surfaceOf(const ui::ImagePixels& pixels)
{
    SurfacePtr surface = checked(cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height));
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
// (a PDF, where a picture keeps all its pixels for the printer).
ui::Size outputPixelsOf(cairo_t* cr, const ui::Size& size)
{
    if (cairo.cairo_surface_get_type(cairo.cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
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
    SurfacePtr picture = loadPicture(*file, shown);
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
    if (tint) {
        setColor(m_cr, *tint);
        cairo.cairo_mask_surface(m_cr, surface, 0, 0);
    } else {
        cairo.cairo_set_source_surface(m_cr, surface, 0, 0);
        // Small pictures scaled up stay smooth rather than blocky. A picture shown smaller
        // than its pixels is less than twice too large here (a JPEG comes reduced by halves),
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

std::shared_ptr<const DecodedPicture> DecodedPicture::decode(const media::StillImageFile& file, const ui::Size& shownPixels)
{
    SurfacePtr surface = loadPicture(file, shownPixels);
    if (!surface)
        return nullptr;
    std::shared_ptr<DecodedPicture> picture(new DecodedPicture());
    picture->m_surface = surface.release();
    picture->m_size = { double(file.width), double(file.height) };
    return picture;
}

DecodedPicture::~DecodedPicture()
{
    if (m_surface)
        cairo.cairo_surface_destroy(m_surface);
}

ui::Size DecodedPicture::pixelSize() const
{
    if (!m_surface)
        return {};
    return { double(cairo.cairo_image_surface_get_width(m_surface)), double(cairo.cairo_image_surface_get_height(m_surface)) };
}

double Canvas::faceWidth(const std::string& utf8, const ui::Font& font)
{
    if (utf8.empty())
        return 0;
    cairo.cairo_save(m_cr);
    std::string shown = utf8;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    // The runs are cut where the measured font lacks a letter, so it is the one selected (not
    // whatever the context last drew with, nor, before any, the system's default face).
    selectFont(m_cr, font);
    auto runs = faceRuns(m_cr, shown);
    std::vector<faces::ShapedPiece> pieces;
    if (faces::lineNeedsShaping(shown))
        pieces = faces::shapedLine(m_cr, runs, font);
    double advance = pieces.empty() ? runsAdvance(m_cr, runs, font) : faces::piecesAdvance(pieces);
    cairo.cairo_restore(m_cr);
    return advance;
}

// Selects the style's font and colour for a line whose top is `top`, and answers its
// baseline: the face's ascent and descent centred in the metric's line.
static double beginLine(cairo_t* cr, const TextStyle& style, double top)
{
    selectFont(cr, style.font);
    setColor(cr, style.color);
    cairo_font_extents_t extents;
    cairo.cairo_font_extents(cr, &extents);
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    return top + (lineHeight - (extents.ascent + extents.descent)) / 2 + extents.ascent;
}

// Moves the line's start to `left`, and answers the width it is drawn at: a face wider than
// the metric would run the line past its view, so the line keeps its height and is narrowed
// instead, as a condensed cut of the face.
static double placeLine(cairo_t* cr, double left, double drawn, double maxWidth)
{
    cairo.cairo_translate(cr, left, 0);
    if (maxWidth >= 0 && drawn > maxWidth && drawn > 0) {
        cairo.cairo_scale(cr, maxWidth / drawn, 1);
        return maxWidth;
    }
    return drawn;
}

double Canvas::drawLine(const std::string& utf8, const TextStyle& style, ui::Point origin, double maxWidth)
{
    if (utf8.empty())
        return 0;
    cairo.cairo_save(m_cr);
    double baseline = beginLine(m_cr, style, origin.y);

    // The line is set in the face's own advances from the metric's origin (a word keeps its
    // face's shape and spacing instead of being fitted to the metric's word widths); the
    // letters the face lacks in the fallback face, as a system's font cascade sets them.
    std::string shown = utf8;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    auto runs = faceRuns(m_cr, shown);
    // A line in a joining script, or one that reads right to left, is shaped and put in
    // reading order; any other is set letter by letter in its faces.
    std::vector<faces::ShapedPiece> pieces;
    if (faces::lineNeedsShaping(shown))
        pieces = faces::shapedLine(m_cr, runs, style.font);
    double drawn = pieces.empty() ? runsAdvance(m_cr, runs, style.font) : faces::piecesAdvance(pieces);
    drawn = placeLine(m_cr, origin.x, drawn, maxWidth);
    if (!style.color.isClear() && !pieces.empty()) {
        double pen = 0;
        for (auto& piece : pieces) {
            selectRunFace(m_cr, { {}, piece.face }, style.font);
            for (auto& glyph : piece.glyphs) {
                glyph.x += pen;
                glyph.y += baseline;
            }
            cairo.cairo_show_glyphs(m_cr, piece.glyphs.data(), static_cast<int>(piece.glyphs.size()));
            pen += piece.advance;
        }
    } else if (!style.color.isClear()) {
        cairo.cairo_move_to(m_cr, 0, baseline);
        for (const auto& run : runs) {
            // Each run goes on from where the one before left the current point.
            selectRunFace(m_cr, run, style.font);
            cairo.cairo_show_text(m_cr, run.text.c_str());
        }
    }
    cairo.cairo_restore(m_cr);
    return drawn;
}

double Canvas::drawGlyphs(const std::vector<PlacedGlyph>& glyphs, const TextStyle& style, ui::Point origin, double maxWidth)
{
    if (glyphs.empty())
        return 0;
    cairo.cairo_save(m_cr);
    double baseline = beginLine(m_cr, style, origin.y);
    std::vector<cairo_glyph_t> placed;
    placed.reserve(glyphs.size());
    double pen = 0;
    for (const auto& glyph : glyphs) {
        placed.push_back({ glyph.glyph, pen + glyph.xOffset, baseline - glyph.yOffset });
        pen += glyph.advance;
    }
    double drawn = placeLine(m_cr, origin.x, pen, maxWidth);
    if (!style.color.isClear())
        cairo.cairo_show_glyphs(m_cr, placed.data(), static_cast<int>(placed.size()));
    cairo.cairo_restore(m_cr);
    return drawn;
}

std::vector<char32_t> codePointsWithoutGlyph(const std::string& utf8, const ui::Font& font)
{
    std::vector<char32_t> missing;
    if (!detail::loadCairo())
        return missing;
    SurfacePtr surface(cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), detail::cairoLibrary().cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&::cairo_destroy)> cr(cairo.cairo_create(surface.get()), detail::cairoLibrary().cairo_destroy);
    selectFont(cr.get(), font);
    // Asked of the faces drawLine sets each run in, so a letter counts as missing only when
    // neither the font's face nor the fallback found for it draws it.
    for (const auto& run : faceRuns(cr.get(), utf8)) {
        selectRunFace(cr.get(), run, font);
        for (size_t offset = 0; offset < run.text.size();) {
            size_t start = offset;
            char32_t codePoint = base::decodeUtf8(run.text, offset);
            if (offset <= start)
                break;
            if (drawsNoGlyph(codePoint) || std::find(missing.begin(), missing.end(), codePoint) != missing.end())
                continue;
            if (lacksGlyph(cr.get(), run.text.substr(start, offset - start)))
                missing.push_back(codePoint);
        }
    }
    return missing;
}

namespace {

ui::TextAlignment resolved(const TextStyle& style)
{
    if (style.alignment == ui::TextAlignment::Natural || style.alignment == ui::TextAlignment::Justified)
        return style.rightToLeft ? ui::TextAlignment::Right : ui::TextAlignment::Left;
    return style.alignment;
}

// Where a line of the width starts in the rectangle.
double alignedX(ui::TextAlignment alignment, const ui::Rect& rect, double width)
{
    if (alignment == ui::TextAlignment::Center)
        return rect.origin.x + (rect.size.width - width) / 2;
    if (alignment == ui::TextAlignment::Right)
        return rect.origin.x + rect.size.width - width;
    return rect.origin.x;
}

// The room a line has in the rectangle: its width, or no limit for a rectangle without one.
double roomIn(const ui::Rect& rect)
{
    return rect.size.width > 0 ? rect.size.width : std::numeric_limits<double>::infinity();
}

} // namespace

double alignedLineStart(const TextStyle& style, const ui::Rect& rect, double lineWidth)
{
    return alignedX(resolved(style), rect, lineWidth);
}

void Canvas::drawLines(const std::vector<std::string>& lines, const TextStyle& style, const ui::Rect& rect)
{
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    double y = rect.origin.y;
    ui::TextAlignment alignment = resolved(style);
    double room = roomIn(rect);
    for (const auto& line : lines) {
        // Aligned by the width the face draws, so a centred line sits in the middle.
        double width = std::min(faceWidth(line, style.font), room);
        drawLine(line, style, { alignedX(alignment, rect, width), y }, room);
        y += lineHeight;
    }
}

namespace {

// One run's part of a line of attributed text, in the run's style.
struct StyledPiece {
    std::string text;
    TextStyle style;
    double y;
    double width;
};

// The line's pieces as they stand on the screen from left to right, each cut where the
// reading way changes inside it.
std::vector<StyledPiece> inReadingOrder(const std::vector<StyledPiece>& pieces)
{
    std::vector<std::string> texts;
    for (const auto& piece : pieces)
        texts.push_back(piece.text);
    std::vector<StyledPiece> ordered;
    for (auto& [index, text] : faces::piecesInReadingOrder(texts)) {
        ordered.push_back(pieces[index]);
        ordered.back().text = std::move(text);
    }
    return ordered;
}

} // namespace

void Canvas::drawAttributedLines(const base::AttributedString& text, const std::vector<ui::TextMetrics::TextLine>& lines,
    const TextStyle& style, const ui::Rect& rect)
{
    ui::TextAlignment alignment = resolved(style);
    double room = roomIn(rect);
    auto runs = text.runs();
    double top = rect.origin.y;
    for (const auto& line : lines) {
        std::vector<StyledPiece> pieces;
        double width = 0;
        for (const auto& run : runs) {
            size_t start = std::max(run.range.location, line.range.location);
            size_t end = std::min(run.range.end(), line.range.end());
            if (start >= end)
                continue;
            StyledPiece piece { text.substring({ start, end - start }).string(), style, 0, 0 };
            piece.style.alignment = ui::TextAlignment::Left;
            if (run.attributes.font)
                piece.style.font = ui::fontFromAttr(*run.attributes.font, style.font);
            if (run.attributes.foregroundColor)
                piece.style.color = ui::colorFromAttr(*run.attributes.foregroundColor);
            // Each piece sits in a box of its own line height standing on the line's
            // common bottom, lifted by its baseline offset.
            double offset = run.attributes.baselineOffset.value_or(0);
            piece.y = top + line.unshiftedBottom - offset - ui::TextMetrics::lineHeight(piece.style.font);
            pieces.push_back(std::move(piece));
        }
        pieces = inReadingOrder(pieces);
        for (auto& piece : pieces) {
            piece.width = faceWidth(piece.text, piece.style.font);
            width += piece.width;
        }
        // The runs share one narrowing when the face sets the line wider than its room.
        double narrowing = width > room && width > 0 ? room / width : 1;
        double x = alignedX(alignment, rect, width * narrowing);
        cairo.cairo_save(m_cr);
        cairo.cairo_translate(m_cr, x, 0);
        cairo.cairo_scale(m_cr, narrowing, 1);
        if (narrowing < 1) {
            // Narrowed, the face's advances fit other pixels: the line is narrowed once more
            // by what it measures at its own scale, so it stays in its room.
            double narrowed = 0;
            for (const auto& piece : pieces)
                narrowed += faceWidth(piece.text, piece.style.font);
            if (narrowed * narrowing > room && narrowed > 0)
                cairo.cairo_scale(m_cr, room / (narrowed * narrowing), 1);
        }
        double at = 0;
        for (const auto& piece : pieces) {
            // A run goes on where the one before it was drawn to: the face's advances are
            // fitted to the pixels at the scale the line is drawn at, which the narrowing
            // changes, so a width measured before it would let a run eat the space before it.
            at += drawLine(piece.text, piece.style, { at, piece.y });
        }
        cairo.cairo_restore(m_cr);
        top += line.height;
    }
}

void Canvas::drawText(const std::string& utf8, const TextStyle& style, const ui::Rect& rect)
{
    auto lines = ui::TextMetrics::wrapLines(utf8, style.font, rect.size.width);
    double lineHeight = ui::TextMetrics::lineHeight(style.font);
    if (lineHeight > 0) {
        size_t fitting = static_cast<size_t>(std::max(0.0, std::floor(rect.size.height / lineHeight)));
        if (lines.size() > fitting)
            lines.resize(fitting);
    }
    drawLines(lines, style, rect);
}

void Canvas::drawRotatedText(const std::string& utf8, const TextStyle& style, ui::Point center, double radians)
{
    double width = faceWidth(utf8, style.font);
    double height = ui::TextMetrics::lineHeight(style.font);
    cairo.cairo_save(m_cr);
    cairo.cairo_translate(m_cr, center.x, center.y);
    cairo.cairo_rotate(m_cr, radians);
    drawLine(utf8, style, { -width / 2, -height / 2 });
    cairo.cairo_restore(m_cr);
}

std::optional<std::string> fontFileFor(const ui::Font& font)
{
    auto file = ui::FontRegistry::shared().fileOfFace(font.name());
    if (!file)
        return std::nullopt;
    // A weight or slant the face does not have is left to the system's closest face, which
    // can give it.
    bool italic = false;
    ui::FontWeight weight = ui::fontWeightFromFaceName(font.name(), &italic);
    if (weight != font.weight() || italic != font.isItalic())
        return std::nullopt;
    return file;
}

namespace {

const std::string ellipsis = "\xE2\x80\xA6";

// The longest start of the text that leaves room for "…" in the width, with the "…".
std::string cutWithEllipsis(const std::string& utf8, const ui::Font& font, double width)
{
    std::u16string units = base::utf8ToUtf16(utf8);
    double budget = width - ui::TextMetrics::widthOfLine(ellipsis, font);
    double used = 0;
    size_t kept = 0;
    while (kept < units.size()) {
        double advance = ui::TextMetrics::advanceOfUnit(units[kept], font);
        if (used + advance > budget)
            break;
        used += advance;
        ++kept;
    }
    // Never end on half of a surrogate pair.
    if (kept > 0 && units[kept - 1] >= 0xD800 && units[kept - 1] <= 0xDBFF)
        --kept;
    // The "…" follows the last word, not the space after it.
    while (kept > 0 && units[kept - 1] == u' ')
        --kept;
    return base::utf16ToUtf8(units.substr(0, kept)) + ellipsis;
}

} // namespace

std::string truncateToWidth(const std::string& utf8, const ui::Font& font, double width)
{
    if (ui::TextMetrics::widthOfLine(utf8, font) <= width)
        return utf8;
    return cutWithEllipsis(utf8, font, width);
}

std::string endWithEllipsis(const std::string& utf8, const ui::Font& font, double width)
{
    std::string ended = utf8;
    while (!ended.empty() && ended.back() == ' ')
        ended.pop_back();
    ended += ellipsis;
    if (ui::TextMetrics::widthOfLine(ended, font) <= width)
        return ended;
    return cutWithEllipsis(utf8, font, width);
}

} // namespace print
