// Details of a flowing chapter as its book sets them, opened from the launcher on every held
// device: a picture set between auto margins stands in the middle of the column, a highlight the
// reader makes across the words round a small picture keeps the words as they read (the
// picture by its alt text; the host's theme offers colours), and an opening paragraph's first
// letter set large, bold and red (::first-letter) stands raised on the first line in its
// colour, the words after it in the reader's type; a listing in pre keeps its lines and the
// indent of each, blank on the screen before its words; a heading the book styles only for
// screens (@media screen) stands centred in its colour, its rules for print left unread.

#include "journeys/HeldDevices.h"
#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TestPictures.h"
#include "companion/renderer/TextFaces.h"
#include "companion/store/TemporaryFolder.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class AuthoredDetailJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The reader's first page on screen and its layout (none if the book did not open).
    struct Shown {
        std::shared_ptr<companion::BookRenderer> renderer;
        int64_t page = 0;
        std::shared_ptr<const companion::PageTextLayout> layout;
    };
    Shown shownPageOf(ReaderViewController& reader)
    {
        Shown shown;
        shown.renderer = rendererOf(reader);
        if (!shown.renderer || !shown.renderer->isBookLoaded() || shown.renderer->getActivePages().empty())
            return shown;
        shown.page = shown.renderer->getActivePages().front().fileIndex;
        if (auto page = shown.renderer->shownPageLayout(shown.page))
            shown.layout = page->layout;
        return shown;
    }
};

TEST_P(AuthoredDetailJourney, ACentredPictureAndAHighlightThatReadsTheSmallOnesAltText)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Harbour <img src="gull.png" width="20" height="20" alt="a gull"/> pictures before the quay.</p>)"
                     R"(<img src="flag.png" style="display: block; width: 50%; margin: 0.5em auto" alt="a flag"/>)"
                     R"(<p>After the flag the boats came in.</p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/gull.png", 20, 20, 0.3, 0.3, 0.3);
    companiontest::writeColourPicture(folder.path() / "OEBPS/flag.png", 120, 60, 0.8, 0.1, 0.1);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    Shown shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout);
    const auto& renderer = shown.renderer;
    const int64_t page = shown.page;
    const auto* layout = shown.layout.get();
    const auto boxes = layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const ui::Rect flag = boxes.back().rect;
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(flag.midX(), columnLeft + columnWidth / 2, 1.5) << "in the middle of its column";
    EXPECT_NEAR(flag.width(), columnWidth / 2, 1.5);

    // On the screen: the flag's red where the column's middle is, the page's ground where
    // its left edge would be if it stood at the margin.
    const ui::Size pageSize = layout->pageSize();
    const ui::Rect onScreen = renderer->pageView(page)->convertRectTo(renderer->pageView(page)->bounds(), nullptr);
    auto screenPoint = [&](double x, double y) {
        return ui::Point { onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + y * onScreen.height() / pageSize.height };
    };
    auto middle = windowPixelAt(screenPoint(flag.midX(), flag.midY()));
    ASSERT_TRUE(middle) << "no picture of the screen";
    EXPECT_NEAR(middle->redComponent(), 0.8, 0.03) << "the flag in the middle of the column";
    auto margin = windowPixelAt(screenPoint(columnLeft + 3, flag.midY()));
    ASSERT_TRUE(margin);
    EXPECT_GT(margin->greenComponent(), 0.5) << "no flag at the column's left edge";

    // The reader picks the words round the gull and a colour: the highlight kept in the
    // store reads the gull by its alt text.
    // Selected and highlighted, the mark is one band over the line, the gull inside it: no
    // page ground shows round the gull.
    const ui::Rect gull = boxes.front().rect;
    std::optional<ui::Rect> line; // the gull's line, as its first word stands in it
    for (const auto& run : layout->runs()) {
        if (layout->text().compare(run.byteStart, 7, "Harbour") == 0)
            line = run.rect;
    }
    ASSERT_TRUE(line);
    ASSERT_GT(gull.minY() - line->minY(), 0.5) << "the gull is lower than its line";
    auto markedRoundTheGull = [&](const char* state) {
        SCOPED_TRACE(state);
        const WindowPicture shownNow;
        for (const ui::Point& at : { ui::Point { gull.midX(), (line->minY() + gull.minY()) / 2 },
                 ui::Point { gull.midX(), (gull.maxY() + line->maxY()) / 2 }, ui::Point { gull.minX() - 2, gull.midY() },
                 ui::Point { gull.maxX() + 2, gull.midY() } }) {
            auto pixel = shownNow.at(screenPoint(at.x, at.y));
            ASSERT_TRUE(pixel);
            EXPECT_LT(std::min({ pixel->redComponent(), pixel->greenComponent(), pixel->blueComponent() }), 0.95)
                << "page ground at " << at.x << ", " << at.y;
        }
    };
    ASSERT_TRUE(renderer->selectWords(page, 1, 2));
    settle();
    auto popup = reader->highlightRoad().highlightView();
    ASSERT_TRUE(popup && popup->window());
    picture("selected");
    markedRoundTheGull("selected");
    auto colour = highlightPopupButton(*reader, std::nullopt);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));
    picture("highlighted");
    markedRoundTheGull("highlighted");
    auto stored = reader->context().dbManager->highlightBookID("1001", reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->text, "Harbour a gull pictures");
}

TEST_P(AuthoredDetailJourney, TheOpeningLetterStandsLargeInItsColour)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p class="opening">Once the tide had turned the boats came in one by one.</p>)"
                                    R"(<p>Nobody spoke of the bridge.</p>)",
            "<style>p.opening::first-letter { font-size: 3em; font-weight: bold; color: #b00000; float: left }</style>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    Shown shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout);
    const auto& renderer = shown.renderer;
    const int64_t page = shown.page;
    const auto* layout = shown.layout.get();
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
    const WindowPicture shownNow;
    for (double x = letter.minX(); x < letter.maxX() && !red; x += 1) {
        auto pixel = shownNow.at({ onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + letter.midY() * onScreen.height() / pageSize.height });
        red = pixel && pixel->redComponent() > 0.55 && pixel->greenComponent() < 0.25;
    }
    EXPECT_TRUE(red) << "the letter's strokes in red";
}

TEST_P(AuthoredDetailJourney, AListingKeepsItsLinesAndTheirIndents)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter("<p>The harbour master's tally:</p><pre>\nboats:\n        moored\n    sailing\n</pre><p>So it ran.</p>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    Shown shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout);
    picture("listing");
    const auto* layout = shown.layout.get();
    std::map<std::string, ui::Rect> words;
    for (const auto& run : layout->runs())
        words.emplace(layout->text().substr(run.byteStart, run.byteEnd - run.byteStart), run.rect);
    ASSERT_TRUE(words.contains("boats:") && words.contains("moored") && words.contains("sailing"));
    const ui::Rect boats = words.at("boats:"), moored = words.at("moored"), sailing = words.at("sailing");
    EXPECT_LT(boats.maxY(), moored.minY() + 0.5) << "each line of the listing a line of its own";
    EXPECT_LT(moored.maxY(), sailing.minY() + 0.5);
    const double indent = sailing.minX() - boats.minX();
    EXPECT_GT(indent, 0) << "four spaces kept";
    EXPECT_NEAR(moored.minX() - boats.minX(), 2 * indent, 0.5) << "eight spaces twice as deep";

    // On the screen: nothing drawn in the indent before "moored", the word's ink after it.
    const ui::Size pageSize = layout->pageSize();
    const auto& renderer = shown.renderer;
    const ui::Rect onScreen = renderer->pageView(shown.page)->convertRectTo(renderer->pageView(shown.page)->bounds(), nullptr);
    const WindowPicture shownNow;
    auto pixelAt = [&](double x, double y) {
        return shownNow.at({ onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + y * onScreen.height() / pageSize.height });
    };
    auto ground = pixelAt(boats.minX() + 0.5, moored.midY());
    ASSERT_TRUE(ground) << "no picture of the screen";
    auto differs = [&](const std::optional<ui::Color>& pixel) {
        return pixel && std::abs(pixel->redComponent() - ground->redComponent()) + std::abs(pixel->greenComponent() - ground->greenComponent())
                + std::abs(pixel->blueComponent() - ground->blueComponent())
            > 0.3;
    };
    bool inkInIndent = false;
    for (double x = boats.minX(); x < moored.minX() - 1; x += 1)
        inkInIndent = inkInIndent || differs(pixelAt(x, moored.midY()));
    EXPECT_FALSE(inkInIndent) << "the indent is blank";
    bool inkOfWord = false;
    for (double x = moored.minX(); x < moored.maxX() && !inkOfWord; x += 0.5)
        inkOfWord = differs(pixelAt(x, moored.midY()));
    EXPECT_TRUE(inkOfWord) << "the word drawn after its indent";
}

TEST_P(AuthoredDetailJourney, AHeadingStyledForScreensStandsCentredInItsColour)
{
    // The book styles its heading only inside a block for screens; a block for print, later
    // in the sheet, would set it to the right in green.
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter("<h1>Harbour</h1><p>The boats came in one by one as the tide turned.</p>",
            "<style>@media screen { h1 { text-align: center; color: #b00000 } } "
            "@media print { h1 { text-align: right; color: #00a000 } }</style>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    Shown shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout);
    picture("screen heading");
    const auto* layout = shown.layout.get();
    std::optional<ui::Rect> heading;
    for (const auto& run : layout->runs()) {
        if (layout->text().compare(run.byteStart, run.byteEnd - run.byteStart, "Harbour") == 0)
            heading = run.rect;
    }
    ASSERT_TRUE(heading);
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(heading->midX(), columnLeft + columnWidth / 2, 1.5) << "centred in its column";

    // On the screen the heading's strokes are the book's red, none of print's green.
    const ui::Size pageSize = layout->pageSize();
    const auto& renderer = shown.renderer;
    const ui::Rect onScreen = renderer->pageView(shown.page)->convertRectTo(renderer->pageView(shown.page)->bounds(), nullptr);
    std::vector<ui::Point> across;
    for (double x = heading->minX(); x < heading->maxX(); x += 0.5)
        across.push_back({ onScreen.minX() + x * onScreen.width() / pageSize.width,
            onScreen.minY() + heading->midY() * onScreen.height() / pageSize.height });
    bool red = false, green = false;
    for (const auto& pixel : windowPixelsAt(across)) {
        ASSERT_TRUE(pixel) << "no picture of the screen";
        red = red || (pixel->redComponent() > 0.55 && pixel->greenComponent() < 0.25);
        green = green || (pixel->greenComponent() > 0.45 && pixel->redComponent() < 0.25);
    }
    EXPECT_TRUE(red) << "the heading's strokes in red";
    EXPECT_FALSE(green) << "no rule for print applied";
}

INSTANTIATE_TEST_SUITE_P(Holdings, AuthoredDetailJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
