/*
 * Checks how the reader's top, bottom and pen-tool bars are built, placed, filled and slid on and
 * off screen, for each device kind, orientation and book kind. Most tests open a sample book
 * through the bars fixture, then drive the reader's ReaderBars object and read positions back from
 * layout constraints and frames, and animation durations from the shared animation log. Other
 * tests set the shared reader context directly (current book, user role, switches, bar views) and
 * call a single ReaderBars method to see what it changes. A second fixture adds a vertical
 * reflowable page slider, so that hiding and showing are also checked for the slider's margin.
 */
#include "BarsTestSupport.h"

#include "../reflowable/ReflowableTestSupport.h"

#include "LectoroSDKWithReader/reader/ReaderBars.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionBottomBar.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/reader/reflowable/ReflowablePageSlider.h"
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "platform/testing/Landing.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"

namespace lectoro {
namespace {

using barstest::Device;
using chrometest::constantOf;
using chrometest::tagsOf;

// Adds to the bars fixture a maker for reflowable books and a way to build a bottom row outside
// the reader, so expected rows come from the bar class itself instead of written-out tag lists.
class ReaderBarsTest : public barstest::BarsTest {
protected:
    ReaderBars& bars() { return m_reader->bars(); }

    // A reflowable book; with `pagesInFirstChapter` its first chapter lists a page.
    std::shared_ptr<EPUBBookVO> makeReflowable(bool pagesInFirstChapter)
    {
        auto book = reflowabletest::makeReflowableBook({ 2, 3 });
        // The page-list entry points at the first chapter's file; in the row test, only a
        // reflowable book with such an entry gets the thumbnail item.
        if (pagesInFirstChapter)
            book->tocPageList.push_back({ "i", "ch0.xhtml", 0 });
        return book;
    }

    // The bottom row the bar class composes for these arguments, built aside.
    std::vector<int> referenceRow(bool portrait, int isEpub, bool teacherAnnotation)
    {
        // A fresh bar gets the same settings and class association as the reader, so any
        // difference between the compared rows comes from the arguments alone.
        auto bar = PlayerActionBottomBar::create();
        bar->setUserSettingsModel(m_settings);
        bar->setHasClassAssociation(context().hasClassAssociation);
        if (portrait)
            bar->addPlayerBottomBarForPortraitMode(*m_theme, isEpub, teacherAnnotation);
        else
            bar->addPlayerBottomBarForLandscapeMode(*m_theme, isEpub, teacherAnnotation);
        return tagsOf(*bar);
    }
};

TEST_F(ReaderBarsTest, BarsArePlacedHiddenWithTheirDeviceSizes)
{
    struct Case {
        Device device;
        double barHeight;
        double bottomHidden;
    };
    // The hidden bottom margin is the bar height plus 4 (50 + 4 = 54, 58 + 4 = 62), which puts the
    // bar's top edge 4 points below the reader; with no idiom the bars are sized as on a phone.
    const Case cases[] = { { Device::Phone, 50, 54 }, { Device::Pad, 58, 62 }, { Device::NoIdiom, 50, 54 } };
    for (const auto& c : cases) {
        useDevice(c.device);
        openSample("sample-pagebook");
        SCOPED_TRACE(chrometest::deviceName(c.device));
        auto top = bars().playerTopActionBarView();
        auto bottom = bars().playerBottomActionBarView();
        ASSERT_TRUE(top && bottom);
        EXPECT_EQ(top->superview(), readerView());
        EXPECT_EQ(bottom->superview(), readerView());
        EXPECT_EQ(top->tag(), TopBar);
        EXPECT_EQ(bottom->tag(), BottomBar);
        EXPECT_EQ(top->delegate().get(), static_cast<PlayerActionDelegate*>(m_reader.get()));
        EXPECT_EQ(bottom->delegate().get(), static_cast<PlayerActionDelegate*>(m_reader.get()));

        // −80 keeps the hidden top bar above the reader. The side constants of ∓0.4 and ∓0.3 equal
        // each bar's border width, so the side borders fall just outside the reader's edges.
        EXPECT_EQ(bars().topBarTopMarginConstraint()->constant(), -80);
        EXPECT_EQ(constantOf(*top, ui::LayoutAttribute::Leading), -0.4);
        EXPECT_EQ(constantOf(*top, ui::LayoutAttribute::Trailing), 0.4);
        EXPECT_EQ(constantOf(*top, ui::LayoutAttribute::Height), c.barHeight);
        EXPECT_EQ(bars().bottomBarBottomMarginConstraint()->constant(), c.bottomHidden);
        EXPECT_EQ(constantOf(*bottom, ui::LayoutAttribute::Leading), -0.3);
        EXPECT_EQ(constantOf(*bottom, ui::LayoutAttribute::Trailing), 0.3);
        EXPECT_EQ(constantOf(*bottom, ui::LayoutAttribute::Height), c.barHeight);

        // A freshly opened reader has its bars hidden, both in its own flag and on the views.
        EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
        EXPECT_TRUE(top->isHidden());
        EXPECT_TRUE(bottom->isHidden());
        EXPECT_EQ(top->layer()->borderColor(), chrometest::ThemeColors::topIcons());
        EXPECT_DOUBLE_EQ(top->layer()->borderWidth(), 0.4);
        EXPECT_DOUBLE_EQ(top->layer()->shadowRadius(), 4);
        EXPECT_EQ(bottom->layer()->borderColor(), chrometest::ThemeColors::bottomIcons());
        EXPECT_DOUBLE_EQ(bottom->layer()->borderWidth(), 0.3);
        EXPECT_DOUBLE_EQ(bottom->layer()->shadowRadius(), 2);
        EXPECT_FALSE(top->clipsToBounds());
    }
}

// New bars are not laid out when they are built: the turn's end places them off screen, and
// a slide in (the reader's tap, the help overlay) starts from there and ends flush with the
// reader's edges, whatever the device, the orientation or the book.
TEST_F(ReaderBarsTest, BarsBuiltHiddenStandOffScreenAndSlideInToTheEdges)
{
    struct Case {
        Device device;
        ui::Orientation orientation;
        const char* book;
        double barHeight;
    };
    // Hidden frames follow from the constraints: the top bar at y −80, the bottom bar at y =
    // height + 4, each widened by twice its side overhang (0.8 and 0.6).
    const Case cases[] = {
        { Device::Phone, ui::Orientation::Portrait, "sample-pagebook", 50 },
        { Device::Phone, ui::Orientation::LandscapeLeft, "sample-reflowable-epub", 50 },
        { Device::Pad, ui::Orientation::Portrait, "sample-reflowable-epub", 58 },
        { Device::Pad, ui::Orientation::LandscapeLeft, "sample-pagebook", 58 },
    };
    for (const auto& c : cases) {
        useDevice(c.device, c.orientation);
        openSample(c.book);
        SCOPED_TRACE(std::string(chrometest::deviceName(c.device)) + " " + c.book
            + (c.orientation == ui::Orientation::Portrait ? " portrait" : " landscape"));
        auto top = bars().playerTopActionBarView();
        auto bottom = bars().playerBottomActionBarView();
        ASSERT_TRUE(top && bottom);
        // Frames are known only after a layout pass, because the reader does not lay the bars out
        // when it builds them.
        uitest::settleLayout();
        const ui::Rect area = readerView()->bounds();
        EXPECT_EQ(top->frame(), (ui::Rect { -0.4, -80, area.width() + 0.8, c.barHeight }));
        EXPECT_EQ(bottom->frame(), (ui::Rect { -0.3, area.height() + 4, area.width() + 0.6, c.barHeight }));

        // Built again and shown in the same turn, with no pass between.
        bars().addPlayerActionBarForTopAndBottom();
        top = bars().playerTopActionBarView();
        bottom = bars().playerBottomActionBarView();
        bars().moveTopAndBottomOnScreenWithIsAnimate(true);
        ASSERT_TRUE(ui::AnimationLog::shared().last());
        EXPECT_EQ(top->frame(), (ui::Rect { -0.4, -0.4, area.width() + 0.8, c.barHeight }));
        EXPECT_EQ(bottom->frame(), (ui::Rect { -0.3, area.height() + 0.4 - c.barHeight, area.width() + 0.6, c.barHeight }));
        // Leaves the bars hidden without animation before the next case opens its book.
        m_reader->moveTopAndBottomOffScreenWithIsAnimate(false);
    }
}

TEST_F(ReaderBarsTest, SettingTheBarsUpAgainReplacesThem)
{
    openSample("sample-pagebook");
    auto firstTop = bars().playerTopActionBarView();
    // Building again must detach the old views instead of stacking new ones over them; counting
    // tags over the reader's subviews finds exactly one of each.
    bars().addPlayerActionBarForTopAndBottom();
    bars().addPlayerTopBarForIPhone();
    bars().addPlayerBottomBarForIPhone();
    int tops = 0;
    int bottoms = 0;
    for (const auto& view : readerView()->subviews()) {
        tops += view->tag() == TopBar;
        bottoms += view->tag() == BottomBar;
    }
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(bottoms, 1);
    EXPECT_FALSE(firstTop->superview());

    // Removing the bottom bar clears both the top and the bottom bar view from the shared context.
    bars().removePlayerBottomBar();
    EXPECT_FALSE(context().playerTopActionBarView);
    EXPECT_FALSE(context().playerBottomActionBarView);
}

TEST_F(ReaderBarsTest, BottomRowFollowsBookKindOrientationAndRole)
{
    // Every optional feature is switched on, so the rows hold every item they can and differ where
    // the composition differs.
    m_settings->setIsReviewEnabled(true);
    m_settings->setIsSearchEnabled(true);
    m_settings->setIsStickyNotesEnabled(true);
    context().hasClassAssociation = true;
    context().isThumbnailForReflowableEnabled = true;
    struct Case {
        const char* name;
        std::shared_ptr<LectoroBookVO> book;
        bool learner;
        ui::Orientation orientation;
        bool portraitRow;
        int isEpub;
        bool teacherAnnotation;
        bool thumbnailAppended;
    };
    auto pageBook = std::make_shared<PXBookVO>();
    auto fixed = std::make_shared<EPUBBookVO>();
    fixed->meta.layout = 1;
    // In this table isEpub is 0 for page books, 1 for fixed EPUBs and 2 for reflowables. Only
    // teachers reading page books get the teacher-annotation row, and reflowables use the portrait
    // row even in landscape.
    const Case cases[] = {
        { "page book, portrait", pageBook, false, ui::Orientation::Portrait, true, 0, true, false },
        { "page book, teacher", pageBook, false, ui::Orientation::LandscapeLeft, false, 0, true, false },
        { "page book, learner", pageBook, true, ui::Orientation::LandscapeLeft, false, 0, false, false },
        { "fixed EPUB, teacher", fixed, false, ui::Orientation::Portrait, true, 1, false, false },
        { "fixed EPUB, landscape", fixed, false, ui::Orientation::LandscapeRight, false, 1, false, false },
        { "reflowable, landscape", makeReflowable(true), false, ui::Orientation::LandscapeLeft, true, 2, false, true },
        { "reflowable, no pages", makeReflowable(false), false, ui::Orientation::Portrait, true, 2, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(Device::Phone, c.orientation);
        context().currentBook = c.book;
        context().user->role = c.learner ? "LEARNER" : "TEACHER";
        bars().addPlayerBottomBarForIPhone();
        // The expected row comes from the bar class; the thumbnail item, when expected, is
        // appended after the composed row.
        auto expected = referenceRow(c.portraitRow, c.isEpub, c.teacherAnnotation);
        if (c.thumbnailAppended)
            expected.push_back(PlayerItemThumbnail);
        EXPECT_EQ(tagsOf(*bars().playerBottomActionBarView()), expected);
    }
    // The full row shows the class-work item, so the role tells the two rows apart.
    EXPECT_NE(referenceRow(false, 0, true), referenceRow(false, 0, false));

    // Without the reflowable-thumbnail switch no thumbnail item is appended.
    context().isThumbnailForReflowableEnabled = false;
    // With the switch off, a reflowable book that has a page list gets only the composed row.
    context().currentBook = makeReflowable(true);
    bars().addPlayerBottomBarForIPhone();
    EXPECT_EQ(tagsOf(*bars().playerBottomActionBarView()), referenceRow(true, 2, false));
}

TEST_F(ReaderBarsTest, PenToolBarSlidesInWithTheThemeOrSettingsColours)
{
    // Reads the pen colour each swatch item carries in its metadata; "?" marks a swatch whose
    // colour is not a string.
    auto swatches = [&] {
        std::vector<std::string> colors;
        for (const auto& item : bars().penToolActionBarView()->items()) {
            if (item->tag() == PlayerItemPenColorSwatch)
                colors.push_back(item->metaData()["penColor"].asString().value_or("?"));
        }
        return colors;
    };
    m_settings->setPentoolPenColors({ "#111111", "#222222" });
    // The theme's colour list is emptied so that the pen colours come from the settings; later in
    // the test a non-empty theme list takes their place.
    m_theme->setPen_Color_Array(base::Value::List {});
    for (auto device : { Device::Phone, Device::Pad }) {
        SCOPED_TRACE(chrometest::deviceName(device));
        useDevice(device);
        // The pen bar is 64 high on a tablet and 54 on a phone.
        const double height = device == Device::Pad ? 64 : 54;
        // Cleared so that last() is this call's animation and not one left from opening or from
        // the previous device.
        ui::AnimationLog::shared().clear();
        bars().addPenToolTopBarViewWithAnimation(true);
        auto bar = bars().penToolActionBarView();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->tag(), PenToolBar);
        EXPECT_EQ(bar->superview(), readerView());
        EXPECT_EQ(constantOf(*bar, ui::LayoutAttribute::Height), height);
        EXPECT_EQ(constantOf(*bar, ui::LayoutAttribute::Left), -0.4);
        // 0.3 is the bar's resting bottom margin, whether it slid in or not.
        EXPECT_EQ(bars().bottomConstraintOfPenTool()->constant(), 0.3);
        ASSERT_TRUE(ui::AnimationLog::shared().last());
        EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().last()->duration, 0.4);
        EXPECT_EQ(bar->backgroundColor(), chrometest::ThemeColors::penBackground());
        // The tablet bar lays the colours out as swatches; the phone bar opens a palette.
        if (device == Device::Pad) {
            EXPECT_EQ(swatches(), (std::vector<std::string> { "#111111", "#222222" }));
        }
        // Nothing to undo yet.
        auto undo = bars().getPenToolItemWithTag(PlayerItemPenUndo);
        ASSERT_TRUE(undo);
        // The undo item is drawn at half alpha and takes no touches until there is something to
        // undo.
        EXPECT_FALSE(uitest::isTouchable(*undo));
        EXPECT_DOUBLE_EQ(undo->alpha(), 0.5);
    }

    // A non-empty theme list wins over the settings' colours.
    m_theme->setPen_Color_Array(base::Value::List { "#AA0000" });
    useDevice(Device::Pad);
    ui::AnimationLog::shared().clear();
    bars().addPenToolTopBarViewWithAnimation(false);
    EXPECT_EQ(swatches(), std::vector<std::string> { "#AA0000" });
    EXPECT_EQ(bars().bottomConstraintOfPenTool()->constant(), 0.3);
    // Without animation nothing is logged, and building again replaces the bar instead of adding a
    // second one.
    EXPECT_EQ(ui::AnimationLog::shared().count(), 0u);
    int penBars = 0;
    for (const auto& view : readerView()->subviews())
        penBars += view->tag() == PenToolBar;
    EXPECT_EQ(penBars, 1);
}

TEST_F(ReaderBarsTest, PenToolItemsAreFoundOnThePenBarFirstThenTheTeacherBottomBar)
{
    // With neither pen bar set in the context, the lookup finds nothing.
    EXPECT_FALSE(bars().getPenToolItemWithTag(3));
    auto top = barstest::makeBar(TeacherBar);
    auto bottom = barstest::makeBar(TeacherBar);
    auto onBottom = barstest::addItem(*bottom, 3);
    auto onBottomToo = barstest::addItem(*bottom, 10);
    context().penToolActionBottomBarView = bottom;
    EXPECT_EQ(bars().getPenToolItemWithTag(3), onBottom);
    auto onTop = barstest::addItem(*top, 3);
    context().penToolActionBarView = top;
    // Once the top bar has an item with tag 3, that item wins over the bottom bar's; tag 10, which
    // only the bottom bar has, is still found there.
    EXPECT_EQ(bars().getPenToolItemWithTag(3), onTop);
    EXPECT_EQ(bars().getPenToolItemWithTag(10), onBottomToo);
    // Items that take no taps do not count.
    auto inert = PlayerActionBarItem::createWithLabel(21, "x");
    // The last argument adds the item as not tappable, so it is skipped even though its tag
    // matches.
    top->addActionBarItem(inert, 40, 0, false);
    EXPECT_FALSE(bars().getPenToolItemWithTag(21));
}

// Turns within a chapter name it again; a short title keeps the item as wide as it was made.
TEST_F(ReaderBarsTest, ChapterNameReachesTheTopBar)
{
    openSample("sample-pagebook");
    auto item = bars().playerTopActionBarView()->chapterNameItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->firstLabel());
    for (const char* name : { "Living cells", "Living cells", "W", "W", "Rain, rivers and the sea" }) {
        SCOPED_TRACE(name);
        context().currentChapterName = name;
        bars().updateChapterNameForTopBar();
        readerView()->layoutIfNeeded();
        EXPECT_EQ(item->firstLabel()->text(), name);
        // The item keeps the width it was made with (itemWidth) after layout, for a one-letter
        // name as for a long one and when the same name is set twice.
        EXPECT_DOUBLE_EQ(item->frame().width(), item->itemWidth());
    }
}

TEST_F(ReaderBarsTest, ItemsAreShownAndHiddenByBookKindAndDevice)
{
    using Tags = std::vector<int>;
    struct Case {
        const char* name;
        std::shared_ptr<LectoroBookVO> book;
        Device device;
        // Starting from every item hidden: what is shown.
        Tags topShown, bottomShown;
        // Starting from every item shown: what is hidden.
        Tags topHidden, bottomHidden;
    };
    auto fixed = std::make_shared<EPUBBookVO>();
    fixed->meta.layout = 1;
    auto pageBook = std::make_shared<PXBookVO>();
    const Case cases[] = {
        { "page book, phone", pageBook, Device::Phone, { 3, 4 }, { 6, 8 }, {}, {} },
        { "page book, tablet", pageBook, Device::Pad, { 3, 4 }, { 6 }, {}, {} },
        { "fixed EPUB, phone", fixed, Device::Phone, { 3, 4 }, {}, { 12, 13 }, { 8 } },
        { "fixed EPUB, tablet", fixed, Device::Pad, { 3, 4 }, {}, { 12, 13 }, {} },
        { "reflowable, phone", makeReflowable(false), Device::Phone, { 4 }, {}, { 3, 12, 13 }, { 4, 8 } },
        { "reflowable, tablet", makeReflowable(false), Device::Pad, {}, {}, { 3, 4, 12, 13 }, {} },
        { "no book", nullptr, Device::Phone, {}, {}, {}, {} },
    };
    // Each row holds items 3, 4, 6, 8, 12 and 13, all hidden or all shown, with item 6 disabled;
    // the test then reads which items the update flipped.
    auto makeRow = [](int tag, bool hidden) {
        auto bar = barstest::makeBar(tag);
        for (int item : { 3, 4, 6, 8, 12, 13 }) {
            barstest::addItem(*bar, item);
            bar->hideItemWithTag(item, hidden);
        }
        bar->enableItemWithTag(6, false);
        return bar;
    };
    // Collects the tags whose hidden state equals the argument. Called with the opposite of the
    // start state, it lists what the update changed.
    auto tagsWhere = [](const PlayerActionBar& bar, bool hidden) {
        Tags tags;
        for (const auto& item : bar.items()) {
            if (item->isHidden() == hidden)
                tags.push_back(item->tag());
        }
        return tags;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(c.device);
        context().currentBook = c.book;
        // Running from both start states separates what the update shows from what it hides. An
        // item in neither list is left as it was, and with no book nothing changes.
        for (bool startHidden : { true, false }) {
            context().playerTopActionBarView = makeRow(TopBar, startHidden);
            context().playerBottomActionBarView = makeRow(BottomBar, startHidden);
            bars().updatePlayerActionBarForSelectedBook();
            const auto& top = *context().playerTopActionBarView;
            const auto& bottom = *context().playerBottomActionBarView;
            EXPECT_EQ(tagsWhere(top, !startHidden), startHidden ? c.topShown : c.topHidden);
            EXPECT_EQ(tagsWhere(bottom, !startHidden), startHidden ? c.bottomShown : c.bottomHidden);
            // Item 6 on the bottom row is enabled only for the page book; it stays disabled for
            // other books and when there is no book.
            EXPECT_EQ(bottom.itemWithTag(6)->isEnabled(), c.book && c.book == pageBook);
        }
    }
}

// The reflowable page slider of the reader's view, shown, with a right safe-area inset.
class ReaderBarsSliderTest : public ReaderBarsTest, public ReflowablePageSliderDelegate {
protected:
    // The right safe-area inset that the slider margin takes in: hidden margins add it and shown
    // margins subtract it.
    static constexpr double rightInset = 20;

    void SetUp() override
    {
        ReaderBarsTest::SetUp();
        openSample("sample-pagebook");
        readerView()->setSafeAreaInsets(ui::EdgeInsets(0, 0, 0, rightInset));
        // The fixture itself is the slider's delegate and gives the reader's view as the slider's
        // host.
        m_slider = std::make_unique<ReflowablePageSlider>(
            *this, m_theme, m_renderer, std::make_shared<ReflowableChapterMetrics>());
        m_slider->setIsVerticalsliderEnable(true);
        m_slider->addSliderBarForReflowableBook();
        ASSERT_TRUE(m_slider->viewForSliderBar());
        // The container is shown here so tests can see the bars' moves hide it.
        m_slider->viewForSliderBar()->setHidden(false);
        // The bars get a plain pointer to the slider, which is why TearDown unregisters it before
        // the slider is destroyed.
        bars().setReflowablePageSlider(m_slider.get());
        // Drops the animations from opening the book, so that each test counts only its own.
        ui::AnimationLog::shared().clear();
    }

    void TearDown() override
    {
        // Unregisters first, so the bars never point at a destroyed slider.
        bars().setReflowablePageSlider(nullptr);
        m_slider.reset();
        ReaderBarsTest::TearDown();
    }

    std::shared_ptr<ui::View> sliderHostView() override { return readerView(); }
    std::string updateChapterTitleForChapter(const EPUBChapterVO&) override { return {}; }

    std::shared_ptr<ui::View> container() { return m_slider->viewForSliderBar(); }
    // The slider's distance from the right edge, read from its right constraint.
    double sliderMargin() { return m_slider->rightConstraintForVerticalSliderView()->constant(); }

    std::unique_ptr<ReflowablePageSlider> m_slider;
};

TEST_F(ReaderBarsSliderTest, HidingWithoutAnimationHidesOnlyTheBarsAndRunsNoCompletion)
{
    bars().moveTopAndBottomOnScreenWithIsAnimate(false);
    bool ran = false;
    // Without animation the completion is dropped, not deferred: advancing the run loop by a
    // second still does not run it.
    bars().moveTopAndBottomOffScreenWithIsAnimate(false, [&] { ran = true; });
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
    EXPECT_TRUE(bars().playerTopActionBarView()->isHidden());
    EXPECT_TRUE(bars().playerBottomActionBarView()->isHidden());
    // The slider container stays visible; only the animated hide hides it.
    EXPECT_FALSE(container()->isHidden());
    EXPECT_EQ(bars().topBarTopMarginConstraint()->constant(), -80);
    EXPECT_EQ(bars().bottomBarBottomMarginConstraint()->constant(), 54);
    // Phone, left to right: the hidden margin is 30 plus the 20-point inset, 50.
    EXPECT_EQ(sliderMargin(), 30 + rightInset);
    EXPECT_EQ(ui::AnimationLog::shared().count(), 0u);
}

TEST_F(ReaderBarsSliderTest, AnimatedHideHidesTheThreeViewsBeforeTheCompletion)
{
    bars().moveTopAndBottomOnScreenWithIsAnimate(false);
    std::vector<bool> hiddenAtCompletion;
    int completions = 0;
    bars().moveTopAndBottomOffScreenWithIsAnimate(true, [&] {
        ++completions;
        hiddenAtCompletion = { bars().playerTopActionBarView()->isHidden(),
            bars().playerBottomActionBarView()->isHidden(), container()->isHidden() };
    });
    // Hidden state is known at once; the views are still seen sliding out.
    EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
    EXPECT_FALSE(bars().playerTopActionBarView()->isHidden());
    EXPECT_FALSE(container()->isHidden());
    ASSERT_TRUE(ui::AnimationLog::shared().last());
    EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().last()->duration, 0.5);
    // 0.6 s is past the 0.5 s animation, so the completion has run by now, and at that moment all
    // three views are already hidden.
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hiddenAtCompletion, (std::vector<bool> { true, true, true }));
}

TEST_F(ReaderBarsSliderTest, ShowingUnhidesEverythingAndBringsTheBottomBarForward)
{
    bars().moveTopAndBottomOffScreenWithIsAnimate(true);
    base::RunLoop::main().advanceBy(1);
    ASSERT_TRUE(container()->isHidden());
    // Something laid over the bottom bar since.
    readerView()->addSubview(ui::View::create());

    // Collects the completion's finished flag, which must arrive only after the animation.
    std::vector<bool> finished;
    bars().moveTopAndBottomOnScreenWithIsAnimate(true, [&](bool done) { finished.push_back(done); });
    EXPECT_FALSE(m_reader->isPlayerActionBarHidden());
    EXPECT_FALSE(bars().playerTopActionBarView()->isHidden());
    EXPECT_FALSE(bars().playerBottomActionBarView()->isHidden());
    EXPECT_FALSE(container()->isHidden());
    // Showing brings the bottom bar to the front of the reader's subviews, above the view added
    // since.
    EXPECT_EQ(readerView()->subviews().back(), bars().playerBottomActionBarView());
    EXPECT_EQ(bars().topBarTopMarginConstraint()->constant(), -0.4);
    EXPECT_EQ(bars().bottomBarBottomMarginConstraint()->constant(), 0.4);
    // Shown margin on a phone, left to right: 5 minus the 20-point inset, −15.
    EXPECT_EQ(sliderMargin(), 5 - rightInset);
    EXPECT_TRUE(finished.empty());
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_EQ(finished, std::vector<bool> { true });

    bool ran = false;
    // As with hiding, a non-animated show never runs the completion.
    bars().moveTopAndBottomOnScreenWithIsAnimate(false, [&](bool) { ran = true; });
    base::RunLoop::main().advanceBy(1);
    EXPECT_FALSE(ran);
}

TEST_F(ReaderBarsSliderTest, SliderMarginFollowsDeviceAndDirection)
{
    struct Case {
        Device device;
        ui::LayoutDirection direction;
        double hidden;
        double shown;
    };
    // Hidden margins are a base plus the inset and shown ones a base minus it: tablets use 45/0
    // left to right and 30/5 right to left, phones 30/5 and 18/9, and no idiom follows the phone.
    const Case cases[] = {
        { Device::Pad, ui::LayoutDirection::LeftToRight, 45 + rightInset, 0 - rightInset },
        { Device::Pad, ui::LayoutDirection::RightToLeft, 30 + rightInset, 5 - rightInset },
        { Device::Phone, ui::LayoutDirection::LeftToRight, 30 + rightInset, 5 - rightInset },
        { Device::Phone, ui::LayoutDirection::RightToLeft, 18 + rightInset, 9 - rightInset },
        { Device::NoIdiom, ui::LayoutDirection::RightToLeft, 18 + rightInset, 9 - rightInset },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(chrometest::deviceName(c.device))
            + (c.direction == ui::LayoutDirection::RightToLeft ? " rtl" : " ltr"));
        useDevice(c.device);
        ui::Environment::current().setLayoutDirection(c.direction);
        bars().moveTopAndBottomOffScreenWithIsAnimate(false);
        EXPECT_DOUBLE_EQ(sliderMargin(), c.hidden);
        bars().moveTopAndBottomOnScreenWithIsAnimate(false);
        EXPECT_DOUBLE_EQ(sliderMargin(), c.shown);
    }
    // A slider shown horizontally keeps its margin.
    m_slider->setIsVerticalsliderEnable(false);
    // With the vertical slider off, the margin stays as the last case left it on screen: 9 − 20 =
    // −11.
    bars().moveTopAndBottomOffScreenWithIsAnimate(false);
    EXPECT_DOUBLE_EQ(sliderMargin(), cases[4].shown);
}

TEST_F(ReaderBarsTest, EitherMoveMayBeRepeated)
{
    // Showing twice or hiding twice ends in the same state as doing it once.
    openSample("sample-pagebook");
    for (int round = 0; round < 2; ++round) {
        m_reader->moveTopAndBottomOnScreenWithIsAnimate(true);
        EXPECT_FALSE(m_reader->isPlayerActionBarHidden());
        EXPECT_EQ(bars().topBarTopMarginConstraint()->constant(), -0.4);
    }
    for (int round = 0; round < 2; ++round) {
        m_reader->moveTopAndBottomOffScreenWithIsAnimate(false);
        EXPECT_TRUE(m_reader->isPlayerActionBarHidden());
        EXPECT_EQ(bars().bottomBarBottomMarginConstraint()->constant(), 54);
    }
}

} // namespace
} // namespace lectoro
