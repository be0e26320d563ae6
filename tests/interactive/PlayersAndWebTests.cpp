// Markup players, the loading overlay and retry alerts, web and SCORM players and the
// instruction pop-over, against a reader stand-in, the fake renderer and fake service.

#include "interactive/AnswerTestSupport.h"

#include "LectoroSDKWithReader/interactive/players/InteractiveMarkupPlayers.h"
#include "LectoroSDKWithReader/interactive/web/InteractiveWebContent.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "LectoroSDKWithReader/readersdk/widgets/InfomationPopOverContentViewController.h"
#include "LectoroSDKWithReader/readersdk/widgets/LectoroScormWebPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroAudioPlayer.h"
#include "LectoroSDKWithReader/readersdk/widgets/players/LectoroMarkupPlayers.h"
#include "companion/service/ServiceAnswer.h"
#include "companion/service/Transport.h"
#include "companion/testing/FakeService.h"
#include "platform/base/Dispatch.h"
#include "platform/base/Json.h"
#include "platform/base/Timer.h"
#include "platform/testing/ScriptedWebPage.h"
#include "platform/testing/Settle.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/web/WebView.h"

#include <fstream>

namespace lectoro {
namespace {

using testing::AnswersTest;

// Returns the alert the reader's controller is presenting right now, or null when nothing is
// presented or when what is presented is not an alert.
std::shared_ptr<ui::AlertController> playersAlert(const testing::AnswersReader& reader)
{
    return std::dynamic_pointer_cast<ui::AlertController>(reader.controller->presentedViewController());
}

TEST_F(AnswersTest, AudioPlayerViewIsCentredAndAMissingFileOpensNothing)
{
    auto& players = m_content->players();
    auto view = ui::View::create({ 0, 0, 300, 100 });
    // The reader here is 1024 by 768, so a 300 by 100 view is centred at x = (1024 - 300) / 2 =
    // 362 and y = (768 - 100) / 2 = 334.
    EXPECT_EQ(players.getFrameForAudioPlayerView(*view), (ui::Rect { 362, 334, 300, 100 }));

    // The file is checked before a player is made, so none is left behind.
    players.AudioPlayerWithURL("assets/media/missing.mp3", true, false, false);
    // Lets the queued error handling run before anything is checked.
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(players.audioPlayer());
    // Each recorded alert joins its title and message with a bar.
    EXPECT_EQ(m_reader.alerts, (std::vector<std::string> { "Error|Resource not found" }));
    // No player was made, so the reader's mode never left None.
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
}

// Opens a remote audio markup whose loading fails, so its tests start with the retry alert on
// screen.
class RemoteAudioTest : public AnswersTest {
protected:
    // Opens a remote audio markup; the stand-in has no network, so its reading fails on
    // its own and the retry alert comes up.
    void openRemoteAudio()
    {
        auto& players = m_content->players();
        // Set before the call, so the address is loaded as a remote medium and the loading overlay
        // comes up.
        players.isExternalResource = true;
        players.AudioPlayerWithURL("https://example.org/rain.mp3", true, false, false);
        base::RunLoop::main().runUntilIdle();
        // An ASSERT in a helper only leaves the helper, so each test still runs on after a failure
        // here.
        ASSERT_TRUE(players.audioPlayer());
        EXPECT_TRUE(players.activityIndicatorView());
        EXPECT_EQ(m_context.activeMode, ReaderActiveModeAudioPlayer);
        // Lets the failed reading come back, so the retry alert is up when the helper returns.
        settle();
    }
    void settle()
    {
        // Background work is finished first, so what it posts to the main loop is there before the
        // clock moves.
        base::waitForBackgroundWork();
        // One second covers the half-second delays that the players put before their alerts and
        // before taking the overlay down.
        base::RunLoop::main().advanceBy(1);
        uitest::runUntilSettled();
    }
    // Taps the named action, then moves the clock a second so the dismissal and anything it
    // starts, such as a retry, can run.
    void dismissAlert(const std::string& action)
    {
        auto alert = playersAlert(m_reader);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->tapActionWithTitle(action));
        base::RunLoop::main().advanceBy(1);
    }
};

TEST_F(RemoteAudioTest, FailureShowsTheRetryAlertByItsCause)
{
    openRemoteAudio();
    auto& players = m_content->players();
    // By the time the alert shows, the overlay has already gone.
    EXPECT_FALSE(players.activityIndicatorView());
    auto alert = playersAlert(m_reader);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Error");
    EXPECT_EQ(alert->message(), "Loading failed");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Retry");
    EXPECT_EQ(alert->actions()[1]->title(), "OK");
    // Dismissed here so that every case below starts with no alert presented.
    dismissAlert("OK");

    struct Case {
        const char* name;
        int64_t code;
        bool online;
        // No title means that case expects no alert at all.
        std::optional<std::string> title;
    };
    // The same cause, -1009, alerts only while offline, as "Failed"; a timeout, -1001, alerts as
    // "Error" even while online.
    const Case cases[] = {
        { "not connected while online", -1009, true, std::nullopt },
        { "not connected while offline", -1009, false, "Failed" },
        { "timed out", -1001, true, "Error" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network state is read when the failure is reported, so it is set before the call.
        m_network->online = c.online;
        players.remoteAudioLoadingDidFailed(base::Error { "NSURLErrorDomain", c.code, {} });
        // 0.6 s passes the half-second delay before an alert can come up.
        base::RunLoop::main().advanceBy(0.6);
        // Whether an alert is shown must match whether the case names a title.
        ASSERT_EQ(playersAlert(m_reader) != nullptr, c.title.has_value());
        if (c.title) {
            EXPECT_EQ(playersAlert(m_reader)->alertTitle(), c.title);
            dismissAlert("OK");
        }
        // Back online, so the next case starts from the same state.
        m_network->online = true;
    }
    // Without a player, a late failure shows nothing.
    players.audioPlayerFinishPlaying();
    // Reported after the player has been finished, so there is no player for the failure to belong
    // to.
    players.remoteAudioLoadingDidFailed(base::Error { "NSURLErrorDomain", -1001, {} });
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_FALSE(playersAlert(m_reader));
}

TEST_F(RemoteAudioTest, RetryReloadsWithTheOverlayAndALoadedMediumStarts)
{
    openRemoteAudio();
    auto& players = m_content->players();
    m_network->online = false;
    // The retry is chosen while offline.
    dismissAlert("Retry");
    // Offline, the retry only says so.
    ASSERT_TRUE(playersAlert(m_reader));
    EXPECT_EQ(playersAlert(m_reader)->alertTitle(), "Failed");
    // The "Failed" alert is still presented; coming back online does not take it away.
    m_network->online = true;
    // The retry runs once the alert has gone; its own failure takes the overlay down half a
    // second after it is reported.
    ASSERT_TRUE(playersAlert(m_reader));
    // Tapped directly rather than through dismissAlert, so the clock only moves past the
    // transition and the retry's overlay can still be seen.
    EXPECT_TRUE(playersAlert(m_reader)->tapActionWithTitle("Retry"));
    base::RunLoop::main().advanceBy(ui::transitionDuration + 0.1);
    EXPECT_TRUE(players.activityIndicatorView());
    settle();
    EXPECT_FALSE(players.activityIndicatorView());
    // Clears the alert from the retry's failure before the success path is checked.
    dismissAlert("OK");

    // A remote medium that loads starts over the page, and the overlay goes.
    players.addPreLoaderViewWithMessage("Loading data...");
    // Called directly, as if the remote medium had finished loading.
    players.remoteAudioDidLoad();
    base::RunLoop::main().advanceBy(0.6);
    EXPECT_FALSE(players.activityIndicatorView());
    ASSERT_TRUE(players.audioPlayer());
    auto playerView = players.audioPlayer()->getPlayerView();
    EXPECT_EQ(playerView->superview(), m_reader.controller->view());
    // While the player is over the page, the page takes no touches.
    EXPECT_FALSE(m_renderer->view()->isUserInteractionEnabled());
    // Finishing the player takes its view away, lets the page take touches again and resets both
    // modes.
    players.audioPlayerFinishPlaying();
    EXPECT_FALSE(playerView->superview());
    EXPECT_TRUE(m_renderer->view()->isUserInteractionEnabled());
    EXPECT_EQ(m_context.backgroundActiveMode, ReaderActiveModeNone);
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
}

TEST_F(AnswersTest, LoadingOverlayCoversTheReaderWithItsBox)
{
    auto& players = m_content->players();
    players.addPreLoaderViewWithMessage("Loading data...");
    auto overlay = players.activityIndicatorView();
    ASSERT_TRUE(overlay);
    // The overlay covers the whole 1024 by 768 reader.
    EXPECT_EQ(overlay->frame(), (ui::Rect { 0, 0, 1024, 768 }));
    EXPECT_EQ(overlay->backgroundColor(), ui::Color::black().withAlpha(0.65));
    ASSERT_EQ(overlay->subviews().size(), 1u);
    auto box = overlay->subviews().front();
    // The 280 by 100 box is centred: (1024 - 280) / 2 = 372, and (768 - 100) / 2 = 334.
    EXPECT_EQ(box->frame(), (ui::Rect { 372, 334, 280, 100 }));
    ASSERT_EQ(box->subviews().size(), 2u);
    // Of the box's two subviews, the label is the second.
    auto label = std::dynamic_pointer_cast<ui::Label>(box->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Loading data...");
    players.removePreLoaderView();
    EXPECT_FALSE(overlay->superview());
}

TEST_F(AnswersTest, RemoteImageFailuresAlertOnlyWhenOfflineOrTimedOut)
{
    auto& players = m_content->players();
    players.isExternalResource = true;
    // A loader that always succeeds is installed only around the call and reset right after, so no
    // other test sees it.
    LectoroImageController::setRemoteImageLoader([](const std::string&) -> base::Result<void> { return {}; });
    players.ImageControllerWithImagePath("https://example.org/a.jpg", "captions:1=A", 4, false);
    LectoroImageController::setRemoteImageLoader({});
    ASSERT_TRUE(players.imageController());
    // The "captions:1=A" property gives a list of captions holding just "A".
    EXPECT_EQ(players.imageController()->captions(), (std::vector<std::string> { "A" }));
    // With the network online, neither -1004 nor -1009 brings up an alert.
    for (int64_t code : { -1004, -1009 }) {
        players.didFailedLoadingImage(base::Error { "NSURLErrorDomain", code, {} });
        // 0.4 s is how long each failure is given to bring up an alert before none is expected.
        base::RunLoop::main().advanceBy(0.4);
        EXPECT_FALSE(playersAlert(m_reader)) << code;
    }
    // Only the timeout, -1001, alerts here.
    players.didFailedLoadingImage(base::Error { "NSURLErrorDomain", -1001, {} });
    base::RunLoop::main().advanceBy(0.4);
    ASSERT_TRUE(playersAlert(m_reader));
    EXPECT_EQ(playersAlert(m_reader)->message(), "Loading failed");
}

TEST_F(AnswersTest, YoutubeReplacesAnOpenPlayerAndInlineOnesStopWithTheirMode)
{
    auto& players = m_content->players();
    auto link = addLink(61, 18);
    link->url = "https://example.org/watch?v=1";
    players.loadYoutubeMarkup(link);
    auto first = players.youtubePlayer();
    ASSERT_TRUE(first);
    // A YouTube link shown over the page puts the reader in link-action mode.
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeLinkAction);
    // Loading a second time closes the open player and replaces it with a new one.
    players.loadYoutubeMarkup(link);
    EXPECT_TRUE(first->isClosed());
    EXPECT_NE(players.youtubePlayer(), first);
    // Closing the player clears it and resets the reader's mode to None.
    players.youtubePlayer()->tapClose();
    EXPECT_FALSE(players.youtubePlayer());
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);

    link->isInLine = true;
    // Shown inline, the video is handed to the renderer once and the mode becomes Video.
    players.loadYoutubeMarkup(link);
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeVideo);
    EXPECT_EQ(m_renderer->countOf("addInLineVideo"), 1u);
    m_context.activeMode = ReaderActiveModeNone;
    // Stopping an inline video does nothing unless the reader is in Video mode.
    players.stopInlineVideo();
    EXPECT_TRUE(players.youtubePlayer());
    m_context.activeMode = ReaderActiveModeVideo;
    players.stopInlineVideo();
    EXPECT_FALSE(players.youtubePlayer());
}

// The viewer draws what the web view can (a page, a plain text set as paragraphs, its markup
// characters kept as text) and names what it cannot, saying why; Close hands the reader back.
TEST_F(AnswersTest, TheDocumentViewerDrawsPagesAndTextsAndSaysWhyOthersAreNotShown)
{
    struct Case {
        const char* name;
        // No bytes means no file is written, for the case of a missing resource.
        std::optional<std::string> bytes;
        // What the web view holds, or, without a web view, the message's key.
        std::string drawn;
        // A null key means the document should be drawn in a web view.
        const char* messageKey;
    };
    const Case cases[] = {
        { "notes.html", "<html><body><h1>Notes</h1></body></html>", "<html><body><h1>Notes</h1></body></html>", nullptr },
        { "notes.txt", "Rivers <carry> water.\r\nDown hill.\n\n \nThe delta & the sea.",
            "<p>Rivers &lt;carry&gt; water. Down hill.</p><p>The delta &amp; the sea.</p>", nullptr },
        { "notes.doc", "PK", "", "MARKUP_NOT_SUPPORTED" },
        // A PDF is drawn in the background; one cut short says so once that is done.
        { "notes.pdf", "%PDF-1.4", "", "PDF_CANNOT_BE_SHOWN" },
        { "gone.html", std::nullopt, "", "RESOURCE_NOT_FOUND" },
    };
    auto& players = m_content->players();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, named after the case.
        const auto path = m_storage / c.name;
        if (c.bytes)
            std::ofstream(path, std::ios::binary) << *c.bytes;
        // The mode is set beforehand so the check after Close shows that closing is what resets
        // it.
        m_context.activeMode = ReaderActiveModeLinkAction;
        players.documentPlayer(base::URL::fileURL(path.string()));
        base::RunLoop::main().runUntilIdle();
        // The main loop and the UI are both drained, so a PDF drawn in the background has had its
        // result shown.
        uitest::runUntilSettled();
        std::shared_ptr<LectoroDocumentPlayer> viewer;
        // The viewer is a child controller of the reader; if there are several, the last one is
        // kept.
        for (const auto& child : m_reader.controller->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<LectoroDocumentPlayer>(child))
                viewer = found;
        ASSERT_TRUE(viewer && viewer->view()->superview() == m_reader.controller->view());
        // The title shows the file's name.
        EXPECT_EQ(viewer->titleLabel()->text(), c.name);
        if (c.messageKey) {
            EXPECT_FALSE(viewer->webView());
            ASSERT_TRUE(viewer->messageLabel());
            // The message, and for a PDF the reason on a line of its own.
            EXPECT_EQ(viewer->messageLabel()->text().rfind(LocalizationHelper::localizedStringWithKey(c.messageKey), 0), 0u)
                << viewer->messageLabel()->text();
        } else {
            ASSERT_TRUE(viewer->webView());
            EXPECT_FALSE(viewer->messageLabel());
            ASSERT_TRUE(viewer->webView()->document());
            // The drawn text only has to appear somewhere within the web view's html.
            EXPECT_NE(viewer->webView()->document()->html.find(c.drawn), std::string::npos)
                << viewer->webView()->document()->html;
        }
        ASSERT_TRUE(uitest::fireTap(*viewer->closeButton()));
        EXPECT_FALSE(viewer->view()->superview());
        EXPECT_FALSE(viewer->parentViewController());
        EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
    }
}

TEST_F(AnswersTest, ReturningFromFullScreenReloadsPagesOnAPhoneOnly)
{
    std::string path = (m_storage / "river.mp4").string();
    // The file holds no real video.
    std::ofstream(path) << "not really a video";
    auto link = addLink(62, 3);
    link->isInLine = true;
    for (bool pad : { false, true }) {
        ui::Environment::current().setIdiom(
            pad ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
        // The renderer's call log is cleared on each pass, so the counts below belong to one
        // idiom.
        m_renderer->clearCalls();
        m_content->players().videoPlayer(path, link);
        EXPECT_EQ(m_context.activeMode, ReaderActiveModeVideo);
        auto player = m_content->players().currentVideoPlayer();
        ASSERT_TRUE(player);
        // Going full screen puts the player under the reader's controller; the second tap comes
        // back from full screen.
        player->tapFullScreen();
        EXPECT_EQ(player->parentViewController(), m_reader.controller);
        player->tapFullScreen();
        // Pages are reloaded on the way back only on a phone.
        EXPECT_EQ(m_renderer->countOf("reloadPages"), pad ? 0u : 1u);
        // Two inline-video additions are counted in each pass.
        EXPECT_EQ(m_renderer->countOf("addInLineVideo"), 2u);
        // Done ends the video and resets the mode.
        player->tapDone();
        EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
    }
}

class KalturaTest : public AnswersTest {
protected:
    void openKaltura()
    {
        m_link = addLink(63, 17);
        m_link->url = "1_river01";
        // The overlay is put up before loading, so each test can check that every outcome takes it
        // down.
        m_content->players().addPreLoaderViewWithMessage("Loading data...");
        m_content->players().loadKalturaVideoPlayer(m_link);
    }
    std::shared_ptr<PXLinkVO> m_link;
};

TEST_F(KalturaTest, SessionAddressOpensTheVideoAnsweredOnAnyThread)
{
    // The first answer carries the stream address in "responseMsg" and is delivered on a worker
    // thread, so the player has to be opened on the main thread.
    service().enqueue(companion::ServiceAnswer::success(
        base::Value::Dictionary { { "responseMsg", "https://cdn.example.org/river.m3u8" } })
                          .onWorkerThread());
    // Any later request gets a plain success.
    service().setAutoAnswer(companion::ServiceAnswer::success());
    openKaltura();
    uitest::runUntilSettled();
    auto request = service().lastRequest(companion::op::kalturaSession);
    ASSERT_TRUE(request);
    // The session request carries the signed-in user's token.
    EXPECT_EQ(request->userToken, "token-1");
    auto player = m_content->players().currentVideoPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->videoPath(), "https://cdn.example.org/river.m3u8");
    EXPECT_FALSE(m_content->players().activityIndicatorView());
    ASSERT_FALSE(m_analytics->live.empty());
    EXPECT_EQ(m_analytics->live.front().info["markup_type"].asString(), "Kaltura Video");
}

TEST_F(KalturaTest, AnExpiredSessionIsRenewedOnceAndRepeatedOnce)
{
    // Auto login and a reader that can refresh together allow the token to be renewed.
    m_settings->setIsAutoLoginEnabled(true);
    m_reader.canRefresh = true;
    // Every answer says the token has expired, the repeated request included.
    service().setAutoAnswer(companion::ServiceAnswer::expiredToken());
    openKaltura();
    base::RunLoop::main().runUntilIdle();
    // The main loop is drained twice, so the renewal and the repeated request can both finish.
    base::RunLoop::main().runUntilIdle();
    // One renewal, one repeat with the fresh token, then the second expiry ends the session.
    EXPECT_EQ(m_reader.refreshedTokens, (std::vector<std::string> { "token-1" }));
    EXPECT_EQ(service().operations(),
        (std::vector<std::string> { companion::op::kalturaSession, companion::op::kalturaSession }));
    // The repeat is sent with the renewed token.
    EXPECT_EQ(service().lastRequest(companion::op::kalturaSession)->userToken, "token-2");
    // The second expiry ends the session once and shows no alert.
    EXPECT_EQ(m_reader.sessionExpired, 1);
    EXPECT_FALSE(m_content->players().activityIndicatorView());
    EXPECT_TRUE(m_reader.alerts.empty());
}

TEST_F(KalturaTest, OtherFailuresShowTheKalturaAlert)
{
    // A failure that is not an expired token, here a 500.
    service().setAutoAnswer(companion::ServiceAnswer::failure(base::Error { "service", 500, {} }));
    openKaltura();
    base::RunLoop::main().runUntilIdle();
    // The alert names the player, the overlay is down and no player is left.
    EXPECT_EQ(m_reader.alerts, (std::vector<std::string> { "Error|The video player could not be started." }));
    EXPECT_FALSE(m_content->players().activityIndicatorView());
    EXPECT_FALSE(m_content->players().currentVideoPlayer());
}

// --- Web, SCORM and instruction ---

class WebMarkupTest : public AnswersTest {
protected:
    void SetUp() override
    {
        AnswersTest::SetUp();
        m_page = uitest::ScriptedWebPage::create();
        // Every web view made from here on runs its scripts against this page, so the test answers
        // them.
        m_page->plugIntoEveryWebView();
        m_package = m_storage / "quiz";
        std::filesystem::create_directories(m_package);
        // Each test gets a package folder holding an index page.
        std::ofstream(m_package / "index.html") << "<html><body>quiz</body></html>";
    }
    void TearDown() override
    {
        // Unplugged before the base teardown, so no web view made later runs against this page.
        uitest::ScriptedWebPage::unplug();
        AnswersTest::TearDown();
    }
    base::URL packageURL() const { return base::URL::fileURL((m_package / "index.html").string()); }

    std::shared_ptr<uitest::ScriptedWebPage> m_page;
    std::filesystem::path m_package;
};

TEST_F(WebMarkupTest, AScormPackageSavesEveryTenSecondsAndOnCloseBeforeItUploads)
{
    // A manifest in the package makes it open as a SCORM player.
    std::ofstream(m_package / "imsmanifest.xml") << "<manifest/>";
    int asked = 0;
    // Each time the activity data is asked for, the answer is "step N", where N counts the
    // requests.
    m_page->onScript(
        LectoroScormWebPlayer::activityDataScript, [&asked](const std::string&) -> base::Result<base::Value> {
            ++asked;
            return base::Value(base::Value::Dictionary {
                { "data", "step " + std::to_string(asked) }, { "activityName", "Quiz" } });
        });
    // A sync manager and a class ID are needed for the upload on close.
    m_context.dataSyncManager = framework().makeDataSyncingManager("https://service", "client");
    m_context.classID = "class-9";
    auto link = addLink(71, 12);
    auto& web = m_content->webContent();
    web.webPlayer(packageURL(), link);
    auto scorm = std::dynamic_pointer_cast<LectoroScormWebPlayer>(web.currentWebPlayer());
    ASSERT_TRUE(scorm);
    EXPECT_EQ(scorm->url(), packageURL());
    // The SCORM ID is the link's ID as text.
    EXPECT_EQ(scorm->scormID(), "71");
    // Two events are logged: the package as an HTML activity, then as SCORM.
    ASSERT_EQ(m_analytics->live.size(), 2u);
    EXPECT_EQ(m_analytics->live[0].info["markup_type"].asString(), "HTML Activity");
    EXPECT_EQ(m_analytics->live[1].info["markup_type"].asString(), "Scorm");

    // 10.1 s passes the first ten-second tick, so the first answer is stored; the next 10 s stores
    // the second.
    base::RunLoop::main().advanceBy(10.1);
    EXPECT_EQ(m_store->fetchScormDataWithBookID("77", 42, "71"), "step 1");
    base::RunLoop::main().advanceBy(10);
    EXPECT_EQ(m_store->fetchScormDataWithBookID("77", 42, "71"), "step 2");
    // The timed saves only store data locally; nothing is uploaded before the close.
    EXPECT_EQ(service().requestCount(), 0u);

    scorm->closeButton()->sendActions(ui::ControlEvent::TouchUpInside);
    base::RunLoop::main().runUntilIdle();
    // Closing asks for the data once more and stores it.
    EXPECT_EQ(m_store->fetchScormDataWithBookID("77", 42, "71"), "step 3");
    auto upload = service().lastRequest(companion::op::scormSave);
    ASSERT_TRUE(upload);
    // The upload carries the data stored on close: the save came first.
    EXPECT_NE(base::toJson(upload->body).find("step 3"), std::string::npos) << base::toJson(upload->body);
    EXPECT_EQ(upload->body["classId"].asString(), "class-9");
    EXPECT_FALSE(web.isScormTimerRunning());
    EXPECT_FALSE(web.currentWebPlayer());
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
    // No save follows the close.
    base::RunLoop::main().advanceBy(30);
    // Thirty seconds after the close, the script has still been asked only three times, so the
    // timer is stopped.
    EXPECT_EQ(asked, 3);

    // Opened again, the package starts from what was stored.
    web.webPlayer(packageURL(), link);
    scorm = std::dynamic_pointer_cast<LectoroScormWebPlayer>(web.currentWebPlayer());
    ASSERT_TRUE(scorm);
    // A reopened package starts from the data stored at the close.
    EXPECT_EQ(scorm->initialScormData(), "step 3");
    // Closing through the delegate also stops the timer.
    web.webPLayerDidClosed();
    EXPECT_FALSE(web.isScormTimerRunning());
}

TEST_F(WebMarkupTest, WithoutAManifestThePlainPlayerOpensAndFailuresAlertUnless204)
{
    auto link = addLink(72, 15);
    auto& web = m_content->webContent();
    web.webPlayer(packageURL(), link);
    auto player = web.currentWebPlayer();
    ASSERT_TRUE(player);
    // With no manifest, the player is a plain web player.
    EXPECT_FALSE(std::dynamic_pointer_cast<LectoroScormWebPlayer>(player));
    EXPECT_FALSE(web.isScormTimerRunning());
    EXPECT_EQ(player->parentViewController(), m_reader.controller);
    EXPECT_EQ(m_analytics->live.front().info["markup_type"].asString(), "Lectoro Widget");

    // The mode is set so the test can check which failures reset it.
    m_context.activeMode = ReaderActiveModeLinkAction;
    // Code 204 neither alerts nor changes the mode.
    web.webPlayerDidFailedWithError(base::Error { "WKErrorDomain", 204, {} });
    EXPECT_TRUE(m_reader.alerts.empty());
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeLinkAction);
    // Any other code alerts as "error <code>" and resets the mode to None.
    web.webPlayerDidFailedWithError(base::Error { "WKErrorDomain", 7, {} });
    EXPECT_EQ(m_reader.alerts, (std::vector<std::string> { "Error|error 7" }));
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
}

TEST_F(WebMarkupTest, APageOpeningAWindowGetsAnInternalPlayerInsideTheWebView)
{
    auto& web = m_content->webContent();
    web.webPlayer(packageURL(), addLink(73, 8));
    auto outer = web.currentWebPlayer()->webView();
    // A page opening a window gets a new web view from the outer player.
    auto window = outer->openWindow(web::URLRequest(base::URL::fileURL((m_package / "index.html").string())));
    ASSERT_TRUE(window);
    auto inner = web.internalWebPlayer();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->webView(), window);
    // The internal player's view sits inside the outer web view, and its close button reads
    // "Back".
    EXPECT_EQ(inner->view()->superview().get(), outer.get());
    EXPECT_EQ(inner->closeButton()->currentTitle(), "Back");
    // Closing takes the internal player away and removes its view.
    web.webPLayerDidClosed();
    EXPECT_FALSE(web.internalWebPlayer());
    EXPECT_FALSE(inner->view()->superview());
}

TEST_F(WebMarkupTest, InstructionPopOverShowsTheTextAfterTheFirstColon)
{
    auto link = addLink(74, 23);
    // Properties are entries split by ';', and each entry's value follows its first colon, so the
    // colon inside the instruction stays part of the text.
    link->properties = "title:Tip;instruction:Compare: a snowflake and a raindrop.";
    auto& web = m_content->webContent();
    web.loadInstructionMarkup(link);
    auto popover = web.instructionPopOver();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->instructionText(), "Compare: a snowflake and a raindrop.");
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeInstructionPopup);
    // The renderer is asked once to add the pop-up, and the mode becomes InstructionPopup.
    EXPECT_EQ(m_renderer->countOf("addInstructionPopup"), 1u);

    // Another pop-up's mode survives closing an instruction that is not open.
    web.removeInstructionMarkupPopOver();
    // Closing the open instruction resets the mode.
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
    m_context.activeMode = ReaderActiveModeGlossary;
    web.removeInstructionMarkupPopOver();
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeGlossary);

    // With no instruction entry, nothing opens and an alert says so.
    link->properties = "title:Tip";
    m_context.activeMode = ReaderActiveModeNone;
    web.loadInstructionMarkup(link);
    EXPECT_FALSE(web.instructionPopOver());
    EXPECT_EQ(m_reader.alerts, (std::vector<std::string> { "Error|No instructions available." }));
    EXPECT_EQ(m_context.activeMode, ReaderActiveModeNone);
}

} // namespace
} // namespace lectoro
