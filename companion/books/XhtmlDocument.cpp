/*
 * Finds a chapter's body, gathers the style sheets it names, and reads the page size a
 * fixed-layout chapter gives. findBody, styleSheetOf and viewportOf each look at elements in
 * document order and treat body as the end of the head. styleSheetOf adds each inline style's text
 * and each linked sheet that resources.styleSheet returns. viewportOf takes an SVG root's own
 * size, or else hands the first viewport meta's content to viewportOfMeta.
 */
#include "companion/books/XhtmlDocument.h"

#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XmlTree.h"

#include "platform/base/Strings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace companion {

namespace {

// Past any screen's size in CSS pixels: a page named larger is no page a reader can draw.
constexpr double largestViewportSide = 100000;

} // namespace

pugi::xml_node findBody(const pugi::xml_document& document)
{
    // A preorder walk without recursion: it descends into an element's first child, else moves to
    // the next sibling of the nearest ancestor that has one.
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            char buffer[longestKnownName];
            // lowercaseLocalName gives an empty view for names over longestKnownName letters, so
            // such names never match "body".
            if (lowercaseLocalName(node.name(), buffer) == "body")
                return node;
            if (auto first = node.first_child()) {
                node = first;
                continue;
            }
        }
        while (!node.next_sibling()) {
            node = node.parent();
            // Climbing back to the document means the walk found no body element.
            if (!node || node == document)
                return document.document_element();
        }
        node = node.next_sibling();
    }
    return document.document_element();
}

StyleSheet styleSheetOf(const pugi::xml_document& document, const XhtmlResources& resources)
{
    StyleSheet sheet;
    walkXmlTree(document, [&](const pugi::xml_node& node, size_t) {
        if (node.type() != pugi::node_element)
            return false;
        char buffer[longestKnownName];
        std::string_view local = lowercaseLocalName(node.name(), buffer);
        if (local == "body")
            return false;
        if (local == "style") {
            sheet.add(node.child_value());
            return false;
        }
        if (local == "link" && resources.styleSheet) {
            std::string_view rel = node.attribute("rel").value();
            // A rel of "alternate stylesheet" holds both words and is skipped; a plain
            // "stylesheet" is added.
            if (rel.find("stylesheet") != std::string_view::npos && rel.find("alternate") == std::string_view::npos) {
                if (auto css = resources.styleSheet(node.attribute("href").value()))
                    sheet.add(*css);
            }
            return false;
        }
        return true;
    });
    return sheet;
}

std::pair<double, double> viewportOf(const pugi::xml_document& document)
{
    pugi::xml_node root = document.document_element();
    char buffer[longestKnownName];
    if (lowercaseLocalName(root.name(), buffer) == "svg") {
        double width = sizeNumber(root.attribute("width").value()), height = sizeNumber(root.attribute("height").value());
        // Each side must be at least 1 to count. For example, width="0.5" with viewBox="0 0 600
        // 800" gives 600 by 800 from the viewBox.
        if (width >= 1 && height >= 1)
            return { width, height };
        // A drawing too small to be seen names no page size.
        auto box = viewBoxSize(root.attribute("viewBox").value()).value_or(std::pair { 0.0, 0.0 });
        return box.first >= 1 && box.second >= 1 ? box : std::pair { 0.0, 0.0 };
    }
    std::pair<double, double> size { 0, 0 };
    bool found = false;
    walkXmlTree(root, [&](const pugi::xml_node& node, size_t) {
        // Once a viewport is found, every later node is refused at once.
        if (found || node.type() != pugi::node_element)
            return false;
        char name[longestKnownName];
        std::string_view local = lowercaseLocalName(node.name(), name);
        if (local == "body")
            return false;
        // Only the first viewport a page names counts.
        if (local == "meta" && base::trimWhitespace(node.attribute("name").value()) == "viewport") {
            size = viewportOfMeta(node.attribute("content").value());
            found = true;
        }
        return !found;
    });
    return size;
}

std::pair<double, double> viewportOfMeta(std::string_view content)
{
    // A side's value: its leading number (a unit after it changes nothing), or the display's.
    auto sideOf = [](std::string_view value, std::string_view device) -> double {
        if (value == device)
            return lectoro::EPUBChapterContent::sizeOfTheDisplay;
        double number = 0;
        // from_chars reads only the leading number, so "600px" gives 600 and leaves "px" unread;
        // "+600" or "px" gives an error and a side of 0.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end == value.data() || !std::isfinite(number) || number < 1 || number > largestViewportSide)
            return 0;
        return number;
    };
    std::optional<double> width, height;
    forEachProperty(content, ",;", '=', [&](std::string_view key, std::string_view value) {
        // Only the first width counts, even one that came out as 0. For example, "width=abc,
        // width=600" keeps 0, so the result is 0 by 0.
        if (key == "width" && !width)
            width = sideOf(value, "device-width");
        else if (key == "height" && !height)
            height = sideOf(value, "device-height");
    });
    // A missing or rejected side makes the whole size 0 by 0.
    if (!width || !height || *width == 0 || *height == 0)
        return { 0, 0 };
    return { *width, *height };
}

} // namespace companion
