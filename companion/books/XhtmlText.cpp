#include "companion/books/XhtmlText.h"

#include "companion/books/XmlTree.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <string>

namespace companion {

namespace {

bool isBlockElement(std::string_view name)
{
    static constexpr const char* blocks[] = { "p", "div", "section", "article", "aside", "header", "footer", "nav",
        "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd", "blockquote", "pre", "table", "tr",
        "td", "th", "figure", "figcaption", "br", "hr" };
    for (const char* block : blocks) {
        if (name == block)
            return true;
    }
    return false;
}

// 1 to 6 for h1 to h6, else 0.
int headingLevel(std::string_view name)
{
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return name[1] - '0';
    return 0;
}

bool isSkippedElement(std::string_view name)
{
    return name == "script" || name == "style" || name == "head" || name == "title";
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// What an element is to the text, from its name without a namespace prefix, in any case.
struct ElementKind {
    bool block = false;
    bool skipped = false;
    int headingLevel = 0;
};

// The longest name that is a block or skipped element ("blockquote", "figcaption").
constexpr size_t longestKnownName = 10;

// Lower-cases the local name of `name` into `buffer`; empty when it is longer than any name
// this file knows, as such an element is neither a block nor skipped.
std::string_view lowercaseLocalName(const char* name, char (&buffer)[longestKnownName])
{
    std::string_view view(name);
    auto colon = view.find(':');
    if (colon != std::string_view::npos)
        view = view.substr(colon + 1);
    if (view.size() > longestKnownName)
        return {};
    for (size_t index = 0; index < view.size(); ++index)
        buffer[index] = static_cast<char>(std::tolower(static_cast<unsigned char>(view[index])));
    return { buffer, view.size() };
}

ElementKind classify(const char* name)
{
    char buffer[longestKnownName];
    std::string_view local = lowercaseLocalName(name, buffer);
    return { isBlockElement(local), isSkippedElement(local), headingLevel(local) };
}

class TextBuilder {
public:
    void appendText(std::string_view text)
    {
        size_t index = 0;
        while (index < text.size()) {
            if (isSpace(static_cast<unsigned char>(text[index]))) {
                m_pendingSpace = !m_result.text.empty();
                ++index;
                continue;
            }
            if (m_pendingBreak && !m_result.text.empty())
                m_result.text += '\n';
            else if (m_pendingSpace && !m_result.text.empty())
                m_result.text += ' ';
            m_pendingBreak = m_pendingSpace = false;
            // A run of words apart by single spaces is written as it stands, in one append.
            size_t end = index + 1;
            while (end < text.size()) {
                if (!isSpace(static_cast<unsigned char>(text[end])))
                    ++end;
                else if (text[end] == ' ' && end + 1 < text.size() && !isSpace(static_cast<unsigned char>(text[end + 1])))
                    end += 2;
                else
                    break;
            }
            m_result.text.append(text.data() + index, end - index);
            index = end;
        }
    }

    void breakLine() { m_pendingBreak = true; }

    // Where content written next starts: after any separator still to be written.
    size_t nextOffset() const
    {
        size_t offset = m_result.text.size();
        if (!m_result.text.empty() && (m_pendingBreak || m_pendingSpace))
            offset += 1;
        return offset;
    }

    void anchor(std::string id) { m_result.anchors.emplace_back(std::move(id), nextOffset()); }

    // The shared walk keeps no recursion, so a chapter nested a million elements deep cannot
    // exhaust the stack; element names are classified in place, as a chapter has tens of
    // thousands of them.
    void walk(const pugi::xml_node& body)
    {
        walkXmlTree(
            body, [this](const pugi::xml_node& node, size_t depth) { return enter(node, depth); },
            [this](const pugi::xml_node& node, size_t) { leave(node); });
    }

    // A book keeps every chapter's text while it is open: the spare room growing it left goes.
    XhtmlText finish()
    {
        m_result.text.shrink_to_fit();
        m_result.blockStarts.shrink_to_fit();
        m_result.anchors.shrink_to_fit();
        return std::move(m_result);
    }

    // The text is at most about as long as the document it comes from.
    void reserve(size_t documentSize) { m_result.text.reserve(documentSize); }

    // A heading opens where its text will start and closes after its last character.
    void beginHeading(int level)
    {
        if (m_headingDepth++ == 0)
            m_headingStart = { nextOffset(), level };
    }
    void closeHeading()
    {
        if (m_headingDepth == 0 || --m_headingDepth > 0)
            return;
        if (m_result.text.size() > m_headingStart.first)
            m_result.headings.push_back({ m_headingStart.first, m_result.text.size(), m_headingStart.second });
    }

private:
    bool enter(const pugi::xml_node& child, size_t depthBelowBody)
    {
        auto type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            appendText(child.value());
            return false;
        }
        if (type != pugi::node_element)
            return false;
        ElementKind kind = classify(child.name());
        if (kind.skipped)
            return false;
        if (kind.block) {
            breakLine();
            if (depthBelowBody == 0) {
                ++m_result.topLevelBlocks;
                m_result.blockStarts.push_back(nextOffset());
            }
        }
        if (auto id = child.attribute("id"); id && *id.value())
            anchor(id.value());
        if (kind.headingLevel > 0)
            beginHeading(kind.headingLevel);
        return true;
    }

    void leave(const pugi::xml_node& element)
    {
        ElementKind kind = classify(element.name());
        if (kind.headingLevel > 0)
            closeHeading();
        if (kind.block)
            breakLine();
    }

    XhtmlText m_result;
    size_t m_headingDepth = 0;
    std::pair<size_t, int> m_headingStart { 0, 0 };
    bool m_pendingSpace = false;
    bool m_pendingBreak = false;
};

// The first element named body in document order, else the root element.
pugi::xml_node findBody(const pugi::xml_document& document)
{
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            char buffer[longestKnownName];
            if (lowercaseLocalName(node.name(), buffer) == "body")
                return node;
            if (auto first = node.first_child()) {
                node = first;
                continue;
            }
        }
        while (!node.next_sibling()) {
            node = node.parent();
            if (!node || node == document)
                return document.document_element();
        }
        node = node.next_sibling();
    }
    return document.document_element();
}

// HTML's named entities that XML does not know; XML would keep them as literal text.
std::string replaceHtmlEntities(std::string_view document)
{
    static constexpr std::pair<std::string_view, std::string_view> entities[] = { { "&nbsp;", "\xC2\xA0" },
        { "&mdash;", "\xE2\x80\x94" }, { "&ndash;", "\xE2\x80\x93" }, { "&hellip;", "\xE2\x80\xA6" },
        { "&copy;", "\xC2\xA9" }, { "&rsquo;", "\xE2\x80\x99" }, { "&lsquo;", "\xE2\x80\x98" },
        { "&ldquo;", "\xE2\x80\x9C" }, { "&rdquo;", "\xE2\x80\x9D" } };
    std::string result;
    result.reserve(document.size());
    size_t index = 0;
    while (index < document.size()) {
        size_t ampersand = document.find('&', index);
        if (ampersand == std::string_view::npos) {
            result.append(document.substr(index));
            break;
        }
        result.append(document.substr(index, ampersand - index));
        index = ampersand;
        bool replaced = false;
        for (auto [entity, utf8] : entities) {
            if (document.substr(index, entity.size()) == entity) {
                result += utf8;
                index += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += document[index++];
    }
    return result;
}

bool isVoidElement(std::string_view name)
{
    static constexpr const char* voids[] = { "br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr", "source" };
    for (const char* candidate : voids) {
        if (name == candidate)
            return true;
    }
    return false;
}

std::string tagName(std::string_view tag, size_t from)
{
    std::string name;
    for (size_t at = from; at < tag.size() && std::isalnum(static_cast<unsigned char>(tag[at])); ++at)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[at])));
    return name;
}

// HTML void elements written without a closing slash are the common reason a chapter fails
// to parse: close them, and drop stray end tags of void elements.
std::string closeVoidElements(std::string_view document)
{
    std::string repaired;
    repaired.reserve(document.size() + 64);
    size_t index = 0;
    while (index < document.size()) {
        auto open = document.find('<', index);
        repaired += document.substr(index, open == std::string_view::npos ? std::string_view::npos : open - index);
        if (open == std::string_view::npos)
            break;
        auto end = document.find('>', open);
        if (end == std::string_view::npos) {
            repaired += document.substr(open);
            break;
        }
        std::string_view tag = document.substr(open, end - open + 1);
        index = end + 1;
        if (tag.size() > 2 && tag[1] == '/') {
            if (!isVoidElement(tagName(tag, 2)))
                repaired += tag;
            continue;
        }
        if (isVoidElement(tagName(tag, 1)) && tag[tag.size() - 2] != '/') {
            repaired += tag.substr(0, tag.size() - 1);
            repaired += "/>";
            continue;
        }
        repaired += tag;
    }
    return repaired;
}

// The last resort: drop tags, keep text, treat closing block tags as line breaks.
XhtmlText stripTags(std::string_view document)
{
    TextBuilder builder;
    size_t index = 0;
    auto bodyStart = document.find("<body");
    if (bodyStart != std::string_view::npos)
        index = bodyStart;
    while (index < document.size()) {
        auto open = document.find('<', index);
        builder.appendText(document.substr(index, open == std::string_view::npos ? std::string_view::npos : open - index));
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

} // namespace

XhtmlText extractXhtmlText(std::string_view document)
{
    std::string source = replaceHtmlEntities(document);
    pugi::xml_document parsed;
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // Parsed in place: the copy above is ours, and the parser need not make another.
    auto result = parsed.load_buffer_inplace(source.data(), source.size(), options, pugi::encoding_utf8);
    if (!result) {
        // The failed parse may have written into the text; the repair starts again from it.
        source = closeVoidElements(replaceHtmlEntities(document));
        result = parsed.load_buffer(source.data(), source.size(), options, pugi::encoding_utf8);
        if (!result)
            return stripTags(source);
    }
    TextBuilder builder;
    builder.reserve(source.size());
    builder.walk(findBody(parsed));
    return builder.finish();
}

} // namespace companion
