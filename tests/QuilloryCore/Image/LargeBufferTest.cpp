#include "QuilloryCore/Image/LargeBuffer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

// Every page of the range is written once, and nothing before or after it.
TEST(LargeBuffer, FaultingInWritesEachPageOfTheRangeAndNothingBeyond)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    for (const std::size_t bytes : {std::size_t(1), page, 37 * page + 5, 1000 * page}) {
        SCOPED_TRACE(bytes);
        std::vector<uchar> memory(bytes + 2 * page, 0xaa);
        uchar* const range = memory.data() + page;

        LargeBuffer::faultIn(range, bytes);

        for (std::size_t offset = 0; offset < bytes; offset += page)
            EXPECT_EQ(range[offset], 0) << offset;
        for (std::size_t offset = 0; offset < page; ++offset) {
            EXPECT_EQ(memory[offset], 0xaa) << offset;
            EXPECT_EQ(range[bytes + offset], 0xaa) << offset;
        }
    }
}

// While reuse is on, a freed large buffer is kept and handed out again for the same size; turning
// reuse off gives the kept ones back, and buffers freed meanwhile are not kept.
TEST(LargeBuffer, KeepsFreedBuffersOnlyWhileReuseIsOn)
{
    constexpr std::size_t bytes = std::size_t(6) << 20;
    LargeBuffer::keepForReuse(false);
    LargeBuffer::keepForReuse(true);

    void* first = LargeBuffer::allocate(bytes);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % (std::size_t(2) << 20), 0u);
    static_cast<uchar*>(first)[bytes - 1] = 1;
    LargeBuffer::release(first);
    EXPECT_EQ(LargeBuffer::keptBytesNow(), bytes);
    void* again = LargeBuffer::allocate(bytes);
    EXPECT_EQ(again, first);
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);
    LargeBuffer::release(again);

    LargeBuffer::keepForReuse(false);
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);
    void* unkept = LargeBuffer::allocate(bytes);
    ASSERT_NE(unkept, nullptr);
    static_cast<uchar*>(unkept)[0] = 1;
    LargeBuffer::release(unkept);
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);

    LargeBuffer::keepForReuse(true);
    // Small requests never go through the pool.
    LargeBuffer::release(LargeBuffer::allocate(100));
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);
}
