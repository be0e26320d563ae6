// A flowing chapter with lists and a table: numbered and bulleted items with their markers
// beside them, a contents-like list drawing none, and a table whose cells stand side by side
// in a grid. Page by page to the chapter's end the words and markers keep inside the margins
// and no page starts inside a row.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/store/TemporaryFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

// The darkest of the window's pixels across the middle of a word (the sum of its channels).
double darkestAcross(const ui::Rect& word)
{
    std::vector<ui::Point> across;
    for (double x = word.minX(); x < word.maxX(); x += 1)
        across.push_back({ x, word.midY() });
    double darkest = 3;
    for (const auto& colour : windowPixelsAt(across)) {
        if (colour)
            darkest = std::min(darkest, colour->redComponent() + colour->greenComponent() + colour->blueComponent());
    }
    return darkest;
}

class ListTableJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // A book of one chapter opened as the device is held; its renderer, the chapter's page
    // set.
    std::shared_ptr<companion::BookRenderer> openChapter(const std::string& chapter)
    {
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", chapter } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(m_folder.path(), book);
        m_reader = openFolder(m_folder.string(), GetParam().idiom);
        EXPECT_TRUE(m_reader);
        if (!m_reader)
            return nullptr;
        holdAs(GetParam().orientation);
        settle();
        auto renderer = rendererOf(*m_reader);
        EXPECT_TRUE(renderer && renderer->isBookLoaded());
        return renderer && renderer->isBookLoaded() ? renderer : nullptr;
    }

    // The reader closed (back to the shelf, its position stored) and the book opened again
    // with a new launcher, as the device is held.
    std::shared_ptr<companion::BookRenderer> closeAndReopen()
    {
        EXPECT_TRUE(tapBarItem(*m_reader, m_reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        m_reader.reset();
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        m_reader = openFolder(m_folder.string(), GetParam().idiom);
        EXPECT_TRUE(m_reader);
        if (!m_reader)
            return nullptr;
        holdAs(GetParam().orientation);
        settle();
        return rendererOf(*m_reader);
    }

    void TearDown() override
    {
        m_reader.reset();
        Journey::TearDown();
    }

private:
    companion::testing::TemporaryFolder m_folder;
    std::shared_ptr<ReaderViewController> m_reader;
};

TEST_P(ListTableJourney, ShowsMarkersBesideItemsAndCellsSideBySide)
{
    std::string rows;
    const char* const tides[][3] = { { "Monday", "06:12", "Spring tide; the north pier closes an hour early" },
        { "Tuesday", "06:58", "Neap" }, { "Wednesday", "07:41", "Fog likely in the morning, the ferry may wait" },
        { "Thursday", "08:25", "Neap" }, { "Friday", "09:10", "Market day at the quay" } };
    for (const auto& tide : tides)
        rows += std::string("<tr><td>") + tide[0] + "</td><td>" + tide[1] + "</td><td>" + tide[2] + "</td></tr>";
    auto renderer = openChapter(
        xhtmlChapter(R"(<h1>Harbour Guide</h1><ul class="toc"><li>Before you sail</li><li>The week's tides</li></ul>)"
                     R"(<p>Before you sail:</p><ol><li>Sign the log at the harbour office.</li>)"
                     R"(<li>Check the lights<ul><li>red to port</li><li>green to starboard<ul><li>and the stern light</li></ul></li></ul></li>)"
                     R"(<li>Keep to the marked channel when the tide runs out.</li></ol>)"
                     R"(<ol type="i" start="3"><li>Roman items</li><li>count on</li></ol>)"
                     R"(<p>The week's tides:</p><table border="1"><tr><th>Day</th><th>High water</th><th>Notes</th></tr>)"
                         + rows + "</table><p>The last words of the chapter.</p>",
            "<style>.toc { list-style: none; padding-left: 0 }</style>"));
    ASSERT_TRUE(renderer);

    bool lastWordsShown = false, tableSeen = false;
    size_t markersSeen = 0;
    for (int turned = 0; turned < 12 && !lastWordsShown; ++turned) {
        picture("page-" + std::to_string(turned));
        auto page = renderer->shownPageLayout(0);
        ASSERT_TRUE(page);
        const auto& layout = *page->layout;
        const auto& insets = layout.style().insets;
        const double bottom = layout.pageSize().height - insets.bottom;
        for (const auto& run : layout.runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.01);
        for (const auto& marker : layout.listMarkers()) {
            ++markersSeen;
            EXPECT_GE(marker.rect.minX(), 0);
            EXPECT_LE(marker.rect.maxY(), bottom + 0.01);
        }
        // A row's cells side by side, on the row's first line.
        for (const auto& row : layout.tableRows()) {
            tableSeen = true;
            ASSERT_FALSE(row.cells.empty());
            for (size_t cell = 1; cell < row.cells.size(); ++cell)
                EXPECT_EQ(row.cells[cell].minX(), row.cells[cell - 1].maxX());
        }
        lastWordsShown = layout.text().find("last words of the chapter") != std::string::npos;
        if (!lastWordsShown) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
    }
    EXPECT_TRUE(lastWordsShown);
    EXPECT_TRUE(tableSeen);
    EXPECT_GE(markersSeen, 8u) << "every item of the numbered and bulleted lists, none of the contents list";
}

// A long table under a header row: each page it goes on to draws the header again over its
// rows, in ink, while the page's text (what is searched, selected and marked) holds it once.
TEST_P(ListTableJourney, ATableGoingOnToAnotherPageShowsItsHeaderAgain)
{
    std::string rows;
    const char* const notes[] = { "Spring tide; the north pier closes an hour early", "Neap", "Fog likely in the morning",
        "Market day at the quay" };
    for (int day = 1; day <= 60; ++day)
        rows += "<tr><td>" + std::to_string(day) + "</td><td>0" + std::to_string(day % 10) + ":" + std::to_string(10 + day % 50)
            + "</td><td>" + notes[day % 4] + "</td></tr>";
    auto renderer = openChapter(
        xhtmlChapter(R"(<h1>Tides</h1><table border="1"><thead><tr><th>Day</th><th>Highwater</th><th>Notes</th></tr></thead><tbody>)"
            + rows + "</tbody></table><p>The last words of the chapter.</p>"));
    ASSERT_TRUE(renderer);
    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);

    size_t repeated = 0;
    bool lastWordsShown = false;
    for (int turned = 0; turned < 30 && !lastWordsShown; ++turned) {
        picture("header-page-" + std::to_string(turned));
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown);
        const auto& layout = *shown->layout;
        lastWordsShown = layout.text().find("last words of the chapter") != std::string::npos;
        if (turned > 0)
            EXPECT_EQ(layout.text().find("Highwater"), std::string::npos) << "the header is in the text once";
        auto page = renderer->pageView(0);
        ASSERT_TRUE(page && page->window());
        for (const auto& header : layout.repeatedHeaders()) {
            ++repeated;
            ASSERT_EQ(header->text().substr(0, 4), "Day\n");
            // Ink across the header's first word, where it is drawn.
            const ui::Rect word = page->convertRectTo(header->rectForRange({ 0, 3 }), window.get());
            EXPECT_LT(darkestAcross(word), 1.2) << "the repeated header's word is drawn at " << word.minX() << "," << word.minY();
        }
        if (!lastWordsShown) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
    }
    EXPECT_TRUE(lastWordsShown);
    EXPECT_GE(repeated, 1u) << "the table goes on over pages, each under its header";
}

// A cell spanning two rows stands beside both: no grid line crosses it where the rows beside
// it meet, and the cells under its neighbour keep their column.
TEST_P(ListTableJourney, ACellSpanningRowsStandsBesideThem)
{
    auto renderer = openChapter(xhtmlChapter(
        R"(<p>The harbour's hours:</p><table border="1"><tr><th>Days</th><th>Day</th><th>Opens</th></tr>)"
        R"(<tr><td rowspan="5">Weekdays</td><td>Monday</td><td>06:00</td></tr><tr><td>Tuesday</td><td>06:00</td></tr>)"
        R"(<tr><td>Wednesday</td><td>07:00</td></tr><tr><td>Thursday</td><td>06:00</td></tr><tr><td>Friday</td><td>05:30</td></tr>)"
        R"(<tr><td rowspan="2">Weekend</td><td>Saturday</td><td>08:00</td></tr><tr><td>Sunday</td><td>closed</td></tr></table><p>The end.</p>)"));
    ASSERT_TRUE(renderer);
    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);
    bool lastWordsShown = false;
    size_t spanningSeen = 0;
    for (int turned = 0; turned < 4 && !lastWordsShown; ++turned) {
        picture("spanning-cells-" + std::to_string(turned));
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown);
        const auto& layout = *shown->layout;
        lastWordsShown = layout.text().find("The end.") != std::string::npos;
        // A group of rows a cell spans is never cut over two pages.
        EXPECT_EQ(layout.text().find("Weekend") != std::string::npos, layout.text().find("Sunday") != std::string::npos);
        auto page = renderer->pageView(0);
        ASSERT_TRUE(page && page->window());
        // The darkest of the pixels just round a point of the page.
        const WindowPicture shownNow;
        auto darkestAround = [&](ui::Point point) {
            const ui::Point at = page->convertPointTo(point, window.get());
            double darkest = 3;
            for (const auto& colour : { shownNow.at({ at.x, at.y - 1 }), shownNow.at(at), shownNow.at({ at.x, at.y + 1 }) }) {
                if (colour)
                    darkest = std::min(darkest, colour->redComponent() + colour->greenComponent() + colour->blueComponent());
            }
            return darkest;
        };
        // Where two rows meet, each cell of the upper one has its line under it, except a cell
        // spanning on down, which none crosses.
        const auto rows = layout.tableRows();
        for (size_t row = 0; row + 1 < rows.size(); ++row) {
            const double meet = rows[row].rect.maxY();
            if (meet != rows[row + 1].rect.minY())
                continue;
            for (size_t above = 0; above <= row; ++above) {
                for (const auto& cell : rows[above].cells) {
                    const bool spansOn = cell.maxY() > meet + 0.5;
                    if (above < row && !spansOn)
                        continue;
                    spanningSeen += spansOn ? 1 : 0;
                    EXPECT_EQ(darkestAround({ cell.midX(), meet }) > 2.4, spansOn) << "at " << cell.midX() << "," << meet;
                }
            }
        }
        if (!lastWordsShown) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
    }
    EXPECT_TRUE(lastWordsShown);
    EXPECT_GE(spanningSeen, 5u) << "the weekdays over four meetings of rows, the weekend over one";
}

// A chapter that is one long table (1,500 rows): it opens at its first page, and closed on a
// page deep in the table it opens there again, on the same words, whether its pages were cut
// to that page only or to the chapter's end.
TEST_P(ListTableJourney, ALongTableOpensAtItsStartAndAtAPositionDeepInIt)
{
    std::string rows;
    for (int row = 1; row <= 1500; ++row)
        rows += "<tr><td>" + std::to_string(row) + "</td><td>" + std::to_string(row * 37 % 1000) + ".25</td><td>"
            + (row % 7 == 0 ? "A longer note for the row, whose words wrap over two or three lines of its cell" : "Short")
            + "</td></tr>";
    auto renderer = openChapter(xhtmlChapter(
        R"(<h1>Ledger</h1><table border="1"><thead><tr><th>Row</th><th>Amount</th><th>Note</th></tr></thead><tbody>)" + rows
        + "</tbody></table><p>The last words of the chapter.</p>"));
    ASSERT_TRUE(renderer);
    picture("long-table-first-page");
    auto first = renderer->shownPageLayout(0);
    ASSERT_TRUE(first);
    EXPECT_NE(first->layout->text().find("Ledger"), std::string::npos);
    EXPECT_FALSE(first->layout->tableRows().empty()) << "the table's first rows stand on the first page";

    auto whole = renderer->reflowPage(0, 0);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->count, 20u);
    auto deep = renderer->reflowPage(0, whole->count * 3 / 4);
    ASSERT_TRUE(deep);
    renderer->jumpToCFIString(deep->cfi);
    settle();
    const std::string position = renderer->getCurrentCFI();
    auto shownDeep = renderer->currentReflowPage();
    ASSERT_TRUE(shownDeep);
    const std::string deepText = renderer->shownPageLayout(0)->layout->text();
    picture("long-table-deep");

    renderer.reset();
    renderer = closeAndReopen();
    ASSERT_TRUE(renderer);
    picture("long-table-reopened-deep");
    auto reopened = renderer->currentReflowPage();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->textStart, shownDeep->textStart);
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    EXPECT_EQ(renderer->shownPageLayout(0)->layout->text(), deepText) << "the same words as before the close";
}

// A table whose second cell holds many screens of prose (about 200 KB): it opens at its first
// page with the cell's first words under the first cell's, one cell under the other, and a
// page deep in the cell shows the words its place holds across the page, as a chapter of the
// same paragraphs would, and opens there again.
TEST_P(ListTableJourney, ATableCellOfManyScreensReadsAsItsParagraphsDo)
{
    std::string cell;
    for (int word = 0; cell.size() < 200 * 1024; ++word)
        cell += (word % 150 == 0 ? (word ? "</p><p>" : "<p>") : " ") + std::string("word") + std::to_string(word);
    auto renderer = openChapter(xhtmlChapter("<table><tr><td>Notes</td><td>" + cell
        + "</p></td></tr></table><p>The last words of the chapter.</p>"));
    ASSERT_TRUE(renderer);
    picture("long-cell-first-page");
    auto first = renderer->shownPageLayout(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->layout->text().rfind("Notes\nword0 word1 ", 0), 0u);
    EXPECT_TRUE(first->layout->tableRows().empty()) << "the row's cells one under the other";

    auto whole = renderer->reflowPage(0, 0);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->count, 20u);
    auto deep = renderer->reflowPage(0, whole->count / 2);
    ASSERT_TRUE(deep);
    renderer->jumpToCFIString(deep->cfi);
    settle();
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    picture("long-cell-deep");
    const std::string deepText = shown->layout->text();
    EXPECT_EQ(deepText.rfind("word", 0), 0u) << deepText.substr(0, 40);
    const auto runs = shown->layout->runs();
    ASSERT_FALSE(runs.empty());
    double left = 1e9, right = 0;
    for (const auto& run : runs) {
        left = std::min(left, run.rect.minX());
        right = std::max(right, run.rect.maxX());
    }
    const auto& insets = shown->layout->style().insets;
    EXPECT_NEAR(left, insets.left, 1);
    EXPECT_GT(right - left, (shown->layout->pageSize().width - insets.left - insets.right) * 0.7) << "across the page";

    renderer.reset();
    renderer = closeAndReopen();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->shownPageLayout(0));
    EXPECT_EQ(renderer->shownPageLayout(0)->layout->text(), deepText) << "the same words as before the close";
}

// Backgrounds the book gives a cell, a row and a row group are drawn where the layout puts
// each cell, the cell's over its row's, with the words over them; a cell's own border
// frames it alone.
TEST_P(ListTableJourney, ColouredCellsAndRowsAreDrawnUnderTheirWords)
{
    auto renderer = openChapter(xhtmlChapter(
        R"(<p>Moorings:</p><table><tbody class="dock"><tr><td class="green">Green berth</td><td>Plain</td></tr>)"
        R"(<tr class="blue"><td>Blue row</td><td class="green">green over blue</td></tr></tbody>)"
        R"(<tr><td>Open</td><td class="framed">framed</td></tr></table><p>The end.</p>)",
        R"(<style>table { border-collapse: collapse } td { padding: 6px } td.green { background: #00cc66 }
        tr.blue { background: #66ccff } tbody.dock { background: #ffee00 } td.framed { border: 3px solid #cc0000 }</style>)"));
    ASSERT_TRUE(renderer);
    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);
    picture("coloured-cells");
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    auto page = renderer->pageView(0);
    ASSERT_TRUE(page && page->window());
    const auto rows = layout.tableRows();
    ASSERT_EQ(rows.size(), 3u);
    // Inside each cell, clear of its words: just within its box's lower left corner.
    const WindowPicture shownNow;
    auto colourIn = [&](size_t row, size_t cell, double dx = 3) {
        const ui::Rect& box = rows[row].cells.at(cell);
        return shownNow.at(page->convertPointTo({ box.minX() + dx, box.maxY() - 3 }, window.get()));
    };
    auto near = [](const std::optional<ui::Color>& colour, double red, double green, double blue) {
        return colour && std::abs(colour->redComponent() - red) < 0.08 && std::abs(colour->greenComponent() - green) < 0.08
            && std::abs(colour->blueComponent() - blue) < 0.08;
    };
    EXPECT_TRUE(near(colourIn(0, 0), 0, 0.8, 0.4)) << "the cell's own";
    EXPECT_TRUE(near(colourIn(0, 1), 1, 0.933, 0)) << "its row group's";
    EXPECT_TRUE(near(colourIn(1, 0), 0.4, 0.8, 1)) << "its row's over its group's";
    EXPECT_TRUE(near(colourIn(1, 1), 0, 0.8, 0.4)) << "the cell's over its row's";
    EXPECT_TRUE(near(colourIn(2, 1, 1), 0.8, 0, 0)) << "a cell's own border";
    EXPECT_FALSE(near(colourIn(2, 0, 1), 0.8, 0, 0)) << "its neighbour has none";
    // The words stand over the backgrounds.
    const size_t at = layout.text().find("Green berth");
    const ui::Rect word = page->convertRectTo(layout.rectForRange({ static_cast<int64_t>(at), static_cast<int64_t>(at + 5) }), window.get());
    EXPECT_LT(darkestAcross(word), 0.9) << "ink over the green";

    // The selection lies over the cell's background, the words still over both.
    const ui::Point inWord = page->convertPointTo({ layout.rectForRange({ static_cast<int64_t>(at), static_cast<int64_t>(at + 5) }).minX() + 1,
                                                      layout.rectForRange({ static_cast<int64_t>(at), static_cast<int64_t>(at + 5) }).minY() + 1 },
        window.get());
    const auto before = windowPixelAt(inWord);
    ASSERT_TRUE(renderer->selectText(0, "Green berth"));
    settle();
    const auto selected = windowPixelAt(inWord);
    ASSERT_TRUE(before && selected);
    EXPECT_TRUE(near(before, 0, 0.8, 0.4));
    EXPECT_FALSE(near(selected, 0, 0.8, 0.4)) << "the selection's colour over the green";
}

INSTANTIATE_TEST_SUITE_P(Holdings, ListTableJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
