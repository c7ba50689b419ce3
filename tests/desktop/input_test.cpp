// Where a press goes and which widget is drawn over which, worked out from the scene alone: no
// window is opened.
#include "platform/desktop/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/desktop/canvas.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"

namespace tw::desktop {
namespace {

constexpr Rect kButtonRect{340, 900, 400, 120};

class ScreenTest : public ::testing::Test {
 protected:
  // The reference canvas at its own size, so that canvas and window positions are the same.
  void SetUp() override { router.SetWindowSize(1080, 1920); }

  Button& AddButton(GameObject& object) {
    Button& button = object.AddComponent<Button>();
    button.rect = kButtonRect;
    button.onClick = [this] { ++clicks; };
    return button;
  }
  Image& AddCover(GameObject& object, float alpha) {
    Image& cover = object.AddComponent<Image>();
    cover.rect = {0, 0, 1080, 1920};
    cover.color = {0, 0, 0, alpha};
    return cover;
  }
  void PressTheButton() {
    const float x = kButtonRect.x + kButtonRect.w / 2, y = kButtonRect.y + kButtonRect.h / 2;
    router.PointerDown(engine, 1, x, y);
    router.PointerUp(engine, 1, x, y);
  }
  // Where `widget` lies in the order of drawing; -1 when it is not drawn.
  long Place(const Widget& widget) const {
    const std::vector<Widget*> order = WidgetsInDrawOrder(engine);
    auto it = std::find(order.begin(), order.end(), &widget);
    return it == order.end() ? -1 : it - order.begin();
  }

  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  InputRouter router;
  int clicks = 0;
};

// An image made after the button covers it. It stops the press while it can be seen, however
// faintly; one with alpha 0 is only a place holder and lets the press through.
TEST_F(ScreenTest, AnImageOverAButtonStopsAPressOnlyWhileItCanBeSeen) {
  struct Case {
    float alpha;
    int clicks;
  };
  for (const Case& c : {Case{1, 0}, Case{0.7f, 0}, Case{0.01f, 0}, Case{0, 1}}) {
    SCOPED_TRACE("alpha " + std::to_string(c.alpha));
    clicks = 0;
    GameObject& under = engine.CreateObject("Under");
    AddButton(under);
    GameObject& over = engine.CreateObject("Over");
    AddCover(over, c.alpha);
    PressTheButton();
    EXPECT_EQ(clicks, c.clicks);
    under.SetActive(false);
    over.SetActive(false);
  }
}

// A root object without a layer is in the HUD, the lowest layer, whenever it was made: a panel
// is drawn over it and takes the presses over it. A child without a layer is in its parent's.
TEST_F(ScreenTest, ARootWithoutALayerLiesInTheHudUnderEveryPanel) {
  GameObject& panel = engine.CreateObject("Panel");
  panel.AddComponent<ScreenLayer>().layer = UiLayer::Panels;
  Image& backdrop = AddCover(panel, 0.7f);
  Image& panelIcon = engine.CreateObject("Icon", &panel).AddComponent<Image>();
  GameObject& hud = engine.CreateObject("Hud");  // made after the panel
  Button& hudButton = AddButton(hud);
  Image& hudIcon = engine.CreateObject("Icon", &hud).AddComponent<Image>();

  EXPECT_LT(Place(hudButton), Place(backdrop));
  EXPECT_LT(Place(hudIcon), Place(backdrop));
  EXPECT_GT(Place(panelIcon), Place(backdrop));
  PressTheButton();
  EXPECT_EQ(clicks, 0) << "a press went through the panel to the HUD";

  panel.SetActive(false);
  EXPECT_EQ(Place(backdrop), -1);
  PressTheButton();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tw::desktop
