/*
 * Checks how tile files are read, refused and saved, through the text parser, the file loader and
 * the saver. Most refusals start from one small valid file held as a JSON value: a case changes
 * one thing in it, dumps it to text and compares the error with the exact wording expected. The
 * other tests write raw text or temporary files where a JSON value could not express the input, or
 * where the file itself is the point. Saving is checked by parsing the output again and comparing
 * the data. The content directory test changes the process environment and clears its variable
 * before it ends.
 */
#include "content/tile_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace tw::content {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The JSON library turns a braced list into an object when every element is a pair that starts
// with a string, and into an array otherwise. So the outer list becomes an object while center and
// size stay arrays of numbers. The fixed height of 1.5 around y = 0.75 stands the box on the road,
// from y = 0 to 1.5.
json Box(float x, float z, float width, float depth) {
  return {{"center", {x, 0.75, z}}, {"size", {width, 1.5, depth}}};
}

// Two layouts, so that errors in the second show that the index and name are reported.
json GoodFile() {
  // The one road the loader's message allows: x from -5 to 5, z from 0 to 60, and a top at -0.5 +
  // 1 / 2 = 0.
  const json road = {{"center", {0, -0.5, 30}}, {"size", {10, 1, 60}}};
  json plain = {{"name", "plain"}, {"road", road}};
  // The bad cases and the load tests reach into this layout by index and expect its exact values,
  // so a change to the order or numbers here changes what they must expect.
  json gates = {
      {"name", "gates"},
      {"road", road},
      {"obstacles", {Box(0, 20, 2, 1.5)}},
      {"cubeSets", {{{"cubes", {Box(-3.4, 40, 3, 3), Box(0, 40, 3, 3), Box(3.4, 40, 3, 3)}}}}},
      {"gates",
       {{{"box", Box(-3, 30, 2, 1.5)}, {"toX", 3}, {"period", 2}},
        {{"box", Box(3, 50, 2, 1.5)}, {"toX", -3}, {"period", 2.5}}}},
      {"diamonds", {{0, 0.5, 10}, {1, 0.5, 12}}},
      {"powerUpSpots", {{0, 0.5, 25}}}};
  return {{"layouts", {plain, gates}}};
}

// The name "bad.json" only labels the message; no such file is opened. Text that loads returns a
// marker instead of failing here, so the caller's comparison shows which error was expected. An
// exception of another type passes through and fails the test.
std::string ErrorFrom(const std::string& text) {
  try {
    ParseTileSet(text, "bad.json");
  } catch (const ContentError& error) {
    return error.what();
  }
  return "(no error)";
}

// The message is compared whole, so each spoil must leave exactly one thing for the loader to
// object to first.
struct BadCase {
  const char* what;
  std::function<void(json&)> spoil;
  const char* message;
};

// GoogleTest finds this by its name and argument type, and prints the description where it would
// otherwise dump the struct's bytes.
void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.what; }

class BadFileTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFileTest, NamesFileLayoutAndField) {
  json file = GoodFile();
  GetParam().spoil(file);
  EXPECT_EQ(ErrorFrom(file.dump()), GetParam().message);
}

// The reference lets a case edit the file in place. Indexing an object with an absent key inserts
// it, which is how the cases add unknown fields.
json& Second(json& file) { return file["layouts"][1]; }

// Ranges in the messages follow from the box: a centre at x = 4.5 with width 2 spans 3.5 to 5.5,
// and a centre at z = 59.5 with depth 1.5 spans 58.75 to 60.25. The value 1e39 fits a double but
// not a float, so it gets past the JSON parser and must be caught on conversion.
const BadCase kBadCases[] = {
    {"wrong type", [](json& f) { Second(f)["gates"][1]["period"] = "slow"; },
     R"(bad.json: layout 1 "gates": gates[1].period: expected a number)"},
    {"zero period", [](json& f) { Second(f)["gates"][1]["period"] = 0; },
     R"(bad.json: layout 1 "gates": gates[1].period: expected a positive number, got 0)"},
    {"missing field", [](json& f) { Second(f)["obstacles"][0].erase("size"); },
     R"(bad.json: layout 1 "gates": obstacles[0].size: missing)"},
    {"missing name", [](json& f) { Second(f).erase("name"); },
     R"(bad.json: layout 1: name: missing)"},
    {"unknown field in a box", [](json& f) { Second(f)["obstacles"][0]["colour"] = "red"; },
     R"(bad.json: layout 1 "gates": obstacles[0].colour: unknown field)"},
    {"unknown field in a layout", [](json& f) { Second(f)["speed"] = 3; },
     R"(bad.json: layout 1 "gates": speed: unknown field)"},
    {"unknown top-level field", [](json& f) { f["version"] = 2; },
     R"(bad.json: version: unknown field)"},
    {"vector too short",
     [](json& f) {
       Second(f)["obstacles"][0]["center"] = {0, 1};
     },
     R"(bad.json: layout 1 "gates": obstacles[0].center: expected an array of three numbers)"},
    {"boolean for a number", [](json& f) { Second(f)["diamonds"][1][2] = true; },
     R"(bad.json: layout 1 "gates": diamonds[1][2]: expected a number)"},
    {"number beyond a float", [](json& f) { Second(f)["gates"][0]["toX"] = 1e39; },
     R"(bad.json: layout 1 "gates": gates[0].toX: number out of range)"},
    {"list of the wrong type", [](json& f) { Second(f)["diamonds"] = 3; },
     R"(bad.json: layout 1 "gates": diamonds: expected an array)"},
    {"no layouts", [](json& f) { f["layouts"] = json::array(); },
     R"(bad.json: layouts: expected at least one layout)"},
    {"layouts missing", [](json& f) { f.erase("layouts"); }, R"(bad.json: layouts: missing)"},
    {"cube set of two", [](json& f) { Second(f)["cubeSets"][0]["cubes"].erase(2); },
     R"(bad.json: layout 1 "gates": cubeSets[0].cubes: expected at least three cubes, got 2)"},
    {"thin obstacle", [](json& f) { Second(f)["obstacles"][0]["size"][2] = 1; },
     R"(bad.json: layout 1 "gates": obstacles[0].size[2]: 1 is thinner than the minimum depth 1.2)"},
    {"thin cube", [](json& f) { Second(f)["cubeSets"][0]["cubes"][2]["size"][2] = 0.5; },
     R"(bad.json: layout 1 "gates": cubeSets[0].cubes[2].size[2]: 0.5 is thinner than the minimum depth 1.2)"},
    {"thin gate", [](json& f) { Second(f)["gates"][0]["box"]["size"][2] = 1.1; },
     R"(bad.json: layout 1 "gates": gates[0].box.size[2]: 1.1 is thinner than the minimum depth 1.2)"},
    {"negative width", [](json& f) { Second(f)["obstacles"][0]["size"][0] = -2; },
     R"(bad.json: layout 1 "gates": obstacles[0].size[0]: expected a positive number, got -2)"},
    {"obstacle off the road", [](json& f) { Second(f)["obstacles"][0]["center"][0] = 4.5; },
     R"(bad.json: layout 1 "gates": obstacles[0]: spans x from 3.5 to 5.5, outside the road's width (-5 to 5))"},
    {"gate slides off the road", [](json& f) { Second(f)["gates"][1]["toX"] = -4.5; },
     R"(bad.json: layout 1 "gates": gates[1].toX: spans x from -5.5 to -3.5, outside the road's width (-5 to 5))"},
    {"obstacle past the tile's end", [](json& f) { Second(f)["obstacles"][0]["center"][2] = 59.5; },
     R"(bad.json: layout 1 "gates": obstacles[0]: spans z from 58.75 to 60.25, outside the tile (0 to 60))"},
    {"diamond off the road", [](json& f) { Second(f)["diamonds"][0][0] = 5.5; },
     R"(bad.json: layout 1 "gates": diamonds[0][0]: 5.5 is outside the road's width (-5 to 5))"},
    {"road too narrow", [](json& f) { Second(f)["road"]["size"][0] = 8; },
     R"(bad.json: layout 1 "gates": road: must span x from -5 to 5 and z from 0 to 60, with its top at y = 0)"},
};

// Test names from the cases' descriptions: "obstacle past the tile's end" ->
// obstacle_past_the_tile_s_end.
std::string CaseName(const ::testing::TestParamInfo<BadCase>& info) {
  // GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
  // so two descriptions must differ in more than punctuation.
  std::string name;
  // The cast matters because isalnum is undefined for a negative char.
  for (const char* c = info.param.what; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// The first case runs as Loader/BadFileTest.NamesFileLayoutAndField/wrong_type.
INSTANTIATE_TEST_SUITE_P(Loader, BadFileTest, ::testing::ValuesIn(kBadCases), CaseName);

TEST(LoaderTest, ANumberTooLargeForTheParserIsMalformedJson) {
  // 1e309 is beyond even a double, so unlike 1e39 it fails inside the parser. It has to be written
  // as text, since a JSON value could not hold it.
  EXPECT_THAT(ErrorFrom("{\"layouts\": [1e309]}"), StartsWith("bad.json: malformed JSON: "));
}

TEST(LoaderTest, MalformedJsonGivesTheParsersPosition) {
  const std::string message = ErrorFrom("{\"layouts\": [\n  {\"name\": oops}\n]}");
  EXPECT_THAT(message, StartsWith("bad.json: malformed JSON: "));
  EXPECT_THAT(message, HasSubstr("line 2, column"));
}

TEST(LoaderTest, GoodFileLoads) {
  const TileSet tiles = ParseTileSet(GoodFile().dump(), "good.json");
  // An assertion that stops the test, because the next line indexes the second layout.
  ASSERT_EQ(tiles.layouts.size(), 2u);
  const TileLayout& gates = tiles.layouts[1];
  EXPECT_EQ(gates.name, "gates");
  ASSERT_EQ(gates.gates.size(), 2u);
  EXPECT_FLOAT_EQ(gates.gates[1].toX, -3);
  EXPECT_FLOAT_EQ(gates.gates[1].period, 2.5f);
  ASSERT_EQ(gates.cubeSets.size(), 1u);
  EXPECT_FLOAT_EQ(gates.cubeSets[0].cubes[2].center.x, 3.4f);
  EXPECT_FLOAT_EQ(gates.diamonds[1].z, 12);
  EXPECT_TRUE(tiles.layouts[0].obstacles.empty());  // lists may be left out
}

TEST(LoaderTest, SavedFileLoadsBackTheSameData) {
  TileSet tiles = ParseTileSet(GoodFile().dump(), "good.json");
  // Values with no short binary form must come back bit for bit.
  tiles.layouts[1].obstacles[0].center.x = 0.1f;
  tiles.layouts[1].gates[0].period = 1.0f / 3.0f;
  tiles.layouts[1].diamonds[0].y = 1e-7f;
  tiles.layouts[1].name = "quote \" and \\ backslash";
  // The name needs escaping in JSON, so this also covers the quote and the backslash.
  const std::string saved = SaveTileSet(tiles);
  const TileSet loaded = ParseTileSet(saved, "saved.json");
  EXPECT_EQ(loaded, tiles);
  // Saving again must give the same text, so that loading and saving a file leaves no spurious
  // differences.
  EXPECT_EQ(SaveTileSet(loaded), saved);
  // The comma follows because x is the first of the centre's three numbers.
  EXPECT_THAT(saved, HasSubstr("0.1,"));  // shortest form, not 0.10000000149011612
}

TEST(LoaderTest, ShippedTilesRoundTrip) {
  const TileSet tiles = LoadTileSet(DefaultTilesFile());
  EXPECT_EQ(ParseTileSet(SaveTileSet(tiles), "saved.json"), tiles);
}

TEST(LoaderTest, MissingFileIsNamed) {
  try {
    LoadTileSet("/nonexistent/tiles.json");
    FAIL() << "expected an error";
  } catch (const ContentError& error) {
    EXPECT_THAT(error.what(), StartsWith("/nonexistent/tiles.json: cannot open"));
  }
}

// Limits on what a content file may make the game read and build, each with a clear error.
TEST(LoaderTest, FilesPastTheLimitsAreRefusedBeforeTheyAreRead) {
  const std::string dir = ::testing::TempDir();
  const std::string huge = dir + "/huge.json";
  // One byte over the limit. The temporary stream closes at the end of the statement, so the whole
  // file is on disk before it is loaded.
  std::ofstream(huge) << std::string(kMaxContentFileBytes + 1, ' ');
  std::string diamonds;
  // Running up to and including the limit gives 1001 diamonds, one too many.
  for (std::size_t i = 0; i <= kMaxObjectsPerLayout; ++i)
    diamonds += std::string(i ? "," : "") + "[0, 0.5, 10]";
  struct Case {
    // An empty json means the path is used as it stands and nothing is written to it.
    std::string file, json, error;
  };
  // /dev/zero never reaches an end, so it has to be refused by its kind and not by counting what
  // was read.
  const Case cases[] = {
      {"/dev/zero", "", "/dev/zero: not a regular file"},
      {dir, "", dir + ": not a regular file"},
      {huge, "", "bytes, more than the 1048576 a content file may have"},
      {dir + "/many.json",
       R"({"layouts": [{"name": "crowded", "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
           "diamonds": [)" +
           diamonds + "]}]}",
       "layout 0 \"crowded\": has 1001 objects, more than the 1000 a layout may hold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.json.empty()) std::ofstream(c.file) << c.json;
    try {
      LoadTileSet(c.file);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "expected an error";
    } catch (const ContentError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.error));
    }
  }
}

// A file may hold kMaxLayouts layouts and a layout kMaxObjectsPerLayout objects, the cubes of its
// cube sets counted with the rest: exactly the most loads, one more is refused.
TEST(LoaderTest, TheLimitsTakeExactlyTheMostAndCountEveryCube) {
  // Builds a file of identical layouts with the given counts. The cubes all go into one set, so a
  // count other than zero must be at least three, or the loader's minimum for a set would be
  // reported instead.
  auto file = [](size_t layouts, size_t diamonds, size_t cubes) {
    json layout = GoodFile()["layouts"][0];
    layout["diamonds"] = json::array();
    for (size_t i = 0; i < diamonds; ++i) layout["diamonds"].push_back({0, 0.5, 10});
    if (cubes > 0) {
      json set = {{"cubes", json::array()}};
      for (size_t i = 0; i < cubes; ++i) set["cubes"].push_back(Box(0, 40, 3, 3));
      layout["cubeSets"] = {set};
    }
    json whole = {{"layouts", json::array()}};
    for (size_t i = 0; i < layouts; ++i) whole["layouts"].push_back(layout);
    return whole.dump();
  };
  struct Case {
    const char* what;
    size_t layouts, diamonds, cubes;
    const char* error;  // "" when the file loads
  };
  // With 997 diamonds, 3 cubes make exactly 1000 objects and load, while 4 make 1001 and are
  // refused.
  const Case cases[] = {
      {"the most layouts", kMaxLayouts, 0, 0, ""},
      {"a layout too many", kMaxLayouts + 1, 0, 0,
       "bad.json: layouts: has 501 layouts, more than the 500 a file may hold"},
      {"the most objects, cubes among them", 1, kMaxObjectsPerLayout - 3, 3, ""},
      {"a cube too many", 1, kMaxObjectsPerLayout - 3, 4,
       "bad.json: layout 0 \"plain\": has 1001 objects, more than the 1000 a layout may hold"},
      {"cubes alone past the limit", 1, 0, kMaxObjectsPerLayout + 1,
       "bad.json: layout 0 \"plain\": has 1001 objects, more than the 1000 a layout may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = file(c.layouts, c.diamonds, c.cubes);
    // True when the first character is not the terminator, that is, when an error is expected.
    if (*c.error) {
      EXPECT_EQ(ErrorFrom(text), c.error);
    } else {
      EXPECT_EQ(ParseTileSet(text, "good.json").layouts.size(), c.layouts);
    }
  }
}

TEST(LoaderTest, ContentDirectoryCanBeOverridden) {
  // Clears a value inherited from the shell, which would otherwise replace the built-in directory
  // checked next.
  ASSERT_EQ(unsetenv("TARNWICK_CONTENT_DIR"), 0);
  EXPECT_EQ(DefaultTilesFile(), std::filesystem::path(TW_CONTENT_DIR) / "tiles.json");
  // The override must take effect within the same process, so the path cannot be remembered from
  // the call above.
  ASSERT_EQ(setenv("TARNWICK_CONTENT_DIR", "/elsewhere", 1), 0);
  EXPECT_EQ(DefaultTilesFile(), std::filesystem::path("/elsewhere/tiles.json"));
  // Later tests in this process load the shipped tiles through the same function and would look in
  // /elsewhere. The path checks above use EXPECT, so a mismatch there still reaches this line.
  ASSERT_EQ(unsetenv("TARNWICK_CONTENT_DIR"), 0);
}

}  // namespace
}  // namespace tw::content
