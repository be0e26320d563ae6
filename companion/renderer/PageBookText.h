#pragma once

// A page book's text layer as the renderer sets it: the words a reader selects, highlights
// and searches. A page whose book places its text (PXTextLayer) is set in the book's margins,
// size and headings, so the words lie on the words its page image shows; the page images of
// the sample book are drawn from this very layout (tools/sample-pages).

#include "companion/renderer/PageTextLayout.h"

#include "platform/ui/Color.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace lectoro {
class PXPageVO;
}

namespace print {
class Canvas;
}

namespace companion {

PageTextStyle pageBookTextStyle(const lectoro::PXPageVO&);

// Whether the page image carries the page's text, so the painter leaves the layer unpainted.
bool pageImageShowsText(const lectoro::PXPageVO&);

// The layout's words, each in its face where the layout set it and in no more room than the
// layout gave it (a face wider than the metric would run into the next word): what the
// painter shows of a page's text and what a page image is drawn from.
// `bookColors`: words the book colours are drawn in their colour, the rest in `ink`; else
// every word is in `ink`.
void drawLayoutText(const PageTextLayout&, print::Canvas&, const ui::Color& ink, bool bookColors = true);

// The layout's words as drawLayoutText draws them, a part at a time: a fixed page's words
// each at its turn among the boxes and pictures its CSS paints over and under them. `which`
// picks the runs (and the lines drawn with the text) by the byte each starts at; empty, all.
class LayoutText {
public:
    explicit LayoutText(const PageTextLayout&);
    const std::vector<PageTextLayout::Run>& runs() const { return m_runs; }
    void draw(print::Canvas&, const ui::Color& ink, bool bookColors, const std::function<bool(size_t byteStart)>& which = {}) const;

private:
    using Line = std::tuple<bool, double, double>;
    Line lineAt(size_t byteStart, const ui::Rect&) const;
    double tallestOf(size_t byteStart, const ui::Rect&) const;

    const PageTextLayout& m_layout;
    std::vector<PageTextLayout::Run> m_runs;
    std::vector<PageTextLayout::DecorationLine> m_decorations;
    std::map<Line, double> m_tallest;
};

// The text as drawn: a letter's combining marks past the first `drawnMarksPerLetter` are left
// out, as they would stack far above the line (and past anything a script puts on a letter),
// so a letter carrying thousands costs a page what a few do. The layout still gives every
// mark its place, so selections and offsets are those of the whole text.
inline constexpr size_t drawnMarksPerLetter = 30;
std::string withMarksCapped(std::string_view text);

// A line drawn with text (text-decoration) across the span, about `middle` (its centre),
// `thickness` thick, in its style: `side` is where it lies from the letters (1 under them,
// -1 over them, 0 through them), where a double line's second line goes.
struct DecorationSpan {
    double left = 0;
    double width = 0;
};
void drawDecorationLine(print::Canvas&, DecorationSpan, double middle, double thickness, lectoro::EPUBDecorationStyle,
    int side, const ui::Color&);

// The markers of the list items the layout set (a shape or a number beside each item's first
// line), and the lines of its tables' grids, in `ink` or (`bookColors`) the book's colours.
void drawListMarkers(const PageTextLayout&, print::Canvas&, const ui::Color& ink, bool bookColors = true);
void drawTableGrids(const PageTextLayout&, print::Canvas&, const ui::Color& ink, bool bookColors = true);

} // namespace companion
