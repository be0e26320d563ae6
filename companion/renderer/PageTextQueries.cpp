// What a laid-out page answers about its text: words, characters, the text under a touch and
// the rectangles a range covers (PageTextLayout.h).

#include "companion/renderer/PageTextLayout.h"

#include <algorithm>
#include <limits>

namespace companion {

std::optional<TextRange> PageTextLayout::rangeOfWords(size_t first, size_t last) const
{
    if (first == 0 || last < first || last > m_words.size())
        return std::nullopt;
    return TextRange { m_clusters[m_words[first - 1].first].unitStart,
        m_clusters[m_words[last - 1].last].unitEnd };
}

size_t PageTextLayout::clusterAtUnit(int64_t unit) const
{
    auto found = std::upper_bound(m_clusters.begin(), m_clusters.end(), unit,
        [](int64_t value, const Cluster& cluster) { return value < cluster.unitEnd; });
    if (found == m_clusters.end())
        return m_clusters.size() - 1;
    return static_cast<size_t>(found - m_clusters.begin());
}

TextRange PageTextLayout::snappedToCharacters(TextRange range) const
{
    int64_t length = utf16Length();
    int64_t start = std::clamp<int64_t>(std::min(range.start, range.end), 0, length);
    int64_t end = std::clamp<int64_t>(std::max(range.start, range.end), 0, length);
    if (m_clusters.empty())
        return {};
    if (start < length)
        start = m_clusters[clusterAtUnit(start)].unitStart;
    if (end > 0 && end < length) {
        const Cluster& holding = m_clusters[clusterAtUnit(end)];
        if (holding.unitStart != end)
            end = holding.unitEnd;
    }
    return { start, std::max(start, end) };
}

size_t PageTextLayout::clusterNearest(const ui::Point& point) const
{
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    bool bestIsPicture = false;
    for (size_t index = 0; index < m_clusters.size(); ++index) {
        const ui::Rect& rect = m_clusters[index].rect;
        const bool picture = m_clusters[index].picture >= 0;
        // Lines first: a point is on the line whose band holds it; then across.
        double dy = point.y < rect.origin.y              ? rect.origin.y - point.y
            : point.y > rect.origin.y + rect.size.height ? point.y - rect.origin.y - rect.size.height
                                                         : 0;
        double dx = point.x < rect.origin.x             ? rect.origin.x - point.x
            : point.x > rect.origin.x + rect.size.width ? point.x - rect.origin.x - rect.size.width
                                                        : 0;
        double distance = dy * 10000 + dx;
        // Words set over a picture (a fixed page's text on its full-page picture) lie inside
        // its box too: the word under the finger wins over the picture beneath it.
        if (distance < bestDistance || (distance == bestDistance && bestIsPicture && !picture)) {
            bestDistance = distance;
            best = index;
            bestIsPicture = picture;
        }
    }
    return best;
}

std::optional<TextRange> PageTextLayout::rangeBetweenPoints(const ui::Point& a, const ui::Point& b) const
{
    if (m_clusters.empty())
        return std::nullopt;
    size_t first = clusterNearest(a);
    size_t last = clusterNearest(b);
    if (last < first)
        std::swap(first, last);
    while (first < last && m_clusters[first].isSpace)
        ++first;
    while (last > first && m_clusters[last].isSpace)
        --last;
    if (m_clusters[first].isSpace)
        return std::nullopt;
    // A touch takes the whole word it lands on, and no picture beside it: a picture is a
    // word's edge, taken only when touched (then alone).
    auto joins = [&](size_t inner, size_t outer) {
        return !m_clusters[outer].isSpace && m_clusters[outer].picture < 0 && m_clusters[inner].picture < 0;
    };
    while (first > 0 && joins(first, first - 1))
        --first;
    while (last + 1 < m_clusters.size() && joins(last, last + 1))
        ++last;
    return TextRange { m_clusters[first].unitStart, m_clusters[last].unitEnd };
}

std::string PageTextLayout::substring(TextRange range) const
{
    TextRange snapped = snappedToCharacters(range);
    if (snapped.isEmpty())
        return {};
    const Cluster& first = m_clusters[clusterAtUnit(snapped.start)];
    const Cluster& last = m_clusters[clusterAtUnit(snapped.end - 1)];
    return m_text.substr(first.byteStart, last.byteEnd - first.byteStart);
}

std::string PageTextLayout::substringAsRead(TextRange range) const
{
    TextRange snapped = snappedToCharacters(range);
    if (snapped.isEmpty())
        return {};
    size_t start = m_clusters[clusterAtUnit(snapped.start)].byteStart;
    size_t end = m_clusters[clusterAtUnit(snapped.end - 1)].byteEnd;
    // A picture stands in the text as one object character, which a reader would see as an
    // empty box wherever the words are shown again (My Data, a shared note): it reads as its
    // alternative text set apart by spaces, or as a space, as search reads it, and the spaces
    // around it stay single.
    constexpr std::string_view objectCharacter = "\xEF\xBF\xBC";
    if (m_text.find(objectCharacter, start) >= end)
        return m_text.substr(start, end - start);
    std::string read;
    read.reserve(end - start);
    auto append = [&read](std::string_view piece) {
        if (!read.empty() && read.back() == ' ' && !piece.empty() && piece.front() == ' ')
            piece.remove_prefix(1);
        read.append(piece);
    };
    size_t at = start;
    while (at < end) {
        size_t found = std::min(m_text.find(objectCharacter, at), end);
        append(std::string_view(m_text).substr(at, found - at));
        if (found >= end)
            break;
        auto picture = std::find_if(m_style.pictures.begin(), m_style.pictures.end(),
            [found](const lectoro::EPUBPicture& one) { return one.offset == found; });
        append(" ");
        if (picture != m_style.pictures.end() && !picture->alt.empty()) {
            append(picture->alt);
            append(" ");
        }
        at = found + objectCharacter.size();
    }
    // Pictures alone with no alt text keep their characters: a highlight always holds some
    // text, which tells a changed highlight from a new one.
    size_t first = read.find_first_not_of(' ');
    if (first == std::string::npos)
        return m_text.substr(start, end - start);
    read.erase(0, first);
    read.erase(read.find_last_not_of(' ') + 1);
    return read;
}

ui::Rect PageTextLayout::rectForRange(TextRange range) const
{
    TextRange snapped = snappedToCharacters(range);
    if (snapped.isEmpty())
        return {};
    std::optional<ui::Rect> united;
    for (size_t index = clusterAtUnit(snapped.start); index < m_clusters.size(); ++index) {
        const Cluster& cluster = m_clusters[index];
        if (cluster.unitStart >= snapped.end)
            break;
        if (cluster.isSpace && cluster.rect.size.width == 0)
            continue;
        united = united ? united->unionWith(cluster.rect) : cluster.rect;
    }
    if (!united)
        return {};
    ui::Rect page { { 0, 0 }, m_pageSize };
    return united->intersection(page);
}

std::vector<ui::Rect> PageTextLayout::lineRectsForRange(TextRange range) const
{
    std::vector<ui::Rect> lines;
    TextRange snapped = snappedToCharacters(range);
    if (snapped.isEmpty())
        return lines;
    ui::Rect page { { 0, 0 }, m_pageSize };
    // Cells of a row side by side share their lines' tops: each keeps its own marks.
    uint16_t lineCell = 0;
    // A float is marked where it stands, apart from the line it was met on.
    bool floatLast = false;
    // A picture in the line stands in it at its own height, centred: the line's mark runs on
    // across it as across a word, one band from the line's first character to its last.
    auto onTheLine = [](const ui::Rect& line, const ui::Rect& character) {
        constexpr double slack = 0.5;
        auto within = [&](const ui::Rect& inner, const ui::Rect& outer) {
            return inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
        };
        return line.origin.y == character.origin.y || within(character, line) || within(line, character);
    };
    for (size_t index = clusterAtUnit(snapped.start); index < m_clusters.size(); ++index) {
        const Cluster& cluster = m_clusters[index];
        if (cluster.unitStart >= snapped.end)
            break;
        if (cluster.isNewline || (cluster.isSpace && cluster.rect.size.width == 0))
            continue;
        if (!lines.empty() && !floatLast && !cluster.floated && onTheLine(lines.back(), cluster.rect) && lineCell == cluster.cell)
            lines.back() = lines.back().unionWith(cluster.rect);
        else
            lines.push_back(cluster.rect);
        lineCell = cluster.cell;
        floatLast = cluster.floated;
    }
    // A space that ends a line is no part of the line's mark.
    for (auto& line : lines)
        line = line.intersection(page);
    std::erase_if(lines, [](const ui::Rect& line) { return line.isEmpty(); });
    return lines;
}

std::vector<PageTextLayout::PictureBox> PageTextLayout::pictureBoxes() const
{
    std::vector<PictureBox> boxes;
    for (const Cluster& cluster : m_clusters) {
        if (cluster.picture >= 0 && !cluster.hidden)
            boxes.push_back({ static_cast<size_t>(cluster.picture), cluster.rect });
    }
    boxes.insert(boxes.end(), m_carriedBoxes.begin(), m_carriedBoxes.end());
    return boxes;
}

} // namespace companion
