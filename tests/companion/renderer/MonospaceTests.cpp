// Text a book sets in a monospace face (pre, code, kbd, samp, tt, or font-family naming
// monospace or a face the system takes for one) and in a serif one: read beside the text as
// its family, measured and drawn in the system's face of that family, in the layout and the
// cut of pages alike, the fallback chain still giving letters the face lacks.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/PagesAsLaidOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using companiontest::xhtmlChapter;
using Family = lectoro::EPUBFontFamily;

Family familyAt(const companion::XhtmlText& extracted, std::string_view word)
{
    return companiontest::emphasisAt(extracted, word).family;
}

TEST(Monospace, CodeAndTheFamiliesABookNamesAreRead)
{
    struct Case {
        const char* markup;
        const char* head;
        Family family;
    };
    const Case cases[] = {
        { "<pre>word</pre>", "", Family::Monospace },
        { "<p>a <code>word</code></p>", "", Family::Monospace },
        { "<p>a <kbd>word</kbd> <samp>b</samp> <tt>c</tt></p>", "", Family::Monospace },
        { R"(<p style="font-family: monospace">word</p>)", "", Family::Monospace },
        // The first face of the list the system knows decides.
        { R"(<p style="font-family: 'Courier New', serif">word</p>)", "", Family::Monospace },
        { R"(<p style="font-family: BookFace, &quot;DejaVu Sans Mono&quot;">word</p>)", "", Family::Monospace },
        { R"(<p class="m">word</p>)", "<style>.m { font-family: Menlo, Consolas, monospace }</style>", Family::Monospace },
        { R"(<p style="font-family: Georgia, monospace">word</p>)", "", Family::Serif },
        { R"(<p style="font-family: serif">word</p>)", "", Family::Serif },
        { R"(<p style="font-family: BookFace">word</p>)", "", Family::Default },
        // The book's sheet over the browser's.
        { R"(<p><code style="font-family: sans-serif">word</code></p>)", "", Family::Default },
        { R"(<pre><span style="font-family: inherit">word</span></pre>)", "", Family::Monospace },
        { R"(<div style="font-family: monospace"><p><b>word</b></p></div>)", "", Family::Monospace },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.markup);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        EXPECT_EQ(familyAt(extracted, "word"), testCase.family);
    }
}

companion::PageTextStyle styleOf(const companion::XhtmlText& extracted)
{
    companion::PageTextStyle style;
    style.emphasis = extracted.emphasis;
    style.paragraphs = extracted.paragraphs;
    return style;
}

TEST(Monospace, AListingsColumnsLineUpAndItsFacesLettersAreAllAsWide)
{
    // The '|' ends each line at the same column: in a monospace face it stands at one x.
    const std::string listing = "<pre>iiii|\nMMMM|\n1.5 |\nw_x=|</pre>";
    auto columnsOf = [](const std::string& markup) {
        auto extracted = companion::extractXhtmlText(xhtmlChapter(markup));
        companion::PageTextLayout page(extracted.text, { 600, 800 }, styleOf(extracted));
        std::set<long> bars;
        const std::string& text = extracted.text;
        for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 1)) {
            const auto unit = static_cast<int64_t>(at);
            bars.insert(std::lround(page.rectForRange({ unit, unit + 1 }).minX() * 100));
        }
        return bars;
    };
    EXPECT_EQ(columnsOf(listing).size(), 1u);
    // The same lines in the reader's face do not line up: the face is what lines them up.
    EXPECT_GT(columnsOf("<div style=\"white-space: pre\">iiii|\nMMMM|\n1.5 |\nw_x=|</div>").size(), 1u);

    const auto& mono = companion::glyphAdvances(companion::TextFace::Mono, 18);
    ASSERT_NE(mono.filePath(), nullptr);
    EXPECT_NE(mono.filePath()->find("Mono"), std::string::npos);
    for (char32_t letter = 0x20; letter < 0x7F; ++letter)
        EXPECT_DOUBLE_EQ(mono.advance(letter), mono.advance(U'M')) << static_cast<char>(letter);
    const auto& bold = companion::glyphAdvances(companion::TextFace::MonoBold, 18);
    EXPECT_DOUBLE_EQ(bold.advance(U'i'), mono.advance(U'i'));
    // A Hebrew letter in code is drawn by a face that has it, as in any other text.
    EXPECT_TRUE(mono.drawnBy(U'\u05D0').covers(U'\u05D0'));
    auto hebrew = companion::extractXhtmlText(xhtmlChapter("<p><code>x = \"\u05E9\u05DC\u05D5\u05DD\";</code></p>"));
    companion::PageTextLayout page(hebrew.text, { 600, 800 }, styleOf(hebrew));
    for (const auto& run : page.runs())
        EXPECT_GT(run.rect.size.width, 0);
}

TEST(Monospace, PagesCutHoldTheLinesTheLayoutSetsInEachFamily)
{
    std::string body;
    // (Lines of code without opening spaces: a page starting at a line's spaces starts where
    // its first word is drawn, which the comparison of lines below does not see.)
    for (int block = 0; block < 30; ++block) {
        body += "<p>Prose before the listing, with <code>inline_code(" + std::to_string(block)
            + ")</code> and <span style=\"font-family: Georgia\">a serif phrase set apart</span> in it.</p>";
        body += "<pre>for (int i = 0; i &lt; " + std::to_string(block) + "; ++i)\ntotal += weights[i] * values[i] + offsets[i];\n</pre>";
    }
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    for (const ui::Size size : { ui::Size { 390, 640 }, ui::Size { 820, 1100 } }) {
        auto layout = companion::reflowLayoutFor(3, 0, 0, 0, size);
        auto pages = companion::paginateText(extracted.text, layout, companiontest::chapterContentOf(extracted));
        ASSERT_GT(pages.count(), 1u);
        companion::PageTextStyle style = layout.textStyle(extracted.headings);
        style.emphasis = extracted.emphasis;
        style.paragraphs = extracted.paragraphs;
        style.boxes = extracted.boxes;
        companiontest::expectPagesHoldTheirLayoutsLines(extracted.text, pages, layout, style);
    }
}

} // namespace
