#pragma once

// A fixed-layout page laid out by its own HTML and CSS at its viewport, by an HTML engine
// (litehtml, in a module opened on the first such page: PageEngine.h) that asks us for
// everything it cannot know: the faces and their metrics are
// ours (TextFaces.h, the CSS's size, weight and slant), and a picture's size is the one its
// header gave when the chapter was read (EPUBFixedPageSource: the one path rule and the
// still-picture limits; a file the source does not hold is never opened). So positioned
// text, the body's size and margins, backgrounds and pictures' set sizes land as authored.
//
// What comes out is in CSS pixels of the viewport, the page's own points: each word the
// engine set, as a byte range of the chapter's text (XhtmlText's, which search, selection,
// highlights, narration and positions count in), each picture's box by its index in the
// chapter's pictures, the fills (colours and background pictures) and the boxes' borders.
// Fills, borders, pictures and words are painted in the order the engine painted them (its
// stacking and document order), so a caption's backdrop over a full-page picture stands on
// the picture and its words on the backdrop, while a picture or a box laid over words hides
// them. A word the engine sets that
// the text does not hold (generated or hidden content) is left out; text the engine does
// not set is left without a place.
//
// Text the engine cannot set itself (right-to-left order, shaped letters, scripts written
// without spaces, which litehtml breaks only at spaces and between ideographs) still has its
// boxes placed by it, so the page's CSS positions, sizes, backgrounds and pictures hold; the
// lines inside each box are the reader's own (TextBlock), in the faces the engine gave its
// words.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace companion {

struct FixedPagePlacement {
    struct Word {
        size_t byteStart = 0;
        size_t byteEnd = 0;
        ui::Rect rect;
        double fontSize = 16;
        bool bold = false;
        bool italic = false;
        std::optional<ui::Color> color;
        size_t painted = 0;
    };
    // `painted`: where a fill, border, picture or word came in the engine's painting, counted
    // over them all; the painter paints them in that order.
    struct Picture {
        size_t index = 0;
        ui::Rect rect;
        size_t painted = 0;
    };
    // A box's background: its colour over `rect`, then its picture (when it names one the
    // source holds) at `pictureRect`, clipped to `rect`.
    // A rounded corner's radii across and down, the corners from the top left, clockwise.
    using Corners = std::array<ui::Size, 4>;
    struct Fill {
        ui::Rect rect;
        std::optional<ui::Color> color;
        std::optional<lectoro::EPUBPicture> picture;
        ui::Rect pictureRect;
        size_t painted = 0;
        Corners corners {};
    };
    // A box's border inside `rect` (its border box): each side from the top, clockwise; a side
    // of no width draws nothing.
    struct Border {
        enum class Style : uint8_t { Solid, Dashed, Dotted, Double, Groove, Ridge, Inset, Outset };
        struct Side {
            double width = 0;
            Style style = Style::Solid;
            ui::Color color = ui::Color::black();
        };
        ui::Rect rect;
        std::array<Side, 4> sides;
        Corners corners {};
        size_t painted = 0;
    };
    // A stretch of the text the reader breaks into lines itself (PageTextLayout, with its
    // bidi order, shaping and breaks between letters), inside a box the engine placed: one
    // paragraph's words in one box (a positioned div, a p, a cell). `rect` is the box's
    // content across, from the top of the first line the engine set in it down to the box's
    // foot; `fontSize` and `lineHeight` are the first word's and the box's lines'.
    struct TextBlock {
        size_t byteStart = 0;
        size_t byteEnd = 0;
        ui::Rect rect;
        double fontSize = 16;
        double lineHeight = 0;
    };
    ui::Size size;
    std::vector<Word> words;
    // Empty where the engine's own lines stand (each word at its box).
    std::vector<TextBlock> textBlocks;
    std::vector<Picture> pictures;
    std::vector<Fill> fills;
    std::vector<Border> borders;
};

// The page laid out at `viewport`; absent when the engine leaves part of what the text shows
// unplaced (a page drawn in SVG, which it does not read): the page is then set by the
// renderer's own layout at its viewport, inside its body's margin.
std::optional<FixedPagePlacement> layOutFixedPage(
    const lectoro::EPUBFixedPageSource&, const lectoro::EPUBChapterContent&, const ui::Size& viewport);

} // namespace companion
