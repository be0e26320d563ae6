#pragma once

// Inside the media layer: libavformat over one file the layer opened (MediaFile), for the readers
// of containers (AssetFile.cpp) and of pictures and cues (VideoFrame.cpp).
//
// libavformat never opens a file here: it reads through an I/O context of ours that counts every
// byte (maxBytesReadPerFile), and every other open a demuxer asks for (a manifest's base address,
// a playlist's segment, a reference) is refused. Only demuxers of plain media are used; those
// that name other resources (DASH, HLS, concat, image sequences...) are refused by name before
// they read anything.

#include "platform/media/AssetLimits.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaFile.h"

#include <memory>
#include <string>

namespace media::detail {

// What libavformat reads, counted.
struct FileReader {
    const MediaFile* file = nullptr;
    int64_t position = 0;
    int64_t bytesRead = 0;
    int64_t maxBytes = 0;
    bool overBudget = false;
};

// The I/O context and the demuxer over it, freed in the right order.
struct Demuxer {
    const FFmpegLibrary& ffmpeg;
    FileReader reader;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    bool opened = false;

    explicit Demuxer(const FFmpegLibrary& library) : ffmpeg(library) { }
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer();
};

// FFmpeg loaded, the file's demuxer opened and its streams' parameters read, within the limits.
// Errors: a file no demuxer of plain media knows (errorFileFormatNotRecognized), a damaged one
// or one past maxBytesReadPerFile (errorFileFailedToParse, naming the limit), each naming the
// path; errorUnknown when FFmpeg cannot be loaded.
base::Result<std::unique_ptr<Demuxer>> openDemuxer(const MediaFile&, const AssetLimits&);

// The error for a read that went past maxBytesReadPerFile.
base::Error overBudget(const MediaFile&, const AssetLimits&);
// FFmpeg's words for an error code.
std::string errorText(const FFmpegLibrary&, int code);

} // namespace media::detail
