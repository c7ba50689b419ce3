#include "scenes/achievement_panels.h"

#include <algorithm>
#include <optional>

#include "achievements/achievements.h"
#include "achievements/leaderboard_vavaz.h"
#include "achievements/login_once.h"
#include "common/pref_keys.h"
#include "platform/engine/reflect.h"
#include "run/mechanics.h"
#include "scenes/layout.h"
#include "scenes/ui.h"

namespace tw::scenes {

std::pair<int, int> AchievementProgressOf(size_t index) {
  const AchievementRow& row = AchievementTable()[index];
  switch (row.test) {
    case UnlockTest::CounterAtLeast:
      return {std::min(prefs().GetInt(*row.counter), row.threshold), row.threshold};
    case UnlockTest::ScoreAtLeast:
      return {std::min(prefs().GetInt(keys::kHighScore), row.threshold), row.threshold};
    case UnlockTest::Exactly50Flag:
      break;
  }
  return {0, 0};
}

std::string NextUnlockText() {
  const auto& table = AchievementTable();
  std::optional<size_t> best;
  double bestShare = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (prefs().GetInt(table[i].key) != Achievements::kLocked) continue;
    const auto [done, target] = AchievementProgressOf(i);
    const double share = target > 0 ? static_cast<double>(done) / target : -0.5;
    if (share > bestShare) {
      best = i;
      bestShare = share;
    }
  }
  if (!best) return "";
  const auto [done, target] = AchievementProgressOf(*best);
  std::string line = std::string("NEXT: ") + table[*best].title;
  if (target > 0) line += "  " + std::to_string(done) + "/" + std::to_string(target);
  return line;
}

void NextUnlockLine::Update() {
  if (!text) return;
  std::string line = NextUnlockText();
  if (line.empty() && backing) backing->SetActive(false);
  if (line != text->text) text->text = std::move(line);
}

Text& AddNextUnlockLine(Engine& e, GameObject* parent, Rect at, float fontSize) {
  Text& line = AddText(e, parent, "NextUnlock", "", at, fontSize, kGoldColor);
  line.gameObject->AddComponent<NextUnlockLine>().text = &line;
  return line;
}

void AchievementProgress::Update() {
  const int state = prefs().GetInt(AchievementTable()[index].key);
  const auto [done, target] = AchievementProgressOf(index);
  if (bar) {
    bar->gameObject->SetActive(state == Achievements::kLocked && target > 0);
    bar->value = target > 0 ? static_cast<float>(done) / static_cast<float>(target) : 0;
  }
  if (!collect || state == Achievements::kCollected) return;
  if (state == Achievements::kRewardWaiting)
    collect->label = "COLLECT";
  else
    collect->label = target > 0 ? std::to_string(done) + "/" + std::to_string(target) : "LOCKED";
}

void AchievementPages::Turn(int by) {
  if (pages.empty()) return;
  const int last = static_cast<int>(pages.size()) - 1;
  shown_ = static_cast<size_t>(std::clamp(static_cast<int>(shown_) + by, 0, last));
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(i == shown_);
  if (previous) previous->interactable = shown_ > 0;
  if (next) next->interactable = static_cast<int>(shown_) < last;
  if (number) number->text = std::to_string(shown_ + 1) + "/" + std::to_string(pages.size());
}

void AchievementPages::OnActivated() {
  // The page of the first reward that waits, else the first page.
  const auto& table = AchievementTable();
  size_t page = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (prefs().GetInt(table[i].key) == Achievements::kRewardWaiting) {
      page = i / kRowsPerPage;
      break;
    }
  }
  Turn(static_cast<int>(page) - static_cast<int>(shown_));
}

namespace {

constexpr Color kBadgeRed{0.80f, 0.12f, 0.18f, 1};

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
  std::vector<Box> columns = Box(panel.rect).Inset(30, 20).Columns({kRest, kThumb}, 20);
  std::vector<Box> lines = columns[0].Rows({70, kRest}, 10);
  AddText(e, p, "PopUpTitle", "ACHIEVEMENT UNLOCKED", lines[0], 46, kGoldColor);
  tracker.AchievementName = &AddText(e, p, "AchievementName", "", lines[1], 40);
  AddButton(
      e, p, "PopUpOk", "OK", columns[1].Centered(kThumb, kThumb), [p] { p->SetActive(false); },
      kQuietButton);
  p->SetActive(false);
  tracker.PopUp = p;
}

// A row of the list: the title with its progress bar, the reward (or, once collected, a tick)
// and the collect button, which shows the progress while locked and reads COLLECTED once the
// reward is in.
void BuildListRow(Engine& e, GameObject* list, Achievements& tracker, size_t i, Box row) {
  const AchievementRow& achievement = AchievementTable()[i];
  std::string n = std::to_string(i);
  std::vector<Box> cells = row.Columns({kRest, 70, 130, 250}, 10);
  std::vector<Box> titleLines = cells[0].Rows({kRest, 14}, 4);
  AddText(e, list, "AchievementTitle" + n, achievement.title, titleLines[0], 38).centered = false;
  Slider& bar =
      AddSlider(e, list, "AchievementProgress" + n, titleLines[1].rect(), 0, 1, 0, kGoldColor);
  bar.interactable = false;

  Image& gem =
      AddGlyph(e, list, "AchievementGem" + n, "\u25C6", cells[1].Centered(60, 60), kDiamondColor);
  Text& amount = AddText(e, gem.gameObject, "AchievementReward" + n,
                         std::to_string(achievement.reward), cells[2], 40, kDiamondColor);
  amount.centered = false;
  tracker.Gems.push_back(gem.gameObject);

  Image& check = AddGlyph(e, list, "AchievementCheck" + n, "\u2713", cells[1].Centered(70, 70),
                          {0.3f, 0.85f, 0.4f, 1});
  check.gameObject->SetActive(false);
  tracker.Check.push_back(check.gameObject);

  Achievements* t = &tracker;
  auto collect = achievement.collect;
  Button& button = AddButton(
      e, list, "Collect" + n, "COLLECT", cells[3].Inset(0, 10), [t, collect] { (t->*collect)(); },
      kGoButton);
  button.fontSize = 38;
  button.interactable = false;  // armed by the tracker once the reward waits
  tracker.Collect.push_back(&button);
  auto& progress = button.gameObject->AddComponent<AchievementProgress>();
  progress.index = i;
  progress.collect = &button;
  progress.bar = &bar;
}

// The list shows kRowsPerPage rows at a time, each tall enough for a thumb on its button, with
// the arrows between the pages and ONLINE and CLOSE below.
void BuildList(Engine& e, GameObject& layer, Achievements& tracker, LeaderboardVavaz& bridge) {
  Image& panel = AddWindow(e, &layer, "AchievementsPanel", {40, 90, 1000, 1600});
  GameObject* p = panel.gameObject;
  std::vector<Box> rows = Box(panel.rect).Inset(40, 30).Rows({110, 60, kRest, kThumb, kThumb}, 16);
  AddText(e, p, "AchievementsTitle", "ACHIEVEMENTS", rows[0], 80);
  tracker.AchCnt =
      &AddText(e, p, "AchievementsCount", UnlockedCountText(), rows[1], 48, kGoldColor);
  auto& pages = p->AddComponent<AchievementPages>();
  std::vector<Box> list = rows[2].Rows(static_cast<int>(kRowsPerPage), 8);
  for (size_t i = 0; i < kAchievementCount; ++i) {
    if (i % kRowsPerPage == 0)
      pages.pages.push_back(
          &e.CreateObject("AchievementsPage" + std::to_string(pages.pages.size()), p));
    GameObject* page = pages.pages.back();
    const Box& at = list[i % kRowsPerPage];
    if (i % 2 == 0) AddPanel(e, page, "AchievementRowBack" + std::to_string(i), at, kInsetColor);
    BuildListRow(e, page, tracker, i, at.Inset(16, 0));
  }
  std::vector<Box> turn = rows[3].Columns({kThumb + 60, kRest, kThumb + 60}, 20);
  AchievementPages* turner = &pages;
  pages.previous = &AddButton(
      e, p, "AchievementsPreviousPage", "\u2190", turn[0], [turner] { turner->Turn(-1); },
      kQuietButton);
  pages.next = &AddButton(
      e, p, "AchievementsNextPage", "\u2192", turn[2], [turner] { turner->Turn(1); }, kQuietButton);
  pages.previous->fontSize = pages.next->fontSize = 64;
  pages.number = &AddText(e, p, "AchievementsPageNumber", "", turn[1], 48, kMutedTextColor);
  std::vector<Box> buttons = rows[4].Columns(2, 40);
  LeaderboardVavaz* b = &bridge;
  AddButton(e, p, "AchievementsOnline", "ONLINE", buttons[0], [b] { b->ShowAchievements(); });
  Achievements* t = &tracker;
  AddButton(
      e, p, "AchievementsClose", "CLOSE", buttons[1], [t] { t->Open(); }, kQuietButton);
  pages.Turn(0);
  p->SetActive(false);
  tracker.Panel = p;
}

void BuildStats(Engine& e, GameObject& layer, Achievements& tracker) {
  Image& panel = AddWindow(e, &layer, "StatisticsPanel", {90, 480, 900, 960});
  GameObject* p = panel.gameObject;
  std::vector<Box> rows =
      Box(panel.rect).Inset(60, 40).Rows({120, 100, 100, 100, 100, kRest, kThumb}, 20);
  AddText(e, p, "StatisticsTitle", "STATISTICS", rows[0], 80);
  const char* labels[] = {"TOTAL SCORE", "GAMES PLAYED", "DIAMONDS COLLECTED", "ACHIEVEMENTS"};
  for (size_t i = 0; i < std::size(labels); ++i) {
    std::string n = std::to_string(i);
    std::vector<Box> cells = rows[1 + i].Columns({kRest, 240}, 20);
    AddText(e, p, "StatisticLabel" + n, labels[i], cells[0], 44).centered = false;
    tracker.stat.push_back(&AddText(e, p, "Statistic" + n, "0", cells[1], 52, kGoldColor));
  }
  Achievements* t = &tracker;
  AddButton(
      e, p, "StatisticsClose", "CLOSE", rows[6].Inset(190, 0), [t] { t->Stats(); }, kQuietButton);
  p->SetActive(false);
  tracker.Panel2 = p;
}

// The achievements, statistics and ranks buttons in a row, the waiting-rewards badge on the
// first one's corner and the progress bar under it.
void BuildButtons(Engine& e, GameObject* parent, Box at, float fontSize, Achievements& tracker,
                  LeaderboardVavaz& bridge) {
  Achievements* t = &tracker;
  LeaderboardVavaz* b = &bridge;
  std::vector<Box> rows = at.Rows({kRest, 14}, 8);
  std::vector<Box> buttons = rows[0].Columns({340, kRest, kRest}, 20);
  Button& open = AddButton(
      e, parent, "AchievementsButton", "ACHIEVEMENTS", buttons[0], [t] { t->Open(); }, kAdButton);
  open.fontSize = fontSize;
  AddButton(
      e, parent, "StatisticsButton", "STATS", buttons[1], [t] { t->Stats(); }, kQuietButton)
      .fontSize = fontSize;
  AddButton(e, parent, "LeaderboardButton", "RANKS", buttons[2], [b] {
    b->ShowLeaderboard();
  }).fontSize = fontSize;

  const Rect& corner = buttons[0].rect();
  Rect badgeRect{corner.x + corner.w - 44, corner.y - 24, 64, 64};
  Image& badge = AddPanel(e, parent, "PendingRewardsBadge", badgeRect, kBadgeRed);
  badge.radialFill = true;  // a round badge
  tracker.PendingRewardsText =
      &AddText(e, badge.gameObject, "PendingRewardsText", "0", badgeRect, badgeRect.h * 0.6f);
  badge.gameObject->SetActive(false);
  tracker.PendingUI = badge.gameObject;

  // The progress bar under the button belongs to it: on a tall screen, where the menu's rows
  // keep to the middle and its bottom band to the bottom edge, it stays with the button.
  Box bar = rows[1].Columns({340, kRest})[0];
  AddPanel(e, open.gameObject, "AchievementsBarTrack", bar, {0, 0, 0, 0.4f});
  Image& fill = AddPanel(e, open.gameObject, "AchievementsBar", bar, kGoldColor);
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
  BuildButtons(e, g.resultsPanel, g.results.achievements, 38, tracker, *bridge);
  BuildPopUp(e, *g.layers.messages, tracker);
  BuildList(e, *g.layers.panels, tracker, *bridge);
  BuildStats(e, *g.layers.panels, tracker);
}

void BuildMenuAchievements(Engine& e, const MenuObjects& menu) {
  LeaderboardVavaz* bridge = nullptr;
  mechanics& controller = *menu.controller;
  Achievements& tracker = AddComponents(e, *controller.gameObject, &bridge);
  // The menu is always shown: its list and statistics stay current, and an achievement that
  // needs no run (balls bought in the shop) unlocks here.
  tracker.GameOver = menu.layers.hud;
  BuildButtons(e, menu.layers.hud, menu.achievements, 40, tracker, *bridge);
  BuildPopUp(e, *menu.layers.messages, tracker);
  BuildList(e, *menu.layers.panels, tracker, *bridge);
  BuildStats(e, *menu.layers.panels, tracker);
  controller.gameObject->AddComponent<CountRewardsOnStart>().tracker = &tracker;
}

}  // namespace tw::scenes

using tw::scenes::AchievementPages;
TW_REFLECT(AchievementPages) {
  TW_FIELD(previous);
  TW_FIELD(next);
  TW_FIELD(number);
}
