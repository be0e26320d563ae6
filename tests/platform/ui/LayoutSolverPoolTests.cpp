#include "platform/ui/LayoutSolverPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using ui::SolverPool;

namespace {

struct Block {
    unsigned char* at;
    size_t bytes;
};

// Blocks of the sizes a solve asks for, each filled with its own byte: a block that overlapped
// another, or was shorter than asked, would find its bytes written over.
std::vector<Block> fill(SolverPool& pool, const std::vector<size_t>& sizes)
{
    std::vector<Block> blocks;
    for (size_t i = 0; i < sizes.size(); ++i) {
        auto* at = static_cast<unsigned char*>(pool.allocate(sizes[i]));
        std::memset(at, static_cast<int>(i + 1), sizes[i]);
        blocks.push_back({ at, sizes[i] });
    }
    return blocks;
}

void expectIntact(const std::vector<Block>& blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t b = 0; b < blocks[i].bytes; ++b)
            ASSERT_EQ(blocks[i].at[b], static_cast<unsigned char>(i + 1)) << "block " << i << " byte " << b;
}

const std::vector<size_t> solveSizes = { 12, 16, 17, 36, 128, 129, 160, 161, 256, 257, 1000, 4096, 4097, 40000,
    65536, 200000, 262144, 262145, 1 << 20, 3, 24, 48 };

} // namespace

TEST(LayoutSolverPoolTest, BlocksHoldWhatWasAskedAndAFreedBlockServesTheNextOfItsSize)
{
    SolverPool pool;
    auto blocks = fill(pool, solveSizes);
    expectIntact(blocks);
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block& block = blocks[i];
        pool.deallocate(block.at, block.bytes);
        auto* again = static_cast<unsigned char*>(pool.allocate(block.bytes));
        // Past the largest pooled size, blocks are the C library's.
        if (block.bytes <= (size_t { 256 } << 10))
            EXPECT_EQ(again, block.at) << block.bytes << " bytes";
        block.at = again;
        std::memset(again, static_cast<int>(i + 1), block.bytes);
    }
    expectIntact(blocks);
    for (const Block& block : blocks)
        pool.deallocate(block.at, block.bytes);
    pool.rewind(SIZE_MAX);
}

// The next solver's blocks lie where the last one's did, in the order they are asked for; the
// slabs kept past a solver stay within the bound asked.
TEST(LayoutSolverPoolTest, ARewoundPoolCutsTheSameBlocksAgainAndKeepsNoMoreThanItsBound)
{
    std::vector<size_t> sizes;
    for (size_t i = 0; i < 4000; ++i)
        sizes.push_back(12 * (1 + i % 97));
    SolverPool pool;
    auto first = fill(pool, sizes);
    expectIntact(first);
    const size_t slabs = pool.slabBytes();
    for (const Block& block : first)
        pool.deallocate(block.at, block.bytes);
    pool.rewind(SIZE_MAX);
    EXPECT_EQ(pool.slabBytes(), slabs);
    auto second = fill(pool, sizes);
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(second[i].at, first[i].at) << "block " << i;
    expectIntact(second);
    for (const Block& block : second)
        pool.deallocate(block.at, block.bytes);
    pool.rewind(slabs / 2);
    EXPECT_LE(pool.slabBytes(), slabs / 2);
    EXPECT_GT(pool.slabBytes(), 0u);
    pool.rewind(0);
    EXPECT_EQ(pool.slabBytes(), 0u);
    const auto after = fill(pool, { 24, 48 });
    expectIntact(after);
    for (const Block& block : after)
        pool.deallocate(block.at, block.bytes);
}

#if LECTORO_SOLVER_POOL_ASAN
// Under the address sanitizer a pooled block is guarded as the C library's would be: a read of
// a freed block, past what was asked of one, or of a slab's uncut rest is reported.
TEST(LayoutSolverPoolDeathTest, TheSanitizerSeesWhatNoBlockOwns)
{
    struct Case {
        const char* name;
        size_t asked;
        size_t read; // the byte read, from the block's start
        bool freed;
    };
    const Case cases[] = {
        { "freed", 48, 0, true },
        { "past the end", 36, 36, false },
        { "past the end of a short one", 4, 4, false },
        { "the slab's uncut rest", 16, 4096, false },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        EXPECT_DEATH(
            {
                SolverPool pool;
                auto* block = static_cast<volatile unsigned char*>(pool.allocate(check.asked));
                if (check.freed)
                    pool.deallocate(const_cast<unsigned char*>(block), check.asked);
                [[maybe_unused]] unsigned char read = block[check.read];
            },
            "AddressSanitizer");
    }
}
#endif
