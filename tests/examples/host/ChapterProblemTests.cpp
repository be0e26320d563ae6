// The example host tells of every chapter of the book it opened that is no XML as soon as the
// book is open, those it never shows too, once each time it opens the book.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

// One run of the host over the book of malformed chapters serves every test here: it opens the
// book, turns a page, closes it and opens it again from its shelf.
class HostChapterProblemTests : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        printtest::TemporaryFolder storage;
        const std::string book = std::string(LECTORO_SOURCE_DIR) + "/tests/books/malformed-chapters";
        s_output = printtest::commandOutput(std::string(LECTORO_HOST) + " --pages 1 --book " + printtest::quoted(book)
            + " --storage " + printtest::quoted(storage.file("storage")) + " 2>/dev/null; echo \"exit: $?\"");
    }
    static void TearDownTestSuite() { s_output.reset(); }

    static inline std::optional<std::string> s_output;
};

TEST_F(HostChapterProblemTests, EveryMalformedChapterIsPrintedWhenTheBookOpens)
{
    const auto& output = s_output;
    ASSERT_TRUE(output);
    EXPECT_NE(output->find("exit: 0\n"), std::string::npos) << *output;
    const size_t opened = output->find("Opened \"Harbour Nights\"");
    const size_t turned = output->find("Turned to");
    ASSERT_NE(opened, std::string::npos) << *output;
    // Both told before the first turn: the last chapter is never shown in this run.
    for (const char* line : {
             "Chapter text/chapter-1.xhtml shown otherwise than written: not well-formed XML (line 8: Start-end tags mismatch); read as HTML\n",
             "Chapter text/chapter-3.xhtml shown otherwise than written: not well-formed XML (line 7: Error parsing element attribute); read as HTML\n" }) {
        const size_t told = output->find(line);
        EXPECT_NE(told, std::string::npos) << line << *output;
        EXPECT_GT(told, opened) << line;
        EXPECT_LT(told, turned) << line;
    }
    EXPECT_EQ(output->find("chapter-2.xhtml shown otherwise"), std::string::npos) << *output;
}

size_t occurrences(std::string_view text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The host opens the book, closes it and opens it again from its shelf: each opening tells each
// problem once, the second as well as the first (the book's record may be the one still held
// from the first, and the first opening's listener is gone by then).
TEST_F(HostChapterProblemTests, EachOpeningOfTheBookTellsEachProblemOnce)
{
    const auto& output = s_output;
    ASSERT_TRUE(output);
    const size_t closed = output->find("Closed at");
    const size_t reopened = output->find("Reopened at");
    ASSERT_NE(closed, std::string::npos) << *output;
    ASSERT_NE(reopened, std::string::npos) << *output;
    const std::string_view first = std::string_view(*output).substr(0, closed);
    const std::string_view second = std::string_view(*output).substr(reopened);
    for (const char* line : { "Chapter text/chapter-1.xhtml shown otherwise than written: not well-formed XML",
             "Chapter text/chapter-3.xhtml shown otherwise than written: not well-formed XML" }) {
        EXPECT_EQ(occurrences(first, line), 1u) << "the first opening: " << line << '\n' << *output;
        EXPECT_EQ(occurrences(second, line), 1u) << "the second opening: " << line << '\n' << *output;
        EXPECT_EQ(occurrences(*output, line), 2u) << line << '\n' << *output;
    }
}

} // namespace
