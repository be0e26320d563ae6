// A reflowable book read as one vertical scroll per chapter instead of pages: the column's
// place in a scroll view, the reading position as the reader scrolls, and turns that scroll
// by a screen.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/ReaderFontSettingsVO.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/ReflowScroll.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace companion {

// Hands the scroll view's news to the renderer, which owns it.
class BookRenderer::ColumnReporter final : public ui::ScrollViewDelegate {
public:
    explicit ColumnReporter(BookRenderer& renderer)
        : m_renderer(renderer)
    {
    }
    void didScroll(ui::ScrollView&) override { m_renderer.columnDidScroll(); }
    void willBeginDragging(ui::ScrollView&) override { m_renderer.columnWillBeginDragging(); }

private:
    BookRenderer& m_renderer;
};

bool BookRenderer::isScrollMode() const
{
    return isReflowable() && m_reflow.layout.continuous;
}

void BookRenderer::enablePagination(bool enabled)
{
    m_settings.paginationEnabled = enabled;
    repaginate();
    // Fixed pages side by side in pages are one at a time in a scroll, and pair again after.
    if (m_book && m_activeCount && !m_cleared)
        showPagesAt(readingIndex());
}

void BookRenderer::applyStoredLayout(const std::shared_ptr<lectoro::ReaderFontSettingsVO>& stored)
{
    if (!stored || !m_epubBook)
        return;
    m_epubBook->userReaderFontSettings = std::make_shared<lectoro::ReaderFontSettingsVO>(*stored);
    m_settings.fontSizeStep = stored->fontSize;
    m_settings.fontFamily = stored->fontFamily;
    m_settings.paginationEnabled = !stored->scrollEnabled;
    m_settings.readerMode = stored->readerMode;
    m_settings.textAlignment = stored->textAlignment;
    m_settings.lineSpacing = stored->lineSpacing;
    m_settings.margin = stored->margin;
}

std::shared_ptr<ui::View> BookRenderer::pageContainer(int64_t pageNumber, size_t slot, size_t slots, ui::Rect& frame)
{
    ui::Rect area = view()->bounds();
    // A fixed page scaled to fit leaves a border of the screen uncovered; the screen is opaque
    // there, whatever the host keeps under the reader.
    view()->setBackgroundColor(readingPaper(m_settings.readerMode));
    if (!isScrollMode()) {
        double width = slots ? area.size.width / static_cast<double>(slots) : area.size.width;
        frame = ui::Rect { { width * static_cast<double>(slot), 0 }, { width, area.size.height } };
        if (m_scrollView) {
            // Back to pages: the column's scroll view goes once its page has left it.
            if (auto page = pageView(pageNumber); page && page->superview() == m_scrollView)
                view()->addSubview(page);
            m_scrollView->removeFromSuperview();
            m_scrollView = nullptr;
        }
        return view();
    }
    if (!m_scrollView) {
        m_scrollView = ui::ScrollView::create();
        m_scrollView->setAccessibilityIdentifier("rendererScroll");
        m_scrollView->setAdjustsContentInsetForSafeArea(false);
        m_scrollView->setBounces(false);
        m_scrollView->setShowsHorizontalScrollIndicator(false);
        m_scrollView->setShowsVerticalScrollIndicator(false);
        if (!m_scrollReporter)
            m_scrollReporter = std::make_shared<ColumnReporter>(*this);
        m_scrollView->setDelegate(m_scrollReporter);
        view()->addSubview(m_scrollView);
    }
    const PageEntry* entry = entryForNumber(pageNumber);
    double height = entry ? columnHeightOf(*entry) : area.size.height;
    frame = ui::Rect { { 0, 0 }, { area.size.width, height } };
    // The scroll view is the renderer's view; moving it keeps the offset, within the column.
    double offset = std::clamp(scrollOffset(), 0.0, std::max(0.0, height - area.size.height));
    m_movingColumn = true;
    m_scrollView->setFrame(area);
    m_scrollView->setContentSize(frame.size);
    m_scrollView->setContentOffset(ui::Point { 0, offset });
    m_movingColumn = false;
    return m_scrollView;
}

double BookRenderer::columnHeightOf(const PageEntry& entry)
{
    auto found = m_reflow.columnHeights.find(entry.number);
    if (found != m_reflow.columnHeights.end())
        return found->second;
    double height = m_reflow.layout.pageSize.height;
    if (entry.chapter && isReflowable() && !isFixedChapter(entry))
        height = scrollColumnHeight(entry.chapter->content()->text, m_reflow.layout, *entry.chapter->content());
    m_reflow.columnHeights.emplace(entry.number, height);
    return height;
}

double BookRenderer::scrollOffset() const
{
    return m_scrollView ? m_scrollView->contentOffset().y : 0;
}

double BookRenderer::columnOffsetOfByte(const PageEntry& entry, size_t byte)
{
    const PageTextLayout* layout = isFixedChapter(entry) ? nullptr : textLayoutForPage(entry.number);
    if (!layout)
        return 0;
    const std::string& text = layout->text();
    auto unit = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, std::min(byte, text.size()))));
    // A few characters on: a position on a space or a line's end still finds its line.
    ui::Rect line = layout->rectForRange({ unit, std::min(layout->utf16Length(), unit + 8) });
    if (line.isEmpty())
        return unit > 0 ? maximumScrollOffset(columnHeightOf(entry), m_reflow.layout) : 0;
    // The line stands where a page's first line would.
    return std::max(0.0, line.origin.y - m_reflow.layout.insets.top);
}

size_t BookRenderer::byteAtColumnOffset(const PageEntry& entry, double offset)
{
    // A fixed page shows whole: its position is its start.
    const PageTextLayout* layout = isFixedChapter(entry) ? nullptr : textLayoutForPage(entry.number);
    if (!layout)
        return 0;
    // The first word whose line shows: the one nearest the column's top edge on screen,
    // at the height a page's first line has.
    ui::Point top { m_reflow.layout.insets.left, offset + m_reflow.layout.insets.top + 1 };
    auto word = layout->rangeBetweenPoints(top, top);
    if (!word)
        return 0;
    return base::utf8OffsetOfUtf16Index(layout->text(), static_cast<size_t>(word->start));
}

double BookRenderer::columnOffsetFor(const PageEntry& entry, const ReflowTarget& target)
{
    const double view = m_reflow.layout.pageSize.height;
    const double last = maximumScrollOffset(columnHeightOf(entry), m_reflow.layout);
    switch (target.kind) {
    case ReflowTarget::Kind::First:
        return 0;
    case ReflowTarget::Kind::Last:
        return last;
    case ReflowTarget::Kind::PageIndex:
        return std::min(last, view * static_cast<double>(target.value));
    case ReflowTarget::Kind::Offset:
        return std::min(last, columnOffsetOfByte(entry, target.value));
    case ReflowTarget::Kind::Points:
        return std::min(last, static_cast<double>(target.value));
    }
    return 0;
}

void BookRenderer::scrollColumnTo(const PageEntry& entry, double offset, std::optional<size_t> anchor)
{
    const double height = columnHeightOf(entry);
    offset = std::clamp(offset, 0.0, maximumScrollOffset(height, m_reflow.layout));
    if (m_scrollView) {
        m_movingColumn = true;
        m_scrollView->setContentOffset(ui::Point { 0, offset });
        m_movingColumn = false;
    }
    m_reflow.page = 0;
    m_reflow.screen = screenAtOffset(offset, height, m_reflow.layout);
    m_reflow.anchor = anchor.value_or(byteAtColumnOffset(entry, offset));
}

void BookRenderer::columnDidScroll()
{
    if (m_movingColumn || !isScrollMode() || !m_activeCount || m_cleared)
        return;
    auto protect = shared_from_this();
    PageEntry entry = m_pages[m_activeStart];
    if (!entry.chapter)
        return;
    m_selection.reset();
    const double offset = scrollOffset();
    m_reflow.screen = screenAtOffset(offset, columnHeightOf(entry), m_reflow.layout);
    m_reflow.anchor = byteAtColumnOffset(entry, offset);
    m_currentCFI = positionOfOffset(*entry.chapter, m_reflow.anchor);
    reportReflowPage(entry);
}

void BookRenderer::columnWillBeginDragging()
{
    if (m_activeCount && !m_cleared)
        beginScroll(m_pages[m_activeStart].number);
}

bool BookRenderer::scrollByScreen(bool forward)
{
    if (!m_activeCount || !m_scrollView)
        return false;
    PageEntry entry = m_pages[m_activeStart];
    const double last = maximumScrollOffset(columnHeightOf(entry), m_reflow.layout);
    const double offset = scrollOffset();
    if ((forward && offset >= last - 0.5) || (!forward && offset <= 0.5))
        return false;
    auto protect = shared_from_this();
    if (!beginScroll(entry.number))
        return true;
    uint64_t generation = m_generation;
    const double view = m_reflow.layout.pageSize.height;
    double target = std::clamp(forward ? offset + view : offset - view, 0.0, last);
    // The scroll view tells of the move, and the position follows as for a finger's.
    m_scrollView->setContentOffset(ui::Point { 0, target });
    if (interrupted(generation))
        return true;
    if (auto delegate = liveDelegate())
        delegate->didEndScrollingWithContentOffset(*this, ui::Point { 0, target }, entry.number);
    return true;
}

std::optional<std::pair<size_t, size_t>> BookRenderer::reflowTextOnScreen()
{
    auto page = shownReflowPage();
    if (!page)
        return std::nullopt;
    if (!isScrollMode())
        return std::pair { page->textStart, page->textEnd };
    const PageEntry& entry = m_pages[m_activeStart];
    size_t end = page->textEnd;
    const double bottom = scrollOffset() + m_reflow.layout.pageSize.height;
    if (bottom < columnHeightOf(entry) - m_reflow.layout.insets.bottom)
        end = std::max(m_reflow.anchor, byteAtColumnOffset(entry, bottom - m_reflow.layout.insets.top));
    return std::pair { std::min(m_reflow.anchor, end), end };
}

} // namespace companion
