#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/ChapterFirstPages.h"

#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/RendererSupport.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the renderer is asked to go: a page or position by name, the furthest page, and what
// it answers about where it stands.

namespace companion {

using namespace renderer_detail;

namespace {

constexpr const char* rendererErrorDomain = "companion.renderer";

} // namespace

void BookRenderer::navigateToPageNumber(const std::string& target)
{
    if (!m_book)
        return;
    auto index = indexForTarget(target);
    if (!index)
        return;
    auto hash = target.find('#');
    const PageEntry& entry = m_pages[*index];
    if (!isReflowable() || !entry.chapter) {
        showPagesAt(*index);
        return;
    }
    // A flowing chapter named without a place opens at its first screen. Coming on screen it
    // settles there by itself; already on screen (the reader somewhere inside it) it is moved
    // there, as a place in it would be: left alone, it would stay where the reader is.
    if (hash == std::string::npos && (isFixedChapter(entry) || !isOnScreen(entry.number))) {
        showPagesAt(*index);
        return;
    }
    // A page coming on screen settles on its first page once its callbacks return: a place
    // asked for inside them is shown after that, as a jump is.
    if (m_pageLoadDepth > 0) {
        m_deferredJump = DeferredMove { true, target };
        return;
    }
    std::optional<ReflowTarget> place;
    if (hash != std::string::npos)
        place = placeNamedBy(m_pages[*index], std::string_view(target).substr(hash + 1));
    // A fragment naming nothing in the chapter opens the chapter at its start.
    showReflowTarget(*index, place.value_or(ReflowTarget {}));
}

std::optional<BookRenderer::ReflowTarget> BookRenderer::placeNamedBy(const PageEntry& entry, std::string_view fragment) const
{
    if (!entry.chapter || fragment.empty())
        return std::nullopt;
    const lectoro::EPUBChapterVO& chapter = *entry.chapter;
    auto atPosition = [&](std::string_view position) -> std::optional<ReflowTarget> {
        auto offset = offsetOfPosition(chapter, std::string(position));
        if (!offset)
            return std::nullopt;
        return ReflowTarget { ReflowTarget::Kind::Offset, *offset };
    };
    // The reader's own names: a page's top in content points, a position.
    constexpr std::string_view contentPosition = "contentPosition";
    constexpr std::string_view bookCFI = "bookCFI";
    if (fragment.starts_with(contentPosition)) {
        auto points = integerFrom(fragment.substr(contentPosition.size()));
        return ReflowTarget { ReflowTarget::Kind::Points, points && *points > 0 ? static_cast<size_t>(*points) : 0 };
    }
    if (fragment.starts_with(bookCFI))
        return atPosition(fragment.substr(bookCFI.size()));
    // A record's own words, by where they start in the chapter's text (UTF-16 units, as a
    // highlight keeps them): found in any layout, where a position kept with the record names
    // the top of the screen it was made on, which another size or holding cuts elsewhere.
    constexpr std::string_view textIndex = "textIndex";
    if (fragment.starts_with(textIndex)) {
        auto units = integerFrom(fragment.substr(textIndex.size()));
        const std::string& text = chapter.content()->text;
        if (!units || *units < 0 || static_cast<uint64_t>(*units) > base::utf16Length(text))
            return std::nullopt;
        return ReflowTarget { ReflowTarget::Kind::Offset, base::utf8OffsetOfUtf16Index(text, static_cast<size_t>(*units)) };
    }
    // A bookmark's place: its position, or its local id when it was kept without one.
    constexpr std::string_view bookmarkMarker = "BOOKMARK";
    if (fragment.ends_with(bookmarkMarker) && fragment.size() > bookmarkMarker.size()) {
        std::string_view named = fragment.substr(0, fragment.size() - bookmarkMarker.size());
        if (named.starts_with("epubcfi("))
            return atPosition(named);
        // Only the bookmarks the renderer holds (those of pages on screen, the last one set)
        // can tell where a local id was kept; any other opens its chapter.
        auto kept = [&](const std::shared_ptr<lectoro::SDKBookmarkVO>& bookmark) {
            return bookmark && !bookmark->localID.empty() && bookmark->localID.view() == named
                && !bookmark->positionIdentifier.empty();
        };
        std::shared_ptr<lectoro::SDKBookmarkVO> found = kept(m_bookmarkVO) ? m_bookmarkVO : nullptr;
        for (auto overlay = m_overlays.begin(); !found && overlay != m_overlays.end(); ++overlay) {
            if (kept(overlay->second.bookmark))
                found = overlay->second.bookmark;
        }
        return found ? atPosition(found->positionIdentifier.view()) : std::nullopt;
    }
    if (fragment.starts_with("epubcfi("))
        return atPosition(fragment);
    // An element of the chapter by its id: the place its text starts. Looked for in the
    // chapter's first part first (a part's anchors are the whole's, as far as it goes), so a
    // contents row near the start of a long chapter does not wait for all of it.
    auto anchorIn = [&](const lectoro::EPUBChapterContent& content) -> std::optional<ReflowTarget> {
        const auto& anchors = content.anchors;
        auto anchor = std::find_if(anchors.begin(), anchors.end(), [&](const auto& named) { return named.first == fragment; });
        if (anchor == anchors.end())
            return std::nullopt;
        return ReflowTarget { ReflowTarget::Kind::Offset, anchor->second };
    };
    auto part = chapter.contentAsFarAs(firstPartBytes);
    if (auto found = anchorIn(*part); found || !part->partial)
        return found;
    return anchorIn(*chapter.content());
}

void BookRenderer::jumpToCFIString(const std::string& cfi)
{
    if (!m_epubBook || cfi.empty())
        return;
    // A page coming on screen settles only after its callbacks: a jump asked for inside
    // them would be undone by that settling, so it waits until the page is up.
    if (m_pageLoadDepth > 0) {
        m_deferredJump = DeferredMove { false, cfi };
        return;
    }
    std::optional<size_t> target;
    for (size_t index = 0; index < m_pages.size() && !target; ++index) {
        const auto& cfis = cfisOf(m_pages[index]);
        if (std::find(cfis.begin(), cfis.end(), cfi) != cfis.end())
            target = index;
    }
    if (!target)
        target = indexForPositionStep(cfi);
    if (!target)
        return;
    auto protect = shared_from_this();
    if (isReflowable()) {
        // The page holding the position; the position itself becomes the reading position.
        auto offset = offsetOfPosition(*m_pages[*target].chapter, cfi);
        showReflowTarget(*target, offset ? ReflowTarget { ReflowTarget::Kind::Offset, *offset } : ReflowTarget {});
        return;
    }
    showPagesAt(*target);
    if (m_cleared || !isOnScreen(m_pages[*target].number))
        return;
    m_currentCFI = cfi;
    if (auto delegate = liveDelegate())
        delegate->didChangeBookCFI(*this, cfi, cfi, m_pages[*target].number);
}

void BookRenderer::reloadPages()
{
    if (!m_book || !m_activeCount)
        return;
    // A flowing chapter comes back on the page (or screen) the reader was on, not at its start
    // as a chapter coming on screen does.
    const PageEntry& entry = m_pages[readingIndex()];
    if (isReflowable() && entry.chapter && !isFixedChapter(entry))
        m_reflow.pending = ReflowTarget { ReflowTarget::Kind::Offset, m_reflow.anchor };
    showPagesAt(readingIndex(), true);
    m_reflow.pending.reset();
}

lectoro::RendererPage BookRenderer::rendererPageOf(const PageEntry& entry) const
{
    lectoro::RendererPage page;
    page.pageID = entry.number;
    page.displayNum = entry.displayNum;
    page.page = entry.page;
    if (entry.chapter) {
        page.fileIndex = entry.chapter->fileIndex;
        page.idref = entry.chapter->idref;
        page.href = entry.chapter->href;
    }
    return page;
}

std::vector<lectoro::RendererPage> BookRenderer::getActivePages() const
{
    std::vector<lectoro::RendererPage> pages;
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size(); ++index)
        pages.push_back(rendererPageOf(m_pages[index]));
    return pages;
}

std::optional<lectoro::RendererPage> BookRenderer::getReadingPage() const
{
    if (!m_activeCount || readingIndex() >= m_pages.size())
        return std::nullopt;
    return rendererPageOf(m_pages[readingIndex()]);
}

void BookRenderer::setFurthestPageData(const std::string& data)
{
    m_furthestPageData = data;
    m_furthestIndex.reset();
    std::optional<int64_t> number = integerFrom(data);
    if (!number) {
        auto parsed = base::parseJson(data);
        if (parsed.ok()) {
            if (auto value = parsed.value()["pageNumber"].asInteger())
                number = value;
        }
    }
    if (number)
        m_furthestIndex = indexOfPageNumber(*number);
}

void BookRenderer::navigateToFurthestPageWithSuccessHandler(Completion success, FailureHandler failure)
{
    if (!m_furthestIndex || *m_furthestIndex >= m_pages.size()) {
        if (failure)
            failure(base::Error::make(rendererErrorDomain, 1, "No furthest page is known for this book"));
        return;
    }
    if (isOnScreen(m_pages[*m_furthestIndex].number)) {
        if (failure)
            failure(base::Error::make(rendererErrorDomain, 2, "The furthest page is already on screen"));
        return;
    }
    showPagesAt(*m_furthestIndex);
    if (success)
        success();
}

void BookRenderer::setBookOrientationMode(int64_t mode)
{
    m_orientationMode = mode;
    relayoutPages();
}

void BookRenderer::disableTwoPageSeperation(bool disabled)
{
    m_settings.twoPageSeparationDisabled = disabled;
    relayoutPages();
}

std::string BookRenderer::getCurrentCFI() const
{
    return isReflowable() ? m_currentCFI : std::string();
}

std::string BookRenderer::getCurrentBookDataCFI() const
{
    return isReflowable() ? m_currentCFI : std::string();
}

std::string BookRenderer::getLastVisitedRangeInfo() const
{
    // The page of the chapter shown, counted from 1.
    if (!isReflowable() || !m_activeCount)
        return {};
    return std::to_string((isScrollMode() ? m_reflow.screen : m_reflow.page) + 1);
}

std::string BookRenderer::visibleThumbnailNumber(const PageEntry& entry) const
{
    // A reflowable book's navigator counts the book's printed pages (its page list): the page
    // on screen is the list's first page in its chapter, or the last one before it. Counted
    // by chapter position, the first chapter would read "0".
    if (!m_epubBook || m_epubBook->meta.layout == 1 || !entry.chapter || m_epubBook->tocPageList.empty())
        return entry.displayNum;
    const lectoro::EPUBPageListEntryVO* before = nullptr;
    for (const auto& listed : m_epubBook->tocPageList) {
        if (listed.fileIndex == entry.chapter->fileIndex)
            return listed.label;
        if (listed.fileIndex < entry.chapter->fileIndex)
            before = &listed;
    }
    return before ? before->label : entry.displayNum;
}

void BookRenderer::getVistibleThumbnailNumber(std::function<void(const std::string&)> callback)
{
    if (!callback)
        return;
    std::string number = m_activeCount ? visibleThumbnailNumber(m_pages[m_activeStart]) : std::string();
    std::weak_ptr<const void> owner = weak_from_this();
    base::RunLoop::main().post(owner, [callback = std::move(callback), number] { callback(number); });
}

void BookRenderer::resetReaderFontSetting()
{
    m_settings.fontSizeStep = 0;
    m_settings.fontFamily.clear();
    repaginate();
}

void BookRenderer::resetReaderSetting()
{
    m_settings.fontSizeStep = 0;
    m_settings.fontFamily.clear();
    m_settings.paginationEnabled = true;
    m_settings.readerMode = 0;
    m_settings.textAlignment = 0;
    m_settings.lineSpacing = 0;
    m_settings.margin = 0;
    repaginate();
}

} // namespace companion
