// The lines a book draws with its text (underline, overline, line-through): where they lie
// on a laid-out page. They take no room: the lines and pages are the same without them.

#include "companion/renderer/PageTextLayout.h"

#include <cmath>

namespace companion {

std::vector<PageTextLayout::DecorationLine> PageTextLayout::decorationLines() const
{
    std::vector<DecorationLine> lines;
    FaceLookup faces(m_style);
    // The stretch being drawn, and the last letter in it: spaces join it only when a letter
    // follows them on the line.
    bool open = false;
    uint16_t look = 0;
    const Cluster* lastInk = nullptr;
    auto close = [&]() {
        if (open && lastInk) {
            DecorationLine& line = lines.back();
            line.byteEnd = lastInk->byteEnd;
            line.rect.size.width = std::max(0.0, lastInk->rect.maxX() - line.rect.minX());
        } else if (open) {
            lines.pop_back();
        }
        open = false;
        lastInk = nullptr;
    };
    for (const Cluster& cluster : m_clusters) {
        // A fixed page's words are where its engine set them, drawn as it draws them.
        if (!cluster.decoration || cluster.isNewline || cluster.picture >= 0 || cluster.placedWord >= 0 || cluster.hidden) {
            close();
            continue;
        }
        const std::optional<ui::Color> color = cluster.color ? std::optional(colorOfRgba(cluster.color)) : std::nullopt;
        if (open) {
            const DecorationLine& line = lines.back();
            // The same line of text, the next character to the right, in the same lines.
            const bool goesOn = line.lines == cluster.decoration && line.color == color && look == cluster.decorationLook
                && std::abs(line.rect.minY() - cluster.rect.minY()) < 0.01
                && std::abs(line.rect.size.height - cluster.rect.size.height) < 0.01
                && lastInk && cluster.rect.minX() >= lastInk->rect.maxX() - 0.01;
            if (!goesOn)
                close();
        }
        if (cluster.isSpace) {
            // A space begins no stretch: a line's leading ones lie under nothing.
            continue;
        }
        if (!open) {
            const GlyphAdvances& face = faces(cluster.level, cluster.bold, cluster.italic, cluster.size, cluster.family);
            lines.push_back({ cluster.byteStart, cluster.byteEnd, cluster.rect, &face, color, cluster.decoration });
            look = cluster.decorationLook;
            if (look > 0 && look <= m_style.decorationLooks.size())
                lines.back().looks = m_style.decorationLooks[look - 1];
            open = true;
        }
        lastInk = &cluster;
    }
    close();
    return lines;
}

} // namespace companion
