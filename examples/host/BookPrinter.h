#pragma once

// Prints what a loaded book holds: its kind, chapters, contents, pages with their folios
// and links, and the hits of a search.

#include <iosfwd>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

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
// The chapter problems printed so far, each chapter's once for each thing said of it, however
// the host heard of it.
struct PrintedChapterProblems {
    std::set<std::pair<std::string, std::string>> printed;
};
// The chapters the book shows otherwise than written, those not printed yet, once the book's
// look through its chapters is through: the main run loop runs meanwhile, the look never on
// this thread.
void printChapterProblems(std::ostream&, const lectoro::EPUBBookVO&, PrintedChapterProblems&);
// Each chapter problem printed as the book tells it, on the main run loop (a chapter found to
// be shown in part as it is first read, after the look is through), none printed twice with
// printChapterProblems() sharing `printed`. Answers the listener's number, for
// EPUBBookVO::stopHearingChapterProblems().
uint64_t printChapterProblemsAsTold(
    std::ostream&, const lectoro::EPUBBookVO&, std::shared_ptr<PrintedChapterProblems> printed);
// Answers the number of hits printed.
size_t printSearch(std::ostream&, lectoro::TextSearchController&, const std::string& word);

} // namespace host
