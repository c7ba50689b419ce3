// The road and background shop: four road colours ("rmat" 1 to 4) and four skies ("bgmat" 1 to
// 4), on two more pages of the run controller's shop window.
#include "common/game_names.h"
#include "common/pref_keys.h"
#include "run/mechanics.h"
#include "run/shop_catalogue.h"
#include "run/track.h"

namespace tw {

// The red road reports "GreenRoad": the name the analytics have always counted it under.
const std::array<WorldLook, 4>& Roads() {
  using m = mechanics;
  static const std::array<WorldLook, 4> roads = {{
      {{keys::kRoadBlack, 1200, &events::kBlackRoad}, &m::blackroad, &m::ChangeRoadBlack},
      {{std::nullopt, 0, nullptr}, &m::whiteroad, &m::ChangeRoadWhite},
      {{keys::kRoadBlue, 1200, &events::kBlueRoad}, &m::blueroad, &m::ChangeRoadBlue},
      {{keys::kRoadRed, 1200, &events::kGreenRoad}, &m::redroad, &m::ChangeRoadRed},
  }};
  return roads;
}

const std::array<WorldLook, 4>& Backgrounds() {
  using m = mechanics;
  static const std::array<WorldLook, 4> skies = {{
      {{std::nullopt, 0, nullptr}, &m::bg, &m::ChangeBGBlue, false},
      {{keys::kBgBlack, 1000, &events::kBlackBG}, &m::bgblack, &m::ChangeBGBlack, true},
      {{keys::kBgPurple, 1000, &events::kPurpleBG}, &m::bgpurple, &m::ChangeBGPurple, false},
      {{keys::kBgPurpleGradient, 1000, &events::kDarkPurpleBG},
       &m::purpgrad,
       &m::ChangeBGPurpgrad,
       true},
  }};
  return skies;
}

namespace {

// Selects row n of a page, buying it first when it is not owned yet. The world changes when
// `Checkerroad` or `ChangeBG` runs, at the run controller's next creation.
void SelectLook(mechanics& shop, const WorldLook& look, IntKey selectionKey, int n,
                const std::vector<Image*>& marks) {
  if (IsOwned(look.item)) {
    prefs().SetInt(selectionKey, n);
  } else {
    bool bought = Purchase(shop, look.item, [&] {
      prefs().SetInt(selectionKey, n);
      prefs().SetInt(*look.item.ownershipKey, 1);
    });
    if (!bought) return;
  }
  ShowOnlyMark(marks, static_cast<size_t>(n - 1));
}

void SelectRoad(mechanics& shop, int n) {
  SelectLook(shop, Roads()[n - 1], keys::kRoad, n, shop.tex);
}
void SelectBackground(mechanics& shop, int n) {
  SelectLook(shop, Backgrounds()[n - 1], keys::kBackground, n, shop.te);
}

// The stored selection's row, or null outside 1 to 4 (the scene's own look then stays).
const WorldLook* Selected(const std::array<WorldLook, 4>& rows, IntKey key) {
  int n = prefs().GetInt(key);
  return n >= 1 && n <= static_cast<int>(rows.size()) ? &rows[n - 1] : nullptr;
}

void SetSurface(GameObject* object, const MaterialPtr& material) {
  if (!object || !material) return;
  if (auto* mesh = object->GetComponent<MeshRenderer>()) mesh->material = material;
}

}  // namespace

void mechanics::Shoptrack() { OpenShopTab(shopt, themes, shoppanelball); }
void mechanics::Shoptheme() { OpenShopTab(themes, shoppanelball, shopt); }

void mechanics::ChangeRoadBlack() { SelectRoad(*this, 1); }
void mechanics::ChangeRoadWhite() { SelectRoad(*this, 2); }
void mechanics::ChangeRoadBlue() { SelectRoad(*this, 3); }
void mechanics::ChangeRoadRed() { SelectRoad(*this, 4); }

void mechanics::ChangeBGBlue() { SelectBackground(*this, 1); }
void mechanics::ChangeBGBlack() { SelectBackground(*this, 2); }
void mechanics::ChangeBGPurple() { SelectBackground(*this, 3); }
void mechanics::ChangeBGPurpgrad() { SelectBackground(*this, 4); }

// Every tile is a copy of one of the pool's layouts, so recolouring the layouts before the pool
// lays its first tiles recolours the whole road. A layout's surface is its child "Road".
void mechanics::Checkerroad() {
  const WorldLook* road = Selected(Roads(), keys::kRoad);
  if (!road) return;
  const MaterialPtr& material = this->*road->material;
  if (auto* pool = engine().FindObjectOfType<poolmanager>())
    for (GameObject* layout : pool->tilePrefabs)
      if (layout) SetSurface(layout->FindChild(names::kRoadSurfaceObject), material);
  SetSurface(start, material);
}

void mechanics::ChangeBG() {
  const WorldLook* sky = Selected(Backgrounds(), keys::kBackground);
  if (!sky) return;
  if (background)
    if (auto* box = background->GetComponent<SkyBox>(); box && this->*sky->material)
      box->material = this->*sky->material;
  if (!sky->whiteTexts) return;
  for (Text* label : {scr, dmnds})
    if (label) label->color = {1, 1, 1, 1};
}

TW_REFLECT_PART(mechanics, worldshop) {
  TW_FIELD(start);
  TW_FIELD(background);
  TW_FIELD(scr);
  TW_FIELD(dmnds);
  TW_OP(Shoptrack);
  TW_OP(Shoptheme);
  TW_OP(ChangeRoadBlack);
  TW_OP(ChangeRoadWhite);
  TW_OP(ChangeRoadBlue);
  TW_OP(ChangeRoadRed);
  TW_OP(ChangeBGBlue);
  TW_OP(ChangeBGBlack);
  TW_OP(ChangeBGPurple);
  TW_OP(ChangeBGPurpgrad);
  TW_OP(Checkerroad);
  TW_OP(ChangeBG);
}

}  // namespace tw
