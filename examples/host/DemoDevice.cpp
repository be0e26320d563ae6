/*
 * Sets up the simulated device in ui::Environment: idiom, interface and device orientation, and
 * screen size, then prints what is held. holdDeviceForRun records the holding in a function-local
 * static, and while one is recorded holdDemoDevice does nothing, so the run's choice wins over a
 * demo's preference. screenFillsWindow checks that the key window matches the screen bounds and
 * the orientation, and that the screen and its child controllers cover the window.
 */
#include "DemoDevice.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <ostream>

namespace host {

namespace {

// Empty until holdDeviceForRun sets it; a function-local static, so it lasts for the rest of the
// run.
std::optional<HeldDevice>& heldForRun()
{
    static std::optional<HeldDevice> held;
    return held;
}

// The sizes of the devices the journeys hold, upright, in points.
ui::Size uprightSize(ui::UserInterfaceIdiom idiom)
{
    return idiom == ui::UserInterfaceIdiom::Pad ? ui::Size(768, 1024) : ui::Size(390, 844);
}

void hold(std::ostream& out, HeldDevice device)
{
    auto& environment = ui::Environment::current();
    environment.setIdiom(device.idiom);
    auto size = uprightSize(device.idiom);
    // Turned devices swap the sides, e.g. a tablet becomes 1024 × 768.
    if (ui::isLandscape(device.orientation))
        size = { size.height, size.width };
    // The interface first, so a window resized by the new size is laid out in its orientation;
    // the device's turn then tells whoever listens.
    environment.setInterfaceOrientation(device.orientation);
    environment.setScreenSize(size);
    environment.setDeviceOrientation(device.orientation);
    out << "Held: " << (device.idiom == ui::UserInterfaceIdiom::Pad ? "a tablet" : "a phone") << ", "
        << (ui::isLandscape(device.orientation) ? "turned" : "upright") << " (" << size.width << " x "
        << size.height << ")\n";
}

} // namespace

void holdDeviceForRun(std::ostream& out, HeldDevice device)
{
    heldForRun() = device;
    hold(out, device);
}

void holdDemoDevice(std::ostream& out, HeldDevice preferred)
{
    // Only when no holding was set for the run.
    if (!heldForRun())
        hold(out, preferred);
}

bool screenFillsWindow(const ui::ViewController& screen, std::string& why)
{
    auto& environment = ui::Environment::current();
    auto window = environment.keyWindow();
    if (!window) {
        why = "no window";
        return false;
    }
    auto bounds = window->bounds();
    // The window must have exactly the screen's frame.
    if (window->frame() != environment.screenBounds()) {
        why = "the window is " + window->frame().toString() + ", the screen "
            + environment.screenBounds().toString();
        return false;
    }
    // Bounds that are exactly square count as tall, so they pass only when the interface is
    // upright.
    if (environment.isLandscape() != (bounds.width() > bounds.height())) {
        why = std::string("the window is ") + (bounds.width() > bounds.height() ? "wide" : "tall")
            + " while the interface is held " + (environment.isLandscape() ? "turned" : "upright");
        return false;
    }
    auto covers = [&](const ui::ViewController& controller) {
        auto view = controller.viewIfLoaded();
        // A child whose view is not in the window shows nothing, so it cannot leave a gap.
        if (!view || view->window() != window)
            return true;
        // The view's bounds are converted to window coordinates and must contain the window's
        // whole bounds.
        auto frame = view->convertRectTo(view->bounds(), window.get());
        if (frame.contains(bounds))
            return true;
        why = "the screen " + frame.toString() + " leaves part of the window " + bounds.toString()
            + " uncovered";
        return false;
    };
    if (!covers(screen))
        return false;
    // Null children are skipped; the first child leaving a gap stops the check, with `why` saying
    // where.
    for (const auto& child : screen.childViewControllers()) {
        if (child && !covers(*child))
            return false;
    }
    return true;
}

} // namespace host
