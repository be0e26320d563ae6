// The media-book player driven as a listener would: the player view's buttons, the
// bookmark panel and the top bar's sleep timer, in real time on the host's run loop, the
// player shown in the host's window (and pictured at each step with --pictures).

#include "MediaPlayerDemo.h"

#include "DemoDevice.h"
#include "DemoRegistry.h"
#include "DemoWait.h"
#include "MediaBookPrinter.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"
#include "LectoroSDKWithReader/media/player/MVLectoroMediaBookReader.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "platform/media/NowPlaying.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

namespace host {

namespace {

// Back-button delegate that keeps only the folio the controller reports; runMediaPlayerDemo reads
// it afterwards both to decide whether to swap in the bookshelf screen and to judge the back step.
struct MediaDemoHost : lectoro::MVLectoroMediaBookControllerDelegate {
    // The controller and book ID are ignored, and a later call overwrites the folio.
    void didTapOnBackWithBookID(lectoro::MVLectoroMediaBookController&, const std::string&, const std::string& folio) override
    {
        backFolio = folio;
    }
    // Stays empty until the back callback runs, and the demo takes an empty value to mean the back
    // was not heard.
    std::string backFolio;
};

// Returns an empty string when there is no model, no current chapter or no title, which the opened
// check treats as not yet playing.
std::string mediaDemoChapter(const lectoro::MVLectoroMediaBookReader& reader)
{
    const auto& model = reader.mediaBookModel();
    return model && model->currentChapter ? model->currentChapter->chapterTitle.value_or("") : std::string();
}

// Falls back to 0 without a model; the demo prints the value as seconds.
int64_t mediaDemoTime(const lectoro::MVLectoroMediaBookReader& reader)
{
    return reader.mediaBookModel() ? reader.mediaBookModel()->currentTime : 0;
}

// Any state other than Playing, and a missing model, counts as not playing.
bool mediaDemoPlaying(const lectoro::MVLectoroMediaBookReader& reader)
{
    return reader.mediaBookModel() && reader.mediaBookModel()->mediaCurrentState == lectoro::CurrentState::Playing;
}

// A missing player view controller or an unknown identifier makes the tap a silent no-op, so a
// wrong identifier only shows up in the later checks.
void mediaDemoTap(lectoro::MVLectoroMediaBookReader& reader, const std::string& identifier)
{
    if (auto button = reader.audioPlayerVC() ? reader.audioPlayerVC()->button(identifier) : nullptr)
        button->sendActions(ui::ControlEvent::TouchUpInside);
}

} // namespace

// The steps run in a fixed order. The bookmark needs a time past a chapter's start, and the rewind
// comes before the sleep timer so the timer runs out inside one chapter. Returns 3 when the book
// never plays, 4 when any later check failed, and 0 otherwise.
int runMediaPlayerDemo(std::ostream& out, const std::string& folder)
{
    auto host = std::make_shared<MediaDemoHost>();
    auto controller = lectoro::MVLectoroMediaBookController::create();
    controller->setDelegate(host);
    // A phone's screen unless the run holds another device, the player filling it.
    holdDemoDevice(out, phoneUpright);
    // The frame is set after holdDemoDevice, so the screen bounds are those of the held device.
    controller->view()->setFrame(ui::Environment::current().screenBounds());
    auto user = lectoro::LectoroUser::create();
    user->userID = "1";
    user->userToken = "host-token";
    controller->launchMediaReader(folder, mediaBookFolderId(folder), "", "", "https://lectoro.invalid", "lectoro-host", user,
        std::make_shared<lectoro::MVReaderSettingModel>(), true, std::nullopt, "1");
    setDemoScreen(controller);
    // The reader is checked for null below, before the opened predicate dereferences it.
    auto reader = controller->mediaReader();
    // The player on screen naming the chapter that plays.
    auto opened = [&] {
        auto player = reader->audioPlayerVC();
        // All conditions must hold together, including the chapter label already showing the
        // model's chapter, so the first chapter printed is the one on screen.
        return mediaDemoPlaying(*reader) && player->viewIfLoaded() && player->viewIfLoaded()->window()
            && !player->isLoaderShown() && !mediaDemoChapter(*reader).empty()
            && player->chapterLabel()->text() == mediaDemoChapter(*reader) && screenIsStill();
    };
    if (!reader || !reader->audioPlayerVC() || !waitFor(out, "the book to play", opened)) {
        out << "The media book cannot be played\n";
        return 3;
    }
    // Every later check ANDs into ok, so one failure still lets the remaining steps run and only
    // changes the result to 4.
    bool ok = true;
    out << "Playing \"" << mediaDemoChapter(*reader) << "\"\n";

    mediaDemoTap(*reader, "MediaPlayPauseButton");
    // The state is read right after the tap, so the check passes only if the tap changes playback
    // at once; the same holds for resumed.
    bool paused = !mediaDemoPlaying(*reader);
    (void)waitFor(out, "the player paused", [&] { return !mediaDemoPlaying(*reader) && screenIsStill(); });
    mediaDemoTap(*reader, "MediaPlayPauseButton");
    bool resumed = mediaDemoPlaying(*reader);
    ok = ok && paused && resumed;
    out << "Play/pause: paused " << (paused ? "yes" : "no") << ", playing again " << (resumed ? "yes" : "no") << '\n';

    int64_t before = mediaDemoTime(*reader);
    // The chapter is kept both for the printout and to detect when playback has moved into the
    // next chapter.
    auto chapter = mediaDemoChapter(*reader);
    mediaDemoTap(*reader, "MediaForwardButton");
    int64_t length = reader->mediaBookModel()->currentChapter->avAssetTotalTime;
    out << "Skipped 15 s in \"" << chapter << "\": from " << before << " s to " << mediaDemoTime(*reader) << " s (the chapter is "
        << length << " s long)\n";
    // The forward skip is expected to add 15 capped at the chapter length: before 50 with length
    // 60 expects 60, and before 10 expects 25.
    ok = ok && mediaDemoTime(*reader) == std::min<int64_t>(before + 15, length);
    (void)waitFor(out, "the player skipped 15 s", screenIsStill);

    // A bookmark needs a time past the start: playback goes on into the next chapter's first second.
    (void)waitFor(out, "a second into the next chapter",
        [&] { return mediaDemoChapter(*reader) != chapter && mediaDemoTime(*reader) > 0; });
    mediaDemoTap(*reader, "MediaBookmarkButton");
    auto panel = reader->bookmarkController();
    // Confirm is tapped only if the panel shows up while waiting; otherwise no bookmark is made
    // and the count check fails.
    if (panel && waitFor(out, "the bookmark panel", [&] { return isShown(panel) && screenIsStill(); }))
        panel->tapConfirm();
    // Exactly one stored bookmark is required, so a missing bookmark or a duplicate both fail.
    ok = ok && panel && reader->bookmarks().size() == 1;
    // The panel gone, the bookmark's mark on the seek bar.
    (void)waitFor(out, "the bookmark added",
        [&] { return !reader->bookmarkController() && !reader->bookmarks().empty() && screenIsStill(); });
    // Guards front(); the printout reads the bookmark's CurrentTime and ChapterName metadata.
    if (!reader->bookmarks().empty()) {
        const auto& meta = reader->bookmarks().front()->metaData;
        out << "Bookmark added at " << meta["CurrentTime"].intValue() << " s in \"" << meta["ChapterName"].description()
            << "\"; stored bookmarks: " << reader->bookmarks().size() << '\n';
    } else {
        out << "No bookmark was added\n";
    }

    // Back to the chapter's start, so the sleep timer runs out inside it.
    mediaDemoTap(*reader, "MediaRewindButton");
    out << "Rewound 15 s: at " << mediaDemoTime(*reader) << " s of \"" << mediaDemoChapter(*reader) << "\"\n";
    // Without a sleep button the choices never open, nothing is chosen, and the later wait for the
    // timer to stop decides the step.
    if (reader->sleepButton())
        reader->sleepButton()->sendActions(ui::ControlEvent::TouchUpInside);
    auto sleepPanel = reader->sleepTimerVC();
    if (sleepPanel && waitFor(out, "the sleep timer choices", [&] { return isShown(sleepPanel) && screenIsStill(); }))
        sleepPanel->chooseCustomTime(2);
    // The label is read at once and may not exist yet, hence "(none)".
    auto label = reader->audioPlayerVC()->sleepTimeLabel();
    out << "Sleep timer set: " << (label ? label->text() : std::string("(none)")) << '\n';
    // The choices gone and the time left on the player, counting down.
    (void)waitFor(out, "the sleep timer set", [&] {
        auto shown = reader->audioPlayerVC()->sleepTimeLabel();
        return !reader->sleepTimerVC() && shown && shown->window() && reader->isSleepTimerRunning() && screenIsStill();
    });
    bool slept = waitFor(out, "the sleep timer to run out", [&] { return !reader->isSleepTimerRunning(); });
    // Both the timer stopping in time and playback being paused afterwards are required.
    ok = ok && slept && !mediaDemoPlaying(*reader);
    out << "Sleep timer ran out: " << (mediaDemoPlaying(*reader) ? "still playing" : "paused") << " at " << mediaDemoTime(*reader)
        << " s of \"" << mediaDemoChapter(*reader) << "\"\n";

    // The back tap is what fires didTapOnBackWithBookID and fills backFolio.
    if (reader->backButton())
        reader->backButton()->sendActions(ui::ControlEvent::TouchUpInside);
    // The host takes the player away when it hears the back, and shows its shelf again.
    if (!host->backFolio.empty())
        setDemoScreen(ui::ViewController::create(), "Bookshelf\n\nThe audio book is closed.");
    (void)waitFor(out, "the player closed", [&] { return !controller->viewIfLoaded()->window() && screenIsStill(); });
    // Read after the player closes; the check needs the info to exist and be empty, so missing
    // info fails it.
    const auto& info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ok = ok && !host->backFolio.empty() && info && info->empty();
    out << "Back: last page folio " << host->backFolio << "; lock screen cleared: " << (info && info->empty() ? "yes" : "no") << '\n';
    out << "Media player demo: " << (ok ? "done" : "a step failed") << '\n';
    return ok ? 0 : 4;
}

namespace {

// The constant runs registerDemo during static initialization; the folder falls back to
// "sample-audiobook" when no book path is given.
const bool mediaPlayerDemoRegistered = registerDemo({ "--demo-mediaplayer", "",
    "[--book PATH]   (plays a media book: pause, skip, bookmark, sleep timer, back)", Demo::Setup::Framework,
    [](const DemoRequest& request) {
        return runMediaPlayerDemo(request.out, mediaBookFolderOr(request.bookPath, "sample-audiobook"));
    } });

} // namespace

} // namespace host
