/*
 * Drives the media-book controller through the sample audio and video books on the pinned clock of
 * `MediaTest`, checking what the reader builds, when playback moves between chapters, and what the
 * recording host and analytics receive. Each test launches a sample, then moves time with
 * `advance` (which lets background work finish) or pins it with `setNow` before poking the
 * controller. Time spans are reckoned from those pinned seconds, so the analytics numbers come out
 * exact. The host's recorded vectors keep every callback in order, so counts and first or last
 * entries can be asserted.
 */
#include "media/MediaBookTestSupport.h"

#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPlayerViews.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookTOCController.h"
#include "platform/base/Json.h"
#include "platform/ui/Font.h"

using namespace mediatest;
using namespace lectoro;

namespace {

// The `chapterName` of a folio given as JSON text; empty when the text does not parse or has no
// string under that key.
std::string folioChapter(const std::string& folio)
{
    auto parsed = base::parseJson(folio);
    return parsed.ok() ? parsed.value()["chapterName"].asString().value_or("") : "";
}

} // namespace

// The reader's screen is built by the appearance transition below, so the player, audio view,
// table of contents and top bar are read only after it.
TEST_F(MediaTest, SampleAudioBookPlaysIntoItsSecondChapterAndReportsIt)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Phone);
    launchSample("sample-audiobook", true);
    auto reader = m_controller->mediaReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->currentMediaBookType(), MediaBookType::audio);
    m_controller->beginAppearanceTransition(true, false);
    m_controller->endAppearanceTransition();
    // A second appearance keeps the screen it built.
    auto player = reader->mediaBookPlayer();
    auto audioView = reader->audioPlayerVC();
    ASSERT_TRUE(player);
    ASSERT_TRUE(audioView);
    reader->viewDidAppear(false);
    EXPECT_EQ(reader->mediaBookPlayer(), player);
    EXPECT_EQ(reader->audioPlayerVC(), audioView);
    EXPECT_TRUE(reader->tocController());
    EXPECT_TRUE(reader->playerTopBar());
    // Opened without the reader ever opening in this process: the player's controls still
    // find the icon font they are drawn with.
    EXPECT_TRUE(ui::FontRegistry::shared().isRegistered(MVLectoroFontManager::getFontName()));

    // At 0.5 s the media has loaded; by 1.5 s the start position is applied and the first chapter
    // plays with the analytics timer running.
    advance(0.5);
    EXPECT_TRUE(m_controller->isMediaLoaded());
    advance(1.0);
    ASSERT_TRUE(reader->mediaBookModel()->chapters);
    EXPECT_EQ(reader->mediaBookModel()->currentChapter, reader->mediaBookModel()->chapters->front());
    EXPECT_EQ(reader->getMetaData()["chapterName"].asString(), "The Lighthouse");
    EXPECT_TRUE(m_controller->isAnalyticsTimerRunning());

    // Waits at most ten simulated seconds for the chapter to change; if it never does, the
    // expectations below fail instead of the loop running forever.
    auto first = reader->mediaBookModel()->currentChapter;
    for (int second = 0; second < 10 && reader->mediaBookModel()->currentChapter == first; ++second)
        advance(1.0);
    EXPECT_EQ(reader->getMetaData()["chapterName"].asString(), "The Storm");
    EXPECT_EQ(reader->getMetaData()["fileName"].asString(), "chapter-2.m4a");
    EXPECT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);

    // The analytics tick hands the host the position as JSON text.
    m_controller->analyticsScheduledTimerTriggered();
    ASSERT_EQ(m_host->lastAccessed.size(), 1u);
    // The book id from `launchSample` (9101 by default) reaches the host as text.
    EXPECT_EQ(m_host->lastAccessed[0].first, "9101");
    EXPECT_EQ(folioChapter(m_host->lastAccessed[0].second), "The Storm");
    // The controller keeps the same folio text it handed to the host.
    EXPECT_EQ(m_controller->lastPageFolio(), m_host->lastAccessed[0].second);
    EXPECT_TRUE(reader->isSchedulerRunning());
}

// On an iPad of 1024 by 768 the video player takes the left 60% (614.4 points), 384 high, below
// the 70-point top bar; the table of contents takes the other 40%, 698 = 768 - 70 high. These are
// the frames of the matching layout case.
TEST_F(MediaTest, SampleVideoBookBuildsItsVideoScreen)
{
    ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
    m_controller->view()->setFrame(ui::Rect(0, 0, 1024, 768));
    launchSample("sample-videobook", false, 9102);
    m_controller->beginAppearanceTransition(true, false);
    m_controller->endAppearanceTransition();
    auto reader = m_controller->mediaReader();
    ASSERT_TRUE(reader->videoPlayerView());
    EXPECT_FALSE(reader->audioPlayerVC());
    EXPECT_EQ(reader->videoPlayerView()->view()->frame(), ui::Rect(0, 70, 0.6 * 1024, 384));
    EXPECT_EQ(reader->tocController()->view()->frame(), ui::Rect(0.6 * 1024, 70, 0.4 * 1024, 698));
    advance(2.0);
    ASSERT_TRUE(reader->mediaBookModel()->currentChapter);
    EXPECT_EQ(reader->mediaBookModel()->mediaCurrentState, CurrentState::Playing);
}

// The stored folio names the second chapter at one second, so 0.5 s after launch that chapter and
// time are already chosen.
TEST_F(MediaTest, StoredPositionStartsTheNamedChapter)
{
    m_controller->setLastPageFolio(
        std::string(R"({"FileName":"chapter-2.m4a","chapterName":"The Storm","CurrentTime":1})"));
    launchSample("sample-audiobook", true);
    advance(0.5);
    auto model = m_controller->mediaReader()->mediaBookModel();
    ASSERT_TRUE(model->currentChapter);
    EXPECT_EQ(model->currentChapter->chapterTitle, "The Storm");
    EXPECT_EQ(model->currentTime, 1);
    // The 1.0 s start leaves a position that was applied.
    advance(1.0);
    EXPECT_EQ(model->currentChapter->chapterTitle, "The Storm");
}

// With Playing pinned at 0.5 s, a pause at 1.5 s gives a span of exactly one second and no event,
// while a pause at 2.0 s gives 1.5 s and one `PageTracking` event whose `TimeSpend` is written
// with six decimals.
TEST_F(MediaTest, ListeningSpansCountOnlyAfterMoreThanASecond)
{
    launchSample("sample-audiobook", true);
    // Before the start position is applied, "Playing" opens nothing.
    m_controller->didMediaPlaybackStateChange("Playing");
    EXPECT_FALSE(m_controller->hasOpenListeningSpan());
    advance(0.5);

    struct Case {
        double pausedAt;
        size_t events;
    };
    for (auto [pausedAt, events] : { Case { 1.5, 0 }, Case { 2.0, 1 } }) {
        SCOPED_TRACE(pausedAt);
        size_t before = eventsNamed("PageTracking").size();
        // The span is measured on the pinned clock, so it is exactly `pausedAt` - 0.5.
        setNow(0.5);
        m_controller->didMediaPlaybackStateChange("Playing");
        EXPECT_TRUE(m_controller->isAnalyticsTimerRunning());
        setNow(pausedAt);
        m_controller->didMediaPlaybackStateChange("Paused");
        EXPECT_FALSE(m_controller->isAnalyticsTimerRunning());
        EXPECT_FALSE(m_controller->hasOpenListeningSpan());
        auto pages = eventsNamed("PageTracking");
        ASSERT_EQ(pages.size() - before, events);
        if (events) {
            EXPECT_EQ(pages.back().info["TimeSpend"].asString(), "1.500000");
        }
    }
}

// Ticks fall at 10 and 20 s after Playing; once paused, 20 more seconds add no report.
TEST_F(MediaTest, AnalyticsTimerTicksEveryTenSecondsWhilePlaying)
{
    launchSample("sample-audiobook", true);
    advance(0.5);
    m_controller->didMediaPlaybackStateChange("Playing");
    advance(10.0);
    EXPECT_EQ(m_host->lastAccessed.size(), 1u);
    advance(10.0);
    EXPECT_EQ(m_host->lastAccessed.size(), 2u);
    m_controller->didMediaPlaybackStateChange("Paused");
    advance(20.0);
    EXPECT_EQ(m_host->lastAccessed.size(), 2u);
}

// Playing from 1.0 s to 4.0 s opens a three-second span, more than a second, so back reports
// exactly one event.
TEST_F(MediaTest, BackReportsTheSpanOnceAndHandsOverThePosition)
{
    launchSample("sample-audiobook", true);
    advance(0.5);
    setNow(1.0);
    m_controller->didMediaPlaybackStateChange("Playing");
    setNow(4.0);
    auto reader = m_controller->mediaReader();
    reader->didTapOnBack();
    EXPECT_EQ(eventsNamed("PageTracking").size(), 1u);
    EXPECT_FALSE(m_controller->isAnalyticsTimerRunning());
    EXPECT_FALSE(m_controller->hasOpenListeningSpan());
    // The controller lets go of the reader on back; the local `reader` pointer keeps it alive for
    // the checks that follow.
    EXPECT_FALSE(m_controller->mediaReader());
    EXPECT_FALSE(reader->isSchedulerRunning());
    ASSERT_EQ(m_host->backs.size(), 1u);
    EXPECT_EQ(m_host->backs[0].first, "9101");
    // A later pause has no span left to count again.
    setNow(9.0);
    m_controller->didMediaPlaybackStateChange("Paused");
    EXPECT_EQ(eventsNamed("PageTracking").size(), 1u);
}

// At 1.6 s the first chapter plays. The next tap and the end of the book both reach the host as
// `nexts`, two in all, and the first carries the first chapter's folio.
TEST_F(MediaTest, NextPreviousAndTheEndOfTheBookGoToTheHost)
{
    launchSample("sample-audiobook", true);
    advance(1.6);
    auto reader = m_controller->mediaReader();
    reader->nextMediaButtonTapped();
    reader->previousMediaButtonTapped();
    m_controller->playerDidFinishPlaying();
    EXPECT_EQ(m_host->nexts.size(), 2u);
    EXPECT_EQ(m_host->previous.size(), 1u);
    EXPECT_EQ(folioChapter(m_host->nexts[0].second), "The Lighthouse");
    // The player stays: the host decides what opens next.
    EXPECT_EQ(m_controller->mediaReader(), reader);
}

TEST_F(MediaTest, AnEmptyPositionKeepsTheLastPageFolio)
{
    launchSample("sample-audiobook", true);
    advance(1.6);
    m_controller->analyticsScheduledTimerTriggered();
    ASSERT_EQ(m_host->lastAccessed.size(), 1u);
    auto known = m_host->lastAccessed[0].second;
    EXPECT_EQ(folioChapter(known), "The Lighthouse");

    // No position: past the end of the time index.
    m_controller->mediaReader()->mediaBookModel()->currentTime = 9999;
    m_controller->analyticsScheduledTimerTriggered();
    EXPECT_EQ(m_host->lastAccessed.back().second, known);
    EXPECT_EQ(m_controller->lastPageFolio(), known);
}

TEST_F(MediaTest, WithoutAnyPositionTheHostGetsAnEmptyObject)
{
    // With no book behind the name, there is no position at all, and the tick sends the JSON text
    // `{}`.
    launchSample("no-such-book", true);
    m_controller->analyticsScheduledTimerTriggered();
    ASSERT_EQ(m_host->lastAccessed.size(), 1u);
    EXPECT_EQ(m_host->lastAccessed[0].second, "{}");
}

TEST_F(MediaTest, BookOpenWithoutAClassSendsAnEmptyClassId)
{
    // `launchSample` passes no class, and `BookOpen` then carries an empty `classID` next to the
    // book id as text.
    launchSample("sample-audiobook", true);
    auto opens = eventsNamed("BookOpen");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].info["classID"].asString(), "");
    EXPECT_EQ(opens[0].info["bookID"].asString(), "9101");
}

// Bookmarks arrive out of time order (4 then 2) and come back with the earlier time first; a
// bookmark returned with deleted status leaves the list.
TEST_F(MediaTest, BookmarksAreSavedDeletedAndHandedBackSorted)
{
    launchSample("sample-audiobook", true);
    auto mark = [](const std::string& title, int64_t time) {
        auto bookmark = std::make_shared<SDKBookmarkVO>();
        bookmark->title = title;
        bookmark->localID = title;
        base::Value::Dictionary meta;
        meta.set("CurrentTime", time);
        meta.set("FileName", "chapter-1.m4a");
        bookmark->metaData = base::Value(std::move(meta));
        return bookmark;
    };
    m_controller->didBookmarkCompleteWithBookmarkVO(mark("late", 4));
    m_controller->didBookmarkCompleteWithBookmarkVO(mark("early", 2));
    auto reader = m_controller->mediaReader();
    ASSERT_EQ(reader->bookmarks().size(), 2u);
    EXPECT_EQ(reader->bookmarks()[0]->title, "early");
    auto deleted = reader->bookmarks()[0];
    deleted->status = UGCStatusDeleted;
    m_controller->didBookmarkCompleteWithBookmarkVO(deleted);
    ASSERT_EQ(reader->bookmarks().size(), 1u);
    EXPECT_EQ(reader->bookmarks()[0]->title, "late");
}
