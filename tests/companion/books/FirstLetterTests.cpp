// A block's first letter as ::first-letter sets it: read beside the text as a run of its own
// (the text keeps its letters and offsets), with the punctuation round the letter.

#include "companion/books/XhtmlFirstLetter.h"
#include "companion/books/XhtmlText.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using companiontest::xhtmlChapter;

TEST(FirstLetter, TakesThePunctuationRoundTheLetterAndTheMarksOnIt)
{
    struct Case {
        const char* text;
        size_t end;
    };
    const Case cases[] = {
        { "Hello", 1 },
        { "  Hello", 3 },
        { "\xE2\x80\x9CHello\xE2\x80\x9D", 4 }, // an opening quotation mark with the letter
        { "H, then", 2 },
        { "E\xCC\x81t\xC3\xA9", 3 }, // a letter and the accent put on it
        { "42 boats", 1 },
        { "\xE2\x80\x94 Hello", 3 }, // a dash is a letter of its own, as a browser sets it
        { "\xC2\xAB Bonjour", 0 }, // an opening mark set apart: no letter to style
        { "...", 0 },
        { "", 0 },
        { "\xE5\xA4\xA9\xE5\x9C\xB0", 3 },
    };
    for (const Case& one : cases)
        EXPECT_EQ(companion::firstLetterEnd(one.text), one.end) << one.text;
}

TEST(FirstLetter, IsARunOfItsOwnInTheFirstTextOfWhatItNames)
{
    const std::string body = R"(<p class="open">“The boats came in.</p><p class="open">Second paragraph.</p>)";
    const std::string sheet = "<style>p.open:first-of-type::first-letter { font-size: 3em; font-weight: bold;"
                              " color: #b00000; text-transform: uppercase }</style>";
    auto plain = companion::extractXhtmlText(xhtmlChapter(body));
    auto styled = companion::extractXhtmlText(xhtmlChapter(body, sheet));
    EXPECT_EQ(styled.text, plain.text) << "the letter stays in the text as it was";
    const size_t letterEnd = std::string("“T").size();
    ASSERT_FALSE(styled.emphasis.empty());
    const auto& run = styled.emphasis.front();
    EXPECT_EQ(run.start, 0u);
    EXPECT_EQ(run.end, letterEnd);
    EXPECT_TRUE(run.bold);
    EXPECT_DOUBLE_EQ(run.size, 3);
    EXPECT_EQ(run.textCase, lectoro::EPUBTextCase::Uppercase);
    for (const auto& other : styled.emphasis)
        EXPECT_TRUE(&other == &run || other.start >= letterEnd) << "one letter styled, in the first paragraph only";
    ASSERT_FALSE(styled.colors.empty());
    EXPECT_EQ(styled.colors.front().start, 0u);
    EXPECT_EQ(styled.colors.front().end, letterEnd);
    EXPECT_EQ(styled.colors.front().rgba, 0xB00000FFu);
}

TEST(FirstLetter, ReachesTheFirstLetterOfABlockItOpensAndNoneAfterWordsWithoutOne)
{
    struct Case {
        const char* body;
        const char* letter; // the text of the styled run; empty for none
    };
    const Case cases[] = {
        { R"(<div class="d"><p>Inner text</p></div>)", "I" },
        { R"(<div class="d"><span>So</span> it began</div>)", "S" },
        { R"(<div class="d"></div><p>After an empty block</p>)", "" },
        { R"(<div class="d">« set apart</div><p>Then words</p>)", "" },
        { R"(<div class="d"><img src="x.png" alt=""/>Beside a picture</div>)", "B" },
    };
    for (const Case& one : cases) {
        auto extracted = companion::extractXhtmlText(
            xhtmlChapter(one.body, "<style>.d::first-letter { font-weight: bold }</style>"));
        std::string styled;
        for (const auto& run : extracted.emphasis) {
            if (run.bold)
                styled += extracted.text.substr(run.start, run.end - run.start);
        }
        EXPECT_EQ(styled, one.letter) << one.body;
    }
}

} // namespace
