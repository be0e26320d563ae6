#pragma once

// The text an answer box shows on a fixed-layout page (a typed blank, an equation, a
// drop-down's choice) follows the page as the box does: where the page is shown at its own
// size or larger the text keeps its own size; where the page is drawn smaller (a phone, a
// turned device, a spread) it shrinks with the page, but never below a size a learner can read.

#include "platform/ui/Geometry.h"

#include <optional>

namespace lectoro {

// The least point size of an answer box's text.
inline constexpr double answerBoxLeastFontSize = 9;

// How much smaller than its own size the page shows a box: the box on the page's view over
// the box as the book places it, never above 1. A box with no place on the book's page (made
// in code, already in the view's points) counts as shown at its own size.
double answerBoxPageScale(const ui::Size& shown, const std::optional<ui::Rect>& onPage);

// The point size of text whose own size is `ownSize` in a box `shown` on the page's view and
// `onPage` on the book's page: scaled with the page, no larger than a line the box's height
// holds, and not below the least size (unless its own size is smaller still).
double answerBoxFontSize(double ownSize, const ui::Size& shown, const std::optional<ui::Rect>& onPage);

} // namespace lectoro
