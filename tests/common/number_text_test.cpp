// A label's number is formatted again only when the number changes, and the label is written only
// when it shows something else: a frame that changes nothing formats nothing.
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

TEST(NumberTextTest, FormatsOnlyWhenTheNumberChanges) {
  NumberText shown;
  int formatted = 0;
  auto clock = [&](long long left) {
    ++formatted;
    return std::to_string(left / 60) + " m " + std::to_string(left % 60) + " s";
  };
  EXPECT_EQ(shown.For(299, clock), "4 m 59 s");
  EXPECT_EQ(shown.For(299, clock), "4 m 59 s");
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(shown.For(298, clock), "4 m 58 s");
  EXPECT_EQ(formatted, 2);
  // The first number is formatted too, whatever it is.
  NumberText zero;
  EXPECT_EQ(zero.For(0), "0");
}

TEST(NumberTextTest, ALabelChangedElsewhereIsWrittenAgain) {
  NumberText shown;
  Text label;
  ShowText(&label, shown.For(150));
  EXPECT_EQ(label.text, "150");
  label.text = "COLLECT : ";  // another part of the game wrote the label
  ShowText(&label, shown.For(150));
  EXPECT_EQ(label.text, "150");
  ShowText(nullptr, shown.For(150));  // a scene without the label
}

}  // namespace
}  // namespace tw
