// The screenshot tour runs in the window and writes every screen it names: each a PNG of the
// window's size that shows a real picture (many colours), not a blank or a half-drawn frame.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/window.h"

namespace {

namespace fs = std::filesystem;

// The files the tour's script writes: its screenshot lines, in order.
std::vector<std::string> ScreensOfTheTour() {
  std::ifstream script(fs::path(TW_SOURCE_DIR) / "scripts" / "tour.tw");
  std::vector<std::string> screens;
  const std::string prefix = "screenshot \"@OUT@/";
  for (std::string line; std::getline(script, line);)
    if (line.rfind(prefix, 0) == 0)
      screens.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  return screens;
}

int ColoursIn(const unsigned char* rgb, int width, int height) {
  std::set<int> colours;
  for (int i = 0; i < width * height; ++i)
    colours.insert(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
  return static_cast<int>(colours.size());
}

TEST(TourTest, WritesEveryScreenAtTheWindowsSizeWithARealPicture) {
  fs::path out = fs::temp_directory_path() / ("tarnwick-tour-" + std::to_string(getpid()));
  fs::remove_all(out);
  std::string command =
      std::string(TW_SOURCE_DIR) + "/scripts/tour.sh " + out.string() + " " + TW_BINARY + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) output += buf;
  ASSERT_EQ(WEXITSTATUS(pclose(pipe.release())), 0) << output;

  std::vector<std::string> screens = ScreensOfTheTour();
  ASSERT_GE(screens.size(), 15u) << "the tour names too few screens";
  tw::desktop::WindowOptions window;
  for (const std::string& screen : screens) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load((out / screen).c_str(), &width, &height, &channels, 3);
    ASSERT_NE(rgb, nullptr) << screen << " is missing or not a PNG";
    EXPECT_EQ(width, window.width) << screen;
    EXPECT_EQ(height, window.height) << screen;
    EXPECT_GT(ColoursIn(rgb, width, height), 200) << screen << " is nearly blank";
    stbi_image_free(rgb);
  }
  fs::remove_all(out);
}

}  // namespace
