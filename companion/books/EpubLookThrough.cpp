// The look through an EPUB's chapter files for markup that is no XML, made after the book is
// handed back: a worker that gives way takes the files one at a time while anyone holds the
// book, and a host asking for the chapter problems meanwhile takes what is left itself.

#include "companion/books/EpubBookLoader.h"

#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/EpubLoadState.h"

#include "platform/base/Dispatch.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace companion {

struct EpubBook::LookThrough {
    std::vector<std::string> paths;
    std::vector<std::string> hrefs;
    // Why each file is no XML; nothing for one that is, or that cannot be read.
    std::vector<std::optional<std::string>> problems;
    // The next file no thread has taken.
    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable through;
    size_t looked = 0;
    // Every file looked at and what was found told to the log.
    bool told = false;
    // Called once `told`, by the thread that tells.
    std::vector<std::function<void()>> whenThrough;
};

namespace {

// What the look found in the files looked at so far, in their order. Under the look's lock.
template <typename Look> std::vector<lectoro::EPUBChapterProblem> findingsOf(const Look& look)
{
    std::vector<lectoro::EPUBChapterProblem> found;
    for (size_t index = 0; index < look.paths.size(); ++index) {
        if (look.problems[index])
            found.push_back(
                { look.hrefs[index], "not well-formed XML (" + *look.problems[index] + "); read as HTML" });
    }
    return found;
}

} // namespace

void EpubBook::beginLookThrough(std::vector<std::string> paths, std::vector<std::string> hrefs)
{
    if (paths.empty())
        return;
    auto look = std::make_shared<LookThrough>();
    look->problems.resize(paths.size());
    look->paths = std::move(paths);
    look->hrefs = std::move(hrefs);
    m_lookThrough = std::move(look);
    beginChapterLook();
}

bool EpubBook::lookAtNext(LookThrough& look, EpubLoadState& state, const std::weak_ptr<const EpubBook>& held)
{
    const size_t index = look.next.fetch_add(1);
    if (index >= look.paths.size())
        return false;
    auto problem = state.wellFormednessProblem(look.paths[index]);
    bool last = false;
    {
        std::lock_guard lock(look.mutex);
        look.problems[index] = std::move(problem);
        last = ++look.looked == look.paths.size();
    }
    if (!last)
        return true;
    // Those told the look is through may ask the book what it found: it is held while they are
    // told, and where no one holds it any more, no one is left to tell.
    const auto book = held.lock();
    if (!book)
        return false;
    // Told once all are looked at, so the log has them in the reading order whichever thread
    // looked at which; a chapter whose reading told it already is not told again.
    for (size_t at = 0; at < look.paths.size(); ++at) {
        if (look.problems[at])
            state.tellNotWellFormed(look.paths[at], *look.problems[at]);
    }
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(look.mutex);
        look.told = true;
        waiting.swap(look.whenThrough);
    }
    look.through.notify_all();
    for (auto& then : waiting)
        then();
    return false;
}

void EpubBook::lookThroughInBackground()
{
    if (!m_lookThrough)
        return;
    // Behind whatever the screen needs: the first page is read already, and a host that asks
    // for the problems before the worker is through does the rest itself.
    base::yieldingQueue().async(
        [held = std::weak_ptr<const EpubBook>(shared_from_this()), look = m_lookThrough] {
            // Only while someone else holds the book: a closed book's problems are heard by no
            // one. The book is not held while a file is looked at, so a close lets it go at
            // once, and the look at a long file stops within a megabyte of its scan
            // (ChapterReadingGivenUp.h); only what reads the files is held meanwhile.
            const std::function<bool()> closed = [&held] { return held.expired(); };
            GiveUpChapterReadingWhen giveUp(closed);
            for (;;) {
                std::shared_ptr<EpubLoadState> state;
                if (auto book = held.lock())
                    state = book->m_state;
                else
                    return;
                try {
                    if (!lookAtNext(*look, *state, held))
                        return;
                } catch (const ChapterReadingGivenUp&) {
                    return;
                }
            }
        });
}

std::vector<lectoro::EPUBChapterProblem> EpubBook::chapterLookFindings() const
{
    LookThrough& look = *m_lookThrough;
    const std::weak_ptr<const EpubBook> held = weak_from_this();
    while (lookAtNext(look, *m_state, held)) { }
    std::unique_lock lock(look.mutex);
    look.through.wait(lock, [&] { return look.told; });
    return findingsOf(look);
}

std::vector<lectoro::EPUBChapterProblem> EpubBook::chapterLookFindingsSoFar(bool& through) const
{
    LookThrough& look = *m_lookThrough;
    std::lock_guard lock(look.mutex);
    through = look.told;
    return findingsOf(look);
}

void EpubBook::whenChapterLookThrough(std::function<void()> then) const
{
    {
        std::lock_guard lock(m_lookThrough->mutex);
        if (!m_lookThrough->told) {
            m_lookThrough->whenThrough.push_back(std::move(then));
            return;
        }
    }
    then();
}

} // namespace companion
