#include "platform/media/StillImageRows.h"

#include <algorithm>
#include <cmath>

namespace media::detail {

AreaReduction::AreaReduction(int inWidth, int inHeight, int outWidth, int outHeight, RowSink& out, bool passes)
    : m_outWidth(std::clamp(outWidth, 1, std::max(1, inWidth)))
    , m_outHeight(std::clamp(outHeight, 1, std::max(1, inHeight)))
    , m_out(out)
    , m_passes(passes)
    , m_columns(spans(inWidth, m_outWidth))
    , m_rows(spans(inHeight, m_outHeight))
{
    const size_t rowFloats = static_cast<size_t>(m_outWidth) * 4;
    if (!passes) {
        m_input.resize(static_cast<size_t>(std::max(1, inWidth)));
        m_spread.resize(rowFloats);
    }
    m_sums.assign(rowFloats * static_cast<size_t>(passes ? m_outHeight : 2), 0.0f);
}

std::vector<AreaReduction::Span> AreaReduction::spans(int in, int out)
{
    // In whole numbers: input pixel i covers [i·out, (i+1)·out) and output pixel j covers
    // [j·in, (j+1)·in), both in units of 1/in of an output pixel.
    std::vector<Span> all(static_cast<size_t>(std::max(0, in)));
    const int64_t whole = in;
    for (int64_t i = 0; i < in; ++i) {
        const int64_t start = i * out, end = (i + 1) * out;
        Span& span = all[static_cast<size_t>(i)];
        span.first = static_cast<int>(start / whole);
        const int64_t boundary = (span.first + 1) * whole;
        if (end <= boundary || span.first + 1 >= out) {
            span.firstShare = static_cast<float>(static_cast<double>(end - start) / whole);
        } else {
            span.firstShare = static_cast<float>(static_cast<double>(boundary - start) / whole);
            span.secondShare = static_cast<float>(static_cast<double>(end - boundary) / whole);
        }
    }
    return all;
}

float* AreaReduction::accumulator(int outputRow)
{
    const size_t slot = m_passes ? static_cast<size_t>(outputRow) : static_cast<size_t>(outputRow % 2);
    return m_sums.data() + slot * static_cast<size_t>(m_outWidth) * 4;
}

void AreaReduction::finish(int y)
{
    if (y < 0 || static_cast<size_t>(y) >= m_rows.size() || m_passes)
        return;
    std::fill(m_spread.begin(), m_spread.end(), 0.0f);
    float* spread = m_spread.data();
    const uint32_t* input = m_input.data();
    for (size_t x = 0; x < m_columns.size(); ++x) {
        const Span& column = m_columns[x];
        const uint32_t pixel = input[x];
        float* into = spread + static_cast<size_t>(column.first) * 4;
        for (int channel = 0; channel < 4; ++channel) {
            const float value = static_cast<float>((pixel >> (8 * channel)) & 0xFF);
            into[channel] += value * column.firstShare;
            if (column.secondShare > 0)
                into[4 + channel] += value * column.secondShare;
        }
    }
    const Span& row = m_rows[static_cast<size_t>(y)];
    const size_t floats = m_spread.size();
    float* first = accumulator(row.first);
    for (size_t i = 0; i < floats; ++i)
        first[i] += spread[i] * row.firstShare;
    if (row.secondShare > 0) {
        float* second = accumulator(row.first + 1);
        for (size_t i = 0; i < floats; ++i)
            second[i] += spread[i] * row.secondShare;
    }
    // Every output row before the one the next input row starts in is whole.
    const int whole = static_cast<size_t>(y) + 1 < m_rows.size() ? m_rows[static_cast<size_t>(y) + 1].first : m_outHeight;
    while (m_nextOut < whole)
        emit(m_nextOut++);
}

void AreaReduction::add(int y, int x0, int step, const uint32_t* pixels, int count)
{
    if (!m_passes || y < 0 || static_cast<size_t>(y) >= m_rows.size())
        return;
    const Span& row = m_rows[static_cast<size_t>(y)];
    float* first = accumulator(row.first);
    float* second = row.secondShare > 0 ? accumulator(row.first + 1) : nullptr;
    for (int i = 0; i < count; ++i) {
        const int64_t x = x0 + static_cast<int64_t>(i) * step;
        if (x < 0 || static_cast<size_t>(x) >= m_columns.size())
            break;
        const Span& column = m_columns[static_cast<size_t>(x)];
        const size_t at = static_cast<size_t>(column.first) * 4;
        for (int channel = 0; channel < 4; ++channel) {
            const float value = static_cast<float>((pixels[i] >> (8 * channel)) & 0xFF);
            const float left = value * column.firstShare, right = value * column.secondShare;
            first[at + channel] += left * row.firstShare;
            if (column.secondShare > 0)
                first[at + 4 + channel] += right * row.firstShare;
            if (second) {
                second[at + channel] += left * row.secondShare;
                if (column.secondShare > 0)
                    second[at + 4 + channel] += right * row.secondShare;
            }
        }
    }
}

void AreaReduction::flush()
{
    while (m_nextOut < m_outHeight)
        emit(m_nextOut++);
}

void AreaReduction::emit(int outputRow)
{
    float* sums = accumulator(outputRow);
    uint32_t* pixels = m_out.row(outputRow);
    for (int x = 0; x < m_outWidth; ++x) {
        uint32_t pixel = 0;
        for (int channel = 0; channel < 4; ++channel) {
            const float value = std::clamp(sums[x * 4 + channel] + 0.5f, 0.0f, 255.0f);
            pixel |= static_cast<uint32_t>(value) << (8 * channel);
        }
        pixels[x] = pixel;
    }
    m_out.finish(outputRow);
    if (!m_passes)
        std::fill(sums, sums + static_cast<size_t>(m_outWidth) * 4, 0.0f);
}

} // namespace media::detail
