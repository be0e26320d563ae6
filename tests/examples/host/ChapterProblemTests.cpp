// The example host tells of every chapter of the book it opened that is no XML as soon as the
// book is open, those it never shows too.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostChapterProblemTests, EveryMalformedChapterIsPrintedWhenTheBookOpens)
{
    printtest::TemporaryFolder storage;
    const std::string book = std::string(LECTORO_SOURCE_DIR) + "/tests/books/malformed-chapters";
    auto output = printtest::commandOutput(std::string(LECTORO_HOST) + " --pages 1 --book " + printtest::quoted(book)
        + " --storage " + printtest::quoted(storage.file("storage")) + " 2>/dev/null; echo \"exit: $?\"");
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

} // namespace
