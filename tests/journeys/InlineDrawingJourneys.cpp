// A flowing chapter holding svg drawings among its paragraphs (a chart set apart in the middle
// of its column, a small mark inside a sentence), opened from the launcher on every held
// device: each is drawn whole where it stands, its shapes in their colours and its own words in
// the drawing, never in the chapter's text.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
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

class InlineDrawingJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The book in the folder opened as held, a picture of its first page taken.
    struct Shown {
        std::shared_ptr<ReaderViewController> reader;
        std::shared_ptr<companion::BookRenderer> renderer;
        int64_t page = 0;
        std::shared_ptr<const companion::PageTextLayout> layout;
    };
    Shown openChapter(const std::string& folder, const std::string& step)
    {
        Shown shown;
        shown.reader = openFolder(folder, GetParam().idiom);
        if (!shown.reader)
            return shown;
        holdAs(GetParam().orientation);
        settle();
        picture(step);
        shown.renderer = std::dynamic_pointer_cast<companion::BookRenderer>(shown.reader->rendererView());
        if (!shown.renderer || !shown.renderer->isBookLoaded())
            return shown;
        shown.page = shown.renderer->getActivePages().front().fileIndex;
        if (auto layout = shown.renderer->shownPageLayout(shown.page))
            shown.layout = layout->layout;
        return shown;
    }

    // The colour painted at a point of a drawing (in its viewBox's units) whose box is `box`.
    static std::array<int, 3> paintedInDrawing(const Shown& shown, const ui::Rect& box, ui::Size viewBox, ui::Point at)
    {
        const ui::Size pageSize = shown.layout->pageSize();
        const ui::Size onScreen = shown.renderer->pageView(shown.page)->bounds().size;
        return companiontest::paintedAt(*shown.renderer, shown.page,
            { (box.minX() + at.x * box.width() / viewBox.width) * onScreen.width / pageSize.width,
                (box.minY() + at.y * box.height() / viewBox.height) * onScreen.height / pageSize.height });
    }
};

bool nearColour(std::array<int, 3> got, std::array<int, 3> want)
{
    for (size_t index = 0; index < 3; ++index)
        if (std::abs(got[index] - want[index]) > 4)
            return false;
    return true;
}

TEST_P(InlineDrawingJourney, AnSvgInAChapterIsDrawnWholeWhereItStands)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>The water rose along the harbour wall, as the chart shows.</p>)"
                     R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                     R"( style="display: block; margin: 1em auto" width="240" height="160" viewBox="0 0 240 160">)"
                     R"(<title>The tide chart</title><rect width="240" height="160" fill="#e8d8a0"/>)"
                     R"(<rect x="20" y="60" width="80" height="100" fill="#c02020"/>)"
                     R"(<circle cx="170" cy="60" r="40" fill="#2060c0"/>)"
                     R"(<text x="120" y="150" font-size="20" text-anchor="middle" fill="#000">HIGHWATER</text>)"
                     R"(<image x="130" y="110" width="80" height="20" preserveAspectRatio="none" xlink:href="band.png"/></svg>)"
                     R"(<p>At the mark <svg xmlns="http://www.w3.org/2000/svg" width="30" height="16">)"
                     R"(<rect width="30" height="16" fill="#20a040"/></svg> the boats could come in.</p>)"));
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/band.png", 80, 20, 0.5, 0.1, 0.6);

    const Shown opened = openChapter(folder.string(), "chapter");
    ASSERT_TRUE(opened.layout);
    const auto* layout = opened.layout.get();
    EXPECT_EQ(layout->text().find("HIGHWATER"), std::string::npos) << "the drawing's words are not prose";
    EXPECT_EQ(layout->text().find("tide chart"), std::string::npos);
    ASSERT_EQ(layout->pictureBoxes().size(), 2u) << "each svg one picture";
    const ui::Rect chart = layout->pictureBoxes()[0].rect, mark = layout->pictureBoxes()[1].rect;
    EXPECT_NEAR(chart.width() / chart.height(), 240.0 / 160.0, 0.01);
    const auto& style = layout->style();
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left
        - style.insets.right;
    EXPECT_NEAR(chart.midX(), columnLeft + columnWidth / 2, 1.5) << "in the middle of its column";
    EXPECT_GT(mark.minY(), chart.maxY()) << "the mark in the sentence after the chart";

    auto inChart = [&](double x, double y) { return paintedInDrawing(opened, chart, { 240, 160 }, { x, y }); };
    EXPECT_TRUE(nearColour(inChart(60, 110), { 0xc0, 0x20, 0x20 })) << "the red bar";
    EXPECT_TRUE(nearColour(inChart(170, 50), { 0x20, 0x60, 0xc0 })) << "the blue circle";
    EXPECT_TRUE(nearColour(inChart(10, 10), { 0xe8, 0xd8, 0xa0 })) << "the chart's ground";
    EXPECT_TRUE(nearColour(inChart(170, 120), { 128, 26, 153 })) << "the picture the chart names, at its place";
    EXPECT_TRUE(nearColour(paintedInDrawing(opened, mark, mark.size, { mark.width() / 2, mark.height() / 2 }), { 0x20, 0xa0, 0x40 }))
        << "the mark in its line";
}

// The chapter's own sheets colour its drawings' shapes, as a page's do: a class styled in
// the chapter's <style> and one in its linked sheet.
TEST_P(InlineDrawingJourney, AnSvgsShapesTakeTheChaptersRules)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>The buoys marked the channel, red to port and green to starboard.</p>)"
                     R"(<svg xmlns="http://www.w3.org/2000/svg" style="display: block; margin: 1em auto" width="240")"
                     R"( height="120" viewBox="0 0 240 120"><rect width="240" height="120" fill="#f4f0e0"/>)"
                     R"(<circle class="mark" cx="60" cy="60" r="40"/><circle class="buoy" cx="180" cy="60" r="40"/></svg>)"
                     R"(<p>Between them the water was deep enough.</p>)",
            R"(<link rel="stylesheet" href="chart.css"/><style>.mark { fill: #c00; }</style>)"));
    book.items.emplace_back("css", "chart.css", "text/css", "svg .buoy { fill: #008040; stroke: #003020; stroke-width: 6; }");
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    const Shown opened = openChapter(folder.string(), "styled-drawing");
    ASSERT_TRUE(opened.layout);
    ASSERT_EQ(opened.layout->pictureBoxes().size(), 1u);
    const ui::Rect chart = opened.layout->pictureBoxes()[0].rect;
    auto inChart = [&](double x, double y) { return paintedInDrawing(opened, chart, { 240, 120 }, { x, y }); };
    EXPECT_TRUE(nearColour(inChart(60, 60), { 0xcc, 0, 0 })) << "the circle the chapter's <style> fills";
    EXPECT_TRUE(nearColour(inChart(180, 60), { 0, 0x80, 0x40 })) << "the circle the linked sheet fills";
    EXPECT_TRUE(nearColour(inChart(180, 21), { 0, 0x30, 0x20 })) << "and strokes";
    EXPECT_TRUE(nearColour(inChart(120, 10), { 0xf4, 0xf0, 0xe0 })) << "the chart's own ground";
}

INSTANTIATE_TEST_SUITE_P(Holdings, InlineDrawingJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
