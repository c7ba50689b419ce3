// The game killed with SIGKILL at random moments while the bot plays and buys: after every kill
// the store opens as it is (nothing moved aside) and what it holds adds up. "ballcnt" counts the
// balls owned, every purchase whose analytics event reached the file is owned (all but maybe
// the one of the frame the kill cut short), and the balance is never below zero. A second copy
// started on the same folder while the first plays is refused and changes nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "common/analytics_events.h"
#include "common/pref_keys.h"
#include "platform/engine/sqlite_prefs.h"
#include "platform/sdk/file_analytics.h"
#include "tests/app/command_support.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStores = 30;
constexpr int kKillsPerStore = 4;  // 120 kills
constexpr int kStartingDiamonds = 20000;

const std::vector<IntKey> kBallKeys = {keys::kBallBlue, keys::kBallRed,      keys::kBallGreen,
                                       keys::kBallPink, keys::kBallFire,     keys::kBallIce,
                                       keys::kBallNeon, keys::kBallMetalBlue};

// What each purchase event says was bought: an item's ownership key, or an upgrade's duration.
struct Purchase {
  std::string key;
  bool upgrade = false;
};
const std::map<std::string, Purchase>& Purchases() {
  static const std::map<std::string, Purchase> purchases = {
      {events::kBlueBalls.name, {keys::kBallBlue.name}},
      {events::kRedBall.name, {keys::kBallRed.name}},
      {events::kGreenBall.name, {keys::kBallGreen.name}},
      {events::kPinkBall.name, {keys::kBallPink.name}},
      {events::kFireBall.name, {keys::kBallFire.name}},
      {events::kIceBall.name, {keys::kBallIce.name}},
      {events::kMixNeonBall.name, {keys::kBallNeon.name}},
      {events::kMetalBlueBall.name, {keys::kBallMetalBlue.name}},
      {events::kBlackRoad.name, {keys::kRoadBlack.name}},
      {events::kBlueRoad.name, {keys::kRoadBlue.name}},
      {events::kGreenRoad.name, {keys::kRoadRed.name}},
      {events::kBlackBG.name, {keys::kBgBlack.name}},
      {events::kPurpleBG.name, {keys::kBgPurple.name}},
      {events::kDarkPurpleBG.name, {keys::kBgPurpleGradient.name}},
      {events::kUpMagnet.name, {keys::kMagnet.name, true}},
      {events::kUpBoost.name, {keys::kBoost.name, true}},
      {events::kUpMultiplier.name, {keys::kMultiplier.name, true}},
  };
  return purchases;
}
constexpr float kFirstDuration = 5;  // every power-up's duration on the first launch

PrefCatalogue StoreCatalogue() {
  PrefCatalogue catalogue;
  for (const auto& [key, type] : keys::Catalogue())
    catalogue[key] = type == keys::KeyType::Int ? PrefType::Int : PrefType::Float;
  return catalogue;
}

// A store past its first launch, rich enough for the bot to buy out the shops.
void SeedStore(const fs::path& dir) {
  SqlitePrefStore store(dir / app::kStoreFileName, StoreCatalogue());
  store.SetInt(keys::kFirstPlay, 1);
  store.SetInt(keys::kMoney, kStartingDiamonds);
  store.SetInt(keys::kBall, 2);
  store.SetInt(keys::kRoad, 2);
  store.SetInt(keys::kBackground, 1);
  for (FloatKey duration : {keys::kMagnet, keys::kBoost, keys::kMultiplier})
    store.SetFloat(duration, kFirstDuration);
  store.Flush();
}

// The purchase events in the analytics file, in order. A last line without its newline was cut
// by the kill and is not an event yet.
std::vector<std::string> PurchaseEvents(const fs::path& dir, size_t* lines) {
  std::ifstream in(dir / sdk::kAnalyticsFileName);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> bought;
  const std::string all = text.str();
  size_t start = 0;
  *lines = 0;
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    ++*lines;
    auto event = nlohmann::json::parse(all.substr(start, end - start), nullptr, false);
    EXPECT_FALSE(event.is_discarded())
        << "a broken analytics line: " << all.substr(start, end - start);
    if (event.is_discarded() || !event.contains("name")) continue;
    const std::string name = event["name"].get<std::string>();
    if (Purchases().count(name)) bought.push_back(name);
  }
  return bought;
}

// Every way the store and the events disagree; `unconfirmed` purchases are left out.
std::vector<std::string> Disagreements(const PrefStore& store,
                                       const std::vector<std::string>& bought,
                                       const std::vector<bool>& unconfirmed) {
  std::vector<std::string> found;
  int owned = 0;
  for (IntKey key : kBallKeys) owned += store.GetInt(key) != 0;
  if (store.GetInt(keys::kBallCount) != owned)
    found.push_back("ballcnt is " + std::to_string(store.GetInt(keys::kBallCount)) + " with " +
                    std::to_string(owned) + " balls owned");
  if (store.GetInt(keys::kMoney) < 0)
    found.push_back("the balance is " + std::to_string(store.GetInt(keys::kMoney)));
  std::map<std::string, int> upgrades;
  for (size_t i = 0; i < bought.size(); ++i) {
    if (unconfirmed[i]) continue;
    const Purchase& p = Purchases().at(bought[i]);
    if (p.upgrade)
      ++upgrades[p.key];
    else if (store.GetInt(p.key) == 0)
      found.push_back(bought[i] + " was sent but \"" + p.key + "\" is not owned");
  }
  for (const auto& [key, count] : upgrades)
    if (store.GetFloat(key) < kFirstDuration + static_cast<float>(count))
      found.push_back(std::to_string(count) + " upgrades of " + key + " sent, the duration is " +
                      std::to_string(store.GetFloat(key)));
  return found;
}

// `tarnwick autoplay` on a data folder, its output on a pipe.
class Game {
 public:
  Game(const fs::path& dir, unsigned seed) {
    pid_ = testing::SpawnWithOutputPipe(
        {TW_BINARY, "autoplay", "--runs", "1000000", "--max-frames", "1500", "--seed",
         std::to_string(seed), "--data-dir", dir.string()},
        &out_);
    EXPECT_GT(pid_, 0);
  }
  ~Game() { close(out_); }

  // The bot prints its first line once the store is open and the game set up.
  bool WaitUntilPlaying() {
    pollfd p{out_, POLLIN, 0};
    char c;
    return poll(&p, 1, 10000) == 1 && read(out_, &c, 1) == 1;
  }

  // Waits for the game to end by itself; its exit status, or -1 after a signal or a timeout.
  int WaitForExit(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // SIGKILL; false if the game had already ended by itself.
  bool Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Kills come at a random moment, or just after a purchase reached the analytics file, when the
// store's write of that frame may not have happened yet.
void WaitForTheMoment(std::mt19937& random, const fs::path& analytics, bool afterPurchase) {
  if (!afterPurchase) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 400)(random)));
    return;
  }
  std::error_code e;
  const auto sizeBefore = fs::file_size(analytics, e);
  const auto deadline = Clock::now() + std::chrono::milliseconds(400);
  while (Clock::now() < deadline) {
    if (fs::file_size(analytics, e) > sizeBefore && !e) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
}

TEST(KillWhilePlayingTest, StoreOpensAndAddsUpAfterEveryKill) {
  std::mt19937 random(std::random_device{}());
  int kills = 0, purchases = 0, unconfirmedPurchases = 0, secondCopies = 0;
  for (int round = 0; round < kStores; ++round) {
    testing::TempDir dir;
    SeedStore(dir.path());
    std::vector<bool> unconfirmed;  // per purchase event: cut off by a kill
    for (int k = 0; k < kKillsPerStore; ++k) {
      Game game(dir.path(), random());
      ASSERT_TRUE(game.WaitUntilPlaying()) << "the game did not start";
      if (k == 1) {
        // A second copy on the same folder while the first plays and buys: it refuses to start
        // and must not write its own memory over the first one's purchases.
        Game second(dir.path(), random());
        EXPECT_EQ(second.WaitForExit(std::chrono::seconds(20)), 2);
        ++secondCopies;
      }
      WaitForTheMoment(random, dir / sdk::kAnalyticsFileName, k % 2 == 0);
      ASSERT_TRUE(game.Kill()) << "the game ended before it was killed";
      ++kills;

      SqlitePrefStore store(dir / app::kStoreFileName, StoreCatalogue());
      ASSERT_FALSE(store.movedAsideTo()) << "after kill " << kills << " the store did not open";
      size_t lines = 0;
      const std::vector<std::string> bought = PurchaseEvents(dir.path(), &lines);
      const size_t newEvents = bought.size() - unconfirmed.size();
      unconfirmed.resize(bought.size(), false);
      auto found = Disagreements(store, bought, unconfirmed);
      if (!found.empty() && newEvents > 0) {
        // The last purchase may belong to the frame the kill cut short.
        unconfirmed.back() = true;
        ++unconfirmedPurchases;
        found = Disagreements(store, bought, unconfirmed);
      }
      for (const std::string& f : found) ADD_FAILURE() << "after kill " << kills << ": " << f;
      if (!found.empty()) return;
      purchases += static_cast<int>(newEvents);
    }
  }
  EXPECT_GE(kills, 100);
  std::printf(
      "%d kills, %d purchases sent, %d of them cut short by a kill, %d second copies refused\n",
      kills, purchases, unconfirmedPurchases, secondCopies);
}

}  // namespace
}  // namespace tw
