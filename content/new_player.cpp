#include "content/new_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace tw::content {

namespace {

// Kept clear of every hazard on top of the ball's radius and the hand's wobble.
constexpr float kMargin = 0.1f;
// The entries tried across the steering range, to name one a failing draw stops.
constexpr float kEntryStep = 0.05f;

// A set of x positions: closed intervals, sorted and apart.
using Lines = std::vector<std::pair<float, float>>;

Lines Merged(Lines lines) {
  std::sort(lines.begin(), lines.end());
  Lines out;
  for (const auto& l : lines) {
    if (l.first > l.second) continue;
    if (!out.empty() && l.first <= out.back().second)
      out.back().second = std::max(out.back().second, l.second);
    else
      out.push_back(l);
  }
  return out;
}

// Everything within `reach` of the set, on the road.
Lines Widened(const Lines& lines, float reach) {
  Lines out;
  for (const auto& [lo, hi] : lines)
    out.push_back({std::max(kSteerMin, lo - reach), std::min(kSteerMax, hi + reach)});
  return Merged(out);
}

Lines Common(const Lines& a, const Lines& b) {
  Lines out;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const float lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
    if (lo <= hi) out.push_back({lo, hi});
    (a[i].second < b[j].second ? i : j)++;
  }
  return out;
}

// The parts of `a` outside `b`, leaving out slivers narrower than the slack of rounding.
Lines Without(const Lines& a, const Lines& b) {
  constexpr float kSlack = 1e-4f;
  Lines out;
  for (auto [lo, hi] : a) {
    for (const auto& [blo, bhi] : b) {
      if (bhi < lo || blo > hi) continue;
      if (blo - lo > kSlack) out.push_back({lo, blo});
      lo = std::max(lo, bhi);
    }
    if (hi - lo > kSlack) out.push_back({lo, hi});
  }
  return out;
}

// Hazards that overlap along the road make one row: the lines left open across it.
struct Row {
  float minZ = 0, maxZ = 0;
  Lines open;
};

struct Footprint {
  float minX, maxX, minZ, maxZ;
};

Footprint Of(const Box& b) {
  return {b.center.x - b.size.x / 2, b.center.x + b.size.x / 2, b.center.z - b.size.z / 2,
          b.center.z + b.size.z / 2};
}

// The rows of one draw: `hidden[k]` is the cube knocked out of set k.
std::vector<Row> RowsOf(const TileLayout& layout, const std::vector<int>& hidden,
                        const NewPlayerSettings& player) {
  std::vector<Footprint> all;
  for (const Box& b : layout.obstacles) all.push_back(Of(b));
  for (size_t k = 0; k < layout.cubeSets.size(); ++k)
    for (size_t c = 0; c < layout.cubeSets[k].cubes.size(); ++c)
      if (static_cast<int>(c) != hidden[k]) all.push_back(Of(layout.cubeSets[k].cubes[c]));
  for (const Gate& g : layout.gates) {
    const GateTrack t = TrackOf(g);
    all.push_back({t.minX, t.maxX, t.minZ, t.maxZ});
  }
  std::sort(all.begin(), all.end(),
            [](const Footprint& a, const Footprint& b) { return a.minZ < b.minZ; });
  const float clearance = kBallRadius + player.wobble + kMargin;
  std::vector<Row> rows;
  std::vector<Lines> blocked;
  for (const Footprint& f : all) {
    const float minZ = f.minZ - kBallRadius, maxZ = f.maxZ + kBallRadius;
    if (rows.empty() || minZ > rows.back().maxZ) {
      rows.push_back({minZ, maxZ, {}});
      blocked.emplace_back();
    }
    rows.back().maxZ = std::max(rows.back().maxZ, maxZ);
    blocked.back().push_back({f.minX - clearance, f.maxX + clearance});
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    Lines open;
    float from = kSteerMin;
    for (const auto& [lo, hi] : Merged(blocked[i])) {
      if (lo > from) open.push_back({from, std::min(lo, kSteerMax)});
      from = std::max(from, hi);
    }
    if (from < kSteerMax) open.push_back({from, kSteerMax});
    rows[i].open = Merged(open);
  }
  return rows;
}

// How far sideways the ball gets over `road` units while the player can act on what comes.
float Reach(const NewPlayerSettings& player, float speed, float road) {
  return std::min(std::max(road, 0.0f), SeenInTime(player, speed)) * player.dragSpeed / speed;
}

// The road a tile leaves free after its last row, for the row that opens the next tile.
float FreeRoadAtTheEnd(const TileLayout& layout, const NewPlayerSettings& player) {
  std::vector<int> hidden(layout.cubeSets.size(), 0);
  std::vector<Row> rows = RowsOf(layout, hidden, player);
  return rows.empty() ? kTileLength : kTileLength - rows.back().maxZ;
}

// Where one draw stops a player coming onto the tile anywhere in `entries`, or nothing.
std::optional<float> Stops(const std::vector<Row>& rows, const Lines& entries, float runUp,
                           float speed, const NewPlayerSettings& player) {
  if (rows.empty()) return std::nullopt;
  std::vector<float> reachToNext(rows.size(), 0);
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    reachToNext[i] = Reach(player, speed, rows[i + 1].minZ - rows[i].maxZ);
  // Backwards: the lines at each row from which the rest of the tile can be passed.
  std::vector<Lines> winning(rows.size());
  winning.back() = rows.back().open;
  for (size_t i = rows.size() - 1; i-- > 0;)
    winning[i] = Common(rows[i].open, Widened(winning[i + 1], reachToNext[i]));
  // Forwards: every line the player can be on must lead on, since they take the nearest gap as
  // soon as they see a row, before they see what comes after it.
  const float runUpReach = Reach(player, speed, runUp + rows[0].minZ);
  if (!Without(entries, Widened(rows[0].open, runUpReach)).empty()) return rows[0].minZ;
  Lines on = Common(Widened(entries, runUpReach), rows[0].open);
  for (size_t i = 0; i < rows.size(); ++i) {
    Lines deadEnd = Without(on, winning[i]);
    if (!deadEnd.empty()) {
      // Follow the lines that lead nowhere to the row that ends them.
      for (size_t j = i + 1; j < rows.size(); ++j) {
        deadEnd = Common(Widened(deadEnd, reachToNext[j - 1]), rows[j].open);
        if (deadEnd.empty()) return rows[j].minZ;
      }
      return rows.back().minZ;
    }
    if (i + 1 < rows.size()) on = Common(Widened(on, reachToNext[i]), rows[i + 1].open);
  }
  return std::nullopt;
}

std::string Describe(const FairnessFailure& f) {
  char text[256];
  std::snprintf(text, sizeof text,
                "layout %d \"%s\" is not fair to a new player at speed %g: coming on at x %.2f, "
                "a line they can take is blocked at z %.1f",
                f.layoutIndex, f.layoutName.c_str(), f.speed, f.entryX, f.blockedZ);
  std::string message = text;
  if (!f.hiddenCubes.empty()) {
    message += " (hidden cubes";
    for (int k : f.hiddenCubes) message += " " + std::to_string(k);
    message += ")";
  }
  return message;
}

// Every draw of the cube sets: one of the first three cubes of each is hidden.
std::vector<std::vector<int>> Draws(const TileLayout& layout) {
  std::vector<std::vector<int>> draws{{}};
  for (size_t k = 0; k < layout.cubeSets.size(); ++k) {
    std::vector<std::vector<int>> more;
    for (const auto& d : draws)
      for (int hidden = 0; hidden < 3; ++hidden) {
        more.push_back(d);
        more.back().push_back(hidden);
      }
    draws = std::move(more);
  }
  return draws;
}

}  // namespace

float SeenInTime(const NewPlayerSettings& player, float speed) {
  return std::max(0.0f, player.attentionDistance - speed * player.reactionSeconds);
}

GateTrack TrackOf(const Gate& gate) {
  const float half = gate.box.size.x / 2;
  const float from = gate.box.center.x, to = gate.toX;
  return {std::min(from, to) - half, std::max(from, to) + half,
          gate.box.center.z - gate.box.size.z / 2, gate.box.center.z + gate.box.size.z / 2};
}

std::vector<FairnessFailure> CheckFairForNewPlayer(const TileSet& tiles,
                                                   const NewPlayerSettings& player) {
  // The next tile is any other layout: its row comes after the shortest free end of another.
  std::vector<float> freeEnd;
  for (const TileLayout& layout : tiles.layouts)
    freeEnd.push_back(FreeRoadAtTheEnd(layout, player));
  std::vector<FairnessFailure> failures;
  for (size_t index = 0; index < tiles.layouts.size(); ++index) {
    const TileLayout& layout = tiles.layouts[index];
    float runUp = std::numeric_limits<float>::max();
    for (size_t other = 0; other < tiles.layouts.size(); ++other)
      if (other != index || tiles.layouts.size() == 1) runUp = std::min(runUp, freeEnd[other]);
    for (float speed : kRunSpeeds) {
      std::optional<FairnessFailure> failure;
      for (const std::vector<int>& hidden : Draws(layout)) {
        const std::vector<Row> rows = RowsOf(layout, hidden, player);
        // Lines from the whole road lead on exactly when the lines from each entry do; only
        // a draw that fails is tried entry by entry, to name one.
        const std::optional<float> stop =
            Stops(rows, {{kSteerMin, kSteerMax}}, runUp, speed, player);
        if (!stop) continue;
        failure = FairnessFailure{
            static_cast<int>(index), layout.name, speed, hidden, kSteerMin, *stop, ""};
        for (float x = kSteerMin; x <= kSteerMax + 1e-4f; x += kEntryStep) {
          if (auto z = Stops(rows, {{x, x}}, runUp, speed, player)) {
            failure->entryX = x;
            failure->blockedZ = *z;
            break;
          }
        }
        break;
      }
      if (!failure) continue;
      failure->message = Describe(*failure);
      failures.push_back(*failure);
    }
  }
  return failures;
}

}  // namespace tw::content
