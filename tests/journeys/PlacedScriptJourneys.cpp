// Fixed pages as their CSS places them, held every way: a designed page (its ground, its
// picture and its title where the CSS sets them), pages of one design in Latin, Hebrew and
// Japanese at their own size, and pages in Hebrew and Japanese whose CSS places their text
// blocks (one in pixels, one in shares of the page with a coloured ground): each block's lines
// stand in its box, Hebrew from the box's right edge and Japanese wrapping between its
// letters, and nothing is drawn in the page's top corner where such text used to start.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "platform/base/Strings.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PlacedPageBook.h"
#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <cairo.h>

#include <array>
#include <set>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

struct PlacedScriptText {
    const char* name;
    std::string first;
    std::string second;
    bool rightToLeft;
};

const PlacedScriptText placedScriptTexts[] = {
    { "hebrew",
        "&#x05D4;&#x05D2;&#x05D0;&#x05D5;&#x05EA; &#x05E2;&#x05D5;&#x05DC;&#x05D4; &#x05E2;&#x05DC; "
        "&#x05D4;&#x05E1;&#x05DC;&#x05E2;&#x05D9;&#x05DD; &#x05D5;&#x05D4;&#x05E1;&#x05E8;&#x05D8;&#x05E0;&#x05D9;&#x05DD; "
        "&#x05DE;&#x05EA;&#x05D7;&#x05D1;&#x05D0;&#x05D9;&#x05DD; &#x05EA;&#x05D7;&#x05EA; &#x05D4;&#x05D0;&#x05E6;&#x05D5;&#x05EA;",
        "&#x05DB;&#x05E9;&#x05D4;&#x05DE;&#x05D9;&#x05DD; &#x05D9;&#x05D5;&#x05E8;&#x05D3;&#x05D9;&#x05DD; "
        "&#x05D4;&#x05DD; &#x05D9;&#x05D5;&#x05E6;&#x05D0;&#x05D9;&#x05DD; &#x05E9;&#x05D5;&#x05D1; &#x05D0;&#x05DC; "
        "&#x05D4;&#x05D7;&#x05D5;&#x05DC; &#x05D4;&#x05E8;&#x05D8;&#x05D5;&#x05D1;",
        true },
    { "japanese",
        "&#x6F6E;&#x304C;&#x6E80;&#x3061;&#x308B;&#x3068;&#x3001;&#x30AB;&#x30CB;&#x306F;&#x5CA9;&#x306E;"
        "&#x9670;&#x306B;&#x96A0;&#x308C;&#x3066;&#x3001;&#x6F6E;&#x304C;&#x5F15;&#x304F;&#x306E;&#x3092;"
        "&#x5F85;&#x3063;&#x3066;&#x3044;&#x308B;&#x3002;",
        "&#x6C34;&#x304C;&#x5F15;&#x304F;&#x3068;&#x3001;&#x30AB;&#x30CB;&#x306F;&#x307E;&#x305F;&#x6FE1;"
        "&#x308C;&#x305F;&#x7802;&#x306E;&#x4E0A;&#x306B;&#x51FA;&#x3066;&#x3001;&#x98DF;&#x3079;&#x7269;"
        "&#x3092;&#x63A2;&#x3059;&#x3002;",
        false },
};

// On a 1200 by 1800 page without a body margin: the first block 150 across and 240 down, 600
// wide; the second 8% from the right edge and 55% down, half the page wide and 30% of it high,
// on a yellow ground.
const ui::Rect placedFirstBox { { 150, 240 }, { 600, 500 } };
const ui::Rect placedSecondBox { { 504, 990 }, { 600, 540 } };
constexpr std::array<int, 3> placedGround { 0xF2, 0xD3, 0x6B };

void writePlacedScriptBook(const std::filesystem::path& root)
{
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const std::string head = R"(<meta name="viewport" content="width=1200, height=1800"/><style>)"
                             "body { margin: 0; } p { margin: 0; font-size: 56px; }"
                             " .a { position: absolute; top: 240px; left: 150px; width: 600px; height: 500px; }"
                             " .b { position: absolute; top: 55%; right: 8%; width: 50%; height: 30%; background-color: #f2d36b; }"
                             "</style>";
    for (const auto& page : placedScriptTexts) {
        const std::string body = "<p class=\"a\">" + page.first + "</p><p class=\"b\">" + page.second + "</p>";
        book.items.emplace_back(page.name, std::string(page.name) + ".xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter(body, head));
        book.spine.push_back(page.name);
    }
    companiontest::writeMiniEpub(root, book);
}

// The page as painted, read in page points.
class PaintedPlacedPage {
public:
    PaintedPlacedPage(companion::BookRenderer& renderer, int64_t page)
        : m_surface(companiontest::paintedPage(renderer, page))
        , m_scale(renderer.pageView(page)->bounds().size.width / 1200)
    {
    }
    std::array<int, 3> at(ui::Point onPage) const
    {
        const unsigned char* pixel = pixelAt(static_cast<int>(onPage.x * m_scale), static_cast<int>(onPage.y * m_scale));
        return { pixel[2], pixel[1], pixel[0] };
    }
    // Pixels inside the rectangle dark enough to be letters.
    int inkIn(const ui::Rect& onPage) const
    {
        int ink = 0;
        const int left = std::max(0, static_cast<int>(onPage.minX() * m_scale));
        const int right = std::min(cairo_image_surface_get_width(m_surface.get()), static_cast<int>(onPage.maxX() * m_scale));
        const int top = std::max(0, static_cast<int>(onPage.minY() * m_scale));
        const int bottom = std::min(cairo_image_surface_get_height(m_surface.get()), static_cast<int>(onPage.maxY() * m_scale));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const unsigned char* pixel = pixelAt(x, y);
                ink += pixel[0] + pixel[1] + pixel[2] < 240;
            }
        }
        return ink;
    }

private:
    const unsigned char* pixelAt(int x, int y) const
    {
        return cairo_image_surface_get_data(m_surface.get()) + y * cairo_image_surface_get_stride(m_surface.get()) + x * 4;
    }

    companiontest::PaintedSurface m_surface;
    double m_scale;
};

class PlacedScriptPageJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PlacedScriptPageJourney, SetsEachPlacedBlockInItsBoxInAnyScript)
{
    companion::testing::TemporaryFolder folder;
    writePlacedScriptBook(folder.path());
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    std::set<int64_t> seen;
    for (int turn = 0; turn < 2 && seen.size() < std::size(placedScriptTexts); ++turn) {
        if (turn > 0) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
        picture("placed-script-" + std::to_string(turn));
        for (const auto& shownPage : renderer->getActivePages()) {
            const int64_t index = shownPage.fileIndex;
            ASSERT_LT(index, static_cast<int64_t>(std::size(placedScriptTexts)));
            const auto& page = placedScriptTexts[index];
            SCOPED_TRACE(page.name);
            seen.insert(index);
            EXPECT_EQ(renderer->pageSize(index), (ui::Size { 1200, 1800 }));
            const auto* layout = renderer->textLayoutForPage(index);
            ASSERT_TRUE(layout && layout->style().placement);
            EXPECT_FALSE(layout->style().placement->textBlocks.empty());
            // Every letter inside one of the two boxes, on more than one line in each.
            std::set<double> firstLines;
            std::set<double> secondLines;
            for (const auto& run : layout->runs()) {
                const bool inFirst = run.rect.minX() >= placedFirstBox.minX() - 1 && run.rect.maxX() <= placedFirstBox.maxX() + 1
                    && run.rect.minY() >= placedFirstBox.minY() - 1 && run.rect.maxY() <= placedFirstBox.maxY() + 1;
                const bool inSecond = run.rect.minX() >= placedSecondBox.minX() - 1 && run.rect.maxX() <= placedSecondBox.maxX() + 1
                    && run.rect.minY() >= placedSecondBox.minY() - 1 && run.rect.maxY() <= placedSecondBox.maxY() + 1;
                EXPECT_TRUE(inFirst || inSecond) << run.rect.minX() << "," << run.rect.minY();
                (inFirst ? firstLines : secondLines).insert(run.rect.minY());
            }
            EXPECT_GE(firstLines.size(), 2u);
            EXPECT_GE(secondLines.size(), 2u);

            // Painted: the letters in the first box, starting at its top on the side the
            // script reads from; nothing above the box nor at the page's corner; the second
            // box's ground where its shares of the page put it.
            const PaintedPlacedPage painted(*renderer, index);
            const double lineDown = placedFirstBox.minY() + 70;
            const ui::Rect startOfFirstLine = page.rightToLeft
                ? ui::Rect { { placedFirstBox.maxX() - 150, placedFirstBox.minY() }, { 150, 70 } }
                : ui::Rect { { placedFirstBox.minX(), placedFirstBox.minY() }, { 150, 70 } };
            EXPECT_GT(painted.inkIn(startOfFirstLine), 20) << "the first line starts where the script reads from";
            EXPECT_EQ(painted.inkIn({ { 0, 0 }, { 1200, placedFirstBox.minY() - 2 } }), 0) << "nothing above the first box";
            EXPECT_EQ(painted.inkIn({ { 0, 0 }, { placedFirstBox.minX() - 2, 1800 } }), 0) << "nothing left of it";
            EXPECT_GT(painted.inkIn({ { placedFirstBox.minX(), lineDown }, { placedFirstBox.size.width, 70 } }), 20)
                << "a second line under the first";
            for (ui::Point corner : { ui::Point { placedSecondBox.minX() + 4, placedSecondBox.maxY() - 4 },
                     ui::Point { placedSecondBox.maxX() - 4, placedSecondBox.maxY() - 4 } })
                EXPECT_EQ(painted.at(corner), placedGround) << corner.x << "," << corner.y;
            EXPECT_NE(painted.at({ placedSecondBox.minX() - 8, placedSecondBox.midY() }), placedGround);
            EXPECT_NE(painted.at({ placedSecondBox.maxX() + 8, placedSecondBox.midY() }), placedGround);
            EXPECT_GT(painted.inkIn(placedSecondBox), 200) << "the second block's letters on its ground";
        }
    }
    EXPECT_EQ(seen.size(), std::size(placedScriptTexts));
}

INSTANTIATE_TEST_SUITE_P(Holdings, PlacedScriptPageJourney, everyHeldDevice(), heldDeviceName);


// A fixed page designed by its CSS, held every way: its blue ground, its picture at the size
// the CSS sets and its title where the CSS places it, the page scaled whole into the view.
class PlacedPageJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PlacedPageJourney, ShowsAFixedPageAsItsCssPlacesIt)
{
    companion::testing::TemporaryFolder folder;
    companiontest::writePlacedPageBook(folder.path());
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    picture("placed-page");
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    const ui::Size shown = renderer->pageView(0)->bounds().size;
    EXPECT_NEAR(shown.width / shown.height, 0.75, 0.01);
    // Alone in the book, it stands in the middle however the device is held.
    EXPECT_NEAR(renderer->pageView(0)->frame().midX(), renderer->view()->bounds().midX(), 1);
    const double scale = shown.width / 600;
    auto at = [&](double x, double y) { return companiontest::paintedAt(*renderer, 0, { x * scale, y * scale }); };
    EXPECT_EQ(at(5, 790), (std::array<int, 3> { 0x33, 0x66, 0xCC })) << "the page's own ground";
    EXPECT_EQ(at(150, 150), (std::array<int, 3> { 255, 0, 0 })) << "the picture in its set box";
    EXPECT_EQ(at(240, 190), (std::array<int, 3> { 255, 0, 0 })) << "the picture in its set box";
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const size_t title = layout->text().find("Harbour");
    ASSERT_NE(title, std::string::npos);
    // Ranges count UTF-16 units; the picture before the title is one, three bytes.
    const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(layout->text()).substr(0, title)));
    const ui::Rect placed = layout->rectForRange({ start, start + 7 });
    EXPECT_NEAR(placed.minX(), 300, 1);
    EXPECT_NEAR(placed.minY(), 505, 10);
}

INSTANTIATE_TEST_SUITE_P(Holdings, PlacedPageJourney, everyHeldDevice(), heldDeviceName);

// Pre-paginated pages of one design (1200 by 1800, a wide body margin) in Latin, Hebrew and
// Japanese in a flowing book: the page engine places each page's paragraph, and breaks the
// Latin one's lines, the reader's own layout the others'; each is laid out at the page's own
// size and shown whole, scaled to the view, its letters inside it and nothing above its top.
class FixedScriptPageJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(FixedScriptPageJourney, ShowsAFixedPageInAnyScriptWholeAtItsOwnSize)
{
    const std::pair<const char*, std::string> pages[] = {
        { "latin", "The tide comes in over the rocks and the crabs hide under the weed until it turns." },
        { "hebrew",
            "&#x05D4;&#x05D2;&#x05D0;&#x05D5;&#x05EA; &#x05E2;&#x05D5;&#x05DC;&#x05D5;&#x05EA; "
            "&#x05E2;&#x05DC; "
            "&#x05D4;&#x05E1;&#x05DC;&#x05E2;&#x05D9;&#x05DD; "
            "&#x05D5;&#x05D4;&#x05E1;&#x05E8;&#x05D8;&#x05E0;&#x05D9;&#x05DD; "
            "&#x05DE;&#x05EA;&#x05D7;&#x05D1;&#x05D0;&#x05D9;&#x05DD; &#x05EA;&#x05D7;&#x05EA; "
            "&#x05D4;&#x05D0;&#x05E6;&#x05D5;&#x05EA;." },
        { "japanese",
            "&#x6F6E;&#x304C;&#x6E80;&#x3061;&#x308B;&#x3068;&#x3001;&#x30AB;&#x30CB;&#x306F;&#x5CA9;&#x306E;"
            "&#x9670;&#x306B;&#x96A0;&#x308C;&#x3066;&#x3001;&#x6F6E;&#x304C;&#x5F15;&#x304F;&#x306E;&#x3092;"
            "&#x5F85;&#x3063;&#x3066;&#x3044;&#x308B;&#x3002;" },
    };
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    for (const auto& [name, words] : pages) {
        book.items.emplace_back(name, std::string(name) + ".xhtml", "application/xhtml+xml",
            xhtmlChapter("<p style=\"font-size: 64px\">" + words + "</p>",
                R"(<meta name="viewport" content="width=1200, height=1800"/><style>body { margin: 120px }</style>)"));
        book.spine.push_back(std::string(name) + R"( properties="rendition:layout-pre-paginated")");
    }
    companiontest::writeMiniEpub(folder.path(), book);
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    // Turned, the pages may pair as a spread: each shown page is checked where it stands.
    std::set<int64_t> seen;
    for (int turn = 0; turn < 3 && seen.size() < std::size(pages); ++turn) {
        if (turn > 0) {
            ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
            settle();
        }
        picture("fixed-" + std::to_string(turn));
        const auto active = renderer->getActivePages();
        ASSERT_FALSE(active.empty());
        for (const auto& shownPage : active) {
            const int64_t index = shownPage.fileIndex;
            ASSERT_LT(index, static_cast<int64_t>(std::size(pages)));
            SCOPED_TRACE(pages[index].first);
            seen.insert(index);
            EXPECT_EQ(renderer->pageSize(index), (ui::Size { 1200, 1800 }));
            // Whole and scaled to the view, in its middle, clear of the view's top.
            const ui::Rect frame = renderer->pageView(index)->frame();
            const ui::Rect view = renderer->view()->bounds();
            EXPECT_NEAR(frame.size.width / frame.size.height, 1200.0 / 1800.0, 0.01);
            if (active.size() == 1)
                EXPECT_NEAR(frame.midX(), view.midX(), 1);
            EXPECT_LE(frame.size.height, view.size.height + 0.5);
            EXPECT_GE(frame.minY(), view.minY() - 0.5);
            // Its words set inside the body's margin of the page's own size.
            const auto* layout = renderer->textLayoutForPage(index);
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->pageSize(), (ui::Size { 1200, 1800 }));
            ASSERT_FALSE(layout->runs().empty());
            for (const auto& run : layout->runs()) {
                EXPECT_GE(run.rect.minX(), 120 - 1);
                EXPECT_LE(run.rect.maxX(), 1200 - 120 + 1);
                EXPECT_GE(run.rect.minY(), 120 - 1);
            }
            // And its letters drawn: ink inside the page's frame.
            auto surface = companiontest::paintedPage(*renderer, index);
            const int width = cairo_image_surface_get_width(surface.get());
            const int height = cairo_image_surface_get_height(surface.get());
            const int stride = cairo_image_surface_get_stride(surface.get());
            const unsigned char* data = cairo_image_surface_get_data(surface.get());
            const unsigned char* corner = data;
            int inked = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned char* pixel = data + y * stride + x * 4;
                    inked += std::abs(pixel[0] - corner[0]) + std::abs(pixel[1] - corner[1])
                            + std::abs(pixel[2] - corner[2])
                        > 96;
                }
            }
            EXPECT_GT(inked, 200);
        }
    }
    EXPECT_EQ(seen.size(), std::size(pages));
}

INSTANTIATE_TEST_SUITE_P(Holdings, FixedScriptPageJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
