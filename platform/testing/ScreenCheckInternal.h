#pragma once

// Inside the screen check (ScreenCheck.h): the views as the check sees them and what its
// rules share, for the files that hold the rules.

#include "platform/testing/ScreenCheck.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uitest::screencheck {

constexpr double slack = 0.5;

struct Seen {
    const ui::View* view = nullptr;
    ui::Rect frame;
    // The part not clipped away by a scroll view or a clipping ancestor.
    ui::Rect visible;
    // The view's alpha times its ancestors'.
    double opacity = 1;
    // Where the view's drawing ends: the views in [its index, end) are it and what it holds.
    size_t end = 0;
    // The nearest visible ancestor's index, none for the root.
    std::optional<size_t> parent;
};

// Whether the view at `outer` holds the one at `inner` (itself included).
bool contains(const std::vector<Seen>&, size_t outer, size_t inner);
// The background the view paints, with what shows of it; none when nothing shows.
std::optional<std::pair<ui::Color, double>> paintedBackground(const Seen&);
bool containsPoint(const ui::Rect&, ui::Point);
bool holds(const ui::Rect& outer, const ui::Rect& inner);
bool isControl(const ui::View&);
std::string quotedText(const std::string&);
std::string ownName(const ui::View&);
// The view with the ancestors that tell where it is.
std::string nameOf(const ui::View&);
std::string rectDescription(const ui::Rect&);
ui::Color over(const ui::Color& top, double alpha, const ui::Color& under);
using ui::contrastRatio;
std::string contrastDetail(double ratio, double needed, const ui::Color& text, const ui::Color& under);
// The colour drawn at the point by the views up to `upTo` (included), composited bottom up
// over `base`; none where a picture or a gradient is under it.
std::optional<ui::Color> groundAt(const std::vector<Seen>&, size_t upTo, ui::Point, const ui::Color& base);

// The rules that judge what lies over text (ScreenCheckLayers.cpp).
void checkCoveredPageText(const std::vector<Seen>&, const std::vector<PaintedWords>&, std::vector<ScreenFinding>&);
void checkSeeThrough(const std::vector<Seen>&, const std::vector<PaintedWords>&, const ui::Color& base,
    std::vector<ScreenFinding>&);
void checkCutText(const std::vector<Seen>&, size_t labelIndex, std::vector<ScreenFinding>&);
void checkMissingGlyphs(const Seen&, std::vector<ScreenFinding>&);
void checkSegmentContrast(const std::vector<Seen>&, size_t controlIndex, const ui::Color& base, std::vector<ScreenFinding>&);

} // namespace uitest::screencheck
