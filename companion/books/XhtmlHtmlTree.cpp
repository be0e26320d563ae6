#include "companion/books/XhtmlHtmlTree.h"

#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlStrayEndTags.h"
#include "platform/base/Strings.h"
#include "platform/media/Libxml2Library.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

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

// The name the parser's own tree gives an element: what follows the first colon of a prefixed
// name ("switch" of epub:switch), the name whole when it starts or ends at that colon. The
// rest of the reader has always seen elements by that name.
const char* elementName(const char* read)
{
    const char* colon = std::strchr(read, ':');
    if (!colon || colon == read || colon[1] == '\0')
        return read;
    return colon + 1;
}

// An attribute written without a value: HTML's boolean attributes take their own name as it
// (checked="checked"), as the parser's tree gives them; any other is empty.
const char* booleanValue(const char* name)
{
    static constexpr std::string_view booleans[]
        = { "checked", "compact", "declare", "defer", "disabled", "ismap", "multiple", "nohref", "noresize", "noshade",
              "nowrap", "readonly", "selected" };
    return std::find(std::begin(booleans), std::end(booleans), std::string_view(name)) != std::end(booleans) ? name : "";
}

// The tree written as the parser reads, from its events, as its own tree builder would have
// built it: no tree of the parser's is made and then copied, which took more memory than ours
// (a block from the allocator for every node and every name and text in it) and most of the
// time of a chapter of many elements.
class TreeFromEvents {
public:
    TreeFromEvents(pugi::xml_document& into, HtmlReadingLimit* limit)
        : m_into(into)
        , m_limit(limit)
    {
    }

    // The parser's events sent here; its other callbacks (the document, its doctype) left as
    // they were, as the parser's own reading looks at them.
    void listenTo(htmlParserCtxtPtr context)
    {
        m_context = context;
        context->_private = this;
        context->sax->startElement = [](void* parser, const xmlChar* name, const xmlChar** attributes) {
            builderOf(parser).startElement(xmlCharacters(name), attributes);
        };
        context->sax->endElement = [](void* parser, const xmlChar*) { builderOf(parser).endElement(); };
        context->sax->characters = [](void* parser, const xmlChar* text, int length) {
            builderOf(parser).addText(TextKind::Text, text, length);
        };
        context->sax->cdataBlock = [](void* parser, const xmlChar* text, int length) {
            builderOf(parser).addText(TextKind::Data, text, length);
        };
        context->sax->comment = [](void* parser, const xmlChar*) { builderOf(parser).addUnread(); };
        context->sax->processingInstruction = [](void* parser, const xmlChar*, const xmlChar*) {
            builderOf(parser).addUnread();
        };
    }

    // The text read last written into the tree.
    void finish() { flushText(); }

private:
    // Text and the contents of a script or style: the parser's tree joins a run of one kind
    // into one node, and not a run of the other kind after it.
    enum class TextKind { None, Text, Data };
    struct Open {
        pugi::xml_node node;
        bool svg = false;
    };

    static TreeFromEvents& builderOf(void* parser)
    {
        return *static_cast<TreeFromEvents*>(static_cast<htmlParserCtxtPtr>(parser)->_private);
    }

    void startElement(const char* read, const xmlChar** attributes)
    {
        flushText();
        const char* name = elementName(read);
        const bool svg = localName(name) == "svg";
        const bool inSvg = m_svgDepth > 0 || svg;
        pugi::xml_node parent = m_open.empty() ? topParent() : m_open.back().node;
        pugi::xml_node element = parent.append_child(inSvg ? svgSpelling(name, svgElementNames) : name);
        for (size_t at = 0; attributes && attributes[at]; at += 2) {
            const char* attributeName = xmlCharacters(attributes[at]);
            const xmlChar* value = attributes[at + 1];
            element.append_attribute(inSvg ? svgSpelling(attributeName, svgAttributeNames) : attributeName)
                .set_value(value ? xmlCharacters(value) : booleanValue(attributeName));
        }
        if (m_open.empty() && m_topChildren == TopChildren::None)
            m_topChildren = TopChildren::Element;
        countBlock(parent, element, name);
        m_open.push_back({ element, svg });
        m_svgDepth += svg ? 1 : 0;
    }

    void endElement()
    {
        flushText();
        if (m_open.empty())
            return;
        m_svgDepth -= m_open.back().svg ? 1 : 0;
        m_open.pop_back();
    }

    // What the parser's tree takes under the document when no element is open: a second
    // element at the top goes into the first, unless the document's first node is no element
    // (its doctype, a comment), when it goes beside it.
    pugi::xml_node topParent()
    {
        const bool firstIsElement = m_topChildren == TopChildren::Element && !(m_context->myDoc && m_context->myDoc->intSubset);
        return firstIsElement ? m_into.first_child() : pugi::xml_node(m_into);
    }

    void addText(TextKind kind, const xmlChar* text, int length)
    {
        // Text outside every element is no part of the parser's tree.
        if (m_open.empty() || length <= 0)
            return;
        if (m_pendingKind != kind)
            flushText();
        m_pendingKind = kind;
        m_pending.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    }

    // A comment or instruction: no node of ours, but what the parser's tree holds between two
    // texts, which stay two.
    void addUnread()
    {
        flushText();
        if (m_open.empty() && m_topChildren == TopChildren::None)
            m_topChildren = TopChildren::Other;
    }

    void flushText()
    {
        if (m_pendingKind == TextKind::None)
            return;
        m_open.back().node.append_child(pugi::node_pcdata).set_value(m_pending.data(), m_pending.size());
        m_pending.clear();
        m_pendingKind = TextKind::None;
    }

    // The body's block children counted as they come, the body being the first of that name
    // in the first element at the top.
    void countBlock(pugi::xml_node parent, pugi::xml_node element, const char* name)
    {
        if (!m_limit || parent.type() != pugi::node_element)
            return;
        if (!m_body && parent == m_into.first_child() && std::string_view(name) == "body") {
            m_body = element;
            return;
        }
        if (m_body && parent == m_body && classify(name).block)
            ++m_limit->blocksRead;
    }

    pugi::xml_document& m_into;
    HtmlReadingLimit* m_limit = nullptr;
    htmlParserCtxtPtr m_context = nullptr;
    std::vector<Open> m_open;
    size_t m_svgDepth = 0;
    enum class TopChildren { None, Element, Other };
    TopChildren m_topChildren = TopChildren::None;
    pugi::xml_node m_body;
    std::string m_pending;
    TextKind m_pendingKind = TextKind::None;
};

// Read in parts, the blocks under the body counted between them: one past the limit stops
// the reading there. False when it stopped (or the parser could not be had).
bool readInParts(const media::Libxml2Library& libxml2, const std::string& source, TreeFromEvents& tree, HtmlReadingLimit& limit)
{
    htmlParserCtxtPtr context = libxml2.htmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!context)
        return false;
    tree.listenTo(context);
    libxml2.htmlCtxtUseOptions(context, media::htmlReadingOptions | XML_PARSE_HUGE);
    for (size_t at = 0; at < source.size(); at += HtmlReadingLimit::partBytes) {
        const size_t part = std::min(HtmlReadingLimit::partBytes, source.size() - at);
        const bool last = at + part == source.size();
        libxml2.htmlParseChunk(context, source.data() + at, static_cast<int>(part), last ? 1 : 0);
        if (limit.blocksRead > limit.maxBlocks) {
            limit.overBlocks = true;
            break;
        }
    }
    if (context->myDoc)
        libxml2.xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    libxml2.htmlFreeParserCtxt(context);
    return !limit.overBlocks;
}

bool readWhole(const media::Libxml2Library& libxml2, const std::string& source, TreeFromEvents& tree)
{
    htmlParserCtxtPtr context = libxml2.htmlNewParserCtxt();
    if (!context)
        return false;
    tree.listenTo(context);
    htmlDocPtr parsed = libxml2.htmlCtxtReadMemory(context, source.data(), static_cast<int>(source.size()), nullptr,
        "UTF-8", media::htmlReadingOptions | XML_PARSE_HUGE);
    if (parsed)
        libxml2.xmlFreeDoc(parsed);
    libxml2.htmlFreeParserCtxt(context);
    return true;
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
    // another encoding. End tags naming nothing it can have open are left out on the way,
    // as it would search all it holds open for each (XhtmlStrayEndTags.h).
    std::string source = base::isValidUtf8(markup)
        ? dropStrayEndTags(markup).markup
        : dropStrayEndTags(base::validUtf8BySequence(markup)).markup;
    for (size_t at = source.find('\0'); at != std::string::npos; at = source.find('\0', at))
        source.replace(at, 1, "\xEF\xBF\xBD");
    if (source.size() > static_cast<size_t>(INT_MAX))
        return false;
    // Without its "huge" option the parser stops reading past 256 elements one in another, and
    // every word after them would be lost; it reads any depth without recursion, as the tree
    // is built.
    // A large document with a block limit is read in parts, so one past the limit is
    // refused at its first block too many rather than once read whole; any other is read at
    // once, as it always was.
    TreeFromEvents tree(into, limit);
    const bool read = limit && limit->maxBlocks != SIZE_MAX && source.size() > HtmlReadingLimit::partBytes
        ? readInParts(*libxml2, source, tree, *limit)
        : readWhole(*libxml2, source, tree);
    if (!read) {
        into.reset();
        return false;
    }
    tree.finish();
    if (!into.document_element()) {
        into.reset();
        return false;
    }
    return true;
}

} // namespace companion
