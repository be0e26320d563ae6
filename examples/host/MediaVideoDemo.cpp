// The video controls, the settings pop-over and next media, played in real time, the player
// shown in the host's window (and pictured at each step with --pictures).

#include "MediaVideoDemo.h"

#include "DemoDevice.h"
#include "DemoRegistry.h"
#include "DemoWait.h"
#include "MediaBookPrinter.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/media/MVLectoroMediaBookController.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPanels.h"
#include "LectoroSDKWithReader/readersdk/widgets/media/MVMediaBookPlayerViews.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace host {

namespace {

struct VideoDemoHost : lectoro::MVLectoroMediaBookControllerDelegate {
    explicit VideoDemoHost(std::ostream& out)
        : out(out)
    {
    }
    void didTapOnNextMediaWithBookID(
        lectoro::MVLectoroMediaBookController&, const std::string& id, const std::string& folio) override
    {
        out << "host: next media after book " << id << " at " << folio << '\n';
        ++nexts;
    }
    std::ostream& out;
    int nexts = 0;
};

const char* videoDemoYesNo(bool value)
{
    return value ? "yes" : "no";
}

std::string videoDemoJoin(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

} // namespace

int runMediaVideoDemo(std::ostream& out, const std::string& bookPath)
{
    std::string folder = mediaBookFolderOr(bookPath, "sample-videobook");
    auto host = std::make_shared<VideoDemoHost>(out);
    auto controller = lectoro::MVLectoroMediaBookController::create();
    controller->setDelegate(host);
    // A tablet held sideways unless the run holds another device, the player filling it.
    holdDemoDevice(out, tabletTurned);
    controller->view()->setFrame(ui::Environment::current().screenBounds());
    auto user = lectoro::LectoroUser::create();
    user->userID = "1";
    user->userToken = "host-token";
    controller->enabledNextPreviousFeature(true);
    controller->setNextPreviousMediaArray({ 9101, 9102, 9103 });
    controller->launchMediaReader(folder, 9102, "", "", "https://lectoro.invalid", "lectoro-host", user,
        std::make_shared<lectoro::MVReaderSettingModel>(), false, std::nullopt, "1");
    setDemoScreen(controller);
    auto reader = controller->mediaReader();
    auto video = reader ? reader->videoPlayerView() : nullptr;
    if (!video || !reader->mediaBookPlayer()) {
        out << "The video book cannot be played\n";
        return 3;
    }
    // A second in (the opening frame is black), the chapter named over the picture.
    bool playing = waitFor(out, "the video to play", [&] {
        const auto& model = *reader->mediaBookModel();
        return model.mediaCurrentState == lectoro::CurrentState::Playing && model.currentChapter && model.currentTime >= 1
            && video->viewIfLoaded() && video->viewIfLoaded()->window()
            && video->chapterLabel()->text() == model.currentChapter->chapterTitle.value_or("") && screenIsStill();
    });
    out << "Video playing: " << videoDemoYesNo(playing) << ", chapter \""
        << (reader->mediaBookModel()->currentChapter
                   ? reader->mediaBookModel()->currentChapter->chapterTitle.value_or("")
                   : "")
        << "\"\n";
    bool ok = playing;

    // The clip lasts six seconds, and at its end the player asks the host for the next media
    // by itself: paused, it cannot end under the steps that follow, however long they take.
    video->button("MediaPlayPauseButton")->sendActions(ui::ControlEvent::TouchUpInside);
    const bool paused = reader->mediaBookModel()->mediaCurrentState == lectoro::CurrentState::Paused;
    out << "Pause tapped: paused " << videoDemoYesNo(paused) << '\n';
    ok = ok && paused;
    (void)waitFor(out, "the video paused", screenIsStill);

    video->button("MediaVideoMuteButton")->sendActions(ui::ControlEvent::TouchUpInside);
    out << "Mute tapped: player muted " << videoDemoYesNo(reader->mediaBookPlayer()->isMuted()) << '\n';
    ok = ok && reader->mediaBookPlayer()->isMuted();
    (void)waitFor(out, "the video muted", screenIsStill);

    video->button("MediaVideoMoreOptionsButton")->sendActions(ui::ControlEvent::TouchUpInside);
    auto settings = reader->popOverViewController();
    if (!settings) {
        out << "No settings pop-over\n";
        return 4;
    }
    out << "Settings pop-over: " << videoDemoJoin(settings->model().itemsTitles) << '\n';
    (void)waitFor(out, "the settings pop-over", [&] { return isShown(settings) && screenIsStill(); });
    auto subtitles = std::find(settings->model().itemsTitles.begin(), settings->model().itemsTitles.end(),
        reader->settingsEntries().titles.back());
    settings->tapItem(static_cast<size_t>(subtitles - settings->model().itemsTitles.begin()));
    auto values = reader->popOverViewController();
    if (!values || values->model().itemsTitles.empty()) {
        out << "No subtitle list\n";
        return 4;
    }
    out << "\"" << values->model().popOverTitle << "\" lists: " << videoDemoJoin(values->model().itemsTitles)
        << '\n';
    (void)waitFor(out, "the subtitle list", [&] { return isShown(values) && screenIsStill(); });
    values->tapItem(0);
    auto notice = std::dynamic_pointer_cast<ui::Label>(
        reader->view()->viewWithAccessibilityIdentifier("MediaSubtitleNotice"));
    auto chosen = reader->mediaBookPlayer()->currentSelectedSubtitle();
    out << "Picked \"" << values->model().itemsTitles.front() << "\": player subtitle "
        << chosen.value_or("(none)") << ", notice \"" << (notice ? notice->text() : std::string()) << "\"\n";
    ok = ok && chosen == values->model().itemsTitles.front() && notice;
    // The list gone, the subtitle over the picture with its notice.
    (void)waitFor(out, "the subtitle on", [&] {
        return !reader->popOverViewController() && notice && notice->window() && screenIsStill();
    });
    // The notice stays up a moment on purpose, then goes.
    bool noticeGone = waitFor(
        out, "the subtitle notice to go", [&] { return !reader->view()->viewWithAccessibilityIdentifier("MediaSubtitleNotice"); });
    out << "Notice gone: " << videoDemoYesNo(noticeGone) << '\n';

    // The player hands the choice of what plays next to the host and waits for it: this host
    // opens nothing, so the picture is the waiting screen. The paused frame stays with its
    // chapter and time, play is disabled, the chapter list and the media buttons are gone.
    reader->nextMediaButton()->sendActions(ui::ControlEvent::TouchUpInside);
    bool reset = !reader->mediaBookPlayer()->currentSelectedSubtitle() && !video->subtitleViewState()
        && reader->mediaBookModel()->mediaNarrationSpeedRate == 1.0f;
    out << "Next media: host told " << host->nexts << " time(s); subtitles off, speed 1.0: " << videoDemoYesNo(reset)
        << '\n';
    (void)waitFor(out, "the player waiting for the next media", screenIsStill);
    auto play = video->button("MediaPlayPauseButton");
    const bool waiting = play && !play->isEnabled() && reader->nextMediaButton()->isHidden()
        && reader->previousMediaButton()->isHidden() && reader->tocController()
        && reader->tocController()->rows().empty();
    out << "Waiting for the next media: \"" << video->chapterLabel()->text() << "\" held at "
        << video->elapsedLabel()->text() << ", play disabled, chapter list empty, media buttons hidden: "
        << videoDemoYesNo(waiting) << '\n';
    ok = ok && noticeGone && host->nexts == 1 && reset && waiting;
    reader->closePlayer();
    out << "Media video demo: " << (ok ? "done" : "FAILED") << '\n';
    return ok ? 0 : 4;
}

namespace {

const bool mediaVideoDemoRegistered = registerDemo({ "--demo-mediavideo", "",
    "[--book PATH]   (a video book: mute, settings, a subtitle, next media)", Demo::Setup::Framework,
    [](const DemoRequest& request) { return runMediaVideoDemo(request.out, request.bookPath); } });

} // namespace

} // namespace host
