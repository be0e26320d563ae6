// The page navigator of a reflowable book (a bar along the bottom with a slider, the history
// buttons, the go-to field and the last page's number), opened from the bottom bar's
// thumbnail item on a phone and a tablet held upright and turned. The bar lies along the
// bottom of the safe area at either size, the device turned while it is open lays it out
// again at the new size, a page picked with the slider or typed into the go-to field is the
// page the renderer shows, a number past the last page is refused, the bubble over the slider
// names the page under the finger, the history's back button returns to the page before, and
// a tap on the page above the bar closes it.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

namespace lectoro::journeys {
namespace {

class PageNavigatorJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    void SetUp() override
    {
        Journey::SetUp();
        // The host offers the navigator on reflowable books before the book has loaded.
        m_afterLaunch = [this] {
            if (auto reader = m_launcher->reader())
                reader->setIsThumbnailForReflowableEnabled(true);
        };
    }

    bool pad() const { return GetParam().idiom == ui::UserInterfaceIdiom::Pad; }

    std::shared_ptr<LXFixedEpubThumbnailViewController> openNavigator(ReaderViewController& reader)
    {
        auto tapped = tapBarItem(reader, reader.context().playerBottomActionBarView, PlayerItemThumbnail);
        EXPECT_TRUE(tapped);
        if (!tapped)
            return nullptr;
        uitest::completePresentations();
        settle();
        return presentedScreen<LXFixedEpubThumbnailViewController>(reader);
    }

    // The bar along the bottom of the window's safe area, as wide as it, 90 high on a phone
    // and 100 on a tablet, with every control of its row inside it and within a finger's reach.
    void expectBarAlongTheBottom(LXFixedEpubThumbnailViewController& navigator)
    {
        auto window = ui::Environment::current().keyWindow();
        ASSERT_TRUE(window);
        const ui::Rect screen = window->bounds();
        const ui::EdgeInsets safe = window->safeAreaInsets();
        auto& bar = *navigator.thumbnailMainView();
        const ui::Rect barInWindow = bar.convertRectTo(bar.bounds(), window.get());
        EXPECT_DOUBLE_EQ(barInWindow.height(), pad() ? 100 : 90);
        EXPECT_DOUBLE_EQ(barInWindow.maxY(), screen.maxY() - safe.bottom);
        EXPECT_DOUBLE_EQ(barInWindow.minX(), screen.minX() + safe.left);
        EXPECT_DOUBLE_EQ(barInWindow.maxX(), screen.maxX() - safe.right);
        EXPECT_DOUBLE_EQ(navigator.slider()->frame().width(), barInWindow.width() - 20);
        for (ui::View* control :
            std::initializer_list<ui::View*> { navigator.slider().get(), navigator.prevButton().get(),
                navigator.gotoTextField().get(), navigator.nextButton().get() }) {
            const ui::Rect inWindow = control->convertRectTo(control->bounds(), window.get());
            EXPECT_TRUE(barInWindow.contains(inWindow)) << control->className() << " lies outside the bar";
        }
        // The row is centred under the slider: the history buttons stand as far from its middle.
        const double middle = barInWindow.midX();
        const ui::Rect back
            = navigator.prevButton()->convertRectTo(navigator.prevButton()->bounds(), window.get());
        const ui::Rect forward
            = navigator.nextButton()->convertRectTo(navigator.nextButton()->bounds(), window.get());
        EXPECT_NEAR(middle - back.minX(), forward.maxX() - middle, 0.5);
        EXPECT_TRUE(uitest::isTouchable(*navigator.gotoTextField()));
        EXPECT_TRUE(uitest::isTouchable(*navigator.slider()));
    }

    // The pages on screen share the renderer's whole view between them, at whatever size the
    // device is now held: a page kept through a turn takes the new size.
    static void expectPagesFillTheRenderer(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        ASSERT_TRUE(renderer);
        const ui::Rect area = renderer->view()->bounds();
        double width = 0;
        for (const auto& page : renderer->view()->subviews()) {
            if (page->isHidden() || page->accessibilityIdentifier().rfind("rendererPage", 0) != 0)
                continue;
            EXPECT_DOUBLE_EQ(page->frame().height(), area.height()) << page->accessibilityIdentifier();
            width += page->frame().width();
        }
        EXPECT_DOUBLE_EQ(width, area.width());
    }
};

TEST_P(PageNavigatorJourney, ThePageNavigatorFollowsATurnAndTakesTheReaderToThePagePicked)
{
    auto reader = open(SampleBook::ReflowableEpub, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    const auto before = pageOnScreen(*reader);

    auto navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator) << "the page navigator is presented";
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeThumbnails);
    picture("navigator");
    expectBarAlongTheBottom(*navigator);
    // The book opens on its first chapter, whose first printed page is page 1 (not chapter 0).
    EXPECT_EQ(navigator->gotoTextField()->text(), "1");
    const double fieldWidth = navigator->gotoTextField()->frame().width();
    EXPECT_GT(fieldWidth, 0);
    EXPECT_LE(fieldWidth, 41) << "the go-to field is as wide as its text, at most 41";
    EXPECT_GE(navigator->totalPageNumberLabel()->frame().width(), 40);

    // Turned with the navigator open, it lies along the new bottom edge.
    turn(
        turnedFrom(GetParam().orientation));
    ASSERT_EQ(reader->presentedViewController(), navigator) << "the navigator stays through the turn";
    picture("navigator-turned");
    expectBarAlongTheBottom(*navigator);
    expectPagesFillTheRenderer(*reader);

    // The slider taken to the end shows the last page in the bubble and goes there.
    ASSERT_TRUE(uitest::setSliderValue(*navigator->slider(), 1.0));
    settle();
    EXPECT_FALSE(reader->presentedViewController()) << "a picked page closes the navigator";
    const auto slidTo = pageOnScreen(*reader);
    EXPECT_NE(slidTo, before) << "the renderer shows the picked page";
    expectReading(*reader);

    // Opened again, the first listed page's number typed into the go-to field (the number
    // there cleared with the field's clear button) takes the reader to its chapter.
    navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator);
    // Opened on the last page, the field and the slider agree on it.
    EXPECT_EQ(navigator->gotoTextField()->text(), navigator->displayNumberOfLastPage());
    EXPECT_DOUBLE_EQ(navigator->slider()->value(), 1.0);
    ASSERT_TRUE(uitest::tap(*navigator->gotoTextField()));
    // The field taken, the system's keyboard comes up and the bar rides on it, the field in
    // sight above the keys.
    const ui::Size screen = ui::Environment::current().screenSize();
    const bool turned = screen.width > screen.height;
    const double keyboard = pad() ? (turned ? 352 : 264) : (turned ? 162 : 216);
    const ui::Rect keys { { 0, screen.height - keyboard }, { screen.width, keyboard } };
    ui::Environment::current().showKeyboard(keys);
    settle();
    ASSERT_TRUE(navigator->gotoTextField()->simulateClear());
    ASSERT_TRUE(uitest::type(*navigator->gotoTextField(), "1"));
    picture("navigator-typing");
    {
        auto& field = *navigator->gotoTextField();
        EXPECT_TRUE(field.isEditing());
        const ui::Rect inWindow = field.convertRectTo(field.bounds(), nullptr);
        EXPECT_LE(inWindow.maxY(), keys.minY()) << "the keyboard covers the field being typed into";
        EXPECT_TRUE(uitest::isTouchable(field));
    }
    navigator->gotoTextField()->simulateReturn();
    ui::Environment::current().hideKeyboard();
    settle();
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(rendererOf(*reader)->getActivePages().front().fileIndex,
        reader->search().getHrefFromFileIndex("text/chapter-1.xhtml"));
    expectReading(*reader);

    // With two pages picked, the history's back button returns to the one before.
    navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator);
    picture("navigator-with-history");
    ASSERT_TRUE(tapAndSettle(*navigator->prevButton()));
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(pageOnScreen(*reader), slidTo) << "back where the slider took the reader";
    expectReading(*reader);

    // A tap on the page above the bar closes the navigator where the reader is.
    navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator);
    const ui::Rect bar = navigator->thumbnailMainView()->convertRectTo(
        navigator->thumbnailMainView()->bounds(), navigator->view().get());
    ASSERT_TRUE(tapAndSettle(*navigator->view(), ui::Point { bar.midX(), bar.minY() / 2 }));
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(pageOnScreen(*reader), slidTo);
    expectReading(*reader);
}

TEST_P(PageNavigatorJourney, APageTheBookLacksIsRefusedAndTheBubbleFollowsTheSlider)
{
    auto reader = open(SampleBook::ReflowableEpub, GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    const auto before = pageOnScreen(*reader);
    auto navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator);

    // A number past the book's last page is refused with an alert, and the reader stays.
    ASSERT_TRUE(uitest::tap(*navigator->gotoTextField()));
    ASSERT_TRUE(navigator->gotoTextField()->simulateClear());
    ASSERT_TRUE(uitest::type(*navigator->gotoTextField(), "999"));
    navigator->gotoTextField()->simulateReturn();
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert) << "the reader is told the page is not in the book";
    EXPECT_EQ(alert->message().value_or(""),
        LocalizationHelper::localizedStringWithKey("PLEASE_ENTER_VALID_PAGE_NUMBER_ALERT"));
    picture("navigator-page-out-of-range");
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    uitest::completePresentations();
    settle();
    EXPECT_EQ(pageOnScreen(*reader), before);

    navigator = presentedScreen<LXFixedEpubThumbnailViewController>(*reader);
    if (!navigator)
        navigator = openNavigator(*reader);
    ASSERT_TRUE(navigator);
    // While the finger holds the slider halfway, the bubble above its thumb names the page.
    auto& slider = *navigator->slider();
    uitest::fire(slider, ui::ControlEvent::TouchDown);
    slider.setValue(0.5);
    uitest::fire(slider, ui::ControlEvent::ValueChanged);
    settle();
    auto bubble = navigator->sliderLabel();
    ASSERT_TRUE(bubble && bubble->window());
    EXPECT_FALSE(bubble->isHidden());
    EXPECT_EQ(bubble->text().rfind("Page ", 0), 0u) << bubble->text();
    const ui::Rect thumb = slider.convertRectTo(
        slider.thumbRect(slider.bounds(), slider.trackRect(slider.bounds()), slider.value()), nullptr);
    const ui::Rect above = bubble->convertRectTo(bubble->bounds(), nullptr);
    EXPECT_LE(above.maxY(), thumb.minY()) << "the bubble stands above the thumb";
    EXPECT_LE(std::abs(above.midX() - thumb.midX()), above.width()) << "the bubble follows the thumb";
    picture("navigator-slider-bubble");
    uitest::fire(slider, ui::ControlEvent::TouchUpInside);
    settle();
    EXPECT_FALSE(reader->presentedViewController()) << "the page let go on closes the navigator";
    EXPECT_NE(pageOnScreen(*reader), before);
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, PageNavigatorJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
