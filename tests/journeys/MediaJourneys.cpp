// Reading aloud from the top bar, its bar and its colour palette, in a page book and in the
// narrated chapter of the reflowable sample; the audio and video sample books' player bars.

#include "journeys/HeldDevices.h"
#include "journeys/ReadAloudJourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "LectoroSDKWithReader/reader/chrome/LectoroPenToolColorPalleteViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTopBar.h"
#include "LectoroSDKWithReader/media/readaloud/MVSpeedSelectionOptionsView.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/testing/Settle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutEngine.h"

#include "companion/store/TemporaryFolder.h"
#include "platform/media/MediaTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

namespace lectoro::journeys {
namespace {

class MediaJourney : public ReadAloudJourney {
protected:
    // A tap whose effect is looked at before the clock moves on (narration is short).
    static ::testing::AssertionResult tapNow(ui::View& view)
    {
        auto tapped = uitest::tap(view);
        base::RunLoop::main().runUntilIdle();
        return tapped;
    }

    // Turns the reflowable book forward with a finger until the chapter is on screen.
    void turnToChapter(ReaderViewController& reader, int64_t fileIndex)
    {
        auto renderer = rendererOf(reader);
        for (int turn = 0; turn < 20 && renderer->getActivePages().front().fileIndex != fileIndex; ++turn) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
            settle();
        }
        ASSERT_EQ(renderer->getActivePages().front().fileIndex, fileIndex);
    }

    // The page book on page 104, which its audio narrates, read to the user as a reader
    // starts it: the top bar's read-aloud item, then "Read to me" among the modes offered.
    std::shared_ptr<ReaderViewController> readToMeOnPage104(ui::UserInterfaceIdiom idiom, const std::string& folder = {})
    {
        auto [reader, chooser] = readingModesOnPage104(idiom, folder);
        if (!chooser)
            return nullptr;
        EXPECT_TRUE(tapAndSettle(*chooser->readToMeButton()));
        EXPECT_TRUE(reader->readAloud().isAudioSyncPlaying());
        return reader;
    }

    // A copy of the page book in `folder` whose page 104 recording goes on for a minute after
    // its three words (the sample's lasts a second), so narration outlasts a journey's turns.
    static std::string pageBookWithLongNarration(const companion::testing::TemporaryFolder& folder)
    {
        namespace fs = std::filesystem;
        const fs::path book = folder.path() / "book";
        fs::copy(fs::path(LECTORO_SAMPLES_DIR) / "books" / folderOf(SampleBook::PageBook), book, fs::copy_options::recursive);
        std::ofstream(book / "assets/media/rain.mp3", std::ios::binary | std::ios::trunc) << mediatest::wavBytes(60);
        return book.string();
    }

    // The reflowable sample's narrated chapter.
    static constexpr int64_t narratedChapter = 3;

    // The narrated chapter read to the user, started as a reader starts it: the top bar's
    // read-aloud item, then "Read to me".
    void readToMe(ReaderViewController& reader)
    {
        ASSERT_TRUE(tapBarItem(reader, reader.context().playerTopActionBarView, PlayerItemReadAloud));
        auto chooser = presentedScreen<MVReadToMeViewController>(reader);
        ASSERT_TRUE(chooser) << "the reading modes are offered";
        ASSERT_TRUE(tapNow(*chooser->readToMeButton()));
    }

    // The words of the narrated chapter by their ids, as its page sets them.
    static std::map<std::string, std::string> narratedWords()
    {
        std::ifstream in(std::string(LECTORO_SAMPLES_DIR) + "/books/" + folderOf(SampleBook::ReflowableEpub)
            + "/OEBPS/text/chapter-4.xhtml");
        const std::string xhtml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<std::string, std::string> words;
        const std::regex span("<span id=\"(w[0-9]+)\">([^<]+)</span>");
        for (auto it = std::sregex_iterator(xhtml.begin(), xhtml.end(), span); it != std::sregex_iterator(); ++it)
            words[(*it)[1]] = (*it)[2];
        return words;
    }

    // The word being read is marked where it stands: the marked rectangle lies on the glyphs
    // of that word as the page shows it, inside what the window shows of the page.
    void expectTheWordReadMarkedWhereItStands(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        const auto overlay = renderer->overlayForPage(narratedChapter);
        ASSERT_FALSE(overlay.wordId.empty()) << "a word is marked";
        EXPECT_EQ(overlay.wordIdColor, reader.context().audioSyncSelectedColor) << "in the colour the reader chose";
        const auto words = narratedWords();
        ASSERT_TRUE(words.count(overlay.wordId)) << overlay.wordId;
        const std::string& word = words.at(overlay.wordId);
        const auto marked = renderer->narratedWordRects(narratedChapter);
        ASSERT_EQ(marked.size(), 1u) << "one line of one word";
        auto shown = renderer->shownPageLayout(narratedChapter);
        ASSERT_TRUE(shown && shown->layout);
        std::optional<ui::Rect> glyphs;
        for (const auto& run : shown->layout->runs()) {
            if (run.rect.intersects(marked.front()))
                glyphs = run.rect;
        }
        ASSERT_TRUE(glyphs) << "the mark lies on set text, not on empty page";
        for (const auto& run : shown->layout->runs()) {
            if (run.rect == *glyphs)
                EXPECT_EQ(shown->layout->text().substr(run.byteStart, run.byteEnd - run.byteStart), word) << "the word read";
        }
        EXPECT_NEAR(marked.front().minX(), glyphs->minX(), 0.5);
        EXPECT_NEAR(marked.front().maxX(), glyphs->maxX(), 0.5);
        EXPECT_LE(marked.front().minY(), glyphs->midY());
        EXPECT_GE(marked.front().maxY(), glyphs->midY());
        // On screen, inside what the window shows of the page.
        const auto onScreen = pageRectInWindow(*renderer, narratedChapter, marked.front());
        ASSERT_TRUE(onScreen);
        const ui::Rect visible = uitest::visibleRectInWindow(*renderer->pageView(narratedChapter));
        EXPECT_TRUE(visible.intersection(*onScreen) == *onScreen) << "the marked word shows";
    }

    // On page 104 of the page book, the word being read and its sentence are marked on the
    // page's text where the renderer set it: the text under the word's mark is the word whose
    // timing the recording has reached.
    void expectThePageWordReadMarkedWhereItStands(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        auto sync = reader.readAloud().audioSyncController();
        ASSERT_TRUE(sync && sync->audioPlayer());
        std::string heard;
        for (const auto& word : sync->words()) {
            if (word.start <= sync->audioPlayer()->currentTime() + 1e-6)
                heard = word.text;
        }
        const auto frame = renderer->overlayForPage(104).wordFrame;
        ASSERT_TRUE(frame) << "a word is marked";
        EXPECT_EQ(renderer->overlayForPage(104).wordFrameColor, reader.context().audioSyncSelectedColor);
        const auto* layout = renderer->textLayoutForPage(104);
        ASSERT_TRUE(layout);
        auto under = layout->rangeBetweenPoints({ frame->minX() + 1, frame->midY() }, { frame->maxX() - 1, frame->midY() });
        ASSERT_TRUE(under) << "the mark lies on the page's text";
        EXPECT_EQ(layout->substring(*under), heard) << "the word read, and no other";
        const auto glyphs = layout->lineRectsForRange(*under);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs.front(), *frame) << "the mark is the word's glyph rectangle";
        // Its sentence is marked under it, each of the sentence's words on its own glyphs
        // (the page's narration is one sentence of three words).
        const auto& overlay = renderer->overlayForPage(104);
        EXPECT_EQ(overlay.sentenceColor, reader.context().audioSyncSelectedColor);
        std::vector<std::string> sentence;
        for (const auto& mark : overlay.sentenceFrames) {
            auto words = layout->rangeBetweenPoints({ mark.minX() + 1, mark.midY() }, { mark.maxX() - 1, mark.midY() });
            ASSERT_TRUE(words) << "the sentence's mark lies on the page's text";
            EXPECT_EQ(layout->lineRectsForRange(*words), std::vector<ui::Rect> { mark }) << layout->substring(*words);
            sentence.push_back(layout->substring(*words));
        }
        EXPECT_EQ(sentence, (std::vector<std::string> { "When", "a", "cloud" })) << "the sentence read is marked";
        EXPECT_NE(std::find(overlay.sentenceFrames.begin(), overlay.sentenceFrames.end(), *frame), overlay.sentenceFrames.end())
            << "the word read is one of its sentence's";
    }

    // The darkest any pixel of each of the rectangles of page 104 (in page points) is painted
    // in the window, as a luminance from 0 (black) to 1.
    std::vector<double> darkestOnScreen(ReaderViewController& reader, const std::vector<ui::Rect>& onPage)
    {
        auto renderer = rendererOf(reader);
        std::vector<ui::Point> points;
        std::vector<size_t> rectOf;
        for (size_t index = 0; index < onPage.size(); ++index) {
            const auto inWindow = pageRectInWindow(*renderer, 104, onPage[index]);
            if (!inWindow)
                return {};
            const ui::Rect shown = *inWindow;
            for (double x = shown.minX(); x < shown.maxX(); x += 0.5) {
                for (double y = shown.minY(); y < shown.maxY(); y += 0.5) {
                    points.push_back({ x, y });
                    rectOf.push_back(index);
                }
            }
        }
        std::vector<double> darkest(onPage.size(), 1.0);
        const auto colours = windowPixelsAt(points);
        for (size_t i = 0; i < colours.size(); ++i) {
            if (colours[i]) {
                const double luminance = 0.2126 * colours[i]->redComponent() + 0.7152 * colours[i]->greenComponent()
                    + 0.0722 * colours[i]->blueComponent();
                darkest[rectOf[i]] = std::min(darkest[rectOf[i]], luminance);
            }
        }
        return darkest;
    }

    // The words narration marks on page 104 read as dark as the words it leaves alone: the
    // marks darken what they lie on rather than veil it.
    void expectThePageWordsMarkedAsDarkAsTheRest(ReaderViewController& reader)
    {
        auto renderer = rendererOf(reader);
        const auto* layout = renderer->textLayoutForPage(104);
        ASSERT_TRUE(layout);
        const auto& overlay = renderer->overlayForPage(104);
        ASSERT_TRUE(overlay.wordFrame && !overlay.sentenceFrames.empty());
        const companion::TextRange holds { 13, 18 };
        ASSERT_EQ(layout->substring(holds), "holds") << "the word after the page's narration";
        const auto unmarked = layout->lineRectsForRange(holds);
        ASSERT_EQ(unmarked.size(), 1u);
        const auto darkest = darkestOnScreen(reader, { *overlay.wordFrame, overlay.sentenceFrames.front(), unmarked.front() });
        ASSERT_EQ(darkest.size(), 3u);
        EXPECT_LT(darkest[2], 0.4) << "the words are painted dark";
        EXPECT_LE(darkest[0], darkest[2] + 0.05) << "the word read is as dark as the rest";
        EXPECT_LE(darkest[1], darkest[2] + 0.05) << "its sentence is as dark as the rest";
    }

    // Turns the narrating reader sideways and back: each turn pauses narration while the
    // device turns and resumes the same narration after it, the recording playing on.
    void turnSidewaysAndBack(ReaderViewController& reader, const std::function<void()>& expectMarked)
    {
        auto sync = reader.readAloud().audioSyncController();
        ASSERT_TRUE(sync && sync->isPlaying()) << (sync ? "paused" : "no narration");
        auto player = sync->audioPlayer();
        ASSERT_TRUE(player);
        for (auto orientation : { ui::Orientation::LandscapeLeft, ui::Orientation::Portrait }) {
            SCOPED_TRACE(ui::isLandscape(orientation) ? "turned sideways" : "turned back");
            const double before = player->currentTime();
            turnDevice(m_launcher, orientation);
            uitest::runUntilSettled();
            EXPECT_FALSE(reader.readAloud().isAudioSyncPlaying()) << "paused while the device turns";
            // The turn completes, and half a second later narration goes on.
            for (int step = 0; step < 16; ++step) {
                uitest::advanceSettled(0.05);
            }
            ASSERT_EQ(reader.readAloud().audioSyncController(), sync) << "the same narration, not a new one";
            EXPECT_TRUE(sync->isPlaying()) << "narration resumes";
            auto bar = reader.readAloud().playerBottomActionBarViewForAudioSync();
            ASSERT_TRUE(bar && bar->window());
            EXPECT_GT(player->currentTime(), before) << "the recording plays on";
            base::RunLoop::main().advanceBy(0.3);
            expectMarked();
            picture(ui::isLandscape(orientation) ? "narrating-turned" : "narrating-turned-back");
        }
    }
};

TEST_F(MediaJourney, ReadToMeNarratesThePageAndItsBarPausesRecoloursAndCloses)
{
    auto [reader, chooser] = readingModesOnPage104();
    ASSERT_TRUE(chooser);
    auto renderer = rendererOf(*reader);
    for (const auto& button : { chooser->letMeReadButton(), chooser->autoPlayButton(), chooser->readToMeButton(),
             chooser->closeReadToMeViewButton() })
        EXPECT_TRUE(uitest::isTouchable(*button));
    picture("read-aloud-modes");
    ASSERT_TRUE(tapAndSettle(*chooser->readToMeButton()));
    EXPECT_FALSE(reader->presentedViewController());
    EXPECT_EQ(reader->activeMode(), ReaderActiveModeReadAloud);
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isPlaying());
    EXPECT_EQ(sync->audioPlayingForPageIdentifier(), "104");
    EXPECT_TRUE(renderer->overlayForPage(104).wordFrame) << "the word read is marked on the page";

    // The narration bar: every item under a finger.
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window());
    for (const auto& item : bar->items())
        EXPECT_TRUE(uitest::isTouchable(*item)) << "narration bar item " << item->tag();
    picture("read-to-me");

    // Pause and play again.
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemPlayPause)));
    EXPECT_FALSE(sync->isPlaying());
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemPlayPause)));
    EXPECT_TRUE(sync->isPlaying());

    // The speed column: a faster option plays faster.
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemSpeedRate)));
    auto speeds = reader->readAloud().viewForSpeedSelection();
    ASSERT_TRUE(speeds && speeds->window()) << "the speed options show";
    picture("read-aloud-speeds");
    ASSERT_FALSE(speeds->optionsArray().empty());
    const float before = sync->rate();
    ASSERT_TRUE(tapNow(*speeds->optionsArray().front()));
    EXPECT_NE(sync->rate(), before);
    EXPECT_FALSE(speeds->window()) << "picking a speed closes the column";

    // A swatch of the bar recolours the narration's marks on the page.
    std::shared_ptr<PlayerActionBarItem> last;
    for (const auto& item : bar->items()) {
        if (item->tag() == PlayerItemAudioSyncColorSwatch)
            last = item;
    }
    ASSERT_TRUE(last);
    ASSERT_TRUE(tapNow(*last));
    const auto colour = reader->context().audioSyncSelectedColor;
    EXPECT_FALSE(colour.empty());
    EXPECT_EQ(renderer->settings().audioSyncFrameColor, colour);

    // Closing stops the narration and gives the page back.
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemMarkupClose)));
    settle();
    EXPECT_FALSE(reader->readAloud().isAudioSyncPlaying());
    EXPECT_FALSE(bar->window());
    // Nothing of the narration stays marked on the page once it is closed.
    const auto& overlay = renderer->overlayForPage(104);
    EXPECT_FALSE(overlay.wordFrame);
    EXPECT_TRUE(overlay.sentenceFrames.empty());
    EXPECT_TRUE(overlay.wordId.empty());
    picture("narration-closed");
    expectReading(*reader);
}

class NarrationBarAfterATurn : public MediaJourney, public ::testing::WithParamInterface<ui::UserInterfaceIdiom> { };

TEST_P(NarrationBarAfterATurn, LiesAlongTheBottomOfTheTurnedReaderAndItsPlayItemTakesATap)
{
    std::vector<std::string> conflicts;
    auto previous = ui::layout::setConflictHandler([&](const std::string& report) { conflicts.push_back(report); });
    // The page stays on screen through both turns and its narration goes on: it must last
    // through them.
    companion::testing::TemporaryFolder folder;
    auto reader = readToMeOnPage104(GetParam(), pageBookWithLongNarration(folder));
    ASSERT_TRUE(reader && reader->readAloud().isAudioSyncPlaying());

    auto& environment = ui::Environment::current();
    for (auto orientation : { ui::Orientation::LandscapeLeft, ui::Orientation::Portrait }) {
        SCOPED_TRACE(ui::isLandscape(orientation) ? "turned" : "turned back");
        environment.rotateTo(orientation);
        uitest::transitionToSize(m_launcher, environment.screenSize());
        // The turn completes while the narration plays.
        uitest::advanceSettled(0.5);
        ASSERT_EQ(reader->activeMode(), ReaderActiveModeReadAloud) << "still narrating";
        picture(ui::isLandscape(orientation) ? "narrating-turned" : "narrating-turned-back");
        auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
        ASSERT_TRUE(bar && bar->window());
        auto window = ui::Environment::current().keyWindow();
        const ui::Rect page = reader->view()->convertRectTo(reader->view()->bounds(), window.get());
        const ui::Rect placed = bar->convertRectTo(bar->bounds(), window.get());
        EXPECT_EQ(page.size, environment.screenSize()) << "the reader takes the turned screen";
        EXPECT_DOUBLE_EQ(placed.minX(), page.minX());
        EXPECT_DOUBLE_EQ(placed.maxX(), page.maxX());
        EXPECT_NEAR(placed.maxY(), page.maxY() - 0.4, 1e-9) << "the bar's bottom follows the reader's";
        EXPECT_DOUBLE_EQ(placed.height(), GetParam() == ui::UserInterfaceIdiom::Pad ? 58 : 50);
        EXPECT_EQ(uitest::visibleRectInWindow(*bar), placed) << "the whole bar shows";
        // Its play item answers a finger: each tap plays or pauses the narration.
        auto play = bar->itemWithTag(PlayerItemPlayPause);
        ASSERT_TRUE(play);
        const bool playing = reader->readAloud().isAudioSyncPlaying();
        ASSERT_TRUE(tapNow(*play));
        EXPECT_NE(reader->readAloud().isAudioSyncPlaying(), playing);
        ASSERT_TRUE(tapNow(*play));
        EXPECT_EQ(reader->readAloud().isAudioSyncPlaying(), playing);
    }
    ui::layout::setConflictHandler(previous);
    // The narrating reader lays out without a conflict, the bar and its items included (the
    // heights its items ask for give way to the frames the bar sets).
    for (const auto& report : conflicts)
        ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(MediaJourney, NarrationBarAfterATurn,
    ::testing::Values(ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone),
    [](const ::testing::TestParamInfo<ui::UserInterfaceIdiom>& info) {
        return std::string(info.param == ui::UserInterfaceIdiom::Pad ? "Tablet" : "Phone");
    });

// On a phone the narration bar holds one colour item: it opens the five colours over the
// page, upright and turned, and the colour picked marks the words read from then on.
TEST_F(MediaJourney, OnAPhoneTheNarrationColourItemOpensItsColoursAndThePickedOneMarksTheWords)
{
    auto reader = readToMeOnPage104(ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window());
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemPlayPause))) << "paused while the colour is chosen";

    const struct {
        ui::Orientation orientation;
        const char* step;
        size_t swatch;
        const char* marks;
    } holdings[] = {
        { ui::Orientation::Portrait, "narration-colours", 2, "#DFAFFF" },
        { ui::Orientation::LandscapeLeft, "narration-colours-turned", 4, "#7FCDE3" },
    };
    for (const auto& holding : holdings) {
        SCOPED_TRACE(holding.step);
        turn(holding.orientation);
        bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
        ASSERT_TRUE(bar && bar->window());
        auto colourItem = bar->itemWithTag(PlayerItemAudioSyncColorPalette);
        ASSERT_TRUE(colourItem);
        // The swatch stands in the middle of its item, and the "»" in the corner beside it.
        {
            std::shared_ptr<ui::View> swatch;
            std::shared_ptr<ui::Label> marker;
            for (const auto& subview : colourItem->subviews()) {
                if (auto label = std::dynamic_pointer_cast<ui::Label>(subview); label && label->text() == "\u00BB")
                    marker = label;
                else
                    swatch = subview;
            }
            ASSERT_TRUE(swatch && marker);
            EXPECT_DOUBLE_EQ(swatch->frame().midX(), colourItem->bounds().midX());
            EXPECT_LE(swatch->frame().maxX(), marker->frame().minX()) << "the mark beside the swatch, not on it";
        }
        ASSERT_TRUE(tapNow(*colourItem));
        settle();
        auto palette = reader->readAloud().penColorPallete();
        ASSERT_TRUE(palette && palette->view()->window()) << "the colours show";
        const auto swatches = palette->penItemsBar()->items();
        ASSERT_EQ(swatches.size(), 5u);
        for (const auto& swatch : swatches)
            EXPECT_TRUE(uitest::isTouchable(*swatch)) << "every colour under a finger";
        picture(holding.step);
        ASSERT_TRUE(tapNow(*swatches[holding.swatch]));
        EXPECT_EQ(reader->context().audioSyncSelectedColor, holding.marks);
        EXPECT_FALSE(palette->view()->window()) << "picking a colour closes them";
    }

    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemPlayPause)));
    // The page's recording is short: the next word read is looked for while it plays.
    for (int step = 0; step < 12 && !renderer->overlayForPage(104).wordFrame; ++step)
        base::RunLoop::main().advanceBy(0.05);
    EXPECT_TRUE(renderer->overlayForPage(104).wordFrame) << "a word read is marked";
    EXPECT_EQ(renderer->overlayForPage(104).wordFrameColor, "#7FCDE3") << "the words read are marked in it";
    picture("narrating-in-the-colour");
}

TEST_F(MediaJourney, TheReflowableSamplesNarratedChapterIsReadAloudFromItsRecording)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    turnToChapter(*reader, narratedChapter);
    auto renderer = rendererOf(*reader);
    auto item = barItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud);
    ASSERT_TRUE(item) << "a narrated book offers read-aloud";
    EXPECT_TRUE(item->isEnabled()) << "the chapter on screen is narrated";
    EXPECT_TRUE(uitest::isTouchable(*item));
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(tapNow(*chooser->readToMeButton()));

    // The chapter's recording plays through the media player, its clock moving, and each
    // word is marked on the page as its clip is reached, from the first word on screen.
    std::vector<std::string> marked;
    std::shared_ptr<media::Player> player;
    for (int step = 0; step < 60; ++step) {
        uitest::advanceSettled(0.05);
        if (auto sync = reader->readAloud().audioSyncController(); sync && !player)
            player = sync->audioPlayer();
        const auto& word = renderer->overlayForPage(narratedChapter).wordId;
        if (!word.empty() && (marked.empty() || marked.back() != word))
            marked.push_back(word);
    }
    picture("narrating");
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->narrationKind(), NarrationPlayback::Kind::Audio) << "heard from the book's recording";
    ASSERT_TRUE(player && player->currentItem());
    EXPECT_EQ(std::filesystem::path(player->currentItem()->url()).filename(), "night-watch.m4a");
    EXPECT_GT(player->currentTime(), 2.0) << "the recording's clock moves with the run loop's";
    ASSERT_GE(marked.size(), 5u);
    for (size_t index = 0; index < marked.size(); ++index)
        EXPECT_EQ(marked[index], "w" + std::to_string(index + 1)) << "words marked in the order they are spoken";
    // The word marked is the one whose clip the recording is in.
    const auto& clips = reader->readAloud().audioSyncController()->words();
    std::string current;
    for (const auto& clip : clips) {
        if (clip.start <= player->currentTime())
            current = clip.wordId;
    }
    EXPECT_EQ(renderer->overlayForPage(narratedChapter).wordId, current);
    EXPECT_EQ(renderer->overlayForPage(narratedChapter).wordIdColor, reader->context().audioSyncSelectedColor);

    // The narration bar pauses the recording; closing it ends narration.
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window());
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemPlayPause)));
    const double pausedAt = player->currentTime();
    base::RunLoop::main().advanceBy(1);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemMarkupClose)));
    settle();
    EXPECT_FALSE(reader->readAloud().isAudioSyncPlaying());
    EXPECT_TRUE(renderer->overlayForPage(narratedChapter).wordId.empty());
    expectReading(*reader);
}

TEST_F(MediaJourney, AChapterWhoseOverlayIsBrokenOffersNoReadAloud)
{
    namespace fs = std::filesystem;
    const fs::path sample = fs::path(LECTORO_SAMPLES_DIR) / "books" / folderOf(SampleBook::ReflowableEpub);
    struct Case {
        const char* name;
        std::function<void(const fs::path& book, const fs::path& outside)> breakIt;
    };
    const Case cases[] = {
        { "a clip whose clock value is not one",
            [](const fs::path& book, const fs::path&) {
                const fs::path smil = book / "OEBPS/overlays/chapter-4.smil";
                std::ifstream in(smil);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                text = std::regex_replace(text, std::regex("clipEnd=\"0\\.252s\""), "clipEnd=\"soon\"");
                std::ofstream(smil, std::ios::trunc) << text;
            } },
        { "its recording a link that leads out of the book",
            [](const fs::path& book, const fs::path& outside) {
                const fs::path audio = book / "OEBPS/audio/night-watch.m4a";
                fs::rename(audio, outside / "night-watch.m4a");
                fs::create_symlink(outside / "night-watch.m4a", audio);
            } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        companion::testing::TemporaryFolder folder;
        const fs::path book = folder.path() / "book";
        fs::create_directories(folder.path() / "outside");
        fs::copy(sample, book, fs::copy_options::recursive);
        testCase.breakIt(book, folder.path() / "outside");

        // Each opening through a launcher of its own, as a host does for every book.
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        auto reader = openFolder(book.string());
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->readAloud().readToMeViewController()) << "no reading modes offered on opening";
        turnToChapter(*reader, narratedChapter);
        picture("broken-overlay");
        EXPECT_FALSE(rendererOf(*reader)->getActivePages().empty()) << "the chapter itself still reads";
        EXPECT_FALSE(barItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud))
            << "no read-aloud item over a chapter with nothing to play";
        expectReading(*reader);
        ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
    }
}

// Narration goes on across turns of the device: turned sideways and back, it resumes each
// time, the word being read marked where it stands on the page laid out for the new size,
// and the chapter is heard from its first clip's start to its last clip's end, no further.
class NarrationAcrossTurns : public MediaJourney, public ::testing::WithParamInterface<ui::UserInterfaceIdiom> { };

TEST_P(NarrationAcrossTurns, ResumesEachTimeWithTheWordReadMarkedWhereItStands)
{
    auto reader = open(SampleBook::ReflowableEpub, GetParam());
    ASSERT_TRUE(reader);
    turnToChapter(*reader, narratedChapter);
    readToMe(*reader);
    uitest::advanceSettled(0.6);
    auto sync = reader->readAloud().audioSyncController();
    ASSERT_TRUE(sync && sync->isPlaying());
    auto player = sync->audioPlayer();
    ASSERT_TRUE(player);
    expectTheWordReadMarkedWhereItStands(*reader);
    picture("narrating");

    turnSidewaysAndBack(*reader, [&] { expectTheWordReadMarkedWhereItStands(*reader); });

    // To the chapter's end: only its clips were heard, from the first one's start to the
    // last one's end.
    for (int step = 0; step < 200 && reader->readAloud().audioSyncController(); ++step) {
        uitest::advanceSettled(0.05);
    }
    EXPECT_FALSE(reader->readAloud().audioSyncController()) << "narration ends with the chapter";
    const auto heard = player->playedSpans();
    ASSERT_FALSE(heard.empty());
    const auto& clips = sync->words();
    ASSERT_EQ(clips.size(), 17u);
    EXPECT_NEAR(heard.front().from, clips.front().start, 1e-6) << "from the first clip's start";
    EXPECT_NEAR(heard.back().to, clips.back().end, 1e-6) << "to the last clip's end, and no further";
    for (const auto& span : heard) {
        const bool inAClip = std::any_of(clips.begin(), clips.end(),
            [&](const auto& clip) { return span.from >= clip.start - 1e-6 && span.to <= clip.end + 1e-6; });
        EXPECT_TRUE(inAClip) << "heard " << span.from << " to " << span.to << ", outside every clip";
    }
    picture("narrated");
}

TEST_P(NarrationAcrossTurns, OfAPageBookResumesEachTime)
{
    // Narration that lasts through both turns.
    companion::testing::TemporaryFolder folder;
    auto reader = readToMeOnPage104(GetParam(), pageBookWithLongNarration(folder));
    ASSERT_TRUE(reader);
    expectThePageWordReadMarkedWhereItStands(*reader);
    expectThePageWordsMarkedAsDarkAsTheRest(*reader);
    picture("narrating-word-and-sentence-marked");
    turnSidewaysAndBack(*reader, [&] { expectThePageWordReadMarkedWhereItStands(*reader); });
}

INSTANTIATE_TEST_SUITE_P(MediaJourney, NarrationAcrossTurns,
    ::testing::Values(ui::UserInterfaceIdiom::Pad, ui::UserInterfaceIdiom::Phone),
    [](const ::testing::TestParamInfo<ui::UserInterfaceIdiom>& info) {
        return std::string(info.param == ui::UserInterfaceIdiom::Pad ? "Tablet" : "Phone");
    });

// Narration closed while the reader's bars are still sliding away gives them back: shown,
// and counted as shown.
TEST_F(MediaJourney, NarrationClosedWhileTheBarsSlideAwayGivesThemBack)
{
    auto reader = open(SampleBook::ReflowableEpub);
    ASSERT_TRUE(reader);
    turnToChapter(*reader, narratedChapter);
    readToMe(*reader);
    // The page takes touches again once its chapter starts (0.2 s); the bars slide for 0.5 s.
    base::RunLoop::main().advanceBy(0.3);
    auto bar = reader->readAloud().playerBottomActionBarViewForAudioSync();
    ASSERT_TRUE(bar && bar->window());
    ASSERT_TRUE(tapNow(*bar->itemWithTag(PlayerItemMarkupClose))) << "within the bars' half-second slide";
    base::RunLoop::main().advanceBy(1);
    settle();
    EXPECT_FALSE(reader->isPlayerActionBarHidden());
    const auto& top = reader->context().playerTopActionBarView;
    ASSERT_TRUE(top && top->window());
    EXPECT_FALSE(top->isHidden()) << "the top bar shows as the reader counts it";
    EXPECT_FALSE(uitest::visibleRectInWindow(*top).isEmpty());
    const auto& bottom = reader->context().playerBottomActionBarView;
    ASSERT_TRUE(bottom);
    EXPECT_FALSE(bottom->isHidden());
    picture("narration-closed-at-once");
    auto item = reader->context().playerTopActionBarView->itemWithTag(PlayerItemReadAloud);
    ASSERT_TRUE(item);
    EXPECT_TRUE(uitest::isTouchable(*item)) << "the bar's items answer a finger";
}

} // namespace
} // namespace lectoro::journeys
