#pragma once

// Inside the media layer: the two readers behind Asset::load(). Both run on the media reader
// thread (MediaReaderThread.h) and read only files opened through MediaFile.

#include "platform/media/Asset.h"
#include "platform/media/MediaFile.h"

namespace media::detail {

// A container file, read with libavformat through an I/O context of ours.
base::Result<Asset> loadContainerAsset(const MediaFile&, const AssetLimits&);
// A streaming playlist and the media playlists it names; every file it names must be a
// regular file inside `canonicalRoot`.
base::Result<Asset> loadStreamAsset(const MediaFile&, const std::string& canonicalRoot, const AssetLimits&);

// The folder a path lies in ("." for a bare name) and its last component.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

// The media playlist a playlist names, `uri` relative to `folder` (the naming playlist's), opened
// by the one path rule.
base::Result<HLSMediaPlaylist> readNamedMediaPlaylist(const std::string& folder, const std::string& uri, const AssetLimits&);
// A name a playlist at `playlistName` (relative to the same folder) gives: relative to that
// folder too ("180p/index.m3u8" + "segment-0.ts" → "180p/segment-0.ts").
std::string nameBesidePlaylist(const std::string& playlistName, const std::string& uri);

} // namespace media::detail
