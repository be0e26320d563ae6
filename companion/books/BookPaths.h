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
