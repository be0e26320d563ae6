// Text selection on a page, the highlight pop-up placed over it, the records made from it,
// and the note icons drawn at notes.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/foundation/UIColorExpanded.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/HighlightActionView.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "companion/renderer/PageBookText.h"
#include "companion/renderer/RendererSupport.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"

#include <algorithm>

namespace companion {

using namespace renderer_detail;

namespace {

// Room between the selection and the pop-up above or below it.
inline constexpr double popupGap = 8;
inline constexpr double noteIconSide = 30;
inline constexpr double noteIconGap = 4;

// The part of `own` a reader sees: less the strips laid over its top or bottom edge by views
// in front of it (the page-number footer), so a pop-up opened here never lies under one.
ui::Rect uncoveredBounds(const std::shared_ptr<ui::View>& own)
{
    const ui::Rect bounds = own->bounds();
    double top = bounds.minY();
    double bottom = bounds.maxY();
    for (auto inner = own, parent = own->superview(); parent; inner = parent, parent = parent->superview()) {
        bool inFront = false;
        for (const auto& sibling : parent->subviews()) {
            if (sibling == inner) {
                inFront = true;
                continue;
            }
            if (!inFront || sibling->isHidden() || sibling->alpha() <= 0)
                continue;
            const ui::Rect over = parent->convertRectTo(sibling->frame(), own.get()).intersection(bounds);
            // A strip across the edge; a view over most of the page (a drawing layer) is none.
            if (over.isEmpty() || over.width() < bounds.width() / 2 || over.height() > bounds.height() / 4)
                continue;
            if (over.maxY() >= bounds.maxY() - 0.5)
                bottom = std::min(bottom, over.minY());
            else if (over.minY() <= bounds.minY() + 0.5)
                top = std::max(top, over.maxY());
        }
    }
    return { bounds.minX(), top, bounds.width(), std::max(0.0, bottom - top) };
}

} // namespace

ui::Size BookRenderer::pageSize(int64_t pageNumber) const
{
    const PageEntry* entry = entryForNumber(pageNumber);
    if (entry && entry->page && entry->page->size.width > 0 && entry->page->size.height > 0)
        return entry->page->size;
    if (auto viewport = entry ? viewportOf(*entry) : std::nullopt)
        return *viewport;
    // An EPUB chapter's page is as large as the renderer's view.
    if (auto frame = pageFrameInView(pageNumber))
        return frame->size;
    auto loaded = viewIfLoaded();
    return loaded ? loaded->bounds().size : ui::Size {};
}

std::optional<ui::Rect> BookRenderer::pageFrameInView(int64_t pageNumber) const
{
    auto container = pageView(pageNumber);
    if (!container || !isOnScreen(pageNumber))
        return std::nullopt;
    // A scrolled chapter's page lies in the scroll view, moved up by the offset.
    auto parent = container->superview();
    auto own = viewIfLoaded();
    if (!parent || parent == own)
        return container->frame();
    return parent->convertRectTo(container->frame(), own.get());
}

ui::Rect BookRenderer::pageRectToView(int64_t pageNumber, const ui::Rect& rect) const
{
    auto frame = pageFrameInView(pageNumber);
    if (!frame)
        return rect;
    ui::Size size = pageSize(pageNumber);
    double scaleX = size.width > 0 ? frame->size.width / size.width : 1;
    double scaleY = size.height > 0 ? frame->size.height / size.height : 1;
    return ui::Rect { { frame->origin.x + rect.origin.x * scaleX, frame->origin.y + rect.origin.y * scaleY },
        { rect.size.width * scaleX, rect.size.height * scaleY } };
}

const PageTextLayout* BookRenderer::textLayoutForPage(int64_t pageNumber) const
{
    return sharedTextLayoutForPage(pageNumber).get();
}

std::shared_ptr<const PageTextLayout> BookRenderer::sharedTextLayoutForPage(int64_t pageNumber) const
{
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry)
        return nullptr;
    auto& layout = m_textLayouts[pageNumber];
    ui::Size size = pageSize(pageNumber);
    // An EPUB page follows the view's size and the reader's settings, so its layout is
    // redone when they change. Whether it must be is told by the look alone: the chapter's
    // records, as long as the chapter, are copied only for a new layout.
    const PageTextStyle look = textLookOf(*entry);
    if (!layout || !(layout->pageSize() == size) || layout->style().fontSize != look.fontSize
        || layout->style().lineHeight != look.lineHeight || !(layout->style().insets == look.insets)
        || layout->style().textAlignment != look.textAlignment)
        layout = std::make_shared<const PageTextLayout>(textOf(*entry), size, textStyleOf(*entry));
    return layout;
}

PageTextStyle BookRenderer::textLookOf(const PageEntry& entry) const
{
    if (entry.page)
        return pageBookTextStyle(*entry.page);
    // A reflowable chapter is set as its pages are cut; a fixed page in the page's own style.
    const bool flowing = entry.chapter && isReflowable() && !isFixedChapter(entry);
    PageTextStyle style = flowing ? m_reflow.layout.textStyle() : PageTextStyle {};
    if (flowing)
        style.textAlignment = m_settings.textAlignment;
    // A page laid out at its own size keeps the margin its body asks for.
    if (viewportOf(entry)) {
        std::shared_ptr<const lectoro::EPUBChapterContent> content = entry.chapter ? entry.chapter->content() : nullptr;
        double margin = content ? std::clamp(content->bodyMargin, 0.0, 200.0) : 8.0;
        style.insets = { margin, margin, margin, margin };
        style.placement = fixedPlacementOf(entry);
    }
    return style;
}

PageTextStyle BookRenderer::textStyleOf(const PageEntry& entry) const
{
    PageTextStyle style = textLookOf(entry);
    if (entry.page)
        return style;
    if (auto content = entry.chapter ? entry.chapter->contentSoFar() : nullptr) {
        style.takePlacementOf(*content);
        style.colors = content->colors;
        style.pageBackground = content->pageBackground;
    }
    return style;
}

PageTextStyle BookRenderer::textStyleOfRange(const PageEntry& entry, size_t start, size_t end, std::string_view text) const
{
    auto content = !entry.page && entry.chapter ? entry.chapter->contentSoFar() : nullptr;
    if (content && content->partial && end > content->text.size())
        content = entry.chapter->content();
    if (!content)
        return textStyleOf(entry).forRange(start, end, text);
    // The look textStyleOf gives, with the chapter's records that are not ranged: the ranged
    // ones are read from the chapter.
    PageTextStyle look = textLookOf(entry);
    look.decorationLooks = content->decorationLooks;
    look.colors = content->colors;
    look.pageBackground = content->pageBackground;
    return PageTextRanges(*content, content->tables.size(), look).forRange(start, end, text);
}

bool BookRenderer::selectOnPage(int64_t pageNumber, TextRange range)
{
    const PageTextLayout* layout = textLayoutForPage(pageNumber);
    if (!layout || !isOnScreen(pageNumber))
        return false;
    TextRange snapped = layout->snappedToCharacters(range);
    if (snapped.isEmpty())
        return false;
    RendererSelection selection;
    selection.pageNumber = pageNumber;
    selection.range = snapped;
    selection.text = layout->substringAsRead(snapped);
    selection.rectOnPage = layout->rectForRange(snapped);
    // A reflowable chapter's text stands where its page on screen sets it (either page of two).
    if (auto shown = shownPageLayout(pageNumber)) {
        TextRange local = shown->layout->snappedToCharacters(
            { snapped.start - shown->unitStart, snapped.end - shown->unitStart });
        if (!local.isEmpty())
            selection.rectOnPage = shown->layout->rectForRange(local);
    }
    selection.rectInView = pageRectToView(pageNumber, selection.rectOnPage);
    m_selection = selection;
    auto protect = shared_from_this();
    if (auto delegate = liveDelegate())
        delegate->didHighlightTextWithHighlightSelectionRect(*this, selection.rectInView, pageNumber);
    return true;
}

bool BookRenderer::selectText(int64_t pageNumber, const std::string& text)
{
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry || text.empty())
        return false;
    auto at = base::utf16IndexOf(textOf(*entry), text);
    if (!at) {
        auto folded = base::utf16IndexOf(base::lowercase(textOf(*entry)), base::lowercase(text));
        // Lower-casing keeps the length of the text only for ASCII letters; trust it only then.
        if (folded && base::lowercase(textOf(*entry)).size() == textOf(*entry).size())
            at = folded;
    }
    if (!at)
        return false;
    auto start = static_cast<int64_t>(*at);
    return selectOnPage(pageNumber, { start, start + static_cast<int64_t>(base::utf16Length(text)) });
}

bool BookRenderer::selectWords(int64_t pageNumber, size_t first, size_t last)
{
    const PageTextLayout* layout = textLayoutForPage(pageNumber);
    auto range = layout ? layout->rangeOfWords(first, last) : std::nullopt;
    return range && selectOnPage(pageNumber, *range);
}

bool BookRenderer::selectRange(int64_t pageNumber, int64_t start, int64_t end)
{
    return selectOnPage(pageNumber, { start, end });
}

bool BookRenderer::selectBetweenPoints(const ui::Point& from, const ui::Point& to)
{
    for (size_t index = m_activeStart; index < m_activeStart + m_activeCount && index < m_pages.size();
         ++index) {
        int64_t number = m_pages[index].number;
        auto frame = pageFrameInView(number);
        if (!frame || !frame->contains(from))
            continue;
        ui::Size size = pageSize(number);
        double scaleX = frame->size.width > 0 ? size.width / frame->size.width : 1;
        double scaleY = frame->size.height > 0 ? size.height / frame->size.height : 1;
        auto toPage = [&](const ui::Point& point) {
            return ui::Point { (point.x - frame->origin.x) * scaleX, (point.y - frame->origin.y) * scaleY };
        };
        // Points fall on the text as the page shows it, counted in the whole page's text.
        auto shown = shownPageLayout(number);
        auto range = shown ? shown->layout->rangeBetweenPoints(toPage(from), toPage(to)) : std::nullopt;
        return range && selectOnPage(number, { range->start + shown->unitStart, range->end + shown->unitStart });
    }
    return false;
}

void BookRenderer::clearSelection()
{
    m_selection.reset();
}

bool BookRenderer::openHighlightView(
    std::shared_ptr<ui::View> popup, int64_t pageNo, const ui::Point& coordinates)
{
    if (!popup || !m_selection || m_selection->pageNumber != pageNo)
        return false;
    setHighlightView(popup);
    if (auto actionView = std::dynamic_pointer_cast<lectoro::HighlightActionView>(popup)) {
        // The pop-up learns which highlight it was opened on, if any.
        std::shared_ptr<lectoro::SDKHighlightVO> under;
        auto found = m_overlays.find(pageNo);
        for (size_t index = 0; found != m_overlays.end() && index < found->second.highlights.size() && !under;
             ++index) {
            const auto& existing = found->second.highlights[index];
            if (!existing->isStickyNote && existing->startIndex < m_selection->range.end
                && m_selection->range.start < existing->endIndex)
                under = existing;
        }
        actionView->setHighlightVO(under);
        actionView->resetHighlightView();
    }
    // Above the selection, starting where it starts; below it when there is no room above;
    // over it, at the top of what is seen, when it leaves room on neither side (a picture the
    // size of the page); always inside what the reader sees of the renderer's view.
    const ui::Rect bounds = uncoveredBounds(view());
    ui::Rect frame = popup->frame();
    const ui::Rect& selected = m_selection->rectInView;
    double y = coordinates.y - frame.size.height - popupGap;
    if (y < bounds.minY()) {
        y = selected.maxY() + popupGap;
        if (y + frame.size.height > bounds.maxY())
            y = bounds.minY() + popupGap;
    }
    // Kept a gap in from every edge it fits within, so it never runs into the screen's side;
    // one wider than that is centred.
    const double inset = std::min(popupGap, std::max(0.0, (bounds.size.width - frame.size.width) / 2));
    const double insetY = std::min(popupGap, std::max(0.0, (bounds.size.height - frame.size.height) / 2));
    const double minX = bounds.minX() + inset, minY = bounds.minY() + insetY;
    const double maxX = std::max(minX, bounds.maxX() - inset - frame.size.width);
    const double maxY = std::max(minY, bounds.maxY() - insetY - frame.size.height);
    frame.origin = ui::Point { std::clamp(coordinates.x, minX, maxX), std::clamp(y, minY, maxY) };
    // The bookmark ribbons stay in sight: one the pop-up would cover pushes it aside along
    // its row when there is room before the ribbon, else up above the ribbon when what is
    // seen reaches that far (moved down it would cover the words).
    for (const ui::Rect& ribbon : bookmarkRibbonsInView()) {
        if (!frame.intersects(ribbon))
            continue;
        if (ribbon.minX() - popupGap - frame.size.width >= minX)
            frame.origin.x = std::min(frame.origin.x, ribbon.minX() - popupGap - frame.size.width);
        else if (ribbon.minY() - frame.size.height >= bounds.minY())
            frame.origin.y = std::min(frame.origin.y, ribbon.minY() - frame.size.height);
    }
    popup->setFrame(frame);
    view()->addSubview(popup);
    return true;
}

std::vector<ui::Rect> BookRenderer::bookmarkRibbonsInView() const
{
    std::vector<ui::Rect> ribbons;
    auto own = viewIfLoaded();
    for (size_t index = m_activeStart; own && index < m_activeStart + m_activeCount && index < m_pages.size();
         ++index) {
        auto found = m_overlays.find(m_pages[index].number);
        auto container = pageView(m_pages[index].number);
        if (found == m_overlays.end() || !container || !found->second.bookmarkView)
            continue;
        const auto& ribbon = found->second.bookmarkView;
        if (ribbon->superview() == container && !ribbon->isHidden())
            ribbons.push_back(container->convertRectTo(ribbon->frame(), own.get()));
    }
    return ribbons;
}

std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::makeHighlightFromSelection(
    const std::string& textColor, const std::string& backgroundColor) const
{
    if (!m_selection)
        return nullptr;
    const PageEntry* entry = entryForNumber(m_selection->pageNumber);
    if (!entry)
        return nullptr;
    auto record = newRecordOn<lectoro::SDKHighlightVO>(*entry);
    if (entry->chapter)
        record->positionIdentifier = m_currentCFI;
    record->text = m_selection->text;
    record->startIndex = m_selection->range.start;
    record->endIndex = m_selection->range.end;
    record->textColor = textColor;
    record->backgroundColor = backgroundColor;
    record->status = lectoro::UGCStatusNew;
    record->isSynced = false;
    // Should the highlight become a contextual note, its icon stands just after the text.
    record->noteRect = noteIconAfterText(m_selection->pageNumber, m_selection->rectOnPage);
    return record;
}

double BookRenderer::noteIconRightEdge(int64_t pageNumber, double shownWidth) const
{
    // A scroll keeps its trailing margin for the reader's page slider, which would stand over
    // an icon there and take its taps: the icon stays inside the column, over its words' end,
    // and clear of the slider's whole frame (50 wide 45 from the edge on a tablet, 40 wide 30
    // from it on a phone), which reaches past the room the column leaves its track.
    const PageEntry* entry = entryForNumber(pageNumber);
    if (!entry || !isScrollMode() || !isReflowable() || isFixedChapter(*entry) || isRightToLeft())
        return shownWidth;
    const double sliderReach = ui::Environment::current().isPad() ? 95 : 70;
    return std::max(0.0, shownWidth - std::max(m_reflow.layout.insets.right, sliderReach));
}

ui::Rect BookRenderer::noteIconAfterText(int64_t pageNumber, const ui::Rect& textOnPage) const
{
    // Inside the page as its view shows it now (where a sticky note's tap puts one).
    ui::Size page = pageSize(pageNumber);
    ui::Size size = page;
    ui::Rect text = textOnPage;
    if (auto container = pageView(pageNumber); container && page.width > 0 && page.height > 0) {
        size = container->bounds().size;
        double scaleX = size.width / page.width;
        double scaleY = size.height / page.height;
        text = ui::Rect { { text.origin.x * scaleX, text.origin.y * scaleY },
            { text.size.width * scaleX, text.size.height * scaleY } };
    }
    const double right = noteIconRightEdge(pageNumber, size.width);
    double x = std::min(text.origin.x + text.size.width + noteIconGap, std::max(0.0, right - noteIconSide));
    double y = std::clamp(text.origin.y, 0.0, std::max(0.0, size.height - noteIconSide));
    return ui::Rect { { x, y }, { noteIconSide, noteIconSide } };
}

std::optional<std::optional<ui::Rect>> BookRenderer::contextualNoteIconPlace(
    int64_t pageNumber, const lectoro::SDKHighlightVO& note)
{
    if (note.isStickyNote || note.endIndex <= note.startIndex)
        return std::nullopt;
    auto shown = shownPageLayout(pageNumber);
    if (!shown || !shown->layout)
        return std::nullopt;
    TextRange local = shown->layout->snappedToCharacters(
        { note.startIndex - shown->unitStart, note.endIndex - shown->unitStart });
    // Its first line: a passage running from one column into the next keeps its icon by
    // the words it starts with, not past the second column.
    auto lines = local.isEmpty() ? std::vector<ui::Rect> {} : shown->layout->lineRectsForRange(local);
    if (lines.empty())
        return std::optional<ui::Rect> {};
    return noteIconAfterText(pageNumber, lines.front());
}

void BookRenderer::drawNoteIcons(int64_t pageNumber)
{
    auto found = m_overlays.find(pageNumber);
    if (found == m_overlays.end())
        return;
    PageOverlay& overlay = found->second;
    for (const auto& icon : overlay.noteIcons) {
        if (icon.view)
            icon.view->removeFromSuperview();
    }
    overlay.noteIcons.clear();
    auto delegate = liveDelegate();
    for (const auto& record : overlay.highlights) {
        if (!record->isStickyNote && !record->isNote())
            continue;
        std::shared_ptr<ui::View> icon = delegate ? delegate->noteIconViewForHighlight(record) : nullptr;
        if (!icon) {
            auto label = lectoro::UGCLabel::create();
            label->setHighlightVO(record);
            label->setText(record->isStickyNote ? "\u00B8" : "V");
            label->setTextAlignment(ui::TextAlignment::Center);
            auto color = lectoro::UIColorExpanded::colorWithHexString(
                record->isReceived ? "#8fd5e1" : record->backgroundColor);
            label->setTextColor(color.value_or(ui::Color::black()));
            label->setAccessibilityIdentifier("ReaderNoteOnPage");
            icon = label;
        } else if (auto label = std::dynamic_pointer_cast<lectoro::UGCLabel>(icon);
                   label && !label->highlightVO()) {
            label->setHighlightVO(record);
        }
        overlay.noteIcons.push_back({ record, icon });
    }
    // The print button moves back where the last icon was taken away.
    if (overlay.noteIcons.empty())
        placePrintButtonClear(pageNumber);
    else
        placeNoteIcons(pageNumber);
}

void BookRenderer::placeNoteIcons(int64_t pageNumber)
{
    auto found = m_overlays.find(pageNumber);
    if (found == m_overlays.end() || found->second.noteIcons.empty())
        return;
    auto container = pageView(pageNumber);
    for (const auto& icon : found->second.noteIcons) {
        if (!icon.view || !icon.highlight)
            continue;
        // A sticky note stands where it was put. A contextual note stands wherever its words
        // stand on this screen now, asked each time: the stored place was measured on the
        // screen that made the note, which may since have been turned, set in larger type,
        // or been another device altogether; it is kept as it came.
        ui::Rect frame = icon.highlight->noteRect;
        if (auto place = contextualNoteIconPlace(pageNumber, *icon.highlight)) {
            if (!*place) {
                // Its words are on another page of the chapter: so is its icon.
                icon.view->removeFromSuperview();
                continue;
            }
            frame = **place;
        }
        // The icon keeps the size its maker gave it (the renderer's own takes the place's).
        ui::Rect iconFrame = icon.view->frame();
        if (iconFrame.size.width > 0 && iconFrame.size.height > 0)
            frame.size = iconFrame.size;
        // A note placed on another screen (a larger page, a spread) still shows on this page.
        if (container) {
            ui::Size shown = container->bounds().size;
            // (An icon of its maker's size, larger than the place measured, keeps the same edge.)
            const double right = icon.highlight->isStickyNote ? shown.width : noteIconRightEdge(pageNumber, shown.width);
            frame.origin.x = std::clamp(frame.origin.x, 0.0, std::max(0.0, right - frame.size.width));
            frame.origin.y = std::clamp(frame.origin.y, 0.0, std::max(0.0, shown.height - frame.size.height));
        }
        icon.view->setFrame(frame);
        if (container && icon.view->superview() != container)
            container->addSubview(icon.view);
    }
    placePrintButtonClear(pageNumber);
}

std::shared_ptr<lectoro::SDKHighlightVO> BookRenderer::noteUnderPoint(int64_t pageNumber, const ui::Point& onPage) const
{
    // Where the icon is drawn, which for a contextual note is not its stored place.
    auto found = m_overlays.find(pageNumber);
    auto container = pageView(pageNumber);
    if (found == m_overlays.end() || !container)
        return nullptr;
    for (const auto& icon : found->second.noteIcons) {
        if (icon.view && icon.view->superview() == container && !icon.view->isHidden()
            && icon.view->frame().contains(onPage))
            return icon.highlight;
    }
    return nullptr;
}

} // namespace companion
