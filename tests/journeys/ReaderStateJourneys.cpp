// The reader met in a state it did not choose: a book the host names but never downloaded,
// a device with no network, and a store that a crash left damaged. Each is opened as the host
// opens a book, and what the user then sees is looked at on screen, on a phone and a tablet,
// upright and turned.

#include "journeys/HeldDevices.h"
#include "journeys/JourneySupport.h"
#include "reader/ReaderJourneySupport.h"

#include "LectoroSDKWithReader/foundation/Localized.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/ui/AlertController.h"

#include <filesystem>
#include <fstream>

namespace lectoro::journeys {
namespace {

namespace fs = std::filesystem;

class ReaderStateJourney : public NetworkedJourney, public ::testing::WithParamInterface<HeldDevice> { };

// The host hands over a folder the download never filled: the reader says the book cannot
// be loaded, and its answer gives the screen back to the host, which hears why.
TEST_P(ReaderStateJourney, ABookThatWasNeverDownloadedSaysItCannotLoad)
{
    const fs::path missing = fs::canonical(m_storage) / "downloads" / "1001";
    m_keepHelpShown = true;
    auto reader = openFolder(missing.string(), GetParam().idiom);
    ASSERT_TRUE(reader);
    holdAs(GetParam().orientation);
    EXPECT_FALSE(reader->currentBook());
    EXPECT_EQ(topmostAlertText(), localized("ERROR_ALERT_TITLE") + " / " + localized("LOADING_FAILED"));
    ASSERT_FALSE(m_host->events.empty());
    EXPECT_EQ(m_host->events.back(), "bookLoadingFailed:1001");
    picture("not-downloaded");

    ASSERT_TRUE(uitest::tapAction(localized("OK")));
    settle();
    EXPECT_FALSE(m_launcher->reader()) << "the reader has gone";
    EXPECT_FALSE(uitest::topmostAlert());
    EXPECT_EQ(m_host->closes.size(), 1u) << "the host has its screen back";
}

// With no network the book on the device opens and reads as ever: nothing asks the user to
// go online, and what they make is kept on the device for the next sync.
TEST_P(ReaderStateJourney, OfflineTheDownloadedBookOpensAndKeepsWhatIsMade)
{
    *m_online = false;
    inProcessService().setOffline(true);
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    holdAs(GetParam().orientation);
    EXPECT_FALSE(uitest::topmostAlert()) << "reading needs no network";
    EXPECT_FALSE(pageOnScreen(*reader).empty());
    picture("offline-opened");

    auto renderer = rendererOf(*reader);
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Left));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    picture("offline-page-turned");
    expectReading(*reader);
}

// The store was left damaged (a crash mid-write): the reader moves it aside and starts a
// fresh one, the host is told, and the user reads on without a question they could not
// answer.
class DamagedStoreJourney : public ReaderStateJourney {
protected:
    void SetUp() override
    {
        ReaderStateJourney::SetUp();
        setCompanionFramework(nullptr);
        m_companion.reset();
        std::ofstream(m_storage / companion::storeFileName, std::ios::binary)
            << std::string(16384, '\x5a');
        m_companion = companion::makeFramework({ m_storage.string(), nullptr });
        setCompanionFramework(m_companion);
    }
};

TEST_P(DamagedStoreJourney, TheBookOpensOverAFreshStoreAndTheHostIsTold)
{
    auto reader = open(SampleBook::PageBook, GetParam().idiom);
    ASSERT_TRUE(reader && reader->currentBook());
    holdAs(GetParam().orientation);
    ASSERT_FALSE(m_host->storeProblems.empty()) << "the host hears of the damaged store";
    EXPECT_EQ(m_host->storeProblems.front().code, static_cast<int64_t>(YSDBManagerErrorCode::ReplacedDamaged));
    EXPECT_FALSE(uitest::topmostAlert()) << "the user is asked nothing";
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(m_storage))
        keptAside = keptAside || entry.path().filename().string().starts_with("lectoro-store.damaged-");
    EXPECT_TRUE(keptAside) << "the damaged store is kept beside the fresh one";
    picture("damaged-store-opened");

    // Nothing else failed: the fresh store is the one the reader works with.
    EXPECT_EQ(m_host->storeProblems.size(), 1u);
    ASSERT_TRUE(rendererOf(*reader)->swipe(companion::RendererSwipe::Left));
    settle();
    EXPECT_FALSE(uitest::topmostAlert());
    expectReading(*reader);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReaderStateJourney, everyHeldDevice(), heldDeviceName);
INSTANTIATE_TEST_SUITE_P(Devices, DamagedStoreJourney, everyHeldDevice(), heldDeviceName);

} // namespace
} // namespace lectoro::journeys
