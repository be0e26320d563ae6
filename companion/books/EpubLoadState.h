#pragma once

// What the chapters of one EPUB book share while it is open: where the book is, its budget,
// the files read so far against it, and every chapter file parsed so far, so a file the spine
// names many times is read and parsed once. Safe from any thread.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/BookBudget.h"
#include "companion/books/BookFiles.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "platform/base/Error.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace companion {

class EpubLoadState {
public:
    // `verdictsFile`: where the look at the chapter files keeps what it found for the next
    // opening (ChapterVerdicts); empty keeps nothing.
    EpubLoadState(std::string folder, BookBudget budget, std::string verdictsFile = {});

    using Parsed = base::Result<std::shared_ptr<const lectoro::EPUBChapterContent>>;

    // A file read within the budget: the container, the package, the navigation, a
    // chapter's style sheets and the chapters themselves.
    base::Result<std::string> readFile(const std::string& path);
    base::Result<size_t> fileSize(const std::string& path);
    // Whether a chapter file can be laid out as text, told from its first bytes
    // (isChapterMarkup); a file that cannot be read is left for reading it to refuse. Not
    // counted against the budget: the bytes are read again, and counted, if it is a chapter.
    bool opensAsMarkup(const std::string& path);
    // opensAsMarkup() for many files at once, their answers kept for it: a book's chapter
    // files are looked at together, several at a time. A file whose stamp is what it was when
    // an earlier opening judged it is not read again.
    void lookAtChapterFiles(const std::vector<std::string>& paths);
    Parsed parseChapter(const std::string& path);
    // The chapter's text and records as far as at least `textBytes` of text, read in steps
    // (XhtmlChapterReading) kept between calls: what its first pages need, before the rest is
    // styled. The answer is `partial` but where the chapter ends sooner, its whole is read or
    // being read already, or it cannot be read in steps (then as parseChapter answers).
    // parseChapter goes on from the steps read, so the chapter is still read once.
    Parsed parseChapterAsFarAs(const std::string& path, size_t textBytes);
    // The bytes of the chapter files looked at as markup and not parsed yet: about what
    // parsing the rest of the book reads (and keeps, as its text and records).
    size_t unparsedChapterBytes();
    // Why a chapter file does not read as XML (XhtmlWellFormed.h); nothing for one that does or
    // cannot be read (reading it to show it says why). Its bytes are let go at once: not counted
    // against the budget, they are when the chapter is read to be shown; the file is counted
    // (counters.filesLookedThrough). Any thread, the state's lock not held while it is read.
    // Not told: the caller tells it (tellNotWellFormed()) where its account of the book has it.
    // Throws ChapterReadingGivenUp where this thread's reading is given up (a closed book's).
    std::optional<std::string> wellFormednessProblem(const std::string& path);
    // The log told a file is not well-formed, once: not again where the file's reading told it.
    void tellNotWellFormed(const std::string& path, const std::string& problem);

    // The pictures shown instead of others, by book path: a manifest item whose type no
    // reader draws, in place of the first item along its fallback chain of a type drawn.
    // Set once the package is read, before any chapter is parsed.
    void setPictureFallbacks(std::unordered_map<std::string, std::string> fallbacks) { m_pictureFallbacks = std::move(fallbacks); }

    const std::string folder;
    const BookBudget budget;
    BookLoadCounters counters;
    // The page size the package names for fixed pages that name none of their own (its
    // rendition:viewport meta); 0 by 0 for none. Set once the package is read, before any
    // chapter is parsed.
    std::pair<double, double> packageViewport { 0, 0 };
    // The page size a chapter is laid out at whole, from the size it declares (`own`, else the
    // package's); 0 by 0 for a reflowable chapter.
    std::pair<double, double> fixedPageSize(std::pair<double, double> own) const
    {
        const auto whole = [](std::pair<double, double> size) { return size.first != 0 && size.second != 0; };
        return whole(own) ? own : whole(packageViewport) ? packageViewport : std::pair<double, double> { 0, 0 };
    }
    // The folder holding the package document (book-relative, "" at the root): a chapter's
    // links lead only into it. Set once the package is read, before any chapter is parsed.
    std::string packageDirectory;

    // Told, once a chapter, when its reading finds bytes it does not show as written (NULs,
    // binary bytes among or after its markup): the chapter's book path, what they were, and
    // whether part of the chapter's bytes is not shown. Set once, before any chapter is read; called from the
    // reading thread.
    std::function<void(const std::string& path, const std::string& problem, bool partLeftOut)> tellChapterProblem;

    // The chapter's content, its records taken from what was read.
    static std::shared_ptr<lectoro::EPUBChapterContent> contentOf(XhtmlText&& extracted);

private:
    base::Result<size_t> sizeLocked(const std::string& path);
    // What a chapter names, found inside the book: style sheets read within the budget,
    // pictures' sizes probed from their headers (never decoded here).
    // A fixed page's source (`kept`, when given) keeps the sheets and pictures as read.
    XhtmlResources resourcesOf(const std::string& chapterPath, lectoro::EPUBFixedPageSource* kept = nullptr);
    // A picture's file found by its path in the book (or its manifest fallback's), its header
    // probed.
    XhtmlPictureFile pictureAt(const std::string& bookPath);
    // A picture a chapter names by `href` from `directory`: a data: URL's bytes, or the file
    // its URL resolves to inside the book (resolveBookUrl), with the path it is kept by.
    XhtmlPictureFile pictureNamed(const std::string& directory, std::string_view href, std::string* keptAs = nullptr);
    static void keepPicture(lectoro::EPUBFixedPageSource&, const std::string& bookPath, const XhtmlPictureFile&);
    // The pictures a fixed page's style names as backgrounds, found and probed.
    void keepBackgrounds(lectoro::EPUBFixedPageSource&);
    Parsed parseUnlocked(const std::string& path);
    // A chapter file's bytes as the reading takes them (UTF-8 markup), read within the budget;
    // the error a chapter that cannot be shown is refused with.
    base::Result<std::string> chapterDocument(const std::string& path);
    // The log, and tellChapterProblem, told what of the chapter's bytes is not shown as
    // written; once a chapter.
    void tellBytesProblem(const std::string& path, const ReadableChapter&);
    // The content of a chapter read whole: told where it was read otherwise than written,
    // counted, and refused past its limits. `kept` keeps a fixed page's document.
    Parsed wholeContent(const std::string& path, XhtmlText extracted, std::string& document,
        std::shared_ptr<lectoro::EPUBFixedPageSource> kept);
    // A chapter being read in steps (parseChapterAsFarAs), until parseChapter has read it whole.
    struct ChapterInSteps {
        std::mutex mutex;
        std::string document;
        std::shared_ptr<lectoro::EPUBFixedPageSource> kept;
        std::unique_ptr<XhtmlChapterReading> reading;
        // The last step's content, and the whole once a step reached the end.
        std::shared_ptr<const lectoro::EPUBChapterContent> soFar;
        std::optional<XhtmlText> whole;
        // The document could not be read: parseChapter says why.
        bool unreadable = false;
        // Its part cannot be read from its first bytes (partFromHead); they can, as far as the
        // whole file's look over them tells, once `headLooked`.
        bool headRefused = false;
        bool headLooked = false;
        // `soFar` was read from the file's head: a longer part can be, while the whole is read.
        bool fromHead = false;
        // Under the state's lock: while the whole is read on from these steps, the parts its
        // reading passes (up to stepsBeforeWhole), which a part asked meanwhile waits for
        // rather than the whole.
        std::shared_ptr<const lectoro::EPUBChapterContent> passed;
        bool passing = false;
    };
    // How far the whole's reading goes on in steps before it reads to the end: as far as a
    // reader's first pages are ever cut from a part.
    static constexpr size_t stepsBeforeWhole = 1024 * 1024;
    // Past them, how much text each step of the whole's reading reads on, asking between
    // steps whether the reading was given up (ChapterReadingGivenUp.h).
    static constexpr size_t stepsAfterWhole = 1024 * 1024;
    // A long chapter's first part read from its first bytes alone (EpubChapterSteps.cpp);
    // nothing where it has to be read from the whole file, `steps.headRefused` set where it
    // always will.
    std::shared_ptr<const lectoro::EPUBChapterContent> partFromHead(const std::string& path, size_t textBytes,
        ChapterInSteps& steps);
    // parseChapter's own reading once the steps are its: on from them, or whole.
    Parsed finishSteps(const std::string& path, const std::shared_ptr<ChapterInSteps>& steps);
    // Why a chapter's bytes do not read as XML; nothing when they do. Any thread, no lock.
    std::optional<std::string> problemOfBytes(std::string_view bytes) const;

    std::mutex m_mutex;
    // Told as a chapter's whole reading passes a step (ChapterInSteps::passed).
    std::condition_variable m_stepPassed;
    BookFiles m_files;
    // What opening a file's head told of it: its size, and whether it is markup where
    // lookAtChapterFiles() told it (opensAsMarkup() keeps the size alone).
    struct Sniffed {
        size_t size = 0;
        std::optional<bool> markup;
    };
    // By path, one entry a file: the check of a book's hundreds of chapter files makes one
    // node and one copy of each path, not one a table.
    std::unordered_map<std::string, Sniffed> m_sniffed;
    const std::string m_verdictsFile;
    // Every chapter file parsed, or being parsed by one thread, so far.
    std::unordered_map<std::string, std::shared_future<Parsed>> m_parsed;
    std::unordered_map<std::string, std::shared_ptr<ChapterInSteps>> m_inSteps;
    std::unordered_map<std::string, std::string> m_pictureFallbacks;
    // The chapter files the log was told are no XML, by tellNotWellFormed() or their reading.
    std::unordered_set<std::string> m_toldNotWellFormed;
    // The chapter files tellBytesProblem() told of.
    std::unordered_set<std::string> m_toldBytesProblem;
};

} // namespace companion
