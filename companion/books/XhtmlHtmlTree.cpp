#include "companion/books/XhtmlHtmlTree.h"

#include "companion/books/XhtmlElements.h"
#include "platform/base/Strings.h"
#include "platform/media/Libxml2Library.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace companion {

namespace {

// The names SVG writes with capitals, which the HTML parser writes in lower case: given back
// inside an svg element, as a browser does, so its drawing is read (and drawn) as written.
constexpr std::string_view svgElementNames[] = { "altGlyph", "altGlyphDef", "altGlyphItem", "animateColor",
    "animateMotion", "animateTransform", "clipPath", "feBlend", "feColorMatrix", "feComponentTransfer",
    "feComposite", "feConvolveMatrix", "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR", "feGaussianBlur", "feImage",
    "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight", "feSpecularLighting",
    "feSpotLight", "feTile", "feTurbulence", "foreignObject", "glyphRef", "linearGradient",
    "radialGradient", "textPath" };
constexpr std::string_view svgAttributeNames[] = { "attributeName", "attributeType", "baseFrequency",
    "baseProfile", "calcMode", "clipPathUnits", "diffuseConstant", "edgeMode", "filterUnits", "glyphRef",
    "gradientTransform", "gradientUnits", "kernelMatrix", "kernelUnitLength", "keyPoints", "keySplines",
    "keyTimes", "lengthAdjust", "limitingConeAngle", "markerHeight", "markerUnits", "markerWidth",
    "maskContentUnits", "maskUnits", "numOctaves", "pathLength", "patternContentUnits", "patternTransform",
    "patternUnits", "pointsAtX", "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio",
    "primitiveUnits", "refX", "refY", "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures",
    "specularConstant", "specularExponent", "spreadMethod", "startOffset", "stdDeviation", "stitchTiles",
    "surfaceScale", "systemLanguage", "tableValues", "targetX", "targetY", "textLength", "viewBox",
    "viewTarget", "xChannelSelector", "yChannelSelector", "zoomAndPan" };

template <size_t count>
const char* svgSpelling(const char* lowered, const std::string_view (&names)[count])
{
    const std::string_view name(lowered);
    for (std::string_view candidate : names) {
        if (candidate.size() == name.size()
            && std::equal(candidate.begin(), candidate.end(), name.begin(),
                [](char spelt, char read) { return (spelt >= 'A' && spelt <= 'Z' ? spelt + ('a' - 'A') : spelt) == read; }))
            return candidate.data();
    }
    return lowered;
}

const char* xmlCharacters(const xmlChar* read)
{
    return read ? reinterpret_cast<const char*>(read) : "";
}

std::string_view localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// An attribute's value: the text of its children (the parser has read its references).
std::string attributeValue(const xmlAttr* attribute)
{
    std::string value;
    for (const xmlNode* part = attribute->children; part; part = part->next) {
        if (part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE)
            value += xmlCharacters(part->content);
    }
    return value;
}

// `node`'s counterpart appended to `parent`: an element (with its attributes) or text; a null
// node for what the reader takes no notice of (comments, instructions, the doctype).
pugi::xml_node copyNode(const xmlNode* node, pugi::xml_node parent, bool inSvg)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        auto made = parent.append_child(pugi::node_pcdata);
        made.set_value(xmlCharacters(node->content));
        return made;
    }
    if (node->type != XML_ELEMENT_NODE || !node->name)
        return {};
    const char* name = xmlCharacters(node->name);
    inSvg = inSvg || localName(name) == "svg";
    auto element = parent.append_child(inSvg ? svgSpelling(name, svgElementNames) : name);
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (!attribute->name)
            continue;
        const char* attributeName = xmlCharacters(attribute->name);
        element.append_attribute(inSvg ? svgSpelling(attributeName, svgAttributeNames) : attributeName)
            .set_value(attributeValue(attribute).c_str());
    }
    return element;
}

// The parsed tree copied node by node, without recursion: a chapter nested a million elements
// deep is copied as any other.
void copyTree(const xmlDoc* parsed, pugi::xml_document& into)
{
    const auto* top = reinterpret_cast<const xmlNode*>(parsed);
    const xmlNode* node = parsed->children;
    pugi::xml_node parent = into;
    size_t svgDepth = 0;
    while (node) {
        pugi::xml_node made = copyNode(node, parent, svgDepth > 0);
        if (made.type() == pugi::node_element && node->children) {
            if (localName(xmlCharacters(node->name)) == "svg")
                ++svgDepth;
            parent = made;
            node = node->children;
            continue;
        }
        while (!node->next) {
            node = node->parent;
            if (!node || node == top)
                return;
            parent = parent.parent();
            if (svgDepth > 0 && localName(xmlCharacters(node->name)) == "svg")
                --svgDepth;
        }
        node = node->next;
    }
}

// The body's element children from `after` on (its first when null) that are blocks, added
// to `count`; answers the last child counted, where the next count goes on.
const xmlNode* countBodyBlocks(const media::Libxml2Library& libxml2, xmlDoc* document, const xmlNode* after, size_t& count)
{
    const xmlNode* root = document ? libxml2.xmlDocGetRootElement(document) : nullptr;
    const xmlNode* body = root ? root->children : nullptr;
    while (body && !(body->type == XML_ELEMENT_NODE && std::string_view(xmlCharacters(body->name)) == "body"))
        body = body->next;
    if (!body)
        return after;
    const xmlNode* last = after;
    for (const xmlNode* child = after ? after->next : body->children; child; child = child->next) {
        last = child;
        if (child->type == XML_ELEMENT_NODE && child->name && classify(xmlCharacters(child->name)).block)
            ++count;
    }
    return last;
}

// Read in parts, the blocks under the body counted between them: one past the limit stops
// the reading there. Null when it stopped (or the parser could not be had).
htmlDocPtr readInParts(const media::Libxml2Library& libxml2, const std::string& source, HtmlReadingLimit& limit)
{
    htmlParserCtxtPtr context = libxml2.htmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!context)
        return nullptr;
    libxml2.htmlCtxtUseOptions(context, media::htmlReadingOptions | XML_PARSE_HUGE);
    const xmlNode* counted = nullptr;
    for (size_t at = 0; at < source.size(); at += HtmlReadingLimit::partBytes) {
        const size_t part = std::min(HtmlReadingLimit::partBytes, source.size() - at);
        const bool last = at + part == source.size();
        libxml2.htmlParseChunk(context, source.data() + at, static_cast<int>(part), last ? 1 : 0);
        counted = countBodyBlocks(libxml2, context->myDoc, counted, limit.blocksRead);
        if (limit.blocksRead > limit.maxBlocks) {
            limit.overBlocks = true;
            break;
        }
    }
    htmlDocPtr parsed = context->myDoc;
    context->myDoc = nullptr;
    libxml2.htmlFreeParserCtxt(context);
    if (limit.overBlocks && parsed) {
        libxml2.xmlFreeDoc(parsed);
        return nullptr;
    }
    return parsed;
}

} // namespace

bool readHtmlTree(std::string_view markup, pugi::xml_document& into, HtmlReadingLimit* limit)
{
    into.reset();
    std::string unavailable;
    const media::Libxml2Library* libxml2 = media::libxml2Library(unavailable);
    if (!libxml2)
        return false;
    // Bytes that are no UTF-8, and NULs (which end the parser's reading), read as U+FFFD, as
    // the text builder reads them anyway: the parser never meets a byte it would read in
    // another encoding.
    std::string source = base::isValidUtf8(markup) ? std::string(markup) : base::validUtf8BySequence(markup);
    for (size_t at = source.find('\0'); at != std::string::npos; at = source.find('\0', at))
        source.replace(at, 1, "\xEF\xBF\xBD");
    if (source.size() > static_cast<size_t>(INT_MAX))
        return false;
    // Without its "huge" option the parser stops reading past 256 elements one in another, and
    // every word after them would be lost; it reads any depth without recursion, as the copy
    // below does.
    // A large document with a block limit is read in parts, so one past the limit is
    // refused at its first block too many rather than once read whole; any other is read at
    // once, as it always was.
    htmlDocPtr parsed = limit && limit->maxBlocks != SIZE_MAX && source.size() > HtmlReadingLimit::partBytes
        ? readInParts(*libxml2, source, *limit)
        : libxml2->htmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, "UTF-8",
              media::htmlReadingOptions | XML_PARSE_HUGE);
    if (!parsed)
        return false;
    if (libxml2->xmlDocGetRootElement(parsed))
        copyTree(parsed, into);
    libxml2->xmlFreeDoc(parsed);
    if (!into.document_element()) {
        into.reset();
        return false;
    }
    return true;
}

} // namespace companion
