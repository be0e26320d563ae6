// A video's picture at a moment: the file demuxed (MediaDemuxer.h), its pictures decoded from the
// key picture before the moment, the one showing then turned into ARGB by libswscale.

#include "platform/media/VideoFrame.h"

#include "platform/base/InsideFolder.h"
#include "platform/base/Strings.h"
#include "platform/media/AssetLoading.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaDemuxer.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaReaderThread.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace media {

namespace {

using detail::FFmpegLibrary;

base::Error pastLimit(const std::string& what, const char* limit, const std::string& path)
{
    return mediaError(errorFileFailedToParse, what + " (" + limit + "): " + path, path);
}

base::Result<void> checkPictureSize(int width, int height, const AssetLimits& limits, const std::string& path)
{
    if (width <= 0 || height <= 0)
        return mediaError(errorFileFailedToParse, "The video's pictures have no size: " + path, path);
    if (width > limits.maxVideoSide || height > limits.maxVideoSide)
        return pastLimit("The video's pictures are wider or taller than " + std::to_string(limits.maxVideoSide) + " pixels",
            "maxVideoSide", path);
    if (static_cast<int64_t>(width) * height > limits.maxVideoPixels)
        return pastLimit("The video's pictures hold more than " + std::to_string(limits.maxVideoPixels) + " pixels",
            "maxVideoPixels", path);
    return {};
}

// The decoder, the packet and the two pictures in hand, freed together.
struct Decoding {
    const FFmpegLibrary& ffmpeg;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    // The latest picture not after the moment, and the one being received.
    AVFrame* kept = nullptr;
    AVFrame* incoming = nullptr;

    explicit Decoding(const FFmpegLibrary& library)
        : ffmpeg(library)
        , packet(library.av_packet_alloc())
        , kept(library.av_frame_alloc())
        , incoming(library.av_frame_alloc())
    {
    }
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
    ~Decoding()
    {
        ffmpeg.av_frame_free(&incoming);
        ffmpeg.av_frame_free(&kept);
        ffmpeg.av_packet_free(&packet);
        ffmpeg.avcodec_free_context(&codec);
    }
};

// The first video stream that is not cover art; -1 when there is none.
int videoStreamOf(const AVFormatContext& context)
{
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

base::Result<VideoFrame> convert(const FFmpegLibrary& ffmpeg, const AVFrame& picture, const std::string& path)
{
    SwsContext* scaler = ffmpeg.sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
        picture.width, picture.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return mediaError(errorFileFormatNotRecognized, "The video's pixel layout is not converted here: " + path, path);
    VideoFrame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    uint8_t* rows[4] = { reinterpret_cast<uint8_t*>(frame.pixels.data()), nullptr, nullptr, nullptr };
    int strides[4] = { picture.width * 4, 0, 0, 0 };
    int converted = ffmpeg.sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, rows, strides);
    ffmpeg.sws_freeContext(scaler);
    if (converted != picture.height)
        return mediaError(errorFileFailedToParse, "The video's picture could not be converted: " + path, path);
    // A video has no alpha: whatever the conversion left there, the picture is opaque.
    for (uint32_t& pixel : frame.pixels)
        pixel |= 0xFF000000u;
    if (picture.sample_aspect_ratio.num > 0 && picture.sample_aspect_ratio.den > 0) {
        double aspect = av_q2d(picture.sample_aspect_ratio);
        if (std::isfinite(aspect) && aspect >= 0.1 && aspect <= 10)
            frame.pixelAspect = aspect;
    }
    return frame;
}

base::Result<VideoFrame> decodeFrame(const detail::MediaFile& file, double seconds, const AssetLimits& limits)
{
    auto opened = detail::openDemuxer(file, limits);
    if (!opened.ok())
        return opened.error();
    detail::Demuxer& demuxer = *opened.value();
    const FFmpegLibrary& ffmpeg = demuxer.ffmpeg;
    const std::string& path = file.path();
    AVFormatContext* context = demuxer.format;
    const int index = videoStreamOf(*context);
    if (index < 0)
        return mediaError(errorFileFormatNotRecognized, "The file holds no video: " + path, path);
    const AVStream* stream = context->streams[index];
    if (auto sized = checkPictureSize(stream->codecpar->width, stream->codecpar->height, limits, path); !sized.ok())
        return sized.error();
    const AVCodec* codec = ffmpeg.avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return mediaError(errorFileFormatNotRecognized,
            std::string("The video's codec (") + ffmpeg.avcodec_get_name(stream->codecpar->codec_id) + ") is not decoded here: " + path, path);

    Decoding decoding(ffmpeg);
    decoding.codec = ffmpeg.avcodec_alloc_context3(codec);
    if (!decoding.codec || !decoding.packet || !decoding.kept || !decoding.incoming)
        return mediaError(errorUnknown, "Out of memory reading: " + path, path);
    if (ffmpeg.avcodec_parameters_to_context(decoding.codec, stream->codecpar) < 0)
        return mediaError(errorFileFailedToParse, "The video's parameters are damaged: " + path, path);
    // One picture is wanted: threads would only add their start-up and their own pictures in flight.
    decoding.codec->thread_count = 1;
    if (int status = ffmpeg.avcodec_open2(decoding.codec, codec, nullptr); status < 0)
        return mediaError(errorFileFailedToParse, "The video cannot be decoded (" + detail::errorText(ffmpeg, status) + "): " + path, path);

    // Times in the stream's own units, counted from its first picture.
    const AVRational timeBase = stream->time_base;
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return mediaError(errorFileFailedToParse, "The video's time base is damaged: " + path, path);
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const double wanted = std::isfinite(seconds) ? std::clamp(seconds, 0.0, limits.maxMediaDuration) : 0;
    const int64_t target = first + static_cast<int64_t>(std::llround(wanted / av_q2d(timeBase)));
    bool haveKept = false;
    bool reached = false;
    // The first picture of a pass came later than the moment: the seek overshot.
    bool overshot = false;
    int decoded = 0;
    std::optional<base::Error> failure;
    // Takes every picture the decoder has ready; false once the moment is reached or a limit passed.
    auto receive = [&]() {
        for (;;) {
            if (ffmpeg.avcodec_receive_frame(decoding.codec, decoding.incoming) < 0)
                return true; // wants more input, or drained
            if (++decoded > limits.maxFramesDecodedPerPicture) {
                failure = pastLimit("Reaching the moment took more than " + std::to_string(limits.maxFramesDecodedPerPicture)
                        + " pictures", "maxFramesDecodedPerPicture", path);
                return false;
            }
            if (auto sized = checkPictureSize(decoding.incoming->width, decoding.incoming->height, limits, path); !sized.ok()) {
                failure = sized.error();
                return false;
            }
            int64_t time = decoding.incoming->best_effort_timestamp;
            if (time != AV_NOPTS_VALUE && time > target) {
                overshot = !haveKept;
                reached = true;
                if (haveKept)
                    return false;
            }
            std::swap(decoding.kept, decoding.incoming);
            haveKept = true;
            if (reached || (time != AV_NOPTS_VALUE && time == target)) {
                reached = true;
                return false;
            }
        }
    };
    // One pass of reading and decoding from where the demuxer stands to the moment or the end.
    auto pass = [&]() {
        bool more = true;
        while (more && ffmpeg.av_read_frame(context, decoding.packet) >= 0) {
            // A damaged packet is passed over, as a player does; the pictures around it still show.
            if (decoding.packet->stream_index == index && ffmpeg.avcodec_send_packet(decoding.codec, decoding.packet) >= 0)
                more = receive();
            ffmpeg.av_packet_unref(decoding.packet);
        }
        if (!reached && !failure && !demuxer.reader.overBudget) {
            // The file's end: the pictures the decoder still holds.
            ffmpeg.avcodec_send_packet(decoding.codec, nullptr);
            receive();
        }
    };
    // From the key picture before the moment. A demuxer seeks by time stamps, which in some
    // containers (transport streams) lands on a picture that cannot be decoded alone: when the
    // pass finds nothing up to the moment, the file is read again from its start.
    if (target > first && ffmpeg.av_seek_frame(context, index, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        pass();
        if (!failure && !demuxer.reader.overBudget && (!haveKept || overshot)) {
            haveKept = reached = overshot = false;
            ffmpeg.avcodec_flush_buffers(decoding.codec);
            if (ffmpeg.av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
                pass();
        }
    } else {
        pass();
    }
    if (failure)
        return *failure;
    if (demuxer.reader.overBudget)
        return detail::overBudget(file, limits);
    if (!haveKept)
        return mediaError(errorFileFailedToParse, "The video holds no picture that can be decoded: " + path, path);
    auto frame = convert(ffmpeg, *decoding.kept, path);
    if (!frame.ok())
        return frame.error();
    int64_t time = decoding.kept->best_effort_timestamp;
    // A damaged or wrapped time stamp says nothing believable: the time stays within the media's bounds.
    const double shown = time == AV_NOPTS_VALUE ? 0 : static_cast<double>(time - first) * av_q2d(timeBase);
    frame->time = std::isfinite(shown) ? std::clamp(shown, 0.0, limits.maxMediaDuration) : 0;
    return frame;
}

// The segment of a stream's variant that plays at `seconds`, and the moment into it.
struct SegmentMoment {
    std::string name;
    double seconds = 0;
};

base::Result<SegmentMoment> segmentAt(const std::string& folder, const std::string& playlistName, double seconds, const AssetLimits& limits)
{
    auto playlist = detail::readNamedMediaPlaylist(folder, playlistName, limits);
    if (!playlist.ok())
        return playlist.error();
    const auto& segments = playlist->segments;
    if (segments.empty())
        return mediaError(errorFileFailedToParse, "The playlist lists no segment: " + playlistName, playlistName);
    double start = 0;
    size_t at = 0;
    for (; at + 1 < segments.size() && seconds >= start + segments[at].duration; ++at)
        start += segments[at].duration;
    const HLSSegment& segment = segments[at];
    if (hls::isRemoteURI(segment.uri))
        return urlError(urlErrorUnsupportedURL, "Only local segments are read: " + segment.uri, segment.uri);
    if (segment.byteRange)
        return mediaError(errorFileFormatNotRecognized, "Segments that are ranges of a file are not read: " + segment.uri, segment.uri);
    return SegmentMoment { detail::nameBesidePlaylist(playlistName, segment.uri), std::max(0.0, seconds - start) };
}

base::Result<VideoFrame> readFrameOnReaderThread(
    const std::string& folder, std::string_view name, base::FolderName spelling, double seconds, const AssetLimits& limits)
{
    return detail::readOnMediaReaderThread<base::Result<VideoFrame>>([&]() -> base::Result<VideoFrame> {
        auto file = detail::MediaFile::openInFolder(folder, name, spelling);
        if (!file.ok())
            return file.error();
        return decodeFrame(file.value(), seconds, limits);
    });
}

} // namespace

base::Result<VideoFrame> readVideoFrame(const std::string& folder, std::string_view name, double seconds, const AssetLimits& limits)
{
    return readFrameOnReaderThread(folder, name, base::FolderName::Escaped, seconds, limits);
}

base::Result<VideoFrame> readAssetVideoFrame(
    const Asset& asset, double seconds, const std::optional<HLSVariant>& variant, const AssetLimits& limits)
{
    const std::string folder = detail::folderOf(asset.path);
    if (asset.kind == Asset::Kind::File)
        return readFrameOnReaderThread(folder, detail::fileNameOf(asset.path), base::FolderName::Plain, seconds, limits);
    // A media playlist of its own, or the chosen variant of a master playlist. Names are written
    // as a link writes them, as playlists write theirs; the asset's own is a plain file name.
    std::string playlistName = base::percentEncode(detail::fileNameOf(asset.path), base::PercentEncodeSet::UrlPathAllowed);
    if (asset.masterPlaylist) {
        std::optional<HLSVariant> playing = variant;
        if (!playing) {
            auto variants = asset.masterPlaylist->variantsByBandwidth();
            if (variants.empty())
                return mediaError(errorFileFailedToParse, "The playlist has no playable variant: " + asset.path, asset.path);
            playing = variants.front();
        }
        if (hls::isRemoteURI(playing->uri))
            return urlError(urlErrorUnsupportedURL, "Only local playlists can be opened: " + playing->uri, playing->uri);
        playlistName = playing->uri;
    }
    auto segment = segmentAt(folder, playlistName, seconds, limits);
    if (!segment.ok())
        return segment.error();
    return readFrameOnReaderThread(folder, segment->name, base::FolderName::Escaped, segment->seconds, limits);
}

} // namespace media
