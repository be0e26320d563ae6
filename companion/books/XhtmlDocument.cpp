#include "companion/books/XhtmlDocument.h"

#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XmlTree.h"

#include <string_view>

namespace companion {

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
        if (width > 0 && height > 0)
            return { width, height };
        return viewBoxSize(root.attribute("viewBox").value()).value_or(std::pair { 0.0, 0.0 });
    }
    std::pair<double, double> size { 0, 0 };
    walkXmlTree(root, [&](const pugi::xml_node& node, size_t) {
        if (node.type() != pugi::node_element)
            return false;
        char name[longestKnownName];
        std::string_view local = lowercaseLocalName(node.name(), name);
        if (local == "body")
            return false;
        if (local == "meta" && std::string_view(node.attribute("name").value()) == "viewport") {
            forEachProperty(node.attribute("content").value(), ",;", '=', [&](std::string_view key, std::string_view value) {
                if (key == "width")
                    size.first = sizeNumber(value);
                else if (key == "height")
                    size.second = sizeNumber(value);
            });
            return false;
        }
        return true;
    });
    if (size.first <= 0 || size.second <= 0)
        return { 0, 0 };
    return size;
}

} // namespace companion
