/*
 * Copies a local HLS stream into a hidden partial folder under the session's destination, then
 * moves the finished copy to a fresh uuid-named folder; the stream is a master or media playlist
 * plus every file it names. A session creates and lists tasks and tells its delegate of each
 * completion at most once, while each task holds its session only weakly. On its first resume() a
 * task plans: it reads the playlists, lists each file with its size and sums the bytes expected.
 * It then copies one file per delayed run-loop step, paced by bytesPerSecond. Every outcome ends
 * in succeed() or fail(), which set Completed and call taskDidComplete.
 */
#include "platform/media/AssetDownloadSession.h"

#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"
#include "platform/media/HLSPlaylist.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <vector>

namespace media {

namespace {

// Bytes copied at a time.
constexpr size_t copyChunkBytes = 1 << 20;

// "a/b/c.m3u8" gives "a/b"; a path with no slash gives an empty string, which callers treat as the
// current folder.
std::string parentFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// An empty folder leaves the name alone, so joined("", "x.ts") is "x.ts", not "/x.ts".
std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// The files of one playlist: itself, then what it names, as paths relative to the root.
struct PlanBuilder {
    std::string root;
    std::vector<std::pair<std::string, std::string>> files; // (source, relative)
    std::set<std::string> seen;

    void add(const std::string& relative)
    {
        // Each relative path enters the plan once, so a segment named by two variant playlists is
        // copied and counted once; its source is the root joined with the relative path.
        if (seen.insert(relative).second)
            files.emplace_back(joined(root, relative), relative);
    }

    // Stops at the first remote or unresolvable URI; the builder belongs to one plan() call, so
    // the files added before it are dropped when that plan fails.
    base::Result<void> addAll(const std::string& relativeFolder, const std::vector<std::string>& uris)
    {
        for (const std::string& uri : uris) {
            if (hls::isRemoteURI(uri))
                return urlError(urlErrorUnsupportedURL, "Only local streams can be downloaded here: " + uri, uri);
            auto relative = hls::resolveInFolder(relativeFolder, uri);
            if (!relative.ok())
                return relative.error();
            add(relative.value());
        }
        return {};
    }
};

// Within the same bounds as a stream that is played (a regular file, inside the root).
base::Result<std::string> readPlaylist(const std::string& path, const std::string& root)
{
    auto file = detail::MediaFile::open(path, root);
    if (!file.ok())
        return file.error();
    // The size cap comes from default AssetLimits, not from the session's configuration.
    return file->readAll(AssetLimits {}.maxPlaylistBytes, "maxPlaylistBytes");
}

// The file's bytes, read through the layer's one door: a FIFO or a link leading out of the
// stream's folder is refused without waiting on it, and a link inside it is copied as the file
// it names (a copied link would point back into the stream's folder, or nowhere). Exactly the
// planned bytes are copied: a file that changed size since it was planned (a segment that grows
// while it waits its turn) is refused, and no byte past the planned size is written.
base::Result<void> copyStreamFile(
    const std::string& source, const std::string& root, const std::string& destination, uint64_t plannedSize)
{
    auto file = detail::MediaFile::open(source, root);
    if (!file.ok())
        return file.error();
    auto changed = [&] {
        return mediaError(errorFileFailedToParse,
            "A file of the stream changed size after the download was planned (" + std::to_string(plannedSize)
                + " bytes): " + source,
            source);
    };
    // A negative size means the size could not be learned; it is refused like a change.
    if (file->size() < 0 || static_cast<uint64_t>(file->size()) != plannedSize)
        return changed();
    // A hard link inside the folder can name a file from anywhere, of the very size planned.
    if (!file->isSolelyOwned())
        return mediaError(errorUnsafePath,
            "A file of the stream has another name elsewhere or another owner: " + source, source);
    auto cannotSave = [&] {
        return urlError(urlErrorCannotWriteToFile, "A file of the stream cannot be saved: " + destination, destination);
    };
    // trunc drops any bytes the destination already held, so only this copy's bytes remain.
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out)
        return cannotSave();
    std::vector<char> buffer(copyChunkBytes);
    uint64_t offset = 0;
    while (offset < plannedSize) {
        // Each read asks for at most one buffer and never goes past plannedSize, e.g. a 2.5 MiB
        // file takes reads of 1, 1 and 0.5 MiB.
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), plannedSize - offset));
        int64_t got = file->readAt(buffer.data(), want, static_cast<int64_t>(offset));
        if (got < 0)
            return urlError(urlErrorFileDoesNotExist, "A file of the stream cannot be read: " + source, source);
        // A read of zero bytes before plannedSize means the file shrank.
        if (got == 0)
            return changed();
        if (!out.write(buffer.data(), static_cast<std::streamsize>(got)))
            return cannotSave();
        offset += static_cast<uint64_t>(got);
    }
    // Bytes beyond the planned size mean the file grew while it was copied.
    char probe = 0;
    // Any result but 0 from reading at plannedSize, whether a byte found there or a read error,
    // counts as a change.
    if (file->readAt(&probe, 1, static_cast<int64_t>(plannedSize)) != 0)
        return changed();
    // Closing flushes, so a write error that shows only at the flush still fails the copy.
    out.close();
    if (!out)
        return cannotSave();
    return {};
}

} // namespace

AssetDownloadSession::AssetDownloadSession(AssetDownloadConfiguration configuration, std::weak_ptr<AssetDownloadDelegate> delegate)
    : m_configuration(std::move(configuration)), m_delegate(std::move(delegate))
{
    // The negated test also catches NaN, and isfinite catches infinity, so 0, -5, NaN or infinity
    // all become 1,000,000; this keeps every delay in scheduleNextFile finite.
    if (!(m_configuration.bytesPerSecond > 0) || !std::isfinite(m_configuration.bytesPerSecond))
        m_configuration.bytesPerSecond = 1'000'000;
}

std::shared_ptr<AssetDownloadSession> AssetDownloadSession::create(AssetDownloadConfiguration configuration, std::weak_ptr<AssetDownloadDelegate> delegate)
{
    return std::shared_ptr<AssetDownloadSession>(new AssetDownloadSession(std::move(configuration), std::move(delegate)));
}

std::shared_ptr<AssetDownloadTask> AssetDownloadSession::makeAssetDownloadTask(std::string urlOrPath, std::string title)
{
    // Each task takes the next identifier. m_tasks keeps the task alive until it completes, while
    // the task sees the session only through a weak pointer.
    std::shared_ptr<AssetDownloadTask> task(new AssetDownloadTask(weak_from_this(), m_nextIdentifier++, std::move(urlOrPath), std::move(title)));
    m_tasks.push_back(task);
    return task;
}

std::vector<std::shared_ptr<AssetDownloadTask>> AssetDownloadSession::tasks() const
{
    return m_tasks;
}

void AssetDownloadSession::invalidateAndCancel()
{
    // tasks() returns a copy, so this loop never walks m_tasks itself.
    for (const auto& task : tasks())
        task->cancel();
}

void AssetDownloadSession::taskDidComplete(AssetDownloadTask& task)
{
    // A task already removed, or never made by this session, is ignored, so a completion is
    // reported at most once.
    auto found = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const auto& held) { return held.get() == &task; });
    if (found == m_tasks.end())
        return;
    std::shared_ptr<AssetDownloadTask> keep = *found; // alive through the delegate's call
    // The task is erased before the delegate hears of it, so tasks() no longer lists it during
    // that call.
    m_tasks.erase(found);
    if (auto delegate = m_delegate.lock())
        delegate->didCompleteWithError(*this, task, task.error());
}

AssetDownloadTask::AssetDownloadTask(std::weak_ptr<AssetDownloadSession> session, uint64_t identifier, std::string url, std::string title)
    : m_session(std::move(session)), m_identifier(identifier), m_url(std::move(url)), m_title(std::move(title))
{
}

AssetDownloadTask::~AssetDownloadTask()
{
    // Cancels the step held in m_pending and removes an unfinished partial folder; succeed()
    // empties m_partialFolder once the download is in place, so a finished copy is not removed
    // here.
    base::RunLoop::main().cancel(m_pending);
    if (!m_partialFolder.empty())
        base::FileManager::defaultManager().removeItem(m_partialFolder);
}

double AssetDownloadTask::fractionCompleted() const
{
    // A task done without error reports 1 whatever the byte counts. Otherwise the result is
    // received over expected, e.g. 300 of 1,200 bytes gives 0.25, and 0 while nothing is expected.
    if (m_state == State::Completed && !m_error)
        return 1;
    return m_bytesExpected ? static_cast<double>(m_bytesReceived) / static_cast<double>(m_bytesExpected) : 0;
}

base::Result<void> AssetDownloadTask::plan()
{
    auto path = localPathOf(m_url);
    if (!path.ok())
        return path.error();
    // The canonical form of the playlist's folder ("." when the path has none) bounds every file
    // opened for the plan and the copy.
    std::string root = parentFolderOf(path.value());
    auto canonicalRoot = detail::canonicalFolder(root.empty() ? "." : root);
    if (!canonicalRoot.ok())
        return canonicalRoot.error();
    m_root = canonicalRoot.value();
    auto text = readPlaylist(path.value(), m_root);
    if (!text.ok())
        return text.error();
    auto kind = hls::playlistKind(text.value());
    if (!kind.ok())
        return kind.error();

    // The playlist's own path relative to its folder, e.g. "show/main.m3u8" under "show" gives
    // "main.m3u8"; it is the first file in the plan.
    std::string name = path->substr(root.empty() ? 0 : root.size() + 1);
    // Sources join the folder as written, not the canonical root; m_root is what bounds each open.
    PlanBuilder builder { root, {}, {} };
    builder.add(name);
    if (kind.value() == hls::PlaylistKind::Master) {
        auto master = hls::parseMasterPlaylist(text.value());
        if (!master.ok())
            return master.error();
        bool durationKnown = false;
        for (const std::string& uri : master->referencedURIs()) {
            // Each variant URI is checked and added like a segment; its own segments are then
            // resolved against the variant's folder via parentFolderOf(relative).
            if (auto added = builder.addAll("", { uri }); !added.ok())
                return added;
            std::string relative = hls::relativePathOf(uri).value();
            auto mediaText = readPlaylist(joined(root, relative), m_root);
            if (!mediaText.ok())
                return mediaText.error();
            auto media = hls::parseMediaPlaylist(mediaText.value());
            if (!media.ok())
                return media.error();
            if (auto added = builder.addAll(parentFolderOf(relative), media->referencedURIs()); !added.ok())
                return added;
            // Only the first variant sets m_duration; the durations of later variants are not
            // used.
            if (!durationKnown) {
                m_duration = media->duration();
                durationKnown = true;
            }
        }
    } else {
        auto media = hls::parseMediaPlaylist(text.value());
        if (!media.ok())
            return media.error();
        if (auto added = builder.addAll("", media->referencedURIs()); !added.ok())
            return added;
        m_duration = media->duration();
    }

    const auto& files = base::FileManager::defaultManager();
    auto session = m_session.lock();
    // With no live session, the default per-file cap applies.
    uint64_t limit = session ? session->configuration().maxBytesPerFile : AssetDownloadConfiguration {}.maxBytesPerFile;
    for (auto& [source, relative] : builder.files) {
        // A size that cannot be read counts as 0 here; copyStreamFile later compares the file's
        // real size with it and refuses a mismatch.
        uint64_t size = files.fileSize(source).value_or(0);
        if (size > limit)
            return mediaError(errorFileFailedToParse,
                "A file of the stream holds " + std::to_string(size) + " bytes, more than " + std::to_string(limit)
                    + " (maxBytesPerFile): " + source,
                source);
        m_files.push_back({ source, relative, size });
        // The sum of planned sizes, used as the denominator in fractionCompleted.
        m_bytesExpected += size;
    }
    m_planned = true;
    return {};
}

void AssetDownloadTask::resume()
{
    // Only a suspended task resumes; a running, canceling or completed one is left as it is.
    if (m_state != State::Suspended)
        return;
    auto session = m_session.lock();
    if (!session)
        return;
    m_state = State::Running;
    // Planning and the partial folder happen once, so a resume after suspend continues at
    // m_nextFile.
    if (!m_planned) {
        if (auto planned = plan(); !planned.ok()) {
            // Reported from the run loop, as every other outcome is.
            base::Error error = planned.error();
            m_pending = base::RunLoop::main().post(session, [this, error] { fail(error); });
            return;
        }
        // A hidden folder with a fresh uuid in its name under destinationFolder, one per task.
        m_partialFolder = session->configuration().destinationFolder + "/." + base::makeUuid() + ".partial";
        if (!base::FileManager::defaultManager().createDirectory(m_partialFolder, true)) {
            base::Error error = urlError(urlErrorCannotWriteToFile, "The download folder cannot be made: " + m_partialFolder, m_partialFolder);
            m_pending = base::RunLoop::main().post(session, [this, error] { fail(error); });
            return;
        }
    }
    scheduleNextFile();
}

void AssetDownloadTask::suspend()
{
    if (m_state != State::Running)
        return;
    // The pending copy is dropped, and resume() schedules that same file again with its full
    // delay.
    base::RunLoop::main().cancel(std::exchange(m_pending, 0));
    m_state = State::Suspended;
}

void AssetDownloadTask::cancel()
{
    // The state is set before the post, so a second cancel returns here, and a later resume or
    // suspend does nothing.
    if (m_state == State::Completed || m_state == State::Canceling)
        return;
    base::RunLoop::main().cancel(std::exchange(m_pending, 0));
    m_state = State::Canceling;
    auto session = m_session.lock();
    if (!session)
        return;
    // The failure is posted to the run loop; with no session left nothing is posted, and the
    // destructor removes the partial folder.
    base::RunLoop::main().post(session, [this] { fail(urlError(urlErrorCancelled, "The download was cancelled.", m_url)); });
}

void AssetDownloadTask::scheduleNextFile()
{
    auto session = m_session.lock();
    if (!session)
        return;
    // With every file copied, success is posted rather than run here, as every other outcome is.
    if (m_nextFile >= m_files.size()) {
        m_pending = base::RunLoop::main().post(session, [this] { succeed(); });
        return;
    }
    // The delay scales with the file's size, e.g. a 2,000,000-byte segment at 1,000,000 bytes per
    // second waits 2 s before it is copied.
    double seconds = static_cast<double>(m_files[m_nextFile].size) / session->configuration().bytesPerSecond;
    m_pending = base::RunLoop::main().postDelayed(seconds, session, [this] { copyNextFile(); });
}

void AssetDownloadTask::copyNextFile()
{
    // Cleared first because this call was the pending step; the check before rescheduling depends
    // on it.
    m_pending = 0;
    const File& file = m_files[m_nextFile];
    const auto& files = base::FileManager::defaultManager();
    std::string destination = m_partialFolder + "/" + file.relativePath;
    // A file in a subfolder, such as "hi/seg1.ts", needs that folder made inside the partial
    // folder first.
    if (!files.createDirectory(parentFolderOf(destination), true)) {
        fail(urlError(urlErrorCannotWriteToFile, "A file of the stream cannot be saved: " + destination, destination));
        return;
    }
    if (auto copied = copyStreamFile(file.source, m_root, destination, file.size); !copied.ok()) {
        base::Error error = copied.error();
        // A read failure on a file that is now absent is reported as a missing file rather than an
        // unreadable one.
        if (error.code == urlErrorFileDoesNotExist && detail::isAbsent(file.source))
            error = urlError(urlErrorFileDoesNotExist, "A file of the stream is missing: " + file.source, file.source);
        fail(std::move(error));
        return;
    }
    ++m_nextFile;
    m_bytesReceived += file.size;
    auto session = m_session.lock();
    if (auto delegate = session ? session->delegate() : nullptr)
        delegate->didLoadTimeRange(*session, *this, fractionCompleted() * m_duration, m_duration);
    // Scheduling only while still running with nothing pending keeps a suspend or cancel from the
    // delegate in force, and avoids a second schedule when the delegate suspended and then resumed
    // the task.
    if (m_state == State::Running && m_pending == 0)
        scheduleNextFile();
}

void AssetDownloadTask::succeed()
{
    m_pending = 0;
    auto session = m_session.lock();
    // With the session gone, the task is left as it is.
    if (!session)
        return;
    // The finished copy moves from its hidden partial name to a fresh uuid name.
    std::string location = session->configuration().destinationFolder + "/" + base::makeUuid();
    if (!base::FileManager::defaultManager().moveItem(m_partialFolder, location)) {
        fail(urlError(urlErrorCannotWriteToFile, "The download cannot be put in place: " + location, location));
        return;
    }
    // Cleared so that the destructor does not remove the finished download.
    m_partialFolder.clear();
    m_location = location;
    m_state = State::Completed;
    if (auto delegate = session->delegate())
        delegate->didFinishDownloadingTo(*session, *this, m_location);
    session->taskDidComplete(*this);
}

void AssetDownloadTask::fail(base::Error error)
{
    m_pending = 0;
    // Only the first outcome counts: e.g. when a planning failure and a cancel are both posted,
    // the second fail() finds Completed and returns.
    if (m_state == State::Completed)
        return;
    if (!m_partialFolder.empty())
        base::FileManager::defaultManager().removeItem(m_partialFolder);
    m_partialFolder.clear();
    // Stored before taskDidComplete so the delegate reads it through task.error().
    m_error = std::move(error);
    m_state = State::Completed;
    if (auto session = m_session.lock())
        session->taskDidComplete(*this);
}

} // namespace media
