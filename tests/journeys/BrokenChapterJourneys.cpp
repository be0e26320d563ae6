// A flowing chapter as its book's CSS sets it, on every held device, where the markup or the
// reader's setting could lose it: a chapter that is no well-formed XML (a paragraph never
// closed, a bare "&", attributes without quotes, end tags of elements never opened) shows its
// heading centred and italic in the sheet's colour, as a browser would; an indent the book
// sets in ems grows with the reader's text size, as the words do; and a chapter whose bytes
// turn binary past its head shows its words up to there, a NUL among them as U+FFFD, and the
// host is told.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/reader/reflowable/ReflowableLayoutSettingSheet.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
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

class BrokenChapterJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The reader's first page on screen: its layout, and the page's points on the screen.
    struct ShownPage {
        std::shared_ptr<companion::BookRenderer> renderer;
        std::shared_ptr<const companion::PageTextLayout> layout;
        ui::Rect onScreen;
        ui::Point screenPoint(double x, double y) const
        {
            const ui::Size size = layout->pageSize();
            return { onScreen.minX() + x * onScreen.width() / size.width, onScreen.minY() + y * onScreen.height() / size.height };
        }
        std::map<std::string, companion::PageTextLayout::Run> runs() const
        {
            std::map<std::string, companion::PageTextLayout::Run> byWord;
            for (const auto& run : layout->runs())
                byWord.emplace(layout->text().substr(run.byteStart, run.byteEnd - run.byteStart), run);
            return byWord;
        }
        // Where the first ink darker than the page's ground is, from the left, across the band
        // `rect` of the page covers on the screen (one picture of the window for all of it);
        // nothing for none.
        std::optional<double> firstInkX(const ui::Rect& rect) const
        {
            const ui::Point from = screenPoint(rect.minX(), rect.minY());
            const ui::Point to = screenPoint(rect.maxX(), rect.maxY());
            std::vector<ui::Point> points;
            for (double x = from.x; x < to.x; x += 0.5) {
                for (double y = from.y; y < to.y; y += 1)
                    points.push_back({ x, y });
            }
            const auto pixels = windowPixelsAt(points);
            std::optional<double> first;
            for (size_t index = 0; index < points.size(); ++index) {
                const auto& pixel = pixels[index];
                if (pixel && pixel->redComponent() + pixel->greenComponent() + pixel->blueComponent() < 1.8)
                    first = first ? std::min(*first, points[index].x) : points[index].x;
            }
            return first;
        }
    };
    ShownPage shownPageOf(ReaderViewController& reader)
    {
        ShownPage shown;
        shown.renderer = rendererOf(reader);
        if (!shown.renderer || !shown.renderer->isBookLoaded() || shown.renderer->getActivePages().empty())
            return shown;
        const int64_t page = shown.renderer->getActivePages().front().fileIndex;
        if (auto laid = shown.renderer->shownPageLayout(page))
            shown.layout = laid->layout;
        auto view = shown.renderer->pageView(page);
        if (view)
            shown.onScreen = view->convertRectTo(view->bounds(), nullptr);
        return shown;
    }
    // The column the first page's text is set in, on the page.
    static std::pair<double, double> columnOf(const companion::PageTextLayout& layout)
    {
        const auto& style = layout.style();
        const double left = style.columnLefts[0] + style.insets.left;
        const double width
            = (style.columnWidth > 0 ? style.columnWidth : layout.pageSize().width) - style.insets.left - style.insets.right;
        return { left, width };
    }
};

TEST_P(BrokenChapterJourney, AMalformedChaptersHeadingIsCentredAndItalicAsItsSheetSays)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    const std::string chapter = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" lang="en"><head><title>Styles</title>)"
                                R"(<link rel="stylesheet" href="book.css" type="text/css"/></head><body><h1>Harbour</h1>)"
                                R"(<p class=first>First paragraph & the harbour lights came on<p>Second paragraph with )"
                                R"(<span class="i">italic words</span> in it.</tbody></table><p>Last words</body></html>)";
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", chapter },
        { "css", "book.css", "text/css",
            "h1 { text-align: center; font-style: italic; color: #1040c0 } p { text-indent: 1.5em; margin: 0 }"
            " p.first { text-indent: 0 } .i { font-style: italic }" } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    const ShownPage shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout);
    EXPECT_EQ(shown.layout->text().find('<'), std::string::npos) << "no tag is read as text";
    const auto runs = shown.runs();
    ASSERT_TRUE(runs.contains("Harbour") && runs.contains("italic") && runs.contains("First"));
    const auto& heading = runs.at("Harbour");
    EXPECT_EQ(heading.face->face(), companion::TextFace::BoldItalic) << "the heading's own weight, the sheet's slant";
    EXPECT_EQ(runs.at("italic").face->face(), companion::TextFace::Italic);
    EXPECT_EQ(runs.at("First").face->face(), companion::TextFace::Body);
    const auto [columnLeft, columnWidth] = columnOf(*shown.layout);
    EXPECT_NEAR(heading.rect.midX(), columnLeft + columnWidth / 2, 1.5) << "centred in its column";

    // On the screen: the heading's blue ink lies as far from the column's middle on its left as
    // on its right, and none of it at the column's left edge.
    std::optional<double> left, right;
    const ui::Point from = shown.screenPoint(columnLeft, heading.rect.midY());
    const ui::Point to = shown.screenPoint(columnLeft + columnWidth, heading.rect.midY());
    const double bandTop = shown.screenPoint(0, heading.rect.minY()).y, bandBottom = shown.screenPoint(0, heading.rect.maxY()).y;
    std::vector<ui::Point> points;
    for (double x = from.x; x <= to.x; x += 0.5) {
        for (double y = bandTop; y <= bandBottom; y += 1)
            points.push_back({ x, y });
    }
    const auto pixels = windowPixelsAt(points);
    for (size_t index = 0; index < points.size(); ++index) {
        const auto& pixel = pixels[index];
        if (pixel && pixel->blueComponent() > pixel->redComponent() + 0.3) {
            left = left ? std::min(*left, points[index].x) : points[index].x;
            right = right ? std::max(*right, points[index].x) : points[index].x;
        }
    }
    ASSERT_TRUE(left && right) << "the heading drawn in the sheet's blue";
    EXPECT_NEAR((*left + *right) / 2, (from.x + to.x) / 2, 3.0) << "its ink centred on the screen";
    EXPECT_GT(*left - from.x, (to.x - from.x) / 5) << "not at the column's left edge";
    picture("malformed-chapter");
}

TEST_P(BrokenChapterJourney, AnIndentInEmsGrowsWithTheTextSize)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        companiontest::xhtmlChapter(R"(<p style="text-indent: 3em; margin: 0">Tall words set in from the edge.</p>)"
                                    R"(<p style="margin: 0">Tide line at the edge.</p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    // The indent on the screen: from the plain line's first ink to the indented line's (both
    // open with the same letter), in points of the page, at the text size shown.
    auto indentShown = [&](const char* step) -> std::pair<double, double> {
        const ShownPage shown = shownPageOf(*reader);
        EXPECT_TRUE(shown.layout);
        if (!shown.layout)
            return { 0, 0 };
        picture(step);
        const auto runs = shown.runs();
        EXPECT_TRUE(runs.contains("Tall") && runs.contains("Tide"));
        if (!runs.contains("Tall") || !runs.contains("Tide"))
            return { 0, 0 };
        const auto column = columnOf(*shown.layout);
        auto band = [&](const ui::Rect& word) {
            return ui::Rect { { column.first, word.minY() }, { column.second, word.height() } };
        };
        const auto indented = shown.firstInkX(band(runs.at("Tall").rect));
        const auto plain = shown.firstInkX(band(runs.at("Tide").rect));
        EXPECT_TRUE(indented && plain) << "both lines drawn";
        if (!indented || !plain)
            return { 0, 0 };
        const double pointsPerPixel = shown.layout->pageSize().width / shown.onScreen.width();
        return { (*indented - *plain) * pointsPerPixel, shown.layout->style().fontSize };
    };
    const auto [before, sizeBefore] = indentShown("default-size");
    EXPECT_NEAR(before, 3 * sizeBefore, 2.0) << "three ems of the text";

    // The reader sets the text two sizes larger on the layout sheet.
    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemFontSetting));
    auto sheet = presentedScreen<ReflowableLayoutSettingSheet>(*reader);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("size").back()));
    ASSERT_TRUE(tapAndSettle(*sheet->buttons("size").back()));
    const ui::Rect card = sheet->card()->frame();
    ASSERT_TRUE(tapAndSettle(*sheet->view(), ui::Point { card.midX(), card.minY() / 2 }));
    sheet.reset();

    const auto [after, sizeAfter] = indentShown("larger-size");
    ASSERT_GT(sizeAfter, sizeBefore);
    EXPECT_NEAR(after, 3 * sizeAfter, 2.0) << "three ems of the larger text";
    EXPECT_GT(after - before, 3 * (sizeAfter - sizeBefore) - 2.0) << "the indent grew with the text";
}

TEST_P(BrokenChapterJourney, AChapterTurningBinaryShowsItsWordsUpToThereAndTheHostIsTold)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The head passes the first bytes the book's load looks at, so the binary lies past them.
    const std::string head = "<style>/*" + std::string(5000, ' ') + "*/</style>";
    std::string binary;
    for (int byte = 0; byte < 96; ++byte)
        binary += static_cast<char>(byte % 32 == 10 ? 1 : byte % 32);
    // The stray NUL lies well before the binary bytes, which would otherwise take it in.
    std::string between;
    for (int word = 0; word < 60; ++word)
        between += "tide ";
    std::string chapter = companiontest::xhtmlChapter(std::string("<p>Gu") + '\0' + "lls over the wall.</p><p>" + between
            + "</p><p>Cut here.</p>" + binary + "<p>Never shown</p>",
        head);
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", chapter } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    const ShownPage shown = shownPageOf(*reader);
    ASSERT_TRUE(shown.layout) << "the chapter is shown, not left out";
    const auto runs = shown.runs();
    EXPECT_TRUE(runs.contains("Gu\uFFFDlls")) << shown.layout->text();
    EXPECT_TRUE(runs.contains("Cut") && runs.contains("here.")) << shown.layout->text();
    EXPECT_FALSE(runs.contains("Never")) << "nothing after the binary bytes is read as text";
    picture("chapter-turning-binary");

    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(shown.renderer->currentBook());
    ASSERT_TRUE(epub);
    std::string told;
    for (const auto& problem : epub->chapterProblems())
        told += problem.href + ": " + problem.problem + "\n";
    EXPECT_NE(told.find("one.xhtml: binary bytes from byte"), std::string::npos) << told;
    EXPECT_NE(told.find("1 NUL byte; shown as U+FFFD"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(Holdings, BrokenChapterJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
