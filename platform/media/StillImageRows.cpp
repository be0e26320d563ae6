/*
 * Shrinks a picture by area averaging as its rows come, and hands a picture held whole in memory
 * to a destination at its own size or shrunk. An AreaReduction sits as a RowSink in front of the
 * destination's rows. In row order, each finished input row is first averaged across into one row
 * of output pixels, then weighed into the one or two output rows it overlaps, and each output row
 * goes out once no later input row can reach it. For interlaced passes, add() instead weighs each
 * pixel straight into up to four output pixels, and flush() writes out every output row at the
 * end.
 */
#include "platform/media/StillImageRows.h"

#include "platform/media/StillImageJpeg.h"

#include <algorithm>
#include <cmath>

namespace media::detail {

// Output sides are clamped to 1 through the input side, so the reduction never enlarges. In row
// order only two output rows of sums are kept and reused in turn. With passes, every output row's
// sums stay live at once, because pass rows arrive out of order.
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
        m_gathers = gathers(inWidth, m_outWidth);
        // This is the weight of an input pixel lying wholly inside one output pixel, out/in: for
        // example 0.5 when 4 columns go to 2.
        m_inside = static_cast<float>(static_cast<double>(m_outWidth) / std::max(1, inWidth));
    }
    m_sums.assign(rowFloats * static_cast<size_t>(passes ? m_outHeight : 2), 0.0f);
}

std::vector<AreaReduction::Span> AreaReduction::spans(int in, int out)
{
    // In whole numbers: input pixel i covers [i·out, (i+1)·out) and output pixel j covers
    // [j·in, (j+1)·in), both in units of 1/in of an output pixel.
    std::vector<Span> all(static_cast<size_t>(std::max(0, in)));
    const int64_t whole = in;
    // For in 3 and out 2 (units of 1/3), pixel 0 covers [0,2) and gives 2/3 to output 0. Pixel 1
    // covers [2,4) and gives 1/3 to output 0 and 1/3 to output 1. Pixel 2 gives 2/3 to output 1,
    // so each output's weights add up to 1.
    for (int64_t i = 0; i < in; ++i) {
        const int64_t start = i * out, end = (i + 1) * out;
        Span& span = all[static_cast<size_t>(i)];
        span.first = static_cast<int>(start / whole);
        const int64_t boundary = (span.first + 1) * whole;
        // Since out is at most in, an input pixel overlaps at most two output pixels. The second
        // test keeps a second share from pointing past the last output pixel.
        if (end <= boundary || span.first + 1 >= out) {
            span.firstShare = static_cast<float>(static_cast<double>(end - start) / whole);
        } else {
            span.firstShare = static_cast<float>(static_cast<double>(boundary - start) / whole);
            span.secondShare = static_cast<float>(static_cast<double>(end - boundary) / whole);
        }
    }
    return all;
}

std::vector<AreaReduction::Gather> AreaReduction::gathers(int in, int out)
{
    // In the units spans() uses: output pixel j covers [j·in, (j+1)·in), input pixel i
    // [i·out, (i+1)·out).
    std::vector<Gather> all(static_cast<size_t>(std::max(0, out)));
    const int64_t whole = in;
    // For in 3 and out 2, output 0 covers [0,3): begin 0 with share 2/3 and end 1 with share 1/3.
    // Output 1 runs from 1 (1/3) to 2 (2/3).
    for (int64_t j = 0; j < out; ++j) {
        const int64_t start = j * in, end = (j + 1) * in;
        Gather& gather = all[static_cast<size_t>(j)];
        gather.begin = static_cast<int>(start / out);
        gather.end = static_cast<int>((end - 1) / out);
        auto share = [&](int64_t i) {
            const int64_t from = std::max(start, i * out), to = std::min(end, (i + 1) * out);
            return static_cast<float>(static_cast<double>(std::max<int64_t>(0, to - from)) / whole);
        };
        gather.firstShare = share(gather.begin);
        // When begin equals end, lastShare stays 0 so that one pixel is not counted twice.
        gather.lastShare = gather.end > gather.begin ? share(gather.end) : 0.0f;
    }
    return all;
}

float* AreaReduction::accumulator(int outputRow)
{
    // In row order the slot is the row's parity. An input row touches only output rows first and
    // first+1, and emit() clears a slot before the row two further down reuses it.
    const size_t slot = m_passes ? static_cast<size_t>(outputRow) : static_cast<size_t>(outputRow % 2);
    return m_sums.data() + slot * static_cast<size_t>(m_outWidth) * 4;
}

void AreaReduction::finish(int y)
{
    // Pass mode takes its pixels through add() only, and a row outside the picture is dropped.
    if (y < 0 || static_cast<size_t>(y) >= m_rows.size() || m_passes)
        return;
    float* spread = m_spread.data();
    const uint32_t* input = m_input.data();
    // Output pixel by output pixel: the pixels wholly inside one are summed as they are and
    // weighed once, the two on its edges by their shares.
    auto channel = [](uint32_t pixel, int which) { return static_cast<float>((pixel >> (8 * which)) & 0xFF); };
    for (size_t j = 0; j < m_gathers.size(); ++j) {
        const Gather& gather = m_gathers[j];
        const uint32_t first = input[gather.begin], last = input[gather.end];
        uint32_t inside[4] = { 0, 0, 0, 0 };
        // Interior pixels are summed as integers and weighed once by m_inside rather than pixel by
        // pixel.
        for (int x = gather.begin + 1; x < gather.end; ++x) {
            const uint32_t pixel = input[x];
            inside[0] += pixel & 0xFF;
            inside[1] += (pixel >> 8) & 0xFF;
            inside[2] += (pixel >> 16) & 0xFF;
            inside[3] += pixel >> 24;
        }
        float* into = spread + j * 4;
        for (int c = 0; c < 4; ++c)
            into[c] = channel(first, c) * gather.firstShare + static_cast<float>(inside[c]) * m_inside
                + channel(last, c) * gather.lastShare;
    }
    const Span& row = m_rows[static_cast<size_t>(y)];
    const size_t floats = static_cast<size_t>(m_outWidth) * 4;
    // The averaged row is weighed into its one or two output rows by the row's vertical shares.
    float* first = accumulator(row.first);
    const float firstShare = row.firstShare;
    for (size_t i = 0; i < floats; ++i)
        first[i] += spread[i] * firstShare;
    if (row.secondShare > 0) {
        float* second = accumulator(row.first + 1);
        const float secondShare = row.secondShare;
        for (size_t i = 0; i < floats; ++i)
            second[i] += spread[i] * secondShare;
    }
    // Every output row before the one the next input row starts in is whole.
    const int whole = static_cast<size_t>(y) + 1 < m_rows.size() ? m_rows[static_cast<size_t>(y) + 1].first : m_outHeight;
    // Emitting these rows also clears their slots, which is what makes the two-slot parity scheme
    // hold.
    while (m_nextOut < whole)
        emit(m_nextOut++);
}

void AreaReduction::add(int y, int x0, int step, const uint32_t* pixels, int count)
{
    // Only in pass mode; a row outside the picture is dropped.
    if (!m_passes || y < 0 || static_cast<size_t>(y) >= m_rows.size())
        return;
    const Span& row = m_rows[static_cast<size_t>(y)];
    float* first = accumulator(row.first);
    float* second = row.secondShare > 0 ? accumulator(row.first + 1) : nullptr;
    for (int i = 0; i < count; ++i) {
        const int64_t x = x0 + static_cast<int64_t>(i) * step;
        // A column past the input width ends the row, since the later columns of a pass would lie
        // further right.
        if (x < 0 || static_cast<size_t>(x) >= m_columns.size())
            break;
        const Span& column = m_columns[static_cast<size_t>(x)];
        const size_t at = static_cast<size_t>(column.first) * 4;
        for (int channel = 0; channel < 4; ++channel) {
            const float value = static_cast<float>((pixels[i] >> (8 * channel)) & 0xFF);
            // Each channel reaches at most four output pixels: its column's one or two by column
            // share, times its row's one or two by row share.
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
    // This must follow the last pass: in pass mode no output row is emitted before it.
    while (m_nextOut < m_outHeight)
        emit(m_nextOut++);
}

void AreaReduction::emit(int outputRow)
{
    float* sums = accumulator(outputRow);
    uint32_t* pixels = m_out.row(outputRow);
    // Sums are never below 0; rounded to the nearest level.
    auto level = [](float sum) { return static_cast<uint32_t>(std::min(sum + 0.5f, 255.0f)); };
    for (int x = 0; x < m_outWidth; ++x) {
        const float* pixel = sums + static_cast<size_t>(x) * 4;
        // Channels go back into the bytes they came from, channel 0 lowest.
        pixels[x] = level(pixel[0]) | level(pixel[1]) << 8 | level(pixel[2]) << 16 | level(pixel[3]) << 24;
    }
    m_out.finish(outputRow);
    // In pass mode each row is emitted once, by flush(), so its sums need no clearing.
    if (!m_passes)
        std::fill(sums, sums + static_cast<size_t>(m_outWidth) * 4, 0.0f);
}

base::Result<void> deliverPixels(const std::vector<uint32_t>& pixels, int width, int height, bool opaque, PixelSize size,
    const PictureDestination& destination)
{
    // A zero, negative or too-large requested size on either side means the picture's own size.
    if (size.width <= 0 || size.height <= 0 || size.width > width || size.height > height)
        size = { width, height };
    auto target = orientedRowsFrom(
        [&](int shownWidth, int shownHeight, size_t& rowPixels) { return destination(shownWidth, shownHeight, opaque, rowPixels); },
        base::PictureOrientation::Up, size.width, size.height);
    if (!target.ok())
        return target.error();
    std::optional<AreaReduction> reduction;
    // The reduction runs in row order here: each row is copied into rows.row(y) and then finished.
    if (size.width != width || size.height != height)
        reduction.emplace(width, height, size.width, size.height, target.value());
    RowSink& rows = reduction ? static_cast<RowSink&>(*reduction) : target.value();
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width, rows.row(y));
        rows.finish(y);
    }
    return {};
}

} // namespace media::detail
