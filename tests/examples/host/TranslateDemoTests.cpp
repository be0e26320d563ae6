// The example host's translation demo, run as a user runs it: a known greeting is detected and
// translated; a text in no language the service knows ends at once on the sheet's alert.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string demoOutput(const std::string& text)
{
    auto output = printtest::commandOutput(std::string(LECTORO_HOST) + " --demo-translate " + printtest::quoted(text)
        + " --to fr 2>/dev/null; echo \"exit: $?\"");
    return output.value_or("");
}

TEST(HostTranslateDemoTests, TranslatesAGreetingAndSaysWhenNoLanguageIsFound)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "Good morning", { "detected: English (en)", "translation: bonjour", "exit: 0" } },
        { "Xyzzy plugh",
            { "detected: (none)", "not translated: the service could not tell the text's language",
                "alert: Unable to detect language", "exit: 4" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        std::string output = demoOutput(testCase.text);
        for (const auto& line : testCase.lines)
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in:\n" << output;
        EXPECT_EQ(output.find("Timed out"), std::string::npos) << output;
    }
}

} // namespace
