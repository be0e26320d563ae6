#include "platform/base/FreshMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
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

} // namespace
} // namespace base
