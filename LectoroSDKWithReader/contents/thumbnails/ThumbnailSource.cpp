#include "LectoroSDKWithReader/contents/thumbnails/ThumbnailSource.h"

#include "platform/base/FileManager.h"
#include "platform/base/InsideFolder.h"
#include "platform/base/Strings.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lectoro::thumbnails {

namespace {

// As large as a book's file may be: the loader refuses a larger page, so no thumbnail of it
// is ever made.
constexpr size_t sourcePageMaxBytes = 32u * 1024u * 1024u;

} // namespace

std::string thumbnailSourcePath(const std::string& path)
{
    return path + ".source";
}

std::optional<std::string> pageFileSource(const std::string& bookFolder, std::string_view href)
{
    auto file = base::openInsideFolder(bookFolder, href);
    if (!file)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file->descriptor.get(), &status) != 0)
        return std::nullopt;
    auto bytes = base::readDescriptor(file->descriptor.get(), sourcePageMaxBytes);
    if (!bytes)
        return std::nullopt;
    // The path goes first with its length, so no name, whatever it holds, reads as other fields.
    // The digest is FNV-1a: the bytes are the book's own, so a made-up collision fools only that
    // book's own thumbnail, and the size and the time are compared beside it.
    char fields[160];
    std::snprintf(fields, sizeof fields, " size %zu modified %lld.%09ld digest %016" PRIx64 "\n", bytes->size(),
        static_cast<long long>(status.st_mtim.tv_sec), static_cast<long>(status.st_mtim.tv_nsec), base::fnv1a64(*bytes));
    return "page " + std::to_string(file->path.size()) + ":" + file->path + fields;
}

ui::ImagePtr keptThumbnail(const std::string& path, const std::string& source)
{
    const std::filesystem::path record(thumbnailSourcePath(path));
    // Read as any file of a folder is: a link out of it, a FIFO or a folder in its place is no record.
    auto opened = base::openInsideFolder(
        record.parent_path().string(), record.filename().string(), base::FolderName::Plain);
    if (!opened)
        return nullptr;
    auto recorded = base::readDescriptor(opened->descriptor.get(), source.size() + 1);
    if (!recorded || *recorded != source)
        return nullptr;
    return ui::Image::fromFile(path);
}

ui::ImagePtr makeThumbnail(
    const std::string& path, const std::string& source, const std::function<bool(const std::string& into)>& write)
{
    auto& files = base::FileManager::defaultManager();
    const std::string record = thumbnailSourcePath(path);
    files.removeItem(record);
    std::error_code error;
    if (std::filesystem::symlink_status(record, error).type() != std::filesystem::file_type::not_found)
        return nullptr;
    // Another reader process may be making the same page: each writes a file of its own.
    const std::string making = path + "." + std::to_string(::getpid()) + ".making";
    files.removeItem(making);
    if (!write(making)) {
        files.removeItem(making);
        return nullptr;
    }
    std::filesystem::rename(making, path, error);
    if (error) {
        files.removeItem(making);
        return nullptr;
    }
    // Without its record the thumbnail is only made again next time.
    files.writeFileAtomically(record, source);
    return ui::Image::fromFile(path);
}

} // namespace lectoro::thumbnails
