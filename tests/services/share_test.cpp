// The sharing screenshot: written whole to one path, a second share replacing the first; a
// screen without a picture writes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "services/share_my_score.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class FakeScreen : public Screen {
 public:
  int width() const override { return 4; }
  int height() const override { return 2; }
  std::optional<RgbImage> Capture(int w, int h, std::string* error) override {
    if (!drawn) {
      *error = "nothing drawn";
      return std::nullopt;
    }
    return RgbImage{w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 3), shade)};
  }
  // Stands in for PNG: the first pixel's value, enough to tell two pictures apart.
  std::vector<unsigned char> EncodeToPNG(const RgbImage& image) override {
    return {'P', 'N', 'G', image.pixels[0]};
  }
  fs::path temporaryCachePath() const override { return folder; }

  bool drawn = true;
  unsigned char shade = 10;
  fs::path folder;
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ShareTest, ChallengeTextCarriesTheBestScore) {
  EXPECT_EQ(ChallengeText(0), "I Challenge You To Beat My High Score Of 0 In Tarnwick!");
  EXPECT_EQ(ChallengeText(250), "I Challenge You To Beat My High Score Of 250 In Tarnwick!");
}

TEST(ShareTest, TheSecondScreenshotReplacesTheFirstAtTheSamePath) {
  FakeScreen screen;
  screen.folder = fs::temp_directory_path() / ("tw-share-" + std::to_string(::getpid())) / "cache";
  fs::remove_all(screen.folder.parent_path());
  fs::path path = screen.folder / kSharedImageName;

  ASSERT_EQ(SaveScreenAsPNG(screen, path), std::nullopt);  // the folder is made on demand
  EXPECT_EQ(Read(path), std::string("PNG\x0a", 4));
  screen.shade = 20;
  ASSERT_EQ(SaveScreenAsPNG(screen, path), std::nullopt);
  EXPECT_EQ(Read(path), std::string("PNG\x14", 4));
  EXPECT_EQ(std::distance(fs::directory_iterator(screen.folder), fs::directory_iterator()), 1);

  screen.drawn = false;
  EXPECT_EQ(SaveScreenAsPNG(screen, path), "nothing drawn");
  EXPECT_EQ(Read(path), std::string("PNG\x14", 4));  // the earlier file is left as it was
  fs::remove_all(screen.folder.parent_path());
}

}  // namespace
}  // namespace tw
