// A novel's chapter as its CSS sets it: the chapter's heading in capitals, its first words in
// small capitals, each paragraph after another indented (p + p), the chapter found by its
// epub:type and the epigraph by its place. The words are drawn as the book asks, and the
// text under them stays as written: a highlight over the small capitals lies on them.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "platform/base/Strings.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PagePainter.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"

#include <memory>
#include <set>
#include <string>

namespace lectoro::journeys {
namespace {

using companiontest::xhtmlChapter;

class NovelChapterJourney : public Journey, public ::testing::WithParamInterface<HeldDevice> {
protected:
    std::shared_ptr<ReaderViewController> m_reader;
};

TEST_P(NovelChapterJourney, DrawsTheChapterAsItsCssSetsIt)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "css", "novel.css", "text/css",
                       R"(section[epub|type~="chapter"] > h1 { text-transform: uppercase; text-align: center })"
                       " div.epigraph > p:only-child { font-style: italic; text-align: center }"
                       " p + p { text-indent: 1.5em } section > p:first-of-type::first-line, .opening { font-variant: small-caps }"
                       R"( p:not(.epigraph) [lang|=fr] { font-style: italic } a[href$=".xhtml"] { font-weight: bold })" },
        { "one", "one.xhtml", "application/xhtml+xml",
            xhtmlChapter(R"(<section epub:type="chapter"><h1>The long road home</h1>)"
                         R"(<div class="epigraph"><p>A road is a story told one step at a time.</p></div>)"
                         R"(<p><span class="opening">It was late</span> in the autumn when the carter came down the hill with)"
                         " his last load of the year, and the village turned out to watch him pass.</p>"
                         R"(<p>Nobody spoke of the bridge. The river had taken it in spring, and the ferryman asked )"
                         R"(<span lang="fr-CA">trois sous</span> of anyone who would cross.</p>)"
                         R"(<p>By evening the carter had reached the inn, as the <a href="one.xhtml">map</a> promised.</p></section>)",
                R"(<link rel="stylesheet" href="novel.css"/>)") } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    m_reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(m_reader);
    auto renderer = rendererOf(*m_reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());

    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown);
    const auto& layout = *shown->layout;
    const std::string& text = layout.text();
    // The text as written, which search, highlights and positions count in.
    const size_t opening = text.find("It was late");
    ASSERT_NE(text.find("The long road home"), std::string::npos);
    ASSERT_NE(opening, std::string::npos);

    std::string heading, small;
    const companion::PageTextLayout::Run* firstOfParagraph[3] = {};
    const size_t starts[3] = { opening, text.find("Nobody"), text.find("By evening") };
    const auto runs = layout.runs();
    for (const auto& run : runs) {
        if (run.byteEnd <= text.find('\n'))
            heading += run.drawn + " ";
        if (run.byteStart >= opening && run.byteEnd <= opening + 11)
            small += run.drawn;
        for (size_t index = 0; index < 3; ++index) {
            if (run.byteStart == starts[index])
                firstOfParagraph[index] = &run;
        }
    }
    EXPECT_EQ(heading, "THE LONG ROAD HOME ");
    EXPECT_EQ(small, "ITWASLATE");
    // What the screen shows is what is painted: the capitals.
    auto window = ui::Environment::current().keyWindow();
    ASSERT_TRUE(window);
    std::set<std::string> paintedWords;
    for (const auto& page : companion::pageWordsInWindow(*window)) {
        for (const auto& [rect, word] : page.words)
            paintedWords.insert(word);
    }
    EXPECT_TRUE(paintedWords.contains("ROAD") && paintedWords.contains("WAS") && paintedWords.contains("carter"))
        << ::testing::PrintToString(paintedWords);
    EXPECT_FALSE(paintedWords.contains("long") || paintedWords.contains("late"));
    // The opening paragraph's first line (its ::first-line) is in small capitals as far as
    // it reaches on this screen, which the screen's width decides; its next lines are as
    // written.
    ASSERT_TRUE(firstOfParagraph[0]);
    const double firstLineTop = firstOfParagraph[0]->rect.minY();
    size_t capitalised = 0, asWritten = 0;
    for (const auto& run : runs) {
        if (run.byteStart < opening || run.byteEnd > starts[1])
            continue;
        if (run.rect.minY() == firstLineTop) {
            EXPECT_FALSE(run.drawn.empty()) << text.substr(run.byteStart, run.byteEnd - run.byteStart);
            ++capitalised;
        } else {
            EXPECT_TRUE(run.drawn.empty()) << run.drawn;
            ++asWritten;
        }
    }
    EXPECT_GE(capitalised, 5u);
    EXPECT_GE(asWritten, 3u);
    // The paragraphs after another are indented; the first after the epigraph is not.
    ASSERT_TRUE(firstOfParagraph[0] && firstOfParagraph[1] && firstOfParagraph[2]);
    EXPECT_GT(firstOfParagraph[1]->rect.minX(), firstOfParagraph[0]->rect.minX() + 10);
    EXPECT_NEAR(firstOfParagraph[2]->rect.minX(), firstOfParagraph[1]->rect.minX(), 0.01);
    // The epigraph, the only paragraph of its block, is in italic; so are the French words.
    bool epigraphItalic = false, frenchItalic = false, linkBold = false;
    for (const auto& run : layout.style().emphasis) {
        epigraphItalic = epigraphItalic || (run.start == text.find("A road") && run.italic);
        frenchItalic = frenchItalic || (run.start == text.find("trois") && run.italic);
        linkBold = linkBold || (run.start == text.find("map") && run.bold);
    }
    EXPECT_TRUE(epigraphItalic);
    EXPECT_TRUE(frenchItalic);
    EXPECT_TRUE(linkBold);

    // A highlight over the small capitals lies on the letters drawn.
    auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    const companion::TextRange words { units(opening), units(opening + 11) };
    auto highlight = std::make_shared<SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = shown->unitStart + words.start;
    highlight->endIndex = shown->unitStart + words.end;
    highlight->backgroundColor = "#FFE066";
    renderer->drawHighlights({ highlight }, 0);
    settle();
    picture("highlighted");
    const auto lines = layout.lineRectsForRange(words);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].minX(), firstOfParagraph[0]->rect.minX(), 0.01);
    double drawnRight = 0;
    for (const auto& run : runs) {
        if (run.byteStart >= opening && run.byteEnd <= opening + 11)
            drawnRight = std::max(drawnRight, run.rect.maxX());
    }
    EXPECT_NEAR(lines[0].maxX(), drawnRight, 0.01);
    const ui::Size pageSize = layout.pageSize();
    const ui::Size onView = renderer->pageView(0)->bounds().size;
    const ui::Point underLetters { (lines[0].maxX() - 2) * onView.width / pageSize.width,
        (lines[0].minY() + 2) * onView.height / pageSize.height };
    const auto painted = companiontest::paintedAt(*renderer, 0, underLetters);
    EXPECT_TRUE(painted[0] > 0xE0 && painted[1] > 0xC0 && painted[2] < 0xA0) << painted[0] << "," << painted[1] << "," << painted[2];
}

INSTANTIATE_TEST_SUITE_P(Holdings, NovelChapterJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
