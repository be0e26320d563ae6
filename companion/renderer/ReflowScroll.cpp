/*
 * Measures a reflowable chapter's scroll column by laying its whole text out in one page-wide
 * layout that is too tall to cut any line, then turns that height and a scroll offset into counts
 * and indices of screens.
 */
#include "companion/renderer/ReflowScroll.h"

#include "companion/renderer/PageTextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace companion {

namespace {

// Taller than any chapter: the column's lines are never cut at its bottom.
constexpr double unboundedHeight = 1.0e9;

} // namespace

// Example: view 800, text ink ending at y 1234.2, bottom inset 40 gives ceil(1274.2) = 1275.
double scrollColumnHeight(std::string_view text, const ReflowLayout& layout, const lectoro::EPUBChapterContent& styles)
{
    const double view = layout.pageSize.height;
    if (text.empty())
        return view;
    PageTextStyle style = layout.textStyle(styles.headings);
    style.takePlacementOf(styles);
    style.colors = styles.colors;
    style.pageBackground = styles.pageBackground;
    PageTextLayout column(std::string(text), ui::Size { layout.pageSize.width, unboundedHeight }, std::move(style));
    ui::Rect ink = column.rectForRange({ 0, column.utf16Length() });
    if (ink.isEmpty())
        return view;
    return std::max(view, std::ceil(ink.maxY() + layout.insets.bottom));
}

double maximumScrollOffset(double columnHeight, const ReflowLayout& layout)
{
    return std::max(0.0, columnHeight - layout.pageSize.height);
}

size_t screensOfColumn(double columnHeight, const ReflowLayout& layout)
{
    const double view = layout.pageSize.height;
    // The negated comparisons also send a NaN height or view to one screen.
    if (!(view > 0) || !(columnHeight > view))
        return 1;
    // The epsilon keeps an exact multiple from gaining a screen: 1600 over 800 gives 2, while 1601
    // gives 3.
    return static_cast<size_t>(std::ceil(columnHeight / view - 1e-9));
}

size_t screenAtOffset(double offset, double columnHeight, const ReflowLayout& layout)
{
    const double view = layout.pageSize.height;
    const size_t screens = screensOfColumn(columnHeight, layout);
    if (!(view > 0) || screens == 1)
        return 0;
    // Within half a point of the end counts as the last screen. Example: column 2000, view 800,
    // three screens, maximum offset 1200; 1200 / 800 floors to 1, yet this returns 2.
    if (offset >= maximumScrollOffset(columnHeight, layout) - 0.5)
        return screens - 1;
    // A negative offset from overscroll clamps to screen 0.
    return std::min(screens - 1, static_cast<size_t>(std::max(0.0, std::floor(offset / view + 1e-9))));
}

} // namespace companion
