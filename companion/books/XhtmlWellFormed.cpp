/*
 * Checks whether XHTML markup is well formed, in two ways. WellFormednessPass scans from each '<'
 * and skips comments, CDATA, processing instructions and declarations. It keeps a stack of open
 * element names, so each end tag must match the innermost open start tag. The first fault becomes
 * a "line N: …" message through faultAtLine, and the scan gives up once more start tags than a
 * limit are seen. xhtmlReadingProblem instead parses with pugixml, checking tag pairing first and
 * retrying once with void elements closed.
 */
#include "companion/books/XhtmlWellFormed.h"

#include "companion/books/XhtmlRepair.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace companion {

namespace {

bool isWellFormednessSpace(char c)
{
    // Only the four whitespace characters XML allows between markup; other control characters
    // count as part of a name.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A name's first character as XML takes it: a letter, '_', ':' or any character past ASCII.
bool startsXmlName(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' || byte >= 0x80;
}

// Any byte not listed here, including digits, '-' and '.', continues a name.
bool endsXmlName(char c)
{
    return isWellFormednessSpace(c) || c == '>' || c == '/' || c == '=' || c == '"' || c == '\'' || c == '<';
}

class WellFormednessPass {
public:
    WellFormednessPass(std::string_view markup, size_t maxElements)
        : m_markup(markup)
        , m_maxElements(maxElements)
    {
    }

    // True only when run stopped at the start-tag limit; run then returns no problem, since any
    // earlier problem would already have ended the scan.
    bool pastElements() const { return m_pastElements; }

    std::optional<std::string> run()
    {
        size_t at = 0;
        // Each branch returns the index just past what it consumed, or stop once it has recorded a
        // problem or reached the limit.
        while ((at = m_markup.find('<', at)) != std::string_view::npos) {
            const std::string_view rest = m_markup.substr(at);
            if (rest.starts_with("<!--"))
                at = skipPast(at, "-->", "a comment is not closed");
            else if (rest.starts_with("<![CDATA["))
                at = skipPast(at, "]]>", "a CDATA section is not closed");
            else if (rest.starts_with("<?"))
                at = skipPast(at, "?>", "a processing instruction is not closed");
            else if (rest.starts_with("<!"))
                at = skipDeclaration(at);
            else if (rest.starts_with("</"))
                at = endTag(at);
            else
                at = startTag(at);
            // Stop at once: stop is npos, and the rest of the markup is not checked after the
            // first fault.
            if (m_problem || m_pastElements)
                return m_problem;
        }
        // Only the innermost unclosed element is named, reported at the end of the text; for
        // "<a><b>" the message is "<b> is never closed".
        if (!m_open.empty()) {
            // Appended piece by piece: gcc 12 warns falsely of overlap on `"<" + std::string(...)`.
            std::string what("<");
            what.append(m_open.back()).append("> is never closed");
            fail(m_markup.size(), what);
        }
        return m_problem;
    }

private:
    static constexpr size_t stop = std::string_view::npos;

    // Keeps only the first problem and returns stop, so callers can end with `return fail(...)`.
    size_t fail(size_t at, const std::string& what)
    {
        if (!m_problem)
            m_problem = faultAtLine(m_markup, at, what);
        return stop;
    }

    size_t skipPast(size_t at, std::string_view end, const char* unclosed)
    {
        const size_t found = m_markup.find(end, at);
        // The search starts at the '<' itself. For "<!--x-->" at 0, "-->" is found at 5 and
        // scanning resumes at 8.
        return found == stop ? fail(at, unclosed) : found + end.size();
    }

    // <!DOCTYPE …>, with an internal subset in brackets.
    size_t skipDeclaration(size_t at)
    {
        // Brackets are counted so a '>' inside the internal subset does not end the declaration,
        // as in "<!DOCTYPE x [<!ENTITY a 'b'>]>".
        size_t depth = 0;
        for (size_t index = at + 2; index < m_markup.size(); ++index) {
            const char c = m_markup[index];
            if (c == '[')
                ++depth;
            else if (c == ']' && depth > 0)
                --depth;
            else if (c == '>' && depth == 0)
                return index + 1;
        }
        return fail(at, "a declaration is not closed");
    }

    size_t nameEnd(size_t from) const
    {
        size_t index = from;
        while (index < m_markup.size() && !endsXmlName(m_markup[index]))
            ++index;
        return index;
    }

    size_t skipSpaces(size_t from) const
    {
        while (from < m_markup.size() && isWellFormednessSpace(m_markup[from]))
            ++from;
        return from;
    }

    size_t endTag(size_t at)
    {
        const size_t start = at + 2;
        const size_t end = nameEnd(start);
        const std::string_view name = m_markup.substr(start, end - start);
        const size_t close = skipSpaces(end);
        // An end tag may hold only a name and optional spaces before '>'; anything else, such as
        // an attribute, is a fault.
        if (name.empty() || close >= m_markup.size() || m_markup[close] != '>')
            return fail(at, "an end tag is not written as one");
        // End tags of void elements are accepted without touching the stack, because their start
        // tags are never pushed.
        if (isVoidElement(name))
            return close + 1;
        if (m_open.empty())
            return fail(at, "the end tag </" + std::string(name) + "> closes no element");
        if (m_open.back() != name)
            return fail(at, "the end tag </" + std::string(name) + "> closes <" + std::string(m_open.back()) + ">");
        m_open.pop_back();
        return close + 1;
    }

    size_t startTag(size_t at)
    {
        const size_t start = at + 1;
        if (start >= m_markup.size() || !startsXmlName(m_markup[start]))
            return fail(at, "a '<' starts no tag");
        // Counted before the tag is read, so exceeding the limit ends the scan without a problem,
        // even when this tag is malformed.
        if (++m_startTags > m_maxElements) {
            m_pastElements = true;
            return stop;
        }
        const size_t end = nameEnd(start);
        const std::string_view name = m_markup.substr(start, end - start);
        size_t index = end;
        while (true) {
            index = skipSpaces(index);
            if (index >= m_markup.size())
                return fail(at, "the tag <" + std::string(name) + "> is not closed");
            if (m_markup[index] == '>') {
                // The stack holds views into m_markup, so the markup must outlive the pass.
                if (!isVoidElement(name))
                    m_open.push_back(name);
                return index + 1;
            }
            // A self-closing tag "<x/>" opens nothing.
            if (m_markup[index] == '/' && index + 1 < m_markup.size() && m_markup[index + 1] == '>')
                return index + 2;
            // An attribute: a name, '=', a quoted value.
            const size_t attributeEnd = nameEnd(index);
            if (attributeEnd == index || !startsXmlName(m_markup[index]))
                return fail(index, "the tag <" + std::string(name) + "> holds something that is no attribute");
            const std::string attribute(m_markup.substr(index, attributeEnd - index));
            index = skipSpaces(attributeEnd);
            if (index >= m_markup.size() || m_markup[index] != '=')
                return fail(index, "the attribute " + attribute + " of <" + std::string(name) + "> has no value");
            index = skipSpaces(index + 1);
            if (index >= m_markup.size() || (m_markup[index] != '"' && m_markup[index] != '\''))
                return fail(index, "the value of the attribute " + attribute + " of <" + std::string(name) + "> is not quoted");
            // The value ends at the next quote of the same kind, so "a='x\"y'" is accepted;
            // nothing else in the value is checked.
            const size_t quote = m_markup.find(m_markup[index], index + 1);
            if (quote == stop)
                return fail(index, "the value of the attribute " + attribute + " is not closed");
            index = quote + 1;
        }
    }

    std::string_view m_markup;
    size_t m_maxElements;
    size_t m_startTags = 0;
    bool m_pastElements = false;
    std::vector<std::string_view> m_open;
    std::optional<std::string> m_problem;
};

} // namespace

// pastElements may be null; when given, it tells the caller whether a missing problem means the
// whole markup was checked.
std::optional<std::string> xhtmlWellFormednessProblem(std::string_view markup, size_t maxElements, bool* pastElements)
{
    WellFormednessPass pass(markup, maxElements);
    auto problem = pass.run();
    if (pastElements)
        *pastElements = pass.pastElements();
    return problem;
}

std::optional<std::string> xhtmlReadingProblem(std::string_view markup)
{
    // Offsets in any message refer to this replaced text, not to the markup passed in.
    const std::string replaced = replaceHtmlEntities(markup);
    pugi::xml_document parsed;
    // Tags that certainly do not pair are answered without the parser, as the chapter reader
    // answers them: a million unclosed elements would otherwise be built as nodes first.
    auto parse = [&parsed](const std::string& text) {
        // parse_ws_pcdata keeps whitespace-only text between tags as nodes.
        constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
        if (auto failed = tagsThatCannotPair(text))
            return *failed;
        return parsed.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    };
    auto result = parse(replaced);
    if (result)
        return std::nullopt;
    // A negative offset is clamped to 0. The message comes from this first attempt, so it
    // describes the text before void elements are closed.
    std::string problem = faultAtLine(replaced, static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)), result.description());
    // The markup is accepted if closing its void elements lets it parse; otherwise the first
    // attempt's message is kept.
    if (parse(closeVoidElements(replaced)))
        return std::nullopt;
    return problem;
}

std::optional<pugi::xml_parse_result> tagsThatCannotPair(std::string_view markup)
{
    return tagsThatCannotPair(readXmlTags(markup));
}

std::optional<pugi::xml_parse_result> tagsThatCannotPair(const XmlTagReading& read)
{
    if (!read.mismatch)
        return std::nullopt;
    // A mismatch is reported as pugixml's end-element-mismatch status at the reader's offset, so
    // callers handle it like a parser failure.
    pugi::xml_parse_result failed;
    failed.status = pugi::status_end_element_mismatch;
    failed.offset = static_cast<ptrdiff_t>(*read.mismatch);
    return failed;
}

std::string faultAtLine(std::string_view text, size_t offset, std::string_view description)
{
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
    return "line " + std::to_string(1 + std::count(text.begin(), end, '\n')) + ": " + std::string(description);
}

} // namespace companion
