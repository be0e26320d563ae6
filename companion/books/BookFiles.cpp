#include "companion/books/BookFiles.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookFileReads.h"
#include "companion/books/BookPaths.h"

#include "platform/base/Dispatch.h"
#include "platform/base/InsideFolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace companion {

using book_files_detail::openBookFile;
using book_files_detail::readStart;
using book_files_detail::tooLarge;

struct BookFiles::KeptFolder {
    base::FileDescriptor descriptor;
    std::string key;
    // The folder holding it, and its name there; none for the book folder itself.
    std::shared_ptr<const KeptFolder> parent;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

BookFiles::BookFiles(std::string bookFolder)
    : m_folder(std::move(bookFolder))
{
}

BookFiles::~BookFiles() = default;

namespace {

// A file's name in its folder that can be opened there by name: not empty, no step of a walk,
// and no NUL, which would end the name the system is given early.
bool isWalkableLeaf(std::string_view leafName)
{
    return !leafName.empty() && leafName != "." && leafName != ".." && leafName.find('\0') == std::string_view::npos;
}

// Folders deeper than this in the book are left to the whole walk: each step kept costs its
// path as a key, and no book's files lie that deep.
constexpr size_t mostKeptSteps = 32;

// Whether a book-relative folder can be kept: its steps are names a folder can have (no
// empty, "." or ".." step, none from the root) and not too many.
bool isKeepableFolder(std::string_view directory)
{
    size_t steps = 0;
    for (size_t start = 0; !directory.empty() && start <= directory.size();) {
        const size_t slash = std::min(directory.find('/', start), directory.size());
        if (++steps > mostKeptSteps || !isWalkableLeaf(directory.substr(start, slash - start)))
            return false;
        start = slash + 1;
    }
    return true;
}

} // namespace

std::shared_ptr<const BookFiles::KeptFolder> BookFiles::keptFolder(std::string_view directory)
{
    if (auto found = m_folders.find(directory); found != m_folders.end())
        return found->second;
    if (!isKeepableFolder(directory))
        return nullptr;
    auto keep = [this](std::shared_ptr<KeptFolder> made) -> std::shared_ptr<const KeptFolder> {
        struct stat status {};
        if (!made->descriptor || ::fstat(made->descriptor.get(), &status) != 0 || !S_ISDIR(status.st_mode))
            return nullptr;
        made->device = status.st_dev;
        made->inode = status.st_ino;
        return m_folders[made->key] = std::move(made);
    };
    std::shared_ptr<const KeptFolder> folder;
    if (auto root = m_folders.find(std::string_view()); root != m_folders.end()) {
        folder = root->second;
    } else {
        // The book folder as the walk takes it, its own links followed.
        auto made = std::make_shared<KeptFolder>();
        if (auto root = base::openFolderInsideFolder(m_folder, {}))
            made->descriptor = std::move(*root);
        if (!(folder = keep(std::move(made))))
            return nullptr;
    }
    // Step by step from the book folder, each step a folder by its own name: no link is
    // followed, so the folder can be checked later by the same steps. Nothing is kept past a
    // step that is missing or no folder.
    for (size_t start = 0; start < directory.size();) {
        const size_t slash = std::min(directory.find('/', start), directory.size());
        const std::string_view path = directory.substr(0, slash);
        start = slash + 1;
        if (auto found = m_folders.find(path); found != m_folders.end()) {
            folder = found->second;
            continue;
        }
        auto made = std::make_shared<KeptFolder>();
        made->key = path;
        made->name = path.substr(path.rfind('/') + 1);
        made->descriptor = base::FileDescriptor(
            ::openat(folder->descriptor.get(), made->name.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        made->parent = folder;
        if (!(folder = keep(std::move(made))))
            return nullptr;
    }
    return folder;
}

const BookFiles::KeptFolder* BookFiles::firstMoved(const KeptFolder& folder) const
{
    // Each step looked at from the folder above it, as the walk takes it; the book folder by
    // its path, as the walk begins.
    const KeptFolder* moved = nullptr;
    for (const KeptFolder* step = &folder; step; step = step->parent.get()) {
        struct stat now {};
        const int looked = step->parent
            ? ::fstatat(step->parent->descriptor.get(), step->name.c_str(), &now, AT_SYMLINK_NOFOLLOW)
            : ::stat(m_folder.c_str(), &now);
        if (looked != 0 || !S_ISDIR(now.st_mode) || now.st_dev != step->device || now.st_ino != step->inode)
            moved = step;
    }
    return moved;
}

std::shared_ptr<const BookFiles::KeptFolder> BookFiles::checkedFolder(std::string_view directory)
{
    std::lock_guard lock(m_foldersMutex);
    // A folder moved away (a book folder replaced by a newer copy, say) is walked again once;
    // one that moves again meanwhile is left to the whole walk.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto folder = keptFolder(directory);
        if (!folder)
            return nullptr;
        const KeptFolder* moved = firstMoved(*folder);
        if (!moved)
            return folder;
        // Dropped from here to the moved one; a call still reading through one holds it open.
        for (const KeptFolder* step = folder.get();; step = step->parent.get()) {
            // Another folder below the moved one may have dropped it already.
            if (auto kept = m_folders.find(step->key); kept != m_folders.end() && kept->second.get() == step)
                m_folders.erase(kept);
            if (step == moved)
                break;
        }
    }
    return nullptr;
}

BookFiles::Leaf BookFiles::leafOf(const std::string& bookRelativePath, CheckedFolders& checked)
{
    const size_t slash = bookRelativePath.rfind('/');
    const std::string_view directory
        = slash == std::string::npos ? std::string_view() : std::string_view(bookRelativePath).substr(0, slash);
    const size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
    // A path from the root ("/top.xhtml") is the whole walk's to refuse.
    if (slash == 0 || !isWalkableLeaf(std::string_view(bookRelativePath).substr(leafStart)))
        return {};
    // A book's chapters sit in one folder or a few: the folder asked last is asked first.
    auto seen = std::find_if(checked.seen.rbegin(), checked.seen.rend(),
        [&](const auto& folder) { return folder.first == directory; });
    const KeptFolder* folder = nullptr;
    if (seen != checked.seen.rend()) {
        folder = seen->second.get();
    } else {
        checked.seen.emplace_back(directory, checkedFolder(directory));
        folder = checked.seen.back().second.get();
    }
    if (!folder)
        return {};
    return { folder->descriptor.get(), bookRelativePath.c_str() + leafStart };
}

namespace {

// `leaf` in the open `folder` when it is a regular file, not a link: opened as the walk's last
// step opens it (no link followed, never blocking, so a pipe or a device named as a chapter is
// opened without waiting for a writer) and refused unless the opened file is regular. The open
// itself is the look: a name checked first and opened after would cost a system call more.
base::FileDescriptor openRegularFileIn(int folder, const char* leaf, FileStamp* stamp)
{
    base::FileDescriptor file(::openat(folder, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    *stamp = FileStamp::of(status);
    return file;
}

// Helpers for a list of `count` files, one for every `filesPerHelper` of them, a few at most
// and none past the processors this process may use (on two, three helpers only took turns
// with the calling thread, each a worker to start): each costs a worker's wake-up (or start).
size_t helpersFor(size_t count, size_t filesPerHelper)
{
    constexpr size_t mostHelpers = 3;
    return std::min({ mostHelpers, base::processorsForThisProcess() - 1, count / filesPerHelper });
}

// [0, count) handed out `batch` at a time to this thread and `helpers` workers of the pool,
// each batch to `body(first, size)` on the thread that took it (any number at once); returns
// once every batch is done. This thread takes its share and whatever the helpers have not
// reached yet; a helper that starts after the last batch was taken finds none and touches
// nothing of the caller's.
void shareOut(size_t count, size_t batch, size_t helpers, const std::function<void(size_t first, size_t size)>& body)
{
    struct Shared {
        size_t count = 0;
        size_t batch = 0;
        const std::function<void(size_t, size_t)>* body = nullptr;
        std::atomic<size_t> next { 0 };
        std::mutex mutex;
        std::condition_variable allDone;
        size_t done = 0;

        // The first throw of any batch, passed on to the caller once every batch is done.
        std::exception_ptr failure;

        void run()
        {
            size_t finished = 0;
            for (size_t first; (first = next.fetch_add(batch)) < count;) {
                const size_t size = std::min(batch, count - first);
                // A batch that throws still counts as done: the caller must not wait for it
                // for ever, nor leave while another thread is in a batch using its lists.
                try {
                    (*body)(first, size);
                } catch (...) {
                    std::lock_guard lock(mutex);
                    if (!failure)
                        failure = std::current_exception();
                }
                finished += size;
            }
            if (finished == 0)
                return;
            std::lock_guard lock(mutex);
            done += finished;
            if (done == count)
                allDone.notify_all();
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->batch = batch;
    shared->body = &body;
    // A helper that cannot be handed over (no thread to be had) leaves its share to this
    // thread; one queued all the same finds the batches gone when it starts.
    try {
        for (size_t helper = 0; helper < helpers; ++helper)
            base::globalQueue().async([shared] { shared->run(); });
    } catch (...) {
    }
    shared->run();
    std::unique_lock lock(shared->mutex);
    // What the batches use (the folders' descriptors, the caller's lists) stays until every
    // batch taken is done.
    shared->allDone.wait(lock, [&] { return shared->done == count; });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace

FileStamp FileStamp::of(const struct stat& status)
{
    constexpr int64_t nanoseconds = 1'000'000'000;
    return FileStamp { static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
        static_cast<uint64_t>(status.st_size),
        static_cast<int64_t>(status.st_mtim.tv_sec) * nanoseconds + status.st_mtim.tv_nsec,
        static_cast<int64_t>(status.st_ctim.tv_sec) * nanoseconds + status.st_ctim.tv_nsec };
}

base::Result<base::FolderFile> BookFiles::open(const std::string& bookRelativePath)
{
    // A regular file, not a link, in a folder walked before: opened there as the walk's last
    // step opens it, so a file that cannot be read is refused here as before.
    CheckedFolders checked;
    if (auto leaf = leafOf(bookRelativePath, checked)) {
        FileStamp stamp;
        if (auto file = openRegularFileIn(leaf.folder, leaf.name, &stamp))
            return base::FolderFile { std::move(file), absoluteBookPath(m_folder, bookRelativePath), stamp.size };
    }
    // Anything else (a link, a missing file, a folder the walk refuses) takes the whole walk,
    // which also names the reason.
    return openBookFile(m_folder, bookRelativePath);
}

base::Result<size_t> BookFiles::fileSize(const std::string& bookRelativePath)
{
    // Looked at as open() does, then asked whether this process may read it, so a file that
    // cannot be read is refused here as before; by name, without opening it: three system
    // calls fewer a file (a chapter read later is opened again and held to the size it has then).
    CheckedFolders checked;
    struct stat status {};
    if (auto leaf = leafOf(bookRelativePath, checked); leaf
        && ::fstatat(leaf.folder, leaf.name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
        && ::faccessat(leaf.folder, leaf.name, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0)
        return static_cast<size_t>(status.st_size);
    return bookFileSize(m_folder, bookRelativePath);
}

std::vector<std::optional<FileStamp>> BookFiles::stampsOf(const std::vector<std::string>& bookRelativePaths)
{
    // On this thread alone: a look is a system call of a few microseconds, and a helper given
    // a share of a cold open's 300 met the store's opening worker on the reader's processor
    // and held the reader up more often than it saved it time (docs/performance.md).
    std::vector<std::optional<FileStamp>> stamps(bookRelativePaths.size());
    CheckedFolders checked;
    for (size_t index = 0; index < bookRelativePaths.size(); ++index) {
        struct stat status {};
        if (auto leaf = leafOf(bookRelativePaths[index], checked);
            leaf && ::fstatat(leaf.folder, leaf.name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            stamps[index] = FileStamp::of(status);
    }
    return stamps;
}

base::Result<std::string> BookFiles::head(const std::string& bookRelativePath, size_t maxBytes, size_t* fileSize)
{
    auto file = open(bookRelativePath);
    if (!file.ok())
        return file.error();
    if (fileSize)
        *fileSize = static_cast<size_t>(file->size);
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(file->size, maxBytes)), '\0');
    bytes.resize(readStart(file->descriptor.get(), bytes.data(), bytes.size()));
    return bytes;
}

std::vector<bool> BookFiles::lookAtEach(const std::vector<std::string>& bookRelativePaths, size_t maxBytes,
    const std::function<void(size_t index, std::string_view bytes, const FileStamp& stamp)>& look)
{
    // Each file's folder and its name there (the end of the caller's path); no name: left
    // for head().
    CheckedFolders checked;
    std::vector<Leaf> leaves;
    leaves.reserve(bookRelativePaths.size());
    for (const auto& path : bookRelativePaths)
        leaves.push_back(leafOf(path, checked));
    // Bytes, not bits: threads write neighbouring entries at once.
    std::vector<unsigned char> answered(leaves.size());
    // Whether a read that must not wait for the disk is refused by this file system; then
    // every file's first bytes are asked of the disk and read in the second pass.
    std::atomic<bool> readsWait { false };
    // `bytes` filled from the file's start when the page cache holds all of them; false when
    // any would wait for the disk (or the file ends before them: the second pass reads what
    // there is).
    auto readWithoutWaiting = [&readsWait](int fd, std::string& bytes) {
        if (bytes.empty())
            return true;
        if (readsWait.load(std::memory_order_relaxed))
            return false;
        struct iovec into { bytes.data(), bytes.size() };
        ssize_t got;
        do
            got = ::preadv2(fd, &into, 1, 0, RWF_NOWAIT);
        while (got < 0 && errno == EINTR);
        if (got < 0 && errno == EOPNOTSUPP)
            readsWait.store(true, std::memory_order_relaxed);
        return got == static_cast<ssize_t>(bytes.size());
    };
    // A file whose first bytes are in the page cache (a book read a moment ago) is read as it
    // is opened, by a read that never waits for the disk. The batch's other files have their
    // first bytes asked of the disk before any of them is read: on a book not in the page
    // cache the disk then serves the batch's reads together instead of one after another (a
    // 300-chapter book's heads: about 3 ms instead of 30-50 on a virtual disk).
    constexpr size_t batch = 32;
    auto lookAtBatch = [&](size_t first, size_t count) {
        std::string bytes;
        std::array<base::FileDescriptor, batch> opened;
        std::array<FileStamp, batch> stamps {};
        auto answer = [&](size_t slot) {
            look(first + slot, bytes, stamps[slot]);
            answered[first + slot] = 1;
            opened[slot] = {};
        };
        for (size_t slot = 0; slot < count; ++slot) {
            const Leaf& leaf = leaves[first + slot];
            if (!leaf || !(opened[slot] = openRegularFileIn(leaf.folder, leaf.name, &stamps[slot])))
                continue;
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(stamps[slot].size, maxBytes)));
            if (readWithoutWaiting(opened[slot].get(), bytes)) {
                answer(slot);
                continue;
            }
            ::posix_fadvise(opened[slot].get(), 0, static_cast<off_t>(maxBytes), POSIX_FADV_WILLNEED);
        }
        for (size_t slot = 0; slot < count; ++slot) {
            if (!opened[slot])
                continue;
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(stamps[slot].size, maxBytes)));
            bytes.resize(readStart(opened[slot].get(), bytes.data(), bytes.size()));
            answer(slot);
        }
    };
    constexpr size_t filesPerHelper = 48;
    shareOut(leaves.size(), batch, helpersFor(leaves.size(), filesPerHelper), lookAtBatch);
    return std::vector<bool>(answered.begin(), answered.end());
}

std::vector<std::optional<BookFiles::Judged>> BookFiles::judgeHeads(
    const std::vector<std::string>& bookRelativePaths, size_t maxBytes, const std::function<bool(std::string_view)>& judge)
{
    std::vector<std::optional<Judged>> answers(bookRelativePaths.size());
    lookAtEach(bookRelativePaths, maxBytes,
        [&](size_t index, std::string_view bytes, const FileStamp& stamp) {
            answers[index] = Judged { judge(bytes), stamp };
        });
    return answers;
}

base::Result<std::string> BookFiles::read(const std::string& bookRelativePath, size_t maxBytes)
{
    // The book's own files (its container, package, contents and chapters) sit in a few
    // folders: each is walked once, and a file in it is then opened by name there once its
    // folders are seen still at their paths, a few system calls where the whole walk from the
    // book folder takes some twenty.
    CheckedFolders checked;
    if (auto leaf = leafOf(bookRelativePath, checked)) {
        FileStamp stamp;
        if (auto file = openRegularFileIn(leaf.folder, leaf.name, &stamp)) {
            if (stamp.size > maxBytes)
                return tooLarge(bookRelativePath, stamp.size, maxBytes);
            // No more than the size the open saw, so a file that grows meanwhile stays in budget.
            auto content = base::readDescriptor(file.get(), static_cast<size_t>(stamp.size));
            if (!content)
                return makeBookError(BookError::Malformed, "The book file " + bookRelativePath + " cannot be read");
            return std::move(*content);
        }
    }
    return readBookFile(m_folder, bookRelativePath, maxBytes);
}

} // namespace companion
