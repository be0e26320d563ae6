#pragma once

// What a video markup's player shows, on its page (inline) or over the reader: the video's
// picture fitted on black; until its first picture is drawn a loading sign and "Loading
// data...", or "Loading failed" when no picture can be read; and the controls row
// (MarkupPlayerControls) over its lower edge.

#include "platform/ui/View.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace media {
class Player;
class PlayerView;
} // namespace media

namespace ui {
class ActivityIndicatorView;
class Label;
} // namespace ui

namespace lectoro {

class MarkupPlayerControls;

class MarkupVideoView : public ui::View {
public:
    static std::shared_ptr<MarkupVideoView> create(std::shared_ptr<media::Player>);
    // One whose play button plays or pauses the player and whose close button runs `onClose`.
    static std::shared_ptr<MarkupVideoView> createWithControls(
        const std::shared_ptr<media::Player>&, std::function<void()> onClose);
    // The first of the views that is in a window, or null.
    static std::shared_ptr<MarkupVideoView> firstOnScreen(std::initializer_list<std::shared_ptr<MarkupVideoView>>);
    std::string_view className() const override { return "MarkupVideoView"; }

    const std::shared_ptr<media::PlayerView>& playerView() const { return m_playerView; }
    const std::shared_ptr<MarkupPlayerControls>& controls() const { return m_controls; }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingView() const { return m_loading; }
    // "Loading data..." while loading, "Loading failed" after a failure, hidden once a picture shows.
    const std::shared_ptr<ui::Label>& statusLabel() const { return m_status; }
    // A picture of the video is drawn.
    bool showsPicture() const;
    // Neither a picture nor a failure yet: the loading sign turns.
    bool isLoading() const;

    void layoutSubviews() override;

private:
    MarkupVideoView() = default;
    void followPlayer();

    std::shared_ptr<media::PlayerView> m_playerView;
    std::shared_ptr<MarkupPlayerControls> m_controls;
    std::shared_ptr<ui::ActivityIndicatorView> m_loading;
    std::shared_ptr<ui::Label> m_status;
};

} // namespace lectoro
