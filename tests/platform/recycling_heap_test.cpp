// The heap Bullet allocates from: aligned blocks that keep what is written into them, handed out
// again once freed.
#include "platform/engine/recycling_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tw {
namespace {

TEST(RecyclingHeapTest, BlocksOfEverySizeAreAlignedAndHoldTheirBytes) {
  const std::size_t sizes[] = {0, 1, 16, 17, 100, 4096, 65536, 65537, 300000};
  std::vector<void*> blocks;
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    void* block = recycling_heap::Allocate(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_GE(recycling_heap::Capacity(block), size);
    EXPECT_EQ(recycling_heap::Capacity(block), recycling_heap::RoundUp(size));
    std::memset(block, static_cast<int>(size & 0xff), size);
    blocks.push_back(block);
  }
  // Each block kept its own bytes: none overlaps another.
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
    for (std::size_t k = 0; k < sizes[i]; ++k)
      ASSERT_EQ(bytes[k], sizes[i] & 0xff) << "size " << sizes[i] << ", byte " << k;
  }
  for (void* block : blocks) recycling_heap::Free(block);
  recycling_heap::Free(nullptr);
}

TEST(RecyclingHeapTest, AFreedBlockIsHandedOutAgainForTheSameClass) {
  void* first = recycling_heap::Allocate(200);
  recycling_heap::Free(first);
  void* again = recycling_heap::Allocate(250);  // the same class of 256 bytes
  EXPECT_EQ(again, first);
  void* other = recycling_heap::Allocate(200);  // the list is empty now: a new block
  EXPECT_NE(other, again);
  recycling_heap::Free(again);
  recycling_heap::Free(other);
}

}  // namespace
}  // namespace tw
