#pragma once

// Prints what a loaded book holds: its kind, chapters, contents, pages with their folios
// and links, and the hits of a search.

#include <iosfwd>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace lectoro {
class EPUBBookVO;
struct EPUBChapterProblem;
class LectoroBookVO;
class TextSearchController;
}

namespace host {

void printBookStructure(std::ostream&, const lectoro::LectoroBookVO&);
// What a reader opening an EPUB book meets: which way its pages turn and the size its first
// fixed pages name.
void printEpubReading(std::ostream&, const lectoro::EPUBBookVO&, bool rightToLeft);
// The chapter problems of one load of a book, each printed once for each thing said of it:
// those known once the book's look through its chapters is through (the main run loop runs
// meanwhile, the look never on this thread), and each told later as the book tells it (a
// chapter shown in part as it is first read, or read as the reader closes). Hearing ends when
// it goes, what is known then printed first. A book opened again is a load of its own with a
// printer of its own: the book's record may be the same one (a book still held is shared), and
// a listener left from the load before would tell its problems a second time.
class LoadChapterProblems {
public:
    LoadChapterProblems(std::ostream&, std::shared_ptr<const lectoro::EPUBBookVO>);
    ~LoadChapterProblems();
    LoadChapterProblems(const LoadChapterProblems&) = delete;
    LoadChapterProblems& operator=(const LoadChapterProblems&) = delete;

    // Those not printed yet, once the look is through.
    void printKnown();

private:
    struct Printed;
    std::ostream& m_out;
    std::shared_ptr<const lectoro::EPUBBookVO> m_book;
    std::shared_ptr<Printed> m_printed;
    uint64_t m_listener = 0;
};
// Answers the number of hits printed.
size_t printSearch(std::ostream&, lectoro::TextSearchController&, const std::string& word);

} // namespace host
