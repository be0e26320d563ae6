/*
 * Opens media files only after a path check and hands out read-only access to the descriptor it
 * opened. checkedPath resolves links, keeps the result inside the canonical root and accepts only
 * regular files; open repeats the regular-file check on the descriptor and then asks the system
 * where the descriptor really points. openInFolder leaves the walk to base::openInsideFolder and
 * only maps its refusal to the media errors. Each open and each refusal along these paths goes to
 * the test observer through reportMediaOpen. MediaFile owns its descriptor, so moves hand it over
 * and leave -1 behind.
 */
#include "platform/media/MediaFile.h"

#include "platform/media/MediaError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// Function-local statics are built on first use, so the lock and the observer exist whatever order
// the statics of other files start in.
std::mutex& observerMutex()
{
    static std::mutex mutex;
    return mutex;
}

MediaOpenObserver& observer()
{
    static MediaOpenObserver held;
    return held;
}

// The root itself does not count as inside it: the path must be longer and go on with a '/'. With
// root "/books", "/books/a.mp3" is inside, while "/booksx/a" fails at the character after the
// prefix. An empty root or "/" takes every path.
bool isInside(const std::string& root, const std::string& path)
{
    if (root.empty())
        return true;
    if (root == "/")
        return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

base::Result<std::string> resolved(const std::string& path)
{
    // realpath with a null buffer allocates the answer, so it is released with free. A failure for
    // any reason is reported as a missing file.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return urlError(urlErrorFileDoesNotExist, "The file does not exist: " + path, path);
    return std::string(real.get());
}

// The file an open descriptor names now (links resolved); nothing where the system cannot say.
std::optional<std::string> openedPath(int fd)
{
    char target[PATH_MAX + 1];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    // The link's text is not null-terminated, so only the returned length is used. A failure, or
    // an empty answer, leaves the caller with nothing to compare.
    ssize_t length = ::readlink(link.c_str(), target, PATH_MAX);
    if (length <= 0)
        return std::nullopt;
    return std::string(target, static_cast<size_t>(length));
}

// Checked before opening, so opening never waits on a FIFO or wakes a device.
base::Result<std::string> checkedPath(const std::string& path, const std::string& canonicalRoot)
{
    auto real = resolved(path);
    if (!real.ok())
        return real.error();
    if (!isInside(canonicalRoot, real.value())) {
        detail::reportMediaOpen(path, "outside the root");
        return mediaError(errorUnsafePath, "The file lies outside the book's folder: " + path, path);
    }
    // The resolved path holds no links left to follow, so this stat looks at the file the root
    // check accepted.
    struct stat info {};
    if (::stat(real->c_str(), &info) != 0)
        return urlError(urlErrorFileDoesNotExist, "The file does not exist: " + path, path);
    if (!S_ISREG(info.st_mode)) {
        detail::reportMediaOpen(path, "not a regular file");
        return mediaError(errorFileFormatNotRecognized, "Not a regular file: " + path, path);
    }
    return real;
}

} // namespace

void setMediaOpenObserverForTesting(MediaOpenObserver observed)
{
    std::lock_guard lock(observerMutex());
    observer() = std::move(observed);
}

namespace detail {

// The observer is copied under the lock and called outside it. A non-recursive mutex would
// otherwise deadlock an observer that calls setMediaOpenObserverForTesting itself.
void reportMediaOpen(const std::string& path, const std::string& refusal)
{
    MediaOpenObserver copy;
    {
        std::lock_guard lock(observerMutex());
        copy = observer();
    }
    if (copy)
        copy({ path, refusal });
}

base::Result<std::string> canonicalFolder(const std::string& folder)
{
    auto real = resolved(folder);
    if (!real.ok())
        return urlError(urlErrorFileDoesNotExist, "The folder does not exist: " + folder, folder);
    struct stat info {};
    if (::stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return urlError(urlErrorFileDoesNotExist, "Not a folder: " + folder, folder);
    return real;
}

base::Result<std::string> checkMediaFile(const std::string& path, const std::string& canonicalRoot)
{
    return checkedPath(path, canonicalRoot);
}

bool isAbsent(const std::string& path)
{
    struct stat info {};
    // lstat does not follow a final link, so even a broken link counts as present. Only "no such
    // entry" and "a path step is not a folder" mean absent; any other error, such as a denied
    // search, counts as something being there.
    return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

base::Result<MediaFile> MediaFile::open(const std::string& path, const std::string& canonicalRoot)
{
    auto real = checkedPath(path, canonicalRoot);
    if (!real.ok())
        return real.error();
    reportMediaOpen(path, {});
    // O_NONBLOCK and O_NOFOLLOW: the file swapped for a FIFO or a link since the check is
    // refused below instead of blocking or leaving the root.
    int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return urlError(urlErrorFileDoesNotExist, "The file cannot be opened: " + path, path);
    struct stat info {};
    // fstat looks at what the descriptor opened, not at the path, so a FIFO or device put in the
    // file's place since the check is refused here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return mediaError(errorFileFormatNotRecognized, "Not a regular file: " + path, path);
    }
    // O_NOFOLLOW guards only the last step: a folder on the way swapped for a link since the
    // check would lead the open elsewhere. Where the descriptor really points settles it.
    if (auto opened = openedPath(fd); opened && !isInside(canonicalRoot, *opened)) {
        ::close(fd);
        reportMediaOpen(path, "outside the root");
        return mediaError(errorUnsafePath, "The file lies outside the book's folder: " + path, path);
    }
    return MediaFile(fd, path, std::move(real.value()), static_cast<int64_t>(info.st_size));
}

base::Result<MediaFile> MediaFile::openInFolder(const std::string& folder, std::string_view name, base::FolderName spelling)
{
    const std::string named(name);
    // Starts as Missing so that a refusal openInsideFolder leaves unset falls to the not-exist
    // error below.
    base::FolderRefusal refusal = base::FolderRefusal::Missing;
    auto file = base::openInsideFolder(folder, name, spelling, &refusal);
    if (!file) {
        reportMediaOpen(named, base::describe(refusal));
        switch (refusal) {
        case base::FolderRefusal::Outside:
            return mediaError(errorUnsafePath, "The file lies outside the book's folder: " + named, named);
        case base::FolderRefusal::NotAFile:
            return mediaError(errorFileFormatNotRecognized, "Not a regular file: " + named, named);
        default:
            return urlError(urlErrorFileDoesNotExist, "The file does not exist: " + named, named);
        }
    }
    reportMediaOpen(file->path, {});
    // release hands the descriptor to the MediaFile, which closes it from then on. The path given
    // is the name as passed, and the resolved path is the one the walk reports.
    return MediaFile(file->descriptor.release(), named, file->path, static_cast<int64_t>(file->size));
}

MediaFile::MediaFile(int fd, std::string path, std::string resolved, int64_t size)
    : m_fd(fd), m_path(std::move(path)), m_resolved(std::move(resolved)), m_size(size)
{
}

MediaFile::MediaFile(MediaFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_resolved(std::move(other.m_resolved)), m_size(other.m_size)
{
}

MediaFile& MediaFile::operator=(MediaFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before is closed before taking the other's; the self-check keeps the
        // assignment from closing the one it keeps.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_resolved = std::move(other.m_resolved);
        m_size = other.m_size;
    }
    return *this;
}

MediaFile::~MediaFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t MediaFile::readAt(void* into, size_t length, int64_t offset) const
{
    if (offset < 0)
        return -1;
    for (;;) {
        // pread leaves the descriptor's file offset alone, so reads at different offsets do not
        // disturb each other. An interrupted call is retried; any other error answers -1.
        ssize_t got = ::pread(m_fd, into, length, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            return -1;
    }
}

std::string MediaFile::head(size_t length) const
{
    std::string bytes(length, '\0');
    int64_t got = readAt(bytes.data(), length, 0);
    // A file shorter than length gives fewer bytes, and an error or an empty file gives an empty
    // string.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

base::Result<std::string> MediaFile::readAll(size_t maxBytes, const char* limitName) const
{
    auto tooLarge = [&] {
        return mediaError(errorFileFailedToParse,
            "The file holds more than " + std::to_string(maxBytes) + " bytes (" + limitName + "): " + m_path, m_path);
    };
    if (m_size < 0 || static_cast<uint64_t>(m_size) > maxBytes)
        return tooLarge();
    // One byte more than allowed shows a file that grew since it was measured.
    std::string text(static_cast<size_t>(m_size) + 1, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        int64_t got = readAt(text.data() + filled, text.size() - filled, static_cast<int64_t>(filled));
        if (got < 0)
            return urlError(urlErrorFileDoesNotExist, "The file cannot be read: " + m_path, m_path);
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
        if (filled > maxBytes)
            return tooLarge();
    }
    text.resize(filled);
    return text;
}

} // namespace detail

} // namespace media
