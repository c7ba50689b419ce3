#pragma once
// The bot that plays `tarnwick autoplay`. It is not part of the game: it sees the scene the way
// a player does (the ball, the obstacles and pickups on the road, the panels that are shown) and
// acts only through the player's controls: the steering slider and the panels' buttons. Shop
// items are bought through the operations their buttons are bound to, where the build has them.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay_planner.h"
#include "app/new_player_hand.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace tw {
class collide;
class mechanics;
class PlayerMovement;
class Respawn;
}  // namespace tw

namespace tw::app {

struct RunReport {
  int score = 0;
  int diamonds = 0;               // picked up in this run
  float distance = 0;             // d: the ball's z over 10
  long long frames = 0;           // from the run's scene load to its results panel
  int continues = 0;              // continues bought with diamonds
  double firstCrashSeconds = -1;  // game time from the run's start to its first crash, if any
  std::string endedBy;            // what the ball crashed into, or why the bot stopped
};

class AutoplayBot {
 public:
  // The diamonds kept back for a continue when deciding what to buy.
  static constexpr int kContinueReserve = 200;

  explicit AutoplayBot(Engine& engine);
  // A bot that plays as a new player does (content/new_player.h), not as an expert.
  AutoplayBot(Engine& engine, const content::NewPlayerSettings& newPlayer, unsigned seed);

  // Finds the run's ball, slider and panels; call after every load of the "Game" scene.
  void StartRun();
  // Looks at the scene and acts before the next frame: steers while the ball rolls, takes or
  // declines the continue offer. True once the results panel is shown.
  bool Act();
  // The run as it stands; `endedBy` is filled in once it is over.
  RunReport Report() const;
  // Ends the run the way a player who stops playing does: the bot lets the ball crash, declines
  // the continue and so reaches the results panel, where the run's diamonds are banked.
  void GiveUp(const std::string& why);
  bool givingUp() const { return !endedBy_.empty(); }

  // Between runs: buys the first affordable item not owned yet, as one press of its button.
  // Returns its operation's name, or nullopt when there is nothing (more) to buy.
  std::optional<std::string> BuyOne();
  // Presses PLAY AGAIN on the results panel.
  void PlayAgain();

 private:
  struct ShopItem {
    const char* type;                // the component that has the operation
    const char* operation;           // the operation its button is bound to
    std::optional<IntKey> ownedKey;  // non-zero once bought; none for upgrades, bought again
    int price;
  };
  static const std::vector<ShopItem>& Catalogue();

  RoadAhead LookAhead();
  void Steer();
  void SteerIntoNextObstacle();
  void AnswerContinueOffer();
  void NoteCrash();
  bool CallOperation(const std::string& type, const std::string& operation);
  void CloseNoMoneyPanel();

  Engine& engine_;
  SteeringPlanner planner_;
  std::optional<NewPlayerHand> newPlayer_;
  GameObject* ball_ = nullptr;
  PlayerMovement* movement_ = nullptr;
  Slider* steering_ = nullptr;
  collide* contacts_ = nullptr;
  mechanics* controller_ = nullptr;
  Respawn* offer_ = nullptr;

  long long runStartFrame_ = 0;
  double runStartTime_ = 0;
  double firstCrashSeconds_ = -1;
  float furthestZ_ = 0;
  bool wasRolling_ = false;
  int continues_ = 0;
  std::string lastCrash_;
  std::string endedBy_;
  std::map<long long, float> gateLastX_;  // by object id: to see which way each gate moves
  // What LookAhead saw this frame, by tag; kept to reuse their memory.
  std::vector<GameObject*> enemies_;
  std::array<std::vector<GameObject*>, 4> pickupsSeen_;  // diamonds, magnets, multipliers, boosts
  std::map<long long, int> gateDirection_;
  std::vector<std::string> soldOut_;  // operations that took no diamonds when pressed
};

}  // namespace tw::app
