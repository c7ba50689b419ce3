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
#include <sstream>
#include <string>
#include <vector>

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

// A continue paid with an ad, in the window: the ad sends the app to the background, so no game
// frame runs while it is up. The ball is where it crashed when the ad closes, however long the
// ad stayed up after paying, and the grace period is counted from the close.
TEST_F(GameWindowTest, AnAdPaidContinueWaitsBehindTheAdAndGraceStartsAtTheClose) {
  fs::path script = dir_ / "continue.tw";
  std::ofstream(script) << "pref set firstplay int 1\n"
                           "load \"Game\"\n"
                           "frames 1\n"
                           "steer -2.5\n"
                           "seconds 3.1\n"
                           "get collide.CanCont\n"
                           "ball\n"
                           "seconds 1.5\n"
                           "get Respawn.continueads\n"
                           "ad loaded\n"
                           "call ad_manager.ShowRewardAd\n"
                           "ad reward\n"
                           "seconds 0.5\n"
                           "ad closed\n"
                           "ball\n"
                           "seconds 2.6\n"
                           "get PlayerMovement.TakeCTRL\n"
                           "seconds 0.2\n"
                           "get PlayerMovement.TakeCTRL\n"
                           "ball\n";
  int status = 0;
  std::string out =
      RunCommand(std::string(TW_BINARY) + " script --window --seed 7 --data-dir " +
                     (dir_ / "data").string() + " " + script.string() + " 2>/dev/null",
                 &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_NE(out.find("collide.CanCont = 0"), std::string::npos) << "no crash: " << out;
  ASSERT_NE(out.find("Respawn.continueads = shown"), std::string::npos) << out;
  std::vector<float> ballZ;
  for (size_t at = out.find("ball = "); at != std::string::npos; at = out.find("ball = ", at + 1)) {
    std::istringstream line(out.substr(at + 7));
    float x = 0, y = 0, z = 0;
    line >> x >> y >> z;
    ballZ.push_back(z);
  }
  ASSERT_EQ(ballZ.size(), 3u) << out;
  EXPECT_EQ(ballZ[1], ballZ[0]) << "the ball moved while the ad was up";
  EXPECT_GT(ballZ[2], ballZ[0] + 50) << "the continued ball rolls on after the close";
  // The grace period lasts 2.7 s of game time from the close.
  std::vector<std::string> hint;
  for (size_t at = out.find("PlayerMovement.TakeCTRL = "); at != std::string::npos;
       at = out.find("PlayerMovement.TakeCTRL = ", at + 1))
    hint.push_back(out.substr(at + 26, out.find('\n', at) - at - 26));
  EXPECT_EQ(hint, (std::vector<std::string>{"shown", "hidden"})) << out;
}

}  // namespace
}  // namespace tw
