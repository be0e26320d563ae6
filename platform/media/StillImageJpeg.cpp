#include "platform/media/StillImageJpeg.h"

#include "platform/media/MediaError.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <string>

// The classic libjpeg API: jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace media::detail {

base::Result<OrientedRows> orientedRowsFrom(
    const JpegDestination& destination, base::PictureOrientation orientation, int width, int height)
{
    const bool swapped = base::swapsSides(orientation);
    const int shownWidth = swapped ? height : width;
    const int shownHeight = swapped ? width : height;
    size_t rowPixels = 0;
    uint32_t* rows = destination(shownWidth, shownHeight, rowPixels);
    if (!rows || rowPixels < static_cast<size_t>(shownWidth))
        return mediaError(errorUnknown, "No room for the picture's pixels");
    return OrientedRows(rows, rowPixels, orientation, width, height);
}

RowsFor orientedRowsInto(const JpegDestination& destination, base::PictureOrientation orientation, std::optional<OrientedRows>& held)
{
    return [&destination, orientation, &held](int width, int height) -> base::Result<RowSink*> {
        auto rows = orientedRowsFrom(destination, orientation, width, height);
        if (!rows.ok())
            return rows.error();
        held.emplace(std::move(rows.value()));
        return &*held;
    };
}

namespace {

// libjpeg reports an error by calling the error manager's error_exit, which must not return.
// Ours keeps the message and jumps back to the one setjmp of guarded() below, over libjpeg's
// own frames (C, nothing to destroy) and the step lambda's (which holds nothing).
struct JpegErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// A warning (level -1) is libjpeg meeting damaged image data and carrying on: a scan cut short
// or hitting a marker is filled out with grey, a bad code skipped. A damaged file gives an
// error, never half a picture, so those stop the decoding as errors do. Only the warnings about
// a file's labels (an unknown JFIF revision, an Adobe transform code it does not know) leave
// the pixels whole and are let pass. Trace messages (level 0 and up) are not warnings.
void stopOnDamage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM)
        return;
    stopOnError(info);
}

void sayNothing(j_common_ptr) { }

// Runs one libjpeg call: false when it stopped on an error (the message in `errors`). The
// setjmp is here and nowhere else, and between it and any longjmp there are only libjpeg's
// frames and the step's, so no C++ object is skipped over; what the step changes it changes
// through references to the caller's objects, which keep their values after the jump.
template <class Step> bool guarded(JpegErrors& errors, const Step& step)
{
    if (setjmp(errors.jump))
        return false;
    step();
    return true;
}

// A decompressor that is destroyed however the decoding ends.
struct Decompressor {
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    bool created = false;

    Decompressor()
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = stopOnError;
        errors.manager.emit_message = stopOnDamage;
        errors.manager.output_message = sayNothing;
    }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    base::Error failure() const
    {
        if (errors.manager.msg_code == JERR_OUT_OF_MEMORY)
            return mediaError(errorUnknown, std::string("No memory to decode the picture: ") + errors.message);
        return mediaError(
            errorFileFailedToParse, std::string("The picture is damaged: its image data cannot be decoded (") + errors.message + ")");
    }
};

// The pixel order of ARGB32 (one native-endian word, alpha high) as bytes in memory: libjpeg
// writes it straight into the destination's rows, alpha 255.
constexpr J_COLOR_SPACE argbInMemory = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// A row of Adobe CMYK as libjpeg gives it (YCCK turned into CMYK by libjpeg): Adobe stores ink
// inverted, so each value is how much of its colour's light is left, and black's scales all
// three.
void convertInk(const uint8_t* ink, uint32_t* pixel, int width)
{
    auto lit = [](uint32_t value, uint32_t black) { return (value * black + 127) / 255; };
    for (int x = 0; x < width; ++x, ink += 4) {
        const uint32_t black = ink[3];
        pixel[x] = 0xFF000000u | (lit(ink[0], black) << 16) | (lit(ink[1], black) << 8) | lit(ink[2], black);
    }
}

} // namespace

base::Result<void> decodeEightBitJpeg(std::string_view bytes, const JpegMarkers& markers, int halvings,
    const RowsFor& rowsFor, const AssetLimits& limits)
{
    Decompressor jpeg;
    jpeg_decompress_struct& info = jpeg.info;
    if (!guarded(jpeg.errors, [&] { jpeg_create_decompress(&info); }))
        return jpeg.failure();
    jpeg.created = true;
    // Only a progressive picture's coefficient store is counted here (libjpeg's "virtual
    // arrays"); the walk has held it to this already, and libjpeg stops past it, having no
    // disk to spill to.
    info.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(
        std::max<int64_t>(limits.maxImagePixels, 0) * 4 + (int64_t { 4 } << 20), LONG_MAX));
    // Only the image, up to its end-of-image marker: what follows it is not the picture's.
    if (!guarded(jpeg.errors, [&] {
            jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(markers.end));
            jpeg_read_header(&info, TRUE);
        }))
        return jpeg.failure();
    if (info.data_precision != 8 || static_cast<int>(info.image_width) != markers.width
        || static_cast<int>(info.image_height) != markers.height || info.num_components != markers.components)
        return damaged("its frame header reads differently");
    const bool ink = info.num_components == 4;
    if (ink) {
        // The walk let four components through only with an Adobe segment naming them.
        info.jpeg_color_space = markers.adobeTransform == 0 ? JCS_CMYK : JCS_YCCK;
        info.out_color_space = JCS_CMYK;
    } else {
        info.out_color_space = argbInMemory;
    }
    info.scale_num = 1;
    info.scale_denom = 1u << halvings;
    info.dct_method = JDCT_ISLOW;
    if (!guarded(jpeg.errors, [&] { jpeg_start_decompress(&info); }))
        return jpeg.failure();
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    if (width != reducedSide(markers.width, halvings) || height != reducedSide(markers.height, halvings))
        return damaged("its image data does not match its frame header");
    auto rows = rowsFor(width, height);
    if (!rows.ok())
        return rows.error();
    RowSink& sink = *rows.value();
    std::vector<uint8_t> inkRow(ink ? static_cast<size_t>(width) * 4 : 0);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = ink ? inkRow.data() : reinterpret_cast<JSAMPROW>(sink.row(y));
        JDIMENSION read = 0;
        if (!guarded(jpeg.errors, [&] { read = jpeg_read_scanlines(&info, &row, 1); }))
            return jpeg.failure();
        if (read != 1)
            return damaged("its image data ends before its last row");
        if (ink)
            convertInk(inkRow.data(), sink.row(y), width);
        sink.finish(y);
    }
    if (!guarded(jpeg.errors, [&] { jpeg_finish_decompress(&info); }))
        return jpeg.failure();
    return {};
}

} // namespace media::detail
