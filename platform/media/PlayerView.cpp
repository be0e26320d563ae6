/*
 * Shows a player's current video picture and the chosen subtitle cue over it. setPlayer registers
 * a periodic time observer that calls refresh through a weak reference. refresh checks that the
 * item is ready, then runs showPicture and showCue. showPicture remembers item, variant and time
 * so an unchanged picture is not read again, and showCue reads an option's cues once and picks the
 * text for the time. layoutSubviews makes the picture fill the view and fits the cue band inside
 * both the fitted picture and the layout margins.
 */
#include "platform/media/PlayerView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace media {

namespace {

// Seconds of play between two pictures read.
constexpr double pictureInterval = 0.5;
// The cue's room: its margin from the picture's edges and the padding inside its band.
constexpr double cueMargin = 12;
constexpr double cuePadding = 6;

bool sameVariant(const std::optional<HLSVariant>& a, const std::optional<HLSVariant>& b)
{
    // Equal when both are empty, or both are set with the same uri; b is read only once both are
    // known to be set.
    return a.has_value() == b.has_value() && (!a || a->uri == b->uri);
}

} // namespace

std::shared_ptr<PlayerView> PlayerView::create(std::shared_ptr<Player> player)
{
    // Built with new because the constructor is private.
    std::shared_ptr<PlayerView> view(new PlayerView());
    // Once the view is owned: a subview keeps its superview by a weak reference.
    view->addSubview(view->m_picture);
    view->addSubview(view->m_subtitle);
    // Runs only after the view is owned by a shared_ptr, since setPlayer needs weak_from_this.
    view->setPlayer(std::move(player));
    return view;
}

PlayerView::PlayerView()
    : m_picture(ui::ImageView::create())
    , m_subtitle(ui::Label::create())
{
    setBackgroundColor(ui::Color::black());
    setClipsToBounds(true);
    m_picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_picture->setAccessibilityIdentifier("PlayerPicture");
    m_subtitle->setAccessibilityIdentifier("PlayerSubtitle");
    m_subtitle->setTextColor(ui::Color::white());
    m_subtitle->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    m_subtitle->setTextAlignment(ui::TextAlignment::Center);
    m_subtitle->setNumberOfLines(0);
    m_subtitle->layer()->setCornerRadius(4);
    m_subtitle->setClipsToBounds(true);
    m_subtitle->setHidden(true);
}

PlayerView::~PlayerView()
{
    if (m_player)
        m_player->removeTimeObserver(m_observer);
}

void PlayerView::setPlayer(std::shared_ptr<Player> player)
{
    if (player == m_player)
        return;
    if (m_player)
        m_player->removeTimeObserver(std::exchange(m_observer, 0));
    m_player = std::move(player);
    if (m_player) {
        std::weak_ptr<View> weakSelf = weak_from_this();
        // The callback holds only a weak reference, so it does not keep the view alive, and it
        // does nothing once the view is gone.
        m_observer = m_player->addPeriodicTimeObserver(pictureInterval, [weakSelf](double) {
            if (auto self = std::static_pointer_cast<PlayerView>(weakSelf.lock()))
                self->refresh();
        });
    }
    refresh();
}

void PlayerView::refresh()
{
    const auto& item = m_player ? m_player->currentItem() : nullptr;
    if (!item || item->status() != PlayerItem::Status::ReadyToPlay || !item->asset()) {
        m_picture->setImage(nullptr);
        m_subtitle->setHidden(true);
        // Clearing both caches makes the picture and cues be read again once the item becomes
        // ready.
        m_shownItem.reset();
        m_cuesItem.reset();
        m_error = item ? item->error() : std::nullopt;
        return;
    }
    const double time = m_player->currentTime();
    showPicture(item, time);
    showCue(item, time);
}

void PlayerView::showPicture(const std::shared_ptr<PlayerItem>& item, double time)
{
    const Asset& asset = *item->asset();
    if (!asset.hasVideo()) {
        m_picture->setImage(nullptr);
        m_shownItem = item;
        return;
    }
    std::optional<HLSVariant> variant = item->currentVariant();
    // A refresh at an unchanged item, variant and time keeps the current picture instead of
    // reading it again.
    if (m_shownItem.lock() == item && sameVariant(variant, m_shownVariant) && m_shownTime == time)
        return;
    m_shownItem = item;
    m_shownVariant = variant;
    // Recorded before the read, so a failed read is not retried until the time, variant or item
    // changes.
    m_shownTime = time;
    auto frame = readAssetVideoFrame(asset, time, variant);
    if (!frame.ok()) {
        // Black rather than a picture of another moment.
        m_error = frame.error();
        m_picture->setImage(nullptr);
        return;
    }
    m_error.reset();
    auto pixels = std::make_shared<ui::ImagePixels>();
    pixels->width = frame->width;
    pixels->height = frame->height;
    pixels->pixels = std::move(frame->pixels);
    // Pixel aspect widens the shown size: a 720x480 frame with a pixel aspect of 32/27 is shown as
    // about 853x480.
    const ui::Size shown { frame->width * frame->pixelAspect, static_cast<double>(frame->height) };
    m_picture->setImage(ui::Image::fromPixels(std::move(pixels), shown));
    setNeedsLayout();
}

void PlayerView::showCue(const std::shared_ptr<PlayerItem>& item, double time)
{
    const auto& option = item->selectedLegibleOption();
    if (!option) {
        m_subtitle->setHidden(true);
        return;
    }
    // Cues are read again only for a new item or option uri; a failed read leaves the list empty
    // until one of those changes.
    if (m_cuesItem.lock() != item || m_cuesURI != option->uri) {
        m_cuesItem = item;
        m_cuesURI = option->uri;
        auto cues = readLegibleCues(*item->asset(), *option);
        if (cues.ok()) {
            m_cues = std::move(cues.value());
        } else {
            m_cues.clear();
            m_error = cues.error();
        }
    }
    std::string text = cueTextAt(m_cues, time);
    if (text != m_subtitle->text())
        m_subtitle->setText(text);
    // An empty cue text hides the band.
    m_subtitle->setHidden(text.empty());
    setNeedsLayout();
}

void PlayerView::layoutSubviews()
{
    View::layoutSubviews();
    const ui::Rect area = bounds();
    m_picture->setFrame(area);
    if (m_subtitle->isHidden())
        return;
    // The cue sits over the lower edge of the picture as it is fitted, in type that grows with
    // it, and inside the view's margins: whatever lies over the picture (its controls) keeps
    // them clear.
    ui::Rect picture = area;
    if (const auto& image = m_picture->image(); image && image->size().width > 0 && image->size().height > 0) {
        // Fits the image inside the view: a 400x300 area with a 1920x1080 image gives factor
        // 0.208, so the picture is 400x225, centred 37.5 down.
        const double factor = std::min(area.size.width / image->size().width, area.size.height / image->size().height);
        const ui::Size fitted { image->size().width * factor, image->size().height * factor };
        picture = { { area.origin.x + (area.size.width - fitted.width) / 2, area.origin.y + (area.size.height - fitted.height) / 2 },
            fitted };
    }
    const ui::EdgeInsets margins = layoutMargins();
    // Each edge takes the tighter of the picture inset by cueMargin and the view's layout margins.
    const double left = std::max(picture.minX() + cueMargin, area.minX() + margins.left);
    const double right = std::min(picture.maxX() - cueMargin, area.maxX() - margins.right);
    const double bottom = std::min(picture.maxY() - cueMargin, area.maxY() - margins.bottom);
    const double room = std::max(0.0, right - left);
    // The type is 7% of the picture's height, kept between 12 and 28: a 225-high picture gets 16.
    m_subtitle->setFont(ui::Font::systemFont(std::clamp(std::round(picture.size.height * 0.07), 12.0, 28.0)));
    // The text is measured without the padding on both sides, and no taller than the picture.
    const ui::Size text = m_subtitle->sizeThatFits({ std::max(0.0, room - 2 * cuePadding), picture.size.height });
    const double width = std::min(room, text.width + 2 * cuePadding);
    const double height = text.height + cuePadding;
    // The band is centred across the room, and its lower edge sits on bottom.
    m_subtitle->setFrame({ { left + (room - width) / 2, bottom - height }, { width, height } });
}

} // namespace media
