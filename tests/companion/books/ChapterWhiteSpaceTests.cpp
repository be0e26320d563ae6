// A chapter's white space as a browser collapses it: each run of spaces, tabs and line breaks
// between words one space, none at a paragraph's ends, wherever the run falls among the letters
// (the letters between runs are looked at several at a time).

#include "companion/books/XhtmlText.h"

#include <gtest/gtest.h>

#include <string>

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
