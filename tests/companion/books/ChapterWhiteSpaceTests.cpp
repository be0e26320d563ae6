// A chapter's white space as a browser collapses it: each run of spaces, tabs and line breaks
// between words one space, none at a paragraph's ends, wherever the run falls among the letters
// (the letters between runs are looked at several at a time).

#include "companion/books/XhtmlText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string paragraphText(const std::string& inside)
{
    const std::string chapter = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>"
        + inside + "</p></body></html>";
    return companion::extractXhtmlText(chapter).text;
}

} // namespace

TEST(ChapterWhiteSpace, EachRunBetweenWordsIsOneSpaceWhereverItFalls)
{
    const struct {
        std::string written;
        std::string read;
    } cases[] = {
        { "one two three", "one two three" },
        { "  lead and trail  ", "lead and trail" },
        { "abcdefgh ijklmnop", "abcdefgh ijklmnop" },
        { "abcdefg hijklmnop", "abcdefg hijklmnop" },
        // Runs across the eighth letter, and one ending a run of eight.
        { "abcdefg  hijklmnop", "abcdefg hijklmnop" },
        { "abcdefg \thijklmnop", "abcdefg hijklmnop" },
        { "abcdefgh\r\nijklmnopq", "abcdefgh ijklmnopq" },
        { "abcdefghijklmno\tp", "abcdefghijklmno p" },
        { "a b c d e f g h i j k l m n o p q  r", "a b c d e f g h i j k l m n o p q r" },
        { "the quick brown fox jumps over\n    the lazy dog", "the quick brown fox jumps over the lazy dog" },
        { "caf\xC3\xA9  cr\xC3\xA8me\tbr\xC3\xBBl\xC3\xA9" "e", "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e" },
        // A control character is no space: it stays among the letters.
        { "abcdefghij\x01klm nopqrstu", "abcdefghij\x01klm nopqrstu" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(paragraphText(c.written), c.read);
    }
}

// Runs of every length and mix, letters of one to three bytes (no-break and ideographic
// spaces are letters here), at every offset: the several-at-a-time passes must read them as a
// plain split on the five white space bytes does.
TEST(ChapterWhiteSpace, AnyMixOfRunsAndLettersReadsAsASplitOnWhiteSpace)
{
    const std::vector<std::string> pieces = { "a", "b", " ", " ", "\t", "\n", "\r", "\r\n", "\xC2\xA0", "\xE3\x80\x80", "\xC3\xA9" };
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string written;
        const size_t count = random() % 48;
        for (size_t piece = 0; piece < count; ++piece)
            written += pieces[random() % pieces.size()];
        std::string expected;
        bool pending = false;
        for (char c : written) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                pending = !expected.empty();
                continue;
            }
            if (pending)
                expected += ' ';
            pending = false;
            expected += c;
        }
        SCOPED_TRACE(::testing::PrintToString(written));
        ASSERT_EQ(paragraphText(written), expected);
    }
}
