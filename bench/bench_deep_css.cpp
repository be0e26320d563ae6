// A chapter of `paragraphs` paragraphs, each holding `depth` spans nested one in the next, read
// with a linked sheet of `rules` rules, each naming a span by its place under a paragraph of a
// class no element carries (".k5 p.q5 > span:nth-child(6)"): every span is a candidate for
// every rule by its name, and none applies. The sheet is cut at the rules a sheet may hold
// (StyleSheet::maxRules).
//
// The rules are filed by the names an element's ancestors carry: each span looks up the names
// above it and passes over the rules asking for names none of them has, instead of trying
// them. Every span is styled, so every span takes that look-up: the depth
// stays within the levels the reader styles (XhtmlTextBuilder::maxStyledDepth, 512; a span
// deeper than that takes no style of its own and tries no rule, so a deeper nest measured the
// levels past it as bare text), and the widest cases hold 20,000 styled spans, as 40 nests of
// 500 and as 400 nests of 50.
//
// - BM_DeepSpansStyled times the filing and what it is for: the chapter parsed and the sheet
//   read before the clock starts (and the sheet let go after it stops), then every element of
//   the chapter offered to the sheet in document order (StyleSheet::styleOf, as the reading
//   offers them, here without first-line or first-letter rules to ask for), the first asking
//   filing the rules (by their place test first, then by an ancestor's names). It reports the
//   rules filed (what the sheet's limit keeps: StyleSheet::maxRules, 20,000, of the 100,000
//   written; the sheet tells no count of its own) and the elements whose rules
//   ran past the steps an element may take (StyleSheet::elementsCutShort; 0 here: every span
//   is styled by the filing, not cut short by the step budget). Reading a sheet of 20,000
//   rules costs far more than styling 200 spans under it, so the two below, which include
//   the reading, say little about the filing.
// - BM_DeepSpansUnderManyRules times reading and styling only: the chapter's text, styles and
//   records read whole (extractXhtmlText), parsing and the sheet's reading included; no layout.
// - BM_DeepSpansToFirstPage times the same reading and then the chapter laid out on a pad as
//   far as its first page (paginateTextAsFarAs, as the renderer cuts a chapter it opens):
//   what the reader pays before it can show the chapter.
//
// `rules` 0 is the same chapter without the sheet. Each reports its instructions (where the
// processor's counter can be read) and page faults beside its time (bench/support/WorkCounters.h).
// Each repetition reads the chapter once before the clock starts, so the timed run is a warm
// one, as a reader's later chapters follow its first (without it, and with the heap handing its
// freed memory back, the same case moved from 133 to 414 ms and 596 to 9,780 faults between
// repetitions). The process keeps the memory it frees, as the host's does
// (base::keepFreedMemory()).

#include "RunAsHost.h"
#include "WorkCounters.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/ReflowPagination.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <memory>

namespace {

std::string deepChapter(int64_t depth, int64_t paragraphs)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>)"
                       R"(<link rel="stylesheet" href="book.css" type="text/css"/></head><body><h1>Deep</h1>)";
    for (int64_t paragraph = 0; paragraph < paragraphs; ++paragraph) {
        text += "<p>";
        for (int64_t level = 0; level < depth; ++level)
            text += "<span>";
        text += "Deep";
        for (int64_t level = 0; level < depth; ++level)
            text += "</span>";
        text += "</p>";
    }
    text += "</body></html>";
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

// A case's chapter, its sheet, and the resources that hand the sheet to the reading.
struct DeepCase {
    explicit DeepCase(const benchmark::State& state)
        : chapter(deepChapter(state.range(0), state.range(1)))
        , css(manyRules(state.range(2)))
    {
        resources.styleSheet = [this](std::string_view) -> std::optional<std::string> { return css; };
    }
    DeepCase(const DeepCase&) = delete;
    DeepCase& operator=(const DeepCase&) = delete;

    const std::string chapter;
    const std::string css;
    companion::XhtmlResources resources;
};

void BM_DeepSpansUnderManyRules(benchmark::State& state)
{
    const DeepCase deep(state);
    const std::string& chapter = deep.chapter;
    const companion::XhtmlResources& resources = deep.resources;
    benchmark::DoNotOptimize(companion::extractXhtmlText(chapter, resources).text.data());
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        auto text = companion::extractXhtmlText(chapter, resources);
        benchmark::DoNotOptimize(text.text.data());
        work.stop();
    }
    work.report(state);
}

void BM_DeepSpansStyled(benchmark::State& state)
{
    const DeepCase deep(state);
    pugi::xml_document document;
    if (!document.load_buffer(deep.chapter.data(), deep.chapter.size())) {
        state.SkipWithError("the chapter is not XML");
        return;
    }
    std::vector<pugi::xml_node> elements;
    struct Collect : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* into = nullptr;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_element)
                into->push_back(node);
            return true;
        }
    } collect;
    collect.into = &elements;
    document.traverse(collect);
    const auto styleAll = [&](const companion::StyleSheet& sheet) {
        for (const auto& element : elements) {
            auto style = sheet.styleOf(element);
            benchmark::DoNotOptimize(style);
        }
    };
    // Warm, as the other cases are: one whole pass before the clock.
    {
        companion::StyleSheet sheet;
        sheet.add(deep.css);
        styleAll(sheet);
    }
    size_t filed = 0;
    size_t cutShort = 0;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<companion::StyleSheet>();
        sheet->add(deep.css);
        state.ResumeTiming();
        work.start();
        styleAll(*sheet);
        work.stop();
        state.PauseTiming();
        filed = sheet->isEmpty() ? 0 : std::min<size_t>(static_cast<size_t>(state.range(2)), companion::StyleSheet::maxRules);
        cutShort = sheet->elementsCutShort();
        sheet.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(elements.size());
    state.counters["rules_filed"] = static_cast<double>(filed);
    state.counters["elements_cut_short"] = static_cast<double>(cutShort);
    work.report(state);
}

void BM_DeepSpansToFirstPage(benchmark::State& state)
{
    const DeepCase deep(state);
    const std::string& chapter = deep.chapter;
    const companion::XhtmlResources& resources = deep.resources;
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 30, { 768, 1024 });
    // Read and cut as far as the first page; the count of pages cut.
    const auto toFirstPage = [&] {
        const auto text = companion::extractXhtmlText(chapter, resources);
        // The records the renderer hands the page engine with the text.
        lectoro::EPUBChapterContent content;
        content.headings = text.headings;
        content.emphasis = text.emphasis;
        content.paragraphs = text.paragraphs;
        content.firstLines = text.firstLines;
        content.boxes = text.boxes;
        content.listMarkers = text.listMarkers;
        content.tables = text.tables;
        content.decorationLooks = text.decorationLooks;
        return companion::paginateTextAsFarAs(text.text, layout, content, { 0 }).count();
    };
    size_t pages = toFirstPage();
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        pages = toFirstPage();
        benchmark::DoNotOptimize(pages);
        work.stop();
    }
    state.counters["pages"] = static_cast<double>(pages);
    work.report(state);
}

// A nest of 200 and of 500 spans, and 20,000 spans as 40 nests of 500 and as 400 nests of 50
// (what a span costs by its depth, and by the spans); each with the sheet and without it.
void deepCases(benchmark::internal::Benchmark* benchmark)
{
    for (const auto& [depth, paragraphs] :
        { std::pair { 200, 1 }, std::pair { 500, 1 }, std::pair { 500, 40 }, std::pair { 50, 400 } }) {
        for (int rules : { 0, 100000 })
            benchmark->Args({ depth, paragraphs, rules });
    }
}

} // namespace

BENCHMARK(BM_DeepSpansUnderManyRules)
    ->ArgNames({ "depth", "paragraphs", "rules" })
    ->Apply(deepCases)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_DeepSpansStyled)
    ->ArgNames({ "depth", "paragraphs", "rules" })
    ->Apply(deepCases)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_DeepSpansToFirstPage)
    ->ArgNames({ "depth", "paragraphs", "rules" })
    ->Apply(deepCases)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return benchwork::runAsHost(argc, argv);
}
