#include "platform/print/PictureBands.h"

#include "platform/base/Dispatch.h"
#include "platform/base/FreshMemory.h"
#include "platform/print/CairoLibrary.h"
#include "platform/print/PngWriter.h"
#include "platform/print/ViewPainter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace print::detail {

namespace {

// Rows played back at once, and how many bands are held: the one being played while the one
// before is encoded. Two bands of a pad's screen are 1.5 MB, below a huge page, so their
// memory is asked for in one call and never as huge pages that would be cleared whole.
constexpr int bandRows = 128;
constexpr int bandsHeld = 2;

// The bands of one picture, played in order on the caller and encoded in order by whichever
// thread comes first (a worker, or the caller when it has nothing to play).
struct Bands {
    Bands(int width, int height, const std::string& path)
        : width(width)
        , height(height)
        , stride(width * 4)
        , count((height + bandRows - 1) / bandRows)
        , memory(static_cast<size_t>(width) * 4 * static_cast<size_t>(bandRows) * bandsHeld)
        , stream(width, height, path)
    {
        if (memory.data())
            base::prefaultPages(memory.data(), static_cast<size_t>(stride) * static_cast<size_t>(bandRows) * bandsHeld);
    }

    uint8_t* band(int index) const
    {
        return memory.data() + static_cast<size_t>(index % bandsHeld) * static_cast<size_t>(stride) * bandRows;
    }
    int rowsOf(int index) const { return std::min(bandRows, height - index * bandRows); }

    // Encodes the bands played and not yet encoded, unless another thread is at it already.
    void encodeWaiting()
    {
        std::unique_lock lock(mutex);
        if (encoding)
            return;
        encoding = true;
        while (encoded < played && !failed) {
            const int index = encoded;
            lock.unlock();
            const bool ok = stream.add(band(index), stride, rowsOf(index));
            lock.lock();
            failed = failed || !ok;
            ++encoded;
            changed.notify_all();
        }
        encoding = false;
        changed.notify_all();
    }

    // Waits until the first `bandsDone` bands are encoded, encoding on this thread when no one
    // else is; false once a band has failed.
    bool waitUntilEncoded(int bandsDone)
    {
        std::unique_lock lock(mutex);
        while (!failed && encoded < bandsDone) {
            if (!encoding && encoded < played) {
                lock.unlock();
                encodeWaiting();
                lock.lock();
                continue;
            }
            changed.wait(lock);
        }
        return !failed;
    }

    const int width;
    const int height;
    const int stride;
    const int count;
    base::FreshBlock memory;
    OpaquePngStream stream;
    std::mutex mutex;
    std::condition_variable changed;
    int played = 0;
    int encoded = 0;
    bool encoding = false;
    bool failed = false;
};

} // namespace

std::optional<base::Result<void>> writeRecordingInBands(cairo_surface_t* recording, int width, int height,
    const std::string& path)
{
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;
    using ContextPtr = std::unique_ptr<cairo_t, decltype(&::cairo_destroy)>;
    // Shared with the workers that encode: one may still hold it, with nothing left to do,
    // after the picture is written.
    auto bands = std::make_shared<Bands>(width, height, path);
    if (!bands->memory.data())
        return base::Error::make(imageErrorDomain, errorCannotWrite, "There is no memory for the picture.");
    for (int index = 0; index < bands->count; ++index) {
        // The band that used this memory before is encoded first.
        if (!bands->waitUntilEncoded(index - bandsHeld + 1))
            return std::nullopt;
        SurfacePtr band(cairo.cairo_image_surface_create_for_data(bands->band(index), CAIRO_FORMAT_ARGB32, width,
                            bands->rowsOf(index), bands->stride),
            cairoLibrary().cairo_surface_destroy);
        {
            ContextPtr cr(cairo.cairo_create(band.get()), cairoLibrary().cairo_destroy);
            // Every pixel of the band is the recording's: nothing of the band before shows.
            cairo.cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            cairo.cairo_set_source_surface(cr.get(), recording, 0, -static_cast<double>(index) * bandRows);
            cairo.cairo_paint(cr.get());
            if (cairo.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
                std::lock_guard lock(bands->mutex);
                bands->failed = true;
                return base::Error::make(imageErrorDomain, errorCannotWrite, cairo.cairo_status_to_string(cairo.cairo_status(cr.get())));
            }
        }
        cairo.cairo_surface_flush(band.get());
        {
            std::lock_guard lock(bands->mutex);
            ++bands->played;
        }
        base::globalQueue().async([bands] { bands->encodeWaiting(); });
    }
    // The last bands: encoded here unless a worker is at them.
    if (!bands->waitUntilEncoded(bands->count))
        return std::nullopt;
    return bands->stream.finish();
}

} // namespace print::detail
