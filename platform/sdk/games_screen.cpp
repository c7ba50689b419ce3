/*
 * Builds the service's full-page screens from engine widgets. OpenPage closes any screen already
 * open, then makes the background, title and close button and a GamesScreen that points to them;
 * AddRow hangs text rows under the title and records them in the screen. OpenGamesScreen stops at
 * plain rows, while OpenLeaderboardList also adds column headings and draws entries as cards.
 * Positions are worked out for a page of 1080 by 1920.
 */
#include "platform/sdk/games_screen.h"

#include <cmath>

#include "platform/engine/reflect.h"

namespace tw::sdk {

namespace {

constexpr char kScreenName[] = "GamesServiceScreen";
constexpr float kFirstRowY = 360, kRowHeight = 100;
constexpr float kHeadingsHeight = 60;  // the column headings over the first entry

template <class W>
W& AddWidget(Engine& engine, GameObject& parent, const std::string& name, Rect rect) {
  W& widget = engine.CreateObject(name, &parent).AddComponent<W>();
  widget.rect = rect;
  return widget;
}

void CloseOpenScreens(Engine& engine) {
  // Close is called inside the loop, so this needs Destroy to leave the object list unchanged
  // until later; objects already marked for it are passed over.
  for (const auto& object : engine.objects())
    if (auto* screen = object->GetComponent<GamesScreen>(); screen && !object->pendingDestroy)
      screen->Close();
}

}  // namespace

// Rounds down, so 99.9 reads "99%" and only a full 100 reads "UNLOCKED"; 0.4 reads "0%", since any
// progress above zero is no longer "LOCKED".
std::string ProgressText(double percent) {
  if (percent >= 100) return "UNLOCKED";
  if (percent <= 0) return "LOCKED";
  return std::to_string(static_cast<int>(std::floor(percent))) + "%";
}

void GamesScreen::Close() { gameObject->engine().Destroy(*gameObject); }

namespace {

GamesScreen& OpenPage(Engine& engine, const std::string& title) {
  // Must come before the new page is made, or the search would find that page and close it as
  // well.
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
  screen.close = &AddWidget<Button>(engine, page, "GamesScreenClose", {890, 40, 150, 150});
  screen.close->label = "X";
  screen.close->normalColor = {0.3f, 0.34f, 0.4f, 1};
  GamesScreen* owner = &screen;
  // The button sits on the page that the captured screen belongs to, so the pointer is meant to
  // last as long as the button does.
  screen.close->onClick = [owner] { owner->Close(); };
  return screen;
}

// Row 2 starts at 360 + 2 * 100 = 560 and is 90 high, which leaves a gap of 10 before row 3 at
// 660. `below` moves a row down to make room for the headings.
Rect RowRect(size_t i, float below = 0) {
  return {90, kFirstRowY + below + kRowHeight * static_cast<float>(i), 900, kRowHeight - 10};
}

// The list hangs under the page's title: on a screen taller than 9:16 the two stay together in
// the middle, while the close control keeps to the top corner.
Text& AddRow(Engine& engine, GamesScreen& screen, size_t i, const std::string& text, Rect at) {
  Text& row =
      AddWidget<Text>(engine, *screen.title->gameObject, "GamesScreenRow" + std::to_string(i), at);
  row.text = text;
  row.fontSize = 46;
  row.centered = false;
  // Both callers add rows in order from 0, so rows[i] shows line i.
  screen.rows.push_back(&row);
  return row;
}

Text& AddCell(Engine& engine, GameObject& row, const std::string& name, const std::string& text,
              Rect rect, Color color, bool centered, float fontSize = 46) {
  Text& cell = AddWidget<Text>(engine, row, name, rect);
  cell.text = text;
  cell.fontSize = fontSize;
  cell.color = color;
  cell.centered = centered;
  return cell;
}

// An entry's columns, left to right: the rank, the player and the score.
struct EntryColumns {
  Rect rank, player, score;
};
// For a row at x 90 and 900 wide, the rank spans 90 to 220, the player 240 to 710 and the score
// 710 to 960, with 30 left before the card's edge. Headings and entries both use this, which keeps
// them aligned.
EntryColumns ColumnsOf(const Rect& r) {
  return {{r.x, r.y, 130, r.h},
          {r.x + 150, r.y, r.w - 150 - 280, r.h},
          {r.x + r.w - 280, r.y, 250, r.h}};
}

// Over the first entry, which column is which.
void AddHeadings(Engine& engine, GamesScreen& screen, Rect at) {
  constexpr Color kHeadingColor{0.62f, 0.66f, 0.74f, 1};
  // The headings get an object of their own and stay out of screen.rows, so the row numbering
  // still follows the lines.
  GameObject& headings = engine.CreateObject("GamesScreenHeadings", screen.title->gameObject);
  const EntryColumns columns = ColumnsOf(at);
  AddCell(engine, headings, "GamesScreenRankHeading", "RANK", columns.rank, kHeadingColor, true,
          36);
  AddCell(engine, headings, "GamesScreenPlayerHeading", "PLAYER", columns.player, kHeadingColor,
          false, 36);
  AddCell(engine, headings, "GamesScreenScoreHeading", "SCORE", columns.score, kHeadingColor, true,
          36);
}

// An entry's row: a card with the rank at its left (gold for the first three), the player and
// the score at its right; the player's own card is lighter. The row's text stays as it reads,
// undrawn: the cells show it.
void DrawAsEntry(Engine& engine, Text& row, const LeaderboardLine& line) {
  // Only the Text component is switched off; its object stays and carries the card and the cells.
  row.enabled = false;
  GameObject& object = *row.gameObject;
  auto& card = object.AddComponent<Image>();
  card.rect = row.rect;
  card.color = line.you ? Color{0.22f, 0.30f, 0.45f, 1} : Color{0.12f, 0.16f, 0.22f, 1};
  const EntryColumns columns = ColumnsOf(row.rect);
  const Color rankColor =
      line.rank <= 3 ? Color{0.98f, 0.78f, 0.20f, 1} : Color{0.74f, 0.78f, 0.88f, 1};
  AddCell(engine, object, row.gameObject->name + "Rank", std::to_string(line.rank), columns.rank,
          rankColor, true);
  AddCell(engine, object, row.gameObject->name + "Player",
          line.you ? line.player + "  (you)" : line.player, columns.player, {1, 1, 1, 1}, false);
  AddCell(engine, object, row.gameObject->name + "Score", std::to_string(line.score), columns.score,
          {0.35f, 0.95f, 0.95f, 1}, true);
}

}  // namespace

GamesScreen& OpenGamesScreen(Engine& engine, const std::string& title,
                             const std::vector<std::string>& rows) {
  GamesScreen& screen = OpenPage(engine, title);
  for (size_t i = 0; i < rows.size(); ++i) AddRow(engine, screen, i, rows[i], RowRect(i));
  return screen;
}

LeaderboardLine EntryLine(long long rank, const std::string& player, long long score) {
  std::string text = "   " + std::to_string(rank) + ".  " + player + "   " + std::to_string(score);
  // Sets only the text; the other fields start from their defaults, so `you` stays false until the
  // caller sets it.
  LeaderboardLine line(text);
  // Has to be above 0, or OpenLeaderboardList shows the line as plain text without a card.
  line.rank = rank;
  line.player = player;
  line.score = score;
  return line;
}

GamesScreen& OpenLeaderboardList(Engine& engine, const std::vector<LeaderboardLine>& lines) {
  GamesScreen& screen = OpenPage(engine, "LEADERBOARDS");
  float below = 0;  // the headings' room, once they are in
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool entry = lines[i].rank > 0;
    // `below` is also the sign that the headings are in, so they are added once, over the first
    // entry, and not at all in a list without entries.
    if (entry && below == 0) {
      // The headings take the first entry's place and push it and all later lines down by 60. With
      // a text line at 0 and entries from 1, the headings are at y 460, entry 1 at 520 and entry 2
      // at 620.
      const Rect first = RowRect(i);
      AddHeadings(engine, screen, {first.x, first.y, first.w, kHeadingsHeight});
      below = kHeadingsHeight;
    }
    Text& row = AddRow(engine, screen, i, lines[i].text, RowRect(i, below));
    if (entry) DrawAsEntry(engine, row, lines[i]);
  }
  return screen;
}

}  // namespace tw::sdk

using tw::sdk::GamesScreen;
// Entries go by member name, so a member renamed in GamesScreen has to be renamed here too.
TW_REFLECT(GamesScreen) {
  TW_FIELD(title);
  TW_FIELD(rows);
  TW_FIELD(close);
  TW_OP(Close);
}
