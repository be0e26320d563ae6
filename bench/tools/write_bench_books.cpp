// Writes the benchmarks' books into a folder, for the scripts that measure the example host
// and compare with other readers:
//   bench_write_books FOLDER               (makes FOLDER/pagebook and FOLDER/epub, 5 MB of text,
//                                           and FOLDER/epub-picture, the same with a 1600x1200
//                                           photograph on its first page)
//   bench_write_books --epub BYTES FOLDER  (makes FOLDER, an unpacked EPUB of about BYTES of
//                                           text, a chapter for every 17 KB as in the 5 MB book)
//   bench_write_books --long-table ROWS FOLDER (makes FOLDER, an EPUB whose first chapter is a
//                                           table of ROWS rows)
//   bench_write_books --long-prose BYTES FOLDER (makes FOLDER, an EPUB whose first chapter is
//                                           BYTES of prose)
//   bench_write_books --hostile SHAPE SIZE FOLDER (makes FOLDER, an EPUB whose first chapter is
//                                           the hostile chapter SHAPE at SIZE, as
//                                           bench_hostile_chapters opens it, and whose second is
//                                           plain prose, to open in the example host)

#include "BenchBooks.h"
#include "HostileChapters.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

std::optional<hostilechapters::Shape> shapeNamed(const std::string& name)
{
    for (int i = 0; i < hostilechapters::shapeCount; ++i) {
        const auto shape = static_cast<hostilechapters::Shape>(i);
        if (name == hostilechapters::nameOf(shape))
            return shape;
    }
    return std::nullopt;
}

int writeHostileBook(const std::string& shapeName, const std::string& sizeText, const std::filesystem::path& folder)
{
    const auto shape = shapeNamed(shapeName);
    char* end = nullptr;
    const unsigned long long size = std::strtoull(sizeText.c_str(), &end, 10);
    if (!shape || !end || *end || size == 0 || size > 1ull << 26) {
        std::fprintf(stderr, "bench_write_books: --hostile SHAPE SIZE FOLDER, SHAPE one of:");
        for (int i = 0; i < hostilechapters::shapeCount; ++i)
            std::fprintf(stderr, " %s", hostilechapters::nameOf(static_cast<hostilechapters::Shape>(i)));
        std::fprintf(stderr, ", SIZE from 1 to 2^26\n");
        return 2;
    }
    // Two chapters, so a refused first chapter still leaves a book to open and read on.
    benchbooks::writeEpub(folder, 2, 2048);
    std::ofstream(folder / "OEBPS/text/chapter-1.xhtml", std::ios::binary | std::ios::trunc)
        << hostilechapters::make(*shape, static_cast<size_t>(size)).document();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--hostile")
        return writeHostileBook(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::string(argv[1]) == "--epub") {
        char* end = nullptr;
        unsigned long long bytes = std::strtoull(argv[2], &end, 10);
        if (!end || *end || bytes == 0 || bytes > 1ull << 30) {
            std::fprintf(stderr, "bench_write_books: BYTES must be a number from 1 to 2^30\n");
            return 2;
        }
        constexpr unsigned long long bytesPerChapter = 5ull * 1024 * 1024 / 300;
        int chapters = static_cast<int>(bytes / bytesPerChapter) + 1;
        benchbooks::writeEpub(argv[3], chapters, static_cast<std::size_t>(bytes));
        return 0;
    }
    const std::string option = argc > 1 ? argv[1] : "";
    const bool longLast = option == "--long-table-last" || option == "--long-prose-last";
    if (argc == 4 && (option == "--long-table" || option == "--long-prose" || longLast)) {
        char* end = nullptr;
        unsigned long long size = std::strtoull(argv[2], &end, 10);
        if (!end || *end || size == 0 || size > 1ull << 26) {
            std::fprintf(stderr, "bench_write_books: the size must be a number from 1 to 2^26\n");
            return 2;
        }
        benchbooks::writeLongFirstChapterEpub(argv[3],
            option.starts_with("--long-table") ? benchbooks::LongChapter::Table : benchbooks::LongChapter::Prose,
            static_cast<std::size_t>(size), longLast);
        return 0;
    }
    // A folder named like an option is an option mistyped (`--help` would write three books into
    // a folder of that name): the usage, not books.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_write_books FOLDER | bench_write_books --epub BYTES FOLDER\n"
                             "       bench_write_books --long-table ROWS FOLDER | --long-prose BYTES FOLDER\n"
                             "       bench_write_books --long-table-last ROWS FOLDER | --long-prose-last BYTES FOLDER\n"
                             "       bench_write_books --hostile SHAPE SIZE FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    benchbooks::writePageBook(folder / "pagebook");
    benchbooks::writeEpub(folder / "epub");
    benchbooks::writeEpub(folder / "epub-picture", 300, 5u * 1024u * 1024u,
        std::filesystem::path(LECTORO_BENCH_SUPPORT_DIR) / "gradient-1600x1200.jpg");
    return 0;
}
