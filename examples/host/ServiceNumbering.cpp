#include "ServiceNumbering.h"

#include "companion/service/InProcessService.h"
#include "companion/service/Transport.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/base/FileManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace host {

namespace {

constexpr uint64_t defaultFirstNumber = companion::InProcessService::defaultFirstUGCID;

// The number the folder's file holds: decimal digits and a line end, no lower than any the
// service hands out. Anything else (a file cut short, an edit) counts as no file.
std::optional<uint64_t> keptNumber(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(32, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    uint64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < defaultFirstNumber)
        return std::nullopt;
    return number;
}

// One past the highest service id the store holds; nothing when it holds none or cannot be
// read. Read-only, before the framework opens the store: a damaged store is never written
// into (the framework then keeps it aside and starts a fresh one), and a store closed cleanly
// stays as it was left, so its opening still passes over the full check.
std::optional<uint64_t> pastHighestStoredNumber(const std::filesystem::path& database)
{
    std::error_code missing;
    if (!std::filesystem::is_regular_file(database, missing))
        return std::nullopt;
    sqlite3* handle = nullptr;
    sqlite3_stmt* statement = nullptr;
    std::optional<uint64_t> past;
    // Ids of up to 18 digits fit the integer the cast gives.
    const char* sql = "SELECT max(CAST(ugc_id AS INTEGER)) FROM ugc "
                      "WHERE ugc_id <> '' AND length(ugc_id) <= 18 AND ugc_id NOT GLOB '*[^0-9]*'";
    if (sqlite3_open_v2(database.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW
        && sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
        past = static_cast<uint64_t>(sqlite3_column_int64(statement, 0)) + 1;
    sqlite3_finalize(statement);
    sqlite3_close_v2(handle);
    return past;
}

// The file's side: the last number written, under a lock of its own (answers may be delivered
// on worker threads).
class NumberKeeper {
public:
    NumberKeeper(std::shared_ptr<companion::InProcessService> service, std::filesystem::path file)
        : m_service(std::move(service))
        , m_file(std::move(file))
        , m_kept(m_service->nextUGCIDToHandOut())
    {
    }

    // After a request: the service's next number, written when it moved on.
    void keep()
    {
        const uint64_t next = m_service->nextUGCIDToHandOut();
        std::lock_guard lock(m_mutex);
        if (next <= m_kept)
            return;
        // Written whole or not at all: a crash leaves the old number or the new one.
        if (base::FileManager::defaultManager().writeFileAtomically(m_file.string(), std::to_string(next) + '\n')) {
            m_kept = next;
        } else if (!m_told) {
            m_told = true;
            std::cerr << "lectoro-host: the service's numbering is not kept: cannot write " << m_file.string() << '\n';
        }
    }

private:
    const std::shared_ptr<companion::InProcessService> m_service;
    const std::filesystem::path m_file;
    std::mutex m_mutex;
    uint64_t m_kept;
    bool m_told = false;
};

class NumberKeepingTransport final : public companion::Transport {
public:
    NumberKeepingTransport(std::shared_ptr<companion::InProcessService> service, std::filesystem::path file)
        : m_service(service)
        , m_keeper(std::make_shared<NumberKeeper>(std::move(service), std::move(file)))
    {
    }

    void send(companion::ServiceRequest request, companion::ServiceCompletion completion) override
    {
        if (!completion) {
            m_service->send(std::move(request), nullptr);
            m_keeper->keep();
            return;
        }
        // Kept before the answer is: the store takes the numbers from the answer.
        m_service->send(std::move(request),
            [keeper = m_keeper, completion = std::move(completion)](companion::ServiceResult result) {
                keeper->keep();
                completion(std::move(result));
            });
    }

private:
    const std::shared_ptr<companion::InProcessService> m_service;
    const std::shared_ptr<NumberKeeper> m_keeper;
};

} // namespace

uint64_t firstServiceNumber(const std::filesystem::path& storageFolder)
{
    if (auto kept = keptNumber(storageFolder / serviceNumberingFileName))
        return *kept;
    return std::max(defaultFirstNumber,
        pastHighestStoredNumber(storageFolder / companion::storeFileName).value_or(defaultFirstNumber));
}

std::shared_ptr<companion::Transport> keepingServiceNumbering(
    std::shared_ptr<companion::InProcessService> service, std::filesystem::path storageFolder)
{
    return std::make_shared<NumberKeepingTransport>(
        std::move(service), std::move(storageFolder) / serviceNumberingFileName);
}

} // namespace host
