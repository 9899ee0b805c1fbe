// Objects and behaviours made one after another lie side by side, whatever else
// is allocated between them, and freed blocks are reused first.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CreationOrderPool.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

TEST(CreationOrderPool, BlocksMadeInTurnLieSideBySideAndFreedOnesComeBackFirst) {
    if (!kPooled) {
        GTEST_SKIP() << "under AddressSanitizer blocks come from the heap";
    }
    constexpr std::size_t kSize = 200; // a size class of its own in this test
    std::vector<void*> blocks;
    std::vector<std::unique_ptr<char[]>> between; // what a collider or Bullet would allocate
    for (int i = 0; i < 1000; ++i) {
        blocks.push_back(platform::poolAllocate(kSize));
        between.push_back(std::make_unique<char[]>(static_cast<std::size_t>(48 + i % 7 * 40)));
    }
    int adjacent = 0;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const auto step =
            reinterpret_cast<std::uintptr_t>(blocks[i]) - reinterpret_cast<std::uintptr_t>(blocks[i - 1]);
        adjacent += step == 208; // 200 rounded up to the 16-byte grain
    }
    // All but the first of each 64 KiB slab (315 blocks a slab).
    EXPECT_GE(adjacent, 990);

    platform::poolFree(blocks[10], kSize);
    platform::poolFree(blocks[500], kSize);
    EXPECT_EQ(platform::poolAllocate(kSize), blocks[500]);
    EXPECT_EQ(platform::poolAllocate(kSize), blocks[10]);
    // A block of another size freed last is not handed out for this size.
    void* other = platform::poolAllocate(40);
    platform::poolFree(other, 40);
    void* next = platform::poolAllocate(kSize);
    EXPECT_NE(next, other);
    EXPECT_EQ(platform::poolAllocate(40), other);
    platform::poolFree(next, kSize);
    for (void* block : blocks) {
        platform::poolFree(block, kSize);
    }
}

} // namespace
