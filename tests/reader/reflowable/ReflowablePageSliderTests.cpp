/*
 * Exercises ReflowablePageSlider, the vertical slider of a scrolled reflowable book, against a
 * fake renderer that records navigation calls. The slider works in one of two units. Content
 * points apply once chapters are measured through didBookChaptersProcessSuccessfully and the
 * book's content is loaded; otherwise it uses CFI positions, counted per chapter by the test book.
 * Tests cover building the bar and its pop-up per device and direction, growing the track as
 * chapters are measured, moving the thumb and percentage from content positions and CFIs, mapping
 * a slider value back to a chapter and a navigation target, and the pop-up's text while dragging.
 * Animations and delayed work run by advancing the main run loop.
 */
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowableSliderPopUpView.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "companion/testing/FakeRenderer.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "tests/reader/reflowable/ReflowableTestSupport.h"

namespace lectoro::reflowabletest {
namespace {

// Records each chapter asked for a title and returns "Chapter " plus its href, so pop-up titles
// can be matched to chapters.
class SliderHost : public ReflowablePageSliderDelegate {
public:
    std::shared_ptr<ui::View> sliderHostView() override { return view; }
    std::string updateChapterTitleForChapter(const EPUBChapterVO& chapter) override
    {
        titledChapters.push_back(chapter.href);
        return "Chapter " + chapter.href;
    }
    // Tests that need another frame or size replace this view before building a slider.
    std::shared_ptr<ui::View> view = ui::View::create({ 0, 0, 375, 667 });
    std::vector<std::string> titledChapters;
};

class ReflowablePageSliderTest : public ReflowableTest {
protected:
    void SetUp() override
    {
        ReflowableTest::SetUp();
        theme = std::make_shared<LXMVThemeVO>();
        theme->setThumbnail_slider_slider_color(ui::Color::fromRGB255(10, 20, 30));
        renderer = companion::testing::FakeRenderer::create();
        metrics = std::make_shared<ReflowableChapterMetrics>();
    }

    // Each call builds a new slider on the shared host, theme, renderer and metrics and turns the
    // vertical slider on; without that, viewForSliderBar is empty.
    void makeSlider(std::shared_ptr<EPUBBookVO> newBook)
    {
        book = std::move(newBook);
        slider = std::make_unique<ReflowablePageSlider>(host, theme, renderer, metrics);
        slider->setBook(book);
        slider->enableDisableVerticalSlider(true);
    }

    // Chapters of the given content sizes, measured in order, content points in use.
    void measure(const std::vector<int64_t>& sizes)
    {
        // The content-point tests set this flag; the CFI-unit tests leave it unset.
        book->isBookContentLoaded = true;
        for (size_t index = 0; index < sizes.size(); ++index)
            slider->didBookChaptersProcessSuccessfully(static_cast<int64_t>(index), sizes[index], false);
    }

    // Targets in call order, read from the first argument of every navigateToPageNumber call the
    // fake renderer saw.
    std::vector<std::string> navigations() const
    {
        std::vector<std::string> targets;
        for (const auto& call : renderer->callsNamed("navigateToPageNumber"))
            targets.push_back(*call.arguments.at(0).asString());
        return targets;
    }

    SliderHost host;
    std::shared_ptr<LXMVThemeVO> theme;
    std::shared_ptr<companion::testing::FakeRenderer> renderer;
    std::shared_ptr<ReflowableChapterMetrics> metrics;
    std::shared_ptr<EPUBBookVO> book;
    std::unique_ptr<ReflowablePageSlider> slider;
};

TEST_F(ReflowablePageSliderTest, BuildPlacesTheSliderByDeviceAndDirection)
{
    struct BuildCase {
        bool pad;
        bool rightToLeft;
        double top;
        double width;
        double trailing;
        double popUpWidth;
    };
    const BuildCase cases[] = {
        // Inward from the trailing edge: the safe area there and three offset bases.
        { false, false, 60, 40, 4 + 30, 250 },
        { false, true, 60, 40, 4 + 18, 250 },
        { true, false, 80, 50, 4 + 45, 300 },
        { true, true, 80, 50, 4 + 30, 300 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << "pad " << testCase.pad << " rtl " << testCase.rightToLeft);
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        environment().setLayoutDirection(
            testCase.rightToLeft ? ui::LayoutDirection::RightToLeft : ui::LayoutDirection::LeftToRight);
        // A new host view per case keeps the previous case's bar out of this case's subviews.
        host.view = ui::View::create({ 0, 0, 375, 667 });
        host.view->setSafeAreaInsets(ui::EdgeInsets { 0, 0, 0, 4 });
        makeSlider(makeReflowableBook({ 2 }));
        auto sliderView = slider->viewForSliderBar();
        ASSERT_TRUE(sliderView);
        EXPECT_EQ(sliderView->superview(), host.view);
        // A new bar starts hidden, with no thumb image, a hidden percentage label and no completed
        // value. Its bottom is at least 50 points, while its top and width depend only on the
        // device.
        EXPECT_TRUE(sliderView->isHidden());
        EXPECT_FALSE(sliderView->isSliderThumbImageEnabled());
        EXPECT_TRUE(sliderView->percentageLabel()->isHidden());
        EXPECT_FALSE(slider->sliderCompletedValue());
        EXPECT_EQ(slider->topConstraintForVerticalSliderView()->constant(), testCase.top);
        EXPECT_EQ(slider->widthConstraintForVerticalSliderView()->constant(), testCase.width);
        EXPECT_EQ(slider->bottomConstraintForVerticalSliderView()->constant(), 50);
        EXPECT_EQ(slider->bottomConstraintForVerticalSliderView()->relation(),
            ui::LayoutRelation::GreaterThanOrEqual);
        EXPECT_EQ(slider->rightConstraintForVerticalSliderView()->constant(), testCase.trailing);
        // The pop-up is built with the bar, transparent, 250 points wide on a phone and 300 on a
        // pad.
        auto popUp = slider->reflowableSliderPopUpView();
        ASSERT_TRUE(popUp);
        EXPECT_EQ(popUp->alpha(), 0);
        EXPECT_EQ(
            popUp->widthAnchor().item()->constraintWithFirstAttribute(ui::LayoutAttribute::Width)->constant(),
            testCase.popUpWidth);
    }
}

TEST_F(ReflowablePageSliderTest, PaginatedBooksHaveNoSliderAndRebuildingLeavesOne)
{
    makeSlider(makeReflowableBook({ 2, 2 }));
    slider->addSliderBarForReflowableBook();
    // Building the bar again replaces it rather than adding a second one.
    slider->addSliderBarForReflowableBook();
    int sliders = 0;
    for (const auto& subview : host.view->subviews())
        sliders += subview->className() == "SliderBarView";
    EXPECT_EQ(sliders, 1);

    // Turning the vertical slider off removes the bar from the host and clears the view.
    slider->enableDisableVerticalSlider(false);
    EXPECT_FALSE(slider->viewForSliderBar());
    for (const auto& subview : host.view->subviews())
        EXPECT_NE(subview->className(), "SliderBarView");
}

TEST_F(ReflowablePageSliderTest, OneChapterGetsItsWholeTrackAtOnce)
{
    struct TrackCase {
        bool pad;
        double viewHeight;
        double length;
    };
    for (const auto& testCase : { TrackCase { false, 667, 557 }, TrackCase { true, 768, 622 } }) {
        environment().setIdiom(testCase.pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        host.view = ui::View::create({ 0, 0, 500, testCase.viewHeight });
        makeSlider(makeReflowableBook({ 5 }));
        // With one chapter, its first measurement completes the track at once, with no animation.
        // The bottom constant becomes the host height less 110 points on a phone (667 to 557) or
        // less 146 on a pad (768 to 622), and the container is 40 points shorter.
        slider->didBookChaptersProcessSuccessfully(0, 1000, false);
        EXPECT_FALSE(slider->viewForSliderBar()->isHidden());
        EXPECT_EQ(slider->bottomConstraintForVerticalSliderView()->constant(), testCase.length);
        EXPECT_EQ(slider->viewForSliderBar()->sliderContainerVewHeight()->constant(), testCase.length - 40);
    }
}

TEST_F(ReflowablePageSliderTest, ManyChaptersGrowTheTrackByEqualSharesLater)
{
    makeSlider(makeReflowableBook({ 1, 1, 1, 1 }));
    // Full track length for the 667-point phone host.
    const double length = 667 - 110;
    for (int measured = 0; measured < 4; ++measured) {
        // Each measurement animates the bottom constant toward its next quarter. Before the run
        // loop advances it holds the previous quarter (50, the starting value, for the first); 0.3
        // s later it reaches length × (measured + 1) / 4. For measured 1 that is 139.25, then
        // 278.5.
        slider->didBookChaptersProcessSuccessfully(measured, 100, false);
        EXPECT_FALSE(slider->sliderCompletedValue());
        EXPECT_EQ(slider->bottomConstraintForVerticalSliderView()->constant(),
            measured == 0 ? 50 : length * measured / 4);
        base::RunLoop::main().advanceBy(0.3);
        EXPECT_DOUBLE_EQ(
            slider->bottomConstraintForVerticalSliderView()->constant(), length * (measured + 1) / 4);
        EXPECT_DOUBLE_EQ(slider->viewForSliderBar()->sliderContainerVewHeight()->constant(),
            length * (measured + 1) / 4 - 40);
    }
    // A report past the chapter count changes nothing.
    slider->didBookChaptersProcessSuccessfully(4, 100, false);
    base::RunLoop::main().advanceBy(1);
    EXPECT_DOUBLE_EQ(slider->bottomConstraintForVerticalSliderView()->constant(), length);
    // Chapters measured again without the count starting over keep the track on the screen.
    for (int measured = 1; measured < 4; ++measured)
        slider->didBookChaptersProcessSuccessfully(measured, 100, false);
    base::RunLoop::main().advanceBy(1);
    EXPECT_DOUBLE_EQ(slider->bottomConstraintForVerticalSliderView()->constant(), length);
    EXPECT_DOUBLE_EQ(slider->viewForSliderBar()->sliderContainerVewHeight()->constant(), length - 40);
    // The chapter sizes were kept for the content-point positions.
    EXPECT_EQ(metrics->metricForChapter(3).bookContentSizeTillChapter, 300);
}

TEST_F(ReflowablePageSliderTest, CountedPositionsSizeTheTrackAndStyleTheSliderLater)
{
    makeSlider(makeReflowableBook({ 10, 10, 10 }));
    // A CFI count of 30 completes the slider at once: shown, completed, maximum 30, full 557-point
    // track. The thumb image, the theme colour on thumb, track and label, and the shown percentage
    // label come only 0.3 s later.
    slider->bookCFIsLoadingCompleted(30);
    auto sliderView = slider->viewForSliderBar();
    EXPECT_FALSE(sliderView->isHidden());
    EXPECT_TRUE(slider->sliderCompletedValue());
    EXPECT_EQ(sliderView->pageSlider()->maximumValue(), 30);
    EXPECT_EQ(slider->bottomConstraintForVerticalSliderView()->constant(), 557);
    EXPECT_FALSE(sliderView->isSliderThumbImageEnabled());

    base::RunLoop::main().advanceBy(0.3);
    EXPECT_TRUE(sliderView->isSliderThumbImageEnabled());
    EXPECT_FALSE(sliderView->percentageLabel()->isHidden());
    const ui::Color themeColor = ui::Color::fromRGB255(10, 20, 30);
    EXPECT_EQ(sliderView->pageSlider()->thumbTintColor(), themeColor);
    EXPECT_EQ(sliderView->pageSlider()->minimumTrackTintColor(), themeColor);
    EXPECT_EQ(sliderView->pageSlider()->maximumTrackTintColor(), ui::Color::lightGray());
    EXPECT_EQ(sliderView->percentageLabel()->textColor(), themeColor);
    EXPECT_EQ(sliderView->sliderImageColour(), themeColor);

    // The count is applied again a second later, to a rebuilt slider too.
    slider->addSliderBarForReflowableBook();
    // After a second the rebuilt bar holds the maximum of 30 and is shown, with no new count
    // given.
    base::RunLoop::main().advanceBy(1.0);
    EXPECT_EQ(slider->viewForSliderBar()->pageSlider()->maximumValue(), 30);
    EXPECT_FALSE(slider->viewForSliderBar()->isHidden());
}

TEST_F(ReflowablePageSliderTest, ContentPositionsMoveTheThumbOnceTheMaximumIsKnown)
{
    makeSlider(makeReflowableBook({ 1, 1, 1 }));
    // Chapters of 1000, 2000 and 3000 points, so chapter 1 starts at 1000 and chapter 2 at 3000.
    measure({ 1000, 2000, 3000 });
    base::RunLoop::main().advanceBy(0.3);
    auto pageSlider = slider->viewForSliderBar()->pageSlider();

    slider->didChangeContentPosition(500, 1, 2000, false);
    EXPECT_EQ(pageSlider->value(), 0) << "no position is shown before the maximum is known";

    // The 6000 total sets the maximum; position 500 in chapter 1 is then 1000 + 500 = 1500, which
    // is 25% of 6000.
    slider->bookLoadingCompletedWithContentSize(6000);
    slider->didChangeContentPosition(500, 1, 2000, false);
    EXPECT_EQ(pageSlider->value(), 1500);
    EXPECT_EQ(slider->viewForSliderBar()->percentageLabel()->text(), "25%");

    // The end of the last chapter puts the thumb at the maximum.
    slider->didChangeContentPosition(2400, 2, 3000, false);
    EXPECT_EQ(pageSlider->value(), 6000);
    EXPECT_EQ(slider->viewForSliderBar()->percentageLabel()->text(), "100%");
    // Away from that end the last chapter maps as usual: 3000 before it plus 100.
    slider->didChangeContentPosition(100, 2, 3000, false);
    EXPECT_EQ(pageSlider->value(), 3100);

    // A chapter the book does not have leaves the thumb alone.
    slider->didChangeContentPosition(10, 9, 3000, false);
    EXPECT_EQ(pageSlider->value(), 3100);
}

TEST_F(ReflowablePageSliderTest, CfiChangesMoveTheThumbInCfiUnits)
{
    // Two chapters of 2 and 3 CFI positions, 5 in all, which becomes the maximum below.
    makeSlider(makeReflowableBook({ 2, 3 }));
    slider->bookCFIsLoadingCompleted(5);
    auto pageSlider = slider->viewForSliderBar()->pageSlider();
    // Chapter 1's first position comes after chapter 0's 2, so it lands on 3, and 3 of 5 is 60%;
    // the unmatched CFI below leaves the thumb where it was.
    slider->didChangeBookCFI("/6/1!/4/0");
    EXPECT_EQ(pageSlider->value(), 3);
    EXPECT_EQ(slider->viewForSliderBar()->percentageLabel()->text(), "60%");
    slider->didChangeBookCFI("/99!/4");
    EXPECT_EQ(pageSlider->value(), 3);
    // Content positions only place the thumb at the end of the book in these units.
    slider->didChangeContentPosition(10, 0, 5000, false);
    EXPECT_EQ(pageSlider->value(), 3);
    slider->didChangeContentPosition(10, 1, 300, false);
    EXPECT_EQ(pageSlider->value(), 5);
}

TEST_F(ReflowablePageSliderTest, FindsTheChapterOfAValue)
{
    // CFI counts of 2, 0 and 3 give chapter 1 no positions, while its 50 content points still
    // count.
    makeSlider(makeReflowableBook({ 2, 0, 3 }));
    measure({ 100, 50, 200 });
    struct PointsCase {
        float value;
        const char* href;
        int64_t remainder;
    };
    // In content points each chapter owns values up to and including its end (100 is still ch0
    // with remainder 100), fractions are dropped (100.9 acts as 100), and past the 350-point total
    // no chapter is found.
    const PointsCase pointCases[] = {
        { 0, "ch0.xhtml", 0 },
        { 100, "ch0.xhtml", 100 },
        { 100.9f, "ch0.xhtml", 100 },
        { 101, "ch1.xhtml", 1 },
        { 151, "ch2.xhtml", 1 },
        { 350, "ch2.xhtml", 200 },
        { 351, nullptr, 0 },
    };
    for (const auto& testCase : pointCases) {
        SCOPED_TRACE(testCase.value);
        auto found = slider->getCurrentChapterWithSliderValue(testCase.value);
        if (!testCase.href) {
            EXPECT_FALSE(found.chapter);
            continue;
        }
        ASSERT_TRUE(found.chapter);
        EXPECT_EQ(found.chapter->href, testCase.href);
        EXPECT_EQ(found.remainder, testCase.remainder);
    }

    struct CfiCase {
        float value;
        const char* href;
    };
    // In CFI units ch1 has no positions and is skipped, so 3 through 5 fall in ch2 and 6 is past
    // the end.
    for (const auto& testCase : { CfiCase { 0, "ch0.xhtml" }, CfiCase { 2, "ch0.xhtml" },
             CfiCase { 3, "ch2.xhtml" }, CfiCase { 5, "ch2.xhtml" }, CfiCase { 6, nullptr } }) {
        SCOPED_TRACE(testCase.value);
        auto chapter = slider->getChapterForSliderCFIValue(testCase.value);
        EXPECT_EQ(chapter ? chapter->href : std::string(), testCase.href ? testCase.href : "");
    }

    // Chapter 2 has 2 + 0 positions before it; chapter 1, which has none of its own, gives 0.
    EXPECT_EQ(slider->getSliderCFIValueForChapter(*book->chapters[2]), 2);
    EXPECT_EQ(slider->getSliderCFIValueForChapter(*book->chapters[1]), 0);
    // Indexes outside 0 to 2 give no chapter.
    EXPECT_FALSE(slider->getEpubChapterForIndex(3));
    EXPECT_FALSE(slider->getEpubChapterForIndex(-1));
}

TEST_F(ReflowablePageSliderTest, ReleaseInContentPointsNavigatesToThePosition)
{
    makeSlider(makeReflowableBook({ 1, 1 }));
    measure({ 1000, 2000 });
    auto pageSlider = slider->viewForSliderBar()->pageSlider();
    // Set by hand because no content total is reported in this test.
    pageSlider->setMaximumValue(3000);
    // The slider's own logic, driven in code (the bar it sits in is off screen here).
    ASSERT_TRUE(pageSlider->simulateSlide({ 1250.7 }, true));
    // Running the loop lets the simulated release reach the slider: 1250.7 drops to 1250, which is
    // 250 points into ch1 after ch0's 1000.
    base::RunLoop::main().runUntilIdle();
    // 5000 is past the 3000 points measured, so it adds no navigation.
    slider->didSliderScrollWithValue(5000);
    EXPECT_EQ(navigations(), std::vector<std::string> { "ch1.xhtml#contentPosition250" });

    // A one-chapter book with loaded content but no measured sizes still sends the truncated value
    // as that chapter's content position.
    makeSlider(makeReflowableBook({ 1 }));
    book->isBookContentLoaded = true;
    slider->didSliderScrollWithValue(7777.9f);
    EXPECT_EQ(navigations().back(), "ch0.xhtml#contentPosition7777");
}

TEST_F(ReflowablePageSliderTest, ReleaseInCfiUnitsNavigatesToThePosition)
{
    struct CfiReleaseCase {
        const char* name;
        std::vector<int> cfis;
        const char* coverImage;
        float value;
        const char* target;
    };
    // With chapters of 2 positions each, value 3 is ch1's first position and 3.6 drops to 3. With
    // a cover image, a first chapter of no positions is itself the target, with no CFI fragment.
    const CfiReleaseCase cases[] = {
        { "value 0 behaves as 1", { 2, 2 }, "", 0, "ch0.xhtml#bookCFI/6/0!/4/0" },
        { "value 1", { 2, 2 }, "", 1, "ch0.xhtml#bookCFI/6/0!/4/0" },
        { "value 3", { 2, 2 }, "", 3.6f, "ch1.xhtml#bookCFI/6/1!/4/0" },
        { "one past the list counts as its last entry", { 2, 2 }, "", 5, nullptr },
        { "further past the list goes nowhere", { 2, 2 }, "", 9, nullptr },
        { "an empty list goes nowhere", {}, "", 1, nullptr },
        { "first position after a cover chapter", { 0, 2 }, "cover.jpg", 1, "ch0.xhtml" },
        { "first position with no cover image", { 0, 2 }, "", 1, "ch1.xhtml#bookCFI/6/1!/4/0" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh slider per case, with that case's CFI counts and cover image name.
        makeSlider(makeReflowableBook(testCase.cfis));
        book->coverImageName = testCase.coverImage;
        auto target = slider->navigationTargetForSliderValue(testCase.value);
        EXPECT_EQ(target.value_or("<none>"), testCase.target ? testCase.target : "<none>");
    }

    // One past the end still lands on the last position where a chapter holds it.
    makeSlider(makeReflowableBook({ 2, 2 }));
    EXPECT_EQ(slider->navigationTargetForSliderValue(4).value_or(""), "ch1.xhtml#bookCFI/6/1!/4/1");

    renderer->clearCalls();
    // A release sends the target that navigationTargetForSliderValue gives; 40 has none, so the
    // count stays at one.
    slider->didSliderScrollWithValue(3);
    EXPECT_EQ(navigations(), std::vector<std::string> { "ch1.xhtml#bookCFI/6/1!/4/0" });
    slider->didSliderScrollWithValue(40);
    EXPECT_EQ(navigations().size(), 1u);
}

TEST_F(ReflowablePageSliderTest, DraggingShowsTheChapterAndPageInThePopUp)
{
    makeSlider(makeReflowableBook({ 1, 1 }));
    measure({ 2000, 3000 });
    // Chapter 0 has 4 pages recorded and, through the guide below, is marked as the cover.
    metrics->recordChapterPageCount(0, 4);
    book->guides.push_back({ "ch0.xhtml", "cover", "Cover" });
    auto popUp = slider->reflowableSliderPopUpView();

    slider->movesSlider(2000 + 700);
    // Dragging fades the pop-up fully in.
    EXPECT_EQ(popUp->alpha(), 1);
    EXPECT_EQ(popUp->chapterNameLabel()->text(), "Chapter ch1.xhtml");
    // 700 points into the chapter at 667 points a page: its second page, after 4.
    EXPECT_EQ(popUp->chapterLabel()->text(), "Page 6");

    slider->movesSlider(10);
    EXPECT_EQ(popUp->chapterNameLabel()->text(), "Chapter ch0.xhtml");
    EXPECT_EQ(popUp->chapterLabel()->text(), "") << "a cover chapter has no page";

    host.view->setFrame({ 0, 0, 375, 0 });
    slider->movesSlider(2100);
    EXPECT_EQ(popUp->chapterLabel()->text(), "") << "a view of no height has no pages";

    // Letting go fades the pop-up out.
    slider->didSliderScrollWithValue(2100);
    EXPECT_EQ(popUp->alpha(), 0);
}

// Dragged to the last chapter before any other was read: its number in the book comes from
// the renderer's counts of every chapter, and none is shown while they are not known (a
// new layout under way) rather than one of the old layout.
TEST_F(ReflowablePageSliderTest, ThePopUpNumbersAChapterNotVisitedByTheRenderersCounts)
{
    makeSlider(makeReflowableBook({ 1, 1, 1 }));
    // Chapter 2 starts at 2000 + 3000 = 5000 points; with no page counts recorded, its pop-up page
    // stays empty.
    measure({ 2000, 3000, 4000 });
    auto popUp = slider->reflowableSliderPopUpView();
    slider->movesSlider(5000 + 700);
    EXPECT_EQ(popUp->chapterNameLabel()->text(), "Chapter ch2.xhtml");
    EXPECT_EQ(popUp->chapterLabel()->text(), "");

    metrics->replaceChapterPageCounts({ 3, 5, 6 });
    slider->movesSlider(5000 + 700);
    // 700 points into the chapter at 667 points a screen: its second, after 3 + 5.
    EXPECT_EQ(popUp->chapterLabel()->text(), "Page 10");

    // Clearing the counts empties the page label again.
    metrics->replaceChapterPageCounts({});
    slider->movesSlider(5000 + 700);
    EXPECT_EQ(popUp->chapterLabel()->text(), "");
}

TEST_F(ReflowablePageSliderTest, DraggingInCfiUnitsOnlyUpdatesTheChapterTitle)
{
    makeSlider(makeReflowableBook({ 2, 2 }));
    // With no measured content the value 3 is read in CFI units and lands in ch1 after ch0's 2
    // positions. Only the title is asked for, and the page label stays empty.
    slider->movesSlider(3);
    EXPECT_EQ(host.titledChapters, std::vector<std::string> { "ch1.xhtml" });
    EXPECT_EQ(slider->reflowableSliderPopUpView()->chapterLabel()->text(), "");
}

} // namespace
} // namespace lectoro::reflowabletest
