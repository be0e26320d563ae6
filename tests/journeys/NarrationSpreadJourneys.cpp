// Narration across a fixed-layout spread on a turned tablet: the left page is read, then the
// right, and at any moment the painted spread marks one word, the one being read, on the page
// being read; the left page's last word is no longer marked once the right page is read.

#include "journeys/JourneySupport.h"
#include "journeys/ReadAloudJourneySupport.h"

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
        const std::string head = R"(<meta name="viewport" content="width=600, height=800"/>)"
                                 R"(<style>body{margin:80px;width:440px;height:640px;background:#fff;color:#000}</style>)";
        book.items.emplace_back(page.name, page.name + ".xhtml", "application/xhtml+xml", xhtmlChapter(body, head),
            "media-overlay=\"" + page.name + "-overlay\"");
        book.items.emplace_back(page.name + "-overlay", page.name + ".smil", "application/smil+xml", smil);
        book.items.emplace_back(page.name + "-audio", page.name + ".wav", "audio/wav",
            mediatest::wavBytes(static_cast<double>(page.words.size()) * spreadWordSeconds + 1, 1000));
        book.spine.push_back(page.name + " properties=\"" + page.spread + "\"");
    }
    companiontest::writeMiniEpub(root, book);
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

class NarrationAcrossASpread : public ReadAloudJourney { };

TEST_F(NarrationAcrossASpread, OneWordIsMarkedWhileTheLeftPageThenTheRightIsRead)
{
    companion::testing::TemporaryFolder folder;
    const std::array<NarratedSpreadPage, 2> pages { NarratedSpreadPage { "left", "page-spread-left", { "Waves", "fold", "over", "rocks" } },
        NarratedSpreadPage { "right", "page-spread-right", { "Gulls", "call", "at", "dawn" } } };
    writeNarratedSpread(folder.path(), pages);
    auto reader = openFolderHeld(folder.string(), ui::UserInterfaceIdiom::Pad, ui::Orientation::LandscapeLeft);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_EQ(renderer->getActivePages().size(), 2u) << "the turned tablet shows the spread";
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemReadAloud));
    auto chooser = presentedScreen<MVReadToMeViewController>(*reader);
    ASSERT_TRUE(chooser) << "the reading modes are offered";
    ASSERT_TRUE(uitest::tap(*chooser->readToMeButton()));

    // Each word as narration reaches it: the page it is on, by the page's overlay.
    std::pair<int64_t, std::string> last { -1, {} };
    std::vector<int64_t> pagesRead;
    for (int step = 0; step < 1500; ++step) {
        base::waitForBackgroundWork();
        base::RunLoop::main().advanceBy(0.01);
        std::pair<int64_t, std::string> reading { -1, {} };
        for (int64_t page : { 0, 1 }) {
            if (const std::string word = renderer->overlayForPage(page).wordId; !word.empty())
                reading = { page, word };
        }
        if (reading.second.empty() || reading == last)
            continue;
        last = reading;
        if (pagesRead.empty() || pagesRead.back() != reading.first) {
            pagesRead.push_back(reading.first);
            picture(std::string("reading-") + (reading.first == 0 ? "left" : "right"));
        }
        SCOPED_TRACE("reading " + reading.second);
        const int other = 1 - static_cast<int>(reading.first);
        EXPECT_TRUE(renderer->overlayForPage(other).wordId.empty()) << "no word is named on the other page";
        EXPECT_GT(pointsMarkedByNarration(*renderer, reading.first), 0) << "the word read is marked on its page";
        EXPECT_EQ(pointsMarkedByNarration(*renderer, other), 0) << "nothing is marked on the other page";
        if (::testing::Test::HasFailure()) {
            picture("two-words-marked");
            break;
        }
        if (reading.second == "right-w" + std::to_string(pages[1].words.size() - 1))
            break;
    }
    EXPECT_EQ(pagesRead, (std::vector<int64_t> { 0, 1 })) << "the left page was read, then the right";
}

} // namespace
} // namespace lectoro::journeys
