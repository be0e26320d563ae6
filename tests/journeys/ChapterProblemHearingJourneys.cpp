// A chapter holding a few control bytes in its middle, past what the book's opening looks at:
// the reader turning to it shows the words after those bytes on its page, and a host listening
// for chapter problems as the book opens hears of it once, on the main thread. (The assembled
// reader's measuring has read the chapter by the time the host holds the book, so it is heard as
// what is known when the host registers; a chapter first read after the look is through is
// heard as it is noted, ChapterBytesTests.cpp.)

#include "journeys/JourneySupport.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/store/TemporaryFolder.h"

#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"

#include <memory>
#include <string>
#include <vector>

namespace lectoro::journeys {
namespace {

class ChapterProblemHearingJourney : public HostThemedJourney { };

TEST_F(ChapterProblemHearingJourney, ControlBytesInAChaptersMiddleLeaveTheWordsAfterThemAndTheHostHearsOnce)
{
    companion::testing::TemporaryFolder folder;
    companiontest::MiniEpub book;
    // The head passes the first bytes the book's opening looks at, so the control bytes lie
    // past them and are met only when the chapter is read.
    const std::string head = "<style>/*" + std::string(5000, ' ') + "*/</style>";
    std::string controls;
    for (char byte = 1; byte <= 16; ++byte)
        controls += byte;
    std::string later;
    for (int line = 0; line < 12; ++line)
        later += "<p>The boats came back at dusk, line " + std::to_string(line) + ".</p>";
    book.items = {
        { "one", "one.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<h1>Harbour</h1><p>Opening words.</p>") },
        { "two", "two.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("<p>Before the gap.</p>" + controls + "<p>After the gap, gulls.</p>" + later, head) },
    };
    book.spine = { "one", "two" };
    companiontest::writeMiniEpub(folder.path(), book);

    auto reader = openFolder(folder.string(), ui::UserInterfaceIdiom::Phone);
    ASSERT_TRUE(reader);
    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer && renderer->isBookLoaded());
    auto epub = std::dynamic_pointer_cast<EPUBBookVO>(renderer->currentBook());
    ASSERT_TRUE(epub);

    // The host listens as its book opens, and hears when the look through its chapters is done.
    struct Heard {
        EPUBChapterProblem problem;
        bool onMainThread = false;
    };
    auto heard = std::make_shared<std::vector<Heard>>();
    const uint64_t listening = epub->onChapterProblem(
        [heard](const EPUBChapterProblem& problem) { heard->push_back({ problem, base::isMainThread() }); });
    bool complete = false;
    epub->whenChapterProblemsComplete([&complete] { complete = true; });
    base::waitForBackgroundWork();
    settle();
    ASSERT_TRUE(complete);

    // On to the second chapter, whose first page holds the words on both sides of the bytes.
    for (int turns = 0; turns < 10 && renderer->getActivePages().front().fileIndex == 0; ++turns) {
        ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
        settle();
    }
    ASSERT_EQ(renderer->getActivePages().front().fileIndex, 1);
    picture("after-the-control-bytes");
    auto layout = renderer->textLayoutForPage(1);
    ASSERT_TRUE(layout);
    const std::string& text = layout->text();
    EXPECT_NE(text.find("Before the gap.\nAfter the gap, gulls.\nThe boats came back at dusk, line 0."), std::string::npos)
        << text;
    EXPECT_EQ(text.find('\x01'), std::string::npos);

    // Told once, whichever came first: the chapter's reading or the look's end.
    base::RunLoop::main().runUntilIdle();
    std::vector<Heard> ofTheChapter;
    for (const auto& each : *heard) {
        if (each.problem.href == "two.xhtml")
            ofTheChapter.push_back(each);
    }
    ASSERT_EQ(ofTheChapter.size(), 1u);
    EXPECT_TRUE(ofTheChapter[0].problem.problem.starts_with("binary bytes from byte ")) << ofTheChapter[0].problem.problem;
    EXPECT_NE(ofTheChapter[0].problem.problem.find("left out; the markup after them shown"), std::string::npos)
        << ofTheChapter[0].problem.problem;
    EXPECT_TRUE(ofTheChapter[0].onMainThread);
    EXPECT_EQ(heard->size(), 1u) << "nothing else in the book is shown otherwise than written";
    epub->stopHearingChapterProblems(listening);
}

} // namespace
} // namespace lectoro::journeys
