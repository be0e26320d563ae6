#pragma once

// A fixed page's own painting (FixedPagePlacement): its boxes' backgrounds and borders, its
// pictures and its words, each at its turn in the engine's painting (its stacking order:
// document order within a level, z-index over it). A box or a picture the page lays over
// words hides them, and a caption's words over its backdrop over a full-page picture stay
// on top. What the reader adds (selection, highlights, search hits) is marked over it all.

#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PageTextLayout.h"

#include <functional>
#include <vector>

namespace print {
class Canvas;
}

namespace companion {

class LayoutText;
class PagePictures;

struct FixedPageLayers {
    const FixedPagePlacement& placed;
    // Where the page's layout put the chapter's pictures, and how one is drawn.
    const std::vector<PageTextLayout::PictureBox>& pictureBoxes;
    std::function<void(const PageTextLayout::PictureBox&)> drawPicture;
    // Its background pictures, as far as they are decoded.
    const PagePictures* pictures = nullptr;
    // The page's words, in `ink` where its CSS colours none; null: not drawn here.
    const LayoutText* text = nullptr;
    ui::Color ink = ui::Color::black();
};

void drawFixedPageLayers(print::Canvas&, const FixedPageLayers&);

// One border as CSS draws it: each side in its width, style and colour inside the box's
// edge, sides meeting on the corners' diagonals, rounded where the box's corners are.
void drawFixedPageBorder(print::Canvas&, const FixedPagePlacement::Border&);

} // namespace companion
