#pragma once
// The run controller: starts the game's state, follows the ball with the camera, keeps the
// running score and fills the results panel. One in each scene.
#include <vector>

#include "platform/engine.h"

namespace tw {

class mechanics : public ComponentBase<mechanics> {
 public:
  // ---- run start, score and camera ----
  RigidBody* player = nullptr;   // the ball's body
  GameObject* player2 = nullptr; // shown while the ball is in play; the score advances only then
  Camera* cam = nullptr;
  float p = 0, q = 0, r = 0;     // camera z, ball z, their difference
  float a = 0, b = 0, c = 0;     // camera height, ball height, their difference
  Text* score = nullptr;         // the running score label
  float Scr = 0;                 // the running score
  Text* cointxttotal2 = nullptr; // the five labels that show the diamond balance
  Text* gmmoney = nullptr;
  Text* trackmoney = nullptr;
  Text* thememoney = nullptr;
  Text* powerupMoney = nullptr;
  bool isScoreMultiplierActive = false;
  bool isTempSet = false;
  float temp = 0;           // the plain distance part of the score when the multiplier took hold
  float NewScore = 0;       // the score without banked bonus during a multiplier period
  float scoreOffset = 0;    // the bonus of the current multiplier period
  float newScoreOffset = 0; // the bonus banked from finished multiplier periods
  GameObject* glass = nullptr;  // the best-score marker on the road
  std::vector<Image*> text, tex, te;  // the shops' marks: balls, roads, backgrounds

  // ---- results panel ----
  Text* scoretext = nullptr;
  Text* highscoretext = nullptr;

  // ---- the not-enough-diamonds panel ----
  GameObject* nomoney = nullptr;

  // ---- the doubling offer's share of the run ----
  int EarnedMoney = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Setglass();
  void FastScoreTextOn();
  void FastScoreTextOff();
  void Restart();

  void HighScore();
  void Scorepanel();
  void SetGameOverTexts();

  void nomoneyf();
  void nomoneyClose();


 private:
  void WriteFirstRunDefaults();
  void ShowShopMarks();
  void UpdateScore(float z);
  void ShowBalance();
};

// The running label: a whole number, midpoints away from zero (12.5 shows as 13).
std::string RunningScoreText(float score);
// The run's final score: midpoints to the even neighbour (12.5 gives 12, 13.5 gives 14).
int FinalScore(float score);

}  // namespace tw
