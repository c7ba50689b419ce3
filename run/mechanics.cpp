#include "run/mechanics.h"

#include <cmath>

#include "run/game_names.h"
#include "run/pref_keys.h"

namespace tw {

TW_REFLECT(mechanics) {
  t.field("player", &mechanics::player)
      .field("player2", &mechanics::player2)
      .field("p", &mechanics::p)
      .field("q", &mechanics::q)
      .field("r", &mechanics::r)
      .field("a", &mechanics::a)
      .field("b", &mechanics::b)
      .field("c", &mechanics::c)
      .field("score", &mechanics::score)
      .field("Scr", &mechanics::Scr)
      .field("cointxttotal2", &mechanics::cointxttotal2)
      .field("gmmoney", &mechanics::gmmoney)
      .field("trackmoney", &mechanics::trackmoney)
      .field("thememoney", &mechanics::thememoney)
      .field("powerupMoney", &mechanics::powerupMoney)
      .field("isScoreMultiplierActive", &mechanics::isScoreMultiplierActive)
      .field("isTempSet", &mechanics::isTempSet)
      .field("temp", &mechanics::temp)
      .field("NewScore", &mechanics::NewScore)
      .field("scoreOffset", &mechanics::scoreOffset)
      .field("newScoreOffset", &mechanics::newScoreOffset)
      .field("glass", &mechanics::glass)
      .field("text", &mechanics::text)
      .field("tex", &mechanics::tex)
      .field("te", &mechanics::te)
      .field("scoretext", &mechanics::scoretext)
      .field("highscoretext", &mechanics::highscoretext)
      .field("nomoney", &mechanics::nomoney)
      .field("EarnedMoney", &mechanics::EarnedMoney)
      .op("Setglass", &mechanics::Setglass)
      .op("FastScoreTextOn", &mechanics::FastScoreTextOn)
      .op("FastScoreTextOff", &mechanics::FastScoreTextOff)
      .op("Restart", &mechanics::Restart)
      .op("HighScore", &mechanics::HighScore)
      .op("Scorepanel", &mechanics::Scorepanel)
      .op("SetGameOverTexts", &mechanics::SetGameOverTexts)
      .op("nomoneyf", &mechanics::nomoneyf)
      .op("nomoneyClose", &mechanics::nomoneyClose);
}

std::string RunningScoreText(float score) {
  return std::to_string(static_cast<long long>(std::round(score)));
}

int FinalScore(float score) { return static_cast<int>(std::nearbyint(score)); }

void mechanics::Awake() {
  // The shop selections: the ball, then the road, then the sky.
  checker();
  Checkerroad();
  ChangeBG();
  int best = prefs().GetInt(keys::kHighScore);
  if (best != 0 && glass) glass->SetPosition({0, 0, static_cast<float>(best * 10)});
}

void mechanics::Start() {
  engine().vSync = false;
  engine().targetFrameRate = 100;
  if (prefs().GetInt(keys::kFirstPlay) == 0) WriteFirstRunDefaults();
  if (!prefs().HasKey(keys::kMagnet)) {
    prefs().SetFloat(keys::kMagnet, 5);
    prefs().SetFloat(keys::kBoost, 5);
    prefs().SetFloat(keys::kMultiplier, 5);
  }
  if (cam && player) {
    p = cam->gameObject->position().z;
    q = player->position().z;
    r = p - q;
    a = cam->gameObject->position().y;
    b = player->position().y;
    c = a - b;
  }
  ShowShopMarks();
  SetGameOverTexts();
}

void mechanics::WriteFirstRunDefaults() {
  prefs().SetFloat(keys::kVolume, 0.3f);
  prefs().SetInt(keys::kFirstPlay, 1);
  prefs().SetInt(keys::kHighScore, 0);
  prefs().SetInt(keys::kAd, 0);
  prefs().SetInt(keys::kMoney, 100);
  prefs().SetInt(keys::kBall, 2);
  prefs().SetInt(keys::kRoad, 2);
  prefs().SetInt(keys::kBackground, 1);
}

namespace {
void ShowMark(const std::vector<Image*>& marks, int selected, int count) {
  if (selected < 1 || selected > count) return;
  size_t index = static_cast<size_t>(selected - 1);
  if (index < marks.size() && marks[index]) marks[index]->gameObject->SetActive(true);
}
void Show(Text* label, const std::string& value) {
  if (label) label->text = value;
}
}  // namespace

void mechanics::ShowShopMarks() {
  ShowMark(text, prefs().GetInt(keys::kBall), 9);
  ShowMark(tex, prefs().GetInt(keys::kRoad), 4);
  ShowMark(te, prefs().GetInt(keys::kBackground), 4);
}

void mechanics::Update() {
  if (cam && player) {
    Vec3 camPos = cam->gameObject->position();
    Vec3 ball = player->position();
    cam->gameObject->SetPosition({camPos.x, ball.y + c, ball.z + r});
  }
  Show(score, RunningScoreText(Scr));
  if (player2 && player2->activeSelf() && player) UpdateScore(player->position().z);
  ShowBalance();
}

// Without the multiplier the score is the distance plus the banked bonus. While it runs,
// distance counts double; the half that is extra is banked when the period ends, so the score
// carries on from the same value at the normal rate.
void mechanics::UpdateScore(float z) {
  if (isScoreMultiplierActive) {
    if (!isTempSet) {
      temp = Scr - newScoreOffset;
      isTempSet = true;
    }
    NewScore = temp + (z - 10 * temp) / 5;
    scoreOffset = (NewScore - temp) * 0.5f;
    Scr = newScoreOffset + NewScore;
  } else {
    if (isTempSet) {
      isTempSet = false;
      newScoreOffset = newScoreOffset + scoreOffset;
    }
    Scr = newScoreOffset + z / 10;
  }
}

void mechanics::ShowBalance() {
  std::string money = std::to_string(prefs().GetInt(keys::kMoney));
  for (Text* label : {cointxttotal2, gmmoney, trackmoney, thememoney, powerupMoney})
    Show(label, money);
}

void mechanics::Setglass() {
  if (glass) glass->SetActive(false);
}

void mechanics::FastScoreTextOn() {
  if (!score) return;
  score->outline = true;
  score->animation = true;
}

void mechanics::FastScoreTextOff() {
  if (!score) return;
  score->outline = false;
  score->animation = false;
}

void mechanics::Restart() {
  engine().LoadScene(names::kGameScene);
  prefs().SetInt(keys::kPlayCount, prefs().GetInt(keys::kPlayCount) + 1);
}

void mechanics::nomoneyf() {
  if (nomoney) nomoney->SetActive(!nomoney->activeSelf());
}

void mechanics::nomoneyClose() {
  if (nomoney) nomoney->SetActive(false);
}

}  // namespace tw
