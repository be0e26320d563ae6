// The thumbnail panels on their own: the data lookups, the page-thumbnail browser on both
// idioms and the EPUB page navigator.

#include "LayoutConflictLog.h"
#include "reader/ReaderTestSupport.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LectoroThumbnailCollectionViewCell.h"
#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailData.h"
#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/readersdk/AnalyticsManager.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "platform/testing/Landing.h"

namespace lectoro::contentstest {
namespace {

// Chapters of one page each: positions 0 ... count - 1, display numbers "i", "ii", then
// "1", "2", ...; sources "p<position>.xhtml".
base::Value thumbEpubData(int count)
{
    base::Value::List chapters;
    for (int position = 0; position < count; ++position) {
        // Position 0 shows "i" and position 1 shows "ii". Every later position shows one less than
        // itself, so position 5 shows "4" and position 10 shows "9", which are the numbers the
        // navigator tests expect in the bubble and in the "/9" total.
        std::string display = position == 0 ? "i" : position == 1 ? "ii" : std::to_string(position - 1);
        // Each chapter holds exactly one page, and that page's PageNo and the chapter's ChapterID
        // both equal the position. A slider position therefore names one chapter and one page at
        // once.
        chapters.push_back(base::Value::Dictionary {
            { "ChapterTitle", "Chapter " + std::to_string(position) },
            { "ChapterID", position },
            { "Pages",
                base::Value::List { base::Value::Dictionary { { "PageNo", position }, { "DisplayNumber", display },
                    { "PageThumbnailPath", "" }, { "SRC", "p" + std::to_string(position) + ".xhtml" } } } },
        });
    }
    return chapters;
}

// A page book's data: "Clouds" with pages 3 ("iv") and 12 ("12"), "Rain" with page 40 ("7").
base::Value thumbPageBookData()
{
    // Builds one page dictionary: the page number, the text shown for it, and a ".png" source
    // named after the number.
    auto page = [](int number, const char* display) {
        return base::Value::Dictionary { { "PageNo", number }, { "DisplayNumber", display },
            { "PageThumbnailPath", "" }, { "SRC", "page-" + std::to_string(number) + ".png" } };
    };
    // Page numbers have gaps and display numbers differ from them. Page 3 shows "iv" and page 40
    // shows "7", so a test can tell a lookup by display number from a lookup by page number.
    return base::Value::List {
        base::Value::Dictionary { { "ChapterTitle", "Clouds" }, { "ChapterID", 1 },
            { "Pages", base::Value::List { page(3, "iv"), page(12, "12") } } },
        base::Value::Dictionary {
            { "ChapterTitle", "Rain" }, { "ChapterID", 2 }, { "Pages", base::Value::List { page(40, "7") } } },
    };
}

// Implements both delegate interfaces so one fixture member can serve the browser and the
// navigator. Each callback appends a tagged string, and tests compare the whole vector, so both
// the order and the count of callbacks are checked.
class ThumbRecordingDelegate : public LXThumbnailDelegate, public LXFixedEpubThumbnailViewControllerDelegate {
public:
    std::vector<std::string> events;
    // Records the page number text the browser reports, for example "page:40" for the "Rain" page.
    void didSelectThumbnailPageNo(const std::string& page) override { events.push_back("page:" + page); }
    void didSelectActionToCloseThumbnail() override { events.push_back("close"); }
    void didClickPreviousHistoryButtonWithCurrentPageNumber() override { events.push_back("back"); }
    void didClickNextHistoryButtonWithCurrentPageNumber() override { events.push_back("forward"); }
    // Records the SRC the navigator asks to open, for example "src:p5.xhtml" for position 5.
    void navigateToPageNo(const std::string& src) override { events.push_back("src:" + src); }
    void didPerformActionToCloseThumbnail() override { events.push_back("closeNavigator"); }
    void didClickHistoryPreviousForFixedEpub() override { events.push_back("navigatorBack"); }
    void didClickHistoryNextForFixedEpub() override { events.push_back("navigatorForward"); }
};

// Analytics that keeps only the names passed to notifyEvent. trackEvent is ignored and the
// tracking JSON is always empty.
class ThumbRecordingAnalytics : public AnalyticsManager {
public:
    std::vector<std::string> live;
    void trackEvent(const std::string&, const base::Value&, const std::string&) override { }
    void notifyEvent(const std::optional<std::string>& name, const base::Value&) override
    {
        // A missing name is stored as an empty string, so an unnamed event still counts.
        live.push_back(name.value_or(""));
    }
    std::string getTrackingJSON() override { return {}; }
};

// Both lookups match display numbers regardless of case, so "IV" finds page 3. The navigator's
// typed-number lookup also ignores spaces, so "1 2" finds "12" and " 7" finds 40. The browser's
// lookup finds nothing for text with spaces. Text that is no display number, or empty text, finds
// nothing in either lookup.
TEST(ThumbnailData, GoToLookupsCompareDisplayNumbersIgnoringCase)
{
    const base::Value data = thumbPageBookData();
    // typed is the text entered. The other two fields give the page number text each lookup should
    // yield, with "" meaning no page is found.
    struct Case {
        const char* typed;
        const char* browserFinds;
        const char* navigatorFinds;
    };
    for (auto c : { Case { "IV", "3", "3" }, Case { "iv", "3", "3" }, Case { "7", "40", "40" },
             Case { " 7", "", "40" }, Case { "1 2", "", "12" }, Case { "13", "", "" }, Case { "", "", "" } }) {
        const auto* browser = thumbnails::findPageByDisplayNumber(data, c.typed);
        const auto* navigator = thumbnails::findPageByTypedNumber(data, c.typed);
        // A null result is mapped to "" so that hits and misses compare against the same column.
        EXPECT_EQ(browser ? thumbnails::pageNumberText(*browser) : "", c.browserFinds) << "'" << c.typed << "'";
        EXPECT_EQ(navigator ? thumbnails::pageNumberText(*navigator) : "", c.navigatorFinds) << "'" << c.typed << "'";
    }
}

// Three shapes without pages: an empty list, a chapter lacking "Pages", and a null value. Every
// helper must give an empty or absent result for each of them.
TEST(ThumbnailData, EmptyDataHasNoLastPageAndNoPlaces)
{
    const base::Value emptyChapter = base::Value::List { base::Value::Dictionary { { "ChapterTitle", "A" } } };
    // The loop runs the same four helpers over every empty shape, so each helper has to handle all
    // three without failing.
    for (const auto& data : { base::Value(base::Value::List {}), emptyChapter, base::Value() }) {
        EXPECT_EQ(thumbnails::lastDisplayNumber(data), "");
        EXPECT_FALSE(thumbnails::findPageNumber(data, "1"));
        EXPECT_TRUE(thumbnails::flattenPages(data).pages.empty());
        EXPECT_FALSE(thumbnails::pageAtPosition(data, 0));
    }
    // The last display number comes from the last chapter's last page. Here that is "7" from page
    // 40, not the largest number shown.
    EXPECT_EQ(thumbnails::lastDisplayNumber(thumbPageBookData()), "7");
}

TEST(ThumbnailData, SliderPositionsCoverEveryPageOfEveryChapter)
{
    struct Case {
        double value;
        int64_t total;
        int64_t position;
    };
    // The expected positions fit rounding value × (total − 1) to the nearest integer, with halves
    // rounding up. For 11 pages, 0.45 × 10 = 4.5 gives 5, 0.05 × 10 gives 1, and 0.04 × 10 gives
    // 0. A total of one or zero pages always gives 0.
    for (auto c : { Case { 0.45, 11, 5 }, Case { 1.0, 11, 10 }, Case { 0.0, 11, 0 }, Case { 0.04, 11, 0 },
             Case { 0.05, 11, 1 }, Case { 0.7, 1, 0 }, Case { 0.7, 0, 0 } })
        EXPECT_EQ(thumbnails::sliderPosition(c.value, c.total), c.position) << c.value << " of " << c.total;
    // This is the reverse mapping: position / (total − 1), so position 5 of 11 gives 5 / 10 = 0.5.
    // With one page or none there is no divisor, and 0 is expected.
    EXPECT_EQ(thumbnails::initialSliderValue(5, 11), 0.5);
    EXPECT_EQ(thumbnails::initialSliderValue(0, 1), 0.0) << "one page: no division by zero";
    EXPECT_EQ(thumbnails::initialSliderValue(3, 0), 0.0);

    // Eleven one-page chapters, so position k lies in chapter k. Position 5 must be reached across
    // five earlier chapters, and position 11 is one past the last page.
    const base::Value data = thumbEpubData(11);
    const auto* first = thumbnails::pageAtPosition(data, 0);
    const auto* fifth = thumbnails::pageAtPosition(data, 5);
    ASSERT_TRUE(first && fifth) << "pages of earlier chapters are found, not only the last chapter's";
    EXPECT_EQ(thumbnails::displayNumberText(*first), "i");
    EXPECT_EQ(thumbnails::displayNumberText(*fifth), "4");
    EXPECT_FALSE(thumbnails::pageAtPosition(data, 11));
}

TEST(ThumbnailData, SubmittedPagesKeepOnlyTheirChapters)
{
    // Only page 40 was submitted, so only its chapter "Rain" is kept. Page 3 ("iv") from "Clouds"
    // can no longer be found.
    auto filtered = thumbnails::filterSubmittedPages(thumbPageBookData(), { "40" });
    ASSERT_EQ(thumbnails::chapters(filtered).size(), 1u);
    EXPECT_EQ(thumbnails::chapters(filtered)[0]["ChapterTitle"].asString(), std::string("Rain"));
    EXPECT_FALSE(thumbnails::findPageByDisplayNumber(filtered, "iv"));

    // Flattening walks the chapters in order. It yields page numbers "3", "12", "40" and one entry
    // per page.
    auto flat = thumbnails::flattenPages(thumbPageBookData());
    EXPECT_EQ(flat.pageNumbers, (std::vector<std::string> { "3", "12", "40" }));
    EXPECT_EQ(flat.pages[0]["ChapterTitle"].asString(), std::string("Clouds"));
    // Pages after a chapter's first have no "ChapterTitle", which is how the thumbnail cells
    // decide where a title shows.
    EXPECT_TRUE(flat.pages[1]["ChapterTitle"].isNull()) << "only a chapter's first page carries its title";
    // Page 40 is the first page of "Rain", and its flattened entry keeps that chapter's ID of 2.
    EXPECT_EQ(flat.pages[2]["ChapterID"].integerValue(), 2);
}

// A roman display number comes back unchanged. Digit strings and an integer value are expected to
// come back as the same digits.
TEST(ThumbnailData, DisplayNumbersOfDigitsGoThroughTheLocaliser)
{
    EXPECT_EQ(thumbnails::localizedDisplayNumber(base::Value("iv")), "iv");
    EXPECT_EQ(thumbnails::localizedDisplayNumber(base::Value("0")), "0");
    EXPECT_EQ(thumbnails::localizedDisplayNumber(base::Value("7")), "7");
    EXPECT_EQ(thumbnails::localizedDisplayNumber(base::Value(12)), "12");
}

class ThumbnailBrowserTest : public testing::ReaderTest {
protected:
    // The three theme colours are set apart so that a cell's colour tells which state it shows.
    // Red is a selected border, green is a selected chapter title and blue is a plain title.
    void SetUp() override
    {
        ReaderTest::SetUp();
        m_theme->setThumbnail_selected_thumbnail_color(ui::Color::red());
        m_theme->setThumbnail_selected_title_color(ui::Color::green());
        m_theme->setThumbnail_title_color(ui::Color::blue());
    }

    // Submitted pages are set before the data, and the data before any page is selected, because a
    // selection is kept as a chapter/page mark looked up in the data. The history states are set
    // before the view is shown, as the browser tests expect.
    std::shared_ptr<LXThumbnailViewController> makeBrowser(ui::UserInterfaceIdiom idiom, base::Value data,
        std::vector<std::string> selected, std::vector<std::string> submitted = {})
    {
        ui::Environment::current().setIdiom(idiom);
        // Every browser test gets the same 1024×768 screen on either idiom, so cell sizes and the
        // go-to bar depend only on the idiom.
        ui::Environment::current().setScreenSize({ 1024, 768 });
        auto browser = LXThumbnailViewController::create();
        browser->setStudentSubmittedPageArray(std::move(submitted));
        browser->setDataArray(std::move(data));
        for (const auto& page : selected)
            browser->selectPageAt(page);
        browser->setThemeVo(m_theme);
        browser->setDelegate(m_delegate);
        browser->enablePreviousPageHistory(false);
        browser->enableNextPageHistory(true);
        uitest::showInWindow(browser);
        // Queued main-loop work is drained first. The view and then the collection view are laid
        // out, so cells exist for cellForItemAtIndexPath.
        base::RunLoop::main().runUntilIdle();
        browser->view()->setNeedsLayout();
        browser->view()->layoutIfNeeded();
        browser->collectionView()->layoutIfNeeded();
        return browser;
    }

    // Returns null when there is no cell at that path or the cell is some other type.
    static std::shared_ptr<LectoroThumbnailCollectionViewCell> cellAt(
        LXThumbnailViewController& browser, ui::IndexPath path)
    {
        return std::dynamic_pointer_cast<LectoroThumbnailCollectionViewCell>(
            browser.collectionView()->cellForItemAtIndexPath(path));
    }

    // A cell counts as marked only when its page view has a 2-point border and the highlighted
    // page-number label is visible. Either one alone is not enough.
    static bool isMarked(const LectoroThumbnailCollectionViewCell& cell)
    {
        return cell.pageSuperView()->layer()->borderWidth() == 2.0 && !cell.pageNumLabelForHighlightedSection()->isHidden();
    }

    std::shared_ptr<LXMVThemeVO> m_theme = std::make_shared<LXMVThemeVO>();
    std::shared_ptr<ThumbRecordingDelegate> m_delegate = std::make_shared<ThumbRecordingDelegate>();
};

TEST_F(ThumbnailBrowserTest, ASpreadMarksBothPagesOnTheIpadGrid)
{
    auto browser = makeBrowser(ui::UserInterfaceIdiom::Pad, thumbPageBookData(), { "12", "40" });
    // A mark is a chapter index and a page index within that chapter: page 12 is { 0, 1 } and page
    // 40 is { 1, 0 }. The two selections form a spread.
    ASSERT_EQ(browser->pageIndexArray(),
        (std::vector<LXThumbnailViewController::PageMark> { { 0, 1 }, { 1, 0 } }));
    auto& grid = *browser->collectionView();
    // On the iPad grid each chapter is its own section, so this book has two.
    EXPECT_EQ(grid.numberOfSections(), 2);
    auto three = cellAt(*browser, { 0, 0 });
    auto twelve = cellAt(*browser, { 0, 1 });
    auto forty = cellAt(*browser, { 1, 0 });
    ASSERT_TRUE(three && twelve && forty);
    EXPECT_FALSE(isMarked(*three));
    EXPECT_TRUE(isMarked(*twelve));
    EXPECT_TRUE(isMarked(*forty));
    // A marked thumbnail's border uses the theme's selected-thumbnail colour, red here.
    EXPECT_EQ(twelve->pageSuperView()->layer()->borderColor(), ui::Color::red());
    // The title shows on a chapter's first page; its colour follows the last mark looked at.
    EXPECT_EQ(three->chapterTitleLabel()->text(), "Clouds");
    EXPECT_EQ(twelve->chapterTitleLabel()->text(), "");
    // The unmarked "Clouds" title is blue. "Rain", whose first page is marked, has a green title.
    EXPECT_EQ(three->chapterTitleLabel()->textColor(), ui::Color::blue());
    EXPECT_EQ(forty->chapterTitleLabel()->textColor(), ui::Color::green());
    EXPECT_EQ(three->pageNumLabel()->text(), "iv");
    EXPECT_EQ(three->accessibilityIdentifier(), "thumbnailCell00");
    // The label pairs with the go-to field and shows "/" plus the last display number, "7".
    EXPECT_EQ(browser->pageLabel()->text(), "/7");
    EXPECT_EQ(browser->searchTextField()->accessibilityIdentifier(), THUMBNAIL_SEARCH_TEXT_FIELD);
    // History buttons take the states given before the view was built.
    EXPECT_EQ(browser->prevButton()->alpha(), 0.5);
    EXPECT_FALSE(browser->prevButton()->isUserInteractionEnabled());
    EXPECT_EQ(browser->nextButton()->alpha(), 1.0);

    // A page no chapter holds marks the first page of the first chapter.
    browser->selectPageAt("99");
    EXPECT_EQ(browser->pageIndexArray().back(), (LXThumbnailViewController::PageMark { 0, 0 }));
}

TEST_F(ThumbnailBrowserTest, ChoosingAThumbnailReportsItsPageAfterTheAnalyticsEvent)
{
    auto analytics = std::make_shared<ThumbRecordingAnalytics>();
    // The recorder is installed as the shared analytics instance for the whole loop, and it is
    // reset at the end.
    AnalyticsManager::setInstance(analytics);
    for (auto idiom : { ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone }) {
        m_delegate->events.clear();
        auto browser = makeBrowser(idiom, thumbPageBookData(), { "3" });
        // Both paths lead to page 40. On the iPad it is section 1, item 0. On the iPhone strip
        // every page is in section 0 and page 40 is item 2.
        const ui::IndexPath path = idiom == ui::UserInterfaceIdiom::Pad ? ui::IndexPath { 1, 0 } : ui::IndexPath { 0, 2 };
        ASSERT_TRUE(browser->collectionView()->simulateTapOnItem(path));
        EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "page:40" }));
    }
    // One live-data event per tap, two taps in all, one on each idiom.
    EXPECT_EQ(analytics->live, (std::vector<std::string> { "thumbnail_data_live", "thumbnail_data_live" }));
    // The shared instance is cleared so later tests do not report into this recorder.
    AnalyticsManager::setInstance(nullptr);
}

TEST_F(ThumbnailBrowserTest, TheGoToFieldFindsThePageOrAlerts)
{
    auto browser = makeBrowser(ui::UserInterfaceIdiom::Pad, thumbPageBookData(), { "3" });
    uitest::showInWindow(browser);
    struct Case {
        const char* typed;
        const char* event;
        const char* alert;
    };
    // "IV" matches "iv" regardless of case and opens page 3. Empty text asks for a page number. "
    // 7" keeps its space, which the browser lookup does not match, so it is reported as an invalid
    // number.
    for (auto c : { Case { "IV", "page:3", nullptr }, Case { "", nullptr, "PLEASE_ENTER_PAGE_NUMBER_ALERT" },
             Case { " 7", nullptr, "PLEASE_ENTER_VALID_PAGE_NUMBER_ALERT" } }) {
        m_delegate->events.clear();
        auto& field = *browser->searchTextField();
        field.setText(c.typed);
        // Calls the Return-key handler directly instead of simulating a key press.
        browser->shouldReturn(field);
        // The field is emptied whether a page was found or an alert was shown.
        EXPECT_EQ(field.text(), "") << "cleared after each go-to";
        if (c.event)
            EXPECT_EQ(m_delegate->events, (std::vector<std::string> { c.event }));
        else
            EXPECT_TRUE(m_delegate->events.empty()) << c.typed;
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(browser->presentedViewController());
        if (!c.alert) {
            EXPECT_FALSE(alert) << c.typed;
            continue;
        }
        ASSERT_TRUE(alert) << c.typed;
        EXPECT_EQ(alert->alertTitle(), TOCConstants::localized("ERROR_ALERT_TITLE"));
        EXPECT_EQ(alert->message(), TOCConstants::localized(c.alert));
        // Each alert has a single OK action.
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_TRUE(alert->tapActionWithTitle(TOCConstants::localized("OK")));
        // Lets the dismissal finish, so the next case sees no alert left over from this one.
        base::RunLoop::main().advanceBy(1);
    }
    // Removes the browser from the window so later tests start with an empty window.
    uitest::showInWindow(nullptr);
}

TEST_F(ThumbnailBrowserTest, TheIphoneStripListsEveryPageAndMarksTheCurrentOne)
{
    auto browser = makeBrowser(ui::UserInterfaceIdiom::Phone, thumbPageBookData(), { "40" });
    ASSERT_TRUE(browser->mainView()) << "built once viewDidLoad has returned";
    // Page 40 is at index 2 of the flattened page list, which is the iPhone strip's order.
    EXPECT_EQ(browser->pageIndex(), 2);
    EXPECT_EQ(browser->totalPageArray(), (std::vector<std::string> { "3", "12", "40" }));
    auto& strip = *browser->collectionView();
    // The iPhone strip puts all pages of all chapters in one section: three items here.
    EXPECT_EQ(strip.numberOfSections(), 1);
    EXPECT_EQ(strip.numberOfItemsInSection(0), 3);
    auto forty = cellAt(*browser, { 0, 2 });
    auto three = cellAt(*browser, { 0, 0 });
    ASSERT_TRUE(forty && three);
    EXPECT_TRUE(isMarked(*forty));
    EXPECT_FALSE(isMarked(*three));
    EXPECT_EQ(forty->chapterTitleLabel()->text(), "Rain");
    // Page 40 is the first page of "Rain", so that cell carries the chapter title, coloured as
    // selected.
    EXPECT_EQ(forty->chapterTitleLabel()->textColor(), ui::Color::green()) << "the current page's chapter";
    EXPECT_EQ(three->chapterTitleLabel()->textColor(), ui::Color::blue());
    EXPECT_EQ(browser->backButton()->accessibilityIdentifier(), THUMBNAIL_IPHONE_BACK_BTN);
    // The iPhone back button closes the browser through the delegate's close callback.
    ASSERT_TRUE(uitest::tap(*browser->backButton()));
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "close" }));
}

TEST_F(ThumbnailBrowserTest, EmptyDataOpensWithoutScrollingPastTheEnd)
{
    for (auto idiom : { ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone }) {
        // Selecting "1" matches no page in empty data, and opening must still leave the content
        // offset at the origin.
        auto browser = makeBrowser(idiom, base::Value::List {}, { "1" });
        EXPECT_EQ(browser->displayNumberOfLastPage(), "");
        EXPECT_EQ(browser->collectionView()->contentOffset(), (ui::Point {}));
        // With no last page the label shows only the "/" separator.
        EXPECT_EQ(browser->pageLabel()->text(), "/");
    }
}

TEST_F(ThumbnailBrowserTest, SubmittedPagesAloneAreShownAndFound)
{
    // Page 40 is shown selected, while pages 40 and 12 are the submitted ones.
    auto browser = makeBrowser(ui::UserInterfaceIdiom::Pad, thumbPageBookData(), { "40" }, { "40", "12" });
    EXPECT_EQ(browser->collectionView()->numberOfSections(), 2);
    // Of "Clouds" only page 12 was submitted, so its section holds one item.
    EXPECT_EQ(browser->collectionView()->numberOfItemsInSection(0), 1) << "page 3 was not submitted";
    // "iv" is page 3, which was not submitted.
    EXPECT_FALSE(browser->isPageNumberAvailble("iv"));
    EXPECT_TRUE(browser->isPageNumberAvailble("12"));
}

TEST_F(ThumbnailBrowserTest, TheIphonePageKeepsItsLayoutThroughATurn)
{
    // Presented over a screen as the reader presents it, then turned with that screen.
    auto& environment = ui::Environment::current();
    environment.setIdiom(ui::UserInterfaceIdiom::Phone);
    environment.setScreenSize({ 375, 812 });
    // Unlike makeBrowser, the browser is presented over a host on a 375×812 iPhone screen, so size
    // transitions reach it through the host.
    auto host = ui::ViewController::create();
    uitest::showInWindow(host);
    auto browser = LXThumbnailViewController::create();
    browser->setDataArray(thumbPageBookData());
    browser->selectPageAt("40");
    browser->setThemeVo(m_theme);
    browser->setDelegate(m_delegate);
    browser->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    host->presentViewController(browser, false);
    uitest::completePresentations();
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(browser->mainView());
    auto& root = *browser->view();
    // Going portrait, landscape and back to portrait checks that the layout returns to its first
    // state after a round trip.
    for (auto orientation : { ui::Orientation::Portrait, ui::Orientation::LandscapeLeft, ui::Orientation::Portrait }) {
        SCOPED_TRACE(static_cast<int>(orientation));
        environment.rotateTo(orientation);
        // The size change goes through the host. The run-loop step and settleLayout let the
        // transition and the layout passes finish before measuring.
        uitest::transitionToSize(host, environment.screenSize());
        base::RunLoop::main().advanceBy(1);
        uitest::settleLayout();
        const ui::Size screen = environment.screenSize();
        ASSERT_EQ(root.bounds().size, screen);

        // The page lies inside the root's margins and safe area, the title bar on top, the
        // go-to bar at the bottom, the strip between them.
        const ui::Rect page = browser->mainView()->frame();
        const ui::EdgeInsets margins = root.layoutMargins();
        const ui::EdgeInsets safe = root.safeAreaInsets();
        // The page starts at the left margin and below the top safe inset. It spans the width less
        // both margins and the height less both safe insets.
        EXPECT_EQ(page, (ui::Rect { margins.left, safe.top, screen.width - margins.left - margins.right,
                            screen.height - safe.top - safe.bottom }));
        auto& strip = *browser->collectionView();
        // The go-to bar is the search field's grandparent. It is 60 tall across the whole page at
        // its bottom.
        const ui::Rect bar = browser->searchTextField()->superview()->superview()->frame();
        EXPECT_EQ(bar, (ui::Rect { 0, page.height() - 60, page.width(), 60 }));
        // The strip starts 10 in and 44 down, below the title bar. It is 50 narrower than the
        // page, and its height leaves room for the title bar, the 60 go-to bar and an 8 gap.
        EXPECT_EQ(strip.frame(), (ui::Rect { 10, 44, page.width() - 50, page.height() - 44 - 60 - 8 }));
        const auto field = browser->searchTextField()->convertRectTo(browser->searchTextField()->bounds(), browser->mainView().get());
        const auto label = browser->pageLabel()->convertRectTo(browser->pageLabel()->bounds(), browser->mainView().get());
        // The field is 37 wide and the page label starts exactly where it ends, so the pair can be
        // centred as one group.
        EXPECT_DOUBLE_EQ(field.width(), 37);
        EXPECT_DOUBLE_EQ(label.minX(), field.maxX());
        EXPECT_DOUBLE_EQ((field.minX() + label.maxX()) / 2, page.width() / 2) << "the go-to group is centred";

        // The slider stands upright along the strip, 24 shorter, 12 above the page's middle,
        // as far from the middle as the orientation asks.
        auto& slider = *browser->slider();
        // The bounds are the length along the strip by 30. Because the frame's height equals that
        // length, the slider has been turned a quarter.
        EXPECT_EQ(slider.bounds().size, (ui::Size { strip.frame().height() - 24, 30 }));
        // The slider's centre sits 12 above the page's middle.
        EXPECT_DOUBLE_EQ(slider.center().y, page.height() / 2 - 12);
        // The horizontal place comes from sliderOffsetFor for this orientation and screen width,
        // measured from the page's middle.
        EXPECT_DOUBLE_EQ(slider.center().x,
            page.width() / 2 + LXThumbnailViewController::sliderOffsetFor(orientation, screen.width, false));
        EXPECT_NEAR(slider.frame().height(), strip.frame().height() - 24, 0.5) << "turned upright";

        // Three thumbnails to a row upright, the tablet's size sideways; all inside the strip.
        const auto size = strip.layoutAttributesForItemAtIndexPath({ 0, 0 })->frame.size;
        // Landscape uses a fixed 125×194 thumbnail. Portrait fits three to a row with 2 to spare
        // per item.
        if (ui::isLandscape(orientation))
            EXPECT_EQ(size, (ui::Size { 125, 194 }));
        else
            EXPECT_DOUBLE_EQ(size.width, strip.frame().width() / 3 - 2);
        // Every visible cell must end inside the strip's width, with half a point of tolerance.
        for (const auto& cell : strip.visibleCells())
            EXPECT_LE(cell->frame().maxX(), strip.frame().width() + 0.5);
        EXPECT_FALSE(root.needsLayout()) << "the layout comes to rest";
    }
}

TEST(ThumbnailSlider, TheIphoneSliderSitsBesideTheStripByOrientation)
{
    // For each orientation and screen width, these pin the offset from the page's middle.
    EXPECT_EQ(LXThumbnailViewController::sliderOffsetFor(ui::Orientation::Portrait, 375, false), 167.5);
    EXPECT_EQ(LXThumbnailViewController::sliderOffsetFor(ui::Orientation::LandscapeLeft, 812, false), 354);
    EXPECT_EQ(LXThumbnailViewController::sliderOffsetFor(ui::Orientation::LandscapeRight, 667, false), 309.5);
    // Passing true flips the sign and puts the slider the same distance to the other side: −167.5
    // against 167.5.
    EXPECT_EQ(LXThumbnailViewController::sliderOffsetFor(ui::Orientation::Portrait, 375, true), -167.5);
}

class ThumbnailNavigatorTest : public testing::ReaderTest {
protected:
    std::shared_ptr<LXFixedEpubThumbnailViewController> makeNavigator(
        base::Value data, int64_t total, int64_t active, bool back = false, bool forward = true)
    {
        // Every navigator test uses a 375×667 iPhone screen and a fresh default theme.
        ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Phone);
        ui::Environment::current().setScreenSize({ 375, 667 });
        auto navigator = LXFixedEpubThumbnailViewController::create(std::move(data), std::make_shared<LXMVThemeVO>());
        navigator->setDelegate(m_delegate);
        navigator->setActivePageNumber(active);
        // Every navigator shows "3" as the active display number, whatever the active page is.
        navigator->setActiveDisplayNumber("3");
        navigator->setTotalNumberOfPages(total);
        // The history states are given before the view appears, and
        // HistoryButtonsKeepTheStatesGivenBeforeShowing relies on that order.
        navigator->enablePreviousPageHistory(back);
        navigator->enableNextPageHistory(forward);
        // The strip shows over the page, at the bottom of the screen.
        auto& environment = ui::Environment::current();
        // The view is added to the key window rather than presented, so the appearance callbacks
        // are called by hand, around one layout pass.
        auto window = environment.keyWindow() ? environment.keyWindow() : environment.makeKeyWindow();
        window->addSubview(navigator->view());
        navigator->viewWillAppear(false);
        navigator->view()->layoutIfNeeded();
        navigator->viewDidAppear(false);
        return navigator;
    }

    // Sets the slider's value and then runs its change handler, as a drag would. The release is a
    // separate step.
    static void slideTo(LXFixedEpubThumbnailViewController& navigator, double value)
    {
        navigator.slider()->setValue(value);
        navigator.sliderValueChanged();
    }

    std::shared_ptr<ThumbRecordingDelegate> m_delegate = std::make_shared<ThumbRecordingDelegate>();
};

TEST_F(ThumbnailNavigatorTest, SliderPositionsLandOnTheirPages)
{
    auto navigator = makeNavigator(thumbEpubData(11), 11, 4);
    // Active position 4 of 11 starts the slider at 4 / (11 − 1) = 0.4.
    EXPECT_EQ(navigator->slider()->value(), 0.4);
    // The bar is 90 tall and sits at the bottom of the screen: 667 − 90 = 577.
    EXPECT_EQ(navigator->view()->frame(), (ui::Rect { 0, 577, 375, 90 }));
    // Eleven pages end at display "9", so the total reads "/9".
    EXPECT_EQ(navigator->totalPageNumberLabel()->text(), "/9");
    EXPECT_EQ(navigator->gotoTextField()->text(), "3");
    // The bubble is hidden until the slider moves.
    EXPECT_TRUE(navigator->sliderLabel()->isHidden());
    struct Case {
        double value;
        const char* bubble;
        const char* src;
    };
    // 0.45 rounds to position 5, shown as "4", with source p5.xhtml. 1.0 is position 10, shown as
    // "9". 0.0 is position 0, shown as "i". Releasing opens that position's source.
    for (auto c : { Case { 0.45, "Page 4", "src:p5.xhtml" }, Case { 1.0, "Page 9", "src:p10.xhtml" },
             Case { 0.0, "Page i", "src:p0.xhtml" } }) {
        m_delegate->events.clear();
        slideTo(*navigator, c.value);
        EXPECT_FALSE(navigator->sliderLabel()->isHidden());
        EXPECT_EQ(navigator->sliderLabel()->text(), c.bubble);
        navigator->sliderReleased();
        EXPECT_EQ(m_delegate->events, (std::vector<std::string> { c.src }));
    }
}

TEST_F(ThumbnailNavigatorTest, TheBubbleStaysOnScreenAndRisesOverTheKeyboard)
{
    auto navigator = makeNavigator(thumbEpubData(11), 11, 0);
    // The bubble rests 40 above the bar's top: 667 − 90 − 40 = 537.
    const double restingY = 667 - 90 - 40;
    EXPECT_EQ(navigator->sliderLabel()->frame(), (ui::Rect { 100, restingY, 90, 33 }));
    slideTo(*navigator, 0.0);
    // At the left end the bubble is held 3 from the screen edge.
    EXPECT_EQ(navigator->sliderLabel()->frame().origin.x, 3);
    slideTo(*navigator, 1.0);
    // At the right end the 90-wide bubble is held 3 from the edge: 375 − 93 = 282.
    EXPECT_EQ(navigator->sliderLabel()->frame().origin.x, 375 - 93);
    EXPECT_EQ(navigator->sliderLabel()->frame().origin.y, restingY);

    base::NotificationCenter::defaultCenter().post(ui::KeyboardWillShowNotification, nullptr,
        base::Value::Dictionary { { ui::KeyboardFrameEndUserInfoKey,
            base::Value::Dictionary { { "x", 0 }, { "y", 367 }, { "width", 375 }, { "height", 300 } } } });
    EXPECT_TRUE(navigator->isKeyboardOpen());
    // The bar's bottom constraint moves up by the keyboard's height.
    EXPECT_EQ(navigator->thumbnailViewBottomConstraint()->constant(), -300);
    slideTo(*navigator, 0.5);
    // While the keyboard is open the bubble rises by the same 300, to 237.
    EXPECT_EQ(navigator->sliderLabel()->frame().origin.y, 667 - 90 - 40 - 300);
    base::NotificationCenter::defaultCenter().post(ui::KeyboardWillHideNotification, nullptr, base::Value());
    EXPECT_FALSE(navigator->isKeyboardOpen());
    // When the keyboard hides, the bar returns to the screen's bottom.
    EXPECT_EQ(navigator->thumbnailViewBottomConstraint()->constant(), 0);
}

TEST_F(ThumbnailNavigatorTest, OnePageAndPagelessPositionsAreSafe)
{
    auto single = makeNavigator(thumbEpubData(1), 1, 0);
    // One page gives the slider no range. The start value is 0 rather than a division by zero.
    EXPECT_EQ(single->slider()->value(), 0.0) << "no division by zero";
    slideTo(*single, 0.8);
    // With one page every slider value rounds to position 0, shown as "i".
    EXPECT_EQ(single->sliderLabel()->text(), "Page i");

    // More positions than pages: the last positions have no page and releasing there does nothing.
    auto sparse = makeNavigator(thumbEpubData(3), 20, 0);
    slideTo(*sparse, 1.0);
    EXPECT_EQ(sparse->sliderLabel()->text(), "Page ");
    sparse->sliderReleased();
    EXPECT_TRUE(m_delegate->events.empty());
}

TEST_F(ThumbnailNavigatorTest, HistoryButtonsKeepTheStatesGivenBeforeShowing)
{
    auto navigator = makeNavigator(thumbEpubData(3), 3, 0, true, false);
    // Back was enabled and forward disabled before showing, so the buttons are opaque and half
    // transparent respectively.
    EXPECT_EQ(navigator->prevButton()->alpha(), 1.0);
    EXPECT_EQ(navigator->nextButton()->alpha(), 0.5);
    EXPECT_FALSE(navigator->nextButton()->isUserInteractionEnabled());
    navigator->enableNextPageHistory(true);
    // Once shown, the navigator only stores a new flag and does not redraw the button.
    EXPECT_EQ(navigator->nextButton()->alpha(), 0.5) << "later calls only store the flag";
    // The previous button reports the navigator's own back callback, not the browser's.
    ASSERT_TRUE(uitest::tap(*navigator->prevButton()));
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "navigatorBack" }));
}

TEST_F(ThumbnailNavigatorTest, GoToRemovesSpacesAndAlertsOnEmptyText)
{
    auto navigator = makeNavigator(thumbEpubData(11), 11, 0);
    // The navigator is shown in the window before an alert is expected from it.
    uitest::showInWindow(navigator);
    auto& field = *navigator->gotoTextField();
    field.setText("I I");
    // "I I" loses its space and matches "ii" regardless of case. That is position 1, so p1.xhtml
    // opens.
    navigator->shouldReturn(field);
    EXPECT_EQ(m_delegate->events, (std::vector<std::string> { "src:p1.xhtml" }));
    field.setText("");
    // Empty text asks for a page number through an alert instead of opening anything.
    navigator->shouldReturn(field);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigator->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), TOCConstants::localized("PLEASE_ENTER_PAGE_NUMBER_ALERT"));
    alert->tapActionWithTitle(TOCConstants::localized("OK"));
    // Lets the alert's dismissal finish before the window is cleared.
    base::RunLoop::main().advanceBy(1);
    uitest::showInWindow(nullptr);
}

// The bar's row under the slider: the history buttons at its ends, the go-to field as wide
// as its text (at most 41) and the page label after it; the row follows the bar's width and
// the field's text, without a conflicting constraint.
TEST_F(ThumbnailNavigatorTest, TheBarsRowFollowsTheFieldsTextAndTheBarsWidth)
{
    // Collects layout-conflict reports made during the test. They are checked at its end.
    testing::LayoutConflictLog conflicts;
    auto navigator = makeNavigator(thumbEpubData(11), 11, 4);
    auto& field = *navigator->gotoTextField();
    auto& row = *field.superview();
    // The row's width is the field's width plus 120, and the row is centred in the bar. With a bar
    // of 375 and a field of 30 it starts at (375 − 30 − 120) / 2 = 112.5 and is 150 wide. The
    // buttons are 40 wide, and the field starts at 41.
    auto expectRow = [&](double barWidth, double fieldWidth) {
        uitest::settleLayout();
        EXPECT_EQ(navigator->thumbnailMainView()->frame(), (ui::Rect { 0, 0, barWidth, 90 }));
        EXPECT_EQ(navigator->slider()->frame(), (ui::Rect { 10, 10, barWidth - 20, 30 }));
        EXPECT_EQ(row.frame(), (ui::Rect { (barWidth - fieldWidth - 120) / 2, 40, fieldWidth + 120, 45 }));
        EXPECT_EQ(navigator->prevButton()->frame(), (ui::Rect { 0, 0, 40, 45 }));
        EXPECT_EQ(navigator->nextButton()->frame(), (ui::Rect { fieldWidth + 80, 0, 40, 45 }));
        EXPECT_EQ(field.frame(), (ui::Rect { 41, 0, fieldWidth, 45 }));
        EXPECT_EQ(navigator->totalPageNumberLabel()->frame(), (ui::Rect { 41 + fieldWidth, 0, 40, 44 }));
    };
    // The field starts with the active display number "3", which is narrower than the cap of 41.
    const double shortText = field.intrinsicContentSize().width;
    ASSERT_LT(shortText, 41);
    expectRow(375, shortText);

    // Typing widens the field with its text until it is 41 wide, and a cleared field
    // narrows it again.
    ASSERT_TRUE(uitest::type(field, "xviii"));
    const double typed = field.intrinsicContentSize().width;
    ASSERT_GT(typed, shortText);
    expectRow(375, std::min(41.0, typed));
    // Longer text passes 41, so the field stops at 41.
    ASSERT_TRUE(uitest::type(field, "xxxviii"));
    ASSERT_GT(field.intrinsicContentSize().width, 41);
    expectRow(375, 41);
    ASSERT_TRUE(field.simulateClear());
    // Clearing narrows the field back to the empty text's own width.
    expectRow(375, field.intrinsicContentSize().width);

    // A wider band (the screen turned) lays the bar out along it.
    navigator->view()->setFrame({ 0, 285, 667, 90 });
    expectRow(667, field.intrinsicContentSize().width);
    // No constraint conflicted at any point in the test.
    EXPECT_TRUE(conflicts.empty()) << conflicts.text();
}

} // namespace
} // namespace lectoro::contentstest
