#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "document/pool.h"

namespace document {
namespace {

struct Block {
  unsigned char* p;
  size_t size;
};

// Blocks of every size the pool serves and beyond, made, filled, freed in a mixed order and
// made again: each keeps its own bytes and its alignment throughout.
TEST(Pool, BlocksKeepTheirBytesAndAlignmentThroughReuse) {
  for (int round = 0; round < 3; ++round) {
    std::vector<Block> blocks;
    for (size_t size = 1; size <= pool::kLargest + 64; size += (size < 64 ? 1 : 24)) {
      for (int copy = 0; copy < 40; ++copy) {
        auto* p = static_cast<unsigned char*>(pool::Allocate(size));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % (size % 16 == 0 ? 16 : 8), 0u) << size;
        std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
        blocks.push_back({p, size});
      }
    }
    // Free every other one, then make as many again, so that freed blocks are reused.
    std::vector<Block> kept;
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (i % 2) {
        pool::Free(blocks[i].p, blocks[i].size);
      } else {
        kept.push_back(blocks[i]);
      }
    }
    for (size_t i = 1; i < blocks.size(); i += 2) {
      auto* p = static_cast<unsigned char*>(pool::Allocate(blocks[i].size));
      std::memset(p, 0xEE, blocks[i].size);
      pool::Free(p, blocks[i].size);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
      const unsigned char expected = static_cast<unsigned char>((2 * k) & 0xFF);
      for (size_t b = 0; b < kept[k].size; ++b) ASSERT_EQ(kept[k].p[b], expected) << k;
      pool::Free(kept[k].p, kept[k].size);
    }
  }
}

TEST(Pool, ContainersAndZeroSizes) {
  std::vector<int, pool::Allocator<int>> numbers;
  for (int i = 0; i < 10000; ++i) numbers.push_back(i);  // grows through the pool and beyond
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(numbers[i], i);
  void* empty = pool::Allocate(0);
  EXPECT_NE(empty, nullptr);
  pool::Free(empty, 0);
  pool::Free(nullptr, 8);
}

// Taking a big document down piece by piece gives its emptied blocks back, and never the bytes
// of a piece still alive: one made before, one made meanwhile, and every piece made afterwards.
TEST(Pool, GivingBackKeepsLivePieces) {
  auto* before = static_cast<unsigned char*>(pool::Allocate(40));
  std::memset(before, 0xB1, 40);
  std::vector<void*> pieces;
  for (int i = 0; i < 300000; ++i) pieces.push_back(pool::Allocate(8 + (i % 60) * 8));
  unsigned char* meanwhile = nullptr;
  {
    pool::GivingBack givingBack;
    for (size_t i = 0; i < pieces.size(); ++i) {
      pool::Free(pieces[i], 8 + (i % 60) * 8);
      if (i == pieces.size() / 2) {
        meanwhile = static_cast<unsigned char*>(pool::Allocate(24));
        std::memset(meanwhile, 0xC2, 24);
      }
    }
  }
  for (int i = 0; i < 40; ++i) ASSERT_EQ(before[i], 0xB1);
  for (int i = 0; i < 24; ++i) ASSERT_EQ(meanwhile[i], 0xC2);
  std::vector<unsigned char*> after;
  for (int i = 0; i < 100000; ++i) {
    after.push_back(static_cast<unsigned char*>(pool::Allocate(64)));
    std::memset(after.back(), i & 0xFF, 64);
  }
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(after[i][63], i & 0xFF);
  for (unsigned char* p : after) pool::Free(p, 64);
  pool::Free(meanwhile, 24);
  pool::Free(before, 40);
  EXPECT_EQ(pool::BytesInUse(), 0u);
}

}  // namespace
}  // namespace document
