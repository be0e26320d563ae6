/*
 * Drives alert controllers inside a test UI scope. Each test shows a root view controller in a
 * window, presents alerts, and answers them by direct calls, uitest helpers or tapping found
 * buttons. Animated presentations and dismissals stay pending until completePresentations runs.
 * Action handlers run only once the dismissal completes, so answers are checked after that call.
 * Other cases check the alert's layout against screen and keyboard size, fonts from an appearance
 * hook, the presentation style chosen per idiom, and that an answered alert is freed.
 */
#include "platform/base/RunLoop.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/ScreenCheck.h"
#include "platform/testing/UIScope.h"
#include "platform/testing/ViewQuery.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::AlertAction;
using ui::AlertActionStyle;
using ui::AlertController;
using ui::AlertControllerStyle;

// Records which alert's handler ran and the title of the action that was tapped.
struct Answer {
    std::string alert;
    std::string action;
};

// Builds an alert with the message "message of <name>" and two actions: YES at index 0 and NO at
// index 1. Each handler appends to answers by reference, so the vector must outlive every pending
// dismissal.
std::shared_ptr<AlertController> makeAlert(const std::string& name, std::vector<Answer>& answers)
{
    auto alert = AlertController::create(name, "message of " + name);
    for (const char* title : { "YES", "NO" }) {
        alert->addAction(
            AlertAction::create(title, AlertActionStyle::Default, [name, &answers](AlertAction& action) {
                answers.push_back({ name, action.title() });
            }));
    }
    return alert;
}

TEST(AlertControllerTests, EachHandlerRunsWithItsOwnAlertWhenTwoAreShown)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    std::vector<Answer> answers;
    auto first = makeAlert("first", answers);
    auto second = makeAlert("second", answers);
    root->presentViewController(first, true);
    // Presenting from first makes the chain root, first, second, with second on top.
    first->presentViewController(second, true);
    uitest::completePresentations();

    // Answering first while second sits on top: only first's handler runs, and the test expects
    // root to be left with nothing presented.
    EXPECT_TRUE(first->tapActionWithTitle("NO"));
    EXPECT_TRUE(answers.empty()) << "handlers run once the dismissal completes";
    uitest::completePresentations();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].alert, "first");
    EXPECT_EQ(answers[0].action, "NO");
    EXPECT_FALSE(root->presentedViewController());
}

TEST(AlertControllerTests, TapActionAnswersTheTopmostAlert)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    std::vector<Answer> answers;
    auto first = makeAlert("first", answers);
    auto second = makeAlert("second", answers);
    // Unanimated presentations are in place at once, so no completePresentations call is needed
    // before tapping.
    root->presentViewController(first, false);
    first->presentViewController(second, false);

    EXPECT_EQ(uitest::topmostAlert(), second);
    // Index 1 is NO, because makeAlert adds YES first; the helper answers the topmost alert,
    // second.
    EXPECT_TRUE(uitest::tapActionAtIndex(1));
    // No action carries this title, so the tap is refused and nothing is dismissed.
    EXPECT_FALSE(uitest::tapAction("MISSING"));
    uitest::completePresentations();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].alert, "second");
    EXPECT_EQ(answers[0].action, "NO");
    // Dismissing second leaves first still presented from root, so first is now topmost.
    EXPECT_EQ(first->presentingViewController(), root);

    EXPECT_TRUE(uitest::tapAction("YES"));
    uitest::completePresentations();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].alert, "first");
    EXPECT_FALSE(uitest::topmostAlert());
}

TEST(AlertControllerTests, AHandlerMayPresentTheNextAlertFromTheSameController)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    std::vector<Answer> answers;
    auto follow = makeAlert("follow", answers);
    auto alert = AlertController::create("first", std::nullopt);
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Default,
        [&root, follow](AlertAction&) { root->presentViewController(follow, true); }));
    root->presentViewController(alert, true);
    uitest::completePresentations();
    uitest::tapAction("OK");
    uitest::completePresentations();
    EXPECT_EQ(root->presentedViewController(), follow);
    EXPECT_TRUE(ui::Presenter::shared().warnings().empty());
}

TEST(AlertControllerTests, RefusedTaps)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    int runs = 0;
    auto alert = AlertController::create("title", std::nullopt);
    auto disabled
        = AlertAction::create("Disabled", AlertActionStyle::Default, [&runs](AlertAction&) { ++runs; });
    disabled->setEnabled(false);
    alert->addAction(disabled);
    alert->addAction(AlertAction::create("OK", AlertActionStyle::Default, [&runs](AlertAction&) { ++runs; }));
    root->presentViewController(alert, false);

    // A disabled action refuses the tap and its handler never runs.
    EXPECT_FALSE(alert->tapActionWithTitle("Disabled"));
    // Index 7 lies past the alert's two actions.
    EXPECT_FALSE(alert->tapActionAtIndex(7));
    auto stranger = AlertAction::create("Stranger");
    // The action was never added to this alert, so the alert refuses it.
    EXPECT_FALSE(alert->tapAction(*stranger));
    EXPECT_TRUE(alert->tapActionWithTitle("OK"));
    // The first answer has already been taken, even though its dismissal is still pending.
    EXPECT_FALSE(alert->tapActionWithTitle("OK")) << "an answered alert takes no second answer";
    uitest::completePresentations();
    // Only OK's handler ran: the three refused taps and the second OK tap added nothing.
    EXPECT_EQ(runs, 1);
}

TEST(AlertControllerTests, ActionsTextFieldsAndPreferredAction)
{
    uitest::UIScope scope;
    auto alert = AlertController::create(std::nullopt, "Sign in", AlertControllerStyle::Alert);
    // A null title leaves alertTitle empty.
    EXPECT_FALSE(alert->alertTitle());
    auto cancel = AlertAction::create("Cancel", AlertActionStyle::Cancel);
    auto ok = AlertAction::create("OK");
    ok->setTitleTextColor(ui::Color::green());
    alert->addAction(cancel);
    alert->addAction(ok);
    // A second Cancel-style action and a repeat of ok are both rejected. Each rejection logs one
    // presenter warning, leaving two actions and two warnings.
    alert->addAction(AlertAction::create("Second cancel", AlertActionStyle::Cancel));
    alert->addAction(ok);
    EXPECT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(ui::Presenter::shared().warnings().size(), 2u);
    // Adding an action links it back to its alert.
    EXPECT_EQ(ok->alertController(), alert);

    alert->setPreferredAction(ok);
    EXPECT_EQ(alert->preferredAction(), ok);
    // Naming an action the alert does not hold clears the preferred action rather than keeping ok.
    alert->setPreferredAction(AlertAction::create("elsewhere"));
    EXPECT_FALSE(alert->preferredAction());

    // The configuration handler runs on the new field, so its placeholder is already set when the
    // list is read.
    alert->addTextField([](ui::TextField& field) { field.setPlaceholder("name"); });
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), "name");

    auto sheet = AlertController::create("Share", std::nullopt, AlertControllerStyle::ActionSheet);
    sheet->addTextField();
    // An action sheet takes no text fields, so the call leaves the list empty.
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST(AlertControllerTests, ViewShowsTitleMessageAndOneButtonPerActionThatAnswersWhenTapped)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    std::vector<Answer> answers;
    auto alert = makeAlert("Delete?", answers);
    root->presentViewController(alert, false);
    auto view = alert->view();
    // The title and the message each appear as a label in the alert's view.
    EXPECT_TRUE(uitest::findLabelWithText(view, "Delete?"));
    EXPECT_TRUE(uitest::findLabelWithText(view, "message of Delete?"));
    auto yes = uitest::findButtonWithTitle(view, "YES");
    ASSERT_TRUE(yes);
    // Tapping the on-screen button answers the alert just as tapActionWithTitle does.
    EXPECT_TRUE(uitest::tap(*yes));
    uitest::completePresentations();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].action, "YES");
}

TEST(AlertControllerTests, AnAppsAppearanceFontSetsItsAlertsTextsAndActionsUntilItIsTakenBack)
{
    uitest::UIScope scope;
    auto root = ui::ViewController::create();
    uitest::showInWindow(root);
    std::vector<Answer> answers;
    // Presents an alert with the given title and reads the fonts of its title label and YES
    // button. It then answers the alert, so root is free for the next one. A missing view yields a
    // default Font and lets the test go on.
    auto fontsOf = [&](const std::string& title) {
        auto alert = makeAlert(title, answers);
        root->presentViewController(alert, false);
        auto view = alert->view();
        auto label = uitest::findLabelWithText(view, title);
        auto yes = uitest::findButtonWithTitle(view, "YES");
        EXPECT_TRUE(label && yes);
        std::pair<ui::Font, ui::Font> fonts { label ? label->font() : ui::Font {}, yes ? yes->titleLabel()->font() : ui::Font {} };
        alert->tapActionWithTitle("YES");
        uitest::completePresentations();
        return fonts;
    };
    // The hook receives the size and weight the alert asks for; the test expects Semibold for the
    // title and 17 points for actions.
    AlertController::setAppearanceFont([](double size, ui::FontWeight weight) -> std::optional<ui::Font> {
        return ui::Font("AppFace", size, weight);
    });
    auto [title, action] = fontsOf("Styled");
    EXPECT_EQ(title.name(), "AppFace");
    EXPECT_EQ(title.weight(), ui::FontWeight::Semibold);
    EXPECT_EQ(action.name(), "AppFace");
    EXPECT_EQ(action.pointSize(), 17);
    // An empty hook restores the system font for alerts created afterwards.
    AlertController::setAppearanceFont({});
    EXPECT_EQ(fontsOf("Plain").first.name(), ui::Font::systemFontName);
}

TEST(AlertControllerTests, AMessageTallerThanTheScreenScrollsAboveActionsThatStayInReach)
{
    std::string message;
    // Forty repeats make a message of about two thousand characters, far taller than a
    // 375-point-high screen.
    for (int i = 0; i < 40; ++i)
        message += "The reader cannot write to this device's storage. ";
    for (auto style : { AlertControllerStyle::Alert, AlertControllerStyle::ActionSheet }) {
        SCOPED_TRACE(static_cast<int>(style));
        // Each style gets a fresh scope, so screen size and presented controllers don't carry over
        // between iterations.
        uitest::UIScope scope;
        // A phone on its side: the least height an alert gets.
        scope.environment().setScreenSize({ 667, 375 });
        auto root = ui::ViewController::create();
        uitest::showInWindow(root);
        std::vector<Answer> answers;
        auto alert = AlertController::create("Cannot save your work", message, style);
        alert->addAction(AlertAction::create("OK", AlertActionStyle::Default,
            [&answers](AlertAction& action) { answers.push_back({ "long", action.title() }); }));
        root->presentViewController(alert, false);
        uitest::completePresentations();
        auto window = ui::Environment::current().keyWindow();
        window->layoutIfNeeded();

        auto messageLabel = uitest::findLabelWithText(alert->view(), message);
        ASSERT_TRUE(messageLabel);
        // The message label's direct superview must be the scroll view.
        auto texts = std::dynamic_pointer_cast<ui::ScrollView>(messageLabel->superview());
        ASSERT_TRUE(texts) << "the message does not lie in a scrolling area";
        // Content taller than the visible bounds means the message scrolls; the label's bottom
        // must also fall inside that content.
        EXPECT_GT(texts->contentSize().height, texts->bounds().height());
        EXPECT_GE(texts->contentSize().height, messageLabel->frame().maxY());
        // The card, its texts and its action lie on screen and hold their text (the action's
        // platform tint is a matter of contrast, not of place).
        for (const auto& finding : uitest::checkScreen(*window)) {
            // Every screen finding fails the test except contrast findings.
            if (finding.rule != "contrast")
                ADD_FAILURE() << finding.description();
        }
        auto ok = uitest::findButtonWithTitle(alert->view(), "OK");
        ASSERT_TRUE(ok);
        // The OK button stays reachable and answers the alert despite the long message.
        EXPECT_TRUE(uitest::tap(*ok));
        uitest::completePresentations();
        ASSERT_EQ(answers.size(), 1u);
    }
}

// The keyboard is drawn over the app: a card presented while it is up keeps to the room
// above it (an alert centred there, a sheet resting on the keys), and goes back when the
// keyboard goes.
TEST(AlertControllerTests, ACardShownWithTheKeyboardUpStandsAboveTheKeys)
{
    struct Case {
        const char* name;
        ui::Size screen;
        AlertControllerStyle style;
    };
    const Case cases[] = {
        { "upright sheet", { 375, 667 }, AlertControllerStyle::ActionSheet },
        { "turned sheet", { 667, 375 }, AlertControllerStyle::ActionSheet },
        { "upright alert", { 375, 667 }, AlertControllerStyle::Alert },
        { "turned alert", { 667, 375 }, AlertControllerStyle::Alert },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::UIScope scope;
        scope.environment().setScreenSize(c.screen);
        auto root = ui::ViewController::create();
        uitest::showInWindow(root);
        // The keyboard is 216 tall at the bottom: its top is at 451 upright (667 - 216) and 159
        // turned (375 - 216).
        const ui::Rect keyboard { { 0, c.screen.height - 216 }, { c.screen.width, 216 } };
        scope.environment().showKeyboard(keyboard);
        auto alert = AlertController::create(std::string(), "Delete this text box?", c.style);
        alert->addAction(AlertAction::create("Delete", AlertActionStyle::Destructive));
        alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
        root->presentViewController(alert, false);
        uitest::completePresentations();
        auto window = ui::Environment::current().keyWindow();
        window->layoutIfNeeded();

        auto card = alert->view()->viewWithAccessibilityIdentifier("alertCard");
        ASSERT_TRUE(card);
        const ui::Rect shown = card->convertRectTo(card->bounds(), window.get());
        EXPECT_GE(shown.minY(), 0);
        // Upright, an alert is expected centred near 225.5 (451 / 2), and a sheet's bottom near
        // 443 (451 - 8).
        EXPECT_LE(shown.maxY(), keyboard.minY()) << "the card lies under the keys";
        if (c.style == AlertControllerStyle::Alert)
            EXPECT_NEAR(shown.midY(), keyboard.minY() / 2, 1) << "centred in the room above the keys";
        else
            EXPECT_NEAR(shown.maxY(), keyboard.minY() - 8, 1) << "resting on the keys";
        for (const char* title : { "Delete", "Cancel" }) {
            auto button = uitest::findButtonWithTitle(alert->view(), title);
            ASSERT_TRUE(button);
            // Neither button may overlap the keyboard's rectangle.
            EXPECT_FALSE(button->convertRectTo(button->bounds(), window.get()).intersects(keyboard)) << title;
        }

        // The keyboard goes: the card takes its usual place.
        scope.environment().hideKeyboard();
        // Turning the run loop lets the view react to the keyboard going before it is laid out
        // again.
        base::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
        const ui::Rect after = card->convertRectTo(card->bounds(), window.get());
        if (c.style == AlertControllerStyle::Alert)
            EXPECT_NEAR(after.midY(), c.screen.height / 2, 1);
        else
            EXPECT_NEAR(after.maxY(), c.screen.height - 8, 1);
    }
}

TEST(AlertControllerTests, ActionSheetIsAPopoverOnPadAndCoversTheScreenElsewhere)
{
    uitest::UIScope scope;
    auto phoneSheet = AlertController::create("a", std::nullopt, AlertControllerStyle::ActionSheet);
    // The style is read from the idiom in effect when the controller is created; only the Pad
    // idiom makes an action sheet a popover.
    EXPECT_EQ(phoneSheet->modalPresentationStyle(), ui::ModalPresentationStyle::OverFullScreen);
    scope.environment().setIdiom(ui::UserInterfaceIdiom::Pad);
    auto padSheet = AlertController::create("a", std::nullopt, AlertControllerStyle::ActionSheet);
    EXPECT_EQ(padSheet->modalPresentationStyle(), ui::ModalPresentationStyle::Popover);
    auto padAlert = AlertController::create("a", std::nullopt, AlertControllerStyle::Alert);
    // On Pad an alert still covers the screen; only sheets become popovers.
    EXPECT_EQ(padAlert->modalPresentationStyle(), ui::ModalPresentationStyle::OverFullScreen);
}

TEST(AlertControllerTests, AnsweredAlertIsFreed)
{
    // Held weakly, so it shows whether anything still owns the alert after it is answered.
    std::weak_ptr<AlertController> weakAlert;
    {
        uitest::UIScope scope;
        auto root = ui::ViewController::create();
        uitest::showInWindow(root);
        std::vector<Answer> answers;
        auto alert = makeAlert("gone", answers);
        weakAlert = alert;
        root->presentViewController(alert, false);
        // Dropping the test's own reference leaves the presentation as the alert's only owner; the
        // handlers capture only the name and the vector.
        alert.reset();
        uitest::tapAction("YES");
        uitest::completePresentations();
        EXPECT_EQ(answers.size(), 1u);
        // Once the dismissal completes, nothing keeps the answered alert alive.
        EXPECT_TRUE(weakAlert.expired());
    }
}

} // namespace
