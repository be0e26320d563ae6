#pragma once

// Inside the print layer: SVG drawings a book names, rendered by librsvg, opened when the first
// drawing is painted (base::openSharedLibrary), as Cairo is.
//
// A drawing is rendered from its bytes alone, with no file or address to resolve names
// against: librsvg then loads nothing a drawing names outside itself (other files, the
// network), so a reference to one draws nothing of it. Only data: addresses, which hold what
// they show, are drawn.

#include <string_view>

struct _cairo_surface;

namespace print::detail {

// The drawing scaled to fit `width` by `height` pixels (as its preserveAspectRatio says), in a
// new ARGB32 surface the caller owns; null when the bytes are not a drawing librsvg reads,
// its drawing fails, or librsvg cannot be loaded.
_cairo_surface* renderSvg(std::string_view bytes, int width, int height);

} // namespace print::detail
