// The navigation of an EPUB book: its contents, page list and landmarks (the navigation
// document, or failing that the NCX and the package's guide), the resources the contents
// panel lists, and each chapter's title.

#include "companion/books/EpubReader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/XmlTree.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace companion::epub_detail {

using lectoro::EPUBTOCEntryVO;

namespace {

// The contents panel's kinds of resource, by the type word the list gives.
int32_t resourceLinkType(std::string_view typeId)
{
    // The type word must match one of these exactly, case included, and the first match gives the
    // kind: "image" gives 3, while "Image" or an unknown word gives 0, which readResource takes as
    // a resource not to list.
    static const std::pair<std::string_view, int32_t> kinds[] = { { "audio", 1 }, { "video", 2 }, { "image", 3 },
        { "documents", 4 }, { "toc", 5 }, { "web links", 6 } };
    for (const auto& [name, kind] : kinds) {
        if (typeId == name)
            return kind;
    }
    return 0;
}

// A contents entry whose link leads out of the book folder (or to the web) is not listed: no
// tap may reach past the book. Nor is one leading to a spine item left out of the reading
// order: a tap on it would go nowhere. The entries nested under it keep their places.
// `notListedBecause` is empty for an entry that is listed.
void keepEntry(std::vector<lectoro::EPUBTOCEntryVO>& entries, lectoro::EPUBTOCEntryVO entry, std::string_view notListedBecause)
{
    // An empty reason keeps the entry whole, with its nested entries under it.
    if (notListedBecause.empty()) {
        entries.push_back(std::move(entry));
        return;
    }
    // The reason is a string_view with no guaranteed terminator, so it is printed with an explicit
    // length.
    std::fprintf(stderr, "epub: the contents entry \"%s\" %.*s; not listed\n", entry.tocLabel.c_str(),
        static_cast<int>(notListedBecause.size()), notListedBecause.data());
    // The nested entries move up one level into the dropped entry's place: dropping B (with B1 and
    // B2) between A and C gives A, B1, B2, C.
    for (auto& nested : entry.subEntries)
        entries.push_back(std::move(nested));
}

// The reasons keepEntry prints in its log line.
constexpr std::string_view leadsOutOfTheBook = "leads out of the book";
constexpr std::string_view leadsToALeftOutItem = "leads to a spine item left out of the reading order";

} // namespace

// A nav document that cannot be read or parsed adds nothing, so readNavigation falls back to the
// NCX. Every nav element, at any depth, is collected and handled by the tokens of its epub:type.
void EpubReader::readNavDocument(const ManifestItem& item)
{
    pugi::xml_document document;
    if (!loadOptionalXml(document, *m_state, item.path))
        return;
    // Links in the nav document are resolved from that document's own folder, not from the
    // package's.
    std::string navDirectory = directoryOf(item.path);
    std::vector<pugi::xml_node> navs;
    collectDescendants(document, "nav", navs);

    // The top list is read at depth 0, so it and maxContentsDepth − 1 levels of nesting are read.
    // With a maximum of 2, lists nested two deep come back empty, and their items are not counted
    // either.
    size_t depth = 0; // of the list being read; deeper lists are left out
    // A std::function lets the lambda call itself for nested lists; `depth` is shared by reference
    // across those calls.
    std::function<std::vector<EPUBTOCEntryVO>(const pugi::xml_node&)> readList = [&](const pugi::xml_node& list) {
        std::vector<EPUBTOCEntryVO> entries;
        if (depth >= maxContentsDepth)
            return entries;
        const auto items = children(list, "li");
        entries.reserve(items.size());
        for (auto item : items) {
            // Counted before any filtering, so entries that are dropped still count against the
            // navigation budget.
            ++m_navigationEntries;
            EPUBTOCEntryVO entry;
            auto anchor = child(item, "a");
            // An item with no anchor takes its label from a span; with neither, the label comes
            // from an empty node.
            auto label = anchor ? anchor : child(item, "span");
            entry.tocLabel = labelText(label);
            std::string_view notListedBecause;
            // An item with no anchor, or with an empty href, keeps an empty src and is still
            // listed.
            if (anchor) {
                std::string href = anchor.attribute("href").value();
                if (auto target = navigationTarget(navDirectory, href))
                    entry.src = std::move(*target);
                else if (!href.empty())
                    notListedBecause = leadsOutOfTheBook;
                // Checked after the out-of-book test, so this reason replaces that one when both
                // apply.
                if (leadsToSkippedItem(navDirectory, href))
                    notListedBecause = leadsToALeftOutItem;
            }
            // Only the first nested ol is read; its entries are read before keepEntry, so a
            // dropped entry's children can be moved up.
            if (auto nested = child(item, "ol")) {
                ++depth;
                entry.subEntries = readList(nested);
                --depth;
            }
            keepEntry(entries, std::move(entry), notListedBecause);
        }
        return entries;
    };

    // Navs are handled in document order: a later toc nav replaces an earlier one's entries, while
    // page-list, resource and landmark navs append.
    for (const auto& nav : navs) {
        std::string type = nav.attribute("epub:type").value();
        auto list = child(nav, "ol");
        if (hasToken(type, "toc")) {
            m_book->toc = readList(list);
        } else if (hasToken(type, "page-list")) {
            std::vector<pugi::xml_node> anchors;
            collectDescendants(list, "a", anchors);
            // Every anchor counts against the budget, including those whose target is not kept.
            m_navigationEntries += anchors.size();
            for (const auto& anchor : anchors) {
                auto href = navigationTarget(navDirectory, anchor.attribute("href").value());
                if (!href)
                    continue;
                // A page target whose file is not in the reading order has a negative index and is
                // dropped without a log line.
                int64_t fileIndex = fileIndexOf(*href);
                if (fileIndex >= 0)
                    m_book->tocPageList.push_back({ nodeText(anchor), std::move(*href), fileIndex });
            }
        } else if (hasToken(type, "lectoro:resources")) {
            std::vector<pugi::xml_node> anchors;
            collectDescendants(list, "a", anchors);
            m_navigationEntries += anchors.size();
            for (const auto& anchor : anchors)
                readResource(navDirectory, anchor);
        } else if (hasToken(type, "landmarks")) {
            std::vector<pugi::xml_node> anchors;
            collectDescendants(list, "a", anchors);
            m_navigationEntries += anchors.size();
            for (const auto& anchor : anchors) {
                if (auto href = navigationTarget(navDirectory, anchor.attribute("href").value()))
                    m_book->guides.push_back({ std::move(*href), anchor.attribute("epub:type").value(), nodeText(anchor) });
            }
        }
    }
}

// The href's path part is resolved from the given folder. The link counts as leading to a left-out
// item only when no chapter in the reading order uses the same file, so a file that both a
// left-out and a kept itemref name still receives links.
bool EpubReader::leadsToSkippedItem(const std::string& baseDirectory, const std::string& href) const
{
    // With nothing left out, or nothing named, no resolving is needed.
    if (m_skippedPaths.empty() || href.empty())
        return false;
    auto resolved = resolveBookPath(baseDirectory, splitHref(href).path);
    return resolved && m_skippedPaths.contains(*resolved) && fileIndexOf(relativeTo(m_packageDirectory, *resolved)) < 0;
}

// A resource is kept only when its kind is known and its data-chapter resolves to a file in the
// reading order; otherwise it is dropped without a log line.
void EpubReader::readResource(const std::string& navDirectory, const pugi::xml_node& anchor)
{
    std::string typeId = anchor.attribute("data-type").value();
    int32_t kind = resourceLinkType(typeId);
    auto chapterHref = navigationTarget(navDirectory, anchor.attribute("data-chapter").value());
    int64_t fileIndex = chapterHref ? fileIndexOf(*chapterHref) : -1;
    if (kind == 0 || fileIndex < 0)
        return;
    std::string href = anchor.attribute("href").value();
    std::string assetPath;
    // Only a web-link resource (kind 6) may keep an absolute http or https address; any other
    // href, web links' non-web ones included, must resolve inside the book.
    if (kind == 6 && (href.starts_with("https://") || href.starts_with("http://"))) {
        assetPath = href;
    } else if (auto relative = packageRelative(navDirectory, href)) {
        assetPath = *relative;
    } else {
        // A resource naming a place outside the book is left out.
        return;
    }
    base::Value::Dictionary record;
    record.set("resourceName", nodeText(anchor));
    record.set("typeId", typeId);
    record.set("epubLinkType", kind);
    record.set("assetPath", assetPath);
    record.set("href", *chapterHref);
    // The chapter's file index, written as a decimal string.
    record.set("folioNumber", std::to_string(fileIndex));
    // A placeholder: readNavigation fills in the title once chapter titles have been named.
    record.set("chapter", base::Value::Dictionary { { "title", "" } });
    m_book->resources.asList()->push_back(std::move(record));
}

// Read only when the nav document gave no contents; its hrefs are resolved from the NCX's own
// folder.
void EpubReader::readNcx(const ManifestItem& item)
{
    pugi::xml_document document;
    if (!loadOptionalXml(document, *m_state, item.path))
        return;
    std::string ncxDirectory = directoryOf(item.path);
    auto root = document.document_element();
    size_t depth = 0; // of the points being read; deeper points are left out
    // Nested navPoints are direct children of their parent point, so every point is searched for
    // children, within the same depth limit as the nav lists.
    std::function<std::vector<EPUBTOCEntryVO>(const pugi::xml_node&)> readPoints = [&](const pugi::xml_node& parent) {
        std::vector<EPUBTOCEntryVO> entries;
        if (depth >= maxContentsDepth)
            return entries;
        const auto points = children(parent, "navPoint");
        entries.reserve(points.size());
        for (auto point : points) {
            ++m_navigationEntries;
            EPUBTOCEntryVO entry;
            // An NCX label is plain text: picture alternative texts are not gathered, unlike
            // labelText for nav labels.
            entry.tocLabel = nodeText(child(child(point, "navLabel"), "text"));
            std::string href = child(point, "content").attribute("src").value();
            auto target = navigationTarget(ncxDirectory, href);
            const bool targetFound = target.has_value();
            if (target)
                entry.src = std::move(*target);
            ++depth;
            entry.subEntries = readPoints(point);
            --depth;
            // The first reason that applies wins: an href that resolves nowhere leads out of the
            // book; otherwise a left-out target is checked.
            std::string_view notListedBecause = !targetFound && !href.empty() ? leadsOutOfTheBook
                : leadsToSkippedItem(ncxDirectory, href)                 ? leadsToALeftOutItem
                                                                         : std::string_view();
            keepEntry(entries, std::move(entry), notListedBecause);
        }
        return entries;
    };
    m_book->toc = readPoints(child(root, "navMap"));
    // The NCX page list is used only when the nav document gave none.
    if (m_book->tocPageList.empty()) {
        for (auto target : children(child(root, "pageList"), "pageTarget")) {
            ++m_navigationEntries;
            auto href = navigationTarget(ncxDirectory, child(target, "content").attribute("src").value());
            if (!href)
                continue;
            int64_t fileIndex = fileIndexOf(*href);
            if (fileIndex >= 0)
                m_book->tocPageList.push_back({ nodeText(child(child(target, "navLabel"), "text")), std::move(*href), fileIndex });
        }
    }
}

// Order matters: contents come from the nav document, and from the NCX only when that gave none;
// landmarks come from the package guide only when the nav gave none. The budget is checked after
// both documents are read, and titles are named last, so resource records can take them.
base::Result<void> EpubReader::readNavigation()
{
    // Only the first local item marked nav is read; a remote or outside one is never opened.
    for (const auto& item : m_manifest) {
        if (item.local() && hasToken(item.properties, "nav")) {
            readNavDocument(item);
            break;
        }
    }
    if (m_book->toc.empty()) {
        // The NCX is found by m_ncxID. When that id is not in the manifest, every item is scanned
        // by media type without stopping, so the last NCX-typed item wins.
        auto ncx = m_manifestIndex.find(m_ncxID);
        if (ncx == m_manifestIndex.end()) {
            for (size_t index = 0; index < m_manifest.size(); ++index) {
                if (m_manifest[index].mediaType == "application/x-dtbncx+xml")
                    ncx = m_manifestIndex.find(m_manifest[index].id);
            }
        }
        if (ncx != m_manifestIndex.end() && m_manifest[ncx->second].local())
            readNcx(m_manifest[ncx->second]);
    }
    if (m_book->guides.empty())
        m_book->guides = m_packageGuide;
    const size_t maxEntries = m_state->budget.maxNavigationEntries;
    // Only a count above the maximum fails: with a maximum of 1000, 1000 entries pass and 1001
    // fail.
    if (m_navigationEntries > maxEntries)
        return makeBookError(BookError::TooLarge, budgetExceededDescription("The navigation", m_navigationEntries,
                                                      "entries", maxEntries, "maxNavigationEntries"));

    // A chapter's title is the label of the first contents entry that points at it.
    std::function<void(const std::vector<EPUBTOCEntryVO>&)> name = [&](const std::vector<EPUBTOCEntryVO>& entries) {
        // The walk is depth-first with the parent first, so when a part and its first child point
        // at the same chapter, the part's label becomes the title.
        for (const auto& entry : entries) {
            auto chapter = m_book->chapterForHref(entry.src);
            if (chapter && chapter->title.empty())
                chapter->title = entry.tocLabel;
            name(entry.subEntries);
        }
    };
    name(m_book->toc);
    // Each resource record stored its chapter's href, which now leads to a named chapter; when no
    // chapter is found, the title stays empty.
    for (auto& resource : *m_book->resources.asList()) {
        auto chapter = m_book->chapterForHref(resource["href"].asString().value_or(""));
        resource.asDictionary()->set("chapter", base::Value::Dictionary { { "title", chapter ? chapter->title : "" } });
    }
    return {};
}

} // namespace companion::epub_detail
