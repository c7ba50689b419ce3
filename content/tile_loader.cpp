/*
 * Turns the text of a tile file into checked layouts, and layouts back into text. Data goes from
 * the bounded file read to the JSON parser, and from there one layout at a time through small
 * readers that convert a value and then check it against the road, the tile and the minimum depth.
 * They share one Reader, which holds the file name and current layout label for error messages, so
 * the label has to be set before a layout's fields are read. The first problem ends the load with
 * a ContentError, and no partly read tile set is returned. Saving uses the same field names as
 * reading, because the readers refuse unknown ones.
 */
#include "content/tile_loader.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

namespace tw::content {
namespace {

using nlohmann::json;

// Content is hand-typed decimals read into floats: allow for that rounding when a value must sit
// exactly on an edge of the road or the tile.
constexpr float kEdgeTolerance = 1e-3f;

// The shortest decimal that reads back as this float, so that saved files stay readable.
std::string ShortestText(float value) {
  // The shortest form of a float needs far fewer than 32 characters, so the conversion cannot run
  // out of room and its error code is not looked at.
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// Reads one layout (or the file's top level, when `layout` is empty) and reports the first
// problem with the file, the layout and the path of the field in one message.
class Reader {
 public:
  Reader(std::string file, std::string layout)
      : file_(std::move(file)), layout_(std::move(layout)) {}

  void SetLayout(std::string layout) { layout_ = std::move(layout); }

  // Always throws, so callers can go on after a failed check as if the value were good. Empty
  // parts are left out: a bad gate reads like `tiles.json: layout 2 "Name": gates[0].toX:
  // missing`, while a problem with the top level has no layout part.
  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
    std::string message = file_ + ": ";
    if (!layout_.empty()) message += layout_ + ": ";
    if (!path.empty()) message += path + ": ";
    throw ContentError(message + problem);
  }

  // Checks that `value` is an object holding only the listed fields.
  void ExpectObject(const json& value, const std::string& path,
                    std::initializer_list<std::string_view> fields) const {
    if (!value.is_object()) Fail(path, "expected an object");
    // Unknown fields are refused because List treats an absent list as empty: without this, a
    // misspelt "obstacle" would silently load a layout with no obstacles.
    for (const auto& [key, unused] : value.items()) {
      bool known = false;
      for (std::string_view field : fields) known = known || key == field;
      if (!known) Fail(Join(path, key), "unknown field");
    }
  }

  // The reference points into the parsed document, so it is valid only while that document lives;
  // ParseTileSet keeps the root until all layouts are read.
  const json& Required(const json& object, const std::string& path, const char* key) const {
    const auto found = object.find(key);
    if (found == object.end()) Fail(Join(path, key), "missing");
    return *found;
  }

  // An optional list: absent means empty.
  const json& List(const json& object, const std::string& path, const char* key) const {
    // Static because the function returns a reference: a local empty array would be gone by the
    // time the caller loops over it.
    static const json kEmpty = json::array();
    const auto found = object.find(key);
    if (found == object.end()) return kEmpty;
    if (!found->is_array()) Fail(Join(path, key), "expected an array");
    return *found;
  }

  float Number(const json& value, const std::string& path) const {
    if (!value.is_number()) Fail(path, "expected a number");
    const double number = value.get<double>();
    // Has to come before the cast, since converting a double beyond the float range is undefined.
    // A value such as 1e39 parses as a double and is stopped here.
    if (std::fabs(number) > std::numeric_limits<float>::max()) Fail(path, "number out of range");
    return static_cast<float>(number);
  }

  // The sign is tested after the conversion to float, so a tiny positive value such as 1e-60,
  // which rounds to 0 as a float, is refused too.
  float PositiveNumber(const json& value, const std::string& path) const {
    const float number = Number(value, path);
    if (!(number > 0)) Fail(path, "expected a positive number, got " + ShortestText(number));
    return number;
  }

  std::string String(const json& value, const std::string& path) const {
    if (!value.is_string()) Fail(path, "expected a string");
    return value.get<std::string>();
  }

  Vec3f Vector(const json& value, const std::string& path) const {
    if (!value.is_array() || value.size() != 3) Fail(path, "expected an array of three numbers");
    // Braced initialisers are evaluated left to right, so with several bad elements the one with
    // the lowest index is reported.
    return {Number(value[0], path + "[0]"), Number(value[1], path + "[1]"),
            Number(value[2], path + "[2]")};
  }

  Box ReadBox(const json& value, const std::string& path) const {
    ExpectObject(value, path, {"center", "size"});
    Box box;
    box.center = Vector(Required(value, path, "center"), Join(path, "center"));
    const json& size = Required(value, path, "size");
    box.size = Vector(size, Join(path, "size"));
    // A second pass over the same three values, only to require that each is above zero. Indexing
    // is sound here because Vector has already established that this is an array of three.
    for (int axis = 0; axis < 3; ++axis)
      PositiveNumber(size[axis], Join(path, "size") + Index(axis));
    return box;
  }

  // At the top level of a layout or file the path is empty, and the key stands alone without a
  // leading dot.
  static std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
  }
  static std::string Index(std::size_t i) { return "[" + std::to_string(i) + "]"; }

 private:
  std::string file_;
  std::string layout_;
};

// The checks that keep a layout inside the road and crashable boxes un-skippable.
void CheckInsideTile(const Reader& reader, const Box& box, const std::string& path) {
  // Tests the edges rather than the centre: a box 4 wide centred at x = 3 spans 1 to 5 and passes,
  // while one centred at 3.5 reaches 5.5 and fails. Height is not checked.
  const float left = box.center.x - box.size.x / 2, right = box.center.x + box.size.x / 2;
  if (left < -kRoadHalfWidth - kEdgeTolerance || right > kRoadHalfWidth + kEdgeTolerance) {
    reader.Fail(path, "spans x from " + ShortestText(left) + " to " + ShortestText(right) +
                          ", outside the road's width (-5 to 5)");
  }
  const float front = box.center.z - box.size.z / 2, back = box.center.z + box.size.z / 2;
  if (front < -kEdgeTolerance || back > kTileLength + kEdgeTolerance) {
    reader.Fail(path, "spans z from " + ShortestText(front) + " to " + ShortestText(back) +
                          ", outside the tile (0 to 60)");
  }
}

// The depth limit takes no tolerance: 1.2 typed in the file becomes a float just above the
// computed limit, so it passes. Depth is tested first, so a box that is both too thin and out of
// place is reported as too thin.
void CheckCrashable(const Reader& reader, const Box& box, const std::string& path) {
  if (box.size.z < kMinObstacleDepth) {
    // kMinObstacleDepth is 1.2 worked out in floats (1.1999999): say 1.2.
    char limit[16];
    std::snprintf(limit, sizeof limit, "%.3g", kMinObstacleDepth);
    reader.Fail(path + ".size[2]",
                ShortestText(box.size.z) + " is thinner than the minimum depth " + limit);
  }
  CheckInsideTile(reader, box, path);
}

// Checks the point alone, not the extent of whatever is placed there, and leaves y free.
void CheckPointOnRoad(const Reader& reader, const Vec3f& point, const std::string& path) {
  if (std::fabs(point.x) > kRoadHalfWidth + kEdgeTolerance) {
    reader.Fail(path + "[0]", ShortestText(point.x) + " is outside the road's width (-5 to 5)");
  }
  if (point.z < -kEdgeTolerance || point.z > kTileLength + kEdgeTolerance) {
    reader.Fail(path + "[2]", ShortestText(point.z) + " is outside the tile (0 to 60)");
  }
}

Box ReadRoad(const Reader& reader, const json& layout) {
  const Box road = reader.ReadBox(reader.Required(layout, "", "road"), "road");
  const auto near = [](float a, float b) { return std::fabs(a - b) <= kEdgeTolerance; };
  // Compares edges, so centre and size have to agree: centre (0, -0.5, 30) with size (10, 1, 60)
  // fits. The thickness is free as long as the top surface lies at y = 0.
  const bool fits = near(road.center.x - road.size.x / 2, -kRoadHalfWidth) &&
                    near(road.center.x + road.size.x / 2, kRoadHalfWidth) &&
                    near(road.center.z - road.size.z / 2, 0) &&
                    near(road.center.z + road.size.z / 2, kTileLength) &&
                    near(road.center.y + road.size.y / 2, 0);
  if (!fits)
    reader.Fail("road", "must span x from -5 to 5 and z from 0 to 60, with its top at y = 0");
  return road;
}

std::vector<Box> ReadObstacles(const Reader& reader, const json& layout) {
  std::vector<Box> obstacles;
  const json& list = reader.List(layout, "", "obstacles");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "obstacles" + Reader::Index(i);
    obstacles.push_back(reader.ReadBox(list[i], path));
    CheckCrashable(reader, obstacles.back(), path);
  }
  return obstacles;
}

// Sets may hold more than three cubes. The extra ones pass the same checks, but they are not among
// the three that can be hidden.
std::vector<CubeSet> ReadCubeSets(const Reader& reader, const json& layout) {
  std::vector<CubeSet> sets;
  const json& list = reader.List(layout, "", "cubeSets");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "cubeSets" + Reader::Index(i);
    reader.ExpectObject(list[i], path, {"cubes"});
    const json& cubes = reader.Required(list[i], path, "cubes");
    if (!cubes.is_array()) reader.Fail(path + ".cubes", "expected an array");
    // One of the first three is hidden when the tile comes into play, so three is the least.
    if (cubes.size() < 3) {
      reader.Fail(path + ".cubes",
                  "expected at least three cubes, got " + std::to_string(cubes.size()));
    }
    CubeSet set;
    for (std::size_t c = 0; c < cubes.size(); ++c) {
      const std::string cubePath = path + ".cubes" + Reader::Index(c);
      set.cubes.push_back(reader.ReadBox(cubes[c], cubePath));
      CheckCrashable(reader, set.cubes.back(), cubePath);
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

std::vector<Gate> ReadGates(const Reader& reader, const json& layout) {
  std::vector<Gate> gates;
  const json& list = reader.List(layout, "", "gates");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = "gates" + Reader::Index(i);
    reader.ExpectObject(list[i], path, {"box", "toX", "period"});
    Gate gate;
    gate.box = reader.ReadBox(reader.Required(list[i], path, "box"), path + ".box");
    CheckCrashable(reader, gate.box, path + ".box");
    gate.toX = reader.Number(reader.Required(list[i], path, "toX"), path + ".toX");
    // GateCenterX leaves a gate with a period of zero or less standing at its start, so a sliding
    // gate needs a positive one.
    gate.period = reader.PositiveNumber(reader.Required(list[i], path, "period"), path + ".period");
    // A copy of the box moved to the far end of the slide. The gate moves in a straight line
    // between the two ends, so if both lie inside the road, every position between them does too.
    // For example, a box 2 wide with toX = 4.5 would reach 5.5 and is refused.
    Box slidOut = gate.box;
    slidOut.center.x = gate.toX;
    CheckInsideTile(reader, slidOut, path + ".toX");
    gates.push_back(gate);
  }
  return gates;
}

std::vector<Vec3f> ReadPoints(const Reader& reader, const json& layout, const char* key) {
  std::vector<Vec3f> points;
  const json& list = reader.List(layout, "", key);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = key + Reader::Index(i);
    points.push_back(reader.Vector(list[i], path));
    CheckPointOnRoad(reader, points.back(), path);
  }
  return points;
}

// Takes the reader as non-const because it relabels it. The label starts as the index alone, so
// that a missing or wrong name can still be reported, and gains the name once that is known. The
// unknown-field check comes after this, so its messages carry the name as well.
TileLayout ReadLayout(Reader& reader, const json& value, std::size_t index) {
  const std::string label = "layout " + std::to_string(index);
  reader.SetLayout(label);
  if (!value.is_object()) reader.Fail("", "expected an object");
  TileLayout layout;
  layout.name = reader.String(reader.Required(value, "", "name"), "name");
  reader.SetLayout(label + " \"" + layout.name + "\"");
  reader.ExpectObject(
      value, "", {"name", "road", "obstacles", "cubeSets", "gates", "diamonds", "powerUpSpots"});
  layout.road = ReadRoad(reader, value);
  layout.obstacles = ReadObstacles(reader, value);
  layout.cubeSets = ReadCubeSets(reader, value);
  layout.gates = ReadGates(reader, value);
  layout.diamonds = ReadPoints(reader, value, "diamonds");
  layout.powerUpSpots = ReadPoints(reader, value, "powerUpSpots");
  // Cubes count one by one rather than per set, and a power-up spot counts once. The road is not
  // counted.
  std::size_t objects = layout.obstacles.size() + layout.gates.size() + layout.diamonds.size() +
                        layout.powerUpSpots.size();
  for (const CubeSet& set : layout.cubeSets) objects += set.cubes.size();
  if (objects > kMaxObjectsPerLayout)
    reader.Fail("", "has " + std::to_string(objects) + " objects, more than the " +
                        std::to_string(kMaxObjectsPerLayout) + " a layout may hold");
  return layout;
}

json ParseJson(const std::string& text, const std::string& fileName) {
  try {
    return json::parse(text);
  } catch (const json::exception& error) {
    // A syntax error or a number too large for the parser (1e309). Drop the library's
    // "[json.exception.parse_error.101] " tag; keep its line and column.
    std::string what = error.what();
    // The tag ends at the first "] ". If the message has no such tag, it is kept whole.
    const auto tagEnd = what.find("] ");
    if (tagEnd != std::string::npos) what.erase(0, tagEnd + 2);
    throw ContentError(fileName + ": malformed JSON: " + what);
  }
}

// Floats go out as their shortest decimal (0.1f as 0.1, not 0.10000000149011612).
json ToJson(float value) { return std::strtod(ShortestText(value).c_str(), nullptr); }
json ToJson(const Vec3f& v) { return json::array({ToJson(v.x), ToJson(v.y), ToJson(v.z)}); }
// The JSON library builds an object from braces when each element is a pair that starts with a
// string; this and the overloads below rely on that.
json ToJson(const Box& box) { return {{"center", ToJson(box.center)}, {"size", ToJson(box.size)}}; }

// Declared ahead of ListToJson because its call to ToJson finds only the overloads visible where
// the template is written: argument-dependent lookup does not search the unnamed namespace.
// Without these two lines, lists of cube sets and gates would not compile.
json ToJson(const CubeSet& set);
json ToJson(const Gate& gate);

template <typename T>
json ListToJson(const std::vector<T>& items) {
  // Starts as an array, not a default null, so an empty list is saved as [] and List accepts it
  // when read back.
  json list = json::array();
  for (const T& item : items) list.push_back(ToJson(item));
  return list;
}

json ToJson(const CubeSet& set) { return {{"cubes", ListToJson(set.cubes)}}; }
json ToJson(const Gate& gate) {
  return {{"box", ToJson(gate.box)}, {"toX", ToJson(gate.toX)}, {"period", ToJson(gate.period)}};
}

}  // namespace

TileSet ParseTileSet(const std::string& text, const std::string& fileName) {
  const json root = ParseJson(text, fileName);
  // The empty layout label makes problems with the top level name the file only; ReadLayout sets
  // the label anew for each layout.
  Reader reader(fileName, "");
  reader.ExpectObject(root, "", {"layouts"});
  const json& layouts = reader.Required(root, "", "layouts");
  if (!layouts.is_array()) reader.Fail("layouts", "expected an array");
  if (layouts.empty()) reader.Fail("layouts", "expected at least one layout");
  if (layouts.size() > kMaxLayouts)
    reader.Fail("layouts", "has " + std::to_string(layouts.size()) + " layouts, more than the " +
                               std::to_string(kMaxLayouts) + " a file may hold");
  TileSet tiles;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    tiles.layouts.push_back(ReadLayout(reader, layouts[i], i));
  }
  return tiles;
}

TileSet LoadTileSet(const std::filesystem::path& file) {
  std::error_code error;
  // Follows symbolic links, so a link to a regular file is accepted. Folders, pipes and devices
  // are refused before anything is opened or read.
  const auto status = std::filesystem::status(file, error);
  if (error) throw ContentError(file.string() + ": cannot open: " + error.message());
  if (!std::filesystem::is_regular_file(status))
    throw ContentError(file.string() + ": not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A failed size query is let through, because the read below has its own limit.
  if (!error && size > kMaxContentFileBytes)
    throw ContentError(file.string() + ": " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(kMaxContentFileBytes) + " a content file may have");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file.string() + ": cannot open: " + std::strerror(errno));
  // Read no more than the limit, in case the file grew after the size was taken.
  std::string text(kMaxContentFileBytes + 1, '\0');
  // Asks for one byte more than the limit: a file of exactly the limit passes, and a longer one
  // shows itself by filling the extra byte. A shorter file sets the stream's fail and end flags,
  // which is the normal case, so only bad() counts as an error.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw ContentError(file.string() + ": cannot read: " + std::strerror(errno));
  // Cuts off the unused zero bytes, which the parser would otherwise reject. An empty file leaves
  // an empty text and is reported as malformed JSON.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxContentFileBytes)
    throw ContentError(file.string() + ": more than the " + std::to_string(kMaxContentFileBytes) +
                       " bytes a content file may have");
  return ParseTileSet(text, file.string());
}

// Applies none of the loader's limits; those are checked when the text is parsed again. Lists are
// written even when empty, and dump throws if a name is not valid UTF-8.
std::string SaveTileSet(const TileSet& tiles) {
  json layouts = json::array();
  for (const TileLayout& layout : tiles.layouts) {
    layouts.push_back({{"name", layout.name},
                       {"road", ToJson(layout.road)},
                       {"obstacles", ListToJson(layout.obstacles)},
                       {"cubeSets", ListToJson(layout.cubeSets)},
                       {"gates", ListToJson(layout.gates)},
                       {"diamonds", ListToJson(layout.diamonds)},
                       {"powerUpSpots", ListToJson(layout.powerUpSpots)}});
  }
  return json{{"layouts", layouts}}.dump(2) + "\n";
}

// An environment variable that is set but empty counts as unset; otherwise the path would become a
// bare "tiles.json" in the working directory.
std::filesystem::path DefaultTilesFile() {
  const char* overridden = std::getenv("TARNWICK_CONTENT_DIR");
  const std::filesystem::path dir =
      overridden != nullptr && *overridden != '\0' ? overridden : TW_CONTENT_DIR;
  return dir / "tiles.json";
}

}  // namespace tw::content
