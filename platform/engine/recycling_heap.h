#pragma once
// A heap for the libraries the frame calls into (Bullet's tree nodes and pair tables come and go
// as bodies move between its sets): freed blocks are kept on a list per size class and handed
// out again, so a steady game allocates nothing from the system once the lists have filled.
// Memory stays with the lists for as long as the process runs; it is bounded by the largest
// amount the libraries held at once.
#include <cstddef>

namespace tw::recycling_heap {

// Builds under the address sanitizer keep the system heap for the libraries, so that it sees
// every block.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// 16-byte aligned; never null (throws std::bad_alloc as operator new does).
void* Allocate(std::size_t size);
void Free(void* block);  // null is allowed
// How many bytes the block can hold (at least what was asked for).
std::size_t Capacity(const void* block);
// The capacity a block asked for with `size` bytes gets.
std::size_t RoundUp(std::size_t size);

}  // namespace tw::recycling_heap
