// What the host hears when the device's store fails under the launcher: a damaged store
// replaced by a fresh one, a read-only storage folder, a save that does not reach the disk.

#include "LectoroSDKWithReader/reader/LectoroBookPackage.h"
#include "LectoroSDKWithReader/reader/LectoroReaderViewController.h"
#include "LectoroSDKWithReader/reader/LectoroServiceConfiguration.h"
#include "LectoroSDKWithReader/annotations/HighlightRoad.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/YSDBManager.h"
#include "LectoroSDKWithReader/readersdk/utilities/LocalizationHelper.h"
#include "companion/Framework.h"
#include "companion/store/SqliteDatabase.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "companion/testing/StorageFaults.h"
#include "platform/testing/Interaction.h"
#include "platform/ui/AlertController.h"

#include "LauncherTestSupport.h"

#include <fstream>
#include <functional>
#include <random>

namespace lectoro {
namespace {

class LauncherStoreTests : public testing::ReaderTest {
protected:
    void TearDown() override
    {
        m_launcher.reset();
        ReaderTest::TearDown();
    }

    void start(const std::string& storeVfs = {})
    {
        setCompanionFramework(companion::makeFramework({ m_storage.string(), nullptr, storeVfs }));
        m_launcher = LectoroReaderViewController::create();
        m_launcher->setDelegate(m_host);
        uitest::showInWindow(m_launcher);
    }

    void readAndClose(const std::function<void(ReaderViewController&)>& whileOpen = {})
    {
        auto package = std::make_shared<LectoroBookPackage>(
            std::string(LECTORO_SAMPLES_DIR) + "/books/sample-pagebook", "1001", "978-0");
        auto configuration = std::make_shared<LectoroServiceConfiguration>(
            "https://service", "client", std::string("https://micro"));
        m_launcher->launchBook(package, makeUser("reader@example"), configuration);
        base::RunLoop::main().advanceBy(1);
        auto reader = m_launcher->reader();
        ASSERT_TRUE(reader && reader->currentBook());
        reader->rendererView()->navigateToPageNumber("106");
        base::RunLoop::main().advanceBy(1);
        if (whileOpen)
            whileOpen(*reader);
        reader->didTapOnBackButton();
        base::RunLoop::main().advanceBy(1);
    }

    std::filesystem::path database() const { return m_storage / companion::storeFileName; }

    std::shared_ptr<testing::RecordingHost> m_host = std::make_shared<testing::RecordingHost>();
    std::shared_ptr<LectoroReaderViewController> m_launcher;
};

std::shared_ptr<SDKHighlightVO> highlightOnFirstPage()
{
    auto highlight = std::make_shared<SDKHighlightVO>();
    highlight->pageIdentifier = "101";
    highlight->displayNum = "i";
    highlight->text = "Rain";
    return highlight;
}

bool hasCode(const base::Error& error, YSDBManagerErrorCode code)
{
    return error.code == static_cast<int64_t>(code);
}

TEST_F(LauncherStoreTests, ADamagedStoreIsReplacedKeptAndReportedOnce)
{
    {
        auto store = companion::SqliteDatabaseManager::open(m_storage.string()).value();
        for (int index = 0; index < 300; ++index) {
            auto note = std::make_shared<SDKHighlightVO>();
            note->pageIdentifier = std::to_string(index);
            note->noteText = std::string(200, 'n');
            store->saveHighlight(note, "1001", 1);
        }
    }
    auto size = std::filesystem::file_size(database());
    std::string noise(8192, '\0');
    std::mt19937 random(7);
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    {
        std::fstream file(database(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(size / 2 - noise.size() / 2));
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }

    start();
    readAndClose([](ReaderViewController& reader) {
        reader.highlightRoad().didHighlighCompleteWithHighlight(highlightOnFirstPage());
        base::RunLoop::main().advanceBy(1);
        EXPECT_FALSE(uitest::topmostAlert()) << "the fresh store keeps what the user adds: nothing to alarm the user";
    });
    readAndClose();
    ASSERT_EQ(m_host->storeProblems.size(), 1u) << "the host hears of the replaced store once";
    const auto& problem = m_host->storeProblems[0];
    EXPECT_TRUE(hasCode(problem, YSDBManagerErrorCode::ReplacedDamaged)) << problem.localizedDescription();
    std::string kept = problem.userInfo["keptPath"].asString().value_or("");
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(std::filesystem::path(kept).parent_path(), m_storage);
    // The fresh store works: the book came back at the page it was closed on.
    ASSERT_EQ(m_host->closes.size(), 2u);
    EXPECT_EQ(m_host->closes[1].lastPageFolio, "4");
}

// Tests run as root, where permissions do not stop writes: the read-only VFS behaves like a
// read-only mount of the storage folder.
TEST_F(LauncherStoreTests, AReadOnlyFolderIsReportedAsReadOnlyAndNothingCountsAsSaved)
{
    start(companion::testing::readOnlyVfsName());
    readAndClose([](ReaderViewController& reader) {
        EXPECT_FALSE(uitest::topmostAlert()) << "nothing the user made has been refused yet";
        // Two highlights refused: the user is told once that what they add is not kept.
        reader.highlightRoad().didHighlighCompleteWithHighlight(highlightOnFirstPage());
        reader.highlightRoad().didHighlighCompleteWithHighlight(highlightOnFirstPage());
        base::RunLoop::main().advanceBy(1);
        auto alert = uitest::topmostAlert();
        ASSERT_TRUE(alert) << "the user is told that nothing is kept";
        EXPECT_EQ(alert->alertTitle(), LocalizationHelper::localizedStringWithKey("FAILED_TO_SAVE_ON_DEVICE"));
        ASSERT_TRUE(uitest::tapActionAtIndex(0));
        uitest::completePresentations();
        reader.highlightRoad().didHighlighCompleteWithHighlight(highlightOnFirstPage());
        base::RunLoop::main().advanceBy(1);
        EXPECT_FALSE(uitest::topmostAlert()) << "told once for the open book";
    });
    ASSERT_FALSE(m_host->storeProblems.empty());
    for (const auto& problem : m_host->storeProblems) {
        EXPECT_TRUE(hasCode(problem, YSDBManagerErrorCode::ReadOnly)) << problem.localizedDescription();
        EXPECT_NE(problem.localizedDescription().find("read-only"), std::string::npos);
    }
    // The page it was closed on could not be kept, and it was reported, not taken for saved.
    EXPECT_GE(m_host->storeProblems.size(), 2u) << "the opening and the failed last-page save";
    auto saved = companionFramework()->makeDatabaseManager()->saveBookmark(std::make_shared<SDKBookmarkVO>(), "1001", 1);
    EXPECT_FALSE(saved.ok());
    EXPECT_FALSE(std::filesystem::exists(database()));
}

// What the user reads when a save of their content is refused depends on why: a full disk
// can be mended by the user, other storage failures cannot; a text the store cannot carry
// is that record's own fault and says nothing of the storage.
TEST_F(LauncherStoreTests, ARefusedSaveIsToldByItsCause)
{
    struct Case {
        YSDBManagerErrorCode code;
        const char* messageKey;
    };
    start();
    for (auto c : { Case { YSDBManagerErrorCode::Full, "DEVICE_STORAGE_FULL_MESSAGE" },
             Case { YSDBManagerErrorCode::ReadOnly, "DEVICE_STORAGE_UNAVAILABLE_MESSAGE" },
             Case { YSDBManagerErrorCode::Locked, "DEVICE_STORAGE_UNAVAILABLE_MESSAGE" },
             Case { YSDBManagerErrorCode::InvalidText, nullptr } }) {
        SCOPED_TRACE(static_cast<int64_t>(c.code));
        readAndClose([&](ReaderViewController& reader) {
            reader.didFailToStoreUserContent(
                base::Error::make(companion::storeErrorDomain, static_cast<int64_t>(c.code), "refused"));
            base::RunLoop::main().advanceBy(1);
            auto alert = uitest::topmostAlert();
            if (!c.messageKey) {
                EXPECT_FALSE(alert);
                return;
            }
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(), LocalizationHelper::localizedStringWithKey(c.messageKey));
            ASSERT_TRUE(uitest::tapActionAtIndex(0));
            uitest::completePresentations();
        });
    }
}

} // namespace
} // namespace lectoro
