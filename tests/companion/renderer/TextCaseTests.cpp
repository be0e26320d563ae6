// Letters the book draws in another case (text-transform, small capitals): painted and
// measured as drawn, while the chapter's text, its offsets and the ranges over it stay those of
// the letters as written; the cut of pages measures them as the layout does.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextCase.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/PagesAsLaidOut.h"
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using companiontest::unitsBefore;
using companiontest::xhtmlChapter;
using lectoro::EPUBTextCase;

companion::PageTextStyle casedStyleOf(
    const companion::XhtmlText& extracted, const companion::ReflowLayout& layout)
{
    companion::PageTextStyle style = layout.textStyle(extracted.headings);
    style.emphasis = extracted.emphasis;
    style.paragraphs = extracted.paragraphs;
    return style;
}

TEST(TextCase, EachLetterIsDrawnInTheCaseTheBookAsks)
{
    struct Case {
        const char* text;
        EPUBTextCase textCase;
        bool smallCaps;
        const char* drawn;
    };
    const Case cases[] = {
        { "Chapter straße", EPUBTextCase::Uppercase, false, "CHAPTER STRASSE" },
        { "\xEF\xAC\x81nal \xC3\xA9t\xC3\xA9", EPUBTextCase::Uppercase, false, "FINAL \xC3\x89T\xC3\x89" },
        { "the o'neil end, (quoted) word", EPUBTextCase::Capitalize, false, "The O'neil End, (Quoted) Word" },
        { "stra\xC3\x9F"
          "e \xC3\x9F"
          "ad",
            EPUBTextCase::Capitalize, false,
            "Stra\xC3\x9F"
            "e Ssad" },
        { "\xC3\x89"
          "COLE \xCE\xA9MEGA",
            EPUBTextCase::Lowercase, false,
            "\xC3\xA9"
            "cole \xCF\x89mega" },
        { "Once upon", EPUBTextCase::None, true, "ONCE UPON" },
        { "night", EPUBTextCase::Capitalize, true, "NIGHT" },
        { "As written", EPUBTextCase::None, false, "As written" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        std::string_view text = testCase.text;
        EXPECT_EQ(companion::DrawnCase::drawn(text, 0, text.size(), testCase.textCase, testCase.smallCaps),
            testCase.drawn);
    }
}

TEST(TextCase, APageDrawsTheBooksCaseOverTheTextAsWritten)
{
    const std::string css
        = "<style>h1 { text-transform: uppercase } .opening { font-variant: small-caps }"
          " p + p { text-transform: capitalize } .quiet { text-transform: lowercase }</style>";
    auto extracted = companion::extractXhtmlText(
        xhtmlChapter(R"(<h1>Chapter stra&#223;e</h1><p><span class="opening">Once upon</span> a time</p>)"
                     R"(<p>the next line</p><p class="quiet">LOUD</p>)",
            css));
    // The text as written: search, selection and positions count in it.
    const std::string& text = extracted.text;
    ASSERT_EQ(text,
        "Chapter stra\xC3\x9F"
        "e\nOnce upon a time\nthe next line\nLOUD");

    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextLayout page(text, layout.pageSize, casedStyleOf(extracted, layout));
    std::map<std::string, companion::PageTextLayout::Run> drawn;
    for (const auto& run : page.runs())
        drawn.emplace(
            run.drawn.empty() ? text.substr(run.byteStart, run.byteEnd - run.byteStart) : run.drawn, run);
    std::set<std::string> words;
    for (const auto& [word, run] : drawn)
        words.insert(word);
    const std::set<std::string> expected { "CHAPTER", "STRASSE", "O", "NCE", "UPON", "a", "time", "The",
        "Next", "Line", "loud" };
    EXPECT_EQ(words, expected);

    // Small capitals: the capital as it is, the rest as capitals three quarters its size,
    // standing on the same line.
    const auto& capital = drawn.at("O");
    const auto& small = drawn.at("NCE");
    EXPECT_NEAR(small.face->pointSize(), capital.face->pointSize() * 0.75, 0.25);
    EXPECT_EQ(small.rect.minY(), capital.rect.minY());
    EXPECT_NEAR(small.rect.minX(), capital.rect.maxX(), 0.01);
    EXPECT_EQ(text.substr(small.byteStart, small.byteEnd - small.byteStart), "nce");

    // Each word takes the room its drawn letters take, and a range over it (a highlight, a
    // selection) covers them: the capitals are wider than the letters as written.
    const auto& heading = drawn.at("STRASSE");
    const size_t at = text.find("stra");
    const companion::TextRange range { unitsBefore(text, at), unitsBefore(text, at + 7) };
    EXPECT_EQ(page.substring(range),
        "stra\xC3\x9F"
        "e");
    const auto lines = page.lineRectsForRange(range);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].minX(), heading.rect.minX(), 0.01);
    EXPECT_NEAR(lines[0].width(), heading.rect.width(), 0.01);
    const auto& face = *heading.face;
    EXPECT_NEAR(heading.rect.width(), face.widthOf("STRASSE"), 0.01);
    EXPECT_GT(heading.rect.width(),
        face.widthOf("stra\xC3\x9F"
                     "e"));
    // Touching the word selects the word as written.
    auto touched = page.rangeBetweenPoints(heading.rect.center(), heading.rect.center());
    ASSERT_TRUE(touched);
    EXPECT_EQ(page.substring(*touched),
        "stra\xC3\x9F"
        "e");
}

TEST(TextCase, PagesCutHoldTheLinesTheirLayoutSets)
{
    // Paragraphs in capitals, capitalised and in small capitals: wider than as written, so
    // a page holds less of them, and each page cut holds exactly the lines its layout sets.
    std::string body;
    for (int paragraph = 0; paragraph < 30; ++paragraph) {
        const char* classes[] = { "loud", "title", "small" };
        body += std::string("<p class=\"") + classes[paragraph % 3]
            + "\">wide words, set in another case than written: "
            + "the quick brown fox jumps over the lazy dog and the stra&#223;e wins "
            + std::to_string(paragraph) + "</p>";
    }
    const std::string css = "<style>.loud { text-transform: uppercase } .title { text-transform: capitalize }"
                            " .small { font-variant: small-caps }</style>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body, css));
    auto plain = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.text, plain.text);
    auto layout = companion::reflowLayoutFor(3, 0, 0, 0, { 420, 640 });
    auto pages = companion::paginateText(extracted.text, layout, companiontest::chapterContentOf(extracted));
    auto plainPages = companion::paginateText(plain.text, layout, companiontest::chapterContentOf(plain));
    EXPECT_LT(pages.range(0).second, plainPages.range(0).second);
    EXPECT_GE(pages.count(), plainPages.count());

    companiontest::expectPagesHoldTheirLayoutsLines(
        extracted.text, pages, layout, casedStyleOf(extracted, layout));
}

} // namespace
