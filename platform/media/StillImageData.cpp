// Pictures held in a data: URL ("data:image/png;base64,iVBOR…"): the bytes are counted before
// they are decoded, so a chapter's megabytes of text cannot become more picture than a file
// may hold, and then inspected as a file's bytes are (the media type written is not believed).

#include "platform/media/StillImage.h"

#include "platform/base/Strings.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cctype>

namespace media {

namespace {

constexpr std::string_view dataScheme = "data:";

std::string_view trimmedFront(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    return text;
}

// %XX to its byte, any other byte as it is (a "%" not followed by two hex digits stays, as
// URL parsing leaves it).
std::string percentDecodedBytes(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && base::hexDigitValue(text[at + 1]) >= 0 && base::hexDigitValue(text[at + 2]) >= 0) {
            bytes.push_back(static_cast<char>(base::hexDigitValue(text[at + 1]) * 16 + base::hexDigitValue(text[at + 2])));
            at += 2;
        } else {
            bytes.push_back(text[at]);
        }
    }
    return bytes;
}

bool isBase64(std::string_view header)
{
    // The last parameter before the comma, in any case, spaces around it ignored.
    auto semicolon = header.rfind(';');
    if (semicolon == std::string_view::npos)
        return false;
    std::string_view last = header.substr(semicolon + 1);
    while (!last.empty() && static_cast<unsigned char>(last.front()) <= ' ')
        last.remove_prefix(1);
    while (!last.empty() && static_cast<unsigned char>(last.back()) <= ' ')
        last.remove_suffix(1);
    return last.size() == 6 && std::equal(last.begin(), last.end(), "base64", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

bool isDataUrl(std::string_view url)
{
    url = trimmedFront(url);
    return url.size() >= dataScheme.size() && std::equal(dataScheme.begin(), dataScheme.end(), url.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

base::Result<StillImageFile> readStillImageDataUrl(std::string_view url, const AssetLimits& limits)
{
    if (!isDataUrl(url))
        return mediaError(errorFileFormatNotRecognized, "The picture's address is no data: URL");
    url = trimmedFront(url).substr(dataScheme.size());
    const size_t comma = url.find(',');
    if (comma == std::string_view::npos)
        return mediaError(errorFileFailedToParse, "The data: URL has no comma before its bytes");
    const bool base64 = isBase64(url.substr(0, comma));
    const std::string_view body = url.substr(comma + 1);
    // Base64 takes four characters for three bytes (lines broken as they may be), a percent
    // escape three for one: a body longer than that holds more than the limit, told before
    // anything is decoded.
    const uint64_t limit = static_cast<uint64_t>(std::max<int64_t>(limits.maxBytesReadPerFile, 0));
    const uint64_t mostCharacters = base64 ? limit * 2 : limit * 3;
    if (body.size() > mostCharacters)
        return mediaError(errorFileFailedToParse, "The data: URL holds more bytes than maxBytesReadPerFile");
    std::string bytes = percentDecodedBytes(body);
    if (base64) {
        auto decoded = base::base64Decode(bytes);
        if (!decoded)
            return mediaError(errorFileFailedToParse, "The data: URL's base64 bytes do not decode");
        bytes.assign(decoded->begin(), decoded->end());
    }
    if (bytes.size() > limit)
        return mediaError(errorFileFailedToParse, "The data: URL holds more bytes than maxBytesReadPerFile");
    return inspectStillImage(std::move(bytes), limits);
}

} // namespace media
