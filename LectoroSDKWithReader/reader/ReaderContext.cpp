#include "LectoroSDKWithReader/reader/ReaderContext.h"

#include "LectoroSDKWithReader/foundation/LXMVThemeVO.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"

namespace lectoro {

const LXMVThemeVO& themeOf(const ReaderContext& context)
{
    if (context.theme)
        return *context.theme;
    // Made only when wanted: making one reads the default theme file.
    static const LXMVThemeVO noTheme;
    return noTheme;
}

void tellIfUserContentNotStored(const ReaderContext& context, const base::Result<void>& written)
{
    if (!written.ok() && context.controller)
        context.controller->didFailToStoreUserContent(written.error());
}

} // namespace lectoro
