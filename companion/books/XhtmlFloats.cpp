// What a chapter floats to one side of its lines (CSS float) and the blocks that start under
// its floats (clear): records beside the text (EPUBFloat, EPUBClear), which keeps its
// characters where they are.

#include "companion/books/XhtmlTextBuilder.h"

#include <algorithm>

namespace companion {

namespace {

std::array<double, 4> floatMargin(const CssStyle& css)
{
    std::array<double, 4> margin {};
    for (size_t side = 0; side < 4; ++side) {
        if (!css.marginPercent[side])
            margin[side] = std::clamp(css.margins[side].value_or(0.0), 0.0, 100.0);
    }
    return margin;
}

void addFloat(std::vector<lectoro::EPUBFloat>& floats, const lectoro::EPUBFloat& floated)
{
    // In the order of the text, never two over one byte.
    if (floated.end <= floated.start || (!floats.empty() && floats.back().end > floated.start))
        return;
    floats.push_back(floated);
}

} // namespace

void XhtmlTextBuilder::noteFloatedPicture(const CssStyle& css, size_t offset)
{
    if (css.floatSide.value_or(0) == 0)
        return;
    addFloat(m_result.floats, { offset, offset + pictureCharacter.size(), *css.floatSide == 2, floatMargin(css) });
}

void XhtmlTextBuilder::openFloatingBlock(const CssStyle& css)
{
    if (css.floatSide.value_or(0) == 0 || m_styles.empty())
        return;
    Inherited::Floating floating { *css.floatSide == 2, nextOffset(), 0, 0, floatMargin(css) };
    floating.width = std::clamp(css.width.value_or(0.0), 0.0, 1.0e5);
    floating.widthShare = std::clamp(css.widthPercent.value_or(0.0), 0.0, 100.0);
    m_styles.back().floating = floating;
}

void XhtmlTextBuilder::closeFloatingBlock()
{
    const auto& floating = m_styles.back().floating;
    if (!floating || m_result.pictures.empty())
        return;
    // Only a block holding one picture and nothing more floats: its picture stands at its
    // side, as wide as the block (a share of the block's share where it asks for one).
    auto& picture = m_result.pictures.back();
    const std::string_view text(m_result.text);
    if (picture.offset < floating->start)
        return;
    auto blank = [](char c) { return c == ' ' || c == '\n'; };
    for (size_t at = floating->start; at < text.size(); ++at) {
        if (at == picture.offset)
            at += pictureCharacter.size() - 1;
        else if (!blank(text[at]))
            return;
    }
    if (floating->widthShare > 0) {
        picture.widthPercent = floating->widthShare * (picture.widthPercent > 0 ? picture.widthPercent / 100 : 1);
        picture.width = 0;
    } else if (floating->width > 0) {
        if (picture.widthPercent > 0)
            picture.width = floating->width * picture.widthPercent / 100;
        else if (picture.width <= 0 && picture.pixelWidth > floating->width)
            picture.width = floating->width;
        picture.widthPercent = 0;
    }
    addFloat(m_result.floats,
        { picture.offset, picture.offset + pictureCharacter.size(), floating->right, floating->margin });
    // Its margin is the float's: its box takes no room of its own in the lines.
    if (m_styles.back().ownsBox) {
        auto& box = m_result.boxes[m_openBoxes.back()];
        box = { box.start, box.end };
    }
}

void XhtmlTextBuilder::noteFloatedLetter(const CssStyle& css, size_t from, size_t to, uint8_t lines)
{
    if (css.floatSide.value_or(0) == 0)
        return;
    const std::string_view text(m_result.text);
    while (from < to && (text[from] == ' ' || text[from] == '\n'))
        ++from;
    addFloat(m_result.floats, { from, to, *css.floatSide == 2, floatMargin(css), lines });
}

void XhtmlTextBuilder::noteClear(uint8_t sides)
{
    if (sides == 0)
        return;
    auto& clears = m_result.clears;
    const size_t at = nextOffset();
    if (!clears.empty() && clears.back().start == at)
        clears.back().sides |= sides;
    else
        clears.push_back({ at, sides });
}

} // namespace companion
