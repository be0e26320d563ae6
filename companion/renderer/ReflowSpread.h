#pragma once

// Two pages of a reflowable chapter side by side. A tablet whose view is wider than tall
// shows reflowable pages as a book lies open: each page half the view's width less a gutter
// between them, the two consecutive pages of a chapter (1-2, 3-4… counted from its first)
// together, the second alone when the chapter's last page has no partner. A phone, a view
// taller than wide, scrolling, or a reader who turned two-page separation off or holds the
// book upright by its orientation mode keeps one page. Counts stay in single pages: a turn
// moves by two, and the owner hears the pages shown joined by ",".

#include "platform/ui/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lectoro {
enum class EPUBPageSpread : uint8_t;
}

namespace companion {

inline constexpr double reflowSpreadGutter = 32;

struct ReflowSpreadRule {
    bool tablet = false;
    bool paginated = true;
    bool separationDisabled = false;
    // The renderer's orientation mode: 2 forces landscape, 3 portrait, others follow the view.
    int64_t orientationMode = 0;
};

bool showsTwoReflowPages(const ReflowSpreadRule&, const ui::Size& view);
// The width of each page when two share a view `viewWidth` wide.
double reflowSpreadPageWidth(double viewWidth);
// Where each page (in reading order) starts from the view's left edge; a right-to-left book
// puts its first page on the right.
std::array<double, 2> reflowSpreadColumnLefts(double viewWidth, bool rightToLeft);
// Where a chapter of one page starts from the view's left edge when it stands alone in a
// spread: on the side its spine item names (page-spread-left/right), in the middle when it
// asks for the middle, or when it is a picture and nothing else (a cover, a plate) and names
// no side, rather than on one half beside an empty one; else (a short chapter of words) where
// the book's first page stands.
double reflowLonePageLeft(double viewWidth, bool rightToLeft, lectoro::EPUBPageSpread side, bool picturesOnly);
// The first page of the pair holding page `page` (from 0), and how many of a chapter of
// `count` pages show from `first`.
size_t reflowSpreadFirst(size_t page, bool twoPages);
size_t reflowSpreadShown(size_t first, size_t count, bool twoPages);
// The pages from `first` (from 0) as the owner hears them: "3", or "3,4".
std::string reflowSpreadLabel(size_t first, size_t shown);

} // namespace companion
