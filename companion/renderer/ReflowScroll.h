#pragma once

// A reflowable chapter read as one vertical scroll instead of pages: its text set by the
// rules of PageTextLayout.h in one column as wide as the view, as tall as its lines plus
// the layout's top and bottom margins (never shorter than the view). The reader moves
// through it by scrolling; a "screen" is a view's height of it, counted from the top.

#include "companion/renderer/ReflowPagination.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace companion {

// The height of the chapter's column for this layout, set with the chapter's styles (the
// view's height for empty text).
double scrollColumnHeight(std::string_view text, const ReflowLayout&, const lectoro::EPUBChapterContent& styles);

// How far the column can scroll: its height less the view's, never below 0.
double maximumScrollOffset(double columnHeight, const ReflowLayout&);

// Screens of the column (at least one), and the screen an offset shows: the one its top
// lies in, the last once the column is scrolled to its end.
size_t screensOfColumn(double columnHeight, const ReflowLayout&);
size_t screenAtOffset(double offset, double columnHeight, const ReflowLayout&);

} // namespace companion
