#pragma once

// The host's own screen once the reader has closed: its shelf, with the book it opened and
// an "Open" button that opens the book again. The shelf lies on the host's screen under the
// reader, so closing the book uncovers it as an app's screen is uncovered.

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class View;
class ViewController;
}

namespace host {

// Lays the shelf on `screen`'s view, under whatever shows there, in place of its plain
// backdrop: the heading "Bookshelf", the book's `title` and its "Open" button, which runs
// `open`. Answers the button (the run opens the book again with a tap on it).
std::shared_ptr<ui::Button> showShelf(
    const std::shared_ptr<ui::ViewController>& screen, const std::string& title, std::function<void()> open);

// The shelf on `screen`, when it is there and nothing of the reader covers it: its view
// is in the window and is the topmost of the screen's subviews that show.
std::shared_ptr<ui::View> uncoveredShelf(const ui::ViewController& screen);

} // namespace host
