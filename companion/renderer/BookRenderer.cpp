#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/LectoroDebugLog.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKFIBVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKTextAnnotationVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/HighlightActionView.h"
#include "companion/books/BookErrors.h"
#include "companion/books/BookLoader.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/RendererPenCanvas.h"
#include "companion/renderer/RendererSupport.h"
#include "companion/renderer/ReflowSpread.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TransitionCoordinator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>
#include <unordered_set>

#include <malloc.h>

namespace companion {

using namespace renderer_detail;

namespace {

// The positions a page reports as loaded and unloaded: a screenful, never the whole chapter.
// Whether a reader has let a book go since the last reader's open gave back the memory freed.
std::atomic<bool>& booksLetGo()
{
    static std::atomic<bool> letGo { false };
    return letGo;
}

std::vector<std::string> screenCFIsOf(const std::shared_ptr<lectoro::EPUBChapterVO>& chapter)
{
    return chapter ? screenPositions(*chapter) : std::vector<std::string> {};
}

} // namespace

std::shared_ptr<BookRenderer> BookRenderer::create(std::string bookPath,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> delegate, std::optional<std::string> isbn,
    base::Value additionalInfo, std::string factsFolder)
{
    std::shared_ptr<BookRenderer> renderer(
        new BookRenderer(std::move(bookPath), std::move(delegate), std::move(isbn), std::move(additionalInfo)));
    renderer->m_factsFolder = std::move(factsFolder);
    // The owner embeds this view only after a delay, and the book is read only then; reading
    // it while the main thread waits out the delay leaves the load below to find it opened.
    // A book that fails is not kept: the load reads it again and reports why, as before.
    std::weak_ptr<BookRenderer> weak = renderer;
    base::RunLoop::main().post(weak, [weak] {
        auto self = weak.lock();
        if (!self || self->m_loadStarted || self->m_cleared)
            return;
        // A book a reader let go (closed) may leave its chapters' memory free but resident
        // in the arenas of the workers that read them, which this book's first pages, read
        // here, never reuse: 16 MB of tables left about 100 MB so, and the open went over the
        // host's budget. Only then: the trim would also give back the free pages the open
        // has just asked for at once (the reader's fresh-heap reserve), to be faulted again.
        if (booksLetGo().exchange(false))
            ::malloc_trim(0);
        if (auto loaded = loadSharedBook(self->bookPath(), self->m_factsFolder); loaded.ok())
            self->m_readAhead = loaded.value();
    });
    return renderer;
}

BookRenderer::BookRenderer(std::string bookPath, std::weak_ptr<lectoro::RendererViewControllerDelegate> delegate,
    std::optional<std::string> isbn, base::Value additionalInfo)
    : lectoro::RendererViewController(std::move(bookPath), std::move(delegate), std::move(isbn), std::move(additionalInfo))
{
}

std::shared_ptr<lectoro::RendererViewControllerDelegate> BookRenderer::liveDelegate() const
{
    if (m_cleared)
        return nullptr;
    return delegate();
}

void BookRenderer::viewDidLoad()
{
    lectoro::RendererViewController::viewDidLoad();
    // The owner is still embedding the view; the book loads once it has finished.
    std::weak_ptr<const void> owner = weak_from_this();
    base::RunLoop::main().post(owner, [this] { loadBookIfNeeded(); });
}

// The reader sizes this view by its constraints, in a layout pass that may come after a turn
// has ended (or with no turn at all: a host resizing its window). Pages follow the size
// whenever a pass changes it, and only then.
void BookRenderer::viewDidLayoutSubviews()
{
    lectoro::RendererViewController::viewDidLayoutSubviews();
    if (m_inSizeTransition)
        return;
    const ui::Size size = view()->bounds().size;
    if (size == m_laidOutSize)
        return;
    const bool first = m_laidOutSize.width <= 0 || m_laidOutSize.height <= 0;
    m_laidOutSize = size;
    if (!first && m_book && !m_cleared)
        relayoutPages();
}

void BookRenderer::viewWillTransitionToSize(const ui::Size& size, ui::TransitionCoordinator& coordinator)
{
    lectoro::RendererViewController::viewWillTransitionToSize(size, coordinator);
    std::weak_ptr<const void> owner = weak_from_this();
    m_inSizeTransition = coordinator.animateAlongside({}, [this, owner](const ui::TransitionCoordinatorContext&) {
        if (owner.expired())
            return;
        m_inSizeTransition = false;
        const auto before = m_reflow.generation;
        viewDidLayoutSubviews();
        // The owner's chrome is built again for the new size and waits for the book's sizes,
        // whether or not the pages changed.
        if (before == m_reflow.generation && !m_cleared) {
            base::RunLoop::main().post(owner, [this] { reportLaidOutBook(); });
        }
    });
}

void BookRenderer::loadBookIfNeeded()
{
    if (m_loadStarted || m_cleared)
        return;
    m_loadStarted = true;
    auto protect = shared_from_this();

    std::optional<std::string> initial;
    if (auto delegate = liveDelegate())
        initial = delegate->initialDisplayNumber(*this);
    if (m_cleared)
        return;

    auto loaded = loadSharedBook(bookPath(), m_factsFolder);
    m_readAhead.reset();
    if (loaded.ok()) {
        m_book = loaded.value();
        m_pageBook = std::dynamic_pointer_cast<lectoro::PXBookVO>(m_book);
        m_epubBook = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(m_book);
        // Sized once: grown entry by entry, a 2,000-page book's list was copied and moved
        // along ten times, twice its size in fresh pages before the first page.
        m_pages.reserve(m_pageBook ? m_pageBook->pageList.size() : m_epubBook ? m_epubBook->chapters.size() : 0);
        if (m_pageBook) {
            for (const auto& page : m_pageBook->pageList) {
                if (page)
                    m_pages.push_back({ page->pageID, page->displayNum, page, nullptr });
            }
        } else if (m_epubBook) {
            for (const auto& chapter : m_epubBook->chapters) {
                if (chapter)
                    m_pages.push_back({ chapter->fileIndex, std::to_string(chapter->fileIndex), nullptr, chapter });
            }
        }
        m_pageIndex.reserve(m_pages.size());
        for (size_t index = 0; index < m_pages.size(); ++index)
            m_pageIndex.emplace_back(m_pages[index].number, index);
        // A book's pages come in order of their numbers, as a rule: then nothing moves.
        auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(m_pageIndex.begin(), m_pageIndex.end(), byNumber))
            std::stable_sort(m_pageIndex.begin(), m_pageIndex.end(), byNumber);
        if (m_pages.empty()) {
            m_loadError = makeBookError(BookError::Malformed, "The book at " + bookPath() + " has no pages");
            m_book = nullptr;
            m_pageBook = nullptr;
            m_epubBook = nullptr;
        }
    } else {
        m_loadError = loaded.error();
    }

    auto delegate = liveDelegate();
    if (m_loadError) {
        if (delegate)
            delegate->didBookLoadingFailedWithError(*this, *m_loadError);
        return;
    }
    if (delegate && isReflowable())
        applyStoredLayout(delegate->getReaderFontSetting(*this));
    if (m_cleared)
        return;
    if (delegate)
        delegate->didBookLoadedSuccessfullyWithBook(*this, m_book);
    if (m_cleared)
        return;
    if (delegate)
        delegate->didCompleteSearchDecryptionForBookPath(*this, bookPath());
    if (m_cleared)
        return;

    if (isReflowable())
        m_reflow.layout = layoutForView();
    size_t start = 0;
    if (initial) {
        if (auto index = indexForInitialTarget(*initial))
            start = *index;
    }
    showPagesAt(start, true);
    if (!m_cleared)
        measureBook();
}

void BookRenderer::measureBook()
{
    auto epub = std::dynamic_pointer_cast<EpubBook>(m_epubBook);
    if (!epub)
        return;
    std::weak_ptr<const void> owner = weak_from_this();
    epub->measureInBackground([this, owner](const std::optional<base::Error>& error, int64_t contentSize) {
        if (owner.expired())
            return;
        if (error) {
            // The book stays readable chapter by chapter; only its whole-book positions are missing.
            lectoro::LectoroDebugLog::logWithType(1, "BookRenderer", "the book's positions are not measured: " + error->localizedDescription());
            return;
        }
        (void)contentSize;
        // Sizes are reported in content points, known once every chapter is laid out: the
        // whole cut, started beside the measuring, may have come first and waited for it.
        if (!m_cleared && isReflowable() && m_reflow.wholeCutWaiting)
            takeWholeCut(std::move(*m_reflow.wholeCutWaiting));
    });
    // The chapters are cut beside their measuring, each chapter parsed once by whichever of
    // the two comes to it first: the page count waits for the longer of the two, not for
    // both one after the other.
    if (!m_cleared && isReflowable() && !epub->measureError())
        paginateBookInBackground();
}

ui::Rect BookRenderer::fittedPageFrame(int64_t pageNumber, const ui::Rect& slotFrame, size_t slot, size_t slots) const
{
    // A page of its own size is shown whole and scaled the same both ways, so its type keeps
    // its proportions and round marks stay round; the pages of a spread meet at the gutter.
    // A page book's page has the size its record gives; a fixed-layout EPUB page its viewport.
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry || slotFrame.size.width <= 0 || slotFrame.size.height <= 0)
        return slotFrame;
    std::optional<ui::Size> own;
    if (entry->page)
        own = entry->page->size;
    else if (auto viewport = viewportOf(*entry))
        own = ui::Size { viewport->width, viewport->height };
    if (!own || own->width <= 0 || own->height <= 0)
        return slotFrame;
    const ui::Size page = *own;
    // The reader's strip over the view's foot is left clear: the page is fitted above it.
    ui::Rect area = slotFrame;
    if (m_settings.pageStripHeight > 0 && m_settings.pageStripHeight < area.size.height / 2)
        area.size.height -= m_settings.pageStripHeight;
    double scale = std::min(area.size.width / page.width, area.size.height / page.height);
    ui::Size shown { page.width * scale, page.height * scale };
    double spare = area.size.width - shown.width;
    double x = area.origin.x + spare / 2;
    if (slots == 2)
        x = slot == 0 ? area.origin.x + spare : area.origin.x;
    return ui::Rect { { x, area.origin.y + (area.size.height - shown.height) / 2 }, shown };
}

std::shared_ptr<ui::View> BookRenderer::ensurePageView(int64_t pageNumber, size_t slot, size_t slots)
{
    auto& pageView = m_pageViews[pageNumber];
    if (!pageView) {
        pageView = ui::View::create();
        pageView->setAccessibilityIdentifier("rendererPage" + std::to_string(pageNumber));
    }
    ui::Rect frame;
    auto container = pageContainer(pageNumber, slot, slots, frame);
    ui::Size before = pageView->bounds().size;
    // The frame is the page's unzoomed place; the zoom goes on again once it is set.
    if (!pageView->transform().isIdentity())
        pageView->setTransform(ui::AffineTransform::identity());
    // A fixed page keeps its own proportions in a scroll as on a page.
    const PageEntry* entry = entryForNumber(pageNumber);
    const bool column = isScrollMode() && !(entry && isFixedChapter(*entry));
    pageView->setFrame(column ? frame : fittedPageFrame(pageNumber, frame, slot, slots));
    // A page that stays on screen through a turn keeps its markups and answers where the
    // page now shows them; a page that comes on screen gets new ones from its owner.
    ui::Size after = pageView->bounds().size;
    if (before.width > 0 && before.height > 0 && !(before == after)) {
        double scaleX = after.width / before.width;
        double scaleY = after.height / before.height;
        auto found = m_overlays.find(pageNumber);
        if (found != m_overlays.end()) {
            auto rescale = [&](const std::shared_ptr<ui::View>& placed) {
                if (!placed)
                    return;
                ui::Rect frame = placed->frame();
                placed->setFrame(ui::Rect { { frame.origin.x * scaleX, frame.origin.y * scaleY },
                    { frame.size.width * scaleX, frame.size.height * scaleY } });
            };
            for (const auto& placed : found->second.markupViews)
                rescale(placed);
            for (const auto& placed : found->second.fibViews)
                rescale(placed);
        }
        placeBookmarkIconInCorner(pageNumber);
        // Note icons keep their size and stay on the page.
        if (found != m_overlays.end() && !found->second.noteIcons.empty())
            drawNoteIcons(pageNumber);
        placePrintButtonClear(pageNumber);
    }
    if (pageView->superview() != container)
        container->addSubview(pageView);
    applyZoom(*pageView);
    mapLinksOntoPageView(pageNumber, pageView->bounds().size);
    return pageView;
}

void BookRenderer::applyZoom(ui::View& pageView)
{
    const double zoom = isScrollMode() ? 1.0 : m_zoomScale;
    auto area = view();
    if (!(zoom > 1) || pageView.superview() != area) {
        if (!pageView.transform().isIdentity())
            pageView.setTransform(ui::AffineTransform::identity());
        return;
    }
    // A view turns about its own centre; the spread is magnified about the area's middle,
    // so each page also moves out from it by as much.
    const ui::Rect bounds = area->bounds();
    const ui::Point centre = pageView.center();
    const double dx = (zoom - 1) * (centre.x - (bounds.origin.x + bounds.size.width / 2));
    const double dy = (zoom - 1) * (centre.y - (bounds.origin.y + bounds.size.height / 2));
    pageView.setTransform(ui::AffineTransform { zoom, 0, 0, zoom, dx, dy });
}

void BookRenderer::applyZoomToPagesOnScreen()
{
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size(); ++index) {
        if (auto page = pageView(m_pages[index].number))
            applyZoom(*page);
    }
    // A magnified page stays inside the reader's page area.
    if (auto area = view())
        area->setClipsToBounds(m_zoomScale > 1 && !isScrollMode());
}

void BookRenderer::resetZoomScaleToDefault()
{
    if (m_zoomScale == 1.0)
        return;
    m_zoomScale = 1.0;
    applyZoomToPagesOnScreen();
}

void BookRenderer::mapLinksOntoPageView(int64_t pageNumber, const ui::Size& shown)
{
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry || !entry->page)
        return;
    // The page picture is stretched over its view (PagePainter), and so are the links.
    ui::Size size = entry->page->size;
    double scaleX = size.width > 0 ? shown.width / size.width : 1;
    double scaleY = size.height > 0 ? shown.height / size.height : 1;
    auto onView = [&](const ui::Rect& rect) {
        return ui::Rect { { rect.origin.x * scaleX, rect.origin.y * scaleY },
            { rect.size.width * scaleX, rect.size.height * scaleY } };
    };
    for (const auto& link : entry->page->linkOrder) {
        if (!link)
            continue;
        if (link->pageRect)
            link->transformedRect = onView(*link->pageRect);
        if (link->boxPageRect)
            link->boxTansformedRect = onView(*link->boxPageRect);
    }
}

std::shared_ptr<ui::View> BookRenderer::pageView(int64_t pageNumber) const
{
    auto found = m_pageViews.find(pageNumber);
    return found == m_pageViews.end() ? nullptr : found->second;
}

void BookRenderer::place(const std::shared_ptr<ui::View>& placed, int64_t pageNumber, std::optional<ui::Rect> frame)
{
    auto container = pageView(pageNumber);
    if (!placed || !container)
        return;
    if (frame)
        placed->setFrame(*frame);
    container->addSubview(placed);
}

bool BookRenderer::showPagesAt(size_t index, bool force)
{
    bool shown = putPagesOnScreen(index, force);
    applyDeferredJump();
    return shown;
}

void BookRenderer::applyDeferredJump()
{
    if (m_pageLoadDepth > 0 || !m_deferredJump)
        return;
    DeferredMove move = std::move(*m_deferredJump);
    m_deferredJump.reset();
    if (m_cleared)
        return;
    if (move.byTarget)
        navigateToPageNumber(move.text);
    else
        jumpToCFIString(move.text);
}

size_t BookRenderer::readingIndex() const
{
    const bool inSpread = m_readingIndex >= m_activeStart && m_readingIndex < m_activeStart + m_activeCount;
    return inSpread ? m_readingIndex : m_activeStart;
}

bool BookRenderer::putPagesOnScreen(size_t index, bool force)
{
    if (m_cleared || index >= m_pages.size())
        return false;
    Spread spread = spreadAt(index);
    size_t start = spread.start;
    size_t count = spread.count;
    m_readingIndex = index;
    if (!force && m_activeCount && start == m_activeStart && count == m_activeCount && spread.slots == m_activeSpread.slots
        && spread.slotOf == m_activeSpread.slotOf)
        return false;

    auto protect = shared_from_this();
    size_t oldStart = m_activeStart;
    size_t oldCount = m_activeCount;
    m_activeStart = start;
    m_activeCount = count;
    m_activeSpread = spread;
    uint64_t generation = ++m_generation;
    m_selection.reset();

    auto inNew = [&](size_t i) { return i >= start && i < start + count; };
    auto inOld = [&](size_t i) { return i >= oldStart && i < oldStart + oldCount; };
    for (size_t i = oldStart; i < oldStart + oldCount && i < m_pages.size(); ++i) {
        if (!force && inNew(i))
            continue;
        PageEntry leaving = m_pages[i];
        reportUnload(leaving);
        if (interrupted(generation))
            return true;
    }
    for (size_t i = start; i < start + count; ++i) {
        ensurePageView(m_pages[i].number, spread.slotOf[i - start], spread.slots);
        if (!force && inOld(i))
            continue;
        PageEntry coming = m_pages[i];
        reportLoad(coming);
        if (interrupted(generation))
            return true;
    }
    noteFurthestPage();
    requestPicturesOnScreen();
    return true;
}

void BookRenderer::requestPicturesOnScreen()
{
    if (m_cleared)
        return;
    std::unordered_set<std::string> shown;
    const double scale = ui::Environment::current().screenScale();
    std::weak_ptr<const void> owner = weak_from_this();
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size(); ++index) {
        const PageEntry& entry = m_pages[index];
        auto view = pageView(entry.number);
        if (!entry.chapter || !view || !entry.chapter->hasContentSoFar())
            continue;
        // A page cut from its chapter's first part shows that part's pictures.
        auto content = entry.chapter->contentSoFar();
        // A fixed page's backgrounds are pictures of its own too.
        std::vector<lectoro::EPUBPicture> wanted;
        if (auto placed = fixedPlacementOf(entry)) {
            for (const auto& fill : placed->fills) {
                if (fill.picture)
                    wanted.push_back(*fill.picture);
            }
        }
        if (content->pictures.empty() && wanted.empty())
            continue;
        // A flowing chapter's page shows part of its text; a fixed page, or a scrolled
        // column, all of it.
        size_t from = 0;
        size_t to = content->text.size();
        const ChapterPages* shownPages = nullptr;
        if (index == m_activeStart && isReflowable() && !isScrollMode() && !isFixedChapter(entry)) {
            auto found = m_reflow.chapters.find(entry.number);
            if (found != m_reflow.chapters.end() && found->second) {
                const auto& pages = *found->second;
                shownPages = &pages;
                std::tie(from, to) = pages.range(m_reflow.page);
                // Two pages side by side: the second column's pictures are on screen too.
                if (reflowSpreadShown(m_reflow.page, pages.count(), m_reflow.layout.twoPages) > 1)
                    to = pages.range(m_reflow.page + 1).second;
            }
        }
        // Never decoded larger than the page can show it on this screen, as far as the
        // reader zoomed in.
        const ui::Size size = view->bounds().size;
        const double zoom = isScrollMode() ? 1.0 : m_zoomScale;
        const ui::Size pixels { size.width * scale * zoom, size.height * scale * zoom };
        for (const auto& picture : content->pictures) {
            if (picture.offset >= from && picture.offset < to)
                wanted.push_back(picture);
        }
        // A floated picture carried to the top of a page on screen from the page before.
        if (shownPages) {
            for (const auto& carried : shownPages->carried()) {
                if (carried.start >= from || carried.page < m_reflow.page || carried.page > m_reflow.page + 1)
                    continue;
                auto picture = std::lower_bound(content->pictures.begin(), content->pictures.end(), carried.start,
                    [](const lectoro::EPUBPicture& candidate, size_t at) { return candidate.offset < at; });
                if (picture != content->pictures.end() && picture->offset == carried.start)
                    wanted.push_back(*picture);
            }
        }
        // A flowing chapter's picture is shown no larger than its box in the column, as the
        // pages were cut: it is held at that size, not the page's.
        const bool flowing = isReflowable() && !isFixedChapter(entry);
        const PageTextStyle flowingStyle = flowing ? m_reflow.layout.textStyle() : PageTextStyle {};
        const double columnHeight = std::max(m_reflow.layout.lineHeight,
            m_reflow.layout.pageSize.height - m_reflow.layout.insets.top - m_reflow.layout.insets.bottom);
        for (const auto& picture : wanted) {
            shown.insert(PagePictures::key(picture));
            ui::Size asked = pixels;
            if (flowing && picture.pixelWidth > 0 && picture.pixelHeight > 0) {
                const ui::Size box = flowingStyle.pictureSize(picture, m_reflow.layout.lineWidth(), columnHeight);
                asked = { std::min(box.width, size.width) * scale * zoom, std::min(box.height, size.height) * scale * zoom };
            }
            m_pictures->request(picture, asked, [this, owner] {
                if (owner.expired() || m_cleared)
                    return;
                for (size_t at = m_activeStart; at < m_activeStart + m_activeCount && at < m_pages.size(); ++at) {
                    if (auto view = pageView(m_pages[at].number))
                        view->setNeedsDisplay();
                }
            });
        }
    }
    m_pictures->keepOnly(shown);
}

void BookRenderer::reportLoad(const PageEntry& entry)
{
    ++m_pageLoadDepth;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave { m_pageLoadDepth };
    uint64_t generation = m_generation;
    auto delegate = liveDelegate();
    auto display = displayNumberOf(entry);
    std::vector<std::string> cfis = isReflowable() ? screenCFIsOf(entry.chapter) : std::vector<std::string> {};
    // Two fixed pages of a flowing book side by side: the reading position is the reader's
    // page's, the first unless a turn of the device paired it with the page before.
    const bool leads = m_activeCount && m_readingIndex < m_pages.size() && m_pages[readingIndex()].number == entry.number;
    const bool settles = !cfis.empty() && leads;
    if (settles)
        m_currentCFI = cfis.front();
    if (!delegate) {
        if (settles)
            settleReflowPage(entry);
        return;
    }
    delegate->willLoadPageWithPageNumber(*this, entry.number, display);
    if (interrupted(generation))
        return;
    if (!cfis.empty()) {
        delegate->willLoadCFI(*this, cfis, entry.number, display);
        if (interrupted(generation))
            return;
    }
    delegate->didLoadPageWithPageNumber(*this, entry.number, display);
    if (interrupted(generation))
        return;
    delegate->didRendererChangedAvailabilityForActionState(*this, 1, entry.number, display);
    if (interrupted(generation) || !settles)
        return;
    settleReflowPage(entry);
}

void BookRenderer::reportUnload(const PageEntry& entry)
{
    uint64_t generation = m_generation;
    m_overlays.erase(entry.number);
    if (auto pageView = m_pageViews[entry.number]) {
        pageView->removeFromSuperview();
        m_pageViews.erase(entry.number);
    }
    if (m_searchStepping && m_searchStepping->pageNumber == entry.number)
        m_searchStepping.reset();
    auto delegate = liveDelegate();
    if (!delegate)
        return;
    auto display = displayNumberOf(entry);
    delegate->didRendererChangedAvailabilityForActionState(*this, 0, entry.number, display);
    if (interrupted(generation))
        return;
    if (isReflowable()) {
        delegate->willUnloadCFI(*this, screenCFIsOf(entry.chapter), entry.number, display);
        if (interrupted(generation))
            return;
    }
    delegate->willUnloadPageWithPageNumber(*this, entry.number, display);
}

void BookRenderer::noteFurthestPage()
{
    if (!m_furthestPageEnabled || !m_activeCount || m_cleared)
        return;
    size_t last = m_activeStart + m_activeCount - 1;
    if (m_furthestIndex && last <= *m_furthestIndex)
        return;
    m_furthestIndex = last;
    const PageEntry& entry = m_pages[last];
    base::Value::Dictionary data;
    data.set("pageNumber", entry.number);
    data.set("displayNumber", entry.displayNum);
    m_furthestPageData = base::toJson(base::Value(std::move(data)));
    if (auto delegate = liveDelegate())
        delegate->didUpdateFurthestPage(*this, *m_furthestPageData);
}

void BookRenderer::relayoutPages()
{
    // A new size that changes the spread puts new pages up; pages that stay on screen take
    // the new size where they are. The reader turned no page: the spread is the one holding
    // their page, and a spread giving way shows that page, not its first.
    if (m_book && m_activeCount && !showPagesAt(readingIndex())) {
        for (size_t i = m_activeStart; i < m_activeStart + m_activeCount && i < m_pages.size(); ++i)
            ensurePageView(m_pages[i].number, m_activeSpread.slotOf[i - m_activeStart], m_activeSpread.slots);
    }
    repaginate();
}

void BookRenderer::clearObjects()
{
    if (m_book)
        booksLetGo() = true;
    m_cleared = true;
    m_wholePages->giveUp();
    m_readAhead.reset();
    ++m_generation;
    m_deferredJump.reset();
    for (auto& [number, pageView] : m_pageViews) {
        if (pageView)
            pageView->removeFromSuperview();
    }
    m_pageViews.clear();
    m_overlays.clear();
    m_textLayouts.clear();
    m_shownStretch.reset();
    m_fixedPlacements.clear();
    m_pages.clear();
    m_activeStart = 0;
    m_activeCount = 0;
    m_activeSpread = {};
    m_readingIndex = 0;
    m_book = nullptr;
    m_pageBook = nullptr;
    m_epubBook = nullptr;
    m_selection.reset();
    m_searchStepping.reset();
    m_reflow = ReflowState {};
    m_pictures->keepOnly({});
    m_highlightView = nullptr;
    endTextBoxEditing();
    m_bookmarkVO = nullptr;
    if (m_penCanvas) {
        m_penCanvas->removeFromSuperview();
        m_penCanvas = nullptr;
    }
}

std::vector<int64_t> BookRenderer::pageNumbers() const
{
    std::vector<int64_t> numbers;
    for (const auto& entry : m_pages)
        numbers.push_back(entry.number);
    return numbers;
}

PageOverlay BookRenderer::overlayForPage(int64_t pageNumber) const
{
    auto found = m_overlays.find(pageNumber);
    return found == m_overlays.end() ? PageOverlay {} : found->second;
}

} // namespace companion
