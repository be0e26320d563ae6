#pragma once

// How a camera held when it took a photo: the orientation tag of a JPEG's Exif segment, and
// where each stored pixel goes to show the picture upright. Shared by the sizes the view layer
// reads from a file's header and the pixels the media layer decodes, so both agree.

#include <string_view>

namespace base {

// The tag's values: 1 as stored; 2 mirrored left to right; 3 turned half way; 4 mirrored top
// to bottom; 5 mirrored along the diagonal from the top left; 6 turned a quarter clockwise
// to show; 7 mirrored along the other diagonal; 8 turned a quarter anticlockwise to show.
enum class PictureOrientation {
    Up = 1,
    UpMirrored,
    Down,
    DownMirrored,
    LeftMirrored,
    Right,
    RightMirrored,
    Left
};

// The orientation an APP1 segment's payload (the bytes after its length field) declares.
// The payload is hostile: only the first directory is read, every offset and count is checked
// against the payload's own length (at most 64 KiB, so the work is bounded), and a payload
// that is not Exif, is damaged, or holds no tag or a value outside 1-8 answers Up.
PictureOrientation exifOrientation(std::string_view app1Payload);

// Whether the picture shows with its sides swapped (a quarter turn, or a diagonal mirror).
bool swapsSides(PictureOrientation);

// Where the stored pixel (x, y) of a picture `width` by `height` (as stored) is shown.
struct PixelPlace {
    int x;
    int y;
};
PixelPlace shownPlace(PictureOrientation, int x, int y, int width, int height);

} // namespace base
