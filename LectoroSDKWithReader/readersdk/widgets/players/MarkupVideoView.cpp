/*
 * Shows a markup video's player on black, with a loading sign, a status line and a controls row
 * over its lower edge. create() builds the player view and the controls from the same player. It
 * sets the controls' update action to followPlayer(), so each update of the row refreshes the
 * picture, the sign and the words; an update comes from the player's periodic observer or from a
 * button tap. followPlayer() chooses between picture, loading and failure from the player item's
 * status and the player view's picture. layoutSubviews() places the row and centres the sign and
 * words above it.
 */
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"

#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/PlayerView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace lectoro {

std::shared_ptr<MarkupVideoView> MarkupVideoView::create(std::shared_ptr<media::Player> player)
{
    std::shared_ptr<MarkupVideoView> view(new MarkupVideoView());
    view->setBackgroundColor(ui::Color::black());
    view->setClipsToBounds(true);
    // The player view takes its copy of the player before the pointer is moved into the controls.
    view->m_playerView = media::PlayerView::create(player);
    view->m_loading = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    view->m_status = ui::Label::create();
    view->m_status->setTextColor(ui::Color::white());
    view->m_status->setFont(ui::Font::systemFont(14));
    view->m_status->setTextAlignment(ui::TextAlignment::Center);
    view->m_status->setNumberOfLines(2);
    view->m_controls = MarkupPlayerControls::create(std::move(player));
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>> {
             view->m_playerView, view->m_loading, view->m_status, view->m_controls })
        view->addSubview(part);
    // The update action holds this view only weakly, so the controls do not keep it alive.
    std::weak_ptr<MarkupVideoView> weak = std::static_pointer_cast<MarkupVideoView>(view->shared_from_this());
    view->m_controls->setUpdateAction([weak] {
        if (auto self = weak.lock())
            self->followPlayer();
    });
    view->followPlayer();
    return view;
}

std::shared_ptr<MarkupVideoView> MarkupVideoView::createWithControls(
    const std::shared_ptr<media::Player>& player, std::function<void()> onClose)
{
    auto view = create(player);
    // The play action holds the player weakly and does nothing once the player is gone. A paused
    // player plays; a player in any other state pauses.
    std::weak_ptr<media::Player> weak = player;
    view->m_controls->setPlayPauseAction([weak] {
        auto player = weak.lock();
        if (!player)
            return;
        if (player->timeControlStatus() == media::Player::TimeControlStatus::Paused)
            player->play();
        else
            player->pause();
    });
    view->m_controls->setCloseAction(std::move(onClose));
    return view;
}

std::shared_ptr<MarkupVideoView> MarkupVideoView::firstOnScreen(
    std::initializer_list<std::shared_ptr<MarkupVideoView>> views)
{
    for (const auto& view : views) {
        if (view && view->window())
            return view;
    }
    return nullptr;
}

bool MarkupVideoView::showsPicture() const
{
    return m_playerView->pictureView()->image() != nullptr;
}

bool MarkupVideoView::isLoading() const
{
    return m_loading->isAnimating();
}

void MarkupVideoView::followPlayer()
{
    // The picture is read as the player plays; between two reads the latest one stays.
    const auto& player = m_playerView->player();
    const auto& item = player ? player->currentItem() : nullptr;
    // The player view is refreshed only while the item is ready and no picture is drawn yet; once
    // a picture shows, later updates leave it as it is.
    if (item && item->status() == media::PlayerItem::Status::ReadyToPlay && !showsPicture())
        m_playerView->refresh();
    // A failure counts only while no picture shows, and is either a failed item or a picture
    // error. Loading is what remains, so a shown picture means neither.
    const bool failed = !showsPicture()
        && ((item && item->status() == media::PlayerItem::Status::Failed) || m_playerView->pictureError().has_value());
    const bool loading = !showsPicture() && !failed;
    // An empty picture is not shown: the black and the words say what there is.
    m_playerView->setHidden(!showsPicture());
    if (loading && !m_loading->isAnimating())
        m_loading->startAnimating();
    else if (!loading && m_loading->isAnimating())
        m_loading->stopAnimating();
    m_status->setHidden(!loading && !failed);
    const std::string status = LocalizationHelper::localizedStringWithKey(failed ? "LOADING_FAILED" : "LOADING_DATA");
    // The words are set, and a layout requested, only when they are shown and have changed, so
    // periodic updates do not lay the view out each time.
    if (!m_status->isHidden() && m_status->text() != status) {
        m_status->setText(status);
        setNeedsLayout();
    }
}

void MarkupVideoView::layoutSubviews()
{
    View::layoutSubviews();
    const ui::Rect area = bounds();
    // The row takes the lower edge: a fixed height, but never more than a third of a small box.
    const double row = std::clamp(area.size.height / 3, 24.0, 44.0);
    m_playerView->setFrame(area);
    m_controls->setFrame({ { 0, area.size.height - row }, { area.size.width, row } });
    // The sign above its words, both centred in the room above the row.
    const ui::Size spinner = m_loading->intrinsicContentSize();
    const double above = area.size.height - row;
    const double words = 20;
    // Example with a 40-point sign in a box 300 high: 256 lies above the row, the sign's top is at
    // (256 - 40 - 20) / 2 = 98 and the words' top at 138; with the sign hidden the words' top is
    // at 118.
    const double top = std::max(0.0, (above - spinner.height - words) / 2);
    m_loading->setFrame({ { (area.size.width - spinner.width) / 2, top }, spinner });
    const double wordsTop = m_loading->isHidden() ? (above - words) / 2 : top + spinner.height;
    m_status->setFrame({ { 8, wordsTop }, { std::max(0.0, area.size.width - 16), words } });
}

} // namespace lectoro
