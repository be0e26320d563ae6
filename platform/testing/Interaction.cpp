/*
 * Simulated user input for tests on the headless UI. Each touch first lands on the view through
 * the key window's hit testing (landOn), and fails with the landing's obstacle when it cannot. A
 * landed tap goes to a control's own tap, then to gesture recognisers on the hit view or its
 * ancestors, nearest first, then to the selection of an enclosing table or collection cell. Every
 * outcome is a gtest AssertionResult whose failure message gives the reason. Alerts are found
 * among the presenter's active presentations, newest first, and completePresentations advances the
 * main run loop for a bounded number of rounds until transitions stop pending.
 */
#include "platform/testing/Interaction.h"

#include "platform/testing/Landing.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>

namespace uitest {

namespace {

// Wraps the reason in a failed assertion, so that EXPECT_TRUE prints it with the failure.
TouchResult refused(const std::string& why)
{
    return ::testing::AssertionFailure() << why;
}

TouchResult refused(const Landing& landing)
{
    return refused(landing.obstacle);
}

// The first recogniser of type T on the view or its ancestors (nearest first) that takes
// the gesture played by `play`, at the landing point in each recogniser's view.
template <typename T, typename Play> bool playOnRecognizers(const Landing& landing, Play play)
{
    // The walk climbs from the hit view toward the root, so a recogniser on an ancestor is tried
    // only after every matching recogniser on nearer views has declined.
    for (auto current = landing.view; current; current = current->superview()) {
        for (auto& recognizer : current->gestureRecognizers()) {
            auto typed = std::dynamic_pointer_cast<T>(recognizer);
            // Recognisers of another kind and disabled ones are skipped silently; they are not
            // counted as refusals.
            if (!typed || !typed->isEnabled())
                continue;
            // The landing point is in window coordinates (nullptr), so it is converted into each
            // recogniser's own view before the gesture is played there.
            if (play(*typed, current->convertPointFrom(landing.pointInWindow, nullptr)))
                return true;
        }
    }
    return false;
}

// Finds the nearest Cell at or above the view (the view itself can be the cell) and the nearest
// Container above that cell. The result is an empty pair when either one is missing.
template <typename Cell, typename Container>
std::pair<std::shared_ptr<Container>, std::shared_ptr<Cell>> enclosingCell(ui::View& view)
{
    std::shared_ptr<Cell> cell;
    for (auto current = view.shared_from_this(); current; current = current->superview()) {
        // Until a cell turns up, each ancestor is tested only as a cell; once one is found, later
        // ancestors are tested only as the container.
        if (!cell) {
            cell = std::dynamic_pointer_cast<Cell>(current);
            continue;
        }
        if (auto container = std::dynamic_pointer_cast<Container>(current))
            return { container, cell };
    }
    return {};
}

TouchResult deliverTap(const Landing& landing)
{
    ui::View& view = *landing.view;
    // A control takes the tap itself, and its recognisers are never tried. A false from
    // simulateTap is reported as the control being disabled.
    if (auto* control = dynamic_cast<ui::Control*>(&view)) {
        if (control->simulateTap())
            return ::testing::AssertionSuccess();
        return refused(describeView(view) + " is disabled");
    }
    bool recognized = playOnRecognizers<ui::TapGestureRecognizer>(
        landing, [](ui::TapGestureRecognizer& recognizer, ui::Point point) {
            // Only single-tap recognisers count, so a double-tap recogniser on the same view is
            // passed over.
            return recognizer.numberOfTapsRequired() == 1 && recognizer.simulate(ui::GestureState::Ended, point);
        });
    if (recognized)
        return ::testing::AssertionSuccess();
    // Last resort: a tap inside a table cell selects its row. indexPathForCell may answer nothing
    // for a cell the table does not currently place.
    if (auto [table, cell] = enclosingCell<ui::TableViewCell, ui::TableView>(view); table && cell) {
        if (auto indexPath = table->indexPathForCell(*cell); indexPath && table->simulateTapOnRow(*indexPath))
            return ::testing::AssertionSuccess();
    }
    // The same fallback for collection view items, tried only after the table fallback did not
    // take the tap.
    if (auto [collection, cell] = enclosingCell<ui::CollectionViewCell, ui::CollectionView>(view);
        collection && cell) {
        if (auto indexPath = collection->indexPathForCell(*cell);
            indexPath && collection->simulateTapOnItem(*indexPath))
            return ::testing::AssertionSuccess();
    }
    return refused("nothing at " + describeView(view) + " responds to a tap");
}

// A tap on a row or item: at the middle of its visible part, through hit testing, so a
// control in the row takes it as a finger's would; elsewhere the row is selected.
TouchResult tapCellArea(ui::View& container, const std::function<std::optional<ui::Rect>()>& rectOfCell,
    const ui::IndexPath& indexPath, const std::function<bool()>& select)
{
    // Layout is settled first, so that the rect asked for next reflects the current layout.
    settleLayout();
    auto rect = rectOfCell();
    if (!rect)
        return refused("no item " + std::to_string(indexPath.section) + "/" + std::to_string(indexPath.item())
            + " in " + describeView(container));
    const ui::Rect& rectInContainer = *rect;
    if (auto obstacle = obstacleOnTheWay(container); !obstacle.empty())
        return refused(obstacle);
    // Only the on-screen part is aimed at. For example, a row at (0, 400, 320, 44) in the window,
    // under a visible area of (0, 0, 320, 420), gives (0, 400, 320, 20), and the tap lands at its
    // centre (160, 410).
    ui::Rect inWindow = container.convertRectTo(rectInContainer, nullptr).intersection(visibleRectInWindow(container));
    if (inWindow.isEmpty())
        return refused("row " + std::to_string(indexPath.section) + "/" + std::to_string(indexPath.item())
            + " of " + describeView(container) + " is not on screen");
    Landing landing = landAtWindowPoint(inWindow.center());
    if (!landing)
        return refused(landing);
    // The point must hit the container or something inside it; otherwise a view laid over the row
    // would take the tap.
    if (landing.view.get() != &container && !landing.view->isDescendantOf(&container))
        return refused(describeView(container) + "'s row is covered by " + describeView(*landing.view));
    // When the hit is on the container or on a non-control view in the row, the row is selected
    // through `select`. Only a control in the row gets the full tap path.
    if (landing.view.get() == &container || !dynamic_cast<ui::Control*>(landing.view.get())) {
        if (select())
            return ::testing::AssertionSuccess();
        return refused("the row of " + describeView(container) + " did not take the tap");
    }
    return deliverTap(landing);
}

} // namespace

std::shared_ptr<ui::View> showInWindow(const std::shared_ptr<ui::ViewController>& controller)
{
    auto& environment = ui::Environment::current();
    if (!environment.keyWindow())
        environment.makeKeyWindow();
    // A null controller still clears the root, and the window is still answered.
    ui::setKeyWindowRootViewController(controller);
    if (controller) {
        controller->view()->layoutIfNeeded();
        // Appearing, not animated, so the will- and did-appear callbacks both run before this
        // returns.
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
    return environment.keyWindow();
}

TouchResult isTouchable(ui::View& view)
{
    Landing landing = landOn(view);
    if (!landing)
        return refused(landing);
    // The view itself takes the touch, not what lies behind it.
    if (landing.view.get() != &view && !landing.view->isDescendantOf(&view))
        return refused(describeView(view) + " ignores touches; " + describeView(*landing.view) + " takes them");
    return ::testing::AssertionSuccess();
}

TouchResult tap(ui::View& view, std::optional<ui::Point> at)
{
    // `at` is in the view's bounds coordinates. Without it, landOn picks the point itself.
    Landing landing = landOn(view, at);
    if (!landing)
        return refused(landing);
    return deliverTap(landing);
}

TouchResult longPress(ui::View& view, std::optional<ui::Point> at)
{
    Landing landing = landOn(view, at);
    if (!landing)
        return refused(landing);
    bool pressed = playOnRecognizers<ui::LongPressGestureRecognizer>(
        landing, [](ui::LongPressGestureRecognizer& recognizer, ui::Point point) {
            // The press counts once Began is accepted. The result of Ended is ignored.
            if (!recognizer.simulate(ui::GestureState::Began, point))
                return false;
            recognizer.simulate(ui::GestureState::Ended, point);
            return true;
        });
    return pressed ? ::testing::AssertionSuccess()
                   : refused("nothing at " + describeView(*landing.view) + " responds to a long press");
}

TouchResult swipe(ui::View& view, ui::SwipeDirection direction)
{
    Landing landing = landOn(view);
    if (!landing)
        return refused(landing);
    bool swiped = playOnRecognizers<ui::SwipeGestureRecognizer>(
        landing, [direction](ui::SwipeGestureRecognizer& recognizer, ui::Point point) {
            return recognizer.simulateSwipe(direction, point);
        });
    return swiped ? ::testing::AssertionSuccess()
                  : refused("nothing at " + describeView(*landing.view) + " responds to a swipe");
}

TouchResult pan(ui::View& view, const ui::Point& translation)
{
    Landing landing = landOn(view);
    if (!landing)
        return refused(landing);
    bool panned = playOnRecognizers<ui::PanGestureRecognizer>(
        landing, [translation](ui::PanGestureRecognizer& recognizer, ui::Point point) {
            // Began carries zero translation at the landing point; Changed and Ended both sit at
            // point + translation. For example, landing at (100, 200) with translation (0, -50)
            // ends at (100, 150).
            if (!recognizer.simulatePan(ui::GestureState::Began, point, {}))
                return false;
            ui::Point end = point + translation;
            recognizer.simulatePan(ui::GestureState::Changed, end, translation);
            recognizer.simulatePan(ui::GestureState::Ended, end, translation);
            return true;
        });
    if (panned)
        return ::testing::AssertionSuccess();
    // The drag fallback applies only when the view passed in is itself a scroll view, not the view
    // the touch landed on.
    if (auto* scrollView = dynamic_cast<ui::ScrollView*>(&view); scrollView && scrollView->simulateDrag(translation))
        return ::testing::AssertionSuccess();
    return refused("nothing at " + describeView(*landing.view) + " responds to a pan");
}

TouchResult drag(ui::View& view, const std::vector<ui::Point>& translations, const ui::Point& releaseVelocity,
    const std::function<void(size_t move)>& whileHeld)
{
    Landing landing = landOn(view);
    if (!landing)
        return refused(landing);
    bool dragged = playOnRecognizers<ui::PanGestureRecognizer>(
        landing, [&](ui::PanGestureRecognizer& recognizer, ui::Point point) {
            if (!recognizer.simulatePan(ui::GestureState::Began, point, {}))
                return false;
            // Each translation is measured from the start point, not from the previous move. With
            // no translations, Ended carries a default-constructed point.
            ui::Point last;
            for (size_t move = 0; move < translations.size(); ++move) {
                last = translations[move];
                recognizer.simulatePan(ui::GestureState::Changed, point + last, last);
                if (whileHeld)
                    whileHeld(move);
            }
            // The release velocity is given only with Ended, where the gesture finishes.
            recognizer.simulatePan(ui::GestureState::Ended, point + last, last, releaseVelocity);
            return true;
        });
    if (dragged)
        return ::testing::AssertionSuccess();
    return refused("nothing at " + describeView(*landing.view) + " responds to a drag");
}

TouchResult type(ui::TextField& field, const std::string& text)
{
    // A field that is already first responder skips the landing checks, so text still goes in
    // after it has been covered.
    if (!field.isFirstResponder()) {
        Landing landing = landOn(field);
        if (!landing)
            return refused(landing);
        // Being enabled is checked only after the landing succeeded. Unlike setSliderValue, this
        // does not require the landed view to be the field.
        if (!field.isEnabled())
            return refused(describeView(field) + " is disabled");
        if (!field.becomeFirstResponder())
            return refused(describeView(field) + " refused to become first responder");
    }
    if (!field.insertText(text))
        return refused(describeView(field) + " refused the text");
    return ::testing::AssertionSuccess();
}

TouchResult setSliderValue(ui::Slider& slider, double value)
{
    Landing landing = landOn(slider);
    if (!landing)
        return refused(landing);
    // The slider must be the hit view or contain it; a view laid over it refuses the slide.
    if (landing.view.get() != &slider && !landing.view->isDescendantOf(&slider))
        return refused(describeView(slider) + " is covered by " + describeView(*landing.view));
    if (!slider.simulateSlide({ value }, true))
        return refused(describeView(slider) + " did not take the slide");
    return ::testing::AssertionSuccess();
}

// No landing or visibility checks are made; the control's actions for the event are sent directly.
void fire(ui::Control& control, ui::ControlEvent event)
{
    control.sendActions(event);
}

bool fireTap(ui::Control& control)
{
    return control.simulateTap();
}

TouchResult tapRow(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The rect is passed as a lambda, so that tapCellArea reads it after settling layout rather
    // than before.
    return tapCellArea(
        table, [&table, indexPath]() -> std::optional<ui::Rect> { return table.rectForRowAtIndexPath(indexPath); },
        indexPath,
        [&table, indexPath] { return table.simulateTapOnRow(indexPath); });
}

TouchResult tapItem(ui::CollectionView& collection, const ui::IndexPath& indexPath)
{
    // The item's frame comes from the layout's attributes, and there is none when the layout has
    // no attributes for that index path.
    auto frameOfItem = [&collection, indexPath]() -> std::optional<ui::Rect> {
        auto attributes = collection.layoutAttributesForItemAtIndexPath(indexPath);
        return attributes ? std::optional<ui::Rect>(attributes->frame) : std::nullopt;
    };
    return tapCellArea(collection, frameOfItem, indexPath,
        [&collection, indexPath] { return collection.simulateTapOnItem(indexPath); });
}

std::shared_ptr<ui::AlertController> topmostAlert()
{
    // Walked newest first. Items being dismissed and alerts already answered are skipped, and a
    // non-alert presentation does not stop the search, so an alert under a later sheet is still
    // found.
    auto active = ui::Presenter::shared().activePresentations();
    for (auto it = active.rbegin(); it != active.rend(); ++it) {
        if ((*it)->isBeingDismissed())
            continue;
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(*it); alert && !alert->isAnswered())
            return alert;
    }
    return nullptr;
}

bool tapAction(const std::string& title)
{
    auto alert = topmostAlert();
    // False when no unanswered alert is shown, or when the alert refuses the title.
    return alert && alert->tapActionWithTitle(title);
}

bool tapActionAtIndex(size_t index)
{
    auto alert = topmostAlert();
    return alert && alert->tapActionAtIndex(index);
}

bool tapOutsidePopover(const std::shared_ptr<ui::ViewController>& controller)
{
    return ui::dismissPopoverFromOutsideTap(controller);
}

void completePresentations()
{
    auto& loop = base::RunLoop::main();
    // Bounded: a completion that keeps presenting cannot spin for ever.
    for (int round = 0; round < 16; ++round) {
        // Each round advances time by one transition duration and runs queued work, stopping once
        // no presentation transition is pending. At most 16 rounds run.
        loop.advanceBy(ui::transitionDuration);
        loop.runUntilIdle();
        if (ui::Presenter::shared().pendingTransitions() <= 0)
            break;
    }
}

std::shared_ptr<ui::TransitionCoordinator> transitionToSize(
    const std::shared_ptr<ui::ViewController>& controller, const ui::Size& size, bool animated)
{
    // Returns the coordinator, so the caller can drive or inspect the transition's completion
    // steps.
    return ui::performSizeTransition(controller, size, animated);
}

} // namespace uitest
