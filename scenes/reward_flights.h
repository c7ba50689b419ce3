#pragma once
// Diamonds that fly to the balance as a reward is paid (the +100 ad, the free gift, a collected
// achievement, the doubling) and from it to what a purchase bought. A look only: the balance
// figure changes when the game's rules change the balance, as it always has.
#include <map>
#include <vector>

#include "platform/engine.h"

namespace tw::scenes {

class RewardFlights : public ComponentBase<RewardFlights> {
 public:
  static constexpr int kDiamonds = 8;
  static constexpr float kFlightSeconds = 0.55f;   // each diamond's way
  static constexpr float kStaggerSeconds = 0.05f;  // between one diamond's start and the next
  // How long after a press a change of the balance still counts as that press's payment: a
  // purchase or a gift pays at once. An ad over the whole screen stops the clock: it opens at
  // the press, and its reward is paid while it is up.
  static constexpr float kPaymentWindowSeconds = 0.1f;

  // The balance figures, the first one on screen first: where rewards fly to.
  std::vector<Text*> balances;
  // Where a payment after a press of the button comes from when not from the button itself
  // (the doubling's ad pays the run's diamonds: they fly from the run's figure).
  std::map<const Button*, const Widget*> paidFrom;

  void Start() override;
  void Update() override;
  bool flying() const { return !flights_.empty(); }

 private:
  struct Flight {
    GameObject* holder = nullptr;  // the diamonds are its children
    Rect from, to;
    float elapsed = 0;
  };
  void Pressed(const Button& button);
  void StartFlight(bool reward);
  void Fly(Flight& flight, float dt);
  const Text* ShownBalance() const;

  int money_ = 0;
  const Button* pressed_ = nullptr;
  float sincePress_ = 0;
  bool paymentWaits_ = false;  // paid while a screen covered the game: flies once it is gone
  bool paymentWasReward_ = false;
  std::vector<Flight> flights_;
};

}  // namespace tw::scenes
