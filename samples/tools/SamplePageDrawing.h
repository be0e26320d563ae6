#pragma once

// Draws the page images and thumbnails of a page book like the sample's from the book
// itself: each page's text layer set by the renderer's own layout (so the words a reader
// selects lie on the words drawn), its chapter's running head, its folio and, on the
// sample's pages that have one, a figure drawn in vector shapes, painted by the project's
// Cairo painter. Writes BOOK_FOLDER/<page src> and BOOK_FOLDER/<thumbnail>.

#include <string>

namespace samples {

// What went wrong; empty when every page was drawn.
std::string drawSamplePageBook(const std::string& bookFolder);

} // namespace samples
