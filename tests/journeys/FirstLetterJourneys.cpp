// A flowing chapter whose opening paragraph's first letter the book sets large, bold and red
// (::first-letter), opened from the launcher on every held device: the letter stands raised on
// the first line in its colour, the words after it in the reader's type.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/store/TemporaryFolder.h"

#include <map>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

class FirstLetterJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(FirstLetterJourney, TheOpeningLetterStandsLargeInItsColour)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        companiontest::xhtmlChapter(R"(<p class="opening">Once the tide had turned the boats came in one by one.</p>)"
                                    R"(<p>Nobody spoke of the bridge.</p>)",
            "<style>p.opening::first-letter { font-size: 3em; font-weight: bold; color: #b00000; float: left }</style>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    auto shownPage = renderer->shownPageLayout(page);
    ASSERT_TRUE(shownPage);
    const auto* layout = shownPage->layout.get();
    std::map<std::string, companion::PageTextLayout::Run> runs;
    for (const auto& run : layout->runs())
        runs.emplace(layout->text().substr(run.byteStart, run.byteEnd - run.byteStart), run);
    ASSERT_TRUE(runs.contains("O") && runs.contains("nce")) << "the letter is a run of its own";
    const double bodySize = layout->style().fontSize;
    EXPECT_NEAR(runs.at("O").face->pointSize(), bodySize * 3, 0.5);
    EXPECT_NEAR(runs.at("nce").face->pointSize(), bodySize, 0.01);

    // On the screen the letter's ink is the book's red.
    const ui::Rect letter = runs.at("O").rect;
    const ui::Size pageSize = layout->pageSize();
    const ui::Rect onScreen = renderer->pageView(page)->convertRectTo(renderer->pageView(page)->bounds(), nullptr);
    bool red = false;
    for (double x = letter.minX(); x < letter.maxX() && !red; x += 1) {
        auto pixel = windowPixelAt({ onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + letter.midY() * onScreen.height() / pageSize.height });
        red = pixel && pixel->redComponent() > 0.55 && pixel->greenComponent() < 0.25;
    }
    EXPECT_TRUE(red) << "the letter's strokes in red";
}

INSTANTIATE_TEST_SUITE_P(Holdings, FirstLetterJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
