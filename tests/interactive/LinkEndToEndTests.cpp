// Links through the assembled reader, shown in a window: a jump to a book the device lacks
// opens the web reader (or says the device is offline), VoiceOver's focus decides whether a
// tap on a markup is the markup's, a glossary video takes the book's key, and an EPUB's
// audio resource picked in the contents panel plays from its package folder.

#include "mydata/MyDataTestSupport.h"
#include "reader/CompanionEndToEndSupport.h"
#include "reader/ReaderTaps.h"

#include "LectoroSDKWithReader/contents/ReaderContents.h"
#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/foundation/MVPopOverBackgroundView.h"
#include "LectoroSDKWithReader/interactive/ReaderInteractiveContent.h"
#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/GlossaryViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroWebPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/MarkupView.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/media/Asset.h"
#include "platform/testing/Interaction.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace lectoro {
namespace {

class LinkEndToEnd : public testing::TabletEndToEndTest {
protected:
    // Passes the sample folder and book ID straight to openSample and returns its result as is,
    // which may be null, so every test asserts the reader before using it.
    std::shared_ptr<ReaderViewController> open(const std::string& folder, const std::string& bookID)
    {
        return openSample(folder, bookID);
    }

    void goTo(int64_t page)
    {
        // The renderer takes page numbers as strings; settle() then lets the navigation and the
        // new page's overlay finish before any icon on it is looked up.
        m_renderer->navigateToPageNumber(std::to_string(page));
        settle();
    }

    std::shared_ptr<MarkupView> placedIcon(int64_t page, int64_t linkID)
    {
        // Returns the first markup view with this link ID that is attached to a superview. Views
        // on the overlay but not yet in a hierarchy are skipped, so a null result means the icon
        // is not on screen, for example because the page was never navigated to.
        for (const auto& view : m_renderer->overlayForPage(page).markupViews) {
            auto icon = std::dynamic_pointer_cast<MarkupView>(view);
            if (icon && icon->linkID == linkID && icon->superview())
                return icon;
        }
        return nullptr;
    }

    // Opens the contents panel's resources and taps the only row of a chapter's group.
    void pickResource(ReaderViewController& reader, int section)
    {
        // ASSERT_* in a void helper returns only from this helper, not from the test. A failure
        // here therefore also shows up as the caller's later assertions on the player it expected.
        ASSERT_TRUE(testing::tapReaderBarItem(reader, PlayerItemTOC));
        settle();
        auto panel = reader.contents().tocViewController();
        ASSERT_TRUE(panel && panel->isViewLoaded());
        ASSERT_TRUE(panel->resourcesButton());
        ASSERT_TRUE(uitest::tap(*panel->resourcesButton()));
        settle();
        auto table = panel->tableView();
        ASSERT_TRUE(table);
        // The table is laid out before its rows are counted, so the count is taken from the
        // resources list that was just switched to.
        table->layoutIfNeeded();
        // The chapter's group, opened by its arrow when closed, lists the one resource.
        if (table->numberOfRowsInSection(section) == 0) {
            // The section header must be a TOCContentCell; any other header class fails the cast
            // and the assertion, rather than tapping something else.
            auto header = std::dynamic_pointer_cast<TOCContentCell>(table->headerViewForSection(section));
            ASSERT_TRUE(header);
            ASSERT_TRUE(uitest::tap(*header->downArrowButton()));
            settle();
        }
        table->layoutIfNeeded();
        // Exactly one row is required because the tap below always picks row 0; a group listing
        // more resources could otherwise open the wrong item.
        ASSERT_EQ(table->numberOfRowsInSection(section), 1);
        ASSERT_TRUE(uitest::tapRow(*table, ui::IndexPath::forRow(0, section)));
        // The row's action runs a second after the tap.
        base::RunLoop::main().advanceBy(1.5);
        // advanceBy(1.5) passes the one-second delay with margin, and runUntilSettled then runs
        // whatever the row's action queued, such as loading a player.
        uitest::runUntilSettled();
    }

    static bool isChildOf(const ui::ViewController& parent, const std::shared_ptr<ui::ViewController>& child)
    {
        // Compares shared_ptr identity, so it is true only for this exact controller instance
        // among the parent's children, not for another of the same type.
        const auto& children = parent.childViewControllers();
        return std::find(children.begin(), children.end(), child) != children.end();
    }

    // Controls the network state the reader sees; tests switch it with setOnline, as the jump test
    // does before each of its two taps.
    mydatatest::MyDataNetworkScope m_network;
};

TEST_F(LinkEndToEnd, AJumpToABookNotOnTheDeviceOpensItsWebReaderOnlineAndSaysOfflineOtherwise)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    goTo(101);
    // In the sample page book, link 1012 on page 101 is the jump to book 2002, which the device
    // does not have.
    auto jump = placedIcon(101, 1012);
    ASSERT_TRUE(jump);

    // Offline: the reader says so and opens nothing.
    m_network.setOnline(false);
    ASSERT_TRUE(testing::tapMarkup(*jump));
    settle();
    auto alert = uitest::topmostAlert();
    ASSERT_TRUE(alert);
    // The offline check comes before any player is made, so the contents' webPlayer stays null.
    EXPECT_EQ(alert->message().value_or(""), LocalizationHelper::localizedStringWithKey("INTERNET_UNAVAILABLE_MESSAGE"));
    EXPECT_FALSE(reader->contents().webPlayer());
    // The alert is dismissed with its first action, so the online attempt starts with nothing
    // presented over the reader.
    ASSERT_TRUE(uitest::tapActionAtIndex(0));
    settle();

    // Online: the web reader's address for the signed-in user, in a player over the reader.
    m_network.setOnline(true);
    ASSERT_TRUE(testing::tapMarkup(*jump));
    settle();
    auto player = reader->contents().webPlayer();
    ASSERT_TRUE(player);
    // The web reader is embedded as a child controller whose view fills the reader's bounds,
    // rather than being presented modally.
    EXPECT_TRUE(isChildOf(*reader, player));
    EXPECT_EQ(player->view()->superview(), reader->view());
    EXPECT_EQ(player->view()->frame(), reader->view()->bounds());
    // The address carries the target book ID and its page as a fragment, followed by the share
    // token and user ID that openSample signed in with. That user has no name, role or picture, so
    // those fields are empty.
    EXPECT_EQ(player->url().absoluteString(),
        "https://reader.example/MobileReader/book?id=2002#page-7&sharetoken=ada-token&cloudUserId=6000000001"
        "&cloudUserName=&cloudFirstName=&cloudLastName=&cloudRoleName=&cloudProfilePic=");
    // m_host records the reader's close requests; an empty list shows the jump did not close the
    // current book.
    EXPECT_EQ(m_host->closes.size(), 0u) << "the reader stays open under the web reader";
}

TEST_F(LinkEndToEnd, UnderVoiceOverATapOnAMarkupOutsideTheFocusIsATapOnThePage)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    goTo(103);
    auto glossary = placedIcon(103, 1031);
    ASSERT_TRUE(glossary);
    auto& environment = ui::Environment::current();
    environment.setVoiceOverRunning(true);
    // The bar state is saved first, so the check below proves the tap toggled the bars whatever
    // they were at the start.
    bool barsHidden = reader->isPlayerActionBarHidden();

    // VoiceOver rests on the page: the tap only shows or hides the bars.
    environment.setAccessibilityFocusedElement(reader->view());
    ASSERT_TRUE(testing::tapMarkup(*glossary));
    settle();
    // No glossary controller: the tap went to the page rather than to the markup, because focus
    // was not on the markup.
    EXPECT_FALSE(reader->interactiveContent().glossaryViewController());
    EXPECT_NE(reader->isPlayerActionBarHidden(), barsHidden);

    // With the focus on the markup, the tap opens it.
    environment.setAccessibilityFocusedElement(glossary);
    ASSERT_TRUE(testing::tapMarkup(*glossary));
    settle();
    EXPECT_TRUE(reader->interactiveContent().glossaryViewController());
    // Opening the glossary also moves the reader into glossary mode; the popover test below shows
    // dismissal returning it to none.
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeGlossary);
}

TEST_F(LinkEndToEnd, TheTabletGlossaryIsAnArrowlessPopoverWhoseDismissalHandsTheReaderBack)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    goTo(103);
    auto icon = placedIcon(103, 1031);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(testing::tapMarkup(*icon));
    settle();
    auto glossary = reader->interactiveContent().glossaryViewController();
    ASSERT_TRUE(glossary);
    EXPECT_EQ(reader->presentedViewController(), glossary);
    auto* popover = glossary->popoverPresentationController();
    ASSERT_TRUE(popover);
    // Both the popover's configured background class name and the background view it actually
    // created are checked.
    EXPECT_EQ(popover->popoverBackgroundViewClassName(), "MVPopOverBackgroundView");
    ASSERT_TRUE(std::dynamic_pointer_cast<MVPopOverBackgroundView>(popover->backgroundView()));
    // A clear arrow colour makes the popover look arrowless, although it is still anchored to the
    // tapped icon as its source view.
    EXPECT_TRUE(MVPopOverBackgroundView::getArrowColor().isClear());
    EXPECT_EQ(popover->sourceView(), icon);

    // A tap outside must remove the presentation and also clear the interactive content's glossary
    // reference and active mode; all three are checked.
    ASSERT_TRUE(uitest::tapOutsidePopover(glossary));
    settle();
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_FALSE(reader->interactiveContent().glossaryViewController());
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeNone);
}

TEST_F(LinkEndToEnd, AGlossaryVideoPlaysFromTheBookWithTheBooksContentKey)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    auto book = std::dynamic_pointer_cast<PXBookVO>(reader->currentBook());
    ASSERT_TRUE(book);
    // The key is set on the loaded book record before the tap, so the video player created from
    // the glossary is made with this value.
    book->contentKey = "key-1001";
    goTo(110);
    auto icon = placedIcon(110, 1101);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(testing::tapMarkup(*icon));
    settle();
    auto glossary = reader->interactiveContent().glossaryViewController();
    ASSERT_TRUE(glossary);
    // Glossary item 1101 offers exactly one media button; index 0 is its video.
    ASSERT_EQ(glossary->mediaButtons().size(), 1u);
    ASSERT_TRUE(uitest::tap(*glossary->mediaButtons()[0]));
    settle();

    auto& interactive = reader->interactiveContent();
    // Choosing the media closes the glossary before the video player opens.
    EXPECT_FALSE(interactive.glossaryViewController());
    auto video = interactive.players().currentVideoPlayer();
    ASSERT_TRUE(video);
    // The video path is the book folder joined to the asset path with a single slash.
    EXPECT_EQ(video->videoPath(), book->path + "/assets/media/river.mp4");
    EXPECT_EQ(video->decryptionKey(), "key-1001");
    EXPECT_EQ(video->view()->superview(), reader->view());
}

TEST_F(LinkEndToEnd, AGlossaryRecordingOrVideoOutsideTheBookIsRefused)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader);
    auto& interactive = reader->interactiveContent();
    // Kinds 0 and 1 are the glossary's audio and video types, the two that open a recording or a
    // video.
    for (int64_t kind : { 0, 1 }) {
        // A climb out of the book, a percent-escaped climb, an absolute file address and an empty
        // path. Each must raise Resource not found and leave both players empty.
        for (const char* path : { "../../etc/passwd", "assets/%2E%2E/%2E%2E/x.mp4", "file:///etc/passwd", "" }) {
            SCOPED_TRACE(std::to_string(kind) + " " + path);
            interactive.didSelectGlossaryItemWithType(kind, path);
            settle();
            EXPECT_FALSE(interactive.players().audioPlayer());
            EXPECT_FALSE(interactive.players().currentVideoPlayer());
            auto alert = uitest::topmostAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(
                alert->message().value_or(""), LocalizationHelper::localizedStringWithKey("RESOURCE_NOT_FOUND"));
            // Each alert is dismissed, so the next path's topmostAlert check sees only its own.
            ASSERT_TRUE(uitest::tapActionAtIndex(0));
            settle();
        }
    }
}

TEST_F(LinkEndToEnd, AnAudioMarkupPlaysItsRecordingAsProtectedMedia)
{
    auto reader = open("sample-pagebook", "1001");
    ASSERT_TRUE(reader && m_renderer);
    auto& interactive = reader->interactiveContent();
    goTo(110);
    auto waves = placedIcon(110, 1102);
    ASSERT_TRUE(waves);
    ASSERT_TRUE(testing::tapMarkup(*waves));
    // The recording lasts 1.25 s, less than settle() moves the clock, and it starts whenever
    // its file has been read: looked at before the clock moves, it has not played out.
    uitest::runUntilSettled();
    // runUntilSettled does not move the clock, so the player is read while the recording is still
    // at its start.
    auto audio = interactive.players().audioPlayer();
    ASSERT_TRUE(audio);
    // The markup's recording is handled as encrypted media, as the test name says.
    EXPECT_TRUE(audio->isEncrypted());
    EXPECT_TRUE(audio->isPlaying());

    // It plays for the recording's length, then closes and gives the page back.
    auto recording = media::Asset::load(audio->mediaPath());
    // The duration is read from the file itself, so the timing below follows the real recording
    // rather than a fixed number.
    ASSERT_TRUE(recording.ok());
    const double length = recording.value().duration;
    // Longer than 0.2 s so the two steps straddle the end. For 1.25 s, the first step goes to 1.15
    // s and it is still playing; the second goes to 1.35 s and it has finished.
    ASSERT_GT(length, 0.2);
    base::RunLoop::main().advanceBy(length - 0.1);
    EXPECT_EQ(interactive.players().audioPlayer(), audio);
    EXPECT_TRUE(audio->isPlaying());
    // The controls view is kept here so that, once playback ends, the test can show it has left
    // the reader.
    auto controls = audio->getPlayerView();
    EXPECT_EQ(controls->superview(), reader->view());
    base::RunLoop::main().advanceBy(0.2);
    EXPECT_FALSE(interactive.players().audioPlayer());
    EXPECT_FALSE(controls->superview());
    EXPECT_FALSE(audio->isPlaying());
    // Once the player closes, the renderer takes touches again.
    EXPECT_TRUE(m_renderer->view()->isUserInteractionEnabled());
}

TEST_F(LinkEndToEnd, AnEpubAudioResourcePickedInTheContentsPanelPlaysFromThePackageFolder)
{
    auto reader = open("sample-fixed-epub", "3003");
    ASSERT_TRUE(reader && m_renderer);
    auto book = std::dynamic_pointer_cast<EPUBBookVO>(reader->currentBook());
    ASSERT_TRUE(book);
    // The recording lasts three seconds: it still plays once the row's action has run.
    pickResource(*reader, 0);

    auto audio = reader->interactiveContent().players().audioPlayer();
    ASSERT_TRUE(audio);
    // EPUB resources resolve against rootPath, the package folder, not the book's own folder.
    EXPECT_EQ(audio->mediaPath(), book->rootPath + "/media/shells.wav");
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FALSE(uitest::topmostAlert()) << "no \"Resource not found\" for a file the book has";
    ASSERT_TRUE(audio->getPlayerView());
    EXPECT_EQ(audio->getPlayerView()->superview(), reader->view());
}

TEST_F(LinkEndToEnd, APageResourcePickedInTheContentsPanelGoesToThatPage)
{
    auto reader = open("sample-fixed-epub", "3003");
    ASSERT_TRUE(reader && m_renderer);
    ASSERT_FALSE(m_renderer->getActivePages().empty());
    // The starting page must not be file index 3, so that reaching it proves the pick navigated.
    ASSERT_NE(m_renderer->getActivePages().front().fileIndex, 3);
    // Section 1 holds the page resource.
    pickResource(*reader, 1);
    settle();
    ASSERT_FALSE(m_renderer->getActivePages().empty());
    EXPECT_EQ(m_renderer->getActivePages().front().fileIndex, 3);
    // Passes when the panel controller is gone or when its view has left the window.
    EXPECT_FALSE(reader->contents().tocViewController() && reader->contents().tocViewController()->view()->window())
        << "the panel has closed over the page";
}

TEST_F(LinkEndToEnd, EachFileResourceKindOpensItsFileFromThePackageFolder)
{
    auto reader = open("sample-fixed-epub", "3003");
    ASSERT_TRUE(reader && m_renderer);
    auto book = std::dynamic_pointer_cast<EPUBBookVO>(reader->currentBook());
    ASSERT_TRUE(book);
    auto& interactive = reader->interactiveContent();
    // A templated lambda returning the first child controller of the given type. Its type cannot
    // be deduced from arguments, so it is called through an explicit template operator().
    auto child = [&]<typename Player>() -> std::shared_ptr<Player> {
        for (const auto& controller : reader->childViewControllers()) {
            if (auto player = std::dynamic_pointer_cast<Player>(controller))
                return player;
        }
        return nullptr;
    };
    const std::string root = book->rootPath;
    // Pages opened in a document or web player are compared as file URLs, not as plain paths.
    const std::string fileAddress = base::URL::fileURL(root + "/pages/page-2.xhtml").absoluteString();
    struct Case {
        int32_t kind;
        std::string assetPath;
        std::function<void()> check;
    };
    const Case cases[] = {
        { 2, "media/shells.wav",
            [&] {
                // Kind 2 opens the video player even for a wav file.
                auto video = interactive.players().currentVideoPlayer();
                ASSERT_TRUE(video);
                EXPECT_EQ(video->videoPath(), root + "/media/shells.wav");
                EXPECT_EQ(video->view()->superview(), reader->view());
            } },
        // The book has no picture: the viewer opens on its page, which is no picture and is
        // told as the viewer tells any file it cannot draw.
        { 3, "pages/page-2.xhtml",
            [&] {
                auto image = interactive.players().imageController();
                ASSERT_TRUE(image);
                ASSERT_EQ(image->imageURLs().size(), 1u);
                EXPECT_EQ(image->imageURLs()[0], root + "/pages/page-2.xhtml");
                auto alert = uitest::topmostAlert();
                ASSERT_TRUE(alert) << "a page shown as a picture was not told";
                EXPECT_EQ(alert->message().value_or(""), localized("RESOURCE_NOT_FOUND"));
            } },
        { 4, "pages/page-2.xhtml",
            [&] {
                // The template keyword is needed to name the lambda's templated call operator with
                // an explicit type.
                auto document = child.template operator()<LectoroDocumentPlayer>();
                ASSERT_TRUE(document);
                EXPECT_EQ(document->url().absoluteString(), fileAddress);
                EXPECT_EQ(document->view()->superview(), reader->view());
            } },
        { 6, "pages/page-2.xhtml",
            [&] {
                // Kind 6 opens a local page in the interactive web player as a file URL; the next
                // case shows a web address passing through unchanged.
                auto web = interactive.webContent().currentWebPlayer();
                ASSERT_TRUE(web);
                EXPECT_EQ(web->url().absoluteString(), fileAddress);
            } },
        { 6, "https://example.org/shells",
            [&] {
                auto web = interactive.webContent().currentWebPlayer();
                ASSERT_TRUE(web);
                EXPECT_EQ(web->url().absoluteString(), "https://example.org/shells");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.assetPath);
        interactive.actionForResource(c.assetPath, c.kind);
        settle();
        c.check();
        // A web address loads from the network, which the tests do not reach.
        if (!c.assetPath.starts_with("https:") && c.kind != 3) {
            EXPECT_FALSE(uitest::topmostAlert()) << "no \"Resource not found\" for a file the book has";
        }
        // Every alert left over is dismissed, so the next case starts with none.
        while (uitest::topmostAlert() && uitest::tapActionAtIndex(0))
            settle();
    }
}

TEST_F(LinkEndToEnd, AResourceNamingAFileOutsideTheBookIsRefused)
{
    auto reader = open("sample-fixed-epub", "3003");
    ASSERT_TRUE(reader);
    auto& interactive = reader->interactiveContent();
    // A climb out, an absolute path, a percent-escaped climb and a Windows-style path. Kind 1 is
    // the audio resource kind, so audioPlayer staying null shows nothing played.
    for (const char* path : { "../../../etc/passwd", "/etc/passwd", "media/%2E%2E/%2E%2E/x.wav", "C:\\x.wav" }) {
        SCOPED_TRACE(path);
        interactive.actionForResource(path, 1);
        settle();
        EXPECT_FALSE(interactive.players().audioPlayer());
        auto alert = uitest::topmostAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message().value_or(""), LocalizationHelper::localizedStringWithKey("RESOURCE_NOT_FOUND"));
        ASSERT_TRUE(uitest::tapActionAtIndex(0));
        settle();
    }
}

} // namespace
} // namespace lectoro
