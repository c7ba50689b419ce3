// The results panel and the best score: the run controller's part at a crash and at game over.
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"

namespace tw {

void mechanics::HighScore() {
  int s = FinalScore(Scr);
  finalScore.Raise(s);
  prefs().SetInt(keys::kTotalScore, SaturatingAdd(s, prefs().GetInt(keys::kTotalScore)));
  if (prefs().GetInt(keys::kHighScore) < s) {
    prefs().SetInt(keys::kHighScore, s);
    newBest.Raise(s);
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
