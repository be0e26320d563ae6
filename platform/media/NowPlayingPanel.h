#pragma once

// What the system shows of the now-playing item on the lock screen and in the control
// centre, drawn from the now-playing centre and the remote command centre as they stand.
//
// The panel shows the cover (when one is published), the title and the album title, the
// elapsed and the remaining time with a bar, the rate, and previous / play-pause / next keys.
// A key is enabled while its command is enabled and has a handler; a tap sends the command
// to its handlers as the system does. The bar is a scrubber on the same terms with the
// change-of-playback-position command: while a finger drags it the times follow the finger
// (and publications do not move it), and where the finger lifts is the position the command
// carries; a cancelled drag sends nothing and the bar shows the published time again. Play-pause shows pause while the app's audio plays
// (Player::playingCount) and sends pause then, play otherwise. With nothing published (or
// an empty information) it says nothing plays.
//
// present() lays the panel over the whole key window, the app dimmed under it, as the
// lock screen lies over the app. Every panel follows each publication, command change and
// start or stop of the app's audio.

#include "platform/base/NotificationCenter.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class Slider;
}

namespace media {

class NowPlayingPanel : public ui::View {
public:
    static std::shared_ptr<NowPlayingPanel> create(const ui::Rect& frame = {});
    std::string_view className() const override { return "NowPlayingPanel"; }

    // Over everything in the key window, filling it; null without a key window.
    static std::shared_ptr<NowPlayingPanel> present();
    // The panel present() showed and not yet dismissed, else null.
    static std::shared_ptr<NowPlayingPanel> presented();
    void dismiss();

    // Reads the centres again (done on their every change).
    void reload();

    // True when there is something to show.
    bool showsNowPlaying() const { return m_showsItem; }
    bool showsPause() const { return m_showsPause; }

    const std::shared_ptr<ui::View>& card() const { return m_card; }
    const std::shared_ptr<ui::ImageView>& artworkView() const { return m_artwork; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_title; }
    const std::shared_ptr<ui::Label>& albumTitleLabel() const { return m_albumTitle; }
    // From zero to the published length, at the elapsed time; hidden without a length.
    const std::shared_ptr<ui::Slider>& scrubber() const { return m_scrubber; }
    // A finger is on the scrubber.
    bool isScrubbing() const { return m_scrubbing; }
    const std::shared_ptr<ui::Label>& elapsedLabel() const { return m_elapsed; }
    const std::shared_ptr<ui::Label>& remainingLabel() const { return m_remaining; }
    const std::shared_ptr<ui::Label>& rateLabel() const { return m_rate; }
    const std::shared_ptr<ui::Button>& previousButton() const { return m_previous; }
    const std::shared_ptr<ui::Button>& playPauseButton() const { return m_playPause; }
    const std::shared_ptr<ui::Button>& nextButton() const { return m_next; }

    void layoutSubviews() override;

protected:
    explicit NowPlayingPanel(const ui::Rect& frame);

private:
    void build();
    void playPauseTapped();
    void showTimes(double position, double duration);
    void scrubMoved();
    void scrubEnded(bool send);

    std::shared_ptr<ui::View> m_card;
    std::shared_ptr<ui::ImageView> m_artwork;
    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::Label> m_albumTitle;
    std::shared_ptr<ui::Slider> m_scrubber;
    std::shared_ptr<ui::Label> m_elapsed;
    std::shared_ptr<ui::Label> m_remaining;
    std::shared_ptr<ui::Label> m_rate;
    std::shared_ptr<ui::Button> m_previous;
    std::shared_ptr<ui::Button> m_playPause;
    std::shared_ptr<ui::Button> m_next;
    bool m_showsItem = false;
    bool m_showsPause = false;
    bool m_scrubbing = false;
    base::ObserverToken m_changes;
};

} // namespace media
