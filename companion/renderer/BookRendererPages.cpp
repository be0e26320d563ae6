/*
 * Maps the book's page entries to what each shows and how it is found. Text comes from a page, or
 * else from its chapter's content read so far. A fixed chapter's viewport sets its placement,
 * which is cached by page number. Page numbers, targets, spine steps and display labels all
 * resolve to an index into m_pages through the sorted m_pageIndex.
 */
#include "companion/renderer/BookRenderer.h"

// What each of the book's pages is: its text, its layout, its fixed page's viewport and
// placement, and how a page number, a target or a position finds its entry.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/RendererSupport.h"

#include <algorithm>

namespace companion {

using namespace renderer_detail;

const std::string& BookRenderer::textOf(const PageEntry& entry) const
{
    // Static so the returned reference stays valid after the call, for an entry with neither page
    // nor chapter.
    static const std::string none;
    if (entry.page)
        return entry.page->text;
    // Kept by the chapter once parsed, as its parts are: a page shown before its chapter is
    // read whole reads the part its pages were cut from.
    if (entry.chapter)
        return entry.chapter->contentSoFar()->text;
    return none;
}

bool BookRenderer::isFixedLayout() const
{
    return m_pageBook || (m_epubBook && m_epubBook->isFixedLayout());
}

bool BookRenderer::isReflowable() const
{
    return m_epubBook && !m_epubBook->isFixedLayout();
}

bool BookRenderer::isFixedChapter(const PageEntry& entry) const
{
    return entry.chapter && entry.chapter->isFixedLayout();
}

std::optional<ui::Size> BookRenderer::viewportOf(const PageEntry& entry) const
{
    // Only a fixed chapter whose content names both viewport sides as nonzero has a viewport.
    if (!isFixedChapter(entry))
        return std::nullopt;
    auto content = entry.chapter->content();
    if (!content || content->viewportWidth == 0 || content->viewportHeight == 0)
        return std::nullopt;
    // A side the page gives to the display (device-width, device-height) is the reader's
    // view's, as it is now.
    auto shownIn = viewIfLoaded();
    // A view not loaded yet counts as a zero display, so any display-sized side ends below 1 and
    // yields no viewport.
    const ui::Size display = shownIn ? shownIn->bounds().size : ui::Size {};
    auto sideOf = [](double named, double shown) {
        return named == lectoro::EPUBChapterContent::sizeOfTheDisplay ? shown : named;
    };
    const ui::Size size { sideOf(content->viewportWidth, display.width), sideOf(content->viewportHeight, display.height) };
    if (size.width < 1 || size.height < 1)
        return std::nullopt;
    return size;
}

std::shared_ptr<const FixedPagePlacement> BookRenderer::fixedPlacementOf(const PageEntry& entry) const
{
    auto viewport = viewportOf(entry);
    if (!viewport)
        return nullptr;
    // A page sized by the display is laid out again once the display's size changes.
    auto known = m_fixedPlacements.find(entry.number);
    if (known != m_fixedPlacements.end() && (!known->second || known->second->size == *viewport))
        return known->second;
    if (known != m_fixedPlacements.end())
        m_fixedPlacements.erase(known);
    auto content = entry.chapter->content();
    std::shared_ptr<const FixedPagePlacement> placed;
    if (content && content->fixedSource) {
        if (auto laidOut = layOutFixedPage(*content->fixedSource, *content, *viewport))
            placed = std::make_shared<const FixedPagePlacement>(std::move(*laidOut));
    }
    // The result is stored even when null, so a failed layout is not retried at the same size.
    m_fixedPlacements.emplace(entry.number, placed);
    return placed;
}

std::optional<size_t> BookRenderer::indexOfPageNumber(int64_t number) const
{
    // m_pageIndex must stay sorted by page number for lower_bound; only an exact number matches.
    auto found = std::lower_bound(m_pageIndex.begin(), m_pageIndex.end(), number,
        [](const auto& entry, int64_t wanted) { return entry.first < wanted; });
    if (found == m_pageIndex.end() || found->first != number)
        return std::nullopt;
    return found->second;
}

std::optional<size_t> BookRenderer::indexForTarget(const std::string& target) const
{
    // A target that reads as an integer is a page number. Otherwise it is an href, and its
    // chapter's fileIndex is used as the page number.
    if (auto number = integerFrom(target))
        return indexOfPageNumber(*number);
    if (m_epubBook) {
        if (auto chapter = m_epubBook->chapterForHref(target))
            return indexOfPageNumber(chapter->fileIndex);
    }
    return std::nullopt;
}

std::optional<size_t> BookRenderer::indexForPositionStep(const std::string& position) const
{
    auto step = positionSpineStep(position);
    if (!step)
        return std::nullopt;
    std::optional<size_t> byId;
    std::optional<size_t> byPlace;
    std::optional<size_t> after;
    // Order of preference: a chapter with the step's spine place and idref (or its place alone
    // when the step has no idref) returns at once. Otherwise the first idref match wins, then the
    // first place match, then the first chapter past the place. For example, with a step at spine
    // 5 and idref "x", a chapter at 7 with "x" beats one at 5 with "y".
    for (size_t index = 0; index < m_pages.size(); ++index) {
        const auto& chapter = m_pages[index].chapter;
        if (!chapter)
            continue;
        const bool samePlace = chapter->spineIndex() == step->spinePosition;
        const bool sameId = !step->idref.empty() && chapter->idref == step->idref;
        if (samePlace && (sameId || step->idref.empty()))
            return index;
        if (sameId && !byId)
            byId = index;
        if (samePlace && !byPlace)
            byPlace = index;
        if (chapter->spineIndex() > step->spinePosition && !after)
            after = index;
    }
    if (byId)
        return byId;
    return byPlace ? byPlace : after;
}

std::optional<size_t> BookRenderer::indexForInitialTarget(const std::string& target) const
{
    // In a page book a display label wins over a page number: "12" finds the page labelled 12
    // before page number 12.
    if (m_pageBook && !target.empty()) {
        for (size_t index = 0; index < m_pages.size(); ++index) {
            if (m_pages[index].displayNum == target)
                return index;
        }
    }
    return indexForTarget(target);
}

const BookRenderer::PageEntry* BookRenderer::entryForNumber(int64_t number) const
{
    auto index = indexOfPageNumber(number);
    return index ? &m_pages[*index] : nullptr;
}

bool BookRenderer::isOnScreen(int64_t pageNumber) const
{
    // Only the active window is searched, and it is clamped to the pages that exist.
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size(); ++index) {
        if (m_pages[index].number == pageNumber)
            return true;
    }
    return false;
}

std::optional<std::string> BookRenderer::displayNumberOf(const PageEntry& entry) const
{
    // An empty label means the page has none.
    if (entry.displayNum.empty())
        return std::nullopt;
    return entry.displayNum;
}

std::vector<std::string> BookRenderer::cfisOf(const PageEntry& entry) const
{
    if (!entry.chapter)
        return {};
    return chapterPositions(*entry.chapter);
}

} // namespace companion
