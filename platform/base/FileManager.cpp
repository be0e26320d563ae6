/*
 * Provides the sandbox's file operations. The sandbox root is resolved from the environment, and
 * its standard subfolders are created when asked for. Calls to std::filesystem go through error
 * codes, so failures come back as false or an empty optional. Files are written through a
 * temporary sibling that is renamed over the target. Free and total space come from statvfs, or
 * from a provider set by tests. Backup-exclusion marks are kept as extended attributes, falling
 * back to an in-memory set keyed by canonical path. m_mutex guards the root, the space provider
 * and that set, and file system calls run outside it.
 */
#include "platform/base/FileManager.h"

#include "platform/base/InsideFolder.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace base {

namespace fs = std::filesystem;

namespace {

// Order of preference: $XDG_DATA_HOME, then $HOME/.local/share, then the system temporary folder,
// then /tmp. A variable that is set but empty counts as unset.
std::string defaultSandboxRoot()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        return (fs::path(dataHome) / "lectoro").string();
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (fs::path(home) / ".local" / "share" / "lectoro").string();
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    return ((error ? fs::path("/tmp") : temporary) / "lectoro").string();
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped. For
// example, 10000 bytes with a first write of 4096 leave 5904 for the next pass. EINTR is retried;
// any other error answers false with part of the data written.
bool writeAll(int fd, const std::string& data)
{
    const char* cursor = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t written = ::write(fd, cursor, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The process id and the counter keep concurrent writers from sharing a name, both within this
// process and across processes. For example, /a/book.json gives /a/.book.json.tmp-1234-0, where
// the leading dot hides the file from listings.
std::string temporarySibling(const fs::path& target)
{
    static std::atomic<uint64_t> counter { 0 };
    std::ostringstream name;
    name << "." << target.filename().string() << ".tmp-" << ::getpid() << "-" << counter.fetch_add(1);
    return (target.parent_path() / name.str()).string();
}

// The mark's key when it cannot live on the item itself: one spelling per item.
std::string canonicalKey(const std::string& path)
{
    // weakly_canonical resolves symbolic links and ".." in the part that exists. On error the path
    // is used as given, so two spellings of one item can then give two keys.
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// These errors mean the file system or its policy refuses the attribute, so the mark moves to the
// in-memory set and is not reported as a failure.
bool xattrUnsupported(int error)
{
    return error == ENOTSUP || error == EPERM || error == EACCES;
}

} // namespace

FileManager& FileManager::defaultManager()
{
    // Created once and never deleted, so it is still usable while other static objects are being
    // destroyed.
    static FileManager* manager = new FileManager;
    return *manager;
}

FileManager::FileManager()
    : m_sandboxRoot(defaultSandboxRoot())
{
}

void FileManager::setSandboxRoot(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_sandboxRoot = path.empty() ? defaultSandboxRoot() : std::move(path);
}

std::string FileManager::sandboxRoot() const
{
    std::lock_guard lock(m_mutex);
    return m_sandboxRoot;
}

std::string FileManager::subdirectory(const char* relative) const
{
    // sandboxRoot() takes the lock itself. A failed create is ignored, and the path is returned
    // anyway.
    std::string path = (fs::path(sandboxRoot()) / relative).string();
    createDirectory(path, true);
    return path;
}

std::string FileManager::documentsDirectory() const
{
    return subdirectory("Documents");
}

std::string FileManager::libraryDirectory() const
{
    return subdirectory("Library");
}

std::string FileManager::cachesDirectory() const
{
    return subdirectory("Library/Caches");
}

std::string FileManager::temporaryDirectory() const
{
    return subdirectory("tmp");
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediates) const
{
    if (path.empty())
        return false;
    std::error_code error;
    // create_directories answers false for a folder that already exists, so success is judged by
    // is_directory instead. That check also fails when an ordinary file is in the way.
    if (withIntermediates) {
        fs::create_directories(path, error);
        return !error && fs::is_directory(path, error);
    }
    return fs::create_directory(path, error) && !error;
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const
{
    if (isDirectory)
        *isDirectory = false;
    if (path.empty())
        return false;
    std::error_code error;
    // status() follows symbolic links, so a link whose target is missing reads as absent.
    fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return false;
    if (isDirectory)
        *isDirectory = fs::is_directory(status);
    return true;
}

bool FileManager::removeItem(const std::string& path) const
{
    if (path.empty())
        return false;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present. remove_all
    // then removes the link itself, not its target.
    if (!fs::exists(fs::symlink_status(path, error)))
        return false;
    fs::remove_all(path, error);
    return !error;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) const
{
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    // increment() reports through error, which is checked at the top of the next pass and again
    // once the loop ends.
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (error)
        return std::nullopt;
    // Directory iteration order is unspecified, so callers get a stable order by sorting here.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileManager::copyItem(const std::string& from, const std::string& to) const
{
    if (from.empty() || to.empty())
        return false;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(from, error)) || fs::exists(fs::symlink_status(to, error)))
        return false;
    // copy_symlinks copies links as links instead of copying what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return !error;
}

bool FileManager::moveItem(const std::string& from, const std::string& to) const
{
    if (from.empty() || to.empty())
        return false;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(from, error)) || fs::exists(fs::symlink_status(to, error)))
        return false;
    // rename fails with cross_device_link when the two paths lie on different file systems; only
    // that case falls back to copying.
    fs::rename(from, to, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    // Another file system: copy, and remove the original only once the copy is whole.
    if (!copyItem(from, to)) {
        // The destination did not exist before the call, so removing the partial copy discards
        // nothing of the caller's.
        fs::remove_all(to, error);
        return false;
    }
    fs::remove_all(from, error);
    return true;
}

std::optional<std::string> FileManager::readFile(const std::string& path) const
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Read into a buffer of the file's size, not copied through a string stream.
    auto content = readDescriptor(fd, std::numeric_limits<size_t>::max());
    ::close(fd);
    return content;
}

bool FileManager::writeFileAtomically(const std::string& path, const std::string& data) const
{
    if (path.empty())
        return false;
    fs::path target(path);
    std::error_code error;
    if (fs::is_directory(target, error))
        return false;
    std::string temporary = temporarySibling(target);
    // O_EXCL refuses to open a file that is already there, so a stale temporary is never reused.
    // The mode is further reduced by the umask.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // fsync comes before the rename so the data is on disk before the name points at it. close is
    // checked too, because it can report a write error.
    bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    // On any failure only the temporary file is removed, and the target keeps its old content.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<uint64_t> FileManager::fileSize(const std::string& path) const
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return std::nullopt;
    uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return static_cast<uint64_t>(size);
}

std::optional<FileManager::SpaceInfo> FileManager::space(const std::string& path) const
{
    SpaceProvider provider;
    {
        std::lock_guard lock(m_mutex);
        // The provider is copied under the lock and called outside it. It may therefore call back
        // into this object without deadlocking on the non-recursive mutex.
        provider = m_spaceProvider;
    }
    if (provider)
        return provider(path);
    struct statvfs info { };
    // Sizes are block counts times the fragment size. For example, 1000 blocks of 4096 bytes give
    // a total of 4096000 bytes.
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    // Free means usable by this process, not the blocks reserved for the super-user.
    return SpaceInfo { static_cast<uint64_t>(info.f_blocks) * info.f_frsize,
        static_cast<uint64_t>(info.f_bavail) * info.f_frsize };
}

std::optional<uint64_t> FileManager::freeSpace(const std::string& path) const
{
    auto info = space(path);
    if (!info)
        return std::nullopt;
    return info->freeBytes;
}

std::optional<uint64_t> FileManager::totalSpace(const std::string& path) const
{
    auto info = space(path);
    if (!info)
        return std::nullopt;
    return info->totalBytes;
}

void FileManager::setSpaceProviderForTesting(SpaceProvider provider)
{
    std::lock_guard lock(m_mutex);
    m_spaceProvider = std::move(provider);
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded)
{
    if (!fileExists(path))
        return false;
    std::string key = canonicalKey(path);
    int result;
    if (excluded) {
        static const char value[] = "1";
        // The length leaves out the terminating NUL, so the attribute's value is the single byte
        // "1".
        result = ::setxattr(path.c_str(), excludeFromBackupAttribute, value, sizeof value - 1, 0);
    } else {
        result = ::removexattr(path.c_str(), excludeFromBackupAttribute);
        // A missing attribute already means "not excluded", so removing it counts as success.
        if (result != 0 && errno == ENODATA)
            result = 0;
    }
    // errno is read at once, before the lock and the set calls that follow can change it.
    int failure = result == 0 ? 0 : errno;

    std::lock_guard lock(m_mutex);
    if (failure == 0) {
        // Once the attribute itself holds the mark, any fallback entry is dropped so the attribute
        // alone answers.
        m_excludedWithoutAttribute.erase(key);
        return true;
    }
    // Errors other than "unsupported", such as the item vanishing, fail without touching the set.
    if (!xattrUnsupported(failure))
        return false;
    if (excluded)
        m_excludedWithoutAttribute.insert(key);
    else
        m_excludedWithoutAttribute.erase(key);
    return true;
}

bool FileManager::isExcludedFromBackup(const std::string& path) const
{
    if (!fileExists(path))
        return false;
    char value[8];
    // Only the attribute's presence matters; its value is not checked.
    if (::getxattr(path.c_str(), excludeFromBackupAttribute, value, sizeof value) >= 0)
        return true;
    std::lock_guard lock(m_mutex);
    return m_excludedWithoutAttribute.count(canonicalKey(path)) > 0;
}

} // namespace base
