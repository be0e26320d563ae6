// A flowing chapter whose CSS draws what its text does not hold: lines with the words
// (underlined, struck out, overlined, wrapping from one line to the next), a paragraph's first
// line larger and in red (::first-line, reaching as far as the screen's width lets it) and list
// markers counted in Greek, Armenian, Hebrew, Chinese and kana. The page paints them where the
// text's lines put them, while the chapter's text is the words as written.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/ListCounters.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;
using Decoration = lectoro::EPUBTextDecoration;

class DrawnStylingJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

// How dark the painted page is at a point of the page (0 paper, 255 ink), and the darkest
// of a column of points between two heights.
struct PaintedPage {
    companiontest::PaintedSurface surface;
    double scaleX = 1;
    double scaleY = 1;
    int darkness(double x, double y) const
    {
        const int px = static_cast<int>(x * scaleX), py = static_cast<int>(y * scaleY);
        if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(surface.get()) || py >= cairo_image_surface_get_height(surface.get()))
            return 0;
        const unsigned char* pixel = cairo_image_surface_get_data(surface.get()) + py * cairo_image_surface_get_stride(surface.get()) + px * 4;
        return 255 - (pixel[0] + pixel[1] + pixel[2]) / 3;
    }
    int darkestIn(double x, double top, double bottom) const
    {
        int darkest = 0;
        for (double y = top; y < bottom; y += 0.5 / scaleY)
            darkest = std::max(darkest, darkness(x, y));
        return darkest;
    }
};

TEST_P(DrawnStylingJourney, PaintsTheLinesAndMarkersTheCssDrawsOverTheTextAsWritten)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    const std::string notice = "Ferries leave the north pier every hour until the evening tide turns, and the last"
                               " boat of the day waits at the outer mole for the harbour master's lantern before it sails";
    const std::string opening = "The harbour master keeps the lantern lit from dusk until the last boat is in, and"
                                " nobody leaves the quay before the bell";
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter("<h1>Harbour Notices</h1>"
                     "<p class=\"notice\">" + notice + ".</p>"
                     "<p class=\"opening\">" + opening + "</p>"
                     "<p>The <s>Tuesday</s> Wednesday market, <del>closed</del> <ins>open</ins> all day;"
                     " <span class=\"over\">tide tables</span> at the office.</p>"
                     "<ol class=\"greek\"><li>Alpha berth</li><li>Beta berth</li></ol>"
                     "<ol class=\"armenian\" start=\"12\"><li>Old quay</li></ol>"
                     "<ol class=\"hebrew\" start=\"15\"><li>Fish hall</li></ol>"
                     "<ol class=\"cjk\" start=\"21\"><li>Ferry office</li></ol>"
                     "<ol class=\"kana\"><li>Lighthouse</li></ol>",
            "<style>.notice { text-decoration: underline } .over { text-decoration: overline }"
            " .opening::first-line { color: #c00000; font-size: 1.25em }"
            " .greek { list-style-type: lower-greek } .armenian { list-style-type: armenian }"
            " .hebrew { list-style-type: hebrew } .cjk { list-style-type: cjk-ideographic }"
            " .kana { list-style-type: hiragana }</style>") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());

    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const std::string& text = layout.text();
    // The words as written: no line, marker or number is in the text.
    ASSERT_NE(text.find(notice), std::string::npos);
    ASSERT_NE(text.find("The Tuesday Wednesday market, closed open all day;"), std::string::npos);
    EXPECT_EQ(text.find("α"), std::string::npos);

    PaintedPage painted { companiontest::paintedPage(*renderer, 0) };
    const ui::Size onView = renderer->pageView(0)->bounds().size;
    painted.scaleX = onView.width / layout.pageSize().width;
    painted.scaleY = onView.height / layout.pageSize().height;

    // The notice is underlined on each line it wraps onto, across the spaces between its
    // words: at a space the line is the only ink, under the letters' middle.
    const auto decorations = layout.decorationLines();
    const size_t noticeStart = text.find(notice), noticeEnd = noticeStart + notice.size() + 1;
    size_t underlinedLines = 0;
    std::set<uint8_t> kinds;
    for (const auto& line : decorations) {
        kinds.insert(line.lines);
        if (line.lines != Decoration::Underline || line.byteStart >= noticeEnd)
            continue;
        EXPECT_GE(line.byteStart, noticeStart);
        EXPECT_LE(line.byteEnd, noticeEnd);
        ++underlinedLines;
        const size_t space = text.find(' ', line.byteStart);
        if (space >= line.byteEnd)
            continue;
        double spaceX = 0;
        for (const auto& run : layout.runs()) {
            if (run.byteEnd == space)
                spaceX = run.rect.maxX() + 1.5;
        }
        ASSERT_GT(spaceX, 0);
        const double middle = line.rect.midY();
        EXPECT_GT(painted.darkestIn(spaceX, middle, line.rect.maxY()), 100) << "the underline under the space at " << spaceX;
        EXPECT_LT(painted.darkestIn(spaceX, line.rect.minY(), middle), 60) << "nothing over it";
    }
    EXPECT_GE(underlinedLines, 2u) << "the notice wraps, its line with it";
    EXPECT_TRUE(kinds.contains(Decoration::LineThrough) && kinds.contains(Decoration::Underline) && kinds.contains(Decoration::Overline));

    // The opening paragraph's first line is red and larger, as far as it reaches on this
    // screen; its next line is in the reader's ink and size. Red is painted on the first line.
    const size_t openingStart = text.find(opening);
    ASSERT_NE(openingStart, std::string::npos);
    const auto runs = layout.runs();
    double firstTop = -1;
    size_t redRuns = 0, inkRuns = 0;
    for (const auto& run : runs) {
        if (run.byteStart < openingStart || run.byteEnd > openingStart + opening.size())
            continue;
        if (firstTop < 0)
            firstTop = run.rect.minY();
        if (run.rect.minY() == firstTop) {
            ++redRuns;
            EXPECT_TRUE(run.color && run.color->redComponent() > 0.7 && run.color->greenComponent() < 0.1);
        } else {
            ++inkRuns;
            EXPECT_FALSE(run.color);
        }
    }
    EXPECT_GE(redRuns, 3u);
    EXPECT_GE(inkRuns, 1u) << "the paragraph goes on past its first line";
    int reddest = 0;
    for (const auto& run : runs) {
        if (run.byteStart < openingStart || run.rect.minY() != firstTop)
            continue;
        for (double x = run.rect.minX(); x < run.rect.maxX(); x += 1) {
            for (double y = run.rect.minY(); y < run.rect.maxY(); y += 1) {
                const int px = static_cast<int>(x * painted.scaleX), py = static_cast<int>(y * painted.scaleY);
                const unsigned char* pixel = cairo_image_surface_get_data(painted.surface.get())
                    + py * cairo_image_surface_get_stride(painted.surface.get()) + px * 4;
                reddest = std::max(reddest, pixel[2] - pixel[1]);
            }
        }
    }
    EXPECT_GT(reddest, 120) << "red letters on the first line";

    // The markers in their counting systems, each painted beside its item, page by page to
    // the last item.
    std::set<std::string> markers;
    bool lastItemShown = false;
    for (int turned = 0; turned < 6 && !lastItemShown; ++turned) {
        if (turned > 0) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
            picture("page-" + std::to_string(turned));
            shown = renderer->shownPageLayout(0);
            ASSERT_TRUE(shown);
            painted.surface = companiontest::paintedPage(*renderer, 0);
        }
        const auto& page = *shown->layout;
        for (const auto& drawn : page.listMarkers()) {
            markers.insert(companion::listMarkerText(page.style().listMarkers[drawn.marker]));
            // Clear of the screen's edge, a long marker too.
            EXPECT_GE(drawn.rect.minX(), std::min(page.style().insets.left, page.style().fontSize / 2) - 0.5)
                << companion::listMarkerText(page.style().listMarkers[drawn.marker]);
            int darkest = 0;
            for (double x = drawn.rect.minX(); x < drawn.rect.maxX(); x += 1)
                darkest = std::max(darkest, painted.darkestIn(x, drawn.rect.minY(), drawn.rect.maxY()));
            EXPECT_GT(darkest, 100);
        }
        lastItemShown = page.text().find("Lighthouse") != std::string::npos;
    }
    EXPECT_TRUE(lastItemShown);
    const std::set<std::string> counted { "α.", "β.", "ԺԲ.", "טו.", "二十一、", "あ、" };
    EXPECT_EQ(markers, counted);
}

INSTANTIATE_TEST_SUITE_P(Holdings, DrawnStylingJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
