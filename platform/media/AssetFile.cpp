// Container files read with libavformat (MediaDemuxer.h), through the table FFmpegLibrary.h
// loads on first use: the one file Asset::load() opened, for its container facts only.

#include "platform/media/Asset.h"

#include "platform/media/AssetLoading.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaDemuxer.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaReaderThread.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace media {

namespace {

using detail::FFmpegLibrary;

// A missing timestamp or a zero-denominator time base gives 0; e.g. 180000 in a base of 1/90000 is
// 2.0 s.
double seconds(int64_t value, AVRational timeBase)
{
    if (value == AV_NOPTS_VALUE || timeBase.den == 0)
        return 0;
    return static_cast<double>(value) * av_q2d(timeBase);
}

void copyTags(const FFmpegLibrary& ffmpeg, const AVDictionary* tags, base::Value& into)
{
    const AVDictionaryEntry* entry = nullptr;
    // With an empty key and AV_DICT_IGNORE_SUFFIX every entry matches, so passing back the
    // previous entry walks the whole dictionary.
    while ((entry = ffmpeg.av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = entry->key;
        // Keys are lower-cased, so "Title" and "title" land on one key.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        into.asDictionary()->set(std::move(key), std::string(entry->value));
    }
}

MediaType mediaTypeOf(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_AUDIO:
        return MediaType::Audio;
    case AVMEDIA_TYPE_VIDEO:
        return MediaType::Video;
    case AVMEDIA_TYPE_SUBTITLE:
        return MediaType::Subtitle;
    case AVMEDIA_TYPE_DATA:
        return MediaType::Data;
    default:
        return MediaType::Other;
    }
}

std::string duration(double value)
{
    // Clamped to 0 through 1e15 before the integer cast, so a huge or negative value stays in
    // range; 7200.9 prints as "7200 s".
    return std::to_string(static_cast<int64_t>(std::clamp(value, 0.0, 1e15))) + " s";
}

// A duration the header claims is believed only when the file's bytes could hold it; chapter
// marks and tracks stay inside it. Past the longest media accepted the file is refused.
base::Result<void> settleDurations(Asset& asset, const detail::MediaFile& file, const AssetLimits& limits)
{
    const std::string& path = file.path();
    bool playable = std::any_of(asset.tracks.begin(), asset.tracks.end(),
        [](const AssetTrack& track) { return track.mediaType == MediaType::Audio || track.mediaType == MediaType::Video; });
    // A NaN, infinite or negative duration from the header becomes 0.
    if (!std::isfinite(asset.duration) || asset.duration < 0)
        asset.duration = 0;
    // Applies only with an audio or video track. E.g. 1,000,000 bytes are 8,000,000 bits, so at a
    // minimum of 8,000 bits/s at most 1,000 s fit. A claimed 50,000 s becomes bits over the
    // tracks' summed rates, 125 s at 64,000 bits/s, or 1,000 s when those rates sum below the
    // minimum.
    if (playable && limits.minPlausibleBitRate > 0) {
        double bits = static_cast<double>(file.size()) * 8;
        double mostThatFits = bits / limits.minPlausibleBitRate;
        if (asset.duration > mostThatFits) {
            double bitRate = 0;
            // Negative track rates count as 0.
            for (const AssetTrack& track : asset.tracks)
                bitRate += static_cast<double>(std::max<int64_t>(track.estimatedDataRate, 0));
            asset.duration = bitRate >= limits.minPlausibleBitRate ? std::min(bits / bitRate, mostThatFits) : mostThatFits;
        }
    }
    if (asset.duration > limits.maxMediaDuration)
        return mediaError(errorFileFailedToParse,
            "The media lasts longer than " + duration(limits.maxMediaDuration) + " (maxMediaDuration): " + path, path);
    for (AssetTrack& track : asset.tracks) {
        if (!std::isfinite(track.duration) || track.duration < 0)
            track.duration = 0;
        // Each track is capped at the asset's duration, or at maxMediaDuration when the asset's
        // duration is 0.
        track.duration = std::min(track.duration, asset.duration > 0 ? asset.duration : limits.maxMediaDuration);
    }
    for (AssetChapter& chapter : asset.chapters) {
        double end = chapter.start + chapter.duration;
        // Checked before clamping, so a mark with a non-finite end, a negative start or an end
        // past the limit refuses the file, even when the asset itself is shorter.
        if (!std::isfinite(end) || chapter.start < 0 || end > limits.maxMediaDuration)
            return mediaError(errorFileFailedToParse,
                "A chapter mark lies past " + duration(limits.maxMediaDuration) + " (maxMediaDuration): " + path, path);
        // Marks are pulled inside a playable asset's duration; e.g. with 100 s, a mark at 90 s
        // lasting 30 s becomes 90 s lasting 10 s.
        if (playable && asset.duration > 0) {
            chapter.start = std::min(chapter.start, asset.duration);
            chapter.duration = std::min(chapter.duration, asset.duration - chapter.start);
        }
    }
    // When no other duration is known, the asset lasts to the end of its last chapter.
    if (asset.duration == 0 && !asset.chapters.empty())
        asset.duration = asset.chapters.back().start + asset.chapters.back().duration;
    return {};
}

} // namespace

base::Result<Asset> detail::loadContainerAsset(const MediaFile& file, const AssetLimits& limits)
{
    auto opened = detail::openDemuxer(file, limits);
    if (!opened.ok())
        return opened.error();
    detail::Demuxer& demuxer = *opened.value();
    const FFmpegLibrary& ffmpeg = demuxer.ffmpeg;
    const std::string& path = file.path();
    AVFormatContext* context = demuxer.format;

    Asset asset;
    asset.path = path;
    asset.kind = Asset::Kind::File;
    asset.formatName = context->iformat && context->iformat->name ? context->iformat->name : "";
    copyTags(ffmpeg, context->metadata, asset.metadata);

    double longestStream = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue; // cover art, not a track one plays
        AssetTrack track;
        // A stream id of 0 falls back to the 1-based stream position, e.g. the third stream gets
        // 3.
        track.trackID = stream->id ? stream->id : static_cast<int>(i) + 1;
        track.mediaType = mediaTypeOf(codec->codec_type);
        track.codec = ffmpeg.avcodec_get_name(codec->codec_id);
        if (const AVDictionaryEntry* language = ffmpeg.av_dict_get(stream->metadata, "language", nullptr, 0))
            track.languageCode = language->value;
        track.duration = seconds(stream->duration, stream->time_base);
        track.naturalWidth = codec->width;
        track.naturalHeight = codec->height;
        track.sampleRate = codec->sample_rate;
        track.channelCount = codec->ch_layout.nb_channels;
        track.estimatedDataRate = codec->bit_rate;
        if (std::isfinite(track.duration))
            longestStream = std::max(longestStream, track.duration);
        asset.tracks.push_back(std::move(track));
    }
    // The container duration is in AV_TIME_BASE units; when it is unknown, the longest stream's
    // length stands in.
    asset.duration = context->duration != AV_NOPTS_VALUE ? static_cast<double>(context->duration) / AV_TIME_BASE : longestStream;

    for (unsigned i = 0; i < context->nb_chapters; ++i) {
        const AVChapter* chapter = context->chapters[i];
        AssetChapter entry;
        if (const AVDictionaryEntry* title = ffmpeg.av_dict_get(chapter->metadata, "title", nullptr, 0))
            entry.title = title->value;
        entry.start = seconds(chapter->start, chapter->time_base);
        // An end before the start gives a length of 0.
        entry.duration = std::max(0.0, seconds(chapter->end, chapter->time_base) - entry.start);
        asset.chapters.push_back(std::move(entry));
    }
    // Runs only after all tracks and chapters are read, because it caps them against the asset's
    // duration.
    if (auto settled = settleDurations(asset, file, limits); !settled.ok())
        return settled.error();
    return asset;
}

namespace {

bool startsWithPlaylistMark(std::string_view head)
{
    // A 3-byte prefix is skipped before looking for the tag; head(10) in loadLocalAsset covers
    // exactly those 3 bytes plus the 7 of "#EXTM3U".
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    return head.substr(0, 7) == "#EXTM3U";
}

base::Result<Asset> loadLocalAsset(const std::string& path, const AssetLoadOptions& options)
{
    std::string root;
    // An explicit root is made canonical and bounds the open; without one, an empty root is passed
    // as is.
    if (!options.root.empty()) {
        auto canonical = detail::canonicalFolder(options.root);
        if (!canonical.ok())
            return canonical.error();
        root = canonical.value();
    }
    auto file = detail::MediaFile::open(path, root);
    if (!file.ok())
        return file.error();
    // Anything that does not start with the playlist tag is read as a container file.
    if (!startsWithPlaylistMark(file->head(10)))
        return detail::loadContainerAsset(file.value(), options.limits);
    if (root.empty()) {
        // What a playlist names stays inside its own folder.
        auto folder = detail::canonicalFolder(detail::folderOf(path));
        if (!folder.ok())
            return folder.error();
        root = folder.value();
    }
    return detail::loadStreamAsset(file.value(), root, options.limits);
}

} // namespace

base::Result<Asset> Asset::load(const std::string& urlOrPath, const AssetLoadOptions& options)
{
    auto path = localPathOf(urlOrPath);
    if (!path.ok())
        return path.error();
    // The load runs through readOnMediaReaderThread, and the lambda captures path and options by
    // reference.
    return detail::readOnMediaReaderThread<base::Result<Asset>>([&]() { return loadLocalAsset(path.value(), options); });
}

std::vector<AssetTrack> Asset::tracksWithMediaType(MediaType type) const
{
    std::vector<AssetTrack> found;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(found),
        [type](const AssetTrack& track) { return track.mediaType == type; });
    return found;
}

std::string Asset::title() const
{
    // A missing metadata dictionary, a missing title or a title that is not a string all give an
    // empty string.
    if (const base::Value* title = metadata.asDictionary() ? metadata.asDictionary()->find("title") : nullptr)
        return title->asString().value_or("");
    return {};
}

} // namespace media
