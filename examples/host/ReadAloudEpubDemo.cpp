// --demo-readaloud on an EPUB book: its narrated chapter read from the recording its media
// overlay names.

#include "ReadAloudDemo.h"

#include "DemoLaunch.h"
#include "DemoWait.h"

#include "LectoroSDKWithReader/media/ReaderReadAloud.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/reader/ReaderContext.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBar.h"
#include "LectoroSDKWithReader/readersdk/PlayerActionBarItem.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Button.h"

#include <filesystem>
#include <iomanip>
#include <vector>

namespace host {

namespace {

// This uses the same message prefix as the page-book path, so both branches of --demo-readaloud
// report alike.
int epubReadAloudFail(std::ostream& out, const std::string& why)
{
    out << "Read-aloud demo failed: " << why << '\n';
    return 4;
}

} // namespace

int runEpubReadAloudDemo(lectoro::ReaderViewController& reader, std::ostream& out)
{
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader.rendererView());
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(reader.currentBook());
    if (!renderer || !epub)
        return epubReadAloudFail(out, "not an EPUB book");
    auto& readAloud = reader.readAloud();
    // Overlay problems are only listed when the book is a companion EpubBook; they are reported
    // without stopping the demo.
    if (auto loaded = std::dynamic_pointer_cast<companion::EpubBook>(epub)) {
        for (const auto& problem : loaded->overlayProblems())
            out << "Not narrated: " << problem << '\n';
    }

    std::shared_ptr<lectoro::EPUBChapterVO> chapter;
    // The first chapter in the chapters order that supports audio sync is the one narrated.
    for (const auto& candidate : epub->chapters) {
        if (candidate && candidate->isAudioSyncSupported) {
            chapter = candidate;
            break;
        }
    }
    if (!chapter)
        return epubReadAloudFail(out, "no chapter has a media overlay that can be played");
    out << "Narrated chapter: " << chapter->href << " \"" << chapter->title << "\", "
        << chapter->audioSyncArray.count() << " clips\n";
    renderer->navigateToPageNumber(chapter->href);
    // Navigation is by href, but settling is checked by the chapter's fileIndex, the same index
    // whose overlay is polled below.
    if (!waitFor(out, chapter->href, [&] { return demoPageSettled(reader, chapter->fileIndex); }))
        return epubReadAloudFail(out, "the narrated chapter did not show");

    // The top bar's read-aloud item, as a finger taps it.
    auto bar = reader.context().playerTopActionBarView;
    auto item = bar ? bar->itemWithTag(lectoro::PlayerItemReadAloud) : nullptr;
    if (!item)
        return epubReadAloudFail(out, "the top bar has no read-aloud item");
    // The enabled state is only reported; the tap goes ahead either way.
    out << "Read-aloud item enabled: " << (item->isEnabled() ? "yes" : "no") << '\n';
    reader.didTapOnPlayerActionBar(*bar, *item);
    (void)waitFor(out, "the read-aloud chooser",
        [&] { return isPresentedAndShown(readAloud.readToMeViewController()) && screenIsStill(); });
    auto chooser = readAloud.readToMeViewController();
    if (!chooser)
        return epubReadAloudFail(out, "the chooser did not open");
    chooser->readToMeButton()->sendActions(ui::ControlEvent::TouchUpInside);

    // Each word marked as the recording reaches its clip; read to me ends with the chapter.
    std::vector<std::string> marked;
    std::shared_ptr<media::Player> player;
    (void)waitFor(out, "the chapter's recording to end", [&] {
        // The player is captured once while the sync controller exists, because the controller is
        // cleared when the chapter ends and the report still needs the player.
        if (auto sync = readAloud.audioSyncController(); sync && !player)
            player = sync->audioPlayer();
        const auto& word = renderer->overlayForPage(chapter->fileIndex).wordId;
        // Repeated polls see the same word, so only a change is recorded: w1, w1, w2 becomes w1,
        // w2, while a word that comes back later after another is recorded again.
        if (!word.empty() && (marked.empty() || marked.back() != word))
            marked.push_back(word);
        // The wait only ends after narration has been seen starting and then stopping, and it is
        // given 30 instead of the default limit.
        return player && !readAloud.audioSyncController();
    }, 30);
    if (!player || !player->currentItem())
        return epubReadAloudFail(out, "the chapter's recording did not play");
    out << "Played the recording " << std::filesystem::path(player->currentItem()->url()).filename().string()
        << std::fixed << std::setprecision(2) << " to " << player->currentTime() << " s of "
        << player->currentItem()->duration() << " s" << std::defaultfloat << '\n';
    out << "Words marked as spoken (" << marked.size() << "):";
    for (const auto& word : marked)
        out << ' ' << word;
    out << '\n';
    // One mark is required for each clip, so a clip whose word was never seen by a poll makes the
    // counts differ.
    if (marked.size() != chapter->audioSyncArray.count())
        return epubReadAloudFail(out, "not every narrated word was marked");
    out << "Read-aloud demo: done\n";
    return 0;
}

} // namespace host
