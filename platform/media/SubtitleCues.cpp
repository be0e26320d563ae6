// Subtitle cues: a WebVTT or SubRip file demuxed by libavformat (MediaDemuxer.h), each packet
// one cue with its times; the text made plain for drawing.

#include "platform/media/VideoFrame.h"

#include "platform/base/InsideFolder.h"
#include "platform/media/AssetLoading.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaDemuxer.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/MediaReaderThread.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace media {

namespace {

using detail::FFmpegLibrary;

// A cue's payload as drawn: tags (<b>, <c.yellow>, <00:00:01.000>, <v Name>) taken out, the
// character references WebVTT has read, lines trimmed, blank ones dropped.
std::string plainCueText(std::string_view payload)
{
    // Works in two passes: first tags, character references and carriage returns are handled into
    // `text`, then lines are trimmed and joined. " a <b>b</b> \r\n\r\nc" gives " a b \n\nc", then
    // "a b\nc".
    std::string text;
    bool inTag = false;
    for (size_t i = 0; i < payload.size(); ++i) {
        char c = payload[i];
        // Everything up to and including the next '>' is dropped, so a '<' that never closes drops
        // the rest of the payload.
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '&') {
            // Only these six references are read; any other '&' stays as written.
            static constexpr std::pair<std::string_view, std::string_view> references[] = {
                { "&amp;", "&" }, { "&lt;", "<" }, { "&gt;", ">" }, { "&nbsp;", "\xC2\xA0" }, { "&lrm;", "" }, { "&rlm;", "" } };
            auto found = std::find_if(std::begin(references), std::end(references),
                [&](const auto& reference) { return payload.substr(i, reference.first.size()) == reference.first; });
            if (found != std::end(references)) {
                text += found->second;
                // The loop's own ++i steps past the reference's last character.
                i += found->first.size() - 1;
                continue;
            }
        }
        // Dropping '\r' lets CRLF text split on '\n' alone.
        if (c != '\r')
            text += c;
    }
    std::string lines;
    size_t start = 0;
    // Runs once even on empty text; the break after the last piece ends it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (!line.empty()) {
            if (!lines.empty())
                lines += '\n';
            lines += line;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

base::Result<std::vector<SubtitleCue>> demuxCues(const detail::MediaFile& file, const AssetLimits& limits)
{
    auto opened = detail::openDemuxer(file, limits);
    if (!opened.ok())
        return opened.error();
    detail::Demuxer& demuxer = *opened.value();
    const FFmpegLibrary& ffmpeg = demuxer.ffmpeg;
    const std::string& path = file.path();
    AVFormatContext* context = demuxer.format;
    // Only the first subtitle stream is read.
    int index = -1;
    for (unsigned i = 0; i < context->nb_streams && index < 0; ++i) {
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
            index = static_cast<int>(i);
    }
    if (index < 0)
        return mediaError(errorFileFormatNotRecognized, "The file holds no subtitles: " + path, path);
    const AVRational timeBase = context->streams[index]->time_base;
    // av_q2d divides num by den, so a time base of 0 or below on either side is refused before any
    // time is worked out.
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return mediaError(errorFileFailedToParse, "The subtitles' time base is damaged: " + path, path);
    AVPacket* packet = ffmpeg.av_packet_alloc();
    if (!packet)
        return mediaError(errorUnknown, "Out of memory reading: " + path, path);
    std::vector<SubtitleCue> cues;
    bool tooMany = false;
    while (ffmpeg.av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE && packet->data && packet->size > 0) {
            // Once maxCuesPerFile cues are kept, any further packet of the stream counts as one
            // too many.
            if (cues.size() >= limits.maxCuesPerFile) {
                tooMany = true;
                // The break skips the unref at the loop's end, so the packet is released here.
                ffmpeg.av_packet_unref(packet);
                break;
            }
            SubtitleCue cue;
            // With a time base of 1/1000, pts 1500 and duration 2000 give a start of 1.5 and an
            // end of 3.5. A negative duration counts as 0, which makes end equal start, so the cue
            // is dropped below.
            cue.start = static_cast<double>(packet->pts) * av_q2d(timeBase);
            cue.end = cue.start + static_cast<double>(std::max<int64_t>(packet->duration, 0)) * av_q2d(timeBase);
            cue.text = plainCueText({ reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size) });
            // A time that wrapped (a field of more digits than a timestamp holds) can come out
            // before the start: such a cue is never shown rather than shown at once.
            if (std::isfinite(cue.start) && std::isfinite(cue.end) && cue.start >= 0 && cue.end > cue.start
                && cue.end <= limits.maxMediaDuration && !cue.text.empty())
                cues.push_back(std::move(cue));
        }
        ffmpeg.av_packet_unref(packet);
    }
    ffmpeg.av_packet_free(&packet);
    // The read loop stops on any failure, so a budget overrun is told apart from the file's end
    // only by the reader's flag. It takes precedence over too many cues.
    if (demuxer.reader.overBudget)
        return detail::overBudget(file, limits);
    if (tooMany)
        return mediaError(errorFileFailedToParse,
            "The subtitles hold more than " + std::to_string(limits.maxCuesPerFile) + " cues (maxCuesPerFile): " + path, path);
    // cueTextAt needs cues ordered by start. stable_sort keeps file order among cues that start
    // together.
    std::stable_sort(cues.begin(), cues.end(), [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
    return cues;
}

base::Result<std::vector<SubtitleCue>> readCues(const std::string& folder, std::string_view name, const AssetLimits& limits)
{
    auto file = detail::MediaFile::openInFolder(folder, name, base::FolderName::Escaped);
    if (!file.ok())
        return file.error();
    return demuxCues(file.value(), limits);
}

} // namespace

base::Result<std::vector<SubtitleCue>> readSubtitleCues(const std::string& folder, std::string_view name, const AssetLimits& limits)
{
    // The reading runs through readOnMediaReaderThread.
    return detail::readOnMediaReaderThread<base::Result<std::vector<SubtitleCue>>>(
        [&]() { return readCues(folder, name, limits); });
}

base::Result<std::vector<SubtitleCue>> readLegibleCues(const Asset& asset, const MediaSelectionOption& option, const AssetLimits& limits)
{
    // An option with no URI has no cues, which is not an error.
    if (option.uri.empty())
        return std::vector<SubtitleCue> {};
    const std::string folder = detail::folderOf(asset.path);
    return detail::readOnMediaReaderThread<base::Result<std::vector<SubtitleCue>>>(
        [&]() -> base::Result<std::vector<SubtitleCue>> {
            auto playlist = detail::readNamedMediaPlaylist(folder, option.uri, limits);
            if (!playlist.ok())
                return playlist.error();
            std::vector<SubtitleCue> cues;
            for (const HLSSegment& segment : playlist->segments) {
                // Any remote segment fails the whole read.
                if (hls::isRemoteURI(segment.uri))
                    return urlError(urlErrorUnsupportedURL, "Only local subtitles are read: " + segment.uri, segment.uri);
                auto read = readCues(folder, detail::nameBesidePlaylist(option.uri, segment.uri), limits);
                if (!read.ok())
                    return read.error();
                // The cap is on the total across every segment. With 1,000 allowed and 600 held, a
                // segment of 500 is refused before it is appended.
                if (cues.size() + read->size() > limits.maxCuesPerFile)
                    return mediaError(errorFileFailedToParse,
                        "The subtitles hold more than " + std::to_string(limits.maxCuesPerFile) + " cues (maxCuesPerFile): " + option.uri,
                        option.uri);
                cues.insert(cues.end(), read->begin(), read->end());
            }
            // Segments may overlap or come in any order, so the merged cues are sorted again.
            std::stable_sort(cues.begin(), cues.end(), [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
            return cues;
        });
}

std::string cueTextAt(const std::vector<SubtitleCue>& cues, double seconds)
{
    std::string text;
    // Relies on `cues` being sorted by start: the first cue that starts after `seconds` ends the
    // search.
    for (const SubtitleCue& cue : cues) {
        if (cue.start > seconds)
            break;
        // The end is exclusive, so a cue from 1 to 3 is not shown at 3. Cues showing at once are
        // joined one per line.
        if (seconds < cue.end) {
            if (!text.empty())
                text += '\n';
            text += cue.text;
        }
    }
    return text;
}

} // namespace media
