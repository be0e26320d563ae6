/*
 * Maps font requests by weight and style onto named OpenSans faces built from familyName plus a
 * suffix. It also registers the reader's icon font and the six OpenSans files with the font
 * registry. Each face file is looked up in the given bundle first and then in the library bundle.
 * Lookups only ask ui::Font for a face by name, so a face that was never registered gives no font.
 */
#include "LectoroSDKWithReader/foundation/MVFontManager.h"

#include "LectoroSDKWithReader/foundation/FontManager.h"
#include "LectoroSDKWithReader/readersdk/utilities/MVLectoroFontManager.h"

namespace lectoro {

// These six names must match the ttf file names in the bundle and the face names that
// faceNameForWeight builds.
const char* const MVFontManager::openSansFaces[6] = {
    "OpenSans-SemiBold", "OpenSans-Light", "OpenSans-ExtraBold", "OpenSans-Bold", "OpenSans-Regular", "OpenSans-Italic",
};

namespace {

std::string face(const char* suffix)
{
    return std::string(MVFontManager::familyName) + suffix;
}

} // namespace

std::string MVFontManager::faceNameForWeight(ui::FontWeight weight)
{
    // There are five faces for nine weights: the thin weights share Light, Medium shares SemiBold
    // and Heavy shares ExtraBold.
    switch (weight) {
    case ui::FontWeight::UltraLight:
    case ui::FontWeight::Thin:
    case ui::FontWeight::Light:
        return face("-Light");
    case ui::FontWeight::Regular:
        return face("-Regular");
    case ui::FontWeight::Medium:
    case ui::FontWeight::Semibold:
        return face("-SemiBold");
    case ui::FontWeight::Bold:
        return face("-Bold");
    case ui::FontWeight::Heavy:
    case ui::FontWeight::Black:
        return face("-ExtraBold");
    }
    // Reached only for a weight value outside the listed enumerators; it falls back to Regular.
    return face("-Regular");
}

std::optional<ui::Font> MVFontManager::getCustomFont(double size) const
{
    return ui::Font::fromName(face("-Regular"), size);
}

std::optional<ui::Font> MVFontManager::getCustomItalicFont(double size) const
{
    return ui::Font::fromName(face("-Italic"), size);
}

// Behaves exactly like getCustomItalicFont; no weight is taken.
std::optional<ui::Font> MVFontManager::getCustomItalicFontWith(double size) const
{
    return ui::Font::fromName(face("-Italic"), size);
}

std::optional<ui::Font> MVFontManager::getCustomFontWith(double size, ui::FontWeight weight) const
{
    return ui::Font::fromName(faceNameForWeight(weight), size);
}

void MVFontManager::registerFont()
{
    registerFontWith(libraryBundleRef());
}

void MVFontManager::registerFontWith(const BundleRef& bundle)
{
    // The icon font is registered before OpenSans, through FontManager, under the name
    // MVLectoroFontManager reports.
    FontManager::vtx_registerFontWithFilenameString(MVLectoroFontManager::getFontName(), bundle);
    registerOpenSansFontWith(bundle);
}

void MVFontManager::registerOpenSansFontWith(const BundleRef& bundle)
{
    for (const char* name : openSansFaces) {
        // Each face's file looked up once: the path found in the given bundle is the one
        // registered, not asked for again.
        auto path = bundle ? bundle->pathForResource(name, "ttf") : std::nullopt;
        if (!path)
            path = libraryBundleRef()->pathForResource(name, "ttf");
        if (path)
            ui::FontRegistry::shared().registerFontFile(*path);
    }
}

} // namespace lectoro
