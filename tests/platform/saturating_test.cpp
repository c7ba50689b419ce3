// Stored and shown numbers at their limits: sums stop at the edge, conversions clamp.
#include "platform/saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(SaturatingTest, SumsStopAtTheEdgesOfInt) {
  struct Case {
    int a, b, sum;
  };
  // Only a sum outside int stops at an edge: kMax + kMin is 2147483647 - 2147483648 = -1 and comes
  // back exact. Overflowing int addition is undefined behaviour, so the expected sums are written
  // out instead of added here.
  const Case cases[] = {{kMax, 1, kMax},        {kMax - 5, 100, kMax}, {kMin, -1, kMin},
                        {kMin + 1, -200, kMin}, {kMax, kMin, -1},      {40, -200, -160}};
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(SaturatingTest, ConversionsClampAtTheFirstValueOutside) {
  struct Case {
    double value;
    int asInt;
    long long asLong;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const long long kLongMax = std::numeric_limits<long long>::max();
  const long long kLongMin = std::numeric_limits<long long>::min();
  // The int edges come in pairs: 2147483647 still fits, 2147483648 is the first whole number that
  // does not, while long long holds both. 9.3e18 lies just past the long long limit of about
  // 9.22e18. NaN is neither below nor above a bound, so range comparisons alone would not catch
  // it; it must give 0.
  const Case cases[] = {{2147483647.0, kMax, 2147483647},
                        {2147483648.0, kMax, 2147483648},
                        {-2147483648.0, kMin, -2147483648LL},
                        {-2147483649.0, kMin, -2147483649LL},
                        {9.3e18, kMax, kLongMax},
                        {-9.3e18, kMin, kLongMin},
                        {inf, kMax, kLongMax},
                        {-inf, kMin, kLongMin},
                        {std::nan(""), 0, 0},
                        {-7.0, -7, -7}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampToInteger<int>(c.value), c.asInt) << c.value;
    EXPECT_EQ(ClampToInteger<long long>(c.value), c.asLong) << c.value;
  }
}

}  // namespace
}  // namespace tw
