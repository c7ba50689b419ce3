#include "scenes/reward_flights.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/pref_keys.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "scenes/ui_palette.h"

namespace tw::scenes {

namespace {

constexpr float kDiamondSide = 72;

// A screen over the whole game (an ad, the games service's lists) hides every flight.
// Asked every frame, so it looks at the screen layers alone rather than at every object.
bool AScreenCoversTheGame(const Engine& engine) {
  for (const Component* c : engine.ComponentsOf<ScreenLayer>()) {
    const auto& layer = static_cast<const ScreenLayer&>(*c);
    if (layer.layer == UiLayer::FullScreen && c->gameObject->activeInHierarchy()) return true;
  }
  return false;
}

// The group a widget is placed on the screen with: the topmost of its objects with a widget.
// The diamonds join the balance's group, so that they land on it on every shape of screen.
GameObject* GroupOf(const Widget& widget) {
  GameObject* group = widget.gameObject;
  for (GameObject* o = group->parent(); o; o = o->parent())
    for (const auto& component : o->components())
      if (dynamic_cast<const Widget*>(component.get())) {
        group = o;
        break;
      }
  return group;
}

float Middle(float at, float length) { return at + length / 2; }

// `widget`'s rect as seen from the group of `frame`: a canvas rect in that group's place that the
// window draws where it draws `widget`. The groups keep to different edges of a tall screen, so
// the two canvas rects alone would start the diamonds off their button there. Without a window
// the canvas rects are all there is.
Rect SeenFrom(Engine& engine, const Widget& widget, const Widget& frame) {
  const Screen* screen = engine.services().screen;
  const std::optional<Rect> drawn = screen ? screen->WhereDrawn(widget) : std::nullopt;
  const std::optional<Rect> frameDrawn = screen ? screen->WhereDrawn(frame) : std::nullopt;
  if (!drawn || !frameDrawn || frameDrawn->w <= 0 || frameDrawn->h <= 0) return widget.rect;
  const float perUnitX = frame.rect.w / frameDrawn->w, perUnitY = frame.rect.h / frameDrawn->h;
  return {frame.rect.x + (drawn->x - frameDrawn->x) * perUnitX,
          frame.rect.y + (drawn->y - frameDrawn->y) * perUnitY, drawn->w * perUnitX,
          drawn->h * perUnitY};
}

}  // namespace

void RewardFlights::Start() {
  money_ = prefs().GetInt(keys::kMoney);
  for (const auto& object : engine().objects()) {
    auto* button = object->GetComponent<Button>();
    if (!button || object->isTemplate) continue;
    auto binding = std::move(button->onClick);
    button->onClick = [this, button, binding] {
      Pressed(*button);
      if (binding) binding();
    };
  }
}

void RewardFlights::Pressed(const Button& button) {
  pressed_ = &button;
  sincePress_ = 0;
  paymentWaits_ = false;
}

void RewardFlights::Update() {
  const float dt = engine().deltaTime();
  const bool covered = AScreenCoversTheGame(engine());
  const int money = prefs().GetInt(keys::kMoney);
  if (money != money_ && pressed_ && (sincePress_ <= kPaymentWindowSeconds || covered)) {
    paymentWaits_ = true;
    paymentWasReward_ = money > money_;
  }
  money_ = money;
  if (!covered) sincePress_ += dt;
  if (paymentWaits_ && !covered) {
    paymentWaits_ = false;
    StartFlight(paymentWasReward_);
    pressed_ = nullptr;
  }
  for (Flight& flight : flights_) Fly(flight, dt);
  flights_.erase(std::remove_if(flights_.begin(), flights_.end(),
                                [](const Flight& f) { return f.holder == nullptr; }),
                 flights_.end());
}

const Text* RewardFlights::ShownBalance() const {
  for (const Text* balance : balances)
    if (balance && balance->gameObject->activeInHierarchy()) return balance;
  return nullptr;
}

void RewardFlights::StartFlight(bool reward) {
  const Text* balance = ShownBalance();
  auto from = paidFrom.find(pressed_);
  const Widget* source = from != paidFrom.end() ? from->second : pressed_;
  if (!balance || !source || !source->gameObject->activeInHierarchy()) return;
  // Under the group of the end it flies to, drawn above every panel.
  const Widget& end = reward ? static_cast<const Widget&>(*balance) : *source;
  const Widget& start = reward ? *source : static_cast<const Widget&>(*balance);
  Flight flight;
  flight.from = SeenFrom(engine(), start, end);
  flight.to = end.rect;
  GameObject* group = GroupOf(end);
  flight.holder = &engine().CreateObject("RewardFlight", group);
  flight.holder->AddComponent<ScreenLayer>().layer = UiLayer::Messages;
  for (int i = 0; i < kDiamonds; ++i) {
    Text& diamond = engine()
                        .CreateObject("FlyingDiamond" + std::to_string(i), flight.holder)
                        .AddComponent<Text>();
    diamond.text = "\u25C6";
    diamond.fontSize = 60;
    diamond.color = kDiamondColor;
    diamond.outline = true;
    diamond.enabled = false;  // until its turn comes
  }
  flights_.push_back(flight);
}

// Each diamond in turn flies along a bow from the start to the end and is gone there.
void RewardFlights::Fly(Flight& flight, float dt) {
  flight.elapsed += dt;
  const float x0 = Middle(flight.from.x, flight.from.w), y0 = Middle(flight.from.y, flight.from.h);
  const float x1 = Middle(flight.to.x, flight.to.w), y1 = Middle(flight.to.y, flight.to.h);
  const auto children = flight.holder->children();
  for (size_t i = 0; i < children.size(); ++i) {
    auto* diamond = children[i]->GetComponent<Text>();
    const float t = (flight.elapsed - kStaggerSeconds * static_cast<float>(i)) / kFlightSeconds;
    diamond->enabled = t > 0 && t < 1;
    if (!diamond->enabled) continue;
    const float eased = 1 - (1 - t) * (1 - t);
    // A bow to one side, alternating, so that the diamonds do not fly as one.
    const float bow = (i % 2 == 0 ? 1.0f : -1.0f) * 90 * std::sin(t * 3.14159265f);
    const float x = x0 + (x1 - x0) * eased + bow, y = y0 + (y1 - y0) * eased;
    diamond->rect = {x - kDiamondSide / 2, y - kDiamondSide / 2, kDiamondSide, kDiamondSide};
  }
  const float whole = kFlightSeconds + kStaggerSeconds * static_cast<float>(kDiamonds - 1);
  if (flight.elapsed >= whole) {
    engine().Destroy(*flight.holder);
    flight.holder = nullptr;
  }
}

}  // namespace tw::scenes
