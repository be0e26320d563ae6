/*
 * Checks the reader's analytics and the position arithmetic it relies on. QueuedAnalyticsManager
 * takes events through trackEvent and merges those sharing a name and unique id in place.
 * getTrackingJSON hands over the whole current visit, told apart by ReaderSeatingID and grouped by
 * name, or an empty string when nothing changed. A capacity bounds both the visit and the live log
 * fed by notifyEvent. BookReadingTimeManager measures a book in the background, then turns a
 * position string into seconds left, and positionSteps parses those strings into comparable
 * numbers.
 */
#include "companion/analytics/BookReadingTimeManager.h"
#include "companion/analytics/QueuedAnalyticsManager.h"
#include "companion/books/BookLoader.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/store/SqliteDatabaseManager.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/base/Dispatch.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"

#include "companion/SampleBooks.h"

#include <gtest/gtest.h>

namespace {

using companiontest::samplePath;

TEST(QueuedAnalyticsManager, TrackingJSONGroupsEventsByName)
{
    companion::QueuedAnalyticsManager manager;
    // A fresh manager hands over an empty string, not an empty JSON object.
    EXPECT_EQ(manager.getTrackingJSON(), "");
    manager.trackEvent("BookOpen", base::Value::Dictionary { { "bookID", "12" } }, "12");
    manager.trackEvent("PageTracking", base::Value::Dictionary { { "cfID", "c1" }, { "TimeSpend", "4" } }, "u1");
    manager.trackEvent("PageTracking", base::Value::Dictionary { { "cfID", "c2" }, { "TimeSpend", "6" } }, "u2");
    // The same event again (name and unique id) replaces the queued one.
    manager.trackEvent("BookOpen", base::Value::Dictionary { { "bookID", "12" }, { "suspendData", "0" } }, "12");

    auto parsed = base::parseJson(manager.getTrackingJSON());
    ASSERT_TRUE(parsed.ok());
    const base::Value& json = parsed.value();
    EXPECT_EQ(json.asDictionary()->keys(), (std::vector<std::string> { "BookOpen", "PageTracking" }));
    ASSERT_EQ(json["BookOpen"].count(), 1u);
    // A single BookOpen entry holding suspendData shows the later call replaced the queued event
    // instead of adding a second one.
    EXPECT_EQ(*json["BookOpen"].at(0)["EventInfo"]["suspendData"].asString(), "0");
    ASSERT_EQ(json["PageTracking"].count(), 2u);
    EXPECT_EQ(*json["PageTracking"].at(1)["EventInfo"]["cfID"].asString(), "c2");
    EXPECT_EQ(*json["PageTracking"].at(0)["UniqueID"].asString(), "u1");

    // trackedEventCount counts every call, the replacing one included: 4, while only three entries
    // were handed over.
    EXPECT_EQ(manager.getTrackingJSON(), "") << "nothing new: the stored session is still complete";
    EXPECT_EQ(manager.trackedEventCount(), 4u);
}

namespace {

// The visit argument goes into ReaderSeatingID; a new value starts a new visit in the tests below.
base::Value pageEventInfo(const std::string& visit, const std::string& page)
{
    return base::Value::Dictionary { { "pageID", page }, { "ReaderSeatingID", visit } };
}

// Reads back the pageID of each PageTracking entry, in hand-over order, as its description text;
// input that does not parse, such as the empty hand-over, gives an empty list.
std::vector<std::string> pageIDsIn(const std::string& json)
{
    std::vector<std::string> pages;
    auto parsed = base::parseJson(json);
    if (!parsed.ok())
        return pages;
    if (const auto* list = parsed.value()["PageTracking"].asList()) {
        for (const auto& entry : *list)
            pages.push_back(entry["EventInfo"]["pageID"].description());
    }
    return pages;
}

} // namespace

TEST(QueuedAnalyticsManager, EveryHandOverHoldsTheWholeVisit)
{
    companion::QueuedAnalyticsManager manager;
    manager.trackEvent("PageTracking", pageEventInfo("visit-1", "1"), "u1");
    EXPECT_EQ(pageIDsIn(manager.getTrackingJSON()), (std::vector<std::string> { "1" }));
    manager.trackEvent("PageTracking", pageEventInfo("visit-1", "2"), "u2");
    // Only the event tracked since the last hand-over is queued, yet the next hand-over still
    // repeats page 1 with it: each hand-over carries the whole visit.
    EXPECT_EQ(manager.queuedEvents().size(), 1u);
    EXPECT_EQ(pageIDsIn(manager.getTrackingJSON()), (std::vector<std::string> { "1", "2" }));
    // A changed event counts as new and is handed over in place.
    manager.trackEvent("PageTracking", pageEventInfo("visit-1", "1b"), "u1");
    // The changed u1 keeps its place ahead of u2.
    EXPECT_EQ(pageIDsIn(manager.getTrackingJSON()), (std::vector<std::string> { "1b", "2" }));

    // Another visit starts from nothing.
    manager.trackEvent("PageTracking", pageEventInfo("visit-2", "9"), "u9");
    EXPECT_EQ(pageIDsIn(manager.getTrackingJSON()), (std::vector<std::string> { "9" }));
    // Only page 9 remains: visit-1's two entries have left the visit.
    EXPECT_EQ(manager.visitEvents().size(), 1u);
}

TEST(QueuedAnalyticsManager, TheStoredSessionKeepsEarlierEventsOfTheVisit)
{
    // The reader saves the hand-over every few seconds; the store replaces its unsynced
    // session with each save. No event of the visit may be lost on the way.
    auto opened = companion::SqliteDatabaseManager::openInMemory();
    ASSERT_TRUE(opened.ok());
    auto store = opened.value();
    companion::QueuedAnalyticsManager manager;
    for (const char* page : { "1", "2", "3" }) {
        manager.trackEvent("PageTracking", pageEventInfo("visit-1", page), std::string("u") + page);
        // Each save replaces the stored session, so pages 1 and 2 survive the save of page 3 only
        // because the hand-over holds the whole visit.
        store->createReaderAnalyticsSessionForUserID("7", "42", manager.getTrackingJSON());
    }
    auto sessions = store->getReaderAnalyticsForUser(7, "42");
    ASSERT_EQ(sessions.count(), 1u);
    // The session's value is the stored hand-over, a JSON string parsed again below.
    const auto& stored = sessions.asDictionary()->begin()->second;
    EXPECT_EQ(pageIDsIn(*stored.asString()), (std::vector<std::string> { "1", "2", "3" }));
}

TEST(QueuedAnalyticsManager, RepeatedEventsOfALongVisitStayOneEntryEach)
{
    // A long visit re-sends the same few events (book open and close under the book's id,
    // a page under its own id) many times over: each stays one entry, updated in place.
    companion::QueuedAnalyticsManager manager;
    constexpr int rounds = 20000;
    for (int round = 0; round < rounds; ++round) {
        manager.trackEvent("BookClose", base::Value::Dictionary { { "AccessTime", round }, { "ReaderSeatingID", "v" } }, "42");
        manager.trackEvent("BookOpen", base::Value::Dictionary { { "bookID", "42" }, { "ReaderSeatingID", "v" } }, "42");
        manager.trackEvent("PageTracking", pageEventInfo("v", std::to_string(round % 7)), "page-" + std::to_string(round % 7));
    }
    // Per round, BookClose and BookOpen share unique id 42 but differ in name, so they stay two
    // entries, and pages cycle through seven ids: 2 + 7 = 9 entries from 3 × 20000 = 60000 calls,
    // with none dropped.
    EXPECT_EQ(manager.visitEvents().size(), 9u);
    EXPECT_EQ(manager.trackedEventCount(), 3u * rounds);
    EXPECT_EQ(manager.droppedEventCount(), 0u);
    auto parsed = base::parseJson(manager.getTrackingJSON());
    ASSERT_TRUE(parsed.ok());
    // The last round's AccessTime, 19999, shows updates land in the one entry; pages stay in
    // first-seen order, 0 to 6.
    EXPECT_EQ(parsed.value()["BookClose"].at(0)["EventInfo"]["AccessTime"].integerValue(), rounds - 1);
    EXPECT_EQ(pageIDsIn(base::toJson(parsed.value())), (std::vector<std::string> { "0", "1", "2", "3", "4", "5", "6" }));

    // Events without a unique id are never merged.
    manager.trackEvent("LinkOpen", pageEventInfo("v", "x"), "");
    manager.trackEvent("LinkOpen", pageEventInfo("v", "x"), "");
    // 9 + 2 = 11: each empty unique id adds an entry.
    EXPECT_EQ(manager.visitEvents().size(), 11u);
}

TEST(QueuedAnalyticsManager, AFullVisitDropsItsOldestEvents)
{
    // A capacity of 3 bounds the visit's entries and, below, the live log.
    companion::QueuedAnalyticsManager manager(3);
    for (const char* page : { "1", "2", "3" })
        manager.trackEvent("PageTracking", pageEventInfo("v", page), std::string("u") + page);
    EXPECT_EQ(pageIDsIn(manager.getTrackingJSON()), (std::vector<std::string> { "1", "2", "3" }));
    manager.trackEvent("BookOpen", base::Value::Dictionary { { "ReaderSeatingID", "v" } }, "42");
    manager.trackEvent("PageTracking", pageEventInfo("v", "4"), "u4");
    // With 1, 2 and 3 filling the visit, BookOpen pushes out u1 and u4 pushes out u2, leaving u3,
    // 42 and u4.
    EXPECT_EQ(manager.droppedEventCount(), 2u);
    auto events = manager.visitEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().uniqueID, "u3");
    auto parsed = base::parseJson(manager.getTrackingJSON());
    ASSERT_TRUE(parsed.ok());
    // Groups follow the order in which their first surviving entry came in: u3 puts PageTracking
    // ahead of BookOpen.
    EXPECT_EQ(parsed.value().asDictionary()->keys(), (std::vector<std::string> { "PageTracking", "BookOpen" }));
    EXPECT_EQ(pageIDsIn(base::toJson(parsed.value())), (std::vector<std::string> { "3", "4" }));

    // A dropped event sent again is a new entry, not an update of a lost one.
    manager.trackEvent("PageTracking", pageEventInfo("v", "1 again"), "u1");
    EXPECT_EQ(manager.visitEvents().back().uniqueID, "u1");
    // u1 goes to the back and pushes out u3, so the count stays 3.
    EXPECT_EQ(manager.visitEvents().size(), 3u);

    // The live log is bounded the same way.
    for (int i = 0; i < 5; ++i)
        manager.notifyEvent("search_performed_live", base::Value::Dictionary { { "search_text", i } });
    auto live = manager.liveEvents();
    ASSERT_EQ(live.size(), 3u);
    // Five live events in a log of three leave search_text 2, 3 and 4.
    EXPECT_EQ(live.front().info["search_text"].integerValue(), 2);
}

TEST(QueuedAnalyticsManager, LiveEventsAreKeptWithOrWithoutAName)
{
    companion::QueuedAnalyticsManager manager;
    manager.notifyEvent("font_data_live", base::Value::Dictionary { { "font_value", "Serif" } });
    // An event with no name and a null value is still kept.
    manager.notifyEvent(std::nullopt, base::Value());
    auto live = manager.liveEvents();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].name, "font_data_live");
    EXPECT_FALSE(live[1].name);
    EXPECT_EQ(manager.getTrackingJSON(), "") << "live events are not tracked events";
}

TEST(BookReadingTimeManager, TimeLeftCountsThePositionsAfterTheOneShown)
{
    companion::BookReadingTimeManager manager(samplePath("sample-reflowable-epub"));
    EXPECT_FALSE(manager.isCFIDataAvailable()) << "the book is measured in the background first";
    uitest::runUntilSettled();
    ASSERT_TRUE(manager.isCFIDataAvailable());
    // Time left is the positions after the one shown, times the seconds per page: with 10
    // positions, position "0" leaves 9 × 5 = 45.
    size_t positions = manager.positionCount();
    ASSERT_GE(positions, 3u);
    // The first chapter's file index names its first position.
    EXPECT_EQ(manager.getTimeLeftForpage("0", 5.0), static_cast<int64_t>(positions - 1) * 5);
    // A position not in the list gives 0, not the whole book.
    EXPECT_EQ(manager.getTimeLeftForpage("no such position", 5.0), 0);
    manager.setDefaultAverageTimePerPage(2.0);
    // A negative default is ignored, which leaves 2.0.
    manager.setDefaultAverageTimePerPage(-1);
    EXPECT_DOUBLE_EQ(manager.defaultAverageTimePerPage(), 2.0);
    EXPECT_EQ(manager.getTimeLeftForpage("0", 0), static_cast<int64_t>(positions - 1) * 2) << "no average: the default";

    // A book that cannot be found is not measured and answers 0.
    companion::BookReadingTimeManager missing(samplePath("no-such-book"));
    EXPECT_FALSE(missing.isCFIDataAvailable());
    EXPECT_EQ(missing.getTimeLeftForpage("0", 5.0), 0);
}

// The renderer names the character at the top of a page ("…!/4/10/1:164"), the book's list
// names blocks ("…!/4/10"): a page is placed at the last listed position at or before it.
TEST(BookReadingTimeManager, APageIsPlacedAtTheLastListedPositionAtOrBeforeIt)
{
    const std::string path = samplePath("sample-long-epub");
    companion::BookReadingTimeManager manager(path);
    EXPECT_FALSE(manager.isCFIDataAvailable());
    uitest::runUntilSettled();
    ASSERT_TRUE(manager.isCFIDataAvailable());
    // The book is loaded on its own so the cases can be built from the same position list the
    // manager counts.
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(companion::loadSharedBook(path).value());
    ASSERT_TRUE(epub && epub->chapters.size() >= 2);
    const size_t positions = manager.positionCount();
    ASSERT_EQ(positions, epub->bookCFIArray.size());
    // The second chapter's blocks follow the first chapter's in the list.
    const auto& chapter = *epub->chapters[1];
    // Second-chapter block i sits at list index first + i.
    const size_t first = epub->bookCFIs[0].chapterCFIArray.size();
    const auto& starts = chapter.content()->blockStarts;
    ASSERT_GE(starts.size(), 6u) << "a block numbered 10 after one numbered 8";
    // Seconds for the positions after list index i: with 40 positions, index 12 leaves 27, so 135.
    auto secondsFrom = [&](size_t index) { return static_cast<int64_t>(positions - index - 1) * 5; };
    const auto& last = *epub->chapters.back();

    struct Case {
        std::string page;
        int64_t seconds;
        const char* what;
    };
    const Case cases[] = {
        { epub->bookCFIs[1].chapterCFIArray[4], secondsFrom(first + 4), "a block's own position" },
        { companion::positionOfOffset(chapter, starts[4] + 7), secondsFrom(first + 4), "inside the fifth block (…/4/10/1:7)" },
        { companion::positionOfOffset(chapter, starts[3] + 7), secondsFrom(first + 3),
            "inside the fourth block (…/4/8/1:7), which text order would put after …/4/10" },
        { companion::positionOfOffset(chapter, starts[4]), secondsFrom(first + 4), "a block's first character" },
        { "epubcfi(/6/4!/4/10/1:7)", secondsFrom(first + 4), "the same place without the chapter's id" },
        { companion::positionOfOffset(last, last.content()->text.size()), 0, "the book's last character" },
        { "epubcfi(/2)", secondsFrom(0), "before the first listed position: the whole book ahead" },
        { "epubcfi(/6/4[ch02]!/4/x)", 0, "not a position" },
    };
    // SCOPED_TRACE tags any failure with the case's description, and the page string follows the
    // failed value.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(manager.getTimeLeftForpage(testCase.page, 5.0), testCase.seconds) << testCase.page;
    }
}

TEST(ChapterPositions, PositionStepsCompareNumerically)
{
    using Steps = std::vector<uint64_t>;
    // A bracketed id adds no step, even when it holds an escaped ^]; ! and : only separate steps.
    EXPECT_EQ(companion::positionSteps("epubcfi(/6/2[ch^]01]!/4/14/1:164)"), (Steps { 6, 2, 4, 14, 1, 164 }));
    EXPECT_EQ(companion::positionSteps("/6/4!/4/10"), (Steps { 6, 4, 4, 10 }));
    EXPECT_EQ(companion::positionSteps("epubcfi(/6/4!/4/10,/1:2,/1:9)"), (Steps { 6, 4, 4, 10, 1, 2 })) << "a range names its start";
    // Results compare as number vectors: a shorter prefix comes first, and 8 sorts before 10,
    // where text order would not.
    EXPECT_LT(*companion::positionSteps("epubcfi(/6/2!/4/14)"), *companion::positionSteps("epubcfi(/6/2!/4/14/1:0)"));
    EXPECT_LT(*companion::positionSteps("epubcfi(/6/2!/4/8/1:90)"), *companion::positionSteps("epubcfi(/6/2!/4/10)"));
    // Empty input, empty parentheses, a missing closing parenthesis or bracket, a step that is not
    // a number and plain words all give no steps.
    for (const char* broken : { "", "epubcfi()", "epubcfi(/6/2", "/6/2[ch01", "/6/x", "chapter two" })
        EXPECT_FALSE(companion::positionSteps(broken)) << broken;
}

} // namespace
