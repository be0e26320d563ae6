/*
 * Opens a media file with libavformat through a custom I/O context that reads via MediaFile and
 * counts every byte against maxBytesReadPerFile. openDemuxer probes the format and refuses any
 * demuxer not in the readable list. It then opens the input with nested opens refused and the
 * stream count capped, and finds the stream info. After each step that reads, the reader's
 * overBudget flag is checked first, so a spent budget is reported by name. The Demuxer owns the
 * format and I/O contexts, so every early return frees them through its destructor.
 */
#include "platform/media/MediaDemuxer.h"

#include "platform/media/MediaError.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace media::detail {

namespace {

// Demuxers of media a book plays. Everything else is refused: some name other files or
// addresses, the rest are not media.
constexpr std::string_view readableFormats[] = { "mov", "mp3", "aac", "wav", "w64", "flac", "ogg", "matroska", "mpegts",
    "webvtt", "srt", "ffmetadata", "aiff", "caf" };

constexpr int ioBufferBytes = 32 * 1024;
// libavformat's own floor for a probe.
constexpr int64_t smallestProbe = 2048;
// Streams one file may declare.
constexpr const char* maxStreams = "64";

// A demuxer's names ("mov,mp4,m4a,3gp,3g2,mj2"): one of them must be readable.
bool isReadableFormat(std::string_view names)
{
    // Walks the comma-separated names: "mov,mp4,m4a" matches on "mov", while "mp4" alone matches
    // nothing and gives false.
    while (!names.empty()) {
        size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        if (std::find(std::begin(readableFormats), std::end(readableFormats), name) != std::end(readableFormats))
            return true;
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return false;
}

int readPacket(void* opaque, uint8_t* into, int size)
{
    auto& reader = *static_cast<FileReader*>(opaque);
    // Each read is cut to the budget left: with 100 bytes left and a 32 KiB request, only 100 are
    // read. The next call then finds none left, sets overBudget and fails with EFBIG.
    int64_t left = reader.maxBytes - reader.bytesRead;
    if (left <= 0) {
        reader.overBudget = true;
        return AVERROR(EFBIG);
    }
    int64_t got = reader.file->readAt(into, static_cast<size_t>(std::min<int64_t>(size, left)), reader.position);
    if (got < 0)
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    reader.position += got;
    reader.bytesRead += got;
    return static_cast<int>(got);
}

// Seeking reads nothing, so it leaves bytesRead alone. A position past the end is allowed, while
// an offset that would overflow or land before zero is refused.
int64_t seekPacket(void* opaque, int64_t offset, int whence)
{
    auto& reader = *static_cast<FileReader*>(opaque);
    int64_t size = reader.file->size();
    // AVSEEK_SIZE asks only for the file's size; the position does not change.
    if (whence & AVSEEK_SIZE)
        return size;
    int64_t from = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        from = 0;
        break;
    case SEEK_CUR:
        from = reader.position;
        break;
    case SEEK_END:
        from = size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if ((offset > 0 && from > INT64_MAX - offset) || from + offset < 0)
        return AVERROR(EINVAL);
    reader.position = from + offset;
    return reader.position;
}

// Every other file a demuxer would open (a reference, a segment, a manifest's base address).
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**)
{
    reportMediaOpen(url ? url : "", "a demuxer asked for another file");
    return AVERROR(EPERM);
}

} // namespace

Demuxer::~Demuxer()
{
    // After a successful open, the input must be closed, which also frees the context; before
    // that, only the bare context exists.
    if (opened)
        ffmpeg.avformat_close_input(&format);
    else
        ffmpeg.avformat_free_context(format);
    if (io) {
        // libavformat may replace the I/O buffer, so the context's current pointer is freed rather
        // than the one first allocated. A custom I/O context is not freed by closing the input.
        ffmpeg.av_freep(&io->buffer);
        ffmpeg.avio_context_free(&io);
    }
}

std::string errorText(const FFmpegLibrary& ffmpeg, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg.av_strerror(code, text, sizeof text);
    return text;
}

base::Error overBudget(const MediaFile& file, const AssetLimits& limits)
{
    return mediaError(errorFileFailedToParse,
        "Reading the media file took more than " + std::to_string(limits.maxBytesReadPerFile)
            + " bytes (maxBytesReadPerFile): " + file.path(),
        file.path());
}

base::Result<std::unique_ptr<Demuxer>> openDemuxer(const MediaFile& file, const AssetLimits& limits)
{
    auto library = ffmpegLibrary();
    if (!library.ok())
        return library.error();
    const FFmpegLibrary& ffmpeg = *library.value();
    auto made = std::make_unique<Demuxer>(ffmpeg);
    Demuxer& demuxer = *made;
    const std::string& path = file.path();
    FileReader& reader = demuxer.reader;
    reader.file = &file;
    reader.maxBytes = limits.maxBytesReadPerFile;
    auto* buffer = static_cast<unsigned char*>(ffmpeg.av_malloc(ioBufferBytes));
    if (buffer)
        demuxer.io = ffmpeg.avio_alloc_context(buffer, ioBufferBytes, 0, &reader, readPacket, nullptr, seekPacket);
    if (!demuxer.io) {
        ffmpeg.av_free(buffer);
        return mediaError(errorUnknown, "Out of memory reading: " + path, path);
    }

    // The probe size lies between libavformat's floor and INT_MAX: 100 becomes 2048, and the
    // default 1 MiB stays as it is.
    int64_t probeBytes = std::clamp<int64_t>(limits.maxProbeBytes, smallestProbe, INT_MAX);
    const AVInputFormat* format = nullptr;
    int status = ffmpeg.av_probe_input_buffer2(demuxer.io, &format, path.c_str(), nullptr, 0, static_cast<unsigned>(probeBytes));
    // The budget is checked before the status, so a probe cut off by the limit is reported as
    // maxBytesReadPerFile rather than as an unrecognised format.
    if (reader.overBudget)
        return overBudget(file, limits);
    if (status < 0 || !format)
        return mediaError(errorFileFormatNotRecognized,
            "The file is not a media file this player can open (" + errorText(ffmpeg, status < 0 ? status : AVERROR_INVALIDDATA) + "): " + path, path);
    // The format is checked against the list before any demuxer opens the file.
    if (!format->name || !isReadableFormat(format->name))
        return mediaError(errorFileFormatNotRecognized,
            std::string("The file is not plain media but \"") + (format->name ? format->name : "?")
                + "\", which names other files; it is not read: " + path,
            path);

    demuxer.format = ffmpeg.avformat_alloc_context();
    if (!demuxer.format)
        return mediaError(errorUnknown, "Out of memory reading: " + path, path);
    demuxer.format->pb = demuxer.io;
    demuxer.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    demuxer.format->io_open = refuseNestedOpen;
    demuxer.format->probesize = probeBytes;
    // Seconds become AV_TIME_BASE units, capped at an hour: the default 5 gives 5,000,000.
    demuxer.format->max_analyze_duration = static_cast<int64_t>(std::clamp(limits.maxAnalyzeDuration, 0.0, 3600.0) * AV_TIME_BASE);
    AVDictionary* options = nullptr;
    ffmpeg.av_dict_set(&options, "max_streams", maxStreams, 0);
    status = ffmpeg.avformat_open_input(&demuxer.format, path.c_str(), format, &options);
    ffmpeg.av_dict_free(&options);
    if (status < 0) {
        // A failed open frees the context.
        demuxer.format = nullptr;
        if (reader.overBudget)
            return overBudget(file, limits);
        return mediaError(errorFileFormatNotRecognized,
            "The file is not a media file this player can open (" + errorText(ffmpeg, status) + "): " + path, path);
    }
    // From here on, the destructor closes the input instead of freeing the bare context.
    demuxer.opened = true;
    status = ffmpeg.avformat_find_stream_info(demuxer.format, nullptr);
    if (reader.overBudget)
        return overBudget(file, limits);
    if (status < 0)
        return mediaError(errorFileFailedToParse, "The media file is damaged (" + errorText(ffmpeg, status) + "): " + path, path);
    return made;
}

} // namespace media::detail
