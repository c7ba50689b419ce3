// A killed game keeps every frame it flushed but maybe the last, and its store opens cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/sqlite_prefs.h"
#include "tests/platform/store_test_support.h"

extern char** environ;

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 60;

// The child program running on a store file, its stdout on a pipe.
class Child {
 public:
  explicit Child(const fs::path& store) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string program = TW_PREFS_KILL_CHILD, file = store.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() { close(out_); }

  // Waits until the child has printed something (or died).
  void WaitForFirstFrame() {
    char c;
    if (read(out_, &c, 1) == 1) printed_ += c;
  }

  // Kills the child and returns the last counter it reported as flushed (-1: none).
  long long KillAndReadLastFlushed() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
    char buffer[65536];
    for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;) printed_.append(buffer, n);
    size_t end = printed_.rfind('\n');
    if (end == std::string::npos) return -1;
    size_t start = printed_.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return std::stoll(printed_.substr(start, end - start));
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string printed_;
};

TEST(PrefStoreKillTest, KilledGameKeepsItsLastFramesAndOpensCleanly) {
  testing::TempDir dir;
  fs::path file = dir / "prefs.db";
  const PrefCatalogue catalogue = {{"frames", PrefType::Int}, {"halfFrames", PrefType::Float}};
  std::mt19937 random(std::random_device{}());
  long long stored = 0;  // what the store held before the current child started

  for (int kill = 0; kill < kKills; ++kill) {
    Child child(file);
    // Most kills land in the middle of the frame loop; some during start-up.
    if (random() % 8 != 0) child.WaitForFirstFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    long long reported = child.KillAndReadLastFlushed();
    long long lastKnown = reported >= 0 ? reported : stored;

    testing::CapturedLog log;
    SqlitePrefStore store(file, catalogue);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_FALSE(store.movedAsideTo());
    long long frames = store.GetInt("frames");
    // The frame it reported, or the next one: flushed, but killed before it could say so.
    EXPECT_TRUE(frames == lastKnown || frames == lastKnown + 1)
        << "kill " << kill << ": store holds " << frames << ", last reported " << lastKnown;
    // Both keys of a frame are in one transaction.
    EXPECT_EQ(store.GetFloat("halfFrames"), frames * 0.5f) << "kill " << kill;
    stored = frames;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(stored, kKills) << "the children hardly ran a frame; the test checked little";
}

}  // namespace
}  // namespace tw
