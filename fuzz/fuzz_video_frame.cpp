// Reads the input as a video and as subtitles of a book, as the player's picture does: the
// first byte picks the file's name (its extension guides some demuxers) and the moment asked
// for, the rest is the file. The book also holds a FIFO and a link to a file outside it.
//
// Reading may fail, never crash, hang or open anything but regular files of the book. A
// picture that is read keeps its promises: its size within the limits, a pixel for each place,
// every pixel opaque, its time finite and not negative. Cues are finite, in order of start, each
// ending after it starts, and no more than the limit allows.

#include "platform/media/VideoFrame.h"

#include "FuzzArchive.h"
#include "FuzzMedia.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const fs::path& book()
{
    static const fs::path folder = [] {
        fs::path root = fuzzarchive::makeScratch("fuzz-video-frame");
        fs::create_directories(root / "book");
        fs::create_directories(root / "outside");
        std::ofstream(root / "outside/secret.ts", std::ios::binary) << fuzzmedia::silentWav(8000);
        fs::create_symlink(root / "outside/secret.ts", root / "book/secret.ts");
        if (::mkfifo((root / "book/pipe.ts").c_str(), 0600) != 0)
            std::abort();
        fuzzmedia::abortWhenAFileOutsideIsOpened();
        return root / "book";
    }();
    return folder;
}

constexpr const char* fileNames[] = { "a.ts", "a.mp4", "a.mkv", "a.vtt", "a.srt", "secret.ts", "pipe.ts" };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const fs::path& folder = book();
    const std::string name = fileNames[data[0] % std::size(fileNames)];
    const bool ours = name != "secret.ts" && name != "pipe.ts";
    const fs::path path = folder / name;
    if (ours)
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    media::AssetLimits limits;
    limits.maxProbeBytes = 64 * 1024;
    limits.maxBytesReadPerFile = 256 * 1024;
    limits.maxMediaDuration = 3600;
    limits.maxVideoSide = 1024;
    limits.maxVideoPixels = 256 * 256;
    limits.maxFramesDecodedPerPicture = 60;
    limits.maxCuesPerFile = 256;
    auto frame = media::readVideoFrame(folder.string(), name, (data[0] >> 3) * 0.5, limits);
    if (frame.ok()) {
        if (frame->width <= 0 || frame->height <= 0 || frame->width > limits.maxVideoSide || frame->height > limits.maxVideoSide
            || static_cast<int64_t>(frame->width) * frame->height > limits.maxVideoPixels
            || frame->pixels.size() != static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height)
            || !fuzzmedia::bounded(frame->time, limits.maxMediaDuration))
            std::abort();
        for (uint32_t pixel : frame->pixels) {
            if (pixel >> 24 != 0xFF)
                std::abort();
        }
    }
    auto cues = media::readSubtitleCues(folder.string(), name, limits);
    if (cues.ok()) {
        if (cues->size() > limits.maxCuesPerFile)
            std::abort();
        double start = 0;
        for (const auto& cue : *cues) {
            if (!fuzzmedia::bounded(cue.start, limits.maxMediaDuration) || !fuzzmedia::bounded(cue.end, limits.maxMediaDuration)
                || cue.end <= cue.start || cue.start < start || cue.text.empty())
                std::abort();
            start = cue.start;
        }
    }
    if (ours) {
        std::error_code error;
        fs::remove(path, error);
    }
    return 0;
}
