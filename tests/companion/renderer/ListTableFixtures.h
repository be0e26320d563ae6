#pragma once

// Chapters of lists and tables for tests: small tables, and a chapter's pages cut on pages of a
// size, each checked to hold exactly what its layout sets (the rows and markers the cut must
// measure as the page sets them).

#include "companion/books/XhtmlText.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <gtest/gtest.h>

#include <string>

namespace companiontest {

// Each page's lines lie inside its margins, and the first page that would take more text
// could not: its next page's text set under it runs past the bottom margin. So the pages cut
// hold exactly what their layouts set.
inline void expectPagesHoldTheirLayouts(const std::string& text, const lectoro::EPUBChapterContent& content,
    const companion::ReflowLayout& layout, const companion::ChapterPages& pages)
{
    companion::PageTextStyle style = layout.textStyle(content.headings);
    style.emphasis = content.emphasis;
    style.boxes = content.boxes;
    style.listMarkers = content.listMarkers;
    style.tables = content.tables;
    const double bottom = layout.pageSize.height - layout.insets.bottom;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        auto [start, end] = pages.range(index);
        companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, style.forRange(start, end, text));
        for (const auto& run : page.runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.5) << text.substr(start + run.byteStart, run.byteEnd - run.byteStart);
        if (index + 1 == pages.count())
            continue;
        const size_t further = pages.range(index + 1).second;
        companion::PageTextLayout more(text.substr(start, further - start), layout.pageSize, style.forRange(start, further, text));
        bool overflows = false;
        for (const auto& run : more.runs())
            overflows = overflows || (run.byteStart >= end - start && run.rect.maxY() > bottom + 0.5);
        EXPECT_TRUE(overflows) << "the next page's text would have fitted";
    }
}

// The chapter's pages on pages `size` large, each checked to hold what its layout sets.
inline companion::ChapterPages pagesHoldingTheirLayouts(const companion::XhtmlText& extracted, const ui::Size& size)
{
    const auto content = companiontest::chapterContentOf(extracted);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, size);
    auto pages = companion::paginateText(extracted.text, layout, content);
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
    return pages;
}

// A small table of a header, a row of wrapping notes and a cell spanning both columns.
inline constexpr const char* grid = R"(<table border="1">
  <tr><th>Name</th><th>Notes</th></tr>
  <tr><td>Ash</td><td>A tree of the olive family whose long notes here wrap over several lines of its cell</td></tr>
  <tr><td colspan="2">Spanning both columns</td></tr>
</table><p>After.</p>)";

// A table of many rows under a header, over several pages of a small screen.
inline std::string longHeadedTable(int rows)
{
    std::string body = "<p>Before the table.</p><table border=\"1\"><thead><tr><th>Harbour</th><th>Depth</th></tr></thead><tbody>";
    for (int row = 0; row < rows; ++row)
        body += "<tr><td>Quay " + std::to_string(row) + "</td><td>" + (row % 5 == 0 ? "deep enough for the ferry at any tide" : "shallow")
            + "</td></tr>";
    return body + "</tbody></table><p>After the table.</p>";
}

} // namespace companiontest
