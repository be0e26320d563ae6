// A flowing chapter's blocks set to a width of their own and pictures and letters floated to a
// side, opened from the launcher on every held device: a block of 60 % between auto margins
// stands in the middle of the column with its background; a picture floated right stands at
// the column's right edge with the words beside it, and under it they take the whole width
// again; an opening letter floated left takes three lines with the text wrapping beside it; a
// highlight across the words beside the picture keeps the words; closed on a later page and
// opened again, the reader is on that page.

#include "journeys/HeldDevices.h"
#include "journeys/HighlightPopupItems.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class FloatWidthJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    std::shared_ptr<ReaderViewController> openBook(const std::string& chapter)
    {
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", chapter } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(m_folder.path(), book);
        companiontest::writeColourPicture(m_folder.path() / "OEBPS/buoy.png", 80, 120, 0.85, 0.1, 0.1);
        return openFolderHeld(m_folder.string(), GetParam().idiom, GetParam().orientation);
    }

    // The pixels on the screen at points of page `page`'s layout, from one picture of it.
    std::vector<std::optional<ui::Color>> pixelsOnPage(
        companion::BookRenderer& renderer, int64_t page, const std::vector<ui::Point>& points)
    {
        const ui::Size pageSize = renderer.shownPageLayout(page)->layout->pageSize();
        const ui::Rect onScreen
            = renderer.pageView(page)->convertRectTo(renderer.pageView(page)->bounds(), nullptr);
        std::vector<ui::Point> onWindow;
        for (const auto& at : points)
            onWindow.push_back({ onScreen.minX() + at.x * onScreen.width() / pageSize.width,
                onScreen.minY() + at.y * onScreen.height() / pageSize.height });
        return windowPixelsAt(onWindow);
    }
    std::optional<ui::Color> pixelOnPage(companion::BookRenderer& renderer, int64_t page, ui::Point at)
    {
        return pixelsOnPage(renderer, page, { at }).front();
    }

    // The reader closed (back to the shelf, its position stored) and the book opened again
    // with a new launcher, as the device is held.
    std::shared_ptr<ReaderViewController> closeAndReopen(std::shared_ptr<ReaderViewController> reader)
    {
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        reader.reset();
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        return openFolderHeld(m_folder.string(), GetParam().idiom, GetParam().orientation);
    }

    companion::testing::TemporaryFolder m_folder;
};

std::string wordsAbout(int count)
{
    static const char* const words[]
        = { "the", "harbour", "lights", "came", "on", "one", "after", "another", "along", "quay" };
    std::string text;
    for (int word = 0; word < count; ++word)
        text += std::string(words[word % 10]) + " ";
    return text;
}

// The left edge and width of the page's text column.
std::pair<double, double> columnOf(const companion::PageTextLayout& layout)
{
    const auto& style = layout.style();
    return { style.columnLefts[0] + style.insets.left,
        (style.columnWidth > 0 ? style.columnWidth : layout.pageSize().width) - style.insets.left
            - style.insets.right };
}

TEST_P(FloatWidthJourney, ACentredBlockAndADropCapital)
{
    auto reader = openBook(xhtmlChapter(R"(<p class="opening">Evening fell over the harbour. )"
            + wordsAbout(40) + "</p>"
            + R"(<div class="note"><p>A note set in the middle of the page, in a block of sixty percent.</p></div>)",
        "<style>p.opening::first-letter { float: left; font-size: 3em; font-weight: bold; margin-right: 4px }"
        ".note { width: 60%; margin: 1em auto; background: #ffd24d }</style>"));
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    picture("block-and-letter");
    const int64_t page = renderer->getActivePages().front().fileIndex;
    auto shown = renderer->shownPageLayout(page);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const auto& style = layout.style();
    const auto column = columnOf(layout);
    const double columnLeft = column.first, columnWidth = column.second;
    const std::string& text = layout.text();

    // The block: 60 % of the column in its middle, its background drawn there and not at the
    // column's edge.
    auto blocks = layout.blockBoxes();
    ASSERT_EQ(blocks.size(), 1u);
    const ui::Rect block = blocks[0].rect;
    EXPECT_NEAR(block.width(), columnWidth * 0.6, 1);
    EXPECT_NEAR(block.midX(), columnLeft + columnWidth / 2, 1);
    auto inside = pixelOnPage(*renderer, page, { block.minX() + 3, block.minY() + 2 });
    ASSERT_TRUE(inside) << "no picture of the screen";
    EXPECT_NEAR(inside->blueComponent(), 0.3, 0.08) << "the block's yellow";
    auto outside = pixelOnPage(*renderer, page, { columnLeft + 2, block.minY() + 2 });
    ASSERT_TRUE(outside);
    EXPECT_GT(outside->blueComponent(), 0.6) << "the page's ground beside the block";

    // The opening letter: about three lines high at the column's left, drawn there, the
    // words beside it and under it at the column's edge again.
    std::optional<companion::PageTextLayout::Run> letter;
    for (const auto& run : layout.runs()) {
        if (run.byteStart == 0)
            letter = run;
    }
    ASSERT_TRUE(letter);
    EXPECT_EQ(text.substr(letter->byteStart, letter->byteEnd - letter->byteStart), "E");
    EXPECT_NEAR(letter->rect.minX(), columnLeft, 1);
    EXPECT_GT(letter->rect.height(), 2.5 * style.lineHeight);
    bool ink = false;
    for (double x = letter->rect.minX(); x < letter->rect.maxX() && !ink; x += 0.5) {
        auto pixel = pixelOnPage(*renderer, page, { x, letter->rect.midY() });
        ink = pixel && pixel->greenComponent() < 0.4;
    }
    EXPECT_TRUE(ink) << "the letter drawn in its place";
    bool under = false;
    for (const auto& run : layout.runs()) {
        if (run.byteStart == 0 || run.byteStart >= text.find("A note"))
            continue;
        if (run.rect.minY() < letter->rect.maxY() - 1)
            EXPECT_GE(run.rect.minX(), letter->rect.maxX() + 3)
                << text.substr(run.byteStart, run.byteEnd - run.byteStart);
        else
            under = under || std::abs(run.rect.minX() - columnLeft) < 1;
    }
    EXPECT_TRUE(under);
}

// A drop capital under the book's line heights takes the lines they give it (3.2 ems at a
// line height of 1 over lines of 1.6: two), its capital's top level with the capitals of the
// first line beside it.
TEST_P(FloatWidthJourney, ADropCapitalTakesTheBooksLinesItsTopLevelWithTheFirstLine)
{
    auto reader = openBook(xhtmlChapter(R"(<p class="opening">THE HARBOUR LIGHTS came on. )" + wordsAbout(60) + "</p>",
        "<style>p { line-height: 1.6 } p.opening::first-letter { float: left; font-size: 3.2em; line-height: 1;"
        " color: #aa0000; margin-right: 3px }</style>"));
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    picture("drop-capital-lines");
    const int64_t page = renderer->getActivePages().front().fileIndex;
    auto shown = renderer->shownPageLayout(page);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const auto& style = layout.style();
    const auto runs = layout.runs();
    ASSERT_GE(runs.size(), 2u);
    const auto& letter = runs[0];
    ASSERT_EQ(layout.text().substr(letter.byteStart, letter.byteEnd - letter.byteStart), "T");
    EXPECT_NEAR(letter.rect.height(), 2 * style.lineHeight, 0.5) << "two of the reader's lines";
    // The first row of ink from the top of a stretch of the page (by points).
    auto firstInk = [&](const ui::Rect& area, auto&& isInk) -> std::optional<double> {
        std::vector<ui::Point> points;
        for (double y = area.minY(); y < area.maxY(); y += 0.5) {
            for (double x = area.minX(); x < area.maxX(); x += 1)
                points.push_back({ x, y });
        }
        const auto pixels = pixelsOnPage(*renderer, page, points);
        for (size_t at = 0; at < points.size(); ++at) {
            if (pixels[at] && isInk(*pixels[at]))
                return points[at].y;
        }
        return std::nullopt;
    };
    const ui::Rect capital { { letter.rect.minX(), letter.rect.minY() - style.lineHeight },
        { letter.rect.width(), letter.rect.height() + style.lineHeight } };
    const auto capitalTop = firstInk(capital, [](const ui::Color& c) { return c.redComponent() > 0.5 && c.greenComponent() < 0.3; });
    const auto& firstWords = runs[1];
    ASSERT_EQ(layout.text().substr(firstWords.byteStart, 2), "HE");
    const ui::Rect words { { firstWords.rect.minX(), firstWords.rect.minY() },
        { firstWords.rect.width(), firstWords.rect.height() } };
    const auto wordsTop = firstInk(words, [](const ui::Color& c) { return c.redComponent() + c.greenComponent() + c.blueComponent() < 1.2; });
    ASSERT_TRUE(capitalTop && wordsTop);
    EXPECT_NEAR(*capitalTop, *wordsTop, 1.5) << "the capital's top level with the first line's capitals";
}

TEST_P(FloatWidthJourney, AFloatedPictureWithTheWordsBesideItAndAHighlightAcrossThem)
{
    auto reader = openBook(xhtmlChapter(
        R"(<p>Out along quay <img src="buoy.png" alt="a red buoy" style="float: right; width: 80px; margin: 0 0 6px 10px"/>Beside the buoy )"
        + wordsAbout(150) + "</p><p>" + wordsAbout(400) + "</p>"));
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    picture("float");
    const int64_t page = renderer->getActivePages().front().fileIndex;
    auto shown = renderer->shownPageLayout(page);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const auto& style = layout.style();
    const auto column = columnOf(layout);
    const double columnLeft = column.first, columnWidth = column.second;
    const std::string& text = layout.text();

    // The buoy at the column's right edge, the words beside it on its left, and under it the
    // whole width again.
    auto pictures = layout.pictureBoxes();
    ASSERT_EQ(pictures.size(), 1u);
    const ui::Rect buoy = pictures[0].rect;
    EXPECT_NEAR(buoy.maxX(), columnLeft + columnWidth, 1);
    EXPECT_NEAR(buoy.width(), 80, 1);
    auto red = pixelOnPage(*renderer, page, { buoy.midX(), buoy.midY() });
    ASSERT_TRUE(red);
    EXPECT_GT(red->redComponent(), 0.7);
    EXPECT_LT(red->greenComponent(), 0.25) << "the buoy drawn at its side";
    const size_t besideStart = text.find("Out along quay");
    ASSERT_NE(besideStart, std::string::npos);
    size_t wordsBeside = 0;
    bool wholeWidthUnder = false;
    for (const auto& run : layout.runs()) {
        // (A turned tablet's second column is another page.)
        if (run.byteStart < besideStart || run.byteStart >= style.secondColumnAt)
            continue;
        if (run.rect.minY() < buoy.maxY()) {
            ++wordsBeside;
            EXPECT_LE(run.rect.maxX(), buoy.minX() - 9);
        } else if (run.rect.maxX() > buoy.minX() + 1) {
            wholeWidthUnder = true;
        }
    }
    EXPECT_GE(wordsBeside, 3u);
    if (buoy.maxY() + 3 * style.lineHeight < layout.pageSize().height - style.insets.bottom)
        EXPECT_TRUE(wholeWidthUnder) << "the lines under the buoy run to the column's edge";

    // A highlight across the buoy's neighbours: its text reads the words (the buoy by its alt
    // text), and its marks lie on the words' lines, not over the buoy's height.
    const std::string across = "along quay \xEF\xBF\xBC"
                               "Beside the buoy";
    ASSERT_NE(text.find(across), std::string::npos);
    ASSERT_TRUE(renderer->selectText(page, across));
    settle();
    ASSERT_TRUE(renderer->selection());
    const companion::TextRange selected = renderer->selection()->range;
    auto colour = highlightPopupButton(*reader, std::nullopt);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(tapAndSettle(*colour));
    picture("float-highlighted");
    auto stored = reader->context().dbManager->highlightBookID("1001", reader->user()->numericUserID());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->text, "along quay a red buoy Beside the buoy");
    for (const auto& rect : layout.lineRectsForRange(selected)) {
        if (rect == buoy)
            continue; // the buoy marked where it stands
        EXPECT_LE(rect.height(), style.lineHeight * 1.5) << "a line's mark, not the buoy's height";
        EXPECT_LE(rect.maxX(), buoy.minX() + 0.5) << "the marks stay beside the buoy";
    }

    // Turned to the next page, closed and opened again: the same page, the same words.
    renderer->clearSelection();
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    const std::string position = renderer->getCurrentCFI();
    auto next = renderer->shownPageLayout(renderer->getActivePages().front().fileIndex);
    ASSERT_TRUE(next);
    const std::string nextText = next->layout->text();
    EXPECT_EQ(nextText.find("Out along quay"), std::string::npos) << "the next page";
    renderer.reset();
    reader = closeAndReopen(std::move(reader));
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer);
    picture("float-reopened");
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    auto reopened = renderer->shownPageLayout(renderer->getActivePages().front().fileIndex);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->layout->text(), nextText);
}

// Pictures floated where they do not fit under their line: the words after each fill the
// page to its foot at the column's whole width, and the picture stands whole at the top of
// the next page (or column), the words there beside it; closed on such a page and opened
// again, the reader is on that page with the picture at its top.
TEST_P(FloatWidthJourney, AFloatedPictureThatDoesNotFitOpensTheNextPage)
{
    std::string body;
    for (int paragraph = 0; paragraph < 12; ++paragraph)
        body += "<p>" + wordsAbout(40 + paragraph * 13 % 50) + R"(<img src="buoy.png" alt="buoy )" + std::to_string(paragraph)
            + R"(" style="float: right; width: 80px; height: 300px; margin: 0 0 6px 10px"/>)" + wordsAbout(90) + "</p>";
    auto reader = openBook(xhtmlChapter(body));
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    size_t carriedSeen = 0, carriedAwaySeen = 0;
    std::string position, carriedText;
    for (int turned = 0; turned < 30; ++turned) {
        const int64_t page = renderer->getActivePages().front().fileIndex;
        auto shown = renderer->shownPageLayout(page);
        ASSERT_TRUE(shown);
        const auto& layout = *shown->layout;
        const auto& style = layout.style();
        const double foot = layout.pageSize().height - style.insets.bottom;
        // A picture carried away leaves its column full to its foot.
        for (size_t away : style.carriedAway) {
            ++carriedAwaySeen;
            double lowest = 0;
            const bool second = away >= style.secondColumnAt;
            for (const auto& run : layout.runs()) {
                if ((run.byteStart >= style.secondColumnAt) == second)
                    lowest = std::max(lowest, run.rect.maxY());
            }
            EXPECT_GT(lowest, foot - 3 * style.lineHeight) << "the words after the picture reach the page's foot";
        }
        for (const auto& carried : style.carriedIn) {
            ++carriedSeen;
            if (carriedSeen == 1)
                picture("float-carried");
            // (The second column's picture stands at that column's top, past the page's text.)
            auto boxes = layout.pictureBoxes();
            auto box = std::find_if(boxes.begin(), boxes.end(), [&](const auto& shownBox) { return shownBox.picture == carried.picture; });
            ASSERT_NE(box, boxes.end());
            EXPECT_NEAR(box->rect.minY(), style.insets.top, 1) << "at the top of its page";
            // Whole: a page lower than the picture holds it scaled down to its height.
            const double bottom = layout.pageSize().height - style.insets.bottom;
            EXPECT_NEAR(box->rect.height(), std::min(300.0, bottom - style.insets.top), 1) << "whole";
            auto red = pixelOnPage(*renderer, page, { box->rect.midX(), box->rect.midY() });
            ASSERT_TRUE(red);
            EXPECT_GT(red->redComponent(), 0.7);
            EXPECT_LT(red->greenComponent(), 0.25) << "the picture drawn at the page's top";
            if (position.empty() && carried.column == 0) {
                position = renderer->getCurrentCFI();
                carriedText = layout.text();
            }
        }
        if (!position.empty() || !renderer->swipe(companion::RendererSwipe::Next))
            break;
        settle();
    }
    EXPECT_GE(carriedSeen, 1u);
    EXPECT_GE(carriedAwaySeen, 1u);
    if (position.empty())
        return; // (a turned tablet may carry each picture into its spread's second column only)

    // Closed on the page a picture opens and opened again there.
    renderer.reset();
    reader = closeAndReopen(std::move(reader));
    ASSERT_TRUE(reader);
    renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer);
    picture("float-carried-reopened");
    EXPECT_EQ(renderer->getCurrentCFI(), position);
    auto reopened = renderer->shownPageLayout(renderer->getActivePages().front().fileIndex);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->layout->text(), carriedText);
    EXPECT_FALSE(reopened->layout->style().carriedIn.empty()) << "the picture at its top again";
}

INSTANTIATE_TEST_SUITE_P(Holdings, FloatWidthJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
