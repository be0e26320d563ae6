#include "LectoroSDKWithReader/reader/StoreHandle.h"
#include "companion/store/SqliteDatabaseManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lectoro {
namespace {

std::shared_ptr<YSDBManager> memoryStore()
{
    return companion::SqliteDatabaseManager::openInMemory().value();
}

// A worker and the reader's features race for the store as a book opens: whoever comes
// first opens it, the others wait for that one store.
TEST(StoreHandleTests, OpenedOnceForEveryCopyWhoeverAsksFirst)
{
    std::atomic<int> opened { 0 };
    auto store = memoryStore();
    auto handle = StoreHandle::whenFirstUsed([&] {
        ++opened;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return store;
    });
    StoreHandle copy = handle;
    std::vector<YSDBManager*> seen(8);
    std::vector<std::thread> askers;
    for (size_t asker = 0; asker < seen.size(); ++asker)
        askers.emplace_back([&, asker] { seen[asker] = (asker % 2 ? copy : handle).get(); });
    for (auto& asker : askers)
        asker.join();
    EXPECT_EQ(opened.load(), 1);
    for (auto* one : seen)
        EXPECT_EQ(one, store.get());
    std::shared_ptr<YSDBManager> shared = handle;
    EXPECT_EQ(shared, store);
}

TEST(StoreHandleTests, AGivenStoreOrNoneIsAnsweredAsIs)
{
    auto store = memoryStore();
    StoreHandle given = store;
    EXPECT_EQ(given.get(), store.get());
    EXPECT_TRUE(given);

    for (StoreHandle none : { StoreHandle(), StoreHandle(nullptr), StoreHandle::whenFirstUsed([] { return nullptr; }) }) {
        EXPECT_FALSE(none);
        EXPECT_EQ(std::shared_ptr<YSDBManager>(none), nullptr);
    }

    // A reader let go of drops its store; a copy a late worker holds keeps its own.
    StoreHandle kept = given;
    given.reset();
    EXPECT_FALSE(given);
    EXPECT_EQ(kept.get(), store.get());
}

} // namespace
} // namespace lectoro
