#include "platform/media/StillImageSvg.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace media::detail {

namespace {

constexpr std::string_view utf8Mark { "\xEF\xBB\xBF", 3 };

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t skipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// A length as the root's width or height writes it, in CSS pixels; nothing for a percentage
// (it is the page's, not the drawing's), a negative, or what does not read as a length.
std::optional<double> lengthInPixels(std::string_view value)
{
    size_t at = skipSpace(value, 0);
    size_t end = value.size();
    while (end > at && isSpace(value[end - 1]))
        --end;
    std::string text(value.substr(at, end - at));
    if (text.empty())
        return std::nullopt;
    char* unitStart = nullptr;
    const double number = std::strtod(text.c_str(), &unitStart);
    if (unitStart == text.c_str() || !std::isfinite(number) || number < 0)
        return std::nullopt;
    const std::string_view unit(unitStart);
    static const std::pair<std::string_view, double> units[] = { { "", 1 }, { "px", 1 }, { "pt", 96.0 / 72 },
        { "pc", 16 }, { "in", 96 }, { "cm", 96 / 2.54 }, { "mm", 96 / 25.4 }, { "em", 16 }, { "ex", 8 } };
    for (const auto& [name, pixels] : units) {
        if (unit == name)
            return number * pixels;
    }
    return std::nullopt;
}

// The width and height of a viewBox ("x y width height", spaces or commas between).
std::optional<std::pair<double, double>> viewBoxSize(std::string_view value)
{
    std::string text(value);
    double numbers[4];
    const char* at = text.c_str();
    for (double& number : numbers) {
        while (*at && (isSpace(*at) || *at == ','))
            ++at;
        char* end = nullptr;
        number = std::strtod(at, &end);
        if (end == at || !std::isfinite(number))
            return std::nullopt;
        at = end;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return std::pair { numbers[2], numbers[3] };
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
    while (nameEnd < bytes.size() && !isSpace(bytes[nameEnd]) && bytes[nameEnd] != '>' && bytes[nameEnd] != '/')
        ++nameEnd;
    if (nameEnd >= bytes.size())
        return cutShort();
    std::string_view name = bytes.substr(at + 1, nameEnd - at - 1);
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    if (name != "svg")
        return mediaError(errorFileFormatNotRecognized, "The picture is not a JPEG, PNG or SVG");
    std::optional<double> width, height;
    std::optional<std::pair<double, double>> viewBox;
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
        while (!attribute.empty() && isSpace(attribute.back()))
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
        else if (attribute == "viewBox")
            viewBox = viewBoxSize(value);
        at = close + 1;
    }
    // As a browser sizes a drawing it is given alone: the size written, a missing side from the
    // viewBox's proportions, the viewBox itself, and 300 by 150 failing everything.
    SvgSize size { 300, 150 };
    if (width && height) {
        size = { *width, *height };
    } else if (viewBox) {
        const double ratio = viewBox->second / viewBox->first;
        size = width ? SvgSize { *width, *width * ratio }
            : height ? SvgSize { *height / ratio, *height }
                     : SvgSize { viewBox->first, viewBox->second };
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
