#pragma once

// A new store's file is made without waiting for the disk. Making it (the empty database,
// its switch to the write-ahead log, the schema) took seven syncs before a first launch could
// show its first page; each is a wait in which a busy machine gives the processor to another
// program, and a first page then came tens of milliseconds late. Nothing of the reader's is in
// the file while it is made, so a crash then loses nothing: the next opening finds an empty
// file, or a log it ignores beside one, and makes the store again.
//
// What must be on the disk before anything the reader saves is: the database file itself,
// since SQLite drops a log it finds beside an empty database. So the first commit of every
// connection of this process to the new file syncs the file first (SQLite's commit hook runs
// before the commit writes and syncs the log, which also carries the schema). Until then the
// new file is known here by its device and inode, so a second connection opened meanwhile
// holds its first commit the same way.

#include <memory>
#include <mutex>
#include <sys/types.h>

struct sqlite3_file;

namespace companion {

class NewStoreSync {
public:
    // The new file at `path` (just made by a connection): registered for this process, or
    // the registration another connection made first. Never null.
    static std::shared_ptr<NewStoreSync> forNewFile(const char* path);
    // The registration of the file at `path` when it is new and not yet synced; null otherwise.
    static std::shared_ptr<NewStoreSync> pendingFor(const char* path);

    NewStoreSync(dev_t device, ino_t inode) : m_device(device), m_inode(inode) { }
    ~NewStoreSync();
    NewStoreSync(const NewStoreSync&) = delete;
    NewStoreSync& operator=(const NewStoreSync&) = delete;

    // Syncs the file through `file` (the committing connection's handle of it) unless that was
    // done; SQLite's result code, with the system's errno in `systemErrno` on a failure.
    int syncThrough(sqlite3_file* file, int& systemErrno);
    bool synced() const;

private:
    const dev_t m_device;
    const ino_t m_inode;
    mutable std::mutex m_mutex;
    bool m_synced = false;
};

} // namespace companion
