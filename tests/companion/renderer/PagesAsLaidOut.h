#pragma once

// Pages cut as their layout sets them: each page holds the lines a long column of the same
// text and style breaks between the page's ends, none below its foot, and the next line
// would not have fitted. A page cut measuring otherwise than the layout (a styled first line,
// letters drawn in another case) fails here.

#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace companiontest {

inline std::set<size_t> lineStartsOf(const companion::PageTextLayout& laid, size_t offset = 0)
{
    std::set<size_t> starts;
    double lastTop = -1;
    for (const auto& run : laid.runs()) {
        if (run.rect.minY() != lastTop)
            starts.insert(run.byteStart + offset);
        lastTop = run.rect.minY();
    }
    return starts;
}

inline void expectPagesHoldTheirLayoutsLines(const std::string& text, const companion::ChapterPages& pages,
    const companion::ReflowLayout& layout, const companion::PageTextStyle& style)
{
    companion::PageTextLayout column(text, { layout.pageSize.width, 1e6 }, style);
    const std::set<size_t> lineStarts = lineStartsOf(column);
    const double foot = layout.pageSize.height - layout.insets.bottom;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE(index);
        auto [start, end] = pages.range(index);
        EXPECT_TRUE(lineStarts.contains(start));
        companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, style.forRange(start, end, text));
        for (const auto& run : page.runs())
            EXPECT_LE(run.rect.maxY(), foot + 0.5);
        std::set<size_t> columnLines(lineStarts.lower_bound(start), lineStarts.lower_bound(end));
        EXPECT_EQ(lineStartsOf(page, start), columnLines);
        if (index + 1 < pages.count()) {
            auto next = lineStarts.upper_bound(end);
            const size_t past = next == lineStarts.end() ? text.size() : *next;
            companion::PageTextLayout longer(text.substr(start, past - start), layout.pageSize,
                style.forRange(start, past, text));
            double lowest = 0;
            for (const auto& run : longer.runs())
                lowest = std::max(lowest, run.rect.maxY());
            EXPECT_GT(lowest, foot);
        }
    }
}

} // namespace companiontest
