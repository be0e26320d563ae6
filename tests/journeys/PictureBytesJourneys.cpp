// A chapter with a picture's bytes pasted in near its start, within the first bytes the book's
// load looks at: it keeps its place in the reading order, its words before and after the
// picture are on its first page and none of the picture's bytes are, and the host is told where
// the picture lay: on a phone and a tablet, each held upright and turned.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/store/TemporaryFolder.h"

#include <memory>
#include <set>
#include <string>

namespace lectoro::journeys {
namespace {

class PictureBytesJourney : public HostThemedJourney, public ::testing::WithParamInterface<HeldDevice> { };

TEST_P(PictureBytesJourney, AChapterWithAPicturesBytesInItsFirstBytesIsShownWithoutThem)
{
    // A JPEG's head (its first control byte after FF D8 FF E0), compressed bytes with control
    // bytes among them, and its end marker.
    std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
    for (unsigned at = 0; at < 600; ++at)
        jpeg += static_cast<char>((at * 37 + 11) & 0xFF);
    jpeg += "\xFF\xD9";
    std::string tide;
    for (int line = 0; line < 40; ++line)
        tide += "<p>The tide came in over the stones.</p>";
    const std::string chapter = companiontest::xhtmlChapter(
        "<p>Before the picture, gulls" + jpeg + "wheeling after it.</p>" + tide);

    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", chapter },
        { "two", "two.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Second.</p>") } };
    book.spine = { "one", "two" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolderHeld(folder.string(), GetParam().idiom, GetParam().orientation);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded() && !renderer->getActivePages().empty());
    const int64_t page = renderer->getActivePages().front().fileIndex;
    const auto laid = renderer->shownPageLayout(page);
    ASSERT_TRUE(laid && laid->layout) << "the chapter is in the reading order and on the page";
    const auto& layout = *laid->layout;
    std::set<std::string> words;
    for (const auto& run : layout.runs())
        words.insert(layout.text().substr(run.byteStart, run.byteEnd - run.byteStart));
    for (const char* shown : { "Before", "gulls", "wheeling", "after", "tide" })
        EXPECT_TRUE(words.contains(shown)) << shown << " in: " << layout.text().substr(0, 200);
    EXPECT_EQ(layout.text().find("\uFFFD"), std::string::npos) << "none of the picture's bytes: " << layout.text().substr(0, 200);
    EXPECT_EQ(layout.text().find("JFIF"), std::string::npos);
    picture("picture-bytes-left-out");

    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);
    const size_t pictureAt = chapter.find(jpeg);
    std::string told;
    for (const auto& problem : epub->chapterProblems())
        told += problem.href + ": " + problem.problem + "\n";
    EXPECT_NE(told.find("one.xhtml: binary bytes from byte " + std::to_string(pictureAt) + " to "), std::string::npos)
        << told;
    EXPECT_EQ(told.find("no markup"), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(Holdings, PictureBytesJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
