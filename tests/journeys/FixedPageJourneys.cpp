// Fixed-layout pages as a reader meets them on every held device: a page with no partner
// stands alone in the middle of a turned screen, as large as the screen lets it (a wide one
// across it, a tall one its height, above a flowing book's page-number strip), never at half
// size on one side of an empty spread; and
// a page that opens with a full-page picture under its words shows the box and the words'
// backdrop laid over the picture, and is highlighted word by word, the pop-up whole on
// screen and clear of the page-number strip; and a turn of the device
// keeps the page the reader is on, in a spread and after it.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/readersdk/widgets/BookMarkView.h"
#include "LectoroSDKWithReader/readersdk/widgets/HighlightActionView.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

struct FixedPage {
    std::string name;
    // Spine item properties; a page flows when it names rendition:layout-reflowable.
    std::string properties;
    int width;
    int height;
    // The line of words near its foot.
    std::string words = "Lanterns over the quay at dusk";
};

FixedPage fixedPage(std::string name, std::string properties = {}, int width = 1200, int height = 1800)
{
    return { std::move(name), std::move(properties), width, height };
}

// Each fixed page one picture over the whole of it, in its own grey, under a yellow box near
// its top left corner (300 square, 100 in) and a line of words near its foot on a white
// backdrop reaching 80 past the last word; a flowing page a few paragraphs.
void writeFixedBook(
    const std::filesystem::path& root, const std::vector<FixedPage>& pages, const std::string& metadata)
{
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)" + metadata;
    for (size_t index = 0; index < pages.size(); ++index) {
        const FixedPage& page = pages[index];
        if (page.properties.find("layout-reflowable") != std::string::npos) {
            std::string prose;
            for (int paragraph = 0; paragraph < 12; ++paragraph)
                prose += "<p>The lamplighter walked the length of the quay, one flame after another.</p>";
            book.items.emplace_back(
                page.name, page.name + ".xhtml", "application/xhtml+xml", xhtmlChapter(prose));
        } else {
            const std::string size
                = "width=" + std::to_string(page.width) + ", height=" + std::to_string(page.height);
            const std::string box
                = "width:" + std::to_string(page.width) + "px;height:" + std::to_string(page.height) + "px";
            const std::string head = R"(<meta name="viewport" content=")" + size
                + R"("/><style>body{margin:0;)" + box + "}</style>";
            const std::string body = R"(<img src=")" + page.name
                + R"(.png" alt="plate" style="position:absolute;left:0;top:0;)" + box
                + R"("/><div style="position:absolute;left:100px;top:100px;width:300px;height:300px;background:#ff0"></div>)"
                + R"(<p style="position:absolute;left:100px;top:)" + std::to_string(page.height - 300)
                + R"(px;font-size:60px;color:#000;background:#fff;margin:0;padding-right:80px">)" + page.words + "</p>";
            book.items.emplace_back(
                page.name, page.name + ".xhtml", "application/xhtml+xml", xhtmlChapter(body, head));
            book.items.emplace_back(page.name + "-plate", page.name + ".png", "image/png");
        }
        book.spine.push_back(
            page.properties.empty() ? page.name : page.name + " properties=\"" + page.properties + "\"");
    }
    companiontest::writeMiniEpub(root, book);
    for (const auto& page : pages) {
        if (page.properties.find("layout-reflowable") == std::string::npos)
            companiontest::writeColourPicture(
                root / "OEBPS" / (page.name + ".png"), page.width / 10, page.height / 10, 0.6, 0.2, 0.4);
    }
}

std::shared_ptr<ui::View> findView(const std::shared_ptr<ui::View>& root, std::string_view className)
{
    if (!root)
        return nullptr;
    if (root->className() == className)
        return root;
    for (const auto& child : root->subviews()) {
        if (auto found = findView(child, className))
            return found;
    }
    return nullptr;
}

class LonePageJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(LonePageJourney, APageWithoutAPartnerStandsAloneInTheMiddle)
{
    const bool turned = GetParam().orientation != ui::Orientation::Portrait;
    struct Case {
        const char* name;
        std::string metadata;
        std::vector<FixedPage> pages;
        int64_t lone;
    };
    const std::vector<Case> cases {
        // The book asks for spreads in landscape, so a wide page may pair; none comes beside it.
        { "wide", R"(<meta property="rendition:spread">landscape</meta>)",
            { fixedPage("p0"), fixedPage("p1"), fixedPage("wide", "", 1800, 1200),
                fixedPage("p3", "rendition:spread-none") },
            2 },
        { "plate", "",
            { fixedPage("prose", "rendition:layout-reflowable"), fixedPage("plate"),
                fixedPage("more", "rendition:layout-reflowable") },
            1 },
        { "only", "", { fixedPage("only") }, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        companion::testing::TemporaryFolder folder;
        writeFixedBook(folder.path(), testCase.pages, testCase.metadata);
        auto reader = openFolder(folder.string(), GetParam().idiom);
        ASSERT_TRUE(reader);
        holdAs(GetParam().orientation);
        auto renderer = rendererOf(*reader);
        ASSERT_TRUE(renderer && renderer->isBookLoaded());
        if (testCase.lone)
            renderer->navigateToPageNumber(std::to_string(testCase.lone));
        settle();
        picture(std::string(testCase.name) + "-alone");
        ASSERT_EQ(renderer->getActivePages().size(), 1u);
        ASSERT_EQ(renderer->getActivePages().front().fileIndex, testCase.lone);

        auto page = renderer->pageView(testCase.lone);
        ASSERT_TRUE(page && page->window());
        ui::Rect area = renderer->view()->convertRectTo(renderer->view()->bounds(), nullptr);
        const ui::Rect shown = page->convertRectTo(page->bounds(), nullptr);
        // A flowing book keeps its page-number strip over the screen's foot: the page stands
        // above it, as large as the rest of the screen lets it.
        if (auto strip = findView(page->window(), "ReflowablePageCountView"); strip && !strip->isHidden()) {
            const ui::Rect footer = strip->convertRectTo(strip->bounds(), nullptr);
            EXPECT_LE(shown.maxY(), footer.minY() + 0.5) << "the page's foot under the page-number strip";
            area.size.height = footer.minY() - area.minY();
        }
        const FixedPage& made = testCase.pages[static_cast<size_t>(testCase.lone)];
        EXPECT_NEAR(shown.size.width / shown.size.height, double(made.width) / made.height, 0.01);
        EXPECT_NEAR(shown.midX(), area.midX(), 1) << "in the middle, not on one side of an empty spread";
        // As large as the screen lets it: across it or its whole height.
        const double scale = std::min(area.size.width / made.width, area.size.height / made.height);
        EXPECT_NEAR(shown.size.width, made.width * scale, 1);
        if (turned) {
            // What the reader sees across the middle of the screen is the page's own grey,
            // not the blank of an empty slot.
            auto middle
                = windowPixelAt({ area.midX() + shown.size.width / 4, shown.midY() - shown.size.height / 8 });
            ASSERT_TRUE(middle) << "no picture of the screen";
            EXPECT_NEAR(middle->redComponent(), 0.6, 0.05);
            EXPECT_NEAR(middle->blueComponent(), 0.4, 0.05);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Holdings, LonePageJourney, everyHeldDevice(), heldDeviceName);

// A page that opens with a full-page picture, its words set over the picture near its foot.
class PicturePageHighlightJourney : public HostThemedJourney,
                                    public ::testing::WithParamInterface<HeldDevice> {
protected:
    // The pop-up on screen: whole in the window, its colour button under a finger, not under
    // the page-number strip.
    void expectPopupClear(ReaderViewController& reader, const std::string& step)
    {
        settle();
        picture(step);
        auto popup = reader.highlightRoad().highlightView();
        ASSERT_TRUE(popup && popup->window()) << "no pop-up over the selection";
        auto window = popup->window();
        const ui::Rect placed = popup->convertRectTo(popup->bounds(), nullptr);
        EXPECT_TRUE(window->bounds().contains(placed)) << "the pop-up leaves the screen";
        auto strip = findView(window, "ReflowablePageCountView");
        ASSERT_TRUE(strip && !strip->isHidden()) << "the page-number strip is shown";
        const ui::Rect footer = strip->convertRectTo(strip->bounds(), nullptr);
        EXPECT_LE(placed.maxY(), footer.minY() + 0.5) << "the pop-up runs under the page-number strip";
        // The page's bookmark ribbon, as far as it draws (its plate), stays in sight.
        auto ribbon = std::dynamic_pointer_cast<BookMarkView>(findView(window, "BookMarkView"));
        ASSERT_TRUE(ribbon) << "the page shows its bookmark ribbon";
        EXPECT_FALSE(placed.intersects(ribbon->plate()->convertRectTo(ribbon->plate()->bounds(), nullptr)))
            << "the pop-up covers the page's bookmark ribbon";
        std::shared_ptr<ui::Button> colour;
        for (const auto& item : popup->horizontalStackForHighLightTools()->arrangedSubviews()) {
            if (!colour && item->subviews().size() >= 2)
                colour = std::dynamic_pointer_cast<ui::Button>(item->subviews().at(1));
        }
        ASSERT_TRUE(colour);
        auto landing = uitest::landOn(*colour);
        EXPECT_TRUE(landing) << "the colour button: " << landing.obstacle;
    }
};

TEST_P(PicturePageHighlightJourney, TheWordsUnderTheFingerAreSelectedAndThePopupStaysClear)
{
    companion::testing::TemporaryFolder folder;
    // A flowing chapter after it: the book is read as a flowing one, under its page-number strip.
    writeFixedBook(folder.path(), { fixedPage("p0"), fixedPage("after", "rendition:layout-reflowable") }, "");
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().pageID;
    const auto* layout = renderer->textLayoutForPage(page);
    ASSERT_TRUE(layout);
    auto frame = renderer->pageFrameInView(page);
    ASSERT_TRUE(frame);
    const double scale = frame->size.width / layout->pageSize().width;
    auto onScreen = [&](const ui::Rect& onPage) {
        return ui::Rect { frame->minX() + onPage.minX() * scale, frame->minY() + onPage.minY() * scale,
            onPage.width() * scale, onPage.height() * scale };
    };
    const std::string& text = layout->text();
    const size_t at = text.find("Lanterns");
    ASSERT_NE(at, std::string::npos);
    const auto start = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, at)));
    const ui::Rect word = onScreen(layout->rectForRange({ start, start + 8 }));

    // The boxes the page lays over its picture show on it: the yellow box, the words' white
    // backdrop past the last word, and the words in ink on the backdrop.
    settle();
    picture("plate");
    const ui::Rect line = onScreen(layout->rectForRange({ start, static_cast<int64_t>(base::utf16Length(text)) }));
    auto inWindow = [&](ui::Point point) {
        return renderer->view()->convertRectTo({ point, { 0, 0 } }, nullptr).origin;
    };
    auto pixels = windowPixelsAt({ inWindow(onScreen({ { 250, 250 }, {} }).origin),
        inWindow({ line.maxX() + 40 * scale, line.midY() }), inWindow(onScreen({ { 1100, 1000 }, {} }).origin) });
    ASSERT_TRUE(pixels[0] && pixels[1] && pixels[2]) << "no picture of the screen";
    auto expectColour = [](const ui::Color& seen, std::array<double, 3> wanted, const char* what) {
        EXPECT_NEAR(seen.redComponent(), wanted[0], 0.05) << what;
        EXPECT_NEAR(seen.greenComponent(), wanted[1], 0.05) << what;
        EXPECT_NEAR(seen.blueComponent(), wanted[2], 0.05) << what;
    };
    expectColour(*pixels[0], { 1, 1, 0 }, "the yellow box");
    expectColour(*pixels[1], { 1, 1, 1 }, "the words' backdrop");
    expectColour(*pixels[2], { 0.6, 0.2, 0.4 }, "the picture around them");
    // The bookmark ribbon lies on the picture too, and stands out from it.
    {
        auto ribbon = std::dynamic_pointer_cast<BookMarkView>(findView(renderer->view()->window(), "BookMarkView"));
        ASSERT_TRUE(ribbon) << "the page shows its bookmark ribbon";
        const ui::Rect shown = ribbon->convertRectTo(ribbon->bounds(), nullptr);
        auto beside = windowPixelAt({ shown.midX() - BookMarkView::plateSide / 2 + 3, shown.midY() });
        ASSERT_TRUE(beside) << "no picture of the screen";
        EXPECT_GE(ui::contrastRatio(*beside, ribbon->iconLabel()->textColor()), 3.0)
            << "the ribbon's glyph is lost on the picture";
    }
    std::vector<ui::Point> across;
    for (double x = word.minX(); x < word.maxX(); x += 1)
        across.push_back(inWindow({ x, word.midY() }));
    int ink = 0;
    for (const auto& glyph : windowPixelsAt(across))
        ink += glyph && glyph->redComponent() < 0.3 && glyph->greenComponent() < 0.3 && glyph->blueComponent() < 0.3;
    EXPECT_GT(ink, 3) << "the first word's letters on the backdrop";

    // A long press on the first word takes that word, not the picture the words lie on.
    ASSERT_TRUE(renderer->selectBetweenPoints({ word.midX(), word.midY() }, { word.midX(), word.midY() }));
    ASSERT_TRUE(renderer->selection());
    EXPECT_EQ(renderer->selection()->text, "Lanterns");
    EXPECT_LT(renderer->selection()->rectInView.height(), word.height() * 2)
        << "the selection grew over the picture";
    expectPopupClear(*reader, "first-word");
    reader->highlightRoad().removeHighlightPopup();
    renderer->clearSelection();

    // The page's first words are words: the picture before them counts as none.
    ASSERT_TRUE(renderer->selectWords(page, 1, 3));
    EXPECT_EQ(renderer->selection()->text, "Lanterns over the");
    expectPopupClear(*reader, "first-words");
    reader->highlightRoad().removeHighlightPopup();
    renderer->clearSelection();

    // The picture itself, touched away from the words, is taken alone; with no room above or
    // below it the pop-up opens over it, still whole on screen and clear of the strip.
    ASSERT_TRUE(renderer->selectBetweenPoints(
        { frame->midX(), frame->minY() + 20 }, { frame->midX(), frame->minY() + 20 }));
    ASSERT_TRUE(renderer->selection());
    EXPECT_EQ(renderer->selection()->text, "plate") << "the picture, read by its alt text";
    expectPopupClear(*reader, "picture");
}

INSTANTIATE_TEST_SUITE_P(Holdings, PicturePageHighlightJourney, everyHeldDevice(), heldDeviceName);

// A reader on a right-hand page who turns the device sees the spread holding it; turned back
// upright they see that page again, not the spread's first, and the book closed there, upright
// or turned, opens on it again. A reader who turns the page while turned is on the new
// spread's first page.
class SpreadTurnJourney : public Journey, public ::testing::WithParamInterface<ui::UserInterfaceIdiom> {
protected:
    // The file index of the page on screen upright, of both pages turned ("4,5").
    std::string onScreen(ReaderViewController& reader)
    {
        std::string text;
        for (const auto& page : rendererOf(reader)->getActivePages())
            text += (text.empty() ? "" : ",") + std::to_string(page.fileIndex);
        return text;
    }

    // Back to the shelf, then the host opens the book again with a new launcher: the position
    // comes from the store. Returns what the host was told on closing.
    std::optional<std::string> closeAndReopen(std::shared_ptr<ReaderViewController>& reader, const std::string& folder)
    {
        EXPECT_TRUE(tapBarItem(*reader, reader->context().playerTopActionBarView, PlayerItemBackToBookshelf));
        settle();
        std::optional<std::string> folio;
        if (!m_host->closes.empty())
            folio = m_host->closes.back().lastPageFolio;
        reader.reset();
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
        reader = openFolder(folder, GetParam());
        settle();
        return folio;
    }
};

TEST_P(SpreadTurnJourney, TheRightHandPageReadBeforeATurnIsTheOneReadAfterIt)
{
    companion::testing::TemporaryFolder folder;
    std::vector<FixedPage> pages;
    for (int index = 0; index < 8; ++index) {
        pages.push_back(fixedPage("p" + std::to_string(index), index % 2 ? "page-spread-right" : "page-spread-left"));
        pages.back().words = "Page " + std::to_string(index + 1) + (index % 2 ? ", on the right" : ", on the left");
    }
    writeFixedBook(folder.path(), pages, R"(<meta property="rendition:spread">landscape</meta>)");
    auto reader = openFolder(folder.string(), GetParam());
    ASSERT_TRUE(reader);
    // Page 6 of the book, a right-hand page, reached a page at a time.
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Next));
        settle();
    }
    picture("upright-on-page-6");
    ASSERT_EQ(onScreen(*reader), "5");

    turn(ui::Orientation::LandscapeLeft);
    picture("turned-spread-5-6");
    EXPECT_EQ(onScreen(*reader), "4,5");
    turn(ui::Orientation::Portrait);
    picture("upright-again");
    EXPECT_EQ(onScreen(*reader), "5") << "turned back, the page read before the turn";
    EXPECT_EQ(reader->context().currentChapterName, "p5");

    EXPECT_EQ(closeAndReopen(reader, folder.string()), "5");
    ASSERT_TRUE(reader);
    picture("reopened");
    EXPECT_EQ(onScreen(*reader), "5");

    // Closed while turned, it opens (upright) on the same page.
    turn(ui::Orientation::LandscapeLeft);
    EXPECT_EQ(onScreen(*reader), "4,5");
    EXPECT_EQ(closeAndReopen(reader, folder.string()), "5");
    ASSERT_TRUE(reader);
    picture("reopened-after-closing-turned");
    EXPECT_EQ(onScreen(*reader), "5");

    // A page turned while turned: the reader is on the new spread's first page.
    turn(ui::Orientation::LandscapeLeft);
    ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Next));
    settle();
    picture("turned-spread-7-8");
    EXPECT_EQ(onScreen(*reader), "6,7");
    turn(ui::Orientation::Portrait);
    picture("upright-on-page-7");
    EXPECT_EQ(onScreen(*reader), "6");
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Devices, SpreadTurnJourney,
    ::testing::Values(ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad),
    [](const ::testing::TestParamInfo<ui::UserInterfaceIdiom>& info) {
        return std::string(info.param == ui::UserInterfaceIdiom::Pad ? "Tablet" : "Phone");
    });

} // namespace
} // namespace lectoro::journeys
