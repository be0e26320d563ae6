#pragma once

// Reads an unpacked EPUB 3 book: META-INF/container.xml, the package document (metadata,
// manifest, spine), the navigation document (contents, page list, landmarks) or, failing
// that, the NCX, the media overlays of narrated chapters (MediaOverlay.h), and the first
// chapter. Other chapters are parsed when first asked for
// (EPUBChapterVO::content()), each file once however often the spine names it; measuring the
// whole book (every chapter's positions) is a separate step, run in the background.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/BookBudget.h"

#include "platform/base/Error.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace companion {

inline constexpr const char* epubContainerPath = "META-INF/container.xml";

// What a book's loading has done so far, for tests and benchmarks.
struct BookLoadCounters {
    std::atomic<size_t> filesRead { 0 };
    std::atomic<size_t> bytesRead { 0 };
    // Chapter files parsed (a file the spine names twice is parsed once).
    std::atomic<size_t> chaptersParsed { 0 };
    // Chapter files read by the look through their markup (not counted in bytesRead).
    std::atomic<size_t> filesLookedThrough { 0 };
};

// The positions and text size of a whole book, known once every chapter is parsed.
struct EpubMeasurement {
    std::vector<lectoro::EPUBBookCFIVO> bookCFIs;
    // Every chapter's positions in one list, made with the measurement: a book's tens of
    // thousands of position strings are not copied on the main thread.
    std::vector<std::string> bookCFIArray;
    int64_t contentSize = 0;
    size_t positionCount = 0;
};

class EpubLoadState;

// The EPUB book the loader answers (an EPUBBookVO to everyone else).
class EpubBook final : public lectoro::EPUBBookVO, public std::enable_shared_from_this<EpubBook> {
public:
    explicit EpubBook(std::shared_ptr<EpubLoadState>);

    const BookBudget& budget() const;

    // The next page lies to the left: the spine's page-progression-direction is "rtl", or it
    // names none and the book's language is written from right to left.
    bool isRightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft) { m_rightToLeft = rightToLeft; }
    const BookLoadCounters& counters() const;

    // Why chapters that name a media overlay are not narrated, one line each ("<href>:
    // <reason>"); empty when every overlay could be played.
    const std::vector<std::string>& overlayProblems() const { return m_overlayProblems; }
    void noteOverlayProblem(std::string problem) { m_overlayProblems.push_back(std::move(problem)); }

    // The spine items left out of the reading order because neither they nor anything along
    // their manifest fallback chain is a document a reader shows, one line each.
    const std::vector<std::string>& skippedSpineItems() const { return m_skippedSpineItems; }
    void noteSkippedSpineItem(std::string line) { m_skippedSpineItems.push_back(std::move(line)); }

    // Parses every chapter not parsed yet and lists the book's positions, within the budget
    // (maxPositionsPerBook, and every chapter's own limits). Safe from any thread.
    base::Result<EpubMeasurement> measure() const;

    // measure() on a background queue; then, on the main run loop, bookCFIs, bookCFIArray
    // and isBookContentLoaded are set and `done` runs with the failure, if any, and the text
    // size. The work is done once: later calls wait for it or answer at once. Once no one
    // holds the book any more the measuring stops and `done` never runs (no one is left to
    // hear it). Main thread only.
    using MeasureDone = std::function<void(const std::optional<base::Error>&, int64_t contentSize)>;
    void measureInBackground(MeasureDone done = {});
    bool isMeasuring() const { return m_measureState == MeasureState::Running; }
    // Whether the measuring has stopped on a failure, told from its worker as soon as it
    // does (measureError() is set later, on the main run loop). Any thread.
    bool measuringFailed() const { return m_measuringFailed.load(std::memory_order_relaxed); }
    const std::optional<base::Error>& measureError() const { return m_measureError; }

    // The chapter files (book paths, their chapters' hrefs beside them) to be looked through
    // for markup that is no XML once the book is handed back: what is found is listed among
    // the chapter problems where this is called (EPUBBookVO::beginChapterLook). By the loader.
    void beginLookThrough(std::vector<std::string> paths, std::vector<std::string> hrefs);
    // That look on a worker that gives way, while anyone else holds the book, which it does not
    // hold while it looks: once no one does, it stops within a file's next megabyte. By the
    // loader, as it hands the book back.
    void lookThroughInBackground();

private:
    struct LookThrough;
    // Looks through the next file no thread has taken; false once none is left. The thread that
    // looks through the last tells the log what was found, then wakes those waiting, where
    // `held` still holds the book.
    static bool lookAtNext(LookThrough&, EpubLoadState&, const std::weak_ptr<const EpubBook>& held);
    std::vector<lectoro::EPUBChapterProblem> chapterLookFindings() const override;
    std::vector<lectoro::EPUBChapterProblem> chapterLookFindingsSoFar(bool& through) const override;
    void whenChapterLookThrough(std::function<void()> then) const override;
    void finishMeasuring(base::Result<EpubMeasurement>);

    enum class MeasureState { Idle, Running, Done };
    std::shared_ptr<EpubLoadState> m_state;
    MeasureState m_measureState = MeasureState::Idle;
    std::atomic<bool> m_measuringFailed { false };
    std::vector<MeasureDone> m_waiting;
    std::optional<base::Error> m_measureError;
    int64_t m_contentSize = 0;
    bool m_rightToLeft = false;
    std::vector<std::string> m_overlayProblems;
    std::vector<std::string> m_skippedSpineItems;
    std::shared_ptr<LookThrough> m_lookThrough;
};

// `factsFolder` as loadBook()'s.
base::Result<std::shared_ptr<EpubBook>> loadEpubBook(const std::string& bookFolder, const BookBudget& = {},
    const std::string& factsFolder = {});

} // namespace companion
