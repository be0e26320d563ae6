// A page's text style: the faces, sizes and spacing its text is set in, the boxes its pictures
// take, and the style of a stretch of the text taken on its own (PageTextLayout.h).

#include "companion/renderer/PageTextLayout.h"

#include "companion/renderer/TextFaces.h"

#include <algorithm>
#include <cmath>

namespace companion {

// Half the font size, rounded to a whole point: 18 gives 9, and 15 gives round(7.5) = 8.
double PageTextStyle::paragraphSpacing() const
{
    return std::round(fontSize * 0.5);
}

double PageTextStyle::lineHeightOf(const GlyphAdvances& face) const
{
    // A face at the body size keeps the style's line height. A non-positive fontSize returns here
    // too, before the division below.
    if (face.pointSize() == fontSize || fontSize <= 0)
        return lineHeight;
    // Scales the line height by the face's size over the body size, rounded up. For example,
    // lineHeight 22, fontSize 18 and a 27-point face give ceil(33) = 33.
    return std::ceil(lineHeight * face.pointSize() / fontSize);
}

const GlyphAdvances& PageTextStyle::faceOf(int level, bool bold, bool italic, double size, lectoro::EPUBFontFamily family) const
{
    const auto inFamily = static_cast<uint8_t>(family);
    // A sized run is a multiple of the body size, rounded to a quarter point: 18 × 1.3 = 23.4
    // becomes round(93.6) / 4 = 23.5. A heading level forces bold here.
    if (size > 0)
        return glyphAdvances(textFace(bold || level > 0, italic, inFamily), std::round(fontSize * size * 4) / 4);
    if (level <= 0)
        return glyphAdvances(textFace(bold, italic, inFamily), fontSize);
    // Headings are always bold and take headingSize's size for their level.
    return glyphAdvances(textFace(true, italic, inFamily), headingSize(level, fontSize));
}

ui::Size PageTextStyle::pictureSize(const lectoro::EPUBPicture& picture, double columnWidth, double columnHeight) const
{
    // Clamped so the divisions of the scale below have a positive column, at least one line tall.
    columnWidth = std::max(1.0, columnWidth);
    columnHeight = std::max(lineHeight, columnHeight);
    // Without pixel sizes the picture is a one-line box: its alt text's width plus 8, or a square
    // of the line height when there is no alt text, capped at the column.
    if (picture.pixelWidth <= 0 || picture.pixelHeight <= 0) {
        const auto& body = faceOf(0);
        double width = picture.alt.empty() ? lineHeight : body.widthOf(picture.alt) + 8;
        return { std::min(columnWidth, width), lineHeight };
    }
    const double ratio = static_cast<double>(picture.pixelHeight) / picture.pixelWidth;
    // Width comes first from a percentage of the column, then from an asked width, then from an
    // asked height through the ratio, and otherwise from the pixels.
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
    // For example, 800×600 pixels in a 400-wide, 600-tall column give ratio 0.75 and scale min(1,
    // 0.5, 1) = 0.5, so 400×300.
    return { std::max(1.0, std::floor(width * scale)), std::max(1.0, std::floor(height * scale)) };
}

bool PageTextStyle::pictureTakesAskedShape(const lectoro::EPUBPicture& picture)
{
    // The asked height counts only with a width beside it, or a percentage with a
    // height-per-width. Otherwise the pixels' ratio holds.
    return (picture.height > 0 && (picture.width > 0 || picture.widthPercent > 0))
        || (picture.widthPercent > 0 && picture.heightPerWidth > 0);
}

const GlyphAdvances& FaceLookup::operator()(int level, bool bold, bool italic, double size, lectoro::EPUBFontFamily family)
{
    // Packs family (capped at 2), level (0–6), bold and italic into one slot. For example, family
    // 1, level 2, bold gives (7 + 2) × 4 + 2 = 38.
    const int key = (std::min<int>(static_cast<int>(family), 2) * 7 + std::clamp(level, 0, 6)) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    if (size <= 0) {
        // Unsized faces are cached by slot on first use.
        auto& face = m_levels[static_cast<size_t>(key)];
        if (!face)
            face = &m_style.faceOf(level, bold, italic, 0, family);
        return *face;
    }
    // Sized faces are searched linearly by slot and exact size, then appended on a miss.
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
    // Delegates to PageTextRanges, built from this style.
    return PageTextRanges(*this).forRange(start, end, text);
}

} // namespace companion
