/*
 * Builds a page slider bar: a container whose height a stored constraint holds, a slider inside it
 * laid along the container's length (turned a quarter when vertical), and a percentage label
 * beneath. Dragging refreshes the label and feeds the moves callback with the slider value;
 * lifting the finger inside or outside feeds the valueChanged callback. The thumb image is kept
 * apart from the flag that shows it, so setImageForSlider and enableSliderThumbImage can come in
 * either order.
 */
#include "LectoroSDKWithReader/reader/reflowable/SliderBarView.h"

#include "platform/base/Strings.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <cmath>

namespace lectoro {

std::shared_ptr<SliderBarView> SliderBarView::create(bool verticalSliderValue)
{
    std::shared_ptr<SliderBarView> view(new SliderBarView(verticalSliderValue));
    // build runs only once the shared_ptr owns the view, because it takes weak_from_this for the
    // slider's targets; from inside the constructor that weak pointer would be empty.
    view->build();
    return view;
}

SliderBarView::SliderBarView(bool vertical)
    : m_vertical(vertical)
{
}

void SliderBarView::build()
{
    m_container = ui::View::create();
    m_container->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_container);
    // The container's height is this constraint's constant, zero until it is changed, so the bar
    // starts with no slider height.
    m_containerHeight = m_container->heightAnchor().constraintEqualToConstant(0);
    ui::Constraint::activate({ m_containerHeight, m_container->topAnchor().constraintEqualTo(topAnchor()),
        m_container->leadingAnchor().constraintEqualTo(leadingAnchor()),
        m_container->trailingAnchor().constraintEqualTo(trailingAnchor()) });

    // The track runs the container's length: a vertical bar's slider is turned a quarter,
    // its start at the top, as the book's.
    m_pageSlider = ui::Slider::create();
    m_pageSlider->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_container->addSubview(m_pageSlider);
    if (m_vertical) {
        m_pageSlider->setTransform(ui::AffineTransform::rotation(M_PI / 2));
        // The rotation swaps the slider's axes on screen, so its width is tied to the container's
        // height and its height to the container's width; centring both keeps the turned track
        // inside the container.
        ui::Constraint::activate({ m_pageSlider->widthAnchor().constraintEqualTo(m_container->heightAnchor()),
            m_pageSlider->heightAnchor().constraintEqualTo(m_container->widthAnchor()),
            m_pageSlider->centerXAnchor().constraintEqualTo(m_container->centerXAnchor()),
            m_pageSlider->centerYAnchor().constraintEqualTo(m_container->centerYAnchor()) });
    } else {
        ui::Constraint::activate({ m_pageSlider->leadingAnchor().constraintEqualTo(m_container->leadingAnchor()),
            m_pageSlider->trailingAnchor().constraintEqualTo(m_container->trailingAnchor()),
            m_pageSlider->topAnchor().constraintEqualTo(m_container->topAnchor()),
            m_pageSlider->bottomAnchor().constraintEqualTo(m_container->bottomAnchor()) });
    }
    // Captured weakly so the slider, held by this view, does not keep the view alive through its
    // own targets.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_pageSlider->addTarget(ui::ControlEvent::ValueChanged, [weakSelf](ui::Control& control) {
        auto self = std::static_pointer_cast<SliderBarView>(weakSelf.lock());
        if (!self)
            return;
        // The share under the track follows the thumb while it is dragged.
        self->updatePercentage();
        if (self->m_moves)
            self->m_moves(static_cast<float>(static_cast<ui::Slider&>(control).value()));
    });
    m_pageSlider->addTarget(
        ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside, [weakSelf](ui::Control& control) {
            auto self = std::static_pointer_cast<SliderBarView>(weakSelf.lock());
            if (self && self->m_valueChanged)
                self->m_valueChanged(static_cast<float>(static_cast<ui::Slider&>(control).value()));
        });

    // The share of the book under the track.
    m_percentageLabel = ui::Label::create();
    m_percentageLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_percentageLabel->setFont(ui::Font::systemFont(11));
    m_percentageLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(m_percentageLabel);
    ui::Constraint::activate({ m_percentageLabel->topAnchor().constraintEqualTo(m_container->bottomAnchor(), 4),
        m_percentageLabel->centerXAnchor().constraintEqualTo(centerXAnchor()) });
}

void SliderBarView::updatePercentage()
{
    double range = m_pageSlider->maximumValue() - m_pageSlider->minimumValue();
    // For example min 0, max 200, value 57 gives 0.285 and "28%": the share is truncated, not
    // rounded, and an empty or inverted range shows 0%.
    double fraction = range > 0 ? (m_pageSlider->value() - m_pageSlider->minimumValue()) / range : 0;
    m_percentageLabel->setText(base::format("%ld%%", static_cast<int64_t>(std::trunc(fraction * 100))));
}

void SliderBarView::enableSliderThumbImage(bool enabled)
{
    // Remembered so a later setImageForSlider knows whether to put its image on the thumb.
    m_thumbImageEnabled = enabled;
    m_pageSlider->setThumbImage(enabled ? m_thumbImage : nullptr);
}

void SliderBarView::setSliderThumbColour(const std::optional<ui::Color>& thumb,
    const std::optional<ui::Color>& maxTint, const std::optional<ui::Color>& minTint)
{
    m_pageSlider->setThumbTintColor(thumb);
    m_pageSlider->setMaximumTrackTintColor(maxTint);
    m_pageSlider->setMinimumTrackTintColor(minTint);
}

void SliderBarView::setImageForSlider(ui::ImagePtr image, const std::optional<ui::Color>& colour)
{
    // Stored even while the thumb image is disabled, so enabling it later shows this image.
    m_thumbImage = std::move(image);
    m_imageColour = colour;
    if (m_thumbImageEnabled)
        m_pageSlider->setThumbImage(m_thumbImage);
}

} // namespace lectoro
