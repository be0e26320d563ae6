#pragma once

// Inside the print layer: SVG drawings a book names, rendered by librsvg, opened when the first
// drawing is painted (base::openSharedLibrary), as Cairo is.
//
// A drawing is rendered from its bytes alone, with no file or address to resolve names
// against: librsvg then loads nothing a drawing names outside itself (other files, the
// network), so a reference to one draws nothing of it. A picture held in a data: address
// would be decoded by librsvg's own loaders, past the limits every other picture is held to
// (a few bytes can claim a picture of gigabytes), and an entity declared in the drawing could
// spell such an address where no check sees it: a drawing that holds either is not drawn, and
// its book shows the alt text as for any picture that cannot be drawn. So does a drawing of more
// elements than a book's illustration holds (media::mostSvgElements), which librsvg would keep
// hundreds of megabytes for: counted on its bytes before anything reads it as a tree.

#include <string_view>

struct _cairo_surface;

namespace media {
struct StillImageFile;
}
namespace ui {
struct Size;
}

namespace print::detail {

// The drawing rendered by librsvg in a new ARGB32 surface the caller owns: as large as it is
// shown (`shownPixels`, output pixels; empty for its declared size), in its own shape, within
// the pixels any picture may hold. Null when the bytes are not a drawing librsvg reads, its
// drawing fails, it draws nothing at all (everything it held named something outside it),
// or librsvg cannot be loaded: its book then shows the alt text.
_cairo_surface* renderSvgPicture(const media::StillImageFile& file, const ui::Size& shownPixels);

// Whether the drawing names no picture in a data: address and declares no entity (see above),
// and holds no more elements than media::mostSvgElements.
bool svgIsSelfContained(std::string_view bytes);

} // namespace print::detail
