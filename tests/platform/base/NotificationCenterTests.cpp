/*
 * These tests cover NotificationCenter, where observers register by name and optional sender and
 * receive posts synchronously. Each addObserver returns an ObserverToken, and destroying,
 * resetting, or assigning over that token ends the observation. One parameterized suite checks
 * which name and sender pairs are delivered. The other tests check delivery order and payload, how
 * tokens end or move, observers added or removed during a post, nested posts, posts from many
 * threads, and the shared default center.
 */
#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using base::Notification;
using base::NotificationCenter;
using base::ObserverToken;
using base::Value;

// Only the addresses of these two are used, as distinct sender identities; their values are never
// read.
const int senderA = 0;
const int senderB = 1;

struct MatchCase {
    const char* name;
    std::string observedName;
    const void* observedObject;
    std::string postedName;
    const void* postedObject;
    bool delivered;
};

// Prints a sender as "any" for null or by which of the two addresses it is.
std::string senderText(const void* sender)
{
    if (!sender)
        return "any";
    return sender == &senderA ? "A" : "B";
}

// gtest calls this overload to print a failing parameter as a readable sentence rather than raw
// bytes.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name << ": observe \"" << c.observedName << "\" from " << senderText(c.observedObject) << ", post \""
         << c.postedName << "\" from " << senderText(c.postedObject) << (c.delivered ? ", delivered" : ", not delivered");
}

class NotificationMatching : public testing::TestWithParam<MatchCase> { };

TEST_P(NotificationMatching, DeliversToMatchingObservers)
{
    NotificationCenter center;
    bool called = false;
    // The token is kept until the end of the test, because letting it go would end the observation
    // before the post.
    auto token = center.addObserver(
        GetParam().observedName, GetParam().observedObject, [&](const Notification&) { called = true; });
    center.post(GetParam().postedName, GetParam().postedObject);
    EXPECT_EQ(called, GetParam().delivered);
}

// An empty observed name matches every name. A null observed sender matches any sender, null
// included. A given sender must be the very same pointer, and names match only with equal case.
// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, NotificationMatching,
    testing::Values(MatchCase { "sameNameAnySender", "Changed", nullptr, "Changed", &senderA, true },
        MatchCase { "sameNameNoSender", "Changed", nullptr, "Changed", nullptr, true },
        MatchCase { "otherName", "Changed", nullptr, "Other", nullptr, false },
        MatchCase { "nameIsCaseSensitive", "Changed", nullptr, "changed", nullptr, false },
        MatchCase { "sameSender", "Changed", &senderA, "Changed", &senderA, true },
        MatchCase { "otherSender", "Changed", &senderA, "Changed", &senderB, false },
        MatchCase { "senderWantedButNoneGiven", "Changed", &senderA, "Changed", nullptr, false },
        MatchCase { "emptyNameObservesAll", "", nullptr, "Anything", &senderB, true },
        MatchCase { "emptyNameStillFiltersSender", "", &senderA, "Anything", &senderB, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationCenter, DeliversInRegistrationOrderWithThePayload)
{
    NotificationCenter center;
    std::vector<std::string> log;
    std::optional<Notification> received;
    auto first = center.addObserver("Page", nullptr, [&](const Notification& n) {
        log.push_back("first");
        // The notification is copied out so its name, sender and userInfo can be checked after
        // post returns.
        received = n;
    });
    auto second = center.addObserver("Page", nullptr, [&](const Notification&) { log.push_back("second"); });
    auto third = center.addObserver("Page", nullptr, [&](const Notification&) { log.push_back("third"); });
    Value::Dictionary info;
    info.set("page", 12);
    center.post("Page", &senderA, Value(info));
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second", "third" }));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->name, "Page");
    EXPECT_EQ(received->object, &senderA);
    EXPECT_EQ(received->userInfo["page"].integerValue(), 12);
}

// The count is 2: one call from the post inside the block and one before reset. The last post
// reaches nobody, and observerCount shows both observations are gone.
TEST(NotificationCenter, TokenEndsObservation)
{
    NotificationCenter center;
    int calls = 0;
    auto callback = [&](const Notification&) { ++calls; };
    {
        auto scoped = center.addObserver("N", nullptr, callback);
        center.post("N");
    }
    auto reset = center.addObserver("N", nullptr, callback);
    center.post("N");
    reset.reset();
    EXPECT_FALSE(reset.isActive());
    center.post("N");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount("N"), 0u);
}

// A moved-from token no longer ends the observation, so it goes on after original is destroyed.
TEST(NotificationCenter, MovedTokenKeepsObserving)
{
    NotificationCenter center;
    int calls = 0;
    ObserverToken kept;
    {
        auto original = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
        kept = std::move(original);
        EXPECT_FALSE(original.isActive()); // NOLINT(bugprone-use-after-move): the moved-from token is what is looked at
    }
    EXPECT_TRUE(kept.isActive());
    center.post("N");
    EXPECT_EQ(calls, 1);

    auto other = center.addObserver("N", nullptr, [&](const Notification&) { calls += 10; });
    // Assigning over an active token removes its observer. The next post gives 1 + 10 = 11 rather
    // than 12, with one observer left.
    kept = std::move(other); // the observation kept held before ends here
    center.post("N");
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(center.observerCount("N"), 1u);
}

// Resetting a token during a post takes effect at once. The second observer, still waiting in that
// same post, is skipped.
TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    NotificationCenter center;
    std::vector<std::string> log;
    ObserverToken second;
    auto first = center.addObserver("N", nullptr, [&](const Notification&) {
        log.push_back("first");
        second.reset();
    });
    second = center.addObserver("N", nullptr, [&](const Notification&) { log.push_back("second"); });
    center.post("N");
    EXPECT_EQ(log, std::vector<std::string> { "first" });
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileRunning)
{
    NotificationCenter center;
    int calls = 0;
    std::string capturedText = "still here";
    ObserverToken self;
    // The callback destroys its own registration but keeps running on copies that must stay alive
    // until it returns. The second post then finds no observer.
    self = center.addObserver("N", nullptr, [&, capturedText](const Notification&) {
        ++calls;
        self.reset();
        EXPECT_EQ(capturedText, "still here") << "the callback's captures live until it returns";
    });
    center.post("N");
    center.post("N");
    EXPECT_EQ(calls, 1);
}

// An observer added during a post joins only from the next post on. After two posts lateCalls is
// 1: the one added during the first post runs, and the one added during the second does not.
TEST(NotificationCenter, ObserverAddedDuringAPostWaitsForTheNext)
{
    NotificationCenter center;
    int lateCalls = 0;
    std::vector<ObserverToken> added;
    auto adder = center.addObserver("N", nullptr, [&](const Notification&) {
        added.push_back(center.addObserver("N", nullptr, [&](const Notification&) { ++lateCalls; }));
    });
    center.post("N");
    EXPECT_EQ(lateCalls, 0);
    center.post("N");
    EXPECT_EQ(lateCalls, 1);
}

// A post made from inside a callback delivers at once, before the outer callback goes on.
TEST(NotificationCenter, ReentrantPostsAreDeliveredInline)
{
    NotificationCenter center;
    std::vector<std::string> log;
    auto outer = center.addObserver("Outer", nullptr, [&](const Notification&) {
        log.push_back("outer begins");
        center.post("Inner");
        log.push_back("outer ends");
    });
    auto inner = center.addObserver("Inner", nullptr, [&](const Notification&) { log.push_back("inner"); });
    center.post("Outer");
    EXPECT_EQ(log, (std::vector<std::string> { "outer begins", "inner", "outer ends" }));
}

// The center dies first; the token then reports inactive, and resetting it must do nothing
// harmful.
TEST(NotificationCenter, TokenMayOutliveItsCenter)
{
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("N", nullptr, [](const Notification&) {});
    }
    EXPECT_FALSE(token.isActive());
    token.reset();
}

// Four threads each add and drop an observer around 500 posts. The steady observer sees all 4 ×
// 500 = 2000 posts, and when the churn tokens are gone only it remains.
TEST(NotificationCenter, ConcurrentPostsAndObserversStayConsistent)
{
    NotificationCenter center;
    std::atomic<int> calls { 0 };
    auto steady = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto churn = center.addObserver("N", nullptr, [](const Notification&) {});
                center.post("N");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(calls, 2000);
    EXPECT_EQ(center.observerCount("N"), 1u);
}

TEST(NotificationCenter, DefaultCenterIsShared)
{
    // Two calls give the same object, so observers added through one are reached by posts through
    // the other.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
