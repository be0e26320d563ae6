/*
 * Keeps the book, the current chapter and the active pages, and from them builds the contents,
 * standards and external-resource trees out of base::Value lists. On a build it marks rows that
 * match the first active page and, in a page book, opens the path to that page. It groups a page
 * book's markup into per-chapter resource sections. The toggle operations open and close sections
 * and nested rows in place. The navigation helpers turn a row, bookmark, entry or group into the
 * target string the reader opens.
 */
#include "LectoroSDKWithReader/contents/TOCModel.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace lectoro {

// Only 1 to 3 name a segment; 0, 4 or any negative value gives nullopt.
std::optional<SelectedSegment> selectedSegmentFromRaw(int64_t raw)
{
    if (raw < 1 || raw > 3)
        return std::nullopt;
    return static_cast<SelectedSegment>(raw);
}

TOCModel::TOCModel(std::shared_ptr<LectoroBookVO> book, int64_t currentChapter,
    std::string currentChapterName, std::vector<RendererPage> activePages)
    : m_book(std::move(book))
    , m_currentChapter(currentChapter)
    , m_currentChapterName(std::move(currentChapterName))
    , m_activePages(std::move(activePages))
{
}

bool TOCModel::isPageBook() const
{
    // The book's kind comes only from the dynamic type of m_book, so a book that is neither
    // PXBookVO nor EPUBBookVO answers false to all three checks.
    return std::dynamic_pointer_cast<PXBookVO>(m_book) != nullptr;
}

bool TOCModel::isFixedLayoutEpub() const
{
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_book);
    return epub && epub->isFixedLayout();
}

bool TOCModel::isReflowableEpub() const
{
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(m_book);
    return epub && epub->isReflowable();
}

// MARK: - Building the trees

void TOCModel::setDataWithData(const base::Value& nodes)
{
    // Only the contents tree marks the current page; the standards and external-resource trees
    // pass false.
    buildTree(nodes, m_dataArray, true);
}

void TOCModel::setStandardDataWithData(const base::Value& nodes)
{
    buildTree(nodes, m_standardResourceArray, false);
}

void TOCModel::setExternalResourcesDataWithData(const base::Value& nodes)
{
    buildTree(nodes, m_externalResourceArray, false);
}

void TOCModel::buildTree(
    const base::Value& nodes, std::vector<std::shared_ptr<TOCTreeRow>>& into, bool markCurrent)
{
    // Cleared first, so input that is not a list leaves the tree empty rather than stale.
    into.clear();
    const auto* list = nodes.asList();
    if (!list)
        return;
    into = TOCTreeRow::fromNodes(*list);
    // Top-level rows keep an empty level; their children get the one-based position as prefix, so
    // the second child of the third row becomes "3.2".
    int top = 0;
    for (const auto& row : into) {
        row->isExpanded = false;
        row->isCurrentPage = markCurrent && isCurrentPageNode(*row);
        // The flat list starts as the direct children in order; prepareContentsNode may insert
        // deeper rows after them, and a top row opens when any child lies on the current page's
        // path.
        row->subCatArray.clear();
        std::string level = std::to_string(top + 1);
        for (size_t index = 0; index < row->subnodes.size(); ++index) {
            const auto& subnode = row->subnodes[index];
            row->subCatArray.push_back(subnode);
            if (prepareContentsNode(subnode, level, static_cast<int>(index), row->subCatArray, markCurrent))
                row->isExpanded = true;
        }
        ++top;
    }
}

// Returns true when the node or any descendant is the current page. The level is set before
// recursing so that each child gets it as its prefix.
bool TOCModel::prepareContentsNode(const std::shared_ptr<TOCTreeRow>& node, const std::string& parentLevel,
    int index, std::vector<std::shared_ptr<TOCTreeRow>>& chapterList, bool markCurrent)
{
    node->isExpanded = false;
    bool current = markCurrent && isCurrentPageNode(*node);
    node->isCurrentPage = current;
    bool onPath = current;
    node->level = parentLevel + "." + std::to_string(index + 1);
    for (size_t child = 0; child < node->subnodes.size(); ++child) {
        if (prepareContentsNode(
                node->subnodes[child], node->level, static_cast<int>(child), chapterList, markCurrent))
            onPath = true;
    }
    // A second-level entry on the current page's path opens in a page book, its children
    // following it in the chapter's list.
    bool secondLevel = parentLevel.find('.') == std::string::npos;
    if (onPath && secondLevel && node->hasChildren() && isPageBook()) {
        node->isExpanded = true;
        // buildTree pushes the node into the list before calling, so it is found; its direct
        // children go right after it.
        auto at = std::find(chapterList.begin(), chapterList.end(), node);
        if (at != chapterList.end())
            chapterList.insert(at + 1, node->subnodes.begin(), node->subnodes.end());
    }
    return onPath;
}

bool TOCModel::isCurrentPageNode(const TOCTreeRow& node) const
{
    // Only the first active page is compared.
    if (m_activePages.empty())
        return false;
    const auto& page = m_activePages.front();
    if (isPageBook()) {
        auto pageID = node.pageID.asInteger();
        return pageID && *pageID == page.pageID;
    }
    if (std::dynamic_pointer_cast<EPUBBookVO>(m_book))
        return node.src && !page.href.empty() && node.src->find(page.href) != std::string::npos;
    return false;
}

bool TOCModel::checkIfCurrentPageBookMark(const SDKBookmarkVO& bookmark) const
{
    // The identifier is compared with the decimal text of the page id in a page book, or of the
    // file index in an EPUB.
    if (m_activePages.empty() || bookmark.pageIdentifier.empty())
        return false;
    const auto& page = m_activePages.front();
    if (isPageBook())
        return bookmark.pageIdentifier == std::to_string(page.pageID);
    if (std::dynamic_pointer_cast<EPUBBookVO>(m_book))
        return bookmark.pageIdentifier == std::to_string(page.fileIndex);
    return false;
}

bool TOCModel::isRowInCurrentChapter(const TOCTreeRow& row) const
{
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_book);
    if (!book || !row.pageID.isNumber())
        return false;
    // The chapter is looked up by the decimal text of the numeric page id and matched by chapter
    // id.
    auto chapter = book->getChapterForPageID(std::to_string(row.pageID.integerValue()));
    return chapter && chapter->chapterID == m_currentChapter;
}

// MARK: - Resources of a page book

std::vector<TOCResourceEntry> TOCModel::collectPageResources(const PXPageVO& page)
{
    // Links with a type in this set are left out, as are links not flagged for the resources list
    // and links with no tooltip, which becomes the row's title.
    static const std::set<int32_t> skipped { 0, 5, 7, 8, 11, 13, 20, 23 };
    std::vector<TOCResourceEntry> entries;
    for (const auto& link : page.linkOrder) {
        if (!link || skipped.count(link->linkType) || !link->isDisplayUnderTOR || link->toolTip.empty())
            continue;
        TOCResourceEntry entry;
        entry.title = link->toolTip;
        entry.pageID = link->pageID;
        entry.linkVO = link;
        entry.folioNumber = link->folioNumber;
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// The sort key of a resource's page: its whole text as an integer, 0 otherwise.
int64_t pageKey(const std::optional<std::string>& pageID)
{
    if (!pageID || pageID->empty())
        return 0;
    int64_t value = 0;
    const char* end = pageID->data() + pageID->size();
    auto [ptr, error] = std::from_chars(pageID->data(), end, value);
    // Partial or out-of-range text gives 0: "12a" stops before the end and a too-large number sets
    // an error.
    return error == std::errc() && ptr == end ? value : 0;
}

} // namespace

std::vector<TOCResourceGroup> TOCModel::groupResourcesByChapter(std::vector<TOCResourceEntry> entries) const
{
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_book);
    // The stable sort keeps link order within a page, and ids that do not parse sort as page 0.
    std::stable_sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return pageKey(a.pageID) < pageKey(b.pageID); });
    for (auto& entry : entries)
        entry.chapter = book && entry.pageID ? book->getChapterForPageID(*entry.pageID) : nullptr;

    std::vector<TOCResourceGroup> groups;
    // Each pass takes the first remaining entry's chapter and gathers every entry with the same
    // chapter pointer, wherever it sits. The removal then goes by page id. Because the first
    // entry's page id is always gathered, every pass removes at least one entry and the loop ends.
    while (!entries.empty()) {
        TOCResourceEntry first = entries.front();
        TOCResourceGroup group;
        std::set<std::optional<std::string>> pages;
        for (const auto& entry : entries) {
            if (entry.chapter == first.chapter) {
                group.resourceArray.push_back(entry);
                pages.insert(entry.pageID);
            }
        }
        std::erase_if(entries, [&](const auto& entry) { return pages.count(entry.pageID) > 0; });
        const auto& chapter = first.chapter;
        // A group with no chapter, or a chapter without a title, shows the current chapter's name.
        group.chapterName = chapter && !chapter->title.empty() ? chapter->title : m_currentChapterName;
        group.pageID = first.pageID;
        if (chapter)
            group.chapterID = chapter->chapterID;
        // The current chapter's group is the one that starts open.
        group.isCurrentChapter = group.isExpanded = chapter && chapter->chapterID == m_currentChapter;
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<TOCResourceGroup> TOCModel::collectAndGroupResources() const
{
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_book);
    if (!book)
        return {};
    std::vector<TOCResourceEntry> entries;
    for (const auto& page : book->pageList) {
        if (!page)
            continue;
        auto found = collectPageResources(*page);
        entries.insert(
            entries.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return groupResourcesByChapter(std::move(entries));
}

// MARK: - Opening and closing

std::vector<std::shared_ptr<TOCTreeRow>>* TOCModel::treeRowsForTab(int32_t tab, bool externalResources)
{
    switch (tab) {
    case TOCFilterContents:
        return &m_dataArray;
    case TOCFilterStandards:
        return &m_standardResourceArray;
    case TOCFilterResources:
        // Without external resources the resources tab lists m_resourceGroups instead of a tree,
        // so there is no tree to return.
        return externalResources ? &m_externalResourceArray : nullptr;
    default:
        return nullptr;
    }
}

bool TOCModel::toggleSection(int32_t tab, bool externalResources, int section)
{
    // Returns whether anything changed. A group or row with nothing under it, or an index out of
    // range, changes nothing.
    if (section < 0)
        return false;
    if (tab == TOCFilterResources && !externalResources) {
        if (static_cast<size_t>(section) >= m_resourceGroups.size())
            return false;
        auto& group = m_resourceGroups[static_cast<size_t>(section)];
        if (group.resourceArray.empty())
            return false;
        group.isExpanded = !group.isExpanded;
        return true;
    }
    auto* rows = treeRowsForTab(tab, externalResources);
    if (!rows || static_cast<size_t>(section) >= rows->size())
        return false;
    auto& row = *(*rows)[static_cast<size_t>(section)];
    if (!row.hasChildren())
        return false;
    // Closing also closes the direct children and resets the flat list to just the direct
    // children. Deeper rows opened earlier drop out, so reopening shows one level.
    if (row.isExpanded) {
        row.isExpanded = false;
        for (const auto& child : row.subnodes)
            child->isExpanded = false;
        row.subCatArray = row.subnodes;
    } else {
        // Opening reuses the flat list as it stands.
        row.isExpanded = true;
    }
    return true;
}

namespace {

void collectDescendants(const TOCTreeRow& row, std::set<const TOCTreeRow*>& into)
{
    // Gathers the rows at every depth below the row, not just its children.
    for (const auto& child : row.subnodes) {
        into.insert(child.get());
        collectDescendants(*child, into);
    }
}

} // namespace

// Returns nullopt for rows that open or close. A leaf returns the decimal text of its page id, for
// example "42", or an empty string when it has none.
std::optional<std::string> TOCModel::toggleRow(int32_t tab, bool externalResources, int section, int row)
{
    auto* rows = treeRowsForTab(tab, externalResources);
    if (!rows || section < 0 || static_cast<size_t>(section) >= rows->size() || row < 0)
        return std::nullopt;
    auto& list = (*rows)[static_cast<size_t>(section)]->subCatArray;
    if (static_cast<size_t>(row) >= list.size())
        return std::nullopt;
    auto tapped = list[static_cast<size_t>(row)];
    if (!tapped->hasChildren())
        return tapped->pageID.isNull() ? std::string() : std::to_string(tapped->pageID.integerValue());
    auto after = list.begin() + row + 1;
    if (!tapped->isExpanded) {
        tapped->isExpanded = true;
        // The inserted children start closed, so their own subtrees are not shown yet.
        for (const auto& child : tapped->subnodes)
            child->isExpanded = false;
        list.insert(after, tapped->subnodes.begin(), tapped->subnodes.end());
    } else {
        tapped->isExpanded = false;
        // Every row shown below the tapped one that belongs to its branch goes, however
        // deep the branch was opened.
        std::set<const TOCTreeRow*> branch;
        collectDescendants(*tapped, branch);
        auto end = after;
        // Opened descendants always sit right after the tapped row, so the scan stops at the first
        // row outside the branch.
        while (end != list.end() && branch.count(end->get()))
            ++end;
        list.erase(after, end);
    }
    return std::nullopt;
}

// MARK: - Targets

std::string TOCModel::navigationTargetForBookmark(const SDKBookmarkVO& bookmark)
{
    // Href "ch2.xhtml" with position "p14" gives "ch2.xhtml#p14BOOKMARK". An empty position
    // identifier falls back to localID, and a bookmark without href uses its display number.
    if (!bookmark.href.empty()) {
        const std::string& position
            = bookmark.positionIdentifier.empty() ? bookmark.localID : bookmark.positionIdentifier;
        return bookmark.href + "#" + position + "BOOKMARK";
    }
    return bookmark.displayNum;
}

std::string TOCModel::navigationTargetForRow(const TOCTreeRow& row)
{
    // The order is src, then the page id's text, then "1".
    if (row.src)
        return *row.src;
    return nodeText(row.pageID).value_or("1");
}

std::string TOCModel::navigationTargetForContentsRow(const TOCTreeRow& row) const
{
    auto book = std::dynamic_pointer_cast<PXBookVO>(m_book);
    // A numeric page id in a page book maps to that page's display number, so page 12 shown as "x"
    // gives "x"; a page with no display number gives "12".
    if (!book || !row.pageID.isNumber())
        return navigationTargetForRow(row);
    auto page = book->pageForPagenumber(row.pageID.integerValue());
    if (page && !page->displayNum.empty())
        return page->displayNum;
    return std::to_string(row.pageID.integerValue());
}

std::string TOCModel::navigationTargetForResource(const TOCResourceEntry& entry)
{
    // The order is src, then folio, then page id, then "1".
    if (entry.src)
        return *entry.src;
    if (entry.folioNumber)
        return *entry.folioNumber;
    return entry.pageID.value_or("1");
}

std::string TOCModel::navigationTargetForGroup(const TOCResourceGroup& group)
{
    if (group.src)
        return *group.src;
    // A group without src uses its first entry's folio before its own page id.
    if (!group.resourceArray.empty() && group.resourceArray.front().folioNumber)
        return *group.resourceArray.front().folioNumber;
    return group.pageID.value_or("1");
}

} // namespace lectoro
