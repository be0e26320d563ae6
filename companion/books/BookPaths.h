#pragma once

// Paths named inside a book (manifest hrefs, page images, links) are untrusted. They are
// resolved against the book folder here and nowhere else: absolute paths, URLs with a
// scheme, back-slashes and ".." that climbs out of the book folder are refused, and so is a
// symbolic link that leads outside it.

#include "platform/base/Error.h"
#include "platform/base/InsideFolder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

// Splits "a/b.xhtml#frag" into its path and fragment.
struct HrefParts {
    std::string path;
    std::string fragment;
};
HrefParts splitHref(std::string_view href);

// `href` (percent-decoded, fragment dropped) resolved against `baseDirectory`, both relative
// to the book folder; the result is normalised ("a/./b/../c" is "a/c") and stays inside the
// book folder. Null for an unsafe or empty href.
std::optional<std::string> resolveBookPath(std::string_view baseDirectory, std::string_view href);

// A picture's URL as a chapter or its style sheet writes it, resolved as URL parsing resolves
// it inside the book's container: a ".." at the book's root stays there, and a "/" before the
// path starts at that root. Both still name a place inside the book, which the one path rule
// then opens (or refuses, for a link that leads out); a query and a fragment are left off.
// Null for what names nothing the book can hold: an empty path, a scheme (data: URLs are read
// by media::readStillImageDataUrl), a back-slash or a NUL, or "//" (a host).
std::optional<std::string> resolveBookUrl(std::string_view baseDirectory, std::string_view href);

// The folder part of a book-relative path ("OEBPS/text/ch1.xhtml" gives "OEBPS/text").
std::string directoryOf(std::string_view bookRelativePath);

// `relative` made relative to `directory` when it lies below it, else unchanged.
std::string relativeTo(std::string_view directory, std::string_view relative);

// The size of a book file, after checking by the one path rule (base::openInsideFolder) that
// it exists, is a regular file and lies inside `bookFolder`, every link on the way included.
base::Result<size_t> bookFileSize(const std::string& bookFolder, const std::string& bookRelativePath);

// The file's content, after checking that the file exists, is a regular file no larger than
// `maxBytes` (else BookError::TooLarge) and (following links) still lies inside `bookFolder`.
base::Result<std::string> readBookFile(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t maxBytes = 32 * 1024 * 1024);

// The same checks, and the file's first `headBytes` and last `tailBytes`, with how often
// the byte `counted` stands in the whole file: the rest is read a stretch at a time into memory
// used again, so that a long file is looked over without the memory of reading it whole.
struct BookFileHead {
    std::string head;
    // Its last `tailBytes` (all of it when shorter).
    std::string tail;
    size_t size = 0;
    size_t counted = 0;
};
// With `wholeLooked` false, only the head is read (`counted` its own, `tail` empty).
base::Result<BookFileHead> readBookFileHead(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t headBytes, size_t tailBytes, char counted, bool wholeLooked = true, size_t maxBytes = 32 * 1024 * 1024);

// The same checks, the file read into the memory `room(size)` gives for the size the file
// has (null: none to be had, answered as a file that cannot be read); the bytes read, never
// more than that size.
base::Result<size_t> readBookFileInto(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t maxBytes, const std::function<char*(size_t)>& room);

// The absolute path of a book-relative path.
std::string absoluteBookPath(const std::string& bookFolder, const std::string& bookRelativePath);

// One spelling of a book's folder, whichever way it was given ("books/a", "./books/a/",
// "/cwd/books/a"): absolute, "." and ".." taken out as text, no final slash. A book opened
// again under another spelling is known by it.
std::string bookFolderKey(const std::string& bookFolder);

// Why a path given as a book's folder cannot be opened as one (it is missing, or a file);
// nothing for a folder.
std::optional<base::Error> bookFolderRefusal(const std::string& bookFolder);

} // namespace companion
