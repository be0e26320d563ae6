#pragma once

// What the reads of a book file by the whole walk (BookPaths.h) and by its kept folder
// (BookFiles.h) share: the walk's open, the refusal of a file too large, reads from an open file.

#include "platform/base/Error.h"
#include "platform/base/InsideFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace companion::book_files_detail {

// The file opened by the one path rule (base::openInsideFolder), a refusal named as the
// book's error.
base::Result<base::FolderFile> openBookFile(const std::string& bookFolder, const std::string& bookRelativePath);

base::Error tooLarge(const std::string& bookRelativePath, uint64_t size, size_t maxBytes);

// Fills `bytes` from the file's byte `at` as far as it goes; how many were read.
size_t readAt(int fd, char* bytes, size_t count, size_t at);
size_t readStart(int fd, char* bytes, size_t count);

} // namespace companion::book_files_detail
