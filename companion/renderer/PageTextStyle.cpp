// A page's text style: the faces, sizes and spacing its text is set in, the boxes its pictures
// take, and the style of a stretch of the text taken on its own (PageTextLayout.h).

#include "companion/renderer/PageTextLayout.h"

#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/TextFaces.h"

#include <algorithm>
#include <cmath>

namespace companion {

double PageTextStyle::paragraphSpacing() const
{
    return std::round(fontSize * 0.5);
}

double PageTextStyle::lineHeightOf(const GlyphAdvances& face) const
{
    if (face.pointSize() == fontSize || fontSize <= 0)
        return lineHeight;
    return std::ceil(lineHeight * face.pointSize() / fontSize);
}

const GlyphAdvances& PageTextStyle::faceOf(int level, bool bold, bool italic, double size, lectoro::EPUBFontFamily family) const
{
    const auto inFamily = static_cast<uint8_t>(family);
    if (size > 0)
        return glyphAdvances(textFace(bold || level > 0, italic, inFamily), std::round(fontSize * size * 4) / 4);
    if (level <= 0)
        return glyphAdvances(textFace(bold, italic, inFamily), fontSize);
    return glyphAdvances(textFace(true, italic, inFamily), headingSize(level, fontSize));
}

ui::Size PageTextStyle::pictureSize(const lectoro::EPUBPicture& picture, double columnWidth, double columnHeight) const
{
    columnWidth = std::max(1.0, columnWidth);
    columnHeight = std::max(lineHeight, columnHeight);
    if (picture.pixelWidth <= 0 || picture.pixelHeight <= 0) {
        const auto& body = faceOf(0);
        double width = picture.alt.empty() ? lineHeight : body.widthOf(picture.alt) + 8;
        return { std::min(columnWidth, width), lineHeight };
    }
    const double ratio = static_cast<double>(picture.pixelHeight) / picture.pixelWidth;
    double width = picture.pixelWidth;
    if (picture.widthPercent > 0)
        width = columnWidth * picture.widthPercent / 100;
    else if (picture.width > 0)
        width = picture.width;
    else if (picture.height > 0)
        width = picture.height / ratio;
    double height = !pictureTakesAskedShape(picture) ? width * ratio
        : picture.heightPerWidth > 0                 ? width * picture.heightPerWidth
                                                     : picture.height;
    // Scaled down whole, never stretched past the column or the page.
    double scale = std::min({ 1.0, columnWidth / width, columnHeight / height });
    return { std::max(1.0, std::floor(width * scale)), std::max(1.0, std::floor(height * scale)) };
}

bool PageTextStyle::pictureTakesAskedShape(const lectoro::EPUBPicture& picture)
{
    return (picture.height > 0 && (picture.width > 0 || picture.widthPercent > 0))
        || (picture.widthPercent > 0 && picture.heightPerWidth > 0);
}

const GlyphAdvances& FaceLookup::operator()(int level, bool bold, bool italic, double size, lectoro::EPUBFontFamily family)
{
    const int key = (std::min<int>(static_cast<int>(family), 2) * 7 + std::clamp(level, 0, 6)) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    if (size <= 0) {
        auto& face = m_levels[static_cast<size_t>(key)];
        if (!face)
            face = &m_style.faceOf(level, bold, italic, 0, family);
        return *face;
    }
    for (const auto& sized : m_sized) {
        if (sized.key == key && sized.size == size)
            return *sized.face;
    }
    const GlyphAdvances& face = m_style.faceOf(level, bold, italic, size, family);
    m_sized.push_back({ key, size, &face });
    return face;
}

PageTextStyle PageTextStyle::forRange(size_t start, size_t end, std::string_view text) const
{
    PageTextStyle style = *this;
    style.headings.clear();
    for (const auto& heading : headings) {
        size_t from = std::max(heading.start, start);
        size_t to = std::min(heading.end, end);
        if (from < to)
            style.headings.push_back({ from - start, to - start, heading.level });
    }
    style.emphasis.clear();
    for (const auto& run : emphasis) {
        size_t from = std::max(run.start, start);
        size_t to = std::min(run.end, end);
        if (from < to) {
            auto clipped = run;
            clipped.start = from - start;
            clipped.end = to - start;
            style.emphasis.push_back(clipped);
        }
    }
    style.paragraphs.clear();
    for (const auto& paragraph : paragraphs) {
        if (paragraph.start >= end)
            break;
        if (paragraph.start >= start) {
            auto moved = paragraph;
            moved.start -= start;
            style.paragraphs.push_back(moved);
            continue;
        }
        // Begun on an earlier page and not ended before this one: it goes on here.
        bool goesOn = text.empty() || text.find('\n', paragraph.start) >= start;
        style.paragraphs.clear();
        if (goesOn)
            style.paragraphs.push_back({ 0, paragraph.alignment, 0, false, paragraph.direction });
    }
    style.colors.clear();
    for (const auto& run : colors) {
        size_t from = std::max(run.start, start);
        size_t to = std::min(run.end, end);
        if (from < to)
            style.colors.push_back({ from - start, to - start, run.rgba });
    }
    style.boxes.clear();
    for (const auto& box : boxes) {
        if (box.end <= start || box.start >= end)
            continue;
        auto cut = box;
        cut.openAbove = box.openAbove || box.start < start;
        cut.openBelow = box.openBelow || box.end > end;
        cut.start = std::max(box.start, start) - start;
        cut.end = std::min(box.end, end) - start;
        style.boxes.push_back(cut);
    }
    style.pictures.clear();
    for (const auto& picture : pictures) {
        if (picture.offset >= start && picture.offset < end) {
            auto moved = picture;
            moved.offset -= start;
            style.pictures.push_back(std::move(moved));
        }
    }
    keepListsAndTablesIn(style, start, end);
    // A paragraph begun on an earlier page had its first line there.
    style.firstLines.clear();
    for (const auto& line : firstLines) {
        if (line.start >= start && line.start < end) {
            style.firstLines.push_back(line);
            style.firstLines.back().start -= start;
        }
    }
    // A float cut by the range's edge (its letters on two pages) stays in the lines.
    style.floats.clear();
    for (const auto& floated : floats) {
        if (floated.start >= start && floated.end <= end) {
            style.floats.push_back(floated);
            style.floats.back().start -= start;
            style.floats.back().end -= start;
        }
    }
    style.carriedAway.clear();
    style.carriedIn.clear();
    style.clears.clear();
    for (const auto& clear : clears) {
        if (clear.start >= start && clear.start < end)
            style.clears.push_back({ clear.start - start, clear.sides });
    }
    if (!text.empty())
        keepRepeatedHeaders(style, *this, start, end, text);
    else
        style.repeatedHeaders.clear();
    return style;
}

} // namespace companion
