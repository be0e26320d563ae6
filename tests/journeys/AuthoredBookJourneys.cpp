// A book shown as its author made it, opened from the launcher on every held device: its
// pictures painted on the page, its CSS (a centred italic heading, a hidden note, justified
// text, a verse styled through its container), Hebrew and Arabic paragraphs read from the
// right (the Arabic letters joined) and a Japanese one wrapping between its letters, each in
// faces that have their letters, a picture in the spine shown through its fallback (and the
// contents entry naming it), a fixed-layout picture book whose pages pair on a turned
// tablet (and a fixed book's plates around a flowing chapter, and pages made for one
// orientation shown on a tablet held the other way), a book setting its own type sizes,
// direction and picture shapes (and a search row reading a picture by its alt text), a
// flowing book opening on a fixed plate, a search hit far into a chapter, and a book whose
// manifest and contents name what they should not. Fixed pages placed by their CSS, in any
// script: PlacedScriptJourneys.cpp.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "journeys/WindowPixels.h"

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/reader/chrome/PlayerActionTags.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/search/ReaderSearch.h"
#include "LectoroSDKWithReader/search/SearchResultCell.h"
#include "LectoroSDKWithReader/search/TextSearchView.h"
#include "platform/base/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/PlacedPageBook.h"
#include "companion/renderer/TestPictures.h"
#include "companion/renderer/TextFaces.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/print/Canvas.h"

#include <cairo.h>

#include <array>
#include <map>
#include <memory>
#include <set>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

void writeStyledBook(const std::filesystem::path& root)
{
    companiontest::MiniEpub book;
    book.items = {
        { "css", "book.css", "text/css",
            "@charset \"utf-8\"; h1 { text-align: center; font-style: italic } .note { display: none } "
            "body { text-align: justify } div.verse p { text-align: center; font-style: italic }" },
        { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<h1>Tide Pools</h1><p>A small crab <img src="crab.png" alt="crab"/> hides under the weed )"
                         R"(by a starfish <img src="star.svg" alt="starfish"/>, )"
                         R"(waiting for the tide to turn and the water to rise again over the rocks of the shore.</p>)"
                         R"(<div class="verse"><p>The sea comes in,</p><p>the sea goes out.</p></div>)"
                         R"(<p class="note">An editor's note no reader sees.</p>)"
                         R"(<p><img src="pool.png" alt="a rock pool" style="display:block"/></p>)"
                         R"(<p>&#x05E9;&#x05DC;&#x05D5;&#x05DD; &#x05E2;&#x05D5;&#x05DC;&#x05DD;</p>)"
                         R"(<p>&#x0633;&#x0644;&#x0627;&#x0645; &#x0639;&#x0644;&#x064A;&#x0643;&#x0645;</p>)"
                         R"(<p>Tide: &#x6F6E;&#x3060;&#x307E;&#x308A;&#x306E;&#x751F;&#x304D;&#x7269;&#x306F;&#x3001;)"
                         R"(&#x6E80;&#x3061;&#x6F6E;&#x3092;&#x5F85;&#x3063;&#x3066;&#x5CA9;&#x306E;&#x9670;&#x306B;)"
                         R"(&#x96A0;&#x308C;&#x3066;&#x3044;&#x308B;&#x3002;&#x6F6E;&#x304C;&#x6E80;&#x3061;&#x308B;)"
                         R"(&#x3068;&#x3001;&#x307E;&#x305F;&#x6D77;&#x3078;&#x623B;&#x3063;&#x3066;&#x3044;&#x304F;&#x3002;</p>)",
                R"(<link rel="stylesheet" href="book.css"/>)") },
        { "plate", "plate.png", "image/png", "", "fallback=\"plate-text\"" },
        { "plate-text", "plate.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The plate, described in words.</p>") },
    };
    book.spine = { "one", "plate" };
    book.contents = R"(<li><a href="one.xhtml">Tide Pools</a></li><li><a href="plate.png"><img src="plate.png" alt="The plate"/></a></li>)";
    companiontest::writeMiniEpub(root, book);
    companiontest::writeColourPicture(root / "OEBPS/crab.png", 30, 20, 0.9, 0.2, 0.1);
    companiontest::writeColourPicture(root / "OEBPS/pool.png", 1600, 900, 0.1, 0.4, 0.8);
    companiontest::writeColourPicture(root / "OEBPS/plate.png", 400, 300, 0.5, 0.5, 0.5);
    companiontest::writeFile(root / "OEBPS/star.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="28" height="28" viewBox="0 0 100 100">)"
        R"(<polygon points="50,2 62,38 98,38 68,60 80,96 50,74 20,96 32,60 2,38 38,38" fill="#e8731c"/></svg>)");
}

class AuthoredBookJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(AuthoredBookJourney, ShowsTheBooksPicturesStyleAndScripts)
{
    companion::testing::TemporaryFolder folder;
    writeStyledBook(folder.path());
    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    picture("held");
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    ASSERT_TRUE(renderer->textLayoutForPage(page));
    EXPECT_EQ(renderer->textLayoutForPage(page)->text().find("editor's note"), std::string::npos) << "display: none";
    // The text as the page on screen sets it (two columns on a turned tablet).
    auto shownPage = renderer->shownPageLayout(page);
    ASSERT_TRUE(shownPage);
    const auto* layout = shownPage->layout.get();

    // The reader's page: the crab between its words, the pool below, each painted.
    auto view = renderer->pageView(page);
    const ui::Size pageSize = layout->pageSize();
    const ui::Size shown = view->bounds().size;
    auto toView = [&](ui::Point point) { return ui::Point { point.x * shown.width / pageSize.width, point.y * shown.height / pageSize.height }; };
    size_t painted = 0;
    for (const auto& box : layout->pictureBoxes()) {
        if (box.rect.maxY() > pageSize.height - layout->style().insets.bottom)
            continue; // on a later page of a small screen
        auto colour = companiontest::paintedAt(*renderer, page, toView(box.rect.center()));
        EXPECT_NE(colour, (std::array<int, 3> { 255, 255, 255 })) << box.rect;
        ++painted;
    }
    EXPECT_GE(painted, 1u);
    // The heading and the verse centred and italic, as the book's sheet asks; the first
    // paragraph justified, its first line reaching the right margin.
    const double left = layout->style().insets.left + layout->style().columnLefts[0];
    const double columnWidth = layout->style().columnWidth > 0 ? layout->style().columnWidth : pageSize.width;
    const double right = columnWidth - layout->style().insets.right + layout->style().columnLefts[0];
    for (const auto& run : layout->runs()) {
        const std::string word = layout->text().substr(run.byteStart, run.byteEnd - run.byteStart);
        if (word == "Tide" && run.rect.minY() < 100) {
            EXPECT_TRUE(run.face->font().isItalic());
            EXPECT_GT(run.rect.minX(), left + 20) << "centred";
        } else if (word == "sea" || word == "comes") {
            EXPECT_TRUE(run.face->font().isItalic()) << word;
        } else if (word == "The" && run.byteStart == layout->text().find("The sea")) {
            EXPECT_GT(run.rect.minX(), left + 20) << "the verse centred";
        }
    }
    double firstLineEnd = 0;
    const size_t firstParagraphEnd = layout->text().find('\n', layout->text().find("A small"));
    double firstLineTop = -1;
    for (const auto& run : layout->runs()) {
        if (run.byteStart < layout->text().find("A small") || run.byteStart >= firstParagraphEnd)
            continue;
        if (firstLineTop < 0)
            firstLineTop = run.rect.minY();
        if (run.rect.minY() == firstLineTop)
            firstLineEnd = std::max(firstLineEnd, run.rect.maxX());
    }
    EXPECT_NEAR(firstLineEnd, right, 1) << "justified";
    // The Hebrew paragraph reads from the right margin, its first letter rightmost.
    const size_t hebrew = layout->text().find("\xD7\xA9\xD7\x9C");
    for (const auto& run : layout->runs()) {
        if (run.byteStart == hebrew && run.rect.maxY() < pageSize.height - layout->style().insets.bottom)
            EXPECT_NEAR(run.rect.maxX(), right, 1) << "right to left";
    }
    // The Arabic one too (where the page holds it), its letters joined: each word drawn whole
    // in its shaped glyphs, the first one rightmost.
    const size_t salam = layout->text().find("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
    const size_t alaykum = layout->text().find("\xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85");
    const companion::PageTextLayout::Run* salamRun = nullptr;
    const companion::PageTextLayout::Run* alaykumRun = nullptr;
    const auto runs = layout->runs();
    for (const auto& run : runs) {
        if (run.byteStart == salam)
            salamRun = &run;
        if (run.byteStart == alaykum)
            alaykumRun = &run;
    }
    if (salamRun && alaykumRun && salamRun->rect.maxY() < pageSize.height - layout->style().insets.bottom) {
        EXPECT_TRUE(salamRun->shaped);
        EXPECT_EQ(salamRun->byteEnd, salam + 8);
        EXPECT_EQ(alaykumRun->byteEnd, alaykum + 10);
        EXPECT_GT(salamRun->rect.minX(), alaykumRun->rect.maxX() - 0.5);
    }
    // The Japanese paragraph is justified too, though it has no spaces: each of its lines but
    // the last is inked up to the right margin, the room shared between its letters.
    {
        const size_t japanese = layout->text().find("Tide: ");
        const size_t japaneseEnd = layout->text().find('\n', japanese);
        std::map<double, ui::Rect> lines; // by their top, where the page holds them
        for (const auto& run : runs) {
            if (run.byteStart < japanese || run.byteStart >= japaneseEnd || run.rect.maxY() > pageSize.height - layout->style().insets.bottom)
                continue;
            auto [line, added] = lines.try_emplace(run.rect.minY(), run.rect);
            line->second = line->second.unionWith(run.rect);
        }
        renderer->pictures()->waitForDecoding();
        const auto surface = companiontest::paintedPage(*renderer, page);
        auto inkedBetween = [&](double fromX, double toX, const ui::Rect& line) {
            for (double y = line.minY() + line.size.height * 0.25; y < line.maxY() - line.size.height * 0.25; y += 0.5) {
                for (double x = fromX; x < toX; x += 0.5) {
                    const ui::Point at = toView({ x, y });
                    const unsigned char* pixel = cairo_image_surface_get_data(surface.get())
                        + static_cast<int>(at.y) * cairo_image_surface_get_stride(surface.get()) + static_cast<int>(at.x) * 4;
                    if (pixel[0] + pixel[1] + pixel[2] < 3 * 128)
                        return true;
                }
            }
            return false;
        };
        const double letter = layout->style().fontSize;
        for (auto line = lines.begin(); line != lines.end() && std::next(line) != lines.end(); ++line) {
            EXPECT_TRUE(inkedBetween(right - letter * 0.4, right, line->second)) << "a justified line reaches the margin: " << line->second;
            EXPECT_FALSE(inkedBetween(right + 1, right + letter * 0.5, line->second)) << "and stops there";
        }
    }

    // The second spine item is a picture: its document fallback is shown in its place, and
    // the contents entry naming the picture (labelled by its alt) leads there.
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    const auto& contents = epub->toc;
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[1].tocLabel, "The plate");
    EXPECT_EQ(contents[1].src, "plate.xhtml");
    renderer->navigateToPageNumber("1");
    settle();
    picture("fallback");
    ASSERT_FALSE(renderer->getActivePages().empty());
    const auto* fallback = renderer->textLayoutForPage(renderer->getActivePages().front().fileIndex);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->text(), "The plate, described in words.");
}

INSTANTIATE_TEST_SUITE_P(Holdings, AuthoredBookJourney, everyHeldDevice(), heldDeviceName);

// A book that sets its own type: a heading and a lead paragraph in the sizes its sheet gives
// (against the reader's size), a paragraph it sets right to left, a square picture it asks to
// be drawn wide and flat, and a word beside a picture that the search lists with the
// picture's alt text where the picture stands.
class AuthoredTypeJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(AuthoredTypeJourney, ShowsTheSizesDirectionAndPictureShapeTheBookSets)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "css", "type.css", "text/css",
                       "h1 { font-size: 1.4em } .lead { font-size: x-large } .small { font-size: 70% } .rtl { direction: rtl }" },
        { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<h1>Harbour Log</h1><p class="lead">The lead line, set large.</p>)"
                         R"(<p>Ordinary text with a <span class="small">small aside</span> in it.</p>)"
                         R"(<p dir="rtl">Set from the right: &#x05E9;&#x05DC;&#x05D5;&#x05DD;</p>)"
                         R"(<p class="rtl">Ruled right too.</p>)"
                         R"(<p><img src="flag.png" width="240" height="60" alt="a long pennant"/></p>)"
                         R"(<p>The <img src="gull.png" alt="gull"/> pennant flies over the pier.</p>)",
                R"(<link rel="stylesheet" href="type.css"/>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/flag.png", 80, 80, 0.8, 0.1, 0.1);
    companiontest::writeColourPicture(folder.path() / "OEBPS/gull.png", 20, 20, 0.3, 0.3, 0.3);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    picture("held");
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto shownPage = renderer->shownPageLayout(0);
    ASSERT_TRUE(shownPage);
    const auto* layout = shownPage->layout.get();
    const auto& style = layout->style();
    const double bodySize = style.fontSize;
    std::map<std::string, companion::PageTextLayout::Run> runs;
    for (const auto& run : layout->runs())
        runs.emplace(layout->text().substr(run.byteStart, run.byteEnd - run.byteStart), run);
    ASSERT_TRUE(runs.contains("Harbour") && runs.contains("lead") && runs.contains("small") && runs.contains("Ordinary"));
    EXPECT_NEAR(runs.at("Harbour").face->pointSize(), bodySize * 1.4, 0.3);
    EXPECT_NEAR(runs.at("lead").face->pointSize(), bodySize * 1.5, 0.3);
    EXPECT_NEAR(runs.at("small").face->pointSize(), bodySize * 0.7, 0.3);
    EXPECT_NEAR(runs.at("Ordinary").face->pointSize(), bodySize, 0.01);
    // The paragraphs set right to left end at the right margin.
    const double columnWidth = style.columnWidth > 0 ? style.columnWidth : layout->pageSize().width;
    const double right = columnWidth - style.insets.right + style.columnLefts[0];
    ASSERT_TRUE(runs.contains("Ruled") && runs.contains("too"));
    EXPECT_NEAR(runs.at("too").rect.maxX(), right, 1);
    EXPECT_GT(runs.at("Ruled").rect.minX(), style.insets.left + style.columnLefts[0] + 20);
    // The square flag drawn wide and flat, filled to its ends.
    const auto boxes = layout->pictureBoxes();
    ASSERT_FALSE(boxes.empty());
    const ui::Rect flag = boxes.front().rect;
    EXPECT_NEAR(flag.size.width / flag.size.height, 4, 0.1);
    const ui::Size pageSize = layout->pageSize();
    const ui::Size onView = renderer->pageView(0)->bounds().size;
    auto toView = [&](ui::Point point) {
        return ui::Point { point.x * onView.width / pageSize.width, point.y * onView.height / pageSize.height };
    };
    if (flag.maxY() < pageSize.height - style.insets.bottom) {
        for (ui::Point point : { ui::Point { flag.minX() + 4, flag.midY() }, ui::Point { flag.maxX() - 4, flag.midY() } })
            EXPECT_EQ(companiontest::paintedAt(*renderer, 0, toView(point)), (std::array<int, 3> { 204, 25, 25 }));
    }

    // The search finds the pennant of the flag's alt text, then the one of the text: the
    // first row reads the alt text with the hit marked in it, the second the gull beside the
    // word by its alt text.
    auto panel = searchFromBar(*reader, "pennant");
    ASSERT_TRUE(panel);
    picture("search-rows");
    auto table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto snippetOf = [&](int row) {
        auto cell = std::dynamic_pointer_cast<SearchResultCell>(table->cellForRowAtIndexPath({ 0, row }));
        EXPECT_TRUE(cell);
        return cell ? cell->contentLabel()->text() : std::string();
    };
    for (const auto& [row, shown] : { std::pair { 0, "a long pennant" }, std::pair { 1, "The gull pennant flies" } }) {
        const std::string snippet = snippetOf(row);
        EXPECT_NE(snippet.find(shown), std::string::npos) << snippet;
        EXPECT_EQ(snippet.find("\xEF\xBF\xBC"), std::string::npos) << snippet;
    }
    ASSERT_TRUE(uitest::tapRow(*table, { 0, 0 }));
    settle();
    picture("search-hit-shown");
    auto picked = reader->search().searchResult();
    ASSERT_TRUE(picked);
    const std::string excerpt = picked->searchResultAttributedString().string();
    // The hit marked (its range counts UTF-16 units) is the word in the alt text.
    const size_t word = excerpt.find("long pennant") + 5;
    ASSERT_LT(word, excerpt.size()) << excerpt;
    EXPECT_EQ(picked->hitRange().location, base::utf16Length(std::string_view(excerpt).substr(0, word))) << excerpt;
    EXPECT_EQ(picked->hitRange().length, 7u);
    auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub && !epub->chapters.empty());
    // The hit names the flag in the chapter's text, and the page it opens marks the flag.
    const auto& content = *epub->chapters[0]->content();
    EXPECT_EQ(content.text.substr(picked->textOffset, picked->textLength), "\xEF\xBF\xBC");
    auto hitPage = renderer->shownPageLayout(0);
    ASSERT_TRUE(hitPage);
    const auto hitBoxes = hitPage->layout->pictureBoxes();
    ASSERT_FALSE(hitBoxes.empty());
    const ui::Rect markedFlag = hitBoxes.front().rect;
    EXPECT_NE(companiontest::paintedAt(*renderer, 0, toView(markedFlag.center())), (std::array<int, 3> { 204, 25, 25 }));
    // Framed too, so the flag stands out as the hit whatever its own colour.
    EXPECT_EQ(companiontest::paintedAt(*renderer, 0, toView({ markedFlag.minX() + 1, markedFlag.midY() })),
        (std::array<int, 3> { 117, 117, 117 }));
}

INSTANTIATE_TEST_SUITE_P(Holdings, AuthoredTypeJourney, everyHeldDevice(), heldDeviceName);

// A flowing book that opens on a fixed plate (its spine item lays it out pre-paginated): the
// plate at its own size with its picture, then the chapter flowing in the reader's type.
class MixedLayoutJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(MixedLayoutJourney, OpensOnAFixedPlateThenFlows)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items.emplace_back("plate", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter(R"(<div><img src="harbour.png" width="1200" height="700" alt="the harbour"/></div><p>Plate one: the harbour at dawn.</p>)",
            R"(<meta name="viewport" content="width=1200, height=800"/><style>body { margin: 0 }</style>)"));
    std::string prose;
    for (int paragraph = 0; paragraph < 40; ++paragraph)
        prose += "<p>The boats came in one by one as the light rose over the harbour wall, paragraph "
            + std::to_string(paragraph) + ".</p>";
    book.items.emplace_back("prose", "prose.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>Morning</h1>" + prose));
    book.spine = { R"(plate properties="rendition:layout-pre-paginated")", "prose" };
    companiontest::writeMiniEpub(folder.path(), book);
    companiontest::writeColourPicture(folder.path() / "OEBPS/harbour.png", 600, 350, 0.1, 0.3, 0.7);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    settle();
    picture("plate");
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    EXPECT_EQ(renderer->pageSize(0), (ui::Size { 1200, 800 }));
    // The plate keeps its proportions whole in the view, its picture painted in it.
    const ui::Size plate = renderer->pageView(0)->bounds().size;
    EXPECT_NEAR(plate.width / plate.height, 1.5, 0.01);
    auto colour = companiontest::paintedAt(*renderer, 0, { plate.width / 2, plate.height / 3 });
    EXPECT_NEAR(colour[0], 26, 2);
    EXPECT_NEAR(colour[1], 77, 2);
    EXPECT_NEAR(colour[2], 179, 2);

    // A swipe on to the chapter: it flows over several pages as wide as the view.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("flowing");
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 1);
    EXPECT_EQ(renderer->pageView(1)->bounds().size, renderer->view()->bounds().size);
    auto page = renderer->currentReflowPage();
    ASSERT_TRUE(page);
    EXPECT_GT(page->count, 1u);
    // And back: the plate again, as it was.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Previous));
    settle();
    EXPECT_EQ(renderer->getActivePages().front().fileIndex, 0);
    EXPECT_EQ(renderer->pageSize(0), (ui::Size { 1200, 800 }));
}

INSTANTIATE_TEST_SUITE_P(Holdings, MixedLayoutJourney, everyHeldDevice(), heldDeviceName);

// A word the search finds on the first page of a long chapter and again far into it: the hit
// picked from the list comes on screen on its own page, marked in the selected colour; the
// step back shows the first one.
class SearchedBookJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(SearchedBookJourney, APickedHitOnALaterPageOfItsChapterIsShownMarked)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    std::string prose = "<p>A zephyr stirred the reeds at dawn.</p>";
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        prose += "<p>The ferry crossed the grey water slowly, and the gulls followed it out past the pier, paragraph "
            + std::to_string(paragraph) + ".</p>";
    prose += "<p>At dusk a second zephyr came down the river.</p>";
    book.items.emplace_back("river", "river.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>The River</h1>" + prose));
    book.spine = { "river" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto panel = searchFromBar(*reader, "zephyr");
    ASSERT_TRUE(panel);
    picture("hits");
    auto table = panel->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);

    // Whether the hit shows on the page on screen, painted in the selected colour.
    auto expectShownMarked = [&](const TextSearchResult& hit) {
        auto page = renderer->currentReflowPage();
        ASSERT_TRUE(page);
        EXPECT_LE(page->textStart, hit.textOffset);
        EXPECT_LT(hit.textOffset, page->textEnd) << "the page on screen holds the hit";
        const std::pair<size_t, size_t> bytes { hit.textOffset, hit.textOffset + hit.textLength };
        EXPECT_EQ(renderer->selectedSearchHitBytes(0), bytes);
        EXPECT_TRUE(companiontest::markedAsSelectedHit(companiontest::paintedAtBytes(*renderer, 0, bytes.first, bytes.second)));
    };

    ASSERT_TRUE(uitest::tapRow(*table, { 0, 1 }));
    settle();
    picture("later-hit-shown");
    auto picked = reader->search().searchResult();
    ASSERT_TRUE(picked);
    EXPECT_GT(picked->textOffset, prose.size() / 2) << "the second hit lies far into the chapter";
    auto page = renderer->currentReflowPage();
    ASSERT_TRUE(page);
    EXPECT_GT(page->index, 0u) << "not the chapter's first page";
    expectShownMarked(*picked);

    // A step back: the first hit, on the first page.
    ASSERT_TRUE(tapAndSettle(*panel->PrevBtn()));
    picture("first-hit-shown");
    page = renderer->currentReflowPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->index, 0u);
    auto selected = renderer->selectedSearchHitBytes(0);
    ASSERT_TRUE(selected);
    EXPECT_LT(selected->first, page->textEnd);
    ASSERT_TRUE(tapAndSettle(*panel->cancelBtn()));
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Holdings, SearchedBookJourney, everyHeldDevice(), heldDeviceName);

// A book that names files it should not as chapters and contents: a photograph the manifest
// calls XHTML opening the spine, a spine item and a contents entry climbing out of the book
// folder, an entry naming its data. The book opens on its first real chapter, the contents list only what lies in the
// book and is no spine item left out (the photograph), and the entry naming the data closes the panel and leaves the
// page as it was.
TEST_F(Journey, AHostileBooksContentsLeadNowhereOutsideIt)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    const std::string photograph = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20)
        + std::string(3000, '\x55');
    book.items = { { "photo", "photo.jpg", "application/xhtml+xml", photograph },
        { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>Shore</h1><p>The tide went out.</p>") },
        { "away", "../../away.xhtml" },
        { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<h1>Cliffs</h1><p>The gulls came back.</p>") },
        { "data", "data.json", "application/json", R"({"secret": 1})" } };
    book.spine = { "photo", "one", "away", "two" };
    book.contents = R"(<li><a href="one.xhtml">Shore</a></li><li><a href="../../../etc/passwd">Outside</a></li>)"
                    R"(<li><a href="data.json">The data</a></li><li><a href="photo.jpg">The photograph</a></li>)"
                    R"(<li><a href="two.xhtml">Cliffs</a></li>)";
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    ASSERT_EQ(epub->chapters.size(), 2u) << "the photograph is no chapter, and the item climbing out is left out";
    ASSERT_TRUE(renderer->textLayoutForPage(0));
    EXPECT_EQ(renderer->textLayoutForPage(0)->text().find("JFIF"), std::string::npos);
    EXPECT_EQ(renderer->textLayoutForPage(0)->text().substr(0, 5), "Shore");

    ASSERT_TRUE(tapBarItem(*reader, reader->context().playerBottomActionBarView, PlayerItemTOC));
    auto toc = presentedScreen<TOCViewController>(*reader);
    ASSERT_TRUE(toc);
    picture("contents");
    std::vector<std::string> titles;
    for (const auto& row : toc->model().dataArray())
        titles.push_back(row->title);
    EXPECT_EQ(titles, (std::vector<std::string> { "Shore", "The data", "Cliffs" }));

    const std::string before = pageOnScreen(*reader);
    toc->view()->layoutIfNeeded();
    auto header = std::dynamic_pointer_cast<TOCContentCell>(toc->tableView()->headerViewForSection(1));
    ASSERT_TRUE(header);
    ASSERT_TRUE(tapAndSettle(*header->sectionHeaderButton()));
    base::RunLoop::main().advanceBy(1);
    settle();
    picture("after-the-data-entry");
    EXPECT_EQ(pageOnScreen(*reader), before);
    expectReading(*reader);
}

TEST_F(Journey, AFixedLayoutPictureBookPairsItsPagesOnATurnedTablet)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    const char* sides[] = { "right", "left", "right" };
    const double colours[][3] = { { 0.8, 0.1, 0.1 }, { 0.1, 0.1, 0.8 }, { 0.1, 0.6, 0.1 } };
    for (int index = 0; index < 3; ++index) {
        std::string name = "p" + std::to_string(index);
        book.items.emplace_back(name, name + ".xhtml", "application/xhtml+xml",
            xhtmlChapter("<div><img src=\"" + name + ".png\" alt=\"page\"/></div>",
                R"(<meta name="viewport" content="width=1200, height=1800"/><style>body { margin: 0 }</style>)"));
        book.spine.push_back(name + " properties=\"page-spread-" + sides[index] + "\"");
        companiontest::writeColourPicture(
            folder.path() / "OEBPS" / (name + ".png"), 1200, 1800, colours[index][0], colours[index][1], colours[index][2]);
    }
    companiontest::writeMiniEpub(folder.path(), book);
    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(reader);
    auto renderer = std::dynamic_pointer_cast<companion::BookRenderer>(reader->rendererView());
    ASSERT_TRUE(renderer);
    // Upright: one page, whole.
    ASSERT_EQ(renderer->getActivePages().size(), 1u);
    turn(ui::Orientation::LandscapeLeft);
    picture("turned-cover");
    // Turned: the first page stands alone on the right, as it asks.
    auto active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    const double middle = renderer->view()->bounds().size.width / 2;
    EXPECT_NEAR(renderer->pageView(active[0].fileIndex)->frame().minX(), middle, 1);
    // A turn forward shows the next two as a spread, each on its side of the fold.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("turned-spread");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_NEAR(renderer->pageView(active[0].fileIndex)->frame().maxX(), middle, 1);
    EXPECT_NEAR(renderer->pageView(active[1].fileIndex)->frame().minX(), middle, 1);
    for (const auto& shownPage : active) {
        const ui::Size size = renderer->pageView(shownPage.fileIndex)->bounds().size;
        auto colour = companiontest::paintedAt(*renderer, shownPage.fileIndex, { size.width - 3, size.height - 3 });
        EXPECT_NE(colour, (std::array<int, 3> { 255, 255, 255 })) << "page " << shownPage.fileIndex << " painted whole";
    }
    const std::string spreadTitle = reader->context().currentChapterName;

    // Upright again: the spread's first page alone, and the top bar names it, not the page
    // that left.
    turn(ui::Orientation::Portrait);
    picture("upright-again");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].fileIndex, 1);
    EXPECT_EQ(reader->context().currentChapterName, "p1") << "the spread said " << spreadTitle;
}


// Colour plates, each a fixed page of its own size: `name`.png filling it.
void addPlate(companiontest::MiniEpub& book, const std::filesystem::path& root, const std::string& name,
    const std::string& properties, ui::Size size, std::array<double, 3> colour)
{
    const std::string width = std::to_string(static_cast<int>(size.width));
    const std::string height = std::to_string(static_cast<int>(size.height));
    book.items.emplace_back(name, name + ".xhtml", "application/xhtml+xml",
        xhtmlChapter("<div><img src=\"" + name + ".png\" width=\"" + width + "\" height=\"" + height + "\" alt=\"plate\"/></div>",
            R"(<meta name="viewport" content="width=)" + width + ", height=" + height
                + R"("/><style>body { margin: 0 }</style>)"));
    book.spine.push_back(properties.empty() ? name : name + " properties=\"" + properties + "\"");
    companiontest::writeColourPicture(root / "OEBPS" / (name + ".png"), static_cast<int>(size.width) / 4,
        static_cast<int>(size.height) / 4, colour[0], colour[1], colour[2]);
}

// A fixed-layout picture book with one chapter that flows: on a turned tablet its plates pair
// in spreads, the flowing chapter fills the screen alone; upright a page at a time.
TEST_F(Journey, AFixedBookWithAFlowingChapterPairsItsPlatesOnATurnedTablet)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    addPlate(book, folder.path(), "p0", "", { 600, 800 }, { 0.8, 0.1, 0.1 });
    addPlate(book, folder.path(), "p1", "", { 600, 800 }, { 0.1, 0.1, 0.8 });
    std::string prose = "<h1>Between the plates</h1>";
    for (int paragraph = 0; paragraph < 30; ++paragraph)
        prose += "<p>The painter walked the shore between the plates, looking at the light, paragraph "
            + std::to_string(paragraph) + ".</p>";
    book.items.emplace_back("prose", "prose.xhtml", "application/xhtml+xml", xhtmlChapter(prose));
    book.spine.push_back(R"(prose properties="rendition:layout-reflowable")");
    addPlate(book, folder.path(), "p3", "", { 600, 800 }, { 0.1, 0.6, 0.1 });
    addPlate(book, folder.path(), "p4", "", { 600, 800 }, { 0.9, 0.6, 0.1 });
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    picture("upright");
    ASSERT_EQ(renderer->getActivePages().size(), 1u);

    turn(ui::Orientation::LandscapeLeft);
    picture("turned-spread");
    auto active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 2u);
    const double middle = renderer->view()->bounds().size.width / 2;
    EXPECT_NEAR(renderer->pageView(active[0].fileIndex)->frame().maxX(), middle, 1);
    EXPECT_NEAR(renderer->pageView(active[1].fileIndex)->frame().minX(), middle, 1);

    // The flowing chapter fills the screen alone.
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("turned-flowing");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].fileIndex, 2);
    EXPECT_EQ(renderer->pageView(2)->bounds().size, renderer->view()->bounds().size);

    // Past its pages, the next two plates together.
    for (int turns = 0; turns < 40 && renderer->getActivePages().front().fileIndex == 2; ++turns) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
        settle();
    }
    picture("turned-second-spread");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].fileIndex, 3);
    EXPECT_EQ(active[1].fileIndex, 4);
}

// Pages made for one orientation, on a tablet that is not locked to it: a landscape plate
// upright shows whole across the width; a portrait plate on the turned tablet stands alone,
// whole, between spreads of the others.
TEST_F(Journey, APageMadeForTheOtherOrientationIsShownAloneAndWhole)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    addPlate(book, folder.path(), "p0", "", { 600, 800 }, { 0.8, 0.1, 0.1 });
    addPlate(book, folder.path(), "p1", "", { 600, 800 }, { 0.1, 0.6, 0.1 });
    addPlate(book, folder.path(), "tall", "rendition:orientation-portrait", { 600, 900 }, { 0.9, 0.6, 0.1 });
    addPlate(book, folder.path(), "wide", "rendition:orientation-landscape", { 1200, 800 }, { 0.1, 0.4, 0.8 });
    // Wide pages of a book that leaves spreads to the reader: paired, each would take under
    // half the turned screen.
    addPlate(book, folder.path(), "broad", "", { 1800, 1200 }, { 0.5, 0.2, 0.6 });
    addPlate(book, folder.path(), "broader", "", { 1800, 1200 }, { 0.2, 0.6, 0.6 });
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Pad);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    renderer->navigateToPageNumber("3");
    settle();
    picture("upright-landscape-plate");
    auto active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].fileIndex, 3);
    const ui::Rect wide = renderer->pageView(3)->frame();
    EXPECT_NEAR(wide.size.width, renderer->view()->bounds().size.width, 1);
    EXPECT_NEAR(wide.size.width / wide.size.height, 1.5, 0.01);

    renderer->navigateToPageNumber("0");
    settle();
    turn(ui::Orientation::LandscapeLeft);
    picture("turned-spread");
    ASSERT_EQ(renderer->getActivePages().size(), 2u);
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    settle();
    picture("turned-portrait-plate");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].fileIndex, 2);
    const ui::Rect tall = renderer->pageView(2)->frame();
    EXPECT_NEAR(tall.midX(), renderer->view()->bounds().size.width / 2, 1);
    EXPECT_NEAR(tall.size.height, renderer->view()->bounds().size.height, 1);

    renderer->navigateToPageNumber("4");
    settle();
    picture("turned-wide-page");
    active = renderer->getActivePages();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].fileIndex, 4);
    const ui::Rect broad = renderer->pageView(4)->frame();
    EXPECT_NEAR(broad.size.width, renderer->view()->bounds().size.width, 1);
    EXPECT_NEAR(broad.size.width / broad.size.height, 1.5, 0.01);
}

// The reading screen is opaque whatever the host keeps under the launcher (its shelf after a
// book was closed): around a fixed page scaled to fit, the reader shows its paper.
TEST_F(Journey, AFixedPageScaledToFitStandsOnThePaperNotOnTheHostsViews)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.metadata = R"(<meta property="rendition:layout">pre-paginated</meta>)";
    addPlate(book, folder.path(), "p0", "", { 600, 800 }, { 0.1, 0.6, 0.1 });
    addPlate(book, folder.path(), "p1", "", { 600, 800 }, { 0.1, 0.4, 0.8 });
    companiontest::writeMiniEpub(folder.path(), book);

    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);
    auto shelf = ui::View::create(window->bounds());
    shelf->setBackgroundColor(ui::Color::fromRGB255(0xFF, 0x00, 0xFF));
    window->insertSubview(shelf, 0);

    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    shelf->setFrame(window->bounds());
    settle();
    picture("fixed-page-over-a-coloured-host");
    auto page = renderer->pageView(0);
    ASSERT_TRUE(page && page->window());
    const ui::Rect shown = renderer->view()->convertRectTo(renderer->view()->bounds(), window.get());
    const ui::Rect plate = page->convertRectTo(page->bounds(), window.get());
    // The border above and below the page (a 3:4 page on a taller screen).
    std::vector<ui::Point> around;
    ASSERT_TRUE(plate.minY() - shown.minY() > 8 || shown.maxY() - plate.maxY() > 8);
    for (double x : { shown.minX() + 4, shown.midX(), shown.maxX() - 4 }) {
        // Just off the page's edges: further out the bars may stand over the border.
        if (plate.minY() - shown.minY() > 8)
            around.push_back({ x, plate.minY() - 4 });
        if (shown.maxY() - plate.maxY() > 8)
            around.push_back({ x, plate.maxY() + 4 });
    }
    auto colours = windowPixelsAt(around);
    for (size_t i = 0; i < around.size(); ++i) {
        ASSERT_TRUE(colours[i]) << around[i].x << "," << around[i].y;
        EXPECT_FALSE(colours[i]->redComponent() > 0.9 && colours[i]->greenComponent() < 0.1 && colours[i]->blueComponent() > 0.9)
            << "the host's view shows through at " << around[i].x << "," << around[i].y;
    }
}

} // namespace
} // namespace lectoro::journeys
