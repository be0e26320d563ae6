#pragma once

// What a video shows at a moment, read for painting: its picture, and the subtitle cue on screen.
//
// Every file is hostile. Each is opened by the one path rule (base::openInsideFolder) relative
// to the folder of the asset or playlist that names it, and read through the layer's own I/O
// (MediaDemuxer.h, within maxBytesReadPerFile). A video's declared size is checked against
// maxVideoSide and maxVideoPixels before a decoder is opened, and so is every decoded picture;
// at most maxFramesDecodedPerPicture pictures are decoded to reach the moment. A subtitle file
// gives at most maxCuesPerFile cues. Past a limit the read is refused with the limit's name.
// Reads run on the media reader thread (MediaReaderThread.h).

#include "platform/base/Error.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// A decoded picture: rows from the top, one native-endian 32-bit word a pixel with alpha (always
// opaque) in the high byte, as StillImage's pixels and Cairo's ARGB32.
struct VideoFrame {
    int width = 0;
    int height = 0;
    // A pixel's width over its height (anamorphic video stores pictures narrower than shown).
    double pixelAspect = 1;
    // Seconds from the start of the file at which the picture shows.
    double time = 0;
    std::vector<uint32_t> pixels;
};

struct SubtitleCue {
    double start = 0;
    double end = 0;
    // Lines joined by "\n", markup tags taken out and character references read.
    std::string text;
};

// The picture the video file `name` (relative to `folder`, written as a link writes it) shows
// `seconds` after its first picture: the last one that starts no later, or its first one for a
// moment before it. Errors: those of opening (urlErrorFileDoesNotExist, errorUnsafePath,
// errorFileFormatNotRecognized), errorFileFormatNotRecognized for a file without video or whose
// codec or pixel layout is not decoded here, errorFileFailedToParse for a damaged stream or one
// past a limit (naming it), errorUnknown when FFmpeg cannot be loaded.
base::Result<VideoFrame> readVideoFrame(
    const std::string& folder, std::string_view name, double seconds, const AssetLimits& = {});

// The picture an asset shows at `seconds`: a file's own, or for a stream the one of `variant`'s
// segment playing then (the richest variant when none is given). Errors as readVideoFrame()'s,
// and urlErrorUnsupportedURL for a stream whose segments are not local files.
base::Result<VideoFrame> readAssetVideoFrame(
    const Asset&, double seconds, const std::optional<HLSVariant>& variant = std::nullopt, const AssetLimits& = {});

// The cues of a subtitle file (WebVTT or SubRip), `name` relative to `folder`, by start time.
base::Result<std::vector<SubtitleCue>> readSubtitleCues(
    const std::string& folder, std::string_view name, const AssetLimits& = {});

// The cues of a stream's subtitle option: those of every local file its playlist lists, by
// start time. Errors as readSubtitleCues()'s.
base::Result<std::vector<SubtitleCue>> readLegibleCues(const Asset&, const MediaSelectionOption&, const AssetLimits& = {});

// The text of the cues showing at `seconds` (several at once joined by "\n"); empty for none.
std::string cueTextAt(const std::vector<SubtitleCue>&, double seconds);

} // namespace media
