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
    if (placement.textBlocks.empty())
        return;
    std::vector<char> flowed(m_clusters.size(), 0);
    flowPlacedBlocks(flowed);
    // What neither the engine's boxes nor the blocks set (a paragraph's break, text the page
    // hides) stands without width after the character before it, not where the engine's own
    // line would have ended.
    last = { { 0, 0 }, { 0, 0 } };
    for (size_t index = 0; index < m_clusters.size(); ++index) {
        Cluster& cluster = m_clusters[index];
        if (!flowed[index] && cluster.picture < 0)
            cluster.rect = { { last.maxX(), last.minY() }, { 0, last.size.height } };
        last = cluster.rect;
    }
}

void PageTextLayout::flowPlacedBlocks(std::vector<char>& flowed)
{
    const auto& placement = *m_style.placement;
    const auto& words = placement.words;
    for (const auto& block : placement.textBlocks) {
        if (block.byteEnd <= block.byteStart || block.byteEnd > m_text.size() || block.fontSize <= 0)
            continue;
        // The block's text in its own style, at the size of its first word; each word the
        // engine set keeps its own face (a share of that size), so lines are measured in the
        // faces the words are drawn in.
        PageTextStyle style = m_style.forRange(block.byteStart, block.byteEnd, m_text);
        style.placement = nullptr;
        style.insets = { 0, 0, 0, 0 };
        style.fontSize = block.fontSize;
        style.lineHeight = block.lineHeight;
        style.textAlignment = 0;
        style.headings.clear();
        style.boxes.clear();
        style.listMarkers.clear();
        style.tables.clear();
        style.firstLines.clear();
        style.floats.clear();
        style.clears.clear();
        style.repeatedHeaders.clear();
        style.emphasis.clear();
        auto word = std::lower_bound(words.begin(), words.end(), block.byteStart,
            [](const FixedPagePlacement::Word& placed, size_t at) { return placed.byteStart < at; });
        for (; word != words.end() && word->byteEnd <= block.byteEnd; ++word) {
            lectoro::EPUBEmphasis face;
            face.start = word->byteStart - block.byteStart;
            face.end = word->byteEnd - block.byteStart;
            face.bold = word->bold;
            face.italic = word->italic;
            face.size = word->fontSize / block.fontSize;
            style.emphasis.push_back(face);
        }
        // A picture in the block's lines takes the box the page's CSS gave it.
        const auto firstPicture = std::lower_bound(m_style.pictures.begin(), m_style.pictures.end(), block.byteStart,
            [](const lectoro::EPUBPicture& picture, size_t at) { return picture.offset < at; });
        for (size_t index = 0; index < style.pictures.size(); ++index) {
            const auto parent = static_cast<size_t>(firstPicture - m_style.pictures.begin()) + index;
            auto placed = std::find_if(placement.pictures.begin(), placement.pictures.end(),
                [&](const FixedPagePlacement::Picture& picture) { return picture.index == parent; });
            if (placed == placement.pictures.end() || placed->rect.size.width <= 0 || placed->rect.size.height <= 0)
                continue;
            auto& picture = style.pictures[index];
            picture.width = placed->rect.size.width;
            picture.height = placed->rect.size.height;
            picture.widthPercent = 0;
            picture.heightPerWidth = 0;
        }
        const ui::Size room { block.rect.size.width, std::max(block.rect.size.height, m_pageSize.height) };
        const PageTextLayout lines(m_text.substr(block.byteStart, block.byteEnd - block.byteStart), room, std::move(style));
        auto into = std::lower_bound(m_clusters.begin(), m_clusters.end(), block.byteStart,
            [](const Cluster& cluster, size_t at) { return cluster.byteStart < at; });
        for (const Cluster& set : lines.m_clusters) {
            const size_t at = set.byteStart + block.byteStart;
            while (into != m_clusters.end() && into->byteStart < at)
                ++into;
            if (into == m_clusters.end() || into->byteStart != at)
                continue;
            into->rect = set.rect.offsetBy(block.rect.origin.x, block.rect.origin.y);
            flowed[static_cast<size_t>(into - m_clusters.begin())] = 1;
        }
    }
}

} // namespace companion
