// The example host's --pictures, run as a user runs it: each step named for a screen pictures
// that screen, so its picture differs from the step before, where the screen changed.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// The pictures a demo wrote, by their step's name ("the-note-editor"), numbers left out.
std::map<std::string, std::string> runDemo(const std::string& demo, const std::string& folder)
{
    auto output = printtest::commandOutput(
        std::string(LECTORO_HOST) + " --demo-" + demo + " --pictures " + printtest::quoted(folder + "/pictures"));
    EXPECT_TRUE(output) << "the " << demo << " demo failed";
    std::map<std::string, std::string> pictures;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/pictures", error)) {
        std::string name = entry.path().stem().string();
        // "demo-notes-03-the-note-editor" -> "the-note-editor"
        std::string prefix = "demo-" + demo + "-";
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 3)
            pictures[name.substr(prefix.size() + 3)] = bytesOf(entry.path().string());
    }
    return pictures;
}

struct Step {
    const char* demo;
    const char* step;
    // The step before it, whose screen the step's screen replaces or covers.
    const char* before;
};

const Step steps[] = {
    { "notes", "the-note-editor", "the-first-page" },
    { "notes", "the-note-in-the-store-and-the-editor-gone", "the-note-editor" },
    { "notes", "the-note-editor-opened-again", "the-note-in-the-store-and-the-editor-gone" },
    { "notes", "the-delete-question", "the-comment-in-the-store" },
    { "download", "the-player-to-close", "the-downloaded-book-to-open" },
    { "markups", "page-102", "page-101-link-1012" },
    { "markups", "page-107", "page-106-link-1063" },
    { "markups", "page-109", "page-108-link-1084" },
    { "markups", "the-close-and-its-sync", "page-112-link-1121" },
    { "review", "the-more-bar", "page-106" },
    { "review", "the-class-picker", "the-more-bar" },
    { "review", "the-learner-panel", "the-class-picker" },
    { "review", "review-mode", "every-learner-s-work" },
    { "review", "the-report-s-choice-screen", "review-mode" },
    { "review", "the-report-s-mail-screen", "the-report-s-choice-screen" },
    { "review", "the-service-s-answer-to-the-saved-review", "the-page" },
    { "review", "the-close-and-its-sync", "the-reader-back-from-review" },
};

TEST(HostDemoPicturesTests, EachStepPicturesTheScreenItNames)
{
    std::map<std::string, std::map<std::string, std::string>> demos;
    printtest::TemporaryFolder folder;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.demo) + ": " + step.step);
        if (!demos.count(step.demo))
            demos[step.demo] = runDemo(step.demo, folder.file(step.demo));
        const auto& pictures = demos[step.demo];
        auto shown = pictures.find(step.step);
        auto before = pictures.find(step.before);
        ASSERT_NE(shown, pictures.end()) << "no picture of the step";
        ASSERT_NE(before, pictures.end()) << "no picture of the step before";
        EXPECT_NE(shown->second, before->second) << "the picture is the screen before it";
    }
}

} // namespace
