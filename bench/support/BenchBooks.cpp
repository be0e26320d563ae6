/*
 * Writes made-up books to disk for the benchmarks: a page book as one XML file, an unpacked EPUB
 * folder, and an EPUB with one chapter swapped for a long table or long prose. All text comes from
 * sentence(), which draws from a fixed word list with a seeded mt19937, so each writer's fixed
 * seed gives the same book on every run. create() makes the parent folders before it opens each
 * file. ScratchFolder is a temporary folder, emptied when built and removed when destroyed.
 * writeLongFirstChapterEpub relies on writeEpub running first, because it then overwrites one of
 * the chapter files writeEpub wrote.
 */
#include "BenchBooks.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace benchbooks {

namespace {

// Words with a few capitalised and repeated ones, so searches find hits throughout.
const char* const kWords[] = { "the", "water", "keeper", "light", "stone", "Water", "harbour", "boat",
    "evening", "rope", "of", "and", "a", "WATER", "lamp", "north", "wind", "gull", "tide", "shore" };

// Joins `words` uniformly picked words with single spaces and ends them with a period, so words =
// 0 gives just ".".
std::string sentence(std::mt19937& random, int words)
{
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    for (int i = 0; i < words; ++i) {
        if (i)
            text += ' ';
        text += kWords[pick(random)];
    }
    text += '.';
    return text;
}

// Builds the folders first so nested paths like assets/xml-bin open; trunc replaces any earlier
// file of the same name.
std::ofstream create(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    return std::ofstream(file, std::ios::binary | std::ios::trunc);
}

} // namespace

// The prefix, process id and this object's address make the name unique between processes and
// between folders alive at once in one process; remove_all clears anything left under that name by
// an earlier run.
ScratchFolder::ScratchFolder(const char* prefix)
    : m_path(std::filesystem::temp_directory_path()
          / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-"
              + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
{
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void writePageBook(const std::filesystem::path& folder, int pageCount, int pagesPerChapter)
{
    // Each chapter opens when page - 1 is a multiple of pagesPerChapter, so pagesPerChapter must
    // not be zero. With pageCount 5 and pagesPerChapter 2, chapters open at pages 1, 3 and 5 and
    // close after pages 2, 4 and 5.
    std::mt19937 random(7);
    auto xml = create(folder / "assets" / "xml-bin" / "eBook.xml");
    xml << "<ebook id=\"42\" title=\"Bench\" orientation=\"0\"><chapters>";
    for (int page = 1; page <= pageCount; ++page) {
        if ((page - 1) % pagesPerChapter == 0)
            xml << "<chapter id=\"" << (page - 1) / pagesPerChapter + 1 << "\" title=\"Chapter "
                << (page - 1) / pagesPerChapter + 1 << "\">";
        xml << "<page id=\"" << page << "\" display=\"" << page << "\"><text>" << sentence(random, 40)
            << "</text></page>";
        // The page == pageCount test closes a last chapter that has fewer pages than the others.
        if (page % pagesPerChapter == 0 || page == pageCount)
            xml << "</chapter>";
    }
    xml << "</chapters></ebook>";
}

void writeEpub(const std::filesystem::path& folder, int chapterCount, std::size_t totalTextBytes,
    const std::filesystem::path& firstPicture)
{
    std::mt19937 random(11);
    create(folder / "mimetype") << "application/epub+zip";
    create(folder / "META-INF" / "container.xml")
        << "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
           "full-path=\"OEBPS/package.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";

    auto opf = create(folder / "OEBPS" / "package.opf");
    opf << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
           "version=\"3.0\" unique-identifier=\"uid\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:identifier id=\"uid\">urn:uuid:bench-epub</dc:identifier><dc:title>Bench EPUB</dc:title>"
           "<dc:language>en</dc:language></metadata><manifest>"
           "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>";
    if (!firstPicture.empty()) {
        std::filesystem::create_directories(folder / "OEBPS" / "images");
        std::filesystem::copy_file(firstPicture, folder / "OEBPS" / "images" / "picture.jpg",
            std::filesystem::copy_options::overwrite_existing);
        opf << "<item id=\"picture\" href=\"images/picture.jpg\" media-type=\"image/jpeg\"/>";
    }
    for (int c = 1; c <= chapterCount; ++c)
        opf << "<item id=\"c" << c << "\" href=\"text/chapter-" << c
            << ".xhtml\" media-type=\"application/xhtml+xml\"/>";
    opf << "</manifest><spine>";
    for (int c = 1; c <= chapterCount; ++c)
        opf << "<itemref idref=\"c" << c << "\"/>";
    opf << "</spine></package>";

    auto nav = create(folder / "OEBPS" / "nav.xhtml");
    nav << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>";
    for (int c = 1; c <= chapterCount; ++c)
        nav << "<li><a href=\"text/chapter-" << c << ".xhtml\">Chapter " << c << "</a></li>";
    nav << "</ol></nav></body></html>";

    // A chapterCount of zero is divided as one, which avoids dividing by zero; the loop below then
    // writes no chapter files.
    const std::size_t perChapter = totalTextBytes / static_cast<std::size_t>(chapterCount ? chapterCount : 1);
    for (int c = 1; c <= chapterCount; ++c) {
        auto chapter = create(folder / "OEBPS" / "text" / ("chapter-" + std::to_string(c) + ".xhtml"));
        chapter << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                   "<body><h1>Chapter "
                << c << "</h1>";
        if (c == 1 && !firstPicture.empty())
            chapter << "<p><img src=\"../images/picture.jpg\" alt=\"A gradient\"/></p>\n";
        std::size_t written = 0;
        // Only sentence bytes count toward perChapter, not tags, so each file ends up larger than
        // perChapter and the text overshoots by less than one sentence.
        while (written < perChapter) {
            auto paragraph = sentence(random, 60);
            chapter << "<p>" << paragraph << "</p>\n";
            written += paragraph.size();
        }
        chapter << "</body></html>";
    }
}

void writeLongFirstChapterEpub(const std::filesystem::path& folder, LongChapter kind, std::size_t size, bool last)
{
    // The chapter replaced is 20 when `last` is set and 1 otherwise.
    constexpr int chapters = 20;
    const std::string which = std::to_string(last ? chapters : 1);
    // The book's text totals 20 * 5 MiB / 300 = 349,525 bytes, which is 17,476 per chapter.
    writeEpub(folder, chapters, chapters * 5u * 1024u * 1024u / 300u);
    std::mt19937 random(13);
    std::string body;
    // For a table, `size` is the number of rows, and every seventh row gets a 24-word note instead
    // of a 3-word one. Otherwise `size` is the minimum body length in bytes, reached by whole
    // paragraphs of eight sentences.
    if (kind == LongChapter::Table) {
        body = "<h1>Chapter " + which + "</h1><p>The ledger of the harbour, row by row.</p><table border=\"1\"><thead><tr><th>Row</th>"
               "<th>Date</th><th>Amount</th><th>Note</th></tr></thead><tbody>\n";
        for (std::size_t row = 1; row <= size; ++row)
            body += "<tr><td>" + std::to_string(row) + "</td><td>2026-" + std::to_string(1 + row % 12) + "-"
                + std::to_string(1 + row % 28) + "</td><td>" + std::to_string(row * 37 % 10000) + "."
                + std::to_string(10 + row % 90) + "</td><td>" + sentence(random, row % 7 == 0 ? 24 : 3) + "</td></tr>\n";
        body += "</tbody></table><p>The end of the ledger.</p>";
    } else {
        body = "<h1>Chapter " + which + "</h1>";
        while (body.size() < size)
            body += "<p>" + sentence(random, 40) + " " + sentence(random, 40) + " " + sentence(random, 40) + " "
                + sentence(random, 40) + " " + sentence(random, 40) + " " + sentence(random, 40) + " "
                + sentence(random, 40) + " " + sentence(random, 40) + "</p>\n";
    }
    // Writing to the same path writeEpub used keeps the manifest, spine and nav entries pointing
    // at the long chapter.
    create(folder / "OEBPS" / "text" / ("chapter-" + which + ".xhtml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" << body
        << "</body></html>";
}

} // namespace benchbooks
