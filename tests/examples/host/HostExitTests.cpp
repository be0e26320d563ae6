// A host that quits while the reader is still on screen: the reader is torn down as the process
// exits, after the process-wide registries its views report to would have been destroyed.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(HostExitTests, AReaderLeftOnScreenWhenTheHostQuitsClosesCleanly)
{
    // A page book whose read-aloud recordings are missing: the demo gives up with the reader
    // still open and returns from main.
    printtest::TemporaryFolder folder;
    const std::filesystem::path book = folder.file("book");
    std::filesystem::copy(std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", book,
        std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(book / "assets/media")) {
        if (entry.path().extension() == ".mp3")
            std::filesystem::remove(entry.path());
    }
    auto output = printtest::commandOutput(std::string(LECTORO_HOST) + " --demo-readaloud --book "
        + printtest::quoted(book.string()) + " 2>&1; echo \"exit: $?\"");
    ASSERT_TRUE(output);
    EXPECT_NE(output->find("the page's audio is not playing"), std::string::npos) << *output;
    EXPECT_NE(output->find("exit: 4\n"), std::string::npos) << *output;
    EXPECT_EQ(output->find("Sanitizer"), std::string::npos) << *output;
}

} // namespace
