/*
 * Builds the row of player controls and keeps it in step with a media player. create() builds the
 * buttons, bar and time label and adds them as subviews. It wires the buttons to the owner's
 * actions and registers a periodic time observer that calls update() while the player plays; the
 * destructor removes that observer. update() copies the player's status, item length and time into
 * the glyph, bar and label, then runs the owner's update action. layoutSubviews() lays the parts
 * out in one row and drops the time label when the row is narrow.
 */
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"

#include "LectoroSDKWithReader/foundation/IconFontGlyphs.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lectoro {

namespace {

// How often the row follows a playing player, in seconds of play.
constexpr double followInterval = 0.25;
// Below this width the row leaves out the time and keeps the bar.
constexpr double widthForTime = 220;

// Formats seconds as minutes and two-digit seconds: 75.9 gives "1:15", 64 gives "1:04", and a
// negative time gives "0:00".
std::string clock(double seconds)
{
    const auto whole = static_cast<long>(std::max(0.0, std::floor(seconds)));
    const std::string second = std::to_string(whole % 60);
    return std::to_string(whole / 60) + (second.size() < 2 ? ":0" : ":") + second;
}

std::shared_ptr<ui::Button> glyphButton(const char* glyph, const char* identifier)
{
    auto button = ui::Button::create();
    button->setTitle(std::string(glyph));
    button->setTitleColor(ui::Color::white());
    button->setFont(ui::Font(MVLectoroFontManager::getFontName(), 20));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

} // namespace

std::shared_ptr<MarkupPlayerControls> MarkupPlayerControls::create(std::shared_ptr<media::Player> player)
{
    std::shared_ptr<MarkupPlayerControls> controls(new MarkupPlayerControls());
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>> {
             controls->m_playPauseButton, controls->m_progress, controls->m_time, controls->m_closeButton })
        controls->addSubview(part);
    // Callbacks hold only a weak pointer, so neither the buttons nor the player's observer keep
    // the row alive; once the row is gone they do nothing.
    std::weak_ptr<MarkupPlayerControls> weak = std::static_pointer_cast<MarkupPlayerControls>(controls->shared_from_this());
    controls->m_playPauseButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock(); self && self->m_playPause) {
            // The action is copied before it runs, so it may replace or clear the stored action
            // without ending itself. update() then shows the new glyph at once instead of waiting
            // for the next observer tick.
            auto action = self->m_playPause;
            action();
            self->update();
        }
    });
    controls->m_closeButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock(); self && self->m_close) {
            auto action = self->m_close;
            action();
        }
    });
    controls->m_player = std::move(player);
    if (controls->m_player) {
        // The token is kept so the destructor can remove this observer from the player.
        controls->m_observer = controls->m_player->addPeriodicTimeObserver(followInterval, [weak](double) {
            if (auto self = weak.lock())
                self->update();
        });
    }
    controls->update();
    return controls;
}

MarkupPlayerControls::MarkupPlayerControls()
    : m_playPauseButton(glyphButton(ICON_MEDIA_PLAY, "MarkupPlayerPlayPause"))
    , m_closeButton(glyphButton(VIDEO_PLAYER_CLOSE_ICON, "MarkupPlayerClose"))
    , m_progress(ui::ProgressView::create())
    , m_time(ui::Label::create())
{
    setBackgroundColor(ui::Color::black().withAlpha(0.55));
    m_progress->setProgressTintColor(ui::Color::white());
    m_progress->setTrackTintColor(ui::Color::fromWhite(1, 0.35));
    m_time->setTextColor(ui::Color::white());
    m_time->setFont(ui::Font::systemFont(12));
    m_time->setTextAlignment(ui::TextAlignment::Right);
    m_time->setAccessibilityIdentifier("MarkupPlayerTime");
}

MarkupPlayerControls::~MarkupPlayerControls()
{
    if (m_player)
        m_player->removeTimeObserver(m_observer);
}

void MarkupPlayerControls::update()
{
    // Any status but Paused counts as playing, so a player that is waiting to play already shows
    // the pause glyph.
    const bool playing = m_player && m_player->timeControlStatus() != media::Player::TimeControlStatus::Paused;
    m_playPauseButton->setTitle(std::string(playing ? ICON_MEDIA_PAUSE : ICON_MEDIA_PLAY));
    m_length = m_player && m_player->currentItem() ? m_player->currentItem()->duration() : 0;
    // The time is held between 0 and the length, and is 0 when no length is known. Example: time 3
    // of 12 puts the bar at 0.25 and reads "0:03 / 0:12"; with the length unknown the label reads
    // "0:00 / -:--".
    const double time = m_player ? std::clamp(m_player->currentTime(), 0.0, std::max(0.0, m_length)) : 0;
    m_progress->setProgress(m_length > 0 ? time / m_length : 0);
    m_time->setText(clock(time) + " / " + (m_length > 0 ? clock(m_length) : std::string("-:--")));
    if (m_updated) {
        auto action = m_updated;
        action();
    }
}

void MarkupPlayerControls::layoutSubviews()
{
    View::layoutSubviews();
    const ui::Rect area = bounds();
    // Buttons are square: as tall as the row, but at most 44. Example: a 300 by 30 row puts play
    // at 0–30, close at 270–300, the time at 182–266 and the bar at 34–174; a row under 220 wide
    // hides the time and the bar runs on to 266.
    const double side = std::min(area.size.height, 44.0);
    const double middle = area.size.height / 2;
    m_playPauseButton->setFrame({ { 0, middle - side / 2 }, { side, side } });
    m_closeButton->setFrame({ { area.size.width - side, middle - side / 2 }, { side, side } });
    double right = area.size.width - side - 4;
    const bool roomForTime = area.size.width >= widthForTime;
    m_time->setHidden(!roomForTime);
    if (roomForTime) {
        const double width = 84;
        m_time->setFrame({ { right - width, middle - 10 }, { width, 20 } });
        right -= width + 8;
    }
    const double left = side + 4;
    m_progress->setFrame({ { left, middle - 2 }, { std::max(0.0, right - left), 4 } });
}

} // namespace lectoro
