// Whole-book pagination: every chapter of the 300-chapter 5 MB EPUB cut into pages for the
// reader's default settings on a pad (what the renderer does in the background once a
// book is open, before it reports the book's page count). The chapters' texts are read
// once, outside the timing. BM_ExtractWholeBookText times the step before it: every
// chapter's XHTML turned into its text, anchors and blocks (the book's measurement).
// BM_PaginateArabicChapter cuts a 100 KB chapter of Arabic, whose every word is shaped
// (TextShaping.h) as it is measured: the price of joined letters against plain advances.
// BM_ExtractStyledChapter reads a novel's chapter of 2,000 paragraphs side by side under a
// sheet of the selectors novels use (p + p, h1 ~ p, :nth-child, attribute tests, :not), each
// paragraph's rules walking its siblings; BM_PaginateCasedChapter cuts that chapter, its
// opening words in small capitals and every tenth paragraph in capitals, each such letter
// measured as drawn (TextCase.h).
//
// BM_PaginateListsAndTables cuts a chapter of numbered lists (2,000 items, their markers set
// inside) and a 600-row table of three columns, whose rows are measured alone first (a row
// taller than a page is set one cell under another) and never cut. BM_PaginateHeadedSpanningTable
// cuts a 600-row table whose header is drawn again on each page and whose cells span rows.
//
// The whole book's cases report the instructions (where the processor's counter can be read) and
// page faults of the work they time beside its time (bench/support/WorkCounters.h).

#include "BenchBooks.h"
#include "WorkCounters.h"

#include "companion/books/XhtmlText.h"
#include "companion/renderer/ReflowPagination.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& documents()
{
    static const std::vector<std::string> read = [] {
        benchbooks::ScratchFolder folder { "lectoro-bench-pagination" };
        benchbooks::writeEpub(folder.path());
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (entry.path().extension() == ".xhtml" && entry.path().filename() != "nav.xhtml")
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        std::vector<std::string> documents;
        for (const auto& file : files) {
            std::ifstream stream(file);
            std::ostringstream text;
            text << stream.rdbuf();
            documents.push_back(text.str());
        }
        return documents;
    }();
    return read;
}

const std::vector<companion::XhtmlText>& chapters()
{
    static const std::vector<companion::XhtmlText> texts = [] {
        std::vector<companion::XhtmlText> extracted;
        for (const auto& document : documents())
            extracted.push_back(companion::extractXhtmlText(document));
        return extracted;
    }();
    return texts;
}

void BM_ExtractWholeBookText(benchmark::State& state)
{
    const auto& files = documents();
    size_t bytes = 0;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        bytes = 0;
        for (const auto& document : files)
            bytes += companion::extractXhtmlText(document).text.size();
        benchmark::DoNotOptimize(bytes);
        work.stop();
    }
    state.counters["text bytes"] = static_cast<double>(bytes);
    work.report(state);
}

void BM_PaginateWholeBook(benchmark::State& state)
{
    const auto& texts = chapters();
    auto layout = companion::reflowLayoutFor(0, 0, 0, 30, { 768, 1024 });
    size_t pages = 0;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        pages = 0;
        for (const auto& chapter : texts)
            pages += companion::paginateText(chapter.text, layout, chapter.headings).count();
        benchmark::DoNotOptimize(pages);
        work.stop();
    }
    state.counters["pages"] = static_cast<double>(pages);
    work.report(state);
    state.counters["chapters"] = static_cast<double>(texts.size());
}

void BM_PaginateArabicChapter(benchmark::State& state)
{
    // 3,000 words of two to seven letters, drawn from the alphabet by a fixed sequence, in
    // paragraphs of 90 words: a word comes back now and then, as in a book.
    const char32_t letters[] = { 0x0627, 0x0628, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632,
        0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x0643, 0x0644, 0x0645, 0x0646,
        0x0647, 0x0648, 0x064A };
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<std::string> words(3000);
    for (auto& word : words) {
        for (uint32_t count = 2 + next() % 6; count > 0; --count) {
            char32_t letter = letters[next() % std::size(letters)];
            word += static_cast<char>(0xC0 | (letter >> 6));
            word += static_cast<char>(0x80 | (letter & 0x3F));
        }
    }
    std::string text;
    for (size_t index = 0; text.size() < 100 * 1024; ++index)
        text += words[next() % words.size()] + (index % 90 == 89 ? "\n" : " ");
    auto layout = companion::reflowLayoutFor(0, 0, 0, 30, { 768, 1024 });
    size_t pages = 0;
    for (auto _ : state) {
        pages = companion::paginateText(text, layout).count();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["text KB"] = static_cast<double>(text.size()) / 1024;
}

// A chapter of 2,000 paragraphs of about 60 words under one section, and a novel's sheet.
const std::string& styledChapter()
{
    static const std::string document = [] {
        std::string body = R"(<section epub:type="chapter"><h1>Chapter One</h1>)";
        for (int paragraph = 0; paragraph < 2000; ++paragraph) {
            body += paragraph % 10 == 0 ? R"(<p class="loud" lang="en-GB">)" : "<p>";
            body += R"(<span class="opening">The carter came</span> down the hill)";
            for (int word = 0; word < 10; ++word)
                body += " with his last load of the year";
            body += paragraph % 7 == 0 ? R"( <a href="notes.xhtml#n1">note</a></p>)" : "</p>";
        }
        body += "</section>";
        const std::string sheet = R"(section[epub|type~="chapter"] > h1 { text-transform: uppercase }
            p + p { text-indent: 1.5em } h1 ~ p { text-align: justify } .opening { font-variant: small-caps }
            p:nth-child(odd) { color: #222 } p:first-of-type, p:last-child { text-indent: 0 }
            p.loud:not([lang|=fr]) { text-transform: uppercase } a[href$=".xhtml"] { font-weight: bold }
            section p:not(.loud) a[href^="notes"] { font-style: italic })";
        return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml")"
               R"( xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title><style>)"
            + sheet + "</style></head><body>" + body + "</body></html>";
    }();
    return document;
}

void BM_ExtractStyledChapter(benchmark::State& state)
{
    size_t runs = 0;
    for (auto _ : state) {
        auto extracted = companion::extractXhtmlText(styledChapter());
        runs = extracted.emphasis.size();
        benchmark::DoNotOptimize(runs);
    }
    state.counters["emphasis runs"] = static_cast<double>(runs);
    state.counters["chapter KB"] = static_cast<double>(styledChapter().size()) / 1024;
}

void BM_PaginateCasedChapter(benchmark::State& state)
{
    const auto extracted = companion::extractXhtmlText(styledChapter());
    lectoro::EPUBChapterContent content;
    content.headings = extracted.headings;
    content.emphasis = extracted.emphasis;
    content.paragraphs = extracted.paragraphs;
    auto layout = companion::reflowLayoutFor(0, 0, 0, 30, { 768, 1024 });
    size_t pages = 0;
    for (auto _ : state) {
        pages = companion::paginateText(extracted.text, layout, content).count();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

// A chapter of `body` read with its lists', tables' and emphasis's records and cut into pages of a
// pad, as the reader cuts a chapter it shows.
void paginateBody(benchmark::State& state, const std::string& body)
{
    const auto chapter = companion::extractXhtmlText(
        "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>");
    lectoro::EPUBChapterContent styles;
    styles.boxes = chapter.boxes;
    styles.listMarkers = chapter.listMarkers;
    styles.tables = chapter.tables;
    styles.emphasis = chapter.emphasis;
    auto layout = companion::reflowLayoutFor(0, 0, 0, 30, { 768, 1024 });
    size_t pages = 0;
    for (auto _ : state) {
        pages = companion::paginateText(chapter.text, layout, styles).count();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["text KB"] = static_cast<double>(chapter.text.size()) / 1024;
}

void BM_PaginateListsAndTables(benchmark::State& state)
{
    std::string body = R"(<ol style="list-style-position: inside">)";
    for (int item = 0; item < 2000; ++item)
        body += "<li>An item of the list, whose words run on for a line or so of the page</li>";
    body += "</ol><table border=\"1\">";
    for (int row = 0; row < 600; ++row)
        body += "<tr><td>Row " + std::to_string(row) + "</td><td>" + std::to_string(row * 7) + ".25</td><td>"
            + (row % 5 == 0 ? "A longer note for the row, whose words wrap over two or three lines of its cell" : "Short")
            + "</td></tr>";
    body += "</table>";
    paginateBody(state, body);
}

// A 600-row table under a header row, its first column's cells each spanning three rows: the
// header is laid out alone once, each page starting in the body keeps room for it, and the
// rows a cell spans are kept together.
void BM_PaginateHeadedSpanningTable(benchmark::State& state)
{
    std::string body = "<table border=\"1\"><thead><tr><th>Group</th><th>Row</th><th>Value</th><th>Note</th></tr></thead><tbody>";
    for (int row = 0; row < 600; ++row) {
        body += "<tr>" + (row % 3 == 0 ? "<td rowspan=\"3\">Group " + std::to_string(row / 3) + "</td>" : std::string())
            + "<td>Row " + std::to_string(row) + "</td><td>" + std::to_string(row * 7) + ".25</td><td>"
            + (row % 5 == 0 ? "A longer note for the row, whose words wrap over two or three lines of its cell" : "Short")
            + "</td></tr>";
    }
    body += "</tbody></table>";
    paginateBody(state, body);
}

} // namespace

BENCHMARK(BM_ExtractWholeBookText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateWholeBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateArabicChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractStyledChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateCasedChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateListsAndTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginateHeadedSpanningTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
