/*
 * Uses FreeType and cairo to answer two questions about a font: which characters of a text its
 * face file lacks, and how wide the face sets a text.
 */
#include "journeys/FaceGlyphs.h"

#include "platform/base/Strings.h"
#include "platform/print/Canvas.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace lectoro::journeys {

// Any failed step (no font file, no library, no face) returns the whole text, so callers count
// every character as missing.
std::string charactersMissingFromFace(const std::string& text, const ui::Font& font)
{
    auto file = print::fontFileFor(font);
    if (!file)
        return text;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return text;
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> keepLibrary(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, file->c_str(), 0, &face) != 0)
        return text;
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> keepFace(face, FT_Done_Face);
    std::string missing;
    for (size_t offset = 0; offset < text.size();) {
        size_t start = offset;
        char32_t codePoint = base::decodeUtf8(text, offset);
        // A decode that does not advance ends the scan rather than looping forever on the same
        // byte.
        if (offset == start)
            break;
        // Glyph index 0 means the face has no glyph; the character's own UTF-8 bytes are kept.
        if (FT_Get_Char_Index(face, codePoint) == 0)
            missing += text.substr(start, offset - start);
    }
    return missing;
}

double faceWidthOf(const std::string& text, const ui::Font& font)
{
    // The 4×4 surface only gives the canvas a cairo context to measure with.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    print::Canvas canvas(context.get());
    return canvas.faceWidth(text, font);
}

} // namespace lectoro::journeys
