// The example host's --pictures, run as a user runs it: each step named for a screen pictures
// that screen, so its picture differs from the step before, where the screen changed, and
// shows the view the step is named for, painted in its own colour.

#include "platform/print/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

struct Picture {
    std::string path;
    std::string bytes;
};

// The pictures a demo wrote, by their step's name ("the-note-editor"), numbers left out.
std::map<std::string, Picture> runDemo(const std::string& demo, const std::string& folder)
{
    auto output = printtest::commandOutput(
        std::string(LECTORO_HOST) + " --demo-" + demo + " --pictures " + printtest::quoted(folder + "/pictures"));
    EXPECT_TRUE(output) << "the " << demo << " demo failed";
    std::map<std::string, Picture> pictures;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/pictures", error)) {
        std::string name = entry.path().stem().string();
        // "demo-notes-03-the-note-editor" -> "the-note-editor"
        std::string prefix = "demo-" + demo + "-";
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 3)
            pictures[name.substr(prefix.size() + 3)] = { entry.path().string(), bytesOf(entry.path().string()) };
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
    { "notes", "the-first-page", "the-reading-mode-chooser-offered-on-opening" },
    { "notes", "the-delete-question", "the-comment-in-the-store" },
    // The note's highlight and marker leave the page with it.
    { "notes", "the-note-deleted-from-the-store", "the-note-in-the-store-and-the-editor-gone" },
    { "notes", "the-note-deleted-from-the-store", "the-comment-in-the-store" },
    { "download", "the-player-to-close", "the-downloaded-book-to-open" },
    { "markups", "page-102", "page-101-link-1012" },
    { "markups", "page-107", "page-106-link-1063" },
    // A member of the group's own type opens the group's list again, standing on the page.
    { "markups", "page-108-link-1081", "page-108" },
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
    { "mediaplayer", "the-player-paused", "the-book-to-play" },
    { "mediaplayer", "the-player-skipped-15-s", "the-player-paused" },
    { "mediaplayer", "the-bookmark-panel", "a-second-into-the-next-chapter" },
    { "mediaplayer", "the-bookmark-added", "the-bookmark-panel" },
    { "mediaplayer", "the-sleep-timer-choices", "the-bookmark-added" },
    { "mediaplayer", "the-sleep-timer-set", "the-sleep-timer-choices" },
    { "mediaplayer", "the-player-closed", "the-sleep-timer-to-run-out" },
    { "mediavideo", "the-video-paused", "the-video-to-play" },
    { "mediavideo", "the-video-muted", "the-video-paused" },
    { "mediavideo", "the-settings-pop-over", "the-video-muted" },
    { "mediavideo", "the-subtitle-list", "the-settings-pop-over" },
    { "mediavideo", "the-subtitle-on", "the-subtitle-list" },
    { "mediavideo", "the-player-waiting-for-the-next-media", "the-subtitle-notice-to-go" },
};

// Each demo runs once for every check on its pictures.
const std::map<std::string, Picture>& picturesOf(const std::string& demo)
{
    static printtest::TemporaryFolder folder;
    static std::map<std::string, std::map<std::string, Picture>> demos;
    if (!demos.count(demo))
        demos[demo] = runDemo(demo, folder.file(demo));
    return demos[demo];
}

TEST(HostDemoPicturesTests, EachStepPicturesTheScreenItNames)
{
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.demo) + ": " + step.step);
        const auto& pictures = picturesOf(step.demo);
        auto shown = pictures.find(step.step);
        auto before = pictures.find(step.before);
        ASSERT_NE(shown, pictures.end()) << "no picture of the step";
        ASSERT_NE(before, pictures.end()) << "no picture of the step before";
        EXPECT_NE(shown->second.bytes, before->second.bytes) << "the picture is the screen before it";
    }
}

struct PaintedView {
    const char* demo;
    const char* step;
    // What the step shows, painted in `colour` ("#RRGGBB", as the picture holds it) over at
    // least `pixels` pixels: hidden, covered or left unpainted it has fewer.
    const char* view;
    const char* colour;
    int pixels;
};

const PaintedView paintedViews[] = {
    { "highlight", "the-highlight-in-the-store", "the highlight on the page's first words", "#FCDC7C", 10000 },
    // The page, with no chooser or help over it.
    { "mydata", "the-first-page", "the page", "#FCFAF4", 400000 },
    { "mydata", "my-data-to-close-on-the-highlight-s-page", "the highlight My Data went to", "#00FA00", 2500 },
    { "notes", "the-note-deleted-from-the-store", "the page, the editor gone", "#FCFAF4", 400000 },
    // The test pattern's magenta bar.
    { "markups", "page-107-link-1071", "the inline video's picture", "#FD00FF", 2000 },
    { "markups", "page-110-link-1102", "the audio player's progress track", "#727272", 1200 },
    // The player fills the phone's window in its dark colour, over the host's white screen.
    { "mediaplayer", "the-book-to-play", "the player", "#22272E", 400000 },
    { "mediaplayer", "the-bookmark-panel", "the bookmark panel", "#FFFFFF", 120000 },
    { "mediaplayer", "the-sleep-timer-choices", "the sleep timer's choices", "#FFFFFF", 250000 },
    { "mediaplayer", "the-player-closed", "the host's screen, the player gone", "#FFFFFF", 1200000 },
    // A second in, past the video's black opening frame.
    { "mediavideo", "the-video-to-play", "the video's picture", "#FD00FF", 20000 },
    { "mediavideo", "the-settings-pop-over", "the settings pop-over", "#FFFFFF", 100000 },
    { "mediavideo", "the-subtitle-list", "the subtitle list", "#FFFFFF", 150000 },
    { "mediavideo", "the-subtitle-on", "the subtitle notice", "#313131", 30000 },
};

// The pixels of the picture within a step of the colour in each channel.
int pixelsOfColour(const printtest::PngImage& png, const ui::Color& colour)
{
    auto near = [](double a, double b) { return std::abs(a - b) <= 6 / 255.0; };
    int count = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            ui::Color pixel = png.pixel(x, y);
            count += near(pixel.redComponent(), colour.redComponent()) && near(pixel.greenComponent(), colour.greenComponent())
                && near(pixel.blueComponent(), colour.blueComponent());
        }
    }
    return count;
}

TEST(HostDemoPicturesTests, EachStepShowsTheViewItIsNamedFor)
{
    for (const auto& row : paintedViews) {
        SCOPED_TRACE(std::string(row.demo) + ": " + row.step + ": " + row.view);
        const auto& pictures = picturesOf(row.demo);
        auto shown = pictures.find(row.step);
        ASSERT_NE(shown, pictures.end()) << "no picture of the step";
        printtest::PngImage png(shown->second.path);
        ASSERT_TRUE(png.ok());
        unsigned value = static_cast<unsigned>(std::stoul(std::string(row.colour).substr(1), nullptr, 16));
        auto colour = ui::Color::fromRGB255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        EXPECT_GE(pixelsOfColour(png, colour), row.pixels);
    }
}

} // namespace
