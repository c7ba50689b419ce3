// The game in its window: a script plays a run (steer, a crash, decline), takes screenshots of
// the run and of the results panel, and the pictures and the store are checked afterwards.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/sqlite_prefs.h"
#include "run/pref_keys.h"
#include "scenes/economy_panels.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> At(int x, int y) const {
    const unsigned char* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
    return {p[0], p[1], p[2]};
  }
};

Picture Load(const fs::path& file) {
  Picture pic;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &pic.width, &pic.height, &channels, 3);
  if (!data) return pic;
  pic.rgb.assign(data, data + pic.width * pic.height * 3);
  stbi_image_free(data);
  return pic;
}

int Distance(const std::array<int, 3>& a, const Color& c) {
  int d = 0;
  const float channels[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[i] - static_cast<int>(channels[i] * 255)));
  return d;
}

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) output += buf;
  *status = pipe ? WEXITSTATUS(pclose(pipe.release())) : -1;
  return output;
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarnwick-window-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(GameWindowTest, PlaysARunAndDrawsTheRoadTheSkyAndTheResults) {
  // A player who owns and chose the red road (4) and the black sky (2).
  fs::path script = dir_ / "run.tw";
  std::ofstream(script) << "pref set firstplay int 1\n"
                           "pref set rmat int 4\n"
                           "pref set bgmat int 2\n"
                           "load \"Game\"\n"
                           "frames 30\n"
                           "steer -2.5\n"
                           "screenshot \""
                        << (dir_ / "run.png").string()
                        << "\"\n"
                           "seconds 4.5\n"
                           "get Respawn.continueads\n"
                           "call Respawn.Decline\n"
                           "frames 3\n"
                           "screenshot \""
                        << (dir_ / "results.png").string()
                        << "\"\n"
                           "pref get highscore\n";
  int status = 0;
  std::string out =
      RunCommand(std::string(TW_BINARY) + " script --window --seed 7 --data-dir " +
                     (dir_ / "data").string() + " " + script.string() + " 2>/dev/null",
                 &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Respawn.continueads = shown"), std::string::npos) << out;

  Picture run = Load(dir_ / "run.png");
  ASSERT_EQ(run.width, 540);
  ASSERT_EQ(run.height, 960);
  scenes::ShopLooks looks = scenes::MakeShopLooks();
  // The stored sky's top colour at the top of the screen, the stored road in front of the camera.
  EXPECT_LT(Distance(run.At(270, 4), looks.skies[1]->gradientTop), 30);
  EXPECT_LT(Distance(run.At(110, 700), looks.roads[3]->color), 40);

  // The results panel's title region holds text: bright pixels on the dark panel.
  Picture results = Load(dir_ / "results.png");
  ASSERT_EQ(results.width, 540);
  int bright = 0;
  for (int y = 230; y < 295; ++y)
    for (int x = 70; x < 470; ++x)
      if (results.At(x, y)[0] > 200 && results.At(x, y)[1] > 200) ++bright;
  EXPECT_GT(bright, 200);

  // The store holds the run's score afterwards.
  size_t at = out.find("pref highscore = ");
  ASSERT_NE(at, std::string::npos) << out;
  int printed = std::stoi(out.substr(at + 17));
  EXPECT_GT(printed, 0);
  PrefCatalogue catalogue;
  for (const auto& [key, type] : keys::Catalogue())
    catalogue[key] = type == keys::KeyType::Int ? PrefType::Int : PrefType::Float;
  SqlitePrefStore store(dir_ / "data" / "prefs.db", catalogue);
  EXPECT_EQ(store.GetInt(keys::kHighScore), printed);
}

}  // namespace
}  // namespace tw
