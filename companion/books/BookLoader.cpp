/*
 * Opens a book folder by whichever descriptor it holds, and shares one loaded record per folder
 * across the process. loadBook tries the page book's descriptor before the EPUB container, so a
 * folder holding both opens as a page book. loadSharedBook keeps weak references keyed by the
 * folder's normalised absolute path, under one lock.
 */
#include "companion/books/BookLoader.h"

#include "companion/books/BookErrors.h"
#include "companion/books/BookPaths.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/PageBookLoader.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace companion {

base::Result<std::shared_ptr<lectoro::LectoroBookVO>> loadBook(const std::string& bookFolder, const BookBudget& budget,
    const std::string& factsFolder)
{
    namespace fs = std::filesystem;
    // With an error code, fs::exists does not throw; a failed check answers false and the folder
    // falls through.
    std::error_code error;
    if (auto refusal = bookFolderRefusal(bookFolder))
        return *refusal;
    if (fs::exists(fs::path(bookFolder) / pageBookDescriptorPath, error)) {
        auto book = loadPageBook(bookFolder, budget);
        if (!book.ok())
            return book.error();
        return std::shared_ptr<lectoro::LectoroBookVO>(book.value());
    }
    if (fs::exists(fs::path(bookFolder) / epubContainerPath, error)) {
        auto book = loadEpubBook(bookFolder, budget, factsFolder);
        if (!book.ok())
            return book.error();
        return std::shared_ptr<lectoro::LectoroBookVO>(book.value());
    }
    return makeBookError(BookError::NotABook,
        "The folder \"" + bookFolder + "\" holds no book (neither " + pageBookDescriptorPath + " nor " + epubContainerPath + ")");
}

base::Result<std::shared_ptr<lectoro::LectoroBookVO>> loadSharedBook(const std::string& bookFolder,
    const std::string& factsFolder)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<lectoro::LectoroBookVO>> open;
    const std::string key = bookFolderKey(bookFolder);
    std::lock_guard lock(mutex);
    // Expired entries are pruned on every call.
    for (auto entry = open.begin(); entry != open.end();)
        entry = entry->second.expired() ? open.erase(entry) : std::next(entry);
    if (auto found = open.find(key); found != open.end()) {
        if (auto book = found->second.lock())
            return book;
    }
    // The lock is held while loading, so two threads asking for one folder parse it once; loads of
    // other folders wait meanwhile.
    auto loaded = loadBook(bookFolder, BookBudget {}, factsFolder);
    // A failure is not kept, so the next call tries again.
    if (loaded.ok())
        open[key] = loaded.value();
    return loaded;
}

} // namespace companion
