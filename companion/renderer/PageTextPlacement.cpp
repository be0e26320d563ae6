// A fixed page's characters where its own CSS put its words (FixedPageLayout.h): the
// engine gives each word's box, and the word's characters share it out as their advances do
// in the word's face, so a selection, a highlight or a search hit covers the glyphs drawn.

#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TextFaces.h"

#include <algorithm>

namespace companion {

void PageTextLayout::facePlacedWords()
{
    const auto& words = m_style.placement->words;
    size_t cluster = 0;
    for (size_t index = 0; index < words.size(); ++index) {
        const auto& word = words[index];
        while (cluster < m_clusters.size() && m_clusters[cluster].byteEnd <= word.byteStart)
            ++cluster;
        const GlyphAdvances& face = glyphAdvances(textFace(word.bold, word.italic), word.fontSize);
        for (size_t at = cluster; at < m_clusters.size() && m_clusters[at].byteStart < word.byteEnd; ++at) {
            m_clusters[at].placedWord = static_cast<int32_t>(index);
            m_clusters[at].placedFace = &face;
        }
    }
}

void PageTextLayout::placeWords()
{
    const auto& placement = *m_style.placement;
    // Characters the page does not show stand, without width, where the last shown one
    // ended: a range over them marks nothing.
    ui::Rect last { { 0, 0 }, { 0, 0 } };
    for (size_t index = 0; index < m_clusters.size();) {
        Cluster& cluster = m_clusters[index];
        if (cluster.picture >= 0) {
            auto found = std::find_if(placement.pictures.begin(), placement.pictures.end(),
                [&](const auto& picture) { return picture.index == static_cast<size_t>(cluster.picture); });
            cluster.rect = found != placement.pictures.end() ? found->rect : ui::Rect { { last.maxX(), last.minY() }, { 0, last.size.height } };
            ++index;
            continue;
        }
        if (cluster.placedWord < 0) {
            cluster.rect = { { last.maxX(), last.minY() }, { 0, last.size.height } };
            ++index;
            continue;
        }
        const auto& word = placement.words[static_cast<size_t>(cluster.placedWord)];
        size_t end = index;
        double measured = 0;
        while (end < m_clusters.size() && m_clusters[end].placedWord == cluster.placedWord) {
            const Cluster& member = m_clusters[end];
            measured += member.stretch ? member.shapedAdvance
                                       : faceOfCluster(member).widthOf(std::string_view(m_text).substr(
                                           member.byteStart, member.byteEnd - member.byteStart));
            ++end;
        }
        // The engine measured the word in the same face, rounded up to whole pixels.
        const double scale = measured > 0 ? word.rect.size.width / measured : 0;
        double x = word.rect.minX();
        for (size_t at = index; at < end; ++at) {
            Cluster& member = m_clusters[at];
            double width = member.stretch ? member.shapedAdvance
                                          : faceOfCluster(member).widthOf(std::string_view(m_text).substr(
                                              member.byteStart, member.byteEnd - member.byteStart));
            if (scale == 0)
                width = word.rect.size.width / static_cast<double>(end - index);
            else
                width *= scale;
            member.rect = { { x, word.rect.minY() }, { width, word.rect.size.height } };
            x += width;
        }
        last = m_clusters[end - 1].rect;
        index = end;
    }
}

} // namespace companion
