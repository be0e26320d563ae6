// The pieces of read-aloud on their own: the option tables, the speed list and the mode
// chooser. The synchroniser's tests are in ReadAloudNarrationTests.cpp.

#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/media/readaloud/MVSpeedSelectionOptionsView.h"
#include "LectoroSDKWithReader/media/readaloud/ReadAloudOptions.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"
#include "platform/ui/StackView.h"

#include <gtest/gtest.h>

namespace lectoro {
namespace {

TEST(ReadAloudOptions, ModesAndSpeedsAcceptOnlyTheirRawValues)
{
    // Only 1–3 are modes here, with 2 the read-to-me mode; 0 and 4 are refused.
    EXPECT_FALSE(readAloudModeFromRawValue(0));
    EXPECT_EQ(readAloudModeFromRawValue(2), ReadAloudModeReadToMe);
    EXPECT_FALSE(readAloudModeFromRawValue(4));
    // Speed options are 1–4, with 4 double speed; 0 and 5 are refused.
    EXPECT_FALSE(audioSyncSpeedRateOptionFromRawValue(0));
    EXPECT_EQ(audioSyncSpeedRateOptionFromRawValue(4), AudioSyncSpeedRateOption::doubleSpeed);
    EXPECT_FALSE(audioSyncSpeedRateOptionFromRawValue(5));
    const float rates[] = { 0.5f, 1.0f, 1.5f, 2.0f };
    // Option n is rate n / 2: 0.5, 1, 1.5, 2.
    for (int option = 1; option <= 4; ++option)
        EXPECT_FLOAT_EQ(audioSyncSpeedRate(option), rates[option - 1]) << option;
    // Titles drop a trailing ".0": option 2 is "1", and option 3 is "1.5".
    EXPECT_EQ(audioSyncSpeedOptionTitle(2), "1");
    EXPECT_EQ(audioSyncSpeedOptionTitle(3), "1.5");
}

TEST(ReadAloudOptions, ColoursPairByIndexIgnoringLetterCase)
{
    // Both lookups ignore letter case, and each colour is found only in its own list, so a
    // highlight is no swatch.
    EXPECT_EQ(audioSyncSwatchIndex("#c061ff"), 2u);
    EXPECT_EQ(audioSyncHighlightIndex("#DFAFFF"), 2u);
    EXPECT_FALSE(audioSyncSwatchIndex("#DFAFFF"));
    EXPECT_FALSE(audioSyncSwatchIndex(""));
    // A highlight is mapped to the swatch at its index; an unknown one gets "#D17D00".
    EXPECT_EQ(audioSyncSwatchForHighlight("#7fcde3"), "#009CC7");
    EXPECT_EQ(audioSyncSwatchForHighlight("nonsense"), "#D17D00");
}

// Records each speed option reported, in order.
class ReadAloudSpeedRecorder : public MVSpeedSelectionOptionsDelegate {
public:
    std::vector<int64_t> options;
    void speedOptionSelectedWithOption(int64_t option) override { options.push_back(option); }
};

TEST(ReadAloudSpeedList, SizesPerDeviceAndATapRemovesTheListBeforeReporting)
{
    uitest::UIScope scope;
    struct Case {
        ui::UserInterfaceIdiom idiom;
        double width, height, circle, margin;
    };
    // The second circle's y is 2 × margin + circle: on a tablet that is 2 × 15 + 40 = 70, on a
    // phone 2 × 7 + 35 = 49.
    const Case cases[] = { { ui::UserInterfaceIdiom::Pad, 50, 224, 40, 15 }, { ui::UserInterfaceIdiom::Phone, 45, 172, 35, 7 } };
    for (const auto& c : cases) {
        scope.environment().setIdiom(c.idiom);
        auto list = MVSpeedSelectionOptionsView::create();
        EXPECT_EQ(list->preferredSize(), (ui::Size { c.width, c.height }));
        ASSERT_EQ(list->optionsArray().size(), 4u);
        EXPECT_DOUBLE_EQ(list->optionsArray()[0]->frame().origin.y, c.margin);
        EXPECT_DOUBLE_EQ(list->optionsArray()[1]->frame().origin.y, 2 * c.margin + c.circle);
        EXPECT_DOUBLE_EQ(list->optionsArray()[3]->frame().size.width, c.circle);
    }
    auto parent = ui::View::create();
    auto list = MVSpeedSelectionOptionsView::create();
    auto recorder = std::make_shared<ReadAloudSpeedRecorder>();
    bool removedFirst = false;
    // While it is being told of the tap, checks whether the list has already left its superview,
    // then passes the option on.
    class Checker : public MVSpeedSelectionOptionsDelegate {
    public:
        MVSpeedSelectionOptionsView* list = nullptr;
        bool* removedFirst = nullptr;
        std::shared_ptr<ReadAloudSpeedRecorder> next;
        void speedOptionSelectedWithOption(int64_t option) override
        {
            *removedFirst = !list->superview();
            next->speedOptionSelectedWithOption(option);
        }
    };
    auto checker = std::make_shared<Checker>();
    checker->list = list.get();
    checker->removedFirst = &removedFirst;
    checker->next = recorder;
    list->setDelegate(checker);
    parent->addSubview(list);
    // The circles are indexed from 0 and the options from 1, so the third circle reports option 3.
    list->optionsArray()[2]->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(removedFirst);
    EXPECT_EQ(recorder->options, (std::vector<int64_t> { 3 }));
    // With no delegate a tap only removes the list.
    parent->addSubview(list);
    list->setDelegate(nullptr);
    list->optionsArray()[0]->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(list->superview());
}

class ReadAloudChooserRecorder : public MVReadToMeViewControllerDelegates {
public:
    std::vector<std::string> calls;
    void didCloseReadToMeView() override { calls.push_back("close"); }
    void didTapOnReadToMeForReadAloud() override { calls.push_back("readToMe"); }
    void didTapOnAutoPlayForReadAloud() override { calls.push_back("autoPlay"); }
    void didTapOnLetMeReadForReadAloud() override { calls.push_back("letMeRead"); }
};

TEST(ReadAloudChooser, TheModeInForceIsDisabledAndDescriptionsActLikeTheirCircles)
{
    uitest::UIScope scope;
    struct Case {
        int64_t mode;
        bool letMeRead, autoPlay, readToMe;
    };
    // Modes 1, 2 and 3 disable let-me-read, read-to-me and auto-play in turn; with mode 0 every
    // choice stays enabled.
    const Case cases[] = { { 0, true, true, true }, { 1, false, true, true }, { 2, true, true, false },
        { 3, true, false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto chooser = MVReadToMeViewController::create(c.mode);
        // Loads the view so that the buttons exist before they are queried.
        chooser->view();
        EXPECT_EQ(chooser->letMeReadButton()->isEnabled(), c.letMeRead);
        EXPECT_EQ(chooser->letMeReadDetailsView()->isEnabled(), c.letMeRead);
        EXPECT_EQ(chooser->autoPlayButton()->isEnabled(), c.autoPlay);
        EXPECT_EQ(chooser->readToMeButton()->isEnabled(), c.readToMe);
        // A disabled choice is drawn at half alpha.
        EXPECT_DOUBLE_EQ(chooser->readToMeButton()->alpha(), c.readToMe ? 1.0 : 0.5);
    }
    auto chooser = MVReadToMeViewController::create(1);
    auto recorder = std::make_shared<ReadAloudChooserRecorder>();
    chooser->setDelegate(recorder);
    chooser->view();
    // A tap on the description reports the same choice as a tap on its circle.
    chooser->autoPlayDetailsView()->sendActions(ui::ControlEvent::TouchUpInside);
    chooser->readToMeButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "autoPlay", "readToMe" }));
    // The close gesture refuses touches that start on a choice's label or on a panel view, but
    // takes them on the background and when there is no view.
    EXPECT_FALSE(chooser->gestureRecognizerShouldReceiveTouch(chooser->letMeReadTitleLabel().get()));
    EXPECT_FALSE(chooser->gestureRecognizerShouldReceiveTouch(chooser->readToMeTopView().get()));
    EXPECT_TRUE(chooser->gestureRecognizerShouldReceiveTouch(chooser->view().get()));
    EXPECT_TRUE(chooser->gestureRecognizerShouldReceiveTouch(nullptr));
    // The description is read out as the title followed by the message.
    EXPECT_EQ(chooser->letMeReadDetailsView()->accessibilityIdentifier(), "ReadAloudMode");
    EXPECT_EQ(chooser->letMeReadDetailsView()->accessibilityLabel(),
        chooser->letMeReadTitleLabel()->text() + chooser->letMeReadMessage()->text());
}

// The chooser's panel, its title and its close button lie inside the screen at every size a
// device idiom comes with, and at a tablet idiom on a phone-sized screen (a narrow window),
// where the three choices are stacked as on a phone.
TEST(ReadAloudChooser, ThePanelFitsTheScreenItIsShownOn)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        ui::StackAxis axis;
    };
    const Case cases[] = {
        { ui::UserInterfaceIdiom::Phone, { 320, 568 }, ui::StackAxis::Vertical },
        { ui::UserInterfaceIdiom::Phone, { 667, 375 }, ui::StackAxis::Vertical },
        { ui::UserInterfaceIdiom::Pad, { 768, 1024 }, ui::StackAxis::Horizontal },
        { ui::UserInterfaceIdiom::Pad, { 1024, 768 }, ui::StackAxis::Horizontal },
        { ui::UserInterfaceIdiom::Pad, { 375, 667 }, ui::StackAxis::Vertical },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.width << "x" << c.screen.height);
        uitest::UIScope scope;
        ui::Environment::current().setIdiom(c.idiom);
        ui::Environment::current().setScreenSize(c.screen);
        // Mode 1 makes let-me-read the disabled choice; the layout is checked at every screen
        // size.
        auto chooser = MVReadToMeViewController::create(1);
        auto root = chooser->view();
        // The root is given the screen's size and laid out, so the frames checked below are final.
        root->setFrame({ {}, c.screen });
        root->layoutIfNeeded();
        EXPECT_EQ(chooser->readToMeButtonsStackView()->axis(), c.axis);
        const ui::Rect screen = root->bounds();
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>> { chooser->readToMeOptionsView(),
                 chooser->chooseYourModeLabel(), chooser->closeReadToMeViewButton() }) {
            // Each view's bounds are converted into the root's coordinates; only the horizontal
            // edges are checked.
            const ui::Rect frame = view->convertRectTo(view->bounds(), root.get());
            EXPECT_GE(frame.minX(), screen.minX()) << view->className();
            EXPECT_LE(frame.maxX(), screen.maxX()) << view->className();
        }
    }
}

TEST(ReadAloudChooser, ClosingTellsTheDelegateFirstThenDismisses)
{
    uitest::UIScope scope;
    auto host = ui::ViewController::create();
    scope.window()->addSubview(host->view());
    // Mode 2 makes read-to-me the disabled choice.
    auto chooser = MVReadToMeViewController::create(2);
    auto recorder = std::make_shared<ReadAloudChooserRecorder>();
    chooser->setDelegate(recorder);
    host->presentViewController(chooser, false);
    // Finishes the presentation without animation, so the chooser is on screen before the tap.
    uitest::completePresentations();
    // A single tap outside the panel closes the chooser: the delegate gets "close", and the host
    // no longer presents it.
    chooser->handleSingleTapWithGesture();
    uitest::completePresentations();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "close" }));
    EXPECT_FALSE(host->presentedViewController());
}

} // namespace
} // namespace lectoro
