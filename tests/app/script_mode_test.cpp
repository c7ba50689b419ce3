// `tarnwick script` run as QA runs it, on scripts and options that once slipped through or
// crashed: the run ends with the status and the lines the script contract promises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "common/pref_keys.h"
#include "platform/engine/data_dir.h"
#include "platform/engine/reflect.h"
#include "tests/app/command_support.h"
#include "tests/param_names.h"
#include "tests/platform/store_test_support.h"

namespace tw {
namespace {

using testing::CommandResult;
using ::testing::HasSubstr;
using testing::RunCommand;

// Writes `script` to a file and runs it on a fresh data folder of its own.
CommandResult RunScriptText(const testing::TempDir& dir, const std::string& script,
                            const std::string& options = "") {
  const auto file = dir / "test.tw";
  std::ofstream(file, std::ios::binary) << script;
  return RunCommand(std::string(TW_BINARY) + " script " + file.string() + " --data-dir " +
                    (dir / "data").string() + " " + options);
}

// Steers into the obstacle of the opening tile: the crash comes at about 3 s, then its pause.
constexpr char kCrashIntoTheOpener[] =
    "load \"Game\"\n"
    "frames 1\n"
    "pref set money int 500\n"
    "steer -2.5\n"
    "seconds 3.1\n";

struct CrashPauseCase {
  const char* what;
  const char* duringThePause;
};

void PrintTo(const CrashPauseCase& c, std::ostream* os) { *os << c.what; }

class CrashPauseTest : public ::testing::TestWithParam<CrashPauseCase> {};

// The track removes the tile of the obstacle that was hit while the pause still waits on it.
TEST_P(CrashPauseTest, TheBallMovingOnDuringThePauseDoesNotCrashTheGame) {
  testing::TempDir dir;
  CommandResult result =
      RunScriptText(dir, std::string(kCrashIntoTheOpener) + "get collide.CanCont\n" +
                             GetParam().duringThePause + "\nseconds 2\n" + "get collide.CanCont\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("collide.CanCont = 0\n"));
  EXPECT_THAT(result.output, HasSubstr("collide.CanCont = 1\n")) << "the pause ran to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CrashPauseTest,
    ::testing::Values(CrashPauseCase{"placed far ahead", "ball 400"},
                      CrashPauseCase{"continued with diamonds", "call Respawn.Cont200\nball 400"},
                      CrashPauseCase{"continued with an ad", "call Respawn.RespawnAds\nball 400"}),
    [](const auto& info) { return testing::NameOf(info.param.what); });

struct BadValueCase {
  const char* what;
  const char* script;   // after load "Game"
  const char* options;  // on the command line
  const char* error;    // the start of the one line printed
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.what; }

class BadValueTest : public ::testing::TestWithParam<BadValueCase> {};

// Values that would overflow a frame count or stop the fixed steps are errors with status 2,
// before anything runs.
TEST_P(BadValueTest, IsAnErrorThatRunsNothing) {
  testing::TempDir dir;
  CommandResult result =
      RunScriptText(dir, std::string("load \"Game\"\n") + GetParam().script, GetParam().options);
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.output, ::testing::StartsWith(GetParam().error));
  EXPECT_THAT(result.output, ::testing::Not(HasSubstr("collide.money")));
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadValueTest,
    ::testing::Values(BadValueCase{"seconds past the frame count",
                                   "seconds 1e18\nget collide.money\n", "",
                                   "error 2: seconds is at most 21474834 (2147483647 frames"},
                      BadValueCase{"seconds past it at a short frame",
                                   "seconds 300000\nget collide.money\n", "--dt 0.0001",
                                   "error 2: seconds is at most 214748.34"},
                      BadValueCase{"a frame length that is not a number", "get collide.money\n",
                                   "--dt nan", "--dt: a finite number is needed, not nan"},
                      BadValueCase{"an endless frame length", "get collide.money\n", "--dt inf",
                                   "--dt: a finite number is needed, not inf"}),
    [](const auto& info) { return testing::NameOf(info.param.what); });

// The limit `seconds` states is one it accepts, at any frame length: given before a scene is
// loaded, the limit itself passes the check (and fails only for want of a scene), the next
// number up does not.
TEST(SecondsLimitTest, TheStatedLimitIsAccepted) {
  for (const char* dt : {"0.01", "0.0001", "0.0167", "1"}) {
    SCOPED_TRACE(dt);
    testing::TempDir dir;
    const std::string options = std::string("--dt ") + dt;
    const std::string refusal = RunScriptText(dir, "seconds 1e18\n", options).output;
    const std::string prefix = "error 1: seconds is at most ";
    ASSERT_THAT(refusal, HasSubstr(prefix));
    const std::string limit =
        refusal.substr(refusal.find(prefix) + prefix.size())
            .substr(0, refusal.substr(refusal.find(prefix) + prefix.size()).find(' '));
    EXPECT_THAT(RunScriptText(dir, "seconds " + limit + "\n", options).output,
                HasSubstr("error 1: no scene is loaded yet"));
    const float above = std::nextafter(std::stof(limit), std::numeric_limits<float>::infinity());
    char aboveText[64];
    std::snprintf(aboveText, sizeof aboveText, "%.9g", above);
    EXPECT_THAT(RunScriptText(dir, std::string("seconds ") + aboveText + "\n", options).output,
                HasSubstr(prefix + limit + " "));
  }
}

// Error lines quote what the script said; its control bytes arrive as text, and a byte-order
// mark at the start of the file is no command.
TEST(ScriptTextTest, ControlBytesAreShownEscapedAndALeadingByteOrderMarkIsSkipped) {
  struct Case {
    std::string script;
    std::string output;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"\xEF\xBB\xBFload \"Game\"\nframes 1\npref get money\n", "pref money = 100\n"},
      {"load \"Game\"\nget \"a\x1b[31mb.c\"", "error 2: unknown type \"a\\x1b[31mb\"\n"},
      {"load \"Game\"\nget \"a\0b\x7f.c\"\n"s, "error 2: unknown type \"a\\x00b\\x7f\"\n"},
      {"\x1b]0;title\x07\n", "error 1: unknown command \"\\x1b]0;title\\x07\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    testing::TempDir dir;
    CommandResult result = RunScriptText(dir, c.script);
    // The log's own lines come first on stderr; the script's output is what follows them.
    EXPECT_THAT(result.output, ::testing::EndsWith(c.output));
  }
}

// Where text that came from outside holds a raw control byte other than the line ends.
std::string::size_type RawControlByte(const std::string& text) {
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return i;
  }
  return std::string::npos;
}

// A name meant to clear the terminal, ring, and forge a line of autoplay's output.
constexpr char kForgingName[] = "\x1b[2J\x07\r\nrun 99: score 999999";
constexpr char kForgingNameInJson[] = R"(\u001b[2J\u0007\r\nrun 99: score 999999)";

// Every channel (stderr, tarnwick.log, check-content, the script output, the command line's
// refusals) shows outside text escaped: nothing reaches the terminal as a control byte, and no
// line of it starts where the text put a line break.
TEST(OutsideTextTest, ReachesEveryChannelEscaped) {
  testing::TempDir dir;
  const auto content = dir / "tiles.json";
  std::ofstream(content) << std::string(R"({"layouts": [{"name": ")") + kForgingNameInJson +
                                R"(", "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
      "obstacles": [{"center": [0, 0.75, 30], "size": [10, 1.5, 1.5]}]}]})";
  const std::string binary = TW_BINARY;
  const struct {
    const char* what;
    std::string commandLine;
  } cases[] = {
      {"check-content", binary + " check-content " + content.string()},
      {"the content refused at start", binary + " autoplay --runs 1 --data-dir " +
                                           (dir / "a").string() + " --content " + content.string()},
      {"a command-line value", binary + " script x.tw --platform '" + kForgingName + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = RunCommand(c.commandLine);
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_EQ(RawControlByte(result.output), std::string::npos) << result.output;
    EXPECT_THAT(result.output, HasSubstr("\\x1b[2J\\x07\\x0d\\x0arun 99: score 999999"));
  }

  // A push message's sender goes to the log: its file, stderr and the script's output. (A
  // script's line cannot hold a line break.)
  const CommandResult pushed = RunScriptText(
      dir, "load \"Main Menu\"\nframes 1\npush message \"\x1b]0;owned\x07\x1b[2J\"\nframes 1\n");
  EXPECT_EQ(pushed.status, 0) << pushed.output;
  EXPECT_EQ(RawControlByte(pushed.output), std::string::npos) << pushed.output;
  EXPECT_THAT(pushed.output, HasSubstr("from: \\x1b]0;owned\\x07\\x1b[2J"));
  const std::string log = testing::ReadBytes(dir / "data" / "tarnwick.log");
  EXPECT_EQ(RawControlByte(log), std::string::npos) << log;
  EXPECT_THAT(log, HasSubstr("from: \\x1b]0;owned\\x07\\x1b[2J"));
}

// A script run that is killed (as a crash would end it) after printing `line`: false when the
// line did not arrive on the pipe within a generous time, as when it sat in a buffer.
bool LineArrivesBeforeTheKill(const std::filesystem::path& script,
                              const std::filesystem::path& data, const std::string& line,
                              std::string* seen) {
  int out = -1;
  const pid_t pid = testing::SpawnWithOutputPipe(
      {TW_BINARY, "script", script.string(), "--data-dir", data.string()}, &out);
  const bool spawned = pid > 0;
  bool arrived = false;
  pollfd p{out, POLLIN, 0};
  char buffer[256];
  while (spawned && !arrived && poll(&p, 1, 30000) == 1) {
    ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) break;
    seen->append(buffer, static_cast<size_t>(n));
    arrived = seen->find(line) != std::string::npos;
  }
  close(out);
  if (spawned) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return arrived;
}

TEST(ScriptOutputTest, LinesPrintedBeforeACrashAreNotLost) {
  testing::TempDir dir;
  std::ofstream(dir / "long.tw") << "load \"Game\"\nframes 1\npref get money\nframes 2000000000\n";
  std::string seen;
  EXPECT_TRUE(LineArrivesBeforeTheKill(dir / "long.tw", dir / "data", "pref money = 100\n", &seen))
      << "printed before the kill: \"" << seen << "\"";
}

std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.insert(std::filesystem::relative(entry.path(), dir).string());
  return names;
}

// The player's own data folder, where HOME and XDG_DATA_HOME point for the command.
std::string WithHome(const testing::TempDir& home, const std::string& command) {
  return "HOME=" + home.path().string() + " XDG_DATA_HOME=" + (home / "share").string() + " " +
         command;
}

TEST(DataDirOptionTest, AnEmptyFolderIsRefusedWithoutTouchingThePlayersStore) {
  const char* const commandLines[] = {"script SCRIPT --data-dir ''", "--data-dir '' script SCRIPT",
                                      "autoplay --runs 1 --max-frames 10 --data-dir ''"};
  for (std::string commandLine : commandLines) {
    SCOPED_TRACE(commandLine);
    testing::TempDir home;
    const auto script = home / "test.tw";
    std::ofstream(script) << "load \"Game\"\npref set money int 5\n";
    if (size_t at = commandLine.find("SCRIPT"); at != std::string::npos)
      commandLine.replace(at, 6, script.string());
    CommandResult result = RunCommand(WithHome(home, std::string(TW_BINARY) + " " + commandLine));
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_THAT(result.output, HasSubstr("--data-dir is empty"));
    EXPECT_EQ(FilesIn(home.path()), std::set<std::string>{"test.tw"});
  }
}

// Command lines that once did something quietly (played an empty script, proved the shipped
// content, played as seed 0) instead of saying what is wrong: each is refused with status 2, the
// option named, and nothing made in the data folder.
TEST(CommandLineTest, MistakenValuesAreRefusedNamingTheOption) {
  const struct {
    const char* commandLine;  // SCRIPT: a script file; FOLDER: a folder
    const char* named;
  } cases[] = {
      {"script FOLDER", "script FILE: \"FOLDER\" is a folder, not a script"},
      {"script ''", "FILE: given but empty"},
      {"check-content ''", "FILE: given but empty"},
      {"script SCRIPT --seed ''", "--seed: given but empty"},
      {"autoplay --runs 1 --seed ''", "--seed: given but empty"},
      {"autoplay --runs 1 --max-frames -1",
       "--max-frames: a whole number from 0 to 9223372036854775807 is needed, not \"-1\""},
      {"autoplay --runs 1 --max-frames 1e3", "--max-frames: a whole number from 0 to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    testing::TempDir home;
    const auto script = home / "test.tw", folder = home / "folder";
    std::ofstream(script) << "load \"Game\"\npref set money int 5\n";
    std::filesystem::create_directory(folder);
    const auto placed = [&](std::string text) {
      for (const auto& [word, path] : {std::pair{"SCRIPT", script}, std::pair{"FOLDER", folder}})
        if (size_t at = text.find(word); at != std::string::npos)
          text.replace(at, std::string(word).size(), path.string());
      return text;
    };
    CommandResult result =
        RunCommand(WithHome(home, std::string(TW_BINARY) + " " + placed(c.commandLine)));
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_THAT(result.output, HasSubstr(placed(c.named)));
    EXPECT_EQ(FilesIn(home.path()), (std::set<std::string>{"folder", "test.tw"}));
  }
}

TEST(DataDirLockTest, ASecondCopyOnTheFolderSaysSoAndChangesNothing) {
  testing::TempDir dir;
  const auto data = dir / "data";
  std::filesystem::create_directories(data);
  const std::string script = "load \"Game\"\npref set money int 5000\n";
  {
    DataDirLock first(data);  // the first copy, still running
    const auto before = FilesIn(data);
    CommandResult result = RunScriptText(dir, script);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "another Tarnwick is using " + data.string() + "\n");
    EXPECT_EQ(FilesIn(data), before) << "no log, no store";
    EXPECT_THROW(DataDirLock{data}, DataDirBusy) << "a second lock in the same process, too";
  }
  CommandResult afterwards = RunScriptText(dir, script + "pref get money\n");
  EXPECT_EQ(afterwards.status, 0) << afterwards.output;
  EXPECT_THAT(afterwards.output, HasSubstr("pref money = 5000"));
}

struct LimitCase {
  const char* what;
  const char* script;  // after load "Game" and its first frame
  const char* line;    // printed, at the limit rather than wrapped around
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class NumberLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(NumberLimitTest, SumsAndConversionsStopAtTheLimit) {
  testing::TempDir dir;
  CommandResult result =
      RunScriptText(dir, std::string("load \"Game\"\nframes 1\n") + GetParam().script);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr(GetParam().line));
  EXPECT_THAT(result.output, ::testing::Not(HasSubstr("runtime error"))) << "undefined behaviour";
}

INSTANTIATE_TEST_SUITE_P(
    Store, NumberLimitTest,
    ::testing::Values(
        LimitCase{"a reward on the largest balance",
                  "pref set money int 2147483647\ncall mechanics.Add100\npref get money\n",
                  "pref money = 2147483647\n"},
        LimitCase{"the free reward on the largest balance",
                  "load \"Main Menu\"\nframes 1\npref set money int 2147483600\n"
                  "call reward.GetReward\npref get money\n",
                  "pref money = 2147483647\n"},
        LimitCase{"a run's score added to the largest total",
                  "pref set totalscore int 2147483647\nset mechanics.Scr 40\n"
                  "call mechanics.HighScore\npref get totalscore\n",
                  "pref totalscore = 2147483647\n"},
        LimitCase{"a restart on the largest play count",
                  "pref set playcount int 2147483647\ncall mechanics.Restart\nframes 1\n"
                  "pref get playcount\n",
                  "pref playcount = 2147483647\n"},
        LimitCase{"the running score of a ball past the 64-bit range",
                  "ball 1e30\nframes 2\n"
                  "get mechanics.score\n",
                  "mechanics.score = \"9223372036854775807\"\n"},
        LimitCase{"the final score of a ball past the 32-bit range",
                  "ball 1e30\nframes 2\ncall mechanics.HighScore\npref get highscore\n",
                  "pref highscore = 2147483647\n"},
        LimitCase{"a timer counted past the integer range",
                  "pref set bool int 1\npref set Seconds float 3e38\nload \"Main Menu\"\n"
                  "frames 2\npref get Minutes\n",
                  "pref Minutes = -2147483347\n"}),
    [](const auto& info) { return testing::NameOf(info.param.what); });

// A link planted in the data folder, pointing outside it, at a file that does not exist yet.
TEST(DataFolderLinkTest, NoFileIsWrittenThroughALinkInItsPlace) {
  struct Case {
    const char* file;
    bool refusedAtStart;  // the store, the log and analytics are needed; the games service is not
  };
  const Case cases[] = {{"prefs.db", true},
                        {"tarnwick.log", true},
                        {"analytics.jsonl", true},
                        {"games_service.db", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "elsewhere");
    const auto target = dir / "elsewhere" / c.file;
    std::filesystem::create_symlink(target, dir / "data" / c.file);
    CommandResult result = RunScriptText(
        dir, "load \"Game\"\nframes 1\npref set money int 7\ncall mechanics.Restart\nframes 5\n");
    EXPECT_FALSE(std::filesystem::exists(target)) << result.output;
    if (c.refusedAtStart) {
      EXPECT_EQ(result.status, 2) << result.output;
      EXPECT_THAT(result.output, HasSubstr((dir / "data" / c.file).string()));
      EXPECT_THAT(result.output, HasSubstr("symbolic link"));
    }
  }
}

// The data folder itself may be a link (a folder moved to another disk).
TEST(DataFolderLinkTest, TheFolderItselfMayBeALink) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "data");
  CommandResult result = RunScriptText(dir, "load \"Game\"\nframes 1\npref get money\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("pref money = 100"));
  EXPECT_TRUE(std::filesystem::exists(dir / "real" / "prefs.db"));
}

// A layout the checker proves impassable is not played: the game says what the checker says and
// opens nothing in the data folder.
TEST(ImpassableContentTest, IsRefusedWithTheCheckersMessage) {
  testing::TempDir dir;
  const auto tiles = dir / "wall.json";
  std::ofstream(tiles) << R"({"layouts": [{"name": "wall",
      "road": {"center": [0, -0.5, 30], "size": [10, 1, 60]},
      "obstacles": [{"center": [0, 0.75, 30], "size": [10, 1.5, 1.5]}]}]})";
  CommandResult checker = RunCommand(std::string(TW_BINARY) + " check-content " + tiles.string());
  ASSERT_EQ(checker.status, 2);
  CommandResult result =
      RunScriptText(dir, "load \"Game\"\nframes 10\n", "--content " + tiles.string());
  EXPECT_EQ(result.status, 2);
  const std::string firstLine = checker.output.substr(0, checker.output.find('\n') + 1);
  EXPECT_THAT(result.output, HasSubstr("error: " + firstLine));
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "prefs.db"));
}

std::string PrefGetLines(const std::vector<std::string>& keys) {
  std::string lines;
  for (const std::string& key : keys) lines += "pref get " + key + "\n";
  return lines;
}

std::string ExpectedFirstRunLine(const std::string& key) {
  const keys::FirstRunValue& v = keys::FirstRunValues().at(key);
  return "pref " + key + " = " +
         (v.type == keys::KeyType::Int ? FormatValue(v.i) : FormatValue(v.f)) + "\n";
}

TEST(FirstRunValuesTest, AreWhatTheFirstLaunchWrites) {
  testing::TempDir dir;
  std::vector<std::string> names;
  for (const auto& [key, value] : keys::FirstRunValues()) names.push_back(key);
  CommandResult result = RunScriptText(dir, "load \"Game\"\nframes 1\n" + PrefGetLines(names));
  ASSERT_EQ(result.status, 0) << result.output;
  for (const std::string& key : names)
    EXPECT_THAT(result.output, HasSubstr(ExpectedFirstRunLine(key)));
}

// One value out of range (a balance past 32 bits) costs that key alone; the player keeps the rest.
TEST(BadStoredValueTest, TakesItsFirstRunValueAndEveryOtherKeyIsKept) {
  testing::TempDir dir;
  ASSERT_EQ(RunScriptText(dir,
                          "load \"Game\"\nframes 1\npref set highscore int 77\n"
                          "pref set mat int 5\npref set gems int 40\n")
                .status,
            0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "data" / "prefs.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 4294967296 WHERE key = 'money'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  CommandResult result =
      RunScriptText(dir, "load \"Game\"\nframes 1\n" +
                             PrefGetLines({"money", "highscore", "mat", "gems", "firstplay"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("'money' holds 4294967296, outside the 32-bit range"));
  EXPECT_THAT(result.output, HasSubstr(ExpectedFirstRunLine("money")));
  EXPECT_THAT(result.output, HasSubstr("pref highscore = 77\npref mat = 5\npref gems = 40\n"
                                       "pref firstplay = 1\n"));
}

}  // namespace
}  // namespace tw
