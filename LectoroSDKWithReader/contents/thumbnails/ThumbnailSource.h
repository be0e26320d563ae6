#pragma once

// What a page thumbnail kept in the storage was made from. Kept thumbnails are found by the
// book's id and the page's address alone, yet a book can be replaced under its id (a new
// edition) and a host can open another book under the same id: a kept thumbnail is shown
// again only when the page file it was made from is the one the book has now, else it is made
// again over the old one, under the same name.
//
// The source is recorded in a small file beside the thumbnail ("<thumbnail>.source"), not in
// extended attributes, which not every file system keeps. The record is removed before a
// thumbnail is made again and written only once the new one is in place, and a thumbnail is
// written beside its final name and renamed over it, so a thumbnail is never found beside
// the record of another page file, even after a crash half way. Main thread only, as the
// snapshots that use it.

#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lectoro::thumbnails {

// The page file `href` names inside the book's folder (read by the one path rule), as one
// line: where it lies, its size, its modification time and a digest of its bytes. Nothing
// when the rule refuses the name, or the file is larger than a book's file may be or cannot
// be read.
std::optional<std::string> pageFileSource(const std::string& bookFolder, std::string_view href);

// The thumbnail at `path` when its record names `source`; null when none is kept, it has no
// record (one kept before sources were recorded) or the record names another page file.
ui::ImagePtr keptThumbnail(const std::string& path, const std::string& source);

// Makes the thumbnail at `path` from `source`: `write` paints it into the file it is given,
// which then replaces the one kept, and the source is recorded. The thumbnail, or null when
// `write` fails or the old record cannot be removed (the kept thumbnail stays unverifiable,
// so it is never taken for this source).
ui::ImagePtr makeThumbnail(
    const std::string& path, const std::string& source, const std::function<bool(const std::string& into)>& write);

// Where the source of the thumbnail at `path` is recorded.
std::string thumbnailSourcePath(const std::string& path);

} // namespace lectoro::thumbnails
