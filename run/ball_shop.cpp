// The ball shop: nine looks for the ball and its trail, chosen by "mat" (1 to 9). The run
// controller carries the shop window, so these are its operations.
#include "common/pref_keys.h"
#include "platform/saturating.h"
#include "run/mechanics.h"
#include "run/shop_catalogue.h"

namespace tw {

// The blue ball is owned under the key "black"; the black ball is everyone's from the first
// launch and has no key.
const std::array<BallLook, 9>& Balls() {
  using m = mechanics;
  static const std::array<BallLook, 9> balls = {{
      {{keys::kBallBlue, 500, &events::kBlueBalls}, &m::blue, &m::bluet, &m::ChangeMaterialblue},
      {{std::nullopt, 0, nullptr}, &m::black, &m::blackt, &m::ChangeMaterialblack},
      {{keys::kBallRed, 500, &events::kRedBall}, &m::red, &m::redt, &m::ChangeMaterialred},
      {{keys::kBallGreen, 500, &events::kGreenBall},
       &m::green,
       &m::greent,
       &m::ChangeMaterialgreen},
      {{keys::kBallPink, 500, &events::kPinkBall}, &m::pink, &m::pinkt, &m::ChangeMaterialpink},
      {{keys::kBallFire, 1000, &events::kFireBall}, &m::fire, &m::firet, &m::ChangeMaterialfire},
      {{keys::kBallIce, 1000, &events::kIceBall}, &m::ice, &m::icet, &m::ChangeMaterialice},
      {{keys::kBallNeon, 1000, &events::kMixNeonBall}, &m::neon, &m::neont, &m::ChangeMaterialneon},
      {{keys::kBallMetalBlue, 500, &events::kMetalBlueBall},
       &m::metalblue,
       &m::metalbluet,
       &m::ChangeMaterialmetalblue},
  }};
  return balls;
}

namespace {

// Selects ball n, buying it first when it is not owned yet. The look itself changes when
// `checker` runs, at the run controller's next creation.
void SelectBall(mechanics& shop, int n) {
  const ShopItem& item = Balls()[n - 1].item;
  if (IsOwned(item)) {
    prefs().SetInt(keys::kBall, n);
  } else {
    bool bought = Purchase(shop, item, [&] {
      prefs().SetInt(keys::kBall, n);
      prefs().SetInt(*item.ownershipKey, 1);
      prefs().SetInt(keys::kBallCount, SaturatingAdd(prefs().GetInt(keys::kBallCount), 1));
    });
    if (!bought) return;
  }
  size_t mark = static_cast<size_t>(n - 1);
  for (size_t i = 0; i < shop.border.size(); ++i)
    if (i != mark) SetMarkShown(shop.border, i, false);
  SetMarkShown(shop.text, mark, false);
  SetMarkShown(shop.border, mark, true);
}

void ToggleShown(GameObject* panel) {
  if (panel) panel->SetActive(!panel->activeSelf());
}

}  // namespace

void mechanics::Shop() { ToggleShown(shoppanel); }
void mechanics::Shopball() { OpenShopTab(shoppanelball, shopt, themes); }

void mechanics::ChangeMaterialblue() { SelectBall(*this, 1); }
void mechanics::ChangeMaterialblack() { SelectBall(*this, 2); }
void mechanics::ChangeMaterialred() { SelectBall(*this, 3); }
void mechanics::ChangeMaterialgreen() { SelectBall(*this, 4); }
void mechanics::ChangeMaterialpink() { SelectBall(*this, 5); }
void mechanics::ChangeMaterialfire() { SelectBall(*this, 6); }
void mechanics::ChangeMaterialice() { SelectBall(*this, 7); }
void mechanics::ChangeMaterialneon() { SelectBall(*this, 8); }
void mechanics::ChangeMaterialmetalblue() { SelectBall(*this, 9); }

void mechanics::checker() {
  int n = prefs().GetInt(keys::kBall);
  if (n < 1 || n > static_cast<int>(Balls().size())) return;  // the scene's own look stays
  const BallLook& look = Balls()[n - 1];
  if (ball)
    if (auto* mesh = ball->GetComponent<MeshRenderer>(); mesh && this->*look.surface)
      mesh->material = this->*look.surface;
  // A trail is drawn in one colour, so the trail material lends it its colour.
  if (trail)
    if (auto* effect = trail->GetComponent<TrailRenderer>(); effect && this->*look.trail)
      effect->color = (this->*look.trail)->color;
}

TW_REFLECT_PART(mechanics, ballshop) {
  TW_FIELD(shoppanel);
  TW_FIELD(shoppanelball);
  TW_FIELD(shopt);
  TW_FIELD(themes);
  TW_FIELD(border);
  TW_FIELD(ball);
  TW_FIELD(trail);
  TW_OP(Shop);
  TW_OP(Shopball);
  TW_OP(ChangeMaterialblue);
  TW_OP(ChangeMaterialblack);
  TW_OP(ChangeMaterialred);
  TW_OP(ChangeMaterialgreen);
  TW_OP(ChangeMaterialpink);
  TW_OP(ChangeMaterialfire);
  TW_OP(ChangeMaterialice);
  TW_OP(ChangeMaterialneon);
  TW_OP(ChangeMaterialmetalblue);
  TW_OP(checker);
}

}  // namespace tw
