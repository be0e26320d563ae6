// A flowing chapter whose CSS colours its text and draws a box round a note: the note's
// background and border round its words, its padding keeping them in, the words in the
// note's colour; in night mode the reader's paper and ink win.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <array>
#include <memory>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class BoxedChapterJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(BoxedChapterJourney, ShowsTheNoteInItsBoxAndColours)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "css", "box.css", "text/css",
                       "h1 { color: #204080 } .note { color: #7a1f00; background-color: #fdf3c4; "
                       "border: 3px solid #c0392b; border-left-width: 8px; padding: 12px 16px; margin: 18px 24px } "
                       "em { color: #006400 }" },
        { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<h1>Harbour Rules</h1><p>Boats keep to the <em>marked</em> channel when the tide runs out.</p>)"
                         R"(<div class="note"><p>Note: the north pier closes at dusk.</p><p>Lights are lit at six.</p></div>)"
                         R"(<p>Visitors sign the log at the harbour office before they sail.</p>)",
                R"(<link rel="stylesheet" href="box.css"/>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    picture("held");
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const auto boxes = layout.blockBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const ui::Rect box = boxes.front().rect;
    const ui::Size pageSize = layout.pageSize();
    const ui::Size onView = renderer->pageView(0)->bounds().size;
    auto toView = [&](ui::Point point) {
        return ui::Point { point.x * onView.width / pageSize.width, point.y * onView.height / pageSize.height };
    };
    using RGB = std::array<int, 3>;
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, toView({ box.minX() + 4, box.midY() })), (RGB { 0xC0, 0x39, 0x2B }));
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, toView({ box.minX() + 12, box.midY() })), (RGB { 0xFD, 0xF3, 0xC4 }));
    // The note's words sit inside its border and padding.
    for (const auto& run : layout.runs()) {
        const std::string word = layout.text().substr(run.byteStart, run.byteEnd - run.byteStart);
        if (word.find("pier") == std::string::npos)
            continue;
        EXPECT_TRUE(box.insetBy(16, 12).contains(run.rect)) << word;
        ASSERT_TRUE(run.color);
        EXPECT_EQ(*run.color, companion::colorOfRgba(0x7A1F00FF));
    }

    // Night: the page's paper under the note, its border in the night's ink.
    renderer->setReaderMode(2);
    picture("night");
    EXPECT_NE(companiontest::paintedAt(*renderer, 0, toView({ box.minX() + 12, box.midY() })), (RGB { 0xFD, 0xF3, 0xC4 }));
}

INSTANTIATE_TEST_SUITE_P(Holdings, BoxedChapterJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
