// The one table of script commands: what it refuses to hold.
#include "app/script_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tw::script {
namespace {

// Checks how command rows become a table and how scripts are parsed against one. MakeCommandTable
// turns rows into a map by name and throws on a bad row; ParseScript then uses the map's argument
// limits and usage text. No handler is run here, so this one only has to be non-null.
std::optional<std::string> Nothing(Runner&, const Command&) { return std::nullopt; }

TEST(ScriptCommandsTest, ANameIsAddedOnceAndEveryRowHasAHandler) {
  EXPECT_EQ(MakeCommandTable({{"tablecheck", 0, 0, "tablecheck", &Nothing}}).at("tablecheck").usage,
            "tablecheck");
  // The argument counts differ, so the name alone makes the clash.
  EXPECT_THROW(MakeCommandTable({{"tablecheck", 0, 0, "tablecheck", &Nothing},
                                 {"tablecheck", 1, 1, "tablecheck X", &Nothing}}),
               std::logic_error);
  EXPECT_THROW(MakeCommandTable({{"tablecheck2", 0, 0, "tablecheck2", nullptr}}), std::logic_error);
}

// The build's one table: the runner's rows and every stand-in's, gathered at one call site.
TEST(ScriptCommandsTest, TheTableHoldsTheRunnersAndEveryStandInsCommands) {
  for (const char* name : {"load", "frames", "ad", "signin", "online", "push", "review", "share"})
    EXPECT_TRUE(Commands().count(name)) << name;
}

TEST(ScriptCommandsTest, TheParserChecksEachLineAgainstTheTable) {
  // One to two arguments are allowed after the name.
  const CommandTable table = {{"go", {"go", 1, 2, "go WHERE [HOW]", &Nothing}}};
  std::optional<ParseError> error;
  auto commands = ParseScript("go north\ngo north fast\n", table, &error);
  ASSERT_FALSE(error);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].args, (std::vector<std::string>{"north", "fast"}));
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  for (Case c : {Case{"go north\ngo\n", 2, "expected: go WHERE [HOW]"},
                 Case{"go a b c\n", 1, "expected: go WHERE [HOW]"},
                 Case{"# a comment\n\nstop\n", 3, "unknown command \"stop\""}}) {
    // Cleared so that an earlier case's error cannot satisfy this one.
    error.reset();
    EXPECT_TRUE(ParseScript(c.script, table, &error).empty()) << c.script;
    ASSERT_TRUE(error) << c.script;
    EXPECT_EQ(error->line, c.line) << c.script;
    EXPECT_EQ(error->message, c.message) << c.script;
  }
}

}  // namespace
}  // namespace tw::script
