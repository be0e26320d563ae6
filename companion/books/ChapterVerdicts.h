#pragma once

// What the look at a book's chapter files found (is each one markup, from its first bytes),
// kept from one opening of the book to the next beside the reader's store: a book of hundreds
// of chapters is opened again without opening and reading each chapter file before its first
// page, only asking each for its stamp. A verdict holds only for the file as it was stamped;
// a file changed since, in any way its stamp shows, is looked at again.
//
// The file is ours but read as any other file is: bounded, checked line by line, and a file
// that is broken, too large or another book's is taken for none; a link in place of the file
// or of its folder is neither read nor written through. Only chapters' verdicts are kept, so
// a file that says more than it should can at worst have a picture's bytes read as a chapter
// (their binary bytes left out, as any chapter's are), never a chapter or a book left unread.

#include "companion/books/BookFiles.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace companion {

class ChapterVerdicts {
public:
    // Where the verdicts of the book at `bookFolder` are kept in `factsFolder`.
    static std::string fileFor(const std::string& factsFolder, const std::string& bookFolder);
    // The verdicts kept in `file` for the book at `bookFolder`; none where the file is missing,
    // broken, too large, or another book's.
    static ChapterVerdicts read(const std::string& file, const std::string& bookFolder);

    explicit ChapterVerdicts(std::string bookFolder = {})
        : m_bookFolder(std::move(bookFolder))
    {
    }
    // The paths read point into the file's text: moved, never copied.
    ChapterVerdicts(ChapterVerdicts&&) = default;
    ChapterVerdicts& operator=(ChapterVerdicts&&) = default;
    ChapterVerdicts(const ChapterVerdicts&) = delete;
    ChapterVerdicts& operator=(const ChapterVerdicts&) = delete;

    bool empty() const { return m_verdicts.empty(); }
    // The verdict on the file at `path`, where it has the stamp it had when it was judged:
    // true (only chapters' verdicts are kept), or none.
    std::optional<bool> verdictOf(const std::string& path, const FileStamp&) const;
    // Kept where the stamp can tell a later change: a change within the file system's clock's
    // step of the stamp's own time could leave it as it is, so a file changed as recently as
    // that before `lookedAtNs` (the real time just before its bytes were read) is not kept.
    // Only a chapter's verdict is kept: a file that is none is read again at each opening.
    void remember(const std::string& path, const FileStamp&, bool markup, int64_t lookedAtNs);
    // Lets go of the verdicts neither asked for (verdictOf() with the file's stamp) nor kept
    // since the file was read: files the book no longer names, or that changed.
    void dropUnused();
    // Whether a verdict was kept since the file was read.
    bool changed() const { return m_changed; }
    std::string serialized() const;
    // The whole file written at once (readers see the old or the new); its folder made if missing.
    bool write(const std::string& file) const;

    // The real time now, as the file system stamps files.
    static int64_t nowNs();

private:
    // A chapter's, the only verdict kept.
    struct Verdict {
        FileStamp stamp;
        // Asked for or kept in this opening.
        mutable bool used = false;
    };
    std::string m_bookFolder;
    // The file as read, the paths of its verdicts read in place (a book's hundreds are not
    // copied one by one), and the paths of verdicts kept since.
    std::unique_ptr<const std::string> m_text;
    std::deque<std::string> m_addedPaths;
    std::unordered_map<std::string_view, Verdict> m_verdicts;
    bool m_changed = false;
};

} // namespace companion
