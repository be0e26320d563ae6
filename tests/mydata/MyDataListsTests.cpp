// The My Data lists without views: which records each segment lists, the filters, and
// the row texts and colours.

#include "mydata/MyDataTestSupport.h"

#include "LectoroSDKWithReader/foundation/NSStringExpanded.h"
#include "LectoroSDKWithReader/mydata/MyDataLists.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"

#include <gmock/gmock.h>
#include <cstdlib>
#include <tuple>
#include <gtest/gtest.h>

namespace lectoro::mydatatest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One record of every kind the lists tell apart.
MyDataRecords mixedRecords()
{
    return {
        record({ .localID = "ownHighlight" }),
        record({ .localID = "deletedHighlight", .status = UGCStatusDeleted }),
        record({ .localID = "ownNote", .noteText = "mine" }),
        record({ .localID = "receivedAnswered", .noteText = "theirs", .received = true }),
        record({ .localID = "receivedWaiting", .noteText = "wait", .received = true, .answered = false }),
        record({ .localID = "receivedSticky",
            .noteText = "sticky",
            .text = "",
            .received = true,
            .answered = false }),
        record({ .localID = "receivedPlainHighlight", .received = true, .answered = false }),
        record({ .localID = "deletedNote", .noteText = "gone", .status = UGCStatusDeleted }),
    };
}

// The three segment lists keep input order and filter by kind. myHighlights drops the deleted
// highlight and the received plain highlight. myNotes takes the own note and the received note
// that counts as answered by default. pendingNotes takes only the received notes marked answered =
// false, including the one with empty text. The received plain highlight and both deleted records
// appear in none of the three.
TEST(MyDataListsTest, EachSegmentListsItsRecordsInTheOrderGiven)
{
    // mixedRecords leaves out most fields, so each record takes the record helper's defaults; the
    // colour check at the end of the next test shows the default colour reads back as "#FFFF00".
    auto records = mixedRecords();
    EXPECT_THAT(localIDs(myHighlights(records)), ElementsAre("ownHighlight"));
    EXPECT_THAT(localIDs(myNotes(records)), ElementsAre("ownNote", "receivedAnswered"));
    EXPECT_THAT(localIDs(pendingNotes(records)), ElementsAre("receivedWaiting", "receivedSticky"));
}

// The filter keeps its colours lower-cased ("#FFFF00" is stored as "#ffff00") yet still matches
// records whose colour is upper case, and the final loop checks that no record's backgroundColor
// was changed by filtering.
TEST(MyDataListsTest, FiltersCompareColoursWithoutWritingThemIntoTheRecords)
{
    auto records = mixedRecords();
    // Two green records, one own and one received, give both filters a colour that the yellow
    // filter must leave out.
    records.push_back(record({ .localID = "greenHighlight", .color = "#00FF00" }));
    records.push_back(record({ .localID = "sharedHighlight", .color = "#00FF00", .received = true }));
    MyDataFilterState state;
    state.reset({});
    // With only yellow ticked and the last flag false, the green own record and the green received
    // record both drop out, so ownHighlight is the only record left.
    state.applyHighlightFilter({ "#FFFF00" }, false, false);
    EXPECT_EQ(state.highlightFilterColorsArray, std::vector<std::string> { "#ffff00" });
    EXPECT_THAT(localIDs(filteredHighlights(records, state)), ElementsAre("ownHighlight"));

    // Only the shared row: the accepted received highlights, whatever their colour.
    state.applyHighlightFilter({}, false, true);
    // No colour is ticked, yet the received green record is listed because the last flag selects
    // it. The own green record is not listed.
    EXPECT_THAT(localIDs(filteredHighlights(records, state)), ElementsAre("sharedHighlight"));

    // A received note compares as the received colour.
    state.applyNotesFilter({}, { "#8FD5E1" }, false, false, false);
    // The note colours are given in the second list. The received note has the default yellow
    // colour but matches "#8FD5E1", while the own yellow note does not match.
    EXPECT_THAT(localIDs(filteredNotes(records, state)), ElementsAre("receivedAnswered"));

    // Filtering must not rewrite colours into the records. The green ones keep "#00FF00" and the
    // rest keep "#FFFF00", with no lower-casing or received colour written back.
    for (const auto& r : records) {
        if (r->localID == "greenHighlight" || r->localID == "sharedHighlight")
            EXPECT_EQ(r->backgroundColor, "#00FF00") << r->localID;
        else
            EXPECT_EQ(r->backgroundColor, "#FFFF00") << r->localID;
    }
}

// The first colour list applies to sticky notes (empty text) and the second to contextual ones.
// Red is ticked only for sticky notes, so contextualRed drops out. "#0000FF" still matches
// contextualBlue after case folding.
TEST(MyDataListsTest, NotesFilterKeepsStickyAndContextualColoursApart)
{
    MyDataRecords records {
        record({ .localID = "stickyRed", .noteText = "a", .text = "", .color = "#FF0000" }),
        record({ .localID = "contextualRed", .noteText = "b", .color = "#FF0000" }),
        record({ .localID = "contextualBlue", .noteText = "c", .color = "#0000FF" }),
    };
    MyDataFilterState state;
    state.reset({});
    state.applyNotesFilter({ "#ff0000" }, { "#0000FF" }, false, false, false);
    EXPECT_THAT(localIDs(filteredNotes(records, state)), ElementsAre("stickyRed", "contextualBlue"));
    // Clearing keeps the last choice for the next filter.
    state.applyNotesFilter({}, {}, true, true, true);
    EXPECT_FALSE(state.notesWithFilter);
    EXPECT_EQ(state.contexualFilterColorsArray, std::vector<std::string> { "#0000ff" });
}

// Worked cases: "#", "# " and "" are not usable colours, so the row falls back to "#FFFF00". A
// valid own colour is returned as given. A received record shows "#8fd5e1" whatever its own
// colour, and in lower case.
TEST(MyDataListsTest, RowColours)
{
    struct Case {
        const char* color;
        bool received;
        const char* expected;
    };
    for (auto c :
        { Case { "#", false, "#FFFF00" }, Case { "# ", false, "#FFFF00" }, Case { "", false, "#FFFF00" },
            Case { "#00FF00", false, "#00FF00" }, Case { "#00FF00", true, "#8fd5e1" } }) {
        auto r = record({ .localID = "x", .color = c.color, .received = c.received });
        EXPECT_EQ(myDataRowColorHex(*r), c.expected) << "colour '" << c.color << "'";
    }
}

// The page book line is the localized PAGE word, ": ", the folio, two spaces, then the date.
// Passing false drops the folio part. The folio "12" comes from note->displayNum set here.
TEST(MyDataListsTest, APageBookRowShowsPageFolioAndDate)
{
    auto note = record({ .localID = "n", .noteText = "note" });
    note->displayNum = "12";
    // The expected date is built through the same parse, local format and localize chain the row
    // uses, so it holds in any time zone. The HasSubstr check confirms the helper's default stamp
    // actually parsed.
    std::string date = NSStringExpanded::getLocalizedStringForDateString(
        NSStringExpanded::formattedLocalStringFromDate(*NSStringExpanded::utcDateFromString(note->getDisplayDate())));
    EXPECT_THAT(date, ::testing::HasSubstr("2024"));
    EXPECT_EQ(
        myDataDateText(*note, true), LocalizationHelper::localizedStringWithKey("PAGE") + ": 12  " + date);
    EXPECT_EQ(myDataDateText(*note, false), date);
}

// A row's date is the stored UTC stamp read as the local date and time a person reads,
// never the stamp with its milliseconds; a stamp that is no date is shown as it is.
TEST(MyDataListsTest, TheDateLineReadsAsALocalDateAndTime)
{
    struct Case {
        const char* stored;
        const char* shownInUTC;
    };
    // Worked case: "2023-11-14 22:13:20.250" read as UTC becomes "10:13 PM 14 November 2023", with
    // the milliseconds and seconds gone. "yesterday" does not parse, so it comes back unchanged.
    const Case cases[] = { { "2023-11-14 22:13:20.250", "10:13 PM 14 November 2023" },
        { "2023-11-14 09:05:00", "09:05 AM 14 November 2023" }, { "yesterday", "yesterday" } };
    for (const auto& c : cases) {
        auto note = record({ .localID = "n", .noteText = "note" });
        note->createdDate = c.stored;
        // Emptying modifiedDate leaves createdDate as the only stamp on the record.
        note->modifiedDate = "";
        auto parsed = NSStringExpanded::utcDateFromString(c.stored);
        // Computing the expectation with the row's own formatter makes the first check independent
        // of zone. Only the literal comparison below needs UTC.
        std::string expected = parsed ? NSStringExpanded::formattedLocalStringFromDate(*parsed) : c.stored;
        EXPECT_EQ(myDataDateText(*note, false), expected) << c.stored;
        // The test machine's zone is UTC; elsewhere only the shape is the same.
        if (const char* zone = std::getenv("TZ"); !zone || std::string(zone).empty() || std::string(zone) == "UTC")
            EXPECT_EQ(expected, c.shownInUTC);
    }
}

// A row names the chapter its record lies in: the record's own name, else the book's
// chapter for its file or file index; nothing the book cannot name.
TEST(MyDataListsTest, AnEpubRowNamesTheChapterItLiesIn)
{
    // Three chapters indexed 0 to 2, where the third has an empty title, so a match on it still
    // names nothing.
    auto book = std::make_shared<EPUBBookVO>();
    for (const auto& [index, href, title] : { std::tuple { 0, "text/intro.xhtml", "Before We Begin" },
             std::tuple { 1, "text/storm.xhtml", "The Storm" }, std::tuple { 2, "text/notes.xhtml", "" } }) {
        auto chapter = std::make_shared<EPUBChapterVO>();
        chapter->fileIndex = index;
        chapter->href = href;
        chapter->title = title;
        book->chapters.push_back(chapter);
    }
    struct Case {
        const char* own;
        const char* href;
        const char* page;
        const char* expected;
    };
    // Traced cases: an own name wins over the book. "text/storm.xhtml#p2" matches by its file part
    // and gives "The Storm". Page "0" is file index 0. Page "2" finds the untitled chapter. Page
    // "7" has no chapter, and "1x" is not a whole number, so both give "".
    for (const auto& c : { Case { "Kept", "text/storm.xhtml", "1", "Kept" }, Case { "", "text/storm.xhtml#p2", "", "The Storm" },
             Case { "", "", "0", "Before We Begin" }, Case { "", "", "2", "" }, Case { "", "", "7", "" },
             Case { "", "", "1x", "" } }) {
        auto r = record({ .localID = "h" });
        r->chapterName = c.own;
        r->href = c.href;
        r->pageIdentifier = c.page;
        EXPECT_EQ(myDataChapterName(book.get(), *r), c.expected) << c.href << " / " << c.page;
    }
    auto unnamed = record({ .localID = "h" });
    unnamed->chapterName = "";
    EXPECT_EQ(myDataChapterName(nullptr, *unnamed), "") << "no book, no chapter to name";
}

// A folio of "null" or "" gives no target. Otherwise the folio is the target, unless an href is
// set, which then takes its place.
TEST(MyDataListsTest, PageTargetsAndPageNumbers)
{
    auto r = record({ .localID = "r" });
    r->displayNum = "null";
    EXPECT_FALSE(myDataPageTarget(*r));
    r->displayNum = "";
    EXPECT_FALSE(myDataPageTarget(*r));
    r->displayNum = "iv";
    EXPECT_EQ(myDataPageTarget(*r), "iv");
    r->href = "c2.xhtml";
    EXPECT_EQ(myDataPageTarget(*r), "c2.xhtml");

    // The page book maps folio to page ID through pages (keyed by the ID as text) and pageList.
    auto book = std::make_shared<PXBookVO>();
    auto chapter = std::make_shared<PXChapterVO>();
    chapter->pageIDs = { 101, 102 };
    book->chapters.push_back(chapter);
    for (auto [id, folio] : { std::pair<int64_t, const char*> { 101, "iv" }, { 102, "1" } }) {
        auto page = std::make_shared<PXPageVO>();
        page->pageID = id;
        page->displayNum = folio;
        book->pages[std::to_string(id)] = page;
        book->pageList.push_back(page);
    }
    // A known folio gives the page ID as a number. An unknown folio, or any folio in an EPUB book,
    // comes back unchanged as text.
    EXPECT_EQ(getPageNumberForDisplayNumber(book.get(), "iv"), base::Value(101));
    EXPECT_EQ(getPageNumberForDisplayNumber(book.get(), "9"), base::Value("9"));
    auto epub = std::make_shared<EPUBBookVO>();
    EXPECT_EQ(getPageNumberForDisplayNumber(epub.get(), "iv"), base::Value("iv"));
}

// A flowing chapter's row leads to the record's words in it (found in any layout), or to its
// kept position where it marks no words; fixed pages, page books and records kept without a
// place lead where the row always led.
TEST(MyDataListsTest, AFlowingChaptersRowCarriesTheRecordsPlace)
{
    auto flowing = std::make_shared<EPUBBookVO>();
    auto fixed = std::make_shared<EPUBBookVO>();
    // layout = 1 turns the same EPUB type into a fixed-layout book, which must keep the plain
    // href.
    fixed->meta.layout = 1;
    auto pages = std::make_shared<PXBookVO>();
    const std::string position = "epubcfi(/6/6[ch2]!/4/16/1:20)";
    struct Case {
        const char* what;
        const LectoroBookVO* book;
        const char* href;
        std::string position;
        int64_t start = 0;
        int64_t end = 0;
        bool sticky = false;
        std::optional<std::string> expected;
    };
    // Traced rules: a start index, even 0 with end 9, leads to "#textIndex" plus the start. A
    // sticky note, or start = end = 0, leads to "#bookCFI" plus the position when one is kept, and
    // to the bare href when none is. An href that already has a fragment is kept. Fixed layout and
    // a missing book give the bare href. A page book gives the folio "iv".
    const Case cases[] = {
        { "flowing, its words", flowing.get(), "c2.xhtml", position, 1200, 1230, false, "c2.xhtml#textIndex1200" },
        { "flowing, words at the chapter's start", flowing.get(), "c2.xhtml", "", 0, 9, false, "c2.xhtml#textIndex0" },
        { "flowing, a sticky note", flowing.get(), "c2.xhtml", position, 0, 0, true, "c2.xhtml#bookCFI" + position },
        { "flowing, no words", flowing.get(), "c2.xhtml", position, 0, 0, false, "c2.xhtml#bookCFI" + position },
        { "flowing, kept without a place", flowing.get(), "c2.xhtml", "", 0, 0, false, "c2.xhtml" },
        { "flowing, already naming a place", flowing.get(), "c2.xhtml#s1", position, 1200, 1230, false, "c2.xhtml#s1" },
        { "fixed layout", fixed.get(), "c2.xhtml", position, 1200, 1230, false, "c2.xhtml" },
        { "page book", pages.get(), "", position, 1200, 1230, false, "iv" },
        { "no book", nullptr, "c2.xhtml", position, 1200, 1230, false, "c2.xhtml" },
    };
    for (const auto& item : cases) {
        auto r = record({ .localID = "r" });
        r->displayNum = "iv";
        r->href = item.href;
        r->positionIdentifier = item.position;
        r->startIndex = item.start;
        r->endIndex = item.end;
        r->isStickyNote = item.sticky;
        // Each record carries the folio "iv", which only the page book case shows.
        EXPECT_EQ(myDataPageTarget(*r, item.book), item.expected) << item.what;
    }
}

} // namespace
} // namespace lectoro::mydatatest
