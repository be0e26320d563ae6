#pragma once

// Prints what a loaded book holds: its kind, chapters, contents, pages with their folios
// and links, and the hits of a search.

#include <iosfwd>
#include <cstddef>
#include <memory>
#include <string>

namespace lectoro {
class EPUBBookVO;
class LectoroBookVO;
class TextSearchController;
}

namespace host {

void printBookStructure(std::ostream&, const lectoro::LectoroBookVO&);
// What a reader opening an EPUB book meets: which way its pages turn and the size its first
// fixed pages name.
void printEpubReading(std::ostream&, const lectoro::EPUBBookVO&, bool rightToLeft);
// The chapters the book shows otherwise than written, from the `told`-th on (those before
// were printed already), once the book's look through its chapters is through: the main run
// loop runs meanwhile, the look never on this thread. Answers how many there are now.
size_t printChapterProblems(std::ostream&, const lectoro::EPUBBookVO&, size_t told = 0);
// Answers the number of hits printed.
size_t printSearch(std::ostream&, lectoro::TextSearchController&, const std::string& word);

} // namespace host
