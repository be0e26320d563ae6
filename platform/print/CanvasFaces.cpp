// The faces a line of text is set in: the real face closest to the platform font, and for a
// letter that face lacks, the system's closest face that has it.

#include "platform/print/CanvasFaces.h"

#include "platform/base/Strings.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/Canvas.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace print::faces {

// The real face closest to a platform font: the bundled families by their family name,
// the system face as the default sans-serif face.
static std::string familyOf(const ui::Font& font)
{
    const std::string& name = font.name();
    if (name == ui::Font::systemFontName || name.empty())
        return "sans-serif";
    std::string family = name.substr(0, name.find('-'));
    // "OpenSans" is how face names spell the "Open Sans" family.
    std::string spaced;
    for (size_t i = 0; i < family.size(); ++i) {
        char c = family[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(family[i - 1])))
            spaced += ' ';
        spaced += c;
    }
    return spaced;
}

// A face read straight from a font file by FreeType: a file we name needs none of
// fontconfig, whose configuration and record of every system face cost milliseconds to load
// on the first painting of a process. Null when FreeType cannot read it.
static cairo_font_face_t* faceReadByFreetype(const std::string& path)
{
    const auto* freetype = detail::loadFreetype();
    if (!freetype)
        return nullptr;
    // Used only under faceOfFile's lock; Cairo locks each face while it draws with it.
    static FT_Library library = nullptr;
    if (!library && freetype->FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return nullptr;
    }
    FT_Face file = nullptr;
    if (freetype->FT_New_Face(library, path.c_str(), 0, &file) != 0 || !file)
        return nullptr;
    cairo_font_face_t* face = cairo.cairo_ft_font_face_create_for_ft_face(file, 0);
    // The FreeType face lives as long as Cairo's: it is let go with it.
    static const cairo_user_data_key_t fileKey {};
    auto letGo = [](void* held) { detail::loadFreetype()->FT_Done_Face(static_cast<FT_Face>(held)); };
    if (!face || cairo.cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS
        || cairo.cairo_font_face_set_user_data(face, &fileKey, file, letGo) != CAIRO_STATUS_SUCCESS) {
        if (face)
            cairo.cairo_font_face_destroy(face);
        freetype->FT_Done_Face(file);
        return nullptr;
    }
    return face;
}

// A face fontconfig resolves from a font file: it applies the system's settings for that
// face (the fallback faces are the system's own).
static cairo_font_face_t* faceResolvedByFontconfig(const std::string& path)
{
    const auto* fc = detail::loadFontconfig();
    if (!fc)
        return nullptr;
    FcPattern* pattern = fc->FcPatternCreate();
    if (!pattern)
        return nullptr;
    fc->FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    fc->FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t* face = cairo.cairo_ft_font_face_create_for_pattern(pattern);
    fc->FcPatternDestroy(pattern);
    if (face && cairo.cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo.cairo_font_face_destroy(face);
        face = nullptr;
    }
    return face;
}

enum class FaceSource { Registered, System };

// The face read from a font file, made once per file and kept for the process (as
// registrations are); null when the file cannot give one.
static cairo_font_face_t* faceOfFile(const std::string& path, FaceSource source)
{
    static std::mutex mutex;
    static std::map<std::string, cairo_font_face_t*> faces;
    std::lock_guard lock(mutex);
    if (auto found = faces.find(path); found != faces.end())
        return found->second;
    cairo_font_face_t* face = source == FaceSource::Registered ? faceReadByFreetype(path) : nullptr;
    if (!face)
        face = faceResolvedByFontconfig(path);
    faces.emplace(path, face);
    return face;
}

void selectFont(cairo_t* cr, const ui::Font& font)
{
    cairo_font_face_t* face = nullptr;
    if (auto file = fontFileFor(font))
        face = faceOfFile(*file, FaceSource::Registered);
    if (face)
        cairo.cairo_set_font_face(cr, face);
    else
        cairo.cairo_select_font_face(cr, familyOf(font).c_str(),
            font.isItalic() ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            font.isBold() ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo.cairo_set_font_size(cr, font.pointSize());
}

// The face a character the chosen face lacks is set in: the system's closest face that has
// it, as the device sets an arrow or a symbol its text face does not draw from a face that
// does, rather than a missing-glyph box. Made once per character and kept for the process;
// null when fontconfig finds no face.
static cairo_font_face_t* fallbackFaceFor(char32_t character)
{
    static std::mutex mutex;
    static std::map<char32_t, cairo_font_face_t*> faces;
    {
        std::lock_guard lock(mutex);
        if (auto found = faces.find(character); found != faces.end())
            return found->second;
    }
    std::optional<std::string> file;
    if (const auto* fc = detail::loadFontconfig()) {
        FcPattern* pattern = fc->FcPatternCreate();
        FcCharSet* characters = fc->FcCharSetCreate();
        if (pattern && characters) {
            fc->FcCharSetAddChar(characters, character);
            fc->FcPatternAddCharSet(pattern, FC_CHARSET, characters);
            fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
            fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            fc->FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result)) {
                FcChar8* path = nullptr;
                if (fc->FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                fc->FcPatternDestroy(match);
            }
        }
        if (characters)
            fc->FcCharSetDestroy(characters);
        if (pattern)
            fc->FcPatternDestroy(pattern);
    }
    cairo_font_face_t* face = file ? faceOfFile(*file, FaceSource::System) : nullptr;
    std::lock_guard lock(mutex);
    faces.emplace(character, face);
    return face;
}

// A private-use letter means something only in the face it was set for (an icon font's
// glyph); another face's letter at that point would be a different picture, so none stands in.
static bool isPrivateUse(char32_t character)
{
    return (character >= 0xE000 && character <= 0xF8FF) || character >= 0xF0000;
}

// The line cut where its characters change between the selected font and the faces that
// draw what that font lacks; one run in the selected font when it has every character.
std::vector<FaceRun> faceRuns(cairo_t* cr, const std::string& utf8, std::optional<double>* advance)
{
    std::vector<FaceRun> runs { { utf8, nullptr } };
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Placed from the current point, as cairo_text_extents() places them, so that their
    // extents are the ones it would measure to the last bit.
    double x = 0;
    double y = 0;
    cairo.cairo_get_current_point(cr, &x, &y);
    cairo_status_t status = cairo.cairo_scaled_font_text_to_glyphs(cairo.cairo_get_scaled_font(cr), x, y,
        utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr, nullptr);
    if (status != CAIRO_STATUS_SUCCESS)
        return runs;
    std::vector<std::pair<char32_t, size_t>> characters; // each with its byte offset
    for (size_t offset = 0; offset < utf8.size();) {
        size_t at = offset;
        characters.emplace_back(base::decodeUtf8(utf8, offset), at);
        if (offset == at)
            break;
    }
    bool lacking = false;
    if (static_cast<size_t>(count) == characters.size()) {
        for (int i = 0; i < count && !lacking; ++i)
            lacking = glyphs[i].index == 0 && characters[i].first > 0x20;
    }
    // (cairo_text_extents() reads the text to its first null character.)
    if (advance && !lacking && std::strlen(utf8.c_str()) == utf8.size()) {
        cairo_text_extents_t extents;
        cairo.cairo_glyph_extents(cr, glyphs, count, &extents);
        *advance = extents.x_advance;
    }
    if (lacking) {
        runs.clear();
        for (int i = 0; i < count; ++i) {
            char32_t character = characters[i].first;
            cairo_font_face_t* face = glyphs[i].index == 0 && character > 0x20 && !isPrivateUse(character)
                ? fallbackFaceFor(character)
                : nullptr;
            size_t end = i + 1 < count ? characters[i + 1].second : utf8.size();
            std::string piece = utf8.substr(characters[i].second, end - characters[i].second);
            if (!runs.empty() && runs.back().face == face)
                runs.back().text += piece;
            else
                runs.push_back({ std::move(piece), face });
        }
    }
    if (glyphs)
        cairo.cairo_glyph_free(glyphs);
    return runs;
}

// Sets the run's face (or the line's font) at the font's size.
void selectRunFace(cairo_t* cr, const FaceRun& run, const ui::Font& font)
{
    if (run.face) {
        cairo.cairo_set_font_face(cr, run.face);
        cairo.cairo_set_font_size(cr, font.pointSize());
    } else {
        selectFont(cr, font);
    }
}

// The advance of a line's runs, each in its face; the font is selected again afterwards.
double runsAdvance(cairo_t* cr, const std::vector<FaceRun>& runs, const ui::Font& font)
{
    double advance = 0;
    for (const auto& run : runs) {
        selectRunFace(cr, run, font);
        cairo_text_extents_t extents;
        cairo.cairo_text_extents(cr, run.text.c_str(), &extents);
        advance += extents.x_advance;
    }
    selectFont(cr, font);
    return advance;
}

// Letters that take no glyph of their own: spaces, controls, joiners and variation selectors.
bool drawsNoGlyph(char32_t codePoint)
{
    return codePoint < 0x21 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0xAD
        || (codePoint >= 0x2000 && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202F)
        || codePoint == 0x2060 || (codePoint >= 0xFE00 && codePoint <= 0xFE0F) || codePoint == 0xFEFF;
}

// Whether the face selected in the context draws the letter as its missing-glyph box (glyph 0).
bool lacksGlyph(cairo_t* cr, const std::string& letter)
{
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_status_t status = cairo.cairo_scaled_font_text_to_glyphs(cairo.cairo_get_scaled_font(cr), 0, 0,
        letter.c_str(), static_cast<int>(letter.size()), &glyphs, &count, nullptr, nullptr, nullptr);
    bool lacks = status == CAIRO_STATUS_SUCCESS && count > 0 && glyphs[0].index == 0;
    if (glyphs)
        cairo.cairo_glyph_free(glyphs);
    return lacks;
}

} // namespace print::faces
