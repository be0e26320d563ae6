#include "companion/books/BookPaths.h"

#include "companion/books/BookBudget.h"
#include "companion/books/BookErrors.h"
#include "companion/books/BookFileReads.h"

#include "platform/base/InsideFolder.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace companion {

namespace fs = std::filesystem;

HrefParts splitHref(std::string_view href)
{
    auto hash = href.find('#');
    if (hash == std::string_view::npos)
        return { std::string(href), {} };
    return { std::string(href.substr(0, hash)), std::string(href.substr(hash + 1)) };
}

namespace {

bool hasScheme(std::string_view text)
{
    // "http:", "file:", "javascript:"... a letter then letters, digits, "+", "-", "." up to ":".
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (size_t index = 0; index < colon; ++index) {
        char c = text[index];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(letter || (index > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))))
            return false;
    }
    return true;
}

base::Error refusalError(const std::string& bookRelativePath, base::FolderRefusal refusal)
{
    switch (refusal) {
    case base::FolderRefusal::Outside:
        return makeBookError(BookError::UnsafePath, "The book file " + bookRelativePath + " lies outside the book folder");
    case base::FolderRefusal::Missing:
        return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " is missing");
    case base::FolderRefusal::NotAFile:
        // A folder (or a device) where the book names a file.
        return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " is not a file");
    case base::FolderRefusal::Unreadable:
        break;
    }
    return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
}

// Whether a path has no empty, "." or ".." component ("/" before the first is allowed):
// lexically normal already, so joining two such paths needs no tidying.
bool isPlainPath(std::string_view path)
{
    if (path.empty())
        return false;
    size_t start = path.front() == '/' ? 1 : 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

enum class ClimbAboveRoot { Refused, StaysAtRoot };

// A path's steps added to `segments`, "." and empty ones left out and ".." taking the last
// away; false when ".." would climb above the root and that is refused.
bool pushSegments(std::vector<std::string>& segments, std::string_view joined, ClimbAboveRoot climb)
{
    for (auto& segment : base::split(joined, "/")) {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (segments.empty()) {
                if (climb == ClimbAboveRoot::Refused)
                    return false;
                continue;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(std::move(segment));
    }
    return true;
}

} // namespace

namespace book_files_detail {

base::Result<base::FolderFile> openBookFile(const std::string& bookFolder, const std::string& bookRelativePath)
{
    base::FolderRefusal refusal = base::FolderRefusal::Missing;
    auto file = base::openInsideFolder(bookFolder, bookRelativePath, base::FolderName::Plain, &refusal);
    if (!file)
        return refusalError(bookRelativePath, refusal);
    return std::move(*file);
}

base::Error tooLarge(const std::string& bookRelativePath, uint64_t size, size_t maxBytes)
{
    return makeBookError(BookError::TooLarge,
        budgetExceededDescription("The book file " + bookRelativePath, size, "bytes", maxBytes, "maxFileBytes"));
}

size_t readAt(int fd, char* bytes, size_t count, size_t at)
{
    size_t filled = 0;
    while (filled < count) {
        ssize_t got = ::pread(fd, bytes + filled, count - filled, static_cast<off_t>(at + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

size_t readStart(int fd, char* bytes, size_t count)
{
    return readAt(fd, bytes, count, 0);
}

} // namespace book_files_detail

using book_files_detail::openBookFile;
using book_files_detail::readAt;
using book_files_detail::readStart;
using book_files_detail::tooLarge;

namespace {

// The href's path (up to its fragment) when it is printable ASCII with nothing to decode
// and no step to tidy: no "%", no "\\", no ":" (a scheme's or not), no empty, "." or ".."
// step, not from the root. Such a path is already what the full resolution would make of
// it, so a book's hundreds of plain chapter and picture names are joined without it.
std::optional<std::string_view> plainHrefPath(std::string_view href)
{
    const size_t end = std::min(href.size(), href.find('#'));
    if (end == 0)
        return std::nullopt;
    size_t stepStart = 0;
    for (size_t at = 0; at <= end; ++at) {
        if (at == end || href[at] == '/') {
            const size_t length = at - stepStart;
            // An empty step, "." or "..".
            if (length == 0 || (length <= 2 && href[stepStart] == '.' && href[at - 1] == '.'))
                return std::nullopt;
            stepStart = at + 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(href[at]);
        if (byte < 0x20 || byte > 0x7E || byte == '%' || byte == '\\' || byte == ':')
            return std::nullopt;
    }
    return href.substr(0, end);
}

} // namespace

std::optional<std::string> resolveBookPath(std::string_view baseDirectory, std::string_view href)
{
    // A plain name in a plain folder (no empty, "." or ".." step) is the two joined: the
    // chapters and pictures of a book are named so, hundreds at a time.
    if (auto plain = plainHrefPath(href)) {
        if (baseDirectory.empty())
            return std::string(*plain);
        if (baseDirectory.front() != '/' && isPlainPath(baseDirectory)) {
            std::string joined;
            joined.reserve(baseDirectory.size() + 1 + plain->size());
            joined.append(baseDirectory).append(1, '/').append(*plain);
            return joined;
        }
    }
    auto decoded = base::percentDecode(splitHref(href).path);
    if (!decoded || decoded->empty())
        return std::nullopt;
    const std::string& path = *decoded;
    if (path.front() == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos
        || hasScheme(path))
        return std::nullopt;

    // Decoded, a path may be plain too (a name with a space, or letters past ASCII).
    if (isPlainPath(path) && (baseDirectory.empty() || (baseDirectory.front() != '/' && isPlainPath(baseDirectory))))
        return baseDirectory.empty() ? path : std::string(baseDirectory).append("/").append(path);
    std::vector<std::string> segments;
    if (!pushSegments(segments, baseDirectory, ClimbAboveRoot::Refused)
        || !pushSegments(segments, path, ClimbAboveRoot::Refused) || segments.empty())
        return std::nullopt;
    return base::join(segments, "/");
}

std::optional<std::string> resolveBookUrl(std::string_view baseDirectory, std::string_view href)
{
    // The path ends where its query starts, as the fragment does ("?" in a file's name is
    // written %3F).
    std::string path = splitHref(href).path;
    path.resize(std::min(path.size(), path.find('?')));
    auto decoded = base::percentDecode(path);
    if (!decoded || decoded->empty() || decoded->find('\\') != std::string::npos || decoded->find('\0') != std::string::npos
        || hasScheme(*decoded) || decoded->starts_with("//"))
        return std::nullopt;
    const bool fromRoot = decoded->front() == '/';
    std::vector<std::string> segments;
    // The root's parent is the root, as a URL's path never climbs above it.
    if (!fromRoot)
        pushSegments(segments, baseDirectory, ClimbAboveRoot::StaysAtRoot);
    pushSegments(segments, *decoded, ClimbAboveRoot::StaysAtRoot);
    if (segments.empty())
        return std::nullopt;
    return base::join(segments, "/");
}

std::string directoryOf(std::string_view bookRelativePath)
{
    auto slash = bookRelativePath.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(bookRelativePath.substr(0, slash));
}

std::string relativeTo(std::string_view directory, std::string_view relative)
{
    if (!directory.empty() && relative.size() > directory.size() && relative[directory.size()] == '/'
        && relative.starts_with(directory))
        relative.remove_prefix(directory.size() + 1);
    return std::string(relative);
}


std::string absoluteBookPath(const std::string& bookFolder, const std::string& bookRelativePath)
{
    // A book's hundreds of chapter paths are plain: joined as text, as the library's
    // normalisation would give them, and only the rest goes through it.
    if (bookFolder.size() > 1 && bookFolder.compare(0, 2, "//") != 0 && isPlainPath(bookRelativePath)
        && bookRelativePath.front() != '/') {
        std::string_view folder = bookFolder;
        if (folder.back() == '/')
            folder.remove_suffix(1);
        if (isPlainPath(folder)) {
            // Made at its size at once: one allocation a chapter, not one a piece.
            std::string joined;
            joined.reserve(folder.size() + 1 + bookRelativePath.size());
            return joined.append(folder).append(1, '/').append(bookRelativePath);
        }
    }
    return (fs::path(bookFolder) / bookRelativePath).lexically_normal().string();
}

std::string bookFolderKey(const std::string& bookFolder)
{
    std::error_code error;
    auto key = fs::absolute(bookFolder, error).lexically_normal();
    if (!key.has_filename() && key.has_parent_path() && key != key.root_path())
        key = key.parent_path();
    return key.string();
}

base::Result<size_t> bookFileSize(const std::string& bookFolder, const std::string& bookRelativePath)
{
    auto file = openBookFile(bookFolder, bookRelativePath);
    if (!file.ok())
        return file.error();
    return static_cast<size_t>(file->size);
}

namespace {

// The file opened by the one path rule, refused past `maxBytes`.
base::Result<base::FolderFile> openBookFileWithin(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t maxBytes)
{
    auto file = openBookFile(bookFolder, bookRelativePath);
    if (file.ok() && file->size > maxBytes)
        return tooLarge(bookRelativePath, file->size, maxBytes);
    return file;
}

} // namespace

base::Result<std::string> readBookFile(const std::string& bookFolder, const std::string& bookRelativePath, size_t maxBytes)
{
    auto file = openBookFileWithin(bookFolder, bookRelativePath, maxBytes);
    if (!file.ok())
        return file.error();
    // Read from what the walk opened, and no more than the size it saw, so a file that grows
    // meanwhile stays in budget.
    auto content = base::readDescriptor(file->descriptor.get(), static_cast<size_t>(file->size));
    if (!content)
        return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
    return std::move(*content);
}

base::Result<size_t> readBookFileInto(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t maxBytes, const std::function<char*(size_t)>& room)
{
    auto file = openBookFileWithin(bookFolder, bookRelativePath, maxBytes);
    if (!file.ok())
        return file.error();
    const auto size = static_cast<size_t>(file->size);
    char* into = room(size);
    if (!into)
        return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::pread(file->descriptor.get(), into + filled, size - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

base::Result<BookFileHead> readBookFileHead(const std::string& bookFolder, const std::string& bookRelativePath,
    size_t headBytes, size_t tailBytes, char counted, bool wholeLooked, size_t maxBytes)
{
    auto file = openBookFileWithin(bookFolder, bookRelativePath, maxBytes);
    if (!file.ok())
        return file.error();
    BookFileHead read;
    read.size = static_cast<size_t>(file->size);
    read.head.resize(std::min(read.size, headBytes));
    read.head.resize(readStart(file->descriptor.get(), read.head.data(), read.head.size()));
    read.counted = static_cast<size_t>(std::count(read.head.begin(), read.head.end(), counted));
    if (!wholeLooked)
        return read;
    // No further than the size the walk saw, as a whole file's reading; its last bytes kept
    // as they pass.
    auto keepTail = [&](const char* bytes, size_t count) {
        const size_t kept = std::min(count, tailBytes);
        read.tail.append(bytes + count - kept, kept);
        if (read.tail.size() > tailBytes)
            read.tail.erase(0, read.tail.size() - tailBytes);
    };
    keepTail(read.head.data(), read.head.size());
    size_t at = read.head.size();
    std::vector<char> stretch(std::min<size_t>(64 * 1024, read.size - std::min(at, read.size)));
    while (at < read.size) {
        const size_t got = readAt(file->descriptor.get(), stretch.data(), std::min(stretch.size(), read.size - at), at);
        if (got == 0)
            return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
        read.counted += static_cast<size_t>(std::count(stretch.data(), stretch.data() + got, counted));
        keepTail(stretch.data(), got);
        at += got;
    }
    return read;
}

std::string budgetExceededDescription(const std::string& what, size_t amount, const std::string& unit, size_t limit,
    const char* limitName)
{
    return what + " passes the book budget: " + std::to_string(amount) + " " + unit + ", over the limit of "
        + std::to_string(limit) + " (" + limitName + ")";
}

std::optional<base::Error> bookFolderRefusal(const std::string& bookFolder)
{
    std::error_code error;
    if (!bookFolder.empty() && std::filesystem::is_directory(bookFolder, error))
        return std::nullopt;
    // A book handed over as one file (a zipped book, say) is no folder to read.
    if (!bookFolder.empty() && std::filesystem::exists(bookFolder, error))
        return makeBookError(BookError::MissingFolder, "The book path \"" + bookFolder + "\" is not a folder");
    return makeBookError(BookError::MissingFolder, "The book folder \"" + bookFolder + "\" does not exist");
}

} // namespace companion