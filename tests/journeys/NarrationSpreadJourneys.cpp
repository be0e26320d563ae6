// Narration across a spread on a turned tablet, read to me and autoplay, in a page book and a
// fixed-layout EPUB: the left page is read, then the right, and at any moment the spread
// shows one word and one sentence marked, on the page being read; nothing of the left page
// stays marked once the right is read, nor anything once the spread has been read.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/ReadAloudJourneySupport.h"

#include "LectoroSDKWithReader/media/readaloud/AudioSyncController.h"
#include "LectoroSDKWithReader/media/readaloud/MVReadToMeViewController.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/media/MediaTestSupport.h"
#include "platform/ui/Button.h"

#include <cairo.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

// Each word's clip in a page's recording.
constexpr double spreadWordSeconds = 0.1;

struct NarratedSpreadPage {
    std::string name;
    std::string spread;
    std::vector<std::string> words;
};

// A fixed-layout book of two pages meant as a spread, each page's words narrated one by one
// (a media overlay per page, each word a clip of the page's recording).
void writeNarratedSpread(const std::filesystem::path& root, const std::array<NarratedSpreadPage, 2>& pages)
{
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)"
                    R"(<meta property="rendition:spread">landscape</meta>)";
    for (const auto& page : pages) {
        std::string body = R"(<p style="font-size:40px;margin:0">)";
        std::string smil = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                           R"(<smil xmlns="http://www.w3.org/ns/SMIL" version="3.0"><body><seq>)";
        for (size_t index = 0; index < page.words.size(); ++index) {
            const std::string id = page.name + "-w" + std::to_string(index);
            body += "<span id=\"" + id + "\">" + page.words[index] + "</span> ";
            smil += "<par><text src=\"" + page.name + ".xhtml#" + id + "\"/><audio src=\"" + page.name
                + ".wav\" clipBegin=\"" + std::to_string(index * spreadWordSeconds) + "s\" clipEnd=\""
                + std::to_string((index + 1) * spreadWordSeconds) + "s\"/></par>";
        }
        body += "</p>";
        smil += "</seq></body></smil>";
        const std::string head
            = R"(<meta name="viewport" content="width=600, height=800"/>)"
              R"(<style>body{margin:80px;width:440px;height:640px;background:#fff;color:#000}</style>)";
        book.items.emplace_back(page.name, page.name + ".xhtml", "application/xhtml+xml",
            xhtmlChapter(body, head), "media-overlay=\"" + page.name + "-overlay\"");
        book.items.emplace_back(page.name + "-overlay", page.name + ".smil", "application/smil+xml", smil);
        book.items.emplace_back(page.name + "-audio", page.name + ".wav", "audio/wav",
            mediatest::wavBytes(static_cast<double>(page.words.size()) * spreadWordSeconds + 1, 1000));
        book.spine.push_back(page.name + " properties=\"" + page.spread + "\"");
    }
    companiontest::writeMiniEpub(root, book);
}

// The page book with the spread of pages 103 and 104 narrated: 104 carries its own narration
// (one sentence of three words, heard from its recording); 103 gets two sentences, each word
// one of the page's own, heard from a recording of their length.
void writeNarratedPageBookSpread(const std::filesystem::path& root)
{
    std::filesystem::copy(
        std::filesystem::path(LECTORO_SAMPLES_DIR) / "books" / folderOf(SampleBook::PageBook), root,
        std::filesystem::copy_options::recursive);
    const auto xmlPath = root / "assets/xml-bin/eBook.xml";
    std::stringstream text;
    text << std::ifstream(xmlPath).rdbuf();
    std::string xml = text.str();
    const std::string page104 = "      <page id=\"104\"";
    const auto at = xml.find(page104);
    ASSERT_NE(at, std::string::npos);
    const auto endOf103 = xml.rfind("      </page>", at);
    ASSERT_NE(endOf103, std::string::npos);
    std::string link = "        <link id=\"1033\" type=\"2\" x=\"690\" y=\"900\" width=\"40\" height=\"40\" "
                       "url=\"assets/media/lakes.wav\" tooltip=\"Listen\" resourceType=\"Audio\"><audioSync>";
    const std::array<const char*, 5> words { "lakes", "and", "leaves.", "High", "above," };
    for (size_t index = 0; index < words.size(); ++index) {
        link += "<word text=\"" + std::string(words[index]) + "\" start=\""
            + std::to_string(index * spreadWordSeconds) + "\" end=\""
            + std::to_string((index + 1) * spreadWordSeconds) + "\"/>";
    }
    link += "</audioSync></link>\n";
    xml.insert(endOf103, link);
    std::ofstream(xmlPath, std::ios::trunc) << xml;
    std::ofstream(root / "assets/media/lakes.wav", std::ios::binary | std::ios::trunc)
        << mediatest::wavBytes(static_cast<double>(words.size()) * spreadWordSeconds + 0.5, 1000);
}

// The points of a page, as the page painter paints it, tinted by narration's mark: the page
// is black words on white, and the mark lays a warm colour over both.
int pointsMarkedByNarration(companion::BookRenderer& renderer, int64_t page)
{
    auto surface = companiontest::paintedPage(renderer, page);
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int marked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = data + y * stride + x * 4;
            if (pixel[2] - pixel[0] > 24)
                ++marked;
        }
    }
    return marked;
}

// Narration's marks on one page: its words (by frame or by id) and its sentences, and where
// they are (the word's id or frame, the sentence's first word).
struct PageMarks {
    int64_t page = 0;
    int words = 0;
    int sentences = 0;
    std::string where;
};

std::vector<PageMarks> marksOnScreen(companion::BookRenderer& renderer)
{
    std::vector<PageMarks> marks;
    for (const auto& shown : renderer.getActivePages()) {
        const auto overlay = renderer.overlayForPage(shown.pageID);
        auto at = [](const ui::Rect& frame) {
            return std::to_string(int(frame.minX())) + "," + std::to_string(int(frame.minY()));
        };
        std::string where = overlay.wordId;
        if (overlay.wordFrame)
            where += " word at " + at(*overlay.wordFrame);
        if (!overlay.sentenceFrames.empty())
            where += " sentence at " + at(overlay.sentenceFrames.front());
        marks.push_back({ shown.pageID, (overlay.wordFrame ? 1 : 0) + (overlay.wordId.empty() ? 0 : 1),
            overlay.sentenceFrames.empty() ? 0 : 1, where });
    }
    return marks;
}

enum class SpreadBook { PageBook, FixedEpub };

constexpr HeldDevice tabletTurned { ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft,
    "TabletTurned" };
constexpr HeldDevice tabletUpright { ui::UserInterfaceIdiom::Pad, ui::Orientation::Portrait,
    "TabletUpright" };
constexpr HeldDevice phoneTurned { ui::UserInterfaceIdiom::Phone, ui::Orientation::LandscapeLeft,
    "PhoneTurned" };
constexpr HeldDevice phoneUpright { ui::UserInterfaceIdiom::Phone, ui::Orientation::Portrait,
    "PhoneUpright" };

struct SpreadNarration {
    SpreadBook book;
    bool autoplay;
    HeldDevice held;
};

void PrintTo(const SpreadNarration& narration, std::ostream* out)
{
    *out << (narration.book == SpreadBook::PageBook ? "PageBook" : "FixedEpub")
         << (narration.autoplay ? "Autoplay" : "ReadToMe") << narration.held.name;
}

class NarrationAcrossASpread : public ReadAloudJourney,
                               public ::testing::WithParamInterface<SpreadNarration> { };

TEST_P(NarrationAcrossASpread, OneWordAndOneSentenceAreMarkedWhileTheLeftPageThenTheRightIsRead)
{
    companion::testing::TemporaryFolder folder;
    const bool pageBook = GetParam().book == SpreadBook::PageBook;
    if (pageBook) {
        writeNarratedPageBookSpread(folder.path() / "book");
    } else {
        writeNarratedSpread(folder.path() / "book",
            { NarratedSpreadPage {
                  "left", "page-spread-left", { "Waves", "fold", "over.", "Rocks", "stand." } },
                NarratedSpreadPage { "right", "page-spread-right", { "Gulls", "call", "at", "dawn." } } });
    }
    const int64_t left = pageBook ? 103 : 0;
    const int64_t right = pageBook ? 104 : 1;
    const HeldDevice& held = GetParam().held;
    auto reader = openFolderHeld((folder.path() / "book").string(), held.idiom, held.orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    if (pageBook) {
        renderer->navigateToPageNumber(std::to_string(left));
        settle();
    }
    auto pages = renderer->getActivePages();
    const bool spread = pages.size() == 2;
    if (held.idiom == ui::UserInterfaceIdiom::Pad && ui::isLandscape(held.orientation))
        ASSERT_TRUE(spread) << "the turned tablet shows the spread";
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(pages.front().pageID, left);
    if (spread)
        ASSERT_EQ(pages.back().pageID, right);
    // Read to me reads the pages on screen; autoplay goes on to the next page.
    const std::vector<int64_t> pagesRead = spread || GetParam().autoplay
        ? std::vector<int64_t> { left, right }
        : std::vector<int64_t> { left };
    // What each page shows in narration's colour while nothing is marked on it (a picture or
    // an icon of the page's own), taken as the page first shows so: a page with no mark
    // shows no more.
    std::map<int64_t, int> unmarked;
    for (const auto& shown : pages)
        unmarked[shown.pageID] = pointsMarkedByNarration(*renderer, shown.pageID);

    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser) << "the reading modes are offered";
    ASSERT_TRUE(uitest::tap(GetParam().autoplay ? *chooser->autoPlayButton() : *chooser->readToMeButton()));

    // Every moment: the marks of every page on screen. Each time they or the narration change
    // (a word, a sentence, a page; the left page ending and the right beginning; the end),
    // the pages as painted.
    std::string lastMoment;
    int moments = 0;
    std::vector<int64_t> pagesMarked;
    int stepsAfterTheSpread = -1;
    for (int step = 0; step < 2000 && stepsAfterTheSpread < 100; ++step) {
        base::waitForBackgroundWork();
        base::RunLoop::main().advanceBy(0.01);
        const auto marks = marksOnScreen(*renderer);
        auto sync = reader->readAloud().audioSyncController();
        std::string moment = sync
            ? sync->audioPlayingForPageIdentifier() + (sync->isPlaying() ? " playing" : " silent")
            : "none";
        int words = 0, sentences = 0;
        std::optional<int64_t> markedPage;
        for (const auto& page : marks) {
            moment += " | " + std::to_string(page.page) + ": " + std::to_string(page.words) + "w"
                + std::to_string(page.sentences) + "s" + page.where;
            words += page.words;
            sentences += page.sentences;
            if (page.words || page.sentences) {
                EXPECT_TRUE(!markedPage || *markedPage == page.page)
                    << "a word and its sentence on different pages";
                markedPage = page.page;
            }
        }
        if (!pagesMarked.empty() && pagesMarked.back() == pagesRead.back() && words == 0
            && (!sync || !sync->isPlaying()))
            stepsAfterTheSpread = std::max(stepsAfterTheSpread, 0) + 1;
        if (moment == lastMoment)
            continue;
        lastMoment = moment;
        SCOPED_TRACE("at " + moment);
        EXPECT_LE(words, 1) << "one word is read at a time";
        EXPECT_LE(sentences, 1) << "one sentence is read at a time";
        if (markedPage && (pagesMarked.empty() || pagesMarked.back() != *markedPage))
            pagesMarked.push_back(*markedPage);
        for (const auto& page : marks) {
            if (!unmarked.count(page.page)) {
                if (!page.words && !page.sentences)
                    unmarked[page.page] = pointsMarkedByNarration(*renderer, page.page);
                continue;
            }
            const int tinted = pointsMarkedByNarration(*renderer, page.page);
            if (page.words || page.sentences)
                EXPECT_GT(tinted, unmarked[page.page]) << "the word read is marked on page " << page.page;
            else
                EXPECT_EQ(tinted, unmarked[page.page]) << "nothing is marked on page " << page.page;
        }
        picture("narration-" + std::to_string(++moments)
            + (markedPage ? "-marked-" + std::to_string(*markedPage) : "-unmarked")
            + (sync && sync->isPlaying() ? "-reading-" + sync->audioPlayingForPageIdentifier() : "-silent"));
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(pagesMarked, pagesRead) << "the left page was read, then the right (autoplay or a spread)";
    EXPECT_EQ(stepsAfterTheSpread, 100) << "narration of the spread ended";
    for (const auto& page : marksOnScreen(*renderer))
        EXPECT_EQ(page.words + page.sentences, 0)
            << "page " << page.page << " keeps a mark after the spread was read";
    for (const auto& shown : renderer->getActivePages()) {
        if (unmarked.count(shown.pageID))
            EXPECT_EQ(pointsMarkedByNarration(*renderer, shown.pageID), unmarked[shown.pageID])
                << "page " << shown.pageID << " is painted unmarked";
    }
}

INSTANTIATE_TEST_SUITE_P(NarrationJourney, NarrationAcrossASpread,
    ::testing::Values(SpreadNarration { SpreadBook::PageBook, false, tabletTurned },
        SpreadNarration { SpreadBook::PageBook, true, tabletTurned },
        SpreadNarration { SpreadBook::FixedEpub, false, tabletTurned },
        SpreadNarration { SpreadBook::FixedEpub, true, tabletTurned },
        SpreadNarration { SpreadBook::PageBook, false, tabletUpright },
        SpreadNarration { SpreadBook::PageBook, true, tabletUpright },
        SpreadNarration { SpreadBook::PageBook, true, phoneUpright },
        SpreadNarration { SpreadBook::PageBook, true, phoneTurned },
        SpreadNarration { SpreadBook::FixedEpub, true, tabletUpright },
        SpreadNarration { SpreadBook::FixedEpub, true, phoneTurned }),
    [](const ::testing::TestParamInfo<SpreadNarration>& info) {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    });

} // namespace
} // namespace lectoro::journeys
