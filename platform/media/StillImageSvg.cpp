#include "platform/media/StillImageSvg.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"
#include "platform/media/SvgLengths.h"

#include <optional>
#include <utility>

namespace media::detail {

namespace {

constexpr std::string_view utf8Mark { "\xEF\xBB\xBF", 3 };

size_t skipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && isSvgSpace(text[at]))
        ++at;
    return at;
}

// A length as the root's width or height writes it, in CSS pixels; nothing for a percentage
// (it is the page's, not the drawing's), a negative, or what does not read as a length.
std::optional<double> lengthInPixels(std::string_view value)
{
    auto length = svgLength(value);
    if (!length || length->percent)
        return std::nullopt;
    return length->value;
}

// Past what starts a document before its root: a declaration, processing instructions,
// comments and a document type (whose internal subset may hold '>' inside brackets).
// npos when the text ends inside one of them.
size_t pastProlog(std::string_view text, size_t at)
{
    for (;;) {
        at = skipSpace(text, at);
        if (at >= text.size())
            return std::string_view::npos;
        auto skipTo = [&](std::string_view close) {
            const size_t found = text.find(close, at);
            return found == std::string_view::npos ? found : found + close.size();
        };
        if (text.substr(at, 2) == "<?") {
            at = skipTo("?>");
        } else if (text.substr(at, 4) == "<!--") {
            at = skipTo("-->");
        } else if (text.substr(at, 2) == "<!") {
            int brackets = 0;
            size_t scan = at + 2;
            for (; scan < text.size(); ++scan) {
                if (text[scan] == '[')
                    ++brackets;
                else if (text[scan] == ']')
                    --brackets;
                else if (text[scan] == '>' && brackets <= 0)
                    break;
            }
            at = scan < text.size() ? scan + 1 : std::string_view::npos;
        } else {
            return at;
        }
        if (at == std::string_view::npos)
            return at;
    }
}

base::Error cutShort()
{
    return mediaError(errorFileFailedToParse, "The picture is cut short");
}

} // namespace

bool looksLikeSvg(std::string_view bytes)
{
    if (bytes.substr(0, utf8Mark.size()) == utf8Mark)
        bytes.remove_prefix(utf8Mark.size());
    const size_t at = skipSpace(bytes, 0);
    return at < bytes.size() && bytes[at] == '<';
}

base::Result<SvgSize> svgSize(std::string_view bytes)
{
    if (bytes.substr(0, utf8Mark.size()) == utf8Mark)
        bytes.remove_prefix(utf8Mark.size());
    size_t at = pastProlog(bytes, 0);
    if (at == std::string_view::npos)
        return cutShort();
    // The root's name, with or without a prefix, then its attributes up to the tag's end.
    size_t nameEnd = at + 1;
    while (nameEnd < bytes.size() && !isSvgSpace(bytes[nameEnd]) && bytes[nameEnd] != '>' && bytes[nameEnd] != '/')
        ++nameEnd;
    if (nameEnd >= bytes.size())
        return cutShort();
    std::string_view name = bytes.substr(at + 1, nameEnd - at - 1);
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    if (name != "svg")
        return mediaError(errorFileFormatNotRecognized, "The picture is not a JPEG, PNG, GIF, WebP or SVG");
    std::optional<double> width, height;
    // The viewBox's sides, 0 while none reads: kept as two numbers, not an optional pair, so
    // no path reads a box that was never set.
    double boxWidth = 0, boxHeight = 0;
    at = nameEnd;
    for (;;) {
        at = skipSpace(bytes, at);
        if (at >= bytes.size())
            return cutShort();
        if (bytes[at] == '>' || bytes[at] == '/')
            break;
        const size_t equals = bytes.find('=', at);
        if (equals == std::string_view::npos)
            return cutShort();
        std::string_view attribute = bytes.substr(at, equals - at);
        while (!attribute.empty() && isSvgSpace(attribute.back()))
            attribute.remove_suffix(1);
        const size_t open = skipSpace(bytes, equals + 1);
        if (open >= bytes.size())
            return cutShort();
        if (bytes[open] != '"' && bytes[open] != '\'')
            return damaged("an attribute of its root without quotes");
        const size_t close = bytes.find(bytes[open], open + 1);
        if (close == std::string_view::npos)
            return cutShort();
        const std::string_view value = bytes.substr(open + 1, close - open - 1);
        if (attribute == "width")
            width = lengthInPixels(value);
        else if (attribute == "height")
            height = lengthInPixels(value);
        else if (attribute == "viewBox") {
            const auto box = svgViewBoxSize(value);
            boxWidth = box ? box->first : 0;
            boxHeight = box ? box->second : 0;
        }
        at = close + 1;
    }
    // A side of 0 turns the drawing's rendering off: there is nothing to show but its alt.
    if ((width && *width == 0) || (height && *height == 0))
        return damaged("its root has a width or height of 0");
    // As a browser sizes a drawing it is given alone: the size written, a missing side from the
    // viewBox's proportions, the viewBox itself, and 300 by 150 failing everything.
    SvgSize size { 300, 150 };
    if (width && height) {
        size = { *width, *height };
    } else if (boxWidth > 0 && boxHeight > 0) {
        const double ratio = boxHeight / boxWidth;
        size = width ? SvgSize { *width, *width * ratio }
            : height ? SvgSize { *height / ratio, *height }
                     : SvgSize { boxWidth, boxHeight, true };
    } else if (width) {
        size.width = *width;
    } else if (height) {
        size.height = *height;
    }
    if (!(size.width < 1e9) || !(size.height < 1e9))
        return mediaError(errorFileFailedToParse, "The picture declares a size past every limit");
    return size;
}

} // namespace media::detail
