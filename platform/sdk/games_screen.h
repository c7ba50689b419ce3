#pragma once
// The local games service's own screens (its leaderboard list, its achievements): a full-page
// panel in the current scene with a title, one text row per line and a close control. The
// window draws them like any other widgets; a scene load takes them away.
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"

namespace tw::sdk {

class GamesScreen : public ComponentBase<GamesScreen> {
 public:
  Text* title = nullptr;
  std::vector<Text*> rows;
  Button* close = nullptr;

  void Close();
};

// An achievement's progress as its screen row shows it: "LOCKED", "40%" or "UNLOCKED".
std::string ProgressText(double percent);

// Opens a screen on top of everything; a screen of the service that is open already goes.
GamesScreen& OpenGamesScreen(Engine& engine, const std::string& title,
                             const std::vector<std::string>& rows);

}  // namespace tw::sdk
