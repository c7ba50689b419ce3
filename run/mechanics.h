#pragma once
// The run controller: starts the game's state, follows the ball with the camera, keeps the
// running score and fills the results panel. One in each scene. It also carries the shop window,
// the doubling offer and the menu buttons, whose operations are its own: each part is a file of
// its own here (mechanics.cpp, results_panel.cpp, ball_shop.cpp, world_shop.cpp,
// doubling_offer.cpp, menu_operations.cpp).
#include <vector>

#include "common/number_text.h"
#include "platform/engine.h"

namespace tw {

class PlayerMovement;

class mechanics : public ComponentBase<mechanics> {
 public:
  // ---- run start, score and camera ----
  RigidBody* player = nullptr;    // the ball's body
  GameObject* player2 = nullptr;  // shown while the ball is in play; the score advances only then
  Camera* cam = nullptr;
  float p = 0, q = 0, r = 0;      // camera z, ball z, their difference
  float a = 0, b = 0, c = 0;      // camera height, ball height, their difference
  Text* score = nullptr;          // the running score label
  float Scr = 0;                  // the running score
  Text* cointxttotal2 = nullptr;  // the five labels that show the diamond balance
  Text* gmmoney = nullptr;
  Text* trackmoney = nullptr;
  Text* thememoney = nullptr;
  Text* powerupMoney = nullptr;
  bool isScoreMultiplierActive = false;
  bool isTempSet = false;
  float temp = 0;            // the plain distance part of the score when the multiplier took hold
  float NewScore = 0;        // the score without banked bonus during a multiplier period
  float scoreOffset = 0;     // the bonus of the current multiplier period
  float newScoreOffset = 0;  // the bonus banked from finished multiplier periods
  GameObject* glass = nullptr;        // the best-score marker on the road
  std::vector<Image*> text, tex, te;  // the shops' marks: balls, roads, backgrounds

  // ---- results panel ----
  Text* scoretext = nullptr;
  Text* highscoretext = nullptr;
  // HighScore's two moments, which the scene connects to the achievements and the leaderboard:
  // the run's final score, before anything is stored, and a new best, once it is stored.
  Signal<int> finalScore;
  Signal<int> newBest;

  // ---- the not-enough-diamonds panel ----
  GameObject* nomoney = nullptr;

  // ---- the doubling offer's share of the run ----
  int EarnedMoney = 0;

  // ---- the shops: balls, roads, backgrounds (run/ball_shop.cpp, run/world_shop.cpp) ----
  GameObject* shoppanel = nullptr;      // the shop window
  GameObject* shoppanelball = nullptr;  // its three pages: balls, roads, backgrounds
  GameObject* shopt = nullptr;
  GameObject* themes = nullptr;
  std::vector<Image*> border;  // the ball page's selection marks, in "mat" order
  MaterialPtr blue, bluet, black, blackt, red, redt, green, greent, pink, pinkt, fire, firet, ice,
      icet, neon, neont, metalblue, metalbluet;  // ball surface and trail, per ball
  GameObject* ball = nullptr;                    // carries the ball's MeshRenderer
  GameObject* trail = nullptr;                   // carries the ball's TrailRenderer
  MaterialPtr blackroad, whiteroad, blueroad, redroad;
  GameObject* start = nullptr;       // the start piece of the road, not one of the tiles
  GameObject* background = nullptr;  // carries the SkyBox
  MaterialPtr bg, bgblack, bgpurple, purpgrad;
  Text* scr = nullptr;  // two texts seen against the sky: white on dark skies
  Text* dmnds = nullptr;
  void Shop();
  void Shopball();
  void Shoptrack();
  void Shoptheme();
  void ChangeMaterialblue();
  void ChangeMaterialblack();
  void ChangeMaterialred();
  void ChangeMaterialgreen();
  void ChangeMaterialpink();
  void ChangeMaterialfire();
  void ChangeMaterialice();
  void ChangeMaterialneon();
  void ChangeMaterialmetalblue();
  void ChangeRoadBlack();
  void ChangeRoadWhite();
  void ChangeRoadBlue();
  void ChangeRoadRed();
  void ChangeBGBlue();
  void ChangeBGBlack();
  void ChangeBGPurple();
  void ChangeBGPurpgrad();
  void checker();
  void Checkerroad();
  void ChangeBG();

  // ---- the doubling offer and the 100-diamond reward (run/doubling_offer.cpp) ----
  GameObject* DoubleMoneyPanel = nullptr;  // the offer's panel; the ad manager's doubleD
  Text* doubleMoneyvalue = nullptr;        // the offer's message
  Button* DoubleIt = nullptr;              // the results panel's button that opens the offer
  void ToggleDoubleItBtnOn();
  void ToggleDoubleItBtnOff();
  void DoubleYourMoneyPanel();
  void Add100();
  void Reward();

  // ---- menus, panels, links and the sound switch (run/menu_operations.cpp) ----
  GameObject* panelopt = nullptr;  // the options panel of a run
  GameObject* settings = nullptr;
  GameObject* MoreGamesPanel = nullptr;
  GameObject* PollywendAD = nullptr;         // the promotion of the sibling game Pollywend
  PlayerMovement* pausedMovement = nullptr;  // the ball's movement, which the options panel stops
  // Whether that movement was on when the panel opened: closing gives back exactly that, so a
  // ball that had crashed (movement off) stays stopped.
  bool movementOnBeforePanel = true;
  void Home();
  void PlayStore();
  void Instagram();
  void Dunmere();
  void Pollywend();
  void StorePage();
  void Settings();
  void Openpanel();
  void ShowMeMoreGames();
  void ShowPollywendPromo();
  void ToggleSound(bool value);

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

  NumberText scoreText_, moneyText_;  // the running score and the balance, as last shown
};

// The running label: a whole number, midpoints away from zero (12.5 shows as 13).
std::string RunningScoreText(float score);
// The run's final score: midpoints to the even neighbour (12.5 gives 12, 13.5 gives 14).
int FinalScore(float score);

}  // namespace tw
