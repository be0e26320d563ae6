// Pictures decoded ahead of their painting (DecodedPicture), and the surfaces the canvas and
// they decode picture files into (PictureSurfaces.h).

#include "platform/print/Canvas.h"

#include "platform/media/StillImage.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/PictureSurfaces.h"
#include "platform/print/SvgPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace print {

namespace detail {

// Takes ownership of a Cairo surface and frees it with Cairo's destroy; a surface in an error
// state is dropped at once, so callers only need to test for null.
PictureSurface ownedSurface(cairo_surface_t* surface)
{
    PictureSurface owned(surface, detail::cairoLibrary().cairo_surface_destroy);
    // Cairo's create functions report failure through the surface's status rather than by
    // returning null, so both checks are needed.
    if (owned && cairo.cairo_surface_status(owned.get()) != CAIRO_STATUS_SUCCESS)
        owned.reset();
    return owned;
}

PictureSurface decodedSurface(const media::StillImageFile& file, media::PixelSize size)
{
    PictureSurface surface { nullptr, nullptr };
    // The decoder reports the picture's width, height and opacity and receives back a pixel
    // buffer, with `rowPixels` set to the row length in pixels.
    auto decoded = media::decodeStillImageInto(file, size, [&](int width, int height, bool opaque, size_t& rowPixels) -> uint32_t* {
        // An opaque picture gets RGB24, which has no alpha for the decoder to fill; any other
        // picture gets premultiplied ARGB32.
        surface = ownedSurface(cairo.cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height));
        if (!surface)
            return nullptr;
        // Flushed before the decoder writes into Cairo's memory directly.
        cairo.cairo_surface_flush(surface.get());
        // The stride is in bytes and each pixel is four: a stride of 4000 gives rows of 1000
        // pixels.
        rowPixels = static_cast<size_t>(cairo.cairo_image_surface_get_stride(surface.get())) / sizeof(uint32_t);
        return reinterpret_cast<uint32_t*>(cairo.cairo_image_surface_get_data(surface.get()));
    });
    // A surface can exist even though the decode failed part way, so both results are checked.
    if (!decoded.ok() || !surface)
        return { nullptr, nullptr };
    // Tells Cairo its pixels were changed from outside, so it drops anything it cached from them.
    cairo.cairo_surface_mark_dirty(surface.get());
    return surface;
}

PictureSurface loadPictureSurface(const media::StillImageFile& file, const ui::Size& shownPixels)
{
    // A drawing is rendered directly at the size it is shown at.
    if (file.format == media::StillImageFormat::Svg)
        return ownedSurface(renderSvgPicture(file, shownPixels));
    // Other non-JPEG formats are decoded at their full size.
    if (file.format != media::StillImageFormat::Jpeg)
        return decodedSurface(file, { file.width, file.height });
    // Reduced by halves only: the canvas draws it into its place with Cairo's own filter.
    const int halvings = media::jpegHalvingsFor(file.width, file.height, shownPixels.width, shownPixels.height);
    // The size is rounded up: with 2 halvings the shrink is 4, so 4001 × 3000 becomes 1001 × 750.
    const int shrink = 1 << halvings;
    return decodedSurface(file, { (file.width + shrink - 1) / shrink, (file.height + shrink - 1) / shrink });
}

} // namespace detail

namespace {

// A rendered drawing no larger than the screen shows it (media::heldPictureSize), brought down
// from the size it was rendered at; as it is when it is that small already or nothing is
// shown in pixels.
detail::PictureSurface reducedDrawing(detail::PictureSurface surface, const ui::Size& shownPixels)
{
    // `!(x > 0)` also rejects NaN, so a missing or unusable shown size keeps the drawing as it is.
    if (!surface || !(shownPixels.width > 0) || !(shownPixels.height > 0))
        return surface;
    const double width = cairo.cairo_image_surface_get_width(surface.get());
    const double height = cairo.cairo_image_surface_get_height(surface.get());
    const auto held = media::heldPictureSize(int(width), int(height), shownPixels.width, shownPixels.height);
    const int reducedWidth = held.width, reducedHeight = held.height;
    // Only ever shrinks: when the held size is not smaller in either direction, the drawing is
    // kept.
    if (reducedWidth >= width && reducedHeight >= height)
        return surface;
    detail::PictureSurface reduced = detail::ownedSurface(cairo.cairo_image_surface_create(
        cairo.cairo_image_surface_get_format(surface.get()), reducedWidth, reducedHeight));
    // Every failure returns the unreduced drawing, so the caller still gets a picture it can use.
    if (!reduced)
        return surface;
    cairo_t* cr = cairo.cairo_create(reduced.get());
    // For example, 2000 × 1000 held at 1000 × 500 gives a scale of 0.5 in each direction.
    cairo.cairo_scale(cr, reducedWidth / width, reducedHeight / height);
    cairo.cairo_set_source_surface(cr, surface.get(), 0, 0);
    // SOURCE copies the pixels, alpha included, instead of blending them over the new surface.
    cairo.cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Every source pixel counts towards the one it shrinks into: a fine pattern averages
    // rather than shimmering; the edge carries on rather than fading to clear.
    cairo.cairo_pattern_set_filter(cairo.cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo.cairo_pattern_set_extend(cairo.cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo.cairo_paint(cr);
    // The status is read before the context is destroyed, because it cannot be read afterwards.
    const bool drawn = cairo.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo.cairo_destroy(cr);
    if (!drawn)
        return surface;
    cairo.cairo_surface_flush(reduced.get());
    return reduced;
}

} // namespace

std::shared_ptr<const DecodedPicture> DecodedPicture::decode(const media::StillImageFile& file, const ui::Size& shownPixels)
{
    // Decoded straight at the size it is held at: a page of photographs holds a screenful of
    // pixels each rather than their cameras' sizes, and never one at its full size on the way.
    detail::PictureSurface surface = file.format == media::StillImageFormat::Svg
        ? reducedDrawing(detail::loadPictureSurface(file, shownPixels), shownPixels)
        : detail::decodedSurface(file, media::heldPictureSize(file.width, file.height, shownPixels.width, shownPixels.height));
    // Null on any decode failure; callers get no half-built picture.
    if (!surface)
        return nullptr;
    std::shared_ptr<DecodedPicture> picture(new DecodedPicture());
    // Ownership passes to the raw member, which the destructor frees.
    picture->m_surface = surface.release();
    // `m_size` is the file's own size, not the decoded one; `pixelSize` reports the pixels
    // actually held.
    picture->m_size = { double(file.width), double(file.height) };
    return picture;
}

std::shared_ptr<const DecodedPicture> DecodedPicture::decodeDrawing(const std::vector<const media::StillImageFile*>& layers,
    const ui::Rect& viewBox, const std::vector<DrawingPart>& parts, const ui::Size& shownPixels)
{
    std::vector<detail::PictureSurface> rendered;
    const media::StillImageFile* sized = nullptr;
    // A null layer still takes a slot, so the index of each rendered layer lines up with `parts`.
    for (const auto* layer : layers) {
        rendered.push_back(layer ? detail::loadPictureSurface(*layer, shownPixels) : detail::PictureSurface { nullptr, nullptr });
        // The first layer that loads sets the picture's size; when none loads, there is nothing to
        // draw.
        if (rendered.back() && !sized)
            sized = layer;
    }
    if (!sized || viewBox.width() <= 0 || viewBox.height() <= 0)
        return nullptr;
    // Because `sized` is set, at least one surface is non-null, so `first` is never null past this
    // loop.
    detail::PictureSurface* first = nullptr;
    for (auto& surface : rendered) {
        if (surface && !first)
            first = &surface;
    }
    const double width = cairo.cairo_image_surface_get_width(first->get());
    const double height = cairo.cairo_image_surface_get_height(first->get());
    // The canvas takes the first loaded layer's pixel size; every layer is painted at the origin,
    // unscaled.
    detail::PictureSurface whole = detail::ownedSurface(cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
    if (!whole)
        return nullptr;
    // Fits the view box inside the canvas and centres it: an 800 × 600 canvas with a 400 × 400
    // view box at the origin gives scale 1.5, left 100 and top 0.
    const double scale = std::min(width / viewBox.width(), height / viewBox.height());
    const double left = (width - viewBox.width() * scale) / 2 - viewBox.minX() * scale;
    const double top = (height - viewBox.height() * scale) / 2 - viewBox.minY() * scale;
    cairo_t* cr = cairo.cairo_create(whole.get());
    auto drawPart = [&](const DrawingPart& part) {
        const auto& m = part.transform;
        // The square root of the transform's determinant is its mean scale: doubling both axes
        // gives a determinant of 4 and a stretch of 2.
        const double stretch = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
        if (!part.file || part.rect.width() <= 0 || part.rect.height() <= 0 || !(stretch > 0) || !std::isfinite(stretch))
            return;
        // Asks for the part's pixels at the size it will cover on the canvas, so it is decoded
        // neither too small nor much too large.
        detail::PictureSurface pixels = detail::loadPictureSurface(*part.file, ui::Size { part.rect.width() * scale * stretch, part.rect.height() * scale * stretch });
        if (!pixels)
            return;
        const double own = cairo.cairo_image_surface_get_width(pixels.get());
        const double ownHeight = cairo.cairo_image_surface_get_height(pixels.get());
        if (own <= 0 || ownHeight <= 0)
            return;
        const ui::Rect& place = part.rect;
        // Factors from the picture's pixels to its place in view-box units.
        double sx = place.width() / own, sy = place.height() / ownHeight;
        if (!part.stretched)
            sx = sy = part.slice ? std::max(sx, sy) : std::min(sx, sy);
        const double x = place.minX() + (place.width() - own * sx) * part.alignX;
        // The leftover space is shared by the alignment: a place 100 wide holding a picture 75
        // wide with alignX 0.5 starts 12.5 in.
        const double y = place.minY() + (place.height() - ownHeight * sy) * part.alignY;
        // Saved and restored so the transforms and clip of one part do not carry over to the next
        // part or layer.
        cairo.cairo_save(cr);
        cairo.cairo_translate(cr, left, top);
        cairo.cairo_scale(cr, scale, scale);
        cairo_matrix_t transform;
        cairo.cairo_matrix_init(&transform, m[0], m[1], m[2], m[3], m[4], m[5]);
        cairo.cairo_transform(cr, &transform);
        cairo.cairo_rectangle(cr, place.minX(), place.minY(), place.width(), place.height());
        // The clip is set in view-box units, after the part's own transform, so a sliced picture
        // is cut off at its place.
        cairo.cairo_clip(cr);
        cairo.cairo_translate(cr, x, y);
        cairo.cairo_scale(cr, sx, sy);
        cairo.cairo_set_source_surface(cr, pixels.get(), 0, 0);
        cairo.cairo_pattern_set_filter(cairo.cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo.cairo_paint(cr);
        cairo.cairo_restore(cr);
    };
    // Part i is drawn right after layer i, above it and below the next layer; parts are only drawn
    // for indices that have a layer slot.
    for (size_t index = 0; index < rendered.size(); ++index) {
        if (rendered[index]) {
            cairo.cairo_set_source_surface(cr, rendered[index].get(), 0, 0);
            cairo.cairo_paint(cr);
        }
        if (index < parts.size())
            drawPart(parts[index]);
    }
    const bool drawn = cairo.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo.cairo_destroy(cr);
    if (!drawn)
        return nullptr;
    cairo.cairo_surface_flush(whole.get());
    std::shared_ptr<DecodedPicture> picture(new DecodedPicture());
    picture->m_surface = whole.release();
    // Like `decode`, the picture reports the first loaded layer's file size as its size.
    picture->m_size = { double(sized->width), double(sized->height) };
    return picture;
}

DecodedPicture::~DecodedPicture()
{
    if (m_surface)
        cairo.cairo_surface_destroy(m_surface);
}

ui::Size DecodedPicture::pixelSize() const
{
    // An empty size when no surface is held.
    if (!m_surface)
        return {};
    return { double(cairo.cairo_image_surface_get_width(m_surface)), double(cairo.cairo_image_surface_get_height(m_surface)) };
}

} // namespace print
