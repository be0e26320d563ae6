#pragma once

// Read-aloud journeys' first steps in the page book: page 104, which the book's audio
// narrates, with the reading modes offered from the top bar's read-aloud item.

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "companion/renderer/BookRenderer.h"

#include <optional>

namespace lectoro::journeys {

class ReadAloudJourney : public Journey {
protected:
    // A rectangle of a page (in page points, as narration marks it) where the window shows
    // it: the page view shows the page scaled to its bounds. Absent when the page is not in
    // the window.
    static std::optional<ui::Rect> pageRectInWindow(companion::BookRenderer& renderer, int64_t pageNumber, const ui::Rect& onPage)
    {
        auto pageView = renderer.pageView(pageNumber);
        if (!pageView || !pageView->window())
            return std::nullopt;
        const ui::Size page = renderer.pageSize(pageNumber);
        const ui::Rect bounds = pageView->bounds();
        const double sx = bounds.size.width / page.width;
        const double sy = bounds.size.height / page.height;
        const ui::Rect inView { { bounds.origin.x + onPage.minX() * sx, bounds.origin.y + onPage.minY() * sy },
            { onPage.width() * sx, onPage.height() * sy } };
        return pageView->convertRectTo(inView, pageView->window().get());
    }

    struct ModesOffered {
        std::shared_ptr<ReaderViewController> reader;
        std::shared_ptr<MVReadToMeViewController> chooser;
    };

    // The page book (or a changed copy of it in `folder`) opened on page 104, and the reading
    // modes offered as a reader asks for them; no chooser when they are not.
    ModesOffered readingModesOnPage104(ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Pad, const std::string& folder = {})
    {
        auto reader = folder.empty() ? open(SampleBook::PageBook, idiom) : openFolder(folder, idiom);
        if (!reader)
            return {};
        rendererOf(*reader)->navigateToPageNumber("104");
        settle();
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
        auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
        EXPECT_TRUE(chooser) << "the reading modes are offered";
        return { reader, chooser };
    }
};

} // namespace lectoro::journeys
