/*
 * Serves blocks from free lists kept per size class, going to the system when a list is empty or
 * the block is too large. Each block sits behind a header that Allocate fills and that Free and
 * Capacity reach by stepping back from the pointer, so neither works on memory from another
 * allocator. One mutex guards the lists; calls to the system run outside it.
 */
#include "platform/engine/recycling_heap.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace tw::recycling_heap {

namespace {

// Classes of 16, 32, ... 64 KiB; larger blocks go straight to the system.
constexpr int kClasses = 13;
constexpr std::size_t kSmallest = 16;
constexpr std::size_t kHeader = 16;  // keeps the block 16-byte aligned
constexpr int kLarge = -1;

struct Header {
  int sizeClass;
  std::size_t size;  // what a large block was asked for
};
static_assert(sizeof(Header) <= kHeader);

struct FreeBlock {
  FreeBlock* next;
};

std::mutex lock;
FreeBlock* freeLists[kClasses] = {};

// Size 100 passes 16, 32 and 64 and stops at 128, class 3; size 0 gets class 0.
int ClassOf(std::size_t size) {
  std::size_t capacity = kSmallest;
  for (int k = 0; k < kClasses; ++k, capacity *= 2)
    if (size <= capacity) return k;
  return kLarge;
}

void* FromSystem(std::size_t bytes) {
  // aligned_alloc wants a multiple of the alignment: 70001 bytes plus the header make 70017,
  // rounded up to 70032.
  void* raw = std::aligned_alloc(kHeader, (bytes + kHeader - 1) / kHeader * kHeader);
  if (!raw) throw std::bad_alloc();
  return raw;
}

}  // namespace

void* Allocate(std::size_t size) {
  const int sizeClass = ClassOf(size);
  void* raw = nullptr;
  if (sizeClass != kLarge) {
    std::lock_guard<std::mutex> guard(lock);
    if (FreeBlock* block = freeLists[sizeClass]) {
      freeLists[sizeClass] = block->next;
      raw = reinterpret_cast<char*>(block) - kHeader;
    }
  }
  if (!raw) raw = FromSystem(kHeader + (sizeClass == kLarge ? size : kSmallest << sizeClass));
  static_cast<Header*>(raw)->sizeClass = sizeClass;
  static_cast<Header*>(raw)->size = size;
  return static_cast<char*>(raw) + kHeader;
}

void Free(void* block) {
  if (!block) return;
  char* raw = static_cast<char*>(block) - kHeader;
  const int sizeClass = reinterpret_cast<Header*>(raw)->sizeClass;
  if (sizeClass == kLarge) {
    std::free(raw);
    return;
  }
  std::lock_guard<std::mutex> guard(lock);
  // The link overwrites the block's own first bytes, so its content is gone once freed.
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = freeLists[sizeClass];
  freeLists[sizeClass] = freed;
}

std::size_t Capacity(const void* block) {
  const auto* header = reinterpret_cast<const Header*>(static_cast<const char*>(block) - kHeader);
  return header->sizeClass == kLarge ? header->size : kSmallest << header->sizeClass;
}

std::size_t RoundUp(std::size_t size) {
  const int sizeClass = ClassOf(size);
  return sizeClass == kLarge ? size : kSmallest << sizeClass;
}

}  // namespace tw::recycling_heap
