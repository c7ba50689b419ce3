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

// A line of the leaderboard screen: a player's entry (a rank above 0), or a heading or message.
struct LeaderboardLine {
  std::string text;  // the whole line, as the screen's row reads: "   1.  You   245"
  long long rank = 0;
  std::string player;
  long long score = 0;
  bool you = false;  // the signed-in player's own entry, marked on the screen
};
// An entry's line: its text says rank, player and score (the caller marks the player's own).
LeaderboardLine EntryLine(long long rank, const std::string& player, long long score);

// The leaderboard screen: each entry drawn as a row of its rank, player and score, the
// player's own row marked, headings and messages as text.
GamesScreen& OpenLeaderboardList(Engine& engine, const std::vector<LeaderboardLine>& lines);

}  // namespace tw::sdk
