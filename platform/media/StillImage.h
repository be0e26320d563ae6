#pragma once

// Pictures a book names (JPEG, PNG, GIF, WebP and SVG files, or the bytes of a data: URL),
// read for painting. Every file is hostile: it is
// read through the layer's own open (a regular file, up to maxBytesReadPerFile), its declared
// size is checked against maxImageSide and maxImagePixels before a pixel is allocated, and a
// JPEG is decoded only when its markers are whole from the start of the image to its end, so a
// truncated or damaged file gives an error, never half a picture.
//
// PNG pixels are left to the painter's own PNG reader, and an SVG drawing to the painter's SVG
// renderer, which is given its bytes and nothing else (StillImageSvg.h reads its size here); JPEGs are decoded here into ARGB: YCbCr
// and grey, RGB, and Adobe CMYK and YCCK (ink turned into RGB from its stored, inverted values).
// 8-bit pictures, nearly all there are, are decoded by libjpeg (StillImageJpeg.cpp), linked, so
// showing a picture never loads FFmpeg and the codec libraries it brings; any damage libjpeg
// meets in the image data is an error, where libjpeg would fill in grey and carry on. 12-bit
// pictures go to FFmpeg's JPEG decoder (FFmpegLibrary.h), loaded when the first one is decoded.
// A photo is shown the way its camera's orientation tag says (the first Exif segment before
// the frame header), turned or mirrored upright as it is decoded. A GIF shows its first frame
// (libgif, StillImageGif.cpp) and a WebP its only or first frame (libwebp, StillImageWebp.cpp),
// each decoded whole within the same limits and then brought down by area as a PNG is.

#include "platform/base/Error.h"
#include "platform/base/PictureOrientation.h"
#include "platform/media/AssetLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class StillImageFormat { Jpeg, Png, Svg, Gif, Webp };

// A picture file's bytes, its format and the size in pixels it shows at: the size its header
// declares, sides swapped when its orientation turns it a quarter.
struct StillImageFile {
    StillImageFormat format = StillImageFormat::Png;
    int width = 0;
    int height = 0;
    base::PictureOrientation orientation = base::PictureOrientation::Up;
    // A JPEG's bits a sample (8 or 12).
    int bits = 8;
    // An SVG drawing that writes no width or height of its own, only a viewBox: `width` and
    // `height` are its shape (the viewBox's, scaled down within the limits when its numbers
    // pass them), not a size. It is shown as large as the room it is given.
    bool shapeOnly = false;
    std::string bytes;
};

// Decoded pixels, row after row from the top: one native-endian 32-bit word a pixel, alpha in
// the high byte, colours premultiplied (Cairo's ARGB32). A JPEG is opaque.
struct StillImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The format and declared size of a picture's bytes, checked against the limits. Errors:
// errorFileFormatNotRecognized for bytes that are not JPEG, PNG, GIF, WebP or SVG, errorFileFailedToParse
// for a header that is cut short, damaged or declares a size past a limit (the error names it).
base::Result<StillImageFile> inspectStillImage(std::string bytes, const AssetLimits& = {});

// The file read (see the top) and inspected. Errors as inspectStillImage's, and those of
// opening it: urlErrorFileDoesNotExist, errorFileFormatNotRecognized for what is not a
// regular file, errorFileFailedToParse for one over maxBytesReadPerFile.
base::Result<StillImageFile> readStillImage(const std::string& path, const AssetLimits& = {});
// A picture a book names, `name` relative to its `folder`: opened by the one path rule
// (base::openInsideFolder, the name taken as written) and read through that descriptor.
// errorUnsafePath for a name that leads outside the folder; otherwise as readStillImage().
base::Result<StillImageFile> readStillImageInFolder(
    const std::string& folder, const std::string& name, const AssetLimits& = {});

// Whether `url` is a data: URL (the scheme in any case, spaces before it ignored).
bool isDataUrl(std::string_view url);
// The picture a data: URL holds ("data:[type][;base64],bytes", the bytes percent-encoded or
// in base64), inspected as inspectStillImage() does; its type is not believed, its bytes are.
// Errors: errorFileFormatNotRecognized for what is no data: URL, errorFileFailedToParse for a
// URL without its comma, bytes that do not decode, or more of them than maxBytesReadPerFile
// (counted before they are decoded); else as inspectStillImage()'s.
base::Result<StillImageFile> readStillImageDataUrl(std::string_view url, const AssetLimits& = {});

// What readStillImageInFolder() tells of a picture (its format, size and orientation, checked
// against the limits) read from as few of its first bytes as tell it: a PNG's, a GIF's or a
// WebP's header, a JPEG's segments up to its frame header. `bytes` is left empty. For laying a picture out before it
// is decoded; a picture whose header passes may still fail to decode.
base::Result<StillImageFile> probeStillImageInFolder(
    const std::string& folder, const std::string& name, const AssetLimits& = {});

// Whether the picture at `path` can be drawn whole: read and inspected as readStillImage()
// does, then a JPEG decoded (at an eighth of its size, so a photograph costs little) and a
// PNG's chunks walked to its end chunk, each within the file and matching its checksum.
// Errors as readStillImage()'s and decodeJpeg()'s; errorFileFailedToParse for a PNG cut short
// or damaged; errorFileFormatNotRecognized for an SVG drawing, which only its renderer can
// tell whole.
base::Result<void> checkStillImage(const std::string& path, const AssetLimits& = {});

// A JPEG's pixels, upright. Errors: errorFileFailedToParse for a file cut short or damaged
// anywhere (its markers, its image data) or past a limit, errorFileFormatNotRecognized for what
// is not a JPEG or uses a coding or colour layout not converted here (lossless or arithmetic
// coding, samples of other than 8 or 12 bits, four components without an Adobe segment naming
// them), errorUnknown when a 12-bit picture meets no FFmpeg to load, or memory runs out.
//
// With `halvings` (1 to 3) the picture comes at 1/2, 1/4 or 1/8 of its size, each side rounded
// up: the decoder scales its blocks down as it decodes them, so a picture shown much smaller
// than it is decodes in a fraction of the time and memory, and looks as a well filtered
// reduction does. A 12-bit picture always comes whole (only libjpeg, which decodes 8-bit ones, reduces).
base::Result<StillImage> decodeJpeg(std::string_view bytes, const AssetLimits& = {}, int halvings = 0);

// Where decodeJpegInto() puts a picture: called once, when the picture's size (halvings
// applied) is known, it answers the first row and sets the distance between rows in pixels
// (at least the width); null when there is no room. Rows are written as StillImage's pixels.
using JpegDestination = std::function<uint32_t*(int width, int height, size_t& rowPixels)>;

// As decodeJpeg(), straight into the caller's rows (a surface's own pixels, say), so a large
// picture is not held twice. Also errorUnknown when the destination has no room.
base::Result<void> decodeJpegInto(
    std::string_view bytes, const JpegDestination&, const AssetLimits& = {}, int halvings = 0);

// The size in pixels a picture of `width` by `height` is held at to be shown in a box of
// `shownWidth` by `shownHeight` output pixels: covering the box (a background or a cropped
// picture is cut from what covers it) with no more pixels than the box holds (a page-wide
// panorama does not keep its full width for a cover it is never given), and never more than
// its own. Its own size when the box is empty (nothing shown in pixels: a PDF).
struct PixelSize {
    int width = 0;
    int height = 0;
};
PixelSize heldPictureSize(int width, int height, double shownWidth, double shownHeight);

// Where decodeStillImageInto() puts a picture: as JpegDestination, told also whether every
// pixel of it is opaque (a JPEG, a PNG with neither alpha nor a transparent colour).
using PictureDestination = std::function<uint32_t*(int width, int height, bool opaque, size_t& rowPixels)>;

// A JPEG's, PNG's, GIF's or WebP's pixels, upright, at `size` (its own, or smaller on both sides:
// heldPictureSize()), written as StillImage's pixels into the destination's rows. Smaller
// than its own, each pixel is the mean of the picture's area it covers, taken as the rows
// are decoded: a JPEG is first reduced by halves as libjpeg decodes it, a PNG is read row by
// row (an interlaced one pass by pass), so no copy at the picture's full size is made. At its
// own size a PNG's pixels are those Cairo's reader gives (palette, grey and 16-bit samples
// brought to 8-bit RGB, a transparent colour to alpha, gamma left as stored). Errors as
// decodeJpeg()'s, and errorFileFailedToParse for a PNG cut short or damaged (also where its
// decoder only warns), errorFileFormatNotRecognized for an SVG drawing. A GIF (its first
// frame, on a clear ground the size of its screen) and a WebP are decoded whole (a WebP
// reduced as libwebp decodes it) and taken down by area; errorFileFailedToParse for either cut
// short or damaged.
base::Result<void> decodeStillImageInto(
    const StillImageFile&, PixelSize size, const PictureDestination&, const AssetLimits& = {});

// The halvings (0 to 3) that keep a picture of `width` by `height` pixels at least as large as
// it is shown (in pixels of the output), so reducing it never loses detail that would show.
int jpegHalvingsFor(int width, int height, double shownWidth, double shownHeight);

} // namespace media
