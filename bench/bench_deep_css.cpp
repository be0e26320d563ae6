// A chapter of `depth` spans nested in one paragraph, read with a linked sheet of `rules`
// rules, each naming a span by its place under a paragraph of a class no element carries
// (".k5 p.q5 > span:nth-child(6)"): every span is a candidate for every rule by its name, and
// none applies. The sheet is cut at the rules a sheet may hold (StyleSheet::maxRules); what
// is timed is the chapter's text read whole (extractXhtmlText), parsing and the sheet's
// reading included. `rules` 0 is the same chapter without the sheet.

#include "companion/books/XhtmlText.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string deepChapter(int64_t depth)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>)"
                       R"(<link rel="stylesheet" href="book.css" type="text/css"/></head><body><h1>Deep</h1><p>)";
    for (int64_t level = 0; level < depth; ++level)
        text += "<span>";
    text += "Deep";
    for (int64_t level = 0; level < depth; ++level)
        text += "</span>";
    text += "</p></body></html>";
    return text;
}

std::string manyRules(int64_t count)
{
    std::string css;
    char colour[8];
    for (int64_t rule = 0; rule < count; ++rule) {
        std::snprintf(colour, sizeof colour, "%06llx", static_cast<unsigned long long>(rule & 0xFFFFFF));
        css += ".k" + std::to_string(rule) + " p.q" + std::to_string(rule) + " > span:nth-child(" + std::to_string(rule % 7 + 1)
            + ") { color: #" + colour + "; margin-left: " + std::to_string(rule % 5) + "px }\n";
    }
    return css;
}

void BM_DeepSpansUnderManyRules(benchmark::State& state)
{
    const std::string chapter = deepChapter(state.range(0));
    const std::string css = manyRules(state.range(1));
    companion::XhtmlResources resources;
    resources.styleSheet = [&css](std::string_view) -> std::optional<std::string> { return css; };
    for (auto _ : state) {
        auto text = companion::extractXhtmlText(chapter, resources);
        benchmark::DoNotOptimize(text.text.data());
    }
}

} // namespace

BENCHMARK(BM_DeepSpansUnderManyRules)
    ->ArgNames({ "depth", "rules" })
    ->ArgsProduct({ { 200, 2000, 20000 }, { 0, 100000 } })
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
