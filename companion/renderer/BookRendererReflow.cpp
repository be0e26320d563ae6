// Reflowable pages: laying chapters out into pages, turning them, and keeping the reading
// position across a new layout.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterFirstPages.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/ReflowScroll.h"
#include "companion/renderer/ReflowSpread.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"

#include <algorithm>
#include <cmath>

namespace companion {

namespace {

constexpr double scrollTrackRoomOnTablet = 60;
constexpr double scrollTrackRoomOnPhone = 40;

} // namespace

bool BookRenderer::isRightToLeft() const
{
    auto epub = std::dynamic_pointer_cast<EpubBook>(m_epubBook);
    return epub && epub->isRightToLeft();
}

ReflowLayout BookRenderer::layoutForView()
{
    ui::Size size = view()->bounds().size;
    if (size.width <= 0 || size.height <= 0)
        size = ui::Environment::current().screenBounds().size;
    ReflowLayout layout = reflowLayoutFor(
        m_settings.fontSizeStep, m_settings.lineSpacing, m_settings.margin, m_settings.verticalMargin, size);
    layout.continuous = !m_settings.paginationEnabled;
    const ReflowSpreadRule rule { ui::Environment::current().isPad(), m_settings.paginationEnabled,
        m_settings.twoPageSeparationDisabled, m_orientationMode };
    if (showsTwoReflowPages(rule, size)) {
        layout.twoPages = true;
        layout.pageSize.width = reflowSpreadPageWidth(size.width);
    }
    if (layout.continuous) {
        // A scroll's position runs down the trailing edge (the reader's page slider): the
        // column's lines keep clear of it.
        auto& environment = ui::Environment::current();
        double room = environment.isPad() ? scrollTrackRoomOnTablet : scrollTrackRoomOnPhone;
        if (environment.isRightToLeft())
            layout.insets.left += room;
        else
            layout.insets.right += room;
    }
    return layout;
}

ChapterPages BookRenderer::chapterPagesFor(
    const lectoro::EPUBChapterVO& chapter, const ReflowLayout& layout, const std::function<bool()>& abandoned)
{
    std::shared_ptr<const lectoro::EPUBChapterContent> content;
    try {
        // A closed reader's cut gives the chapter's reading up too, between its steps: the
        // close never waits for megabytes of text read for nobody.
        GiveUpChapterReadingWhen givenUp(abandoned);
        content = chapter.content();
    } catch (const ChapterReadingGivenUp&) {
        return ChapterPages::firstPages({}, 0);
    }
    // A fixed page is laid out at its own size whatever the reader's settings: one page,
    // and in a scroll one screen.
    if (chapter.isFixedLayout())
        return ChapterPages({ 0 }, content->text.size());
    return paginateText(content->text, layout, *content, abandoned);
}

std::shared_ptr<const ChapterPages> BookRenderer::wholeChapterPages(ChapterPagesOnce& once,
    const std::shared_ptr<lectoro::EPUBChapterVO>& chapter, const ReflowLayout& layout,
    const std::function<bool()>& abandoned)
{
    if (!chapter)
        return std::make_shared<const ChapterPages>();
    return once.get(chapter.get(), layout, [&] { return chapterPagesFor(*chapter, layout, abandoned); });
}

const ChapterPages* BookRenderer::pagesOf(const PageEntry& entry)
{
    if (!entry.chapter || !isReflowable())
        return nullptr;
    auto& pages = m_reflow.chapters[entry.number];
    if (!pages || !pages->complete()) {
        auto whole = wholeChapterPages(*m_wholePages, entry.chapter, m_reflow.layout);
        keepPlaceAcross(entry.number, pages.get(), *whole);
        pages = std::move(whole);
    }
    return pages.get();
}

const ChapterPages* BookRenderer::pagesAsFarAs(const PageEntry& entry, const PagesWanted& wanted)
{
    if (!entry.chapter || !isReflowable())
        return nullptr;
    auto& pages = m_reflow.chapters[entry.number];
    if (pages && (pages->complete() || (pages->covers(wanted.offset, wanted.after) && pages->count() >= wanted.pages)))
        return pages.get();
    const bool finishing = pages != nullptr;
    if (entry.chapter->isFixedLayout() || m_reflow.layout.continuous) {
        pages = wholeChapterPages(*m_wholePages, entry.chapter, m_reflow.layout);
        return pages.get();
    }
    // Reading on past what was cut: twice as far, so turning page by page does not cut the
    // same first pages again at every turn.
    PagesWanted further = wanted;
    if (pages)
        further.pages = std::max(wanted.pages, pages->count() * 2);
    // A chapter's first look cuts its first pages from its first part, read as far as they
    // need while the rest waits for the worker that finishes its pages; a turn past them
    // before that worker is done cuts them again from a longer part (its reading goes on
    // from where it stopped), so it waits for the pages it shows and not the whole chapter.
    // Only pages lying past the longest part read wait for the whole.
    std::optional<ChapterPages> first = firstPagesOfPart(*entry.chapter, m_reflow.layout, further);
    if (!first) {
        auto content = entry.chapter->content();
        first = paginateTextAsFarAs(content->text, m_reflow.layout, *content, further);
    }
    auto cut = std::make_shared<const ChapterPages>(std::move(*first));
    keepPlaceAcross(entry.number, pages.get(), *cut);
    pages = std::move(cut);
    if (!pages->complete() && !finishing)
        finishChapterPagesInBackground(entry);
    return pages.get();
}

namespace {

bool startsAlike(const ChapterPages& first, const ChapterPages& whole)
{
    if (first.count() > whole.count())
        return false;
    for (size_t page = 0; page < first.count(); ++page) {
        if (first.range(page) != whole.range(page))
            return false;
    }
    return true;
}

} // namespace

bool BookRenderer::keepPlaceAcross(int64_t number, const ChapterPages* cut, const ChapterPages& next)
{
    // Pages cut from a part read from a file's head alone that the whole does not start with
    // (markup that is no XML further on): the reader goes to the page holding its words, not
    // the page of the same number.
    if (!cut || startsAlike(*cut, next) || !m_activeCount || m_pages[m_activeStart].number != number || isScrollMode())
        return false;
    m_reflow.page = reflowSpreadFirst(next.pageHolding(m_reflow.anchor), m_reflow.layout.twoPages);
    return true;
}

void BookRenderer::finishChapterPagesInBackground(const PageEntry& entry)
{
    std::shared_ptr<lectoro::EPUBChapterVO> chapter = entry.chapter;
    const int64_t number = entry.number;
    const uint64_t generation = m_reflow.generation;
    const ReflowLayout layout = m_reflow.layout;
    std::weak_ptr<const void> owner = weak_from_this();
    base::yieldingQueue().async([this, owner, once = m_wholePages, chapter = std::move(chapter), number, layout, generation] {
        if (owner.expired() || once->givenUp())
            return;
        // A closed reader's chapter is given up at its next page: the close never waits for
        // the rest of a long chapter.
        auto whole = wholeChapterPages(*once, chapter, layout, [&] { return owner.expired() || once->givenUp(); });
        if (!whole->complete())
            return;
        base::RunLoop::main().post(owner, [this, whole = std::move(whole), number, generation] {
            if (m_cleared || generation != m_reflow.generation)
                return;
            auto& pages = m_reflow.chapters[number];
            if (pages && pages->complete())
                return;
            // The first pages cut are this cut's first pages: the page on screen stays, and
            // is reported again with its chapter's count now known (or moves with its words).
            const bool moved = keepPlaceAcross(number, pages.get(), *whole);
            pages = whole;
            if (moved) {
                reloadPages();
                return;
            }
            if (m_activeCount && m_pages[m_activeStart].number == number && !isScrollMode()) {
                PageEntry shown = m_pages[m_activeStart];
                reportReflowPage(shown);
            }
        });
    });
}

bool BookRenderer::isCoverChapter(const lectoro::EPUBChapterVO& chapter) const
{
    if (!m_epubBook)
        return false;
    return std::any_of(
        m_epubBook->guides.begin(), m_epubBook->guides.end(), [&](const lectoro::EPUBGuideVO& guide) {
            return guide.type == "cover" && guide.href == chapter.href;
        });
}

std::optional<ReflowPage> BookRenderer::reflowPageAsCut(int64_t chapter, size_t pageIndex)
{
    if (m_cleared)
        return std::nullopt;
    const PageEntry* entry = entryForNumber(chapter);
    const ChapterPages* pages = entry ? pagesThrough(*entry, pageIndex) : nullptr;
    if (!pages || pageIndex >= pages->count())
        return std::nullopt;
    auto [start, end] = pages->range(pageIndex);
    // A count not known yet is 0, as the owner hears it.
    return ReflowPage { chapter, pageIndex, pages->complete() ? pages->count() : 0, start, end,
        positionOfOffset(*entry->chapter, start) };
}

std::optional<ReflowPage> BookRenderer::reflowPage(int64_t chapter, size_t pageIndex)
{
    if (m_cleared)
        return std::nullopt;
    if (const PageEntry* entry = entryForNumber(chapter))
        pagesOf(*entry);
    return reflowPageAsCut(chapter, pageIndex);
}

std::optional<ReflowPage> BookRenderer::shownReflowPage()
{
    if (!m_activeCount || !isReflowable())
        return std::nullopt;
    auto page = reflowPageAsCut(m_pages[m_activeStart].number, m_reflow.page);
    // Two pages side by side: the text on screen runs to the end of the second.
    // (A chapter cut in part is cut at least two pages past the one shown.)
    const size_t known = page && page->count == 0 ? page->index + 3 : (page ? page->count : 0);
    if (page && reflowSpreadShown(page->index, known, m_reflow.layout.twoPages) > 1) {
        if (auto second = reflowPageAsCut(page->chapter, page->index + 1))
            page->textEnd = second->textEnd;
    }
    return page;
}

std::optional<ReflowPage> BookRenderer::currentReflowPage()
{
    if (!m_activeCount || !isReflowable())
        return std::nullopt;
    pagesOf(m_pages[m_activeStart]);
    return shownReflowPage();
}

void BookRenderer::settleReflowPage(const PageEntry& entry)
{
    if (!entry.chapter || !isReflowable())
        return;
    ReflowTarget target = m_reflow.pending.value_or(ReflowTarget {});
    m_reflow.pending.reset();
    // The chapter is cut as far as the page shown and the next turn need (the whole of it
    // for its last page); pages a stored position or a jump names are the same pages a whole
    // cut gives, so a position lands on the same words either way.
    const ChapterPages* pages = nullptr;
    const double height = m_reflow.layout.pageSize.height;
    switch (target.kind) {
    case ReflowTarget::Kind::First:
        pages = pagesThrough(entry, 0);
        m_reflow.page = 0;
        break;
    case ReflowTarget::Kind::Last:
        pages = pagesOf(entry);
        m_reflow.page = pages->count() - 1;
        break;
    case ReflowTarget::Kind::PageIndex:
        pages = pagesThrough(entry, target.value);
        m_reflow.page = std::min(target.value, pages->count() - 1);
        break;
    case ReflowTarget::Kind::Offset:
        pages = pagesHolding(entry, target.value);
        m_reflow.page = pages->pageHolding(target.value);
        break;
    case ReflowTarget::Kind::Points: {
        const size_t page = height > 0 ? static_cast<size_t>(static_cast<double>(target.value) / height) : 0;
        pages = pagesThrough(entry, page);
        m_reflow.page = std::min(page, pages->count() - 1);
        break;
    }
    }
    if (!pages)
        return;
    m_reflow.page = reflowSpreadFirst(m_reflow.page, m_reflow.layout.twoPages);
    std::optional<size_t> byte;
    if (target.kind == ReflowTarget::Kind::Offset)
        byte = target.value;
    if (isScrollMode())
        scrollColumnTo(entry, columnOffsetFor(entry, target), byte);
    else
        m_reflow.anchor = byte.value_or(pages->range(m_reflow.page).first);
    m_currentCFI = positionOfOffset(*entry.chapter, m_reflow.anchor);
    reportReflowPage(entry);
}

void BookRenderer::reportReflowPage(const PageEntry& entry)
{
    // Every page shown is reported here: its pictures are asked for as it comes, and its
    // notes' icons go where their words now stand. Placing them may cut the chapter's pages
    // anew, so its pages are looked up after.
    requestPicturesOnScreen();
    placeNoteIcons(entry.number);
    const ChapterPages* pages = pagesThrough(entry, m_reflow.page);
    auto delegate = liveDelegate();
    if (!pages || !delegate)
        return;
    uint64_t generation = m_generation;
    double height = m_reflow.layout.pageSize.height;
    // A chapter still being cut past its first pages: its count is not known (0) yet, and
    // is reported once it is.
    int64_t count = pages->complete() ? static_cast<int64_t>(pages->count()) : 0;
    double position = height * static_cast<double>(m_reflow.page);
    // (Its size meanwhile is the pages cut, two or more past the one shown: never its end.)
    double contentSize = height * static_cast<double>(pages->count());
    size_t shown = m_reflow.page;
    std::string label = reflowSpreadLabel(shown, reflowSpreadShown(shown, pages->count(), m_reflow.layout.twoPages));
    if (isScrollMode()) {
        // A column's content is its height, its position the offset scrolled to, and its
        // pages the screens it takes.
        contentSize = columnHeightOf(entry);
        position = scrollOffset();
        count = static_cast<int64_t>(screensOfColumn(contentSize, m_reflow.layout));
        shown = m_reflow.screen;
        label = std::to_string(shown + 1);
    }
    bool cover = isCoverChapter(*entry.chapter);
    // The book's total only once every chapter is laid out: a count of the chapters laid
    // out so far would tell the owner the first page is most of the book.
    int64_t bookPages = m_reflow.bookPages.value_or(0);
    std::string cfi = m_currentCFI;
    // The page's last character: the reading time left counts what lies after it. A scrolled
    // column reports where its screen starts, and its last screen the chapter's end.
    std::string lastShown = cfi;
    const bool lastScreen = isScrollMode() && shown + 1 >= static_cast<size_t>(std::max<int64_t>(count, 1));
    const size_t lastPage = m_reflow.page + reflowSpreadShown(m_reflow.page, pages->count(), m_reflow.layout.twoPages) - 1;
    if (auto [first, end] = std::pair { pages->range(m_reflow.page).first, pages->range(lastPage).second };
        (!isScrollMode() || lastScreen) && end > first) {
        const std::string& text = textOf(entry);
        size_t last = std::min(end, text.size()) - 1;
        while (last > first && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80)
            --last;
        lastShown = positionOfOffset(*entry.chapter, last);
    }
    delegate->didChangeContentPosition(*this, position, entry.number, contentSize, cover);
    if (interrupted(generation))
        return;
    delegate->didChangeReflowableBookPage(*this, label, entry.number, count, bookPages, cover);
    if (interrupted(generation))
        return;
    delegate->didChangeBookCFI(*this, cfi, lastShown, entry.number);
}

bool BookRenderer::turnReflowPage(bool forward)
{
    if (!m_activeCount)
        return false;
    if (isScrollMode())
        return scrollByScreen(forward);
    const PageEntry& entry = m_pages[m_activeStart];
    // Two pages side by side turn together. A turn past the pages cut so far cuts on to them
    // first (never shows a page of a cut not made).
    const size_t step = m_reflow.layout.twoPages ? 2 : 1;
    const ChapterPages* pages = pagesThrough(entry, m_reflow.page + step);
    if (!pages || (forward && m_reflow.page + step >= pages->count()) || (!forward && m_reflow.page == 0))
        return false;
    auto protect = shared_from_this();
    if (!beginScroll(entry.number))
        return true;
    uint64_t generation = m_generation;
    m_selection.reset();
    m_reflow.page = reflowSpreadFirst(forward ? m_reflow.page + step : m_reflow.page - std::min(step, m_reflow.page), step > 1);
    m_reflow.anchor = pages->range(m_reflow.page).first;
    m_currentCFI = positionOfOffset(*entry.chapter, m_reflow.anchor);
    PageEntry shown = entry;
    reportReflowPage(shown);
    if (interrupted(generation))
        return true;
    if (auto delegate = liveDelegate()) {
        double width = view()->bounds().size.width;
        delegate->didEndScrollingWithContentOffset(
            *this, ui::Point { width * static_cast<double>(m_reflow.page), 0 }, shown.number);
    }
    return true;
}

void BookRenderer::showReflowTarget(size_t index, ReflowTarget target)
{
    if (index >= m_pages.size())
        return;
    if (!isOnScreen(m_pages[index].number)) {
        m_reflow.pending = target;
        showPagesAt(index);
        m_reflow.pending.reset();
        return;
    }
    auto protect = shared_from_this();
    m_selection.reset();
    m_reflow.pending = target;
    PageEntry entry = m_pages[index];
    settleReflowPage(entry);
}

void BookRenderer::repaginate()
{
    if (!isReflowable() || m_cleared || !m_book)
        return;
    ReflowLayout layout = layoutForView();
    if (layout == m_reflow.layout)
        return;
    m_reflow.layout = layout;
    m_reflow.chapters.clear();
    m_wholePages->clear();
    m_reflow.columnHeights.clear();
    m_reflow.bookPages.reset();
    m_reflow.wholeCutWaiting.reset();
    ++m_reflow.generation;
    // The owner's counts belong to the old layout: they go before the page is reported anew.
    if (auto delegate = liveDelegate()) {
        auto protect = shared_from_this();
        delegate->didChangeReflowableChapterPageCounts(*this, {});
        if (m_cleared)
            return;
    }
    if (m_activeCount) {
        // The reading position, and so its CFI, stays: the page shown is the one holding it.
        auto protect = shared_from_this();
        PageEntry entry = m_pages[m_activeStart];
        // Between pages and a scroll the page view changes its place and size.
        ensurePageView(entry.number, 0, m_activeCount);
        if (const ChapterPages* pages = pagesHolding(entry, m_reflow.anchor))
            m_reflow.page = reflowSpreadFirst(pages->pageHolding(m_reflow.anchor), layout.twoPages);
        if (isScrollMode())
            scrollColumnTo(entry, columnOffsetOfByte(entry, m_reflow.anchor), m_reflow.anchor);
        reportReflowPage(entry);
        if (m_cleared)
            return;
    }
    // Cut beside the measuring when it is still under way, after it otherwise: a book whose
    // measuring failed is not cut whole.
    auto measured = std::dynamic_pointer_cast<EpubBook>(m_epubBook);
    if (m_epubBook && (m_epubBook->isBookContentLoaded || (measured && measured->isMeasuring())))
        paginateBookInBackground();
}

void BookRenderer::paginateBookInBackground()
{
    if (!isReflowable() || m_reflow.wholeCutFor == m_reflow.generation)
        return;
    m_reflow.wholeCutFor = m_reflow.generation;
    std::vector<std::shared_ptr<lectoro::EPUBChapterVO>> chapters;
    for (const auto& entry : m_pages)
        chapters.push_back(entry.chapter);
    uint64_t generation = m_reflow.generation;
    ReflowLayout layout = m_reflow.layout;
    std::weak_ptr<const void> owner = weak_from_this();
    std::weak_ptr<const EpubBook> measured = std::dynamic_pointer_cast<const EpubBook>(m_epubBook);
    // Behind whatever the screen needs, and only while the renderer is open: a closed reader's
    // page count is wanted by no one, nor that of a book whose measuring failed.
    base::yieldingQueue().async([this, owner, measured, once = m_wholePages, chapters = std::move(chapters), layout,
                                    generation] {
        std::vector<std::shared_ptr<const ChapterPages>> laidOut;
        // Scrolling: each chapter's column height.
        std::vector<double> columns;
        laidOut.reserve(chapters.size());
        for (const auto& chapter : chapters) {
            if (owner.expired() || once->givenUp())
                return;
            if (auto book = measured.lock(); book && book->measuringFailed())
                return;
            // Given up inside a long chapter as between chapters.
            laidOut.push_back(wholeChapterPages(*once, chapter, layout, [&] {
                auto book = measured.lock();
                return owner.expired() || once->givenUp() || (book && book->measuringFailed());
            }));
            if (!laidOut.back()->complete())
                return;
            if (layout.continuous)
                columns.push_back(chapter && !chapter->isFixedLayout()
                        ? scrollColumnHeight(chapter->content()->text, layout, *chapter->content())
                        : layout.pageSize.height);
        }
        base::RunLoop::main().post(owner, [this, laidOut = std::move(laidOut), columns = std::move(columns), generation] {
            if (m_cleared || generation != m_reflow.generation || laidOut.size() != m_pages.size())
                return;
            ReflowState::WholeCut cut { std::move(laidOut), std::move(columns) };
            if (m_epubBook && m_epubBook->isBookContentLoaded)
                takeWholeCut(std::move(cut));
            else
                m_reflow.wholeCutWaiting = std::move(cut);
        });
    });
}

void BookRenderer::takeWholeCut(ReflowState::WholeCut cut)
{
    m_reflow.wholeCutWaiting.reset();
    if (cut.chapters.size() != m_pages.size())
        return;
    bool shownMoved = false;
    for (size_t index = 0; index < cut.chapters.size(); ++index) {
        // A chapter cut as far as its first pages only takes its whole cut.
        const int64_t number = m_pages[index].number;
        if (auto& pages = m_reflow.chapters[number]; !pages || !pages->complete()) {
            if (cut.chapters[index])
                shownMoved = keepPlaceAcross(number, pages.get(), *cut.chapters[index]) || shownMoved;
            pages = cut.chapters[index];
        }
        if (index < cut.columns.size())
            m_reflow.columnHeights.try_emplace(m_pages[index].number, cut.columns[index]);
    }
    reportLaidOutBook();
    if (shownMoved && !m_cleared)
        reloadPages();
}

void BookRenderer::reportLaidOutBook()
{
    if (m_cleared || !isReflowable())
        return;
    const ReflowLayout& layout = m_reflow.layout;
    // A chapter's size in content points: its pages, or its column when scrolling.
    std::vector<int64_t> sizes;
    std::vector<int64_t> counts;
    int64_t total = 0;
    int64_t totalSize = 0;
    for (const auto& entry : m_pages) {
        auto pages = m_reflow.chapters.find(entry.number);
        if (pages == m_reflow.chapters.end() || !pages->second || !pages->second->complete())
            return;
        double size = layout.pageSize.height * static_cast<double>(pages->second->count());
        size_t count = pages->second->count();
        if (layout.continuous) {
            size = columnHeightOf(entry);
            count = screensOfColumn(size, layout);
        }
        sizes.push_back(static_cast<int64_t>(size));
        counts.push_back(static_cast<int64_t>(count));
        total += static_cast<int64_t>(count);
        totalSize += sizes.back();
    }
    m_reflow.bookPages = total;
    auto delegate = liveDelegate();
    if (!delegate)
        return;
    auto protect = shared_from_this();
    const uint64_t generation = m_reflow.generation;
    auto stale = [&] { return m_cleared || generation != m_reflow.generation; };
    delegate->didChangeReflowableChapterPageCounts(*this, counts);
    if (stale())
        return;
    for (size_t index = 0; index < m_pages.size(); ++index) {
        delegate->didBookChaptersProcessSuccessfully(static_cast<int64_t>(index), sizes[index],
            m_pages[index].chapter && isCoverChapter(*m_pages[index].chapter));
        if (stale())
            return;
    }
    delegate->bookLoadingCompletedWithContentSize(totalSize);
    if (stale())
        return;
    // A measured book counts in content points; positions by CFI are for one that is not.
    if (!m_epubBook->isBookContentLoaded) {
        delegate->bookCFIsLoadingCompleted(static_cast<int64_t>(m_epubBook->bookCFIArray.size()));
        if (stale())
            return;
    }
    if (!m_activeCount)
        return;
    PageEntry entry = m_pages[m_activeStart];
    reportReflowPage(entry);
}

// --- Settings that change the layout ---

void BookRenderer::didFontSizeChanged(int64_t step)
{
    m_settings.fontSizeStep = step;
    repaginate();
}

void BookRenderer::setFontFamily(const std::string& family)
{
    m_settings.fontFamily = family;
    // The pages are set in the reader's faces whatever the family, so they stay; the owner
    // rebuilds its slider for a new family all the same and waits for the book's sizes.
    if (!isReflowable() || m_cleared)
        return;
    std::weak_ptr<const void> owner = weak_from_this();
    base::RunLoop::main().post(owner, [this] { reportLaidOutBook(); });
}

void BookRenderer::setLineSpacing(int64_t spacing)
{
    m_settings.lineSpacing = spacing;
    repaginate();
}

void BookRenderer::setMargin(int64_t margin)
{
    m_settings.margin = margin;
    repaginate();
}

void BookRenderer::setVerticalMarginForReflowableEpubBook(double margin)
{
    m_settings.verticalMargin = margin;
    repaginate();
}

void BookRenderer::setPageStripHeight(double height)
{
    height = std::isfinite(height) ? std::max(0.0, height) : 0.0;
    if (height == m_settings.pageStripHeight)
        return;
    m_settings.pageStripHeight = height;
    // Only pages shown at their own size move; flowing pages keep their cut.
    for (size_t i = m_activeStart; i < m_activeStart + m_activeCount && i < m_pages.size(); ++i)
        ensurePageView(m_pages[i].number, m_activeSpread.slotOf[i - m_activeStart], m_activeSpread.slots);
}

} // namespace companion
