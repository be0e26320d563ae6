// Which fixed pages share the screen: spreads by the book's and each page's own
// rendition:spread and rendition:orientation, in a fixed-layout book and among the fixed
// pages of a flowing one.

#include "companion/renderer/BookRenderer.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/ui/Environment.h"

namespace companion {

bool BookRenderer::spreadsTurned() const
{
    if (m_orientationMode == lectoro::RendererBookOrientationLandscape)
        return true;
    if (m_orientationMode == lectoro::RendererBookOrientationPortrait)
        return false;
    return ui::Environment::current().isLandscape();
}

bool BookRenderer::mayShareScreen(size_t index, bool turned, bool sideNamed) const
{
    // A scrolled book shows one chapter's column at a time, a fixed page as one screen of it.
    if (m_settings.twoPageSeparationDisabled || index >= m_pages.size() || isScrollMode())
        return false;
    const PageEntry& entry = m_pages[index];
    // A page book's pages pair in landscape; a flowing chapter fills the screen alone.
    if (!entry.chapter)
        return m_pageBook && turned;
    const auto& chapter = *entry.chapter;
    if (!chapter.isFixedLayout() || chapter.spread == "none")
        return false;
    // The device is not locked to the orientation a page is made for: the page is shown as
    // it asks where it can. One made for portrait stands alone, whole, on a turned screen;
    // one made for landscape, upright, is shown alone, whole, scaled to the width.
    if (turned) {
        if (chapter.orientation == "portrait")
            return false;
        // Two wide pages side by side each take under half the screen; one alone fills it.
        // They pair only when the book asks for spreads in landscape (a book made for
        // landscape asks for the screen turned, not for its pages in pairs), or places them
        // on the sides of a spread.
        using lectoro::EPUBPageSpread;
        const bool asked = chapter.spread == "both" || chapter.spread == "landscape" || sideNamed
            || chapter.pageSpread == EPUBPageSpread::Left || chapter.pageSpread == EPUBPageSpread::Right;
        if (!asked) {
            if (auto viewport = viewportOf(entry); viewport && viewport->width > viewport->height)
                return false;
        }
        return true;
    }
    return chapter.orientation != "landscape" && (chapter.spread == "both" || chapter.spread == "portrait");
}

BookRenderer::Spread BookRenderer::spreadAt(size_t index) const
{
    Spread alone { index, 1, 1, { 0, 1 } };
    if (index >= m_pages.size() || m_settings.twoPageSeparationDisabled)
        return alone;
    const bool turned = spreadsTurned();
    // A page book pairs its pages by position; an EPUB as its pages ask.
    if (m_pageBook) {
        // Every page of a page book may share the screen or none may, so the pairs run from
        // the first page without a walk to this one (a turn late in a long book walked a
        // thousand pages); the last page of an odd count keeps its half of the screen.
        if (!mayShareScreen(index, turned))
            return alone;
        size_t start = index - index % 2;
        return { start, start + 1 < m_pages.size() ? size_t(2) : size_t(1), 2, { 0, 1 } };
    }
    const bool rtl = m_epubBook && isRightToLeft();
    using lectoro::EPUBPageSpread;
    auto sideOf = [&](size_t at) {
        const auto& chapter = m_pages[at].chapter;
        return chapter ? chapter->pageSpread : EPUBPageSpread::Auto;
    };
    const EPUBPageSpread leading = rtl ? EPUBPageSpread::Right : EPUBPageSpread::Left;
    const EPUBPageSpread trailing = rtl ? EPUBPageSpread::Left : EPUBPageSpread::Right;
    auto slotOfSide = [](EPUBPageSpread side) -> size_t { return side == EPUBPageSpread::Right ? 1 : 0; };
    size_t at = 0;
    while (at < m_pages.size()) {
        Spread spread { at, 1, 2, { slotOfSide(leading), slotOfSide(trailing) } };
        EPUBPageSpread side = sideOf(at);
        const bool partnerSided = at + 1 < m_pages.size() && sideOf(at + 1) == trailing;
        if (side == EPUBPageSpread::Center || !mayShareScreen(at, turned, partnerSided)) {
            spread.slots = 1;
            spread.slotOf = { 0, 1 };
        } else if (side == trailing) {
            spread.slotOf[0] = slotOfSide(trailing);
        } else if (at + 1 < m_pages.size() && mayShareScreen(at + 1, turned, side == leading)
            && (sideOf(at + 1) == EPUBPageSpread::Auto || sideOf(at + 1) == trailing)) {
            spread.count = 2;
        } else if (side == EPUBPageSpread::Auto && m_pages[at].chapter) {
            // A page with no partner and no side of its own would leave half the screen
            // empty beside it at half its size: it stands alone in the middle, as large as
            // the screen lets it (a wide one fills the width). One the book places on a side
            // keeps it.
            spread.slots = 1;
            spread.slotOf = { 0, 1 };
        }
        if (index < at + spread.count)
            return spread;
        at += spread.count;
    }
    return alone;
}

} // namespace companion
