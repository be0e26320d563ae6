#pragma once

// A chapter's whole reading asked for by work that may be given up (a closed reader's cut in
// the background): the reading stops between its steps once the asking thread's question
// says so, rather than reading megabytes for nobody. What it read so far is kept, so the next
// to ask reads on from there.

#include <exception>
#include <functional>
#include <utility>

namespace companion {

// Thrown out of the reading given up, to the thread that gave it up.
struct ChapterReadingGivenUp : std::exception {
    const char* what() const noexcept override { return "the chapter's reading was given up"; }
};

namespace detail {
inline thread_local const std::function<bool()>* chapterReadingQuestion = nullptr;
}

// While it lives, a reading on this thread asks `givenUp` between its steps.
class GiveUpChapterReadingWhen {
public:
    explicit GiveUpChapterReadingWhen(const std::function<bool()>& givenUp)
        : m_outer(std::exchange(detail::chapterReadingQuestion, &givenUp))
    {
    }
    ~GiveUpChapterReadingWhen() { detail::chapterReadingQuestion = m_outer; }
    GiveUpChapterReadingWhen(const GiveUpChapterReadingWhen&) = delete;
    GiveUpChapterReadingWhen& operator=(const GiveUpChapterReadingWhen&) = delete;

private:
    const std::function<bool()>* m_outer;
};

// Whether the reading on this thread is to stop (never where no one asked).
inline bool chapterReadingGivenUp()
{
    const auto* question = detail::chapterReadingQuestion;
    return question && *question && (*question)();
}

} // namespace companion
