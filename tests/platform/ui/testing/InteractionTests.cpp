/*
 * Drives the uitest helpers that act as a finger or keyboard on views placed in a UIScope's
 * window: tap, longPress, swipe, pan, drag, type, setSliderValue, fire and tapRow. Each helper
 * returns a result that converts to bool and, on failure, carries a message naming what kept the
 * touch from landing. Table-driven tests build a new UIScope in each loop pass, so no view or
 * state carries over between cases. fire works at the code level and ignores what is on screen,
 * while the touch helpers go through hit testing, gesture recognisers and presented panels.
 */
#include "platform/testing/Interaction.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(InteractionTests, TapReachesAButtonOnlyWhenAFingerCould)
{
    struct Case {
        const char* name;
        bool enabled;
        bool hidden;
        bool parentHidden;
        bool parentInteractive;
        double parentAlpha;
        bool fires;
    };
    // Each row changes one thing from the plain case; a parent alpha of 0.005 is below the 0.01
    // cut-off that hit testing uses.
    const Case cases[] = {
        { "plain", true, false, false, true, 1, true },
        { "disabled", false, false, false, true, 1, false },
        { "hidden", true, true, false, true, 1, false },
        { "hidden parent", true, false, true, true, 1, false },
        { "parent not interactive", true, false, false, false, 1, false },
        { "transparent parent", true, false, false, true, 0.005, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        uitest::UIScope scope;
        auto parent = ui::View::create({ 0, 0, 100, 100 });
        scope.window()->addSubview(parent);
        auto button = ui::Button::create({ 10, 10, 50, 30 });
        parent->addSubview(button);
        std::vector<std::string> events;
        button->addTarget(ui::ControlEvent::TouchDown, [&events](ui::Control&) { events.push_back("down"); });
        button->addTarget(
            ui::ControlEvent::TouchUpInside, [&events](ui::Control&) { events.push_back("up"); });
        button->setEnabled(testCase.enabled);
        button->setHidden(testCase.hidden);
        parent->setHidden(testCase.parentHidden);
        parent->setUserInteractionEnabled(testCase.parentInteractive);
        parent->setAlpha(testCase.parentAlpha);

        // tap returns true only when the button sees the full down-then-up pair; any failing case
        // must record no events at all.
        EXPECT_EQ(uitest::tap(*button), testCase.fires);
        const std::vector<std::string> expected
            = testCase.fires ? std::vector<std::string> { "down", "up" } : std::vector<std::string> {};
        EXPECT_EQ(events, expected);
    }
}

TEST(InteractionTests, TapFallsThroughANonInteractiveViewToItsSuperviewsRecogniser)
{
    uitest::UIScope scope;
    auto card = ui::View::create({ 0, 0, 200, 200 });
    scope.window()->addSubview(card);
    auto picture = ui::View::create({ 50, 50, 20, 20 });
    picture->setUserInteractionEnabled(false);
    card->addSubview(picture);
    ui::Point location;
    int taps = 0;
    auto recognizer = ui::TapGestureRecognizer::create([&](ui::GestureRecognizer& gesture) {
        ++taps;
        location = gesture.locationInView(card.get());
    });
    card->addGestureRecognizer(recognizer);
    // A two-tap recogniser on the same view must not fire on a single tap; if it did, taps would
    // jump by 100.
    auto doubleTap = ui::TapGestureRecognizer::create([&taps](ui::GestureRecognizer&) { taps += 100; });
    doubleTap->setNumberOfTapsRequired(2);
    card->addGestureRecognizer(doubleTap);

    EXPECT_TRUE(uitest::tap(*picture));
    EXPECT_EQ(taps, 1);
    // The picture's frame (50,50,20,20) has its middle at (60,60) in the card, and that is where
    // the tap is delivered.
    EXPECT_EQ(location, ui::Point(60, 60)) << "the superview is touched where the picture's middle is";
    recognizer->setEnabled(false);
    // With the single-tap recogniser off, nothing on the card takes a one-finger tap, so the tap
    // is reported as not landing.
    EXPECT_FALSE(uitest::tap(*card));
}

TEST(InteractionTests, LongPressSwipeAndPanDriveTheirRecognisers)
{
    uitest::UIScope scope;
    auto view = ui::View::create({ 0, 0, 100, 100 });
    scope.window()->addSubview(view);
    std::vector<std::string> events;
    auto press = ui::LongPressGestureRecognizer::create([&events](ui::GestureRecognizer& gesture) {
        // States are logged as their integer values; a long press produces two entries and no
        // others.
        events.push_back("press " + std::to_string(static_cast<int>(gesture.state())));
    });
    auto swipe = ui::SwipeGestureRecognizer::create(
        [&events](ui::GestureRecognizer&) { events.push_back("swipe"); });
    swipe->setDirection(ui::SwipeDirection::Left);
    ui::Point translation;
    auto pan = ui::PanGestureRecognizer::create([&translation](ui::GestureRecognizer& gesture) {
        translation = static_cast<ui::PanGestureRecognizer&>(gesture).translationInView(nullptr);
    });
    view->addGestureRecognizer(press);
    view->addGestureRecognizer(swipe);
    view->addGestureRecognizer(pan);

    EXPECT_TRUE(uitest::longPress(*view));
    // The swipe recogniser accepts only Left, so a rightward swipe finds nothing to take it.
    EXPECT_FALSE(uitest::swipe(*view, ui::SwipeDirection::Right));
    EXPECT_TRUE(uitest::swipe(*view, ui::SwipeDirection::Left));
    EXPECT_TRUE(uitest::pan(*view, { 30, -10 }));
    EXPECT_EQ(events, (std::vector<std::string> { "press 1", "press 3", "swipe" }));
    // The pan reports its whole translation in window coordinates (nullptr), equal to the offset
    // passed to pan.
    EXPECT_EQ(translation, ui::Point(30, -10));
    EXPECT_FALSE(uitest::tap(*view)) << "no tap recogniser, not a control, not in a cell";
}

// A held drag: each move reaches the recogniser while the finger is down, and only the lift
// carries the velocity it leaves with.
TEST(InteractionTests, ADragIsSeenWhileHeldAndEndsWithItsVelocity)
{
    uitest::UIScope scope;
    auto view = ui::View::create({ 0, 0, 100, 100 });
    scope.window()->addSubview(view);
    std::vector<std::string> events;
    auto pan = ui::PanGestureRecognizer::create([&events](ui::GestureRecognizer& gesture) {
        auto& recognizer = static_cast<ui::PanGestureRecognizer&>(gesture);
        const ui::Point moved = recognizer.translationInView(nullptr);
        const ui::Point speed = recognizer.velocityInView(nullptr);
        events.push_back(std::to_string(static_cast<int>(gesture.state())) + " " + std::to_string(static_cast<int>(moved.y)) + " "
            + std::to_string(static_cast<int>(speed.y)));
    });
    view->addGestureRecognizer(pan);
    std::vector<size_t> held;
    // Moves are cumulative translations from the start, (0,-20) then (0,-60); the callback runs
    // after each move with its index, before the lift that carries the velocity (0,-500).
    EXPECT_TRUE(uitest::drag(*view, { { 0, -20 }, { 0, -60 } }, { 0, -500 }, [&](size_t move) {
        held.push_back(move);
        EXPECT_EQ(pan->state(), ui::GestureState::Changed) << "the finger is still down";
    }));
    EXPECT_EQ(held, (std::vector<size_t> { 0, 1 }));
    // Velocity is 0 on every entry until the lift; the first entry has no movement yet.
    EXPECT_EQ(events, (std::vector<std::string> { "1 0 0", "2 -20 0", "2 -60 0", "3 -60 -500" }));
    view->removeGestureRecognizer(pan.get());
    // With the recogniser gone, the view has nothing that accepts a drag, so the drag reports
    // failure.
    EXPECT_FALSE(uitest::drag(*view, { { 0, 10 } }, {})) << "nothing there takes a drag";
}

TEST(InteractionTests, PanDragsAScrollViewWithoutRecogniser)
{
    uitest::UIScope scope;
    auto scrollView = ui::ScrollView::create({ 0, 0, 100, 100 });
    scope.window()->addSubview(scrollView);
    scrollView->setContentSize({ 100, 400 });
    // Dragging the finger up by 50 scrolls the content down by 50; 400 tall content in a 100 view
    // allows offsets up to 300, so 50 is in range.
    EXPECT_TRUE(uitest::pan(*scrollView, { 0, -50 }));
    EXPECT_EQ(scrollView->contentOffset(), ui::Point(0, 50));
}

class VetoDelegate : public ui::TextFieldDelegate {
public:
    bool allowBegin = true;
    bool shouldBeginEditing(ui::TextField&) override { return allowBegin; }
    bool shouldChangeCharactersInRange(ui::TextField&, base::Range, const std::string& replacement) override
    {
        // A replacement is refused as a whole if it contains '!'; other text passes.
        return replacement.find('!') == std::string::npos;
    }
};

TEST(InteractionTests, TypingGoesThroughTheTextFieldDelegate)
{
    uitest::UIScope scope;
    auto field = ui::TextField::create({ 0, 0, 100, 30 });
    scope.window()->addSubview(field);
    auto delegate = std::make_shared<VetoDelegate>();
    field->setDelegate(delegate);
    int changes = 0;
    field->addTarget(ui::ControlEvent::EditingChanged, [&changes](ui::Control&) { ++changes; });

    // type hands the text over as one change, so "hello" raises EditingChanged once.
    EXPECT_TRUE(uitest::type(*field, "hello"));
    EXPECT_TRUE(field->isFirstResponder());
    // " world!" is sent as one replacement, so the '!' vetoes all of it and nothing is added.
    EXPECT_FALSE(uitest::type(*field, " world!"));
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(changes, 1);

    auto other = ui::TextField::create({ 0, 40, 100, 30 });
    scope.window()->addSubview(other);
    auto refusing = std::make_shared<VetoDelegate>();
    refusing->allowBegin = false;
    other->setDelegate(refusing);
    // A refused begin stops typing before any text arrives, so the field stays empty.
    EXPECT_FALSE(uitest::type(*other, "x"));
    EXPECT_EQ(other->text(), "");
}

TEST(InteractionTests, SliderAndFire)
{
    uitest::UIScope scope;
    auto slider = ui::Slider::create({ 0, 0, 200, 30 });
    scope.window()->addSubview(slider);
    std::vector<std::string> events;
    slider->addTarget(ui::ControlEvent::ValueChanged, [&events](ui::Control& control) {
        // to_string gives six decimals ("1.000000"); the first three characters keep the log
        // readable.
        events.push_back("changed " + std::to_string(static_cast<ui::Slider&>(control).value()).substr(0, 3));
    });
    slider->addTarget(ui::ControlEvent::TouchUpInside, [&events](ui::Control&) { events.push_back("up"); });
    // A request of 7 ends up as 1; ValueChanged fires before TouchUpInside.
    EXPECT_TRUE(uitest::setSliderValue(*slider, 7));
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(events, (std::vector<std::string> { "changed 1.0", "up" }));

    events.clear();
    // fire sends only the named event, with no ValueChanged and no touch checks.
    uitest::fire(*slider, ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(events, (std::vector<std::string> { "up" }));
    slider->setEnabled(false);
    // A disabled slider cannot be moved by the helper, which reports failure.
    EXPECT_FALSE(uitest::setSliderValue(*slider, 0.5));
}

// A tap lands only where a finger could: each case says why not, naming what was in the way.
TEST(InteractionTests, ATapThatCannotLandSaysWhatStoodInTheWay)
{
    struct Case {
        const char* name;
        std::function<void(ui::View& window, ui::View& panel, ui::Button& button)> arrange;
        const char* obstacle;
    };
    const Case cases[] = {
        { "not in a window", [](ui::View&, ui::View& panel, ui::Button&) { panel.removeFromSuperview(); },
            "is not in the key window" },
        { "zero frame", [](ui::View&, ui::View&, ui::Button& button) { button.setFrame({ 10, 10, 0, 0 }); },
            "has a 0×0 frame" },
        { "hidden ancestor", [](ui::View&, ui::View& panel, ui::Button&) { panel.setHidden(true); },
            "hidden ancestor View \"panel\"" },
        { "outside a clipping ancestor",
            [](ui::View&, ui::View& panel, ui::Button& button) {
                panel.setClipsToBounds(true);
                button.setFrame({ 150, 10, 40, 30 });
            },
            "lies outside its clipping ancestor View \"panel\"" },
        { "off screen", [](ui::View&, ui::View& panel, ui::Button&) { panel.setFrame({ 2000, 0, 100, 100 }); },
            "lies outside the screen" },
        { "under a sibling",
            [](ui::View& window, ui::View&, ui::Button&) {
                // cover is added after panel, so it sits in front and takes the touch at the
                // button's center.
                auto cover = ui::View::create({ 0, 0, 300, 300 });
                cover->setAccessibilityIdentifier("cover");
                window.addSubview(cover);
            },
            "is covered by View \"cover\"" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        uitest::UIScope scope;
        auto panel = ui::View::create({ 0, 0, 100, 100 });
        panel->setAccessibilityIdentifier("panel");
        scope.window()->addSubview(panel);
        auto button = ui::Button::create({ 10, 10, 50, 30 });
        panel->addSubview(button);
        int taps = 0;
        button->addTarget(ui::ControlEvent::TouchUpInside, [&taps](ui::Control&) { ++taps; });
        testCase.arrange(*scope.window(), *panel, *button);

        auto result = uitest::tap(*button);
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(testCase.obstacle), std::string::npos) << result.message();
        EXPECT_EQ(taps, 0);
        // fire reaches the target however the button is arranged, unlike tap.
        uitest::fire(*button, ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(taps, 1) << "firing is code-level and ignores the screen";
    }
}

TEST(InteractionTests, ATapLandsOnTheTopmostViewAtItsPoint)
{
    uitest::UIScope scope;
    auto button = ui::Button::create({ 0, 0, 100, 40 });
    scope.window()->addSubview(button);
    // A badge over the button's left half: the centre of the button is under it, its right
    // half is not; a label that ignores touches lets them through.
    auto badge = ui::View::create({ 0, 0, 60, 40 });
    scope.window()->addSubview(badge);
    auto caption = ui::View::create({ 0, 0, 100, 40 });
    caption->setUserInteractionEnabled(false);
    scope.window()->addSubview(caption);
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&taps](ui::Control&) { ++taps; });

    // The default tap point is the button's center (50,20), which lies under the 60-wide badge, so
    // the tap is refused.
    EXPECT_FALSE(uitest::tap(*button));
    EXPECT_TRUE(uitest::tap(*button, ui::Point { 80, 20 }));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(uitest::tap(*button, ui::Point { 180, 20 })) << "outside the button";
    // caption ignores touches, so a tap aimed at it at (80,20) passes to the button beneath the
    // badge's edge; the helper counts that as landing.
    EXPECT_TRUE(uitest::tap(*caption, ui::Point { 80, 20 })) << "through the caption to the button";
    EXPECT_EQ(taps, 2);
}

TEST(InteractionTests, APresentedPanelCoversWhatIsBehindIt)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    auto button = ui::Button::create({ 10, 100, 80, 40 });
    root->view()->addSubview(button);
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside, [&taps](ui::Control&) { ++taps; });
    ASSERT_TRUE(uitest::tap(*button));

    auto panel = ui::ViewController::create();
    root->presentViewController(panel, false);
    // Presentations are finished before tapping, so the presented view is in place when the tap
    // checks what covers the button.
    uitest::completePresentations();
    auto covered = uitest::tap(*button);
    EXPECT_FALSE(covered);
    EXPECT_NE(std::string(covered.message()).find("covered by ViewController's view"), std::string::npos)
        << covered.message();

    // On a pad a pop-over leaves the screen showing but takes the touches outside it.
    scope.environment().setIdiom(ui::UserInterfaceIdiom::Pad);
    panel->dismissViewControllerAnimated(false);
    uitest::completePresentations();
    auto popover = ui::ViewController::create();
    popover->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    popover->setPreferredContentSize({ 200, 200 });
    popover->popoverPresentationController()->setSourceView(root->view());
    // The source rect is far from the button, so the pop-over itself does not cover it; what
    // refuses the tap is the dimming layer around the pop-over.
    popover->popoverPresentationController()->setSourceRect({ 500, 500, 10, 10 });
    root->presentViewController(popover, false);
    uitest::completePresentations();
    auto dimmed = uitest::tap(*button);
    EXPECT_FALSE(dimmed);
    EXPECT_NE(std::string(dimmed.message()).find("dimming"), std::string::npos) << dimmed.message();
    EXPECT_EQ(taps, 1);
}

TEST(InteractionTests, ARowIsTappedOnlyWhenItIsOnScreen)
{
    class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
    public:
        int numberOfRowsInSection(ui::TableView&, int) override { return 50; }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
        {
            return ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
        }
        void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override
        {
            selected.push_back(indexPath.row);
        }
        std::vector<int> selected;
    };
    uitest::UIScope scope;
    auto rows = std::make_shared<Rows>();
    auto table = ui::TableView::create({ 0, 0, 320, 200 });
    table->setDataSource(rows);
    table->setDelegate(rows);
    scope.window()->addSubview(table);
    // Loading and laying out first creates the visible rows that tapRow checks for being on
    // screen.
    table->reloadData();
    table->layoutIfNeeded();

    EXPECT_TRUE(uitest::tapRow(*table, { 0, 1 }));
    auto below = uitest::tapRow(*table, { 0, 40 });
    EXPECT_FALSE(below);
    EXPECT_NE(std::string(below.message()).find("not on screen"), std::string::npos) << below.message();
    // Scrolling row 40 to the top brings it on screen, so the second tap on it lands, and the
    // delegate records rows 1 and 40 in order.
    table->scrollToRowAtIndexPath({ 0, 40 }, ui::TableViewScrollPosition::Top, false);
    EXPECT_TRUE(uitest::tapRow(*table, { 0, 40 }));
    EXPECT_EQ(rows->selected, (std::vector<int> { 1, 40 }));
}

} // namespace
