// The game in its window: a script plays a run (steer, a crash, decline), takes screenshots of
// the run and of the results panel, and the pictures and the store are checked afterwards.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/pref_keys.h"
#include "content/tile_layout.h"
#include "economy/upgrade.h"
#include "platform/engine/sqlite_prefs.h"
#include "scenes/economy_panels.h"
#include "scenes/ui_palette.h"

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

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarnwick-window-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Plays a script in the window on this test's data folder; returns what it printed.
  std::string PlayInWindow(const fs::path& script, int* status) {
    return RunCommand(std::string(TW_BINARY) + " script --window --seed 7 --data-dir " +
                          (dir_ / "data").string() + " " + script.string() + " 2>/dev/null",
                      status);
  }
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
  std::string out = PlayInWindow(script, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Respawn.continueads = shown"), std::string::npos) << out;

  Picture run = Load(dir_ / "run.png");
  ASSERT_EQ(run.width, 540);
  ASSERT_EQ(run.height, 960);
  scenes::ShopLooks looks = scenes::MakeShopLooks();
  // The stored sky's top colour at the top of the screen, the stored road in front of the camera.
  EXPECT_LT(Distance(run.At(270, 4), looks.skies[1]->gradientTop), 30);
  EXPECT_LT(Distance(run.At(110, 700), looks.roads[3]->color), 40);

  // The results panel's score and best lines: bright (white and gold) pixels on the dark panel.
  Picture results = Load(dir_ / "results.png");
  ASSERT_EQ(results.width, 540);
  int bright = 0;
  for (int y = 230; y < 295; ++y)
    for (int x = 70; x < 470; ++x)
      if (results.At(x, y)[0] > 200 && results.At(x, y)[1] > 170) ++bright;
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

// A new player's first menu shows the ball the shop marks as selected (the black one). The
// first-run choices are written after the scene applied the stored ones, so the scene's own ball
// is what shows then, and it has to be that black ball.
// The game in its window shows its first frame before it proves the content's passability: a
// layout with a wall across the road still ends it with the lines a script gets, status 2, and
// the store as it was, before any run can begin.
TEST_F(GameWindowTest, ImpassableContentEndsTheGameAfterItsFirstFrameWithTheScriptsLines) {
  const fs::path content = dir_ / "wall.json";
  std::ofstream(content) << R"({"layouts": [{"name": "wall",
      "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
      "obstacles": [{"center": [0, 0.75, 30], "size": [10, 1.5, 1.5]}]}]})";
  const fs::path script = dir_ / "menu.tw";
  std::ofstream(script) << "load \"Main Menu\"\nframes 1\n";
  const std::string data = " --data-dir " + (dir_ / "data").string();
  int status = 0;
  RunCommand(std::string(TW_BINARY) + " script " + script.string() + data + " >/dev/null", &status);
  ASSERT_EQ(status, 0) << "the store could not be made";
  const std::string storeBefore = ReadFile(dir_ / "data" / "prefs.db");

  const std::string withContent = data + " --content " + content.string();
  // Only the error lines: the Main Menu's own log lines also go to standard error.
  auto errorLines = [&](const std::string& command) {
    RunCommand(command + withContent + " 2>" + (dir_ / "err.txt").string() + " >/dev/null",
               &status);
    std::istringstream printed(ReadFile(dir_ / "err.txt"));
    std::string lines;
    for (std::string line; std::getline(printed, line);)
      if (line.rfind("error: ", 0) == 0) lines += line + "\n";
    return lines;
  };
  const std::string scriptSays = errorLines(std::string(TW_BINARY) + " script " + script.string());
  ASSERT_NE(scriptSays.find("every path is blocked"), std::string::npos) << scriptSays;
  const std::string gameSays = errorLines(TW_BINARY);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(gameSays, scriptSays);
  EXPECT_EQ(ReadFile(dir_ / "data" / "prefs.db"), storeBefore);
}

TEST_F(GameWindowTest, TheFirstMenuOfANewStoreShowsTheSelectedBall) {
  fs::path script = dir_ / "menu.tw";
  std::ofstream(script) << "load \"Main Menu\"\n"
                           "frames 5\n"
                           "screenshot \""
                        << (dir_ / "menu.png").string() << "\"\n";
  int status = 0;
  std::string out = PlayInWindow(script, &status);
  ASSERT_EQ(status, 0) << out;
  Picture menu = Load(dir_ / "menu.png");
  ASSERT_EQ(menu.width, 540);
  const Color black = scenes::MakeShopLooks().balls[1]->color;
  // The menu's ball rests at the middle of the road, a third of the way down.
  EXPECT_LT(Distance(menu.At(270, 352), black), 40) << "the ball is not the selected black one";
}

// The shop draws each ball as a ball lit by the sun, not as a flat disc: the red ball is round,
// bright towards the sun above it and dark on the side away from it, red all over.
TEST_F(GameWindowTest, TheShopDrawsEachBallAsALitSphere) {
  fs::path script = dir_ / "shop.tw";
  std::ofstream(script) << "pref set firstplay int 1\npref set money int 5000\n"
                           "load \"Main Menu\"\nframes 2\ncall mechanics.Shop\nframes 2\n"
                           "screenshot \""
                        << (dir_ / "shop.png").string() << "\"\n";
  int status = 0;
  std::string out = PlayInWindow(script, &status);
  ASSERT_EQ(status, 0) << out;
  Picture shop = Load(dir_ / "shop.png");
  ASSERT_EQ(shop.width, 540);
  // The red ball is the first red from the top while every price can be paid (the fire ball's
  // dark side, a row further down, is red too).
  auto red = [&](int x, int y) {
    auto [r, g, b] = shop.At(x, y);
    return r > 40 && r > 2 * g && r > 2 * b;
  };
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < shop.height && y0 == INT_MAX; ++y)
    for (int x = 0; x < shop.width; ++x)
      if (red(x, y)) y0 = y;
  for (int y = y0; y < std::min(shop.height, y0 + 160); ++y)
    for (int x = 0; x < shop.width; ++x)
      if (red(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GT(x1 - x0, 60) << "no red ball";
  EXPECT_NEAR(x1 - x0, y1 - y0, 3) << "not round";
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, radius = (x1 - x0) / 2;
  auto at = [&](double dx, double dy) {
    return shop.At(cx + static_cast<int>(dx * radius), cy + static_cast<int>(dy * radius));
  };
  auto sum = [](const std::array<int, 3>& p) { return p[0] + p[1] + p[2]; };
  for (auto [dx, dy] : {std::pair{0.0, 0.0}, {-0.1, 0.8}, {-0.7, 0.2}})
    EXPECT_TRUE(red(cx + static_cast<int>(dx * radius), cy + static_cast<int>(dy * radius)))
        << "not red at " << dx << ", " << dy;
  // Towards the sun (above, a little to the right) against the side away from it.
  const int sunSide = sum(at(0.15, -0.6)), awaySide = sum(at(-0.1, 0.8));
  EXPECT_GT(sunSide, 2 * awaySide) << "flat: " << sunSide << " against " << awaySide;
}

// The power-ups panel's doubled-chance button looks short of diamonds while the balance is below
// its price, as the other priced buttons do, and turns purple again once the balance can pay.
TEST_F(GameWindowTest, TheDoubledChanceButtonShowsWhetherTheBalanceCanPayForIt) {
  struct Case {
    int money;
    Color face;
  };
  const Case cases[] = {{Upgrade::kDoubleChancePrice - 80, scenes::kDisabledFace},
                        {Upgrade::kDoubleChancePrice, scenes::kPurpleButton.normal}};
  fs::path script = dir_ / "power-ups.tw";
  std::ofstream lines(script);
  lines << "pref set firstplay int 1\nload \"Game\"\nframes 2\ncall Upgrade.TogglePowerUp\n";
  for (const Case& c : cases)
    lines << "pref set money int " << c.money << "\nframes 2\nscreenshot \""
          << (dir_ / (std::to_string(c.money) + ".png")).string() << "\"\n";
  lines.close();
  int status = 0;
  std::string out = PlayInWindow(script, &status);
  ASSERT_EQ(status, 0) << out;
  for (const Case& c : cases) {
    Picture panel = Load(dir_ / (std::to_string(c.money) + ".png"));
    ASSERT_EQ(panel.width, 540) << c.money;
    // The button's face left of its word, at the foot of the panel.
    EXPECT_LT(Distance(panel.At(80, 720), c.face), 12) << "with " << c.money << " diamonds";
  }
}

// The share of a picture's pixels in the colour `c` (give or take a little).
double ShareInColour(const Picture& pic, const Color& c) {
  int near = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (Distance(pic.At(x, y), c) <= 12) ++near;
  return pic.width * pic.height ? static_cast<double>(near) / (pic.width * pic.height) : 0;
}

// A continue paid with an ad, in the window: the ad sends the app to the background, so no game
// frame runs while it is up. The ball is where it crashed when the ad closes, however long the
// ad stayed up after paying, and the grace period is counted from the close. The ad's dark
// full-screen page is what the window shows while the ad is up, and it is gone after the close.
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
                           "frames 2\n"
                           "screenshot \""
                        << (dir_ / "ad.png").string()
                        << "\"\n"
                           "ad reward\n"
                           "seconds 0.5\n"
                           "ad closed\n"
                           "ball\n"
                           "seconds 2.6\n"
                           "get PlayerMovement.TakeCTRL\n"
                           "seconds 0.2\n"
                           "get PlayerMovement.TakeCTRL\n"
                           "ball\n"
                           "screenshot \""
                        << (dir_ / "after-ad.png").string() << "\"\n";
  int status = 0;
  std::string out = PlayInWindow(script, &status);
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

  const Color adPage{0.03f, 0.03f, 0.06f, 1};
  EXPECT_GT(ShareInColour(Load(dir_ / "ad.png"), adPage), 0.8) << "the ad's page is not on screen";
  EXPECT_LT(ShareInColour(Load(dir_ / "after-ad.png"), adPage), 0.2) << "the ad's page stayed";
}

// The ball's pixels: shades of its colour as the sun lights the sphere.
bool IsBallPixel(const std::array<int, 3>& p, const Color& ball) {
  const float c[3] = {ball.r, ball.g, ball.b};
  float along = 0, norm = 0;
  for (int i = 0; i < 3; ++i) {
    along += p[i] / 255.0f * c[i];
    norm += c[i] * c[i];
  }
  float shade = along / norm;
  if (shade < 0.6f || shade > 1.05f) return false;
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] / 255.0f - shade * c[i]) > 0.06f) return false;
  return true;
}

struct Box2 {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1, pixels = 0;
};

// The bounds of the largest patch of ball pixels, so that the odd pixel of its trail or of a
// pickup in a like colour does not count.
Box2 FindBall(const Picture& pic, const Color& ball) {
  std::vector<char> seen(static_cast<size_t>(pic.width * pic.height), 0);
  Box2 best;
  for (int start = 0; start < pic.width * pic.height; ++start) {
    if (seen[start] || !IsBallPixel(pic.At(start % pic.width, start / pic.width), ball)) continue;
    Box2 patch;
    std::vector<int> open{start};
    seen[start] = 1;
    while (!open.empty()) {
      int at = open.back();
      open.pop_back();
      int x = at % pic.width, y = at / pic.width;
      patch.x0 = std::min(patch.x0, x);
      patch.x1 = std::max(patch.x1, x);
      patch.y0 = std::min(patch.y0, y);
      patch.y1 = std::max(patch.y1, y);
      ++patch.pixels;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= pic.width || n[1] >= pic.height) continue;
        int i = n[1] * pic.width + n[0];
        if (!seen[i] && IsBallPixel(pic.At(n[0], n[1]), ball)) {
          seen[i] = 1;
          open.push_back(i);
        }
      }
    }
    if (patch.pixels > best.pixels) best = patch;
  }
  return best;
}

// Down the middle of the picture from under the score: the sky's horizon colour, then the far
// road coming out of the fog a little more with every row, never with a sudden edge where the
// road would end. Each row counts its pixel nearest the sky's colour, so that an obstacle or a
// diamond standing in front of the road does not count as its end.
void ExpectRoadFadesIntoTheSky(const Picture& pic, const Color& horizon) {
  auto difference = [&](int y) {
    int nearest = 255;
    for (int x = pic.width / 2 - 18; x <= pic.width / 2 + 18; ++x)
      nearest = std::min(nearest, Distance(pic.At(x, y), horizon));
    return nearest;
  };
  int y = pic.height / 8;
  while (y < pic.height / 2 && difference(y) > 3) ++y;
  ASSERT_LT(y, pic.height / 2) << "no sky of the horizon's colour where the road ends";
  // Up to where the road shows a quarter of its own colour; nearer, things stand clear of the fog.
  int last = difference(y);
  for (++y; y < pic.height * 2 / 3 && last < 25; ++y) {
    int now = difference(y);
    EXPECT_LE(now - last, 12) << "the road ends before the fog hides it, at row " << y;
    last = now;
  }
  EXPECT_GE(last, 25) << "no road below the fog";
}

// The camera frames the whole steering range: at both ends of the slider, at the start's 37
// units a second and at the boost's 120, the whole ball is in the picture with room to spare,
// in the lower third. And the road runs on until the fog has swallowed it: no end is seen.
TEST_F(GameWindowTest, BallStaysInThePictureAtBothEndsOfTheSliderAtEitherSpeed) {
  fs::path script = dir_ / "framing.tw";
  std::ofstream out(script);
  out << "pref set firstplay int 1\npref set mat int 5\npref set rmat int 2\n"
         "pref set bgmat int 1\nload \"Game\"\nframes 20\n";
  auto shot = [&](const std::string& name, float x) {
    out << "steer " << x << "\nframes 3\nscreenshot \"" << (dir_ / (name + ".png")).string()
        << "\"\n";
  };
  shot("slow-left", content::kSteerMin);
  shot("slow-right", content::kSteerMax);
  out << "get PlayerMovement.Speed\ncall PowerUpManager.ActivateBoost\nframes 30\n";
  shot("fast-left", content::kSteerMin);
  shot("fast-right", content::kSteerMax);
  out << "get PlayerMovement.Speed\n";
  out.close();
  int status = 0;
  std::string printed = PlayInWindow(script, &status);
  ASSERT_EQ(status, 0) << printed;
  EXPECT_NE(printed.find("PlayerMovement.Speed = 37"), std::string::npos) << printed;
  EXPECT_NE(printed.find("PlayerMovement.Speed = 120"), std::string::npos) << printed;

  scenes::ShopLooks looks = scenes::MakeShopLooks();
  const Color ball = looks.balls[4]->color;
  for (const char* name : {"slow-left", "slow-right", "fast-left", "fast-right"}) {
    SCOPED_TRACE(name);
    Picture pic = Load(dir_ / (std::string(name) + ".png"));
    ASSERT_EQ(pic.width, 540);
    Box2 b = FindBall(pic, ball);
    ASSERT_GT(b.pixels, 300) << "no ball in the picture";
    int width = b.x1 - b.x0 + 1, height = b.y1 - b.y0 + 1;
    EXPECT_GE(width, height * 8 / 10) << "the ball is cut at the side";
    const int margin = pic.width / 20;
    EXPECT_GE(b.x0, margin);
    EXPECT_LE(b.x1, pic.width - 1 - margin);
    bool left = std::string(name).find("left") != std::string::npos;
    EXPECT_TRUE(left ? b.x1 < pic.width / 2 : b.x0 > pic.width / 2) << b.x0 << ".." << b.x1;
    EXPECT_GT((b.y0 + b.y1) / 2, pic.height * 2 / 3) << "the ball is above the lower third";

    if (std::string(name).find("slow") == 0) ExpectRoadFadesIntoTheSky(pic, looks.skies[0]->color);
  }
}

}  // namespace
}  // namespace tw
