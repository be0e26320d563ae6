// SVG pictures in a chapter and SVG documents in the spine: drawn at the size the layout gives
// them, in their own shape, their pictures read by the one path rule and drawn in place; what a
// drawing names outside the book is never drawn.

#include "companion/renderer/BookPagePainting.h"

#include "companion/books/XhtmlText.h"

#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using bookpainting::Opened;
using bookpainting::openOnTablet;
using bookpainting::Painted;
using bookpainting::paintPage;
using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

// Wraps inside in an svg root that declares the SVG and xlink namespaces. The size argument is raw
// attribute text put in as given, so a caller may pass width, height or a viewBox.
std::string svgDrawing(const std::string& size, const std::string& inside)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )" + size + ">" + inside
        + "</svg>";
}

// SVG pictures, named by an img or by an svg element's image, are drawn at the size the layout
// gives them; what a drawing names outside itself is never drawn.
TEST(BookDrawing, SvgPicturesAreDrawnWhereTheLayoutPutThemAndNothingTheyNameOutsideThem)
{
    // The book is written into one folder; the other holds a picture outside the book that the
    // drawings below try to reach.
    TemporaryFolder folder, elsewhere;
    const std::filesystem::path outside = elsewhere.path() / "secret.png";
    // The outside picture's colour is what the blue count further down looks for, so any of it
    // drawn would be seen there.
    companiontest::writeColourPicture(outside, 200, 100, 0, 0, 1);
    companiontest::MiniEpub book;
    // Four pictures in order: an img naming mark.svg inside a line, an svg element whose image
    // names band.svg, an img naming reaching.svg, and a 200 by 200 svg whose 200 by 100 image
    // names wide.svg.
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>A mark <img src="mark.svg" alt="a green mark"/> in a line.</p>)"
                     R"(<p><svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200")"
                     R"( height="80"><image width="200" height="80" xlink:href="band.svg"/></svg></p>)"
                     R"(<p><img src="reaching.svg" alt="reaching out"/></p>)"
                     R"(<p><svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200")"
                     R"( height="200"><image width="200" height="100" xlink:href="wide.svg"/></svg></p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    // Drawn from a viewBox a tenth of its size: a picture rendered at its own pixels and
    // scaled up would blur the edge between the two halves.
    companiontest::writeFile(folder.path() / "OEBPS/mark.svg",
        svgDrawing(R"(width="120" height="60" viewBox="0 0 12 6")",
            R"(<rect width="6" height="6" fill="#00ff00"/><rect x="6" width="6" height="6" fill="#ff0000"/>)"));
    // band.svg has a viewBox but no width or height, so its size can only come from the image
    // element that names it.
    companiontest::writeFile(folder.path() / "OEBPS/band.svg",
        svgDrawing(R"(viewBox="0 0 20 8")", R"(<rect width="20" height="8" fill="#ff00ff"/>)"));
    // wide.svg is 200 by 100, twice as wide as tall, and it is named from a square 200 by 200 svg.
    companiontest::writeFile(folder.path() / "OEBPS/wide.svg",
        svgDrawing(R"(width="200" height="100")", R"(<rect width="200" height="100" fill="#0000ff"/>)"));
    // Every way a drawing may name a file outside the book: each draws nothing.
    const std::string secret = "file://" + outside.string();
    // The ways of reaching the outside picture are a file URL in an image, a relative path
    // climbing two levels out of OEBPS to the other folder by name, a use, a fill through url(),
    // and a CSS @import. The 200 by 100 area must show none of them.
    companiontest::writeFile(folder.path() / "OEBPS/reaching.svg",
        svgDrawing(R"(width="200" height="100")",
            R"(<image width="200" height="100" xlink:href=")" + secret + R"("/>)"
                + R"(<image width="200" height="100" xlink:href="../../)" + elsewhere.path().filename().string()
                + R"(/secret.png"/><use xlink:href=")" + secret + R"(#x"/>)"
                + R"(<rect width="200" height="100" fill="url(')" + secret + R"x(#p')"/>)x"
                + R"(<style>@import url(")" + secret + R"x(");</style>)x"));

    ui::EnvironmentScope environment;
    // Both names are held for the whole test; layout and painting go through the renderer.
    auto [owner, renderer] = openOnTablet(folder);
    ASSERT_FALSE(renderer->getActivePages().empty());
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const auto boxes = layout->pictureBoxes();
    // The four picture boxes come in document order, so the indexes follow the four pictures
    // written above.
    ASSERT_EQ(boxes.size(), 4u);
    const ui::Rect mark = boxes[0].rect, band = boxes[1].rect, reaching = boxes[2].rect, square = boxes[3].rect;
    // mark.svg declares 120 by 60 over a 12 by 6 viewBox, and the box follows the declared size.
    EXPECT_EQ(mark.size, (ui::Size { 120, 60 })) << "the size its root declares";
    EXPECT_EQ(band.size, (ui::Size { 200, 80 })) << "the size the image element gives it";
    EXPECT_EQ(reaching.size, (ui::Size { 200, 100 }));

    // Decoding runs apart from layout; waiting here means the painted page holds the decoded
    // pictures.
    renderer->pictures()->waitForDecoding();
    Painted painted = paintPage(*renderer, 0);
    ASSERT_GT(painted.width, 0);
    // Points 3 in from the left and 2 on either side of the middle: the left half is green and the
    // right half red. A 12 by 6 rendering scaled up tenfold would blend the two colours within a
    // few pixels of the midline.
    EXPECT_EQ(painted.at({ mark.minX() + 3, mark.midY() }), (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(painted.at({ mark.midX() - 2, mark.midY() }), (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(painted.at({ mark.midX() + 2, mark.midY() }), (std::array<int, 3> { 255, 0, 0 }));
    // Drawn in its own shape, filling its box: not fitted into the page's shape and squeezed.
    EXPECT_EQ(painted.at({ mark.minX() + 3, mark.minY() + 2 }), (std::array<int, 3> { 0, 255, 0 }));
    // Points 2 in from the top and bottom edges are still green, so the picture reaches both edges
    // of its box.
    EXPECT_EQ(painted.at({ mark.minX() + 3, mark.maxY() - 2 }), (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(painted.at({ band.midX(), band.minY() + 2 }), (std::array<int, 3> { 255, 0, 255 }));
    // band.svg's 20 by 8 viewBox has the same shape as the image's 200 by 80, so the magenta fills
    // the box from its top edge through its middle.
    EXPECT_EQ(painted.at(band.center()), (std::array<int, 3> { 255, 0, 255 }));
    // Every second pixel in the reaching box is sampled; a pixel counts as blue when its blue
    // channel is over 128 and its red under 128.
    size_t blue = 0;
    for (double x = reaching.minX(); x < reaching.maxX(); x += 2)
        for (double y = reaching.minY(); y < reaching.maxY(); y += 2)
            blue += painted.at({ x, y })[2] > 128 && painted.at({ x, y })[0] < 128 ? 1 : 0;
    EXPECT_EQ(blue, 0u) << "nothing of the file outside the book";
    // A wide picture in a square drawing keeps its shape, in the middle of the drawing's box.
    EXPECT_EQ(square.size, (ui::Size { 200, 200 }));
    // Worked numbers: the 200 by 100 picture fitted into 200 by 200 keeps its shape and is
    // centred. Rows 50 to 150 are blue, and the 50 rows above and below stay white; minY + 20 and
    // maxY - 20 fall in those white bands.
    EXPECT_EQ(painted.at(square.center()), (std::array<int, 3> { 0, 0, 255 }));
    EXPECT_EQ(painted.at({ square.midX(), square.minY() + 20 }), (std::array<int, 3> { 255, 255, 255 }));
    EXPECT_EQ(painted.at({ square.midX(), square.maxY() - 20 }), (std::array<int, 3> { 255, 255, 255 }));
}

// An SVG document in the spine is a drawing, shown whole as one picture: its shapes and its
// own words by the renderer of drawings, its pictures read by the one path rule and drawn at
// their places, beneath the shapes where they come before them (a cover's picture under its
// title). The words set into the drawing are not the chapter's text.
struct SvgSpinePage {
    // Holds what openOnTablet returned; the renderer is reached through it.
    Opened opened;
    // The laid-out text of the drawing's page, searched to show that the drawing's words are not
    // in it.
    std::string text;
    // The picture boxes on the drawing's page, in page coordinates.
    std::vector<ui::Rect> boxes;
    // Left default-constructed when the helper returns early.
    Painted painted;
};

// The spine is a short chapter and then the SVG document; plate.png is written beside them at 300
// by 200 for the drawings to name.
SvgSpinePage openSvgSpinePage(const TemporaryFolder& folder, const std::string& drawing)
{
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Before the drawing.</p>") },
        { "drawing", "drawing.svg", "image/svg+xml", drawing } };
    book.spine = { "one", "drawing" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/plate.png", 300, 200, 0, 0, 1);
    SvgSpinePage page;
    page.opened = openOnTablet(folder);
    auto& renderer = page.opened.renderer;
    // Navigation completes on the main run loop, so the loop runs until idle before the active
    // pages are read.
    renderer->navigateToPageNumber("1");
    base::RunLoop::main().runUntilIdle();
    // If the second spine item did not become the active page, or has no layout, the page comes
    // back with empty text and boxes, and the callers' box-count assertions stop the case.
    if (renderer->getActivePages().empty() || renderer->getActivePages().front().fileIndex != 1)
        return page;
    const auto* layout = renderer->textLayoutForPage(1);
    if (!layout)
        return page;
    page.text = layout->text();
    for (const auto& box : layout->pictureBoxes())
        page.boxes.push_back(box.rect);
    renderer->pictures()->waitForDecoding();
    page.painted = paintPage(*renderer, 1);
    return page;
}

// The viewBox equals the declared 600 by 900, so drawing units match the declared size one to one;
// inBox relies on these two numbers.
constexpr const char* svgOpening
    = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="600" height="900")"
      R"( viewBox="0 0 600 900"><title>A plate</title>)";

// A point of the drawing (in its viewBox units) on the page.
ui::Point inBox(const ui::Rect& box, double x, double y)
{
    // Worked numbers: for a box 400 by 600 on the page, the drawing point (150, 100) maps to minX
    // + 150 * 400 / 600 = minX + 100 and to minY + 100 * 600 / 900, about minY + 66.7.
    return { box.minX() + x * box.width() / 600, box.minY() + y * box.height() / 900 };
}

size_t darkPixelsIn(const Painted& painted, const ui::Rect& area)
{
    // Steps one unit at a time over the area and counts the pixels whose three channels are all
    // under 60, which is how glyphs drawn in black show up.
    size_t dark = 0;
    for (double x = area.minX(); x < area.maxX(); x += 1)
        for (double y = area.minY(); y < area.maxY(); y += 1) {
            auto colour = painted.at({ x, y });
            dark += colour[0] < 60 && colour[1] < 60 && colour[2] < 60 ? 1 : 0;
        }
    return dark;
}

TEST(BookDrawing, AnSvgDocumentInTheSpineIsDrawnWholeWithItsPicturesInPlace)
{
    ui::EnvironmentScope environment;
    {
        // The 300 by 200 picture at the origin covers the drawing's top left, so its centre (150,
        // 100) shows the picture's blue. The ground is #33aa77, which is 51, 170 and 119 in
        // decimal.
        SCOPED_TRACE("a picture over the drawing's ground, words beside it");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<rect width="600" height="900" fill="#33aa77"/>)"
                + R"(<text x="40" y="600" font-size="80" fill="#000">SVGSPINE</text>)"
                + R"(<image x="0" y="0" width="300" height="200" xlink:href="plate.png"/></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        // Neither the text element's words nor the title become page text.
        EXPECT_EQ(page.text.find("SVGSPINE"), std::string::npos);
        EXPECT_EQ(page.text.find("A plate"), std::string::npos);
        const ui::Rect box = page.boxes.front();
        EXPECT_NEAR(box.width() / box.height(), 600.0 / 900.0, 0.01) << "the drawing in its own shape";
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(inBox(box, 150, 100)), (std::array<int, 3> { 0, 0, 255 })) << "the picture in place";
        EXPECT_EQ(page.painted.at(inBox(box, 450, 300)), (std::array<int, 3> { 51, 170, 119 })) << "the drawing's ground";
        EXPECT_EQ(page.painted.at(inBox(box, 450, 850)), (std::array<int, 3> { 51, 170, 119 }));
        // The text's baseline is at y 600 with a size of 80, so its glyphs lie roughly between 530
        // and 610 and start at x 40. More than 200 dark pixels there show the words were drawn.
        const ui::Point wordsFrom = inBox(box, 40, 530), wordsTo = inBox(box, 560, 610);
        EXPECT_GT(darkPixelsIn(page.painted, { wordsFrom.x, wordsFrom.y, wordsTo.x - wordsFrom.x, wordsTo.y - wordsFrom.y }), 200u)
            << "the drawing's own words drawn";
    }
    {
        // The picture comes first and is stretched to the whole drawing by preserveAspectRatio
        // none. The red band from (100, 400) to (500, 500) is drawn after it, so the band's centre
        // (300, 450) is red and the corners are blue.
        SCOPED_TRACE("a cover: the picture first, the title over it");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<image width="600" height="900" preserveAspectRatio="none" xlink:href="plate.png"/>)"
                + R"(<rect x="100" y="400" width="400" height="100" fill="#ff0000"/></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        const ui::Rect box = page.boxes.front();
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(inBox(box, 300, 450)), (std::array<int, 3> { 255, 0, 0 })) << "the title's band over the picture";
        EXPECT_EQ(page.painted.at(inBox(box, 50, 50)), (std::array<int, 3> { 0, 0, 255 })) << "the picture stretched to its box";
        EXPECT_EQ(page.painted.at(inBox(box, 550, 850)), (std::array<int, 3> { 0, 0, 255 }));
    }
    {
        // Both images try to read outside the book, one by a climbing path and one by a file URL.
        // The ground must show where the 300 by 200 image would have covered (150, 100).
        SCOPED_TRACE("a picture named outside the book: the drawing without it");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<rect width="600" height="900" fill="#33aa77"/>)"
                + R"(<image width="600" height="900" xlink:href="../../../../etc/passwd"/>)"
                + R"(<image width="300" height="200" xlink:href="file:///etc/hostname"/></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(inBox(page.boxes.front(), 150, 100)), (std::array<int, 3> { 51, 170, 119 }));
    }
    {
        // Ground, then a picture stretched to 600 by 600, then a red band from y 250 to 350. So
        // (300, 300) is red, (50, 50) is blue, and (300, 800), below the picture, is ground.
        SCOPED_TRACE("a ground, the picture, the title: the picture between them");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<rect width="600" height="900" fill="#33aa77"/>)"
                + R"(<image width="600" height="600" xlink:href="plate.png" preserveAspectRatio="none"/>)"
                + R"(<rect x="100" y="250" width="400" height="100" fill="#ff0000"/></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        const ui::Rect box = page.boxes.front();
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(inBox(box, 300, 300)), (std::array<int, 3> { 255, 0, 0 })) << "the title over the picture";
        EXPECT_EQ(page.painted.at(inBox(box, 50, 50)), (std::array<int, 3> { 0, 0, 255 })) << "the picture over the ground";
        EXPECT_EQ(page.painted.at(inBox(box, 300, 800)), (std::array<int, 3> { 51, 170, 119 }));
    }
    {
        SCOPED_TRACE("a picture turned and moved by its group and its own transform");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"svg(<rect width="600" height="900" fill="#33aa77"/><g transform="translate(100, 0)">)svg"
                + R"svg(<image transform="rotate(30)" x="0" y="0" width="300" height="200" xlink:href="plate.png"/></g></svg>)svg");
        ASSERT_EQ(page.boxes.size(), 1u);
        const ui::Rect box = page.boxes.front();
        ASSERT_GT(page.painted.width, 0);
        // The picture's middle (150, 100), turned 30 degrees about the origin, then moved.
        const double turnedX = 150 * std::cos(std::numbers::pi / 6) - 100 * std::sin(std::numbers::pi / 6) + 100;
        const double turnedY = 150 * std::sin(std::numbers::pi / 6) + 100 * std::cos(std::numbers::pi / 6);
        // Worked numbers: turnedX is 150 × 0.866 − 100 × 0.5 + 100, about 179.9, and turnedY is 75
        // + 86.6, about 161.6. The group's translate applies after the image's own rotate.
        EXPECT_EQ(page.painted.at(inBox(box, turnedX, turnedY)), (std::array<int, 3> { 0, 0, 255 }));
        // (120, 10) is 20 to the right of the translated origin. Turned back by 30 degrees it
        // lands at about (22.3, −1.3), above the picture, so the ground shows there.
        EXPECT_EQ(page.painted.at(inBox(box, 120, 10)), (std::array<int, 3> { 51, 170, 119 })) << "its unturned corner";
    }
    {
        // Slice scales the 300 by 200 picture by 1.5 to 450 by 300, so it covers the 300 by 300
        // box at (0, 300), aligned to its left. The part past x 300 is cut off, so (320, 450)
        // shows the ground.
        SCOPED_TRACE("a wide picture covering a square box, aligned to its start");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<rect width="600" height="900" fill="#33aa77"/>)"
                + R"(<image x="0" y="300" width="300" height="300" preserveAspectRatio="xMinYMin slice" xlink:href="plate.png"/>)"
                + "</svg>");
        ASSERT_EQ(page.boxes.size(), 1u);
        const ui::Rect box = page.boxes.front();
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(inBox(box, 20, 580)), (std::array<int, 3> { 0, 0, 255 })) << "the box covered";
        EXPECT_EQ(page.painted.at(inBox(box, 280, 580)), (std::array<int, 3> { 0, 0, 255 }));
        EXPECT_EQ(page.painted.at(inBox(box, 320, 450)), (std::array<int, 3> { 51, 170, 119 })) << "nothing past the box";
    }
    {
        // An image inside a nested svg with its own viewBox is not placed within the drawing. The
        // page shows that image alone, at its own 300 by 200, filled with the picture.
        SCOPED_TRACE("a picture inside a nested viewport: its place is not known, the pictures shown alone");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<rect width="600" height="900" fill="#33aa77"/><svg x="10" y="10" viewBox="0 0 10 10">)"
                + R"(<image x="0" y="0" width="300" height="200" xlink:href="plate.png"/></svg></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        const ui::Rect box = page.boxes.front();
        EXPECT_EQ(box.size, (ui::Size { 300, 200 }));
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(box.center()), (std::array<int, 3> { 0, 0, 255 }));
    }
    {
        // The text and rect elements are never closed, and they come after an XML declaration and
        // a comment. Extraction must not turn the drawing's words into prose, while broken HTML in
        // a plain paragraph still yields "Not a drawing", with "drawing" at byte 6.
        SCOPED_TRACE("a drawing too broken to read: none of its words become prose");
        auto extracted = companion::extractXhtmlText(
            std::string("<?xml version=\"1.0\"?>\n<!-- a cover -->") + svgOpening + "<text>BROKEN<rect></svg>");
        EXPECT_EQ(extracted.text.find("BROKEN"), std::string::npos);
        EXPECT_EQ(companion::extractXhtmlText("<p>Not a <b>drawing</p>").text.find("drawing"), 6u) << "prose stays prose";
    }
    {
        SCOPED_TRACE("a drawing of more elements than any illustration holds: neither drawn nor prose");
        // Builds count copies of the same circle, to put a drawing over or under the element
        // limit.
        auto shapes = [](int count) {
            std::string circles;
            for (int index = 0; index < count; ++index)
                circles += R"(<circle cx="300" cy="450" r="40" fill="#0000ff"/>)";
            return circles;
        };
        // 30,000 circles give no picture and no prose; 60 circles give one picture carrying a
        // drawing.
        auto extracted = companion::extractXhtmlText(std::string(svgOpening) + "<title>A crowd</title>" + shapes(30'000)
            + "<text>CROWD</text></svg>");
        EXPECT_TRUE(extracted.pictures.empty()) << "refused before it is read as a tree";
        EXPECT_EQ(extracted.text.find("CROWD"), std::string::npos);
        auto under = companion::extractXhtmlText(std::string(svgOpening) + shapes(60) + "</svg>");
        ASSERT_EQ(under.pictures.size(), 1u) << "a smaller one is drawn";
        EXPECT_TRUE(under.pictures.front().drawing);
    }
    {
        // An svg holding only an image still shows it, the picture filling the centre of its box.
        SCOPED_TRACE("nothing but a picture: shown as before, at the svg's size for it");
        TemporaryFolder folder;
        auto page = openSvgSpinePage(folder,
            std::string(svgOpening) + R"(<image x="0" y="0" width="300" height="200" xlink:href="plate.png"/></svg>)");
        ASSERT_EQ(page.boxes.size(), 1u);
        ASSERT_GT(page.painted.width, 0);
        EXPECT_EQ(page.painted.at(page.boxes.front().center()), (std::array<int, 3> { 0, 0, 255 }));
    }
}

// An svg element in a chapter is drawn whole as one picture where it stands, as a spine
// document is: its shapes, its own words and the pictures it names, the words never the
// chapter's text. The links' namespace it uses may be declared around it.
TEST(BookDrawing, AnSvgInAChapterIsDrawnWholeWhereItStands)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The xlink namespace is declared on the div around the svg, not on the svg itself. The
    // chart's 600 by 400 viewBox is drawn at 300 by 200, which is half scale, and a second svg, 40
    // by 20, sits inside a paragraph.
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<p>Before the chart.</p><div xmlns:xlink="http://www.w3.org/1999/xlink">)"
                     R"(<svg xmlns="http://www.w3.org/2000/svg" style="display: block; margin: 0 auto" width="300")"
                     R"( height="200" viewBox="0 0 600 400"><title>A chart</title>)"
                     R"(<defs><rect id="dot" width="40" height="40" fill="#ff00ff"/></defs>)"
                     R"(<rect width="300" height="400" fill="#ff0000"/><circle cx="450" cy="120" r="100" fill="#00ff00"/>)"
                     R"(<use xlink:href="#dot" x="40" y="40"/><text x="320" y="380" font-size="60">DRAWNWORDS</text>)"
                     R"(<image x="320" y="240" width="200" height="80" preserveAspectRatio="none" xlink:href="plate.png"/></svg></div>)"
                     R"(<p>A mark <svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40")"
                     R"( height="20" fill="#0000ff"/></svg> in a line.</p>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/plate.png", 300, 200, 1, 1, 0);

    ui::EnvironmentScope environment;
    auto [owner, renderer] = openOnTablet(folder);
    ASSERT_FALSE(renderer->getActivePages().empty());
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const std::string text = layout->text();
    EXPECT_EQ(text.find("DRAWNWORDS"), std::string::npos) << "the drawing's words are not prose";
    EXPECT_EQ(text.find("A chart"), std::string::npos);
    EXPECT_NE(text.find("Before the chart."), std::string::npos);
    // The inline svg stands in its line as a single pictureCharacter between the words.
    EXPECT_NE(text.find(std::string("A mark ") + std::string(companion::pictureCharacter) + " in a line."), std::string::npos)
        << "an inline svg stands in its line";
    const auto boxes = layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "each svg one picture, the picture inside it too";
    const ui::Rect chart = boxes[0].rect, mark = boxes[1].rect;
    EXPECT_EQ(chart.size, (ui::Size { 300, 200 })) << "the svg's own box";
    EXPECT_EQ(mark.size, (ui::Size { 40, 20 }));
    const auto& style = layout->style();
    // The column's left edge and width come from the style. columnWidth falls back to the page
    // width when it is 0, and both insets come off it; the chart's middle must lie within 1.5 of
    // the column's middle.
    const double columnLeft = style.columnLefts[0] + style.insets.left;
    const double columnWidth
        = (style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width) - style.insets.left - style.insets.right;
    EXPECT_NEAR(chart.midX(), columnLeft + columnWidth / 2, 1.5) << "a block between auto margins in the middle";

    renderer->pictures()->waitForDecoding();
    Painted painted = paintPage(*renderer, 0);
    ASSERT_GT(painted.width, 0);
    // Maps a point in the chart's 600 by 400 viewBox to the page by halving it, since the svg is
    // drawn at 300 by 200.
    auto at = [&](double x, double y) { return painted.at({ chart.minX() + x / 2, chart.minY() + y / 2 }); };
    EXPECT_EQ(at(150, 300), (std::array<int, 3> { 255, 0, 0 })) << "the rectangle";
    EXPECT_EQ(at(450, 120), (std::array<int, 3> { 0, 255, 0 })) << "the circle";
    // The dot is 40 by 40 placed at (40, 40), so (60, 60) lies inside it. Its xlink:href resolves
    // only through the namespace declared on the div.
    EXPECT_EQ(at(60, 60), (std::array<int, 3> { 255, 0, 255 })) << "the use of a definition, its link declared outside the svg";
    // The image spans (320, 240) to (520, 320), stretched, so (420, 280) is its middle, in the
    // yellow the plate was written in.
    EXPECT_EQ(at(420, 280), (std::array<int, 3> { 255, 255, 0 })) << "the picture at its place in the drawing";
    EXPECT_EQ(at(580, 30), (std::array<int, 3> { 255, 255, 255 })) << "nothing drawn where the drawing draws nothing";
    // Samples every second unit of the strip from x 320 and y 330 to the drawing's bottom right,
    // where the text with baseline 380 and size 60 lands. More than 40 dark samples show the text
    // was drawn.
    size_t dark = 0;
    for (double x = 320; x < 600; x += 2)
        for (double y = 330; y < 400; y += 2) {
            auto colour = at(x, y);
            dark += colour[0] < 80 && colour[1] < 80 && colour[2] < 80 ? 1 : 0;
        }
    EXPECT_GT(dark, 40u) << "the drawing's words drawn in it";
    EXPECT_EQ(painted.at(mark.center()), (std::array<int, 3> { 0, 0, 255 })) << "the inline svg's shape";
}

// An svg in a chapter takes the fills and strokes the chapter's sheets give its shapes, from
// its <style> and from a linked sheet (a selector reaching an element outside the svg too),
// over its shapes' own fill attributes; its own <style> and a shape's style attribute still
// win, as in a page.
TEST(BookDrawing, AnSvgInAChapterTakesTheChaptersRulesForItsShapes)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The chapter's own style sets .mark, .own and .inline. The linked sheet sets the panel's fill
    // and stroke through a selector that starts at the div outside the svg.
    const std::string head = R"(<link rel="stylesheet" href="book.css"/><style>.mark { fill: #cc0000; })"
                             R"( .own { fill: #000000; } .inline { fill: #000000; }</style>)";
    book.items = { { "one", "one.xhtml", "application/xhtml+xml",
                       xhtmlChapter(R"(<p>The chart.</p><div class="figure">)"
                                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100" viewBox="0 0 400 100">)"
                                    R"(<style>.own { fill: #ff00ff; }</style>)"
                                    R"(<circle class="mark" cx="50" cy="50" r="40"/>)"
                                    R"(<rect class="panel" x="110" y="10" width="80" height="80" fill="#000000"/>)"
                                    R"(<rect class="own" x="210" y="10" width="80" height="80"/>)"
                                    R"(<rect class="inline" x="310" y="10" width="80" height="80" style="fill: #ffff00"/>)"
                                    R"(</svg></div>)",
                           head) },
        { "css", "book.css", "text/css",
            "div.figure rect.panel { fill: #00cc00; stroke: #0000cc; stroke-width: 10; }" } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);

    ui::EnvironmentScope environment;
    auto [owner, renderer] = openOnTablet(folder);
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    const auto boxes = layout->pictureBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const ui::Rect chart = boxes[0].rect;
    ASSERT_EQ(chart.size, (ui::Size { 400, 100 }));
    renderer->pictures()->waitForDecoding();
    Painted painted = paintPage(*renderer, 0);
    // The chart's viewBox equals its 400 by 100 size, so drawing units map one to one onto the
    // page.
    auto at = [&](double x, double y) { return painted.at({ chart.minX() + x, chart.minY() + y }); };
    // Worked numbers for the stroke: a width of 10 centred on the panel's left edge at x 110
    // covers 105 to 115. So x 112 shows the stroke's blue, while the middle at 150 shows the
    // sheet's green.
    const struct {
        const char* what;
        ui::Point point;
        std::array<int, 3> painted;
    } points[] = {
        { "a circle filled by the chapter's <style>", { 50, 50 }, { 0xcc, 0, 0 } },
        { "a rect filled by the linked sheet over its own fill", { 150, 50 }, { 0, 0xcc, 0 } },
        { "and stroked by it", { 112, 50 }, { 0, 0, 0xcc } },
        { "the drawing's own <style> over the chapter's", { 250, 50 }, { 255, 0, 255 } },
        { "a shape's own style attribute over both", { 350, 50 }, { 255, 255, 0 } },
    };
    for (const auto& point : points)
        EXPECT_EQ(at(point.point.x, point.point.y), point.painted) << point.what;
}

// A hostile sheet adds little to a drawing: a value past any drawing's need is left off, and
// what the rules add to one drawing is bounded by its elements however long their values.
TEST(BookDrawing, WhatAChaptersRulesAddToADrawingIsBounded)
{
    std::string shapes;
    // Three thousand shapes of class s, each given a fill, a stroke, a stroke width and a
    // 200-digit dash array by the sheet, to measure how much the rules can add.
    for (int index = 0; index < 3000; ++index)
        shapes += R"(<rect class="s" width="1" height="1"/>)";
    // The .t rule gives the one circle a fill value 5000 characters long.
    std::string sheet = ".s { fill: #123456; stroke: #654321; stroke-width: 3; stroke-dasharray: "
        + std::string(200, '1') + "; stroke-linejoin: round; stroke-linecap: round; fill-opacity: 0.5; }"
        + " .t { fill: " + std::string(5000, 'x') + "; }";
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)" + shapes
        + R"(<circle class="t" r="5"/></svg>)";
    const auto text = companion::extractXhtmlText(xhtmlChapter("<p>x</p>" + svg, "<style>" + sheet + "</style>"));
    ASSERT_EQ(text.pictures.size(), 1u);
    ASSERT_TRUE(text.pictures[0].drawing);
    const std::string& markup = text.pictures[0].drawing->markup;
    EXPECT_NE(markup.find(R"(fill="#123456")"), std::string::npos) << "the rules reach the shapes";
    // At most a shape's fill, stroke and width's worth for each element, and 64 KB more.
    EXPECT_LT(markup.size(), svg.size() + 3002 * 64 + 64 * 1024 + 1024) << "what they add is bounded";
    EXPECT_EQ(markup.find("xxxxx"), std::string::npos) << "a value past any drawing's need is left off";
}

// A drawing that names a definition it does not hold (a pattern, a gradient, a shape it uses)
// takes it from another svg of the chapter, before or after it, as a page finds any id in it:
// and what that names in turn, the drawing's own ids first, each id once however they name
// each other, and never an svg holding the drawing itself.
TEST(BookDrawing, AnSvgTakesTheDefinitionsItNamesFromTheChaptersOtherSvgs)
{
    // A zero-sized svg holding only definitions. otherstars names tile through xlink:href, tile
    // holds the gold rect, sky names itself, and own is a rect whose fill tells it apart from a
    // drawing's own #own.
    const std::string stash = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                              R"( width="0" height="0"><defs>)"
                              R"(<pattern id="otherstars" width=".2" height=".2" xlink:href="#tile"/>)"
                              R"(<pattern id="tile"><rect id="gold" width="5" height="5" fill="#ffd700"/></pattern>)"
                              R"(<linearGradient id="sky" href="#sky"><stop offset="0" stop-color="#123456"/></linearGradient>)"
                              R"(<rect id="own" fill="#abcdef"/></defs></svg>)";
    // Each case gives a drawing's contents, the strings its markup must hold and the strings it
    // must not. Each case runs with the store both before and after the drawing.
    const struct {
        const char* name;
        std::string drawing;
        std::vector<std::string> held, notHeld;
    } cases[] = {
        { "a pattern filling a shape, and the pattern it names",
            R"~(<rect width="10" height="10" fill="url(#otherstars)"/>)~",
            { R"(<pattern id="otherstars")", R"(<pattern id="tile">)", R"(fill="#ffd700")" }, { "#sky", "#abcdef" } },
        { "named in a style, quoted", R"~(<rect width="10" height="10" style="fill: url('#sky')"/>)~",
            { R"(<linearGradient id="sky")" }, { "otherstars" } },
        { "used", R"(<use href="#gold"/>)", { R"(<rect id="gold")" }, { "otherstars" } },
        { "its own definition first", R"(<defs><rect id="own" fill="#00ff00"/></defs><use href="#own"/>)",
            { R"(fill="#00ff00")" }, { "#abcdef" } },
        { "a name nothing defines", R"~(<rect width="10" height="10" fill="url(#nowhere)"/>)~", {}, { "<defs>" } },
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        const std::string drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)" + one.drawing
            + "</svg>";
        for (bool stashFirst : { true, false }) {
            const auto text = companion::extractXhtmlText(
                xhtmlChapter("<p>x</p>" + (stashFirst ? stash + drawing : drawing + stash)));
            ASSERT_EQ(text.pictures.size(), 1u);
            ASSERT_TRUE(text.pictures[0].drawing);
            const std::string& markup = text.pictures[0].drawing->markup;
            for (const auto& held : one.held)
                EXPECT_NE(markup.find(held), std::string::npos) << held << " in " << markup;
            for (const auto& notHeld : one.notHeld)
                EXPECT_EQ(markup.find(notHeld), std::string::npos) << notHeld << " in " << markup;
            // The store's width="0" never appears, so its definitions are copied but never its
            // root.
            EXPECT_EQ(markup.find("width=\"0\""), std::string::npos) << "never the other svg itself";
        }
    }

    // Definitions naming each other in a long chain are taken only a few rounds deep, and one
    // holding the drawing itself not at all.
    std::string chain = R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"><defs>)";
    // Fifty patterns, p0 to p49, each naming the next, followed by a drawing filled with p0. p1 is
    // taken and p20 is not.
    for (int index = 0; index < 50; ++index)
        chain += "<pattern id=\"p" + std::to_string(index) + "\" href=\"#p" + std::to_string(index + 1) + "\"/>";
    chain += "</defs></svg>";
    // The third svg holds the drawing inside a g with id "around", and the drawing fills with
    // url(#around). That definition holds the drawing itself, so it is not taken. As in the cases
    // above, the zero-sized store adds no picture, so two pictures are expected.
    const auto chained = companion::extractXhtmlText(xhtmlChapter("<p>x</p>" + chain
        + R"~(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="url(#p0)"/></svg>)~"
        + R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><g id="around"><svg width="10" height="10">)"
        + R"~(<rect width="10" height="10" fill="url(#around)"/></svg></g></svg>)~"));
    ASSERT_EQ(chained.pictures.size(), 2u);
    ASSERT_TRUE(chained.pictures[0].drawing);
    EXPECT_NE(chained.pictures[0].drawing->markup.find(R"(id="p1")"), std::string::npos);
    EXPECT_EQ(chained.pictures[0].drawing->markup.find(R"(id="p20")"), std::string::npos) << "a few rounds only";
}

// Where the drawing cannot be taken whole, the pictures an svg holds are shown each on its own,
// as before; its words are still never prose.
TEST(BookDrawing, AnSvgInAChapterNotDrawnWholeShowsItsPicturesAlone)
{
    std::string crowd;
    // Thirty thousand circles, past the element limit that the crowd case in the spine test also
    // meets.
    for (int index = 0; index < 30'000; ++index)
        crowd += R"(<circle cx="30" cy="30" r="4"/>)";
    // Each case keeps the svg from being drawn whole: pictures only, an image in a nested
    // viewport, too many elements, or no width and height.
    const struct {
        const char* name;
        std::string inside;
    } cases[] = {
        { "pictures only", "" },
        { "a picture in a nested viewport",
            R"(<text>SVGWORDS</text><rect width="10" height="10"/><svg viewBox="0 0 5 5"><image href="b.png"/></svg>)" },
        { "more elements than any illustration holds", "<text>SVGWORDS</text>" + crowd },
        { "no size", R"(<text>SVGWORDS</text><rect width="10" height="10"/>)" },
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // Only the "no size" case leaves width and height off the svg.
        const bool sized = std::string_view(one.name) != "no size";
        auto extracted = companion::extractXhtmlText(xhtmlChapter(std::string(R"(<p>Before <svg xmlns="http://www.w3.org/2000/svg")")
            + (sized ? R"( width="60" height="60")" : "") + ">" + one.inside
            + R"(<image width="60" height="60" href="a.png"/></svg> after.</p>)"));
        EXPECT_EQ(extracted.text.find("SVGWORDS"), std::string::npos);
        EXPECT_NE(extracted.text.find("after."), std::string::npos);
        ASSERT_FALSE(extracted.pictures.empty());
        // Every picture here is shown on its own, and none carries a drawing.
        for (const auto& picture : extracted.pictures)
            EXPECT_FALSE(picture.drawing);
    }
    // The same svg with a size, a title, a text, one circle and the image is drawn whole. It
    // becomes one picture holding the one image, with its alt taken from the title, standing in
    // the text as a single pictureCharacter.
    auto drawn = companion::extractXhtmlText(xhtmlChapter(
        R"(<p>Before <svg xmlns="http://www.w3.org/2000/svg" width="60" height="60"><title>A sign</title>)"
        R"(<text>SVGWORDS</text><circle cx="30" cy="30" r="4"/><image width="60" height="60" href="a.png"/></svg> after.</p>)"));
    ASSERT_EQ(drawn.pictures.size(), 1u) << "the same svg that can be drawn whole is one picture";
    ASSERT_TRUE(drawn.pictures.front().drawing);
    EXPECT_EQ(drawn.pictures.front().drawing->pictures.size(), 1u);
    EXPECT_EQ(drawn.pictures.front().alt, "A sign");
    EXPECT_EQ(drawn.text, std::string("Before ") + std::string(companion::pictureCharacter) + " after.");
}

} // namespace
