#pragma once

// A player's picture, as the system's player layer shows one: the video's picture at the
// player's time, scaled to fit with its aspect kept on black, and the cue of the chosen
// subtitles over its lower edge.
//
// The view follows its player: the picture is read again after each start, pause and seek and
// every half second of play (VideoFrame.h, on the media reader thread), and the cues of a
// subtitle option are read once when it is chosen. A picture that cannot be read leaves the
// area black and says why in pictureError(); an item without video shows nothing.

#include "platform/base/Error.h"
#include "platform/media/Player.h"
#include "platform/media/VideoFrame.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class Label;
}

namespace media {

class PlayerView : public ui::View {
public:
    static std::shared_ptr<PlayerView> create(std::shared_ptr<Player> = nullptr);
    ~PlayerView() override;
    std::string_view className() const override { return "PlayerView"; }

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player>);
    // Reads the picture and the cue for the player's time now: after the item's subtitle
    // choice changed, say, which the player does not announce.
    void refresh();

    const std::shared_ptr<ui::ImageView>& pictureView() const { return m_picture; }
    // Hidden while no cue shows.
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return m_subtitle; }
    // Why the item's picture or cues could not be read (the latest failure), else nothing.
    const std::optional<base::Error>& pictureError() const { return m_error; }

    void layoutSubviews() override;

private:
    PlayerView();
    void showPicture(const std::shared_ptr<PlayerItem>&, double time);
    void showCue(const std::shared_ptr<PlayerItem>&, double time);

    std::shared_ptr<Player> m_player;
    Player::TimeObserverId m_observer = 0;
    std::shared_ptr<ui::ImageView> m_picture;
    std::shared_ptr<ui::Label> m_subtitle;
    std::optional<base::Error> m_error;
    // What the picture shows, so the same picture is not read twice.
    std::weak_ptr<PlayerItem> m_shownItem;
    std::optional<HLSVariant> m_shownVariant;
    double m_shownTime = -1;
    // The cues of the chosen subtitle option (its playlist, within that item).
    std::weak_ptr<PlayerItem> m_cuesItem;
    std::string m_cuesURI;
    std::vector<SubtitleCue> m_cues;
};

} // namespace media
