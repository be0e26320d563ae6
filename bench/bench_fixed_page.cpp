// A fixed-layout page laid out by its own CSS (FixedPageLayout.h): a 1200 by 1600 page with a
// background picture, two sized pictures and 40 absolutely positioned text blocks of a dozen
// words each (about 500 words, as a dense picture-book or textbook page). BM_FixedPageEngine
// times the engine's layout and the mapping of its words back to the text;
// BM_FixedPagePlacedText adds the text layout the renderer builds from it (what a page
// coming on screen pays once); BM_FixedPageOwnLayout is the renderer's own layout of the
// same text, which the page had before, for scale.
//
// BM_FlowingChapterThroughEngine lays a flowing chapter (300 paragraphs, about 10,000 words,
// a third of them emphasised, no CSS of its own) out with the same engine at a pad page's
// width, one column as tall as the chapter, words mapped back to the text: what moving
// flowing chapters onto the engine would cost before any pagination. BM_FlowingChapterOwnPagination
// cuts the same text into pages with the reader's own layout (ReflowPagination.h), which
// flowing chapters use, measuring every line the same way.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Page {
    lectoro::EPUBFixedPageSource source;
    lectoro::EPUBChapterContent content;
};

const Page& page()
{
    static const Page made = [] {
        Page page;
        std::string body;
        for (int block = 0; block < 40; ++block) {
            body += "<p class=\"b\" style=\"top: " + std::to_string(40 + (block % 20) * 75) + "px; left: "
                + std::to_string(block < 20 ? 40 : 620) + "px\">Block " + std::to_string(block)
                + " of the page, where the tide comes in over the rocks and the gulls wheel <em>above</em> the harbour.</p>";
        }
        body += R"(<img class="one" src="one.png" alt="one"/><img class="two" src="two.png" alt="two"/>)";
        page.source.document = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>)"
                               R"(<meta name="viewport" content="width=1200, height=1600"/><link rel="stylesheet" href="page.css"/></head><body>)"
            + body + "</body></html>";
        page.source.directory = "OEBPS/";
        page.source.styleSheets["OEBPS/page.css"]
            = "body { margin: 0; width: 1200px; height: 1600px; background: #f4ead5 url(ground.png) no-repeat; }\n"
              ".b { position: absolute; width: 520px; margin: 0; font-size: 22px; color: #202020; }\n"
              ".one { position: absolute; top: 1520px; left: 40px; width: 300px; height: 60px; }\n"
              ".two { position: absolute; top: 1520px; left: 620px; width: 300px; height: 60px; }\n";
        for (const char* name : { "one.png", "two.png", "ground.png" }) {
            lectoro::EPUBPicture picture;
            picture.folder = "/book";
            picture.name = std::string("OEBPS/") + name;
            picture.pixelWidth = 600;
            picture.pixelHeight = 400;
            page.source.pictures[picture.name] = picture;
        }
        companion::XhtmlResources resources;
        resources.styleSheet = [&](std::string_view) -> std::optional<std::string> { return page.source.styleSheets.at("OEBPS/page.css"); };
        resources.picture = [](std::string_view href) {
            return companion::XhtmlPictureFile { "/book", "OEBPS/" + std::string(href), 600, 400, nullptr, false };
        };
        auto text = companion::extractXhtmlText(page.source.document, resources);
        page.content.text = text.text;
        page.content.emphasis = text.emphasis;
        page.content.pictures = text.pictures;
        page.content.viewportWidth = text.viewportWidth;
        page.content.viewportHeight = text.viewportHeight;
        return page;
    }();
    return made;
}

void BM_FixedPageEngine(benchmark::State& state)
{
    const Page& shown = page();
    for (auto _ : state) {
        auto placed = companion::layOutFixedPage(shown.source, shown.content, { 1200, 1600 });
        if (!placed || placed->words.size() < 500)
            state.SkipWithError("the page was not placed whole");
        benchmark::DoNotOptimize(placed);
    }
}
BENCHMARK(BM_FixedPageEngine)->Unit(benchmark::kMillisecond);

void BM_FixedPagePlacedText(benchmark::State& state)
{
    const Page& shown = page();
    for (auto _ : state) {
        companion::PageTextStyle style;
        style.emphasis = shown.content.emphasis;
        style.pictures = shown.content.pictures;
        if (auto placed = companion::layOutFixedPage(shown.source, shown.content, { 1200, 1600 }))
            style.placement = std::make_shared<const companion::FixedPagePlacement>(std::move(*placed));
        companion::PageTextLayout layout(shown.content.text, { 1200, 1600 }, std::move(style));
        benchmark::DoNotOptimize(layout.runs());
    }
}
BENCHMARK(BM_FixedPagePlacedText)->Unit(benchmark::kMillisecond);

void BM_FixedPageOwnLayout(benchmark::State& state)
{
    const Page& shown = page();
    for (auto _ : state) {
        companion::PageTextStyle style;
        style.emphasis = shown.content.emphasis;
        style.pictures = shown.content.pictures;
        companion::PageTextLayout layout(shown.content.text, { 1200, 1600 }, std::move(style));
        benchmark::DoNotOptimize(layout.runs());
    }
}
BENCHMARK(BM_FixedPageOwnLayout)->Unit(benchmark::kMillisecond);

const Page& flowingChapter()
{
    static const Page made = [] {
        Page page;
        std::string body;
        for (int paragraph = 0; paragraph < 300; ++paragraph) {
            body += "<p>Paragraph " + std::to_string(paragraph)
                + " of the chapter: the boats came in one by one as the light rose over the harbour wall, and the"
                  " gulls wheeled <em>above the nets</em> while the tide turned slowly in the bay below the town.</p>";
        }
        page.source.document = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>)"
                               R"(<title>Chapter</title></head><body>)"
            + body + "</body></html>";
        page.source.directory = "OEBPS/";
        auto text = companion::extractXhtmlText(page.source.document);
        page.content.text = text.text;
        page.content.emphasis = text.emphasis;
        page.content.headings = text.headings;
        page.content.paragraphs = text.paragraphs;
        return page;
    }();
    return made;
}

void BM_FlowingChapterThroughEngine(benchmark::State& state)
{
    const Page& chapter = flowingChapter();
    size_t words = 0;
    for (auto _ : state) {
        auto placed = companion::layOutFixedPage(chapter.source, chapter.content, { 688, 1000000 });
        if (!placed)
            state.SkipWithError("the chapter was not placed whole");
        else
            words = placed->words.size();
        benchmark::DoNotOptimize(placed);
    }
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_FlowingChapterThroughEngine)->Unit(benchmark::kMillisecond);

void BM_FlowingChapterOwnPagination(benchmark::State& state)
{
    const Page& chapter = flowingChapter();
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 });
    size_t pages = 0;
    for (auto _ : state) {
        auto cut = companion::paginateText(chapter.content.text, layout, chapter.content);
        pages = cut.count();
        benchmark::DoNotOptimize(cut);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_FlowingChapterOwnPagination)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
