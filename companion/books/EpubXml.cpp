// The XML helpers the EPUB loader's parts share (EpubReader.h).

#include "companion/books/EpubReader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/XmlTree.h"

#include "platform/base/Strings.h"

namespace companion::epub_detail {

// What a reading system lays out as a chapter: XHTML and SVG content documents. Anything else
// the spine names (a picture, JSON, XML) is never read as text.
bool isContentDocument(std::string_view mediaType, std::string_view path)
{
    if (mediaType.empty())
        return base::hasSuffix(path, ".xhtml") || base::hasSuffix(path, ".html") || base::hasSuffix(path, ".htm");
    return mediaType == "application/xhtml+xml" || mediaType == "image/svg+xml" || mediaType == "text/html";
}

base::Error malformed(const std::string& what)
{
    return makeBookError(BookError::Malformed, "The EPUB book is malformed: " + what);
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view name)
{
    for (auto candidate : node.children()) {
        if (candidate.type() == pugi::node_element && xmlLocalName(candidate.name()) == name)
            return candidate;
    }
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& node, std::string_view name)
{
    std::vector<pugi::xml_node> result;
    for (auto candidate : node.children()) {
        if (candidate.type() == pugi::node_element && xmlLocalName(candidate.name()) == name)
            result.push_back(candidate);
    }
    return result;
}

void collectDescendants(const pugi::xml_node& node, std::string_view name, std::vector<pugi::xml_node>& into)
{
    walkXmlTree(node, [&](const pugi::xml_node& candidate, size_t) {
        if (candidate.type() != pugi::node_element)
            return false;
        if (xmlLocalName(candidate.name()) == name)
            into.push_back(candidate);
        return true;
    });
}

namespace {

// The text of a node and the alternative texts of the pictures among it, each where it stands,
// its white space collapsed as a reader sees it.
std::string collectedText(const pugi::xml_node& node, bool withPictures)
{
    std::string result;
    bool afterPicture = false;
    walkXmlTree(node, [&](const pugi::xml_node& part, size_t) {
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
            result += part.value();
            afterPicture = false;
        }
        if (part.type() != pugi::node_element)
            return false;
        if (withPictures && xmlLocalName(part.name()) == "img") {
            // Pictures side by side read as separate words.
            std::string alt = base::trimWhitespaceAndNewlines(std::string(part.attribute("alt").value()));
            if (!alt.empty()) {
                result += (afterPicture ? " " : "") + alt;
                afterPicture = true;
            }
        }
        return true;
    });
    // Collapse the white space of the markup.
    std::string collapsed;
    bool space = false;
    for (char c : base::trimWhitespaceAndNewlines(result)) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = true;
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        collapsed += c;
    }
    // A title or label in another encoding's bytes reaches the host as text it can show.
    if (!base::isValidUtf8(collapsed))
        return base::validUtf8BySequence(collapsed);
    return collapsed;
}

} // namespace

std::string nodeText(const pugi::xml_node& node)
{
    return collectedText(node, false);
}

// A contents label: its text, with a picture in it (the whole label, or a word of it) read as
// its alternative text where it stands.
std::string labelText(const pugi::xml_node& label)
{
    return collectedText(label, true);
}

bool hasToken(std::string_view list, std::string_view token)
{
    // Every item of a manifest is asked several times: the parts are compared where they lie.
    size_t start = 0;
    for (;;) {
        size_t space = list.find(' ', start);
        if (list.substr(start, space == std::string_view::npos ? space : space - start) == token)
            return true;
        if (space == std::string_view::npos)
            return false;
        start = space + 1;
    }
}

base::Result<pugi::xml_document*> parseXml(pugi::xml_document& document, const std::string& content, const std::string& what)
{
    auto parsed = document.load_buffer(content.data(), content.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return malformed(what + " cannot be parsed (" + parsed.description() + ")");
    return &document;
}

// For the navigation documents, which a book can do without: unreadable is the same as absent.
bool loadOptionalXml(pugi::xml_document& document, EpubLoadState& state, const std::string& path)
{
    auto content = state.readFile(path);
    if (!content.ok())
        return false;
    const auto& text = content.value();
    return bool(document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto));
}

} // namespace companion::epub_detail
