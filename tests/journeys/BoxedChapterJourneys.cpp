// A flowing chapter whose CSS colours its text and draws a box round a note: the note's
// background and border round its words, its padding keeping them in, the words in the
// note's colour; in night mode the reader's paper and ink win. A chapter of boxes no screen
// was made for keeps them, and its words, on its pages.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Strings.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <array>
#include <memory>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class BoxedChapterJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // Writes the book, opens it on the held device and answers its renderer once the book is
    // loaded (null if it is not).
    std::shared_ptr<companion::BookRenderer> openHeld(const companion::testing::TemporaryFolder& folder,
        const companiontest::MiniEpub& book)
    {
        companiontest::writeMiniEpub(folder.path(), book);
        m_reader = openFolder(folder.string(), GetParam().idiom);
        if (!m_reader)
            return nullptr;
        holdAs(GetParam().orientation);
        settle();
        auto renderer = rendererOf(*m_reader);
        return renderer && renderer->isBookLoaded() ? renderer : nullptr;
    }

    std::shared_ptr<ReaderViewController> m_reader;
};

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
    auto renderer = openHeld(folder, book);
    ASSERT_TRUE(renderer);
    picture("held");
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

// A chapter made to try the page: notes in hsl() colours with dashed and dotted borders, a
// marked passage on a yellow block highlighted in yellow, a reference naming no character
// beside HTML's names and a windows-1252 number,
// a border wider than the screen and boxes a hundred and twenty deep. Every page keeps its
// boxes and words inside its margins, and the chapter's last words are reached.
TEST_P(BoxedChapterJourney, KeepsOddBoxesInsideThePage)
{
    std::string deep;
    for (int depth = 0; depth < 120; ++depth)
        deep += R"(<div class="deep">)";
    deep += "<p>Words a hundred and twenty boxes deep.</p>";
    for (int depth = 0; depth < 120; ++depth)
        deep += "</div>";
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<h1>Ferry Notes</h1><div class="dash"><p>The ferry leaves at noon from the east quay.</p></div>)"
                     R"(<div class="dot"><p>Tickets &#xZZZ; are sold &#0; at the caf&eacute; &mdash; 9&#150;5&hellip;</p></div>)"
                     R"(<div class="warn"><p>Mind the gap when boarding.</p></div>)"
                     R"(<div class="huge"><p>A border far wider than any screen.</p></div>)"
                         + deep + "<p>The last words of the chapter.</p>",
            "<style>.dash { color: hsl(210, 70%, 30%); border: 3px dashed hsl(210, 70%, 40%); padding: 8px; margin: 12px 0 } "
            ".dot { border: 12px dotted hsla(0, 80%, 45%, 1); padding: 8px; margin: 12px 0 } "
            ".warn { background-color: hsl(60, 100%, 50%); padding: 8px } .huge { border: 500px solid hsl(120, 40%, 40%) } "
            ".deep { margin: 3px; padding: 3px; border: 1px solid #999 }</style>") } };
    book.spine = { "one" };
    auto renderer = openHeld(folder, book);
    ASSERT_TRUE(renderer);
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const std::string& text = shown->layout->text();
    EXPECT_NE(text.find("are sold"), std::string::npos) << "the words after a bad reference";
    EXPECT_NE(text.find("caf\xC3\xA9 \xE2\x80\x94 9\xE2\x80\x93" "5\xE2\x80\xA6"), std::string::npos) << "the characters references name";

    // The marked passage, highlighted in the yellow of its block, is framed in a darker yellow,
    // just outside its line.
    const size_t marked = text.find("Mind the gap");
    ASSERT_NE(marked, std::string::npos);
    auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    const companion::TextRange words { units(marked), units(marked + 12) };
    auto highlight = std::make_shared<SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = shown->unitStart + words.start;
    highlight->endIndex = shown->unitStart + words.end;
    highlight->backgroundColor = "#FFFF00";
    renderer->drawHighlights({ highlight }, 0);
    settle();
    const auto lines = shown->layout->lineRectsForRange(words);
    ASSERT_FALSE(lines.empty());
    const ui::Size pageSize = shown->layout->pageSize();
    const ui::Size onView = renderer->pageView(0)->bounds().size;
    const ui::Point lineTop { lines.front().midX() * onView.width / pageSize.width,
        (lines.front().minY() - 2.5) * onView.height / pageSize.height };
    const auto edge = companiontest::paintedAt(*renderer, 0, lineTop);
    EXPECT_LT(edge[0] + edge[1] + edge[2], 450) << edge[0] << "," << edge[1] << "," << edge[2];

    // Page by page to the chapter's end: boxes and words inside the margins.
    bool lastWordsShown = false;
    for (int turned = 0; turned < 12 && !lastWordsShown; ++turned) {
        picture("page-" + std::to_string(turned));
        auto page = renderer->shownPageLayout(0);
        ASSERT_TRUE(page);
        const auto& layout = *page->layout;
        const auto& insets = layout.style().insets;
        const double right = layout.style().columnWidth > 0 ? layout.pageSize().width : layout.pageSize().width - insets.right;
        const double bottom = layout.pageSize().height - insets.bottom;
        for (const auto& drawn : layout.blockBoxes()) {
            EXPECT_GE(drawn.rect.minX(), insets.left - 0.01);
            EXPECT_LE(drawn.rect.maxX(), right + 0.01);
            EXPECT_GE(drawn.rect.minY(), insets.top - 0.01);
            EXPECT_LE(drawn.rect.maxY(), bottom + 0.01);
        }
        for (const auto& run : layout.runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.01);
        lastWordsShown = layout.text().find("last words of the chapter") != std::string::npos;
        if (!lastWordsShown) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
    }
    EXPECT_TRUE(lastWordsShown);
}

INSTANTIATE_TEST_SUITE_P(Holdings, BoxedChapterJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
