// A designed fixed-layout page as a reader sees it on every held device: a full-page
// picture with a caption on its backdrop over it, a panel laid over a line of words (which it
// hides), and framed boxes whose borders show in their widths, styles and colours.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Strings.h"

#include <array>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class DesignedPageJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(DesignedPageJourney, BoxesWordsAndBordersArePaintedInTheirOrder)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    // Marks the book as fixed-layout, so the page is painted at its own 1200 by 1800 viewport and
    // not reflowed. Every point below is in those page units.
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string head = R"(<meta name="viewport" content="width=1200, height=1800"/><style>)"
                             "body { margin: 0; width: 1200px; height: 1800px; }"
                             " p, div { position: absolute; margin: 0; font-size: 60px; color: #000; }"
                             " img { position: absolute; left: 0; top: 0; width: 1200px; height: 1800px; }"
                             " .caption { left: 100px; top: 1450px; padding: 10px 40px; background: #fff;"
                             " border: 30px double #1a3c8c; border-radius: 40px; }"
                             " .hidden { left: 100px; top: 200px; }"
                             " .panel { left: 60px; top: 150px; width: 900px; height: 200px; background: #f0e0b0;"
                             " border-style: solid; border-width: 10px 20px 30px 40px;"
                             " border-color: #c00000 #008000 #0000c0 #000000; }"
                             " .dashed { left: 100px; top: 600px; width: 400px; height: 300px; border: 16px dashed #c00000; }"
                             " .dotted { left: 650px; top: 600px; width: 400px; height: 300px; border: 16px dotted #0000c0; }"
                             "</style>";
    // The picture comes first, so the caption paints over it. The panel follows the hidden words,
    // so as the later positioned box it is painted on top of them.
    const std::string body = R"(<img src="plate.png" alt="plate"/><p class="caption">Harbour at first light</p>)"
                             R"(<p class="hidden">Words under the panel</p><div class="panel"></div>)"
                             R"(<div class="dashed"></div><div class="dotted"></div>)";
    book.items.emplace_back("page", "page.xhtml", "application/xhtml+xml", xhtmlChapter(body, head));
    book.items.emplace_back("plate", "plate.png", "image/png");
    book.spine = { "page" };
    companiontest::writeMiniEpub(folder.path(), book);
    // The picture is 120 by 180, the page's aspect ratio, so the img rule scales it tenfold to
    // cover the page in one flat colour. The pixel checks use that colour wherever nothing else is
    // drawn.
    companiontest::writeColourPicture(folder.path() / "OEBPS/plate.png", 120, 180, 0.6, 0.75, 0.6);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    // Lets layout and drawing finish before the screen is pictured and its pixels are read.
    settle();
    picture("designed-page");
    const int64_t page = renderer->getActivePages().front().pageID;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    // Maps a point in page units to its window point, through the page's current scale on this
    // device.
    const auto inWindow = pageToWindow(*renderer, page);
    ASSERT_TRUE(inWindow);
    auto wordBox = [&](const std::string& word) {
        const std::string& text = layout->text();
        const size_t at = text.find(word);
        EXPECT_NE(at, std::string::npos) << word;
        // The layout's ranges count UTF-16 units, so the byte offset that find returns is turned
        // into the UTF-16 length of the text before it.
        const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
        return layout->rectForRange({ start, start + static_cast<int64_t>(base::utf16Length(word)) });
    };
    // The ink across the middle of a word, as a person sees it.
    auto inkAcross = [&](const ui::Rect& word) {
        std::vector<ui::Point> across;
        // Samples every half point along the word's horizontal middle, so a glyph's thin strokes
        // are not stepped over.
        for (double x = word.minX(); x < word.maxX(); x += 0.5)
            across.push_back(inWindow({ x, word.midY() }));
        int ink = 0;
        // A sample counts as ink only when all three channels are below 0.3. A missing pixel
        // counts as none.
        for (const auto& seen : windowPixelsAt(across))
            ink += seen && seen->redComponent() < 0.3 && seen->greenComponent() < 0.3 && seen->blueComponent() < 0.3;
        return ink;
    };
    EXPECT_GT(inkAcross(wordBox("Harbour")), 3) << "the caption's words on their backdrop over the picture";
    // The panel's #f0e0b0 background is above 0.3 in every channel, so any ink seen here would be
    // a word showing through.
    EXPECT_EQ(inkAcross(wordBox("under")), 0) << "the words the panel is laid over are hidden";

    const struct {
        const char* what;
        ui::Point onPage;
        std::array<double, 3> colour;
    } points[] = {
        { "the picture", { 1100, 1100 }, { 0.6, 0.75, 0.6 } },
        { "the panel over the words", { 500, 250 }, { 0xf0 / 255.0, 0xe0 / 255.0, 0xb0 / 255.0 } },
        { "the panel's top side", { 500, 155 }, { 0xc0 / 255.0, 0, 0 } },
        { "its right side", { 60 + 40 + 900 + 10, 250 }, { 0, 0x80 / 255.0, 0 } },
        { "its bottom side", { 500, 150 + 10 + 200 + 15 }, { 0, 0, 0xc0 / 255.0 } },
        { "its left side", { 80, 250 }, { 0, 0, 0 } },
        { "the caption's double frame, outside", { 300, 1455 }, { 0x1a / 255.0, 0x3c / 255.0, 0x8c / 255.0 } },
        { "between its lines", { 300, 1465 }, { 1, 1, 1 } },
        { "its rounded corner, the picture outside it", { 104, 1454 }, { 0.6, 0.75, 0.6 } },
    };
    std::vector<ui::Point> at;
    for (const auto& point : points)
        at.push_back(inWindow(point.onPage));
    // All points are read in one call, and its results keep the order of the points.
    const auto seen = windowPixelsAt(at);
    for (size_t index = 0; index < seen.size(); ++index) {
        // With no pixel there is no colour to compare, so the test stops.
        ASSERT_TRUE(seen[index]) << points[index].what;
        EXPECT_NEAR(seen[index]->redComponent(), points[index].colour[0], 0.06) << points[index].what;
        EXPECT_NEAR(seen[index]->greenComponent(), points[index].colour[1], 0.06) << points[index].what;
        EXPECT_NEAR(seen[index]->blueComponent(), points[index].colour[2], 0.06) << points[index].what;
    }
    // Dashes and dots: their colour along the side, the picture between them.
    {
        std::vector<ui::Point> along;
        // Both boxes' top borders run from y 600 to 616, so y 608 is their middle. The x ranges
        // keep 40 points clear of each 16px corner, sampling 170 points per side every 2 points.
        for (double x = 140; x < 480; x += 2)
            along.push_back(inWindow({ x, 608 }));
        for (double x = 690; x < 1030; x += 2)
            along.push_back(inWindow({ x, 608 }));
        int red = 0, blue = 0, ground = 0;
        for (const auto& pixel : windowPixelsAt(along)) {
            if (!pixel)
                continue;
            red += pixel->redComponent() > 0.7 && pixel->greenComponent() < 0.2;
            blue += pixel->blueComponent() > 0.7 && pixel->redComponent() < 0.2;
            // Neither box has a background, so the gaps between dashes and dots show the picture's
            // green.
            ground += pixel->greenComponent() > 0.65 && pixel->redComponent() < 0.7 && pixel->redComponent() > 0.5;
        }
        EXPECT_GT(red, 40) << "the dashes";
        EXPECT_GT(blue, 30) << "the dots";
        EXPECT_GT(ground, 40) << "the picture between them";
    }
}

// Runs the test once for each held device from everyHeldDevice, named by heldDeviceName.
INSTANTIATE_TEST_SUITE_P(Holdings, DesignedPageJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
