#include "scenes/achievement_panels.h"

#include "achievements/achievements.h"
#include "achievements/leaderboard_vavaz.h"
#include "achievements/login_once.h"
#include "run/mechanics.h"
#include "scenes/ui.h"

namespace tw::scenes {

namespace {

constexpr Color kPanelColor{0.08f, 0.1f, 0.18f, 1};
constexpr Color kGold{0.95f, 0.72f, 0.15f, 1};
constexpr Color kBadgeRed{0.9f, 0.2f, 0.25f, 1};

// Where the three buttons go and where the badge and the bar sit beside them.
struct ButtonRow {
  Rect achievements, stats, leaderboard, badge, bar;
  float fontSize;
};

constexpr ButtonRow kResultsRow{{110, 1310, 300, 100}, {430, 1310, 220, 100}, {670, 1310, 300, 100},
                                {384, 1292, 46, 46},   {110, 1416, 300, 12},  38};
constexpr ButtonRow kMenuRow{{90, 1480, 300, 100}, {405, 1480, 270, 100}, {690, 1480, 300, 100},
                             {350, 1455, 56, 56},  {90, 1592, 300, 14},   40};

// The menu's badge and bar are counted when the menu opens; in a run the game over does it.
class CountRewardsOnStart : public ComponentBase<CountRewardsOnStart> {
 public:
  Achievements* tracker = nullptr;
  void Start() override {
    if (tracker) tracker->PendingRewards();
  }
};

Image& AddGlyph(Engine& e, GameObject* parent, const std::string& name, const char* glyph,
                Rect rect, Color color) {
  Image& image = AddPanel(e, parent, name, rect, color);
  image.glyph = glyph;  // drawn dark or light, whichever reads on the plate
  return image;
}

// A banner along the bottom of the screen, below the results panel and the menu's buttons, so
// that it hides neither the results' title nor anything the player may want to press.
void BuildPopUp(Engine& e, GameObject& layer, Achievements& tracker) {
  Image& panel = AddPanel(e, &layer, "AchievementPopUp", {60, 1700, 960, 200}, kPanelColor);
  GameObject* p = panel.gameObject;
  AddText(e, p, "PopUpTitle", "ACHIEVEMENT UNLOCKED", {100, 1715, 740, 70}, 46, kGold);
  tracker.AchievementName = &AddText(e, p, "AchievementName", "", {100, 1795, 740, 80}, 40);
  AddButton(
      e, p, "PopUpOk", "OK", {870, 1740, 120, 120}, [p] { p->SetActive(false); }, kQuietGrey);
  p->SetActive(false);
  tracker.PopUp = p;
}

void BuildListRow(Engine& e, GameObject* list, Achievements& tracker, size_t i) {
  const AchievementRow& row = AchievementTable()[i];
  float y = 340 + 105 * static_cast<float>(i);
  std::string n = std::to_string(i);
  AddText(e, list, "AchievementTitle" + n, row.title, {80, y, 430, 95}, 38).centered = false;

  Image& gem =
      AddGlyph(e, list, "AchievementGem" + n, "\u25C6", {520, y + 15, 65, 65}, kDiamondCyan);
  AddText(e, gem.gameObject, "AchievementReward" + n, std::to_string(row.reward), {585, y, 150, 95},
          40, kDiamondCyan);
  tracker.Gems.push_back(gem.gameObject);

  Image& check = AddGlyph(e, list, "AchievementCheck" + n, "\u2713", {590, y + 10, 80, 80},
                          {0.3f, 0.85f, 0.4f, 1});
  check.gameObject->SetActive(false);
  tracker.Check.push_back(check.gameObject);

  Achievements* t = &tracker;
  auto collect = row.collect;
  Button& button = AddButton(e, list, "Collect" + n, "COLLECT", {760, y + 8, 240, 80},
                             [t, collect] { (t->*collect)(); }, {0.2f, 0.75f, 0.45f, 1});
  button.fontSize = 34;
  button.interactable = false;  // armed by the tracker once the reward waits
  tracker.Collect.push_back(&button);
}

void BuildList(Engine& e, GameObject& layer, Achievements& tracker, LeaderboardVavaz& bridge) {
  Image& panel = AddPanel(e, &layer, "AchievementsPanel", {40, 110, 1000, 1690}, kPanelColor);
  GameObject* p = panel.gameObject;
  AddText(e, p, "AchievementsTitle", "ACHIEVEMENTS", {80, 140, 920, 110}, 80);
  tracker.AchCnt =
      &AddText(e, p, "AchievementsCount", UnlockedCountText(), {80, 245, 920, 70}, 48, kGold);
  for (size_t i = 0; i < kAchievementCount; ++i) BuildListRow(e, p, tracker, i);
  LeaderboardVavaz* b = &bridge;
  AddButton(e, p, "AchievementsOnline", "ONLINE", {90, 1580, 420, 130},
            [b] { b->ShowAchievements(); });
  Achievements* t = &tracker;
  AddButton(
      e, p, "AchievementsClose", "CLOSE", {570, 1580, 420, 130}, [t] { t->Open(); }, kQuietGrey);
  p->SetActive(false);
  tracker.Panel = p;
}

void BuildStats(Engine& e, GameObject& layer, Achievements& tracker) {
  Image& panel = AddPanel(e, &layer, "StatisticsPanel", {90, 480, 900, 960}, kPanelColor);
  GameObject* p = panel.gameObject;
  AddText(e, p, "StatisticsTitle", "STATISTICS", {120, 510, 840, 120}, 80);
  const char* labels[] = {"TOTAL SCORE", "GAMES PLAYED", "DIAMONDS COLLECTED", "ACHIEVEMENTS"};
  for (size_t i = 0; i < std::size(labels); ++i) {
    float y = 670 + 130 * static_cast<float>(i);
    std::string n = std::to_string(i);
    AddText(e, p, "StatisticLabel" + n, labels[i], {130, y, 560, 100}, 44).centered = false;
    tracker.stat.push_back(&AddText(e, p, "Statistic" + n, "0", {700, y, 260, 100}, 52, kGold));
  }
  Achievements* t = &tracker;
  AddButton(
      e, p, "StatisticsClose", "CLOSE", {340, 1250, 400, 130}, [t] { t->Stats(); }, kQuietGrey);
  p->SetActive(false);
  tracker.Panel2 = p;
}

void BuildButtons(Engine& e, GameObject* parent, const ButtonRow& at, Achievements& tracker,
                  LeaderboardVavaz& bridge) {
  Achievements* t = &tracker;
  LeaderboardVavaz* b = &bridge;
  AddButton(
      e, parent, "AchievementsButton", "ACHIEVEMENTS", at.achievements, [t] { t->Open(); }, kGold)
      .fontSize = at.fontSize;
  AddButton(
      e, parent, "StatisticsButton", "STATS", at.stats, [t] { t->Stats(); }, kQuietGrey)
      .fontSize = at.fontSize;
  AddButton(e, parent, "LeaderboardButton", "RANKS", at.leaderboard, [b] {
    b->ShowLeaderboard();
  }).fontSize = at.fontSize;

  Image& badge = AddPanel(e, parent, "PendingRewardsBadge", at.badge, kBadgeRed);
  badge.radialFill = true;  // a round badge
  tracker.PendingRewardsText =
      &AddText(e, badge.gameObject, "PendingRewardsText", "0", at.badge, at.badge.h * 0.6f);
  badge.gameObject->SetActive(false);
  tracker.PendingUI = badge.gameObject;

  AddPanel(e, parent, "AchievementsBarTrack", at.bar, {0, 0, 0, 0.4f});
  Image& fill = AddPanel(e, parent, "AchievementsBar", at.bar, kGold);
  fill.fillAmount = 0;
  fill.gameObject->AddComponent<AchieveProgressBar>();
}

// The sign-in holder (kept for the launch by the first scene), the tracker and the bridge.
Achievements& AddComponents(Engine& e, GameObject& manager, LeaderboardVavaz** bridge) {
  e.CreateObject("LoginOnce").AddComponent<LoginOnce>();
  *bridge = &manager.AddComponent<LeaderboardVavaz>();
  return manager.AddComponent<Achievements>();
}

}  // namespace

void BuildGameAchievements(Engine& e, GameObjects& g) {
  LeaderboardVavaz* bridge = nullptr;
  Achievements& tracker = AddComponents(e, *g.manager, &bridge);
  tracker.GameOver = g.resultsPanel;
  BuildButtons(e, g.resultsPanel, kResultsRow, tracker, *bridge);
  BuildPopUp(e, *g.layers.messages, tracker);
  BuildList(e, *g.layers.panels, tracker, *bridge);
  BuildStats(e, *g.layers.panels, tracker);
}

void BuildMenuAchievements(Engine& e, const Layers& layers, mechanics& controller) {
  LeaderboardVavaz* bridge = nullptr;
  Achievements& tracker = AddComponents(e, *controller.gameObject, &bridge);
  // The menu is always shown: its list and statistics stay current, and an achievement that
  // needs no run (balls bought in the shop) unlocks here.
  tracker.GameOver = layers.hud;
  BuildButtons(e, layers.hud, kMenuRow, tracker, *bridge);
  BuildPopUp(e, *layers.messages, tracker);
  BuildList(e, *layers.panels, tracker, *bridge);
  BuildStats(e, *layers.panels, tracker);
  controller.gameObject->AddComponent<CountRewardsOnStart>().tracker = &tracker;
}

}  // namespace tw::scenes
