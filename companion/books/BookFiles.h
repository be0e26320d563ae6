#pragma once

// A book folder's files read many times over, as a book's loader reads them: the folders that
// hold them kept open, the files named there, many at once where the list is long. Each file
// is opened by the same rule as readBookFile() (BookPaths.h), and refused for the same reasons.

#include "platform/base/Error.h"
#include "platform/base/InsideFolder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace companion {

// What tells one state of a file from another without reading it: which file it is, its size
// and when its bytes and its entry last changed. A file written over in place keeps its
// identity but not its change time, which no program can set back.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    static FileStamp of(const struct stat&);
    bool operator==(const FileStamp&) const = default;
};

// The files of one book folder, each opened by the one path rule (base::openInsideFolder).
// The folders that hold them are walked once and kept open: a book of hundreds of chapter
// files in one folder checks each by name there (no open), not by a walk from the book folder.
// A kept folder is used only while it is still the one at its path: one renamed away, with
// another put in its place, is walked again. Every call may come from any thread.
class BookFiles {
public:
    explicit BookFiles(std::string bookFolder);
    ~BookFiles();
    BookFiles(const BookFiles&) = delete;
    BookFiles& operator=(const BookFiles&) = delete;
    const std::string& folder() const { return m_folder; }
    // As bookFileSize().
    base::Result<size_t> fileSize(const std::string& bookRelativePath);
    // As readBookFile(): a regular file in a folder walked before (or walked now) is opened
    // there, as the walk's last step opens it; anything else takes the whole walk, which also
    // names why it is refused.
    base::Result<std::string> read(const std::string& bookRelativePath, size_t maxBytes = 32 * 1024 * 1024);
    // The file's first bytes, at most `maxBytes` of them, by the same rule: what the file is
    // can be told without reading all of it. `fileSize`, when given, takes the whole file's size.
    base::Result<std::string> head(const std::string& bookRelativePath, size_t maxBytes, size_t* fileSize = nullptr);

    // What `judge` tells of each file's first bytes (at most `maxBytes`), with the file's
    // size, for many files at once: a file is opened and read as head() does, on this thread
    // and on the worker pool's together, so that a book's hundreds of chapters do not take
    // their system calls (four each when the page cache holds their first bytes: open, look,
    // read, close) one after the other. `judge` runs on any of
    // those threads. Nothing for a file that needs the whole walk or cannot be read there;
    // head() then answers for it, with the reason.
    struct Judged {
        bool verdict = false;
        // The file as it was opened to be read, its size among it.
        FileStamp stamp;
    };
    std::vector<std::optional<Judged>> judgeHeads(const std::vector<std::string>& bookRelativePaths, size_t maxBytes,
        const std::function<bool(std::string_view)>& judge);
    // The same for anything told of each file's first bytes: `look` is given the file's index
    // in the list, its bytes and its stamp (its size among them), on any of those threads at
    // once (each index once). Whether each file was read there.
    std::vector<bool> lookAtEach(const std::vector<std::string>& bookRelativePaths, size_t maxBytes,
        const std::function<void(size_t index, std::string_view bytes, const FileStamp& stamp)>& look);
    // The stamp of each regular file (not a link) in a folder walked before, by name, without
    // opening it; nothing where the name or its folder needs the whole walk.
    std::vector<std::optional<FileStamp>> stampsOf(const std::vector<std::string>& bookRelativePaths);

private:
    struct KeptFolder;
    // The folders one call's files lie in, each checked once in the call (a batch of
    // hundreds of chapters in one folder checks it once, not once a file), and held open
    // until the call ends, should another thread find one moved meanwhile.
    struct CheckedFolders {
        // The directory part of a caller's path (which outlives the call) and its folder;
        // none where the whole walk answers.
        std::vector<std::pair<std::string_view, std::shared_ptr<const KeptFolder>>> seen;
    };
    struct Leaf {
        int folder = -1;
        const char* name = nullptr;
        explicit operator bool() const { return name != nullptr; }
    };
    // The folder `bookRelativePath` lies in, walked before (walked now if new) and still at its
    // path, and the path's own end, its name there; nothing when the name or its folder needs
    // the whole walk.
    Leaf leafOf(const std::string& bookRelativePath, CheckedFolders& checked);
    // A book-relative folder still at its path; none when the whole walk must answer for what
    // lies in it.
    std::shared_ptr<const KeptFolder> checkedFolder(std::string_view directory);
    // The kept folder of a book-relative path, opened (with those above it) if new; none
    // where a step is no folder of its own name. Lock held.
    std::shared_ptr<const KeptFolder> keptFolder(std::string_view directory);
    // The topmost of `folder` and those above it that is no longer the one at its path.
    const KeptFolder* firstMoved(const KeptFolder& folder) const;
    // The file opened through the folder walked before when it can be, else by the whole walk.
    base::Result<base::FolderFile> open(const std::string& bookRelativePath);

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::string m_folder;
    // By book-relative folder, only those opened. One found moved is dropped from here and
    // closed once no call (and no folder below it) holds it.
    std::unordered_map<std::string, std::shared_ptr<const KeptFolder>, KeyHash, std::equal_to<>> m_folders;
    std::mutex m_foldersMutex;
};

} // namespace companion
