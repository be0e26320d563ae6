#include "platform/base/FreshMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

} // namespace
} // namespace base
