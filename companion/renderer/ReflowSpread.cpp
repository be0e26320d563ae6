/*
 * Decides when a tablet's paginated view shows two reflowable pages, where each page or a lone
 * page stands in the view, and how a page index maps to its pair and the label naming it.
 */
#include "companion/renderer/ReflowSpread.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <algorithm>

namespace companion {

bool showsTwoReflowPages(const ReflowSpreadRule& rule, const ui::Size& view)
{
    // A phone turned keeps one page: half its width would hold a few words a line.
    if (!rule.tablet || !rule.paginated || rule.separationDisabled)
        return false;
    // A forced orientation decides before the view's own shape; a square view keeps one page.
    if (rule.orientationMode == lectoro::RendererBookOrientationLandscape)
        return true;
    if (rule.orientationMode == lectoro::RendererBookOrientationPortrait)
        return false;
    return view.width > view.height;
}

double reflowSpreadPageWidth(double viewWidth)
{
    // Example: view 1024 gives (1024 − 32) / 2 = 496. The floor of 1 keeps a narrow view's page
    // width positive.
    return std::max(1.0, (viewWidth - reflowSpreadGutter) / 2);
}

std::array<double, 2> reflowSpreadColumnLefts(double viewWidth, bool rightToLeft)
{
    // Continuing the example, the second page starts at 496 + 32 = 528.
    const double second = reflowSpreadPageWidth(viewWidth) + reflowSpreadGutter;
    return rightToLeft ? std::array<double, 2> { second, 0 } : std::array<double, 2> { 0, second };
}

double reflowLonePageLeft(double viewWidth, bool rightToLeft, lectoro::EPUBPageSpread side, bool picturesOnly)
{
    using lectoro::EPUBPageSpread;
    // Left and Right name the view's sides, so they take the left-to-right columns whatever the
    // book's direction.
    const auto columns = reflowSpreadColumnLefts(viewWidth, false);
    switch (side) {
    case EPUBPageSpread::Left:
        return columns[0];
    case EPUBPageSpread::Right:
        return columns[1];
    case EPUBPageSpread::Center:
        break;
    case EPUBPageSpread::Auto:
        if (!picturesOnly)
            return reflowSpreadColumnLefts(viewWidth, rightToLeft)[0];
        break;
    }
    // Example: view 1024 centres a 496-wide page at 264.
    return (viewWidth - reflowSpreadPageWidth(viewWidth)) / 2;
}

size_t reflowSpreadFirst(size_t page, bool twoPages)
{
    // Rounds down to an even page: page 5 gives pair first 4.
    return twoPages ? page - page % 2 : page;
}

size_t reflowSpreadShown(size_t first, size_t count, bool twoPages)
{
    // A second page shows only when it exists: first 4 of 5 pages shows 1.
    return twoPages && first + 1 < count ? 2 : 1;
}

std::string reflowSpreadLabel(size_t first, size_t shown)
{
    // Labels count from 1: first 2 with 2 shown gives "3,4".
    std::string label = std::to_string(first + 1);
    if (shown > 1)
        label.append(",").append(std::to_string(first + 2));
    return label;
}

} // namespace companion
