#pragma once

// The row of controls a markup's small player shows over the page: play or pause (its glyph
// says which the player is doing), how far it has played (a bar, and "0:04 / 0:12" where there
// is room), and a close button that puts the player away. The row follows its player while it
// plays (a few times a second) and whenever its owner calls update().

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace media {
class Player;
}

namespace ui {
class Button;
class Label;
class ProgressView;
} // namespace ui

namespace lectoro {

class MarkupPlayerControls : public ui::View {
public:
    static std::shared_ptr<MarkupPlayerControls> create(std::shared_ptr<media::Player>);
    ~MarkupPlayerControls() override;
    std::string_view className() const override { return "MarkupPlayerControls"; }

    // What the play/pause and close buttons do (the owner starts, stops and closes its player,
    // telling its own delegate).
    void setPlayPauseAction(std::function<void()> action) { m_playPause = std::move(action); }
    void setCloseAction(std::function<void()> action) { m_close = std::move(action); }
    // Called after each update, for what the owner shows beside the row (a loading sign).
    void setUpdateAction(std::function<void()> action) { m_updated = std::move(action); }

    // Shows the player's state now: after a start, a pause or a seek.
    void update();
    // The medium's length is known and shown (its file has been read).
    bool showsLength() const { return m_length > 0; }

    const std::shared_ptr<ui::Button>& playPauseButton() const { return m_playPauseButton; }
    const std::shared_ptr<ui::Button>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<ui::ProgressView>& progressView() const { return m_progress; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return m_time; }

    void layoutSubviews() override;

private:
    MarkupPlayerControls();

    std::shared_ptr<media::Player> m_player;
    uint64_t m_observer = 0;
    double m_length = 0;
    std::shared_ptr<ui::Button> m_playPauseButton;
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::ProgressView> m_progress;
    std::shared_ptr<ui::Label> m_time;
    std::function<void()> m_playPause;
    std::function<void()> m_close;
    std::function<void()> m_updated;
};

} // namespace lectoro
