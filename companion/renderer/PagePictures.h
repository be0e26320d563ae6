#pragma once

// The pictures of the chapters' pages on screen, decoded off the main thread.
//
// A chapter is laid out with each picture's box (the size the book asks for, or its file's
// header: EPUBPicture) before any pixel is read. When a page comes on screen the renderer asks
// for its pictures here: each is read by the one path rule and the still-picture limits
// (media::readStillImageInFolder) and decoded (print::DecodedPicture) on a worker, no larger
// than the page can show it, and the renderer hears on the main run loop when it is done. The
// painter draws what is decoded, a blank box for what is still decoding, and a picture's alt
// text in a frame where it cannot be drawn. Pictures of pages gone from the screen are let go.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/base/Dispatch.h"
#include "platform/print/Canvas.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace companion {

class PagePictures {
public:
    enum class State { Decoding, Ready, Failed };
    struct Entry {
        State state = State::Decoding;
        // Ready: the pixels.
        std::shared_ptr<const print::DecodedPicture> picture;
        // The output pixels the latest decoding was asked for (empty: whole).
        ui::Size asked;
    };

    PagePictures();

    // Starts decoding the picture on a worker, no larger than `shownPixels` (output pixels;
    // empty for whole), unless it is decoding or decoded already for a box at least that
    // large; `done` then runs on the main run loop, drawn or not. A picture asked for again
    // at a larger size (the reader zoomed in) is decoded again, unless what is held is all
    // the picture has: the one held stays until the new one is in (and stays if that one
    // cannot be decoded). A picture without a file in the book fails at once. Main thread.
    void request(const lectoro::EPUBPicture&, const ui::Size& shownPixels, std::function<void()> done);
    // What is known of a picture now; absent when it was not asked for (or let go). Any thread.
    std::optional<Entry> find(const lectoro::EPUBPicture&) const;
    // Lets go of every picture but those named (by key()); a decoding under way finishes
    // unseen.
    void keepOnly(const std::unordered_set<std::string>& keys);
    // Blocks until every decoding asked for has finished (a picture of the screen taken
    // now shows them all). Main thread.
    void waitForDecoding() const;

    static std::string key(const lectoro::EPUBPicture&);

    // Where the pictures are decoded: one after another on the workers, unless a test holds
    // them back to see a page before its pictures are in. The queue must outlive the decoding.
    void setQueue(base::DispatchQueue& queue) { m_queue = &queue; }

private:
    struct Shared {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
        // A decoding writes its answer only while its entry is the one it was started for.
        std::unordered_map<std::string, uint64_t> tokens;
        uint64_t nextToken = 1;
    };
    std::shared_ptr<Shared> m_shared;
    base::DispatchGroup m_decoding;
    // One picture at a time: a page of them decoded side by side would hold each picture's
    // decoder and its rows at once, and the first on the page comes first.
    base::SerialQueue m_serial { "lectoro.pictures.decode" };
    base::DispatchQueue* m_queue = &m_serial;
};

} // namespace companion
