// The reader's panels reached from the bottom bar: the contents with its tabs and a stored
// bookmark, the page thumbnails, the search and My Data. Each is opened with a finger,
// used, and closed, and the reader is reading again after.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"
#include "LayoutConflictLog.h"

#include "LectoroSDKWithReader/annotations/bookmarks/BookmarkRoad.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/mydata/LXMyDataViewController.h"
#include "LectoroSDKWithReader/mydata/ReaderMyData.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/reader/chrome/ReaderVerticalBar.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "companion/store/TemporaryFolder.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "platform/base/Strings.h"
#include "samples/tools/SamplePageDrawing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace lectoro::journeys {
namespace {

using PanelJourney = Journey;

// A point of the screen above a tablet's half-height sheet: the dimmed page around it.
constexpr ui::Point aboveTheSheet { 384, 150 };

// A sample book copied into `book`, with every match of a pattern in the named files of the
// copy replaced: a sample changed for one journey. A page book's pages are drawn again from
// the changed text, so each page shows the words it holds.
struct SampleEdit {
    const char* file;
    std::regex pattern;
    std::string replacement;
};
void copySample(SampleBook sample, const std::filesystem::path& book, const std::vector<SampleEdit>& edits)
{
    namespace fs = std::filesystem;
    // The whole sample folder is copied recursively into `book` before any edit runs, so every
    // edit works on the copy and the samples themselves are never written.
    fs::copy(fs::path(LECTORO_SAMPLES_DIR) / "books" / folderOf(sample), book, fs::copy_options::recursive);
    // Edits run in the order given, so a later edit of the same file sees the text an earlier one
    // left.
    for (const auto& edit : edits) {
        std::ifstream in(book / edit.file);
        // The file is read whole into one string. The extra parentheses around the first iterator
        // keep the line from being parsed as a function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The input stream is closed before the same path is opened again with truncation, so
        // reading and rewriting never overlap on one file.
        in.close();
        // `regex_replace` replaces every match, not just the first. Groups captured by the pattern
        // can be reused in the replacement as `$1`. The temporary stream writes and closes at the
        // end of the statement.
        std::ofstream(book / edit.file, std::ios::trunc) << std::regex_replace(text, edit.pattern, edit.replacement);
    }
    // Pages are drawn again only for the page book, and only when something was changed. An
    // unedited copy keeps the pages it was copied with.
    if (sample == SampleBook::PageBook && !edits.empty())
        EXPECT_EQ(samples::drawSamplePageBook(book.string()), "") << "the changed pages are drawn";
}

// Whether ink is drawn under the `index`th hit of `word` on a page on screen: its middle band,
// as a person sees it in the window, holds a dark glyph stroke.
bool inkUnderHit(companion::BookRenderer& renderer, int64_t page, const std::string& word, size_t index)
{
    // Both the page's text layout and its frame in the renderer's view are needed. A page that is
    // not laid out on screen has no frame, so no ink can be found under it.
    auto layout = renderer.textLayoutForPage(page);
    auto frame = renderer.pageFrameInView(page);
    if (!layout || !frame)
        return false;
    const std::string& text = layout->text();
    // The search runs on a lower-cased copy, so `word` must be given in lower case. The journeys
    // pass "pebble" to find "Pebble".
    const std::string folded = base::lowercase(text);
    size_t at = folded.find(word);
    // Each step resumes just past the previous hit, so overlapping matches are not counted. Worked
    // example: for index 2, the first find gives hit 0 and two more finds give hit 2. With fewer
    // hits than that, `at` becomes npos and the function returns false.
    for (size_t hit = 0; hit < index && at != std::string::npos; ++hit)
        at = folded.find(word, at + word.size());
    if (at == std::string::npos)
        return false;
    // The offset found in the lower-cased copy is measured on the original text's prefix and
    // turned into UTF-16 units, which are the units the layout's ranges use.
    const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
    // The range covers the word's UTF-16 length from that start. Only the first line rectangle is
    // used below, so a word that wraps is probed on its first line only.
    const auto rects = layout->lineRectsForRange({ start, start + static_cast<int64_t>(base::utf16Length(word)) });
    if (rects.empty())
        return false;
    const ui::Size size = renderer.pageSize(page);
    // The scale turns page points into view points. Worked example: a page 600 wide drawn 300 wide
    // gives 0.5. A page reporting zero width keeps a scale of 1, so there is no division by zero.
    const double scale = size.width > 0 ? frame->size.width / size.width : 1;
    // The first line rectangle is scaled and then shifted by the page frame's origin. This places
    // it in the renderer view's coordinates.
    const ui::Rect inView { { frame->origin.x + rects.front().origin.x * scale, frame->origin.y + rects.front().origin.y * scale },
        { rects.front().size.width * scale, rects.front().size.height * scale } };
    // Converting to `nullptr` gives window coordinates, which are what `windowPixelsAt` samples.
    const ui::Rect inWindow = renderer.view()->convertRectTo(inView, nullptr);
    std::vector<ui::Point> band;
    // Pixels are sampled every half point along the rectangle's horizontal middle line. Worked
    // example: a hit 20 points wide gives 40 samples.
    for (double x = inWindow.minX(); x < inWindow.maxX(); x += 0.5)
        band.push_back({ x, inWindow.midY() });
    for (const auto& colour : windowPixelsAt(band)) {
        // A sample with no colour read back is skipped rather than counted as light or dark.
        if (!colour)
            continue;
        // A sample counts as ink when all three channels are below 0.4. One such sample is enough
        // to return true.
        if (colour->redComponent() < 0.4 && colour->greenComponent() < 0.4 && colour->blueComponent() < 0.4)
            return true;
    }
    return false;
}

TEST_F(PanelJourney, ABookmarkedPageIsListedInTheContentsAndItsRowTakesTheReaderBack)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    // The first page shown is kept so the journey can later check that the bookmark row brings the
    // reader back to it.
    const auto first = renderer->getActivePages().front();

    // The page's bookmark icon stores the page under the name typed in its pop-over.
    auto icon = reader->bookmarkRoad().bookMarkViewForPage(first.pageID);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(tapAndSettle(*icon));
    auto popover = reader->bookmarkRoad().bookMarkController();
    ASSERT_TRUE(popover && popover->view()->isInWindow());
    picture("bookmark");
    ASSERT_TRUE(uitest::type(*popover->textField(), "Harbour map"));
    // Return commits the typed name, and the tap outside dismisses the pop-over. Only after
    // settling is the reader expected to be reading again.
    popover->textField()->simulateReturn();
    ASSERT_TRUE(uitest::tapOutsidePopover(popover));
    settle();
    expectReading(*reader);

    // Away from the page, the contents' Bookmarks tab lists it and its row goes back there.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
    settle();
    ASSERT_NE(renderer->getActivePages().front().pageID, first.pageID);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemTOC));
    auto toc = presentedScreen<TOCViewController>(*reader);
    ASSERT_TRUE(toc) << "the contents panel is presented";
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeContents);
    picture("contents");
    // The Bookmarks tab is chosen by a finger. The selected tab is identified by comparing
    // `selectedButton` with the button's tag.
    ASSERT_TRUE(tapAndSettle(*toc->bookmarkButton()));
    EXPECT_EQ(toc->selectedButton(), toc->bookmarkButton()->tag());
    picture("contents-bookmarks");
    auto table = toc->tableView();
    // Exactly one row is expected: the bookmark stored above.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    // The row tells when the bookmark was made as a date and time, not as a stored stamp.
    auto row = std::dynamic_pointer_cast<TOCTableViewCell>(table->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    // The pattern wants two-digit hour and minute, AM or PM, a two-digit day, a month word and a
    // four-digit year, with nothing before or after.
    EXPECT_TRUE(std::regex_search(row->timeLabel()->text(), std::regex(R"(^\d\d:\d\d (AM|PM) \d\d \w+ \d{4}$)")))
        << row->timeLabel()->text();
    // Tapping the bookmark row should put the first page back at the front of the active pages.
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    settle();
    EXPECT_EQ(renderer->getActivePages().front().pageID, first.pageID);
    expectReading(*reader);
}

TEST_F(PanelJourney, TheContentsTabsSwitchAndATapAroundTheSheetClosesIt)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    // The page shown before the panel opens is compared after it closes, to prove the close did
    // not move the reader.
    const auto before = pageOnScreen(*reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemTOC));
    auto toc = presentedScreen<TOCViewController>(*reader);
    ASSERT_TRUE(toc);
    // The tabs are tapped in this order, ending on the contents tab, so the section check below
    // reads the chapter list.
    for (const auto& tab : { toc->resourcesButton(), toc->standardsButton(), toc->bookmarkButton(), toc->contentButton() }) {
        ASSERT_TRUE(tab);
        ASSERT_TRUE(tapAndSettle(*tab));
        EXPECT_EQ(toc->selectedButton(), tab->tag());
        picture("contents-tab-" + std::to_string(tab->tag()));
    }
    // The contents tab lists the book's chapters.
    EXPECT_GT(toc->tableView()->numberOfSections(), 1);

    // The tap lands on the dimmed page above the tablet's sheet, away from any control, and closes
    // the panel.
    ASSERT_TRUE(tapAndSettle(*toc->view(), aboveTheSheet));
    EXPECT_EQ(pageOnScreen(*reader), before);
    expectReading(*reader);
}

TEST_F(PanelJourney, APickedThumbnailTakesTheReaderToItsPage)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    const auto before = pageOnScreen(*reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemThumbnail));
    auto thumbnails = presentedScreen<LXThumbnailViewController>(*reader);
    ASSERT_TRUE(thumbnails);
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeThumbnails);
    picture("thumbnails");
    auto collection = thumbnails->collectionView();
    ASSERT_TRUE(collection);
    // At least two sections are needed so that index path {1, 0}, the first thumbnail of the
    // second section, exists.
    ASSERT_GT(collection->numberOfSections(), 1);
    // The first thumbnail of the second section is tapped. The check below proves the reader moved
    // away from the page shown before.
    ASSERT_TRUE(uitest::tapItem(*collection, { 1, 0 }));
    settle();
    EXPECT_NE(pageOnScreen(*reader), before) << "the renderer shows the picked page";
    expectReading(*reader);

    // Opened again, a tap around the strip closes it where the reader is.
    const auto picked = pageOnScreen(*reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemThumbnail));
    thumbnails = presentedScreen<LXThumbnailViewController>(*reader);
    ASSERT_TRUE(thumbnails);
    ASSERT_TRUE(tapAndSettle(*thumbnails->view(), aboveTheSheet));
    EXPECT_EQ(pageOnScreen(*reader), picked);
    expectReading(*reader);
}

TEST_F(PanelJourney, AFixedLayoutBooksThumbnailTakesTheReaderToItsPage)
{
    auto reader = open(SampleBook::FixedEpub);
    ASSERT_TRUE(reader);
    const auto before = pageOnScreen(*reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemThumbnail));
    auto thumbnails = presentedScreen<LXThumbnailViewController>(*reader);
    ASSERT_TRUE(thumbnails) << "the thumbnails are presented";
    picture("fixed-thumbnails");
    {
        // The go-to field names the page on screen whole ("Cover"), not its first letters.
        auto& field = *thumbnails->searchTextField();
        EXPECT_EQ(field.text(), "Cover");
        EXPECT_LE(ui::TextMetrics::widthOfLine(field.text(), field.displayedFont()), field.bounds().width());
    }
    auto collection = thumbnails->collectionView();
    ASSERT_TRUE(collection && collection->numberOfSections() > 0);
    // The last item of the last section is used. An empty last section makes `item` negative, and
    // the assertion stops the test there.
    const int last = collection->numberOfSections() - 1;
    const int item = collection->numberOfItemsInSection(last) - 1;
    ASSERT_GE(item, 0);
    // The item is brought into view before the tap, because it may lie beyond the strip's visible
    // part.
    collection->scrollToItemAtIndexPath({ last, item }, ui::CollectionViewScrollPosition::CenteredHorizontally);
    ASSERT_TRUE(uitest::tapItem(*collection, { last, item }));
    settle();
    EXPECT_NE(pageOnScreen(*reader), before) << "the renderer shows the picked page";
    expectReading(*reader);
}

TEST_F(PanelJourney, SearchListsTheHitsAndARowShowsItsChapterMarked)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemSearch));
    // The search is not a presented screen but a view of the reader's search. It being in a window
    // means it shows.
    auto panel = reader->search().searchTextView();
    ASSERT_TRUE(panel && panel->window());
    EXPECT_FALSE(uitest::visibleRectInWindow(*panel).isEmpty());
    // The cancel button must take a touch, because the journey later closes the search with it.
    EXPECT_TRUE(uitest::isTouchable(*panel->cancelBtn()));
    picture("search");
    ASSERT_TRUE(uitest::type(*panel->searchBar(), "storm"));
    // Return starts the search, and settling lets the hits arrive before the table is read.
    panel->searchBar()->simulateReturn();
    settle();
    picture("search-hits");
    auto table = panel->tableView();
    ASSERT_GE(table->numberOfRowsInSection(0), 2) << "the storm is told of in two chapters";
    // A row's words are an excerpt: the chapter's heading ends before its paragraph starts,
    // and the cut at the end of the excerpt shows.
    {
        auto cell = std::dynamic_pointer_cast<SearchResultCell>(table->cellForRowAtIndexPath({ 0, 0 }));
        ASSERT_TRUE(cell);
        const std::string snippet = cell->contentLabel()->text();
        // `rfind` from position 0 only matches at the start, so this is a starts-with check. It
        // shows the heading and the paragraph are joined by ". " rather than run together.
        EXPECT_EQ(snippet.rfind("The Storm. In October a storm", 0), 0u) << snippet;
        // The excerpt must end with a single ellipsis character, showing that it was cut.
        EXPECT_TRUE(snippet.ends_with("…")) << snippet;
    }
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    settle();
    picture("search-hit-shown");
    // `searchResult` is the hit now shown. It is kept to compare against after stepping forward
    // and back.
    auto picked = reader->search().searchResult();
    ASSERT_TRUE(picked);
    // The picked hit's href is mapped to a file index, and the page on screen must belong to that
    // file.
    const int64_t chapter = reader->search().getHrefFromFileIndex(picked->href());
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, chapter);
    bool marked = false;
    // At least one search mark of that chapter's overlay must carry the searched word.
    for (const auto& mark : renderer->overlayForPage(chapter).searchMarks)
        marked = marked || mark.word == "storm";
    EXPECT_TRUE(marked) << "the hits are marked on the page";

    // The strip under the page steps to the next hit and back.
    ASSERT_TRUE(tapAndSettle(*panel->nextBtn()));
    auto next = reader->search().searchResult();
    ASSERT_TRUE(next);
    EXPECT_NE(next, picked) << "the next hit is the one shown";
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, reader->search().getHrefFromFileIndex(next->href()));
    ASSERT_TRUE(tapAndSettle(*panel->PrevBtn()));
    EXPECT_EQ(reader->search().searchResult(), picked);

    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    // After cancel the search view has no window, meaning it was removed from the screen.
    EXPECT_FALSE(panel->window()) << "the search is gone";
    expectReading(*reader);
}

// A page holding more hits than the list's first batch: scrolled to its end the list asks
// for the rest, and a hit past the first batch is marked on its page when picked.
TEST_F(PanelJourney, APageBooksPageWithMoreHitsThanABatchListsThemAllAndMarksThePickedOne)
{
    companion::testing::TemporaryFolder folder;
    const auto book = folder.path() / "book";
    // The page's words give way to sixty pebbles, set small enough to stand above its picture.
    std::string pebbles;
    // The loop builds "Pebble 1. Pebble 2. … Pebble 60.", sixty hits of one word on a single page.
    for (int count = 1; count <= 60; ++count)
        pebbles += (count > 1 ? " Pebble " : "Pebble ") + std::to_string(count) + ".";
    // The regex matches the text element with size 24, line height 34 and the words beginning
    // "When a cloud holds more water". It keeps that element's other attributes through `$1`, and
    // swaps in the smaller size and the pebbles.
    copySample(SampleBook::PageBook, book,
        { { "assets/xml-bin/eBook.xml",
            std::regex("<text size=\"24\" lineHeight=\"34\" ([^>]*)>When a cloud holds more water[^<]*</text>"),
            "<text size=\"15\" lineHeight=\"19\" $1>" + pebbles + "</text>" } });

    auto reader = openFolder(book.string());
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    auto panel = searchFromBar(*reader, "pebble");
    ASSERT_TRUE(panel);
    auto table = panel->tableView();
    // The list starts with its first batch of 50 rows, though the page holds 60 hits.
    ASSERT_EQ(table->numberOfRowsInSection(0), 50) << "the first batch";

    // A finger scrolls the list to its end, and the rest of the hits come.
    for (int drags = 0; drags < 40 && table->numberOfRowsInSection(0) == 50; ++drags) {
        ASSERT_TRUE(uitest::pan(*table, { 0, -300 }));
        settle();
    }
    // All 60 hits are listed once the list asks for the rest.
    ASSERT_EQ(table->numberOfRowsInSection(0), 60) << "the list asked for the hits past the first batch";
    picture("all-hits-listed");

    // The 50th hit, the last of the first batch, and the 51st, the first of the next.
    for (int row : { 49, 50 }) {
        // The trace names the hit by its one-based number in any failure message.
        SCOPED_TRACE(row + 1);
        // A finger drags the list until the row lies whole in it.
        auto rowInView = [&] {
            auto cell = table->cellForRowAtIndexPath({ 0, row });
            return cell && cell->window()
                && uitest::visibleRectInWindow(*table).insetBy(-0.5, -0.5).contains(uitest::visibleRectInWindow(*cell))
                && uitest::visibleRectInWindow(*cell).size.height >= cell->bounds().size.height - 0.5;
        };
        for (int drags = 0; drags < 60 && !rowInView(); ++drags) {
            auto shown = table->indexPathsForVisibleRows();
            // When no rows are shown, or the first shown row is at or past the target, the target
            // lies above. The finger then drags down 60 points to reveal earlier rows; otherwise
            // it drags up.
            bool above = shown.empty() || shown.front().row >= row;
            ASSERT_TRUE(uitest::pan(*table, { 0, above ? 60.0 : -60.0 }));
            settle();
        }
        ASSERT_TRUE(uitest::tapRow(*table, { 0, row }));
        settle();
        auto picked = reader->search().searchResult();
        ASSERT_TRUE(picked);
        // Every pebble hit lies on one page, so both hits report page 104 and the renderer shows
        // page 104.
        EXPECT_EQ(picked->pageIndex(), "104");
        ASSERT_FALSE(renderer->getActivePages().empty());
        EXPECT_EQ(renderer->getActivePages().front().pageID, 104);
        // The renderer's chosen hit index equals the row picked. This means list rows and hits on
        // the page are counted in the same order.
        EXPECT_EQ(renderer->selectedSearchHitIndex(), std::optional<size_t>(static_cast<size_t>(row)))
            << "the picked hit is the one marked as chosen on its page";
        bool marked = false;
        for (const auto& mark : renderer->overlayForPage(104).searchMarks)
            marked = marked || (mark.word == "pebble" && mark.selectedWordColor && mark.hitCount == 60);
        EXPECT_TRUE(marked) << "every hit of the page is marked";
        // The picked hit, counted among the page's hits with the same index as its row, must have
        // dark ink under it in the window.
        EXPECT_TRUE(inkUnderHit(*renderer, 104, "pebble", static_cast<size_t>(row)))
            << "the picked hit is marked on a word drawn on the page";
        picture("hit-" + std::to_string(row + 1) + "-marked");
        // Picking a hit may leave the list hidden or off the window. The open button brings it
        // back before the next row is dragged into view.
        if (!table->window() || uitest::visibleRectInWindow(*table).isEmpty())
            ASSERT_TRUE(tapAndSettle(*panel->openBtn())) << "the list opened again";
    }
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

TEST_F(PanelJourney, MyDataListsAStoredHighlightAndATapAroundItClosesIt)
{
    auto reader = open(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    const auto page = renderer->getActivePages().front();
    // Words are selected on the first page shown, and a highlight is taken from that selection.
    ASSERT_TRUE(renderer->selectWords(page.pageID, 1, 2));
    auto highlight = renderer->getHighlightForSelectedTextWithTextColor("#FFE082", "#FFE082");
    ASSERT_TRUE(highlight);
    // The highlight is stored straight through the database manager. `stoll` turns the user id
    // into a number and throws if it is not numeric.
    ASSERT_TRUE(reader->context().dbManager->saveHighlight(highlight, "1001", std::stoll(m_userID)).ok());
    // A tap on the page near its corner comes before the bar is used. Settling lets it take effect
    // first.
    renderer->tapPoint(page.pageID, { 5, 5 });
    settle();

    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemMyData));
    auto myData = presentedScreen<LXMyDataViewController>(*reader);
    ASSERT_TRUE(myData);
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeMyData);
    picture("my-data");
    ASSERT_TRUE(tapAndSettle(*myData->highlightButton()));
    // The Highlights tab must list exactly the one highlight stored above.
    EXPECT_EQ(myData->tableView()->numberOfRowsInSection(0), 1) << "the stored highlight is listed";
    ASSERT_TRUE(tapAndSettle(*myData->notesButton()));
    picture("my-data-notes");

    // On a tablet the sheet leaves the page visible above it, and tapping there closes My Data.
    ASSERT_TRUE(tapAndSettle(*myData->view(), aboveTheSheet)) << "the page around the sheet closes it";
    expectReading(*reader);
}

TEST_F(PanelJourney, OnAPhoneTheContentsAndMyDataFillTheScreenAndCloseWithTheirBackButtons)
{
    // Opened with the phone idiom, both panels fill the screen and are closed with their own back
    // buttons rather than by a tap around them.
    auto reader = open(SampleBook::PageBook, ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemTOC));
    auto toc = presentedScreen<TOCViewController>(*reader);
    ASSERT_TRUE(toc);
    picture("phone-contents");
    ASSERT_TRUE(toc->backButton());
    ASSERT_TRUE(tapAndSettle(*toc->backButton()));
    expectReading(*reader);

    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemMyData));
    auto myData = presentedScreen<LXMyDataViewController>(*reader);
    ASSERT_TRUE(myData);
    picture("phone-my-data");
    ASSERT_TRUE(tapAndSettle(*myData->backButtonIcon()));
    expectReading(*reader);
}

// A device and how it is held while the panels open.
using PanelHolding = HeldDevice;

// The fixture runs each journey once per held device. Its parameter gives the idiom the reader
// opens with and the orientation the device is then held in.
class HeldPanelJourney : public Journey, public ::testing::WithParamInterface<PanelHolding> {
protected:
    // The reader is opened for the parameter's idiom and then held in its orientation. A failed
    // open returns nullptr before any turn, and callers assert on it.
    std::shared_ptr<ReaderViewController> openHeld(SampleBook book)
    {
        auto reader = open(book, GetParam().idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().orientation);
        return reader;
    }

    // Closed as a person closes it: the back button on a phone, the page around the sheet
    // on a tablet.
    void closePanel(ReaderViewController& reader, ui::View& root, const std::shared_ptr<ui::Button>& back)
    {
        // On a tablet the tap lands at (20, 20) on the panel's root view, which is around the
        // sheet. On a phone the back button must exist and is tapped.
        if (GetParam().idiom == ui::UserInterfaceIdiom::Pad) {
            ASSERT_TRUE(tapAndSettle(root, ui::Point { 20, 20 }));
        } else {
            ASSERT_TRUE(back);
            ASSERT_TRUE(tapAndSettle(*back));
        }
        // The main run loop is advanced once more before settling, so the close has finished when
        // reading is checked.
        base::RunLoop::main().advanceBy(1);
        settle();
        expectReading(reader);
    }
};

TEST_P(HeldPanelJourney, EveryContentsTabShowsItsListAndThePanelCloses)
{
    auto reader = openHeld(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    // The log is created before the panel opens, so layout conflicts raised while opening and
    // switching tabs are all caught.
    testing::LayoutConflictLog conflicts;
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemTOC));
    auto toc = presentedScreen<TOCViewController>(*reader);
    ASSERT_TRUE(toc);
    picture("contents");
    // Every tab's title fits beside its neighbours.
    std::vector<std::shared_ptr<ui::Button>> tabs;
    // Only tabs that exist and are not hidden are compared. A tab missing on one device does not
    // fail the fit check.
    for (const auto& tab : { toc->contentButton(), toc->standardsButton(), toc->bookmarkButton(), toc->resourcesButton() })
        if (tab && !tab->isHidden())
            tabs.push_back(tab);
    // Each title's frame is taken in window coordinates and compared with every other one. Each
    // pair is therefore checked in both orders.
    for (const auto& tab : tabs) {
        const auto frame = tab->titleLabel()->convertRectTo(tab->titleLabel()->bounds(), nullptr);
        for (const auto& other : tabs) {
            if (other == tab)
                continue;
            const auto next = other->titleLabel()->convertRectTo(other->titleLabel()->bounds(), nullptr);
            EXPECT_FALSE(frame.intersects(next)) << tab->currentTitle() << " runs into " << other->currentTitle();
        }
    }
    // The Bookmarks, Resources and Contents tabs are visited in turn, ending on the chapters. The
    // Standards tab is not visited here.
    for (const auto& [tab, step] : { std::pair { toc->bookmarkButton(), "bookmarks" }, std::pair { toc->resourcesButton(), "resources" },
             std::pair { toc->contentButton(), "chapters" } }) {
        ASSERT_TRUE(tab);
        ASSERT_TRUE(tapAndSettle(*tab));
        EXPECT_EQ(toc->selectedButton(), tab->tag());
        picture(std::string("contents-") + step);
    }
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    closePanel(*reader, *toc->view(), toc->backButton());
}

// The thumbnail browser, held each way and turned while it is open.
class HeldThumbnailJourney : public HeldPanelJourney {
protected:
    // The browser opened from the bottom bar, or from the "more" bar where a phone held
    // upright keeps the thumbnail item.
    std::shared_ptr<LXThumbnailViewController> openThumbnails(ReaderViewController& reader)
    {
        // When the bottom bar has a thumbnail item it is tapped there. Otherwise the More item
        // opens the vertical bar, where the thumbnail item is looked up by its tag.
        auto bottom = reader.context().playerBottomActionBarView;
        if (barItem(reader, bottom, PlayerItemThumbnail)) {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemThumbnail));
        } else {
            EXPECT_TRUE(tapBarItem(reader, bottom, PlayerItemMore));
            auto vertical = reader.verticalBar().playerActionVerticalBar();
            auto item = vertical ? vertical->itemWithTag(PlayerItemThumbnail) : nullptr;
            if (!item) {
                // The failure is recorded without stopping the test, and nullptr is returned so
                // the caller's assertion ends it.
                ADD_FAILURE() << "no thumbnail item on the bottom bar or the more bar";
                return nullptr;
            }
            EXPECT_TRUE(tapAndSettle(*item));
        }
        return presentedScreen<LXThumbnailViewController>(reader);
    }

    // What a person uses on the browser lies on the screen, in reach of a finger.
    static void expectUsable(LXThumbnailViewController& thumbnails)
    {
        // The back button is only checked when the browser has one. The other controls must all
        // exist.
        std::vector<std::shared_ptr<ui::View>> controls { thumbnails.collectionView(), thumbnails.searchTextField(),
            thumbnails.pageLabel(), thumbnails.prevButton(), thumbnails.nextButton(), thumbnails.slider() };
        if (thumbnails.backButton())
            controls.push_back(thumbnails.backButton());
        // The screen rectangle starts at the origin, so a control's window frame must lie entirely
        // within the screen size.
        const auto screen = ui::Rect { {}, ui::Environment::current().screenSize() };
        for (const auto& control : controls) {
            ASSERT_TRUE(control);
            const auto frame = control->convertRectTo(control->bounds(), nullptr);
            EXPECT_FALSE(frame.isEmpty()) << control->accessibilityIdentifier();
            EXPECT_TRUE(screen.contains(frame)) << control->accessibilityIdentifier() << " lies off the screen";
        }
        // Only the text field, the slider and the back button are required to take a touch. A
        // missing back button is skipped.
        for (const auto& control : std::initializer_list<std::shared_ptr<ui::View>> { thumbnails.searchTextField(),
                 thumbnails.slider(), thumbnails.backButton() })
            if (control)
                EXPECT_TRUE(uitest::isTouchable(*control)) << control->accessibilityIdentifier();
    }

    // A thumbnail of a page other than the one shown, brought on screen and tapped.
    void pickAnotherPage(ReaderViewController& reader, LXThumbnailViewController& thumbnails)
    {
        const auto before = pageOnScreen(reader);
        auto& collection = *thumbnails.collectionView();
        // By default the first thumbnail of the second section is picked.
        ui::IndexPath other { 1, 0 };
        if (collection.numberOfSections() == 1) {
            // A phone lists every page in one strip.
            const int count = collection.numberOfItemsInSection(0);
            ASSERT_GT(count, 1);
            // The page halfway around the strip from the current one is picked. Worked example:
            // with 10 pages and page index 3, this gives (3 + 5) % 10 = 8. Because count/2 is at
            // least 1 and less than count, the pick differs from a current index inside the strip.
            other = { 0, (thumbnails.pageIndex() + count / 2) % count };
            collection.scrollToItemAtIndexPath(other, ui::CollectionViewScrollPosition::CenteredVertically);
        }
        ASSERT_TRUE(uitest::tapItem(collection, other));
        settle();
        EXPECT_NE(pageOnScreen(reader), before) << "the renderer shows the picked page";
        expectReading(reader);
    }
};

TEST_P(HeldThumbnailJourney, TheThumbnailsShowThePagesAndTakeTheReaderToOne)
{
    auto reader = openHeld(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    auto thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails);
    picture("thumbnails");
    expectUsable(*thumbnails);
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    pickAnotherPage(*reader, *thumbnails);
}

TEST_P(HeldThumbnailJourney, TurnedWhileOpenTheBrowserFitsTheScreenAndStillTakesTheReaderToAPage)
{
    auto reader = openHeld(SampleBook::PageBook);
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    auto thumbnails = openThumbnails(*reader);
    ASSERT_TRUE(thumbnails);
    const auto held = GetParam().orientation;
    // The device is turned to the other orientation from the one it was held in, with the browser
    // still open.
    turn(turnedFrom(held));
    // The same browser controller must remain presented after the turn, not a new one.
    ASSERT_EQ(presentedScreen<LXThumbnailViewController>(*reader), thumbnails) << "the browser stays through the turn";
    // The page under the browser is laid out for the turned screen as well.
    const ui::Rect screen { {}, ui::Environment::current().screenSize() };
    auto renderer = rendererOf(*reader);
    // Each active page's view, in window coordinates, must fit within the turned screen with a
    // half-point tolerance.
    for (const auto& page : renderer->getActivePages()) {
        auto pageView = renderer->pageView(page.pageID);
        ASSERT_TRUE(pageView);
        EXPECT_TRUE(screen.insetBy(-0.5, -0.5).contains(pageView->convertRectTo(pageView->bounds(), nullptr)))
            << "page " << page.pageID << " is laid out for the turned screen";
    }
    picture("thumbnails-turned");
    expectUsable(*thumbnails);
    // The thumbnails are laid out anew for the turned screen: each lies inside the content.
    auto& collection = *thumbnails->collectionView();
    // Each visible thumbnail cell must lie within the collection's content size, so none is left
    // placed for the old orientation.
    const ui::Rect content { {}, collection.contentSize() };
    for (const auto& cell : collection.visibleCells())
        EXPECT_TRUE(content.insetBy(-0.5, -0.5).contains(cell->frame())) << cell->accessibilityIdentifier();
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    pickAnotherPage(*reader, *thumbnails);
}

TEST_P(HeldPanelJourney, SearchListsItsHitsAndCloses)
{
    auto reader = openHeld(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    testing::LayoutConflictLog conflicts;
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemSearch));
    auto panel = reader->search().searchTextView();
    ASSERT_TRUE(panel && panel->window());
    picture("search");
    ASSERT_TRUE(uitest::type(*panel->searchBar(), "storm"));
    panel->searchBar()->simulateReturn();
    settle();
    picture("search-hits");
    ASSERT_GE(panel->tableView()->numberOfRowsInSection(0), 2);
    // The hit table must show in the window with a non-empty visible part, not hidden behind the
    // bar.
    EXPECT_FALSE(uitest::visibleRectInWindow(*panel->tableView()).isEmpty()) << "the hits show above the bar";
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    EXPECT_FALSE(panel->window());
    expectReading(*reader);
}

// A row of an EPUB book's search names the hit's printed folio and the page its chapter's
// path names: the storm chapter kept as chapter3/7.xhtml is page 7.
TEST_P(HeldPanelJourney, AnEpubHitShowsItsPrintedFolioAndThePageItsPathNames)
{
    companion::testing::TemporaryFolder folder;
    const auto book = folder.path() / "book";
    // The dot is escaped so the pattern matches only that path. The same replacement is made in
    // both the package file and the navigation.
    const std::regex storm("text/chapter-2\\.xhtml");
    copySample(SampleBook::ReflowableEpub, book,
        { { "OEBPS/package.opf", storm, "chapter3/7.xhtml" }, { "OEBPS/nav.xhtml", storm, "chapter3/7.xhtml" } });
    // The new folder is created first, because the rename needs its parent folder to exist.
    std::filesystem::create_directories(book / "OEBPS/chapter3");
    std::filesystem::rename(book / "OEBPS/text/chapter-2.xhtml", book / "OEBPS/chapter3/7.xhtml");
    // The edited copy is opened for the parameter's idiom and then held in its orientation, just
    // as `openHeld` does for a sample.
    auto reader = openFolder(book.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);

    auto panel = searchFromBar(*reader, "storm");
    ASSERT_TRUE(panel);
    picture("search-rows");
    auto table = panel->tableView();
    int checked = 0;
    // Only rows shown on screen are checked. Each row's hit is found through its index path, and
    // `at` throws if the row lies past the hit array.
    for (const auto& shown : table->visibleCells()) {
        auto row = std::dynamic_pointer_cast<SearchResultCell>(shown);
        ASSERT_TRUE(row);
        auto index = table->indexPathForCell(*row);
        ASSERT_TRUE(index);
        auto hit = panel->searchResultArray().at(static_cast<size_t>(index->row));
        // For these EPUB hits `pageIndex` holds the chapter's path, so only hits in the renamed
        // chapter are checked.
        if (hit->pageIndex() != "chapter3/7.xhtml")
            continue;
        ++checked;
        SCOPED_TRACE(row->contentLabel()->text());
        EXPECT_EQ(row->pageNumberLabel()->text(), "7");
        // The storm chapter's printed pages are 3 and 4 (the book's page list).
        EXPECT_TRUE(hit->displayNumber() == "3" || hit->displayNumber() == "4") << hit->displayNumber();
        EXPECT_EQ(row->chapterNameLabel()->text(), hit->displayNumber());
        for (const auto& label : { row->pageNumberLabel(), row->chapterNameLabel() }) {
            const ui::Rect seen = uitest::visibleRectInWindow(*label);
            // A label counts as uncut when its visible width, plus half a point, reaches its
            // intrinsic width.
            EXPECT_GE(seen.size.width + 0.5, label->intrinsicContentSize().width) << label->text() << " is cut";
        }
    }
    // At least one visible row must belong to the renamed chapter, so the loop above did check
    // something.
    EXPECT_GT(checked, 0) << "a hit of the renamed chapter shows in the list";
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

// Each thumbnail journey runs for every held device, and `heldDeviceName` gives each run its name.
INSTANTIATE_TEST_SUITE_P(Holdings, HeldThumbnailJourney, everyHeldDevice(), heldDeviceName);

// The held panel journeys run for the same list of held devices.
INSTANTIATE_TEST_SUITE_P(Holdings, HeldPanelJourney,
    everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
