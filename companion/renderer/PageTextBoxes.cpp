// The boxes a book draws round its blocks: the room they take round the lines (which the
// layout and the pagination both ask for) and where the painter draws them.

#include "companion/renderer/PageTextLayout.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

namespace companion {

double giveOwnWidth(lectoro::EPUBBlockBox& box, double holdingWidth, double content, double columnWidth)
{
    double asked = std::numeric_limits<double>::infinity();
    if (box.width > 0 || box.widthShare > 0)
        asked = box.width + box.widthShare * holdingWidth;
    if (box.maxWidth > 0 || box.maxWidthShare > 0)
        asked = std::min(asked, box.maxWidth + box.maxWidthShare * holdingWidth);
    // Taken once, so boxes fitted again keep their margins.
    box.width = box.widthShare = box.maxWidth = box.maxWidthShare = 0;
    // Never narrower than the quarter of the column every line keeps (BlockBoxRoom::lineWidth),
    // nor wider than its room.
    const double left = content - std::max(asked, std::min(content, columnWidth / 4));
    if (!(left > 0))
        return 0;
    const auto [autoLeft, autoRight] = box.autoMargin;
    const double share = autoLeft && autoRight ? 0.5 : autoLeft ? 1 : autoRight ? 0 : box.rightToLeft ? 1 : 0;
    box.margin[3] += left * share;
    box.margin[1] += left * (1 - share);
    return left;
}

namespace {

// A box's lengths in ems of the text size, set at `fontSize`; taken once, so boxes fitted
// again keep their lengths.
void setBoxEmLengths(lectoro::EPUBBlockBox& box, double fontSize)
{
    for (size_t side = 0; side < 4; ++side) {
        box.border[side] += box.borderEms[side] * fontSize;
        box.padding[side] += box.paddingEms[side] * fontSize;
        box.margin[side] += box.marginEms[side] * fontSize;
        box.borderEms[side] = box.paddingEms[side] = box.marginEms[side] = 0;
    }
    box.width += box.widthEms * fontSize;
    box.maxWidth += box.maxWidthEms * fontSize;
    box.widthEms = box.maxWidthEms = 0;
}

} // namespace

BlockBoxFitter::BlockBoxFitter(double width, double height, double fontSize)
    : m_width(width)
    , m_fontSize(fontSize)
    , m_besideRoom(std::max(0.0, width / 2))
    , m_edgeRoom(std::max(0.0, height / 4))
{
}

void BlockBoxFitter::fit(lectoro::EPUBBlockBox& box)
{
    auto shrink = [](double asked, double left, std::initializer_list<double*> lengths) {
        if (asked <= left || asked <= 0)
            return;
        const double share = std::max(0.0, left) / asked;
        for (double* length : lengths)
            *length *= share;
    };
    auto& holding = m_holding;
    while (!holding.empty() && !(holding.back().start <= box.start && box.end <= holding.back().end))
        holding.pop_back();
    const Holding* parent = holding.empty() ? nullptr : &holding.back();
    Holding own { box.start, box.end, box.openAbove, box.openBelow };
    own.beside = parent ? parent->beside : 0;
    // Shares of the width inside the boxes holding it, on every side as a browser reads
    // them; taken once, so boxes fitted again keep their lengths.
    const double holdingWidth = std::max(0.0, m_width - own.beside);
    setBoxEmLengths(box, m_fontSize);
    for (size_t side = 0; side < 4; ++side) {
        box.padding[side] += box.paddingShare[side] * holdingWidth;
        box.margin[side] += box.marginShare[side] * holdingWidth;
        box.paddingShare[side] = box.marginShare[side] = 0;
    }
    shrink(box.margin[1] + box.border[1] + box.padding[1] + box.margin[3] + box.border[3] + box.padding[3],
        m_besideRoom - own.beside,
        { &box.margin[1], &box.border[1], &box.padding[1], &box.margin[3], &box.border[3], &box.padding[3] });
    own.beside += box.margin[1] + box.border[1] + box.padding[1] + box.margin[3] + box.border[3] + box.padding[3];
    own.beside += giveOwnWidth(box, holdingWidth, holdingWidth - (own.beside - (parent ? parent->beside : 0)), m_width);
    // An edge cut at a page's is not set there: it takes no room over (under) the text.
    if (!box.openAbove) {
        own.above = parent && parent->start == box.start && !parent->openAbove ? parent->above : 0;
        shrink(box.margin[0] + box.border[0] + box.padding[0], m_edgeRoom - own.above,
            { &box.margin[0], &box.border[0], &box.padding[0] });
        own.above += box.margin[0] + box.border[0] + box.padding[0];
    }
    if (!box.openBelow) {
        own.below = parent && parent->end == box.end && !parent->openBelow ? parent->below : 0;
        shrink(box.margin[2] + box.border[2] + box.padding[2], m_edgeRoom - own.below,
            { &box.margin[2], &box.border[2], &box.padding[2] });
        own.below += box.margin[2] + box.border[2] + box.padding[2];
    }
    holding.push_back(own);
}

void fitBlockBoxes(std::vector<lectoro::EPUBBlockBox>& boxes, double width, double height, double fontSize)
{
    BlockBoxFitter fitter(width, height, fontSize);
    for (auto& box : boxes)
        fitter.fit(box);
}

double BlockBoxRoom::edge(size_t index, bool top, bool withMargin) const
{
    return edgeOf(m_boxes[index], top, withMargin);
}

double BlockBoxRoom::side(size_t index, size_t which, bool withMargin) const
{
    return sideOf(m_boxes[index], which, withMargin);
}

double BlockBoxRoom::edgeOf(const Lengths& box, bool top, bool withMargin)
{
    const size_t side = top ? 0 : 2;
    return box.border[side] + box.padding[side] + (withMargin ? box.margin[side] : 0);
}

double BlockBoxRoom::sideOf(const Lengths& box, size_t which, bool withMargin)
{
    return box.border[which] + box.padding[which] + (withMargin ? box.margin[which] : 0);
}

BlockBoxRoom::Frame BlockBoxRoom::paragraphAt(size_t offset)
{
    // The boxes hold one another, so those ending are the innermost: popped off the stack,
    // and each paragraph costs only the boxes starting or ending at it, however deep it sits.
    while (!m_open.empty() && m_boxes[m_open.back().index].end <= offset)
        m_open.pop_back();
    for (; m_next < m_boxes.size() && m_boxes[m_next].start <= offset; ++m_next) {
        // Fitted here, in order, where the room fits as it goes: only the boxes open are kept.
        const lectoro::EPUBBlockBox* box = &m_boxes[m_next];
        if (m_fitter) {
            m_fitting = *box;
            m_fitter->fit(m_fitting);
            box = &m_fitting;
        }
        if (box->end <= offset)
            continue;
        while (!m_open.empty() && m_boxes[m_open.back().index].end < box->end)
            m_open.pop_back();
        Open open { m_next, sideOf(*box, 3), sideOf(*box, 1), *box };
        if (!m_open.empty()) {
            open.left += m_open.back().left;
            open.right += m_open.back().right;
        }
        m_open.push_back(open);
    }
    Frame frame;
    if (!m_open.empty()) {
        frame.left = m_open.back().left;
        frame.right = m_open.back().right;
    }
    // The outermost box starting here lets its margin meet the one under the paragraph
    // before, and both meet the paragraph spacing; those inside it keep theirs whole. The
    // boxes starting here are the innermost ones.
    size_t first = m_open.size();
    while (first > 0 && m_boxes[m_open[first - 1].index].start == offset)
        --first;
    double meeting = m_marginBelow;
    bool outermost = true;
    for (size_t at = first; at < m_open.size(); ++at) {
        const Open& open = m_open[at];
        if (m_boxes[open.index].openAbove)
            continue;
        if (outermost)
            meeting = std::max(meeting, open.lengths.margin[0]);
        frame.above += edgeOf(open.lengths, true, !outermost);
        outermost = false;
    }
    frame.above += std::max(0.0, meeting - m_spacing);
    m_marginBelow = 0;
    return frame;
}

double BlockBoxRoom::below(size_t end)
{
    // The boxes ending here are the innermost ones, counted outermost first.
    size_t first = m_open.size();
    while (first > 0 && m_boxes[m_open[first - 1].index].end <= end)
        --first;
    double room = 0;
    bool outermost = true;
    m_marginBelow = 0;
    for (size_t at = first; at < m_open.size(); ++at) {
        const Open& open = m_open[at];
        if (m_boxes[open.index].end != end || m_boxes[open.index].openBelow)
            continue;
        if (outermost)
            m_marginBelow = open.lengths.margin[2];
        room += edgeOf(open.lengths, false, !outermost);
        outermost = false;
    }
    return room;
}

double BlockBoxRoom::after(size_t end)
{
    bool kept = false;
    if (m_paragraphs) {
        const auto& paragraphs = *m_paragraphs;
        while (m_nextParagraph < paragraphs.size() && paragraphs[m_nextParagraph].start <= end)
            ++m_nextParagraph;
        kept = m_nextParagraph < paragraphs.size() && paragraphs[m_nextParagraph].start == end + 1
            && paragraphs[m_nextParagraph].keptLine;
    }
    return (kept ? 0 : m_spacing) + below(end);
}

std::vector<PageTextLayout::BlockBox> PageTextLayout::blockBoxes() const
{
    std::vector<BlockBox> drawn;
    const auto& boxes = m_style.boxes;
    if (boxes.empty() || m_style.placement)
        return drawn;
    const BlockBoxRoom room(boxes, m_style.paragraphSpacing());
    const double columnWidth = m_style.columnWidth > 0 ? m_style.columnWidth : m_pageSize.width;
    const double fullWidth = std::max(1.0, columnWidth - m_style.insets.left - m_style.insets.right);
    // What the boxes round each take beside it (`outside`), and what those inside it starting
    // (ending) with it take over (under) its content: summed once down and up the nesting, so
    // a page inside thousands of boxes costs each box once.
    const size_t count = boxes.size();
    std::vector<size_t> parents(count, SIZE_MAX);
    std::vector<BlockBoxRoom::Frame> outsides(count);
    std::vector<double> aboveInside(count, 0), belowInside(count, 0);
    {
        std::vector<size_t> round;
        for (size_t index = 0; index < count; ++index) {
            const auto& box = boxes[index];
            while (!round.empty() && !(boxes[round.back()].start <= box.start && box.end <= boxes[round.back()].end))
                round.pop_back();
            if (!round.empty()) {
                const size_t parent = round.back();
                parents[index] = parent;
                outsides[index].left = outsides[parent].left + room.side(parent, 3);
                outsides[index].right = outsides[parent].right + room.side(parent, 1);
            }
            round.push_back(index);
        }
        for (size_t index = count; index-- > 0;) {
            const size_t parent = parents[index];
            const auto& box = boxes[index];
            if (parent == SIZE_MAX || box.start >= boxes[parent].end)
                continue;
            if (box.start == boxes[parent].start)
                aboveInside[parent] += (box.openAbove ? 0 : room.edge(index, true, true)) + aboveInside[index];
            if (box.end == boxes[parent].end)
                belowInside[parent] += (box.openBelow ? 0 : room.edge(index, false, true)) + belowInside[index];
        }
    }
    for (size_t index = 0; index < count; ++index) {
        const auto& box = boxes[index];
        // Beside the lines: what the boxes around it take, then its own margin.
        BlockBoxRoom::Frame outside = outsides[index];
        outside.left += box.margin[3];
        outside.right += box.margin[1];
        // Over its first line and under its last: its own border and padding, and the room
        // of the boxes inside it that start (end) with it.
        double above = room.edge(index, true, false) + aboveInside[index];
        double below = room.edge(index, false, false) + belowInside[index];
        auto cluster = std::lower_bound(m_clusters.begin(), m_clusters.end(), box.start,
            [](const Cluster& candidate, size_t offset) { return candidate.byteStart < offset; });
        // One rectangle in each column the box's lines are in.
        std::vector<BlockBox> parts;
        int column = -1;
        double top = 0, bottom = 0;
        auto close = [&]() {
            if (column < 0)
                return;
            const double columnLeft = m_style.insets.left + m_style.columnLefts[static_cast<size_t>(column)];
            const double left = std::min(outside.left, fullWidth * 0.75);
            const double width = std::max(0.0, fullWidth - left - outside.right);
            parts.push_back({ index, ui::Rect { { columnLeft + left, top }, { width, bottom - top } }, false,
                false, { 0, box.border[1], 0, box.border[3] } });
        };
        for (; cluster != m_clusters.end() && cluster->byteStart < box.end; ++cluster) {
            int in = cluster->byteStart >= m_style.secondColumnAt ? 1 : 0;
            if (in != column) {
                close();
                column = in;
                top = cluster->rect.minY();
                bottom = cluster->rect.maxY();
            }
            top = std::min(top, cluster->rect.minY());
            bottom = std::max(bottom, cluster->rect.maxY());
        }
        close();
        if (parts.empty())
            continue;
        // The edges stay inside the page's margins: what the room over the first line or
        // under the last would take past them is left out, the lines never.
        const double areaTop = m_style.insets.top, areaBottom = m_pageSize.height - m_style.insets.bottom;
        above = std::min(above, std::max(0.0, parts.front().rect.minY() - areaTop));
        below = std::min(below, std::max(0.0, areaBottom - parts.back().rect.maxY()));
        if (!box.openAbove) {
            parts.front().top = true;
            parts.front().border[0] = std::min(box.border[0], above);
            parts.front().rect.origin.y -= above;
            parts.front().rect.size.height += above;
        }
        if (!box.openBelow) {
            parts.back().bottom = true;
            parts.back().border[2] = std::min(box.border[2], below);
            parts.back().rect.size.height += below;
        }
        drawn.insert(drawn.end(), parts.begin(), parts.end());
    }
    return drawn;
}

} // namespace companion
