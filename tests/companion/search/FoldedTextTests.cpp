#include "companion/search/FoldedText.h"

#include <gtest/gtest.h>

namespace {

using companion::findFolded;
using companion::foldForSearch;
using companion::foldForSearchInPlace;

std::vector<std::string> matchedSource(const std::string& text, const std::string& word, bool inPlace = false)
{
    std::vector<std::string> found;
    const auto folded = inPlace ? foldForSearchInPlace(text) : foldForSearch(text);
    for (const auto& match : findFolded(folded, foldForSearch(word).folded))
        found.push_back(text.substr(match.start, match.end - match.start));
    return found;
}

TEST(FoldedText, MatchesMapBackToTheCharactersTheyCameFrom)
{
    struct Case {
        const char* text;
        const char* word;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        { "The WATER and the water", "Water", { "WATER", "water" } },
        { "une \xC3\x89" "COLE pr\xC3\xA8s", "ecole", { "\xC3\x89" "COLE" } }, // a two-byte letter folds to one byte
        { "a \xEF\xAC\x81ne day", "fine", { "\xEF\xAC\x81ne" } }, // one ligature folds to two letters
        { "a \xEF\xAC\x81ne day", "ine", { "\xEF\xAC\x81ne" } }, // a match inside a ligature takes all of it
        { "north  \n\t wind", "north wind", { "north  \n\t wind" } },
        { "tide\xC2\xA0pool, tide pool", "tide pool", { "tide\xC2\xA0pool", "tide pool" } },
        { "bad \xFF byte then gull", "gull", { "gull" } },
        { "gull gull", "", {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(matchedSource(testCase.text, testCase.word), testCase.expected);
        EXPECT_EQ(matchedSource(testCase.text, testCase.word, true), testCase.expected);
    }
}

// ASCII text is matched where it lies, without a folded copy: every match the copy would give,
// at the same places.
TEST(FoldedText, AsciiTextIsMatchedInPlaceAsItsCopyWould)
{
    struct Case {
        const char* text;
        const char* word;
    };
    const std::vector<Case> cases = {
        { "  \n Water water WATER wAtEr", "water" },
        { "Gull, gull; GULL.gull", "gull" },
        { "aaaaa", "aa" }, // matches do not overlap
        { "north  \n\t wind, north wind, northwind, north\r\nwind", "north wind" },
        { "north wind", "north  wind " }, // the word's own spaces fold too
        { "end of the tide", "tide" }, // a match at the very end
        { "tid", "tide" }, // a match cut short by the end
        { "1984 and 2001: 1984", "1984" },
        { "a (b) [c] {b}", "(b)" },
        { "word", "w\xC3\xB6rd" }, // a letter ASCII has not matches nothing
        { "Zebra ZEBRA zebrazebra", "ZEBRA" },
        { "", "gull" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(matchedSource(testCase.text, testCase.word, true), matchedSource(testCase.text, testCase.word));
    }
    std::string text;
    while (text.size() < 200'000)
        text += "The Keeper trims the lamp at dusk;  the harbour is calm.\n\n";
    auto inPlace = foldForSearchInPlace(text);
    EXPECT_TRUE(inPlace.isPlain);
    EXPECT_LT(inPlace.memoryBytes(), 64u); // nothing in step with the text
    EXPECT_EQ(findFolded(inPlace, "harbour is calm the keeper").size(), findFolded(foldForSearch(text), "harbour is calm the keeper").size());
    // A text with any other letter is folded as a copy, as before.
    EXPECT_FALSE(foldForSearchInPlace("caf\xC3\xA9 au lait").isPlain);
}

TEST(FoldedText, PlainTextCostsAboutOneBytePerByte)
{
    std::string text;
    while (text.size() < 200'000)
        text += "The Keeper trims the lamp at dusk; the harbour is calm.\n";
    auto folded = foldForSearch(text);
    EXPECT_EQ(folded.spans.size(), 1u);
    EXPECT_LE(folded.memoryBytes(), text.size() + 64);
}

} // namespace
