#include "companion/books/XhtmlAtRules.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace companion {

namespace {
// Named apart from the other sheet readers' helpers, which share a unity batch with these.
namespace cssconditions {

// Parentheses within parentheses past this many are not read: the condition fails, so a
// hostile prelude costs a bounded number of readings of itself.
constexpr int deepestCondition = 32;

// A condition's answer. A media feature the reader cannot answer is neither true nor false,
// and neither is its negation: a query holding one does not match.
enum class Truth { False, True, Unknown };

Truth negated(Truth truth)
{
    return truth == Truth::Unknown ? Truth::Unknown : truth == Truth::True ? Truth::False : Truth::True;
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Where the parenthesis opening at `open` closes, or npos when it never does.
size_t closingParenthesis(std::string_view text, size_t open)
{
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        if (text[at] == '(')
            ++depth;
        else if (text[at] == ')' && --depth == 0)
            return at;
    }
    return std::string_view::npos;
}

// The next piece of a condition, taken off the front of `text`: a parenthesised group (with
// its parentheses), a function with its arguments, or a word. Empty when nothing is left or
// a parenthesis never closes.
std::string_view takePiece(std::string_view& text)
{
    text = trim(text);
    if (text.empty())
        return {};
    size_t end = 0;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '(')
        ++end;
    if (end < text.size() && text[end] == '(') {
        size_t close = closingParenthesis(text, end);
        if (close == std::string_view::npos) {
            text = {};
            return {};
        }
        end = close + 1;
    }
    std::string_view piece = text.substr(0, end);
    text.remove_prefix(end);
    return piece;
}

using Leaf = Truth (*)(std::string_view inside);

Truth condition(std::string_view text, Leaf leaf, int depth);

// A parenthesised group: a condition of its own, or what the leaf answers. Anything else (a
// function such as selector(), a bare word) is false.
Truth group(std::string_view piece, Leaf leaf, int depth)
{
    if (piece.size() < 2 || piece.front() != '(' || piece.back() != ')')
        return Truth::False;
    std::string_view inside = trim(piece.substr(1, piece.size() - 2));
    std::string first = lowered(inside.substr(0, 4));
    if (inside.starts_with('(') || first == "not " || first == "not(")
        return condition(inside, leaf, depth + 1);
    return leaf(inside);
}

// "not G", or groups joined all by "and" or all by "or"; a mix of both, or a condition past
// the depth read, is false.
Truth condition(std::string_view text, Leaf leaf, int depth)
{
    if (depth > deepestCondition)
        return Truth::False;
    std::string_view piece = takePiece(text);
    if (lowered(piece) == "not") {
        // What is no group at all (a parenthesis never closed) is false, and so is its "not".
        std::string_view operand = takePiece(text);
        if (operand.empty())
            return Truth::False;
        Truth truth = negated(group(operand, leaf, depth));
        return trim(text).empty() ? truth : Truth::False;
    }
    Truth truth = group(piece, leaf, depth);
    std::string joiner;
    while (!trim(text).empty()) {
        std::string word = lowered(takePiece(text));
        if ((word != "and" && word != "or") || (!joiner.empty() && word != joiner))
            return Truth::False;
        joiner = word;
        std::string_view operand = takePiece(text);
        if (operand.empty())
            return Truth::False;
        Truth next = group(operand, leaf, depth);
        if (joiner == "and")
            truth = truth == Truth::False || next == Truth::False ? Truth::False
                : truth == Truth::Unknown || next == Truth::Unknown ? Truth::Unknown
                                                                     : Truth::True;
        else
            truth = truth == Truth::True || next == Truth::True ? Truth::True
                : truth == Truth::Unknown || next == Truth::Unknown ? Truth::Unknown
                                                                     : Truth::False;
    }
    return truth;
}

// The chapter's rules are read once, before any page is laid out, and serve every page size
// and turn of the screen; so what needs the page's size (width, height, their ratio, the
// orientation) is not known and its rules are not read, leaving the book's rules around them
// for every page. A reading screen shows colour and hovers with nothing; the reader's own
// themes stand for a dark scheme, so the book's light rules are the ones read.
Truth mediaFeature(std::string_view inside)
{
    std::string text = lowered(inside);
    size_t colon = text.find(':');
    std::string name(trim(std::string_view(text).substr(0, colon)));
    std::string value = colon == std::string::npos ? std::string() : std::string(trim(std::string_view(text).substr(colon + 1)));
    if (name == "prefers-color-scheme")
        return value == "light" ? Truth::True : value == "dark" ? Truth::False : Truth::Unknown;
    if (colon == std::string::npos) {
        if (name == "color")
            return Truth::True;
        if (name == "monochrome" || name == "hover" || name == "grid")
            return Truth::False;
    }
    return Truth::Unknown;
}

// The properties whose declarations the reader reads (XhtmlStyle.cpp and the readers it
// hands declarations to).
bool honoured(std::string_view property)
{
    static constexpr std::string_view names[] = { "background", "background-color", "border-collapse", "break-after",
        "break-before", "clear", "color", "direction", "display", "float", "font-family", "font-size", "font-style",
        "font-variant", "font-variant-caps", "font-weight", "height", "line-height", "list-style", "list-style-position",
        "list-style-type", "margin", "margin-top", "margin-right", "margin-bottom", "margin-left", "max-width", "padding",
        "padding-top", "padding-right", "padding-bottom", "padding-left", "page-break-after", "page-break-before",
        "text-align", "text-decoration", "text-decoration-color", "text-decoration-line", "text-decoration-style",
        "text-decoration-thickness", "text-indent", "text-transform", "visibility", "white-space", "width" };
    return std::find(std::begin(names), std::end(names), property) != std::end(names);
}

Truth supportsFeature(std::string_view inside)
{
    size_t colon = inside.find(':');
    if (colon == std::string_view::npos || trim(inside.substr(colon + 1)).empty())
        return Truth::False;
    return honoured(lowered(trim(inside.substr(0, colon)))) ? Truth::True : Truth::False;
}

} // namespace cssconditions
} // namespace

bool cssMediaMatches(std::string_view queries)
{
    using cssconditions::condition;
    using cssconditions::lowered;
    using cssconditions::mediaFeature;
    using cssconditions::takePiece;
    using cssconditions::trim;
    using cssconditions::Truth;
    // No query at all is every medium; otherwise any one of the list matching.
    if (trim(queries).empty())
        return true;
    int nesting = 0;
    size_t start = 0;
    for (size_t at = 0; at <= queries.size(); ++at) {
        if (at < queries.size() && queries[at] == '(')
            ++nesting;
        else if (at < queries.size() && queries[at] == ')')
            nesting = std::max(0, nesting - 1);
        if (at < queries.size() && (queries[at] != ',' || nesting > 0))
            continue;
        std::string_view query = queries.substr(start, at - start);
        start = at + 1;
        std::string_view rest = query;
        std::string word = lowered(takePiece(rest));
        bool inverted = false;
        if (word == "not" || word == "only") {
            std::string_view after = rest;
            std::string next = lowered(takePiece(after));
            // "not (feature)" is a condition; "not screen" and "only screen" name a medium.
            if (!next.empty() && next.front() != '(') {
                inverted = word == "not";
                word = next;
                rest = after;
            } else if (word == "only") {
                continue;
            }
        }
        Truth truth;
        if (word.empty() || word.front() == '(' || word == "not") {
            truth = condition(query, mediaFeature, 0);
        } else {
            truth = word == "all" || word == "screen" ? Truth::True : Truth::False;
            if (!trim(rest).empty()) {
                if (lowered(takePiece(rest)) != "and")
                    continue;
                Truth features = condition(rest, mediaFeature, 0);
                if (truth == Truth::True)
                    truth = features;
            }
        }
        if (truth != Truth::Unknown && (truth == Truth::True) != inverted)
            return true;
    }
    return false;
}

bool cssSupports(std::string_view test)
{
    return cssconditions::condition(test, cssconditions::supportsFeature, 0) == cssconditions::Truth::True;
}

CssAtRuleBlock cssAtRuleBlock(std::string_view prelude)
{
    using cssconditions::lowered;
    if (!prelude.starts_with('@'))
        return CssAtRuleBlock::PassOver;
    prelude.remove_prefix(1);
    size_t end = 0;
    while (end < prelude.size() && (std::isalnum(static_cast<unsigned char>(prelude[end])) || prelude[end] == '-'))
        ++end;
    std::string name = lowered(prelude.substr(0, end));
    std::string_view rest = prelude.substr(end);
    if (name == "media")
        return cssMediaMatches(rest) ? CssAtRuleBlock::Read : CssAtRuleBlock::PassOver;
    if (name == "supports")
        return cssSupports(rest) ? CssAtRuleBlock::Read : CssAtRuleBlock::PassOver;
    return CssAtRuleBlock::PassOver;
}

} // namespace companion
