/*
 * Opens the HarfBuzz shared library on the first call and returns its function table on every
 * later call, or null on every call when the library or one of its symbols could not be loaded.
 */
#include "platform/print/HarfBuzz.h"

#include "platform/base/SharedLibrary.h"

#include <optional>
#include <string>
#include <vector>

namespace print {

const HarfBuzz* harfBuzz()
{
    // A function-local static is initialised once, even with several threads calling, so the
    // library is opened at most once per process.
    static const std::optional<HarfBuzz> loaded = []() -> std::optional<HarfBuzz> {
        HarfBuzz functions;
        std::vector<base::LibrarySymbol> symbols {
#define LECTORO_HARFBUZZ_SYMBOL(name) { #name, &functions.name },
            LECTORO_HARFBUZZ_FUNCTIONS(LECTORO_HARFBUZZ_SYMBOL)
#undef LECTORO_HARFBUZZ_SYMBOL
        };
        std::string error;
        if (!base::openSharedLibrary("libharfbuzz.so.0", symbols, error))
            return std::nullopt;
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace print
