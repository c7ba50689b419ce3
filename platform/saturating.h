#pragma once
// Arithmetic on stored and shown numbers at their limits. A balance near the 32-bit maximum
// plus a run's diamonds stops at the maximum instead of wrapping to a large negative balance,
// and a float too large for an integer (a ball far down the road) becomes the nearest integer
// the type holds instead of undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>

namespace tw {

// a + b, held to the range of int.
inline int SaturatingAdd(int a, int b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// A whole-valued (or any) floating value as an integer of type I, clamped to I's range; NaN is 0.
template <class I>
I ClampToInteger(double value) {
  if (std::isnan(value)) return 0;
  // The limits as doubles: max() of a 64-bit type rounds up to 2^63, which is already outside.
  constexpr double kLowest = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double kPastHighest = -kLowest;  // 2^31 or 2^63: the first value past max()
  if (value < kLowest) return std::numeric_limits<I>::min();
  if (value >= kPastHighest) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

}  // namespace tw
