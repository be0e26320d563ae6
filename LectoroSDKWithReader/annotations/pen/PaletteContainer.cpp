/*
 * Shows a palette over another view by putting it in a container that fills that view. A
 * long-press recogniser on the container calls closeRequested for touches outside the palette,
 * while the palette is pinned by the placement. The caller gets the container back to remove
 * later, or nullptr when either view is missing.
 */
#include "LectoroSDKWithReader/annotations/pen/PaletteContainer.h"

#include "platform/ui/Constraint.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"

namespace lectoro {

namespace {

// Touches on the open palette reach the palette; everywhere else they close it.
class PaletteContainerTouches final : public ui::GestureRecognizerDelegate {
public:
    explicit PaletteContainerTouches(std::weak_ptr<ui::View> palette)
        : m_palette(std::move(palette))
    {
    }
    bool shouldReceiveTouch(ui::GestureRecognizer&, ui::View* touched) override
    {
        // The palette is held weakly, so this delegate never keeps it alive.
        auto palette = m_palette.lock();
        // A touch with no view, or one after the palette is gone, counts as outside and closes.
        return !touched || !palette || !touched->isDescendantOf(palette.get());
    }

private:
    std::weak_ptr<ui::View> m_palette;
};

} // namespace

std::shared_ptr<ui::View> showPaletteInContainer(const std::shared_ptr<ui::View>& over,
    const std::shared_ptr<ui::View>& paletteView, const PalettePlacement& placement, std::function<void()> closeRequested)
{
    // Nothing is added to any view in this case.
    if (!over || !paletteView)
        return nullptr;
    auto container = ui::View::create();
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    over->addSubview(container);
    ui::Constraint::activate({
        container->topAnchor().constraintEqualTo(over->topAnchor()),
        container->bottomAnchor().constraintEqualTo(over->bottomAnchor()),
        container->leftAnchor().constraintEqualTo(over->leftAnchor()),
        container->rightAnchor().constraintEqualTo(over->rightAnchor()),
    });

    auto touches = std::make_shared<PaletteContainerTouches>(paletteView);
    // The recogniser's action keeps its delegate alive for as long as the container lives.
    auto press = ui::LongPressGestureRecognizer::create(
        [touches, closeRequested = std::move(closeRequested)](ui::GestureRecognizer&) {
            if (closeRequested)
                closeRequested();
        });
    // With no minimum duration the action fires as soon as a finger lands, not only on a held
    // press.
    press->setMinimumPressDuration(0);
    press->setDelegate(touches);
    container->addGestureRecognizer(press);

    paletteView->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(paletteView);
    // A leading offset, when set, wins over centring, and centerXOffset is then ignored.
    if (placement.leading) {
        ui::Constraint::activate({ paletteView->leadingAnchor().constraintEqualTo(container->leadingAnchor(), *placement.leading) });
    } else {
        ui::Constraint::activate(
            { paletteView->centerXAnchor().constraintEqualTo(container->centerXAnchor(), placement.centerXOffset) });
    }
    ui::Constraint::activate({
        paletteView->bottomAnchor().constraintEqualTo(container->bottomAnchor(), placement.bottomOffset),
        paletteView->widthAnchor().constraintEqualToConstant(placement.width),
        paletteView->heightAnchor().constraintEqualToConstant(placement.height),
    });
    return container;
}

} // namespace lectoro
