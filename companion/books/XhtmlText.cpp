#include "companion/books/XhtmlText.h"

#include "companion/books/XhtmlDocument.h"
#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlHtmlTree.h"
#include "companion/books/XhtmlRepair.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlSvgDrawing.h"
#include "companion/books/XhtmlTextBuilder.h"
#include "companion/books/XhtmlWellFormed.h"
#include "companion/books/XmlTreeMemory.h"
#include "platform/media/SvgElements.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace companion {

namespace {

// The last resort, for markup even the HTML parser cannot read: drop tags, keep text, treat
// closing block tags as line breaks.
XhtmlText stripTags(std::string_view document)
{
    XhtmlTextBuilder builder;
    size_t index = 0;
    auto bodyStart = document.find("<body");
    if (bodyStart != std::string_view::npos)
        index = bodyStart;
    while (index < document.size()) {
        auto open = document.find('<', index);
        builder.appendText(
            document.substr(index, open == std::string_view::npos ? std::string_view::npos : open - index));
        if (open == std::string_view::npos)
            break;
        auto close = document.find('>', open);
        if (close == std::string_view::npos)
            break;
        std::string name;
        size_t at = open + 1;
        if (at < close && document[at] == '/')
            ++at;
        for (; at < close && std::isalnum(static_cast<unsigned char>(document[at])); ++at)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(document[at])));
        if (name == "script" || name == "style") {
            auto end = document.find("</" + name, close);
            index = end == std::string_view::npos ? document.size() : end;
            continue;
        }
        if (int level = headingLevel(name); level > 0) {
            if (document[open + 1] == '/')
                builder.closeHeading();
            else
                builder.beginHeading(level);
        }
        if (isBlockElement(name))
            builder.breakLine();
        index = close + 1;
    }
    return builder.finish();
}

// From this size a chapter's tree is read in a room of its own (XmlTreeMemory): its room
// (eight times the chapter and 2 MB) then holds two huge pages or more.
constexpr size_t roomedChapterBytes = size_t { 512 } << 10;

// A chapter past its budget: nothing of it kept but why.
XhtmlText refusedText(const XhtmlText::OverBudget& over)
{
    XhtmlText refused;
    refused.overBudget = over;
    return refused;
}

} // namespace

struct XhtmlChapterReading::State {
    XhtmlResources resources;
    // What the reading gives when it ends before any walk (refused, stripped, no drawing).
    std::optional<XhtmlText> answered;
    // Declared before the tree it holds, so it ends after it.
    std::optional<XmlTreeMemory> treeMemory;
    std::string source;
    pugi::xml_document parsed;
    StyleSheet sheet;
    XhtmlTextBuilder builder;
    CssStyle bodyStyle;
    bool drawing = false;
    bool mayStopEarly = false;
    bool walked = false;
    bool readAsHtml = false;
    bool readAsWritten = false;
    size_t attributesLeftOut = 0;
    std::string notWellFormed;

    void begin(std::string_view bytes);
    // The builder's text so far (or whole) with what the document itself says beside it.
    XhtmlText finished(XhtmlText text);
};

void XhtmlChapterReading::State::begin(std::string_view bytes)
{
    std::optional<std::string> decoded;
    std::string_view document = xhtmlDocumentText(bytes, decoded);
    // A drawing of more elements than any illustration holds is never drawn: refused on its
    // bytes, before they are copied and read as a tree (which would take many times their
    // size), it leaves its chapter without text or picture, as a drawing too broken to read.
    if (startsAsDrawing(document) && media::svgHoldsMoreElementsThan(document)) {
        answered.emplace();
        return;
    }
    source = replaceHtmlEntities(document);
    // Room for the tree of a long chapter, which outlives nothing of this reading: a tree of
    // a chapter's elements takes up to several times its bytes, and in huge pages a room
    // faults a few times where the allocator's fresh memory would fault every 4 KB. A
    // chapter of ordinary length takes the allocator's memory, which the chapter before
    // gave back: a room of its own would be fresh pages every time, their tables built
    // and torn down again, at several times the cost of reading the chapter.
    if (source.size() >= roomedChapterBytes)
        treeMemory.emplace(8 * source.size() + (2u << 20));
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    const XmlTagReading tags = readXmlTags(source, resources.maxElements);
    if (tags.pastLimit) {
        answered = refusedText({ tags.startTags, "elements", resources.maxElements, "maxElementsPerChapter" });
        return;
    }
    auto failed = tagsThatCannotPair(tags);
    // Parsed in place: the copy above is ours, and the parser need not make another.
    auto result = failed ? *failed
                         : parsed.load_buffer_inplace(source.data(), source.size(), options, pugi::encoding_utf8);
    readAsWritten = result && !decoded;
    // The start tags counted are the tree's elements only where it is read as written.
    const size_t elementsCounted = result ? tags.startTags : 0;
    if (!result) {
        // The failed parse may have written into the text; the repair starts again from it,
        // and the complaint's line is counted in it.
        std::string replaced = failed ? std::move(source) : replaceHtmlEntities(document);
        // Whatever the repairs below make of it, the HTML reader would stop at this many
        // elements: refused before them, on the count it would make.
        if (const size_t elements = htmlStartTags(replaced, resources.maxElements); elements > resources.maxElements) {
            answered = refusedText({ elements, "elements", resources.maxElements, "maxElementsPerChapter" });
            return;
        }
        notWellFormed = faultAtLine(replaced, static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)), result.description());
        source = closeVoidElements(replaced);
        failed = tagsThatCannotPair(source);
        result = failed ? *failed : parsed.load_buffer(source.data(), source.size(), options, pugi::encoding_utf8);
        if (!result) {
            // A drawing is XML or nothing; a chapter is read as a browser reads a page.
            if (startsAsDrawing(source)) {
                answered.emplace();
                return;
            }
            // Bounded before the parser meets it: its element count, and attributes past an
            // element's first few left out (XhtmlRepair.h).
            BoundedHtml bounded = boundHtmlMarkup(source, resources.maxElements);
            if (bounded.tooManyElements) {
                answered = refusedText({ bounded.elements, "elements", resources.maxElements, "maxElementsPerChapter" });
                return;
            }
            attributesLeftOut = bounded.attributesLeftOut;
            source = std::move(bounded.markup);
            HtmlReadingLimit limit;
            limit.maxBlocks = resources.maxBlocks;
            if (!readHtmlTree(source, parsed, &limit)) {
                answered = limit.overBlocks
                    ? refusedText({ limit.blocksRead, "blocks", resources.maxBlocks, "maxBlocksPerChapter" })
                    : stripTags(source);
                return;
            }
            readAsHtml = true;
        }
    }
    sheet = styleSheetOf(parsed, resources);
    builder.limit(resources.maxBlocks, resources.maxElements);
    builder.reserve(source.size(), elementsCounted);
    char rootName[longestKnownName];
    // An SVG document in the spine is a drawing, shown as an XHTML page shows an svg element
    // it holds: its pictures where they stand, without the body's margin around them.
    drawing = lowercaseLocalName(parsed.document_element().name(), rootName) == "svg";
    pugi::xml_node body = drawing ? parsed.document_element() : findBody(parsed);
    if (drawing)
        builder.leaveOutText();
    bodyStyle = builder.useStyles(&sheet, &resources, body);
    if (auto whole = drawing ? svgDocumentDrawing(body, resources) : std::nullopt) {
        builder.appendDrawing(std::move(*whole));
        walked = true;
        return;
    }
    builder.beginWalk(body);
    // A body of more elements than blocks allowed may be refused at its end: read whole.
    size_t children = 0;
    for (auto child = body.first_child(); child && children <= resources.maxBlocks; child = child.next_sibling())
        children += child.type() == pugi::node_element ? 1 : 0;
    mayStopEarly = children <= resources.maxBlocks;
}

XhtmlText XhtmlChapterReading::State::finished(XhtmlText text)
{
    if (text.overBudget)
        return refusedText(*text.overBudget);
    // The page's margin: the body's (a browser's 8 pixels unless the book sets one).
    text.bodyMargin = bodyStyle.margin.value_or(drawing ? 0 : 8);
    std::tie(text.viewportWidth, text.viewportHeight) = viewportOf(parsed);
    text.readAsHtml = readAsHtml;
    text.attributesLeftOut = attributesLeftOut;
    text.stylesLeftOut = stylesLeftOutOf(sheet);
    // A file its void elements' closing mends reads as XML still.
    if (readAsHtml)
        text.notWellFormed = notWellFormed;
    return text;
}

XhtmlChapterReading::XhtmlChapterReading(std::string_view document, const XhtmlResources& resources)
    : m_state(std::make_unique<State>())
{
    m_state->resources = resources;
    m_state->begin(document);
}

XhtmlChapterReading::~XhtmlChapterReading() = default;

bool XhtmlChapterReading::done() const
{
    return m_state->answered || m_state->walked;
}

XhtmlText XhtmlChapterReading::readAsFarAs(size_t textBytes)
{
    State& state = *m_state;
    if (!state.answered && !state.walked)
        state.walked = state.builder.walkOn(state.mayStopEarly ? textBytes : SIZE_MAX);
    if (state.answered || state.walked)
        return finish();
    // Its first step is on the thread that made it; later ones may come on others.
    if (state.treeMemory)
        state.treeMemory->detach();
    return state.finished(state.builder.soFar());
}

bool XhtmlChapterReading::readOn(size_t textBytes)
{
    State& state = *m_state;
    if (!state.answered && !state.walked)
        state.walked = state.builder.walkOn(state.mayStopEarly ? textBytes : SIZE_MAX);
    if (!done() && state.treeMemory)
        state.treeMemory->detach();
    return done();
}

bool XhtmlChapterReading::readAsWritten() const
{
    return m_state->readAsWritten && !m_state->answered;
}

bool XhtmlChapterReading::stylesReadLaterSiblings() const
{
    return m_state->sheet.readsLaterSiblings();
}

std::pair<double, double> XhtmlChapterReading::viewport() const
{
    return viewportOf(m_state->parsed);
}

std::optional<size_t> XhtmlChapterReading::bytesFromPause() const
{
    const State& state = *m_state;
    if (state.answered || state.walked || !state.readAsWritten)
        return std::nullopt;
    // The parse was in place: a node's offset is where its name (its text) stands in the source.
    const ptrdiff_t offset = state.builder.walkNext().offset_debug();
    if (offset < 0 || static_cast<size_t>(offset) > state.source.size())
        return std::nullopt;
    return state.source.size() - static_cast<size_t>(offset);
}

XhtmlText XhtmlChapterReading::finish()
{
    State& state = *m_state;
    if (state.answered)
        return std::move(*state.answered);
    if (!state.walked)
        state.builder.walkOn(SIZE_MAX);
    state.walked = true;
    return state.finished(state.builder.finish());
}

XhtmlText extractXhtmlText(std::string_view bytes, const XhtmlResources& resources)
{
    return XhtmlChapterReading(bytes, resources).finish();
}

} // namespace companion
