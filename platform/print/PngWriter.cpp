#include "platform/print/PngWriter.h"

#include "platform/base/Dispatch.h"
#include "platform/base/SharedLibrary.h"
#include "platform/print/ViewPainter.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace print::detail {

// Named, not anonymous, for the types a stream written a band at a time (OpaquePngStream)
// holds: its file and its deflater.
namespace png {

struct Zlib {
    decltype(&::crc32) crc32 = nullptr;
};

} // namespace png

namespace {

using png::Zlib;

const Zlib* zlib(std::string& error)
{
    static std::string failure;
    static const std::optional<Zlib> library = []() -> std::optional<Zlib> {
        Zlib functions;
        std::vector<base::LibrarySymbol> symbols { { "crc32", &functions.crc32 } };
        if (!base::openSharedLibrary("libz.so.1", symbols, failure))
            return std::nullopt;
        return functions;
    }();
    if (!library)
        error = failure;
    return library ? &*library : nullptr;
}

void appendBigEndian(std::string& out, uint32_t value)
{
    const char bytes[4] = { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value) };
    out.append(bytes, 4);
}

} // namespace

namespace png {

// The file a picture goes into, a chunk at a time; a failed write is remembered, not retried.
class ChunkFile {
public:
    ChunkFile(const Zlib& z, const std::string& path)
        : m_z(z)
        , m_file(std::fopen(path.c_str(), "wb"), &std::fclose)
    {
    }

    bool opened() const { return m_file != nullptr; }

    void write(std::string_view bytes)
    {
        m_ok = m_ok && std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) == bytes.size();
    }

    void writeChunk(const char type[4], std::string_view data)
    {
        std::string head;
        appendBigEndian(head, static_cast<uint32_t>(data.size()));
        head.append(type, 4);
        write(head);
        write(data);
        uLong crc = m_z.crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        // (zlib reads a null buffer as a request for the starting value.)
        if (!data.empty())
            crc = m_z.crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        std::string tail;
        appendBigEndian(tail, static_cast<uint32_t>(crc));
        write(tail);
    }

    bool finish() { return m_ok && std::fflush(m_file.get()) == 0; }

private:
    const Zlib& m_z;
    std::unique_ptr<FILE, int (*)(FILE*)> m_file;
    bool m_ok = true;
};

} // namespace png

namespace {

using png::ChunkFile;

// The channels a premultiplied pixel stands for, back at full strength.
inline uint8_t unpremultiply(uint32_t channel, uint32_t alpha)
{
    return static_cast<uint8_t>((channel * 255 + alpha / 2) / alpha);
}

// One row as the PNG holds it, unfiltered: RGB or RGBA bytes.
void convertRow(const uint32_t* row, int width, bool withAlpha, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        uint32_t pixel = row[x];
        uint32_t alpha = pixel >> 24;
        uint32_t red = (pixel >> 16) & 0xFF;
        uint32_t green = (pixel >> 8) & 0xFF;
        uint32_t blue = pixel & 0xFF;
        if (alpha != 0xFF && alpha != 0) {
            red = unpremultiply(red, alpha);
            green = unpremultiply(green, alpha);
            blue = unpremultiply(blue, alpha);
        }
        *out++ = static_cast<uint8_t>(red);
        *out++ = static_cast<uint8_t>(green);
        *out++ = static_cast<uint8_t>(blue);
        if (withAlpha)
            *out++ = static_cast<uint8_t>(alpha);
    }
}

inline uint64_t load64(const uint32_t* pixels)
{
    uint64_t word;
    std::memcpy(&word, pixels, 8);
    return word;
}

// The three channel differences of one opaque pixel to the one above, taken from the
// bytewise difference of the two: red, green, blue in the PNG's order.
inline void putDifference(uint32_t difference, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(difference >> 16);
    out[1] = static_cast<uint8_t>(difference >> 8);
    out[2] = static_cast<uint8_t>(difference);
}

// A row of an opaque picture filtered "up" as RGB: each byte the channel's difference to the
// pixel above, with no row above for the first. An opaque pixel is its own colour (nothing
// to unpremultiply), so the difference of two pixels is the bytewise difference of their
// words, and a pixel the same as the one above gives zeros without a look at its channels.
// False, with the row half written, at the first pixel that is not opaque: one that repeats
// the pixel above is as opaque as that one, so every pixel is checked once.
bool filterOpaqueRow(const uint32_t* row, const uint32_t* above, int width, uint8_t* out)
{
    constexpr uint64_t opaquePair = 0xFF000000FF000000ull;
    if (!above) {
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF)
                return false;
            putDifference(row[x], out + 3 * x);
        }
        return true;
    }
    // Bytes subtracted eight at a time without borrows between them.
    constexpr uint64_t high = 0x8080808080808080ull;
    auto putPair = [&](int at) {
        uint64_t pair = load64(row + at);
        uint64_t pairAbove = load64(above + at);
        if (pair == pairAbove) {
            std::memset(out + 3 * at, 0, 6);
            return true;
        }
        if ((pair & opaquePair) != opaquePair)
            return false;
        uint64_t difference = ((pair | high) - (pairAbove & ~high)) ^ ((pair ^ ~pairAbove) & high);
        putDifference(static_cast<uint32_t>(difference), out + 3 * at);
        putDifference(static_cast<uint32_t>(difference >> 32), out + 3 * at + 3);
        return true;
    };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        // Four pixels the same as above, the most common case by far on a page, at once.
        if (load64(row + x) == load64(above + x) && load64(row + x + 2) == load64(above + x + 2)) {
            std::memset(out + 3 * x, 0, 12);
            continue;
        }
        if (!putPair(x) || !putPair(x + 2))
            return false;
    }
    for (; x + 2 <= width; x += 2) {
        if (!putPair(x))
            return false;
    }
    if (x < width) {
        if ((row[x] >> 24) != 0xFF)
            return false;
        uint32_t difference = 0;
        for (int shift = 0; shift < 24; shift += 8)
            difference |= (((row[x] >> shift) - (above[x] >> shift)) & 0xFFu) << shift;
        putDifference(difference, out + 3 * x);
    }
    return true;
}

} // namespace

namespace png {

// A part of a zlib stream: one deflate block with the fixed codes, where every run of a
// repeated byte becomes one literal and back-references at distance 1, and every other byte
// a literal. A filtered screen is mostly such runs, so this is several times quicker than
// zlib's own run-length mode on it, for files a little larger; any inflater reads it. A
// stream is one part, or two made apart (the first with the stream's header, ending on a
// whole byte, and the last) and put together with their sums combined (combinedAdler()).
class RunDeflater {
public:
    using Sink = std::function<void(std::string_view)>;

    // The part goes out to `sink` about `chunkBytes` at a time, through one buffer: a
    // picture's megabytes of compressed data are never held, so never paged in. No call adds
    // more than `mostBytesAdded` at once.
    RunDeflater(Sink sink, size_t chunkBytes, size_t mostBytesAdded, bool first, bool last)
        : m_sink(std::move(sink))
        , m_chunkBytes(chunkBytes)
        , m_last(last)
    {
        // Codes take at most nine bits a byte (the widest literal): the call that fills a
        // chunk fits in the room kept beside it.
        m_buffer.resize(chunkBytes + mostBytesAdded * 9 / 8 + 64);
        m_out = m_buffer.data();
        if (first) {
            *m_out++ = 0x78;
            *m_out++ = 0x01;
        }
        Bits bits { m_bits, m_bitCount, m_out };
        bits.put({ last ? 1u : 0u, 1 }); // the last block, or not
        bits.put({ 1, 2 }); // fixed codes
        bits.saveTo(m_bits, m_bitCount, m_out);
    }

    // The Adler-32 of the bytes added so far.
    uint32_t adler() const { return (m_s2 << 16) | m_s1; }

    void add(const uint8_t* bytes, size_t count)
    {
        // The bit store, the output and the sums in locals for the loop: written through a
        // byte pointer, members would be read back from memory after every store.
        Bits bits { m_bits, m_bitCount, m_out };
        const Code* literals = literalCodes().data();
        // The Adler-32 sums, kept in 64 bits across the call and reduced once at its end:
        // a call's bytes cannot carry them past 2^41.
        uint64_t s1 = m_s1;
        uint64_t s2 = m_s2;
        const uint8_t* at = bytes;
        const uint8_t* end = bytes + count;
        const Code* triples = literalTriples().data();
        while (at < end) {
            const uint8_t value = *at;
            const size_t left = static_cast<size_t>(end - at);
            if (left == 1 || at[1] != value) {
                bits.put(literals[value]);
                s1 += value;
                s2 += s1;
                ++at;
                continue;
            }
            // A grey pixel that differs from the one above differs by the same in all three
            // channels: on a page of text most bytes that are not zeros come three alike.
            if (left >= 3 && at[2] == value && (left == 3 || at[3] != value)) {
                bits.put(triples[value]);
                s2 += 3 * s1 + 6 * static_cast<uint64_t>(value);
                s1 += 3 * static_cast<uint64_t>(value);
                at += 3;
                continue;
            }
            const size_t run = runLength(at, left);
            bits.put(literals[value]);
            putRepeats(bits, value, run - 1);
            // `run` bytes of `value` at once: s1 grows by each, s2 by each s1 on the way.
            s2 += run * s1 + static_cast<uint64_t>(value) * run * (run + 1) / 2;
            s1 += static_cast<uint64_t>(value) * run;
            at += run;
        }
        m_s1 = static_cast<uint32_t>(s1 % adlerModulus);
        m_s2 = static_cast<uint32_t>(s2 % adlerModulus);
        bits.saveTo(m_bits, m_bitCount, m_out);
        drainIfFull();
    }

    // A filtered row that repeats the one above: its filter byte and then only zeros.
    void addRepeatedRow(uint8_t filter, size_t zeros)
    {
        uint8_t first[2] = { filter, 0 };
        add(first, 2);
        Bits bits { m_bits, m_bitCount, m_out };
        putRepeats(bits, 0, zeros - 1);
        bits.saveTo(m_bits, m_bitCount, m_out);
        // Zeros leave the first sum as it is and add it to the second once each.
        m_s2 = static_cast<uint32_t>((m_s2 + (zeros - 1) % adlerModulus * m_s1) % adlerModulus);
        drainIfFull();
    }

    // Ends the block on a whole byte: the stream's last block padded, another followed by an
    // empty stored block (three bits, the padding and its length, 0 and its complement), so
    // the next part starts its block on the byte after. The sum is left to the caller.
    void finish()
    {
        Bits bits { m_bits, m_bitCount, m_out };
        bits.put({ 0, 7 }); // the end of the block: code 256, seven zero bits
        if (!m_last)
            bits.put({ 0, 3 }); // not the last block, stored
        if (bits.count % 8 > 0)
            bits.put({ 0, 8 - bits.count % 8 });
        bits.saveTo(m_bits, m_bitCount, m_out);
        while (m_bitCount >= 8) {
            *m_out++ = static_cast<uint8_t>(m_bits);
            m_bits >>= 8;
            m_bitCount -= 8;
        }
        if (!m_last) {
            for (uint8_t byte : { 0x00, 0x00, 0xFF, 0xFF })
                *m_out++ = byte;
        }
        writeOut();
    }

    // The Adler-32 of two parts' bytes one after the other, from each part's own sum and the
    // second's length.
    static uint32_t combinedAdler(uint32_t first, uint32_t second, uint64_t secondLength)
    {
        const uint64_t s1First = first & 0xFFFF;
        const uint64_t s2First = first >> 16;
        const uint64_t s1 = (s1First + (second & 0xFFFF) + adlerModulus - 1) % adlerModulus;
        // Each byte of the second part adds to the second sum what the first part's bytes
        // added to the first sum (its own sum starts at 1, not at the first part's).
        const uint64_t s2 = (s2First + (second >> 16) + secondLength % adlerModulus * ((s1First + adlerModulus - 1) % adlerModulus))
            % adlerModulus;
        return static_cast<uint32_t>(s2 << 16 | s1);
    }

private:
    static constexpr uint64_t adlerModulus = 65521;

    // Bits ready to go out, lowest first: a Huffman code already reversed (deflate writes
    // codes from their top bit), with any extra bits and the distance code after it.
    struct Code {
        uint32_t bits = 0;
        int length = 0;
    };

    // Codes are at most 31 bits, so the 64-bit store never overflows before a flush; whole
    // words go out at once, as a picture is a million codes.
    struct Bits {
        uint64_t held;
        int count;
        uint8_t* out;

        void put(Code code)
        {
            held |= static_cast<uint64_t>(code.bits) << count;
            count += code.length;
            if (count >= 32) {
                const uint8_t word[4] = { static_cast<uint8_t>(held), static_cast<uint8_t>(held >> 8),
                    static_cast<uint8_t>(held >> 16), static_cast<uint8_t>(held >> 24) };
                std::memcpy(out, word, 4);
                out += 4;
                held >>= 32;
                count -= 32;
            }
        }

        void saveTo(uint64_t& heldTo, int& countTo, uint8_t*& outTo) const
        {
            heldTo = held;
            countTo = count;
            outTo = out;
        }
    };

    // How many bytes from the first repeat it, a word at a time where it can.
    static size_t runLength(const uint8_t* bytes, size_t count)
    {
        const uint64_t pattern = 0x0101010101010101ull * bytes[0];
        size_t run = 1;
        while (run + 8 <= count) {
            uint64_t word;
            std::memcpy(&word, bytes + run, 8);
            if (word != pattern) {
                // The first byte that differs, where the first in memory is the lowest.
                if constexpr (std::endian::native == std::endian::little)
                    return run + static_cast<size_t>(std::countr_zero(word ^ pattern) / 8);
                break;
            }
            run += 8;
        }
        while (run < count && bytes[run] == bytes[0])
            ++run;
        return run;
    }

    static uint32_t reversed(uint32_t code, int length)
    {
        uint32_t out = 0;
        for (int bit = 0; bit < length; ++bit)
            out |= ((code >> bit) & 1u) << (length - 1 - bit);
        return out;
    }

    static const std::array<Code, 256>& literalCodes()
    {
        static const auto table = [] {
            std::array<Code, 256> codes;
            for (uint32_t value = 0; value < 256; ++value)
                codes[value] = value < 144 ? Code { reversed(0x30u + value, 8), 8 } : Code { reversed(0x190u + value - 144u, 9), 9 };
            return codes;
        }();
        return table;
    }

    // Three literals of the index's value in one code (27 bits at most).
    static const std::array<Code, 256>& literalTriples()
    {
        static const auto table = [] {
            std::array<Code, 256> codes;
            for (size_t value = 0; value < 256; ++value) {
                const Code one = literalCodes()[value];
                codes[value] = Code { one.bits | one.bits << one.length | one.bits << 2 * one.length, 3 * one.length };
            }
            return codes;
        }();
        return table;
    }

    // A back-reference of the index's length (3 to 258) at distance 1.
    static const std::array<Code, 259>& lengthCodes()
    {
        static const auto table = [] {
            static constexpr uint16_t bases[29] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51,
                59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
            static constexpr uint8_t extra[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                4, 5, 5, 5, 5, 0 };
            std::array<Code, 259> codes {};
            for (uint32_t length = 3; length <= 258; ++length) {
                int index = 28;
                while (bases[index] > length)
                    --index;
                uint32_t symbol = 257u + static_cast<uint32_t>(index);
                Code code = symbol < 280 ? Code { reversed(symbol - 256u, 7), 7 } : Code { reversed(0xC0u + symbol - 280u, 8), 8 };
                code.bits |= (length - bases[index]) << code.length;
                code.length += extra[index];
                code.length += 5; // distance 1 is the distance code 0, five zero bits
                codes[length] = code;
            }
            return codes;
        }();
        return table;
    }

    // `count` more of the byte just written: back-references, with literals for a tail too
    // short for one.
    static void putRepeats(Bits& bits, uint8_t value, size_t count)
    {
        const Code* lengths = lengthCodes().data();
        while (count >= 258) {
            bits.put(lengths[258]);
            count -= 258;
        }
        if (count >= 3) {
            bits.put(lengths[count]);
            return;
        }
        const Code* literals = literalCodes().data();
        for (; count > 0; --count)
            bits.put(literals[value]);
    }

    // Whole bytes out as a chunk once there are enough; the bits of a byte not yet whole stay.
    void drainIfFull()
    {
        if (static_cast<size_t>(m_out - m_buffer.data()) >= m_chunkBytes)
            writeOut();
    }

    void writeOut()
    {
        m_sink(std::string_view(reinterpret_cast<const char*>(m_buffer.data()), static_cast<size_t>(m_out - m_buffer.data())));
        m_out = m_buffer.data();
    }

    Sink m_sink;
    size_t m_chunkBytes;
    bool m_last;
    std::vector<uint8_t> m_buffer;
    uint8_t* m_out = nullptr;
    uint64_t m_bits = 0;
    int m_bitCount = 0;
    uint32_t m_s1 = 1;
    uint32_t m_s2 = 0;
};

} // namespace png

namespace {

using png::RunDeflater;

enum class Outcome { Written, NotOpaque, CannotWrite };

// Rows [first, end) of a picture, filtered "up" (each byte's difference to the byte above: a
// screen's rows repeat much of the one above, which leaves long runs of zeros) into the
// deflater, as RGB when `opaque` or as RGBA. False, with the rows half written, at the first
// pixel of an RGB picture that is not opaque, or when `stop` is set (checked every row).
// `aboveFirst` is the row above `first` (by default the one before it in `pixels`; null for
// the picture's first row).
bool encodeRows(const uint8_t* pixels, int width, int stride, int first, int end, bool opaque, RunDeflater& deflater,
    const std::atomic<bool>* stop = nullptr, std::optional<const uint32_t*> aboveFirst = std::nullopt)
{
    const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
    auto rowAt = [&](int y) { return reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride); };
    const uint32_t* firstAbove = aboveFirst ? *aboveFirst : (first > 0 ? rowAt(first - 1) : nullptr);
    auto above = [&](int y) { return y == first ? firstAbove : rowAt(y - 1); };
    std::vector<uint8_t> previous(opaque ? 0 : rowBytes, 0);
    std::vector<uint8_t> current(opaque ? 0 : rowBytes);
    if (!opaque && firstAbove)
        convertRow(firstAbove, width, true, previous.data());
    std::vector<uint8_t> filtered(rowBytes + 1);
    filtered[0] = 2;
    uint8_t* out = filtered.data() + 1;
    const size_t sourceBytes = static_cast<size_t>(width) * 4;
    for (int y = first; y < end; ++y) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const uint32_t* rowAbove = above(y);
        if (rowAbove && std::memcmp(rowAt(y), rowAbove, sourceBytes) == 0) {
            // The same pixels as the row above: nothing to convert, nothing differs.
            deflater.addRepeatedRow(filtered[0], rowBytes);
            continue;
        }
        if (opaque) {
            if (!filterOpaqueRow(rowAt(y), rowAbove, width, out))
                return false;
        } else {
            convertRow(rowAt(y), width, true, current.data());
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = static_cast<uint8_t>(current[i] - previous[i]);
            previous.swap(current);
        }
        deflater.add(filtered.data(), filtered.size());
    }
    return true;
}

// The lower part of a picture's rows, deflated on a worker while the caller deflates the upper
// part. Whoever claims it first encodes it: a caller that finds it unclaimed when its own part
// is done encodes it itself, so it never waits for a worker busy elsewhere.
struct LowerPart {
    std::atomic<bool> claimed { false };
    std::atomic<bool> stop { false };
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool encoded = false;
    std::string bytes;
    uint32_t adler = 1;

    void encode(const uint8_t* pixels, int width, int stride, int first, int end, bool opaque, size_t chunkBytes)
    {
        if (claimed.exchange(true))
            return;
        const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
        RunDeflater deflater([this](std::string_view part) { bytes.append(part); }, chunkBytes, rowBytes + 1, false, true);
        bool ok = encodeRows(pixels, width, stride, first, end, opaque, deflater, &stop);
        if (ok)
            deflater.finish();
        std::lock_guard lock(mutex);
        encoded = ok;
        adler = deflater.adler();
        done = true;
        finished.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
};

// The file's signature and header: 8 bits a channel, truecolour (with alpha or without),
// deflate, adaptive filtering, no interlace.
void writeHeader(ChunkFile& file, int width, int height, bool opaque)
{
    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    const char rest[5] = { 8, static_cast<char>(opaque ? 2 : 6), 0, 0, 0 };
    header.append(rest, 5);
    file.write(std::string_view("\x89PNG\r\n\x1a\n", 8));
    file.writeChunk("IHDR", header);
}

// Below this a picture is deflated in one part: a worker's hand-over costs more than it saves.
constexpr size_t fewestPixelsToSplit = size_t { 1 } << 20;

// The picture written as RGB when `opaque`, which stops at the first pixel that is not
// (the caller writes the file again as RGBA then), or as RGBA.
Outcome writeFile(const Zlib& z, const uint8_t* pixels, int width, int height, int stride, bool opaque, const std::string& path)
{
    const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
    constexpr size_t chunkBytes = 128 * 1024;

    ChunkFile file(z, path);
    if (!file.opened())
        return Outcome::CannotWrite;
    writeHeader(file, width, height, opaque);

    auto toFile = [&file](std::string_view part) { file.writeChunk("IDAT", part); };
    // A large picture is deflated in two parts at once, the lower half on a worker; the
    // stream is the same whichever thread makes it.
    const bool split = static_cast<size_t>(width) * static_cast<size_t>(height) >= fewestPixelsToSplit && height >= 2;
    const int middle = split ? height / 2 : height;
    std::shared_ptr<LowerPart> lower;
    if (split) {
        lower = std::make_shared<LowerPart>();
        base::globalQueue().async([lower, pixels, width, stride, middle, height, opaque] {
            lower->encode(pixels, width, stride, middle, height, opaque, chunkBytes);
        });
    }
    RunDeflater upper(toFile, chunkBytes, rowBytes + 1, true, !split);
    bool ok = encodeRows(pixels, width, stride, 0, middle, opaque, upper);
    if (lower) {
        // Not opaque above: the part below is not wanted, and may stop.
        if (!ok)
            lower->stop = true;
        lower->encode(pixels, width, stride, middle, height, opaque, chunkBytes);
        lower->wait();
        ok = ok && lower->encoded;
    }
    if (!ok)
        return Outcome::NotOpaque;
    upper.finish();
    uint32_t adler = upper.adler();
    std::string tail;
    if (lower) {
        std::string_view below = lower->bytes;
        for (; below.size() > chunkBytes; below.remove_prefix(chunkBytes))
            toFile(below.substr(0, chunkBytes));
        tail = below;
        adler = RunDeflater::combinedAdler(adler, lower->adler,
            static_cast<uint64_t>(height - middle) * (rowBytes + 1));
    }
    appendBigEndian(tail, adler);
    toFile(tail);
    file.writeChunk("IEND", {});
    return file.finish() ? Outcome::Written : Outcome::CannotWrite;
}

} // namespace

struct OpaquePngStream::State {
    State(const png::Zlib& z, int width, int height, const std::string& path)
        : width(width)
        , height(height)
        , file(z, path)
        , deflater([this](std::string_view part) { file.writeChunk("IDAT", part); }, 128 * 1024,
              static_cast<size_t>(width) * 3 + 1, true, true)
        , lastRow(static_cast<size_t>(width))
    {
    }

    int width;
    int height;
    png::ChunkFile file;
    png::RunDeflater deflater;
    // The band before's last row: the next band's first row is filtered by it.
    std::vector<uint32_t> lastRow;
    int rowsDone = 0;
};

OpaquePngStream::OpaquePngStream(int width, int height, const std::string& path)
{
    std::string unavailable;
    const Zlib* z = zlib(unavailable);
    if (!z || width <= 0 || height <= 0)
        return;
    m_state = std::make_unique<State>(*z, width, height, path);
    if (!m_state->file.opened()) {
        m_state.reset();
        return;
    }
    writeHeader(m_state->file, width, height, true);
}

OpaquePngStream::~OpaquePngStream() = default;

bool OpaquePngStream::add(const uint8_t* pixels, int stride, int rows)
{
    State* state = m_state.get();
    if (!state || rows <= 0 || state->rowsDone + rows > state->height)
        return false;
    const uint32_t* above = state->rowsDone > 0 ? state->lastRow.data() : nullptr;
    if (!encodeRows(pixels, state->width, stride, 0, rows, true, state->deflater, nullptr, above)) {
        // The file is closed at once, what it buffered written: the caller writes the picture
        // again to the same path, and a late flush of this one would land in that file.
        m_state.reset();
        return false;
    }
    std::memcpy(state->lastRow.data(), pixels + static_cast<size_t>(rows - 1) * static_cast<size_t>(stride),
        state->lastRow.size() * sizeof(uint32_t));
    state->rowsDone += rows;
    return true;
}

base::Result<void> OpaquePngStream::finish()
{
    State* state = m_state.get();
    if (state && state->rowsDone == state->height) {
        state->deflater.finish();
        std::string tail;
        appendBigEndian(tail, state->deflater.adler());
        state->file.writeChunk("IDAT", tail);
        state->file.writeChunk("IEND", {});
        if (state->file.finish())
            return {};
    }
    return base::Error::make(imageErrorDomain, errorCannotWrite, "Could not write the picture.");
}

base::Result<void> writePremultipliedARGB(const uint8_t* pixels, int width, int height, int stride, const std::string& path)
{
    std::string unavailable;
    const Zlib* z = zlib(unavailable);
    if (!z)
        return base::Error::make(imageErrorDomain, errorCannotWrite, "Pictures cannot be written: " + unavailable);
    if (width <= 0 || height <= 0)
        return base::Error::make(imageErrorDomain, errorNothingToDraw, "There is no size to draw.");
    // A painted screen is opaque, so it is written as RGB straight away, with no pass over
    // the pixels beforehand to find out; one that turns out not to be is written again.
    Outcome outcome = writeFile(*z, pixels, width, height, stride, true, path);
    if (outcome == Outcome::NotOpaque)
        outcome = writeFile(*z, pixels, width, height, stride, false, path);
    if (outcome != Outcome::Written)
        return base::Error::make(imageErrorDomain, errorCannotWrite, "Could not write \"" + path + "\".");
    return {};
}

} // namespace print::detail
