#pragma once

// Rows of a picture on their way from a decoder to their destination: a decoder fills a row
// and hands it on, in the order its file stores them. A picture held at its own size goes
// straight to the destination (turned upright there, OrientedRows in StillImageJpeg.h); one
// held smaller is brought down as its rows arrive, each held pixel the average of the area of
// the picture it covers, so no copy at the picture's full size is ever made.

#include "platform/base/Error.h"
#include "platform/media/AssetLimits.h"
#include "platform/media/StillImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace media::detail {

// Where a decoder writes a picture's rows, in stored order: `row(y)` is the row to fill,
// `finish(y)` says it is filled.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual uint32_t* row(int y) = 0;
    virtual void finish(int y) = 0;
};

// Premultiplied ARGB32 pixels (Cairo's, one native word a pixel) of a picture `inWidth` by
// `inHeight` taken down to `outWidth` by `outHeight` (no side larger than the picture's) by
// area: each output pixel is the mean of the input area it covers, an input pixel on the
// border of two counting towards both by the share of it each covers. Rows come in order
// (row/finish) and an output row goes to `out` as soon as its last input row is in: two
// output rows are held meanwhile. A picture whose rows come in passes (an interlaced PNG)
// gives its pixels with add() instead, in any order, and flush() hands every row on at the
// end; all output rows are held then.
class AreaReduction final : public RowSink {
public:
    AreaReduction(int inWidth, int inHeight, int outWidth, int outHeight, RowSink& out, bool passes = false);

    uint32_t* row(int) override { return m_input.data(); }
    void finish(int y) override;

    // `count` pixels of input row `y` standing at x = `x0`, `x0 + step`, …
    void add(int y, int x0, int step, const uint32_t* pixels, int count);
    void flush();

private:
    // Where an input pixel's share falls on one axis: wholly in `first` when `second` is 0,
    // else `firstShare` in it and the rest in the one after.
    struct Span {
        int first = 0;
        float firstShare = 1;
        float secondShare = 0;
    };
    static std::vector<Span> spans(int in, int out);
    // The input pixels an output column covers, [begin, end], and the shares of the first
    // and the last of them in it; those between give `m_inside` each.
    struct Gather {
        int begin = 0;
        int end = 0;
        float firstShare = 0;
        float lastShare = 0;
    };
    static std::vector<Gather> gathers(int in, int out);
    float* accumulator(int outputRow);
    void emit(int outputRow);

    int m_outWidth;
    int m_outHeight;
    RowSink& m_out;
    bool m_passes;
    std::vector<Span> m_columns;
    std::vector<Gather> m_gathers;
    float m_inside = 1;
    std::vector<Span> m_rows;
    std::vector<uint32_t> m_input;
    // One input row spread over the output's columns, four channels a pixel.
    std::vector<float> m_spread;
    std::vector<float> m_sums;
    int m_nextOut = 0;
};

// A PNG's pixels at `size` (StillImagePng.cpp, libpng): see decodeStillImageInto().
base::Result<void> decodePngInto(
    std::string_view bytes, PixelSize size, const PictureDestination&, const AssetLimits&);

// A GIF's first frame and a WebP's pixels at `size` (StillImageGif.cpp, StillImageWebp.cpp).
base::Result<void> decodeGifInto(
    std::string_view bytes, PixelSize size, const PictureDestination&, const AssetLimits&);
base::Result<void> decodeWebpInto(
    std::string_view bytes, PixelSize size, const PictureDestination&, const AssetLimits&);

// A whole picture's pixels (premultiplied ARGB32, `width` a row) written into the destination
// at `size`, taken down by area when it is smaller.
base::Result<void> deliverPixels(const std::vector<uint32_t>& pixels, int width, int height, bool opaque,
    PixelSize size, const PictureDestination&);

// The size a GIF's or WebP's header declares, and a WebP's alpha: nothing while the bytes
// end before it is told; an error for what is damaged.
struct DeclaredSize {
    uint64_t width = 0;
    uint64_t height = 0;
};
base::Result<std::optional<DeclaredSize>> gifDeclaredSize(std::string_view bytes);
base::Result<std::optional<DeclaredSize>> webpDeclaredSize(std::string_view bytes);
bool looksLikeGif(std::string_view bytes);
bool looksLikeWebp(std::string_view bytes);

// Checks a declared size against the limits (StillImage.cpp).
base::Result<void> checkPictureSize(uint64_t width, uint64_t height, const AssetLimits&);

} // namespace media::detail
