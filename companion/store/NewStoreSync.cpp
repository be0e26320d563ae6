#include "companion/store/NewStoreSync.h"

#include <cerrno>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

namespace companion {

namespace {

using NewFileKey = std::pair<dev_t, ino_t>;

std::mutex& newFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The new files of this process not yet synced, by device and inode (one file, whatever path
// a connection named it by).
std::map<NewFileKey, std::weak_ptr<NewStoreSync>>& newFiles()
{
    static auto* files = new std::map<NewFileKey, std::weak_ptr<NewStoreSync>>();
    return *files;
}

bool newFileKeyOf(const char* path, NewFileKey& key)
{
    struct stat status {};
    if (::stat(path, &status) != 0)
        return false;
    key = { status.st_dev, status.st_ino };
    return true;
}

} // namespace

std::shared_ptr<NewStoreSync> NewStoreSync::forNewFile(const char* path)
{
    NewFileKey key;
    // A file that cannot be looked at still gets its sync, from this connection alone.
    if (!newFileKeyOf(path, key))
        return std::make_shared<NewStoreSync>(0, 0);
    std::lock_guard lock(newFilesMutex());
    auto& entry = newFiles()[key];
    auto registration = entry.lock();
    if (!registration) {
        registration = std::make_shared<NewStoreSync>(key.first, key.second);
        entry = registration;
    }
    return registration;
}

std::shared_ptr<NewStoreSync> NewStoreSync::pendingFor(const char* path)
{
    NewFileKey key;
    if (!newFileKeyOf(path, key))
        return nullptr;
    std::shared_ptr<NewStoreSync> registration;
    {
        std::lock_guard lock(newFilesMutex());
        auto found = newFiles().find(key);
        if (found != newFiles().end())
            registration = found->second.lock();
    }
    return registration && !registration->synced() ? registration : nullptr;
}

NewStoreSync::~NewStoreSync()
{
    std::lock_guard lock(newFilesMutex());
    auto found = newFiles().find({ m_device, m_inode });
    // A registration made since for the same file stays.
    if (found != newFiles().end() && found->second.expired())
        newFiles().erase(found);
}

int NewStoreSync::syncThrough(sqlite3_file* file, int& systemErrno)
{
    std::lock_guard lock(m_mutex);
    if (m_synced)
        return SQLITE_OK;
    if (!file || !file->pMethods) {
        systemErrno = 0;
        return SQLITE_IOERR_FSYNC;
    }
    errno = 0;
    int result = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    if (result != SQLITE_OK) {
        systemErrno = errno;
        return result;
    }
    m_synced = true;
    return SQLITE_OK;
}

bool NewStoreSync::synced() const
{
    std::lock_guard lock(m_mutex);
    return m_synced;
}

} // namespace companion
