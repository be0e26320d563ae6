// A chapter of more than a megabyte of table rows has them measured in two stretches at once
// (the later on a thread of its own, split between tables or inside one long table): the rows
// taller than a page are found in both stretches, and only they are cut through.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tablecuttest {

using companiontest::chapterContentOf;
using companiontest::xhtmlChapter;

// "word0 word1 …": a cell's text taller than a page.
std::string countedWords(int count)
{
    std::string words;
    for (int word = 0; word < count; ++word)
        words += "word" + std::to_string(word) + " ";
    return words;
}

// Row `row` of a table: now and then one taller than a page (its second cell starting
// "Tall"), else a short row with a note long enough to make the rows a megabyte.
std::string tableRow(int row)
{
    if (row % 389 == 200)
        return "<tr><td>" + std::to_string(row) + "</td><td>Tall " + countedWords(220) + "</td></tr>";
    return "<tr><td>" + std::to_string(row) + "</td><td>a note of a few words, wrapping over two lines of its cell</td></tr>";
}

struct Shape {
    const char* name;
    // Rows a table holds; the chapter holds as many tables as make `rows` rows in all.
    int rowsPerTable;
};

class TablesMeasuredInTwo : public testing::TestWithParam<Shape> { };

TEST_P(TablesMeasuredInTwo, RowsTallerThanAPageAreFoundInBothStretchesAndOnlyTheyAreCut)
{
    const int rowCount = 16000;
    std::string body = "<p>Before the tables.</p>";
    for (int row = 0; row < rowCount; ++row) {
        if (row % GetParam().rowsPerTable == 0) {
            if (row > 0)
                body += "</tbody></table><p>Between tables.</p>";
            body += "<table border=\"1\"><thead><tr><th>Row</th><th>Note</th></tr></thead><tbody>";
        }
        body += tableRow(row);
    }
    body += "</tbody></table><p>After the tables.</p>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), static_cast<size_t>((rowCount + GetParam().rowsPerTable - 1) / GetParam().rowsPerTable));
    size_t rowBytes = 0;
    // Each row of every table, and those taller than a page.
    std::vector<std::pair<size_t, size_t>> rows;
    std::vector<std::pair<size_t, size_t>> tall;
    for (const auto& table : extracted.tables) {
        for (const auto& row : table.rows) {
            rowBytes += row.end - row.start;
            rows.push_back({ row.start, row.end });
            const std::string_view text(extracted.text.data() + row.start, row.end - row.start);
            if (text.find("Tall word0 ") != std::string_view::npos)
                tall.push_back({ row.start, row.end });
        }
    }
    ASSERT_GT(rowBytes, size_t { 1 } << 20) << "enough rows to be measured in two stretches";
    ASSERT_GT(tall.size(), 30u);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    const auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_TRUE(pages.complete());
    std::vector<size_t> cutsInTall(tall.size(), 0);
    for (size_t index = 1; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        auto within = [&](const auto& range) { return range.first < start && start < range.second; };
        if (auto group = std::find_if(tall.begin(), tall.end(), within); group != tall.end()) {
            ++cutsInTall[static_cast<size_t>(group - tall.begin())];
            continue;
        }
        EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), within)) << "page " << index << " starts inside a row that fits a page";
    }
    for (size_t group = 0; group < tall.size(); ++group)
        EXPECT_GT(cutsInTall[group], 0u) << "the row taller than a page at byte " << tall[group].first << " is cut";

    // Given up while the rows are measured: no page it did not cut whole is kept.
    std::atomic<int> asked = 0;
    const auto givenUp = companion::paginateText(extracted.text, layout, content, [&] { return ++asked > 3; });
    EXPECT_FALSE(givenUp.complete());
    EXPECT_LT(givenUp.count(), pages.count());
    for (size_t index = 0; index + 1 < givenUp.count(); ++index)
        EXPECT_EQ(givenUp.range(index), pages.range(index));
}

INSTANTIATE_TEST_SUITE_P(Tables, TablesMeasuredInTwo,
    testing::Values(Shape { "OneLongTable", 16000 }, Shape { "ManyTables", 40 }),
    [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

} // namespace tablecuttest
