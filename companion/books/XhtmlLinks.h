#pragma once

// A chapter's links as a reader may follow them. An href is the book's, so untrusted: it is
// followed only into a chapter file inside the package folder, or out to a web or mail
// address; any other scheme (javascript:, data:, file:...), a path climbing out of the package
// folder, an absolute path or a host of its own ("//host/...") leads nowhere.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <optional>
#include <string_view>

namespace companion {

// Where `href`, written in the chapter at `chapterPath` (book-relative), leads: a place in the
// book named relative to `packageDirectory` (book-relative, "" at the book's root), the
// fragment kept ("text/ch2.xhtml#s3"; "#s3" alone names the chapter itself, "" or "#" its
// start), or an external address. Nothing for an href not followed. The range is left unset.
std::optional<lectoro::EPUBLink> resolveChapterLink(
    std::string_view chapterPath, std::string_view packageDirectory, std::string_view href);

} // namespace companion
