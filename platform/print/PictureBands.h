#pragma once

// Inside the print layer: an opaque picture written from its recording a band of rows at a
// time. A whole picture's surface (12.6 MB for a pad's screen at scale 2) is new memory that
// the first fill touches page by page, and on a virtual machine those faults cost more than
// the painting; a band's few rows are touched once and stay in the cache between their
// painting and their encoding.

#include "platform/base/Error.h"

#include <optional>
#include <string>

struct _cairo_surface;

namespace print::detail {

// Plays `recording` (a picture of width x height pixels, recorded at its pixel scale) back a
// band of rows at a time into one small block of memory and writes it to `path` as an RGB PNG,
// each band encoded on a worker while the next is played. Nothing, with the file unfinished,
// when a pixel turns out not to be opaque: the caller paints the picture whole then.
std::optional<base::Result<void>> writeRecordingInBands(_cairo_surface* recording, int width, int height,
    const std::string& path);

} // namespace print::detail
