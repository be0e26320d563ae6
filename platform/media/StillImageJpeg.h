#pragma once

// The pieces StillImage.cpp's JPEG decoding shares with its two decoders: what a JPEG's markers
// say (walked by StillImage.cpp before any decoder sees the bytes), the rows a decoder writes
// the picture into, upright, and the decoder of 8-bit pictures (libjpeg, StillImageJpeg.cpp).

#include "platform/base/Error.h"
#include "platform/base/PictureOrientation.h"
#include "platform/media/AssetLimits.h"
#include "platform/media/StillImage.h"
#include "platform/media/StillImageRows.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media::detail {

// What the markers of a JPEG say, and where its image ends (one past its end-of-image marker).
// The size is the stored one; the orientation says how it is shown.
struct JpegMarkers {
    int width = 0;
    int height = 0;
    base::PictureOrientation orientation = base::PictureOrientation::Up;
    int bits = 8;
    int components = 0;
    // The colour transform the Adobe segment before the frame names (0: CMYK, 1: YCbCr,
    // 2: YCCK), -1 without one.
    int adobeTransform = -1;
    size_t end = 0;
};

// A side of a picture decoded at 1/2, 1/4 or 1/8 of its size, rounded up.
inline int reducedSide(int side, int halvings)
{
    return static_cast<int>((static_cast<int64_t>(side) + (int64_t { 1 } << halvings) - 1) >> halvings);
}

// The rows of the picture as shown: a stored row is converted into the destination's own row
// when the picture shows as stored, else into a row of its own and then put where each of its
// pixels shows.
class OrientedRows final : public RowSink {
public:
    OrientedRows(uint32_t* rows, size_t rowPixels, base::PictureOrientation orientation, int width, int height)
        : m_rows(rows)
        , m_rowPixels(rowPixels)
        , m_orientation(orientation)
        , m_width(width)
        , m_height(height)
    {
        if (orientation != base::PictureOrientation::Up)
            m_stored.resize(static_cast<size_t>(width));
    }

    uint32_t* row(int y) override { return m_stored.empty() ? m_rows + static_cast<size_t>(y) * m_rowPixels : m_stored.data(); }

    void finish(int y) override
    {
        if (m_stored.empty())
            return;
        for (int x = 0; x < m_width; ++x) {
            const base::PixelPlace place = base::shownPlace(m_orientation, x, y, m_width, m_height);
            m_rows[static_cast<size_t>(place.y) * m_rowPixels + static_cast<size_t>(place.x)] = m_stored[static_cast<size_t>(x)];
        }
    }

private:
    uint32_t* m_rows;
    size_t m_rowPixels;
    base::PictureOrientation m_orientation;
    int m_width;
    int m_height;
    std::vector<uint32_t> m_stored;
};

// errorFileFailedToParse saying what is damaged.
base::Error damaged(const std::string& what);

// The rows of a picture `width` by `height` as stored, turned as `orientation` says, from
// the destination; errorUnknown when it has no room.
base::Result<OrientedRows> orientedRowsFrom(
    const JpegDestination&, base::PictureOrientation orientation, int width, int height);

// Where a decoder puts a picture once it knows the size it comes at (as stored, not turned):
// the rows it writes them into, owned by the caller; an error when there is no room.
using RowsFor = std::function<base::Result<RowSink*>(int width, int height)>;

// The rows of the destination, turned upright as the markers say, as a RowsFor answers them;
// `held` keeps them.
RowsFor orientedRowsInto(const JpegDestination&, base::PictureOrientation, std::optional<OrientedRows>& held);

// A JPEG of 8-bit samples whose markers `markers` are (walked whole), decoded by libjpeg at
// `halvings` into the rows `rowsFor` gives, in stored order. Any damage libjpeg meets in the image data (a scan
// cut short, a bad code, bytes where none belong) is an error (errorFileFailedToParse), never
// a picture filled out with grey.
base::Result<void> decodeEightBitJpeg(std::string_view bytes, const JpegMarkers& markers, int halvings,
    const RowsFor& rowsFor, const AssetLimits& limits);

// A JPEG of 12-bit samples, decoded whole by the media library's decoder (loading it).
base::Result<void> decodeTwelveBitJpeg(
    std::string_view bytes, const JpegMarkers& markers, const JpegDestination& destination, const AssetLimits& limits);

} // namespace media::detail
