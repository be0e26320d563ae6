// Where a reflowable book is: closed on a page inside a chapter, it opens there again; the
// share of the book read, as the host hears it while the reader turns pages; and the reading
// time left in the strip under the page, from the first page to the last; a turn of the
// tablet and back keeps the page of a chapter shown two at a time while turned.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/reader/ReaderReflowable.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace lectoro::journeys {
namespace {

class ReadingPositionJourney : public Journey {
protected:
    // The page-count strip under the text, as the reader sees it.
    static std::string strip(ReaderViewController& reader)
    {
        auto* count = reader.reflowable().pageCount();
        auto view = count ? count->reflowableSliderPageCountView() : nullptr;
        if (!view || view->isHidden() || !view->window())
            return {};
        return view->pageLabel()->text();
    }

    // A finger moving against the reading direction, as many times as asked.
    void turnForward(ReaderViewController& reader, int turns)
    {
        for (int turn = 0; turn < turns; ++turn) {
            ASSERT_TRUE(rendererOf(reader)->swipe(companion::RendererSwipe::Left));
            settle();
        }
    }

    // The page's place in the whole book, from 1.
    static int64_t absolutePage(companion::BookRenderer& renderer)
    {
        auto shown = renderer.currentReflowPage();
        if (!shown)
            return 0;
        int64_t before = 0;
        for (int64_t chapter : renderer.pageNumbers()) {
            if (chapter == shown->chapter)
                break;
            before += static_cast<int64_t>(renderer.reflowPage(chapter, 0)->count);
        }
        return before + static_cast<int64_t>(shown->index) + 1;
    }
};

TEST_F(ReadingPositionJourney, AReflowableBookClosedInsideAChapterReopensOnThatPage)
{
    auto reader = open(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_GT(renderer->reflowPage(0, 0)->count, 4u) << "the first chapter runs past its fourth page";
    turnForward(*reader, 3);
    const std::string closedOn = strip(*reader);
    EXPECT_EQ(closedOn.rfind("Page 4 of ", 0), 0u) << closedOn;
    const std::string position = renderer->getCurrentCFI();
    ASSERT_FALSE(position.empty());
    picture("closed-on");

    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
    settle();
    ASSERT_FALSE(m_host->closes.empty());
    ASSERT_TRUE(m_host->closes.back().lastPageFolio);
    EXPECT_NE(m_host->closes.back().lastPageFolio->find(position), std::string::npos)
        << "the host keeps the position: " << *m_host->closes.back().lastPageFolio;
    reader.reset();
    renderer.reset();

    // The host opens the book again with a new launcher; the position comes from the store.
    m_launcher = LectoroReaderViewController::create();
    m_launcher->setDelegate(m_host);
    uitest::showInWindow(m_launcher);
    reader = open(SampleBook::LongEpub);
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    // The book laid out again in the background, the strip shows the book's count too.
    settle();
    picture("reopened");
    EXPECT_EQ(strip(*reader), closedOn);
    auto shown = renderer->currentReflowPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->chapter, 0);
    EXPECT_EQ(shown->index, 3u);
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    expectReading(*reader);
}

TEST_F(ReadingPositionJourney, TheHostHearsTheShareReadOnlyOnceTheBookIsLaidOut)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    auto total = renderer->reflowBookPageCount();
    ASSERT_TRUE(total) << "the book is laid out once the reader has settled";
    ASSERT_GT(*total, 1);
    // The first page is a small part of the book, however few chapters were laid out first.
    ASSERT_FALSE(m_host->readPercentages.empty());
    for (int64_t heard : m_host->readPercentages)
        EXPECT_NE(heard, 100) << "heard 100% on the first page";
    const auto truePercentage = [&] {
        return static_cast<int64_t>(std::trunc(static_cast<float>(absolutePage(*renderer)) / static_cast<float>(*total) * 100.0f));
    };
    EXPECT_EQ(m_host->readPercentages.back(), truePercentage());
    EXPECT_NE(strip(*reader).find("/ " + std::to_string(*total)), std::string::npos) << strip(*reader);

    turnForward(*reader, 2);
    EXPECT_EQ(m_host->readPercentages.back(), truePercentage());
    EXPECT_GT(m_host->readPercentages.back(), m_host->readPercentages.front());
    expectReading(*reader);
}

// A tablet turned shows a flowing chapter two pages at a time. A reader on page 3 or 4 who
// turns it sees the pair holding their page, and turned back that page, not the pair's first;
// the book closed there opens on it again.
TEST_F(ReadingPositionJourney, ATurnOfTheTabletAndBackKeepsThePageOfAFlowingChapter)
{
    for (size_t page : { 2u, 3u }) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // A book of its own each time, opened on its first page.
        const std::string bookID = "200" + std::to_string(page);
        auto reader = open(SampleBook::LongEpub, ui::UserInterfaceIdiom::Pad, bookID);
        ASSERT_TRUE(reader);
        auto renderer = rendererOf(*reader);
        turnForward(*reader, static_cast<int>(page));
        ASSERT_EQ(renderer->currentReflowPage()->index, page);
        const std::string position = renderer->getCurrentCFI();
        turn(ui::Orientation::LandscapeLeft);
        picture("turned-on-page-" + std::to_string(page + 1));
        ASSERT_TRUE(renderer->reflowLayout().twoPages);
        turn(ui::Orientation::Portrait);
        picture("upright-on-page-" + std::to_string(page + 1));
        ASSERT_TRUE(renderer->currentReflowPage());
        EXPECT_EQ(renderer->currentReflowPage()->index, page);
        EXPECT_EQ(renderer->getCurrentCFI(), position);

        ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        reader.reset();
        renderer.reset();
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        reader = open(SampleBook::LongEpub, ui::UserInterfaceIdiom::Pad, bookID);
        ASSERT_TRUE(reader);
        settle();
        renderer = rendererOf(*reader);
        ASSERT_TRUE(renderer->currentReflowPage());
        EXPECT_EQ(renderer->currentReflowPage()->index, page) << "reopened";
        EXPECT_EQ(renderer->getCurrentCFI(), position);
    }
}

struct TimeLeftCase {
    SampleBook book;
    ui::UserInterfaceIdiom idiom;
    const char* name;
};

class TimeLeftJourney : public ReadingPositionJourney, public ::testing::WithParamInterface<TimeLeftCase> {
protected:
    // The minutes the strip under the page says are left ("12 min left"), when it shows
    // them where a reader sees them.
    static std::optional<int64_t> minutesShown(ReaderViewController& reader)
    {
        auto* count = reader.reflowable().pageCount();
        auto view = count ? count->reflowableSliderPageCountView() : nullptr;
        if (!view || view->isHidden() || !view->window())
            return std::nullopt;
        const auto& label = *view->readingTimeLeftLabel();
        const std::string& text = label.text();
        const std::string words = " " + LocalizationHelper::localizedStringWithKey("MIN_LEFT");
        if (text.size() <= words.size() || text.compare(text.size() - words.size(), words.size(), words) != 0)
            return std::nullopt;
        if (uitest::visibleRectInWindow(label).isEmpty())
            return std::nullopt;
        int64_t minutes = -1;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size() - words.size(), minutes);
        if (error != std::errc() || end != text.data() + text.size() - words.size())
            return std::nullopt;
        return minutes;
    }

    // The strip seen on the device held the other way, and back.
    void pictureTurned(ReaderViewController& reader, const std::string& step)
    {
        turn(ui::Orientation::LandscapeLeft);
        EXPECT_TRUE(minutesShown(reader)) << "the time left shows on the turned screen";
        picture(step + "-turned");
        turn(ui::Orientation::Portrait);
    }
};

TEST_P(TimeLeftJourney, TheStripShowsTheTimeLeftFromTheFirstPageToNoneOnTheLast)
{
    auto reader = open(GetParam().book, GetParam().idiom);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    // The strip lies under the bottom bar: a tap on the page takes the bars away.
    if (!reader->isPlayerActionBarHidden()) {
        ASSERT_TRUE(testing::tapPage(*reader));
        base::RunLoop::main().advanceBy(1);
        settle();
    }
    ASSERT_TRUE(reader->isPlayerActionBarHidden()) << "the bars cover the strip";
    const auto first = minutesShown(*reader);
    ASSERT_TRUE(first) << "an estimate on the first page";
    EXPECT_GT(*first, 0);
    picture("first-page");
    pictureTurned(*reader, "first-page");
    ASSERT_EQ(minutesShown(*reader), first) << "turning the device leaves the estimate";

    // Page by page to the book's end: the time left never grows, and falls on the way.
    std::vector<int64_t> shown { *first };
    for (int turns = 0; turns < 2000 && renderer->swipe(companion::RendererSwipe::Left); ++turns) {
        settle();
        auto minutes = minutesShown(*reader);
        ASSERT_TRUE(minutes) << "no estimate on page " << turns + 2;
        EXPECT_LE(*minutes, shown.back()) << "the time left grew on page " << turns + 2;
        shown.push_back(*minutes);
    }
    ASSERT_GT(shown.size(), 2u);
    // The small sample is under two minutes long: its estimate falls from one minute to none.
    if (*first >= 2) {
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](int64_t minutes) { return minutes > 0 && minutes < *first; }))
            << "a smaller estimate on the way";
    }
    EXPECT_EQ(shown.back(), 0) << "the last page has no time left";
    picture("last-page");
    pictureTurned(*reader, "last-page");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(ReflowableSamples, TimeLeftJourney,
    ::testing::Values(TimeLeftCase { SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Pad, "ReflowableTablet" },
        TimeLeftCase { SampleBook::ReflowableEpub, ui::UserInterfaceIdiom::Phone, "ReflowablePhone" },
        TimeLeftCase { SampleBook::LongEpub, ui::UserInterfaceIdiom::Pad, "LongTablet" },
        TimeLeftCase { SampleBook::LongEpub, ui::UserInterfaceIdiom::Phone, "LongPhone" }),
    [](const ::testing::TestParamInfo<TimeLeftCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace lectoro::journeys
