#include "document/pool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace document::pool {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer must see every block on its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 8;
constexpr size_t kClasses = kLargest / kGrain;
// Small enough that a document taken down while its text is written gives its memory back in
// steps, large enough that a document of a million parts needs few.
constexpr size_t kBlockSize = size_t{8} << 20;

struct FreeBlock {
  FreeBlock* next;
};

class Pool {
 public:
  void* Allocate(size_t size) {
    const size_t index = (size + kGrain - 1) / kGrain - 1;
    ++live_;
    if (FreeBlock* block = free_[index]) {
      free_[index] = block->next;
      return block;
    }
    const size_t rounded = (index + 1) * kGrain;
    uintptr_t at = reinterpret_cast<uintptr_t>(next_);
    if (rounded % 16 == 0) at = (at + 15) & ~uintptr_t{15};
    if (next_ == nullptr || at + rounded > reinterpret_cast<uintptr_t>(end_)) {
      NewBlock();
      at = reinterpret_cast<uintptr_t>(next_);
    }
    if (at + rounded > reinterpret_cast<uintptr_t>(ready_)) PrepareAhead();
    next_ = reinterpret_cast<char*>(at + rounded);
    carved_.back() += rounded;
    if (givingBack_) Owner(reinterpret_cast<void*>(at))->inUse += rounded;
    return reinterpret_cast<void*>(at);
  }

  void Free(void* p, size_t size) noexcept {
    const size_t index = (size + kGrain - 1) / kGrain - 1;
    if (givingBack_) {
      GiveBack(p, (index + 1) * kGrain);
    } else {
      auto* block = static_cast<FreeBlock*>(p);
      block->next = free_[index];
      free_[index] = block;
    }
    if (--live_ == 0) Reset();
  }

  // The bytes still in use in each block are what was carved from it less what lies on the free
  // lists; the lists are dropped, their pieces stay unused until the pool is empty again.
  void BeginGivingBack() {
    if (givingBack_++ > 0) return;
    byAddress_.clear();
    for (size_t b = 0; b < blocks_.size(); ++b) byAddress_.push_back({blocks_[b], carved_[b]});
    std::sort(byAddress_.begin(), byAddress_.end(),
              [](const Held& x, const Held& y) { return x.base < y.base; });
    for (size_t index = 0; index < kClasses; ++index) {
      for (FreeBlock* piece = free_[index]; piece != nullptr; piece = piece->next)
        if (Held* held = Owner(piece)) held->inUse -= (index + 1) * kGrain;
      free_[index] = nullptr;
    }
  }
  void EndGivingBack() { --givingBack_; }

 private:
  void NewBlock() {
    blocks_.reserve(blocks_.size() + 1);
    char* block = static_cast<char*>(::operator new(kBlockSize));
    blocks_.push_back(block);
    carved_.push_back(0);
    if (givingBack_) {
      byAddress_.push_back({block, 0});
      std::sort(byAddress_.begin(), byAddress_.end(),
                [](const Held& x, const Held& y) { return x.base < y.base; });
    }
    next_ = block;
    ready_ = block;
    end_ = block + kBlockSize;
  }
  // Nothing is in use: all blocks but the first go back, so that a process making one document
  // after another keeps one block, not the size of the largest.
  void Reset() noexcept {
    for (size_t i = 1; i < blocks_.size(); ++i)
      ::operator delete(blocks_[i]);
    blocks_.resize(1);
    carved_.assign(1, 0);
    byAddress_.clear();
    if (givingBack_) byAddress_.push_back({blocks_[0], 0});
    for (FreeBlock*& head : free_) head = nullptr;
    next_ = blocks_[0];
    ready_ = next_;
    end_ = blocks_[0] + kBlockSize;
  }

  struct Held {
    char* base;
    size_t inUse;  // bytes of live pieces
  };
  Held* Owner(const void* p) {
    const char* at = static_cast<const char*>(p);
    auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), at,
                               [](const char* a, const Held& h) { return a < h.base; });
    if (it == byAddress_.begin()) return nullptr;
    --it;
    return at < it->base + kBlockSize ? &*it : nullptr;
  }
  void GiveBack(void* p, size_t rounded) {
    Held* held = Owner(p);
    if (held == nullptr) return;
    held->inUse -= rounded;
    // The block being carved keeps its pages: the next pieces come from it.
    if (held->inUse == 0 && held->base != blocks_.back()) {
      platform::DiscardPages(held->base, kBlockSize);
      // The document's longer texts live on the C library's heap; what they left goes too.
      platform::TrimHeap();
    }
  }

  // The block's pages are asked for a step ahead of the pieces, in one call each step: cheaper
  // than a fault per page, and no more than a step beyond what is used.
  // The first steps are small, so that a document of a few values takes a few pages.
  [[gnu::noinline]] void PrepareAhead() {
    constexpr size_t kFirstStep = size_t{64} << 10, kStep = size_t{1} << 20;
    const size_t prepared = static_cast<size_t>(ready_ - (end_ - kBlockSize));
    const size_t step = std::min({std::max(prepared, kFirstStep), kStep,
                                  static_cast<size_t>(end_ - ready_)});
    platform::PrepareForWriting(ready_, step);
    ready_ += step;
  }

  FreeBlock* free_[kClasses] = {};
  char* ready_ = nullptr;  // pages below are provided
  std::vector<char*> blocks_;
  std::vector<size_t> carved_;  // bytes carved from each block, by blocks_ index
  std::vector<Held> byAddress_;  // while giving back: the blocks by address
  int givingBack_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t live_ = 0;
};

size_t gBytesInUse = 0;

// Never destroyed: documents held by statics may be freed after every other static is gone.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

}  // namespace

size_t BytesInUse() { return gBytesInUse; }

GivingBack::GivingBack() {
  if (kPooled) ThePool().BeginGivingBack();
}
GivingBack::~GivingBack() {
  if (kPooled) ThePool().EndGivingBack();
}

void* Allocate(size_t size) {
  if (size == 0) size = 1;
  gBytesInUse += size;
  if (!kPooled || size > kLargest) return ::operator new(size);
  return ThePool().Allocate(size);
}

void Free(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  if (size == 0) size = 1;
  gBytesInUse -= size;
  if (!kPooled || size > kLargest) return ::operator delete(block);
  ThePool().Free(block, size);
}

}  // namespace document::pool
