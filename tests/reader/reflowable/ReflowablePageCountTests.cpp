/*
 * Exercises how ReflowablePageCount turns a renderer page report into the strip's text and a read
 * percentage, and what it then does with them. A report is a page string, a chapter index, a
 * chapter page count, a book page count and a cover flag. The results show or hide its strip view,
 * post an accessibility notice, and send percentages and furthest-page JSON to the reader
 * delegate. PageCountHost stands in for the reader and supplies a host view, a renderer view and a
 * recording delegate. Each test starts from a three-chapter book whose shared metrics put 40 pages
 * before chapter 1, so page p of chapter 1 is book page 40 + p.
 */
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCount.h"

#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageCountView.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "platform/base/Json.h"
#include "platform/ui/Label.h"
#include "tests/reader/reflowable/ReflowableTestSupport.h"

namespace lectoro::reflowabletest {
namespace {

// Serves as both the page-count host and the slider delegate, so the vertical-slider test can hand
// the same object to a ReflowablePageSlider and to a ReflowablePageCount.
class PageCountHost : public ReflowablePageCountHost, public ReflowablePageSliderDelegate {
public:
    PageCountHost()
    {
        view = ui::View::create({ 0, 0, 375, 667 });
        rendererView = ui::View::create({ 0, 0, 375, 667 });
        view->addSubview(rendererView);
        // A second subview above the renderer's view: if the strip lands at index 1, it went
        // directly above the renderer rather than on top of every subview.
        view->addSubview(ui::View::create({ 0, 0, 10, 10 }));
    }
    std::shared_ptr<ui::View> pageCountHostView() override { return view; }
    std::shared_ptr<ui::View> pageCountRendererView() override { return rendererView; }
    // Returns whatever delegate is current; tests set it to null to run page changes and
    // furthest-page updates with no one to tell.
    std::shared_ptr<ReaderViewControllerDelegate> pageCountReaderDelegate() override { return delegate; }
    std::shared_ptr<ui::View> sliderHostView() override { return view; }
    // An empty title; nothing in these tests reads chapter titles through this host.
    std::string updateChapterTitleForChapter(const EPUBChapterVO&) override { return {}; }

    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::View> rendererView;
    // Collects the percentages and furthest-page payloads sent, for the assertions below.
    std::shared_ptr<RecordingReaderDelegate> delegate = std::make_shared<RecordingReaderDelegate>();
};

class ReflowablePageCountTest : public ReflowableTest {
protected:
    void SetUp() override
    {
        ReflowableTest::SetUp();
        // Three chapters of three CFI positions each.
        book = makeReflowableBook({ 3, 3, 3 });
        metrics = std::make_shared<ReflowableChapterMetrics>();
        // Chapter 1 follows 40 pages.
        metrics->replaceChapterPageCounts({ 40 });
        // host and metrics are declared before pageCount, so as members they are destroyed after
        // it.
        pageCount = std::make_unique<ReflowablePageCount>(host, metrics);
        pageCount->setBook(book);
        // The IDs 42 and 7 come back in the delegate's percentage and furthest-page records
        // checked below.
        pageCount->setBookID(42);
        pageCount->setUserID(7);
    }

    // Scrolling mode is read from the book's font settings; in the cases below it keeps a turned
    // tablet from showing a two-page range.
    void setScrolling(bool scrolling) { book->userReaderFontSettings->scrollEnabled = scrolling; }

    PageCountHost host;
    std::shared_ptr<EPUBBookVO> book;
    std::shared_ptr<ReflowableChapterMetrics> metrics;
    std::unique_ptr<ReflowablePageCount> pageCount;
};

// One page report and what it should give: page is the renderer's page string (a comma pair for a
// spread), a book count of 0 means the total is not known yet, and a nullopt percentage means none
// is reported.
struct PageCase {
    const char* name;
    bool pad;
    bool landscape;
    bool rightToLeft;
    bool scrolling;
    const char* page;
    int64_t chapterPages;
    int64_t bookPages;
    bool cover;
    const char* strip;
    std::optional<int64_t> percentage;
};

TEST_F(ReflowablePageCountTest, PageReportsAcrossDevicesDirectionsAndModes)
{
    const PageCase cases[] = {
        { "phone page", false, false, false, false, "3", 12, 300, false, "Page 3 of 12 | 43 / 300 ", 14 },
        { "tablet landscape spread", true, true, false, false, "5,6", 12, 300, false,
            "Page 5, 6 of 12 | 45-46 / 300 ", 15 },
        { "a lone page on a turned tablet is one page", true, true, false, false, "5", 12, 300, false,
            "Page 5 of 12 | 45 / 300 ", 15 },
        { "tablet portrait is one page", true, false, false, false, "5", 12, 300, false,
            "Page 5 of 12 | 45 / 300 ", 15 },
        { "scrolling never shows a range", true, true, false, true, "5", 12, 300, false,
            "Page 5 of 12 | 45 / 300 ", 15 },
        { "right to left mirrors the page", false, false, true, false, "1", 12, 300, false,
            "Page 12 of 12 | 41 / 300 ", 13 },
        { "mirrored pair in numeric order", false, false, true, false, "1,2", 10, 300, false,
            "Page 9, 10 of 10 | 41 / 300 ", 13 },
        { "pair left to right", false, false, false, false, "1,2", 10, 300, false,
            "Page 1, 2 of 10 | 41 / 300 ", 13 },
        { "page beyond the book shows the total", false, false, false, false, "120", 12, 100, false,
            "Page 100 of 12 | 100 / 100 ", 100 },
        { "absolute beyond the book shows the total", true, true, false, false, "70", 80, 100, false,
            "Page 70 of 80 | 100 / 100 ", 100 },
        { "last spread ending on the last page", true, true, false, false, "59,60", 80, 100, false,
            "Page 59, 60 of 80 | 99-100 / 100 ", 100 },
        { "spread past the last page shows the last page", true, true, false, false, "60", 80, 100, false,
            "Page 60 of 80 | 100 / 100 ", 100 },
        { "chapter pages beyond the book are clamped", false, false, false, false, "1", 500, 50, false,
            "Page 1 of 50 | 41 / 50 ", 82 },
        { "cover page is empty", false, false, false, false, "1", 1, 300, true, "", 13 },
        { "until the book's total is known: no book count, no percentage", false, false, false, false, "3", 12, 0,
            false, "Page 3 of 12", std::nullopt },
        { "nothing is clamped to an unknown total", true, true, false, false, "70", 80, 0, false, "Page 70 of 80",
            std::nullopt },
        { "a chapter still being cut: no chapter count", false, false, false, false, "3", 0, 0, false, "Page 3",
            std::nullopt },
        { "a chapter still being cut, right to left: its pages not mirrored", false, false, true, false, "3", 0, 0, false,
            "Page 3", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Idiom, screen size, direction and scrolling are all set in every case so no case depends
        // on the one before it.
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment().setScreenSize(testCase.landscape ? ui::Size { 1024, 768 } : ui::Size { 768, 1024 });
        environment().setLayoutDirection(
            testCase.rightToLeft ? ui::LayoutDirection::RightToLeft : ui::LayoutDirection::LeftToRight);
        setScrolling(testCase.scrolling);
        // Every case reports chapter index 1, so the book page is 40 plus the chapter page, and
        // the percentage is that over the book's pages, truncated: 43 / 300 gives 14 and 41 / 300
        // gives 13. Right to left mirrors only the chapter page (1 of 12 shows as 12), while the
        // book page stays 41. A book page past the total shows as the total: 40 + 120 = 160
        // becomes 100 of 100.
        auto report = pageCount->pageReport(
            testCase.page, 1, testCase.chapterPages, testCase.bookPages, testCase.cover);
        EXPECT_EQ(report.stripText, testCase.strip);
        EXPECT_EQ(report.readPercentage, testCase.percentage);
    }
}

TEST_F(ReflowablePageCountTest, PageChangeUpdatesStripAnnouncesAndTellsTheHost)
{
    // Adding builds the strip hidden at 0.9 alpha; 667 - 30 = 637 sets its 30-point height on the
    // host's bottom edge.
    pageCount->addReflowablePageCountView();
    auto strip = pageCount->reflowableSliderPageCountView();
    ASSERT_TRUE(strip);
    // Directly above the renderer's view, full width at the bottom.
    EXPECT_EQ(host.view->subviews().at(1), strip);
    EXPECT_EQ(strip->frame(), ui::Rect(0, 637, 375, 30));
    EXPECT_DOUBLE_EQ(strip->alpha(), 0.9);
    EXPECT_TRUE(strip->isHidden());

    // The first page change shows the strip and sends one percentage (43 / 300 truncated to 14)
    // tagged with book 42. It also posts a screen-changed notice that points at the strip.
    pageCount->didChangeReflowableBookPage("3", 1, 12, 300, false);
    EXPECT_EQ(strip->pageLabel()->text(), "Page 3 of 12 | 43 / 300 ");
    EXPECT_FALSE(strip->isHidden());
    ASSERT_EQ(host.delegate->percentages.size(), 1u);
    EXPECT_EQ(host.delegate->percentages[0].percentage, 14);
    EXPECT_EQ(host.delegate->percentages[0].bookID, 42);
    const auto& posts = environment().accessibilityPosts();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().kind, ui::AccessibilityPost::Kind::ScreenChanged);
    EXPECT_EQ(posts.back().element.lock(), strip);

    // With no delegate the strip text must still follow the page.
    host.delegate = nullptr;
    pageCount->didChangeReflowableBookPage("4", 1, 12, 300, false);
    EXPECT_EQ(strip->pageLabel()->text(), "Page 4 of 12 | 44 / 300 ");
}

TEST_F(ReflowablePageCountTest, HidingRuleReadsBothLabelsAndTheDisableFlag)
{
    pageCount->addReflowablePageCountView();
    auto strip = pageCount->reflowableSliderPageCountView();
    // A cover page gives an empty strip text; with the reading-time label also empty, the strip
    // stays hidden.
    pageCount->didChangeReflowableBookPage("1", 0, 1, 300, true);
    EXPECT_TRUE(strip->isHidden());

    strip->readingTimeLeftLabel()->setText("5 min left");
    // Text in either label is enough to keep the strip shown through a hide request.
    pageCount->hideReflowablePageCountView();
    EXPECT_FALSE(strip->isHidden());

    // The disable flag wins over label text, even on a page that is not a cover.
    pageCount->setDisableReflowablePageCountView(true);
    pageCount->didChangeReflowableBookPage("2", 0, 3, 300, false);
    EXPECT_TRUE(strip->isHidden());
}

TEST_F(ReflowablePageCountTest, WithTheVerticalSliderThePercentageComesFromItsLabel)
{
    auto slider = std::make_unique<ReflowablePageSlider>(
        host, nullptr, std::weak_ptr<RendererViewController>(), metrics);
    slider->setBook(book);
    slider->enableDisableVerticalSlider(true);
    slider->viewForSliderBar()->percentageLabel()->setText("37%");
    // The percentage is read from the slider's label (37) in place of the count's own 43 / 300 =
    // 14. The slider is declared first, so the raw pointer stays valid for withSlider's whole
    // life.
    ReflowablePageCount withSlider(host, metrics, slider.get());
    withSlider.setBook(book);
    withSlider.setBookID(42);
    // Not while the book is still being laid out: the slider's label measures a part of it.
    withSlider.didChangeReflowableBookPage("3", 1, 12, 0, false);
    EXPECT_TRUE(host.delegate->percentages.empty());
    withSlider.didChangeReflowableBookPage("3", 1, 12, 300, false);
    ASSERT_EQ(host.delegate->percentages.size(), 1u);
    EXPECT_EQ(host.delegate->percentages[0].percentage, 37);
}

TEST_F(ReflowablePageCountTest, PagesBeforeAChapterFollowThePageReports)
{
    // These metrics start with no page counts, so chapter places come only from the reports that
    // follow.
    ReflowablePageCount fresh(host, std::make_shared<ReflowableChapterMetrics>());
    fresh.setBook(book);
    fresh.didChangeReflowableBookPage("1", 0, 12, 300, false);
    // Chapter 0 is reported with 12 pages, chapter 1 with 20.
    fresh.didChangeReflowableBookPage("1", 1, 20, 300, false);
    // A report while a chapter is still being cut keeps the count it had.
    fresh.didChangeReflowableBookPage("1", 0, 0, 300, false);
    // 12 pages before chapter 1 plus page 2 gives 14; for chapter 2 below, 12 + 20 + 1 gives 33.
    EXPECT_EQ(fresh.pageReport("2", 1, 20, 300, false).stripText, "Page 2 of 20 | 14 / 300 ");
    EXPECT_EQ(fresh.pageReport("1", 2, 5, 300, false).stripText, "Page 1 of 5 | 33 / 300 ");
}

// Jumped to the last chapter before reading the others: the renderer's counts of the laid-out
// book place the page; after a turn the old counts are gone, and the page's place is left
// out until the new ones come, never "490 / 420".
TEST_F(ReflowablePageCountTest, AChapterNotVisitedIsPlacedByTheRenderersCounts)
{
    auto counts = std::make_shared<ReflowableChapterMetrics>();
    ReflowablePageCount fresh(host, counts);
    fresh.setBook(book);
    fresh.addReflowablePageCountView();
    auto strip = fresh.reflowableSliderPageCountView();

    // Chapter 2's place needs the page counts of chapters 0 and 1, and none are known yet.
    fresh.didChangeReflowableBookPage("5", 2, 12, 420, false);
    EXPECT_EQ(strip->pageLabel()->text(), "Page 5 of 12") << "chapters 0 and 1 not counted yet";
    EXPECT_TRUE(host.delegate->percentages.empty()) << "no percentage of an unknown place";

    counts->replaceChapterPageCounts({ 300, 108, 12 });
    fresh.didChangeReflowableBookPage("5", 2, 12, 420, false);
    // 300 + 108 + 5 = 413, and 413 / 420 truncated is the 98 sent.
    EXPECT_EQ(strip->pageLabel()->text(), "Page 5 of 12 | 413 / 420 ");
    ASSERT_EQ(host.delegate->percentages.size(), 1u);
    EXPECT_EQ(host.delegate->percentages.back().percentage, 98);

    // Turned: laid out again, the page comes back before the book's new counts.
    counts->replaceChapterPageCounts({});
    // With the counts cleared and a book total of 0, only the chapter part is shown.
    fresh.didChangeReflowableBookPage("4", 2, 9, 0, false);
    EXPECT_EQ(strip->pageLabel()->text(), "Page 4 of 9");
    counts->replaceChapterPageCounts({ 230, 80, 9 });
    fresh.didChangeReflowableBookPage("4", 2, 9, 319, false);
    // 230 + 80 + 4 = 314.
    EXPECT_EQ(strip->pageLabel()->text(), "Page 4 of 9 | 314 / 319 ");
}

TEST_F(ReflowablePageCountTest, StripColoursFollowTheReadingMode)
{
    struct ModeCase {
        int16_t mode;
        const char* background;
        ui::Color text;
    };
    // Mode 3 gets the same colours as mode 0, and only mode 2 turns the label white.
    const ModeCase cases[] = {
        { 0, "#FFFFFFFF", ui::Color::gray() },
        { 1, "#FAF3E8FF", ui::Color::gray() },
        { 2, "#1A1A1AFF", ui::Color::white() },
        { 3, "#FFFFFFFF", ui::Color::gray() },
    };
    pageCount->addReflowablePageCountView();
    auto strip = pageCount->reflowableSliderPageCountView();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mode);
        book->userReaderFontSettings->readerMode = testCase.mode;
        // Applied after each mode change; the strip, its content view and its page label are
        // checked.
        pageCount->setPageCountViewColor();
        EXPECT_EQ(strip->backgroundColor()->toDebugString(), testCase.background);
        EXPECT_EQ(strip->contentView()->backgroundColor()->toDebugString(), testCase.background);
        EXPECT_EQ(strip->pageLabel()->textColor(), testCase.text);
    }
}

TEST_F(ReflowablePageCountTest, FurthestPageIsStampedWithTheBookId)
{
    struct FurthestCase {
        const char* name;
        const char* json;
        const char* expectedPage;
    };
    // A renderer object keeps its page and has its bookId replaced. Text that is not a JSON
    // object, empty text included, is replaced by an object holding only bookId.
    const FurthestCase cases[] = {
        { "renderer object", R"({"page": 12, "bookId": "old"})", "12" },
        { "not JSON", "{page:", nullptr },
        { "a JSON list", "[1, 2]", nullptr },
        { "empty", "", nullptr },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Cleared for each case so exactly one record per call is checked.
        host.delegate->furthest.clear();
        pageCount->didUpdateFurthestPage(testCase.json);
        ASSERT_EQ(host.delegate->furthest.size(), 1u);
        const auto& sent = host.delegate->furthest[0];
        EXPECT_EQ(sent.bookID, 42);
        EXPECT_EQ(sent.userID, 7);
        auto parsed = base::parseJson(sent.data);
        ASSERT_TRUE(parsed);
        // bookId is sent as the string "42", not a number, whatever the renderer's value was.
        EXPECT_EQ((*parsed)["bookId"].asString(), std::optional<std::string>("42"));
        if (testCase.expectedPage)
            EXPECT_EQ((*parsed)["page"].description(), testCase.expectedPage);
        else
            EXPECT_EQ(parsed->asDictionary()->size(), 1u);
    }

    // Passes if the call returns with no delegate set.
    host.delegate = nullptr;
    pageCount->didUpdateFurthestPage("{}");
}

} // namespace
} // namespace lectoro::reflowabletest
