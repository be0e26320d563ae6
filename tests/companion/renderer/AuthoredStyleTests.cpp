// What a hand-made book's CSS and markup set that a reflowable page shows as written: font
// sizes (against the reader's chosen size), the direction a paragraph reads in, and a picture
// given both a width and a height drawn at that shape, and marked when a search picks it by
// its alt text.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/TextSearchController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::unitsBefore;
using companiontest::xhtmlChapter;

companion::PageTextStyle styleOf(const companion::XhtmlText& extracted, double fontSize)
{
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.fontSize = fontSize;
    style.lineHeight = std::ceil(fontSize * 1.2);
    style.emphasis = extracted.emphasis;
    style.paragraphs = extracted.paragraphs;
    style.pictures = extracted.pictures;
    return style;
}

// The runs of a page by the text they draw (the first of each).
std::map<std::string, companion::PageTextLayout::Run> runsByText(const companion::PageTextLayout& page)
{
    std::map<std::string, companion::PageTextLayout::Run> runs;
    for (const auto& run : page.runs())
        runs.emplace(page.text().substr(run.byteStart, run.byteEnd - run.byteStart), run);
    return runs;
}

// Where a word of the page is drawn.
ui::Rect wordRect(const companion::PageTextLayout& page, const std::string& word)
{
    const size_t at = page.text().find(word);
    EXPECT_NE(at, std::string::npos) << word;
    return page.rectForRange({ unitsBefore(page.text(), at), unitsBefore(page.text(), at + word.size()) });
}

TEST(AuthoredStyle, FontSizesAreSetAgainstTheReadersSize)
{
    struct Case {
        const char* markup;
        const char* word;
        // The size as a share of the reader's body size.
        double share;
    };
    const Case cases[] = {
        { R"(<p style="font-size: 1.5em">Ems</p>)", "Ems", 1.5 },
        { R"(<p style="font-size: 75%">Percent</p>)", "Percent", 0.75 },
        { R"(<p>Body <span style="font-size: 24px">Pixels</span></p>)", "Pixels", 1.5 },
        { R"(<p style="font-size: 9pt">Points</p>)", "Points", 0.75 },
        { R"(<p style="font-size: x-large">Keyword</p>)", "Keyword", 1.5 },
        { R"(<p class="small">Rule</p>)", "Rule", 0.8125 },
        { R"(<div style="font-size: 2em"><p style="font-size: smaller">Nested</p></div>)", "Nested",
            2 / 1.2 },
        { R"(<p style="font-size: 50%">Half <span style="font-size: larger">larger</span></p>)", "larger",
            0.6 },
        { R"(<h1 style="font-size: 1.2em">Heading</h1>)", "Heading", 1.2 },
        { R"(<h2>Default</h2>)", "Default", 1.5 },
        { R"(<h2><span style="font-size: 50%">Inside</span></h2>)", "Inside", 0.75 },
        { R"(<p style="font-size: 2rem">Root</p>)", "Root", 1.25 },
        { R"(<p>Plain text</p>)", "Plain", 1 },
    };
    const std::string head
        = "<style>html { font-size: 62.5% } body { font-size: 1.6em } .small { font-size: small }</style>";
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.markup);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, head));
        // The reader's size scales what the book sets: at its default and at its largest.
        for (double readerSize : { 18.0, 30.0 }) {
            companion::PageTextLayout page(extracted.text, { 600, 800 }, styleOf(extracted, readerSize));
            auto runs = runsByText(page);
            ASSERT_TRUE(runs.contains(testCase.word));
            const auto& run = runs.at(testCase.word);
            EXPECT_NEAR(run.face->pointSize(), readerSize * testCase.share, 0.26) << "at " << readerSize;
            // Its line is as tall as the size needs.
            EXPECT_GE(run.rect.size.height, std::floor(std::ceil(readerSize * 1.2) * testCase.share));
        }
    }
}

TEST(AuthoredStyle, TextSetLargerKeepsEveryPageInsideItsMargins)
{
    // Paragraphs alternating large and small, and a large word in the middle of small text:
    // each page laid out on its own holds its lines between its margins, and the pages cut
    // hold every line the layout sets.
    std::string body;
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        body += paragraph % 2
            ? R"(<p style="font-size: xx-large">Grand words of a paragraph set large to fill lines</p>)"
            : R"(<p style="font-size: 0.7em">Small words then <span style="font-size: 3em">HUGE</span> and small again after it</p>)";
    }
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    lectoro::EPUBChapterContent content;
    content.headings = extracted.headings;
    content.emphasis = extracted.emphasis;
    content.paragraphs = extracted.paragraphs;
    auto pages = companion::paginateText(extracted.text, layout, content);
    auto plainPages = companion::paginateText(extracted.text, layout);
    EXPECT_GT(pages.count(), plainPages.count()) << "large text takes more pages";
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.emphasis = extracted.emphasis;
    style.paragraphs = extracted.paragraphs;
    for (size_t index = 0; index < pages.count(); ++index) {
        auto [start, end] = pages.range(index);
        companion::PageTextLayout page(extracted.text.substr(start, end - start), layout.pageSize,
            style.forRange(start, end, extracted.text));
        for (const auto& run : page.runs())
            EXPECT_LE(run.rect.maxY(), layout.pageSize.height - layout.insets.bottom + 0.5)
                << "page " << index;
    }
}

TEST(AuthoredStyle, AParagraphReadsInTheDirectionTheBookGivesIt)
{
    struct Case {
        const char* name;
        std::string document;
        // The paragraph's first word, and whether it is set from the right margin.
        const char* word;
        bool fromTheRight;
        // A word read before it (or none): to its right in a paragraph read from the right.
        const char* readsBefore = nullptr;
    };
    const std::string rightToLeftBook = R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" dir="rtl"><head><title>t</title></head><body>)";
    const Case cases[] = {
        { "dir=rtl in a left-to-right book",
            xhtmlChapter(R"(<p>Opening line.</p><p dir="rtl">Hello world, שלום</p>)"), "שלום", true,
            "Hello" },
        { "CSS direction in a left-to-right book",
            xhtmlChapter(R"(<p style="direction: rtl">Latin words set right</p>)"), "Latin", true },
        { "a class rule",
            xhtmlChapter(R"(<p class="r">Ruled right</p>)", "<style>.r { direction: rtl }</style>"), "Ruled",
            true },
        { "a paragraph of a right-to-left book", rightToLeftBook + "<p>Inherited words</p></body></html>",
            "Inherited", true },
        { "dir=ltr in a right-to-left book",
            rightToLeftBook + R"(<p dir="ltr">שלום and hello</p></body></html>)", "and", false, "שלום" },
        { "dir=auto keeps its letters' way",
            xhtmlChapter(R"(<div dir="rtl"><p dir="auto">Auto words</p></div>)"), "Auto", false },
        { "no direction set", xhtmlChapter(R"(<p>Left as ever</p>)"), "Left", false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(testCase.document);
        auto style = styleOf(extracted, 18);
        companion::PageTextLayout page(extracted.text, { 600, 800 }, style);
        const std::string& text = extracted.text;
        const size_t at = text.find(testCase.word);
        ASSERT_NE(at, std::string::npos);
        const size_t paragraphStart
            = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const size_t paragraphEnd = std::min(text.size(), text.find('\n', at));
        const auto lines
            = page.lineRectsForRange({ unitsBefore(text, paragraphStart), unitsBefore(text, paragraphEnd) });
        ASSERT_EQ(lines.size(), 1u);
        const double left = style.insets.left, right = 600 - style.insets.right;
        if (testCase.fromTheRight) {
            EXPECT_NEAR(lines.front().maxX(), right, 1);
            EXPECT_GT(lines.front().minX(), left + 50);
        } else {
            EXPECT_NEAR(lines.front().minX(), left, 1);
        }
        if (testCase.readsBefore) {
            // The word read first is the one further along the paragraph's own way.
            const ui::Rect first = wordRect(page, testCase.readsBefore), then = wordRect(page, testCase.word);
            if (testCase.fromTheRight)
                EXPECT_GT(first.minX(), then.maxX());
            else
                EXPECT_LT(first.maxX(), then.minX());
        }
    }
}

class TypeSettingOwner : public lectoro::RendererViewControllerDelegate { };

struct Case {
    const char* name;
    const char* img;
    // The box the book asks for (before any scaling down), or 0 for the column's width; a
    // negative height is that share of the width (a viewBox's shape).
    double width, height;
};

// A chapter whose one picture (a blue square, 64 pixels a side) is drawn in a box `width` by
// `height` (0 wide for the column's width), scaled down whole to the column, filled to its
// edges, or (`fills` false) kept square in the box's middle.
void expectSquareDrawnAt(const std::string& body, double width, double height, bool fills = true)
{
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Above.</p>" + body) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/square.png", 64, 64, 0, 0, 1);

    ui::EnvironmentScope environment;
    auto owner = std::make_shared<TypeSettingOwner>();
    auto renderer = companiontest::openOnScreen(folder.path(), owner);
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);
    const ui::Rect box = layout->pictureBoxes().front().rect;
    const auto& style = layout->style();
    const double column = layout->pageSize().width - style.insets.left - style.insets.right;
    if (width <= 0)
        width = column;
    if (height < 0)
        height = width * -height;
    const double scale = std::min(1.0, column / width);
    EXPECT_NEAR(box.size.width, std::floor(width * scale), 1);
    EXPECT_NEAR(box.size.height, std::floor(height * scale), 1);
    const std::array<int, 3> blue { 0, 0, 255 };
    const std::array<int, 3> paper { 255, 255, 255 };
    // Filled: no bands of the page either side of a fitted square. Kept square: the bands
    // are there, the square between them.
    const double side = fills ? 0 : std::min(box.size.width, box.size.height);
    const ui::Rect drawn = fills ? box : ui::Rect(box.midX() - side / 2, box.midY() - side / 2, side, side);
    for (ui::Point point : { drawn.center(), ui::Point { drawn.minX() + 3, drawn.midY() },
             ui::Point { drawn.maxX() - 3, drawn.midY() }, ui::Point { drawn.midX(), drawn.minY() + 3 },
             ui::Point { drawn.midX(), drawn.maxY() - 3 } })
        EXPECT_EQ(companiontest::paintedAt(*renderer, 0, point), blue) << point.x << "," << point.y;
    if (!fills && box.size.width > box.size.height + 6)
        EXPECT_EQ(companiontest::paintedAt(*renderer, 0, { box.minX() + 2, box.midY() }), paper);
    if (!fills && box.size.height > box.size.width + 6)
        EXPECT_EQ(companiontest::paintedAt(*renderer, 0, { box.midX(), box.minY() + 2 }), paper);
}

TEST(AuthoredStyle, APictureGivenAWidthAndAHeightTakesThatShape)
{
    // A square picture, asked to be drawn wide and flat, or tall and thin.
    const Case cases[] = {
        { "attributes", R"(<img src="square.png" width="300" height="100" alt="flat"/>)", 300, 100 },
        { "CSS", R"(<img src="square.png" style="width: 5em; height: 15em" alt="tall"/>)", 80, 240 },
        { "CSS over attributes",
            R"(<img src="square.png" width="50" height="50" style="width: 240px; height: 120px" alt="wide"/>)",
            240, 120 },
        { "a share of the column and a height",
            R"(<img src="square.png" style="width: 100%; height: 90px" alt="band"/>)", 0, 90 },
        { "wider than the page: scaled down whole",
            R"(<img src="square.png" width="2000" height="500" alt="wide"/>)", 2000, 500 },
        { "a largest width beside the size",
            R"(<img src="square.png" width="300" height="100" style="max-width: 100%"/>)", 300, 100 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        expectSquareDrawnAt(std::string("<p>") + testCase.img + "</p>", testCase.width, testCase.height);
    }
}

// An svg element holding a picture gives it the svg's own box (its CSS, then its width and
// height, the viewBox lending the shape a missing one lacks), whatever size the image inside
// names in the drawing's units; too big for the page, it is scaled down whole. The picture
// keeps its own shape in the middle of that box, as a drawing places a picture.
TEST(AuthoredStyle, ASvgGivesThePictureItHoldsItsOwnSize)
{
    const char* svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )";
    const Case cases[] = {
        { "width and height, a larger viewBox",
            R"(width="100" height="50" viewBox="0 0 200 100"><image width="200" height="100" xlink:href="square.png"/></svg>)",
            100, 50 },
        { "CSS",
            R"(style="width: 80px; height: 40px" viewBox="0 0 200 100"><image width="200" height="100" xlink:href="square.png"/></svg>)",
            80, 40 },
        { "smaller than the image, no viewBox",
            R"(width="50" height="50"><image width="300" height="300" xlink:href="square.png"/></svg>)", 50,
            50 },
        { "a width, the height from the viewBox",
            R"(width="150px" viewBox="0 0 200 100"><image width="200" height="100" xlink:href="square.png"/></svg>)",
            150, 75 },
        { "wider than the page",
            R"(width="3000" height="300"><image width="30" height="30" xlink:href="square.png"/></svg>)",
            3000, 300 },
        { "a share of the column",
            R"(width="100%" height="40"><image width="30" height="30" xlink:href="square.png"/></svg>)", 0,
            40 },
        { "a share of the column, the shape from the viewBox",
            R"(width="100%" height="100%" viewBox="0 0 400 200"><image width="400" height="200" xlink:href="square.png"/></svg>)",
            0, -0.5 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        expectSquareDrawnAt(
            std::string("<div>") + svg + testCase.img + "</div>", testCase.width, testCase.height, false);
    }
}

// A one-chapter book whose chapter `body` may show grey.png (40 by 20, mid grey), opened on
// screen.
std::shared_ptr<companion::BookRenderer> openGreyPictureChapter(const TemporaryFolder& folder,
    const std::string& body, const std::shared_ptr<lectoro::RendererViewControllerDelegate>& owner)
{
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(body) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(
        folder.path() / "OEBPS/grey.png", 40, 20, 120 / 255.0, 120 / 255.0, 120 / 255.0);
    return companiontest::openOnScreen(folder.path(), owner);
}

// A picked search hit found in a picture's alt text marks the picture where a reader sees it,
// even a picture of about the shade of the wash every hit gets: it is framed in the chosen
// hit's colour round the hit colour.
TEST(AuthoredStyle, APickedHitInAPicturesAltTextFramesThePicture)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<TypeSettingOwner>();
    auto renderer = openGreyPictureChapter(folder,
        R"(<p>Above.</p><p><img src="grey.png" width="200" height="100" alt="a gull alone"/></p>)", owner);
    const auto* layout = renderer->textLayoutForPage(0);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->pictureBoxes().size(), 1u);
    const ui::Rect box = layout->pictureBoxes().front().rect;
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub && !epub->chapters.empty());
    const std::string& text = epub->chapters[0]->content()->text;
    auto hit = std::make_shared<lectoro::TextSearchResult>();
    hit->setSearchedWord("gull");
    hit->textOffset = text.find("\xEF\xBF\xBC");
    ASSERT_NE(hit->textOffset, std::string::npos);
    hit->textLength = 3;
    renderer->highlightText("gull", 0, std::string("#BBA3D0"), "#757575", { hit }, hit);

    const std::array<int, 3> chosen { 117, 117, 117 }, hitColour { 187, 163, 208 };
    for (ui::Point edge :
        { ui::Point { box.minX() + 1, box.midY() }, ui::Point { box.midX(), box.maxY() - 1 } })
        EXPECT_EQ(companiontest::paintedAt(*renderer, 0, edge), chosen) << edge.x << "," << edge.y;
    for (ui::Point inner :
        { ui::Point { box.minX() + 3, box.midY() }, ui::Point { box.maxX() - 3, box.midY() } })
        EXPECT_EQ(companiontest::paintedAt(*renderer, 0, inner), hitColour) << inner.x << "," << inner.y;
}

// A highlight across the words round a picture in a line colours the words' ground and
// tints the picture: the picture is still seen under it.
TEST(AuthoredStyle, AHighlightOverAPictureInALineTintsThePictureRatherThanHidingIt)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<TypeSettingOwner>();
    auto renderer = openGreyPictureChapter(folder,
        R"(<p>Harbour <img src="grey.png" width="40" height="20" alt="a boat"/> pictures before the quay.</p>)",
        owner);
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    ASSERT_EQ(layout.pictureBoxes().size(), 1u);
    const ui::Rect box = layout.pictureBoxes().front().rect;
    const std::string& text = layout.text();
    const size_t from = text.find("Harbour"), to = text.find(" before");
    ASSERT_NE(to, std::string::npos);
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = shown->unitStart + unitsBefore(text, from);
    highlight->endIndex = shown->unitStart + unitsBefore(text, to);
    highlight->backgroundColor = "#FFFF00";
    renderer->drawHighlights({ highlight }, 0);

    using RGB = std::array<int, 3>;
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, box.center()), (RGB { 120, 120, 0 }))
        << "the grey picture, tinted yellow";
    const ui::Rect words = layout.rectForRange({ unitsBefore(text, from), unitsBefore(text, from + 1) });
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, { words.minX() + 0.5, words.maxY() - 1 }),
        (RGB { 255, 255, 0 }))
        << "the words' ground in the highlight's colour";
}

// A highlight made from words round a picture keeps the words as a reader reads them: the
// picture by its alt text, or left out, never the object character it stands as in the text
// (which My Data and a shared note would show as an empty box); a picture with no alt text
// still parts the words either side.
TEST(AuthoredStyle, AHighlightAcrossAPictureKeepsItsAltTextNotItsObjectCharacter)
{
    struct Case {
        const char* body;
        const char* kept;
    };
    const Case cases[] = {
        { R"(<p>Harbour <img src="grey.png" width="40" height="20" alt="a boat"/> pictures before the quay.</p>)",
            "Harbour a boat pictures" },
        { R"(<p>Harbour <img src="grey.png" width="40" height="20" alt=""/> pictures before the quay.</p>)",
            "Harbour pictures" },
        { R"(<p>Harbour<img src="grey.png" width="40" height="20"/>pictures before the quay.</p>)",
            "Harbour pictures" },
    };
    for (const Case& one : cases) {
        TemporaryFolder folder;
        ui::EnvironmentScope environment;
        auto owner = std::make_shared<TypeSettingOwner>();
        auto renderer = openGreyPictureChapter(folder, one.body, owner);
        ASSERT_TRUE(renderer->selectWords(0, 1, 2)) << one.body;
        auto record = renderer->getHighlightForSelectedTextWithTextColor("#000000", "#FFFF00");
        ASSERT_TRUE(record) << one.body;
        EXPECT_EQ(record->text, one.kept) << one.body;
    }
}

// A block picture between auto margins stands in the middle of the column, as a browser sets
// it; the words after it keep their own alignment, and an inline picture with auto margins
// stays in its line.
TEST(AuthoredStyle, ABlockPictureBetweenAutoMarginsIsCentred)
{
    struct Case {
        const char* pictureStyle;
        bool centred;
    };
    const Case cases[] = {
        { "display: block; width: 50%; margin: auto", true },
        { "display: block; width: 50%; margin: 1em auto 0", true },
        { "display: block; width: 50%; margin-left: auto; margin-right: auto", true },
        { "display: block; width: 50%; margin: auto; margin-left: 0", false },
        { "display: block; width: 50%", false },
        { "width: 50%; margin: auto", false },
    };
    for (const Case& one : cases) {
        TemporaryFolder folder;
        ui::EnvironmentScope environment;
        auto owner = std::make_shared<TypeSettingOwner>();
        auto renderer = openGreyPictureChapter(folder,
            std::string("<p>Before the quay.</p><div><img src=\"grey.png\" alt=\"a boat\" style=\"")
                + one.pictureStyle + "\"/>After the boat.</div>",
            owner);
        auto shown = renderer->shownPageLayout(0);
        ASSERT_TRUE(shown && shown->layout) << one.pictureStyle;
        const auto& layout = *shown->layout;
        ASSERT_EQ(layout.pictureBoxes().size(), 1u) << one.pictureStyle;
        const ui::Rect box = layout.pictureBoxes().front().rect;
        const std::string& text = layout.text();
        const ui::Rect before = layout.rectForRange(
            { unitsBefore(text, text.find("Before")), unitsBefore(text, text.find("Before") + 1) });
        const ui::Rect after = layout.rectForRange(
            { unitsBefore(text, text.find("After")), unitsBefore(text, text.find("After") + 1) });
        const double pageMiddle = renderer->pageSize(0).width / 2;
        if (one.centred)
            EXPECT_NEAR(box.midX(), pageMiddle, 1.0) << one.pictureStyle;
        else
            EXPECT_NEAR(box.minX(), before.minX(), 1.0) << one.pictureStyle;
        if (std::string_view(one.pictureStyle).starts_with("display: block"))
            EXPECT_NEAR(after.minX(), before.minX(), 1.0)
                << one.pictureStyle << ": the words after it start at the margin";
        else
            EXPECT_GE(after.minX(), box.maxX())
                << one.pictureStyle << ": the words after it go on in its line";
    }
}

} // namespace
