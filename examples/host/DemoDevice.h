#pragma once

// How the device the host runs on is held: a phone or a tablet, upright or turned. The window,
// the reader's orientation and the pictures --pictures paints all follow from it, so it is set
// in one place. A run told how the device is held (--tablet-turned) keeps that holding for the
// reading run and for every demo; a demo whose screens want a device of their own (the review
// bar's room, the thumbnail panel's slider row, the phone's audio player) holds that one only
// when the run was told none.

#include "platform/ui/Environment.h"

#include <iosfwd>
#include <string>

namespace ui {
class ViewController;
}

namespace host {

struct HeldDevice {
    ui::UserInterfaceIdiom idiom;
    ui::Orientation orientation;
};

inline constexpr HeldDevice phoneUpright { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait };
inline constexpr HeldDevice tabletUpright { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait };
inline constexpr HeldDevice tabletTurned { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft };

// Holds the device so for the whole run and prints "Held: a tablet, turned (1024 x 768)".
void holdDeviceForRun(std::ostream& out, HeldDevice);

// A demo's own device, held (and printed as above) unless the run was told another.
void holdDemoDevice(std::ostream& out, HeldDevice preferred);

// Whether the key window is the screen held, in its orientation, and `screen` with the
// controllers it holds as children covers that window whole; when not, says why in `why`.
bool screenFillsWindow(const ui::ViewController& screen, std::string& why);

} // namespace host
