// A flowing chapter's colours and block boxes as its CSS writes them: the text's colour, a
// block's background, border, padding and margin read from the sheet, the room they take on
// the page (the same in the layout and in the pages cut), and the painted page.

#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;
using Sides = std::array<double, 4>;

TEST(BlockBoxes, TheSheetGivesTheTextItsColourAndABlockItsBox)
{
    struct Case {
        const char* name;
        std::string markup;
        std::string head = {};
        // The box read (none when `boxes` is 0), and the colour of the word "word".
        size_t boxes = 1;
        uint32_t background = 0;
        Sides border {};
        uint32_t borderColor = 0;
        Sides padding {};
        Sides margin {};
        uint32_t wordColor = 0;
        lectoro::EPUBBorderStyle lineStyle = lectoro::EPUBBorderStyle::Solid;
    };
    const Case cases[] = {
        { "the border shorthand, padding and a background", R"x(<div style="border: 2px solid #c00; padding: 4px 8px; background-color: rgb(255, 255, 0)"><p>a word</p></div>)x",
            {}, 1, 0xFFFF00FF, { 2, 2, 2, 2 }, 0xCC0000FF, { 4, 8, 4, 8 } },
        { "longhands from a rule, the border in the text's colour", R"(<p class="note">a word</p>)",
            "<style>.note { color: navy; border-style: solid; border-width: 1px 3px; padding-left: 1em; margin: 0 10px 0 20px }</style>",
            1, 0, { 1, 3, 1, 3 }, 0x000080FF, { 0, 0, 0, 16 }, { 0, 10, 0, 20 }, 0x000080FF },
        { "one side's border, a named colour", R"(<blockquote style="border-left: thick double green">a word</blockquote>)", {}, 1, 0,
            { 0, 0, 0, 5 }, 0x008000FF },
        { "a border without a style draws none", R"(<p style="border-width: 4px; border-color: red">a word</p>)", {}, 0 },
        { "the colour is inherited, a span's own wins", R"(<div style="color: #0a0"><p>some <span style="color: #123456">word</span></p></div>)",
            {}, 0, 0, {}, 0, {}, {}, 0x123456FF },
        { "the colour passes to the block's text", R"x(<div style="color: rgba(0, 0, 255, 0.5)"><p>a word</p></div>)x", {}, 0, 0, {},
            0, {}, {}, 0x0000FF80 },
        { "the background shorthand's colour", R"x(<p style="background: #eee url(paper.png) repeat">a word</p>)x", {}, 1, 0xEEEEEEFF },
        { "an empty block draws no box", R"(<p>a word</p><div style="border: 1px solid"></div>)", {}, 0 },
        { "a colour not read keeps the text's", R"(<p style="color: bogus">a word</p>)", {}, 0 },
        { "hsl colours, a dashed border",
            R"x(<div style="border: 2px dashed hsl(0, 100%, 50%); background-color: hsla(240deg 100% 50% / 0.5); color: hsl(120 100% 25%)"><p>a word</p></div>)x",
            {}, 1, 0x0000FF80, { 2, 2, 2, 2 }, 0xFF0000FF, {}, {}, 0x008000FF, lectoro::EPUBBorderStyle::Dashed },
        { "a dotted side in a hue of another angle", R"x(<p style="border-left: 4px dotted hsl(0.5turn, 100%, 50%)">a word</p>)x", {},
            1, 0, { 0, 0, 0, 4 }, 0x00FFFFFF, {}, {}, 0, lectoro::EPUBBorderStyle::Dotted },
        { "a dotted style from its own property", R"(<p style="border: 1px solid red; border-style: dotted">a word</p>)", {}, 1, 0,
            { 1, 1, 1, 1 }, 0xFF0000FF, {}, {}, 0, lectoro::EPUBBorderStyle::Dotted },
        { "an hsl colour short of a part keeps the text's", R"x(<p style="color: hsl(120, 100%)">a word</p>)x", {}, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        ASSERT_EQ(extracted.boxes.size(), testCase.boxes);
        if (testCase.boxes) {
            const auto& box = extracted.boxes.front();
            EXPECT_EQ(extracted.text.substr(box.start, box.end - box.start), "a word");
            EXPECT_EQ(box.background, testCase.background);
            // Lengths at the medium size (16 pixels): those in ems follow the reader's text size.
            for (size_t side = 0; side < 4; ++side) {
                EXPECT_EQ(box.border[side] + box.borderEms[side] * 16, testCase.border[side]) << side;
                EXPECT_EQ(box.padding[side] + box.paddingEms[side] * 16, testCase.padding[side]) << side;
                EXPECT_EQ(box.margin[side] + box.marginEms[side] * 16, testCase.margin[side]) << side;
                if (box.border[side] > 0) {
                    EXPECT_EQ(box.borderColor[side], testCase.borderColor) << side;
                    EXPECT_EQ(box.borderStyle[side], testCase.lineStyle) << side;
                }
            }
        }
        const size_t word = extracted.text.find("word");
        uint32_t color = 0;
        for (const auto& run : extracted.colors) {
            if (run.start <= word && word < run.end)
                color = run.rgba;
        }
        EXPECT_EQ(color, testCase.wordColor);
    }
}

// hsl() as a browser reads it: the hue an angle (a bare number in degrees, or deg, grad, rad,
// turn, turning round), saturation and lightness percentages held to 0...100, alpha a number
// or a percentage; with commas or without, hsla() the same.
TEST(BlockBoxes, HslColoursAreReadAsABrowserReadsThem)
{
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        { "hsl(0, 100%, 50%)", 0xFF0000FF },
        { "hsl(120deg 100% 50%)", 0x00FF00FF },
        { "hsl(-120, 100%, 50%)", 0x0000FFFF },
        { "hsl(480, 100%, 50%)", 0x00FF00FF },
        { "hsl(200grad, 100%, 50%)", 0x00FFFFFF },
        { "hsl(3.14159rad 100% 50%)", 0x00FFFFFF },
        { "hsl(30, 100%, 50%)", 0xFF8000FF },
        { "hsl(0, 0%, 50%)", 0x808080FF },
        { "hsl(0, 150%, 120%)", 0xFFFFFFFF },
        { "hsla(60, 100%, 50%, 0.25)", 0xFFFF0040 },
        { "hsl(60 100% 50% / 50%)", 0xFFFF0080 },
        { "hsla(60, 100%, 50%, 2)", 0xFFFF00FF },
        { "hsl(60 100% 50)", 0xFFFF00FF },
        { "hsl(60px, 100%, 50%)", std::nullopt },
        { "hsl(60, 100%)", std::nullopt },
        { "hsl(60, 100%, 50%, 1, 1)", std::nullopt },
        { "hsl(a, b, c)", std::nullopt },
        { "rgb(255, 0, 0)", 0xFF0000FF },
        { "rgba(0 0 255 / 25%)", 0x0000FF40 },
        { "rgb(10em, 0, 0)", std::nullopt },
    };
    for (const auto& [written, read] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(companion::cssColor(written), read);
    }
}

// The boxes of a chapter of many boxed paragraphs, cut into pages: each page laid out on its
// own sets every line where the whole chapter's layout put it relative to the page's first,
// so the pages cut hold the lines the page shows, boxes and all.
TEST(BlockBoxes, PagesCutHoldTheLinesTheirLayoutSetsInsideTheBoxes)
{
    std::string body;
    for (int paragraph = 0; paragraph < 30; ++paragraph) {
        body += paragraph % 3 == 0
            ? R"(<div class="box"><p>Words of a boxed paragraph long enough to wrap over several lines of the page here</p><p>And its second paragraph</p></div>)"
            : R"(<p>Plain words between the boxes that run on for a line or two of the page</p>)";
    }
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        body, "<style>.box { border: 3px solid #333; padding: 14px 30px; margin: 24px 10px; background: #ddf }</style>"));
    ASSERT_EQ(extracted.boxes.size(), 10u);
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    lectoro::EPUBChapterContent content;
    content.boxes = extracted.boxes;
    auto pages = companion::paginateText(extracted.text, layout, content);
    auto plainPages = companion::paginateText(extracted.text, layout);
    EXPECT_GT(pages.count(), plainPages.count()) << "the boxes take room";
    companion::PageTextStyle style = layout.textStyle();
    style.boxes = extracted.boxes;
    const double bottom = layout.pageSize.height - layout.insets.bottom;
    const double columnLeft = layout.insets.left, columnRight = layout.pageSize.width - layout.insets.right;
    size_t boxesDrawn = 0;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        auto [start, end] = pages.range(index);
        companion::PageTextLayout page(
            extracted.text.substr(start, end - start), layout.pageSize, style.forRange(start, end, extracted.text));
        for (const auto& run : page.runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.5);
        for (const auto& drawn : page.blockBoxes()) {
            ++boxesDrawn;
            // Inside the column, round its words, which keep clear of its border and padding.
            EXPECT_NEAR(drawn.rect.minX(), columnLeft + 10, 0.01);
            EXPECT_NEAR(drawn.rect.maxX(), columnRight - 10, 0.01);
            const auto& box = page.style().boxes[drawn.box];
            for (const auto& run : page.runs()) {
                if (run.byteStart < box.start || run.byteStart >= box.end)
                    continue;
                EXPECT_GE(run.rect.minX(), drawn.rect.minX() + 33 - 0.01);
                EXPECT_LE(run.rect.maxX(), drawn.rect.maxX() - 33 + 0.01);
                EXPECT_GE(run.rect.minY(), drawn.rect.minY() + (drawn.top ? 17 : 0) - 0.01);
                EXPECT_LE(run.rect.maxY(), drawn.rect.maxY() - (drawn.bottom ? 17 : 0) + 0.01);
            }
            // A box cut by the page is open there: its edge is on the page before or after.
            EXPECT_EQ(drawn.top, !box.openAbove);
            EXPECT_EQ(drawn.bottom, !box.openBelow);
        }
    }
    EXPECT_GT(boxesDrawn, extracted.boxes.size()) << "a box split over two pages is drawn on both";
}

// Boxes no page can hold (a border wider than the page, padding taller than it, a hundred and
// twenty boxes one in another) are brought within the page's margins: every word of the
// chapter is on a page, inside the margins, on a line half the column wide at least, and the
// boxes are drawn inside the margins too.
TEST(BlockBoxes, BoxesNoPageCanHoldAreBroughtWithinItsMargins)
{
    std::string nested;
    for (int depth = 0; depth < 120; ++depth)
        nested += R"(<div style="margin: 6px; padding: 6px; border: 1px solid">)";
    nested += "<p>The deepest words of the chapter</p>";
    for (int depth = 0; depth < 120; ++depth)
        nested += "</div>";
    struct Case {
        std::string name;
        std::string body;
    };
    std::vector<Case> cases = {
        { "a border wider than the page", R"(<p>Before.</p><div style="border: 500px solid red"><p>Words inside a huge border</p></div><p>After.</p>)" },
        { "padding taller than the page", R"(<div style="padding: 390px 10px"><p>Padded words</p><p>and more of them</p></div><p>After.</p>)" },
        { "a margin on one side", R"(<p style="margin-left: 400px; border-right: 400px solid">Pushed to the right</p>)" },
        { "a hundred and twenty boxes", "<p>Before.</p>" + nested + "<p>After.</p>" },
    };
    // The huge border met at each height of the page, down to its foot.
    std::string lines;
    for (int before = 1; before < 18; ++before) {
        lines += "<p>Line.</p>";
        cases.push_back({ "a huge border under " + std::to_string(before) + " lines",
            lines + R"(<div style="border: 500px solid"><p>Words in the border</p></div>)" });
    }
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.body));
        ASSERT_FALSE(extracted.boxes.empty());
        auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 320, 480 });
        lectoro::EPUBChapterContent content;
        content.boxes = extracted.boxes;
        auto pages = companion::paginateText(extracted.text, layout, content);
        companion::PageTextStyle style = layout.textStyle();
        style.boxes = extracted.boxes;
        const double left = layout.insets.left, right = layout.pageSize.width - layout.insets.right;
        const double top = layout.insets.top, bottom = layout.pageSize.height - layout.insets.bottom;
        std::string shown;
        for (size_t index = 0; index < pages.count(); ++index) {
            auto [start, end] = pages.range(index);
            companion::PageTextLayout page(
                extracted.text.substr(start, end - start), layout.pageSize, style.forRange(start, end, extracted.text));
            double lineTop = -1;
            for (const auto& run : page.runs()) {
                shown += page.text().substr(run.byteStart, run.byteEnd - run.byteStart) + " ";
                if (run.rect.minY() != lineTop)
                    EXPECT_LE(run.rect.minX(), left + (right - left) / 2 + 0.01) << "the line keeps half the column";
                lineTop = run.rect.minY();
                EXPECT_GE(run.rect.minX(), left - 0.01);
                EXPECT_LE(run.rect.maxX(), right + 0.01);
                EXPECT_GE(run.rect.minY(), top - 0.01);
                EXPECT_LE(run.rect.maxY(), bottom + 0.01) << page.text().substr(run.byteStart, run.byteEnd - run.byteStart);
            }
            for (const auto& drawn : page.blockBoxes()) {
                EXPECT_GE(drawn.rect.minX(), left - 0.01);
                EXPECT_LE(drawn.rect.maxX(), right + 0.01);
                EXPECT_GE(drawn.rect.minY(), top - 0.01);
                EXPECT_LE(drawn.rect.maxY(), bottom + 0.01);
                // Its border, as drawn, covers none of its words.
                const auto& box = page.style().boxes[drawn.box];
                for (const auto& run : page.runs()) {
                    if (run.byteStart < box.start || run.byteStart >= box.end)
                        continue;
                    EXPECT_GE(run.rect.minX(), drawn.rect.minX() + drawn.border[3] - 0.01);
                    EXPECT_LE(run.rect.maxX(), drawn.rect.maxX() - drawn.border[1] + 0.01);
                    EXPECT_GE(run.rect.minY(), drawn.rect.minY() + drawn.border[0] - 0.01);
                    EXPECT_LE(run.rect.maxY(), drawn.rect.maxY() - drawn.border[2] + 0.01);
                }
            }
        }
        std::string words;
        for (char c : extracted.text)
            words += c == '\n' ? ' ' : c;
        std::string collapsed;
        for (size_t at = 0; at < words.size(); ++at) {
            if (words[at] != ' ' || (!collapsed.empty() && collapsed.back() != ' '))
                collapsed += words[at];
        }
        EXPECT_EQ(shown, collapsed + " ") << "every word is on a page";
    }
}

class BoxOwner : public lectoro::RendererViewControllerDelegate {};

// A book of one chapter, opened on a screen of `screen`.
std::shared_ptr<companion::BookRenderer> openChapter(const TemporaryFolder& folder,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> owner, const std::string& body, const std::string& head,
    ui::Size screen = { 768, 1024 })
{
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(body, head) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    return companiontest::openOnScreen(folder.path(), std::move(owner), screen);
}

using RGB = std::array<int, 3>;

// The one block box of a book's first page as the page painter paints it: its place, its
// border's widths and the painted page's pixels.
struct PaintedBox {
    std::optional<companion::BookRenderer::ShownPageLayout> shown;
    ui::Rect box;
    std::array<double, 4> border {};
    companiontest::PaintedSurface surface { nullptr, cairo_surface_destroy };

    RGB pixel(double x, double y) const
    {
        const unsigned char* bytes = cairo_image_surface_get_data(surface.get())
            + static_cast<int>(y) * cairo_image_surface_get_stride(surface.get()) + static_cast<int>(x) * 4;
        return RGB { bytes[2], bytes[1], bytes[0] };
    }
};

void paintBox(companion::BookRenderer& renderer, PaintedBox& painted)
{
    painted.shown = renderer.shownPageLayout(0);
    ASSERT_TRUE(painted.shown && painted.shown->layout);
    const auto boxes = painted.shown->layout->blockBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    painted.box = boxes.front().rect;
    painted.border = painted.shown->layout->style().boxes[boxes.front().box].border;
    painted.surface = companiontest::paintedPage(renderer, 0);
}

// A dashed or dotted border is drawn in dashes or dots of its colour, with the page showing
// between them; a huge border is drawn inside the page's margins, which keep the paper.
TEST(BlockBoxes, DashedAndDottedBordersShowGapsAndHugeOnesKeepToTheMargins)
{
    const RGB red { 255, 0, 0 };
    struct Case {
        const char* name;
        const char* border;
        // The longest stretch of red along the top border, at least and at most, in pixels.
        int shortest;
        int longest;
    };
    const Case cases[] = {
        { "dashed", "6px dashed #ff0000", 14, 22 },
        { "dotted", "6px dotted #ff0000", 4, 8 },
        { "solid", "6px solid #ff0000", 200, 10000 },
        { "huge", "500px solid #ff0000", 100, 10000 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        ui::EnvironmentScope environment;
        auto owner = std::make_shared<BoxOwner>();
        auto renderer = openChapter(folder, owner, R"(<p>Above.</p><div class="box"><p>Boxed words</p></div><p>Below.</p>)",
            std::string("<style>.box { border: ") + testCase.border + " }</style>", { 390, 844 });
        PaintedBox painted;
        ASSERT_NO_FATAL_FAILURE(paintBox(*renderer, painted));
        const auto& layout = *painted.shown->layout;
        const ui::Rect box = painted.box;
        const auto& border = painted.border;
        auto pixel = [&](double x, double y) { return painted.pixel(x, y); };
        int longest = 0, stretch = 0, gaps = 0;
        for (double x = box.minX() + border[3]; x < box.maxX() - border[1]; ++x) {
            const bool inRed = pixel(x, box.minY() + border[0] / 2) == red;
            gaps += !inRed && stretch > 0;
            stretch = inRed ? stretch + 1 : 0;
            longest = std::max(longest, stretch);
        }
        EXPECT_GE(longest, testCase.shortest);
        EXPECT_LE(longest, testCase.longest);
        EXPECT_EQ(gaps > 2, testCase.longest < 100) << "the page shows between dashes and dots";
        // The margins round the text keep the paper.
        const auto& insets = layout.style().insets;
        EXPECT_EQ(pixel(insets.left / 2, box.midY()), (RGB { 255, 255, 255 }));
        EXPECT_EQ(pixel(layout.pageSize().width - insets.right / 2, box.midY()), (RGB { 255, 255, 255 }));
        EXPECT_GE(box.minX(), insets.left);
    }
}

// A wide dotted or dashed border starts and ends each side in a whole dot or dash, at the
// corners, with even gaps between: no part of one left against a corner.
TEST(BlockBoxes, WideDotsAndDashesAreWholeAtTheCornersWithEvenGaps)
{
    const RGB red { 255, 0, 0 };
    struct Case {
        const char* name;
        const char* border;
        double dash;
    };
    const Case cases[] = {
        { "dotted", "20px dotted #ff0000", 20 },
        { "dotted, narrower", "9px dotted #ff0000", 9 },
        { "dashed", "12px dashed #ff0000", 36 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        ui::EnvironmentScope environment;
        auto owner = std::make_shared<BoxOwner>();
        auto renderer = openChapter(folder, owner,
            R"(<p>Above.</p><div class="box"><p>Boxed words</p><p>of a box</p><p>some lines high,</p><p>to give</p>)"
            R"(<p>its sides</p><p>some length.</p></div>)",
            std::string("<style>.box { border: ") + testCase.border + " }</style>", { 390, 844 });
        PaintedBox painted;
        ASSERT_NO_FATAL_FAILURE(paintBox(*renderer, painted));
        const ui::Rect box = painted.box;
        const auto& border = painted.border;
        auto inRed = [&](double x, double y) { return painted.pixel(x, y) == red; };
        // Each side down its middle, corner to corner: the lengths of red and of paper in turn.
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            const bool across = side == 0 || side == 2;
            const double middle = side == 0 ? box.minY() + border[0] / 2
                : side == 1                 ? box.maxX() - border[1] / 2
                : side == 2                 ? box.maxY() - border[2] / 2
                                            : box.minX() + border[3] / 2;
            const double from = across ? box.minX() : box.minY(), to = across ? box.maxX() : box.maxY();
            std::vector<int> dashes, gaps;
            bool wasRed = false;
            for (double at = from + 0.5; at < to; ++at) {
                const bool red = across ? inRed(at, middle) : inRed(middle, at);
                auto& stretches = red ? dashes : gaps;
                if (red != wasRed || stretches.empty())
                    stretches.push_back(0);
                ++stretches.back();
                wasRed = red;
            }
            ASSERT_GE(dashes.size(), 3u);
            // A round dot's edge at the corner is a blended pixel, not a gap.
            EXPECT_TRUE(across ? inRed(from + 2, middle) : inRed(middle, from + 2)) << "a whole one at the first corner";
            EXPECT_TRUE(across ? inRed(to - 2, middle) : inRed(middle, to - 2)) << "a whole one at the last corner";
            if (!wasRed && gaps.back() <= 1)
                gaps.pop_back();
            if (!(across ? inRed(from + 0.5, middle) : inRed(middle, from + 0.5)) && gaps.front() <= 1)
                gaps.erase(gaps.begin());
            for (int dash : dashes)
                EXPECT_NEAR(dash, testCase.dash, 2);
            const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
            EXPECT_LE(*widest - *narrowest, 2) << "even gaps: " << ::testing::PrintToString(gaps);
            // A dot is round: the corner of the square it stands in shows the paper.
            if (testCase.border == std::string_view("20px dotted #ff0000")) {
                const double edge = side == 0 ? box.minY() + 1 : side == 1 ? box.maxX() - 1 : side == 2 ? box.maxY() - 1 : box.minX() + 1;
                EXPECT_FALSE(across ? inRed(from + 1.5, edge) : inRed(edge, from + 1.5)) << "the first dot's square corner";
            }
        }
    }
}

// A highlight of about the colour of the block it lies on is framed in a darker shade of its
// colour, so it still shows; one that stands out from the block is left as it is.
TEST(BlockBoxes, AHighlightOfTheBlocksOwnColourIsFramed)
{
    using RGB = std::array<int, 3>;
    struct Case {
        const char* name;
        const char* background;
        const char* highlight;
        bool framed;
    };
    const Case cases[] = {
        { "yellow on a yellow block", "#ffff00", "#FFFF00", true },
        { "pale yellow on a yellow block", "#ffff00", "#FFF820", true },
        { "yellow on white paper", "#ffffff", "#FFFF00", false },
        { "blue on a yellow block", "#ffff00", "#80C0FF", false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        ui::EnvironmentScope environment;
        auto owner = std::make_shared<BoxOwner>();
        auto renderer = openChapter(folder, owner, R"(<p>Above.</p><div class="box"><p>Marked words</p></div>)",
            std::string("<style>.box { padding: 20px; background-color: ") + testCase.background + " }</style>");
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown && shown->layout);
        const auto& layout = *shown->layout;
        const std::string& text = layout.text();
        const size_t marked = text.find("Marked words");
        const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
        const companion::TextRange words { units(marked), units(marked + 12) };
        auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
        highlight->pageIdentifier = "0";
        highlight->startIndex = shown->unitStart + words.start;
        highlight->endIndex = shown->unitStart + words.end;
        highlight->backgroundColor = testCase.highlight;
        renderer->drawHighlights({ highlight }, 0);
        const auto lines = layout.lineRectsForRange(words);
        ASSERT_EQ(lines.size(), 1u);
        // A little above the line's top edge, clear of its letters.
        const RGB edge = companiontest::paintedAt(*renderer, 0, { lines.front().midX(), lines.front().minY() - 2.5 });
        const int lightness = edge[0] + edge[1] + edge[2];
        if (testCase.framed)
            EXPECT_LT(lightness, 450) << edge[0] << " " << edge[1] << " " << edge[2];
        else
            EXPECT_GT(lightness, 450) << edge[0] << " " << edge[1] << " " << edge[2];
    }
}

// A bordered, padded, coloured block on a page whose body sets its background, painted on the
// day's paper and on night's.
TEST(BlockBoxes, ThePageDrawsTheBoxRoundItsWordsAndTheWordsInTheirColour)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Above the box.</p><div class="box"><p>Boxed words</p></div><p>Below.</p>)",
            "<style>body { background-color: #f0f0ff } .box { color: #0000ff; background-color: #ffff00; border: 6px solid #ff0000; padding: 20px; margin: 0 30px }</style>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    ui::EnvironmentScope environment;
    auto owner = std::make_shared<BoxOwner>();
    auto renderer = companiontest::openOnScreen(folder.path(), owner);
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    ASSERT_EQ(renderer->pageView(0)->bounds().size, layout.pageSize()) << "painted one pixel a point";
    const auto boxes = layout.blockBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const ui::Rect box = boxes.front().rect;
    const std::string& text = layout.text();
    const size_t boxed = text.find("Boxed words");
    const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    const companion::TextRange words { units(boxed), units(boxed + 11) };
    const ui::Rect wordsRect = layout.rectForRange(words);
    // The padding and border move the words in from the box's edge.
    EXPECT_NEAR(wordsRect.minX(), box.minX() + 26, 0.5);
    EXPECT_NEAR(wordsRect.minY(), box.minY() + 26, 0.5);
    EXPECT_NEAR(box.minX(), layout.style().insets.left + 30, 0.5);

    using RGB = std::array<int, 3>;
    const RGB red { 255, 0, 0 }, yellow { 255, 255, 0 };
    const ui::Point onBorder { box.minX() + 3, box.midY() }, onTopBorder { box.midX(), box.minY() + 3 },
        inPadding { box.minX() + 14, box.midY() }, outside { box.minX() - 8, box.midY() };
    auto surface = companiontest::paintedPage(*renderer, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    auto pixel = [&](double x, double y) {
        const unsigned char* bytes = data + static_cast<int>(y) * stride + static_cast<int>(x) * 4;
        return RGB { bytes[2], bytes[1], bytes[0] };
    };
    auto at = [&](ui::Point point) { return pixel(point.x, point.y); };
    EXPECT_EQ(at(onBorder), red);
    EXPECT_EQ(at(onTopBorder), red);
    EXPECT_EQ(at(inPadding), yellow);
    EXPECT_EQ(at(outside), (RGB { 240, 240, 255 })) << "the body's background";
    // The glyphs in the text's colour: the darkest pixel among the words is blue.
    auto darkest = [&](const ui::Rect& rect) {
        RGB found { 255, 255, 255 };
        for (double y = rect.minY(); y < rect.maxY(); ++y) {
            for (double x = rect.minX(); x < rect.maxX(); ++x) {
                RGB here = pixel(x, y);
                if (here[0] + here[1] + here[2] < found[0] + found[1] + found[2])
                    found = here;
            }
        }
        return found;
    };
    const RGB glyph = darkest(wordsRect);
    EXPECT_LT(glyph[0], 80);
    EXPECT_LT(glyph[1], 80);
    EXPECT_GT(glyph[2], 150);

    // A highlight across the boxed words lands on them: its rectangles are the words' lines,
    // and the yellow under them changes while the border beside them keeps its red.
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = shown->unitStart + words.start;
    highlight->endIndex = shown->unitStart + words.end;
    highlight->backgroundColor = "#00FFFF";
    renderer->drawHighlights({ highlight }, 0);
    const auto marked = layout.lineRectsForRange(words);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_TRUE(marked.front().contains(wordsRect.center()));
    const ui::Point inWords { wordsRect.minX() + 1, wordsRect.minY() + 1 };
    ASSERT_EQ(at(inWords), yellow);
    EXPECT_NE(companiontest::paintedAt(*renderer, 0, inWords), yellow);
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, onBorder), red);

    // Night: the reader's paper and ink win over the book's colours; the box keeps its room
    // and its border, in the ink.
    renderer->setReaderMode(2);
    EXPECT_NE(companiontest::paintedAt(*renderer, 0, inPadding), yellow);
    EXPECT_NE(companiontest::paintedAt(*renderer, 0, outside), (RGB { 240, 240, 255 }));
    const RGB nightBorder = companiontest::paintedAt(*renderer, 0, onBorder);
    EXPECT_GT(nightBorder[0], 200);
    EXPECT_GT(nightBorder[2], 200) << "drawn in the night's light ink";
}

// A highlight on words the book colours keeps them readable: words of about the highlight's
// shade (light words on a dark page, on a block) are drawn in the day's ink on it; words that
// stand out from it keep the book's colour.
TEST(BlockBoxes, HighlightedWordsTheBookColoursStayReadable)
{
    using RGB = std::array<int, 3>;
    struct Case {
        const char* name;
        std::string style;
        // The darkest pixel among the highlighted words, each channel within 60.
        RGB glyph;
    };
    const Case cases[] = {
        { "light words on a dark page", "body { background: #101820; color: #f0f0f0 }", { 0, 0, 0 } },
        { "pale words on a dark block", ".box { background: #203040; color: #fff8d0 }", { 0, 0, 0 } },
        { "blue words keep their colour", ".box { color: #0000ff }", { 0, 0, 255 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        companiontest::MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<p>Above.</p><div class="box"><p>Marked words</p></div>)", "<style>" + testCase.style + "</style>") } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(folder.path(), book);

        ui::EnvironmentScope environment;
        auto owner = std::make_shared<BoxOwner>();
        auto renderer = companiontest::openOnScreen(folder.path(), owner);
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown && shown->layout);
        const auto& layout = *shown->layout;
        const std::string& text = layout.text();
        const size_t marked = text.find("Marked words");
        ASSERT_NE(marked, std::string::npos);
        const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
        const companion::TextRange words { units(marked), units(marked + 12) };
        auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
        highlight->pageIdentifier = "0";
        highlight->startIndex = shown->unitStart + words.start;
        highlight->endIndex = shown->unitStart + words.end;
        highlight->backgroundColor = "#FFE08A";
        renderer->drawHighlights({ highlight }, 0);

        auto surface = companiontest::paintedPage(*renderer, 0);
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const ui::Rect rect = layout.rectForRange(words);
        RGB darkest { 255, 255, 255 };
        for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
            for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
                const unsigned char* bytes = data + y * stride + x * 4;
                if (bytes[0] + bytes[1] + bytes[2] < darkest[0] + darkest[1] + darkest[2])
                    darkest = { bytes[2], bytes[1], bytes[0] };
            }
        }
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(darkest[channel], testCase.glyph[channel], 60) << channel;
    }
}

} // namespace
