// The book the EPUB loader answers: its budget and counters, and measuring it whole (every
// chapter's positions), in the background.

#include "companion/books/EpubBookLoader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/EpubLoadState.h"
#include "companion/renderer/ChapterPositions.h"

#include "platform/base/Dispatch.h"
#include "platform/base/FreshMemory.h"
#include "platform/base/RunLoop.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <malloc.h>

namespace companion {

EpubBook::EpubBook(std::shared_ptr<EpubLoadState> state)
    : m_state(std::move(state))
{
}

const BookBudget& EpubBook::budget() const
{
    return m_state->budget;
}

const BookLoadCounters& EpubBook::counters() const
{
    return m_state->counters;
}

namespace {

// The background measuring's memory asked for ahead of it: renewed every this many chapters
// (the look at what is left unparsed walks the book's files), at most this much at a time.
constexpr size_t chaptersPerReserve = 16;
constexpr size_t largestMeasuringReserve = size_t { 2 } << 20;

// Adds one chapter's positions and text to the measurement (parsing it if it was not yet);
// answers why the measurement must stop, if it must. A chapter that cannot be shown (its
// file unreadable, past a chapter's limits, binary past its first bytes) counts as the empty
// page it shows: the rest of the book is still measured and paginated.
std::optional<base::Error> measureChapter(EpubMeasurement& measurement, const lectoro::EPUBChapterVO& chapter, size_t maxPositions)
{
    auto content = chapter.content();
    measurement.contentSize += static_cast<int64_t>(content->text.size());
    // Counted before the strings are made, so a hostile book stops before it costs memory.
    measurement.positionCount += std::max<size_t>(content->topLevelBlocks, 1);
    if (measurement.positionCount > maxPositions)
        return makeBookError(BookError::TooLarge, budgetExceededDescription("The book", measurement.positionCount,
                                                      "reading positions", maxPositions, "maxPositionsPerBook"));
    measurement.bookCFIs.push_back({ chapter.href, chapterPositions(chapter) });
    return std::nullopt;
}

EpubMeasurement finishMeasurement(EpubMeasurement measurement)
{
    measurement.bookCFIArray.reserve(measurement.positionCount);
    for (const auto& entry : measurement.bookCFIs)
        measurement.bookCFIArray.insert(measurement.bookCFIArray.end(), entry.chapterCFIArray.begin(), entry.chapterCFIArray.end());
    return measurement;
}

// measure(), a chapter at a time while anyone still holds the book: nothing once the last
// holder lets go (the reader closed it), as no one is left to ask for its positions. The book
// is not held while a chapter is read, only the chapter: a close lets the book go at once, and
// the reading of a long chapter stops within a step of it (ChapterReadingGivenUp.h), rather
// than reading megabytes for no one while a renderer's own cut, given up, waits behind it.
// `beforeChapter` runs before each chapter is measured (the background's memory asked for
// a stretch at a time).
std::optional<base::Result<EpubMeasurement>> measureWhileHeld(const std::weak_ptr<const EpubBook>& held,
    const std::function<void(const EpubBook&, size_t)>& beforeChapter = {})
{
    EpubMeasurement measurement;
    if (auto book = held.lock())
        measurement.bookCFIs.reserve(book->chapters.size());
    const std::function<bool()> closed = [&held] { return held.expired(); };
    for (size_t index = 0;; ++index) {
        std::shared_ptr<const lectoro::EPUBChapterVO> chapter;
        size_t maxPositions = 0;
        {
            auto book = held.lock();
            if (!book)
                return std::nullopt;
            if (index >= book->chapters.size())
                break;
            if (beforeChapter)
                beforeChapter(*book, index);
            chapter = book->chapters[index];
            maxPositions = book->budget().maxPositionsPerBook;
        }
        try {
            GiveUpChapterReadingWhen giveUp(closed);
            if (auto error = measureChapter(measurement, *chapter, maxPositions))
                return base::Result<EpubMeasurement>(*error);
        } catch (const ChapterReadingGivenUp&) {
            return std::nullopt;
        }
    }
    return base::Result<EpubMeasurement>(finishMeasurement(std::move(measurement)));
}

} // namespace

base::Result<EpubMeasurement> EpubBook::measure() const
{
    // Its caller holds the book (always made shared by its loader), so the measuring runs to
    // its end.
    auto measured = measureWhileHeld(weak_from_this());
    if (!measured)
        return makeBookError(BookError::Malformed, "The book is measured only while it is held");
    return std::move(*measured);
}

void EpubBook::measureInBackground(MeasureDone done)
{
    if (m_measureState == MeasureState::Done) {
        if (done)
            done(m_measureError, m_contentSize);
        return;
    }
    if (done)
        m_waiting.push_back(std::move(done));
    if (m_measureState == MeasureState::Running)
        return;
    m_measureState = MeasureState::Running;
    // The first page is up by now: the rest of the book waits behind whatever the screen needs.
    base::yieldingQueue().async([held = std::weak_ptr<const EpubBook>(shared_from_this())] {
        // A book read before this one (closed since) may have left its chapters' memory free
        // but resident in the arena of the worker that measured it, which this measurement,
        // on another worker, would not reuse: it goes back to the system first.
        ::malloc_trim(0);
        // Every chapter parsed keeps its text and records, about one and a half times its
        // file's bytes, written a few bytes at a time: fresh pages faulted in one by one,
        // which on a virtual machine cost more than the parsing that fills them. They are
        // asked for a stretch of chapters at a time, no more than a few megabytes ahead:
        // the rest of the book asked for at once stayed resident unused while a search on
        // the main thread parsed the chapters itself (into its own arena), or the reader
        // closed the book before the measuring was through, and a 5 MB book's search went
        // over the host's memory budget by that much.
        std::optional<base::FreshHeapReserve> reserve;
        auto reserveAhead = [&reserve](const EpubBook& book, size_t index) {
            if (index % chaptersPerReserve != 0)
                return;
            reserve.reset();
            reserve.emplace(std::min(book.m_state->unparsedChapterBytes() * 3 / 2, largestMeasuringReserve));
        };
        auto measured = measureWhileHeld(held, reserveAhead);
        reserve.reset();
        auto self = std::const_pointer_cast<EpubBook>(held.lock());
        if (!measured || !self)
            return;
        if (!measured->ok())
            self->m_measuringFailed.store(true, std::memory_order_relaxed);
        base::RunLoop::main().post([self, measured = std::move(*measured)]() mutable { self->finishMeasuring(std::move(measured)); });
    });
}

void EpubBook::finishMeasuring(base::Result<EpubMeasurement> measured)
{
    m_measureState = MeasureState::Done;
    if (measured.ok()) {
        auto& measurement = measured.value();
        bookCFIArray = std::move(measurement.bookCFIArray);
        bookCFIs = std::move(measurement.bookCFIs);
        m_contentSize = measurement.contentSize;
        isBookContentLoaded = true;
    } else {
        m_measureError = measured.error();
    }
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& done : waiting)
        done(m_measureError, m_contentSize);
}

} // namespace companion
