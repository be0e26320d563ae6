#pragma once

// Inside the print layer: a painted picture's pixels written as a PNG quickly. Pictures are
// written at every step a journey or a demo reaches, so the encoder favours speed over the
// last bytes: each row filtered by its difference to the row above, and the runs that
// leaves written as back-references with deflate's fixed codes (zlib, opened as Cairo is
// on first use, gives the chunks' checksums). An opaque picture is written as RGB, one with
// any transparency as RGBA.

#include "platform/base/Error.h"

#include <cstdint>
#include <memory>
#include <string>

namespace print::detail {

// Pixels as a Cairo image surface holds them: 32-bit native-endian premultiplied ARGB
// rows `stride` bytes apart. Fails with an error naming the file when it cannot be written.
base::Result<void> writePremultipliedARGB(const uint8_t* pixels, int width, int height, int stride, const std::string& path);

// An opaque picture written as RGB as it is painted, a band of rows at a time from the top:
// the picture's pixels are never held whole. The rows come as writePremultipliedARGB takes
// them.
class OpaquePngStream {
public:
    OpaquePngStream(int width, int height, const std::string& path);
    ~OpaquePngStream();
    OpaquePngStream(const OpaquePngStream&) = delete;
    OpaquePngStream& operator=(const OpaquePngStream&) = delete;

    // The next `rows` rows, `stride` bytes apart. False, and nothing more is taken, when the
    // file could not be opened, at a pixel that is not opaque, or past the picture's height.
    bool add(const uint8_t* pixels, int stride, int rows);
    // Ends the file once every row has come; fails with errorCannotWrite otherwise, or when the
    // file could not be written.
    base::Result<void> finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace print::detail
