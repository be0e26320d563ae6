/*
 * Answers a page book's lookups from its keyed maps and ordered lists: thumbnail and contents data
 * follow the chapters' page ids through `pages`, resources and standards trees are filtered by
 * standard type and role, and page, chapter, link and previous-audio-page lookups all key pages by
 * the text of their id.
 */
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"

#include "LectoroSDKWithReader/readersdk/records/RecordCoding.h"

#include <algorithm>

namespace lectoro {

base::Value PXBookVO::getThumbnailData() const
{
    base::Value::List result;
    for (const auto& chapter : chapters) {
        base::Value::List pageEntries;
        // A page id with no entry in `pages` is skipped, so a chapter whose pages are all unknown
        // still appears, with an empty "Pages" list.
        for (int64_t pageID : chapter->pageIDs) {
            auto page = pageForPagenumber(pageID);
            if (!page)
                continue;
            pageEntries.emplace_back(base::Value::Dictionary {
                { "PageNo", page->pageID },
                { "DisplayNumber", page->displayNum },
                { "PageThumbnailPath", page->thumbnailPath },
                // The folder the thumbnail is read in, by the one path rule.
                { "BookFolder", absolutePath },
                { "SRC", page->src },
            });
        }
        result.emplace_back(base::Value::Dictionary {
            { "ChapterTitle", chapter->title },
            { "ChapterID", chapter->chapterID },
            { "Pages", std::move(pageEntries) },
        });
    }
    return result;
}

base::Value PXBookVO::getBookResourcesForTOC() const
{
    base::Value::List result;
    if (const auto* list = resources.asList()) {
        for (const auto& resource : *list) {
            // Only resources with no standard go to the contents list; those with a standard come
            // out through getBookResourcesForTORSubnodesForRole.
            if (coding::readString(resource, "standard").empty())
                result.push_back(resource);
        }
    }
    return result;
}

base::Value PXBookVO::getBookResourcesForTORSubnodesForRole(const std::string& role, const std::string& standardType) const
{
    base::Value::List result;
    if (const auto* list = resources.asList()) {
        for (const auto& resource : *list) {
            std::string resourceRole = coding::readString(resource, "role");
            // For role "teacher", a resource with role "" or "teacher" is kept and one with
            // "student" is dropped.
            if (coding::readString(resource, "standard") == standardType && (resourceRole.empty() || resourceRole == role))
                result.push_back(resource);
        }
    }
    if (const auto* trees = standards.asList()) {
        for (const auto& tree : *trees) {
            std::string treeRole = coding::readString(tree, "role");
            if (coding::readString(tree, "type") != standardType || !(treeRole.empty() || treeRole == role))
                continue;
            // Each matching tree's top nodes are appended after all matching resources; their
            // "subnodes" stay nested.
            if (const auto* nodes = tree["nodes"].asList())
                result.insert(result.end(), nodes->begin(), nodes->end());
        }
    }
    return result;
}

std::shared_ptr<PXChapterVO> PXBookVO::getChapterForPageID(const std::string& pageID) const
{
    // A known page whose chapterID matches no chapter also gives null.
    auto page = pages.find(pageID);
    if (page == pages.end())
        return nullptr;
    for (const auto& chapter : chapters) {
        if (chapter->chapterID == page->second->chapterID)
            return chapter;
    }
    return nullptr;
}

const std::vector<std::shared_ptr<PXLinkVO>>& PXBookVO::getLinksForForPagenumber(int64_t pageID) const
{
    // A static empty list lets an unknown page still return a reference.
    static const std::vector<std::shared_ptr<PXLinkVO>> none;
    auto page = pageForPagenumber(pageID);
    return page ? page->linkOrder : none;
}

std::shared_ptr<PXPageVO> PXBookVO::pageForPagenumber(int64_t pageID) const
{
    // Page 42 is looked up as "42", the same text as the map's keys.
    auto found = pages.find(std::to_string(pageID));
    return found == pages.end() ? nullptr : found->second;
}

std::shared_ptr<PXPageVO> PXBookVO::getPrevAudioLinkPagefromCurrentPageNumber(int64_t pageID) const
{
    // The page itself is never checked; an id not in pageList leaves `current` at the end, so the
    // whole list is searched from the last page back.
    auto current = std::find_if(pageList.begin(), pageList.end(), [&](const auto& page) { return page->pageID == pageID; });
    while (current != pageList.begin()) {
        --current;
        if (!(*current)->getAudioSyncTypeLinks().empty())
            return *current;
    }
    return nullptr;
}

} // namespace lectoro
