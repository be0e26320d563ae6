/*
 * Counts start tags by scanning for '<' alone, without parsing. Comments, CDATA sections and
 * processing instructions are skipped whole; an unclosed one ends the scan.
 */
#include "platform/media/SvgElements.h"

namespace media {

bool svgHoldsMoreElementsThan(std::string_view markup, size_t most)
{
    size_t elements = 0;
    size_t at = 0;
    auto skipPast = [&](std::string_view close) {
        const size_t found = markup.find(close, at);
        // A missing close ends the scan at the markup's end.
        at = found == std::string_view::npos ? markup.size() : found + close.size();
    };
    while ((at = markup.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = markup.substr(at);
        if (rest.starts_with("<!--")) {
            at += 4;
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at += 9;
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            at += 2;
            skipPast("?>");
        } else {
            ++at;
            // An end tag or a declaration ("<!DOCTYPE", whose internal subset's own
            // declarations start with "<!" too) is no element.
            if (at < markup.size() && markup[at] != '/' && markup[at] != '!' && ++elements > most)
                return true;
        }
    }
    return false;
}

} // namespace media
