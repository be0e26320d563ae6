#include "MarkupDemo.h"
#include "DemoRegistry.h"

#include "DemoLaunch.h"
#include "DemoWait.h"
#include "HostListener.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/interactive/MultiLinkController.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXLinkVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXPageVO.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupPlayerControls.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/MarkupVideoView.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"

#include <sstream>
#include <vector>

namespace host {

namespace {

std::string describe(const std::vector<lectoro::MarkupAction>& actions)
{
    if (actions.empty())
        return "(no action)";
    std::string text;
    for (const auto& action : actions)
        text += (text.empty() ? "" : ", ") + action.operation + (action.argument.empty() ? "" : " " + action.argument);
    return text;
}

std::vector<std::shared_ptr<lectoro::MarkupView>> placedIcons(const companion::BookRenderer& renderer, int64_t page)
{
    std::vector<std::shared_ptr<lectoro::MarkupView>> icons;
    for (const auto& view : renderer.overlayForPage(page).markupViews) {
        auto icon = std::dynamic_pointer_cast<lectoro::MarkupView>(view);
        if (icon && icon->superview() && icon->isUserInteractionEnabled())
            icons.push_back(icon);
    }
    return icons;
}

// A multi-link group's list stands on its page, wholly, and nothing moves.
bool multiLinkListShown(lectoro::ReaderInteractiveContent& interactive)
{
    auto list = interactive.multiLinkController();
    auto view = list && list->isViewLoaded() ? list->view() : nullptr;
    auto page = view ? view->superview() : nullptr;
    return page && view->window() && page->bounds().contains(view->frame()) && screenIsStill();
}

// What a markup opened, closed as a reader closes it before the next: the alert answered, the
// web player's and the document viewer's Close tapped, the pop-over and any presented player
// put away.
void closeWhatTheMarkupOpened(lectoro::ReaderViewController& reader)
{
    auto& interactive = reader.interactiveContent();
    auto& loop = base::RunLoop::main();
    // What is presented goes from the top down: an alert first, then the player under it.
    for (auto presenter : { std::static_pointer_cast<ui::ViewController>(reader.shared_from_this()), ui::keyWindowRootViewController() }) {
        for (int left = 8; presenter && presenter->presentedViewController() && left > 0; --left) {
            if (!loop.runUntil(presentationsSettled, demoStepTimeout))
                break;
            auto top = presenter;
            while (top->presentedViewController() && top->presentedViewController()->presentedViewController())
                top = top->presentedViewController();
            top->dismissViewControllerAnimated(false);
        }
    }
    // A SCORM page hands over its data before its player goes.
    if (auto player = interactive.webContent().currentWebPlayer()) {
        player->close();
        loop.runUntil([&] { return !interactive.webContent().currentWebPlayer(); }, demoStepTimeout);
    }
    if (reader.contents().webPlayer())
        reader.contents().closeWebPlayer();
    // The document viewer is the reader's child, with no reference kept: its Close puts it away.
    const auto children = reader.childViewControllers();
    for (const auto& child : children) {
        if (auto viewer = std::dynamic_pointer_cast<lectoro::LectoroDocumentPlayer>(child))
            viewer->tapClose();
    }
    auto& players = interactive.players();
    if (players.imageController())
        players.didTapOnCloseForImageContoller();
    if (players.youtubePlayer())
        players.didCloseYoutubePlayer();
    // A video over the reader is put away with its close button, as a reader does.
    if (const auto& video = players.currentVideoPlayer(); video && video->videoViewOnScreen())
        video->tapDone();
    players.removeInlineLocalPlayer();
    players.removePreLoaderView();
    interactive.removeMultiLinkPopOver();
    interactive.didSelectActionToCloseDropDown();
    interactive.removePopOverForActiveMode();
    loop.runUntil(screenIsStill, demoStepTimeout);
}

// The screen a tap on a markup leads to, once it has settled, pictured under the markup's name:
// a video's player once its first picture is drawn (or it said it cannot draw one), an audio
// player once it shows the recording's length, a document viewer once its PDF's pages are drawn.
void pictureMarkup(std::ostream& out, lectoro::ReaderViewController& reader, int64_t pageID, int64_t linkID)
{
    auto& players = reader.interactiveContent().players();
    auto documentDrawing = [&] {
        for (const auto& child : reader.childViewControllers()) {
            auto viewer = std::dynamic_pointer_cast<lectoro::LectoroDocumentPlayer>(child);
            if (viewer && viewer->loadingIndicator() && viewer->loadingIndicator()->isAnimating())
                return true;
        }
        return false;
    };
    (void)waitFor(out, "page " + std::to_string(pageID) + " link " + std::to_string(linkID), [&] {
        const auto& video = players.currentVideoPlayer();
        auto shown = video ? video->videoViewOnScreen() : nullptr;
        const auto& audio = players.audioPlayer();
        const bool audioReading = audio && audio->controls() && audio->isPlaying() && !audio->controls()->showsLength();
        return screenIsStill() && !(shown && shown->isLoading()) && !audioReading && !documentDrawing();
    });
}

} // namespace

int runMarkupDemo(std::ostream& out, const std::string& bookPath)
{
    std::ostringstream callbacks;
    auto listener = std::make_shared<HostListener>(callbacks);
    auto launcher = launchDemoBook(out, bookPath, listener);
    auto reader = launcher->reader();
    auto& loop = base::RunLoop::main();
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    if (!reader->currentBook() || !renderer) {
        out << "Could not open the book\n";
        launcher->uninitializeReader();
        return 1;
    }
    out << "Opened \"" << reader->currentBook()->title << "\"\n";

    auto& interactive = reader->interactiveContent();
    std::vector<lectoro::MarkupAction> actions;
    interactive.setActionObserver([&](const lectoro::MarkupAction& action) { actions.push_back(action); });

    // The pages are visited from a copy of the book's list: a page link moves the reader.
    std::vector<std::pair<int64_t, std::string>> pages;
    if (auto book = std::dynamic_pointer_cast<lectoro::PXBookVO>(reader->currentBook()))
        for (const auto& page : book->pageList)
            if (page && !page->links.empty())
                pages.emplace_back(page->pageID, page->displayNum);

    int taps = 0;
    int unanswered = 0;
    for (const auto& [pageID, folio] : pages) {
        // The page's markups are placed as it loads.
        renderer->navigateToPageNumber(std::to_string(pageID));
        (void)waitFor(out, "page " + std::to_string(pageID), [&, pageID = pageID] { return demoPageShown(*reader, pageID); });
        out << "Page " << pageID << " (folio " << folio << "):\n";
        for (const auto& icon : placedIcons(*renderer, pageID)) {
            closeWhatTheMarkupOpened(*reader);
            actions.clear();
            icon->sendActions(ui::ControlEvent::TouchUpInside);
            loop.runUntilIdle();
            ++taps;
            if (icon->linkID == 0) {
                // The group's list of links, pictured once it stands on the page, then closed.
                (void)waitFor(out, "page " + std::to_string(pageID) + " multi-link list",
                    [&] { return multiLinkListShown(interactive); });
                out << "  multi-link group: " << describe(actions) << '\n';
                auto list = interactive.multiLinkController();
                auto members = list ? list->multiLinkArray() : std::vector<std::shared_ptr<lectoro::PXLinkVO>> {};
                closeWhatTheMarkupOpened(*reader);
                for (const auto& member : members) {
                    closeWhatTheMarkupOpened(*reader);
                    // Each member is picked from the list as a reader picks it: the list is
                    // opened again and its row chosen once it shows.
                    icon->sendActions(ui::ControlEvent::TouchUpInside);
                    if (!loop.runUntil([&] { return multiLinkListShown(interactive); }, demoStepTimeout))
                        out << "    the multi-link list did not open again\n";
                    actions.clear();
                    interactive.didSelectLinkVo(member);
                    loop.runUntilIdle();
                    // A member that is itself a group opens the list again, pictured once it
                    // stands on the page.
                    if (member->linkType == 1)
                        (void)waitFor(out, "page " + std::to_string(pageID) + " link " + std::to_string(member->linkID),
                            [&] { return multiLinkListShown(interactive); });
                    else
                        pictureMarkup(out, *reader, pageID, member->linkID);
                    ++taps;
                    out << "    link " << member->linkID << " (type " << member->linkType
                        << "): " << describe(actions) << '\n';
                    unanswered += actions.empty() ? 1 : 0;
                }
                closeWhatTheMarkupOpened(*reader);
                continue;
            }
            pictureMarkup(out, *reader, pageID, icon->linkID);
            out << "  link " << icon->linkID << ": " << describe(actions) << '\n';
            unanswered += actions.empty() ? 1 : 0;
            // A page link moved the reader: the rest of this page's markups are gone.
            if (!actions.empty() && actions.front().operation == "navigateToPageNumber")
                break;
        }
        closeWhatTheMarkupOpened(*reader);
    }
    // A link naming a page beside the book's folder is refused, not opened.
    closeWhatTheMarkupOpened(*reader);
    actions.clear();
    auto webPlayerBefore = interactive.webContent().currentWebPlayer();
    auto outside = std::make_shared<lectoro::PXLinkVO>();
    outside->linkType = 9;
    outside->url = "../outside.html";
    interactive.actionForLink(outside);
    loop.runUntilIdle();
    out << "A link out of the book (" << outside->url << "): " << describe(actions) << ", web player opened: "
        << (interactive.webContent().currentWebPlayer() != webPlayerBefore ? "yes" : "no") << '\n';
    closeWhatTheMarkupOpened(*reader);
    interactive.setActionObserver(nullptr);
    out << "Markups tapped: " << taps << ", without an action: " << unanswered << '\n';
    bool closed = closeReaderAndWait(*reader, *listener, out);
    launcher->uninitializeReader();
    return taps > 0 && closed ? 0 : 3;
}

namespace {

const bool markupDemoRegistered = registerDemo({ "--demo-markups", "",
    "[--book PATH]   (taps every markup of a page book, prints each action)", Demo::Setup::FrameworkNoHelp,
    [](const DemoRequest& request) { return runMarkupDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
