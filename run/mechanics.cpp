/*
 * Sets up a scene and then drives its camera, score and balance labels every frame. Awake applies
 * the shop selections and places the best-score marker; Start fills in missing preferences and
 * measures the camera's offset from the ball, which Update then keeps. The score follows from the
 * ball's z position, with multiplier bonuses banked in newScoreOffset.
 */
#include "run/mechanics.h"

#include <cmath>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "platform/saturating.h"

namespace tw {

TW_REFLECT(mechanics) {
  TW_FIELD(player);
  TW_FIELD(player2);
  TW_FIELD(p);
  TW_FIELD(q);
  TW_FIELD(r);
  TW_FIELD(a);
  TW_FIELD(b);
  TW_FIELD(c);
  TW_FIELD(score);
  TW_FIELD(Scr);
  TW_FIELD(cointxttotal2);
  TW_FIELD(gmmoney);
  TW_FIELD(trackmoney);
  TW_FIELD(thememoney);
  TW_FIELD(powerupMoney);
  TW_FIELD(isScoreMultiplierActive);
  TW_FIELD(isTempSet);
  TW_FIELD(temp);
  TW_FIELD(NewScore);
  TW_FIELD(scoreOffset);
  TW_FIELD(newScoreOffset);
  TW_FIELD(glass);
  TW_FIELD(text);
  TW_FIELD(tex);
  TW_FIELD(te);
  TW_FIELD(scoretext);
  TW_FIELD(highscoretext);
  TW_FIELD(nomoney);
  TW_FIELD(EarnedMoney);
  TW_OP(Setglass);
  TW_OP(FastScoreTextOn);
  TW_OP(FastScoreTextOff);
  TW_OP(Restart);
  TW_OP(HighScore);
  TW_OP(Scorepanel);
  TW_OP(SetGameOverTexts);
  TW_OP(nomoneyf);
  TW_OP(nomoneyClose);
}

namespace {
// Rounding comes before the conversion, which would otherwise cut 12.7 down to 12.
long long RunningScore(float score) { return ClampToInteger<long long>(std::round(score)); }
}  // namespace

std::string RunningScoreText(float score) { return std::to_string(RunningScore(score)); }

// nearbyint follows the current floating-point rounding mode; midpoints go to the even neighbour
// because that is the default mode.
int FinalScore(float score) { return ClampToInteger<int>(std::nearbyint(score)); }

void mechanics::Awake() {
  // The shop selections: the ball, then the road, then the sky.
  checker();
  Checkerroad();
  ChangeBG();
  int best = prefs().GetInt(keys::kHighScore);
  // One point is ten units of road, so a best of 120 puts the marker at z 1200. A best of 0 leaves
  // it where the scene has it.
  if (best != 0 && glass) glass->SetPosition({0, 0, static_cast<float>(best) * 10.0f});
}

void mechanics::Start() {
  engine().vSync = false;
  engine().targetFrameRate = 100;
  if (prefs().GetInt(keys::kFirstPlay) == 0) WriteFirstRunDefaults();
  // The magnet key stands for all three values: if it exists, none of them is written. The test is
  // separate from the first-play one, so preferences that already hold kFirstPlay can still
  // receive them.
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
// Selections count from 1, so selection 2 lights marks[1]. A value outside 1 to count, a short
// list or an empty slot is ignored, and no other mark is switched off.
void ShowMark(const std::vector<Image*>& marks, int selected, int count) {
  if (selected < 1 || selected > count) return;
  size_t index = static_cast<size_t>(selected - 1);
  if (index < marks.size() && marks[index]) marks[index]->gameObject->SetActive(true);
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
    // The camera keeps its own x, so steering moves the ball across the view instead of shifting
    // the view with it.
    cam->gameObject->SetPosition({camPos.x, ball.y + c, ball.z + r});
  }
  ShowText(score, scoreText_.For(RunningScore(Scr)));
  if (player2 && player2->activeSelf() && player) UpdateScore(player->position().z);
  ShowBalance();
}

// Without the multiplier the score is the distance plus the banked bonus. While it runs,
// distance counts double; the half that is extra is banked when the period ends, so the score
// carries on from the same value at the normal rate.
void mechanics::UpdateScore(float z) {
  if (isScoreMultiplierActive) {
    if (!isTempSet) {
      // Taking out the banked bonus leaves the plain distance, which the formula below relies on:
      // 10 * temp is then the z where the period began.
      temp = Scr - newScoreOffset;
      isTempSet = true;
    }
    // Starting at z 1000 with nothing banked, temp is 100. At z 1100 NewScore is 100 + 100 / 5 =
    // 120, and scoreOffset is 10, the half that plain distance would not have given.
    NewScore = temp + (z - 10 * temp) / 5;
    scoreOffset = (NewScore - temp) * 0.5f;
    Scr = newScoreOffset + NewScore;
  } else {
    if (isTempSet) {
      isTempSet = false;
      // Banked once per period, guarded by isTempSet. In the same example the offset becomes 10,
      // and z 1100 gives 10 + 110 = 120, so the score does not jump.
      newScoreOffset = newScoreOffset + scoreOffset;
    }
    Scr = newScoreOffset + z / 10;
  }
}

void mechanics::ShowBalance() {
  // One formatted string serves all five labels; the reference stays good because For is not
  // called again inside the loop.
  const std::string& money = moneyText_.For(prefs().GetInt(keys::kMoney));
  for (Text* label : {cointxttotal2, gmmoney, trackmoney, thememoney, powerupMoney})
    ShowText(label, money);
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
  prefs().SetInt(keys::kPlayCount, SaturatingAdd(prefs().GetInt(keys::kPlayCount), 1));
}

// A toggle, unlike nomoneyClose, which only hides and can therefore be called on every revive
// whether or not the panel is showing.
void mechanics::nomoneyf() {
  if (nomoney) nomoney->SetActive(!nomoney->activeSelf());
}

void mechanics::nomoneyClose() {
  if (nomoney) nomoney->SetActive(false);
}

}  // namespace tw
