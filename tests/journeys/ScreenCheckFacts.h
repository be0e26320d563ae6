#pragma once

// What the journeys tell the screen check about a screen besides its views: the facts of
// its state that allow-list lines name ("state: scroll-mode, bars-shown", "state: phone,
// narration-bar-shown"), of the reader and of the device and the screens on it, and the
// text a note's icon on a page marks, so that its line allows the icon over the page's
// words only near that text (tests/journeys/screen-check-allow.txt).

#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXFixedEpubThumbnailViewController.h"
#include "LectoroSDKWithReader/contents/thumbnails/LXThumbnailViewController.h"
#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/UGCLabel.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPlayerViews.h"
#include "LectoroSDKWithReader/readingaids/MVTranslationController.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "LectoroSDKWithReader/teacherreview/TeacherAnnotationViewController.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Environment.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lectoro::journeys {

// The view is in the window and nothing hides it: it, and each view holding it, is shown
// and not wholly transparent.
inline bool shownOnScreen(const ui::View* view)
{
    if (!view || !view->isInWindow())
        return false;
    std::shared_ptr<ui::View> holder;
    for (const ui::View* at = view; at; at = holder.get()) {
        if (at->isHidden() || at->alpha() <= 0)
            return false;
        holder = at->superview();
    }
    return true;
}

// The facts of the reader's state the allow list may name:
//   scroll-mode             the renderer lays the book as one scroll
//   bars-shown              the reader's top and bottom bars are in
//   search-previous-dimmed  the search bar shows with its previous step dimmed, taking no
//                           finger (no hit before the one shown)
//   search-next-dimmed      the same for its next step (no hit after the one shown)
//   search-no-hits          the search panel says the book lacks the words asked for
//   narration-bar-shown     the narration bar stands in for the bottom bar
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
        if (shownOnScreen(panel->noResultText().get()))
            facts.insert("search-no-hits");
    }
    if (shownOnScreen(reader.readAloud().playerBottomActionBarViewForAudioSync().get()))
        facts.insert("narration-bar-shown");
    return facts;
}

// Whether one of the controllers is one of the screens.
template <typename... Screens> bool anyShownIs(const std::vector<const ui::ViewController*>& controllers)
{
    return std::any_of(controllers.begin(), controllers.end(), [](const ui::ViewController* controller) {
        return (dynamic_cast<const Screens*>(controller) || ...);
    });
}

// The facts of the device and of the screens on it, whichever controller shows them (the
// reader, a media book's player, what either presents):
//   phone, tablet               the device's idiom
//   upright, turned             how it is held
//   contents-shown              the contents panel
//   thumbnails-shown            a page-thumbnail browser
//   translation-shown           the translation sheet
//   read-aloud-chooser-shown    the reading-mode chooser (read to me, autoplay, let me read)
//   older-review-panel-shown    the self-contained review panel a host presents
//   video-player-shown          a video book's player
//   subtitle-notice-shown       the notice a video shows as its subtitles turn on
inline std::set<std::string> windowStateFacts(ui::View& window)
{
    auto& environment = ui::Environment::current();
    std::set<std::string> facts { environment.isPad() ? "tablet" : "phone",
        ui::isLandscape(environment.interfaceOrientation()) ? "turned" : "upright" };
    std::vector<const ui::ViewController*> shown;
    std::function<void(const ui::ViewController&)> collect = [&](const ui::ViewController& controller) {
        if (shownOnScreen(controller.viewIfLoaded().get()))
            shown.push_back(&controller);
        for (const auto& child : controller.childViewControllers())
            collect(*child);
        if (auto presented = controller.presentedViewController())
            collect(*presented);
    };
    if (auto root = ui::keyWindowRootViewController())
        collect(*root);
    if (anyShownIs<TOCViewController>(shown))
        facts.insert("contents-shown");
    if (anyShownIs<LXThumbnailViewController, LXFixedEpubThumbnailViewController>(shown))
        facts.insert("thumbnails-shown");
    if (anyShownIs<MVTranslationController>(shown))
        facts.insert("translation-shown");
    if (anyShownIs<MVReadToMeViewController>(shown))
        facts.insert("read-aloud-chooser-shown");
    if (anyShownIs<TeacherAnnotationViewController>(shown))
        facts.insert("older-review-panel-shown");
    if (anyShownIs<MVVideoBookPlayerViewController>(shown))
        facts.insert("video-player-shown");
    if (shownOnScreen(window.viewWithAccessibilityIdentifier("MediaSubtitleNotice").get()))
        facts.insert("subtitle-notice-shown");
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
