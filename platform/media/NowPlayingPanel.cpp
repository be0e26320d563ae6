#include "platform/media/NowPlayingPanel.h"

#include "platform/media/NowPlaying.h"
#include "platform/media/Player.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace media {

namespace {

constexpr double padding = 16;
constexpr double artworkSide = 56;
constexpr double keySide = 44;
constexpr double cardWidestWidth = 420;
// The scrubber's bar, its knob, and the height a finger has to catch it.
constexpr double barThickness = 4;
constexpr double knobSide = 12;
constexpr double scrubberHeight = 28;

const ui::Color cardColour = ui::Color::fromRGBA(0.11, 0.11, 0.13);
const ui::Color secondaryText = ui::Color::fromWhite(0.72);
const ui::Color disabledKey = ui::Color::fromWhite(0.4);

std::weak_ptr<NowPlayingPanel>& presentedPanel()
{
    static std::weak_ptr<NowPlayingPanel> panel;
    return panel;
}

enum class Key { Previous, Play, Pause, Next };

// The keys' symbols, drawn on a 24-point square.
ui::ImagePtr keyImage(Key key, const ui::Color& colour)
{
    // The triangle starts at (left, top), points at the vertical middle of right, and returns to
    // (left, bottom). With right less than left, as for Previous (20 to 7), it points left.
    auto triangle = [](double left, double right, double top, double bottom) {
        ui::BezierPath path;
        path.moveTo({ left, top });
        path.lineTo({ right, (top + bottom) / 2 });
        path.lineTo({ left, bottom });
        path.closePath();
        return path;
    };
    ui::BezierPath path;
    switch (key) {
    case Key::Play:
        path = triangle(6, 20, 4, 20);
        break;
    case Key::Pause:
        path = ui::BezierPath::rect({ { 6, 4 }, { 4, 16 } });
        path.append(ui::BezierPath::rect({ { 14, 4 }, { 4, 16 } }));
        break;
    case Key::Next:
        path = triangle(4, 17, 5, 19);
        path.append(ui::BezierPath::rect({ { 17, 5 }, { 3, 14 } }));
        break;
    case Key::Previous:
        path = triangle(20, 7, 5, 19);
        path.append(ui::BezierPath::rect({ { 4, 5 }, { 3, 14 } }));
        break;
    }
    // A 24 by 24 image drawn at scale 1 with the one path filled in the given colour.
    return ui::Image::drawn({ 24, 24 }, 1, false, { ui::ImageFill { path, colour } });
}

void setKeyImages(ui::Button& button, Key key)
{
    button.setImage(keyImage(key, ui::Color::white()));
    // A disabled key shows the same symbol in grey.
    button.setImage(keyImage(key, disabledKey), ui::ControlState::Disabled);
}

std::shared_ptr<ui::Button> makeKey(Key key, const std::string& identifier, const std::string& label)
{
    auto button = ui::Button::create();
    setKeyImages(*button, key);
    button->setAccessibilityIdentifier(identifier);
    button->setAccessibilityLabel(label);
    return button;
}

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& colour, const std::string& identifier)
{
    auto label = ui::Label::create();
    label->setFont(font);
    label->setTextColor(colour);
    label->setAccessibilityIdentifier(identifier);
    return label;
}

// "m:ss", or "h:mm:ss" from an hour.
std::string clockTime(double seconds)
{
    // Negative times show as 0:00, and fractions are dropped. For example, 65.9 gives "1:05" and
    // 3725 gives "1:02:05".
    auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

// "1×", "1.5×", "0.75×".
std::string rateText(double rate)
{
    char text[32];
    // The rate is rounded to hundredths, and %g drops trailing zeros: 1.0 gives "1×", 1.5 gives
    // "1.5×", and 0.754 gives "0.75×".
    std::snprintf(text, sizeof text, "%g", std::round(rate * 100) / 100);
    return std::string(text) + "\u00D7";
}

std::optional<double> number(const NowPlayingInfo& info, const char* key)
{
    const base::Value* value = info.find(key);
    // A number may be stored as a double or as an integer; either becomes a double. A missing or
    // non-number value gives nothing.
    auto result = value ? value->asDouble() : std::nullopt;
    if (!result && value && value->asInteger())
        result = static_cast<double>(*value->asInteger());
    // NaN and infinities are treated as absent, so they never reach the clamp and the clock text.
    if (result && !std::isfinite(*result))
        return std::nullopt;
    return result;
}

std::string text(const NowPlayingInfo& info, const char* key)
{
    const base::Value* value = info.find(key);
    // A missing key or a value that is not a string both read as "".
    return value ? value->asString().value_or("") : std::string();
}

// The system greys a key nothing would answer.
bool answers(const RemoteCommand& command)
{
    return command.isEnabled() && command.targetCount() > 0;
}

// The lock screen's bar: thicker than a plain slider's track, edge to edge of its frame, with
// a small knob while it can be dragged and none while it cannot.
class ScrubBar final : public ui::Slider {
public:
    static std::shared_ptr<ScrubBar> make()
    {
        // Built with new because the constructor is private, which make_shared cannot reach.
        std::shared_ptr<ScrubBar> bar(new ScrubBar());
        ui::BezierPath knob = ui::BezierPath::ovalIn({ { 0, 0 }, { knobSide, knobSide } });
        bar->setThumbImage(ui::Image::drawn({ knobSide, knobSide }, 1, false, { ui::ImageFill { knob, ui::Color::white() } }));
        // A sliver that draws nothing, so the filled part ends at the time itself.
        bar->setThumbImage(ui::Image::drawn({ 1, knobSide }, 1, false, {}), ui::ControlState::Disabled);
        return bar;
    }

    ui::Rect trackRect(const ui::Rect& bounds) const override
    {
        const ui::Rect b = bounds.standardized();
        // The track spans the full width and is 4 points high, centred vertically. In a
        // 28-point-high frame it runs from y 12 to 16.
        return { b.minX(), b.midY() - barThickness / 2, b.width(), barThickness };
    }

private:
    ScrubBar()
        : Slider({})
    {
    }
};

} // namespace

std::shared_ptr<NowPlayingPanel> NowPlayingPanel::create(const ui::Rect& frame)
{
    // build runs only after the shared_ptr exists, because it calls shared_from_this for its weak
    // captures.
    std::shared_ptr<NowPlayingPanel> panel(new NowPlayingPanel(frame));
    panel->build();
    return panel;
}

NowPlayingPanel::NowPlayingPanel(const ui::Rect& frame)
    : View(frame)
{
}

std::shared_ptr<NowPlayingPanel> NowPlayingPanel::present()
{
    auto window = ui::Environment::current().keyWindow();
    // Without a key window nothing is shown and the caller gets null.
    if (!window)
        return nullptr;
    // An earlier panel is taken down first, so only one is shown at a time.
    if (auto shown = presented())
        shown->dismiss();
    auto panel = create(window->bounds());
    panel->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    window->addSubview(panel);
    presentedPanel() = panel;
    // Lays out at once so the frames are set before the caller looks at them.
    panel->layoutIfNeeded();
    return panel;
}

std::shared_ptr<NowPlayingPanel> NowPlayingPanel::presented()
{
    auto panel = presentedPanel().lock();
    // A remembered panel that has been taken off its window counts as not presented.
    return panel && panel->superview() ? panel : nullptr;
}

void NowPlayingPanel::dismiss()
{
    removeFromSuperview();
    // Forgets the remembered panel only if it is this one. A panel already replaced by a newer one
    // leaves the newer one in place.
    if (presentedPanel().lock().get() == this)
        presentedPanel().reset();
}

void NowPlayingPanel::build()
{
    setAccessibilityIdentifier("NowPlayingPanel");
    // The lock screen lies over the app; the app shows dimmed through it.
    setBackgroundColor(ui::Color::black().withAlpha(0.6));
    m_card = ui::View::create();
    m_card->setAccessibilityIdentifier("NowPlayingCard");
    m_card->setBackgroundColor(cardColour);
    m_card->layer()->setCornerRadius(20);
    addSubview(m_card);

    m_artwork = ui::ImageView::create();
    m_artwork->setAccessibilityIdentifier("NowPlayingArtwork");
    m_artwork->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_title = makeLabel(ui::Font::systemFont(17, ui::FontWeight::Semibold), ui::Color::white(), "NowPlayingTitle");
    m_albumTitle = makeLabel(ui::Font::systemFont(15), secondaryText, "NowPlayingAlbumTitle");
    m_scrubber = ScrubBar::make();
    m_scrubber->setAccessibilityIdentifier("NowPlayingScrubber");
    m_scrubber->setAccessibilityLabel("Playback position");
    m_scrubber->setMinimumTrackTintColor(ui::Color::white());
    m_scrubber->setMaximumTrackTintColor(ui::Color::fromWhite(0.35));
    m_elapsed = makeLabel(ui::Font::systemFont(12), secondaryText, "NowPlayingElapsedTime");
    m_remaining = makeLabel(ui::Font::systemFont(12), secondaryText, "NowPlayingRemainingTime");
    m_remaining->setTextAlignment(ui::TextAlignment::Right);
    m_rate = makeLabel(ui::Font::systemFont(13, ui::FontWeight::Medium), secondaryText, "NowPlayingRate");
    m_rate->setTextAlignment(ui::TextAlignment::Right);
    m_previous = makeKey(Key::Previous, "NowPlayingPreviousTrackButton", "Previous track");
    m_playPause = makeKey(Key::Play, "NowPlayingPlayPauseButton", "Play");
    m_next = makeKey(Key::Next, "NowPlayingNextTrackButton", "Next track");
    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>> { m_artwork, m_title,
             m_albumTitle, m_scrubber, m_elapsed, m_remaining, m_rate, m_previous, m_playPause, m_next })
        m_card->addSubview(view);

    m_previous->addTarget(ui::ControlEvent::TouchUpInside,
        [](ui::Control&) { RemoteCommandCenter::shared().previousTrackCommand().fire(); });
    m_next->addTarget(ui::ControlEvent::TouchUpInside, [](ui::Control&) { RemoteCommandCenter::shared().nextTrackCommand().fire(); });
    // The key targets and the observer capture a weak pointer. Once the window lets the panel go,
    // they find nothing and do nothing.
    std::weak_ptr<NowPlayingPanel> weak = std::static_pointer_cast<NowPlayingPanel>(shared_from_this());
    m_playPause->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->playPauseTapped();
    });
    // TouchDown also marks the start of a drag, so a press without movement already keeps reload
    // from moving the bar.
    m_scrubber->addTarget(ui::ControlEvent::TouchDown | ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->scrubMoved();
    });
    m_scrubber->addTarget(ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->scrubEnded(true);
    });
    m_scrubber->addTarget(ui::ControlEvent::TouchCancel, [weak](ui::Control&) {
        if (auto panel = weak.lock())
            panel->scrubEnded(false);
    });
    m_changes = base::NotificationCenter::defaultCenter().addObserver(nowPlayingStateDidChangeNotification, nullptr,
        [weak](const base::Notification&) {
            if (auto panel = weak.lock())
                panel->reload();
        });
    // The first reload fills everything in from whatever was published before the panel existed.
    reload();
}

void NowPlayingPanel::playPauseTapped()
{
    auto& commands = RemoteCommandCenter::shared();
    // What the key showed when the finger came is what it sends.
    if (m_showsPause)
        commands.pauseCommand().fire();
    else
        commands.playCommand().fire();
}

void NowPlayingPanel::scrubMoved()
{
    m_scrubbing = true;
    showTimes(m_scrubber->value(), m_scrubber->maximumValue());
}

void NowPlayingPanel::scrubEnded(bool send)
{
    // Acts once per drag. A cancelled touch sends nothing, but it still ends the drag and reloads.
    if (!std::exchange(m_scrubbing, false))
        return;
    const double position = m_scrubber->value();
    // The handlers may publish the new time at once; the bar shows whatever stands after them.
    auto keepAlive = shared_from_this();
    if (send)
        RemoteCommandCenter::shared().changePlaybackPositionCommand().fireChange(position);
    reload();
}

void NowPlayingPanel::showTimes(double position, double duration)
{
    m_elapsed->setText(clockTime(position));
    // With position 30 and duration 95, this shows "0:30" and "-1:05", and the accessibility value
    // reads "0:30 of 1:35". Without a duration, the remaining time is blank.
    m_remaining->setText(duration > 0 ? "-" + clockTime(duration - position) : std::string());
    m_scrubber->setAccessibilityValue(duration > 0 ? clockTime(position) + " of " + clockTime(duration) : clockTime(position));
}

void NowPlayingPanel::reload()
{
    const auto& published = NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    // Neither an absent publication nor an empty one counts as an item, and both show "Not
    // Playing".
    m_showsItem = published && !published->empty();
    auto& commands = RemoteCommandCenter::shared();
    // Whether audio actually plays decides the key, not the published rate.
    m_showsPause = m_showsItem && Player::playingCount() > 0;

    ui::ImagePtr cover;
    if (m_showsItem && published->artwork)
        cover = published->artwork->imageWithSize({ artworkSide, artworkSide });
    m_artwork->setImage(cover);
    m_artwork->setHidden(!cover);

    std::string title = m_showsItem ? text(*published, mediaItemPropertyTitle) : std::string();
    m_title->setText(m_showsItem ? title : std::string("Not Playing"));
    std::string album = m_showsItem ? text(*published, mediaItemPropertyAlbumTitle) : std::string();
    m_albumTitle->setText(album);
    m_albumTitle->setHidden(album.empty());

    auto elapsed = m_showsItem ? number(*published, nowPlayingInfoPropertyElapsedPlaybackTime) : std::nullopt;
    auto duration = m_showsItem ? number(*published, mediaItemPropertyPlaybackDuration) : std::nullopt;
    const bool timed = duration && *duration > 0;
    // When timed, the position is kept within 0 and the duration: an elapsed time of 120 over 100
    // shows 100. Without a duration, clamping to the elapsed time itself only lifts negatives to
    // 0.
    const double position = std::clamp(elapsed.value_or(0), 0.0, timed ? *duration : std::max(0.0, elapsed.value_or(0)));
    m_scrubber->setHidden(!timed);
    m_scrubber->setEnabled(timed && answers(commands.changePlaybackPositionCommand()));
    // The elapsed label stays visible for an untimed item when an elapsed time was published.
    m_elapsed->setHidden(!timed && !elapsed);
    m_remaining->setHidden(!timed);
    // Under a finger the bar and the times stay where the finger holds them.
    if (!m_scrubbing || !timed) {
        m_scrubbing = false;
        // An untimed item gets a range of 1 so the slider keeps a non-empty range while hidden.
        m_scrubber->setMaximumValue(timed ? *duration : 1);
        m_scrubber->setValue(timed ? position : 0);
        showTimes(position, timed ? *duration : 0);
    }
    auto rate = m_showsItem ? number(*published, nowPlayingInfoPropertyPlaybackRate) : std::nullopt;
    m_rate->setHidden(!rate || *rate <= 0);
    m_rate->setText(rate && *rate > 0 ? rateText(*rate) : std::string());
    m_rate->setAccessibilityLabel(rate && *rate > 0 ? "Rate " + rateText(*rate) : std::string());

    setKeyImages(*m_playPause, m_showsPause ? Key::Pause : Key::Play);
    m_playPause->setAccessibilityLabel(m_showsPause ? "Pause" : "Play");
    // The key is enabled only if the command it would send has handlers and is enabled.
    m_playPause->setEnabled(m_showsItem && answers(m_showsPause ? commands.pauseCommand() : commands.playCommand()));
    m_previous->setEnabled(m_showsItem && answers(commands.previousTrackCommand()));
    m_next->setEnabled(m_showsItem && answers(commands.nextTrackCommand()));
    setNeedsLayout();
}

void NowPlayingPanel::layoutSubviews()
{
    View::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    const ui::EdgeInsets safe = safeAreaInsets();
    // The card is at most 420 wide, or the safe width less 16 on each side. For a 375-wide window
    // without insets that gives 343 wide, with an inner width of 311 and 16 to the left.
    const double width = std::min(cardWidestWidth, bounds.width() - safe.left - safe.right - 2 * padding);
    const double inner = width - 2 * padding;
    // The cover and the titles, the bar and its times, then the keys with the rate beside them.
    const double barTop = padding + artworkSide + 14;
    // barTop is 16 + 56 + 14 = 86, so timesTop is 86 + 2 + 14 + 2 = 104, keysTop is 124 and the
    // height is 124 + 44 + 16 = 184.
    const double timesTop = barTop + barThickness / 2 + scrubberHeight / 2 + 2;
    const double keysTop = timesTop + 20;
    const double height = keysTop + keySide + padding;
    const double free = bounds.height() - safe.top - safe.bottom - height;
    const double left = safe.left + (bounds.width() - safe.left - safe.right - width) / 2;
    // Where the lock screen keeps it: below the clock, a quarter of the way down.
    m_card->setFrame({ { left, safe.top + std::max(padding, free / 4) }, { width, height } });

    double textLeft = padding;
    if (!m_artwork->isHidden()) {
        m_artwork->setFrame({ { padding, padding }, { artworkSide, artworkSide } });
        textLeft += artworkSide + 12;
    }
    const double textWidth = width - padding - textLeft;
    // Without an album line, the 22-high title is centred on the artwork: 16 + (56 - 22) / 2 = 33.
    const double titleTop = m_albumTitle->isHidden() ? padding + (artworkSide - 22) / 2 : padding + 6;
    m_title->setFrame({ { textLeft, titleTop }, { textWidth, 22 } });
    m_albumTitle->setFrame({ { textLeft, titleTop + 24 }, { textWidth, 20 } });
    // The 28-high frame is centred on the bar, at y 74 to 102 for barTop 86. The track rect then
    // falls at 86, the bar's own top.
    m_scrubber->setFrame({ { padding, barTop + barThickness / 2 - scrubberHeight / 2 }, { inner, scrubberHeight } });
    m_elapsed->setFrame({ { padding, timesTop }, { inner / 2, 16 } });
    m_remaining->setFrame({ { padding + inner / 2, timesTop }, { inner / 2, 16 } });
    const double centre = width / 2;
    m_playPause->setFrame({ { centre - keySide / 2, keysTop }, { keySide, keySide } });
    m_previous->setFrame({ { centre - keySide / 2 - 24 - keySide, keysTop }, { keySide, keySide } });
    m_next->setFrame({ { centre + keySide / 2 + 24, keysTop }, { keySide, keySide } });
    // Beyond Next, with an 8-point gap. In a 343-wide card the centre is 171.5, so the rate starts
    // at 269.5 and is 57.5 wide.
    const double rateLeft = centre + keySide / 2 + 24 + keySide + 8;
    m_rate->setFrame({ { rateLeft, keysTop + (keySide - 18) / 2 }, { std::max(0.0, width - padding - rateLeft), 18 } });
}

} // namespace media
