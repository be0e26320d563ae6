/*
 * Opens Cairo, fontconfig and FreeType at run time and hands out their function tables, each
 * filled once per process from a macro-built list of symbol names. Cairo's load result keeps its
 * failure text, so loadCairo can report why, while cairoLibrary aborts when the table is missing.
 * Fontconfig and FreeType go through openTable, which keeps no reason. readPngBytes feeds
 * in-memory PNG bytes to Cairo's stream reader.
 */
#include "platform/print/CairoLibrary.h"

#include "platform/base/SharedLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace print::detail {

namespace {

struct LoadedCairo {
    CairoLibrary functions;
    bool loaded = false;
    std::string error;
};

const LoadedCairo& loadedCairo()
{
    // Built on the first call only; a failed load is remembered and never retried.
    static const LoadedCairo cairo = [] {
        LoadedCairo result;
        // Each name in LECTORO_CAIRO_FUNCTIONS becomes its symbol string paired with the slot it
        // fills, so the list and the table cannot drift apart.
        std::vector<base::LibrarySymbol> symbols {
#define LECTORO_CAIRO_SYMBOL(name) { #name, &result.functions.name },
            LECTORO_CAIRO_FUNCTIONS(LECTORO_CAIRO_SYMBOL)
#undef LECTORO_CAIRO_SYMBOL
        };
        result.loaded = base::openSharedLibrary("libcairo.so.2", symbols, result.error);
        return result;
    }();
    return cairo;
}

} // namespace

const CairoLibrary* loadCairo(std::string* error)
{
    const auto& cairo = loadedCairo();
    if (!cairo.loaded && error)
        *error = cairo.error;
    return cairo.loaded ? &cairo.functions : nullptr;
}

const CairoLibrary& cairoLibrary()
{
    const auto& cairo = loadedCairo();
    if (!cairo.loaded) {
        // Only reached with a Cairo context in hand, which the library itself made.
        std::fprintf(stderr, "print: Cairo is not available (%s)\n", cairo.error.c_str());
        std::abort();
    }
    return cairo.functions;
}

namespace {

// A library's table of functions; none when the library or any one of them cannot be had.
template<class Table, class SymbolsOf>
std::optional<Table> openTable(const char* soname, SymbolsOf symbolsOf)
{
    Table functions;
    std::string error;
    // The failure text is dropped; callers learn only that the table is absent.
    if (!base::openSharedLibrary(soname, symbolsOf(functions), error))
        return std::nullopt;
    return functions;
}

} // namespace

const FontconfigLibrary* loadFontconfig()
{
    // One attempt per process: once null, always null.
    static const auto fontconfig = openTable<FontconfigLibrary>("libfontconfig.so.1", [](FontconfigLibrary& functions) {
        return std::vector<base::LibrarySymbol> {
#define LECTORO_FONTCONFIG_SYMBOL(name) { #name, &functions.name },
            LECTORO_FONTCONFIG_FUNCTIONS(LECTORO_FONTCONFIG_SYMBOL)
#undef LECTORO_FONTCONFIG_SYMBOL
        };
    });
    return fontconfig ? &*fontconfig : nullptr;
}

const FreetypeLibrary* loadFreetype()
{
    static const auto freetype = openTable<FreetypeLibrary>("libfreetype.so.6", [](FreetypeLibrary& functions) {
        return std::vector<base::LibrarySymbol> {
#define LECTORO_FREETYPE_SYMBOL(name) { #name, &functions.name },
            LECTORO_FREETYPE_FUNCTIONS(LECTORO_FREETYPE_SYMBOL)
#undef LECTORO_FREETYPE_SYMBOL
        };
    });
    return freetype ? &*freetype : nullptr;
}

cairo_status_t readPngBytes(void* closure, unsigned char* into, unsigned int length)
{
    auto* bytes = static_cast<PngBytes*>(closure);
    // A short read fails whole rather than copying part: with 5 bytes left and 8 asked, it returns
    // a read error and leaves `rest` untouched.
    if (bytes->rest.size() < length)
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(bytes->rest.data(), length, into);
    // Advancing the view lets the next callback continue where this one stopped.
    bytes->rest.remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace print::detail
