// The tree a broken chapter is read into is built from the HTML parser's events; it must be
// the tree the parser's own tree builder makes of the same bytes (which the reader was built
// on, and whose text every stored position counts in), node for node: the text split where
// it splits, elements where it puts them, however broken the markup.

#include "companion/books/XhtmlHtmlTree.h"
#include "companion/books/XhtmlStrayEndTags.h"
#include "companion/books/XhtmlText.h"

#include "platform/media/Libxml2Library.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const media::Libxml2Library& libxml2()
{
    std::string error;
    const auto* library = media::libxml2Library(error);
    EXPECT_TRUE(library) << error;
    return *library;
}

std::string lowered(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// One line a node, indented by depth: elements with their attributes, each text node quoted.
// Names in lower case (an SVG's capitals are given back on our side only).
void dumpLine(std::string& out, size_t depth, std::string_view line)
{
    out.append(std::min<size_t>(depth, 64), ' ');
    out += line;
    out += '\n';
}

std::string dumpOurs(const pugi::xml_document& tree)
{
    std::string out;
    struct At {
        pugi::xml_node node;
        size_t depth;
    };
    std::vector<At> stack;
    for (auto child = tree.last_child(); child; child = child.previous_sibling())
        stack.push_back({ child, 0 });
    while (!stack.empty()) {
        const At at = stack.back();
        stack.pop_back();
        if (at.node.type() == pugi::node_pcdata) {
            dumpLine(out, at.depth, "\"" + std::string(at.node.value()) + "\"");
            continue;
        }
        std::string line = "<" + lowered(at.node.name());
        for (auto attribute : at.node.attributes())
            line += " " + lowered(attribute.name()) + "=[" + attribute.value() + "]";
        dumpLine(out, at.depth, line + ">");
        for (auto child = at.node.last_child(); child; child = child.previous_sibling())
            stack.push_back({ child, at.depth + 1 });
    }
    return out;
}

const char* characters(const xmlChar* read)
{
    return read ? reinterpret_cast<const char*>(read) : "";
}

std::string dumpParsers(const xmlDoc* parsed)
{
    std::string out;
    struct At {
        const xmlNode* node;
        size_t depth;
    };
    std::vector<At> stack;
    std::vector<const xmlNode*> children;
    const auto pushChildren = [&](const xmlNode* first, size_t depth) {
        children.clear();
        for (const xmlNode* child = first; child; child = child->next)
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back({ *child, depth });
    };
    pushChildren(parsed->children, 0);
    while (!stack.empty()) {
        const At at = stack.back();
        stack.pop_back();
        const xmlNode* node = at.node;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            dumpLine(out, at.depth, "\"" + std::string(characters(node->content)) + "\"");
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || !node->name)
            continue;
        std::string line = "<" + lowered(characters(node->name));
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            std::string value;
            for (const xmlNode* part = attribute->children; part; part = part->next)
                value += characters(part->content);
            line += " " + lowered(characters(attribute->name)) + "=[" + value + "]";
        }
        dumpLine(out, at.depth, line + ">");
        pushChildren(node->children, at.depth + 1);
    }
    return out;
}

constexpr int options = media::htmlReadingOptions | XML_PARSE_HUGE;

// The parser's own tree of `source`, read whole or in the parts a limited reading takes.
std::string parsersTree(const std::string& source, bool inParts)
{
    const auto& library = libxml2();
    htmlDocPtr parsed = nullptr;
    if (!inParts) {
        parsed = library.htmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, "UTF-8", options);
    } else {
        htmlParserCtxtPtr context
            = library.htmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
        library.htmlCtxtUseOptions(context, options);
        for (size_t at = 0; at < source.size(); at += companion::HtmlReadingLimit::partBytes) {
            const size_t part = std::min(companion::HtmlReadingLimit::partBytes, source.size() - at);
            library.htmlParseChunk(context, source.data() + at, static_cast<int>(part), at + part == source.size());
        }
        parsed = context->myDoc;
        context->myDoc = nullptr;
        library.htmlFreeParserCtxt(context);
    }
    if (!parsed)
        return {};
    std::string dump = dumpParsers(parsed);
    library.xmlFreeDoc(parsed);
    return dump;
}

std::string oursOf(const std::string& source, bool inParts)
{
    pugi::xml_document tree;
    companion::HtmlReadingLimit limit;
    limit.maxBlocks = SIZE_MAX - 1;
    companion::readHtmlTree(source, tree, inParts ? &limit : nullptr);
    return dumpOurs(tree);
}

// Markup broken in the ways books and hostile files break it, put together at random.
constexpr std::string_view pieces[] = { "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<span class=x>", "</span>",
    "<div>", "</div>", "<table>", "<tr>", "<td>", "</td>", "</table>", "<ul>", "<li>", "</ul>", "word ", " ", "\n",
    "  \n  ", "<!-- note -->", "<?target data?>", "<br>", "<img src=a.png alt='a'>", "<svg viewbox='0 0 1 1'>",
    "</svg>", "<lineargradient id=g>", "<epub:switch>", "</epub:switch>", "<a:b:c>", "<x:>", "<script>if (a < b) f();</script>",
    "<style>p { color: red }</style>", "&amp;", " & ", "&eacute;", "<html lang=en>", "<body class=y>", "</body>", "</html>",
    "<head>", "<title>t</title>", "</head>", "</x>", "<![CDATA[data]]>", "<h1>", "</h1>", "<pre>\n", "</pre>", "<select><option>o",
    "<textarea>t</textarea>", "<noscript>n</noscript>", "<font size=2>", "<dl><dt>t<dd>d", "<input checked disabled>",
    "<p id=a id=b>", "<a href=\"#n\">", "</a>", "<BLOCKQUOTE>", "<tt>", "<frameset>", "<meta charset=latin1>" };
constexpr std::string_view openings[] = { "", "<!DOCTYPE html>", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
    "<!-- first -->", "<?xml version=\"1.0\"?>", "<html><head></head><body>", "text before " };

std::string tagSoup(uint32_t& seed, size_t count)
{
    const auto next = [&seed](size_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>(seed >> 8) % range;
    };
    std::string soup(openings[next(std::size(openings))]);
    for (size_t piece = 0; piece < count; ++piece)
        soup += pieces[next(std::size(pieces))];
    return soup;
}

TEST(HtmlTreeEvents, TheTreeIsTheParsersOwnNodeForNode)
{
    struct Case {
        const char* name;
        std::string markup;
    };
    std::vector<Case> cases = {
        { "text split by a comment stays two", "<p>one<!-- c -->two</p>" },
        { "text and a script's data beside it", "<p>a<script>b</script>c<style>d</style>e" },
        { "blanks between blocks, in head and body", "<html> <head> <title>t</title> </head> <body> <p>a</p> \n <p>b</p> </body> </html>" },
        { "blanks in a strict page's body", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><body> <p>a</p> <div> </div> <b> </b>" },
        { "elements after the page has ended", "<html><body><p>a</p></body></html><p>after</p><div>more" },
        { "elements after the page has ended, with a doctype", "<!DOCTYPE html><html><body><p>a</body></html><p>after" },
        { "a comment first, elements after the end", "<!-- c --><html><body>a</body></html><p>after" },
        { "prefixed and odd names", "<body><epub:switch epub:type=x><svg:svg><a:b:c>t</a:b:c><x:>y</x:>" },
        { "the page's tags misplaced, with attributes", "<html a=1><body b=2><p>x<html c=3><body d=4>y<head>z" },
        { "attributes without values, twice, in capitals", "<body><INPUT CHECKED Value=v value=w><p ID=a id=b>t" },
        { "an svg closed, what follows no longer in it", "<body><svg viewbox='0 0 1 1'><lineargradient/></svg><lineargradient>t" },
        { "unclosed inline elements", "<body><p><b>w <i>w <span>w <b>w </p><p>next" },
        { "a table's structure implied", "<body><table><td>a<td>b<tr>c</table>d" },
    };
    uint32_t seed = 7;
    for (int soup = 0; soup < 400; ++soup)
        cases.push_back({ "tag soup", tagSoup(seed, 1 + soup % 120) });
    for (size_t at = 0; at < cases.size(); ++at) {
        SCOPED_TRACE(std::string(cases[at].name) + " #" + std::to_string(at) + ": " + cases[at].markup.substr(0, 300));
        // Text that is no UTF-8 is made so before either reads it; these are left as they are.
        const std::string expected = parsersTree(cases[at].markup, false);
        ASSERT_EQ(oursOf(cases[at].markup, false), expected);
    }
}

// Markup where end tags naming nothing open stand beside what the parser reads apart: blanks
// and text around them, references, end tags it treats as more than a close, quoted values,
// comments, a script's text, a doctype's literals, tables.
constexpr std::string_view strayPieces[] = { "</x>", "</Q>", "</zz >", "</x\n>", "</x y=1>", "</x a='>'>",
    "</q>", "</b2>", "</p>", "</br>", "</td>", "</tr>", "</li>", "</table>", "</body>", "</html>", "</head>",
    "</span>", "</div>", "</title>", "</script>", "</scriptx>", "</Style>", "<b>", "<i>", "<span>", "<div>",
    "<p>", "<table>", "<tr>", "<td>", "<li>", "<ul>", "w", "word ", " ", "\n", "  ", "\t", "&amp;", "&",
    " &nbsp; ", "&#32;", "<", "< ", "<3", "<.x>", ">", "<!-- </q> -->", "<!---->", "<?pi </q>?>",
    "<script>a</q>b</script>", "<style>p{}</zz></style>", "<script/>", "<title>t</q>u</title>",
    "<textarea></q></textarea>", "<a title=\"</q>\" href='>'>", "<img alt=</q>>", "<b c d=e f = 'g'>",
    "<b \"x>", "<b / c>", "<B>", "<I>", "<q>", "<zz>", "<head>", "<html>", "<body>", "<br>", "<br/>",
    "<xmp></q></xmp>", "<noscript></q></noscript>", "<select></q><option>o", "<pre>\n</q>\n</pre>",
    "<dl><dt></q>t", "<frameset>", "<font></q>", "</.x>", "</_q>" };
// Markup after which nothing more is left out, rarer.
constexpr std::string_view unsurePieces[]
    = { "<!-->", "<!--->", "<!-- a --!> b -->", "<!x </q> >", "<![CDATA[</q>]]>", "<?pi a>", "<a title=\"x",
          "<_x>", "<:x>", "</ x>", "</>", "</3>", "<scRipt></scriptx></q></script>" };
constexpr std::string_view strayOpenings[]
    = { "", "<!DOCTYPE html>", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
          "<!DOCTYPE x PUBLIC \"a>b\">", "<!doctype html system 'x'>", "<?xml version=\"1.0\"?>",
          "<html><head></head><body>", "<html> ", "<head> ", " ", "text " };

std::string straySoup(uint32_t& seed, size_t count)
{
    const auto next = [&seed](size_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>(seed >> 8) % range;
    };
    std::string soup(strayOpenings[next(std::size(strayOpenings))]);
    for (size_t piece = 0; piece < count; ++piece)
        soup += next(40) ? strayPieces[next(std::size(strayPieces))]
                         : unsurePieces[next(std::size(unsurePieces))];
    return soup;
}

TEST(HtmlTreeEvents, EndTagsNamingNothingLeftOutChangeNoNode)
{
    // Each case's end tags left out, and how many: the parser's own tree of what is left is
    // its tree of the whole markup, and so is the reader's.
    struct Case {
        const char* name;
        std::string markup;
        size_t dropped;
    };
    std::vector<Case> cases = {
        { "after a word", "<body><b>w </x>v", 1 },
        { "in capitals, with blanks and attributes", "<body><b>w </X ><i>v</Y a='1'>", 2 },
        { "a name written in any start tag before is kept", "<body><x></x></x><b>w </x>", 0 },
        { "a name first opened after it is not", "<body></x><x></x>", 1 },
        { "a name written in a comment counts as opened", "<body><!-- <x> --></x>", 0 },
        { "the page's own elements, p and br are kept", "<body></html></head></body></p></br>", 0 },
        { "blanks at the top joined to the text after are kept", "<html> </x>y", 0 },
        { "blanks before a tag", "<html> </x><p>y", 1 },
        { "blanks before a reference", "<html> </x>&amp;", 0 },
        { "blanks at the end", "<head> </x>", 1 },
        { "blanks after a word", "<body>a </x> b", 1 },
        { "a script's text", "<body><script>a</x>b</script></x>", 1 },
        { "a script closed in another case", "<body><SCRIPT>a</Script></x>", 1 },
        { "inside a quoted value", "<body><a title=\"</x>\">t</x>", 1 },
        { "an end tag whose '>' is in a quote", "<body>w</x a='>'>b", 1 },
        { "after a comment", "<body><!-- c --></x>t", 1 },
        { "after an unusual comment, nothing", "<body><!--></x>--></x>", 0 },
        { "after a doctype whose literal holds '>', nothing", "<!DOCTYPE x PUBLIC \"a>b</x>\"><body>w</x>",
            0 },
        { "after a doctype of plain literals",
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"x.dtd\"><body>w</x>", 1 },
        { "after an unclosed quote, nothing", "<body><a title=\"</x>", 0 },
        { "in a table", "<body><table><tr><td>a</x></td></tr></table>", 1 },
    };
    for (auto& testCase : cases)
        EXPECT_EQ(companion::dropStrayEndTags(testCase.markup).dropped, testCase.dropped) << testCase.name;
    uint32_t seed = 5;
    for (int soup = 0; soup < 600; ++soup)
        cases.push_back({ "stray soup", straySoup(seed, 1 + soup % 90), SIZE_MAX });
    size_t dropped = 0;
    for (size_t at = 0; at < cases.size(); ++at) {
        SCOPED_TRACE(
            std::string(cases[at].name) + " #" + std::to_string(at) + ": " + cases[at].markup.substr(0, 400));
        const auto repaired = companion::dropStrayEndTags(cases[at].markup);
        dropped += repaired.dropped;
        const std::string expected = parsersTree(cases[at].markup, false);
        ASSERT_EQ(parsersTree(repaired.markup, false), expected)
            << "left out: " << repaired.markup.substr(0, 400);
        ASSERT_EQ(oursOf(cases[at].markup, false), expected);
    }
    // The soups do leave end tags out, not only keep them all.
    EXPECT_GT(dropped, 1000u);
}

TEST(HtmlTreeEvents, UnclosedElementsAmongEndTagsNamingNothing)
{
    // Every end tag is left out, and the tree is the parser's, bold in bold to the end.
    std::string chapter = "<html><body><p>";
    for (int repeat = 0; repeat < 4000; ++repeat)
        chapter += repeat % 2 ? "<b>w </x>" : "<i>w\n</nothing>";
    const auto repaired = companion::dropStrayEndTags(chapter);
    EXPECT_EQ(repaired.dropped, 4000u);
    EXPECT_EQ(repaired.markup.find("</"), std::string::npos);
    EXPECT_EQ(oursOf(chapter, false), parsersTree(chapter, false));
}

TEST(HtmlTreeEvents, AChapterReadInPartsIsTheParsersOwnTreeToo)
{
    // Past a part's size, with a block limit, the chapter is read a part at a time; the parts'
    // seams fall inside tags and text.
    uint32_t seed = 11;
    std::string large = "<html><body>";
    while (large.size() < 3 * companion::HtmlReadingLimit::partBytes + 12345) {
        large += tagSoup(seed, 200);
        large += "<b>w </nothing>";
    }
    const std::string expected = parsersTree(large, true);
    ASSERT_FALSE(expected.empty());
    const std::string ours = oursOf(large, true);
    // Where the two part, not the whole of either.
    const auto parted = std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end());
    const size_t at = static_cast<size_t>(parted.first - ours.begin());
    const size_t from = at > 300 ? at - 300 : 0;
    EXPECT_TRUE(ours == expected) << "ours:\n" << ours.substr(from, 600) << "\nthe parser's:\n" << expected.substr(from, 600);
}

TEST(HtmlTreeEvents, TheBlockLimitStopsTheReadingAtItsPart)
{
    // Paragraphs under the body are counted as read: past the limit the reading stops, and no
    // tree is given; at the limit it is read whole.
    std::string paragraphs = "<html><body>";
    size_t count = 0;
    while (paragraphs.size() < 2 * companion::HtmlReadingLimit::partBytes) {
        paragraphs += "<p>word <b>bold ";
        ++count;
    }
    for (const size_t maxBlocks : { count, count - 1, size_t { 1000 } }) {
        SCOPED_TRACE(maxBlocks);
        pugi::xml_document tree;
        companion::HtmlReadingLimit limit;
        limit.maxBlocks = maxBlocks;
        const bool read = companion::readHtmlTree(paragraphs, tree, &limit);
        EXPECT_EQ(read, maxBlocks >= count);
        EXPECT_EQ(limit.overBlocks, maxBlocks < count);
        EXPECT_EQ(bool(tree.document_element()), read);
        if (maxBlocks == 1000) {
            // Stopped after its first part, not at the end.
            EXPECT_GT(limit.blocksRead, maxBlocks);
            EXPECT_LT(limit.blocksRead, count);
        } else {
            EXPECT_EQ(limit.blocksRead, count);
        }
    }
}

TEST(HtmlTreeEvents, UnclosedInlineElementsReadAsTheyAlwaysWere)
{
    // Each opened and never closed, so each inside the one before: the text and its emphasis
    // are those of the parser's nesting, however deep.
    std::string chapter = "<html><body><p>";
    constexpr std::string_view opened[] = { "<b>", "<i>", "<span>" };
    for (size_t element = 0; element < 3000; ++element) {
        chapter += opened[element % 3];
        chapter += "w ";
    }
    chapter += "</p><p>after</p>";
    EXPECT_EQ(oursOf(chapter, false), parsersTree(chapter, false));
    const auto read = companion::extractXhtmlText(chapter);
    ASSERT_TRUE(read.readAsHtml);
    EXPECT_EQ(read.text.substr(0, 6), "w w w ");
    EXPECT_NE(read.text.find("after"), std::string::npos);
    // Bold from the first word to the end of the paragraph, italic from the second.
    const auto over = [&read](size_t at) {
        lectoro::EPUBEmphasis found;
        for (const auto& run : read.emphasis) {
            if (run.start <= at && at < run.end)
                found = run;
        }
        return found;
    };
    EXPECT_TRUE(over(0).bold);
    EXPECT_FALSE(over(0).italic);
    EXPECT_TRUE(over(2).bold && over(2).italic);
    EXPECT_TRUE(over(read.text.find("after") - 3).italic);
    EXPECT_FALSE(over(read.text.find("after")).bold);
}

} // namespace
