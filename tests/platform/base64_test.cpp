// Base64 as a run's recording travels in a score report: every length of the last group, and
// text that is not base64 refused rather than read as something else.
#include "platform/base64.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace std::literals;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Test, EncodesAndDecodesEveryLengthOfTheLastGroup) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x00"sv, "//4A"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded);
    EXPECT_EQ(DecodeBase64(encoded), Bytes(plain)) << encoded;
  }
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

TEST(Base64Test, TextThatIsNotBase64IsRefused) {
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "Zg=a", "Zm9v-A==", "Zm9v\nYg==", "Zg==Zg=="})
    EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

}  // namespace
}  // namespace tw
