// The screenshot tour runs in the window and writes every screen it names: each a PNG of the
// window's size that shows a real picture (many colours), not a blank or a half-drawn frame.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

// Output and exit status of a shell command.
std::pair<int, std::string> RunShell(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  std::string output;
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) output += buf;
  return {WEXITSTATUS(pclose(pipe.release())), output};
}

// A script played in a window of the size asked for (a tall phone's, as `tour.sh --size` asks)
// draws the screen at that size; a size that is no window's is refused before anything runs.
TEST(TourTest, AScriptsWindowHasTheSizeAskedFor) {
  fs::path out = fs::temp_directory_path() / ("tarnwick-size-" + std::to_string(getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  std::ofstream(out / "menu.tw") << "load \"Main Menu\"\nframes 5\nscreenshot \""
                                 << (out / "menu.png").string() << "\"\n";
  // On the tests' virtual display, or on one of its own when run without one.
  const std::string display =
      std::getenv("DISPLAY") ? "" : std::string(TW_SOURCE_DIR) + "/scripts/with-xvfb.sh ";
  const std::string game = display + TW_BINARY + " script " + (out / "menu.tw").string() +
                           " --data-dir " + (out / "data").string() + " --window --window-size ";
  auto [status, output] = RunShell(game + "390x844");
  ASSERT_EQ(status, 0) << output;
  int width = 0, height = 0, channels = 0;
  unsigned char* rgb = stbi_load((out / "menu.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(rgb, nullptr) << output;
  EXPECT_EQ(width, 390);
  EXPECT_EQ(height, 844);
  EXPECT_GT(ColoursIn(rgb, width, height), 200) << "the menu is nearly blank";
  stbi_image_free(rgb);

  for (const char* size : {"390", "390x", "x844", "100x844", "390x5000", "390x844x2"}) {
    auto [refused, message] = RunShell(game + size);
    EXPECT_EQ(refused, 2) << size;
    EXPECT_NE(message.find("--window-size: WIDTHxHEIGHT with each side from 120 to 4096"),
              std::string::npos)
        << size << ": " << message;
  }
  fs::remove_all(out);
}

}  // namespace
