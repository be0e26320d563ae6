// Narration that runs past the page on screen: a flowing chapter longer than a screen, read
// aloud, brings each page on screen as the voice reaches it, and autoplay goes on into the
// next chapter, so the word being read is always one the reader sees, on a phone and a
// tablet, upright and turned (a turned tablet's two columns shown side by side).

#include "journeys/HeldDevices.h"
#include "journeys/ReadAloudJourneySupport.h"

#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/media/MediaTestSupport.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {
namespace {

namespace fs = std::filesystem;

// The sample's narrated chapter (its fourth, grown to several screens) and a narrated fifth
// chapter added after it, by their file indexes.
constexpr int64_t longChapter = 3;
constexpr int64_t nextChapter = 4;
constexpr int longChapterWords = 1200;
constexpr int nextChapterWords = 40;
// Each word's clip in the recording: short, so a screen of words is heard in a few seconds.
constexpr double clipSeconds = 0.04;

class NarrationPastThePage : public ReadAloudJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The reflowable sample with its narrated chapter grown to several screens of words and a
    // short narrated chapter after it, each word its own clip of a recording that lasts as
    // long as they do.
    std::string longNarratedBook()
    {
        const fs::path book = m_folder.path() / "book";
        fs::copy(fs::path(LECTORO_SAMPLES_DIR) / "books" / folderOf(SampleBook::ReflowableEpub), book,
            fs::copy_options::recursive);
        writeNarratedChapter(book, "chapter-4", "Night Watch", "w", longChapterWords, "night-watch.m4a");
        writeNarratedChapter(book, "chapter-5", "Morning", "m", nextChapterWords, "morning.wav");
        const fs::path opf = book / "OEBPS/package.opf";
        std::ifstream in(opf);
        std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        package.replace(package.find("  </manifest>"), 0,
            "    <item id=\"ch5\" href=\"text/chapter-5.xhtml\" media-type=\"application/xhtml+xml\" "
            "media-overlay=\"ch5-overlay\"/>\n"
            "    <item id=\"ch5-overlay\" href=\"overlays/chapter-5.smil\" media-type=\"application/smil+xml\"/>\n"
            "    <item id=\"ch5-audio\" href=\"audio/morning.wav\" media-type=\"audio/wav\"/>\n");
        package.replace(package.find("  </spine>"), 0, "    <itemref idref=\"ch5\"/>\n");
        std::ofstream(opf, std::ios::trunc) << package;
        return book.string();
    }

    void writeNarratedChapter(const fs::path& book, const std::string& name, const std::string& title,
        const std::string& prefix, int words, const std::string& recording)
    {
        static const char* const vocabulary[] = { "the", "keeper", "watched", "grey", "waves", "roll", "past", "rocks",
            "while", "gulls", "called", "over", "harbour", "lights", "and", "boats" };
        std::ostringstream xhtml;
        std::ostringstream smil;
        xhtml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                 "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\"><head><title>"
              << title << "</title></head><body><h1>" << title << "</h1><p>";
        smil << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<smil xmlns=\"http://www.w3.org/ns/SMIL\" "
                "xmlns:epub=\"http://www.idpf.org/2007/ops\" version=\"3.0\"><body><seq id=\""
             << name << "\" epub:textref=\"../text/" << name << ".xhtml\">";
        for (int index = 1; index <= words; ++index) {
            const std::string id = prefix + std::to_string(index);
            const std::string word = vocabulary[(index * 7) % std::size(vocabulary)];
            m_words[id] = word;
            xhtml << "<span id=\"" << id << "\">" << word << "</span>" << (index % 60 == 0 ? "</p>\n<p>" : " ");
            smil << "<par id=\"p" << index << "\"><text src=\"../text/" << name << ".xhtml#" << id
                 << "\"/><audio src=\"../audio/" << recording << "\" clipBegin=\"" << (index - 1) * clipSeconds
                 << "s\" clipEnd=\"" << index * clipSeconds << "s\"/></par>\n";
        }
        xhtml << "</p></body></html>\n";
        smil << "</seq></body></smil>\n";
        std::ofstream(book / "OEBPS/text" / (name + ".xhtml"), std::ios::trunc) << xhtml.str();
        std::ofstream(book / "OEBPS/overlays" / (name + ".smil"), std::ios::trunc) << smil.str();
        std::ofstream(book / "OEBPS/audio" / recording, std::ios::binary | std::ios::trunc)
            << mediatest::wavBytes(words * clipSeconds + 2, 1000);
    }

    // The book held as the journey's device is, on the first screen of the long chapter, and
    // narration started in `mode` as a reader starts it: the top bar's read-aloud item, then
    // the mode among those offered.
    std::shared_ptr<ReaderViewController> narrateTheLongChapter(
        const std::function<std::shared_ptr<ui::Button>(MVReadToMeViewController&)>& mode)
    {
        auto reader = openFolder(longNarratedBook(), GetParam().idiom);
        if (!reader)
            return nullptr;
        holdAs(GetParam().orientation);
        auto renderer = rendererOf(*reader);
        for (int turn = 0; turn < 20 && renderer->getActivePages().front().fileIndex != longChapter; ++turn) {
            EXPECT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
            settle();
        }
        EXPECT_EQ(renderer->getActivePages().front().fileIndex, longChapter);
        auto first = renderer->currentReflowPage();
        EXPECT_TRUE(first && first->count > (renderer->reflowLayout().twoPages ? 4u : 2u))
            << "the chapter runs past two screens";
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
        auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
        if (!chooser) {
            ADD_FAILURE() << "the reading modes are offered";
            return nullptr;
        }
        EXPECT_TRUE(uitest::tap(*mode(*chooser)));
        return reader;
    }

    // Follows narration until `done` answers true for the chapter and screen shown: each word
    // marked is on the screen shown (a page, or a turned tablet's two), on the glyphs of that
    // word and clear of the narration bar. Pictures each screen as it comes. Answers the
    // screens seen, by chapter and first page.
    std::set<std::pair<int64_t, size_t>> followNarration(
        ReaderViewController& reader, const std::function<bool(const std::set<std::pair<int64_t, size_t>>&)>& done)
    {
        auto renderer = rendererOf(reader);
        std::set<std::pair<int64_t, size_t>> screens;
        std::pair<int64_t, std::string> last;
        // The screen's page as it shows, set once for all the words read on it: setting it
        // again for each word was most of a journey's time.
        std::optional<ShownScreen> shown;
        for (int step = 0; step < 12000 && !done(screens); ++step) {
            base::waitForBackgroundWork();
            base::RunLoop::main().advanceBy(0.01);
            auto pages = renderer->getActivePages();
            if (pages.empty())
                continue;
            const int64_t chapter = pages.front().fileIndex;
            const std::string word = renderer->overlayForPage(chapter).wordId;
            if (word.empty() || std::pair { chapter, word } == last)
                continue;
            last = { chapter, word };
            auto page = renderer->currentReflowPage();
            if (!page) {
                ADD_FAILURE() << "no page on screen while " << word << " is read";
                break;
            }
            if (screens.insert({ chapter, page->index }).second)
                picture("reading-chapter-" + std::to_string(chapter + 1) + "-page-" + std::to_string(page->index + 1));
            if (!shown || shown->chapter != chapter || shown->page != page->index)
                shown = shownScreen(*renderer, chapter, page->index);
            expectTheWordReadOnScreen(reader, *shown, word);
            if (::testing::Test::HasFailure()) {
                picture("word-off-screen");
                break;
            }
        }
        return screens;
    }

    // A page on screen as the renderer shows it, with its runs of glyphs.
    struct ShownScreen {
        int64_t chapter = 0;
        size_t page = 0;
        std::optional<companion::BookRenderer::ShownPageLayout> layout;
        std::vector<companion::PageTextLayout::Run> runs;
    };

    static ShownScreen shownScreen(companion::BookRenderer& renderer, int64_t chapter, size_t page)
    {
        ShownScreen screen { chapter, page, renderer.shownPageLayout(chapter), {} };
        if (screen.layout && screen.layout->layout)
            screen.runs = screen.layout->layout->runs();
        return screen;
    }

    void expectTheWordReadOnScreen(ReaderViewController& reader, const ShownScreen& screen, const std::string& wordId)
    {
        const int64_t chapter = screen.chapter;
        SCOPED_TRACE("reading " + wordId + " of chapter " + std::to_string(chapter + 1));
        auto renderer = rendererOf(reader);
        ASSERT_TRUE(m_words.count(wordId)) << "a word of the narrated chapters";
        const auto& shown = screen.layout;
        ASSERT_TRUE(shown && shown->layout);
        // Where the renderer marks the word on the page as shown (narratedWordRects(chapter)
        // sets the shown page again, then does the same).
        const auto marked = renderer->narratedWordRects(chapter, *shown);
        ASSERT_FALSE(marked.empty()) << "the word read is on the page on screen";
        std::optional<std::string> under;
        for (const auto& run : screen.runs) {
            if (run.rect.intersects(marked.front()))
                under = shown->layout->text().substr(run.byteStart, run.byteEnd - run.byteStart);
        }
        EXPECT_EQ(under.value_or("(nothing)"), m_words.at(wordId)) << "the mark lies on the word read";
        // Where the window shows it: inside what it shows of the page, not under the bar.
        const auto onScreen = pageRectInWindow(*renderer, chapter, marked.front());
        ASSERT_TRUE(onScreen) << "the page is in the window";
        const ui::Rect visible = uitest::visibleRectInWindow(*renderer->pageView(chapter));
        EXPECT_TRUE(visible.intersection(*onScreen) == *onScreen) << "the marked word shows";
        if (auto bar = reader.readAloud().playerBottomActionBarViewForAudioSync(); bar && bar->window()) {
            const ui::Rect barOnScreen = bar->convertRectTo(bar->bounds(), bar->window().get());
            EXPECT_FALSE(barOnScreen.intersects(*onScreen)) << "the narration bar leaves the word read uncovered";
        }
    }

    companion::testing::TemporaryFolder m_folder;
    std::map<std::string, std::string> m_words;
};

int64_t screensOf(const std::set<std::pair<int64_t, size_t>>& screens, int64_t chapter)
{
    return std::count_if(screens.begin(), screens.end(), [&](const auto& screen) { return screen.first == chapter; });
}

// Read to me: the chapter on screen is read, and its pages come on screen as the voice
// reaches them.
TEST_P(NarrationPastThePage, ReadToMeTurnsToEachPageTheVoiceReaches)
{
    auto reader = narrateTheLongChapter([](MVReadToMeViewController& chooser) { return chooser.readToMeButton(); });
    ASSERT_TRUE(reader);
    const auto screens = followNarration(*reader, [](const auto& seen) { return screensOf(seen, longChapter) >= 3; });
    EXPECT_EQ(screensOf(screens, longChapter), 3) << "narration went on over two page turns";
    EXPECT_TRUE(reader->readAloud().isAudioSyncPlaying()) << "and goes on reading";
}

// Autoplay: past the chapter's last page, the next chapter comes on screen and is read.
TEST_P(NarrationPastThePage, AutoplayTurnsOnIntoTheNextChapter)
{
    auto reader = narrateTheLongChapter([](MVReadToMeViewController& chooser) { return chooser.autoPlayButton(); });
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    const size_t longChapterScreens = [&] {
        auto page = renderer->currentReflowPage();
        const size_t perScreen = renderer->reflowLayout().twoPages ? 2 : 1;
        return page ? (page->count + perScreen - 1) / perScreen : 0;
    }();
    const auto screens = followNarration(*reader, [](const auto& seen) { return screensOf(seen, nextChapter) >= 1; });
    EXPECT_EQ(size_t(screensOf(screens, longChapter)), longChapterScreens) << "every screen of the long chapter";
    EXPECT_EQ(screensOf(screens, nextChapter), 1) << "then the next chapter, read on its page";
}

INSTANTIATE_TEST_SUITE_P(HeldDevices, NarrationPastThePage, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
