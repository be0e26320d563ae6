#include "platform/base/PictureOrientation.h"

#include <cstddef>
#include <cstdint>

namespace base {

namespace {

constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t shortType = 3;

// Reads the TIFF structure inside an Exif payload in the byte order its header names.
class TiffReader {
public:
    TiffReader(std::string_view tiff, bool bigEndian)
        : m_tiff(tiff)
        , m_bigEndian(bigEndian)
    {
    }

    bool has(size_t at, size_t count) const { return at <= m_tiff.size() && count <= m_tiff.size() - at; }

    uint32_t number(size_t at, int bytes) const
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint32_t byte = static_cast<uint8_t>(m_tiff[at + static_cast<size_t>(i)]);
            value |= m_bigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
        }
        return value;
    }

private:
    std::string_view m_tiff;
    bool m_bigEndian;
};

} // namespace

PictureOrientation exifOrientation(std::string_view payload)
{
    constexpr std::string_view exifHeader { "Exif\0\0", 6 };
    if (payload.substr(0, exifHeader.size()) != exifHeader)
        return PictureOrientation::Up;
    const std::string_view tiff = payload.substr(exifHeader.size());
    if (tiff.size() < 8)
        return PictureOrientation::Up;
    bool bigEndian = false;
    if (tiff.substr(0, 2) == "MM")
        bigEndian = true;
    else if (tiff.substr(0, 2) != "II")
        return PictureOrientation::Up;
    const TiffReader reader(tiff, bigEndian);
    if (reader.number(2, 2) != 42)
        return PictureOrientation::Up;
    // Only the first directory: the tag lives there, so no offset chain (which a hostile file
    // could make loop) is ever followed.
    const size_t directory = reader.number(4, 4);
    if (!reader.has(directory, 2))
        return PictureOrientation::Up;
    const size_t entries = reader.number(directory, 2);
    constexpr size_t entrySize = 12;
    if (!reader.has(directory + 2, entries * entrySize))
        return PictureOrientation::Up;
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + i * entrySize;
        if (reader.number(entry, 2) != orientationTag)
            continue;
        if (reader.number(entry + 2, 2) != shortType || reader.number(entry + 4, 4) != 1)
            return PictureOrientation::Up;
        // A single short sits at the start of the entry's value field.
        const uint32_t value = reader.number(entry + 8, 2);
        return value >= 1 && value <= 8 ? static_cast<PictureOrientation>(value) : PictureOrientation::Up;
    }
    return PictureOrientation::Up;
}

bool swapsSides(PictureOrientation orientation)
{
    return static_cast<int>(orientation) >= 5;
}

PixelPlace shownPlace(PictureOrientation orientation, int x, int y, int width, int height)
{
    using O = PictureOrientation;
    // A quarter turn or a diagonal mirror makes each stored row a shown column; then the shown
    // picture is mirrored across, down, or both.
    const bool swapped = swapsSides(orientation);
    const int across = swapped ? y : x, down = swapped ? x : y;
    const int shownWidth = swapped ? height : width, shownHeight = swapped ? width : height;
    const bool mirroredAcross = orientation == O::UpMirrored || orientation == O::Down || orientation == O::Right
        || orientation == O::RightMirrored;
    const bool mirroredDown = orientation == O::Down || orientation == O::DownMirrored || orientation == O::RightMirrored
        || orientation == O::Left;
    return { mirroredAcross ? shownWidth - 1 - across : across, mirroredDown ? shownHeight - 1 - down : down };
}

} // namespace base
