#pragma once

// The one rule for a file that untrusted content (a book) names relative to its folder.
//
// The name is resolved by the file system, never tidied as text: it is walked one component at
// a time from the folder, each component opened without following links. A symbolic link is
// followed only by walking its target the same way from where the link lies, so it counts only
// when every step of it stays inside; a ".." that would climb above the folder is refused, and
// so is a component that does not exist or is not a folder where more of the name follows
// ("nope/../x", "file.jpg/../x"). A file is read through the descriptor the walk opened, so a
// name swapped for a link after the walk cannot lead the read elsewhere.
//
// Refused outright: an empty name, an absolute path, a NUL; in the escaped form also a scheme
// ("file:", "http:") and a back-slash, in the written and in the percent-decoded spelling.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) { }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // The descriptor handed over; this no longer closes it.
    int release();

private:
    int m_fd = -1;
};

// How a book spells its names.
enum class FolderName {
    // As a link or an attribute writes it: percent-escapes are read.
    Escaped,
    // Already decoded (a manifest href resolved by the book loader): taken byte for byte.
    Plain,
};

// Why a name was refused.
enum class FolderRefusal {
    // The name leaves the folder (a "..", a link out, an absolute path, a scheme) or is unsafe.
    Outside,
    // Nothing is there, or a component on the way is missing or not a folder.
    Missing,
    // It is there, but not a regular file (a folder, a FIFO, a device).
    NotAFile,
    // The system refused (permissions, too many links, I/O).
    Unreadable,
};
const char* describe(FolderRefusal);

// A regular file of the folder, open for reading.
struct FolderFile {
    FileDescriptor descriptor;
    // Where it lies, links resolved: for messages and for players that take a path.
    std::string path;
    uint64_t size = 0;
};

// Opens the regular file `name` names inside `folder` for reading (close-on-exec, never
// blocking on open). Nothing, with the reason in `refusal`, otherwise.
std::optional<FolderFile> openInsideFolder(const std::string& folder, std::string_view name,
    FolderName spelling = FolderName::Escaped, FolderRefusal* refusal = nullptr);

// The whole content of that file, refused as Unreadable when it holds more than `maxBytes`.
std::optional<std::string> readInsideFolder(const std::string& folder, std::string_view name, size_t maxBytes,
    FolderName spelling = FolderName::Escaped, FolderRefusal* refusal = nullptr);

// The path `name` names inside `folder`, links resolved by the same walk: a regular file, a
// folder below the folder, or a place where nothing exists yet (no ".." after the first missing
// component, so the answer cannot climb back out of it). For
// players that take a path or an address; a reader of the bytes uses openInsideFolder().
std::optional<std::string> pathInsideFolder(const std::string& folder, std::string_view name,
    FolderName spelling = FolderName::Escaped, FolderRefusal* refusal = nullptr);

// A folder inside `folder` (the folder itself for an empty name), walked by the same rule and
// held open (a path descriptor), so that a caller looking at many files of one folder walks to
// it once. Refused as NotAFile when the name ends on something other than a folder.
std::optional<FileDescriptor> openFolderInsideFolder(const std::string& folder, std::string_view name,
    FolderName spelling = FolderName::Escaped, FolderRefusal* refusal = nullptr);

// Reads all of an open descriptor from its start, up to `maxBytes` (nothing when it holds more
// or a read fails).
std::optional<std::string> readDescriptor(int fd, size_t maxBytes);

} // namespace base
