#pragma once

// A play position that moves with the main run loop's clock while the rate is above zero:
// position = anchor position + (now − anchor clock) × rate, kept within [0, duration].
// Players build on it; it schedules nothing itself. It also keeps what play went through:
// the spans of positions that would have been heard, in the order they were.

#include <deque>
#include <optional>
#include <vector>

namespace media {

class PlaybackTimeline {
public:
    double position() const;
    double rate() const { return m_rate; }
    double duration() const { return m_duration; }
    bool atEnd() const { return position() >= m_duration; }

    void setDuration(double);
    // Negative rates (reverse play) are not supported and count as 0.
    void setRate(double);
    // Clamped to [0, duration]; answers the position taken.
    double seek(double position);
    // The run-loop time at which the position reaches `position`; none when paused or
    // already past it.
    std::optional<double> clockTimeAt(double position) const;

    // A stretch of positions played through without a jump; spans that follow on without a
    // gap are one. The one in progress is included. The oldest are let go past a few
    // thousand (a seek per span), so a long life does not grow without end.
    struct Span {
        double from = 0;
        double to = 0;
        bool operator==(const Span&) const = default;
    };
    std::vector<Span> playedSpans() const;
    void clearPlayedSpans() { m_played.clear(); }

private:
    void reanchor();
    // Keeps [m_anchorPosition, position()) as played when the position moves at a rate.
    void keepPlayed();

    double m_anchorPosition = 0;
    double m_anchorClock = 0;
    double m_rate = 0;
    double m_duration = 0;
    std::deque<Span> m_played;
};

} // namespace media
