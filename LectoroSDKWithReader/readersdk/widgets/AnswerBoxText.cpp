#include "LectoroSDKWithReader/readersdk/widgets/AnswerBoxText.h"

#include <algorithm>

namespace lectoro {

namespace {

// The part of a box's height its text may take, the rest the room above and below the line.
constexpr double textShareOfHeight = 0.6;
// A line's height for its font size, in the faces answers are set in (a 9-point line is 11 high).
constexpr double lineHeightOfFontSize = 1.25;

} // namespace

double answerBoxPageScale(const ui::Size& shown, const std::optional<ui::Rect>& onPage)
{
    if (!onPage || !(onPage->size.width > 0) || !(onPage->size.height > 0))
        return 1;
    const double scale = std::min(shown.width / onPage->size.width, shown.height / onPage->size.height);
    // A box not yet laid out (no size) or shown larger keeps its text at its own size.
    return scale > 0 ? std::min(scale, 1.0) : 1;
}

double answerBoxFontSize(double ownSize, const ui::Size& shown, const std::optional<ui::Rect>& onPage)
{
    double size = ownSize * answerBoxPageScale(shown, onPage);
    if (shown.height > 0)
        size = std::min(size, shown.height * textShareOfHeight);
    size = std::max(size, std::min(ownSize, answerBoxLeastFontSize));
    // A box drawn smaller still than the least size's line (a page held far smaller than
    // its own size) keeps its text inside it: a line cut by the box reads worse than small type.
    if (shown.height > 0)
        size = std::min(size, shown.height / lineHeightOfFontSize);
    return size;
}

} // namespace lectoro
