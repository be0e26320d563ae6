// Work no screen waits for (an EPUB's look through its chapter files, its measuring and
// cutting) waits while a reader opens its book, and starts as soon as the first page is on
// screen: whatever way the open ends, nothing is left waiting for a page that never comes.

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "companion/Framework.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/YieldingHold.h"

#include "ReaderTestSupport.h"

namespace lectoro {
namespace {

class OpeningHoldTest : public testing::ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        setCompanionFramework(
            companion::makeFramework(companion::FrameworkOptions { m_storage.string(), nullptr }));
    }
    void TearDown() override
    {
        base::waitForBackgroundWork();
        ReaderTest::TearDown();
    }

    static std::shared_ptr<ReaderViewController> open(const std::string& folder)
    {
        return ReaderViewController::create(folder, 42, makeUser("7"), "978", "https://api", "client",
            std::make_shared<MVReaderSettingModel>(), "1.0");
    }
    static bool firstPageShown(ReaderViewController& reader)
    {
        auto renderer = reader.rendererView();
        return renderer && !renderer->getActivePages().empty();
    }
    static std::string sample(const char* name)
    {
        return std::string(LECTORO_SAMPLES_DIR) + "/books/" + name;
    }
};

TEST_F(OpeningHoldTest, BackgroundWorkWaitsForTheFirstPageAndNoLonger)
{
    for (const char* book : { "sample-reflowable-epub", "sample-pagebook" }) {
        SCOPED_TRACE(book);
        auto reader = open(sample(book));
        EXPECT_TRUE(base::YieldingHold::holding());
        reader->view();
        // Turned task by task as a host's loop does, never waiting for the background.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return firstPageShown(*reader); }, 0.5));
        base::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(base::YieldingHold::holding());
        reader.reset();
        base::waitForBackgroundWork();
    }
}

TEST_F(OpeningHoldTest, AnOpenWithoutAFirstPageHoldsNothing)
{
    {
        // A book that cannot be read.
        auto reader = open((m_storage / "no-such-book").string());
        reader->view();
        base::RunLoop::main().advanceBy(1);
        ASSERT_TRUE(reader->bookLoadingError());
        EXPECT_FALSE(base::YieldingHold::holding());
    }
    {
        // A reader let go before its book is shown.
        auto reader = open(sample("sample-reflowable-epub"));
        EXPECT_TRUE(base::YieldingHold::holding());
        reader.reset();
        base::RunLoop::main().advanceBy(1);
        EXPECT_FALSE(base::YieldingHold::holding());
    }
}

} // namespace
} // namespace lectoro
