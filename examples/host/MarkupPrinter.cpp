/*
 * Writes a text dump of a page book in three sections. Each page with links gets its links, with
 * geometry and properties and any multi-link group they belong to. The glossary follows, with a
 * media count per entry, then each standards tree indented by depth. printPageMarkups drives the
 * dump and hands each link to printLink. rectText formats rectangle numbers without trailing
 * zeros, and printTree walks the nested standards nodes without recursion.
 */
#include "MarkupPrinter.h"

#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "companion/books/PageBookMarkups.h"

#include <utility>
#include <vector>

namespace host {

namespace {

std::string rectText(const ui::Rect& rect)
{
    // std::to_string always gives six decimals, which are trimmed. For example, 12.500000 becomes
    // "12.5"; 40.000000 becomes "40." and then "40"; 0.000000 becomes "0".
    auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    };
    // Appended piece by piece: gcc 12 takes a literal before a temporary string for a
    // possible overlap and warns (-Wrestrict) where it inlines the concatenation.
    std::string text = "(";
    // Gives "(x,y wxh)", for example "(10,20.5 100x40)".
    text.append(number(rect.origin.x)).append(",").append(number(rect.origin.y)).append(" ");
    text.append(number(rect.size.width)).append("x").append(number(rect.size.height)).append(")");
    return text;
}

void printLink(std::ostream& out, const lectoro::PXLinkVO& link, const std::string& group)
{
    // The fixed fields come first; each extra below is appended only when it is set, so absent
    // properties leave no trace.
    out << "    " << link.linkID << " type " << link.linkType << " " << companion::linkTypeName(link.linkType)
        << " " << rectText(link.boxTansformedRect);
    if (!link.toolTip.empty())
        out << " \"" << link.toolTip << '"';
    if (!link.url.empty())
        out << " -> " << link.url;
    if (!link.type.empty())
        out << " [" << link.type << "]";
    if (!group.empty())
        out << " group " << group;
    if (link.isInLine)
        out << " inline";
    if (!link.isVisible)
        out << " invisible";
    if (!link.answer.empty())
        out << " answer " << link.answer;
    // Type 13 links also list the items companion::dropDownItems gives for them.
    if (link.linkType == 13) {
        out << " choices";
        for (const auto& item : companion::dropDownItems(link))
            out << " " << item;
    }
    if (auto instruction = link.propertyValue("instruction"); !instruction.empty())
        out << " instruction \"" << instruction << '"';
    out << '\n';
}

void printTree(std::ostream& out, const base::Value& nodes, size_t indent)
{
    // Walked with a stack of (node, depth), children pushed in reverse to keep their order.
    std::vector<std::pair<const base::Value*, size_t>> pending;
    // A value that is not a list adds nothing, so a node with no "subnodes" list ends its branch.
    auto pushChildren = [&](const base::Value& list, size_t depth) {
        if (const auto* entries = list.asList()) {
            // Pushed in reverse so the first child is popped first. For children [A, B], B goes in
            // and then A. A and all of A's descendants print before B, giving pre-order
            // depth-first output.
            for (auto entry = entries->rbegin(); entry != entries->rend(); ++entry)
                pending.emplace_back(&*entry, depth);
        }
    };
    pushChildren(nodes, indent);
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // Indentation is the node's depth in spaces: roots at the given indent, each level 2 more.
        out << std::string(depth, ' ') << (*node)["title"].description();
        // A node without a page prints only its title.
        if (!(*node)["pageID"].description().empty())
            out << " -> page " << (*node)["pageID"].description();
        out << '\n';
        pushChildren((*node)["subnodes"], depth + 2);
    }
}

} // namespace

void printPageMarkups(std::ostream& out, const lectoro::PXBookVO& book)
{
    out << "Markups:\n";
    for (const auto& page : book.pageList) {
        // Pages with no links are skipped entirely, heading included.
        const auto& links = book.getLinksForForPagenumber(page->pageID);
        if (links.empty())
            continue;
        out << "  page " << page->pageID << " folio " << page->displayNum << " (" << links.size() << ")\n";
        // Groups are derived from this page's links only, so a group never spans pages.
        auto groups = companion::multiLinkGroups(links);
        for (const auto& link : links) {
            std::string group;
            // Every group is scanned for each link; if a link is in several groups, the last match
            // sets the label, for example "g1 of 3".
            for (const auto& candidate : groups) {
                for (const auto& member : candidate.members) {
                    if (member == link)
                        group = candidate.key + " of " + std::to_string(candidate.members.size());
                }
            }
            printLink(out, *link, group);
        }
    }
    // The glossary section appears only when the glossary is a dictionary, while the "Standards:"
    // heading below is always printed even if nothing follows it.
    if (const auto* glossary = book.glossary.asDictionary()) {
        out << "Glossary (" << glossary->size() << "):\n";
        for (const auto& [key, entry] : *glossary) {
            // An entry without a media list reports 0 media.
            const auto* media = entry["media"].asList();
            out << "  " << key << ": " << entry["term"].description() << " (" << (media ? media->size() : 0)
                << " media)\n";
        }
    }
    out << "Standards:\n";
    if (const auto* trees = book.standards.asList()) {
        for (const auto& tree : *trees) {
            out << "  " << tree["type"].description();
            if (!tree["role"].description().empty())
                out << " for " << tree["role"].description();
            out << '\n';
            // Nodes start at 4 spaces, one step under the tree's 2-space line.
            printTree(out, tree["nodes"], 4);
        }
    }
}

} // namespace host
