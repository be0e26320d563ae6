#include "platform/base/FreshMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

// A block is as long as asked, zeroed throughout (a picture painted into it starts clear),
// and writable to its last byte: sizes below, at and past a huge page, and one not a whole
// number of pages, which fits in the block before it and so is that block written over.
TEST(FreshBlock, IsZeroedAndWritableToItsEnd)
{
    for (size_t bytes : { size_t { 4096 }, size_t { 2 } << 20, size_t { 12'582'912 }, size_t { 3'000'001 } }) {
        SCOPED_TRACE(bytes);
        FreshBlock block(bytes);
        ASSERT_NE(block.data(), nullptr);
        EXPECT_TRUE(std::all_of(block.data(), block.data() + bytes, [](unsigned char byte) { return byte == 0; }));
        std::memset(block.data(), 0xA5, bytes);
        EXPECT_EQ(block.data()[bytes - 1], 0xA5);
    }
    EXPECT_EQ(FreshBlock(0).data(), nullptr);
}

// A list done growing keeps what it holds: a small one shrunk to it, a large one (its spare
// pages given back, not copied) in its own block still, written past its end again as new.
TEST(GiveBackSpareRoom, KeepsTheContentsWhereverTheRoomGoes)
{
    for (size_t held : { size_t { 100 }, size_t { 400'000 } }) {
        SCOPED_TRACE(held);
        std::vector<uint32_t> items;
        items.reserve(4 * held);
        for (size_t index = 0; index < 4 * held; ++index)
            items.push_back(0xABCD0000u + static_cast<uint32_t>(index));
        items.resize(held);
        const auto* block = items.data();
        giveBackSpareRoom(items);
        ASSERT_EQ(items.size(), held);
        for (size_t index = 0; index < held; ++index)
            ASSERT_EQ(items[index], 0xABCD0000u + index);
        if (held * sizeof(uint32_t) < (size_t { 1 } << 20)) {
            EXPECT_EQ(items.capacity(), held);
            continue;
        }
        EXPECT_EQ(items.data(), block);
        items.push_back(7);
        items.resize(items.capacity(), 9);
        EXPECT_EQ(items[held], 7u);
        EXPECT_EQ(items.back(), 9u);
    }
    // A text keeps its terminating zero.
    std::string text(3'000'000, 'x');
    text.resize(1'000'001);
    giveBackSpareRoom(text);
    ASSERT_EQ(text.size(), 1'000'001u);
    EXPECT_EQ(text.c_str()[text.size()], '\0');
    EXPECT_EQ(text.back(), 'x');
}

// Blocks made while a reserve lives (on the main thread's heap, in huge pages where the system
// gives them, or on a worker's) are the program's own: written whole, let go in any order,
// some kept past the reserve's end, and a reserve after a reserve the same. The pieces a
// reserve holds are all given back with it (the leak check at the end of a sanitized run
// sees any that are not).
TEST(FreshHeapReserve, BlocksMadeMeanwhileStayWholeAndTheReserveGivesBackItsPieces)
{
    auto exercise = [](size_t reserveBytes) {
        std::vector<std::string> kept;
        for (int round = 0; round < 3; ++round) {
            FreshHeapReserve reserve(reserveBytes);
            std::vector<std::string> texts;
            for (size_t index = 0; index < 6000; ++index)
                texts.emplace_back(40 + index % 300, static_cast<char>('a' + index % 26));
            // Freed in the middle, then more: freed room is used again while the reserve lives.
            for (size_t index = 0; index < texts.size(); index += 2)
                texts[index] = std::string();
            for (size_t index = 0; index < 2000; ++index)
                texts.emplace_back(200, 'z');
            std::vector<char> large(300 * 1024, 'L');
            for (size_t index = 1; index < 6000; index += 2)
                ASSERT_EQ(texts[index], std::string(40 + index % 300, static_cast<char>('a' + index % 26)));
            EXPECT_EQ(large.back(), 'L');
            kept.push_back(std::move(texts[1]));
            kept.push_back(std::move(texts.back()));
        }
        for (size_t index = 0; index < kept.size(); index += 2)
            EXPECT_EQ(kept[index], std::string(41, 'b'));
    };
    for (size_t bytes : { size_t { 256 } << 10, size_t { 1792 } << 10, size_t { 6 } << 20 }) {
        SCOPED_TRACE(bytes);
        exercise(bytes);
        std::thread worker([&] { exercise(bytes); });
        worker.join();
    }
}

} // namespace
} // namespace base
