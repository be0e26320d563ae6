/*
 * Adapts the SQLite store to the sync client's SyncStore calls, turning numeric book IDs into the
 * store's text IDs and reshaping its answers into the lists and dictionaries the client sends or
 * expects. Every method first asks store(), which resolves the store once: either the one given at
 * construction or the one the deferred factory makes on first use. When that yields null, reads
 * return empty values, writes do nothing, and the UGC paths report noStore(). A UGC upload takes
 * two calls: prepareUGCUpload reads each book's unsynced records and keeps them in an opaque
 * UploadState, and completeUGCUpload later matches the service's answer against that state.
 */
#include "companion/sync/StoreSyncAdapter.h"

#include "LectoroSDKWithReader/readersdk/records/SDKBookClassInfoVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKUGCVO.h"
#include "companion/service/ValueText.h"
#include "companion/store/SqliteDatabaseManager.h"

#include <map>
#include <utility>

namespace companion {

namespace {

// The records read for an upload, per book, with the revisions they were read at.
struct UploadState {
    // Keyed by the book's text ID. Each entry keeps the records exactly as read, so completion
    // passes each record's read revision to markUGCUploaded.
    std::map<std::string, std::vector<UnsyncedUGC>> recordsByBook;
};

// Reported when store() yields no store at all, as distinct from a store that exists but gives its
// own unusable cause.
base::Error noStore()
{
    return base::Error::make("StoreSyncAdapter", 1, "The store cannot be opened");
}

} // namespace

StoreSyncAdapter::StoreSyncAdapter(std::shared_ptr<SqliteDatabaseManager> store)
    : m_store(std::move(store))
{
}

StoreSyncAdapter::StoreSyncAdapter(std::function<std::shared_ptr<SqliteDatabaseManager>()> storeWhenFirstUsed)
    : m_storeWhenFirstUsed(std::move(storeWhenFirstUsed))
{
}

// call_once runs the factory at most once, even when answers arrive on several threads.
// std::exchange empties m_storeWhenFirstUsed before the call. If the factory returns null, every
// later call sees null too, because the flag is already set.
SqliteDatabaseManager* StoreSyncAdapter::store()
{
    std::call_once(m_storeAsked, [this] {
        if (m_storeWhenFirstUsed)
            m_store = std::exchange(m_storeWhenFirstUsed, {})();
    });
    return m_store.get();
}

// A missing store counts as unusable, with noStore() as its cause, so a caller checking this fails
// instead of uploading nothing.
std::optional<base::Error> StoreSyncAdapter::unusableCause()
{
    auto* store = this->store();
    return store ? store->unusableCause() : std::optional<base::Error>(noStore());
}

SyncStore::UGCUpload StoreSyncAdapter::prepareUGCUpload(int64_t userID, std::optional<int64_t> bookID)
{
    UGCUpload upload;
    // A store that cannot be used holds nothing to send, and the user's saves failed: the
    // upload must not be reported as done.
    auto* store = this->store();
    if (!store) {
        upload.failure = noStore();
        return upload;
    }
    if (auto cause = store->unusableCause()) {
        upload.failure = *cause;
        return upload;
    }
    auto state = std::make_shared<UploadState>();
    std::vector<std::string> books;
    // With a book ID only that book is read, e.g. 42 gives books {"42"}. Without one, the books
    // come from the store's unsynced-UGC summary, with each entry's bookID turned into text.
    if (bookID) {
        books.push_back(std::to_string(*bookID));
    } else {
        // Keep the answer alive: asList() points into it.
        const base::Value unsynced = store->getUnsynedUGCDictionaryForUserID(userID);
        if (auto list = unsynced["ugcBookList"].asList()) {
            for (const auto& book : *list)
                books.push_back(textOf(book["bookID"]));
        }
    }
    // Books with no unsynced records are skipped, so the payload may be an empty list. Null record
    // pointers are left out of ugcList but stay in the state, where completion skips them again.
    base::Value::List payload;
    for (const auto& book : books) {
        auto records = store->unsyncedUGCForBookID(book, userID);
        if (records.empty())
            continue;
        base::Value::List items;
        for (const auto& unsynced : records) {
            if (unsynced.record)
                items.push_back(unsynced.record->toUGCDictionary());
        }
        base::Value::Dictionary entry;
        // The text ID goes back to the service as a number, as the payload shape in SyncStore
        // asks, e.g. "42" becomes 42.
        entry.set("bookID", base::Value(book).integerValue());
        entry.set("ugcList", std::move(items));
        payload.push_back(base::Value(std::move(entry)));
        // State is kept only for books actually sent, so completion touches no other book.
        state->recordsByBook[book] = std::move(records);
    }
    upload.books = std::move(payload);
    upload.state = std::move(state);
    return upload;
}

void StoreSyncAdapter::completeUGCUpload(int64_t userID, const UGCUpload& upload, const base::Value& saved)
{
    auto* store = this->store();
    if (!store)
        return;
    // The state is typed void in UGCUpload, so this cast is valid only for uploads this adapter
    // prepared. A null state, as after a failed prepare, makes completion do nothing.
    auto state = std::static_pointer_cast<UploadState>(upload.state);
    if (!state)
        return;
    // The service's id for each local record it took.
    std::map<std::pair<std::string, std::string>, std::string> serverIDs;
    // Answer entries are keyed by (book text, localID), and a later duplicate key overwrites an
    // earlier one. Records absent from the answer stay unsynced for a later upload.
    if (auto list = saved.asList()) {
        for (const auto& entry : *list)
            serverIDs[{ textOf(entry["bookID"]), textOf(entry["localID"]) }] = textOf(entry["ugcID"]);
    }
    for (const auto& [book, records] : state->recordsByBook) {
        std::vector<UploadedUGC> uploaded;
        for (const auto& unsynced : records) {
            if (!unsynced.record)
                continue;
            auto found = serverIDs.find({ book, unsynced.record->localID });
            if (found == serverIDs.end())
                continue;
            uploaded.push_back({ unsynced.record, unsynced.revision, found->second });
        }
        // Books where the service took none of the records are not touched.
        if (!uploaded.empty())
            store->markUGCUploaded(book, userID, uploaded);
    }
}

base::Result<void> StoreSyncAdapter::storeFetchedUGC(int64_t userID, int64_t bookID, const base::Value::List& ugcList)
{
    auto* store = this->store();
    if (!store)
        return noStore();
    // A few hundred records at a time: a book's thousands are never all records at once, and
    // each batch's memory is used again by the next.
    constexpr size_t batchSize = 256;
    // The store calls the lambda repeatedly. Each call consumes up to 256 entries from next
    // onwards, dropping entries that fail to convert while still advancing next. For example, 600
    // entries give batches of at most 256, 256 and 88, and then an empty batch once next reaches
    // the end.
    size_t next = 0;
    // The lambda captures next and ugcList by reference, so the store must not keep it past this
    // call.
    return store->storeFetchedUGC(std::to_string(bookID), userID, [&] {
        std::vector<std::shared_ptr<lectoro::SDKUGCVO>> batch;
        while (next < ugcList.size() && batch.size() < batchSize) {
            if (auto record = lectoro::makeUGCRecordFromDictionary(ugcList[next++]))
                batch.push_back(std::move(record));
        }
        return batch;
    });
}

void StoreSyncAdapter::storeClassInfo(int64_t userID, int64_t bookID, const base::Value& classInfoList)
{
    auto* store = this->store();
    if (!store)
        return;
    std::vector<std::shared_ptr<lectoro::SDKBookClassInfoVO>> classes;
    if (auto list = classInfoList.asList()) {
        for (const auto& item : *list) {
            if (auto info = lectoro::SDKBookClassInfoVO::fromDictionary(item))
                classes.push_back(std::move(info));
        }
    }
    // Called even when no entry parses, in which case an empty vector is passed.
    store->saveBookClassInfo(std::to_string(bookID), userID, classes);
}

base::Value StoreSyncAdapter::unsyncedCollabData(int64_t userID, int64_t bookID)
{
    auto* store = this->store();
    if (!store)
        return {};
    // The store answers every book of the user; the upload is per book.
    base::Value all = store->getUnsyncedCollabDataDictionaryForUserID(userID);
    // A book missing from the answer is not a dictionary, so an empty Value is returned, which
    // callers treat as nothing to send.
    const base::Value& book = all[std::to_string(bookID)];
    return book.isDictionary() ? book : base::Value();
}

void StoreSyncAdapter::markCollabSynced(int64_t userID, int64_t bookID)
{
    auto* store = this->store();
    if (!store)
        return;
    store->markSharedReceivedInfoSynced(std::to_string(bookID), userID);
}

SyncStore::Sessions StoreSyncAdapter::unsyncedReadingSessions(int64_t userID, int64_t bookID)
{
    auto* store = this->store();
    if (!store)
        return {};
    // IDs and session texts are pushed pairwise, so ids[i] names sessions[i], in the dictionary's
    // iteration order.
    Sessions sessions;
    base::Value stored = store->unsyncedAnalyticsSessions(userID, std::to_string(bookID));
    if (auto dictionary = stored.asDictionary()) {
        for (const auto& [id, json] : *dictionary) {
            sessions.ids.push_back(id);
            sessions.sessions.push_back(json);
        }
    }
    return sessions;
}

void StoreSyncAdapter::markReadingSessionsSynced(int64_t userID, int64_t bookID, const std::vector<std::string>& ids)
{
    auto* store = this->store();
    if (!store)
        return;
    store->markAnalyticsSessionsSynced(userID, std::to_string(bookID), ids);
}

base::Value StoreSyncAdapter::furthestPages(int64_t userID, const std::vector<int64_t>& bookIDs)
{
    auto* store = this->store();
    if (!store)
        return base::Value(base::Value::List {});
    base::Value::List books;
    for (int64_t book : bookIDs) {
        base::Value metadata = store->getBookMetadataForbookID(std::to_string(book), userID);
        const base::Value& data = metadata["FurthestPageData"];
        // Books whose metadata has no text FurthestPageData are left out, so the list may be
        // shorter than bookIDs, or empty.
        if (!data.isString())
            continue;
        base::Value::Dictionary entry;
        entry.set("bookID", book);
        entry.set("furthestPageData", data);
        books.push_back(base::Value(std::move(entry)));
    }
    return base::Value(std::move(books));
}

base::Value StoreSyncAdapter::unsyncedScormData(int64_t userID, int64_t bookID)
{
    auto* store = this->store();
    if (!store)
        return base::Value(base::Value::List {});
    base::Value data = store->unsyncedScormData(std::to_string(bookID), userID);
    // The store may answer a single dictionary or a list. Both are returned as a list, and
    // anything else becomes an empty list.
    if (data.isDictionary())
        return base::Value(base::Value::List { std::move(data) });
    return data.isList() ? data : base::Value(base::Value::List {});
}

void StoreSyncAdapter::markScormSynced(int64_t userID, int64_t bookID, const std::string& scormID)
{
    auto* store = this->store();
    if (!store)
        return;
    store->markScormSynced(std::to_string(bookID), userID, scormID);
}

void StoreSyncAdapter::storeScormData(int64_t userID, int64_t bookID, const base::Value& entries)
{
    auto* store = this->store();
    if (!store)
        return;
    auto list = entries.asList();
    if (!list)
        return;
    // Entries without a ScormID are skipped, since it is the key passed to saveSCORMdataToDB. The
    // other fields go through textOf, except PageID, which is read as an integer.
    for (const auto& entry : *list) {
        std::string scormID = textOf(entry["ScormID"]);
        if (scormID.empty())
            continue;
        store->saveSCORMdataToDB(std::to_string(bookID), userID, scormID, textOf(entry["data"]),
            textOf(entry["classId"]), entry["PageID"].integerValue(), textOf(entry["ActivityName"]), true);
    }
}

} // namespace companion
