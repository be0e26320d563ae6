/*
 * Opens a streaming playlist as an Asset. The text is read under maxPlaylistBytes and classified.
 * For a master playlist, the first variant that variantsByBandwidth lists is read as the media
 * playlist, and its audio and subtitle renditions become selection options. Every local file the
 * media playlist names is then checked against the root, and the first segment is read by the
 * container reader for its tracks. Parse errors carry the playlist's path, and the asset and its
 * tracks take the media playlist's duration.
 */
#include "platform/media/AssetLoading.h"
#include "platform/media/MediaError.h"

namespace media {

namespace {

// "a/b/x.m3u8" gives "a/b", and a bare "x.m3u8" gives ".".
std::string playlistFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Only an error whose userInfo is a dictionary gains the path; any other error passes through
// unchanged.
base::Error withPath(base::Error error, const std::string& path)
{
    if (auto* info = error.userInfo.asDictionary())
        info->set(filePathErrorKey, path);
    return error;
}

base::Result<std::string> playlistText(const detail::MediaFile& file, const AssetLimits& limits)
{
    return file.readAll(limits.maxPlaylistBytes, "maxPlaylistBytes");
}

// Takes an open that has already been attempted, so both opening rules share one read-and-parse
// path. Only a parse failure gains the path; open and read errors return as they came.
base::Result<HLSMediaPlaylist> mediaPlaylistIn(const base::Result<detail::MediaFile>& file, const std::string& path, const AssetLimits& limits)
{
    if (!file.ok())
        return file.error();
    auto text = playlistText(file.value(), limits);
    if (!text.ok())
        return text.error();
    auto playlist = hls::parseMediaPlaylist(text.value(), limits);
    if (!playlist.ok())
        return withPath(playlist.error(), path);
    return playlist;
}

base::Result<HLSMediaPlaylist> readMediaPlaylist(const std::string& path, const std::string& root, const AssetLimits& limits)
{
    return mediaPlaylistIn(detail::MediaFile::open(path, root), path, limits);
}

// Every local file the playlist names that is there must be a regular file inside the root,
// links resolved. A missing one is left to the player to find, as a stream's missing segment
// would be; nothing is read from it.
base::Result<void> checkNamedFiles(const std::string& folder, const HLSMediaPlaylist& playlist, const std::string& root)
{
    for (const std::string& uri : playlist.referencedURIs()) {
        if (hls::isRemoteURI(uri))
            continue;
        auto path = hls::resolveInFolder(folder, uri);
        if (!path.ok())
            return path.error();
        if (detail::isAbsent(path.value()))
            continue;
        auto checked = detail::checkMediaFile(path.value(), root);
        // The checker's description is prefixed with the uri as the playlist wrote it, so the
        // message names the playlist's own entry.
        if (!checked.ok()) {
            base::Error error = checked.error();
            if (auto* info = error.userInfo.asDictionary())
                info->set(base::localizedDescriptionKey,
                    "A file the playlist names cannot be read (" + uri + "): " + error.localizedDescription());
            return error;
        }
    }
    return {};
}

MediaSelectionOption optionOf(const HLSRendition& rendition)
{
    return { rendition.name, rendition.language, rendition.groupId, rendition.uri, rendition.isDefault };
}

// The tracks of the first segment, when it is a local file a demuxer can read; a stream
// whose segments cannot be read keeps the tracks its playlist announced.
std::vector<AssetTrack> tracksOfFirstSegment(
    const std::string& folder, const HLSMediaPlaylist& playlist, const std::string& root, const AssetLimits& limits)
{
    // Every failure below yields no tracks rather than an error.
    if (playlist.segments.empty() || hls::isRemoteURI(playlist.segments.front().uri))
        return {};
    auto path = hls::resolveInFolder(folder, playlist.segments.front().uri);
    if (!path.ok())
        return {};
    auto file = detail::MediaFile::open(path.value(), root);
    if (!file.ok())
        return {};
    auto segment = detail::loadContainerAsset(file.value(), limits);
    return segment.ok() ? segment->tracks : std::vector<AssetTrack> {};
}

} // namespace

base::Result<HLSMediaPlaylist> detail::readNamedMediaPlaylist(
    const std::string& folder, const std::string& uri, const AssetLimits& limits)
{
    // Remote uris are refused before any open. Parse errors name folder + "/" + uri, so "180p" and
    // "index.m3u8" give "180p/index.m3u8".
    if (hls::isRemoteURI(uri))
        return urlError(urlErrorUnsupportedURL, "Only local playlists can be opened: " + uri, uri);
    return mediaPlaylistIn(MediaFile::openInFolder(folder, uri, base::FolderName::Escaped), folder + "/" + uri, limits);
}

// "/x" gives "/", "a/x" gives "a", and a bare "x" gives ".".
std::string detail::folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string detail::fileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b/i.m3u8" with "x.ts" gives "a/b/x.ts"; with no slash in the playlist name, the uri comes
// back unchanged.
std::string detail::nameBesidePlaylist(const std::string& playlistName, const std::string& uri)
{
    size_t slash = playlistName.rfind('/');
    return slash == std::string::npos ? uri : playlistName.substr(0, slash + 1) + uri;
}

base::Result<Asset> detail::loadStreamAsset(const MediaFile& file, const std::string& root, const AssetLimits& limits)
{
    const std::string& path = file.path();
    auto text = playlistText(file, limits);
    if (!text.ok())
        return text.error();
    auto kind = hls::playlistKind(text.value());
    if (!kind.ok())
        return withPath(kind.error(), path);

    Asset asset;
    asset.path = path;
    asset.kind = Asset::Kind::Stream;
    asset.formatName = "hls";
    std::string folder = playlistFolderOf(path);

    HLSMediaPlaylist media;
    std::string mediaFolder = folder;
    if (kind.value() == hls::PlaylistKind::Master) {
        auto master = hls::parseMasterPlaylist(text.value());
        if (!master.ok())
            return withPath(master.error(), path);
        // Only the first variant in this order is opened. An empty list, a remote first variant or
        // a failed read fails the whole asset.
        std::vector<HLSVariant> variants = master->variantsByBandwidth();
        if (variants.empty())
            return mediaError(errorFileFailedToParse, "The playlist has no playable variant: " + path, path);
        if (hls::isRemoteURI(variants.front().uri))
            return urlError(urlErrorUnsupportedURL, "Only local playlists can be opened: " + variants.front().uri, variants.front().uri);
        auto variantPath = hls::resolveInFolder(folder, variants.front().uri);
        if (!variantPath.ok())
            return variantPath.error();
        auto variantPlaylist = readMediaPlaylist(variantPath.value(), root, limits);
        if (!variantPlaylist.ok())
            return variantPlaylist.error();
        media = std::move(variantPlaylist.value());
        // The variant's segments are named relative to its own folder, so the checks and the first
        // segment below use mediaFolder.
        mediaFolder = playlistFolderOf(variantPath.value());
        // Audio renditions become audible options, and subtitles and closed captions become
        // legible ones; other types are dropped.
        for (const HLSRendition& rendition : master->renditions) {
            if (rendition.type == HLSRendition::Type::Audio)
                asset.audibleOptions.push_back(optionOf(rendition));
            else if (rendition.type == HLSRendition::Type::Subtitles || rendition.type == HLSRendition::Type::ClosedCaptions)
                asset.legibleOptions.push_back(optionOf(rendition));
        }
        asset.masterPlaylist = std::move(master.value());
    } else {
        auto parsed = hls::parseMediaPlaylist(text.value(), limits);
        if (!parsed.ok())
            return withPath(parsed.error(), path);
        media = std::move(parsed.value());
    }
    // One named file failing the root check fails the whole asset, before any segment is demuxed.
    if (auto checked = checkNamedFiles(mediaFolder, media, root); !checked.ok())
        return checked.error();

    asset.tracks = tracksOfFirstSegment(mediaFolder, media, root, limits);
    // With no tracks from a segment, a master playlist's first variant supplies one video track of
    // its declared size; a width of zero or less adds none.
    if (asset.tracks.empty() && asset.masterPlaylist) {
        const HLSVariant richest = asset.masterPlaylist->variantsByBandwidth().front();
        if (richest.width > 0) {
            AssetTrack video;
            video.mediaType = MediaType::Video;
            video.naturalWidth = richest.width;
            video.naturalHeight = richest.height;
            asset.tracks.push_back(video);
        }
    }
    // Each track takes the playlist's total rather than a segment's own container duration.
    asset.duration = media.duration();
    for (AssetTrack& track : asset.tracks)
        track.duration = asset.duration;
    return asset;
}

} // namespace media
