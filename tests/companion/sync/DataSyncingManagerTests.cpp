/*
 * Tests a sync client that sends reader data operations to a service and reports each outcome to a
 * delegate, which records it as a text line. Against a scripted fake transport, the tests check
 * that every operation answers once, on the run loop, with its success line or with a failure line
 * that carries the scripted code. They also check how the lifetimes of the client, the delegate
 * and the transport affect delivery. A second fixture runs the client against an in-process
 * service and in-memory stores: data saved from one store reaches another, deletions reach the
 * service, expired tokens are refused and malformed requests fail. The last tests wrap the store
 * to note which thread applies answers, and compare raw table rows to show that repeated fetches
 * change nothing.
 */
#include "companion/sync/DataSyncingManager.h"

#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManagerDelegate.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/service/InProcessService.h"
#include "companion/service/ServiceErrors.h"
#include "companion/store/SqliteDatabase.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "companion/store/TemporaryFolder.h"
#include "companion/sync/ServiceInterface.h"
#include "companion/sync/StoreSyncAdapter.h"
#include "companion/sync/RecordingSyncDelegate.h"
#include "companion/testing/FakeService.h"
#include "platform/base/Dispatch.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Thread.h"
#include "platform/testing/Settle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sqlite3.h>

namespace {

using companion::ServiceAnswer;
using companion::testing::FakeService;
using companiontest::RecordingSyncDelegate;
using Lines = std::vector<std::string>;

// Success lines embed these ids as ":<userID>:<bookID>", so
// "didUGCSaveCompletedSuccessfullyWithUserID:7:12" comes from userID 7 and bookID 12.
constexpr int64_t bookID = 12;
constexpr int64_t userID = 7;
const std::string token = "token-abc";

// Gives each test an empty main run loop and a fresh recording delegate, and builds clients that
// all share the same base URL and client ID.
class SyncTest : public ::testing::Test {
protected:
    // Clears any timers or queued work left on the shared main run loop, so one test's answers
    // cannot be delivered into the next.
    void SetUp() override { base::RunLoop::main().reset(); }
    void TearDown() override
    {
        // Waits for worker-thread answers first, so nothing is posted to the loop after it has
        // been cleared.
        base::waitForBackgroundWork();
        base::RunLoop::main().reset();
    }

    // The store defaults to null, so clients from this helper have no local store unless a test
    // passes one; RequestsCarryIdsTokenAndAddress checks the URL and ID given here.
    std::shared_ptr<companion::DataSyncingManager> makeClient(std::shared_ptr<companion::Transport> transport,
        std::shared_ptr<companion::SyncStore> store = nullptr)
    {
        return companion::DataSyncingManager::create("https://api.example", "client-1", std::move(transport),
            std::move(store));
    }

    // Replaced inside the loop of EveryOperationAnswersExactlyOnceWithEachScriptedAnswer so that
    // lines from one run do not mix with the next.
    std::shared_ptr<RecordingSyncDelegate> delegate = std::make_shared<RecordingSyncDelegate>();
};

// One operation of the sync client, the line its success writes and the name of its
// failure answer.
struct Operation {
    // Shown in SCOPED_TRACE so a failing run names its operation.
    const char* name;
    // Issues the operation on the given client; the delegate is either passed as an argument or
    // set with setDelegate first, depending on the operation's signature.
    std::function<void(companion::DataSyncingManager&, lectoro::SyncDelegate)> send;
    // The exact line expected on success.
    std::string success;
    // Only a prefix: a failure line must start with this name, then ":" and the error code, and
    // may carry more fields after it.
    std::string failure;
};

// Builds the fourteen client operations with fixed arguments, so a single table drives the answer
// matrix test.
std::vector<Operation> operations()
{
    return {
        { "fetchUGCOperation",
            [](auto& client, auto delegate) { client.fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1"); },
            "didUGCFetchCompletedSuccessfullyWithUserID:7:12", "didUGCFetchFailedWithError" },
        { "fetchUGC", [](auto& client, auto delegate) { client.fetchUGCForBookID(bookID, userID, delegate, token, "v1"); },
            "didFetchedUGCSuccessfully", "didFailedToFetchUGCWithError" },
        { "synchUGC", [](auto& client, auto delegate) { client.synchUGCForBookID(bookID, userID, delegate, token, "v1"); },
            "didUGCSynchCompletedSuccessfully", "didUGCSynchFailedWithError" },
        { "saveUGCOperation",
            [](auto& client, auto delegate) {
                // The initialised value "B" is what UGCRoundTripsThroughTheService later finds as
                // the request body's "metaData".
                lectoro::LectoroServiceMetaData metaData;
                metaData.setInitialisedValue("B");
                client.saveUGCOperationForBookID(bookID, userID, delegate, token, metaData);
            },
            "didUGCSaveCompletedSuccessfullyWithUserID:7:12", "didUGCSaveFailedWithError" },
        { "saveUGCForUser", [](auto& client, auto delegate) { client.saveUGCForUserID(userID, delegate, token); },
            "didSavedUGCSuccessfully", "didFailedToSaveUGCWithError" },
        { "saveTracking",
            [](auto& client, auto delegate) {
                // saveTrackingDataForBookID takes no delegate, so the answer goes to the delegate
                // set here.
                client.setDelegate(delegate);
                client.saveTrackingDataForBookID(bookID, token, userID);
            },
            "didSaveTrackingDataSuccessfully", "didSaveTrackingDataFailedWithError" },
        { "saveFurthestPage",
            [](auto& client, auto delegate) { client.saveFurthestPageDataForUserID(userID, delegate, token); },
            "didSaveFurthestPageDataSuccessfully:0", "didFailedToSaveFurthestPageDataWithError" },
        { "fetchFurthestPage",
            [](auto& client, auto delegate) { client.fetchFurthestPageDataForBookID(bookID, userID, delegate, token); },
            "didFetchFurthestPageDataSuccessfullyForBookID", "didFailedToFetchFurthestPageDataWithError" },
        { "fetchScorm",
            [](auto& client, auto delegate) { client.fetchAndSaveSormDataForUserID(userID, bookID, "c1", delegate, token); },
            "didFetchScormDataSuccessfully", "didFailedToFetchScormWithError" },
        { "saveScorm",
            [](auto& client, auto delegate) { client.saveSormDataForUserID(userID, bookID, "c1", delegate, token); },
            "didSavedScormDataSuccessfully", "didFailedToSaveScormWithError" },
        { "saveHighlightData",
            [](auto& client, auto delegate) {
                // saveHighlightData also takes no delegate, so it relies on setDelegate as well.
                client.setDelegate(delegate);
                client.saveHighlightData(base::Value::Dictionary { { "share", "all" } }, bookID, token);
            },
            "didSaveHighlightDataSuccessfully", "didSaveHighlightDataFailedWithError" },
        { "acceptOrReject",
            [](auto& client, auto delegate) {
                // acceptOrRejectCollab reports to the delegate set here; its failure line carries
                // the ugc id and the decision, as in
                // OperationsWithoutADelegateAnswerTheLastOneNamed.
                client.setDelegate(delegate);
                client.acceptOrRejectCollab("ugc-9", true, token);
            },
            "didAcceptOrRejectDataSuccessfully", "didAcceptOrRejectDataFailedWithError" },
        { "saveTeacherAnnotations",
            [](auto& client, auto delegate) {
                // An empty annotation list is enough, because the answer comes from the scripted
                // service and not from the data.
                client.saveTeacherAnnotationsForAnnotation(base::Value::List {}, "learner-3", bookID, delegate, token);
            },
            "didSavedStudentAnotationSuccessfully", "didFailedToSaveStudentAnotationWithError" },
        { "submitAnnotations",
            [](auto& client, auto delegate) { client.submitAnotationForBookID(bookID, userID, delegate, token); },
            "didSubmitedAnotationSuccessfully", "didFailedToSubmitAnotationWithError" },
    };
}

// Runs the full matrix of 14 operations by 4 answers, 56 runs in all, each with a fresh service,
// client and delegate, and checks that exactly one line arrives with the right name and code.
TEST_F(SyncTest, EveryOperationAnswersExactlyOnceWithEachScriptedAnswer)
{
    struct Answer {
        const char* name;
        ServiceAnswer answer;
        // Zero means the run expects the operation's success line; any other value is the code the
        // failure line must carry.
        int64_t failureCode; // 0: success
    };
    const Answer answers[] = {
        { "success", ServiceAnswer::success(), 0 },
        { "expired token", ServiceAnswer::expiredToken(), companion::expiredSessionCode },
        { "401", ServiceAnswer::unauthorized(), companion::unauthorizedCode },
        { "offline", ServiceAnswer::offline(), companion::notConnectedToInternetCode },
    };
    for (const auto& operation : operations()) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(operation.name) + " / " + answer.name);
            auto service = FakeService::create();
            // The auto answer is given to every request this service receives, so operations that
            // send more than one request see the same answer each time.
            service->setAutoAnswer(answer.answer);
            auto client = makeClient(service);
            delegate = std::make_shared<RecordingSyncDelegate>();
            operation.send(*client, delegate);
            // Checked before the loop runs: a line here would mean the delegate was called inside
            // the operation call.
            EXPECT_TRUE(delegate->lines().empty()) << "answers come on the run loop, not inside the call";
            uitest::runUntilSettled();
            auto lines = delegate->lines();
            // Guards against both a missing answer and a duplicate one, for example a failure that
            // is reported twice.
            ASSERT_EQ(lines.size(), 1u);
            if (!answer.failureCode) {
                EXPECT_EQ(lines[0], operation.success);
            } else {
                // rfind with position 0 is a starts-with test; for example
                // "didUGCSaveFailedWithError:1:7:12" starts with "didUGCSaveFailedWithError:1",
                // and its trailing ids are ignored.
                EXPECT_EQ(lines[0].rfind(operation.failure + ":" + std::to_string(answer.failureCode), 0), 0u) << lines[0];
            }
        }
    }
}

// Pins the fields the reader reads from an expired-token error: invalidFields.usertoken is "103"
// and expiredToken echoes the token that was sent. isExpiredTokenError must accept this error but
// reject unauthorized and offline errors.
TEST_F(SyncTest, ExpiredTokenFailureCarriesTheShapeTheReaderTests)
{
    auto service = FakeService::create();
    service->setAutoAnswer(ServiceAnswer::expiredToken());
    auto client = makeClient(service);
    client->fetchUGCOperationForBookID(bookID, userID, delegate, "stale-token", "v1");
    uitest::runUntilSettled();
    ASSERT_EQ(delegate->errors().size(), 1u);
    const base::Error error = delegate->errors()[0];
    EXPECT_EQ(error.userInfo["invalidFields"]["usertoken"].description(), "103");
    EXPECT_EQ(*error.userInfo["expiredToken"].asString(), "stale-token");
    EXPECT_TRUE(companion::isExpiredTokenError(error));
    EXPECT_FALSE(companion::isExpiredTokenError(companion::unauthorizedError()));
    EXPECT_FALSE(companion::isExpiredTokenError(companion::offlineError()));
}

// The answer is delayed by 2.0 seconds of run-loop time. Settling does not move the clock forward,
// and advancing by 1.9 stays short of the delay, so nothing arrives. Another 0.2 brings the total
// to 2.1, past 2.0, so the answer arrives then.
TEST_F(SyncTest, SlowAnswerArrivesWhenTheRunLoopReachesIt)
{
    auto service = FakeService::create();
    service->enqueue(ServiceAnswer::success().after(2.0));
    auto client = makeClient(service);
    client->submitAnotationForBookID(bookID, userID, delegate, token);
    uitest::runUntilSettled();
    base::RunLoop::main().advanceBy(1.9);
    EXPECT_TRUE(delegate->lines().empty());
    base::RunLoop::main().advanceBy(0.2);
    EXPECT_EQ(delegate->lines(), (Lines { "didSubmitedAnotationSuccessfully" }));
}

// A worker-thread answer reaches the delegate without the main loop running, so the test waits for
// background work instead of settling. answersOffMainThread records that the delegate was called
// off the main thread.
TEST_F(SyncTest, WorkerThreadAnswerIsDeliveredOnThatThread)
{
    auto service = FakeService::create();
    service->enqueue(ServiceAnswer::offline().onWorkerThread());
    auto client = makeClient(service);
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, token);
    base::waitForBackgroundWork();
    EXPECT_EQ(delegate->lines(), (Lines { "didFailedToFetchFurthestPageDataWithError:-1009" }));
    EXPECT_EQ(delegate->answersOffMainThread, 1);
}

// The pending request keeps the client alive after the caller drops it, and releases it once the
// answer has been reported. answerNext returns true only when there was a request to answer.
TEST_F(SyncTest, ClientDroppedAfterSendingStillAnswers)
{
    auto service = FakeService::create();
    auto client = makeClient(service);
    std::weak_ptr<companion::DataSyncingManager> weakClient = client;
    client->saveUGCForUserID(userID, delegate, token);
    client.reset();
    EXPECT_FALSE(weakClient.expired()) << "the pending request keeps its client";
    // An immediate answer still needs the settle below, because the store step runs on the
    // client's queue before the report.
    ASSERT_TRUE(service->answerNext(ServiceAnswer::success().immediately()));
    // The upload's answer is applied to the store on the client's queue, then reported.
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(), (Lines { "didSavedUGCSuccessfully" }));
    EXPECT_TRUE(weakClient.expired());
}

// The client does not keep the delegate alive: once the test drops its reference, the delegate is
// gone, and answering the request must not call it.
TEST_F(SyncTest, DelegateGoneBeforeTheAnswerHearsNothing)
{
    auto service = FakeService::create();
    auto client = makeClient(service);
    client->fetchUGCForBookID(bookID, userID, delegate, token, "v1");
    std::weak_ptr<RecordingSyncDelegate> weakDelegate = delegate;
    delegate.reset();
    EXPECT_TRUE(service->answerNext(ServiceAnswer::success().immediately()));
    EXPECT_TRUE(weakDelegate.expired());
}

// With the transport released before the call, the client reports the request as offline with code
// -1009 instead of failing silently.
TEST_F(SyncTest, TransportGoneAnswersAsOffline)
{
    auto service = FakeService::create();
    auto client = makeClient(service);
    service.reset();
    client->submitAnotationForBookID(bookID, userID, delegate, token);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(), (Lines { "didFailedToSubmitAnotationWithError:-1009" }));
}

// saveTrackingDataForBookID and acceptOrRejectCollab have no delegate argument, and no setDelegate
// call is made here. Their failures reach the delegate last passed to fetchUGCForBookID, in call
// order, each with the 500 code and, for accept/reject, "ugc-9" and "no" for false.
TEST_F(SyncTest, OperationsWithoutADelegateAnswerTheLastOneNamed)
{
    auto service = FakeService::create();
    service->setAutoAnswer(ServiceAnswer::failure(companion::serviceError(500, "boom")).immediately());
    auto client = makeClient(service);
    client->fetchUGCForBookID(bookID, userID, delegate, token, "v1");
    client->saveTrackingDataForBookID(bookID, token, userID);
    client->acceptOrRejectCollab("ugc-9", false, token);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(),
        (Lines { "didFailedToFetchUGCWithError:500", "didSaveTrackingDataFailedWithError:500",
            "didAcceptOrRejectDataFailedWithError:500:ugc-9:no" }));
}

// The requests are read without settling, so the client hands them to the transport during the
// operation call. Only the furthest-page request uses the micro-services URL; the UGC fetch keeps
// the base URL given at creation.
TEST_F(SyncTest, RequestsCarryIdsTokenAndAddress)
{
    auto service = FakeService::create();
    auto client = makeClient(service);
    client->setMicroServicesBaseURLString("https://micro.example");
    client->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v3");
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, token);
    auto requests = service->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].operation, companion::op::ugcFetch);
    EXPECT_EQ(requests[0].userToken, token);
    EXPECT_EQ(requests[0].baseURL, "https://api.example");
    EXPECT_EQ(requests[0].clientID, "client-1");
    EXPECT_EQ(requests[0].body["bookID"].integerValue(), bookID);
    EXPECT_EQ(requests[0].body["userID"].integerValue(), userID);
    EXPECT_EQ(*requests[0].body["bookVersion"].asString(), "v3");
    EXPECT_EQ(requests[1].baseURL, "https://micro.example");
}

// The sync client against the in-process service and the real store.
class InProcessSyncTest : public SyncTest {
protected:
    // Creates the two stores after the base reset; they act as two devices that share one service.
    void SetUp() override
    {
        SyncTest::SetUp();
        service = companion::InProcessService::create();
        storeA = open();
        storeB = open();
    }

    // EXPECT instead of ASSERT, because ASSERT cannot return from a function that returns a value;
    // a failed open yields nullptr.
    static std::shared_ptr<companion::SqliteDatabaseManager> open()
    {
        auto opened = companion::SqliteDatabaseManager::openInMemory();
        EXPECT_TRUE(opened.ok());
        return opened.ok() ? opened.value() : nullptr;
    }

    // Each call makes a new client on the shared service, wrapping the given database in a
    // StoreSyncAdapter.
    std::shared_ptr<companion::DataSyncingManager> clientFor(const std::shared_ptr<companion::SqliteDatabaseManager>& store)
    {
        return makeClient(service, std::make_shared<companion::StoreSyncAdapter>(store));
    }

    // Shared by every client in a test, so data uploaded through one store can be fetched through
    // the other.
    std::shared_ptr<companion::InProcessService> service;
    std::shared_ptr<companion::SqliteDatabaseManager> storeA;
    std::shared_ptr<companion::SqliteDatabaseManager> storeB;
};

// Follows one highlight from storeA up to the service and down into storeB. After the upload, the
// local record is marked synced and carries the server-assigned ugcID, and a second upload sends
// no books.
TEST_F(InProcessSyncTest, UGCRoundTripsThroughTheService)
{
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "103";
    highlight->displayNum = "1";
    highlight->text = "tiny drops";
    highlight->backgroundColor = "#FFFF00";
    // Saved locally only: the record is not yet synced and has no server id.
    storeA->saveHighlight(highlight, std::to_string(bookID), userID);
    ASSERT_EQ(storeA->highlightBookID(std::to_string(bookID), userID).size(), 1u);

    lectoro::LectoroServiceMetaData metaData;
    metaData.setInitialisedValue("B");
    clientFor(storeA)->saveUGCOperationForBookID(bookID, userID, delegate, token, metaData);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(), (Lines { "didUGCSaveCompletedSuccessfullyWithUserID:7:12" }));

    // The service holds exactly one record for this user and book; "-1" is ruled out as its id, so
    // the server must have assigned a real one.
    auto held = service->ugcFor(userID, bookID);
    ASSERT_EQ(held.count(), 1u);
    std::string serverID = *held.at(0)["ugcID"].asString();
    EXPECT_NE(serverID, "-1");
    EXPECT_EQ(*service->requests().back().body["metaData"].asString(), "B");

    // The upload's answer was written back into storeA, which is what lets the second save below
    // skip this record.
    auto saved = storeA->highlightBookID(std::to_string(bookID), userID);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0]->isSynced);
    EXPECT_EQ(saved[0]->ugcID, serverID);

    // Another device fetches it.
    clientFor(storeB)->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    auto fetched = storeB->highlightBookID(std::to_string(bookID), userID);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0]->text, "tiny drops");
    EXPECT_EQ(fetched[0]->ugcID, serverID);
    EXPECT_EQ(fetched[0]->pageIdentifier, "103");

    // A second save sends nothing new: the record is synced.
    clientFor(storeA)->saveUGCOperationForBookID(bookID, userID, delegate, token, metaData);
    uitest::runUntilSettled();
    // An empty "books" list in the last request shows that synced records are not sent again; the
    // service still holds one record.
    EXPECT_EQ(service->requests().back().body["books"].count(), 0u);
    EXPECT_EQ(service->ugcFor(userID, bookID).count(), 1u);
}

// Each operation that needs the store fails with the store's error code 1, and no request reaches
// the service, because the store is read before anything is sent. Tracking and SCORM uploads fail
// as well, instead of sending an empty upload.
TEST_F(InProcessSyncTest, AStoreThatCannotBeUsedReportsTheSaveAsFailed)
{
    auto unusable = companion::SqliteDatabaseManager::openUnusable(
        base::Error::make(companion::storeErrorDomain, 1, "The store at /nowhere cannot be opened"));
    ASSERT_TRUE(unusable);
    lectoro::LectoroServiceMetaData metaData;
    clientFor(unusable)->saveUGCOperationForBookID(bookID, userID, delegate, token, metaData);
    clientFor(unusable)->synchUGCForBookID(bookID, userID, delegate, token, "v1");
    // Reading sessions and SCORM data it never kept: their uploads fail too, not succeed empty.
    auto client = clientFor(unusable);
    // saveTrackingDataForBookID takes no delegate, so it is set on this client before the call.
    client->setDelegate(delegate);
    client->saveTrackingDataForBookID(bookID, token, userID);
    clientFor(unusable)->saveSormDataForUserID(userID, bookID, "c1", delegate, token);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(), (Lines { "didUGCSaveFailedWithError:1:7:12", "didUGCSynchFailedWithError:1",
                                     "didSaveTrackingDataFailedWithError:1", "didFailedToSaveScormWithError:1" }));
    EXPECT_TRUE(service->requests().empty());
}

// Syncs one highlight into both stores, deletes it in storeA and syncs again. The service then
// holds no records, and the sync still reports success.
TEST_F(InProcessSyncTest, DeletionReachesTheServiceAndTheOtherDevice)
{
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "104";
    highlight->text = "rain falls";
    storeA->saveHighlight(highlight, std::to_string(bookID), userID);
    clientFor(storeA)->synchUGCForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    clientFor(storeB)->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    ASSERT_EQ(storeB->highlightBookID(std::to_string(bookID), userID).size(), 1u);

    auto stored = storeA->highlightBookID(std::to_string(bookID), userID);
    ASSERT_EQ(stored.size(), 1u);
    storeA->deleteHighlight(stored[0], std::to_string(bookID), userID);
    clientFor(storeA)->synchUGCForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    EXPECT_EQ(service->ugcFor(userID, bookID).count(), 0u);
    EXPECT_EQ(delegate->lines().back(), "didUGCSynchCompletedSuccessfully");
}

// The UGC fetch reports an expired token as code 103, while the furthest-page fetch reports it as
// 401. After the token is refreshed through ServiceInterface, the new token differs from the old
// one and the same fetch succeeds.
TEST_F(InProcessSyncTest, ExpiredTokenIsRefusedUntilRefreshed)
{
    service->expireToken("old-token");
    auto client = clientFor(storeA);
    client->fetchUGCOperationForBookID(bookID, userID, delegate, "old-token", "v1");
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, "old-token");
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(),
        (Lines { "didUGCFetchFailedWithError:103:7:12", "didFailedToFetchFurthestPageDataWithError:401" }));

    std::optional<std::string> fresh;
    // A separate ServiceInterface on the same service stands in for the reader refreshing its
    // token; the empty last argument leaves no failure handler.
    companion::ServiceInterface::create("https://api.example", "client-1", service)
        ->refreshUserTokenWithToken("old-token", [&](const base::Value& response) { fresh = *response["userToken"].asString(); }, {});
    uitest::runUntilSettled();
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, "old-token");
    client->fetchUGCOperationForBookID(bookID, userID, delegate, *fresh, "v1");
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines().back(), "didUGCFetchCompletedSuccessfullyWithUserID:7:12");
}

// One stored session holds a BookClose event with LastPageFolio "5" and a PageTracking event.
// Uploading it gives the service one session and a last page of "5". A second upload adds nothing,
// because the first marked the session synced.
TEST_F(InProcessSyncTest, ReadingSessionsUploadOnceAndTellTheLastPage)
{
    std::string session = base::toJson(base::Value::Dictionary {
        { "BookClose", base::Value::List { base::Value::Dictionary { { "EventInfo", base::Value::Dictionary { { "LastPageFolio", "5" } } } } } },
        { "PageTracking", base::Value::List { base::Value::Dictionary { { "EventInfo", base::Value::Dictionary { { "TimeSpend", "12" } } } } } },
    });
    storeA->createReaderAnalyticsSessionForUserID(std::to_string(userID), std::to_string(bookID), session);
    auto client = clientFor(storeA);
    client->setDelegate(delegate);
    client->saveTrackingDataForBookID(bookID, token, userID);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(), (Lines { "didSaveTrackingDataSuccessfully" }));
    EXPECT_EQ(service->trackingSessionsFor(userID, bookID).count(), 1u);
    EXPECT_EQ(service->lastPageFor(userID, bookID), "5");

    client->saveTrackingDataForBookID(bookID, token, userID);
    uitest::runUntilSettled();
    EXPECT_EQ(service->trackingSessionsFor(userID, bookID).count(), 1u) << "a session is sent once";

    // The service tells the last page to whoever holds the user's token.
    std::optional<std::string> lastPage;
    auto request = companion::ServiceInterface::create("https://api.example", "client-1", service)
                       ->fetchLastPageAccessed(token, std::to_string(bookID),
                           [&](const base::Value& response) { lastPage = response["LastPageFolio"].asString(); }, {});
    uitest::runUntilSettled();
    // fetchLastPageAccessed only builds the request; settling without start() delivers nothing.
    EXPECT_FALSE(lastPage) << "nothing is sent before start()";
    request->start();
    uitest::runUntilSettled();
    EXPECT_EQ(lastPage, "5");
}

// The session's time spent is "3", and the save is given 5000 as its fourth argument. The service
// receives no session, so the session falls below that minimum and is left out.
TEST_F(InProcessSyncTest, ShortSessionsAreLeftOutOfTheMinimumTimeSave)
{
    auto sessionOf = [](const char* seconds) {
        return base::toJson(base::Value::Dictionary {
            { "PageTracking", base::Value::List { base::Value::Dictionary { { "EventInfo", base::Value::Dictionary { { "TimeSpend", seconds } } } } } } });
    };
    storeA->createReaderAnalyticsSessionForUserID(std::to_string(userID), std::to_string(bookID), sessionOf("3"));
    auto client = clientFor(storeA);
    client->saveTrackingDataForBookID(bookID, token, userID, 5000);
    uitest::runUntilSettled();
    EXPECT_EQ(service->trackingSessionsFor(userID, bookID).count(), 0u);
}

// scriptNext replaces only the next furthest-page fetch: the UGC fetch and the second
// furthest-page fetch still get the service's real answers. The test then covers going offline and
// delivering on worker threads.
TEST_F(InProcessSyncTest, ScriptedAnswersReplaceOnlyTheRequestsTheyName)
{
    service->scriptNext(companion::op::furthestPageFetch, ServiceAnswer::unauthorized());
    auto client = clientFor(storeA);
    client->fetchUGCForBookID(bookID, userID, delegate, token, "v1");
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, token);
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, token);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines(),
        (Lines { "didFetchedUGCSuccessfully", "didFailedToFetchFurthestPageDataWithError:401",
            "didFetchFurthestPageDataSuccessfullyForBookID" }));

    // While offline, the service answers with the same -1009 code as a released transport.
    service->setOffline(true);
    client->submitAnotationForBookID(bookID, userID, delegate, token);
    uitest::runUntilSettled();
    EXPECT_EQ(delegate->lines().back(), "didFailedToSubmitAnotationWithError:-1009");

    service->setOffline(false);
    // From here on, answers arrive on a worker thread, so the test waits for background work and
    // not for the run loop.
    service->setDefaultDelivery(companion::Delivery::WorkerThread);
    client->submitAnotationForBookID(bookID, userID, delegate, token);
    base::waitForBackgroundWork();
    EXPECT_EQ(delegate->lines().back(), "didSubmitedAnotationSuccessfully");
    EXPECT_EQ(delegate->answersOffMainThread, 1);
    EXPECT_EQ(service->submissions().count(), 1u);
}

// Sends bodies of the wrong shape, plus an unknown operation, straight to the service. Each must
// come back as a failure in the service error domain.
TEST_F(InProcessSyncTest, MalformedRequestsAreRefusedNotCrashed)
{
    struct Case {
        const char* operation;
        base::Value body;
    };
    const Case cases[] = {
        { companion::op::ugcSave, base::Value("not an object") },
        { companion::op::ugcSave, base::Value::Dictionary { { "userID", "x" } } },
        { companion::op::ugcFetch, base::Value::Dictionary { { "bookID", base::Value::List {} } } },
        { companion::op::trackingSave, base::Value::Dictionary { { "userID", 1 }, { "bookID", 2 }, { "sessions", 3 } } },
        { "no.such.operation", base::Value::Dictionary {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.operation);
        std::optional<base::Error> failure;
        // ASSERT_FALSE inside the callback returns only from the lambda; an unexpected success
        // leaves failure unset, and the ASSERT_TRUE below then fails the case.
        service->send({ testCase.operation, testCase.body, token, {}, {} }, [&](companion::ServiceResult result) {
            ASSERT_FALSE(result.ok());
            failure = result.error();
        });
        uitest::runUntilSettled();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain, companion::serviceErrorDomain);
    }
}

} // namespace

namespace {

// The real store behind the sync client, noting the thread each answer is stored on.
class ThreadNotingSyncStore final : public companion::SyncStore {
public:
    // Forwards every call to a StoreSyncAdapter over the same database, so storage behaves as in
    // the real client; only the two answer-applying calls are counted.
    explicit ThreadNotingSyncStore(std::shared_ptr<companion::SqliteDatabaseManager> store)
        : m_inner(std::make_shared<companion::StoreSyncAdapter>(std::move(store)))
    {
    }
    // Atomic because note() may run on whatever thread applies an answer, while the test reads the
    // counts on the main thread.
    std::atomic<int> appliedOnMainThread { 0 };
    std::atomic<int> applied { 0 };

    // Preparing an upload is not counted; only writing an answer into the store is.
    UGCUpload prepareUGCUpload(int64_t userID, std::optional<int64_t> bookID) override
    {
        return m_inner->prepareUGCUpload(userID, bookID);
    }
    // Counted: this applies the service's answer to an upload.
    void completeUGCUpload(int64_t userID, const UGCUpload& upload, const base::Value& saved) override
    {
        note();
        m_inner->completeUGCUpload(userID, upload, saved);
    }
    // Counted: this writes fetched notes into the store.
    base::Result<void> storeFetchedUGC(int64_t userID, int64_t bookID, const base::Value::List& list) override
    {
        note();
        return m_inner->storeFetchedUGC(userID, bookID, list);
    }
    void storeClassInfo(int64_t userID, int64_t bookID, const base::Value& list) override
    {
        m_inner->storeClassInfo(userID, bookID, list);
    }
    base::Value unsyncedCollabData(int64_t userID, int64_t bookID) override
    {
        return m_inner->unsyncedCollabData(userID, bookID);
    }
    void markCollabSynced(int64_t userID, int64_t bookID) override { m_inner->markCollabSynced(userID, bookID); }
    Sessions unsyncedReadingSessions(int64_t userID, int64_t bookID) override
    {
        return m_inner->unsyncedReadingSessions(userID, bookID);
    }
    void markReadingSessionsSynced(int64_t userID, int64_t bookID, const std::vector<std::string>& ids) override
    {
        m_inner->markReadingSessionsSynced(userID, bookID, ids);
    }
    base::Value furthestPages(int64_t userID, const std::vector<int64_t>& bookIDs) override
    {
        return m_inner->furthestPages(userID, bookIDs);
    }
    base::Value unsyncedScormData(int64_t userID, int64_t bookID) override
    {
        return m_inner->unsyncedScormData(userID, bookID);
    }
    void markScormSynced(int64_t userID, int64_t bookID, const std::string& scormID) override
    {
        m_inner->markScormSynced(userID, bookID, scormID);
    }
    void storeScormData(int64_t userID, int64_t bookID, const base::Value& entries) override
    {
        m_inner->storeScormData(userID, bookID, entries);
    }

private:
    // Adds one to the total and one to the main-thread count when the call runs on the main
    // thread, so the test can require zero main-thread applications.
    void note()
    {
        ++applied;
        appliedOnMainThread += base::isMainThread() ? 1 : 0;
    }
    std::shared_ptr<companion::StoreSyncAdapter> m_inner;
};

// Builds one fetched note whose ugcID and localID come from the index, so equal indexes give the
// same note. folioID is index % 300, so, for example, 17 and 317 share folio "17".
base::Value fetchedSyncNote(int index)
{
    return base::Value::Dictionary { { "type", 1 }, { "ugcID", "s-" + std::to_string(index) },
        { "localID", "elsewhere-" + std::to_string(index) }, { "folioID", std::to_string(index % 300) },
        { "status", 1 }, { "noteText", "note " + std::to_string(index) } };
}

// Every row of the store's records, as text, in id order.
std::vector<std::string> storedSyncRows(const std::string& databasePath)
{
    // Opens its own read-only connection to the file, so the rows are read from disk and not
    // through the store's objects.
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(
        handle, "SELECT id, book_id, user_id, local_id, ugc_id, is_synced, revision, hex(fields) FROM ugc ORDER BY id",
        [](void* into, int count, char** values, char**) {
            std::string row;
            // Joins the columns with "|" and writes "NULL" for missing values, so a null and an
            // empty string give different rows.
            for (int column = 0; column < count; ++column)
                row += std::string(values[column] ? values[column] : "NULL") + "|";
            static_cast<std::vector<std::string>*>(into)->push_back(std::move(row));
            // Returning 0 lets sqlite3_exec go on to the next row.
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(handle);
    return rows;
}

// Two UGC fetches and a furthest-page fetch are answered immediately or on a worker thread. Their
// lines arrive in call order, all on the main loop, and the two UGC answers are stored off the
// main thread. The second fetch of the same two notes leaves two highlights, not four.
TEST_F(SyncTest, UGCAnswersAreStoredOffTheMainLoopAndReportedOnItInTheOrderTheyCame)
{
    auto store = companion::SqliteDatabaseManager::openInMemory().value();
    auto noting = std::make_shared<ThreadNotingSyncStore>(store);
    auto service = FakeService::create();
    auto client = makeClient(service, noting);
    base::Value::List notes { fetchedSyncNote(1), fetchedSyncNote(2) };

    // Answered at once: the fetch waits for its store work, and the answer after it (which
    // stores nothing) waits behind it.
    service->enqueue(ServiceAnswer::success(base::Value::Dictionary { { "ugcList", notes } }).immediately());
    service->enqueue(ServiceAnswer::success(base::Value::Dictionary { { "furthestPageData", "p" } }).immediately());
    client->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1");
    client->fetchFurthestPageDataForBookID(bookID, userID, delegate, token);
    // Answered on a worker thread: still stored off the main loop and reported on it.
    service->enqueue(ServiceAnswer::success(base::Value::Dictionary { { "ugcList", notes } }).onWorkerThread());
    client->fetchUGCForBookID(bookID, userID, delegate, token, "v1");
    EXPECT_TRUE(delegate->lines().empty());
    uitest::runUntilSettled();

    EXPECT_EQ(delegate->lines(),
        (Lines { "didUGCFetchCompletedSuccessfullyWithUserID:7:12", "didFetchFurthestPageDataSuccessfullyForBookID",
            "didFetchedUGCSuccessfully" }));
    EXPECT_EQ(delegate->answersOffMainThread, 0);
    // Only the two UGC answers reach the store; the furthest-page answer does not call the counted
    // methods.
    EXPECT_EQ(noting->applied, 2);
    EXPECT_EQ(noting->appliedOnMainThread, 0);
    EXPECT_EQ(store->highlightBookID(std::to_string(bookID), userID).size(), 2u);
}

// Uses a file-backed store, so storedSyncRows can open the database by its path. The answer lists
// 20001 notes with index 17 twice and must leave 20000 rows. Fetching the same answer again must
// leave every row the same, including is_synced and revision.
TEST_F(SyncTest, TwentyThousandFetchedNotesAreStoredOnceEachAndASecondFetchChangesNothing)
{
    companion::testing::TemporaryFolder folder;
    auto store = companion::SqliteDatabaseManager::open(folder.string()).value();
    auto service = FakeService::create();
    auto client = makeClient(service, std::make_shared<companion::StoreSyncAdapter>(store));
    base::Value::List notes;
    for (int index = 0; index < 20000; ++index)
        notes.push_back(fetchedSyncNote(index));
    // The service listing a note twice does not make two of it.
    notes.push_back(fetchedSyncNote(17));
    auto answer = ServiceAnswer::success(base::Value::Dictionary { { "ugcList", notes } });

    // Enqueued answers have no timing set here; the settle after the call still delivers them.
    service->enqueue(answer);
    client->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    auto first = storedSyncRows(store->databasePath());
    EXPECT_EQ(first.size(), 20000u);
    EXPECT_EQ(store->highlightBookID(std::to_string(bookID), userID).size(), 20000u);

    service->enqueue(answer);
    client->fetchUGCOperationForBookID(bookID, userID, delegate, token, "v1");
    uitest::runUntilSettled();
    // Compares the full text of every row, so any rewrite that changed a revision or a field byte
    // would fail here.
    EXPECT_EQ(storedSyncRows(store->databasePath()), first);
    // Both fetches report success, giving two identical lines.
    EXPECT_EQ(delegate->lines(), (Lines(2, "didUGCFetchCompletedSuccessfullyWithUserID:7:12")));
}

} // namespace
