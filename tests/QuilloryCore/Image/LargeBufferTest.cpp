#include "QuilloryCore/Image/LargeBuffer.h"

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
