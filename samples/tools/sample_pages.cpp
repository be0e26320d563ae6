// Draws the sample page book's page images and thumbnails at build time (see
// SamplePageDrawing.h).
//
//   sample_pages BOOK_FOLDER      writes BOOK_FOLDER/<page src> and BOOK_FOLDER/<thumbnail>

#include "samples/tools/SamplePageDrawing.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: sample_pages BOOK_FOLDER\n";
        return 2;
    }
    const std::string failed = samples::drawSamplePageBook(argv[1]);
    if (!failed.empty()) {
        std::cerr << "sample_pages: " << failed << '\n';
        return 1;
    }
    return 0;
}
