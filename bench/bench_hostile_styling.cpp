// Hostile chapters against the styling, the text builder and the HTML reading: each shape at
// n and 2n, timed to the chapter's styled text (extractXhtmlText), or to its refusal where it
// passes the reader's budget. Each case reports the process's peak resident size after it
// ("peak_MB"): run one case alone (--benchmark_filter) for its own peak.
//
//   ManyRules          n rules `p { color }` over n paragraphs
//   NthChildRules      n rules `p.a:nth-child(kn)` over n paragraphs of class a
//   DrawingUnderRules  an inline drawing of n rects under n rules naming rect
//   ManyAttributes     one element with n unquoted attributes (read as HTML)
//   UnclosedParagraphs n `<p>` never closed (read as HTML; past the block budget at 1M)
//   UnclosedInline     n `<b>` never closed (read as HTML)
//   NestedDivs         n divs one in another (read as HTML)
//   DeepSpans          n spans one in another, well-formed, no sheet

#include "companion/books/BookBudget.h"
#include "companion/books/XhtmlText.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view head = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>)"
                                  R"(<link rel="stylesheet" href="book.css" type="text/css"/></head><body>)";
constexpr std::string_view tail = "</body></html>";

std::string colour(int64_t index)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06llx", static_cast<unsigned long long>(index & 0xFFFFFF));
    return text;
}

void run(benchmark::State& state, const std::string& chapter, const std::string& css)
{
    companion::XhtmlResources resources;
    resources.styleSheet = [&css](std::string_view) -> std::optional<std::string> { return css; };
    resources.maxBlocks = companion::BookBudget {}.maxBlocksPerChapter;
    resources.maxElements = companion::BookBudget {}.maxElementsPerChapter;
    for (auto _ : state) {
        auto text = companion::extractXhtmlText(chapter, resources);
        benchmark::DoNotOptimize(text.text.data());
        state.counters["refused"] = text.overBudget ? 1 : 0;
        state.counters["text_bytes"] = static_cast<double>(text.text.size());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ManyRules(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string css, chapter(head);
    for (int64_t at = 0; at < n; ++at) {
        css += "p { color: #" + colour(at) + " }\n";
        chapter += "<p>Word</p>";
    }
    chapter += tail;
    run(state, chapter, css);
}

void BM_NthChildRules(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string css, chapter(head);
    for (int64_t at = 0; at < n; ++at) {
        css += "p.a:nth-child(" + std::to_string(at + 1) + "n) { color: #" + colour(at) + " }\n";
        chapter += "<p class=\"a\">Word</p>";
    }
    chapter += tail;
    run(state, chapter, css);
}

void BM_DrawingUnderRules(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string css, chapter(head);
    chapter += R"(<p><svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)";
    for (int64_t at = 0; at < n; ++at) {
        css += "rect { fill: #" + colour(at) + " }\n";
        chapter += R"(<rect x="1" y="1" width="2" height="2"/>)";
    }
    chapter += "</svg></p>";
    chapter += tail;
    run(state, chapter, css);
}

void BM_ManyAttributes(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string chapter = "<html><head></head><body><p";
    for (int64_t at = 0; at < n; ++at)
        chapter += " a" + std::to_string(at) + "=v";
    chapter += ">Word</p></body></html>";
    run(state, chapter, "");
}

void BM_UnclosedParagraphs(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string chapter = "<html><head></head><body>";
    for (int64_t at = 0; at < n; ++at)
        chapter += "<p>Word";
    chapter += "</body></html>";
    run(state, chapter, "");
}

void BM_UnclosedInline(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string chapter = "<html><head></head><body><p>";
    for (int64_t at = 0; at < n; ++at)
        chapter += "<b>Word";
    chapter += "</p></body></html>";
    run(state, chapter, "");
}

void BM_NestedDivs(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string chapter = "<html><head></head><body><br>";
    for (int64_t at = 0; at < n; ++at)
        chapter += "<div>";
    chapter += "Word";
    for (int64_t at = 0; at < n; ++at)
        chapter += "</div>";
    chapter += "</body></html>";
    run(state, chapter, "");
}

void BM_DeepSpans(benchmark::State& state)
{
    const int64_t n = state.range(0);
    std::string chapter(head);
    chapter += "<p>";
    for (int64_t at = 0; at < n; ++at)
        chapter += "<span>";
    chapter += "Deep";
    for (int64_t at = 0; at < n; ++at)
        chapter += "</span>";
    chapter += "</p>";
    chapter += tail;
    run(state, chapter, "");
}

void cases(benchmark::internal::Benchmark* benchmark, int64_t n)
{
    benchmark->Arg(n)->Arg(2 * n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ManyRules)->Apply([](auto* b) { cases(b, 5000); });
BENCHMARK(BM_NthChildRules)->Apply([](auto* b) { cases(b, 5000); });
BENCHMARK(BM_DrawingUnderRules)->Apply([](auto* b) { cases(b, 10000); });
BENCHMARK(BM_ManyAttributes)->Apply([](auto* b) { cases(b, 25000); });
BENCHMARK(BM_UnclosedParagraphs)->Apply([](auto* b) { cases(b, 500000); });
BENCHMARK(BM_UnclosedInline)->Apply([](auto* b) { cases(b, 50000); });
BENCHMARK(BM_NestedDivs)->Apply([](auto* b) { cases(b, 50000); });
BENCHMARK(BM_DeepSpans)->Apply([](auto* b) { cases(b, 10000); });

BENCHMARK_MAIN();
