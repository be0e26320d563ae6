/*
 * Loads the four FFmpeg libraries once per process and fills an FFmpegLibrary table with their
 * functions, each library named by the major version of the headers it was compiled against.
 * load() walks the libraries in a fixed order, handing each one's symbol list to
 * openSharedLibrary. On the first failure it empties the whole table and records the reason.
 * ffmpegLibrary() keeps the result in a function-local static and turns a recorded reason into a
 * media error.
 */
#include "platform/media/FFmpegLibrary.h"

#include "platform/base/SharedLibrary.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswscale/version_major.h>
}

#include <string>
#include <utility>
#include <vector>

namespace media::detail {

namespace {

// The libraries the headers were written for: a table of these functions fits only them.
constexpr const char* libavutilName = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
// AV_STRINGIFY turns each major number into text, so a header major of N names "libavcodec.so.N".
constexpr const char* libavcodecName = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* libavformatName = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* libswscaleName = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

// An empty error marks success; on failure, library holds only null pointers.
struct Loaded {
    FFmpegLibrary library;
    std::string error;
};

// Stores each function's address into its slot of the table.
template <class Function>
base::LibrarySymbol symbol(const char* name, Function& into)
{
    // The slot's address is passed as void*, so openSharedLibrary can write the found address into
    // a field whose type comes from the header's declaration.
    return { name, static_cast<void*>(&into) };
}

Loaded load()
{
    Loaded loaded;
    FFmpegLibrary& f = loaded.library;
    const std::pair<const char*, std::vector<base::LibrarySymbol>> libraries[] = {
        { libavutilName,
            { symbol("av_log_set_level", f.av_log_set_level), symbol("av_strerror", f.av_strerror),
                symbol("av_dict_get", f.av_dict_get), symbol("av_dict_set", f.av_dict_set),
                symbol("av_dict_free", f.av_dict_free), symbol("av_malloc", f.av_malloc), symbol("av_free", f.av_free),
                symbol("av_freep", f.av_freep), symbol("av_frame_alloc", f.av_frame_alloc),
                symbol("av_frame_free", f.av_frame_free), symbol("av_frame_unref", f.av_frame_unref) } },
        { libavcodecName,
            { symbol("avcodec_get_name", f.avcodec_get_name), symbol("avcodec_find_decoder", f.avcodec_find_decoder),
                symbol("avcodec_alloc_context3", f.avcodec_alloc_context3),
                symbol("avcodec_free_context", f.avcodec_free_context), symbol("avcodec_open2", f.avcodec_open2),
                symbol("avcodec_send_packet", f.avcodec_send_packet),
                symbol("avcodec_receive_frame", f.avcodec_receive_frame),
                symbol("avcodec_parameters_to_context", f.avcodec_parameters_to_context),
                symbol("avcodec_flush_buffers", f.avcodec_flush_buffers),
                symbol("av_packet_alloc", f.av_packet_alloc), symbol("av_packet_free", f.av_packet_free),
                symbol("av_packet_unref", f.av_packet_unref) } },
        { libavformatName,
            { symbol("avio_alloc_context", f.avio_alloc_context), symbol("avio_context_free", f.avio_context_free),
                symbol("av_probe_input_buffer2", f.av_probe_input_buffer2),
                symbol("avformat_alloc_context", f.avformat_alloc_context),
                symbol("avformat_free_context", f.avformat_free_context),
                symbol("avformat_open_input", f.avformat_open_input),
                symbol("avformat_find_stream_info", f.avformat_find_stream_info),
                symbol("avformat_close_input", f.avformat_close_input), symbol("av_read_frame", f.av_read_frame),
                symbol("av_seek_frame", f.av_seek_frame) } },
        { libswscaleName,
            { symbol("sws_getContext", f.sws_getContext), symbol("sws_scale", f.sws_scale),
                symbol("sws_freeContext", f.sws_freeContext) } },
    };
    // Each library's symbols are resolved before the next library is opened. Slots already filled
    // for earlier libraries are wiped by the reset below, and av_log_set_level is called only once
    // every slot is filled.
    for (const auto& [name, symbols] : libraries) {
        std::string error;
        if (!base::openSharedLibrary(name, symbols, error)) {
            // The table is used all or not at all.
            loaded.library = {};
            loaded.error = "The media library cannot be used: " + error;
            return loaded;
        }
    }
    // FFmpeg logs every odd byte it meets to stderr; a file we reject is reported as an error.
    f.av_log_set_level(AV_LOG_QUIET);
    return loaded;
}

} // namespace

base::Result<const FFmpegLibrary*> ffmpegLibrary()
{
    // Initialised once under the language's thread-safe rule for local statics. A failed load is
    // kept too, so later calls return the same error without trying again.
    static const Loaded loaded = load();
    if (!loaded.error.empty())
        return mediaError(errorUnknown, loaded.error);
    return &loaded.library;
}

} // namespace media::detail
