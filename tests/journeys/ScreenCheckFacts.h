#pragma once

// What the journeys tell the screen check about a reader's screen besides its views: the
// facts of its state that allow-list lines name ("state: scroll-mode, bars-shown"), and the
// text a note's icon on a page marks, so that its line allows the icon over the page's
// words only near that text (tests/journeys/screen-check-allow.txt).

#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <set>
#include <string>
#include <vector>

namespace lectoro::journeys {

// The facts of the reader's state the allow list may name:
//   scroll-mode             the renderer lays the book as one scroll
//   bars-shown              the reader's top and bottom bars are in
//   search-previous-dimmed  the search bar shows with its previous step dimmed, taking no
//                           finger (no hit before the one shown)
//   search-next-dimmed      the same for its next step (no hit after the one shown)
inline std::set<std::string> readerStateFacts(ReaderViewController& reader)
{
    std::set<std::string> facts;
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader.rendererView());
    if (renderer && renderer->isScrollMode())
        facts.insert("scroll-mode");
    if (!reader.isPlayerActionBarHidden())
        facts.insert("bars-shown");
    if (auto panel = reader.search().searchTextView(); panel && panel->window() && !panel->isHidden()) {
        auto dimmed = [](const std::shared_ptr<ui::Button>& step) {
            return step && !step->isUserInteractionEnabled() && step->alpha() < 1;
        };
        if (dimmed(panel->PrevBtn()))
            facts.insert("search-previous-dimmed");
        if (dimmed(panel->nextBtn()))
            facts.insert("search-next-dimmed");
    }
    return facts;
}

// Where the text a note's icon marks stands, in root's coordinates: a contextual note's
// words as the page shows them now, line by line, and a sticky note's place (where the
// reader put it, which marks no words); none for any other view or a page not shown.
inline std::vector<ui::Rect> noteTextInWindow(
    companion::BookRenderer& renderer, const ui::View& view, const ui::View& root)
{
    const auto* icon = dynamic_cast<const lectoro::UGCLabel*>(&view);
    auto note = icon ? icon->highlightVO() : nullptr;
    auto container = view.superview();
    if (!note || !container)
        return {};
    if (note->isStickyNote)
        return { container->convertRectTo(note->noteRect, &root) };
    for (const auto& shownPage : renderer.getActivePages()) {
        for (int64_t page : { shownPage.pageID, shownPage.fileIndex }) {
            if (renderer.pageView(page) != container)
                continue;
            auto shown = renderer.shownPageLayout(page);
            if (!shown || !shown->layout)
                return {};
            companion::TextRange local = shown->layout->snappedToCharacters(
                { note->startIndex - shown->unitStart, note->endIndex - shown->unitStart });
            if (local.isEmpty())
                return {};
            // The layout's points as the page view shows them (a page book's page is scaled
            // to its view).
            ui::Size size = renderer.pageSize(page);
            ui::Size shownSize = container->bounds().size;
            double scaleX = size.width > 0 ? shownSize.width / size.width : 1;
            double scaleY = size.height > 0 ? shownSize.height / size.height : 1;
            std::vector<ui::Rect> lines;
            for (const auto& line : shown->layout->lineRectsForRange(local)) {
                ui::Rect onView { { line.origin.x * scaleX, line.origin.y * scaleY },
                    { line.size.width * scaleX, line.size.height * scaleY } };
                lines.push_back(container->convertRectTo(onView, &root));
            }
            return lines;
        }
    }
    return {};
}

} // namespace lectoro::journeys
