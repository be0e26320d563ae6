// A drawing of 300,000 shapes (14 MB, under the per-file limit), far past the elements any
// illustration holds, which the reader refuses to draw: the book's one chapter is the drawing
// itself, opened by the renderer on a pad until its first page is up and every picture on it
// has been asked for and answered (shape 0); or the drawing is a picture file, read and decoded
// as the renderer's picture worker reads and decodes one for a page (shape 1); or the drawing
// is an svg element among a chapter's paragraphs (shape 2). Each case runs
// once; run one case per process for a clean peak
// (bench_huge_drawing --benchmark_filter='/0$'). peak_MB is the process's peak resident memory
// over what it held before the book was opened; peak_per_byte that peak over the drawing's size.

#include "BenchBooks.h"
#include "ResidentMemory.h"

#include "companion/renderer/BookRenderer.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/media/StillImage.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Environment.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Written a shape at a time: the benchmark's own copy would count in the peak it measures.
std::size_t writeHugeDrawing(const std::filesystem::path& path, bool inChapter = false)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string_view shape = R"(<circle cx="300" cy="450" r="40" fill="#0000ff"/>)";
    if (inChapter)
        file << R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><body>)"
                R"(<h1>One</h1><p>A crowd of circles.</p>)";
    file << R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="900">)";
    for (int index = 0; index < 300'000; ++index)
        file << shape;
    file << "</svg>";
    if (inChapter)
        file << "<p>After the crowd.</p></body></html>";
    file.flush();
    return static_cast<std::size_t>(file.tellp());
}

void BM_OpenHugeDrawing(benchmark::State& state)
{
    benchbooks::ScratchFolder folder { "lectoro-bench-huge-drawing" };
    benchbooks::writeEpub(folder.path(), 1, 1024);
    const auto text = folder.path() / "OEBPS/text";
    std::size_t written = 0;
    if (state.range(0) != 1) {
        written = writeHugeDrawing(text / "chapter-1.xhtml", state.range(0) == 2);
    } else {
        written = writeHugeDrawing(text / "huge.svg");
        std::ofstream(text / "chapter-1.xhtml", std::ios::binary | std::ios::trunc)
            << R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><body>)"
               R"(<h1>One</h1><p><img src="huge.svg" alt="a crowd of circles"/></p></body></html>)";
    }
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    const double before = benchbooks::peakResidentMB();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            auto read = media::readStillImageInFolder(text.string(), "huge.svg");
            if (!read.ok())
                state.SkipWithError("the drawing was not read");
            else if (print::DecodedPicture::decode(read.value(), { 1536, 2048 }))
                state.SkipWithError("the drawing was drawn");
            continue;
        }
        auto renderer = companion::BookRenderer::create(folder.path().string(), {});
        renderer->view()->setFrame({ {}, screen });
        // The first page, the pictures it asks for, and what their answers start in turn.
        for (int round = 0; round < 3; ++round) {
            base::RunLoop::main().runUntilIdle();
            base::waitForBackgroundWork();
            renderer->pictures()->waitForDecoding();
        }
        if (renderer->getActivePages().empty())
            state.SkipWithError("the book was not shown");
    }
    const double peak = benchbooks::peakResidentMB() - before;
    state.counters["drawing_MB"] = static_cast<double>(written) / (1 << 20);
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_byte"] = peak * (1 << 20) / static_cast<double>(written);
}

} // namespace

BENCHMARK(BM_OpenHugeDrawing)->ArgNames({ "shape" })->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
