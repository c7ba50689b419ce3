// The results panel and the best score: the run controller's part at a crash and at game over.
#include "achievements/achievements.h"
#include "achievements/leaderboard_vavaz.h"
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"

namespace tw {

void mechanics::HighScore() {
  int s = FinalScore(Scr);
  // A score of exactly 50 feeds the achievement tracker's "exact 50".
  if (s == 50)
    if (auto* tracker = engine().FindObjectOfType<Achievements>()) tracker->Is50 = true;
  prefs().SetInt(keys::kTotalScore, SaturatingAdd(s, prefs().GetInt(keys::kTotalScore)));
  if (prefs().GetInt(keys::kHighScore) < s) {
    prefs().SetInt(keys::kHighScore, s);
    if (auto* bridge = engine().FindObjectOfType<LeaderboardVavaz>())
      bridge->AddScoreToLeaderboard(s);
  }
}

void mechanics::Scorepanel() {
  int s = FinalScore(Scr);
  int h = prefs().GetInt(keys::kHighScore);
  if (scoretext) scoretext->text = "SCORE : " + std::to_string(s) + (s < h ? "" : " *");
  if (highscoretext) highscoretext->text = "BEST : " + std::to_string(h);
}

void mechanics::SetGameOverTexts() {
  std::string money = std::to_string(prefs().GetInt(keys::kMoney));
  for (Text* label : {cointxttotal2, gmmoney, trackmoney, thememoney})
    if (label) label->text = money;
}

}  // namespace tw
