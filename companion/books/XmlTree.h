#pragma once

// Walking the XML of a book. Books are untrusted: a document nested a million elements deep
// must not exhaust the stack, so the walk here keeps no recursion, and the trees built from a
// book's contents (contents nodes, navigation entries) stop at a fixed depth.

#include <pugixml.hpp>

#include <cstddef>
#include <utility>
#include <string_view>

namespace companion {

// Contents and navigation entries nested deeper than this are left out: real books stay
// within a handful of levels, and the records built from them are destroyed recursively.
inline constexpr size_t maxContentsDepth = 32;

// An element's name without its namespace prefix ("opf:item" is "item").
std::string_view xmlLocalName(const char* name);

// Visits the descendants of `root` in document order. `enter(node, depth)` (depth 0 for the
// children of `root`) answers whether to visit the node's children; for a node entered that
// way, `leave(node, depth)` runs once its children are done.
// A template, so a walk over a chapter's tens of thousands of elements calls its visitors
// directly.
template <typename Enter, typename Leave>
void walkXmlTree(const pugi::xml_node& root, Enter&& enter, Leave&& leave)
{
    size_t depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (enter(node, depth)) {
            if (auto first = node.first_child()) {
                node = first;
                ++depth;
                continue;
            }
            leave(node, depth);
        }
        // On to the next sibling, leaving each finished ancestor on the way up.
        while (!node.next_sibling()) {
            if (depth == 0)
                return;
            node = node.parent();
            --depth;
            leave(node, depth);
        }
        node = node.next_sibling();
    }
}

template <typename Enter>
void walkXmlTree(const pugi::xml_node& root, Enter&& enter)
{
    walkXmlTree(root, std::forward<Enter>(enter), [](const pugi::xml_node&, size_t) { });
}

} // namespace companion
