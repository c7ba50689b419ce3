// Sharing with a screenshot in the window: two shares write one file in the cache folder, the
// second replacing the first, as a PNG of the window's size; the share sheet names that file.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buf[1024];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) output += buf;
  *status = pipe ? WEXITSTATUS(pclose(pipe.release())) : -1;
  return output;
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ShareWindowTest, TwoSharesWriteOneScreenSizedPngTheSecondReplacingTheFirst) {
  fs::path work = fs::temp_directory_path() / ("tw-share-window-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::path image = work / "data" / "cache" / "shared img.png";
  {
    std::ofstream script(work / "share.tw");
    script << "load \"Main Menu\"\nframes 5\ncall ShareMyScore.SherScore\nframes 2\n"
           << "share shared Clipboard\n"
           << "screenshot \"" << (work / "menu.png").string() << "\"\n";
    // The second share happens on another screen: the game's run.
    script << "load \"Game\"\nframes 30\ncall ShareMyScore.SherScore\nframes 2\n"
           << "share cancelled Mail\n";
  }
  int status = 0;
  std::string command = std::string(TW_BINARY) + " script " + (work / "share.tw").string() +
                        " --window --data-dir " + (work / "data").string() + " 2>&1";
  std::string output = RunCommand(command, &status);
  ASSERT_EQ(status, 0) << output;

  EXPECT_EQ(CountOf(output, "|" + image.string() + "\n"), 2) << output;
  EXPECT_EQ(CountOf(output, "event Share_Score_SS Times_Shared_SS 1"), 2) << output;
  EXPECT_EQ(CountOf(output, "log info Share result: NotShared, selected app: Mail"), 1) << output;
  ASSERT_TRUE(fs::exists(image));
  EXPECT_FALSE(fs::exists(image.string() + ".partial"));

  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(image.c_str(), &width, &height, &channels, 0);
  ASSERT_NE(pixels, nullptr) << "not a readable PNG";
  stbi_image_free(pixels);
  int menuWidth = 0, menuHeight = 0, menuChannels = 0;
  ASSERT_TRUE(stbi_info((work / "menu.png").c_str(), &menuWidth, &menuHeight, &menuChannels));
  EXPECT_EQ(width, menuWidth);
  EXPECT_EQ(height, menuHeight);
  EXPECT_EQ(channels, 3);

  // The file holds the second share's screen (the run), not the first's (the menu).
  std::ifstream shared(image, std::ios::binary), menu(work / "menu.png", std::ios::binary);
  std::string sharedBytes((std::istreambuf_iterator<char>(shared)), {});
  std::string menuBytes((std::istreambuf_iterator<char>(menu)), {});
  EXPECT_NE(sharedBytes, menuBytes);
  fs::remove_all(work);
}

}  // namespace
