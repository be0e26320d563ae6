/*
 * Sends the reader's stored data (UGC records, collaboration data, reading sessions, furthest
 * pages, SCORM data, highlights and annotations) to a web service, writes answers back to the
 * store, and reports each outcome to a delegate. Each public operation builds a dictionary body
 * and a Handler, then calls send or sendFromStore, which fill a ServiceRequest and route the
 * answer to handleAnswer. The Handler does any store work and returns a Tell that calls the
 * delegate. handleAnswer either runs both at once or runs the Handler on m_applyQueue and posts
 * the Tell to the main run loop, so reports keep arrival order. A mutex guards the delegates, the
 * noted books, the micro-services URL and the count of answers still waiting.
 */
#include "companion/sync/DataSyncingManager.h"

#include "LectoroSDKWithReader/readersdk/LectoroDataSyncingManagerDelegate.h"
#include "LectoroSDKWithReader/readersdk/records/RecordCoding.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "platform/base/RunLoop.h"
#include "companion/service/ServiceAnswer.h"
#include "companion/service/ServiceErrors.h"
#include "companion/service/ValueText.h"
#include "platform/base/Json.h"

#include <algorithm>

namespace companion {

namespace {

// Whole milliseconds read in a reading session: the sum of its page times (seconds).
int64_t sessionMilliseconds(const base::Value& session)
{
    // A session may be JSON text or an already parsed value. Text that does not parse counts as 0
    // ms, so any positive minimum drops it.
    base::Value parsed;
    if (auto text = session.stringPointer()) {
        auto result = base::parseJson(*text);
        if (!result.ok())
            return 0;
        parsed = std::move(result.value());
    } else {
        parsed = session;
    }
    int64_t seconds = 0;
    // A session without a PageTracking list counts as 0. For example, pages with TimeSpend 20 and
    // 25 add up to 45 s, which is returned as 45000 ms.
    if (auto pages = parsed["PageTracking"].asList()) {
        for (const auto& page : *pages)
            seconds += page["EventInfo"]["TimeSpend"].integerValue();
    }
    return seconds * 1000;
}

bool isIdList(const base::Value& list)
{
    // An absent (null) list passes, and so does an empty one, because all_of is true for no
    // entries. A value that is not a list fails, as does any entry readId cannot read.
    if (list.isNull())
        return true;
    const auto* entries = list.asList();
    return entries && std::all_of(entries->begin(), entries->end(), [](const base::Value& entry) {
        return lectoro::coding::readId(entry).has_value();
    });
}

// A UGC answer whose user ids cannot all be read as numbers is refused as a whole: storing
// part of it, or an unreadable id as user 0, would share with or show the wrong people.
std::optional<base::Error> unreadableUserIds(const base::Value& answer)
{
    // A missing userID is allowed; one that is present but unreadable refuses the answer.
    if (!answer["userID"].isNull() && !lectoro::coding::readId(answer["userID"]))
        return malformedAnswerError("its userID is not a number");
    if (const auto* classes = answer["classInfo"].asList()) {
        for (const auto& theClass : *classes) {
            // One class that fromDictionary rejects is enough to refuse the whole answer, before
            // anything is stored.
            if (!lectoro::SDKBookClassInfoVO::fromDictionary(theClass))
                return malformedAnswerError("a class holds a user id that is not a number");
        }
    }
    if (const auto* items = answer["ugcList"].asList()) {
        for (const auto& item : *items) {
            // All three user lists are checked on every record, and the error names the first key
            // that fails.
            for (const char* key : { "sharedUsers", "acceptedUsers", "declinedUsers" }) {
                if (!isIdList(item[key]))
                    return malformedAnswerError(std::string("a record's ") + key + " holds an id that is not a number");
            }
        }
    }
    return std::nullopt;
}

} // namespace

// The object is always owned by a shared_ptr because send, handleAnswer and telling call
// shared_from_this, which needs an owning shared_ptr.
std::shared_ptr<DataSyncingManager> DataSyncingManager::create(std::string baseURL, std::string clientID,
    std::shared_ptr<Transport> transport, std::shared_ptr<SyncStore> store)
{
    return std::shared_ptr<DataSyncingManager>(
        new DataSyncingManager(std::move(baseURL), std::move(clientID), std::move(transport), std::move(store)));
}

DataSyncingManager::DataSyncingManager(std::string baseURL, std::string clientID, std::shared_ptr<Transport> transport,
    std::shared_ptr<SyncStore> store)
    : m_baseURL(std::move(baseURL))
    , m_clientID(std::move(clientID))
    , m_transport(std::move(transport))
    , m_store(std::move(store))
{
}

std::optional<std::string> DataSyncingManager::microServicesBaseURLString() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, because send reads the same field from the threads
    // answers arrive on.
    return m_microServicesBaseURL;
}

void DataSyncingManager::setMicroServicesBaseURLString(std::optional<std::string> url)
{
    std::lock_guard lock(m_mutex);
    m_microServicesBaseURL = std::move(url);
}

void DataSyncingManager::setDelegate(lectoro::SyncDelegate delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

// Records the delegate of the latest call that passed one and hands it back unchanged, so call
// sites can wrap their argument. implicitDelegate falls back to it for operations that take no
// delegate.
lectoro::SyncDelegate DataSyncingManager::remember(lectoro::SyncDelegate delegate)
{
    std::lock_guard lock(m_mutex);
    m_lastDelegate = delegate;
    return delegate;
}

void DataSyncingManager::noteBook(int64_t bookID)
{
    std::lock_guard lock(m_mutex);
    // Each book id is kept once, found by a linear scan, so knownBooks returns the ids in
    // first-seen order.
    if (std::find(m_knownBooks.begin(), m_knownBooks.end(), bookID) == m_knownBooks.end())
        m_knownBooks.push_back(bookID);
}

std::vector<int64_t> DataSyncingManager::knownBooks() const
{
    std::lock_guard lock(m_mutex);
    return m_knownBooks;
}

lectoro::SyncDelegate DataSyncingManager::implicitDelegate() const
{
    std::lock_guard lock(m_mutex);
    // A delegate set with setDelegate wins while it is still alive; otherwise the one last passed
    // to an operation is used, which may itself have expired.
    if (!m_delegate.expired())
        return m_delegate;
    return m_lastDelegate;
}

void DataSyncingManager::sendFromStore(const char* operation, base::Value::Dictionary body,
    const std::string& userToken, lectoro::SyncDelegate delegate, Handler handler)
{
    // When the store names a cause for being unusable, nothing is sent. The cause is delivered as
    // a failed answer from the main run loop, so the handler and delegate see it as they would a
    // service error. Without a store the request goes out.
    if (auto cause = m_store ? m_store->unusableCause() : std::nullopt) {
        base::RunLoop::main().post([self = shared_from_this(), delegate = std::move(delegate),
                                       handler = std::move(handler), error = *cause]() mutable {
            self->handleAnswer(std::move(delegate), std::move(handler), ServiceResult(error), Application::WhereAnswered);
        });
        return;
    }
    send(operation, std::move(body), userToken, std::move(delegate), std::move(handler));
}

void DataSyncingManager::send(const char* operation, base::Value::Dictionary body, const std::string& userToken,
    lectoro::SyncDelegate delegate, Handler handler, Application application)
{
    // An integer bookID in any body is noted, which is how saveFurthestPageDataForUserID learns
    // which books to send.
    if (auto bookID = body.find("bookID")) {
        if (auto number = bookID->asInteger())
            noteBook(*number);
    }
    ServiceRequest request;
    request.operation = operation;
    request.body = base::Value(std::move(body));
    request.userToken = userToken;
    request.clientID = m_clientID;
    {
        std::lock_guard lock(m_mutex);
        // Only the two furthest-page operations go to the micro-services URL, and only once one is
        // set; every other operation, and these until then, use m_baseURL.
        bool microService = std::string_view(operation) == op::furthestPageSave
            || std::string_view(operation) == op::furthestPageFetch;
        request.baseURL = microService && m_microServicesBaseURL ? *m_microServicesBaseURL : m_baseURL;
    }

    // The completion owns the client: it stays alive until its answer has been handled.
    sendChecked(m_transport, std::move(request),
        [self = shared_from_this(), delegate = std::move(delegate), handler = std::move(handler), application](
            ServiceResult result) mutable {
            self->handleAnswer(std::move(delegate), std::move(handler), std::move(result), application);
        });
}

void DataSyncingManager::handleAnswer(lectoro::SyncDelegate delegate, Handler handler, ServiceResult result,
    Application application)
{
    // An answer is queued when its handler must run off the main loop, or when earlier answers are
    // still waiting. For example, answer A from an OffMainLoop call makes the count 1; answer B
    // from a WhereAnswered call then sees 1, queues behind A, and makes it 2, so B's report cannot
    // reach the delegate before A's.
    bool queued = application == Application::OffMainLoop;
    {
        std::lock_guard lock(m_mutex);
        queued = queued || m_answersWaiting > 0;
        if (queued)
            ++m_answersWaiting;
    }
    if (!queued) {
        // The direct path runs the handler and its Tell on the thread the answer arrived on. The
        // delegate is locked once and may be null; each Tell decides what to do then.
        Tell tell = handler(*this, result);
        auto strongDelegate = delegate.lock();
        if (tell)
            tell(strongDelegate.get());
        return;
    }
    // The queue keeps the store work in arrival order, and each task posts its report before
    // the next one starts, so the reports reach the main run loop in that order too. The count
    // drops only after the report, so an answer arriving meanwhile on another thread cannot
    // report first.
    m_applyQueue.async([self = shared_from_this(), delegate = std::move(delegate), handler = std::move(handler),
                           result = std::move(result)]() mutable {
        // Store work in the handler runs on the apply queue, one answer at a time.
        Tell tell = handler(*self, result);
        base::RunLoop::main().post([self, delegate = std::move(delegate), tell = std::move(tell)]() {
            auto strongDelegate = delegate.lock();
            if (tell)
                tell(strongDelegate.get());
            // The count drops only after the report, under the mutex, so the next direct-path
            // answer cannot overtake a report still in flight.
            std::lock_guard lock(self->m_mutex);
            --self->m_answersWaiting;
        });
    });
}

// Adapts a Reporter into a Handler that does no store work. The result is moved into the Tell, and
// the Tell holds the client alive until the reporter has run with it.
DataSyncingManager::Handler DataSyncingManager::telling(Reporter reporter)
{
    return [reporter = std::move(reporter)](DataSyncingManager& self, ServiceResult& result) -> Tell {
        return [self = self.shared_from_this(), reporter, result = std::move(result)](Delegate* delegate) mutable {
            reporter(*self, result, delegate);
        };
    };
}

std::optional<base::Error> DataSyncingManager::applyFetchedUGC(int64_t userID, int64_t bookID,
    const base::Value& response)
{
    // Without a store the answer is accepted and nothing is written.
    if (!m_store)
        return std::nullopt;
    // The records are stored first. If that fails, the error is returned and classInfo is not
    // stored.
    if (auto list = response["ugcList"].asList()) {
        auto stored = m_store->storeFetchedUGC(userID, bookID, *list);
        if (!stored.ok())
            return stored.error();
    }
    if (auto classInfo = response["classInfo"].asList())
        m_store->storeClassInfo(userID, bookID, base::Value(*classInfo));
    return std::nullopt;
}

void DataSyncingManager::fetchUGC(int64_t bookID, int64_t userID, const std::string& userToken,
    const std::string& bookVersion, lectoro::SyncDelegate delegate, Report report)
{
    base::Value::Dictionary body;
    body.set("bookID", bookID);
    body.set("userID", userID);
    body.set("bookVersion", bookVersion);
    send(
        op::ugcFetch, std::move(body), userToken, std::move(delegate),
        [bookID, userID, report = std::move(report)](DataSyncingManager& self, ServiceResult& result) -> Tell {
            // The ids are checked before any store write, so a refused answer leaves the store
            // untouched. On success the large answer is replaced by an empty value, freeing it on
            // the apply queue rather than on the main loop.
            if (result.ok()) {
                if (auto unreadable = unreadableUserIds(result.value()))
                    result = *unreadable;
                else if (auto unstored = self.applyFetchedUGC(userID, bookID, result.value()))
                    result = *unstored;
                else // Let go here rather than on the main loop: thousands of records.
                    result = base::Value();
            }
            // The report is dropped when the delegate has gone.
            return [report, result = std::move(result)](Delegate* delegate) mutable {
                if (delegate)
                    report(*delegate, result);
            };
        },
        Application::OffMainLoop);
}

void DataSyncingManager::fetchUGCOperationForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken, const std::string& bookVersion)
{
    // This differs from fetchUGCForBookID only in which delegate methods report the outcome.
    fetchUGC(bookID, userID, userToken, bookVersion, remember(std::move(delegate)),
        [bookID, userID](Delegate& delegate, ServiceResult& result) {
            if (result.ok())
                delegate.didUGCFetchCompletedSuccessfullyWithUserID(userID, bookID);
            else
                delegate.didUGCFetchFailedWithError(result.error(), userID, bookID);
        });
}

void DataSyncingManager::fetchUGCForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken, const std::string& bookVersion)
{
    fetchUGC(bookID, userID, userToken, bookVersion, remember(std::move(delegate)),
        [](Delegate& delegate, ServiceResult& result) {
            if (result.ok())
                delegate.didFetchedUGCSuccessfully();
            else
                delegate.didFailedToFetchUGCWithError(result.error());
        });
}

void DataSyncingManager::uploadUGC(int64_t userID, std::optional<int64_t> bookID, lectoro::SyncDelegate delegate,
    const std::string& userToken, std::string metaData, Reporter then)
{
    // The prepared upload is shared between this call and the answer handler, which needs it to
    // mark the sent records as done. Without a store it stays default, with no failure and no
    // books.
    auto upload = std::make_shared<SyncStore::UGCUpload>();
    if (m_store)
        *upload = m_store->prepareUGCUpload(userID, bookID);
    Handler reportAfter = telling(std::move(then));
    // A failed preparation sends nothing. The failure goes through handleAnswer from the main
    // loop, so `then` still reports it.
    if (upload->failure) {
        // Answered on the main loop, as a service answer would be.
        base::RunLoop::main().post([self = shared_from_this(), delegate = std::move(delegate),
                                       error = *upload->failure, reportAfter]() mutable {
            self->handleAnswer(std::move(delegate), reportAfter, ServiceResult(error), Application::WhereAnswered);
        });
        return;
    }
    // Anything but a list becomes an empty list, so the request always carries a books list.
    if (!upload->books.isList())
        upload->books = base::Value::List {};
    base::Value::Dictionary body;
    body.set("userID", userID);
    if (bookID)
        body.set("bookID", *bookID);
    // The records' dictionaries go to the request as they are: the upload keeps only what
    // marks them done.
    body.set("books", std::move(upload->books));
    if (!metaData.empty())
        body.set("metaData", std::move(metaData));
    send(
        op::ugcSave, std::move(body), userToken, std::move(delegate),
        [userID, upload, reportAfter](DataSyncingManager& self, ServiceResult& result) -> Tell {
            if (result.ok() && self.m_store) {
                // A static reference to a never-freed empty list lets the conditional below yield
                // a reference in both branches. An answer without a saved list is treated as one
                // that saved nothing.
                static const base::Value& noneSaved = *new base::Value(base::Value::List {});
                const base::Value& saved = result.value()["saved"];
                self.m_store->completeUGCUpload(userID, *upload, saved.isList() ? saved : noneSaved);
                // After the store is updated, the reporter sees success with an empty dictionary
                // rather than the service's answer.
                result = base::Value(base::Value::Dictionary {});
            }
            return reportAfter(self, result);
        },
        Application::OffMainLoop);
}

void DataSyncingManager::synchUGCForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken, const std::string& bookVersion)
{
    // Only records the delegate, so implicitDelegate can fall back to it.
    remember(delegate);
    // Collaboration data go up on their own and report on their own.
    base::Value collab = m_store ? m_store->unsyncedCollabData(userID, bookID) : base::Value();
    // Collaboration data are sent only when they form a non-empty dictionary. That request runs
    // alongside the UGC upload below and neither waits for the other.
    if (collab.isDictionary() && collab.count()) {
        base::Value::Dictionary body;
        body.set("userID", userID);
        body.set("bookID", bookID);
        body.set("collab", collab);
        send(op::collabSave, std::move(body), userToken, delegate,
            [userID, bookID](DataSyncingManager& self, ServiceResult& result) -> Tell {
                // The collaboration data are marked synced only on success and only with a store,
                // so a failure leaves them to be sent again.
                if (result.ok() && self.m_store)
                    self.m_store->markCollabSynced(userID, bookID);
                return [result](Delegate* delegate) {
                    if (!delegate)
                        return;
                    if (result.ok())
                        delegate->didSaveCollabDataSuccessfully();
                    else
                        delegate->didSaveCollabDataFailedWithError(result.error());
                };
            });
    }

    // A sync is an upload followed by a fetch. The fetch starts from the upload's reporter, only
    // after a successful upload; an upload failure is reported as a sync failure and the fetch is
    // skipped.
    uploadUGC(userID, bookID, delegate, userToken, {},
        [bookID, userID, userToken, bookVersion, delegate](DataSyncingManager& self, ServiceResult& result,
            Delegate* strongDelegate) {
            if (!result.ok()) {
                if (strongDelegate)
                    strongDelegate->didUGCSynchFailedWithError(result.error(), userID, bookID);
                return;
            }
            // The weak delegate captured above is passed on, not the locked one, so the fetch does
            // not keep the delegate alive.
            self.fetchUGC(bookID, userID, userToken, bookVersion, delegate,
                [bookID, userID](Delegate& delegate, ServiceResult& result) {
                    if (result.ok())
                        delegate.didUGCSynchCompletedSuccessfully();
                    else
                        delegate.didUGCSynchFailedWithError(result.error(), userID, bookID);
                });
        });
}

void DataSyncingManager::saveUGCOperationForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken, const lectoro::LectoroServiceMetaData& metaData)
{
    // metaData.initialisedValue() goes into the body only when it is non-empty.
    uploadUGC(userID, bookID, remember(std::move(delegate)), userToken, metaData.initialisedValue(),
        [bookID, userID](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didUGCSaveCompletedSuccessfullyWithUserID(userID, bookID);
            else
                delegate->didUGCSaveFailedWithError(result.error(), userID, bookID);
        });
}

void DataSyncingManager::saveUGCForUserID(int64_t userID, lectoro::SyncDelegate delegate, const std::string& userToken)
{
    // Without a bookID the body has no bookID, so the store prepares the user's records for every
    // book.
    uploadUGC(userID, std::nullopt, remember(std::move(delegate)), userToken, {},
        [](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didSavedUGCSuccessfully();
            else
                delegate->didFailedToSaveUGCWithError(result.error());
        });
}

void DataSyncingManager::saveTracking(int64_t bookID, const std::string& userToken, int64_t userId,
    std::optional<int64_t> minimum)
{
    // Without a store there are no sessions and no ids: an empty sessions list is still sent, and
    // success marks nothing.
    SyncStore::Sessions stored;
    if (m_store)
        stored = m_store->unsyncedReadingSessions(userId, bookID);
    base::Value::List sessions;
    for (const auto& session : stored.sessions) {
        // With a minimum of 60000 ms, a session of 20 s plus 25 s (45000 ms) is left out of the
        // body, but its id stays in stored.ids and is marked synced on success.
        if (minimum && sessionMilliseconds(session) < *minimum)
            continue;
        sessions.push_back(session);
    }
    base::Value::Dictionary body;
    body.set("bookID", bookID);
    body.set("userID", userId);
    body.set("sessions", std::move(sessions));
    if (minimum)
        body.set("minimumTimeSpend", *minimum);
    // Every session read is settled by a successful answer, those too short to count
    // included: they are not worth sending again.
    sendFromStore(op::trackingSave, std::move(body), userToken, implicitDelegate(),
        [bookID, userId, ids = std::move(stored.ids)](DataSyncingManager& self, ServiceResult& result) -> Tell {
            // Sessions are marked synced only after a successful answer, so a failure sends them
            // all again next time.
            if (result.ok() && self.m_store && !ids.empty())
                self.m_store->markReadingSessionsSynced(userId, bookID, ids);
            return [bookID, userId, result](Delegate* delegate) {
                if (!delegate)
                    return;
                if (result.ok())
                    delegate->didSaveTrackingDataSuccessfully();
                else
                    delegate->didSaveTrackingDataFailedWithError(result.error(), bookID, userId);
            };
        });
}

void DataSyncingManager::saveTrackingDataForBookID(int64_t bookID, const std::string& userToken, int64_t userId)
{
    saveTracking(bookID, userToken, userId, std::nullopt);
}

void DataSyncingManager::saveTrackingDataForBookID(int64_t bookID, const std::string& userToken, int64_t userId,
    int64_t minimumTimeSpend)
{
    saveTracking(bookID, userToken, userId, minimumTimeSpend);
}

void DataSyncingManager::saveFurthestPageDataForUserID(int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken)
{
    // Furthest pages are asked for every book noted by send so far, not only one book.
    base::Value books = m_store ? m_store->furthestPages(userID, knownBooks()) : base::Value();
    if (!books.isList())
        books = base::Value::List {};
    // The answer names one book: the last one sent (the only one for a reader's book).
    int64_t reportedBook = books.count() ? books.at(books.count() - 1)["bookID"].integerValue() : 0;
    base::Value::Dictionary body;
    body.set("userID", userID);
    body.set("books", std::move(books));
    send(op::furthestPageSave, std::move(body), userToken, remember(std::move(delegate)),
        telling([reportedBook](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didSaveFurthestPageDataSuccessfully(reportedBook);
            else
                delegate->didFailedToSaveFurthestPageDataWithError(result.error(), reportedBook);
        }));
}

void DataSyncingManager::fetchFurthestPageDataForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken)
{
    base::Value::Dictionary body;
    body.set("bookID", bookID);
    body.set("userID", userID);
    send(op::furthestPageFetch, std::move(body), userToken, remember(std::move(delegate)),
        telling([bookID](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (!result.ok()) {
                delegate->didFailedToFetchFurthestPageDataWithError(result.error(), bookID);
                return;
            }
            // The page data reach the delegate only when the answer holds them as a string;
            // otherwise nullopt is passed.
            std::optional<std::string> data;
            if (auto text = result.value()["furthestPageData"].stringPointer())
                data = *text;
            delegate->didFetchFurthestPageDataSuccessfullyForBookID(bookID, data);
        }));
}

void DataSyncingManager::fetchAndSaveSormDataForUserID(int64_t userID, int64_t bookID, const std::string& classId,
    lectoro::SyncDelegate delegate, const std::string& userToken)
{
    base::Value::Dictionary body;
    body.set("userID", userID);
    body.set("bookID", bookID);
    body.set("classId", classId);
    send(op::scormFetch, std::move(body), userToken, remember(std::move(delegate)),
        [userID, bookID](DataSyncingManager& self, ServiceResult& result) -> Tell {
            if (result.ok() && self.m_store) {
                const base::Value& data = result.value()["scormData"];
                // Only a non-empty list is stored. An answer without SCORM data still reports
                // success.
                if (data.isList() && data.count())
                    self.m_store->storeScormData(userID, bookID, data);
            }
            return [result](Delegate* delegate) {
                if (!delegate)
                    return;
                if (result.ok())
                    delegate->didFetchScormDataSuccessfully();
                else
                    delegate->didFailedToFetchScormWithError(result.error());
            };
        });
}

void DataSyncingManager::saveSormDataForUserID(int64_t userID, int64_t bookID, const std::string& classId,
    lectoro::SyncDelegate delegate, const std::string& userToken)
{
    base::Value entries = m_store ? m_store->unsyncedScormData(userID, bookID) : base::Value();
    if (!entries.isList())
        entries = base::Value::List {};
    std::vector<std::string> scormIDs;
    // Entries is a list by this point, so asList cannot be null. Each entry's ScormID is taken as
    // text for marking and reporting.
    for (const auto& entry : *entries.asList())
        scormIDs.push_back(textOf(entry["ScormID"]));
    // A failure reports the first ScormID, or an empty string when nothing was sent.
    std::string reportedID = scormIDs.empty() ? std::string() : scormIDs.front();
    base::Value::Dictionary body;
    body.set("userID", userID);
    body.set("bookID", bookID);
    body.set("classId", classId);
    body.set("scormData", std::move(entries));
    sendFromStore(op::scormSave, std::move(body), userToken, remember(std::move(delegate)),
        [userID, bookID, reportedID, scormIDs, classId](DataSyncingManager& self, ServiceResult& result) -> Tell {
            if (result.ok() && self.m_store) {
                // Each sent entry is marked one by one, by the id read before sending.
                for (const auto& scormID : scormIDs)
                    self.m_store->markScormSynced(userID, bookID, scormID);
            }
            return [bookID, reportedID, classId, result](Delegate* delegate) {
                if (!delegate)
                    return;
                if (result.ok())
                    delegate->didSavedScormDataSuccessfully();
                else
                    delegate->didFailedToSaveScormWithError(result.error(), bookID, reportedID, classId);
            };
        });
}

void DataSyncingManager::saveHighlightData(const base::Value& shareAndRecieveDict, int64_t bookID,
    const std::string& userToken)
{
    base::Value::Dictionary body;
    body.set("bookID", bookID);
    // The share dictionary is copied into the body and also captured, so a failure report can hand
    // it back with the book.
    body.set("share", shareAndRecieveDict);
    send(op::highlightShare, std::move(body), userToken, implicitDelegate(),
        telling([shareAndRecieveDict, bookID](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didSaveHighlightDataSuccessfully();
            else
                delegate->didSaveHighlightDataFailedWithError(result.error(), shareAndRecieveDict, bookID);
        }));
}

void DataSyncingManager::acceptOrRejectCollab(const std::string& ugcID, bool isAccepted, const std::string& userToken)
{
    base::Value::Dictionary body;
    body.set("ugcID", ugcID);
    body.set("isAccepted", isAccepted);
    send(op::collabAnswer, std::move(body), userToken, implicitDelegate(),
        telling([ugcID, isAccepted](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didAcceptOrRejectDataSuccessfullywithUGCId(ugcID, isAccepted);
            else
                delegate->didAcceptOrRejectDataFailedWithError(result.error(), ugcID, isAccepted);
        }));
}

void DataSyncingManager::saveTeacherAnnotationsForAnnotation(const base::Value& annotation, const std::string& learnerID,
    int64_t bookID, lectoro::SyncDelegate delegate, const std::string& userToken)
{
    base::Value::Dictionary body;
    body.set("learnerID", learnerID);
    body.set("bookID", bookID);
    body.set("annotation", annotation);
    send(op::teacherAnnotationsSave, std::move(body), userToken, remember(std::move(delegate)),
        telling([](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
            if (!delegate)
                return;
            if (result.ok())
                delegate->didSavedStudentAnotationSuccessfully();
            else
                delegate->didFailedToSaveStudentAnotationWithError(result.error());
        }));
}

void DataSyncingManager::submitAnotationForBookID(int64_t bookID, int64_t userID, lectoro::SyncDelegate delegate,
    const std::string& userToken)
{
    // A single reporter serves both the direct submit and an upload that fails first.
    auto report = [](DataSyncingManager&, ServiceResult& result, Delegate* delegate) {
        if (!delegate)
            return;
        if (result.ok())
            delegate->didSubmitedAnotationSuccessfully();
        else
            delegate->didFailedToSubmitAnotationWithError(result.error());
    };
    // Submit captures the weak delegate and reports through telling, so it never keeps the
    // delegate alive.
    auto submit = [bookID, userID, userToken, delegate, report](DataSyncingManager& self) {
        base::Value::Dictionary body;
        body.set("bookID", bookID);
        body.set("userID", userID);
        self.send(op::annotationsSubmit, std::move(body), userToken, delegate, telling(report));
    };
    remember(delegate);
    // The service submits what it holds: answers and drawings not uploaded yet go first.
    bool pending = false;
    // The prepared upload is used here only to count pending books; uploadUGC prepares again for
    // the actual send. Without a store nothing counts as pending.
    if (m_store) {
        auto upload = m_store->prepareUGCUpload(userID, bookID);
        pending = upload.books.count() > 0;
    }
    if (!pending) {
        submit(*this);
        return;
    }
    // Pending records go up first, and the submit is sent only after that upload succeeds. An
    // upload failure is reported as a submit failure, and the submit is not sent.
    uploadUGC(userID, bookID, delegate, userToken, {},
        [submit, report](DataSyncingManager& self, ServiceResult& result, Delegate* strongDelegate) {
            if (!result.ok()) {
                report(self, result, strongDelegate);
                return;
            }
            submit(self);
        });
}

} // namespace companion
