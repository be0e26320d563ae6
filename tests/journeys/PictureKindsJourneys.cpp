// The sample book of pictures (samples/books/sample-pictures-epub) opened from the launcher
// on every held device and read to its end with swipes: drawings that give only a viewBox (one
// by reference, one in the chapter), a GIF, an animated WebP, a PNG in a data: URL, pictures
// named by a URL that climbs above the book's root or starts at it, one of a type no reader
// draws shown as its manifest fallback, and a scripted chapter shown as its fallback. Every
// picture is drawn: its box is painted in its own colours, not left blank or as its alt text.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

class PictureKindsJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {};

bool nearPictureColour(std::array<int, 3> got, std::array<int, 3> want)
{
    for (size_t index = 0; index < 3; ++index)
        if (std::abs(got[index] - want[index]) > 8)
            return false;
    return true;
}

TEST_P(PictureKindsJourney, EveryPictureOfTheBookIsDrawn)
{
    auto reader = openFolder(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pictures-epub", GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    std::vector<std::string> hrefs;
    for (const auto& chapter : epub->chapters)
        hrefs.push_back(chapter->href);
    EXPECT_EQ(hrefs.back().substr(hrefs.back().rfind('/') + 1), "quiz-text.xhtml") << "the scripted chapter shows its fallback";

    // Each picture's colour at its middle, by its alt text.
    const std::map<std::string, std::array<int, 3>> colours {
        { "baymap of the surveyor", { 0xf0, 0xc0, 0x40 } },
        { "harbourdrawing inline", { 0xa0, 0x30, 0x20 } },
        { "lamplight in a frame", { 255, 255, 255 } },
        { "seashell on the sand", { 40, 140, 90 } },
        { "postage stamp", { 200, 30, 120 } },
        { "rowing boat", { 150, 90, 40 } },
        { "yellow buoy", { 220, 180, 0 } },
        { "tide chart", { 90, 40, 140 } },
    };
    std::map<std::string, bool> drawn;
    for (int turn = 0; turn < 40 && drawn.size() < colours.size(); ++turn) {
        for (const auto& page : renderer->getActivePages()) {
            auto shown = renderer->shownPageLayout(page.fileIndex);
            if (!shown || !shown->layout)
                continue;
            const auto& layout = *shown->layout;
            const ui::Size pageSize = layout.pageSize();
            const ui::Size onScreen = renderer->pageView(page.fileIndex)->bounds().size;
            for (const auto& box : layout.pictureBoxes()) {
                const std::string& alt = layout.style().pictures[box.picture].alt;
                auto wanted = colours.find(alt);
                if (wanted == colours.end() || drawn.count(alt))
                    continue;
                picture("picture-" + std::to_string(turn));
                // The middle of the part of the box on this page.
                const ui::Rect seen = box.rect.intersection({ {}, pageSize });
                const auto colour = companiontest::paintedAt(*renderer, page.fileIndex,
                    { seen.midX() * onScreen.width / pageSize.width, seen.midY() * onScreen.height / pageSize.height });
                drawn[alt] = nearPictureColour(colour, wanted->second);
                EXPECT_TRUE(drawn[alt]) << alt << ": " << colour[0] << "," << colour[1] << "," << colour[2];
            }
        }
        if (!renderer->swipe(companion::RendererSwipe::Next))
            break;
        settle();
    }
    EXPECT_EQ(drawn.size(), colours.size()) << "every picture was met";
}

INSTANTIATE_TEST_SUITE_P(Holdings, PictureKindsJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
