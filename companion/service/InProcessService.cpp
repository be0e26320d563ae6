/*
 * Answers service requests in memory. `send` logs each request, then answers, in order of
 * precedence, with the first matching scripted answer, the offline error, an expired-token error,
 * or the operation's handler. It hands the result to `deliver` only after releasing the lock.
 * Every handler runs under `m_mutex`, which `send` holds, and the accessors take the same lock, so
 * all the per-(user, book) maps are guarded by one mutex. A UGC save merges each book's records
 * through `mergeUGC` and compacts the deleted ones after that book's loop.
 */
#include "companion/service/InProcessService.h"

#include "companion/service/InProcessServiceSupport.h"
#include "companion/service/ServiceErrors.h"
#include "companion/service/ValueText.h"
#include "platform/base/Json.h"
#include "platform/base/Strings.h"

#include <algorithm>

namespace companion {

using namespace inprocess;

namespace {

// The furthest-page and report services refuse an expired token with 401.
bool answersExpiryWith401(const std::string& operation)
{
    // Only the operations listed here answer an expired token with 401; every other operation gets
    // the expired-token error that names the token.
    return operation == op::furthestPageSave || operation == op::furthestPageFetch || operation == op::bookTocFetch
        || operation == op::markupReport;
}

// The last page a reading session closed on, when its events carry one.
std::optional<std::string> lastPageInSession(const base::Value& session)
{
    const base::Value* parsed = &session;
    base::Value holder;
    // A session may come as a dictionary or as JSON text; text that fails to parse yields no page.
    if (auto text = session.stringPointer()) {
        auto result = base::parseJson(*text);
        if (!result.ok())
            return std::nullopt;
        holder = std::move(result.value());
        parsed = &holder;
    }
    std::optional<std::string> found;
    const base::Value::List* events = (*parsed)["BookClose"].asList();
    if (!events)
        return std::nullopt;
    // Every event with a folio overwrites `found`, so the last BookClose event that carries one
    // wins.
    for (const auto& event : *events) {
        const base::Value& folio = event["EventInfo"]["LastPageFolio"];
        if (!folio.isNull())
            found = textOf(folio);
    }
    return found;
}

} // namespace

std::shared_ptr<InProcessService> InProcessService::create(uint64_t firstUGCID)
{
    // The constructor is private, so `create` uses `new` rather than make_shared.
    return std::shared_ptr<InProcessService>(new InProcessService(firstUGCID));
}

void InProcessService::send(ServiceRequest request, ServiceCompletion completion)
{
    std::optional<ServiceAnswer> scripted;
    Delivery delivery;
    double delay;
    ServiceResult result = base::Value();
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        // An entry with no operation matches any request. Only the first match in queue order is
        // used and removed, so an answer scripted for one operation stays queued while other
        // requests pass it by.
        for (auto it = m_script.begin(); it != m_script.end(); ++it) {
            if (it->operation.empty() || it->operation == request.operation) {
                scripted = it->answer;
                m_script.erase(it);
                break;
            }
        }
        // Real answers use the default delivery; a scripted answer brings its own delivery and
        // delay.
        delivery = m_delivery;
        delay = m_delay;
        if (scripted) {
            result = scripted->resultFor(request);
            delivery = scripted->delivery;
            delay = scripted->delay;
        } else if (m_offline) {
            result = offlineError();
        } else if (request.operation != op::tokenRefresh && m_expiredTokens.contains(request.userToken)) {
            result = answersExpiryWith401(request.operation) ? ServiceResult(unauthorizedError())
                                                                 : ServiceResult(expiredTokenError(request.userToken));
        } else {
            // Only requests that reach a handler bind tokens to users; scripted, offline and
            // refused requests leave the binding untouched.
            rememberUserOfToken(request);
            result = handle(request);
        }
    }
    // Without a completion the result is dropped, but the request is still logged and any state it
    // changed stays changed.
    if (!completion)
        return;
    // The result is held by a shared pointer, and the completion gets it by move when the
    // delivered closure runs.
    auto shared = std::make_shared<ServiceResult>(std::move(result));
    deliver(delivery, delay, [completion = std::move(completion), shared]() mutable {
        completion(std::move(*shared));
    });
}

std::string InProcessService::nextUGCID()
{
    // Post-increment hands out the current value and then advances it; the first call on a default
    // service gives "1001".
    return std::to_string(m_nextUGCID++);
}

std::optional<int64_t> InProcessService::userOfToken(const std::string& token) const
{
    // This method takes no lock of its own.
    auto found = m_userOfToken.find(token);
    if (found == m_userOfToken.end())
        return std::nullopt;
    return found->second;
}

void InProcessService::rememberUserOfToken(const ServiceRequest& request)
{
    if (request.userToken.empty())
        return;
    // Each handled request that carries a userID rebinds the token to that user, so a later
    // request with another id replaces the binding.
    if (auto userID = idFrom(request.body["userID"]))
        m_userOfToken[request.userToken] = *userID;
}

ServiceResult InProcessService::handle(const ServiceRequest& request)
{
    const base::Value& body = request.body;
    // A null body gets through to the handlers, which then find every key missing; any other
    // non-dictionary body is refused.
    if (!body.isDictionary() && !body.isNull())
        return malformed("the body is not an object");
    const std::string& operation = request.operation;

    if (operation == op::ugcFetch)
        return handleUGCFetch(body);
    if (operation == op::ugcSave)
        return handleUGCSave(body);
    if (operation == op::trackingSave)
        return handleTrackingSave(body);
    if (operation == op::furthestPageSave)
        return handleFurthestPageSave(body);
    if (operation == op::furthestPageFetch)
        return handleFurthestPageFetch(body);
    if (operation == op::lastPageFetch)
        return handleLastPageFetch(request);
    if (operation == op::tokenRefresh)
        return handleTokenRefresh(request);
    if (operation == op::collabSave)
        return handleCollabSave(body);
    if (operation == op::highlightShare)
        return handleHighlightShare(request);
    if (operation == op::collabAnswer)
        return handleCollabAnswer(request);
    if (operation == op::annotationsSubmit)
        return handleSubmit(body);
    if (operation == op::studentAnnotationsFetch)
        return handleStudentAnnotationsFetch(body);
    if (operation == op::teacherAnnotationsSave)
        return handleTeacherAnnotationsSave(body);
    if (operation == op::bookTocFetch)
        return handleBookTOCFetch(body);
    if (operation == op::markupReport)
        return handleMarkupReport(body);
    if (operation == op::hlsMediaBook)
        return handleHLSMediaBook(request);
    // Every operation name that starts with the translation prefix goes to the one translation
    // handler.
    if (operation.starts_with(op::translationPrefix))
        return handleTranslation(request);

    if (operation == op::scormFetch || operation == op::scormSave) {
        auto userID = idFrom(body["userID"]);
        auto bookID = idFrom(body["bookID"]);
        if (!userID || !bookID)
            return malformed(operation + " needs userID and bookID");
        Key key { *userID, *bookID };
        // operator[] creates an empty list even for a fetch, after which scormDataFor answers an
        // empty list instead of null.
        auto& stored = m_scorm[key];
        if (!stored.isList())
            stored = base::Value::List {};
        if (operation == op::scormSave) {
            const base::Value::List* entries = body["scormData"].asList();
            if (!entries)
                return malformed("scorm.save needs a scormData list");
            auto& list = *stored.asList();
            // Every entry is checked before any is stored, so one entry without a ScormID leaves
            // the stored list unchanged.
            for (const auto& entry : *entries) {
                std::string scormID = textOf(entry["ScormID"]);
                if (scormID.empty())
                    return malformed("every SCORM entry needs a ScormID");
            }
            for (const auto& entry : *entries) {
                std::string scormID = textOf(entry["ScormID"]);
                // An entry with a known ScormID replaces the earlier one in its position; a new
                // ScormID is appended.
                auto same = std::find_if(list.begin(), list.end(),
                    [&](const base::Value& other) { return textOf(other["ScormID"]) == scormID; });
                if (same != list.end())
                    *same = entry;
                else
                    list.push_back(entry);
            }
            return base::Value(base::Value::Dictionary {});
        }
        // A class id asks for that class's entries only.
        std::string classId = textOf(body["classId"]);
        base::Value::List entries;
        for (const auto& entry : *stored.asList()) {
            std::string entryClass = textOf(entry["classId"]);
            // Entries with no class id are answered to every request. A request for class "A" gets
            // the entries of "A" and those with no class, never those of "B"; a request with no
            // class id gets them all.
            if (classId.empty() || entryClass.empty() || entryClass == classId)
                entries.push_back(entry);
        }
        base::Value::Dictionary answer;
        answer.set("scormData", std::move(entries));
        return base::Value(std::move(answer));
    }
    if (operation == op::kalturaSession) {
        std::string entryID = textOf(body["entryID"]);
        if (entryID.empty())
            return malformed("kaltura.session needs entryID");
        // "type" may be left out, but when present it must be an integer.
        if (!body["type"].isNull() && !body["type"].asInteger())
            return malformed("kaltura.session wants an integer type");
        base::Value::Dictionary answer;
        answer.set("responseMsg", "https://media.lectoro.invalid/entry/" + base::percentEncode(entryID) + "/play.m3u8");
        return base::Value(std::move(answer));
    }
    if (operation == op::immersiveReaderToken) {
        base::Value::Dictionary answer;
        // Immersive-reader tokens and refreshed user tokens draw on the same `m_nextToken`
        // counter, so neither kind is numbered consecutively on its own.
        answer.set("token", "ir-" + std::to_string(m_nextToken++));
        answer.set("subdomain", "lectoro-local");
        return base::Value(std::move(answer));
    }
    return serviceError(404, "Unknown operation " + operation);
}

ServiceResult InProcessService::handleUGCFetch(const base::Value& body)
{
    auto userID = idFrom(body["userID"]);
    auto bookID = idFrom(body["bookID"]);
    if (!userID || !bookID)
        return malformed("ugc.fetch needs userID and bookID");
    base::Value::Dictionary answer;
    answer.set("bookID", *bookID);
    answer.set("userID", *userID);
    auto found = m_ugc.find({ *userID, *bookID });
    // `items` is a copy, so adding received notes and tombstones never touches the stored list.
    base::Value::List items = found == m_ugc.end() ? base::Value::List {} : found->second;
    // `receivedNotesFor` is not const, so a fetch may change what the service holds for sharing.
    for (auto& received : receivedNotesFor(*userID, *bookID))
        items.push_back(std::move(received));
    auto tombstones = m_tombstones.find({ *userID, *bookID });
    if (tombstones != m_tombstones.end())
        items.insert(items.end(), tombstones->second.begin(), tombstones->second.end());
    answer.set("ugcList", std::move(items));
    answer.set("classInfo", classInfoFor(*userID, *bookID));
    auto collab = m_collab.find({ *userID, *bookID });
    // "collab" appears only once the user has stored share lists for the book.
    if (collab != m_collab.end())
        answer.set("collab", collab->second);
    return base::Value(std::move(answer));
}

void InProcessService::mergeUGC(base::Value::List& stored, const base::Value& item, base::Value::List& saved,
    int64_t bookID, base::Value::List* tombstones, inprocess::UGCPlaces* places)
{
    if (!item.isDictionary())
        return;
    base::Value record = item;
    std::string identity = ugcIdentityOf(record);
    // Status 3 marks the incoming record as a deletion.
    bool deleted = record["status"].intValue() == 3;

    // A record the service has seen before may come back under its local id only; match
    // on either id.
    std::optional<size_t> at;
    // The local id is consulted only when the record has an identity; without places, a record
    // with no identity never matches and is stored as new.
    std::string localID = identity.empty() ? std::string() : textOf(record["localID"]);
    if (places) {
        at = places->find(identity, localID);
    } else if (!identity.empty()) {
        // Without places, the search is linear over the stored list and matches on either id.
        auto same = std::find_if(stored.begin(), stored.end(), [&](const base::Value& other) {
            return ugcIdentityOf(other) == identity || (!localID.empty() && textOf(other["localID"]) == localID);
        });
        if (same != stored.end())
            at = static_cast<size_t>(same - stored.begin());
    }
    // Each item merged here adds exactly one entry to `saved`, carrying its book, its local id and
    // the service id it ended with.
    auto answer = [&](const std::string& ugcID) {
        base::Value::Dictionary entry;
        entry.set("bookID", bookID);
        entry.set("localID", record["localID"]);
        entry.set("ugcID", ugcID);
        saved.push_back(base::Value(std::move(entry)));
    };
    if (at) {
        base::Value& held = stored[*at];
        // A matched record keeps the service id of the record already held.
        std::string ugcID = serverIDOf(held);
        if (deleted) {
            if (tombstones)
                tombstones->push_back(tombstoneOf(held));
            // With places, positions must stay until the save is over: the list is compacted then.
            if (places)
                held = base::Value();
            else
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(*at));
        } else {
            // An update sent without a service id takes the held record's id, so the id never
            // changes on update.
            if (serverIDOf(record).empty())
                record.asDictionary()->set("ugcID", ugcID);
            keepServiceFields(held, record);
            held = record;
            if (places)
                places->add(*at);
        }
        answer(ugcID);
        return;
    }
    // Gone already (deleted before, or held by an earlier run of a stand-in that keeps
    // nothing): a deletion is done however often it comes, and said so, or the device would
    // send it again at every sync.
    if (deleted) {
        // Nothing is stored and no tombstone is left; the deletion is simply confirmed under the
        // id it came with.
        answer(serverIDOf(record));
        return;
    }
    std::string ugcID = serverIDOf(record);
    // A service id is handed out only when the record brings none. For example, a new record on a
    // fresh default service gets "1001" and the counter moves to 1002.
    if (ugcID.empty()) {
        ugcID = nextUGCID();
        record.asDictionary()->set("ugcID", ugcID);
    }
    answer(ugcID);
    stored.push_back(std::move(record));
    if (places)
        places->add(stored.size() - 1);
}

ServiceResult InProcessService::handleUGCSave(const base::Value& body)
{
    auto userID = idFrom(body["userID"]);
    const base::Value::List* books = body["books"].asList();
    if (!userID || !books)
        return malformed("ugc.save needs userID and books");
    base::Value::List saved;
    // All books are checked first, so one malformed book means nothing at all is stored.
    for (const auto& book : *books) {
        auto bookID = idFrom(book["bookID"]);
        const base::Value::List* items = book["ugcList"].asList();
        if (!bookID || !items)
            return malformed("every book needs bookID and ugcList");
    }
    for (const auto& book : *books) {
        // The dereference is sound because the check loop above proved that every book has an id.
        int64_t bookID = *idFrom(book["bookID"]);
        Key key { *userID, bookID };
        base::Value::List& stored = m_ugc[key];
        UGCPlaces places(stored);
        for (const auto& item : *book["ugcList"].asList()) {
            // A received note that its receiver saves back only joins the sharer's note and is
            // never stored as the receiver's own.
            if (mergeIntoSharedNote(*userID, bookID, item, saved, places))
                continue;
            mergeUGC(stored, item, saved, bookID, &m_tombstones[key], &places);
        }
        // Compaction waits until the whole book is merged, since `places` holds positions in
        // `stored` throughout the loop.
        std::erase_if(stored, [](const base::Value& record) { return record.isNull(); });
    }
    base::Value::Dictionary answer;
    answer.set("saved", std::move(saved));
    return base::Value(std::move(answer));
}

ServiceResult InProcessService::handleTrackingSave(const base::Value& body)
{
    auto userID = idFrom(body["userID"]);
    auto bookID = idFrom(body["bookID"]);
    const base::Value::List* sessions = body["sessions"].asList();
    if (!userID || !bookID || !sessions)
        return malformed("tracking.save needs userID, bookID and sessions");
    Key key { *userID, *bookID };
    auto& stored = m_tracking[key];
    for (const auto& session : *sessions) {
        // Sessions are appended as they come, duplicates included.
        stored.push_back(session);
        // A later session with a folio overwrites the stored last page, which `setLastPage` also
        // writes; of sessions closing on "12" then "15", "15" stays.
        if (auto lastPage = lastPageInSession(session))
            m_lastPage[key] = *lastPage;
    }
    base::Value::Dictionary answer;
    // The count of sessions received is answered as "accepted", whether or not any of them carried
    // a page.
    answer.set("accepted", static_cast<int64_t>(sessions->size()));
    return base::Value(std::move(answer));
}

ServiceResult InProcessService::handleFurthestPageSave(const base::Value& body)
{
    auto userID = idFrom(body["userID"]);
    const base::Value::List* books = body["books"].asList();
    if (!userID || !books)
        return malformed("furthestPage.save needs userID and books");
    // A book without an id or without string data is skipped without error; for a book listed
    // twice, the last entry wins.
    for (const auto& book : *books) {
        auto bookID = idFrom(book["bookID"]);
        const std::string* data = book["furthestPageData"].stringPointer();
        if (bookID && data)
            m_furthestPage[{ *userID, *bookID }] = *data;
    }
    return base::Value(base::Value::Dictionary {});
}

ServiceResult InProcessService::handleFurthestPageFetch(const base::Value& body)
{
    auto userID = idFrom(body["userID"]);
    auto bookID = idFrom(body["bookID"]);
    if (!userID || !bookID)
        return malformed("furthestPage.fetch needs userID and bookID");
    base::Value::Dictionary answer;
    auto found = m_furthestPage.find({ *userID, *bookID });
    if (found != m_furthestPage.end())
        answer.set("furthestPageData", found->second);
    return base::Value(std::move(answer));
}

ServiceResult InProcessService::handleLastPageFetch(const ServiceRequest& request)
{
    // The book key is "bookId" here and the user comes from the token, not the body; an unknown
    // token gets an empty answer.
    auto bookID = idFrom(request.body["bookId"]);
    if (!bookID)
        return malformed("lastPage.fetch needs bookId");
    base::Value::Dictionary answer;
    auto user = m_userOfToken.find(request.userToken);
    if (user != m_userOfToken.end()) {
        auto found = m_lastPage.find({ user->second, *bookID });
        if (found != m_lastPage.end())
            answer.set("LastPageFolio", found->second);
    }
    return base::Value(std::move(answer));
}

ServiceResult InProcessService::handleTokenRefresh(const ServiceRequest& request)
{
    std::string expired = textOf(request.body["expiredToken"]);
    // Each refresh mints a new token from the shared counter, even when no expired token is named.
    std::string fresh = "token-" + std::to_string(m_nextToken++);
    // The named token is marked expired and its user carries over, so last-page fetches keep
    // working with the new token.
    if (!expired.empty()) {
        m_expiredTokens.insert(expired);
        auto user = m_userOfToken.find(expired);
        if (user != m_userOfToken.end())
            m_userOfToken[fresh] = user->second;
    }
    base::Value::Dictionary answer;
    answer.set("userToken", fresh);
    return base::Value(std::move(answer));
}

void InProcessService::scriptNext(ServiceAnswer answer)
{
    std::lock_guard lock(m_mutex);
    // Scripted answers form a queue and are matched in the order they were added.
    m_script.push_back({ {}, std::move(answer) });
}

void InProcessService::scriptNext(const std::string& operation, ServiceAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back({ operation, std::move(answer) });
}

void InProcessService::clearScript()
{
    std::lock_guard lock(m_mutex);
    m_script.clear();
}

void InProcessService::setOffline(bool offline)
{
    std::lock_guard lock(m_mutex);
    m_offline = offline;
}

void InProcessService::setDefaultDelivery(Delivery delivery, double delay)
{
    std::lock_guard lock(m_mutex);
    m_delivery = delivery;
    // A negative delay is clamped to 0.
    m_delay = delay < 0 ? 0 : delay;
}

void InProcessService::expireToken(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    m_expiredTokens.insert(token);
}

bool InProcessService::isTokenExpired(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    return m_expiredTokens.contains(token);
}

void InProcessService::setClassInfo(int64_t bookID, base::Value classInfoList)
{
    std::lock_guard lock(m_mutex);
    // Seeding replaces the whole class list of the book.
    m_classInfo[bookID] = std::move(classInfoList);
}

void InProcessService::setLastPage(int64_t userID, int64_t bookID, std::string lastPageFolio)
{
    std::lock_guard lock(m_mutex);
    m_lastPage[{ userID, bookID }] = std::move(lastPageFolio);
}


void InProcessService::setBookTOC(int64_t bookID, base::Value toc)
{
    std::lock_guard lock(m_mutex);
    m_bookTOC[bookID] = std::move(toc);
}

std::vector<ServiceRequest> InProcessService::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy of the log, taken under the lock.
    return m_requests;
}

size_t InProcessService::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

uint64_t InProcessService::nextUGCIDToHandOut() const
{
    std::lock_guard lock(m_mutex);
    return m_nextUGCID;
}

base::Value InProcessService::ugcFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_ugc.find({ userID, bookID });
    // A pair never saved gets an empty list; scormDataFor and shareListsFor answer null instead.
    return found == m_ugc.end() ? base::Value(base::Value::List {}) : base::Value(found->second);
}

base::Value InProcessService::trackingSessionsFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_tracking.find({ userID, bookID });
    return found == m_tracking.end() ? base::Value(base::Value::List {}) : base::Value(found->second);
}

std::optional<std::string> InProcessService::furthestPageFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_furthestPage.find({ userID, bookID });
    if (found == m_furthestPage.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> InProcessService::lastPageFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_lastPage.find({ userID, bookID });
    if (found == m_lastPage.end())
        return std::nullopt;
    return found->second;
}

base::Value InProcessService::scormDataFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_scorm.find({ userID, bookID });
    // Null here means no SCORM operation has ever run for the pair; a fetch alone leaves an empty
    // list.
    return found == m_scorm.end() ? base::Value() : found->second;
}

base::Value InProcessService::sharedHighlights() const
{
    std::lock_guard lock(m_mutex);
    return base::Value(m_sharedHighlights);
}

base::Value InProcessService::collabAnswers() const
{
    std::lock_guard lock(m_mutex);
    return base::Value(m_collabAnswers);
}

base::Value InProcessService::teacherAnnotations() const
{
    std::lock_guard lock(m_mutex);
    return base::Value(m_teacherAnnotations);
}

base::Value InProcessService::submissions() const
{
    std::lock_guard lock(m_mutex);
    return base::Value(m_submissions);
}

base::Value InProcessService::shareListsFor(int64_t userID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_collab.find({ userID, bookID });
    return found == m_collab.end() ? base::Value() : base::Value(found->second);
}

base::Value InProcessService::submittedWorkFor(int64_t learnerID, int64_t bookID) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_submitted.find({ learnerID, bookID });
    return found == m_submitted.end() ? base::Value(base::Value::List {}) : base::Value(found->second);
}

base::Value InProcessService::reportRequests() const
{
    std::lock_guard lock(m_mutex);
    return base::Value(m_reports);
}

} // namespace companion
