/*
 * Builds a full-screen shelf view beneath a screen's existing subviews, and later tells whether it
 * is the topmost thing showing. showShelf first removes any earlier shelf and the "HostScreen"
 * backdrop. It then lays out a heading and a centred card holding the title, a note and an Open
 * button that runs the caller's callback. The shelf is inserted at index 0, so views already on
 * the screen, such as the reader's, cover it. uncoveredShelf finds the shelf again by the same
 * accessibility identifier. It answers it only while the screen's view is in a window and no
 * visible subview lies after it.
 */
#include "HostShelf.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace host {

namespace {

// Shared tag: showShelf sets it and uncoveredShelf matches on it, so both must use this one value.
constexpr const char* shelfIdentifier = "HostShelf";
constexpr double cardWidth = 320;
constexpr double cardHeight = 168;

std::shared_ptr<ui::Label> shelfLabel(const ui::Rect& frame, const std::string& text, const ui::Font& font, ui::Color colour)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    // Zero lines lets a long title wrap within the label's frame instead of being cut to one line.
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<ui::Button> showShelf(
    const std::shared_ptr<ui::ViewController>& screen, const std::string& title, std::function<void()> open)
{
    auto view = screen->view();
    // A copy is iterated because removeFromSuperview changes the view's own subview list during
    // the loop.
    const auto subviews = view->subviews();
    for (const auto& subview : subviews) {
        // One shelf; the plain backdrop it replaces goes.
        if (subview->accessibilityIdentifier() == shelfIdentifier || subview->accessibilityIdentifier() == "HostScreen")
            subview->removeFromSuperview();
    }
    // Frames are computed once from these bounds; the autoresizing masks keep them in place when
    // the screen later resizes.
    const ui::Rect bounds = view->bounds();
    auto shelf = ui::View::create(bounds);
    shelf->setAccessibilityIdentifier(shelfIdentifier);
    shelf->setBackgroundColor(ui::Color::fromRGB255(0xF2, 0xEE, 0xE6));
    shelf->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    const ui::Color ink = ui::Color::fromRGB255(0x2B, 0x2B, 0x2B);
    auto heading = shelfLabel({ { 24, 72 }, { bounds.width() - 48, 40 } }, "Bookshelf", ui::Font::boldSystemFont(28), ink);
    heading->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    shelf->addSubview(heading);

    // The card is capped to leave 24 on each side. With bounds 300 wide, width = min(320, 252) =
    // 252 and the left edge is (300 - 252) / 2 = 24.
    const double width = std::min(cardWidth, bounds.width() - 48);
    auto card = ui::View::create({ { (bounds.width() - width) / 2, 140 }, { width, cardHeight } });
    card->setBackgroundColor(ui::Color::white());
    card->layer()->setCornerRadius(12);
    card->layer()->setBorderWidth(1);
    card->layer()->setBorderColor(ui::Color::fromRGB255(0xD5, 0xCF, 0xC4));
    card->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    auto name = shelfLabel({ { 16, 16 }, { width - 32, 52 } }, title, ui::Font::boldSystemFont(20), ink);
    name->setAccessibilityIdentifier("HostShelfTitle");
    card->addSubview(name);
    card->addSubview(shelfLabel({ { 16, 70 }, { width - 32, 22 } }, "Your page, notes and answers are saved.",
        ui::Font::systemFont(14), ui::Color::fromRGB255(0x55, 0x55, 0x55)));
    // Centred in the card: with a 320-wide card, x = (320 - 140) / 2 = 90.
    auto button = ui::Button::create({ { (width - 140) / 2, 106 }, { 140, 44 } });
    button->setAccessibilityIdentifier("HostShelfOpen");
    // The title is given the button's width: measured to its letters, a bold face's
    // drawing would be narrowed into the measure.
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Fill);
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->titleLabel()->setFont(ui::Font::boldSystemFont(18));
    button->setTitle("Open");
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(ui::Color::fromRGB255(0x1A, 0x5F, 0xB4));
    button->layer()->setCornerRadius(8);
    // open is moved into the handler; the null check keeps an empty function from throwing
    // std::bad_function_call on a tap.
    button->addTarget(ui::ControlEvent::TouchUpInside, [open = std::move(open)](ui::Control&) {
        if (open)
            open();
    });
    card->addSubview(button);
    shelf->addSubview(card);
    // Index 0 places the shelf below every current subview, so it shows only once those are hidden
    // or removed.
    view->insertSubview(shelf, 0);
    return button;
}

std::shared_ptr<ui::View> uncoveredShelf(const ui::ViewController& screen)
{
    auto view = screen.viewIfLoaded();
    // With no loaded view, or a view outside any window, nothing can be uncovered.
    if (!view || !view->window())
        return nullptr;
    std::shared_ptr<ui::View> top;
    // The last subview that is neither hidden nor fully transparent is kept, so a hidden or
    // zero-alpha reader view does not count as covering the shelf.
    for (const auto& subview : view->subviews()) {
        if (!subview->isHidden() && subview->alpha() > 0)
            top = subview;
    }
    return top && top->accessibilityIdentifier() == shelfIdentifier ? top : nullptr;
}

} // namespace host
