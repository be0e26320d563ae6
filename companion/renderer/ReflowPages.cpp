// The layout a flowing chapter is cut to, as the reader's settings give it, and the list of
// the pages a cut makes (ReflowPagination.h); the cut itself is ReflowPagination.cpp's.

#include "companion/renderer/ReflowPagination.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace companion {

namespace {

template <size_t N> double pick(const double (&table)[N], int64_t index)
{
    // The index is clamped into the table: −3 picks the first entry and 99 the last.
    return table[std::clamp<int64_t>(index, 0, static_cast<int64_t>(N) - 1)];
}

} // namespace

double ReflowLayout::lineWidth() const
{
    // Never below 1, even when the side insets exceed the page width.
    return std::max(1.0, pageSize.width - insets.left - insets.right);
}

size_t ReflowLayout::linesPerPage() const
{
    double height = pageSize.height - insets.top - insets.bottom;
    // The negated tests also send a NaN height or line height to a single line.
    if (!(lineHeight > 0) || !(height >= lineHeight))
        return 1;
    // For example, 720 of height at a line height of 22 gives floor(32.7) = 32 lines.
    return static_cast<size_t>(std::floor(height / lineHeight));
}

bool ReflowLayout::operator==(const ReflowLayout& other) const
{
    return fontSize == other.fontSize && lineHeight == other.lineHeight && pageSize == other.pageSize
        && insets == other.insets && continuous == other.continuous
        && twoPages == other.twoPages;
}

ReflowLayout reflowLayoutFor(int64_t fontSizeStep, int64_t lineSpacing, int64_t margin, double verticalMargin,
    const ui::Size& pageSize)
{
    static constexpr double sizes[] = { 18, 14, 16, 22, 26, 30 };
    static constexpr double spacings[] = { 1.2, 1.0, 1.4, 1.7 };
    static constexpr double margins[] = { 40, 20, 60, 90 };
    ReflowLayout layout;
    layout.fontSize = pick(sizes, fontSizeStep);
    // Step 0 and spacing 0 give 18 × 1.2 = 21.6, rounded up to a 22-point line.
    layout.lineHeight = std::ceil(layout.fontSize * pick(spacings, lineSpacing));
    double side = pick(margins, margin);
    // The vertical inset is always 40 plus the asked margin, where that margin is finite and not
    // negative.
    double vertical = 40 + (std::isfinite(verticalMargin) ? std::max(0.0, verticalMargin) : 0.0);
    layout.insets = ui::EdgeInsets { vertical, side, vertical, side };
    layout.pageSize = pageSize;
    return layout;
}

ChapterPages::ChapterPages(std::vector<size_t> starts, size_t textLength, std::vector<CarriedFloat> carried)
    : m_starts(std::move(starts))
    , m_textLength(textLength)
    , m_carried(std::move(carried))
{
    // Page 0 always starts at offset 0, so range and pageHolding have a first start.
    if (m_starts.empty() || m_starts.front() != 0)
        m_starts.insert(m_starts.begin(), 0);
}

std::pair<size_t, size_t> ChapterPages::range(size_t index) const
{
    // Past the last page comes an empty range at the text's end.
    if (index >= m_starts.size())
        return { m_textLength, m_textLength };
    size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_textLength;
    return { m_starts[index], end };
}

ChapterPages ChapterPages::firstPages(std::vector<size_t> starts, size_t cutEnd, std::vector<CarriedFloat> carried)
{
    // Here textLength is where the cut stopped, not the chapter's end.
    ChapterPages pages(std::move(starts), cutEnd, std::move(carried));
    pages.m_complete = false;
    return pages;
}

size_t ChapterPages::pageHolding(size_t offset) const
{
    auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    // For example, starts {0, 120, 250} and offset 130: upper_bound lands on 250, giving page 1.
    return static_cast<size_t>(after - m_starts.begin()) - 1;
}

bool ChapterPages::covers(size_t offset, size_t after) const
{
    // An incomplete cut covers an offset before its end only when `after` more pages follow the
    // page holding it.
    return m_complete || (offset < m_textLength && pageHolding(offset) + after < count());
}

PageTextStyle ReflowLayout::textStyle(std::vector<lectoro::EPUBHeading> headings) const
{
    PageTextStyle style;
    style.fontSize = fontSize;
    style.lineHeight = lineHeight;
    style.insets = insets;
    style.headings = std::move(headings);
    return style;
}

} // namespace companion
