#include "platform/base/InsideFolder.h"

#include "platform/base/FreshMemory.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace base {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

const char* describe(FolderRefusal refusal)
{
    switch (refusal) {
    case FolderRefusal::Outside:
        return "it leads outside the book folder";
    case FolderRefusal::Missing:
        return "it is missing";
    case FolderRefusal::NotAFile:
        return "it is not a regular file";
    case FolderRefusal::Unreadable:
        return "it cannot be read";
    }
    return "it cannot be read";
}

namespace {

// As the kernel allows for one name.
constexpr int maxLinksFollowed = 40;

// Where the walk ended: the folder holding the last component, its name, and what lies there
// (no descriptor when the last component does not exist).
struct WalkEnd {
    FileDescriptor parent;
    std::string name;
    FileDescriptor item;
    struct stat status {};
    std::string path;
};

struct Refused {
    FolderRefusal reason;
};

bool unsafeSpelling(std::string_view text, FolderName spelling)
{
    if (text.empty() || text.front() == '/' || text.find('\0') != std::string_view::npos)
        return true;
    return spelling == FolderName::Escaped && text.find_first_of(":\\") != std::string_view::npos;
}

std::optional<std::string> decodedName(std::string_view name, FolderName spelling)
{
    if (unsafeSpelling(name, spelling))
        return std::nullopt;
    if (spelling == FolderName::Plain)
        return std::string(name);
    std::string written(name);
    std::string decoded = percentDecode(written).value_or(written);
    if (unsafeSpelling(decoded, spelling))
        return std::nullopt;
    return decoded;
}

void prependComponents(std::deque<std::string>& components, std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string_view::npos)
            slash = text.size();
        std::string_view part = text.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = slash + 1;
    }
    components.insert(components.begin(), parts.begin(), parts.end());
}

FolderRefusal refusalFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FolderRefusal::Missing;
    case ELOOP:
        // O_NOFOLLOW met a link only where the walk itself opens the last step again.
        return FolderRefusal::Outside;
    default:
        return FolderRefusal::Unreadable;
    }
}

std::optional<std::string> readLinkAt(int linkFd)
{
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlinkat(linkFd, "", target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<size_t>(length));
    return target;
}

std::string joinedPath(const std::string& root, const std::vector<std::string>& names, const std::string& last)
{
    std::string path = root;
    for (const auto& name : names)
        path += "/" + name;
    if (!last.empty())
        path += "/" + last;
    return path;
}

// The walk itself. `folders` holds a descriptor for each folder from the root down to where
// the walk stands, `names` the name of each below the root; ".." is a step back up that list,
// so it can never climb above the root.
std::variant<WalkEnd, Refused> walk(const std::string& folder, const std::string& name)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real)
        return Refused { FolderRefusal::Missing };
    const std::string root(real.get());
    int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return Refused { refusalFor(errno) };
    std::vector<FileDescriptor> folders;
    folders.emplace_back(rootFd);
    std::vector<std::string> names;

    std::deque<std::string> components;
    prependComponents(components, name);
    int linksFollowed = 0;
    auto isLast = [&] {
        return components.empty();
    };
    while (!components.empty()) {
        std::string component = std::move(components.front());
        components.pop_front();
        if (component == "..") {
            if (names.empty())
                return Refused { FolderRefusal::Outside };
            folders.pop_back();
            names.pop_back();
            continue;
        }
        int fd = ::openat(folders.back().get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            int error = errno;
            // Nothing is there, so nothing below can be a link: the rest of the name is only
            // text, answered as a missing path unless a ".." would climb back out of it.
            if (error == ENOENT && std::find(components.begin(), components.end(), "..") == components.end()) {
                WalkEnd end;
                end.parent = FileDescriptor(::dup(folders.back().get()));
                end.name = component;
                for (const auto& rest : components)
                    end.name += "/" + rest;
                end.path = joinedPath(root, names, end.name);
                return end;
            }
            return Refused { refusalFor(error) };
        }
        FileDescriptor item(fd);
        struct stat status {};
        if (::fstat(item.get(), &status) != 0)
            return Refused { FolderRefusal::Unreadable };
        if (S_ISLNK(status.st_mode)) {
            if (++linksFollowed > maxLinksFollowed)
                return Refused { FolderRefusal::Outside };
            auto target = readLinkAt(item.get());
            if (!target)
                return Refused { FolderRefusal::Unreadable };
            if (target->front() == '/') {
                // An absolute link counts only when it names a place below the root itself.
                if (target->compare(0, root.size() + 1, root + "/") != 0)
                    return Refused { FolderRefusal::Outside };
                folders.resize(1);
                names.clear();
                target->erase(0, root.size() + 1);
            }
            prependComponents(components, *target);
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            folders.push_back(std::move(item));
            names.push_back(std::move(component));
            continue;
        }
        if (!isLast())
            return Refused { FolderRefusal::Missing };
        WalkEnd end;
        end.parent = FileDescriptor(::dup(folders.back().get()));
        end.name = component;
        end.item = std::move(item);
        end.status = status;
        end.path = joinedPath(root, names, component);
        return end;
    }
    // The name ends on a folder: the root itself is never answered.
    if (names.empty())
        return Refused { FolderRefusal::NotAFile };
    WalkEnd end;
    std::string last = names.back();
    names.pop_back();
    folders.pop_back();
    end.parent = FileDescriptor(::dup(folders.back().get()));
    end.item = FileDescriptor(::openat(end.parent.get(), last.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (!end.item || ::fstat(end.item.get(), &end.status) != 0)
        return Refused { FolderRefusal::Missing };
    end.path = joinedPath(root, names, last);
    end.name = std::move(last);
    return end;
}

std::variant<WalkEnd, Refused> walkName(const std::string& folder, std::string_view name, FolderName spelling)
{
    if (folder.empty())
        return Refused { FolderRefusal::Missing };
    auto decoded = decodedName(name, spelling);
    if (!decoded)
        return Refused { FolderRefusal::Outside };
    return walk(folder, *decoded);
}

template<class T>
std::optional<T> refuse(FolderRefusal reason, FolderRefusal* refusal)
{
    if (refusal)
        *refusal = reason;
    return std::nullopt;
}

} // namespace

std::optional<FolderFile> openInsideFolder(const std::string& folder, std::string_view name, FolderName spelling,
    FolderRefusal* refusal)
{
    auto walked = walkName(folder, name, spelling);
    if (auto* refused = std::get_if<Refused>(&walked))
        return refuse<FolderFile>(refused->reason, refusal);
    auto& end = std::get<WalkEnd>(walked);
    if (!end.item)
        return refuse<FolderFile>(FolderRefusal::Missing, refusal);
    if (!S_ISREG(end.status.st_mode))
        return refuse<FolderFile>(FolderRefusal::NotAFile, refusal);
    // Opened again for reading by name: O_NOFOLLOW and O_NONBLOCK so a swap since the walk
    // (to a link, a FIFO) neither leads out nor waits, and it must still be the same file.
    int fd = ::openat(end.parent.get(), end.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse<FolderFile>(refusalFor(errno), refusal);
    FileDescriptor descriptor(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != end.status.st_dev
        || status.st_ino != end.status.st_ino)
        return refuse<FolderFile>(FolderRefusal::NotAFile, refusal);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return FolderFile { std::move(descriptor), std::move(end.path), static_cast<uint64_t>(status.st_size) };
}

std::optional<FileDescriptor> openFolderInsideFolder(const std::string& folder, std::string_view name,
    FolderName spelling, FolderRefusal* refusal)
{
    if (name.empty()) {
        if (folder.empty())
            return refuse<FileDescriptor>(FolderRefusal::Missing, refusal);
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
        if (!real)
            return refuse<FileDescriptor>(FolderRefusal::Missing, refusal);
        FileDescriptor root(::open(real.get(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root)
            return refuse<FileDescriptor>(refusalFor(errno), refusal);
        return root;
    }
    auto walked = walkName(folder, name, spelling);
    if (auto* refused = std::get_if<Refused>(&walked))
        return refuse<FileDescriptor>(refused->reason, refusal);
    auto& end = std::get<WalkEnd>(walked);
    if (!end.item)
        return refuse<FileDescriptor>(FolderRefusal::Missing, refusal);
    if (!S_ISDIR(end.status.st_mode))
        return refuse<FileDescriptor>(FolderRefusal::NotAFile, refusal);
    return std::move(end.item);
}

std::optional<std::string> readDescriptor(int fd, size_t maxBytes)
{
    // Read into one buffer of the size the file has now: a string grown by appending copies
    // each byte several times and touches about three times the memory, which a large book
    // descriptor pays for in fresh pages. A file that grows meanwhile is still read to its
    // end, within maxBytes.
    struct stat status {};
    size_t expected = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
        ? static_cast<size_t>(status.st_size)
        : 0;
    std::string content;
    content.reserve(std::min(expected, maxBytes));
    // A large file's buffer is fresh memory: its pages are asked for at once, not faulted in
    // one by one as the buffer is cleared and filled, and in huge pages where the system has
    // them (each small page, present or not, costs a virtual machine's host a fault of its
    // own when first written). The buffer is written whole: they take no more memory.
    adviseHugePages(content.data(), content.capacity());
    prefaultPages(content.data(), content.capacity());
    content.resize(std::min(expected, maxBytes));
    size_t filled = 0;
    char spare[16 * 1024];
    for (;;) {
        bool intoContent = filled < content.size();
        char* into = intoContent ? content.data() + filled : spare;
        size_t room = intoContent ? content.size() - filled : sizeof spare;
        ssize_t got = ::pread(fd, into, room, static_cast<off_t>(filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0) {
            content.resize(filled);
            return content;
        }
        if (filled + static_cast<size_t>(got) > maxBytes)
            return std::nullopt;
        if (!intoContent) {
            content.resize(filled);
            content.append(spare, static_cast<size_t>(got));
        }
        filled += static_cast<size_t>(got);
    }
}

std::optional<std::string> readInsideFolder(const std::string& folder, std::string_view name, size_t maxBytes,
    FolderName spelling, FolderRefusal* refusal)
{
    auto file = openInsideFolder(folder, name, spelling, refusal);
    if (!file)
        return std::nullopt;
    if (file->size > maxBytes)
        return refuse<std::string>(FolderRefusal::Unreadable, refusal);
    auto content = readDescriptor(file->descriptor.get(), maxBytes);
    if (!content)
        return refuse<std::string>(FolderRefusal::Unreadable, refusal);
    return content;
}

std::optional<std::string> pathInsideFolder(const std::string& folder, std::string_view name, FolderName spelling,
    FolderRefusal* refusal)
{
    auto walked = walkName(folder, name, spelling);
    if (auto* refused = std::get_if<Refused>(&walked))
        return refuse<std::string>(refused->reason, refusal);
    auto& end = std::get<WalkEnd>(walked);
    if (end.item && !S_ISREG(end.status.st_mode) && !S_ISDIR(end.status.st_mode))
        return refuse<std::string>(FolderRefusal::NotAFile, refusal);
    return std::move(end.path);
}

} // namespace base
