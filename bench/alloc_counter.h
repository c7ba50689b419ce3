#pragma once
// Counts the heap allocations of the whole process (C++ new, Bullet, SQLite: everything ends in
// malloc). The C allocator's entry points are replaced by ones that count and hand on to
// glibc's own. Include this in one benchmark program's source only: the definitions are the
// program's malloc.
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace tw::bench {
inline std::atomic<long> allocations{0};
inline void CountAllocation() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace tw::bench

extern "C" {
void* malloc(size_t size) {
  tw::bench::CountAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  tw::bench::CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  tw::bench::CountAllocation();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  tw::bench::CountAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
