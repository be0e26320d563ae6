// End tags naming nothing the HTML parser can have open, left out of a chapter before it is
// parsed. The pass reads the markup's extents as the parser reads them (tags, their quoted
// values, comments, a script's text) and stops leaving anything out wherever the two readings
// could part.

#include "companion/books/XhtmlStrayEndTags.h"

#include <functional>
#include <string>
#include <unordered_set>

namespace companion {

namespace {

// The parser's blanks: no form feed among them.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A tag's or attribute's name as the parser reads one: its first character, and the rest.
bool startsName(char c)
{
    return isLetter(c) || c == '_' || c == ':' || c == '.';
}

bool isNameCharacter(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
}

// The parser keeps a name's first hundred characters and reads the rest as what follows it.
constexpr size_t longestName = 100;

// Names of elements the parser opens without a start tag (a paragraph around text at the top,
// the page's own), and end tags it may read as more than a close (`</p>`, `</br>`).
bool isAlwaysKept(std::string_view name)
{
    return name == "html" || name == "head" || name == "body" || name == "p" || name == "br";
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() < lower.size())
        return false;
    for (size_t at = 0; at < lower.size(); ++at) {
        const char c = text[at];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != lower[at])
            return false;
    }
    return true;
}

class Pass {
public:
    explicit Pass(std::string_view markup)
        : m_markup(markup)
    {
    }

    StrayEndTags run()
    {
        m_result.markup.reserve(m_markup.size());
        size_t at = 0;
        while (at < m_markup.size()) {
            const size_t open = m_markup.find('<', at);
            readText(at, open == std::string_view::npos ? m_markup.size() : open);
            if (open == std::string_view::npos)
                break;
            const size_t next = readMarkup(open);
            if (next == std::string_view::npos)
                break;
            at = next;
        }
        m_result.markup.append(m_markup.substr(m_copiedTo));
        return std::move(m_result);
    }

private:
    // What the text since the last tag held: the parser opens a paragraph for text outside
    // every element, or directly in the page or its head, unless that text is blanks alone
    // ending where a tag (or the document) begins.
    enum class Text { None, Blanks, Words };

    size_t size() const { return m_markup.size(); }

    void readText(size_t from, size_t to)
    {
        for (size_t at = from; at < to && m_text != Text::Words; ++at)
            m_text = isBlank(m_markup[at]) ? Text::Blanks : Text::Words;
        m_contentBegun = m_contentBegun || m_text == Text::Words;
    }

    size_t skipBlanks(size_t at) const
    {
        while (at < size() && isBlank(m_markup[at]))
            ++at;
        return at;
    }

    size_t nameEnd(size_t at) const
    {
        while (at < size() && isNameCharacter(m_markup[at]))
            ++at;
        return at;
    }

    std::string_view lowered(size_t from, size_t to)
    {
        m_name.clear();
        for (size_t at = from; at < to && m_name.size() < longestName; ++at) {
            const char c = m_markup[at];
            m_name += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
        }
        return m_name;
    }

    // The markup starting at `open` ('<') read as the parser reads it; where reading goes on,
    // or npos once the rest is to be left as it is.
    size_t readMarkup(size_t open)
    {
        const char next = open + 1 < size() ? m_markup[open + 1] : '\0';
        if (next == '/')
            return readEndTag(open);
        if (next == '!')
            return readDeclaration(open);
        if (next == '?')
            return readInstruction(open);
        if (isLetter(next))
            return readStartTag(open);
        if (next == '_' || next == ':')
            return npos;
        // A '<' that starts no tag is text the parser may give without opening a paragraph for
        // it, and the text after it begins anew.
        if (m_text != Text::Words)
            m_text = Text::None;
        m_contentBegun = true;
        return open + 1;
    }

    size_t readDeclaration(size_t open)
    {
        const std::string_view rest = m_markup.substr(open);
        if (rest.starts_with("<!--")) {
            const size_t end = m_markup.find("-->", open + 4);
            if (end == std::string_view::npos)
                return npos;
            // Comments closed at once, or by "--!>", end where parsers' versions differ.
            const std::string_view body = m_markup.substr(open + 4, end - open - 4);
            if (body.starts_with('>') || body.starts_with("->")
                || body.find("--!>") != std::string_view::npos)
                return npos;
            m_text = Text::None;
            return end + 3;
        }
        if (!equalsIgnoringCase(rest.substr(2), "doctype"))
            return npos;
        // A doctype's quoted literals are read whole: certain only where each closes before
        // its '>'.
        for (size_t at = open + 9; at < size(); ++at) {
            const char c = m_markup[at];
            if (c == '>') {
                m_text = Text::None;
                return at + 1;
            }
            if (c == '"' || c == '\'') {
                const size_t close = m_markup.find(c, at + 1);
                if (close == std::string_view::npos
                    || m_markup.substr(at, close - at).find('>') != std::string_view::npos)
                    return npos;
                at = close;
            }
        }
        return npos;
    }

    size_t readInstruction(size_t open)
    {
        const size_t end = m_markup.find('>', open);
        if (open + 2 >= size() || !isLetter(m_markup[open + 2]) || end == std::string_view::npos
            || m_markup[end - 1] != '?')
            return npos;
        m_text = Text::None;
        return end + 1;
    }

    // A start tag's extent as the parser reads it: attributes with a value quoted, unquoted or
    // none, anything else skipped to a blank or the tag's end.
    size_t readStartTag(size_t open)
    {
        const size_t nameStart = open + 1;
        size_t at = nameEnd(nameStart);
        if (at - nameStart > longestName)
            return npos;
        const std::string_view name = m_markup.substr(nameStart, at - nameStart);
        const std::string_view rawName = name.size() == 6 && equalsIgnoringCase(name, "script") ? "script"
            : name.size() == 5 && equalsIgnoringCase(name, "style")                             ? "style"
                                                                                                : "";
        const bool rawText = !rawName.empty();
        at = skipBlanks(at);
        while (true) {
            if (at >= size())
                return npos;
            const char c = m_markup[at];
            if (c == '>' || (c == '/' && at + 1 < size() && m_markup[at + 1] == '>'))
                break;
            if (startsName(c)) {
                const size_t end = nameEnd(at);
                if (end - at > longestName)
                    return npos;
                at = skipBlanks(end);
                if (at < size() && m_markup[at] == '=') {
                    at = skipBlanks(at + 1);
                    if (at < size() && (m_markup[at] == '"' || m_markup[at] == '\'')) {
                        const size_t close = m_markup.find(m_markup[at], at + 1);
                        if (close == std::string_view::npos)
                            return npos;
                        at = close + 1;
                    } else {
                        while (at < size() && !isBlank(m_markup[at]) && m_markup[at] != '>')
                            ++at;
                    }
                }
            } else {
                while (at < size() && !isBlank(m_markup[at]) && m_markup[at] != '>'
                    && !(m_markup[at] == '/' && at + 1 < size() && m_markup[at + 1] == '>'))
                    ++at;
            }
            at = skipBlanks(at);
        }
        m_text = Text::None;
        m_contentBegun = true;
        const bool closed = m_markup[at] == '/';
        at += closed ? 2 : 1;
        if (!rawText || closed)
            return at;
        // A script's or style's text runs to the first "</" followed by its name, in any case;
        // that end tag is read as one that must name it.
        for (size_t end = m_markup.find("</", at); end != std::string_view::npos;
             end = m_markup.find("</", end + 2)) {
            if (equalsIgnoringCase(m_markup.substr(end + 2), rawName)) {
                m_rawTextEnd = rawName;
                return end;
            }
        }
        return npos;
    }

    size_t readEndTag(size_t open)
    {
        const size_t nameStart = open + 2;
        if (nameStart >= size() || !startsName(m_markup[nameStart]))
            return npos;
        const size_t end = m_markup.find('>', nameEnd(nameStart));
        if (end == std::string_view::npos)
            return npos;
        const std::string_view name = lowered(nameStart, nameEnd(nameStart));
        if (!m_rawTextEnd.empty()) {
            if (name != m_rawTextEnd)
                return npos;
            m_rawTextEnd = {};
        } else if (m_contentBegun && !isAlwaysKept(name) && !opened(name, open)) {
            // Blanks before it joined to text after it would be read as text, not blanks.
            const bool endsBlanks = m_text != Text::Blanks || end + 1 == size() || m_markup[end + 1] == '<';
            if (endsBlanks && !joinsMarkup(open)) {
                m_result.markup.append(m_markup.substr(m_copiedTo, open - m_copiedTo));
                m_copiedTo = end + 1;
                ++m_result.dropped;
                return end + 1;
            }
        }
        m_text = Text::None;
        m_contentBegun = true;
        return end + 1;
    }

    // Whether the text before `open` would run on into what follows once the end tag at `open`
    // is left out: a '<' then starting a tag, a reference begun ("&am" then "p;").
    bool joinsMarkup(size_t open) const
    {
        size_t at = open;
        while (at > 0 && (isNameCharacter(m_markup[at - 1]) || m_markup[at - 1] == '#'))
            --at;
        return at > 0 && (m_markup[at - 1] == '&' || (at == open && m_markup[at - 1] == '<'));
    }

    // Whether a start tag before `before` names `name`: every '<' and name counted, wherever it
    // stands (a comment, a script, a value), so no element the parser opened is missed.
    bool opened(std::string_view name, size_t before)
    {
        if (m_startNames.contains(name))
            return true;
        const std::string wanted(name);
        for (size_t at = m_markup.find('<', m_namesReadTo); at != std::string_view::npos && at < before;
             at = m_markup.find('<', at + 1)) {
            if (at + 1 >= size() || !startsName(m_markup[at + 1]))
                continue;
            if (const std::string_view found = lowered(at + 1, nameEnd(at + 1));
                !m_startNames.contains(found))
                m_startNames.emplace(found);
        }
        m_namesReadTo = before;
        return m_startNames.contains(wanted);
    }

    static constexpr size_t npos = std::string_view::npos;

    std::string_view m_markup;
    StrayEndTags m_result;
    size_t m_copiedTo = 0;
    Text m_text = Text::None;
    // Blanks before the first element or word are skipped, between the doctype, comments and
    // instructions there too: an end tag there, which ends that, is kept.
    bool m_contentBegun = false;
    std::string_view m_rawTextEnd;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };
    std::unordered_set<std::string, NameHash, std::equal_to<>> m_startNames;
    size_t m_namesReadTo = 0;
    std::string m_name;
};

} // namespace

StrayEndTags dropStrayEndTags(std::string_view markup)
{
    return Pass(markup).run();
}

} // namespace companion
