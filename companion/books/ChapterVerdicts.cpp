#include "companion/books/ChapterVerdicts.h"

#include "companion/books/BookPaths.h"

#include "platform/base/FileManager.h"
#include "platform/base/InsideFolder.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace companion {

namespace {

constexpr std::string_view firstLine = "lectoro chapter verdicts 1";
// Far past a book's 10,000 spine items at their longest paths: a file larger is no file of ours.
constexpr size_t mostBytes = 16u * 1024u * 1024u;

constexpr int64_t nanoseconds = 1'000'000'000;

// How long after a file's last change a verdict on it is kept. A file system that keeps
// nanoseconds stamps a change with the kernel's coarse clock, a few milliseconds a step; one
// that keeps whole seconds (two, on some) is told by a change time with none.
int64_t settledAfter(const FileStamp& stamp)
{
    return stamp.changedNs % nanoseconds == 0 ? 2 * nanoseconds : nanoseconds / 10;
}

template <typename Number>
bool readNumber(std::string_view& line, Number& number)
{
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error != std::errc() || end == line.data() + line.size() || *end != ' ')
        return false;
    line.remove_prefix(static_cast<size_t>(end - line.data()) + 1);
    return true;
}

// The folder the verdicts are kept in is the storage's own: a link in its place (to a folder
// elsewhere) is neither read nor written through. The file is then reached through the
// folder's descriptor, so a folder swapped for a link after this look cannot lead elsewhere.
base::FileDescriptor openOwnFolder(const std::string& folder)
{
    return base::FileDescriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::filesystem::path folderOf(const std::string& file)
{
    return std::filesystem::path(file).parent_path();
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

} // namespace

std::string ChapterVerdicts::fileFor(const std::string& factsFolder, const std::string& bookFolder)
{
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(base::fnv1a64(bookFolderKey(bookFolder))));
    return (std::filesystem::path(factsFolder) / (std::string(name) + ".chapter-verdicts")).string();
}

ChapterVerdicts ChapterVerdicts::read(const std::string& file, const std::string& bookFolder)
{
    ChapterVerdicts verdicts(bookFolderKey(bookFolder));
    const auto folder = openOwnFolder(folderOf(file).string());
    if (!folder)
        return verdicts;
    base::FileDescriptor descriptor(::openat(folder.get(), std::filesystem::path(file).filename().c_str(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!descriptor || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<uint64_t>(status.st_size) > mostBytes)
        return verdicts;
    auto content = base::readDescriptor(descriptor.get(), mostBytes);
    if (!content)
        return verdicts;
    verdicts.m_text = std::make_unique<const std::string>(std::move(*content));
    std::string_view rest(*verdicts.m_text);
    // About a line a verdict of a path as long as a chapter's usually is.
    verdicts.m_verdicts.reserve(rest.size() / 64);
    auto nextLine = [&](std::string_view& line) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    // Another book's under the same name, or a file of another make, is none.
    if (!nextLine(line) || line != firstLine || !nextLine(line) || line != verdicts.m_bookFolder)
        return verdicts;
    while (nextLine(line)) {
        Verdict verdict;
        FileStamp& stamp = verdict.stamp;
        unsigned markup = 0;
        if (!readNumber(line, stamp.device) || !readNumber(line, stamp.inode) || !readNumber(line, stamp.size)
            || !readNumber(line, stamp.modifiedNs) || !readNumber(line, stamp.changedNs) || !readNumber(line, markup)
            || markup > 1 || line.empty() || line.find('\0') != std::string_view::npos) {
            // One broken line makes every other one doubtful: the file is taken for none.
            verdicts.m_verdicts.clear();
            return verdicts;
        }
        // Only chapters are kept (remember()); a line saying otherwise is passed over, and
        // left out when the file is written next.
        if (markup == 0) {
            verdicts.m_changed = true;
            continue;
        }
        verdicts.m_verdicts.insert_or_assign(line, verdict);
    }
    if (!rest.empty())
        verdicts.m_verdicts.clear();
    return verdicts;
}

std::optional<bool> ChapterVerdicts::verdictOf(const std::string& path, const FileStamp& stamp) const
{
    auto found = m_verdicts.find(path);
    if (found == m_verdicts.end() || !(found->second.stamp == stamp))
        return std::nullopt;
    found->second.used = true;
    return true;
}

void ChapterVerdicts::remember(const std::string& path, const FileStamp& stamp, bool markup, int64_t lookedAtNs)
{
    if (path.empty() || path.find_first_of(std::string_view("\n\0", 2)) != std::string::npos)
        return;
    // A file that is no chapter is read again at every opening: they are few (a picture the
    // spine names), and a verdict wrongly kept could leave a chapter out, or a whole book
    // unopened, where one kept wrongly for a chapter only has a picture's bytes read as one.
    // A file just changed is not kept, and no older verdict on it either.
    if (!markup || lookedAtNs - stamp.changedNs < settledAfter(stamp)) {
        m_changed = m_verdicts.erase(path) > 0 || m_changed;
        return;
    }
    if (auto known = m_verdicts.find(path); known != m_verdicts.end()) {
        known->second.used = true;
        if (known->second.stamp == stamp)
            return;
        known->second = Verdict { stamp, true };
    } else {
        m_verdicts.emplace(m_addedPaths.emplace_back(path), Verdict { stamp, true });
    }
    m_changed = true;
}

void ChapterVerdicts::dropUnused()
{
    const size_t before = m_verdicts.size();
    std::erase_if(m_verdicts, [](const auto& entry) { return !entry.second.used; });
    m_changed = m_changed || m_verdicts.size() != before;
}

std::string ChapterVerdicts::serialized() const
{
    std::string text;
    text.reserve(64 + m_bookFolder.size() + m_verdicts.size() * 96);
    text.append(firstLine).append("\n").append(m_bookFolder).append("\n");
    char numbers[160];
    for (const auto& [path, verdict] : m_verdicts) {
        const FileStamp& stamp = verdict.stamp;
        std::snprintf(numbers, sizeof numbers, "%llu %llu %llu %lld %lld 1 ",
            static_cast<unsigned long long>(stamp.device), static_cast<unsigned long long>(stamp.inode),
            static_cast<unsigned long long>(stamp.size), static_cast<long long>(stamp.modifiedNs),
            static_cast<long long>(stamp.changedNs));
        text.append(numbers).append(path).append("\n");
    }
    return text;
}

bool ChapterVerdicts::write(const std::string& file) const
{
    // A book folder whose name holds a line break cannot be told apart in the file's header.
    if (m_bookFolder.find('\n') != std::string::npos)
        return false;
    const auto folderPath = folderOf(file);
    const std::string name = std::filesystem::path(file).filename().string();
    if (name.empty())
        return false;
    auto folder = openOwnFolder(folderPath.string());
    if (!folder && errno == ENOENT) {
        // The storage's folders above are the host's; only the last is made here.
        const auto& files = base::FileManager::defaultManager();
        if (folderPath.has_parent_path() && !files.fileExists(folderPath.parent_path().string()))
            files.createDirectory(folderPath.parent_path().string(), true);
        if (::mkdir(folderPath.c_str(), 0755) == 0 || errno == EEXIST)
            folder = openOwnFolder(folderPath.string());
    }
    if (!folder)
        return false;
    // Written whole under a name of its own, then renamed over the old file: a reader sees the
    // old or the new. Not synced: a file cut short by a crash is read as broken, which costs
    // the next opening its look at the chapter files, nothing more.
    static std::atomic<uint64_t> written { 0 };
    const std::string temporary = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(written++);
    base::FileDescriptor out(::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out)
        return false;
    const bool whole = writeAll(out.get(), serialized());
    if (::close(out.release()) != 0 || !whole
        || ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}

int64_t ChapterVerdicts::nowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * nanoseconds + now.tv_nsec;
}

} // namespace companion
