// The store keys are the saved progress of every player: a key renamed in the code would silently
// lose what players have. Each key is named here by its literal, not by the code's constant.
#include "common/pref_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/engine/memory_prefs.h"

namespace tw {
namespace {

using keys::KeyType;

struct KeyRow {
  keys::AnyKey key;
  const char* literal;
  KeyType type;
};

constexpr KeyType I = KeyType::Int;
constexpr KeyType F = KeyType::Float;

const KeyRow kSavedProgress[] = {
    // progress and counters
    {keys::kFirstPlay, "firstplay", I},
    {keys::kMoney, "money", I},
    {keys::kHighScore, "highscore", I},
    {keys::kTotalScore, "totalscore", I},
    {keys::kPlayCount, "playcount", I},
    {keys::kAd, "ad", I},
    {keys::kGems, "gems", I},
    // shop selections and ownership
    {keys::kBall, "mat", I},
    {keys::kRoad, "rmat", I},
    {keys::kBackground, "bgmat", I},
    {keys::kBallBlue, "black", I},
    {keys::kBallRed, "red", I},
    {keys::kBallGreen, "green", I},
    {keys::kBallPink, "pink", I},
    {keys::kBallFire, "fire", I},
    {keys::kBallIce, "ice", I},
    {keys::kBallNeon, "neon", I},
    {keys::kBallMetalBlue, "metalblue", I},
    {keys::kBallCount, "ballcnt", I},
    {keys::kRoadBlack, "blackr", I},
    {keys::kRoadBlue, "bluer", I},
    {keys::kRoadRed, "redr", I},
    {keys::kBgBlack, "bgblack", I},
    {keys::kBgPurple, "bgpurple", I},
    {keys::kBgPurpleGradient, "bgpurp", I},
    // power-ups and timers
    {keys::kMagnet, "Magnet", F},
    {keys::kBoost, "Boost", F},
    {keys::kMultiplier, "Multiplier", F},
    {keys::kRewardWaiting, "bool", I},
    {keys::kRewardSeconds, "Seconds", F},
    {keys::kRewardLeft, "Minutes", I},
    {keys::kDoubleRunning, "bool2", I},
    {keys::kDoubleSeconds, "Seconds2", F},
    {keys::kDoubleLeft, "Minutes2", I},
    // achievements
    {keys::kAchS50, "S50", I},
    {keys::kAchPlay20, "play20", I},
    {keys::kAchS100, "S100", I},
    {keys::kAchGems200, "gems200", I},
    {keys::kAchS500, "S500", I},
    {keys::kAchPlay50, "play50", I},
    {keys::kAch5Balls, "5balls", I},
    {keys::kAchS1000, "S1000", I},
    {keys::kAchPlay100, "play100", I},
    {keys::kAch8Balls, "8balls", I},
    {keys::kAchExact50, "exact50", I},
    {keys::kAchieveCount, "Achievecnt", I},
    // settings
    {keys::kVolume, "volume", F},
};

TEST(SavedProgressKeys, EveryKeyHasItsKnownNameAndType) {
  for (const KeyRow& row : kSavedProgress) {
    EXPECT_EQ(std::string(row.key.name), row.literal);
    EXPECT_EQ(row.key.type, row.type) << row.literal;
  }
}

TEST(SavedProgressKeys, TheStoreCatalogueHoldsExactlyTheseKeys) {
  std::map<std::string, KeyType> expected;
  for (const KeyRow& row : kSavedProgress) expected[row.literal] = row.type;
  EXPECT_EQ(keys::Catalogue(), expected);
}

// A declared key reaches the store under its literal name, whichever way it is used.
TEST(SavedProgressKeys, ADeclaredKeyReadsAndWritesTheNamedEntry) {
  MemoryPrefStore store;
  store.SetInt(keys::kBallGreen, 1);
  store.SetFloat(keys::kMagnet, 6.5f);
  EXPECT_EQ(store.GetInt("green"), 1);
  EXPECT_EQ(store.GetFloat("Magnet"), 6.5f);
  store.SetInt("money", 40);
  EXPECT_EQ(store.GetInt(keys::kMoney), 40);
  EXPECT_TRUE(store.HasKey(keys::kBallGreen));
  EXPECT_FALSE(store.HasKey(keys::kBallRed));
}

// Using a key as the type it is not, or cutting a float to an int key, does not compile.
template <class Key>
concept ReadableAsInt = requires(const PrefStore& s, Key k) {
  s.GetInt(k);
};
template <class Key>
concept ReadableAsFloat = requires(const PrefStore& s, Key k) {
  s.GetFloat(k);
};
template <class Key, class Value>
concept WritableAsInt = requires(PrefStore& s, Key k, Value v) {
  s.SetInt(k, v);
};
template <class Key, class Value>
concept WritableAsFloat = requires(PrefStore& s, Key k, Value v) {
  s.SetFloat(k, v);
};

static_assert(ReadableAsInt<IntKey> && !ReadableAsInt<FloatKey>);
static_assert(ReadableAsFloat<FloatKey> && !ReadableAsFloat<IntKey>);
static_assert(WritableAsInt<IntKey, int> && !WritableAsInt<FloatKey, int>);
static_assert(!WritableAsInt<IntKey, float> && !WritableAsInt<IntKey, double>);
static_assert(WritableAsFloat<FloatKey, float> && !WritableAsFloat<IntKey, float>);

}  // namespace
}  // namespace tw
