#pragma once

// HarfBuzz, which shapes the letters of joining and stacking scripts (Arabic joins, Indic
// letters reorder and stack). Opened on the first text that needs it (base::openSharedLibrary):
// a process that never sets such text never maps it. Its headers give the types; calls go
// through the table.

#include <hb.h>

namespace print {

#define LECTORO_HARFBUZZ_FUNCTIONS(X)                                                                                \
    X(hb_blob_create_from_file) X(hb_blob_destroy) X(hb_face_create) X(hb_face_destroy) X(hb_face_get_upem)        \
    X(hb_font_create) X(hb_font_destroy) X(hb_font_set_scale) X(hb_buffer_create) X(hb_buffer_destroy)             \
    X(hb_buffer_add_utf8) X(hb_buffer_set_direction) X(hb_buffer_guess_segment_properties)                        \
    X(hb_buffer_get_direction) X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) X(hb_shape)          \
    X(hb_buffer_allocation_successful)

struct HarfBuzz {
#define LECTORO_HARFBUZZ_SLOT(name) decltype(&::name) name = nullptr;
    LECTORO_HARFBUZZ_FUNCTIONS(LECTORO_HARFBUZZ_SLOT)
#undef LECTORO_HARFBUZZ_SLOT
};

// The library, opened on the first call; null when it cannot be (text is then set letter by
// letter, as before it was shaped).
const HarfBuzz* harfBuzz();

} // namespace print
