#pragma once

// Picture files' pixels as Cairo surfaces, shared by the canvas (which draws a file as an
// image view shows it) and DecodedPicture (which holds a page's picture at the size shown).

#include "platform/media/StillImage.h"
#include "platform/print/CairoLibrary.h"
#include "platform/ui/Geometry.h"

#include <memory>

namespace print::detail {

using PictureSurface = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;

// The surface owned, or none when Cairo made it in an error state (or made none).
PictureSurface ownedSurface(cairo_surface_t*);

// A JPEG's or PNG's pixels at `size` (media::decodeStillImageInto), straight into a surface
// that owns them: RGB24 for an opaque picture, which Cairo then copies rather than blends.
PictureSurface decodedSurface(const media::StillImageFile&, media::PixelSize size);

// A picture file's pixels as a surface, shown at `shownPixels` (output pixels; empty to keep
// it whole): a drawing rendered at that size (SvgPicture.h), a PNG whole, a JPEG reduced by
// halves while it stays at least as large as shown. None for a file cut short or damaged.
PictureSurface loadPictureSurface(const media::StillImageFile&, const ui::Size& shownPixels);

} // namespace print::detail
