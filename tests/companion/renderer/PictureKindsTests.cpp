// Every kind of picture a book may hold, drawn on its page: drawings that give only a
// viewBox (by reference and in the chapter) as wide as their column, a GIF's first frame, a
// WebP, a PNG in a data: URL; each found and marked by its alt text. A fixed page whose
// picture is missing is still drawn, its alt text where the picture would be.

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"

#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/BookPagePainting.h"
#include "companion/renderer/TestPictures.h"
#include "companion/search/BookTextSearchController.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::MiniEpub;
using companiontest::xhtmlChapter;

bool near(std::array<int, 3> got, std::array<int, 3> want, int within = 6)
{
    for (size_t index = 0; index < 3; ++index)
        if (std::abs(got[index] - want[index]) > within)
            return false;
    return true;
}

void copyTestPicture(const std::string& name, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::string(LECTORO_TESTS_DIR "/platform/media/pictures/") + name, to);
}

struct Kind {
    const char* alt;
    std::array<int, 3> colour;
};

// Each picture drawn in its colour at its middle, found by a search of its alt text in the
// book and marked on the page by the renderer's highlight of it.
void expectEachDrawnAndFound(const TemporaryFolder& folder, const std::vector<Kind>& kinds, bool widthOfColumn)
{
    ui::EnvironmentScope environment;
    auto opened = bookpainting::openOnTablet(folder);
    auto& renderer = *opened.renderer;
    ASSERT_TRUE(renderer.isBookLoaded());
    const int64_t page = renderer.getActivePages().front().fileIndex;
    const auto* layout = renderer.textLayoutForPage(page);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pictureBoxes().size(), kinds.size());
    const auto& style = layout->style();
    const double column = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left - style.insets.right;
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer.currentBook());
    ASSERT_TRUE(epub);
    for (size_t index = 0; index < kinds.size(); ++index) {
        const auto& kind = kinds[index];
        SCOPED_TRACE(kind.alt);
        const ui::Rect box = layout->pictureBoxes()[index].rect;
        if (widthOfColumn)
            EXPECT_NEAR(box.width(), column, 2) << "a drawing with only a viewBox is as wide as its column";
        const ui::Point middle { box.midX(), box.midY() };
        const auto drawn = companiontest::paintedAt(renderer, page, middle);
        EXPECT_TRUE(near(drawn, kind.colour)) << drawn[0] << "," << drawn[1] << "," << drawn[2];

        companion::BookTextSearchController search(epub, kind.alt);
        auto results = search.getSearchResultForText(kind.alt, 0, 10);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->textOffset, layout->style().pictures[layout->pictureBoxes()[index].picture].offset);
        // The hit chosen frames the picture in the chosen colour.
        renderer.highlightText(kind.alt, page, std::string("#BBA3D0"), "#757575", results, results[0]);
        EXPECT_EQ(companiontest::paintedAt(renderer, page, { box.minX() + 1, box.midY() }), (std::array<int, 3> { 117, 117, 117 }));
        renderer.highlightText("", page, std::nullopt);

        // A reader's highlight over the picture (its range in UTF-16 units) tints it.
        const std::string& text = layout->text();
        auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
        highlight->pageIdentifier = std::to_string(page);
        highlight->startIndex = static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, results[0]->textOffset)));
        highlight->endIndex = highlight->startIndex + 1;
        highlight->backgroundColor = "#FFFF00";
        renderer.drawHighlights({ highlight }, page);
        EXPECT_NE(companiontest::paintedAt(renderer, page, middle), drawn) << "the highlight covers the picture";
        renderer.drawHighlights({}, page);
    }
}

TEST(PictureKinds, ADrawingWithOnlyAViewBoxIsAsWideAsItsColumnByReferenceAndInline)
{
    TemporaryFolder folder;
    MiniEpub book;
    // Numbers past any raster's limit: a shape, not a size.
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml",
                       xhtmlChapter(R"(<p><img src="../images/map.svg" alt="baymap"/></p>)"
                                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 46296 10000"><title>harbourdrawing</title>)"
                                    R"(<rect width="46296" height="10000" fill="#2060c0"/></svg><p>After.</p>)") },
        { "map", "images/map.svg", "image/svg+xml",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 46296 10000"><rect width="46296" height="10000" fill="#c02020"/></svg>)" } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    expectEachDrawnAndFound(folder, { { "baymap", { 0xc0, 0x20, 0x20 } }, { "harbourdrawing", { 0x20, 0x60, 0xc0 } } }, true);
}

TEST(PictureKinds, AGifAWebpAndADataUrlPngAreDrawn)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p><img src="../images/band.gif" width="160" alt="lamplight"/></p>)"
                     R"(<p><img src="../images/green.webp" width="160" alt="seashell"/></p>)"
                     R"(<p><img src="data:image/png;base64,)" + companiontest::pngBase64(8, 6, 0.8, 0.1, 0.5)
            + R"(" width="160" alt="postage"/></p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    copyTestPicture("band.gif", folder.path() / "OEBPS/images/band.gif");
    copyTestPicture("green.webp", folder.path() / "OEBPS/images/green.webp");
    // The GIF's middle is its white band (rows 2 and 3 of 6).
    expectEachDrawnAndFound(folder,
        { { "lamplight", { 255, 255, 255 } }, { "seashell", { 40, 160, 60 } }, { "postage", { 204, 26, 128 } } }, false);
}

// A fixed page whose picture the book lacks, or names outside itself, is drawn: its alt text
// stands where the picture would be, whether the page's CSS gives the picture a size or not.
TEST(PictureKinds, AFixedPagesMissingPictureShowsItsAltText)
{
    for (const char* size : { R"( style="width: 300px; height: 200px")", "" }) {
        SCOPED_TRACE(size);
        TemporaryFolder folder;
        MiniEpub book;
        book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
        book.items = { { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(std::string(R"(<div><img src="missing.png" alt="LIGHTHOUSE MISSING")") + size + "/></div>",
                R"(<meta name="viewport" content="width=600, height=800"/><style>body { margin: 0; background: #fff }</style>)") } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(folder.path(), book);
        ui::EnvironmentScope environment;
        auto opened = bookpainting::openOnTablet(folder);
        ASSERT_TRUE(opened.renderer->isBookLoaded());
        const int64_t page = opened.renderer->getActivePages().front().fileIndex;
        const auto* layout = opened.renderer->textLayoutForPage(page);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->pictureBoxes().size(), 1u);
        const ui::Rect box = layout->pictureBoxes().front().rect;
        EXPECT_GT(box.width(), 20) << "the box holds the alt text: " << box.minX() << "," << box.minY() << " " << box.width() << "x" << box.height();
        const auto painted = bookpainting::paintPage(*opened.renderer, page);
        ASSERT_EQ(painted.status, CAIRO_STATUS_SUCCESS) << "the page is drawn";
        // Ink of the alt text's letters inside the box (the page shown at its own size).
        const double scale = painted.width / layout->pageSize().width;
        int dark = 0;
        for (double y = box.minY() + 2; y < box.maxY() - 2; y += 1)
            for (double x = box.minX() + 2; x < box.maxX() - 2; x += 1) {
                const auto colour = painted.at({ x * scale, y * scale });
                dark += colour[0] < 128 && colour[1] < 128 && colour[2] < 128;
            }
        EXPECT_GT(dark, 20) << "the alt text is drawn in the box";
    }
}

} // namespace
