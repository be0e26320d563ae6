#pragma once

// The host's in-process service numbers user content across runs that share a storage
// folder, as a real service does across sessions: the store outlives the process, and a
// number handed out again would make the store's old records and the new one the same to
// the sync (a deletion still to send for the old record would remove the new one).
//
// The next number lives in a small file in the storage folder (serviceNumberingFileName),
// rewritten through a temporary file renamed over it each time numbers are handed out, before
// the answer that carries them reaches the reader: the store never holds a number the file
// has not passed. A folder without a readable file starts one past the highest service id its
// store holds, a fresh folder at the service's default (1001).

#include <cstdint>
#include <filesystem>
#include <memory>

namespace companion {
class InProcessService;
class Transport;
}

namespace host {

inline constexpr const char* serviceNumberingFileName = "host-service-next-ugc-id";

// The first number the service of a run on `storageFolder` hands out.
uint64_t firstServiceNumber(const std::filesystem::path& storageFolder);

// A transport that sends through `service` and keeps its next number in `storageFolder`'s
// file. A file that cannot be written is told once on standard error; the run goes on.
std::shared_ptr<companion::Transport> keepingServiceNumbering(
    std::shared_ptr<companion::InProcessService> service, std::filesystem::path storageFolder);

} // namespace host
