#include "platform/sdk/games_screen.h"

#include <cmath>

#include "platform/engine/reflect.h"

namespace tw::sdk {

namespace {

constexpr char kScreenName[] = "GamesServiceScreen";
constexpr float kFirstRowY = 360, kRowHeight = 100;

template <class W>
W& AddWidget(Engine& engine, GameObject& parent, const std::string& name, Rect rect) {
  W& widget = engine.CreateObject(name, &parent).AddComponent<W>();
  widget.rect = rect;
  return widget;
}

void CloseOpenScreens(Engine& engine) {
  for (const auto& object : engine.objects())
    if (auto* screen = object->GetComponent<GamesScreen>(); screen && !object->pendingDestroy)
      screen->Close();
}

}  // namespace

std::string ProgressText(double percent) {
  if (percent >= 100) return "UNLOCKED";
  if (percent <= 0) return "LOCKED";
  return std::to_string(static_cast<int>(std::floor(percent))) + "%";
}

void GamesScreen::Close() { gameObject->engine().Destroy(*gameObject); }

GamesScreen& OpenGamesScreen(Engine& engine, const std::string& title,
                             const std::vector<std::string>& rows) {
  CloseOpenScreens(engine);
  GameObject& page = engine.CreateObject(kScreenName);
  auto& background = page.AddComponent<Image>();
  background.rect = {0, 0, 1080, 1920};
  background.color = {0.06f, 0.09f, 0.12f, 1};
  page.AddComponent<ScreenLayer>().layer = UiLayer::FullScreen;
  auto& screen = page.AddComponent<GamesScreen>();

  screen.title = &AddWidget<Text>(engine, page, "GamesScreenTitle", {60, 150, 960, 130});
  screen.title->text = title;
  screen.title->fontSize = 80;
  for (size_t i = 0; i < rows.size(); ++i) {
    Rect rect{90, kFirstRowY + kRowHeight * static_cast<float>(i), 900, kRowHeight - 10};
    Text& row = AddWidget<Text>(engine, page, "GamesScreenRow" + std::to_string(i), rect);
    row.text = rows[i];
    row.fontSize = 46;
    row.centered = false;
    screen.rows.push_back(&row);
  }
  screen.close = &AddWidget<Button>(engine, page, "GamesScreenClose", {890, 40, 150, 150});
  screen.close->label = "X";
  screen.close->normalColor = {0.3f, 0.34f, 0.4f, 1};
  GamesScreen* owner = &screen;
  screen.close->onClick = [owner] { owner->Close(); };
  return screen;
}

}  // namespace tw::sdk

using tw::sdk::GamesScreen;
TW_REFLECT(GamesScreen) {
  TW_FIELD(title);
  TW_FIELD(rows);
  TW_FIELD(close);
  TW_OP(Close);
}
