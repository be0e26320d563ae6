/*
 * Gives a play position computed from the main run loop's clock rather than stored ticks: each
 * change of rate, duration or position first moves the anchor to the current position and clock
 * time, so later reads measure from there. Before the anchor moves, keepPlayed records the stretch
 * played since the last anchor as a span.
 */
#include "platform/media/PlaybackTimeline.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Spans closer than this are one: positions come from the clock and miss by a rounding step.
constexpr double spanJoin = 1e-6;
constexpr size_t maxPlayedSpans = 4096;

template <typename Spans>
void addSpan(Spans& spans, PlaybackTimeline::Span span)
{
    // The negated test also drops NaN ends, as well as spans no longer than spanJoin, such as [2,
    // 2.0000005].
    if (!(span.to > span.from + spanJoin))
        return;
    // A span starting where the last one ended extends it: [0, 5] then [5, 8] become [0, 8].
    if (!spans.empty() && std::abs(spans.back().to - span.from) <= spanJoin) {
        spans.back().to = span.to;
        return;
    }
    spans.push_back(span);
}

} // namespace

double PlaybackTimeline::position() const
{
    // While paused the clock is ignored and the position stays at the anchor.
    double moved = m_rate > 0 ? (base::RunLoop::main().now() - m_anchorClock) * m_rate : 0;
    return std::clamp(m_anchorPosition + moved, 0.0, m_duration);
}

void PlaybackTimeline::keepPlayed()
{
    if (m_rate <= 0)
        return;
    addSpan(m_played, Span { m_anchorPosition, position() });
    while (m_played.size() > maxPlayedSpans)
        m_played.pop_front();
}

std::vector<PlaybackTimeline::Span> PlaybackTimeline::playedSpans() const
{
    // Works on a copy, so the span still in progress is shown without being recorded twice later.
    std::vector<Span> spans(m_played.begin(), m_played.end());
    if (m_rate > 0)
        addSpan(spans, Span { m_anchorPosition, position() });
    return spans;
}

void PlaybackTimeline::reanchor()
{
    keepPlayed();
    m_anchorPosition = position();
    m_anchorClock = base::RunLoop::main().now();
}

void PlaybackTimeline::setDuration(double duration)
{
    reanchor();
    m_duration = std::max(0.0, duration);
    // Shrinking the duration pulls the anchor in, so a position past the new end reads as the end.
    m_anchorPosition = std::min(m_anchorPosition, m_duration);
}

void PlaybackTimeline::setRate(double rate)
{
    reanchor();
    m_rate = rate > 0 ? rate : 0;
}

double PlaybackTimeline::seek(double position)
{
    keepPlayed();
    m_anchorClock = base::RunLoop::main().now();
    m_anchorPosition = std::clamp(position, 0.0, m_duration);
    return m_anchorPosition;
}

std::optional<double> PlaybackTimeline::clockTimeAt(double target) const
{
    double now = base::RunLoop::main().now();
    double current = position();
    if (m_rate <= 0 || target < current)
        return std::nullopt;
    return now + (target - current) / m_rate;
}

} // namespace media
