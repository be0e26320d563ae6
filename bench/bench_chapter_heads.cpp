// The check the book's opening makes of every chapter file's first 4 KB (is it a chapter?),
// over the 300 chapters of the 5 MB EPUB bench_open_book opens: isChapterMarkup as the opening
// asks it (a quick look for any control byte first), and the walk through every byte that it
// answers with where there is one. Their ratio is what the quick look saves a book whose
// chapters hold no control byte. Instructions: under bench/count_instructions.py.
//   bench_chapter_heads --benchmark_filter=ChapterHeads

#include "BenchBooks.h"

#include "companion/books/XhtmlText.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& chapterHeads()
{
    static const std::vector<std::string> heads = [] {
        benchbooks::ScratchFolder folder { "lectoro-bench-chapter-heads" };
        benchbooks::writeEpub(folder.path());
        std::vector<std::string> read;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (entry.path().extension() != ".xhtml" || entry.path().filename() == "nav.xhtml")
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::string head(4096, '\0');
            file.read(head.data(), static_cast<std::streamsize>(head.size()));
            head.resize(static_cast<size_t>(file.gcount()));
            read.push_back(std::move(head));
        }
        return read;
    }();
    return heads;
}

template <bool (*Judge)(std::string_view)>
void BM_ChapterHeads(benchmark::State& state)
{
    const auto& heads = chapterHeads();
    for (auto _ : state) {
        size_t chapters = 0;
        for (const auto& head : heads)
            chapters += Judge(head);
        benchmark::DoNotOptimize(chapters);
    }
    state.counters["heads"] = static_cast<double>(heads.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(heads.size()) * 4096);
}

} // namespace

BENCHMARK_TEMPLATE(BM_ChapterHeads, companion::isChapterMarkup)->Name("BM_ChapterHeads/asked")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ChapterHeads, companion::detail::isChapterMarkupWalked)->Name("BM_ChapterHeads/walked")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
